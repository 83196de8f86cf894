#pragma once
// Model effects: the effect-light and effect-wind pools that share the few
// real scene lights and winds among the models' effect lights and winds,
// the port through which they, morphing submodels and the effect pieces of
// model files (cloth, soft bodies, particle clouds, streaks, lightning and
// the shapes on bones) reach the render scene and the render extras, and
// the morph kernel.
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
class GrScene;
struct ModelMaterial;
struct ModelGeoset;
struct ModelSceneLight;  // the render scene's point light
struct ModelSceneWind;   // the render scene's wind source
struct ModelSoftBody;    // the render extras' soft body
// The render extras' effect objects that model files describe.
struct ModelFxCloth;
struct ModelFxCloud;
struct ModelFxStreak;
struct ModelFxLightning;
struct ModelFxBolt;   // a bolt kind of a lightning system
struct ModelFxNode;   // a node of a bolt kind
struct ModelFxShape;  // an obstacle shape placed from a bone
struct ModelClothDataV65;
struct ModelObstacleDataV65;
struct ModelParticleCloudV65;
struct ModelParticleEmitterV65;
struct ModelExpansionEmitterV3;
struct ModelStreakV65;
struct ModelStreakAnchorV65;
struct ModelLightningSystemV65;
struct ModelLightningBoltV65;
struct ModelLightningNodeV65;
class IModel;

// A cloth's bones as the model resolved them: the skeleton's bone indices
// in first-seen order, and per vertex group its weights (an index into those
// bones and the weight byte / 255); soft locks with their weight / 255.
struct ModelClothWeight {
    uint32_t bone;
    float weight;
};
struct ModelClothSoftLock {
    uint32_t vertex;
    float weight;
};
struct ModelClothBinding {
    uint32_t boneCount;
    const uint32_t* boneSlots;
    uint32_t groupCount;
    const uint32_t* groupFirst;  // groupCount + 1 offsets into weights
    const ModelClothWeight* weights;
    uint32_t softLockCount;
    const ModelClothSoftLock* softLocks;
};

// Cloud emitters: the animated channels (and their defaults) in this order.
constexpr uint32_t MODEL_CLOUD_CHANNELS = 10;
constexpr uint32_t MODEL_CLOUD_CHANNEL_AGE_SCALE = 0;
constexpr uint32_t MODEL_CLOUD_CHANNEL_SPAWN_RATE = 6;  // emissions per second; the cloud takes the period
// What a cloud emitter does this frame: bit 0 it may spawn, the others the
// detail levels it shows at.
constexpr uint32_t MODEL_CLOUD_ACTIVE_SPAWN = 0x1;
constexpr uint32_t MODEL_CLOUD_ACTIVE_LOW = 0x2;
constexpr uint32_t MODEL_CLOUD_ACTIVE_MEDIUM = 0x4;
constexpr uint32_t MODEL_CLOUD_ACTIVE_HIGH = 0x8;
constexpr uint32_t MODEL_STREAK_CHANNELS = 8;
constexpr uint32_t MODEL_BOLT_CHANNELS = 27;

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

    // Effect pieces of model files. The records are the file's, already
    // validated; the scene turns their values into its objects' parameters.
    // Each piece object draws as its submodel's geometry (the piece keeps
    // that geometry alive). The defaults make nothing: a scene without
    // render extras shows the submodels empty.
    virtual ModelGeoset* SoftBodyGeometry(ModelSoftBody*) { return nullptr; }
    // Cloth: made with its parameters and constraint lists; null when its
    // data do not hold together.
    virtual ModelFxCloth* ClothCreate(const ModelClothDataV65&, const ModelClothBinding&) { return nullptr; }
    virtual void ClothRelease(ModelFxCloth*) {}
    virtual ModelGeoset* ClothGeometry(ModelFxCloth*) { return nullptr; }
    virtual void ClothAddObstacle(ModelFxCloth*, ModelFxShape*) {}
    // One step: the render model and submodel it draws as, seconds, the
    // world wind and the model's placement (rows, translation last).
    virtual void ClothStep(ModelFxCloth*, GrModel*, uint32_t, float, const Coord3f&, const float[12]) {}
    virtual void ClothSetPinned(ModelFxCloth*, bool) {}
    // Obstacle shapes: placed in the world each pass, off while disabled; a
    // shape given a scene is registered with it.
    virtual ModelFxShape* ShapeCreate(const ModelObstacleDataV65&) { return nullptr; }
    virtual void ShapeRelease(ModelFxShape*) {}
    virtual void ShapeSetTransform(ModelFxShape*, const Matrix43&, bool) {}
    virtual void ShapeSetScene(ModelFxShape*, GrScene*) {}
    // Particle clouds. An emitter's index, or -1; defaults receive its
    // channels' values as the record gives them.
    virtual ModelFxCloud* CloudCreate(const ModelParticleCloudV65&) { return nullptr; }
    virtual void CloudRelease(ModelFxCloud*) {}
    virtual ModelGeoset* CloudGeometry(ModelFxCloud*) { return nullptr; }
    virtual int32_t CloudAddEmitter(ModelFxCloud*, const ModelParticleEmitterV65&, const ModelExpansionEmitterV3*,
                                    float[MODEL_CLOUD_CHANNELS]) {
        return -1;
    }
    virtual void CloudAddObstacle(ModelFxCloud*, ModelFxShape*) {}
    // Held around a pass's emitter calls and the step.
    virtual void CloudLock(ModelFxCloud*, bool) {}
    // Animated channels: bit c of mask set for each value given.
    virtual void CloudSetEmitterChannels(ModelFxCloud*, uint32_t, uint32_t, const float[MODEL_CLOUD_CHANNELS]) {}
    // The emitter's world frame and MODEL_CLOUD_ACTIVE_* bits.
    virtual void CloudSetEmitterFrame(ModelFxCloud*, uint32_t, const Matrix43&, uint32_t) {}
    // One step: the model's scene, seconds, the world wind, the model's own
    // wind for its emitters (null: none), the shapes particles collide with,
    // and the model.
    virtual void CloudStep(ModelFxCloud*, GrScene*, float, const Coord3f&, const Coord3f*, uint32_t,
                           ModelFxShape* const*, IModel*) {}
    virtual float CloudRemainingTime(ModelFxCloud*) { return 0.0f; }
    // Streaks: the anchors are added in order, the last one flagged.
    virtual ModelFxStreak* StreakCreate(const ModelStreakV65&, uint32_t) { return nullptr; }
    virtual void StreakRelease(ModelFxStreak*) {}
    virtual ModelGeoset* StreakGeometry(ModelFxStreak*) { return nullptr; }
    virtual void StreakAddAnchor(ModelFxStreak*, const ModelStreakAnchorV65&, bool) {}
    virtual void StreakLock(ModelFxStreak*, bool) {}
    // The anchor's colours as its record gives them.
    virtual void StreakResetAnchor(ModelFxStreak*, uint32_t, const ModelStreakAnchorV65&) {}
    virtual void StreakSetAnchorChannels(ModelFxStreak*, uint32_t, uint32_t, const float[MODEL_STREAK_CHANNELS]) {}
    virtual void StreakSetAnchorFrame(ModelFxStreak*, uint32_t, const Matrix43&, bool) {}
    // Drops that many anchors from the end.
    virtual void StreakRemoveAnchors(ModelFxStreak*, uint32_t) {}
    // The trail starts over: the anchors answer to other bones now.
    virtual void StreakRestart(ModelFxStreak*) {}
    virtual void StreakSetEnabled(ModelFxStreak*, bool) {}
    // One step: the world wind, seconds and the model's scale.
    virtual void StreakStep(ModelFxStreak*, const Coord3f&, float, float) {}
    virtual float StreakRemainingTime(ModelFxStreak*) { return 0.0f; }
    // Lightning systems: bolt kinds, and nodes of one kind linked into trees.
    virtual ModelFxLightning* LightningCreate(uint32_t, const ModelLightningSystemV65&) { return nullptr; }
    virtual void LightningRelease(ModelFxLightning*) {}
    virtual ModelGeoset* LightningGeometry(ModelFxLightning*) { return nullptr; }
    virtual ModelFxBolt* LightningAddBolt(ModelFxLightning*, const ModelLightningBoltV65&) { return nullptr; }
    virtual void BoltRelease(ModelFxBolt*) {}
    virtual ModelFxNode* BoltAddNode(ModelFxBolt*, const ModelLightningNodeV65&) { return nullptr; }
    virtual void NodeRelease(ModelFxNode*) {}
    virtual void NodeAddChild(ModelFxNode*, ModelFxNode*) {}
    // A node no other node of its bolt kind leads to starts bolts.
    virtual void NodeSetRoot(ModelFxNode*, bool) {}
    // Every bolt kind and node of the system is in place.
    virtual void LightningFinish(ModelFxLightning*) {}
    // The bolt's shape, colours, width and intensity as its record gives them.
    virtual void BoltReset(ModelFxBolt*, const ModelLightningBoltV65&) {}
    virtual void BoltSetChannels(ModelFxBolt*, uint32_t, const float[MODEL_BOLT_CHANNELS]) {}
    virtual void BoltSetEnabled(ModelFxBolt*, bool) {}
    virtual void NodeSetFrame(ModelFxNode*, const Matrix43&, bool) {}
    virtual void LightningStep(ModelFxLightning*, float) {}
    virtual float LightningRemainingTime(ModelFxLightning*) { return 0.0f; }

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
