// The frame order that picking, key priorities and the gamepad compare
// frames by: the tree in depth order, then the visible pop-ups in their
// stacking order, then the active pop-up. Siblings of equal depth share a
// number; whatever is drawn above something gets a higher one.

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/FrameInt.h"

namespace {

constexpr unsigned MAX_POPUPS = 1024;

TArray<Frame*> s_mouseOrder;
uint32_t s_builtSerial;
bool s_valid;

bool IsDrawnLater(const Frame* frame) { return frame->styles & FRAME_STYLES_TOP; }

uint32_t Visit(Frame* frame, uint32_t number) {
    frame->drawOrder = number;
    if (frame->mouseMask || (frame->styles & FRAME_STYLE_MODAL))
        s_mouseOrder.Add(frame);
    uint32_t highest = number;
    Frame* previous = nullptr;
    uint32_t childNumber = number + 1;
    for (Frame* child = frame->depthList.Head(); child; child = frame->depthList.Next(child)) {
        if (!child->frameId || IsDrawnLater(child))
            continue;  // markers, and pop-ups drawn later
        if (previous && previous->depth != child->depth)
            childNumber = highest + 1;
        const uint32_t top = Visit(child, childNumber);
        highest = top > highest ? top : highest;
        previous = child;
    }
    return highest;
}

void Build() {
    s_mouseOrder.Clear();
    uint32_t highest = Visit(FrameGetRoot(), 0);
    Frame* popups[MAX_POPUPS];
    const unsigned count = FramePopupCopy(popups, MAX_POPUPS);
    for (unsigned i = 0; i < count; ++i)
        if (FrameStateIsVisible(popups[i]))
            highest = Visit(popups[i], highest + 1);
    if (Frame* tooltip = FrameCursorTooltip(); tooltip && !(tooltip->styles & FRAME_STYLE_POPUP))
        Visit(tooltip, highest + 1);
    s_builtSerial = FrameGetDrawOrderSerial();
    s_valid = true;
}

void BuildIfNeeded() {
    if (!s_valid || s_builtSerial != FrameGetDrawOrderSerial())
        Build();
}

}  // namespace

void FrameOrderInvalidate() { s_valid = false; }

uint32_t FrameOrderNumber(Frame* frame) {
    BuildIfNeeded();
    return frame->drawOrder;
}

Frame* const* FrameOrderMouseFrames(unsigned* count) {
    ASSERT(count);
    BuildIfNeeded();
    *count = s_mouseOrder.Count();
    return s_mouseOrder.Data();
}

void FrameOrderReset() {
    s_mouseOrder.Free();
    s_valid = false;
}
