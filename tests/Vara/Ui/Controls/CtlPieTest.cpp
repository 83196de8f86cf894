// The pie: shares from values, the full slice, wedges and edges clockwise
// from the top, the hover and its tooltip, value labels, and game data that
// would break the shares.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlPie.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

constexpr float PI = 3.14159265358979f;

// Each test drives one pie, 200 units square at (100, 100) in its parent, so its circle has centre
// (100, 100) and radius 100 in its own coordinates. MoveTo takes points before that offset: (250,
// 250) is (150, 150) inside the pie. Y grows upward, as the hit test's cases show.
class CtlPieTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_pie = FrameCreate(m_parent, 0, 4, CtlPieProc, nullptr);
        FrameSetPosSize(m_pie, Coord2f{100, 100}, Coord2f{200, 200});
        Update();
    }
    CtlPie* Pie() const { return CtlPieGet(m_pie); }
    // Counts the pieces of one layer whose first file matches. A mask named as the second file is
    // not counted.
    size_t CountFile(uint32_t layer, uint32_t file) const {
        size_t n = 0;
        for (const CtlArtPiece& p : Pieces(m_pie))
            n += p.layer == layer && p.files[0] == file;
        return n;
    }
    uint32_t m_pie = 0;
};

TEST_F(CtlPieTest, HitTestsFollowTheSlicesClockwiseFromTheTopInsideTheCircle) {
    // The running sums give slice 0 the range 0 to 0.25 and slice 2 the range 0.25 to 1. The empty
    // slice 1 between them must not be hit.
    const float shares[] = {0.25f, 0, 0.75f};
    struct Case {
        Coord2f point;
        int32_t slice;
    };
    // Point (150, 150) lies 45 degrees clockwise from the top, 0.125 of a turn, so slice 0. Point
    // (50, 50) lies at 0.625, so slice 2.
    const Case cases[] = {
        {{150, 150}, 0},   // upper right
        {{150, 50}, 2},    // lower right
        {{50, 50}, 2},     // lower left
        {{100, 190}, 0},   // straight up: angle 0 is the start of slice 0
        {{195, 195}, -1},  // the square's corner lies outside the circle
    };
    for (const Case& c : cases)
        EXPECT_EQ(CtlPieHitTest(shares, 3, Coord2f{200, 200}, c.point), c.slice) << c.point.x << "," << c.point.y;
    // Without shares, even a point inside the circle belongs to no slice.
    const float none[] = {0, 0};
    EXPECT_EQ(CtlPieHitTest(none, 2, Coord2f{200, 200}, Coord2f{150, 150}), -1);
}

TEST_F(CtlPieTest, AllZeroDrawsBackdropAndRingOnly) {
    Pie()->SetSliceValue(1, 0, true);
    Pie()->SetSliceValue(2, 0, true);
    Update();
    EXPECT_FLOAT_EQ(Pie()->GetTotal(), 0);
    EXPECT_EQ(Pieces(m_pie).size(), 2u);
    EXPECT_EQ(CountFile(0, CTL_PIE_BACKDROP_ART), 1u);
    EXPECT_EQ(CountFile(1, CTL_PIE_RING_ART), 1u);
    // Inside the circle, so only the missing shares keep the hover empty.
    MoveTo(250, 250);
    Update();
    EXPECT_EQ(Pie()->GetHovered(), nullptr);
}

TEST_F(CtlPieTest, OneValueMakesAFullSliceWithoutRingOrEdges) {
    // Zero-valued slice 1 exists but takes no share: slice 2 holds 5 / 5, the whole circle.
    Pie()->SetSliceValue(1, 0, true);
    Pie()->SetSliceValue(2, 5, true);
    Pie()->SetSliceTexture(2, CtlArtFileName(4242).chars, Coord2f{128, 64});
    Update();
    EXPECT_EQ(CountLayer(m_pie, 1), 0u);
    EXPECT_EQ(CountLayer(m_pie, 3), 0u);
    ASSERT_EQ(CountLayer(m_pie, 2), 1u);
    for (const CtlArtPiece& p : Pieces(m_pie))
        if (p.layer == 2) {
            EXPECT_EQ(p.kind, 31u);
            EXPECT_EQ(p.files[0], 4242u);
            EXPECT_EQ(p.files[1], CTL_PIE_CIRCLE_MASK_ART);
        }
}

TEST_F(CtlPieTest, OneAndThreeCoverAQuarterAndTheRestWithEdgesAtTheTopAndAQuarterTurn) {
    // Key 7 is added before key 3, so the wedge order below cannot come from the order of
    // insertion.
    Pie()->SetSliceValue(7, 3, true);
    Pie()->SetSliceValue(3, 1, true);
    Update();
    const TArray<CtlPieWedge>& wedges = Pie()->DrawnWedges();
    ASSERT_EQ(wedges.Count(), 2u);
    EXPECT_EQ(wedges[0].key, 3u);  // ascending keys
    EXPECT_FLOAT_EQ(wedges[0].end, 0.25f);
    EXPECT_FLOAT_EQ(wedges[1].start, 0.25f);
    EXPECT_FLOAT_EQ(wedges[1].end, 1.0f);
    const TArray<float>& edges = Pie()->DrawnEdges();
    ASSERT_EQ(edges.Count(), 2u);
    EXPECT_FLOAT_EQ(edges[0], 0);
    // An edge stands at its wedge's start, and clockwise turns are negative: -2 * PI * 0.25 is -PI
    // / 2.
    EXPECT_FLOAT_EQ(edges[1], -PI / 2);
    EXPECT_EQ(CountFile(1, CTL_PIE_RING_ART), 1u);
    for (const CtlArtPiece& p : Pieces(m_pie)) {
        if (p.layer == 2) {
            EXPECT_EQ(p.kind, 10u);  // the ring through the wedge mask
        }
    }
    // The upper right quarter is key 3's; its tooltip opens as child 0.
    m_strings.Set(0, CTL_PIE_TEXT_PERCENT, u"%num1%%");
    // This mode needs no slice label, so the tooltip can open although neither slice has one.
    Pie()->SetTooltipMode(CTL_PIE_TOOLTIP_PERCENT);
    MoveTo(250, 250);
    Update();
    ASSERT_NE(Pie()->GetHovered(), nullptr);
    EXPECT_EQ(Pie()->GetHovered()->key, 3u);
    EXPECT_TRUE(FrameGetChild(m_pie, 0));
    MoveTo(150, 150);
    Update();
    EXPECT_EQ(Pie()->GetHovered()->key, 7u);
    MoveTo(105, 105);  // a corner of the square
    Update();
    EXPECT_EQ(Pie()->GetHovered(), nullptr);
    EXPECT_FALSE(FrameGetChild(m_pie, 0));
}

TEST_F(CtlPieTest, SharesGlideUnlessImmediate) {
    Pie()->SetSliceValue(1, 1, true);
    Pie()->SetSliceValue(2, 1, true);
    EXPECT_FLOAT_EQ(Pie()->FindSlice(1)->share.value, 0.5f);
    Pie()->SetSliceValue(2, 3, false);
    // A value set without the immediate flag moves only the target, here to 1 / 4; the shown share
    // waits for the next frame update.
    EXPECT_FLOAT_EQ(Pie()->FindSlice(1)->share.value, 0.5f);
    FrameUpdate(0.1f, 0, 0);
    const float mid = Pie()->FindSlice(1)->share.value;
    EXPECT_LT(mid, 0.5f);
    EXPECT_GT(mid, 0.25f);
    for (int i = 0; i < 100; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_FLOAT_EQ(Pie()->FindSlice(1)->share.value, 0.25f);
    Pie()->SetSliceValue(2, 1, false);
    // Reaches the new target without any frame update in between.
    Pie()->SnapShares();
    EXPECT_FLOAT_EQ(Pie()->FindSlice(1)->share.value, 0.5f);
}

TEST_F(CtlPieTest, NegativeOrNonFiniteValuesCountAsZero) {
    Pie()->SetSliceValue(1, -5, true);
    Pie()->SetSliceValue(2, 2, true);
    Pie()->SetSliceValue(3, std::numeric_limits<float>::quiet_NaN(), true);
    // Either of the last two values, if summed as given, would spoil the total and with it every
    // share.
    Pie()->SetSliceValue(4, std::numeric_limits<float>::infinity(), true);
    EXPECT_FLOAT_EQ(Pie()->GetTotal(), 2);
    EXPECT_FLOAT_EQ(Pie()->FindSlice(1)->share.target, 0);
    EXPECT_FLOAT_EQ(Pie()->FindSlice(2)->share.target, 1);
    EXPECT_FLOAT_EQ(Pie()->FindSlice(3)->value, 0);
}

TEST_F(CtlPieTest, TheLabelModeWithoutALabelOpensNoTooltip) {
    Pie()->SetSliceValue(1, 1, true);
    MoveTo(250, 250);
    Update();
    EXPECT_NE(Pie()->GetHovered(), nullptr);
    EXPECT_FALSE(FrameGetChild(m_pie, 0));
    Pie()->SetSliceLabel(1, u"Red");
    Pie()->SetSliceValue(1, 2, true);  // a value change checks the hover again
    Update();
    EXPECT_TRUE(FrameGetChild(m_pie, 0));
}

TEST_F(CtlPieTest, SlicesBelowOnePercentHaveNoLabelAndTheOthersSitInTheirOwnSlices) {
    Pie()->SetSliceValue(1, 0.5f, true);
    Pie()->SetSliceValue(2, 99.5f, true);
    Pie()->ShowLabels(true);
    for (int i = 0; i < 3; ++i)
        Update();
    // Slice 1 has 0.5 / 100, below one percent. Its label would be child 2; slice 2's is child 3.
    EXPECT_FALSE(FrameGetChild(m_pie, 2));
    const uint32_t label = FrameGetChild(m_pie, 3);
    ASSERT_TRUE(label);
    // Slice 2 runs from 0.005 to 1: its middle is near the bottom.
    const Rect2f r = FrameGetRect(label);
    // The middle is at (0.005 + 1) / 2 = 0.5025 of a turn, taken clockwise from PI / 2. At half
    // the radius that gives about (99.2, 50), just left of the bottom.
    const float theta = PI / 2 - PI * (0.005f + 1.0f);
    EXPECT_NEAR((r.x0 + r.x1) / 2, 100 + std::cos(theta) * 50, 0.5f);
    EXPECT_NEAR((r.y0 + r.y1) / 2, 100 + std::sin(theta) * 50, 0.5f);
    Pie()->ShowLabels(false);
    EXPECT_FALSE(FrameGetChild(m_pie, 3));
}

}  // namespace
