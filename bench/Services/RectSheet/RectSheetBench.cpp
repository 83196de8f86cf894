// Packing 400 rectangles of power-of-two sizes from 4 to 64 into a
// 1024 × 1024 sheet, against stb_rect_pack's skyline packer.

#define STB_RECT_PACK_IMPLEMENTATION
#include <benchmark/benchmark.h>
#include <stb/stb_rect_pack.h>

#include <random>
#include <vector>

#include "Services/RectSheet/RectSheet.h"

namespace {

constexpr int RECTS = 400;
constexpr int SIDE = 1024;

// The fixed seed gives both packers the same list in the same order. Each side is 4 shifted left
// by 0 to 4, so a shift of 3 gives 32.
std::vector<Coord2u> Sizes() {
    std::mt19937 rng(9);
    std::vector<Coord2u> sizes;
    for (int k = 0; k < RECTS; ++k)
        sizes.push_back({4u << (rng() % 5), 4u << (rng() % 5)});
    return sizes;
}

void Pack_Vl(benchmark::State& state) {
    const std::vector<Coord2u> sizes = Sizes();
    unsigned placed = 0;
    for (auto _ : state) {
        // Creating and releasing the sheet are part of the timed work.
        CRectSheet* sheet = RectSheetCreate({SIDE, SIDE});
        RectSheetRect rect;
        for (const Coord2u& size : sizes)
            placed += sheet->Alloc(size, &rect) != nullptr;
        sheet->Release();
    }
    benchmark::DoNotOptimize(placed);
}

void Pack_Peer(benchmark::State& state) {
    const std::vector<Coord2u> sizes = Sizes();
    // One node per unit of width, which lets stb_rect_pack work at full resolution without
    // rounding widths up.
    std::vector<stbrp_node> nodes(SIDE);
    std::vector<stbrp_rect> rects(RECTS);
    unsigned placed = 0;
    for (auto _ : state) {
        // Refilled on each pass because packing writes positions and flags into the array.
        for (int k = 0; k < RECTS; ++k)
            rects[k] = {k, static_cast<stbrp_coord>(sizes[k].x), static_cast<stbrp_coord>(sizes[k].y), 0, 0, 0};
        stbrp_context context;
        stbrp_init_target(&context, SIDE, SIDE, nodes.data(), SIDE);
        // Adds 1 when all rectangles fit, not a count of rectangles, so this total is not
        // comparable with Pack_Vl's.
        placed += static_cast<unsigned>(stbrp_pack_rects(&context, rects.data(), RECTS));
    }
    benchmark::DoNotOptimize(placed);
}

}  // namespace

BENCHMARK(Pack_Vl)->Name("SheetPack/Vl");
BENCHMARK(Pack_Peer)->Name("SheetPack/Peer");
