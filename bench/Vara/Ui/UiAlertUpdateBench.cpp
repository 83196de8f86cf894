// The update tray's per-frame step of its ten line records (the spring's
// factors for the frame, then each line's critically damped spring toward
// its place, 25 apart, and its age test),
// against a plain loop that moves ten floats a fixed share toward their
// targets (floor: the least a frame of ten sliding lines costs). The ratio
// is printed after the run.

#include <benchmark/benchmark.h>

#include "Vara/Ui/Widgets/Alert/AlTray.h"

namespace {

constexpr unsigned LINES = 10;
constexpr float DT = 1.0f / 60;

void UpdateLines(benchmark::State& state) {
    Ui::AlTrayUpdateLine lines[LINES];
    uint32_t now = 0;
    for (auto _ : state) {
        // The records start over now and then so that they keep moving.
        if (now % 3000 == 0)
            for (Ui::AlTrayUpdateLine& line : lines)
                line = Ui::AlTrayUpdateLine{};
        now += 16;
        unsigned aged = 0;
        // As the tray's step: the spring's factors once a frame, then the lines.
        Ui::AlUpdateSpring spring = Ui::AlUpdateSpringFor(Ui::AL_UPDATE_SMOOTHING, DT);
        benchmark::DoNotOptimize(spring);
        for (unsigned i = 0; i < LINES; ++i) {
            lines[i].target = static_cast<float>(i) * Ui::AL_UPDATE_SPACING;
            if (lines[i].smoothing != spring.smoothing)
                spring = Ui::AlUpdateSpringFor(lines[i].smoothing, DT);
            Ui::AlUpdateLineStep(&lines[i], spring);
            aged += Ui::AlUpdateLineAged(lines[i], now);
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(aged);
    }
}

void PlainFloats(benchmark::State& state) {
    float values[LINES] = {};
    uint32_t now = 0;
    for (auto _ : state) {
        if (now % 3000 == 0)
            for (float& value : values)
                value = 0;
        now += 16;
        for (unsigned i = 0; i < LINES; ++i)
            values[i] += (static_cast<float>(i) * 25.0f - values[i]) * 0.2f;
        benchmark::DoNotOptimize(values);
    }
}

}  // namespace

BENCHMARK(UpdateLines)->Name("UiAlertUpdateLines10/VsPlainFloats/Vl");
BENCHMARK(PlainFloats)->Name("UiAlertUpdateLines10/VsPlainFloats/Peer");
