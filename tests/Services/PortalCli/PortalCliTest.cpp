/*
 * Runs the portal client against a local peer and checks both directions of the traffic. Requests
 * go out through the client's functions; the tests compare the body and target the peer received
 * with the expected text, and the reply as a result object recorded it. Events go the other way,
 * from the peer to a registered listener. The client is global, so the fixture starts it and waits
 * for the connection before each test and shuts it down afterwards. Peer answers are prepared
 * before the request that needs them, and result objects must be released before they leave scope.
 */
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "tests/Peers/PortalPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

// A caller's result object: keeps what it heard as text.
class CPortalResult final : public IPortalCliResultNotify {
public:
    // References are counted but never delete the object, which lives on the test's stack. A count
    // back at zero tells the test that the client has let go of it.
    void AddRef() override { m_refs.fetch_add(1); }
    void Release() override { m_refs.fetch_sub(1); }
    // The text reads "result code server module". The code is printed as signed, so 0xFFFFFFFF
    // shows as -1.
    void OnResult(const StsError& error) override {
        Record("result " + std::to_string(int32_t(error.code)) + " " + std::to_string(error.server) + " " +
               std::to_string(error.module));
    }
    void OnReply(CInetMsg* msg, const IXmlNode* body) override {
        Record(std::string("reply ") + msg->GetService() + " " + body->Name());
    }
    void OnReplyGuid(const Guid& id) override {
        // A GUID in this form takes 36 characters and a NUL, so 40 is enough.
        char text[40];
        PhCommonGuidText(id, text, sizeof text);
        Record(std::string("guid ") + text);
    }
    // Root name, category, number of limits, then each count in order: two limits of 3 and 1 in
    // category 4 give "store Items 4 2 3 1".
    void OnReplyStore(CInetMsg*, const IXmlNode* body, int32_t category, const PortalCliLimit* limits,
                      unsigned limitCount) override {
        std::string text = std::string("store ") + body->Name() + " " + std::to_string(category) + " " +
                           std::to_string(limitCount);
        for (unsigned i = 0; i < limitCount; ++i)
            text += " " + std::to_string(limits[i].count);
        Record(text);
    }
    void OnReplyAliases(const char16_t* aliases) override {
        std::string text = "aliases";
        unsigned count = 0;
        size_t longest = 0;
        // The aliases lie one behind the other, each ended by a NUL, and an empty string ends the
        // list. An empty alias inside the list would therefore stop this walk early.
        for (const char16_t* at = aliases; *at; at += std::char_traits<char16_t>::length(at) + 1) {
            ++count;
            longest = std::max(longest, std::char_traits<char16_t>::length(at));
        }
        Record(text + " " + std::to_string(count) + " " + std::to_string(longest));
    }

    // Returns the first thing heard, not the latest. After 20 seconds without a call it gives
    // "(nothing)", so a missing reply fails the comparison instead of hanging the test.
    std::string Wait() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return !m_heard.empty(); });
        return m_heard.empty() ? "(nothing)" : m_heard.front();
    }
    bool Released() { return TestWaitUntil([&] { return m_refs.load() == 0; }); }
    // A copy made under the lock, used to check that a result was told exactly once or not at all.
    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_heard;
    }

private:
    // Callbacks may come from another thread than the waiting test, so the entry is added under
    // the lock that Wait checks its condition with.
    void Record(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_heard.push_back(text);
        m_changed.notify_all();
    }
    std::atomic<int> m_refs{0};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_heard;
};

// Given to PortalCliGetUserInfo as the handler of the reply body. It passes the number in N on as
// an error code, so a body with N of 5 is recorded as "result 5 0 0", which proves that the
// handler ran.
void PortalHandler(IPortalCliResultNotify* result, CInetMsg*, const IXmlNode* body) {
    result->OnResult(StsError(uint32_t(XmlChildLong(body, "N", -1))));
}

// Every event a listener hears, as "<operation> <service>/<command>".
class CPortalListener final : public IPortalCliEventNotify {
public:
    void OnChannelInfo(CInetMsg* msg, const IXmlNode*) override { Record("ChannelInfo", msg); }
    void OnChannelTalk(CInetMsg* msg, const IXmlNode*) override { Record("ChannelTalk", msg); }
    void OnChannelMessage(CInetMsg* msg, const IXmlNode*) override { Record("ChannelMessage", msg); }
    void OnGroupInfo(CInetMsg* msg, const IXmlNode*) override { Record("GroupInfo", msg); }
    void OnGroupMessage(CInetMsg* msg, const IXmlNode*) override { Record("GroupMessage", msg); }
    void OnIndexMessage(CInetMsg* msg, const IXmlNode*) override { Record("IndexMessage", msg); }
    void OnLeaderInfo(CInetMsg* msg, const IXmlNode*) override { Record("LeaderInfo", msg); }
    void OnWalletInfo(CInetMsg* msg, const IXmlNode*) override { Record("WalletInfo", msg); }
    void OnPresenceBroadcast(CInetMsg* msg, const IXmlNode*) override { Record("PresenceBroadcast", msg); }
    void OnPresenceUserInfo(CInetMsg* msg, const IXmlNode*) override { Record("PresenceUserInfo", msg); }
    void OnPresenceWhisper(CInetMsg* msg, const IXmlNode*) override { Record("PresenceWhisper", msg); }
    void OnPresenceMessage(CInetMsg* msg, const IXmlNode*) override { Record("PresenceMessage", msg); }
    void OnLoggedIn(const Guid&) override { Record("LoggedIn", nullptr); }

    // Waits for at least count events but returns all of them, so a surplus event also makes the
    // comparison with the expected list fail.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return heard.size() >= count; });
        return heard;
    }
    std::vector<std::string> heard;

private:
    // A login notice comes without a message and is recorded by its bare name; the others get the
    // service and command appended, such as "ChannelTalk Channel/Talk".
    void Record(const char* what, CInetMsg* msg) {
        std::lock_guard<std::mutex> lock(m_lock);
        heard.push_back(msg ? std::string(what) + " " + msg->GetService() + "/" + msg->GetCommand() : what);
        m_changed.notify_all();
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

class PortalCliTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        StsAppStartConsole(u"Vl");
        // This number comes back as BuildId in the store requests that the tests compare.
        PhStoreSetBuildId(77);
        const std::string address = "127.0.0.1:" + std::to_string(m_peer.Port());
        PortalCliInitialize(111, address.c_str(), 6112, false, "portal.test");
        ASSERT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_CONNECTIONS) == 1; }));
        // Events go to the links the peer has taken in.
        ASSERT_TRUE(TestWaitUntil([&] { return m_peer.Connections() == 1; }));
    }
    // A test that has already shut the client down through ShutDown must not have it done a second
    // time here.
    void TearDown() override {
        if (!m_shutDown)
            StsTestShutdown();
    }
    void ShutDown() {
        StsTestShutdown();
        m_shutDown = true;
    }

    // As a member, the peer exists before SetUp asks for its port and outlives TearDown, so the
    // client shuts down while its peer is still there.
    CPortalPeer m_peer;
    bool m_shutDown = false;
};

// Serves both as input to GuidFromStr and as expected output, so it has to be in the upper-case
// form that the client writes.
constexpr char PORTAL_G1[] = "ABCDEF01-2345-6789-ABCD-EF0001020304";

TEST_F(PortalCliTest, OperationsSendTheirRequestsAndDeliverTheirReplies) {
    m_peer.Answer("Session/CreateLinked", PORTAL_PEER_BODY, std::string("<Reply><SessionId>") + PORTAL_G1 +
                                                                "</SessionId></Reply>");
    m_peer.Answer("Auth/RequestVaraToken", PORTAL_PEER_BODY, std::string("<Reply><Token>") + PORTAL_G1 +
                                                                 "</Token></Reply>");
    // More aliases than the list holds, one too long, and an empty one.
    std::string aliases = "<Reply><Alias/><Alias>" + std::string(90, 'a') + "</Alias>";
    // With the long alias this makes 301 that are not empty. The expected "aliases 256 64" shows
    // the list stopping at 256 and the 90-character alias cut to 64, as the others have at most
    // four characters. Had the empty alias been stored, the count would have ended there.
    for (int i = 0; i < 300; ++i)
        aliases += "<Alias>x" + std::to_string(i) + "</Alias>";
    m_peer.Answer("Account/ListMyVaraAccounts", PORTAL_PEER_BODY, aliases + "</Reply>");
    m_peer.Answer("Auth/GetUserInfo", PORTAL_PEER_BODY, "<Reply><N>5</N></Reply>");

    // All four requests are sent before the first wait, so the client has to match each reply to
    // its own result object.
    CPortalResult session, token, list, info;
    PortalCliCreateLinkedSession(&session);
    PortalCliRequestVaraToken(u"vl2cn", u"main", &token);
    PortalCliListMyVaraAccounts(u"", &list);
    Guid user = {};
    GuidFromStr(PORTAL_G1, &user);
    PortalCliGetUserInfo(user, "Ann", &info, PortalHandler);
    EXPECT_EQ(session.Wait(), std::string("guid ") + PORTAL_G1);
    EXPECT_EQ(token.Wait(), std::string("guid ") + PORTAL_G1);
    EXPECT_EQ(list.Wait(), "aliases 256 64");
    EXPECT_EQ(info.Wait(), "result 5 0 0");

    // The target travels in the "t" header, not in the body. An empty target here also matches a
    // message without that header.
    const struct {
        const char* command;
        std::string target, body;
    } cases[] = {
        {"CreateLinked", "", "<Request/>"},
        {"RequestVaraToken", "", "<Request><VaraCode>vl2cn</VaraCode><AccountAlias>main</AccountAlias></Request>"},
        {"ListMyVaraAccounts", "", "<Request/>"},
        {"GetUserInfo", std::string("$") + PORTAL_G1 + ";Ann", "<Request/>"},
    };
    for (const auto& c : cases) {
        StsPeerMessage message;
        std::string body;
        ASSERT_TRUE(m_peer.WaitFor(c.command, &message, &body)) << c.command;
        EXPECT_EQ(body, c.body) << c.command;
        const auto target = message.headers.find("t");
        EXPECT_EQ(target == message.headers.end() ? "" : target->second, c.target) << c.command;
    }
    for (CPortalResult* result : {&session, &token, &list, &info})
        EXPECT_TRUE(result->Released());
    // The count of open transactions must fall back to zero; it is polled because it may lag
    // behind the release of the results.
    EXPECT_TRUE(TestWaitUntil([] { return PortalCliGetStat(PORTAL_CLI_STAT_TRANSACTIONS) == 0; }));
    EXPECT_GT(PortalCliGetStat(PORTAL_CLI_STAT_BYTES_SENT), 0u);
    EXPECT_GT(PortalCliGetStat(PORTAL_CLI_STAT_BYTES_RECEIVED), 0u);
}

TEST_F(PortalCliTest, RepliesPassFailErrorsEmptyAndShutdown) {
    m_peer.Answer("Mail/Pass", PORTAL_PEER_PASS);
    m_peer.Answer("Mail/Refuse", PORTAL_PEER_ERROR, "", 3013);
    m_peer.Answer("Mail/Empty", PORTAL_PEER_EMPTY);
    m_peer.Answer("Mail/Unreadable", PORTAL_PEER_BODY, "<Reply><Open></Reply>");
    // Codes sent by the peer arrive with server 3, as in "result 3013 3 12". Where the peer sent
    // no code, the client reports its own outcome with server 1000 and module 7005: 63 for an
    // empty reply, 4 for XML that does not parse.
    const struct {
        const char* command;
        uint32_t kinds;
        const char* heard;
    } cases[] = {
        {"Pass", PORTAL_CLI_REPLY_PASS_FAIL, "result 0 3 0"},
        {"Refuse", PORTAL_CLI_REPLY_ONE, "result 3013 3 12"},
        {"Empty", PORTAL_CLI_REPLY_ONE, "result 63 1000 7005"},
        {"Unreadable", PORTAL_CLI_REPLY_ONE, "result 4 1000 7005"},
        {"Other", PORTAL_CLI_REPLY_ONE, "result 0 1000 7005"},  // a body without handler: success
    };
    for (const auto& c : cases) {
        CPortalResult result;
        CInetMsgOut msg;
        msg.SetRequest(c.command, "Mail");
        PhCommonBeginRequest(&msg);
        PhCommonEndRequest(&msg);
        PortalCliSendTransaction(&msg, c.kinds, &result);
        EXPECT_EQ(result.Wait(), c.heard) << c.command;
        EXPECT_TRUE(result.Released());
        // Counted after the release, when the client holds no reference through which it could
        // report a second time.
        EXPECT_EQ(result.Heard().size(), 1u) << c.command;
    }

    // After shutdown the socket is gone: sends end at once with code 7.
    ShutDown();
    CPortalResult late;
    PortalCliCreateLinkedSession(&late);
    // The caller is still told and released although there is no connection left to send on.
    EXPECT_EQ(late.Wait(), "result 7 1000 7005");
    EXPECT_TRUE(late.Released());
}

TEST_F(PortalCliTest, EventsReachTheListenerOperationOfTheirProtocolAndName) {
    CPortalListener listener;
    PortalCliRegisterListener(&listener);
    // If the second call added another entry, each event would be recorded twice and the list
    // below would not match.
    PortalCliRegisterListener(&listener);  // once only
    // Channel, Group, Index and Presence pass commands without an operation of their own to a
    // general one, so Kick arrives as ChannelMessage. Ladder and Deda.dud.Wallet have no such
    // fallback. The protocol is matched as well as the command: ChannelInfo under an unknown
    // protocol reaches nobody.
    const struct {
        const char* protocol;
        const char* command;
        const char* heard;  // null: nobody hears it
    } cases[] = {
        {"Channel", "ChannelInfo", "ChannelInfo"},
        {"Channel", "Talk", "ChannelTalk"},
        {"Channel", "Kick", "ChannelMessage"},
        {"Group", "GetGroupInfo", "GroupInfo"},
        {"Group", "GroupInfo", "GroupInfo"},
        {"Group", "Left", "GroupMessage"},
        {"Index", "Anything", "IndexMessage"},
        {"Ladder", "LeaderInfo", "LeaderInfo"},
        {"Ladder", "Other", nullptr},
        {"Presence", "Broadcast", "PresenceBroadcast"},
        {"Presence", "UserInfo", "PresenceUserInfo"},
        {"Presence", "Whisper", "PresenceWhisper"},
        {"Presence", "Poke", "PresenceMessage"},
        {"Deda.dud.Wallet", "WalletInfo", "WalletInfo"},
        {"Deda.dud.Wallet", "Other", nullptr},
        {"Auth", "Anything", nullptr},
        {"Unknown", "ChannelInfo", nullptr},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        m_peer.SendEvent(c.protocol, c.command, "<Event/>");
        if (c.heard)
            expected.push_back(std::string(c.heard) + " " + c.protocol + "/" + c.command);
    }
    // Without a body, or with one that does not parse: nobody hears it.
    m_peer.SendEvent("Channel", "ChannelInfo", "");
    m_peer.SendEvent("Channel", "ChannelInfo", "<Event>");
    // A closing marker. Once it is heard, the silent events sent before it have had their turn,
    // and any that was wrongly delivered would stand ahead of it in the list.
    m_peer.SendEvent("Index", "Last", "<Event/>");
    expected.push_back("IndexMessage Index/Last");
    EXPECT_EQ(listener.WaitFor(expected.size()), expected);

    Guid user = {};
    GuidFromStr(PORTAL_G1, &user);
    PortalCliSetLoggedIn(user);
    const Guid stored = PortalCliGetLoggedIn();
    EXPECT_EQ(memcmp(&stored, &user, sizeof user), 0);
    EXPECT_EQ(listener.WaitFor(expected.size() + 1).back(), "LoggedIn");
    // The listener is on the stack, so it has to be taken out before the test returns.
    PortalCliUnregisterListener(&listener);
}

TEST_F(PortalCliTest, AStoreSearchTakesAtMost256PurchaseLimitsAndLogsTheRest) {
    CLogCapture logs;
    Guid user = {};
    GuidFromStr(PORTAL_G1, &user);
    PortalCliSetLoggedIn(user);
    std::string limits = "<Reply><Limits>";
    // Each limit's count equals its position, which makes the order visible and shows which 256 of
    // the 300 were kept.
    for (int i = 0; i < 300; ++i)
        limits += "<Limit><Count>" + std::to_string(i) + "</Count></Limit>";
    m_peer.Answer("Vara.vl2cn.DodOrero/GetLimits", PORTAL_PEER_BODY, limits + "</Limits></Reply>");
    m_peer.Answer("Vara.vl2cn.ItemSearch/DodOreroSearch", PORTAL_PEER_BODY, "<Items/>");
    CPortalResult result;
    PortalCliDodOreroSearchCategory(4, &result);
    // The first 256 in their order.
    std::string expected = "store Items 4 256";
    for (int i = 0; i < 256; ++i)
        expected += " " + std::to_string(i);
    EXPECT_EQ(result.Wait(), expected);
    EXPECT_TRUE(result.Released());
    // The 44 limits left over must produce a single log line together, not one each.
    unsigned dropped = 0;
    for (const std::string& line : CLogCapture::Take())
        dropped += line.find("more than 256 purchase limits") != std::string::npos;
    EXPECT_EQ(dropped, 1u);
}

TEST_F(PortalCliTest, GameOperationsOfEachProtocol) {
    Guid user = {};
    GuidFromStr(PORTAL_G1, &user);
    PortalCliSetLoggedIn(user);
    const std::string g1 = PORTAL_G1;
    m_peer.Answer("Vara.vl2cn.DodOrero/GetLimits", PORTAL_PEER_BODY,
                  "<Reply><Limits><Limit><Count>3</Count></Limit><Limit><Count>1</Count></Limit></Limits></Reply>");
    m_peer.Answer("Vara.vl2cn.ItemSearch/DodOreroSearch", PORTAL_PEER_BODY, "<Items/>");
    m_peer.Answer("Vara.vl2cn.DodOrero/Purchase", PORTAL_PEER_BODY, "<Receipt/>");
    m_peer.Answer("Index/SetWatch", PORTAL_PEER_ERROR, "", 3013);
    m_peer.Answer("Channel/Talk", PORTAL_PEER_PASS);
    m_peer.Answer("Group/SetRole", PORTAL_PEER_PASS);
    m_peer.Answer("Mail/SetOptIn", PORTAL_PEER_ERROR, "", 12);

    PortalCliUserRefW me;
    me.name = u"Me";
    // Each row sends one operation and names the request to look for at the peer. Both searches
    // use the command DodOreroSearch, so the second is found with nth 1. A search by item has no
    // category and reports -1. The talk row shows a text of 600 characters being cut to 499.
    const struct {
        const char* name;
        std::function<void(IPortalCliResultNotify*)> send;
        const char* command;  // the request the peer sees (n-th of its command)
        unsigned nth;
        std::string target, body, heard;
    } cases[] = {
        {"search by category", [](IPortalCliResultNotify* r) { PortalCliDodOreroSearchCategory(4, r); },
         "DodOreroSearch", 0, "", "<Request><BuildId>77</BuildId><Category>4</Category></Request>",
         "store Items 4 2 3 1"},
        {"search by item", [&](IPortalCliResultNotify* r) { PortalCliDodOreroSearchItem(user, r); }, "DodOreroSearch",
         1, "", "<Request><BuildId>77</BuildId><Items type=\"array\"><Item><ContentGuid>" + g1 +
                    "</ContentGuid></Item></Items></Request>",
         "store Items -1 2 3 1"},
        {"purchase", [&](IPortalCliResultNotify* r) { PortalCliDodOreroPurchase(user, 1, 100, 0, r); }, "Purchase",
         0, "", "<Request><Guid>" + g1 + "</Guid><Quantity>1</Quantity><BuildId>77</BuildId><TotalPrice>100</TotalPrice>"
                "</Request>", "store Receipt 0 0"},
        {"talk", [&](IPortalCliResultNotify* r) {
             PortalCliChannelTalk(u"party", me, std::u16string(600, u'x').c_str(), r, -1, false);
         }, "Talk", 0, "$party", "<Request><Text>" + std::string(499, 'x') + "</Text></Request>", "result 0 3 0"},
        {"group role", [&](IPortalCliResultNotify* r) { PortalCliGroupSetRole(user, user, u"officer", r); },
         "SetRole", 0, "$" + g1, "<Request><UserId>" + g1 + "</UserId><UserRole>officer</UserRole></Request>",
         "result 0 3 0"},
        {"mail refused", [](IPortalCliResultNotify* r) { PortalCliMailSetOptIn(false, r); }, "SetOptIn", 0, "",
         "<Request><OptIn>0</OptIn></Request>", "result 12 3 12"},
    };
    // The rows run one after the other, each waiting for its reply, so the order of equal commands
    // at the peer is fixed.
    for (const auto& c : cases) {
        CPortalResult result;
        c.send(&result);
        EXPECT_EQ(result.Wait(), c.heard) << c.name;
        StsPeerMessage message;
        std::string body;
        ASSERT_TRUE(m_peer.WaitFor(c.command, &message, &body, c.nth)) << c.name;
        EXPECT_EQ(body, c.body) << c.name;
        const auto target = message.headers.find("t");
        EXPECT_EQ(target == message.headers.end() ? "" : target->second, c.target) << c.name;
        EXPECT_TRUE(result.Released()) << c.name;
    }

    // A login name change: sent when the names and password fit, refused at
    // once when one is longer than allowed.
    m_peer.Answer("Auth/ChangeMyLoginName", PORTAL_PEER_PASS);
    CPortalResult renamed, tooLong;
    PortalCliChangeMyLoginName(u"ann", u"pw", PH_PASSWORD_SRP2, u"bea", &renamed);
    EXPECT_EQ(renamed.Wait(), "result 0 3 0");
    PortalCliChangeMyLoginName(u"ann", std::u16string(101, u'p').c_str(), PH_PASSWORD_SRP2, u"bea", &tooLong);
    // Server 1000 marks this as the client's own refusal: the peer was prepared to pass the
    // command.
    EXPECT_EQ(tooLong.Wait(), "result 51 1000 7006");
    EXPECT_TRUE(renamed.Released());
    EXPECT_TRUE(tooLong.Released());

    // An index entry the portal does not hold: the withdrawal ends silently.
    CPortalResult index;
    // The peer answers this with error 3013, as prepared above, yet the caller hears nothing and
    // only gets its reference back. The request itself carries an empty Parts element.
    PortalCliIndexSetWatch("lfg", 0, 1001, true, 0, &index);
    EXPECT_TRUE(index.Released());
    EXPECT_TRUE(index.Heard().empty());
    std::string body;
    ASSERT_TRUE(m_peer.WaitFor("SetWatch", nullptr, &body));
    EXPECT_EQ(body, "<Request><Parts/></Request>");
}

TEST_F(PortalCliTest, GateHostChangesAndTheStoppedFlag) {
    char host[PORTAL_CLI_HOST_CHARS];
    PortalCliGetGateHost(host, sizeof host);
    EXPECT_STREQ(host, "portal.test");
    // Local and unchanged: nothing happens.
    EXPECT_EQ(PortalCliSetGateHost("portal.test", true), 0u);
    // A literal address reconnects there at once.
    const std::string address = "127.0.0.1:" + std::to_string(m_peer.Port());
    // The result is 1 when the new host is acted on and 0 when the call changes nothing.
    EXPECT_EQ(PortalCliSetGateHost(address.c_str(), true), 1u);
    PortalCliGetGateHost(host, sizeof host);
    EXPECT_EQ(host, address);
    PortalCliSetStopped();
    EXPECT_TRUE(PortalCliIsStopped());
    // Once the stopped flag is set, a different host is turned down and the previous address stays
    // in force.
    EXPECT_EQ(PortalCliSetGateHost("other.test", false), 0u);
    PortalCliGetGateHost(host, sizeof host);
    EXPECT_EQ(host, address);
}

}  // namespace
