// The compass's marker collection: the markers of one floor out of 5,000
// server position markers, collected by the marker context,
// against a plain filtered loop over a std::vector of the same markers.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Common/Prop.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

// The markers are registered with the marker context on first use, and the pointers it returns are
// kept in a vector. CollectOwn asks the context for one floor's markers, and CollectPlain tests
// the floor of every pointer in the vector, so both read the same marker objects.
constexpr unsigned MARKERS = 5000;
constexpr uint32_t FLOOR = 2;

struct CMarkerSet {
    MarkerClient::MarkerDef def = {1, nullptr, u"a.tex", 0, 0, false};
    std::vector<MarkerClient::CMarker*> plain;
    CMarkerSet() {
        std::mt19937 random(5);
        for (unsigned i = 0; i < MARKERS; ++i) {
            MarkerClient::MarkerDesc desc;
            // Every marker is described by the set's one definition, which lives as long as the
            // static set.
            desc.def = &def;
            desc.contentId = i;
            // Floors run from 0 to 3, so about 1250 of the 5000 markers match.
            desc.floor = random() % 4;
            desc.position = {float(random() % 1000), float(random() % 1000), 0, 0};
            plain.push_back(MarkerClientContext()->AddServerPositionMarker(i + 1, desc, 0xFFFFFFFF));
        }
    }
};

CMarkerSet& Set() {
    static CMarkerSet set;
    return set;
}

void CollectOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    // Builds the markers before timing starts; the collection itself goes through the context.
    Set();
    TArray<MarkerClient::CMarker*> found;
    for (auto _ : state) {
        found.Clear();
        MarkerClientContext()->CollectOnFloor(FLOOR, &found);
        benchmark::DoNotOptimize(found.Data());
    }
}

void CollectPlain(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const std::vector<MarkerClient::CMarker*>& plain = Set().plain;
    std::vector<MarkerClient::CMarker*> found;
    for (auto _ : state) {
        found.clear();
        for (MarkerClient::CMarker* marker : plain)
            if (marker->GetFloor() == FLOOR)
                found.push_back(marker);
        benchmark::DoNotOptimize(found.data());
    }
}

}  // namespace

BENCHMARK(CollectOwn)->Name("MarkerCompass/VsFilteredLoop/Vl");
BENCHMARK(CollectPlain)->Name("MarkerCompass/VsFilteredLoop/Peer");
