// Account unlock sets and ladder places at play size. Unlock sets: 100,000
// ids set one by one in a random order, then every id tested, as the
// wardrobe and collection panels ask; the same against std::vector<bool>
// grown to the id. Ladder places: 10,000 point values placed on a ladder of
// eight divisions of five tiers ending in a repeatable one, against the
// plain walk over the divisions and tiers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Vara/Char/Cli/CharCliLadder.h"
#include "Vara/Char/Cli/CharCliUnlockBits.h"

namespace {

using namespace CharClient;

constexpr uint32_t UNLOCK_IDS = 100000;
constexpr uint32_t LADDER_POINTS = 10000;

const std::vector<uint32_t>& UnlockOrder() {
    static const std::vector<uint32_t> ids = [] {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < UNLOCK_IDS; ++i)
            out.push_back(i * 3 + 1);  // a third of the ids of the type
        std::shuffle(out.begin(), out.end(), std::mt19937(5));
        return out;
    }();
    return ids;
}

void UnlockSetTestOwn(benchmark::State& state) {
    CharUnlockSetLimitSource([](uint32_t) { return UNLOCK_IDS * 3 + 1; });
    const std::vector<uint32_t>& ids = UnlockOrder();
    for (auto _ : state) {
        CUnlockBits bits(5);
        for (uint32_t id : ids)
            bits.Set(id);
        uint32_t found = 0;
        for (uint32_t id = 0; id < UNLOCK_IDS * 3; ++id)
            found += bits.Test(id);
        benchmark::DoNotOptimize(found);
    }
    CharUnlockSetLimitSource(nullptr);
    state.SetItemsProcessed(int64_t(state.iterations()) * UNLOCK_IDS * 4);
}

void UnlockSetTestVector(benchmark::State& state) {
    const std::vector<uint32_t>& ids = UnlockOrder();
    for (auto _ : state) {
        std::vector<bool> bits;
        for (uint32_t id : ids) {
            if (id >= bits.size())
                bits.resize(id + 1);
            bits[id] = true;
        }
        uint32_t found = 0;
        for (uint32_t id = 0; id < UNLOCK_IDS * 3; ++id)
            found += id < bits.size() && bits[id];
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * UNLOCK_IDS * 4);
}

struct BenchLadder {
    BenchLadder() {
        tiers.resize(8);
        for (uint32_t d = 0; d < 8; ++d) {
            for (uint32_t t = 0; t < 5; ++t)
                tiers[d].push_back({Guid{d, static_cast<uint16_t>(t), 1, {}}, 40 + 13 * t + 7 * d});
            divisions.push_back({Guid{d, 0, 2, {}}, d == 7 ? LADDER_DIVISION_REPEATABLE : 0u, tiers[d].data(), 5});
        }
        def = {Guid{77, 0, 3, {}}, divisions.data(), 8};
        std::mt19937 random(9);
        for (uint32_t i = 0; i < LADDER_POINTS; ++i)
            points.push_back(random() % 6000);
    }
    std::vector<std::vector<LadderTierDef>> tiers;
    std::vector<LadderDivisionDef> divisions;
    LadderDef def;
    std::vector<uint32_t> points;
};
const BenchLadder& Ladder() {
    static const BenchLadder ladder;
    return ladder;
}

void LadderPlaceOwn(benchmark::State& state) {
    const BenchLadder& ladder = Ladder();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t p : ladder.points) {
            uint32_t number = 0;
            if (LadderFindTier(&ladder.def, p, &number))
                sum += number;
        }
        benchmark::DoNotOptimize(sum);
    }
    LadderIndexCacheClear();
    state.SetItemsProcessed(int64_t(state.iterations()) * LADDER_POINTS);
}

// The walk over the definition: totals summed on the way, the repeatable
// division folded by one division.
const LadderTierDef* WalkTier(const LadderDef& ladder, uint32_t points, uint32_t* tierNumber) {
    uint32_t sum = 0;
    for (uint32_t d = 0; d < ladder.divisionCount; ++d) {
        const LadderDivisionDef& division = ladder.divisions[d];
        uint32_t number = 0;
        if (division.flags & LADDER_DIVISION_REPEATABLE) {
            uint32_t total = 0;
            for (uint32_t t = 0; t < division.tierCount; ++t)
                total += division.tiers[t].points;
            number = division.tierCount * ((points - sum) / total);
            points = sum + (points - sum) % total;
        }
        for (uint32_t t = 0; t < division.tierCount; ++t, ++number) {
            sum += division.tiers[t].points;
            if (points < sum) {
                *tierNumber = number;
                return &division.tiers[t];
            }
        }
    }
    return nullptr;
}

void LadderPlaceWalk(benchmark::State& state) {
    const BenchLadder& ladder = Ladder();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint32_t p : ladder.points) {
            uint32_t number = 0;
            if (WalkTier(ladder.def, p, &number))
                sum += number;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * LADDER_POINTS);
}

}  // namespace

BENCHMARK(UnlockSetTestOwn)->Name("CharCli/UnlockSetTest100000/Vl");
BENCHMARK(UnlockSetTestVector)->Name("CharCli/UnlockSetTest100000/Peer");
BENCHMARK(LadderPlaceOwn)->Name("CharCli/LadderPlace10000/Vl");
BENCHMARK(LadderPlaceWalk)->Name("CharCli/LadderPlace10000/Peer");
