/*
 * Evaluates scalar shaping curves and small numeric helpers, none of which keeps state between
 * calls. The curve selector builds its kinds from plain powers, fixed polynomials and three shared
 * helpers, some of them blended towards 1. The reciprocal functions replace an exact division or
 * square root with an SSE estimate and a correction that needs no division.
 */
#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"

#include <cmath>
#include <xmmintrin.h>

namespace {

// Close to 0 at both ends and to 1 at x = 0.5, where the terms give 5.2935 − 0.5174 − 5.0348 +
// 1.2587 ≈ 1.0001. It is not clamped and dips to about −0.0125 at x = 0.02.
float Curve2(float x) {
    const float x2 = x * x;
    return 21.174f * x2 - 1.0347f * x - 40.278f * x2 * x + 20.139f * x2 * x2;
}

float Curve11(float x) {
    const float x2 = x * x;
    return 4.8f * x2 - 0.6f * x - 3.2f * x2 * x;
}

float Tent(float x) { return 1.0f - std::fabs(2.0f * x - 1.0f); }

}  // namespace

float MathCurveEvaluate(unsigned kind, float x) {
    const float x2 = x * x;
    switch (kind) {
        case 0:
            return 1.0f;
        case 1:
            return x;
        case 2:
            return Curve2(x);
        case 3:
            // Blending as a·curve + (1 − a) keeps a peak of 1 in place and lifts 0 to 1 − a, here
            // 0.25.
            return 0.75f * Curve2(x) + 0.25f;
        case 4:
            return 0.5f * Curve2(x) + 0.5f;
        case 5:
            return 0.25f * Curve2(x) + 0.75f;
        case 6:
            return 16.354f * x2 * x + 8.0606f * x - 20.059f * x2 - 4.3561f * x2 * x2;
        case 7:
            return 42.667f * x2 * x + 9.3333f * x - 30.667f * x2 - 21.333f * x2 * x2;
        case 8:
            return 6.3333f * x - 11.4f * x2 + 5.0667f * x2 * x;
        case 9:
            return x2;
        case 10:
            return x2 * x2;
        case 11:
            return Curve11(x);
        case 12:
            return 0.75f * Curve11(x) + 0.25f;
        case 13:
            return 0.5f * Curve11(x) + 0.5f;
        case 14:
            return 0.25f * Curve11(x) + 0.75f;
        case 15: {
            const float t = Tent(x);
            return t * t;
        }
        case 16: {
            const float t = Tent(x);
            return t * t * t * t;
        }
        case 17:
            return Tent(x);
        default:
            ASSERT_NO_VALID_CASE(kind);
            return 0.0f;
    }
}

float MathSmoothStep(float x, float lo, float hi) {
    if (x < lo)
        return 0.0f;
    if (x >= hi)
        return 1.0f;
    // With lo == hi an ordinary x has already returned 0 or 1, so no zero span is divided by.
    const float t = (x - lo) / (hi - lo);
    return t * t * (3.0f - 2.0f * t);
}

float MathBezierEase(float x) { return 3.0f * (1.0f - x) * x * x + x * x * x; }

bool MathEquals(float a, float b, float epsilon) { return std::fabs(a - b) <= epsilon; }

float MathLog(float x, float base) {
    ASSERT(x > 1.0e-10f);
    ASSERT(base > 0);
    ASSERT(!MathEquals(base, 1.0f, 0.001f));
    return static_cast<float>(std::log(static_cast<double>(x)) / std::log(static_cast<double>(base)));
}

float MathReciprocal(float x) {
    const float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
    // An estimate r = (1 + e)/x becomes (1 − e²)/x, which squares the relative error.
    return r * (2.0f - r * x);
}

float MathReciprocalSqrt(float x) {
    const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
    return (3.0f - r * r * x) * 0.5f * r;
}

// Rounding can push the dot product of two unit vectors just past 1, where acos would give NaN.
float MathAcosClamped(float x) { return std::acos(x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x); }

float MathAsinClamped(float x) { return std::asin(x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x); }
