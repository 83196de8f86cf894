// Creation, destruction and closing of frames, the state word and the
// message functions of the public interface.

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Frame/FrameInt.h"

// Takes frames from creation to the return of their records to the pool, and turns the ids callers
// hold into Frame records for state changes and messages. Creation links the record, enters it in
// the table and builds its classes; destruction takes children first, ends what still refers to
// the frame, unlinks it and parks the record in s_deadRecords. A message may run a handler that
// destroys the very frame it was sent to, so code that goes on with a frame after a send asks
// FrameMsgAlive first. FrameFreeDeadRecords must not run while such code is still on the stack.
void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

namespace {

// Frame records are fixed-size and come and go all the time.
constinit TSpareList<Frame> s_framePool("Frame");
// Records of frames destroyed since the last update. They go back to the
// pool only then, so that a record is never reused while code that sent a
// message to its frame may still ask whether that frame lives.
TArray<Frame*> s_deadRecords;
Frame* s_root;

bool HiddenAny(uint32_t state) { return (state & FRAME_HIDDEN_MASK) != 0; }

void DestroyFrame(Frame* frame);

// Asks for the tail anew on each pass instead of walking the list, because the handlers run by a
// child's destruction may remove or add siblings. The loop ends when the list is empty or when the
// frame itself has died, and it makes progress only because DestroyFrame unlinks the child.
void DestroyChildrenOf(Frame* frame) {
    while (FrameMsgAlive(frame)) {
        Frame* child = frame->childList.Tail();
        if (!child)
            return;
        DestroyFrame(child);
    }
}

// May be entered again for the same frame from a handler it calls. The inner call then runs all
// the steps, and the outer one finds the frame dead at its next check and returns, so the release
// steps run once.
void DestroyFrame(Frame* frame) {
    ASSERT(frame);
    ASSERTMSG(frame->state & FRAME_STATE_CREATED, "frame->state.Test(FRAME_STATE_CREATED)");
    // Read before the bit is set, so that the notification goes out once: a handler that destroys
    // the frame again finds the bit set and skips it.
    const bool wasDestroying = (frame->state & FRAME_STATE_DESTROYING) != 0;
    // Set before the children go, since each child's own DestroyFrame looks at this bit in its
    // parent and then asks for no new layout.
    FrameStateChange(frame, FRAME_STATE_DESTROYING, 0, 0);
    if (!wasDestroying) {
        FrameMsgNotify(frame, FRAME_NOTIFY_DESTROYING, 0, nullptr);
        if (!FrameMsgAlive(frame))
            return;
    }
    DestroyChildrenOf(frame);
    // A frame destroyed again from a notification handler above has already
    // gone on through the steps below.
    if (!FrameMsgAlive(frame))
        return;
    // An opacity tween holds the address of tweenOpacity inside this record, so tweens must end
    // before the record can go back to the pool.
    FrameTweensCancelOwner(frame->frameId);
    FrameTextCancelFrame(frame->frameId);
    // Presses, drags and focus end while the frame can still hear about it.
    FrameInputOnDying(frame);
    if (!FrameMsgAlive(frame))
        return;
    FrameMsgDestroyClasses(frame);
    if (frame->styles & FRAME_STYLE_POPUP)
        FramePopupRemove(frame);
    FrameInputOnDestroyed(frame);
    FrameTimersRelease(frame);
    FrameMsgRelease(frame);
    // The parent is noted before the unlink, which takes the frame out of the tree; the layout
    // requests below still need it.
    Frame* parent = frame->parent;
    const uint32_t styles = frame->styles;
    FrameRelationUnlink(frame);
    FrCacheResetOrder();
    if (parent && !(parent->state & FRAME_STATE_DESTROYING)) {
        if (styles & FRAME_STYLE_PARENT_MEASURES)
            FramePlaceInvalidateMeasure(parent);
        if (styles & FRAME_STYLE_PARENT_ARRANGES)
            FramePlaceInvalidateArrange(parent);
    }
    // Takes the record out of the placement work, and the next line out of the rebuild queue, so
    // that no later update reaches a record that only waits for the pool.
    FramePlaceUnqueue(frame);
    FrameContentRelease(frame);
    s_deadRecords.Add(frame);
}

// The value travels as the pointer itself, 0 or 1, not as the address of a bool, so a handler must
// not dereference it.
void SendValue(Frame* frame, uint32_t msgId, bool value) {
    FrameMsgSend(frame, msgId, reinterpret_cast<void*>(static_cast<uintptr_t>(value ? 1 : 0)), nullptr);
}

}  // namespace

// The lists are intrusive and find an element's link by its byte offset, so the offsets must be
// set before the first insertion. A frame sits in its parent's childList and in a depthList
// through two separate links.
Frame::Frame() {
    childList.SetLinkOffset(offsetof(Frame, childLink));
    depthList.SetLinkOffset(offsetof(Frame, depthLink));
    subscriptions.SetLinkOffset(offsetof(FrameSubscriber, frameLink));
    timers.SetLinkOffset(offsetof(FrameTimerNode, link));
}

Frame::~Frame() = default;

// Asserts outside the time between FrameRootCreate and FrameRootDestroy. FrameCreate with a parent
// id of 0 comes through here too, so the root must exist before any other frame.
Frame* FrameGetRoot() {
    ASSERTMSG(s_root, "s_codeTable.Head()");
    return s_root;
}

uint32_t FrameGetRootId() { return FrameGetRoot()->frameId; }

// Run after the classes are built, before they get message 10.
void FrameInitParts(Frame* frame) {
    // The frame is queued for its own placement, and the parent is asked to measure or arrange
    // again only where the styles leave that job to it. The same two styles decide this in
    // DestroyFrame.
    FramePlaceQueue(frame);
    if (frame->parent) {
        if (frame->styles & FRAME_STYLE_PARENT_MEASURES)
            FramePlaceInvalidateMeasure(frame->parent);
        if (frame->styles & FRAME_STYLE_PARENT_ARRANGES)
            FramePlaceInvalidateArrange(frame->parent);
    }
}

// ---- state ----

void FrameStateChange(Frame* frame, uint32_t set, uint32_t clear, uint32_t toggle) {
    const uint32_t old = frame->state;
    // Clearing comes first, then setting, then toggling, so a bit both cleared and set ends up
    // set. With old 0x5, clear 0x1, set 0x2 and toggle 0x4 the steps give 0x4, 0x6 and 0x2.
    frame->state = ((old & ~clear) | set) ^ toggle;
    FrameContentOnStateChange(frame, old);
    if (old != frame->state)
        FrameInputOnStateChange(frame, old);
    // Only the step between no hidden bit and at least one goes further. A frame hidden for two
    // reasons that loses one of them stays hidden, so it sends no message and its children keep
    // their state.
    if (HiddenAny(old) == HiddenAny(frame->state))
        return;
    SendValue(frame, FRAME_MSG_VISIBLE, FrameStateIsVisible(frame));
    if (!FrameMsgAlive(frame))
        return;
    // Toggling works because a child's bit follows its parent, starting from the value FrameCreate
    // gave it; a bit changed elsewhere would be out of step from then on. Children with a top
    // style stand apart from the parent's visibility.
    for (Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        if (!(child->styles & FRAME_STYLES_TOP))
            FrameStateChange(child, 0, 0, FRAME_STATE_ANCESTOR_HIDDEN);
}

uint32_t FrameGetState(uint32_t frameId) { return FrameFromId(frameId)->state; }

void FrameShow(uint32_t frameId, bool show) {
    Frame* frame = FrameFromId(frameId);
    // Also protects the toggle below: without this test a second call to show a shown frame would
    // hide it.
    if (!(frame->state & FRAME_STATE_HIDDEN) == show)
        return;
    FrameStateChange(frame, 0, 0, FRAME_STATE_HIDDEN);
    if (FrameMsgAlive(frame))
        SendValue(frame, FRAME_MSG_SHOW, show);
}

void FrameEnable(uint32_t frameId, bool enable) {
    Frame* frame = FrameFromId(frameId);
    // As in FrameShow, the test keeps a repeated call from flipping the bit back. Children get no
    // bit of their own; FrameIsEffectivelyEnabled finds a disabled ancestor by walking up.
    if (!(frame->state & FRAME_STATE_DISABLED) == enable)
        return;
    FrameStateChange(frame, 0, 0, FRAME_STATE_DISABLED);
    if (FrameMsgAlive(frame))
        SendValue(frame, FRAME_MSG_ENABLE, enable);
}

bool FrameIsShown(uint32_t frameId) { return !(FrameGetState(frameId) & FRAME_STATE_HIDDEN); }
bool FrameIsEnabled(uint32_t frameId) { return !(FrameGetState(frameId) & FRAME_STATE_DISABLED); }
bool FrameIsVisible(uint32_t frameId) { return FrameStateIsVisible(FrameFromId(frameId)); }
bool FrameIsDestroying(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_DESTROYING; }
bool FrameHasKeyFocus(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_KEY_FOCUS; }
bool FrameHasMouseFocus(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_MOUSE_FOCUS; }
bool FrameIsDragHighlighted(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_DRAG_HIGHLIGHT; }
bool FrameIsMoving(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_MOVING; }
bool FrameIsResizing(uint32_t frameId) { return FrameGetState(frameId) & FRAME_STATE_RESIZING; }

bool FrameIsEffectivelyEnabled(uint32_t frameId) {
    for (const Frame* frame = FrameFromId(frameId); frame; frame = frame->parent) {
        if (frame->state & FRAME_STATE_DISABLED)
            return false;
        // Tested after the frame's own bit, so a top-style frame can be disabled itself but does
        // not take it from its parents. A button in a disabled panel gives false, a pop-up of top
        // style under that panel true.
        if (frame->styles & FRAME_STYLES_TOP)
            break;
    }
    return true;
}

namespace {
// Sets or clears instead of toggling, so calling it again with the same value leaves the state as
// it is.
void SetBit(uint32_t frameId, uint32_t bit, bool on) {
    Frame* frame = FrameFromId(frameId);
    FrameStateChange(frame, on ? bit : 0, on ? 0 : bit, 0);
}
}  // namespace

void FrameSetTextTracked(uint32_t frameId, bool on) { SetBit(frameId, FRAME_STATE_TEXT_TRACKED, on); }
void FrameSetOwnOpacity(uint32_t frameId, bool on) { SetBit(frameId, FRAME_STATE_OWN_OPACITY, on); }
void FrameSetCustomRender(uint32_t frameId, bool on) { SetBit(frameId, FRAME_STATE_CUSTOM_RENDER, on); }
void FrameSetExcludable(uint32_t frameId, bool on) { SetBit(frameId, FRAME_STATE_EXCLUDABLE, on); }

// ---- per-frame data ----

uint32_t FrameTestStyles(uint32_t frameId, uint32_t mask) { return FrameFromId(frameId)->styles & mask; }
uint32_t FrameGetChildCode(uint32_t frameId) { return FrameFromId(frameId)->childCode; }

// ---- life ----

uint32_t FrameCreate(uint32_t parentId, uint32_t styles, uint32_t childCode, FrameProc proc, void* createParam) {
    Frame* parent = parentId ? FrameFromId(parentId) : FrameGetRoot();
    if (!parentId)
        styles |= FRAME_STYLE_FILL_PARENT;
    if (styles & FRAME_STYLE_TOOLTIP)
        styles |= FRAME_STYLE_PARENT_ARRANGES;
    Frame* frame = s_framePool.New();
    ASSERT(frame);
    frame->styles = styles;
    // A frame made under an invisible parent must start with the ancestor bit, as later changes
    // only toggle it. FRAME_STATE_CREATED is still missing here, and DestroyFrame asserts it.
    frame->state = 0x8100u | (FrameStateIsVisible(parent) ? 0u : uint32_t{FRAME_STATE_ANCESTOR_HIDDEN});
    FrameRelationLink(frame, parent, childCode);
    FrameContentInit(frame);
    const uint32_t id = FrameTableAdd(frame);
    FrameRelationEnterCode(frame);
    FrameMsgBuildClasses(frame, proc, createParam);
    // The id is returned even when the frame died during its creation, here and at the checks
    // below, so a caller cannot take a non-zero id as proof of a living frame.
    if (!FrameMsgAlive(frame))
        return id;
    frame->state |= FRAME_STATE_CREATED;
    // Activated once its classes are alive, so that the pop-up hears that it
    // became the active one.
    if (frame->styles & FRAME_STYLE_POPUP) {
        FramePopupAdd(frame);
        if (!FrameMsgAlive(frame))
            return id;
    }
    FrameInputOnCreated(frame);
    if (!FrameMsgAlive(frame))
        return id;
    FrameMsgSend(frame, FRAME_MSG_CREATED, nullptr, nullptr);
    return id;
}

// The id must not be 0, but it may belong to a frame that is already gone; then nothing happens.
void FrameDestroy(uint32_t frameId) {
    ASSERT(frameId);
    if (Frame* frame = FrameFromIdOrNull(frameId))
        DestroyFrame(frame);
}

void FrameDestroyIfValid(uint32_t frameId) {
    if (Frame* frame = FrameFromIdOrNull(frameId))
        DestroyFrame(frame);
}

void FrameDestroyChildren(uint32_t frameId) {
    ASSERT(frameId);
    if (Frame* frame = FrameFromIdOrNull(frameId))
        DestroyChildrenOf(frame);
}

// Returns true when the frame is gone, also when a handler destroyed it on the way, and false when
// it was kept. The frame's own classes are asked first, then the notification target; either one
// keeps the frame by writing a non-zero value to handled.
bool FrameClose(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    uint32_t handled = 0;
    FrameMsgSend(frame, FRAME_MSG_CLOSE, nullptr, &handled);
    if (!FrameMsgAlive(frame))
        return true;
    if (handled)
        return false;
    FrameMsgNotify(frame, FRAME_NOTIFY_CLOSE, 0, &handled);
    if (!FrameMsgAlive(frame))
        return true;
    if (handled)
        return false;
    DestroyFrame(frame);
    return true;
}

void FrameCloseIfValid(uint32_t frameId) {
    if (frameId)
        FrameClose(frameId);
}

void FrameFreeObject(void* objectData, unsigned objectByteCount) {
    ASSERT(objectData);
    ASSERT(objectByteCount);
    MEM_FREE(objectData);
}

// ---- messages ----

void FrameSendMsg(uint32_t frameId, uint32_t msgId, void* in, void* out) {
    // Callers outside may only send ids from FRAME_MSG_EX upward; the frame code sends its own
    // messages through FrameMsgSend directly.
    ASSERT(msgId >= FRAME_MSG_EX);
    FrameMsgSend(FrameFromId(frameId), msgId, in, out);
}

void FrameSendTextMsg(uint32_t frameId, uint32_t msgId, const char16_t* text, uint32_t length, const Rect2f& rect,
                      uint32_t value0, uint32_t value1, uint32_t value2, uint32_t value3) {
    ASSERT(frameId);
    ASSERT(msgId >= FRAME_MSG_EX);
    ASSERT(text);
    // The record lives on the stack for the time of the send, so a handler must not keep its
    // address.
    FrameTextMsgRecord record{text, length, rect, {value0, value1, value2, value3}};
    FrameMsgSend(FrameFromId(frameId), msgId, &record, nullptr);
}

void FrameBroadcastMsg(uint32_t msgId, void* in, void* out) {
    ASSERT(msgId >= FRAME_MSG_EX);
    FrameMsgBroadcast(msgId, in, out);
}

void FrameNotify(uint32_t childId, uint32_t notifyId, uint32_t value, void* data) {
    ASSERT(childId);
    ASSERT(notifyId >= FRAME_NOTIFY_EX);
    FrameMsgNotify(FrameFromId(childId), notifyId, value, data);
}

// A class must answer by writing its pointer through the out argument; when none does, the
// assertion fires. FrameGetClassName asks the same way but lets null through.
void* FrameGetInstance(uint32_t frameId) {
    void* ptr = nullptr;
    FrameMsgSend(FrameFromId(frameId), FRAME_MSG_GET_INSTANCE, nullptr, &ptr);
    ASSERT(ptr);
    return ptr;
}

void FrameSetNotifyTarget(uint32_t frameId, void* target) {
    // The target itself goes in the out argument, not the address of a variable holding it.
    FrameMsgSend(FrameFromId(frameId), FRAME_MSG_SET_NOTIFY_TARGET, nullptr, target);
}

const char16_t* FrameGetClassName(uint32_t frameId) {
    const char16_t* name = nullptr;
    FrameMsgSend(FrameFromId(frameId), FRAME_MSG_GET_CLASS_NAME, nullptr, &name);
    return name;
}

// ---- root ----

void FrameRootCreate() {
    ASSERT(!s_root);
    Frame* root = s_framePool.New();
    // The root has no classes to build, so it counts as created at once and DestroyFrame accepts
    // it.
    root->state = 0x8100 | FRAME_STATE_CREATED;
    FrameRelationLink(root, nullptr, 0);
    FrameContentInit(root);
    FrameTableAdd(root);
    FrameRelationEnterCode(root);
    s_root = root;
    FramePlaceQueue(root);
}

bool FrameRootExists() { return s_root != nullptr; }

void FrameFreeDeadRecords() {
    for (Frame* frame : s_deadRecords)
        s_framePool.Delete(frame);
    s_deadRecords.Clear();
}

void FrameRootDestroy() {
    if (!s_root)
        return;
    // s_root stays set during this call, because handlers that run in it may still ask for the
    // root.
    DestroyFrame(s_root);
    s_root = nullptr;
    FrameInputReset();
    FrameRelationReset();
    FramePlaceReset();
    FrameTweensReset();
    FrameTableReset();
    // Comes after the resets, so that the records are given back only when the tables and queues
    // have been emptied.
    FrameFreeDeadRecords();
    s_deadRecords.Free();
}
