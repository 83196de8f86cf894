// One-shot frame timers on the UI time that FrameUpdate passes.
//
// Both walks keep their place with a marker, so handlers may set and kill
// timers and destroy frames while they run. New timers and frames with new
// timers go to the front, behind the walk, and first advance in the next
// update: a handler that re-arms its timer never makes a walk endless.
// Until a timer falls due no handler runs and nothing can change the lists:
// the walk goes plainly up to that timer and takes its markers from there.

#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/SpareList.h"
#include "Engine/Frame/FrameInt.h"

namespace {

constinit TSpareList<FrameTimerNode> s_timerPool("FrameTimer");
TList<Frame> s_timerFrames(offsetof(Frame, timerLink));

bool HasTimers(const Frame* frame) {
    for (const FrameTimerNode* node = frame->timers.Head(); node; node = frame->timers.Next(node))
        if (!node->marker)
            return true;
    return false;
}

// From the timer given (the first when none); false when the frame died in
// a handler.
bool AdvanceFrame(Frame* frame, float dt, FrameTimerNode* from = nullptr) {
    const uint32_t id = frame->frameId;
    FrameTimerNode marker;
    marker.marker = true;
    if (from)
        frame->timers.Link(&marker, LIST_LINK_BEFORE, from);
    else
        frame->timers.InsertHead(&marker);
    while (FrameTimerNode* node = frame->timers.Next(&marker)) {
        frame->timers.Link(&marker, LIST_LINK_AFTER, node);
        if (node->marker)
            continue;  // the place of a walk around this one
        node->elapsed += dt;
        if (node->interval > node->elapsed)
            continue;
        FrameTimerRecord record{node->id, node->elapsed};
        s_timerPool.Delete(node);
        if (!HasTimers(frame))
            frame->timerLink.Unlink();
        FrameMsgSend(frame, FRAME_MSG_TIMER, &record, nullptr);
        if (!FrameIsValid(id) || FrameFromIdOrNull(id) != frame)
            return false;
    }
    return true;
}

}  // namespace

void FrameSetTimer(uint32_t frameId, uint32_t timerId, float seconds) {
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(seconds >= 0.0f && seconds < static_cast<float>(HUGE_VAL),
              "MathInRangeFirstTerm(seconds, 0.0f, (float)HUGE_VAL)");
    FrameTimerNode* node = s_timerPool.New();
    node->id = timerId;
    node->interval = seconds;
    frame->timers.InsertHead(node);
    s_timerFrames.InsertHead(frame);
}

void FrameKillTimer(uint32_t frameId, uint32_t timerId) {
    Frame* frame = FrameFromId(frameId);
    for (FrameTimerNode* node = frame->timers.Head(); node;) {
        FrameTimerNode* next = frame->timers.Next(node);
        if (!node->marker && node->id == timerId)
            s_timerPool.Delete(node);
        node = next;
    }
    if (!HasTimers(frame))
        frame->timerLink.Unlink();
}

namespace {

// The first timer from the head that falls due, with its frame; every
// timer before it advanced.
FrameTimerNode* AdvanceUntilDue(float dt, Frame** outFrame) {
    for (Frame* frame = s_timerFrames.Head(); frame; frame = s_timerFrames.Next(frame))
        for (FrameTimerNode* node = frame->timers.Head(); node; node = frame->timers.Next(node)) {
            if (node->marker)
                continue;
            const float elapsed = node->elapsed + dt;
            if (!(node->interval > elapsed)) {
                *outFrame = frame;
                return node;
            }
            node->elapsed = elapsed;
        }
    return nullptr;
}

void AdvanceFrom(Frame* marker, float dt) {
    Frame* first = nullptr;
    FrameTimerNode* due = AdvanceUntilDue(dt, &first);
    if (!due)
        return;
    s_timerFrames.Link(marker, LIST_LINK_AFTER, first);
    AdvanceFrame(first, dt, due);
    while (Frame* frame = s_timerFrames.Next(marker)) {
        s_timerFrames.Link(marker, LIST_LINK_AFTER, frame);
        AdvanceFrame(frame, dt);
    }
    s_timerFrames.Unlink(marker);
}

}  // namespace

void FrameTimersAdvance(float dt) {
    if (s_timerFrames.IsEmpty())
        return;
    // A frame is a large record: the outermost walk keeps its place with one
    // built once; a walk started from a timer handler (an update inside an
    // update) takes its own.
    static Frame s_marker;
    static bool s_walking = false;
    if (s_walking) {
        Frame nested;
        AdvanceFrom(&nested, dt);
        return;
    }
    s_walking = true;
    AdvanceFrom(&s_marker, dt);
    s_walking = false;
}

void FrameTimersRelease(Frame* frame) {
    while (FrameTimerNode* node = frame->timers.Head()) {
        if (node->marker)
            frame->timers.Unlink(node);  // a walk's own, on its stack
        else
            s_timerPool.Delete(node);
    }
    frame->timerLink.Unlink();
}
