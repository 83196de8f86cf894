// Language changes against the loopback login and game servers: the login
// connection's language message, and the mission messages 288 and 289 of a
// mission stand-in that speaks on the game connection.

#include "Services/Msg/MsgChannel.h"
#include "Vara/Language/LanguageApi.h"
#include "tests/Vara/Language/LanguageTestSupport.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

constexpr uint16_t LOGIN_LANGUAGE = 5;
constexpr uint16_t MISSION_TEXT_LANGUAGE = 288;
constexpr uint16_t MISSION_VOICE_LANGUAGE = 289;
constexpr uint32_t MISSION_MODULE = 25;

#pragma pack(push, 1)
struct MissionLanguageMsg {
    uint16_t msgId;
    uint8_t language;
};
#pragma pack(pop)
static_assert(sizeof(MissionLanguageMsg) == 3);

constinit MsgFieldDef s_cliTextLanguage[] = {MsgId(MISSION_TEXT_LANGUAGE), MsgField(MP_BYTE), MsgEnd()};
constinit MsgFieldDef s_cliVoiceLanguage[] = {MsgId(MISSION_VOICE_LANGUAGE), MsgField(MP_BYTE), MsgEnd()};

// The mission context's part: it records the languages and, while it is
// ready, sends them on the game connection.
struct MissionStandIn {
    static inline bool ready = false;
    static void Send(uint16_t id, unsigned language) {
        if (!ready)
            return;
        const MissionLanguageMsg msg = {id, static_cast<uint8_t>(language)};
        MsgConnSend(NetVaraClientGetVaraConn(), sizeof msg, &msg);
    }
};

MsgPeerSchema MissionGameSchema() {
    MsgPeerSchema schema = GamePeerSchema();
    schema[MISSION_TEXT_LANGUAGE] = {MsgPeerField(PEER_BYTE)};
    schema[MISSION_VOICE_LANGUAGE] = {MsgPeerField(PEER_BYTE)};
    return schema;
}

std::vector<uint32_t> LanguagesOf(const std::vector<MsgPeerMessage>& messages, uint16_t id) {
    std::vector<uint32_t> languages;
    for (const MsgPeerMessage& message : messages) {
        if (message.id == id)
            languages.push_back(message.U(0));
    }
    return languages;
}

// The network client joined to a game server that reads the mission messages.
class LanguagePeerTest : public NetClientTest {
protected:
    void SetUp() override {
        NetClientTest::SetUp();
        // Again, with the mission's messages on the game channel and the
        // game server that reads them.
        NetVaraClientShutdown();
        NetVaraClientStartup();
        MsgFieldDef* const sends[] = {s_cliTextLanguage, s_cliVoiceLanguage};
        MsgChannelRegister(MSG_PROTOCOL_GAME, 0, 2, sends, 0, nullptr, MISSION_MODULE);
        NetVaraClientInit(m_missionGame.Port(), "");
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());

        static const bool started = (TextStartup(), true);
        (void)started;
        LanguageRecord::s_current = &m_record;
        LanguageReset();
        LanguageHooks hooks = LanguageRecordingHooks();
        hooks.missionSendTextLanguage = [](unsigned l) { MissionStandIn::Send(MISSION_TEXT_LANGUAGE, l); };
        hooks.missionSendVoiceLanguage = [](unsigned l) { MissionStandIn::Send(MISSION_VOICE_LANGUAGE, l); };
        LanguageSetHooks(hooks);
        MissionStandIn::ready = false;
    }
    void TearDown() override {
        LanguageSetHooks(LanguageHooks{});
        LanguageReset();
        LanguageRecord::s_current = nullptr;
        NetClientTest::TearDown();
    }

    LanguageRecord m_record;
    CMsgPeer m_missionGame{MissionGameSchema(), GAME_PEER_JOIN_BYTES};
};

TEST_F(LanguagePeerTest, ATextLanguageChangeTellsTheLoginServerOnce) {
    // The connection layer remembers the last language it was told.
    NetVaraClientSetLanguage(LANGUAGE_ENGLISH);
    LogIn();
    LanguageSet(LANGUAGE_GERMAN, LANGUAGE_USE_TEXT);
    LanguageSet(LANGUAGE_GERMAN, LANGUAGE_USE_TEXT);
    LanguageSet(LANGUAGE_FRENCH, LANGUAGE_USE_VOICE);  // voices are not the login server's
    LanguageSet(LANGUAGE_SPANISH, LANGUAGE_USE_TEXT);
    ASSERT_TRUE(Pump([&] { return m_login.CountReceived(LOGIN_LANGUAGE) >= 2; }));
    // A late duplicate would have arrived with the second one.
    LanguageSet(LANGUAGE_SPANISH, LANGUAGE_USE_TEXT);
    NetVaraClientSendNotice30();
    ASSERT_TRUE(Pump([&] { return m_login.CountReceived(30) == 1; }));
    EXPECT_EQ(LanguagesOf(m_login.Received(), LOGIN_LANGUAGE), (std::vector<uint32_t>{3, 4}));
}

TEST_F(LanguagePeerTest, TheMissionMessagesGoOutOnlyWhileTheMissionIsReady) {
    CMsgPeerScript script;
    script.Serve({});
    m_missionGame.AddScript(std::move(script));
    LogIn();
    NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));
    ASSERT_NE(NetVaraClientGetVaraConn(), nullptr);

    MissionStandIn::ready = true;
    LanguageSet(LANGUAGE_FRENCH, LANGUAGE_USE_TEXT);
    LanguageSet(LANGUAGE_SPANISH, LANGUAGE_USE_VOICE);
    Frame();
    MissionStandIn::ready = false;
    LanguageSet(LANGUAGE_GERMAN, LANGUAGE_USE_TEXT);
    LanguageSet(LANGUAGE_ENGLISH, LANGUAGE_USE_VOICE);
    Frame();
    NetVaraClientLeaveVara();
    ASSERT_TRUE(m_missionGame.WaitFinished(1));
    const MsgPeerResult game = m_missionGame.Result(0);
    EXPECT_TRUE(game.failures.empty()) << game.failures[0];
    EXPECT_EQ(LanguagesOf(game.unhandled, MISSION_TEXT_LANGUAGE), std::vector<uint32_t>{2});
    EXPECT_EQ(LanguagesOf(game.unhandled, MISSION_VOICE_LANGUAGE), std::vector<uint32_t>{4});
}

}  // namespace
