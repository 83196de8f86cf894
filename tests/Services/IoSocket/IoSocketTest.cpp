#include "Services/IoSocket/IoSocket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Services/IoAddress/IoAddress.h"
#include "Services/TolmSocket/TolmSocket.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// The address is given as a number with the first octet highest, so 0x7F000001 is 127.0.0.1.
NetAddress Loopback(uint16_t port) {
    NetAddress address;
    AddressMakeIPv4(&address, 0x7F000001, port);
    return address;
}

// What a record's notify procedure was told, in order.
struct Recorder {
    // Taken by the notify procedure while it writes and by Count while it reads, because events
    // can arrive while the test is polling.
    std::mutex lock;
    std::vector<unsigned> codes;
    std::vector<uint32_t> connectIds;
    std::string data;
    // Holds a counted reference, taken at connect or accept, which the test has to release.
    IoSocket* socket = nullptr;
    // The most bytes to accept from one data event. A test lowers it to leave some unconsumed.
    uint32_t consume = 0xFFFFFFFF;  // all

    size_t Count(unsigned code) {
        std::lock_guard<std::mutex> guard(lock);
        size_t n = 0;
        for (unsigned c : codes)
            n += c == code;
        return n;
    }
};

bool Notify(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void*) {
    // The recorder comes from the event data, not from the procedure's last parameter.
    auto* r = static_cast<Recorder*>(data->user);
    std::lock_guard<std::mutex> guard(r->lock);
    r->codes.push_back(code);
    if (code == IO_SOCKET_CONNECTED || code == IO_SOCKET_CONNECT_FAILED)
        r->connectIds.push_back(data->connectId);
    if (code == IO_SOCKET_CONNECTED || code == IO_SOCKET_ACCEPTED) {
        // The extra reference keeps the socket usable for the test after this call has returned.
        IoSocketAddRef(socket);
        r->socket = socket;
    }
    if (code == IO_SOCKET_DATA) {
        // Tells the socket how much was taken. With a limit of 2 and 3 bytes offered, 2 are
        // reported and only those 2 are appended, so bytes offered again are not recorded twice.
        data->consumed = r->consume < data->bytes ? r->consume : data->bytes;
        r->data.append(reinterpret_cast<const char*>(data->data), data->consumed);
    }
    return true;
}

class IoSocketTest : public TestPlatformFixture {};
using IoAddressDeathTest = TestDataHome;

// 2 is a format the conversion has no case for. A function of its own lets the assertion macro
// take the whole thing as one call.
void FormatTwo() {
    char16_t text[64];
    IoAddressToText(Loopback(1), 64, text, 2);
}

}  // namespace

TEST_F(IoSocketTest, ARecordReportsConnectDataAndDisconnect) {
    CTcpPeerListener listener;
    Recorder recorder;
    uint32_t id = 0;
    // The five bytes are handed over with the connect and reach the peer without a separate send.
    ASSERT_TRUE(IoSocketConnect(&id, Loopback(listener.Port()), &Notify, &recorder, "first", 5));
    EXPECT_NE(id, 0u);
    CTcpPeerConn peer = listener.Accept();
    EXPECT_EQ(peer.Receive(5), "first");
    // The procedure fills in code, id and socket under one hold of the lock, so once the count is
    // 1 the id and the socket read below are set as well.
    ASSERT_TRUE(TestWaitUntil([&] { return recorder.Count(IO_SOCKET_CONNECTED) == 1; }));
    EXPECT_EQ(recorder.connectIds[0], id);
    EXPECT_TRUE(IoSocketIsConnected(recorder.socket));

    // Bytes a read leaves unconsumed come again with the next ones.
    recorder.consume = 2;
    peer.Send("abc");
    ASSERT_TRUE(TestWaitUntil([&] {
        std::lock_guard<std::mutex> guard(recorder.lock);
        return recorder.data == "ab";
    }));
    // Must be restored before the next send. The c left over is then offered together with d, and
    // the recorded text goes from "ab" to "abcd".
    recorder.consume = 0xFFFFFFFF;
    peer.Send("d");
    ASSERT_TRUE(TestWaitUntil([&] {
        std::lock_guard<std::mutex> guard(recorder.lock);
        return recorder.data == "abcd";
    }));

    ASSERT_TRUE(IoSocketSend(recorder.socket, "back", 4));
    EXPECT_EQ(peer.Receive(4), "back");
    peer.Close();
    ASSERT_TRUE(TestWaitUntil([&] { return recorder.Count(IO_SOCKET_DISCONNECTED) == 1; }));
    EXPECT_FALSE(IoSocketIsConnected(recorder.socket));
    // Gives back the reference taken in the notify procedure, and comes last because the check
    // above still uses the socket.
    IoSocketRelease(recorder.socket);
}

TEST_F(IoSocketTest, CancelWithoutAnIdCancelsEveryPendingConnectOfTheProcedure) {
    // A listener whose backlog is full leaves further connects pending.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 0), 0);
    socklen_t length = sizeof address;
    // The socket was bound to port 0, so the port the system chose has to be read back before
    // anything can connect.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    CTcpPeerConn filler = TcpPeerConnect(ntohs(address.sin_port));

    Recorder recorder;
    uint32_t ids[3];
    for (uint32_t& id : ids)
        ASSERT_TRUE(IoSocketConnect(&id, Loopback(ntohs(address.sin_port)), &Notify, &recorder, nullptr, 0));
    // An id of 0 stands for all pending connects of this procedure. Each of the three must still
    // get its own failure event.
    IoSocketCancel(&Notify, 0);
    ASSERT_TRUE(TestWaitUntil([&] { return recorder.Count(IO_SOCKET_CONNECT_FAILED) == 3; }));
    EXPECT_EQ(recorder.Count(IO_SOCKET_CONNECTED), 0u);
    close(fd);
}

TEST_F(IoSocketTest, AddressLookupOfAnAddressTextCompletesAtOnce) {
    struct Result {
        // Starts at a value the lookup would not give, so a callback that never ran shows up. The
        // handle starts at 1 for the same reason.
        unsigned count = 99;
        NetAddress address;
    } result;
    uint32_t handle = 1;
    IoAddressLookup(
        &handle,
        [](void* user, const char16_t*, unsigned count, const NetAddress* addresses) {
            auto* r = static_cast<Result*>(user);
            r->count = count;
            if (count)
                r->address = addresses[0];
        },
        u"127.0.0.1", 6112, &result);
    // A handle of 0 means that nothing is pending. The result can be read without waiting, because
    // the callback has already run by the time the lookup returns.
    EXPECT_EQ(handle, 0u);
    ASSERT_EQ(result.count, 1u);
    EXPECT_EQ(IoAddressCompare(result.address, Loopback(6112)), 0);
    char text[IO_ADDRESS_FORMAT_CHARS];
    EXPECT_STREQ(IoAddressFormat(result.address, text), "127.0.0.1:6112");
    char16_t wide[64];
    // Format 0 leaves out the port, unlike the formatter above.
    IoAddressToText(result.address, 64, wide, 0);
    EXPECT_EQ(std::u16string(wide), u"127.0.0.1");
}

TEST_F(IoAddressDeathTest, AnUnknownTextFormatIsAnAssertion) {
    EXPECT_ASSERTION(FormatTwo(), "No valid case for switch variable 'format'");
}

// ---- Accepted links ----

namespace {

// The listener registry's stand-in: every prefix goes to this notify,
// which hands the link to the accept handlers.
class CAcceptRouter final : public ITolmSocketNotify {
public:
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket* socket, const TolmAcceptInfo& info) override {
        *info.used = 0;
        // The list's answer is passed on as the answer to the accept, so a link no handler matches
        // is refused.
        return list.Accept(socket, info.connType, info.value1, info.value2, info.first, info.second);
    }
    void OnDisconnect(ITolmSocket*) override {}
    bool OnRead(ITolmSocket*, uint32_t, const uint8_t*, uint32_t* used) override {
        *used = 0;
        return true;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

    CIoSocketAcceptList list;
};

// The lookup is a plain function with no context of its own, so it has to find the router through
// this variable.
CAcceptRouter* s_router = nullptr;

bool LookupRouter(const TolmConnectPrefix&, ITolmSocketNotify** notify, void** user) {
    *notify = s_router;
    *user = nullptr;
    return true;
}

}  // namespace

TEST_F(IoSocketTest, AcceptedLinksGoToTheFirstMatchingHandler) {
    CAcceptRouter router;
    s_router = &router;
    Recorder any;
    Recorder build7;
    // Order matters: a build of 0 matches any build, so the specific handler must be added first
    // or it would never be reached.
    router.list.Add({9, &Notify, 7, 0, &build7});
    router.list.Add({9, &Notify, 0, 0, &any});
    TolmSocketSetListenerLookup(&LookupRouter);
    ISocketListener* listener = nullptr;
    // Port 0 lets the system choose, and the peers ask the listener for the real port.
    ASSERT_TRUE(SocketCreateListener(0, TolmSocketCreateAcceptFactory(), &listener, 0, 0, nullptr, 0));

    // A header-form prefix: type 9, build 7, then the first bytes of data.
    std::string prefix("\x00\x09\x0C\x00\x07\x00\x00\x00\x00\x00\x00\x00", 12);
    CTcpPeerConn first = TcpPeerConnect(listener->GetPort());
    // The payload directly follows the 12 prefix bytes in the same send. It must reach the handler
    // as ordinary data after the accept.
    first.Send(prefix + "payload");
    ASSERT_TRUE(TestWaitUntil([&] { return build7.Count(IO_SOCKET_ACCEPTED) == 1; }));
    ASSERT_TRUE(TestWaitUntil([&] {
        std::lock_guard<std::mutex> guard(build7.lock);
        return build7.data == "payload";
    }));
    // Another build falls through to the handler for any build.
    prefix[4] = 8;
    CTcpPeerConn second = TcpPeerConnect(listener->GetPort());
    second.Send(prefix);
    ASSERT_TRUE(TestWaitUntil([&] { return any.Count(IO_SOCKET_ACCEPTED) == 1; }));
    // No handler for another type: the link is refused and said so.
    CLogCapture log;
    CTcpPeerConn third = TcpPeerConnect(listener->GetPort());
    // A single byte is a full prefix here: it gives type 5, and build and program read as 0, as
    // the expected log line shows.
    third.Send(std::string("\x05", 1));
    int error = 0;
    third.ReceiveAll(&error);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged |= line == "Debug:Socket OnSocketAccept can't find connType 5 buildId 0 programId 0";
    EXPECT_TRUE(logged);

    first.Close();
    second.Close();
    // Each recorder sees one disconnect, so the two counts are added and the events may come in
    // either order.
    ASSERT_TRUE(TestWaitUntil([&] { return build7.Count(IO_SOCKET_DISCONNECTED) + any.Count(IO_SOCKET_DISCONNECTED) == 2; }));
    IoSocketRelease(build7.socket);
    IoSocketRelease(any.socket);
    listener->Close();
    listener->Release();
    // The router is a local of this test, so the lookup leading to it is unset before it goes out
    // of scope.
    TolmSocketSetListenerLookup(nullptr);
}
