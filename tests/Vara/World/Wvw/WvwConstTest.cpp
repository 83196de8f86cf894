// The WvW constants: map indexes of map types, rank clamping against the
// configured maximum, the experience tables' examples, the legacy worlds,
// the borderland texts and upgrade tiers, with content of their own.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace WvwConstTests {

// Each test runs against a content pack that the fixture builds in memory, writes out and loads,
// so the expected results trace back to values set in SetUp. The pack holds four maps,
// configuration records naming two of them, an upgrade line, a maximum rank and the legacy worlds.
// The tests then call the free WvwConst functions, passing in map definitions or tier records
// looked up in the loaded content. Changing an id or number in the pack therefore means changing
// the expectations that depend on it.
constexpr uint32_t HUB_MAP = 30, OTHER_MAP = 31, TYPE_13_MAP = 32, RED_HOME_MAP = 33;
constexpr uint32_t UPGRADE_LINE = 5;

class WvwConstTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {30u, 67u, WVW_CONTENT_TYPE_WORLD, Content::CONTENT_TYPE_INTEGER, Content::CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Two maps share type 15 but only HUB_MAP gets a configuration, and the type 13 map gets
        // none. This separates a matching type from a configured map.
        const uint32_t maps[][2] = {{HUB_MAP, 15}, {OTHER_MAP, 15}, {TYPE_13_MAP, 13}, {RED_HOME_MAP, 12}};
        for (const auto& [id, type] : maps) {
            const Guid guid = MakeGuid(0x3000 + id);
            m_mapOffsets.push_back(pack.RecordOffset(pack.AddStandardRecord(30, ns, &guid, 0, id, nullptr, nullptr, 48)));
            pack.SetU32(m_mapOffsets.back() + MissionMap::MAP_DEF_TYPE, type);
        }
        // The hub's configuration names the hub map.
        const uint32_t hub = pack.RecordOffset(AddConfig(&pack, ns, 639, ContentValueInit(Content::CONTENT_TYPE_MAP)));
        pack.SetU32(hub + ContentSchema::CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_MAP);
        // The value starts with its content type, and the reference to the map record sits 8 bytes
        // in. Both have to be set for the configuration to lead to the map.
        pack.SetLocalSlot(hub + ContentSchema::CONFIG_RECORD_VALUE + 8, m_mapOffsets[0]);
        // Index 1 (type 12), red's home map.
        const uint32_t red = pack.RecordOffset(AddConfig(&pack, ns, 641, ContentValueInit(Content::CONTENT_TYPE_MAP)));
        pack.SetU32(red + ContentSchema::CONFIG_RECORD_VALUE, Content::CONTENT_TYPE_MAP);
        pack.SetLocalSlot(red + ContentSchema::CONFIG_RECORD_VALUE + 8, m_mapOffsets[3]);
        // An upgrade line of two tiers, their first words 11 and 12.
        const uint32_t line = pack.RecordOffset(
            pack.AddStandardRecord(67, ns, nullptr, 0, UPGRADE_LINE, nullptr, nullptr, WvwSchema::UPGRADE_LINE_BYTES));
        // The tiers lie back to back, so the second begins UPGRADE_TIER_BYTES after the first.
        // Tier n holds 10 + n, which the tier test relies on.
        const uint32_t tiers = pack.AddBytes(2 * WvwSchema::UPGRADE_TIER_BYTES);
        pack.SetU32(tiers, 11);
        pack.SetU32(tiers + WvwSchema::UPGRADE_TIER_BYTES, 12);
        pack.SetLocalSlot(line + WvwSchema::UPGRADE_LINE_TIERS, tiers);
        pack.SetU32(line + WvwSchema::UPGRADE_LINE_TIER_COUNT, 2);
        // The maximum rank.
        const Guid maxRank = {0x6B47D333, 0xFB13, 0x41C2, {0xBA, 0xDF, 0x5E, 0x77, 0xAF, 0xE1, 0x04, 0x3F}};
        const uint32_t max = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_INTEGER, ns, &maxRank, 0, 0,
                                                                      nullptr, nullptr, ContentSchema::VALUE_RECORD_BYTES));
        pack.SetU32(max + ContentSchema::VALUE_RECORD_VALUE, 80);
        // Every legacy world but 2014, in reverse order, and one past the ranges.
        std::vector<uint32_t> ids = {5000};
        // Inserting at the front leaves 9009 first, 1001 next to last and 5000 at the end. The
        // ascending list expected later thus can't come from the order of the records.
        for (auto [first, last] : std::initializer_list<std::pair<uint32_t, uint32_t>>{
                 {1001, 1024}, {2001, 2014}, {2101, 2105}, {2201, 2207}, {2301, 2301}, {7001, 7015}, {9001, 9009}})
            for (uint32_t id = first; id <= last; ++id)
                if (id != 2014)
                    ids.insert(ids.begin(), id);
        for (uint32_t id : ids) {
            const Guid guid = MakeGuid(0x70000 + id);
            const uint32_t world = pack.RecordOffset(
                pack.AddStandardRecord(WVW_CONTENT_TYPE_WORLD, ns, &guid, 0, 0, nullptr, nullptr, WvwSchema::WORLD_BYTES));
            pack.SetU32(world + WvwSchema::WORLD_ID, id);
        }
        WritePacks({&pack});
        // A fatal failure here makes gtest skip the test body, so no test runs on content that did
        // not load.
        ASSERT_TRUE(Load());
    }
    // Offsets in the order of the maps table: 0 is HUB_MAP and 3 is RED_HOME_MAP. Reordering that
    // table would point the configurations at other maps.
    std::vector<uint32_t> m_mapOffsets;
};

TEST_F(WvwConstTest, MapIndexesNeedTheirTypeAndTheConfiguredMap) {
    const Content::CContext* content = ContentContext();
    EXPECT_EQ(WvwConstGetMapIndexFromMapDef(content->GetMapDef(HUB_MAP)), WVW_MAP_HUB);
    EXPECT_EQ(WvwConstGetMapIndexFromMapDef(content->GetMapDef(OTHER_MAP)), WVW_MAP_NONE);  // type 15, not the hub's
    EXPECT_EQ(WvwConstGetMapIndexFromMapDef(content->GetMapDef(TYPE_13_MAP)), WVW_MAP_NONE);
    EXPECT_EQ(WvwConstGetMapIndexFromMapDef(nullptr), WVW_MAP_NONE);
    EXPECT_EQ(WvwConstGetMapDef(4), nullptr);
    EXPECT_TRUE(ConstWvwTeamIsPlayerTeam(3));
    EXPECT_FALSE(ConstWvwTeamIsPlayerTeam(4));
    EXPECT_FALSE(WvwConstAreEnemyTeams(2, 2));
    EXPECT_EQ(WvwConstGetTeamColor(2), 0xFF2182CAu);
}

TEST_F(WvwConstTest, BorderlandTextsFollowTheHomeMapsOfTheTeams) {
    const Content::CContext* content = ContentContext();
    // Map and team both decide. On red's home map team 1 gets the own text and team 2 the other
    // one, while teams 0 and 4 get none. The hub is nobody's home, so team 1 reads it as other;
    // maps without an index give none.
    const struct {
        uint32_t map, team, text;
    } cases[] = {{RED_HOME_MAP, 1, WVW_TEXT_OWN_BORDERLAND}, {RED_HOME_MAP, 2, WVW_TEXT_OTHER_BORDERLAND},
                 {HUB_MAP, 1, WVW_TEXT_OTHER_BORDERLAND},     {RED_HOME_MAP, 4, WVW_TEXT_NONE},
                 {RED_HOME_MAP, 0, WVW_TEXT_NONE},            {TYPE_13_MAP, 1, WVW_TEXT_NONE},
                 {OTHER_MAP, 1, WVW_TEXT_NONE}};
    for (const auto& c : cases)
        EXPECT_EQ(WvwConstGetBorderlandText(content->GetMapDef(c.map), c.team), c.text) << c.map << " " << c.team;
    EXPECT_EQ(WvwConstGetBorderlandText(nullptr, 1), WVW_TEXT_NONE);
}

TEST_F(WvwConstTest, UpgradeTiersCountFromOne) {
    const void* line = WvwConstFindUpgradeLine(UPGRADE_LINE);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(WvwConstGetUpgradeTier(line, 0), nullptr);
    for (uint32_t tier : {1u, 2u}) {
        const void* record = WvwConstGetUpgradeTier(line, tier);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(CharClient::ProgressContentU32(record, 0), 10 + tier);
    }
    // The line's count is 2, so tier 3 lies just past the end, as tier 0 lies before the start.
    EXPECT_EQ(WvwConstGetUpgradeTier(line, 3), nullptr);
    EXPECT_EQ(WvwConstFindUpgradeLine(UPGRADE_LINE + 1), nullptr);
}

TEST_F(WvwConstTest, RanksClampToOneAndTheMaximum) {
    struct Case {
        int32_t rank, clamped;
        bool logged;
    };
    for (const Case& c : {Case{0, 1, true}, Case{-5, 1, false}, Case{81, 80, false}, Case{80, 80, false}, Case{7, 7, false}}) {
        // Drops what earlier calls logged, so the search below sees only the lines of this case.
        m_log.Take();
        EXPECT_EQ(WvwConstClampRank(c.rank), c.clamped) << c.rank;
        bool logged = false;
        for (const std::string& line : m_log.Take())
            logged = logged || line.find("The supplied wvw rank was below minimum.") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << c.rank;
    }
}

TEST_F(WvwConstTest, TheExperienceTablesGiveTheirExamples) {
    EXPECT_EQ(WvwConstGetExperienceToNextRank(4, 1), 1000u);
    EXPECT_EQ(WvwConstGetExperienceToNextRank(7, 1), 5000u);
    EXPECT_EQ(WvwConstGetExperienceToNextRank(7, 9), 5000u);  // a table past 1 reads 1
    EXPECT_EQ(WvwConstGetExperienceForRank(3, 0), 1999u);
    EXPECT_EQ(WvwConstGetExperienceForRank(1, 0), 0u);
    // Seven steps lead from rank 1 to rank 8: four of differing cost, then three of 5000, 20000 in
    // all.
    EXPECT_EQ(WvwConstGetExperienceForRank(8, 0), 1000u + 999 + 1001 + 2000 + 3 * 5000);
    uint32_t rest = 0;
    // Rank 3 starts at 1000 + 999 = 1999, leaving 501 of 2500, short of the 1001 that rank 4
    // costs.
    EXPECT_EQ(WvwConstGetRankFromExperience(2500, &rest, 0), 3u);
    EXPECT_EQ(rest, 501u);
    // Four steps of 1000 reach rank 5, two of 5000 reach rank 7 at 14000, and 2000 remain.
    EXPECT_EQ(WvwConstGetRankFromExperience(16000, &rest, 1), 7u);  // 4 x 1000, then 5000 a rank
    EXPECT_EQ(rest, 2000u);
}

TEST_F(WvwConstTest, TheLegacyWorldsFollowTheRangesAndSkipMissingRecords) {
    TArray<CWvwLegacyWorld*> worlds;
    CreateLegacyBigbWorlds(&worlds);
    // The ranges name 75 ids and the pack lacks 2014, so 74 worlds are expected. World 5000 has a
    // record but lies outside the ranges, so it is not listed.
    ASSERT_EQ(worlds.Count(), WVW_LEGACY_WORLD_IDS - 1);
    EXPECT_EQ(worlds[0]->GetWorldId(), 1001u);
    EXPECT_EQ(worlds[23]->GetWorldId(), 1024u);
    // 1001 to 1024 fill indexes 0 to 23 and 2001 to 2013 fill 24 to 36. The missing world leaves
    // no gap, so 2101 follows at 37.
    EXPECT_EQ(worlds[37]->GetWorldId(), 2101u);  // 2014 left out
    EXPECT_EQ(worlds[worlds.Count() - 1]->GetWorldId(), 9009u);
    EXPECT_EQ(worlds[0]->GetRegion(), 1u);
    EXPECT_EQ(worlds[worlds.Count() - 1]->GetRegion(), 9u);
    EXPECT_TRUE(THashKey<Guid>::Equal(worlds[0]->GetWorldGuid(), MakeGuid(0x70000 + 1001)));
    EXPECT_TRUE(THashKey<Guid>::Equal(WvwConstGetWorldGuid(5000), MakeGuid(0x70000 + 5000)));
    // No world record has id 0, and the lookup answers with an all-zero Guid.
    EXPECT_TRUE(THashKey<Guid>::Equal(WvwConstGetWorldGuid(0), Guid{}));
    // The array holds plain pointers, so the worlds from the create call are given back here,
    // after their last use.
    DestroyLegacyBigbWorlds(&worlds);
}

}  // namespace WvwConstTests
