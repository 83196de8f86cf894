// Map cinematics from content: which maps allow them, building one from
// its definition with its objects where the layout puts their points of
// interest, and one showing at a time.

#include <gtest/gtest.h>

#include "Vara/World/Cinematic/MapCinematic.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

// The content type under which SetUp stores the definitions and then walks them again.
constexpr uint32_t CINEMATIC_TYPE = 229;

// Keeps the id and the value of each start. A request that is turned down leaves no line, which is
// how the tests notice it.
class CShownRecorder : public MapCinematic::ICinematicNotify, public CTestLines {
public:
    void OnCinematicStarted(const MapCinematic::CCinematic* c, uint32_t value) override {
        lines.push_back("started " + std::to_string(c->GetId()) + " value " + std::to_string(value));
    }
};

// Builds one pack with four maps on two continents, two points of interest and three definitions.
// Maps 40, 42 and 43 share a continent; map 41 lies alone on the other.
class MapCinematicShowTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        pack.SetStandardTypeInfo(PoiSchema::CONTENT_TYPE_POI);
        pack.SetStandardTypeInfo(CINEMATIC_TYPE);
        writer.AddMap(40, 1, 5);
        writer.AddMap(41, 1, 5);
        writer.AddMap(42, 1, 7);
        // Map 43 needs its offset kept, because its flags are written into the record afterwards.
        const uint32_t flagged = writer.AddMap(43, 1, 4);
        pack.SetU32(flagged + MissionMap::MAP_DEF_FLAGS, 1);
        // The map's own rectangle and its continent rectangle are both 0 to 1000, so only the
        // direction of the y axis changes between them: point 1 at (250, 250) lands at (250, 750).
        const uint32_t m40 = writer.AddLayoutMap({40, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0, {{1, 250, 250}}});
        const uint32_t m42 = writer.AddLayoutMap({42, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}});
        const uint32_t m43 = writer.AddLayoutMap({43, {0, 0, 1000, 1000}, {2000, 0, 3000, 1000}});
        const uint32_t m41 = writer.AddLayoutMap({41, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0, {{2, 10, 10}}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m40, m42, m43})})});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({m41})})});
        // Indexed by the point's id, so entry 0 stays 0.
        uint32_t pois[3] = {};
        for (uint32_t id : {1u, 2u}) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            pois[id] = pack.RecordOffset(pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_POI, 0, &guid, 0, id, nullptr,
                                                                nullptr, PoiSchema::POI_BYTES));
            pack.SetU32(pois[id] + PoiSchema::POI_TYPE, 3);
            // Ties point 1 to map 40 and point 2 to map 41. The map, and through it the continent,
            // decides where definition 71 is refused.
            pack.SetLocalSlot(pois[id] + PoiSchema::POI_MAP, writer.MapOffset(id == 1 ? 40 : 41));
        }
        // 70: a group named twice with the gate at point 1; 71: a point on
        // the other continent; 72: no groups.
        AddDef(pack, 70, pois[1]);
        AddDef(pack, 71, pois[2]);
        AddDef(pack, 72, 0);
        Load(writer);
        uint32_t cursor = 0;
        // The walk is expected to return the definitions in the order they were added, so
        // m_defs[0], [1] and [2] are 70, 71 and 72. The tests rely on these positions.
        for (const void*& def : m_defs)
            def = ContentContext()->GetNext(CINEMATIC_TYPE, &cursor);
        MapCinematicContext()->AddListener(&m_recorder);
    }
    // The listener is a member of the fixture and has to leave the context before it is destroyed.
    void TearDown() override {
        MapCinematicContext()->RemoveListener(&m_recorder);
        MapLayoutTest::TearDown();
    }
    // Writes a definition with one group of one object, or with none for id 72. Each block is
    // added first and then linked from its owner by offset and count.
    static void AddDef(CContentPackBuilder& pack, uint32_t id, uint32_t poi) {
        namespace S = MapCinematic::Schema;
        const uint32_t def = pack.RecordOffset(pack.AddRecord(CINEMATIC_TYPE, S::DEF_BYTES, 0));
        // The record id is kept apart from the cinematic's id, so 70 carries 170. GetValue2
        // returns this one.
        pack.SetU32(def + S::DEF_RECORD_ID, id + 100);
        pack.SetU32(def + S::DEF_ID, id);
        // Leaves the group count at 0, so the definition has no point that a map could fail on.
        if (id == 72)
            return;
        const uint32_t group = pack.AddBytes(S::GROUP_BYTES);
        // The two texts differ to show which one becomes the group's name; the test expects the
        // second.
        pack.SetTextSlot(group + S::GROUP_TEXT_1, u"First");
        pack.SetTextSlot(group + S::GROUP_TEXT_2, u"Second");
        const uint32_t object = pack.AddBytes(S::OBJECT_BYTES);
        pack.SetTextSlot(object + S::OBJECT_TEXT, u"Gate");
        pack.SetLocalSlot(object + S::OBJECT_POI, poi);
        pack.SetLocalSlot(group + S::GROUP_OBJECTS, object);
        pack.SetU32(group + S::GROUP_OBJECT_COUNT, 1);
        pack.SetLocalSlot(def + S::DEF_GROUPS, group);
        pack.SetU32(def + S::DEF_GROUP_COUNT, 1);
    }
    const void* m_defs[3] = {};
    CShownRecorder m_recorder;
};

// Definition 72 has no points, so when maps 42 and 43 refuse it, the reason can only be the map
// itself. On map 40 it passes, with nothing to check.
TEST_F(MapCinematicShowTest, OnlyMapsOfTheRightKindWithEveryPointOnTheirContinentAllowACinematic) {
    // Stops here if the walk in SetUp found fewer than three definitions, before a null one is
    // passed on.
    ASSERT_TRUE(m_defs[0] && m_defs[1] && m_defs[2]);
    EnterMap(40);
    EXPECT_TRUE(Layout()->IsMapCinematicAllowed(m_defs[0]));
    EXPECT_FALSE(Layout()->IsMapCinematicAllowed(m_defs[1]));  // the point lies on another continent
    EXPECT_TRUE(Layout()->IsMapCinematicAllowed(m_defs[2]));
    EnterMap(42);  // map type 7
    EXPECT_FALSE(Layout()->IsMapCinematicAllowed(m_defs[2]));
    EnterMap(43);  // an instance with flag bit 0
    EXPECT_FALSE(Layout()->IsMapCinematicAllowed(m_defs[2]));
}

// Takes definition 70 through its whole life: built on the first show, kept when it finishes, used
// again on the second show, and gone when the map is left.
TEST_F(MapCinematicShowTest, ACinematicFromContentIsBuiltOnceAndOnlyOneShowsAtATime) {
    EnterMap(40);
    Layout()->ShowMapCinematic(m_defs[0]);
    // A start from the client carries the value 0.
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"started 70 value 0"}));
    const MapCinematic::CCinematic* cinematic = MapCinematicContext()->FindCinematic(70);
    ASSERT_NE(cinematic, nullptr);
    EXPECT_EQ(cinematic->GetValue2(), 170u);
    // The count is asserted because the next line takes group 0.
    ASSERT_EQ(cinematic->GetGroupCount(), 1u);
    const MapCinematic::CGroup* group = cinematic->GetGroup(0);
    EXPECT_EQ(std::u16string(group->name.Str()), u"Second");
    ASSERT_EQ(group->objects.Count(), 1u);
    EXPECT_EQ(std::u16string(group->objects[0]->name.Str()), u"Gate");
    EXPECT_EQ(group->objects[0]->word1, 1u);
    EXPECT_FLOAT_EQ(group->objects[0]->continent[0], 250.0f);
    // The y axis of the continent runs against the map's: 1000 - 250 = 750, while x stays 250.
    EXPECT_FLOAT_EQ(group->objects[0]->continent[1], 750.0f);
    // The showing flag stands alone, without the one for a start by the server.
    EXPECT_EQ(MapCinematicContext()->GetFlags(), uint32_t(MapCinematic::CINEMATIC_SHOWING));

    // Nothing while it shows; a client-started one ends without an answer.
    Layout()->ShowMapCinematic(m_defs[2]);
    EXPECT_TRUE(m_recorder.Take().empty());
    MapCinematicContext()->OnCinematicFinished(70);
    EXPECT_EQ(MapCinematicContext()->GetFlags(), 0u);
    Layout()->ShowMapCinematic(m_defs[0]);
    // The same address shows that the second start took the cached object instead of building
    // another.
    EXPECT_EQ(MapCinematicContext()->FindCinematic(70), cinematic);
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"started 70 value 0"}));
    // The map goes, and its cinematics with it.
    Layout()->OnMapLeave();
    EXPECT_EQ(MapCinematicContext()->FindCinematic(70), nullptr);
}

}  // namespace
