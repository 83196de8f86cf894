// Finding objectives by id among 5,000 as the world events, the tracker and
// the panels do on every update: the objective context's sorted array
// against a std::map from id to objective, each asked the same mix of ids
// it holds (three in four) and ids it does not.

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <vector>

#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

using namespace ObjectiveClient;

constexpr unsigned OBJECTIVES = 5000;
constexpr unsigned QUERIES = 4096;

struct CObjectives {
    CContext context;
    std::map<uint32_t, CObjective*> map;
    std::vector<uint32_t> queries;
    CObjectives() {
        const CBenchUseContext use(WldBenchContext());
        std::mt19937 random(36);
        std::vector<uint32_t> ids;
        while (ids.size() < OBJECTIVES) {
            const uint32_t id = random() | 1u;
            auto* objective = MemNew<CObjectiveTripwire>(WldMemCategory(), id, u"t", u"", 0u, 0u);
            if (context.Insert(objective)) {
                map[id] = objective;
                ids.push_back(id);
            }
        }
        for (unsigned i = 0; i < QUERIES; ++i)
            queries.push_back(i % 4 ? ids[random() % ids.size()] : random() & ~1u);
    }
};

CObjectives& Objectives() {
    static CObjectives objectives;
    return objectives;
}

void LookupOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    const CObjectives& o = Objectives();
    for (auto _ : state) {
        unsigned found = 0;
        for (uint32_t id : o.queries)
            found += o.context.GetObjective(id) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

void LookupMap(benchmark::State& state) {
    const CObjectives& o = Objectives();
    for (auto _ : state) {
        unsigned found = 0;
        for (uint32_t id : o.queries) {
            const auto it = o.map.find(id);
            found += it != o.map.end() && it->second != nullptr;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * QUERIES);
}

}  // namespace

BENCHMARK(LookupOwn)->Name("ObjectiveLookup/VsStdMap/Vl");
BENCHMARK(LookupMap)->Name("ObjectiveLookup/VsStdMap/Peer");
