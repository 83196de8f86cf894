// Achievements: the tiers and recent changes of messages 95-99 and 167,
// done bits within the id range, reset timers, and the numbers derived from
// the player's progress records.

#include "Vara/Char/CharAchievement.h"
#include "tests/Support/FakeClock.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

// Turns each notification into one line of text in the order of arrival. Take() hands out the
// lines gathered since the previous Take(), so a test compares a whole sequence and also notices a
// call that should not have come.
class CAchieveRecorder : public IAchievementMgrNotify, public CTestLines {
public:
    void OnAchievementEvent(uint32_t id) override { lines.push_back("event " + std::to_string(id)); }
    void OnDoneBitSet(uint32_t id) override { lines.push_back("done " + std::to_string(id)); }
    void OnTierChanged(uint32_t id, uint32_t extra) override {
        lines.push_back("tier " + std::to_string(id) + " " + std::to_string(extra));
    }
    void OnReportedWordsChanged(uint32_t a, uint32_t b, uint32_t c) override {
        lines.push_back("words " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }
    void OnRotationChanged() override { lines.push_back("rotation"); }
    void OnServerWordChanged() override { lines.push_back("server-word"); }
};

// Loads two achievements with the same two tiers, 5 and 10, over one counter. The second also has
// a repeat counter, a maximum count of 5 and the first as its prerequisite, so that stats, caps
// and locking can all be driven by feeding two progress records.
class CharCliAchieve : public CharCliContentTest {
protected:
    static constexpr uint32_t VALUE = 60, REPEATS = 61;

    void SetUp() override {
        CharCliContentTest::SetUp();
        // The progress records come first because the achievements below refer to them by the
        // values returned here.
        const uint32_t value = Progress(VALUE, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 10);
        const uint32_t repeats = Progress(REPEATS, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 100);
        const uint32_t first =
            m_content.AddAchievement({.id = 1, .progress = value, .tiers = {{5, 1, 5}, {10, 1, 10}}});
        m_content.AddAchievement({.id = 2,
                                  .progress = value,
                                  .tiers = {{5, 1, 5}, {10, 1, 10}},
                                  .repeat = repeats,
                                  .maxCount = 5,
                                  .prereq = first});
        // Rotations are written into the same pack as the achievements, so they have to be built
        // before the content is loaded.
        BuildRotations();
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        // The manager belongs to the controlled player, so it can be fetched only after the local
        // player has joined.
        m_achievements = &Context()->GetControlledPlayer()->GetAchievementMgr();
        m_achievements->AddNotify(&m_rec);
    }
    void TearDown() override {
        // The recorder is taken off while the player and its manager still exist; the base
        // teardown comes after that.
        m_achievements->RemoveNotify(&m_rec);
        CharCliContentTest::TearDown();
    }
    static const void* Achievement(uint32_t id) { return ContentContext()->FindByDataId(0, id); }

    // Rotations 1 (kind 0), 2 (kind 1) and 3 (kind 4), each over three sets
    // of index 100 + n; set 1 holds one entry with the level window 5..15.
    void BuildRotations() {
        using namespace ContentSchema;
        CContentPackBuilder& pack = m_content.pack;
        const uint32_t entry = pack.AddBytes(CharAchieveSchema::ENTRY_BYTES);
        pack.SetU32(entry + CharAchieveSchema::ENTRY_LEVEL_MIN, 5);
        pack.SetU32(entry + CharAchieveSchema::ENTRY_LEVEL_MAX, 15);
        const uint32_t entrySlots = pack.AddBytes(4);
        pack.SetLocalSlot(entrySlots, entry);
        const uint32_t setSlots = pack.AddBytes(3 * 4);
        for (uint32_t n = 0; n < 3; ++n) {
            const uint32_t set = pack.AddBytes(LIST_COUNT + 12);
            pack.SetU32(set + CharAchievementSchema::SET_INDEX, 100 + n);
            // Each set refers to the same one-entry list, so a rotation yields the entry with the
            // window 5..15 whichever set it picks.
            pack.SetLocalSlot(set + LIST_SLOT, entrySlots);
            pack.SetU32(set + LIST_COUNT, 1);
            pack.SetLocalSlot(setSlots + 4 * n, set);
        }
        // The kind decides which key of message 99 selects the set: 0 uses the first and 1 the
        // second. Kind 4 is there for the case where neither key picks one.
        const uint32_t kinds[] = {0, 1, 4};
        for (uint32_t r = 0; r < 3; ++r) {
            const uint32_t rotation = m_content.Record(1, r + 1, LIST_COUNT + 12);
            pack.SetLocalSlot(rotation + LIST_SLOT, setSlots);
            pack.SetU32(rotation + LIST_COUNT, 3);
            pack.SetU32(rotation + CharAchievementSchema::ROTATION_KIND, kinds[r]);
        }
    }
    // The trailing byte 7 is the extra value that returns as the second number of the recorder's
    // "tier" lines.
    static MsgPeerWriter Tier(uint32_t id, uint8_t tier) { return MsgPeerWriter(95).Packed(id).Byte(tier).Byte(7); }
    // Packs id and tier into one number, newest first: id 2 at tier 3 reads 23. This stays
    // unambiguous as long as tiers are below 10.
    std::vector<uint32_t> Recent() const {
        std::vector<uint32_t> ids;
        for (unsigned i = 0; i < m_achievements->GetRecentCount(); ++i)
            ids.push_back(ProgressContentId(m_achievements->GetRecentAchievement(i)) * 10 +
                          m_achievements->GetRecentTier(i));
        return ids;
    }

    CAchievementMgr* m_achievements = nullptr;
    CAchieveRecorder m_rec;
};

// Follows the list through single changes (message 95) and a full replacement (message 96), then
// checks the three reported words, the event and the server word.
TEST_F(CharCliAchieve, TheRecentListKeepsTheThreeNewestChanges) {
    // Ids 1 and 2 exist; the recent list shows id * 10 + tier.
    ASSERT_TRUE(Feed(Tier(1, 0).Bytes() + Tier(2, 0).Bytes() + Tier(1, 1).Bytes()));
    EXPECT_EQ(Recent(), (std::vector<uint32_t>{11, 20}));  // a change of a listed id moves it to the front
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"tier 1 7", "tier 2 7", "tier 1 7"}));
    ASSERT_TRUE(Feed(Tier(3, 2).Bytes() + Tier(4, 0).Bytes()));  // a fourth pushes the oldest out
    // The list went from 11, 20 to 4, 3, 1, and id 2 fell out. Ids 3 and 4 are not among the
    // achievements the fixture added, so only the count and the tiers are checked here.
    EXPECT_EQ(m_achievements->GetRecentCount(), 3u);
    EXPECT_EQ(m_achievements->GetRecentTier(0), 0u);
    EXPECT_EQ(m_achievements->GetRecentTier(2), 1u);
    uint32_t tier = 0;
    EXPECT_TRUE(m_achievements->GetTier(Achievement(1), &tier));
    EXPECT_EQ(tier, 2u);  // stored tier + 1
    // 96 replaces the list (ids of 0 are left out) and the done bits.
    ASSERT_TRUE(Feed(MsgPeerWriter(96).Packed(1).Packed(2).Packed(0).Packed(1).Byte(3).Byte(0).Byte(4)
                         .Byte(1).Packed(1u << 2)));
    // The ids 2, 0, 1 are matched by position with the tiers 3, 0, 4. Leaving out id 0 must also
    // skip its tier byte, or id 1 would be listed with tier 0 instead of 4.
    EXPECT_EQ(Recent(), (std::vector<uint32_t>{23, 14}));
    // The one word of done bits is 1 << 2, so bit n stands for id n: id 2 is done and id 1 is not.
    EXPECT_TRUE(m_achievements->IsDone(Achievement(2)));
    EXPECT_FALSE(m_achievements->IsDone(Achievement(1)));
    ASSERT_TRUE(Feed(MsgPeerWriter(97).Packed(1).Packed(1).Packed(2).Packed(3).Bytes() +
                     MsgPeerWriter(98).Packed(9).Bytes() + MsgPeerWriter(167).Packed(1).Byte(4).Bytes()));
    // The total is the sum of the three words of message 97: 1 + 2 + 3.
    EXPECT_EQ(m_achievements->GetReportedTotal(), 6u);
    EXPECT_EQ(m_achievements->GetServerWord(), 4u);
    // There is no line for message 96: replacing the list and the done bits calls none of the
    // recorded notifications.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"tier 3 7", "tier 4 7", "words 1 2 3", "event 9",
                                                       "server-word"}));
}

TEST_F(CharCliAchieve, DoneBitsStayWithinTheIdRangeAndResetsCountDown) {
    // The highest id that is accepted: (1 << 22) - 1 = 4194303.
    EXPECT_TRUE(m_achievements->SetDoneBit((1u << 22) - 1));
    EXPECT_FALSE(m_achievements->SetDoneBit(1u << 22));  // would grow the bits to any id
    EXPECT_FALSE(m_achievements->SetDoneBit(0xFFFFFFFFu));
    // The two refused ids leave no "done" line, so a refusal is silent to listeners.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"done 4194303"}));

    // The fake clock has to stand before message 99 is fed, because the remaining times count down
    // from the moment the message arrives.
    CFakeClock clock(5000);
    // After the keys 7 and 8 come the three reset times 2, 60 and 0 in seconds, then the level
    // values 10 and 20. The getters answer in milliseconds, so the first reset starts at 2000.
    ASSERT_TRUE(Feed(MsgPeerWriter(99).Packed(1).Word(7).Byte(8).Packed(2).Packed(60).Packed(0).Byte(10).Byte(20)));
    EXPECT_EQ(m_achievements->GetFirstRotationKey(), 7u);
    EXPECT_EQ(m_achievements->GetFirstResetRemaining(), 2000u);
    EXPECT_EQ(m_achievements->GetThirdResetRemaining(), 0u);
    clock.AdvanceMs(1500);
    EXPECT_EQ(m_achievements->GetFirstResetRemaining(), 500u);
    clock.AdvanceMs(1500);
    EXPECT_EQ(m_achievements->GetFirstResetRemaining(), 0u);  // passed: stays 0
    // 60000 less the 3000 ms that have passed; the resets run independently of each other.
    EXPECT_EQ(m_achievements->GetSecondResetRemaining(), 57000u);
    EXPECT_EQ(m_achievements->GetLevelValue(1), 20u);

    // Rotations pick their sets by the keys 7 and 8 (of three sets: 1 and 2).
    CAchievementRotation rotation;
    // The sets have the indexes 100, 101 and 102. Key 7 gives 7 % 3 = 1 and so 101, key 8 gives 8
    // % 3 = 2 and so 102. The rotation of kind 4 answers 3, which is not the index of a set.
    EXPECT_EQ(m_achievements->GetRotationIndex(ContentContext()->FindByDataId(1, 1), &rotation), 101u);
    EXPECT_EQ(m_achievements->GetRotationIndex(ContentContext()->FindByDataId(1, 2), &rotation), 102u);
    EXPECT_EQ(m_achievements->GetRotationIndex(ContentContext()->FindByDataId(1, 3), &rotation), 3u);
    // The sets share their single entry, so it does not matter which of the calls above filled the
    // rotation.
    const void* entry = rotation.GetEntry(0);
    EXPECT_FALSE(m_achievements->IsOutsideLevelWindow(entry, 0));  // level 10 in 5..15
    EXPECT_TRUE(m_achievements->IsOutsideLevelWindow(entry, 1));   // level 20
    EXPECT_TRUE(m_achievements->IsOutsideLevelWindow(entry, 2));   // no level: 0
}

TEST_F(CharCliAchieve, StatsFollowTheProgressRecordsAndCapRepeats) {
    const void* single = Achievement(1);
    const void* repeated = Achievement(2);
    AchievementStats stats;
    // Thresholds are 5 and 10, worth 5 and 10 points. A value of 7 passes the first only, for 5
    // points; 10 passes both, for 15; 12 adds nothing beyond that.
    const struct {
        uint32_t value, progress, tiersDone, pointsDone;
    } cases[] = {
        {0, 0, 0, 0},
        {7, 7, 1, 5},
        {10, 10, 2, 15},  // the full amount reports the last threshold
        {12, 10, 2, 15},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FeedCounts(VALUE, {c.value}));
        m_achievements->GetStats(single, &stats);
        EXPECT_EQ(stats.currentProgress, c.progress) << c.value;
        EXPECT_EQ(stats.tiersDone, c.tiersDone) << c.value;
        EXPECT_EQ(stats.pointsDone, c.pointsDone) << c.value;
        EXPECT_EQ(stats.m_tierTotal, 2u);
    }
    // The last case left the counter at 12, so achievement 1 is complete and its successor is
    // open.
    EXPECT_TRUE(m_achievements->IsComplete(single));
    EXPECT_FALSE(m_achievements->IsLocked(repeated));
    // Lowering the counter to 7 locks achievement 2 again: completion and locking are read from
    // the current progress and not remembered.
    ASSERT_TRUE(FeedCounts(VALUE, {7}));
    EXPECT_TRUE(m_achievements->IsLocked(repeated));  // its prerequisite is not complete

    // Three repeats of two counts: 8 capped at the maximum count 5; points
    // have no cap: 5 + 3 * 15.
    ASSERT_TRUE(FeedCounts(REPEATS, {3}));
    m_achievements->GetStats(repeated, &stats);
    EXPECT_EQ(stats.repeatCount, 3u);
    EXPECT_EQ(stats.countDone, 5u);
    // The counter still stands at 7, so the running pass adds the first tier's 5 points to the
    // three full passes of 15.
    EXPECT_EQ(stats.pointsDone, 50u);
    EXPECT_EQ(stats.done, 0u);
    // The total: what the cap leaves after the repeated last tier, plus the
    // tiers before it (5 - 3 + 1).
    EXPECT_EQ(m_achievements->GetProgressTotal(repeated), 3u);
    EXPECT_EQ(m_achievements->GetProgressTotal(single), 2u);
}

}  // namespace
