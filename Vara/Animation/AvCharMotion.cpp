/*
 * Works out on each Advance how a character's model stands and moves, and turns that state into a
 * matrix in GetTransform. Directions come from the host, are flattened by locale and movement
 * mode, and steer rotations that turn a capped fraction of the way per step; the facing rotation
 * then turns the model offset added to the agent's position. Vectors and rotations are kept in
 * pairs, m_facing with m_facingRotation and m_moveDirection with m_moveRotation, so a change to
 * one has to update both. Init clears state without asking the host; Reset then takes up the
 * agent's position, facing and mode.
 */
#include "Vara/Animation/AvCharMotion.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Core/Basics/MathCommon.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"

namespace {

float Dot(const AvVec3& a, const AvVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
AvVec3 Scale(const AvVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
AvVec3 Add(const AvVec3& a, const AvVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
AvVec3 Sub(const AvVec3& a, const AvVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The bounds are squares, 0.99 * 0.99 and 1.01 * 1.01, so a length may be off by one percent. Zero
// and NaN vectors fail.
bool IsUnit(const AvVec3& v) {
    const float l = Dot(v, v);
    return l >= 0.9801f && l <= 1.0201f;
}
bool IsIdentity(const AvQuat& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f; }

Quaternion Core(const AvQuat& q) { return {q.x, q.y, q.z, q.w}; }
AvQuat Own(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
AvQuat Multiply(const AvQuat& a, const AvQuat& b) { return Own(MathQuaternionMultiply(Core(a), Core(b))); }
AvQuat FromAxisAngle(const AvVec3& axis, float angle) {
    return Own(MathQuaternionFromAxisAngle(Coord3f{axis.x, axis.y, axis.z}, angle));
}
float QuatDot(const AvQuat& a, const AvQuat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
AvQuat Slerp(const AvQuat& from, const AvQuat& to, float t) { return Own(MathQuaternionSlerp(Core(from), Core(to), t)); }

// Snaps within 0.03 degrees, else turns by min(15 dt, 1) of the way.
AvQuat TurnToward(const AvQuat& current, const AvQuat& target, float dt) {
    const float d = QuatDot(current, target);
    // The dot is the cosine of half the angle between the two; 2 d d - 1 gives that of the whole
    // angle. Squaring also drops the sign, so q and -q, which are the same orientation, count as
    // equal.
    const float c = 2.0f * d * d - 1.0f;
    if (c > AV_FACING_SNAP_COS)
        return target;
    // At dt 0.02 this covers 0.3 of the remaining angle; the cap keeps a long frame from turning
    // past the target.
    return Slerp(current, target, std::min(15.0f * dt, 1.0f));
}

// Catches NaN as well as non-positive values.
bool Positive(float value) { return value > 0.0f; }

// Exact equality, signed zeros and NaNs apart, so that a remembered result
// is the one the same inputs would give.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(const AvVec3& a, const AvVec3& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

}  // namespace

AvQuat AvQuatFromDirection(const AvVec3& d) {
    const float yaw = std::atan2(d.y, d.x);
    const float horizontal = std::sqrt(d.x * d.x + d.y * d.y);
    // Negative because a positive turn about +y carries +x towards -z. For (0, 0, 1) the yaw is 0
    // and the pitch -90 degrees. Both angles are ratios, so d need not have unit length.
    const float pitch = -std::atan2(d.z, horizontal);
    const AvQuat q = Multiply(FromAxisAngle({0, 0, 1}, yaw), FromAxisAngle({0, 1, 0}, pitch));
    return q;
}

// Holds for unit quaternions only; for those it undoes AvQuatFromDirection, apart from the length
// of the direction.
AvVec3 AvDirectionFromQuat(const AvQuat& q) {
    return {1.0f - 2.0f * (q.y * q.y + q.z * q.z), 2.0f * (q.x * q.y + q.w * q.z), 2.0f * (q.x * q.z - q.w * q.y)};
}

int AvQuantizeDirection2d(const AvVec3& d, const AvVec3& reference) {
    if (d.x * d.x + d.y * d.y <= 1e-8f)
        return -1;
    // The cross and dot products give the signed angle from reference to d. A zero reference is
    // not caught here: signed zeros can make it read as 0 or as 4, so a caller has to test its
    // length.
    const float angle = std::atan2(reference.x * d.y - reference.y * d.x, reference.x * d.x + reference.y * d.y);
    // A NaN in d passes the length test above, since the comparison is false, and is caught here.
    if (!std::isfinite(angle))
        return -1;
    const int index = static_cast<int>(std::lround(angle / 0.78539816f));
    // Rounding to 45-degree steps gives -4 to 4, folded into 0 to 7. With reference (1, 0) and d
    // (0, -1) the angle is -90 degrees, the step -2 and the result 6.
    return (index % 8 + 8) % 8;
}

void CAvCharMotion::Init() {
    m_lastValid.SetIdentity();
    m_transformKey = TransformKey{};
    // Not a unit vector, so it cannot match a direction that passed IsUnit, and the first
    // FacingTarget computes its rotation afresh.
    m_targetDirection = {2.0f, 0.0f, 0.0f};
    m_facingRotation = AvQuat{};
    m_moveRotation = AvQuat{};
    m_facing = {1.0f, 0.0f, 0.0f};
    m_moveDirection = {};
    m_leanAngle = 0.0f;
    m_leanEnabled = false;
    m_lastMoveDirection = {};
    m_groundPosition = {};
    m_modelPosition = {};
    m_catchUpLeft = 0.0f;
    m_movementMode = AV_MOVEMENT_NONE;
    m_offsetSmoothTime = 1.0f;
    m_verticalOffset = m_targetVerticalOffset = m_verticalVelocity = 0.0f;
    m_floatOffset = m_floatRate = 0.0f;
    // Allows one new transform report. The flags for the locale and float-rate messages are left
    // alone, so those stay at one per object.
    m_transformErrorReported = false;
}

AvVec3 CAvCharMotion::Flatten(AvVec3 d) const {
    // Under water a moving character keeps its vertical part and can pitch; in a standing mode it
    // is levelled as on land.
    if (m_host->GetLocale() == 1 && !AvIsStandingMode(m_movementMode))
        return d;
    const float h = d.x * d.x + d.y * d.y;
    if (h <= 1e-4f) {
        d.x = d.y = 0.0f;
    } else if (d.z != 0.0f) {
        // Stretches the horizontal part back to unit length: (0.6, 0, 0.8) becomes (1, 0, 0). A
        // direction that was already flat skips this and keeps its length.
        const float s = h < 1e-12f ? 0.0f : 1.0f / std::sqrt(h);
        d.x *= s;
        d.y *= s;
    }
    const float l = d.x * d.x + d.y * d.y;
    if (l >= 0.999998f && l <= 1.0000019f)
        return {d.x, d.y, 0.0f};
    return d;
}

AvVec3 CAvCharMotion::GetMovementDirection() const {
    AvVec3 desired, facing;
    if (m_host->GetDesiredMovement(&desired, &facing))
        return Flatten(desired);
    const AvVec3 v = m_host->GetAgentVelocity();
    const float l = Dot(v, v);
    // Tests the agent's own state, not m_movementMode, so the direction drops to zero at once even
    // while a delayed stop still holds the old mode. The negated comparison also catches a NaN
    // velocity.
    if (AvIsStandingMode(m_host->GetAgentMovementState()) || !(l > 1e-4f))
        return Flatten({});
    return Flatten(Scale(v, 1.0f / std::sqrt(l)));
}

AvVec3 CAvCharMotion::GetFacingDirection() const {
    AvVec3 desired, facing;
    if (m_host->GetDesiredMovement(&desired, &facing))
        return Flatten(facing);
    return Flatten(m_host->GetAgentFacing());
}

// The agent's speed along the smoothed direction, so it differs from the agent's velocity while
// the model is still turning.
AvVec3 CAvCharMotion::GetVelocity() const {
    const AvVec3 v = m_host->GetAgentVelocity();
    return Scale(m_moveDirection, std::sqrt(Dot(v, v)));
}

float CAvCharMotion::LocaleOffset() {
    switch (m_host->GetLocale()) {
    case 0:
        return 3.5f;
    case 1:
        return 0.0f;
    case 2:
        return -3.0f;
    default:
        // The locale comes from the server's character state: an unknown
        // value is treated as land.
        if (!m_localeReported)
            LogPrintfA(LOG_ERROR, "character motion: unknown locale %u, treated as land", m_host->GetLocale());
        m_localeReported = true;
        return 3.5f;
    }
}

// Places everything at the agent without smoothing. Lean, float offset and a running catch-up are
// not touched.
void CAvCharMotion::Reset() {
    m_groundPosition = m_modelPosition = m_host->GetAgentPosition();
    m_facing = GetFacingDirection();
    if (!IsUnit(m_facing))
        m_facing = {1.0f, 0.0f, 0.0f};
    m_facingRotation = AvQuatFromDirection(m_facing);
    // Set before the movement direction is read, because Flatten consults the mode.
    m_movementMode = m_host->GetAgentMovementState();
    m_moveDirection = m_lastMoveDirection = GetMovementDirection();
    m_moveRotation = Dot(m_moveDirection, m_moveDirection) <= 1e-4f ? AvQuat{} : AvQuatFromDirection(m_moveDirection);
    m_targetVerticalOffset = m_verticalOffset = LocaleOffset();
    m_verticalVelocity = 0.0f;
}

// Players take the agent's state at once. For others a stop is delayed: moving to standing only
// starts the timer, and the old mode stays until OnStopTimer reads the state again. Moving again
// first removes the timer, so a short halt between two moves never reaches the animations.
void CAvCharMotion::UpdateMovementMode() {
    const uint32_t s = m_host->GetAgentMovementState();
    if (m_host->IsPlayer()) {
        m_movementMode = s;
    } else if (!AvIsStandingMode(s)) {
        m_movementMode = s;
        m_host->RemoveStopTimer();
    } else if (AvIsStandingMode(m_movementMode)) {
        m_movementMode = s;
    } else if (!m_host->HasStopTimer()) {
        m_host->AddStopTimer(m_host->GetProfileValue() & AV_PROFILE_SLOW_STOP ? AV_STOP_DELAY_PROFILE_MS
                                                                             : AV_STOP_DELAY_MS);
    }
}

AvQuat CAvCharMotion::FacingTarget(const AvVec3& d) {
    if (!SameBits(d, m_targetDirection)) {
        m_targetDirection = d;
        m_targetRotation = AvQuatFromDirection(d);
    }
    return m_targetRotation;
}

void CAvCharMotion::SmoothFacing(float dt) {
    const AvVec3 f = GetFacingDirection();
    // Without a usable direction the last facing stays.
    if (!IsUnit(f))
        return;
    const AvQuat target = FacingTarget(f);
    m_facingRotation = m_host->HasFacingLock() ? target : TurnToward(m_facingRotation, target, dt);
    // Read back from the rotation, so that the vector shows the smoothed facing rather than the
    // target.
    m_facing = AvDirectionFromQuat(m_facingRotation);
}

void CAvCharMotion::SnapFacing() {
    const AvVec3 f = GetFacingDirection();
    if (!IsUnit(f))
        return;
    m_facing = f;
    m_facingRotation = AvQuatFromDirection(f);
}

void CAvCharMotion::UpdateMoveRotation(float dt, const AvVec3& d) {
    if (!(Dot(d, d) > 1e-4f)) {
        // The identity doubles as the mark for no direction, so the next movement starts on its
        // target instead of turning there from an old heading.
        m_moveRotation = AvQuat{};
        m_moveDirection = {};
        return;
    }
    const AvQuat target = AvQuatFromDirection(d);
    if (IsIdentity(m_moveRotation)) {
        m_moveRotation = target;
        m_moveDirection = d;
        return;
    }
    if (m_leanEnabled) {
        const float cross = m_moveDirection.x * d.y - m_moveDirection.y * d.x;
        const float dot = m_moveDirection.x * d.x + m_moveDirection.y * d.y;
        // The lean wanted is four times the signed angle still to turn, at most 0.7 radians either
        // way: 0.1 gives 0.4, and from 0.175 on it is full. It has to be taken before TurnToward
        // below shortens that angle.
        const float a = std::clamp(4.0f * std::atan2(cross, dot), -0.7f, 0.7f);
        // A NaN let into m_leanAngle would stay, since each step builds on the last.
        if (std::isfinite(a))
            m_leanAngle += (a - m_leanAngle) * std::min(5.0f * dt, 1.0f);
    }
    m_moveRotation = TurnToward(m_moveRotation, target, dt);
    m_moveDirection = AvDirectionFromQuat(m_moveRotation);
}

void CAvCharMotion::UpdatePosition(float dt) {
    AvVec3 offset = m_host->GetSpeciesModelOffset();
    // Added before the turn, so the vertical offsets tilt along with a pitched facing.
    offset.z += m_verticalOffset - m_floatOffset;
    // The offset turned by the facing rotation: v' = v + 2 w (q x v) + 2 q x (q x v).
    const AvVec3 q{m_facingRotation.x, m_facingRotation.y, m_facingRotation.z};
    const AvVec3 t{2 * (q.y * offset.z - q.z * offset.y), 2 * (q.z * offset.x - q.x * offset.z),
                   2 * (q.x * offset.y - q.y * offset.x)};
    const AvVec3 turned = Add(Add(offset, Scale(t, m_facingRotation.w)),
                              AvVec3{q.y * t.z - q.z * t.y, q.z * t.x - q.x * t.z, q.x * t.y - q.y * t.x});
    AvSectionPoint target = m_host->GetAgentPosition();
    target.position = Add(target.position, turned);

    m_catchUpLeft -= dt;
    if (m_catchUpLeft > 0.0f) {
        const AvVec3 delta = Sub(target.position, m_modelPosition.position);
        // The weight grows from 0 at 0.5 seconds left to 1 at none, 0.5 at 0.25, and applies to
        // the distance still open. The factor 2 is 1 / AV_CATCH_UP_SECONDS; the two must change
        // together.
        m_modelPosition.position = Add(m_modelPosition.position, Scale(delta, 1.0f - 2.0f * m_catchUpLeft));
        return;
    }
    if (!(m_host->GetCharFlags() & (AV_CHAR_FLAG_PLACED | AV_CHAR_FLAG_GLIDING)) && Positive(dt)) {
        const float max = m_host->GetAgentCurrentSpeed() * AV_FOLLOW_SPEED_FACTOR;
        // The horizontal speed needed to close the gap within this step; the test of dt above
        // guards the division.
        const AvVec3 v{(target.position.x - m_modelPosition.position.x) / dt,
                       (target.position.y - m_modelPosition.position.y) / dt, 0.0f};
        const float speed2 = Dot(v, v);
        // A standing agent (no speed) has nothing to chase with: its model is
        // placed, as at the snap speed, rather than left where it is.
        if (speed2 > max * max && speed2 < AV_SNAP_SPEED * AV_SNAP_SPEED && max > 0.0f) {
            const float speed = std::sqrt(speed2);
            // With an agent speed of 200, max is 205. At dt 0.02 a gap of 10 needs speed 500, is
            // held to 307.5 and moves 6.15; a gap of 4 needs 200 and is closed at once, and one of
            // 40 reaches the snap speed. Height is not limited.
            const float step = std::min(1.5f * max, speed) * dt / speed;
            m_modelPosition.position.x += v.x * step;
            m_modelPosition.position.y += v.y * step;
            m_modelPosition.position.z = target.position.z;
            return;
        }
    }
    m_modelPosition = target;
}

void CAvCharMotion::Advance(float dt) {
    const AvVec3 d = GetMovementDirection();
    UpdateMovementMode();
    // Off the ground the last ground position is kept.
    if (m_host->GetAgentMedium() == 0)
        m_groundPosition = m_host->GetAgentPosition();
    const int turn = AvQuantizeDirection2d(d, m_lastMoveDirection);
    // The length test keeps a start from rest from counting as a turn.
    if ((turn == 2 || turn == 4 || turn == 6) && Dot(m_lastMoveDirection, m_lastMoveDirection) > 1e-4f)
        m_host->OnTurn(turn);
    AvSectionPoint attached;
    AvVec3 attachedFacing;
    if (m_host->GetAttachment(&attached, &attachedFacing)) {
        m_modelPosition = attached;
        m_facing = attachedFacing;
        m_facingRotation = AvQuatFromDirection(attachedFacing);
    } else {
        // Facing goes first because UpdatePosition turns the offset by the new rotation. Attached
        // characters skip all three steps and take the host's values unsmoothed.
        SmoothFacing(dt);
        UpdateMoveRotation(dt, d);
        UpdatePosition(dt);
    }
    m_lastMoveDirection = d;
    m_targetVerticalOffset = LocaleOffset();
    const float omega = 2.0f / m_offsetSmoothTime;
    const float x = omega * dt;
    // A critically damped spring, with 1 / e^x approximated by a cubic. From 3.5 towards 0 at
    // rest, dt 0.1 gives x 0.2, e about 0.819, t 0.7 and a new offset of about 3.44.
    // UpdatePosition has already run, so the model shows it on the next Advance.
    const float e = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = m_verticalOffset - m_targetVerticalOffset;
    const float t = (m_verticalVelocity + omega * change) * dt;
    m_verticalVelocity = (m_verticalVelocity - omega * t) * e;
    m_verticalOffset = m_targetVerticalOffset + (change + t) * e;
    m_floatOffset = std::max(0.0f, m_floatOffset + m_floatRate * dt);
}

void CAvCharMotion::SetGliding(bool on) {
    m_leanEnabled = on;
    if (!on)
        m_leanAngle = 0.0f;
}

void CAvCharMotion::StartFloating() {
    float rate = 0.0f;
    if (!m_host->GetFloatRate(&rate)) {
        // A missing configuration record: the character floats without rate.
        if (!m_floatReported)
            LogPrintfA(LOG_ERROR, "character motion: no float-rate configuration; floating without rate");
        m_floatReported = true;
        rate = 0.0f;
    }
    m_floatRate = rate;
}

// The rate is fixed at the start of the descent, so any offset is gone in 0.1 seconds: 4 falls at
// 40 per second. The rate stays negative afterwards, and the clamp in Advance holds the offset at
// 0.
void CAvCharMotion::StopFloating() { m_floatRate = m_floatOffset > 0.0f ? -10.0f * m_floatOffset : 0.0f; }

void CAvCharMotion::GetTransform(Matrix43* out, const AvVec3& scale) {
    const TransformKey key{m_facing, scale, m_modelPosition.position, m_leanAngle, m_leanEnabled, true};
    const TransformKey& last = m_transformKey;
    if (last.valid && SameBits(key.facing, last.facing) && SameBits(key.scale, last.scale) &&
        SameBits(key.position, last.position) && SameBits(key.lean, last.lean) &&
        key.leanEnabled == last.leanEnabled) {
        *out = m_lastValid;
        return;
    }
    // Cleared until a valid matrix is stored, so that a failed build is tried again on the next
    // call.
    m_transformKey.valid = false;
    const AvVec3 facing = m_facing;
    AvQuat rotation = AvQuatFromDirection(facing);
    if (m_leanEnabled)
        rotation = Multiply(rotation, FromAxisAngle({0.0f, -1.0f, 0.0f}, m_leanAngle));
    MathQuaternionToMatrix(out, Core(rotation));
    const float s[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out->m[r][c] *= s[c];
    out->m[0][3] = m_modelPosition.position.x;
    out->m[1][3] = m_modelPosition.position.y;
    out->m[2][3] = m_modelPosition.position.z;
    if (out->IsValid()) {
        // Matrix and key are stored together; the early return above relies on their belonging to
        // each other.
        m_lastValid = *out;
        m_transformKey = key;
        return;
    }
    *out = m_lastValid;
    if (m_transformErrorReported)
        return;
    m_transformErrorReported = true;
    // The agent's raw values go beside the drawn ones, to show on which side a bad number arose.
    const AvSectionPoint agent = m_host->GetAgentPosition();
    const AvVec3 af = m_host->GetAgentFacing();
    const AvVec3 av = m_host->GetAgentVelocity();
    const AvVec3& p = m_modelPosition.position;
    TArray<char16_t> line;
    line.AppendPrintf(u"[ClientError] AV mtx: avVP(%g, %g, %g) avLF(%g, %g, %g) aWP(%g, %g, %g) aLF(%g, %g, %g) "
                      u"aLV(%g, %g, %g)",
                      p.x, p.y, p.z, facing.x, facing.y, facing.z, agent.position.x, agent.position.y,
                      agent.position.z, af.x, af.y, af.z, av.x, av.y, av.z);
    // The %s below reads up to a zero.
    line.Add(0);
    LogPrintf(LOG_ERROR, u"%s", line.Data());
    m_host->ReportTransformError(line.Data());
}
