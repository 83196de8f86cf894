// The dynamic camera's record: parameters with their weighted proposals,
// the two-transform blend and the end-of-update finalisation, and the
// direction helpers.

#include "Vara/DynamicCamera/DCCameraData.h"

#include <algorithm>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"

// Holds pose and parameters through an update and merges up to two cameras into one record.
// Parameter resets turn the last blend into the new defaults; weighted contributions then collect
// until finalisation turns them into current values. Pushed poses wait in two slots until
// ApplyPendingTransforms writes them to the base pose, which Finalize copies to the current pose
// unless a value was set directly. A pushed camera is read through its current values, so it must
// be finalised beforehand. The free functions do the rotation work for blending directions.
Coord3f DCRotate(const Coord3f& v, const Quaternion& q) {
    const Coord3f u = {q.x, q.y, q.z};
    const Coord3f t = MathCross(u, v) * 2.0f;
    return v + t * q.w + MathCross(u, t);
}

Quaternion DCNormalize(const Quaternion& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion of almost no length has no usable direction; identity is returned in place of a
    // division by nearly zero.
    if (length < 1e-12f)
        return {0, 0, 0, 1};
    const float s = 1.0f / length;
    return {q.x * s, q.y * s, q.z * s, q.w * s};
}

// Rounding can push the dot product of two unit vectors just past 1, where acos would return NaN.
float DCAcos(float value) { return std::acos(std::clamp(value, -1.0f, 1.0f)); }

float DCSignedAngle(const Coord3f& a, const Coord3f& b, const Coord3f& axis) {
    // This is the squared length, so the 1e-12 limit corresponds to an axis length of 1e-6.
    const float axisLength = MathDot(axis, axis);
    if (axisLength < 1e-12f)
        return 0;
    const Coord3f n = axis * (1.0f / std::sqrt(axisLength));
    Coord3f pa = a - n * MathDot(a, n);
    Coord3f pb = b - n * MathDot(b, n);
    if (MathDot(pa, pa) < 1e-12f || MathDot(pb, pb) < 1e-12f)
        return 0;
    pa.Normalize(0);
    pb.Normalize(0);
    const Coord3f cross = MathCross(pa, pb);
    const float s = std::clamp(std::sqrt(MathDot(cross, cross)), -1.0f, 1.0f);
    float angle = std::asin(s);
    // asin yields only 0 to 90 degrees. A negative dot product means the angle is obtuse: a sine
    // of 0.5 is then 150 degrees, not 30.
    if (MathDot(pa, pb) < 0)
        angle = MATH_PI - angle;
    // The cross product points along the axis for a positive turn and against it for a negative
    // one. When it vanishes there is no side to choose and the result is 0.
    const float side = MathDot(cross, axis);
    if (side == 0)
        return 0;
    return side < 0 ? -angle : angle;
}

// Forward enters the matrix as given, so it must have unit length, and it must not be parallel to
// up, or the cross product defines no right. With forward (1,0,0) and up (0,0,-1), right is
// (0,1,0) and the third row is (0,0,1), opposite to up.
Quaternion DCLookRotation(const Coord3f& forward, const Coord3f& up) {
    Coord3f right = MathCross(forward, up);
    right.Normalize(1e-6f);
    Coord3f second = MathCross(forward, right);
    second.Normalize(1e-6f);
    const Matrix43 m = {{{forward.x, forward.y, forward.z, 0},
                         {right.x, right.y, right.z, 0},
                         {second.x, second.y, second.z, 0}}};
    const Quaternion q = MathQuaternionFromMatrix(m);
    // Negating x, y and z gives the conjugate, which for a unit quaternion is the reverse
    // rotation.
    return {-q.x, -q.y, -q.z, q.w};
}

Quaternion DCDirectionInterpolation(const Coord3f& from, const Coord3f& to, float lerp, const Coord3f& up) {
    ASSERTMSG(lerp >= 0.0f, "lerp >= 0.0f");
    ASSERTMSG(lerp <= 1.0f, "lerp <= 1.0f");
    Coord3f axis;
    float angle;
    // Scaling the angle about a fixed axis turns the direction evenly: 90 degrees at lerp 0.25
    // gives 22.5.
    MathQuaternionToAxisAngle(MathQuaternionBetween(from, to), &axis, &angle);
    Coord3f direction = DCRotate(from, MathQuaternionFromAxisAngle(axis, angle * lerp));
    direction.Normalize(1e-6f);
    return DCLookRotation(direction, up);
}

// --- Parameters ---------------------------------------------------------------

void DCCameraParameter::InitRange(float min, float max, float value) {
    // std::clamp is undefined when the upper bound is below the lower one, so an inverted range
    // collapses to min: min 5, max 3 and value 4 give 5.
    const float clamped = std::clamp(value, min, std::max(min, max));
    for (float* triple : {m_initial, m_default, m_current}) {
        triple[0] = min;
        triple[1] = max;
        triple[2] = clamped;
    }
    m_multiplierAccumulator = m_multiplier = 1.0f;
    m_offset = m_offsetAccumulator = 0;
    m_velocity = 0;
    m_flags = 0;
    m_contributions.Clear();
}

void DCCameraParameter::SetDefaultValue(float v) {
    // Clamps against the default range as it is now. SetDefaultMin and SetDefaultMax do not clamp
    // the value again, so set the range first.
    m_default[2] = std::clamp(v, m_default[0], std::max(m_default[0], m_default[1]));
}

void DCCameraParameter::GetRange(float* min, float* max, float* value) const {
    if (!(m_flags & FLAG_CONTRIBUTIONS)) {
        *min = m_default[0], *max = m_default[1], *value = m_default[2];
        return;
    }
    float sum = 0;
    for (const DCCameraContribution& c : m_contributions)
        sum += c.weight;
    // Contributions without positive weight give zeros; the negated test also catches a NaN sum.
    if (!(sum > 0)) {
        *min = *max = *value = 0;
        return;
    }
    float lo = 0, hi = 0, v = 0;
    for (const DCCameraContribution& c : m_contributions) {
        // Weights need not add up to 1: values 40 and 80 with weights 0.5 and 1.5 give 0.25 * 40 +
        // 0.75 * 80 = 70.
        const float w = c.weight / sum;
        lo += c.min * w, hi += c.max * w, v += c.value * w;
    }
    *min = lo, *max = hi;
    *value = std::clamp(v, lo, std::max(lo, hi));
}

void DCCameraParameter::SetValue(float v, float velocity) {
    // Fetches this update's range to clamp against; contributions added later no longer change the
    // current values.
    GetRange(&m_current[0], &m_current[1], &m_current[2]);
    m_current[2] = std::clamp(v, m_current[0], std::max(m_current[0], m_current[1]));
    m_velocity = velocity;
    m_flags |= FLAG_SET;
}

void DCCameraParameter::AddContribution(float value, float min, float max, float weight) {
    m_contributions.Add({value, min, max, weight});
    m_flags |= FLAG_CONTRIBUTIONS;
}

float DCCameraParameter::GetEffectiveValue() const {
    if (m_multiplier == 0)
        return 0;
    // The offset is a fraction of the value: 60 with offset 0.1 and multiplier 0.5 gives 60 * 1.1
    // * 0.5 = 33.
    return m_current[2] * (1 + m_offset) * m_multiplier;
}

float DCCameraParameter::GetBlendedValue() const {
    if (m_multiplierAccumulator == 0)
        return 0;
    float min, max, value;
    GetRange(&min, &max, &value);
    // Works from the accumulators, so it can be read before Finalize. Here the offset scales the
    // default: default 50, blended value 60 and offset 0.1 give 65.
    return (m_offsetAccumulator * m_default[2] + value) * m_multiplierAccumulator;
}

void DCCameraParameter::Reset() {
    // Must run before the flag and the contributions are cleared, or GetRange would return the old
    // default and the blend would be lost.
    GetRange(&m_default[0], &m_default[1], &m_default[2]);
    m_flags &= ~(FLAG_CONTRIBUTIONS | FLAG_SET);
    m_multiplier = m_multiplierAccumulator = 1.0f;
    m_offset = m_offsetAccumulator = 0;
    m_contributions.Clear();
}

void DCCameraParameter::Finalize() {
    // Keeps a value from SetValue. Since the flag is also set below, a second Finalize without a
    // Reset in between changes nothing.
    if (m_flags & FLAG_SET)
        return;
    GetRange(&m_current[0], &m_current[1], &m_current[2]);
    m_flags |= FLAG_SET;
    m_multiplier = m_multiplierAccumulator;
    m_offset = m_offsetAccumulator;
    m_velocity = 0;
}

// --- The record -----------------------------------------------------------------

void DCCameraData::Init(const Coord3f& pivot, const Quaternion& orientation, const float pitchLimits[2],
                        float distance, const Coord3f& worldUp, const Coord3f& worldForward,
                        const Coord3f& worldRight, const TArray<DCCameraParameter>& parameters,
                        uint32_t orientationMode) {
    // Base and current start out equal, so a Finalize with no writes in between leaves the pose
    // where it was.
    m_pivot = m_basePivot = pivot;
    m_orientation = m_baseOrientation = orientation;
    m_pitchLimits[0] = m_basePitchLimits[0] = pitchLimits[0];
    m_pitchLimits[1] = m_basePitchLimits[1] = pitchLimits[1];
    m_distance = m_baseDistance = distance;
    m_up = m_worldUp = worldUp;
    m_worldForward = worldForward;
    m_worldRight = worldRight;
    // Skips the copy when a record is initialised from its own parameters.
    if (&parameters != &m_parameters)
        m_parameters = parameters;
    m_numPendingTransforms = 0;
    m_flags &= ~FLAG_PENDING;
    m_orientationMode = orientationMode;
}

void DCCameraData::SetDistance(float distance, float velocity) {
    // Only the current distance changes; the flag stops the next Finalize from replacing it with
    // the base distance.
    m_distance = distance;
    m_distanceVelocity = velocity;
    m_flags |= FLAG_DISTANCE_SET;
}

void DCCameraData::SetOrientation(const Quaternion& q, float yawVelocity, float pitchVelocity) {
    m_orientation = q;
    m_yawVelocity = yawVelocity;
    m_pitchVelocity = pitchVelocity;
    m_flags |= FLAG_ORIENTATION_SET;
}

void DCCameraData::Reset() {
    for (DCCameraParameter& parameter : m_parameters)
        parameter.Reset();
    m_numPendingTransforms = 0;
}

void DCCameraData::PushTransform(const DCCameraData& camera, float weight) {
    const TArray<DCCameraParameter>& resultParams = camera.m_parameters;
    // Parameters are paired by index, so both records need the same number of them.
    ASSERTMSG(m_parameters.Count() == resultParams.Count(), "m_parameters.Count() == resultParams.Count()");
    ASSERTMSG(m_numPendingTransforms < 2, "m_numPendingTransforms < 2");
    DCPendingTransform& slot = m_pendingTransforms[m_numPendingTransforms++];
    slot.pivot = camera.m_pivot;
    slot.orientation = camera.m_orientation;
    slot.distance = camera.m_distance;
    slot.pitchLimits[0] = camera.m_pitchLimits[0];
    slot.pitchLimits[1] = camera.m_pitchLimits[1];
    slot.up = camera.m_up;
    slot.weight = weight;
    for (unsigned i = 0; i < m_parameters.Count(); ++i) {
        const DCCameraParameter& source = resultParams[i];
        DCCameraParameter& target = m_parameters[i];
        target.AddContribution(source.GetValue(), source.CurrentMin(), source.CurrentMax(), weight);
        // A camera's multiplier counts by its weight: a neutral multiplier
        // stays neutral while two cameras blend.
        target.ScaleMultiplier(1.0f + (source.Multiplier() - 1.0f) * weight);
        // An offset is neutral at 0, so it scales directly: 0.2 at weight 0.5 adds 0.1. A
        // multiplier of 2 at that weight scales by 1.5.
        target.AddOffset(source.Offset() * weight);
    }
    m_flags |= FLAG_PENDING;
}

void DCCameraData::ApplyPendingTransforms() {
    if (!(m_flags & FLAG_PENDING))
        return;
    ASSERTMSG(m_numPendingTransforms > 0, "m_numPendingTransforms > 0");
    ASSERTMSG(m_numPendingTransforms <= 2, "m_numPendingTransforms <= 2");
    const DCPendingTransform& a = m_pendingTransforms[0];
    // A lone transform is taken whole whatever its weight, so a single camera blending in sets the
    // full pose at once.
    if (m_numPendingTransforms == 1) {
        m_basePivot = a.pivot;
        m_baseOrientation = a.orientation;
        m_basePitchLimits[0] = a.pitchLimits[0];
        m_basePitchLimits[1] = a.pitchLimits[1];
        m_baseDistance = a.distance;
        m_up = a.up;
    } else {
        const DCPendingTransform& b = m_pendingTransforms[1];
        const float s = a.weight + b.weight;
        // Weights 0.2 and 0.6 become 0.25 and 0.75; two zero weights split evenly, avoiding 0/0.
        const float w0 = s > 0 ? a.weight / s : 0.5f, w1 = s > 0 ? b.weight / s : 0.5f;
        m_basePivot = a.pivot * w0 + b.pivot * w1;
        m_basePitchLimits[0] = a.pitchLimits[0] * w0 + b.pitchLimits[0] * w1;
        m_basePitchLimits[1] = a.pitchLimits[1] * w0 + b.pitchLimits[1] * w1;
        m_baseDistance = a.distance * w0 + b.distance * w1;
        Coord3f axis;
        float angle;
        MathQuaternionToAxisAngle(MathQuaternionBetween(a.up, b.up), &axis, &angle);
        // The up vector has no base copy, so this takes effect at once. It is blended before the
        // orientation because that is rolled to it.
        m_up = DCRotate(a.up, MathQuaternionFromAxisAngle(axis, angle * w1));
        // Blends the directions the two cameras look in, not their quaternions, so the roll comes
        // from the blended up vector alone.
        const Coord3f from = DCRotate(m_worldForward, a.orientation);
        const Coord3f to = DCRotate(m_worldForward, b.orientation);
        m_baseOrientation = DCNormalize(DCDirectionInterpolation(from, to, std::clamp(w1, 0.0f, 1.0f), m_up));
    }
    m_numPendingTransforms = 0;
    m_flags &= ~FLAG_PENDING;
}

void DCCameraData::Finalize() {
    // An orientation set directly keeps its value and velocities for this update; otherwise the
    // base is taken and the velocities drop to 0.
    if (!(m_flags & FLAG_ORIENTATION_SET)) {
        m_orientation = m_baseOrientation;
        m_yawVelocity = m_pitchVelocity = 0;
    }
    if (!(m_flags & FLAG_DISTANCE_SET)) {
        m_distance = m_baseDistance;
        m_distanceVelocity = 0;
    }
    // Pivot and pitch limits have no "set" flag, so they follow the base values in every Finalize.
    m_pivot = m_basePivot;
    m_pitchLimits[0] = m_basePitchLimits[0];
    m_pitchLimits[1] = m_basePitchLimits[1];
    // Clears bits 1 to 4, among them the two "set" flags tested above, so direct values hold for
    // one Finalize. Bit 0, the pending flag, is kept.
    m_flags &= static_cast<uint8_t>(~0x1Eu);
    for (DCCameraParameter& parameter : m_parameters)
        parameter.Finalize();
}
