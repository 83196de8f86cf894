// Arbitrary map files through the collision scene's load: the geometry store
// takes the collision chunk's meshes and the static models place its
// records; every shape the store builds is cast against, and every prop is
// carried as a moving platform once and rebuilt in another state. Damaged data is
// dropped with a log line, never asserted on.

#include <cstddef>
#include <cstdint>

#include "Engine/Map/Collide/CoKeyframed.h"
#include "Engine/Map/Collide/CoModels.h"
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
    // Every prop taken out of the static world as a moving platform, a
    // state the chunk may not have asked of it, and all of them rebuilt.
    TArray<uint64_t> keys;
    for (unsigned i = 0; i < scene->GetEntityCount(); ++i)
        if (scene->GetEntity(i).layer == COLLIDE_LAYER_PROP)
            keys.Add(scene->GetEntity(i).objectId);
    for (const uint64_t key : keys) {
        (void)scene->SetPropState(key, 77);
        if (CColliderKeyframed* platform = CColliderKeyframed::CreateFromProp(scene, key, 0x1, nullptr)) {
            platform->EnterScene();
            platform->MoveTo({0, 0, 0}, {0, 0, 0, 1}, 80);
            scene->AdvanceSteps(0.04f);
            platform->Release();
        }
    }
    // Every obstacle carried by a collider of its own, every geometry as a
    // keyframed model in a state it may lack, and a sphere on every tile.
    for (uint32_t id = 0; id < 4; ++id) {
        CColliderKeyframed* moving = CColliderKeyframed::CreateFromObstacle(scene, id, nullptr, nullptr, 0, 0, 0x1, nullptr);
        if (!moving)
            continue;
        moving->EnterScene();
        moving->MoveTo({0, 0, 0}, {0, 0, 0, 1}, 80);
        scene->AdvanceSteps(0.04f);
        moving->Release();
    }
    for (uint32_t g = 0; g < store.GetGeometryCount() && g < 8; ++g) {
        CModelProp model(0x77, {0, 0, 0, 1}, {1, 2, 3}, 0, 1.5f, 77, store.GetGeometry(g), store);
        (void)model.RebuildBody(scene, COLLIDE_LAYER_KEYFRAMED_MODEL, true, &model);
        bool changed = false;
        model.SetAnimationState(store, 0, &changed);
        (void)model.RebuildBody(scene, COLLIDE_LAYER_KEYFRAMED_PRIMITIVE, false, &model);
        model.ReleaseBody(scene);
    }
    for (unsigned i = 0; i < scene->GetEntityCount(); ++i)
        if (CModelTerrain* terrain = const_cast<CCollideEntity&>(scene->GetEntity(i)).GetModelTerrain()) {
            Coord3f normal;
            float distance = 0;
            terrain->GetSphereContact({-10, 10, 5}, 0.5f, &normal, &distance);
        }
    scene->RefreshProps();
    scene->AdvanceSteps(0.1f);
    return 0;
}
