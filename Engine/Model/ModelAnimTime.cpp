// Time arithmetic of animation controls: interpolation over windows, ease
// factors and the durations of a play. Loop counts are worked out in double
// and clamped, so zero or non-finite durations never divide.

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelAnimControl.h"

namespace {
// Pure arithmetic on animation time: a clamped blend over a window, ease factors built on it, and
// loop counts from which total and remaining play times follow. The ease setters read the current
// factor before they rewrite the windows, so a new ease can continue from it.
constexpr double ANIM_TIME_INF = std::numeric_limits<double>::infinity();
constexpr double LOOP_LIMIT = 4294967295.0;
}  // namespace

// Outside the window the nearer end value holds. An empty window acts as a step: va before a, vb
// from a onward.
float ModelAnimInterpolate(double a, double t, double b, float va, float vb) {
    double f;
    if (b - a == 0.0) {
        ASSERTMSG(a == b, "start == end");
        f = a > t ? 0.0 : 1.0;
    } else {
        f = (t - a) / (b - a);
        f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
    }
    return static_cast<float>((1.0 - f) * va + f * vb);
}

float ModelAnimEaseFactor(const ModelAnimEaseWindows& e, double c) {
    // When both eases are set and the ease in starts first, it overrides the ease out up to in1.
    if (!e.easeIn || !e.easeOut || e.in0 < e.out0) {
        float factor = 1.0f;
        if (e.easeOut && c >= e.out0)
            factor = ModelAnimInterpolate(e.out0, c, e.out1, 1.0f, 0.0f);
        if (e.easeIn && c <= e.in1)
            factor = ModelAnimInterpolate(e.in0, c, e.in1, 0.0f, 1.0f);
        return factor;
    }
    // The ease in comes after the ease out: out, then nothing, then back in.
    if (c <= e.out1)
        return ModelAnimInterpolate(e.out0, c, e.out1, 1.0f, 0.0f);
    if (e.in0 < c && c <= e.in1)
        return ModelAnimInterpolate(e.in0, c, e.in1, 0.0f, 1.0f);
    return c > e.in1 ? 1.0f : 0.0f;
}

double ModelAnimEaseInAt(ModelAnimEaseWindows* e, double c, double x, bool fromCurrent) {
    if (fromCurrent) {
        const double g = ModelAnimEaseFactor(*e, c);
        if (g >= 1.0) {
            e->in0 = e->in1 = c;
        } else {
            e->in1 = c + x;
            // Places the start so that the factor at c is still g. With c 10, x 3 and g 0.25 the
            // window is 9 to 13, and 1/4 of it has passed at 10. A g of 1 would divide by zero,
            // hence the branch above.
            e->in0 = c - x / (1.0 - g) * g;
        }
    } else {
        e->in0 = c;
        e->in1 = c + x;
    }
    e->easeIn = true;
    e->easeOut = false;
    return c + x;
}

double ModelAnimEaseOutAt(ModelAnimEaseWindows* e, double c, double x, bool fromCurrent) {
    if (fromCurrent) {
        const double g = ModelAnimEaseFactor(*e, c);
        if (g <= 0.0) {
            e->out0 = e->out1 = c;
        } else {
            e->out1 = c + x;
            // Mirror of the ease in: c 10, x 3 and g 0.75 give 9 to 13, and the factor at 10 is
            // 0.75.
            e->out0 = c - x / g * (1.0 - g);
        }
    } else {
        e->out0 = c;
        e->out1 = c + x;
    }
    e->easeOut = true;
    e->easeIn = false;
    return c + x;
}

// Returns 0 for endless play, which a negative or NaN p also selects. Partial loops round up: d 2
// and p 5 give 3.
uint32_t ModelAnimLoopCount(double d, double p) {
    if (!(p >= 0.0))
        return 0;
    if (p == 0.0)
        return 1;
    if (!(d > 0.0) || !std::isfinite(d))
        return 1;
    const double loops = std::ceil(p / d);
    if (!(loops >= 1.0))
        return 1;
    return loops < LOOP_LIMIT ? static_cast<uint32_t>(loops) : 0;  // too many to count: no end
}

double ModelAnimTotalDuration(double d, double p, double s) {
    if (!(d > 0.0) || !std::isfinite(d))
        return 0.0;
    if (p < 0.0 || s == 0.0 || !std::isfinite(s))
        return ANIM_TIME_INF;
    const uint32_t m = ModelAnimLoopCount(d, p);
    if (m == 0)
        return ANIM_TIME_INF;
    // Whole loops count, in either direction: d 2, p 5 and s -2 give 3 * 2 / 2 = 3.
    return m * d / std::fabs(s);
}

double ModelAnimRemainingTime(double d, double p, double s, double local) {
    if (!(d > 0.0) || !std::isfinite(d) || !std::isfinite(local) || s == 0.0 || !std::isfinite(s))
        return 0.0;
    const double k = std::floor(local / d);
    const double remainder = local - k * d;
    const uint32_t loops = ModelAnimLoopCount(d, p);
    const double m = loops ? static_cast<double>(loops) : ANIM_TIME_INF;
    // Whole loops left plus the rest of this one. With d 2, p 5, s 1 and local 3, that is 2 + 1 =
    // 3. Endless play yields infinity.
    if (s > 0.0 && k < m)
        return (m - k - 1.0) * d / s + (d - remainder) / s;
    // Playing backward, the time left is the way back to local 0, whatever the loop count.
    if (s < 0.0 && k >= 0.0)
        return -(k * d / s) - remainder / s;
    return 0.0;
}
