// The controllers' base behaviours and the agent aiming they share.

#include "Vara/WorldView/Camera/WvCameraController.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

using namespace WvCam;

namespace {

constexpr float WHEEL_STEP = 83.333336f;


}  // namespace

// ---- Base behaviours ----

void CWvCameraController::MouseLook(uint32_t, float dx, float dy) {
    const float speed = CAMERA_MOUSE_RADIANS * CameraSettings()->GetMouseLookSpeed();
    // Starts from the target and sets both values, so the view turns at once and drops what was
    // left of an earlier smoothed turn.
    if (dx != 0)
        m_camera->m_yaw = m_camera->m_yawTarget = m_camera->m_yawTarget - dx * speed;
    if (dy != 0) {
        m_camera->SetPitch(m_camera->m_pitchTarget + dy * speed);
        // Read back from the target, so the current pitch takes whatever value SetPitch settled
        // on.
        m_camera->m_pitch = m_camera->m_pitchTarget;
    }
}

void CWvCameraController::Wheel(float clicks) {
    WheelZoom(clicks);
    if (m_storesZoom)
        StoreZoom();
}

void CWvCameraController::WheelZoom(float clicks) {
    if (clicks == 0 || WvCameraSettingsGet()->IsZoomFixed())
        return;
    CCameraTweaker* tweaker = CameraSettings();
    // In first person the wheel can only lead out. That click is used up by the switch and does
    // not change the distance too.
    if (tweaker->GetFirstPerson()) {
        if (clicks < 0)
            tweaker->SetFirstPerson(false);
        return;
    }
    ICameraHost* host = CameraHost();
    // Zooming in further at the closest distance enters first person. The 1/1024 margin absorbs
    // rounding: with a minimum of 100, a target of 100.0005 still counts as closest.
    if (host->GetOption(CAMERA_OPTION_ZOOM_FIRST_PERSON) != 0 && clicks > 0 &&
        m_camera->m_zoomMin + 1.0f / 1024 >= m_camera->m_zoomTarget) {
        tweaker->SetFirstPerson(true);
        return;
    }
    // The option makes the divisor smaller, so a higher value zooms faster: 2 gives 83.33 / 5 =
    // 16.7 units a click, 6 gives 83.33. From 7 up the divisor stays 1.
    const float speed = 7 - host->GetOption(CAMERA_OPTION_ZOOM_SPEED);
    m_camera->Zoom(-clicks * WHEEL_STEP / (speed > 0 ? speed : 1));
}

// Positive amounts go to Zoom unnegated, the opposite of wheel clicks. The axis ignores the zoom
// speed option and does not switch first person.
void CWvCameraController::ZoomAxis(float amount) {
    if (amount != 0 && !WvCameraSettingsGet()->IsZoomFixed())
        m_camera->Zoom(WHEEL_STEP * amount);
    if (m_storesZoom)
        StoreZoom();
}

void CWvCameraController::Activate(unsigned) { BaseFlags(); }

// Drops every flag except a held yaw, then turns both collision flags on.
void CWvCameraController::BaseFlags() {
    m_camera->m_flags = (m_camera->m_flags & CAMERA_STATE_YAW_HELD) | CAMERA_STATE_COLLISION_BASE |
                        CAMERA_STATE_COLLISION;
}

void CWvCameraController::ZoomFromSettings() {
    const CWvCameraSettings* blended = WvCameraSettingsGet();
    m_camera->m_zoomMin = blended->GetZoomMin();
    m_camera->m_zoomMax = blended->GetZoomMax();
    // Clamped only after both new limits are in place. First person leaves the target alone.
    if (!FirstPerson())
        m_camera->m_zoomTarget = m_camera->ClampZoom(blended->GetZoomDistance());
}

// Keeps the target's relative place when the range changes: 300 in 100 to 500 is half way, so 200
// to 1000 gives 600. The fraction has to be taken before the limits are overwritten; an empty
// range counts as 0 and lands on the new minimum.
void CWvCameraController::KeepZoomFraction(float zoomMin, float zoomMax) {
    const float span = m_camera->m_zoomMax - m_camera->m_zoomMin;
    const float f = span != 0 ? (m_camera->m_zoomTarget - m_camera->m_zoomMin) / span : 0.0f;
    m_camera->m_zoomMin = zoomMin;
    m_camera->m_zoomMax = zoomMax;
    if (!FirstPerson())
        m_camera->m_zoomTarget = m_camera->ClampZoom(zoomMin + (zoomMax - zoomMin) * f);
}

void CWvCameraController::StoreZoom() {
    WvCameraSettingsGet()->StoreZoomDistance(FirstPerson() ? 5.0f : m_camera->m_zoomTarget);
}

// ---- Agent aiming ----

float CameraAgentHeight(const ICameraAgent* agent) {
    ASSERTMSG(agent, "agent");
    float scale, modelHeight;
    bool namesModel;
    // A transformed agent uses the model's height, or its own if the model gives none, and is
    // never lower than 40: scale 0.5 with height 60 gives 30, so 40. The untransformed height
    // below has no such floor.
    if (agent->GetTransformation(&scale, &namesModel, &modelHeight))
        return std::fmax(scale * (modelHeight > 0 ? modelHeight : agent->GetHeight()), 40.0f);
    return agent->GetHeight();
}

// A factor for CameraAgentHeight, not a height. Forcing it skips only the option test; agents that
// are no characters, or whose transformation names a model, still get 1.
float CameraCharacterHeight(const ICameraAgent* agent, bool force) {
    ASSERTMSG(agent, "avAgent");
    if (!force && CameraHost()->GetOption(CAMERA_OPTION_CHARACTER_SIZE) == 0)
        return 1.0f;
    if (!agent->IsCharacter())
        return 1.0f;
    float scale, modelHeight;
    bool namesModel = false;
    if (agent->GetTransformation(&scale, &namesModel, &modelHeight) && namesModel)
        return 1.0f;
    const uint32_t race = agent->GetRace(), sex = agent->GetSex();
    // Race and sex are the server's: outside the table the tweaker answers 1.
    return CameraSettings()->GetCharacterHeightScale(race, sex) * agent->GetSizeFactor();
}

Coord3f CameraAgentPoint(const ICameraAgent* agent) {
    const CCameraTweaker* tweaker = CameraSettings();
    const Coord3f position = agent->GetPosition();
    Coord3f point = position;
    Coord3f surface;
    if (agent->GetMovementMode() == 1 && agent->GetSurfacePoint(&surface)) {
        const float dz = position.z - surface.z;
        const float range = tweaker->GetSurfaceDepthRange();
        // A range of zero or less counts as full depth, which avoids the division and leaves the
        // point unmoved.
        const float e = range > 0 ? std::fmin(std::fabs(dz) / range, 1.0f) : 1.0f;
        if (e < 1) {
            // Pulls the point towards the surface, more strongly the nearer it is. At 20 below
            // with a range of 100, e is 0.2 and the point moves to 4 below; a lift scale of 0.5
            // then takes it half way back, to 12. A scale of 1 cancels the pull.
            const float lifted = point.z - (1 - e) * dz;
            point.z = lifted + (position.z - lifted) * tweaker->GetSurfaceLiftScale();
        }
    }
    uint32_t launchMs;
    float v;
    if (agent->GetLaunch(&launchMs, &v) && v < -500) {
        // Height grows towards negative z, so the launch dips the point. A v of -1000 gives a dip
        // of 70, reached after 240 ms and gone at 1200 ms; at 720 ms it is 35.
        const float w = std::fmax(-0.07f * v, 0.0f);
        const float t = Clamp(static_cast<float>(CameraHost()->GetTimeMs() - launchMs) / 1200.0f, 0, 1);
        point.z += t < 0.2f ? t / 0.2f * w : w - (t - 0.2f) / 0.8f * w;
    }
    return point;
}

// Like CameraAgentPoint but without the launch dip and the lift scale. A point above the surface
// is set onto it.
Coord3f CameraAgentPointSimple(const ICameraAgent* agent) {
    Coord3f point = agent->GetPosition();
    Coord3f surface;
    if (agent->GetMovementMode() == 1 && agent->GetSurfacePoint(&surface)) {
        const float dz = point.z - surface.z;
        const float range = CameraSettings()->GetSurfaceDepthRange();
        if (dz < 0)
            point.z -= dz;
        else if (dz < range)
            point.z -= (1 - dz / range) * dz;
    }
    return point;
}

Coord3f CameraHeadPoint(const ICameraAgent* agent) {
    Coord3f point = CameraAgentPointSimple(agent);
    point.z -= CameraCharacterHeight(agent, false) * CameraAgentHeight(agent) * CameraSettings()->GetTargetHeightScale();
    return point;
}

// CameraAimAtAgent passes the zoom target as a, the pitch as b and the yaw as c. A pivot, or a
// distance under the zoom minimum, gets the plain height without lift or shoulder offset.
Coord3f CameraLookAtPoint(const ICameraAgent* agent, float a, float b, float c, bool pivot, bool halfHeight,
                          const Coord3f* overridePoint) {
    const CCameraTweaker* tweaker = CameraSettings();
    const CWvCameraSettings* blended = WvCameraSettingsGet();
    ICameraHost* host = CameraHost();
    const float zmin = blended->GetZoomMin(), zmax = blended->GetZoomMax();
    const bool heightOverride = blended->GetHeightOverride() != 0;
    float h = CameraCharacterHeight(agent, heightOverride) * CameraAgentHeight(agent) * tweaker->GetTargetHeightScale() *
              (halfHeight ? 0.5f : 1.0f);
    // Applied after the halving, so half height cannot fall below 40 either.
    h = std::fmax(h, 40.0f);
    if (!pivot && a >= zmin) {
        if (heightOverride)
            h += blended->GetHeightOverride();
        else {
            const bool sized = host->GetOption(CAMERA_OPTION_CHARACTER_SIZE) != 0;
            float v = tweaker->GetHeightOptionScale() *
                      (host->GetOption(CAMERA_OPTION_HEIGHT) -
                       (sized ? tweaker->GetHeightOptionBaseScaled() : tweaker->GetHeightOptionBase()));
            if (sized)
                v *= CameraCharacterHeight(agent, false);
            const float lift = blended->GetLiftOverride() != 0
                                   ? blended->GetLiftOverride()
                                   : tweaker->GetZoomLiftScale() * host->GetOption(CAMERA_OPTION_ZOOM_LIFT) * zmax;
            // The cube keeps the lift small until far out: half of the maximum distance gets an
            // eighth of it, the full distance all of it.
            const float share = zmax > 0 ? a / zmax : 0.0f;
            h += share * share * share * lift + v;
        }
    }
    Coord3f point = overridePoint ? *overridePoint : CameraAgentPoint(agent);
    point.z -= h;
    const float pmin = tweaker->GetPitchLimits()[0], pmax = tweaker->GetPitchLimits()[1];
    float t = 0;
    // Steep pitches shift the point along the yaw direction, growing with the square from the
    // threshold to the limit. With a lower limit of -1, a pitch of -0.7 and a distance of 200, u
    // is 0.5 and the shift is 0.25 * 40 = 10. Past the upper threshold it goes the other way.
    if (b < 0.4f * pmin) {
        const float u = (b - 0.4f * pmin) / (0.6f * pmin);
        t = u * u * std::fmin(0.2f * a, 50.0f);
    } else if (b > 0.25f * pmax) {
        const float u = (b - 0.25f * pmax) / (0.75f * pmax);
        t = -u * u * std::fmin(0.25f * a, 50.0f);
    }
    float s = 0;
    if (!pivot && a >= zmin)
        s = blended->GetShoulderOverride() != 0 ? -blended->GetShoulderOverride()
                                                : tweaker->GetShoulderOffset() * host->GetOption(CAMERA_OPTION_SHOULDER);
    // t runs along the yaw and s at right angles to it: at yaw 0, t moves x and s moves y.
    return point + Coord3f{t * std::cos(c) - s * std::sin(c), t * std::sin(c) + s * std::cos(c), 0};
}

void CameraAimAtAgent(CWvCameraState* camera, const ICameraAgent* agent, bool halfHeight, const Coord3f* overridePoint) {
    camera->m_lookAtTarget = CameraLookAtPoint(agent, camera->m_zoomTarget, camera->m_pitchTarget, camera->m_yawTarget,
                                               false, halfHeight, overridePoint);
    Coord3f p = CameraLookAtPoint(agent, camera->m_zoomTarget, camera->m_pitchTarget, camera->m_yawTarget, true,
                                  halfHeight, overridePoint);
    if (void* shape = camera->GetCenterShape()) {
        const float r = camera->GetCenterRadius();
        if (r < agent->GetRadius()) {
            // A wide agent: the look-at point is probed up from inside it.
            const Coord3f base = overridePoint ? *overridePoint : agent->GetPosition();
            // The segment holds the sphere centres that fit between the agent's base and top: with
            // height 100 and radius 10 it runs from 10 to 90 above the base. Starting at its point
            // nearest to p keeps the sweep's start within the agent's height.
            const Coord3f low = base - Coord3f{0, 0, r};
            const Coord3f high = low - Coord3f{0, 0, CameraAgentHeight(agent) - 2 * r};
            const Coord3f start = MathClosestPointOnSegment(p, low, high);
            camera->m_lastCenterProbeStart = p;
            p = camera->SphereCast(shape, start, p);
            // First person looks at the swept point too, which replaces the lifted and
            // shoulder-shifted one.
            if (CameraSettings()->GetFirstPerson())
                camera->m_lookAtTarget = p;
        }
    }
    camera->m_pivot = p;
}

// The blend rises quickly near the start and flattens out. From 100 to 355, a distance of 115 is 6
// percent of the way but blends about 27 percent.
float CameraPitchFromDistance(float distance, float nearDistance, float nearPitch, float farDistance, float farPitch) {
    ASSERTMSG(nearDistance <= farDistance, "startDistance <= stopDistance");
    const float g = 1;
    const float h = std::pow(std::fmax(distance + 1 - nearDistance, 0.0f), 0.35f);
    const float l = std::pow(std::fmax(farDistance + 1 - nearDistance, 0.0f), 0.35f);
    // Equal near and far distances make l equal to g, yet one of the first two cases then applies,
    // so the division is not reached.
    const float f = h <= g ? 0.0f : h >= l ? 1.0f : (h - g) / (l - g);
    return CameraBlendAngle(nearPitch, farPitch, f);
}

void CameraStickYaw(CWvCameraState* camera, float dt) {
    const float x = CameraHost()->GetRightStick().x;
    if (x == 0)
        return;
    // Squaring with the sign kept gives fine control near the centre: half deflection turns at a
    // quarter of the speed. Adding the same delta to target and current yaw preserves any
    // smoothing gap between them.
    const float delta = -(x > 0 ? 1.0f : -1.0f) * x * x * dt * CameraSettings()->GetYawStickSpeed();
    camera->m_yawTarget += delta;
    camera->m_yaw += delta;
}

float CameraAutoZoomDistance(float pitch) {
    if (pitch >= 0)
        return 145;
    if (pitch <= -0.27925268f)
        return 300;
    // Meets both ends without a jump: 145 at pitch 0, 300 at -0.27925268 (-16 degrees), and 222.5
    // half way.
    return 145 - 555.05286f * pitch;
}

void CameraStickPitch(CWvCameraState* camera, bool autoZoom, float dt) {
    ICameraHost* host = CameraHost();
    const float y = host->GetRightStick().y;
    const bool firstPerson = FirstPerson();
    // First person goes on even with the stick at rest, so that with autoZoom the distances below
    // are still set to the target.
    if (!firstPerson && y == 0)
        return;
    const float sign = host->GetDevFlag(8) ? -1.0f : 1.0f;
    camera->SetPitch(camera->m_pitchTarget + sign * y * dt * CameraSettings()->GetPitchStickSpeed());
    camera->m_pitch = camera->m_pitchTarget;
    if (autoZoom) {
        if (!firstPerson)
            camera->m_zoomTarget = camera->ClampZoom(CameraAutoZoomDistance(camera->m_pitch));
        // Both distances jump to the target, so the zoom follows the pitch in the same step.
        camera->m_logicDistance = camera->m_renderDistance = camera->m_zoomTarget;
    }
}
