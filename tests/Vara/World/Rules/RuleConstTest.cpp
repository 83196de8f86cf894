// The shared game rules: the magic-find tiers over the content's table and
// over tables of values, the mode overrides, trait availability, and the
// event scale with and without the map's thirds flag.

#include <gtest/gtest.h>

#include "Vara/Content/Content.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Rules/RuleConst.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace RuleConstTests {

// Checks the shared rules at their boundaries, first as plain arithmetic on tables held in
// vectors, then through loaded content. The fixture writes three maps, one magic-find table and
// two traits into a pack. Tests that depend on the game mode or on map flags enter a map first,
// because those rules take no map argument and read the current one. The instance scale stands
// apart: it comes from a query installed by the caller.
constexpr uint32_t PLAIN_MAP = 10;
constexpr uint32_t THIRDS_MAP = 11;  // flag bit 11
constexpr uint32_t PVP_MAP = 12;
constexpr uint32_t TRAIT_TYPE = 290;

struct Tier {
    uint32_t tier, progress, span;
    bool operator==(const Tier&) const = default;
};

// The outputs start at 99, so one that the rule leaves unwritten shows up in the comparison. The
// return value must equal the span output.
Tier TierOf(const std::vector<uint32_t>& table, uint32_t points) {
    Tier t{99, 99, 99};
    const uint32_t result =
        RuleMagicFindTierOf(table.data(), static_cast<uint32_t>(table.size()), points, &t.tier, &t.progress, &t.span);
    EXPECT_EQ(result, t.span);
    return t;
}

TEST(RuleMagicFindTiers, PointsFallIntoTheFirstTierWhoseThresholdTheyStayBelow) {
    const std::vector<uint32_t> table = {100, 250, 500, 1000, 2000};
    struct Case {
        uint32_t points;
        Tier expected;
    };
    // Progress counts from the threshold that opened the tier, and span is the distance to the
    // next: 249 lies in tier 1, 149 past 100, with a span of 250 - 100 = 150. Past the last
    // threshold the tier equals the table size and the span is 0, but progress keeps growing.
    const Case cases[] = {
        {0, {0, 0, 100}},       {99, {0, 99, 100}},     {100, {1, 0, 150}},  // a threshold opens the next tier
        {249, {1, 149, 150}},   {250, {2, 0, 250}},     {999, {3, 499, 500}},
        {1999, {4, 999, 1000}}, {2000, {5, 0, 0}},      {0xFFFFFFFF, {5, 0xFFFFFFFF - 2000, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TierOf(table, c.points), c.expected) << c.points;
    // Every tier count finds the same answer as a walk would.
    for (uint32_t count = 1; count <= 9; ++count) {
        std::vector<uint32_t> steps;
        for (uint32_t i = 0; i < count; ++i)
            steps.push_back(10 * (i + 1));
        // Running to 100 passes the largest last threshold, 90, so every table size is also tested
        // beyond its end. A point count equal to a step belongs to the next tier: with three
        // steps, 20 points walk past 10 and 20 and give tier 2.
        for (uint32_t points = 0; points <= 100; ++points) {
            uint32_t walk = 0;
            while (walk < count && points >= steps[walk])
                ++walk;
            EXPECT_EQ(TierOf(steps, points).tier, walk) << count << " tiers, " << points << " points";
        }
    }
    // Outputs may be left out; an empty table is damaged content.
    EXPECT_EQ(RuleMagicFindTierOf(table.data(), 5, 300, nullptr, nullptr, nullptr), 250u);
    // With no thresholds progress is 0 as well; the 300 points are not carried over as they would
    // be past the end of a real table.
    EXPECT_EQ(TierOf({}, 300), (Tier{0, 0, 0}));
}

class RuleConstTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_MAP);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_CONFIGURATION);
        pack.SetStandardTypeInfo(TRAIT_TYPE);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // The first element is spelled std::tuple because it alone fixes the element type of the
        // list; the braced ones convert to it. Only THIRDS_MAP has flag bit 11, and only PVP_MAP
        // has the PvP type.
        for (const auto& [id, flags, pvp] : {std::tuple{PLAIN_MAP, 0u, MissionMap::PVP_TYPES},
                                             {THIRDS_MAP, 1u << 11, MissionMap::PVP_TYPES},
                                             {PVP_MAP, 0u, MissionMap::PVP_TYPE_PVP}}) {
            const Guid guid = MakeGuid(0x4D00 + id);
            const uint32_t map = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &guid, 0, id,
                                                                          nullptr, nullptr, MapLayoutSchema::MAP_DEF_BYTES));
            pack.SetU32(map + MissionMap::MAP_DEF_TYPE, 5);
            pack.SetU32(map + MissionMap::MAP_DEF_FLAGS, flags);
            pack.SetU32(map + MissionMap::MAP_DEF_PVP_TYPE, pvp);
        }
        // This record is marked by the table's guid and has data id 0, while the traits below have
        // no guid and are looked up by data id.
        const uint32_t table = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_CONFIGURATION, ns,
                                                                        &RULE_MAGIC_FIND_TABLE_GUID, 0, 0, nullptr,
                                                                        nullptr, ContentSchema::CONFIG_RECORD_BYTES));
        // The value cell begins with its kind, and the payload follows 8 bytes later. The payload
        // holds the slot to the thresholds 1000, 2000 and 3000 and their count, which must match
        // the block added here.
        const uint32_t cell = table + ContentSchema::CONFIG_RECORD_VALUE;
        const uint32_t payload = cell + 8;
        const uint32_t thresholds = pack.AddBytes(4 * 3);
        for (uint32_t i = 0; i < 3; ++i)
            pack.SetU32(thresholds + 4 * i, 1000 * (i + 1));
        pack.SetU32(cell, RULE_MAGIC_FIND_TABLE_KIND);
        pack.SetLocalSlot(payload + RULE_MAGIC_FIND_TABLE_SLOT, thresholds);
        pack.SetU32(payload + RULE_MAGIC_FIND_TABLE_COUNT, 3);
        for (uint32_t id : {3u, 40u})
            pack.AddStandardRecord(TRAIT_TYPE, ns, nullptr, 0, id, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static void EnterMap(uint32_t mapId) { MissionClientContext()->EnterMap(1, mapId, 1, 0, false, false); }
};

TEST_F(RuleConstTest, TheAccountTierReadsTheContentsTable) {
    uint32_t tier = 0, progress = 0, span = 0;
    // 2500 has passed 1000 and 2000, so it is in tier 2, 500 points in, with 1000 between the
    // thresholds. At 3000 the table is used up, which gives tier 3 and a span of 0.
    EXPECT_EQ(RuleGetAccountMagicFindTier(2500, &tier, &progress, &span), 1000u);
    EXPECT_EQ((Tier{tier, progress, span}), (Tier{2, 500, 1000}));
    EXPECT_EQ(RuleGetAccountMagicFindTier(3000, &tier, nullptr, nullptr), 0u);
    EXPECT_EQ(tier, 3u);
}

TEST_F(RuleConstTest, ModeOverridesAndTraitsFollowTheCurrentMapsGameMode) {
    const void* trait3 = ContentContext()->FindByDataId(TRAIT_TYPE, 3);
    const void* trait40 = ContentContext()->FindByDataId(TRAIT_TYPE, 40);
    ASSERT_TRUE(trait3 && trait40);
    TBitArray unlocked;
    // The bit index is the trait's data id, so trait 3 is unlocked and trait 40 stays locked.
    unlocked.Set(3);
    struct Case {
        uint32_t map;
        uint32_t level, itemValue;
        bool lockedTraitAvailable;
    };
    // Without the account context, flag 47 reads clear.
    for (const Case& c : {Case{PLAIN_MAP, 0, 8, false}, Case{PVP_MAP, 80, 5, true}}) {
        EnterMap(c.map);
        EXPECT_EQ(RuleGetModeLevel(), c.level) << c.map;
        EXPECT_EQ(RuleGetModeItemValue(), c.itemValue) << c.map;
        EXPECT_TRUE(RuleIsTraitAvailable(unlocked, trait3)) << c.map;
        EXPECT_EQ(RuleIsTraitAvailable(unlocked, trait40), c.lockedTraitAvailable) << c.map;
    }
}

TEST_F(RuleConstTest, TheEventScaleHalvesTheCountAndTakesAThirdOnMapsWithTheFlag) {
    struct Case {
        uint32_t map, count, mode, scale;
    };
    // The scale is half the count, rounded down, plus 1, and it stops at 6: 9 gives 4 + 1 = 5,
    // while 10 and 500 both give 6. Modes 1 and 3 give 1 whatever the count. With the thirds flag
    // the count is divided by 3 before the limit applies, so 30 becomes 10 and still reaches 6,
    // and 5 becomes 1 and gives 1.
    const Case cases[] = {
        {PLAIN_MAP, 0, 0, 1},  {PLAIN_MAP, 1, 0, 1},   {PLAIN_MAP, 2, 0, 2},  {PLAIN_MAP, 9, 2, 5},
        {PLAIN_MAP, 10, 0, 6}, {PLAIN_MAP, 500, 2, 6}, {PLAIN_MAP, 10, 1, 1}, {PLAIN_MAP, 10, 3, 1},
        {THIRDS_MAP, 30, 0, 6}, {THIRDS_MAP, 5, 0, 1}, {THIRDS_MAP, 6, 2, 2},
    };
    for (const Case& c : cases) {
        EnterMap(c.map);
        EXPECT_EQ(RuleGetEventScale(c.count, c.mode), c.scale) << c.map << " " << c.count << " " << c.mode;
    }
}

TEST_F(RuleConstTest, TheInstanceScaleComesFromTheInstalledQuery) {
    EXPECT_EQ(RuleGetInstanceScale(), 0u);
    RuleSetInstanceScaleQuery([] { return 17u; });
    EXPECT_EQ(RuleGetInstanceScale(), 17u);
    // The query is not tied to the fixture, so it has to be cleared here. Left installed, it would
    // answer 17 in later tests and break the first check of this one on a repeated run.
    RuleSetInstanceScaleQuery(nullptr);
}

}  // namespace RuleConstTests
