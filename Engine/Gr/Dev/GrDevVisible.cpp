// The visibility pass of a camera with an occlusion camera. The occlusion
// kit is absent: its dynamic resolve is stood in for by the scene, which
// reports the render items its camera's frustum holds, and the pass hands
// them on as the kit's commander would (start of a view, visible objects,
// draw the rest). Results can be kept for later cameras of the frame.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"

namespace {

// Main thread only, like the sort groups.
uint32_t s_resolving = 0;
TArray<GrRenderItem*> s_storedSource{64};
TArray<GrRenderItem*> s_storedReflections{64};
TArray<GrRenderItem*> s_drawFirst{64};
TArray<GrRenderItem*> s_drawSecond{64};
TArray<GrRenderItem*> s_visible{64};

// The kit's cameras see every bit of an item's camera mask.
constexpr uint32_t KIT_CAMERA_STAMP = 0xFFFFFFFF;
constexpr uint32_t METRIC_OCCLUSION_MODE = 8;

void CheckGroupsEmpty() {
    GrSortGroups& groups = IGrDeviceGetSortGroups();
    for (uint32_t group = 0; group < GR_SORT_GROUPS; ++group)
        ASSERTMSG(groups[group].Count() == 0, "s_sort[sortGroup].Count() == 0");
}

// The kit's projection mode for this camera render.
uint32_t ProjectionMode(uint32_t passFlags) {
    const int32_t mode = GrDeviceGetMetricValue(METRIC_OCCLUSION_MODE, false);
    uint32_t projection = mode && !(passFlags & GR_PASS_PREPARE_SCENE) ? 3 : 1;
    if (mode == 2)
        projection |= 4;
    return projection;
}

void Queue(const TArray<GrRenderItem*>& items) {
    for (GrRenderItem* item : items) {
        ASSERTMSG(item, "curItem");
        IGrDeviceQueueItem(item);
    }
}

// A stored list drawn again without a resolve.
void DrawStored(CGrDevice* device, const TArray<GrRenderItem*>& items, uint32_t passFlags) {
    IGrDeviceSetCameraStamp(++device->m_frameStamp);
    Queue(items);
    IGrDeviceRenderGroups(device, passFlags);
}

// A visible item goes to the stored source list and, unless only stored,
// to the second draw list (the kit reports no cell lists without its data).
void AppendVisible(GrRenderItem* item, uint32_t passFlags) {
    if (!(static_cast<uint32_t>(item->cameraMask) & KIT_CAMERA_STAMP))
        return;
    if (passFlags & GR_RENDER_VIS_STORE_SOURCE)
        s_storedSource.Add(item);
    if (!(passFlags & GR_RENDER_VIS_STORE_ONLY))
        s_drawSecond.Add(item);
}

// The commander's "draw the rest": the first draw list (empty here, as no
// cell lists arrive), then the second in its own sub-frame.
void DrawRest(CGrDevice* device, uint32_t passFlags) {
    if (s_drawFirst.Count()) {
        Queue(s_drawFirst);
        IGrDeviceRenderGroups(device, passFlags);
    }
    IGrDeviceSetCameraStamp(++device->m_frameStamp);
    CheckGroupsEmpty();
    if (!(passFlags & GR_RENDER_VIS_STORE_ONLY))
        Queue(s_drawSecond);
    device->BeginSubFrame();
    IGrDeviceRenderGroups(device, passFlags);
    device->EndSubFrame();
}

void Resolve(CGrDevice* device, GrCamera* camera, uint32_t passFlags) {
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    ++s_resolving;
    if (passFlags & GR_RENDER_VIS_STORE_SOURCE)
        s_storedSource.SetCount(0);
    if (passFlags & GR_RENDER_VIS_STORE_REFLECTIONS)
        s_storedReflections.SetCount(0);
    // Start of a view.
    IGrDeviceSetCameraStamp(++device->m_frameStamp);
    s_drawFirst.SetCount(0);
    s_drawSecond.SetCount(0);
    // Visible objects, culled as the caller's pass culls (without the
    // depth-only bit the pass adds for the kit's own results).
    s_visible.SetCount(0);
    if (scene.cameraResolveVisible)
        scene.cameraResolveVisible(camera, device->m_frameStamp, passFlags & ~GR_PASS_VISIBILITY, &s_visible);
    for (GrRenderItem* item : s_visible)
        AppendVisible(item, passFlags);
    DrawRest(device, passFlags);
    s_drawFirst.SetCount(0);
    s_drawSecond.SetCount(0);
    --s_resolving;
}

}  // namespace

bool IGrDeviceUmbraIsResolving() { return s_resolving != 0; }

const TArray<GrRenderItem*>& IGrDeviceGetStoredVisible(bool reflections) {
    return reflections ? s_storedReflections : s_storedSource;
}

void IGrDeviceRenderCameraVisible(CGrDevice* device, GrCamera* camera, uint32_t passFlags, GrTexture* scene,
                                  GrTexture* copySource, GrTexture* copyTarget) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    GR_HOOK(hooks, cameraPrepareOcclusion, camera, ProjectionMode(passFlags));
    IGrDeviceSetPassTextures(scene, copySource, copyTarget);
    passFlags |= GR_PASS_VISIBILITY;
    device->BeginSubFrame();
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    if (passFlags & GR_RENDER_VIS_LOAD_SOURCE)
        DrawStored(device, s_storedSource, passFlags);
    else if (passFlags & GR_RENDER_VIS_LOAD_REFLECTIONS)
        DrawStored(device, s_storedReflections, passFlags);
    else
        Resolve(device, camera, passFlags);
    // Kit object changes made while the camera was resolved apply now.
    IGrDeviceUmbraFlushOps();
    CheckGroupsEmpty();
}
