// The game-session requests against the loopback game peer: what each
// sender puts on the wire, the queue answers' bits and their rule of going
// out only while the player is connected.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

using MissionClient::CContext;

const MsgPeerSchema& MissionPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField byte(PEER_BYTE), word(PEER_WORD);
        for (uint16_t id : {279, 282, 284, 290, 291, 296, 299, 301, 303, 304, 305})
            s[id] = {};
        s[295] = {byte};
        s[297] = {byte};
        s[298] = {byte};
        s[302] = {word};
        return s;
    }();
    return schema;
}

class MsCliRequestTest : public NetClientTest {
protected:
    void SetUp() override {
        static const bool started = (WldContextsStartup(), true);
        (void)started;
        NetClientTest::SetUp();
        // Again, with the session messages on the game channel and the game
        // server that reads the requests.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        WldMsgsStartup();
        NetVaraClientInit(m_missionGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
    }

    // Logs in, joins, runs the senders, leaves; the requests the peer read,
    // as "id field field...".
    template <class F>
    std::vector<std::string> Sent(F senders) {
        std::vector<std::string> out;
        for (const MsgPeerMessage& message : SentTo(m_missionGame, senders)) {
            std::string line = std::to_string(message.id);
            for (size_t i = 0; i < message.fields.size(); ++i)
                line += " " + std::to_string(message.U(i));
            out.push_back(line);
        }
        return out;
    }

    CMsgPeer m_missionGame{MissionPeerSchema(), GAME_PEER_JOIN_BYTES};
};

TEST_F(MsCliRequestTest, EachSenderPutsItsRecordOnTheWireAndQueueAnswersClearTheirBits) {
    CContext* context = MissionClientContext();
    context->QueueUpdate(7, 0x0C);
    context->QueueActivate(7, 30000, 0x0C);
    context->SetQueuedMap(7, 3);
    const std::vector<std::string> sent = Sent([&] {
        // Before the player is connected the queue answers stay at home.
        EXPECT_FALSE(MissionCliQueueSend297(1));
        EXPECT_FALSE(MissionCliQueueSend296());
        context->SetQueuedMap(7, 3);
        context->SetPlayerFlags(context->GetPlayerFlags() | CContext::PLAYER_FLAG_CONNECTED);
        EXPECT_TRUE(MissionCliSend279());
        EXPECT_TRUE(MissionCliSend302(0xBEEF));
        EXPECT_TRUE(MissionCliAnswerRedirect(1));
        EXPECT_TRUE(MissionCliQueueSend297(2));
        EXPECT_EQ(context->GetQueuedMapBits(), 2u);
        EXPECT_FALSE(MissionCliQueueSend297(3));  // refused
        EXPECT_TRUE(MissionCliQueueAnswer298(1));
        EXPECT_EQ(context->QueueGetEntry(0)->value, 0x08u);
        EXPECT_TRUE(MissionCliQueueSend296());
        EXPECT_TRUE(MissionCliSendMapLoaded(true));
        EXPECT_TRUE(MissionCliSendMapLoaded(false));
        EXPECT_TRUE(MissionCliSend305());
    });
    const std::vector<std::string> expected = {"279", "302 48879", "295 1", "297 2", "298 1",
                                               "296", "284",       "282",   "305"};
    EXPECT_EQ(sent, expected);
    // Without an active entry 298 has nothing to answer.
    context->QueueRemove(7);
    EXPECT_FALSE(MissionCliQueueAnswer298(0));
}

TEST_F(MsCliRequestTest, WithoutAConnectionNothingIsSent) {
    EXPECT_FALSE(MissionCliSend279());
    EXPECT_FALSE(MissionCliAnswerRedirect(1));
}

}  // namespace
