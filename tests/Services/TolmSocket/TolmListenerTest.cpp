/*
 * Exercises the table that routes accepted links to registered notifies, first by direct lookups
 * and then over TCP connections. A link's first bytes give a form, a type and, in the header form,
 * two values; the lookup on these picks the notify that takes the link. The registered notifies
 * live on the tests' stacks, so a test that runs to its end unregisters them before they go out of
 * scope. Miss and release counts are compared with a value read beforehand, not with fixed totals.
 */
#include "Services/TolmSocket/TolmListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/Peers/TcpPeer.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Takes accepted links and records what they brought.
class CAcceptNotify final : public ITolmSocketNotify {
public:
    bool OnConnect(ITolmSocket*, const TolmConnectInfo&) override { return false; }
    void OnConnectFailed(const TolmConnectInfo&) override {}
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo& info) override {
        connType = info.connType;
        value1 = info.value1;
        value2 = info.value2;
        first.assign(reinterpret_cast<const char*>(info.data), info.bytesLeft);
        // Set last: the test polls this atomic flag from its own thread, and once it reads true
        // the plain fields written above are visible to it.
        accepted = true;
        return true;
    }
    void OnDisconnect(ITolmSocket*) override { disconnected = true; }
    bool OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* data, uint32_t* used) override {
        // Setting the used count to the full length tells the caller that nothing has to be
        // offered again.
        rest.append(reinterpret_cast<const char*>(data), bytes);
        *used = bytes;
        return true;
    }
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

    std::atomic<bool> accepted{false};
    std::atomic<bool> disconnected{false};
    uint32_t connType = 0;
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::string first;
    std::string rest;
};

std::atomic<int> s_released{0};
void CountRelease(ITolmSocketNotify*) { ++s_released; }

class TolmListenerTest : public TestPlatformFixture {
protected:
    // The base fixture goes first, so that the listener table starts on a platform that is already
    // set up.
    void SetUp() override {
        TestPlatformFixture::SetUp();
        TolmListenerStartup();
    }
};
using TolmListenerDeathTest = TolmListenerTest;

// Gives up the record's reference at once, so the pointer it returns is meant for comparing
// addresses. The result is null when the lookup finds nothing.
ITolmSocketNotify* Found(uint32_t form, uint32_t connType, uint32_t value1, uint32_t value2, unsigned flags = 0) {
    ITolmSocketNotify* notify = nullptr;
    CTolmListener* record = TolmListenerFind(form, connType, value1, value2, &notify, flags);
    if (record)
        record->Release();
    return notify;
}

}  // namespace

TEST_F(TolmListenerTest, LookupsMatchValuesAndFallBackToTypeZero) {
    CAcceptNotify exact, any, catchAll;
    TolmListenerRegister(nullptr, &exact, TOLM_PREFIX_HEADER, 7, 22, 11, u"exact");
    TolmListenerRegister(nullptr, &any, TOLM_PREFIX_HEADER, 8, 0, 0, nullptr);
    TolmListenerRegister(nullptr, &catchAll, TOLM_PREFIX_HEADER, 0, 0, 0, nullptr);
    const uint32_t misses = TolmListenerGetStat(TOLM_STAT_NOT_FOUND);
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 7, 11, 22), &exact);
    // Type 7 is registered, but not with the value 23, so the search falls back to the type 0
    // entry.
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 7, 11, 23), &catchAll);
    // Type 8 was registered with both values zero, which here accepts the values 5 and 6.
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 8, 5, 6), &any);
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 9, 1, 2), &catchAll);
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 9, 1, 2, TOLM_FIND_EXACT), nullptr);
    EXPECT_EQ(Found(TOLM_PREFIX_BYTE, 7, 0, 0), nullptr);
    // Of the six lookups above, two returned null: the one with the exact flag and the one in the
    // byte form, where nothing is registered. Those that fell back to type 0 do not count as
    // misses.
    EXPECT_EQ(TolmListenerGetStat(TOLM_STAT_NOT_FOUND), misses + 2);
    // Another name removes nothing.
    TolmListenerUnregister(&exact, TOLM_PREFIX_HEADER, 7, 11, 22, u"other");
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 7, 11, 22), &exact);
    TolmListenerUnregister(&exact, TOLM_PREFIX_HEADER, 7, 11, 22, u"exact");
    EXPECT_EQ(Found(TOLM_PREFIX_HEADER, 7, 11, 22), &catchAll);
    TolmListenerUnregister(&any, TOLM_PREFIX_HEADER, 8, 0, 0, u"");
    TolmListenerUnregister(&catchAll, TOLM_PREFIX_HEADER, 0, 0, 0, nullptr);
    EXPECT_EQ(TolmListenerGetLiveCount(), 0u);
}

TEST_F(TolmListenerTest, ARecordOutlivesItsRegistrationWhileALookupHoldsIt) {
    CAcceptNotify notify;
    const int before = s_released;
    TolmListenerRegister(&CountRelease, &notify, TOLM_PREFIX_BYTE, 'X', 0, 0, nullptr);
    ITolmSocketNotify* found = nullptr;
    // The lookup hands out a reference of its own. Unregistering therefore leaves the record
    // usable, and the release callback has to wait until this last reference is given up.
    CTolmListener* record = TolmListenerFind(TOLM_PREFIX_BYTE, 'X', 0, 0, &found, 0);
    ASSERT_NE(record, nullptr);
    TolmListenerUnregister(&notify, TOLM_PREFIX_BYTE, 'X', 0, 0, nullptr);
    EXPECT_EQ(s_released, before);
    EXPECT_EQ(record->GetNotify(), &notify);
    record->Release();
    // Dropping the last reference runs the callback exactly once and takes the record off the live
    // count.
    EXPECT_EQ(s_released, before + 1);
    EXPECT_EQ(TolmListenerGetLiveCount(), 0u);
}

TEST_F(TolmListenerTest, AcceptedLinksReachTheirListenerByTheirFirstBytes) {
    ISocketListener* listener = nullptr;
    // Port 0 lets the system choose a free port, which GetPort then reports to the peers.
    ASSERT_TRUE(SocketCreateListener(0, TolmSocketCreateAcceptFactory(), &listener, 0, 0, nullptr, 0));
    CAcceptNotify byte, header;
    TolmListenerRegister(nullptr, &byte, TOLM_PREFIX_BYTE, 'X', 0, 0, nullptr);
    TolmListenerRegister(nullptr, &header, TOLM_PREFIX_HEADER, 9, 0, 0, nullptr);

    CTcpPeerConn first = TcpPeerConnect(listener->GetPort());
    ASSERT_TRUE(first.Send("Xhello"));
    ASSERT_TRUE(TestWaitUntil([&] { return byte.accepted.load(); }));
    // In the byte form the first byte is itself the connection type, so "Xhello" routes to the
    // listener for 'X'.
    EXPECT_EQ(byte.connType, static_cast<uint32_t>('X'));

    // Header form: 0, type 9, length 14, values 1000 and 2000, then bytes.
    std::string prefix = {0, 9, 14, 0, static_cast<char>(0xE8), 3, 0, 0, static_cast<char>(0xD0), 7, 0, 0, 'a', 'b'};
    CTcpPeerConn second = TcpPeerConnect(listener->GetPort());
    ASSERT_TRUE(second.Send(prefix + "tail"));
    ASSERT_TRUE(TestWaitUntil([&] { return header.accepted.load(); }));
    EXPECT_EQ(header.connType, 9u);
    // The values are stored low byte first: 0xE8 + 3 * 256 = 232 + 768 = 1000, and 0xD0 + 7 * 256
    // = 208 + 1792 = 2000. The length of 14 covers the 12 fixed bytes and "ab"; "tail" lies beyond
    // the prefix.
    EXPECT_EQ(header.value1, 1000u);
    EXPECT_EQ(header.value2, 2000u);

    // A type nobody listens for ends the link.
    const uint32_t misses = TolmListenerGetStat(TOLM_STAT_NOT_FOUND);
    CTcpPeerConn third = TcpPeerConnect(listener->GetPort());
    ASSERT_TRUE(third.Send("Zzz"));
    int error = 0;
    // Reads until the link ends, so the counter is looked at after the refusal and not in a race
    // with it.
    third.ReceiveAll(&error);
    EXPECT_EQ(TolmListenerGetStat(TOLM_STAT_NOT_FOUND), misses + 1);

    // The links end before their notifies go.
    first.Close();
    second.Close();
    ASSERT_TRUE(TestWaitUntil([&] { return byte.disconnected && header.disconnected; }));
    listener->Close();
    listener->Release();
    TolmListenerUnregister(&byte, TOLM_PREFIX_BYTE, 'X', 0, 0, nullptr);
    TolmListenerUnregister(&header, TOLM_PREFIX_HEADER, 9, 0, 0, nullptr);
}

// A registration that is still in the list at shutdown trips the assertion, so owners must
// unregister first.
TEST_F(TolmListenerDeathTest, ShutdownWithAListenerLeftIsAnAssertion) {
    EXPECT_ASSERTION(
        {
            CAcceptNotify notify;
            TolmListenerRegister(nullptr, &notify, TOLM_PREFIX_BYTE, 'Q', 0, 0, nullptr);
            TolmListenerShutdown();
        },
        "!s_listeners.Head()");
}
