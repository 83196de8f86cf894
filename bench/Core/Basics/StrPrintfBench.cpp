// StrPrintf against the C library's snprintf on the same formats.

#include "Core/Basics/Str.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

char s_buf[256];

void Integer_Vl(benchmark::State& state) {
    int v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrPrintf(s_buf, sizeof s_buf, "%d", 123456 + (v++ & 7)));
    }
}
void Integer_Peer(benchmark::State& state) {
    int v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snprintf(s_buf, sizeof s_buf, "%d", 123456 + (v++ & 7)));
    }
}

void Mixed_Vl(benchmark::State& state) {
    unsigned v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            StrPrintf(s_buf, sizeof s_buf, "%s(%u): %08x %-10s|%5d", "Core/Basics/Str.cpp", 120u, v++, "name", -42));
    }
}
void Mixed_Peer(benchmark::State& state) {
    unsigned v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            snprintf(s_buf, sizeof s_buf, "%s(%u): %08x %-10s|%5d", "Core/Basics/Str.cpp", 120u, v++, "name", -42));
    }
}

void Float_Vl(benchmark::State& state) {
    double v = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrPrintf(s_buf, sizeof s_buf, "%.3f %g", v, v));
        v += 0.37;
    }
}
void Float_Peer(benchmark::State& state) {
    double v = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(snprintf(s_buf, sizeof s_buf, "%.3f %g", v, v));
        v += 0.37;
    }
}

void Text_Vl(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrPrintf(s_buf, sizeof s_buf, "Loading map %s from %s", "Tolmerin", "archive"));
    }
}
void Text_Peer(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(snprintf(s_buf, sizeof s_buf, "Loading map %s from %s", "Tolmerin", "archive"));
    }
}

}  // namespace

BENCHMARK(Integer_Vl)->Name("StrPrintf/Integer/Vl");
BENCHMARK(Integer_Peer)->Name("StrPrintf/Integer/Peer");
BENCHMARK(Mixed_Vl)->Name("StrPrintf/Mixed/Vl");
BENCHMARK(Mixed_Peer)->Name("StrPrintf/Mixed/Peer");
BENCHMARK(Float_Vl)->Name("StrPrintf/Float/Vl");
BENCHMARK(Float_Peer)->Name("StrPrintf/Float/Peer");
BENCHMARK(Text_Vl)->Name("StrPrintf/Text/Vl");
BENCHMARK(Text_Peer)->Name("StrPrintf/Text/Peer");
