// The job manager against oneTBB's task_group: throughput of many small jobs
// in one group, and the latency of one fan-out of a job per worker and the
// wait for it. Both measure wall-clock time. Both pools have the same number
// of threads, the waiting thread included: half the machine's processors, so
// that a machine busy with other work still gives both their threads.

#include "Services/JobManager/JobManager.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/task_group.h>

#include <atomic>
#include <memory>
#include <vector>

#include "Core/Platform/Common/PlatformInfo.h"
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

unsigned Workers() {
    static unsigned workers = [] {
        ExeThreadStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        unsigned logical = 0;
        PlatformGetProcessorTopology(&logical);
        setup.jobThreads = logical / 2 > 1 ? logical / 2 - 1 : 1;
        JmStartup(&setup);
        return JmGetThreadCount();
    }();
    return workers;
}

tbb::global_control& TbbLimit() {
    static tbb::global_control limit(tbb::global_control::max_allowed_parallelism, Workers() + 1);
    return limit;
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

void Run_Vl(benchmark::State& state) {
    Workers();
    const unsigned count = static_cast<unsigned>(state.range(0));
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

void Run_Peer(benchmark::State& state) {
    TbbLimit();
    const unsigned count = static_cast<unsigned>(state.range(0));
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        RunTasks(count, &sink);
    benchmark::DoNotOptimize(sink.load());
    state.SetItemsProcessed(state.iterations() * count);
}

void FanOut_Vl(benchmark::State& state) {
    const unsigned count = Workers();
    std::vector<JmJob*> jobs(count);
    for (JmJob*& job : jobs)
        job = JmJobAlloc();
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        RunJobs(count, &jobs, &sink);
    for (JmJob* job : jobs)
        JmJobFree(job);
}

void FanOut_Peer(benchmark::State& state) {
    const unsigned count = Workers();
    TbbLimit();
    std::atomic<uint64_t> sink{0};
    for (auto _ : state)
        RunTasks(count, &sink);
}

}  // namespace

BENCHMARK(Run_Vl)->Name("Jobs/Throughput/Vl")->Arg(THROUGHPUT_JOBS)->UseRealTime();
BENCHMARK(Run_Peer)->Name("Jobs/Throughput/Peer")->Arg(THROUGHPUT_JOBS)->UseRealTime();
BENCHMARK(FanOut_Vl)->Name("Jobs/FanOut/Vl")->UseRealTime();
BENCHMARK(FanOut_Peer)->Name("Jobs/FanOut/Peer")->UseRealTime();
