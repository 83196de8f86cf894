// The WvW match table's world lookup (match and team) over 1000 matches,
// against the same lookup in a std::unordered_map of the worlds; and a
// special-event message dispatched by id to the context's operation,
// against the floor of finding the thread's context and calling the
// operation directly (the floor, on the peer side).

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "Core/Common/Prop.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Vara/World/SpecialEvent/SeCliContext.h"
#include "Vara/World/SpecialEvent/SeCliMsg.h"
#include "Vara/World/Wvw/WvwMatchTable.h"
#include "bench/Vara/World/WldBenchContext.h"

namespace {

constexpr unsigned MATCHES = 1000;

struct CMatchSet {
    WvwMatchTable table;
    std::unordered_map<uint32_t, const WvwMatchRecord*> plain;
    std::vector<uint32_t> queries;
    CMatchSet() {
        std::mt19937 random(11);
        for (unsigned m = 0; m < MATCHES; ++m) {
            const uint32_t worlds[3] = {1000 + 3 * m, 1001 + 3 * m, 1002 + 3 * m};
            table.Add(2000000 + m, worlds[0], worlds[1], worlds[2]);
            for (uint32_t world : worlds)
                plain.emplace(world, table.FindMatch(2000000 + m));
        }
        for (unsigned i = 0; i < 4096; ++i)
            queries.push_back(1000 + random() % (3 * MATCHES + 200));  // some unknown
    }
};

CMatchSet& Matches() {
    static CMatchSet set;
    return set;
}

void WorldOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CMatchSet& set = Matches();
    unsigned q = 0;
    for (auto _ : state) {
        unsigned team = 0;
        const WvwMatchRecord* record = set.table.FindWorld(set.queries[q++ & 4095], &team);
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(team);
    }
}

void WorldPlain(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CMatchSet& set = Matches();
    unsigned q = 0;
    for (auto _ : state) {
        const uint32_t world = set.queries[q++ & 4095];
        unsigned team = 0;
        const WvwMatchRecord* record = nullptr;
        auto found = set.plain.find(world);
        if (found != set.plain.end()) {
            record = found->second;
            for (unsigned t = WVW_TEAM_FIRST; t <= WVW_TEAM_LAST && !team; ++t)
                if (record->worlds[t] == world)
                    team = t;
        }
        benchmark::DoNotOptimize(record);
        benchmark::DoNotOptimize(team);
    }
}

// The event in the shared context's own event context, which the dispatch
// finds there.
struct CEventSet {
    SeMsgSrv957 record = {957, 3, 0};
    CEventSet() {
        MsgStartup();
        SeCliMsgStartup();
        SeCliContextGet()->AddEvent(3, 1, 0, 0);
    }
};

CEventSet& Events() {
    static CEventSet set;
    return set;
}

void DispatchOwn(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CEventSet& set = Events();
    for (auto _ : state) {
        ++set.record.bits;
        benchmark::DoNotOptimize(WldMsgDispatch(&set.record));
    }
}

void DispatchFloor(benchmark::State& state) {
    const CBenchUseContext use(WldBenchContext());
    CEventSet& set = Events();
    for (auto _ : state) {
        ++set.record.bits;
        SeCliContext* context = SeCliContextGet();
        benchmark::DoNotOptimize(context);
        context->SetDirectiveMask(set.record.eventId, set.record.bits);
    }
}

}  // namespace

BENCHMARK(WorldOwn)->Name("WvwMatchWorldLookup/VsUnorderedMap/Vl");
BENCHMARK(WorldPlain)->Name("WvwMatchWorldLookup/VsUnorderedMap/Peer");
BENCHMARK(DispatchOwn)->Name("SeEventDispatch/VsDirectCall/Vl");
BENCHMARK(DispatchFloor)->Name("SeEventDispatch/VsDirectCall/Peer");
