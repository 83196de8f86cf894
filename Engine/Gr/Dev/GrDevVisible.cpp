// The visibility pass of a camera with an occlusion camera. The occlusion
// kit resolves the camera and calls back into the pass through its
// commander: the pass collects the visible items into two draw lists, draws
// them in the full pass order, draws the kit's occlusion tests inside the
// driver's occlusion queries and hands their results back, and collects the
// kit's debug lines. Without a kit the scene's frustum culling stands in for
// the kit's resolve and its results go through the same commander (start of
// a view, visible objects, draw the rest). Results can be kept for later
// cameras of the frame.
//
// The lists hold occlusion users (GrOcclusion.h): the render items of a user
// are the scene's to make, for the camera and frame stamp they are drawn
// with, when the list is queued.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dev/GrDevUmbra.h"
#include "Engine/Gr/Dev/GrDevVisContext.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrOcclusion.h"
#include "Engine/Gr/GrPerf.h"
#include "Services/JobManager/JobManager.h"

namespace {

// Main thread only, like the sort groups.
const GrUmbraKit* s_umbraKit = nullptr;
uint32_t s_resolving = 0;
TArray<uintptr_t> s_storedSource{64};
TArray<uintptr_t> s_storedReflections{64};
TArray<uintptr_t> s_drawFirst{64};
TArray<uintptr_t> s_drawSecond{64};
TArray<uintptr_t> s_visible{64};
TArray<GrRenderItem*> s_queueItems{64};
TArray<DdiLineVertex> s_debugLines{64};
TArray<uint32_t> s_tomeVisible{64};

// The camera render under way: what the commander works on.
struct VisPassSlots {
    CGrDevice* device = nullptr;
    GrCamera* camera = nullptr;
    uint32_t passFlags = 0;
    // The camera's stamp word, ANDed with each item's camera mask.
    uint32_t stamp = 0xFFFFFFFF;
    // GrDeviceClear's flags between the two draw lists (6 in debug mode 2).
    uint32_t clearFlags = 0;
    // Whether this view's first draw list has been drawn.
    bool firstDrawn = false;
    float view[16] = {};
    float projection[16] = {};
    bool haveMatrices = false;
};
VisPassSlots s_visPass;

// Without a scene to ask, a camera sees every bit of an item's camera mask.
constexpr uint32_t KIT_CAMERA_STAMP = 0xFFFFFFFF;
constexpr uint32_t VIS_CLEAR_DEPTH_STENCIL = 6;
constexpr uint32_t VIS_CLEAR_BETWEEN_LISTS = 0x2;
constexpr uint32_t VIS_OPTION_MASK = 63;
constexpr float VIS_REFLECTION_PLANE[1][4] = {{0, 0, -1, 4}};
constexpr uint32_t VIS_PASS_STATIC_AS_ITEMS = 0x100 | 0x80;
constexpr uint32_t VIS_STAMP_SCENE_PREPARED = 0x2;

void VisCheckGroupsEmpty() {
    GrSortGroups& groups = IGrDeviceGetSortGroups();
    for (uint32_t group = 0; group < GR_SORT_GROUPS; ++group)
        ASSERTMSG(groups[group].Count() == 0, "s_sort[sortGroup].Count() == 0");
}

// The kit's projection mode for this camera render.
uint32_t VisProjectionMode(uint32_t passFlags) {
    const int32_t mode = GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_QUERIES, false);
    uint32_t projection = mode && !(passFlags & GR_PASS_PREPARE_SCENE) ? 3 : 1;
    if (mode == 2)
        projection |= 4;
    return projection;
}

// The render items of users for a camera render (the scene makes them for
// the frame stamp they are drawn with), in s_queueItems.
const TArray<GrRenderItem*>& VisUserItems(GrCamera* camera, uint32_t frameStamp, uint32_t passFlags,
                                          const uintptr_t* users, uint32_t count) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    s_queueItems.SetCount(0);
    if (count && hooks.occlusionUserItems)
        hooks.occlusionUserItems(camera, users, count, frameStamp, passFlags, &s_queueItems);
    return s_queueItems;
}

void VisQueueItems(const TArray<GrRenderItem*>& items) {
    for (GrRenderItem* item : items) {
        ASSERTMSG(item, "curItem");
        IGrDeviceQueueItem(item);
    }
}

void VisQueue(GrCamera* camera, uint32_t frameStamp, uint32_t passFlags, const TArray<uintptr_t>& users) {
    VisQueueItems(VisUserItems(camera, frameStamp, passFlags, users.Data(), users.Count()));
}

// The first draw list holds the tome's static objects (the cell-list mark):
// a user whose items have a technique of their own is queued (and drawn
// again with the second list while the lists are cleared between); any
// other joins the second list.
void VisQueueFirst(GrCamera* camera, uint32_t frameStamp, uint32_t passFlags, uint32_t clearFlags,
                   const TArray<uintptr_t>& first, TArray<uintptr_t>& second) {
    for (const uintptr_t user : first) {
        const TArray<GrRenderItem*>& items = VisUserItems(camera, frameStamp, passFlags, &user, 1);
        bool own = false;
        for (const GrRenderItem* item : items)
            own = own || (item && item->submodel &&
                          IGrDeviceTechniqueToken(passFlags, item->submodel->stateKey) != DX9_EFFECT_DEFAULT);
        if (own)
            VisQueueItems(items);
        if (!own || (clearFlags & VIS_CLEAR_BETWEEN_LISTS))
            second.Add(user);
    }
}

void VisAdvanceStamp() { IGrDeviceSetCameraStamp(++s_visPass.device->m_frameStamp); }

// A stored list drawn again without a resolve.
void VisDrawStored(const TArray<uintptr_t>& users) {
    VisAdvanceStamp();
    VisQueue(s_visPass.camera, s_visPass.device->m_frameStamp, s_visPass.passFlags, users);
    IGrDeviceRenderGroups(s_visPass.device, s_visPass.passFlags);
}

// Whether an item user's camera mask shares a bit with the camera's stamp.
bool VisUserSeen(uintptr_t user, uint32_t stamp) { return (GrOcclusionUserItem(user)->state & stamp) != 0; }

// A visible item user: a reflection goes to the stored reflection list (when
// stored) and nowhere else; another to the stored source list when stored
// and, unless only stored, to the second draw list (items the kit reports
// one by one never come from a cell list).
void VisAppendVisible(uintptr_t user, bool reflection) {
    ASSERTMSG(user, "curItem");
    if (!user || !VisUserSeen(user, s_visPass.stamp))
        return;
    const uint32_t passFlags = s_visPass.passFlags;
    if (reflection) {
        if (passFlags & GR_RENDER_VIS_STORE_REFLECTIONS)
            s_storedReflections.Add(user);
        return;
    }
    if (passFlags & GR_RENDER_VIS_STORE_SOURCE)
        s_storedSource.Add(user);
    if (!(passFlags & GR_RENDER_VIS_STORE_ONLY))
        s_drawSecond.Add(user);
}

// The first draw list (and whatever the groups already hold) in its own
// sub-frame; with stored reflections under the reflection clip plane.
void VisDrawFirst() {
    CGrDevice* device = s_visPass.device;
    uint32_t passFlags = s_visPass.passFlags;
    if (s_visPass.clearFlags & VIS_CLEAR_BETWEEN_LISTS)
        passFlags |= GR_PASS_FIRST_LIST_CLEARED;
    if (!(passFlags & GR_RENDER_VIS_STORE_ONLY)) {
        VisAdvanceStamp();
        VisQueueFirst(s_visPass.camera, device->m_frameStamp, passFlags, s_visPass.clearFlags, s_drawFirst,
                      s_drawSecond);
    }
    s_drawFirst.SetCount(0);
    uint32_t savedCount = 0;
    float saved[GR_MAX_CLIP_PLANES][4];
    const bool clip = (passFlags & GR_RENDER_VIS_STORE_REFLECTIONS) != 0;
    if (clip) {
        ASSERTMSG(device->m_clipPlaneCount <= 1, "clipPlaneCount <= 1");
        savedCount = device->m_clipPlaneCount;
        std::memcpy(saved, device->m_clipPlanes, sizeof(saved));
        device->SetClipPlanes(1, VIS_REFLECTION_PLANE);
    }
    device->BeginSubFrame();
    IGrDeviceRenderGroups(device, passFlags);
    device->EndSubFrame();
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    if (clip)
        device->SetClipPlanes(savedCount, saved);
}

void VisDrawFirstOnce() {
    if (s_visPass.firstDrawn)
        return;
    VisDrawFirst();
    s_visPass.firstDrawn = true;
}

// The depth and stencil clear between the two lists (debug mode 2).
void VisClearBetweenLists() {
    if (!(s_visPass.clearFlags & VIS_CLEAR_BETWEEN_LISTS))
        return;
    const uint32_t zero = 0;
    GrDeviceClear(VIS_CLEAR_DEPTH_STENCIL, &zero);
}

void VisDrawRest() {
    CGrDevice* device = s_visPass.device;
    VisDrawFirstOnce();
    VisAdvanceStamp();
    VisCheckGroupsEmpty();
    VisClearBetweenLists();
    IGrDeviceRunCompute(s_visPass.passFlags);
    if (!(s_visPass.passFlags & GR_RENDER_VIS_STORE_ONLY))
        VisQueue(s_visPass.camera, device->m_frameStamp, s_visPass.passFlags, s_drawSecond);
    s_drawSecond.SetCount(0);
    device->BeginSubFrame();
    IGrDeviceRenderGroups(device, s_visPass.passFlags);
    device->EndSubFrame();
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
}

// The twelve triangles of a test's box.
void VisDrawTestBox(IDx9* ddi, const GrUmbraOcclusionTest& test) {
    float corners[8 * 3];
    for (uint32_t c = 0; c < 8; ++c) {
        corners[c * 3 + 0] = c & 1 ? test.max[0] : test.min[0];
        corners[c * 3 + 1] = c & 2 ? test.max[1] : test.min[1];
        corners[c * 3 + 2] = c & 4 ? test.max[2] : test.min[2];
    }
    static constexpr uint32_t BOX_INDICES[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    ddi->DrawTriangles(8, corners, 12, BOX_INDICES);
}

void VisReadResults(const GrUmbraCommand& command) {
    VisDrawFirstOnce();
    GrDeviceFlush();
    IDx9* ddi = DdiGetInterface();
    for (uint32_t i = 0; i < command.testCount; ++i) {
        GrUmbraOcclusionTest& test = command.tests[i];
        uint32_t result = 0;
        bool ready = ddi && ddi->QueryGetResult(test.queryIndex, &result, false) == 1;
        if (!ready && ddi && test.mayWait) {
            IGrDeviceRunCompute(s_visPass.passFlags);
            ready = ddi->QueryGetResult(test.queryIndex, &result, true) == 1;
        }
        test.hasResult = ready;
        test.result = ready ? result : 0;
    }
}

uint32_t VisPackColour(const float colour[4]) {
    uint32_t packed = 0;
    // a, r, g, b from the high byte down.
    const float order[4] = {colour[3], colour[0], colour[1], colour[2]};
    for (const float value : order) {
        const float scaled = value * 255.0f;
        const uint32_t byte = scaled >= 255.0f ? 255 : scaled > 0 ? static_cast<uint32_t>(scaled) : 0;
        packed = packed << 8 | byte;
    }
    return packed;
}

void VisHandleCommand(const GrUmbraCommand& command) {
    switch (command.code) {
        case GR_UMBRA_VIEW_START:
            s_visPass.firstDrawn = false;
            VisAdvanceStamp();
            s_drawFirst.SetCount(0);
            s_drawSecond.SetCount(0);
            break;
        case GR_UMBRA_DRAW_REST:
            VisDrawRest();
            break;
        case GR_UMBRA_CAMERA_MATRICES:
            if (!command.view || !command.projection)
                break;
            if (IDx9* ddi = DdiGetInterface())
                ddi->SetLineTransform(command.view, command.projection);
            if (s_visPass.passFlags & GR_PASS_COLLECT_DEBUG_LINES) {
                std::memcpy(s_visPass.view, command.view, sizeof(s_visPass.view));
                std::memcpy(s_visPass.projection, command.projection, sizeof(s_visPass.projection));
                s_visPass.haveMatrices = true;
            }
            break;
        case GR_UMBRA_VISIBLE_OBJECTS:
            for (uint32_t i = 0; i < command.objectCount; ++i) {
                const uintptr_t user = command.objects[i];
                ASSERTMSG(user, "user");
                if (!user)
                    continue;
                if (user & GR_OCCLUSION_USER_COMPUTE)
                    IGrDeviceQueueCompute(reinterpret_cast<void*>(user & ~GR_OCCLUSION_USER_COMPUTE), true);
                else
                    VisAppendVisible(user, (user & GR_OCCLUSION_USER_REFLECTION) != 0);
            }
            break;
        case GR_UMBRA_GROUP_END:
            s_visPass.firstDrawn = false;
            if (!(s_visPass.passFlags & GR_RENDER_VIS_STORE_ONLY)) {
                VisAdvanceStamp();
                VisQueueFirst(s_visPass.camera, s_visPass.device->m_frameStamp, s_visPass.passFlags,
                              s_visPass.clearFlags, s_drawFirst, s_drawSecond);
            }
            s_drawFirst.SetCount(0);
            break;
        case GR_UMBRA_OCCLUSION_TESTS: {
            VisDrawFirstOnce();
            IDx9* ddi = DdiGetInterface();
            for (uint32_t i = 0; ddi && i < command.testCount; ++i) {
                ddi->QueryBegin(command.tests[i].queryIndex);
                VisDrawTestBox(ddi, command.tests[i]);
                ddi->QueryEnd(command.tests[i].queryIndex);
            }
            // The batch is read back at once.
            VisReadResults(command);
            break;
        }
        case GR_UMBRA_TEST_RESULTS:
            VisReadResults(command);
            break;
        case GR_UMBRA_MESSAGE:
            LogPrintfA(LOG_DEBUG, "%s", command.message ? command.message : "");
            break;
        case GR_UMBRA_DEBUG_LINE:
            if (s_visPass.passFlags & GR_PASS_COLLECT_DEBUG_LINES) {
                const uint32_t colour = VisPackColour(command.lineColour);
                s_debugLines.Add({command.lineFrom[0], command.lineFrom[1], command.lineFrom[2], colour});
                s_debugLines.Add({command.lineTo[0], command.lineTo[1], command.lineTo[2], colour});
            }
            break;
        default:
            break;
    }
}

// The kit is absent: the scene's frustum culling stands in for its resolve,
// told to the commander as the kit would tell it.
void VisResolveByScene(GrCamera* camera) {
    const GrSceneHooks& scene = GrDeviceGetSceneHooks();
    GrUmbraCommand command{};
    command.code = GR_UMBRA_VIEW_START;
    VisHandleCommand(command);
    s_visible.SetCount(0);
    // Culled as the caller's pass culls (without the bit the pass adds).
    if (scene.cameraResolveVisible)
        scene.cameraResolveVisible(camera, s_visPass.passFlags & ~GR_PASS_VISIBILITY, &s_visible);
    command.code = GR_UMBRA_VISIBLE_OBJECTS;
    command.objectCount = s_visible.Count();
    command.objects = s_visible.Data();
    VisHandleCommand(command);
    command = {};
    command.code = GR_UMBRA_DRAW_REST;
    VisHandleCommand(command);
}

void* VisCameraScene(GrCamera* camera) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    return hooks.cameraScene ? hooks.cameraScene(camera) : nullptr;
}

uint32_t VisCameraStamp(GrCamera* camera) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    return hooks.cameraStamp ? hooks.cameraStamp(camera) : KIT_CAMERA_STAMP;
}

// Where the tome path puts what it takes: the draw lists of a camera render
// or of a visibility context (which stores nothing), and the kit's tests of
// the camera's query. Walkers on jobs hand their finds on under the lock.
struct VisCollector {
    uint32_t passFlags = 0;
    uint32_t clearFlags = 0;
    GrCamera* camera = nullptr;
    // The camera's stamp word: items are taken when their mask shares a bit.
    uint32_t stamp = KIT_CAMERA_STAMP;
    // The scene's answer whether an object is the camera's (the walk's).
    bool (*sceneHasUser)(GrCamera* camera, uintptr_t user) = nullptr;
    const void* test = nullptr;
    TArray<uintptr_t>* first = nullptr;
    TArray<uintptr_t>* second = nullptr;
    TArray<uintptr_t>* storedSource = nullptr;
    TArray<uintptr_t>* storedReflections = nullptr;
    CCriticalSection* lock = nullptr;
    uint32_t visibleCount = 0;
    // Objects met again in another cell of the walk.
    uint32_t duplicateCount = 0;
    uint32_t computeCount = 0;
};

// A taken item user: a reflection goes to the stored reflection list (when
// stored) and nowhere else; another to the stored source list when stored
// and, unless only stored, to a draw list: one from the tome's static
// objects (the cell-list mark) to the first, whose queueing keeps those
// with a technique of their own (VisQueueFirst), any other to the second.
// Under the collector's lock when jobs share it.
void VisTake(VisCollector& out, uintptr_t user, bool fromCells, bool reflection) {
    ASSERTMSG(user, "curItem");
    if (!user || !VisUserSeen(user, out.stamp))
        return;
    ++out.visibleCount;
    if (reflection) {
        if ((out.passFlags & GR_RENDER_VIS_STORE_REFLECTIONS) && out.storedReflections)
            out.storedReflections->Add(user);
        return;
    }
    if ((out.passFlags & GR_RENDER_VIS_STORE_SOURCE) && out.storedSource)
        out.storedSource->Add(user);
    if (out.passFlags & GR_RENDER_VIS_STORE_ONLY)
        return;
    (fromCells ? out.first : out.second)->Add(user);
}

// Visible objects are buffered this many at a time before a walker takes
// its collector's lock; the walk of every object splits into ranges of as
// many objects, each a job.
constexpr uint32_t VIS_BLOCK = 1024;
constexpr uint32_t VIS_JOB_PRIORITY = 2;

// What one walker (the calling thread or one job) found and has not yet
// handed on: the user values of visible items and the compute objects.
struct VisWalker {
    VisWalker(VisCollector& collector, bool pump) : out(collector), startPump(pump) {}
    VisCollector& out;
    // The calling thread starts the compute pump; jobs leave it to it.
    const bool startPump;
    uint32_t itemCount = 0;
    uint32_t computeCount = 0;
    uint32_t duplicates = 0;
    uintptr_t items[VIS_BLOCK];
    void* computes[VIS_BLOCK];
};

// A block of found dynamic items (none from the tome's static objects, each
// of the camera). Without stored lists every one goes to the second draw
// list, appended at once.
void VisTakeBlock(VisCollector& out, const uintptr_t* users, uint32_t count) {
    constexpr uint32_t STORING = GR_RENDER_VIS_STORE_SOURCE | GR_RENDER_VIS_STORE_ONLY | GR_RENDER_VIS_STORE_REFLECTIONS;
    if (out.passFlags & STORING) {
        for (uint32_t i = 0; i < count; ++i)
            VisTake(out, users[i], false, (users[i] & GR_OCCLUSION_USER_REFLECTION) != 0);
        return;
    }
    // Reflection items are found only while they are stored.
    TArray<uintptr_t>& second = *out.second;
    const uint32_t at = second.Count();
    second.SetCount(at + count);
    if (count)
        std::memcpy(second.Data() + at, users, count * sizeof(uintptr_t));
    out.visibleCount += count;
}

void VisFlush(VisWalker& w) {
    IGrDeviceQueueComputeVisible(w.computes, w.computeCount, w.startPump);
    VisCollector& out = w.out;
    CCriticalSectionScope scope(*out.lock);
    VisTakeBlock(out, w.items, w.itemCount);
    out.computeCount += w.computeCount;
    out.duplicateCount += w.duplicates;
    w.itemCount = w.computeCount = w.duplicates = 0;
}

void VisFoundItem(VisWalker& w, uintptr_t user) {
    if (w.itemCount == VIS_BLOCK)
        VisFlush(w);
    w.items[w.itemCount++] = user;
}

void VisFoundCompute(VisWalker& w, void* compute) {
    if (w.computeCount == VIS_BLOCK)
        VisFlush(w);
    w.computes[w.computeCount++] = compute;
}

// The items of a prop's model that the camera sees: geosets at once, the
// others when their box (z negated, as the kit keeps boxes) passes the test.
TArray<GrRenderItemBox> s_visPropItems{64};

void VisTakeProp(VisCollector& out, void* model, uint32_t frameStamp) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    if (!hooks.modelOcclusionItems)
        return;
    s_visPropItems.SetCount(0);
    hooks.modelOcclusionItems(model, out.camera, frameStamp, out.passFlags, &s_visPropItems);
    for (const GrRenderItemBox& entry : s_visPropItems) {
        GrRenderItem* item = entry.item;
        if (!item || item->cameraMask >= 0)
            continue;
        const float min[3] = {entry.min[0], entry.min[1], -entry.max[2]};
        const float max[3] = {entry.max[0], entry.max[1], -entry.min[2]};
        if (entry.user &&
            (item->geometryKind == DDI_ID_GEOSET || s_umbraKit->boxVisible(out.test, min, max, false)))
            VisTake(out, entry.user, true, false);
    }
}

// The tome's visible props: their models' items (main thread, through the
// scene, which makes the items).
void VisTomeProps(VisCollector& out, const uint32_t* handles, uint32_t count, uint32_t frameStamp) {
    void* const scene = VisCameraScene(out.camera);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = handles[i];
        if ((handle >> GR_OCCLUSION_TYPE_SHIFT & 0xF) != GR_OCCLUSION_PROP)
            continue;
        const uintptr_t user = IGrOcclusionGetUser(handle);
        if (!user || (user & GR_OCCLUSION_USER_COMPUTE) || (scene && IGrOcclusionGetScene(handle) != scene))
            continue;
        VisTakeProp(out, reinterpret_cast<void*>(user), frameStamp);
    }
}

// The tome's other visible static objects: render items taken at once,
// static water's compute queued once per pass. Before any job of the
// collector runs: its lists are the caller's alone.
void VisTomeStatic(VisWalker& w, const uint32_t* handles, uint32_t count) {
    VisCollector& out = w.out;
    void* const scene = VisCameraScene(out.camera);
    bool waterQueued = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t handle = handles[i];
        const uint32_t type = (handle >> GR_OCCLUSION_TYPE_SHIFT) & 0xF;
        const uintptr_t user = IGrOcclusionGetUser(handle);
        if (!user || type == GR_OCCLUSION_PROP || (scene && IGrOcclusionGetScene(handle) != scene))
            continue;
        if (type == GR_OCCLUSION_STATIC_WATER && !(out.passFlags & VIS_PASS_STATIC_AS_ITEMS)) {
            ASSERTMSG(user & GR_OCCLUSION_USER_COMPUTE, "COMPUTE_PTR_CHECK(user)");
            if (!(user & GR_OCCLUSION_USER_COMPUTE) || waterQueued)
                continue;
            waterQueued = true;
            VisFoundCompute(w, reinterpret_cast<void*>(user & ~GR_OCCLUSION_USER_COMPUTE));
            continue;
        }
        if (user & GR_OCCLUSION_USER_COMPUTE)
            continue;
        VisTake(out, user & ~GR_OCCLUSION_USER_REFLECTION, true, false);
    }
}

// Visited bytes of the dynamic objects by handle index, cleared at the
// start of a camera render's cell walk: an object lying in several cells is
// tested once as an ordinary item (bit 0) and once as a reflection item
// (bit 1). The contexts' walks share words with one bit per context.
TArray<uint8_t> s_visVisited{64};
TArray<uint32_t> s_visContextVisited{64};
TArray<GrOcclusionCell*> s_visCells{64};
CCriticalSection s_visLock;
constexpr uint8_t VIS_VISITED_ITEM = 0x1;
constexpr uint8_t VIS_VISITED_REFLECTION = 0x2;
constexpr uint32_t VIS_CONTEXT_BITS = 32;
// The cells are walked one by one when the handles they hold number fewer
// than this share of all dynamic objects.
constexpr float VIS_CELL_WALK_SHARE = 0.35f;

// What a walk tests each dynamic object with, copied out of its collector
// so that it stays in registers across the kit's calls.
struct VisTests {
    explicit VisTests(const VisCollector& out)
        : boxVisible(s_umbraKit->boxVisible),
          test(out.test),
          sceneHasUser(out.sceneHasUser),
          camera(out.camera),
          stamp(out.stamp),
          reflections((out.passFlags & GR_RENDER_VIS_STORE_REFLECTIONS) != 0) {}
    bool (*const boxVisible)(const void* test, const float min[3], const float max[3], bool secondTest);
    const void* const test;
    bool (*const sceneHasUser)(GrCamera* camera, uintptr_t user);
    GrCamera* const camera;
    const uint32_t stamp;
    const bool reflections;
};

// One dynamic object against the query's tests. firstVisit(reflection)
// answers whether an item is met for the first time in this walk (it may
// lie in several cells).
template <class FirstVisit>
inline void VisTestObject(VisWalker& w, const VisTests& t, uintptr_t user, const GrOcclusionBox& box,
                          FirstVisit&& firstVisit) {
    // Only the objects of the camera's scene count.
    if (t.sceneHasUser && !t.sceneHasUser(t.camera, user))
        return;
    if (user & GR_OCCLUSION_USER_COMPUTE) {
        if (t.boxVisible(t.test, box.min, box.max, false))
            VisFoundCompute(w, reinterpret_cast<void*>(user & ~GR_OCCLUSION_USER_COMPUTE));
        return;
    }
    const bool reflection = (user & GR_OCCLUSION_USER_REFLECTION) != 0;
    const GrOcclusionItemUser* item = GrOcclusionUserItem(user);
    // Items the pass may cull, of this camera, once.
    const int32_t mask = static_cast<int32_t>(item->state);
    if (mask >= 0 || !(static_cast<uint32_t>(mask) & t.stamp) || !firstVisit(reflection))
        return;
    bool take;
    if (item->drawFlags & GR_OCCLUSION_ALWAYS_VISIBLE) {
        take = true;
    } else if (!reflection) {
        take = t.boxVisible(t.test, box.min, box.max, false);
    } else {
        // Mirrored below the water: z negated; a box wholly behind is out.
        const float mirroredMin[3] = {box.min[0], box.min[1], -box.max[2]};
        const float mirroredMax[3] = {box.max[0], box.max[1], -box.min[2]};
        take = t.reflections && mirroredMax[2] >= 0 && t.boxVisible(t.test, mirroredMin, mirroredMax, true);
    }
    if (take)
        VisFoundItem(w, user);
}

void VisWalkRange(VisWalker& w, const GrOcclusionSlot* slots, uint32_t begin, uint32_t end) {
    const VisTests tests(w.out);
    for (uint32_t i = begin; i < end; ++i) {
        const GrOcclusionSlot& slot = slots[i];
        if (slot.user)
            VisTestObject(w, tests, slot.user, slot.box, [](bool) { return true; });
    }
}

struct VisRangeJob {
    VisCollector* out;
    const GrOcclusionSlot* slots;
    uint32_t begin;
    uint32_t end;
};

void VisRangeJobProc(JmJob* job) {
    const VisRangeJob& range = *job->Data<VisRangeJob>();
    VisWalker w(*range.out, false);
    VisWalkRange(w, range.slots, range.begin, range.end);
    VisFlush(w);
}

// A job of priority 2 in the group, its record kept for freeing (under the
// collector's lock: jobs add jobs).
template <class Data>
void VisAddJob(JmGroup* group, TArray<JmJob*>& jobs, CCriticalSection& lock, JmJobProc proc, const Data& data) {
    JmJob* job = JmJobAlloc();
    JmJobReset(job, proc, VIS_JOB_PRIORITY);
    *job->Data<Data>() = data;
    {
        CCriticalSectionScope scope(lock);
        jobs.Add(job);
    }
    JmGroupAddJob(group, job);
}

void VisFreeJobs(TArray<JmJob*>& jobs) {
    for (JmJob* job : jobs)
        JmJobFree(job);
    jobs.SetCount(0);
}

// Every dynamic object tested: the first range on this thread, each
// further range a job of the group (with a group; else all here).
void VisWalkEvery(VisWalker& w, JmGroup* group, TArray<JmJob*>& jobs) {
    uint32_t count = 0;
    const GrOcclusionSlot* slots = IGrOcclusionGetDynamicSlots(&count);
    if (!group) {
        VisWalkRange(w, slots, 0, count);
        return;
    }
    for (uint32_t begin = VIS_BLOCK; begin < count; begin += VIS_BLOCK)
        VisAddJob(group, jobs, *w.out.lock, VisRangeJobProc,
                  VisRangeJob{&w.out, slots, begin, std::min(begin + VIS_BLOCK, count)});
    VisWalkRange(w, slots, 0, std::min(count, VIS_BLOCK));
}

// The grid cells the query's frustum sees (appended to cells); false when
// the kit gives no frustum.
bool VisCollectCells(const VisCollector& out, TArray<GrOcclusionCell*>* cells) {
    float planes[6][4];
    uint32_t planeCount = 0;
    float viewMin[2], viewMax[2];
    if (!s_umbraKit->testFrustum || !s_umbraKit->testFrustum(out.test, planes, &planeCount, viewMin, viewMax))
        return false;
    IGrOcclusionCollectCells(planes, planeCount < 6 ? planeCount : 6, viewMin, viewMax, out.passFlags, cells);
    return true;
}

bool VisFewInCells(const TArray<GrOcclusionCell*>& cells, uint32_t dynamicCount) {
    uint32_t inCells = 0;
    for (const GrOcclusionCell* cell : cells)
        inCells += cell->handles.Count();
    return static_cast<float>(inCells) < VIS_CELL_WALK_SHARE * static_cast<float>(dynamicCount);
}

// The camera render's cell walk (this thread), each object once.
void VisWalkCells(VisWalker& w, const TArray<GrOcclusionCell*>& cells) {
    const VisTests tests(w.out);
    const uint32_t handles = IGrOcclusionGetHandleCount();
    s_visVisited.SetCount(handles);
    if (handles)
        std::memset(s_visVisited.Data(), 0, handles);
    for (const GrOcclusionCell* cell : cells) {
        for (const uint32_t handle : cell->handles) {
            const GrOcclusionSlot* slot = IGrOcclusionGetDynamicSlot(handle);
            if (!slot || !slot->user)
                continue;
            uint8_t& visited = s_visVisited[handle & GR_OCCLUSION_INDEX_MASK];
            VisTestObject(w, tests, slot->user, slot->box, [&](bool reflection) {
                const uint8_t bit = reflection ? VIS_VISITED_REFLECTION : VIS_VISITED_ITEM;
                if (visited & bit) {
                    ++w.duplicates;
                    return false;
                }
                visited |= bit;
                return true;
            });
        }
    }
}

// The dynamic objects of the occlusion manager against the query's tests,
// for a camera render: those of the cells the camera sees while they hold
// few objects, else all of them, in ranges on the job manager.
void VisTomeDynamic(VisCollector& out) {
    out.sceneHasUser = GrDeviceGetSceneHooks().cameraSceneHasUser;
    VisWalker w(out, true);
    s_visCells.SetCount(0);
    if (VisCollectCells(out, &s_visCells) && VisFewInCells(s_visCells, IGrOcclusionGetDynamicCount())) {
        VisWalkCells(w, s_visCells);
        VisFlush(w);
        return;
    }
    static TArray<JmJob*> s_jobs{64};
    JmGroup* group = IGrOcclusionGetDynamicCount() > VIS_BLOCK && JmGetThreadCount() ? JmGroupCreate() : nullptr;
    VisWalkEvery(w, group, s_jobs);
    VisFlush(w);
    if (!group)
        return;
    JmGroupWaitAndFree(group);
    VisFreeJobs(s_jobs);
    // The jobs' compute objects wait in the queues for the pump.
    if (out.computeCount)
        IGrDeviceRequestComputePump();
}

// The map's precomputed visibility: the tome's visible static objects, then
// the dynamic objects, then both draw lists.
void VisResolveByTome(GrCamera* camera) {
    s_visPass.firstDrawn = false;
    s_drawFirst.SetCount(0);
    s_drawSecond.SetCount(0);
    const uint32_t capacity = s_umbraKit->tomeObjectCount ? s_umbraKit->tomeObjectCount() : 0;
    s_tomeVisible.SetCount(capacity);
    uint32_t count = 0;
    const void* test = nullptr;
    if (s_umbraKit->queryTome(camera, capacity, s_tomeVisible.Data(), &count, &test) != 0) {
        // A failed query draws nothing for this camera.
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        return;
    }
    VisCollector out;
    out.passFlags = s_visPass.passFlags;
    out.clearFlags = s_visPass.clearFlags;
    out.camera = camera;
    out.stamp = VisCameraStamp(camera);
    out.test = test;
    out.first = &s_drawFirst;
    out.second = &s_drawSecond;
    out.storedSource = &s_storedSource;
    out.storedReflections = &s_storedReflections;
    out.lock = &s_visLock;
    const uint32_t visible = count < capacity ? count : capacity;
    // A stamp of the props' own: the scene gathers a model once per stamp.
    VisTomeProps(out, s_tomeVisible.Data(), visible, ++s_visPass.device->m_frameStamp);
    {
        VisWalker w(out, true);
        VisTomeStatic(w, s_tomeVisible.Data(), visible);
        VisFlush(w);
    }
    VisTomeDynamic(out);
    // Drawing: the first list, the clear between, compute, the second.
    if (!(s_visPass.passFlags & GR_RENDER_VIS_STORE_ONLY))
        VisDrawFirst();
    else
        s_drawFirst.SetCount(0);
    VisCheckGroupsEmpty();
    VisClearBetweenLists();
    IGrDeviceRunCompute(s_visPass.passFlags);
    if (!(s_visPass.passFlags & GR_RENDER_VIS_STORE_ONLY)) {
        VisAdvanceStamp();
        VisQueue(s_visPass.camera, s_visPass.device->m_frameStamp, s_visPass.passFlags, s_drawSecond);
        IGrDeviceRenderGroups(s_visPass.device, s_visPass.passFlags);
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    }
    s_drawSecond.SetCount(0);
}

bool VisUseTome() {
    return s_umbraKit && s_umbraKit->queryTome && s_umbraKit->boxVisible &&
           GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_CPU, false) != 0 && IGrOcclusionStaticOcclusionIsReady();
}

void VisResolve(GrCamera* camera) {
    const uint32_t passFlags = s_visPass.passFlags;
    // The scene once per camera, before the resolve (it may move models): a
    // camera whose stamp holds bit 1 does not prepare it.
    if ((passFlags & GR_PASS_PREPARE_SCENE) && !(VisCameraStamp(camera) & VIS_STAMP_SCENE_PREPARED))
        GR_HOOK(GrDeviceGetSceneHooks(), cameraPrepareScene, camera, passFlags);
    ++s_resolving;
    if (passFlags & GR_RENDER_VIS_STORE_SOURCE)
        s_storedSource.SetCount(0);
    if (passFlags & GR_RENDER_VIS_STORE_REFLECTIONS)
        s_storedReflections.SetCount(0);
    if (passFlags & GR_PASS_COLLECT_DEBUG_LINES) {
        s_debugLines.SetCount(0);
        s_visPass.haveMatrices = false;
    }
    IGrDeviceBeginComputePump(passFlags);
    if (VisUseTome())
        VisResolveByTome(camera);
    else if (s_umbraKit && s_umbraKit->resolveCamera)
        s_umbraKit->resolveCamera(camera, IGrDeviceUmbraCommand);  // nothing without a kit camera
    else
        VisResolveByScene(camera);
    IGrDeviceStopComputePump();
    s_drawFirst.SetCount(0);
    s_drawSecond.SetCount(0);
    --s_resolving;
}

void VisDrawDebugLines() {
    if (!(s_visPass.passFlags & GR_PASS_DRAW_DEBUG_LINES) ||
        GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_QUERIES, false) <= 1 || !s_debugLines.Count())
        return;
    IDx9* ddi = DdiGetInterface();
    if (!ddi)
        return;
    if (s_visPass.haveMatrices)
        ddi->SetLineTransform(s_visPass.view, s_visPass.projection);
    ddi->DrawLines(s_debugLines.Count() / 2, s_debugLines.Data());
}

}  // namespace

// ---- The multi-camera path ------------------------------------------------------------

namespace {

struct VisContextJob {
    GrVisContext* context;
};

// A context's tome query (any thread): the visible objects, or failed.
void VisContextQuery(GrVisContext* context) {
    const uint32_t capacity = s_umbraKit->tomeObjectCount ? s_umbraKit->tomeObjectCount() : 0;
    context->m_tomeVisible.SetCount(capacity);
    uint32_t count = 0;
    context->m_failed =
        s_umbraKit->queryTome(context->m_camera, capacity, context->m_tomeVisible.Data(), &count, &context->m_test) != 0;
    context->m_tomeVisibleCount = count < capacity ? count : capacity;
}

void VisContextQueryJob(JmJob* job) { VisContextQuery(job->Data<VisContextJob>()->context); }

// Runs one step for every context: the first on this thread, the others as
// jobs of one group (on this thread too when the manager is not running).
void VisContextsRun(uint32_t count, GrVisContext* const* contexts, void (*step)(GrVisContext*), JmJobProc proc) {
    static TArray<JmJob*> s_jobs{64};
    JmGroup* group = count > 1 && JmGetThreadCount() ? JmGroupCreate() : nullptr;
    for (uint32_t i = 1; i < count; ++i) {
        if (!group)
            step(contexts[i]);
        else
            VisAddJob(group, s_jobs, s_visLock, proc, VisContextJob{contexts[i]});
    }
    step(contexts[0]);
    if (!group)
        return;
    JmGroupWaitAndFree(group);
    VisFreeJobs(s_jobs);
}

// The collector of a context's resolve: its own lists and lock; contexts
// store nothing.
VisCollector VisContextCollector(GrVisContext* context) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    VisCollector out;
    out.passFlags = context->m_flags | GR_PASS_VISIBILITY;
    out.clearFlags = context->m_clearFlags;
    out.camera = context->m_camera;
    out.stamp = VisCameraStamp(context->m_camera);
    out.sceneHasUser = hooks.cameraSceneHasUser;
    out.test = context->m_test;
    out.first = &context->m_first;
    out.second = &context->m_second;
    out.lock = &context->m_lock;
    return out;
}

// A context's walk: its collector, its visited bit and the group its jobs
// join (null: everything on this thread).
struct VisContextWalk {
    VisCollector* out;
    GrVisContext* context;
    JmGroup* group;
    uint32_t bit;
};

struct VisCellJob {
    VisContextWalk walk;
    const GrOcclusionCell* cell;
};

// One grid cell of a context (any thread): each object tested unless the
// context's bit shows another cell tested it.
void VisContextWalkCell(const VisContextWalk& walk, const GrOcclusionCell* cell) {
    VisWalker w(*walk.out, false);
    const VisTests tests(w.out);
    for (const uint32_t handle : cell->handles) {
        const GrOcclusionSlot* slot = IGrOcclusionGetDynamicSlot(handle);
        const uint32_t index = handle & GR_OCCLUSION_INDEX_MASK;
        if (!slot || !slot->user || index >= s_visContextVisited.Count())
            continue;
        uint32_t* visited = &s_visContextVisited[index];
        VisTestObject(w, tests, slot->user, slot->box, [&](bool) {
            if (AtomicOr(visited, walk.bit) & walk.bit) {
                ++w.duplicates;
                return false;
            }
            return true;
        });
    }
    VisFlush(w);
}

void VisCellJobProc(JmJob* job) {
    const VisCellJob& data = *job->Data<VisCellJob>();
    VisContextWalkCell(data.walk, data.cell);
}

// A context's objects (any thread): the tome's static objects, then one job
// per grid cell its camera sees (every object in ranges when the kit gives
// no frustum). Compute objects are only queued; the main thread runs them.
void VisContextWalkObjects(const VisContextWalk& walk) {
    GrVisContext* context = walk.context;
    VisWalker w(*walk.out, false);
    // No cell job of this context runs yet: its lists are this job's.
    VisTomeStatic(w, context->m_tomeVisible.Data(), context->m_tomeVisibleCount);
    context->m_cells.SetCount(0);
    if (!VisCollectCells(*walk.out, &context->m_cells)) {
        VisWalkEvery(w, walk.group, context->m_jobs);
        VisFlush(w);
        return;
    }
    VisFlush(w);
    for (const GrOcclusionCell* cell : context->m_cells) {
        if (walk.group)
            VisAddJob(walk.group, context->m_jobs, context->m_lock, VisCellJobProc, VisCellJob{walk, cell});
        else
            VisContextWalkCell(walk, cell);
    }
}

void VisContextWalkJob(JmJob* job) { VisContextWalkObjects(*job->Data<VisContextWalk>()); }

// The contexts' objects, VIS_CONTEXT_BITS contexts at a time (one visited
// bit each): a walk job per context that did not fail, adding cell jobs to
// the same group; the call waits for them all.
void VisContextsWalk(uint32_t count, GrVisContext* const* contexts, TArray<VisCollector>& collectors) {
    const uint32_t handles = IGrOcclusionGetHandleCount();
    s_visContextVisited.SetCount(handles);
    for (uint32_t base = 0; base < count; base += VIS_CONTEXT_BITS) {
        if (handles)
            std::memset(s_visContextVisited.Data(), 0, handles * sizeof(uint32_t));
        JmGroup* group = JmGetThreadCount() ? JmGroupCreate() : nullptr;
        const uint32_t end = std::min(count, base + VIS_CONTEXT_BITS);
        for (uint32_t i = base; i < end; ++i) {
            if (contexts[i]->m_failed)
                continue;
            const VisContextWalk walk{&collectors[i], contexts[i], group, 1u << (i - base)};
            if (group)
                VisAddJob(group, contexts[i]->m_jobs, contexts[i]->m_lock, VisContextWalkJob, walk);
            else
                VisContextWalkObjects(walk);
        }
        if (!group)
            continue;
        JmGroupWaitAndFree(group);
        for (uint32_t i = base; i < end; ++i)
            VisFreeJobs(contexts[i]->m_jobs);
    }
}

// A context's counts into the device statistics by its pass kind: shadow
// (0x100), normal, specular and depth (0x80) or spot light (0x600000).
void VisContextStatistics(const GrVisContext* context) {
    static constexpr struct {
        uint32_t flags;
        unsigned visible;
        unsigned duplicates;
    } KINDS[] = {
        {0x100, GR_COUNTER_VIS_SHADOW, GR_COUNTER_VIS_SHADOW_DUPLICATES},
        {0x80, GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH, GR_COUNTER_VIS_NORMAL_SPECULAR_DEPTH_DUPLICATES},
        {0x600000, GR_COUNTER_VIS_SPOT_LIGHT, GR_COUNTER_VIS_SPOT_LIGHT_DUPLICATES},
    };
    for (const auto& kind : KINDS) {
        if (!(context->m_flags & kind.flags))
            continue;
        GrPerfAddCounter(kind.visible, context->m_visibleCount);
        GrPerfAddCounter(kind.duplicates, context->m_duplicateCount);
        GrPerfAddCounter(GR_COUNTER_VIS_COMPUTE, context->m_computeCount);
        return;
    }
}

void VisContextDraw(CGrDevice* device, GrVisContext* context) {
    const uint32_t passFlags = context->m_flags | GR_PASS_VISIBILITY;
    if (!context->m_failed) {
        IGrDeviceSetCameraStamp(++device->m_frameStamp);
        VisQueueFirst(context->m_camera, device->m_frameStamp, passFlags, context->m_clearFlags, context->m_first,
                      context->m_second);
        device->BeginSubFrame();
        IGrDeviceRenderGroups(device, passFlags);
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        if (context->m_clearFlags & VIS_CLEAR_BETWEEN_LISTS) {
            const uint32_t zero = 0;
            GrDeviceClear(VIS_CLEAR_DEPTH_STENCIL, &zero);
        }
        IGrDeviceSetCameraStamp(++device->m_frameStamp);
        VisQueue(context->m_camera, device->m_frameStamp, passFlags, context->m_second);
        IGrDeviceRenderGroups(device, passFlags);
        IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
        device->EndSubFrame();
    }
    context->m_first.SetCount(0);
    context->m_second.SetCount(0);
}

}  // namespace

void IGrDeviceRenderVisContexts(uint32_t count, void* const* contexts) {
    ASSERTMSG(count, "renderContextCount");
    auto* const* list = reinterpret_cast<GrVisContext* const*>(contexts);
    if (!count || !VisUseTome()) {
        for (uint32_t i = 0; i < count; ++i)
            GrDeviceRenderCamera(list[i]->m_camera, list[i]->m_flags);
        IGrDeviceUmbraFlushOps();
        return;
    }
    CGrDevice* device = IGrDeviceGet();
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    IGrDeviceBeginComputePump(0);
    if (s_umbraKit->setOptions)
        s_umbraKit->setOptions(
            VIS_OPTION_MASK, IGrDeviceUmbraOptionBits(GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_QUERIES, false)));
    for (uint32_t i = count; i-- > 0;) {
        GrVisContext* context = list[i];
        context->m_clearFlags = device->m_debugMode == 2 ? VIS_CLEAR_DEPTH_STENCIL : 0;
        GR_HOOK(hooks, cameraPrepareOcclusion, context->m_camera, VisProjectionMode(context->m_flags));
        context->m_first.SetCount(0);
        context->m_second.SetCount(0);
        context->m_failed = false;
        context->m_visibleCount = context->m_duplicateCount = context->m_computeCount = 0;
        if (context->m_flags & GR_PASS_PREPARE_SCENE)
            GR_HOOK(hooks, cameraPrepareScene, context->m_camera, context->m_flags | GR_PASS_VISIBILITY);
        ASSERTMSG(!hooks.cameraHasOcclusion || hooks.cameraHasOcclusion(context->m_camera), "umbraCamera");
    }
    // Raised once every scene is prepared: preparing may move models, which
    // must not happen while a camera resolves.
    s_resolving += count;
    VisContextsRun(count, list, VisContextQuery, VisContextQueryJob);
    TArray<VisCollector> collectors{64};
    collectors.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        collectors[i] = VisContextCollector(list[i]);
        // Props' items are the scene's to make, on this thread, each
        // context's under a stamp of its own (the scene gathers a model once
        // per stamp).
        if (!list[i]->m_failed)
            VisTomeProps(collectors[i], list[i]->m_tomeVisible.Data(), list[i]->m_tomeVisibleCount,
                         ++device->m_frameStamp);
    }
    VisContextsWalk(count, list, collectors);
    for (uint32_t i = 0; i < count; ++i) {
        GrVisContext* context = list[i];
        context->m_visibleCount = collectors[i].visibleCount;
        context->m_duplicateCount = collectors[i].duplicateCount;
        context->m_computeCount = collectors[i].computeCount;
        VisContextDraw(device, context);
        --s_resolving;
        VisContextStatistics(context);
        IGrDeviceUmbraFlushOps();
    }
    IGrDeviceStopComputePump();
    IGrDeviceRunCompute(0);
}

void GrDeviceSetUmbraKit(const GrUmbraKit* kit) { s_umbraKit = kit; }

const GrUmbraKit* IGrDeviceGetUmbraKit() { return s_umbraKit; }

void IGrDeviceUmbraCollectDynamic(const void* test, uint32_t passFlags, TArray<uintptr_t>* out) {
    ASSERTMSG(s_umbraKit && s_umbraKit->boxVisible, "s_umbraKit");
    if (!s_umbraKit || !s_umbraKit->boxVisible)
        return;
    VisCollector collector;
    collector.passFlags = passFlags | GR_PASS_VISIBILITY;
    collector.test = test;
    collector.first = out;
    collector.second = out;
    collector.lock = &s_visLock;
    VisTomeDynamic(collector);
}

void IGrDeviceUmbraCommand(const GrUmbraCommand& command) {
    if (!s_resolving || !s_visPass.device)
        return;
    VisHandleCommand(command);
}

uint32_t IGrDeviceUmbraOptionBits(int32_t occlusionMode) {
    switch (occlusionMode) {
        case 0:
        case 1:
        case 2:
            return 0;
        case 4:
            return 8;
        case 5:
            return 4;
        case 6:
            return 16;
        default:
            return 2;
    }
}

const DdiLineVertex* IGrDeviceUmbraGetDebugLines(uint32_t* count) {
    *count = s_debugLines.Count();
    return s_debugLines.Data();
}

bool IGrDeviceUmbraIsResolving() { return s_resolving != 0; }

const TArray<uintptr_t>& IGrDeviceGetStoredVisible(bool reflections) {
    return reflections ? s_storedReflections : s_storedSource;
}

void IGrDeviceClearStoredVisible() {
    s_storedSource.SetCount(0);
    s_storedReflections.SetCount(0);
}

void IGrDeviceForgetStoredVisible(uintptr_t user) {
    const GrOcclusionItemUser* item = GrOcclusionUserItem(user);
    for (TArray<uintptr_t>* list : {&s_storedSource, &s_storedReflections}) {
        for (unsigned i = list->Count(); i-- > 0;)
            if (GrOcclusionUserItem((*list)[i]) == item)
                list->RemoveAt(i);
    }
}

void IGrDeviceRenderCameraVisible(CGrDevice* device, GrCamera* camera, uint32_t passFlags, GrTexture* scene,
                                  GrTexture* copySource, GrTexture* copyTarget) {
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    if (IGrDeviceComputeIsSingleThreaded())
        IGrDeviceEmptyComputeQueues();
    if (s_umbraKit && s_umbraKit->setOptions)
        s_umbraKit->setOptions(
            VIS_OPTION_MASK, IGrDeviceUmbraOptionBits(GrDeviceGetMetricValue(GR_METRIC_OCCLUSION_QUERIES, false)));
    GR_HOOK(hooks, cameraPrepareOcclusion, camera, VisProjectionMode(passFlags));
    IGrDeviceSetPassTextures(scene, copySource, copyTarget);
    s_visPass = {};
    s_visPass.device = device;
    s_visPass.camera = camera;
    s_visPass.passFlags = passFlags | GR_PASS_VISIBILITY;
    s_visPass.stamp = VisCameraStamp(camera);
    s_visPass.clearFlags = device->m_debugMode == 2 ? VIS_CLEAR_DEPTH_STENCIL : 0;
    device->BeginSubFrame();
    IGrDeviceEmptyGroups(IGrDeviceGetSortGroups());
    if (passFlags & GR_RENDER_VIS_LOAD_SOURCE)
        VisDrawStored(s_storedSource);
    else if (passFlags & GR_RENDER_VIS_LOAD_REFLECTIONS)
        VisDrawStored(s_storedReflections);
    else
        VisResolve(camera);
    VisDrawDebugLines();
    // Kit object changes made while the camera was resolved apply now.
    IGrDeviceUmbraFlushOps();
    IGrDeviceRunCompute(s_visPass.passFlags);
    VisCheckGroupsEmpty();
    s_visPass.device = nullptr;
}
