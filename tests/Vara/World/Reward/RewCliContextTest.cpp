// The reward context over the game server's messages: tiers reached by the
// running sums of a coordinator's entries, progress for one coordinator at a
// time, results that complete only the current one, the reset that account
// flag 57 brings, and the messages the context refuses.

#include "Vara/World/Reward/RewCliContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Vara/World/Account/AcctContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace RewClient {
namespace {

// Feeds hand-built server messages to the reward context and compares its queries and
// notifications with fixed expectations. The recorder turns each callback into one text line, so
// comparing one vector checks which callbacks came, in what order, and whether they were marked
// accepted or completed. Taking the lines also empties the recorder, which lets a test discard
// earlier steps before the one it checks. Messages name coordinators by data id, so the fixture
// loads a pack with three of them before it connects the context.
class CRewardRecorder final : public IRewardContextNotify, public CTestLines {
public:
    void OnRewardResult(const RewardResult& result, bool completed) override {
        lines.push_back(std::string("result ") + (result.coordinator ? "def" : "none") + (completed ? " completed" : ""));
    }
    void OnRewardProgress(const RewardReport& report, bool accepted) override {
        lines.push_back("progress " + std::to_string(static_cast<int>(report.progress.points)) +
                        (accepted ? " accepted" : " refused"));
    }
    void OnRewardResultDone(const RewardResult&, bool completed) override {
        lines.push_back(std::string("result done") + (completed ? " completed" : ""));
    }
    void OnRewardReset() override { lines.push_back("reset"); }
};

// Copies the float's bytes unchanged, because the messages carry floats as raw dwords. NaN and
// infinity survive this way, which the dropped-message test depends on; a numeric cast would lose
// them.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

class RewCliContextTest : public WorldContextTest {
protected:
    static constexpr uint32_t TIERS = 1, OTHER = 2, NEGATIVE = 3;

    // The fatal check on Load leaves this method early on failure. GoogleTest then skips the test
    // body but still runs TearDown.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(CONTENT_TYPE_REWARD_COORDINATOR);
        // {points, kind}: kind 1 entries are tiers.
        const auto coordinator = [&](uint32_t id, const std::vector<std::pair<int32_t, uint32_t>>& entries) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_REWARD_COORDINATOR, ns, nullptr,
                                                                         0, id, nullptr, nullptr, COORDINATOR_BYTES));
            // Entries lie back to back in one block, so entry i starts at i *
            // COORDINATOR_ENTRY_BYTES. The record itself holds only a slot to this block and the
            // entry count.
            const uint32_t list = pack.AddBytes(COORDINATOR_ENTRY_BYTES * static_cast<uint32_t>(entries.size()));
            for (uint32_t i = 0; i < entries.size(); ++i) {
                // The cast keeps the bit pattern of negative points: -20 is stored as 0xFFFFFFEC
                // and is -20 again when read as signed.
                pack.SetU32(list + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_POINTS,
                            static_cast<uint32_t>(entries[i].first));
                pack.SetU32(list + i * COORDINATOR_ENTRY_BYTES + COORDINATOR_ENTRY_KIND, entries[i].second);
            }
            pack.SetLocalSlot(at + COORDINATOR_ENTRIES, list);
            pack.SetU32(at + COORDINATOR_ENTRY_COUNT, static_cast<uint32_t>(entries.size()));
        };
        // Tiers at running sums 10, 30 and 60; the kind-2 entry adds its 5 to the total only.
        coordinator(TIERS, {{10, 1}, {20, 1}, {30, 1}});
        coordinator(OTHER, {{5, 2}, {10, 1}});
        coordinator(NEGATIVE, {{-20, 2}, {5, 1}});
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Context()->AddNotify(&m_rewards);
        Context()->OnConnect();
    }
    // Undoes SetUp in reverse. The recorder is a member of the fixture, so it must be unregistered
    // before the fixture is destroyed.
    void TearDown() override {
        Context()->OnDisconnect();
        Context()->RemoveNotify(&m_rewards);
        WorldContextTest::TearDown();
    }
    static CContext* Context() { return RewClientContext(); }
    static const void* Def(uint32_t id) { return ContentContext()->FindByDataId(CONTENT_TYPE_REWARD_COORDINATOR, id); }
    // Message 940 names the coordinator by data id, then gives points and value as float bits.
    // Result builds message 939 the same way but without points.
    static std::string Progress(uint32_t id, float points, float value = 0) {
        return MsgPeerWriter(940).Dword(0).Dword(id).Dword(Bits(points)).Dword(Bits(value));
    }
    static std::string Result(uint32_t id, float value = 0) {
        return MsgPeerWriter(939).Dword(0).Dword(id).Dword(Bits(value));
    }
    // The second packed value is the second word of account flags, so a flag from 30 upward goes
    // in at its number minus 30.
    static std::string Flags(uint32_t word1) { return MsgPeerWriter(11).Word(2).Packed(0).Packed(word1); }
    CRewardRecorder m_rewards;
};

TEST_F(RewCliContextTest, TiersAreReachedByTheRunningSumsOfTheEntries) {
    struct Case {
        float points;
        int count;
        int highest;  // tier entry index, -1 for none
        int lowest;
    };
    // The tiers start at 10, 30 and 60, and reaching a sum exactly counts. With 25 points only the
    // first is reached, so highest is entry 0 and lowest, the first tier still open, is entry 1.
    // At 60 all three are reached and no open tier is left, hence -1.
    const Case cases[] = {{0, 0, -1, 0}, {9.5f, 0, -1, 0}, {10, 1, 0, 1}, {25, 1, 0, 1}, {60, 3, 2, -1}, {1e9f, 3, 2, -1}};
    const void* def = Def(TIERS);
    ASSERT_TRUE(def);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        const uint8_t* highest = nullptr;
        const uint8_t* lowest = nullptr;
        int count = 0;
        // The progress is passed in by the caller, so tiers can be asked for without any progress
        // message having arrived.
        Context()->GetTierState({def, c.points}, &highest, &lowest, &count);
        EXPECT_EQ(count, c.count);
        const auto index = [](const uint8_t* entry) {
            if (!entry)
                return -1;
            uint32_t points;
            std::memcpy(&points, entry + COORDINATOR_ENTRY_POINTS, 4);
            // The entries of TIERS have different points, so the points alone tell which entry the
            // pointer refers to.
            return points == 10 ? 0 : points == 20 ? 1 : 2;
        };
        EXPECT_EQ(index(highest), c.highest);
        EXPECT_EQ(index(lowest), c.lowest);
    }
}

TEST_F(RewCliContextTest, OneCoordinatorAtATimeAndOnlyItsResultCompletesIt) {
    ASSERT_TRUE(Feed(Progress(OTHER, 4, 2)));
    RewardProgress progress = {};
    float total = 0, value = 0;
    ASSERT_TRUE(Context()->GetProgress(&progress, &total, &value));
    EXPECT_EQ(progress.coordinator, Def(OTHER));
    EXPECT_EQ(progress.points, 4.0f);
    // The total takes in both entries of OTHER, 5 of kind 2 and 10 of kind 1, although only the
    // second is a tier.
    EXPECT_EQ(total, 15.0f);
    EXPECT_EQ(value, 2.0f);
    // Another coordinator's progress is refused and changes nothing.
    ASSERT_TRUE(Feed(Progress(TIERS, 50)));
    // A result of another coordinator completes nothing.
    ASSERT_TRUE(Feed(Result(TIERS, 8)));
    ASSERT_TRUE(Context()->GetProgress(&progress, &total, &value));
    EXPECT_EQ(progress.coordinator, Def(OTHER));
    EXPECT_EQ(progress.points, 4.0f);
    EXPECT_EQ(value, 2.0f);
    // Progress for the current coordinator is accepted again and replaces the points, even after
    // the refused message and the foreign result.
    ASSERT_TRUE(Feed(Progress(OTHER, 9)));
    ASSERT_TRUE(Feed(Result(OTHER, 1)));
    EXPECT_FALSE(Context()->HasCoordinator());
    // Each result gives two lines, the result and then its done call, and both carry the same
    // completed mark. The result for TIERS is still announced, only without that mark.
    EXPECT_EQ(m_rewards.Take(), (std::vector<std::string>{"progress 4 accepted", "progress 50 refused", "result def",
                                                          "result done", "progress 9 accepted",
                                                          "result def completed", "result done completed"}));
    // A negative sum is a total of 0.
    ASSERT_TRUE(Feed(Progress(NEGATIVE, 1)));
    ASSERT_TRUE(Context()->GetProgress(&progress, &total, &value));
    // The entries add up to -20 + 5 = -15, which is raised to 0. This progress is taken at all
    // only because the result for OTHER cleared the current coordinator.
    EXPECT_EQ(total, 0.0f);
}

TEST_F(RewCliContextTest, Flag57ResetsTheRewardsAndKeepsThemInactive) {
    ASSERT_TRUE(Feed(Progress(TIERS, 25)));
    m_rewards.Take();
    // Flag 57 becomes bit 27 of the second word.
    ASSERT_TRUE(Feed(Flags(1u << (ACCOUNT_FLAG_REWARDS_OFF - 30))));
    EXPECT_FALSE(Context()->IsActive());
    EXPECT_FALSE(Context()->HasCoordinator());
    RewardProgress progress = {};
    EXPECT_FALSE(Context()->GetProgress(&progress, nullptr, nullptr));
    const uint8_t* highest = nullptr;
    int count = 0;
    Context()->GetTierState({Def(TIERS), 60}, &highest, nullptr, &count);
    // While inactive the count is -1, which differs from 0 for no tier reached. The same 60 points
    // would reach all three tiers if the context were active.
    EXPECT_EQ(count, -1);
    EXPECT_EQ(highest, nullptr);
    // Results are not heard while inactive.
    ASSERT_TRUE(Feed(Result(TIERS)));
    ASSERT_TRUE(Feed(Flags(0)));
    EXPECT_TRUE(Context()->IsActive());
    // Only the reset is recorded: the result sent while inactive left no line, and clearing the
    // flag makes the context active again without a notification.
    EXPECT_EQ(m_rewards.Take(), (std::vector<std::string>{"reset"}));
}

TEST_F(RewCliContextTest, ProgressWithoutItsCoordinatorOrWithPointsThatAreNoNumberIsDropped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // In turn: an id that is not in the pack, id 0, NaN points, an infinite value, and a result
    // whose value is NaN.
    const std::string dropped[] = {Progress(99, 1), Progress(0, 1), Progress(TIERS, nan), Progress(TIERS, 1, inf),
                                   Result(TIERS, nan)};
    // Feed still succeeds for each message, so a bad one is counted as a single drop and does not
    // fail the feed.
    for (const std::string& message : dropped)
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(message)); }), 1u);
    EXPECT_FALSE(Context()->HasCoordinator());
    EXPECT_TRUE(m_rewards.Take().empty());
}

}  // namespace
}  // namespace RewClient
