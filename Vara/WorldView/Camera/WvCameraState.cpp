// The camera state: smoothing, eye placement and the collision probes.

#include "Vara/WorldView/Camera/WvCameraState.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

using namespace WvCam;

namespace {

// The upward unit vector, because z points down.
constexpr Coord3f DOWN_UP = {0, 0, -1};


float ReduceAngle(float a) {
    // fmod keeps the sign and leaves less than one turn, so the single correction below is enough.
    // For example 10 becomes 3.717, then -2.566.
    if (a > 3 * PI || a < -3 * PI)
        a = std::fmod(a, TWO_PI);
    if (a > PI)
        a -= TWO_PI;
    else if (a < -PI)
        a += TWO_PI;
    return a;
}

}  // namespace

float CameraWrapAngle(float a) { return ReduceAngle(a); }

float CameraBlendAngle(float a, float b, float t) {
    a = ReduceAngle(a);
    b = ReduceAngle(b);
    // Shift the smaller angle up a turn when the gap exceeds half a turn. Blending 3 and -3 by 0.5
    // turns -3 into 3.283 and gives 3.142, not 0. The result can therefore lie slightly above pi;
    // the next call reduces it again.
    if (b - a > PI)
        a += TWO_PI;
    else if (a - b > PI)
        b += TWO_PI;
    return a + (b - a) * t;
}

Coord3f CameraDirection(float yaw, float pitch) {
    return {std::cos(yaw) * std::cos(pitch), std::sin(yaw) * std::cos(pitch), -std::sin(pitch)};
}

void CameraCircumsphere(const Coord3f& a, const Coord3f& b, const Coord3f& c, Coord3f* centre, float* radius) {
    const Coord3f u = c - a, v = b - a;
    const float uu = MathDot(u, u), vv = MathDot(v, v), uv = MathDot(u, v);
    const float d = 2 * (uu * vv - uv * uv);
    // Written as a negated test so that a NaN also takes this branch instead of reaching the
    // divisions by d.
    if (!(std::fabs(d) > 1e-6f)) {
        // A collapsed triangle (a field of view of nothing, which a content
        // override's spring can pass through): the sphere over its longest
        // side.
        const Coord3f w = c - b;
        const float ww = MathDot(w, w);
        const Coord3f& p = uu >= vv && uu >= ww ? a : vv >= ww ? a : b;
        const Coord3f& q = uu >= vv && uu >= ww ? c : vv >= ww ? b : c;
        *centre = (p + q) * 0.5f;
        *radius = Length(q - p) * 0.5f;
        return;
    }
    // s and t place the circumcentre at a + u*s + v*t. With a (0,0), b (1,2), c (2,0): uu 4, vv 5,
    // uv 2, d 32, so s is 0.3125, t is 0.375, and the centre is (1, 0.75) with radius 1.25.
    const float s = (uu * vv - vv * uv) / d;
    const float t = (uu * vv - uu * uv) / d;
    const Coord3f* from = &a;
    if (s <= 0)
        *centre = (a + c) * 0.5f;
    else if (t <= 0)
        *centre = (a + b) * 0.5f;
    else if (s + t >= 1) {
        *centre = (b + c) * 0.5f;
        // The midpoint of b and c is not half that side away from a, so the radius has to be
        // measured from b.
        from = &b;
    } else
        *centre = a + u * s + v * t;
    *radius = Length(*centre - *from);
}

bool CameraUpVector(const Coord3f& eye, const Coord3f& lookAt, float roll, Coord3f* out) {
    const Coord3f v = lookAt - eye;
    const Coord3f side = MathCross(v, DOWN_UP);
    // This is the part of world up perpendicular to the view, scaled by the squared view length.
    // It vanishes for a vertical view and also when eye and look-at point nearly coincide, which
    // the length test catches before the division.
    Coord3f up = MathCross(side, v);
    const float lengthSq = MathDot(up, up);
    if (lengthSq < 1e-4f)
        return false;
    up = up * (1.0f / std::sqrt(lengthSq));
    if (roll != 0) {
        // Rodrigues' rotation about the unit view direction.
        const Coord3f k = Unit(v);
        const float cs = std::cos(roll), sn = std::sin(roll);
        // The last term is zero apart from rounding, as up is already perpendicular to k.
        up = up * cs + MathCross(k, up) * sn + k * (MathDot(k, up) * (1 - cs));
    }
    *out = up;
    return true;
}

CWvCameraState::CWvCameraState() { Reset(); }

CWvCameraState::~CWvCameraState() { ReleaseShapes(); }

// Spheres go back to the collision scene that created them, so m_shapesOwner must be cleared last.
// Calling this again is harmless, because the handles are null by then.
void CWvCameraState::ReleaseShapes() {
    if (m_shapesOwner) {
        if (m_centerShape)
            m_shapesOwner->ReleaseSphere(m_centerShape);
        if (m_eyeShape)
            m_shapesOwner->ReleaseSphere(m_eyeShape);
    }
    m_centerShape = m_eyeShape = nullptr;
    m_eyeRadius = 0;
    m_shapesOwner = nullptr;
}

// Leaves m_pivot and the trail alone. The zoom range becomes 0 to 0, so ClampZoom returns 0 until
// a caller sets the range again.
void CWvCameraState::Reset() {
    m_flags = CAMERA_STATE_COLLISION_BASE | CAMERA_STATE_COLLISION;
    m_zoomMin = m_zoomMax = 0;
    m_rateOverride = 1;
    m_snapDistance = 150;
    // Infinity stands for no input so far, and adding frame times to it changes nothing.
    m_timeSinceInput = std::numeric_limits<float>::infinity();
    m_timeSinceActivation = 0;
    m_lookAtTarget = {0, 0, 0};
    m_logicEyeTarget = m_renderEyeTarget = {1, 0, 0};
    m_zoomTarget = 0;
    m_pitchTarget = m_rollTarget = m_yawTarget = 0;
    m_logicUpTarget = m_renderUpTarget = DOWN_UP;
    m_smoothLookAt = {0, 0, 0};
    m_smoothLogicEye = m_smoothRenderEye = {1, 0, 0};
    // The look-at point was just set to the origin, so its distance from the pivot is the pivot's
    // own length.
    m_pivotDistance = Length(m_pivot);
    m_logicDistance = m_renderDistance = m_zoomTarget;
    m_pitch = m_pitchTarget;
    m_roll = m_rollTarget;
    m_yaw = m_yawTarget;
    m_blendRate = CAMERA_BLEND_EASE;
    m_smoothLogicUp = m_logicUpTarget;
    m_smoothRenderUp = m_renderUpTarget;
    m_blockedCount = 0;
    m_fov = m_fovTarget = CAMERA_FOV_DEFAULT;
    ReleaseShapes();
    for (unsigned i = 0; i < CAMERA_PROBES; ++i) {
        m_probes[i] = {};
        m_probeBlocked[i] = false;
    }
}

float CWvCameraState::ClampPitch(float pitch) {
    const float* limits = CameraSettings()->GetPitchLimits();
    return std::fmin(std::fmax(pitch, limits[0]), limits[1]);
}

// The upper limit is applied last and wins if the two limits ever cross.
float CWvCameraState::ClampZoom(float distance) const {
    return std::fmin(std::fmax(distance, m_zoomMin), m_zoomMax);
}

void CWvCameraState::SetPitch(float pitch) { m_pitchTarget = ClampPitch(pitch); }

// The current distances are set along with the target, so a zoom step skips the easing in Update.
// In first person the target stays as it is.
void CWvCameraState::Zoom(float delta) {
    if (!FirstPerson())
        m_zoomTarget = ClampZoom(m_zoomTarget + delta);
    m_logicDistance = m_renderDistance = m_zoomTarget;
}

void CWvCameraState::SetZoomTarget(float distance) {
    if (!FirstPerson())
        m_zoomTarget = ClampZoom(distance);
    m_logicDistance = m_renderDistance = m_zoomTarget;
}

void CWvCameraState::Place(const Coord3f& eye, const Coord3f& lookAt, float fov) {
    // Reset clears the zoom range, so it is carried across the call.
    const float zoomMin = m_zoomMin, zoomMax = m_zoomMax;
    Reset();
    m_zoomMin = zoomMin;
    m_zoomMax = zoomMax;
    m_lookAtTarget = m_smoothLookAt = lookAt;
    const Coord3f v = lookAt - eye;
    // The floor keeps the division below defined when eye and look-at point coincide.
    const float distance = std::fmax(Length(v), 0.01f);
    m_zoomTarget = m_logicDistance = m_renderDistance = distance;
    // Inverts CameraDirection. A view vector of (10, 0, 10) has length 14.14 and gives pitch
    // -0.785 and yaw 0. The clamp stops rounding from pushing asin out of its domain.
    m_pitchTarget = m_pitch = -std::asin(std::fmax(-1.0f, std::fmin(1.0f, v.z / distance)));
    m_yawTarget = m_yaw = std::atan2(v.y, v.x);
    m_smoothLogicEye = m_smoothRenderEye = eye;
    m_fov = m_fovTarget = fov;
}

// The sphere is made on first use and stays owned by this state, so callers must not release it. A
// changed collision scene drops both cached spheres first.
void* CWvCameraState::GetCenterShape() {
    ICameraCollision* collision = CameraHost()->GetCollision();
    ASSERTMSG(collision, "MapThunkIsMapCreated()");
    if (!collision)
        return nullptr;
    if (m_shapesOwner && m_shapesOwner != collision)
        ReleaseShapes();
    m_shapesOwner = collision;
    if (!m_centerShape)
        m_centerShape = collision->CreateSphere(GetCenterRadius());
    return m_centerShape;
}

// Returns the end point itself, bit for bit, when nothing stops the sweep. ProbeEye relies on this
// and detects a block by exact comparison.
Coord3f CWvCameraState::SphereCast(void* shape, const Coord3f& from, const Coord3f& to) {
    ICameraAgent* controlled = CameraHost()->GetControlledAgent();
    ICameraCollision* collision = CameraHost()->GetCollision();
    // On a moving section the sweep is skipped and the end point counts as reachable.
    if ((controlled && controlled->IsOnMovingSection()) || !collision || !shape)
        return to;
    m_hits.Clear();
    collision->CastSphere(shape, from, to, &m_hits);
    for (const CameraHit& hit : m_hits) {
        // The layer is checked against 32 first because a wider shift would be undefined.
        if (hit.layer >= 32 || !((1u << hit.layer) & CAMERA_COLLISION_MASK))
            continue;
        // A gadget the camera may pass through does not stop it.
        if (hit.cameraPasses)
            continue;
        // A hit this close to the start gives a point 1% along the path, so the result still keeps
        // a little distance from the start.
        if (hit.fraction <= 0.02f)
            return from + (to - from) * 0.01f;
        return hit.position;
    }
    return to;
}

// Sweeps from the pivot to the wanted eye, then shifts the look-at point to suit the eye found and
// limits their distance to maxDistance. With adjustLookAt it also writes m_lookAtTarget, which
// later calls then read.
Coord3f CWvCameraState::ProbeEye(const Coord3f& wantedEye, float maxDistance, bool fanAllowed, bool adjustLookAt) {
    ICameraHost* host = CameraHost();
    ICameraCollision* collision = host->GetCollision();
    const Coord3f lookAt = m_lookAtTarget;
    const bool firstPerson = FirstPerson();

    // The sphere that holds the near plane's corners at the eye.
    const float aspect = host->GetDisplayAspect();
    const float z = host->GetNearDistance();
    const float h = z * std::atan(m_fov);
    Coord3f centre;
    float r;
    CameraCircumsphere({h * aspect, h, z}, {-h * aspect, -h, z}, {0, 0, 0}, &centre, &r);
    float offset = centre.z;
    const float radius = std::fmin(r + 1, 22.0f);
    // The sphere reaches at least 10 behind the eye, so that the eye stops
    // that far in front of what the sphere meets. (A sphere held 10 ahead of
    // the eye met a wall with the eye already 10 - radius past it, inside
    // the rock or the slope.)
    if (radius - offset < 10)
        offset = radius - 10;
    if (collision) {
        if (m_shapesOwner && m_shapesOwner != collision)
            ReleaseShapes();
        m_shapesOwner = collision;
        // The sphere has a fixed size, so a new radius, as while the field of view is blending,
        // needs a new sphere.
        if (!m_eyeShape || m_eyeRadius != radius) {
            if (m_eyeShape)
                collision->ReleaseSphere(m_eyeShape);
            m_eyeShape = collision->CreateSphere(radius);
            m_eyeRadius = radius;
        }
    }

    const Coord3f w = Unit(lookAt - wantedEye);
    // Offset from eye to sphere centre, positive toward the look-at point. A radius of 12 with
    // offset 5 is corrected to 2, and a radius of 4 gets -6; both spheres then reach 10 behind the
    // eye.
    const Coord3f o = w * offset;
    Coord3f eye;
    // Negative option values become 0, which turns the fan off.
    const unsigned n = static_cast<unsigned>(std::fmax(0.0f, host->GetOption(CAMERA_OPTION_COLLISION)));
    if (fanAllowed && n != 0 && !firstPerson) {
        const bool bent = n >= 1 && n <= 9;
        // The number of blocked probes needed to move the eye. Options 1 to 9 bend the fan and
        // need 7 to 15 votes; larger values keep it flat and are the vote count themselves.
        const unsigned vote = bent ? n + 6 : n;
        if (!CameraIsModeActive(CAMERA_MODE_DEBUG)) {
            const Coord3f toLook = lookAt - wantedEye;
            const Coord3f right = Unit(MathCross(toLook, DOWN_UP));
            const Coord3f forward = Unit({toLook.x, toLook.y, 0});
            for (unsigned i = 0; i < CAMERA_PROBES; ++i) {
                // Five columns, -2 to 2, of three rows. CAMERA_PROBE_MIDDLE, index 6, gets column
                // 0 and row 0 and so starts exactly at the pivot.
                const float c = static_cast<float>(static_cast<int>(i / 3) - 2);
                const float row = static_cast<float>(i % 3);
                const float q = bent ? 0.25f * c * c + 0.5f * std::fabs(c) : 0.0f;
                // Outer columns of a bent fan also start further back and higher. Column 2 in row
                // 0 has q = 2, so it starts 88 to the side, 44 back and 44 up. All probes end at
                // the same wanted eye.
                m_probes[i].start = m_pivot + right * (44 * c) - forward * (22 * q) +
                                    Coord3f{0, 0, -44 * row - 22 * q} + o;
                m_probes[i].end = wantedEye + o;
                m_probeBlocked[i] = false;
            }
            m_blockedCount = 0;
            CameraProbeSegment& middle = m_probes[CAMERA_PROBE_MIDDLE];
            const Coord3f end = middle.end;
            // The direct path goes first: if it is clear, no other probe is cast and the wanted
            // eye stands.
            const Coord3f result = SphereCast(m_eyeShape, middle.start, end);
            if (result.x != end.x || result.y != end.y || result.z != end.z) {
                m_probeBlocked[CAMERA_PROBE_MIDDLE] = true;
                m_blockedCount = 1;
            }
            // Turns the sphere centre back into an eye position.
            middle.end = result - o;
            if (m_blockedCount) {
                // Rays from the pivot to the probes' starts first: a start
                // already behind a wall counts without a sweep.
                const Coord3f pivot = m_pivot + o;
                unsigned left = CAMERA_PROBES - 1;
                // Stops as soon as the vote is reached or the probes left can no longer reach it.
                for (unsigned i = 0; i < CAMERA_PROBES && m_blockedCount < vote && m_blockedCount + left >= vote; ++i) {
                    if (i == CAMERA_PROBE_MIDDLE)
                        continue;
                    --left;
                    Coord3f hit;
                    if (collision && collision->CastRay(pivot, m_probes[i].start, CAMERA_COLLISION_MASK, &hit)) {
                        m_probeBlocked[i] = true;
                        ++m_blockedCount;
                        m_probes[i].start = pivot;
                        m_probes[i].end = hit;
                    }
                }
                // Counted afresh, because a probe whose ray was clear can still be blocked in its
                // sweep.
                left = 0;
                for (unsigned i = 0; i < CAMERA_PROBES; ++i)
                    left += i != CAMERA_PROBE_MIDDLE && !m_probeBlocked[i];
                for (unsigned i = 0; i < CAMERA_PROBES && m_blockedCount < vote && m_blockedCount + left >= vote; ++i) {
                    if (i == CAMERA_PROBE_MIDDLE || m_probeBlocked[i])
                        continue;
                    --left;
                    const Coord3f target = m_probes[i].end;
                    const Coord3f cast = SphereCast(m_eyeShape, m_probes[i].start, target);
                    if (cast.x != target.x || cast.y != target.y || cast.z != target.z) {
                        m_probeBlocked[i] = true;
                        ++m_blockedCount;
                    }
                    m_probes[i].end = cast - o;
                }
            }
        }
        // Below the vote the eye keeps its wanted place even though the direct path is blocked, so
        // an obstacle that covers few probes does not pull the camera in.
        eye = m_blockedCount < vote ? wantedEye : m_probes[CAMERA_PROBE_MIDDLE].end;
    } else {
        m_lastEyeHit = SphereCast(m_eyeShape, m_pivot + o, wantedEye + o);
        eye = m_lastEyeHit - o;
    }

    Coord3f adjusted = lookAt;
    if (!firstPerson) {
        const float span = Length(m_pivot - wantedEye);
        if (span > 0) {
            // Moves the look-at point toward the pivot by the share the eye moved, which keeps the
            // view direction. With the wanted eye at (0,0,0), pivot (100,0,0), look-at (100,0,-40)
            // and the eye stopped at (50,0,0), f is 0.5 and the look-at becomes (100,0,-20).
            const float f = Length(eye - wantedEye) / span;
            const Coord3f reference = wantedEye + (lookAt - wantedEye) * f;
            Coord3f shift = eye - reference;
            const float cap = Length(m_pivot - lookAt);
            const float length = Length(shift);
            if (length > cap)
                shift = length > 0 ? shift * (cap / length) : shift;
            adjusted = lookAt + shift;
            if (adjustLookAt)
                m_lookAtTarget = adjusted;
        }
    }
    // Keeps eye and look-at point apart so that a view direction exists.
    if (DistanceSq(eye, adjusted) < 0.0125f * 0.0125f)
        eye = eye - w * 0.0125f;
    const Coord3f away = eye - adjusted;
    const float distance = Length(away);
    // maxDistance is the eased distance, so after a block the eye moves back out gradually.
    if (distance > maxDistance && distance > 0)
        eye = adjusted + away * (maxDistance / distance);
    return eye;
}

void CWvCameraState::Update(float dt, float rate, float fovTarget) {
    const bool firstPerson = FirstPerson();
    m_zoomTarget = firstPerson ? 5.0f : ClampZoom(m_zoomTarget);
    if (m_flags & CAMERA_STATE_RATE_OVERRIDE)
        rate = m_rateOverride;
    // CAMERA_BLEND_EASE doubles as a request to drift back to the normal rate. From a rate of 10
    // with dt 0.1 the next rate is 9.15. Other rates apply at once.
    if (rate == CAMERA_BLEND_EASE)
        m_blendRate += (CAMERA_BLEND_EASE - m_blendRate) * Clamp01(dt);
    else
        m_blendRate = rate;
    // Limited to 1 so that a long frame lands on the target instead of overshooting.
    const float k = Clamp01(m_blendRate * dt);

    if (firstPerson)
        m_logicDistance = m_renderDistance = m_zoomTarget;
    else {
        m_logicDistance += (m_zoomTarget - m_logicDistance) * k;
        m_renderDistance += (m_zoomTarget - m_renderDistance) * k;
    }
    m_pitch = CameraBlendAngle(m_pitch, m_pitchTarget, k);
    m_roll = CameraBlendAngle(m_roll, m_rollTarget, k);
    m_yaw = CameraBlendAngle(m_yaw, m_yawTarget, k);

    const Coord3f d = CameraDirection(m_yaw, m_pitch);
    m_logicEyeTarget = m_lookAtTarget - d * m_logicDistance;
    m_renderEyeTarget = m_lookAtTarget - d * m_renderDistance;

    if (m_flags & CAMERA_STATE_COLLISION) {
        // Probes at the full zoom target, not the eased distance, which goes in as the maximum.
        const Coord3f wanted = m_lookAtTarget - d * m_zoomTarget;
        // The logic eye must come first: it moves m_lookAtTarget, and the render eye is then
        // probed against the moved point.
        m_logicEyeTarget = ProbeEye(wanted, m_logicDistance, true, true);
        m_renderEyeTarget = ProbeEye(wanted, m_renderDistance, false, false);
        // Takes a shorter distance at once, while the easing above lengthens it. Blocked at 200
        // with a target of 750, a k of 0.03 gives 216.5 next frame.
        m_logicDistance = std::fmin(m_logicDistance, Length(m_logicEyeTarget - m_lookAtTarget));
        m_renderDistance = std::fmin(m_renderDistance, Length(m_renderEyeTarget - m_lookAtTarget));
        // Pull the look-at point toward the pivot when the eye came in.
        const Coord3f fromPivot = m_lookAtTarget - m_pivot;
        const float a = Length(fromPivot);
        const Coord3f u = a < 1e-6f ? Coord3f{0, 0, 0} : fromPivot * (1.0f / a);
        const float share = m_zoomTarget > 0 ? std::fmin(m_logicDistance / m_zoomTarget, 1.0f) : 1.0f;
        // With a = 40, logic distance 300 and zoom target 600, the share allows 20. A smoothed
        // look-at point 30 from the pivot last frame raises that to 30, so the pull is 10. Both
        // eyes move along to keep the view direction.
        const float allowed = std::fmax(std::fmin(m_pivotDistance, a), share * a);
        if (a > allowed) {
            const Coord3f pull = u * (a - allowed);
            m_lookAtTarget = m_lookAtTarget - pull;
            m_logicEyeTarget = m_logicEyeTarget - pull;
            m_renderEyeTarget = m_renderEyeTarget - pull;
        }
    }

    CCameraTweaker* tweaker = CameraSettings();
    bool snap = false;
    // An infinite snap distance turns snapping off. Otherwise a jump of at least that length moves
    // look-at point and eyes together, so that the eyes do not trail behind.
    if (m_snapDistance != std::numeric_limits<float>::infinity() &&
        DistanceSq(m_lookAtTarget, m_smoothLookAt) >= m_snapDistance * m_snapDistance) {
        m_smoothLookAt = m_lookAtTarget;
        snap = true;
    } else
        m_smoothLookAt = Lerp(m_smoothLookAt, m_lookAtTarget, Clamp01(tweaker->GetCenterBlendRate() * dt));
    // Read by the next frame's pull, so it has to follow the smoothing.
    m_pivotDistance = Length(m_smoothLookAt - m_pivot);
    if (snap) {
        m_smoothLogicEye = m_logicEyeTarget;
        m_smoothRenderEye = m_renderEyeTarget;
    } else {
        const float e = Clamp01(tweaker->GetEyeBlendRate() * dt);
        m_smoothLogicEye = Lerp(m_smoothLogicEye, m_logicEyeTarget, e);
        m_smoothRenderEye = Lerp(m_smoothRenderEye, m_renderEyeTarget, e);
    }
    m_fovTarget = fovTarget;
    m_fov = CameraBlendAngle(m_fov, m_fovTarget, std::fmin(4 * dt, 1.0f));

    // The results are ignored on purpose: for a vertical view each up vector keeps its previous
    // value.
    CameraUpVector(m_logicEyeTarget, m_lookAtTarget, m_rollTarget, &m_logicUpTarget);
    CameraUpVector(m_renderEyeTarget, m_lookAtTarget, m_rollTarget, &m_renderUpTarget);
    CameraUpVector(m_smoothLogicEye, m_smoothLookAt, m_roll, &m_smoothLogicUp);
    CameraUpVector(m_smoothRenderEye, m_smoothLookAt, m_roll, &m_smoothRenderUp);

    m_timeSinceInput += dt;
    m_timeSinceActivation += dt;
    // Adds a node once the look-at point is 250 or more from the last one (62500 is 250 squared).
    // StartTrail supplies the first nodes.
    if (m_trailRecording && m_trail.Count() && DistanceSq(m_smoothLookAt, m_trail.Top().lookAt) >= 62500.0f)
        m_trail.Add({m_smoothLogicEye, m_smoothLookAt, m_fov});
}

void CWvCameraState::StartTrail() {
    m_trail.Clear();
    Coord3f facing = {1, 0, 0};
    if (ICameraAgent* agent = CameraHost()->GetControlledAgent())
        facing = agent->GetFacing();
    // Seeds the trail with two nodes sharing one eye, the first look-at point set back along the
    // agent's facing, or along x without an agent.
    m_trail.Add({m_smoothLogicEye, m_smoothLookAt - facing * m_logicDistance, m_fov});
    m_trail.Add({m_smoothLogicEye, m_smoothLookAt, m_fov});
    m_trailRecording = true;
}
