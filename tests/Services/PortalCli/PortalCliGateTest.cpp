#include "Services/PortalCli/PortalCli.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Core/Platform/Common/Address.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/StsLib/StsAddress.h"
#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/TestText.h"

namespace {

// The injected look-up: every host stays unknown; the test answers.
struct PortalGateLookup {
    std::mutex lock;
    std::vector<std::string> asked;
    std::vector<std::pair<uint32_t, IAddressLookupNotify*>> pending;
    uint32_t nextId = 0;
};
PortalGateLookup* s_portalGateLookup = nullptr;

void PortalGateLookupStart(uint32_t* outId, const char16_t* host, uint16_t, IAddressLookupNotify* notify) {
    std::lock_guard<std::mutex> lock(s_portalGateLookup->lock);
    s_portalGateLookup->asked.push_back(TestNarrow(host));
    *outId = ++s_portalGateLookup->nextId;
    s_portalGateLookup->pending.push_back({*outId, notify});
}

void PortalGateLookupCancel(uint32_t id) {
    IAddressLookupNotify* notify = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_portalGateLookup->lock);
        for (auto at = s_portalGateLookup->pending.begin(); at != s_portalGateLookup->pending.end(); ++at) {
            if (at->first == id) {
                notify = at->second;
                s_portalGateLookup->pending.erase(at);
                break;
            }
        }
    }
    if (notify)
        notify->OnLookup(u"", 0, nullptr);
}

// Fails every pending look-up; how many there were.
size_t PortalGateFailAll() {
    std::vector<std::pair<uint32_t, IAddressLookupNotify*>> pending;
    {
        std::lock_guard<std::mutex> lock(s_portalGateLookup->lock);
        pending.swap(s_portalGateLookup->pending);
    }
    for (auto& entry : pending)
        entry.second->OnLookup(u"", 0, nullptr);
    return pending.size();
}

size_t PortalGateAsked() {
    std::lock_guard<std::mutex> lock(s_portalGateLookup->lock);
    return s_portalGateLookup->asked.size();
}

std::string PortalGateLastAsked() {
    std::lock_guard<std::mutex> lock(s_portalGateLookup->lock);
    return s_portalGateLookup->asked.empty() ? "" : s_portalGateLookup->asked.back();
}

// Keeps a stopped manager from ever becoming destroyable.
class CPortalNeverDone final : public IStsStopNotify {
public:
    void OnManagerStop(CStsSocketMgr*) override {}
};

class PortalCliGateTest : public testing::Test {
protected:
    void SetUp() override {
        s_portalGateLookup = &m_lookup;
        StsAddressSetLookup(&PortalGateLookupStart, &PortalGateLookupCancel);
        TestPlatformStartup();
        StsAppStartConsole(u"Vl");
        PortalCliInitialize(111, nullptr, 6112, false, "gate.test");
    }
    void TearDown() override {
        StsTestShutdown();
        StsAddressSetLookup(nullptr, nullptr);
        s_portalGateLookup = nullptr;
    }

    CFakeClock m_clock{100000};
    PortalGateLookup m_lookup;
};

TEST_F(PortalCliGateTest, AFailingFallbackNameIsLookedUpAgainLaterEachTime) {
    ASSERT_TRUE(TestWaitUntil([] { return PortalGateAsked() == 1; }));
    EXPECT_EQ(PortalGateLastAsked(), "gate.test");
    // The given host fails: the "cligate" name of the program at once.
    ASSERT_EQ(PortalGateFailAll(), 1u);
    ASSERT_TRUE(TestWaitUntil([] { return PortalGateAsked() == 2; }));
    const std::string fallback = PortalGateLastAsked();
    EXPECT_EQ(fallback.rfind("cligate.111.", 0), 0u) << fallback;
    char host[PORTAL_CLI_HOST_CHARS];
    PortalCliGetGateHost(host, sizeof host);
    EXPECT_EQ(host, fallback);

    // Offline: each failure of the fallback waits twice as long, up to 30 min.
    const uint32_t delays[] = {5000, 10000, 20000, 40000, 80000, 160000, 320000, 640000, 1280000, 1800000, 1800000};
    size_t asked = 2;
    for (uint32_t delay : delays) {
        ASSERT_EQ(PortalGateFailAll(), 1u) << delay;
        // The failure is handled on the timer's runner, at this time or the
        // next millisecond: the retry falls due between delay and delay + 1
        // from now. Both are let run before the clock moves further.
        StsTestSettle();
        StsTestAdvance(1);
        StsTestAdvance(delay - 2);
        EXPECT_EQ(PortalGateAsked(), asked) << delay;
        StsTestAdvance(2);
        ASSERT_TRUE(TestWaitUntil([&] { return PortalGateAsked() == asked + 1; })) << delay;
        EXPECT_EQ(PortalGateLastAsked(), fallback);
        ++asked;
    }
}

TEST_F(PortalCliGateTest, ShutdownReleasesTheSocketFifteenSecondsAfterTheFirstQueryAtTheLatest) {
    CPortalNeverDone neverDone;
    {
        CCriticalSectionScope scope(g_portalCliSocketLock);
        ASSERT_TRUE(g_portalCliSocket);
        g_portalCliSocket->SetStopNotify(&neverDone);
    }
    const uint32_t start = CFakeClock::Ms();
    StsTestShutdown();
    const uint32_t took = CFakeClock::Ms() - start;
    EXPECT_GE(took, 15000u);
    EXPECT_LT(took, STS_APP_SHUTDOWN_TIMEOUT_MS);
    CCriticalSectionScope scope(g_portalCliSocketLock);
    EXPECT_EQ(g_portalCliSocket, nullptr);
    EXPECT_EQ(CStsSocketMgr::GetLiveCount(), 0u);
    // The fixture shuts down again: nothing is left to do.
    TestPlatformStartup();
    StsAppStartConsole(u"Vl");
}

}  // namespace
