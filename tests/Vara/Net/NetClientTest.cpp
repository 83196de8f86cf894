#include "Vara/Net/NetCli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "Core/Basics/Bytes.h"
#include "tests/Vara/Net/NetTestSupport.h"

namespace {

uint32_t Le32At(const std::string& bytes, size_t at) {
    return BytesLoadLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::vector<uint16_t> Ids(const std::vector<MsgPeerMessage>& messages) {
    std::vector<uint16_t> ids;
    for (const MsgPeerMessage& m : messages) {
        if (m.id != 1)  // keep-alives come and go
            ids.push_back(m.id);
    }
    return ids;
}

NetAddress Loopback(uint16_t port) {
    NetAddress address;
    AddressMakeIPv4(&address, 0x7F000001, port);
    return address;
}

}  // namespace

TEST_F(NetClientTest, AccountLoginSaysHelloSwitchesToRc4AndFillsTheAccountState) {
    LogIn();
    const NetAccountLoginResult result = Events(NET_EVENT_ACCOUNT_LOGIN)[0].As<NetAccountLoginResult>();
    EXPECT_EQ(result.homeWorld, 2003u);
    EXPECT_EQ(result.status[0], 31u);
    EXPECT_EQ(std::u16string(result.characterName), u"");
    // The login server's configuration comes with the account's data: its
    // window and two bits bytes, carried in the event itself.
    ASSERT_EQ(EventCount(NET_EVENT_LOGIN_MESSAGE_15), 1u);
    const NetLoginMessage15 loginConfig = Events(NET_EVENT_LOGIN_MESSAGE_15)[0].As<NetLoginMessage15>();
    EXPECT_EQ(loginConfig.value, 600u);
    EXPECT_EQ(loginConfig.blockBytes, 2u);
    EXPECT_EQ(loginConfig.block[0], 0x40);
    EXPECT_EQ(loginConfig.block[1], 0x00);

    // The hello: the connect data, then names and build with the machine
    // identifier, all enciphered after the seed exchange.
    ASSERT_EQ(m_login.ConnectData().size(), 1u);
    const std::string hello = m_login.ConnectData()[0];
    EXPECT_EQ(Le32At(hello, 0), 0x000C0400u);
    EXPECT_EQ(Le32At(hello, 4), 62094u);
    EXPECT_EQ(Le32At(hello, 8), 111u);
    EXPECT_EQ(Le32At(hello, 12), 4u);
    // The system information goes out as the account data comes in, so the
    // login can be reported before the server has read it.
    ASSERT_TRUE(Pump([&] { return m_login.CountReceived(4) >= 1; }));
    std::vector<MsgPeerMessage> sent = m_login.Received();
    sent.erase(std::remove_if(sent.begin(), sent.end(), [](const MsgPeerMessage& m) { return m.id == 1; }),
               sent.end());
    ASSERT_EQ(Ids(sent), std::vector<uint16_t>({2, 3, 10, 4}));
    EXPECT_EQ(sent[1].U(0), 62094u);
    EXPECT_EQ(sent[1].Bytes(1).size(), 16u);
    const MsgPeerMessage& login = sent[2];
    EXPECT_EQ(login.Bytes(1), std::string(reinterpret_cast<const char*>(PORTAL_USER), 16));
    EXPECT_EQ(login.Bytes(2), std::string(16, '\x7E'));
    // The system information followed the account data once, with the same identifier.
    EXPECT_EQ(sent[3].Bytes(1), sent[1].Bytes(1));

    // The account state.
    EXPECT_EQ(NetVaraClientAccountGetHomeShardId(), 2003u);
    EXPECT_EQ(NetVaraClientAccountGetHomeRegion(), 2u);
    EXPECT_EQ(NetVaraClientAccountGetUserType(), 2u);
    EXPECT_EQ(NetVaraClientAccountGetOptionByte(), 5u);
    EXPECT_EQ(NetVaraClientGetAccountSetting(42), 4242u);
    EXPECT_EQ(NetVaraClientGetAccountClockA(), 111u);
    EXPECT_EQ(NetVaraClientGetWorldValue2(2004), 12u);
    EXPECT_EQ(NetVaraClientGetWorldSeconds(2004), 14u * 3600u);
    EXPECT_EQ(std::u16string(NetVaraClientGetCharacterName()), u"Hero");  // the first of the list
    ASSERT_EQ(NetVaraClientGetCharacterCount(), 1u);
    NetCharacterSummary summary;
    NetVaraClientFindCharacter(nullptr, &summary);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(summary.data), summary.dataBytes), LoginPeerDefaultSummary(u"Hero"));
    TArray<uint8_t> config;
    NetVaraClientGetConfig(&config);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(config.Data()), config.Count()), "config bytes");
    char16_t name[NET_LOGIN_NAME_CHARS];
    NetVaraClientGetLoginName(name, NET_LOGIN_NAME_CHARS);
    EXPECT_EQ(std::u16string(name), u"player@example.org");
    // The logged-in change was posted once.
    ASSERT_EQ(EventCount(NET_EVENT_LOGIN_STATE), 1u);
    EXPECT_EQ(Events(NET_EVENT_LOGIN_STATE)[0].As<NetLoginStateEvent>().state, 1u);
}

TEST_F(NetClientTest, AFailingDatacenterIsRetriedOnTheOther) {
    m_login.SetAccountLoginErrors({21});
    LogIn();
    ASSERT_EQ(Relogins().size(), 1u);
    const NetTestRelogin retry = Relogins()[0];
    EXPECT_FALSE(retry.silent);
    EXPECT_EQ(retry.retries, 1u);
    EXPECT_TRUE(retry.datacenter == 7 || retry.datacenter == 9);
    EXPECT_EQ(retry.tried, uint64_t{1} << retry.datacenter);
    // The retry drew the other datacenter and succeeded there; the failed
    // attempt posted nothing.
    EXPECT_EQ(m_uiDatacenter.load(), retry.datacenter == 7 ? 9u : 7u);
    EXPECT_EQ(EventCount(NET_EVENT_ACCOUNT_LOGIN), 1u);
    EXPECT_EQ(m_login.AccountLogins(), 2u);
}

TEST_F(NetClientTest, RetriesEndAfterEveryDatacenterFailed) {
    m_login.SetAccountLoginErrors({21, 21, 21});
    PostPortalLogin();
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_ACCOUNT_LOGIN) == 1; }));
    EXPECT_EQ(Events(NET_EVENT_ACCOUNT_LOGIN)[0].As<NetAccountLoginResult>().error.error, 21);
    EXPECT_EQ(Relogins().size(), 1u);
    // Not logged in, and the change says why.
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_LOGIN_STATE) == 1; }));
    const NetLoginStateEvent state = Events(NET_EVENT_LOGIN_STATE)[0].As<NetLoginStateEvent>();
    EXPECT_EQ(state.state, 0u);
    EXPECT_EQ(state.reason.error, 58);
    EXPECT_FALSE(NetVaraClientAccountIsLoggedIn());
}

TEST_F(NetClientTest, ADroppedConnectionLeadsToOneSilentReloginAfterTwoSeconds) {
    m_login.SetHandler(25, [](CMsgPeerSession& session, const MsgPeerMessage&) { session.Drop(); });
    LogIn();
    const auto dropped = std::chrono::steady_clock::now();
    NetVaraClientRefreshCharacters();  // the peer drops the link on it
    ASSERT_TRUE(Pump([&] { return !Relogins().empty(); }, 10000));
    const NetTestRelogin relogin = Relogins()[0];
    EXPECT_TRUE(relogin.silent);
    EXPECT_EQ(relogin.datacenter, 0u);
    EXPECT_EQ(relogin.retries, 0u);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(relogin.when - dropped).count(), 1900);
    // The silent login ran on a new connection and posted no login result.
    ASSERT_TRUE(Pump([&] { return m_login.AccountLogins() == 2 && NetVaraClientAccountIsLoggedIn(); }));
    EXPECT_EQ(EventCount(NET_EVENT_ACCOUNT_LOGIN), 1u);
    EXPECT_EQ(m_login.Peer().Accepted(), 2u);
    // The refresh failed with the lost connection: no login server was
    // reachable until the re-login connected again.
    ASSERT_EQ(EventCount(NET_EVENT_CHARACTERS_REFRESHED), 1u);
    EXPECT_EQ(Events(NET_EVENT_CHARACTERS_REFRESHED)[0].As<NetErrorInfo>().error, 58);
    // Nothing more is scheduled.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Frame();
    EXPECT_EQ(Relogins().size(), 1u);
}

TEST_F(NetClientTest, TransactionsRunOneAfterAnother) {
    m_login.SetHandler(22, [](CMsgPeerSession& session, const MsgPeerMessage& m) {
        // Let the client's second request wait on this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        session.Send(LoginPeerReply(m.U(0), 0));
    });
    m_login.SetHandler(25, [](CMsgPeerSession& session, const MsgPeerMessage& m) {
        session.Send(LoginPeerReply(m.U(0), 0));
    });
    LogIn();
    NetVaraClientSelectCharacter(u"Hero");
    NetVaraClientRefreshCharacters();
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_CHARACTERS_REFRESHED) == 1; }));
    ASSERT_EQ(EventCount(NET_EVENT_CHARACTER_SELECTED), 1u);
    EXPECT_EQ(Events(NET_EVENT_CHARACTER_SELECTED)[0].As<NetSelectResult>().error.error, 0);
    std::vector<uint16_t> ids = Ids(m_login.Received());
    ids.erase(ids.begin(), ids.begin() + 4);  // the hello and the login
    EXPECT_EQ(ids, std::vector<uint16_t>({22, 25}));
    EXPECT_EQ(std::u16string(NetVaraClientGetCharacterName()), u"Hero");
}

// A deletion and a rename through the login connection: the deleted
// character's entry is marked (state 3600, hidden from the lists); the
// renamed one takes its new name and loses its rename reason; a name the
// server does not know is refused and changes nothing. A refresh lists
// what the server kept.
TEST_F(NetClientTest, DeletionsAndRenamesChangeTheListTheServerKeeps) {
    m_login.Account().moreCharacters = {u"Ilsa", u"Tamsin"};
    LogIn();
    ASSERT_EQ(NetVaraClientGetCharacterCount(), 3u);
    NetVaraClientDeleteCharacter(u"Ilsa");
    NetVaraClientRenameCharacter(u"Tamsin", u"Isolde");
    NetVaraClientDeleteCharacter(u"Nobody");
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_CHARACTER_DELETED) == 2; }));
    ASSERT_EQ(EventCount(NET_EVENT_CHARACTER_RENAMED), 1u);
    const auto deleted = Events(NET_EVENT_CHARACTER_DELETED);
    EXPECT_EQ(deleted[0].As<NetCharacterResult>().error.error, 0);
    EXPECT_EQ(std::u16string(deleted[0].As<NetCharacterResult>().name), u"Ilsa");
    EXPECT_EQ(deleted[1].As<NetCharacterResult>().error.error, LOGIN_PEER_ERROR_NO_CHARACTER);
    const NetRenameResult renamed = Events(NET_EVENT_CHARACTER_RENAMED)[0].As<NetRenameResult>();
    EXPECT_EQ(renamed.error.error, 0);
    EXPECT_EQ(std::u16string(renamed.newName), u"Isolde");
    NetCharacterSummary entry;
    NetVaraClientFindCharacter(u"Ilsa", &entry);
    EXPECT_EQ(entry.state, 3600u);
    NetVaraClientFindCharacter(u"Isolde", &entry);
    EXPECT_EQ(entry.value, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry.data), entry.dataBytes), LoginPeerDefaultSummary(u"Tamsin"))
        << "the character keeps its look";
    const LoginPeerAccount kept = m_login.AccountNow();
    EXPECT_EQ(kept.moreCharacters, std::vector<std::u16string>{u"Isolde"});
    // A new name the account has already is refused.
    NetVaraClientRenameCharacter(u"Isolde", u"hero");
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_CHARACTER_RENAMED) == 2; }));
    EXPECT_NE(Events(NET_EVENT_CHARACTER_RENAMED)[1].As<NetRenameResult>().error.error, 0);
}

TEST_F(NetClientTest, ALanguageIsSentOnceAndOnlyWhenValid) {
    LogIn();
    NetVaraClientSetLanguage(6);
    NetVaraClientSetLanguage(3);
    NetVaraClientSetLanguage(3);
    NetVaraClientFlushSends();
    ASSERT_TRUE(Pump([&] { return m_login.CountReceived(5) >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(m_login.CountReceived(5), 1u);
}

TEST_F(NetClientTest, AForcedLogoutAnswersAndReportsItsReason) {
    m_login.SetHandler(35, [](CMsgPeerSession& session, const MsgPeerMessage&) {
        session.Send(MsgPeerWriter(26).Packed(77));
    });
    LogIn();
    NetVaraClientSendNotice35();
    NetVaraClientFlushSends();
    ASSERT_TRUE(Pump([&] { return m_login.CountReceived(11) == 1; }));
    EXPECT_EQ(m_portalLogouts.load(), 1);
    // The stored reason comes with the next logged-out change.
    NetVaraClientSetPortalUser(Guid());
    NetVaraClientUpdateLoginState();
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_LOGIN_STATE) == 2; }));
    const NetLoginStateEvent state = Events(NET_EVENT_LOGIN_STATE)[1].As<NetLoginStateEvent>();
    EXPECT_EQ(state.state, 0u);
    EXPECT_EQ(state.reason.error, 77);
    EXPECT_EQ(state.reason.line, 620);
}

TEST_F(NetClientTest, GameJoinPingFrameTimeAndLoss) {
    CMsgPeerScript script;
    script.Send(MsgPeerWriter(4).Packed(120))
        .Send(MsgPeerWriter(4).Packed(5001))
        .Send(MsgPeerWriter(3))
        .Expect(2, [](const MsgPeerMessage& m) { EXPECT_EQ(m.U(0), 20u); })  // 1000 / 50 frames
        .Send(MsgPeerWriter(2).Packed(77).Packed(76).String(u"server going down"))
        .Send(MsgPeerWriter(4).Packed(130))
        .Expect(1)
        .Drop();
    m_game.AddScript(std::move(script));

    // Asked before the login: kept until the account login succeeded.
    NetVaraClientJoinVara(1, 2, Loopback(1), 3, 4);
    EXPECT_EQ(NetVaraClientGetVaraConn(), nullptr);
    LogIn();
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));
    const NetGameJoinResult joined = Events(NET_EVENT_GAME_JOINED)[0].As<NetGameJoinResult>();
    EXPECT_EQ(joined.error.error, 0);
    EXPECT_EQ(joined.value1, 1u);
    EXPECT_EQ(joined.value4, 4u);
    ASSERT_NE(NetVaraClientGetVaraConn(), nullptr);

    // The frame-time answer leaves with a frame's flush; the server's
    // explanation and its last ping follow it.
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_PING) == 3; }));
    uint32_t latest = 0;
    uint32_t average = 0;
    NetVaraClientGetPing(&latest, &average);
    EXPECT_EQ(latest, 130u);
    EXPECT_EQ(average, 125u);  // 5001 was too large to count
    // Leaving twice says so once.
    NetVaraClientLeaveVara();
    NetVaraClientLeaveVara();
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_LOST) == 1; }));
    ASSERT_TRUE(m_game.WaitFinished(1));
    const MsgPeerResult game = m_game.Result(0);
    EXPECT_TRUE(game.failures.empty()) << game.failures[0];
    EXPECT_EQ(Le32At(game.connectData, 0), 0x000C0500u);
    EXPECT_EQ(Le32At(game.connectData, 12), 72u);
    EXPECT_EQ(Le32At(game.connectData, 16), 1u);
    EXPECT_EQ(game.connectData.substr(32, 16), std::string(16, '\xA1'));  // the account
    EXPECT_EQ(game.connectData.substr(64, 16), std::string(reinterpret_cast<const char*>(PORTAL_USER), 16));
    const NetGameLost lost = Events(NET_EVENT_GAME_LOST)[0].As<NetGameLost>();
    EXPECT_EQ(lost.status.error, 1);  // the client had left
    EXPECT_EQ(std::u16string(lost.text), u"server going down");
    EXPECT_EQ(lost.msgId, 77u);
    ASSERT_TRUE(Pump([&] { return NetVaraClientGetVaraConn() == nullptr; }));
}

TEST_F(NetClientTest, SendsWithoutAGameConnectionAreDropped) {
    const struct {
        uint16_t id;
    } leave = {1};
    MsgConnSend(NetVaraClientGetVaraConn(), sizeof leave, &leave);
    NetVaraClientFlushSends();
    EXPECT_EQ(m_game.Accepted(), 0u);
}

// An upload of the account's configuration that the login server did not
// take (the connection dropped under it, or a refusal) reports which it was,
// and the same bytes go out again on the next upload instead of counting as
// what the server holds; once taken, an unchanged upload sends nothing.
TEST_F(NetClientTest, AConfigurationUploadNotTakenIsSentAgain) {
    std::atomic<int> uploads{0};
    m_login.SetHandler(12, [&uploads](CMsgPeerSession& session, const MsgPeerMessage& m) {
        const int upload = ++uploads;
        if (upload == 1)
            session.Drop();
        else
            session.Send(LoginPeerReply(m.U(0), upload == 2 ? 3 : 0));
    });
    LogIn();
    const std::string options = "the account's options";
    const auto upload = [&options] {
        return NetVaraClientUploadConfig(static_cast<uint32_t>(options.size()), options.data());
    };
    ASSERT_TRUE(upload());
    ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_CONFIG_UPLOADED) == 1; }));
    const NetConfigUploadResult dropped = Events(NET_EVENT_CONFIG_UPLOADED)[0].As<NetConfigUploadResult>();
    EXPECT_NE(dropped.error.error, 0);
    EXPECT_EQ(dropped.answered, 0u);
    // The silent re-login brings the account back.
    ASSERT_TRUE(Pump([&] { return m_login.AccountLogins() == 2 && NetVaraClientAccountIsLoggedIn(); }));

    const struct {
        uint16_t error;
    } answers[] = {{3}, {0}};
    for (size_t i = 0; i < std::size(answers); ++i) {
        ASSERT_TRUE(upload());
        ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_CONFIG_UPLOADED) == i + 2; }));
        const NetConfigUploadResult result = Events(NET_EVENT_CONFIG_UPLOADED)[i + 1].As<NetConfigUploadResult>();
        EXPECT_EQ(result.error.error, answers[i].error) << i;
        EXPECT_EQ(result.answered, 1u) << i;
    }
    EXPECT_EQ(m_login.CountReceived(12), 3u);
    ASSERT_TRUE(upload());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Frame();
    EXPECT_EQ(m_login.CountReceived(12), 3u);
    EXPECT_EQ(EventCount(NET_EVENT_CONFIG_UPLOADED), 3u);
}
