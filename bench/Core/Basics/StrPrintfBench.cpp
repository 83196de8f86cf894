// The program's formatter, in its own dialect (StrPrintf) and in the support
// library's (CoreSnprintf), against the C library's snprintf on the same formats.

#include "Core/Basics/Str.h"
#include "Core/include/CoreFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// The benchmarks here all print into this one buffer, which works because none of them is
// registered with several threads. The Mixed line, at 51 characters, fits easily.
char s_buf[256];

// Each formatter is wrapped in a type with the same static Print, so a benchmark template can take
// it as F. The call is bound at compile time, with no function pointer to distort the comparison.
struct CVl {
    template <class... A>
    static int Print(const char* format, const A&... args) {
        return StrPrintf(s_buf, sizeof s_buf, format, args...);
    }
};
struct CCore {
    template <class... A>
    static int Print(const char* format, const A&... args) {
        return CoreSnprintf(s_buf, static_cast<int>(sizeof s_buf), format, args...);
    }
};
struct CPeer {
    template <class... A>
    static int Print(const char* format, const A&... args) {
        return snprintf(s_buf, sizeof s_buf, format, args...);
    }
};

template <class F>
void Integer(benchmark::State& state) {
    // The mask keeps the number between 123456 and 123463, so the argument changes on each pass
    // while the output stays six digits long.
    int v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(F::Print("%d", 123456 + (v++ & 7)));
}

template <class F>
void Mixed(benchmark::State& state) {
    // The counter feeds %08x, which pads to eight digits, so the line keeps its length as the
    // value grows. Being unsigned, it wraps to 0 without harm.
    unsigned v = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(F::Print("%s(%u): %08x %-10s|%5d", "Core/Basics/Str.cpp", 120u, v++, "name", -42));
}

template <class F>
void Float(benchmark::State& state) {
    // The value moves on by 0.37 each pass, so the digits to convert differ: the second pass
    // prints 1.37 as "1.370 1.37".
    double v = 1.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(F::Print("%.3f %g", v, v));
        v += 0.37;
    }
}

template <class F>
void Text(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(F::Print("Loading map %s from %s", "Tolmerin", "archive"));
}

}  // namespace

BENCHMARK(Integer<CVl>)->Name("StrPrintf/Integer/Vl");
BENCHMARK(Integer<CPeer>)->Name("StrPrintf/Integer/Peer");
BENCHMARK(Mixed<CVl>)->Name("StrPrintf/Mixed/Vl");
BENCHMARK(Mixed<CPeer>)->Name("StrPrintf/Mixed/Peer");
BENCHMARK(Float<CVl>)->Name("StrPrintf/Float/Vl");
BENCHMARK(Float<CPeer>)->Name("StrPrintf/Float/Peer");
BENCHMARK(Text<CVl>)->Name("StrPrintf/Text/Vl");
BENCHMARK(Text<CPeer>)->Name("StrPrintf/Text/Peer");

// The snprintf side is registered again under this prefix, so that each CoreSnprintf result has
// its own peer beside it.
BENCHMARK(Integer<CCore>)->Name("CoreSnprintf/Integer/Vl");
BENCHMARK(Integer<CPeer>)->Name("CoreSnprintf/Integer/Peer");
BENCHMARK(Mixed<CCore>)->Name("CoreSnprintf/Mixed/Vl");
BENCHMARK(Mixed<CPeer>)->Name("CoreSnprintf/Mixed/Peer");
BENCHMARK(Float<CCore>)->Name("CoreSnprintf/Float/Vl");
BENCHMARK(Float<CPeer>)->Name("CoreSnprintf/Float/Peer");
BENCHMARK(Text<CCore>)->Name("CoreSnprintf/Text/Vl");
BENCHMARK(Text<CPeer>)->Name("CoreSnprintf/Text/Peer");
