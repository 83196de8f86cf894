// The movement context's camera questions, answered by the world camera.

#include "Vara/WorldView/Camera/WvCameraMove.h"

#include "Vara/WorldView/Camera/WvCameraManager.h"

namespace {

// The value of a camera mode the movement context switched on.
const int s_moveModeOn = 1;

}  // namespace

bool CWvCameraMoveWorld::GetCameraForward(float out[3]) {
    CWvCameraManager* manager = CameraManager();
    if (!manager)
        return false;
    Coord3f eye, lookAt, up;
    float fov;
    manager->Get(false, &eye, &lookAt, &up, &fov);
    Coord3f forward = lookAt - eye;
    if (!forward.Normalize(1e-6f))
        return false;
    out[0] = forward.x;
    out[1] = forward.y;
    out[2] = forward.z;
    return true;
}

bool CWvCameraMoveWorld::IsCameraFree() {
    // The free camera is the debug camera flying away from the character.
    return CameraIsModeActive(CAMERA_MODE_DEBUG) || (m_rest && m_rest->IsCameraFree());
}

bool CWvCameraMoveWorld::IsCameraFollowing() {
    if (const CWvCameraManager* manager = CameraManager()) {
        const unsigned type = manager->GetControllerType();
        if (type == CAMERA_FACE_MOVEMENT || type == CAMERA_FOLLOW_FACING)
            return true;
    }
    return m_rest && m_rest->IsCameraFollowing();
}

void CWvCameraMoveWorld::TurnCameraYaw(float radians) {
    if (CWvCameraManager* manager = CameraManager())
        manager->AddYaw(radians);
}

void CWvCameraMoveWorld::SetCameraYaw(float degrees) {
    if (CWvCameraManager* manager = CameraManager())
        manager->SetYawPitch(true, degrees * 0.017453292f, manager->GetCameraA()->m_pitchTarget);
}

void CWvCameraMoveWorld::SetCameraFlag(uint32_t flag, bool on) {
    CWvCameraManager* manager = CameraManager();
    if (manager && flag < CAMERA_MODES)
        manager->SetMode(flag, on ? &s_moveModeOn : nullptr);
}
