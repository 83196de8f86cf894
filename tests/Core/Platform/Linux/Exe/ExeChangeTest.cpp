/*
 * Follows a change monitor from creation to its last release, with CountingNotify counting the
 * callbacks. Deleting a monitor and dropping its last reference are two ways to the same end: the
 * notify object gets one Release, on the calling thread, before the call returns. The death test
 * shows that a monitor still listed at shutdown ends the process.
 */
#include "Core/Platform/Common/ChangeMonitor.h"

#include <gtest/gtest.h>

#include <atomic>

#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

struct CountingNotify : IChangeNotify {
    void OnChange(const char16_t*) override { ++changes; }
    void Release() override { ++releases; }
    std::atomic<int> changes{0};
    std::atomic<int> releases{0};
};

class ChangeMonitorTest : public TestPlatformFixture {};
using ChangeMonitorDeathTest = ChangeMonitorTest;

}  // namespace

TEST_F(ChangeMonitorTest, DeletionCompletesOnTheCallersThread) {
    CountingNotify notify;
    CChangeMonitor* monitor = nullptr;
    ChangeMonitorCreate(u"config/StServer.ini", &notify, &monitor);
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(TestNarrow(ChangeMonitorGetPath(monitor)), "config/StServer.ini");
    EXPECT_EQ(ChangeMonitorGetRefCount(monitor), 1u);

    // A first signal with wait returns: there is no thread to wait for.
    ChangeMonitorSignal(monitor, true);
    EXPECT_EQ(ChangeMonitorDelete(monitor), 0u);
    EXPECT_EQ(notify.releases, 1);
    EXPECT_EQ(notify.changes, 0);
    // Deleting ended the monitor but not the caller's reference, which still has to be given back
    // and must not notify a second time.
    ChangeMonitorRelease(monitor);
    EXPECT_EQ(notify.releases, 1);

    // The last release of a live monitor deletes it too.
    CountingNotify second;
    ChangeMonitorCreate(u"other.ini", &second, &monitor);
    ChangeMonitorAddRef(monitor);
    // Drops the count from 2 to 1, so the monitor stays alive.
    ChangeMonitorRelease(monitor);
    EXPECT_EQ(second.releases, 0);
    ChangeMonitorRelease(monitor);
    EXPECT_EQ(second.releases, 1);
}

TEST_F(ChangeMonitorDeathTest, AMonitorLeftAtShutdownIsAnError) {
    EXPECT_EXIT(
        {
            static CountingNotify notify;
            CChangeMonitor* monitor = nullptr;
            ChangeMonitorCreate(u"left.ini", &notify, &monitor);
            PlatformInit();
            PlatformShutdown();
            _exit(0);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadReportLog().find("!s_monitors.Head()"), std::string::npos) << ReadReportLog();
}
