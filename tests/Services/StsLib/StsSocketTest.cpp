/*
 * Runs the socket manager against loopback peers over real connections. A CSocketOwner hands each
 * socket a CSocketNotify, which turns callbacks into event strings and received bytes; tests wait
 * on those records instead of sleeping. Tests about timing use a fake clock and advance it by
 * exact amounts. A manager is stopped, polled until it may go, and then released, while the owner
 * must live until the last callback has come.
 */
#include "Services/StsLib/StsSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/StsLib/StsPort.h"
#include "tests/Peers/StsLoopbackPeer.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestTempFolder.h"
#include "tests/Support/TestText.h"

namespace {

using Strings = std::vector<std::string>;

// The port is left out, because peers listen on varying ports and the event texts must be
// predictable.
std::string SocketAddressText(const NetAddress& address) {
    char text[ADDRESS_TEXT_CHARS];
    AddressToStringA(address, sizeof text, text, ADDRESS_FORMAT_ADDRESS);
    return text;
}

NetAddress SocketPeerAddress(const CStsLoopbackPeer& peer) {
    NetAddress address;
    EXPECT_TRUE(AddressParseA(&address, peer.Text().c_str(), 0));
    return address;
}

class CSocketOwner;

// The per-socket notify: greets the peer with its first bytes, keeps what
// arrives and tells the owner everything else.
class CSocketNotify final : public IStsSocketNotify {
public:
    explicit CSocketNotify(CSocketOwner* owner) : m_owner(owner) {}
    bool OnData(CStsSocket*, uint32_t bytes, const uint8_t* data, uint32_t* consumed) override;
    void OnDisconnected(CStsSocket* socket) override;
    void OnSocketGone(CStsSocket* socket) override;
    void OnSendQueueFull(CStsSocket*, bool) override {}
    bool OnAccepted(CStsSocket* socket, const SocketConnectInfo& info) override;
    void OnConnectedOutgoing(CStsSocket* socket, const SocketConnectInfo& info) override;
    void OnConnectFailed(CStsSocket* socket) override;
    void OnKeepAlive(CStsSocket* socket) override;
    void OnConnectNeeded(CStsSocket* socket) override;

private:
    // Not owned. The owner holds this object in its own list, so the pointer stays valid as long
    // as the notify exists.
    CSocketOwner* m_owner;
};

// Collects what the sockets report. Callbacks may arrive while the test is reading, so one lock
// guards the notifies, the events and the received bytes, and the readers return copies.
class CSocketOwner final : public IStsSocketOwner {
public:
    IStsSocketNotify* CreateSocketNotify(CStsSocket*) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Notifies are not removed when their socket goes, so a late callback still finds its
        // object, and the count tells how many sockets were ever created.
        m_notifies.push_back(std::make_unique<CSocketNotify>(this));
        return m_notifies.back().get();
    }

    void Note(const std::string& event) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_events.push_back(event);
    }
    Strings Events() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_events;
    }
    // Counts exact matches in a copy from Events(). The lock must not be held here, since Events()
    // takes it itself and a std::mutex cannot be locked twice by one thread.
    size_t CountOf(const std::string& event) {
        size_t count = 0;
        for (const std::string& e : Events())
            count += e == event;
        return count;
    }
    // Succeeds on at least this many events; tests that need an exact number check CountOf
    // afterwards.
    bool WaitFor(const std::string& event, size_t count = 1) {
        return TestWaitUntil([&] { return CountOf(event) >= count; });
    }
    // The bytes arrive as a stream: one read may hold several of the peer's
    // sends, or part of one, so the test waits on everything received so far.
    void Receive(const uint8_t* data, uint32_t bytes) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.append(reinterpret_cast<const char*>(data), bytes);
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_received;
    }
    bool WaitForReceived(const std::string& bytes) {
        return TestWaitUntil([&] { return Received() == bytes; });
    }
    // The connects made so far, as the peers' addresses.
    Strings Connects() {
        Strings connects;
        for (const std::string& e : Events()) {
            // The match must be at position 0, which keeps "disconnected" out; "connected " is ten
            // characters long, so the address starts at index 10.
            if (e.rfind("connected ", 0) == 0)
                connects.push_back(e.substr(10));
        }
        return connects;
    }
    size_t Notifies() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notifies.size();
    }

    // Read without the lock whenever a connection is attempted, so a test changes it before
    // setting any targets.
    std::string hello = "HELLO";
    bool keepAccepted = true;
    // While set, a disconnect notice waits for it to clear.
    std::atomic<bool> holdDisconnect{false};

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CSocketNotify>> m_notifies;
    Strings m_events;
    std::string m_received;
};

bool CSocketNotify::OnData(CStsSocket*, uint32_t bytes, const uint8_t* data, uint32_t* consumed) {
    // The whole block is kept and reported as consumed, so each byte enters the received text
    // once.
    m_owner->Receive(data, bytes);
    *consumed = bytes;
    return true;
}
void CSocketNotify::OnDisconnected(CStsSocket*) {
    // The event is noted before the wait, so a test can see the disconnect while this callback is
    // still being held up.
    m_owner->Note("disconnected");
    TestWaitUntil([this] { return !m_owner->holdDisconnect.load(); });
}
void CSocketNotify::OnSocketGone(CStsSocket*) { m_owner->Note("gone"); }
bool CSocketNotify::OnAccepted(CStsSocket*, const SocketConnectInfo& info) {
    m_owner->Note("accepted " + SocketAddressText(info.remote));
    return m_owner->keepAccepted;
}
void CSocketNotify::OnConnectedOutgoing(CStsSocket*, const SocketConnectInfo& info) {
    m_owner->Note("connected " + SocketAddressText(info.remote));
}
void CSocketNotify::OnConnectFailed(CStsSocket*) { m_owner->Note("failed"); }
void CSocketNotify::OnKeepAlive(CStsSocket*) { m_owner->Note("keepalive"); }
void CSocketNotify::OnConnectNeeded(CStsSocket* socket) {
    // One event per connection attempt, which is how the retry tests count attempts, including
    // those that fail.
    m_owner->Note("needed");
    socket->Continue(static_cast<uint32_t>(m_owner->hello.size()), m_owner->hello.data());
}

// Stops the manager, waits until it may go and releases it.
void SocketFinish(CStsSocketMgr* manager) {
    manager->Stop();
    // An expectation rather than an assertion, so the manager is released even when the wait runs
    // out.
    EXPECT_TRUE(TestWaitUntil([&] { return manager->QueryDestroy(); }));
    manager->Release();
}

// The caller holds a reference and gives it back through SocketFinish or Release, not delete. The
// name "TestMgr" matters: the option keys and log texts below refer to it.
CStsSocketMgr* SocketNewManager(CSocketOwner* owner, uint32_t flags = 0) {
    return MemNew<CStsSocketMgr>(MemCategoryGetNetworking(), u"TestMgr", owner, flags);
}

using StsSocketTest = StsConsoleFixture;

// The tests that steer time hold a clock of their own.
class StsSocketClockTest : public StsConsoleFixture {
protected:
    // Starts 20,000 ticks below the 32-bit maximum, so a test that advances further takes its time
    // comparisons across the wrap to 0.
    CFakeClock m_clock{0xFFFFFFFFu - 20000};
};

}  // namespace

TEST_F(StsSocketTest, ASocketConnectsGreetsSendsCountsAndGoesOnStop) {
    CStsLoopbackPeer peer("127.0.0.1");
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner);
    const NetAddress target = SocketPeerAddress(peer);
    manager->SetTargetAddresses(1, &target, 0);
    ASSERT_TRUE(owner.WaitFor("connected 127.0.0.1"));
    ASSERT_TRUE(TestWaitUntil([&] { return peer.Received() == "HELLO"; }));
    EXPECT_TRUE(manager->Send("ping", 4));
    // The peer echoes what it gets, so the greeting comes back ahead of the data: 5 + 4 = 9 bytes.
    ASSERT_TRUE(owner.WaitForReceived("HELLOping")) << owner.Received();
    EXPECT_EQ(manager->GetConnectedCount(), 1u);

    // Enumeration passes sockets to this callback, which copies the details out so they can be
    // checked after the call.
    struct Info final : IStsSocketEnumerate {
        StsSocketInfo info;
        void OnSocket(CStsSocket* socket, const StsNode&) override { socket->GetInfo(&info); }
    } info;
    EXPECT_EQ(manager->EnumerateSockets(&info, true, 0), 1u);
    EXPECT_EQ(info.info.state, STS_SOCKET_STATE_CONNECTED);
    // The four bytes of "ping" alone: the greeting handed over with the connect is not counted as
    // sent here.
    EXPECT_EQ(info.info.send.window, 4u);
    EXPECT_EQ(info.info.receive.window, 9u);  // the greeting came back too
    EXPECT_EQ(info.info.lastReceive & 1, 1u);
    EXPECT_EQ(TestNarrow(info.info.managerName), "TestMgr");

    SocketFinish(manager);
    EXPECT_EQ(owner.CountOf("gone"), 1u);
    // The manager can outlast Release for a moment, so the count is polled instead of read once.
    EXPECT_TRUE(TestWaitUntil([] { return CStsSocketMgr::GetLiveCount() == 0; }));
}

TEST_F(StsSocketTest, SendsGoRoundTheSocketsOrToAllOfThem) {
    CStsLoopbackPeer first("127.0.0.1"), second("127.0.0.2");
    CSocketOwner owner;
    // Without a greeting the peers receive nothing but the test's own bytes, which the size checks
    // rely on.
    owner.hello.clear();
    CStsSocketMgr* manager = SocketNewManager(&owner, STS_MGR_FLAG_ROUND_ROBIN);
    const NetAddress targets[] = {SocketPeerAddress(first), SocketPeerAddress(second)};
    manager->SetTargetAddresses(2, targets, 0);
    // Both sockets must be up before the first send, or the round would have just one socket to
    // choose from.
    ASSERT_TRUE(owner.WaitFor("connected 127.0.0.1") && owner.WaitFor("connected 127.0.0.2"));
    EXPECT_TRUE(manager->Send("a", 1));
    EXPECT_TRUE(manager->Send("b", 1));
    EXPECT_EQ(manager->Broadcast("c", 1), 2u);
    ASSERT_TRUE(TestWaitUntil([&] { return first.Received().size() == 2 && second.Received().size() == 2; }));
    // Which peer gets "a" is not fixed. So the test asks that the first bytes differ, which proves
    // the alternation, and that the second byte is "c" on both, which proves the broadcast.
    EXPECT_EQ(first.Received().substr(1) + second.Received().substr(1), "cc");
    EXPECT_NE(first.Received()[0], second.Received()[0]);

    // The same list again keeps both sockets; a list without one removes it.
    manager->SetTargetAddresses(2, targets, 0);
    EXPECT_EQ(owner.Notifies(), 2u);
    manager->SetTargetAddresses(1, &targets[1], 0);
    ASSERT_TRUE(owner.WaitFor("gone"));
    EXPECT_EQ(manager->GetSocketCount(), 1u);
    // Still 2: shortening the list removed one socket and did not recreate the one that stayed.
    EXPECT_EQ(owner.Notifies(), 2u);
    SocketFinish(manager);
}

TEST_F(StsSocketTest, FailOverConnectsOneTargetAtATimeAndMovesOnWhenItDrops) {
    CStsLoopbackPeer peers[] = {CStsLoopbackPeer("127.0.0.1", CStsLoopbackPeer::Mode::Close),
                                CStsLoopbackPeer("127.0.0.2", CStsLoopbackPeer::Mode::Close),
                                CStsLoopbackPeer("127.0.0.3", CStsLoopbackPeer::Mode::Close)};
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner, STS_MGR_FLAG_FAILOVER);
    const NetAddress targets[] = {SocketPeerAddress(peers[0]), SocketPeerAddress(peers[1]), SocketPeerAddress(peers[2])};
    manager->SetTargetAddresses(3, targets, 0);
    TArray<StsNode> order;
    // The manager may hold the targets in an order other than the one given, so the expected
    // sequence is read from it.
    manager->GetTargets(&order);
    ASSERT_EQ(order.Count(), 3u);
    // Each peer closes at once, before any data: the next target follows,
    // and after the last the first again.
    ASSERT_TRUE(TestWaitUntil([&] { return owner.Connects().size() >= 4; }));
    const Strings connects = owner.Connects();
    // The index wraps at 3, so the fourth connect must go to the first target again. Further
    // connects may already have happened and are ignored.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(connects[i], SocketAddressText(order[i % 3].address)) << i;
    EXPECT_LE(manager->GetConnectedCount(), 1u);
    SocketFinish(manager);
}

TEST_F(StsSocketTest, AReleasedManagerLivesUntilItsLastSocketHasFinished) {
    // The live count covers the whole process, so managers from earlier tests have to be gone
    // before it can be compared with 1.
    ASSERT_TRUE(TestWaitUntil([] { return CStsSocketMgr::GetLiveCount() == 0; }));
    CStsLoopbackPeer peer("127.0.0.1", CStsLoopbackPeer::Mode::Hold);
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner);
    const NetAddress target = SocketPeerAddress(peer);
    manager->SetTargetAddresses(1, &target, 0);
    ASSERT_TRUE(owner.WaitFor("connected 127.0.0.1"));
    // Set before Stop, so that the disconnect callback is sure to be held and the socket cannot
    // finish.
    owner.holdDisconnect.store(true);
    manager->Stop();
    ASSERT_TRUE(owner.WaitFor("disconnected"));
    // The socket cannot finish yet: its owner gives up waiting and lets go.
    EXPECT_FALSE(manager->QueryDestroy());
    manager->Release();
    // The test has given up its reference, yet the unfinished socket keeps the manager alive.
    EXPECT_EQ(CStsSocketMgr::GetLiveCount(), 1u);
    owner.holdDisconnect.store(false);
    // Waiting for the last callback also keeps owner alive long enough, as it is destroyed at the
    // end of the test.
    ASSERT_TRUE(owner.WaitFor("gone"));
    EXPECT_TRUE(TestWaitUntil([] { return CStsSocketMgr::GetLiveCount() == 0; }));
}

// Five seconds by default; a test or tool against its own peer may set a
// shorter spacing, which holds just as strictly.
TEST_F(StsSocketClockTest, AFailingTargetIsTriedEveryFiveSecondsNotFaster) {
    // 0 stands for leaving the default spacing in place, so the first round tests
    // STS_SOCKET_RETRY_MS and the second a spacing of 120.
    for (const uint32_t spacing : {0u, 120u}) {
        if (spacing)
            StsSocketSetRetrySpacing(spacing);
        const uint32_t expected = spacing ? spacing : STS_SOCKET_RETRY_MS;
        CStsLoopbackPeer refusing("127.0.0.1", CStsLoopbackPeer::Mode::Refuse);
        CSocketOwner owner;
        CStsSocketMgr* manager = SocketNewManager(&owner);
        const NetAddress target = SocketPeerAddress(refusing);
        manager->SetTargetAddresses(1, &target, 0);
        ASSERT_TRUE(owner.WaitFor("failed")) << spacing;
        // Lets pending work finish first, so that a retry made too early would show up in the
        // count.
        StsTestSettle();
        EXPECT_EQ(owner.CountOf("needed"), 1u) << spacing;
        // Stops one short of the spacing, then goes one past it: with 120, nothing may happen at
        // 119 and the second attempt must come by 121.
        StsTestAdvance(expected - 1);
        EXPECT_EQ(owner.CountOf("needed"), 1u) << spacing;
        StsTestAdvance(2);
        ASSERT_TRUE(owner.WaitFor("failed", 2)) << spacing;
        EXPECT_EQ(owner.CountOf("needed"), 2u) << spacing;
        SocketFinish(manager);
    }
    // The spacing applies to the whole process, so the default is put back for the tests that
    // follow.
    StsSocketSetRetrySpacing(STS_SOCKET_RETRY_MS);
}

TEST_F(StsSocketClockTest, ALongLivedConnectionThatHadDataReconnectsAtOnceAndKeepsAlive) {
    CStsLoopbackPeer peer("127.0.0.2", CStsLoopbackPeer::Mode::Hold);
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner, STS_MGR_FLAG_FAILOVER);
    const NetAddress target = SocketPeerAddress(peer);
    manager->SetTargetAddresses(1, &target, 0);
    ASSERT_TRUE(owner.WaitFor("connected 127.0.0.2"));
    // One step past the check interval triggers a single keep-alive and also gives the connection
    // its age.
    StsTestAdvance(STS_MGR_CHECK_INTERVAL_MS + 1);
    EXPECT_EQ(owner.CountOf("keepalive"), 1u);
    // The connecting side can report success before the peer has accepted, and until then SendAll
    // would have no connection to write to.
    ASSERT_TRUE(peer.WaitOpen(1));
    peer.SendAll("news");
    ASSERT_TRUE(owner.WaitForReceived("news")) << owner.Received();
    peer.DropAll();
    // The clock is not advanced after the drop, so the second connect can only come from an
    // immediate retry, not from the spacing that a failing target has to wait out.
    ASSERT_TRUE(owner.WaitFor("connected 127.0.0.2", 2));
    EXPECT_TRUE(peer.WaitAccepted(2));
    SocketFinish(manager);
}

class StsListenTest : public testing::Test {
protected:
    class CFactory final : public ISocketNotifyFactory {
    public:
        // Supplies no notify: the factory exists so that a port can be registered and opened, and
        // the manager under test serves the connections.
        ISocketNotify* CreateNotify(ISocket*, const SocketConnectInfo&) override { return nullptr; }
        // Does nothing because the factory is a member of the fixture and is not freed through its
        // interface.
        void Release() override {}
    };

    void SetUp() override {
        TestPlatformStartup();
        // A listening client opens its ports at start-up.
        StsPortAdd(0, &m_factory, STS_PORT_OPTION_OPTIONAL);
        // The port has to be registered and the mode configured before StsAppInitialize, which
        // opens the ports.
        StsAppConfigure(1, u"Vl", 1, APPMODE_LISTENING_CLIENT, 0, nullptr);
        StsAppInitialize();
    }
    void TearDown() override { StsTestShutdown(); }

    CFactory m_factory;
    CFakeClock m_clock{1000};
    struct Method final : IStsAcceptMethod {
    } m_method;
};

TEST_F(StsListenTest, AcceptedConnectionsAreServedAndDroppedWhenIdle) {
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner);
    // The timeout is measured on the fake clock, so the connection stays up however long the real
    // steps take, until the test moves time on.
    manager->SetIdleTimeout(20000, false);
    manager->StartListening(&m_method, 0, 0, 0, u"args");
    StsAcceptInfo info;
    ASSERT_TRUE(manager->GetAcceptInfo(&info));
    EXPECT_EQ(TestNarrow(info.arguments), "args");
    const uint16_t port = manager->GetListenPort();
    ASSERT_NE(port, 0);
    CTcpPeerConn client = TcpPeerConnect(port);
    ASSERT_TRUE(client.Valid());
    ASSERT_TRUE(owner.WaitFor("accepted 127.0.0.1"));
    ASSERT_TRUE(client.Send("hi"));
    ASSERT_TRUE(owner.WaitForReceived("hi")) << owner.Received();
    EXPECT_EQ(manager->GetConnectedCount(), 1u);
    // The counter belongs to the process and may already be above 0, so the test compares the
    // difference.
    const uint32_t idleBefore = StsSocketGetCounter(STS_SOCKET_COUNTER_IDLE_DISCONNECT);
    // One past the timeout of 20000, with no traffic since "hi".
    StsTestAdvance(20001);
    ASSERT_TRUE(owner.WaitFor("gone"));
    EXPECT_EQ(StsSocketGetCounter(STS_SOCKET_COUNTER_IDLE_DISCONNECT), idleBefore + 1);
    int error = 0;
    client.ReceiveAll(&error);
    SocketFinish(manager);
}

// Options come from "StServer.ini" in a mode that reads it.
class StsSocketOptionTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        std::filesystem::create_directories(m_folder.Path() + "/Config");
        // The options file is found through the current directory, which is process-wide; the old
        // one is saved here and restored in TearDown.
        char16_t previous[ENV_MAX_PATH];
        EnvGetCurrentDirectory(ENV_MAX_PATH, previous);
        m_previous = previous;
        EnvSetCurrentDirectory(TestWide(m_folder.Path()).c_str());
        StsAppConfigure(1, u"StsTest", 1, 6, 0, nullptr);
        StsAppSetProductName(u"StsTest");
        StsTimerInitialize();
    }
    void TearDown() override {
        StsMonitorCloseAll();
        StsTimerShutdown();
        StsAppReset();
        // Leaves the temporary folder before m_folder is destroyed, which happens after TearDown.
        EnvSetCurrentDirectory(m_previous.c_str());
    }
    void WriteOptions(const std::string& text) {
        // Opening the stream replaces the previous content, and the temporary stream closes at the
        // end of the statement, so the file is complete before a manager is created.
        std::ofstream(m_folder.Path() + "/Config/StServer.ini") << "[Network.*]\n" << text;
    }

    CTestTempFolder m_folder;
    std::u16string m_previous;
};

TEST_F(StsSocketOptionTest, TheMultiplierCopiesPlainTargetsAndIsClamped) {
    // The "#TestMgr" suffix ties the multiplier to the manager of that name, while the other two
    // keys carry none. The interval is given in seconds and read back as 5000 milliseconds.
    WriteOptions("ConnectionMultiplier#TestMgr = 3\nDisableIdleDisconnect = 1\nBandwidthIntervalSeconds = 5\n");
    CStsLoopbackPeer refusing("127.0.0.1", CStsLoopbackPeer::Mode::Refuse);
    CSocketOwner owner;
    CStsSocketMgr* manager = SocketNewManager(&owner);
    EXPECT_EQ(manager->GetMultiplier(), 3u);
    EXPECT_EQ(manager->GetOptionFlags(), STS_MGR_OPTION_DISABLE_IDLE_DISCONNECT);
    EXPECT_EQ(StsSocketGetTrafficInterval(), 5000u);
    StsNode nodes[3];
    StsNodeFromAddress(&nodes[0], SocketPeerAddress(refusing));
    nodes[1] = nodes[0];
    AddressSetPort(&nodes[1].address, static_cast<uint16_t>(refusing.Port() + 1));
    nodes[2] = nodes[0];
    // The copy number sits in the top byte of number[2]: 0x5000000 >> 24 is 5.
    nodes[2].number[2] = 0x5000000;  // carries a copy number already: not multiplied
    manager->SetTargets(3, nodes, 0);
    TArray<StsNode> targets;
    manager->GetTargets(&targets);
    // Two plain nodes times 3 copies, plus the numbered node once, make 7.
    ASSERT_EQ(targets.Count(), 7u);
    unsigned copies[3] = {};
    for (const StsNode& target : targets) {
        // The numbered node has to be skipped, because its copy number 5 would index past the
        // three counters.
        if (StsNodeEqual(target, nodes[2]))
            continue;
        ++copies[target.number[2] >> 24];
        EXPECT_EQ(target.number[2] & 0xffffff, 0u);
    }
    // Copy numbers run from 0 to 2, and each turns up once for either plain node.
    EXPECT_EQ(copies[0], 2u);
    EXPECT_EQ(copies[1], 2u);
    EXPECT_EQ(copies[2], 2u);
    SocketFinish(manager);

    CLogCapture log;
    for (const char* value : {"0", "300"}) {
        // Drops what was read from the previous file, so the next manager picks up the rewritten
        // option.
        StsMonitorCloseAll();
        WriteOptions(std::string("ConnectionMultiplier = ") + value + "\n");
        CStsSocketMgr* clamped = SocketNewManager(&owner);
        // The multiplier is held within 1 to 256, so 0 becomes 1 and 300 becomes 256, with an
        // error logged each time.
        EXPECT_EQ(clamped->GetMultiplier(), std::string(value) == "0" ? 1u : 256u);
        SocketFinish(clamped);
    }
    EXPECT_EQ(log.Take(), (Strings{"Error:StsSocket: Connection multiplier {0} for {TestMgr} is clamped to {1}",
                                   "Error:StsSocket: Connection multiplier {300} for {TestMgr} is clamped to {256}"}));
}
