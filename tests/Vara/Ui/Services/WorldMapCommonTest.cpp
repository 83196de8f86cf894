// The world-map renderer's zoom arithmetic, its animated view rectangle and
// its per-level coverage of image chunks.

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapCommon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Ui::WorldMap;

TEST(WorldMapCommon, LargeViewsScaleEveryLevelAlikeAndLevelsRoundTripThroughHalfExtents) {
    const Coord2u large{1920, 1080}, plain{1600, 900};
    for (uint32_t level = 0; level < ZOOM_LEVELS; ++level) {
        EXPECT_FLOAT_EQ(GetZoomScale(level, large), ZOOM_BASE_SCALES[level] * 32768.0f / 38400.0f) << level;
        EXPECT_FLOAT_EQ(GetZoomScale(level, plain), ZOOM_BASE_SCALES[level]) << level;
    }
    for (const Coord2u size : {large, plain, Coord2u{600, 900}}) {
        for (float z = 0.0f; z <= 3.0f; z += 0.125f)
            EXPECT_NEAR(GetLevelFromHalfExtent(GetHalfExtent(z, size), size), z, 1e-4f) << z << " " << size.x;
        // Past the table: below 0 and above 3.
        EXPECT_LT(GetLevelFromHalfExtent(GetHalfExtent(0.0f, size) * 0.5f, size), 0.0f);
        EXPECT_GT(GetLevelFromHalfExtent(GetHalfExtent(3.0f, size) * 2.0f, size), 3.0f);
    }
    EXPECT_EQ(GetHalfExtent(-5.0f, plain), 0.0f) << "never negative";
    // No number in, level 0 out (the wheel on a view that lost its size).
    EXPECT_EQ(GetHalfExtent(NAN, plain), GetHalfExtent(0.0f, plain));
    EXPECT_EQ(GetLevelFromHalfExtent(NAN, plain), 0.0f);
    // A tall view: the half extent is the half height, the width follows the aspect.
    const ViewRect tall = GetZoomRect({600, 900}, {0, 0, 0, 0}, 0.0f);
    EXPECT_FLOAT_EQ(tall.Height() * 0.5f, GetHalfExtent(0.0f, {600, 900}));
    EXPECT_FLOAT_EQ(tall.Width() / tall.Height(), 600.0f / 900.0f);
    EXPECT_EQ(GetZoomRectClamped({0, 0}, {0, 0, 10, 10}, 0.0f, {5, 5}), (ViewRect{-0.5f, -0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(GetZoomRectClamped({100, 100}, {0, 0, 10, 10}, 0.0f, {50, -5}), (ViewRect{-40, -50, 60, 50}));
    EXPECT_EQ(WorldMapItemSortKey(2, 3), 59);
    EXPECT_EQ(WorldMapItemSortKey(1, 30), 39) << "subsorts stay within their band";
    EXPECT_EQ(GetAssetFileId(ASSET_CHUNK_MATERIAL), 198654u);
    EXPECT_EQ(GetAssetFileId(ASSET_COUNT), 0u);
}

class WorldMapViewBoundsTest : public testing::Test {
protected:
    void SetUp() override {
        bounds.SetSize({100, 100});
        bounds.SetLimit({0, 0, 1000, 1000});
        bounds.SetImmediate({0, 0, 100, 100});
    }
    // Frames of 1/32 s until still (at most ten seconds).
    unsigned Settle() {
        unsigned frames = 0;
        while (bounds.IsAnimating() && frames < 320)
            bounds.Advance(1.0f / 32.0f), ++frames;
        return frames;
    }
    WorldMapViewBounds bounds;
};

// Type 1 holds the view still for a second, then eases (0.35 s) onto the
// target; type 2 eases at once and faster.
TEST_F(WorldMapViewBoundsTest, TransitionTypesHoldThenEaseOntoTheTarget) {
    bounds.SetTarget({200, 200, 300, 300});
    bounds.SetTransitionType(1);
    EXPECT_FLOAT_EQ(bounds.GetSmoothing(), 0.35f);
    for (int i = 0; i < 31; ++i)
        bounds.Advance(1.0f / 32.0f);
    EXPECT_EQ(bounds.GetCurrentBounds(), (ViewRect{0, 0, 100, 100})) << "still held";
    bounds.Advance(1.0f / 32.0f);
    bounds.Advance(1.0f / 32.0f);
    EXPECT_GT(bounds.GetCurrentBounds().x0, 0.0f);
    const unsigned slow = Settle();
    EXPECT_EQ(bounds.GetCurrentBounds(), (ViewRect{200, 200, 300, 300}));
    EXPECT_EQ(bounds.GetFromBounds(), bounds.GetTargetBounds());

    bounds.SetTarget({0, 0, 100, 100});
    bounds.SetTransitionType(2);
    const unsigned fast = Settle();
    EXPECT_LT(fast, slow);
    EXPECT_EQ(bounds.SetTransitionType(9), 9u);
    EXPECT_FLOAT_EQ(bounds.GetSmoothing(), 0.25f) << "an unknown type changes nothing";
}

// Targets stay within the limit; a floor smaller than the view is centred
// on and cannot be panned; zooming out past the floor is at full extent.
TEST_F(WorldMapViewBoundsTest, TargetsAreClampedToTheLimitAndASmallFloorCannotBePanned) {
    bounds.SetTarget({950, -50, 1050, 50});
    EXPECT_EQ(bounds.GetTargetBounds(), (ViewRect{900, 0, 1000, 100}));
    bounds.SetTarget({-1000, -1000, 3000, 3000});
    EXPECT_EQ(bounds.GetTargetBounds(), (ViewRect{0, 0, 1000, 1000}));
    EXPECT_TRUE(bounds.IsTargetAtFullExtent());

    WorldMapViewBounds small;
    small.SetSize({100, 100});
    small.SetLimit({0, 0, 50, 50});
    small.SetImmediate({0, 0, 100, 100});
    small.PanByPoint({500, 500});
    EXPECT_EQ(small.GetCurrentBounds(), (ViewRect{-25, -25, 75, 75}));
    EXPECT_EQ(WorldMapExpandLimit({0, 0, 50, 50}, {100, 100}), (ViewRect{-25, -25, 75, 75}));

    bounds.SetImmediate({400, 400, 500, 500});
    bounds.PanByPoint({500, 450});
    EXPECT_EQ(bounds.GetCurrentBounds(), (ViewRect{450, 400, 550, 500}));
    bounds.CentreTargetOn({100, 100});
    Settle();
    EXPECT_EQ(bounds.GetCentre().x, 100.0f);
}

// A resize keeps the zoom levels and the centre; a minimised view (size 0)
// keeps the bounds rather than dividing by nothing.
TEST_F(WorldMapViewBoundsTest, AResizeKeepsTheLevelAndCentreAndAMinimisedViewKeepsTheBounds) {
    bounds.SetImmediate(GetZoomRect({100, 100}, {450, 450, 550, 550}, 1.0f));
    const float level = bounds.GetCurrentLevel();
    EXPECT_NEAR(level, 1.0f, 1e-4f);
    bounds.SetSize({200, 100});
    Settle();
    EXPECT_NEAR(bounds.GetCurrentLevel(), level, 1e-3f);
    EXPECT_NEAR(bounds.GetCentre().x, 500.0f, 1e-3f);
    EXPECT_NEAR(bounds.GetCurrentBounds().Width(), 2.0f * GetHalfExtent(1.0f, {200, 100}), 1e-2f);

    const ViewRect before = bounds.GetCurrentBounds();
    bounds.SetSize({0, 0});
    bounds.SetSize({200, 0});
    EXPECT_EQ(bounds.GetSize().x, 200u);
    EXPECT_EQ(bounds.GetCurrentBounds(), before);
    bounds.ZoomTargetAbout(0.5f, {0, 0});
    Settle();
    EXPECT_NEAR(bounds.GetCurrentLevel(), 0.5f, 1e-3f);
    bounds.ShiftAndZoom(0.0f, {10, 0});
    EXPECT_NEAR(bounds.GetCurrentLevel(), 0.0f, 1e-3f);
}

// Chunk bits per level; the least detailed level that covers a chunk's
// area wins; a clip that leaves no rows is covered by the first level tried.
TEST(WorldMapCoverage, TheLeastDetailedCoveringLevelIsFoundWithinTheClip) {
    WorldMapCoverage coverage;
    coverage.Reset({4096, 2048}, 512);
    EXPECT_EQ(coverage.GetChunkCount(0).x, 8u);
    EXPECT_EQ(coverage.GetChunkCount(3).x, 1u);
    EXPECT_EQ(coverage.GetChunkCount(3).y, 0u);
    EXPECT_FALSE(coverage.SetCovered(0, {8, 0}, true)) << "outside the counts";
    EXPECT_FALSE(coverage.SetCovered(4, {0, 0}, true));

    const ViewRect all{0, 0, 4096, 2048};
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, all), WorldMapCoverage::NONE);
    coverage.SetCovered(1, {0, 0}, true);  // floor 0..1024 at level 1
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, all), 1u);
    coverage.SetCovered(2, {0, 0}, true);
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, all), 2u);
    coverage.SetCovered(2, {0, 0}, false);
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, all), 1u);
    // Level 0's chunk (2, 0) lies in level 1's chunk (1, 0): not covered.
    EXPECT_EQ(coverage.FindCoveringLevel(0, {2, 0}, all), WorldMapCoverage::NONE);
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, {0, 0, 4096, 0}), 3u);
    EXPECT_EQ(coverage.FindCoveringLevel(3, {0, 0}, {0, 0, 4096, 0}), 2u);
    coverage.Reset({4096, 2048}, 512);
    EXPECT_EQ(coverage.FindCoveringLevel(0, {1, 1}, all), WorldMapCoverage::NONE);
}

}  // namespace
