// The point-of-interest context over content packs and server messages:
// shrines registering and changing, the unlock set, the nearest usable
// shrine, the travel cost rule and bad messages dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Vara/Const/ConstTable.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Poi/PoiCliMsg.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/World/Poi/PoiTravel.h"
#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

using PointOfInterestClient::CPointOfInterest;

// Writes a missing point as "none", so a lookup that fails shows up as a text mismatch instead of
// a null dereference.
std::string PoiText(const CPointOfInterest* poi) { return poi ? std::to_string(poi->GetDataId()) : "none"; }

// Turns each callback into one line of text, so a test can compare which notices came, and in what
// order, with a single list. A callback that comes twice leaves two lines.
class CPoiRecorder : public PointOfInterestClient::IPointOfInterestNotify, public CTestLines {
public:
    void OnContextDestroyed() override { lines.push_back("destroyed"); }
    void OnPointOfInterestAdded(const CPointOfInterest* poi) override { lines.push_back("added " + PoiText(poi)); }
    // The previous team is only tested for null: the line tells whether there was a team before,
    // not which one.
    void OnResShrineTeamChanged(const CPointOfInterest* poi, const void* previous) override {
        lines.push_back("team " + PoiText(poi) + (previous ? " from a team" : " from none"));
    }
    void OnUnlocksChanged() override { lines.push_back("unlocks"); }
    // Reads the state back from the shrine during the call, so "active 1 off" also shows that the
    // new state is stored before listeners are told.
    void OnResShrineActiveChanged(const CPointOfInterest* poi) override {
        lines.push_back("active " + PoiText(poi) + (poi->GetResShrine()->IsActive() ? " on" : " off"));
    }
    // The flag is written as it came in message 883: Unlock(7, 3) gives "unlocked 3 flag 7".
    void OnPointOfInterestUnlocked(const void* def, uint8_t flag) override {
        lines.push_back("unlocked " + std::to_string(PointOfInterestClient::PoiDefGetDataId(def)) + " flag " +
                        std::to_string(flag));
    }
};

constexpr uint32_t MAP_A = 10, MAP_B = 11, MAP_WVW_A = 12, MAP_WVW_B = 13;

// Builds one content pack with four maps, six points, two teams and the travel values, then enters
// map A. The static helpers build server messages 880 to 884, which the tests join into one string
// and feed in that order, reading the result from the context or from a CPoiRecorder.
class PoiCliContextTest : public MapLayoutTest {
protected:
    void SetUp() override {
        MapLayoutTest::SetUp();
        CMlPackWriter writer;
        CContentPackBuilder& pack = writer.Pack();
        for (uint32_t type : {PoiSchema::CONTENT_TYPE_POI, PoiSchema::CONTENT_TYPE_TEAM,
                              Content::CONTENT_TYPE_NUMBER, Content::CONTENT_TYPE_INTEGER})
            pack.SetStandardTypeInfo(type);
        const uint32_t global = 0;
        // Map A's points count for its completion.
        pack.SetU32(writer.AddMap(MAP_A, 1, 5) + MissionMap::MAP_DEF_FLAGS, PoiSchema::MAP_FLAG_COMPLETION);
        writer.AddMap(MAP_B, 1, 5);
        writer.AddMap(MAP_WVW_A, 1, 9);
        writer.AddMap(MAP_WVW_B, 1, 10);
        // Map A spans continent x 0-1000, map B 1000-2000; y runs the other way.
        const uint32_t a = writer.AddLayoutMap({MAP_A, {0, 0, 1000, 1000}, {0, 0, 1000, 1000}, 0,
                                                {{1, 100, 100}, {2, 400, 100}, {3, 900, 900}, {1, 150, 150}}});
        // Point 4 at (500, 100) of map B lands at continent (1500, 900): x is 1000 + 500, and y is
        // flipped to 1000 - 100. The travel test's distance to map B relies on these numbers.
        const uint32_t b = writer.AddLayoutMap({MAP_B, {0, 0, 1000, 1000}, {1000, 0, 2000, 1000}, 0, {{4, 500, 100}}});
        const uint32_t w1 = writer.AddLayoutMap({MAP_WVW_A, {0, 0, 1000, 1000}, {0, 1000, 1000, 2000}, 0, {{5, 0, 0}}});
        const uint32_t w2 =
            writer.AddLayoutMap({MAP_WVW_B, {0, 0, 1000, 1000}, {1000, 1000, 2000, 2000}, 0, {{6, 0, 0}}});
        writer.AddContinent({writer.AddFloor(1, {writer.AddRegion({a, b, w1, w2})})});
        // Shrines 1, 2, 4, 5, 6; 3 is an unlock point; 2 is always available.
        const std::pair<uint32_t, uint32_t> pois[] = {{1, MAP_A}, {2, MAP_A}, {3, MAP_A},
                                                       {4, MAP_B}, {5, MAP_WVW_A}, {6, MAP_WVW_B}};
        for (const auto& [id, map] : pois) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x3700 + id);
            const uint32_t offset = pack.RecordOffset(pack.AddStandardRecord(
                PoiSchema::CONTENT_TYPE_POI, global, &guid, 0, id, nullptr, nullptr, PoiSchema::POI_BYTES));
            // Point 3 is the only one that is not a shrine. It serves as the wrong type for
            // message 880 and as the single unlock point in the completion counts.
            pack.SetU32(offset + PoiSchema::POI_TYPE, id == 3 ? PoiSchema::TYPE_UNLOCK : PoiSchema::TYPE_RES_SHRINE);
            pack.SetU32(offset + PoiSchema::POI_FLAGS, id == 2 ? PoiSchema::FLAG_ALWAYS_AVAILABLE : 0);
            // Ties the point to its map in content. Point 4 is registered while map A is current
            // and must still be found as a shrine of map B.
            pack.SetLocalSlot(offset + PoiSchema::POI_MAP, writer.MapOffset(map));
        }
        // A team's number goes in the argument right after the guid, while the points above pass
        // their id one argument later. GetDef320(1) and GetDef320(2) find the teams by that
        // number.
        for (uint32_t team : {1u, 2u}) {
            const Guid guid = ContentArchiveTest::MakeGuid(0x32000 + team);
            pack.AddStandardRecord(PoiSchema::CONTENT_TYPE_TEAM, global, &guid, team, 0, nullptr, nullptr);
        }
        using namespace PoiSchema;
        // With these values a trip costs 2 waypoint costs, plus 0.01 of one for each unit of
        // distance past 100, plus 1.5 for each level past 10. Revival adds 3 for each level past
        // 20. The expected costs in the travel tests are worked out from these numbers, so a
        // change here has to be carried over there.
        AddValue(pack, TRAVEL_BASE_MAP, Content::CONTENT_TYPE_NUMBER, Bits(2.0f));
        AddValue(pack, TRAVEL_DISTANCE, Content::CONTENT_TYPE_NUMBER, Bits(100.0f));
        AddValue(pack, TRAVEL_DISTANCE_MULTIPLIER, Content::CONTENT_TYPE_NUMBER, Bits(0.01f));
        AddValue(pack, TRAVEL_PER_LEVEL, Content::CONTENT_TYPE_NUMBER, Bits(1.5f));
        AddValue(pack, TRAVEL_REVIVE_MULTIPLIER, Content::CONTENT_TYPE_NUMBER, Bits(3.0f));
        AddValue(pack, TRAVEL_START_LEVEL, Content::CONTENT_TYPE_INTEGER, 10);
        AddValue(pack, TRAVEL_PLAYER_LEVEL_DISCOUNT, Content::CONTENT_TYPE_INTEGER, 20);
        Load(writer);
        EnterMap(MAP_A);
    }
    // Empties the context first, while what the base class set up still stands. The check covers a
    // context that is not there.
    void TearDown() override {
        if (Pois())
            Pois()->Reset();
        MapLayoutTest::TearDown();
    }
    // Copies the bit pattern instead of converting the value: 2.0f becomes 0x40000000, not 2.
    // Messages and value records both carry floats this way.
    static uint32_t Bits(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return bits;
    }
    // Stores one travel value under the guid it is looked up by. The word is written as given, so
    // a number has to come through Bits while an integer is passed plain, and the type has to
    // match.
    static void AddValue(CContentPackBuilder& pack, PoiSchema::TravelValue value, uint32_t type, uint32_t word) {
        const Guid guid = PoiSchema::TravelValueGuid(value);
        const uint32_t offset = pack.RecordOffset(
            pack.AddStandardRecord(type, 0, &guid, 0, 0, nullptr, nullptr, ContentSchema::VALUE_RECORD_BYTES));
        pack.SetU32(offset + ContentSchema::VALUE_RECORD_VALUE, word);
    }
    static PointOfInterestClient::CContext* Pois() { return PoiClientContext(); }

    // In the flags, bit 0 makes the shrine active and bit 1 makes it available, so 3 registers a
    // usable shrine. Team 0 means no team. The position is given in map coordinates.
    static std::string Register(uint32_t id, float x, float y, uint32_t team, uint8_t flags) {
        return MsgPeerWriter(880).Packed(id).Dword(Bits(x)).Dword(Bits(y)).Dword(Bits(0)).Dword(0).Packed(team).Byte(
            flags);
    }
    // Sends the word count and then the words. Bit b of word w stands for point 32 * w + b, so {1u
    // << 4} unlocks point 4 alone.
    static std::string Unlocks(const std::vector<uint32_t>& words) {
        MsgPeerWriter writer(881);
        writer.Word(static_cast<uint16_t>(words.size()));
        for (uint32_t word : words)
            writer.Packed(word);
        return writer;
    }
    static std::string Active(uint32_t id, uint8_t on) { return MsgPeerWriter(882).Packed(id).Byte(on); }
    // Here the flag goes before the id, the reverse of the order in Active.
    static std::string Unlock(uint8_t flag, uint32_t id) { return MsgPeerWriter(883).Byte(flag).Packed(id); }
    static std::string Team(uint32_t id, uint32_t team, uint8_t available, uint8_t force) {
        return MsgPeerWriter(884).Packed(id).Packed(team).Byte(available).Byte(force);
    }
};

TEST_F(PoiCliContextTest, ShrinesRegisterAndChangeAndTellListenersOnlyOfChanges) {
    CPoiRecorder recorder;
    Pois()->AddListener(&recorder);
    Pois()->AddListener(&recorder);  // once only
    ASSERT_TRUE(Feed(Register(1, 10, 0, 1, 3) + Register(2, 20, 0, 0, 1)));
    // Shrine 1 starts active and available with team 1, so Active(1, 1) and Team(1, 1, 1, 0)
    // change nothing and give no line. Active(1, 0) gives one. The move to team 2 gives another,
    // and the last team message, which keeps team 2 but turns availability on and sets its last
    // byte, gives one more.
    ASSERT_TRUE(Feed(Active(1, 1) + Active(1, 0) + Team(1, 1, 1, 0) + Team(1, 2, 0, 0) + Team(1, 2, 1, 1) +
                     Unlock(7, 3)));
    EXPECT_EQ(recorder.Take(),
              (std::vector<std::string>{"added 1", "added 2", "active 1 off", "team 1 from a team", "team 1 from a team",
                                        "unlocked 3 flag 7"}));
    const CPointOfInterest* one = Pois()->FindPointOfInterest(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->GetMapId(), MAP_A);
    EXPECT_EQ(one->GetResShrine()->GetTeam(), ContentContext()->GetDef320(2));
    EXPECT_TRUE(one->GetResShrine()->IsAvailable());
    // The last team message made the shrine available again, but it has been inactive since
    // Active(1, 0), and being usable takes both.
    EXPECT_FALSE(one->GetResShrine()->IsUsable());
    // Shrine 2's definition makes it available whatever the server says.
    EXPECT_TRUE(Pois()->FindPointOfInterest(2)->GetResShrine()->IsAvailable());
    // The cursor has to start at 0; the context moves it on with each call and returns null after
    // the last registered point.
    uint32_t cursor = 0;
    EXPECT_EQ(PoiText(Pois()->NextPointOfInterest(&cursor)), "1");
    EXPECT_EQ(PoiText(Pois()->NextPointOfInterest(&cursor)), "2");
    EXPECT_EQ(Pois()->NextPointOfInterest(&cursor), nullptr);

    // Message 885 has no body and empties both the registered points and the unlock set, so the
    // bit Unlock(7, 3) set is gone too.
    ASSERT_TRUE(Feed(MsgPeerWriter(885)));
    EXPECT_EQ(Pois()->GetPointOfInterestCount(), 0u);
    EXPECT_FALSE(Pois()->IsUnlocked(3));
    EXPECT_FALSE(Pois()->HasAvailableResShrine());
    // The recorder lives on this test's stack and the context holds its address, so it has to be
    // taken out before the test returns.
    Pois()->RemoveListener(&recorder);
}

TEST_F(PoiCliContextTest, TheUnlockSetIsReplacedWholeAndReadsFalsePastItsWords) {
    CPoiRecorder recorder;
    Pois()->AddListener(&recorder);
    // 125 words hold 4000 bits, for points 0 to 3999. Bit 31 of word 124 is the last of them: 124
    // * 32 + 31 = 3999.
    std::vector<uint32_t> words(125, 0);
    words[0] = 1u << 4;
    words[124] = 1u << 31;
    ASSERT_TRUE(Feed(Unlocks(words)));
    EXPECT_TRUE(Pois()->IsUnlocked(4));
    EXPECT_TRUE(Pois()->IsUnlocked(3999));
    EXPECT_FALSE(Pois()->IsUnlocked(5));
    // 4000 would be bit 0 of a word 125 that was not sent; an id past the end has to read as
    // locked and not index outside the words.
    EXPECT_FALSE(Pois()->IsUnlocked(4000));
    EXPECT_FALSE(Pois()->IsUnlocked(0xFFFFFFFF));
    // A new set of one word drops points 4 and 3999 instead of adding to them. The single unlock
    // that follows does add, so points 1 and 2 remain.
    ASSERT_TRUE(Feed(Unlocks({1u << 1}) + Unlock(0, 2)));
    EXPECT_FALSE(Pois()->IsUnlocked(3999));
    EXPECT_FALSE(Pois()->IsUnlocked(4));
    EXPECT_TRUE(Pois()->IsUnlocked(1));
    EXPECT_TRUE(Pois()->IsPointOfInterestUnlocked(ContentContext()->GetPointOfInterestDef(2)));
    EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"unlocks", "unlocks", "unlocked 2 flag 0"}));
    Pois()->RemoveListener(&recorder);
}

TEST_F(PoiCliContextTest, TheNearestShrineIsUnlockedUsableOnTheMapAndFollowsItsTeam) {
    // From x = 10, shrine 4 is 9 away, shrine 1 is 10 and shrine 2 is 40. Shrine 2 is registered
    // without the available bit and counts only because its definition makes it always available.
    ASSERT_TRUE(Feed(Register(1, 0, 0, 1, 3) + Register(2, 50, 0, 1, 1) + Register(4, 1, 0, 1, 3) +
                     Unlocks({(1u << 1) | (1u << 2) | (1u << 4)})));
    const Coord3f near1 = {10, 0, 0};
    // 4 is nearest but on map B.
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_A)), "1");
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_B)), "4");
    // The other team takes shrine 1 and makes it unavailable: 2 is next.
    ASSERT_TRUE(Feed(Team(1, 2, 0, 0)));
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_A)), "2");
    // Taken back; then inactive; then locked.
    ASSERT_TRUE(Feed(Team(1, 1, 1, 0)));
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_A)), "1");
    ASSERT_TRUE(Feed(Active(1, 0)));
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_A)), "2");
    // Shrine 1 is usable again, but the new unlock set holds only point 2, so this step fails it
    // on the lock alone.
    ASSERT_TRUE(Feed(Active(1, 1) + Unlocks({1u << 2})));
    EXPECT_EQ(PoiText(Pois()->FindNearestResShrine(near1, MAP_A)), "2");
    ASSERT_TRUE(Feed(Unlocks({})));
    EXPECT_EQ(Pois()->FindNearestResShrine(near1, MAP_A), nullptr);
    // Availability does not look at the unlock set: it stays true here although no shrine is
    // unlocked and none can be found.
    EXPECT_TRUE(Pois()->HasAvailableResShrine());
    // Without a controlled character there is no nearest shrine.
    EXPECT_EQ(Pois()->FindNearestResShrine(), nullptr);
}

TEST_F(PoiCliContextTest, EachBadMessageIsDroppedWithADataCheckLineAndChangesNothing) {
    // Shrine 1 has to be registered beforehand, both for the repeated registration below and to
    // show afterwards that its values were left alone.
    ASSERT_TRUE(Feed(Register(1, 0, 0, 1, 3)));
    CPoiRecorder recorder;
    Pois()->AddListener(&recorder);
    const float inf = INFINITY;
    // Each message breaks one rule: a point without content (99), a point that is no shrine (3), a
    // shrine registered twice, a position that is not finite, and changes to shrines that have
    // content but were never registered (2 and 4).
    const struct {
        std::string message;
        const char* check;
    } cases[] = {
        {Register(99, 0, 0, 1, 3), "880 dropped: pointOfInterestDef != NULL"},
        {Register(3, 0, 0, 1, 3), "880 dropped: POINT_OF_INTEREST_TYPE_RESURRECTION_SHRINE"},
        {Register(1, 5, 5, 2, 0), "880 dropped: !m_pointsOfInterest.Contains"},
        {Register(2, inf, 0, 1, 3), "880 dropped: position"},
        {Active(99, 0), "882 dropped: pointOfInterestDef != NULL"},
        {Active(2, 0), "882 dropped: pointOfInterest != NULL"},
        {Unlock(0, 99), "883 dropped: pointOfInterestDef"},
        {Team(4, 2, 0, 1), "884 dropped: pointOfInterest != NULL"},
    };
    for (const auto& c : cases) {
        // Empties the log so that the line found below can only come from this message.
        m_log.Take();
        // Feed still returns true: a bad message is dropped and counted once, and does not fail
        // the stream.
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)); }), 1u) << c.check;
        bool logged = false;
        for (const std::string& line : m_log.Take())
            logged |= line.find(c.check) != std::string::npos;
        EXPECT_TRUE(logged) << c.check;
    }
    EXPECT_TRUE(recorder.Take().empty());
    EXPECT_EQ(Pois()->GetPointOfInterestCount(), 1u);
    // The repeated registration carried x = 5 and team 2, so x = 0 and team 1 show that the first
    // one was kept.
    PointOfInterestClient::SectionPoint at;
    Pois()->FindPointOfInterest(1)->GetPosition(&at);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(Pois()->FindPointOfInterest(1)->GetResShrine()->GetTeam(), ContentContext()->GetDef320(1));
    Pois()->RemoveListener(&recorder);
}

TEST_F(PoiCliContextTest, TheTravelRuleCoversMapKindsLevelsDistanceAndRevival) {
    PoiTravelConfig config;
    ASSERT_TRUE(PoiTravelReadConfig(&config));
    // The start level comes from an integer record and the multiplier from a float record, so both
    // ways of reading a word are checked.
    EXPECT_EQ(config.startLevel, 10);
    EXPECT_FLOAT_EQ(config.reviveMultiplier, 3.0f);
    const auto lut = [](unsigned level) { return static_cast<double>(ConstGetWaypointCost(level)); };
    // Rounds halves up, which holds because no cost is negative.
    const auto round = [](double cost) { return static_cast<uint32_t>(cost + 0.5); };
    struct Case {
        const char* name;
        PoiTravelQuery query;
        uint32_t expected;
    };
    auto q = [](uint32_t from, uint32_t to, uint32_t flags, bool same, uint32_t level, float d, bool revive) {
        PoiTravelQuery query;
        query.currentMapType = from;
        query.destinationMapType = to;
        query.destinationMapFlags = flags;
        query.sameMap = same;
        query.level = level;
        query.distance = d;
        query.revive = revive;
        return query;
    };
    // Worked example for "levels and distance": (1100 - 100) * 0.01 gives 10 waypoint costs on top
    // of the base 2, and (30 - 10) * 1.5 adds 30. Revival at level 30 adds (30 - 20) * 3 = 30. At
    // level 15 the level part is 7.5, rounded by itself to 8. A level past the table is held to
    // the last one in both the waypoint cost and the level part.
    const Case cases[] = {
        {"wvw to wvw", q(9, 14, 0, false, 50, 5000, true), 0},
        {"same instance map", q(4, 4, 0, true, 50, 5000, false), 0},
        {"same map free inside", q(5, 5, PoiSchema::MAP_FLAG_FREE_INSIDE, true, 50, 5000, false), 0},
        {"other map free inside is charged", q(5, 5, PoiSchema::MAP_FLAG_FREE_INSIDE, false, 5, 50, false),
         round(2 * lut(5))},
        {"below the start level, within the free distance", q(5, 5, 0, false, 5, 50, false), round(2 * lut(5))},
        {"levels and distance", q(5, 5, 0, false, 30, 1100, false), round((10.0 + 2) * lut(30) + 30)},
        {"revival below the discount level adds nothing", q(5, 5, 0, false, 15, 0, true),
         round(2 * lut(15) + std::floor(7.5 + 0.5))},
        {"revival", q(5, 5, 0, false, 30, 0, true), round(2 * lut(30) + 30 + 30)},
        {"a level past the table costs the last level", q(5, 5, 0, false, 5000, 0, false),
         round(2 * lut(CONST_TABLE_LEVELS - 1) + std::floor((CONST_TABLE_LEVELS - 1 - 10) * 1.5 + 0.5))},
        {"a distance that is not a number is none", q(5, 5, 0, false, 5, NAN, false), round(2 * lut(5))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PoiTravelCost(config, c.query), c.expected) << c.name;
}

TEST_F(PoiCliContextTest, TravelCostsTheWholeBalanceOnlyForTheNearestShrine) {
    // Shrine 1 stands where the traveller will be and shrine 2 is 300 away, so there is no doubt
    // which is the nearest.
    ASSERT_TRUE(Feed(Register(1, 100, 100, 1, 3) + Register(2, 400, 100, 1, 3) + Unlocks({(1u << 1) | (1u << 2)})));
    PointOfInterestClient::Traveller traveller;
    traveller.level = 30;
    traveller.position = {100, 100, 0};
    traveller.coinBalance = 1000000;
    PoiTravelConfig config;
    PoiTravelReadConfig(&config);
    PoiTravelQuery query;
    query.currentMapType = query.destinationMapType = 5;
    query.level = 30;
    query.distance = 300;  // from (100, 100) to (400, 100) of map A
    const uint32_t full = PoiTravelCost(config, query);
    // Starts as true so that the false below proves the call writes it.
    bool reduced = true;
    EXPECT_EQ(Pois()->GetTravelCost(2, false, traveller, &reduced), full);
    EXPECT_FALSE(reduced);
    // Half off with the discount; past 100 percent is free.
    traveller.discountPercent = 50;
    // The discounted cost is cut off, not rounded: half of 31 would be 15.
    EXPECT_EQ(Pois()->GetTravelCost(2, false, traveller), static_cast<uint32_t>(0.5 * full));
    // The cost stops at 0; a negative one would wrap to a huge unsigned number.
    traveller.discountPercent = 150;
    EXPECT_EQ(Pois()->GetTravelCost(2, false, traveller), 0u);
    traveller.discountPercent = 0;

    // Too poor: shrine 1 is the nearest, shrine 2 is not.
    traveller.coinBalance = 3;
    // The steps below mean something only if the full cost is more than the 3 coins held.
    ASSERT_GT(full, 3u);
    EXPECT_EQ(Pois()->GetTravelCost(2, false, traveller, &reduced), full);
    EXPECT_FALSE(reduced);
    // Standing at shrine 1 still has a cost above 3, so the nearest shrine takes all the coins
    // there are and reports the cost as reduced.
    EXPECT_EQ(Pois()->GetTravelCost(1, false, traveller, &reduced), 3u);
    EXPECT_TRUE(reduced);
    // Map B's shrine is a continent away.
    query.distance = std::hypot(1500.0f - 100.0f, 900.0f - 900.0f);
    traveller.coinBalance = 1000000;
    EXPECT_EQ(Pois()->GetTravelCost(4, false, traveller), PoiTravelCost(config, query));
    // Between two WvW maps nothing.
    EnterMap(MAP_WVW_A);
    // Asks with revival set, which is free between these two maps as well.
    EXPECT_EQ(Pois()->GetTravelCost(6, true, traveller), 0u);
    // A point without content costs nothing and says why.
    m_log.Take();
    EXPECT_EQ(Pois()->GetTravelCost(99, false, traveller), 0u);
    EXPECT_FALSE(m_log.Take().empty());
}

TEST_F(PoiCliContextTest, CompletionCountsEachPointOfTheTypeOnceOnMapsThatCountForIt) {
    ASSERT_TRUE(Feed(Unlocks({(1u << 2) | (1u << 3) | (1u << 4)})));
    // Both start at 9 so that a count left unwritten cannot pass for a result.
    uint32_t revealed = 9, total = 9;
    const void* mapA = ContentContext()->GetMapDef(MAP_A);
    // False because one of the two is still hidden; the call returns true only when revealed
    // equals total, which 0 of 0 below also meets. No shrine is registered in this test, so the
    // counts come from content and the unlock set.
    EXPECT_FALSE(Pois()->CountRevealed(PoiSchema::TYPE_RES_SHRINE, mapA, &revealed, &total));
    EXPECT_EQ(total, 2u);  // point 1 listed twice counts once
    EXPECT_EQ(revealed, 1u);
    EXPECT_TRUE(Pois()->CountRevealed(PoiSchema::TYPE_UNLOCK, mapA, &revealed, &total));
    EXPECT_EQ(total, 1u);
    // Map B does not count for completion: nothing of nothing.
    EXPECT_TRUE(Pois()->CountRevealed(PoiSchema::TYPE_RES_SHRINE, ContentContext()->GetMapDef(MAP_B), &revealed, &total));
    EXPECT_EQ(total, 0u);
    // Without a map, every map that counts.
    ASSERT_TRUE(Feed(Unlock(0, 1)));
    // Point 4 is unlocked but lies on map B, and points 5 and 6 lie on maps without the completion
    // flag, so the total stays at map A's two.
    EXPECT_TRUE(Pois()->CountRevealed(PoiSchema::TYPE_RES_SHRINE, nullptr, &revealed, &total));
    EXPECT_EQ(revealed, 2u);
    EXPECT_EQ(total, 2u);
}

}  // namespace
