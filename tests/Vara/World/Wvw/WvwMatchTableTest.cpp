// The WvW match table: lookups by match and by world, a match recorded
// again, ids shared between a match and a world, and records freed with the
// table.

#include <gtest/gtest.h>

#include "Core/Platform/Common/MemCategory.h"
#include "Vara/World/Wvw/WvwMatchTable.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

class WvwMatchTableTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestPlatformStartup(); }

    // The match id and team of the world, as "match/team", or "none".
    std::string World(uint32_t worldId) const {
        unsigned team = 99;
        const WvwMatchRecord* record = m_table.FindWorld(worldId, &team);
        return record ? std::to_string(record->matchId) + "/" + std::to_string(team) : "none";
    }

    WvwMatchTable m_table;
};

TEST_F(WvwMatchTableTest, WorldsLeadToTheirMatchAndTeam) {
    m_table.Add(1001, 11, 12, 13);
    m_table.Add(1002, 21, 22, 23);
    EXPECT_EQ(World(11), "1001/1");
    EXPECT_EQ(World(13), "1001/3");
    EXPECT_EQ(World(22), "1002/2");
    EXPECT_EQ(World(14), "none");
    const WvwMatchRecord* match = m_table.FindMatch(1002);
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->matchId, 1002u);
    EXPECT_EQ(match->worlds[0], 0u);
    EXPECT_EQ(match->worlds[1], 21u);
    EXPECT_EQ(match->worlds[4], 0u);
    EXPECT_EQ(m_table.FindMatch(11), nullptr);  // a world is no match
    EXPECT_EQ(m_table.FindMatch(7), nullptr);
    EXPECT_EQ(m_table.FindWorld(0), nullptr);  // the unused team slots are no worlds
}

TEST_F(WvwMatchTableTest, AMatchRecordedAgainKeepsItsRecordAndDropsTheWorldsItNoLongerNames) {
    m_table.Add(1001, 11, 12, 13);
    const WvwMatchRecord* first = m_table.FindMatch(1001);
    m_table.Add(1001, 13, 14, 15);
    EXPECT_EQ(m_table.FindMatch(1001), first);
    EXPECT_EQ(World(11), "none");
    EXPECT_EQ(World(12), "none");
    EXPECT_EQ(World(13), "1001/1");
    EXPECT_EQ(World(15), "1001/3");
    EXPECT_EQ(m_table.GetMatchCount(), 1u);
    EXPECT_EQ(m_table.GetWorldCount(), 3u);
}

TEST_F(WvwMatchTableTest, AWorldTakenByALaterMatchStaysWithItWhenTheFormerIsRecordedAgain) {
    m_table.Add(1001, 11, 12, 13);
    m_table.Add(1002, 13, 22, 23);
    EXPECT_EQ(World(13), "1002/1");
    m_table.Add(1001, 11, 12, 14);
    EXPECT_EQ(World(13), "1002/1");
    EXPECT_EQ(World(14), "1001/3");
}

TEST_F(WvwMatchTableTest, MatchAndWorldIdsAreSeparateKeys) {
    m_table.Add(5, 6, 7, 8);
    m_table.Add(9, 5, 10, 11);  // world 5 is match 5's id
    EXPECT_EQ(World(5), "9/1");
    ASSERT_NE(m_table.FindMatch(5), nullptr);
    EXPECT_EQ(m_table.FindMatch(5)->worlds[1], 6u);
    // A world equal to its own match id, and one world named for two teams.
    m_table.Add(20, 20, 21, 21);
    EXPECT_EQ(World(20), "20/1");
    EXPECT_EQ(World(21), "20/2");
    EXPECT_EQ(m_table.FindMatch(20)->worlds[3], 21u);
    EXPECT_EQ(m_table.GetWorldCount(), 8u);
}

TEST_F(WvwMatchTableTest, RecordsAreFreedWithTheTable) {
    const auto live = [] { return MemCategoryRegistryGet()->GetStats(MemCategoryGetUncategorized())->Blocks(); };
    const auto before = live();
    {
        WvwMatchTable table;
        table.Add(1, 2, 3, 4);
        table.Add(5, 6, 7, 8);
        table.Add(1, 9, 10, 11);
        EXPECT_EQ(live(), before + 2);
        table.Clear();
        EXPECT_EQ(live(), before);
        EXPECT_EQ(table.FindWorld(2), nullptr);
        table.Add(1, 2, 3, 4);
    }
    EXPECT_EQ(live(), before);
}

}  // namespace
