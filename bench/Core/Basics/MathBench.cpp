// The bounded rounding helpers against the C library's lrintf and floorf over
// the same values.

#include "Core/Basics/Math.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr unsigned VALUES = 1024;

struct Values {
    float v[VALUES];
    // The empty initializer zeroes the array first, since before C++20 a constexpr constructor
    // must initialize every member. The table can then be built at compile time and costs the
    // timed loops nothing.
    constexpr Values() : v() {
        // The values run from -19133.952 at i = 0 through 0 at i = 512 to about 19096.581 at i =
        // 1023. Both signs are covered, and the sums below stay far inside the range of int.
        for (unsigned i = 0; i < VALUES; ++i)
            v[i] = (static_cast<float>(i) - 512.0f) * 37.371f;
    }
};

constexpr Values s_values;

void RoundToInt_Vl(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (float v : s_values.v)
            sum += MathRoundToInt(v);
        // The sum is handed over once per pass, which keeps the conversions from being dropped
        // without adding a store to each.
        benchmark::DoNotOptimize(sum);
    }
}
void RoundToInt_Peer(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (float v : s_values.v)
            sum += static_cast<int>(lrintf(v));
        benchmark::DoNotOptimize(sum);
    }
}

void FloorToInt_Vl(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (float v : s_values.v)
            sum += MathFloorToInt(v);
        benchmark::DoNotOptimize(sum);
    }
}
// Floor comes before the cast because a cast alone truncates toward zero: -37.371 must give -38,
// not -37.
void FloorToInt_Peer(benchmark::State& state) {
    for (auto _ : state) {
        int sum = 0;
        for (float v : s_values.v)
            sum += static_cast<int>(std::floor(v));
        benchmark::DoNotOptimize(sum);
    }
}

// The absolute value keeps the input in range for an unsigned result. Both sides of the pair pay
// for it.
void RoundToUnsigned_Vl(benchmark::State& state) {
    for (auto _ : state) {
        unsigned sum = 0;
        for (float v : s_values.v)
            sum += MathRoundToUnsigned(std::fabs(v));
        benchmark::DoNotOptimize(sum);
    }
}
void RoundToUnsigned_Peer(benchmark::State& state) {
    for (auto _ : state) {
        unsigned sum = 0;
        for (float v : s_values.v)
            sum += static_cast<unsigned>(lrintf(std::fabs(v)));
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(RoundToInt_Vl)->Name("Math/RoundToInt/Vl");
BENCHMARK(RoundToInt_Peer)->Name("Math/RoundToInt/Peer");
BENCHMARK(FloorToInt_Vl)->Name("Math/FloorToInt/Vl");
BENCHMARK(FloorToInt_Peer)->Name("Math/FloorToInt/Peer");
BENCHMARK(RoundToUnsigned_Vl)->Name("Math/RoundToUnsigned/Vl");
BENCHMARK(RoundToUnsigned_Peer)->Name("Math/RoundToUnsigned/Peer");
