// The slider control.

#include "Engine/Controls/CtlSlider.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlDraw.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Frame/FrameContent.h"

namespace {

// Set by Press when the press lands on the thumb and cleared by Release; Move and Release read it
// to tell a drag from paging.
constexpr uint32_t FLAG_DRAGGING = 0x1;
constexpr uint32_t PAGE_TIMER = 0;
// The wait between the first step and its first repeat. Later waits are 1 / span and each step
// moves 1 / span, so paging covers the track at the same rate whatever the range.
constexpr float PAGE_FIRST_DELAY = 0.25f;
constexpr uint32_t SLIDER_MOUSE_INPUT = FRAME_MOUSE_BUTTON0 | FRAME_MOUSE_HOVER;
// Key codes of the arrow keys.
constexpr uint32_t KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31;

// One slider's state. The position is kept as a fraction and the integer value is derived from it,
// so a drag can rest between two values until Release snaps it.
struct CtlSliderObj {
    uint32_t flags = 0;
    // How far along the travel the press lay from the thumb centre; keeping it stops the thumb
    // from jumping under the pointer when grabbed.
    float grabOffset = 0;
    uint32_t frameId = 0;
    CtlSliderRange m_range{0, 0};
    float fraction = 0;
    // The fraction that paging steps toward; Press sets it and Move updates it while the button is
    // held.
    float pageTarget = 0;
    float thumbWidth = 0, thumbHeight = 0;
    // Frame size less thumb size. Zero or negative when the frame has no room to spare, which
    // FractionAt must allow for.
    float xTravel = 0, yTravel = 0;
};

bool Vertical(const CtlSliderObj* obj) { return FrameTestStyles(obj->frameId, CTL_SLIDER_STYLE_VERTICAL) != 0; }

// Subtracts in 64 bits because max - min can exceed an int32: the full range gives about 4.29e9.
float Span(const CtlSliderObj* obj) {
    return static_cast<float>(static_cast<int64_t>(obj->m_range.max) - obj->m_range.min);
}

unsigned Steps(const CtlSliderObj* obj, float fraction) { return MathRoundToUnsignedLarge(Span(obj) * fraction); }

// With range 10..20 and fraction 0.3 there are 3 steps, so the value is 13. The sum is 64-bit
// because the steps alone may not fit an int32.
int32_t Value(const CtlSliderObj* obj) {
    return static_cast<int32_t>(obj->m_range.min + static_cast<int64_t>(Steps(obj, obj->fraction)));
}

// Thumb size and travel for the frame's current size.
void Measure(CtlSliderObj* obj) {
    CtlSliderMetrics m{4, 16, 8};
    // Asks by message, so a class built on the slider can answer with its own sizes; the values
    // set above stand if nothing answers.
    FrameSendMsg(obj->frameId, CTL_SLIDER_MSG_GET_METRICS, &m, nullptr);
    const Coord2f size = FrameGetSize(obj->frameId);
    obj->thumbWidth = m.thumbWidth;
    obj->thumbHeight = m.thumbHeight;
    obj->xTravel = size.x - m.thumbWidth;
    obj->yTravel = size.y - m.thumbHeight;
}

// Treats the point as the wanted thumb centre. With width 108 and thumb 8 the travel is 100, so x
// = 54 gives (54 - 4) / 100 = 0.5.
float FractionAt(const CtlSliderObj* obj, Coord2f p) {
    const bool vertical = Vertical(obj);
    const float c = vertical ? p.y : p.x;
    const float thumb = vertical ? obj->thumbHeight : obj->thumbWidth;
    const float travel = vertical ? obj->yTravel : obj->xTravel;
    // Keeps a frame no larger than its thumb from dividing by zero or by a negative travel.
    if (!(travel > 0))
        return 0;
    return std::clamp((c - thumb / 2) / travel, 0.0f, 1.0f);
}

// Stores a fraction; redraws when it changed and tells the parent when the
// integer value changed. False when nothing changed.
bool SetFraction(CtlSliderObj* obj, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (fraction == obj->fraction)
        return false;
    // Must be read before the new fraction is stored, since the value is derived from it.
    const int32_t before = Value(obj);
    obj->fraction = fraction;
    FrameInvalidate(obj->frameId);
    const int32_t after = Value(obj);
    // The notification comes last because the parent may destroy the frame in answer; callers that
    // go on afterwards check FrameIsValid first.
    if (after != before)
        FrameNotify(obj->frameId, CTL_SLIDER_NOTIFY_CHANGED, static_cast<uint32_t>(after), nullptr);
    return true;
}

// Moves n values toward pageTarget, but only if that ends nearer to it; false ends the paging.
// With span 10, fraction 0.5 and target 0.57, the step to 0.6 is taken; the next, back to 0.5, is
// refused, so the thumb doesn't swing to and fro.
bool StepTowardTarget(CtlSliderObj* obj, float n) {
    const float span = Span(obj);
    if (!(span > 0))
        return false;
    const float s = n / span;
    const float next = obj->pageTarget > obj->fraction ? obj->fraction + s : obj->fraction - s;
    if (!(std::fabs(next - obj->pageTarget) < std::fabs(obj->fraction - obj->pageTarget)))
        return false;
    return SetFraction(obj, next);
}

// A negative n steps down. An overshoot is clamped in SetFraction: with span 10, 0.95 plus one
// step ends at 1.
void StepBy(CtlSliderObj* obj, float n) {
    const float span = Span(obj);
    if (span > 0)
        SetFraction(obj, obj->fraction + n / span);
}

// The thumb where Content draws it: along the travel at the fraction,
// across it centred on the frame.
Rect2f ThumbRect(const CtlSliderObj* obj) {
    // Only the frame size is read afresh; thumb size and travel are the stored ones, so Measure
    // has to run first.
    const Coord2f size = FrameGetSize(obj->frameId);
    if (Vertical(obj)) {
        const float u = obj->fraction * obj->yTravel, left = (size.x - obj->thumbWidth) / 2;
        return Rect2f{left, u, left + obj->thumbWidth, u + obj->thumbHeight};
    }
    const float u = obj->fraction * obj->xTravel, top = (size.y - obj->thumbHeight) / 2;
    return Rect2f{u, top, u + obj->thumbWidth, top + obj->thumbHeight};
}

bool OnThumb(const CtlSliderObj* obj, Coord2f p) {
    const Rect2f r = ThumbRect(obj);
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

float Along(const CtlSliderObj* obj, Coord2f p) { return Vertical(obj) ? p.y : p.x; }

// Turns the pointer into the wanted thumb centre. Grabbed at 53 with its centre at 50, the offset
// is 3, and a pointer at 63 puts the centre at 60.
Coord2f Shifted(const CtlSliderObj* obj, Coord2f p) {
    return Vertical(obj) ? Coord2f{p.x, p.y - obj->grabOffset} : Coord2f{p.x - obj->grabOffset, p.y};
}

// Takes the size from the record and refreshes the stored measurements. The fills are asked for by
// kind and painted in the FRAME_MSG_CONTENT_FILL case of CtlSliderProc.
void Content(CtlSliderObj* obj, const FrameContentRecord* record) {
    CtlSliderMetrics m{4, 16, 8};
    FrameSendMsg(obj->frameId, CTL_SLIDER_MSG_GET_METRICS, &m, nullptr);
    const float width = record->size.x, height = record->size.y;
    obj->thumbWidth = m.thumbWidth;
    obj->thumbHeight = m.thumbHeight;
    obj->xTravel = width - m.thumbWidth;
    obj->yTravel = height - m.thumbHeight;
    const float span = Span(obj);
    const float cx = width / 2, cy = height / 2;
    const uint32_t id = obj->frameId;
    if (Vertical(obj)) {
        FrameFillContent(id, CTL_SLIDER_FILL_TRACK, 0,
                         Rect2f{cx - m.trackThickness / 2, 0, cx + m.trackThickness / 2, height}, 4);
        // Drawn at whole values, not at the raw fraction: with range 0..4, travel 100 and fraction
        // 0.3 the thumb sits at 25, not 30.
        const float o = span > 0 ? static_cast<float>(Steps(obj, obj->fraction)) * obj->yTravel / span : 0;
        FrameFillContent(id, CTL_SLIDER_FILL_THUMB, 0,
                         Rect2f{cx - m.thumbWidth / 2, o, cx + m.thumbWidth / 2, o + m.thumbHeight}, 5);
    } else {
        FrameFillContent(id, CTL_SLIDER_FILL_TRACK, 0,
                         Rect2f{0, cy - m.trackThickness / 2, width, cy + m.trackThickness / 2}, 4);
        const float o = span > 0 ? static_cast<float>(Steps(obj, obj->fraction)) * obj->xTravel / span : 0;
        FrameFillContent(id, CTL_SLIDER_FILL_THUMB, 0,
                         Rect2f{o, cy - m.thumbHeight / 2, o + m.thumbWidth, cy + m.thumbHeight / 2}, 5);
    }
}

void Press(CtlSliderObj* obj, const FrameMouseRecord* m) {
    if (m->button != 0)
        return;
    const uint32_t id = obj->frameId;
    FrameNotify(id, CTL_SLIDER_NOTIFY_PRESSED, 0, nullptr);
    // The parent may have destroyed the frame in answer, and obj with it.
    if (!FrameIsValid(id))
        return;
    Measure(obj);
    const Coord2f p{m->x, m->y};
    if (OnThumb(obj, p)) {
        obj->flags |= FLAG_DRAGGING;
        const float centre = Vertical(obj) ? obj->fraction * obj->yTravel + obj->thumbHeight / 2
                                           : obj->fraction * obj->xTravel + obj->thumbWidth / 2;
        obj->grabOffset = Along(obj, p) - centre;
        return;
    }
    // A press on the track takes one step at once; the timer starts only if that step was made.
    obj->pageTarget = FractionAt(obj, p);
    if (StepTowardTarget(obj, 1) && FrameIsValid(id))
        FrameSetTimer(id, PAGE_TIMER, PAGE_FIRST_DELAY);
}

void Move(CtlSliderObj* obj, const FrameMouseRecord* m) {
    const Coord2f p{m->x, m->y};
    if (obj->flags & FLAG_DRAGGING) {
        // The frame may have been resized since the press, so the travel is worked out again.
        Measure(obj);
        SetFraction(obj, FractionAt(obj, Shifted(obj, p)));
    } else if (m->buttonState & 1) {
        Measure(obj);
        obj->pageTarget = FractionAt(obj, p);
    }
}

void Release(CtlSliderObj* obj, const FrameMouseRecord* m) {
    if (m->button != 0)
        return;
    int32_t value;
    if (obj->flags & FLAG_DRAGGING) {
        Measure(obj);
        const unsigned steps = Steps(obj, FractionAt(obj, Shifted(obj, Coord2f{m->x, m->y})));
        const float span = Span(obj);
        // Snaps to the whole value, so fraction 0.3 with span 4 becomes 0.25. It is stored
        // directly, without a CHANGED notification; RELEASED carries the value.
        obj->fraction = span > 0 ? static_cast<float>(steps) / span : 0;
        FrameInvalidate(obj->frameId);
        obj->flags &= ~FLAG_DRAGGING;
        value = static_cast<int32_t>(obj->m_range.min + static_cast<int64_t>(steps));
    } else {
        value = Value(obj);
        FrameKillTimer(obj->frameId, PAGE_TIMER);
    }
    FrameNotify(obj->frameId, CTL_SLIDER_NOTIFY_RELEASED, static_cast<uint32_t>(value), nullptr);
}

}  // namespace

void CtlSliderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (!hdr->param)
        return;  // the class messages 4, 5 and 6
    const uint32_t id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        auto* obj = CtlMsgCreateObject<CtlSliderObj>(hdr);
        obj->frameId = id;
        // The in-data points to the create parameter, itself a pointer; when either is null the
        // range stays 0..0.
        const void* param = in ? *static_cast<void* const*>(in) : nullptr;
        if (param)
            obj->m_range = *static_cast<const CtlSliderRange*>(param);
        FrameSetMouseInput(id, SLIDER_MOUSE_INPUT);
        return;
    }
    case FRAME_MSG_DESTROY:
        CtlMsgDestroyObject<CtlSliderObj>(hdr);
        return;
    default: break;
    }
    auto* obj = static_cast<CtlSliderObj*>(*hdr->param);
    if (!obj) {
        FrameDefaultProc(hdr, in, out);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_FILL: {
        const auto* fill = static_cast<const FrameContentFillRecord*>(in);
        if (fill->kind == CTL_SLIDER_FILL_TRACK || fill->kind == CTL_SLIDER_FILL_THUMB) {
            // A disabled thumb gets the same light grey as the track.
            const uint32_t color = fill->kind == CTL_SLIDER_FILL_THUMB && FrameIsEnabled(id) ? 0xFF808080 : 0xFFC8C8C8;
            CtlAddSolidQuad(id, fill->rect, color, fill->layer);
            return;
        }
        break;
    }
    case FRAME_MSG_CONTENT: Content(obj, static_cast<const FrameContentRecord*>(in)); break;
    case FRAME_MSG_KEYCODE_DOWN: {
        const uint32_t code = static_cast<const FrameKeyRecord*>(in)->code;
        if (code == KEY_DOWN || code == KEY_RIGHT) {
            StepBy(obj, 1);
            return;
        }
        if (code == KEY_LEFT || code == KEY_UP) {
            StepBy(obj, -1);
            return;
        }
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: Press(obj, static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_MOVE: Move(obj, static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MOUSE_UP: Release(obj, static_cast<const FrameMouseRecord*>(in)); break;
    case FRAME_MSG_MEASURE: {
        // The default handling runs first so that the size written below replaces its answer.
        FrameDefaultProc(hdr, in, out);
        if (!FrameIsValid(id))
            return;
        CtlSliderMetrics m{4, 16, 8};
        FrameSendMsg(id, CTL_SLIDER_MSG_GET_METRICS, &m, nullptr);
        const float span = Span(obj);
        auto* r = static_cast<FrameMeasureRecord*>(in);
        // The length grows with the range, half the thickness per value: span 10 and height 16 ask
        // for 80 by 16.
        if (Vertical(obj)) {
            const float width = std::fmax(m.trackThickness, m.thumbWidth);
            *r->nativeSize = Coord2f{width, span * width / 2};
        } else {
            const float height = std::fmax(m.trackThickness, m.thumbHeight);
            *r->nativeSize = Coord2f{span * height / 2, height};
        }
        return;
    }
    case FRAME_MSG_TIMER:
        if (static_cast<const FrameTimerRecord*>(in)->id == PAGE_TIMER) {
            // Read before the step, because the step may notify the parent and obj may be gone
            // afterwards.
            const float span = Span(obj);
            if (StepTowardTarget(obj, 1) && FrameIsValid(id) && span > 0)
                FrameSetTimer(id, PAGE_TIMER, 1.0f / span);
            return;
        }
        break;
    case CTL_SLIDER_MSG_SET_RANGE:
        // The fraction is kept, so the value scales with the range: 5 in 0..10 becomes 10 in
        // 0..20, and the parent isn't told.
        obj->m_range = *static_cast<const CtlSliderRange*>(in);
        FrameInvalidate(id);
        // The native size depends on the span.
        FrameInvalidateMeasure(id);
        return;
    case CTL_SLIDER_MSG_SET_VALUE: {
        const int32_t value = CtlMsgInt(in);
        ASSERTMSG(value >= obj->m_range.min && value <= obj->m_range.max,
                  "MathInRangeFirstLast(value, m_range.min, m_range.max)");
        const float span = Span(obj);
        const float fraction =
            span > 0 ? std::clamp(static_cast<float>(static_cast<int64_t>(value) - obj->m_range.min) / span, 0.0f, 1.0f)
                     : 0;
        // Setting the value redraws but sends no notification, so a parent that sets it from its
        // own handler hears no echo.
        if (fraction != obj->fraction) {
            obj->fraction = fraction;
            FrameInvalidate(id);
        }
        return;
    }
    case CTL_SLIDER_MSG_GET_RANGE:
        ASSERTMSG(in, "range");
        *static_cast<CtlSliderRange*>(in) = obj->m_range;
        return;
    case CTL_SLIDER_MSG_GET_VALUE:
        ASSERTMSG(in, "value");
        *static_cast<int32_t*>(in) = Value(obj);
        return;
    case CTL_SLIDER_MSG_GET_METRICS:
        *static_cast<CtlSliderMetrics*>(in) = CtlSliderMetrics{4, 16, 8};
        return;
    case CTL_SLIDER_MSG_GET_THUMB:
        ASSERTMSG(in, "thumb");
        // The stored sizes may date from before a resize.
        Measure(obj);
        *static_cast<Rect2f*>(in) = ThumbRect(obj);
        return;
    default: break;
    }
    // The handlers above may have notified the parent, which can destroy the frame.
    if (FrameIsValid(id))
        FrameDefaultProc(hdr, in, out);
}

int32_t CtlSliderGetValue(uint32_t frameId) {
    // This 0 is the result when nothing answers the message.
    int32_t value = 0;
    FrameSendMsg(frameId, CTL_SLIDER_MSG_GET_VALUE, &value, nullptr);
    return value;
}

Rect2f CtlSliderGetThumbRect(uint32_t frameId) {
    Rect2f thumb{0, 0, 0, 0};
    FrameSendMsg(frameId, CTL_SLIDER_MSG_GET_THUMB, &thumb, nullptr);
    return thumb;
}

void CtlSliderSetRange(uint32_t frameId, const CtlSliderRange* range) {
    // The cast only fits the message's untyped in-data; the handler reads the range and doesn't
    // write to it.
    FrameSendMsg(frameId, CTL_SLIDER_MSG_SET_RANGE, const_cast<CtlSliderRange*>(range), nullptr);
}

void CtlSliderSetValue(uint32_t frameId, int32_t value) {
    FrameSendMsg(frameId, CTL_SLIDER_MSG_SET_VALUE, CtlMsgValue(value), nullptr);
}
