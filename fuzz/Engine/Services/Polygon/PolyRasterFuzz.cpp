// Arbitrary edges, extreme coordinates included, through the rasterizer's
// clipping, drawing and fill: the input is a mask size byte and then
// 16-byte edges (four little-endian 32-bit coordinates); every few edges a
// flush. Every stored edge must lie inside the mask, or drawing asserts.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Services/Polygon/PolyRaster.h"
#include "fuzz/FuzzSeeds.h"

namespace {

void PutEdge(FuzzBytes* bytes, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t values[4] = {x0, y0, x1, y1};
    const auto* raw = reinterpret_cast<const uint8_t*>(values);
    bytes->insert(bytes->end(), raw, raw + sizeof(values));
}

}  // namespace

// Seeds: a triangle reaching to the 32-bit extremes, and a square.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes extreme{0x21};
        PutEdge(&extreme, INT32_MIN, INT32_MIN, INT32_MAX, 0);
        PutEdge(&extreme, INT32_MAX, 0, 0, INT32_MAX);
        PutEdge(&extreme, 0, INT32_MAX, INT32_MIN, INT32_MIN);
        seeds.Add(extreme);
        FuzzBytes square{0x00};
        PutEdge(&square, 1, 1, 20, 1);
        PutEdge(&square, 20, 1, 20, 20);
        PutEdge(&square, 20, 20, 1, 20);
        PutEdge(&square, 1, 20, 1, 1);
        seeds.Add(square);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // Up to 4 tiles each way: small enough to keep every run quick.
    const unsigned width = CPolyRasterizer::TILE_CX * (1 + (data[0] & 3));
    const unsigned height = CPolyRasterizer::TILE_CY * (1 + ((data[0] >> 4) & 3));
    CPolyRasterizer raster;
    raster.Create(width, height);
    unsigned edges = 0;
    for (size_t at = 1; at + 16 <= size; at += 16) {
        int32_t v[4];
        std::memcpy(v, data + at, sizeof(v));
        raster.AddEdge({v[0], v[1]}, {v[2], v[3]});
        if (++edges % 8 == 0)
            raster.Flush();
    }
    raster.Flush();
    std::vector<uint8_t> bytes(width * height);
    raster.ExpandToBytes(bytes.data());
    return 0;
}
