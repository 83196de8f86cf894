// The content guide over rules the test writes: the outline geometry, the
// map travel table, the object score and the filters' choice against a
// brute-force ranking, rule trees as a table, rotation across refresh
// passes on the agent clock, and the manager's life cycle.

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliGuideContent.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"

namespace {

using namespace CharClient;
using ContentDirection::CTargetObjectInfo;
namespace GS = CharGuideSchema;

// ---- Geometry ----

TEST(CharCliGuideGeometry, ClosestPointAndDistanceToAnArea) {
    // The same ten by ten square is listed counterclockwise and clockwise, so the inward normal
    // cannot depend on the order of the corners. An outline of two points is a circle: the first
    // is its centre and the x of the second its radius, here 3 around (10, 0).
    const Coord2f square[4] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    const Coord2f clockwise[4] = {{-5, 5}, {5, 5}, {5, -5}, {-5, -5}};
    const Coord2f circle[2] = {{10, 0}, {3, 0}};
    struct Case {
        const char* name;
        const Coord2f* points;
        unsigned count;
        Coord2f point, expected;
    } cases[] = {
        // Inside: one step along the inward normal of the nearest edge (x = 5).
        {"inside", square, 4, {1, 0}, {0, 0}},
        {"inside, other winding", clockwise, 4, {1, 0}, {0, 0}},
        {"outside", square, 4, {9, 2}, {5, 2}},
        {"outside a corner", square, 4, {8, 9}, {5, 5}},
        {"circle: its centre", circle, 2, {0, 0}, {10, 0}},
        {"no outline", square, 1, {7, 7}, {7, 7}},
    };
    // The four corner outlines answer with a point on the edge when the start is outside: (9, 2)
    // lands on (5, 2), and (8, 9) clamps in both axes to the corner (5, 5). With a single point
    // there is no outline and the start itself comes back.
    for (const Case& c : cases) {
        Coord2f out;
        ContentDirectionClosestPointInPolygon(&out, c.point, c.points, c.count);
        EXPECT_NEAR(out.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(out.y, c.expected.y, 1e-4f) << c.name;
    }

    // The result tells whether the segment met the outline, and the distance is measured from its
    // first point. From x = -20 to the edge at x = -5 that is 15, and from x = 0 to the circle's
    // near side at 10 - 3 it is 7.
    float distance = -1;
    EXPECT_TRUE(ContentDirectionDistanceToArea({-20, 0}, {0, 0}, square, 4, &distance));
    EXPECT_NEAR(distance, 15, 1e-4f);
    EXPECT_FALSE(ContentDirectionDistanceToArea({-20, 20}, {-20, 8}, square, 4, &distance));
    EXPECT_NEAR(distance, 12, 1e-4f);  // no edge crossed: the whole segment
    EXPECT_TRUE(ContentDirectionDistanceToArea({0, 0}, {20, 0}, circle, 2, &distance));
    EXPECT_NEAR(distance, 7, 1e-4f);
    EXPECT_FALSE(ContentDirectionDistanceToArea({0, 10}, {20, 10}, circle, 2, &distance));
    EXPECT_NEAR(distance, 20, 1e-4f);
    // The sentinel is set again because the calls above have overwritten it. An outline of one
    // point must return false without writing the distance, unlike a missed outline, which returns
    // false and writes the segment's length.
    distance = -1;
    EXPECT_FALSE(ContentDirectionDistanceToArea({0, 0}, {1, 0}, square, 1, &distance));
    EXPECT_EQ(distance, -1);  // left alone

    // The length of (3, 4) is 5, which gives 0.6 and 0.8. A vector as short as 1e-7 must become
    // zero instead of being stretched to length 1.
    const Coord2f unit = Coord2fNormalize({3, 4});
    EXPECT_NEAR(unit.x, 0.6f, 1e-6f);
    EXPECT_NEAR(unit.y, 0.8f, 1e-6f);
    const Coord2f tiny = Coord2fNormalize({1e-7f, 0});
    EXPECT_EQ(tiny.x, 0);
}

// ---- The object record ----

TEST(CharCliGuideObject, ScoreWeighsLevelsDistanceAndOtherMaps) {
    // The score is a level part times 100 plus 100 / (distance + 1), so a distance of 99 adds 1
    // and a distance of 0 adds 100. With a range of 2 the level part is at most 3. It drops to 1
    // for a minimum one above the level and to 0 for a maximum two below it.
    struct Case {
        float minLevel, maxLevel, distance;
        uint32_t mapId;
        bool ignoreMin, ignoreMax;
        bool valid;
        float score;
    } cases[] = {
        {10, 15, 0, 1, false, false, true, 300 + 100},
        {11, 15, 99, 1, false, false, true, 100 + 1},
        {5, 8, 99, 1, false, false, true, 0 + 1},
        {13, 15, 0, 1, false, false, false, 0},    // above level + range
        {13, 15, 0, 1, true, false, true, 400},    // unless the minimum is ignored
        {2, 7, 0, 1, false, false, false, 0},      // below level - range
        {2, 7, 0, 1, false, true, true, 400},
        {10, 15, 0, 2, false, false, true, 300 + 50},  // another map: factor 0.5
    };
    for (const Case& c : cases) {
        CTargetObjectInfo info;
        info.flags = CTargetObjectInfo::FLAG_VALID;
        info.minLevel = c.minLevel, info.maxLevel = c.maxLevel, info.distance = c.distance, info.mapId = c.mapId;
        // The arguments are the level 10, the two ignore switches, the range 2, the factor for
        // other maps and the current map 1. The factor touches the distance part alone, which is
        // why the last case gives 300 + 50 and not 200. An entry out of range loses its valid
        // flag, so its score is not compared.
        info.ComputeScore(10, c.ignoreMin, c.ignoreMax, 2, 0.5f, 1);
        EXPECT_EQ(info.IsValid(), c.valid) << c.minLevel << "-" << c.maxLevel;
        if (c.valid) {
            EXPECT_NEAR(info.score, c.score, 1e-3f) << c.minLevel << "-" << c.maxLevel;
        }
    }
}

TEST(CharCliGuideObject, DirectionAndDebugTextFollowThePosition) {
    // The target lies 100 north and 50 up, at a distance of sqrt(12500), about 111.8. The debug
    // text prints it as 111, cut off and not rounded. The score is set by hand, so the weight in
    // the text is known without a ranking.
    CTargetObjectInfo poi;
    poi.BuildPoi({.id = 4, .kind = 0, .mapId = 1, .completed = false, .position = {0, 100, 50, 0}, .level = 3},
                 {0, 0, 0, 0});
    poi.score = -2.5f;
    const Coord3f up = poi.GetDirection({0, 0, 0, 0});  // a POI keeps the height
    EXPECT_NEAR(up.y, 100 / std::sqrt(12500.0f), 1e-5f);
    EXPECT_NEAR(up.z, 50 / std::sqrt(12500.0f), 1e-5f);
    EXPECT_EQ(poi.GetDebugText({0, 0, 0, 0}),
              "\ndistance: 111\ntravel distance: 0 [N]\ncontent ID: 4 weight: -2.500000");
    // Seen from (100, 200) the same target is 100 west and 100 south. The compass letters
    // therefore follow the viewer's position passed in, not the position the record was built
    // with.
    EXPECT_EQ(poi.GetDebugText({100, 200, 0, 0}).substr(0, 40).find("[SW]") != std::string::npos, true);

    CTargetObjectInfo event;
    // The height of 500 would dominate a direction in three axes. Because it is dropped before
    // normalizing, (30, 40) has length 50 and x becomes 0.6.
    event.BuildEvent(9, {30, 40, 500, 0}, 12, u"", {0, 0, 0, 0}, 1);
    const Coord3f flat = event.GetDirection({0, 0, 0, 0});  // an event does not
    EXPECT_NEAR(flat.x, 0.6f, 1e-5f);
    EXPECT_EQ(flat.z, 0);
    EXPECT_EQ(std::u16string(event.label), u"event");

    // A record built as none and a default one differ: the first is known to have no position, the
    // second was never made valid. Asking the first for a direction must give zeros. Event id 0
    // stands for no event and leaves the record invalid.
    CTargetObjectInfo none;
    none.BuildNone(1);
    EXPECT_EQ(none.GetDebugText({0, 0, 0, 0}), "(no position)");
    EXPECT_EQ(none.GetDirection({5, 5, 5, 0}).x, 0);
    EXPECT_EQ(CTargetObjectInfo{}.GetDebugText({0, 0, 0, 0}), "(invalid)");
    CTargetObjectInfo noEvent;
    noEvent.BuildEvent(0, {}, 0, u"", {}, 1);
    EXPECT_FALSE(noEvent.IsValid());
}

// ---- The guide on a player ----

class CGuideHeard final : public IContentDirectionMgrNotify {
public:
    // The counter is read inside the notification because it moves on with later ticks. This way a
    // test can pair the target just chosen with the counter that chose it.
    void OnContentDirectionChanged() override {
        ++changes;
        if (guide && root)
            counterAt = guide->GetRotationCounter(root);
    }
    // Both pointers are borrowed. While either is null, changes are still counted but the counter
    // stays at -1, which is also what the guide returns for a set without a rotation.
    CContentDirectionMgr* guide = nullptr;
    const void* root = nullptr;
    int changes = 0;
    int64_t counterAt = -1;
};

// Fixture for a guide on a joined player. A test first writes its filters and records into the
// content pack, then calls Load, which loads the pack and fetches pointers into it. After that it
// either lets ticks run the guide as in play or calls the evaluation methods directly. The world
// double may be changed in between, since filters read it when they are evaluated.
class CharCliGuide : public CharCliContentTest {
protected:
    // The world double must be in place before a player joins and its guide starts asking for maps
    // and places. Map 1, with levels 1 to 15, is the current one. Point 3 is on map 2, which has
    // no entry here, so it serves as a target on another map.
    void SetUp() override {
        CharCliContentTest::SetUp();
        CharCliSetContentGuideWorld(&m_world);
        m_world.maps = {{1, 5, 0x4, 0, 1, 15, false}};
        // Points of interest of kind 1, one per id; 99 is missing.
        m_world.pois = {
            {1, 1, 1, false, {100, 0, 0, 0}, 10},
            {2, 1, 1, true, {0, 5000, 0, 0}, 20},
            {3, 1, 2, false, {0, 0, 0, 0}, 0},
        };
    }
    // The listener is a member of the fixture and the manager belongs to the player, so it is
    // unregistered while both still exist. The two global pointers refer to objects of the test
    // and are reset so that the next test does not inherit them.
    void TearDown() override {
        if (m_guide)
            m_guide->UnregisterNotify(&m_heard);
        CharCliSetContentGuideWorld(nullptr);
        CharCliSetContentGuideOverrideStore(nullptr);
        CharCliContentTest::TearDown();
    }
    // Builds a filter that names a single point of interest and returns its offset in the pack. It
    // has to run before Load, because content written afterwards is not part of what was loaded.
    // An id the world does not list, such as 99, gives a filter that finds nothing valid.
    uint32_t Poi(uint32_t id) {
        return chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_POI, 0, 1, id});
    }
    // Writes the guide and the definition, joins a player of level 10 and
    // lets the delayed start run.
    void Load(const chartest::GuideSetDesc& root, uint32_t excluded = 0, uint32_t defFlags = 0, bool start = true,
              bool dataFromServer = false, const std::vector<chartest::GuideBeaconDesc>& beacons = {}) {
        // The guide gets the fixed id 7, by which its root is looked up again below. The
        // definition refers to the guide by its offset, so the guide must be written first.
        const uint32_t guide = chartest::WriteGuideRecord(m_content.pack, 7, root, 0.5f);
        chartest::WriteGuideDefinition(m_content.pack, guide, defFlags, excluded, 0, beacons);
        ASSERT_TRUE(LoadContent());
        CCharacter* character = JoinLocalPlayer(1, 40);
        // Level 10 is the number that the level ranges, the excluded cases and the written out
        // rankings in the tests below are computed from.
        ASSERT_TRUE(character->CreateCoreStats()->SetLevel(10));
        m_guide = &Context()->GetControlledPlayer()->GetContentDirectionMgr();
        m_guide->RegisterNotify(&m_heard);
        m_heard.guide = m_guide;
        // The root is a pointer into the loaded content, so it can be fetched only after
        // LoadContent. The offsets used while writing the pack are of no use to the guide's
        // methods.
        m_root = ProgressContentSlot(ContentContext()->FindByDataId(GS::CONTENT_TYPE_GUIDE, 7), GS::GUIDE_ROOT,
                                     GS::SET_BYTES);
        m_heard.root = m_root;
        // The start is triggered either by the server's message or by calling the handler
        // directly. Both only arm it: the guide begins a second later, which a test can watch
        // itself by passing start as false.
        if (dataFromServer)
            ASSERT_TRUE(Feed(MsgPeerWriter(316)));  // the character data are complete
        else
            m_guide->OnCharacterDataComplete();
        if (start)
            chartest::Advance(1000, 10);
    }
    // One full refresh pass, then the rule tree over the cache.
    const void* Evaluate(CTargetObjectInfo* out) {
        // Conditions and rules read the filters' results from the cache, so a pass has to be
        // completed before the tree is walked. RefreshSearchCache returns false until the pass is
        // done, hence the empty loop. The result is the chosen rule, or null when none passed.
        m_guide->RebuildSearchCache();
        while (!m_guide->RefreshSearchCache(1)) {
        }
        return m_guide->EvaluateRuleSet(m_root, out);
    }
    // The object filter of the root's single rule at the index.
    const void* FilterOf(uint32_t rule) const {
        // The way goes from the root to the rule at the index, through its target slot to the
        // single rule and on to the filter. It holds only for rules that carry a filter; the
        // target of a nested rule is another set.
        const void* single = ProgressContentSlot(ProgressContentElement(m_root, GS::SET_RULES, rule, GS::RULE_BYTES),
                                                 GS::RULE_TARGET, GS::SINGLE_BYTES);
        return ProgressContentSlot(single, GS::SINGLE_FILTER, GS::FILTER_BYTES);
    }
    static void Tick(unsigned ticks = 1) {
        // Time moves in steps of exactly one guide tick, so a loop of n ticks is n turns of the
        // guide and not one long step.
        for (unsigned i = 0; i < ticks; ++i)
            chartest::Advance(CContentDirectionMgr::TICK_MS, CContentDirectionMgr::TICK_MS);
    }

    // Handed to the guide by address. Tests that set it before Load shape what the guide sees at
    // its start; tests that change it later see the effect at the next evaluation.
    chartest::CGuideTestWorld m_world;
    CContentDirectionMgr* m_guide = nullptr;
    const void* m_root = nullptr;
    CGuideHeard m_heard;
};

// Message 140: the event id, its place, its name and its level.
std::string Event(uint32_t id, GuidePoint at) {
    // The fields must be written in the order the handler reads them. Coordinates travel as the
    // raw bits of a float in a dword, so no precision is lost. The level 10 equals the player's,
    // which keeps events from being ruled out by level.
    return MsgPeerWriter(140)
        .Packed(id)
        .Dword(std::bit_cast<uint32_t>(at.x))
        .Dword(std::bit_cast<uint32_t>(at.y))
        .Dword(std::bit_cast<uint32_t>(at.z))
        .Packed(at.section)
        .String(u"Siege")
        .Byte(10);
}

using Cond = chartest::GuideCondDesc;
using Rule = chartest::GuideRuleDesc;
using Set = chartest::GuideSetDesc;
using Level = chartest::GuideLevelDesc;

// A table of small rule trees. Points 1 and 2 are 100 and 5000 away from the origin where the
// character stands, and point 2 is completed. A rule without a condition scores 1, so most rows
// read as which rule was passed over and which came next.
TEST_F(CharCliGuide, RuleTreesChooseTheirTargetAndScore) {
    const uint32_t p1 = Poi(1), p2 = Poi(2), p3 = Poi(3), missing = Poi(99);
    // Point 1 is 100 away, so a maximum of 50 makes its rule fail and the set goes on to the
    // following one.
    const Cond distanceTo50 = {.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE, .maximum = 50};
    const Cond notValid = {.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_VALID, .flags = GS::COND_FLAG_NOT};
    struct Case {
        const char* name;
        Set set;
        uint32_t chosen;  // POI id; 0 for none
        float score;
    };
    // Weights multiply along the path: 0.5 inside times 3 outside gives 1.5. A fixed minimum of 12
    // passes at level 10 because 10 + 2 reaches it, while 20 does not. The object rows work the
    // same way from the target's own level: point 2 at level 20 is above 10 + 5, and point 3 at
    // level 0 is below 10 - 5. In the OR row both nested conditions score 0 for point 1, so even
    // the highest chooses nothing.
    const Case cases[] = {
        {"distance beyond its maximum falls through", {.rules = {{.filter = p1, .condition = distanceTo50}, {.filter = p2}}}, 2, 1},
        {"distance score", {.rules = {{.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE}}}},
         1, 1 / (100 / 3000.0f + 1)},
        {"AND without conditions scores 0", {.rules = {{.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_AND}}}}, 0, 0},
        {"AND takes the lowest",
         {.rules = {{.filter = p2, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_AND,
                                                     .nested = {{.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_COMPLETED},
                                                                {.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_DISTANCE, .minimum = 6000}}}}}},
         2, 1},
        {"OR takes the highest",
         {.rules = {{.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_OR,
                                                     .nested = {{.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_COMPLETED}, notValid}}}}},
         0, 0},
        {"a negated VALID on a missing object still yields nothing", {.rules = {{.filter = missing, .condition = notValid}, {.filter = p1}}}, 1, 1},
        {"on the current map", {.rules = {{.filter = p3, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_IS_IN_CURRENT_MAP}}, {.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_OBJECT_IS_IN_CURRENT_MAP}}}}, 1, 1},
        {"a specific map", {.rules = {{.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_IS_SPECIFIC_MAP, .word = 7}}, {.filter = p2, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_IS_SPECIFIC_MAP, .word = 1}}}}, 2, 1},
        {"map level: outside its range required", {.rules = {{.filter = p1, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_CURRENT_MAP_LEVEL, .word = 4}}, {.filter = p2, .condition = Cond{.type = Content::CONTENT_GUIDE_CONDITION_CURRENT_MAP_LEVEL, .word = 3}}}}, 2, 1},
        {"weighted: equal scores keep the earlier", {.eval = Content::CONTENT_GUIDE_EVAL_WEIGHTED, .rules = {{.filter = p2}, {.filter = p1}}}, 2, 1},
        {"weighted: the heavier", {.eval = Content::CONTENT_GUIDE_EVAL_WEIGHTED, .rules = {{.filter = p2, .weight = 0.5f}, {.filter = p1, .weight = 2}}}, 1, 2},
        {"a nested rule's weight scales the inner choice", {.rules = {{.weight = 3, .nested = {Set{.rules = {{.filter = missing}, {.filter = p1, .weight = 0.5f}}}}}}}, 1, 1.5f},
        {"a mask wholly excluded is skipped", {.rules = {{.filter = p1, .mask = 0x400}, {.filter = p2}}}, 2, 1},
        {"a mask partly allowed is evaluated", {.rules = {{.filter = p1, .mask = 0x401}, {.filter = p2}}}, 1, 1},
        {"fixed range out of reach", {.rules = {{.filter = p1, .level = Level{Content::LEVEL_REQ_FIXED_RANGE, 20, 30, 2}}, {.filter = p2}}}, 2, 1},
        {"fixed minimum within range", {.rules = {{.filter = p1, .level = Level{Content::LEVEL_REQ_FIXED_MIN, 12, 30, 2}}, {.filter = p2}}}, 1, 1},
        {"a bad fixed range never passes", {.rules = {{.filter = p1, .level = Level{Content::LEVEL_REQ_FIXED_MAX, 30, 20, 2}}, {.filter = p2}}}, 2, 1},
        {"object minimum above level + range", {.rules = {{.filter = p2, .level = Level{.op = Content::LEVEL_REQ_OBJECT_MIN, .range = 5}}, {.filter = p1}}}, 1, 1},
        {"object maximum below level - range", {.rules = {{.filter = p3, .level = Level{.op = Content::LEVEL_REQ_OBJECT_MAX, .range = 5}}, {.filter = p1}}}, 1, 1},
        {"a range beyond the level passes every maximum", {.rules = {{.filter = p3, .level = Level{.op = Content::LEVEL_REQ_OBJECT_MAX, .range = 30}}, {.filter = p1}}}, 3, 1},
        {"an unknown rule type", {.rules = {{.filter = p1, .type = 5}, {.filter = p2}}}, 2, 1},
    };
    // One guide whose root lists every case as a nested rule set; each case
    // is evaluated on its own.
    Set root = {.eval = Content::CONTENT_GUIDE_EVAL_WEIGHTED};
    // The rules are added in the order of the table, so the index of a case is also the index of
    // its rule in the root. That link is what the loop below relies on.
    for (const Case& c : cases)
        root.rules.push_back({.nested = {c.set}});
    // Bit 0x400 is excluded by the definition. A rule with the mask 0x400 has nothing left and is
    // skipped, while 0x401 keeps bit 0 and is evaluated.
    Load(root, 0x400);
    CTargetObjectInfo unused;
    Evaluate(&unused);  // fills the cache
    // Taken after the cache was filled, since that first walk already meets the two faulty rules.
    // From here on each case is evaluated once, so the difference at the end is exactly the two
    // faults.
    const unsigned failures = DataCheckGetFailures();
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const void* rule = ProgressContentElement(m_root, GS::SET_RULES, i, GS::RULE_BYTES);
        CTargetObjectInfo out;
        const void* chosen = m_guide->EvaluateRule(rule, &out);
        EXPECT_EQ(chosen != nullptr, c.chosen != 0) << c.name;
        // No rule passed, so there is no target to compare. The score of 0 in those rows records
        // the expectation but is not read.
        if (!chosen)
            continue;
        EXPECT_EQ(out.contentId, c.chosen) << c.name;
        EXPECT_NEAR(out.score, c.score, 1e-5f) << c.name;
    }
    // The bad fixed range and the unknown rule type are content faults.
    EXPECT_EQ(DataCheckGetFailures() - failures, 2u);
}

// Both kinds of target are checked in two ways: as objects found by a filter, and through the
// condition that asks whether a category is complete. The filters, conditions and records are all
// written before Load; only the done bit is set afterwards.
TEST_F(CharCliGuide, AchievementsAndTheirCategoriesAreTargetsDoneByThePlayersManager) {
    namespace AS = CharAchieveSchema;
    // Category 20 lists achievement 5, whose one tier needs progress the
    // player has not made; category 21 lists achievement 7, whose tier
    // needs none.
    const auto category = [&](uint32_t id, uint32_t achievement) {
        // A category refers to its achievements through a separate list of slots, four bytes each.
        // With one achievement the list is a single slot, the record points at it and the count is
        // 1.
        const uint32_t record = m_content.Record(AS::CONTENT_TYPE_CATEGORY, id, AS::CATEGORY_BYTES);
        const uint32_t slots = m_content.pack.AddBytes(4);
        m_content.pack.SetLocalSlot(slots, achievement);
        m_content.pack.SetLocalSlot(record + AS::CATEGORY_ACHIEVEMENTS, slots);
        m_content.pack.SetU32(record + AS::CATEGORY_ACHIEVEMENT_COUNT, 1);
    };
    category(20, m_content.AddAchievement({.id = 5, .tiers = {{1, 1, 1}}}));
    category(21, m_content.AddAchievement({.id = 7, .tiers = {{0, 1, 1}}}));
    using F = chartest::GuideFilterDesc;
    const auto filter = [&](uint32_t type, uint32_t id) { return chartest::WriteGuideFilter(m_content.pack, F{type, 0, 0, id}); };
    const uint32_t ach = filter(Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT, 5);
    const uint32_t open = filter(Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT_CATEGORY, 20);
    const uint32_t done = filter(Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT_CATEGORY, 21);
    const uint32_t none = filter(Content::CONTENT_GUIDE_OBJECT_FILTER_ACHIEVEMENT, 6);
    const auto complete = [](uint32_t id) {
        return Cond{.type = Content::CONTENT_GUIDE_CONDITION_ACHIEVEMENT_CATEGORY_COMPLETE, .word = id};
    };
    // Rules 0 to 3 are read through FilterOf as plain objects. Rules 4 to 6 share one target,
    // point 1, so whether they pass depends on the condition alone.
    Load({.rules = {{.filter = ach},
                    {.filter = open},
                    {.filter = done},
                    {.filter = none},
                    {.filter = Poi(1), .condition = complete(20)},
                    {.filter = Poi(1), .condition = complete(21)},
                    {.filter = Poi(1), .condition = complete(22)}}});
    // Packs type, id and state into one string, so a mismatch shows all three at once. Type 1 is
    // an achievement, 2 a category and 12 the invalid type. The filter is evaluated directly, so
    // the result reflects the player's state at the moment of the call.
    const auto object = [&](uint32_t rule) {
        CTargetObjectInfo out;
        m_guide->EvaluateObjectFilter(FilterOf(rule), &out);
        return std::to_string(out.GetType()) + (out.IsValid() ? " id " + std::to_string(out.contentId) : " invalid") +
               (out.IsCompleted() ? " done" : "");
    };
    EXPECT_EQ(object(0), "1 id 5");
    EXPECT_EQ(object(1), "2 id 20");
    EXPECT_EQ(object(2), "2 id 21 done");
    EXPECT_EQ(object(3), "12 invalid");  // no achievement 6
    // Setting the bit is enough to turn the achievement done. It does not complete category 20,
    // whose tier still lacks its progress: rule 4 is expected to fail below although this bit is
    // set.
    ASSERT_TRUE(Context()->GetControlledPlayer()->GetAchievementMgr().SetDoneBit(5));
    EXPECT_EQ(object(0), "1 id 5 done");
    // The condition passes on a complete category only; 22 does not exist.
    CTargetObjectInfo unused;
    Evaluate(&unused);  // fills the cache
    for (const auto& [rule, passes] : {std::pair{4u, false}, std::pair{5u, true}, std::pair{6u, false}}) {
        CTargetObjectInfo chosen;
        const void* chosenRule =
            m_guide->EvaluateRule(ProgressContentElement(m_root, GS::SET_RULES, rule, GS::RULE_BYTES), &chosen);
        EXPECT_EQ(chosenRule != nullptr, passes) << rule;
    }
}

// Each rule owns a time slot, whether it passes or not, and the current slot picks from the
// passing ones. The test records the counter with each choice, so it can check the choice by
// arithmetic without knowing the tick at which the rotation began.
TEST_F(CharCliGuide, RotationTakesTurnsAcrossRefreshPasses) {
    const uint32_t p1 = Poi(1), p2 = Poi(2), p3 = Poi(3), missing = Poi(99), missing2 = Poi(98);
    // Five rules, three of which pass; a second each (34 ticks).
    Load({.eval = Content::CONTENT_GUIDE_EVAL_ROTATIONAL,
          .seconds = 1,
          .rules = {{.filter = p1}, {.filter = missing}, {.filter = p2}, {.filter = missing2}, {.filter = p3}}});
    // One second in ticks of 30 ms, rounded up: 1029 / 30 is 34. Five rules therefore make a cycle
    // of 170 ticks, and the 260 ticks below go past its end.
    constexpr uint32_t PERIOD = (1000 + 29) / 30;
    EXPECT_EQ(PERIOD, 34u);
    std::vector<std::pair<int64_t, uint32_t>> seen;  // counter used, target chosen
    std::vector<uint32_t> order;
    for (int tick = 0; tick < 260; ++tick) {
        // The guide notifies when a refresh pass has finished. Ticks in the middle of a pass leave
        // the count unchanged and have no new choice to record.
        const int before = m_heard.changes;
        Tick();
        if (m_heard.changes == before)
            continue;
        uint32_t id, second;
        m_guide->GetTargetContentIds(&id, &second);
        seen.push_back({m_heard.counterAt, id});
        // Only a change of target is added, so the list shows the turns and not the number of
        // passes spent on each.
        if (order.empty() || order.back() != id)
            order.push_back(id);
    }
    // Five cached filters: a pass every five ticks.
    EXPECT_EQ(m_guide->GetSearchCacheCount(), 5u);
    // A pass over five filters takes five ticks, and 260 / 5 is 52. The missing targets still cost
    // a tick each, since their filters are cached as well.
    EXPECT_EQ(seen.size(), 52u);
    const uint32_t passing[3] = {1, 2, 3};
    bool wrapped = false;
    for (size_t i = 0; i < seen.size(); ++i) {
        const int64_t counter = seen[i].first;
        // A counter of -1 would mean that the set does not rotate. It must stop the test here,
        // because the cast to unsigned would turn it into a huge slot.
        ASSERT_GE(counter, 0);
        const uint32_t slot = static_cast<uint32_t>(counter) / PERIOD;
        // A slot past the passing rules wraps around them: slot 4 of three is the second.
        EXPECT_EQ(seen[i].second, passing[slot < 3 ? slot : (slot - 3) % 3]) << "counter " << counter;
        if (i && counter < seen[i - 1].first)
            wrapped = true;
    }
    EXPECT_TRUE(wrapped);  // past five periods the counter starts again
    // The sixth entry, the second 3, comes from slot 5: (5 - 3) % 3 is 2. It is seen at a counter
    // of at least 170, just before it starts again at slot 0 with target 1.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
}

TEST_F(CharCliGuide, ARotationOfNoTimeTakesTheFirstPassingRuleAndLogsOnce) {
    const uint32_t p1 = Poi(1), p2 = Poi(2);
    // The missing point comes first and point 2 before point 1, so the expected 2 shows that order
    // and passing decide, not the id.
    Load({.eval = Content::CONTENT_GUIDE_EVAL_ROTATIONAL, .seconds = 0, .rules = {{.filter = Poi(99)}, {.filter = p2}, {.filter = p1}}});
    const unsigned failures = DataCheckGetFailures();
    // Three filters make a pass every three ticks, so the set is evaluated many times here. The
    // fault must be counted once for all of them.
    Tick(40);
    uint32_t id, second;
    m_guide->GetTargetContentIds(&id, &second);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(m_guide->GetRotationCounter(m_root), -1);  // no counter: not rotational
    EXPECT_EQ(DataCheckGetFailures() - failures, 1u);
}

// Six of the seven rules lead back to the root, so the number of paths grows sixfold with each
// level of nesting. Without a limit neither building the cache nor choosing a rule would end. The
// set is written by hand because a description that holds its nested sets by value cannot contain
// itself.
TEST_F(CharCliGuide, ARuleTreeThatPointsBackUpItselfEndsAndLogsOnce) {
    // The root: rule 0 nests the root again, six times over; rule 6 is a
    // point of interest. Every path through it is a walk of the root.
    namespace CS = CharGuideSchema;
    CContentPackBuilder& pack = m_content.pack;
    const uint32_t p1 = Poi(1);
    const uint32_t set = pack.AddBytes(CS::SET_BYTES);
    const uint32_t rules = pack.AddBytes(7 * CS::RULE_BYTES);
    pack.SetU32(set + CS::SET_EVAL, Content::CONTENT_GUIDE_EVAL_WEIGHTED);
    pack.SetLocalSlot(set + CS::SET_RULES, rules);
    pack.SetU32(set + CS::SET_COUNT, 7);
    // The set's own offset is used as the target of its rules, which closes the loop. All weights
    // are 1, so no path can win by weight.
    for (uint32_t i = 0; i < 6; ++i) {
        pack.SetU32(rules + i * CS::RULE_BYTES + CS::RULE_WEIGHT, std::bit_cast<uint32_t>(1.0f));
        pack.SetLocalSlot(rules + i * CS::RULE_BYTES + CS::RULE_TARGET, set);
    }
    const uint32_t single = pack.AddBytes(CS::SINGLE_BYTES);
    pack.SetLocalSlot(single + CS::SINGLE_FILTER, p1);
    pack.SetU32(rules + 6 * CS::RULE_BYTES + CS::RULE_TYPE, Content::CONTENT_GUIDE_RULE_TYPE_SINGLE);
    pack.SetU32(rules + 6 * CS::RULE_BYTES + CS::RULE_WEIGHT, std::bit_cast<uint32_t>(1.0f));
    pack.SetLocalSlot(rules + 6 * CS::RULE_BYTES + CS::RULE_TARGET, single);
    // The record has the id 7 like those of Load, and the steps of Load are repeated from here on.
    // The listener's guide is left null, as no rotation counter is wanted.
    const uint32_t guide = pack.RecordOffset(
        pack.AddStandardRecord(CS::CONTENT_TYPE_GUIDE, 0, nullptr, 0, 7, nullptr, nullptr, CS::GUIDE_BYTES));
    pack.SetLocalSlot(guide + CS::GUIDE_ROOT, set);
    chartest::WriteGuideDefinition(pack, guide);
    ASSERT_TRUE(LoadContent());
    ASSERT_TRUE(JoinLocalPlayer(1, 40)->CreateCoreStats()->SetLevel(10));
    m_guide = &Context()->GetControlledPlayer()->GetContentDirectionMgr();
    m_guide->RegisterNotify(&m_heard);
    m_guide->OnCharacterDataComplete();
    // Taken before the delayed start, unlike in the tests that go through Load, because building
    // the cache at the start already walks the tree. One fault is allowed for the start and the
    // ticks together.
    const unsigned failures = DataCheckGetFailures();
    chartest::Advance(1000, 10);
    Tick(3);
    EXPECT_GE(m_heard.changes, 1);
    uint32_t id, second;
    m_guide->GetTargetContentIds(&id, &second);
    EXPECT_EQ(id, 1u);  // found within the walk's limit
    // The bound holds for the cache as well, which would otherwise gain entries for every path
    // walked.
    EXPECT_LE(m_guide->GetSearchCacheCount(), 4096u);
    EXPECT_EQ(DataCheckGetFailures() - failures, 1u);
}

TEST_F(CharCliGuide, TheChosenPointOfInterestMatchesABruteForceRanking) {
    // The fixed seed repeats the same world on every run with the same library. Libraries may turn
    // the seed into other places, which does no harm, since the expected winner is computed from
    // whatever was drawn.
    std::mt19937 random(83);
    std::uniform_real_distribution<float> place(-4000, 4000);
    std::uniform_int_distribution<int> level(1, 20);
    m_world.pois.clear();
    for (uint32_t id = 1; id <= 200; ++id)
        m_world.pois.push_back({id, 0, random() % 4 ? 1u : 2u, random() % 5 == 0,
                                {place(random), place(random), place(random), 0}, static_cast<float>(level(random))});
    // The character stands away from the origin, so a distance measured from the wrong place would
    // change the ranking.
    m_world.position = {100, -200, 0, 0};
    const uint32_t filter = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_POI, 0, 0, 0});
    const uint32_t withDone = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_POI, 0x1, 0, 0});
    // The filters have neither a kind nor an id, so all points compete. Flag 0x1 in the second one
    // also lets completed points in, which the loop repeats with completedToo.
    Load({.rules = {{.filter = filter}, {.filter = withDone}}});
    for (const uint32_t rule : {0u, 1u}) {
        const bool completedToo = rule == 1;
        // The ranking written out: level 10, range 0, the maximum ignored.
        uint32_t best = 0;
        float bestScore = -1;
        for (const GuidePoi& poi : m_world.pois) {
            if (poi.completed && !completedToo)
                continue;
            // With a range of 0 a point above level 10 is out entirely; it is not merely ranked
            // lower. Those left share the level part of 100, so distance and map decide among
            // them. A point 99 away scores 101 on map 1 and 100.5 on another map.
            if (poi.level > 10)
                continue;
            const float levelTerm = 1;  // at or below the level: range + 1
            const float dx = poi.position.x - 100, dy = poi.position.y + 200, dz = poi.position.z;
            float distanceTerm = 100 / (std::sqrt(dx * dx + dy * dy + dz * dz) + 1);
            if (poi.mapId != 1)
                distanceTerm *= 0.5f;
            const float score = levelTerm * 100 + distanceTerm;
            // The strict comparison keeps the earlier of two equal scores.
            if (score > bestScore)
                bestScore = score, best = poi.id;
        }
        CTargetObjectInfo out;
        // The filter is asked directly, past the cache and the rules, so the score compared is the
        // object's own and carries no rule weight.
        m_guide->EvaluateObjectFilter(FilterOf(rule), &out);
        ASSERT_TRUE(out.IsValid());
        EXPECT_EQ(out.contentId, best) << completedToo;
        EXPECT_NEAR(out.score, bestScore, 1e-3f);
    }
}

// A square outline of the half size around the centre.
std::vector<Coord2f> Square(float x, float y, float half) {
    // The corners run counterclockwise from the lower left. Callers must keep the returned vector
    // alive, because the world's records hold only a pointer to its points.
    return {{x - half, y - half}, {x + half, y - half}, {x + half, y + half}, {x - half, y + half}};
}

TEST(CharCliGuideObject, TasksMeasureIntoTheirAreaAndRefineTheirLevel) {
    const std::vector<Coord2f> area = Square(1000, 0, 100);
    const GuidePoint from = {0, 0, 0, 0};
    const struct {
        bool flagged, levelFlag, withArea;
        float distance, level;
    } cases[] = {
        {true, false, true, 1000, 10},    // flagged: straight to the marker
        {false, false, false, 1000, 10},  // no area
        {false, false, true, 900, 10},    // 200 behind, 1100 to the edge, less the 200
        {false, true, true, 900, 10.75f}, // 10 + 1 - 1 / (3 + 1)
    };
    // For a task with an area the line is started 200 behind the viewer, at x = -200. It meets the
    // edge at 900 after 1100, and taking off the 200 leaves 900. The last row raises the level by
    // 1 - 1 / (3 + 1), which stays below a whole level, so 10 becomes 10.75.
    for (const auto& c : cases) {
        // Leaving out the area means a count of 0. The pointer is still passed, so the count alone
        // decides whether there is an outline.
        const GuideTask task = {5, 51, false, c.flagged, 10, 3, {1000, 0, 0, 0}, 1, area.data(),
                                c.withArea ? static_cast<unsigned>(area.size()) : 0u};
        CTargetObjectInfo info;
        info.BuildTask(task, c.levelFlag, from, 1);
        ASSERT_TRUE(info.IsValid());
        EXPECT_EQ(info.GetType(), 6u);
        EXPECT_NEAR(info.distance, c.distance, 1e-2f) << c.flagged << c.withArea;
        EXPECT_FLOAT_EQ(info.minLevel, c.level);
        EXPECT_EQ(info.contentId, 5u);
        EXPECT_EQ(info.secondId, 51u);
    }
    // Standing in the area reads as being there.
    CTargetObjectInfo inside;
    // From x = 950 the line starts at 750 and meets the edge at 900 after 150. Less the 200 this
    // would be -50, and it has to end at 0.
    inside.BuildTask({5, 51, false, false, 10, 0, {1000, 0, 0, 0}, 1, area.data(), 4}, false, {950, 0, 0, 0}, 1);
    EXPECT_EQ(inside.distance, 0.0f);
}

TEST_F(CharCliGuide, TasksSectorsChallengesAndMarkersAreTheCandidatesTheirFlagsLetThrough) {
    const std::vector<Coord2f> area = Square(1000, 0, 100);
    const std::vector<Coord2f> far = Square(0, 2000, 100), near = Square(0, 500, 100), south = Square(0, -1000, 100);
    // Without flags, task 51 at 300 beats 52 at 900, and the two nearer ones are ruled out. Flag
    // 0x1 admits the completed 53 at 10, and flag 0x2 admits 61 of level 12 at 20. Each then wins
    // by being nearest.
    m_world.tasks = {
        {5, 51, false, true, 10, 0, {300, 0, 0, 0}, 1, nullptr, 0},
        {5, 52, false, false, 10, 0, {1000, 0, 0, 0}, 1, area.data(), 4},  // 900 into its area
        {5, 53, true, true, 10, 0, {10, 0, 0, 0}, 1, nullptr, 0},          // completed
        {6, 61, false, true, 12, 0, {20, 0, 0, 0}, 1, nullptr, 0},         // above the level
    };
    // Sector 71 would be nearest but is already known. Of the other two, 72 has its near edge 900
    // to the south and 70 has its near edge 1900 to the north.
    m_world.sectors = {
        {70, 0, 1, 10, false, far.data(), 4},
        {71, 1, 1, 10, true, near.data(), 4},  // known already
        {72, 2, 1, 10, false, south.data(), 4},
    };
    // The four refused challenges all lie nearer than number 80, which is 100 away. If one of the
    // conditions stopped being checked, its challenge would win and the test would fail.
    m_world.challenges = {
        {80, true, true, true, false, 10, {0, 100, 0, 3}, 1},
        {81, true, true, true, true, 10, {0, 10, 0, 0}, 1},    // acquired
        {82, true, false, true, false, 10, {0, 5, 0, 0}, 1},   // its sector unknown
        {83, true, true, false, false, 10, {0, 1, 0, 0}, 1},   // not on the world map
        {84, false, true, true, false, 10, {0, 2, 0, 0}, 1},   // no sector
    };
    // Without flags only value 2 at 400 is left. Flag 0x2 admits the unknown sector's value 1 at
    // 50, while value 4 is still too high in level. Adding 0x1 admits that one, and at 30 it wins.
    // The bits mean something else here than they do for tasks.
    m_world.mapMarkers = {
        {90, 1, {50, 0, 0, 0}, 1, true, false, 10},  // in a sector nobody knows
        {90, 2, {400, 0, 0, 0}, 1, false, false, 0},
        {91, 3, {1, 0, 0, 0}, 1, false, false, 0},   // another definition
        {90, 4, {30, 0, 0, 0}, 1, true, true, 14},   // in a known sector above the level
    };
    using F = chartest::GuideFilterDesc;
    const struct {
        F filter;
        uint32_t type, contentId, secondId;
    } cases[] = {
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION, 0, 0, 0}, 6, 5, 51},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION, 0x1, 0, 0}, 6, 5, 53},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_TASK_REGION, 0x2, 0, 0}, 6, 6, 61},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_SECTOR, 0, 0, 0}, 7, 72, 2},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_SKILL_CHALLENGE, 0, 0, 0}, 8, 80, 0},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER, 0, 0, 90}, 10, 90, 2},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER, 0x2, 0, 90}, 10, 90, 1},
        {{Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER, 0x3, 0, 90}, 10, 90, 4},
    };
    Set root;
    // One rule per case in the same order, so FilterOf takes the index of the case. Indices 3 and
    // 4 below are the sector and the challenge for this reason.
    for (const auto& c : cases)
        root.rules.push_back({.filter = chartest::WriteGuideFilter(m_content.pack, c.filter)});
    Load(root);
    for (uint32_t rule = 0; rule < std::size(cases); ++rule) {
        CTargetObjectInfo out;
        m_guide->EvaluateObjectFilter(FilterOf(rule), &out);
        ASSERT_TRUE(out.IsValid()) << rule;
        EXPECT_EQ(out.GetType(), cases[rule].type) << rule;
        EXPECT_EQ(out.contentId, cases[rule].contentId) << rule;
        EXPECT_EQ(out.secondId, cases[rule].secondId) << rule;
    }
    // The sector's place is its outline's nearest point at the character's
    // height; the challenge's its own on section 0.
    CTargetObjectInfo sector, challenge;
    // The outline of sector 72 spans y from -1100 to -900, so the nearest point to the origin is
    // at -900. The challenge was listed on section 3 and must come back on section 0.
    m_guide->EvaluateObjectFilter(FilterOf(3), &sector);
    EXPECT_FLOAT_EQ(sector.position.y, -900);
    EXPECT_FLOAT_EQ(sector.distance, 900);
    m_guide->EvaluateObjectFilter(FilterOf(4), &challenge);
    EXPECT_EQ(challenge.position.section, 0u);

    // Without candidates (the world side's default) none is a target.
    m_world.tasks.clear(), m_world.sectors.clear(), m_world.challenges.clear(), m_world.mapMarkers.clear();
    // The loaded content is untouched and the same filters are asked again. They must not hold on
    // to candidates from the earlier calls.
    for (uint32_t rule = 0; rule < std::size(cases); ++rule) {
        CTargetObjectInfo out;
        m_guide->EvaluateObjectFilter(FilterOf(rule), &out);
        EXPECT_FALSE(out.IsValid()) << rule;
    }
}

TEST_F(CharCliGuide, TheChosenMarkerMatchesABruteForceRanking) {
    std::mt19937 random(84);
    std::uniform_real_distribution<float> place(-4000, 4000);
    std::uniform_int_distribution<int> level(1, 20);
    // About one marker in six belongs to another definition, one in four lies on another map, and
    // sector and level vary as well. This gives the filter every reason for a refusal and for a
    // lower score in one list.
    for (uint32_t value = 1; value <= 200; ++value)
        m_world.mapMarkers.push_back({random() % 6 ? 90u : 91u, value, {place(random), place(random), place(random), 0},
                                      random() % 4 ? 1u : 2u, random() % 2 == 0, random() % 3 != 0,
                                      static_cast<float>(level(random))});
    m_world.position = {100, -200, 0, 0};
    Load({.rules = {{.filter = chartest::WriteGuideFilter(m_content.pack,
                                                          {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_MARKER, 0, 0, 90})}}});
    // The ranking written out: level 10, range 0, the maximum ignored; a
    // marker in an unknown sector is out, one outside sectors has level 0.
    uint32_t best = 0;
    float bestScore = -1;
    for (const GuideMarker& marker : m_world.mapMarkers) {
        if (marker.definitionId != 90 || (marker.inSector && !marker.sectorKnown))
            continue;
        // The level drawn for a marker outside a sector must be ignored. Taking it as it is would
        // wrongly rule out such markers above level 10.
        const float minimum = marker.inSector ? marker.level : 0;
        if (minimum > 10)
            continue;
        const float dx = marker.position.x - 100, dy = marker.position.y + 200, dz = marker.position.z;
        float distanceTerm = 100 / (std::sqrt(dx * dx + dy * dy + dz * dz) + 1);
        if (marker.mapId != 1)
            distanceTerm *= 0.5f;
        // The level part is 1 times 100 for all that are left, so the score lies between 100 and
        // 200 and the distance decides. The first of two equal ones stays.
        if (100 + distanceTerm > bestScore)
            bestScore = 100 + distanceTerm, best = marker.value;
    }
    CTargetObjectInfo out;
    m_guide->EvaluateObjectFilter(FilterOf(0), &out);
    ASSERT_TRUE(out.IsValid());
    // Markers of one definition share the content id 90, so the winner is told apart by its second
    // id, the value.
    EXPECT_EQ(out.secondId, best);
    EXPECT_NEAR(out.score, bestScore, 1e-3f);
}

TEST_F(CharCliGuide, TheMapTravelTableAndTheMapFilter) {
    const Guid step = chartest::QuestStepGuid(501);
    m_world.maps = {
        {1, 5, 0x4, 0, 1, 15, false},   // the current map
        {2, 5, 0x4, 0, 5, 12, false},   // a neighbour
        {3, 5, 0x4, 0, 5, 12, false},   // beyond 2
        {4, 5, 0x4, 0x100, 1, 80, false},  // excluded
        {5, 3, 0x4, 0, 1, 80, false},   // not a target type
        {6, 5, 0x4, 0, 1, 12, true},    // completed neighbour
        {8, 5, 0x4, 0, 1, 12, false},   // behind a story step
        {9, 5, 0x4, 0x8, 1, 12, false}, // a special map
    };
    // Map 2 is listed twice on purpose and must become one candidate. Maps 4 and 5 are listed too,
    // so that their absence from the table comes from their flags and type and not from the
    // layout.
    m_world.layout = {1, 2, 3, 4, 5, 6, 8, 9, 2};
    // Two connections lead to map 2, one 1000 and one 300 away, so a choice has to be made between
    // exits. The connection to map 8 depends on a story step.
    m_world.connections = {
        {2, 0, {}, {1000, 0, 0}},
        {2, 0, {}, {-300, 0, 0}},
        {6, 0, {}, {50, 0, 0}},
        {8, GUIDE_CONNECTION_FLAG_STEP, step, {10, 0, 0}},
        {9, 0, {}, {20, 0, 0}},
    };
    // The route to map 3 goes through map 2 and costs 2500, counted from the character, whose way
    // to the exit is 300; the table keeps 2200. The route to map 8 points into the vector of
    // connections, so nothing may be added to that vector after this line.
    m_world.routes = {{3, {2, 2500, {-300, 0, 0, 0}}}, {8, {8, 99, {}}, &m_world.connections[3]}};
    const uint32_t anyMap = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP});
    const uint32_t beyond = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP, 0x8 | 0x4});
    const uint32_t special = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP, 0x20});
    Load({.rules = {{.filter = anyMap}, {.filter = beyond}, {.filter = special}}});

    EXPECT_EQ(m_guide->GetCandidateMapCount(), 6u);  // 1, 2, 3, 6, 8, 9 once each
    struct Row {
        uint32_t map;
        int32_t cost;
        unsigned points;
    } rows[] = {{2, 0, 2}, {3, 2200, 2}, {6, 0, 1}, {8, -1, 0}, {9, 0, 1}};
    // A cost of 0 is a direct neighbour and -1 a map that cannot be reached, which also has no
    // points. A map refused as a candidate has no row at all and gives null, so the two cases can
    // be told apart.
    for (const Row& row : rows) {
        const ContentDirection::CMapTravelInfo* info = m_guide->GetMapTravelInfo(row.map);
        ASSERT_NE(info, nullptr) << row.map;
        EXPECT_EQ(info->cost, row.cost) << row.map;  // the route cost less the way to its exit
        EXPECT_EQ(info->points.Count(), row.points) << row.map;
    }
    EXPECT_EQ(m_guide->GetMapTravelInfo(4), nullptr);
    EXPECT_EQ(m_guide->GetMapTravelInfo(1)->cost, -1);  // the current map is never routed to

    CTargetObjectInfo out;
    m_guide->EvaluateObjectFilter(FilterOf(0), &out);
    ASSERT_TRUE(out.IsValid());
    EXPECT_EQ(out.contentId, 2u);  // not the completed, the far, the special or the closed one
    EXPECT_EQ(out.position.x, -300);  // its nearest exit
    EXPECT_EQ(out.GetType(), 3u);
    // Flags 0x8 and 0x4 together let completed and more distant maps in. Map 6 then wins with its
    // exit 50 away, against 300 for map 2.
    m_guide->EvaluateObjectFilter(FilterOf(1), &out);
    EXPECT_EQ(out.contentId, 6u);  // completed and direct ranks before map 2 by its score, before 3 by travel
    m_guide->EvaluateObjectFilter(FilterOf(2), &out);
    EXPECT_EQ(out.contentId, 9u);
}

// Follows one guide through its life: waiting for the start, a first target, an event that takes
// over, its replacement and withdrawal, and switching off. The steps build on each other, so their
// order matters.
TEST_F(CharCliGuide, TheGuideInstallsItsTargetOnTheTimersAndMarksIt) {
    const uint32_t event = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_EVENT});
    const uint32_t p1 = Poi(1);
    // The event rule comes first. While no event is known it yields nothing and the set falls
    // through to the point of interest.
    Load({.rules = {{.filter = event}, {.filter = p1}}}, 0, 0, false);
    // Nothing before the delayed start, even on a refresh.
    m_guide->Refresh(false);
    chartest::Advance(990, 10);
    EXPECT_EQ(m_heard.changes, 0);
    EXPECT_EQ(m_guide->GetSearchCacheCount(), 0u);
    EXPECT_EQ(m_guide->GetTargetDebugText(), "none");
    chartest::Advance(10, 10);
    // The start itself only builds the cache, one entry for each of the two filters. It takes two
    // more ticks to fill them, and the first notification comes at the end of that pass.
    EXPECT_EQ(m_guide->GetSearchCacheCount(), 2u);
    Tick(2);
    EXPECT_EQ(m_heard.changes, 1);
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
    EXPECT_NEAR(m_guide->GetTargetDistance(), 100, 1e-3f);
    const Coord3f east = m_guide->GetTargetDirection();
    EXPECT_NEAR(east.x, 1, 1e-6f);
    EXPECT_NE(m_guide->GetTargetDebugText().find("[E]"), std::string::npos);
    EXPECT_TRUE(m_world.markers.empty());  // a point of interest has its own map marker

    // The server names an event: it wins from the next pass and is marked.
    ASSERT_TRUE(Feed(Event(30, {0, -700, 0, 0})));
    Tick(2);
    EXPECT_EQ(m_guide->GetTargetObjectType(), 9u);
    ASSERT_EQ(m_world.markers.size(), 1u);
    EXPECT_EQ(m_world.markers[0].type, 9u);
    EXPECT_NE(m_guide->GetTargetDebugText().find("[S]"), std::string::npos);
    // The same event again keeps it; another one drops it at once.
    ASSERT_TRUE(Feed(Event(30, {0, -700, 0, 0})));
    EXPECT_EQ(m_guide->GetTargetObjectType(), 9u);
    ASSERT_TRUE(Feed(Event(31, {0, 900, 0, 0})));
    // OBJECT_TYPES, one past the last type, stands for no target. The type is read before any
    // tick, so the drop must happen while the message is handled.
    EXPECT_EQ(m_guide->GetTargetObjectType(), ContentDirection::OBJECT_TYPES);
    Tick(2);
    EXPECT_EQ(m_guide->GetTargetObjectType(), 9u);
    EXPECT_NE(m_guide->GetTargetDebugText().find("content ID: 31"), std::string::npos);
    // Message 141 takes the event away. The next pass falls through to the point of interest, and
    // the marker placed for the event must go with it.
    ASSERT_TRUE(Feed(MsgPeerWriter(141)));
    Tick(2);
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
    EXPECT_TRUE(m_world.markers.empty());

    // Switched off: no target, no evaluation.
    const int changes = m_heard.changes;
    m_guide->Refresh(true);
    Tick(10);
    EXPECT_EQ(m_heard.changes, changes);
    EXPECT_EQ(m_guide->GetTargetObjectType(), ContentDirection::OBJECT_TYPES);
    EXPECT_FALSE(m_guide->IsActive());
}

// The override store as the interface context keeps it: two plain values.
struct CTestOverrideStore final : IContentGuideOverrideStore {
    uint32_t GetOverrideGuideId() const override { return id; }
    float GetOverrideSeconds() const override { return seconds; }
    void StoreOverride(uint32_t guideId, float value) override { id = guideId, seconds = value; }
    uint32_t id = 0;
    float seconds = 0;
};

// A guide chosen for a while is tried first until its time ends, and its
// id and time outlive the manager: the next one restores it when time was
// left, and forgets it when none was.
TEST_F(CharCliGuide, AnOverrideGuideLeadsForItsTimeAndOutlivesTheManager) {
    CTestOverrideStore store;
    CharCliSetContentGuideOverrideStore(&store);
    // Guide 8 has to be in the pack before Load, although the definition names guide 7. Nothing
    // chooses it until it is set as the override.
    chartest::WriteGuideRecord(m_content.pack, 8, {.rules = {{.filter = Poi(3)}}});
    Load({.rules = {{.filter = Poi(1)}}});
    Tick(4);
    uint32_t contentId = 0, secondId = 0;
    m_guide->GetTargetContentIds(&contentId, &secondId);
    EXPECT_EQ(contentId, 1u);
    const void* override = ContentContext()->FindByDataId(GS::CONTENT_TYPE_GUIDE, 8);
    ASSERT_NE(override, nullptr);

    // Id and time are written to the store at once, not only when the manager goes, so the checks
    // follow without a tick.
    m_guide->SetOverrideGuide(override, 2.5f);
    EXPECT_EQ(store.id, 8u);
    EXPECT_FLOAT_EQ(store.seconds, 2.5f);
    Tick(4);
    m_guide->GetTargetContentIds(&contentId, &secondId);
    EXPECT_EQ(contentId, 3u);
    {
        // Time left: another manager (the next character's) takes it up.
        CContentDirectionMgr next(Context()->GetControlledPlayer());
        EXPECT_EQ(next.GetOverrideGuide(), override);
    }
    // The followed character going leaves the time it has left in the store.
    CCharacter* character = Context()->GetControlledCharacter();
    ASSERT_EQ(m_guide->GetFollowedCharacter(), character);
    // Cleared by hand, so the value found after the removal must have been written by the removal
    // and cannot be left over from setting the override.
    store.seconds = 0;
    Context()->CharacterRemove(character);
    EXPECT_EQ(m_guide->GetFollowedCharacter(), nullptr);
    EXPECT_EQ(store.id, 8u);
    // Four ticks of 30 ms have passed, so 2.5 - 0.12 = 2.38 seconds are left. The tolerance covers
    // one clock step of 10 ms.
    EXPECT_NEAR(store.seconds, 2.5f - 4 * 0.03f, 0.011f);
    // This is more than the 2.38 seconds left, so the override ends during it, even though no
    // character is followed. The store must be emptied and the definition's own guide lead again.
    chartest::Advance(2500, 10);
    EXPECT_EQ(m_guide->GetOverrideGuide(), nullptr);
    EXPECT_EQ(store.id, 0u);
    EXPECT_FLOAT_EQ(store.seconds, 0);
    Tick(4);
    m_guide->GetTargetContentIds(&contentId, &secondId);
    EXPECT_EQ(contentId, 1u);

    // An id stored without time, or naming no guide, is forgotten.
    for (const auto& [id, seconds] : {std::pair{8u, 0.0f}, {99u, 5.0f}}) {
        // The first pair names a real guide with no time left, the second has time but names a
        // guide that does not exist. Reading the store happens in the constructor, so creating a
        // manager is enough for the check.
        store.id = id, store.seconds = seconds;
        CContentDirectionMgr next(Context()->GetControlledPlayer());
        EXPECT_EQ(next.GetOverrideGuide(), nullptr) << id;
        EXPECT_EQ(store.id, 0u) << id;
    }
    // Ended by the caller.
    m_guide->SetOverrideGuide(override, 10);
    m_guide->SetOverrideGuide(nullptr, 0);
    EXPECT_EQ(store.id, 0u);
    EXPECT_EQ(m_guide->GetOverrideGuide(), nullptr);
}

// The guide measures from whichever character the context controls.
TEST_F(CharCliGuide, TheGuideFollowsTheControlledCharacter) {
    Load({.rules = {{.filter = Poi(1)}}});
    CCharacter* hero = Context()->GetControlledCharacter();
    ASSERT_EQ(m_guide->GetFollowedCharacter(), hero);
    // The character stays in the context and only loses control, so the guide must let go of it
    // and pick up the same one later. Removing the character is covered in the test above.
    Context()->SetControlledCharacter(nullptr);
    EXPECT_EQ(m_guide->GetFollowedCharacter(), nullptr);
    Context()->SetControlledCharacter(hero);
    EXPECT_EQ(m_guide->GetFollowedCharacter(), hero);
}

TEST_F(CharCliGuide, TheTargetTextFollowsTheRulesDisplayKind) {
    const uint32_t p1 = Poi(1), p2 = Poi(2);
    const uint32_t nothing = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_NONE});
    // One rule per case, each under a mask bit of its own.
    struct Case {
        Rule rule;
        const char* text;  // its notation; null: no text
    };
    // Kind 0 shows the rule's text as it is, and without a text there is none. Kind 1 shows a name
    // of the target. Kind 2 puts the target's name into the rule's text as c1, with a general text
    // in place of a missing name. The last row has a target of type 0, which appears as n1.
    const Case cases[] = {
        {{.filter = p1, .display = 0, .text = 500}, "{500}"},
        {{.filter = p1, .display = 0}, nullptr},
        {{.filter = p1, .display = 1}, "{901}"},  // the alternative name, as the world has it
        {{.filter = p1, .display = 2, .text = 501}, "{501 c1=({801})}"},
        {{.filter = p2, .display = 2, .text = 501}, "{501 c1=({179817})}"},  // no name of its own
        {{.filter = nothing, .display = 1}, "{49787 s1=\"INVALID OBJECT TYPE: \"}{49780 n1=0}"},
    };
    Set root;
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        root.rules.push_back(cases[i].rule);
        // Each rule gets one bit, so the mask can leave exactly one case enabled while all of them
        // sit in the same root.
        root.rules.back().mask = 1u << i;
    }
    Load(root);
    EXPECT_EQ(m_guide->GetTargetText().words, nullptr);  // no target yet
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        // All bits are cleared first, because SetRuleMask changes just the bits it is given and
        // the previous case would otherwise stay enabled.
        m_guide->SetRuleMask(0xFFFFFFFF, false);
        m_guide->SetRuleMask(1u << i, true);
        Tick(4);  // a pass over the three filters, then the choice
        ASSERT_NE(m_guide->GetCurrentRule(), nullptr) << i;
        const TextCoded text = m_guide->GetTargetText();
        if (!cases[i].text) {
            // The rule was chosen, as the check above shows, and it still has no text. This is
            // told apart from having no target at all.
            EXPECT_EQ(text.words, nullptr) << i;
            continue;
        }
        TArray<char16_t> out;
        ASSERT_NE(text.words, nullptr) << i;
        TextNotationFormat(text.words, 128, &out);
        EXPECT_EQ(std::string(out.Data(), out.Data() + StrLen(out.Data())), cases[i].text) << i;
    }
}

TEST_F(CharCliGuide, TheServersCompleteCharacterDataStartTheControlledPlayersGuide) {
    // Load is told not to wait and to send message 316 in place of the direct call. That the guide
    // starts at all shows that the message reaches the manager of the controlled player.
    Load({.rules = {{.filter = Poi(1)}}}, 0, 0, false, true);
    chartest::Advance(990, 10);
    EXPECT_EQ(m_guide->GetSearchCacheCount(), 0u);  // the start waits a second
    chartest::Advance(10, 10);
    Tick(2);
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
}

TEST_F(CharCliGuide, TheBeaconIsTheNearestPlaceThatHoldsTheCharacter) {
    namespace GS = CharGuideSchema;
    const uint32_t beacon = chartest::WriteGuideFilter(m_content.pack, {Content::CONTENT_GUIDE_OBJECT_FILTER_MAP_BEACON});
    // 0 a wide sphere; 1 a cylinder 200 high to its east; 2 a small sphere
    // on 0's centre (equal measures: the later wins); 3 a shape of no kind,
    // which ends the search with what was found.
    Load({.rules = {{.filter = beacon, .display = 1}}}, 0, 0, true, false,
         {{GS::BEACON_SHAPE_SPHERE, 0, 0, 0, 1000},
          {GS::BEACON_SHAPE_CYLINDER, 100, 0, 0, 500, 200},
          {GS::BEACON_SHAPE_SPHERE, 0, 0, 0, 50, 0, 702},
          {9, 0, 0, 0, 1e6f}});
    struct Case {
        GuidePoint at;
        int beacon;  // -1: none
    } cases[] = {{{0, 0, 0, 0}, 2}, {{100, 0, 50, 0}, 1}, {{100, 0, 150, 0}, 0}, {{5000, 0, 0, 0}, -1}};
    // At the origin beacons 0 and 2 both measure 0 and the later one wins. At height 50 the
    // cylinder's axis is nearest. At 150 the cylinder no longer holds the character, so its 200
    // are not counted upwards from its point, and the wide sphere is left. At 5000 all are out of
    // reach.
    for (const Case& c : cases) {
        m_world.position = c.at;
        const unsigned failures = DataCheckGetFailures();
        CTargetObjectInfo out;
        m_guide->EvaluateObjectFilter(FilterOf(0), &out);
        // The shape without a kind is reached in every search, also in the one that finds nothing.
        // It is counted each time, unlike the rotation fault, which is logged once.
        EXPECT_EQ(DataCheckGetFailures() - failures, 1u) << c.at.x;  // shape 9, each search
        EXPECT_EQ(out.IsValid(), c.beacon >= 0) << c.at.x;
        if (c.beacon < 0)
            continue;
        EXPECT_EQ(out.GetType(), 11u);
        // The content id of a beacon is its index in the definition's list, so reordering the
        // beacons changes the expected numbers.
        EXPECT_EQ(out.contentId, static_cast<uint32_t>(c.beacon)) << c.at.x;
    }
    // Named by the beacon's own text.
    m_world.position = {0, 0, 0, 0};
    Tick(2);
    ASSERT_EQ(m_guide->GetTargetObjectType(), 11u);
    TArray<char16_t> out;
    TextNotationFormat(m_guide->GetTargetText().words, 64, &out);
    EXPECT_EQ(std::string(out.Data(), out.Data() + StrLen(out.Data())), "{702}");
}

TEST_F(CharCliGuide, AChangedPointOfInterestThatIsTheTargetIsEvaluatedAgain) {
    Load({.rules = {{.filter = Poi(1)}}});
    Tick(2);
    ASSERT_EQ(m_guide->GetTargetObjectType(), 5u);
    m_guide->OnPointOfInterestChanged(2);  // another one: nothing
    m_guide->OnSectorChanged(1);           // not a sector target
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
    // The entry at index 0 is the point with id 1, the current target. Its state changes in the
    // world first and the guide is told afterwards, so the new evaluation finds the new state.
    m_world.pois[0].completed = true;  // the context completed it
    m_guide->OnPointOfInterestChanged(1);
    EXPECT_EQ(m_guide->GetTargetObjectType(), ContentDirection::OBJECT_TYPES);
    Tick(2);  // back with what the context says of it now
    // A filter that names its point by id still returns it when it is completed. The filter over
    // all points in the ranking test leaves such points out unless flag 0x1 is set.
    EXPECT_EQ(m_guide->GetTargetObjectType(), 5u);
    EXPECT_TRUE(m_guide->GetCurrentTarget().IsCompleted());
}

TEST_F(CharCliGuide, AnInactiveGuideKeepsTellingThatThereIsNoTarget) {
    // Set before Load, so the guide is already inactive when its delayed start comes and it caches
    // no filter.
    m_world.suppressed = true;
    Load({.rules = {{.filter = Poi(1)}}});
    Tick(3);
    EXPECT_EQ(m_guide->GetSearchCacheCount(), 0u);
    EXPECT_EQ(m_heard.changes, 3);  // an empty cache completes a pass every tick
    EXPECT_EQ(m_guide->GetTargetObjectType(), ContentDirection::OBJECT_TYPES);
}

TEST_F(CharCliGuide, ADefinitionSwitchedOffHasNoGuide) {
    Load({.rules = {{.filter = Poi(1)}}}, 0, GS::DEF_FLAG_OFF);
    Tick(5);
    // Without a guide there are no passes and so no notifications. This differs from the
    // suppressed guide above, which has its rules and goes on notifying.
    EXPECT_EQ(m_guide->GetGuide(), nullptr);
    EXPECT_EQ(m_heard.changes, 0);
    EXPECT_EQ(m_guide->GetTargetObjectType(), ContentDirection::OBJECT_TYPES);
}

TEST_F(CharCliGuide, TheRuleOptionSelectsTheMask) {
    Load({.rules = {{.filter = Poi(1)}}});
    // The option is the index into this table. Mask 0x7EF is all eleven bits without bit 4, and
    // 0x72F also lacks bits 6 and 7. Options 0 and 4 both allow everything.
    const uint32_t masks[] = {0x7FF, 0, 0x7EF, 0x72F, 0x7FF};
    for (uint32_t option = 0; option < 5; ++option) {
        m_guide->SetRuleOption(option);
        // The bits are tested one at a time, so a wrong mask names the option and the bit that
        // differ.
        for (uint32_t bit = 0; bit < 11; ++bit)
            EXPECT_EQ(m_guide->TestRuleMask(1u << bit), (masks[option] >> bit & 1) != 0) << option << " " << bit;
    }
}

}  // namespace
