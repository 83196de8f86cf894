/*
 * Exercises threads, thread pools, the timer thread, the stall watchdog and platform shutdown.
 * Tests that set pool sizes, stop sampling or shut the platform down do so inside
 * EXPECT_CHILD_SUCCEEDS, because those settings hold for a whole process; the others share the
 * platform of the test program. In-process thread tests follow one path: ThreadCreate, wait until
 * the thread has published its progress in an atomic, check, let it go, then StopAndWait before
 * Release. Callbacks without captures keep their results in statics, which the test polls or reads
 * after an event.
 */
#include "Core/Platform/Common/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

class ThreadTest : public TestPlatformFixture {
protected:
};

using ThreadDeathTest = ThreadTest;

// Reads the name the kernel holds for one task of this process. Linux keeps at most 15 characters
// there, and the result is empty when the task no longer exists.
std::string KernelName(uint64_t id) {
    std::ifstream in("/proc/self/task/" + std::to_string(id) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// State shared between a test and its BlockingProc thread. It lives on the test's stack, so the
// thread must have been stopped and waited for before the object goes out of scope.
struct Blocker {
    CEvent release{false, false};
    // Zero means the thread has not reached its wait yet; tests poll for any other value.
    std::atomic<uint64_t> id{0};
    // Must be set before ThreadCreate, since the procedure reads it just once at its start.
    std::atomic<bool> watch{false};
};

unsigned BlockingProc(IThread* thread, void* argument) {
    Blocker* blocker = static_cast<Blocker*>(argument);
    if (blocker->watch)
        thread->Watch();
    // Stored after Watch() so that a test which sees a nonzero id knows a requested watch has
    // already been asked for.
    blocker->id = ThreadGetCurrentId();
    blocker->release.Wait(false);
    return 7;
}

// Compares whole lines, so the expected text has to include the "Error:" prefix and the function
// name; a line that merely contains the text does not count.
bool Logged(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& entry : lines) {
        if (entry == line)
            return true;
    }
    return false;
}

}  // namespace

// The three names meet both limits in turn: 13 characters fit everywhere, 29 are cut to 15 for the
// kernel only, and 70 are cut to 63 in the list and to 15 for the kernel.
TEST_F(ThreadTest, NamesAreKeptWholeInTheListAndCutForTheKernel) {
    struct Case {
        const char16_t* name;
        std::string listed;
        std::string kernel;
    };
    // Has to outlive the table below, which holds just a pointer into it.
    const std::u16string longName(70, u'x');
    const Case cases[] = {
        {u"AddressLookup", "AddressLookup", "AddressLookup"},
        {u"ThreadPoolComputeWakeUpAndAPC", "ThreadPoolComputeWakeUpAndAPC", "ThreadPoolCompu"},
        {longName.c_str(), std::string(63, 'x'), std::string(15, 'x')},
    };
    for (const Case& c : cases) {
        Blocker blocker;
        CThread* thread = nullptr;
        ASSERT_TRUE(ThreadCreate(BlockingProc, &blocker, c.name, &thread));
        ASSERT_TRUE(TestWaitUntil([&] { return blocker.id != 0; }));
        EXPECT_EQ(thread->GetThreadId(), blocker.id.load());
        EXPECT_EQ(TestNarrow(ThreadGetName(blocker.id)), c.listed);
        EXPECT_EQ(KernelName(blocker.id), c.kernel);
        // The procedure waits on this event, so it is set before StopAndWait; the thread must be
        // gone before this pass's Blocker is destroyed.
        blocker.release.Set();
        thread->StopAndWait();
        // The ended thread has left the list; the caller's reference is the last.
        EXPECT_EQ(TestNarrow(ThreadGetName(blocker.id)), "");
        EXPECT_EQ(thread->GetRefCount(), 1u);
        thread->Release();
    }
}

TEST_F(ThreadTest, SleepTellsTimeoutWakeAndStopApart) {
    struct Shared {
        std::atomic<int> phase{0};
        // Needs no lock: the thread alone appends, and the test reads after StopAndWait has
        // returned.
        std::vector<unsigned> results;
    } shared;
    auto proc = [](IThread* thread, void* argument) -> unsigned {
        Shared* s = static_cast<Shared*>(argument);
        // The test calls Wake only after phase 1, so this short sleep can end only by its timeout.
        s->results.push_back(thread->Sleep(1));
        // The phase is raised before the next Sleep begins, so Wake may come while the thread is
        // still awake. The expected THREAD_SLEEP_WOKEN therefore also requires that an early wake
        // is remembered; the same holds for the stop after phase 2.
        s->phase = 1;
        s->results.push_back(thread->Sleep(SYNC_WAIT_INFINITE));
        s->phase = 2;
        s->results.push_back(thread->Sleep(SYNC_WAIT_INFINITE));
        return 0;
    };
    CThread* thread = nullptr;
    ASSERT_TRUE(ThreadCreate(proc, &shared, u"Sleeper", &thread));
    ASSERT_TRUE(TestWaitUntil([&] { return shared.phase == 1; }));
    thread->Wake();
    ASSERT_TRUE(TestWaitUntil([&] { return shared.phase == 2; }));
    thread->StopAndWait();
    thread->Release();
    EXPECT_EQ(shared.results, (std::vector<unsigned>{THREAD_SLEEP_TIMEOUT, THREAD_SLEEP_WOKEN, THREAD_SLEEP_STOP}));
}

// Thread names carry a two-digit number counted from 01, so finding ThreadPoolFile02 but no
// ThreadPoolFile03 confirms a pool of two by its real threads and not just by the reported count.
// The list is walked under its lock, and the names are copied out before the checks. After
// shutdown both the live counter and the list must be empty.
TEST_F(ThreadDeathTest, PoolsStartAtTheirDefaultSizes) {
    EXPECT_CHILD_SUCCEEDS({
        CHILD_CHECK(ThreadPoolGetComputeThreadCount() == ThreadGetProcessorCount() + 2);
        CHILD_CHECK(ThreadPoolGetThreadCount(THREAD_POOL_SOCKET) == 2);
        CHILD_CHECK(ThreadPoolGetThreadCount(THREAD_POOL_FILE) == 2);
        std::set<std::string> names;
        {
            CCriticalSectionScope scope(ThreadListGetLock());
            for (CThread* t = ThreadListGet().Head(); t; t = ThreadListGet().Next(t))
                names.insert(TestNarrow(t->GetName()));
        }
        CHILD_CHECK(names.count("ThreadPoolCompute01"));
        CHILD_CHECK(names.count("ThreadPoolSocket02"));
        CHILD_CHECK(names.count("ThreadPoolFile02"));
        CHILD_CHECK(!names.count("ThreadPoolFile03"));
        CHILD_CHECK(names.count("ThreadPoolComputeWakeUpAndAPC"));
        PlatformShutdown();
        CHILD_CHECK(PlatformGetState() == PLATFORM_STATE_SHUT_DOWN);
        CHILD_CHECK(PerfGet(PERF_THREADS_LIVE) == 0);
        CHILD_CHECK(!ThreadListGet().Head());
    });
}

// Each of the 1000 passes queues one compute and one socket callback, so ran must reach 2000,
// while the each-thread callback counts once because there is a single compute thread.
TEST_F(ThreadDeathTest, OneThreadPoolsRunCallbacksAndEachThreadWork) {
    // As the start routine sets them: one thread per pool.
    EXPECT_CHILD_SUCCEEDS({
        for (unsigned pool = 0; pool < THREAD_POOLS; ++pool)
            ThreadPoolSetThreadPoolCount(pool, 1);
        CHILD_CHECK(ThreadPoolGetComputeThreadCount() == 1);
        static std::atomic<int> ran{0};
        for (int i = 0; i < 1000; ++i) {
            ThreadPoolQueueCompute([](void*) { ++ran; }, nullptr);
            ThreadPoolQueueSocket([](void*) { ++ran; }, nullptr);
        }
        static std::atomic<int> each{0};
        ThreadPoolRunOnEachComputeThread([](void*) { ++each; }, nullptr);
        CHILD_CHECK(TestWaitUntil([] { return ran == 2000 && each == 1; }));
        CHILD_CHECK(TestWaitUntil([] {
            // Polled apart from ran, since a callback raises ran while it is still running and the
            // queue counters may settle a moment later.
            return PerfGet(PERF_COMPUTE_CALLBACKS_QUEUED) == 0 && PerfGet(PERF_SOCKET_CALLBACKS_QUEUED) == 0;
        }));
        PlatformShutdown();
    });
}

// Names are gathered in a multiset so that a thread running the callback twice cannot hide: five
// entries with one name doubled would leave another name with a count of 0 in the final loop.
TEST_F(ThreadDeathTest, EachThreadCallbackRunsOnceOnEveryComputeThread) {
    EXPECT_CHILD_SUCCEEDS({
        ThreadPoolSetThreadPoolCount(THREAD_POOL_COMPUTE, 5);
        static std::mutex lock;
        static std::multiset<std::string> seen;
        auto record = [](void*) {
            // Up to five compute threads insert at once while the test thread reads the size.
            std::lock_guard<std::mutex> guard(lock);
            seen.insert(TestNarrow(ThreadGetName(ThreadGetCurrentId())));
        };
        ThreadPoolRunOnEachComputeThread(record, nullptr);
        CHILD_CHECK(TestWaitUntil([] {
            std::lock_guard<std::mutex> guard(lock);
            return seen.size() == 5;
        }));
        // Further passes of every thread run nothing more.
        for (int i = 0; i < 50; ++i)
            ThreadPoolQueueCompute([](void*) {}, nullptr);
        CHILD_CHECK(TestWaitUntil([] { return PerfGet(PERF_COMPUTE_CALLBACKS_QUEUED) == 0; }));
        std::lock_guard<std::mutex> guard(lock);
        CHILD_CHECK(seen.size() == 5);
        for (unsigned i = 1; i <= 5; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "ThreadPoolCompute%02u", i);
            CHILD_CHECK(seen.count(name) == 1);
        }
    });
}

namespace {

// The second call repeats the same value on purpose: what trips the assertion is giving a pool's
// count again, not giving a different one. Both calls sit in one function so that they run in the
// same child.
void SetCountTwice() {
    ThreadPoolSetThreadPoolCount(THREAD_POOL_SOCKET, 3);
    ThreadPoolSetThreadPoolCount(THREAD_POOL_SOCKET, 3);
}

}  // namespace

// A count of 0 and a priority of 6 stop the program with an assertion, whereas a count above the
// maximum is only logged and lowered: 100 becomes 64.
TEST_F(ThreadDeathTest, PoolCountsAreCheckedAndCapped) {
    EXPECT_ASSERTION(SetCountTwice(), "!s_threadPoolCountSpecified[pool]");
    EXPECT_ASSERTION(ThreadPoolSetThreadPoolCount(THREAD_POOL_FILE, 0), "count");
    EXPECT_ASSERTION(ThreadSetPriority(nullptr, 6), "No valid case for switch variable 'priority'");
    EXPECT_CHILD_SUCCEEDS({
        CLogCapture log;
        ThreadPoolSetThreadPoolCount(THREAD_POOL_SOCKET, 100);
        CHILD_CHECK(Logged(log.Take(),
                           "Error:ThreadPoolSetThreadPoolCount: count (100) is larger than "
                           "THREAD_POOL_MAX_THREAD_COUNT (64)"));
        CHILD_CHECK(ThreadPoolGetThreadCount(THREAD_POOL_SOCKET) == 64);
        PlatformShutdown();
    });
}

TEST_F(ThreadTest, ApcsRunOnTheTimerThread) {
    static CEvent done{false, false};
    static std::string name;
    ThreadQueueApc(
        [](void*) {
            // Written before the event is set, so the test may read it without a lock once its
            // wait has succeeded.
            name = TestNarrow(ThreadGetName(ThreadGetCurrentId()));
            done.Set();
        },
        nullptr);
    // A timeout leaves the test here, before name is read, as the callback could still be writing
    // it.
    ASSERT_TRUE(done.WaitTimeout(20000, false));
    EXPECT_EQ(name, "ThreadPoolComputeWakeUpAndAPC");
}

TEST_F(ThreadTest, TheTimerWakesIdleComputeThreads) {
    // A worker procedure that asks never to run again still runs on the
    // timer's wake-ups.
    ThreadPoolGetComputeThreadCount();
    static std::atomic<int> runs{0};
    auto proc = [](unsigned) -> uint32_t {
        ++runs;
        return WORKER_PROC_NO_WISH;
    };
    ASSERT_TRUE(WorkerProcAdd(proc));
    // Runs made so far are left out, and more than two further ones are required: with before at
    // 1, the wait ends when runs reaches 4. The run that may follow the add itself is thus not
    // enough to pass.
    const int before = runs;
    EXPECT_TRUE(TestWaitUntil([&] { return runs > before + 2; }));
    // The list outlives this test, so the procedure is taken out again; otherwise compute threads
    // would go on calling it during later tests.
    EXPECT_TRUE(WorkerProcRemove(proc));
}

// Sampling by the timer thread is switched off so that only the samples taken here count, at times
// the test makes up. Those at start + 500, + 1000 and + 2000 fall in one minute and share a
// maximum; start + 61000 is 60.5 seconds after the first and opens a new one.
TEST_F(ThreadDeathTest, StatisticsSampleBusyThreadsPerMinute) {
    EXPECT_CHILD_SUCCEEDS({
        ThreadPoolSetThreadPoolCount(THREAD_POOL_COMPUTE, 1);
        ThreadTimerSetSampling(false);
        // Once a procedure queued to the timer thread has run, no sample of
        // its own is in progress any more.
        static CEvent passed{false, false};
        ThreadQueueApc([](void*) { passed.Set(); }, nullptr);
        CHILD_CHECK(passed.WaitTimeout(20000, false));

        static CEvent release{false, false};
        static std::atomic<bool> inside{false};
        static std::atomic<bool> block{true};
        auto proc = [](unsigned) -> uint32_t {
            // The exchange lets just one run block; later runs find false and return at once, so
            // the thread can become idle after the release.
            if (block.exchange(false)) {
                inside = true;
                release.Wait(false);
            }
            return WORKER_PROC_NO_WISH;
        };
        CHILD_CHECK(WorkerProcAdd(proc));
        CHILD_CHECK(TestWaitUntil([] { return inside.load(); }));

        // The first sample takes the runs before the block; in the second
        // nothing has finished since.
        const uint32_t start = TimeGetMs();
        ThreadPoolSampleStats(start + 500);
        PerfSet(PERF_COMPUTE_LONGEST_RUN_MS, 77);
        ThreadPoolSampleStats(start + 1000);
        CHILD_CHECK(PerfGet(PERF_COMPUTE_THREADS_BUSY) == 1);
        CHILD_CHECK(PerfGet(PERF_COMPUTE_THREADS_BUSY_MAX) == 1);
        // The run in progress is not measured yet: the last value stays.
        CHILD_CHECK(PerfGet(PERF_COMPUTE_LONGEST_RUN_MS) == 77);

        // The thread counts as busy until the procedure has returned to the
        // pool, a moment after it leaves the block: sample until it is idle.
        release.Set();
        CHILD_CHECK(TestWaitUntil([start] {
            // Repeating the same time keeps every attempt inside the first minute, so the maximum
            // of 1 must survive until the busy count drops to 0.
            ThreadPoolSampleStats(start + 2000);
            return PerfGet(PERF_COMPUTE_THREADS_BUSY) == 0;
        }));
        CHILD_CHECK(PerfGet(PERF_COMPUTE_THREADS_BUSY_MAX) == 1);
        // A new minute starts from the busy count of its first sample.
        ThreadPoolSampleStats(start + 61000);
        CHILD_CHECK(PerfGet(PERF_COMPUTE_THREADS_BUSY_MAX) == 0);
    });
}

TEST_F(ThreadTest, WatchdogFindsAStalledWatchedThreadOncePerPeriod) {
    // Installed before the thread starts, so that its heartbeat and the times handed to the
    // watchdog belong to the same clock.
    CFakeClock clock(1000000);
    Blocker blocker;
    blocker.watch = true;
    CThread* thread = nullptr;
    ASSERT_TRUE(ThreadCreate(BlockingProc, &blocker, u"Stalling", &thread));
    ASSERT_TRUE(TestWaitUntil([&] { return blocker.id != 0 && thread->IsWatched(); }));
    const uint32_t start = thread->GetHeartbeat();
    // Holds the thread list lock only for the search. The returned pointer can be compared
    // afterwards because the test still owns a reference to the thread.
    auto find = [](uint32_t now) {
        CCriticalSectionScope scope(ThreadListGetLock());
        return WatchdogFindStalledThread(now);
    };
    // A stall needs strictly more than WATCHDOG_STALL_MS, and a find starts a new period. After
    // the find at S + 1, with S for that constant, the next is due beyond 2S + 1, which is why 2S
    // + 2 succeeds.
    EXPECT_EQ(find(start + WATCHDOG_STALL_MS), nullptr);
    EXPECT_EQ(find(start + WATCHDOG_STALL_MS + 1), thread);
    EXPECT_EQ(find(start + WATCHDOG_STALL_MS + 2), nullptr);
    EXPECT_EQ(find(start + 2 * WATCHDOG_STALL_MS + 2), thread);

    // Nothing stalls within 60 s of an error report.
    CFakeClock::SetMs(start + 3 * WATCHDOG_STALL_MS);
    ThreadNoteErrorReport();
    // The last find was at 2S + 2, more than S ago, so here it is the error report alone that
    // holds the watchdog back. The quiet time ends exactly at its full length, one millisecond
    // later.
    EXPECT_EQ(find(start + 3 * WATCHDOG_STALL_MS + WATCHDOG_QUIET_AFTER_REPORT_MS - 1), nullptr);
    EXPECT_EQ(find(start + 3 * WATCHDOG_STALL_MS + WATCHDOG_QUIET_AFTER_REPORT_MS), thread);

    blocker.release.Set();
    thread->StopAndWait();
    thread->Release();
}

// The stuck thread is never released, because the report ends the child with exit code 1. The
// empty pattern accepts any error output; the message itself is looked up in the report log, which
// the parent reads after the child has ended.
TEST_F(ThreadDeathTest, AStalledThreadIsReportedAsADeadlock) {
    EXPECT_EXIT(
        {
            Blocker blocker;
            CThread* thread = nullptr;
            ThreadCreate(BlockingProc, &blocker, u"Stuck", &thread);
            CCriticalSectionScope scope(ThreadListGetLock());
            ThreadReportThreads(thread);
        },
        testing::ExitedWithCode(1), "");
    EXPECT_NE(ReadReportLog().find("Fatal error (1): Deadlock"), std::string::npos) << ReadReportLog();
}

TEST_F(ThreadDeathTest, ShutdownRunsOnceWhenTwoThreadsAsk) {
    EXPECT_CHILD_SUCCEEDS({
        PlatformInit();
        static std::atomic<unsigned> seen{PLATFORM_STATE_NONE};
        std::thread other([] {
            // Whichever call comes second must not return before the first has finished, or the
            // state read next could still be an intermediate one.
            PlatformShutdown();
            seen = PlatformGetState();
        });
        PlatformShutdown();
        other.join();
        CHILD_CHECK(seen == PLATFORM_STATE_SHUT_DOWN);
        CHILD_CHECK(ThreadPoolGet(THREAD_POOL_COMPUTE) == nullptr);
        CLogCapture log;
        PlatformInit();
        CHILD_CHECK(Logged(log.Take(), "Error:PlatformInit: attempt to reinitialize after shutdown"));
        CHILD_CHECK(ThreadPoolGet(THREAD_POOL_COMPUTE) == nullptr);
    });
}

// PERF_COUNTERS is one past the last valid id, the smallest value the range check has to refuse.
TEST_F(ThreadDeathTest, PerformanceCounterIdsAreChecked) {
    EXPECT_ASSERTION(PerfGet(PERF_COUNTERS), "perf < arrsize(s_perfs)");
    EXPECT_GT(PerfGet(PERF_VIRTUAL_TOTAL_MB), PerfGet(PERF_VIRTUAL_USED_MB));
    EXPECT_GT(PerfGet(PERF_VIRTUAL_USED_MB), 0u);
}
