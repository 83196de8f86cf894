/*
 * Checks the global holder of maps, reached through MapThunkGet and the MapThunk functions. Each
 * test puts maps into numbered tiles and then looks for the effect in one of three places: the
 * map's own flags, the fake modules' unload log, or a list of recorded calls. A map given to a
 * tile belongs to the holder from then on, and replacing it or destroying the holder destroys the
 * map too. MapThunkReset or MapThunkSetTileCount has to run before a map is set, because a fresh
 * holder has no tiles.
 */
#include <gtest/gtest.h>

#include "Core/Common/Prop.h"
#include "Engine/Map/Area/AreaContext.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/MapThunk.h"
#include "tests/Engine/Map/MapTestFiles.h"
#include "tests/Engine/Map/MapTestModules.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestDataHome.h"

namespace {

class MapThunkTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        // Also empties the module log, so the unload counts below start from zero in each test.
        maptest::RegisterTestModules();
    }
    void TearDown() override {
        // Destroys the maps a test left in its tiles, so tests don't free a map they have handed
        // over.
        MapThunkDestroy();
        TestDataHome::TearDown();
    }

    // A map of type 1 holding a fake collision module, which logs its unload.
    static CMap* NewMap(const char16_t* name) {
        CMap* map = MapCreate(name, maptest::Identity(), 1, 0);
        // The module slots are sized before one is filled, here and in the forwarding test.
        map->SetModuleCount(MapModulesGetMaxId());
        map->SetModule(MAP_MODULE_COLLIDE, MemNew<maptest::CFakeCollide>(MemCategoryGetMapAssets()));
        return map;
    }
    static bool Advanced(const CMap* map) { return map->GetFlags() & CMap::FLAG_ADVANCED; }
};

// A fresh thunk has a 1 by 1 grid but no tiles. Queries answer null, false or 1.0, and setters and
// updates do nothing. The reset at the end makes one tile, which is still without a map.
TEST_F(MapThunkTest, AnswersNothingBeforeAMapIsSet) {
    const MapThunk* thunk = MapThunkGet();
    EXPECT_EQ(thunk->tileSize[0], 1.0f);
    EXPECT_EQ(thunk->tileSize[1], 1.0f);
    EXPECT_EQ(thunk->gridDims[0], 1u);
    EXPECT_EQ(thunk->gridDims[1], 1u);
    EXPECT_EQ(thunk->tiles.Count(), 0u);
    EXPECT_EQ(thunk->gridFlag, 0u);
    EXPECT_EQ(MapThunkGetMap(), nullptr);
    EXPECT_FALSE(MapThunkIsMapCreated());
    EXPECT_FALSE(MapThunkIsMapNamed(u"a.map"));
    EXPECT_EQ(MapThunkNextMap(nullptr), nullptr);
    EXPECT_EQ(MapThunkGetAreas(), nullptr);
    EXPECT_EQ(MapThunkGetCollide(), nullptr);
    EXPECT_EQ(MapThunkGetTerrainClientDistance(), 1.0f);
    MapThunkSetTerrainMinBudget(1);
    // Four distinct values show that the failed call leaves the rectangle as it was.
    MapRect rect = {1, 2, 3, 4};
    EXPECT_FALSE(MapThunkGetMapRect(&rect));
    EXPECT_EQ(rect.x0, 1.0f);
    MapThunkUpdate({0, 0, 0}, {1, 0, 0}, 0.1f, {0, 0, -1}, false);
    MapThunkReapplyStates();
    MapThunkReset();
    EXPECT_EQ(MapThunkGet()->tiles.Count(), 1u);
    EXPECT_FALSE(MapThunkIsMapCreated());
}

TEST_F(MapThunkTest, HoldsTheMapOfTheOriginTileAndItsModules) {
    MapThunkReset();
    CMap* map = NewMap(u"Maps\\Town.map");
    MapThunkSetMap(map, 0);
    EXPECT_TRUE(MapThunkIsMapCreated());
    EXPECT_EQ(MapThunkGetMap(), map);
    EXPECT_TRUE(MapThunkIsMapNamed(u"Maps\\Town.map"));
    EXPECT_FALSE(MapThunkIsMapNamed(u"maps\\town.map"));  // case-sensitive
    EXPECT_EQ(MapThunkNextMap(nullptr), map);
    EXPECT_EQ(MapThunkNextMap(map), nullptr);
    EXPECT_EQ(MapThunkGetCollide(), map->GetModule(MAP_MODULE_COLLIDE));
    EXPECT_EQ(MapThunkGetProps(), nullptr);
    // Detail 0 does not turn the scale down to 0: the map ends at 0.6.
    MapThunkSetDetail(0.0f);
    EXPECT_FLOAT_EQ(map->GetDetailScale(), 0.6f);
    MapRect rect = {1, 2, 3, 4};
    EXPECT_TRUE(MapThunkGetMapRect(&rect));
    EXPECT_EQ(rect.x1, 0.0f);  // no Params module: zeros
    MapThunkUpdate({0, 0, 0}, {1, 0, 0}, 0.1f, {0, 0, -1}, false);
    EXPECT_TRUE(Advanced(map));
    // The update set the advanced flag on the map, and reapplying the states clears it again.
    MapThunkReapplyStates();
    EXPECT_FALSE(Advanced(map));
}

TEST_F(MapThunkTest, ReplacingOrDestroyingDestroysTheMapsButResetDoesNot) {
    MapThunkReset();
    MapThunkSetMap(NewMap(u"a.map"), 0);
    // Setting b.map in the occupied tile destroys a.map, which gives the single unload; b.map's
    // own module stays loaded.
    MapThunkSetMap(NewMap(u"b.map"), 0);
    EXPECT_EQ(maptest::g_moduleLog.calls, std::vector<std::string>{"unload"});
    EXPECT_TRUE(MapThunkIsMapNamed(u"b.map"));

    // A reset forgets the map without destroying it, so this pointer is the only way left to reach
    // it. Putting it back lets MapThunkDestroy free it.
    CMap* kept = MapThunkGetMap();
    MapThunkReset();  // the caller destroys maps first; this one it keeps
    EXPECT_FALSE(MapThunkIsMapCreated());
    EXPECT_EQ(maptest::g_moduleLog.calls.size(), 1u);
    MapThunkSetMap(kept, 0);

    MapThunkDestroy();
    EXPECT_EQ(maptest::g_moduleLog.calls.size(), 2u);
    // Destroying also clears the property slot, and the next MapThunkGet builds a new thunk there.
    EXPECT_EQ(PropContextGetSafe()->slots[PROP_SLOT_MAP_THUNK], nullptr);
    EXPECT_EQ(MapThunkGet()->tiles.Count(), 0u);  // a fresh thunk
}

// Tiles 0 and 2 hold maps and tile 1 is empty. The update advances the first map and never reaches
// the third.
TEST_F(MapThunkTest, UpdateStopsAtTheFirstEmptyTile) {
    MapThunkSetTileCount(3);
    CMap* first = NewMap(u"a.map");
    CMap* third = NewMap(u"c.map");
    MapThunkSetMap(first, 0);
    MapThunkSetMap(third, 2);
    MapThunkUpdate({0, 0, 0}, {1, 0, 0}, 0.1f, {0, 0, -1}, false);
    EXPECT_TRUE(Advanced(first));
    EXPECT_FALSE(Advanced(third));
}

TEST_F(MapThunkTest, ForwardsToTheOriginMapsModulesWhenPresent) {
    // Static because member functions of a local class can't use the automatic variables of the
    // enclosing function. It outlives one run of the test, hence the clear.
    static std::vector<std::string> s_calls;
    s_calls.clear();
    class CCollide final : public IMapCollide {
    public:
        bool SegmentQuery(const Coord3f&, const Coord3f&, uint32_t, MapCollideHit*) override { return false; }
        void Advance(float elapsed) override { s_calls.push_back("advance " + std::to_string(elapsed)); }
    } collide;
    class CAudio final : public IMapAudio {
    public:
        void SetUseCameraListener(bool on) override { s_calls.push_back(on ? "camera" : "player"); }
    } audio;
    class CEnvironment final : public IMapEnvironment {
    public:
        float GetViewDistance(float) override { return 1; }
        float GetEnvironmentValue() override { return 0; }
        void SetTime(float time) override { s_calls.push_back("time " + std::to_string(time)); }
    } environment;
    class CTerrainClient final : public IMapTerrainClient {
    public:
        float GetViewDistance() override { return 7000; }
        void SetMinBudgetLevel(unsigned level) override { s_calls.push_back("budget " + std::to_string(level)); }
        void EnableUpdates() override {}
    } client;

    MapThunkReset();
    CMap* map = MapCreate(u"a.map", maptest::Identity(), 1, 0);
    map->SetModuleCount(MapModulesGetMaxId());
    MapThunkSetMap(map, 0);
    MapThunkAdvanceCollide(0.5f);  // nothing present: nothing happens
    MapThunkAudioOp(true);
    MapThunkSetEnvironmentTime(0.5f);
    EXPECT_TRUE(s_calls.empty());

    // The two arrays run in parallel: modules[i] goes into slot ids[i].
    const uint32_t ids[] = {MAP_MODULE_COLLIDE, MAP_MODULE_AUDIO, MAP_MODULE_ENVIRONMENT, MAP_MODULE_TERRAIN_CLIENT};
    IMapModule* modules[] = {&collide, &audio, &environment, &client};
    for (int i = 0; i < 4; ++i)
        map->SetModule(ids[i], modules[i]);
    MapThunkAdvanceCollide(0.5f);
    MapThunkAudioOp(true);
    MapThunkSetEnvironmentTime(0.25f);
    MapThunkSetTerrainMinBudget(1);
    EXPECT_EQ(MapThunkGetTerrainClientDistance(), 7000.0f);
    // std::to_string prints six decimals, so 0.5 becomes "0.500000". The distance query records
    // nothing.
    EXPECT_EQ(s_calls, (std::vector<std::string>{"advance 0.500000", "camera", "time 0.250000", "budget 1"}));
    // The modules live on this function's stack. They must leave the map before TearDown destroys
    // it, or it would unload objects that were never allocated on the heap.
    for (const uint32_t id : ids)
        map->SetModule(id, nullptr);
}

TEST_F(MapThunkTest, TileIndexPastTheTilesIsFatal) {
    MapThunkReset();
    CMap* map = NewMap(u"a.map");
    // A reset leaves one tile, so 0 is the only valid index. The holder never took the map, and
    // the test destroys it itself.
    EXPECT_ASSERTION(MapThunkSetMap(map, 1), "index < m_count");
    MapDestroy(map);
}

}  // namespace
