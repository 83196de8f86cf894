/*
 * Exercises the map object and the settings around it: frame updates, load progress, view
 * distance, density, collision queries, rectangles, preferences, the file name pool and forwarding
 * to drawing modules. Fake modules are put into a map's module table and write what they are asked
 * into global lists, which the tests compare with the expected calls in order. Much of the state
 * is shared by the process, such as hooks, preferences, the module registry and the thunk's map,
 * so tests put back what they change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapParams.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/MapThunk.h"
#include "Engine/Map/Zones/ZnData.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/LogCapture.h"

namespace {

// Filled by the hooks that SetUp installs: "+name" when a marker opens and "-name" when it closes,
// so that nesting shows in the order of the entries.
std::vector<std::string> g_markers;

using maptest::Identity;

// A quarter turn about z, then a shift.
Matrix43 QuarterTurn() {
    // Maps (x, y) to (10 - y, 20 + x).
    Matrix43 m = {{{0, -1, 0, 10}, {1, 0, 0, 20}, {0, 0, 1, 0}}};
    return m;
}

// Registers the test modules and marker hooks before each test, and takes the hooks away
// afterwards so that later tests do not write to g_markers.
class MapObjectTest : public testing::Test {
protected:
    void SetUp() override {
        maptest::RegisterTestModules();
        g_markers.clear();
        MapHooks hooks = {};
        hooks.perfBegin = [](const char* name) { g_markers.push_back(std::string("+") + name); };
        hooks.perfEnd = [](const char* name) { g_markers.push_back(std::string("-") + name); };
        MapHooksSet(&hooks);
    }
    void TearDown() override { MapHooksSet(nullptr); }

    // A map with Params (default rectangle) and AREA modules made without a file.
    CMap* MakeMap(unsigned project) {
        CMap* map = MapCreate(u"test.map", Identity(), 1, project);
        // The module table has to be sized before SetModule can fill its slots.
        map->SetModuleCount(MapModulesGetMaxId());
        unsigned count = 0;
        const MapModuleInfo* list = MapModulesGet(1, &count);
        // The load procedures get these default dimensions and a null pack, so the modules build
        // their default state instead of reading chunks.
        MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
        for (unsigned i = 0; i < count; ++i)
            if (list[i].id == MAP_MODULE_PARAMS || list[i].id == MAP_MODULE_AREA)
                map->SetModule(list[i].id, list[i].loadProc(map, args, nullptr));
        return map;
    }
};

TEST_F(MapObjectTest, UpdateRunsPresentModulesInsideMarkers) {
    // The Params module is present too but opens no marker in an update; the areas' pair sits
    // inside the map's own.
    CMap* project0 = MakeMap(0);
    project0->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    EXPECT_EQ(g_markers, (std::vector<std::string>{"+MapUpdate", "+MapAreas", "-MapAreas", "-MapUpdate"}));
    MapDestroy(project0);

    // Areas advance only on project-0 maps; absent modules are skipped.
    g_markers.clear();
    CMap* project1 = MakeMap(1);
    project1->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
    EXPECT_EQ(g_markers, (std::vector<std::string>{"+MapUpdate", "-MapUpdate"}));
    MapDestroy(project1);
}

// The limit is exclusive: 600 units are the 50 feet of the message, at 12 units a foot, and pass
// silently, while 600.5 logs once.
TEST_F(MapObjectTest, SecondFramePositionIsCheckedOnce) {
    struct Case {
        float secondX;
        bool logs;
    };
    for (const Case& c : {Case{600.0f, false}, Case{600.5f, true}}) {
        CMap* map = MakeMap(1);
        CLogCapture log;
        map->Update(0.1f, {0, 0, 0}, {1, 0, 0}, {0, 0, -1});
        map->Update(0.1f, {c.secondX, 0, 0}, {1, 0, 0}, {0, 0, -1});
        // Take also empties the capture. Otherwise the message of the 600.5 case would still be
        // found by the search after the restart.
        std::vector<std::string> lines = CLogCapture::Take();
        const std::string message = "First and second frame positions reported to map are more than 50 feet apart.";
        unsigned found = 0;
        for (const std::string& line : lines)
            found += line.find(message) != std::string::npos;
        EXPECT_EQ(found, c.logs ? 1u : 0u) << c.secondX;

        // A restart is a first update for the modules but records nothing again.
        map->ReapplyStates();
        EXPECT_FALSE(map->GetFlags() & CMap::FLAG_ADVANCED);
        map->Update(0.1f, {5000, 0, 0}, {1, 0, 0}, {0, 0, -1});
        map->Update(0.1f, {9000, 0, 0}, {1, 0, 0}, {0, 0, -1});
        for (const std::string& line : CLogCapture::Take())
            EXPECT_EQ(line.find(message), std::string::npos);
        EXPECT_TRUE(map->GetFlags() & CMap::FLAG_ADVANCED);
        MapDestroy(map);
    }
}

TEST_F(MapObjectTest, ValuesAndProgress) {
    CMap* empty = MapCreate(u"empty", Identity(), 1, 0);
    // With no modules there is nothing to average, so the progress is not a number; callers cannot
    // compare it with 1 to tell whether loading is done.
    EXPECT_TRUE(std::isnan(empty->GetLoadProgress()));
    // The scale runs in a straight line from 0.6 at detail 0 to 1.0 at detail 1.
    empty->SetDetail(0.0f);
    EXPECT_FLOAT_EQ(empty->GetDetailScale(), 0.6f);
    empty->SetDetail(1.0f);
    EXPECT_FLOAT_EQ(empty->GetDetailScale(), 1.0f);
    EXPECT_EQ(empty->GetModeValue(), 2u);
    Coord3f position, target, up;
    // Before any update the map has a default view, with the target one unit along x and up
    // pointing to negative z.
    empty->GetView(&position, &target, &up);
    EXPECT_EQ(target.x, 1.0f);
    EXPECT_EQ(up.z, -1.0f);
    EXPECT_FALSE(empty->HasModule(MAP_MODULE_PARAMS));  // no table yet
    EXPECT_EQ(empty->GetQuarterTurns(), 0u);
    MapDestroy(empty);

    CMap* turned = MapCreate(u"turned", QuarterTurn(), 1, 0);
    EXPECT_EQ(turned->GetQuarterTurns(), 1u);
    turned->SetModuleCount(MapModulesGetMaxId());
    maptest::CFakeModule half(0.5f), full(1.0f);
    turned->SetModule(3, &half);
    turned->SetModule(8, &full);
    // The mean of the modules present, (0.5 + 1.0) / 2 = 0.75; empty slots do not pull it down.
    EXPECT_FLOAT_EQ(turned->GetLoadProgress(), 0.75f);
    // The fakes live on the stack, so their slots are emptied before MapDestroy can reach them.
    turned->SetModule(3, nullptr);
    turned->SetModule(8, nullptr);
    MapDestroy(turned);
}

// The environment, terrain client, prop and zone modules as far as the map
// asks them, recording what it hands them.
struct ModuleCalls {
    std::vector<std::string> calls;
    float lastViewDistance = -1;
};
ModuleCalls g_calls;

class CFakeEnvironment final : public IMapEnvironment {
public:
    // Depends on the height, so the tests can tell which position the map asked about: 1500 at z =
    // 500, 900 at z = -100.
    float GetViewDistance(float z) override { return 1000.0f + z; }
    float GetEnvironmentValue() override { return 0.25f; }
    void SetTime(float) override {}
    void PrepareFrame(const MapViewRecord& view) override { g_calls.lastViewDistance = view.viewDistance; }
};
class CFakeTerrainClient final : public IMapTerrainClient {
public:
    float GetViewDistance() override { return 800.0f; }
    void SetMinBudgetLevel(unsigned level) override { g_calls.calls.push_back("budget " + std::to_string(level)); }
    void EnableUpdates() override { g_calls.calls.push_back("enable"); }
};
// Stands in for the prop and the zone module (the map advances the latter).
class CFakeDensity final : public IMapZone {
public:
    explicit CFakeDensity(const char* name) : m_name(name) {}
    // Records the value as it arrives, after the map has clamped it, with the name telling the
    // prop fake from the zone fake.
    void SetDensity(unsigned density) override {
        g_calls.calls.push_back(std::string(m_name) + " " + std::to_string(density));
    }
    void Advance(const MapViewRecord&, float) override {}

private:
    const char* m_name;
};

TEST_F(MapObjectTest, ViewDistanceDensityTerrainBoostAndWorldState) {
    // Clears what an earlier run may have left, since the whole call list is compared below.
    g_calls = {};
    CMap* map = MapCreate(u"test.map", Identity(), 1, 0);
    map->SetModuleCount(MapModulesGetMaxId());
    map->SetDetail(0.0f);  // scale 0.6
    // With neither an environment nor a terrain client the largest float comes back as it is, not
    // multiplied by the 0.6 scale.
    EXPECT_EQ(map->GetViewDistance({0, 0, 500}), std::numeric_limits<float>::max());  // nothing limits it
    EXPECT_EQ(map->GetTerrainClientDistance(), 1.0f);
    map->SetDensity(7);  // no prop or zone module: kept for them
    EXPECT_EQ(map->GetDensity(), 7u);

    CFakeEnvironment environment;
    CFakeTerrainClient client;
    CFakeDensity props("props"), zones("zones");
    map->SetModule(MAP_MODULE_ENVIRONMENT, &environment);
    EXPECT_FLOAT_EQ(map->GetViewDistance({0, 0, 500}), 1500.0f * 0.6f);
    map->SetModule(MAP_MODULE_TERRAIN_CLIENT, &client);
    map->SetModule(MAP_MODULE_PROP, &props);
    map->SetModule(MAP_MODULE_ZONE, &zones);
    // The smaller of the two modules' distances counts, and the scale is applied after that:
    // min(1500, 800) * 0.6 = 480. GetTerrainClientDistance returns the unscaled 800.
    EXPECT_FLOAT_EQ(map->GetViewDistance({0, 0, 500}), 800.0f * 0.6f);
    EXPECT_EQ(map->GetTerrainClientDistance(), 800.0f);

    // Modules receive densities held between 4 and 20: 2 becomes 4, 30 becomes 20 and 10 passes
    // unchanged. The earlier 7 is not in the list, so installing a module does not by itself hand
    // it the stored density.
    for (const int density : {2, 30, 10})
        map->SetDensity(density);
    // Beginning the boost sends budget level 1. Ending it sends level 0 and then enables updates,
    // in that order.
    map->BeginTerrainBoost();
    EXPECT_TRUE(map->GetFlags() & CMap::FLAG_TERRAIN_BOOST);
    map->EndTerrainBoost();
    EXPECT_FALSE(map->GetFlags() & CMap::FLAG_TERRAIN_BOOST);
    EXPECT_EQ(g_calls.calls, (std::vector<std::string>{"props 4", "zones 4", "props 20", "zones 20", "props 10",
                                                       "zones 10", "budget 1", "budget 0", "enable"}));

    // The frame's camera and environment value go to the world state; the
    // modules' view record carries the view distance at the camera.
    static std::vector<float> s_published;
    s_published.clear();
    MapHooks hooks = {};
    hooks.publishView = [](const float position[3], const float direction[3]) {
        s_published.insert(s_published.end(), {position[0], position[1], position[2]});
        s_published.insert(s_published.end(), {direction[0], direction[1], direction[2]});
    };
    hooks.publishEnvironmentValue = [](float value) { s_published.push_back(value); };
    MapHooksSet(&hooks);
    map->Update(0.1f, {0, 0, -100}, {0, 30, -100}, {0, 0, -1});
    // Seven values: the position, then the vector (0, 30, 0) to the target brought to unit length,
    // then the environment's 0.25.
    EXPECT_EQ(s_published, (std::vector<float>{0, 0, -100, 0, 1, 0, 0.25f}));
    map->PrepareModules({0, 0, -100}, {0, 30, -100}, {0, 0, -1}, false);
    EXPECT_FLOAT_EQ(g_calls.lastViewDistance, 800.0f * 0.6f);  // min(900, 800) x 0.6

    // These modules are locals of the test, so the map must let go of them before it is destroyed.
    for (const uint32_t id : {MAP_MODULE_ENVIRONMENT, MAP_MODULE_TERRAIN_CLIENT, MAP_MODULE_PROP, MAP_MODULE_ZONE})
        map->SetModule(id, nullptr);
    MapDestroy(map);

    EXPECT_EQ(MapGetGlobalScale(), 1.0f);
    MapSetGlobalScale(2.5f);
    EXPECT_EQ(MapGetGlobalScale(), 2.5f);
    // The scale belongs to the process and not to a map, so 1 is put back for the tests that
    // follow.
    MapSetGlobalScale(1.0f);
}

TEST_F(MapObjectTest, CollisionQueriesGoToTheCollisionModule) {
    CMap* map = MapCreate(u"test.map", Identity(), 1, 0);
    map->SetModuleCount(MapModulesGetMaxId());
    // The 9s are markers: a query that finds nothing must leave the caller's point as it was.
    Coord3f point = {9, 9, 9};
    MapCollideHit hit = {};
    EXPECT_FALSE(map->CollideRayQuery({0, 0, 0}, {0, 0, 100}, &point));  // no collision module
    EXPECT_FALSE(map->CollideQuery({0, 0, 0}, {0, 0, 100}, 1, &hit));
    EXPECT_EQ(point.x, 9.0f);

    maptest::CFakeCollide collide;
    map->SetModule(MAP_MODULE_COLLIDE, &collide);
    // The fake has no hit set yet, so having a collision module is not enough for the ray query to
    // succeed.
    EXPECT_FALSE(map->CollideRayQuery({0, 0, 0}, {0, 0, 100}, &point));  // misses
    collide.hit = {MapCollideHit::KIND_TERRAIN, 3, 0, 0, {1, 2, 50}};
    EXPECT_TRUE(map->CollideRayQuery({0, 0, 0}, {0, 0, 100}, &point));
    // The ray query has no mask parameter and passes all bits set, whereas CollideQuery hands on
    // the caller's mask unchanged.
    EXPECT_EQ(collide.lastMask, ~0u);  // every kind of geometry
    EXPECT_EQ(point.z, 50.0f);
    EXPECT_TRUE(map->CollideQuery({0, 0, 0}, {0, 0, 100}, 0x10, &hit));
    EXPECT_EQ(collide.lastMask, 0x10u);
    EXPECT_EQ(hit.surfaceIndex, 3u);
    map->SetModule(MAP_MODULE_COLLIDE, nullptr);
    MapDestroy(map);
}

TEST(MapParamsTest, RectanglesFlagsAndPlacement) {
    CMapParams params;
    const float dims[2] = {MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS};
    ASSERT_TRUE(params.LoadDefault(dims));
    // The default dimensions give a square of 6144 units centred on the origin, and the local
    // rectangle equals the placed one.
    const MapRect expected = {-3072, -3072, 3072, 3072};
    for (const MapRect& rect : {params.GetMapRect(), params.GetMapRectLocal()}) {
        EXPECT_EQ(rect.x0, expected.x0);
        EXPECT_EQ(rect.y0, expected.y0);
        EXPECT_EQ(rect.x1, expected.x1);
        EXPECT_EQ(rect.y1, expected.y1);
    }
    // 6 is binary 110; clearing bit value 2 leaves 4, so clearing touches just the bits it is
    // given.
    params.SetParamsFlags(6);
    params.ClearParamsFlags(2);
    EXPECT_EQ(params.GetParamsFlags(), 4u);

    // Placing rounds to the nearest whole number, in both directions: 0.4 to 0, 1.6 to 2, 100.2 to
    // 100 and 50.7 to 51.
    MapRect rect = {0.4f, 1.6f, 100.2f, 50.7f};
    MapRectPlace(Identity(), &rect);
    EXPECT_EQ(rect.x0, 0.0f);
    EXPECT_EQ(rect.y0, 2.0f);
    EXPECT_EQ(rect.x1, 100.0f);
    EXPECT_EQ(rect.y1, 51.0f);

    // A quarter turn swaps width and height.
    MapRect wide = {0, 0, 300, 100};
    MapRectPlace(QuarterTurn(), &wide);
    EXPECT_EQ(wide.x1 - wide.x0, 100.0f);
    EXPECT_EQ(wide.y1 - wide.y0, 300.0f);
    EXPECT_EQ(wide.x0, -90.0f);
    EXPECT_EQ(wide.y0, 20.0f);
}

}  // namespace

namespace {

// Preferences are global, so they are reset after each test, before the base class does its own
// cleanup.
class MapPrefsTest : public TestDataHome {
protected:
    void TearDown() override {
        MapPrefReset();
        TestDataHome::TearDown();
    }
};

TEST_F(MapPrefsTest, PresetsDefaultsAndUnreadablePrefs) {
    EXPECT_EQ(MapPrefGet(MAP_PREF_SHADOW), 2u);
    EXPECT_EQ(MapPrefGet(MAP_PREF_SHADOW_DETAIL), 1u);
    EXPECT_EQ(MapPrefGet(MAP_PREF_TERRAIN_QUALITY), 1u);
    struct Case {
        uint32_t preset, decals, props, quality;
    };
    // Setting the preset changes several other preferences at once; the three steps show each of
    // them moving at its own threshold.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 1}, Case{5, 1, 1, 2}}) {
        MapPrefSet(MAP_PREF_PRESET, c.preset);
        EXPECT_EQ(MapPrefGet(MAP_PREF_DECALS), c.decals) << c.preset;
        EXPECT_EQ(MapPrefGet(MAP_PREF_PROPS), c.props) << c.preset;
        EXPECT_EQ(MapPrefGet(MAP_PREF_TERRAIN_QUALITY), c.quality) << c.preset;
    }
    MapPrefSet(MAP_PREF_MODEL_DETAIL, 3);
    EXPECT_EQ(MapPrefModelDistanceScale(), 2.0f);
    // An unknown level of detail falls back to a factor of 1 rather than to the nearest known
    // level, which would have been 2.
    MapPrefSet(MAP_PREF_MODEL_DETAIL, 7);
    EXPECT_EQ(MapPrefModelDistanceScale(), 1.0f);
    MapPrefSet(MAP_PREF_REFLECTION, 1);
    EXPECT_EQ(MapPrefFarPlaneFactor(), 0.75f);
    MapPrefSet(2, 9);  // ignored
    // Reading an unknown preference asserts, while writing one, as in the line before, is dropped
    // silently.
    EXPECT_ASSERTION(MapPrefGet(7), "No valid case for switch variable 'pref'");
}

// The graphics settings' qualities come from the player's stored settings:
// a level past a preference's range is clamped rather than asserted, and
// the environment detail reaches the loaded map and the ones made later.
TEST_F(MapPrefsTest, TheSettingsQualitiesAreClampedAndReachTheMaps) {
    struct Case {
        unsigned category;
        uint32_t level;
        unsigned pref;
        uint32_t expected;
    };
    // Preset 9 gives the terrain quality 2 that preset 5 gives too. Reflection stops at 2 and
    // shadow at 4.
    for (const Case& c : {Case{MAP_PREF_PRESET, 2, MAP_PREF_DECALS, 1}, Case{MAP_PREF_PRESET, 9, MAP_PREF_TERRAIN_QUALITY, 2},
                          Case{MAP_PREF_PRESET, 0, MAP_PREF_DECALS, 0}, Case{MAP_PREF_REFLECTION, 7, MAP_PREF_REFLECTION, 2},
                          Case{MAP_PREF_SHADOW, 9, MAP_PREF_SHADOW, 4}, Case{MAP_PREF_SHADOW, 1, MAP_PREF_SHADOW, 1}}) {
        MapSetQuality(c.category, c.level);
        EXPECT_EQ(MapPrefGet(c.pref), c.expected) << c.category << " at " << c.level;
    }
    MapSetQuality(MAP_PREF_MODEL_DETAIL, 2);
    EXPECT_EQ(MapPrefModelDistanceScale(), 1.5f);
    // The level of detail also sets the ground cover's density, which every
    // placement reads: 1 to 3 as they are, anything else the sparsest.
    for (const auto& [level, density] : {std::pair{0u, 0}, {1u, 1}, {3u, 3}, {7u, 0}, {2u, 2}}) {
        // Level 7 comes right after 3, so a call that merely left the density alone would be
        // caught.
        MapSetQuality(MAP_PREF_MODEL_DETAIL, level);
        EXPECT_EQ(ZoneDensityLevelGet(), density) << "level of detail " << level;
    }
    MapSetQuality(MAP_PREF_SHADOW_DETAIL, 0);  // no category of the settings
    EXPECT_EQ(MapPrefGet(MAP_PREF_SHADOW_DETAIL), 1u);

    MapThunkReset();
    CMap* loaded = MapCreate(u"loaded", maptest::Identity(), 1, 0);
    // Handing the map to the thunk is what lets MapSetEnvironmentDetail find it.
    MapThunkSetMap(loaded, 0);
    MapSetEnvironmentDetail(0.4f);
    // 0.6 + 0.4 * 0.4 = 0.76, from the same straight line that SetDetail uses.
    EXPECT_FLOAT_EQ(loaded->GetDetailScale(), 0.76f);
    CMap* later = MapCreate(u"later", maptest::Identity(), 1, 0);
    EXPECT_FLOAT_EQ(later->GetDetailScale(), 0.76f);
    // Puts the stored detail back to full, since maps made by later tests would otherwise start
    // with the reduced scale.
    MapSetEnvironmentDetail(1.0f);
    EXPECT_FLOAT_EQ(loaded->GetDetailScale(), 1.0f);
    // This map was not given to the thunk, so it is destroyed directly; the loaded one is left to
    // MapThunkDestroy.
    MapDestroy(later);
    MapThunkDestroy();
}

TEST(MapFileNamePoolTest, DrawnMapsShareOnePoolOfNames) {
    const Matrix43 identity = maptest::Identity();
    EXPECT_EQ(MapFileNamePoolRefCount(), 0u);
    // The third argument decides whether a map takes a reference to the pool: 2 does not, while 1
    // and 0 below do.
    CMap* undrawn = MapCreate(u"s", identity, 2, 0);
    EXPECT_EQ(MapFileNamePoolRefCount(), 0u);
    CMap* first = MapCreate(u"a", identity, 1, 0);
    CMap* second = MapCreate(u"b", identity, 0, 0);
    EXPECT_EQ(MapFileNamePoolRefCount(), 2u);
    // A writable array, so that the test can change the text after interning it. The next lookup
    // still finds the same pointer, which shows that the pool holds its own copy and matches by
    // content.
    char16_t text[] = u"Env\\sky.dat";
    const char16_t* interned = MapFileNameIntern(text);
    text[0] = u'X';
    EXPECT_EQ(MapFileNameIntern(u"Env\\sky.dat"), interned);
    EXPECT_NE(MapFileNameIntern(u"Env\\sea.dat"), interned);
    EXPECT_EQ(MapFileNameIntern(nullptr), nullptr);
    MapDestroy(first);
    EXPECT_EQ(MapFileNameIntern(u"Env\\sky.dat"), interned);  // kept while a map holds the pool
    MapDestroy(second);
    // The pool is gone although the undrawn map still exists. Interned pointers must not be used
    // past the last drawn map.
    EXPECT_EQ(MapFileNamePoolRefCount(), 0u);
    MapDestroy(undrawn);
}

}  // namespace

namespace {

// Drawing modules handed in as extra descriptors: each logs what the map
// asks of it under its own name.
std::vector<std::string> g_drawCalls;

// Serves the modules of which the test needs nothing but the refresh call, so one class can stand
// for several ids.
class CFakeDrawModule final : public IMapModule {
public:
    explicit CFakeDrawModule(uint32_t id) : m_id(id) {}
    void RefreshSettings() override { g_drawCalls.push_back("refresh " + std::to_string(m_id)); }

private:
    uint32_t m_id;
};
// Besides the refresh it gives a value that GetDecalValue must pass through; it logs its id as
// fixed text because it has its own base class.
class CFakeDecals final : public IMapDecal {
public:
    float GetDecalValue() override { return 0.5f; }
    void RefreshSettings() override { g_drawCalls.push_back("refresh 5"); }
};
class CFakeShadows final : public IMapShadow {
public:
    float GetShadowValue() override { return 0.75f; }
    void RefreshSettings() override { g_drawCalls.push_back("refresh 20"); }
};
// Overrides no refresh, so refreshing the map leaves no entry for module 8 in the log.
class CFakeModule8 final : public IMapModule8 {
public:
    void Forward(uintptr_t a, uintptr_t b) override {
        g_drawCalls.push_back("forward " + std::to_string(a) + " " + std::to_string(b));
    }
};

// Declared ahead because the descriptor table refers to it, while its body comes after the table.
IMapModule* LoadFakeDraw(CMap*, const MapModuleLoadArgs&, IPackFile*);
constexpr uint32_t PARAMS_ONLY = MapModuleBit(MAP_MODULE_PARAMS);
#define VL_FAKE_DRAW(id, name) {id, name, 0x2, {0, PARAMS_ONLY, 0}, LoadFakeDraw, MapModuleUnloadCommon, nullptr}
constexpr MapModuleInfo FAKE_DRAW_MODULES[] = {
    VL_FAKE_DRAW(MAP_MODULE_8, u"Eight"),
    VL_FAKE_DRAW(MAP_MODULE_DECAL, u"FakeDecal"),
    VL_FAKE_DRAW(MAP_MODULE_PROP, u"FakeProp"),
    VL_FAKE_DRAW(MAP_MODULE_SHADOW, u"FakeShadow"),
    VL_FAKE_DRAW(MAP_MODULE_TERRAIN_CLIENT, u"FakeTerrainClient"),
    VL_FAKE_DRAW(MAP_MODULE_ZONE, u"FakeZone"),
};
#undef VL_FAKE_DRAW

// A load procedure is not told which module it is loading, so the test writes the id here just
// before each call.
uint32_t g_loadingId;
IMapModule* LoadFakeDraw(CMap*, const MapModuleLoadArgs&, IPackFile*) {
    switch (g_loadingId) {
    case MAP_MODULE_DECAL:
        return MemNew<CFakeDecals>(MemCategoryGetMapAssets());
    case MAP_MODULE_SHADOW:
        return MemNew<CFakeShadows>(MemCategoryGetMapAssets());
    case MAP_MODULE_8:
        return MemNew<CFakeModule8>(MemCategoryGetMapAssets());
    // Prop, terrain client and zone end up here and log under the id they were loaded with.
    default:
        return MemNew<CFakeDrawModule>(MemCategoryGetMapAssets(), g_loadingId);
    }
}

TEST(MapGraphicsForwardTest, RefreshValuesAndModule8GoToPresentModulesOnly) {
    // Starts from an empty registry, so that the fakes can take these ids whatever modules were
    // registered before.
    MapRegistryReset();
    MapRegisterModules(FAKE_DRAW_MODULES, static_cast<unsigned>(std::size(FAKE_DRAW_MODULES)));
    g_drawCalls.clear();

    // Without the modules nothing is called and the values are 0.
    CMap* map = MapCreate(u"test.map", Identity(), 1, 0);
    // One more than the highest id, so that the highest id is itself a valid slot.
    map->SetModuleCount(MapModulesGetMaxId() + 1);
    map->RefreshGraphics();
    map->ForwardToModule8(1, 2);
    EXPECT_EQ(map->GetDecalValue(), 0.0f);
    EXPECT_EQ(map->GetShadowValue(), 0.0f);
    EXPECT_TRUE(g_drawCalls.empty());

    // The fakes, loaded through their descriptors.
    unsigned count = 0;
    const MapModuleInfo* list = MapModulesGet(1, &count);
    MapModuleLoadArgs args = {{MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS}, {}, 0};
    unsigned loaded = 0;
    for (unsigned i = 0; i < count; ++i) {
        // The list also holds descriptors other than the fakes; comparing the load procedure picks
        // out the fakes.
        if (list[i].loadProc != LoadFakeDraw)
            continue;
        g_loadingId = list[i].id;
        map->SetModule(list[i].id, list[i].loadProc(map, args, nullptr));
        ++loaded;
    }
    ASSERT_EQ(loaded, std::size(FAKE_DRAW_MODULES));
    map->RefreshGraphics();
    map->ForwardToModule8(3, 4);
    EXPECT_EQ(map->GetDecalValue(), 0.5f);
    EXPECT_EQ(map->GetShadowValue(), 0.75f);
    // The refresh order is fixed by the map and follows neither the ids nor the order of the
    // descriptor table.
    EXPECT_EQ(g_drawCalls, (std::vector<std::string>{"refresh 24", "refresh 5", "refresh 17", "refresh 27",
                                                     "refresh 20", "forward 3 4"}));

    // Through the thunk: the origin map renders and refreshes; nothing
    // happens once the thunk holds no map.
    g_drawCalls.clear();
    MapThunkReset();
    MapThunkSetMap(map, 0);
    MapThunkRefreshGraphics();
    EXPECT_EQ(g_drawCalls.size(), 5u);
    // Resetting makes the thunk forget the map without destroying it. The count stays at 5 through
    // the refresh and render that follow, and the map is still there to be destroyed below.
    MapThunkReset();
    MapThunkRefreshGraphics();
    MapThunkRender(1, 0, 1.0f, 1000.0f);
    EXPECT_EQ(g_drawCalls.size(), 5u);
    // These fakes were allocated by their load procedure, so they stay in the table for the map to
    // unload, unlike the stack fakes of the other tests.
    MapDestroy(map);
    MapThunkDestroy();
    // Puts the usual test modules back into the shared registry for whichever test runs next.
    maptest::RegisterTestModules();
}

}  // namespace
