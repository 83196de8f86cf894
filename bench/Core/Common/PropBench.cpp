// PropContextGet against a plain thread_local pointer read.

#include <benchmark/benchmark.h>

#include "Core/Common/Prop.h"

#include <cstdint>

namespace {

thread_local PropContext* t_plain;

// Both sides sum the values in a register: a store to the stack each time made
// the pair depend on where the stack and the variables happened to lie.

void Get_Vl(benchmark::State& state) {
    uintptr_t sum = 0;
    for (auto _ : state) {
        sum += reinterpret_cast<uintptr_t>(PropContextGet());
        benchmark::ClobberMemory();  // a real load each time
    }
    benchmark::DoNotOptimize(sum);
}

void Get_Peer(benchmark::State& state) {
    // Written once, so the compiler cannot prove the variable is always null
    // and drop the load from the loop.
    PropContext* initial = PropContextGet();
    benchmark::DoNotOptimize(initial);
    t_plain = initial;
    uintptr_t sum = 0;
    for (auto _ : state) {
        sum += reinterpret_cast<uintptr_t>(t_plain);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(Get_Vl)->Name("PropContextGet/Vl");
BENCHMARK(Get_Peer)->Name("PropContextGet/Peer");
