// The reward and notification trays' per-frame step of ten icons (each
// icon's wobble phase advanced and its rotation taken, the phase starting
// over after its rest), against a plain loop that moves ten floats a fixed
// share toward their targets (floor: the least a frame of ten moving icons
// costs). The ratio is printed after the run.

#include <benchmark/benchmark.h>

#include "Vara/Ui/Widgets/Alert/AlRewardSelect.h"

namespace {

constexpr unsigned ICONS = 10;
constexpr float DT = 1.0f / 60;

void WobbleIcons(benchmark::State& state) {
    float phases[ICONS] = {};
    float rotations[ICONS] = {};
    uint32_t frame = 0;
    for (auto _ : state) {
        // The wobbles start over after a rest of two and a half seconds, so
        // that they keep swinging.
        if (++frame % 150 == 0)
            for (float& phase : phases)
                phase = 0;
        for (unsigned i = 0; i < ICONS; ++i)
            rotations[i] = Ui::AlWobbleStep(&phases[i], DT);
        benchmark::DoNotOptimize(phases);
        benchmark::DoNotOptimize(rotations);
    }
}

void PlainFloats(benchmark::State& state) {
    float values[ICONS] = {};
    uint32_t frame = 0;
    for (auto _ : state) {
        if (++frame % 150 == 0)
            for (float& value : values)
                value = 0;
        for (unsigned i = 0; i < ICONS; ++i)
            values[i] += (static_cast<float>(i) * 0.15f - values[i]) * 0.2f;
        benchmark::DoNotOptimize(values);
    }
}

}  // namespace

BENCHMARK(WobbleIcons)->Name("UiAlertWobbleIcons10/VsPlainFloats/Vl");
BENCHMARK(PlainFloats)->Name("UiAlertWobbleIcons10/VsPlainFloats/Peer");
