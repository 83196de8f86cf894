// Model debug visualisation. A model with debug flags owns a visualiser that
// gathers coloured lines of its skeletons and bounds into two module-wide
// line lists each time it updates, and hands them to the render side. A
// visualiser joins the pending list when its model's pose is computed and is
// updated by the frame sync; one destroyed in between leaves the list first.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"

struct ModelDebugVis {
    CModel* model;
    uint32_t flags = 0;
    int32_t value = 0;
    TArray<KitWorldPose*> layerPoses{64};
};

namespace {

constexpr uint32_t DEBUGVIS_BOUNDS = 0x020;
constexpr uint32_t DEBUGVIS_SKELETON = 0x100;
constexpr uint32_t DEBUGVIS_LAYER_SKELETONS = 0x200;
constexpr uint32_t DEBUGVIS_LABELLED = 0x400;
constexpr uint32_t DEBUGVIS_READY_FLAGS = 2;
constexpr uint32_t DEBUGVIS_RENDER_BOX_COLOUR = 0x60FFAFAFu;
constexpr uint32_t DEBUGVIS_BOUNDS_COLOUR = 0x40FFFFFFu;
constexpr uint32_t DEBUGVIS_SKELETON_COLOURS[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

struct DebugVisBox {
    Coord3f minimum;
    Coord3f maximum;
    bool empty = true;
};

CCriticalSection s_debugVisPendingLock;  // poses are computed on job workers
TArray<ModelDebugVis*> s_debugVisPending;
TArray<CModel*> s_debugVisLabelled;
TArray<ModelDebugLineVertex> s_debugVisLines[MODEL_DEBUG_LINE_SETS];
DebugVisBox s_debugVisBoxes[MODEL_DEBUG_LINE_SETS];

template <class T>
void DebugVisRemove(TArray<T>* list, T item) {
    for (uint32_t i = list->Count(); i-- > 0;)
        if ((*list)[i] == item)
            list->RemoveAt(i);
}

void DebugVisAddPoint(uint32_t set, const Coord3f& p) {
    DebugVisBox& box = s_debugVisBoxes[set];
    if (box.empty) {
        box = {p, p, false};
        return;
    }
    box.minimum = {std::min(box.minimum.x, p.x), std::min(box.minimum.y, p.y), std::min(box.minimum.z, p.z)};
    box.maximum = {std::max(box.maximum.x, p.x), std::max(box.maximum.y, p.y), std::max(box.maximum.z, p.z)};
}

void DebugVisLine(uint32_t set, const Coord3f& a, const Coord3f& b, uint32_t colour) {
    s_debugVisLines[set].Add({a, colour});
    s_debugVisLines[set].Add({b, colour});
}

// The eight corners join the set's running box; the twelve edges its lines.
void DebugVisBoxLines(uint32_t set, const Coord3f& lo, const Coord3f& hi, uint32_t colour) {
    Coord3f corners[8];
    for (int i = 0; i < 8; ++i) {
        corners[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        DebugVisAddPoint(set, corners[i]);
    }
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit))
                DebugVisLine(set, corners[i], corners[i | bit], colour);
}

Coord3f DebugVisBonePosition(const KitWorldPose& pose, uint32_t bone) {
    const float* m = pose.world[bone].m;
    return {m[12], m[13], m[14]};
}

// A line from every bone to its parent.
void DebugVisSkeleton(const CKitSkeleton& skeleton, const KitWorldPose& pose, uint32_t colour) {
    const uint32_t bones = std::min(skeleton.BoneCount(), pose.boneCount);
    for (uint32_t i = 0; i < bones; ++i) {
        const int32_t parent = skeleton.BoneParent(i);
        if (parent < 0 || static_cast<uint32_t>(parent) >= bones)
            continue;
        const Coord3f a = DebugVisBonePosition(pose, i), b = DebugVisBonePosition(pose, static_cast<uint32_t>(parent));
        DebugVisAddPoint(MODEL_DEBUG_LINES_SKELETONS, a);
        DebugVisAddPoint(MODEL_DEBUG_LINES_SKELETONS, b);
        DebugVisLine(MODEL_DEBUG_LINES_SKELETONS, a, b, colour);
    }
}

void DebugVisResizeLayerPoses(ModelDebugVis* vis) {
    const CModel* model = vis->model;
    const uint32_t layers = model->m_animc ? model->m_animc->layers.Count() : 0;
    const uint32_t bones = model->m_skeleton ? model->m_skeleton->BoneCount() : 0;
    while (vis->layerPoses.Count() > layers)
        KitWorldPoseFree(vis->layerPoses.Pop());
    while (vis->layerPoses.Count() < layers)
        vis->layerPoses.Add(KitWorldPoseCreate(bones));
}

}  // namespace

ModelLooks::~ModelLooks() { ModelDebugVisDestroy(debugVis); }

ModelDebugVis* ModelDebugVisCreate(CModel* model) {
    ASSERTMSG(model, "model");
    return MemNew<ModelDebugVis>(MemCategoryGetModelProgrammer(), model);
}

void ModelDebugVisDestroy(ModelDebugVis* vis) {
    if (!vis)
        return;
    {
        CCriticalSectionScope lock(s_debugVisPendingLock);
        DebugVisRemove(&s_debugVisPending, vis);
    }
    DebugVisRemove(&s_debugVisLabelled, vis->model);
    for (KitWorldPose* pose : vis->layerPoses)
        KitWorldPoseFree(pose);
    MemDelete(vis);
}

void ModelDebugVisApplyFlags(CModel* model, uint32_t flags) {
    ModelDebugVis*& vis = model->m_looks.debugVis;
    if (!flags) {
        ModelDebugVisDestroy(vis);
        vis = nullptr;
        return;
    }
    if (!vis)
        vis = ModelDebugVisCreate(model);
    vis->flags = flags;
    ModelDebugVisUpdate(vis);
}

void ModelDebugVisSetValue(ModelDebugVis* vis, int32_t value) { vis->value = value; }

KitWorldPose* ModelDebugVisGetLayerPose(ModelDebugVis* vis, uint32_t index) {
    return vis && index < vis->layerPoses.Count() ? vis->layerPoses[index] : nullptr;
}

void ModelDebugVisMarkComputed(ModelDebugVis* vis) {
    CCriticalSectionScope lock(s_debugVisPendingLock);
    for (ModelDebugVis* pending : s_debugVisPending)
        if (pending == vis)
            return;
    s_debugVisPending.Add(vis);
}

uint32_t ModelDebugVisPendingCount() {
    CCriticalSectionScope lock(s_debugVisPendingLock);
    return s_debugVisPending.Count();
}

bool ModelDebugVisIsLabelled(const CModel* model) {
    for (const CModel* labelled : s_debugVisLabelled)
        if (labelled == model)
            return true;
    return false;
}

const TArray<ModelDebugLineVertex>& ModelDebugVisLines(uint32_t set) {
    ASSERTMSG(set < MODEL_DEBUG_LINE_SETS, "set < MODEL_DEBUG_LINE_SETS");
    return s_debugVisLines[set];
}

void ModelDebugVisFlushPending() {
    TArray<ModelDebugVis*> pending;
    {
        CCriticalSectionScope lock(s_debugVisPendingLock);
        pending = std::move(s_debugVisPending);
        s_debugVisPending.Clear();
    }
    for (ModelDebugVis* vis : pending)
        ModelDebugVisUpdate(vis);
}

void ModelDebugVisUpdate(ModelDebugVis* vis) {
    CModel* model = vis->model;
    // A model that is not ready keeps what it drew last.
    if (!model->IsReady(DEBUGVIS_READY_FLAGS))
        return;
    if (vis->flags & DEBUGVIS_LAYER_SKELETONS)
        DebugVisResizeLayerPoses(vis);
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set) {
        s_debugVisLines[set].Clear();
        s_debugVisBoxes[set] = {};
    }
    uint32_t skeletons = 0;
    if (model->m_skeleton && (vis->flags & DEBUGVIS_SKELETON) && model->m_worldPose)
        DebugVisSkeleton(*model->m_skeleton, *model->m_worldPose, DEBUGVIS_SKELETON_COLOURS[skeletons++ % 3]);
    if (model->m_skeleton && (vis->flags & DEBUGVIS_LAYER_SKELETONS))
        for (KitWorldPose* pose : vis->layerPoses)
            DebugVisSkeleton(*model->m_skeleton, *pose, DEBUGVIS_SKELETON_COLOURS[skeletons++ % 3]);
    DebugVisRemove(&s_debugVisLabelled, model);
    if (vis->flags & DEBUGVIS_LABELLED)
        s_debugVisLabelled.Add(model);
    IModelScenePort* scene = ModelScenePort();
    if (vis->flags & DEBUGVIS_BOUNDS) {
        Coord3f centre, extents;
        if ((model->m_flags & MODEL_FLAG_HAS_COMPUTE) && scene && model->m_model &&
            scene->ModelGetWorldBox(model->m_model, &centre, &extents))
            DebugVisBoxLines(MODEL_DEBUG_LINES_BOUNDS,
                             {centre.x - extents.x, centre.y - extents.y, centre.z - extents.z},
                             {centre.x + extents.x, centre.y + extents.y, centre.z + extents.z},
                             DEBUGVIS_RENDER_BOX_COLOUR);
        Coord3f lo, hi;
        model->GetBounds(&lo, &hi);
        DebugVisBoxLines(MODEL_DEBUG_LINES_BOUNDS, lo, hi, DEBUGVIS_BOUNDS_COLOUR);
    }
    if (!scene)
        return;
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set) {
        const DebugVisBox& box = s_debugVisBoxes[set];
        const Coord3f zero{0, 0, 0};
        scene->DebugLines(set, s_debugVisLines[set].Data(), s_debugVisLines[set].Count(),
                          box.empty ? zero : box.minimum, box.empty ? zero : box.maximum);
    }
}
