#pragma once
// The view: a scrolling viewport whose page (a frame of any class) may be
// larger than the view, with an optional header docked at the top and up
// to two scroll bars on the sides its styles name. The page lives in a
// clipping container (child 0); the bars are children 2 (horizontal) and 3
// (vertical), the header child 1. Scroll requests that cannot be applied
// yet wait for the next arrange.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum CtlViewStyle : uint32_t {
    CTL_VIEW_STYLE_PAGE_AT_BOTTOM = 0x200,
    CTL_VIEW_STYLE_PAGE_AT_RIGHT = 0x400,
    CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x800,
    CTL_VIEW_STYLE_SCROLL_ON_LEFT = 0x1000,
    CTL_VIEW_STYLE_SCROLL_ON_RIGHT = 0x2000,
    CTL_VIEW_STYLE_SCROLL_ON_TOP = 0x4000,
    CTL_VIEW_STYLE_SCROLL_ALWAYS = 0x8000,
    CTL_VIEW_STYLE_SCROLL_OVERLAP = 0x10000,
    CTL_VIEW_STYLE_PAGE_FILL_HEIGHT = 0x20000,
    CTL_VIEW_STYLE_PAGE_FILL_WIDTH = 0x40000,
    CTL_VIEW_STYLE_PAGE_MIN_HEIGHT = 0x80000,
    CTL_VIEW_STYLE_PAGE_MIN_WIDTH = 0x100000,
};
constexpr uint32_t CTL_VIEW_HSCROLL_STYLES = 0x4800;
constexpr uint32_t CTL_VIEW_VSCROLL_STYLES = 0x3000;

enum CtlViewChild : uint32_t {
    CTL_VIEW_CHILD_CONTAINER = 0,
    CTL_VIEW_CHILD_HEADER = 1,
    CTL_VIEW_CHILD_HSCROLL = 2,
    CTL_VIEW_CHILD_VSCROLL = 3,
};

enum CtlViewMsg : uint32_t {
    CTL_VIEW_MSG_GET_HEADER = 0x43AB6214,
    CTL_VIEW_MSG_GET_HSCROLL_DATA = 0x43AB6215,
    CTL_VIEW_MSG_QUERY_SCROLL_PROC = 0x43AB6216,
    CTL_VIEW_MSG_GET_PAGE = 0x43AB6217,
    CTL_VIEW_MSG_GET_VSCROLL_DATA = 0x43AB6218,
    CTL_VIEW_MSG_SCROLL_TO_RECT = 0x43AB6219,
    CTL_VIEW_MSG_SET_HEADER = 0x43AB621A,
    CTL_VIEW_MSG_SET_HTAIL = 0x43AB621B,
    CTL_VIEW_MSG_SET_HSCROLL = 0x43AB621C,
    CTL_VIEW_MSG_SET_LINE_STEP = 0x43AB621D,
    CTL_VIEW_MSG_SET_PAGE = 0x43AB621E,
    CTL_VIEW_MSG_SET_VTAIL = 0x43AB621F,
    CTL_VIEW_MSG_SET_VSCROLL = 0x43AB6220,
    CTL_VIEW_MSG_SHOW_HEADER = 0x43AB6221,
};

enum CtlViewNotify : uint32_t {
    CTL_VIEW_NOTIFY_PAGE_RESIZED = 0x2397C403,  // data: CtlViewResizedRecord
    CTL_VIEW_NOTIFY_SCROLLED = 0x2397C404,      // data: pointer to a float
};

struct CtlViewScrollRequest {
    int32_t position;
    uint32_t immediate;
    uint32_t percent;
};
struct CtlViewScrollData {
    uint32_t exists;
    uint32_t page;
    int32_t min, max;
    int32_t position;
};
struct CtlViewFrameRecord {  // the create parameter, SET_PAGE and SET_HEADER
    uint32_t styles;
    FrameProc proc;
    void* param;
};
struct CtlViewResizedRecord {
    Coord2f oldSize;
    CtlViewScrollData hBefore, vBefore;
    Coord2f newSize;
    CtlViewScrollData hAfter, vAfter;
};

void CtlViewBaseProc(const FrameMsgHeader* hdr, void* in, void* out);
void CtlViewContainerProc(const FrameMsgHeader* hdr, void* in, void* out);

uint32_t CtlViewGetPageFrame(uint32_t view);
CtlViewScrollData CtlViewGetScrollData(uint32_t view);
CtlViewScrollData CtlViewGetHScrollData(uint32_t view);
uint32_t CtlViewFromPage(uint32_t page);
void CtlViewScrollToRect(uint32_t view, const Rect2f& rect);
void CtlViewSetLineStep(uint32_t view, uint32_t step);
void CtlViewSetPageContent(uint32_t view, uint32_t styles, FrameProc proc, void* param);
void CtlViewSetVTail(uint32_t view, uint32_t tail);
void CtlViewSetHTail(uint32_t view, uint32_t tail);
void CtlViewSetVScrollPos(uint32_t view, int32_t position, bool immediate);
void CtlViewSetVScrollPosEx(uint32_t view, int32_t position, bool immediate, bool percent);
