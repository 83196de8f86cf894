// The view's world view entries over the world view context, and the camera
// link over the world camera manager.

#include "Vara/WorldView/WvViewPort.h"

#include "Vara/WorldView/Camera/WvCameraManager.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"
#include "Vara/WorldView/WvContext.h"

// The view may run before the world view context exists and after it ends:
// every entry answers neutrally then.
void CWvViewPort::SelectCinemaRenderer() {
    // The context is looked up afresh on each call and no pointer is kept, so it may start or end
    // between two calls. With no context the request is dropped, not queued for a later one.
    if (CWvContext* view = WorldViewPeek())
        view->SelectCinemaRenderer();
}

void CWvViewPort::OnViewChanged(uint32_t view) {
    if (CWvContext* world = WorldViewPeek())
        world->OnViewChanged(view);
}

void CWvViewPort::InstallVaraRenderer() {
    if (CWvContext* view = WorldViewPeek())
        view->InstallVaraRenderer();
}

void CWvViewPort::ReleaseRenderer() {
    if (CWvContext* view = WorldViewPeek())
        view->ReleaseRenderer();
}

void CWvViewPort::DisableWorldRender() {
    if (CWvContext* view = WorldViewPeek())
        view->DisableWorldRender();
}

void CWvViewPort::EnableWorldRender() {
    if (CWvContext* view = WorldViewPeek())
        view->EnableWorldRender();
}

void CWvViewPort::SetCameraOverrides(float shoulder, float height, float lift, float zoomDistance, float fixed) {
    // The settings are written before the context is looked at, so the overrides are stored even
    // while no world view exists. The last argument arrives as a float and is reduced to a flag: 0
    // gives false, 1 or 0.5 gives true.
    WvCameraSettingsGet()->SetOverrides(shoulder, height, lift, zoomDistance, fixed != 0);
    const CWvContext* view = WorldViewPeek();
    // A zoom distance of 0 leaves the manager's current zoom alone, though the 0 was still stored
    // in the settings above. A nonzero distance reaches the manager only while the context reports
    // a camera as available.
    if (zoomDistance != 0 && view && view->IsCameraAvailable())
        if (CWvCameraManager* camera = CameraManager())
            camera->SetZoomDistance(zoomDistance);
}

void CWvViewPort::Render(float time, uint32_t eye) {
    if (CWvContext* view = WorldViewPeek())
        view->Render(time, eye);
}

void CWvViewPort::GetDepthRange(float* nearDepth, float* farDepth) const {
    if (CWvContext* view = WorldViewPeek()) {
        view->GetDepthRange(nearDepth, farDepth);
        // Without this return the fallback range of 1 to 2 below would overwrite the context's
        // answer.
        return;
    }
    *nearDepth = 1.0f;
    *farDepth = 2.0f;
}

void CWvViewPort::SetViewport(float x0, float y0, float x1, float y1) {
    const float rect[4] = {x0, y0, x1, y1};
    if (CWvContext* view = WorldViewPeek())
        view->SetViewport(rect);
}

bool CWvViewPort::GetRenderCameraEye(uint32_t eyeChoice, float (&eye)[3]) const {
    CWvContext* view = WorldViewPeek();
    WvCameraPose pose;
    // On failure the caller's array is left untouched, so the result must be checked before the
    // eye is used. The null test has to come first, since the second operand calls through the
    // pointer.
    if (!view || !view->GetRenderCamera(eyeChoice, &pose))
        return false;
    eye[0] = pose.eye.x;
    eye[1] = pose.eye.y;
    eye[2] = pose.eye.z;
    return true;
}

void CWvCameraManagerLink::CameraGet(bool renderEye, WvCameraPose* pose) {
    // With no manager the pose is a constant one: eye at the origin, looking along +Y with +Z up,
    // and a field of view of 0.87266463 radians, which is 50 degrees.
    if (CWvCameraManager* camera = CameraManager()) {
        camera->Get(renderEye, &pose->eye, &pose->lookAt, &pose->up, &pose->fov);
        return;
    }
    *pose = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.87266463f};
}

void CWvCameraManagerLink::CameraReset() {
    if (CWvCameraManager* camera = CameraManager())
        camera->Reset();
}

void CWvCameraManagerLink::CameraUpdate(float gameSeconds, float realSeconds) {
    if (CWvCameraManager* camera = CameraManager())
        camera->Update(gameSeconds, realSeconds);
}

void CWvCameraManagerLink::CameraPlaceAround(const Coord3f& point, float heading) {
    if (CWvCameraManager* camera = CameraManager())
        camera->PlaceAround(point, heading);
}

void CWvCameraManagerLink::CameraShake(uint32_t method, float p1, float p2, float p3, float p4) {
    if (CWvCameraManager* camera = CameraManager())
        camera->Shake(method, p1, p2, p3, p4);
}

void CWvCameraManagerLink::CameraSpring(float magnitude, const float direction[2], float stiffness, float damping) {
    // The manager takes the direction first and the magnitude second, the reverse of this entry's
    // order.
    if (CWvCameraManager* camera = CameraManager())
        camera->Bounce(direction, magnitude, stiffness, damping);
}
