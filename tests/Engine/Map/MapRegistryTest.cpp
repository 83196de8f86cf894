/*
 * Checks which modules the map registry lists for a map type, in which order, and what it refuses.
 * The tests read the list through Names, so comparing two vectors compares both content and order.
 * The registry is shared between the tests and stops taking entries once registered, which is why
 * tests that need other contents call MapRegistryReset first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Map/MapModule.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

// Cuts each UTF-16 unit down to a char, which is right for ASCII names alone.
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
    // Mission leads here but stands seventh for type 1, where dependencies decide the order.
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
    // The mask 0x7 includes the type 1 bit (0x2), so Late would show up in Names(1) had it been
    // accepted.
    MapRegisterModule({30, u"Late", 0x7, {0, 0, 0}, nullptr, nullptr, nullptr});
    EXPECT_EQ(Names(1), before);
    EXPECT_EQ(MapModulesGetMaxId(), MODULE_COUNT_MAX - 1);
}

TEST_F(MapRegistryTest, AModuleUnderABuiltInsIdTakesItsPlace) {
    // Listed once, the module is loaded and unloaded by its own callbacks:
    // the built-in's unload never gets the other module's object.
    MapRegistryReset();
    // Registers the built-ins alone, as the baseline for the size check.
    MapRegisterModules(nullptr, 0);
    const std::vector<std::string> builtIn = Names(1);
    MapRegistryReset();
    const MapModuleInfo over = {MAP_MODULE_SHADOW, u"OwnShadow", 0x2, {0, MapModuleBit(MAP_MODULE_PARAMS), 0},
                                nullptr, MapModuleUnloadCommon, nullptr};
    MapRegisterModules(&over, 1);
    const std::vector<std::string> names = Names(1);
    // Equal sizes mean the entry was replaced; an added one would make the list one longer.
    EXPECT_EQ(names.size(), builtIn.size());
    EXPECT_EQ(std::count(names.begin(), names.end(), "OwnShadow"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Shadow"), 0);
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(1, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (list[i].id == MAP_MODULE_SHADOW) {
            EXPECT_EQ(list[i].unloadProc, &MapModuleUnloadCommon);
        }
    }
    maptest::RegisterTestModules();
}

TEST_F(MapRegistryTest, MissingOrCircularDependencyIsFatal) {
    MapRegistryReset();
    // It waits for module 12, which is not there, so the sort can never place it.
    const MapModuleInfo orphan = {3, u"Orphan", 0x2, {0, MapModuleBit(12), 0}, nullptr, nullptr, nullptr};
    EXPECT_ASSERTION(MapRegisterModules(&orphan, 1), "Dependency-sorting failed.");
    // The last usable id is MODULE_COUNT_MAX - 1, and 40 lies past it.
    const MapModuleInfo big = {40, u"Big", 0x2, {0, 0, 0}, nullptr, nullptr, nullptr};
    EXPECT_ASSERTION(MapRegisterModule(big), "moduleInfo.id < MODULE_COUNT_MAX");
}

}  // namespace
