/*
 * Converts rotations between quaternions, axis and angle, Euler angles and matrices, and combines
 * or blends them. Quaternions keep the real part in w, and the formulas expect unit length without
 * checking it, so drift from repeated multiplying carries into matrices and angles. In a product
 * the right-hand factor acts first. Euler angles follow the same order: roll about z, then pitch
 * about x, then yaw about y.
 */
#include "Core/Basics/MathCommon.h"

#include <cmath>

namespace {

constexpr Quaternion IDENTITY{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float SLERP_LINEAR_DOT = 0.9995f;

float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

}  // namespace

Quaternion MathQuaternionFromAxisAngle(const Coord3f& axis, float angle) {
    const float length = std::sqrt(MathDot(axis, axis));
    if (length < 1e-7f)
        return IDENTITY;
    // Dividing by the length here lets callers pass an axis of another length: axis (0, 2, 0) with
    // angle pi gives s = 0.5 and so y = 1, w = 0.
    const float s = std::sin(angle * 0.5f) / length;
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

Quaternion MathQuaternionFromEuler(const Coord3f& angles) {
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    return {sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz, cx * cy * sz - sx * sy * cz,
            cx * cy * cz + sx * sy * sz};
}

// The lengths of a and b do not matter. Parallel or tiny inputs come back with angle 0 and so give
// the identity; opposite ones give a half turn.
Quaternion MathQuaternionBetween(const Coord3f& a, const Coord3f& b) {
    Coord3f axis;
    float angle;
    MathAxisAngleBetween(a, b, &axis, &angle);
    if (MathDot(axis, axis) < 1e-14f)
        return IDENTITY;
    return MathQuaternionFromAxisAngle(axis, angle);
}

void MathQuaternionToMatrix(Matrix43* m, const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    *m = Matrix43{{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy), 0},
                   {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx), 0},
                   {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy), 0}}};
}

Quaternion MathQuaternionFromMatrix(const Matrix43& matrix) {
    const auto& m = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // Each branch sets s to four times one component and divides by it, so the choice keeps that
    // component away from 0. A half turn about x has diagonal (1, -1, -1) and trace -1; the second
    // branch then gets s = 4 and x = 1. Scale in the matrix is not removed.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
    }
    return q;
}

Coord3f MathQuaternionToEuler(const Quaternion& q) {
    const float test = q.w * q.x - q.y * q.z;  // sin(pitch) / 2
    // This also keeps the asin argument below inside -1 to 1. At pitch +90 degrees only yaw minus
    // roll can be recovered, at -90 only their sum: yaw 50 with roll 20 returns as yaw 30 or yaw
    // 70, roll 0.
    if (test >= 0.5f || test <= -0.5f) {
        // Gimbal lock: the yaw takes up the whole remaining rotation.
        const float r00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        const float r01 = 2 * (q.x * q.y - q.w * q.z);
        if (test >= 0.5f)
            return {MATH_HALF_PI, std::atan2(r01, r00), 0.0f};
        return {-MATH_HALF_PI, std::atan2(-r01, r00), 0.0f};
    }
    return {std::asin(2.0f * test), std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)),
            std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z))};
}

void MathQuaternionToAxisAngle(const Quaternion& q, Coord3f* axis, float* angle) {
    const float w = q.w < -1.0f ? -1.0f : q.w > 1.0f ? 1.0f : q.w;
    float a = 2.0f * std::acos(w);
    // Brings the angle from 0..2 pi to at most pi in size while the axis stays: w = -0.5 gives 240
    // degrees, reported as -120.
    if (a > MATH_PI)
        a -= 2.0f * MATH_PI;
    *angle = a;
    const float s = std::sqrt(1.0f - w * w);
    if (s < 1e-5f)
        *axis = {1.0f, 0.0f, 0.0f};
    else
        *axis = {q.x / s, q.y / s, q.z / s};
}

Quaternion MathQuaternionMultiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion MathQuaternionNlerp(const Quaternion& a, const Quaternion& b, float t) {
    // q and -q are the same rotation; flipping b takes the shorter way and keeps the blend of unit
    // inputs from passing near zero length.
    const Quaternion c = Dot(a, b) < 0.0f ? Negated(b) : b;
    Quaternion r{a.x + (c.x - a.x) * t, a.y + (c.y - a.y) * t, a.z + (c.z - a.z) * t, a.w + (c.w - a.w) * t};
    const float scale = MathReciprocalSqrt(Dot(r, r));
    r = {r.x * scale, r.y * scale, r.z * scale, r.w * scale};
    return r;
}

Quaternion MathQuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float dot = Dot(a, b);
    Quaternion c = b;
    if (dot < 0.0f) {
        c = Negated(b);
        dot = -dot;
    }
    // Near-equal inputs would divide by a sine close to 0, and a dot rounded above 1 would make
    // acos return NaN.
    if (dot > SLERP_LINEAR_DOT)
        return MathQuaternionNlerp(a, c, t);
    const float theta = std::acos(dot);
    const float sine = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sine;
    const float wb = std::sin(t * theta) / sine;
    return {a.x * wa + c.x * wb, a.y * wa + c.y * wb, a.z * wa + c.z * wb, a.w * wa + c.w * wb};
}
