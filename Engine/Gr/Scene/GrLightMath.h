#pragma once
// Small vector helpers and the checks of outside values that the light,
// wind and accumulation code share.

#include <cmath>

#include "Core/Basics/MathTypes.h"

inline Coord3f GrLightCross(const Coord3f& a, const Coord3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float GrLightDot(const Coord3f& a, const Coord3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Unit length, or zero when the length is below 0.000001.
inline Coord3f GrLightNormalize(const Coord3f& v, float minSquared = 1e-12f) {
    const float sq = GrLightDot(v, v);
    if (!(sq >= minSquared))
        return {0, 0, 0};
    const float inv = 1.0f / std::sqrt(sq);
    return {v.x * inv, v.y * inv, v.z * inv};
}
// The widest half angle a cone may take: tan(pi/2) is about -2.3e7 in
// floats, which would turn the cone inside out.
constexpr float GR_LIGHT_MAX_HALF_ANGLE = 1.5690509f;  // 89.9 degrees
inline float GrLightTanHalfAngle(float angle) {
    return std::tan(std::fmin(std::fmax(angle, 0.0f), GR_LIGHT_MAX_HALF_ANGLE));
}

// Each logs what was wrong and answers false when the value must be ignored.
bool GrLightCheckPosition(const char* who, const Coord3f& p);
bool GrLightCheckRange(const char* who, float nearDist, float farDist);
// A finite, non-zero direction, normalised into *unit.
bool GrLightCheckDirection(const char* who, const Coord3f& d, Coord3f* unit);
