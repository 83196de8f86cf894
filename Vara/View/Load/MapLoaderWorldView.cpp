// The loader's joins to the world view context and the device.

#include "Vara/View/Load/MapLoaderWorldView.h"

#include "Core/Platform/Common/Time.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Vara/WorldView/WvContext.h"

// Answers the loader's calls about rendering from the world view context, the camera link and the
// graphics device. The two queries go through WorldViewPeek and read a null context as no renderer
// or no camera, so the loader can ask before a view exists. Nothing is stored here; each call
// reads the current state.
bool CMapLoaderWorldViewHost::WorldViewHasRenderer() {
    const CWvContext* view = WorldViewPeek();
    return view && view->HasRenderer();
}

void CMapLoaderWorldViewHost::PrepareVaraRenderer(const Coord3f& position, float heading, bool modelFlag,
                                                  bool keepStream) {
    WorldView()->PrepareVaraRenderer(position, heading, modelFlag, keepStream);
}

// On false the camera is left untouched, so callers must test the result before using it.
bool CMapLoaderWorldViewHost::WorldViewCamera(MapLoaderCamera* camera) {
    CWvContext* view = WorldViewPeek();
    // The warm-up draws through the game renderer, which stands prepared
    // until the view installs it.
    if (!view || !view->IsCameraAvailable())
        return false;
    WvCameraPose pose;
    WvCameraLinkGet()->CameraGet(true, &pose);
    // The sizes come signed; a negative one becomes 0 below and not a huge unsigned value.
    const int32_t width = GrDeviceGetMetricValue(GR_METRIC_WIDTH, false);
    const int32_t height = GrDeviceGetMetricValue(GR_METRIC_HEIGHT, false);
    *camera = {pose.eye,
               pose.lookAt,
               pose.up,
               pose.fov,
               static_cast<uint32_t>(width > 0 ? width : 0),
               static_cast<uint32_t>(height > 0 ? height : 0)};
    return true;
}

void CMapLoaderWorldViewHost::FlushDevice() { GrDeviceFlush(); }

uint32_t CMapLoaderWorldViewHost::TimeMs() { return TimeGetMs(); }
