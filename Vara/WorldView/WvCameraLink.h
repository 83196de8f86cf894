#pragma once
// What the world view and its game renderer need of the world camera
// manager: the camera it draws with, its reset and per-frame update, and the
// arrival placement. The camera manager sets its link when it starts;
// until then the camera stands at the origin looking along +y.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct WvCameraPose {
    Coord3f eye;
    Coord3f lookAt;
    Coord3f up;
    float fov;  // vertical, radians
};

class IWvCameraLink {
public:
    // The camera; `renderEye` as the manager's render-eye flag.
    virtual void CameraGet(bool renderEye, WvCameraPose* pose) = 0;
    virtual void CameraReset() = 0;
    virtual void CameraUpdate(float gameSeconds, float realSeconds) = 0;
    virtual void CameraPlaceAround(const Coord3f& point, float heading) = 0;
    // A shake of the look-at point: method 0 random (amplitude, unused,
    // seconds, fade seconds), 1 noise (amplitude, period, seconds); each
    // replaces the last.
    virtual void CameraShake(uint32_t method, float p1, float p2, float p3, float p4) {
        (void)method, (void)p1, (void)p2, (void)p3, (void)p4;
    }
    // One push of the look-at point along a screen direction, springing
    // back.
    virtual void CameraSpring(float magnitude, const float direction[2], float stiffness, float damping) {
        (void)magnitude, (void)direction, (void)stiffness, (void)damping;
    }

protected:
    ~IWvCameraLink() = default;
};

// The link in force (a fixed camera until another is set; null restores it).
IWvCameraLink* WvCameraLinkGet();
void WvCameraLinkSet(IWvCameraLink* link);
