// The relayed-note queue of a musician: 1,000 notes arrive in four bursts of
// 250 (the server's order, stamps 10 ms apart) and are played over the next
// frames of 25 ms as they come due, against a std::priority_queue keyed by
// the due time doing the same pushes and pops (the container a user would
// pick for a time-ordered queue).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <queue>
#include <vector>

#include "Vara/Audio/AuBand.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr unsigned BURSTS = 4;
constexpr unsigned BURST = 250;
constexpr double STEP = 0.010;
constexpr double FRAME = 0.025;

void NoteQueueOwn(benchmark::State& state) {
    BenchPlatformStartup();
    uint64_t fired = 0;
    for (auto _ : state) {
        Au::CTimeStampEventQueue queue;
        double now = 0.0;
        double stamp = 1.0;
        for (unsigned burst = 0; burst < BURSTS; ++burst) {
            for (unsigned i = 0; i < BURST; ++i, stamp += STEP)
                queue.Push(stamp, static_cast<uint8_t>(i & 127), 90, true, now);
            while (queue.Count()) {
                now += FRAME;
                queue.Update(now, [&](const Au::CTimeStampEventQueue::Event& e) { fired += e.note; });
            }
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * BURSTS * BURST);
}

struct Note {
    double at;
    uint32_t order;
    uint8_t note;
    bool operator>(const Note& other) const { return at > other.at || (at == other.at && order > other.order); }
};

void NoteQueuePeer(benchmark::State& state) {
    uint64_t fired = 0;
    for (auto _ : state) {
        std::priority_queue<Note, std::vector<Note>, std::greater<Note>> queue;
        double now = 0.0;
        double stamp = 1.0;
        double start = 0.0, first = 0.0;
        bool started = false;
        uint32_t order = 0;
        for (unsigned burst = 0; burst < BURSTS; ++burst) {
            for (unsigned i = 0; i < BURST; ++i, stamp += STEP) {
                if (!started) {
                    started = true;
                    start = now;
                    first = stamp;
                }
                queue.push(Note{start + (stamp - first), order++, static_cast<uint8_t>(i & 127)});
            }
            while (!queue.empty()) {
                now += FRAME;
                while (!queue.empty() && queue.top().at < now) {
                    fired += queue.top().note;
                    queue.pop();
                }
            }
        }
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * BURSTS * BURST);
}

}  // namespace

BENCHMARK(NoteQueueOwn)->Name("Audio/NoteQueue1000/Vl");
BENCHMARK(NoteQueuePeer)->Name("Audio/NoteQueue1000/Peer");
