// The agent status controller: the policy flags from the map and the
// controlled player's mode, the mode notifications and their order, the
// team-colour and team-icon rules, and the team colour of an agent whose
// character record has not arrived.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Widgets/AgentStatus/AsController.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInt.h"
#include "tests/Vara/Ui/Widgets/AgentStatus/AsTestWorld.h"

using namespace Ui::AgentStatus;

namespace {

class CAsRecorder final : public Ui::IAsControllerNotify {
public:
    void OnAsSettingsChanged() override { calls += "settings "; }
    void OnAsScaleChanged() override { calls += "scale "; }
    void OnAsBarModeChanged() override { calls += "bar "; }
    void OnAsTeamIconOptionChanged() override { calls += "icons "; }
    std::string calls;
};

class AsControllerTest : public ::testing::Test {
protected:
    void TearDown() override { AsControllerGet()->Shutdown(); }
    CAsController& C() { return *AsControllerGet(); }
    CAsTestWorld m_world;
};

uint32_t AsFlagBits(std::initializer_list<AsPolicyFlag> flags) {
    uint32_t bits = 0;
    for (AsPolicyFlag f : flags)
        bits |= 1u << f;
    return bits;
}

TEST_F(AsControllerTest, TheMapTableGivesTheFourteenFlags) {
    struct Case {
        bool w, n, o, f, p;
        uint32_t flags;
    };
    // Always on: the optional team icon. Without the mode: inactive, dim,
    // guild tags, titles.
    const uint32_t idle = AsFlagBits({AS_FLAG_PLAYER_MODE_INACTIVE, AS_FLAG_DIM_ALL_AGENTS, AS_FLAG_GUILD_TAG_SHOWN,
                                AS_FLAG_TITLE_SHOWN, AS_FLAG_TEAM_ICON_OPTIONAL});
    const Case cases[] = {
        // A default map: plain, default PvE, attitudes kept.
        {false, false, false, false, false,
         idle | AsFlagBits({AS_FLAG_DEFAULT_PVE_MAP, AS_FLAG_PLAIN_MAP, AS_FLAG_DEFAULT_ATTITUDES})},
        // World versus world: special whatever F says, never plain.
        {true, false, false, false, false,
         idle | AsFlagBits({AS_FLAG_SPECIAL_MAP, AS_FLAG_WVW_MAP, AS_FLAG_DEFAULT_ATTITUDES})},
        {true, false, false, true, false,
         idle | AsFlagBits({AS_FLAG_SPECIAL_MAP, AS_FLAG_WVW_MAP, AS_FLAG_DEFAULT_ATTITUDES})},
        // F alone: special, not plain, still a default PvE map.
        {false, false, false, true, false,
         idle | AsFlagBits({AS_FLAG_SPECIAL_MAP, AS_FLAG_DEFAULT_PVE_MAP, AS_FLAG_DEFAULT_ATTITUDES})},
        // A map of another mode with the player's mode on: team colours,
        // attitudes not kept.
        {false, true, true, false, true,
         AsFlagBits({AS_FLAG_PLAYER_MODE_ACTIVE, AS_FLAG_TEAM_COLOR_ALLOWED, AS_FLAG_OTHER_MODE, AS_FLAG_PLAIN_MAP,
               AS_FLAG_SPECIAL_MAP, AS_FLAG_TEAM_ICON_OPTIONAL})},
        // The mode on a map of no other mode: no team colours.
        {false, true, false, false, true,
         AsFlagBits({AS_FLAG_PLAYER_MODE_ACTIVE, AS_FLAG_PLAIN_MAP, AS_FLAG_SPECIAL_MAP, AS_FLAG_TEAM_ICON_OPTIONAL,
               AS_FLAG_DEFAULT_ATTITUDES})},
    };
    for (const Case& c : cases) {
        m_world.w = c.w, m_world.n = c.n, m_world.o = c.o, m_world.f25 = c.f;
        m_world.mode = c.p ? 1 : AS_PLAYER_MODE_NONE;
        C().Initialize();
        EXPECT_EQ(C().GetFlags(), c.flags) << c.w << c.n << c.o << c.f << c.p;
        EXPECT_FLOAT_EQ(C().GetFloaterScale(), c.p ? 1.5f : 1.0f);
        EXPECT_EQ(C().GetFloaterBarMode(), c.p ? 0 : 3);
        EXPECT_FLOAT_EQ(C().GetFloaterNameMaxWidth(), c.p ? 150.0f : 0.0f);
    }
}

TEST_F(AsControllerTest, NamesFadeWithDistanceForTheSquadAlwaysAndForOtherPlayersOnlyOnOtherModeMaps) {
    for (bool other : {false, true}) {
        m_world.o = other;
        C().Initialize();
        EXPECT_TRUE(C().GetFloaterFadesWithDistance(AS_VISIBLE_SQUAD));
        EXPECT_EQ(C().GetFloaterFadesWithDistance(AS_VISIBLE_PLAYER), other);
        for (uint32_t attitude : {0u, 2u, 5u, 7u, 8u, 10u, 99u})
            EXPECT_FALSE(C().GetFloaterFadesWithDistance(attitude)) << attitude;
    }
}

TEST_F(AsControllerTest, TheControlledPlayersModeNotifiesInOrderAndAnotherPlayersChangesNothing) {
    C().Initialize();
    CAsRecorder listener;
    C().AddNotify(&listener);
    const uint32_t before = C().GetFlags();
    C().OnPlayerModeSet(false);
    EXPECT_EQ(C().GetFlags(), before);
    EXPECT_EQ(listener.calls, "");
    C().OnPlayerModeSet(true);
    EXPECT_EQ(listener.calls, "scale bar settings ");
    // The notification allows team colours even on a map of no other mode.
    EXPECT_TRUE(C().GetFlags() >> AS_FLAG_TEAM_COLOR_ALLOWED & 1);
    EXPECT_TRUE(C().GetPlayerModeNotified());
    EXPECT_FALSE(C().GetFloaterShowsTitle());
    listener.calls.clear();
    C().OnPlayerModeCleared(true);
    EXPECT_EQ(listener.calls, "scale bar settings ");
    EXPECT_FALSE(C().GetPlayerModeNotified());
    EXPECT_TRUE(C().GetFloaterShowsGuildTag());
    // The game's mode value moving is told the same way once a frame.
    listener.calls.clear();
    m_world.mode = 1;
    C().Poll();
    C().Poll();
    EXPECT_EQ(listener.calls, "scale bar settings ");
    C().RemoveNotify(&listener);
}

TEST_F(AsControllerTest, TeamColoursNeedAColouredTeamRecordAndTheCharacterRecord) {
    m_world.o = true;
    m_world.mode = 1;
    m_world.Add(7, AS_ATTITUDE_HOSTILE, {0, 0, 0}).teamId = 1;
    m_world.Add(8, AS_ATTITUDE_HOSTILE, {0, 0, 0}).teamId = 2;
    m_world.teams[1] = AsTeamRecord{0, 40, 96, 200};  // blue, green, red bytes
    m_world.teams[2] = AsTeamRecord{0, 0, 0, 0};      // no colour at all
    C().Initialize();
    EXPECT_TRUE(C().GetFloaterShowsTeamColor(7));
    EXPECT_FALSE(C().GetFloaterShowsTeamColor(8));
    uint32_t color = 0x12345678;
    ASSERT_TRUE(AsGetTeamColor(7, &color));
    EXPECT_EQ(color, 0xFFC86028u);
    color = 0x12345678;
    EXPECT_FALSE(AsGetTeamColor(8, &color));
    EXPECT_EQ(color, 0x12345678u);
    // An agent the server announced before its character record: no
    // colour (not an assertion) until the record arrives.
    m_world.agents[7].hasCharacter = false;
    EXPECT_FALSE(AsGetTeamColor(7, &color));
    EXPECT_FALSE(C().GetFloaterShowsTeamColor(7));
    m_world.agents[7].hasCharacter = true;
    EXPECT_TRUE(AsGetTeamColor(7, &color));
}

TEST_F(AsControllerTest, TeamIconsFollowTheOptionOnWvwMapsOnly) {
    m_world.w = true;
    m_world.Add(7, AS_ATTITUDE_HOSTILE, {0, 0, 0}).isPlayer = true;
    m_world.Add(8, AS_ATTITUDE_FRIENDLY, {0, 0, 0}).isPlayer = true;
    m_world.Add(9, AS_ATTITUDE_HOSTILE, {0, 0, 0});  // not a player, no player master
    C().Initialize();
    CAsRecorder listener;
    C().AddNotify(&listener);
    EXPECT_TRUE(C().GetFloaterShowsTeamIcon(7));
    EXPECT_TRUE(C().GetFloaterShowsTeamIcon(8));
    EXPECT_FALSE(C().GetFloaterShowsTeamIcon(9));
    m_world.teamIconOption = 0;  // friends get none
    EXPECT_FALSE(C().GetFloaterShowsTeamIcon(8));
    m_world.teamIconOption = 2;  // nobody gets one
    for (uint32_t agent : {7u, 8u, 9u}) {
        EXPECT_FALSE(C().GetFloaterShowsTeamIcon(agent));
        EXPECT_TRUE(C().GetFloaterShowsNoTeamIcon(agent));
    }
    C().OnTeamIconOptionChanged();
    m_world.w = false;
    C().OnTeamIconOptionChanged();  // off a WvW map nobody hears it
    EXPECT_EQ(listener.calls, "icons ");
    C().RemoveNotify(&listener);
}

}  // namespace
