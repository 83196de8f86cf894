// A PvP game's custom values as the server's 932 messages store them and
// the panels read them: the client context's table (keyed by the team
// record's id and the two values) against std::unordered_map over the same
// three numbers packed into one key, 256 values stored and all read back
// each round.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>

#include "Core/Common/Prop.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

constexpr uint16_t FIRSTS = 64, SECONDS = 4;

void CustomValuesOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    if (!pvp)
        return state.SkipWithError("no PvP context");
    uint64_t sum = 0;
    for (auto _ : state) {
        for (uint16_t a = 0; a < FIRSTS; ++a)
            for (uint16_t b = 0; b < SECONDS; ++b)
                pvp->ReceiveCustomValue(nullptr, a, b, a * 7u + b);
        for (uint16_t a = 0; a < FIRSTS; ++a)
            for (uint16_t b = 0; b < SECONDS; ++b)
                sum += *pvp->GetCustomValue(nullptr, a, b);
    }
    benchmark::DoNotOptimize(sum);
    pvp->ResetVara();
}

void CustomValuesPeer(benchmark::State& state) {
    std::unordered_map<uint64_t, uint32_t> values;
    const auto key = [](uint32_t team, uint16_t a, uint16_t b) { return uint64_t{team} << 32 | uint32_t{a} << 16 | b; };
    uint64_t sum = 0;
    for (auto _ : state) {
        for (uint16_t a = 0; a < FIRSTS; ++a)
            for (uint16_t b = 0; b < SECONDS; ++b)
                values[key(0, a, b)] = a * 7u + b;
        for (uint16_t a = 0; a < FIRSTS; ++a)
            for (uint16_t b = 0; b < SECONDS; ++b)
                sum += values.find(key(0, a, b))->second;
    }
    benchmark::DoNotOptimize(sum);
}

}  // namespace

BENCHMARK(CustomValuesOwn)->Name("PvpCustomValues/VsUnorderedMap/Vl");
BENCHMARK(CustomValuesPeer)->Name("PvpCustomValues/VsUnorderedMap/Peer");
