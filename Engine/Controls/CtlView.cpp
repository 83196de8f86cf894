// The view control and its clipping container.

#include "Engine/Controls/CtlView.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlScroll.h"

namespace {

// Every child this control creates (container, bars, header and page) carries both flags, because
// Arrange and Measure below work out the places and sizes.
constexpr uint32_t CHILD_PLACED = FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES;
constexpr uint32_t VIEW_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;
// Arrange asks for wheel input only when at least one bar exists, since the wheel handler has
// nothing to move otherwise.
constexpr uint32_t VIEW_MOUSE_INPUT_BARS = VIEW_MOUSE_INPUT | FRAME_MOUSE_WHEEL;
// Counts the first measurement too, so a page is asked again at most four times.
constexpr unsigned PAGE_MEASURE_TRIES = 5;

// State of one view, made on the create message and freed on destroy. Messages, notifications and
// measuring can run foreign code that destroys the view, and this object with it, so the functions
// below keep the frame id in a local and test FrameIsValid before going on.
struct CtlViewObj {
    uint32_t m_frameId = 0;
    // Distance of one line or wheel step. A page step is the bar's page less this amount.
    uint32_t m_lineStep = 64;
    // How much of the page's end stays in view at the furthest scroll position. With 0 the range
    // ends at the page's own end.
    uint32_t m_hTail = 0;
    uint32_t m_vTail = 0;
    // Set to 1 while the stored request could not be applied yet. Arrange retries it once the bars
    // have their new ranges.
    uint32_t m_hPending = 0;
    CtlViewScrollRequest m_hRequest{0, 0, 0};
    uint32_t m_vPending = 0;
    CtlViewScrollRequest m_vRequest{0, 0, 0};
};

bool Has(uint32_t view, uint32_t styles) { return FrameTestStyles(view, styles) != 0; }
uint32_t Container(uint32_t view) { return FrameGetChild(view, CTL_VIEW_CHILD_CONTAINER); }
// The page is the container's child with code 0, which is the code every SET_PAGE uses, so the
// lookup always finds the current page. Returns 0 when there is no container or no page.
uint32_t Page(uint32_t view) {
    const uint32_t container = Container(view);
    return container ? FrameGetChild(container, 0) : 0;
}

// The leading 1 tells a real bar from a missing one, for which every field is 0.
CtlViewScrollData ScrollData(uint32_t bar) {
    if (!bar)
        return CtlViewScrollData{0, 0, 0, 0, 0};
    const CtlScrollRange range = CtlScrollGetRange(bar);
    return CtlViewScrollData{1, CtlScrollGetPage(bar), range.min, range.max, CtlScrollGetPosition(bar)};
}

// The page's native size for the given room; a page whose answer keeps
// changing is logged and taken at its last answer.
Coord2f MeasurePage(uint32_t page, Coord2f room) {
    // Each answer is fed back as the room for the next measurement until two in a row agree
    // exactly. With room 300 x 0, a page may answer 300 x 500, and if it answers 300 x 500 again
    // when given that, the size is settled.
    Coord2f sizes[PAGE_MEASURE_TRIES];
    sizes[0] = FrameMeasure(page, room);
    // An empty answer is taken at once and not fed back as room.
    if (sizes[0].x == 0 && sizes[0].y == 0)
        return sizes[0];
    for (unsigned i = 1; i < PAGE_MEASURE_TRIES; ++i) {
        sizes[i] = FrameMeasure(page, sizes[i - 1]);
        if (sizes[i].x == sizes[i - 1].x && sizes[i].y == sizes[i - 1].y)
            return sizes[i];
    }
    char16_t line[512];
    const char16_t* name = FrameGetClassName(page);
    StrPrintf(line, 512, u"CtlView inconsistent page size from frame %s. Size history:", name ? name : u"");
    // Each size is appended at the current end of the text, with only the rest of the buffer
    // offered to the formatter.
    for (const Coord2f& s : sizes) {
        const unsigned used = StrLen(line);
        StrPrintf(line + used, 512 - used, u" <%f, %f>", s.x, s.y);
    }
    // The text goes in as an argument, not as the format, because it contains a frame's class
    // name.
    LogPrintf(LOG_ERROR, u"%s", line);
    return sizes[PAGE_MEASURE_TRIES - 1];
}

// Applies a request to a bar; false when it must wait.
bool ApplyRequest(uint32_t bar, const CtlViewScrollRequest& r) {
    if (!bar)
        return false;
    const CtlScrollRange range = CtlScrollGetRange(bar);
    // 64 bits, so that taking off half a page cannot overflow. The cast back below is sound
    // because by then the value lies within the bar's 32-bit range.
    int64_t position = r.position;
    // A percentage puts that point of the range in the middle of the view: with range 0 to 1000
    // and page 200, 50 percent gives 500 - 100 = 400. Near the start the result is held at the
    // minimum, so 5 percent gives 50 - 100 and becomes 0. While the range has no span, the number
    // is checked like a plain position, so 50 against 0 to 0 has to wait.
    if (r.percent && range.max > range.min) {
        position = MathRoundToInt(static_cast<float>(static_cast<int64_t>(range.max) - range.min) *
                                  static_cast<float>(r.position) / 100.0f) -
                   static_cast<int64_t>(CtlScrollGetPage(bar) / 2);
        if (position < range.min)
            position = range.min;
    } else if (position < range.min) {
        return false;
    }
    // A target past the end is not clamped. It waits, so that a caller can ask for a position that
    // only exists after the page has grown and been arranged.
    if (position > range.max)
        return false;
    CtlScrollSetPosition(bar, static_cast<int32_t>(position), r.immediate != 0);
    return true;
}

// Runs at the end of Arrange, when the ranges are up to date. A request that still does not fit
// stays pending for the next arrangement.
void RetryRequests(CtlViewObj* obj) {
    const uint32_t view = obj->m_frameId;
    if (obj->m_hPending && ApplyRequest(FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL), obj->m_hRequest))
        obj->m_hPending = 0;
    // Moving the horizontal bar can lead to handlers that destroy the view, so the vertical
    // request is tried only while the view is still valid.
    if (FrameIsValid(view) && obj->m_vPending &&
        ApplyRequest(FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL), obj->m_vRequest))
        obj->m_vPending = 0;
}

// There is one slot per axis, so a new request replaces one that is still waiting. If the view has
// no bar on that axis the request simply stays pending.
void Request(CtlViewObj* obj, uint32_t child, const CtlViewScrollRequest& r) {
    const bool horizontal = child == CTL_VIEW_CHILD_HSCROLL;
    (horizontal ? obj->m_hRequest : obj->m_vRequest) = r;
    const bool done = ApplyRequest(FrameGetChild(obj->m_frameId, child), r);
    (horizontal ? obj->m_hPending : obj->m_vPending) = done ? 0 : 1;
}

// Moves the container's content to where the bars are shown and reports progress to the parent. It
// reads the shown position, not the target position that BarNotify steps from.
void ApplyOffsets(uint32_t view) {
    const uint32_t hbar = FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL);
    const uint32_t vbar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    const float h = hbar ? static_cast<float>(CtlScrollGetShownPosition(hbar)) : 0;
    const float v = vbar ? static_cast<float>(CtlScrollGetShownPosition(vbar)) : 0;
    // Frame y grows upwards while the vertical bar counts down from the page's top. Scrolling down
    // therefore lifts the content by +v, while scrolling right shifts it by -h.
    if (const uint32_t container = Container(view))
        FrameSetScrollPos(container, Coord2f{-h, v});
    // Only one fraction is reported, and the vertical bar wins when both exist. A view without
    // bars sends no notification.
    const uint32_t bar = vbar ? vbar : hbar;
    if (!bar)
        return;
    const CtlScrollRange range = CtlScrollGetRange(bar);
    const float span = static_cast<float>(static_cast<int64_t>(range.max) - range.min);
    // The fraction is how far the far edge of the view has come through the range: position 300
    // with page 200 in 0 to 1000 gives 0.5, and 1 means the end is visible. It exceeds 1 when the
    // view is longer than the range.
    float fraction = span > 0 ? static_cast<float>(static_cast<int64_t>(CtlScrollGetShownPosition(bar)) +
                                                   CtlScrollGetPage(bar) - range.min) /
                                    span
                              : 1.0f;
    FrameNotify(view, CTL_VIEW_NOTIFY_SCROLLED, 0, &fraction);
}

// A length of 0 is passed for an axis that can scroll, so the view's size does not limit the page
// there. The choice follows the styles, not whether a bar is showing at the moment.
Coord2f Room(uint32_t view, Coord2f area) {
    return Coord2f{Has(view, CTL_VIEW_HSCROLL_STYLES) ? 0 : area.x, Has(view, CTL_VIEW_VSCROLL_STYLES) ? 0 : area.y};
}

void SetBar(uint32_t bar, float areaLength, float pageLength, uint32_t tail) {
    const uint32_t page = static_cast<uint32_t>(MathRoundToInt(areaLength));
    // The range is lengthened so the page can scroll until only the tail is left in view. With
    // area 200, page length 1000 and tail 50, extra is 150 and the range ends at 1150, so the last
    // full view starts at 950. A tail of 0, or one as long as the view, adds nothing.
    const uint32_t extra = tail && tail < page ? page - tail : 0;
    CtlScrollSetPage(bar, page);
    // The page length is rounded up so that a fractional last unit can still be reached.
    if (FrameIsValid(bar))
        CtlScrollSetRange(bar, CtlScrollRange{0, MathCeilToInt(pageLength) + static_cast<int32_t>(extra)});
}

// Lays out in two passes. The page is first measured as if both bars took room, that size decides
// which bars show, and the page is measured again if the bars changed the area. Then the ranges
// are set, the container and page placed, offsets applied, the parent told of a size change, and
// waiting requests retried. The order matters, since each step uses the result of the one before.
void Arrange(CtlViewObj* obj, const FrameArrangeRecord* record) {
    const uint32_t view = obj->m_frameId;
    const uint32_t header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    const uint32_t hbar = FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL);
    const uint32_t vbar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    const uint32_t page = Page(view);
    const Rect2f full{0, 0, record->width, record->height};
    const bool always = Has(view, CTL_VIEW_STYLE_SCROLL_ALWAYS);
    const bool overlap = Has(view, CTL_VIEW_STYLE_SCROLL_OVERLAP);
    const bool hasH = Has(view, CTL_VIEW_HSCROLL_STYLES), hasV = Has(view, CTL_VIEW_VSCROLL_STYLES);

    // Taken before SetBar changes the bars, so the resize notification can report both the old and
    // the new state.
    const CtlViewScrollData hBefore = ScrollData(hbar), vBefore = ScrollData(vbar);
    Rect2f area = full;
    // This header placement only serves to find the area left without bars. The area is reset
    // below and the header placed again after the bars have taken their share.
    if (header && FrameIsShown(header))
        FrameSetMargins(header, 0x130, &area, nullptr);
    const float vbarWidth = vbar ? FrameMeasure(vbar, Coord2f{0, 0}).x : 0;
    const float hbarHeight = hbar ? FrameMeasure(hbar, Coord2f{0, 0}).y : 0;
    const Coord2f firstArea{area.x1 - area.x0, area.y1 - area.y0};
    // Both bars are assumed to need room here, even if hidden. The results are held at zero or
    // above, and the extra 0.1 keeps the width above zero even when the view is narrower than its
    // bar.
    Coord2f avail{std::fmax(firstArea.x - vbarWidth, 0.0f) + 0.1f, std::fmax(firstArea.y - hbarHeight, 0.0f)};
    avail = Coord2f{hasH ? 0 : avail.x, hasV ? 0 : avail.y};
    const Coord2f before = page ? FrameGetSize(page) : Coord2f{0, 0};
    Coord2f pageSize = page ? MeasurePage(page, avail) : Coord2f{0, 0};
    // Measuring runs the page's own code, which may have destroyed the view. From there on neither
    // obj nor the children may be used.
    if (!FrameIsValid(view))
        return;

    area = full;
    if (vbar) {
        // Compared with the area without bars, with a tolerance for rounding: in an area 300 high,
        // a page of 300.05 gets no bar and one of 301 does.
        const bool show = always || pageSize.y > firstArea.y + 0.1f;
        FrameShow(vbar, show);
        if (show)
            FrameSetMargins(vbar, (Has(view, CTL_VIEW_STYLE_SCROLL_ON_LEFT) ? 0x44u : 0x48u) | (overlap ? 0u : 0x80u),
                            &area, nullptr);
    }
    if (hbar) {
        const bool show = always || pageSize.x > firstArea.x + 0.1f;
        FrameShow(hbar, show);
        if (show)
            FrameSetMargins(hbar, (Has(view, CTL_VIEW_STYLE_SCROLL_ON_TOP) ? 0x30u : 0x21u) | (overlap ? 0u : 0x100u),
                            &area, nullptr);
    }
    if (header && FrameIsShown(header))
        FrameSetMargins(header, 0x130, &area, nullptr);
    const Coord2f areaSize{area.x1 - area.x0, area.y1 - area.y0};
    // Bars that took room leave a smaller area, and a page that wraps may now answer with another
    // height. The choice of visible bars is not made again after this.
    if (page && (areaSize.x != firstArea.x || areaSize.y != firstArea.y)) {
        pageSize = MeasurePage(page, Room(view, areaSize));
        if (!FrameIsValid(view))
            return;
    }
    if (vbar)
        SetBar(vbar, areaSize.y, pageSize.y, obj->m_vTail);
    if (hbar && FrameIsValid(view))
        SetBar(hbar, areaSize.x, pageSize.x, obj->m_hTail);
    if (!FrameIsValid(view))
        return;
    const CtlViewScrollData hAfter = ScrollData(hbar), vAfter = ScrollData(vbar);

    if (const uint32_t container = Container(view)) {
        Rect2f rest = area;
        FrameSetMargins(container, 0x60, &rest, nullptr);
    }
    if (page) {
        // Only the placed size is adjusted; pageSize keeps the measured value for the ranges and
        // the notification. Filling forces the area's size, while the minimum styles only enlarge:
        // in an area 300 wide, a page of 400 becomes 300 with fill and stays 400 with minimum.
        float w = pageSize.x, h = pageSize.y;
        if (Has(view, CTL_VIEW_STYLE_PAGE_FILL_WIDTH))
            w = areaSize.x;
        else if (Has(view, CTL_VIEW_STYLE_PAGE_MIN_WIDTH))
            w = std::fmax(w, areaSize.x);
        if (Has(view, CTL_VIEW_STYLE_PAGE_FILL_HEIGHT))
            h = areaSize.y;
        else if (Has(view, CTL_VIEW_STYLE_PAGE_MIN_HEIGHT))
            h = std::fmax(h, areaSize.y);
        // Right alignment applies only when there is spare width; a wider page starts at the left
        // edge so that scrolling begins there.
        const float x = Has(view, CTL_VIEW_STYLE_PAGE_AT_RIGHT) && w < areaSize.x ? areaSize.x - w : 0;
        // With y growing upwards, the usual case lines up the top edges: a page 1000 high in an
        // area of 300 sits at y = -700, its lower part hanging below. Bottom alignment uses y = 0,
        // but for a taller page only if the view cannot scroll vertically.
        const float y =
            Has(view, CTL_VIEW_STYLE_PAGE_AT_BOTTOM) && (h < areaSize.y || !hasV) ? 0 : areaSize.y - h;
        FrameSetPosSize(page, Coord2f{x, y}, Coord2f{w, h});
    }
    ApplyOffsets(view);
    if (!FrameIsValid(view))
        return;
    FrameSetMouseInput(view, hbar || vbar ? VIEW_MOUSE_INPUT_BARS : VIEW_MOUSE_INPUT);
    if (page && (pageSize.x != before.x || pageSize.y != before.y)) {
        // The record lives on the stack, so a receiver must copy whatever it wants to keep.
        CtlViewResizedRecord resized{before, hBefore, vBefore, pageSize, hAfter, vAfter};
        FrameNotify(view, CTL_VIEW_NOTIFY_PAGE_RESIZED, 0, &resized);
        if (!FrameIsValid(view))
            return;
    }
    RetryRequests(obj);
}

// Reports the size that fits page, header and the bars shown at present. A page of 200 x 300 with
// a header 150 x 20 and a vertical bar 16 wide gives 216 x 320. Unlike Arrange, it offers the page
// the real room on scrolling axes too.
void Measure(CtlViewObj* obj, FrameMeasureRecord* record) {
    const uint32_t view = obj->m_frameId;
    const uint32_t header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
    const uint32_t hbar = FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL);
    const uint32_t vbar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
    // Bars that are always present are shown first, because hidden ones would not be counted in
    // the size.
    if (Has(view, CTL_VIEW_STYLE_SCROLL_ALWAYS)) {
        if (hbar)
            FrameShow(hbar, true);
        if (vbar)
            FrameShow(vbar, true);
    }
    float w = record->maxWidth, h = record->maxHeight;
    // Each part is measured with the room its predecessors left: the header takes height, the
    // vertical bar width, the horizontal bar height, and the page gets the rest.
    const Coord2f headerSize = FrameMeasureShown(header, Coord2f{w, h});
    h = std::fmax(h - headerSize.y, 0.0f);
    const Coord2f vbarSize = FrameMeasureShown(vbar, Coord2f{w, h});
    w = std::fmax(w - vbarSize.x, 0.0f);
    const Coord2f hbarSize = FrameMeasureShown(hbar, Coord2f{w, h});
    h = std::fmax(h - hbarSize.y, 0.0f);
    const uint32_t page = Page(view);
    const Coord2f pageSize = page ? MeasurePage(page, Coord2f{w, h}) : Coord2f{0, 0};
    *record->nativeSize = Coord2f{std::fmax(std::fmax(pageSize.x, headerSize.x), hbarSize.x) + vbarSize.x,
                                  std::fmax(pageSize.y + headerSize.y + hbarSize.y, vbarSize.y)};
}

// The bar reports what the user did, and the new position is worked out here, because only the
// view knows the line step.
void BarNotify(CtlViewObj* obj, const FrameNotifyRecord* r) {
    const uint32_t bar = r->frameId;
    const int32_t position = CtlScrollGetPosition(bar);
    const int32_t step = static_cast<int32_t>(obj->m_lineStep);
    const int32_t page = static_cast<int32_t>(CtlScrollGetPage(bar));
    switch (r->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_NEXT: CtlScrollSetPosition(bar, position + step, false); break;
    case CTL_SCROLL_NOTIFY_LINE_PREV: CtlScrollSetPosition(bar, position - step, false); break;
    // A page step keeps one line step of the old content in view: page 200 and step 64 move by
    // 136.
    case CTL_SCROLL_NOTIFY_PAGE_NEXT: CtlScrollSetPosition(bar, position + page - step, false); break;
    case CTL_SCROLL_NOTIFY_PAGE_PREV: CtlScrollSetPosition(bar, position - page + step, false); break;
    case CTL_SCROLL_NOTIFY_POSITION:
        CtlScrollSetPosition(bar, static_cast<int32_t>(r->value), false);
        // Setting the position can run handlers that destroy the view, so the content is moved
        // only if it still exists.
        if (FrameIsValid(obj->m_frameId))
            ApplyOffsets(obj->m_frameId);
        break;
    default: break;
    }
}

void MakeFrame(uint32_t parent, uint32_t code, const CtlViewFrameRecord& r) {
    FrameCreate(parent, r.styles | CHILD_PLACED, code, r.proc, r.param);
}

// Both are needed when header or page changes, since the inner layout and the view's own native
// size depend on them.
void Rearrange(uint32_t view) {
    FrameInvalidateArrange(view);
    FrameInvalidateMeasure(view);
}

// Returns true when the message was the view's own. False lets CtlViewBaseProc pass it on to the
// page. The types behind in and out depend on the message.
bool HandleOwn(CtlViewObj* obj, uint32_t msgId, void* in, void* out) {
    const uint32_t view = obj->m_frameId;
    switch (msgId) {
    case CTL_VIEW_MSG_GET_HEADER:
        ASSERTMSG(out, "headerId");
        *static_cast<uint32_t*>(out) = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
        return true;
    case CTL_VIEW_MSG_GET_HSCROLL_DATA:
    case CTL_VIEW_MSG_GET_VSCROLL_DATA:
        ASSERTMSG(out, "scrollData");
        *static_cast<CtlViewScrollData*>(out) = ScrollData(FrameGetChild(
            view, msgId == CTL_VIEW_MSG_GET_HSCROLL_DATA ? CTL_VIEW_CHILD_HSCROLL : CTL_VIEW_CHILD_VSCROLL));
        return true;
    // Claimed without writing to out, so the sender keeps the default it put there and the message
    // does not reach the page.
    case CTL_VIEW_MSG_QUERY_SCROLL_PROC: return true;
    case CTL_VIEW_MSG_GET_PAGE:
        ASSERTMSG(out, "pageId");
        *static_cast<uint32_t*>(out) = Page(view);
        return true;
    // The rectangle is in page coordinates with y upwards, while the vertical bar counts from the
    // top, so y is flipped: in a page 1000 high, y 900 to 950 becomes 50 to 100. Edges are rounded
    // outwards so that the whole rectangle is covered.
    case CTL_VIEW_MSG_SCROLL_TO_RECT: {
        const Rect2f r = *static_cast<const Rect2f*>(in);
        ASSERTMSG(r.x1 >= r.x0 && r.y1 >= r.y0, "MathRectIsValid(data)");
        const uint32_t page = Page(view);
        const float height = page ? static_cast<float>(MathRoundToInt(FrameGetSize(page).y)) : 0;
        if (const uint32_t hbar = FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL)) {
            CtlScrollRange range{MathFloorToInt(r.x0), MathCeilToInt(r.x1)};
            FrameSendMsg(hbar, CTL_SCROLL_MSG_SHOW_RANGE, &range, nullptr);
        }
        // Moving the horizontal bar may have destroyed the view, hence the second test.
        if (const uint32_t vbar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL); vbar && FrameIsValid(view)) {
            CtlScrollRange range{MathRoundToInt(height) - MathCeilToInt(r.y1),
                                 MathRoundToInt(height) - MathFloorToInt(r.y0)};
            FrameSendMsg(vbar, CTL_SCROLL_MSG_SHOW_RANGE, &range, nullptr);
        }
        return true;
    }
    case CTL_VIEW_MSG_SET_HEADER:
        // The old header goes first because the new one takes over its child code.
        FrameDestroyIfValid(FrameGetChild(view, CTL_VIEW_CHILD_HEADER));
        MakeFrame(view, CTL_VIEW_CHILD_HEADER, *static_cast<const CtlViewFrameRecord*>(in));
        Rearrange(view);
        return true;
    case CTL_VIEW_MSG_SET_HTAIL:
    case CTL_VIEW_MSG_SET_VTAIL: {
        uint32_t& tail = msgId == CTL_VIEW_MSG_SET_HTAIL ? obj->m_hTail : obj->m_vTail;
        if (tail != CtlMsgUnsigned(in)) {
            tail = CtlMsgUnsigned(in);
            // Tails only affect the bar ranges, which Arrange sets; the native size does not
            // change, so measuring is not invalidated.
            FrameInvalidateArrange(view);
        }
        return true;
    }
    case CTL_VIEW_MSG_SET_HSCROLL:
        Request(obj, CTL_VIEW_CHILD_HSCROLL, *static_cast<const CtlViewScrollRequest*>(in));
        return true;
    case CTL_VIEW_MSG_SET_VSCROLL:
        Request(obj, CTL_VIEW_CHILD_VSCROLL, *static_cast<const CtlViewScrollRequest*>(in));
        return true;
    case CTL_VIEW_MSG_SET_LINE_STEP: obj->m_lineStep = CtlMsgUnsigned(in); return true;
    case CTL_VIEW_MSG_SET_PAGE: {
        const uint32_t container = Container(view);
        // Only the container's children are replaced; the container and the bars stay. A scroll
        // request still waiting also survives and is tried against the new page when it is
        // arranged.
        FrameDestroyChildren(container);
        MakeFrame(container, 0, *static_cast<const CtlViewFrameRecord*>(in));
        Rearrange(view);
        return true;
    }
    case CTL_VIEW_MSG_SHOW_HEADER: {
        const uint32_t header = FrameGetChild(view, CTL_VIEW_CHILD_HEADER);
        ASSERTMSG(header, "headerId");
        FrameShow(header, CtlMsgUnsigned(in) != 0);
        Rearrange(view);
        return true;
    }
    default: return false;
    }
}

}  // namespace

// Sits between the view and the page. Notifications from the page would stop at this frame, so it
// sends the custom ones again under its own id, and the view then does the same towards its
// parent.
void CtlViewContainerProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameSetMouseInput(hdr->frameId, 0);
        FrameSetScrollPos(hdr->frameId, Coord2f{0, 0});
        return;
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Notifications the container sent itself are left out, so that it does not relay its own
        // relays.
        if (r->notifyId >= FRAME_NOTIFY_EX && r->frameId != hdr->frameId)
            FrameNotify(hdr->frameId, r->notifyId, r->value, r->data);
        return;
    }
    case FRAME_MSG_ARRANGE: return;  // the view places the page
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// Message entry of the view. Create makes the state, the container and optionally the first page;
// created adds the bars. After that, layout goes to Arrange and Measure, bar notifications to
// BarNotify, and custom messages to HandleOwn and then the page. Cases that break, rather than
// return, also get the default handling.
void CtlViewBaseProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t view = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERTMSG(!((hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_LEFT) && (hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_RIGHT)),
                  "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_LEFT) && FrameTestStyles(m_frame, "
                  "CTL_VIEW_STYLE_SCROLL_ON_RIGHT))");
        ASSERTMSG(!((hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && (hdr->styles & CTL_VIEW_STYLE_SCROLL_ON_TOP)),
                  "!(FrameTestStyles(m_frame, CTL_VIEW_STYLE_SCROLL_ON_BOTTOM) && FrameTestStyles(m_frame, "
                  "CTL_VIEW_STYLE_SCROLL_ON_TOP))");
        auto* obj = CtlMsgCreateObject<CtlViewObj>(hdr);
        obj->m_frameId = view;
        FrameSetMouseInput(view, VIEW_MOUSE_INPUT);
        const uint32_t container = FrameCreate(view, CHILD_PLACED, CTL_VIEW_CHILD_CONTAINER, CtlViewContainerProc,
                                               nullptr);
        // Without this subscription the case below that sets the bars' hover flag would not see
        // the mouse move between frames.
        FrameSubscribeMsg(view, FRAME_MSG_MOUSE_FOCUS_MOVED);
        // The creation data is a pointer to the caller's parameter, hence the extra step. A null
        // parameter leaves the view without a page until one is set.
        const void* param = in ? *static_cast<void* const*>(in) : nullptr;
        if (param && container) {
            FrameDestroyChildren(container);
            MakeFrame(container, 0, *static_cast<const CtlViewFrameRecord*>(param));
        }
        return;
    }
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlViewObj>(hdr);
        return;
    default: break;
    }
    // Read only after create and destroy are dealt with, since those two fill and release this
    // slot.
    auto* obj = static_cast<CtlViewObj*>(*hdr->param);
    ASSERTMSG(obj, "ptr");
    switch (hdr->msgId) {
    case FRAME_MSG_CREATED: {
        FrameProc scrollProc = CtlScrollLookProc;
        // The view asks itself, so a procedure layered over this one can supply another look for
        // the bars. If none answers, the default set above is used.
        FrameSendMsg(view, CTL_VIEW_MSG_QUERY_SCROLL_PROC, nullptr, &scrollProc);
        if (FrameIsValid(view) && Has(view, CTL_VIEW_HSCROLL_STYLES)) {
            const uint32_t bar =
                FrameCreate(view, CHILD_PLACED | CTL_SCROLL_STYLE_HORIZONTAL, CTL_VIEW_CHILD_HSCROLL, scrollProc, nullptr);
            // Bars start hidden; Arrange shows them once the page size is known.
            if (bar)
                FrameShow(bar, false);
        }
        if (FrameIsValid(view) && Has(view, CTL_VIEW_VSCROLL_STYLES)) {
            const uint32_t bar = FrameCreate(view, CHILD_PLACED, CTL_VIEW_CHILD_VSCROLL, scrollProc, nullptr);
            if (bar)
                FrameShow(bar, false);
        }
        break;
    }
    case FRAME_MSG_ENABLE:
        if (const uint32_t page = Page(view))
            FrameEnable(page, FrameIsEnabled(view));
        break;
    case FRAME_MSG_MOUSE_WHEEL: {
        // The wheel drives the vertical bar, and the horizontal one only when there is no vertical
        // bar.
        uint32_t bar = FrameGetChild(view, CTL_VIEW_CHILD_VSCROLL);
        if (!bar)
            bar = FrameGetChild(view, CTL_VIEW_CHILD_HSCROLL);
        if (bar) {
            // For wheel messages the button field holds the signed movement. Zero or negative
            // scrolls towards the end, positive towards the start.
            const int32_t delta = static_cast<int32_t>(static_cast<const FrameMouseRecord*>(in)->button);
            const int32_t step = static_cast<int32_t>(obj->m_lineStep);
            CtlScrollSetPosition(bar, CtlScrollGetPosition(bar) + (delta < 1 ? step : -step), false);
        }
        return;
    }
    case FRAME_MSG_NOTIFY: {
        const auto* r = static_cast<const FrameNotifyRecord*>(in);
        // Only direct children are handled here. The view's own notifications are excluded as
        // well, so those it relays are not relayed twice.
        if (r->frameId == view || FrameGetParent(r->frameId) != view)
            break;
        if (r->childCode == CTL_VIEW_CHILD_HSCROLL || r->childCode == CTL_VIEW_CHILD_VSCROLL) {
            // Bar notifications end here; the parent learns of scrolling through the notification
            // ApplyOffsets sends.
            BarNotify(obj, r);
            return;
        }
        if (r->childCode == CTL_VIEW_CHILD_CONTAINER && r->notifyId >= FRAME_NOTIFY_EX) {
            FrameNotify(view, r->notifyId, r->value, r->data);
            return;
        }
        break;
    }
    case FRAME_MSG_ARRANGE: Arrange(obj, static_cast<const FrameArrangeRecord*>(in)); return;
    case FRAME_MSG_MEASURE:
        // The default handling runs first so that Measure has the last word on the native size.
        FrameDefaultProc(hdr, in, out);
        if (FrameIsValid(view))
            Measure(obj, static_cast<FrameMeasureRecord*>(in));
        return;
    case FRAME_MSG_MOUSE_FOCUS_MOVED: {
        const auto* r = static_cast<const FrameFocusMovedRecord*>(in);
        const bool now = r->newId && FrameIsValid(r->newId) && FrameIsAncestor(view, r->newId);
        const bool was = r->oldId && FrameIsValid(r->oldId) && FrameIsAncestor(view, r->oldId);
        // Nothing changes while the mouse moves between frames inside the view; the flag is
        // switched only on entering or leaving it as a whole.
        if (now != was)
            for (uint32_t code : {CTL_VIEW_CHILD_HSCROLL, CTL_VIEW_CHILD_VSCROLL})
                if (const uint32_t bar = FrameGetChild(view, code))
                    CtlScrollSetHoverFlag(bar, now);
        break;
    }
    case FRAME_MSG_FOCUS:
        // Focus is handed to the page when there is one, so the view itself does not keep it.
        if (const uint32_t page = Page(view)) {
            FrameSendMsg(page, hdr->msgId, in, out);
            return;
        }
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX) {
            if (HandleOwn(obj, hdr->msgId, in, out))
                return;
            // Custom messages the view does not know go to the page, so callers can address the
            // page's control through the view.
            if (const uint32_t page = Page(view)) {
                FrameSendMsg(page, hdr->msgId, in, out);
                return;
            }
        }
        break;
    }
    FrameDefaultProc(hdr, in, out);
}

// ---- wrappers ----

uint32_t CtlViewGetPageFrame(uint32_t view) {
    // Stays 0 if nothing answers, which reads as no page.
    uint32_t page = 0;
    FrameSendMsg(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
}
CtlViewScrollData CtlViewGetScrollData(uint32_t view) {
    CtlViewScrollData data{0, 0, 0, 0, 0};
    FrameSendMsg(view, CTL_VIEW_MSG_GET_VSCROLL_DATA, nullptr, &data);
    return data;
}
CtlViewScrollData CtlViewGetHScrollData(uint32_t view) {
    CtlViewScrollData data{0, 0, 0, 0, 0};
    FrameSendMsg(view, CTL_VIEW_MSG_GET_HSCROLL_DATA, nullptr, &data);
    return data;
}
uint32_t CtlViewFromPage(uint32_t page) {
    // Two steps up, because the container lies between the page and the view.
    const uint32_t view = FrameGetParent(FrameGetParent(page));
    ASSERTMSG(view && FrameHasClass(view, CtlViewBaseProc), "FrameHasClass(viewFrameId, CtlViewBaseProc)");
    return view;
}
void CtlViewScrollToRect(uint32_t view, const Rect2f& rect) {
    // The cast only satisfies the message signature; the view's handler copies the rectangle and
    // does not write to it.
    FrameSendMsg(view, CTL_VIEW_MSG_SCROLL_TO_RECT, const_cast<Rect2f*>(&rect), nullptr);
}
void CtlViewSetLineStep(uint32_t view, uint32_t step) {
    // The number itself travels in the pointer argument and is unpacked by CtlMsgUnsigned, so
    // nothing is pointed to.
    FrameSendMsg(view, CTL_VIEW_MSG_SET_LINE_STEP, CtlMsgValue(step), nullptr);
}
void CtlViewSetPageContent(uint32_t view, uint32_t styles, FrameProc proc, void* param) {
    // The record is needed only while the message is handled, but param is passed on to the page's
    // procedure, which decides how long it must stay valid.
    CtlViewFrameRecord record{styles, proc, param};
    FrameSendMsg(view, CTL_VIEW_MSG_SET_PAGE, &record, nullptr);
}
void CtlViewSetVTail(uint32_t view, uint32_t tail) {
    FrameSendMsg(view, CTL_VIEW_MSG_SET_VTAIL, CtlMsgValue(tail), nullptr);
}
void CtlViewSetHTail(uint32_t view, uint32_t tail) {
    FrameSendMsg(view, CTL_VIEW_MSG_SET_HTAIL, CtlMsgValue(tail), nullptr);
}
void CtlViewSetVScrollPos(uint32_t view, int32_t position, bool immediate) {
    CtlViewSetVScrollPosEx(view, position, immediate, false);
}
// With percent set, position is 0 to 100 of the range and is centred in the view. A target that
// cannot be reached yet is remembered by the view and replaces an earlier waiting one.
void CtlViewSetVScrollPosEx(uint32_t view, int32_t position, bool immediate, bool percent) {
    CtlViewScrollRequest request{position, immediate ? 1u : 0u, percent ? 1u : 0u};
    FrameSendMsg(view, CTL_VIEW_MSG_SET_VSCROLL, &request, nullptr);
}
