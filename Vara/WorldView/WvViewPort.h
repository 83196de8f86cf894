#pragma once
// The world view context as the view context and its frame render drive it,
// and the camera link over the world camera manager, so that the game
// renderer draws with the manager's camera once the manager runs.

#include "Vara/View/ViewPorts.h"
#include "Vara/WorldView/WvCameraLink.h"

class CWvViewPort final : public View::IViewWorldView {
public:
    void SelectCinemaRenderer() override;
    void InstallVaraRenderer() override;
    void ReleaseRenderer() override;
    void DisableWorldRender() override;
    void EnableWorldRender() override;
    void SetCameraOverrides(float shoulder, float height, float lift, float zoomDistance, float fixed) override;
    void Render(float time, uint32_t eye) override;
    void GetDepthRange(float* nearDepth, float* farDepth) const override;
    void SetViewport(float x0, float y0, float x1, float y1) override;
    bool GetRenderCameraEye(uint32_t eyeChoice, float (&eye)[3]) const override;
    // The glow is wiped on the front-end views and comes back in gameplay.
    void OnViewChanged(uint32_t view) override;
};

// The world camera manager's camera; the fixed camera's answers while no
// manager runs.
class CWvCameraManagerLink final : public IWvCameraLink {
public:
    void CameraGet(bool renderEye, WvCameraPose* pose) override;
    void CameraReset() override;
    void CameraUpdate(float gameSeconds, float realSeconds) override;
    void CameraPlaceAround(const Coord3f& point, float heading) override;
    void CameraShake(uint32_t method, float p1, float p2, float p3, float p4) override;
    void CameraSpring(float magnitude, const float direction[2], float stiffness, float damping) override;
};
