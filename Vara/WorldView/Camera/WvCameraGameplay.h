#pragma once
// The gameplay controllers of camera A: follow (the default), idle orbit,
// fixed follow, dueling, follow behind, face movement, map transition, blend
// follow, follow facing, owned turret, focus, move to agent, move to content
// camera and the order camera.

#include "Vara/WorldView/Camera/WvCameraController.h"
#include "Vara/WorldView/Camera/WvCameraTweaker.h"

// A controller that hears the tweaker while it is active: a zoom range
// change re-clamps its camera.
class CWvRegisteredController : public CWvCameraController, public ICameraTweakerNotify {
public:
    ~CWvRegisteredController() override;
    void OnCameraTweakerChanged(CameraNotice notice, const CameraOldValue& old) override;
    void OnCameraTweakerDestroyed() override { Unlisten(); }

protected:
    void Listen();
    void Unlisten();
    bool m_listening = false;
};

// The dueling camera's tolerances, for tests.
struct CameraDuelTolerances {
    float yawHard, yawSoft, pitchHard, pitchSoft;
};
CameraDuelTolerances CameraDuelGetTolerances(const CWvCameraController* dueling);
// The order camera's link to its order object (CameraSetOrderTarget) and
// its re-aim (CameraOrderUpdate).
void CameraOrderSetTarget(CWvCameraController* order, const void* orderObject);
void CameraOrderRefresh(CWvCameraController* order);
// The idle orbit's state, for tests.
bool CameraIdleOrbitIsRotating(const CWvCameraController* orbit);
