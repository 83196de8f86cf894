#include "Vara/Main/MainWorldCinema.h"

#include "Engine/Cinema/CinContext.h"
#include "Engine/Cinema/Render/CinRenderer.h"
#include "Vara/View/ViewContext.h"

bool MainWorldCinemaGetCamera(WvCameraPose* pose) {
    Coord3f eye, target, up;
    float fov = 0;
    if (!Cinema::CinemaContextGet()->GetCameraLookAt(&eye, &target, &up, &fov))
        return false;
    pose->eye = eye;
    pose->lookAt = target;
    pose->up = up;
    pose->fov = fov;
    return true;
}

void MainWorldCinemaSetupCamera(float zNear, float zFar) { Cinema::CinemaContextGet()->SetupCamera(zNear, zFar); }

bool MainWorldCinemaIsModeActive() { return Cinema::CinemaContextGet()->IsCinematicModeActive(); }

void MainWorldCinemaRender(uint32_t pass) {
    // The view's renderer draws the contents and lets go of what the pass
    // bound; without one the contents still run their pass.
    View::CContext* view = ViewContextGet();
    if (Cinema::CRenderer* renderer = view ? view->GetCinemaRenderer() : nullptr)
        renderer->Render(pass);
    else
        Cinema::CinemaContextGet()->Render(pass);
}
