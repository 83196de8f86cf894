// The links in force, and the defaults that stand in until the client sets
// its own.

#include "Vara/WorldView/WvCameraLink.h"
#include "Vara/WorldView/WvFrameLink.h"

namespace {

// A camera at the origin looking along +y, z up, at a 50° field of view.
class CWvFixedCamera final : public IWvCameraLink {
public:
    void CameraGet(bool, WvCameraPose* pose) override { *pose = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.87266463f}; }
    void CameraReset() override {}
    void CameraUpdate(float, float) override {}
    void CameraPlaceAround(const Coord3f&, float) override {}
};

class CWvDefaultFrameLink final : public IWvFrameLink {};

CWvFixedCamera s_fixedCamera;
CWvDefaultFrameLink s_defaultFrame;
IWvCameraLink* s_camera = &s_fixedCamera;
IWvFrameLink* s_frame = &s_defaultFrame;

}  // namespace

IWvCameraLink* WvCameraLinkGet() { return s_camera; }
void WvCameraLinkSet(IWvCameraLink* link) { s_camera = link ? link : &s_fixedCamera; }

IWvFrameLink* WvFrameLinkGet() { return s_frame; }
void WvFrameLinkSet(IWvFrameLink* link) { s_frame = link ? link : &s_defaultFrame; }
