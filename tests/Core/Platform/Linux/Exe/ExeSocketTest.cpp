/*
 * Drives the socket layer over loopback TCP, against plain peers and against its own listener, and
 * checks what the notify objects were told. CSocketRecorder gathers events and bytes under a lock
 * as they are reported, while the test thread polls copies of them through WaitFor, Events and
 * Received. CEchoFactory gives each accepted connection a recorder that also writes back what it
 * reads. A recorder takes a socket reference of its own when it connects, and ReleaseSocket gives
 * it back. Tests about time run on a fake clock that they advance themselves.
 */
#include "Core/Platform/Common/Socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Linux/Exe/ExeSocketInt.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Records what a connection reports; reads consume what `consume` says.
class CSocketRecorder : public ISocketNotify {
public:
    virtual ~CSocketRecorder() = default;
    bool OnConnect(ISocket* socket, const SocketConnectInfo& info) override {
        // This reference keeps the pointer from Socket() usable by the test, even after the close
        // was reported, until ReleaseSocket.
        socket->AddRef();
        std::lock_guard<std::mutex> lock(m_lock);
        m_socket = socket;
        m_info = info;
        Note("connect");
        return true;
    }
    void OnConnectFailed(const SocketConnectInfo&) override {
        std::lock_guard<std::mutex> lock(m_lock);
        Note("failed");
    }
    void OnClose(ISocket*) override {
        std::lock_guard<std::mutex> lock(m_lock);
        Note("close");
    }
    bool OnRead(ISocket*, uint32_t available, const uint8_t* buffer, uint32_t* processed) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The whole offer is kept, but only its consumed front goes to m_received. Bytes left over
        // therefore show up again in the next offer, yet only once in the received stream.
        m_offers.push_back(std::string(reinterpret_cast<const char*>(buffer), available));
        *processed = consume ? consume(available) : available;
        m_received.append(reinterpret_cast<const char*>(buffer), *processed);
        return true;
    }
    void OnWriteState(ISocket*, const uint32_t* pending) override {
        std::lock_guard<std::mutex> lock(m_lock);
        Note(*pending ? "pending" : "clear");
    }

    bool WaitFor(const std::string& event) {
        // Looks at the whole history, so an event that came before the call counts too.
        return TestWaitUntil([&] { return EventCount(event) > 0; });
    }
    size_t EventCount(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_lock);
        size_t count = 0;
        for (const std::string& e : m_events)
            count += e == event;
        return count;
    }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_received;
    }
    std::vector<std::string> Offers() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_offers;
    }
    ISocket* Socket() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_socket;
    }
    void ReleaseSocket() {
        ISocket* socket = nullptr;
        {
            // The pointer is swapped out under the lock and released outside it, so callbacks that
            // Release might cause can still take the lock. A second call finds null and does
            // nothing.
            std::lock_guard<std::mutex> lock(m_lock);
            std::swap(socket, m_socket);
        }
        if (socket)
            socket->Release();
    }
    SocketConnectInfo Info() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_info;
    }

    // Runs with m_lock held, so it must not call the recorder's locking methods: std::mutex is not
    // recursive. Set it before connecting, as offers can arrive once the connection is up. When it
    // is empty, each offer is consumed whole.
    std::function<uint32_t(uint32_t)> consume;
    std::mutex m_lock;

private:
    // The caller holds m_lock.
    void Note(const char* event) { m_events.push_back(event); }

    std::vector<std::string> m_events;
    std::vector<std::string> m_offers;
    std::string m_received;
    ISocket* m_socket = nullptr;
    SocketConnectInfo m_info;
};

// Accepts every connection with an echoing notify of its own.
class CEchoFactory : public ISocketNotifyFactory {
public:
    class CEcho : public CSocketRecorder {
    public:
        bool OnRead(ISocket* socket, uint32_t available, const uint8_t* buffer, uint32_t* processed) override {
            // Writes before the base class takes m_lock, so a write state reported from within
            // Write can still lock the recorder. Echoing the whole offer is right only while
            // consume is unset; leftovers would be offered, and so echoed, twice.
            socket->Write(available, buffer);
            return CSocketRecorder::OnRead(socket, available, buffer, processed);
        }
    };

    ISocketNotify* CreateNotify(ISocket*, const SocketConnectInfo& info) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_infos.push_back(info);
        // The factory keeps ownership. The returned pointer stays valid when the vector grows,
        // because only the unique_ptrs move, not the objects.
        m_echoes.emplace_back(new CEcho);
        return m_echoes.back().get();
    }
    // Only notes the call, since the factory belongs to the test and must not delete itself.
    void Release() override { m_released = true; }

    size_t Accepted() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_echoes.size();
    }
    CEcho* Echo(size_t i) {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_echoes[i].get();
    }

    std::atomic<bool> m_released{false};
    std::mutex m_lock;
    std::vector<std::unique_ptr<CEcho>> m_echoes;
    std::vector<SocketConnectInfo> m_infos;
};

NetAddress Loopback(uint16_t port) {
    NetAddress address;
    // 0x7F000001 is 127.0.0.1.
    AddressMakeIPv4(&address, 0x7F000001, port);
    return address;
}

class SocketTest : public TestPlatformFixture {};

using SocketDeathTest = SocketTest;

// Connects with the recorder and waits for the answer.
// A small send buffer makes writes queue soon.
bool ConnectTo(uint16_t port, CSocketRecorder* recorder, unsigned flags = 0, uint32_t sendBufferBytes = 0) {
    uint32_t id = 0;
    if (!SocketConnect(&id, Loopback(port), recorder, 0, nullptr, 0, nullptr, 0, sendBufferBytes, 0, flags) || !id)
        return false;
    // Waits for either outcome, so a failed connect ends the wait as well. The recorder must be a
    // fresh one, as events of an earlier connection would be counted too.
    return TestWaitUntil([&] { return recorder->EventCount("connect") + recorder->EventCount("failed") > 0; }) &&
           recorder->EventCount("connect") == 1;
}

}  // namespace

TEST_F(SocketTest, AListenerOnAnyPortServesManyConcurrentConnects) {
    CEchoFactory factory;
    ISocketListener* listener = nullptr;
    ASSERT_TRUE(SocketCreateListener(0, &factory, &listener, 0, 0, nullptr, 0));
    const uint16_t port = listener->GetPort();
    EXPECT_NE(port, 0);

    // Plain peers on IPv4 and IPv6 against the dual-stack listener...
    constexpr int PEERS = 24;
    std::vector<std::thread> peers;
    std::atomic<int> echoed{0};
    for (int i = 0; i < PEERS; ++i) {
        peers.emplace_back([&, i] {
            // The peers alternate between the two address families, 12 of each.
            CTcpPeerConn peer = TcpPeerConnect(port, i % 2 == 1);
            const std::string message = "hello from peer " + std::to_string(i);
            if (peer.Valid() && peer.Send(message) && peer.Receive(message.size()) == message)
                ++echoed;
        });
    }
    // ...and connections of this layer's own at the same time.
    constexpr int OWN = 8;
    std::vector<std::unique_ptr<CSocketRecorder>> own;
    for (int i = 0; i < OWN; ++i) {
        own.emplace_back(new CSocketRecorder);
        uint32_t id = 0;
        const std::string greeting = "sent with the connect " + std::to_string(i);
        // Nothing calls Write on these connections: the greeting travels as the connect's own
        // data, and its echo is what the loop below waits for.
        ASSERT_TRUE(SocketConnect(&id, Loopback(port), own.back().get(), static_cast<uint32_t>(greeting.size()),
                                  greeting.data(), 0, nullptr, 0, 0, 0, 0));
    }
    for (std::thread& peer : peers)
        peer.join();
    EXPECT_EQ(echoed, PEERS);
    for (int i = 0; i < OWN; ++i) {
        const std::string greeting = "sent with the connect " + std::to_string(i);
        ASSERT_TRUE(TestWaitUntil([&] { return own[i]->Received() == greeting; })) << own[i]->Received();
        EXPECT_EQ(own[i]->Info().remote.port, Loopback(port).port);
        EXPECT_NE(AddressGetPort(own[i]->Info().local), 0);
        own[i]->Socket()->Close();
        own[i]->ReleaseSocket();
        EXPECT_TRUE(own[i]->WaitFor("close"));
    }
    EXPECT_EQ(factory.Accepted(), static_cast<size_t>(PEERS + OWN));
    // The accepted side of all 32 connections must end with exactly one close: the 24 peers went
    // out of scope with their threads, and the 8 own connections were closed above.
    EXPECT_TRUE(TestWaitUntil([&] {
        for (size_t i = 0; i < factory.Accepted(); ++i) {
            if (factory.Echo(i)->EventCount("close") != 1)
                return false;
        }
        return true;
    }));
    // The factory must be given up by Close already, while the listener object itself lives on
    // until Release.
    listener->Close();
    EXPECT_TRUE(factory.m_released);
    listener->Release();
}

TEST_F(SocketTest, UnconsumedBytesAreOfferedAgainBeforeNewOnes) {
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    // The first offer is consumed only partly; later ones whole.
    std::atomic<int> calls{0};
    recorder.consume = [&](uint32_t available) -> uint32_t {
        // A first offer of 1460 bytes is consumed up to 1360 and leaves 100. One of 100 bytes or
        // fewer would be taken whole, and no leftover would exist to look for.
        return ++calls == 1 && available > 100 ? available - 100 : available;
    };
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        std::string data;
        for (int i = 0; i < 5000; ++i)
            data += static_cast<char>('A' + i % 26);
        peer.Send(data);
        // Only the sending half ends, which the recorder sees as the end of the stream. ReceiveAll
        // then keeps the peer's socket open until the other side closes too.
        peer.ShutdownWrite();
        int error = 0;
        peer.ReceiveAll(&error);
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder));
    ASSERT_TRUE(recorder.WaitFor("close"));
    accept.join();
    const auto offers = recorder.Offers();
    ASSERT_GE(offers.size(), 2u);
    // The 100 bytes left over lead the second offer.
    EXPECT_EQ(offers[1].substr(0, 100), offers[0].substr(offers[0].size() - 100));
    EXPECT_EQ(recorder.Received().size(), 5000u);
    // Stops at the first wrong byte, since one shift would otherwise report thousands of failures.
    for (size_t i = 0; i < 5000; ++i) {
        if (recorder.Received()[i] != static_cast<char>('A' + i % 26)) {
            ADD_FAILURE() << "out of order at " << i;
            break;
        }
    }
    // A graceful end of the stream: one close, after everything was read.
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"connect", "close"}));
    recorder.ReleaseSocket();
}

// Much more than one read buffer arrives at once: the owner is still offered
// at most one buffer at a time, each offer led by what it left of the one
// before, and every byte comes once, in order.
TEST_F(SocketTest, ALargeBurstIsOfferedOneBufferAtATimeWithLeftoversFirst) {
    constexpr size_t BYTES = 300000;
    std::string data(BYTES, '\0');
    // Without i / 251 the pattern would repeat every 256 bytes, and a lost or doubled run of that
    // length would go unseen.
    for (size_t i = 0; i < BYTES; ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    std::vector<uint32_t> kept;  // what each offer left over (under the recorder's lock)
    recorder.consume = [&](uint32_t available) -> uint32_t {
        // Leaves 0, 37, 74, 111 and 148 bytes in turn, then starts over. With three entries in
        // kept, an offer of 1460 is consumed up to 1349 and 111 stay. An offer no larger than
        // leave is taken whole, so each call consumes something and reading goes on.
        const uint32_t leave = static_cast<uint32_t>(kept.size() % 5) * 37;
        const uint32_t processed = available > leave ? available - leave : available;
        kept.push_back(available - processed);
        return processed;
    };
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        peer.Send(data);
        peer.ShutdownWrite();
        int error = 0;
        peer.ReceiveAll(&error);
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder));
    ASSERT_TRUE(recorder.WaitFor("close"));
    accept.join();
    const auto offers = recorder.Offers();
    // Each offer added one entry to kept, so kept[i] is what offers[i] left. It is read here
    // without the recorder's lock, which relies on no offer following the close.
    ASSERT_EQ(offers.size(), kept.size());
    for (size_t i = 0; i < offers.size(); ++i) {
        ASSERT_LE(offers[i].size(), SOCKET_READ_BUFFER_BYTES) << i;
        if (i > 0 && kept[i - 1]) {
            ASSERT_EQ(offers[i].substr(0, kept[i - 1]), offers[i - 1].substr(offers[i - 1].size() - kept[i - 1]))
                << i;
        }
    }
    // What the last offer left is never offered again: the stream ended.
    const std::string received = recorder.Received();
    // Leftovers of earlier offers came back and were consumed later, so only those of the last
    // offer are missing from the total.
    EXPECT_EQ(received.size() + kept.back(), BYTES);
    EXPECT_TRUE(received == data.substr(0, received.size()));
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"connect", "close"}));
    recorder.ReleaseSocket();
}

TEST_F(SocketTest, AnOwnerThatConsumesNothingOfAFullBufferStopsTheReading) {
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    recorder.consume = [](uint32_t) -> uint32_t { return 0; };
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        // 3000 bytes are more than two read buffers of 1460, so the buffer is sure to fill up
        // while nothing is consumed.
        peer.Send(std::string(3000, 'x'));
        int error = 0;
        peer.ReceiveAll(&error);
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder));
    // Reading stops with 1460 bytes held, and the connection winds down.
    ASSERT_TRUE(recorder.WaitFor("close"));
    const auto offers = recorder.Offers();
    ASSERT_FALSE(offers.empty());
    EXPECT_EQ(offers.back().size(), SOCKET_READ_BUFFER_BYTES);
    // With nothing consumed, each offer repeats all the held bytes and adds new ones, for example
    // 1000 and then 1460. An equal size would mean an offer without anything new.
    for (size_t i = 1; i < offers.size(); ++i)
        EXPECT_GT(offers[i].size(), offers[i - 1].size());
    recorder.ReleaseSocket();
    accept.join();
}

TEST_F(SocketTest, AbortiveCloseResetsThePeerAndClosesOnce) {
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    std::atomic<int> peerError{-1};
    std::atomic<bool> peerHasFive{false};
    std::string peerGot;
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        int error = 0;
        peerGot = peer.Receive(5);
        peerHasFive = true;
        peer.ReceiveAll(&error);
        peerError = error;
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder));
    ISocket* socket = recorder.Socket();
    EXPECT_TRUE(socket->Write(5, "hello"));
    // An abortive close may discard bytes still on their way, so the peer must have read all five
    // before the socket is closed.
    ASSERT_TRUE(TestWaitUntil([&] { return peerHasFive.load(); }));
    socket->Close();
    // The repeated Close must not bring a second close event, which the count below checks, and a
    // Write after it must be refused.
    socket->Close();
    EXPECT_FALSE(socket->Write(3, "bye"));
    ASSERT_TRUE(recorder.WaitFor("close"));
    accept.join();
    EXPECT_EQ(peerGot, "hello");
    // The peer sees a reset instead of an orderly end of the stream, which is how an abortive
    // close shows from outside.
    EXPECT_EQ(peerError, ECONNRESET);
    EXPECT_EQ(recorder.EventCount("close"), 1u);
    recorder.ReleaseSocket();
}

TEST_F(SocketTest, QueuedWritesGoOutInOrderAndReportTheirState) {
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    CEvent startReading{false, false};
    std::string peerGot;
    std::atomic<size_t> expected{0};
    CEvent finish{false, false};
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        // The peer reads nothing until it is told to, so the socket buffers fill up and the later
        // writes have to queue.
        startReading.Wait(false);
        peerGot = peer.Receive(expected);
        finish.Wait(false);
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder, 0, 16384));
    ISocket* socket = recorder.Socket();
    // Far more than the two socket buffers hold: the rest queues.
    std::string sent;
    for (int i = 0; i < 200; ++i) {
        // Number and letter differ from chunk to chunk, so swapped or lost chunks show in the
        // final comparison. Chunk 5 has 20003 bytes and chunk 150 has 20005, about 4 MB in all.
        const std::string chunk = std::to_string(i) + ":" + std::string(20000, static_cast<char>('a' + i % 26)) + ";";
        sent += chunk;
        ASSERT_TRUE(socket->Write(static_cast<uint32_t>(chunk.size()), chunk.data()));
    }
    struct SendNotify : ISocketWriteNotify {
        bool OnSendComplete(ISocket*, bool succeeded, uint32_t length, const void*) override {
            // Stored before done, so a thread that sees done also sees the final value of ok.
            ok = succeeded && length == 7;
            done = true;
            return true;
        }
        std::atomic<bool> ok{false};
        std::atomic<bool> done{false};
    } sendNotify;
    // Static, so the bytes outlive the asynchronous write. The length of 7 leaves out the
    // terminator.
    static const char tail[] = "THE END";
    ASSERT_TRUE(socket->WriteAsync(&sendNotify, 7, tail));
    sent += "THE END";
    EXPECT_GE(recorder.EventCount("pending"), 1u);

    // Must be set before the event: the peer reads this total as soon as it wakes.
    expected = sent.size();
    startReading.Set();
    ASSERT_TRUE(TestWaitUntil([&] { return sendNotify.done.load(); }));
    EXPECT_TRUE(sendNotify.ok);
    // The queue may drain for a moment while the peer's buffers still take
    // bytes: the state then goes back and forth, each change reported once.
    ASSERT_TRUE(TestWaitUntil([&] { return recorder.Events().back() == "clear"; }))
        << ::testing::PrintToString(recorder.Events());
    const auto events = recorder.Events();
    EXPECT_EQ(events[0], "connect");
    // After the connect at index 0, odd entries must be "pending" and even ones "clear". Two equal
    // entries in a row would mean a state reported twice.
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i], i % 2 ? "pending" : "clear") << i;
    // The peer stays open until here, so no "close" can land among the events checked above.
    finish.Set();
    accept.join();
    socket->Close();
    ASSERT_TRUE(recorder.WaitFor("close"));
    EXPECT_TRUE(peerGot == sent) << peerGot.size() << " of " << sent.size();
    recorder.ReleaseSocket();
}

TEST_F(SocketTest, AConnectThatCannotCompleteTimesOutOnce) {
    // Time moves only when the test advances it, so the timeout is reached without waiting ten
    // seconds.
    CFakeClock clock(1000);
    // A listener that never accepts, its one-place queue taken: further
    // connects stay unanswered.
    CTcpPeerListener stuck(0);
    CTcpPeerConn filler = TcpPeerConnect(stuck.Port());
    ASSERT_TRUE(filler.Valid());

    CSocketRecorder timedOut;
    CSocketRecorder cancelled;
    uint32_t timedOutId = 0;
    uint32_t cancelledId = 0;
    ASSERT_TRUE(SocketConnect(&timedOutId, Loopback(stuck.Port()), &timedOut, 0, nullptr, 0, nullptr, 0, 0, 0, 0));
    // The connect above passes 0 and gets the default timeout. This one asks for 60 s, so it is
    // still pending when the first fails, and the cancel is what ends it.
    ASSERT_TRUE(SocketConnect(&cancelledId, Loopback(stuck.Port()), &cancelled, 0, nullptr, 60000, nullptr, 0, 0, 0, 0));
    EXPECT_NE(timedOutId, cancelledId);

    // Just before the default 10 s nothing has failed.
    CFakeClock::AdvanceMs(SOCKET_CONNECT_TIMEOUT_DEFAULT_MS - 1);
    uint32_t passes = SocketGetListenerPasses();
    SocketWakeListener();
    // Waits for two more passes, because one already under way may have looked at the clock before
    // it was advanced.
    ASSERT_TRUE(TestWaitUntil([&] { return SocketGetListenerPasses() > passes + 1; }));
    EXPECT_TRUE(timedOut.Events().empty());

    CFakeClock::AdvanceMs(1);
    SocketWakeListener();
    ASSERT_TRUE(timedOut.WaitFor("failed"));
    SocketCancelConnect(cancelledId);
    ASSERT_TRUE(cancelled.WaitFor("failed"));
    // The id has been answered by now, so this cancel must not report anything. The two passes
    // below give a stray second failure time to appear before the events are compared.
    SocketCancelConnect(cancelledId);

    passes = SocketGetListenerPasses();
    SocketWakeListener();
    ASSERT_TRUE(TestWaitUntil([&] { return SocketGetListenerPasses() > passes + 1; }));
    EXPECT_EQ(timedOut.Events(), std::vector<std::string>{"failed"});
    EXPECT_EQ(cancelled.Events(), std::vector<std::string>{"failed"});
}

TEST_F(SocketTest, AConnectRefusedOrToABadAddressFailsOnce) {
    // The listener below closes at the end of its scope, which leaves a port number that nothing
    // listens on.
    uint16_t closedPort;
    {
        CTcpPeerListener gone;
        closedPort = gone.Port();
    }
    CSocketRecorder refused;
    ASSERT_TRUE(SocketConnect(nullptr, Loopback(closedPort), &refused, 0, nullptr, 0, nullptr, 0, 0, 0, 0));
    ASSERT_TRUE(refused.WaitFor("failed"));

    CSocketRecorder bad;
    CLogCapture log;
    // The call itself still returns true; a bad address is reported through the notify, just like
    // a refused connect.
    ASSERT_TRUE(SocketConnect(nullptr, NetAddress(), &bad, 0, nullptr, 0, nullptr, 0, 0, 0, 0));
    ASSERT_TRUE(bad.WaitFor("failed"));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Error:BeginConnect: Invalid address family"});
    EXPECT_EQ(refused.Events(), std::vector<std::string>{"failed"});
    EXPECT_EQ(bad.Events(), std::vector<std::string>{"failed"});
}

TEST_F(SocketTest, AQueueOlderThanTheBacklogLimitClosesTheConnection) {
    CFakeClock clock(5000);
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    CEvent done{false, false};
    std::thread accept([&] {
        CTcpPeerConn peer = peerListener.Accept();
        done.Wait(false);
    });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder, 0, 16384));
    ISocket* socket = recorder.Socket();
    // 8 MiB is far more than the small send buffer and a peer that never reads can take, so part
    // of it stays queued for the whole test.
    const std::string chunk(8 << 20, 'q');
    ASSERT_TRUE(socket->Write(static_cast<uint32_t>(chunk.size()), chunk.data()));
    ASSERT_EQ(recorder.EventCount("pending"), 1u);

    CLogCapture log;
    CFakeClock::AdvanceMs(179999);
    // One millisecond short of the limit a write is still accepted. It does not renew the age of
    // the queue: one millisecond later that age is 180000 and the next write is refused.
    EXPECT_TRUE(socket->Write(4, "more"));
    CFakeClock::AdvanceMs(1);
    EXPECT_FALSE(socket->Write(4, "more"));
    EXPECT_EQ(log.Take(), std::vector<std::string>{"Perf:Backlog, q:180000, i:180000"});
    EXPECT_EQ(PerfGet(PERF_SOCKET_BACKLOG_CLOSES), 1u);
    done.Set();
    ASSERT_TRUE(recorder.WaitFor("close"));
    accept.join();
    recorder.ReleaseSocket();
}

TEST_F(SocketTest, ADuplicatedConnectionIsTakenOverWithItsBufferedBytes) {
    CEchoFactory factory;
    ISocketListener* listener = nullptr;
    ASSERT_TRUE(SocketCreateListener(0, &factory, &listener, 0, 0, nullptr, 0));
    CTcpPeerListener peerListener;
    CSocketRecorder recorder;
    CTcpPeerConn peer;
    std::thread accept([&] { peer = peerListener.Accept(); });
    ASSERT_TRUE(ConnectTo(peerListener.Port(), &recorder, SOCKET_FLAG_ENABLE_DUP));
    // The accept thread assigns peer, so peer may be used only after this join.
    accept.join();

    TArray<uint8_t> info;
    ASSERT_TRUE(recorder.Socket()->Duplicate(&info, 0));
    EXPECT_EQ(info.Count(), SOCKET_PROTOCOL_INFO_BYTES);
    const std::string buffered(2000, 'b');  // more than the inline buffer
    ASSERT_TRUE(listener->AcceptDuplicated(info.Count(), info.Data(), static_cast<uint32_t>(buffered.size()),
                                           reinterpret_cast<const uint8_t*>(buffered.data())));
    // The original lets go only after the listener has taken the connection over. The peer must
    // not notice, as the same connection still echoes below.
    recorder.Socket()->CloseDuplicated();
    ASSERT_TRUE(recorder.WaitFor("close"));
    recorder.ReleaseSocket();

    // The buffered bytes come first, then what the peer sends; the taken-over
    // connection echoes both.
    ASSERT_EQ(factory.Accepted(), 1u);
    ASSERT_TRUE(peer.Send("after"));
    // Expects 2005 bytes: the 2000 handed over with the duplicate, then the 5 that the peer sent
    // itself.
    EXPECT_EQ(peer.Receive(buffered.size() + 5), buffered + "after");
    peer.Close();
    ASSERT_TRUE(factory.Echo(0)->WaitFor("close"));
    EXPECT_EQ(factory.Echo(0)->Received(), buffered + "after");
    listener->Close();
    listener->Release();
}

TEST_F(SocketDeathTest, ShutdownWithAListenerLeftIsAnError) {
    // Shutdown must end the child with code 1 while the listener still exists. The _exit(0) is
    // reached only if PlatformShutdown returns, and its different code then fails the test.
    EXPECT_EXIT(
        {
            static CEchoFactory factory;
            ISocketListener* listener = nullptr;
            SocketCreateListener(0, &factory, &listener, 0, 0, nullptr, 0);
            PlatformShutdown();
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    // The exit code alone could have another cause, so the report must also name the condition
    // that failed.
    EXPECT_NE(ReadReportLog().find("!s_listenerList.Head()"), std::string::npos) << ReadReportLog();
}
