// The PvP match part over fake game contexts: which panels each map and
// game state show, the missing map definition, the bindings, the forced UI
// flags, the finisher page and the placement of panel A.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Ui/Scenes/Gameplay/GpPvp.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Base of the part's child codes; GetChild and the GP_PVP names work with the raw codes counted
// from it.
constexpr uint32_t PVP_FIRST = 700054;

// Stands in for the game contexts. The public fields steer the answers, and the lists keep the
// part's calls in order for the tests to compare.
class CFakePvpEnv final : public IGpPvpEnv {
public:
    uint32_t MapMode() override { return mode; }
    bool MapOtherMode() override { return false; }
    // Writes the field even when it reports that there is no definition, so the return value alone
    // tells the two cases apart.
    bool MapPvpPanelField(uint32_t* field) override {
        *field = 1;
        return hasMapDef;
    }
    bool PlayerModeOk() override { return true; }
    uint32_t GameState() override { return state; }
    bool PlayerRecordFirstFlag() override { return false; }
    bool GameSecondFlag() override { return true; }
    bool ShowKills() override { return true; }
    bool ShowAutobalance() override { return false; }
    bool ShowPanelA() override { return true; }
    bool ShowPanelD() override { return true; }
    bool FirstRun() override { return firstRun; }
    void SetFirstRun() override { firstRun = true; }
    void PanelAClosed() override { ++panelAClosed; }
    bool OwnTeamAccepted() override { return true; }
    // Names team 5, the same team that PlayerTeam gives, so the match end is played from the
    // winner's side.
    bool MatchResult(uint64_t* team) override {
        *team = 5;
        return true;
    }
    uint64_t PlayerTeam() override { return 5; }
    bool TeamOwnTest(uint64_t) override { return false; }
    uint32_t ScoreCount() override { return 2; }
    bool VersusIntroShouldShow() override { return true; }
    // The first value shows up in panel C's opacity, which the first test expects at 1 - 0.25 =
    // 0.75.
    void AnimFades(float* a, float* b) override {
        *a = 0.25f;
        *b = 1;
    }
    void SetUiFlagOverride(uint32_t flag, bool value) override { overrides.push_back({flag, value}); }
    void ClearUiFlagOverride(uint32_t flag) override { cleared.push_back(flag); }
    void SetTeamColourOverride(uint32_t value) override { teamColour = value; }
    uint64_t DialogOp(uint32_t op, uint64_t a, uint64_t) override {
        ops.push_back({op, a});
        return 0;
    }
    void SetDialogValue(uint32_t key, uint32_t value) override { values.push_back({key, value}); }
    void FlashWindow() override { ++flashes; }
    void PlayCue(uint32_t) override {}
    bool FinisherUnlocked(uint64_t) override { return true; }
    FrameProc PanelProc(uint32_t) override { return UiTestPageProc; }

    // The team colour starts at 99, neither of the values expected later (0 and 3), so a call that
    // was never made shows up.
    uint32_t mode = 2, state = 1, teamColour = 99;
    bool hasMapDef = true, firstRun = false;
    int panelAClosed = 0, flashes = 0;
    std::vector<std::pair<uint32_t, bool>> overrides;
    std::vector<uint32_t> cleared;
    std::vector<std::pair<uint32_t, uint64_t>> ops, values;
};

class GpPvpTest : public UiCtlTest {
protected:
    // Called by the tests themselves, since Create reads the map mode and game state and these
    // have to be set beforehand.
    void Start() { m_pvp.Create(GpFrameRanges{m_parent, PVP_FIRST, PVP_FIRST + 100000, 300030, 400030, 0, 0}); }
    void Send(uint32_t kind, uint64_t a = 0, uint64_t b = 0, const void* record = nullptr) {
        m_pvp.Notify(GpPartNotice{kind, a, b, record});
    }
    bool Has(uint32_t raw) const { return m_pvp.GetChild(raw) != 0; }
    CFakePvpEnv m_env;
    CGpPvp m_pvp{&m_env};
};

TEST_F(GpPvpTest, AMatchMapShowsItsPanelsAndAPvpMapNone) {
    Start();
    for (const uint32_t raw : {GP_PVP_BANNER, GP_PVP_PANEL_C, GP_PVP_PANEL_B, GP_PVP_KILLS, GP_PVP_PANEL_A})
        EXPECT_TRUE(Has(raw)) << raw;
    // Depths are counted from the range's first depth, 300030, and panel C sits 7 above it.
    EXPECT_EQ(FrameGetDepth(m_pvp.GetChild(GP_PVP_PANEL_C)), 300030 + 7);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_pvp.GetChild(GP_PVP_PANEL_C)), 0.75f);

    // The second half needs an empty frame tree, so the fixture is torn down and set up again
    // before a separate part is created.
    UiCtlTest::TearDown();
    UiCtlTest::SetUp();
    CFakePvpEnv pvpMap;
    pvpMap.mode = GP_MODE_PVP;
    CGpPvp part(&pvpMap);
    part.Create(GpFrameRanges{m_parent, PVP_FIRST, PVP_FIRST + 100000, 300030, 400030, 0, 0});
    // Binding 62 is the one that toggles panel A; on this map it must not open the panel either.
    part.Notify(GpPartNotice{GP_PVP_NOTICE_BINDING, 62, 0, nullptr});
    EXPECT_TRUE(part.GetChild(GP_PVP_BANNER));
    for (const uint32_t raw : {GP_PVP_PANEL_A, GP_PVP_PANEL_B, GP_PVP_PANEL_C, GP_PVP_KILLS})
        EXPECT_FALSE(part.GetChild(raw)) << raw;
}

TEST_F(GpPvpTest, AMapWithoutDefinitionLeavesPanelAOut) {
    m_env.hasMapDef = false;
    // The failure count is not reset for this test, so it is compared with its value before Start.
    const unsigned failures = DataCheckGetFailures();
    Start();
    EXPECT_FALSE(Has(GP_PVP_PANEL_A));
    EXPECT_TRUE(Has(GP_PVP_PANEL_C));
    EXPECT_GT(DataCheckGetFailures(), failures);
    // The binding must not get round the check that kept panel A closed at the start.
    Send(GP_PVP_NOTICE_BINDING, 62);
    EXPECT_FALSE(Has(GP_PVP_PANEL_A));
}

TEST_F(GpPvpTest, StateSixShowsPanelDAndLeavingItClosesIt) {
    m_env.state = 6;
    Start();
    EXPECT_TRUE(Has(GP_PVP_PANEL_D));
    EXPECT_FALSE(Has(GP_PVP_PANEL_B));
    // The environment changes before the notice goes out, so the part sees state 2 whether it
    // reads the notice or asks the game.
    m_env.state = 2;
    Send(GP_PVP_NOTICE_STATE, 2);
    // Ten steps of 0.2 s give panel D two seconds to finish closing before it is looked up.
    for (int i = 0; i < 10; ++i)
        Step(0.2f);
    EXPECT_FALSE(Has(GP_PVP_PANEL_D));
    EXPECT_TRUE(Has(GP_PVP_VERSUS));
    EXPECT_EQ(m_env.flashes, 1);
}

TEST_F(GpPvpTest, TheMatchPanelBindingTogglesPanelA) {
    Start();
    ASSERT_TRUE(Has(GP_PVP_PANEL_A));
    Send(GP_PVP_NOTICE_BINDING, 62);
    // Panel A was open, so the toggle closes it, and the environment hears of that once.
    EXPECT_EQ(m_env.panelAClosed, 1);
}

TEST_F(GpPvpTest, TheLocalPlayerForcesTheFlagTableAndLeavingClearsIt) {
    Start();
    Send(GP_PVP_NOTICE_LOCAL_ENTERED);
    // The order counts as well, since whole lists are compared. Leaving clears the same seven
    // flags in the same order.
    const std::vector<std::pair<uint32_t, bool>> forced{{5, true},  {4, false}, {32, true}, {19, true},
                                                        {20, true}, {21, true}, {29, false}};
    EXPECT_EQ(m_env.overrides, forced);
    EXPECT_EQ(m_env.teamColour, 0u);
    Send(GP_PVP_NOTICE_LOCAL_LEFT);
    EXPECT_EQ(m_env.cleared, (std::vector<uint32_t>{5, 4, 32, 19, 20, 21, 29}));
    // Leaving sets the team colour to 3 rather than back to the 99 it had before.
    EXPECT_EQ(m_env.teamColour, 3u);
}

TEST_F(GpPvpTest, AFinisherUnlockOpensTheHeroPanelOnlyWithinTwoSeconds) {
    Start();
    // Differs from the finisher below in the fourth field alone, 12 against 40, and that is enough
    // for it not to be remembered.
    const GpPvpItemUse other{3, 10, 3, 12, 77};
    Send(GP_PVP_NOTICE_ITEM_USED, 0, 0, &other);
    EXPECT_EQ(m_pvp.GetPendingFinisher(), 0u);

    const GpPvpItemUse finisher{3, 10, 3, 40, 77};
    Send(GP_PVP_NOTICE_ITEM_USED, 0, 0, &finisher);
    // A later use of another item must not wipe out the finisher that is still pending.
    Send(GP_PVP_NOTICE_ITEM_USED, 0, 0, &other);
    EXPECT_EQ(m_pvp.GetPendingFinisher(), 77u);
    m_pvp.Update(1.0f);
    // One second after the use the unlock still counts: it sets two dialog values and then sends
    // dialog operation 45.
    Send(GP_PVP_NOTICE_UNLOCKED, 77, 40);
    EXPECT_EQ(m_env.values, (std::vector<std::pair<uint32_t, uint64_t>>{{5, 0}, {9, 6}}));
    EXPECT_EQ(m_env.ops.back(), (std::pair<uint32_t, uint64_t>{45, 0}));

    m_env.ops.clear();
    // 1.0 + 1.5 = 2.5 s have now passed since the item was used, beyond the two seconds, so the
    // same unlock does nothing.
    m_pvp.Update(1.5f);
    Send(GP_PVP_NOTICE_UNLOCKED, 77, 40);
    EXPECT_TRUE(m_env.ops.empty());
}

TEST_F(GpPvpTest, MatchEndShowsTheSplashForTheResultTeam) {
    Start();
    Send(GP_PVP_NOTICE_MATCH_END);
    EXPECT_TRUE(Has(GP_PVP_VICTORY));
}

TEST_F(GpPvpTest, TheSecondArrangeKeepsPanelAWhereItWas) {
    Start();
    const Rect2f area{0, 0, 1024, 768};
    m_pvp.Arrange(area, area);
    const uint32_t panel = m_pvp.GetChild(GP_PVP_PANEL_A);
    const Coord2f centred = FrameGetPos(panel);
    // Stands for the panel having been moved since the first arrange, to a place that arranging
    // would not choose.
    FrameSetPos(panel, Coord2f{10, 20});
    m_pvp.Arrange(area, area);
    EXPECT_FLOAT_EQ(FrameGetPos(panel).x, 10);
    // Makes sure that the first arrange had put the panel somewhere else; otherwise the check
    // above would prove nothing.
    EXPECT_NE(centred.x, 10);
}

}  // namespace
