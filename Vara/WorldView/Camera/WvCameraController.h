#pragma once
// The camera controllers' base: what every controller does unless it
// replaces it (mouse look, wheel and axis zoom, the activation flags), and
// the agent aiming that the gameplay and debug controllers share.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"
#include "Vara/WorldView/Camera/WvCameraState.h"

class CWvCameraController;

// Content camera definition: its two locations (the viewpoint and what it
// looks at).
struct ContentCameraDef {
    Coord3f location[2];
};

constexpr unsigned CAMERA_CONTROLLER_TYPES = 18;
constexpr unsigned CAMERA_CONTROLLER_NONE = 18;
constexpr uint32_t CAMERA_COMMAND_RESET = 127;

enum CameraControllerType : unsigned {
    CAMERA_FOLLOW = 0,
    CAMERA_IDLE_ORBIT = 1,
    CAMERA_DEBUG_FREE_FLY = 2,
    CAMERA_DEBUG_ORBIT = 3,
    CAMERA_DEBUG_ACCEL_FLY = 4,
    CAMERA_FIXED_FOLLOW = 5,
    CAMERA_DUELING = 6,
    CAMERA_FOLLOW_BEHIND = 7,
    CAMERA_FACE_MOVEMENT = 8,
    CAMERA_MAP_TRANSITION = 9,
    CAMERA_BLEND_FOLLOW = 10,
    CAMERA_FOLLOW_FACING = 11,
    CAMERA_OWNED_TURRET = 12,
    CAMERA_FOCUS = 13,
    CAMERA_MOVE_TO_AGENT = 14,
    CAMERA_MOVE_TO_CONTENT = 15,
    CAMERA_ORDER = 16,
    CAMERA_SPECTATOR_FLY = 17,
};

inline bool CameraIsDebugType(unsigned type) { return type >= CAMERA_DEBUG_FREE_FLY && type <= CAMERA_DEBUG_ACCEL_FLY; }

class CWvCameraController {
public:
    virtual ~CWvCameraController() = default;
    virtual void Update(float dt) = 0;
    virtual void ReleaseResources() {}
    virtual bool CanActivate() { return true; }
    // The controller turns the yaw on its own right now.
    virtual bool IsSteering() { return false; }
    virtual void Command(uint32_t code) { (void)code; }
    virtual void MouseLook(uint32_t buttons, float dx, float dy);
    virtual void Wheel(float clicks);
    virtual void SetZoomRange(float zoomMin, float zoomMax) { (void)zoomMin, (void)zoomMax; }
    virtual void Activate(unsigned previousType);
    virtual void Deactivate(unsigned nextType) { (void)nextType; }
    virtual void ZoomAxis(float amount);
    virtual void SetBlend(float fraction) { (void)fraction; }
    virtual void SetOpponent(ICameraAgent* agent) { (void)agent; }
    virtual void SetContentCamera(const ContentCameraDef* def) { (void)def; }
    virtual void SetAnchor(const Coord3f& point) { (void)point; }
    virtual void SetViewpoint(ICameraAgent* agent) { (void)agent; }
    virtual void SetFocus(uint64_t token) { (void)token; }

    void SetCamera(CWvCameraState* camera) { m_camera = camera; }
    CWvCameraState* GetCamera() const { return m_camera; }

protected:
    // The base's activation flags: collision on, bits 3 to 6 off, bit 2 kept.
    void BaseFlags();
    // Zoom range from the blended settings, the zoom target from the
    // remembered distance.
    void ZoomFromSettings();
    // The zoom fraction kept over a range change.
    void KeepZoomFraction(float zoomMin, float zoomMax);
    // The zoom target (5 in first person) kept as the player's distance.
    void StoreZoom();
    void WheelZoom(float clicks);

    CWvCameraState* m_camera = nullptr;
    // The base wheel and axis zoom keep the zoom target as the player's
    // distance afterwards.
    bool m_storesZoom = false;
};

// The controller of each type (the manager creates the eighteen).
CWvCameraController* CameraCreateController(unsigned type);

// ---- Agent aiming ----
float CameraAgentHeight(const ICameraAgent* agent);
// The character height factor; without force 1 while the character-size
// option is off.
float CameraCharacterHeight(const ICameraAgent* agent, bool force);
Coord3f CameraAgentPoint(const ICameraAgent* agent);
Coord3f CameraAgentPointSimple(const ICameraAgent* agent);
Coord3f CameraHeadPoint(const ICameraAgent* agent);
Coord3f CameraLookAtPoint(const ICameraAgent* agent, float distance, float pitch, float yaw, bool pivot,
                          bool halfHeight, const Coord3f* overridePoint);
void CameraAimAtAgent(CWvCameraState* camera, const ICameraAgent* agent, bool halfHeight,
                      const Coord3f* overridePoint);
float CameraPitchFromDistance(float distance, float nearDistance, float nearPitch, float farDistance, float farPitch);
void CameraStickYaw(CWvCameraState* camera, float dt);
void CameraStickPitch(CWvCameraState* camera, bool autoZoom, float dt);
// The auto-zoom distance of a pitch.
float CameraAutoZoomDistance(float pitch);
