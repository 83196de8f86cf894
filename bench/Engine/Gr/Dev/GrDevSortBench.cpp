// The render path's sort against the library a programmer would otherwise
// use: a frame's sort group (2000 items, keys repeating as materials and
// texture sets do) sorted by the path's quicksort, against std::sort with
// the same comparator.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Engine/Gr/Dev/GrDevRenderList.h"

namespace {

// One fixed list of item pointers is sorted over and over by two routines that share a comparison
// mode, so the sorting algorithm is what differs. MakeFrame builds the items and their submodels
// from a fixed seed, which gives both benchmarks the same input. Each iteration copies the
// unsorted order into a work list before sorting it.
constexpr uint32_t ITEMS = 2000;

// order points into items, and items point into submodels, so neither vector may grow once filled.
// A copied Frame would still point into the original's elements.
struct Frame {
    std::vector<GrRenderSubmodel> submodels;
    std::vector<GrRenderItem> items;
    std::vector<GrRenderItem*> order;
};

Frame MakeFrame() {
    Frame frame;
    std::mt19937 random(11);
    frame.submodels.resize(16);
    for (uint32_t i = 0; i < 16; ++i)
        frame.submodels[i].stateKey = 0x2CC22ull + i % 5;
    frame.items.resize(ITEMS);
    for (GrRenderItem& item : frame.items) {
        item = GrRenderItem{};
        item.priority = 0;
        // Depths from 0 to 9999.9 in steps of a tenth.
        item.depth = static_cast<float>(random() % 100000) / 10.0f;
        item.materialId = static_cast<uint32_t>(random() % 40);
        item.textureSetId = static_cast<uint32_t>(random() % 60);
        item.matrixId = static_cast<uint32_t>(random() % 500);
        item.geometryId = static_cast<uint32_t>(random() % 200);
        item.submodel = &frame.submodels[random() % 16];
    }
    for (GrRenderItem& item : frame.items)
        frame.order.push_back(&item);
    return frame;
}

void BM_RenderSort_Vl(benchmark::State& state) {
    const Frame frame = MakeFrame();
    std::vector<GrRenderItem*> work;
    for (auto _ : state) {
        // Without this copy, later iterations would sort a list already in order. The copy is
        // timed on both sides, and it reuses the vector's storage after the first pass.
        work = frame.order;
        IGrDeviceSortItems(work.data(), ITEMS, 2);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ITEMS));
}
BENCHMARK(BM_RenderSort_Vl)->Name("BM_RenderSort/Vl");

void BM_RenderSort_Peer(benchmark::State& state) {
    const Frame frame = MakeFrame();
    std::vector<GrRenderItem*> work;
    for (auto _ : state) {
        work = frame.order;
        std::sort(work.begin(), work.end(),
                  [](const GrRenderItem* a, const GrRenderItem* b) { return IGrDeviceCompareItems(2, a, b) < 0; });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * ITEMS));
}
BENCHMARK(BM_RenderSort_Peer)->Name("BM_RenderSort/Peer");

}  // namespace
