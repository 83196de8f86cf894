// PropContextGet against a plain thread_local pointer read.

#include <benchmark/benchmark.h>

#include "Core/Common/Prop.h"

namespace {

thread_local PropContext* t_plain;

void Get_Vl(benchmark::State& state) {
    for (auto _ : state) {
        PropContext* context = PropContextGet();
        benchmark::DoNotOptimize(context);
    }
}

void Get_Peer(benchmark::State& state) {
    for (auto _ : state) {
        PropContext* context = t_plain;
        benchmark::DoNotOptimize(context);
    }
}

}  // namespace

BENCHMARK(Get_Vl)->Name("PropContextGet/Vl");
BENCHMARK(Get_Peer)->Name("PropContextGet/Peer");
