// The grid view and the pie at the sizes panels reach.
//
// GridSort5000: a grid of 5,000 rows re-sorted by the other of two columns
// each round (SortByColumn: the rows' predicate asks the grid for its sort
// column and handler, the handler reads each cell's key from its frame, the
// row list merges over its child order and relinks the rows), against
// std::stable_sort of the same keys in an array: a floor that no grid of
// frames reaches. The floor pair GridSort5000Handler does exactly what the
// grid is held to: the rows' ids gathered in child order, std::stable_sort
// of them by their sort cells through the panel's handler, the rows
// relinked.
//
// PieHit10000: 10,000 pointer positions hit-tested against a pie of eight
// slices, against the loop a panel would write: atan2 and a walk over the
// running shares (the floor: the hover test is that loop).
//
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Vara/Ui/Controls/CtlGridView.h"
#include "Vara/Ui/Controls/CtlPie.h"
#include "bench/Engine/Frame/FrameBenchSystem.h"

namespace {

constexpr unsigned ROWS = 5000;
constexpr auto GRID_BENCH_TREE = static_cast<FrameBenchTree>(0x5547);

struct Keys {
    uint32_t first, second;
};

std::vector<Keys> MakeKeys() {
    std::vector<Keys> keys(ROWS);
    uint32_t x = 54321;
    for (Keys& k : keys) {
        x = x * 1103515245u + 12345u;
        k.first = (x >> 8) % 700;  // many equal keys: the sort must keep their order
        x = x * 1103515245u + 12345u;
        k.second = (x >> 8) % 700;
    }
    return keys;
}

void KeyCellProc(const FrameMsgHeader* hdr, void* in, void* out) { FrameDefaultProc(hdr, in, out); }

uint32_t KeyOf(uint32_t cell) {
    return cell ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(FrameGetUserData(cell))) : 0;
}
bool ByKey(uint32_t a, uint32_t b) { return KeyOf(a) > KeyOf(b); }

struct Grid {
    std::vector<Keys> keys = MakeKeys();
    uint32_t frame = 0;
    uint32_t rows = 0;
};

Grid* TheGrid() {
    static Grid grid;
    if (!FrameBenchDevice())
        return nullptr;
    if (FrameBenchUseTree(GRID_BENCH_TREE)) {
        grid.frame = CtlGridViewCreate(FrameGetRootId(), 0, 1, nullptr);
        FrameSetPosSize(grid.frame, Coord2f{0, 0}, Coord2f{800, 600});
        CtlGridView* view = CtlGridViewGet(grid.frame);
        view->AddColumnNoContent(0, ByKey, 0);
        view->AddColumnNoContent(1, ByKey, 0);
        for (unsigned i = 0; i < ROWS; ++i) {
            FrameSetUserData(view->CreateCell(i, 0, KeyCellProc), reinterpret_cast<void*>(uintptr_t{grid.keys[i].first}));
            FrameSetUserData(view->CreateCell(i, 1, KeyCellProc),
                             reinterpret_cast<void*>(uintptr_t{grid.keys[i].second}));
        }
        grid.rows = view->GetRowList();
    }
    return &grid;
}

void BM_GridSort_Vl(benchmark::State& state) {
    Grid* grid = TheGrid();
    if (!grid) {
        state.SkipWithError("the null device did not open");
        return;
    }
    CtlGridView* view = CtlGridViewGet(grid->frame);
    uint32_t col = 0;
    for (auto _ : state) {
        col ^= 1;
        view->SortByColumn(col, false);
        benchmark::DoNotOptimize(FrameGetRelated(grid->rows, FRAME_REL_FIRST_CHILD, 0));
    }
    state.counters["rows"] = ROWS;
}
BENCHMARK(BM_GridSort_Vl)->Name("Ui/GridSort5000/Vl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridSort_Vl)->Name("Ui/GridSort5000Handler/Vl")->Unit(benchmark::kMicrosecond);

void BM_GridSort_Peer(benchmark::State& state) {
    std::vector<Keys> keys = MakeKeys();
    bool second = false;
    for (auto _ : state) {
        second = !second;
        if (second)
            std::stable_sort(keys.begin(), keys.end(), [](const Keys& a, const Keys& b) { return a.second < b.second; });
        else
            std::stable_sort(keys.begin(), keys.end(), [](const Keys& a, const Keys& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["rows"] = ROWS;
}
BENCHMARK(BM_GridSort_Peer)->Name("Ui/GridSort5000/Peer")->Unit(benchmark::kMicrosecond);

void BM_GridSortHandler_Peer(benchmark::State& state) {
    Grid* grid = TheGrid();
    if (!grid) {
        state.SkipWithError("the null device did not open");
        return;
    }
    std::vector<uint32_t> ids;
    ids.reserve(ROWS);
    uint32_t col = 0;
    for (auto _ : state) {
        col ^= 1;
        ids.clear();
        for (uint32_t row = FrameGetRelated(grid->rows, FRAME_REL_FIRST_CHILD, 0); row;
             row = FrameGetRelated(grid->rows, FRAME_REL_NEXT_CHILD, row))
            ids.push_back(row);
        std::stable_sort(ids.begin(), ids.end(), [col](uint32_t a, uint32_t b) {
            return ByKey(FrameGetChild(b, col + 1), FrameGetChild(a, col + 1));
        });
        for (size_t i = 1; i < ids.size(); ++i)
            FrameMoveChild(ids[i], 0, ids[i - 1]);
        FrameMoveChild(ids[0], 1, ids[1]);
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = ROWS;
}
BENCHMARK(BM_GridSortHandler_Peer)->Name("Ui/GridSort5000Handler/Peer")->Unit(benchmark::kMicrosecond);

constexpr unsigned POINTS = 10000;
constexpr float SHARES[8] = {0.05f, 0.2f, 0.1f, 0.15f, 0.05f, 0.25f, 0.1f, 0.1f};

std::vector<Coord2f> MakePoints() {
    std::vector<Coord2f> points(POINTS);
    uint32_t x = 777;
    for (Coord2f& p : points) {
        x = x * 1103515245u + 12345u;
        p.x = static_cast<float>((x >> 8) % 2560) / 10;
        x = x * 1103515245u + 12345u;
        p.y = static_cast<float>((x >> 8) % 2560) / 10;
    }
    return points;
}

// Both sides read the shares and the size at run time, as a pie's hover does.
struct PieInput {
    std::vector<Coord2f> points = MakePoints();
    std::vector<float> shares{std::begin(SHARES), std::end(SHARES)};
    Coord2f size{256, 256};
};

void BM_PieHit_Vl(benchmark::State& state) {
    PieInput input;
    benchmark::DoNotOptimize(input.size);
    for (auto _ : state) {
        int32_t sum = 0;
        const uint32_t count = static_cast<uint32_t>(input.shares.size());
        for (const Coord2f& p : input.points)
            sum += CtlPieHitTest(input.shares.data(), count, input.size, p);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = POINTS;
}
BENCHMARK(BM_PieHit_Vl)->Name("Ui/PieHit10000/Vl")->Unit(benchmark::kMicrosecond);

void BM_PieHit_Peer(benchmark::State& state) {
    PieInput input;
    benchmark::DoNotOptimize(input.size);
    constexpr float PI = 3.14159265358979f;
    for (auto _ : state) {
        int32_t sum = 0;
        const float radius = input.size.x / 2;
        const int32_t count = static_cast<int32_t>(input.shares.size());
        for (const Coord2f& p : input.points) {
            const float dx = p.x - radius, dy = p.y - radius;
            int32_t hit = -1;
            if (dx * dx + dy * dy < radius * radius) {
                float a = PI / 2 - std::atan2(dy, dx);
                if (a < 0)
                    a += 2 * PI;
                float start = 0;
                for (int32_t i = 0; i < count; ++i) {
                    const float end = start + input.shares[static_cast<size_t>(i)];
                    if (a >= 2 * PI * start && a <= 2 * PI * end) {
                        hit = i;
                        break;
                    }
                    start = end;
                }
            }
            sum += hit;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["points"] = POINTS;
}
BENCHMARK(BM_PieHit_Peer)->Name("Ui/PieHit10000/Peer")->Unit(benchmark::kMicrosecond);

}  // namespace
