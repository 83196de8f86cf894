#pragma once
// Emitter definitions built field by field as the model runtime fills
// them, and clouds with particles placed by hand for the output's cases.

#include <cstring>

#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/GrFvf.h"
#include "tests/Support/TestTranslation.h"

// One particle per event at the emitter, living 10 s, camera-facing,
// white, size 1, every 0.1 s.
inline GrCloudEmitterData GrTestEmitter() {
    GrCloudEmitterData d;
    std::memset(&d, 0, sizeof d);
    d.spawnGroupSize = {1, 1};
    d.spawnPeriod = 0.1f;
    d.spawnProbability = 100;
    d.spawnShape = GR_CLOUD_SPAWN_SPHERE;
    d.alignmentType = GR_CLOUD_ALIGN_CAMERA;
    d.alignmentDir = {0, 0, 1};
    for (unsigned i = 0; i < 4; ++i) {
        d.colorBegin[i] = 1;
        d.colorEnd[i] = 1;
    }
    d.lifetime = {10, 10};
    d.scaleInitial[0] = d.scaleInitial[1] = {1, 1};
    d.texCoordRect[2] = d.texCoordRect[3] = 1;
    return d;
}

constexpr uint32_t GR_TEST_ACTIVE = GR_CLOUD_ACTIVE_SPAWN | GR_CLOUD_ACTIVE_DETAIL_HIGH;

inline GrCloud* GrTestCloud(uint32_t fvf = GR_FVF_POSITION, uint32_t capacity = 4) {
    return GrCloudCreate({0, 0, 0}, {0, 0, 0}, 0, fvf, capacity);
}

inline bool GrTestAdvance(GrCloud* cloud, float dt, float windSpeed = 0) {
    return GrCloudAdvance(cloud, nullptr, dt, {0, 0, 0}, windSpeed, 0, nullptr, nullptr, nullptr);
}

// Places the next particle of emitter e by hand (the emitter has its
// slots), moving at velocity (its world velocity too); returns its index.
inline uint32_t GrTestPlace(GrCloud* cloud, uint32_t e, const Coord3f& at, float lifetime, float remaining,
                            const Coord3f& velocity = {0, 0, 0}) {
    GrCloudData* data = GrCloudGetData(cloud);
    GrCloudEmitterRecord& emitter = data->emitters[e];
    GrCloudParticle p;
    std::memset(&p, 0, sizeof p);
    p.position = p.worldPosition = at;
    p.velocity = p.worldVelocity = velocity;
    p.lifetime = lifetime;
    p.remainingLife = remaining;
    p.scaleX = p.scaleY = 1;
    p.flags = emitter.particleFlags;
    const uint32_t index = emitter.particleCount++;
    emitter.particles.Set(index, p);
    ++data->particleTotal;
    return index;
}

// Particle i of emitter e as a record.
inline GrCloudParticle GrTestParticle(GrCloud* cloud, uint32_t e, uint32_t i) {
    return GrCloudGetData(cloud)->emitters[e].particles.Get(i);
}

// Moves particle i of emitter e to the height z.
inline void GrTestSetHeight(GrCloud* cloud, uint32_t e, uint32_t i, float z) {
    GrCloudGetData(cloud)->emitters[e].particles.At(GR_CLOUD_FIELD_POSITION + 2, i) = z;
}
