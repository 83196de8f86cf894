#pragma once
// Small numeric helpers of the clouds. Values that come from definitions
// (model files) are clamped before they reach the checked conversions.

#include <cmath>
#include <cstdint>

#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/MathTypes.h"

// The largest value the checked float conversions take, less a margin.
constexpr float GR_CLOUD_CONVERT_MAX = 4194288.0f;

// NaN becomes lo.
inline float GrCloudClamp(float value, float lo, float hi) {
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

inline unsigned GrCloudFloor(float value) { return MathFloorToUnsigned(GrCloudClamp(value, 0.0f, GR_CLOUD_CONVERT_MAX)); }

inline float GrCloudLength(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }

// Zero stays zero.
inline Coord3f GrCloudNormalized(const Coord3f& v) {
    const float lengthSq = MathDot(v, v);
    if (!(lengthSq > 0.0f))
        return {0, 0, 0};
    return v * (1.0f / std::sqrt(lengthSq));
}

// MathTransformVector, inline for the per-particle loops.
[[gnu::always_inline]] inline Coord3f GrCloudTransformVector(const Matrix43& m, const Coord3f& v) {
    return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
            m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

// std::fmax(0, value) without the library call: NaN becomes 0.
inline float GrCloudNonNegative(float value) { return value > 0.0f ? value : 0.0f; }

inline Coord3f GrCloudTranslation(const Matrix43& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

inline float GrCloudRowLength(const Matrix43& m) {
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1] + m.m[0][2] * m.m[0][2]);
}

// (begin × (256 − w') + end × w') >> 8 per byte, w' = w + (w >> 7), w = c × 255.
inline uint32_t GrCloudLerpColor(uint32_t begin, uint32_t end, float c) {
    const uint32_t w = GrCloudFloor(GrCloudClamp(c, 0.0f, 1.0f) * 255.0f);
    const uint32_t weight = w + (w >> 7);
    uint32_t out = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const uint32_t a = begin >> shift & 0xFF, b = end >> shift & 0xFF;
        out |= ((a * (256 - weight) + b * weight) >> 8) << shift;
    }
    return out;
}

// The curve presets (0 to 17; any other value is 17's polynomial), inline
// for the per-particle loops.
[[gnu::always_inline]] inline float GrCloudPolynomialPreset(uint32_t preset, float t) {
    const float s = 1.0f - t;
    switch (preset) {
    case 0: return 1.0f;
    case 1: return t;
    case 2: return s;
    case 3: return t * t * (3.0f - 2.0f * t);
    case 4: return 1.0f - t * t * (3.0f - 2.0f * t);
    case 5: return 4.0f * t * s;
    case 6: return 1.0f - s * s;
    case 7: return s * s;
    case 8: return t * t * t;
    case 9: return t * t;
    case 10: return 1.0f - t * t;
    case 11: return 1.0f - s * s * s;
    case 12: return s * s * s;
    case 13: return 1.0f - t * t * t;
    case 14: return 16.0f * t * t * s * s;
    case 15: return t * t * t * t;
    case 16: return 1.0f - s * s * s * s;
    default: return 1.0f - 4.0f * t * s;
    }
}
