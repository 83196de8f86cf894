// A dialogue scene's frames: a 40-line scene over four stand-in roles,
// started and advanced at 100 frames a second until its last line has
// played, as the cinematic drives it every frame (no engine scene, no
// voices: the action tree alone), against a plain loop over the same
// actions written as a list of timers (floor: each line's staging, the
// line and the last wait must each be counted down by every frame).

#include <benchmark/benchmark.h>

#include <vector>

#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CinematicClient;

constexpr unsigned LINES = 40;
constexpr float FRAME = 0.01f;

LimitedDefinition FortyLines() {
    LimitedDefinition definition;
    definition.name = u"Bench.Forty";
    for (int32_t id = 0; id < 4; ++id) {
        LcRole role;
        role.roleId = id;
        definition.roles.Add(role);
    }
    for (unsigned i = 0; i < LINES; ++i) {
        LcLine line;
        line.left = static_cast<int32_t>(i % 2);
        line.right = static_cast<int32_t>(2 + i % 3 / 2);
        line.speaker = static_cast<int32_t>(i % 4);
        line.text = 1000 + i;
        line.duration = 1.0f;
        line.mood = i % 10 == 0 ? i / 10 : LC_MOOD_NONE;
        definition.lines.Add(std::move(line));
    }
    return definition;
}

void Advance_Vl(benchmark::State& state) {
    BenchPlatformStartup();
    const LimitedDefinition definition = FortyLines();
    CContext context(Host{});
    unsigned frames = 0;
    for (auto _ : state) {
        CLimitedCinematic lc(&context, nullptr);
        lc.Start(&definition, 50, 0);
        frames = 0;
        while (!lc.Advance(FRAME))
            ++frames;
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = frames;
    state.SetItemsProcessed(state.iterations() * LINES);
}

// The same actions as timers: models ready, the intro (first line),
// staging beside its 0.7 s wait, the line's 7.1 s, the last 2.0 s wait.
void Advance_Peer(benchmark::State& state) {
    unsigned frames = 0;
    for (auto _ : state) {
        std::vector<float> timers;
        for (unsigned i = 0; i < LINES; ++i) {
            timers.push_back(0);  // models ready
            if (i == 0)
                timers.push_back(0.7f);
            timers.push_back(0.7f);
            timers.push_back(7.1f);
        }
        timers.push_back(2.0f);
        frames = 0;
        size_t at = 0;
        while (at < timers.size()) {
            timers[at] -= FRAME;
            if (timers[at] <= 0)
                ++at;
            ++frames;
            benchmark::DoNotOptimize(timers.data());
        }
        benchmark::DoNotOptimize(frames);
    }
    state.counters["frames"] = frames;
    state.SetItemsProcessed(state.iterations() * LINES);
}

}  // namespace

BENCHMARK(Advance_Vl)->Name("Cinematic/LimitedAdvanceFloor/Vl");
BENCHMARK(Advance_Peer)->Name("Cinematic/LimitedAdvanceFloor/Peer");
