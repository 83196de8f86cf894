// The blocking socket of the crash road, against a local pair and a loopback
// TCP peer: whole sends, lines, and the limits that keep a silent peer from
// holding the caller.

#include "Core/Platform/Common/SocketBlocking.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/Peers/TcpPeer.h"

namespace {

struct CPair {
    CPair() {
        CFd first;
        EXPECT_TRUE(SocketBlockingCreatePair(&first, &other));
        EXPECT_EQ(fcntl(first.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        EXPECT_EQ(fcntl(other.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        socket.Adopt(std::move(first));
    }
    void Put(const std::string& bytes) {
        ASSERT_EQ(write(other.Get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    CSocketBlocking socket;
    CFd other;
};

std::string Line(CSocketBlocking& socket, unsigned bytes = 64) {
    char line[256];
    if (!socket.ReceiveLine(line, bytes))
        return "<none>";
    return line;
}

}  // namespace

TEST(SocketBlocking, LinesArriveWholeWithoutTheirEndsAndLeaveTheRestBuffered) {
    CPair pair;
    pair.socket.SetTimeLimit(60000);
    pair.Put("220 hel");
    std::thread late([&pair] { pair.Put("lo\r\n250-first\n250 "); });
    EXPECT_EQ(Line(pair.socket), "220 hello");
    late.join();
    EXPECT_EQ(Line(pair.socket), "250-first");
    pair.Put("last\r\n" + std::string(100, 'x') + "\r\nrest");
    EXPECT_EQ(Line(pair.socket), "250 last");
    // A longer line is cut to the buffer; the rest of it is dropped.
    EXPECT_EQ(Line(pair.socket, 11), "xxxxxxxxxx");
    char bytes[16] = {};
    EXPECT_EQ(pair.socket.Receive(bytes, sizeof(bytes)), 4);
    EXPECT_EQ(std::string(bytes, 4), "rest");

    // The peer's end: a part line is no line, and reads then answer 0.
    pair.Put("partial");
    pair.other.Reset();
    EXPECT_EQ(Line(pair.socket), "<none>");
    EXPECT_EQ(pair.socket.Receive(bytes, sizeof(bytes)), 0);
    EXPECT_FALSE(pair.socket.SendAll("x", 1));
}

TEST(SocketBlocking, SilentOrStuckPeersMeetTheLimitAndCancelStopsAWait) {
    CPair pair;
    pair.socket.SetTimeLimit(100);
    char bytes[8];
    EXPECT_EQ(pair.socket.Receive(bytes, sizeof(bytes)), -1);
    EXPECT_EQ(Line(pair.socket), "<none>");
    // A peer that never reads: the send gives up once the buffers are full.
    pair.socket.SetTimeLimit(100);
    const std::string block(1 << 20, 'b');
    EXPECT_FALSE(pair.socket.SendAll(block.data(), block.size()));

    CPair waiting;
    std::atomic<bool> cancel{false};
    waiting.socket.SetCancel(&cancel);
    std::thread canceller([&cancel] { cancel.store(true); });
    EXPECT_EQ(waiting.socket.Receive(bytes, sizeof(bytes)), -1);
    canceller.join();
}

TEST(SocketBlocking, ConnectsToALoopbackPeerByNameOrAddress) {
    CTcpPeerListener listener;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        CSocketBlocking socket;
        socket.SetTimeLimit(60000);
        ASSERT_TRUE(socket.Connect(host, listener.Port()));
        CTcpPeerConn peer = listener.Accept();
        ASSERT_TRUE(peer.Valid());
        ASSERT_TRUE(socket.SendAll("helo x\r\n", 8));
        EXPECT_EQ(peer.Receive(8), "helo x\r\n");
        ASSERT_TRUE(peer.Send("250 ok\r\n"));
        EXPECT_EQ(Line(socket), "250 ok");
    }

    // Nobody listens on a port just given up.
    uint16_t freed = 0;
    {
        CTcpPeerListener gone;
        freed = gone.Port();
    }
    CSocketBlocking socket;
    socket.SetTimeLimit(60000);
    EXPECT_FALSE(socket.Connect("127.0.0.1", freed));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(socket.Connect("127.0.0.1", 0));
    EXPECT_FALSE(socket.Connect("no-such-host.invalid", 25));
}
