// A leaderboard fetched from the loopback portal peer's ladder service over
// the real portal client and the glue: the query the peer receives, the
// board the portal model makes of the answer and the notification the
// listeners hear, for the newest of two queries only, against the golden
// transcript tests/Vara/World/Golden/leaderboard-portal.txt.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Leaderboard/LbCliContext.h"
#include "tests/Peers/PortalLadderAnswers.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace LbClient {
namespace {

class CBoardLines final : public ILeaderboardContextNotify {
public:
    void OnBoardReceived(CLeaderboard* board, uint32_t reason) override {
        std::string line = "reason " + std::to_string(reason) + ":";
        const PortalClient::CLeaderboard* ladder = board->GetLadderBoard();
        for (unsigned i = 0; ladder && i < ladder->EntryCount(); ++i) {
            line += " ";
            // A guild's leader is named by the group the model made of it.
            const PortalClient::CGroup* group = PortalClientContextGet()->FindGroup(ladder->EntryAt(i)->GetLeaderId());
            for (const char16_t* c = group ? group->GetName() : nullptr; c && *c; ++c)
                line += static_cast<char>(*c);
            line += " #" + std::to_string(ladder->EntryAt(i)->RankOn(ladder));
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

class LbCliPeerTest : public PortalPeerTest {
protected:
    LbCliPeerTest() : PortalPeerTest(&OnNet) {}
    void StartServices() override {
        PortalClientContextStartup();
        CharCliContextStartup();
    }
    void SetUp() override {
        PortalPeerTest::SetUp();
        if (HasFatalFailure())
            return;
        PropContextSet(EvtContextGetPropContext(m_evt));
        PortalPeerAnswerLadder(&m_peer);
        // A group board's definition, as the content holds it.
        const Guid guid = PlTestGuid("1add0000-0000-4000-8000-0000000000b0");
        std::memcpy(m_def + ContentSchema::RECORD_GUID, &guid, sizeof guid);
        const uint32_t type = CONTENT_TYPE_LEADERBOARD, ladderType = 1;
        std::memcpy(m_def + ContentSchema::RECORD_TYPE, &type, 4);
        std::memcpy(m_def + LEADERBOARD_DEF_LADDER_TYPE, &ladderType, 4);
        m_context.AddNotify(&m_lines);
    }
    void TearDown() override {
        m_context.RemoveNotify(&m_lines);
        PortalPeerTest::TearDown();
    }
    static void OnNet(EvtArgs&, const void* data) {
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        if (PortalClient::CContext* portal = PortalClientContextGet())
            portal->OnPortalNetEvent(net.subType, static_cast<const char*>(data) + sizeof net, net.dataBytes);
    }

    uint8_t m_def[LEADERBOARD_DEF_BYTES] = {};
    CContext m_context;
    CBoardLines m_lines;
};

TEST_F(LbCliPeerTest, AGroupBoardIsFetchedFromThePortalAndOnlyTheNewestQueryIsHeard) {
    {
        CLeaderboard board(&m_context, m_def);
        board.Request(0, 1, nullptr, 0);
        board.Request(4, 1, nullptr, 0);
        StsPeerMessage message;
        std::string body;
        ASSERT_TRUE(m_peer.WaitFor("GetBoardInfo", &message, &body, 1));
        EXPECT_EQ(message.service, "Ladder");
        EXPECT_NE(body.find("<Limit>10</Limit>"), std::string::npos) << body;
        ASSERT_TRUE(Pump([&] { return !m_lines.lines.empty() && board.GetPendingTransaction() == 0; }));
        for (unsigned i = 0; i < 10; ++i)
            Frame();
        // The transcript: what the peer was asked, then every board heard.
        std::ostringstream text;
        text << "asked " << message.service << " " << message.command << " limit "
             << (body.find("<Limit>10</Limit>") != std::string::npos ? "10" : "?") << "\n";
        for (const std::string& heard : m_lines.lines)
            text << heard << "\n";
        std::ifstream file(VL_WORLD_GOLDEN "/leaderboard-portal.txt");
        std::stringstream golden;
        golden << file.rdbuf();
        EXPECT_EQ(text.str(), golden.str());
        ASSERT_TRUE(board.GetLadderBoard());
        EXPECT_TRUE(GuidEqual(board.GetLadderBoard()->GetBoardId(), board.GetDefGuid()));
    }
    // The client board let its board go: the model may sweep it.
    PortalClientContextGet()->Sweep();
}

}  // namespace
}  // namespace LbClient
