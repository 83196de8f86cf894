// The downed-state part: the way through going down, downed and defeated,
// the watched character changing, the spectate camera, and the server
// orders that the state table does not allow.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Vara/Ui/Scenes/Gameplay/GpDownedManager.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives CGpDownedManager with notices and timer ids against a fake environment whose player,
// character and spectate answers are plain fields. A test sets those fields first, then creates
// the manager or sends a notice, because the manager asks for them while handling it. Results are
// read from the state, the child frames and the recorded tints and watches. A refused order shows
// as an unchanged state together with a higher DataCheck failure count. Character facts are kept
// by id, and an id without an entry reads as false or 0.
constexpr uint32_t DOWNED_CHILD_FIRST = 1000, DOWNED_TIMER_FIRST = 200000;

struct DownedTintCall {
    uint32_t colour;
    float fade;
};

class CFakeDownedEnv final : public IGpDownedEnv {
public:
    bool HasControlledPlayer() override { return true; }
    uint32_t PlayerCharacter() override { return playerCharacter; }
    uint32_t PlayerState() override { return playerState; }
    bool PlayerKeepsTint() override { return false; }
    bool PlayerSpectating() override { return spectating; }
    bool HasSpectateTarget() override { return spectateTarget; }
    bool HasSpectateCamera() override { return spectateCamera; }
    uint32_t SpectateTargetCharacter() override { return spectateCharacter; }
    bool CharDowned(uint32_t c) override { return downed[c]; }
    bool CharDefeated(uint32_t c) override { return defeated[c]; }
    bool CharAlive(uint32_t c) override { return alive[c]; }
    uint32_t CharProfessionState(uint32_t c) override { return profession[c]; }
    bool CharOverlayStyle(uint32_t) override { return false; }
    // Both directions go into one list as signed ids, so the order can be checked too: watching 7
    // adds 7, and dropping it adds -7.
    void Watch(uint32_t c, bool on) override { watches.push_back(on ? int(c) : -int(c)); }
    bool InstanceBlocksRally() override { return false; }
    bool MissionBlocksRally() override { return false; }
    bool PvpGameBlocksRally() override { return false; }
    GpMapMode MapMode() override { return GP_MAP_DEFAULT; }
    bool MapIsWvw() override { return false; }
    // Every child gets the test page procedure, so the children are frames of the known size
    // g_pageSize, which the placement test relies on.
    FrameProc ChildProc(uint32_t) override { return UiTestPageProc; }
    void TintStart(uint32_t colour, float, float, float, float fade) override { tints.push_back({colour, fade}); }
    // A stop is stored as colour 0 in the same list as the starts, so the last entry tells whether
    // a tint is still on.
    void TintStop(float fade) override { tints.push_back({0, fade}); }
    // A missing entry returns false and leaves the value untouched, which makes the manager use
    // its fixed fade times.
    bool ConfigNumber(const char* guid, float* value) override {
        const auto it = config.find(guid);
        if (it == config.end())
            return false;
        *value = it->second;
        return true;
    }

    uint32_t playerCharacter = 7, playerState = 0, spectateCharacter = 0;
    bool spectating = false, spectateTarget = false, spectateCamera = false;
    std::map<uint32_t, bool> downed, defeated, alive;
    std::map<uint32_t, uint32_t> profession;
    std::vector<int> watches;
    std::vector<DownedTintCall> tints;
    std::map<std::string, float> config;
};

class GpDownedManagerTest : public UiCtlTest {
protected:
    void TearDown() override {
        // The children hang under m_parent, so the manager goes before the base fixture is torn
        // down.
        m_manager.Destroy();
        UiCtlTest::TearDown();
    }
    void Start() {
        // Child ids start at 1000 and timer ids at 200000; OnTimer is later called with ids
        // counted from that second base.
        m_manager.Create(GpFrameRanges{m_parent, DOWNED_CHILD_FIRST, DOWNED_CHILD_FIRST + 100, 50, 150,
                                      DOWNED_TIMER_FIRST, DOWNED_TIMER_FIRST + 10000});
    }
    // The first value is the character the notice is about, by default 7, the fake's initial
    // player.
    void Send(uint32_t kind, uint64_t a = 7, uint64_t b = 0) { m_manager.Notify(GpPartNotice{kind, a, b, nullptr}); }
    bool Has(uint32_t child) const { return m_manager.GetChild(child) != 0; }
    // 0xDEAD means no tint call was made at all, as distinct from 0, which is a recorded stop.
    uint32_t LastTintColour() const { return m_env.tints.empty() ? 0xDEADu : m_env.tints.back().colour; }

    CFakeDownedEnv m_env;
    CGpDownedManager m_manager{&m_env};
};

TEST_F(GpDownedManagerTest, GoingDownShowsOverlayThenHealthAndSkillBarAfterTheDelay) {
    m_env.alive[7] = true;
    Start();
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_ALIVE);

    // Neither alive nor downed is set now, so it is the notice that moves the state.
    m_env.alive[7] = false;
    Send(GP_DOWNED_NOTICE_DOWNED);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_GOING_DOWNED);
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_OVERLAY));
    EXPECT_FALSE(Has(GP_DOWNED_CHILD_HEALTH));
    EXPECT_FALSE(Has(GP_DOWNED_CHILD_SKILLBAR));
    EXPECT_EQ(LastTintColour(), 0xFFC00000u);

    // The return value tells whether the id was handled: the id after the base is refused, and the
    // base id ends the delay and moves on to downed.
    EXPECT_FALSE(m_manager.OnTimer(DOWNED_TIMER_FIRST + 1));
    EXPECT_TRUE(m_manager.OnTimer(DOWNED_TIMER_FIRST));
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DOWNED);
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_HEALTH));
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_SKILLBAR));
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_DEFEAT));
}

TEST_F(GpDownedManagerTest, DefeatWhileDownedSwapsInTheRallyPanelWithTheDefeatTint) {
    // Already downed at creation, so the state is reached at once, without the going-down delay or
    // its timer.
    m_env.downed[7] = true;
    Start();
    ASSERT_EQ(m_manager.GetState(), GP_DOWNED_DOWNED);
    ASSERT_TRUE(Has(GP_DOWNED_CHILD_SKILLBAR));

    m_env.playerState = 3;  // no alive bit on defeat
    Send(GP_DOWNED_NOTICE_DEFEATED);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_RALLY));
    EXPECT_EQ(LastTintColour(), 0xFFE7F4FFu);
    // The bits are indexed by state value, so the shift selects the alive bit, which must be clear
    // after a defeat.
    EXPECT_EQ(m_manager.GetBits() & (1u << GP_DOWNED_ALIVE), 0u);

    // Revived: back to alive, the rally panel fades out, the tint goes.
    Send(GP_DOWNED_NOTICE_REVIVED, 7, 1);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_ALIVE);
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_RALLY_BANNER));
    EXPECT_EQ(LastTintColour(), 0u);
}

TEST_F(GpDownedManagerTest, ANewWatchedCharacterClearsTheWidgetsAndStartsFromNone) {
    m_env.downed[7] = true;
    Start();
    ASSERT_TRUE(Has(GP_DOWNED_CHILD_HEALTH));
    ASSERT_TRUE(Has(GP_DOWNED_CHILD_DEFEAT));

    m_env.playerCharacter = 8;
    m_env.alive[8] = true;
    // The notice still names the old character 7; the new one is asked from the environment, so
    // playerCharacter has to be changed before sending.
    Send(GP_DOWNED_NOTICE_CONTROLLED_CHANGED, 7);
    EXPECT_EQ(m_manager.GetCharacter(), 8u);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_ALIVE);
    EXPECT_FALSE(Has(GP_DOWNED_CHILD_HEALTH));
    EXPECT_FALSE(Has(GP_DOWNED_CHILD_SKILLBAR));
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_DEFEAT));  // left to fade by itself
    // The old character is unwatched before the new one is watched, so the two watches never
    // overlap.
    EXPECT_EQ(m_env.watches, (std::vector<int>{7, -7, 8}));

    // Spectating a character agent watches that character instead.
    m_env.spectating = true;
    // Character 9 has no entry in any map, so no condition holds for it and the state falls to
    // none, which the check after the dropped notice relies on.
    m_env.spectateCharacter = 9;
    Send(GP_DOWNED_NOTICE_PLAYER_CHANGED);
    EXPECT_EQ(m_manager.GetCharacter(), 9u);
    // Notices about a character no longer watched are dropped.
    const unsigned failures = DataCheckGetFailures();
    Send(GP_DOWNED_NOTICE_DOWNED, 8);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_NONE);
    EXPECT_GT(DataCheckGetFailures(), failures);
}

TEST_F(GpDownedManagerTest, TheSpectateCameraWinsOverEveryOtherCondition) {
    m_env.downed[7] = true;
    m_env.spectateCamera = true;
    m_env.playerState = 3;
    Start();
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_SPECTATE_CAMERA);
    Send(GP_DOWNED_NOTICE_DEFEATED);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_SPECTATE_CAMERA);

    // With the camera gone the remaining conditions decide, and defeated wins although the downed
    // flag is still set.
    m_env.spectateCamera = false;
    Send(GP_DOWNED_NOTICE_SPECTATE_CHANGED);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
}

// What the server can send out of order keeps the state and is logged.
TEST_F(GpDownedManagerTest, ServerOrdersOutsideTheTableKeepTheCurrentState) {
    m_env.defeated[7] = true;
    Start();
    ASSERT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
    ASSERT_TRUE(Has(GP_DOWNED_CHILD_RALLY));

    // Defeated -> profession is not a transition of the table.
    unsigned failures = DataCheckGetFailures();
    m_env.profession[7] = 5;
    Send(GP_DOWNED_NOTICE_PROFESSION);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
    EXPECT_TRUE(Has(GP_DOWNED_CHILD_RALLY));
    // The failure count is a running total, so it is sampled before each step and only its growth
    // is checked.
    EXPECT_GT(DataCheckGetFailures(), failures);

    // The going-down timer firing in another state.
    failures = DataCheckGetFailures();
    // The timer id is still recognised, hence true, even though the state does not move.
    EXPECT_TRUE(m_manager.OnTimer(DOWNED_TIMER_FIRST));
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
    EXPECT_GT(DataCheckGetFailures(), failures);

    // A spectate target and camera both set leaves the camera bit as it was.
    failures = DataCheckGetFailures();
    m_env.spectateTarget = m_env.spectateCamera = true;
    Send(GP_DOWNED_NOTICE_SPECTATE_CHANGED);
    // Bit 0 is the camera bit; it was clear before the notice and has to stay clear.
    EXPECT_EQ(m_manager.GetBits() & 1u, 0u);
    EXPECT_EQ(m_manager.GetState(), GP_DOWNED_DEFEATED);
    EXPECT_GT(DataCheckGetFailures(), failures);
}

TEST_F(GpDownedManagerTest, TintFadesComeFromTheContentOrFixedTimesWithoutIt) {
    m_env.alive[7] = true;
    Start();
    Send(GP_DOWNED_NOTICE_DOWNED);
    ASSERT_FALSE(m_env.tints.empty());
    EXPECT_EQ(m_env.tints.back().fade, GP_DOWNED_TINT_FADE_IN);

    // These entries are added after Create and still take effect, so the fade times are looked up
    // when a tint changes and not once at creation.
    m_env.config[GP_DOWNED_FADE_IN_GUID] = 1.25f;
    m_env.config[GP_DOWNED_FADE_OUT_GUID] = 2.5f;
    Send(GP_DOWNED_NOTICE_REVIVED);
    EXPECT_EQ(m_env.tints.back().colour, 0u);
    EXPECT_EQ(m_env.tints.back().fade, 2.5f);
    Send(GP_DOWNED_NOTICE_DOWNED);
    EXPECT_EQ(m_env.tints.back().fade, 1.25f);
}

TEST_F(GpDownedManagerTest, ArrangeCentresEachChildAboveTheBottom) {
    m_env.downed[7] = true;
    Start();
    m_manager.Arrange(Rect2f{0, 0, 1000, 500});
    const Coord2f pos = FrameGetPos(m_manager.GetChild(GP_DOWNED_CHILD_HEALTH));
    // The centre of the 1000 wide rectangle is 500, and half the page width is taken off to get
    // the child's left edge.
    EXPECT_FLOAT_EQ(pos.x, 500 - g_pageSize.x / 2);
    // The lower edge 160 above the rectangle's lower edge (frames grow
    // upwards), over the skill bar.
    EXPECT_FLOAT_EQ(pos.y, 160);
    // The same centring moved 225 to the right: a page 100 wide would stand at 675, against 450
    // for the health child.
    EXPECT_FLOAT_EQ(FrameGetPos(m_manager.GetChild(GP_DOWNED_CHILD_DEFEAT)).x, 500 - g_pageSize.x / 2 + 225);
}

}  // namespace
