#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "Engine/Services/Polygon/PolyRaster.h"
#include "tests/Support/TestAssertion.h"

namespace {

using Outline = std::vector<PolyRasterPoint>;

void AddOutline(CPolyRasterizer* raster, const Outline& outline) {
    for (size_t i = 0; i < outline.size(); ++i)
        raster->AddEdge(outline[i], outline[(i + 1) % outline.size()]);
}

// The covered pixels as rows of '#' and '.', for readable failures.
std::vector<std::string> Picture(const CPolyRasterizer& raster) {
    std::vector<std::string> rows(raster.Height(), std::string(raster.Width(), '.'));
    for (unsigned y = 0; y < raster.Height(); ++y)
        for (unsigned x = 0; x < raster.Width(); ++x)
            if (raster.IsCovered(x, y))
                rows[y][x] = '#';
    return rows;
}

template <class Inside>
std::vector<std::string> Expected(unsigned width, unsigned height, Inside inside) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            if (inside(static_cast<int>(x), static_cast<int>(y)))
                rows[y][x] = '#';
    return rows;
}

TEST(PolyRaster, RectangleFillsFromItsLeftEdgeUpToItsRightEdge) {
    CPolyRasterizer raster;
    raster.Create(64, 64);
    AddOutline(&raster, {{10, 10}, {20, 10}, {20, 30}, {10, 30}});
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 30; }));
    EXPECT_EQ(raster.PendingEdgeCount(), 0u);
}

TEST(PolyRaster, PolygonLeftOfTheMaskFillsItsVisiblePartExactly) {
    CPolyRasterizer raster;
    raster.Create(64, 64);
    // Its slanted edge crosses x = 0 at y = 31: the rows above are filled from
    // x = 0, the rows below from the edge.
    AddOutline(&raster, {{-32, 0}, {32, 0}, {32, 63}});
    raster.Flush();
    EXPECT_EQ(Picture(raster),
              Expected(64, 64, [](int x, int y) { return x >= std::max(0, y - 31) && x < 32 && y < 63; }));

    // Entirely left on one side, slanted on the right.
    raster.Clear();
    AddOutline(&raster, {{-50, 0}, {30, 0}, {10, 63}, {-50, 63}});
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [](int x, int y) { return y < 63 && x < 30 - (20 * y) / 63; }));
}

TEST(PolyRaster, TrianglesSharingAnEdgeFillTheirUnionWithoutSeam) {
    CPolyRasterizer raster;
    raster.Create(64, 64);
    AddOutline(&raster, {{0, 0}, {32, 0}, {32, 32}});
    AddOutline(&raster, {{0, 0}, {32, 32}, {0, 32}});
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [](int x, int y) { return x < 32 && y < 32; }));
    // A full 8 x 8 block is marked full, an empty one neither.
    EXPECT_TRUE(raster.IsBlockFull(0, 0));
    EXPECT_FALSE(raster.IsBlockPartial(0, 0));
    EXPECT_FALSE(raster.IsBlockFull(5, 5));
    EXPECT_FALSE(raster.IsBlockPartial(5, 5));
}

TEST(PolyRaster, OverlapsAreEvenOddWithinAFlushAndOrAcrossFlushes) {
    const Outline a = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    const Outline b = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
    auto inA = [](int x, int y) { return x < 40 && y < 40; };
    auto inB = [](int x, int y) { return x >= 20 && x < 60 && y >= 20 && y < 60; };
    CPolyRasterizer raster;
    raster.Create(64, 64);
    AddOutline(&raster, a);
    AddOutline(&raster, b);
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [&](int x, int y) { return inA(x, y) != inB(x, y); }));

    raster.Clear();
    AddOutline(&raster, a);
    raster.Flush();
    AddOutline(&raster, b);
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [&](int x, int y) { return inA(x, y) || inB(x, y); }));
}

TEST(PolyRaster, HorizontalAndOutsideEdgesChangeNothing) {
    CPolyRasterizer raster;
    raster.Create(64, 64);
    raster.AddEdge({5, 5}, {50, 5});
    raster.AddEdge({70, 0}, {90, 30});   // right of the mask: dropped
    raster.AddEdge({10, -20}, {30, -1}); // above: dropped
    EXPECT_EQ(raster.PendingEdgeCount(), 1u);
    raster.Flush();
    EXPECT_EQ(Picture(raster), Expected(64, 64, [](int, int) { return false; }));
}

TEST(PolyRaster, ExtremeCoordinatesClipInWideArithmetic) {
    // The diagonal's clip at x = 0 multiplies two spans of 2^31: in 32 bits
    // it wraps and the triangle lands elsewhere.
    CPolyRasterizer small, huge;
    small.Create(64, 64);
    huge.Create(64, 64);
    AddOutline(&small, {{0, 0}, {64, 64}, {0, 64}});
    AddOutline(&huge, {{-(1 << 30), -(1 << 30)}, {1 << 30, 1 << 30}, {-(1 << 30), 1 << 30}});
    small.Flush();
    huge.Flush();
    EXPECT_EQ(Picture(huge), Picture(small));
    EXPECT_TRUE(huge.IsCovered(0, 40));
    EXPECT_FALSE(huge.IsCovered(40, 0));

    // The full 32-bit range, on a mask four tiles wide: the right edge lies
    // wholly outside and is dropped, and the rows stay inside to their ends.
    // The last row is left open by the clip to height - 1.
    CPolyRasterizer all;
    all.Create(128, 64);
    AddOutline(&all, {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}});
    all.Flush();
    EXPECT_EQ(Picture(all), Expected(128, 64, [](int, int y) { return y < 63; }));
}

TEST(PolyRaster, ExpandToBytesWritesCoveredPixelsOnly) {
    CPolyRasterizer raster;
    raster.Create(32, 64);
    AddOutline(&raster, {{3, 2}, {9, 2}, {9, 5}, {3, 5}});
    raster.Flush();
    std::vector<uint8_t> bytes(32 * 64, 7);
    raster.ExpandToBytes(bytes.data());
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 32; ++x)
            EXPECT_EQ(bytes[y * 32 + x], (x >= 3 && x < 9 && y >= 2 && y < 5) ? 0xFF : 7) << x << "," << y;
}

class PolyRasterDims : public TestDataHome {};

TEST_F(PolyRasterDims, SizesNotInWholeTilesAreRefused) {
    CPolyRasterizer raster;
    EXPECT_ASSERTION(raster.Create(48, 64), "dims.x % TILE_CX == 0");
    EXPECT_ASSERTION(raster.Create(64, 32), "dims.y % TILE_CY == 0");
}

}  // namespace
