// TDictionary against std::unordered_map: inserting keys, finding present
// keys and missing keys. The floor pairs give the peer the table's own key
// hash (HashDword, a byte-table hash whose steps depend on each other) in
// place of std::hash's identity, so they show the lookup without that cost.

#include "Core/Collections/Dictionary.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

// A fixed seed makes the generator repeat the same sequence, so both sides of a pair work on
// identical keys in identical order. Nothing removes duplicates.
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
    // Clearing the low bit turns 7 into 6, so two different random numbers can become one key and
    // a table may end up with fewer entries than the count.
    for (uint32_t& k : keys)
        k &= ~1u;
    return keys;
}

// Setting the low bit turns 6 into 7. No odd key can equal an even one, so each probe made here
// misses, whatever the seeds.
std::vector<uint32_t> OddKeys(size_t count, uint32_t seed) {
    std::vector<uint32_t> keys = Keys(count, seed);
    for (uint32_t& k : keys)
        k |= 1u;
    return keys;
}

void Insert_Vl(benchmark::State& state) {
    const auto keys = Keys(state.range(0), 1);
    for (auto _ : state) {
        // The table is created inside the timed loop with no size hint, so growth from empty and
        // destruction are part of the measured cost. The peer below is treated alike.
        TDictionary<uint32_t, uint32_t> table;
        for (uint32_t k : keys)
            table.Add(k, k);
        benchmark::DoNotOptimize(table.Count());
    }
    // One item is one key: 10 iterations over 1000 keys count as 10000 items, which makes the
    // rates of the two sizes comparable.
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
    // For hits the probes are a copy of the keys, in the order they were inserted. For misses they
    // are as many odd keys from another seed.
    const auto probes = HIT ? keys : OddKeys(state.range(0), 3);
    TDictionary<uint32_t, uint32_t> table;
    // Filling happens before the timed loop, so only lookups are measured.
    for (uint32_t k : keys)
        table.Add(k, k);
    for (auto _ : state) {
        uint32_t found = 0;
        // Each lookup adds 1 when the key is present, so a pass ends at the full probe count for
        // hits and at 0 for misses.
        for (uint32_t k : probes)
            found += table.Get(k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Wraps the table's key hash as a function object, the form in which std::unordered_map takes its
// hasher.
struct DwordHasher {
    size_t operator()(uint32_t key) const { return HashDword(key); }
};

template <bool HIT, class Hasher = std::hash<uint32_t>>
void Find_Peer(benchmark::State& state) {
    const auto keys = EvenKeys(state.range(0), 2);
    const auto probes = HIT ? keys : OddKeys(state.range(0), 3);
    std::unordered_map<uint32_t, uint32_t, Hasher> table;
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
// This is the same code as HashTable/Hit/Vl under a second name, so that the peer with the shared
// hash has a partner to be compared with.
BENCHMARK(Find_Vl<true>)->Name("HashTableFloor/Hit/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Peer<true, DwordHasher>)->Name("HashTableFloor/Hit/Peer")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Vl<false>)->Name("HashTableFloor/Miss/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Peer<false, DwordHasher>)->Name("HashTableFloor/Miss/Peer")->Arg(1000)->Arg(100000);
