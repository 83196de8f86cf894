#pragma once
// The world contexts' requests against the loopback game peer: a client
// whose game channel carries every world message module, logged in and
// joined to a game peer that reads the requests by the test's field lists.

#include <string>
#include <vector>

#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Frame/WldStartup.h"
#include "tests/Vara/Net/NetTestSupport.h"

class WorldRequestTest : public NetClientTest {
protected:
    explicit WorldRequestTest(const MsgPeerSchema& schema) : m_worldGame(schema, GAME_PEER_JOIN_BYTES) {}

    void SetUp() override {
        static const bool started = (WldContextsStartup(), true);
        (void)started;
        NetClientTest::SetUp();
        // Again, with the world messages on the game channel and the game
        // server that reads the requests.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        WldMsgsStartup();
        NetVaraClientInit(m_worldGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
    }

    // Logs in, joins, runs the senders, leaves; the requests the peer read,
    // as "id field field..." (numbers in decimal, byte fields in hex).
    template <class F>
    std::vector<std::string> Sent(F senders) {
        std::vector<std::string> out;
        for (const MsgPeerMessage& message : SentTo(m_worldGame, senders)) {
            std::string line = std::to_string(message.id);
            for (size_t i = 0; i < message.fields.size(); ++i)
                line += " " + (message.Bytes(i).empty() ? std::to_string(message.U(i)) : Hex(message.Bytes(i)));
            out.push_back(line);
        }
        return out;
    }

    static std::string Hex(const std::string& bytes) {
        static const char DIGITS[] = "0123456789abcdef";
        std::string out;
        for (unsigned char c : bytes) {
            out += DIGITS[c >> 4];
            out += DIGITS[c & 15];
        }
        return out;
    }

    CMsgPeer m_worldGame;
};
