// The account summary over the controlled player's managers: progress
// messages 370-372, the reported achievement words (97) and the WvW level
// (514) recompute it in the model the messages fill, and it follows the
// controlled player.

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Char/Cli/CharCliSummarySource.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

class CharCliSummaryLink : public CharCliContentTest {
protected:
    static constexpr uint32_t MAP = 20, STORY0 = 21, KILLS = 22, LEGENDARY = 23, DAILY = 24, OTHER = 25, REWARD0 = 26, REWARD2 = 27;
    static constexpr uint32_t ACCOUNT_LIFETIME = 1u << PROGRESS_LIFETIME_ACCOUNT;

    void SetUp() override {
        CharCliContentTest::SetUp();
        const Guid map = CharSummaryRecordGuid(CHAR_SUMMARY_MAP);
        const Guid story = CharSummaryRecordGuid(CHAR_SUMMARY_STORY[0]);
        const Guid kills = CharSummaryRecordGuid(CHAR_SUMMARY_WVW_KILLS);
        const Guid legendary = CharSummaryRecordGuid(CHAR_SUMMARY_LEGENDARY);
        Progress(MAP, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT_LIFETIME, 10000, 0, &map);
        Progress(STORY0, Content::PROGRESS_DATA_TYPE_BIT, ACCOUNT_LIFETIME, 0, 0, &story);
        Progress(KILLS, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT_LIFETIME, 100000, 0, &kills);
        Progress(LEGENDARY, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT_LIFETIME, 1000, 0, &legendary);
        // The daily achievement: one tier of count 3 at progress 2.
        const uint32_t daily = Progress(DAILY, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT_LIFETIME, 10);
        Guid dailyGuid;
        std::memcpy(&dailyGuid, CHAR_SUMMARY_DAILY, sizeof dailyGuid);
        const uint32_t achievement = m_content.Record(Content::CONTENT_TYPE_ACHIEVEMENT, 70,
                                                      CharAchieveSchema::RECORD_BYTES, &dailyGuid);
        const uint32_t tiers = m_content.pack.AddBytes(CharAchieveSchema::TIER_BYTES + 4);
        m_content.pack.SetU32(tiers + CharAchieveSchema::TIER_THRESHOLD, 2);
        m_content.pack.SetU32(tiers + CharAchieveSchema::TIER_COUNT_VALUE, 3);
        m_content.pack.SetLocalSlot(achievement + CharAchieveSchema::TIERS, tiers);
        m_content.pack.SetU32(achievement + CharAchieveSchema::TIER_COUNT, 1);
        m_content.pack.SetLocalSlot(achievement + CharAchieveSchema::PROGRESS, daily);
        Progress(OTHER, Content::PROGRESS_DATA_TYPE_COUNTER, ACCOUNT_LIFETIME, 10);
        // Reward tiers at 100, 200 and 50 points; the one at 200 holds two
        // progress rewards with a record of another type between them.
        const uint32_t reward0 = Progress(REWARD0, Content::PROGRESS_DATA_TYPE_BIT, ACCOUNT_LIFETIME);
        const uint32_t reward2 = Progress(REWARD2, Content::PROGRESS_DATA_TYPE_BIT, ACCOUNT_LIFETIME);
        const uint32_t notProgress = m_content.Record(41, REWARD2, ContentSchema::RECORD_HEADER_BYTES);
        m_content.RewardList(80, {reward2}, 100);
        m_content.RewardList(81, {reward0, notProgress, reward2}, 200);
        m_content.RewardList(82, {reward0}, 50);
        ASSERT_TRUE(LoadContent());
        Context()->GetAccountPrefs().SetSaveRequest([](void* saves) { ++*static_cast<int*>(saves); }, &m_saves);
    }
    void TearDown() override {
        Context()->GetAccountPrefs().SetSaveRequest(nullptr, nullptr);
        CharCliContentTest::TearDown();
    }
    const AccountSummary& Summary() { return Context()->GetAccountPrefs().GetAccountSummary(); }
    // A counter of the account lifetime only.
    bool Count(uint32_t id, uint32_t value) { return FeedCounts(id, {value}); }

    int m_saves = 0;
};

TEST_F(CharCliSummaryLink, ProgressMessagesRecomputeTheSummaryOnceThePlayerDataIsReady) {
    JoinLocalPlayer(1, 40);
    // Before 316 the summary stays as it was.
    ASSERT_TRUE(Count(MAP, 5000));
    EXPECT_FLOAT_EQ(Summary().mapProgress, 0.0f);
    EXPECT_EQ(m_saves, 0);

    ASSERT_TRUE(Feed(MsgPeerWriter(316).Bytes()));
    EXPECT_FLOAT_EQ(Summary().mapProgress, 50.0f);
    m_saves = 0;
    ASSERT_TRUE(Count(MAP, 7500));
    EXPECT_FLOAT_EQ(Summary().mapProgress, 75.0f);
    EXPECT_EQ(m_saves, 1);  // the changed record was one the summary reads
    ASSERT_TRUE(Count(KILLS, 1234));
    ASSERT_TRUE(Count(LEGENDARY, 0x105));  // low 8 bits
    ASSERT_TRUE(FeedBits(STORY0, 1u << PROGRESS_LIFETIME_ACCOUNT));
    EXPECT_EQ(Summary().wvwKills, 1234u);
    EXPECT_EQ(Summary().legendaryItems, 5u);
    EXPECT_EQ(Summary().storyComplete, 0x1u);
    EXPECT_NE(Summary().charSelectMedalDirtyBits & CHAR_MEDAL_STORY_0, 0u);
    EXPECT_EQ(m_saves, 4);
    // A record the summary does not read recomputes without a save.
    ASSERT_TRUE(Count(OTHER, 3));
    EXPECT_EQ(m_saves, 4);
    // The daily achievement's completed count comes from its tiers.
    ASSERT_TRUE(Count(DAILY, 2));
    EXPECT_EQ(Summary().achDailyCompleteCount, 3u);

    // 97 sets the reported words: their sum is the point total; 514 the
    // WvW level, whose rank the summary keeps.
    ASSERT_TRUE(Feed(MsgPeerWriter(97).Packed(1).Packed(100).Packed(20).Packed(3).Bytes()));
    EXPECT_EQ(Summary().awesomePoints, 123u);
    EXPECT_EQ(Summary().achUnlockedRewardBits, 0u);
    // The rewards of the tier at 200 points: the third is held once its
    // record is set; the bits are read again when the points change.
    ASSERT_TRUE(FeedBits(REWARD2, 1u << PROGRESS_LIFETIME_ACCOUNT));
    ASSERT_TRUE(FeedBits(REWARD0, 0));
    EXPECT_EQ(Summary().achUnlockedRewardBits, 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(97).Packed(1).Packed(100).Packed(20).Packed(4).Bytes()));
    EXPECT_EQ(Summary().achUnlockedRewardBits, 0x4u);
    // Past every tier: none.
    ASSERT_TRUE(Feed(MsgPeerWriter(97).Packed(1).Packed(300).Packed(0).Packed(0).Bytes()));
    EXPECT_EQ(Summary().achUnlockedRewardBits, 0u);
    ASSERT_TRUE(Feed(MsgPeerWriter(514).Packed(1).Packed(5).Packed(0).Word(13)));
    EXPECT_EQ(Summary().wvwStat, 13u);
}

TEST_F(CharCliSummaryLink, TheSummaryFollowsTheControlledPlayerOnly) {
    JoinLocalPlayer(1, 40);
    ASSERT_TRUE(Feed(MsgPeerWriter(316).Bytes()));
    ASSERT_TRUE(Count(MAP, 1000));
    // Another player's progress and reported words leave the summary alone.
    ASSERT_TRUE(Feed(Player(2, u"Other")));
    CPlayer* other = Context()->PlayerFind(2);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(Feed(MsgPeerWriter(97).Packed(2).Packed(500).Packed(0).Packed(0).Bytes()));
    EXPECT_EQ(Summary().awesomePoints, 0u);

    // Once the controlled player leaves, its managers are gone and nothing
    // listens to them; the summary keeps its last figures.
    Context()->PlayerRemove(Context()->PlayerFind(1));
    EXPECT_EQ(Context()->GetControlledPlayer(), nullptr);
    EXPECT_FLOAT_EQ(Summary().mapProgress, 10.0f);
    Context()->GetAccountPrefs().RefreshAccountSummary(nullptr);
    EXPECT_FLOAT_EQ(Summary().mapProgress, 10.0f);
}

TEST_F(CharCliSummaryLink, TheControlledPlayersPlayTimeGoesToTheSummary) {
    JoinLocalPlayer(1, 40);
    // (The wall clock may pass a second boundary on the way: one second of slack.)
    ASSERT_TRUE(Feed(Pair(100, 3600, 0)));
    EXPECT_NEAR(Summary().addictionPlayTimeSeconds, 3600.0, 1.0);
    EXPECT_NE(Summary().addictionTimeStampSecondsUtc2001, 0u);
    EXPECT_EQ(m_saves, 1);
    // Another player's removal leaves it; the controlled player's stop clears it.
    ASSERT_TRUE(Feed(Player(2, u"Other")));
    Context()->PlayerRemove(Context()->PlayerFind(2));
    EXPECT_NEAR(Summary().addictionPlayTimeSeconds, 3600.0, 1.0);
    ASSERT_TRUE(Feed(Pair(100, 0xffffffffu, 0xffffffffu)));
    EXPECT_EQ(Summary().addictionPlayTimeSeconds, 0u);
    EXPECT_EQ(Summary().addictionTimeStampSecondsUtc2001, 0u);
    // The controlled player leaves with its clock running: the summary keeps it.
    ASSERT_TRUE(Feed(Pair(100, 7200, 0)));
    Context()->PlayerRemove(Context()->PlayerFind(1));
    EXPECT_NEAR(Summary().addictionPlayTimeSeconds, 7200.0, 1.0);
}

}  // namespace
