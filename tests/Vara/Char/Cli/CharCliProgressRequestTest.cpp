// The progression requests against the loopback game peer: the reward
// claim (26), the track choices (140-142), an unlock's use (165) and a WvW
// rank purchase (166), byte for byte as the field tables of the protocol
// give them, and what the managers refuse to send.

#include "Services/Msg/MsgChannel.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

using namespace CharClient;

class CharCliProgressRequests : public CharCliRequestTest {
protected:
    static constexpr uint32_t FLAG = 70, POINTS = 71;

    void SetUp() override {
        ContentTestStartup();  // the content slot before the event context's property context
        CharCliRequestTest::SetUp();
        m_content.Open(m_root);
        BuildContent();
        ASSERT_TRUE(m_content.Load());
    }
    void TearDown() override {
        CharCliRequestTest::TearDown();
        m_content.Close();
    }

    void BuildContent() {
        const uint32_t flag = m_content.Progress(FLAG, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        const uint32_t points = m_content.Progress(POINTS, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 100);
        const uint32_t track = m_content.RewardTrack({.id = 1, .progress = points, .tiers = {{10, 0}}});
        m_content.RewardTrack({.id = 300, .progress = points, .tiers = {{10, 0}}});
        m_content.RewardTrack({.id = 5, .kind = REWARD_TRACK_KIND_OWN, .progress = points, .tiers = {{40, 0}}});
        m_content.Unlock(1, track, flag, 0);
        m_content.Ability(2, {10, 20});
        const uint32_t first = m_content.Record(0, 11, 40);
        const uint32_t second = m_content.Record(0, 12, 40);
        m_content.Record(0, 13, 40);
        m_content.RewardList(9, {first, second});
    }

    static const void* Find(uint32_t type, uint32_t id) { return ContentContext()->FindByDataId(type, id); }

    CTestContent m_content;
};

TEST_F(CharCliProgressRequests, TracksRewardsUnlocksAndRanksGoOutAsTheirFieldsSay) {
    std::vector<bool> results;
    const std::vector<std::string> sent = Sent([&] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        CRewardTrackMgr* tracks = player.CreateRewardTrackMgr();
        tracks->SetSlotTracks({1, 0, 5, 0});
        tracks->ClaimSlot(Find(280, 1), 2);
        tracks->SendTrackChoice(Find(280, 300), 7);
        results.push_back(tracks->SelectTrack(Find(280, 300)));  // no skill points for slot 2's tier
        RewardTrackSetSkillPointsQuery([](CPlayer*) { return 40u; });
        results.push_back(tracks->SelectTrack(Find(280, 5)));
        RewardTrackSetSkillPointsQuery(nullptr);

        CAchievementMgr& achievements = player.GetAchievementMgr();
        results.push_back(achievements.ClaimAccountReward(Find(0, 12)));
        results.push_back(achievements.ClaimAccountReward(Find(0, 13)));  // in no list

        const void* unlocked = Find(280, 1);
        player.GetUnlockMgr().UseUnlocked(unlocked);  // not unlocked yet: nothing
        player.GetProgressMgr().SetBits(Find(38, FLAG), 1u << 8);
        results.push_back(player.GetUnlockMgr().IsUnlocked(unlocked));
        player.GetUnlockMgr().UseUnlocked(unlocked);

        CWvwAbilityMgr& wvw = player.GetWvwAbilityMgr();
        wvw.SetEarnedPoints(25);
        results.push_back(wvw.BuyRank(Find(64, 2), 3));  // above the maximum
        results.push_back(wvw.BuyRank(Find(64, 2), 2));  // 30 of 25
        results.push_back(wvw.BuyRank(Find(64, 2), 1));
    });
    EXPECT_EQ(results, (std::vector<bool>{false, true, true, false, true, false, false, true}));
    // 141: var 1, byte 2; 142: var 300, byte 7; 140: var 5; 26: var list 9,
    // byte 1; 165: var type 280, var id 1; 166: var 2, byte 1.
    EXPECT_EQ(sent, (std::vector<std::string>{"8d000102", "8e00ac0207", "8c0005", "1a000901", "a500980201",
                                              "a6000201"}));
}

}  // namespace
