// Arbitrary map files through the collision scene's load: the geometry store
// takes the collision chunk's meshes and the static models place its
// records; every shape the store builds is cast against. Damaged data is
// dropped with a log line, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Collide/CoKit.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace {

FuzzBytes SeedMap(unsigned variant) {
    cotest::CollideChunkFixture fixture;
    if (variant == 1)
        fixture.chunk.propModelCount = 0;
    if (variant == 2)
        for (float& v : fixture.chunk.boundsMin)
            v = 0;
    const std::vector<uint8_t> bytes = cotest::WriteCollideMap(&fixture.chunk, false);
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        for (unsigned variant = 0; variant < 3; ++variant)
            seeds.Add(SeedMap(variant));
    });
    CollideSystemInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000)
        return 0;
    if (!PackFileGetType(static_cast<uint32_t>(size), data))
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    cotest::CollideMap map(bytes);
    CCollideScene* scene = map.scene;
    CCollideGeoStore& store = scene->GetGeoStore();
    for (uint32_t g = 0; g < store.GetGeometryCount(); ++g) {
        const CollideGeometry* geometry = store.GetGeometry(g);
        (void)store.GetShape(geometry, 0, 2.0f);
        for (uint32_t part = 0; part < 3; ++part)
            (void)store.GetSurface(geometry, 0, part, part * 7);
    }
    for (unsigned i = 0; i < scene->GetEntityCount(); ++i) {
        CollideHit hit;
        (void)CollideCastRayFirst(scene, {-150, 150, 50}, {150, -150, -50}, 0, &hit);
    }
    scene->AdvanceSteps(0.1f);
    return 0;
}
