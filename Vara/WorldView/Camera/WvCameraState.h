#pragma once
// One orbiting camera: a look-at point, a yaw, a pitch, a roll, a zoom
// distance and a field of view, each a target that a controller sets and a
// current value that follows it; from them the logic eye and the render eye
// with their up vectors, probed against the collision scene so that the eyes
// stay out of walls and terrain, and smoothed once more.
//
// z points down; the view direction for yaw y and pitch p is
// (cos y cos p, sin y cos p, -sin p) and the eye lies behind the look-at
// point along it, so a negative pitch puts the eye above.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Vara/WorldView/Camera/WvCameraHooks.h"

constexpr unsigned CAMERA_PROBES = 15;
constexpr unsigned CAMERA_PROBE_MIDDLE = 6;
constexpr float CAMERA_FOV_DEFAULT = 0.87266463f;
constexpr float CAMERA_BLEND_EASE = 1.5f;
constexpr float CAMERA_MOUSE_RADIANS = 0.002094395f;

// Flag bits of a camera state.
constexpr uint32_t CAMERA_STATE_COLLISION_BASE = 1u << 0;
constexpr uint32_t CAMERA_STATE_COLLISION = 1u << 1;
constexpr uint32_t CAMERA_STATE_YAW_HELD = 1u << 2;
constexpr uint32_t CAMERA_STATE_NO_SHAKE = 1u << 3;
constexpr uint32_t CAMERA_STATE_RATE_OVERRIDE = 1u << 6;

// Angles brought within [-pi, pi] and blended the short way round; the result
// is not wrapped again.
float CameraBlendAngle(float a, float b, float t);
// The angle within [-pi, pi].
float CameraWrapAngle(float a);
// The unit view direction of a yaw and pitch.
Coord3f CameraDirection(float yaw, float pitch);
// The circumscribed sphere of three points (the near-plane probe).
void CameraCircumsphere(const Coord3f& a, const Coord3f& b, const Coord3f& c, Coord3f* centre, float* radius);
// The up vector of a view with a roll; false (out untouched) when looking
// straight up or down.
bool CameraUpVector(const Coord3f& eye, const Coord3f& lookAt, float roll, Coord3f* out);

struct CameraTrailNode {
    Coord3f eye, lookAt;
    float fov;
};

struct CameraProbeSegment {
    Coord3f end, start;
};

class CWvCameraState {
public:
    CWvCameraState();
    ~CWvCameraState();
    CWvCameraState(const CWvCameraState&) = delete;
    CWvCameraState& operator=(const CWvCameraState&) = delete;

    void Reset();
    void SetPitch(float pitch);
    // Wheel zoom: both eye distances follow at once.
    void Zoom(float delta);
    void SetZoomTarget(float distance);
    void Place(const Coord3f& eye, const Coord3f& lookAt, float fov);
    void Update(float dt, float rate, float fovTarget);
    // The point where a sphere swept between the points stops.
    Coord3f SphereCast(void* shape, const Coord3f& from, const Coord3f& to);
    // Where an eye may stand; see the Update's collision step.
    Coord3f ProbeEye(const Coord3f& wantedEye, float maxDistance, bool fanAllowed, bool adjustLookAt);
    void StartTrail();
    void StopTrail() { m_trailRecording = false; }
    // The pitch limits' clamp.
    static float ClampPitch(float pitch);
    float ClampZoom(float distance) const;
    // The radius of the eye probe sphere, 0 without one.
    float GetEyeProbeRadius() const { return m_eyeShape ? m_eyeRadius : 0; }
    void ReleaseShapes();
    void* GetCenterShape();
    float GetCenterRadius() const { return 22.0f; }

    uint32_t m_flags = 0;
    Coord3f m_smoothLookAt, m_smoothLogicEye, m_smoothRenderEye;
    Coord3f m_smoothLogicUp, m_smoothRenderUp;
    float m_pivotDistance = 0;
    float m_logicDistance = 0, m_renderDistance = 0;
    float m_pitch = 0, m_roll = 0, m_yaw = 0;
    float m_blendRate = CAMERA_BLEND_EASE;
    float m_fov = CAMERA_FOV_DEFAULT, m_fovTarget = CAMERA_FOV_DEFAULT;
    float m_zoomMax = 0, m_zoomMin = 0;
    float m_rateOverride = 1;
    float m_snapDistance = 150;
    float m_timeSinceInput = 0, m_timeSinceActivation = 0;
    Coord3f m_lookAtTarget;
    Coord3f m_pivot = {0, 0, 0};
    float m_zoomTarget = 0;
    Coord3f m_logicEyeTarget, m_renderEyeTarget;
    float m_pitchTarget = 0, m_rollTarget = 0, m_yawTarget = 0;
    Coord3f m_logicUpTarget, m_renderUpTarget;
    Coord3f m_lastEyeHit = {0, 0, 0};
    Coord3f m_lastCenterProbeStart = {0, 0, 0};
    CameraProbeSegment m_probes[CAMERA_PROBES] = {};
    bool m_probeBlocked[CAMERA_PROBES] = {};
    unsigned m_blockedCount = 0;
    TArray<CameraTrailNode> m_trail;
    bool m_trailRecording = false;

private:
    void* m_centerShape = nullptr;
    void* m_eyeShape = nullptr;
    float m_eyeRadius = 0;
    ICameraCollision* m_shapesOwner = nullptr;
    TArray<CameraHit> m_hits;
};
