/*
 * Inline vector and scalar helpers for the camera code, built on MathDot and the Coord3f
 * operators, with a shortcut that asks the camera settings for first person.
 */
#pragma once
// The small vector helpers the camera's files share.

#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

namespace WvCam {

constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;
constexpr float DEG = 0.017453292f;

inline float Length(const Coord3f& v) { return std::sqrt(MathDot(v, v)); }
// Squared, so compare it with a squared limit; this saves the root.
inline float DistanceSq(const Coord3f& a, const Coord3f& b) {
    const Coord3f d = a - b;
    return MathDot(d, d);
}
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
inline float Clamp01(float v) { return Clamp(v, 0, 1); }
// t is not clamped here, so values outside 0 to 1 extrapolate.
inline Coord3f Lerp(const Coord3f& a, const Coord3f& b, float t) { return a + (b - a) * t; }
// Zero when shorter than 1e-6.
inline Coord3f Unit(const Coord3f& v) {
    const float length = Length(v);
    return length < 1e-6f ? Coord3f{0, 0, 0} : v * (1.0f / length);
}
inline bool FirstPerson() { return CameraSettings()->GetFirstPerson(); }

}  // namespace WvCam
