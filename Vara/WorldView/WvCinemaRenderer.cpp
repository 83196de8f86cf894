// The cinema renderer: the login and character screens, drawn with the
// cinema context's camera and passes over the map behind the cinematic when
// one is loaded.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrPerf.h"
#include "Vara/WorldView/WvFrameLink.h"
#include "Vara/WorldView/WvRenderer.h"

// Render drives one whole frame through the frame link in a fixed order: camera and depth range, a
// scene pass, then a second cinematic pass and the finish of post-processing. Whether a map is
// created decides which calls open and close the scene pass and how deep the view reaches: without
// a map the far plane is 60000 and the near plane 60000 / 4096, about 14.65. Nothing is kept
// between frames.
void CWvCinemaRenderer::GetDepthRange(float* zNear, float* zFar) {
    ASSERTMSG(zNear, "zNear");
    ASSERTMSG(zFar, "zFar");
    IWvFrameLink* link = WvFrameLinkGet();
    *zFar = link->MapIsCreated() ? link->MapFarDistance() : FAR_DISTANCE;
    *zNear = *zFar / 4096.0f;
}

float CWvCinemaRenderer::GetZNear() {
    ASSERTMSG(false, "Not implemented");
    return 1.0f;
}

bool CWvCinemaRenderer::GetCamera(uint32_t, WvCameraPose* pose) { return WvFrameLinkGet()->CinemaGetCamera(pose); }

void CWvCinemaRenderer::Render(float time, uint32_t, bool, GrScene* scene) {
    IWvFrameLink* link = WvFrameLinkGet();
    // When no cinematic camera answers, the map's view is not updated, but MapRender below still
    // takes its field of view from this pose: 1.3 radians unless the link wrote another.
    WvCameraPose pose = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.3f};
    if (link->CinemaGetCamera(&pose))
        link->MapUpdateView(pose, time, scene);
    float zNear, zFar;
    GetDepthRange(&zNear, &zFar);
    link->CinemaSetupCamera(zNear, zFar);
    GrDeviceSetViewport(0, 0, 1, 1);
    // The flag is down for the scene pass and goes up again before the second pass, only if it was
    // set on entry.
    const bool sceneFlag = link->PostHasFlag(WV_POST_FLAG_SCENE);
    if (sceneFlag)
        link->PostClearFlags(WV_POST_FLAG_SCENE);
    const bool map = link->MapIsCreated();

    GrPerfBeginTask("CinRenderBegin");
    if (map) {
        GetDepthRange(&zNear, &zFar);
        link->MapRender(GR_PERSPECTIVE_DIAGONAL, pose.fov, zFar);
    } else {
        link->PostBeginScene(1);
        link->PostBindTargets(1, 0);
    }
    GrPerfEndTask();
    GrPerfBeginTask("CinRender");
    link->CinemaRender(0);
    GrPerfEndTask();
    GrPerfBeginTask("CinRenderEnd");
    if (map)
        link->MapEndRender();
    else
        link->PostResolve(1);
    GrPerfEndTask();
    if (sceneFlag)
        link->PostSetFlags(WV_POST_FLAG_SCENE);
    GrPerfBeginTask("CinemaRenderPreUi");
    link->PostBeginScene(WV_POST_KEEP_MODE);
    link->CinemaRender(1);
    link->PostResolve(0);
    GrPerfEndTask();
    link->PostFinish();
}

// The cinema screens have no world picking.
void CWvCinemaRenderer::GetWorldRay(const Coord2f&, Coord3f* origin, Coord3f* direction) {
    *origin = {0, 0, 0};
    *direction = {0, 0, 0};
    ASSERTMSG(false, "");
}

void CWvCinemaRenderer::GetScreenPoint(const Coord3f&, Coord2f* screen, float* distance) {
    *screen = {0, 0};
    *distance = 0;
    ASSERTMSG(false, "");
}
