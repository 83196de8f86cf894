// The WvW objective manager over a lookup of its own: points that move with
// ownership (the hub's apart), capture times, the two standings with their
// tie-breakers, and objectives the lookup does not know.

#include <gtest/gtest.h>

#include <cfloat>
#include <map>
#include <string>
#include <vector>

#include "Vara/World/Wvw/WvwObjectiveMgr.h"

namespace WvwMgrTest {

using namespace WvwClient;

class CLookup : public IObjectiveLookup {
public:
    bool FindObjective(uint32_t id, ObjectiveInfo* out) const override {
        auto it = objectives.find(id);
        if (it == objectives.end())
            return false;
        *out = it->second;
        return true;
    }
    uint32_t GetTotalPoints() const override { return 42; }
    std::map<uint32_t, ObjectiveInfo> objectives = {{1, {3, 3}}, {2, {1, 5}}, {3, {1, 5}}, {4, {2, 0}}};
};

class COwner : public IOwnerNotify {
public:
    void OnMgrStandingsChanged() override { ++standings; }
    void OnMgrChoiceWithdrawn() override { ++withdrawn; }
    void OnMgrChoiceOffered() override { ++offered; }
    int standings = 0, withdrawn = 0, offered = 0;
};

class WvwObjectiveMgrTest : public testing::Test {
protected:
    void SetUp() override {
        m_mgr.SetLookup(&m_lookup);
        m_mgr.SetNotify(&m_owner);
        m_mgr.Initialize();
    }
    std::vector<uint32_t> ScoreRanks() const {
        std::vector<uint32_t> out;
        for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t)
            out.push_back(m_mgr.GetScoreRank(t));
        return out;
    }
    std::vector<uint32_t> Standings() const {
        std::vector<uint32_t> out;
        for (uint32_t t = 0; t < WVW_TEAM_IDS; ++t)
            out.push_back(m_mgr.GetStanding(t));
        return out;
    }
    static constexpr uint32_t NOW = 5000;
    CLookup m_lookup;
    COwner m_owner;
    CObjectiveMgr m_mgr;
};

TEST_F(WvwObjectiveMgrTest, PointsMoveWithTheOwnerAndTheHubCountsOnlyForItsMap) {
    EXPECT_EQ(m_mgr.GetTotalPoints(), 42u);
    ASSERT_TRUE(m_mgr.SetOwner(1, 2, 1, 0, NOW));
    ASSERT_TRUE(m_mgr.SetOwner(2, 2, 1, 0, NOW));
    EXPECT_EQ(m_mgr.GetMapPointsPerTick(1, 2), 0u);
    EXPECT_EQ(m_mgr.GetPointsPerTick(1), 0u);
    EXPECT_EQ(m_mgr.GetMapPointsPerTick(2, 2), 3u);
    EXPECT_EQ(m_mgr.GetPointsPerTick(2), 3u);
    EXPECT_EQ(m_mgr.GetOwnerTeam(1, 2), 2u);
    ASSERT_TRUE(m_mgr.SetOwner(3, WVW_MAP_HUB, 2, 0, NOW));
    EXPECT_EQ(m_mgr.GetMapPointsPerTick(3, WVW_MAP_HUB), 5u);
    EXPECT_EQ(m_mgr.GetPointsPerTick(3), 0u);
    EXPECT_EQ(m_mgr.CountOwnedOfType(3, 1, false), 0u);
    EXPECT_EQ(m_mgr.CountOwnedOfType(3, 1, true), 1u);
    // An objective the lookup does not know (or without a type record) changes nothing.
    EXPECT_FALSE(m_mgr.SetOwner(1, 2, 77, 0, NOW));
    EXPECT_EQ(m_mgr.GetOwnerTeam(77, 2), WVW_TEAM_IDS);
}

TEST_F(WvwObjectiveMgrTest, CaptureTimesComeFromTheAgeAndTheNoneAgeKeepsThem) {
    EXPECT_EQ(m_mgr.GetSecondsSinceCapture(1, 0, NOW), 0u);  // never reported
    ASSERT_TRUE(m_mgr.SetOwner(1, 0, 1, 100, NOW));
    EXPECT_EQ(m_mgr.GetSecondsSinceCapture(1, 0, NOW + 5), 105u);
    ASSERT_TRUE(m_mgr.SetOwner(2, 0, 1, WVW_CAPTURE_NONE, NOW));
    EXPECT_EQ(m_mgr.GetOwnerTeam(1, 0), 2u);
    EXPECT_EQ(m_mgr.GetSecondsSinceCapture(1, 0, NOW + 5), 105u);
    // An age past now is a capture at 0, which is not in the past of anything.
    ASSERT_TRUE(m_mgr.SetOwner(2, 0, 1, NOW + 1, NOW));
    EXPECT_EQ(m_mgr.FindObjectiveData(1, 0)->captureTime, 0u);
    m_mgr.SetObjectivePosition(3, 4, 1.5f, 2.5f);
    EXPECT_EQ(m_mgr.FindObjectiveData(3, 4)->x, 1.5f);
    EXPECT_EQ(m_mgr.FindObjectiveData(3, 4)->captureTime, WVW_CAPTURE_NONE);
    // The place as reported; none reported (another map, a bad map) is the
    // largest float on both axes.
    EXPECT_EQ(m_mgr.GetObjectivePosition(3, 4).x, 1.5f);
    EXPECT_EQ(m_mgr.GetObjectivePosition(3, 4).y, 2.5f);
    for (const uint32_t map : {3u, WVW_MAPS}) {
        EXPECT_EQ(m_mgr.GetObjectivePosition(3, map).x, FLT_MAX);
        EXPECT_EQ(m_mgr.GetObjectivePosition(3, map).y, FLT_MAX);
    }
}

TEST_F(WvwObjectiveMgrTest, ScoresRankTheTeamsBetweenTeamZeroAndTheNeutralTeam) {
    m_mgr.SetScore(1, 100);
    m_mgr.SetScore(2, 300);
    m_mgr.SetScore(3, 200);
    EXPECT_EQ(ScoreRanks(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));  // until the next update
    m_mgr.Update();
    EXPECT_EQ(ScoreRanks(), (std::vector<uint32_t>{0, 3, 1, 2, 4}));
    EXPECT_EQ(m_mgr.FindTeamByScoreRank(1), 2u);
    EXPECT_EQ(m_owner.standings, 1);
    // Equal scores and points per tick: the previous ranks decide (team 1
    // was first before it fell to third).
    m_mgr.SetScore(1, 300);
    m_mgr.SetScore(3, 300);
    m_mgr.Update();
    EXPECT_EQ(ScoreRanks(), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    // Points per tick break a score tie before them.
    ASSERT_TRUE(m_mgr.SetOwner(3, 0, 2, 0, NOW));
    m_mgr.Update();
    EXPECT_EQ(ScoreRanks(), (std::vector<uint32_t>{0, 3, 2, 1, 4}));
    EXPECT_EQ(m_mgr.GetPreviousScoreRank(1), 1u);
}

TEST_F(WvwObjectiveMgrTest, TheSecondStandingBreaksEqualPointsByTheFirstMapsTypeOneObjective) {
    // Teams 2 and 3 both earn 5; team 3 holds the map-0 objective of type 1.
    ASSERT_TRUE(m_mgr.SetOwner(2, 1, 2, 0, NOW));
    ASSERT_TRUE(m_mgr.SetOwner(3, 0, 3, 0, NOW));
    m_mgr.Update();
    EXPECT_EQ(Standings(), (std::vector<uint32_t>{0, 3, 2, 1, 4}));
    EXPECT_EQ(m_mgr.FindTeamByStanding(1), 3u);
}

TEST_F(WvwObjectiveMgrTest, AChoiceKeepsAtMostEightEntriesAndItsFlagBits) {
    const uint16_t options[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const uint8_t values[3] = {0x85, 0x05, 0xFF};
    m_mgr.SetChoice(20, 7, 10, options, 3, values);
    const WvwClient::Choice* choice = m_mgr.GetChoice();
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->optionCount, 8u);
    EXPECT_EQ(choice->values[0], 5u);
    EXPECT_EQ(choice->values[2], 0x7Fu);
    EXPECT_EQ(choice->flags, 0x5u);
    EXPECT_TRUE(m_mgr.ClearChoice());
    EXPECT_FALSE(m_mgr.ClearChoice());
    EXPECT_EQ(m_mgr.GetChoice(), nullptr);
    EXPECT_EQ(m_owner.offered, 1);
    EXPECT_EQ(m_owner.withdrawn, 1);
}

}  // namespace WvwMgrTest
