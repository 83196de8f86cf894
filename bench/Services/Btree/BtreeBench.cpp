// The B-tree against std::multiset over the same records: inserting random
// keys, finding them, and removing them again. The floor pair gives the
// multiset the tree's own kind of comparison, a caller's function reached
// through a pointer, so it shows the finding without the inlined operator<.

#include "Services/Btree/Btree.h"

#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <vector>

namespace {

// Each benchmark gets its input from Records, whose fixed seed gives both sides of a pair the same
// keys in the same order. The tree orders Range records through CompareRanges and the plain
// multisets through operator<, which agree: size first, then offset. Building the container is
// part of the measured work for insertion, happens once before the loop for finding, and is done
// with the clock paused for removal.
struct Range {
    uint32_t size;
    uint32_t offset;
    bool operator<(const Range& other) const {
        // Offset only breaks ties: {5, 9} comes before {7, 1}, but after {5, 1}.
        return size != other.size ? size < other.size : offset < other.offset;
    }
};

// Derives a three-way result from operator<, so 0 means that size and offset both match. The third
// argument, a caller's context, is not needed; ProcLess passes null for it.
int CompareRanges(const void* key, const void* record, void*) {
    const Range& a = *static_cast<const Range*>(key);
    const Range& b = *static_cast<const Range*>(record);
    return a < b ? -1 : b < a ? 1 : 0;
}

std::vector<Range> Records(size_t count) {
    std::mt19937 random(3);
    std::vector<Range> records(count);
    // The first draw gives the size, the second the offset. With 100000 records over 100000
    // possible sizes, many sizes repeat, so the offset takes part in the comparisons too.
    for (Range& r : records)
        r = {static_cast<uint32_t>(random() % 100000), static_cast<uint32_t>(random())};
    return records;
}

void Insert_Vl(benchmark::State& state) {
    const auto records = Records(state.range(0));
    for (auto _ : state) {
        // The tree is built and destroyed inside the loop, so its set-up and teardown count
        // towards the insertion time, as they do for the multiset.
        CBtree tree(CompareRanges, sizeof(Range));
        for (const Range& r : records)
            tree.Insert(&r);
        benchmark::DoNotOptimize(tree.IsEmpty());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Insert_Peer(benchmark::State& state) {
    const auto records = Records(state.range(0));
    for (auto _ : state) {
        std::multiset<Range> tree;
        for (const Range& r : records)
            tree.insert(r);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Find_Vl(benchmark::State& state) {
    const auto records = Records(state.range(0));
    CBtree tree(CompareRanges, sizeof(Range));
    for (const Range& r : records)
        tree.Insert(&r);
    for (auto _ : state) {
        unsigned found = 0;
        for (const Range& r : records)
            found += tree.Find(&r) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Find_Peer(benchmark::State& state) {
    const auto records = Records(state.range(0));
    std::multiset<Range> tree(records.begin(), records.end());
    for (auto _ : state) {
        unsigned found = 0;
        for (const Range& r : records)
            found += tree.find(r) != tree.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Orders through the same comparison function as the tree, called through a
// pointer the compiler cannot see through.
struct ProcLess {
    BtreeCompareProc compare;
    bool operator()(const Range& a, const Range& b) const { return compare(&a, &b, nullptr) < 0; }
};

void FindThroughProc_Peer(benchmark::State& state) {
    const auto records = Records(state.range(0));
    BtreeCompareProc compare = CompareRanges;
    benchmark::DoNotOptimize(compare);
    // The comparator object must be passed in: a default-constructed ProcLess would hold a null
    // function pointer.
    std::multiset<Range, ProcLess> tree(records.begin(), records.end(), ProcLess{compare});
    for (auto _ : state) {
        unsigned found = 0;
        for (const Range& r : records)
            found += tree.find(r) != tree.end();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Remove_Vl(benchmark::State& state) {
    const auto records = Records(state.range(0));
    for (auto _ : state) {
        // Filling the tree is left out of the time. Each pass needs a full tree again, because the
        // timed part removes every record.
        state.PauseTiming();
        CBtree tree(CompareRanges, sizeof(Range));
        for (const Range& r : records)
            tree.Insert(&r);
        state.ResumeTiming();
        for (const Range& r : records)
            tree.Remove(&r);
        benchmark::DoNotOptimize(tree.IsEmpty());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Remove_Peer(benchmark::State& state) {
    const auto records = Records(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::multiset<Range> tree(records.begin(), records.end());
        state.ResumeTiming();
        // Erasing through an iterator removes one element. Erasing by key would remove all equal
        // ones at once, and a later duplicate would then make find return end(), which erase must
        // not be given.
        for (const Range& r : records)
            tree.erase(tree.find(r));
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(Insert_Vl)->Name("Btree/Insert/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Insert_Peer)->Name("Btree/Insert/Peer")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Vl)->Name("Btree/Find/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Find_Peer)->Name("Btree/Find/Peer")->Arg(1000)->Arg(100000);
// Find_Vl is registered a second time so that the floor pair has its own measurement beside
// FindThroughProc_Peer.
BENCHMARK(Find_Vl)->Name("BtreeFloor/Find/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(FindThroughProc_Peer)->Name("BtreeFloor/Find/Peer")->Arg(1000)->Arg(100000);
BENCHMARK(Remove_Vl)->Name("Btree/Remove/Vl")->Arg(1000)->Arg(100000);
BENCHMARK(Remove_Peer)->Name("Btree/Remove/Peer")->Arg(1000)->Arg(100000);
