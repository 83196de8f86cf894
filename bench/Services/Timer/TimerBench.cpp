// Timer scheduling at 100,000 timers: inserting every timer into the queue
// and rescheduling each one, against an ordered multimap of due times under
// a mutex (what a user would otherwise write). The delays lie hours ahead, so
// no timer fires while the benchmark runs.

#include "Services/Timer/Timer.h"

#include <benchmark/benchmark.h>

#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

namespace {

// Setting an unscheduled timer is an insert and setting a scheduled one is a reschedule, and the
// two pairs differ only in which state they keep the timers in. The insert pair withdraws the
// timers outside the timing after each pass; the reschedule pair leaves them queued and switches
// between two lists of delays. The CTimer objects are created once and shared by both benchmarks
// that use them, so each has to leave them unscheduled. The peer side builds its own queue and
// timers in each run.
constexpr unsigned TIMERS = 100000;
constexpr int32_t HOURS = 3600 * 1000;

struct Idle final : ITimerCallback {
    int32_t OnTimer() override { return TIMER_NEVER; }
    // Nothing to free: one static object serves all the timers.
    void Release() override {}
};

// A fixed seed gives both sides the same delays, each from 3,600,000 to 7,199,999 ms.
std::vector<int32_t> Delays(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<int32_t> delays(TIMERS);
    for (int32_t& d : delays)
        d = HOURS + static_cast<int32_t>(random() % HOURS);
    return delays;
}

std::vector<CTimer*>& Timers() {
    // Declared before the timers, whose creation takes its address.
    static Idle idle;
    static std::vector<CTimer*> timers = [] {
        ExeThreadStartup();
        std::vector<CTimer*> created(TIMERS);
        for (CTimer*& timer : created)
            TimerCreate(&idle, TIMER_NEVER, &timer);
        return created;
    }();
    return timers;
}

void Insert_Vl(benchmark::State& state) {
    std::vector<CTimer*>& timers = Timers();
    const std::vector<int32_t> delays = Delays(1);
    for (auto _ : state) {
        for (unsigned i = 0; i < TIMERS; ++i)
            timers[i]->Set(delays[i], false);
        state.PauseTiming();
        for (CTimer* timer : timers)
            timer->Set(TIMER_NEVER, false);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TIMERS);
}

// The iterator has a meaning only while scheduled is true. It can be kept because a multimap's
// iterators stay valid when other entries come and go.
struct PeerTimer {
    std::multimap<uint32_t, PeerTimer*>::iterator at;
    bool scheduled = false;
};

struct PeerQueue {
    std::mutex lock;
    std::multimap<uint32_t, PeerTimer*> queue;

    void Set(PeerTimer* timer, int32_t delay) {
        std::lock_guard<std::mutex> guard(lock);
        // The old entry has to go before the iterator is overwritten, or the timer would stand in
        // the queue twice with no way to reach the first entry. Erasing through the iterator needs
        // no search; the insert that follows does.
        if (timer->scheduled)
            queue.erase(timer->at);
        // Timers with the same due time are kept side by side, which a plain map would not allow.
        timer->at = queue.emplace(TimeGetMs() + static_cast<uint32_t>(delay), timer);
        timer->scheduled = true;
    }
    void Clear(PeerTimer* timer) {
        std::lock_guard<std::mutex> guard(lock);
        // Clearing a timer that is not queued does nothing, as its iterator then names no entry.
        if (timer->scheduled)
            queue.erase(timer->at);
        timer->scheduled = false;
    }
};

void Insert_Peer(benchmark::State& state) {
    PeerQueue peer;
    std::vector<PeerTimer> timers(TIMERS);
    const std::vector<int32_t> delays = Delays(1);
    for (auto _ : state) {
        for (unsigned i = 0; i < TIMERS; ++i)
            peer.Set(&timers[i], delays[i]);
        state.PauseTiming();
        for (PeerTimer& timer : timers)
            peer.Clear(&timer);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * TIMERS);
}

void Reschedule_Vl(benchmark::State& state) {
    std::vector<CTimer*>& timers = Timers();
    const std::vector<int32_t> first = Delays(1);
    const std::vector<int32_t> second = Delays(2);
    for (unsigned i = 0; i < TIMERS; ++i)
        timers[i]->Set(first[i], false);
    // The timers already hold the first list, so the first timed pass takes the second and every
    // pass changes the due times.
    bool flip = false;
    for (auto _ : state) {
        const std::vector<int32_t>& delays = flip ? first : second;
        for (unsigned i = 0; i < TIMERS; ++i)
            timers[i]->Set(delays[i], false);
        flip = !flip;
    }
    // These timers outlive the benchmark; left queued, they would turn the first pass of a later
    // Insert_Vl into reschedules.
    for (CTimer* timer : timers)
        timer->Set(TIMER_NEVER, false);
    state.SetItemsProcessed(state.iterations() * TIMERS);
}

void Reschedule_Peer(benchmark::State& state) {
    PeerQueue peer;
    std::vector<PeerTimer> timers(TIMERS);
    const std::vector<int32_t> first = Delays(1);
    const std::vector<int32_t> second = Delays(2);
    for (unsigned i = 0; i < TIMERS; ++i)
        peer.Set(&timers[i], first[i]);
    bool flip = false;
    for (auto _ : state) {
        const std::vector<int32_t>& delays = flip ? first : second;
        for (unsigned i = 0; i < TIMERS; ++i)
            peer.Set(&timers[i], delays[i]);
        flip = !flip;
    }
    state.SetItemsProcessed(state.iterations() * TIMERS);
}

}  // namespace

BENCHMARK(Insert_Vl)->Name("Timers/Insert/Vl");
BENCHMARK(Insert_Peer)->Name("Timers/Insert/Peer");
BENCHMARK(Reschedule_Vl)->Name("Timers/Reschedule/Vl");
BENCHMARK(Reschedule_Peer)->Name("Timers/Reschedule/Peer");
