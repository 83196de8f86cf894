#pragma once
// The cloud's records: one data block per cloud (header, shared parameters,
// then the emitter, advance and render records of every emitter slot), the
// particles, the obstacle buffer and the step shared by the caller's-thread
// and job paths.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Cloud/GrCloud.h"
#include "Engine/Gr/Scene/GrObstacle.h"
#include "Services/Random/RandomGenerators.h"

struct JmJob;

constexpr uint16_t GR_CLOUD_DATA_BOUNDS_VALID = 0x1;
constexpr uint16_t GR_CLOUD_DATA_ADVANCED = 0x2;
constexpr uint16_t GR_CLOUD_DATA_WANT_BONES = 0x4;
constexpr uint16_t GR_CLOUD_DATA_WANT_ATTACHED_BONES = 0x8;

constexpr uint32_t GR_CLOUD_EMITTER_INACTIVE = 0x1;
constexpr uint32_t GR_CLOUD_EMITTER_BURST_PENDING = 0x2;
constexpr uint32_t GR_CLOUD_EMITTER_RED = 0x4;
constexpr uint32_t GR_CLOUD_EMITTER_GREEN = 0x8;
constexpr uint32_t GR_CLOUD_EMITTER_BLUE = 0x10;
constexpr uint32_t GR_CLOUD_EMITTER_ALPHA = 0x20;

constexpr uint32_t GR_CLOUD_OBSTACLES_CLOUD = 0x1;
constexpr uint32_t GR_CLOUD_OBSTACLES_CALLER = 0x2;
constexpr uint32_t GR_CLOUD_OBSTACLES_SCENE = 0x4;

// (base, range): a draw is base + u × range.
struct GrCloudRange {
    float base, range;
};

struct GrCloudParams {
    Coord3f acceleration;
    Coord3f velocity;
    Coord3f boundsMin, boundsMax;
    uint32_t obstacleSources;
    float drag;
    float timeRemaining;
};

struct GrCloudAdvanceRecord {
    Coord3f position, velocity;
    Coord3f previousPosition, previousVelocity;
    float spawnTimer;
    float windInfluence;
    float drag, rotationDrag;
    GrCloudPair spawnWindSpeed;
    GrCloudPair spawnWindEmit;
    float spawnPeriod;
    float spawnProbability;
    uint32_t spawnShape;
    float ageScale;
    GrCloudRange spawnGroupSize, spawnRadius, lifetime;
    GrCloudRange accelerationDraw[4];  // x, y, z of the direction, then magnitude
    GrCloudRange accelerationDistSpeed, accelerationDistRange;
    GrCloudRange velocityDraw[4];
    GrCloudRange velocityDistSpeed, velocityDistRange, velocityInherit;
    GrCloudRange rotationInitial, rotationChange;
    GrCloudRange scaleInitial[2];
    GrCloudRange scaleChange[2];
    float curl;
    uint32_t curlQuality;
    float fieldScale;
    uint32_t curlFlags;
    float vortexSize;
    uint16_t maxParticleCount;
};

struct GrCloudFlipbook {
    uint32_t columns, rows, start, count;
    float fps;
};

struct GrCloudRenderRecord {
    float texRect[4];  // left u, top v, right u, bottom v
    float colorMultiplier[4];
    Coord3f alignmentDir;
    GrCloudPair colorFalloff;
    float colorPeriod;
    float sizeMultiplier;
    float offset;
    uint32_t alignmentType;
    uint32_t colorBegin, colorEnd;  // bytes blue, green, red, alpha from the low byte up
    GrCloudFlipbook* flipbook;
    uint8_t* opacityTable;
    uint8_t* scaleTable;
    uint16_t opacityTableLength, scaleTableLength;
    uint32_t opacityPreset, scalePreset;
};

// One particle as a record: what the paths that take particles one at a
// time (spawning, collisions, the particles whose options differ) work on.
struct GrCloudParticle {
    Coord3f position, velocity;
    Coord3f worldPosition, worldVelocity;
    Coord3f acceleration;
    float scaleX, scaleY;
    float scaleRateX, scaleRateY;
    float remainingLife, lifetime;
    float rotation, rotationSpeed;
    uint8_t randomByte;
    uint32_t flags;
};

// The particles of one emitter as a structure of arrays in groups of four:
// a group holds each field of its four particles side by side (the four
// x positions, then the four y positions, and so on), so that a step runs
// down the fields four particles an instruction, every field of a group at
// a fixed distance from the group's start. Get and Set move one particle
// between the groups and a record. A zeroed one holds nothing.
constexpr uint32_t GR_CLOUD_LANES = 4;
enum GrCloudField : uint32_t {
    GR_CLOUD_FIELD_POSITION = 0,          // x, y, z
    GR_CLOUD_FIELD_VELOCITY = 3,
    GR_CLOUD_FIELD_WORLD_POSITION = 6,
    GR_CLOUD_FIELD_WORLD_VELOCITY = 9,
    GR_CLOUD_FIELD_ACCELERATION = 12,
    GR_CLOUD_FIELD_SCALE_X = 15,
    GR_CLOUD_FIELD_SCALE_Y,
    GR_CLOUD_FIELD_SCALE_RATE_X,
    GR_CLOUD_FIELD_SCALE_RATE_Y,
    GR_CLOUD_FIELD_REMAINING_LIFE,
    GR_CLOUD_FIELD_LIFETIME,
    GR_CLOUD_FIELD_ROTATION,
    GR_CLOUD_FIELD_ROTATION_SPEED,
    GR_CLOUD_FIELD_FLAGS,        // the bits of a 32-bit word
    GR_CLOUD_FIELD_RANDOM_BYTE,  // the bits of a 32-bit word below 256
    GR_CLOUD_FIELDS
};
constexpr uint32_t GR_CLOUD_GROUP_FLOATS = GR_CLOUD_FIELDS * GR_CLOUD_LANES;

struct GrCloudParticles {
    float* groups;

    // Field f of particle i.
    [[gnu::always_inline]] float& At(uint32_t f, uint32_t i) const {
        return groups[(i / GR_CLOUD_LANES) * GR_CLOUD_GROUP_FLOATS + f * GR_CLOUD_LANES + i % GR_CLOUD_LANES];
    }
    [[gnu::always_inline]] uint32_t Word(uint32_t f, uint32_t i) const {
        uint32_t word;
        std::memcpy(&word, &At(f, i), 4);
        return word;
    }
    [[gnu::always_inline]] void SetWord(uint32_t f, uint32_t i, uint32_t word) const {
        std::memcpy(&At(f, i), &word, 4);
    }
    [[gnu::always_inline]] Coord3f Vector(uint32_t f, uint32_t i) const {
        return {At(f, i), At(f + 1, i), At(f + 2, i)};
    }
    [[gnu::always_inline]] void SetVector(uint32_t f, uint32_t i, const Coord3f& v) const {
        At(f, i) = v.x, At(f + 1, i) = v.y, At(f + 2, i) = v.z;
    }
    [[gnu::always_inline]] GrCloudParticle Get(uint32_t i) const {
        GrCloudParticle p;
        p.position = Vector(GR_CLOUD_FIELD_POSITION, i);
        p.velocity = Vector(GR_CLOUD_FIELD_VELOCITY, i);
        p.worldPosition = Vector(GR_CLOUD_FIELD_WORLD_POSITION, i);
        p.worldVelocity = Vector(GR_CLOUD_FIELD_WORLD_VELOCITY, i);
        p.acceleration = Vector(GR_CLOUD_FIELD_ACCELERATION, i);
        p.scaleX = At(GR_CLOUD_FIELD_SCALE_X, i), p.scaleY = At(GR_CLOUD_FIELD_SCALE_Y, i);
        p.scaleRateX = At(GR_CLOUD_FIELD_SCALE_RATE_X, i), p.scaleRateY = At(GR_CLOUD_FIELD_SCALE_RATE_Y, i);
        p.remainingLife = At(GR_CLOUD_FIELD_REMAINING_LIFE, i), p.lifetime = At(GR_CLOUD_FIELD_LIFETIME, i);
        p.rotation = At(GR_CLOUD_FIELD_ROTATION, i), p.rotationSpeed = At(GR_CLOUD_FIELD_ROTATION_SPEED, i);
        p.randomByte = static_cast<uint8_t>(Word(GR_CLOUD_FIELD_RANDOM_BYTE, i));
        p.flags = Word(GR_CLOUD_FIELD_FLAGS, i);
        return p;
    }
    [[gnu::always_inline]] void Set(uint32_t i, const GrCloudParticle& p) const {
        SetVector(GR_CLOUD_FIELD_POSITION, i, p.position);
        SetVector(GR_CLOUD_FIELD_VELOCITY, i, p.velocity);
        SetVector(GR_CLOUD_FIELD_WORLD_POSITION, i, p.worldPosition);
        SetVector(GR_CLOUD_FIELD_WORLD_VELOCITY, i, p.worldVelocity);
        SetVector(GR_CLOUD_FIELD_ACCELERATION, i, p.acceleration);
        At(GR_CLOUD_FIELD_SCALE_X, i) = p.scaleX, At(GR_CLOUD_FIELD_SCALE_Y, i) = p.scaleY;
        At(GR_CLOUD_FIELD_SCALE_RATE_X, i) = p.scaleRateX, At(GR_CLOUD_FIELD_SCALE_RATE_Y, i) = p.scaleRateY;
        At(GR_CLOUD_FIELD_REMAINING_LIFE, i) = p.remainingLife, At(GR_CLOUD_FIELD_LIFETIME, i) = p.lifetime;
        At(GR_CLOUD_FIELD_ROTATION, i) = p.rotation, At(GR_CLOUD_FIELD_ROTATION_SPEED, i) = p.rotationSpeed;
        SetWord(GR_CLOUD_FIELD_RANDOM_BYTE, i, p.randomByte);
        SetWord(GR_CLOUD_FIELD_FLAGS, i, p.flags);
    }
    void Move(uint32_t to, uint32_t from) const {
        for (uint32_t f = 0; f < GR_CLOUD_FIELDS; ++f)
            At(f, to) = At(f, from);
    }
};

// Groups for capacity particles, the first keep of the old ones copied over
// and the old groups freed (zeroed: a new particle is set whole).
void GrCloudParticlesReserve(GrCloudParticles* particles, uint32_t capacity, uint32_t keep);
void GrCloudParticlesFree(GrCloudParticles* particles);

struct GrCloudEmitterRecord {
    GrCloudAdvanceRecord* advance;
    GrCloudRenderRecord* render;
    GrCloudParticles particles;
    const Matrix43* transform;
    Matrix43 world;
    Matrix43 inverse;
    uint32_t particleFlags;
    uint32_t state;
    uint32_t emitterFlags;
    uint16_t particleCount;
    uint32_t affinity;
};

struct GrCloudData {
    GrCloudEmitterRecord* emitters;
    GrCloudParams* params;
    JmJob* job;
    uint32_t fvf;
    uint16_t particleTotal;
    uint16_t emitterCount;
    uint16_t emitterCapacity;
    uint16_t flags;
    uint32_t id;  // dense, reused last released first
};

struct GrCloudObstacleBuffer {
    GrObstacleRecord* buffer;
    uint32_t sceneCount, callerCount, cloudCount;
    uint32_t obstacleCount;
};

class GrCloud final : public GrDynaset {
public:
    uint32_t GetFvf() override { return m_cloudData->fvf; }
    // The cloud writes whatever format it is asked for itself.
    bool LosesInformation(uint32_t) override { return true; }
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override { return 6u * m_cloudData->particleTotal; }
    uint32_t GetVertexCount() override { return 4u * m_cloudData->particleTotal; }

    CRandom m_random{4919};
    GrCloudData* m_cloudData = nullptr;
    TArray<IGrObstacle*> m_obstacles{64};
    // A job was handed this cloud's data and not yet joined.
    bool m_jobPending = false;

private:
    friend struct ::MemAccess;
    GrCloud() : GrDynaset(0, GR_DYNASET_CLOUD) {}
    ~GrCloud() override;
};

// What one step needs besides the data block.
struct GrCloudStepArgs {
    float dt;
    Coord3f windDir;
    float windSpeed;
    const GrCloudObstacleBuffer* obstacles;
    const GrCloudBoneBuffer* bones;
    CRandom* random;   // the cloud's generator, or the worker thread's on the job path
    bool turbulence;   // the caller's thread samples the curl field
    bool lastFirst;    // the job path visits emitters from the last one
};

// One whole step over every emitter (the caller's-thread and job paths).
void GrCloudStep(GrCloudData* data, const GrCloudStepArgs& args);
void GrCloudBuildObstacleBuffer(GrCloud* cloud, GrScene* scene, IGrObstacle* const* caller, uint32_t callerCount,
                                GrCloudObstacleBuffer* out);
// False when the particle must die.
bool GrCloudCollideParticle(GrCloudParticle* particle, float dt, Coord3f* oldPosition, Coord3f* oldVelocity,
                            const GrCloudObstacleBuffer& obstacles, const GrCloudEmitterRecord& emitter);
bool GrCloudCollideObstacle(float dt, const GrObstacleRecord& record, GrCloudParticle* particle, Coord3f* position,
                            Coord3f* velocity, Coord3f* oldPosition, Coord3f* oldVelocity);
float GrCloudTurbulenceTime();

// The data blocks (the platform part).
GrCloudData* GrCloudDataCreate(uint32_t emitterCapacity, uint32_t fvf);
// Freed at the next flush, after every job that may still use it.
void GrCloudWinQueueRelease(GrCloudData* data);
void GrCloudFlushReleased();
// Waits for every submitted advance job (the thread that submits them).
void GrCloudJoinJobs();
// Waits for one cloud's submitted advance job, on any thread.
void GrCloudWaitJob(GrCloudData* data);
// Takes ownership of both buffers; the job runs the step under lock (the
// cloud's), so the device's output never reads a step half done, drawing
// from a generator of its own seeded with seed.
void GrCloudWinSubmitJob(GrCloudData* data, const Coord3f& windDir, float dt, float windSpeed,
                             const GrCloudObstacleBuffer& obstacles, const GrCloudBoneBuffer& bones,
                             CCriticalSection* lock, uint32_t seed);
// Whether the module has its job group (the job manager was running at init).
bool GrCloudJobsAvailable();
// Creates the job group when the job manager runs; seeds the thread's generator.
void GrCloudJobsStart();
void GrCloudJobsStop();
// Blocks created and not yet freed (tests).
uint32_t GrCloudLiveBlockCount();
