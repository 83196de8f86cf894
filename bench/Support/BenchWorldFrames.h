#pragma once
// The frame loop of the moving-world benchmarks, the same for every side of a
// pair: each iteration is one frame in which world.Frame moves its objects
// through move, then count(query) says how much each of world.queries found.
// The finds are summed and reported per frame in the "found" counter, so no
// side can skip the work.

#include <benchmark/benchmark.h>

#include <cstddef>

template <typename World, typename Move, typename Count>
void BenchWorldFrames(benchmark::State& state, World& world, Move&& move, Count&& count) {
    int frame = 0;
    size_t found = 0;
    for (auto _ : state) {
        world.Frame(frame++, move);
        for (const auto& query : world.queries)
            found += count(query);
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
