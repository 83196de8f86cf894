// The portal model's squads against the loopback game server: which squad
// operations the account's flag 32, the map and the client's place in the
// squad let through, the bytes of the party and squad messages as the peer
// reads them, and the server's answer reaching the context's listeners.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Services/Msg/MsgChannel.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PlSquadMsg.h"
#include "Vara/Portal/Portal.h"
#include "tests/Vara/Net/NetTestSupport.h"
#include "tests/Vara/Portal/PlPeerFixture.h"

namespace {

using namespace PortalClient;

constexpr char SQUAD_CLIENT_ID[] = "C0000000-0000-0000-0000-000000000001";
constexpr char SQUAD_MATE_ID[] = "70000000-0000-0000-0000-000000000007";

// The game peer reads the party and squad messages by their field lists.
const MsgPeerSchema& SquadPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema out = GamePeerSchema();
        const MsgPeerFields named = {{PEER_PACKED}, {PEER_BYTES, 16}, {PEER_STRING, USER_NAME_CHARS}};
        out[306] = {{PEER_BYTE}};
        out[307] = {{PEER_BYTES, 16}};
        out[308] = {{PEER_PACKED}, {PEER_PACKED}, {PEER_BYTE}};
        out[309] = named;
        out[310] = named;
        out[311] = {{PEER_PACKED}, {PEER_PACKED}};
        out[312] = {{PEER_PACKED}, {PEER_PACKED}};
        out[313] = {{PEER_CSTRING, PL_SQUAD_TEXT_BYTES}};
        out[314] = {{PEER_CSTRING, PL_SQUAD_TEXT_BYTES}};
        return out;
    }();
    return schema;
}

// A message as "id field field ...": numbers in decimal, identifiers by the
// high byte of their first word, texts as they stand (an empty one as 0).
std::string SquadLine(const MsgPeerMessage& message) {
    std::string line = std::to_string(message.id);
    for (const MsgPeerValue& value : message.fields) {
        if (!value.text.empty())
            line += " " + std::string(value.text.begin(), value.text.end());
        else if (value.bytes.size() == 16)
            line += " id" + std::to_string(static_cast<uint8_t>(value.bytes[3]));
        else if (!value.bytes.empty())
            line += " " + value.bytes;
        else
            line += " " + std::to_string(value.number);
    }
    return line;
}

struct SquadSwitches {
    bool flag32 = false;
    bool joinRefused = false;
    bool mapFlag25 = false;
};
SquadSwitches s_switches;

class CSquadReplies final : public IContextNotify {
public:
    void OnTransactionReply(uint32_t id, const NetErrorInfo& reply) override {
        heard.push_back(std::to_string(id) + " " + std::to_string(reply.error) + ":" + std::to_string(reply.product) +
                        ":" + std::to_string(reply.module) + ":" + std::to_string(reply.line));
    }
    std::vector<std::string> heard;
};

class PortalSquadTest : public NetClientTest {
protected:
    void SetUp() override {
        s_switches = {};
        PortalModelStartup();
        PortalClientContextStartup();
        ContextHooks hooks;
        hooks.clientUserId = [] { return PlTestGuid(SQUAD_CLIENT_ID); };
        hooks.squadMessages = PlSquadMsgSender();
        hooks.accountFlag32 = [] { return s_switches.flag32; };
        hooks.squadJoinRefused = [] { return s_switches.joinRefused; };
        hooks.mapFlag25 = [] { return s_switches.mapFlag25; };
        hooks.hasPlayerFlags = [] { return true; };
        PortalClientSetContextHooks(hooks);
        NetClientTest::SetUp();
        // Again, with the squad messages on the game channel and the game
        // server that reads them.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        PlSquadMsgStartup();
        NetVaraClientInit(m_squadGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
        m_model = PortalClientContextGet();
        ASSERT_NE(m_model, nullptr);
        m_model->RegisterContextNotify(&m_replies);
    }

    void TearDown() override {
        m_model->UnregisterContextNotify(&m_replies);
        NetClientTest::TearDown();
        PortalClientSetContextHooks(PortalClientGetGlueHooks());
    }

    // The squad channel with its members' roles, as the portal announces it.
    void Squad(const char* type, const char* clientRole, const char* mateRole) {
        std::string xml = std::string("<Event><Channel>vl2cn:squad</Channel><Type>") + type +
                          "</Type><NewBeginning/><Members><User><UserId>" + SQUAD_CLIENT_ID + "</UserId><Role>" +
                          clientRole + "</Role></User><User><UserId>" + SQUAD_MATE_ID + "</UserId><Role>" +
                          mateRole + "</Role></User></Members></Event>";
        XParser parser(1 << 16, 1 << 16);
        TArray<uint8_t> buffer;
        CTempHeap heap(1 << 16);
        PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Apply, m_model);
    }

    static void Apply(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes,
                      uint32_t count) {
        TArray<uint8_t> payload;
        PlEventMakePayload(arg, argBytes, bytes, count, &payload);
        static_cast<CContext*>(user)->OnPortalNetEvent(kind, payload.Data(), payload.Count());
    }

    // Logs in, joins, runs the calls, leaves: the messages the peer read, and
    // 886 answers to each 309 with error 3 at line 9.
    template <class F>
    std::vector<std::string> Sent(F calls) {
        CMsgPeerScript script;
        script.Ignore(1).Ignore(2).Serve({{309, [](CMsgPeerSession& session, const MsgPeerMessage& message) {
                                               const uint64_t result = 3u | (11u << 16) | (uint64_t{4u | (9u << 16)} << 32);
                                               session.Send(MsgPeerWriter(PL_SQUAD_MSG_REPLY)
                                                                .Packed(message.U(0))
                                                                .Qword(result));
                                           }}});
        m_squadGame.AddScript(std::move(script));
        LogIn();
        NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
        EXPECT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));
        calls();
        Frame();
        // The answers come back before the link ends.
        EXPECT_TRUE(Pump([&] { return !m_expectReply || !m_replies.heard.empty(); }));
        NetVaraClientLeaveVara();
        EXPECT_TRUE(m_squadGame.WaitFinished(1));
        const MsgPeerResult result = m_squadGame.Result(0);
        EXPECT_TRUE(result.failures.empty()) << result.failures[0];
        std::vector<std::string> out;
        for (const MsgPeerMessage& message : result.unhandled)
            if (message.id != 1 && message.id != 2)
                out.push_back(SquadLine(message));
        return out;
    }

    CMsgPeer m_squadGame{SquadPeerSchema(), GAME_PEER_JOIN_BYTES};
    CContext* m_model = nullptr;
    CSquadReplies m_replies;
    bool m_expectReply = false;
};

// With flag 32 the game server runs squads: the gated messages go out when
// the squad allows them, the rest refuse, and the server's answer to a
// message reaches the listeners under its transaction id.
TEST_F(PortalSquadTest, WithFlag32TheGameServerHearsTheSquadMessagesTheSquadAllows) {
    s_switches.flag32 = true;
    m_expectReply = true;
    const std::string longText(200, 'a');
    std::vector<uint32_t> ids;
    const std::vector<std::string> sent = Sent([&] {
        // A squad2 squad without a leader.
        Squad("vl2:Squad2.Ui?", "member", "member");
        ASSERT_NE(m_model->GetClientSquad(), nullptr);
        m_model->SendSquadMessage307(PlTestGuid(SQUAD_MATE_ID));
        m_model->SendSquadMessage308(77, true);  // only without a squad: nothing
        ids.push_back(m_model->SendSquadMessage309ById(PlTestGuid(SQUAD_MATE_ID)));
        ids.push_back(m_model->JoinSquadOfUserById(PlTestGuid(SQUAD_MATE_ID)));
        m_model->SendSquadMessage311(55);
        ids.push_back(m_model->SetSquadValue(4));  // nobody leads: 0
        m_model->SendSquadMessage314(longText.c_str());
        m_model->SendPartyMessage313("ready");
        // The client leads from now on; on a map with flag 25 only value 10 goes.
        Squad("vl2:Squad2.Ui?", "admin", "member");
        m_model->SendSquadMessage311(56);  // the squad has a leader: nothing
        ids.push_back(m_model->SetSquadValue(4));
        s_switches.mapFlag25 = true;
        ids.push_back(m_model->SetSquadValue(4));  // refused: 0
        ids.push_back(m_model->SetSquadValue(10));
        s_switches.joinRefused = true;
        ids.push_back(m_model->JoinSquadOfUserByName(u"Rook"));  // the map refuses: 0
    });
    ASSERT_EQ(ids.size(), 7u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_EQ(ids[2], 0u);
    EXPECT_EQ(ids[4], 0u);
    EXPECT_EQ(ids[6], 0u);
    const std::string id = "id" + std::to_string(PlTestGuid(SQUAD_MATE_ID).data1 >> 24);
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "307 " + id,
                        "310 " + std::to_string(ids[1]) + " " + id + " 0",  // by id: an empty name
                        // 311 takes the next transaction after 310's.
                        "311 " + std::to_string(ids[1] + 1) + " 55",
                        "314 " + std::string(PL_SQUAD_TEXT_BYTES - 1, 'a'),
                        "313 ready",
                        "312 " + std::to_string(ids[3]) + " 4",
                        "312 " + std::to_string(ids[5]) + " 10",
                    }));
    // 309 was answered by the server with its error information.
    EXPECT_EQ(m_replies.heard, std::vector<std::string>{std::to_string(ids[0]) + " 3:11:4:9"});
}

// Without flag 32 the portal runs squads: the gated operations do nothing,
// a squad join goes to the portal, and the texts and the status still reach
// the game server.
TEST_F(PortalSquadTest, WithoutFlag32OnlyTheUngatedMessagesGoOut) {
    std::vector<uint32_t> ids;
    const std::vector<std::string> sent = Sent([&] {
        Squad("vl2:Squad2.Ui?", "admin", "member");
        m_model->SendSquadMessage307(PlTestGuid(SQUAD_MATE_ID));
        ids.push_back(m_model->SendSquadMessage309ByName(u"Rook"));
        m_model->SendSquadMessage311(1);
        ids.push_back(m_model->SetSquadValue(10));
        // The join goes to the portal (no portal here): an id, no game message.
        ids.push_back(m_model->JoinSquadOfUserByName(u"Rook"));
        m_model->SendSquadMessage314("go");
        // A status change tells the game server first whether the client looks for a group.
        EXPECT_NE(m_model->SetStatus(PORTAL_STATUS_LFG), 0u);
    });
    EXPECT_EQ(ids, (std::vector<uint32_t>{0, 0, ids[2]}));
    EXPECT_NE(ids[2], 0u);
    EXPECT_EQ(sent, (std::vector<std::string>{"314 go", "306 1"}));
}

}  // namespace
