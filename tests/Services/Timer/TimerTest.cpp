/*
 * Drives the timer service with a fake clock and checks when callbacks run, how their results
 * schedule them again, and how deletion and shutdown end them. Callbacks run on the timer thread
 * while the test thread moves the clock, so Advance follows its move with Settle, which blocks
 * until a marker timer has fired. CTestCallback counts calls and releases in atomics and appends
 * to a shared trace under a lock. A timer has to be deleted before its callback, a local of the
 * test, leaves the scope.
 */
#include "Services/Timer/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Sync.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Every firing, as "label@ms", in order.
std::mutex s_traceLock;
std::vector<std::string> s_trace;

// Swapping leaves the shared list empty, so a call returns the firings since the previous one.
std::vector<std::string> TakeTrace() {
    std::lock_guard<std::mutex> lock(s_traceLock);
    std::vector<std::string> trace;
    trace.swap(s_trace);
    return trace;
}

class CTestCallback final : public ITimerCallback {
public:
    explicit CTestCallback(std::string label, std::function<int32_t()> next = nullptr)
        : m_label(std::move(label)), m_next(std::move(next)) {}

    // The trace lock ends before m_next runs, so a callback that blocks there doesn't hold up
    // TakeTrace. Without m_next the timer isn't scheduled again.
    int32_t OnTimer() override {
        {
            std::lock_guard<std::mutex> lock(s_traceLock);
            s_trace.push_back(m_label + "@" + std::to_string(CFakeClock::Ms()));
        }
        ++calls;
        return m_next ? m_next() : TIMER_NEVER;
    }
    // Only counts: the callbacks are locals of the tests, so nothing is freed here.
    void Release() override { ++releases; }

    std::atomic<int> calls{0};
    std::atomic<int> releases{0};

private:
    std::string m_label;
    std::function<int32_t()> m_next;
};

// Lets the timer thread catch up with the clock: every timer due before now
// has fired when this returns (a marker due now fires after them).
void Settle() {
    std::atomic<bool> reached{false};
    struct Marker final : ITimerCallback {
        // A local struct can't use the enclosing function's local variables, hence the pointer.
        std::atomic<bool>* reached;
        int32_t OnTimer() override {
            reached->store(true);
            return TIMER_NEVER;
        }
        void Release() override {}
    } marker;
    marker.reached = &reached;
    CTimer* timer = nullptr;
    TimerCreate(&marker, 0, &timer);
    TimerWake();
    EXPECT_TRUE(TestWaitUntil([&] { return reached.load(); }));
    // marker and reached live in this stack frame, so the timer has to be deleted before
    // returning; Delete waits out a call that is still running.
    timer->Delete();
    timer->Release();
}

void Advance(uint32_t ms) {
    // One jump: timers due at different moments inside it fire afterwards and record the same end
    // time.
    CFakeClock::AdvanceMs(ms);
    Settle();
}

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        TakeTrace();
    }
    // Starts just below the wrap of the 32-bit clock.
    CFakeClock m_clock{0xFFFFFFFFu - 250};
    // This is 4294967045, so the clock reads 0 after 251 ms, and an offset of 699 in At gives 448.
    const uint32_t m_start = 0xFFFFFFFFu - 250;

    std::string At(const char* label, uint32_t offset) const {
        return std::string(label) + "@" + std::to_string(static_cast<uint32_t>(m_start + offset));
    }
};

void Drop(CTimer* timer) {
    timer->Delete();
    timer->Release();
}

using Trace = std::vector<std::string>;

}  // namespace

TEST_F(TimerTest, TimersFireInDueOrderAcrossTheClockWrap) {
    CTestCallback a("a"), b("b"), c("c"), d("d"), e("e");
    CTimer *ta, *tb, *tc, *td, *te;
    TimerCreate(&a, 600, &ta);
    TimerCreate(&b, 100, &tb);
    TimerCreate(&c, 400, &tc);
    TimerCreate(&d, 250, &td);  // due at 0, just past the wrap
    TimerCreate(&e, 10, &te);
    Advance(99);
    EXPECT_EQ(TakeTrace(), Trace{At("e", 99)});
    // The due values are 4294967145 for b, 149 for c and 349 for a, so a plain numeric order would
    // wrongly put c and a before b.
    Advance(600);
    EXPECT_EQ(TakeTrace(), (Trace{At("b", 699), At("d", 699), At("c", 699), At("a", 699)}));
    for (CTimer* timer : {ta, tb, tc, td, te})
        Drop(timer);
    EXPECT_EQ(a.releases.load() + b.releases.load() + c.releases.load() + d.releases.load() + e.releases.load(), 5);
}

TEST_F(TimerTest, CallbacksRescheduleByTheirResult) {
    int zeroes = 0;
    CTestCallback periodic("p", [] { return 100; });
    // Returns 0 twice and then TIMER_NEVER, which makes three calls.
    CTestCallback again("z", [&zeroes] { return zeroes++ < 2 ? 0 : TIMER_NEVER; });
    CTimer *tp, *tz;
    TimerCreate(&periodic, 100, &tp);
    TimerCreate(&again, 0, &tz);
    Settle();
    EXPECT_EQ(again.calls.load(), 3);  // 0 runs it again at once, the clock unmoved
    for (int i = 1; i <= 3; ++i) {
        // Steps of 99 ms and 1 ms bracket the due time: a period one millisecond short or long
        // would fail one of the two checks.
        Advance(99);
        EXPECT_EQ(periodic.calls.load(), i - 1);
        Advance(1);
        EXPECT_EQ(periodic.calls.load(), i);
    }
    Drop(tp);
    Drop(tz);
}

TEST_F(TimerTest, ASetFromInsideTheCallbackAndItsResultKeepTheEarlier) {
    const struct {
        int32_t set;
        int32_t result;
        uint32_t next;
    } cases[] = {{300, 100, 100}, {50, 100, 50}, {TIMER_NEVER, 70, 70}};
    for (const auto& c : cases) {
        CTimer* timer = nullptr;
        // Captures timer by reference because TimerCreate fills it in later. The clock stands
        // still until Advance, so the 10 ms can't run out before that.
        CTestCallback callback("s", [&] {
            if (c.set != TIMER_NEVER)
                timer->Set(c.set, false);
            return c.result;
        });
        TimerCreate(&callback, 10, &timer);
        Advance(10);
        ASSERT_EQ(callback.calls.load(), 1);
        // With 300 set and 100 returned, the second call comes at 100: nothing yet after 99 ms,
        // then one more millisecond brings it.
        Advance(c.next - 1);
        EXPECT_EQ(callback.calls.load(), 1) << c.set << "/" << c.result;
        Advance(1);
        EXPECT_EQ(callback.calls.load(), 2) << c.set << "/" << c.result;
        Drop(timer);
    }
}

TEST_F(TimerTest, SetSchedulesUnschedulesAndKeepsEarlierTimes) {
    CTestCallback callback("t");
    CTimer* timer;
    TimerCreate(&callback, TIMER_NEVER, &timer);
    Advance(10000);
    EXPECT_EQ(callback.calls.load(), 0);  // never until set

    // With false the new delay replaces the old one; with true it can only bring the due time
    // forward.
    timer->Set(50, false);
    timer->Set(TIMER_NEVER, true);  // does nothing
    timer->Set(200, true);          // already due earlier: stays at 50
    Advance(50);
    EXPECT_EQ(callback.calls.load(), 1);

    timer->Set(30, false);
    timer->Set(TIMER_NEVER, false);  // unscheduled
    Advance(100);
    EXPECT_EQ(callback.calls.load(), 1);

    timer->Set(300, false);
    timer->Set(100, true);  // earlier: taken
    Advance(100);
    EXPECT_EQ(callback.calls.load(), 2);
    Drop(timer);
}

TEST_F(TimerTest, NegativeDelaysAreLoggedOnceAndWaitTwoMinutes) {
    CLogCapture log;
    CTestCallback callback("n", [] { return -7; });
    CTimer* timer;
    TimerCreate(&callback, TIMER_NEVER, &timer);
    // Two negative delays leave one log line, and the timer waits TIMER_NEGATIVE_DELAY_MS instead
    // of firing at once.
    timer->Set(-5, false);
    timer->Set(-5, false);
    std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Error:Timer: negative sleep from ", 0), 0u) << lines[0];
    Advance(TIMER_NEGATIVE_DELAY_MS - 1);
    EXPECT_EQ(callback.calls.load(), 0);
    Advance(1);
    EXPECT_EQ(callback.calls.load(), 1);  // returned -7: reported already, 120000 again
    Advance(TIMER_NEGATIVE_DELAY_MS);
    EXPECT_EQ(callback.calls.load(), 2);
    EXPECT_TRUE(CLogCapture::Take().empty());
    Drop(timer);
}

TEST_F(TimerTest, DeleteWaitsForARunningCallback) {
    CEvent gate(false, false);
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    CTestCallback callback("slow", [&] {
        entered.store(true);
        gate.Wait(false);
        finished.store(true);
        return 10;
    });
    CTimer* timer;
    TimerCreate(&callback, 5, &timer);
    timer->AddRef();  // another holder
    // Moves the clock without Settle, whose marker could not fire while this callback holds the
    // timer thread.
    CFakeClock::AdvanceMs(5);
    TimerWake();
    ASSERT_TRUE(TestWaitUntil([&] { return entered.load(); }));

    std::atomic<bool> deleted{false};
    bool finishedWhenDeleted = false;
    // Delete blocks until the callback returns, so it needs its own thread; this one has to open
    // the gate.
    std::thread deleter([&] {
        timer->Delete();
        finishedWhenDeleted = finished.load();
        deleted.store(true);
    });
    // A nonzero delete id shows that Delete has begun, which gives the next check, that it hasn't
    // returned, its meaning.
    ASSERT_TRUE(TestWaitUntil([&] { return timer->GetDeleteId() != 0; }));
    EXPECT_FALSE(deleted.load());
    gate.Set();
    deleter.join();
    EXPECT_TRUE(finishedWhenDeleted);
    // Delete releases the callback although two references to the timer remain.
    EXPECT_EQ(callback.releases.load(), 1);

    Advance(1000);
    EXPECT_EQ(callback.calls.load(), 1);  // never again, though a reference remains
    EXPECT_EQ(timer->GetRefCount(), 2u);
    timer->Release();
    timer->Release();
}

TEST_F(TimerTest, TheLastReleaseInsideItsOwnCallbackDeletesTheTimer) {
    CTimer* timer = nullptr;
    CTestCallback callback("self", [&timer] {
        timer->Release();
        return 10;  // ignored: the timer is going
    });
    TimerCreate(&callback, 1, &timer);
    Advance(1);
    // The callback gave up the one reference, so there is no Drop here; the callback object must
    // stay in scope until its release has been counted.
    ASSERT_TRUE(TestWaitUntil([&] { return callback.releases.load() == 1; }));
    Advance(100);
    EXPECT_EQ(callback.calls.load(), 1);
}

TEST(TimerShutdownTest, ThePlatformShutdownStopsTheThreadAndDeletionRunsOnTheCaller) {
    // Runs in a child process, as shutting the platform down here would affect the other tests.
    EXPECT_CHILD_SUCCEEDS({
        PlatformInit();
        CFakeClock clock(1000);
        CTestCallback early("early");
        CTimer* timer = nullptr;
        TimerCreate(&early, 50, &timer);
        PlatformShutdown();  // runs the timer service's exit callback
        CFakeClock::AdvanceMs(100);
        CTestCallback late("late");
        CTimer* lateTimer = nullptr;
        TimerCreate(&late, 0, &lateTimer);  // no thread starts again
        CHILD_CHECK(early.calls.load() == 0 && late.calls.load() == 0);
        timer->Delete();
        CHILD_CHECK(early.releases.load() == 1);
        timer->Release();
        lateTimer->Release();  // the last reference: released at once
        CHILD_CHECK(late.releases.load() == 1);
    });
}

// The module stops with its start-up's exit (a test's, or a program started
// twice in one process): a timer made after that runs on a new thread.
TEST_F(TimerTest, ATimerMadeAfterTheModuleStoppedStillFires) {
    CTestCallback before("before"), after("after");
    CTimer* first;
    TimerCreate(&before, 10, &first);
    Advance(10);
    EXPECT_EQ(TakeTrace(), Trace{At("before", 10)});
    Drop(first);
    // Unlike the platform shutdown above, stopping the module alone lets a later TimerCreate start
    // a thread again.
    TimerShutdown();
    CTimer* second;
    TimerCreate(&after, 10, &second);
    Advance(10);
    EXPECT_EQ(TakeTrace(), Trace{At("after", 20)});
    Drop(second);
}
