/*
 * Runs the client against in-process peers and collects what it reports, so that a test can act
 * and then wait for the outcome. SetUp starts the services, points the client at both peers' ports
 * and registers the observer; a test then calls Pump, which runs frames until a condition on the
 * recorded events or re-logins holds. The observer and the hooks are plain functions without a
 * capture, so they reach the running fixture through one static pointer, set for the span between
 * SetUp and TearDown. The event and re-login lists share one mutex and are handed out as copies.
 */
#pragma once
// The network client under test: a client context of its own on the test's
// thread, driven frame by frame, the client set up against loopback login
// and game peers, a stand-in for the platform service glue (the portal
// login that the client's re-login and datacenter retries start), and a
// record of the network events the client posts.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/Msg/MsgConn.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Net/NetCli.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

// One observed event, detached from the event system's buffer: param holds the header's connection
// field, and payload holds the bytes that followed the header, zeros included.
struct NetTestEvent {
    uint32_t subType;
    uint32_t param;
    std::string payload;

    template <class T>
    T As() const {
        // The value starts zeroed and takes at most its own size, so a 4-byte payload read as an
        // 8-byte type leaves the last four bytes zero, and a longer payload is cut. T must be
        // trivially copyable.
        T value = {};
        std::memcpy(&value, payload.data(), std::min(sizeof value, payload.size()));
        return value;
    }
};

struct NetTestRelogin {
    uint32_t datacenter;
    bool silent;
    uint64_t tried;
    uint64_t unusable;
    uint32_t retries;
    // Real time, not the simulated m_clockMs, so the gap between two records does not depend on
    // how many frames ran.
    std::chrono::steady_clock::time_point when;
};

class NetClientTest : public TestPlatformFixture {
protected:
    static constexpr uint8_t PORTAL_USER[16] = {0x11, 0x22, 0x33, 0x44, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    void SetUp() override {
        TestPlatformFixture::SetUp();
        // A function-local static makes the services start once per process, however many tests
        // use the fixture; TearDown leaves them running for the next one.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            MsgStartup();
            return true;
        }();
        (void)started;
        // Set before the client gets its hooks and before Observe is registered, as all of them
        // dereference it.
        s_self = this;
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        Frame();
        NetVaraClientStartup();
        NetVaraClientSettings settings = {};
        settings.programId = 111;
        settings.buildId = 62094;
        const std::string& params = MsgPeerKeyParams();
        settings.keyParams = reinterpret_cast<const uint8_t*>(params.data());
        settings.keyParamBytes = static_cast<uint32_t>(params.size());
        settings.hooks.portalRelogin = &Relogin;
        settings.hooks.portalLogout = [] { ++s_self->m_portalLogouts; };
        settings.hooks.uiSetDatacenter = [](uint32_t datacenter) { s_self->m_uiDatacenter = datacenter; };
        settings.hooks.frameRate = [] { return 50u; };
        NetVaraClientConfigure(settings);
        NetVaraClientInit(m_game.Port(), "");
        EvtRegisterHandler(EVENT_NET, &Observe, -1);
        const std::u16string address = u"127.0.0.1:" + Utf16(std::to_string(m_login.Port()));
        NetVaraClientSetAuthServer(address.c_str());
    }

    void TearDown() override {
        // The client shuts down while s_self is still set, because its hooks and Observe go
        // through that pointer; it is cleared only after the handler is unregistered.
        NetVaraClientShutdown();
        EvtUnregisterHandler(EVENT_NET, &Observe);
        PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
        s_self = nullptr;
        TestPlatformFixture::TearDown();
    }

    // Widens char by char without decoding, so it is right for ASCII only, such as the port digits
    // it is used for here.
    static std::u16string Utf16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // One frame of the client context; the view flushes the sends after it.
    void Frame() {
        m_clockMs += 16;
        // FILETIME counts units of 100 ns, hence 10000 to the millisecond: the first frame, at
        // 1016 ms, is 10160000 units past the 2001 base. The product is taken in 64 bits, as 32
        // bits would overflow after about 429 seconds.
        EvtRunFrame(m_context, m_clockMs, TIME_FILETIME_2001 + uint64_t{m_clockMs} * 10000);
        NetVaraClientFlushSends();
    }

    // Runs frames until the condition holds (a safety limit only).
    template <class F>
    bool Pump(F condition, int limitMs = 20000) {
        if (TestWaitUntil(
                [&] {
                    // The frame comes before the check, so a condition is tested only after at
                    // least one frame, even if it held on entry.
                    Frame();
                    return condition();
                },
                limitMs))
            return true;
        // What the client logged tells why it did not get there.
        for (const std::string& line : CLogCapture::Take())
            std::fprintf(stderr, "%s\n", line.c_str());
        return false;
    }

    // What the platform service glue posts when the portal login succeeded.
    void PostPortalLogin(uint32_t datacenter = 0, bool silent = false, uint64_t tried = 0, uint64_t unusable = 0,
                         uint32_t retries = 0) {
        // Zeroed first, so fields not set below reach the client as zero.
        NetPortalLoginResult result = {};
        std::memcpy(&result.portalUser, PORTAL_USER, sizeof PORTAL_USER);
        std::memset(result.gameToken, 0x7E, sizeof result.gameToken);
        result.datacenter = datacenter;
        result.triedMask = tried;
        result.unusableMask = unusable;
        StrCopy(result.loginName, u"player@example.org", NET_LOGIN_NAME_CHARS);
        StrCopy(result.provider, u"Portal", 16);
        result.silent = silent;
        result.retryCount = retries;
        EvtPostNetEvent(m_context, 0, NET_EVENT_PORTAL_LOGIN, &result, sizeof result);
    }

    std::vector<NetTestEvent> Events(uint32_t subType) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<NetTestEvent> out;
        for (const NetTestEvent& event : m_events) {
            if (event.subType == subType)
                out.push_back(event);
        }
        return out;
    }
    // Counts since the start of the test, as nothing clears the list: a condition waiting for a
    // second event must compare with 2.
    size_t EventCount(uint32_t subType) { return Events(subType).size(); }
    std::vector<NetTestRelogin> Relogins() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_relogins;
    }

    // A logged-in account on the login peer.
    void LogIn() {
        PostPortalLogin();
        // Waits for exactly one login event, so this works once per test. A failed ASSERT returns
        // from LogIn alone; the caller carries on unless it checks for the failure.
        ASSERT_TRUE(Pump([&] { return EventCount(NET_EVENT_ACCOUNT_LOGIN) == 1; }));
        ASSERT_EQ(Events(NET_EVENT_ACCOUNT_LOGIN)[0].As<NetAccountLoginResult>().error.error, 0);
        ASSERT_TRUE(NetVaraClientAccountIsLoggedIn());
    }

    // Logs in, joins the game peer, runs the senders, leaves; the messages
    // the peer read besides the join's own (1 and 2).
    template <class F>
    std::vector<MsgPeerMessage> SentTo(CMsgPeer& game, F senders) {
        CMsgPeerScript script;
        script.Ignore(1).Ignore(2).Serve({});
        // The script is queued before the client joins, so the peer has it when the connection
        // arrives.
        game.AddScript(std::move(script));
        LogIn();
        NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
        EXPECT_TRUE(Pump([&] { return EventCount(NET_EVENT_GAME_JOINED) == 1; }));
        senders();
        // One more frame flushes what the senders queued before the client leaves the game.
        Frame();
        NetVaraClientLeaveVara();
        EXPECT_TRUE(game.WaitFinished(1));
        // Result 0 is the peer's first connection, so each test needs a game peer not yet used for
        // this. The message after EXPECT_TRUE is evaluated only on failure, when failures[0]
        // exists.
        const MsgPeerResult result = game.Result(0);
        EXPECT_TRUE(result.failures.empty()) << result.failures[0];
        std::vector<MsgPeerMessage> out;
        // Filters by id alone, so a message 1 or 2 sent by the senders would be dropped too.
        for (const MsgPeerMessage& message : result.unhandled)
            if (message.id != 1 && message.id != 2)
                out.push_back(message);
        return out;
    }

    CLogCapture m_log;
    // Both peers are members, so they are built before SetUp asks for their ports and outlive the
    // client's shutdown in TearDown.
    CLoginPeer m_login;
    CMsgPeer m_game{GamePeerSchema(), GAME_PEER_JOIN_BYTES};
    EvtContext* m_context = nullptr;
    uint32_t m_clockMs = 1000;
    std::atomic<int> m_portalLogouts{0};
    std::atomic<uint32_t> m_uiDatacenter{0};
    // Re-logins answer with a portal login of their own arguments.
    bool m_answerRelogins = true;

private:
    static void Observe(EvtArgs&, const void* data) {
        EventNet net;
        // The data is an EventNet header with dataBytes bytes right behind it. The header is
        // copied out, which asks no alignment of the pointer, and the payload is copied by length,
        // not up to a zero.
        std::memcpy(&net, data, sizeof net);
        std::lock_guard<std::mutex> lock(s_self->m_lock);
        s_self->m_events.push_back(
            {net.subType, net.connection,
             std::string(static_cast<const char*>(data) + sizeof net, net.dataBytes)});
    }

    static void Relogin(uint32_t datacenter, bool silent, uint64_t tried, uint64_t unusable, uint32_t retries) {
        NetClientTest* self = s_self;
        {
            // The inner scope releases the lock before the answer is posted: the mutex is not
            // recursive, and Observe takes it as well.
            std::lock_guard<std::mutex> lock(self->m_lock);
            self->m_relogins.push_back(
                {datacenter, silent, tried, unusable, retries, std::chrono::steady_clock::now()});
        }
        // With m_answerRelogins false the request is only recorded, and a test can post an answer
        // of its own or none.
        if (self->m_answerRelogins)
            self->PostPortalLogin(datacenter, silent, tried, unusable, retries);
    }

    static inline NetClientTest* s_self = nullptr;
    std::mutex m_lock;
    std::vector<NetTestEvent> m_events;
    std::vector<NetTestRelogin> m_relogins;
};
