// The scroll bar's logic and its default look.

#include "Engine/Controls/CtlScroll.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/GrMat.h"

namespace {

// Runs a scroll bar: turns pointer input into notifications to the parent, keeps a clamped
// position, and eases the shown position toward it. Mouse input changes no position itself; the
// parent answers a notification by sending a new position, range or page. Geometry is computed in
// an upright model space, asked from the control's class through the rectangle messages, and
// turned for horizontal bars at the edges. CtlScrollProc holds the logic and state, while
// CtlScrollLookProc builds on it with default rectangles and drawing. Messages can destroy the
// frame, so validity is checked between steps.
constexpr float REPEAT_FIRST = 0.5f;
// Same unit as the elapsed time of FRAME_MSG_UPDATE. A held button notifies at once, again after
// REPEAT_FIRST, then at intervals of at least REPEAT_NEXT.
constexpr float REPEAT_NEXT = 0.1f;
constexpr float QUARTER_TURN = 1.5707964f;
constexpr uint32_t SCROLL_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER | FRAME_MOUSE_WHEEL;

// Where the pointer is while the bar has not seen it: on none of its parts.
constexpr Coord2f POINTER_NOWHERE{-2 * SIZE_LIMIT, -2 * SIZE_LIMIT};

// State of one bar, kept in the class's param slot from create to destroy. Three values describe
// the place: position is the clamped logical one, springTarget is where the easing heads, and
// shown is the fractional value on display.
struct CtlScrollObj {
    uint32_t frameId = 0;
    CtlWidgetLayout layout;
    // In model space, as are the rectangles it is tested against.
    Coord2f pointer = POINTER_NOWHERE;
    // The scrolling logic does not read this flag; it is stored, returned on request, and a change
    // invalidates the frame.
    uint32_t hoverFlag = 0;
    uint32_t hoverAction = CTL_SCROLL_ACTION_NONE;
    // With the initial range of 0 to 0, a page of 1 makes a new bar not scrollable until its range
    // is set.
    uint32_t page = 1;
    int32_t position = 0;
    // Drops to 0 while the thumb is held, so that the bar follows the pointer without easing;
    // SetPressed restores it.
    float easeTime = CTL_SCROLL_EASE_TIME;
    float shown = 0;
    float springTarget = 0;
    float velocity = 0;
    uint32_t m_pressedAction = CTL_SCROLL_ACTION_NONE;
    CtlScrollRange range{0, 0};
    float repeatTimer = 0;
    // Distance from the pointer to the thumb's centre at the moment of the press. It keeps the
    // thumb from jumping to centre itself under the pointer.
    float grabOffset = 0;
};

bool Horizontal(uint32_t frameId) { return FrameTestStyles(frameId, CTL_SCROLL_STYLE_HORIZONTAL) != 0; }

// True if the range is longer than one page. The subtraction is done in 64 bits because max - min
// can exceed an int32_t.
bool Scrollable(const CtlScrollObj* obj) {
    return static_cast<int64_t>(obj->page) < static_cast<int64_t>(obj->range.max) - obj->range.min;
}

// Maps a frame point to the upright model, where the "next" end is at low y and the "prev" end at
// high y. In a horizontal frame 200 wide, the point (30, 5) becomes (5, 170), so the left end is
// "prev". CtlScrollAddContentModel applies the inverse and has to stay in step with this.
Coord2f ToModel(uint32_t frameId, Coord2f p) {
    if (!Horizontal(frameId))
        return p;
    return Coord2f{p.y, FrameGetSize(frameId).x - p.x};
}

// The whole bar in model space: a horizontal frame of 200 by 16 gives a rectangle 16 wide and 200
// high.
Rect2f ModelBarRect(uint32_t frameId) {
    const Coord2f size = FrameGetSize(frameId);
    return Horizontal(frameId) ? Rect2f{0, 0, size.y, size.x} : Rect2f{0, 0, size.x, size.y};
}

// Half-open, so adjoining parts do not both claim their shared edge and an empty rectangle
// contains no point. Parts that collapse when the bar cannot scroll are therefore never hit.
bool Inside(const Rect2f& r, Coord2f p) { return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1; }

int32_t RoundedShown(const CtlScrollObj* obj) { return MathRoundToInt(obj->shown); }

// Finds the part under a model point. The order matters because parts overlap: the default track
// runs the bar's full length beneath the thumb and both buttons, so it must be tested last.
uint32_t HitAction(uint32_t frameId, Coord2f p) {
    const Rect2f thumb = CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_THUMB);
    if (Inside(thumb, p))
        return CTL_SCROLL_ACTION_THUMB;
    if (Inside(CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_LINE_NEXT), p))
        return CTL_SCROLL_ACTION_LINE_NEXT;
    if (Inside(CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_LINE_PREV), p))
        return CTL_SCROLL_ACTION_LINE_PREV;
    // The thumb's centre divides the track into its two paging halves; DrawDefault splits the
    // track at the same place.
    if (Inside(CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_TRACK), p))
        return p.y < (thumb.y0 + thumb.y1) / 2 ? CTL_SCROLL_ACTION_PAGE_NEXT : CTL_SCROLL_ACTION_PAGE_PREV;
    return CTL_SCROLL_ACTION_NONE;
}

// Recomputes the hovered part from the stored pointer and sends a message only if it changed.
// While a part is pressed no other part can become hovered, and a bar that cannot scroll has no
// hovered part.
void UpdateHover(CtlScrollObj* obj) {
    const uint32_t hit = HitAction(obj->frameId, obj->pointer);
    uint32_t hover = hit;
    if ((obj->m_pressedAction != CTL_SCROLL_ACTION_NONE && hit != obj->m_pressedAction) || !Scrollable(obj))
        hover = CTL_SCROLL_ACTION_NONE;
    if (hover == obj->hoverAction)
        return;
    const uint32_t old = obj->hoverAction;
    obj->hoverAction = hover;
    FrameSendMsg(obj->frameId, CTL_SCROLL_MSG_HOVER_ACTION_CHANGED, CtlMsgValue(old), nullptr);
}

// Advances shown by one step of a critically damped spring, or snaps it to position when easeTime
// is 0. Messages go out only if the rounded value changes, so sub-unit movement stays silent.
void SpringStep(CtlScrollObj* obj, float dt) {
    const int32_t oldRounded = RoundedShown(obj);
    const float t = obj->easeTime;
    if (t > 0) {
        // A frame that took no time (a time scale of 0) moves nothing.
        if (!(dt > 0))
            return;
        // The step uses a polynomial approximation of exponential decay, which stays stable for
        // long frames. With dt at half of easeTime, x is 1 and e is 0.375; starting at rest at 0
        // with target 10, diff and tmp are both -10, and shown becomes 10 - 20 * 0.375 = 2.5.
        const float omega = 2.0f / t;
        const float x = omega * dt;
        const float e = 1.0f / (1.0f + x + x * x / 2 + x * x * x * 0.16666667f);
        const float diff = obj->shown - obj->springTarget;
        const float tmp = (obj->velocity + omega * diff) * dt;
        obj->velocity = (obj->velocity - omega * tmp) * e;
        obj->shown = obj->springTarget + (diff + tmp) * e;
    } else {
        obj->velocity = 0;
        // Position is the source here, so a snap also ends any glide that was heading elsewhere.
        obj->springTarget = static_cast<float>(obj->position);
        obj->shown = obj->springTarget;
    }
    const int32_t rounded = RoundedShown(obj);
    if (rounded == oldRounded)
        return;
    // Copied first because a handler may destroy the frame, and obj is freed with it.
    const uint32_t frameId = obj->frameId;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SHOWN_POSITION_CHANGED, CtlMsgValue(oldRounded), nullptr);
    // The parent is told the logical position, not the rounded shown one, so during a glide it
    // receives the destination with each visible step.
    if (FrameIsValid(frameId))
        FrameNotify(frameId, CTL_SCROLL_NOTIFY_POSITION, static_cast<uint32_t>(obj->position), nullptr);
}

// Clamps and stores a position, announces it with the old value, then snaps or starts a glide. The
// highest position is max - page: a range of 0 to 100 with page 30 stops at 70. A bar that cannot
// scroll goes to 0.
void SetPosition(CtlScrollObj* obj, int32_t p, bool now) {
    if (!Scrollable(obj))
        p = 0;
    else
        p = std::clamp(p, obj->range.min, static_cast<int32_t>(obj->range.max - static_cast<int32_t>(obj->page)));
    if (p == obj->position)
        return;
    const int32_t old = obj->position;
    obj->position = p;
    FrameSendMsg(obj->frameId, CTL_SCROLL_MSG_POSITION_CHANGED, CtlMsgValue(old), nullptr);
    if (!FrameIsValid(obj->frameId))
        return;
    if (now || obj->easeTime <= 0) {
        // A zero easeTime selects the snapping branch of SpringStep; the previous value is put
        // back afterwards so that later moves ease as before.
        const float keep = obj->easeTime;
        obj->easeTime = 0;
        SpringStep(obj, 0);
        obj->easeTime = keep;
    } else {
        // Only the target moves here; Update carries shown toward it frame by frame.
        obj->springTarget = static_cast<float>(p);
    }
}

// Changes the pressed part and sends the old one along. All presses and releases go through here,
// since leaving the thumb must also turn easing back on.
void SetPressed(CtlScrollObj* obj, uint32_t action) {
    const uint32_t old = obj->m_pressedAction;
    if (old == action)
        return;
    if (old == CTL_SCROLL_ACTION_THUMB)
        obj->easeTime = CTL_SCROLL_EASE_TIME;
    obj->m_pressedAction = action;
    FrameSendMsg(obj->frameId, CTL_SCROLL_MSG_PRESSED_ACTION_CHANGED, CtlMsgValue(old), nullptr);
}

// Converts the pointer to a position while the thumb is held and asks the parent for it. The
// thumb's centre travels between low and high, and low y means a high position: with range 0 to
// 100, page 20, low 30 and high 130, a centre at 80 gives 80 + 0.5 * (0 - 80) = 40.
void DragStep(CtlScrollObj* obj) {
    const uint32_t id = obj->frameId;
    const Rect2f next = CtlScrollGetRect(id, CTL_SCROLL_MSG_RECT_LINE_NEXT);
    const Rect2f prev = CtlScrollGetRect(id, CTL_SCROLL_MSG_RECT_LINE_PREV);
    const Rect2f thumb = CtlScrollGetRect(id, CTL_SCROLL_MSG_RECT_THUMB);
    const float half = (thumb.y1 - thumb.y0) / 2;
    const float low = next.y1 + half, high = prev.y0 - half;
    // A thumb that fills its travel leaves no distance to divide by, and std::clamp needs its
    // bounds in order.
    if (high <= low)
        return;
    const float c = std::clamp(obj->pointer.y + obj->grabOffset, low, high);
    const float top = static_cast<float>(obj->range.max - static_cast<int32_t>(obj->page));
    const float target = top + (c - low) / (high - low) * (static_cast<float>(obj->range.min) - top);
    // Setting a position during a drag calls this method again. The threshold ends that exchange:
    // once the parent takes the rounded target, the difference is at most one half.
    if (std::fabs(target - static_cast<float>(obj->position)) >= 1)
        FrameNotify(id, CTL_SCROLL_NOTIFY_POSITION, static_cast<uint32_t>(MathRoundToInt(target)), nullptr);
}

// Carries out one action as a notification, or as a drag step for the thumb. Raising the timer
// with a maximum keeps the longer first delay that Press has just set, while a repeat at 0 gets
// REPEAT_NEXT.
void Perform(CtlScrollObj* obj, uint32_t action) {
    obj->repeatTimer = std::fmax(obj->repeatTimer, REPEAT_NEXT);
    switch (action) {
    case CTL_SCROLL_ACTION_LINE_NEXT: FrameNotify(obj->frameId, CTL_SCROLL_NOTIFY_LINE_NEXT, 0, nullptr); break;
    case CTL_SCROLL_ACTION_LINE_PREV: FrameNotify(obj->frameId, CTL_SCROLL_NOTIFY_LINE_PREV, 0, nullptr); break;
    case CTL_SCROLL_ACTION_PAGE_NEXT: FrameNotify(obj->frameId, CTL_SCROLL_NOTIFY_PAGE_NEXT, 0, nullptr); break;
    case CTL_SCROLL_ACTION_PAGE_PREV: FrameNotify(obj->frameId, CTL_SCROLL_NOTIFY_PAGE_PREV, 0, nullptr); break;
    case CTL_SCROLL_ACTION_THUMB: DragStep(obj); break;
    default: break;
    }
}

// After the page or range changed.
void Reconsider(CtlScrollObj* obj, bool wasScrollable, bool rangeFirst) {
    // The caller passes the scrollability from before its change, so a flip can be detected here.
    // A press is cancelled when nothing is left to scroll, and hover is recomputed only on a flip.
    const bool scrollable = Scrollable(obj);
    auto cancel = [&] {
        if (!scrollable && obj->m_pressedAction != CTL_SCROLL_ACTION_NONE)
            SetPressed(obj, CTL_SCROLL_ACTION_NONE);
        if (scrollable != wasScrollable && FrameIsValid(obj->frameId))
            UpdateHover(obj);
    };
    // The order decides how a held thumb's bar moves when scrolling becomes impossible. After a
    // range change the press is cancelled first, which restores easing, so the position glides to
    // 0; after a page change the position is set while easing is still off, so it snaps.
    if (rangeFirst)
        cancel();
    // Setting the same position again clamps it to the new limits.
    SetPosition(obj, obj->position, false);
    if (!FrameIsValid(obj->frameId))
        return;
    if (obj->m_pressedAction == CTL_SCROLL_ACTION_THUMB)
        DragStep(obj);
    if (!rangeFirst && FrameIsValid(obj->frameId))
        cancel();
}

// Moves the page as little as needed to show the range r. With position 10 and page 20, the range
// 5 to 12 moves to 5 and 25 to 40 moves to 20. A range longer than the page moves only until it
// fills the page: 0 to 25 gives 5, and 15 to 50 gives 15.
void ShowRange(CtlScrollObj* obj, CtlScrollRange r) {
    ASSERTMSG(r.max >= r.min, "targetRange.max >= targetRange.min");
    const int64_t p = obj->position, g = obj->page;
    const int64_t a = r.min, b = r.max;
    if (a >= p && b <= p + g)
        return;
    // The range already fills the whole page and extends past both ends, so no move would show
    // more of it.
    if (a < p && b > p + g)
        return;
    int64_t position;
    if (a < p)
        position = b - a > g ? b - g : a;
    else
        position = b - a <= g ? b - g : a;
    SetPosition(obj, static_cast<int32_t>(position), false);
    if (FrameIsValid(obj->frameId))
        FrameNotify(obj->frameId, CTL_SCROLL_NOTIFY_POSITION, static_cast<uint32_t>(obj->position), nullptr);
}

// Per-frame work: repeats a held button or track half, then advances the easing. Repeating needs
// the pointer over the pressed part; moving off pauses it and coming back resumes it. The thumb is
// left out because mouse movement drives it.
void Update(CtlScrollObj* obj, float dt) {
    obj->repeatTimer = std::fmax(obj->repeatTimer - dt, 0.0f);
    const uint32_t pressed = obj->m_pressedAction;
    if (pressed != CTL_SCROLL_ACTION_NONE && pressed != CTL_SCROLL_ACTION_THUMB && pressed == obj->hoverAction &&
        obj->repeatTimer == 0) {
        Perform(obj, pressed);
        if (!FrameIsValid(obj->frameId))
            return;
    }
    // With easing off, SetPosition has already snapped the shown value, so there is nothing to
    // advance.
    if (obj->easeTime > 0)
        SpringStep(obj, dt);
}

// Starts a press on the part under the pointer. Hover is refreshed first because the action is
// taken from it, which also means a bar that cannot scroll starts no press. Buttons other than 0
// only update hover.
void Press(CtlScrollObj* obj, const FrameMouseRecord* m) {
    obj->pointer = ToModel(obj->frameId, Coord2f{m->x, m->y});
    UpdateHover(obj);
    if (m->button != 0)
        return;
    ASSERTMSG(obj->m_pressedAction == CTL_SCROLL_ACTION_NONE, "m_pressedAction == CTL_SCROLL_ACTION_NONE");
    const uint32_t action = obj->hoverAction;
    if (action == CTL_SCROLL_ACTION_THUMB) {
        obj->easeTime = 0;
        const Rect2f thumb = CtlScrollGetRect(obj->frameId, CTL_SCROLL_MSG_RECT_THUMB);
        // With the thumb from 40 to 60 and the pointer at 45 the offset is 5, so moving the
        // pointer to 70 puts the centre at 75.
        obj->grabOffset = (thumb.y0 + thumb.y1) / 2 - obj->pointer.y;
    }
    if (action != CTL_SCROLL_ACTION_NONE)
        obj->repeatTimer = REPEAT_FIRST;
    SetPressed(obj, action);
    // For the thumb this runs a drag step at once. Grabbing it in mid-glide thus asks for the
    // place where it is shown instead of the one it was heading for.
    if (FrameIsValid(obj->frameId))
        Perform(obj, action);
}

// The press ends before hover is updated, because UpdateHover hides other parts while one is
// pressed. In this order the part now under the pointer can become hovered at once.
void Release(CtlScrollObj* obj, const FrameMouseRecord* m) {
    obj->pointer = ToModel(obj->frameId, Coord2f{m->x, m->y});
    if (m->button == 0 && obj->m_pressedAction != CTL_SCROLL_ACTION_NONE)
        SetPressed(obj, CTL_SCROLL_ACTION_NONE);
    if (FrameIsValid(obj->frameId))
        UpdateHover(obj);
}

// Handles the control's own messages and returns false for those it does not know, the rectangle
// messages among them, which then go to default processing. Small values arrive in the in-data
// pointer itself; ranges arrive as a pointer to a struct.
bool HandleOwn(CtlScrollObj* obj, uint32_t msgId, void* in, void* out) {
    switch (msgId) {
    case CTL_SCROLL_MSG_GET_HOVER_FLAG: *static_cast<uint32_t*>(out) = obj->hoverFlag; return true;
    case CTL_SCROLL_MSG_GET_PAGE: *static_cast<uint32_t*>(out) = obj->page; return true;
    case CTL_SCROLL_MSG_GET_POSITION: *static_cast<int32_t*>(out) = obj->position; return true;
    case CTL_SCROLL_MSG_GET_SHOWN_POSITION: *static_cast<int32_t*>(out) = RoundedShown(obj); return true;
    case CTL_SCROLL_MSG_GET_RANGE: *static_cast<CtlScrollRange*>(out) = obj->range; return true;
    case CTL_SCROLL_MSG_SHOW_RANGE: ShowRange(obj, *static_cast<const CtlScrollRange*>(in)); return true;
    case CTL_SCROLL_MSG_SET_HOVER_FLAG:
        obj->hoverFlag = reinterpret_cast<uintptr_t>(in) != 0;
        FrameInvalidate(obj->frameId);
        return true;
    case CTL_SCROLL_MSG_SET_PAGE: {
        // Has to be read before the new page is stored, as Reconsider compares old with new.
        const bool was = Scrollable(obj);
        obj->page = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in));
        Reconsider(obj, was, false);
        FrameInvalidate(obj->frameId);
        return true;
    }
    case CTL_SCROLL_MSG_SET_POSITION:
    case CTL_SCROLL_MSG_SET_POSITION_NOW:
        SetPosition(obj, CtlMsgInt(in), msgId == CTL_SCROLL_MSG_SET_POSITION_NOW);
        // The held pointer keeps its claim: if the position set differs from the one under the
        // thumb, the parent is asked again.
        if (FrameIsValid(obj->frameId) && obj->m_pressedAction == CTL_SCROLL_ACTION_THUMB)
            DragStep(obj);
        return true;
    case CTL_SCROLL_MSG_SET_RANGE: {
        const CtlScrollRange r = *static_cast<const CtlScrollRange*>(in);
        ASSERTMSG(r.min <= r.max, "range.min <= range.max");
        const bool was = Scrollable(obj);
        obj->range = r;
        Reconsider(obj, was, true);
        FrameInvalidate(obj->frameId);
        return true;
    }
    case CTL_SCROLL_MSG_GET_HOVER_ACTION: *static_cast<uint32_t*>(out) = obj->hoverAction; return true;
    case CTL_SCROLL_MSG_GET_PRESSED_ACTION: *static_cast<uint32_t*>(out) = obj->m_pressedAction; return true;
    // The change messages are sent to the frame itself, so a class built on this one can react to
    // them; the answer here is to invalidate the frame.
    case CTL_SCROLL_MSG_HOVER_ACTION_CHANGED:
    case CTL_SCROLL_MSG_POSITION_CHANGED:
    case CTL_SCROLL_MSG_SHOWN_POSITION_CHANGED:
    case CTL_SCROLL_MSG_PRESSED_ACTION_CHANGED: FrameInvalidate(obj->frameId); return true;
    default: return false;
    }
}

// Draws plain rectangles from the same rectangles that hit testing uses. The track is drawn in two
// pieces divided at the thumb's centre, so the paging half being pressed can be darkened alone.
void DrawDefault(uint32_t frameId) {
    const Rect2f track = CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_TRACK);
    const Rect2f thumb = CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_THUMB);
    uint32_t pressed = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_PRESSED_ACTION, nullptr, &pressed);
    auto quad = [&](const Rect2f& r, uint32_t color, uint32_t layer) {
        // Collapsed parts of a bar that cannot scroll are empty and add no content.
        if (r.x1 <= r.x0 || r.y1 <= r.y0)
            return;
        GrMaterial* material = CtlMaterialCreateSolid(color);
        if (!material)
            return;
        FrameContentParams params;
        params.SetLayer(layer);
        params.SetMaterialDefault(material);
        params.SetModelRect(r);
        CtlScrollAddContentModel(frameId, params);
        // Gives up the reference this function got by creating the material.
        material->Release();
    };
    const float centre = (thumb.y0 + thumb.y1) / 2;
    // The limits keep each piece inside the track even if the thumb's centre lies beyond its end.
    quad(Rect2f{track.x0, track.y0, track.x1, std::fmin(centre, track.y1)},
         pressed == CTL_SCROLL_ACTION_PAGE_NEXT ? 0xFF202020 : 0xFF404040, 0);
    quad(Rect2f{track.x0, std::fmax(centre, track.y0), track.x1, track.y1},
         pressed == CTL_SCROLL_ACTION_PAGE_PREV ? 0xFF202020 : 0xFF404040, 0);
    // Indexed directly by the visual code, so those codes must stay within 0 to 2.
    static constexpr uint32_t VISUAL_COLORS[3] = {0xFF8080A0, 0xFF6060C0, 0xFF808080};
    quad(CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_LINE_NEXT),
         VISUAL_COLORS[CtlScrollGetActionVisual(frameId, CTL_SCROLL_ACTION_LINE_NEXT)], 1);
    quad(CtlScrollGetRect(frameId, CTL_SCROLL_MSG_RECT_LINE_PREV),
         VISUAL_COLORS[CtlScrollGetActionVisual(frameId, CTL_SCROLL_ACTION_LINE_PREV)], 1);
    quad(thumb, VISUAL_COLORS[CtlScrollGetActionVisual(frameId, CTL_SCROLL_ACTION_THUMB)], 1);
}

}  // namespace

// The base class procedure. Cases that break go on to default processing after the bar's own work,
// while those that return have replaced it or already called it.
void CtlScrollProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERTMSG(!(hdr->styles & FRAME_STYLE_INSTANCE_PRESET), "0");
        auto* obj = CtlMsgCreateObject<CtlScrollObj>(hdr);
        obj->frameId = id;
        obj->layout.Bind(id);
        // Both the easing and the button repeat run from this message.
        FrameSubscribeMsg(id, FRAME_MSG_UPDATE);
        FrameSetMouseInput(id, SCROLL_MOUSE_INPUT);
        return;
    }
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlScrollObj>(hdr);
        return;
    case FRAME_MSG_GET_CLASS_NAME: *static_cast<const char16_t**>(out) = u"TCtlInstance"; return;
    default: break;
    }
    auto* obj = static_cast<CtlScrollObj*>(*hdr->param);
    // The slot is empty before creation and after destruction; such messages get default
    // processing only.
    if (!obj) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_LAYOUT_REBUILD:
        obj->layout.Reset();
        FrameInvalidateArrange(id);
        FrameInvalidateMeasure(id);
        break;
    // Narrows the default answer: points on no part of the bar, such as the strips beside the
    // default track, no longer count as hits.
    case FRAME_MSG_HIT_TEST: {
        FrameDefaultProc(hdr, in, out);
        const auto* r = static_cast<const FrameHitTestRecord*>(in);
        if (*r->result && FrameIsValid(id) && HitAction(id, ToModel(id, r->point)) == CTL_SCROLL_ACTION_NONE)
            *r->result = 0;
        return;
    }
    case FRAME_MSG_MOUSE_DOWN: Press(obj, static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_OVER:
        if (!in)
            obj->pointer = POINTER_NOWHERE;  // a later change of scrollability hovers nothing
        // A null record means the pointer has left. The press is kept, so a held button pauses its
        // repeat and continues when the pointer returns.
        if (!in && obj->hoverAction != CTL_SCROLL_ACTION_NONE) {
            const uint32_t old = obj->hoverAction;
            obj->hoverAction = CTL_SCROLL_ACTION_NONE;
            FrameSendMsg(id, CTL_SCROLL_MSG_HOVER_ACTION_CHANGED, CtlMsgValue(old), nullptr);
        }
        break;
    case FRAME_MSG_MOUSE_MOVE: {
        const auto* m = static_cast<const FrameMouseRecord*>(in);
        obj->pointer = ToModel(id, Coord2f{m->x, m->y});
        UpdateHover(obj);
        if (FrameIsValid(id) && obj->m_pressedAction == CTL_SCROLL_ACTION_THUMB)
            DragStep(obj);
        break;
    }
    case FRAME_MSG_MOUSE_UP: Release(obj, static_cast<const FrameMouseRecord*>(in)); break;
    // The button field carries the signed wheel movement, and only its sign is used: one line per
    // message, towards "prev" when positive. Raising the timer also holds back the repeat of a
    // pressed button.
    case FRAME_MSG_MOUSE_WHEEL: {
        const auto* m = static_cast<const FrameMouseRecord*>(in);
        obj->pointer = ToModel(id, Coord2f{m->x, m->y});
        obj->repeatTimer = std::fmax(obj->repeatTimer, REPEAT_NEXT);
        FrameNotify(id, static_cast<int32_t>(m->button) > 0 ? CTL_SCROLL_NOTIFY_LINE_PREV : CTL_SCROLL_NOTIFY_LINE_NEXT,
                    0, nullptr);
        return;
    }
    case FRAME_MSG_UPDATE: Update(obj, static_cast<const FrameUpdateRecord*>(in)->elapsed); break;
    case FRAME_MSG_ARRANGE:
        // A layout without nodes leaves arranging to default processing alone.
        if (obj->layout.NodeCount())
            obj->layout.Arrange(static_cast<FrameArrangeRecord*>(in)->content);
        break;
    case FRAME_MSG_MEASURE: {
        // Default processing goes first so that the layout's size, when there is one, overwrites
        // its result.
        FrameDefaultProc(hdr, in, out);
        auto* r = static_cast<FrameMeasureRecord*>(in);
        if (FrameIsValid(id) && obj->layout.NodeCount())
            *r->nativeSize = obj->layout.Measure(Coord2f{r->maxWidth, r->maxHeight});
        return;
    }
    default:
        if (hdr->msgId >= FRAME_MSG_EX && HandleOwn(obj, hdr->msgId, in, out))
            return;
        break;
    }
    // The handlers above send messages and notifications that may have destroyed the frame.
    if (FrameIsValid(id))
        FrameDefaultProc(hdr, in, out);
}

// The default look, built on CtlScrollProc: it answers the rectangle messages, draws, and supplies
// a native size. Everything else passes through FrameDefaultProc.
void CtlScrollLookProc(const FrameMsgHeader* hdr, void* in, void* out) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY: {
        CtlMsgAnswerBase(in, CtlScrollProc);
        return;
    }
    case FRAME_MSG_CONTENT: DrawDefault(hdr->frameId); return;
    case FRAME_MSG_MEASURE:
        // Called before the size is written, so that the fixed size is what remains.
        FrameDefaultProc(hdr, in, out);
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{20, 20};
        return;
    case CTL_SCROLL_MSG_RECT_LINE_NEXT:
    case CTL_SCROLL_MSG_RECT_LINE_PREV:
    case CTL_SCROLL_MSG_RECT_TRACK:
    case CTL_SCROLL_MSG_RECT_THUMB:
        *static_cast<Rect2f*>(out) = CtlScrollDefaultRect(hdr->frameId, hdr->msgId, *static_cast<const Rect2f*>(in));
        return;
    default: FrameDefaultProc(hdr, in, out); return;
    }
}

// Default geometry in model space: square buttons at both ends, a track half the bar's width, and
// a thumb between the buttons. When the bar cannot scroll, the buttons shrink to zero height.
Rect2f CtlScrollDefaultRect(uint32_t frameId, uint32_t msgId, const Rect2f& bar) {
    const float w = bar.x1 - bar.x0;
    const bool scrollable = CtlScrollIsScrollable(frameId);
    switch (msgId) {
    case CTL_SCROLL_MSG_RECT_LINE_NEXT:
        return Rect2f{bar.x0, bar.y0, bar.x1, scrollable ? bar.y0 + w : bar.y0};
    case CTL_SCROLL_MSG_RECT_LINE_PREV:
        return Rect2f{bar.x0, scrollable ? bar.y1 - w : bar.y1, bar.x1, bar.y1};
    case CTL_SCROLL_MSG_RECT_TRACK: return Rect2f{bar.x0 + w / 4, bar.y0, bar.x0 + 3 * w / 4, bar.y1};
    case CTL_SCROLL_MSG_RECT_THUMB: {
        const float bottom = scrollable ? bar.y0 + w : bar.y0;
        const float top = scrollable ? bar.y1 - w : bar.y1;
        const float track = top - bottom;
        // An empty thumb at the middle: it cannot be hit or drawn, yet its centre still divides
        // the track.
        if (!scrollable)
            return Rect2f{bar.x0, top - track / 2, bar.x1, top - track / 2};
        const CtlScrollRange range = CtlScrollGetRange(frameId);
        const float span = static_cast<float>(static_cast<int64_t>(range.max) - range.min);
        const float page = static_cast<float>(CtlScrollGetPage(frameId));
        // For a bar 20 wide and 220 high with range 0 to 100 and page 25, the track is 180 and the
        // thumb 45 long, provided the minimum is no larger. At shown position 30 the offset is 30
        // / 75 * 135 = 54, so the thumb runs from 101 to 146.
        const float length = std::fmax(std::fmin(page / span * track, track), CTL_SCROLL_MIN_THUMB);
        // The divisor span - page is positive because a bar that cannot scroll has already
        // returned.
        const float offset = static_cast<float>(CtlScrollGetShownPosition(frameId) - range.min) / (span - page) *
                             (track - length);
        const Rect2f rect{bar.x0, top - offset - length, bar.x1, top - offset};
        ASSERTMSG(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "MathRectIsValid(rect)");
        return rect;
    }
    default: ASSERT_NO_VALID_CASE(msgId); return bar;
    }
}

// ---- helpers ----

bool CtlScrollIsScrollable(uint32_t frameId) {
    const CtlScrollRange range = CtlScrollGetRange(frameId);
    return static_cast<int64_t>(CtlScrollGetPage(frameId)) < static_cast<int64_t>(range.max) - range.min;
}

CtlScrollRange CtlScrollGetRange(uint32_t frameId) {
    CtlScrollRange range{0, 0};
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
    return range;
}

int32_t CtlScrollGetShownPosition(uint32_t frameId) {
    int32_t position = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_SHOWN_POSITION, nullptr, &position);
    return position;
}

int32_t CtlScrollGetPosition(uint32_t frameId) {
    int32_t position = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    return position;
}

uint32_t CtlScrollGetPage(uint32_t frameId) {
    uint32_t page = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_PAGE, nullptr, &page);
    return page;
}

void CtlScrollSetHoverFlag(uint32_t frameId, uint32_t flag) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_HOVER_FLAG, CtlMsgValue(flag ? 1 : 0), nullptr);
}

void CtlScrollSetRange(uint32_t frameId, CtlScrollRange range) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_RANGE, &range, nullptr);
}

void CtlScrollSetPage(uint32_t frameId, uint32_t page) {
    FrameSendMsg(frameId, CTL_SCROLL_MSG_SET_PAGE, CtlMsgValue(page), nullptr);
}

void CtlScrollSetPosition(uint32_t frameId, int32_t position, bool now) {
    FrameSendMsg(frameId, now ? CTL_SCROLL_MSG_SET_POSITION_NOW : CTL_SCROLL_MSG_SET_POSITION, CtlMsgValue(position), nullptr);
}

// Chooses how a part should look from the pressed and hovered actions. A button looks pressed only
// with the pointer on it and falls back to hovered when the pointer strays; the thumb stays
// pressed throughout a drag; the track halves have no hovered look.
uint32_t CtlScrollGetActionVisual(uint32_t frameId, uint32_t action) {
    uint32_t hover = 0, pressed = 0;
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_HOVER_ACTION, nullptr, &hover);
    FrameSendMsg(frameId, CTL_SCROLL_MSG_GET_PRESSED_ACTION, nullptr, &pressed);
    const bool isHovered = hover == action, isPressed = pressed == action;
    switch (action) {
    case CTL_SCROLL_ACTION_LINE_NEXT:
    case CTL_SCROLL_ACTION_LINE_PREV:
        if (isPressed && isHovered)
            return CTL_SCROLL_VISUAL_PRESSED;
        return isPressed || isHovered ? CTL_SCROLL_VISUAL_HOVERED : CTL_SCROLL_VISUAL_NORMAL;
    case CTL_SCROLL_ACTION_THUMB:
        if (isPressed)
            return CTL_SCROLL_VISUAL_PRESSED;
        return isHovered ? CTL_SCROLL_VISUAL_HOVERED : CTL_SCROLL_VISUAL_NORMAL;
    case CTL_SCROLL_ACTION_PAGE_NEXT:
    case CTL_SCROLL_ACTION_PAGE_PREV:
        return isPressed && isHovered ? CTL_SCROLL_VISUAL_PRESSED : CTL_SCROLL_VISUAL_NORMAL;
    default: ASSERTMSG(false, "No valid case for switch variable 'action'"); return CTL_SCROLL_VISUAL_NORMAL;
    }
}

// Asks the control's class for one part, passing the whole bar as input. Both hit testing and
// drawing use it, so a class that answers these messages differently changes the two together.
Rect2f CtlScrollGetRect(uint32_t frameId, uint32_t msgId) {
    Rect2f bar = ModelBarRect(frameId);
    // Deliberately inverted, so that a class which leaves the message unanswered trips the
    // assertion below.
    Rect2f rect{INFINITY, INFINITY, -INFINITY, -INFINITY};
    FrameSendMsg(frameId, msgId, &bar, &rect);
    ASSERTMSG(rect.x1 >= rect.x0 && rect.y1 >= rect.y0, "MathRectIsValid(voSubclassRect)");
    return rect;
}

// Adds content given in model space. For a horizontal bar the rectangle keeps its size, its centre
// is moved to the frame position, and a quarter turn lays it down.
void CtlScrollAddContentModel(uint32_t frameId, const FrameContentParams& params) {
    if (!Horizontal(frameId)) {
        FrameAddContentModel(frameId, params);
        return;
    }
    // A rotation centre set by the caller would still be in model space, as only the rectangle is
    // converted here.
    ASSERTMSG(std::isinf(params.rotationCenter.x), "!actualParams.IsModelRotationCenterSpecified()");
    FrameContentParams turned = params;
    const Rect2f r = params.modelRect;
    const float w = FrameGetSize(frameId).x;
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    // In a frame 200 wide, a model rectangle from (0, 0) to (16, 20) has its centre at (8, 10),
    // which moves to (190, 8). After the turn it covers x 180 to 200 and y 0 to 16, the right end
    // of the bar.
    const Coord2f centre{w - cy, cx};  // model (X, Y) -> frame (W - Y, X)
    const float hw = (r.x1 - r.x0) / 2, hh = (r.y1 - r.y0) / 2;
    turned.SetModelRect(Rect2f{centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh});
    turned.SetRotation(params.rotation + QUARTER_TURN);
    FrameAddContentModel(frameId, turned);
}
