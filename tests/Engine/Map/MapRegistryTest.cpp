#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Map/MapModule.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

std::vector<std::string> Names(unsigned mapType) {
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(mapType, &count);
    std::vector<std::string> names;
    for (unsigned i = 0; i < count; ++i) {
        std::string name;
        for (const char16_t* c = list[i].name; *c; ++c)
            name += static_cast<char>(*c);
        names.push_back(name);
    }
    return names;
}

class MapRegistryTest : public TestDataHome {};

TEST_F(MapRegistryTest, TypeOneLoadsInDependencyOrderOthersInRegistrationOrder) {
    maptest::RegisterTestModules();
    const std::vector<std::string> typeOne = {"Params", "Block",  "Terrain",       "Surface", "AREA",
                                              "Layers", "Mission", "CubeMap",      "Collide", "Zone",
                                              "Shadow", "Occlusion", "Prop",       "River",   "TerrainClient",
                                              "Decal",  "Environment", "Water",    "Audio",   "Light"};
    EXPECT_EQ(Names(1), typeOne);
    const std::vector<std::string> typeTwo = {"Mission", "Params", "Block", "Terrain",
                                              "Surface", "AREA",   "Layers", "Collide"};
    EXPECT_EQ(Names(2), typeTwo);
    EXPECT_EQ(Names(0).size(), 21u);
    EXPECT_EQ(Names(3).size(), 0u);
    EXPECT_TRUE(MapModulesIsRegistered());
}

TEST_F(MapRegistryTest, RegisteringAgainChangesNothing) {
    maptest::RegisterTestModules();
    const std::vector<std::string> before = Names(1);
    MapRegisterModules(maptest::FAKE_EXTRA_MODULES, 2);
    MapRegisterModule({30, u"Late", 0x7, {0, 0, 0}, nullptr, nullptr, nullptr});
    EXPECT_EQ(Names(1), before);
    EXPECT_EQ(MapModulesGetMaxId(), MODULE_COUNT_MAX - 1);
}

TEST_F(MapRegistryTest, MissingOrCircularDependencyIsFatal) {
    MapRegistryReset();
    const MapModuleInfo orphan = {3, u"Orphan", 0x2, {0, MapModuleBit(12), 0}, nullptr, nullptr, nullptr};
    EXPECT_ASSERTION(MapRegisterModules(&orphan, 1), "Dependency-sorting failed.");
    const MapModuleInfo big = {40, u"Big", 0x2, {0, 0, 0}, nullptr, nullptr, nullptr};
    EXPECT_ASSERTION(MapRegisterModule(big), "moduleInfo.id < MODULE_COUNT_MAX");
}

}  // namespace
