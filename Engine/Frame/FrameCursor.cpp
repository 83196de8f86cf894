// What follows the pointer: the cursor art in use (the mouse-focus frame's
// own, or a system cursor) with its show counter, the drag frame and the
// tooltip frame.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/String.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/FrameInt.h"

void FrameMsgBroadcast(uint32_t msgId, void* in, void* out);  // FrameMsg.cpp

struct FrameArt {
    TString<char16_t> fileName;
    Coord2u hotSpot{0, 0};
};

namespace {

constexpr uint32_t DRAG_FRAME_CODE = static_cast<uint32_t>(-2);
// The tooltip keeps this far (UI units) above or below the pointer.
constexpr float TOOLTIP_GAP = 32.0f;
constexpr float TOOLTIP_RIGHT_LIMIT = 0.8f;
constexpr float TOOLTIP_TOP_LIMIT = 0.85f;

FrameArt s_sysArt[FRAME_CURSORS];
Frame* s_owner;           // the mouse-focus frame, or none
uint32_t s_fallback;      // system cursor shown without an owner
int32_t s_showCounter;    // visible while >= 0
float s_pointer[2];       // window units
Frame* s_dragFrame;
Coord2f s_grabOffset;
Frame* s_tooltip;

const FrameArt& ActiveArt() {
    if (s_owner)
        return s_owner->cursorArt ? *s_owner->cursorArt : s_sysArt[0];
    return s_sysArt[s_fallback < FRAME_CURSORS ? s_fallback : 0];
}

Coord2f PointerUi() {
    const Coord2f screen = FrameGetScreenSize();
    return Coord2f{s_pointer[0] * screen.x, s_pointer[1] * screen.y};
}

// Pointer positions far outside the screen (a broken device, a hostile
// record) are treated as no position.
bool FiniteUi(Coord2f p) {
    constexpr float LIMIT = SIZE_LIMIT / 4;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < LIMIT && std::fabs(p.y) < LIMIT;
}

void FollowPointer() {
    const Coord2f p = PointerUi();
    if (s_dragFrame && FiniteUi(p))
        FrameSetPos(s_dragFrame->frameId, Coord2f{p.x - s_grabOffset.x, p.y - s_grabOffset.y});
}

FrameArt* OwnArt(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    if (!frame->cursorArt)
        frame->cursorArt = MemNew<FrameArt>(MemCategoryGetUI());
    return frame->cursorArt;
}

}  // namespace

void FrameCursorSetOwner(Frame* frame) { s_owner = frame; }
void FrameCursorSetFallback(uint32_t index) { s_fallback = index < FRAME_CURSORS ? index : 0; }

void FrameCursorPointerMoved(float x, float y) {
    s_pointer[0] = x;
    s_pointer[1] = y;
    FollowPointer();
}

bool FrameCursorIsTooltip(const Frame* frame) { return s_tooltip && FrameIsInside(frame, s_tooltip); }
Frame* FrameCursorTooltip() { return s_tooltip; }
Frame* FrameCursorDragFrame() { return s_dragFrame; }

void FrameCursorTooltipRule(Frame* frame) {
    if (!s_tooltip || frame == s_tooltip->parent)
        return;
    Frame* tooltip = s_tooltip;
    s_tooltip = nullptr;
    FrameOrderInvalidate();
    FrameClose(tooltip->frameId);
}

void FrameCursorTooltipCreated(Frame* frame) {
    if (s_tooltip && s_tooltip != frame) {
        Frame* old = s_tooltip;
        s_tooltip = nullptr;
        FrameClose(old->frameId);
        if (!FrameMsgAlive(frame))
            return;
    }
    s_tooltip = frame;
    frame->mouseMask = 0;
    FrameOrderInvalidate();
}

void FrameCursorQueueTooltipParent() {
    if (s_tooltip && s_tooltip->parent)
        FramePlaceQueue(s_tooltip);
}

bool FrameCursorPlaceTooltip(Frame* frame, const Rect2f& parentScreen, Coord2f size, Rect2f* placed) {
    if (frame != s_tooltip)
        return false;
    const Coord2f screen = FrameGetScreenSize();
    const Coord2f p = PointerUi();
    if (!FiniteUi(p))
        return false;
    const float w = size.x, h = size.y;
    const float rx = std::fmin(screen.x - w, TOOLTIP_RIGHT_LIMIT * screen.x) - parentScreen.x1;
    const float ry = std::fmin(screen.y - h, TOOLTIP_TOP_LIMIT * screen.y) - TOOLTIP_GAP - parentScreen.y1;
    const float sx = rx > 0 ? 1.0f : (rx < 0 ? -1.0f : 0.0f);
    const float sy = ry > 0 ? 1.0f : (ry < 0 ? -1.0f : 0.0f);
    const float x = p.x - w / 2 + sx * w / 2;
    const float y = p.y - h / 2 + sy * (h / 2 + TOOLTIP_GAP);
    *placed = Rect2f{x, y, x + w, y + h};
    return true;
}

void FrameCursorDragEnded() {
    if (Frame* drag = s_dragFrame) {
        s_dragFrame = nullptr;
        FrameDestroy(drag->frameId);
    }
}

void FrameCursorFrameDying(Frame* frame) {
    if (frame == s_owner)
        s_owner = nullptr;
    if (frame == s_dragFrame)
        s_dragFrame = nullptr;
    if (frame == s_tooltip) {
        s_tooltip = nullptr;
        FrameOrderInvalidate();
    }
    if (frame->cursorArt) {
        MemDelete(frame->cursorArt);
        frame->cursorArt = nullptr;
    }
}

void FrameCursorReset() {
    for (FrameArt& art : s_sysArt)
        art = FrameArt{};
    s_owner = nullptr;
    s_fallback = 0;
    s_showCounter = 0;
    s_pointer[0] = s_pointer[1] = 0;
    s_dragFrame = nullptr;
    s_tooltip = nullptr;
}

// ---- public ----

void FrameSetSystemCursorArt(uint32_t cursor, const char16_t* fileName, Coord2u hotSpot) {
    ASSERTMSG(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    ASSERTMSG(fileName, "filename");
    s_sysArt[cursor].fileName = fileName;
    s_sysArt[cursor].hotSpot = hotSpot;
}

void FrameSetCursor(uint32_t frameId, uint32_t cursor) {
    ASSERTMSG(cursor < FRAME_CURSORS, "cursor < arrsize(s_sysArt)");
    *OwnArt(frameId) = s_sysArt[cursor];
}

void FrameSetCursorArt(uint32_t frameId, const char16_t* fileName, Coord2u hotSpot) {
    ASSERTMSG(fileName, "filename");
    FrameArt* art = OwnArt(frameId);
    art->fileName = fileName;
    art->hotSpot = hotSpot;
}

void FrameShowCursor(bool show) {
    const bool wasVisible = s_showCounter >= 0;
    s_showCounter += show ? 1 : -1;
    const bool visible = s_showCounter >= 0;
    if (visible == wasVisible)
        return;
    if (visible)
        FrameMouseRequestRepick();
    else if (!FrameMousePressCount())
        FrameMouseClearFocus();
    FrameMsgBroadcast(FRAME_MSG_CURSOR_VISIBLE, reinterpret_cast<void*>(uintptr_t{visible ? 1u : 0u}), nullptr);
}

bool FrameGetCursorVisible() { return s_showCounter >= 0; }

FrameCursorArt FrameGetActiveCursor() {
    const FrameArt& art = ActiveArt();
    return FrameCursorArt{art.fileName.Str(), art.hotSpot};
}

uint32_t FrameCreateDragFrame(uint32_t styles, FrameProc proc, void* createParam, Coord2f grabOffset) {
    ASSERTMSG(proc && !s_dragFrame, "frameProc && !s_dragFrame");
    const uint32_t id = FrameCreate(FrameGetRootId(), styles | FRAME_STYLE_POPUP, DRAG_FRAME_CODE, proc, createParam);
    Frame* frame = FrameFromIdOrNull(id);
    if (!frame)
        return id;
    s_dragFrame = frame;
    s_grabOffset = grabOffset;
    FrameSetMouseInput(id, 0);
    FollowPointer();
    return id;
}

uint32_t FrameGetDragFrame() { return s_dragFrame ? s_dragFrame->frameId : 0; }
uint32_t FrameGetTooltip() { return s_tooltip ? s_tooltip->frameId : 0; }
