// Placement: placement records turned into screen rectangles once per
// update, measures cached per maximum size, clipping, and the margins
// functions that dock frames inside a rectangle.

#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Frame/FrameInt.h"

namespace {

// Keeps the frames' screen rectangles and clips in step with their placement records. Setters
// store a record and queue the frame; FramePlaceWork takes frames from the head, computes each
// rectangle from the parent's, measuring where an extent is 0, and Apply stores it, queues the
// children on a change and sends the arrange and moved messages. Parents have to be placed before
// their children. The y axis points up, so y0 is the bottom edge. Handlers may destroy the frame
// they are called for, hence the FrameMsgAlive tests. The margins functions compute a place inside
// a rectangle and can shrink it for the next frame.
constexpr float UNLIMITED = 100000.0f;
// Differences up to this size count as no change, so rounding noise does not send the whole
// subtree through the queue again.
constexpr float CHANGE_TOLERANCE = 0.1f;

// The link is a member of the frame, so a frame is in the queue at most once.
TList<Frame> s_queue(offsetof(Frame, queueLink));
float s_uiWidth, s_uiHeight;

bool RectIsValid(const Rect2f& r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }
bool InPosRange(float v) { return v >= -SIZE_LIMIT && v <= SIZE_LIMIT; }
bool InSizeRange(float v) { return v >= 0 && v <= SIZE_LIMIT; }
Rect2f ScreenRect() { return Rect2f{0, 0, s_uiWidth, s_uiHeight}; }
float Width(const Rect2f& r) { return r.x1 - r.x0; }
float Height(const Rect2f& r) { return r.y1 - r.y0; }
bool IsTop(const Frame* frame) { return frame->styles & FRAME_STYLES_TOP; }

// Written as a negated comparison so that a NaN on either side counts as a difference.
bool Differs(float a, float b) { return !(std::fabs(a - b) <= CHANGE_TOLERANCE); }
bool RectDiffers(const Rect2f& a, const Rect2f& b) {
    return Differs(a.x0, b.x0) || Differs(a.y0, b.y0) || Differs(a.x1, b.x1) || Differs(a.y1, b.y1);
}

// To the nearest 1/128: 10.004 becomes 1281 / 128 = 10.0078125.
float Round128(float v) { return std::floor(v * 128.0f + 0.5f) / 128.0f; }

// One axis of the placement table: flags of the low and high anchor. The
// two ends come back as values: written through pointers into the rectangle
// they were read back wider than they were written, a stall per call.
struct AxisSpan {
    float v0, v1;
};
[[gnu::always_inline]] inline AxisSpan PlaceAxis(bool low, bool high, float size, float a, float b) {
    float v0, v1;
    // For a size of 200 with a = 10 and b = 30, both anchors give 10 to 170, the low one alone 10
    // to 30, and none 90 to 130, measured outward from the middle. The high anchor alone measures
    // both ends inward from the high edge, so a is the larger there: a = 50 and b = 10 give 150 to
    // 190.
    if (low && high) {
        v0 = a;
        // The larger, or the one that is a number (as fmax, without its call).
        const float end = size - b;
        v1 = (end > a || a != a) ? end : a;
    } else if (low) {
        v0 = a;
        v1 = b;
    } else if (high) {
        v0 = size - a;
        v1 = size - b;
    } else {
        v0 = size / 2 - a;
        v1 = size / 2 + b;
    }
    // Ends that cross collapse onto the high one. The extent is then 0, which ComputeScreenRect
    // takes as a request to measure.
    if (v0 > v1)
        v0 = v1;
    return {v0, v1};
}

Coord2f ParentSize(const Frame* frame) {
    if (!frame->parent)
        return Coord2f{s_uiWidth, s_uiHeight};
    const Rect2f& s = frame->parent->screen;
    return Coord2f{Width(s), Height(s)};
}

// In line where it is used: measured on every typed character and every
// placement, and returned through memory otherwise.
[[gnu::always_inline]] inline Rect2f RelativeRect(const Frame* frame) {
    const Coord2f size = ParentSize(frame);
    if (!frame->parent || (frame->styles & FRAME_STYLE_FILL_PARENT))
        return Rect2f{0, 0, size.x, size.y};
    // Flags 1 and 4 anchor the left and right edges, 2 and 8 the bottom and top. The result is
    // relative to the parent's lower left corner and leaves out its scroll.
    const FramePosition& p = frame->position;
    const AxisSpan x = PlaceAxis(p.flags & 1, p.flags & 4, size.x, p.left, p.right);
    const AxisSpan y = PlaceAxis(p.flags & 2, p.flags & 8, size.y, p.bottom, p.top);
    return Rect2f{x.v0, y.v0, x.v1, y.v1};
}

// Direct children only: each one queues its own children when Apply finds that it changed.
void QueueChildren(Frame* frame) {
    for (Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        FramePlaceQueue(child);
}

void SetPlacement(Frame* frame, const FramePosition& position) {
    frame->position = position;
    FramePlaceQueue(frame);
}

void CheckPos(Coord2f pos) {
    ASSERTMSG(InPosRange(pos.x), "MathInRangeFirstLast(pos.x, -SIZE_LIMIT, SIZE_LIMIT)");
    ASSERTMSG(InPosRange(pos.y), "MathInRangeFirstLast(pos.y, -SIZE_LIMIT, SIZE_LIMIT)");
}

void CheckSize(Coord2f size) {
    ASSERTMSG(InSizeRange(size.x), "MathInRangeFirstLast(size.x, 0, SIZE_LIMIT)");
    ASSERTMSG(InSizeRange(size.y), "MathInRangeFirstLast(size.y, 0, SIZE_LIMIT)");
}

bool Overlaps(const Rect2f& a, const Rect2f& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Rectangle R of a pop-up or tooltip kept inside the screen, then offered
// to the frame (message 51).
Rect2f AdjustTop(Frame* frame, const Rect2f& requested) {
    Rect2f r = requested;
    // A rectangle wider than the screen is cut to it; any other is shifted with its width kept. On
    // a screen 1000 wide, -20 to 80 becomes 0 to 100 and 950 to 1050 becomes 900 to 1000. The
    // height follows the same rule.
    if (Width(r) > s_uiWidth) {
        r.x0 = 0;
        r.x1 = s_uiWidth;
    } else if (r.x0 < 0) {
        r.x1 -= r.x0;
        r.x0 = 0;
    } else if (r.x1 > s_uiWidth) {
        r.x0 -= r.x1 - s_uiWidth;
        r.x1 = s_uiWidth;
    }
    if (Height(r) > s_uiHeight) {
        r.y0 = 0;
        r.y1 = s_uiHeight;
    } else if (r.y0 < 0) {
        r.y1 -= r.y0;
        r.y0 = 0;
    } else if (r.y1 > s_uiHeight) {
        r.y0 -= r.y1 - s_uiHeight;
        r.y1 = s_uiHeight;
    }
    // The handler sees the rectangle as first requested and can overwrite the adjusted one through
    // the pointer; what it leaves there is not fitted to the screen again.
    FramePlaceAdjustRecord record{ScreenRect(), requested, &r};
    FrameMsgSend(frame, FRAME_MSG_PLACE_ADJUST, &record, nullptr);
    return r;
}

void Apply(Frame* frame, Rect2f r) {
    if (IsTop(frame)) {
        r = AdjustTop(frame, r);
        if (!FrameMsgAlive(frame))
            return;
    }
    // A change within the tolerance leaves the stored rectangle as it was, and the next call
    // compares with that same rectangle, so a slow drift adds up until it counts as a move.
    const Rect2f old = frame->screen;
    const bool moved = RectDiffers(r, old);
    const bool sizeChanged = moved && (Differs(Width(r), Width(old)) || Differs(Height(r), Height(old)));
    if (moved)
        frame->screen = r;

    // Clips narrow from parent to child, but the root and the top frames start afresh from the
    // whole screen.
    const Rect2f parentClip = (!frame->parent || IsTop(frame)) ? ScreenRect() : frame->parent->clip;
    const bool clippedOut = !Overlaps(frame->screen, parentClip);
    // The same call serves both directions, because it is made only when the stored bit disagrees
    // with the new result.
    if (clippedOut != ((frame->state & FRAME_STATE_CLIPPED_OUT) != 0)) {
        FrameStateChange(frame, 0, 0, FRAME_STATE_CLIPPED_OUT);
        if (!FrameMsgAlive(frame))
            return;
    }
    Rect2f clip = parentClip;
    // The clip is cut down to the frame's own rectangle. The outer fmax keeps the high edges from
    // falling below the low ones, so a frame wholly outside gets an empty clip and not an inverted
    // one.
    if (frame->state & FRAME_STATE_CLIPS_CHILDREN) {
        clip.x0 = std::fmax(clip.x0, frame->screen.x0);
        clip.y0 = std::fmax(clip.y0, frame->screen.y0);
        clip.x1 = std::fmax(std::fmin(clip.x1, frame->screen.x1), clip.x0);
        clip.y1 = std::fmax(std::fmin(clip.y1, frame->screen.y1), clip.y0);
    }
    const bool clipChanged = RectDiffers(clip, frame->clip);
    if (clipChanged) {
        frame->clip = clip;
        FrCachePickChanged();  // the children's picking area
    }

    // The children's rectangles and clips derive from these two. They are only queued here, and
    // the loop in FramePlaceWork reaches them after this frame has been marked as placed.
    if (moved || clipChanged)
        QueueChildren(frame);
    // A new size queues the content, while a move or a new clip alone only sets its transforms.
    if (sizeChanged)
        FrameContentQueue(frame);
    else if (moved || clipChanged)
        FrameContentSetTransforms(frame);
    if (clipChanged)
        FrCacheResetCommands();
    const float width = Width(frame->screen), height = Height(frame->screen);
    // Runs for a new size or when FramePlaceInvalidateArrange asked for it. The bit is cleared
    // before the message, so a request made by the handler itself stays set for another pass.
    if (sizeChanged || (frame->state & FRAME_STATE_ARRANGE_QUEUED)) {
        frame->state &= ~FRAME_STATE_ARRANGE_QUEUED;
        FrameArrangeRecord record{width, height, Rect2f{0, 0, width, height}};
        FrameMsgSend(frame, FRAME_MSG_ARRANGE, &record, nullptr);
        if (!FrameMsgAlive(frame))
            return;
    }
    // The first placement is reported even when the rectangle did not change, because
    // FramePlaceWork sets the placed bit only after this returns. The position is relative to the
    // parent's lower left corner.
    if (frame->parent && (moved || !(frame->state & FRAME_STATE_PLACED))) {
        const Rect2f& p = frame->parent->screen;
        FrameMovedRecord record{frame->screen.x0 - p.x0, frame->screen.y0 - p.y0, width, height, Width(p), Height(p)};
        FrameMsgSend(frame, FRAME_MSG_MOVED, &record, nullptr);
    }
}

// The screen rectangle of a queued frame; false when the frame died while
// it was measured.
bool ComputeScreenRect(Frame* frame, Rect2f* out) {
    Frame* parent = frame->parent;
    if (!parent) {
        *out = ScreenRect();
        return true;
    }
    const float scrollX = static_cast<float>(parent->scroll[0]);
    const float scrollY = static_cast<float>(parent->scroll[1]);
    // A filling frame takes the parent's rectangle, shifted by the scroll, and is not measured.
    if (frame->styles & FRAME_STYLE_FILL_PARENT) {
        const Rect2f& s = parent->screen;
        *out = Rect2f{s.x0 + scrollX, s.y0 + scrollY, s.x1 + scrollX, s.y1 + scrollY};
        return true;
    }
    Rect2f r = RelativeRect(frame);
    float w = Width(r), h = Height(r);
    // An extent of 0 asks for the native size. The known extent is passed as the limit and the
    // screen size stands in for the other, so a frame 300 wide without a height is measured within
    // 300 by the screen's height.
    if (w == 0 || h == 0) {
        const Coord2f native = FrameMeasure(frame->frameId, Coord2f{w ? w : s_uiWidth, h ? h : s_uiHeight});
        if (!FrameMsgAlive(frame))
            return false;
        if (w == 0) {
            w = native.x;
            // The measured size grows away from the anchored edge: with the right anchor set x1
            // holds and x0 moves left, otherwise x0 holds. The height below works the same way
            // with the top anchor.
            if (frame->position.flags & 4)
                r.x0 = r.x1 - w;
            else
                r.x1 = r.x0 + w;
        }
        if (h == 0) {
            h = native.y;
            if (frame->position.flags & 8)
                r.y0 = r.y1 - h;
            else
                r.y1 = r.y0 + h;
        }
    }
    // The tooltip follows the pointer, next to the frame it belongs to.
    if (FrameCursorPlaceTooltip(frame, parent->screen, Coord2f{w, h}, out)) {
        *out = Rect2f{Round128(out->x0), Round128(out->y0), Round128(out->x1), Round128(out->y1)};
        return true;
    }
    Coord2f origin;
    // The low offsets subtracted here are added back below, so they cancel out: a frame 400 wide
    // on a screen 1920 wide starts at 960 - 200 = 760 whatever its record says.
    if (frame->styles & FRAME_STYLE_SCREEN_CENTER) {
        origin = Coord2f{s_uiWidth / 2 - w / 2 - r.x0, s_uiHeight / 2 - h / 2 - r.y0};
    } else {
        origin = Coord2f{parent->screen.x0 + scrollX, parent->screen.y0 + scrollY};
    }
    *out = Rect2f{Round128(origin.x + r.x0), Round128(origin.y + r.y0), Round128(origin.x + r.x1),
                  Round128(origin.y + r.y1)};
    ASSERTMSG(RectIsValid(*out), "MathRectIsValid(rect)");
    return true;
}

// Queues a parent before its children, the order that FramePlaceWork needs.
void ResetSubtree(Frame* frame) {
    frame->state &= ~FRAME_STATE_PLACED;
    frame->clip = Rect2f{0, 0, 0, 0};
    FrCachePickChanged();
    frame->screen = Rect2f{0, 0, 0, 0};
    // Empties the measure cache: FrameMeasure turns a limit of 0 into UNLIMITED before it
    // compares, so no request matches this.
    frame->measureMax = Coord2f{0, 0};
    frame->measureNative = Coord2f{0, 0};
    FramePlaceQueue(frame);
    for (Frame* child = frame->childList.Head(); child; child = frame->childList.Next(child))
        ResetSubtree(child);
}

Coord2f Occupy(Coord2f* occupied) {
    ASSERT(occupied);
    return *occupied;
}

}  // namespace

// ---- queue ----

// A frame queued last stays where it is: queuing moves a frame to the end.
void FramePlaceQueue(Frame* frame) {
    if (s_queue.Tail() != frame)
        s_queue.InsertTail(frame);
}
void FramePlaceUnqueue(Frame* frame) { frame->queueLink.Unlink(); }

void FramePlaceWork() {
    while (Frame* frame = s_queue.Head()) {
        // Unlinked before the work, so a handler that changes this frame's placement can queue it
        // again for the same loop.
        s_queue.Unlink(frame);
        // A child that comes up before its parent is placed is dropped; the parent queues it again
        // when its own rectangle or clip changes.
        if (frame->parent && !(frame->parent->state & FRAME_STATE_PLACED))
            continue;
        Rect2f r;
        if (!ComputeScreenRect(frame, &r))
            continue;
        Apply(frame, r);
        if (FrameMsgAlive(frame))
            frame->state |= FRAME_STATE_PLACED;
    }
}

void FramePlaceAll() { ResetSubtree(FrameGetRoot()); }

void FramePlaceReset() { s_queue.UnlinkAll(); }

// Stores the size only: frames already placed keep their rectangles until they are queued again,
// as FramePlaceAll does for the whole tree.
void FramePlaceSetScreen(float uiWidth, float uiHeight) {
    s_uiWidth = uiWidth;
    s_uiHeight = uiHeight;
    FrCachePickChanged();  // the top frames' picking area
}

Coord2f FrameGetScreenSize() { return Coord2f{s_uiWidth, s_uiHeight}; }

// ---- placement setters ----

void FrameSetPosSize(uint32_t frameId, Coord2f pos, Coord2f size) {
    Frame* frame = FrameFromId(frameId);
    CheckPos(pos);
    CheckSize(size);
    // Flags 3 anchor the left and bottom edges, so the offsets are plain coordinates in the
    // parent: position 10 with size 50 stores 10 and 60. A size of 0 stores equal ends, and the
    // frame is measured.
    SetPlacement(frame, FramePosition{3, pos.x, pos.y, pos.x + size.x, pos.y + size.y});
}

void FrameSetRect(uint32_t frameId, const Rect2f& rect) {
    FrameCheckRect(rect);
    FrameSetPosSize(frameId, Coord2f{rect.x0, rect.y0}, Coord2f{rect.x1 - rect.x0, rect.y1 - rect.y0});
}

void FrameSetPos(uint32_t frameId, Coord2f pos) {
    Frame* frame = FrameFromId(frameId);
    CheckPos(pos);
    // The size comes from the placement record. An extent that was left to measuring is 0 here and
    // stays so, while one that followed the parent through two anchors becomes fixed.
    const Rect2f r = RelativeRect(frame);
    SetPlacement(frame, FramePosition{3, pos.x, pos.y, pos.x + Width(r), pos.y + Height(r)});
}

void FrameSetPlacement(uint32_t frameId, const FramePosition& position) {
    Frame* frame = FrameFromId(frameId);
    ASSERTMSG(position.left <= position.right, "position.left <= position.right");
    ASSERTMSG(position.bottom <= position.top, "position.bottom <= position.top");
    ASSERTMSG(InPosRange(position.left) && InPosRange(position.right) && InPosRange(position.bottom) &&
                  InPosRange(position.top),
              "MathInRangeFirstLast(position, -SIZE_LIMIT, SIZE_LIMIT)");
    SetPlacement(frame, position);
}

void FrameGetPlacement(uint32_t frameId, FramePosition* position) {
    const Frame* frame = FrameFromId(frameId);
    ASSERT(position);
    *position = frame->position;
}

// Computed from the record and the parent's present size, so it shows a setter's effect at once,
// but an extent left to measuring reads as 0. FrameGetScreenRect returns what the last placement
// stored.
Rect2f FrameGetRect(uint32_t frameId) { return RelativeRect(FrameFromId(frameId)); }
Rect2f FrameGetScreenRect(uint32_t frameId) { return FrameFromId(frameId)->screen; }

Coord2f FrameGetPos(uint32_t frameId) {
    const Rect2f r = FrameGetRect(frameId);
    return Coord2f{r.x0, r.y0};
}

Coord2f FrameGetSize(uint32_t frameId) {
    const Rect2f r = FrameGetRect(frameId);
    ASSERTMSG(RectIsValid(r), "MathRectIsValid(rect)");
    return Coord2f{Width(r), Height(r)};
}

void FrameSetScrollPos(uint32_t frameId, Coord2f pos) {
    Frame* frame = FrameFromId(frameId);
    // Scroll is kept in whole units; in the default rounding mode halves go to the even number, so
    // 2.5 gives 2.
    frame->scroll[0] = static_cast<int32_t>(std::nearbyint(pos.x));
    frame->scroll[1] = static_cast<int32_t>(std::nearbyint(pos.y));
    // The first scroll turns clipping on, and the frame is queued so that Apply can narrow its
    // clip to its rectangle.
    if (!(frame->state & FRAME_STATE_CLIPS_CHILDREN)) {
        FrameStateChange(frame, FRAME_STATE_CLIPS_CHILDREN, 0, 0);
        FramePlaceQueue(frame);
    }
    // ComputeScreenRect adds the scroll to the children's rectangles and not to the frame's own,
    // so it is the children that need placing again.
    QueueChildren(frame);
    FrameContentQueue(frame);
}

void FrameSetPosTopLeft(uint32_t frameId, Coord2f pos) {
    Frame* frame = FrameFromId(frameId);
    CheckPos(pos);
    const Rect2f r = RelativeRect(frame);
    // Flags 1 and 8 anchor left and top, and both vertical offsets count down from the parent's
    // top edge: pos.y = 10 with a height of 30 stores a bottom of 40 and a top of 10.
    SetPlacement(frame, FramePosition{1 | 8, pos.x, pos.y + Height(r), pos.x + Width(r), pos.y});
}

Coord2f FrameGetPosTopLeft(uint32_t frameId) {
    const Frame* frame = FrameFromId(frameId);
    // Uses the placed rectangles, so unlike FrameGetPos the result includes scroll and rounding
    // and follows a setter only after the next placement.
    const Rect2f p = frame->parent ? frame->parent->screen : ScreenRect();
    return Coord2f{frame->screen.x0 - p.x0, p.y1 - frame->screen.y1};
}

namespace {
// One axis of a resize: offsets a (low edge) and b (high edge).
void ResizeAxis(bool low, bool high, float size, float* a, float* b) {
    // Between two anchors the extent follows from the parent's size, so a resize leaves the
    // offsets alone.
    if (low && high)
        return;
    if (low) {
        *b = *a + size;
    } else if (high) {
        *a = *b + size;  // both measured inward from the high edge
    } else {
        // Example: a = 50 and b = 70 put the centre 10 above the parent's; a size of 40 then gives
        // a = 10 and b = 30, with the centre still at 10.
        const float centre = (*b - *a) / 2;  // the centre's offset from the parent's centre
        *a = size / 2 - centre;
        *b = size / 2 + centre;
    }
}
}  // namespace

void FrameResize(uint32_t frameId, Coord2f size) {
    Frame* frame = FrameFromId(frameId);
    FramePosition p = frame->position;
    // The size is kept at 1 or more, because 0 would turn the frame into one that is measured.
    ResizeAxis(p.flags & 1, p.flags & 4, std::fmax(size.x, 1.0f), &p.left, &p.right);
    ResizeAxis(p.flags & 2, p.flags & 8, std::fmax(size.y, 1.0f), &p.bottom, &p.top);
    SetPlacement(frame, p);
}

// ---- measure and arrange ----

Coord2f FrameMeasure(uint32_t frameId, Coord2f maxDims) {
    Frame* frame = FrameFromId(frameId);
    // A limit of 0 or less stands for no limit.
    const Coord2f max{maxDims.x > 0 ? maxDims.x : UNLIMITED, maxDims.y > 0 ? maxDims.y : UNLIMITED};
    // Only the result for the last limits is kept, so callers that alternate between two limits
    // send the message each time.
    if (max.x == frame->measureMax.x && max.y == frame->measureMax.y)
        return frame->measureNative;
    Coord2f native{0, 0};
    FrameMeasureRecord record{max.x, max.y, &native};
    FrameMsgSend(frame, FRAME_MSG_MEASURE, &record, nullptr);
    // The handler destroyed the frame: the size is 0 and nothing is cached.
    if (!FrameMsgAlive(frame))
        return Coord2f{0, 0};
    ASSERTMSG(native.x >= 0, "nativeSize.x >= 0");
    ASSERTMSG(native.y >= 0, "nativeSize.y >= 0");
    frame->measureMax = max;
    frame->measureNative = native;
    return native;
}

Coord2f FrameGetNativeSize(uint32_t frameId) { return FrameMeasure(frameId, Coord2f{0, 0}); }
Coord2f FrameMeasureOrZero(uint32_t frameId, Coord2f maxDims) {
    return frameId ? FrameMeasure(frameId, maxDims) : Coord2f{0, 0};
}
Coord2f FrameGetNativeSizeOrZero(uint32_t frameId) { return frameId ? FrameGetNativeSize(frameId) : Coord2f{0, 0}; }
// A hidden frame, or id 0, counts as size 0, so a caller that adds up sizes reserves no room for
// it.
Coord2f FrameMeasureShown(uint32_t frameId, Coord2f maxDims) {
    return frameId && FrameIsShown(frameId) ? FrameMeasure(frameId, maxDims) : Coord2f{0, 0};
}
Coord2f FrameGetShownNativeSize(uint32_t frameId) {
    return frameId && FrameIsShown(frameId) ? FrameGetNativeSize(frameId) : Coord2f{0, 0};
}

void FramePlaceInvalidateMeasure(Frame* frame) {
    // Empties the cache here and goes on up the tree as long as a frame's style says that its
    // parent's measure depends on it.
    frame->measureMax = Coord2f{0, 0};
    if (Frame* parent = frame->parent) {
        if (frame->styles & FRAME_STYLE_PARENT_MEASURES)
            FramePlaceInvalidateMeasure(parent);
        if (frame->styles & FRAME_STYLE_PARENT_ARRANGES)
            FramePlaceInvalidateArrange(parent);
    }
    // Only a frame with an extent of 0 takes its rectangle from the measure; one with both extents
    // given needs no new placement.
    const Rect2f r = RelativeRect(frame);
    if (Width(r) == 0 || Height(r) == 0)
        FramePlaceQueue(frame);
}

void FramePlaceInvalidateArrange(Frame* frame) {
    // The bit makes Apply send the arrange message even though the size is unchanged.
    frame->state |= FRAME_STATE_ARRANGE_QUEUED;
    FramePlaceQueue(frame);
}

void FrameInvalidateMeasure(uint32_t frameId) { FramePlaceInvalidateMeasure(FrameFromId(frameId)); }
void FrameInvalidateArrange(uint32_t frameId) { FramePlaceInvalidateArrange(FrameFromId(frameId)); }

// ---- margins ----

namespace {

struct MarginsResult {
    float x, y, width, height;
};

// Fill takes the rectangle's whole extent, so a side or a fixed size beside it would contradict
// it. Fixed, minimum and maximum read the same width or height from the params, which is why fixed
// excludes the other two.
void CheckMarginsFlags(uint32_t flags, uint32_t mask) {
    using P = FrameMarginsParams;
    ASSERTMSG(!((flags & FRAME_MARGINS_PLACE_LEFT) && (flags & FRAME_MARGINS_PLACE_RIGHT)),
              "!((marginsFlags & FRAME_MARGINS_PLACE_LEFT) && (marginsFlags & FRAME_MARGINS_PLACE_RIGHT))");
    ASSERTMSG(!((flags & FRAME_MARGINS_PLACE_BOTTOM) && (flags & FRAME_MARGINS_PLACE_TOP)),
              "!((marginsFlags & FRAME_MARGINS_PLACE_BOTTOM) && (marginsFlags & FRAME_MARGINS_PLACE_TOP))");
    ASSERTMSG(!((flags & FRAME_MARGINS_FILL_HORIZONTAL) &&
                ((flags & (FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_RIGHT)) || (mask & P::INPUT_WIDTH_FIXED))),
              "FRAME_MARGINS_FILL_HORIZONTAL may not be combined with left, right or a fixed width");
    ASSERTMSG(!((flags & FRAME_MARGINS_FILL_VERTICAL) &&
                ((flags & (FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_TOP)) || (mask & P::INPUT_HEIGHT_FIXED))),
              "FRAME_MARGINS_FILL_VERTICAL may not be combined with bottom, top or a fixed height");
    ASSERTMSG(!((mask & P::INPUT_WIDTH_FIXED) && (mask & (P::INPUT_WIDTH_MIN | P::INPUT_WIDTH_MAX))),
              "INPUT_WIDTH_FIXED may not be combined with INPUT_WIDTH_MIN or INPUT_WIDTH_MAX");
    ASSERTMSG(!((mask & P::INPUT_HEIGHT_FIXED) && (mask & (P::INPUT_HEIGHT_MIN | P::INPUT_HEIGHT_MAX))),
              "INPUT_HEIGHT_FIXED may not be combined with INPUT_HEIGHT_MIN or INPUT_HEIGHT_MAX");
}

// One axis of the size rule: fill, fixed, at least, or the native size.
float AxisSize(bool fill, float marginsSize, uint32_t mask, uint32_t fixedBit, uint32_t minBit, float given,
               float native) {
    // The order matters: fill, then fixed, then the minimum, so a native 60 with a minimum of 80
    // gives 80. A maximum is not applied here; it only lowers the limit passed to FrameMeasure.
    if (fill)
        return marginsSize;
    if (mask & fixedBit)
        return given;
    if (mask & minBit)
        return std::fmax(native, given);
    return native;
}

// Logs the child code with the inputs and lets the value through; CheckSize asserts the same range
// if the size is applied.
void ReportSize(const Frame* frame, float value, uint32_t flags, uint32_t mask, float native) {
    if (!InSizeRange(value))
        LogPrintfA(LOG_ERROR, "Out of bounds: %u %f %08x %08x %f", frame->childCode, value, flags, mask, native);
}

void ReportPos(const Frame* frame, float value, uint32_t flags, float lo, float hi, float size) {
    if (!InPosRange(value))
        LogPrintfA(LOG_ERROR, "Out of bounds: %u %f %08x (%f %f) %f", frame->childCode, value, flags, lo, hi, size);
}

MarginsResult ComputeMargins(uint32_t frameId, uint32_t flags, Rect2f* margins, FrameMarginsParams* params,
                             bool apply) {
    using P = FrameMarginsParams;
    ASSERT(frameId);
    ASSERT(margins);
    ASSERTMSG(RectIsValid(*margins), "MathRectIsValid(*margins)");
    const uint32_t mask = params ? params->inputMask : 0;
    ASSERTMSG(mask < P::INPUT_ILLEGAL_BIT_FIRST, "params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST");
    CheckMarginsFlags(flags, mask);
    const Frame* frame = FrameFromId(frameId);
    const float givenW = params ? params->width : 0, givenH = params ? params->height : 0;
    const float mwMargins = Width(*margins), mhMargins = Height(*margins);
    // The limits for the measure: the rectangle's extent, or the fixed size in its place, or the
    // smaller of extent and maximum. In margins 200 wide with a maximum of 120, the frame is
    // measured within 120.
    float mw = (mask & P::INPUT_WIDTH_FIXED) ? givenW : mwMargins;
    if (mask & P::INPUT_WIDTH_MAX)
        mw = std::fmin(mw, givenW);
    float mh = (mask & P::INPUT_HEIGHT_FIXED) ? givenH : mhMargins;
    if (mask & P::INPUT_HEIGHT_MAX)
        mh = std::fmin(mh, givenH);
    const bool fillH = flags & FRAME_MARGINS_FILL_HORIZONTAL, fillV = flags & FRAME_MARGINS_FILL_VERTICAL;
    const bool widthKnown = fillH || (mask & P::INPUT_WIDTH_FIXED);
    const bool heightKnown = fillV || (mask & P::INPUT_HEIGHT_FIXED);
    // With both extents known the native size would go unused, so the frame is not measured.
    const Coord2f native = (widthKnown && heightKnown) ? Coord2f{0, 0} : FrameMeasure(frameId, Coord2f{mw, mh});
    MarginsResult out;
    out.width = AxisSize(fillH, mwMargins, mask, P::INPUT_WIDTH_FIXED, P::INPUT_WIDTH_MIN, givenW, native.x);
    out.height = AxisSize(fillV, mhMargins, mask, P::INPUT_HEIGHT_FIXED, P::INPUT_HEIGHT_MIN, givenH, native.y);
    ReportSize(frame, out.width, flags, mask, native.x);
    ReportSize(frame, out.height, flags, mask, native.y);

    // A width of 50 in margins from 0 to 200 gets x = 0 on the left, 150 on the right and 75 in
    // the centre. A side is tested before the centre, so PLACE_CENTER together with a side on one
    // axis centres the frame on the other.
    if (flags & (FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_FILL_HORIZONTAL))
        out.x = margins->x0;
    else if (flags & FRAME_MARGINS_PLACE_RIGHT)
        out.x = margins->x1 - out.width;
    else if (flags & FRAME_MARGINS_PLACE_CENTER)
        out.x = (mwMargins - out.width) * 0.5f + margins->x0;
    else {
        ASSERTMSG(false, "No horizontal placement flags were specified.");
        out.x = margins->x0;
    }
    if (flags & (FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_FILL_VERTICAL))
        out.y = margins->y0;
    else if (flags & FRAME_MARGINS_PLACE_TOP)
        out.y = margins->y1 - out.height;
    else if (flags & FRAME_MARGINS_PLACE_CENTER)
        out.y = (mhMargins - out.height) * 0.5f + margins->y0;
    else {
        ASSERTMSG(false, "No vertical placement flags were specified.");
        out.y = margins->y0;
    }
    ReportPos(frame, out.x, flags, margins->x0, margins->x1, out.width);
    ReportPos(frame, out.y, flags, margins->y0, margins->y1, out.height);

    // Done before the margins are consumed below. Without apply the caller only learns the size
    // and the frame stays where it is.
    if (apply)
        FrameSetPosSize(frameId, Coord2f{out.x, out.y}, Coord2f{out.width, out.height});

    // Takes the used strip off the rectangle so that the next frame docks beside it: a width of 50
    // on the left of 0 to 200 leaves 50 to 200. A filled axis has nothing left and collapses to
    // its middle. A frame that is only centred has no side to take from, and FrameMarginsInset
    // asserts on that.
    if (flags & FRAME_MARGINS_CONSUME_HORIZONTAL) {
        if (fillH)
            margins->x0 = margins->x1 = (margins->x0 + margins->x1) * 0.5f;
        else
            FrameMarginsInset(flags & (FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_RIGHT), margins, out.width);
    }
    if (flags & FRAME_MARGINS_CONSUME_VERTICAL) {
        if (fillV)
            margins->y0 = margins->y1 = (margins->y0 + margins->y1) * 0.5f;
        else
            FrameMarginsInset(flags & (FRAME_MARGINS_PLACE_BOTTOM | FRAME_MARGINS_PLACE_TOP), margins, out.height);
    }
    if (params) {
        params->x = out.x;
        params->y = out.y;
        params->outWidth = out.width;
        params->outHeight = out.height;
    }
    return out;
}

}  // namespace

void FrameSetMargins(uint32_t frameId, uint32_t marginsFlags, Rect2f* margins, FrameMarginsParams* params) {
    ComputeMargins(frameId, marginsFlags, margins, params, true);
}

void FrameSetMarginsOccupy(uint32_t frameId, uint32_t marginsFlags, Rect2f* margins, Coord2f* occupiedDims,
                           FrameMarginsParams* params) {
    ASSERT(margins);
    ASSERT(occupiedDims);
    // Computes and consumes as FrameSetMargins does but does not place the frame, so the same
    // sequence of calls can be used to add up the room that a layout needs.
    const MarginsResult r = ComputeMargins(frameId, marginsFlags, margins, params, false);
    Coord2f occupied = Occupy(occupiedDims);
    // Sizes add up along a consumed axis, and across it the largest counts: rows of 100 by 30 and
    // 120 by 40 with vertical consumption occupy 120 by 70.
    occupied.x = (marginsFlags & FRAME_MARGINS_CONSUME_HORIZONTAL) ? occupied.x + r.width : std::fmax(occupied.x, r.width);
    occupied.y = (marginsFlags & FRAME_MARGINS_CONSUME_VERTICAL) ? occupied.y + r.height : std::fmax(occupied.y, r.height);
    *occupiedDims = occupied;
}

void FrameMarginsInset(uint32_t edgeFlags, Rect2f* margins, float distance) {
    ASSERT(margins);
    ASSERTMSG(edgeFlags & EDGE_FLAGS, "marginsFlags & EDGE_FLAGS");
    // Each edge stops at the opposite one, so an inset larger than the rectangle leaves it empty
    // and not inverted.
    if (edgeFlags & FRAME_MARGINS_PLACE_BOTTOM)
        margins->y0 = std::fmin(margins->y0 + distance, margins->y1);
    if (edgeFlags & FRAME_MARGINS_PLACE_LEFT)
        margins->x0 = std::fmin(margins->x0 + distance, margins->x1);
    if (edgeFlags & FRAME_MARGINS_PLACE_RIGHT)
        margins->x1 = std::fmax(margins->x1 - distance, margins->x0);
    if (edgeFlags & FRAME_MARGINS_PLACE_TOP)
        margins->y1 = std::fmax(margins->y1 - distance, margins->y0);
}

void FrameMarginsInsetOccupy(uint32_t edgeFlags, Rect2f* margins, float distance, Coord2f* occupiedDims) {
    ASSERT(margins);
    ASSERT(occupiedDims);
    const Rect2f before = *margins;
    FrameMarginsInset(edgeFlags, margins, distance);
    // Adds what was really taken and not the distance asked for: an inset of 15 in a rectangle 10
    // wide adds 10.
    occupiedDims->x += Width(before) - Width(*margins);
    occupiedDims->y += Height(before) - Height(*margins);
}

// ---- coordinates ----

Coord2f FrameLocalToScreen(uint32_t frameId, Coord2f point) {
    const Frame* frame = FrameFromId(frameId);
    // Adds the scroll just as ComputeScreenRect does for children, so local points share the
    // children's coordinates.
    return Coord2f{point.x + frame->screen.x0 + static_cast<float>(frame->scroll[0]),
                   point.y + frame->screen.y0 + static_cast<float>(frame->scroll[1])};
}

Coord2f FrameScreenToLocal(uint32_t frameId, Coord2f point) {
    const Frame* frame = FrameFromId(frameId);
    return Coord2f{point.x - frame->screen.x0 - static_cast<float>(frame->scroll[0]),
                   point.y - frame->screen.y0 - static_cast<float>(frame->scroll[1])};
}

Rect2f FrameLocalToScreenRect(uint32_t frameId, const Rect2f& rect) {
    const Coord2f a = FrameLocalToScreen(frameId, Coord2f{rect.x0, rect.y0});
    const Coord2f b = FrameLocalToScreen(frameId, Coord2f{rect.x1, rect.y1});
    return Rect2f{a.x, a.y, b.x, b.y};
}

Rect2f FrameScreenToLocalRect(uint32_t frameId, const Rect2f& rect) {
    const Coord2f a = FrameScreenToLocal(frameId, Coord2f{rect.x0, rect.y0});
    const Coord2f b = FrameScreenToLocal(frameId, Coord2f{rect.x1, rect.y1});
    return Rect2f{a.x, a.y, b.x, b.y};
}

namespace {
// Outward to the pixel grid, with a hundredth of a pixel of tolerance.
Rect2f SnapOutward(const Rect2f& c) {
    // With a pixel size of 1, a low edge at 9.995 gives floor(10.005) = 10 and a high edge at
    // 20.005 gives ceil(19.995) = 20. Without the tolerance such rounding noise would add a whole
    // pixel on each side.
    const float p = FrameGetPixelSize();
    return Rect2f{std::floor(c.x0 / p + 0.01f) * p, std::floor(c.y0 / p + 0.01f) * p,
                  std::ceil(c.x1 / p - 0.01f) * p, std::ceil(c.y1 / p - 0.01f) * p};
}
}  // namespace

Rect2f FrameGetClipRect(uint32_t frameId) { return SnapOutward(FrameFromId(frameId)->clip); }

void FrameDrawSetup(Frame* frame, float nearDist, float farDist, bool clipOrigin) {
    // An off-screen frame's whole rectangle covers its target.
    const Rect2f clip = SnapOutward((frame->state & FRAME_STATE_OFFSCREEN) ? frame->screen : frame->clip);
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    // An empty clip has no extent to project, so the projection stays at identity.
    if (clip.x0 < clip.x1 && clip.y0 < clip.y1) {
        const float rect[4] = {clip.x0, clip.y0, clip.x1, clip.y1};
        GrTransOrtho(GR_TRANSFORM_PROJECTION, rect, nearDist, farDist);
    }
    // The origin is the clip's corner or the frame's own; the latter is snapped to the pixel grid.
    // The scroll is added below, so with the frame's corner local coordinates land where
    // FrameLocalToScreen puts them, apart from the snapping.
    const Coord2f origin = clipOrigin ? Coord2f{clip.x0, clip.y0}
                                      : FrameSnapPointToPixels(Coord2f{frame->screen.x0, frame->screen.y0});
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    const Coord3f offset{origin.x + static_cast<float>(frame->scroll[0]),
                         origin.y + static_cast<float>(frame->scroll[1]), nearDist};
    GrTransTranslate(GR_TRANSFORM_VIEW, &offset);
}

void FrameCheckRect(const Rect2f& rect) {
    ASSERTMSG(RectIsValid(rect), "MathRectIsValid(rect)");
    ASSERTMSG(InPosRange(rect.x0) && InPosRange(rect.y0) && InPosRange(rect.x1) && InPosRange(rect.y1),
              "MathInRangeFirstLast(rect, -SIZE_LIMIT, SIZE_LIMIT)");
}

float FrameSnapToPixels(float length) {
    const float p = FrameGetPixelSize();
    // Rounds up to whole pixels: with a pixel size of 1, 10.3 gives 11, while 10.005 is within the
    // tolerance and gives 10.
    return std::ceil(length / p - 0.01f) * p;
}

Coord2f FrameSnapPointToPixels(Coord2f point) {
    const float p = FrameGetPixelSize();
    // The small bias sends exact halves down: with a pixel size of 1, 10.5 and 11.5 give 10 and
    // 11, where nearbyint alone would pick the even neighbours 10 and 12.
    return Coord2f{std::nearbyint(point.x / p - 0.01f) * p, std::nearbyint(point.y / p - 0.01f) * p};
}

uint32_t FrameHitTest(uint32_t frameId, Coord2f pt) { return FramePlaceHitTest(FrameFromId(frameId), pt); }

uint32_t FramePlaceHitTest(Frame* frame, Coord2f pt) {
    // The same base as in Apply: the parent's clip, or the whole screen for the root and the top
    // frames.
    const Rect2f area = (!frame->parent || IsTop(frame)) ? ScreenRect() : frame->parent->clip;
    // The high edges are excluded, so a point on the border between two adjoining areas belongs to
    // one of them. A NaN coordinate fails the test and gives 0.
    if (!(pt.x >= area.x0 && pt.x < area.x1 && pt.y >= area.y0 && pt.y < area.y1))
        return 0;
    return FramePlaceAskHit(frame, pt);
}
