// The debug and spectator cameras and the debug keys.

#include "Vara/WorldView/Camera/WvCameraDebug.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"

using namespace WvCam;

namespace {

constexpr float RAD_TO_DEG = 57.295776f;
// Positive z points down in this code: the terrain limit subtracts this radius and the climb keys
// lower z to rise.
constexpr float FLY_RADIUS = 20;

// Shared by every controller in this file. KeyDown and KeyUp write it and the Update methods poll
// it, so a held key acts on each frame without a new event.
uint32_t s_keyFlags = 0;
// Scales the free fly's speeds and the debug orbit's roll and distance speeds. CAccelFly does not
// read it, because it builds up its own m_speed.
float s_speedMultiplier = 1.0f;

// With several bits in the mask, one held key is enough, as with the two roll keys in UpdateFly.
bool Key(uint32_t flag) { return (s_keyFlags & flag) != 0; }

// The debug controllers' shared parts: the sphere of their sweeps and the
// fly view direction.
class CDebugBase : public CWvCameraController, public ICameraTweakerNotify {
public:
    ~CDebugBase() override {
        ReleaseResources();
        Unlisten();
    }
    // The sphere goes back to the collision object that made it, which is remembered because the
    // host may return another one by now. Clearing both pointers makes a second call harmless and
    // lets MakeSphere create a new sphere.
    void ReleaseResources() override {
        if (m_sphere && m_sphereOwner)
            m_sphereOwner->ReleaseSphere(m_sphere);
        m_sphere = nullptr;
        m_sphereOwner = nullptr;
    }
    // Clearing the listening state here keeps the destructor from unregistering a second time.
    void OnCameraTweakerDestroyed() override { Unlisten(); }

protected:
    // The flag keeps the registration single when Activate runs twice without a Deactivate
    // between.
    void Listen() {
        if (!m_listening)
            CameraSettings()->Register(this);
        m_listening = true;
    }
    void Unlisten() {
        if (m_listening)
            CameraSettings()->Unregister(this);
        m_listening = false;
    }
    // An existing sphere is reused on later activations. Without a collision object m_sphere stays
    // null, and the controllers then move without a sweep.
    void MakeSphere() {
        ICameraCollision* collision = CameraHost()->GetCollision();
        if (!m_sphere && collision) {
            m_sphere = collision->CreateSphere(FLY_RADIUS);
            m_sphereOwner = collision;
        }
    }
    // The rest of the motion slides along what it hits; never closer to the
    // terrain than the sphere's radius.
    Coord3f FlySweep(const Coord3f& from, const Coord3f& to) {
        ASSERTMSG(m_sphere, "collideShape");
        Coord3f result = to;
        if (m_sphere) {
            // The list is a member so that each sweep refills the same array; a sweep therefore
            // overwrites the hits of the one before.
            m_hits.Clear();
            m_sphereOwner->CastSphere(m_sphere, from, to, &m_hits);
            for (const CameraHit& hit : m_hits) {
                // The layer is compared with 32 first because shifting a 32-bit value by 32 or
                // more is undefined. Hits on layers outside the mask are passed over, and the
                // first accepted hit alone decides the result.
                if (hit.layer >= 32 || !((1u << hit.layer) & CAMERA_COLLISION_MASK))
                    continue;
                const Coord3f m = to - hit.position;
                // For a unit normal, n x (m x n) is the part of m that lies in the surface. With m
                // (3, 0, 4) and normal (0, 0, -1) it gives (3, 0, 0).
                const Coord3f slide = MathCross(hit.normal, MathCross(m, hit.normal));
                const float length = Length(slide);
                // The slide is stretched to the full length of the remaining motion, so grazing a
                // wall costs no speed: (3, 0, 0) with m of length 5 becomes (5, 0, 0). A head-on
                // hit leaves almost no slide, so the motion ends at the hit and the division by
                // zero is avoided.
                result = length < 1e-6f ? hit.position : hit.position + slide * (Length(m) / length);
                break;
            }
        }
        // Applied with or without a hit. As z points down, the smaller value is the higher one:
        // over terrain at 100, z can be at most 80.
        result.z = std::fmin(result.z, CameraHost()->GetTerrainHeight(result.x, result.y) - FLY_RADIUS);
        return result;
    }
    // Forward, back and the two sides of the held keys, a step each.
    static Coord3f KeyMove(const Coord3f& d, float step) {
        // The side steps use only the horizontal part of d, so they never change the height, and
        // they get shorter as the view tilts up or down. For d (1, 0, 0) left is (0, 1, 0). The
        // sum is not normalised, so forward and left together move faster than either alone.
        Coord3f m = {0, 0, 0};
        if (Key(CAMERA_KEY_FORWARD))
            m = m + d * step;
        if (Key(CAMERA_KEY_BACK))
            m = m - d * step;
        if (Key(CAMERA_KEY_LEFT))
            m = m + Coord3f{-d.y, d.x, 0} * step;
        if (Key(CAMERA_KEY_RIGHT))
            m = m + Coord3f{d.y, -d.x, 0} * step;
        return m;
    }
    Coord3f ViewDirection() const { return Unit(m_camera->m_smoothLookAt - m_camera->m_smoothLogicEye); }
    // The fly cameras' flags: collision from the caller, yaw held, no shake.
    void FlyFlags(bool collision) {
        // BaseFlags must come first: it turns collision on, which would undo the caller's choice
        // if it ran afterwards.
        BaseFlags();
        m_camera->m_flags &= ~(CAMERA_STATE_COLLISION_BASE | CAMERA_STATE_COLLISION);
        if (collision)
            m_camera->m_flags |= CAMERA_STATE_COLLISION_BASE | CAMERA_STATE_COLLISION;
        m_camera->m_flags |= CAMERA_STATE_YAW_HELD | CAMERA_STATE_NO_SHAKE;
    }
    void ZoomToBlendedMinimum() {
        if (!FirstPerson())
            m_camera->m_zoomTarget = WvCameraSettingsGet()->GetZoomMin();
        // Both distances jump to the target instead of blending. In first person the zoom target
        // is left as it is and the distances take that value.
        m_camera->m_logicDistance = m_camera->m_renderDistance = m_camera->m_zoomTarget;
    }
    void RollKeys(float* roll, float speed, float dt) {
        // The zero key is applied before the turning keys, so holding both leaves the roll at one
        // frame's turn instead of letting it add up.
        if (Key(CAMERA_KEY_ROLL_ZERO))
            *roll = 0;
        if (Key(CAMERA_KEY_ROLL_B))
            *roll += speed * dt;
        if (Key(CAMERA_KEY_ROLL_A))
            *roll -= speed * dt;
    }
    // Debug zoom changes a field of view by 5 degrees a step, within the
    // limits, while FovZoom is on.
    static void FovGoalZoom(float* goal, float amount) {
        // A positive amount narrows the view: from 60 degrees an amount of 2 gives 50, if the
        // limits allow it. With FovZoom off the goal stays untouched.
        const CCameraTweaker* tweaker = CameraSettings();
        if (tweaker->GetFovZoom())
            *goal = Clamp(*goal - amount * 5 * DEG, tweaker->GetFovLimits()[0], tweaker->GetFovLimits()[1]);
    }
    // The accelerating and spectator cameras zoom the tweaker's own.
    static void FovZoomAxis(float amount) {
        float fov = CameraSettings()->GetFov();
        FovGoalZoom(&fov, amount);
        // The setter is called only while FovZoom is on, so a disabled zoom does not write the
        // unchanged value back.
        if (CameraSettings()->GetFovZoom())
            CameraSettings()->SetFov(fov);
    }

    void* m_sphere = nullptr;
    // Set and cleared together with m_sphere, so a non-null sphere has its owner.
    ICameraCollision* m_sphereOwner = nullptr;
    TArray<CameraHit> m_hits;
    bool m_listening = false;
};

// Free fly (type 2).
class CFreeFly final : public CDebugBase {
public:
    void Activate(unsigned) override {
        Listen();
        MakeSphere();
        FlyFlags(CameraSettings()->GetDebugCollision());
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
        ZoomToBlendedMinimum();
        m_camera->m_snapDistance = 0;
        // The position and angle goals start from the camera's present targets, so taking over
        // causes no jump. The state left from an earlier activation is overwritten here.
        m_position = m_camera->m_lookAtTarget;
        m_fovGoal = WvCameraSettingsGet()->GetFov();
        m_pitchGoal = m_camera->m_pitchTarget;
        m_rollGoal = m_camera->m_rollTarget;
        m_pendingYaw = 0;
        CameraHost()->SetFreeCamera(true);
    }
    // Undoes the snap distance and the host's free-camera state set by Activate. The sphere is
    // kept for the next activation and freed by ReleaseResources or the destructor.
    void Deactivate(unsigned) override {
        CameraHost()->SetFreeCamera(false);
        m_camera->m_snapDistance = 150;
        Unlisten();
    }
    void MouseLook(uint32_t buttons, float dx, float dy) override {
        // Mouse movement counts only while bit 0 or bit 2 of the buttons is set.
        if (!(buttons & 0x5))
            return;
        // Yaw is gathered as an amount still to be turned, while pitch is an absolute goal that
        // can be clamped at once. Update works both off over the following frames.
        m_pendingYaw -= dx * CAMERA_MOUSE_RADIANS;
        m_pitchGoal = CWvCameraState::ClampPitch(m_pitchGoal + dy * CAMERA_MOUSE_RADIANS);
    }
    void ZoomAxis(float amount) override { FovGoalZoom(&m_fovGoal, amount); }
    void Wheel(float clicks) override { ZoomAxis(clicks); }
    void Update(float dt) override {
        CCameraTweaker* tweaker = CameraSettings();
        const float speed = s_speedMultiplier;
        if (Key(CAMERA_KEY_YAW_LEFT))
            m_pendingYaw += tweaker->GetDebugYawSpeed() * speed * dt;
        if (Key(CAMERA_KEY_YAW_RIGHT))
            m_pendingYaw -= tweaker->GetDebugYawSpeed() * speed * dt;
        // The limit is just under pi, so however fast the mouse moved, less than half a turn is
        // left to catch up.
        m_pendingYaw = Clamp(m_pendingYaw, -3.1394982f, 3.1394982f);
        // The share of the remaining way covered this frame. A rate of 10 at 0.016 s gives 0.16,
        // so of 0.5 radians pending 0.08 are applied and 0.42 remain. The clamp keeps a long frame
        // from overshooting the goal.
        const float k = Clamp01(tweaker->GetDebugTurnBlendRate() * dt);
        const float applied = m_pendingYaw * k;
        m_camera->m_yaw += applied;
        m_pendingYaw -= applied;
        // Value and target are kept equal, since the blending has already been done here; pitch
        // and roll below follow the same rule.
        m_camera->m_yawTarget = m_camera->m_yaw;
        m_camera->m_pitchTarget = CWvCameraState::ClampPitch(m_camera->m_pitch + (m_pitchGoal - m_camera->m_pitch) * k);
        m_camera->m_pitch = m_camera->m_pitchTarget;
        RollKeys(&m_rollGoal, tweaker->GetDebugRollSpeed() * speed, dt);
        m_camera->m_roll = m_camera->m_rollTarget = CameraBlendAngle(m_camera->m_roll, m_rollGoal, k);
        const float fov =
            m_camera->m_fovTarget + (m_fovGoal - m_camera->m_fovTarget) * Clamp01(tweaker->GetDebugFovBlendRate() * dt);

        // Taken from the smoothed points before they are changed below, so the keys move along the
        // view as the last frame left it.
        const Coord3f d = ViewDirection();
        const float move = tweaker->GetDebugMoveSpeed() * speed * dt;
        // m_position is the goal the keys push ahead; the look-at point follows it by a share each
        // frame, which gives the soft start and stop.
        m_position = m_position + KeyMove(d, move);
        const float climb = tweaker->GetDebugClimbSpeed() * speed * dt;
        if (Key(CAMERA_KEY_UP))
            m_position.z -= climb;
        if (Key(CAMERA_KEY_DOWN))
            m_position.z += climb;
        Coord3f p = m_camera->m_smoothLookAt +
                    (m_position - m_camera->m_smoothLookAt) * Clamp01(tweaker->GetDebugMoveBlendRate() * dt);
        if (tweaker->GetDebugCollision() && m_sphere) {
            // The start is copied before the look-at target is overwritten. The goal is swept from
            // it as well as the blended point; otherwise it would run on behind a wall while a key
            // is held and have to be flown back first.
            const Coord3f from = m_camera->m_lookAtTarget;
            p = FlySweep(from, p);
            m_position = FlySweep(from, m_position);
        }
        m_camera->m_lookAtTarget = m_camera->m_pivot = m_camera->m_smoothLookAt = p;
        if (Key(CAMERA_KEY_ALT)) {
            // The text is logged once per press: m_printed stays set while the key is held and is
            // cleared on the first frame without it.
            if (!m_printed) {
                char text[320];
                CameraFormatText(m_camera->m_smoothLookAt, m_camera->m_smoothLogicEye, m_camera->m_roll, m_camera->m_fov,
                                 text, sizeof text);
                LogPrintfA(LOG_DEBUG, "%s", text);
            }
            m_printed = true;
        } else
            m_printed = false;
        m_camera->Update(dt, CAMERA_BLEND_EASE, fov);
        // The field of view reached this frame is written to the settings, so they follow the
        // zoom.
        tweaker->SetFov(m_camera->m_fovTarget);
    }

private:
    // m_pendingYaw is a remainder that shrinks to zero; the other three are absolute goals.
    float m_pendingYaw = 0, m_pitchGoal = 0, m_rollGoal = 0, m_fovGoal = 0;
    Coord3f m_position = {0, 0, 0};
    bool m_printed = false;
};

// Debug orbit (type 3).
class CDebugOrbit final : public CDebugBase {
public:
    void Activate(unsigned) override {
        Listen();
        const CCameraTweaker* tweaker = CameraSettings();
        SetCollision(tweaker->GetDebugCollision());
        // The distance and angle goals begin at the present values, so the first Update has
        // nothing to catch up except a changed field of view.
        m_distanceGoal = tweaker->GetDebugOrbitDistance();
        m_fovGoal = WvCameraSettingsGet()->GetFov();
        m_pitchGoal = m_camera->m_pitchTarget;
        m_rollGoal = m_camera->m_rollTarget;
        m_yawGoal = m_camera->m_yawTarget;
        // The wide range is set before OrbitDistance clamps into it; with the player's range still
        // in place a far orbit distance would be cut short.
        m_camera->m_zoomMin = 1;
        m_camera->m_zoomMax = 300000;
        OrbitDistance();
        Viewport();
    }
    // Gives back what Activate changed: the zoom range of the settings and the full, centred
    // viewport.
    void Deactivate(unsigned) override {
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
        CameraHost()->SetViewport(-1, -1, 1, 1);
        Unlisten();
    }
    void MouseLook(uint32_t, float dx, float dy) override {
        // Unlike the free fly, this turns with no button held and keeps the yaw as an absolute
        // goal.
        m_yawGoal -= dx * CAMERA_MOUSE_RADIANS;
        m_pitchGoal = CWvCameraState::ClampPitch(m_pitchGoal + dy * CAMERA_MOUSE_RADIANS);
    }
    void ZoomAxis(float amount) override { FovGoalZoom(&m_fovGoal, amount); }
    void Wheel(float clicks) override { ZoomAxis(clicks); }
    // Carries changes of the settings to the camera at once. A preset may change several values,
    // so it refreshes both the viewport and the distance.
    void OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue&) override {
        if (!m_camera)
            return;
        // The goal is left alone when the settings already hold the camera's current target. That
        // is the value Update writes back every frame, so a zoom still under way is not cut off by
        // its own progress.
        if (notice == CAMERA_NOTICE_FOV && WvCameraSettingsGet()->GetFov() != m_camera->m_fovTarget) {
            m_fovGoal = WvCameraSettingsGet()->GetFov();
            // A time step of zero refreshes the camera without moving its blends on, and the
            // present field of view is kept so that the change comes in through Update.
            m_camera->Update(0, CAMERA_BLEND_EASE, m_camera->m_fovTarget);
        }
        if (notice == CAMERA_NOTICE_PRESET || notice == CAMERA_NOTICE_DEBUG_VIEW_RECT)
            Viewport();
        if (notice == CAMERA_NOTICE_PRESET || notice == CAMERA_NOTICE_DEBUG_ORBIT_DISTANCE)
            OrbitDistance();
        if (notice == CAMERA_NOTICE_DEBUG_COLLISION)
            SetCollision(CameraSettings()->GetDebugCollision());
    }
    void Update(float dt) override {
        CCameraTweaker* tweaker = CameraSettings();
        const float k = Clamp01(tweaker->GetDebugTurnBlendRate() * dt);
        m_camera->m_yaw = m_camera->m_yawTarget = CameraBlendAngle(m_camera->m_yaw, m_yawGoal, k);
        m_camera->m_pitchTarget = CWvCameraState::ClampPitch(CameraBlendAngle(m_camera->m_pitch, m_pitchGoal, k));
        m_camera->m_pitch = m_camera->m_pitchTarget;
        const float fov =
            m_camera->m_fovTarget + (m_fovGoal - m_camera->m_fovTarget) * Clamp01(tweaker->GetDebugFovBlendRate() * dt);
        RollKeys(&m_rollGoal, tweaker->GetDebugRollSpeed() * s_speedMultiplier, dt);
        m_camera->m_roll = m_camera->m_rollTarget = CameraBlendAngle(m_camera->m_roll, m_rollGoal, k);
        const float move = tweaker->GetDebugMoveSpeed() * s_speedMultiplier * dt;
        if (Key(CAMERA_KEY_FORWARD))
            m_distanceGoal -= move;
        if (Key(CAMERA_KEY_BACK))
            m_distanceGoal += move;
        // Clamping the goal itself keeps a held key from pushing it past the range, where the
        // opposite key would seem dead until it came back.
        m_distanceGoal = m_camera->ClampZoom(m_distanceGoal);
        const float distance = m_camera->m_logicDistance + (m_distanceGoal - m_camera->m_logicDistance) *
                                                               Clamp01(tweaker->GetDebugMoveBlendRate() * dt);
        // The new distance is not written to the camera here. It goes into the settings, and their
        // DEBUG_ORBIT_DISTANCE notice runs OrbitDistance, which sets it; this needs the
        // registration made in Activate. With distance 1000, goal 900 and a share of 0.1, 990 is
        // stored.
        if (distance != m_distanceGoal)
            tweaker->SetDebugOrbitDistance(distance);
        // The chosen orbit target comes first, then the local character. With neither, no aiming
        // is done and the look-at point stays where it was.
        ICameraAgent* target = tweaker->GetDebugOrbitTarget();
        if (!target)
            target = CameraHost()->GetLocalCharacter();
        if (target)
            CameraAimAtAgent(m_camera, target, false, nullptr);
        m_camera->Update(dt, CAMERA_BLEND_EASE, fov);
        tweaker->SetFov(m_camera->m_fovTarget);
    }

private:
    // Both collision bits are changed together, so the base setting and the current state agree.
    void SetCollision(bool on) {
        m_camera->m_flags &= ~(CAMERA_STATE_COLLISION_BASE | CAMERA_STATE_COLLISION);
        if (on)
            m_camera->m_flags |= CAMERA_STATE_COLLISION_BASE | CAMERA_STATE_COLLISION;
    }
    void OrbitDistance() {
        if (!FirstPerson())
            m_camera->m_zoomTarget = m_camera->ClampZoom(CameraSettings()->GetDebugOrbitDistance());
        m_camera->m_logicDistance = m_camera->m_renderDistance = m_camera->m_zoomTarget;
    }
    void Viewport() {
        const float* rect = CameraSettings()->GetDebugViewRect();
        // Only the centre of the rectangle counts; the viewport keeps its size of 2 by 2 and is
        // shifted the opposite way. The rectangle (0, 0, 1, 1) gives (-1.5, -1.5, 0.5, 0.5), and
        // one centred on zero gives the full view from -1 to 1.
        const float cx = -(rect[0] + rect[2]) / 2, cy = -(rect[1] + rect[3]) / 2;
        CameraHost()->SetViewport(cx - 1, cy - 1, cx + 1, cy + 1);
    }
    float m_distanceGoal = 0, m_fovGoal = 0, m_pitchGoal = 0, m_rollGoal = 0, m_yawGoal = 0;
};

// Accelerating fly (type 4) and spectator fly (type 17); the spectator
// hears its actions from the key-binding context while it is active.
class CAccelFly final : public CDebugBase, public InputBinding::IContextNotify {
public:
    explicit CAccelFly(bool spectator) : m_spectator(spectator) {}
    // The key-binding context holds a plain pointer to this object, so it has to be removed before
    // the object goes.
    ~CAccelFly() override { Unbind(); }
    void OnActionActivate(uint32_t action) override { Action(action, true); }
    void OnActionRelease(uint32_t action) override { Action(action, false); }
    void Activate(unsigned) override {
        MakeSphere();
        // Camera collision is off here; UpdateFly sweeps its own motion when the debug collision
        // setting is on.
        FlyFlags(false);
        if (m_spectator) {
            // The look-at point is placed the minimum zoom distance ahead of the eye, the same
            // distance ZoomToBlendedMinimum sets next, so outside first person the view starts
            // from where the eye already was. The direction has to be read before the look-at
            // point moves.
            const Coord3f d = ViewDirection();
            m_camera->m_smoothLookAt = m_camera->m_smoothLogicEye + d * WvCameraSettingsGet()->GetZoomMin();
            m_camera->m_lookAtTarget = m_camera->m_pivot = m_camera->m_smoothLookAt;
        }
        ZoomToBlendedMinimum();
        m_camera->m_snapDistance = 0;
        m_camera->StartTrail();
        m_anchorPoint = m_camera->m_lookAtTarget;
        if (m_spectator && !m_bound) {
            InputBinding::InputBindingContext()->AddNotify(this);
            m_bound = true;
        }
    }
    void Deactivate(unsigned) override {
        m_camera->m_snapDistance = 150;
        m_camera->StopTrail();
        // After Unbind no releases arrive, so an action still held would otherwise keep moving the
        // camera on the next activation.
        m_actions = 0;
        Unbind();
    }
    void ZoomAxis(float amount) override { FovZoomAxis(amount); }
    void Wheel(float clicks) override { FovZoomAxis(clicks); }
    void OnCameraTweakerChanged(CameraNotice, const CameraOldValue&) override {}
    void Update(float dt) override {
        if (m_spectator)
            UpdateSpectator(dt);
        else
            UpdateFly(dt);
        m_camera->Update(dt, CAMERA_BLEND_EASE, WvCameraSettingsGet()->GetFov());
    }
    void Action(uint32_t action, bool pressed) {
        // Action 84 toggles on the press and ignores the release. The anchor starts at the current
        // look-at point, so the switch causes no jump.
        if (action == 84) {
            if (pressed) {
                m_anchored = !m_anchored;
                m_anchorPoint = m_camera ? m_camera->m_lookAtTarget : Coord3f{0, 0, 0};
            }
            return;
        }
        if (action < 85 || action > 90)
            return;
        // Actions 85 to 90 map to bits 0 to 5: 87 gives 1 << 2, the 0x4 that ActionMove reads as a
        // side step.
        const uint32_t bit = 1u << (action - 85);
        m_actions = pressed ? m_actions | bit : m_actions & ~bit;
    }
    float m_speed = 50;

private:
    void UpdateFly(float dt) {
        // Repeated every frame, so the distance stays at the minimum even if the settings change
        // it during the flight.
        ZoomToBlendedMinimum();
        const Coord3f d = ViewDirection();
        Coord3f p = m_camera->m_lookAtTarget;
        const float step = m_speed * dt;
        p = p + KeyMove(d, step);
        // Climbing runs at a fifth of the flying speed: 200 units per second at a speed of 1000.
        if (Key(CAMERA_KEY_UP))
            p.z -= 0.2f * step;
        if (Key(CAMERA_KEY_DOWN))
            p.z += 0.2f * step;
        if (CameraSettings()->GetDebugCollision() && m_sphere)
            p = FlySweep(m_camera->m_lookAtTarget, p);
        m_camera->m_lookAtTarget = m_camera->m_pivot = p;
        // The roll is applied directly, without the goal and blend of the free fly.
        float roll = Key(CAMERA_KEY_ROLL_ZERO) ? 0.0f : m_camera->m_roll;
        if (Key(CAMERA_KEY_ROLL_B))
            roll += m_rollSpeed * dt;
        if (Key(CAMERA_KEY_ROLL_A))
            roll -= m_rollSpeed * dt;
        m_camera->m_roll = m_camera->m_rollTarget = roll;
        // The mask 0x7e covers the six movement keys. From 50 the speed reaches 5000 after 6.6 s
        // of holding and falls back in about 2 s. This frame's step is already computed, so the
        // change counts from the next one.
        m_speed = (s_keyFlags & 0x7e) ? std::fmin(m_speed + 750 * dt, 5000.0f) : std::fmax(m_speed - 2500 * dt, 50.0f);
        // The roll speed starts at 30 degrees per second, gains 50 per second and stops at 135,
        // after 2.1 s. Releasing both keys drops it back to 30 at once.
        m_rollSpeed = Key(CAMERA_KEY_ROLL_A | CAMERA_KEY_ROLL_B) ? std::fmin(m_rollSpeed + 0.87266463f * dt, 2.3561945f)
                                                                 : 0.5235988f;
    }
    // Forward, back and the two sides of the held actions, not normalised.
    Coord3f ActionMove(const Coord3f& d) const {
        Coord3f m = {0, 0, 0};
        if (m_actions & 0x1)
            m = m + d;
        if (m_actions & 0x2)
            m = m - d;
        if (m_actions & 0x4)
            m = m + Coord3f{-d.y, d.x, 0};
        if (m_actions & 0x8)
            m = m + Coord3f{d.y, -d.x, 0};
        return m;
    }
    void UpdateSpectator(float dt) {
        const Coord3f d = ViewDirection();
        if (!m_anchored) {
            ZoomToBlendedMinimum();
            const Coord3f m = ActionMove(d);
            Coord3f p = m_camera->m_lookAtTarget;
            // Unlike the debug keys, opposite actions do not clear each other, so forward and back
            // together sum to zero; the test keeps that from being normalised. Otherwise the
            // direction is made unit length, so diagonal flight is no faster.
            if (MathDot(m, m) >= 1e-12f)
                p = p + Unit(m) * (m_speed * dt);
            if (m_actions & 0x10)
                p.z -= 0.2f * m_speed * dt;
            if (m_actions & 0x20)
                p.z += 0.2f * m_speed * dt;
            m_camera->m_lookAtTarget = m_camera->m_pivot = p;
            // All six actions count here, and the limit is 2000, reached from 50 after 2.6 s.
            m_speed = (m_actions & 0x3f) ? std::fmin(m_speed + 750 * dt, 2000.0f) : std::fmax(m_speed - 2500 * dt, 50.0f);
            return;
        }
        Coord3f v = ActionMove(d);
        if (m_actions & 0x10)
            v.z -= 1;
        if (m_actions & 0x20)
            v.z += 1;
        // While anchored the keys move the anchor at a fixed 1000 units per second for each
        // action, without acceleration or normalising, and climbing counts in full. The look-at
        // point then closes a share of the gap each frame.
        m_anchorPoint = m_anchorPoint + v * (1000 * dt);
        const Coord3f c = m_camera->m_smoothLookAt + (m_anchorPoint - m_camera->m_smoothLookAt) *
                                                         Clamp01(CameraSettings()->GetDebugMoveBlendRate() * dt);
        m_camera->m_lookAtTarget = m_camera->m_pivot = m_camera->m_smoothLookAt = c;
    }
    // Can be called repeatedly: both Deactivate and the destructor do so, and m_bound lets only
    // the first call remove the notification.
    void Unbind() {
        if (m_bound)
            InputBinding::InputBindingContext()->RemoveNotify(this);
        m_bound = false;
    }
    bool m_spectator;
    bool m_bound = false;
    bool m_anchored = false;
    // One bit for each held action from 85 to 90, set and cleared by Action.
    uint32_t m_actions = 0;
    float m_rollSpeed = 0.5235988f;
    Coord3f m_anchorPoint = {0, 0, 0};
};

// The key of each movement flag and the flag it clears.
struct KeyFlag {
    uint32_t code, flag, clears;
};
// Pressing a key clears its opposite, so the newest press wins. With 87 held, pressing 83 switches
// from forward to back; releasing 83 then leaves neither set until another key-down for 87
// arrives.
constexpr KeyFlag KEY_FLAGS[] = {
    {87, CAMERA_KEY_FORWARD, CAMERA_KEY_BACK},   {83, CAMERA_KEY_BACK, CAMERA_KEY_FORWARD},
    {65, CAMERA_KEY_LEFT, CAMERA_KEY_RIGHT},     {68, CAMERA_KEY_RIGHT, CAMERA_KEY_LEFT},
    {82, CAMERA_KEY_UP, CAMERA_KEY_DOWN},        {70, CAMERA_KEY_DOWN, CAMERA_KEY_UP},
    {81, CAMERA_KEY_YAW_LEFT, CAMERA_KEY_YAW_RIGHT}, {69, CAMERA_KEY_YAW_RIGHT, CAMERA_KEY_YAW_LEFT},
    {90, CAMERA_KEY_ROLL_A, CAMERA_KEY_ROLL_B},  {88, CAMERA_KEY_ROLL_B, CAMERA_KEY_ROLL_A},
};

}  // namespace

uint32_t CameraDebugGetKeyFlags() { return s_keyFlags; }
float CameraDebugGetSpeedMultiplier() { return s_speedMultiplier; }
void CameraDebugResetKeys() {
    s_keyFlags = 0;
    s_speedMultiplier = 1.0f;
}

CWvCameraController* CameraCreateDebugController(unsigned type) {
    const int category = MemCategoryGetVara();
    switch (type) {
    case CAMERA_DEBUG_FREE_FLY:
        return MemNew<CFreeFly>(category);
    case CAMERA_DEBUG_ORBIT:
        return MemNew<CDebugOrbit>(category);
    case CAMERA_DEBUG_ACCEL_FLY:
        return MemNew<CAccelFly>(category, false);
    case CAMERA_SPECTATOR_FLY:
        return MemNew<CAccelFly>(category, true);
    default:
        // An unknown type asserts but still yields an accelerating fly, so the caller gets a
        // controller in either case.
        ASSERTMSG(false, "controller type");
        return MemNew<CAccelFly>(category, false);
    }
}

void CameraSpectatorAction(CWvCameraController* spectator, uint32_t action, bool pressed) {
    // The cast is unchecked, so the controller must be one made for type 4 or 17. On type 4 the
    // actions are recorded, but UpdateFly does not read them.
    static_cast<CAccelFly*>(spectator)->Action(action, pressed);
}

// Has the same precondition as CameraSpectatorAction. The value is the speed for the next frame,
// since the updates change it after moving.
float CameraFlyGetSpeed(const CWvCameraController* fly) { return static_cast<const CAccelFly*>(fly)->m_speed; }

void CameraFormatText(const Coord3f& c, const Coord3f& e, float roll, float fov, char* out, unsigned size) {
    const Coord3f v = c - e;
    const float length = Length(v);
    const float yaw = std::atan2(v.y, v.x) * RAD_TO_DEG;
    // Pitch is positive when the eye has the larger z, that is, when it looks upward. Eye (0, 0,
    // 100) and centre (100, 0, 0) give 45 degrees. The clamp keeps rounding from pushing the ratio
    // outside the range of asin, and coinciding points give 0 instead of a division by zero.
    const float pitch = length > 0 ? std::asin(Clamp((e.z - c.z) / length, -1, 1)) * RAD_TO_DEG : 0.0f;
    // Text longer than the buffer is cut off and still terminated, provided size is not zero.
    std::snprintf(out, size,
                  "CameraCenter: (%.0f, %.0f, %.0f)    CameraEye: (%.0f, %.0f, %.0f)    Yaw: (%.0f)    Pitch: (%.0f)    "
                  "Roll: (%.0f)    ViewDistance: (%.0f)    Fov: (%.0f)",
                  double(c.x), double(c.y), double(c.z), double(e.x), double(e.y), double(e.z), double(yaw),
                  double(pitch), double(roll * RAD_TO_DEG), double(length), double(fov * RAD_TO_DEG));
}

void CWvCameraManager::KeyDown(uint32_t code, bool* handled) {
    *handled = false;
    // Outside the debug and spectator modes the key is reported as unhandled and no state changes.
    if (!IsModeActive(CAMERA_MODE_DEBUG) && !IsModeActive(CAMERA_MODE_SPECTATOR))
        return;
    CCameraTweaker* tweaker = CameraSettings();
    // Movement keys are looked up first; only codes missing from the table reach the switch, so a
    // code must not be in both.
    for (const KeyFlag& key : KEY_FLAGS)
        if (key.code == code) {
            s_keyFlags = (s_keyFlags | key.flag) & ~key.clears;
            *handled = true;
            return;
        }
    *handled = true;
    switch (code) {
    case 0:
        // Codes 0 and 21 set their flag but are reported as unhandled, so the caller can still use
        // the key for something else.
        s_keyFlags |= CAMERA_KEY_ALT;
        *handled = false;
        break;
    case 1:
        tweaker->SetFovZoom(!(tweaker->Get().flags & CAMERA_FLAG_FOV_ZOOM));
        break;
    case 7:
        // The steps multiply: two presses give 1.69, and the same number of presses of code 8
        // leads back to about 1.
        s_speedMultiplier *= 1.3f;
        break;
    case 8:
        s_speedMultiplier /= 1.3f;
        break;
    case 21:
        s_keyFlags |= CAMERA_KEY_ROLL_ZERO;
        *handled = false;
        break;
    case 48:
        CameraHost()->ToggleDetachedView();
        break;
    case 49:
    case 50:
    case 51:
        // Codes 49, 50 and 51 select presets 0, 1 and 2.
        tweaker->SetPreset(code - 49);
        break;
    case 56:
        // The two drawing flags toggle on the press and KeyUp leaves them alone, so they last
        // until the key is pressed again.
        s_keyFlags ^= CAMERA_KEY_DRAW_PROBES;
        break;
    case 57:
        s_keyFlags ^= CAMERA_KEY_DRAW_FRUSTUM;
        break;
    case 67:
        tweaker->SetDebugCollision(!tweaker->GetDebugCollision());
        break;
    case 75:
        // Switches between types 1 and 2, and goes to 1 from any other value, so this key never
        // selects 0.
        tweaker->SetDebugControllerType(tweaker->GetDebugControllerType() == 1 ? 2 : 1);
        break;
    case 85:
        CameraHost()->ToggleInterfaceShown();
        break;
    case 86:
        // Switches type 2 on, or back to 0 when it is already set.
        tweaker->SetDebugControllerType(tweaker->GetDebugControllerType() == 2 ? 0 : 2);
        break;
    default:
        *handled = false;
        break;
    }
}

// There is no mode test here, unlike in KeyDown: a key held while the mode ends must still clear
// its flag, or it would stay stuck.
void CWvCameraManager::KeyUp(uint32_t code) {
    if (code == 0)
        s_keyFlags &= ~CAMERA_KEY_ALT;
    else if (code == 21)
        s_keyFlags &= ~CAMERA_KEY_ROLL_ZERO;
    for (const KeyFlag& key : KEY_FLAGS)
        if (key.code == code)
            s_keyFlags &= ~key.flag;
}

void CWvCameraManager::GetKeyCodes(unsigned* count, const uint32_t** codes) {
    // Holds exactly the codes KeyDown acts on, from the table and the switch together, so a key
    // added there belongs here too. The array is static, so the returned pointer stays valid.
    static constexpr uint32_t CODES[] = {48, 49, 50, 51, 56, 57, 65, 67, 68, 69, 70, 75, 81,
                                         82, 83, 85, 87, 86, 88, 90, 0,  7,  8,  21, 1};
    *count = static_cast<unsigned>(std::size(CODES));
    *codes = CODES;
}

void CameraDebugDraw(ICameraDebugLines* lines) {
    CWvCameraManager* manager = CameraManager();
    if (!manager || !lines)
        return;
    // The lines always describe camera A, so its frustum and probes can be looked at from another
    // camera.
    CWvCameraState* a = manager->GetCameraA();
    if (s_keyFlags & CAMERA_KEY_DRAW_FRUSTUM) {
        const Coord3f eye = a->m_smoothLogicEye;
        const Coord3f forward = Unit(a->m_smoothLookAt - eye);
        // Up is negative z. Looking along (1, 0, 0) gives side (0, 1, 0) and up (0, 0, -1).
        const Coord3f side = Unit(MathCross(forward, Coord3f{0, 0, -1}));
        const Coord3f up = MathCross(side, forward);
        const float nearDistance = CameraHost()->GetNearDistance();
        const float aspect = CameraHost()->GetDisplayAspect();
        Coord3f corners[2][4];
        for (unsigned ring = 0; ring < 2; ++ring) {
            // The first ring is the near plane, the second lies at twenty times that distance to
            // show how the view opens.
            const float distance = ring ? nearDistance * 20 : nearDistance;
            // The field of view is vertical and the width follows from the aspect: at 90 degrees,
            // distance 10 and aspect 1.5 the half height is 10 and the half width 15.
            const float halfHeight = std::tan(a->m_fov / 2) * distance, halfWidth = halfHeight * aspect;
            const Coord3f centre = eye + forward * distance;
            // The signs go round the rectangle, so joining corner i to i + 1, with 3 wrapping to
            // 0, draws the four edges and no diagonal.
            const float sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
            for (unsigned i = 0; i < 4; ++i)
                corners[ring][i] = centre + side * (sx[i] * halfWidth) + up * (sy[i] * halfHeight);
        }
        for (unsigned ring = 0; ring < 2; ++ring)
            for (unsigned i = 0; i < 4; ++i)
                lines->Line(corners[ring][i], corners[ring][(i + 1) % 4], false);
        // Lines from the eye to the far corners also pass through the near corners, as both rings
        // span the same angle.
        for (unsigned i = 0; i < 4; ++i)
            lines->Line(eye, corners[1][i], false);
    }
    // Drawn independently of the frustum; a blocked probe is passed as a marked line.
    if (s_keyFlags & CAMERA_KEY_DRAW_PROBES)
        for (unsigned i = 0; i < CAMERA_PROBES; ++i)
            lines->Line(a->m_probes[i].start, a->m_probes[i].end, a->m_probeBlocked[i]);
}
