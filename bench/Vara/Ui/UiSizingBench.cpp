// The grid layout at a bag's size: 500 children of one panel placed in
// cells of 54 x 54 with 5 between (SizingGridArrange: the children of the
// codes gathered and counted in one walk of the panel's children, the
// columns that fit, every child placed),
// against the plain loop a panel would otherwise write over the same
// children it already holds in an array (x and y stepped by hand, every
// child placed): the floor, as placing the frames is the work either way.
// The ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Vara/Ui/Services/Sizing/Sizing.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr uint32_t CHILDREN = 500, FIRST_CODE = 100;
constexpr auto SIZING_BENCH_TREE = static_cast<FrameBenchTree>(0x5A47);
constexpr Coord2f CELL{54, 54};
constexpr float SPACING = 5;
const Rect2f AREA{0, 0, 700, 5000};

struct Bag {
    uint32_t panel = 0;
    std::vector<uint32_t> children;
};

Bag* TheBag() {
    static Bag bag;
    if (!FrameBenchDevice())
        return nullptr;
    if (FrameBenchUseTree(SIZING_BENCH_TREE)) {
        bag.children.clear();
        bag.panel = FrameCreate(FrameGetRootId(), 0, 1, FrameDefaultProc, nullptr);
        FrameSetPosSize(bag.panel, Coord2f{0, 0}, Coord2f{700, 5000});
        for (uint32_t i = 0; i < CHILDREN; ++i)
            bag.children.push_back(FrameCreate(bag.panel, 0, FIRST_CODE + i, FrameDefaultProc, nullptr));
    }
    return &bag;
}

void BM_GridArrange_Vl(benchmark::State& state) {
    Bag* bag = TheBag();
    if (!bag) {
        state.SkipWithError("the null device did not open");
        return;
    }
    Coord2f size{};
    for (auto _ : state) {
        Ui::SizingGridArrange(&size, bag->panel, FIRST_CODE, FIRST_CODE + CHILDREN, CELL, AREA, SPACING, SPACING, true);
        benchmark::DoNotOptimize(size);
    }
    state.counters["children"] = CHILDREN;
}
BENCHMARK(BM_GridArrange_Vl)->Name("Ui/GridArrange500/Vl")->Unit(benchmark::kMicrosecond);

void BM_GridArrange_Peer(benchmark::State& state) {
    Bag* bag = TheBag();
    if (!bag) {
        state.SkipWithError("the null device did not open");
        return;
    }
    const float stepX = CELL.x + SPACING, stepY = CELL.y + SPACING;
    const uint32_t cols = static_cast<uint32_t>((AREA.x1 - AREA.x0 + SPACING) / stepX);
    for (auto _ : state) {
        float x = AREA.x0, y = AREA.y1 + SPACING;
        for (uint32_t i = 0; i < CHILDREN; ++i) {
            if (i % cols == 0) {
                x = AREA.x0;
                y -= stepY;
            }
            FrameSetPosSize(bag->children[i], Coord2f{x, y}, CELL);
            x += stepX;
        }
        benchmark::DoNotOptimize(x);
    }
    state.counters["children"] = CHILDREN;
}
BENCHMARK(BM_GridArrange_Peer)->Name("Ui/GridArrange500/Peer")->Unit(benchmark::kMicrosecond);

}  // namespace
