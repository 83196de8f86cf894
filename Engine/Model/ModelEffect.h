#pragma once
// Model effects: the effect-light and effect-wind pools that share the few
// real scene lights and winds among the models' effect lights and winds,
// the port through which they (and morphing submodels) reach the render
// scene, and the morph kernel.
//
// A model's animate pass acquires a record when one of its lights or winds
// becomes active, writes the record's data every frame and releases it when
// the light or wind ends. Once per frame the thread that drives the models
// calls the two updates, which hand the real scene objects to the records
// that score highest for the camera. Acquire and release may run on any
// thread; the updates run on the driving thread while no animate pass runs.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct GrModel;
struct GrScene;
struct ModelMaterial;
struct ModelGeoset;
struct ModelSceneLight;  // the render scene's point light
struct ModelSceneWind;   // the render scene's wind source
struct ModelSoftBody;    // the render extras' soft body

// What a model writes into its light record every frame.
struct EffectLightData {
    uint32_t color;  // bytes blue, green, red, alpha in memory order
    float farDistance;
    float intensity;
    float nearDistance;
    Coord3f position;  // world
    GrScene* scene;
};
struct EffectWindData {
    float farDistance;
    float strength;
    float nearDistance;
    Coord3f position;  // world
    GrScene* scene;
};

constexpr uint32_t MAX_EFFECT_LIGHT_RECORDS = 30;
constexpr uint32_t MAX_EFFECT_WIND_RECORDS = 30;
// Light flags of a scene light made for the pool.
constexpr uint32_t EFFECT_LIGHT_SCENE_FLAGS = 8;

// The render scene's side of the model effects. Null: no device; the pools
// hand out records but show nothing, morph buffers stay as built. What the
// render model itself does (submodel materials, texture transforms, device
// metrics) goes through the scene port (IModelScenePort).
class IModelEffectPort {
public:
    virtual ModelSceneLight* LightCreate(uint32_t lightFlags) = 0;
    virtual void LightRelease(ModelSceneLight* light) = 0;
    virtual void LightSetEnabled(ModelSceneLight* light, bool enabled) = 0;
    // Colour channels 0..1, already scaled by the intensity.
    virtual void LightSetColor(ModelSceneLight* light, float red, float green, float blue) = 0;
    virtual void LightSetRange(ModelSceneLight* light, float nearDistance, float farDistance) = 0;
    virtual void LightSetPosition(ModelSceneLight* light, const Coord3f& position) = 0;
    virtual void LightSetScene(ModelSceneLight* light, GrScene* scene) = 0;
    virtual ModelSceneWind* WindCreate() = 0;
    virtual void WindRelease(ModelSceneWind* wind) = 0;
    virtual void WindSetEnabled(ModelSceneWind* wind, bool enabled) = 0;
    virtual void WindSetStrength(ModelSceneWind* wind, float strength) = 0;
    virtual void WindSetRange(ModelSceneWind* wind, float nearDistance, float farDistance) = 0;
    virtual void WindSetPosition(ModelSceneWind* wind, const Coord3f& position) = 0;
    virtual void WindSetScene(ModelSceneWind* wind, GrScene* scene) = 0;
    // A soft body of a model file (null when its data do not hold
    // together); boneSlots are the skeleton's bone indices of its bones.
    virtual ModelSoftBody* SoftBodyCreate(uint32_t vertexCount, uint32_t fvf, const void* vertices,
                                          uint32_t indexCount, const uint16_t* indices, uint32_t boneCount,
                                          const uint32_t* boneSlots, uint32_t value) = 0;
    virtual void SoftBodyRelease(ModelSoftBody* softBody) = 0;
    // A morphing submodel's own vertex buffer: its vertices in its own
    // vertex format; the unlock hands the bounding box of the new vertices.
    virtual uint8_t* GeosetLockVertices(ModelGeoset* geoset, uint32_t vertexCount, uint32_t* fvf) = 0;
    virtual void GeosetUnlockVertices(ModelGeoset* geoset, const Coord3f& minimum, const Coord3f& maximum) = 0;

protected:
    ~IModelEffectPort() = default;
};
void ModelSetEffectPort(IModelEffectPort* port);
IModelEffectPort* ModelEffectPort();

// The device metric that gives the graphics quality level, which sets how
// many scene lights and winds the pools share out.
constexpr uint32_t MODEL_DEVICE_METRIC_QUALITY = 13;

// Updates both pools, ranking their records against the model view
// (ModelSetModelView); the per-frame model pass calls it before the models
// advance.
void ModelEffectFrame(float dt);

// Light pool (made by ModelStartup, freed by ModelShutdown). Acquire gives null when all 30 records are handed out.
void EffectLightManagerCreate();
void EffectLightManagerDestroy();
bool EffectLightManagerExists();
EffectLightData* EffectLightAcquire();
void EffectLightRelease(EffectLightData* effectLight);
// dt in seconds; the caller skips the update when dt is not positive.
void EffectLightUpdate(const Coord3f& viewDirection, const Coord3f& eyePosition, float dt);
uint32_t EffectLightInUseCount();
// The light slots as the last update left them: their count, and the
// record a slot shows (null for a free slot) with its index among the 30.
// Read on the thread that drives the models.
uint32_t EffectLightSlotCount();
const EffectLightData* EffectLightSlotRecord(uint32_t slot, uint32_t* recordIndex);

// Wind pool: the same, with fades of 0.1 s in and 0.2 s out.
void EffectWindManagerCreate();
void EffectWindManagerDestroy();
bool EffectWindManagerExists();
EffectWindData* EffectWindAcquire();
void EffectWindRelease(EffectWindData* effectWind);
void EffectWindUpdate(const Coord3f& viewDirection, const Coord3f& eyePosition, float dt);
uint32_t EffectWindInUseCount();

// Base vertices plus every target's weighted displacements. Targets whose
// weight is below 1e-6 in size are skipped; the box starts as given and
// grows around every moved vertex. Both vertex formats must place the
// normal (or the packed tangent frame) alike.
struct ModelMeshMorphTargetV66;
void MorphApplyTargets(uint32_t targetCount, const ModelMeshMorphTargetV66* targets, const float* weights,
                       const uint8_t* baseVertices, uint32_t baseFvf, uint8_t* outVertices, uint32_t outFvf,
                       uint32_t vertexCount, Coord3f* boundsMin, Coord3f* boundsMax);

// The texture transform of a UV animation's five values (rotation, scale u,
// scale v, offset u, offset v): rows (c·su, -s·sv, 0, ou') and
// (s·su, c·sv, 0, ov'), turning and scaling about the texture's centre.
void ModelUvAnimRows(const float values[5], float rows[2][4]);
// Texture inputs a submodel's texture transforms cover.
constexpr uint32_t MODEL_TEXTURE_INPUTS_MAX = 4;
