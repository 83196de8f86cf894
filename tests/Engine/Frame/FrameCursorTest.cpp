// The cursor shown, its show counter, the drag frame and the tooltip frame.

#include <vector>

#include "Engine/Gr/Model/GrModel.h"
#include "tests/Engine/Frame/FrameInputTestSupport.h"

namespace {

using FrameCursorTest = FrameInputTest;

// The pointer moves between two boxes and the active cursor is read back by file name after each
// step. A frame's own cursor can be a system cursor index, as 2 here, or art of its own.
TEST_F(FrameCursorTest, AHoveredFrameShowsItsOwnCursorOrSystemCursorZero) {
    FrameSetSystemCursorArt(0, u"arrow", Coord2u{0, 0});
    FrameSetSystemCursorArt(2, u"hand", Coord2u{16, 16});
    const uint32_t plain = Box(0, 0, 0, 100, 100);
    const uint32_t own = Box(0, 200, 0, 100, 100);
    FrameSetCursor(own, 2);
    Update();
    MoveTo(50, 50);
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"arrow");
    MoveTo(250, 50);
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"hand");
    EXPECT_EQ(FrameGetActiveCursor().hotSpot.x, 16u);
    // No move or update comes before the next check, so art set on the frame already hovered has
    // to replace system cursor 2 at once.
    FrameSetCursorArt(own, u"custom", Coord2u{3, 4});
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"custom");
    // The pointer still rests where the frame was; with the hovered frame gone, system cursor 0
    // takes over without another move.
    FrameDestroy(own);
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"arrow");
    (void)plain;
}

// Hides and shows are counted, so after two hides the first show still leaves the cursor hidden.
// Only the first hide and the last show change what is visible, hence one message with value 0 and
// one with value 1.
TEST_F(FrameCursorTest, HidingTwiceNeedsTwoShowsAndOnlyTheCrossingBroadcasts) {
    const uint32_t listener = Box(0, 0, 0, 100, 100);
    FrameSubscribeMsg(listener, FRAME_MSG_CURSOR_VISIBLE);
    Update();
    MoveTo(50, 50);
    FrameShowCursor(false);
    FrameShowCursor(false);
    EXPECT_FALSE(FrameGetCursorVisible());
    EXPECT_EQ(FrameGetMouseFocus(), 0u) << "hiding clears the mouse focus";
    FrameShowCursor(true);
    EXPECT_FALSE(FrameGetCursorVisible());
    const uint32_t released = 1;
    FrameDispatchInput(EVENT_CURSOR_CAPTURE, &released, 4);  // the event context shows it
    EXPECT_TRUE(FrameGetCursorVisible());
    EXPECT_EQ(GotValue(FRAME_MSG_CURSOR_VISIBLE, 0).size(), 1u);
    EXPECT_EQ(GotValue(FRAME_MSG_CURSOR_VISIBLE, 1).size(), 1u);
    Update();
    EXPECT_EQ(FrameGetMouseFocus(), listener) << "showing picks again";
}

TEST_F(FrameCursorTest, TheDragFrameFollowsThePointerAndClosesWithTheDrag) {
    const uint32_t source = Box(0, 0, 0, 100, 100);
    Update();
    MoveTo(50, 50);
    // The last argument is how far the frame's lower left corner sits from the pointer: with 10,
    // 10 and the pointer at 300, 200 the corner lands at 290, 190.
    const uint32_t drag = FrameCreateDragFrame(0, TestFrameProc<0>, nullptr, Coord2f{10, 10});
    // Keeps the position and sets the size. At 20 x 20 with the 10, 10 offset the pointer is in
    // the middle of the frame, so picking would find it there if it were not left out.
    FrameSetPosSize(drag, FrameGetPos(drag), Coord2f{20, 20});
    EXPECT_EQ(FrameGetDragFrame(), drag);
    // A frame procedure is given here, so it is the second half of the condition that fails: one
    // drag frame may exist at a time.
    EXPECT_ASSERTION(FrameCreateDragFrame(0, TestFrameProc<0>, nullptr, Coord2f{0, 0}), "frameProc && !s_dragFrame");
    FrameBeginDrag(source, 0, 0, 1, nullptr, 0);
    MoveTo(300, 200);
    Update();
    EXPECT_FLOAT_EQ(FrameGetScreenRect(drag).x0, 290);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(drag).y0, 190);
    EXPECT_GE(Count(drag, FRAME_MSG_DRAG_FEEDBACK), 1u);
    EXPECT_EQ(FrameGetMouseFocus(), source) << "the drag frame takes no part in picking";
    FrameCancelDrag();
    EXPECT_FALSE(FrameIsValid(drag));
    EXPECT_EQ(FrameGetDragFrame(), 0u);
}

class FrameTooltipTest : public FrameInputTest {
protected:
    // The 100 x 50 size is what the expected rectangles below are worked from. The position 0, 0
    // does not last: the tooltip is placed by the pointer, so the tests move the pointer over the
    // owner before calling this.
    uint32_t Tooltip(uint32_t owner) {
        const uint32_t tip = Make(owner, FRAME_STYLE_TOOLTIP);
        FrameSetPosSize(tip, Coord2f{0, 0}, Coord2f{100, 50});
        Update();
        return tip;
    }
};

TEST_F(FrameTooltipTest, ATooltipOpensRightAndAboveOrAwayFromTheScreenEdges) {
    struct Case {
        Rect2f owner;
        Coord2f pointer;
        Rect2f expected;
    };
    // Normally x0 is the pointer's x and y0 its y plus 32, so 150, 150 gives 150, 182. Turned
    // left, x1 is the pointer's x, so x0 is 900 - 100 = 800. Turned below, y1 is the pointer's y
    // less 32, 650 - 32 = 618, and y0 is 568.
    const Case cases[] = {
        {{100, 100, 200, 200}, {150, 150}, {150, 182, 250, 232}},  // right of and above the pointer
        {{850, 100, 950, 200}, {900, 150}, {800, 182, 900, 232}},  // near the right edge: to the left
        {{100, 600, 200, 700}, {150, 650}, {150, 568, 250, 618}},  // near the top: below
    };
    for (const Case& c : cases) {
        const uint32_t owner = Box(0, c.owner.x0, c.owner.y0, c.owner.x1 - c.owner.x0, c.owner.y1 - c.owner.y0);
        Update();
        MoveTo(c.pointer.x, c.pointer.y);
        const uint32_t tip = Tooltip(owner);
        EXPECT_EQ(FrameGetTooltip(), tip);
        const Rect2f r = FrameGetScreenRect(tip);
        EXPECT_FLOAT_EQ(r.x0, c.expected.x0) << c.owner.x0 << "," << c.owner.y0;
        EXPECT_FLOAT_EQ(r.y0, c.expected.y0) << c.owner.x0 << "," << c.owner.y0;
        EXPECT_FLOAT_EQ(r.x1, c.expected.x1);
        EXPECT_FLOAT_EQ(r.y1, c.expected.y1);
        // The tooltip goes with its owner, so the next case starts without one.
        FrameDestroy(owner);
        EXPECT_EQ(FrameGetTooltip(), 0u);
    }
}

TEST_F(FrameTooltipTest, TheTooltipFollowsThePointerWithinItsFrameAndClosesOnAnother) {
    const uint32_t owner = Box(0, 100, 100, 200, 200);
    const uint32_t other = Box(0, 500, 100, 200, 200);
    Update();
    MoveTo(150, 150);
    const uint32_t tip = Tooltip(owner);
    // Still inside the owner, so the same tooltip moves along: y0 becomes 160 + 32 = 192.
    MoveTo(200, 160);
    Update();
    EXPECT_TRUE(FrameIsValid(tip));
    EXPECT_FLOAT_EQ(FrameGetScreenRect(tip).x0, 200);
    EXPECT_FLOAT_EQ(FrameGetScreenRect(tip).y0, 192);
    EXPECT_EQ(FrameGetMouseFocus(), owner) << "the tooltip under the pointer is never picked";
    // Crossing to the other frame closes the tooltip during the move itself, with no update in
    // between.
    MoveTo(550, 150);
    EXPECT_FALSE(FrameIsValid(tip));
    EXPECT_EQ(Count(tip, FRAME_MSG_CLOSE), 1u);
    EXPECT_EQ(FrameGetMouseFocus(), other);
    const uint32_t first = Tooltip(other);
    const uint32_t second = Tooltip(other);
    EXPECT_FALSE(FrameIsValid(first)) << "a new tooltip replaces the old one";
    EXPECT_EQ(FrameGetTooltip(), second);
}

TEST_F(FrameCursorTest, TheCursorParameterEasesToTheHoveredFramesAnswer) {
    // The points fit a curve mirrored about the half: 4t^3 up to 0.5, then 1 - 4(1 - t)^3, so 0.25
    // gives 0.0625 and 0.75 gives 0.9375.
    const float eased[][2] = {{0, 0}, {0.25f, 0.0625f}, {0.5f, 0.5f}, {0.75f, 0.9375f}, {1, 1}};
    for (const auto& e : eased)
        EXPECT_FLOAT_EQ(FrameCursorEase(e[0]), e[1]) << e[0];

    FrameCursorUseSoftware(true);
    const uint32_t box = Box(0, 0, 0, 100, 100);
    // The hook captures this by reference, so a later change is the target the next update hears.
    float answer = 1.0f;
    std::vector<FrameMouseRecord> asked;
    Hook([&](const FrameMsgHeader* hdr, void* in, void* out, int) {
        if (hdr->msgId != FRAME_MSG_CURSOR_PARAM)
            return false;
        asked.push_back(*static_cast<FrameMouseRecord*>(in));
        *static_cast<float*>(out) = answer;
        return true;
    });
    Update();
    MoveTo(40, 30);
    FrameUpdate(0, 0, 0);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().over, 1u);
    const Coord2f local = FrameScreenToLocal(box, Coord2f{40, 30});
    EXPECT_FLOAT_EQ(asked.back().x, local.x);
    EXPECT_FLOAT_EQ(FrameCursorParam(), 0.0f) << "a new target starts the fade";
    // A whole fade takes 1/16, so 1/32 is t = 0.5, which eases to 0.5.
    FrameUpdate(1.0f / 32, 0, 0);
    EXPECT_FLOAT_EQ(FrameCursorParam(), 0.5f);
    answer = 0.0f;  // turned back half way: the fade starts from where it is
    FrameUpdate(0, 0, 0);
    EXPECT_FLOAT_EQ(FrameCursorParam(), 0.5f);
    // The turned fade began again at t = 0, so it needs the full 1/16 to get from 0.5 to 0.
    FrameUpdate(1.0f / 16, 0, 0);
    EXPECT_FLOAT_EQ(FrameCursorParam(), 0.0f);
    FrameUpdate(10, 0, 0);
    EXPECT_FLOAT_EQ(FrameCursorParam(), 0.0f) << "t stops at 1";
    // Hidden, nobody is asked.
    FrameShowCursor(false);
    // Earlier updates filled the list; emptied after the hide, it can only hold questions asked
    // while hidden.
    asked.clear();
    FrameUpdate(0.01f, 0, 0);
    EXPECT_TRUE(asked.empty());
    FrameShowCursor(true);
}

}  // namespace
