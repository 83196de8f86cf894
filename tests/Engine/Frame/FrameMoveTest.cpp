// Frames moved and resized by the element their hit test names under the
// pointer.

#include "tests/Engine/Frame/FrameInputTestSupport.h"

namespace {

// Simulated pointer input runs through a single window whose hit test answer the test chooses in
// m_element. A press on that element starts a move, a resize or a close. The window covers x 100
// to 400 and y 100 to 300 with y pointing up, so the expected edges are these numbers plus the
// pointer's travel. The hook also records element changes and can overrule the size a resize asks
// for, while the tests read the outcome from the screen rectangle and the message counts.
class FrameMoveTest : public FrameInputTest {
protected:
    void SetUp() override {
        FrameInputTest::SetUp();
        m_window = Box(0, 100, 100, 300, 200);
        Update();
        Hook([this](const FrameMsgHeader* hdr, void* in, void*, int cls) {
            if (cls != 0 || hdr->frameId != m_window)
                return false;
            // A miss is left as it is, so a pointer outside the window hits nothing whatever
            // m_element says; the close and cursor tests rely on this at (700, 700).
            if (hdr->msgId == FRAME_MSG_HIT_TEST && *static_cast<FrameHitTestRecord*>(in)->result)
                *static_cast<FrameHitTestRecord*>(in)->result = m_element;
            // A zero m_fixed.x means that the query keeps the size it came with.
            if (hdr->msgId == FRAME_MSG_RESIZE_QUERY && m_fixed.x)
                *static_cast<FrameResizeQueryRecord*>(in)->size = m_fixed;
            if (hdr->msgId == FRAME_MSG_DIALOG_ELEMENT)
                m_reported.push_back(*static_cast<FrameElementRecord*>(in));
            return false;
        });
    }
    Rect2f Rect() const { return FrameGetScreenRect(m_window); }
    // Leaves the button down, so the caller can look at the running drag and must send the
    // matching Up itself. The element is set before the first move because the hit test reads it
    // from there on.
    void Drag(uint32_t element, float fromX, float fromY, float toX, float toY, uint32_t button = 0) {
        m_element = element;
        MoveTo(fromX, fromY);
        Down(button, fromX, fromY);
        MoveTo(toX, toY);
        Update();
    }

    uint32_t m_window = 0;
    uint32_t m_element = FRAME_ELEMENT_CLIENT;
    Coord2f m_fixed{0, 0};
    std::vector<FrameElementRecord> m_reported;
};

TEST_F(FrameMoveTest, TheCaptionMovesTheFrameOncePastTheDeadZone) {
    Drag(FRAME_ELEMENT_CAPTION, 200, 280, 203, 280);
    EXPECT_FLOAT_EQ(Rect().x0, 100) << "3 units stay in the dead zone";
    EXPECT_FALSE(FrameIsMoving(m_window));
    // The whole distance from the press counts once the dead zone is left: 205 - 200 moves the
    // left edge from 100 to 105, without taking off the first units.
    MoveTo(205, 280);
    Update();
    EXPECT_FLOAT_EQ(Rect().x0, 105);
    MoveTo(250, 250);
    Update();
    EXPECT_FLOAT_EQ(Rect().x0, 150);
    EXPECT_FLOAT_EQ(Rect().y0, 70);
    EXPECT_TRUE(FrameIsMoving(m_window));
    EXPECT_EQ(Count(m_window, FRAME_MSG_MOVE_BEGIN), 1u);
    Up(0, 250, 250);
    EXPECT_FALSE(FrameIsMoving(m_window));
    EXPECT_EQ(Count(m_window, FRAME_MSG_MOVE_END), 1u);
    ASSERT_FALSE(m_reported.empty());
    EXPECT_EQ(m_reported[0].newElement, static_cast<uint32_t>(FRAME_ELEMENT_CAPTION));
}

TEST_F(FrameMoveTest, DraggingTheLeftEdgePastTheRightOneLeavesTheMinimumWidthAtTheRightEdge) {
    // The pointer travels 400 units, which would put the left edge at 500, beyond the right edge
    // at 400. The right edge is the anchor, so the width stops at 10 and the left edge at 390.
    Drag(FRAME_ELEMENT_LEFT, 101, 200, 501, 200);
    EXPECT_FLOAT_EQ(Rect().x1 - Rect().x0, 10);
    EXPECT_FLOAT_EQ(Rect().x1, 400);
    EXPECT_FLOAT_EQ(Rect().y1 - Rect().y0, 200);
    EXPECT_TRUE(FrameIsResizing(m_window));
    Up(0, 501, 200);
    EXPECT_FALSE(FrameIsResizing(m_window));
    EXPECT_EQ(Count(m_window, FRAME_MSG_RESIZE_BEGIN), 1u);
    EXPECT_EQ(Count(m_window, FRAME_MSG_RESIZE_END), 1u);
}

TEST_F(FrameMoveTest, TopCornerResizeKeepsTheOppositeEdgesAndTheQueryCanFixTheSize) {
    Drag(FRAME_ELEMENT_TOP_RIGHT, 399, 299, 449, 349);
    EXPECT_FLOAT_EQ(Rect().x0, 100);
    EXPECT_FLOAT_EQ(Rect().y0, 100);
    EXPECT_FLOAT_EQ(Rect().x1, 450);
    EXPECT_FLOAT_EQ(Rect().y1, 350);
    Up(0, 449, 349);
    // Set after the first drag has ended, so only the second one is overruled. Its pointer travel
    // of 51 units each way would otherwise give 401 by 301.
    m_fixed = Coord2f{200, 100};
    Drag(FRAME_ELEMENT_BOTTOM_RIGHT, 449, 101, 500, 50);
    EXPECT_FLOAT_EQ(Rect().x1 - Rect().x0, 200);
    EXPECT_FLOAT_EQ(Rect().y1 - Rect().y0, 100);
    MoveTo(520, 40);
    Update();
    EXPECT_FLOAT_EQ(Rect().x1 - Rect().x0, 200);
    Up(0, 520, 40);
}

TEST_F(FrameMoveTest, TheCloseElementClosesOnlyWhenReleasedOverIt) {
    Drag(FRAME_ELEMENT_CLOSE, 390, 290, 390, 290);
    // The element changes between press and release without any pointer movement, so the release
    // has to be judged by what is under the pointer at that time, not by what was pressed.
    m_element = FRAME_ELEMENT_CLIENT;
    Up(0, 390, 290);
    EXPECT_TRUE(FrameIsValid(m_window)) << "released over another element";
    m_element = FRAME_ELEMENT_CLOSE;
    Down(0, 390, 290);
    MoveTo(700, 700);
    Up(0, 700, 700);
    EXPECT_TRUE(FrameIsValid(m_window)) << "released outside the frame";
    MoveTo(390, 290);
    Down(0, 390, 290);
    Up(0, 390, 290);
    EXPECT_FALSE(FrameIsValid(m_window));
}

TEST_F(FrameMoveTest, ARightButtonPressOnAnEdgeResizesNothing) {
    // The same travel with button 0 would widen the window; button 2 must not even begin a resize.
    Drag(FRAME_ELEMENT_RIGHT, 399, 200, 450, 200, 2);
    EXPECT_FLOAT_EQ(Rect().x1, 400);
    EXPECT_EQ(Count(m_window, FRAME_MSG_RESIZE_BEGIN), 0u);
    Up(2, 450, 200);
}

TEST_F(FrameMoveTest, EdgesPickTheResizeCursorAsTheFallback) {
    FrameSetSystemCursorArt(0, u"arrow", Coord2u{0, 0});
    FrameSetSystemCursorArt(3, u"sizewe", Coord2u{16, 16});
    m_element = FRAME_ELEMENT_LEFT;
    MoveTo(101, 200);
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"arrow")
        << "the hovered frame owns the cursor: system cursor 0";
    uint32_t pressed = 0, tracked = 0;
    FrameGetDialogElements(m_window, &pressed, &tracked);
    EXPECT_EQ(tracked, static_cast<uint32_t>(FRAME_ELEMENT_LEFT));
    EXPECT_EQ(pressed, 0u);
    // Leaving the window takes away the cursor's owner but not the fallback chosen by the left
    // edge, and it is reported as a change to element 0.
    MoveTo(700, 700);
    EXPECT_EQ(std::u16string(FrameGetActiveCursor().fileName), u"sizewe") << "without an owner the fallback shows";
    EXPECT_EQ(m_reported.back().newElement, 0u);
}

}  // namespace
