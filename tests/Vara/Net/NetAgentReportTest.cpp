// The client's agent reports over the real game connection, read by the
// loopback game peer by field lists of its own (the agents are the engine's,
// the connection the game's: the case is the game layer's).

#include "Engine/Agent/AgChannel.h"
#include "Engine/Agent/AgConnSender.h"
#include "Engine/Agent/AgMsg.h"
#include "tests/Engine/Agent/AgFixture.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

const MsgPeerSchema& AgentPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD), dword(PEER_DWORD), bytes(PEER_BUFFER8, 120);
        s[3] = {word, dword, byte};
        s[6] = {word, dword, byte, dword, bytes, word};
        s[15] = {word};
        s[18] = {word, dword, byte, dword, bytes};
        return s;
    }();
    return schema;
}

class AgentConnTest : public NetClientTest {
protected:
    void SetUp() override {
        NetClientTest::SetUp();
        // Again, with the agent module on the game channel.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        AgentMsgChannelStartup();
        NetVaraClientInit(m_agentGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
        static const bool started = (AgentStartup(), true);
        (void)started;
        // The network runs on its own context; the agents get theirs.
        m_network = PropContextGet();
        m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
        PropContextSet(m_prop);
    }
    void TearDown() override {
        PropContextSet(m_network);
        PropContextDestroy(m_prop);
        NetClientTest::TearDown();
    }
    PropContext* m_network = nullptr;
    CMsgPeer m_agentGame{AgentPeerSchema(), GAME_PEER_JOIN_BYTES};
    PropContext* m_prop = nullptr;
};

TEST_F(AgentConnTest, LocalCommandsAndTheDelayReportReachTheGameServer) {
    CAgentWorld* world = AgentWorldGet();
    CAgentConnSender sender(&NetVaraClientGetVaraConn);
    world->SetSender(&sender);
    world->Start(AgentContextGet(), nullptr);
    agtest::Journal journal;
    agtest::RecordingFactory factory(&journal);
    AgentRegisterFactory(1, &factory);
    CAgent* agent = MemNew<agtest::TestAgent>(AgentMemCategory(), world, 3u, 1u, AGENT_CATEGORY_DYNAMIC, nullptr);
    const std::vector<MsgPeerMessage> sent = SentTo(m_agentGame, [&] {
        // The frames run on the network's context; the agents live on ours.
        PropContext* frames = PropContextGet();
        PropContextSet(m_prop);
        for (uint32_t tick = 1; tick <= 20; ++tick) {
            world->Advance(AGENT_TICK_MS, tick);
            world->PostAdvance(AGENT_TICK_MS, tick);
        }
        AgentBehavior behavior;
        uint8_t* bytes = behavior.SetSize(2);
        bytes[0] = 7, bytes[1] = 8;
        agent->IssueEvent(AGENT_COMMAND_FLAG_IMMEDIATE, &behavior);
        agent->IssueAction(AGENT_COMMAND_FLAG_IMMEDIATE, 120, &behavior);
        agent->IssueStop(AGENT_COMMAND_FLAG_IMMEDIATE);
        // A server event stamped 2 ticks back: the first in 13 ticks, so the
        // delay goes out too.
        const uint8_t event[] = {69, 0, 3, 0, 18, 0, 0, 0, 0, 1, 0, 0, 0, 0};
        EXPECT_TRUE(AgentMsgDispatch(world, event, sizeof event));
        PropContextSet(frames);
    });
    PropContextSet(m_prop);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].id, 18);
    EXPECT_EQ(sent[0].U(0), 3u);
    EXPECT_EQ(sent[0].U(1), 20u);
    EXPECT_EQ(sent[0].Bytes(4), std::string("\x07\x08"));
    EXPECT_EQ(sent[1].id, 6);
    EXPECT_EQ(sent[1].U(5), 120u);
    EXPECT_EQ(sent[2].id, 3);
    EXPECT_EQ(sent[3].id, 15);
    EXPECT_EQ(sent[3].U(0), world->GetEstimator().currentDelayMs);
    EXPECT_EQ(sender.GetSent(), 4u);
    world->Stop();
    PropContextSet(m_network);
}

}  // namespace
