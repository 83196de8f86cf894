// The nearest usable shrine out of 400 registered on four maps, found by
// the point-of-interest context, against a brute-force distance loop over a
// std::vector of the same shrines that tests the same map and usability.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Core/Common/Prop.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "bench/Vara/World/WldBenchContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Times a nearest-shrine search with the map fixed and the starting point changing each round.
// Set() draws the shrines once from a fixed seed and gives each one both to the point-of-interest
// context and to a plain vector, so the two searches work on the same data. Both benchmarks step
// through the same 64 query points in the same order.
constexpr unsigned SHRINES = 400;
constexpr uint32_t MAP = 2;

struct PlainShrine {
    float x, y, z;
    uint32_t mapId;
    uint32_t dataId;
    bool usable;
    bool unlocked;
};

struct CShrineSet {
    std::vector<PlainShrine> plain;
    std::vector<Coord3f> queries;
    CShrineSet() {
        std::mt19937 random(7);
        // Data ids run from 1 to 400 and serve as bit numbers, so id 400 is bit 16 of word 12.
        // That needs 13 words, which is why one is added to 400 / 32 = 12.
        std::vector<uint32_t> words(SHRINES / 32 + 1, 0);
        for (unsigned i = 0; i < SHRINES; ++i) {
            // Braced initialisers are evaluated left to right, so the order of the draws, and with
            // it the data, is fixed. About 400 * 1/4 * 7/8 * 3/4, or 66 shrines, pass all three
            // tests for one map.
            PlainShrine shrine = {float(random() % 20000), float(random() % 20000), float(random() % 500),
                                  static_cast<uint32_t>(random() % 4), i + 1, random() % 8 != 0, random() % 4 != 0};
            if (shrine.unlocked)
                words[shrine.dataId / 32] |= 1u << (shrine.dataId % 32);
            plain.push_back(shrine);
            PointOfInterestClient::SectionPoint at;
            at.x = shrine.x, at.y = shrine.y, at.z = shrine.z;
            PoiClientContext()->RegisterResShrine(shrine.dataId, nullptr, shrine.mapId, at, nullptr, shrine.usable,
                                                  true, 0);
        }
        PoiClientContext()->ReplaceUnlocks(words.data(), static_cast<unsigned>(words.size()));
        for (unsigned i = 0; i < 64; ++i)
            queries.push_back({float(random() % 20000), float(random() % 20000), 0});
    }
};

CShrineSet& Set() {
    static CShrineSet set;
    return set;
}

void NearestOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const std::vector<Coord3f>& queries = Set().queries;
    unsigned q = 0;
    for (auto _ : state) {
        const PointOfInterestClient::CPointOfInterest* found =
            PoiClientContext()->FindNearestResShrine(queries[q++ % queries.size()], MAP);
        benchmark::DoNotOptimize(found);
    }
}

void NearestPlain(benchmark::State& state) {
    // The loop below needs no context, but this benchmark may be the first to call Set(), which
    // registers shrines through PoiClientContext(), so the shared context must be current by then.
    const CBenchUseContext use(WldBenchContext());
    const std::vector<PlainShrine>& plain = Set().plain;
    const std::vector<Coord3f>& queries = Set().queries;
    unsigned q = 0;
    for (auto _ : state) {
        const Coord3f& from = queries[q++ % queries.size()];
        const PlainShrine* best = nullptr;
        // The largest float, so the first shrine that passes the tests is taken; best stays null
        // if none does.
        float bestDistance = 3.4028235e38f;
        for (const PlainShrine& shrine : plain) {
            if (shrine.mapId != MAP || !shrine.usable || !shrine.unlocked)
                continue;
            const float dx = shrine.x - from.x, dy = shrine.y - from.y, dz = shrine.z - from.z;
            // Squared distances sort the same way as real ones, so no root is needed: offsets 3,
            // 4, 0 give 25.
            const float distance = dx * dx + dy * dy + dz * dz;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &shrine;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}

}  // namespace

BENCHMARK(NearestOwn)->Name("PoiNearestShrine/VsBruteForce/Vl");
BENCHMARK(NearestPlain)->Name("PoiNearestShrine/VsBruteForce/Peer");
