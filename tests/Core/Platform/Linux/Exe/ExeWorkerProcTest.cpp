/*
 * Checks the list of worker procedures: adding, removing, the order of a run and the wait it
 * returns. The first tests call WorkerProcRun themselves and read the order from s_calls, where
 * each named procedure leaves its own number. The last one lets several threads change the list
 * while another runs it.
 */
#include "Core/Platform/Common/WorkerProc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "tests/Support/TestPlatform.h"

namespace {

// Shared by the whole program and unlocked; the procedures of the many-thread test leave it alone.
std::vector<int> s_calls;

uint32_t ProcA(unsigned) {
    s_calls.push_back(0);
    return 50;
}
uint32_t ProcB(unsigned) {
    s_calls.push_back(1);
    return 20;
}
uint32_t ProcC(unsigned) {
    s_calls.push_back(2);
    return WORKER_PROC_NO_WISH;
}
// Removes itself while the run that called it is still going through the list.
uint32_t SelfRemoving(unsigned) {
    s_calls.push_back(3);
    WorkerProcRemove(SelfRemoving);
    return WORKER_PROC_NO_WISH;
}

class WorkerProcTest : public testing::Test {
protected:
    void SetUp() override {
        TestPlatformStartup();
        s_calls.clear();
    }
};

}  // namespace

// Procedures are added in an order unlike that of their names, and a second add of ProcA is
// refused. Waits of 50, 20 and WORKER_PROC_NO_WISH give 20; an empty list gives
// WORKER_PROC_NO_WISH.
TEST_F(WorkerProcTest, RunsEachProcedureOnceInAddressOrderAndReturnsTheLeastWait) {
    EXPECT_EQ(WorkerProcRun(1), WORKER_PROC_NO_WISH);

    WorkerProcFn procs[] = {ProcC, ProcA, ProcB};
    for (WorkerProcFn proc : procs)
        EXPECT_TRUE(WorkerProcAdd(proc));
    EXPECT_FALSE(WorkerProcAdd(ProcA));

    EXPECT_EQ(WorkerProcRun(1), 20u);
    // Where the linker puts the functions is not fixed, so the expected order is worked out from
    // their addresses at run time.
    std::vector<std::pair<uintptr_t, int>> byAddress = {
        {reinterpret_cast<uintptr_t>(ProcA), 0}, {reinterpret_cast<uintptr_t>(ProcB), 1},
        {reinterpret_cast<uintptr_t>(ProcC), 2}};
    std::sort(byAddress.begin(), byAddress.end());
    std::vector<int> expected;
    for (const auto& entry : byAddress)
        expected.push_back(entry.second);
    EXPECT_EQ(s_calls, expected);

    for (WorkerProcFn proc : procs)
        EXPECT_TRUE(WorkerProcRemove(proc));
    EXPECT_FALSE(WorkerProcRemove(ProcA));
    s_calls.clear();
    EXPECT_EQ(WorkerProcRun(1), WORKER_PROC_NO_WISH);
    EXPECT_TRUE(s_calls.empty());
}

TEST_F(WorkerProcTest, AProcedureThatRemovesItselfIsNotCalledAgain) {
    ASSERT_TRUE(WorkerProcAdd(SelfRemoving));
    // The first run records 3 and empties the list, so the second adds nothing and the later
    // remove finds nothing.
    WorkerProcRun(1);
    WorkerProcRun(1);
    EXPECT_EQ(s_calls, std::vector<int>{3});
    EXPECT_FALSE(WorkerProcRemove(SelfRemoving));
}

TEST_F(WorkerProcTest, AddRemoveAndRunOverlapOnManyThreads) {
    // Each thread adds and removes its own procedures while others run the
    // list; every add is matched by a remove and nothing is left over.
    static uint32_t (*const procs[])(unsigned) = {
        [](unsigned) -> uint32_t { return 1; }, [](unsigned) -> uint32_t { return 2; },
        [](unsigned) -> uint32_t { return 3; }, [](unsigned) -> uint32_t { return 4; },
        [](unsigned) -> uint32_t { return 5; }, [](unsigned) -> uint32_t { return 6; },
    };
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                // Thread t owns entries 2t and 2t + 1 and alternates between them: thread 1 uses 2
                // and 3. No two threads share a procedure, so a refused add or remove is a real
                // failure.
                WorkerProcFn proc = procs[t * 2 + (i & 1)];
                if (!WorkerProcAdd(proc) || !WorkerProcRemove(proc))
                    ++failures;
            }
        });
    }
    std::thread runner([&] {
        while (!stop)
            WorkerProcRun(1);
    });
    for (std::thread& thread : threads)
        thread.join();
    // Set only after the adding threads are done, so that runs overlap their work to the end.
    stop = true;
    runner.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(WorkerProcRun(1), WORKER_PROC_NO_WISH);
}
