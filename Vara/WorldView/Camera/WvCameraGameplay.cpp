// The gameplay camera controllers.

#include "Vara/WorldView/Camera/WvCameraGameplay.h"
#include "Vara/WorldView/Camera/WvCameraMath.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Token/Token.h"
#include "Vara/WorldView/Camera/WvCameraDebug.h"
#include "Vara/WorldView/Camera/WvCameraManager.h"

using namespace WvCam;

namespace {

// Each controller steers one shared camera state: its Update writes targets for yaw, pitch, zoom
// and look-at point, then hands over to m_camera->Update with a blend value and a field of view.
// Where a jump or an exactly timed move is wanted, the current value is written along with the
// target. Agents, content definitions and order objects are handed in through setters before
// activation, because several CanActivate tests and Activate bodies depend on them.
// CameraCreateController turns a type number into a controller, and the free functions beside it
// cast a controller back to its concrete class to reach its extra state. The pitch here is in
// radians, about 13 degrees below level.
constexpr float SNAP_PITCH = -0.2268928f;
// The focus token's bits while the camera looks at no point of the model.
constexpr uint64_t NO_FOCUS = TOKEN64_INVALID.Bits();

float BlendedFov() { return WvCameraSettingsGet()->GetFov(); }
float FacingAngle(const Coord3f& f) { return std::atan2(f.y, f.x); }
// First person counts as a distance of 5, so a move that starts there has a usable starting
// distance whatever m_zoomTarget holds.
float ZoomOrFive(const CWvCameraState* camera) { return FirstPerson() ? 5.0f : camera->m_zoomTarget; }
// Automatic turning waits until a quarter of a second has passed since both the last input and the
// activation, so it does not fight the player or a camera that has just been switched.
bool Settled(const CWvCameraState* camera) {
    return camera->m_timeSinceInput >= 0.25f && camera->m_timeSinceActivation >= 0.25f;
}

// Follow (type 0): behind the viewpoint at the remembered distance.
class CFollow : public CWvRegisteredController {
public:
    CFollow() { m_storesZoom = true; }
    void Activate(unsigned) override {
        Listen();
        BaseFlags();
        ZoomFromSettings();
        // The option is in degrees and the settings take radians: 90 becomes about 1.571.
        CameraSettings()->SetFov(CameraHost()->GetOption(CAMERA_OPTION_FOV_DEGREES) * PI / 180);
    }
    void Deactivate(unsigned) override { Unlisten(); }
    // Without a viewpoint the aim is left as it was, but the camera state still advances, so
    // blends already under way continue.
    void Update(float dt) override {
        if (m_viewpoint)
            CameraAimAtAgent(m_camera, m_viewpoint, false, nullptr);
        m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
    }
    void SetZoomRange(float zoomMin, float zoomMax) override { KeepZoomFraction(zoomMin, zoomMax); }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }

protected:
    ICameraAgent* m_viewpoint = nullptr;
};

// Idle orbit (type 1): turns slowly round the viewpoint until the player
// touches the camera.
class CIdleOrbit final : public CWvCameraController {
public:
    bool CanActivate() override { return m_viewpoint != nullptr; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    // Starts a new rotation. This is the one place that sets m_rotating to true, so once input has
    // stopped the orbit it stays stopped until the next activation.
    void Activate(unsigned) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        m_rotating = true;
        BaseFlags();
        m_camera->m_flags |= CAMERA_STATE_NO_SHAKE;
        // Picks the turning direction that leads toward the agent's facing by the shorter way.
        // With the camera at yaw 0.5 and the facing at 1.5 the difference is 1.0 and the direction
        // is 1; with the two swapped it is -1. A difference of exactly 0 also gives -1.
        const float diff = CameraWrapAngle(FacingAngle(m_viewpoint->GetFacing()) - m_camera->m_yaw);
        m_direction = diff > 0 && diff < PI ? 1.0f : -1.0f;
        m_camera->m_zoomMin = 150;
        m_camera->m_zoomMax = 700;
        if (!FirstPerson())
            m_camera->m_zoomTarget = 700;
        // Drops any turn still pending from before, so the orbit starts from where the camera
        // actually is.
        m_camera->m_yawTarget = m_camera->m_yaw;
    }
    // Any call ends the rotation, even one with no movement in it. The base class handles the
    // input first, so the player's first movement is not lost.
    void MouseLook(uint32_t buttons, float dx, float dy) override {
        CWvCameraController::MouseLook(buttons, dx, dy);
        m_rotating = false;
    }
    void Wheel(float clicks) override {
        CWvCameraController::Wheel(clicks);
        m_rotating = false;
    }
    void ZoomAxis(float amount) override {
        CWvCameraController::ZoomAxis(amount);
        m_rotating = false;
    }
    void Update(float dt) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        if (!m_viewpoint)
            return;
        if (FirstPerson())
            CameraAimAtAgent(m_camera, m_viewpoint, true, nullptr);
        else {
            if (m_rotating) {
                // 0.04 radians a second makes a full circle in about 157 seconds. Scaling by dt
                // keeps the speed independent of the frame rate.
                m_camera->m_yawTarget += dt * 0.04f * m_direction;
                // Pitch is tied to distance: the near limit is paired with 15 degrees down and the
                // far limit with 45 degrees down.
                m_camera->SetPitch(CameraPitchFromDistance(m_camera->m_zoomTarget, m_camera->m_zoomMin, -0.2617994f,
                                                           m_camera->m_zoomMax, -0.7853982f));
            }
            CameraAimAtAgent(m_camera, m_viewpoint, true, nullptr);
            CameraStickPitch(m_camera, false, dt);
            CameraStickYaw(m_camera, dt);
            // The stick is tested after this frame's rotation step has been added, so stick input
            // stops the orbit from the next frame on.
            const Coord2f stick = CameraHost()->GetRightStick();
            if (stick.x != 0 || stick.y != 0)
                m_rotating = false;
        }
        m_camera->Update(dt, 0.5f, BlendedFov());
    }
    bool m_rotating = false;

private:
    ICameraAgent* m_viewpoint = nullptr;
    float m_direction = 1;
};

// Fixed follow (type 5): a slight random roll, slow fixed mouse look.
class CFixedFollow final : public CWvCameraController {
public:
    bool CanActivate() override { return m_viewpoint != nullptr; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    void Activate(unsigned) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        BaseFlags();
        m_camera->m_flags |= CAMERA_STATE_NO_SHAKE;
        // The roll is 6 degrees to one side or the other, drawn once per activation so that it
        // does not flicker between frames.
        m_camera->m_rollTarget = CameraHost()->Random() < 0.5f ? 0.10471976f : -0.10471976f;
    }
    // Works at a fixed 0.1 degree per unit, whatever the buttons, and writes current and target
    // values together so that the view follows the mouse without smoothing. A dx of 100 lowers the
    // yaw by 10 degrees.
    void MouseLook(uint32_t, float dx, float dy) override {
        m_camera->m_yaw = m_camera->m_yawTarget = m_camera->m_yawTarget - dx * 0.0017453292f;
        // Purely horizontal movement leaves the pitch alone, so a pitch blend in progress is not
        // cut short.
        if (dy != 0) {
            m_camera->SetPitch(m_camera->m_pitch + dy * 0.0017453292f);
            m_camera->m_pitch = m_camera->m_pitchTarget;
        }
    }
    void Update(float dt) override {
        if (!m_viewpoint)
            return;
        CameraAimAtAgent(m_camera, m_viewpoint, true, nullptr);
        if (!FirstPerson()) {
            CameraStickPitch(m_camera, false, dt);
            CameraStickYaw(m_camera, dt);
        }
        m_camera->Update(dt, 1.2f, BlendedFov());
    }

private:
    ICameraAgent* m_viewpoint = nullptr;
};

// Dueling (type 6): keeps the opponent in view within soft and hard
// tolerances of yaw and pitch.
class CDueling final : public CWvCameraController {
public:
    CDueling() { m_storesZoom = true; }
    bool CanActivate() override { return m_viewpoint && m_opponent; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    void SetOpponent(ICameraAgent* agent) override { m_opponent = agent; }
    // ResetTolerances comes last so that the tolerances start from the camera's present angle to
    // the opponent. Without it the first correction could use values from an earlier duel.
    void Activate(unsigned) override {
        BaseFlags();
        ZoomFromSettings();
        ResetTolerances();
    }
    // A reset puts the camera on the line from the viewpoint to the opponent at once, by setting
    // current and target angles alike. It needs both agents and ignores other commands.
    void Command(uint32_t code) override {
        if (code != CAMERA_COMMAND_RESET || !m_viewpoint || !m_opponent)
            return;
        float yaw, pitch;
        Directions(&yaw, &pitch);
        m_camera->m_yaw = m_camera->m_yawTarget = yaw;
        m_camera->SetPitch(pitch);
        m_camera->m_pitch = m_camera->m_pitchTarget;
    }
    void SetZoomRange(float zoomMin, float zoomMax) override { KeepZoomFraction(zoomMin, zoomMax); }
    // Runs in a fixed order: correct toward the opponent, apply the yaw stick, measure the
    // tolerances again, apply the pitch stick, then advance the camera state. With either agent
    // gone nothing is done.
    void Update(float dt) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        ASSERTMSG(m_opponent, "m_duelingAgent");
        if (!m_viewpoint || !m_opponent)
            return;
        const CCameraTweaker* tweaker = CameraSettings();
        // The correction, including the look-at point, is suspended during and shortly after
        // input, while the yaw is held, and in first person.
        if (Settled(m_camera) && !(m_camera->m_flags & CAMERA_STATE_YAW_HELD) && !FirstPerson()) {
            const Coord3f mine = CameraHeadPoint(m_viewpoint);
            const Coord3f theirs = CameraHeadPoint(m_opponent);
            // Picks a point on the line between the two heads: a blend of 0 gives the viewpoint's
            // head, 0.5 the middle, 1 the opponent's.
            const Coord3f m = mine + (theirs - mine) * tweaker->GetDuelCenterBlend();
            // Covers a share of the remaining distance each frame. A rate of 4 with a dt of 0.1
            // covers 40 percent; the clamp keeps a long frame from overshooting the goal.
            const Coord3f c = m_camera->m_smoothLookAt +
                              (m - m_camera->m_smoothLookAt) * Clamp01(tweaker->GetDuelCenterRate() * dt);
            m_camera->m_lookAtTarget = m_camera->m_pivot = m_camera->m_smoothLookAt = c;
            float yaw, pitch;
            Directions(&yaw, &pitch);
            Correct(&m_camera->m_yawTarget, &m_camera->m_yaw, yaw, &m_tolerances.yawHard, &m_tolerances.yawSoft,
                    tweaker->GetDuelYawLimit(), tweaker->GetDuelYawSoftLimit(), tweaker->GetDuelYawRate(), dt, false);
            Correct(&m_camera->m_pitchTarget, &m_camera->m_pitch, pitch, &m_tolerances.pitchHard,
                    &m_tolerances.pitchSoft, tweaker->GetDuelPitchLimit(), tweaker->GetDuelPitchSoftLimit(),
                    tweaker->GetDuelPitchRate(), dt, true);
        }
        CameraStickYaw(m_camera, dt);
        // Runs even when the correction was skipped. An angle the player has chosen therefore
        // widens the tolerances, up to their maximum, and the camera is not pulled straight back
        // when the correction resumes.
        ResetTolerances();
        CameraStickPitch(m_camera, true, dt);
        m_camera->Update(dt, CAMERA_BLEND_EASE, CAMERA_FOV_DEFAULT);
    }
    CameraDuelTolerances m_tolerances = {};

private:
    // Gives the yaw and pitch that look from the viewpoint toward the opponent. The sign of z is
    // flipped, so a smaller z means a positive pitch: an offset of (100, 0, -100) gives yaw 0 and
    // pitch 0.785.
    void Directions(float* yaw, float* pitch) const {
        const Coord3f d = CameraAgentPointSimple(m_opponent) - CameraAgentPointSimple(m_viewpoint);
        *yaw = std::atan2(d.y, d.x);
        *pitch = std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y));
    }
    // Sets each tolerance to the present deviation, but no less than its limit and no more than
    // the shared maximum. Earlier tolerances play no part in the result. With either agent missing
    // they keep their values.
    void ResetTolerances() {
        if (!m_viewpoint || !m_opponent)
            return;
        const CCameraTweaker* tweaker = CameraSettings();
        float yaw, pitch;
        Directions(&yaw, &pitch);
        // With a yaw limit of 0.5 and a maximum of 1.5, a deviation of 0.2 gives 0.5, 0.9 gives
        // 0.9 and 2.0 gives 1.5.
        const float a = std::fmin(std::fabs(CameraWrapAngle(m_camera->m_yaw - yaw)), tweaker->GetDuelYawLimitMax());
        m_tolerances.yawHard = std::fmax(tweaker->GetDuelYawLimit(), a);
        m_tolerances.yawSoft = std::fmax(tweaker->GetDuelYawSoftLimit(), a);
        const float b =
            std::fmin(std::fabs(CameraWrapAngle(m_camera->m_pitch - pitch)), tweaker->GetDuelPitchLimitMax());
        m_tolerances.pitchHard = std::fmax(tweaker->GetDuelPitchLimit(), b);
        m_tolerances.pitchSoft = std::fmax(tweaker->GetDuelPitchSoftLimit(), b);
    }
    // Corrects one angle in two stages: beyond the hard tolerance it jumps to the edge at once,
    // and beyond the soft tolerance it eases toward that edge. Both tolerances are passed by
    // pointer because they tighten as the deviation shrinks.
    static void Correct(float* target, float* current, float toward, float* hardTolerance, float* softTolerance,
                        float hardLimit, float softLimit, float rate, float dt, bool pitch) {
        float d = CameraWrapAngle(*current - toward);
        // The tolerance follows a shrinking deviation down to the limit. With a tolerance of 1.0
        // and a limit of 0.5, a deviation of 0.7 tightens it to 0.7, while 1.2 leaves it at 1.0
        // and the angle is moved to that edge.
        const float hard = std::fmax(std::fmin(std::fabs(d), *hardTolerance), hardLimit);
        *hardTolerance = hard;
        if (d > hard)
            *target = toward + hard;
        else if (d < -hard)
            *target = toward - hard;
        // The opponent can be at a steeper angle than the camera may take, so the pitch is held to
        // its own range after the edge has been chosen.
        if (pitch)
            *target = CWvCameraState::ClampPitch(*target);
        if (d > hard || d < -hard)
            *current = *target;
        // Measured again because the hard stage may just have moved the current angle.
        d = CameraWrapAngle(*current - toward);
        const float soft = std::fmax(std::fmin(std::fabs(d), *softTolerance), softLimit);
        *softTolerance = soft;
        // With a deviation of 0.7, a soft tolerance of 0.4 and a rate times dt of 0.1, the goal is
        // 0.4 from the opponent's direction and the angle moves a tenth of the way there.
        if (std::fabs(d) > soft) {
            const float goal = toward + (d > 0 ? soft : -soft);
            *target = CameraBlendAngle(*current, goal, Clamp01(rate * dt));
            if (pitch)
                *target = CWvCameraState::ClampPitch(*target);
            *current = *target;
        }
    }
    ICameraAgent* m_viewpoint = nullptr;
    ICameraAgent* m_opponent = nullptr;
};

// Follow behind (type 7): turns toward the direction of movement.
class CFollowBehind final : public CWvCameraController {
public:
    bool CanActivate() override { return m_viewpoint != nullptr; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    // True while the timed snap started by a reset command is running.
    bool IsSteering() override { return m_snapTimer > 0; }
    void Activate(unsigned) override {
        BaseFlags();
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
    }
    // Cancels the rest of an unfinished turn, so the next controller does not inherit it.
    void Deactivate(unsigned) override { m_camera->m_yawTarget = m_camera->m_yaw; }
    // Begins a timed snap behind the agent's movement direction. It sets the targets and a rate,
    // and Update then runs the timer down.
    void Command(uint32_t code) override {
        if (code != CAMERA_COMMAND_RESET || !m_viewpoint)
            return;
        const CCameraTweaker* tweaker = CameraSettings();
        m_camera->m_yawTarget = FacingAngle(m_viewpoint->GetMovementFacing());
        const float g = std::fmax(std::fabs(m_camera->m_yawTarget - m_camera->m_yaw), std::fabs(SNAP_PITCH - m_camera->m_pitch));
        m_snapTimer = tweaker->GetSnapBehindTime();
        // The larger of the yaw and pitch gaps sets the rate, and taking 0.05 off the time lets
        // the turn finish just before the timer does. A gap of 1.0 with a time of 0.25 gives a
        // rate of 5.
        m_snapRate = g / (tweaker->GetSnapBehindTime() - 0.05f);
        m_camera->SetPitch(SNAP_PITCH);
    }
    void Update(float dt) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        if (!m_viewpoint)
            return;
        CameraAimAtAgent(m_camera, m_viewpoint, false, nullptr);
        // CDueling eases its look-at point from this value, so it is kept level with the present
        // aim.
        m_camera->m_smoothLookAt = m_camera->m_lookAtTarget;
        float rate;
        // During a snap the stick helpers are not called and the yaw target is left alone, so the
        // turn ends where the command aimed it.
        if (m_snapTimer > 0) {
            m_snapTimer = std::fmax(m_snapTimer - dt, 0.0f);
            rate = m_snapRate;
        } else {
            const CCameraTweaker* tweaker = CameraSettings();
            const Coord3f v = m_viewpoint->GetVelocity();
            rate = 0;
            // At a speed of 0.01 or less the velocity gives no dependable heading, so the yaw is
            // held where it is.
            if (MathDot(v, v) <= 1e-4f)
                m_camera->m_yawTarget = m_camera->m_yaw;
            else {
                m_camera->m_yawTarget = std::atan2(v.y, v.x);
                const float diff = std::fabs(CameraWrapAngle(m_camera->m_yawTarget - m_camera->m_yaw));
                // The turn weakens as the movement points further away from the view, so an agent
                // running toward the camera does not swing it round. With a turn rate of 4 and a
                // turn angle of 2, a difference of 0.5 gives 3, and 2 or more gives 0.
                rate = tweaker->GetFollowTurnRate() * (1 - std::fmin(diff / tweaker->GetFollowTurnAngle(), 1.0f));
            }
            CameraStickYaw(m_camera, dt);
            CameraStickPitch(m_camera, true, dt);
        }
        m_camera->Update(dt, rate, BlendedFov());
    }
    float m_snapTimer = 0, m_snapRate = 0;

private:
    ICameraAgent* m_viewpoint = nullptr;
};

// Face movement (8), blend follow (10) and follow facing (11).
class CFacing final : public CWvRegisteredController {
public:
    explicit CFacing(unsigned type) : m_type(type) { m_storesZoom = true; }
    bool CanActivate() override { return m_viewpoint != nullptr; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    void Activate(unsigned) override {
        // Follow facing does not register for settings notices. Deactivate can still call Unlisten
        // for it, since that does nothing when not registered.
        if (m_type != CAMERA_FOLLOW_FACING)
            Listen();
        BaseFlags();
        ZoomFromSettings();
    }
    void Deactivate(unsigned) override { Unlisten(); }
    // Follow facing drops mouse look completely, so the base class does not see it either.
    void MouseLook(uint32_t buttons, float dx, float dy) override {
        if (m_type != CAMERA_FOLLOW_FACING)
            CWvCameraController::MouseLook(buttons, dx, dy);
    }
    void SetZoomRange(float zoomMin, float zoomMax) override { KeepZoomFraction(zoomMin, zoomMax); }
    void Update(float dt) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        if (!m_viewpoint)
            return;
        CameraAimAtAgent(m_camera, m_viewpoint, false, nullptr);
        // Face movement turns when settled and the yaw is not held, follow facing whenever
        // settled, and blend follow not at all: its yaw target is left to input.
        const bool turns = m_type == CAMERA_FACE_MOVEMENT
                               ? Settled(m_camera) && !(m_camera->m_flags & CAMERA_STATE_YAW_HELD)
                               : m_type == CAMERA_FOLLOW_FACING && Settled(m_camera);
        if (turns)
            m_camera->m_yawTarget = FacingAngle(m_viewpoint->GetMovementFacing());
        const float rate = m_type == CAMERA_FACE_MOVEMENT ? 8.0f : m_type == CAMERA_BLEND_FOLLOW ? 1.5f : 0.8f;
        m_camera->Update(dt, rate, BlendedFov());
    }

private:
    unsigned m_type;
    ICameraAgent* m_viewpoint = nullptr;
};

// Map transition (type 9): pulls out and tips down as the blend runs.
class CMapTransition final : public CWvCameraController {
public:
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    // Records the two ends of the transition. SetBlend interpolates between them, so it depends on
    // this having run first.
    void Activate(unsigned) override {
        BaseFlags();
        m_camera->m_flags |= CAMERA_STATE_YAW_HELD;
        m_startDistance = ZoomOrFive(m_camera);
        // In first person both ends are equal, which keeps the distance constant while the pitch
        // still changes.
        m_endDistance = FirstPerson() ? m_startDistance : 1000.0f;
        m_startPitch = m_camera->m_pitch;
        m_endPitch = -1.5707964f;
        // The zoom range is set to the two ends of the move, so ClampZoom lets the interpolated
        // distance through.
        m_camera->m_zoomMin = m_startDistance;
        m_camera->m_zoomMax = m_endDistance;
    }
    // Places the camera at fraction x of the way, with 0 the start and 1 the end. From a distance
    // of 500, 0.5 gives 750. Current values are written as well as targets, so the picture follows
    // x directly with no added smoothing.
    void SetBlend(float x) override {
        if (!FirstPerson())
            m_camera->m_zoomTarget = m_camera->ClampZoom(m_startDistance + (m_endDistance - m_startDistance) * x);
        m_camera->m_logicDistance = m_camera->m_renderDistance = m_camera->m_zoomTarget;
        m_camera->SetPitch(m_startPitch + (m_endPitch - m_startPitch) * x);
        m_camera->m_pitch = m_camera->m_pitchTarget;
    }
    // Returns distance and pitch to what they were at activation.
    void Deactivate(unsigned) override { SetBlend(0); }
    void Update(float dt) override {
        // An agent without a model is framed by its bare position, and the yaw is left unchanged.
        if (m_viewpoint && m_viewpoint->HasModel()) {
            m_camera->m_yawTarget = FacingAngle(m_viewpoint->GetFacing());
            CameraAimAtAgent(m_camera, m_viewpoint, false, nullptr);
        } else if (m_viewpoint)
            m_camera->m_lookAtTarget = m_camera->m_pivot = m_viewpoint->GetPosition();
        m_camera->Update(dt, 5.0f, BlendedFov());
    }

private:
    ICameraAgent* m_viewpoint = nullptr;
    float m_startDistance = 0, m_endDistance = 0, m_startPitch = 0, m_endPitch = 0;
};

// Owned turret (type 12): looks from the turret's camera point.
class COwnedTurret final : public CWvRegisteredController {
public:
    bool CanActivate() override { return m_turret != nullptr; }
    // The turret is looked up here and not again in Update, so a change of owned turret takes
    // effect at the next call. A null agent, or one without a turret, makes CanActivate fail.
    void SetViewpoint(ICameraAgent* agent) override { m_turret = agent ? agent->GetOwnedTurret() : nullptr; }
    void Activate(unsigned) override {
        ASSERTMSG(m_turret, "m_ownedTurretAgent");
        Listen();
        BaseFlags();
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
        m_camera->m_yawTarget = FacingAngle(m_turret->GetFacing());
        m_camera->SetPitch(0);
    }
    void Deactivate(unsigned) override { Unlisten(); }
    void Update(float dt) override {
        Coord3f point;
        // If no camera point is available the last look-at point stays in use.
        if (m_turret && m_turret->GetTurretCameraPoint(&point))
            m_camera->m_lookAtTarget = m_camera->m_pivot = point;
        m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
    }

private:
    ICameraAgent* m_turret = nullptr;
};

// Focus (type 13): close on a named point of the agent's model.
class CFocus final : public CWvCameraController {
public:
    static constexpr uint64_t REFERENCE_TOKEN = 0x00000000000204A8ull;
    bool CanActivate() override { return m_viewpoint != nullptr; }
    void SetViewpoint(ICameraAgent* agent) override { m_viewpoint = agent; }
    void Activate(unsigned) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        BaseFlags();
        // Cleared after BaseFlags so that this controller has the last word on the flag.
        m_camera->m_flags &= ~CAMERA_STATE_COLLISION;
        m_camera->m_zoomMin = 30;
        m_camera->m_zoomMax = 150;
        if (!FirstPerson())
            m_camera->m_zoomTarget = m_camera->ClampZoom(85);
        m_camera->SetPitch(-0.34906584f);
        // Aims at once, so the look-at point is already right before the first Update.
        Aim();
    }
    // Gaining a focus stores the present distance and moves in to 60; losing it returns to the
    // stored distance. Going from one point to another changes just the token, so a view that
    // began at 85 goes back to 85 however many points were visited.
    void SetFocus(uint64_t token) override {
        if (m_token == NO_FOCUS && token != NO_FOCUS) {
            ASSERTMSG(m_preFocusDistance < 0.0f, "m_preFocusDistance < 0.0f");
            m_preFocusDistance = ZoomOrFive(m_camera);
            if (!FirstPerson())
                m_camera->m_zoomTarget = m_camera->ClampZoom(60);
        } else if (m_token != NO_FOCUS && token == NO_FOCUS) {
            if (!FirstPerson())
                m_camera->m_zoomTarget = m_camera->ClampZoom(m_preFocusDistance);
            // A negative value marks that no distance is stored, which the assertion above relies
            // on.
            m_preFocusDistance = -1;
        }
        m_token = token;
    }
    void Update(float dt) override {
        ASSERTMSG(m_viewpoint, "m_viewpointAgent");
        if (!m_viewpoint)
            return;
        Aim();
        CameraStickYaw(m_camera, dt);
        if (FirstPerson() || CameraHost()->GetRightStick().y != 0)
            CameraStickPitch(m_camera, false, dt);
        m_camera->Update(dt, 1.0f, CAMERA_FOV_DEFAULT);
    }

private:
    // Looks at the focus point if there is one, otherwise at a point 5 units in front of the
    // agent, shifted in z by 55 percent of its height. It dereferences the viewpoint without a
    // test, so callers must make sure there is one.
    void Aim() {
        Coord3f reference, modelPosition, lookAt;
        float h = m_viewpoint->GetHeight();
        // The height is measured on the model where both points are available, and GetHeight
        // serves otherwise. A model z of 0 and a reference z of -70 give 70, which makes the later
        // shift 38.5.
        if (m_viewpoint->GetModelPoint(REFERENCE_TOKEN, &reference) && m_viewpoint->GetModelPosition(&modelPosition))
            h = modelPosition.z - reference.z;
        // The order of the tests matters: lookAt is read only once GetModelPoint has filled it in.
        // A coordinate that is not finite falls back to the general aim instead of spoiling the
        // camera position.
        if (!(m_token != NO_FOCUS && m_viewpoint->HasModel() && m_viewpoint->GetModelPoint(m_token, &lookAt) &&
              std::isfinite(lookAt.x))) {
            lookAt = m_viewpoint->GetPosition() + m_viewpoint->GetFacing() * 5;
            lookAt.z -= 0.55f * h;
        }
        m_camera->m_lookAtTarget = m_camera->m_pivot = lookAt;
    }
    ICameraAgent* m_viewpoint = nullptr;
    uint64_t m_token = NO_FOCUS;
    float m_preFocusDistance = -1;
};

// Move to agent (type 14): a one-second move to another agent.
class CMoveToAgent final : public CWvRegisteredController {
public:
    CMoveToAgent() { m_storesZoom = true; }
    // A different agent starts the move again from zero; passing the same one repeatedly does not
    // disturb it.
    void SetViewpoint(ICameraAgent* agent) override {
        if (agent != m_target) {
            m_running = true;
            m_elapsedMs = 0;
        }
        m_target = agent;
    }
    void Activate(unsigned) override {
        Listen();
        CameraSettings()->SetTransitionActive(true);
        m_savedYaw = m_camera->m_yawTarget;
        m_savedLookAt = m_camera->m_lookAtTarget;
        // Read before first person is switched off below, so a move that begins in first person
        // starts from distance 5.
        m_savedDistance = ZoomOrFive(m_camera);
        BaseFlags();
        CameraSettings()->SetFirstPerson(false);
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
    }
    void Deactivate(unsigned) override {
        CameraSettings()->SetTransitionActive(false);
        Unlisten();
    }
    void Update(float dt) override {
        const float zoomMax = WvCameraSettingsGet()->GetZoomMax();
        if (m_target) {
            // Worked out anew each frame, so the move ends on the target even if the target is
            // walking.
            const Coord3f p = CameraLookAtPoint(m_target, m_camera->m_zoomTarget, m_camera->m_pitchTarget,
                                                m_camera->m_yawTarget, false, false, nullptr);
            const float facing = FacingAngle(m_target->GetMovementFacing());
            if (m_running) {
                Coord3f hit;
                ICameraCollision* collision = CameraHost()->GetCollision();
                // If something blocks the line to the target, the glide is given up: yaw and zoom
                // jump to their final values, and the following frame aims at the agent in the
                // ordinary way.
                if (collision && collision->CastRay(m_camera->m_lookAtTarget, p, CAMERA_MOVE_RAY_MASK, &hit)) {
                    m_running = false;
                    if (!FirstPerson())
                        m_camera->m_zoomTarget = m_camera->ClampZoom(zoomMax);
                    m_camera->m_yaw = m_camera->m_yawTarget = facing;
                } else {
                    // Time is counted in milliseconds and capped, so t ends at exactly 1. From
                    // 500, a dt of 0.25 leads to 750 and a t of 0.75.
                    m_elapsedMs = std::fmin(m_elapsedMs + dt * 1000, 1000.0f);
                    const float t = m_elapsedMs / 1000;
                    m_camera->m_yaw = m_camera->m_yawTarget = CameraBlendAngle(m_savedYaw, facing, t);
                    m_camera->m_lookAtTarget = m_savedLookAt + (p - m_savedLookAt) * t;
                    if (!FirstPerson())
                        m_camera->m_zoomTarget = m_camera->ClampZoom(m_savedDistance + (zoomMax - m_savedDistance) * t);
                    // Both distances are set directly so that the zoom keeps pace with the timed
                    // move.
                    m_camera->m_logicDistance = m_camera->m_renderDistance = m_camera->m_zoomTarget;
                    if (m_elapsedMs >= 1000)
                        m_running = false;
                }
            } else
                CameraAimAtAgent(m_camera, m_target, false, nullptr);
        }
        // Amounts to a target whose move has finished. From then on the camera turns with the
        // agent's movement, as long as it is settled and the yaw is not held.
        if (Settled(m_camera) && !(m_camera->m_flags & CAMERA_STATE_YAW_HELD) && (!m_target || !m_running) && m_target)
            m_camera->m_yawTarget = FacingAngle(m_target->GetMovementFacing());
        m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
    }

private:
    ICameraAgent* m_target = nullptr;
    bool m_running = false;
    float m_elapsedMs = 0, m_savedYaw = 0, m_savedDistance = 0;
    Coord3f m_savedLookAt = {0, 0, 0};
};

// Move to content camera (type 15): a one-second move into first person at
// a content-defined location.
class CMoveToContent final : public CWvCameraController {
public:
    bool CanActivate() override { return m_def != nullptr; }
    // The definition is not copied here. Activate reads its locations, so it must stay valid until
    // then.
    void SetContentCamera(const ContentCameraDef* def) override { m_def = def; }
    void SetAnchor(const Coord3f& point) override { m_anchor = point; }
    void Activate(unsigned) override {
        ASSERTMSG(m_def, "m_camDef");
        if (!m_def)
            return;
        BaseFlags();
        m_camera->m_flags &= ~CAMERA_STATE_COLLISION;
        m_camera->m_flags |= CAMERA_STATE_YAW_HELD;
        m_camera->m_zoomMin = 5;
        CameraSettings()->SetFov(CAMERA_FOV_DEFAULT);
        m_location = m_def->location[0];
        // An anchor at the origin counts as not set, and the definition's second location is then
        // the point to look at.
        if (m_anchor.x == 0 && m_anchor.y == 0 && m_anchor.z == 0)
            m_anchor = m_def->location[1];
        if (CWvCameraManager* manager = CameraManager())
            manager->SetAnchor({0, 0, 0});
        Coord3f hit;
        ICameraCollision* collision = CameraHost()->GetCollision();
        // The blocked case completes the whole move here, including the switch to first person.
        // The starting values saved further down are not needed, because Update reads them only
        // while m_running is true.
        if (collision && collision->CastRay(m_camera->m_lookAtTarget, m_location, CAMERA_MOVE_RAY_MASK, &hit)) {
            // Something is in the way: jump straight there.
            m_camera->SetPitch(WantedPitch());
            m_camera->m_pitch = m_camera->m_pitchTarget;
            m_camera->m_yaw = m_camera->m_yawTarget = WantedYaw();
            m_camera->m_lookAtTarget = m_camera->m_pivot = m_location;
            CameraSettings()->SetFirstPerson(true);
            m_running = false;
            return;
        }
        m_running = true;
        m_elapsedMs = 0;
        m_savedPitch = m_camera->m_pitchTarget;
        m_savedYaw = m_camera->m_yawTarget;
        m_savedLookAt = m_camera->m_lookAtTarget;
        m_savedDistance = ZoomOrFive(m_camera);
    }
    void Update(float dt) override {
        // Interpolates the pose for one second from the saved start. Yaw and pitch are written to
        // current and target alike, so camera smoothing does not lag behind the timer.
        if (m_running) {
            m_elapsedMs = std::fmin(m_elapsedMs + dt * 1000, 1000.0f);
            const float t = m_elapsedMs / 1000;
            m_camera->SetPitch(CameraBlendAngle(m_savedPitch, WantedPitch(), t));
            m_camera->m_pitch = m_camera->m_pitchTarget;
            m_camera->m_yaw = m_camera->m_yawTarget = CameraBlendAngle(m_savedYaw, WantedYaw(), t);
            m_camera->m_lookAtTarget = m_savedLookAt + (m_location - m_savedLookAt) * t;
            // The distance shrinks toward 5, the same value that ZoomOrFive uses for first person.
            // From 405, a t of 0.5 gives 205.
            if (!FirstPerson())
                m_camera->m_zoomTarget = m_savedDistance + (5 - m_savedDistance) * t;
            if (m_camera->m_zoomTarget == 5 && m_elapsedMs >= 1000) {
                m_running = false;
                CameraSettings()->SetFirstPerson(true);
            }
        }
        m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
    }
    // The wheel changes the field of view instead of the distance, by 10 degrees a click, between
    // 10 degrees and the default. Mouse speed is scaled by the same ratio, so half the field of
    // view turns half as fast and fine aiming stays possible.
    void Wheel(float clicks) override {
        CCameraTweaker* tweaker = CameraSettings();
        tweaker->SetFov(Clamp(tweaker->GetFov() - clicks * 0.17453292f, 0.17453292f, CAMERA_FOV_DEFAULT));
        tweaker->SetMouseLookSpeed(CameraHost()->GetOption(CAMERA_OPTION_MOUSE_SENSITIVITY) *
                                   (tweaker->GetFov() / CAMERA_FOV_DEFAULT) / 100);
    }
    // Ignored so that the axis cannot pull the camera back from its fixed location.
    void ZoomAxis(float) override {}
    // Puts back the settings changed by Activate and Wheel, taking mouse speed and field of view
    // from the player's options.
    void Deactivate(unsigned next) override {
        CCameraTweaker* tweaker = CameraSettings();
        m_camera->m_flags &= ~CAMERA_STATE_YAW_HELD;
        tweaker->SetMouseLookSpeed(CameraHost()->GetOption(CAMERA_OPTION_MOUSE_SENSITIVITY) / 100);
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        // First person is kept when another move follows. CMoveToAgent then still finds it on and
        // starts its pull-out from distance 5 before turning it off itself.
        if (next != CAMERA_MOVE_TO_AGENT && next != CAMERA_MOVE_TO_CONTENT)
            tweaker->SetFirstPerson(false);
        tweaker->SetFov(CameraHost()->GetOption(CAMERA_OPTION_FOV_DEGREES) * PI / 180);
    }
    bool m_running = false;

private:
    // Converts the angle from the z axis into a pitch: a level direction gives 0 and one straight
    // along positive z gives -1.571. The clamp protects acos from rounding just past 1, and an
    // anchor at the camera's own location gives 0.
    float WantedPitch() const {
        const Coord3f d = m_anchor - m_location;
        const float length = Length(d);
        return length > 0 ? std::acos(Clamp(d.z / length, -1, 1)) - PI / 2 : 0.0f;
    }
    float WantedYaw() const { return std::atan2(m_anchor.y - m_location.y, m_anchor.x - m_location.x); }
    const ContentCameraDef* m_def = nullptr;
    Coord3f m_anchor = {0, 0, 0}, m_location = {0, 0, 0}, m_savedLookAt = {0, 0, 0};
    float m_elapsedMs = 0, m_savedPitch = 0, m_savedYaw = 0, m_savedDistance = 0;
};

// Order camera (type 16): follows an order target toward its anchor.
class COrder final : public CWvRegisteredController {
public:
    COrder() { m_storesZoom = true; }
    // TIMED means the countdown that closes the gap to the target is running; TURN means the
    // camera may turn by itself along the target's path.
    static constexpr uint32_t TIMED = 1u << 0, TURN = 1u << 1;
    // Both anchors start at the agent's position. m_anchor moves later, while m_anchorCopy keeps
    // this starting point for measuring the distance travelled.
    void SetViewpoint(ICameraAgent* agent) override {
        m_target = agent;
        m_anchor = m_anchorCopy = agent ? agent->GetPosition() : Coord3f{0, 0, 0};
    }
    void Activate(unsigned) override {
        Listen();
        BaseFlags();
        m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
        m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
        // Deactivate sets this to 150, so the larger value does not carry over to the next
        // controller.
        m_camera->m_snapDistance = 2000;
        m_flags |= TURN;
    }
    void Deactivate(unsigned) override {
        m_camera->m_snapDistance = 150;
        Unlisten();
        ModeOff();
    }
    // Mouse input ends the automatic turning until the next activation.
    void MouseLook(uint32_t buttons, float dx, float dy) override {
        CWvCameraController::MouseLook(buttons, dx, dy);
        m_flags &= ~TURN;
    }
    void Update(float dt) override {
        // When the countdown runs out the order mode is ended through the manager.
        if (m_flags & TIMED) {
            m_countdown = std::fmax(m_countdown - dt, 0.0f);
            if (m_countdown == 0)
                ModeOff();
        }
        // Without an order object the mode is ended and the camera state is not advanced in this
        // frame.
        if (!m_orderObject) {
            ModeOff();
            return;
        }
        if (!m_target) {
            m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
            return;
        }
        const Coord3f position = m_target->GetPosition();
        // Taken before the anchor is moved below, so the turn at the end uses the gap as it was at
        // the start of the frame.
        const Coord3f v = position - m_anchor;
        const float lengthV = Length(v);
        if ((m_flags & TIMED) && m_countdownStart > 0) {
            const float c = Length(position - m_anchorCopy);
            // The permitted gap shrinks in step with the countdown. With 300 travelled and 0.2 of
            // 0.4 seconds left it is 150, and the anchor is placed that far behind the target.
            float d = c * m_countdown / m_countdownStart;
            // The gap may not exceed the present one or the one from the previous frame, so the
            // anchor does not fall back when the target speeds up. A cap of 0 means none has been
            // recorded yet.
            const float a = m_distanceCap == 0 ? lengthV : std::fmin(m_distanceCap, lengthV);
            if (d > a) {
                d = a;
                // The countdown is moved to the moment that matches the smaller gap, so closing
                // continues without a pause. With 300 travelled and a gap of 75, 0.4 becomes 0.1.
                m_countdown = c > 0 ? m_countdownStart * a / c : m_countdownStart;
            }
            // A target exactly on the anchor has no direction, so a zero vector is used instead of
            // dividing by zero.
            const Coord3f unit = lengthV > 0 ? v * (1.0f / lengthV) : Coord3f{0, 0, 0};
            m_anchor = position - unit * d;
            m_distanceCap = d;
        }
        CameraAimAtAgent(m_camera, m_target, false, &m_anchor);
        // Turns only when the target is more than 100 away from the anchor horizontally, since at
        // close range a small step would swing the heading widely. The blend share is capped at 1
        // for long frames.
        if ((m_flags & TURN) && std::sqrt(v.x * v.x + v.y * v.y) > 100)
            m_camera->m_yawTarget =
                CameraBlendAngle(m_camera->m_yawTarget, std::atan2(v.y, v.x), std::fmin(1.5f * dt, 1.0f));
        m_camera->Update(dt, CAMERA_BLEND_EASE, BlendedFov());
    }
    // The pointer is only tested for null in this class, not dereferenced. Clearing the flags also
    // removes TURN, so a call made after Activate leaves automatic turning off.
    void SetOrderObject(const void* object) {
        m_orderObject = object;
        m_flags = 0;
        m_countdown = 0;
    }
    // Starts closing the gap over 0.4 seconds and stops automatic turning. If the target already
    // stands on the anchor the countdown is 0, and the next Update ends the mode.
    void Refresh() {
        m_flags = (m_flags | TIMED) & ~TURN;
        if (!m_orderObject) {
            ModeOff();
            return;
        }
        const bool onAnchor = m_target && Length(m_target->GetPosition() - m_anchor) <= 1e-6f;
        m_countdown = m_countdownStart = onAnchor ? 0.0f : 0.4f;
        m_distanceCap = 0;
    }

private:
    // Testing first that the mode is active makes repeated calls harmless, which matters because
    // Update, Refresh and Deactivate can each get here. Without a manager nothing happens.
    static void ModeOff() {
        if (CWvCameraManager* manager = CameraManager())
            if (manager->IsModeActive(CAMERA_MODE_ORDER))
                manager->SetMode(CAMERA_MODE_ORDER, nullptr);
    }
    ICameraAgent* m_target = nullptr;
    const void* m_orderObject = nullptr;
    Coord3f m_anchor = {0, 0, 0}, m_anchorCopy = {0, 0, 0};
    uint32_t m_flags = 0;
    float m_countdown = 0, m_countdownStart = 0, m_distanceCap = 0;
};

}  // namespace

// ---- Registered controllers ----

CWvRegisteredController::~CWvRegisteredController() { Unlisten(); }

// The m_listening flag prevents a second registration if this is called twice.
void CWvRegisteredController::Listen() {
    if (!m_listening) {
        CameraSettings()->Register(this);
        m_listening = true;
    }
}

// Can be called at any time, registered or not. The destructor relies on this to make sure the
// settings do not keep a pointer to a destroyed controller.
void CWvRegisteredController::Unlisten() {
    if (m_listening) {
        CameraSettings()->Unregister(this);
        m_listening = false;
    }
}

// Reacts to zoom range changes alone. The new limits have to be stored before ClampZoom runs, so
// that the target is held to the new range: with a maximum of 800, a target of 900 becomes 800.
void CWvRegisteredController::OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue&) {
    if (notice != CAMERA_NOTICE_ZOOM_RANGE || !m_camera)
        return;
    m_camera->m_zoomMin = WvCameraSettingsGet()->GetZoomMin();
    m_camera->m_zoomMax = WvCameraSettingsGet()->GetZoomMax();
    m_camera->m_zoomTarget = m_camera->ClampZoom(m_camera->m_zoomTarget);
}

// The cast is not checked at run time, so the controller must be one created for CAMERA_DUELING.
// The result is a copy and does not follow later changes.
CameraDuelTolerances CameraDuelGetTolerances(const CWvCameraController* dueling) {
    return static_cast<const CDueling*>(dueling)->m_tolerances;
}

// Needs a controller created for CAMERA_ORDER, as does CameraOrderRefresh, because neither cast is
// checked.
void CameraOrderSetTarget(CWvCameraController* order, const void* orderObject) {
    static_cast<COrder*>(order)->SetOrderObject(orderObject);
}

void CameraOrderRefresh(CWvCameraController* order) { static_cast<COrder*>(order)->Refresh(); }

// Needs a controller created for CAMERA_IDLE_ORBIT. It stays true in first person, where the orbit
// pauses but m_rotating is not cleared by Update.
bool CameraIdleOrbitIsRotating(const CWvCameraController* orbit) {
    return static_cast<const CIdleOrbit*>(orbit)->m_rotating;
}

// Three types share CFacing, which is given the type so that it can tell them apart. Types not
// listed here are passed on to the debug controller factory.
CWvCameraController* CameraCreateController(unsigned type) {
    const int category = MemCategoryGetVara();
    switch (type) {
    case CAMERA_FOLLOW:
        return MemNew<CFollow>(category);
    case CAMERA_IDLE_ORBIT:
        return MemNew<CIdleOrbit>(category);
    case CAMERA_FIXED_FOLLOW:
        return MemNew<CFixedFollow>(category);
    case CAMERA_DUELING:
        return MemNew<CDueling>(category);
    case CAMERA_FOLLOW_BEHIND:
        return MemNew<CFollowBehind>(category);
    case CAMERA_FACE_MOVEMENT:
    case CAMERA_BLEND_FOLLOW:
    case CAMERA_FOLLOW_FACING:
        return MemNew<CFacing>(category, type);
    case CAMERA_MAP_TRANSITION:
        return MemNew<CMapTransition>(category);
    case CAMERA_OWNED_TURRET:
        return MemNew<COwnedTurret>(category);
    case CAMERA_FOCUS:
        return MemNew<CFocus>(category);
    case CAMERA_MOVE_TO_AGENT:
        return MemNew<CMoveToAgent>(category);
    case CAMERA_MOVE_TO_CONTENT:
        return MemNew<CMoveToContent>(category);
    case CAMERA_ORDER:
        return MemNew<COrder>(category);
    default:
        return CameraCreateDebugController(type);
    }
}
