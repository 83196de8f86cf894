// The world camera manager: modes, controller switches, the per-frame
// update with its model fade, shakes and bounce, and the camera queries.

#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/DynamicCameraAdapter/DynamicCameraManagerAdapter.h"
#include "Vara/WorldView/Camera/WvCameraGameplay.h"

using namespace WvCam;

namespace {

// One degree and 179 degrees in radians, the open range outside which a projection degenerates.
constexpr float FOV_MIN = 0.017453292f, FOV_MAX = 3.1241393f;
constexpr float IDLE_RATE = 0.15f;

CWvCameraManager* s_manager = nullptr;

// The controller of each mode, highest priority first.
struct ModePriority {
    unsigned mode, type;
};
// The order of the rows is the priority: with modes 4 and 7 both active, 7 wins because its row
// comes first. Mode 0 has no row, so setting it does not change the controller.
constexpr ModePriority PRIORITIES[] = {
    {2, CAMERA_DEBUG_FREE_FLY}, {15, CAMERA_SPECTATOR_FLY}, {13, CAMERA_MOVE_TO_CONTENT},
    {12, CAMERA_MOVE_TO_AGENT}, {14, CAMERA_ORDER},         {7, CAMERA_MAP_TRANSITION},
    {10, CAMERA_OWNED_TURRET},  {1, CAMERA_IDLE_ORBIT},      {3, CAMERA_FIXED_FOLLOW},
    {9, CAMERA_FOLLOW_FACING},  {11, CAMERA_FOCUS},          {8, CAMERA_BLEND_FOLLOW},
    {4, CAMERA_DUELING},        {5, CAMERA_FOLLOW_BEHIND},   {6, CAMERA_FACE_MOVEMENT},
};


// A view that passes IsValidView, with the eyes one unit from the look-at point and up along -z,
// so the fallback is usable before the first real view.
CameraView ResetView() {
    return {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, CAMERA_FOV_DEFAULT, {0, 0, -1}, {0, 0, -1}};
}

// The limits are on squared lengths, so 1e-4 means 0.01 units. Each test is written as a positive
// comparison, so a NaN in a tested value fails it and the view is rejected.
bool IsValidView(const CameraView& view) {
    return view.fov >= FOV_MIN && view.fov <= FOV_MAX && DistanceSq(view.lookAt, view.renderEye) >= 1e-4f &&
           MathDot(view.logicUp, view.logicUp) >= 1e-4f && DistanceSq(view.lookAt, view.logicEye) >= 1e-4f;
}

// The camera kept on one side of the water plane z = 0.
void KeepSide(CameraView* view, bool above, float r) {
    // With z down, above means negative z. The look-at point is pushed to at least 2r on its side
    // and both eyes move along, which keeps the view direction. For r = 1 and z = 0.5 above, the
    // shift is -2.5 and the point lands at -2.
    const float shift = above ? std::fmin(-2 * r - view->lookAt.z, 0.0f) : std::fmax(2 * r - view->lookAt.z, 0.0f);
    view->lookAt.z += shift;
    view->renderEye.z += shift;
    view->logicEye.z += shift;
    const float plane = above ? -r : r;
    for (Coord3f* eye : {&view->renderEye, &view->logicEye}) {
        const float a = view->lookAt.z - plane, b = eye->z - plane;
        if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
            // The eye slides along its line to the look-at point until it meets the plane. With
            // look-at z -2, plane -1 and eye z 3, a is -1, b is 4 and t is 0.2, so the eye ends at
            // z -1. The opposite signs of a and b keep the divisor from zero.
            const float t = a / (a - b);
            *eye = view->lookAt + (*eye - view->lookAt) * t;
        }
    }
}

}  // namespace

// ---- Shakes ----

bool CameraRandomShake::Update(float t) {
    // Zero marks a shake that is not running; true tells the manager to drop it.
    if (remaining == 0)
        return true;
    remaining -= t;
    if (remaining <= 0) {
        *this = {};
        return true;
    }
    // The envelope is quadratic: with a fade of 2 and 1 second left, a quarter of the amplitude
    // remains. A fade of 0 does not reach the division, because remaining is positive here.
    const float e = remaining < fade ? amplitude * (remaining / fade) * (remaining / fade) : amplitude;
    offset[0] = (CameraHost()->Random() - 0.5f) * e;
    offset[1] = (CameraHost()->Random() - 0.5f) * e;
    return false;
}

// The three points form a sliding window: the oldest drops out and a new random one, within half
// the amplitude either way, comes in at the end.
void CameraNoiseShake::Shift() {
    for (unsigned i = 0; i < 2; ++i) {
        p[0][i] = p[1][i];
        p[1][i] = p[2][i];
    }
    p[2][0] = (CameraHost()->Random() - 0.5f) * amplitude;
    p[2][1] = (CameraHost()->Random() - 0.5f) * amplitude;
}

bool CameraNoiseShake::Update(float t) {
    if (remaining == 0)
        return true;
    remaining -= t;
    if (remaining <= 0) {
        *this = {};
        return true;
    }
    // Phase counts periods, and each whole one shifts the window. With a period of 0.1, a step of
    // 0.25 from phase 0 gives 2.5: two shifts, and 0.5 stays as the position between points.
    phase += period > 0 ? t / period : 1.0f;
    // A period of nothing would shift for ever; one shift a frame is plenty.
    for (unsigned guard = 0; phase >= 1 && guard < 64; ++guard) {
        phase -= 1;
        Shift();
    }
    // Whole periods left after the 64 shifts are dropped, so Offsets gets a phase below 1.
    if (phase >= 1)
        phase = 0;
    return false;
}

void CameraNoiseShake::Offsets(float out[2]) const {
    const float u = phase;
    // The three weights below add up to 1. At phase 0 they are 0, 1, 0 and at phase 1 they are 0,
    // 0, 1, so the path runs from p[1] to p[2]. Shift then makes p[2] the new p[1], and the offset
    // does not jump.
    const float f = 0.75f * u * u - 0.25f * u * u * u;
    for (unsigned i = 0; i < 2; ++i)
        out[i] = p[0][i] * (f - u / 2) + p[1][i] * (1 - 2 * f) + p[2][i] * (f + u / 2);
}

// Integrates a damped spring that pulls the position back to 0.
void CameraBounce::Update(float t) {
    if (stopped || t == 0)
        return;
    for (float left = t; left > 0 && !stopped;) {
        // Long frames are cut into steps of at most 1/60 second, since a stiff spring integrated
        // over one large step can overshoot and grow. A frame of 0.04 runs as two full steps and a
        // short rest.
        const float h = std::fmin(left, 1.0f / 60.0f);
        left -= h;
        const float a = -stiffness * position - velocity * damping;
        position += velocity * h + a * h * h / 2;
        velocity += a * h;
        // Both displacement and motion must be small: a spring passing through 0 at speed has a
        // small position but must go on. Once stopped, the rest of the frame's time is dropped.
        if (std::fabs(position) < 1 && std::fabs(a) + std::fabs(velocity) < 1) {
            position = 0;
            stopped = true;
        }
    }
}

// ---- The manager ----

CWvCameraManager::CWvCameraManager() {
    // One controller of each type is made up front and owned until the destructor; switches only
    // change which one is current. m_controller stays null until Reset, which must therefore run
    // before Update or any input.
    for (unsigned type = 0; type < CAMERA_CONTROLLER_TYPES; ++type)
        m_controllers[type] = CameraCreateController(type);
}

CWvCameraManager::~CWvCameraManager() {
    // The current controller is deactivated before any controller is deleted.
    if (m_controller)
        m_controller->Deactivate(CAMERA_CONTROLLER_NONE);
    for (unsigned type = 0; type < CAMERA_CONTROLLER_TYPES; ++type) {
        ASSERTMSG(m_controllers[type], "m_controllerArray[controllerType]");
        if (m_controllers[type]) {
            m_controllers[type]->ReleaseResources();
            MemDelete(m_controllers[type]);
        }
    }
    // The modes are static and outlive the object, so they are cleared here to leave no pointers
    // behind for a later manager.
    for (const void*& mode : s_mode)
        mode = nullptr;
}

void CWvCameraManager::Reset() {
    for (const void*& mode : s_mode)
        mode = nullptr;
    m_cameraA.Reset();
    m_cameraB.Reset();
    m_current = &m_cameraA;
    m_remembered = nullptr;
    m_manualYaw = 0;
    m_opponent = nullptr;
    m_faded = nullptr;
    m_fadeAlpha = 255;
    m_renderEye = false;
    m_lastValid = m_lastValidTarget = ResetView();
    m_shake = SHAKE_NONE;
    // The type must be set before the SwitchController call below, which reads it as the
    // controller to enter.
    m_type = CAMERA_FOLLOW;
    m_viewpoint = nullptr;
    m_dirty = true;
    m_anchor = {0, 0, 0};
    // No previous type is named, so the switch deactivates whatever is current, if anything, and
    // releases the resources of all controllers.
    SwitchController(CAMERA_CONTROLLER_NONE);
}

// Returns the type of the first active mode in priority order, or follow when none is active. It
// changes no state; callers store the result in m_type and then switch.
unsigned CWvCameraManager::PickType() const {
    for (const ModePriority& entry : PRIORITIES) {
        if (!s_mode[entry.mode])
            continue;
        // The debug mode's row only gives its priority; the settings choose which of the debug
        // controllers runs.
        if (entry.mode != CAMERA_MODE_DEBUG)
            return entry.type;
        switch (CameraSettings()->GetDebugControllerType()) {
        case 0:
            return CAMERA_DEBUG_FREE_FLY;
        case 1:
            return CAMERA_DEBUG_ORBIT;
        case 2:
            return CAMERA_DEBUG_ACCEL_FLY;
        default:
            ASSERTMSG(false, "No valid case for switch variable 'CameraSettings()->GetDebugControllerType()'");
            return CAMERA_DEBUG_ACCEL_FLY;
        }
    }
    return CAMERA_FOLLOW;
}

// A mode is active while its value is not null. Replacing one non-null value by another stores it
// without a notice to the host, and without a switch if the picked type stays the same.
void CWvCameraManager::SetMode(unsigned mode, const void* value) {
    ASSERTMSG(mode < CAMERA_MODES, "mode < arrsize(s_mode)");
    if (mode >= CAMERA_MODES)
        return;
    const bool wasActive = s_mode[mode] != nullptr;
    s_mode[mode] = value;
    // Picked after the store, so that the new value counts. Setting a mode below the active one
    // gives the same type and leaves the controller running.
    const unsigned type = PickType();
    if (type != m_type) {
        const unsigned previous = m_type;
        m_type = type;
        SwitchController(previous);
    }
    if (wasActive != (value != nullptr))
        CameraHost()->OnCameraModeChanged(mode, value);
}

// Unlike SetMode, this restarts the controller even when the type is unchanged.
// CameraManagerCreate registers the manager with the settings for this call.
void CWvCameraManager::RefreshCamera() {
    const unsigned type = PickType();
    const unsigned previous = m_type;
    m_type = type;
    SwitchController(previous);
}

// Expects m_type to hold the new type already and takes the type being left. Passing m_type itself
// restarts the current controller, which is how the setters below hand it a changed link.
void CWvCameraManager::SwitchController(unsigned previousType) {
    for (;;) {
        // Remembered for the camera choice below: a change from one debug controller to another
        // keeps camera B where it is instead of placing it again.
        const bool wasDebug = previousType < CAMERA_CONTROLLER_TYPES && CameraIsDebugType(previousType);
        if (previousType < CAMERA_CONTROLLER_TYPES) {
            CWvCameraController* old = m_controllers[previousType];
            ASSERTMSG(old, "oldController");
            old->Deactivate(m_type);
            old->ReleaseResources();
        } else {
            if (m_controller)
                m_controller->Deactivate(m_type);
            for (CWvCameraController* controller : m_controllers)
                controller->ReleaseResources();
        }
        m_controller = m_controllers[m_type];
        ASSERTMSG(m_controller, "m_controller");
        if (!CameraIsDebugType(m_type))
            m_current = &m_cameraA;
        else if (!wasDebug) {
            // The debug camera starts where the play camera was seen from.
            m_cameraB.m_zoomMin = 0.1f;
            m_cameraB.m_zoomMax = 10000;
            m_cameraB.m_logicDistance = m_cameraB.m_renderDistance = 1.0f;
            m_cameraB.Place(m_cameraA.m_smoothLogicEye, m_cameraA.m_smoothLookAt, m_cameraA.m_fov);
            m_current = &m_cameraB;
        }
        ASSERTMSG(m_current, "controlledCamera");
        // The links are handed over before CanActivate and Activate, so both can rely on them.
        m_controller->SetCamera(m_current);
        m_controller->SetOpponent(m_opponent);
        m_controller->SetContentCamera(m_contentCamera);
        m_controller->SetAnchor(m_anchor);
        m_controller->SetViewpoint(m_viewpoint);
        // The flag is written again from m_manualYaw at each switch, whatever state the previous
        // controller or a camera reset left it in.
        if (m_manualYaw)
            m_cameraA.m_flags |= CAMERA_STATE_YAW_HELD;
        else
            m_cameraA.m_flags &= ~CAMERA_STATE_YAW_HELD;
        // A controller that refuses gives way to follow. If dueling refuses, the next pass
        // deactivates dueling and activates follow, so Deactivate must tolerate a controller that
        // was not activated. The mode stays set, so the next SetMode call picks dueling again and
        // retries.
        if (!m_controller->CanActivate()) {
            if (m_type == CAMERA_FOLLOW)
                return;
            previousType = m_type;
            m_type = CAMERA_FOLLOW;
            continue;
        }
        m_controller->Activate(previousType);
        return;
    }
}

// Fades the controlled agent by the distance of camera A, also while a debug camera is in control.
// It is opaque from 45 units and hidden at 10; at 24 the alpha is 14/35 of 255, which is 102.
void CWvCameraManager::Fade() {
    const float d = m_renderEye ? m_cameraA.m_renderDistance : m_cameraA.m_logicDistance;
    unsigned alpha = 255;
    if (d <= 10)
        alpha = 0;
    else if (d < 45)
        alpha = std::min(255u, MathRoundToUnsigned((d - 10) / 35 * 255));
    ICameraAgent* agent = CameraHost()->GetControlledAgent();
    if (agent == m_faded && alpha == m_fadeAlpha)
        return;
    // The agent faded so far gets its full opacity back first, otherwise a change of controlled
    // agent would leave the old one transparent.
    if (m_faded && m_faded->HasModel())
        m_faded->SetModelAlpha(1.0f);
    m_faded = agent;
    m_fadeAlpha = alpha;
    if (agent && agent->HasModel())
        agent->SetModelAlpha(static_cast<float>(alpha) / 255.0f);
}

void CWvCameraManager::Update(float gameDt, float realDt) {
    // While the dynamic camera is active the play cameras, shakes and bounce stand still; Get
    // returns the dynamic output too. Seconds become whole milliseconds, with negative time cut to
    // 0.
    if (m_dynamic && m_dynamic->HasActiveCamera()) {
        m_dynamic->Update(static_cast<uint32_t>(std::fmax(0.0f, realDt * 1000)));
        return;
    }
    m_dirty = true;
    // The setting chooses whether shakes, bounce and controller follow game time or real time; the
    // idle camera below uses real time in either case.
    const float t = CameraSettings()->GetVaraTimeCamera() ? gameDt : realDt;
    if (m_shake == SHAKE_RANDOM && m_random.Update(t))
        m_shake = SHAKE_NONE;
    else if (m_shake == SHAKE_NOISE && m_noise.Update(t))
        m_shake = SHAKE_NONE;
    m_bounce.Update(t);
    m_controller->Update(t);
    // The camera nobody controls keeps settling.
    CWvCameraState* idle = m_current == &m_cameraA ? &m_cameraB : &m_cameraA;
    idle->Update(realDt, IDLE_RATE, idle->m_fovTarget);
    // Runs after the controller, so that the alpha follows this frame's distance.
    Fade();
}

void CWvCameraManager::ShakeOffsets(float out[2]) const {
    out[0] = out[1] = 0;
    if (m_shake == SHAKE_RANDOM) {
        out[0] = m_random.offset[0];
        out[1] = m_random.offset[1];
    } else if (m_shake == SHAKE_NOISE)
        m_noise.Offsets(out);
}

// Builds the view on the first call after an Update and keeps it in m_lastValid; later calls in
// the frame reuse it. The steps are shake, then the water plane, then the validity check, so the
// check sees the final positions.
void CWvCameraManager::Get(bool renderEye, Coord3f* eye, Coord3f* lookAt, Coord3f* up, float* fov) {
    ASSERTMSG(eye, "eye");
    ASSERTMSG(lookAt, "center");
    ASSERTMSG(up, "up");
    ASSERTMSG(fov, "fov");
    if (m_dynamic && m_dynamic->HasActiveCamera()) {
        m_dynamic->GetOutput(eye, up, lookAt, fov);
        return;
    }
    ICameraHost* host = CameraHost();
    // Camera B is shown only while it is in control and the view is not detached; a detached view
    // shows camera A although B takes the input.
    const CWvCameraState& source = m_current == &m_cameraB && !host->IsDetachedView() ? m_cameraB : m_cameraA;
    const bool useRender = m_renderEye && renderEye;
    if (m_dirty) {
        CameraView view = {source.m_smoothLookAt, source.m_smoothRenderEye, source.m_smoothLogicEye,
                           source.m_fov,          source.m_smoothRenderUp,  source.m_smoothLogicUp};
        const Coord3f chosenEye = useRender ? view.renderEye : view.logicEye;
        const Coord3f chosenUp = useRender ? view.renderUp : view.logicUp;
        if (host->GetUiFlag(CAMERA_UI_FLAG_SHAKE) && !(source.m_flags & CAMERA_STATE_NO_SHAKE)) {
            float offsets[2];
            ShakeOffsets(offsets);
            float x = m_bounce.direction[0] * m_bounce.position + offsets[0];
            float y = m_bounce.direction[1] * m_bounce.position + offsets[1];
            if (IsFirstPerson()) {
                x *= 0.2f;
                y *= 0.2f;
            }
            if (x != 0 || y != 0) {
                Coord3f d = view.lookAt - chosenEye;
                d.Normalize(1e-6f);
                // Only the look-at point moves, sideways by x and along up by y, so the eye stays
                // in place and the view turns slightly. The direction is normalized first to make
                // the sideways axis independent of the distance.
                view.lookAt = view.lookAt + MathCross(chosenUp, d) * x + chosenUp * y;
            }
        }
        if (!CameraIsDebugType(m_type)) {
            ICameraAgent* local = host->GetLocalCharacter();
            const float s = local ? CameraCharacterHeight(local, false) : 1.0f;
            // The band in which the camera changes sides depends on the character's height. At a
            // scale of 1 it spans z 0 to 5, so a look-at z of 2.5 gives g = 0.5; at 1.5 it spans
            // -10 to -5.
            const float tmin = 20 - 20 * s, tmax = 25 - 20 * s;
            const float g = std::fmin(std::fmax((view.lookAt.z - tmin) / (tmax - tmin), 0.0f), 1.0f);
            const float r = m_cameraA.GetEyeProbeRadius() > 0 ? m_cameraA.GetEyeProbeRadius() : 1.0f;
            if (g == 0)
                KeepSide(&view, true, r);
            else if (g == 1)
                KeepSide(&view, false, r);
            else {
                // Inside the band both sides are computed and mixed by g. Choosing one side
                // outright would make the camera jump as the look-at point crosses the water.
                CameraView above = view, below = view;
                KeepSide(&above, true, r);
                KeepSide(&below, false, r);
                auto mix = [g](const Coord3f& a, const Coord3f& b) { return a + (b - a) * g; };
                view.lookAt = mix(above.lookAt, below.lookAt);
                view.renderEye = mix(above.renderEye, below.renderEye);
                view.logicEye = mix(above.logicEye, below.logicEye);
            }
        }
        // A degenerate view is discarded and the previous good one is returned. The dirty flag is
        // cleared either way, so the next try comes after the next Update.
        if (IsValidView(view))
            m_lastValid = view;
        m_dirty = false;
    }
    *lookAt = m_lastValid.lookAt;
    *fov = m_lastValid.fov;
    *eye = useRender ? m_lastValid.renderEye : m_lastValid.logicEye;
    *up = useRender ? m_lastValid.renderUp : m_lastValid.logicUp;
}

// Gives where the camera is heading, without smoothing, shake or water handling. It is computed at
// each call and has its own last valid view, separate from the one Get uses.
void CWvCameraManager::GetTarget(bool renderEye, Coord3f* eye, Coord3f* lookAt, Coord3f* up, float* fov) {
    const CWvCameraState& source =
        m_current == &m_cameraB && !CameraHost()->IsDetachedView() ? m_cameraB : m_cameraA;
    const CameraView view = {source.m_lookAtTarget, source.m_renderEyeTarget, source.m_logicEyeTarget,
                             source.m_fovTarget,    source.m_renderUpTarget,  source.m_logicUpTarget};
    if (IsValidView(view))
        m_lastValidTarget = view;
    const bool useRender = m_renderEye && renderEye;
    *lookAt = m_lastValidTarget.lookAt;
    *fov = m_lastValidTarget.fov;
    *eye = useRender ? m_lastValidTarget.renderEye : m_lastValidTarget.logicEye;
    *up = useRender ? m_lastValidTarget.renderUp : m_lastValidTarget.logicUp;
}

void CWvCameraManager::AddYaw(float angle) {
    // Current and target yaw move together, so the turn shows at once and a running blend keeps
    // its remaining way: 1.0 heading for 1.2, turned by 0.5, becomes 1.5 heading for 1.7.
    m_cameraA.m_yaw += angle;
    m_cameraA.m_yawTarget += angle;
}

void CWvCameraManager::SetYawPitch(bool immediate, float yaw, float pitch) {
    if (m_controller->IsSteering())
        return;
    m_cameraA.m_yawTarget = yaw;
    m_cameraA.SetPitch(pitch);
    if (immediate) {
        m_cameraA.m_yaw = yaw;
        // Copies the target that SetPitch stored, not the raw argument, so that current and target
        // pitch agree.
        m_cameraA.m_pitch = m_cameraA.m_pitchTarget;
    }
}

float CWvCameraManager::GetZoomDistance() const {
    return CameraSettings()->GetFirstPerson() ? 5.0f : m_cameraA.m_zoomTarget;
}

void CWvCameraManager::SetZoomDistance(float distance) {
    // First person is left before the distance is stored, since GetZoomDistance would otherwise go
    // on returning 5.
    if (CameraSettings()->GetFirstPerson())
        CameraSettings()->SetFirstPerson(false);
    m_cameraA.m_zoomTarget = m_cameraA.ClampZoom(distance);
}

Coord3f CWvCameraManager::GetFacing() const { return {std::cos(m_cameraA.m_yaw), std::sin(m_cameraA.m_yaw), 0}; }

// The server flag wins over the player's setting but does not change it.
bool CWvCameraManager::IsFirstPerson() const {
    if (CameraHost()->GetServerFlag(CAMERA_SERVER_NO_FIRST_PERSON))
        return false;
    ASSERTMSG(m_current, "m_currCamera");
    return CameraSettings()->GetFirstPerson();
}

bool CWvCameraManager::IsYawLocked() {
    return (m_cameraA.m_flags & CAMERA_STATE_YAW_HELD) || m_controller->IsSteering();
}

void CWvCameraManager::SetManualYaw(bool on) {
    m_manualYaw = on ? 1 : 0;
    if (on)
        m_cameraA.m_flags |= CAMERA_STATE_YAW_HELD;
    else
        m_cameraA.m_flags &= ~CAMERA_STATE_YAW_HELD;
}

void CWvCameraManager::SetViewpoint(ICameraAgent* agent) {
    if (agent == m_remembered)
        return;
    m_remembered = agent;
    SwitchController(m_type);
}

void CWvCameraManager::SetOpponent(ICameraAgent* agent) {
    if (agent == m_opponent)
        return;
    m_opponent = agent;
    // Other controllers need no restart; the opponent is stored and handed over at the next
    // switch.
    if (m_type == CAMERA_DUELING)
        SwitchController(CAMERA_DUELING);
}

void CWvCameraManager::SetDynamicViewpoint(ICameraAgent* agent) {
    if (agent != m_viewpoint) {
        m_viewpoint = agent;
        SwitchController(m_type);
    }
    // The dynamic camera is initialized again even when the viewpoint is unchanged.
    if (m_dynamic)
        m_dynamic->Initialize(agent);
}

void CWvCameraManager::SetRenderEye(bool on) {
    // Only turning on is refused in debug mode; turning off works in any mode.
    if (on && IsModeActive(CAMERA_MODE_DEBUG))
        return;
    m_renderEye = on;
}

void CWvCameraManager::SetBlendRateOverride(bool enable, float rate) {
    if (enable)
        m_cameraA.m_flags |= CAMERA_STATE_RATE_OVERRIDE;
    else
        m_cameraA.m_flags &= ~CAMERA_STATE_RATE_OVERRIDE;
    m_cameraA.m_rateOverride = rate;
}

void CWvCameraManager::SetContentCamera(const ContentCameraDef* def) {
    if (def == m_contentCamera)
        return;
    m_contentCamera = def;
    if (def) {
        // A new definition restarts the controller only if it is the one showing content cameras.
        // Otherwise the next switch hands it over.
        if (m_type == CAMERA_MOVE_TO_CONTENT)
            SwitchController(CAMERA_MOVE_TO_CONTENT);
        return;
    }
    // Without a definition the field of view and mouse speed return to the player's values; a
    // sensitivity of 100 percent gives a speed of 1.
    CameraSettings()->SetFov(CAMERA_FOV_DEFAULT);
    CameraSettings()->SetMouseLookSpeed(CameraHost()->GetOption(CAMERA_OPTION_MOUSE_SENSITIVITY) / 100);
}

void CWvCameraManager::LookFrom(const Coord3f& point, const Coord3f& direction) {
    // Only acts while camera B is in control, so the play camera cannot be moved this way.
    if (m_current != &m_cameraB)
        return;
    const float distance = CameraSettings()->GetFirstPerson() ? 5.0f : m_cameraB.m_zoomTarget;
    Coord3f d = direction;
    d.Normalize(1e-6f);
    m_cameraB.Place(point, point + d * distance, m_cameraB.m_fov);
}

void CWvCameraManager::PlaceAround(const Coord3f& point, float yaw) {
    // Up is -z, so this lies 80 units above the point. The pitch below is -13 degrees, and the eye
    // is set back from the look-at point against that direction.
    const Coord3f lookAt = point - Coord3f{0, 0, 80};
    const Coord3f d = CameraDirection(yaw, -0.2268928f);
    // Before the player ever zoomed nothing is saved: the eye would sit on
    // the look-at point and the placement would lose its pitch and yaw, so
    // the camera starts at the distance the follow cameras remember.
    float distance = CameraHost()->GetSavedZoomDistance();
    if (!(distance > 0))
        distance = WvCameraSettingsGet()->GetZoomDistance();
    m_cameraA.Place(lookAt - d * std::fmax(distance, 1.0f), lookAt, CAMERA_FOV_DEFAULT);
}

void CWvCameraManager::Shake(unsigned method, float p1, float p2, float p3, float p4) {
    if (method == 0) {
        m_random = {};
        m_random.amplitude = p1;
        m_random.fade = p4;
        // Full strength for p3, then a fade over p4: with 2 and 1 the shake lasts 3 seconds and
        // weakens during the last one. The period p2 is not used by this method.
        m_random.remaining = p3 + p4;
        m_shake = SHAKE_RANDOM;
        return;
    }
    // Content names the method: an unknown one is logged and runs as noise.
    if (method != 1)
        LogPrintfA(LOG_ERROR, "camera: shake method %u unknown; running a noise shake", method);
    m_noise = {};
    m_noise.remaining = p3;
    m_noise.amplitude = p1;
    m_noise.period = p2;
    // Three shifts fill the whole window with random points; fewer would leave zeros in it. The
    // amplitude must be set before, as Shift scales by it.
    for (unsigned i = 0; i < 3; ++i)
        m_noise.Shift();
    m_shake = SHAKE_NOISE;
}

void CWvCameraManager::Bounce(const float direction[2], float velocity, float stiffness, float damping) {
    // The spring starts at rest position with only a speed, so the view is pushed out smoothly.
    // Without damping, a speed of 0.5 already meets the stop test in the first step and shows
    // nothing.
    m_bounce.velocity = velocity;
    m_bounce.stiffness = stiffness;
    m_bounce.damping = damping;
    m_bounce.direction[0] = direction[0];
    m_bounce.direction[1] = direction[1];
    m_bounce.position = 0;
    m_bounce.stopped = false;
}

void CWvCameraManager::SetOrderTarget(const void* orderObject) {
    // Goes to the order controller whether or not it is current, so the target can be set before
    // the mode.
    CameraOrderSetTarget(m_controllers[CAMERA_ORDER], orderObject);
}

void CWvCameraManager::OrderUpdate() {
    if (m_type == CAMERA_ORDER)
        CameraOrderRefresh(m_controller);
}

void CWvCameraManager::MouseLook(uint32_t buttons, float dx, float dy) {
    if (CameraHost()->GetUiFlag(CAMERA_UI_FLAG_INVERT_MOUSE))
        dy = -dy;
    // The inversion above applies to both receivers: the controller and the dynamic camera get the
    // same dy. The input time is reset on the controlled camera only.
    m_controller->MouseLook(buttons, dx, dy);
    m_current->m_timeSinceInput = 0;
    if (m_dynamic)
        m_dynamic->AddInputDelta(dx, dy);
}

void CWvCameraManager::Wheel(float clicks) {
    m_controller->Wheel(clicks);
    m_current->m_timeSinceInput = 0;
    if (m_dynamic)
        m_dynamic->AddZoomSteps(clicks);
}

void CWvCameraManager::ZoomAxis(float amount) {
    m_controller->ZoomAxis(amount);
    m_current->m_timeSinceInput = 0;
}

void CWvCameraManager::SetButtons(uint32_t mask) {
    if (m_dynamic)
        m_dynamic->SetButtons(mask);
}

void CWvCameraManager::GetButtonCodes(unsigned* count, const uint32_t** codes) {
    static constexpr uint32_t CODES[] = {127};
    *count = 1;
    *codes = CODES;
}

void CWvCameraManager::OnAgentGone(ICameraAgent* agent) {
    if (m_remembered == agent)
        m_remembered = nullptr;
    // The link is dropped without restoring the opacity, so no later Fade touches the agent that
    // goes away.
    if (m_faded == agent)
        m_faded = nullptr;
    // These two go through their setters, so that a controller still holding the agent is
    // restarted with null.
    if (m_opponent == agent)
        SetOpponent(nullptr);
    if (m_viewpoint == agent)
        SetDynamicViewpoint(nullptr);
}

void CameraManagerCreate() {
    ASSERTMSG(!s_manager, "!s_manager");
    s_manager = MemNew<CWvCameraManager>(MemCategoryGetVara());
    // The settings keep this pointer for refreshes, so CameraManagerDestroy clears it before the
    // manager is deleted.
    CameraSettings()->SetRefresh(s_manager);
    s_manager->Reset();
    // Content cameras take over while one of them is active.
    s_manager->SetDynamic(DynamicCameraAdapter());
}

void CameraManagerDestroy() {
    ASSERTMSG(s_manager, "s_manager");
    // The world's cameras and its agent go with the world view.
    DynamicCameraAdapter()->End();
    CameraSettings()->SetRefresh(nullptr);
    MemDelete(s_manager);
    s_manager = nullptr;
}

CWvCameraManager* CameraManager() { return s_manager; }

bool CameraIsModeActive(unsigned mode) { return s_manager && s_manager->IsModeActive(mode); }
