// Tweens: float values eased toward a target on the real-time millisecond
// clock, kept apart from the core clock's override so that recorded event
// streams do not slow the interface's animations.
//
// The advance keeps the tween it runs and the one after it in statics, so a
// callback may stop any tween, destroy frames (cancelling their tweens) and
// start new ones while the list is walked.

#include <cmath>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"

namespace {

// One running animation of a caller's float: FrameTweenStart allocates it, Step writes the float,
// and Remove frees it unless the pass is on it, when FrameTweensAdvance does.
struct FrameTween {
    // The caller's float, whose address is also the key for lookups. It must stay alive as long as
    // the tween and its owner frame do, because steps write through it.
    float* m_tweenValue;
    float start;
    float target;
    uint32_t startMs;
    // In seconds, unlike startMs; 0 or less ends the tween on its first step.
    float duration;
    uint32_t cancelled;
    uint32_t m_ownerFrameId;
    uint32_t type;
    FrameTweenCallback callback;
    void* data;
    uint32_t flags;
    TLink<FrameTween> link;
};

TList<FrameTween> s_tweens(offsetof(FrameTween, link));
// The tween whose step or callback is running. Remove unlinks it but leaves its memory alone,
// because the pass still reads it afterwards.
FrameTween* s_advancingTween;
// Where the walk goes next; Remove moves it on when that very tween is removed, so the pass does
// not follow a freed node.
FrameTween* s_nextAdvancingTween;
uint32_t (*s_clock)();

uint32_t NowMs() { return s_clock ? s_clock() : TimeGetMsRaw(); }

// Robert Penner's ease-out bounce.
double Bounce(double t) {
    // k is 2.75 squared, so the first parabola reaches 1 at t = 1/2.75. Each later arc subtracts
    // its centre and adds its lowest height: the second dips to 0.75 at t = 1.5/2.75 and is back
    // at 1 at t = 2/2.75, as 7.5625 x (0.5/2.75)^2 = 0.25.
    constexpr double k = 7.5625;
    if (t < 1 / 2.75)
        return k * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return k * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return k * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return k * t * t + 0.984375;
}

// Penner's ease-out elastic, amplitude 1 and period 0.3.
double Elastic(double t) { return std::pow(2.0, -10.0 * t) * std::sin((t - 0.075) * 2.0 * M_PI / 0.3) + 1.0; }

void Remove(FrameTween* tween) {
    ASSERT(tween);
    // Has to come before the unlink, while the tween still knows its successor.
    if (tween == s_nextAdvancingTween)
        s_nextAdvancingTween = s_tweens.Next(tween);
    tween->link.Unlink();
    if (tween != s_advancingTween)
        MemDelete(tween);
}

// At most one tween matches, since FrameTweenStart stops the value's old tween before linking a
// new one.
FrameTween* FindTween(const float* value) {
    for (FrameTween* tween = s_tweens.Head(); tween; tween = s_tweens.Next(tween))
        if (tween->m_tweenValue == value)
            return tween;
    return nullptr;
}

// One step at the pass's time; true when the tween has ended. A tween
// started during the pass (by a callback), after its time was read, has
// not run yet.
bool Step(FrameTween* tween, uint32_t nowMs) {
    // Checked before the value is written, as the float may have gone away together with its
    // owner.
    if (!FrameIsValid(tween->m_ownerFrameId)) {
        tween->cancelled = 1;
        return true;
    }
    // The signed difference survives the clock's wrap: start 0xFFFFFFFB and now 5 give 10 ms. A
    // start later than the pass's time comes out negative and counts as 0.
    const int32_t sinceStart = static_cast<int32_t>(nowMs - tween->startMs);
    const uint32_t elapsedMs = sinceStart > 0 ? static_cast<uint32_t>(sinceStart) : 0;
    const float t = tween->duration > 0 ? static_cast<float>(elapsedMs) / (tween->duration * 1000.0f) : 1.0f;
    *tween->m_tweenValue = FrameTweenEase(tween->type, tween->start, tween->target, FrameClamp01(t));
    // Validity is asked again before each call, so a frame that dies in one of them is not handed
    // to the next.
    const uint32_t owner = tween->m_ownerFrameId;
    if ((tween->flags & FRAME_TWEEN_FLAG_INVALIDATE) && FrameIsValid(owner))
        FrameInvalidate(owner);
    if ((tween->flags & FRAME_TWEEN_FLAG_OPACITY) && FrameIsValid(owner))
        FrameTweenSetOwnerOpacity(owner, tween->m_tweenValue);
    if ((tween->flags & FRAME_TWEEN_FLAG_MEASURE) && FrameIsValid(owner))
        FrameInvalidateMeasure(owner);
    if ((tween->flags & FRAME_TWEEN_FLAG_ARRANGE) && FrameIsValid(owner))
        FrameInvalidateArrange(owner);
    return t >= 1.0f;
}

}  // namespace

float FrameTweenEase(uint32_t tweenType, float a, float b, float t) {
    switch (tweenType) {
    case FRAME_TWEEN_LINEAR: return a + (b - a) * t;
    case FRAME_TWEEN_SMOOTHERSTEP: return a + (b - a) * t * t * t * (t * (6 * t - 15) + 10);
    case FRAME_TWEEN_EASE_IN_QUAD: return a + (b - a) * t * t;
    case FRAME_TWEEN_EASE_OUT_QUAD: return a + (b - a) * (2 * t - t * t);
    // The ease-in forms play the ease-out curve backwards from the target: at t = 0 Bounce(1) is 1
    // and gives a, at t = 1 Bounce(0) is 0 and gives b.
    case FRAME_TWEEN_EASE_IN_BOUNCE: return b - (b - a) * static_cast<float>(Bounce(1.0 - t));
    case FRAME_TWEEN_EASE_OUT_BOUNCE: return a + (b - a) * static_cast<float>(Bounce(t));
    case FRAME_TWEEN_EASE_IN_ELASTIC: return b + (a - b) * static_cast<float>(Elastic(1.0 - t));
    case FRAME_TWEEN_EASE_OUT_ELASTIC: return a + (b - a) * static_cast<float>(Elastic(t));
    default: ASSERT_NO_VALID_CASE(tweenType); return b;
    }
}

void FrameSetTweenClock(uint32_t (*clock)()) { s_clock = clock; }

void FrameTweenStart(uint32_t ownerFrameId, float* value, float seconds, float target, uint32_t tweenType,
                     uint32_t flags, FrameTweenCallback callback, void* data) {
    ASSERTMSG(value, "m_tweenValue");
    ASSERTMSG(FrameIsValid(ownerFrameId), "FrameIsValid(m_ownerFrameId)");
    if (tweenType > FRAME_TWEEN_EASE_OUT_ELASTIC) {
        ASSERT_NO_VALID_CASE(tweenType);
        return;
    }
    FrameTween* tween = MemNew<FrameTween>(MemCategoryGetUI());
    tween->m_tweenValue = value;
    // A value still in motion is taken where it stands, so a replacing tween carries on without a
    // jump.
    tween->start = *value;
    tween->target = target;
    tween->startMs = NowMs();
    tween->duration = seconds;
    tween->cancelled = 0;
    tween->m_ownerFrameId = ownerFrameId;
    tween->type = tweenType;
    tween->callback = callback;
    tween->data = data;
    tween->flags = flags;
    // The new tween is not linked yet, so this finds just the old one, which ends without its
    // callback.
    FrameTweenStop(value);
    s_tweens.InsertTail(tween);
}

void FrameTweenStop(float* value) {
    if (FrameTween* tween = FindTween(value)) {
        tween->cancelled = 1;
        Remove(tween);
    }
}

float FrameTweenGetTarget(const float* value) {
    const FrameTween* tween = FindTween(value);
    return tween ? tween->target : *value;
}

bool FrameTweenIsRunning(const float* value) { return FindTween(value) != nullptr; }

// Takes the arguments of a tween callback: passed to FrameTweenStart, it destroys the owner once
// the tween has run out.
void FrameTweenDestroyOwner(uint32_t ownerFrameId, float*, void*) { FrameDestroyIfValid(ownerFrameId); }

void FrameTweensCancelOwner(uint32_t ownerFrameId) {
    for (FrameTween* tween = s_tweens.Head(); tween;) {
        // Read first, because Remove may free the tween.
        FrameTween* next = s_tweens.Next(tween);
        if (tween->m_ownerFrameId == ownerFrameId) {
            tween->cancelled = 1;
            Remove(tween);
        }
        tween = next;
    }
}

void FrameTweensAdvance() {
    // Both statics are null between passes; a pass started from a callback would trip these
    // asserts.
    ASSERTMSG(s_nextAdvancingTween == nullptr, "s_nextAdvancingTween == NULL");
    ASSERTMSG(s_advancingTween == nullptr, "s_advancingTween == NULL");
    // One clock read serves the pass: every tween steps to the same moment.
    const uint32_t nowMs = s_tweens.Head() ? NowMs() : 0;
    for (FrameTween* tween = s_tweens.Head(); tween; tween = s_nextAdvancingTween) {
        s_advancingTween = tween;
        s_nextAdvancingTween = s_tweens.Next(tween);
        // A tween stopped during its own step is already unlinked and gets no callback.
        if (Step(tween, nowMs) && tween->link.IsLinked()) {
            Remove(tween);
            // The tween is off the list before its callback runs, so the callback can start a new
            // one on the same value.
            if (!tween->cancelled && tween->callback && FrameIsValid(tween->m_ownerFrameId))
                tween->callback(tween->m_ownerFrameId, tween->m_tweenValue, tween->data);
        }
        s_advancingTween = nullptr;
        // Unlinked means finished or stopped during this pass; Remove left the memory for this
        // point.
        if (!tween->link.IsLinked())
            MemDelete(tween);
    }
    s_nextAdvancingTween = nullptr;
}

void FrameTweensReset() {
    while (FrameTween* tween = s_tweens.Head())
        Remove(tween);
}
