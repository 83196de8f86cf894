/*
 * Drives CStsInetManager and its sockets over real local connections, with a CStsPeer or raw TCP
 * client at the other end, and then tests the parts that need no link: connect records,
 * transaction keys, fragments, the reply adapter, size limits and report files. Notifications come
 * in on socket threads, so the helper classes record them under a mutex or in atomics and the
 * tests poll with TestWaitUntil. A request runs from CreateTrans through SendRequest to OnResult
 * and ends with OnRelease, after which its notify may go. Managers are stopped, polled with
 * QueryDestroy and then released, in that order.
 */
#include "Services/StsInetSocket/StsInetSocket.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/Config/Config.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/StsInetSocket/StsInetInt.h"
#include "Services/StsLib/StsPort.h"
#include "Services/TolmSocket/TolmListener.h"
#include "tests/Peers/StsPeer.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// What the application side of a manager hears.
class CInetAppNotify final : public IStsInetNotify {
public:
    // Records "Service/Command body" and then runs replyTo with m_lock still held. A replyTo
    // handler must therefore not call Messages(), which would lock the same non-recursive mutex
    // again. Because the message is stored first, it is already in the list when the peer gets the
    // answer.
    void OnMessage(CStsInetSocket* socket, CInetMsg* msg) override {
        std::lock_guard<std::mutex> lock(m_lock);
        messages.push_back(std::string(msg->GetService()) + "/" + msg->GetCommand() + " " +
                           std::string(reinterpret_cast<const char*>(msg->GetBody()), msg->GetBodyLength()));
        if (replyTo)
            replyTo(socket, msg);
    }
    void OnActivity() override { activity.fetch_add(1); }
    void OnPeerStopping(CStsInetSocket*, uint32_t txnId) override { stoppingId.store(txnId); }
    void OnLinkClosing(CStsInetSocket*) override { closings.fetch_add(1); }
    void OnDisconnectRequests(CStsInetManager* manager) override {
        if (disconnectRequests)
            disconnectRequests(manager);
    }
    // accepted and httpClients grow together, so the same index in both describes the same link.
    bool OnAccept(CStsInetSocket* socket, const StsConnectRecord& record) override {
        std::lock_guard<std::mutex> lock(m_lock);
        accepted.push_back(record);
        httpClients.push_back(socket->IsHttpClient());
        return true;
    }

    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> lock(m_lock);
        return messages;
    }

    // Optional hook for OnMessage; while it is empty, messages are just recorded.
    std::function<void(CStsInetSocket*, CInetMsg*)> replyTo;
    std::function<void(CStsInetManager*)> disconnectRequests;
    std::atomic<int> activity{0};
    std::atomic<uint32_t> stoppingId{0};
    std::atomic<int> closings{0};
    std::vector<StsConnectRecord> accepted;
    std::vector<bool> httpClients;

private:
    std::mutex m_lock;
    std::vector<std::string> messages;
};

// One transaction's owner: keeps every result as "code:body".
class CInetTransNotify final : public IStsInetTransNotify {
public:
    // The code is printed as a signed number, so 0xFFFFFFFF, the code of a reply with more to
    // follow, reads "-1". A result with a message shows its body after the colon, one without
    // shows the error text or nothing.
    void OnResult(const StsError& error, CInetMsg* msg) override {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string text = std::to_string(static_cast<int32_t>(error.code)) + ":";
        if (msg)
            text += std::string(reinterpret_cast<const char*>(msg->GetBody()), msg->GetBodyLength());
        else
            text += error.text ? error.text : "";
        results.push_back(text);
        lastError = error;
        // A string of its own, so tests can compare the text later without relying on the pointer
        // in lastError.
        lastText = error.text ? error.text : "";
    }
    // The last call a transaction makes on its notify. Tests wait for it before they read the
    // results or let a local notify go out of scope.
    void OnRelease() override { released.store(true); }
    void OnProgress() override { progress.fetch_add(1); }

    bool WaitReleased() {
        return TestWaitUntil([this] { return released.load(); });
    }
    std::vector<std::string> Results() {
        std::lock_guard<std::mutex> lock(m_lock);
        return results;
    }

    std::atomic<bool> released{false};
    std::atomic<int> progress{0};
    StsError lastError;
    std::string lastText;

private:
    std::mutex m_lock;
    std::vector<std::string> results;
};

// Reports a failed parse with EXPECT, since the ASSERT macros return without a value and cannot be
// used in a function that returns one.
NetAddress InetPeerAddress(const CStsPeer& peer, const char* host = "127.0.0.1") {
    NetAddress address;
    EXPECT_TRUE(AddressParseA(&address, (std::string(host) + ":" + std::to_string(peer.Port())).c_str(), 0));
    return address;
}

class StsInetSocketTest : public StsConsoleFixture {
protected:
    // Cancelled transactions end a tenth of a second later instead of three.
    void SetUp() override {
        StsConsoleFixture::SetUp();
        StsInetSetCancelDelay(100);
    }
    // Creates the manager with m_app as its application, points it at the peer and returns once
    // the link is ready. With a connection type it also waits until the peer has read the connect
    // message, so that what a test sends next comes after it. With type 0 no such message goes out
    // and waiting for it would fail.
    CStsInetManager* Start(CStsPeer& peer, uint32_t optionFlags = 0, uint32_t connType = 0x1234) {
        StsInetManagerParams params;
        params.name = u"TestInet";
        params.notify = &m_app;
        params.connType = connType;
        params.optionFlags = optionFlags;
        params.productType = 7;
        params.productName = "tester";
        m_manager = CStsInetManager::Create(params);
        const NetAddress target = InetPeerAddress(peer);
        m_manager->SetTargetAddresses(1, &target, 0);
        EXPECT_TRUE(TestWaitUntil([&] { return m_manager->GetReadyCount() == 1; }));
        if (connType) {
            EXPECT_TRUE(peer.WaitFor("Connect", nullptr));
        }
        return m_manager;
    }
    // Runs after the locals of the test body are gone, the peer and the transaction notifies among
    // them, so a test has to see its transactions released, or cancel them, before it ends. Stop
    // comes first, and Release only when QueryDestroy agrees. The cancel delay is set through a
    // free function and outlives the fixture, so it is put back for later tests.
    void TearDown() override {
        if (m_manager) {
            m_manager->Stop();
            EXPECT_TRUE(TestWaitUntil([&] { return m_manager->QueryDestroy(); }));
            m_manager->Release();
        }
        StsInetSetCancelDelay(STS_INET_CANCEL_MS);
        StsConsoleFixture::TearDown();
    }
    // Sends a request "Test/<command>" with the body and waits for the end.
    void Request(CInetTransNotify* notify, const char* command, const std::string& body = "", uint32_t timeoutMs = 20000) {
        StsInetTrans* txn = m_manager->CreateTrans(notify);
        CInetMsgOut out;
        out.SetRequest(command, "Test");
        out.Write(body.data(), static_cast<unsigned>(body.size()));
        // No socket is named, so the manager picks the link.
        m_manager->SendRequest(nullptr, &out, txn, timeoutMs);
        EXPECT_TRUE(notify->WaitReleased()) << command;
    }

    CInetAppNotify m_app;
    CStsInetManager* m_manager = nullptr;
};

TEST_F(StsInetSocketTest, TheConnectMessageCarriesTheRecordAfterTheTypeByte) {
    CStsPeer peer;
    Start(peer, STS_MGR_FLAG_CONNTYPE_PREFIX);
    StsPeerMessage connect;
    ASSERT_TRUE(peer.WaitFor("Connect", &connect));
    EXPECT_EQ(connect.service, "Sts");
    // The prefix is the low byte of the connection type: 0x1234 gives the single raw byte 0x34.
    // The record in the body carries the whole number in decimal, and 0x1234 is 4660.
    EXPECT_EQ(peer.Prefixes(), std::string(1, '\x34'));
    for (const char* element : {"<ConnType>4660</ConnType>", "<ProductType>7</ProductType>",
                                "<ProductName>tester</ProductName>", "<Program>111</Program>", "<Build>0</Build>"})
        EXPECT_NE(connect.body.find(element), std::string::npos) << element << " in " << connect.body;
    // Start sets no notify flags, and then the element is left out instead of being written as 0.
    EXPECT_EQ(connect.body.find("NotifyFlags"), std::string::npos);
}

TEST_F(StsInetSocketTest, WithoutAConnectionTypeTheLinkOpensSilentlyAsAPlainClient) {
    CStsPeer peer;
    Start(peer, 0, 0);
    // Start did not ask for this flag: the manager adds it to its own parameters when the
    // connection type is 0.
    EXPECT_EQ(m_manager->GetParams().notifyFlags & STS_INET_NOTIFY_HTTP_CLIENT, STS_INET_NOTIFY_HTTP_CLIENT);
    CInetTransNotify notify;
    Request(&notify, "Echo", "hi");
    EXPECT_EQ(notify.Results(), std::vector<std::string>{"0:hi"});
    // No waiting is needed here. A connect message would have gone out before the Echo, and the
    // Echo has already been answered.
    EXPECT_FALSE(peer.WaitFor("Connect", nullptr, 0, 0));
}

TEST_F(StsInetSocketTest, RepliesOutOfOrderAreDeliveredInSequence) {
    CStsPeer peer;
    Start(peer);
    CInetTransNotify notify;
    Request(&notify, "Many");
    // The two replies with more to follow carry -1 and the final one 0. The observer test below
    // relies on the same command to have replies held back until the first in sequence arrives.
    EXPECT_EQ(notify.Results(), (std::vector<std::string>{"-1:one", "-1:two", "0:three"}));
    EXPECT_EQ(notify.progress.load(), 2);
    StsPeerMessage request;
    ASSERT_TRUE(peer.WaitFor("Many", &request));
    // The time-out travels 10 ms short.
    EXPECT_EQ(request.headers["s"], "1;timeout=19990");
    EXPECT_EQ(m_manager->GetActiveCount(), 0u);
}

TEST_F(StsInetSocketTest, FailingRepliesEndTheTransactionWithTheirRecord) {
    CStsPeer peer;
    Start(peer);
    // Each command makes the peer answer in another failing way. In each case the owner hears
    // exactly one result and then the release, even for Twice, where two messages claim the same
    // place in the sequence.
    struct Case {
        const char* command;
        uint32_t code;
        uint32_t server;
        const char* text;
    } const cases[] = {
        {"Fail", 7, 3, "boom"},
        {"NotFound", STS_INET_ERROR_INVALID_REPLY, 0xFFFF, "StsInetSocket: invalid transaction reply"},
        {"Twice", STS_INET_ERROR_INVALID_REPLY, 0, "StsInetSocket: multiple transaction messages with same sequence"},
    };
    for (const Case& c : cases) {
        CInetTransNotify notify;
        Request(&notify, c.command);
        ASSERT_EQ(notify.Results().size(), 1u) << c.command;
        EXPECT_EQ(notify.lastError.code, c.code) << c.command;
        EXPECT_EQ(notify.lastError.server, c.server) << c.command;
        EXPECT_EQ(notify.lastText, c.text) << c.command;
    }
    // A request the link would refuse for its size fails at once.
    CInetTransNotify large;
    CInetMsgOut out;
    out.SetRequest("Echo", "Test");
    // The value alone has 33000 bytes, more than the 32768 a message head may have (see
    // StsInetSizeTest below). SendRequest therefore ends the transaction before it returns, which
    // is why released is read without waiting.
    out.AddHeader("X-Large", std::string(33000, 'x').c_str());
    m_manager->SendRequest(nullptr, &out, m_manager->CreateTrans(&large), 20000);
    EXPECT_TRUE(large.released.load());
    EXPECT_EQ(large.lastError.code, STS_INET_ERROR_TOO_LARGE);

    // Stopping ends what still waits, also without a time-out of its own.
    CInetTransNotify pending;
    CInetMsgOut silent;
    silent.SetRequest("Silent", "Test");
    // A time-out of 0 means none, so only Stop can end this request.
    m_manager->SendRequest(nullptr, &silent, m_manager->CreateTrans(&pending), 0);
    // Makes sure the request has left, so that Stop meets a transaction that waits for its reply
    // and not one still on its way out. TearDown calls Stop once more, so a second call has to be
    // harmless.
    ASSERT_TRUE(peer.WaitFor("Silent", nullptr));
    m_manager->Stop();
    ASSERT_TRUE(pending.WaitReleased());
    EXPECT_EQ(pending.lastError.code, STS_INET_ERROR_TIMEOUT);
}

TEST_F(StsInetSocketTest, ABodyOverSixtyFourKilobytesMakesAFragmentRoundTrip) {
    CStsPeer peer;
    Start(peer);
    // Text with two-byte characters, so that cuts may fall inside one.
    std::string body;
    // The unit has 10 bytes, 3 + 2 + 5, which makes the body exactly 200000 bytes. The literal is
    // split because a hex escape takes in all hex digits that follow: without the break, "def"
    // would be read as part of \xA9.
    while (body.size() < 200000)
        body += "abc\xC3\xA9" "defgh";
    CInetTransNotify notify;
    Request(&notify, "Echo", body);
    ASSERT_EQ(notify.Results().size(), 1u);
    EXPECT_EQ(notify.Results()[0], "0:" + body);
    StsPeerMessage request;
    ASSERT_TRUE(peer.WaitFor("Echo", &request));
    EXPECT_EQ(request.body, body);
    // Three pieces of 64 KiB hold at most 196608 bytes, so 200000 need a fourth.
    ASSERT_EQ(request.fragments, 4u);
    // Pieces follow each other without gap or overlap, none cut inside a
    // character.
    size_t next = 0;
    for (const std::string& range : request.ranges) {
        // A range reads like "bytes 0-99/200000". Skipping 6 characters reaches the first number,
        // and stoul stops by itself at the dash or the slash. Both ends are inclusive, so the
        // length is last - first + 1.
        const size_t first = std::stoul(range.substr(6));
        const size_t last = std::stoul(range.substr(range.find('-') + 1));
        EXPECT_EQ(first, next) << range;
        EXPECT_LE(last - first + 1, STS_INET_FRAGMENT_BYTES);
        // 0xC3 is the first byte of the two-byte character. A piece that ends on it would leave
        // the second byte to the next piece.
        EXPECT_NE(static_cast<uint8_t>(body[last]), 0xC3u) << range;
        next = last + 1;
    }
    EXPECT_EQ(next, body.size());
}

TEST_F(StsInetSocketTest, PartialMessagesStayWithinTheManagersLimit) {
    CStsPeer peer;
    Start(peer);
    // Big brings 20 bytes at once and is over the limit of 16. Small needs 5 + 5 = 10 and fits;
    // its two halves have no transaction id and are matched by their common q number.
    m_manager->SetMaxPartialBytes(16);
    // A piece that would take more than the limit is refused; pieces within
    // it make their message.
    peer.SendAll(CStsPeer::Request("Test", "Big", 0, std::string(20, 'x'), "q:5\r\nn:bytes 0-19/40\r\n") +
                 CStsPeer::Request("Test", "Small", 0, "hello", "q:6\r\nn:bytes 0-4/10\r\n") +
                 CStsPeer::Request("Test", "Small", 0, "world", "q:6\r\nn:bytes 5-9/10\r\n"));
    // Big travels ahead of Small in the same stream, so once Small has been heard, Big has been
    // judged as well, and a count of 1 shows it was refused.
    ASSERT_TRUE(TestWaitUntil([&] { return m_app.Messages().size() == 1; }));
    EXPECT_EQ(m_app.Messages()[0], "Test/Small helloworld");
    // A reply in pieces counts against the same limit.
    m_manager->SetMaxPartialBytes(100000);
    CInetTransNotify notify;
    // The request of 200000 bytes leaves unhindered, as the limit applies to pieces received. The
    // echoed reply is what passes 100000 bytes, and it ends the transaction with an error.
    Request(&notify, "Echo", std::string(200000, 'e'));
    EXPECT_EQ(notify.lastError.code, STS_INET_ERROR_INVALID_REPLY);
    EXPECT_EQ(notify.lastText, "StsInetSocket: invalid or overlapping message fragment");
}

TEST_F(StsInetSocketTest, SilenceEndsInATimeOutAndNoLinkInACancel) {
    CStsPeer peer;
    Start(peer);
    CInetTransNotify silent;
    Request(&silent, "Silent", "", 50);
    EXPECT_EQ(silent.lastError.code, STS_INET_ERROR_TIMEOUT);
    EXPECT_NE(silent.lastText.find("TestInet, transaction timeout {#1}, {P+/Test/Silent+STS/1.0}"), std::string::npos)
        << silent.lastText;
    EXPECT_EQ(m_manager->GetTimeoutCount(), 1u);
    // A reply after the time-out matches nothing.
    const int activity = m_app.activity.load();
    peer.SendAll(CStsPeer::Reply(1, true, 0, "late"));
    EXPECT_TRUE(TestWaitUntil([&] { return m_app.activity.load() > activity; }));

    // Without a connection the transaction is cancelled: it ends after the
    // cancel delay.
    m_manager->SetTargetAddresses(0, nullptr, 0);
    ASSERT_TRUE(TestWaitUntil([&] { return m_manager->GetReadyCount() == 0; }));
    CInetTransNotify unsent;
    Request(&unsent, "Echo", "x");
    EXPECT_EQ(unsent.lastError.code, STS_INET_ERROR_TIMEOUT);
}

TEST_F(StsInetSocketTest, ThePeersRequestsAndInternalMessagesReachTheApplication) {
    CStsPeer peer;
    Start(peer);
    // The answer is sent from within OnMessage, on the socket the request came in on and under the
    // peer's own transaction id.
    m_app.replyTo = [](CStsInetSocket* socket, CInetMsg* msg) {
        CInetMsgOut reply;
        reply.StartReply(200);
        reply.Write("welcome", 7);
        socket->SendReply(msg->GetTxnId(), 0, StsError(0), &reply);
    };
    peer.SendAll(CStsPeer::Request("Test", "Hello", 5, "hi"));
    StsPeerMessage reply;
    // Replies carry no command, so the empty name finds them; the number picks the first, second
    // and so on.
    ASSERT_TRUE(peer.WaitFor("", &reply, 0));
    EXPECT_EQ(reply.startLine, "STS/1.0 200 OK");
    // A single final reply is marked by the request's id and a capital R. Replies that come as a
    // series are numbered too, as the route test below shows.
    EXPECT_EQ(reply.headers["s"], "5R");
    EXPECT_EQ(reply.body, "welcome");
    EXPECT_EQ(m_app.Messages(), std::vector<std::string>{"Test/Hello hi"});
    m_app.replyTo = nullptr;

    // A request in two pieces, the second first, is handed over whole.
    peer.SendAll(CStsPeer::Request("Test", "Put", 0, "world", "q:77\r\nn:bytes 5-9/10\r\n") +
                 CStsPeer::Request("Test", "Put", 0, "hello", "q:77\r\nn:bytes 0-4/10\r\n"));
    ASSERT_TRUE(TestWaitUntil([&] { return m_app.Messages().size() == 2; }));
    EXPECT_EQ(m_app.Messages()[1], "Test/Put helloworld");

    // Internal messages: a ping, an unknown one and a stop notice are
    // activity; the notice names its transaction.
    peer.SendAll(CStsPeer::Request("Sts", "Ping", 0, "") + CStsPeer::Request("Sts", "Shutdown", 0, "") +
                 CStsPeer::Request("Sts", "Stopping", 9, ""));
    // The stop notice is the last of three messages in one stream, so the other two have been
    // handled when its id shows up. The activity count is then read without another wait, which
    // holds only if OnActivity comes before OnPeerStopping.
    EXPECT_TRUE(TestWaitUntil([&] { return m_app.stoppingId.load() == 9; }));
    EXPECT_EQ(m_app.activity.load(), 3);
    // Internal messages are not handed to OnMessage, so the two earlier requests are still the
    // whole list.
    EXPECT_EQ(m_app.Messages().size(), 2u);

    // Stopping this side tells the peer; a disconnect from it closes the link.
    EXPECT_EQ(m_manager->SendStopping(), 1u);
    EXPECT_TRUE(peer.WaitFor("Stopping", nullptr));
    // Waits until no transaction is active, so that the disconnect below closes a link on which
    // nothing is pending.
    EXPECT_TRUE(TestWaitUntil([&] { return m_manager->GetActiveCount() == 0; }));
    peer.SendAll(CStsPeer::Request("Sts", "Disconnect", 8, ""));
    EXPECT_TRUE(peer.WaitClosed(1));
    EXPECT_TRUE(TestWaitUntil([&] { return m_app.closings.load() == 1; }));
}

TEST_F(StsInetSocketTest, APingGoesOutAndAGracefulDisconnectSaysGoodbye) {
    CStsPeer peer;
    Start(peer);
    struct Each final : IStsSocketEnumerate {
        // Runs once for the manager's single link. The cast relies on the sockets of a
        // CStsInetManager being CStsInetSocket objects. The flag is changed between the two
        // enumerations to choose what is done.
        void OnSocket(CStsSocket* socket, const StsNode&) override {
            auto* inet = static_cast<CStsInetSocket*>(socket);
            if (goodbye)
                inet->DisconnectGracefully();
            else
                inet->KeepAlive();
        }
        bool goodbye = false;
    } each;
    EXPECT_EQ(m_manager->EnumerateSockets(&each, true, 0), 1u);
    EXPECT_TRUE(peer.WaitFor("Ping", nullptr));
    // The platform resets a closed link: the goodbye goes out first, but
    // whether the peer reads it before the reset is not certain.
    each.goodbye = true;
    EXPECT_EQ(m_manager->EnumerateSockets(&each, true, 0), 1u);
    EXPECT_TRUE(peer.WaitClosed(1));
}

TEST_F(StsInetSocketTest, RepliesGoBackThroughTheRouteOfTheRequest) {
    CStsPeer peer;
    Start(peer, STS_MGR_FLAG_ENABLE_TRANS_ROUTING);
    std::atomic<uint32_t> routeId{0};
    // With routing on, the id the message reports here is the one by which the manager's
    // SendReply, RefreshRoute and ForwardThroughRoute find the route. The peer's own id, 5, comes
    // back in the header of the reply.
    m_app.replyTo = [&](CStsInetSocket*, CInetMsg* msg) { routeId.store(msg->GetTxnId()); };
    peer.SendAll(CStsPeer::Request("Test", "Route", 5, "hi", "p:*peer 1;protocol=Chat\r\n"));
    ASSERT_TRUE(TestWaitUntil([&] { return routeId.load() != 0; }));
    EXPECT_EQ(m_manager->GetRouteCount(), 1u);
    // Two replies, the first not final: both numbered, both addressed.
    CInetMsgOut first;
    first.Write("a", 1);
    // A reply with the "more" code leaves the route in place. The final one below uses it up, so
    // the third SendReply finds no route and returns false.
    EXPECT_TRUE(m_manager->SendReply(routeId, StsError(STS_INET_RESULT_MORE), &first));
    CInetMsgOut last;
    last.Write("b", 1);
    EXPECT_TRUE(m_manager->SendReply(routeId, StsError(0), &last));
    EXPECT_FALSE(m_manager->SendReply(routeId, StsError(0), nullptr));
    StsPeerMessage reply;
    ASSERT_TRUE(peer.WaitFor("", &reply, 0));
    // Id 5, a small r for more to follow, and number 1. The final reply below has the capital R
    // and number 2. Both return the requester's p value in their t header, so that it can find its
    // way back.
    EXPECT_EQ(reply.headers["s"], "5r1");
    EXPECT_EQ(reply.headers["t"], "*peer 1;protocol=Chat");
    EXPECT_EQ(reply.body, "a");
    ASSERT_TRUE(peer.WaitFor("", &reply, 1));
    EXPECT_EQ(reply.headers["s"], "5R2");
    EXPECT_EQ(reply.body, "b");

    // An error reply carries its record; a request's own time-out ends its
    // route; the manager's requests name it as their reply address.
    routeId.store(0);
    peer.SendAll(CStsPeer::Request("Test", "Route", 6, ""));
    ASSERT_TRUE(TestWaitUntil([&] { return routeId.load() != 0; }));
    EXPECT_TRUE(m_manager->SendErrorReply(routeId, StsError(7, 3, 5, "no")));
    ASSERT_TRUE(peer.WaitFor("", &reply, 2));
    EXPECT_EQ(reply.startLine, "STS/1.0 400 Error");
    EXPECT_EQ(reply.headers["s"], "6R");
    EXPECT_NE(reply.body.find("code=\"7\""), std::string::npos) << reply.body;
    routeId.store(0);
    peer.SendAll(CStsPeer::Request("Test", "Route", 7, ""));
    ASSERT_TRUE(TestWaitUntil([&] { return routeId.load() != 0; }));
    // Gives the route so short a time that it runs out at once; the reply after that is refused.
    m_manager->RefreshRoute(routeId, 1);
    EXPECT_TRUE(TestWaitUntil([&] { return m_manager->GetRouteCount() == 0; }));
    EXPECT_FALSE(m_manager->SendReply(routeId, StsError(0), nullptr));
    CInetTransNotify notify;
    Request(&notify, "Echo", "x");
    StsPeerMessage echo;
    ASSERT_TRUE(peer.WaitFor("Echo", &echo));
    EXPECT_EQ(echo.headers["p"], m_manager->GetRouteName());

    // A request sent on in the route's name keeps its id, time and reply
    // address; the route goes.
    routeId.store(0);
    // Written out by hand because the s header needs a time-out as well as the id.
    peer.SendAll("P /Test/Fwd STS/1.0\r\ns:9;timeout=5000\r\np:*origin;protocol=P\r\nl:0\r\n\r\n");
    ASSERT_TRUE(TestWaitUntil([&] { return routeId.load() != 0; }));
    CInetMsgOut onward;
    onward.SetRequest("Onward", "Test");
    // Copies id, remaining time and reply address into the message and uses the route up, so the
    // second call at the end returns false. The message then goes out through SendMessage, without
    // a transaction here, since the answer is addressed to the origin.
    ASSERT_TRUE(m_manager->ForwardThroughRoute(&onward, routeId));
    EXPECT_TRUE(m_manager->SendMessage(nullptr, &onward));
    StsPeerMessage forwarded;
    ASSERT_TRUE(peer.WaitFor("Onward", &forwarded));
    // Only the start is compared: the time left depends on how long the request has been here.
    EXPECT_EQ(forwarded.headers["s"].rfind("9;timeout=", 0), 0u) << forwarded.headers["s"];
    EXPECT_EQ(forwarded.headers["p"], "*origin;protocol=P");
    EXPECT_EQ(m_manager->GetRouteCount(), 0u);
    EXPECT_FALSE(m_manager->ForwardThroughRoute(&onward, routeId));
}

TEST_F(StsInetSocketTest, ARequestSentOnForAnotherTakesOnlyRepliesAddressedToIt) {
    CStsPeer peer;
    Start(peer, STS_MGR_FLAG_ENABLE_TRANS_ROUTING | STS_MGR_FLAG_MANAGER_TRANS | STS_MGR_FLAG_ACCEPT_UNMATCHED_REPLIES);
    const uint8_t info[STS_INET_INFO_BYTES] = {9};
    // Sends "Test/<command>" on in the name of "*origin 1" under id 77.
    auto sendOn = [&](CInetTransNotify* notify, const char* command, const char* protocol, const std::string& body) {
        CInetMsgOut out;
        out.SetRequest(command, "Test");
        out.AddHeader("Reply-To", "*stale");
        out.Write(body.data(), static_cast<unsigned>(body.size()));
        StsInetTrans* txn = m_manager->CreateTransRouted(&out, notify, protocol, "*origin 1", info);
        EXPECT_EQ(txn->routeInfo[0], 9);
        m_manager->SendRequestRouted(nullptr, &out, txn, 20000, 77);
        return txn;
    };

    // The request names the requester in place of any earlier address, and
    // keeps the id it was given; the reply to that address is matched.
    CInetTransNotify matched;
    sendOn(&matched, "Addressed", "Chat", "hi");
    ASSERT_TRUE(matched.WaitReleased());
    EXPECT_EQ(matched.Results(), std::vector<std::string>{"0:hi"});
    StsPeerMessage request;
    ASSERT_TRUE(peer.WaitFor("Addressed", &request));
    EXPECT_EQ(request.headers["p"], "*origin 1;protocol=Chat");
    // The older address was given under its long header name. It has to go too, or the request
    // would name two requesters.
    EXPECT_EQ(request.headers.count("Reply-To"), 0u);
    EXPECT_EQ(request.headers["s"], "77;timeout=19990");

    // Replies to another address or in another protocol belong to someone
    // else: the application hears them, the transaction keeps waiting.
    struct Case {
        const char* protocol;
        const char* to;
    } const cases[] = {
        {"Chat", "*other 1;protocol=Chat"},
        {"Chat", "*origin 1;protocol=Mail"},
        {"Chat", "*origin 1"},  // no protocol: "Sts"
        {"", "*origin 2"},
    };
    for (const Case& c : cases) {
        // Counted before sending, so that the wait notices the one message this round adds.
        const size_t heard = m_app.Messages().size();
        CInetTransNotify waiting;
        StsInetTrans* txn = sendOn(&waiting, "Misaddressed", c.protocol, c.to);
        ASSERT_TRUE(TestWaitUntil([&] { return m_app.Messages().size() > heard; })) << c.to;
        // A reply has neither service nor command, which leaves "/ " in front of the body.
        EXPECT_EQ(m_app.Messages().back(), std::string("/ ") + c.to);
        EXPECT_FALSE(waiting.released.load()) << c.to;
        // Cancel delivers its result before it returns, so it is checked at once. It is also
        // needed before the round ends: the notify is local to the round, and the next round uses
        // id 77 for the same requester again.
        m_manager->Cancel(txn, StsError(5), &waiting);
        EXPECT_EQ(waiting.Results(), std::vector<std::string>{"5:"}) << c.to;
    }

    // Without a protocol of its own the transaction takes any; the
    // manager's own requests are answered to its route name.
    CInetTransNotify anyProtocol;
    sendOn(&anyProtocol, "Misaddressed", "", "*origin 1;protocol=Mail");
    ASSERT_TRUE(anyProtocol.WaitReleased());
    EXPECT_EQ(anyProtocol.Results(), std::vector<std::string>{"0:*origin 1;protocol=Mail"});
    CInetTransNotify own;
    Request(&own, "Addressed", "mine");
    EXPECT_EQ(own.Results(), std::vector<std::string>{"0:mine"});

    // A request received from one side goes on as it came, with the reply
    // address replaced.
    CInetTransNotify relayed;
    // Runs on the socket thread. The outgoing message is built from the received one, keeps the id
    // 41 and has only its reply address exchanged. Info bytes are optional, hence the null
    // pointer.
    m_app.replyTo = [&](CStsInetSocket*, CInetMsg* msg) {
        CInetMsgOut out(msg, INET_OUT_STS);
        StsInetTrans* txn = m_manager->CreateTransRouted(&out, &relayed, "Chat", "*origin 3", nullptr);
        m_manager->SendRequestRouted(nullptr, &out, txn, 20000, 41);
    };
    peer.SendAll(CStsPeer::Request("Test", "Addressed", 41, "relayed", "p:*gateway;protocol=Chat\r\n"));
    ASSERT_TRUE(relayed.WaitReleased());
    EXPECT_EQ(relayed.Results(), std::vector<std::string>{"0:relayed"});
    StsPeerMessage forwarded;
    // Index 2 is the third "Addressed" request the peer has seen, after the matched one and the
    // manager's own.
    ASSERT_TRUE(peer.WaitFor("Addressed", &forwarded, 2));
    EXPECT_EQ(forwarded.headers["p"], "*origin 3;protocol=Chat");
    EXPECT_EQ(forwarded.headers["s"], "41;timeout=19990");
    EXPECT_EQ(forwarded.body, "relayed");
    // The handler refers to relayed, a local of this test, and must not be called once that is
    // gone.
    m_app.replyTo = nullptr;
    EXPECT_EQ(m_manager->GetActiveCount(), 0u);
}

TEST_F(StsInetSocketTest, OneKeyServesOneRequestSentOnAtATime) {
    CStsPeer peer;
    Start(peer, STS_MGR_FLAG_ENABLE_TRANS_ROUTING | STS_MGR_FLAG_MANAGER_TRANS);
    // Id and protocol are the same in each call, so only the reply address can tell two requests
    // apart.
    auto sendOn = [&](CInetTransNotify* notify, const char* replyTo) {
        CInetMsgOut out;
        out.SetRequest("Silent", "Test");
        StsInetTrans* txn = m_manager->CreateTransRouted(&out, notify, "Chat", replyTo, nullptr);
        m_manager->SendRequestRouted(nullptr, &out, txn, 20000, 5);
        return txn;
    };
    // The same id for another requester is a key of its own; for the same
    // requester the second request never leaves and fails as unsent.
    CInetTransNotify first;
    CInetTransNotify other;
    CInetTransNotify same;
    StsInetTrans* firstTxn = sendOn(&first, "*origin 1");
    StsInetTrans* otherTxn = sendOn(&other, "*origin 2");
    sendOn(&same, "*origin 1");
    ASSERT_TRUE(same.WaitReleased());
    EXPECT_EQ(same.lastError.code, STS_INET_ERROR_TIMEOUT);
    // Index 1 proves that two requests arrived. The third is checked without waiting, since its
    // transaction has already ended and nothing can follow.
    ASSERT_TRUE(peer.WaitFor("Silent", nullptr, 1));
    EXPECT_FALSE(peer.WaitFor("Silent", nullptr, 2, 0));
    EXPECT_FALSE(first.released.load());
    EXPECT_FALSE(other.released.load());
    // The two transactions still wait with 20 seconds to go. They are cancelled here because their
    // notifies end with the test body.
    m_manager->Cancel(firstTxn, StsError(5), &first);
    m_manager->Cancel(otherTxn, StsError(5), &other);
}

TEST_F(StsInetSocketTest, ADisconnectCancelsWhatWaitsAndLocalResultsNeedNoLink) {
    CStsPeer peer;
    Start(peer);
    CInetTransNotify waiting;
    CInetMsgOut out;
    out.SetRequest("Silent", "Test");
    // A minute is far longer than the test waits, so a release can only come from the Disconnect
    // below.
    m_manager->SendRequest(nullptr, &out, m_manager->CreateTrans(&waiting), 60000);
    ASSERT_TRUE(peer.WaitFor("Silent", nullptr));
    m_manager->Disconnect();
    ASSERT_TRUE(waiting.WaitReleased());
    EXPECT_EQ(waiting.lastError.code, STS_INET_ERROR_TIMEOUT);

    const std::string text = "STS/1.0 200 OK\r\ns:1R\r\nl:5\r\n\r\nlocal";
    CInetMsg* msg = InetMsgPoolGet();
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    CInetTransNotify local;
    // Hands the message to the owner as if a link had brought it: result and release both come
    // before the call returns. The message stays with the caller, who gives it back to the pool
    // below.
    m_manager->DeliverLocal(&local, StsError(0), msg);
    EXPECT_TRUE(local.released.load());
    EXPECT_EQ(local.Results(), std::vector<std::string>{"0:local"});
    CInetTransNotify failed;
    m_manager->DeliverLocal(&failed, StsError(7, 0, 1, "refused here"), nullptr);
    EXPECT_TRUE(failed.released.load());
    EXPECT_EQ(failed.Results(), std::vector<std::string>{"7:refused here"});
    InetMsgPoolPut(msg);

}

TEST_F(StsInetSocketTest, ObserversSeeRewriteAndFilterMessages) {
    class CInetObserver final : public IStsInetObserver {
    public:
        void OnWritten(CInetMsgOut*, uint32_t) override { written.fetch_add(1); }
        // Asks for a rewrite when the message belongs to a transaction and has no i header yet.
        // RewriteOutgoing relies on this check when it writes to txnInfo without looking for null.
        bool TestOutgoing(CInetMsgOut* msg, uint8_t*, uint8_t* txnInfo) override {
            return txnInfo && !msg->HasHeader('i');
        }
        void RewriteOutgoing(CInetMsgOut* msg, uint8_t*, uint8_t* txnInfo) override {
            msg->AddHeaderByLetter('i', "trace-1");
            // Leaves a mark with the transaction. BeforeDispatch looks for it when the reply comes
            // in, which shows that both calls are given the same transaction's bytes.
            txnInfo[0] = 0x5A;
        }
        void BeforeDispatch(CInetMsg*, const char16_t*, uint8_t*, uint8_t* txnInfo) override {
            if (txnInfo && txnInfo[0] == 0x5A)
                tracedReplies.fetch_add(1);
        }
        // Returning false drops the message before the application hears it.
        bool CheckReceived(CInetMsg* msg, const char16_t*) override { return StrCmp(msg->GetCommand(), "Blocked") != 0; }
        void BeforeHeldRun(const char16_t*, uint8_t*, uint8_t*) override { heldRuns.fetch_add(1); }
        std::atomic<int> written{0};
        std::atomic<int> tracedReplies{0};
        std::atomic<int> heldRuns{0};
    } observer;
    CStsPeer peer;
    Start(peer);
    StsInetAddObserver(&observer);
    CInetTransNotify notify;
    Request(&notify, "Echo", "x");
    StsPeerMessage echo;
    ASSERT_TRUE(peer.WaitFor("Echo", &echo));
    EXPECT_EQ(echo.headers["i"], "trace-1");
    EXPECT_EQ(observer.tracedReplies.load(), 1);
    EXPECT_GE(observer.written.load(), 1);
    peer.SendAll(CStsPeer::Request("Test", "Blocked", 3, "") + CStsPeer::Request("Test", "Open", 4, ""));
    // Blocked comes first in the stream, so a list that holds just Open shows that it was dropped
    // and is not merely late.
    ASSERT_TRUE(TestWaitUntil([&] { return m_app.Messages().size() == 1; }));
    EXPECT_EQ(m_app.Messages()[0], "Test/Open ");
    // Replies 2 and 3 wait for 1 and then go in one run.
    CInetTransNotify many;
    Request(&many, "Many");
    EXPECT_EQ(observer.heldRuns.load(), 1);
    // The observer is a local of this test and has to be taken out before it goes, as TearDown
    // still works with the link.
    StsInetRemoveObserver(&observer);
}

TEST_F(StsInetSocketTest, ADisconnectWaitsForItsRequests) {
    CStsPeer peer;
    Start(peer, STS_MGR_FLAG_DISCONNECT_REQUESTS);
    // The goodbye request ends the disconnect request it was counted as.
    class CByeNotify final : public IStsInetTransNotify {
    public:
        void OnResult(const StsError& error, CInetMsg* msg) override {
            std::lock_guard<std::mutex> lock(m_lock);
            m_result = std::to_string(error.code) + ":" +
                       (msg ? std::string(reinterpret_cast<const char*>(msg->GetBody()), msg->GetBodyLength()) : "");
        }
        // Takes back the count added by BeginDisconnectRequest. While the count stands, the
        // manager keeps the link open.
        void OnRelease() override { manager->EndDisconnectRequest(); }
        // The result arrives on a socket thread.
        std::string Result() {
            std::lock_guard<std::mutex> lock(m_lock);
            return m_result;
        }
        CStsInetManager* manager = nullptr;

    private:
        std::mutex m_lock;
        std::string m_result;
    } bye;
    bye.manager = m_manager;
    // Called by Disconnect before the link is closed. The count is raised before the request is
    // sent, since the release may come on a socket thread at once and must not lower a count that
    // was never raised.
    m_app.disconnectRequests = [&](CStsInetManager* manager) {
        manager->BeginDisconnectRequest();
        CInetMsgOut out;
        out.SetRequest("Echo", "Test");
        out.Write("bye", 3);
        manager->SendRequest(nullptr, &out, manager->CreateTrans(&bye), 20000);
    };
    m_manager->Disconnect();
    EXPECT_TRUE(peer.WaitClosed(1));
    EXPECT_TRUE(TestWaitUntil([&] { return !bye.Result().empty(); }));
    // The echoed body can only have arrived over a link that was still open after Disconnect was
    // called.
    EXPECT_EQ(bye.Result(), "0:bye");
    m_app.disconnectRequests = nullptr;
}

TEST_F(StsInetSocketTest, MessagesWaitForALinkAndTheOldestGiveWayAtTheLimit) {
    CStsPeer peer;
    StsInetManagerParams params;
    params.name = u"TestQueue";
    params.notify = &m_app;
    params.connType = 0x1234;
    params.optionFlags = STS_MGR_FLAG_QUEUE_TRANSACTIONS;
    m_manager = CStsInetManager::Create(params);
    // Nothing can be sent yet, as the manager has no target. Three bodies of 80 bytes take 240 of
    // the 250, so with their heads the third message goes over the limit. Two bodies take 160 and
    // leave 90 for the heads.
    m_manager->SetMaxUnsentBytes(250);
    const std::string body(80, 'b');
    auto send = [&](CInetTransNotify* notify, const char* command) {
        CInetMsgOut out;
        out.SetRequest(command, "Test");
        out.Write(body.data(), static_cast<unsigned>(body.size()));
        // A message without a transaction has no owner to notify, so its acceptance is read from
        // the return value.
        if (notify)
            m_manager->SendRequest(nullptr, &out, m_manager->CreateTrans(notify), 20000);
        else
            EXPECT_TRUE(m_manager->SendMessage(nullptr, &out));
    };
    CInetTransNotify dropped;
    CInetTransNotify kept;
    send(&dropped, "Echo");
    send(&kept, "Echo");
    send(nullptr, "Note");
    EXPECT_EQ(m_manager->GetQueuedCount(), 2u);
    // The oldest gave way: its transaction is cancelled and ends as a time-out.
    ASSERT_TRUE(dropped.WaitReleased());
    EXPECT_EQ(dropped.lastError.code, STS_INET_ERROR_TIMEOUT);

    const NetAddress target = InetPeerAddress(peer);
    m_manager->SetTargetAddresses(1, &target, 0);
    ASSERT_TRUE(kept.WaitReleased());
    EXPECT_EQ(kept.Results(), std::vector<std::string>{"0:" + body});
    StsPeerMessage note;
    ASSERT_TRUE(peer.WaitFor("Note", &note));
    EXPECT_EQ(note.body, body);
    // Only one Echo reached the peer: the dropped request was not sent when the link came up.
    EXPECT_FALSE(peer.WaitFor("Echo", nullptr, 1, 0));
    EXPECT_EQ(m_manager->GetQueuedCount(), 0u);
}

// A listening client accepts links of other managers and of HTTP clients.
class StsInetListenTest : public testing::Test {
protected:
    class CFactory final : public ISocketNotifyFactory {
    public:
        // Offers no notify of its own. Release does nothing, because the factory is a member of
        // the fixture and not on the heap.
        ISocketNotify* CreateNotify(ISocket*, const SocketConnectInfo&) override { return nullptr; }
        void Release() override {}
    };
    struct Method final : IStsAcceptMethod {};

    void SetUp() override {
        TestPlatformStartup();
        TolmListenerStartup();
        StsPortAdd(0, &m_factory, STS_PORT_OPTION_OPTIONAL);
        StsAppConfigure(1, u"Vl", 1, APPMODE_LISTENING_CLIENT, 0, nullptr);
        StsAppInitialize();
        // The program's port: links go through the listener registry.
        ASSERT_TRUE(SocketCreateListener(0, TolmSocketCreateAcceptFactory(), &m_port, 0, 0, nullptr, 0));
    }
    // Runs even when an assertion in SetUp failed, hence the check of m_port. The managers go
    // first, while the listener and the application they use are still up.
    void TearDown() override {
        for (CStsInetManager* manager : m_managers) {
            manager->Stop();
            EXPECT_TRUE(TestWaitUntil([&] { return manager->QueryDestroy(); }));
            manager->Release();
        }
        if (m_port) {
            m_port->Close();
            m_port->Release();
        }
        StsTestShutdown();
    }
    // Creates a manager and notes it for TearDown, so that tests may make several. The notify has
    // to be a member of the fixture, since the manager uses it until then.
    CStsInetManager* Make(CInetAppNotify* notify, uint32_t connType) {
        StsInetManagerParams params;
        params.name = u"TestListen";
        params.notify = notify;
        params.connType = connType;
        params.productType = 7;
        params.productName = "tester";
        m_managers.push_back(CStsInetManager::Create(params));
        return m_managers.back();
    }

    CFactory m_factory;
    Method m_method;
    ISocketListener* m_port = nullptr;
    // The managers' notifies outlive them.
    CInetAppNotify m_server;
    CInetAppNotify m_client;
    std::atomic<bool> m_refused{false};
    std::vector<CStsInetManager*> m_managers;
};

TEST_F(StsInetListenTest, AnotherManagersLinkIsAcceptedByItsRecordAndServed) {
    CInetAppNotify& server = m_server;
    server.replyTo = [](CStsInetSocket* socket, CInetMsg* msg) {
        CInetMsgOut reply;
        reply.Write("welcome", 7);
        socket->SendReply(msg->GetTxnId(), 0, StsError(0), &reply);
    };
    CStsInetManager* listening = Make(&server, 0);
    listening->StartListening(&m_method, 0, 0, 0, nullptr);
    const uint16_t port = m_port->GetPort();

    CInetAppNotify& client = m_client;
    CStsInetManager* connecting = Make(&client, 0x1234);
    NetAddress target;
    ASSERT_TRUE(AddressParseA(&target, ("127.0.0.1:" + std::to_string(port)).c_str(), 0));
    connecting->SetTargetAddresses(1, &target, 0);
    CInetTransNotify notify;
    // The request is sent only once the link is ready: these managers do not ask for queueing, and
    // without a link the request would be cancelled.
    ASSERT_TRUE(TestWaitUntil([&] { return connecting->GetReadyCount() == 1; }));
    CInetMsgOut out;
    out.SetRequest("Hi", "Test");
    connecting->SendRequest(nullptr, &out, connecting->CreateTrans(&notify), 20000);
    ASSERT_TRUE(notify.WaitReleased());
    EXPECT_EQ(notify.Results(), std::vector<std::string>{"0:welcome"});
    ASSERT_EQ(server.accepted.size(), 1u);
    // These values come from the connecting side's parameters and reached the listener in the
    // connect request. The listening manager itself has type 0.
    EXPECT_EQ(server.accepted[0].connType, 0x1234u);
    EXPECT_EQ(server.accepted[0].productType, 7u);
    EXPECT_EQ(std::string(server.accepted[0].productName), "tester");
    EXPECT_EQ(server.accepted[0].program, 111);
    EXPECT_FALSE(server.httpClients[0]);
    // The opening end knows the other by its target.
    struct Info final : IStsSocketEnumerate {
        void OnSocket(CStsSocket* socket, const StsNode&) override {
            static_cast<CStsInetSocket*>(socket)->GetConnectInfo(&record);
        }
        StsConnectRecord record;
    } opened;
    connecting->EnumerateSockets(&opened, false, 0);
    EXPECT_EQ(opened.record.connType, 0x1234u);
    // An opened link has no received record to show. Its info is made from the manager's own type
    // and the address it connected to.
    EXPECT_EQ(AddressGetPort(opened.record.remoteAddress), port);
    EXPECT_EQ(server.Messages(), std::vector<std::string>{"Test/Hi "});
}

TEST_F(StsInetListenTest, AWebsocketClientIsAnHttpPeerAndABadConnectIsDropped) {
    CInetAppNotify& server = m_server;
    server.replyTo = [this](CStsInetSocket* socket, CInetMsg*) {
        // An STS reply never goes to an HTTP client.
        m_refused.store(!socket->SendReply(1, 0, StsError(0), nullptr));
    };
    CStsInetManager* listening = Make(&server, 0);
    listening->StartListening(&m_method, 0, 0, 0, nullptr);
    const uint16_t port = m_port->GetPort();
    CTcpPeerConn web = TcpPeerConnect(port);
    ASSERT_TRUE(web.Send("GET /chat HTTP/1.1\r\nHost: x\r\nUpgrade: WebSocket\r\nConnection: Upgrade\r\n\r\n"));
    ASSERT_TRUE(TestWaitUntil([&] { return server.Messages().size() == 1; }));
    // Read without waiting: OnMessage holds its lock until replyTo has returned, and Messages()
    // takes the same lock, so a list of one means the flag has been set.
    EXPECT_TRUE(m_refused.load());
    ASSERT_EQ(server.accepted.size(), 1u);
    EXPECT_EQ(server.accepted[0].connType, STS_INET_CONNTYPE_WEBSOCKET);
    EXPECT_TRUE(server.httpClients[0]);

    // A connect request without its record: the link goes.
    CTcpPeerConn bad = TcpPeerConnect(port);
    ASSERT_TRUE(bad.Send("P /Sts/Connect STS/1.0\r\nl:0\r\n\r\n"));
    // ReceiveAll reads until the connection ends. An empty result means the link was closed
    // without a word of reply.
    int error = 0;
    EXPECT_EQ(bad.ReceiveAll(&error), "");
    EXPECT_EQ(server.accepted.size(), 1u);
}

// Links of a TolmSocket listener reach the listener of their record's type.
class StsInetSharedListenTest : public TestPlatformFixture {
protected:
    class CInetTaker final : public ITolmSocketNotify {
    public:
        // These takers receive links and open none, so the two connect calls have nothing to do.
        bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
        void OnConnectFailed(const TolmConnectInfo&) override {}
        // Takes over a link whose first message has already been read. info.user holds that
        // message and its record, and info.data the bytes behind it. The message now belongs to
        // the taker, which returns it to the pool and clears the pointer so that it is not
        // returned twice. Adding bytesLeft to *used marks the rest as consumed. SetNotify sends
        // later data to OnRead. accepted is set last, so a test that sees it finds the record
        // filled in.
        bool OnAccept(ITolmSocket* socket, const TolmAcceptInfo& info) override {
            auto* dispatch = static_cast<StsInetDispatchData*>(info.user);
            std::lock_guard<std::mutex> lock(m_lock);
            record = dispatch->record;
            first = dispatch->msg->GetCommand();
            InetMsgPoolPut(dispatch->msg);
            dispatch->msg = nullptr;
            rest.assign(reinterpret_cast<const char*>(info.data), info.bytesLeft);
            *info.used += info.bytesLeft;
            socket->SetNotify(this);
            accepted.store(true);
            return true;
        }
        void OnDisconnect(ITolmSocket*) override { disconnected.store(true); }
        // Adds to the bytes kept by OnAccept and reports them as consumed, so they are not offered
        // again.
        bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) override {
            std::lock_guard<std::mutex> lock(m_lock);
            rest.append(reinterpret_cast<const char*>(data), bytes);
            *used = bytes;
            return true;
        }
        void OnSendQueue(ITolmSocket*, uint32_t) override {}
        std::string Rest() {
            std::lock_guard<std::mutex> lock(m_lock);
            return rest;
        }

        std::atomic<bool> accepted{false};
        std::atomic<bool> disconnected{false};
        StsConnectRecord record;
        std::string first;

    private:
        std::mutex m_lock;
        std::string rest;
    };

    void SetUp() override {
        TestPlatformFixture::SetUp();
        TolmListenerStartup();
    }
};

TEST_F(StsInetSharedListenTest, TheFirstMessageNamesTheListenerThatTakesTheLink) {
    ISocketListener* listener = nullptr;
    ASSERT_TRUE(SocketCreateListener(0, TolmSocketCreateAcceptFactory(), &listener, 0, 0, nullptr, 0));
    CInetTaker sts;
    CInetTaker web;
    // Only this listener expects the type byte ahead of the first message. The connection type
    // decides which of the two gets a link.
    StsInetListenRegister(&sts, 0x1234, 0, 0, nullptr, STS_MGR_FLAG_CONNTYPE_PREFIX);
    StsInetListenRegister(&web, STS_INET_CONNTYPE_WEBSOCKET, 0, 0, nullptr, 0);

    // The connection type's low byte, the connect request, and more bytes.
    const std::string record =
        "<Connect><ConnType>4660</ConnType><Address>127.0.0.1</Address><Program>111</Program><Build>3</Build>"
        "<Process>42</Process></Connect>\n";
    CTcpPeerConn first = TcpPeerConnect(listener->GetPort());
    // The escape ends after 34 because P is not a hex digit. The length covers the record alone,
    // so "tail" is left over after the request and has to reach the taker through OnAccept.
    // "+more" follows later by way of OnRead.
    ASSERT_TRUE(first.Send("\x34P /Sts/Connect STS/1.0\r\nl:" + std::to_string(record.size()) + "\r\n\r\n" + record +
                           "tail"));
    ASSERT_TRUE(TestWaitUntil([&] { return sts.accepted.load(); }));
    EXPECT_EQ(sts.record.connType, 0x1234u);
    EXPECT_EQ(sts.record.process, 42u);
    EXPECT_EQ(sts.first, "Connect");
    ASSERT_TRUE(first.Send("+more"));
    EXPECT_TRUE(TestWaitUntil([&] { return sts.Rest() == "tail+more"; })) << sts.Rest();

    CTcpPeerConn second = TcpPeerConnect(listener->GetPort());
    ASSERT_TRUE(second.Send("GET /chat HTTP/1.1\r\nHost: h\r\nUpgrade: websocket\r\n\r\n"));
    ASSERT_TRUE(TestWaitUntil([&] { return web.accepted.load(); }));
    EXPECT_EQ(web.record.connType, STS_INET_CONNTYPE_WEBSOCKET);

    // A connect request without its record, and one of a type nobody takes.
    for (const std::string& refused : {std::string("P /Sts/Connect STS/1.0\r\nl:0\r\n\r\n"),
                                       std::string("GET /x HTTP/1.1\r\nHost: h\r\n\r\n")}) {
        CTcpPeerConn third = TcpPeerConnect(listener->GetPort());
        ASSERT_TRUE(third.Send(refused));
        int error = 0;
        EXPECT_EQ(third.ReceiveAll(&error), "") << refused;
    }

    first.Close();
    second.Close();
    // Both takers are locals and still the notifies of their links, so the test waits for the
    // disconnects before it leaves. The registrations are then removed with the same values they
    // were made with.
    ASSERT_TRUE(TestWaitUntil([&] { return sts.disconnected && web.disconnected; }));
    listener->Close();
    listener->Release();
    StsInetListenUnregister(&sts, 0x1234, 0, 0, nullptr, STS_MGR_FLAG_CONNTYPE_PREFIX);
    StsInetListenUnregister(&web, STS_INET_CONNTYPE_WEBSOCKET, 0, 0, nullptr, 0);
    EXPECT_TRUE(TestWaitUntil([] { return TolmListenerGetLiveCount() == 0; }));
}

TEST(StsInetConnectTest, RecordsAreReadFromEachFormAndRequiredValuesChecked) {
    const std::string connect =
        "<Connect><ConnType>4660</ConnType><ConnProductType>3</ConnProductType><Address>10.0.0.5:6112</Address>"
        "<ProductType>7</ProductType><ProductName>tester</ProductName><AppIndex>2</AppIndex><Epoch>9</Epoch>"
        "<Program>-1</Program><Build>42</Build><Process>77</Process><NotifyFlags>1</NotifyFlags></Connect>\n";
    // Puts a connect request around the body, with the length worked out from it, so that a
    // shortened record still parses as a whole message.
    auto sts = [](const std::string& body) {
        return "P /Sts/Connect STS/1.0\r\nl:" + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    // Cuts one element from its opening tag through its closing tag. The 3 stands for the
    // characters "</" and ">" around the name: "</Build>" has 5 + 3 = 8.
    auto without = [&](const std::string& element) {
        std::string body = connect;
        const size_t start = body.find("<" + element + ">");
        const size_t end = body.find("</" + element + ">") + element.size() + 3;
        return sts(body.erase(start, end - start));
    };
    // The HTTP rows show the order of choice: an X-Sts-Connect header supplies the type and must
    // bring address and build. Without it, websocket among the Upgrade values, in upper or lower
    // case and anywhere in the list, gives that type. Otherwise it is plain HTTP. In refused rows
    // the 0 is not compared.
    struct Case {
        std::string text;
        bool accepted;
        uint32_t connType;
    } const cases[] = {
        {sts(connect), true, 4660},
        {without("Process"), false, 0},
        {without("Build"), false, 0},
        {without("Address"), false, 0},
        {sts("<Other/>\n"), false, 0},
        {"GET /x HTTP/1.1\r\nHost: h\r\n\r\n", true, STS_INET_CONNTYPE_HTTP},
        {"GET /x HTTP/1.1\r\nUpgrade: h2c, WEBSOCKET\r\n\r\n", true, STS_INET_CONNTYPE_WEBSOCKET},
        {"GET /x HTTP/1.1\r\nX-Sts-Connect: 4661;product=4;address=\"127.0.0.1:5\";process=9;program=3;build=8\r\n\r\n",
         true, 4661},
        {"GET /x HTTP/1.1\r\nX-Sts-Connect: 4661;product=4;process=9;program=3;build=8\r\n\r\n", false, 0},
        {"GET /x HTTP/1.1\r\nX-Sts-Connect: 4661;address=\"127.0.0.1:5\";process=9;program=3\r\n\r\n", false, 0},
    };
    for (const Case& c : cases) {
        CInetMsg* msg = InetMsgPoolGet();
        ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<uint32_t>(c.text.size())))
            << c.text;
        StsConnectRecord record;
        EXPECT_EQ(StsInetParseConnect(msg, &record), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(record.connType, c.connType) << c.text;
        }
        InetMsgPoolPut(msg);
    }
    CInetMsg* msg = InetMsgPoolGet();
    const std::string text = sts(connect);
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    StsConnectRecord record;
    ASSERT_TRUE(StsInetParseConnect(msg, &record));
    // ConnProductType names the product the client wants to reach and lands in targetProductType.
    // ProductType is the client's own.
    EXPECT_EQ(record.targetProductType, 3u);
    EXPECT_EQ(record.appIndex, 2u);
    EXPECT_EQ(record.epoch, 9u);
    EXPECT_EQ(record.build, 42u);
    EXPECT_EQ(record.process, 77u);
    EXPECT_EQ(record.notifyFlags, 1u);
    EXPECT_EQ(std::string(record.productName), "tester");
    char address[ADDRESS_TEXT_CHARS];
    AddressToStringA(record.remoteAddress, sizeof address, address, ADDRESS_FORMAT_ADDRESS_PORT);
    EXPECT_EQ(std::string(address), "10.0.0.5:6112");
    InetMsgPoolPut(msg);
}

// ---- Fragments without a link ----

TEST(StsInetTransKeyTest, TheHashRunsOverIdSecondNumberAndReplyAddressOnly) {
    // The byte-table hash of the id's and the second number's little-endian
    // bytes followed by the reply address; the protocol stays out of it.
    const std::string longReplyTo(300, 'r');
    const struct {
        uint32_t id;
        uint32_t second;
        const char* replyTo;
    } keys[] = {
        {1, 0, ""}, {0x01020304, 0xA0B0C0D0, ""}, {1007, 0, "*10.0.0.17:6112 7 0 0 0"}, {9, 3, longReplyTo.c_str()},
    };
    for (const auto& key : keys) {
        // Builds the expected input by hand: id 0x01020304 becomes the bytes 04 03 02 01, the
        // second number follows in the same order, and the address comes after these 8 bytes
        // without its end mark.
        std::vector<uint8_t> bytes(8 + std::strlen(key.replyTo));
        for (unsigned i = 0; i < 4; ++i) {
            bytes[i] = static_cast<uint8_t>(key.id >> (8 * i));
            bytes[4 + i] = static_cast<uint8_t>(key.second >> (8 * i));
        }
        std::memcpy(bytes.data() + 8, key.replyTo, bytes.size() - 8);
        const uint32_t expected = HashBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
        EXPECT_EQ(StsInetTransKeyTraits::Hash({key.id, key.second, "Sts", key.replyTo}), expected) << key.id;
        // The hash has to be the same without a protocol. An empty protocol equals any other, and
        // keys that compare equal must share a hash or the lookup would miss them.
        EXPECT_EQ(StsInetTransKeyTraits::Hash({key.id, key.second, "", key.replyTo}), expected) << key.id;
    }
}

TEST(StsInetTransKeyTest, AProtocolTakesPartOnlyWhenBothKeysHaveOne) {
    // The empty protocol works as a wildcard on either side, but two different names do not match,
    // not even when one begins the other, as with Chat and Chats. The reply address has no
    // wildcard: an empty one differs from a filled one.
    const struct {
        StsInetTransKey stored;
        StsInetTransKey wanted;
        bool equal;
    } cases[] = {
        {{5, 0, "Sts", ""}, {5, 0, "Sts", ""}, true},
        {{5, 0, "", ""}, {5, 0, "Chat", ""}, true},
        {{5, 0, "Chat", ""}, {5, 0, "", ""}, true},
        {{5, 0, "Chat", ""}, {5, 0, "Sts", ""}, false},
        {{5, 0, "Chat", ""}, {5, 0, "Chats", ""}, false},
        {{5, 0, "Sts", "*a:1 7 0 0 0"}, {5, 0, "Sts", "*a:1 7 0 0 0"}, true},
        {{5, 0, "Sts", "*a:1 7 0 0 0"}, {5, 0, "Sts", ""}, false},
        {{5, 0, "Sts", "*a:1 7 0 0 0"}, {5, 0, "Sts", "*a:1 7 0 0 1"}, false},
        {{5, 0, "Sts", ""}, {6, 0, "Sts", ""}, false},
        {{5, 1, "Sts", ""}, {5, 2, "Sts", ""}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StsInetTransKeyTraits::Equal(c.stored, c.wanted), c.equal)
            << c.stored.id << "/" << c.stored.second << "/" << c.stored.protocol << "/" << c.stored.replyTo << " vs "
            << c.wanted.id << "/" << c.wanted.second << "/" << c.wanted.protocol << "/" << c.wanted.replyTo;
    }
}

CInetMsg* InetFragmentMessage(const std::string& range, const std::string& body, uint32_t id = 4,
                              const std::string& replyTo = "") {
    CInetMsg* msg = InetMsgPoolGet();
    // Outlives the call, so the text is still there while the caller uses the message. The next
    // call on the same thread overwrites it, so one message should be used up before another is
    // built. The caller returns the message to the pool.
    static thread_local std::string text;
    text = "P /Store/Put STS/1.0\r\n" + (id ? "s:" + std::to_string(id) + "\r\n" : std::string()) +
           (replyTo.empty() ? std::string() : "p:" + replyTo + "\r\n") + "n:" + range + "\r\nl:" + std::to_string(body.size()) + "\r\n\r\n" + body;
    EXPECT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    return msg;
}

TEST(StsInetFragmentTest, PiecesFitTogetherInAnyOrderAndBadOnesAreRefused) {
    struct Step {
        const char* range;
        std::string body;
        uint32_t id;
        StsInetOffer expected;
    };
    // The refused steps must leave the table as it was: the pieces 10-19 and 20-29 are still good
    // when 0-9 closes the gap, and the whole is compared byte by byte. 67108865 is 64 MiB plus one
    // byte.
    const std::vector<Step> steps = {
        {"bytes 10-19/30", "KLMNOPQRST", 4, STS_INET_OFFER_STORED},
        {"bytes 10-19/30", "KLMNOPQRST", 4, STS_INET_OFFER_REFUSED},     // repeated
        {"bytes 15-24/30", "PQRSTUVWXY", 4, STS_INET_OFFER_REFUSED},     // overlapping
        {"bytes 0-9/31", "ABCDEFGHIJ", 4, STS_INET_OFFER_REFUSED},       // another total
        {"bytes 0-9/20", "ABCDEFGH", 4, STS_INET_OFFER_REFUSED},         // length differs
        {"bytes 0-3/67108865", "ABCD", 5, STS_INET_OFFER_REFUSED},       // too large a whole
        {"bytes 0-3/8", "ABCD", 0, STS_INET_OFFER_REFUSED},              // no id
        {"bytes 20-29/30", "UVWXYZ0123", 4, STS_INET_OFFER_STORED},
        {"bytes 0-9/30", "ABCDEFGHIJ", 4, STS_INET_OFFER_COMPLETE},
    };
    TArray<StsInetPartial*> table;
    StsInetLogSetInterval(0);
    for (const Step& step : steps) {
        CInetMsg* msg = InetFragmentMessage(step.range, step.body, step.id);
        uint64_t grown = 0;
        StsInetPartial* whole = nullptr;
        EXPECT_EQ(StsInetFragmentOffer(msg, nullptr, &table, 1u << 20, &grown, &whole, u"T"), step.expected)
            << step.range;
        // Set only when the last gap is closed. The entry has then left the table and belongs to
        // the caller, who frees it.
        if (whole) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole->body.Data()), whole->body.Count()),
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
            StsInetPartialFree(whole);
        }
        InetMsgPoolPut(msg);
    }
    // Shows that the finished message is gone and that the refused pieces without an id or with
    // too large a total left no entry behind.
    EXPECT_EQ(table.Count(), 0u);
    // Puts the one-minute spacing back, which other tests of the process rely on.
    StsInetLogSetInterval(60000);
}

TEST(StsInetFragmentTest, PiecesOfOneIdFromSeveralRequestersStayApart) {
    // One id, three requesters (another address, another protocol): each
    // message is put together from its own pieces only.
    struct Step {
        const char* replyTo;
        const char* range;
        const char* body;
        StsInetOffer expected;
    };
    const Step steps[] = {
        {"*a;protocol=Chat", "bytes 0-2/6", "abc", STS_INET_OFFER_STORED},
        {"*b", "bytes 3-5/6", "XYZ", STS_INET_OFFER_STORED},
        {"*a;protocol=Mail", "bytes 0-2/6", "mno", STS_INET_OFFER_STORED},
        {"*b", "bytes 0-2/6", "UVW", STS_INET_OFFER_COMPLETE},
        {"*a;protocol=Chat", "bytes 3-5/6", "def", STS_INET_OFFER_COMPLETE},
        {"*a;protocol=Mail", "bytes 3-5/6", "pqr", STS_INET_OFFER_COMPLETE},
    };
    // In the order of completion, not of arrival: "*b" has both halves at the fourth step, then
    // come "*a" with Chat and "*a" with Mail. A piece matched by id alone would mix the texts.
    const char* const wholes[] = {"UVWXYZ", "abcdef", "mnopqr"};
    unsigned completed = 0;
    TArray<StsInetPartial*> table;
    for (const Step& step : steps) {
        CInetMsg* msg = InetFragmentMessage(step.range, step.body, 4, step.replyTo);
        uint64_t grown = 0;
        StsInetPartial* whole = nullptr;
        EXPECT_EQ(StsInetFragmentOffer(msg, nullptr, &table, 1u << 20, &grown, &whole, u"T"), step.expected)
            << step.replyTo << " " << step.range;
        if (whole) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole->body.Data()), whole->body.Count()),
                      wholes[completed++]);
            StsInetPartialFree(whole);
        }
        InetMsgPoolPut(msg);
    }
    EXPECT_EQ(completed, 3u);
    EXPECT_EQ(table.Count(), 0u);
}

TEST(StsInetFragmentTest, TheBufferGrowsWithThePiecesWithinTheLimit) {
    // A first piece that claims a 60 MiB whole takes only what it carries.
    TArray<StsInetPartial*> table;
    CInetMsg* first = InetFragmentMessage("bytes 0-3/62914560", "ABCD");
    uint64_t grown = 0;
    StsInetPartial* whole = nullptr;
    EXPECT_EQ(StsInetFragmentOffer(first, nullptr, &table, 100, &grown, &whole, u"T"), STS_INET_OFFER_STORED);
    // The buffer has grown by the 4 bytes of the piece and not by the 62914560 it claims for the
    // whole, so a claim alone costs no memory.
    EXPECT_EQ(grown, 4u);
    ASSERT_EQ(table.Count(), 1u);
    EXPECT_EQ(StsInetPartialBytes(table[0]), 4u);
    // A far piece beyond the caller's limit is refused.
    CInetMsg* far = InetFragmentMessage("bytes 1000-1003/62914560", "WXYZ");
    // Its last byte is number 1003, so the buffer would have to reach 1004 bytes where 100 are
    // allowed. The call also sets grown back to 0.
    EXPECT_EQ(StsInetFragmentOffer(far, nullptr, &table, 100, &grown, &whole, u"T"), STS_INET_OFFER_REFUSED);
    EXPECT_EQ(grown, 0u);
    InetMsgPoolPut(first);
    InetMsgPoolPut(far);
    // The message was left unfinished, so its entry is still in the table, and the table does not
    // free what it points to.
    for (StsInetPartial* partial : table)
        StsInetPartialFree(partial);
}

TEST(StsInetReplyAdapterTest, AnswersAreSortedByWhatTheOwnerAccepts) {
    class CInetAdapter final : public CStsInetReplyAdapter {
    public:
        using CStsInetReplyAdapter::CStsInetReplyAdapter;
        void OnTransMessage(CInetMsg*) override { outcome = "message"; }
        void OnTransError(const StsError& error) override {
            // Errors the adapter makes itself have a text; those passed on from the caller have
            // none here and show their number.
            outcome = error.text ? error.text : "error " + std::to_string(error.code);
        }
        std::string outcome;
    };
    // A small r must go with the "more" code and a capital R with 0, otherwise the reply is
    // invalid whatever the owner accepts. A capital R without a number is a single reply, and with
    // a number it closes a series, so "s:3R" and "s:3R2" need different accept bits. Without a
    // message, code 0 from a server other than 0 passes only with STS_INET_ACCEPT_RESULT.
    struct Case {
        const char* reply;  // null: no message
        uint32_t code;
        uint32_t server;
        uint32_t accepts;
        const char* outcome;
    } const cases[] = {
        {nullptr, 0, 0, 0, "error 0"},
        {nullptr, 0, 5, STS_INET_ACCEPT_RESULT, "error 0"},
        {nullptr, 0, 5, 0, "reply not message"},
        {nullptr, STS_INET_RESULT_MORE, 0, 0xFFF, "invalid one/many reply"},
        {nullptr, 7, 5, 0, "error 7"},
        {"s:3r1", STS_INET_RESULT_MORE, 0, STS_INET_ACCEPT_MANY_REPLIES, "message"},
        {"s:3r1", STS_INET_RESULT_MORE, 0, STS_INET_ACCEPT_ONE_REPLY, "has many replies"},
        {"s:3r1", 0, 0, 0xFFF, "invalid one/many reply"},
        {"s:3R", 0, 0, STS_INET_ACCEPT_ONE_REPLY, "message"},
        {"s:3R", 0, 0, STS_INET_ACCEPT_MANY_REPLIES, "reply not pass/fail"},
        {"s:3R2", 0, 0, STS_INET_ACCEPT_MANY_REPLIES, "message"},
        {"s:3R2", 0, 0, STS_INET_ACCEPT_ONE_REPLY, "has many replies"},
        {"s:3R", 9, 0, 0xFFF, "invalid set of replies"},
    };
    for (const Case& c : cases) {
        CInetAdapter adapter(c.accepts);
        StsError error(c.code);
        error.server = c.server;
        CInetMsg* msg = nullptr;
        if (c.reply) {
            const std::string text = std::string("STS/1.0 200 OK\r\n") + c.reply + "\r\nl:0\r\n\r\n";
            msg = InetMsgPoolGet();
            ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
        }
        adapter.OnResult(error, msg);
        EXPECT_EQ(adapter.outcome, c.outcome) << (c.reply ? c.reply : "none") << " " << c.code << " " << c.accepts;
        // In rows without a reply this passes null, which the pool has to accept.
        InetMsgPoolPut(msg);
    }
}

TEST(StsInetSizeTest, HeadsAndBodiesAreWarnedAboutAndRefusedAtTheirLimits) {
    // Bit 1 warns and 3 refuses. Warnings start at nine tenths of the limit, rounded down: 32768
    // gives 29491, and 67108864 gives 60397977. The limit itself still passes with a warning, and
    // one byte more is refused. Either part can cause the refusal.
    struct Case {
        uint32_t head;
        uint64_t body;
        uint32_t expected;
    } const cases[] = {
        {29490, 0, 0}, {29491, 0, 1}, {32768, 0, 1}, {32769, 0, 3},
        {100, 60397976, 0}, {100, 60397977, 1}, {100, 67108865, 3}, {29491, 67108865, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StsInetSizeClass(c.head, c.body), c.expected) << c.head << " " << c.body;
}

// ---- The message log ----

TEST(StsInetLogTest, AReportWritesAPrivateFileWithoutValuesOrBodyOncePerError) {
    CTestTempFolder folder;
    StsInetLogSetFolder(TestWide(folder.Path() + "/").c_str());
    // With the spacing off, the second report is not held back by time. That one file remains is
    // then due to the rule that the same error is written once.
    StsInetLogSetInterval(0);
    const std::string text =
        "P /Auth/Login STS/1.0\r\ns:3\r\nAuthorization: Bearer secret-token\r\nCookie: session=abc\r\nl:17\r\n\r\n"
        "password=hunter2\n";
    CInetMsg* msg = InetMsgPoolGet();
    ASSERT_TRUE(msg->ParseWhole(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size())));
    StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, 77, "StsInetSocket: test report, {%s}", "Auth/Login");
    StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, 77, "StsInetSocket: test report, {%s}", "Auth/Login");
    InetMsgPoolPut(msg);

    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);  // the same error again writes nothing
    // The name holds code, server, module and line, 10, 0, 9001 and 77, the same numbers that open
    // the content.
    EXPECT_EQ(files[0].filename().string().rfind("Msg_10-0-9001-77_{", 0), 0u) << files[0];
    struct stat info = {};
    ASSERT_EQ(stat(files[0].c_str(), &info), 0);
    // Read and write for the owner and nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(files[0]);
    // The extra parentheses around the first iterator keep this from being read as the declaration
    // of a function.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.rfind("10 (0:9001:77): StsInetSocket: test report, {Auth/Login}\r\nP /Auth/Login STS/1.0\r\n", 0),
              0u)
        << content;
    // The header's name stays for diagnosis while its value is taken out.
    EXPECT_NE(content.find("Authorization"), std::string::npos);
    for (const char* secret : {"secret-token", "session=abc", "hunter2"})
        EXPECT_EQ(content.find(secret), std::string::npos) << secret;
    StsInetLogSetFolder(nullptr);
    StsInetLogSetInterval(60000);
}

// Programs whose id ends in 02 collect every log; others write one a minute.
class StsInetLogProgramTest : public StsConsoleFixture {};

TEST_F(StsInetLogProgramTest, ProgramsThatCollectLogsAreNotSpacedOut) {
    CTestTempFolder folder;
    StsInetLogSetFolder(TestWide(folder.Path() + "/").c_str());
    StsInetLogSetInterval(60000);  // other tests of the process may have turned the spacing off
    // A default-constructed directory iterator is the end of a listing, so the distance is the
    // number of entries.
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator());
    };
    // 302 ends in 02, which makes this a program that collects its logs.
    Config* config = ConfigCreate(u"StServer.ini", u"[Network.*]\nProgramSource = Override, 302\n");
    ASSERT_TRUE(config);
    StsProgramInitialize(config);
    ConfigDestroy(config);
    ASSERT_EQ(StsProgramGetId(), 302u);
    // Three different lines make three different errors. With one line, the rule of one file per
    // error would leave a single file and hide the effect of the program id.
    for (uint32_t line : {1u, 2u, 3u})
        StsInetReportError(nullptr, STS_INET_ERROR_PROTOCOL, line, "StsInetSocket: collected");
    EXPECT_EQ(files(), 3);
    StsProgramReset();
    ASSERT_EQ(StsProgramGetId(), STS_PROGRAM_ID_DEFAULT);
    StsInetReportError(nullptr, STS_INET_ERROR_PROTOCOL, 4, "StsInetSocket: spaced");
    EXPECT_EQ(files(), 3);
    StsInetLogSetFolder(nullptr);
}

}  // namespace
