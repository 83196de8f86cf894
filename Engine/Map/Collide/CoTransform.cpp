// Section transforms and rotation conversions.

#include "Engine/Map/Collide/CoTransform.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Map/Collide/CoTypes.h"

namespace {
// The single-precision quarter turn.
constexpr float CO_HALF_PI = 1.5707963705062866f;

// The conjugate equals the inverse just for unit quaternions.
Quaternion CoConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Computes q ⊗ v ⊗ conj(q) with v as a quaternion of zero w. A q that is not of unit length also
// scales the vector, by its squared length.
Coord3f CoRotate(const Quaternion& q, const Coord3f& v) {
    const Quaternion p = MathQuaternionMultiply(MathQuaternionMultiply(q, {v.x, v.y, v.z, 0}), CoConjugate(q));
    return {p.x, p.y, p.z};
}
}  // namespace

Quaternion CoQuaternionMultiply(const Quaternion& a, const Quaternion& b) { return MathQuaternionMultiply(a, b); }

// For unit quaternions this is the turn that leads from a to b: a ⊗ result gives b.
Quaternion CoQuaternionMultiplyConjugate(const Quaternion& a, const Quaternion& b) {
    return MathQuaternionMultiply(CoConjugate(a), b);
}

Quaternion CoEulerToQuaternion(float rx, float ry, float rz) {
    // The core's order is Ry ⊗ Rx ⊗ Rz; physics z points the other way.
    return MathQuaternionFromEuler({rx, ry, -rz});
}

Coord3f CoQuaternionToEuler(const Quaternion& q) {
    // This is half the sine of rx, so it lies between −0.5 and 0.5 for a unit quaternion.
    const float e = q.w * q.x - q.z * q.y;
    // At a pole the other two angles turn about the same axis and cannot be separated. The
    // comparison also takes values that rounding has pushed past 0.5, for which asin would return
    // NaN.
    if (e >= 0.5f)
        return {CO_HALF_PI, 0, -2 * std::atan2(q.y, q.w)};
    if (e <= -0.5f)
        return {-CO_HALF_PI, 0, 2 * std::atan2(q.y, q.w)};
    return {std::asin(2 * e), std::atan2(2 * q.x * q.z + 2 * q.w * q.y, 1 - 2 * q.x * q.x - 2 * q.y * q.y),
            -std::atan2(2 * q.x * q.y + 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z)};
}

Coord3f CoTransform::Rotate(const Coord3f& v) const { return CoRotate(rotation, v); }
Coord3f CoTransform::RotateInverse(const Coord3f& v) const { return CoRotate(CoConjugate(rotation), v); }

Coord3f CoTransform::TransformPoint(const CoPoint& point) const {
    // Compares section ids and not the flag bits, so a point already moved to the world still
    // passes. Two words without a section both give −1 and match.
    ASSERT(point.GetSectionId() == GetSectionId());
    const Coord3f r = Rotate(point.v);
    return {r.x + translation.x, r.y + translation.y, r.z + translation.z};
}

void CoTransform::TransformPointInOut(CoPoint* point) const {
    ASSERT(point->GetSectionId() == GetSectionId());
    point->v = TransformPoint(*point);
    point->section &= ~SECTION_FLAG_LOCAL;
}

void CoTransform::ComposeInOut(CoTransform* transform) const {
    ASSERT(transform->GetSectionId() == GetSectionId());
    const Coord3f t = Rotate(transform->translation);
    transform->translation = {t.x + translation.x, t.y + translation.y, t.z + translation.z};
    // The platform's rotation stands on the left, so the local rotation acts first and the
    // platform's turn follows.
    transform->rotation = MathQuaternionMultiply(rotation, transform->rotation);
    transform->section &= ~SECTION_FLAG_LOCAL;
}

CoPoint CoTransform::InverseTransformPoint(const Coord3f& point) const {
    // Undoes TransformPoint in reverse order, translation first. With translation (10, 0, 0) and a
    // quarter turn about z, the point (10, 5, 0) becomes (0, 5, 0) and then (5, 0, 0).
    const Coord3f local = RotateInverse({point.x - translation.x, point.y - translation.y, point.z - translation.z});
    return {local, section};
}

// The section stays 0, so a pose on a platform needs its section word set by the caller.
CoTransform CoPoseToTransform(const Coord3f& position, const Coord3f& euler) {
    CoTransform transform;
    transform.rotation = CoEulerToQuaternion(euler.x, euler.y, euler.z);
    transform.translation = CollideToPhysics(position);
    return transform;
}

void CoTransformToPose(const CoTransform& transform, Coord3f* position, Coord3f* euler) {
    *position = CollideFromPhysics(transform.translation);
    *euler = CoQuaternionToEuler(transform.rotation);
}
