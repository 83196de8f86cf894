// The game's scroll bar: its geometry, the disabled look and the press
// highlight.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlScroll.h"
#include "Vara/Ui/Controls/CtlGameScroll.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

class CtlGameScrollTest : public UiCtlTest {
protected:
    // A 20 x 200 bar at (100, 100).
    uint32_t MakeBar(int32_t max, uint32_t page) {
        const uint32_t bar = CtlGameScrollBuildSample(m_parent, 3, Rect2f{100, 100, 120, 300}, max, page);
        Update();
        Update();
        return bar;
    }
};

TEST_F(CtlGameScrollTest, APageCoveringTheRangeHasNoButtonsNoThumbAndFadesToTheDisabledLook) {
    const uint32_t bar = MakeBar(1000, 100);
    EXPECT_FLOAT_EQ(CtlGameScrollGetLook(bar).disabled, 0);
    const Rect2f b1 = CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_LINE_NEXT);
    EXPECT_FLOAT_EQ(b1.y1 - b1.y0, 20);
    // Position 0 puts the thumb against button 2 (the top); page / range of
    // the 160-unit track.
    const Rect2f thumb = CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB);
    EXPECT_FLOAT_EQ(thumb.y1, 180);
    EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 16);

    CtlScrollSetPage(bar, 1000);
    Update();
    for (uint32_t msg : {CTL_SCROLL_MSG_RECT_LINE_NEXT, CTL_SCROLL_MSG_RECT_LINE_PREV, CTL_SCROLL_MSG_RECT_THUMB}) {
        const Rect2f r = CtlScrollGetRect(bar, msg);
        EXPECT_FLOAT_EQ(r.y1 - r.y0, 0) << msg;
    }
    EXPECT_FLOAT_EQ(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB).y0, 100);  // half the track
    Step(0.15f);
    const float partway = CtlGameScrollGetLook(bar).disabled;
    EXPECT_GT(partway, 0.4f);
    EXPECT_LT(partway, 0.95f);
    for (int i = 0; i < 20; ++i)
        Step(0.05f);
    EXPECT_NEAR(CtlGameScrollGetLook(bar).disabled, 1, 0.01f);
    // Nothing of the thumb is drawn, the track still is.
    EXPECT_EQ(CountLayer(bar, 2), 0u);
    EXPECT_GT(CountLayer(bar, 0), 0u);
    EXPECT_EQ(CountLayer(bar, 1), 0u);

    // A bar made disabled starts so.
    const uint32_t idle = MakeBar(10, 100);
    EXPECT_FLOAT_EQ(CtlGameScrollGetLook(idle).disabled, 1);
}

TEST_F(CtlGameScrollTest, AVeryLongRangeKeepsAThumbOfSixUnits) {
    const uint32_t bar = MakeBar(1000000, 1);
    for (int32_t pos : {0, 500000, 999999}) {
        CtlScrollSetPosition(bar, pos, true);
        Update();
        const Rect2f thumb = CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB);
        EXPECT_FLOAT_EQ(thumb.y1 - thumb.y0, 6) << pos;
        EXPECT_GE(thumb.y0, 20) << pos;
        EXPECT_LE(thumb.y1, 180) << pos;
    }
    EXPECT_EQ(CountLayer(bar, 2), 5u);  // the thumb's five slices
}

TEST_F(CtlGameScrollTest, PressingAButtonDrivesItsPressHighlightToOneQuickly) {
    const uint32_t bar = MakeBar(1000, 100);
    Down(0, 110, 105);  // button 1, at the bottom
    Update();
    for (int i = 0; i < 6; ++i)
        Step(0.04f);
    const CtlGameScrollLook look = CtlGameScrollGetLook(bar);
    EXPECT_GT(look.press[CTL_SCROLL_ACTION_LINE_NEXT - 1], 0.9f);
    EXPECT_FLOAT_EQ(look.press[CTL_SCROLL_ACTION_LINE_PREV - 1], 0);
    Up(0, 110, 105);
    for (int i = 0; i < 10; ++i)
        Step(0.04f);
    EXPECT_LT(CtlGameScrollGetLook(bar).press[CTL_SCROLL_ACTION_LINE_NEXT - 1], 0.1f);
}

}  // namespace
