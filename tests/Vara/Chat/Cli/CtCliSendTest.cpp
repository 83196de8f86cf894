// Typed lines on the wire to the loopback game peer: a channel line (172),
// a guild line with its guild (170), a slash command for the server (176),
// and lines that are not sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Chat/Cli/CtCliMsg.h"
#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"

namespace {

const MsgPeerSchema& ChatPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        GamePlayPeerAddChatRequests(&s);
        return s;
    }();
    return schema;
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ChatSendTest : public WorldRequestTest {
protected:
    ChatSendTest() : WorldRequestTest(ChatPeerSchema()) {}
    void SetUp() override {
        static const bool registered = (ChatCliRegisterContext(), true);
        (void)registered;
        WorldRequestTest::SetUp();
        ChatCliMsgStartup();
    }
};

TEST_F(ChatSendTest, TypedLinesLeaveAsTheirChannelsMessages) {
    ChatClient::CContext* chat = ChatClientContext();
    ASSERT_NE(chat, nullptr);
    chat->Start();
    Guid guild = {};
    guild.data1 = 0x0A0B0C0D;
    chat->SetGuild(2, guild);
    std::vector<std::string> sent;
    for (const MsgPeerMessage& m : SentTo(m_worldGame, [&] {
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_LOCAL, u"hello there"));
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_G3, u"guild news", 4, 1));
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, u"/dance"));
             EXPECT_TRUE(chat->Send(CHAT_CHANNEL_MAP, std::u16string(300, u'x').c_str()));
             // Not for the client to send on, empty, or whispers without a user.
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_COMBAT, u"no"));
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_LOCAL, u""));
             EXPECT_FALSE(chat->Send(CHAT_CHANNEL_WHISPER, u"no"));
             EXPECT_FALSE(chat->Send(CHAT_CHANNELS, u"no"));
         })) {
        std::string line = std::to_string(m.id);
        for (size_t i = 0; i < m.fields.size(); ++i) {
            if (!m.Text(i).empty())
                line += " '" + Narrow(m.Text(i)).substr(0, 12) + "'/" + std::to_string(m.Text(i).size());
            else if (!m.Bytes(i).empty())
                line += " " + Hex(m.Bytes(i));
            else
                line += " " + std::to_string(m.U(i));
        }
        sent.push_back(line);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "172 'hello there'/11 34 4294967295 0",
                        "170 'guild news'/10 0d0c0b0a000000000000000000000000 4 1",
                        "176 '/dance'/6 0",
                        "172 'xxxxxxxxxxxx'/199 35 4294967295 0",
                    }));
    chat->Stop();
}

}  // namespace
