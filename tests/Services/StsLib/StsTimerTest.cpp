#include "Services/StsLib/StsTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/Services/StsLib/StsTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

class StsTimerTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        StsTimerInitialize();
    }
    void TearDown() override { StsTimerShutdown(); }

    // Just below the wrap of the 32-bit tick.
    CFakeClock m_clock{0xFFFFFFFFu - 250};
};

}  // namespace

TEST_F(StsTimerTest, KeepEarlierDecidesBetweenTheOldAndTheNewTime) {
    const struct {
        int32_t delay;
        bool keepEarlier;
        uint32_t firesAfter;  // ms from now
    } cases[] = {
        {0, true, 0},
        {10000, true, 5000},
        {10000, false, 10000},
        {2000, false, 2000},
        {STS_TASK_NEVER, true, 5000},
    };
    for (const auto& c : cases) {
        CTestTask task;
        StsTaskSchedule(&task, 5000, false);
        StsTaskSchedule(&task, c.delay, c.keepEarlier);
        if (c.firesAfter)
            StsTestAdvance(c.firesAfter - 1);
        else
            StsTestSettle();
        EXPECT_EQ(task.runs.load(), c.firesAfter ? 0 : 1) << c.delay << " " << c.keepEarlier;
        StsTestAdvance(c.firesAfter ? 2 : 20000);
        EXPECT_EQ(task.runs.load(), 1) << c.delay << " " << c.keepEarlier;
    }
    CTestTask cancelled;
    StsTaskSchedule(&cancelled, 100, false);
    StsTaskSchedule(&cancelled, STS_TASK_NEVER, false);
    StsTestAdvance(1000);
    EXPECT_EQ(cancelled.runs.load(), 0);
}

TEST_F(StsTimerTest, TasksRunInDueOrderAcrossTheClockWrapAndRepeatAsTheyAsk) {
    std::mutex lock;
    std::string order;
    auto note = [&](char name, int32_t next) {
        return [&, name, next] {
            std::lock_guard<std::mutex> guard(lock);
            order += name;
            return next;
        };
    };
    CTestTask late(note('c', STS_TASK_NEVER));    // due past the wrap
    CTestTask early(note('a', STS_TASK_NEVER));
    CTestTask periodic(note('b', 100));
    StsTaskSchedule(&late, 400, false);
    StsTaskSchedule(&early, 100, false);
    StsTaskSchedule(&periodic, 150, false);
    StsTestAdvance(200);
    EXPECT_EQ(order, "ab");
    // The periodic task ran at 200 and asked again 100 ms after its run.
    StsTestAdvance(99);
    EXPECT_EQ(order, "ab");
    StsTestAdvance(2);  // 301, past the wrap at 251
    EXPECT_EQ(order, "abb");
    StsTestAdvance(150);  // 451: 400 and 401 are due, in that order
    EXPECT_EQ(order, "abbcb");
    StsTaskSchedule(&periodic, STS_TASK_NEVER, false);
    StsTestAdvance(1000);
    EXPECT_EQ(order, "abbcb");
    EXPECT_EQ(late.runs.load(), 1);
}

TEST_F(StsTimerTest, ANegativeDelayIsTwoMinutesAndLoggedOnce) {
    CLogCapture log;
    std::atomic<int32_t> next{-5};
    CTestTask task([&] { return next.load(); });
    StsTaskSchedule(&task, -7, false);
    StsTestAdvance(STS_TASK_NEGATIVE_DELAY_MS - 1);
    EXPECT_EQ(task.runs.load(), 0);
    StsTestAdvance(2);
    EXPECT_EQ(task.runs.load(), 1);
    next.store(STS_TASK_NEVER);
    StsTestAdvance(STS_TASK_NEGATIVE_DELAY_MS);
    EXPECT_EQ(task.runs.load(), 2);
    int logged = 0;
    for (const std::string& line : log.Take())
        logged += line.find("Error:StsTimer: negative sleep from") == 0;
    EXPECT_EQ(logged, 1);
}

TEST_F(StsTimerTest, ATaskMayDestroyItselfInsideItsRun) {
    std::atomic<int> destroyed{0};
    struct SelfDestroying final : CStsTask {
        std::atomic<int>* destroyed;
        ~SelfDestroying() {
            StsTaskDestroyTimer(this);
            destroyed->fetch_add(1);
        }
        int32_t Run() override {
            delete this;
            return 1000;  // ignored: the task is gone
        }
    };
    for (int i = 0; i < 3; ++i) {
        auto* task = new SelfDestroying;
        task->destroyed = &destroyed;
        StsTaskSchedule(task, i * 10, false);
    }
    StsTestAdvance(100);
    EXPECT_EQ(destroyed.load(), 3);
    StsTestAdvance(5000);
}

TEST_F(StsTimerTest, DestroyingATaskWaitsForItsRunOnAnotherThread) {
    std::atomic<bool> inRun{false};
    std::atomic<bool> release{false};
    std::atomic<bool> destroyed{false};
    auto* task = new CTestTask([&] {
        inRun.store(true);
        while (!release.load())
            std::this_thread::yield();
        return 10;
    });
    StsTaskSchedule(task, 0, false);
    StsTimerWake();
    ASSERT_TRUE(TestWaitUntil([&] { return inRun.load(); }));
    std::thread destroyer([&] {
        delete task;
        destroyed.store(true);
    });
    // The destructor has marked the entry and waits: the run is not over.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(destroyed.load());
    release.store(true);
    destroyer.join();
    EXPECT_TRUE(destroyed.load());
    StsTestAdvance(100);
}

TEST_F(StsTimerTest, RunsOfScheduledTasksNeverOverlapWhileThreadsScheduleThem) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::vector<std::unique_ptr<CTestTask>> tasks;
    for (int i = 0; i < 8; ++i) {
        tasks.push_back(std::make_unique<CTestTask>([&] {
            if (inside.fetch_add(1))
                overlapped.store(true);
            inside.fetch_sub(1);
            return STS_TASK_NEVER;
        }));
    }
    std::vector<std::thread> schedulers;
    for (int t = 0; t < 4; ++t) {
        schedulers.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                StsTaskSchedule(tasks[(t * 2 + round) % tasks.size()].get(), round % 3, round % 2 != 0);
        });
    }
    for (std::thread& scheduler : schedulers)
        scheduler.join();
    StsTestAdvance(10);
    EXPECT_FALSE(overlapped.load());
    for (const auto& task : tasks)
        EXPECT_GE(task->runs.load(), 1);
}

TEST_F(StsTimerTest, RunNowRunsOnThePoolBesideTheSchedule) {
    CTestTask task;
    StsTaskSchedule(&task, 60000, false);
    StsTaskRunNow(&task);
    EXPECT_TRUE(TestWaitUntil([&] { return task.runs.load() == 1; }));
    StsTestAdvance(60001);
    EXPECT_EQ(task.runs.load(), 2);
}

TEST(StsTimerShutdownTest, ScheduledTasksOutliveTheTimersAndRunAfterARestart) {
    TestPlatformStartup();
    CFakeClock clock(1000);
    CTestTask task;
    StsTaskSchedule(&task, 10, false);  // before the timers run: queued only
    StsTimerInitialize();
    StsTestAdvance(20);
    EXPECT_EQ(task.runs.load(), 1);
    StsTaskSchedule(&task, 10, false);
    StsTimerShutdown();
    EXPECT_FALSE(StsTimerIsEnabled());
    CFakeClock::AdvanceMs(100);
    EXPECT_EQ(task.runs.load(), 1);
    StsTimerInitialize();
    StsTaskSchedule(&task, 0, false);
    StsTestSettle();
    EXPECT_EQ(task.runs.load(), 2);
    StsTimerShutdown();
}
