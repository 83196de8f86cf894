/*
 * Shuts the platform down in a child process while a connect and an address look-up are still
 * pending, and checks the order in which things finish. Each event takes the next number from one
 * shared counter, so the exit callback must get 1 and the two failure reports something higher.
 * The look-up sits blocked in its resolve hook until its failure has been reported, so that report
 * cannot depend on the resolver returning.
 */
#include "Core/Platform/Common/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Linux/Exe/ExeAddressInt.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/TestPlatform.h"

namespace {

class PlatformTest : public TestPlatformFixture {};
using PlatformDeathTest = PlatformTest;

// Incremented before use, so numbers start at 1 and a 0 in the three places below means that the
// event has not happened.
std::atomic<int> s_order{0};
std::atomic<int> s_callbackAt{0};
std::atomic<int> s_connectFailedAt{0};
std::atomic<int> s_lookupAt{0};
std::atomic<bool> s_fileWritten{false};
CEvent s_releaseResolve{false, false};

struct ConnectNotify : ISocketNotify {
    bool OnConnect(ISocket*, const SocketConnectInfo&) override { return false; }
    void OnConnectFailed(const SocketConnectInfo&) override { s_connectFailedAt = ++s_order; }
    void OnClose(ISocket*) override {}
    bool OnRead(ISocket*, uint32_t, const uint8_t*, uint32_t*) override { return false; }
    void OnWriteState(ISocket*, const uint32_t*) override {}
};

struct LookupNotify : IAddressLookupNotify {
    void OnLookup(const char16_t*, unsigned count, const NetAddress*) override {
        // Only an answer without addresses takes a number; a look-up that succeeded would leave
        // s_lookupAt at 0 and fail the check.
        if (!count)
            s_lookupAt = ++s_order;
    }
};

}  // namespace

TEST_F(PlatformDeathTest, ShutdownTakesTheLayersDownWhileThePoolsStillRun) {
    const std::u16string path = TestWide(m_root + "/during-exit.dat");
    EXPECT_CHILD_SUCCEEDS({
        static std::u16string s_path = path;
        // A connect that stays pending and a look-up held in the resolver.
        static CTcpPeerListener stuck(0);
        static CTcpPeerConn filler = TcpPeerConnect(stuck.Port());
        static ConnectNotify connect;
        NetAddress address;
        AddressMakeIPv4(&address, 0x7F000001, stuck.Port());
        CHILD_CHECK(SocketConnect(nullptr, address, &connect, 0, nullptr, 60000, nullptr, 0, 0, 0, 0));
        AddressSetResolveHook([](const char*) { s_releaseResolve.Wait(false); });
        static LookupNotify lookup;
        uint32_t id = 0;
        AddressLookup(&id, u"localhost", 1, &lookup);

        // The exit callbacks run first, with every layer still working.
        PlatformAddExitCallback([] {
            s_callbackAt = ++s_order;
            // The callback captures nothing, so it reaches the path through the static copy.
            IFileAsync* file = FileOpenAsync(s_path.c_str(), FILE_OPEN_WRITE, FILE_OPEN_MODE_CREATE_ALWAYS, nullptr,
                                             nullptr);
            if (file) {
                file->WriteAsync(0, 4, "exit", nullptr, nullptr);
                // The write is asynchronous, so it is waited for before the file is closed and the
                // flag is set.
                file->WaitAll();
                file->Close();
                s_fileWritten = true;
            }
        });
        std::thread release([] {
            TestWaitUntil([] { return s_lookupAt.load() != 0; });
            s_releaseResolve.Set();
        });
        PlatformShutdown();
        release.join();
        CHILD_CHECK(s_callbackAt == 1);
        CHILD_CHECK(s_fileWritten);
        // Both pending operations were answered before the pools stopped.
        CHILD_CHECK(s_connectFailedAt > 1);
        CHILD_CHECK(s_lookupAt > 1);
        CHILD_CHECK(PlatformGetState() == PLATFORM_STATE_SHUT_DOWN);
        CHILD_CHECK(ThreadPoolGet(THREAD_POOL_SOCKET) == nullptr);
        CHILD_CHECK(PerfGet(PERF_THREADS_LIVE) == 0);
    });
}
