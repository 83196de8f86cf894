// The points of interest as the content guide's filter asks for them on
// every refresh: the guide's world view lists the point-of-interest
// context's 400 waypoints, against copying the same waypoints from a
// std::vector of plain records into a std::vector of the guide's entries,
// and against a floor that does what reading the context forces (walking its
// waypoints, their positions and unlock bits) into a std::vector.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Vara/World/Guide/GuideWorld.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

constexpr unsigned GUIDE_WAYPOINTS = 400;
constexpr uint32_t GUIDE_FIRST_ID = 1001;

struct GuidePlainWaypoint {
    uint32_t id;
    uint32_t mapId;
    float x, y, z;
    uint32_t section;
};

struct CGuideWaypoints {
    std::vector<GuidePlainWaypoint> plain;
    ContentGuideWorld::CWorld world;
    CGuideWaypoints() {
        std::mt19937 random(11);
        for (unsigned i = 0; i < GUIDE_WAYPOINTS; ++i) {
            PointOfInterestClient::SectionPoint at;
            at.x = float(random() % 20000), at.y = float(random() % 20000), at.z = float(random() % 500);
            PoiClientContext()->RegisterResShrine(GUIDE_FIRST_ID + i, nullptr, random() % 4, at, nullptr, true, true,
                                                  0);
        }
        // Whatever the context holds (other benchmarks of the run register
        // theirs too) is what both sides list.
        uint32_t cursor = 0;
        while (const PointOfInterestClient::CPointOfInterest* poi = PoiClientContext()->NextPointOfInterest(&cursor)) {
            PointOfInterestClient::SectionPoint at;
            poi->GetPosition(&at);
            plain.push_back({poi->GetDataId(), poi->GetMapId(), at.x, at.y, at.z, at.section});
        }
    }
};

CGuideWaypoints& Waypoints() {
    static CGuideWaypoints waypoints;
    return waypoints;
}

void GuidePoisOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const CharClient::IContentGuideWorld& world = Waypoints().world;
    for (auto _ : state) {
        unsigned count = 0;
        const CharClient::GuidePoi* pois = world.GetPois(&count);
        benchmark::DoNotOptimize(pois);
        benchmark::DoNotOptimize(count);
    }
}

void GuidePoisPlain(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const std::vector<GuidePlainWaypoint>& plain = Waypoints().plain;
    std::vector<CharClient::GuidePoi> out;
    out.reserve(plain.size());
    for (auto _ : state) {
        out.clear();
        for (const GuidePlainWaypoint& w : plain)
            out.push_back({w.id, 1, w.mapId, false, {w.x, w.y, w.z, w.section}, 0});
        benchmark::DoNotOptimize(out.data());
    }
}

void GuidePoisFloor(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    (void)Waypoints();
    const PointOfInterestClient::CContext* pois = PoiClientContext();
    std::vector<CharClient::GuidePoi> out;
    out.reserve(pois->GetPointOfInterestCount());
    for (auto _ : state) {
        out.clear();
        uint32_t cursor = 0;
        while (const PointOfInterestClient::CPointOfInterest* poi = pois->NextPointOfInterest(&cursor)) {
            PointOfInterestClient::SectionPoint at;
            poi->GetPosition(&at);
            out.push_back({poi->GetDataId(), 1, poi->GetMapId(), pois->IsUnlocked(poi->GetDataId()),
                           {at.x, at.y, at.z, at.section}, 0});
        }
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(GuidePoisOwn)->Name("GuideWorldPois/VsContextFloor/Vl");
BENCHMARK(GuidePoisFloor)->Name("GuideWorldPois/VsContextFloor/Peer");
BENCHMARK(GuidePoisOwn)->Name("GuideWorldPois/VsVectorCopy/Vl");
BENCHMARK(GuidePoisPlain)->Name("GuideWorldPois/VsVectorCopy/Peer");
