// PropContextGet against a plain thread_local pointer read.

#include <benchmark/benchmark.h>

#include "Core/Common/Prop.h"

namespace {

thread_local PropContext* t_plain;

void Get_Vl(benchmark::State& state) {
    for (auto _ : state) {
        [[maybe_unused]] PropContext* volatile context = PropContextGet();  // a real load each time
        benchmark::ClobberMemory();
    }
}

void Get_Peer(benchmark::State& state) {
    // Written once, so the compiler cannot prove the variable is always null
    // and drop the load from the loop.
    PropContext* context = PropContextGet();
    benchmark::DoNotOptimize(context);
    t_plain = context;
    for (auto _ : state) {
        [[maybe_unused]] PropContext* volatile context = t_plain;
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(Get_Vl)->Name("PropContextGet/Vl");
BENCHMARK(Get_Peer)->Name("PropContextGet/Peer");
