// Mouse input: picking, the mouse focus, the capture frame, the press
// records that send each release and move to the frame that got the press,
// the ephemeral pop-up, the wheel and drag and drop.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Input/InputEvtOs.h"

void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

namespace {

// The frame pointer is not owned. FrameMouseCleanup takes a frame's records out of s_presses, so
// none of them stays behind after it has run.
struct Press {
    uint32_t button;
    Frame* frame;
};

// A move of less than this (squared, window units) broadcasts no 73.
constexpr float POINTER_MOVED_MIN_SQ = 0.0009f;
// With five buttons this is (1 << 5) - 1 = 0x1F, one bit for each of the buttons 0-4, in the
// layout that buttons and buttonState use.
constexpr uint32_t BUTTON_BITS = (1u << FRAME_MOUSE_BUTTONS) - 1;
constexpr uint32_t RIGHT_BUTTON = 2;

// A drag is running exactly while source is set. data points either at the caller's memory or at
// owned, the copy that EndDrag or FrameMouseReset frees.
struct DragState {
    Frame* source = nullptr;
    Frame* target = nullptr;
    uint32_t button = 0;
    uint32_t releaseMode = 0;
    uint32_t kind = 0;
    int32_t answer = 0;
    const void* data = nullptr;
    void* owned = nullptr;
};

// The infinite position makes HasPos fail, so picking finds nothing until an event with a real
// position has come in.
FrameMouseEvent NoEvent() { return FrameMouseEvent{0, 0, HUGE_VALF, HUGE_VALF, 0, 0}; }

// While this is set, the button, move, raw move and wheel handlers send to it without picking.
Frame* s_capture;
TArray<Press> s_presses;
// The last move event. The button handlers patch its buttons field in between, unless a frame has
// the capture.
FrameMouseEvent s_last = NoEvent();
// Where the pointer was when OnMove last broadcast, not where it was at the last move.
float s_broadcastPos[2];
bool s_broadcastSet;
Frame* s_ephemeral;
Frame* s_focus;
bool s_repick;
DragState s_drag;
// An id, not a pointer, so it can be compared after the frame is gone. OnDeactivate sets it, and
// s_captureLost turns true only at the next OnActivate.
uint32_t s_lostCaptureId;
bool s_captureLost;

bool DefaultCapture() { return EvtCaptureCursor(); }
void DefaultRelease() { EvtReleaseCursor(); }
FramePointerHooks s_hooks{DefaultCapture, DefaultRelease};

bool HasPos(const FrameMouseEvent& e) { return std::isfinite(e.x) && std::isfinite(e.y); }

// Event positions are fractions of the screen: x = 0.5 on a screen 1600 units wide gives 800.
Coord2f UiPoint(float x, float y) {
    const Coord2f screen = FrameGetScreenSize();
    return Coord2f{x * screen.x, y * screen.y};
}

// The UI point of an event; false when it has none (or none that fits).
bool EventPoint(const FrameMouseEvent& e, Coord2f* point) {
    if (!HasPos(e))
        return false;
    *point = UiPoint(e.x, e.y);
    // Points far off the screen take no part in picking or placement.
    constexpr float LIMIT = SIZE_LIMIT / 4;
    return std::fabs(point->x) < LIMIT && std::fabs(point->y) < LIMIT;
}

// Without a usable position the frame is told 0, 0. This also happens to a release that
// FrameMouseCleanup sends before the first move.
Coord2f LocalOf(Frame* frame, const FrameMouseEvent& e) {
    Coord2f point;
    if (!EventPoint(e, &point))
        return Coord2f{0, 0};
    return FrameScreenToLocal(frame->frameId, point);
}

// buttonState is read here, at the time of sending, so callers set or clear the button's bit
// first: a down message already shows its button held, an up message shows it free.
void SendMouse(Frame* frame, uint32_t msgId, const FrameMouseEvent& e, uint32_t button, bool over) {
    const Coord2f local = LocalOf(frame, e);
    FrameMouseRecord record{button, e.doubleClick & 1, local.x, local.y, over ? 1u : 0u, frame->buttonState, e.extra};
    FrameMsgSend(frame, msgId, &record, nullptr);
}

// The button handlers pass the button's own bit as required, the others a FRAME_MOUSE_ flag.
// element is 0 whenever there is no point to pick at.
Frame* PickAt(const FrameMouseEvent& e, uint32_t required, uint32_t* element) {
    *element = 0;
    Coord2f point;
    if (!EventPoint(e, &point))
        return nullptr;
    return FrameMousePick(point, required, element);
}

// The record and the bit in buttonState belong together. Code that takes the record out must clear
// the bit too, or FrameMouseOnDestroyed asserts.
void AddPress(Frame* frame, uint32_t button) {
    s_presses.Add(Press{button, frame});
    frame->buttonState |= 1u << button;
}

// The frames of the press records the filter keeps, taken out of the list
// when remove is set; later handlers may change the list freely.
template <class Keep>
TArray<Press> TakePresses(Keep keep, bool remove) {
    TArray<Press> taken;
    // After RemoveAt the slot i holds a record that has not been checked yet, so the index moves
    // on only when nothing was removed.
    for (unsigned i = 0; i < s_presses.Count();) {
        if (keep(s_presses[i])) {
            taken.Add(s_presses[i]);
            if (remove) {
                s_presses.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
    return taken;
}

// Compares pointers only and does not look into the frame. It is asked before FrameMsgAlive
// because an earlier handler in the same loop may have removed the record.
bool StillPressed(const Press& p) {
    for (const Press& q : s_presses)
        if (q.frame == p.frame && q.button == p.button)
            return true;
    return false;
}

// ---- the focus slots ----

void ChangeSlot(Frame** slot, Frame* next, uint32_t bit, uint32_t msgId) {
    // Serves both the mouse focus and the drag target. Each frame has its state bit changed before
    // it gets msgId, and the old frame is told before the new one. Asking for the frame that is
    // already in the slot is an error.
    ASSERTMSG(slot, "currFocus");
    ASSERTMSG(*slot != next, "currFocus[0] != nextFocus");
    // The slot is emptied before the old frame hears of it, so its handlers see no frame there and
    // may fill the slot themselves.
    Frame* old = *slot;
    *slot = nullptr;
    if (old) {
        FrameMoveLeave(old);
        FrameStateChange(old, 0, bit, 0);
        // FrameMoveLeave can send a message of its own, and its handler may have destroyed the
        // frame.
        if (FrameMsgAlive(old))
            FrameMsgSend(old, msgId, nullptr, nullptr);
    }
    // A filled slot means a handler of the old frame chose another one, and that choice stands. A
    // next that died on the way leaves the slot empty.
    if (*slot || (next && !FrameMsgAlive(next)))
        return;
    *slot = next;
    if (!next)
        return;
    FrameMoveEnter(next);
    FrameStateChange(next, bit, 0, 0);
    // The in pointer is used as a plain number: 1 for the frame that is entered, null for the one
    // that is left. Handlers must not read through it.
    if (FrameMsgAlive(next))
        FrameMsgSend(next, msgId, reinterpret_cast<void*>(uintptr_t{1}), nullptr);
}

// next must differ from s_focus, since ChangeSlot asserts it; callers test this first. Null takes
// the focus away.
void ChangeFocus(Frame* next) {
    Frame* old = s_focus;
    // Read before ChangeSlot, because the old frame may not live through its own handlers.
    const uint32_t oldId = old ? old->frameId : 0;
    ChangeSlot(&s_focus, next, FRAME_STATE_MOUSE_FOCUS, FRAME_MSG_MOUSE_OVER);
    if (s_focus != next && s_focus)
        return;  // a handler moved the focus on; that change told everybody
    // An empty slot gets here even if a frame was asked for, for example when next died while the
    // old frame was told. The broadcast then reports focus 0.
    FrameCursorTooltipRule(s_focus);
    FrameFocusMovedRecord record{s_focus ? s_focus->frameId : 0, (old && FrameMsgAlive(old)) ? oldId : 0};
    FrameMsgBroadcast(FRAME_MSG_MOUSE_FOCUS_MOVED, &record, nullptr);
    FrameCursorSetOwner(s_focus);
}

// ---- drag and drop ----

FrameDragRecord DragRecord(Frame* frame, int32_t* answerOut) {
    // The position comes from s_last, not from the event being handled. answerOut is null in
    // messages that only inform the frame.
    const Coord2f local = LocalOf(frame, s_last);
    return FrameDragRecord{local.x, local.y, s_drag.kind, s_drag.data, s_drag.answer, answerOut, s_last.extra,
                           s_last.doubleClick & 1};
}

// The target writes its reply straight into s_drag.answer. Callers set that to 0 first, so a
// missing or silent target counts as a refusal.
void AskTarget() {
    if (!s_drag.target)
        return;
    FrameDragRecord record = DragRecord(s_drag.target, &s_drag.answer);
    FrameMsgSend(s_drag.target, FRAME_MSG_DRAG_OVER, &record, nullptr);
}

// Ends the drag in a fixed order: the highlight goes off, the source hears the result, the target
// gets the drop or the refusal, and then everybody learns that no drag is running. An answer of 0
// is a refusal.
void EndDrag(int32_t answer) {
    if (!s_drag.source)
        return;
    s_drag.answer = answer;
    // The copy keeps the source, the answer and the owned block for the steps below, while s_drag
    // is already cleared for nested calls.
    const DragState state = s_drag;
    Frame* target = s_drag.target;
    // Cleared before any message goes out, so a handler that cancels the drag again returns at the
    // check above, and the owned block is not freed twice.
    s_drag.source = nullptr;
    s_drag.owned = nullptr;
    FrameCursorDragEnded();
    if (s_drag.target)
        ChangeSlot(&s_drag.target, nullptr, FRAME_STATE_DRAG_HIGHLIGHT, FRAME_MSG_DRAG_HIGHLIGHT);
    FrameCursorTooltipRule(nullptr);
    // The pick looked for drop targets during the drag. The hover focus has to be found again even
    // if the pointer stays still.
    s_repick = true;
    if (FrameMsgAlive(state.source)) {
        FrameDragRecord record = DragRecord(state.source, nullptr);
        record.answer = state.answer;
        FrameMsgSend(state.source, FRAME_MSG_DRAG_FINISHED, &record, nullptr);
    }
    if (target && FrameMsgAlive(target)) {
        // DragRecord needs somewhere for the target to write. At this point the answer is settled,
        // so the write lands in a local and is dropped.
        int32_t answerCopy = state.answer;
        FrameDragRecord record = DragRecord(target, &answerCopy);
        record.answer = state.answer;
        FrameMsgSend(target, state.answer ? FRAME_MSG_DROP : FRAME_MSG_DROP_REFUSED, &record, nullptr);
    }
    FrameDragStateRecord drag{0, state.kind, state.data};
    FrameMsgBroadcast(FRAME_MSG_DRAG_STATE, &drag, nullptr);
    // Freed last, because the records sent above may point into this block.
    if (state.owned)
        MEM_FREE(state.owned);
}

void DragMove(Frame* picked) {
    ASSERTMSG(s_drag.source, "s_dragSource");
    if (picked != s_drag.target) {
        ChangeSlot(&s_drag.target, picked, FRAME_STATE_DRAG_HIGHLIGHT, FRAME_MSG_DRAG_HIGHLIGHT);
        FrameCursorTooltipRule(s_drag.target);
        // A highlight handler may have ended the drag.
        if (!s_drag.source)
            return;
    }
    const int32_t old = s_drag.answer;
    // Each move asks afresh, and the source hears a reply only when the answer changed.
    // FrameBeginDrag starts at -1, so even a first answer of 0 is reported.
    s_drag.answer = 0;
    AskTarget();
    if (Frame* dragFrame = FrameCursorDragFrame()) {
        FrameDragFeedbackRecord feedback{s_drag.kind, s_drag.data, s_drag.answer, s_last.extra, s_last.doubleClick & 1};
        FrameMsgSend(dragFrame, FRAME_MSG_DRAG_FEEDBACK, &feedback, nullptr);
    }
    if (s_drag.source && s_drag.answer != old) {
        FrameDragRecord record = DragRecord(s_drag.source, nullptr);
        FrameMsgSend(s_drag.source, FRAME_MSG_DRAG_REPLY, &record, nullptr);
    }
}

// True when the event ended the drag and is used up.
bool DragReleaseRule() {
    // The right button cancels a drag made with another button. A drag on the right button itself
    // goes by the release rule below.
    if (s_drag.button != RIGHT_BUTTON && (s_last.buttons & (1u << RIGHT_BUTTON))) {
        EndDrag(0);
        return true;
    }
    // Bit 0 of releaseMode says which button state ends the drag. With button 0 and mode 0,
    // buttons 0x1 gives held = true and the drag goes on, while buttons 0 gives false and drops.
    // With mode 1 the drag ends once the button is down.
    const bool held = (s_last.buttons >> s_drag.button) & 1;
    if (held != static_cast<bool>(s_drag.releaseMode & 1))
        return false;
    s_drag.answer = 0;
    AskTarget();
    EndDrag(s_drag.answer);
    return true;
}

// ---- the move update ----

void SendToHeldPresses(uint32_t msgId, const FrameMouseEvent& e, uint32_t buttons, Frame* picked, bool raw) {
    // buttons 0x5 selects the records of buttons 0 and 2. They stay in the list, and the loop runs
    // over a copy because handlers may change the list.
    const TArray<Press> held = TakePresses([buttons](const Press& p) { return (buttons >> p.button) & 1; }, false);
    for (const Press& p : held) {
        if (!StillPressed(p) || !FrameMsgAlive(p.frame))
            continue;
        // Raw moves carry the position that OnRawMove has already scaled, so it is not turned into
        // frame coordinates and over stays 0.
        if (raw) {
            FrameMouseRecord record{e.button, e.doubleClick & 1, e.x, e.y, 0, p.frame->buttonState, e.extra};
            FrameMsgSend(p.frame, msgId, &record, nullptr);
        } else {
            SendMouse(p.frame, msgId, e, e.button, p.frame == picked);
        }
    }
}

void MoveUpdate(const FrameMouseEvent& e) {
    // Cleared first, so that a handler run below can ask for another repick.
    s_repick = false;
    // A hidden cursor takes no part in hover or dragging. With a press still held the update goes
    // on, so the pressed frame keeps getting its moves.
    if (!FrameGetCursorVisible() && !s_presses.Count())
        return;
    if (s_capture) {
        SendMouse(s_capture, FRAME_MSG_MOUSE_MOVE, e, e.button, true);
        return;
    }
    FrameCursorQueueTooltipParent();
    uint32_t element = 0;
    if (s_drag.source) {
        DragMove(PickAt(e, FRAME_MOUSE_DROP_TARGET, &element));
        return;
    }
    Frame* picked = PickAt(e, FRAME_MOUSE_HOVER, &element);
    // While a button is held the focus stays put. The moves go to the frames that got the presses,
    // wherever the pointer is, and over tells them whether it is on them.
    if (e.buttons & BUTTON_BITS) {
        SendToHeldPresses(FRAME_MSG_MOUSE_MOVE, e, e.buttons, picked, false);
        FrameCursorTooltipRule(picked && FrameMsgAlive(picked) ? picked : nullptr);
    } else {
        // With no button held the focus follows the pointer. ChangeFocus may end with another
        // frame or none, so s_focus is read again afterwards.
        if (picked != s_focus)
            ChangeFocus(picked);
        if (s_focus)
            SendMouse(s_focus, FRAME_MSG_MOUSE_MOVE, e, e.button, true);
    }
    if (s_focus)
        FrameMoveMove(e, element);
}

// A short block fills only the leading fields; the rest keep the NoEvent values, so an event sent
// without a position has none. Extra bytes are ignored.
FrameMouseEvent ReadEvent(const void* data, uint32_t bytes) {
    FrameMouseEvent e = NoEvent();
    if (data && bytes >= sizeof(FrameMouseEvent))
        MemCopy(&e, data, sizeof(e));
    else if (data)
        MemCopy(&e, data, bytes);
    e.buttons &= BUTTON_BITS;  // buttons beyond 0-4 take no part in the frame system
    return e;
}

void BroadcastPointerMoved() { FrameMsgBroadcast(FRAME_MSG_POINTER_MOVED, nullptr, nullptr); }

// ---- handlers ----

void OnButtonDown(EvtArgs& args, const void* data) {
    FrameMouseEvent e = ReadEvent(data, args.bytes);
    if (e.button >= FRAME_MOUSE_BUTTONS)
        return;
    const uint32_t bit = 1u << e.button;
    BroadcastPointerMoved();
    // With a capture there is no picking, no focus change and no closing of the ephemeral frame.
    if (s_capture) {
        AddPress(s_capture, e.button);
        SendMouse(s_capture, FRAME_MSG_MOUSE_DOWN, e, e.button, true);
        return;
    }
    // s_last still holds the last move. Without this patch the drag rule and the button test below
    // would miss the press until the pointer moved.
    s_last.buttons |= bit;
    if (s_drag.source && DragReleaseRule())
        return;
    uint32_t element = 0;
    Frame* picked = PickAt(e, bit, &element);
    // A press closes the ephemeral frame unless it lands on that frame, inside it or on its
    // parent.
    if (s_ephemeral && picked != s_ephemeral && !(picked && FrameIsInside(picked, s_ephemeral)) &&
        !(picked && picked == s_ephemeral->parent)) {
        FrameDestroy(s_ephemeral->frameId);
        // The picked frame may have gone together with the ephemeral one.
        if (picked && !FrameMsgAlive(picked))
            picked = nullptr;
    }
    // Only the first button down moves the focus. With left held (0x1), a right press (0x4) makes
    // 0x5, which is not 0x4, so the press goes to the frame that already has the focus.
    if ((s_last.buttons & BUTTON_BITS) == bit && picked != s_focus)
        ChangeFocus(picked);
    if (!s_focus)
        return;
    if (picked)
        FrameActivatePopup(s_focus->frameId);
    // Activating the pop-up may have changed or cleared the focus.
    if (!s_focus)
        return;
    // Kept in a local, because the handler of the down message may move the focus.
    Frame* target = s_focus;
    AddPress(target, e.button);
    SendMouse(target, FRAME_MSG_MOUSE_DOWN, e, e.button, true);
    // FrameMovePress works on the focus frame, so it is skipped when that is no longer the frame
    // that got the press. An element of another frame is passed as 0.
    if (s_focus == target)
        FrameMovePress(e, picked == target ? element : 0);
}

void OnButtonUp(EvtArgs& args, const void* data) {
    FrameMouseEvent e = ReadEvent(data, args.bytes);
    if (e.button >= FRAME_MOUSE_BUTTONS)
        return;
    const uint32_t bit = 1u << e.button;
    BroadcastPointerMoved();
    if (s_capture) {
        s_capture->buttonState &= ~bit;
        // Here the list is only cleared of the capture frame's records. The single release message
        // follows below.
        TakePresses([&](const Press& p) { return p.frame == s_capture && p.button == e.button; }, true);
        SendMouse(s_capture, FRAME_MSG_MOUSE_UP, e, e.button, true);
        return;
    }
    s_last.buttons &= ~bit;
    if (s_drag.source)
        DragReleaseRule();
    uint32_t element = 0;
    Frame* picked = PickAt(e, bit, &element);
    // Has to come before the focus change: FrameMoveLeave would forget the pressed element, and
    // the move, resize or close would not be finished.
    if (s_focus)
        FrameMoveRelease(e, picked == s_focus ? element : 0);
    // FrameMoveRelease can close a frame, perhaps the picked one.
    if (picked && !FrameMsgAlive(picked))
        picked = nullptr;
    // The focus catches up with the pointer once the last button is up and no drag is running.
    if (picked != s_focus && !(s_last.buttons & BUTTON_BITS) && !s_drag.source)
        ChangeFocus(picked);
    // Taken out before the messages go out, so FrameMouseCleanup finds no such record and cannot
    // send a second release if a handler destroys or disables the frame.
    const TArray<Press> released = TakePresses([&](const Press& p) { return p.button == e.button; }, true);
    for (const Press& p : released) {
        if (!FrameMsgAlive(p.frame))
            continue;
        p.frame->buttonState &= ~bit;
        SendMouse(p.frame, FRAME_MSG_MOUSE_UP, e, e.button, p.frame == picked);
    }
    // With the cursor hidden, a frame keeps the focus only as long as a press is held.
    if (!FrameGetCursorVisible() && !s_presses.Count() && s_focus)
        ChangeFocus(nullptr);
}

void OnMove(EvtArgs& args, const void* data) {
    FrameMouseEvent e = ReadEvent(data, args.bytes);
    if (HasPos(e)) {
        // Measured from the last broadcast, so slow moves add up. A step of 0.02 in x and y gives
        // 0.0008 and stays silent; 0.04 in x alone gives 0.0016 and is broadcast.
        const float dx = e.x - s_broadcastPos[0], dy = e.y - s_broadcastPos[1];
        if (!s_broadcastSet || dx * dx + dy * dy >= POINTER_MOVED_MIN_SQ) {
            s_broadcastPos[0] = e.x;
            s_broadcastPos[1] = e.y;
            s_broadcastSet = true;
            BroadcastPointerMoved();
        }
        FrameCursorPointerMoved(e.x, e.y);
    }
    // The drag records of this move are read from the last event: this one.
    s_last = e;
    MoveUpdate(e);
}

// Scales the values to window pixels: 0.01 at a width of 1920 becomes 19.2. s_last is left alone,
// so raw moves do not affect picking.
void OnRawMove(EvtArgs& args, const void* data) {
    FrameMouseEvent e = ReadEvent(data, args.bytes);
    BroadcastPointerMoved();
    uint32_t width = 0, height = 0;
    EvtOsGetWindowSize(&width, &height);
    e.x *= static_cast<float>(width);
    e.y *= static_cast<float>(height);
    if (s_capture) {
        FrameMouseRecord record{e.button, e.doubleClick & 1, e.x, e.y, 1, s_capture->buttonState, e.extra};
        FrameMsgSend(s_capture, FRAME_MSG_MOUSE_RAW_MOVE, &record, nullptr);
        return;
    }
    SendToHeldPresses(FRAME_MSG_MOUSE_RAW_MOVE, e, e.buttons, nullptr, true);
}

// The press records stay, so a frame pressed before the pointer left still gets its release.
void OnLeave(EvtArgs&, const void*) {
    if (s_focus)
        ChangeFocus(nullptr);
}

void OnWheel(EvtArgs& args, const void* data) {
    const FrameMouseEvent e = ReadEvent(data, args.bytes);
    uint32_t element = 0;
    // The wheel goes to the frame under the pointer that asks for it, which need not be the focus
    // frame.
    Frame* target = s_capture ? s_capture : PickAt(e, FRAME_MOUSE_WHEEL, &element);
    if (!target)
        return;
    const Coord2f local = LocalOf(target, e);
    FrameMouseRecord record{e.button, e.doubleClick & 1, local.x, local.y, 1, target->buttonState, e.extra};
    FrameMsgSend(target, FRAME_MSG_MOUSE_WHEEL, &record, nullptr);
}

// Events 12 and 13: {word, first value, second value}.
struct PointerValues {
    uint32_t word;
    float a, b;
};

// These events carry no position of their own. The handlers pick at s_last, so nothing is read
// until a move has given it a position.
bool ReadValues(const EvtArgs& args, const void* data, PointerValues* values) {
    if (!data || args.bytes < sizeof(PointerValues) || !HasPos(s_last))
        return false;
    MemCopy(values, data, sizeof(*values));
    return true;
}

void OnPointerAmount(EvtArgs& args, const void* data) {
    PointerValues v;
    uint32_t element = 0;
    if (!ReadValues(args, data, &v))
        return;
    Frame* target = PickAt(s_last, FRAME_MOUSE_POINTER_AMOUNT, &element);
    if (!target)
        return;
    uint32_t width = 0, height = 0;
    EvtOsGetWindowSize(&width, &height);
    // Both values are scaled to the window size here, whereas OnPointerValue passes its first
    // value on unscaled and ignores the second.
    FramePointerAmountRecord record{v.a * static_cast<float>(width), v.b * static_cast<float>(height)};
    FrameMsgSend(target, FRAME_MSG_POINTER_AMOUNT, &record, nullptr);
}

void OnPointerValue(EvtArgs& args, const void* data) {
    PointerValues v;
    uint32_t element = 0;
    if (!ReadValues(args, data, &v))
        return;
    Frame* target = PickAt(s_last, FRAME_MOUSE_POINTER_VALUE, &element);
    if (!target)
        return;
    const Coord2f local = LocalOf(target, s_last);
    FramePointerValueRecord record{local.x, local.y, v.a};
    FrameMsgSend(target, FRAME_MSG_POINTER_VALUE, &record, nullptr);
}

void OnCaptureChange(EvtArgs& args, const void* data) {
    // Without a full value the cursor is shown.
    uint32_t show = 1;
    if (data && args.bytes >= 4)
        MemCopy(&show, data, 4);
    FrameShowCursor(show != 0);
}

void OnDeactivate(EvtArgs& args, const void* data) {
    FrameOnWindowDeactivate(args, data);
    if (s_capture) {
        s_lostCaptureId = s_capture->frameId;
        s_hooks.release();
        s_capture = nullptr;
    }
}

void OnActivate(EvtArgs& args, const void* data) {
    FrameOnWindowActivate(args, data);
    // The loss is reported only once the window is active again. A new capture or
    // FrameClearCaptureLost ends the report.
    if (s_lostCaptureId)
        s_captureLost = true;
}

}  // namespace

// Keyboard, gamepad and system handlers (their own files).
void FrameKeyOnDown(EvtArgs& args, const void* data);
void FrameKeyOnUp(EvtArgs& args, const void* data);
void FrameKeyOnChar(EvtArgs& args, const void* data);
void FrameKeyOnCharNow(EvtArgs& args, const void* data);
void FrameKeyOnIme(EvtArgs& args, const void* data);
void FramePadOnDown(EvtArgs& args, const void* data);
void FramePadOnUp(EvtArgs& args, const void* data);
void FramePadOnAxis(EvtArgs& args, const void* data);

const FrameInputBinding FRAME_INPUT_BINDINGS[] = {
    {EVENT_CHAR, FrameKeyOnChar},
    {EVENT_CURSOR_CAPTURE, OnCaptureChange},
    {EVENT_TRACKPAD_SCROLL, OnPointerAmount},
    {EVENT_TRACKPAD_MAGNIFY, OnPointerValue},
    {EVENT_IME_CANDIDATE_OPEN, FrameKeyOnIme},
    {EVENT_IME_CANDIDATE_CLOSE, FrameKeyOnIme},
    {EVENT_IME_CANDIDATE_CHANGE, FrameKeyOnIme},
    {EVENT_IME_CHAR, FrameKeyOnCharNow},
    {EVENT_IME_STATE, FrameKeyOnIme},
    {EVENT_IME_READING, FrameKeyOnIme},
    {EVENT_IME_READING_CLOSE, FrameKeyOnIme},
    {EVENT_IME_SELECTION, FrameKeyOnIme},
    {EVENT_IME_COMPOSITION, FrameKeyOnIme},
    {EVENT_KEY_DOWN, FrameKeyOnDown},
    {EVENT_KEY_UP, FrameKeyOnUp},
    {EVENT_FOCUS_LOST, OnDeactivate},
    {EVENT_MOUSE_RAW, OnRawMove},
    {EVENT_MOUSE_DOWN, OnButtonDown},
    {EVENT_MOUSE_LEAVE, OnLeave},
    {EVENT_MOUSE_MOVE, OnMove},
    {EVENT_MOUSE_UP, OnButtonUp},
    {EVENT_MOUSE_WHEEL, OnWheel},
    {EVENT_FOCUS_GAINED, OnActivate},
    {EVENT_WINDOW_SIZE, FrameOnScreenChange},
    {EVENT_PAD_BUTTON_DOWN, FramePadOnDown},
    {EVENT_PAD_BUTTON_UP, FramePadOnUp},
    {EVENT_PAD_AXIS, FramePadOnAxis},
};
const unsigned FRAME_INPUT_BINDING_COUNT = sizeof(FRAME_INPUT_BINDINGS) / sizeof(FRAME_INPUT_BINDINGS[0]);

void FrameDispatchInput(unsigned eventId, const void* data, uint32_t bytes) {
    // Locals that give the handlers somewhere to write. Their values are not looked at afterwards.
    int32_t stop = 0, decline = 0;
    EvtArgs args{EVT_ARGS_LIVE, eventId, bytes, &stop, &decline};
    // There is no early exit: each entry with this id runs, in table order, and an unknown id does
    // nothing.
    for (const FrameInputBinding& binding : FRAME_INPUT_BINDINGS)
        if (binding.eventId == eventId)
            binding.handler(args, data);
}

void FrameSetPointerHooks(const FramePointerHooks* hooks) {
    // The hooks are copied, so the caller's struct need not stay alive. Null puts the default pair
    // back.
    s_hooks = hooks ? *hooks : FramePointerHooks{DefaultCapture, DefaultRelease};
}

// ---- picking ----

Frame* FrameMousePick(Coord2f point, uint32_t required, uint32_t* element) {
    ASSERTMSG(element, "element");
    *element = 0;
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return nullptr;
    return FrCachePick(point, required, element);
}

// ---- shared with the other input modules ----

const FrameMouseEvent& FrameMouseLastEvent() { return s_last; }
Frame* FrameMouseFocus() { return s_focus; }
// Only sets a flag, so several requests made before the next FrameMouseRepickIfAsked cost one
// update.
void FrameMouseRequestRepick() { s_repick = true; }
uint32_t FrameMousePressCount() { return s_presses.Count(); }

void FrameMouseClearFocus() {
    if (s_focus)
        ChangeFocus(nullptr);
}

// Replays the last move, which brings the focus or drag target up to date when frames changed
// under a resting pointer.
void FrameMouseRepickIfAsked() {
    if (s_repick)
        MoveUpdate(s_last);
}

void FrameMouseCancelDragOrEphemeral(bool* consumed) {
    *consumed = false;
    // One call ends one thing: a running drag first, the ephemeral frame only when there is no
    // drag.
    if (s_drag.source) {
        EndDrag(0);
        *consumed = true;
    } else if (s_ephemeral) {
        FrameDestroy(s_ephemeral->frameId);
        *consumed = true;
    }
}

// ---- lifecycle ----

void FrameMouseOnCreated(Frame* frame) {
    if (!(frame->styles & FRAME_STYLE_EPHEMERAL))
        return;
    // Ephemeral frames may nest. One created inside the current one leaves it open, any other
    // closes it.
    if (s_ephemeral && !FrameIsInside(frame, s_ephemeral)) {
        FrameDestroy(s_ephemeral->frameId);
        if (!FrameMsgAlive(frame))
            return;
    }
    s_ephemeral = frame;
}

// Run when the frame dies or is newly disabled.
void FrameMouseCleanup(Frame* frame) {
    // The frame gets a release for each press it still holds, with over = 0, so it does not wait
    // for one that will not come. A frame that is no longer alive only has its bits cleared.
    const TArray<Press> mine = TakePresses([frame](const Press& p) { return p.frame == frame; }, true);
    for (const Press& p : mine) {
        frame->buttonState &= ~(1u << p.button);
        if (FrameMsgAlive(frame))
            SendMouse(frame, FRAME_MSG_MOUSE_UP, s_last, p.button, false);
    }
    if (s_drag.source == frame)
        EndDrag(0);
    if (s_drag.target == frame) {
        // Losing only the target does not end the drag. The next move picks a new one.
        ChangeSlot(&s_drag.target, nullptr, FRAME_STATE_DRAG_HIGHLIGHT, FRAME_MSG_DRAG_HIGHLIGHT);
        FrameCursorTooltipRule(s_focus);
    }
    if (s_focus == frame)
        ChangeFocus(nullptr);
}

void FrameMouseOnDying(Frame* frame) {
    FrameMouseCleanup(frame);
    if (s_capture == frame)
        FrameReleaseMouse();
    if (s_ephemeral == frame) {
        // Goes back to the nearest ephemeral ancestor, so closing an inner pop-up leaves the outer
        // one as the current one.
        Frame* up = frame->parent;
        while (up && !(up->styles & FRAME_STYLE_EPHEMERAL))
            up = up->parent;
        s_ephemeral = up;
    }
    s_repick = true;
}

void FrameMouseOnDestroyed(Frame* frame) {
    // These hold only if FrameMouseOnDying ran before and nothing has given the frame a press or a
    // slot since.
    ASSERTMSG(frame->buttonState == 0, "!m_buttonState");
    ASSERTMSG(frame != s_drag.source, "Frame::FromMouse(this) != s_dragSource");
    ASSERTMSG(frame != s_drag.target, "Frame::FromMouse(this) != s_dragTarget");
    ASSERTMSG(frame != s_ephemeral, "Frame::FromMouse(this) != s_ephemeral");
    ASSERTMSG(frame != s_focus, "Frame::FromMouse(this) != s_focus");
    if (s_lostCaptureId == frame->frameId) {
        s_lostCaptureId = 0;
        s_captureLost = false;
    }
}

void FrameMouseReset() {
    // Freed before the assignment below, which would lose the pointer. The reset sends no messages
    // and leaves s_hooks as they are.
    if (s_drag.owned)
        MEM_FREE(s_drag.owned);
    s_drag = DragState{};
    s_capture = nullptr;
    s_presses.Free();
    s_last = NoEvent();
    s_broadcastSet = false;
    s_ephemeral = nullptr;
    s_focus = nullptr;
    s_repick = false;
    s_lostCaptureId = 0;
    s_captureLost = false;
}

// ---- public ----

void FrameSetMouseInput(uint32_t frameId, uint32_t mask) {
    Frame* frame = FrameFromId(frameId);
    mask &= FRAME_MOUSE_ALL;
    // Looks only at whether the frame takes any mouse input at all. Going from 0x1 to 0x3 reports
    // a pick change; going from 0 to 0x1 also resets the order and asks for a repick.
    const bool changed = (frame->mouseMask != 0) != (mask != 0);
    if (frame->mouseMask != mask)
        FrCachePickChanged();
    frame->mouseMask = mask;
    if (changed) {
        FrCacheResetOrder();
        s_repick = true;
    }
}

uint32_t FrameGetMouseInput(uint32_t frameId) { return FrameFromId(frameId)->mouseMask; }

bool FrameCaptureMouse(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    // The hook stands last in the chain, so the system capture is taken only when nothing else
    // refuses. A button held down refuses the capture.
    if ((frame->state & FRAME_STATE_DESTROYING) || (s_last.buttons & BUTTON_BITS) || !s_hooks.capture())
        return false;
    s_lostCaptureId = 0;
    s_captureLost = false;
    s_capture = frame;
    if (s_drag.source)
        EndDrag(0);
    // Handlers run by EndDrag may have released the capture or given it to another frame.
    if (s_capture == frame && s_focus != frame)
        ChangeFocus(frame);
    return true;
}

void FrameReleaseMouse() {
    if (!s_capture)
        return;
    // Cleared before the hook runs, so a nested call returns at once.
    s_capture = nullptr;
    s_hooks.release();
}

uint32_t FrameGetMouseCapture() { return s_capture ? s_capture->frameId : 0; }

bool FrameGetCaptureLost(uint32_t frameId) {
    // Id 0 asks about any frame.
    return (frameId == 0 || frameId == s_lostCaptureId) ? s_captureLost : false;
}

void FrameClearCaptureLost() {
    s_lostCaptureId = 0;
    s_captureLost = false;
}

void FrameBeginDrag(uint32_t sourceId, uint32_t dragButton, uint32_t releaseMode, uint32_t kind, const void* data,
                    uint32_t byteCount) {
    ASSERTMSG(sourceId, "sourceFrame");
    Frame* source = FrameFromId(sourceId);
    ASSERT(dragButton < FRAME_MOUSE_BUTTONS);
    if (source->state & FRAME_STATE_DESTROYING)
        return;  // a dying frame drags nothing
    // A drag already running ends as refused, and its handlers run before the new one is set up.
    if (s_drag.source)
        EndDrag(0);
    s_drag.source = source;
    s_drag.button = dragButton;
    s_drag.releaseMode = releaseMode;
    s_drag.kind = kind;
    s_drag.answer = -1;
    s_drag.owned = nullptr;
    s_drag.data = data;
    // With a byteCount the data is copied and freed at the end of the drag. With 0 only the
    // pointer is kept, so the caller's data must outlive the drag.
    if (byteCount) {
        ASSERT(data);
        s_drag.owned = MEM_ALLOC(byteCount, MemCategoryGetUI());
        MemCopy(s_drag.owned, data, byteCount);
        s_drag.data = s_drag.owned;
    }
    if (s_focus != source)
        ChangeFocus(source);
    // A focus handler may have cancelled the drag already.
    if (!s_drag.source)
        return;
    // Finds the first target and asks it now, without waiting for the pointer to move.
    MoveUpdate(s_last);
    FrameCursorTooltipRule(s_drag.target);
    FrameDragStateRecord record{1, kind, s_drag.data};
    FrameMsgBroadcast(FRAME_MSG_DRAG_STATE, &record, nullptr);
}

void FrameCancelDrag() { EndDrag(0); }
bool FrameIsDragging() { return s_drag.source != nullptr; }
// The source is tested first, so FrameFromId is not called when nothing is dragged.
bool FrameIsDragSource(uint32_t frameId) { return s_drag.source && s_drag.source == FrameFromId(frameId); }
const void* FrameGetDragData() { return s_drag.source ? s_drag.data : nullptr; }
// 0 means either a refusal or no drag; -1 means that no target pick has been made yet.
int32_t FrameGetDragReply() { return s_drag.source ? s_drag.answer : 0; }
uint32_t FrameGetDragValue() { return s_drag.source ? s_drag.kind : 0; }
uint32_t FrameGetMouseFocus() { return s_focus ? s_focus->frameId : 0; }

Coord2f FrameGetPointerPos() {
    Coord2f point{0, 0};
    // EventPoint may have written a point far off the screen before it returned false, so its
    // result decides and not the contents of point.
    return EventPoint(s_last, &point) ? point : Coord2f{0, 0};
}
