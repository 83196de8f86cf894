// Moving and resizing frames by their dialog elements: the element under the
// pointer of the mouse-focus frame (its hit-test answer) is tracked and
// reported, picks the resize cursors, and a left-button drag on a caption
// moves the frame, on an edge or corner resizes it.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Engine/Frame/FrameInt.h"

namespace {

// Squared UI units the pointer must travel before a move or resize starts.
constexpr float DEAD_ZONE_SQ = 16.0f;
// Lower limit for both sides of a size worked out from the pointer. A size given in answer to
// FRAME_MSG_RESIZE_QUERY is taken as it is.
constexpr float MIN_SIZE = 10.0f;
constexpr uint32_t LEFT_BUTTON_BIT = 0x1;

// System cursor of each element code 0-11.
constexpr uint32_t ELEMENT_CURSORS[] = {0, 0, 0, 6, 5, 6, 5, 4, 3, 4, 3, 0};

Frame* s_focus;
// The element pressed with the left button, 0 when there is none. s_trackElement is the one last
// reported to the frame.
uint32_t s_clickElement;
uint32_t s_trackElement;
float s_startPointer[2];
Coord2f s_startPos;
Coord2f s_startSize;
bool s_started;

bool IsResize(uint32_t element) { return element >= FRAME_ELEMENT_TOP_LEFT && element <= FRAME_ELEMENT_LEFT; }
// Codes 3-6 each pass two of these four tests and so move two edges: 5 moves the right and the
// bottom one. Codes 7-10 pass one test each.
bool MovesLeftEdge(uint32_t e) { return e == 3 || e == 6 || e == 10; }
bool MovesRightEdge(uint32_t e) { return e == 4 || e == 5 || e == 8; }
bool MovesTopEdge(uint32_t e) { return e == 3 || e == 4 || e == 7; }
bool MovesBottomEdge(uint32_t e) { return e == 5 || e == 6 || e == 9; }

// Codes beyond the table get cursor 0.
void ChooseCursor(uint32_t element) {
    FrameCursorSetFallback(element < sizeof(ELEMENT_CURSORS) / sizeof(ELEMENT_CURSORS[0]) ? ELEMENT_CURSORS[element]
                                                                                          : 0);
}

void Report(uint32_t element) {
    if (element == s_trackElement || !s_focus)
        return;
    FrameElementRecord record{s_trackElement, element};
    // Stored before the message goes out, so a handler that leads back here does not report the
    // same change twice.
    s_trackElement = element;
    FrameMsgSend(s_focus, FRAME_MSG_DIALOG_ELEMENT, &record, nullptr);
}

// An event without a position holds infinity, which becomes 0. A pointer outside the window counts
// as being on its edge.
float Clamp01(float v) { return std::isfinite(v) ? std::fmin(std::fmax(v, 0.0f), 1.0f) : 0.0f; }

// The pointer's travel since the press in UI units; false inside the dead zone.
bool Travel(const FrameMouseEvent& e, Coord2f* d) {
    // The limit is 16, or 4 units squared: a travel of 4, 0 gives 16 and still waits, 3, 3 gives
    // 18 and starts. Once started, going back inside the zone still counts.
    const Coord2f screen = FrameGetScreenSize();
    *d = Coord2f{(Clamp01(e.x) - s_startPointer[0]) * screen.x, (Clamp01(e.y) - s_startPointer[1]) * screen.y};
    return s_started || d->x * d->x + d->y * d->y > DEAD_ZONE_SQ;
}

void Resize(Frame* frame, Coord2f d) {
    const uint32_t e = s_clickElement;
    // Worked out from the start size on each move, so rounding and clamping do not add up.
    Coord2f size = s_startSize;
    if (MovesLeftEdge(e))
        size.x = std::fmax(s_startSize.x - d.x, MIN_SIZE);
    if (MovesRightEdge(e))
        size.x = std::fmax(s_startSize.x + d.x, MIN_SIZE);
    if (MovesTopEdge(e))
        size.y = std::fmax(s_startSize.y + d.y, MIN_SIZE);
    if (MovesBottomEdge(e))
        size.y = std::fmax(s_startSize.y - d.y, MIN_SIZE);
    Coord2f pos = s_startPos;
    // Uses the clamped size, so the opposite edge stays put. From x = 100 and width 50, a travel
    // of 45 gives width 10 and x = 140, and the right edge is still at 150.
    if (MovesLeftEdge(e))
        pos.x = s_startPos.x - (size.x - s_startSize.x);
    if (MovesTopEdge(e))
        pos.y = s_startPos.y + s_startSize.y - size.y;
    // The begin message goes out once, and its handler may destroy the frame.
    if (!s_started) {
        s_started = true;
        FrameStateChange(frame, FRAME_STATE_RESIZING, 0, 0);
        FrameMsgSend(frame, FRAME_MSG_RESIZE_BEGIN, nullptr, nullptr);
        if (!FrameMsgAlive(frame))
            return;
    }
    Coord2f answer{0, 0};
    FrameResizeQueryRecord query{size.x, size.y, &answer};
    FrameMsgSend(frame, FRAME_MSG_RESIZE_QUERY, &query, nullptr);
    if (!FrameMsgAlive(frame))
        return;
    // An answer left at 0, 0 accepts the size. Otherwise both values are replaced, even if one of
    // them is 0.
    if (answer.x != 0 || answer.y != 0)
        size = answer;
    FrameSetPosTopLeft(frame->frameId, pos);
    FrameResize(frame->frameId, size);
}

void Move(Frame* frame, Coord2f d) {
    if (!s_started) {
        s_started = true;
        FrameStateChange(frame, FRAME_STATE_MOVING, 0, 0);
        FrameMsgSend(frame, FRAME_MSG_MOVE_BEGIN, nullptr, nullptr);
        if (!FrameMsgAlive(frame))
            return;
    }
    // The travel is subtracted in y because the two run in opposite directions: from 100, 200 a
    // travel of 30, 10 leads to 130, 190.
    FrameSetPosTopLeft(frame->frameId, Coord2f{s_startPos.x + d.x, s_startPos.y - d.y});
}

}  // namespace

void FrameMoveEnter(Frame* frame) { s_focus = frame; }

void FrameMoveLeave(Frame* frame) {
    // ChangeSlot also calls this for drag targets, which need not be the frame tracked here.
    if (frame != s_focus)
        return;
    if (s_trackElement) {
        // Tells the frame that no element is under the pointer any more.
        FrameElementRecord record{s_trackElement, 0};
        s_trackElement = 0;
        if (FrameMsgAlive(frame))
            FrameMsgSend(frame, FRAME_MSG_DIALOG_ELEMENT, &record, nullptr);
    }
    s_focus = nullptr;
    s_clickElement = 0;
}

void FrameMovePress(const FrameMouseEvent& e, uint32_t element) {
    // Only a left press with no other button held starts anything.
    if (!s_focus || (e.buttons & 0x1F) != LEFT_BUTTON_BIT || e.button != 0)
        return;
    s_startPointer[0] = Clamp01(e.x);
    s_startPointer[1] = Clamp01(e.y);
    s_started = false;
    // The start position and size are needed for moving and resizing only. A close press is just
    // remembered until the release, and other elements are not recorded at all.
    if (IsResize(element) || element == FRAME_ELEMENT_CAPTION) {
        s_startPos = FrameGetPosTopLeft(s_focus->frameId);
        s_startSize = FrameGetSize(s_focus->frameId);
    } else if (element != FRAME_ELEMENT_CLOSE) {
        return;
    }
    ChooseCursor(element);
    Report(element);
    s_clickElement = element;
}

void FrameMoveMove(const FrameMouseEvent& e, uint32_t element) {
    Frame* frame = s_focus;
    if (!frame)
        return;
    // Read once, because handlers run below may change s_clickElement.
    const uint32_t click = s_clickElement;
    Coord2f d;
    if (IsResize(click)) {
        if (Travel(e, &d))
            Resize(frame, d);
    } else if (click == FRAME_ELEMENT_CAPTION) {
        if (Travel(e, &d))
            Move(frame, d);
    } else if (!click) {
        ChooseCursor(element);
    }
    // During a move or resize the pressed element is reported, even if the pointer has slipped off
    // it.
    if (s_focus == frame && FrameMsgAlive(frame))
        Report((IsResize(click) || click == FRAME_ELEMENT_CAPTION) ? click : element);
}

void FrameMoveRelease(const FrameMouseEvent& e, uint32_t element) {
    Frame* frame = s_focus;
    if (!frame || e.button != 0)
        return;
    const uint32_t click = s_clickElement;
    // A press that never left the dead zone sent no begin message, so it sends no end message
    // either.
    if (IsResize(click) && s_started) {
        FrameStateChange(frame, 0, FRAME_STATE_RESIZING, 0);
        FrameMsgSend(frame, FRAME_MSG_RESIZE_END, nullptr, nullptr);
    } else if (click == FRAME_ELEMENT_CAPTION && s_started) {
        FrameStateChange(frame, 0, FRAME_STATE_MOVING, 0);
        FrameMsgSend(frame, FRAME_MSG_MOVE_END, nullptr, nullptr);
    } else if (click == FRAME_ELEMENT_CLOSE && element == FRAME_ELEMENT_CLOSE) {
        // Closing needs press and release on the close element. The press is forgotten first,
        // because FrameClose may destroy the frame.
        s_clickElement = 0;
        FrameClose(frame->frameId);
        return;
    }
    s_started = false;
    s_clickElement = 0;
    // The end handlers may have destroyed the frame or moved the focus.
    if (s_focus != frame || !FrameMsgAlive(frame))
        return;
    ChooseCursor(element);
    Report(element);
}

// FrameMoveLeave must have run for the frame by now.
void FrameMoveOnDestroyed(Frame* frame) { ASSERTMSG(frame != s_focus, "this != s_focus"); }

void FrameMoveReset() {
    s_focus = nullptr;
    s_clickElement = 0;
    s_trackElement = 0;
    s_started = false;
}

void FrameGetDialogElements(uint32_t frameId, uint32_t* pressed, uint32_t* tracked) {
    ASSERTMSG(pressed, "clickElement");
    ASSERTMSG(tracked, "trackElement");
    // Elements are known for the focus frame only; any other frame gets 0 for both.
    const bool mine = s_focus && s_focus == FrameFromId(frameId);
    *pressed = mine ? s_clickElement : 0;
    *tracked = mine ? s_trackElement : 0;
}
