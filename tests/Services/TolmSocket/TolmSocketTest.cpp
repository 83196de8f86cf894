/*
 * Tests the message socket layer from its parsers up to live TCP links. Pure functions turn the
 * first bytes of a link into a connection type and two values; the link tests then connect or
 * accept over TCP, with a recording notify that keeps the socket and sets flags for the test to
 * poll. A marking filter shows which bytes pass through the filter step. The idle timeout runs on
 * a fake clock, so the order of setting the time, waking the timer and waiting for a count matters
 * there.
 */
#include "Services/TolmSocket/TolmSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstring>
#include <string>

#include "Core/Platform/Common/MemNew.h"
#include "Services/Timer/Timer.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

NetAddress Loopback(uint16_t port) {
    NetAddress address;
    AddressMakeIPv4(&address, 0x7F000001, port);
    return address;
}

class CRecordingNotify final : public ITolmSocketNotify {
public:
    bool OnConnect(ITolmSocket* s, const TolmConnectInfo& info) override {
        // The notify keeps the socket beyond this call, so it takes a reference, which the test
        // gives back with Release at its end.
        s->AddRef();
        socket = s;
        connType = info.connType;
        // Set after the socket and type are stored, because the test uses both as soon as it sees
        // this flag.
        connected = true;
        return true;
    }
    void OnConnectFailed(const TolmConnectInfo&) override { failed = true; }
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    void OnDisconnect(ITolmSocket*) override { disconnected = true; }
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t*, uint32_t* used) override {
        *used = bytes;
        return true;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

    ITolmSocket* socket = nullptr;
    std::atomic<uint32_t> connType{0};
    std::atomic<bool> connected{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> disconnected{false};
};

// Sends through the layer with a mark in front, so that the peer sees the
// bytes went through it.
class CMarkingFilter final : public ITolmSocketFilter {
public:
    // The filters are local variables of the tests, so the reference calls have nothing to count
    // or free.
    void Release() override {}
    void AddRef() override {}
    void Attach(ITolmSocket*, ITolmSocketNotify*, ISocket*) override { attached = true; }
    // Puts brackets around each buffer and joins them into one write, so the peer can also see
    // where the buffers were divided: "c" and "de" arrive as "[c][de]".
    bool Send(ISocket* platformSocket, unsigned count, const SocketBuffer* buffers) override {
        std::string bytes;
        for (unsigned i = 0; i < count; ++i)
            bytes += "[" + std::string(static_cast<const char*>(buffers[i].data), buffers[i].length) + "]";
        return platformSocket->Write(static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    bool Receive(ITolmSocketNotify* notify, ITolmSocket* socket, uint32_t bytes, const uint8_t* data,
                 uint32_t* used) override {
        return notify->OnRead(socket, bytes, data, used);
    }
    // Passes the close on to the notify, whose disconnected flag the test waits for.
    void Closed(ITolmSocketNotify* notify, ITolmSocket* socket) override { notify->OnDisconnect(socket); }
    bool attached = false;
};

class TolmSocketTest : public TestPlatformFixture {};
using TolmSocketDeathTest = TolmSocketTest;

}  // namespace

TEST(TolmSocket, TheConnectionTypeComesFromTheConnectData) {
    struct Case {
        std::string data;
        uint32_t connType;
    } cases[] = {
        {"POST /Sts/Connect STS/1.0\r\n", 0x50},
        {std::string("\x00\x07", 2) + std::string(10, 'x'), 7},
        {std::string("\x00\x07", 2) + std::string(9, 'x'), 0},
        {std::string(1, '\0'), 0},
        {"", 0},
    };
    // A nonzero first byte is the type itself, as 'P' is 0x50. After a zero byte the type comes
    // from the header, which needs 12 bytes: 2 + 10 is enough and gives 7, while 2 + 9 gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(TolmSocketGetConnType(static_cast<uint32_t>(c.data.size()),
                                        reinterpret_cast<const uint8_t*>(c.data.data())),
                  c.connType)
            << c.data.size();
}

TEST(TolmSocket, AcceptedPrefixesAreCheckedBeforeTheyRoute) {
    // Builds a header whose stated length can disagree with the bytes really present. Byte 0 stays
    // zero to mark the header form, byte 1 is the type, bytes 2 and 3 the length with its low byte
    // first, and the two values start at bytes 4 and 8.
    auto header = [](uint16_t length, size_t total) {
        std::string bytes(total, '\0');
        bytes[1] = 9;
        bytes[2] = static_cast<char>(length);
        bytes[3] = static_cast<char>(length >> 8);
        bytes[4] = 1;
        bytes[8] = 2;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        uint32_t used;
    } cases[] = {
        {"one byte", "\x05rest", true, 1},
        {"header of 12", header(12, 20), true, 12},
        {"length 11", header(11, 20), false, 0},
        {"length past the bytes", header(21, 20), false, 0},
        {"header cut short", header(12, 11), false, 0},
    };
    // The stated length must be at least 12 and no more than the bytes at hand: 11 is too small,
    // 21 exceeds the 20 given, and 12 fails when 11 bytes have come.
    for (const Case& c : cases) {
        TolmConnectPrefix prefix = {};
        EXPECT_EQ(TolmSocketParsePrefix(static_cast<uint32_t>(c.bytes.size()),
                                        reinterpret_cast<const uint8_t*>(c.bytes.data()), &prefix),
                  c.valid)
            << c.what;
        // The consumed count is compared after a success alone; the zeros in the failing rows are
        // placeholders.
        if (c.valid) {
            EXPECT_EQ(prefix.bytes, c.used) << c.what;
        }
    }
    TolmConnectPrefix prefix = {};
    const std::string good = header(12, 12);
    ASSERT_TRUE(TolmSocketParsePrefix(12, reinterpret_cast<const uint8_t*>(good.data()), &prefix));
    EXPECT_EQ(prefix.connType, 9u);
    EXPECT_EQ(prefix.value1, 1u);
    EXPECT_EQ(prefix.value2, 2u);
}

TEST_F(TolmSocketTest, AFilterSeesEverySendAndTheConnectDataComeFirst) {
    CTcpPeerListener listener;
    CRecordingNotify notify;
    uint32_t id = 0;
    ASSERT_TRUE(TolmSocketConnect(&id, Loopback(listener.Port()), &notify, 3, "\x11hi", nullptr, 0, 0, 0, 0));
    CTcpPeerConn peer = listener.Accept();
    ASSERT_TRUE(TestWaitUntil([&] { return notify.connected.load(); }));
    EXPECT_EQ(notify.connType, 0x11u);
    // These bytes arrive without brackets because they were sent with the connect, before a filter
    // was set.
    EXPECT_EQ(peer.Receive(3), "\x11hi");
    CMarkingFilter filter;
    notify.socket->SetFilter(&filter);
    EXPECT_TRUE(filter.attached);
    ASSERT_TRUE(notify.socket->Send(2, "ab"));
    const SocketBuffer buffers[2] = {{1, "c"}, {2, "de"}};
    ASSERT_TRUE(notify.socket->SendBuffers(2, buffers));
    // "[ab]" has 4 characters, "[c]" 3 and "[de]" 4, which makes the 11 to wait for.
    EXPECT_EQ(peer.Receive(11), "[ab][c][de]");
    peer.Close();
    ASSERT_TRUE(TestWaitUntil([&] { return notify.disconnected.load(); }));
    notify.socket->Release();
}

// Brings a link up with a filter in place and then calls SendNotify, which a socket with a filter
// must not be asked to do. It is a function of its own so that the assertion check can run the
// whole sequence as one statement.
static void SendNotifyWithAFilter() {
    TestPlatformStartup();
    CTcpPeerListener listener;
    CRecordingNotify notify;
    uint32_t id = 0;
    TolmSocketConnect(&id, Loopback(listener.Port()), &notify, 0, nullptr, nullptr, 0, 0, 0, 0);
    CTcpPeerConn peer = listener.Accept();
    // The connection is reported through the notify, so the socket pointer is not usable until
    // this flag is set.
    while (!notify.connected)
        ;
    CMarkingFilter filter;
    notify.socket->SetFilter(&filter);
    notify.socket->SendNotify(nullptr, 1, "x");
}

TEST_F(TolmSocketDeathTest, SendNotifyWithAFilterIsAnAssertion) {
    EXPECT_ASSERTION(SendNotifyWithAFilter(), "!m_filter");
}

TEST_F(TolmSocketTest, SilentAcceptedLinksCloseAfterTenSecondsNeverCheckedSoonerThanTwo) {
    CFakeClock clock(50000);
    ISocketListener* listener = nullptr;
    ASSERT_TRUE(SocketCreateListener(0, TolmSocketCreateAcceptFactory(), &listener, 0, 0, nullptr, 0));
    TolmSocketSetNoDataTimeout(true);
    // Later checks count from this value, since earlier closes may already be in the total.
    const uint32_t closes = TolmSocketGetNoDataCloses();
    // Two silent links, accepted at 50 s and 51 s on the fake clock.
    CTcpPeerConn first = TcpPeerConnect(listener->GetPort());
    // The clock may move only once this link is counted as waiting; otherwise its accept time
    // could be read as 51 s.
    ASSERT_TRUE(TestWaitUntil([&] { return TolmSocketGetNoDataWaiting() == 1; }));
    CFakeClock::SetMs(51000);
    CTcpPeerConn second = TcpPeerConnect(listener->GetPort());
    ASSERT_TRUE(TestWaitUntil([&] { return TolmSocketGetNoDataWaiting() == 2; }));

    // At 60.1 s the first goes; the second has 0.9 s left, yet the timer
    // waits 2 s before it looks again.
    CFakeClock::SetMs(60100);
    // The timer has to be woken by hand, because moving the fake clock lets no real time pass.
    TimerWake();
    ASSERT_TRUE(TestWaitUntil([&] { return TolmSocketGetNoDataCloses() == closes + 1; }));
    int error = 0;
    first.ReceiveAll(&error);
    // The second link is now 61.1 - 51 = 10.1 s old and overdue, yet the next look is not due
    // until 60.1 + 2 = 62.1 s.
    CFakeClock::SetMs(61100);
    TimerWake();
    // That nothing happens cannot be polled for, so the test gives the timer 50 ms of real time in
    // which a close that came too early would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(TolmSocketGetNoDataCloses(), closes + 1);
    CFakeClock::SetMs(62100);
    TimerWake();
    ASSERT_TRUE(TestWaitUntil([&] { return TolmSocketGetNoDataCloses() == closes + 2; }));
    second.ReceiveAll(&error);
    EXPECT_EQ(TolmSocketGetNoDataWaiting(), 0u);
    listener->Close();
    listener->Release();
}

TEST(TolmSocket, RandomXorAndTheIntegratedLoginStandIn) {
    uint8_t buffer[64] = {};
    // A length of zero must succeed and leave the buffer as it was.
    EXPECT_TRUE(TolmRandomXor(0, buffer));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 64), std::string(64, '\0'));
    EXPECT_TRUE(TolmRandomXor(sizeof buffer, buffer));
    // XOR with zeros leaves the random bytes themselves. That all 64 come out zero has a chance of
    // 1 in 2^512, so the check will not fail by luck.
    EXPECT_NE(std::string(reinterpret_cast<char*>(buffer), 64), std::string(64, '\0'));

    TMemOwner<TolmSecurityContext> context(TolmSecurityContextCreate("NTLM", true));
    TArray<uint8_t> token;
    // Starts as true so that the check below proves that Step clears it even when it fails.
    bool complete = true;
    EXPECT_EQ(context->AcquireDefaultCredentials(), TOLM_SECURITY_FAILED);
    EXPECT_EQ(context->Step(nullptr, 0, &token, &complete), TOLM_SECURITY_FAILED);
    EXPECT_FALSE(complete);
    EXPECT_EQ(context->GetSessionKey(&token), TOLM_SECURITY_NO_SESSION_KEY);
}
