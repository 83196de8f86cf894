#pragma once
// The scroll bar: an integer range, a page and a target position whose
// shown position follows on a critically damped spring. Presses on its end
// buttons, track and thumb become step, page and drag requests sent to the
// parent as notifications; the parent answers by setting the position. The
// geometry is worked out for a vertical bar with y upward; a bar frame with
// CTL_SCROLL_STYLE_HORIZONTAL maps its points into that model and draws
// turned by a quarter turn.
//
// CtlScrollProc is the logic class; CtlScrollLookProc, built on it, draws
// the default look and answers the rectangle queries that skins replace.

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct FrameContentParams;

constexpr uint32_t CTL_SCROLL_STYLE_HORIZONTAL = 0x200;
constexpr float CTL_SCROLL_EASE_TIME = 0.08f;
constexpr float CTL_SCROLL_MIN_THUMB = 64.0f;

enum CtlScrollAction : uint32_t {
    CTL_SCROLL_ACTION_NONE = 0,
    CTL_SCROLL_ACTION_LINE_NEXT = 1,  // the end button at the bottom
    CTL_SCROLL_ACTION_LINE_PREV = 2,  // the end button at the top
    CTL_SCROLL_ACTION_PAGE_NEXT = 3,  // track below the thumb centre
    CTL_SCROLL_ACTION_PAGE_PREV = 4,  // track above it
    CTL_SCROLL_ACTION_THUMB = 5,
};

enum CtlScrollVisual : uint32_t {
    CTL_SCROLL_VISUAL_HOVERED = 0,
    CTL_SCROLL_VISUAL_PRESSED = 1,
    CTL_SCROLL_VISUAL_NORMAL = 2,
};

enum CtlScrollMsg : uint32_t {
    CTL_SCROLL_MSG_GET_HOVER_FLAG = 77,
    CTL_SCROLL_MSG_GET_PAGE = 78,
    CTL_SCROLL_MSG_GET_POSITION = 79,
    CTL_SCROLL_MSG_GET_SHOWN_POSITION = 80,
    CTL_SCROLL_MSG_GET_RANGE = 81,
    CTL_SCROLL_MSG_SHOW_RANGE = 82,
    CTL_SCROLL_MSG_SET_HOVER_FLAG = 83,
    CTL_SCROLL_MSG_SET_PAGE = 84,
    CTL_SCROLL_MSG_SET_POSITION = 85,
    CTL_SCROLL_MSG_SET_POSITION_NOW = 86,
    CTL_SCROLL_MSG_SET_RANGE = 87,
    CTL_SCROLL_MSG_GET_HOVER_ACTION = 88,
    CTL_SCROLL_MSG_GET_PRESSED_ACTION = 89,
    CTL_SCROLL_MSG_HOVER_ACTION_CHANGED = 90,
    CTL_SCROLL_MSG_POSITION_CHANGED = 91,
    CTL_SCROLL_MSG_SHOWN_POSITION_CHANGED = 92,
    CTL_SCROLL_MSG_PRESSED_ACTION_CHANGED = 93,
    CTL_SCROLL_MSG_RECT_LINE_NEXT = 94,
    CTL_SCROLL_MSG_RECT_LINE_PREV = 95,
    CTL_SCROLL_MSG_RECT_TRACK = 96,
    CTL_SCROLL_MSG_RECT_THUMB = 97,
};

enum CtlScrollNotify : uint32_t {
    CTL_SCROLL_NOTIFY_LINE_NEXT = 3,
    CTL_SCROLL_NOTIFY_LINE_PREV = 4,
    CTL_SCROLL_NOTIFY_PAGE_NEXT = 5,
    CTL_SCROLL_NOTIFY_PAGE_PREV = 6,
    CTL_SCROLL_NOTIFY_POSITION = 7,  // value: the position (as i32)
};

struct CtlScrollRange {
    int32_t min, max;
};

void CtlScrollProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlScrollLookProc(const FrameMsgHeader* hdr, void* in, void* out);

bool CtlScrollIsScrollable(uint32_t frameId);
CtlScrollRange CtlScrollGetRange(uint32_t frameId);
int32_t CtlScrollGetShownPosition(uint32_t frameId);
int32_t CtlScrollGetPosition(uint32_t frameId);
uint32_t CtlScrollGetPage(uint32_t frameId);
void CtlScrollSetHoverFlag(uint32_t frameId, uint32_t flag);
void CtlScrollSetRange(uint32_t frameId, CtlScrollRange range);
void CtlScrollSetPage(uint32_t frameId, uint32_t page);
void CtlScrollSetPosition(uint32_t frameId, int32_t position, bool now);
uint32_t CtlScrollGetActionVisual(uint32_t frameId, uint32_t action);
// The rectangle of message 94-97 in model coordinates, asked up the class chain.
Rect2f CtlScrollGetRect(uint32_t frameId, uint32_t msgId);
// Adds a content model whose rectangle is given in model coordinates.
void CtlScrollAddContentModel(uint32_t frameId, const FrameContentParams& params);
// The default answer of the rectangle queries for a model rectangle.
Rect2f CtlScrollDefaultRect(uint32_t frameId, uint32_t msgId, const Rect2f& bar);
