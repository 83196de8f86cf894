// Mouse records routed to frames: picking, the mouse focus, presses that
// stay with their frame, the ephemeral pop-up, modal and disabled frames,
// the capture frame and drag and drop.

#include <limits>

#include "Engine/Input/InputEvtOs.h"

#include "tests/Engine/Frame/FrameInputTestSupport.h"

namespace {

using FrameMouseTest = FrameInputTest;

// front lies over back but takes only button 0, and back takes only hovering. The same point
// therefore picks a different frame for a press than for a move.
TEST_F(FrameMouseTest, APressFocusesTheButtonFrameAndTheNextMoveTheHoverFrame) {
    const uint32_t back = Box(0, 0, 0, 500, 500, FRAME_MOUSE_HOVER);
    const uint32_t front = Box(0, 100, 100, 100, 100, FRAME_MOUSE_BUTTON0);
    Update();
    Down(0, 150, 150);
    EXPECT_EQ(FrameGetMouseFocus(), front);
    EXPECT_EQ(Count(front, FRAME_MSG_MOUSE_DOWN), 1u);
    EXPECT_TRUE(FrameHasMouseFocus(front));
    Up(0, 150, 150);
    MoveTo(151, 151);
    EXPECT_EQ(FrameGetMouseFocus(), back);
    EXPECT_FALSE(FrameHasMouseFocus(front));
    // The frames that were told the pointer is over them, in order: front by the press, then back
    // by the move.
    EXPECT_EQ(GotValue(FRAME_MSG_MOUSE_OVER, 1), (std::vector<uint32_t>{front, back}));
    const auto records = MouseRecords(front, FRAME_MSG_MOUSE_DOWN);
    ASSERT_EQ(records.size(), 1u);
    // front starts at x = 100, so the press at 150 arrives as 150 - 100 = 50.
    EXPECT_FLOAT_EQ(records[0].x, 50);  // local
    EXPECT_EQ(records[0].over, 1u);
    EXPECT_EQ(records[0].buttonState, 1u);
}

// The dialog takes no mouse input itself, and the first click lies outside it. The click still may
// not fall through to the frame that fills the window, and it leaves no mouse focus. A child of
// the dialog is reached as usual.
TEST_F(FrameMouseTest, AModalFrameThatIsNotHitBlocksEverythingBelowIt) {
    const uint32_t below = Box(0, 0, 0, 1024, 768);
    const uint32_t modal = Box(0, 0, 0, 100, 100, 0, FRAME_STYLE_MODAL);
    const uint32_t inside = Box(modal, 0, 0, 50, 50);
    Update();
    Click(500, 500);
    EXPECT_EQ(Count(below, FRAME_MSG_MOUSE_DOWN), 0u);
    EXPECT_EQ(FrameGetMouseFocus(), 0u);
    Click(10, 10);
    EXPECT_EQ(Count(inside, FRAME_MSG_MOUSE_DOWN), 1u);
}

TEST_F(FrameMouseTest, ADisabledFrameIsHoveredButNeverPressedWheeledOrDroppedOn) {
    const uint32_t disabled = Box(0, 0, 0, 300, 300);
    const uint32_t source = Box(0, 500, 500, 100, 100);
    Update();
    FrameEnable(disabled, false);
    MoveTo(50, 50);
    // Being disabled does not keep a frame from the mouse focus; only the presses, the wheel and
    // the drag messages pass it by.
    EXPECT_EQ(FrameGetMouseFocus(), disabled);
    Down(0, 50, 50);
    Up(0, 50, 50);
    Mouse(EVENT_MOUSE_WHEEL, 120, 50, 50);
    EXPECT_EQ(Count(disabled, FRAME_MSG_MOUSE_DOWN), 0u);
    EXPECT_EQ(Count(disabled, FRAME_MSG_MOUSE_WHEEL), 0u);
    // The pointer is taken to the source first, so that the move back is what brings the drag over
    // the disabled frame.
    MoveTo(550, 550);
    // Mode 1 is the click-to-drag kind, which goes on with no button held.
    FrameBeginDrag(source, 0, 1, 7, nullptr, 0);
    MoveTo(50, 50);
    EXPECT_EQ(Count(disabled, FRAME_MSG_DRAG_OVER), 0u);
    FrameCancelDrag();
}

TEST_F(FrameMouseTest, AFrameDisabledWhileHoldingAPressGetsItsReleaseAtOnce) {
    const uint32_t frame = Box(0, 0, 0, 300, 300);
    Update();
    Down(0, 50, 50);
    // Disabling the frame sends the release itself. Its record says the pointer is not over the
    // frame and no button is down, although the button has not been let go yet.
    FrameEnable(frame, false);
    const auto ups = MouseRecords(frame, FRAME_MSG_MOUSE_UP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].over, 0u);
    EXPECT_EQ(ups[0].buttonState, 0u);
    EXPECT_EQ(FrameGetMouseFocus(), 0u);
    // The real release finds no frame holding the press, so the count stays at 1.
    Up(0, 50, 50);
    EXPECT_EQ(Count(frame, FRAME_MSG_MOUSE_UP), 1u);
}

// The menu covers y from 210 to 310 above its opener, and the nested pop-up covers the menu's
// lower-left 50 x 50. The click at (80, 300) is thus on the menu but beside the nested one.
TEST_F(FrameMouseTest, TheEphemeralPopupSurvivesAClickOnItsOpenerAndClosesOnAClickElsewhere) {
    const uint32_t opener = Box(0, 0, 0, 200, 200);
    const uint32_t other = Box(0, 500, 500, 200, 200);
    const uint32_t menu = Box(opener, 0, 210, 100, 100, FRAME_MOUSE_ALL, FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP);
    const uint32_t nested = Box(menu, 0, 0, 50, 50, FRAME_MOUSE_ALL, FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP);
    Update();
    Click(80, 300);  // on the menu, which opened the nested one
    EXPECT_TRUE(FrameIsValid(nested));
    Key(EVENT_KEY_DOWN, 9);
    EXPECT_FALSE(FrameIsValid(nested)) << "Escape closes the innermost one";
    ASSERT_TRUE(FrameIsValid(menu)) << "which hands the slot to the one around it";
    Click(20, 20);
    EXPECT_TRUE(FrameIsValid(menu)) << "a click on its opener keeps it";
    // The click that closes the menu is not used up: the frame under it still gets the press.
    Click(550, 550);
    EXPECT_FALSE(FrameIsValid(menu));
    EXPECT_EQ(Count(other, FRAME_MSG_MOUSE_DOWN), 1u);
}

// The press ties the pointer to a until the release. Its records go on arriving with over at 0
// while the pointer is above b, and b hears nothing of a release it has no press for.
TEST_F(FrameMouseTest, TheReleaseAndMovesGoToTheFrameThatGotThePress) {
    const uint32_t a = Box(0, 0, 0, 100, 100);
    const uint32_t b = Box(0, 200, 0, 100, 100);
    Update();
    Down(0, 50, 50);
    MoveTo(250, 50);
    Up(0, 250, 50);
    const auto moves = MouseRecords(a, FRAME_MSG_MOUSE_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].over, 0u);
    const auto ups = MouseRecords(a, FRAME_MSG_MOUSE_UP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].over, 0u);
    // a lies at the origin, so its local x equals the window's, and 250 is well outside its width
    // of 100.
    EXPECT_FLOAT_EQ(ups[0].x, 250);
    EXPECT_EQ(Count(b, FRAME_MSG_MOUSE_UP), 0u);
    EXPECT_EQ(FrameGetMouseFocus(), b) << "with no button held the focus follows the pointer";
}

TEST_F(FrameMouseTest, DestroyingAFrameThatHoldsAPressSendsItsReleaseFirst) {
    const uint32_t a = Box(0, 0, 0, 100, 100);
    Update();
    Down(0, 50, 50);
    // The clear leaves only what the destruction causes, so positions in the log can be compared.
    // The mouse records in m_mouse are kept apart and are not cleared.
    g_frameLog.clear();
    FrameDestroy(a);
    ASSERT_EQ(Got(FRAME_MSG_MOUSE_UP).size(), 1u);
    ASSERT_EQ(Got(FRAME_MSG_DESTROY).size(), 1u);
    // Both indices start at 0. The checks above that each message came exactly once make sure that
    // the loop sets them.
    size_t upAt = 0, destroyAt = 0;
    for (size_t i = 0; i < g_frameLog.size(); ++i) {
        if (g_frameLog[i].msgId == FRAME_MSG_MOUSE_UP)
            upAt = i;
        if (g_frameLog[i].msgId == FRAME_MSG_DESTROY)
            destroyAt = i;
    }
    EXPECT_LT(upAt, destroyAt);
    EXPECT_EQ(MouseRecords(a, FRAME_MSG_MOUSE_UP)[0].over, 0u);
    Up(0, 50, 50);  // nothing left to release
}

TEST_F(FrameMouseTest, SmallMovesBroadcastNoPointerMovedButPressesAlwaysDo) {
    // The mask is 0, so the frame is never picked. It hears of the pointer only through its
    // subscription.
    const uint32_t listener = Box(0, 0, 0, 10, 10, 0);
    FrameSubscribeMsg(listener, FRAME_MSG_POINTER_MOVED);
    Update();
    MoveTo(100, 100);
    MoveTo(110, 110);  // 0.0098 x 0.013 of the window
    EXPECT_EQ(Count(listener, FRAME_MSG_POINTER_MOVED), 1u);
    // 40 pixels from the last point that was broadcast is 40 / 1024 = 0.039 of the width, enough
    // for a new message.
    MoveTo(140, 100);
    EXPECT_EQ(Count(listener, FRAME_MSG_POINTER_MOVED), 2u);
    Down(0, 140, 100);
    Up(0, 140, 100);
    // The press and the release add one each, 2 + 2 = 4, although the pointer has not moved since
    // the last message.
    EXPECT_EQ(Count(listener, FRAME_MSG_POINTER_MOVED), 4u);
}

TEST_F(FrameMouseTest, UnknownButtonsAndPositionsWithoutMeaningReachNoFrame) {
    const uint32_t frame = Box(0, 0, 0, 1024, 768);
    Update();
    for (uint32_t button : {5u, 7u, 19u, 31u, 0xFFFFFFFFu}) {
        // Mouse is called directly, not Down and Up, so that m_held stays 0 and none of these
        // buttons appears as held in the records.
        Mouse(EVENT_MOUSE_DOWN, button, 50, 50);
        Mouse(EVENT_MOUSE_UP, button, 50, 50);
    }
    EXPECT_EQ(Count(frame, FRAME_MSG_MOUSE_DOWN), 0u);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each value is tried as x and as y. Dividing by the window size leaves infinities and NaN as
    // they are, and 1e30 stays far outside the window.
    for (float v : {inf, -inf, nan, 1e30f, -1e30f}) {
        Down(0, v, 50);
        Up(0, v, 50);
        Down(0, 50, v);
        Up(0, 50, v);
        MoveTo(v, v);
        Mouse(EVENT_MOUSE_WHEEL, 1, v, 50);
    }
    EXPECT_EQ(Count(frame, FRAME_MSG_MOUSE_DOWN), 0u);
    EXPECT_EQ(Count(frame, FRAME_MSG_MOUSE_WHEEL), 0u);
    // Starts at a value other than 0 to show that a failed pick also writes the element.
    uint32_t element = 9;
    EXPECT_EQ(FrameMousePick(Coord2f{nan, 1}, 0, &element), nullptr);
    EXPECT_EQ(element, 0u);
    // An ordinary click still works, so none of the events above left a held press or a bad
    // position behind.
    Click(50, 50);
    EXPECT_EQ(Count(frame, FRAME_MSG_MOUSE_DOWN), 1u);
}

// front lies on top but does not take the wheel, so the pick passes over it to the frame behind.
TEST_F(FrameMouseTest, TheWheelGoesToTheWheelFrameUnderThePointerOrTheCapture) {
    const uint32_t wheel = Box(0, 0, 0, 100, 100, FRAME_MOUSE_WHEEL);
    const uint32_t front = Box(0, 0, 0, 100, 100, FRAME_MOUSE_BUTTON0);
    Update();
    Mouse(EVENT_MOUSE_WHEEL, 120, 50, 50);
    const auto got = MouseRecords(wheel, FRAME_MSG_MOUSE_WHEEL);
    ASSERT_EQ(got.size(), 1u);
    // A wheel record carries the amount in the field that holds the button in other records.
    EXPECT_EQ(got[0].button, 120u);
    ASSERT_TRUE(FrameCaptureMouse(front));
    // The capture overrides both the mask and the position: front does not ask for the wheel, and
    // the pointer is outside it.
    Mouse(EVENT_MOUSE_WHEEL, 1, 500, 500);
    EXPECT_EQ(Count(front, FRAME_MSG_MOUSE_WHEEL), 1u);
}

TEST_F(FrameMouseTest, TheCaptureFrameGetsEveryMouseRecordUntilReleasedOrLost) {
    const uint32_t a = Box(0, 0, 0, 100, 100);
    const uint32_t b = Box(0, 500, 500, 100, 100);
    Update();
    Down(0, 50, 50);
    EXPECT_FALSE(FrameCaptureMouse(b)) << "refused while a button is held";
    Up(0, 50, 50);
    // The pointer hook installed by the fixture returns this flag, which stands for a platform
    // that will not give up the pointer.
    g_frameCaptureAllowed = false;
    EXPECT_FALSE(FrameCaptureMouse(b)) << "refused when the pointer cannot be taken";
    g_frameCaptureAllowed = true;
    ASSERT_TRUE(FrameCaptureMouse(b));
    EXPECT_EQ(FrameGetMouseFocus(), b);
    MoveTo(50, 50);
    Down(0, 50, 50);
    Up(0, 50, 50);
    // The one press counted for a is the one from before the capture. The press at the same point
    // afterwards went to b.
    EXPECT_EQ(Count(a, FRAME_MSG_MOUSE_DOWN), 1u);
    EXPECT_EQ(Count(b, FRAME_MSG_MOUSE_DOWN), 1u);
    // The pointer is at (50, 50), outside b, yet records sent to the capture frame say it is over
    // it.
    EXPECT_EQ(MouseRecords(b, FRAME_MSG_MOUSE_MOVE).back().over, 1u);
    // Losing the window's focus ends the capture at once and calls the release hook. That b lost
    // it is reported only after the focus comes back, and stays so until it is cleared.
    FrameDispatchInput(EVENT_FOCUS_LOST, nullptr, 0);
    EXPECT_EQ(FrameGetMouseCapture(), 0u);
    EXPECT_EQ(g_frameCaptureReleases, 1);
    EXPECT_FALSE(FrameGetCaptureLost(b));
    FrameDispatchInput(EVENT_FOCUS_GAINED, nullptr, 0);
    EXPECT_TRUE(FrameGetCaptureLost(b));
    EXPECT_FALSE(FrameGetCaptureLost(a));
    FrameClearCaptureLost();
    // Id 0 names no frame, so with nothing recorded as lost the answer for it must be no and not a
    // match.
    EXPECT_FALSE(FrameGetCaptureLost(0));
}

TEST_F(FrameMouseTest, FramesChangedUnderAStillPointerArePickedAgainAtTheNextUpdate) {
    const uint32_t back = Box(0, 0, 0, 300, 300);
    const uint32_t front = Box(0, 0, 0, 300, 300);
    Update();
    MoveTo(50, 50);
    EXPECT_EQ(FrameGetMouseFocus(), front);
    // Hiding a frame does not move the mouse focus by itself. The next update picks again at the
    // last pointer position.
    FrameShow(front, false);
    EXPECT_EQ(FrameGetMouseFocus(), front);
    Update();
    EXPECT_EQ(FrameGetMouseFocus(), back);
    // Destruction does not wait for an update: the dead frame loses the mouse focus at once, and
    // front is still hidden, so nothing takes its place.
    FrameDestroy(back);
    EXPECT_EQ(FrameGetMouseFocus(), 0u);
}

// What picking keeps of each frame beside the mouse order must follow the
// changes that leave the order alone: a mask changed between two non-zero
// values, a parent moved (its clip is its children's area), a state hidden
// and shown, and a modal child in a clipped run passed over as a whole.
TEST_F(FrameMouseTest, PickingFollowsMasksClipsAndStatesThatLeaveTheOrderAlone) {
    const uint32_t back = Box(0, 0, 0, 1024, 768, FRAME_MOUSE_HOVER);
    const uint32_t panel = Box(0, 100, 100, 200, 200, FRAME_MOUSE_HOVER);
    FrameSetScrollPos(panel, Coord2f{0, 0});  // the panel clips its children
    const uint32_t item = Box(panel, 0, 0, 50, 50, FRAME_MOUSE_HOVER);
    Update();
    // Asks the picking directly, in UI units, and returns 0 for no frame. No mouse event is sent,
    // so the tests of masks and states are not mixed with focus changes.
    const auto pick = [](float x, float y, uint32_t required) {
        uint32_t element = 0;
        const Frame* frame = FrameMousePick(Coord2f{x, y}, required, &element);
        return frame ? frame->frameId : 0u;
    };
    EXPECT_EQ(pick(120, 120, FRAME_MOUSE_HOVER), item);
    EXPECT_EQ(pick(120, 120, FRAME_MOUSE_WHEEL), 0u);
    // The new mask counts from the next pick on, with no update between.
    FrameSetMouseInput(item, FRAME_MOUSE_HOVER | FRAME_MOUSE_WHEEL);
    EXPECT_EQ(pick(120, 120, FRAME_MOUSE_WHEEL), item);

    // The item moves with its panel, from x = 100 to 150 over to x = 500 to 550. The old point
    // then belongs to the background and 520 to the item.
    FrameSetPos(panel, Coord2f{500, 100});
    Update();
    EXPECT_EQ(pick(120, 120, FRAME_MOUSE_HOVER), back);
    EXPECT_EQ(pick(520, 120, FRAME_MOUSE_HOVER), item);

    FrameShow(item, false);
    EXPECT_EQ(pick(520, 120, FRAME_MOUSE_HOVER), panel);
    FrameShow(item, true);
    EXPECT_EQ(pick(520, 120, FRAME_MOUSE_HOVER), item);

    // A modal item under the clipped panel ends every pick it is passed over in.
    Box(panel, 100, 100, 50, 50, 0, FRAME_STYLE_MODAL);
    // This box comes after the modal one under the same panel. The pick at (20, 20) lies outside
    // the panel's clip, so all its children are passed over together, and the modal one among them
    // must still block the background.
    Box(panel, 150, 150, 20, 20, FRAME_MOUSE_HOVER);
    Update();
    EXPECT_EQ(pick(520, 120, FRAME_MOUSE_HOVER), 0u);
    EXPECT_EQ(pick(20, 20, FRAME_MOUSE_HOVER), 0u);
}

// ---- drag and drop ----

class FrameDragTest : public FrameInputTest {
protected:
    // The base set-up installs an empty hook, so the one below has to follow it. It plays both
    // ends of a drag: a press on the source starts one, the target's answer is m_answer, and the
    // result told at the end goes to m_finished.
    void SetUp() override {
        FrameInputTest::SetUp();
        m_source = Box(0, 0, 0, 100, 100);
        m_target = Box(0, 500, 500, 100, 100);
        Update();
        Hook([this](const FrameMsgHeader* hdr, void* in, void*, int cls) {
            if (cls != 0)
                return false;
            // The check for a running drag keeps another press on the source from starting a
            // second one. The size 5 takes in the terminating zero of the text.
            if (hdr->msgId == FRAME_MSG_MOUSE_DOWN && hdr->frameId == m_source && !FrameIsDragging())
                FrameBeginDrag(m_source, 0, m_mode, 42, "item", 5);
            // With m_answer at 0 nothing is written, which makes a target that never answers.
            if (hdr->msgId == FRAME_MSG_DRAG_OVER && m_answer)
                *static_cast<FrameDragRecord*>(in)->answerOut = m_answer;
            if (hdr->msgId == FRAME_MSG_DRAG_FINISHED)
                m_finished.push_back(static_cast<FrameDragRecord*>(in)->answer);
            return false;
        });
    }
    // m_mode 0 drops when the button is released; 1 goes on after the release and drops on the
    // next press.
    uint32_t m_source = 0, m_target = 0, m_mode = 0;
    int32_t m_answer = 0;
    std::vector<int32_t> m_finished;
};

TEST_F(FrameDragTest, ADropOnAnAnsweringTargetReachesItAndTellsTheSource) {
    m_answer = 5;
    Down(0, 50, 50);
    ASSERT_TRUE(FrameIsDragging());
    EXPECT_STREQ(static_cast<const char*>(FrameGetDragData()), "item") << "the data is the frame system's copy";
    EXPECT_EQ(FrameGetDragValue(), 42u);
    MoveTo(550, 550);
    EXPECT_TRUE(FrameIsDragHighlighted(m_target));
    EXPECT_EQ(FrameGetDragReply(), 5);
    EXPECT_EQ(Count(m_source, FRAME_MSG_DRAG_REPLY), 2u) << "none yet, refused (no target), then 5";
    // The release drops the data and ends the drag: the highlight and the copied data are gone,
    // and the source is told the target's answer.
    Up(0, 550, 550);
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_FALSE(FrameIsDragHighlighted(m_target));
    EXPECT_EQ(Count(m_target, FRAME_MSG_DROP), 1u);
    EXPECT_EQ(m_finished, (std::vector<int32_t>{5}));
    EXPECT_EQ(FrameGetDragData(), nullptr);
}

// The target is asked with the point of the move that brought the pointer
// there, and again with every later move over it.
TEST_F(FrameDragTest, TheTargetIsAskedWithThePointerWhereTheMovePutIt) {
    std::vector<std::pair<float, float>> asked;
    // Replaces the fixture's hook, so this one has to start the drag itself. It never answers;
    // only the points it is asked with matter.
    Hook([&](const FrameMsgHeader* hdr, void* in, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_MOUSE_DOWN && hdr->frameId == m_source && !FrameIsDragging())
            FrameBeginDrag(m_source, 0, 0, 42, nullptr, 0);
        if (cls == 0 && hdr->msgId == FRAME_MSG_DRAG_OVER && hdr->frameId == m_target) {
            const auto* record = static_cast<const FrameDragRecord*>(in);
            asked.emplace_back(record->x, record->y);
        }
        return false;
    });
    Down(0, 50, 50);
    MoveTo(550, 560);
    MoveTo(580, 590);
    // The target starts at (500, 500), so the points are local: 550 - 500 = 50 and 560 - 500 = 60,
    // then 80 and 90.
    EXPECT_EQ(asked, (std::vector<std::pair<float, float>>{{50, 60}, {80, 90}}));
    Up(0, 580, 590);
}

TEST_F(FrameDragTest, ATargetThatNeverAnswersRefusesTheDrop) {
    Down(0, 50, 50);
    MoveTo(550, 550);
    Up(0, 550, 550);
    EXPECT_EQ(Count(m_target, FRAME_MSG_DROP), 0u);
    EXPECT_EQ(Count(m_target, FRAME_MSG_DROP_REFUSED), 1u);
    // The source is told of the end after a refusal too, with 0 as the answer.
    EXPECT_EQ(m_finished, (std::vector<int32_t>{0}));
}

TEST_F(FrameDragTest, TheRightButtonOrEscapeCancelsAndNothingElseSeesThem) {
    struct Listener : IFrameNotify {
        int keys = 0;
        void OnKeyDown(const FrameKeyRecord&) override { ++keys; }
        void OnKeyUp(const FrameKeyRecord&) override {}
    } listener;
    FrameAddNotifyListener(&listener);
    m_answer = 5;
    Down(0, 50, 50);
    MoveTo(550, 550);
    // Button 0 is still held from the start of the drag when the right button comes down.
    Down(2, 550, 550);
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_EQ(m_finished, (std::vector<int32_t>{0}));
    EXPECT_EQ(Count(m_target, FRAME_MSG_MOUSE_DOWN), 0u) << "the cancelling press is used up";
    // Both buttons are let go so that the press below is a new one and can start the second drag.
    Up(2, 550, 550);
    Up(0, 550, 550);
    Down(0, 50, 50);
    ASSERT_TRUE(FrameIsDragging());
    Key(EVENT_KEY_DOWN, 9);
    EXPECT_FALSE(FrameIsDragging());
    // One 0 for each cancelled drag. Although the target had answered 5, a cancelled drag does not
    // report that answer.
    EXPECT_EQ(m_finished, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(listener.keys, 0);
    // The listener lives on this function's stack, so it must be unregistered before the test
    // returns.
    FrameRemoveNotifyListener(&listener);
}

TEST_F(FrameDragTest, AClickToDragGoesOnAfterTheReleaseAndDropsOnTheNextPress) {
    m_mode = 1;
    m_answer = 3;
    Down(0, 50, 50);
    Up(0, 50, 50);
    EXPECT_TRUE(FrameIsDragging());
    MoveTo(550, 550);
    // This press makes the drop and is used up by it, so the target gets the drop message but no
    // mouse-down.
    Down(0, 550, 550);
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_EQ(Count(m_target, FRAME_MSG_DROP), 1u);
    EXPECT_EQ(Count(m_target, FRAME_MSG_MOUSE_DOWN), 0u);
}

TEST_F(FrameDragTest, DestroyingTheSourceEndsTheDrag) {
    Down(0, 50, 50);
    MoveTo(550, 550);
    // The target under the pointer is told that the drop is off, as it is when it refuses one. The
    // release that follows finds no drag to end.
    FrameDestroy(m_source);
    EXPECT_FALSE(FrameIsDragging());
    EXPECT_EQ(Count(m_target, FRAME_MSG_DROP_REFUSED), 1u);
    Up(0, 550, 550);
}

}  // namespace

namespace {

// Destroying a frame that holds a press sends it the release first, so the hook runs while the
// frame is already dying. Focus, capture and drag are all asked for there and must all be refused,
// or they would be left with a dead frame.
TEST_F(FrameMouseTest, AFrameAskingForFocusCaptureOrADragWhileItDiesGetsNone) {
    const uint32_t frame = Box(0, 0, 0, 100, 100);
    Update();
    Down(0, 50, 50);
    // Starts as true, so that false at the end shows both that the hook ran and that the capture
    // was refused.
    bool captured = true;
    Hook([&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_MOUSE_UP && hdr->frameId == frame) {
            FrameSetFocus(frame);
            captured = FrameCaptureMouse(frame);
            FrameBeginDrag(frame, 0, 0, 1, nullptr, 0);
        }
        return false;
    });
    FrameDestroy(frame);
    EXPECT_FALSE(captured);
    EXPECT_EQ(FrameGetFocus(), 0u);
    EXPECT_FALSE(FrameIsDragging());
    Up(0, 50, 50);
}

TEST_F(FrameMouseTest, AFrameThatDiesAnsweringItsHitTestIsNotPicked) {
    const uint32_t back = Box(0, 0, 0, 100, 100);
    const uint32_t front = Box(0, 0, 0, 100, 100);
    Update();
    // The frame destroys itself in the middle of the pick that is asking it. The pick has to go on
    // to the frame behind without using the dead one.
    Hook([&](const FrameMsgHeader* hdr, void*, void*, int cls) {
        if (cls == 0 && hdr->msgId == FRAME_MSG_HIT_TEST && hdr->frameId == front)
            FrameDestroy(front);
        return false;
    });
    MoveTo(50, 50);
    EXPECT_EQ(FrameGetMouseFocus(), back);
    Update();  // the dead record goes back to the pool
    MoveTo(60, 60);
    EXPECT_EQ(FrameGetMouseFocus(), back);
}

}  // namespace

namespace {

TEST_F(FrameMouseTest, RawMovesGoToPressHoldersAndPointerValuesToTheirFramesUnderThePointer) {
    // The first scroll below must find no pointer position, so what earlier tests may have left is
    // reset.
    EvtOsReset();
    const uint32_t holder = Box(0, 0, 0, 100, 100);
    const uint32_t amount = Box(0, 200, 0, 100, 100, FRAME_MOUSE_POINTER_AMOUNT);
    const uint32_t value = Box(0, 400, 0, 100, 100, FRAME_MOUSE_POINTER_VALUE);
    Update();
    const uint32_t words[3] = {0, 0, 0};
    FrameDispatchInput(EVENT_TRACKPAD_SCROLL, words, sizeof(words));
    EXPECT_EQ(Count(amount, FRAME_MSG_POINTER_AMOUNT), 0u) << "no pointer position yet";
    Down(0, 50, 50);
    // A raw move carries motion and not a place, so it goes to the frame that holds a press, with
    // over at 0.
    Mouse(EVENT_MOUSE_RAW, 20, 0.5f, 0.25f);
    const auto raw = MouseRecords(holder, FRAME_MSG_MOUSE_RAW_MOVE);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].over, 0u);
    Up(0, 50, 50);
    Mouse(EVENT_MOUSE_RAW, 20, 0.5f, 0.25f);
    EXPECT_EQ(MouseRecords(holder, FRAME_MSG_MOUSE_RAW_MOVE).size(), 1u) << "nobody holds a press";
    // The pointer is over amount now. The scroll reaches it, while the magnify event finds no
    // frame there that asks for pointer values and is lost.
    MoveTo(250, 50);
    FrameDispatchInput(EVENT_TRACKPAD_SCROLL, words, sizeof(words));
    FrameDispatchInput(EVENT_TRACKPAD_MAGNIFY, words, sizeof(words));
    EXPECT_EQ(Count(amount, FRAME_MSG_POINTER_AMOUNT), 1u);
    EXPECT_EQ(Count(value, FRAME_MSG_POINTER_VALUE), 0u);
    MoveTo(450, 50);
    FrameDispatchInput(EVENT_TRACKPAD_MAGNIFY, words, sizeof(words));
    FrameDispatchInput(EVENT_TRACKPAD_MAGNIFY, words, 4);  // too short: dropped
    EXPECT_EQ(Count(value, FRAME_MSG_POINTER_VALUE), 1u);
    ASSERT_TRUE(FrameCaptureMouse(holder));
    // With the capture no press is needed: the capture frame gets the raw move, this time with
    // over at 1.
    Mouse(EVENT_MOUSE_RAW, 20, 0.5f, 0.25f);
    ASSERT_EQ(MouseRecords(holder, FRAME_MSG_MOUSE_RAW_MOVE).size(), 2u);
    EXPECT_EQ(MouseRecords(holder, FRAME_MSG_MOUSE_RAW_MOVE)[1].over, 1u);
}

}  // namespace
