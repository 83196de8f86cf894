#pragma once
// The debug cameras of camera B (free fly, debug orbit, accelerating fly)
// and the spectator fly camera, the debug keys that steer them and switch
// presets and options, the camera text and the debug drawing of the
// frustum and the probes.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Vara/WorldView/Camera/WvCameraController.h"

// The debug key flags, process-wide (they survive camera resets).
constexpr uint32_t CAMERA_KEY_ALT = 0x1;
constexpr uint32_t CAMERA_KEY_FORWARD = 0x2;
constexpr uint32_t CAMERA_KEY_BACK = 0x4;
constexpr uint32_t CAMERA_KEY_LEFT = 0x8;
constexpr uint32_t CAMERA_KEY_RIGHT = 0x10;
constexpr uint32_t CAMERA_KEY_UP = 0x20;
constexpr uint32_t CAMERA_KEY_DOWN = 0x40;
constexpr uint32_t CAMERA_KEY_YAW_LEFT = 0x80;
constexpr uint32_t CAMERA_KEY_YAW_RIGHT = 0x100;
constexpr uint32_t CAMERA_KEY_ROLL_A = 0x800;
constexpr uint32_t CAMERA_KEY_ROLL_B = 0x1000;
constexpr uint32_t CAMERA_KEY_ROLL_ZERO = 0x2000;
constexpr uint32_t CAMERA_KEY_DRAW_FRUSTUM = 0x4000;
constexpr uint32_t CAMERA_KEY_DRAW_PROBES = 0x8000;

uint32_t CameraDebugGetKeyFlags();
float CameraDebugGetSpeedMultiplier();
// Back to no keys and a multiplier of 1 (tests; the client never resets them).
void CameraDebugResetKeys();

CWvCameraController* CameraCreateDebugController(unsigned type);
// The spectator camera's key-binding actions 84 to 90.
void CameraSpectatorAction(CWvCameraController* spectator, uint32_t action, bool pressed);
float CameraFlyGetSpeed(const CWvCameraController* fly);

// The camera text of the free-fly camera.
void CameraFormatText(const Coord3f& lookAt, const Coord3f& eye, float roll, float fov, char* out, unsigned size);

// Where the debug lines go (the physics kit's debug display draws nothing
// on this client).
class ICameraDebugLines {
public:
    virtual void Line(const Coord3f& from, const Coord3f& to, bool marked) = 0;

protected:
    ~ICameraDebugLines() = default;
};
void CameraDebugDraw(ICameraDebugLines* lines);
