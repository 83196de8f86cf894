#pragma once
// What the world view and its game renderer need of the world camera
// manager: the camera it draws with, its reset and per-frame update, and the
// arrival placement. The camera manager sets its link when it starts;
// until then the camera stands at the origin looking along +y.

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

protected:
    ~IWvCameraLink() = default;
};

// The link in force (a fixed camera until another is set; null restores it).
IWvCameraLink* WvCameraLinkGet();
void WvCameraLinkSet(IWvCameraLink* link);
