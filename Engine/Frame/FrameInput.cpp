// The input modules' part in the life of a frame: what a new frame joins
// (the modal stack, the ephemeral slot, the tooltip slot) and what a dying
// or newly disabled frame gives up.

#include "Engine/Frame/FrameInt.h"

// Passes the stages of a frame's life on to the mouse, keyboard, pad, move and cursor code, and
// answers two questions about a frame's ancestors. A new frame may be gone after one step, so it
// is checked before the next. A dying frame gives up mouse, key and cursor state first; the
// destroyed call then reaches the move, mouse, key and pad code.
void FrameMouseOnCreated(Frame* frame);
void FrameMouseCleanup(Frame* frame);
void FrameMouseOnDying(Frame* frame);
void FrameMouseOnDestroyed(Frame* frame);
void FrameMouseReset();
void FrameKeyOnCreated(Frame* frame);
void FrameKeyOnDying(Frame* frame);
void FrameKeyOnDestroyed(Frame* frame);
void FrameKeyReset();
void FramePadOnDestroyed(Frame* frame);
void FramePadReset();
void FrameMoveOnDestroyed(Frame* frame);

bool FrameEnabledUp(const Frame* frame) {
    for (; frame; frame = frame->parent) {
        // Tested before the stop below, so a disabled pop-up counts against itself while its
        // ancestors do not.
        if (frame->state & FRAME_STATE_DISABLED)
            return false;
        if (frame->styles & FRAME_STYLES_TOP)
            break;
    }
    return true;
}

bool FrameIsInside(const Frame* frame, const Frame* ancestor) {
    for (; frame; frame = frame->parent)
        if (frame == ancestor)
            return true;
    return false;
}

void FrameInputOnCreated(Frame* frame) {
    FrCacheResetOrder();
    if (frame->styles & FRAME_STYLE_TOOLTIP) {
        FrameCursorTooltipCreated(frame);
        // Closing the former tooltip may have ended this frame too.
        if (!FrameMsgAlive(frame))
            return;
    }
    FrameKeyOnCreated(frame);
    if (FrameMsgAlive(frame))
        FrameMouseOnCreated(frame);
}

void FrameInputOnDying(Frame* frame) {
    FrameMouseOnDying(frame);
    FrameKeyOnDying(frame);
    FrameCursorFrameDying(frame);
    FrCacheResetOrder();
}

void FrameInputOnDestroyed(Frame* frame) {
    FrameMoveOnDestroyed(frame);
    FrameMouseOnDestroyed(frame);
    FrameKeyOnDestroyed(frame);
    FramePadOnDestroyed(frame);
}

void FrameInputOnStateChange(Frame* frame, uint32_t oldState) {
    const uint32_t changed = oldState ^ frame->state;
    if ((changed & FRAME_STATE_DISABLED) && (frame->state & FRAME_STATE_DISABLED))
        FrameMouseCleanup(frame);
    // Compares hidden with not hidden, rather than single bits: going from 0x200 to 0x1200 leaves
    // the frame hidden and asks for no re-pick.
    if (((oldState & FRAME_HIDDEN_MASK) != 0) != ((frame->state & FRAME_HIDDEN_MASK) != 0)) {
        FrameMouseRequestRepick();
        if (frame->styles & FRAME_STYLES_TOP)
            FrCacheResetOrder();
    }
}

void FrameInputReset() {
    FrameMouseReset();
    FrameKeyReset();
    FramePadReset();
    FrameMoveReset();
    FrameCursorReset();
    FrCacheResetOrder();
}
