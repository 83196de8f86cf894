// The travel button's tooltip while a countdown runs, renewed once a second:
// its coded text (the countdown's text with the time left as a clock),
// against formatting the same "m:ss" clock with snprintf into a UTF-16
// string (floor: the least a countdown line costs). The ratio is printed
// after the run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Widgets/Dialog/DlgInstanceTravelButton.h"

namespace {

constexpr uint32_t DEADLINE = 100000;
uint32_t s_now = 0;

void Start() {
    static const bool started = [] {
        TextStartup();
        PropContextSet(PropContextCreate(0));
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        DlgTravelSources sources;
        sources.hasDeadline = [] { return true; };
        sources.deadline = [] { return DEADLINE; };
        sources.now = [] { return s_now; };
        DlgInstanceTravelSetSources(sources);
        return true;
    }();
    (void)started;
}

void CountdownTip(benchmark::State& state) {
    Start();
    TArray<char16_t> text;
    for (auto _ : state) {
        // The countdown runs from an hour down to nought, and starts over.
        s_now = DEADLINE - 3600 + (s_now + 1) % 3601;
        DlgInstanceTravelTipText(&text);
        benchmark::DoNotOptimize(text.Data());
        // The client's frame ends after the tip is renewed: the clock's
        // scratch texts go back to the pool.
        TextFrameEnd();
    }
}

void SnprintfClock(benchmark::State& state) {
    std::u16string text;
    uint32_t now = 0;
    for (auto _ : state) {
        now = DEADLINE - 3600 + (now + 1) % 3601;
        const uint32_t left = DEADLINE > now ? DEADLINE - now : 0;
        char narrow[32];
        const int n = std::snprintf(narrow, sizeof narrow, "Leaving in %u:%02u", left / 60, left % 60);
        text.assign(narrow, narrow + (n > 0 ? n : 0));
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

BENCHMARK(CountdownTip)->Name("UiTravelCountdownTip/VsSnprintf/Vl");
BENCHMARK(SnprintfClock)->Name("UiTravelCountdownTip/VsSnprintf/Peer");
