#pragma once
// Particle clouds: sets of emitters that spawn, move and age camera-facing
// or oriented particle quads (smoke, sparks, dust, leaves) for models. The
// owner adds emitters from their definitions, gives each emitter its frame
// every frame (GrCloudSetEmitterTransform), advances the cloud by the frame
// time and lets the device draw it: a cloud is a dynaset that writes four
// vertices and six indices per live particle.
//
// Times are seconds, distances world units, angles radians. A definition
// pair is (minimum, maximum); a draw from it is uniform in [minimum, maximum).
// A cloud holds at most GR_CLOUD_MAX_PARTICLES particles so that its 16-bit
// indices never wrap.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/GrDyn.h"

class GrCloud;
class GrScene;
class IGrObstacle;
struct GrCloudData;

constexpr uint32_t GR_CLOUD_MAX_PARTICLES = 16383;
constexpr uint32_t GR_CLOUD_CURVE_PRESETS = 18;
constexpr float GR_CLOUD_PERIOD_MIN = 1e-6f;
constexpr float GR_CLOUD_PERIOD_MAX = 1000.0f;

// Particle flags (a definition's flags, copied into every particle).
constexpr uint32_t GR_CLOUD_PARTICLE_FLIP_BACKFACING = 0x1;
constexpr uint32_t GR_CLOUD_PARTICLE_EDGE_ANCHOR = 0x2;
constexpr uint32_t GR_CLOUD_PARTICLE_NO_CLOUD_MOTION = 0x4;
constexpr uint32_t GR_CLOUD_PARTICLE_HORIZONTAL_WIND = 0x8;
constexpr uint32_t GR_CLOUD_PARTICLE_LOCAL_SPACE = 0x10;
constexpr uint32_t GR_CLOUD_PARTICLE_RANDOM_SPIN = 0x20;
constexpr uint32_t GR_CLOUD_PARTICLE_OPACITY_REVERSE = 0x40;
constexpr uint32_t GR_CLOUD_PARTICLE_OPACITY_INVERT = 0x80;
constexpr uint32_t GR_CLOUD_PARTICLE_FLIPBOOK_RANDOM = 0x100;
constexpr uint32_t GR_CLOUD_PARTICLE_SCALE_REVERSE = 0x200;
constexpr uint32_t GR_CLOUD_PARTICLE_SCALE_INVERT = 0x400;
constexpr uint32_t GR_CLOUD_PARTICLE_UNIFORM_SCALE = 0x800;
constexpr uint32_t GR_CLOUD_PARTICLE_COLLIDE_SCENE = 0x1000;
constexpr uint32_t GR_CLOUD_PARTICLE_COLLIDE_CLOUD = 0x2000;
constexpr uint32_t GR_CLOUD_PARTICLE_COLLIDE_CALLER = 0x4000;
constexpr uint32_t GR_CLOUD_PARTICLE_WIND_AGES = 0x8000;
constexpr uint32_t GR_CLOUD_PARTICLE_WORLD_QUAD = 0x10000;
constexpr uint32_t GR_CLOUD_PARTICLE_FLIPBOOK_BLEND = 0x20000;
constexpr uint32_t GR_CLOUD_PARTICLE_RANDOM_TEXCOORDS = 0x40000;
constexpr uint32_t GR_CLOUD_PARTICLE_FLAT_NORMALS = 0x80000;
constexpr uint32_t GR_CLOUD_PARTICLE_FROZEN = 0x80000000;

// Emitter flags.
constexpr uint32_t GR_CLOUD_EMITTER_DISABLED = 0x1;
constexpr uint32_t GR_CLOUD_EMITTER_SPEED_EMISSION = 0x2;
constexpr uint32_t GR_CLOUD_EMITTER_WIND_EMISSION = 0x4;
constexpr uint32_t GR_CLOUD_EMITTER_BURST = 0x8;
constexpr uint32_t GR_CLOUD_EMITTER_DETAIL_LOW = 0x10;
constexpr uint32_t GR_CLOUD_EMITTER_DETAIL_LOW_MEDIUM = 0x20;
constexpr uint32_t GR_CLOUD_EMITTER_DETAIL_MEDIUM = 0x40;
constexpr uint32_t GR_CLOUD_EMITTER_DETAIL_HIGH = 0x80;
constexpr uint32_t GR_CLOUD_EMITTER_KILL_ABOVE_ZERO = 0x100;
constexpr uint32_t GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO = 0x200;
constexpr uint32_t GR_CLOUD_EMITTER_NIGHT_ONLY = 0x400;
constexpr uint32_t GR_CLOUD_EMITTER_DAY_ONLY = 0x800;

enum GrCloudSpawnShape : uint32_t {
    GR_CLOUD_SPAWN_COLUMN = 0,
    GR_CLOUD_SPAWN_DISC = 1,
    GR_CLOUD_SPAWN_CYLINDER = 2,
    GR_CLOUD_SPAWN_RECT = 3,
    GR_CLOUD_SPAWN_BONES = 4,
    GR_CLOUD_SPAWN_ATTACHED_BONES = 5,
    GR_CLOUD_SPAWN_SPHERE = 6,
    GR_CLOUD_SPAWN_SHAPES = 7,
};

enum GrCloudAlign : uint32_t {
    GR_CLOUD_ALIGN_DIRECTION = 0,
    GR_CLOUD_ALIGN_CAMERA = 1,
    GR_CLOUD_ALIGN_VELOCITY = 2,
    GR_CLOUD_ALIGN_VELOCITY_REVERSED = 3,
    GR_CLOUD_ALIGN_SCREEN_VELOCITY = 4,
    GR_CLOUD_ALIGN_VELOCITY_FACING = 5,
};

// Activity flags of GrCloudSetEmitterTransform.
constexpr uint32_t GR_CLOUD_ACTIVE_SPAWN = 0x1;  // the owner is visible and enabled
constexpr uint32_t GR_CLOUD_ACTIVE_DETAIL_LOW = 0x2;
constexpr uint32_t GR_CLOUD_ACTIVE_DETAIL_MEDIUM = 0x4;
constexpr uint32_t GR_CLOUD_ACTIVE_DETAIL_HIGH = 0x8;

// Render flags that ask for back-to-front output.
constexpr uint32_t GR_CLOUD_RENDER_SORT_BITS = 0x3800000;

// The night factor's global shader constant.
constexpr uint32_t GR_CLOUD_NIGHT_TOKEN = 0x31b979f8;

struct GrCloudPair {
    float minimum, maximum;
};

// An emitter definition, as the model runtime reads it from a model file.
struct GrCloudEmitterData {
    uint32_t affinity;
    uint32_t emitterFlags;
    GrCloudPair spawnGroupSize;
    float spawnPeriod;       // seconds; clamped to [1e-6, 1000]
    float spawnProbability;  // percent
    GrCloudPair spawnRadius;
    uint32_t spawnShape;
    GrCloudPair spawnWindEmit;
    GrCloudPair spawnWindSpeed;
    uint32_t alignmentType;
    Coord3f alignmentDir;
    GrCloudPair acceleration[4];  // x, y, z, magnitude
    GrCloudPair accelerationDistRange;
    GrCloudPair accelerationDistSpeed;
    float colorBegin[4];  // red, green, blue, alpha in 0..1
    float colorEnd[4];
    float colorPeriod;
    GrCloudPair colorFalloff;
    float drag;
    uint32_t flags;
    GrCloudPair lifetime;
    float offset;
    float rotationDrag;
    GrCloudPair rotationInitial;
    GrCloudPair rotationChange;
    GrCloudPair scaleInitial[2];
    GrCloudPair scaleChange[2];
    float texCoordRect[4];
    GrCloudPair velocity[4];
    GrCloudPair velocityDistRange;
    GrCloudPair velocityDistSpeed;
    GrCloudPair velocityInherit;
    float windInfluence;  // percent
    float curl;
    float fieldScale;
    uint32_t curlFlags;
    uint32_t curlQuality;
    float vortexSize;
    const Matrix43* transform;  // the emitter's frame relative to its bone, or null
};

// Bone segments in world space, from the owner's bone callback.
struct GrCloudBoneSegment {
    Coord3f start, end;
};
struct GrCloudBoneBuffer {
    GrCloudBoneSegment* segments;  // MemAlloc'd by the callback, freed by the advance
    uint32_t count;
};
using GrCloudBoneCallback = void (*)(void* user, bool attached, GrCloudBoneBuffer* out);

// Curve keys (time, value), sorted by time.
struct GrCloudCurveKey {
    float time, value;
};
enum GrCloudCurveMode : uint32_t {
    GR_CLOUD_CURVE_LINEAR = 0,
    GR_CLOUD_CURVE_CATMULL_ROM = 1,
    GR_CLOUD_CURVE_STEP = 2,
};

GrCloud* GrCloudCreate(const Coord3f& acceleration, const Coord3f& velocity, float drag, uint32_t fvf,
                       uint32_t emitterCapacity);
GrDynaset* GrCloudAsDynaset(GrCloud* cloud);
// The new emitter's index.
uint32_t GrCloudAddEmitter(GrCloud* cloud, const GrCloudEmitterData& data);
// Reloads an emitter's definition keeping its particles, timer and matrices.
void GrCloudSetEmitter(GrCloud* cloud, uint32_t index, const GrCloudEmitterData& data);
void GrCloudTranslateEmitter(GrCloud* cloud, uint32_t index, const Coord3f& offset);
void GrCloudSetFlipbook(GrCloud* cloud, uint32_t index, bool randomStart, uint32_t columns, uint32_t rows,
                        uint32_t start, uint32_t count, float fps);
void GrCloudSetOpacityCurve(GrCloud* cloud, uint32_t index, uint32_t mode, uint32_t keyCount,
                            const GrCloudCurveKey* keys);
void GrCloudSetOpacityPreset(GrCloud* cloud, uint32_t index, uint32_t preset);
void GrCloudSetScaleCurve(GrCloud* cloud, uint32_t index, uint32_t mode, uint32_t keyCount, const GrCloudCurveKey* keys);
void GrCloudSetScalePreset(GrCloud* cloud, uint32_t index, uint32_t preset);
// Null pointers leave the value; an index past the capacity is ignored.
struct GrCloudEmitterProperties {
    const float* ageScale;
    const float* red;
    const float* green;
    const float* blue;
    const float* alpha;
    const float* flipbookFps;
    const float* spawnPeriod;
    const float* spawnRadiusMax;
    const float* spawnRadiusMin;
    const float* sizeMultiplier;
};
void GrCloudSetEmitterProperties(GrCloud* cloud, uint32_t index, const GrCloudEmitterProperties& properties);
// The emitter's bone frame for this frame and the GR_CLOUD_ACTIVE_ flags;
// an index past the capacity is ignored.
void GrCloudSetEmitterTransform(GrCloud* cloud, uint32_t index, const Matrix43& matrix, uint32_t activity);
CCriticalSection& GrCloudGetLock(GrCloud* cloud);
float GrCloudGetTimeRemaining(GrCloud* cloud);
// Takes a reference.
void GrCloudAddObstacle(GrCloud* cloud, IGrObstacle* obstacle);

// One step of dt seconds. True when the cloud has live particles after it
// (on the job path: after the previous step). The scene (may be null)
// gives the scene's obstacles.
bool GrCloudAdvance(GrCloud* cloud, GrScene* scene, float dt, const Coord3f& windDir, float windSpeed,
                    uint32_t obstacleCount, IGrObstacle* const* obstacles, GrCloudBoneCallback boneCallback,
                    void* user);
// The global switch: while off every advance drops all particles.
void GrCloudSetEnabled(bool enabled);
// Whether advances run on the caller's thread (the default) or as jobs.
void GrCloudSetAdvanceOnCallerThread(bool onCaller);
// Once per frame at the frame's end: moves the turbulence time on.
void GrCloudTickTurbulenceTime();
void GrCloudDebugDraw(GrCloud* cloud);
void GrCloudDebugDrawSceneObstacles(GrCloud* cloud);

// Tests and tools.
uint32_t GrCloudGetParticleTotal(GrCloud* cloud);
GrCloudData* GrCloudGetData(GrCloud* cloud);

// Curves.
float GrCloudEvalCurve(uint32_t mode, float t, uint32_t keyCount, const GrCloudCurveKey* keys);
void GrCloudBakeCurve(uint32_t mode, uint32_t keyCount, const GrCloudCurveKey* keys, uint8_t table[32]);
float GrCloudSampleTable(const uint8_t* table, uint32_t length, float t);
// Preset curve n at t (0 the constant 1, 1 the identity, 9 t squared); a
// number past the table reads preset 0.
float GrCloudEvalCurvePreset(uint32_t preset, float t);
