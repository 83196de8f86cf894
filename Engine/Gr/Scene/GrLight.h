#pragma once
// Dynamic lights and local wind sources of the 3D world and of character
// previews. The application creates a light, configures it, gives it a
// scene; once per rendered camera GrLightSetupFrame chooses at most 63 of
// the scene's visible lights by priority with smooth fades, orders them by
// kind (then along the camera's main axis), hands each to the sink and
// keeps them in the frame's table, which the deferred accumulation and the
// per-object light masks read until GrLightClearFrame. Winds work the same
// way with their own table.
//
// Positions, ranges, directions and angles usually come from map data: a
// value that is not finite, or lies beyond HUGE_EXTENT, is logged and the
// call ignored; directions are normalised. Main (rendering) thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Gr/GrBound.h"

struct MemAccess;  // MemNew.h: makes and frees objects with private constructors

class GrCompute;
class GrFrustum;
class GrScene;
class GrTexture;
class IDx9;
struct GrCamera;

enum : uint32_t {
    DDI_LIGHT_POINT = 0,
    DDI_LIGHT_PORTAL = 1,
    DDI_LIGHT_SH = 2,
    DDI_LIGHT_SPOT = 3,
    DDI_LIGHT_VOLUME = 4,
    DDI_LIGHTS = 6,  // kinds; the count arrays hold the total at this index
};
constexpr uint32_t DDI_LIGHT_MAX_COUNT = 63;
constexpr uint32_t DDI_WIND = 1;
constexpr uint32_t DDI_WIND_MAX_COUNT = 63;
constexpr float HUGE_EXTENT = 1000000.0f;

// Light flags (SetFlags; stored shifted left by 8).
constexpr uint32_t GR_LIGHT_FLAG_OFFLINE = 0x1;         // baked; kept apart by the scene
constexpr uint32_t GR_LIGHT_FLAG_SHADOW_MASK = 0x6;     // spot shadow mode
constexpr uint32_t GR_LIGHT_FLAG_VOLUME_STATES = 0x10;  // the volume pass's second states
constexpr uint32_t GR_LIGHT_FLAG_SPOT_STATES = 0x20;    // the spot pass's alternative states
constexpr uint32_t GR_LIGHT_FLAG_SHIFT = 8;
// GrLightSetupFrame: every light of the scene, visible or not.
constexpr uint32_t GR_LIGHT_FRAME_ALL = 0x1000;

// Driver records (what the sink receives).
struct GrPointLightRecord {
    Coord3f position;
    Coord3f color;  // times the intensity
    float nearDist, farDist;
};
static_assert(sizeof(GrPointLightRecord) == 32);
struct GrSpotLightRecord {
    Coord3f position;
    Coord3f direction;  // unit
    Coord3f color;      // times the intensity
    float innerAngle, outerAngle;  // radians, half angles
    float cosInner, cosOuter;
    float nearDist, farDist;
    uint32_t reserved[2];  // the driver's texture slots: the textures stay with the light
};
static_assert(sizeof(GrSpotLightRecord) == 68);
struct GrShLightRecord {
    float red[4], green[4], blue[4];  // (x, y, z, constant)
    float mainVector[4];
    Coord3f mainDirection;
    Coord3f mainColor;  // times the intensity
    float mainIntensity;
    float mainParameter;
};
static_assert(sizeof(GrShLightRecord) == 96);
struct GrWindRecord {
    Coord3f position;
    float nearDist, farDist, strength;
};
static_assert(sizeof(GrWindRecord) == 24);

// Where the frame's lights go: the driver, or a test's recorder.
class IGrLightSink {
public:
    virtual void BeginLights() = 0;
    virtual void PointLight(uint32_t index, const GrPointLightRecord& record) = 0;
    virtual void ShLight(uint32_t index, const GrShLightRecord& record) = 0;
    virtual void SpotLight(uint32_t index, const GrSpotLightRecord& record) = 0;
    virtual void Wind(uint32_t index, const GrWindRecord& record) = 0;

protected:
    ~IGrLightSink() = default;
};
// The driver interface as a sink (one per process; rebinds to ddi).
IGrLightSink* GrLightGetDdiSink(IDx9* ddi);

// What lights and winds share: scene membership, the bound, the visibility
// stamp that the compute registration sets, a plain reference count.
class GrLightSource {
public:
    uint32_t Release();
    void AddRef() { ++m_refCount; }
    uint32_t GetRefCount() const { return m_refCount; }
    GrCompute* GetCompute() const { return m_compute; }

    TLink<GrLightSource> m_sceneLink;
    GrBound m_bound = {};
    uint32_t m_flags = 0;  // light flags << 8
    float m_fadeWeight = 0;
    uint32_t m_type;
    uint32_t m_stamp = 0;

protected:
    friend struct ::MemAccess;
    GrLightSource(uint32_t type, bool computed);
    virtual ~GrLightSource();
    // Lists the source in its scene when it belongs there, else unlists it.
    void Relist();
    void SetSceneCommon(GrScene* scene);
    void SetEnabledCommon(bool enabled);
    // The compute registration's bound: a sphere, or the bound's box.
    void UpdateComputeSphere(const Coord3f& centre, float radius);
    void UpdateComputeBox(const Coord3f& min, const Coord3f& max);
    virtual void OnFirstRegistration() = 0;
    virtual bool IsWind() const { return false; }

    uint32_t m_refCount = 1;
    bool m_computed;
    bool m_enabled = true;
    GrCompute* m_compute = nullptr;
    GrScene* m_scene = nullptr;

private:
    static void StampVisible(void* user);
};

class GrLight : public GrLightSource {
public:
    virtual void Accept(IGrLightSink* sink, uint32_t index) = 0;
    // Flags up to 255 (asserted: they are the program's own).
    void SetFlags(uint32_t flags);
    uint32_t GetFlags() const { return m_flags >> GR_LIGHT_FLAG_SHIFT; }
    void SetScene(GrScene* scene) { SetSceneCommon(scene); }
    void SetEnabled(bool enabled) { SetEnabledCommon(enabled); }

protected:
    using GrLightSource::GrLightSource;
};

class GrPointLight final : public GrLight {
public:
    void Accept(IGrLightSink* sink, uint32_t index) override;
    void SetRange(float nearDist, float farDist);
    void SetColor(const Coord3f& color, float intensity);
    void SetPosition(const Coord3f& position);
    const GrPointLightRecord& Record() const { return m_record; }

private:
    friend struct ::MemAccess;
    friend GrPointLight* GrLightCreatePoint();
    GrPointLight();
    void OnFirstRegistration() override;
    void UpdateBound();
    GrPointLightRecord m_record = {};
};

class GrSpotLight final : public GrLight {
public:
    void Accept(IGrLightSink* sink, uint32_t index) override;
    // The spot's shadow map into target from shadowCamera (the light
    // accumulator's GrLightSpotRenderShadowMap on the device).
    void RenderShadowMap(GrCamera* camera, GrCamera* shadowCamera, GrTexture* target);
    // Half angles in radians; the outer one is held below 89.9 degrees
    // wherever its tangent is taken.
    void SetCone(float innerAngle, float outerAngle, float nearDist, float farDist);
    void SetShadowTexture(GrTexture* texture);
    void SetProjectedTexture(GrTexture* texture);
    void SetColor(const Coord3f& color, float intensity);
    void SetDirection(const Coord3f& direction);
    void SetPosition(const Coord3f& position);
    const GrSpotLightRecord& Record() const { return m_record; }
    GrTexture* GetShadowTexture() const { return m_shadowTexture; }
    GrTexture* GetProjectedTexture() const { return m_projectedTexture; }
    // tan of the outer half angle, held below 89.9 degrees.
    float TanOuter() const;
    // The cone's side axes: unit vectors across the direction.
    void GetBoundAxes(Coord3f* u, Coord3f* v) const;

private:
    friend struct ::MemAccess;
    friend GrSpotLight* GrLightCreateSpot();
    GrSpotLight();
    ~GrSpotLight() override;
    void OnFirstRegistration() override;
    void UpdateBound();
    GrSpotLightRecord m_record = {};
    GrTexture* m_projectedTexture = nullptr;
    GrTexture* m_shadowTexture = nullptr;
};

class GrShLight final : public GrLight {
public:
    void Accept(IGrLightSink* sink, uint32_t index) override;
    // The first call on a cleared light defines the main light; later ones
    // add to the coefficients.
    void AddDirectional(const Coord3f& direction, const Coord3f& color, float intensity);
    void AddMainDirection(const Coord3f& direction, float weight);
    void SetMainParameter(float value) { m_record.mainParameter = value; }
    void SetSplitMain(bool split) { m_split = split; }
    Coord3f Evaluate(const Coord3f& direction) const;
    float GetIntensity(bool mainOnly) const;
    void Clear() { m_record = {}; }
    const GrShLightRecord& Record() const { return m_record; }

private:
    friend struct ::MemAccess;
    friend GrShLight* GrLightCreate();
    GrShLight();
    void OnFirstRegistration() override {}
    GrShLightRecord m_record = {};
    bool m_split = false;
};

struct GrVolumeLightData {
    Coord3f mins, maxs;
    float params[4];  // the third sets the accumulation pass's margin
    uint32_t firstValue, secondValue;
    uint32_t further[2];
    GrTexture* rgbm;
    GrTexture* sh;
    GrTexture* offset;
    GrTexture* sparse;
    float scalar;
};

class GrVolumeLight final : public GrLight {
public:
    void Accept(IGrLightSink*, uint32_t) override {}
    // The four textures must be given (asserted); a box that is not finite,
    // inverted or beyond HUGE_EXTENT is logged and ignored.
    void SetVolume(const Coord3f& mins, const Coord3f& maxs, const float params[4], uint32_t firstValue,
                   GrTexture* rgbm, GrTexture* sh, uint32_t secondValue, GrTexture* offset, const uint32_t further[2],
                   GrTexture* sparse);
    // Offline volumes are refused (asserted).
    void SetVolumeFlags(uint32_t flags);
    void SetScalar(float value) { m_data.scalar = value; }
    const GrVolumeLightData& Data() const { return m_data; }

private:
    friend struct ::MemAccess;
    friend GrVolumeLight* GrLightCreateVolume();
    GrVolumeLight();
    ~GrVolumeLight() override;
    void OnFirstRegistration() override;
    GrVolumeLightData m_data = {};
};

GrPointLight* GrLightCreatePoint();
GrShLight* GrLightCreate();
GrSpotLight* GrLightCreateSpot();
GrVolumeLight* GrLightCreateVolume();

// The frame: gathers the camera's scene lights (flag GR_LIGHT_FRAME_ALL:
// all of them, else those the compute pass saw), chooses, orders and emits
// them. The number of candidates.
uint32_t GrLightSetupFrame(IGrLightSink* sink, GrCamera* camera, uint32_t flags);
// Per kind, index DDI_LIGHTS the total.
uint32_t GrLightGetCount(uint32_t kind);
uint32_t GrLightGetFirstIndex(uint32_t kind);
GrLight* GrLightGetTableLight(uint32_t index);
float GrLightGetTableWeight(uint32_t index);
// Bits of the frame's lights that reach an object: every SH light, point
// lights (not offline) whose sphere and spot lights whose box touch it;
// never volumes.
uint64_t GrLightGetAffectMask(const GrBound* object);
uint64_t GrLightGetShMask();
// Bits of the frame's lights that forward shading draws with: every point,
// SH and spot light of the table.
uint64_t GrLightGetForwardMask();
void GrLightClearFrame();

// Winds.
class GrWind final : public GrLightSource {
public:
    void Accept(IGrLightSink* sink, uint32_t index) { sink->Wind(index, m_record); }
    void SetRange(float nearDist, float farDist);
    void SetEnabled(bool enabled) { SetEnabledCommon(enabled); }
    void SetStrength(float value) { m_record.strength = value; }
    void SetPosition(const Coord3f& position);
    void SetScene(GrScene* scene) { SetSceneCommon(scene); }
    const GrWindRecord& Record() const { return m_record; }

private:
    friend struct ::MemAccess;
    friend GrWind* GrWindCreate();
    GrWind();
    void OnFirstRegistration() override;
    bool IsWind() const override { return true; }
    void UpdateBound();
    GrWindRecord m_record = {};
};

GrWind* GrWindCreate();
uint32_t GrWindSetupFrame(IGrLightSink* sink, GrCamera* camera);
uint32_t GrWindGetCount();
GrWind* GrWindGetTableWind(uint32_t index);
float GrWindGetTableWeight(uint32_t index);
uint64_t GrWindGetAffectMask(const GrBound* object);

// The scene's light and wind lists (enabled members only; offline lights
// apart).
void GrSceneAddLight(GrScene* scene, GrLight* light);
void GrSceneAddWind(GrScene* scene, GrWind* wind);
// Appends every listed light (offline ones too).
void GrSceneCollectLights(GrScene* scene, TArray<GrLight*>* out);
// Lights whose bounding radius is 0 or whose stamp equals key; the offline
// ones go to offline.
void GrSceneCollectLightsSplit(GrScene* scene, uint32_t key, TArray<GrLight*>* out, TArray<GrLight*>* offline);
// Runs the computes of the scene's listed lights whose bounds the view
// holds (stamping them visible for this compute frame), for a camera that
// no visibility pass serves.
void GrSceneTriggerLightComputes(GrScene* scene, uint32_t renderFlags, const GrFrustum* view);
void GrSceneCollectWinds(GrScene* scene, TArray<GrWind*>* out);

// Fills the device's light and wind hooks.
void GrLightStartup();
