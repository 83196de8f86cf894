#pragma once
// The character requests against the loopback game peer: a client whose game
// channel carries the character messages, connected to a game peer that
// reads what the senders send.

#include <string>
#include <vector>

#include "Services/Msg/MsgChannel.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Vara/Net/NetTestSupport.h"

class CharCliRequestTest : public NetClientTest {
protected:
    void SetUp() override {
        static const bool started = (CharCliContextStartup(), true);
        (void)started;
        NetClientTest::SetUp();
        // Again, with the character messages on the game channel and the
        // game server that reads the requests.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        CharCliMsgStartup();
        NetVaraClientInit(m_charGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
    }

    // Logs in, joins, runs the senders, leaves; the requests the peer read.
    template <class F>
    std::vector<std::string> Sent(F senders) {
        std::vector<std::string> out;
        for (const MsgPeerMessage& message : SentTo(m_charGame, senders))
            out.push_back(VaraCharHex(VaraCharEncode(VaraCharPeerSchema(), message)));
        return out;
    }

    CMsgPeer m_charGame{VaraCharPeerSchema(), GAME_PEER_JOIN_BYTES};
};
