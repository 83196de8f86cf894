// The STS task timer against libuv's timers at 100,000 tasks: scheduling
// every task, rescheduling every one (a re-key in the heap), and firing
// 10,000 queued tasks that come due together. libuv's loop is
// single-threaded and runs its callbacks inline; the STS timer takes its lock
// on every call, wakes its thread and hands the due tasks to the Compute
// pool, which the firing pair measures in wall-clock time.

#include <benchmark/benchmark.h>
#include <uv.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/StsLib/StsTimer.h"
#include "bench/Support/BenchPlatform.h"
#include "bench/Support/BenchRunEnd.h"

namespace {

// Both sides of a pair do the same steps on the same delays, drawn from fixed seeds, and report
// items per second counted in tasks. StartTimers brings up the one process-wide STS timer before a
// benchmark schedules its first task, while each libuv benchmark owns a loop inside UvTimers. The
// scheduling and rescheduling pairs use delays of one to two hours, so the queue work is measured
// without a task coming due. The firing pair lets its tasks come due together and waits on a
// counter that the callbacks raise.
constexpr unsigned TASKS = 100000;
constexpr unsigned FIRED = 10000;
constexpr int32_t HOUR_MS = 3600 * 1000;

// The same seed yields the same list, so both sides of a pair queue identical delays. Each value
// lies from 3,600,000 to 7,199,999 ms, which fits an int32_t with room to spare.
std::vector<int32_t> Delays(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int32_t> delays(TASKS);
    for (int32_t& delay : delays)
        delay = HOUR_MS + static_cast<int32_t>(random() % HOUR_MS);
    return delays;
}

class CIdleTask final : public CStsTask {
public:
    // The task leaves the timer in the final class's destructor, while its virtual Run still
    // belongs to this class; by the time a base destructor ran, this part of the object would be
    // gone.
    ~CIdleTask() { StsTaskDestroyTimer(this); }
    int32_t Run() override { return STS_TASK_NEVER; }
};

class CCountTask final : public CStsTask {
public:
    ~CCountTask() { StsTaskDestroyTimer(this); }
    int32_t Run() override {
        // Relaxed order is enough because the counter publishes no other data. The addition itself
        // is atomic, so tasks running at once on several threads lose no count.
        fired->fetch_add(1, std::memory_order_relaxed);
        return STS_TASK_NEVER;
    }
    // Has to be set before the task is scheduled, since Run follows it without a null check. The
    // counter must outlive the task.
    std::atomic<unsigned>* fired = nullptr;
};

void StartTimers() {
    // A function-local static runs its initializer once, however many benchmarks call in, and the
    // platform is up before the timer is initialized.
    static const bool started = [] {
        BenchPlatformStartup();
        StsTimerInitialize();
        // Stopped before the program's statics go: its thread frees due
        // entries of a queue that is itself a static.
        BenchAtRunEnd(StsTimerShutdown);
        return true;
    }();
    (void)started;
}

struct UvTimers {
    uv_loop_t loop;
    // Sized once in the constructor and never grown: libuv keeps the address of each handle, so
    // moving the elements would leave the loop with dangling pointers.
    std::vector<uv_timer_t> timers;

    explicit UvTimers(unsigned count) : timers(count) {
        uv_loop_init(&loop);
        for (uv_timer_t& timer : timers)
            uv_timer_init(&loop, &timer);
    }
    // uv_close only requests the closing, and a handle's memory must stay until the loop has dealt
    // with it. The run therefore has to come before the vector is freed, and before uv_loop_close,
    // which refuses a loop with open handles. With the timers closed, the run returns without
    // waiting for their hours to pass.
    ~UvTimers() {
        for (uv_timer_t& timer : timers)
            uv_close(reinterpret_cast<uv_handle_t*>(&timer), nullptr);
        uv_run(&loop, UV_RUN_DEFAULT);
        uv_loop_close(&loop);
    }
};

void Idle(uv_timer_t*) {}

void Schedule_Vl(benchmark::State& state) {
    StartTimers();
    std::vector<CIdleTask> tasks(TASKS);
    const std::vector<int32_t> delays = Delays(1);
    for (auto _ : state) {
        for (unsigned i = 0; i < TASKS; ++i)
            StsTaskSchedule(&tasks[i], delays[i], false);
        // Taking the tasks off again is left out of the timing, so that each iteration starts with
        // none of them scheduled and measures inserts, not re-keys.
        state.PauseTiming();
        for (CIdleTask& task : tasks)
            StsTaskSchedule(&task, STS_TASK_NEVER, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TASKS);
}

void Schedule_Peer(benchmark::State& state) {
    UvTimers uv(TASKS);
    const std::vector<int32_t> delays = Delays(1);
    for (auto _ : state) {
        // libuv adds the delay to the time cached in the loop, so these calls read no clock.
        for (unsigned i = 0; i < TASKS; ++i)
            uv_timer_start(&uv.timers[i], Idle, static_cast<uint64_t>(delays[i]), 0);
        state.PauseTiming();
        for (uv_timer_t& timer : uv.timers)
            uv_timer_stop(&timer);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TASKS);
}

void Reschedule_Vl(benchmark::State& state) {
    StartTimers();
    std::vector<CIdleTask> tasks(TASKS);
    const std::vector<int32_t> first = Delays(1);
    const std::vector<int32_t> second = Delays(2);
    for (unsigned i = 0; i < TASKS; ++i)
        StsTaskSchedule(&tasks[i], first[i], false);
    // The tasks start on the first list, so the first pass applies the second, the next the first
    // again, and so on. Each pass thus moves the tasks to a different order of due times.
    bool flip = false;
    for (auto _ : state) {
        const std::vector<int32_t>& delays = flip ? first : second;
        for (unsigned i = 0; i < TASKS; ++i)
            StsTaskSchedule(&tasks[i], delays[i], false);
        flip = !flip;
    }
    for (CIdleTask& task : tasks)
        StsTaskSchedule(&task, STS_TASK_NEVER, false);
    state.SetItemsProcessed(state.iterations() * TASKS);
}

void Reschedule_Peer(benchmark::State& state) {
    UvTimers uv(TASKS);
    const std::vector<int32_t> first = Delays(1);
    const std::vector<int32_t> second = Delays(2);
    for (unsigned i = 0; i < TASKS; ++i)
        uv_timer_start(&uv.timers[i], Idle, static_cast<uint64_t>(first[i]), 0);
    bool flip = false;
    for (auto _ : state) {
        const std::vector<int32_t>& delays = flip ? first : second;
        for (unsigned i = 0; i < TASKS; ++i)
            uv_timer_start(&uv.timers[i], Idle, static_cast<uint64_t>(delays[i]), 0);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * TASKS);
}

// A clock the firing pair holds still while it schedules.
std::atomic<uint32_t> s_benchMs{0};
// Has the plain function form that TimeSetOverride takes, which is why the held time is a global
// and not a local of Fire_Vl.
uint32_t BenchMs() { return s_benchMs.load(std::memory_order_relaxed); }

void Fire_Vl(benchmark::State& state) {
    StartTimers();
    std::atomic<unsigned> fired{0};
    std::vector<CCountTask> tasks(FIRED);
    for (CCountTask& task : tasks)
        task.fired = &fired;
    // The real time is read before the override goes in; the held clock thus starts from the
    // current time instead of jumping to 0.
    s_benchMs.store(TimeGetMs());
    TimeSetOverride(&BenchMs, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        fired.store(0);
        // With the clock held at, say, 5,000 all tasks are due at 5,001, however long the
        // scheduling takes. Adding 1 after the timing resumes makes the whole batch due in one
        // step, and the wake has to follow that step.
        for (CCountTask& task : tasks)
            StsTaskSchedule(&task, 1, false);
        state.ResumeTiming();
        s_benchMs.fetch_add(1);
        StsTimerWake();
        // Each task runs once per round, so the count ends at exactly FIRED. The wait also ensures
        // that no task of this round can raise the counter after the next round has reset it.
        while (fired.load(std::memory_order_relaxed) < FIRED)
            std::this_thread::yield();
    }
    TimeSetOverride(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * FIRED);
}

// A plain counter will do here, because the callbacks run on the thread that calls uv_run.
void Count(uv_timer_t* timer) { ++*static_cast<unsigned*>(timer->data); }

void Fire_Peer(benchmark::State& state) {
    UvTimers uv(FIRED);
    unsigned fired = 0;
    for (uv_timer_t& timer : uv.timers)
        timer.data = &fired;
    for (auto _ : state) {
        state.PauseTiming();
        fired = 0;
        // A timeout of 0 makes each timer due at the next turn of the loop, so no clock has to be
        // moved as for the STS timer.
        for (uv_timer_t& timer : uv.timers)
            uv_timer_start(&timer, Count, 0, 0);
        state.ResumeTiming();
        while (fired < FIRED)
            uv_run(&uv.loop, UV_RUN_ONCE);
    }
    state.SetItemsProcessed(state.iterations() * FIRED);
}

}  // namespace

BENCHMARK(Schedule_Vl)->Name("StsTimer/Schedule/Vl");
BENCHMARK(Schedule_Peer)->Name("StsTimer/Schedule/Peer");
BENCHMARK(Reschedule_Vl)->Name("StsTimer/Reschedule/Vl");
BENCHMARK(Reschedule_Peer)->Name("StsTimer/Reschedule/Peer");
BENCHMARK(Fire_Vl)->Name("StsTimer/Fire/Vl")->UseRealTime();
BENCHMARK(Fire_Peer)->Name("StsTimer/Fire/Peer")->UseRealTime();
