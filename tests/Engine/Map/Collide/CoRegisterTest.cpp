/*
 * Registers the water modules, then loads a map and runs a few frames to see collision,
 * environment and sea work together. Registry and hooks are global, so TearDown clears both for
 * the tests that follow. The two hooks return a fixed handle and count the materials made, which
 * shows that the environment's settings reach the sea once and are not rebuilt each frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Map/Collide/CoRegister.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Map/Env/EnvData.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Water/Water.h"
#include "tests/Engine/Map/Collide/CoTestFixture.h"
#include "tests/Engine/Map/Collide/CoTestMap.h"

namespace coregistertest {
namespace {

// Only its address is used, as the non-null handle that both hooks return.
int g_handle;
// At namespace scope because the hook that raises it is a lambda without captures.
unsigned g_materials = 0;

class CollideRegisterTest : public cotest::CollideTest {
protected:
    void TearDown() override {
        MapHooksSet(nullptr);
        MapRegistryReset();
        cotest::CollideTest::TearDown();
    }
};

// The view's registration: Collide, then Water, after the built-ins; a map
// of the client's type then loads the collision scene, the environment and
// the sea, and its update feeds the sea from the environment.
TEST_F(CollideRegisterTest, CollideAndWaterLoadWithTheEnvironmentThatDrivesTheSea) {
    MapRegistryReset();
    WaterRegisterModules();
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(1, &count);
    int collide = -1, water = -1, environment = -1, params = -1;
    for (unsigned i = 0; i < count; ++i) {
        // The load function has to match as well as the id; otherwise the index stays -1 and the
        // checks below fail.
        collide = list[i].id == MAP_MODULE_COLLIDE && list[i].loadProc == CollideModuleCreate ? int(i) : collide;
        water = list[i].id == MAP_MODULE_WATER && list[i].loadProc == WaterCreate ? int(i) : water;
        environment = list[i].id == MAP_MODULE_ENVIRONMENT && list[i].loadProc ? int(i) : environment;
        params = list[i].id == MAP_MODULE_PARAMS ? int(i) : params;
    }
    ASSERT_GE(collide, 0);
    ASSERT_GE(water, 0);
    ASSERT_GE(environment, 0);
    // The index is the place in the list, so this holds the parameters ahead of the water.
    EXPECT_LT(params, water);
    const MapModuleInfo* server = MapModulesGet(2, &count);
    for (unsigned i = 0; i < count; ++i)
        EXPECT_NE(server[i].id, uint32_t{MAP_MODULE_WATER}) << "no sea on the server";

    // Zeroed first, so hooks not set here are null.
    MapHooks hooks = {};
    hooks.waterPostTarget = []() -> void* { return &g_handle; };
    hooks.waterMaterialCreate = [](const char16_t*, const MapWaterShaders*, void* const*, unsigned) -> void* {
        ++g_materials;
        return &g_handle;
    };
    MapHooksSet(&hooks);

    CMap* map = maptest::LoadTestMap(cotest::WriteCollideMap(nullptr));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->HasModule(MAP_MODULE_COLLIDE));
    ASSERT_TRUE(map->HasModule(MAP_MODULE_ENVIRONMENT));
    ASSERT_TRUE(map->HasModule(MAP_MODULE_WATER));
    auto* sea = static_cast<CWater*>(map->GetModule(MAP_MODULE_WATER));
    EXPECT_EQ(sea->GetRefCount(), 1);

    // Each frame updates the map first, as that is what feeds the sea, then renders and finishes
    // the sea.
    for (unsigned frame = 0; frame < 3; ++frame) {
        map->Update(0.033f, {100, 200, -300}, {110, 200, -300}, {0, 0, -1});
        sea->RenderCallback();
        sea->FinishFrame();
    }
    EXPECT_TRUE(sea->HasModel()) << "the environment's material reached the sea";
    // Three frames but one material.
    EXPECT_EQ(g_materials, 1u) << "an unchanged description is not made again";
    EXPECT_TRUE(sea->IsVisible());
    EXPECT_FLOAT_EQ(sea->GetLastAmplitude(), 1.5f);
    // The hill of the test terrain damps the waves where it is shallow.
    const float* attenuation = sea->JobParams().attenuation;
    // A factor of 1 leaves the waves as they are, so one cell with another value is enough.
    bool damped = false;
    for (unsigned i = 0; i < WATER_CELLS && !damped; ++i)
        damped = attenuation[i] != 1.0f;
    EXPECT_TRUE(damped);
    Coord3f at, normal;
    sea->GetSurface({2000, 200, 0}, &at, &normal);
    EXPECT_TRUE(std::isfinite(at.z));
    // The map goes while the hooks and the registry are still set; TearDown removes them
    // afterwards.
    MapDestroy(map);
}

}  // namespace
}  // namespace coregistertest
