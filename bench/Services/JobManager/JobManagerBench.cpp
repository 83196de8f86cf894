// The job manager against oneTBB's task_group: throughput of many small jobs
// in one group, and the latency of one fan-out of a job per worker and
// the wait for it. Both measure wall-clock time. Both pools have the same
// number of threads, the waiting thread included: two, the size of the CI
// machine, whatever machine the run is on, so that a ratio means the same
// on every machine that has two processors free for it.
//
// A ratio must not depend on where its pair runs in the program: both pools
// exist before the first benchmark, each benchmark warms up before it is
// measured (the other pool's threads, busy in the benchmark before, have
// gone to sleep by then), and each is repeated, its repetitions interleaved
// with the other benchmarks' (BenchMain), the ratio being of the medians.
//
// The job manager's design fixes shared-memory work that a work-stealing
// scheduler does not do: every job passes through one shared first-in
// first-out queue, in a queue node that the thread that queues it writes and
// the thread that takes it reads and hands back, releases and takes one count
// of one shared semaphore, raises and lowers two counters of its group, and
// its state word is changed by interlocked operations as it is queued,
// claimed and done. The "Floor" pairs measure ours against oneTBB doing
// exactly those interlocked operations on as many shared lines per job, and
// moving a node's line between the two threads, beside its own scheduling:
// what is left of the ratio there is the implementation's own.
//
// The "PacedCpuVsSleeper" pair is the processor time of the whole process
// for work that comes as a frame's does: one job, its wait, then a
// millisecond with nothing to do. Its peer is a plain worker thread that
// sleeps on a condition variable: what one wake and one sleep per job
// cost. A worker that spins while there is no work loses it.

#include "Services/JobManager/JobManager.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Thread.h"

namespace {

constexpr unsigned THROUGHPUT_JOBS = 10000;

// About a few hundred nanoseconds of arithmetic.
uint64_t Work(uint64_t seed) {
    uint64_t x = seed | 1;
    for (int i = 0; i < 64; ++i)
        x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x;
}

struct WorkJob {
    uint64_t seed;
    std::atomic<uint64_t>* sink;
};

void WorkProc(JmJob* job) {
    WorkJob* data = job->Data<WorkJob>();
    data->sink->fetch_add(Work(data->seed), std::memory_order_relaxed);
}

// Threads of each pool, the waiting one included.
constexpr unsigned POOL_THREADS = 2;
constexpr double WARM_UP_SECONDS = 0.2;
constexpr int REPETITIONS = 5;

unsigned PoolThreads() { return POOL_THREADS; }

unsigned Workers() {
    static unsigned workers = [] {
        ExeThreadStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = PoolThreads() - 1;
        JmStartup(&setup);
        return JmGetThreadCount();
    }();
    return workers;
}

// oneTBB's pool of the same size: an arena of PoolThreads() slots, the
// calling thread in one of them.
tbb::task_arena& Arena() {
    static tbb::global_control limit(tbb::global_control::max_allowed_parallelism, PoolThreads());
    static tbb::task_arena arena(static_cast<int>(PoolThreads()));
    return arena;
}

void RunJobs(unsigned count, std::vector<JmJob*>* jobs, std::atomic<uint64_t>* sink) {
    JmGroup* group = JmGroupCreate();
    for (unsigned i = 0; i < count; ++i) {
        JmJob* job = (*jobs)[i];
        JmJobReset(job, WorkProc, 0);
        *job->Data<WorkJob>() = {i, sink};
        JmGroupAddJob(group, job);
    }
    JmGroupWaitAndFree(group);
}

void RunOwn(benchmark::State& state, unsigned count) {
    Workers();
    std::vector<JmJob*> jobs(count);
    for (JmJob*& job : jobs)
        job = JmJobAlloc();
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        RunJobs(count, &jobs, &sink);
    benchmark::DoNotOptimize(sink.load());
    for (JmJob* job : jobs)
        JmJobFree(job);
    state.SetItemsProcessed(state.iterations() * count);
}

void RunTasks(unsigned count, std::atomic<uint64_t>* sink) {
    tbb::task_group group;
    for (unsigned i = 0; i < count; ++i)
        group.run([i, sink] { sink->fetch_add(Work(i), std::memory_order_relaxed); });
    group.wait();
}

void RunPeer(benchmark::State& state, unsigned count) {
    Workers();  // both pools exist in every pair, as in the program
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        Arena().execute([&] { RunTasks(count, &sink); });
    benchmark::DoNotOptimize(sink.load());
    state.SetItemsProcessed(state.iterations() * count);
}

// The shared words the job manager's design makes every job touch, a cache
// line each as in the job manager: the group's two counters, the queue's
// tail (its link and its end are swapped as the job is queued) and head, and
// the semaphore's count. Each job's state word lies in a 256-byte record.
struct alignas(64) SharedLine {
    std::atomic<uint64_t> first{0};
    std::atomic<uint64_t> second{0};
};
struct SharedWords {
    SharedLine group;
    SharedLine tail;
    SharedLine head;
    SharedLine semaphore;
};
struct alignas(64) StateRecord {
    std::atomic<uint32_t> state{0};
    unsigned char rest[252];
};
// A queue node: the queueing side reads the link the runner left (as a node
// taken from the free list that workers give back to) and writes the item;
// the runner reads the item and writes the link (as it gives a node back).
struct alignas(64) NodeLine {
    std::atomic<uint64_t> link{0};
    std::atomic<void*> item{nullptr};
};

void Swap(std::atomic<uint64_t>* word) {
    uint64_t seen = word->load(std::memory_order_relaxed);
    while (!word->compare_exchange_weak(seen, seen + 1, std::memory_order_acq_rel)) {
    }
}

// The owner's side of queueing one job: the chain's and the group's counts
// rise, the job leaves the unqueued state, the queue's link and end are
// swapped and the semaphore released.
void QueueSide(SharedWords* shared, StateRecord* record, NodeLine* node) {
    benchmark::DoNotOptimize(node->link.load(std::memory_order_relaxed));
    node->item.store(record, std::memory_order_release);
    shared->group.first.fetch_add(1, std::memory_order_acq_rel);
    shared->group.second.fetch_add(1, std::memory_order_acq_rel);
    record->state.fetch_and(~1u, std::memory_order_acq_rel);
    Swap(&shared->tail.first);
    Swap(&shared->tail.second);
    shared->semaphore.first.fetch_add(1, std::memory_order_acq_rel);
}

// The runner's side: the semaphore taken, the head swapped, the job claimed
// and marked done, both counts lowered.
void RunSide(SharedWords* shared, StateRecord* record, NodeLine* node) {
    benchmark::DoNotOptimize(node->item.load(std::memory_order_acquire));
    node->link.store(node->link.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    shared->semaphore.first.fetch_sub(1, std::memory_order_acq_rel);
    Swap(&shared->head.first);
    record->state.fetch_or(3, std::memory_order_acq_rel);
    record->state.fetch_or(4, std::memory_order_acq_rel);
    shared->group.second.fetch_sub(1, std::memory_order_acq_rel);
    shared->group.first.fetch_sub(1, std::memory_order_acq_rel);
}

void RunFloorTasks(unsigned count, SharedWords* shared, StateRecord* records, NodeLine* nodes,
                   std::atomic<uint64_t>* sink) {
    tbb::task_group group;
    for (unsigned i = 0; i < count; ++i) {
        StateRecord* record = &records[i];
        NodeLine* node = &nodes[i];
        record->state.store(1, std::memory_order_relaxed);
        QueueSide(shared, record, node);
        group.run([i, shared, record, node, sink] {
            RunSide(shared, record, node);
            sink->fetch_add(Work(i), std::memory_order_relaxed);
        });
    }
    group.wait();
}

void RunFloor(benchmark::State& state, unsigned count) {
    Workers();
    auto shared = std::make_unique<SharedWords>();
    std::vector<StateRecord> records(count);
    std::vector<NodeLine> nodes(count);
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        Arena().execute([&] { RunFloorTasks(count, shared.get(), records.data(), nodes.data(), &sink); });
    benchmark::DoNotOptimize(sink.load());
    state.SetItemsProcessed(state.iterations() * count);
}

void Throughput_Vl(benchmark::State& state) { RunOwn(state, THROUGHPUT_JOBS); }
void Throughput_Peer(benchmark::State& state) { RunPeer(state, THROUGHPUT_JOBS); }
void Throughput_Floor(benchmark::State& state) { RunFloor(state, THROUGHPUT_JOBS); }
void FanOut_Vl(benchmark::State& state) { RunOwn(state, Workers()); }
void FanOut_Peer(benchmark::State& state) { RunPeer(state, Workers()); }
void FanOut_Floor(benchmark::State& state) { RunFloor(state, Workers()); }

constexpr auto PACED_REST = std::chrono::milliseconds(1);

void Paced_Vl(benchmark::State& state) {
    Workers();
    JmJob* job = JmJobAlloc();
    std::atomic<uint64_t> sink{0};
    uint64_t i = 0;
    for (auto _ : state) {
        JmGroup* group = JmGroupCreate();
        JmJobReset(job, WorkProc, 0);
        *job->Data<WorkJob>() = {++i, &sink};
        JmGroupAddJob(group, job);
        JmGroupWaitAndFree(group);
        std::this_thread::sleep_for(PACED_REST);
    }
    JmJobFree(job);
    benchmark::DoNotOptimize(sink.load());
}

void Paced_Sleeper(benchmark::State& state) {
    Workers();
    std::mutex lock;
    std::condition_variable changed;
    uint64_t posted = 0, done = 0;
    bool quit = false;
    std::atomic<uint64_t> sink{0};
    std::thread worker([&] {
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return quit || posted != done; });
            if (quit)
                return;
            const uint64_t seed = posted;
            held.unlock();
            sink.fetch_add(Work(seed), std::memory_order_relaxed);
            held.lock();
            done = seed;
            changed.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> held(lock);
        ++posted;
        changed.notify_all();
        changed.wait(held, [&] { return done == posted; });
        held.unlock();
        std::this_thread::sleep_for(PACED_REST);
    }
    {
        const std::lock_guard<std::mutex> held(lock);
        quit = true;
    }
    changed.notify_all();
    worker.join();
    benchmark::DoNotOptimize(sink.load());
}

// Both pools up, before anything is measured.
void BothPools(const benchmark::State&) {
    Workers();
    Arena().initialize();
}

void Stable(benchmark::internal::Benchmark* b) {
    b->Setup(BothPools)->MinWarmUpTime(WARM_UP_SECONDS)->Repetitions(REPETITIONS)->UseRealTime();
}

}  // namespace

BENCHMARK(Throughput_Vl)->Name("Jobs/Throughput/Vl")->Apply(Stable);
BENCHMARK(Throughput_Peer)->Name("Jobs/Throughput/Peer")->Apply(Stable);
BENCHMARK(FanOut_Vl)->Name("Jobs/FanOut/Vl")->Apply(Stable);
BENCHMARK(FanOut_Peer)->Name("Jobs/FanOut/Peer")->Apply(Stable);
// Ours again, against the floor the design sets.
BENCHMARK(Throughput_Vl)->Name("Jobs/ThroughputVsFloor/Vl")->Apply(Stable);
BENCHMARK(Throughput_Floor)->Name("Jobs/ThroughputVsFloor/Peer")->Apply(Stable);
BENCHMARK(FanOut_Vl)->Name("Jobs/FanOutVsFloor/Vl")->Apply(Stable);
BENCHMARK(FanOut_Floor)->Name("Jobs/FanOutVsFloor/Peer")->Apply(Stable);
// The process's processor time per paced job, not the wall clock's.
BENCHMARK(Paced_Vl)->Name("Jobs/PacedCpuVsSleeper/Vl")->Setup(BothPools)->MinWarmUpTime(WARM_UP_SECONDS)
    ->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Paced_Sleeper)->Name("Jobs/PacedCpuVsSleeper/Peer")->Setup(BothPools)->MinWarmUpTime(WARM_UP_SECONDS)
    ->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
