// The map layout context: which layout map holds a map, the continent list,
// the floor of the controlled character and the names of maps.

#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

using namespace MapLayoutClient;

namespace {

constexpr MapLayoutRect MAP_RECT = {-1000.0f, -2000.0f, 3000.0f, 2000.0f};
constexpr MapLayoutRect CONTINENT_RECT = {100.0f, 200.0f, 500.0f, 600.0f};

// Two continents. The first lists map 10 on floor 1 and on floor 2 (its
// default) and map 11 on floor 1; the second lists map 12 on floor 1. Map
// 13 is on no continent; map 14 has no definition.
class MlCliContextTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter w;
        w.AddMap(10, 2, 5, 41);
        w.AddMap(11, 1);
        w.AddMap(12, 1);
        w.AddMap(13, 1);
        m_floor1Map10 = w.AddLayoutMap({10, MAP_RECT, CONTINENT_RECT, 51});
        m_map11 = w.AddLayoutMap({11, MAP_RECT, CONTINENT_RECT, 0, {{901, 5.0f, 6.0f}, {902, 7.0f, 8.0f}}});
        m_floor2Map10 = w.AddLayoutMap({10, MAP_RECT, CONTINENT_RECT, 52});
        m_map12 = w.AddLayoutMap({12, MAP_RECT, CONTINENT_RECT, 0, {{903, 1.0f, 1.0f}}});
        m_floor1 = w.AddFloor(1, {w.AddRegion({}), w.AddRegion({m_floor1Map10, m_map11})});
        m_continent1 = w.AddContinent({m_floor1, w.AddFloor(2, {w.AddRegion({m_floor2Map10})})});
        m_continent2 = w.AddContinent({w.AddFloor(1, {w.AddRegion({m_map12})})});
        Load(w);
    }

    // The arena address of a pack offset, found through the loaded records.
    const void* Record(uint32_t packOffset) const {
        const void* base = Layout()->GetContinent(0);
        return static_cast<const uint8_t*>(base) + (static_cast<int64_t>(packOffset) - m_continent1);
    }

    uint32_t m_floor1Map10 = 0, m_floor2Map10 = 0, m_map11 = 0, m_map12 = 0, m_floor1 = 0;
    uint32_t m_continent1 = 0, m_continent2 = 0;
};

TEST_F(MlCliContextTest, MapsResolveToTheLayoutMapOnTheirDefaultFloorAndTheAnswerIsKept) {
    ASSERT_EQ(Layout()->GetContinentCount(), 2u);
    const void* continent = nullptr;
    EXPECT_EQ(Layout()->FindMap(10, &continent), Record(m_floor2Map10));  // floor 2, not the first listing
    EXPECT_EQ(continent, Layout()->GetContinent(0));
    EXPECT_EQ(Layout()->FindMap(12, &continent), Record(m_map12));
    EXPECT_EQ(continent, Layout()->GetContinent(1));
    // A map on no continent: the first layout map of the first region that has one.
    EXPECT_EQ(Layout()->FindMap(13, &continent), Record(m_floor1Map10));
    EXPECT_EQ(continent, Layout()->GetContinent(0));
    EXPECT_EQ(Layout()->GetContinent(2), nullptr);

    // No definition: nothing, with a data-check line, and no entry kept.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(Layout()->FindMap(14, &continent), nullptr);
    EXPECT_EQ(continent, nullptr);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged = logged || line.find("Unable to find map id: 14") != std::string::npos;
    EXPECT_TRUE(logged);

    // The current map's continent and layout map.
    EXPECT_EQ(Layout()->GetCurrentContinent(), nullptr);
    EnterMap(12);
    EXPECT_EQ(Layout()->GetCurrentContinent(), Layout()->GetContinent(1));
    EXPECT_EQ(Layout()->GetCurrentLayoutMap(), Record(m_map12));
    bool onCurrent = true;
    EXPECT_EQ(MapLayoutFindMap(10, &onCurrent), Record(m_floor2Map10));
    EXPECT_FALSE(onCurrent);
    EXPECT_EQ(MapLayoutFindMap(12, &onCurrent), Record(m_map12));
    EXPECT_TRUE(onCurrent);
    EXPECT_EQ(MapLayoutGetContinentOfMap(11), Layout()->GetContinent(0));

    // Leaving the map forgets everything; the next question reads content again.
    Layout()->OnMapLeave();
    EXPECT_EQ(Layout()->FindMap(10), Record(m_floor2Map10));
}

TEST_F(MlCliContextTest, PointsOfInterestAndFloorsAreFoundAcrossTheLayout) {
    EnterMap(12);
    bool onCurrent = true;
    const void* layoutMap = nullptr;
    const void* poi = MapLayoutFindPoi(902, &onCurrent, &layoutMap);
    ASSERT_NE(poi, nullptr);
    EXPECT_EQ(layoutMap, Record(m_map11));
    EXPECT_FALSE(onCurrent);
    float position[2];
    std::memcpy(position, static_cast<const uint8_t*>(poi) + MapLayoutSchema::POI_POSITION, sizeof position);
    EXPECT_EQ(position[0], 7.0f);
    EXPECT_NE(MapLayoutFindPoi(903, &onCurrent), nullptr);
    EXPECT_TRUE(onCurrent);
    EXPECT_EQ(MapLayoutFindPoi(904, &onCurrent), nullptr);
    EXPECT_FALSE(onCurrent);

    // Floors of the current continent only.
    EXPECT_NE(MapLayoutFindFloor(1), nullptr);
    EXPECT_EQ(MapLayoutFindFloor(2), nullptr);
    Layout()->OnMapLeave();
    EnterMap(10);
    EXPECT_EQ(MapLayoutFindFloor(1), Record(m_floor1));
    EXPECT_NE(MapLayoutFindFloor(2), nullptr);
    EXPECT_EQ(MapLayoutGetDefaultFloor(10), 2);
    EXPECT_EQ(MapLayoutGetDefaultFloor(14), 1);
}

TEST_F(MlCliContextTest, TheFloorFollowsTheSurfaceUnderTheControlledCharacter) {
    CMlFakeWorld world;
    world.surfaces = {{1, {2, 0}}, {2, {5, 0x3}}, {3, {9, FLOOR_FLAG_DEFAULT}}};
    MapLayoutCliSetWorld(&world);
    EnterMap(10);
    CMlFloorRecorder recorder;
    Layout()->AddNotify(&recorder);
    int character = 0;

    Layout()->Advance();  // no controlled character: nothing asked
    EXPECT_EQ(world.queries, 0u);
    Layout()->OnControlledCharacterChanged(nullptr, &character);
    EXPECT_EQ(Layout()->GetFloor(), 2);  // the map's default floor
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{std::to_string(FLOOR_NONE) + "/-/0 -> 2"});

    world.position = {500.0f, 0.0f, 0.0f};
    Layout()->Advance();
    EXPECT_EQ(world.lastKind, SURFACE_KIND_OTHER);
    EXPECT_EQ(Layout()->GetSurfaceId(), 1u);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"2/-/0 -> 2"});
    // Standing still: no query, no notification.
    Layout()->Advance();
    Layout()->Advance();
    EXPECT_EQ(world.queries, 1u);
    EXPECT_TRUE(recorder.Take().empty());

    struct Step {
        Coord3f position;
        uint32_t mode;
        unsigned queries;            // after the step
        std::vector<std::string> lines;
    };
    const Step steps[] = {
        {{560.0f, 0.0f, 0.0f}, 0, 1, {}},                         // exactly 60 units: no query
        {{560.0f, 60.1f, 0.0f}, 0, 2, {}},                        // farther: a query, the same surface
        {{1500.0f, 0.0f, 0.0f}, 0, 3, {"2/1/0 -> 5"}},            // surface 2, floor 5
        {{1500.0f, 0.0f, 0.0f}, 1, 4, {}},                        // a new mode asks again (kind 4)
        {{2500.0f, 0.0f, 0.0f}, 1, 5, {"5/2/3 -> 2"}},            // surface 3 says: the default floor
        {{3500.0f, 0.0f, 0.0f}, 1, 6, {"2/3/256 -> 2"}},          // an unknown surface: the default floor
        {{-5.0f, 0.0f, 0.0f}, 1, 7, {"2/4/0 -> 2"}},              // no surface
        {{std::nanf(""), 0.0f, 0.0f}, 1, 7, {}},                  // NaN: never asked, still no surface
    };
    for (const Step& step : steps) {
        world.position = step.position;
        world.movementMode = step.mode;
        Layout()->Advance();
        EXPECT_EQ(world.queries, step.queries) << step.position.x;
        EXPECT_EQ(recorder.Take(), step.lines) << step.position.x;
    }
    EXPECT_EQ(world.lastKind, SURFACE_KIND_MODE_1);
    EXPECT_EQ(Layout()->GetSurfaceId(), SURFACE_NONE);
    EXPECT_EQ(MapLayoutFloorAt({std::nanf(""), 0.0f, 0.0f}, SURFACE_KIND_OTHER), 2);

    // The override answers whatever the character does.
    Layout()->SetFloorOverride(7);
    world.position = {1500.0f, 0.0f, 0.0f};
    Layout()->Advance();
    EXPECT_EQ(Layout()->GetFloor(), 7);
    EXPECT_EQ(recorder.Take(), std::vector<std::string>{"2/-/0 -> 7"});
    Layout()->ClearFloorOverride();
    EXPECT_EQ(Layout()->GetFloor(), 5);
    EXPECT_EQ(Layout()->GetFloorFlags(), 3u);

    // A new controlled character starts over from the default floor.
    Layout()->OnControlledCharacterChanged(&character, nullptr);
    EXPECT_EQ(Layout()->GetFloor(), FLOOR_NONE);
    Layout()->Advance();
    EXPECT_EQ(world.queries, 8u);
    Layout()->RemoveNotify(&recorder);
}

TEST_F(MlCliContextTest, MapNamesAreTheirTextsAndWvwMapsAskTheWvwContext) {
    const void* mapDef = ContentContext()->GetMapDef(10);
    ASSERT_NE(mapDef, nullptr);
    const TextCoded mapName = Layout()->GetMapName(mapDef);
    const TextCoded layoutName = Layout()->GetLayoutMapName(Layout()->FindMap(10));
    ASSERT_FALSE(mapName.IsEmpty());
    ASSERT_FALSE(layoutName.IsEmpty());
    uint32_t text = 41;
    EXPECT_EQ(std::u16string(mapName.words), std::u16string(ContentTextEncode(&text).words));
    text = 52;
    EXPECT_EQ(std::u16string(layoutName.words), std::u16string(ContentTextEncode(&text).words));

    static const char16_t WVW[] = u"wvw";
    MapLayoutCliSetWvwNameProc([](const void*) { return TextCoded(WVW); });
    EXPECT_NE(Layout()->GetMapName(mapDef).words, WVW);  // map type 5 is no WvW map
    MapLayoutCliSetWvwNameProc(nullptr);
}

}  // namespace
