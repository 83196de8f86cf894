// The interface's spring: 10,000 eased values (hover glows, meters) each
// stepped once a frame, against the plain exponential approach a widget
// would otherwise write (value += (target - value) * (1 - e^(-dt/tau))),
// the floor for a per-frame smoothing step. The ratio is printed after the
// run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

namespace {

constexpr int COUNT = 10000;
constexpr float DT = 1.0f / 60;

float Target(int i) { return static_cast<float>((i * 7919) % 1000) / 1000.0f; }

void SpringSteps(benchmark::State& state) {
    std::vector<Ui::SpringTween> springs(COUNT);
    for (int i = 0; i < COUNT; ++i)
        springs[i] = Ui::SpringTween{0.25f, 0, Target(i), 0, 0.0001f};
    int frame = 0;
    for (auto _ : state) {
        // Retarget now and then so that the values keep moving.
        if (++frame % 30 == 0)
            for (int i = 0; i < COUNT; ++i)
                springs[i].target = 1 - springs[i].target;
        for (auto& s : springs)
            s.Advance(DT);
        benchmark::DoNotOptimize(springs.data());
    }
}

void ExponentialApproach(benchmark::State& state) {
    std::vector<float> values(COUNT, 0), targets(COUNT);
    for (int i = 0; i < COUNT; ++i)
        targets[i] = Target(i);
    const float tau = 0.25f / 2;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            for (int i = 0; i < COUNT; ++i)
                targets[i] = 1 - targets[i];
        // dt is passed per widget in a real frame: the decay is computed per value.
        volatile float dt = DT;
        for (int i = 0; i < COUNT; ++i)
            values[i] += (targets[i] - values[i]) * (1 - std::exp(-dt / tau));
        benchmark::DoNotOptimize(values.data());
    }
}

}  // namespace

BENCHMARK(SpringSteps)->Name("UiSpring10000/VsExponentialApproach/Vl");
BENCHMARK(ExponentialApproach)->Name("UiSpring10000/VsExponentialApproach/Peer");
