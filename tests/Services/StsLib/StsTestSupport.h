#pragma once
// What the STS library's tests share: tasks made of lambdas, a way to let
// the timer catch up with a clock set by hand, and a fixture that runs the
// library in console mode.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <string>
#include <thread>

#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsTimer.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestPlatform.h"

// A task whose run is a lambda; it counts its runs.
class CTestTask final : public CStsTask {
public:
    explicit CTestTask(std::function<int32_t()> run = [] { return STS_TASK_NEVER; }) : m_run(std::move(run)) {}
    ~CTestTask() { StsTaskDestroyTimer(this); }
    int32_t Run() override {
        const int32_t next = m_run();
        runs.fetch_add(1);
        return next;
    }
    std::atomic<int> runs{0};

private:
    std::function<int32_t()> m_run;
};

// Lets the timer run every task due before the clock's present time: a
// marker due now runs after all of them (tasks due at the very same
// millisecond may run on either side of it).
inline void StsTestSettle() {
    std::atomic<bool> reached{false};
    CTestTask marker([&] {
        reached.store(true);
        return STS_TASK_NEVER;
    });
    StsTaskSchedule(&marker, 0, false);
    StsTimerWake();
    EXPECT_TRUE(TestWaitUntil([&] { return reached.load(); }));
}

inline void StsTestAdvance(uint32_t ms) {
    CFakeClock::AdvanceMs(ms);
    StsTestSettle();
}

// Shuts the library down; a clock set by hand moves on meanwhile, so that
// the stages' 10 ms waits pass.
inline void StsTestShutdown() {
    std::atomic<bool> done{false};
    std::thread ticker([&] {
        while (!done.load()) {
            CFakeClock::AdvanceMs(10);
            StsTimerWake();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    StsAppShutdown();
    done.store(true);
    ticker.join();
    StsAppReset();
}

// The library started in console mode for one test and shut down after it.
class StsConsoleFixture : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        StsAppStartConsole(u"Vl");
    }
    void TearDown() override { StsTestShutdown(); }
};
