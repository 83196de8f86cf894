// The scroll bar: clamps, geometry, show-range, held presses and the
// spring of the shown position.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Frame/FrameContent.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

// Checks a scroll bar's positions, rectangles, notifications and animation by driving it with
// messages, pointer input and timed frame updates. MakeBar creates the look class, which supplies
// the rectangles, at a fixed place under the recording parent. Tests then set the range before the
// page and read results through the CtlScroll getters or count the parent's notices by id.
// Coordinates grow upward, so the "next" end button is at the bottom, from local y 0 to 20, and
// position 0 puts the thumb at the top.
class CtlScrollTest : public CtlTest {
protected:
    // A vertical bar at (100, 100), 20 wide.
    uint32_t MakeBar(float height, uint32_t styles = 0, Coord2f size = {0, 0}) {
        const uint32_t bar = FrameCreate(m_parent, styles, 0, CtlScrollLookProc, nullptr);
        // A size with a nonzero width replaces the default 20 by height, which is how the
        // horizontal bar is made.
        FrameSetPosSize(bar, Coord2f{100, 100}, size.x ? size : Coord2f{20, height});
        Update();
        return bar;
    }
    static float Height(const Rect2f& r) { return r.y1 - r.y0; }
    static unsigned Notices(uint32_t id) { return static_cast<unsigned>(CtlTestNoticesOf(id).size()); }
};

TEST_F(CtlScrollTest, PositionsAreClampedAndAFullPageLeavesNothingToScroll) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    // The pointer has never been over the bar: nothing is hovered.
    EXPECT_EQ(CtlScrollGetActionVisual(bar, CTL_SCROLL_ACTION_LINE_NEXT), CTL_SCROLL_VISUAL_NORMAL);
    // The highest position is the range's end less the page: 1000 - 100 = 900, so 950 becomes 900.
    // The true argument makes the shown position jump there at once instead of springing.
    CtlScrollSetPosition(bar, 950, true);
    EXPECT_EQ(CtlScrollGetPosition(bar), 900);
    EXPECT_EQ(CtlScrollGetShownPosition(bar), 900);
    CtlScrollSetPosition(bar, -5, true);
    EXPECT_EQ(CtlScrollGetPosition(bar), 0);
    CtlScrollSetPosition(bar, 500, true);
    // Growing the page clamps the current position again: 1000 - 1000 leaves 0 as the only
    // position, so 500 falls back to 0.
    CtlScrollSetPage(bar, 1000);
    EXPECT_EQ(CtlScrollGetPosition(bar), 0);
    EXPECT_FALSE(CtlScrollIsScrollable(bar));
    // With nothing to scroll, the parts collapse to zero height instead of keeping their place.
    EXPECT_EQ(Height(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_LINE_NEXT)), 0);
    EXPECT_EQ(Height(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_LINE_PREV)), 0);
    EXPECT_EQ(Height(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB)), 0);
    EXPECT_ASSERTION(CtlScrollSetRange(bar, CtlScrollRange{5, 4}), "range.min <= range.max");
    // The logic class alone answers no rectangle query.
    const uint32_t bare = FrameCreate(m_parent, 0, 1, CtlScrollProc, nullptr);
    // CtlScrollProc leaves the rectangles to a class above it, so without one the query comes back
    // unfilled and asserts.
    EXPECT_ASSERTION(CtlScrollGetRect(bare, CTL_SCROLL_MSG_RECT_THUMB), "MathRectIsValid(voSubclassRect)");
}

TEST_F(CtlScrollTest, TheThumbIsAtLeastSixtyFourLongAndFollowsThePage) {
    const uint32_t bar = MakeBar(240);  // a track of 200 between the end buttons
    CtlScrollSetRange(bar, CtlScrollRange{0, 100});
    CtlScrollSetPage(bar, 10);
    // In proportion the thumb would be 10 / 100 of the 200 track, or 20 long, so the minimum of 64
    // applies.
    EXPECT_EQ(Height(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB)), 64);
    CtlScrollSetPage(bar, 50);
    // Now 50 / 100 of 200 gives 100, above the minimum, so the proportion holds.
    EXPECT_EQ(Height(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB)), 100);
    const Rect2f top = CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB);
    EXPECT_EQ(top.y1, 220);  // at position 0 the thumb sits below the top end button
    CtlScrollSetPosition(bar, 50, true);
    // 50 is the last position (100 - 50), so the thumb rests on the bottom end button, whose upper
    // edge is at 20.
    EXPECT_EQ(CtlScrollGetRect(bar, CTL_SCROLL_MSG_RECT_THUMB).y0, 20);
}

TEST_F(CtlScrollTest, ShowRangeScrollsByTheLeastThatShowsTheRange) {
    struct Case {
        CtlScrollRange range;
        int32_t position;
    };
    // The page is 100 and the bar starts at 0. 120..180 needs its end in view, so 180 - 100 = 80.
    // 120..300 is longer than a page, so its start is shown, at 120. 10..50 is already visible and
    // moves nothing. -50..200 is also too long, and its start is clamped to 0.
    const Case cases[] = {{{120, 180}, 80}, {{120, 300}, 120}, {{10, 50}, 0}, {{-50, 200}, 0}};
    for (const Case& c : cases) {
        const uint32_t bar = MakeBar(240);
        CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
        CtlScrollSetPage(bar, 100);
        CtlScrollRange range = c.range;
        FrameSendMsg(bar, CTL_SCROLL_MSG_SHOW_RANGE, &range, nullptr);
        EXPECT_EQ(CtlScrollGetPosition(bar), c.position) << c.range.min << ".." << c.range.max;
        // Each case makes its bar with the same child code, so the old one goes first.
        FrameDestroy(bar);
    }
}

TEST_F(CtlScrollTest, TheWheelAsksForALineAndShowRangeTellsTheParentWhereItWent) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    FrameSetMouseInput(m_parent, 0);
    MoveTo(110, 200);
    // A positive wheel step asks for the previous line and a negative one for the next. The bar
    // sends one notice for each step.
    Mouse(EVENT_MOUSE_WHEEL, 1, 110, 200);
    Mouse(EVENT_MOUSE_WHEEL, static_cast<uint32_t>(-1), 110, 200);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_PREV), 1u);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 1u);
    g_ctlNotices.clear();
    CtlScrollRange range{300, 350};
    FrameSendMsg(bar, CTL_SCROLL_MSG_SHOW_RANGE, &range, nullptr);
    const auto told = CtlTestNoticesOf(CTL_SCROLL_NOTIFY_POSITION);
    ASSERT_FALSE(told.empty());
    // The range ends at 350, so the least scroll that shows it is 350 - 100 = 250.
    EXPECT_EQ(told.back().value, 250u);
    EXPECT_ASSERTION(FrameSendMsg(bar, CTL_SCROLL_MSG_SHOW_RANGE, &(range = CtlScrollRange{5, 4}), nullptr),
                     "targetRange.max >= targetRange.min");
}

TEST_F(CtlScrollTest, AHeldEndButtonRepeatsAfterHalfASecondThenEveryTenthWhileThePointerStaysOnIt) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    MoveTo(110, 105);
    // The press itself asks for the first line at once; the repeats come on top of it.
    Down(0, 110, 105);  // the bottom end button
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 1u);
    // One sixteenth is exact in binary, so eight steps add up to exactly 0.5 and the timing checks
    // do not hang on rounding.
    const float dt = 0.0625f;
    // Seven steps make 0.4375 s, still short of the first repeat.
    for (int i = 0; i < 7; ++i)
        FrameUpdate(dt, 0, 0);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 1u);
    FrameUpdate(dt, 0, 0);  // 0.5 s
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 2u);
    FrameUpdate(dt, 0, 0);
    FrameUpdate(dt, 0, 0);  // 0.125 s later, past the 0.1 s of a repeat
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 3u);
    MoveTo(110, 200);  // off the button: the repeats pause
    for (int i = 0; i < 8; ++i)
        FrameUpdate(dt, 0, 0);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 3u);
    // The button was never released, so coming back onto it resumes the repeats, and one frame is
    // enough for the next.
    MoveTo(110, 105);
    FrameUpdate(dt, 0, 0);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 4u);
    // Releasing ends the hold: half a second more with the pointer still on the button adds
    // nothing.
    Up(0, 110, 105);
    for (int i = 0; i < 8; ++i)
        FrameUpdate(dt, 0, 0);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 4u);
    EXPECT_EQ(CtlScrollGetPosition(bar), 0);  // the parent moves the bar, not the bar itself
}

TEST_F(CtlScrollTest, TheShownPositionSettlesWithoutOvershootInTwentyThreeFrames) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    // Setup may have sent notices of its own; clearing them lets the count below cover the
    // animation alone.
    g_ctlNotices.clear();
    CtlScrollSetPosition(bar, 500, false);
    int frames = 0, last = 0, changes = 0;
    // The limit of 100 frames ends the loop if the spring never reaches its target, and the frame
    // count then fails.
    while (CtlScrollGetShownPosition(bar) != 500 && frames < 100) {
        FrameUpdate(1.0f / 60, 0, 0);
        ++frames;
        const int shown = CtlScrollGetShownPosition(bar);
        EXPECT_LE(shown, 500);
        // Together with the upper bound, this demands a steady approach: the shown position may
        // pause but not pass 500 or turn back.
        EXPECT_GE(shown, last);
        changes += shown != last;
        last = shown;
    }
    // The count is exact for steps of 1/60 s, so a change to the spring's constants or its
    // settling rule shows up here.
    EXPECT_EQ(frames, 23);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_POSITION), static_cast<unsigned>(changes));
    // The notice carries the target position, not the shown one, so its value stays 500 while the
    // shown position is still moving.
    for (const CtlTestNotice& n : CtlTestNoticesOf(CTL_SCROLL_NOTIFY_POSITION))
        EXPECT_EQ(n.value, 500u);
    // Half a second more shows that the spring rests at its target and does not drift off.
    for (int i = 0; i < 30; ++i)
        FrameUpdate(1.0f / 60, 0, 0);
    EXPECT_EQ(CtlScrollGetShownPosition(bar), 500);
}

TEST_F(CtlScrollTest, AFrameThatTookNoTimeLeavesTheSpringWhereItWas) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    CtlScrollSetPosition(bar, 500, false);
    FrameUpdate(1.0f / 60, 0, 0);
    const int32_t shown = CtlScrollGetShownPosition(bar);
    FrameUpdate(0, 0, 0);  // a time scale of 0 gives such frames
    EXPECT_EQ(CtlScrollGetShownPosition(bar), shown);
    // The next ordinary frame must move on again, which shows that the empty frame did not upset
    // the spring's state.
    FrameUpdate(1.0f / 60, 0, 0);
    EXPECT_GT(CtlScrollGetShownPosition(bar), shown);
}

TEST_F(CtlScrollTest, DraggingTheThumbAsksForThePositionUnderThePointer) {
    const uint32_t bar = MakeBar(240);
    CtlScrollSetRange(bar, CtlScrollRange{0, 100});
    CtlScrollSetPage(bar, 50);  // thumb 100 long, from 120 to 220 at position 0
    MoveTo(110, 270);           // local y 170: the thumb's centre
    Down(0, 110, 270);
    EXPECT_EQ(CtlScrollGetActionVisual(bar, CTL_SCROLL_ACTION_THUMB), CTL_SCROLL_VISUAL_PRESSED);
    // The thumb can travel 200 - 100 = 100 units, which stand for positions 0 to 50. Moving the
    // pointer down by 100 therefore asks for 50.
    MoveTo(110, 170);  // to the bottom of the travel
    const auto asked = CtlTestNoticesOf(CTL_SCROLL_NOTIFY_POSITION);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(static_cast<int32_t>(asked.back().value), 50);
    Up(0, 110, 170);
    EXPECT_EQ(CtlScrollGetActionVisual(bar, CTL_SCROLL_ACTION_THUMB), CTL_SCROLL_VISUAL_NORMAL);
}

TEST_F(CtlScrollTest, AHorizontalBarHasItsTopEndOnTheLeftAndDrawsTurned) {
    const uint32_t bar = MakeBar(0, CTL_SCROLL_STYLE_HORIZONTAL, Coord2f{240, 20});
    CtlScrollSetRange(bar, CtlScrollRange{0, 1000});
    CtlScrollSetPage(bar, 100);
    // The bar spans x 100 to 340, so 105 falls on its left end button, and the press asks for the
    // previous line.
    MoveTo(105, 110);
    Down(0, 105, 110);
    Up(0, 105, 110);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_PREV), 1u);
    EXPECT_EQ(Notices(CTL_SCROLL_NOTIFY_LINE_NEXT), 0u);
    Update();
    GrModel* const* models = nullptr;
    EXPECT_EQ(FrameGetContentModels(bar, 1, &models), 3u);  // both end buttons and the thumb
    FrameContentParams params;
    params.SetRotationAbout(0, Coord2f{0, 0});
    // A horizontal bar turns its models itself, so parameters that already name a rotation centre
    // are refused.
    EXPECT_ASSERTION(CtlScrollAddContentModel(bar, params), "!actualParams.IsModelRotationCenterSpecified()");
}

}  // namespace
