// The PvP scoreboard's view rotation, fed by the game server's player and
// victor messages through the game connection: which matches count as
// grouped, the 6-second period on the game world's clock, a view chosen by
// hand, and the restart when the winner is named.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Ui/Services/Pvp/PvpScoreboardController.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using Ui::Pvp::CScoreboardController;

class CScoreboardListener final : public Ui::Pvp::IScoreboardControllerNotify, public CTestLines {
public:
    void RotationTick() override { lines.push_back("tick"); }
    void ViewChanged() override { lines.push_back("view"); }
};

std::string Id16(uint8_t first) {
    std::string id(16, '\0');
    id[0] = static_cast<char>(first);
    return id;
}

// Message 918: a player of the game.
std::string PlayerAdded(uint32_t uniqueId, uint8_t guild, uint32_t guildTeam, uint8_t group) {
    return MsgPeerWriter(918)
        .Raw(Id16(guild))
        .Packed(guildTeam)
        .Byte(0)
        .Raw(std::string("\x05\0\0\0", 4) + std::string(12, '\x22'))
        .Packed(0x44332211)
        .Raw(Id16(group))
        .Packed(uniqueId)
        .Bytes();
}

class PvpScoreboardControllerTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
        m_controller.StartUp();
        m_controller.AddNotify(&m_listener);
    }
    void TearDown() override {
        m_controller.RemoveNotify(&m_listener);
        m_controller.ShutDown();
        PvpVaraClientContext()->ResetVara();
        AgentWorldGet()->Stop();
        WorldContextTest::TearDown();
    }
    // The game world's clock moved on by the milliseconds.
    void Run(uint32_t ms) {
        for (uint32_t step = 0; step < ms; step += 100) {
            ++m_tick;
            AgentWorldGet()->Advance(100, m_tick);
            AgentWorldGet()->PostAdvance(100, m_tick);
        }
    }

    CScoreboardController m_controller;
    CScoreboardListener m_listener;
    uint32_t m_tick = 0;
};

TEST_F(PvpScoreboardControllerTest, TheServersPlayersDecideWhetherTheMatchIsGrouped) {
    struct Case {
        const char* name;
        std::vector<std::string> players;
        bool grouped;
    };
    const Case cases[] = {
        {"no players", {}, false},
        {"players without groups", {PlayerAdded(1, 0, 0, 0), PlayerAdded(2, 0, 0, 0)}, false},
        {"two groups of one", {PlayerAdded(1, 0, 0, 7), PlayerAdded(2, 0, 0, 8)}, false},
        {"a group of two", {PlayerAdded(1, 0, 0, 7), PlayerAdded(2, 0, 0, 8), PlayerAdded(3, 0, 0, 7)}, true},
        {"a player on a roster", {PlayerAdded(1, 9, 3, 0)}, true},
        {"a guild without a team number", {PlayerAdded(1, 9, 0, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PvpVaraClientContext()->ResetVara();
        std::string messages;
        for (const std::string& player : c.players)
            messages += player;
        ASSERT_TRUE(messages.empty() || Feed(messages));
        EXPECT_EQ(PvpVaraClientContext()->GetPlayerCount(), c.players.size());
        EXPECT_EQ(CScoreboardController::HasGroupedParticipants(), c.grouped);
        EXPECT_EQ(m_controller.CanShowView(1), c.grouped);
        EXPECT_TRUE(m_controller.CanShowView(0));
        EXPECT_FALSE(m_controller.CanShowView(2));
        EXPECT_EQ(m_controller.IsAvailable(), !c.players.empty());
    }
    // The identity is value E's field's last twelve bytes and the word after it.
    const PvpVaraClient::PvpPlayer* player = PvpVaraClientContext()->GetPlayer(1);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->valueE, 5u);
    EXPECT_EQ(player->identity[11], 0x22);
    EXPECT_EQ(player->identity[12], 0x11);
    EXPECT_EQ(player->identity[15], 0x44);
}

TEST_F(PvpScoreboardControllerTest, AnUngroupedMatchKeepsViewZeroAndStillTicksEverySixSeconds) {
    ASSERT_TRUE(Feed(PlayerAdded(1, 0, 0, 0) + PlayerAdded(2, 0, 0, 0)));
    m_controller.StartRotation();
    EXPECT_FLOAT_EQ(m_controller.GetRotationProgress(), 0.0f);
    Run(3000);
    EXPECT_NEAR(m_controller.GetRotationProgress(), 0.5f, 0.02f);
    Run(3000);
    Run(6000);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"tick", "tick"}));
    EXPECT_EQ(m_controller.GetSelectedView(), 0u);
    // View 1 cannot be shown: choosing it only stops the timer.
    m_controller.SelectView(1);
    EXPECT_EQ(m_controller.GetSelectedView(), 0u);
    Run(12000);
    EXPECT_TRUE(m_listener.Take().empty());
}

TEST_F(PvpScoreboardControllerTest, AGroupedMatchAlternatesTheViewsAndTheWinnerRestartsThePeriod) {
    ASSERT_TRUE(Feed(PlayerAdded(1, 0, 0, 4) + PlayerAdded(2, 0, 0, 4)));
    m_controller.StartRotation();
    Run(6000);
    EXPECT_EQ(m_controller.GetSelectedView(), 1u);
    Run(6000);
    EXPECT_EQ(m_controller.GetSelectedView(), 0u);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"tick", "view", "tick", "view"}));
    // Named half-way through a period, the winner starts a whole new one.
    Run(3000);
    ASSERT_TRUE(Feed(MsgPeerWriter(931).Packed(77).Bytes()));
    EXPECT_TRUE(PvpVaraClientContext()->HasVictor());
    EXPECT_FLOAT_EQ(m_controller.GetRotationProgress(), 0.0f);
    Run(5000);
    EXPECT_TRUE(m_listener.Take().empty());
    Run(1000);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"tick", "view"}));
    // A player leaving (919) ends the grouping; an unknown id changes nothing.
    ASSERT_TRUE(Feed(MsgPeerWriter(919).Packed(2).Bytes() + MsgPeerWriter(919).Packed(99).Bytes()));
    EXPECT_EQ(PvpVaraClientContext()->GetPlayerCount(), 1u);
    EXPECT_FALSE(CScoreboardController::HasGroupedParticipants());
    // Chosen by hand: shown at once, the rotation's timer stopped.
    m_controller.SelectView(0);
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"view"}));
    m_controller.StopRotation();
    EXPECT_FALSE(m_controller.IsRotating());
}

TEST_F(PvpScoreboardControllerTest, APlayerAnnouncedTwiceIsDroppedWithALineAndTheFirstStays) {
    ASSERT_TRUE(Feed(PlayerAdded(5, 0, 0, 1)));
    const uint32_t drops = DropsDuring([&] { ASSERT_TRUE(Feed(PlayerAdded(5, 9, 3, 0))); });
    EXPECT_EQ(drops, 1u);
    EXPECT_EQ(PvpVaraClientContext()->GetPlayerCount(), 1u);
    EXPECT_FALSE(PvpVaraClientContext()->GetPlayer(5)->HasGuildTeam());
    // Without a scoreboard the rotation starts no timer.
    PvpVaraClientContext()->ResetVara();
    m_controller.StartRotation();
    Run(12000);
    EXPECT_TRUE(m_listener.Take().empty());
}

}  // namespace
