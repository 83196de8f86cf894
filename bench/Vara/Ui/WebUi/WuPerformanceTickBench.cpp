// The performance page's "tick", built afresh every frame: the payload as
// page values (a new object tree of 29 numbers under 15 objects), against
// RapidJSON building the same document (the same keys, UTF-16 like the page
// values) with its pool allocator. The two are checked to be the same
// document before either is timed.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "Engine/TolmWeb/TwWebObjects.h"
#include "bench/Support/BenchWebSame.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModulePerformance.h"

namespace {

// Fixed figures for both sides. The four net values differ (1000, 1037, 1074, 1111), so a mixed-up
// pair would show in the comparison.
Ui::WebUiPerfFigures Figures() {
    Ui::WebUiPerfFigures f;
    for (unsigned i = 0; i < 4; ++i)
        f.net[i] = 1000 + i * 37;
    f.pingCurrent = 81, f.pingAverage = 77, f.clientAbsorb = 12, f.serverAbsorb = 9;
    f.serverCpu = 41.5f, f.serverPlayers = 23, f.serverTarget = 60.0f;
    for (unsigned i = 0; i < Ui::WEB_UI_PERF_PRIORITIES; ++i)
        f.pending[i] = 3 * i, f.inFlight[i] = i;
    f.frameMs = 16.6f, f.smoothedMs = 16.9f;
    return f;
}

using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using Value = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;

// The peer's document, built in the peer's timed loop as it is here.
[[gnu::always_inline]] inline void BuildPeerTick(Document& tick, const Ui::WebUiPerfFigures& f) {
    // Indexed by the same number as pending and inFlight, so the order has to follow theirs, and
    // there must be a name for each of the WEB_UI_PERF_PRIORITIES.
    static const char16_t* const PRIORITIES[] = {u"immediate", u"high", u"normal",
                                                 u"low", u"background_high", u"background_low"};
    auto& a = tick.GetAllocator();
    tick.SetObject();
    auto inOut = [&](uint32_t in, uint32_t out) {
        Value v(rapidjson::kObjectType);
        v.AddMember(u"in", in, a);
        v.AddMember(u"out", out, a);
        return v;
    };
    Value net(rapidjson::kObjectType);
    // The incoming figures are net[0] and net[1], the outgoing ones net[2] and net[3]. So
    // "compressed" gets 1000 and 1074, "full" 1037 and 1111.
    net.AddMember(u"compressed", inOut(f.net[0], f.net[2]), a);
    net.AddMember(u"full", inOut(f.net[1], f.net[3]), a);
    // Each finished part is moved into the tick and its local is left null, so it must be filled
    // before this.
    tick.AddMember(u"net", net, a);
    Value ping(rapidjson::kObjectType);
    ping.AddMember(u"current", f.pingCurrent, a);
    ping.AddMember(u"average", f.pingAverage, a);
    ping.AddMember(u"client_absorb", f.clientAbsorb, a);
    ping.AddMember(u"server_absorb", f.serverAbsorb, a);
    tick.AddMember(u"ping", ping, a);
    Value cpu(rapidjson::kObjectType);
    // Widening keeps the float's exact value: 16.6f becomes about 16.6000004 as a double, not
    // 16.6.
    cpu.AddMember(u"server", static_cast<double>(f.serverCpu), a);
    cpu.AddMember(u"players", f.serverPlayers, a);
    cpu.AddMember(u"target", static_cast<double>(f.serverTarget), a);
    tick.AddMember(u"cpu", cpu, a);
    Value asset(rapidjson::kObjectType);
    for (unsigned i = 0; i < Ui::WEB_UI_PERF_PRIORITIES; ++i) {
        Value entry(rapidjson::kObjectType);
        entry.AddMember(u"pending", f.pending[i], a);
        entry.AddMember(u"in_flight", f.inFlight[i], a);
        // The names are referenced and not copied, which holds because the table is static.
        asset.AddMember(rapidjson::GenericStringRef<char16_t>(PRIORITIES[i]), entry, a);
    }
    tick.AddMember(u"asset", asset, a);
    Value frame(rapidjson::kObjectType);
    frame.AddMember(u"time", static_cast<double>(f.frameMs), a);
    frame.AddMember(u"smoothed", static_cast<double>(f.smoothedMs), a);
    tick.AddMember(u"frame_time", frame, a);
}

void TickOwn(benchmark::State& state) {
    const Ui::WebUiPerfFigures figures = Figures();
    {
        // The peer document and the compared tree live only in this block, so both are gone before
        // the timing starts.
        Document peer;
        BuildPeerTick(peer, figures);
        const std::string difference =
            BenchWebDifference(TwWebNewObjectValue(Ui::WebUiPerfTickValue(figures).Get()).Get(), peer);
        // Any difference ends the benchmark with an error that names the place, before a time is
        // taken.
        if (!difference.empty()) {
            state.SkipWithError(("the two ticks differ at " + difference).c_str());
            return;
        }
    }
    for (auto _ : state) {
        // The reference is dropped at the end of each pass, so letting go of the tree is timed
        // with building it.
        TRef<TwWebObject> tick = Ui::WebUiPerfTickValue(figures);
        benchmark::DoNotOptimize(tick->Count());
    }
}

void TickRapidjson(benchmark::State& state) {
    const Ui::WebUiPerfFigures f = Figures();
    for (auto _ : state) {
        // A new document each pass, so the pool's set-up and release are in the time as well.
        Document tick;
        BuildPeerTick(tick, f);
        // Reading the member count makes the result used, so the build cannot be dropped as dead
        // work.
        benchmark::DoNotOptimize(tick.MemberCount());
    }
}

}  // namespace

BENCHMARK(TickOwn)->Name("WebUi/PerformanceTick/Vl");
BENCHMARK(TickRapidjson)->Name("WebUi/PerformanceTick/Peer");
