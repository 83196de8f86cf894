#pragma once
// The world camera: two camera states (A for play, B for the debug
// cameras), eighteen controllers, and sixteen camera modes of which the
// highest-priority active one picks the controller. It fades the controlled
// character when the camera comes close, shakes and bounces the look-at
// point, and keeps the last valid camera so that no degenerate camera
// reaches the renderers. While the content-driven dynamic camera has a
// camera, inputs and queries go to it instead.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/WorldView/Camera/WvCameraController.h"
#include "Vara/WorldView/Camera/WvCameraState.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

constexpr unsigned CAMERA_MODES = 16;
constexpr unsigned CAMERA_MODE_DEBUG = 2;
constexpr unsigned CAMERA_MODE_ORDER = 14;
constexpr unsigned CAMERA_MODE_SPECTATOR = 15;

// The content-driven dynamic camera, as the manager hands it inputs.
class ICameraDynamic {
public:
    virtual bool HasActiveCamera() = 0;
    virtual void Update(uint32_t ms) = 0;
    virtual void GetOutput(Coord3f* eye, Coord3f* up, Coord3f* lookAt, float* fov) = 0;
    virtual void Initialize(ICameraAgent* viewpoint) { (void)viewpoint; }
    virtual void AddInputDelta(float dx, float dy) { (void)dx, (void)dy; }
    virtual void AddZoomSteps(float clicks) { (void)clicks; }
    virtual void SetButtons(uint32_t mask) { (void)mask; }

protected:
    ~ICameraDynamic() = default;
};

struct CameraView {
    Coord3f lookAt, renderEye, logicEye;
    float fov;
    Coord3f renderUp, logicUp;
};

// The random shake fades over its last seconds; the noise shake runs a
// quadratic B-spline through random control points.
struct CameraRandomShake {
    float amplitude, fade, remaining;
    float offset[2];
    bool Update(float t);
};
struct CameraNoiseShake {
    float remaining, amplitude, period, phase;
    float p[3][2];
    void Shift();
    bool Update(float t);
    void Offsets(float out[2]) const;
};
struct CameraBounce {
    bool stopped = true;
    float damping = 0, direction[2] = {}, position = 0, stiffness = 0, velocity = 0;
    void Update(float t);
};

class CWvCameraManager final : public ICameraRefresh, public CWvCameraSettings::IZoomRangeSink {
public:
    CWvCameraManager();
    ~CWvCameraManager();
    CWvCameraManager(const CWvCameraManager&) = delete;
    CWvCameraManager& operator=(const CWvCameraManager&) = delete;

    void Reset();
    void SetDynamic(ICameraDynamic* dynamic) { m_dynamic = dynamic; }

    void Update(float gameDt, float realDt);
    void Get(bool renderEye, Coord3f* eye, Coord3f* lookAt, Coord3f* up, float* fov);
    void GetTarget(bool renderEye, Coord3f* eye, Coord3f* lookAt, Coord3f* up, float* fov);
    void AddYaw(float angle);
    void SetYawPitch(bool immediate, float yaw, float pitch);
    float GetDistance() const { return m_cameraA.m_logicDistance; }
    float GetZoomDistance() const;
    void SetZoomDistance(float distance);
    float GetPitch() const { return m_cameraA.m_pitch; }
    Coord3f GetFacing() const;
    bool IsFirstPerson() const;
    bool IsYawLocked();
    void SetManualYaw(bool on);
    void SetViewpoint(ICameraAgent* agent);
    void SetOpponent(ICameraAgent* agent);
    void SetDynamicViewpoint(ICameraAgent* agent);
    void SetMode(unsigned mode, const void* value);
    bool IsModeActive(unsigned mode) const { return mode < CAMERA_MODES && s_mode[mode]; }
    const void* GetModeValue(unsigned mode) const { return mode < CAMERA_MODES ? s_mode[mode] : nullptr; }
    void SetRenderEye(bool on);
    void SetBlendRateOverride(bool enable, float rate);
    void SetContentCamera(const ContentCameraDef* def);
    void SetAnchor(const Coord3f& point) { m_anchor = point; }
    void LookFrom(const Coord3f& point, const Coord3f& direction);
    void PlaceAround(const Coord3f& point, float yaw);
    void Shake(unsigned method, float p1, float p2, float p3, float p4);
    void Bounce(const float direction[2], float velocity, float stiffness, float damping);
    void StartTrail() { m_cameraA.StartTrail(); }
    void StopTrail() { m_cameraA.StopTrail(); }
    void Command(uint32_t code) { m_controller->Command(code); }
    void SetBlend(float fraction) { m_controller->SetBlend(fraction); }
    void SetFocus(uint64_t token) { m_controller->SetFocus(token); }
    // The order camera's order object, and its re-aim while it is current.
    void SetOrderTarget(const void* orderObject);
    void OrderUpdate();
    void MouseLook(uint32_t buttons, float dx, float dy);
    void Wheel(float clicks);
    void ZoomAxis(float amount);
    void SetButtons(uint32_t mask);
    float GetCharacterScale(const ICameraAgent* agent) const { return CameraCharacterHeight(agent, true); }
    void KeyDown(uint32_t code, bool* handled);
    void KeyUp(uint32_t code);
    static void GetKeyCodes(unsigned* count, const uint32_t** codes);
    static void GetButtonCodes(unsigned* count, const uint32_t** codes);
    // An agent view goes: links to it are dropped.
    void OnAgentGone(ICameraAgent* agent);

    void RefreshCamera() override;
    // The blended zoom range moved.
    void SetZoomRange(float zoomMin, float zoomMax) override { m_controller->SetZoomRange(zoomMin, zoomMax); }

    unsigned GetControllerType() const { return m_type; }
    CWvCameraController* GetController() const { return m_controller; }
    CWvCameraController* GetControllerOfType(unsigned type) const { return m_controllers[type]; }
    CWvCameraState* GetCameraA() { return &m_cameraA; }
    CWvCameraState* GetCameraB() { return &m_cameraB; }
    CWvCameraState* GetControlledCamera() const { return m_current; }
    unsigned GetFadeAlpha() const { return m_fadeAlpha; }
    const CameraView& GetLastValid() const { return m_lastValid; }
    bool IsShaking() const { return m_shake != 0; }
    const ContentCameraDef* GetContentCamera() const { return m_contentCamera; }
    const Coord3f& GetAnchor() const { return m_anchor; }
    ICameraAgent* GetViewpoint() const { return m_viewpoint; }

private:
    static constexpr int SHAKE_NONE = 0, SHAKE_RANDOM = 1, SHAKE_NOISE = 2;
    void SwitchController(unsigned previousType);
    unsigned PickType() const;
    void Fade();
    void ShakeOffsets(float out[2]) const;

    static inline const void* s_mode[CAMERA_MODES] = {};

    ICameraAgent* m_remembered = nullptr;
    CWvCameraState m_cameraA, m_cameraB;
    CWvCameraState* m_current = &m_cameraA;
    CWvCameraController* m_controllers[CAMERA_CONTROLLER_TYPES] = {};
    CWvCameraController* m_controller = nullptr;
    int32_t m_manualYaw = 0;
    ICameraAgent* m_opponent = nullptr;
    ICameraAgent* m_faded = nullptr;
    unsigned m_fadeAlpha = 255;
    bool m_renderEye = false;
    CameraView m_lastValid = {}, m_lastValidTarget = {};
    unsigned m_type = CAMERA_FOLLOW;
    int m_shake = SHAKE_NONE;
    CameraRandomShake m_random = {};
    CameraNoiseShake m_noise = {};
    CameraBounce m_bounce;
    const ContentCameraDef* m_contentCamera = nullptr;
    Coord3f m_anchor = {0, 0, 0};
    ICameraAgent* m_viewpoint = nullptr;
    bool m_dirty = true;
    ICameraDynamic* m_dynamic = nullptr;
};

// The manager of the world view context, from its start to its end.
void CameraManagerCreate();
void CameraManagerDestroy();
CWvCameraManager* CameraManager();
// Whether a mode is active (false without a manager).
bool CameraIsModeActive(unsigned mode);
