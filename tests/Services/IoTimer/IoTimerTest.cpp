/*
 * Checks when timer procedures run, how their return value sets the next run, and what destroying
 * a timer guarantees. Most tests share a counter that the timer procedure and the delete callback
 * update while the test polls it.
 */
#include "Services/IoTimer/IoTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

struct Counter {
    // Atomic because the test reads it while the timer procedure may be writing.
    std::atomic<int> calls{0};
    std::atomic<int> deleted{0};
    int32_t delay = IO_TIMER_NEVER;
    int stopAfter = 1;
};

// The return value is the delay until the next run. With a delay of 0 and a stop at 5, calls 1 to
// 4 ask to run again at once and the fifth returns "never".
int32_t Count(void* param) {
    auto* counter = static_cast<Counter*>(param);
    const int calls = ++counter->calls;
    return calls >= counter->stopAfter ? IO_TIMER_NEVER : counter->delay;
}

void Deleted(void* param) { ++static_cast<Counter*>(param)->deleted; }

class IoTimerTest : public TestPlatformFixture {};

}  // namespace

TEST_F(IoTimerTest, AProcedureReturningZeroRunsAgainAtOnce) {
    Counter counter;
    counter.delay = 0;
    counter.stopAfter = 5;
    IoTimer* timer = nullptr;
    IoTimerCreate(&timer, &Count, 0, "again", &counter);
    ASSERT_TRUE(TestWaitUntil([&] { return counter.calls == 5; }));
    IoTimerDestroyEx(timer, &Deleted);
    ASSERT_TRUE(TestWaitUntil([&] { return counter.deleted == 1; }));
    EXPECT_EQ(counter.calls, 5);
}

TEST_F(IoTimerTest, ATimerCreatedUnscheduledNeverRuns) {
    Counter counter;
    IoTimer* timer = nullptr;
    IoTimerCreate(&timer, &Count, IO_TIMER_NEVER, "idle", &counter);
    // A later timer runs; the idle one, queued nowhere, does not.
    Counter other;
    IoTimer* second = nullptr;
    IoTimerCreate(&second, &Count, 1, "other", &other);
    ASSERT_TRUE(TestWaitUntil([&] { return other.calls == 1; }));
    // The second timer has run by now, so the timer code was active and had its chance to start
    // the idle one.
    EXPECT_EQ(counter.calls, 0);
    IoTimerDestroyEx(timer, &Deleted);
    IoTimerDestroy(second, true);
    ASSERT_TRUE(TestWaitUntil([&] { return counter.deleted == 1; }));
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(IoTimerTest, ANegativeDelayIsLoggedOnceAndTakenAsTwoMinutes) {
    CLogCapture log;
    Counter counter;
    counter.delay = -5;
    // High enough that the first call returns the negative delay instead of "never".
    counter.stopAfter = 1000;
    IoTimer* timer = nullptr;
    IoTimerCreate(&timer, &Count, 0, "negative", &counter);
    ASSERT_TRUE(TestWaitUntil([&] { return counter.calls == 1; }));
    // Had the negative delay been taken as zero, further calls would show up within this pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(counter.calls, 1);  // rescheduled 120000 ms later
    IoTimerDestroy(timer, true);
    int lines = 0;
    for (const std::string& line : CLogCapture::Take())
        lines += line.rfind("Error:ExeTimer: negative sleep from negative(", 0) == 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(IoTimerTest, DestroyWithWaitReturnsOnlyOnceTheProcedureEnded) {
    // Static so that the lambda can use them without a capture, which it needs to convert to a
    // plain function pointer.
    static std::atomic<bool> inside{false};
    static std::atomic<bool> finished{false};
    IoTimer* timer = nullptr;
    IoTimerCreate(
        &timer,
        [](void*) -> int32_t {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
            return IO_TIMER_NEVER;
        },
        0, "slow", nullptr);
    // Makes sure the procedure is in the middle of its 100 ms sleep when the timer is destroyed.
    // Otherwise the destroy could come before the run and prove nothing about waiting.
    ASSERT_TRUE(TestWaitUntil([&] { return inside.load(); }));
    IoTimerDestroy(timer, true);
    EXPECT_TRUE(finished.load());
}
