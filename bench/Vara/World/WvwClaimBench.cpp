// The WvW objective manager taking 1,000 ownership updates over 7 maps and
// re-ranking both standings, against the floor of a plain model: a vector
// of std::set per team and map with its point sums and a std::sort of the
// teams (the peer); and the claimables' table (the dictionary the claimable
// context keeps, keyed by claimable id) finding one of 1,000 claimables,
// against the same lookup in a std::unordered_map.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

#include "Core/Collections/Dictionary.h"
#include "Vara/World/Claimable/ClmIds.h"
#include "Vara/World/Wvw/WvwObjectiveMgr.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

// Holds two separate pairs of benchmarks. The ownership pair replays the same 1,000 random updates
// each round from an empty state, once through WvwClient::CObjectiveMgr and once through sets and
// point sums kept by hand, with CBenchObjectives answering what an objective is worth for both.
// The claim pair looks up one id a round in two tables filled with the same 1,000 ids, following
// one shared list of queries.
constexpr uint32_t WVW_BENCH_OBJECTIVES = 200;
constexpr unsigned WVW_BENCH_UPDATES = 1000;

class CBenchObjectives final : public WvwClient::IObjectiveLookup {
public:
    bool FindObjective(uint32_t id, WvwClient::ObjectiveInfo* out) const override {
        // Ids from 200 up are refused and out is left untouched; Updates() draws only ids below
        // that. Id 13 gives the values 1 and 4.
        if (id >= WVW_BENCH_OBJECTIVES)
            return false;
        *out = {id % 4, 1 + id % 5};
        return true;
    }
    uint32_t GetTotalPoints() const override { return 0; }
};

struct CUpdate {
    uint32_t team, map, objective;
};

const std::vector<CUpdate>& Updates() {
    // Made once from a fixed seed, so both benchmarks and every round replay the same list in the
    // same order.
    static const std::vector<CUpdate> updates = [] {
        std::mt19937 random(29);
        std::vector<CUpdate> out;
        for (unsigned i = 0; i < WVW_BENCH_UPDATES; ++i)
            out.push_back({static_cast<uint32_t>(random() % 5), static_cast<uint32_t>(random() % 7),
                           static_cast<uint32_t>(random() % WVW_BENCH_OBJECTIVES)});
        return out;
    }();
    return updates;
}

void OwnershipOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CBenchObjectives lookup;
    const std::vector<CUpdate>& updates = Updates();
    for (auto _ : state) {
        // A new manager each round starts with nothing owned, so each round does the same work;
        // making and destroying it is part of the time. The lookup is declared outside the loop
        // and so outlives it.
        WvwClient::CObjectiveMgr mgr;
        mgr.SetLookup(&lookup);
        for (const CUpdate& u : updates)
            mgr.SetOwner(u.team, u.map, u.objective, 0, 1000);
        // Called once after all the updates and before the rank is read, as the plain model also
        // sorts only once.
        mgr.Update();
        benchmark::DoNotOptimize(mgr.FindTeamByScoreRank(1));
    }
}

// The plain model: each team's owned objectives per map in a std::set, the
// points summed as they move, the teams sorted by points.
void OwnershipFloor(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CBenchObjectives lookup;
    const std::vector<CUpdate>& updates = Updates();
    for (auto _ : state) {
        // One set per team and map, at index team * 7 + map: team 3 on map 2 is 23.
        std::vector<std::set<uint32_t>> owned(5 * 7);
        std::array<uint32_t, 5> points{};
        for (const CUpdate& u : updates) {
            WvwClient::ObjectiveInfo info{};
            lookup.FindObjective(u.objective, &info);
            // Visiting every team adds the objective to its new owner and takes it from the
            // others, so at most one team holds it on a given map.
            for (uint32_t t = 0; t < 5; ++t) {
                std::set<uint32_t>& list = owned[t * 7 + u.map];
                if (t == u.team) {
                    // The insert comes first so that the set changes on map 6 too, which only the
                    // points leave out. An objective the team already holds is not inserted again
                    // and adds nothing.
                    if (list.insert(u.objective).second && u.map != 6)
                        points[t] += info.pointsPerTick;
                } else if (list.erase(u.objective) && u.map != 6) {
                    // This cannot go below zero: erase succeeds only for an objective inserted
                    // earlier, and its points depend on its id alone, so the same amount was added
                    // then.
                    points[t] -= info.pointsPerTick;
                }
            }
        }
        std::array<uint32_t, 5> order = {0, 1, 2, 3, 4};
        // Only places 1 to 3 are sorted; teams 0 and 4 stay at the ends whatever their points.
        // Equal teams keep their number order: points of 9, 2, 5, 5, 8 give 0, 2, 3, 1, 4.
        std::stable_sort(order.begin() + 1, order.end() - 1, [&](uint32_t a, uint32_t b) { return points[a] > points[b]; });
        benchmark::DoNotOptimize(order);
    }
}

constexpr unsigned CLAIM_BENCH_COUNT = 1000;

// Lets std::unordered_map hash an id with the collections' own key hash, so the peer does not
// bring a different hash function.
struct CClaimIdHash {
    size_t operator()(const ClaimableCommon::ClaimableId& id) const {
        return THashKey<ClaimableCommon::ClaimableId>::Hash(id);
    }
};

struct CClaimSet {
    TDictionary<ClaimableCommon::ClaimableId, const void*> table{8};
    std::unordered_map<ClaimableCommon::ClaimableId, const void*, CClaimIdHash> plain;
    std::vector<ClaimableCommon::ClaimableId> queries;
    CClaimSet() {
        std::mt19937 random(37);
        std::vector<ClaimableCommon::ClaimableId> ids;
        for (unsigned i = 0; i < CLAIM_BENCH_COUNT; ++i) {
            ClaimableCommon::ClaimableId id{{static_cast<uint32_t>(random()), static_cast<uint32_t>(random()),
                                             static_cast<uint32_t>(random()), static_cast<uint32_t>(random())}};
            ids.push_back(id);
            // Both tables store one and the same address for every id. The benchmarks only fetch
            // it and must not follow it, since ids is gone once the constructor ends.
            table.Add(id, &ids);
            plain.emplace(id, &ids);
        }
        for (unsigned i = 0; i < 4096; ++i) {
            ClaimableCommon::ClaimableId id = ids[random() % CLAIM_BENCH_COUNT];
            // Flipping one bit turns every eighth query, 512 of the 4,096, into an id the tables
            // almost surely lack, so misses are timed as well.
            if (i % 8 == 0)
                id.words[3] ^= 1;  // some unknown
            queries.push_back(id);
        }
    }
};

CClaimSet& Claims() {
    static CClaimSet set;
    return set;
}

void ClaimOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CClaimSet& set = Claims();
    unsigned q = 0;
    for (auto _ : state) {
        // The mask works as a remainder because there are 4,096 queries, a power of two: round
        // 4,100 takes query 4. Changing the count means changing the mask here and in ClaimPlain.
        const void* const* found = set.table.Get(set.queries[q++ & 4095]);
        benchmark::DoNotOptimize(found);
    }
}

void ClaimPlain(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CClaimSet& set = Claims();
    unsigned q = 0;
    for (auto _ : state) {
        auto found = set.plain.find(set.queries[q++ & 4095]);
        // A miss has no entry to read, so end() is tested first and null is used instead.
        const void* record = found != set.plain.end() ? found->second : nullptr;
        benchmark::DoNotOptimize(record);
    }
}

}  // namespace

BENCHMARK(OwnershipOwn)->Name("WvwOwnershipRerank/VsVectorOfSets/Vl");
BENCHMARK(OwnershipFloor)->Name("WvwOwnershipRerank/VsVectorOfSets/Peer");
BENCHMARK(ClaimOwn)->Name("ClaimableLookup/VsUnorderedMap/Vl");
BENCHMARK(ClaimPlain)->Name("ClaimableLookup/VsUnorderedMap/Peer");
