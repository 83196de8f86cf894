// One advance of the game layer with every slot filled (the 59 that the
// game contexts fill; the view fills its own 9), against a plain loop that
// smooths the frame time the same way and calls the same 59 functions,
// each inside a named performance task as every step must be (floor): what
// the step table, its argument kinds and the view's own steps cost beyond
// the calls themselves.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Engine/Gr/GrPerf.h"
#include "Vara/View/ViewContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace View;

// Every step but the view's own.
constexpr unsigned SLOTS = [] {
    unsigned n = 0;
    for (const ViewStepDef& def : VIEW_STEP_TABLE)
        n += !def.viewOwn;
    return n;
}();
static_assert(SLOTS == 59);

struct Counter {
    uint64_t sum = 0;
};

void Step(void* self, const ViewStepArgs& args) {
    Counter* counter = static_cast<Counter*>(self);
    counter->sum += args.ms + static_cast<uint64_t>(args.a * 1000.0f);
}

void AdvanceOwn(benchmark::State& state) {
    BenchPlatformStartup();
    ViewClearSlots();
    Counter counter;
    unsigned filled = 0;
    for (uint32_t i = 0; i < VIEW_STEPS && filled < SLOTS; ++i)
        if (!VIEW_STEP_TABLE[i].viewOwn) {
            ViewSetStepSlot(static_cast<ViewStep>(i), Step, &counter);
            ++filled;
        }
    const ViewServices services = {};
    CContext view(services);
    uint32_t elapsed = 16;
    for (auto _ : state) {
        benchmark::DoNotOptimize(elapsed);
        view.Advance(elapsed);
        benchmark::DoNotOptimize(counter.sum);
    }
    ViewClearSlots();
}

// The plain loop: the same smoothing and the same calls in their tasks.
void AdvanceFloor(benchmark::State& state) {
    BenchPlatformStartup();
    Counter counter;
    ViewStepSlot slots[SLOTS];
    const char* names[SLOTS];
    unsigned filled = 0;
    for (uint32_t i = 0; i < VIEW_STEPS && filled < SLOTS; ++i)
        if (!VIEW_STEP_TABLE[i].viewOwn) {
            slots[filled] = {Step, &counter};
            names[filled] = VIEW_STEP_TABLE[i].marker ? VIEW_STEP_TABLE[i].marker : "Step";
            ++filled;
        }
    float average = 0.03f, carry = 0.0f, remainder = 0.0f;
    uint32_t elapsed = 16;
    for (auto _ : state) {
        benchmark::DoNotOptimize(elapsed);
        const float real = static_cast<float>(elapsed) / 1000.0f;
        average += (real - average) * 0.125f;
        const float seconds = average + carry * 0.125f;
        carry += real - seconds;
        const uint32_t ms = static_cast<uint32_t>((remainder + seconds) * 1000.0f + 0.5f);
        remainder += seconds - static_cast<float>(ms) / 1000.0f;
        const ViewStepArgs args = {elapsed, seconds, seconds, real};
        GrPerfBeginTask("ViewAdvance");
        for (unsigned i = 0; i < SLOTS; ++i) {
            GrPerfBeginTask(names[i]);
            slots[i].fn(slots[i].self, args);
            GrPerfEndTask();
        }
        GrPerfEndTask();
        benchmark::DoNotOptimize(counter.sum);
    }
}

}  // namespace

BENCHMARK(AdvanceOwn)->Name("View/Advance59SlotsFloor/Vl");
BENCHMARK(AdvanceFloor)->Name("View/Advance59SlotsFloor/Peer");
