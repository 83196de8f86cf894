// TDictionary against std::unordered_map: inserting keys, finding present
// keys and missing keys.

#include "Core/Collections/Dictionary.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

std::vector<uint32_t> Keys(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> keys(count);
    for (uint32_t& k : keys)
        k = random();
    return keys;
}

// Present keys are even, missing ones odd.
std::vector<uint32_t> EvenKeys(size_t count, uint32_t seed) {
    std::vector<uint32_t> keys = Keys(count, seed);
    for (uint32_t& k : keys)
        k &= ~1u;
    return keys;
}

std::vector<uint32_t> OddKeys(size_t count, uint32_t seed) {
    std::vector<uint32_t> keys = Keys(count, seed);
    for (uint32_t& k : keys)
        k |= 1u;
    return keys;
}

void Insert_Vl(benchmark::State& state) {
    const auto keys = Keys(state.range(0), 1);
    for (auto _ : state) {
        TDictionary<uint32_t, uint32_t> table;
        for (uint32_t k : keys)
            table.Add(k, k);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void Insert_Peer(benchmark::State& state) {
    const auto keys = Keys(state.range(0), 1);
    for (auto _ : state) {
        std::unordered_map<uint32_t, uint32_t> table;
        for (uint32_t k : keys)
            table[k] = k;
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <bool HIT>
void Find_Vl(benchmark::State& state) {
    const auto keys = EvenKeys(state.range(0), 2);
    const auto probes = HIT ? keys : OddKeys(state.range(0), 3);
    TDictionary<uint32_t, uint32_t> table;
    for (uint32_t k : keys)
        table.Add(k, k);
    for (auto _ : state) {
        uint32_t found = 0;
        for (uint32_t k : probes)
            found += table.Get(k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <bool HIT>
void Find_Peer(benchmark::State& state) {
    const auto keys = EvenKeys(state.range(0), 2);
    const auto probes = HIT ? keys : OddKeys(state.range(0), 3);
    std::unordered_map<uint32_t, uint32_t> table;
    for (uint32_t k : keys)
        table[k] = k;
    for (auto _ : state) {
        uint32_t found = 0;
        for (uint32_t k : probes)
            found += table.find(k) != table.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(Insert_Vl)->Name("HashTable/Insert/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Insert_Peer)->Name("HashTable/Insert/Peer")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Vl<true>)->Name("HashTable/Hit/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Peer<true>)->Name("HashTable/Hit/Peer")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Vl<false>)->Name("HashTable/Miss/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Peer<false>)->Name("HashTable/Miss/Peer")->Arg(1000)->Arg(100000);
