// The progress panels' counters: tiers found and walked as the shown value
// rises, a lower value wrapping through the last threshold, and the bar's
// segment between markers (a value on a marker has passed it; a bump adds
// a pixel to a full segment).

#include <gtest/gtest.h>

#include <algorithm>

#include "Vara/Ui/Services/WorldMapManagers/MmProgress.h"

namespace {

using namespace Ui::WorldMapManagers;

constexpr uint32_t TIERS[] = {10, 20, 30};

void RunToTarget(SegmentedProgress* p) {
    for (int i = 0; i < 400 && p->IsMoving(); ++i)
        p->Advance(0.02f);
}

TEST(SegmentedProgress, ATierIsFoundAndWalkedUpAsTheValueRises) {
    SegmentedProgress p;
    p.SetSmoothTime(0.3f);
    p.Init(15, TIERS, 3);
    EXPECT_EQ(p.GetTier(), 1u);
    EXPECT_EQ(p.GetTierStart(), 10u);
    EXPECT_EQ(p.GetTierEnd(), 20u);
    p.SetValue(25, TIERS, 3);
    // On the way the shown value stays inside the tier it reports.
    for (int i = 0; i < 400 && p.IsMoving(); ++i) {
        p.Advance(0.01f);
        ASSERT_GE(p.Current(), p.GetTierStart());
        ASSERT_LT(p.Current(), p.GetTierEnd());
    }
    RunToTarget(&p);
    EXPECT_EQ(p.Current(), 25u);
    EXPECT_EQ(p.GetTier(), 2u);
    EXPECT_EQ(p.GetTierStart(), 20u);
    EXPECT_EQ(p.GetTierEnd(), 30u);
    TierProgress done{};
    EXPECT_EQ(p.GetTierProgress(&done), 10u);
    EXPECT_EQ(done.done, 5u);
    EXPECT_EQ(done.pending, 0u);
    // Past every threshold: the last tier.
    p.Init(35, TIERS, 3);
    EXPECT_EQ(p.GetTier(), 2u);
}

TEST(SegmentedProgress, ALowerValueRunsUpToTheLastThresholdThenWrapsFromZero) {
    SegmentedProgress p;
    p.SetSmoothTime(0.3f);
    p.Init(25, TIERS, 3);
    p.SetValue(5, TIERS, 3);
    uint32_t highest = 0;
    bool wrapped = false;
    for (int i = 0; i < 400 && p.IsMoving(); ++i) {
        p.Advance(0.01f);
        highest = std::max(highest, p.Current());
        wrapped = wrapped || (highest >= 29 && p.Current() < 10);
    }
    EXPECT_GE(highest, 29u);
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(p.Current(), 5u);
    EXPECT_EQ(p.GetTier(), 0u);
    // Other thresholds start again at the value.
    constexpr uint32_t other[] = {100};
    p.SetValue(50, other, 1);
    EXPECT_EQ(p.Current(), 50u);
    EXPECT_FALSE(p.IsMoving());
}

TEST(ProgressMarkers, AValueOnAMarkerHasPassedItAndABumpAddsAPixelToAFullSegment) {
    ProgressMarkers bar;
    MarkerSegment seg{};
    EXPECT_FALSE(bar.GetSegment(&seg, 2.0f, false));
    bar.SetRange(0, 100);
    bar.AddMarker(50);
    bar.AddMarker(5);
    bar.AddMarker(5);
    EXPECT_EQ(bar.GetMarkerCount(), 3u);
    unsigned at = 0;
    EXPECT_EQ(bar.FindMarker(50, &at), 2);
    EXPECT_EQ(bar.FindMarker(20, &at), -1);
    EXPECT_EQ(at, 2u);
    bar.SetImmediate(50);
    ASSERT_TRUE(bar.GetSegment(&seg, 2.0f, false));
    EXPECT_EQ(seg.filled, 0u);    // into [50, 100)
    EXPECT_EQ(seg.length, 100u);
    bar.SetImmediate(30);
    bar.SetTarget(40);
    ASSERT_TRUE(bar.GetSegment(&seg, 2.0f, false));
    EXPECT_EQ(seg.filled, 50u);   // (30 - 5) * 2 of [5, 50)
    EXPECT_EQ(seg.pending, 20u);
    EXPECT_EQ(seg.length, 90u);
    // A full segment: a bump makes it one pixel longer.
    bar.SetImmediate(49.999f);
    bar.SetTarget(49.999f);
    ASSERT_TRUE(bar.GetSegment(&seg, 2.0f, true));
    EXPECT_EQ(seg.filled, 91u);
    EXPECT_EQ(seg.length, 90u);
    // The spring reaches the target and snaps.
    bar.SetTarget(60);
    int steps = 0;
    while (bar.Advance(0.05f) && ++steps < 400) {
    }
    EXPECT_FLOAT_EQ(bar.GetValue(), 60.0f);
}

}  // namespace
