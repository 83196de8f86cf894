#include "Services/JobManager/JobManager.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Thread.h"
#include "tests/Services/JobManager/HeapCounter.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

namespace {

struct Mode {
    unsigned threads;
    bool useLock;
};

std::string ModeName(const testing::TestParamInfo<Mode>& info) {
    return std::to_string(info.param.threads) + (info.param.useLock ? "ThreadsLocked" : "ThreadsLockFree");
}

void StartManager(const Mode& mode) {
    TestPlatformStartup();
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = mode.threads;
    setup.useLock = mode.useLock;
    JmStartup(&setup);
}

// A job that holds its worker until the test opens the gate.
struct Gate {
    CEvent open{false, false};
    std::atomic<bool> entered{false};
};

void GateProc(JmJob* job) {
    Gate* gate = *job->Data<Gate*>();
    gate->entered.store(true);
    gate->open.Wait(false);
}

JmJob* NewJob(JmJobProc proc, uint32_t priority) {
    JmJob* job = JmJobAlloc();
    job->header.proc = proc;
    job->header.priority = priority;
    job->header.group = nullptr;
    job->header.next = nullptr;
    return job;
}

// Starts a gate job in a group of its own and returns once a worker holds it.
JmGroup* CloseGate(Gate* gate) {
    JmGroup* group = JmGroupCreate();
    JmJob* job = NewJob(GateProc, 2);
    *job->Data<Gate*>() = gate;
    JmGroupAddJob(group, job);
    EXPECT_TRUE(TestWaitUntil([gate] { return gate->entered.load(); }));
    return group;
}

void OpenGate(Gate* gate, JmGroup* group) {
    JmJob* job = AtomicLoad(&group->jobs);  // the gate job, its group's one
    gate->open.Set();
    JmGroupWaitAndFree(group);
    // Its record too: a manager with no record out releases its lists at
    // shutdown, as the program's does.
    JmJobFree(job);
}

// Notes its label in a shared trace.
struct TraceJob {
    std::mutex* lock;
    std::vector<char>* trace;
    std::atomic<int>* done;
    char label;
};

void TraceProc(JmJob* job) {
    TraceJob* data = job->Data<TraceJob>();
    {
        std::lock_guard<std::mutex> guard(*data->lock);
        data->trace->push_back(data->label);
    }
    data->done->fetch_add(1);
}

class JobManagerTest : public testing::TestWithParam<Mode> {
protected:
    void SetUp() override { StartManager(GetParam()); }
    void TearDown() override { JmShutdown(); }
};

// One worker, which a gate job can hold: queue order and stale entries show.
using JobManagerOneWorkerTest = JobManagerTest;

// ---- Sorting in stages: the yardstick ----

struct SortTask {
    int32_t* data;
    size_t count;
};

struct MergeTask {
    const int32_t* source;
    int32_t* target;
    size_t left;
    size_t right;
};

void SortProc(JmJob* job) {
    SortTask* task = job->Data<SortTask>();
    std::sort(task->data, task->data + task->count);
}

void MergeProc(JmJob* job) {
    MergeTask* task = job->Data<MergeTask>();
    const int32_t* middle = task->source + task->left;
    std::merge(task->source, middle, middle, middle + task->right, task->target);
}

// Sorts in chunks, then merges pairs level by level with a barrier between
// levels, back and forth between the two buffers. Allocates nothing itself:
// the job list lives on the stack.
void ParallelSort(std::vector<int32_t>* values, std::vector<int32_t>* scratch, unsigned chunks) {
    constexpr unsigned MAX_JOBS = 256;
    ASSERT_LT(2 * chunks, MAX_JOBS);
    JmJob* jobs[MAX_JOBS];
    unsigned used = 0;
    const size_t count = values->size();
    const size_t chunk = count / chunks;
    JmGroup* group = JmGroupCreate();
    for (unsigned i = 0; i < chunks; ++i) {
        JmJob* job = NewJob(SortProc, 0);
        *job->Data<SortTask>() = {values->data() + i * chunk, i + 1 == chunks ? count - i * chunk : chunk};
        JmGroupAddJob(group, job);
        jobs[used++] = job;
    }
    int32_t* source = values->data();
    int32_t* target = scratch->data();
    for (size_t width = chunk; width < count; width *= 2) {
        JmGroupAddBarrier(group);
        for (size_t start = 0; start < count; start += 2 * width) {
            const size_t left = std::min(width, count - start);
            const size_t right = std::min(width, count - start - left);
            JmJob* job = NewJob(MergeProc, 1);
            *job->Data<MergeTask>() = {source + start, target + start, left, right};
            JmGroupAddJob(group, job);
            jobs[used++] = job;
        }
        std::swap(source, target);
    }
    JmGroupWaitAndFree(group);
    for (unsigned i = 0; i < used; ++i)
        JmJobFree(jobs[i]);
    if (source != values->data())
        std::copy(source, source + count, values->data());
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Modes, JobManagerTest, testing::Values(Mode{4, false}, Mode{4, true}), ModeName);
INSTANTIATE_TEST_SUITE_P(Modes, JobManagerOneWorkerTest, testing::Values(Mode{1, false}, Mode{1, true}), ModeName);

TEST(JobManager, DefaultWorkerCounts) {
    const struct {
        unsigned logical;
        unsigned cores;
        unsigned workers;
    } cases[] = {{8, 4, 6}, {4, 4, 3}, {1, 1, 1}, {2, 1, 1}, {2, 2, 1}, {16, 8, 14}, {3, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(JmCalcDefaultThreadCount(c.logical, c.cores), c.workers) << c.logical << "/" << c.cores;
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    unsigned logical = 0;
    PlatformGetProcessorTopology(&logical);
    EXPECT_GE(setup.jobThreads, 1u);
    EXPECT_LE(setup.jobThreads, logical);
    EXPECT_EQ(setup.size, sizeof(JmSetupData));
    EXPECT_EQ(setup.preallocJobs, 2048u);
    EXPECT_EQ(setup.preallocGroups, 1024u);
    EXPECT_EQ(setup.useLock, 0u);
    EXPECT_EQ(JmGetThreadCount(), 0u);
}

TEST_P(JobManagerTest, SortMatchesTheStandardSortWithoutHeapTrafficOnceWarm) {
    std::mt19937 random(99);
    std::vector<int32_t> input(1 << 21);
    for (int32_t& v : input)
        v = static_cast<int32_t>(random());
    std::vector<int32_t> expected = input;
    std::sort(expected.begin(), expected.end());

    std::vector<int32_t> values = input;
    std::vector<int32_t> scratch(values.size());
    ParallelSort(&values, &scratch, 64);  // warm-up
    EXPECT_EQ(values, expected);

    // This thread and the workers: what the sort runs on.
    std::vector<uint64_t> threads{ThreadGetCurrentId()};
    {
        CCriticalSectionScope scope(ThreadListGetLock());
        for (CThread* thread = ThreadListGet().Head(); thread; thread = ThreadListGet().Next(thread)) {
            if (StrCmp(thread->GetName(), u"JobWorker_", 10) == 0)
                threads.push_back(thread->GetThreadId());
        }
    }
    ASSERT_EQ(threads.size(), GetParam().threads + 1);

    values = input;
    const JmRecordCounts before = JmGetRecordCounts();
    HeapCounterStart(threads.data(), static_cast<unsigned>(threads.size()));
    ParallelSort(&values, &scratch, 64);
    const uint64_t allocations = HeapCounterStop();
    EXPECT_EQ(allocations, 0u);
    HeapCounterStart(threads.data(), 1);  // the counter itself sees this thread's blocks
    MEM_FREE(MEM_ALLOC(64, MemCategoryGetJobs()));
    EXPECT_EQ(HeapCounterStop(), 1u);
    const JmRecordCounts after = JmGetRecordCounts();
    EXPECT_EQ(after.jobs, before.jobs);
    EXPECT_EQ(after.groups, before.groups);
    EXPECT_EQ(after.nodes, before.nodes);
    EXPECT_EQ(values, expected);
}

TEST_P(JobManagerTest, EmptyGroupsAndBarriersWithoutJobs) {
    JmGroup* group = JmGroupCreate();
    JmGroupAddBarrier(group);
    EXPECT_EQ(group->subGroup, nullptr);
    JmGroupWait(group);
    EXPECT_EQ(group->jobCount, 1u);
    EXPECT_EQ(group->pendingCount, 1u);

    std::atomic<int> done{0};
    std::mutex lock;
    std::vector<char> trace;
    for (int round = 0; round < 3; ++round) {  // reusable after every wait
        JmJob* job = NewJob(TraceProc, 0);
        *job->Data<TraceJob>() = {&lock, &trace, &done, 'x'};
        JmGroupAddJob(group, job);
        JmGroupWait(group);
        JmJobFree(job);
    }
    EXPECT_EQ(done.load(), 3);
    JmGroupWaitAndFree(group);
}

// Group records a thread keeps for its next group go back when the thread
// ends and when it shuts the manager down: threads that come and go, and
// restarts, make no new records.
TEST_P(JobManagerTest, GroupRecordsComeBackFromEndedThreadsAndRestarts) {
    JmGroupWaitAndFree(JmGroupCreate());
    const unsigned before = JmGetRecordCounts().groups;
    for (int i = 0; i < 1100; ++i) {  // more threads than records made at start
        std::thread thread([] {
            JmGroup* group = JmGroupCreate();
            JmGroup* second = JmGroupCreate();
            JmGroupWaitAndFree(group);
            JmGroupWaitAndFree(second);
        });
        thread.join();
    }
    EXPECT_EQ(JmGetRecordCounts().groups, before);
    JmShutdown();
    StartManager(GetParam());
    JmGroupWaitAndFree(JmGroupCreate());
    EXPECT_EQ(JmGetRecordCounts().groups, before);
}

TEST_P(JobManagerOneWorkerTest, PriorityTwoFirstAndFirstInFirstOutWithinOne) {
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    std::atomic<int> done{0};
    std::mutex lock;
    std::vector<char> trace;
    JmGroup* group = JmGroupCreate();
    const std::pair<char, uint32_t> jobs[] = {{'a', 0}, {'b', 1}, {'c', 2}, {'d', 0}, {'e', 2}, {'f', 1}};
    std::vector<JmJob*> records;
    for (const auto& [label, priority] : jobs) {
        JmJob* job = NewJob(TraceProc, priority);
        *job->Data<TraceJob>() = {&lock, &trace, &done, label};
        JmGroupAddJob(group, job);
        records.push_back(job);
    }
    gate.open.Set();
    ASSERT_TRUE(TestWaitUntil([&] { return done.load() == 6; }));  // the worker alone ran them
    JmGroupWaitAndFree(group);
    OpenGate(&gate, gateGroup);
    EXPECT_EQ(std::string(trace.begin(), trace.end()), "cebfad");
    for (JmJob* job : records)
        JmJobFree(job);
}

namespace {

struct StageJob {
    std::atomic<int>* firstDone;
    std::atomic<int>* early;
    std::atomic<int>* secondDone;
    Gate* gate;
    int firstCount;
};

void FirstStageProc(JmJob* job) {
    StageJob* data = job->Data<StageJob>();
    data->gate->open.Wait(false);
    data->firstDone->fetch_add(1);
}

void SecondStageProc(JmJob* job) {
    StageJob* data = job->Data<StageJob>();
    if (data->firstDone->load() != data->firstCount)
        data->early->fetch_add(1);
    data->secondDone->fetch_add(1);
}

}  // namespace

TEST_P(JobManagerTest, JobsAfterABarrierWaitForEveryEarlierJob) {
    for (int round = 0; round < 20; ++round) {
        Gate gate;
        std::atomic<int> firstDone{0}, early{0}, secondDone{0};
        JmGroup* group = JmGroupCreate();
        std::vector<JmJob*> records;
        const StageJob data{&firstDone, &early, &secondDone, &gate, 2};
        for (int i = 0; i < 2; ++i) {
            JmJob* job = NewJob(FirstStageProc, 0);
            *job->Data<StageJob>() = data;
            JmGroupAddJob(group, job);
            records.push_back(job);
        }
        JmGroupAddBarrier(group);
        for (int i = 0; i < 6; ++i) {
            JmJob* job = NewJob(SecondStageProc, 2);  // more urgent, and workers idle
            *job->Data<StageJob>() = data;
            JmGroupAddJob(group, job);
            records.push_back(job);
        }
        // Two of the four workers are idle: had the barrier leaked, they would
        // start the second stage before the gate opens.
        gate.open.Set();
        JmGroupWaitAndFree(group);
        EXPECT_EQ(early.load(), 0);
        EXPECT_EQ(secondDone.load(), 6);
        for (JmJob* job : records)
            JmJobFree(job);
    }
}

TEST_P(JobManagerTest, ABarrierAfterFinishedJobsActivatesAtOnce) {
    std::atomic<int> done{0};
    std::mutex lock;
    std::vector<char> trace;
    JmGroup* group = JmGroupCreate();
    JmJob* first = NewJob(TraceProc, 0);
    *first->Data<TraceJob>() = {&lock, &trace, &done, '1'};
    JmGroupAddJob(group, first);
    ASSERT_TRUE(TestWaitUntil([&] { return AtomicLoad(&group->jobCount) == 1; }));  // the open count
    JmGroupAddBarrier(group);
    ASSERT_NE(group->subGroup, nullptr);
    EXPECT_EQ(AtomicLoad(&group->subGroup->active), 1u);
    JmJob* second = NewJob(TraceProc, 0);
    *second->Data<TraceJob>() = {&lock, &trace, &done, '2'};
    JmGroupAddJob(group, second);
    EXPECT_EQ(second->header.group, group->subGroup);
    ASSERT_TRUE(TestWaitUntil([&] { return done.load() == 2; }));  // queued at once: a worker ran it
    JmGroupWaitAndFree(group);
    JmJobFree(first);
    JmJobFree(second);
}

namespace {

void CountProc(JmJob* job) { (*job->Data<std::atomic<int>*>())->fetch_add(1); }

// Adds a job that counts its runs in *runs.
JmJob* AddCounter(JmGroup* group, std::atomic<int>* runs) {
    JmJob* job = NewJob(CountProc, 0);
    *job->Data<std::atomic<int>*>() = runs;
    JmGroupAddJob(group, job);
    return job;
}

}  // namespace

TEST_P(JobManagerOneWorkerTest, AJobRunByItsWaiterIsNotRunAgainAndFreesOnce) {
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    std::atomic<int> runs{0};
    JmGroup* group = JmGroupCreate();
    JmJob* job = AddCounter(group, &runs);
    JmGroupWait(group);  // this thread claims and runs it; its queue entry stays
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(job->header.state & (JOB_STATE_CLAIMED | JOB_STATE_DONE | JOB_STATE_UNQUEUED),
              uint32_t{JOB_STATE_CLAIMED | JOB_STATE_DONE});
    JmJobFree(job);  // deferred to the worker that pops the entry

    OpenGate(&gate, gateGroup);
    ASSERT_TRUE(TestWaitUntil([&] { return (AtomicLoad(&job->header.state) & JOB_STATE_UNQUEUED) != 0; }));
    EXPECT_EQ(runs.load(), 1);
    // Given back exactly once: the record comes out of the free list once.
    // The worker gives it back just after it marks the entry popped, so the
    // first records taken meanwhile may be others; they go back at the end.
    std::vector<JmJob*> others;
    JmJob* a = nullptr;
    EXPECT_TRUE(TestWaitUntil([&] {
        if (a)
            others.push_back(a);
        a = JmJobAlloc();
        return a == job;
    }));
    JmJob* b = JmJobAlloc();
    EXPECT_EQ(a, job);
    EXPECT_NE(b, job);
    JmJobFree(a);
    JmJobFree(b);
    for (JmJob* other : others)
        JmJobFree(other);
    JmGroupWaitAndFree(group);
}

// A thread that needs one job finished waits for that job alone: it runs
// the job when no worker has it, leaves the rest of the group queued, and
// the group stays its owner's to wait on.
TEST_P(JobManagerOneWorkerTest, AJobWaitedForAloneRunsOnceAndLeavesItsGroupToItsOwner) {
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    std::atomic<int> runsA{0}, runsB{0};
    JmGroup* group = JmGroupCreate();
    JmJob* a = AddCounter(group, &runsA);
    JmJob* b = AddCounter(group, &runsB);
    std::thread other([a] { JmJobWait(a); });
    other.join();
    EXPECT_EQ(runsA.load(), 1);
    EXPECT_EQ(runsB.load(), 0);
    OpenGate(&gate, gateGroup);
    JmGroupWait(group);
    EXPECT_EQ(runsA.load(), 1);
    EXPECT_EQ(runsB.load(), 1);
    // A done job returns at once.
    JmJobWait(a);
    JmJobFree(a);
    JmJobFree(b);
    JmGroupWaitAndFree(group);
}

TEST_P(JobManagerOneWorkerTest, AResetRecordIsNotRunByItsStaleQueueEntry) {
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    std::atomic<int> runs{0};
    JmGroup* group = JmGroupCreate();
    JmJob* job = AddCounter(group, &runs);
    JmGroupWait(group);  // run here; its entry stays queued behind the gate
    EXPECT_EQ(runs.load(), 1);
    JmJobReset(job, CountProc, 0);  // ready for another use, not yet added

    // A marker queued behind the stale entry: once it has run on the worker,
    // the worker has popped the entry.
    std::atomic<int> marker{0};
    JmGroup* markerGroup = JmGroupCreate();
    JmJob* markerJob = AddCounter(markerGroup, &marker);
    gate.open.Set();
    ASSERT_TRUE(TestWaitUntil([&] { return marker.load() == 1; }));
    EXPECT_EQ(runs.load(), 1);

    JmGroupAddJob(group, job);  // the second use runs once
    JmGroupWait(group);
    EXPECT_EQ(runs.load(), 2);
    OpenGate(&gate, gateGroup);
    JmGroupWaitAndFree(markerGroup);
    JmJobFree(markerJob);
    JmJobFree(job);
    JmGroupWaitAndFree(group);
}

// The thread that finishes a group's last job sets the group's event after
// its count reached zero, so the waiter may have reset the event before that
// set lands: a later wait on the reused group must still last until its own
// jobs are done.
TEST_P(JobManagerOneWorkerTest, ASetLeftFromTheGroupsLastUseDoesNotEndTheNextWait) {
    JmGroup* group = JmGroupCreate();
    JmGroupWait(group);
    group->event.Set();  // as the late set of the group's last use leaves it

    Gate gate;
    JmJob* job = NewJob(GateProc, 2);
    *job->Data<Gate*>() = &gate;
    JmGroupAddJob(group, job);
    ASSERT_TRUE(TestWaitUntil([&] { return gate.entered.load(); }));
    std::atomic<bool> opened{false};
    std::thread opener([&] {
        ThreadSleep(100);
        opened.store(true);
        gate.open.Set();
    });
    JmGroupWait(group);
    EXPECT_TRUE(opened.load());
    EXPECT_TRUE(AtomicLoad(&job->header.state) & JOB_STATE_DONE);
    opener.join();
    JmGroupWaitAndFree(group);
    JmJobFree(job);
}

TEST_P(JobManagerOneWorkerTest, AWorkerCountsAsIdleOnlyWhileItWaits) {
    EXPECT_TRUE(TestWaitUntil([] { return JmGetIdleThreadCount() == 1; }));
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    EXPECT_EQ(JmGetIdleThreadCount(), 0u);
    OpenGate(&gate, gateGroup);
    EXPECT_TRUE(TestWaitUntil([] { return JmGetIdleThreadCount() == 1; }));
    JmShutdown();
    EXPECT_EQ(JmGetIdleThreadCount(), 0u);
    StartManager(GetParam());  // for the fixture's own shutdown
}

TEST_P(JobManagerOneWorkerTest, MoreOutstandingWakeUpsThanTheOldLimit) {
    Gate gate;
    JmGroup* gateGroup = CloseGate(&gate);
    std::atomic<int> runs{0};
    constexpr int JOBS = 110000;  // beyond 102,400 queued at once
    std::vector<JmJob*> records(JOBS);
    JmGroup* group = JmGroupCreate();
    for (JmJob*& job : records)
        job = AddCounter(group, &runs);
    JmGroupWait(group);  // this thread runs them while the worker is held
    EXPECT_EQ(runs.load(), JOBS);
    OpenGate(&gate, gateGroup);
    for (JmJob* job : records)
        JmJobFree(job);
    JmGroupWaitAndFree(group);
}

// Holds its worker until the manager asks that worker to stop.
void HoldUntilStoppedProc(JmJob* job) {
    const CThread* worker = *job->Data<const CThread*>();
    while (!worker->IsStopRequested())
        sched_yield();
}

// A record freed while its queue entry waits behind the worker goes back
// when the entry is popped; the entries a shutdown finds give theirs back
// too, so a manager started and stopped again and again makes no records
// beyond its first start's (a program's tests restart it thousands of times).
TEST_P(JobManagerOneWorkerTest, RecordsOfEntriesLeftAtShutdownComeBack) {
    const unsigned made = JmGetRecordCounts().jobs;
    for (int cycle = 0; cycle < 2; ++cycle) {
        const CThread* worker = nullptr;
        {
            CCriticalSectionScope scope(ThreadListGetLock());
            for (CThread* thread = ThreadListGet().Head(); thread; thread = ThreadListGet().Next(thread))
                if (StrCmp(thread->GetName(), u"JobWorker_", 10) == 0)
                    worker = thread;
        }
        ASSERT_NE(worker, nullptr);
        Gate gate;
        JmGroup* gateGroup = CloseGate(&gate);
        // Queued first: it holds the worker once the gate opens, so the
        // worker stops with the entries behind it still queued.
        JmGroup* holdGroup = JmGroupCreate();
        JmJob* hold = NewJob(HoldUntilStoppedProc, 0);
        *hold->Data<const CThread*>() = worker;
        JmGroupAddJob(holdGroup, hold);
        std::atomic<int> runs{0};
        std::vector<JmJob*> records(16);
        JmGroup* group = JmGroupCreate();
        for (JmJob*& job : records)
            job = AddCounter(group, &runs);
        JmGroupWait(group);  // run here: their entries stay queued
        ASSERT_EQ(runs.load(), 16);
        for (JmJob* job : records)
            JmJobFree(job);
        JmGroupWaitAndFree(group);
        OpenGate(&gate, gateGroup);
        ASSERT_TRUE(TestWaitUntil([hold] { return (AtomicLoad(&hold->header.state) & JOB_STATE_UNQUEUED) != 0; }));
        // Taken by the worker: its record goes back at once. Its group ends
        // with the shutdown, which lets the job return.
        JmJobFree(hold);
        JmShutdown();
        StartManager(GetParam());
        EXPECT_EQ(JmGetRecordCounts().jobs, made) << cycle;
        JmGroupWaitAndFree(holdGroup);  // done: returns at once
    }
}

using JobManagerDeathTest = TestDataHome;

TEST_F(JobManagerDeathTest, MisuseIsRefused) {
    EXPECT_ASSERTION(JmGroupCreate(), "s_threadsCount != 0");
    EXPECT_ASSERTION(
        {
            JmSetupData setup;
            JmGetDefaultSetup(&setup);
            setup.size = 12;
            JmStartup(&setup);
        },
        "setup->size == sizeof(JmSetupData)");
    EXPECT_ASSERTION(
        {
            StartManager(Mode{1, false});
            JmGroup* group = JmGroupCreate();
            JmJob* job = NewJob(CountProc, 3);
            JmGroupAddJob(group, job);
        },
        "job->header.priority < JOB_PRIORITY_COUNT");
}

// A process allowed a few of the machine's processors (taskset, a container,
// a small CI runner) gets the pool of a machine that has only those.
TEST_F(JobManagerDeathTest, TheDefaultPoolFollowsTheProcessorsTheProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const struct {
        unsigned cpus;
        unsigned workers;
    } cases[] = {{2, 1}, {3, 2}};
    for (const auto& c : cases) {
        const unsigned quota = PlatformGetCgroupCpuLimit();
        if (static_cast<unsigned>(CPU_COUNT(&allowed)) < c.cpus || (quota && quota < c.cpus))
            continue;
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (unsigned cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < c.cpus; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) {
                CPU_SET(cpu, &mask);
                ++taken;
            }
        }
        // The child inherits the mask of the thread that starts it.
        ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
        EXPECT_CHILD_SUCCEEDS({
            unsigned logical = 0;
            PlatformGetUsableProcessorTopology(&logical);
            CHILD_CHECK(logical == c.cpus);
            CHILD_CHECK(ThreadGetProcessorCount() == c.cpus);
            JmStartup(nullptr);
            CHILD_CHECK(JmGetThreadCount() == c.workers);
            unsigned workers = 0;
            {
                CCriticalSectionScope scope(ThreadListGetLock());
                for (CThread* thread = ThreadListGet().Head(); thread; thread = ThreadListGet().Next(thread))
                    workers += StrCmp(thread->GetName(), u"JobWorker_", 10) == 0;
            }
            CHILD_CHECK(workers == c.workers);
            JmShutdown();
        });
        ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    }
}
