// Model debug visualisation. A model with debug flags owns a visualiser: a
// render model of its own with two line sets, which each update fills from
// two module-wide line lists (skeletons and vertex frames; bounds), and a
// primitive drawer for the collision triangles and the bounding cylinder. A
// visualiser joins the pending list when its model's pose is computed and is
// updated by the frame sync; one destroyed in between leaves the list first.
// Models with flag 0x400 draw their bone labels through one shared text
// drawer once a frame.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"

// Turns a model's debug flags into lines, triangles and text handed to a debug port.
// ModelDebugVisApplyFlags creates, updates or destroys a visualiser directly, while
// ModelDebugVisMarkComputed queues it for ModelDebugVisFlushPending, and both paths end in
// ModelDebugVisUpdate. An update clears the shared line lists and boxes, lets the helpers refill
// them, then passes them to the visualiser's own render model, so they hold one model's data at a
// time. Only the pending list is under the lock, so updates must run one after another. Without a
// port the lists are still filled, but nothing is drawn.
struct ModelDebugVis {
    CModel* model;
    uint32_t flags = 0;
    // Nonzero draws collision triangles opaque and from both sides, zero draws them
    // half-transparent with edges.
    int32_t value = 0;
    // Owned; once resized there is one pose for each animation layer, in layer order, and
    // ModelDebugVisDestroy frees them.
    TArray<KitWorldPose*> layerPoses{64};
    GrModel* renderModel = nullptr;       // referenced
    ModelDebugDrawer* drawer = nullptr;   // owned
    bool updating = false;  // its own animate pass does not queue it again
};

namespace {

constexpr uint32_t DEBUGVIS_COLLISION = 0x008;
constexpr uint32_t DEBUGVIS_CYLINDER = 0x010;
constexpr uint32_t DEBUGVIS_BOUNDS = 0x020;
constexpr uint32_t DEBUGVIS_VERTEX_FRAMES = 0x040;
constexpr uint32_t DEBUGVIS_SKELETON = 0x100;
constexpr uint32_t DEBUGVIS_LAYER_SKELETONS = 0x200;
constexpr uint32_t DEBUGVIS_LABELLED = 0x400;
constexpr uint32_t DEBUGVIS_READY_FLAGS = 2;
constexpr uint32_t DEBUGVIS_RENDER_BOX_COLOUR = 0x60FFAFAFu;
constexpr uint32_t DEBUGVIS_BOUNDS_COLOUR = 0x40FFFFFFu;
constexpr uint32_t DEBUGVIS_SKELETON_COLOURS[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
constexpr uint32_t DEBUGVIS_CYLINDER_COLOUR = 0x40FF0000u;
constexpr uint32_t DEBUGVIS_CYLINDER_SEGMENTS = 32;
constexpr uint32_t DEBUGVIS_EDGE_COLOUR = 0x808080FFu;
// Normal, tangent and bitangent, white at the vertex.
constexpr uint32_t DEBUGVIS_FRAME_COLOURS[3] = {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u};
constexpr uint32_t DEBUGVIS_FRAME_BASE_COLOUR = 0xFFFFFFFFu;
constexpr float DEBUGVIS_FRAME_LENGTH = 0.01f;  // of the bounding cylinder's radius
// Collision surfaces: colours as bytes in memory order; the fourth byte is
// 128 on half-transparent triangles.
constexpr uint8_t DEBUGVIS_SURFACE_COLOURS[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                                    {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};
constexpr uint32_t DEBUGVIS_LABEL_CHARS = 0x4000;
constexpr uint32_t DEBUGVIS_METRIC_WIDTH = 16;
constexpr uint32_t DEBUGVIS_METRIC_HEIGHT = 15;

// While empty is true the corners mean nothing. The flag keeps the origin from being drawn into
// the box of points that all lie far away from it.
struct DebugVisBox {
    Coord3f minimum;
    Coord3f maximum;
    bool empty = true;
};

IModelDebugPort* s_debugPort = nullptr;
IModelTextDrawer* s_debugVisTextDrawer = nullptr;  // shared by every visualiser
// Decides the life of the shared text drawer, which is made when the count leaves zero and
// released when it returns there.
uint32_t s_debugVisCount = 0;
CCriticalSection s_debugVisPendingLock;  // poses are computed on job workers
// Not owned, and each visualiser stands here at most once. Destruction has to take it out, or the
// next flush would update freed memory.
TArray<ModelDebugVis*> s_debugVisPending;
// Not owned, one entry per model; rebuilt for a model on each update and cleared of it when its
// visualiser goes.
TArray<CModel*> s_debugVisLabelled;
// Two vertices make one line. The contents last until the next update of any visualiser.
TArray<ModelDebugLineVertex> s_debugVisLines[MODEL_DEBUG_LINE_SETS];
DebugVisBox s_debugVisBoxes[MODEL_DEBUG_LINE_SETS];

template <class T>
void DebugVisRemove(TArray<T>* list, T item) {
    // Walking from the back means that a removal disturbs only places already visited, so every
    // equal item is found. The test happens before the decrement takes effect, so the unsigned
    // index ends the loop at zero and an empty list is left alone.
    for (uint32_t i = list->Count(); i-- > 0;)
        if ((*list)[i] == item)
            list->RemoveAt(i);
}

void DebugVisAddPoint(uint32_t set, const Coord3f& p) {
    DebugVisBox& box = s_debugVisBoxes[set];
    // The first point becomes both corners; later ones can only widen the box. Points with x of 5
    // and then 2 give a range of 2 to 5, not 0 to 5.
    if (box.empty) {
        box = {p, p, false};
        return;
    }
    box.minimum = {std::min(box.minimum.x, p.x), std::min(box.minimum.y, p.y), std::min(box.minimum.z, p.z)};
    box.maximum = {std::max(box.maximum.x, p.x), std::max(box.maximum.y, p.y), std::max(box.maximum.z, p.z)};
}

void DebugVisLine(uint32_t set, const Coord3f& a, const Coord3f& b, uint32_t colourA, uint32_t colourB) {
    // Adds only the two vertices. The box does not grow here, so callers must also pass both ends
    // to DebugVisAddPoint, or the bounds given to the render model would miss the line.
    s_debugVisLines[set].Add({a, colourA});
    s_debugVisLines[set].Add({b, colourB});
}
void DebugVisLine(uint32_t set, const Coord3f& a, const Coord3f& b, uint32_t colour) {
    DebugVisLine(set, a, b, colour, colour);
}

// A model-space point placed by the model's transform (rows, translation last).
Coord3f DebugVisPlace(const float m[12], const float p[3]) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}
Coord3f DebugVisTurn(const float m[12], const float v[3]) {
    // Elements 3, 7 and 11, the translation, are left out because a direction must not move with
    // the model. Any scale in the rows stays in the result.
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
            m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

uint32_t DebugVisSurfaceColour(uint32_t entry, bool half) {
    uint8_t bytes[4];
    // Copying bytes keeps their order in memory whatever the byte order of the machine. On a
    // little-endian one, entry 0 reads as 0xFF0000FF, and as 0x800000FF when half is set.
    std::memcpy(bytes, DEBUGVIS_SURFACE_COLOURS[entry], 4);
    if (half)
        bytes[3] = 128;
    uint32_t colour;
    std::memcpy(&colour, bytes, 4);
    return colour;
}

// The collision meshes of the geometry file. Collision meshes carry no bone
// of their own: every mesh is placed by the model's transform. The file's
// validation has dropped collision data whose indices run past their
// vertices or surfaces.
void DebugVisCollision(ModelDebugVis* vis) {
    CModel* model = vis->model;
    const CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileCollisionV10* collision = pack ? pack->m_chunkColl : nullptr;
    if (!collision || !s_debugPort || !vis->drawer)
        return;
    for (uint32_t m = 0; m < collision->meshesCount; ++m) {
        const ModelCollisionMeshV10& mesh = collision->meshes[m];
        // Leftover indices that make no whole triangle are dropped: 8 indices give 6, so two
        // triangles.
        const uint32_t indices = mesh.indicesCount - mesh.indicesCount % 3;
        for (uint32_t t = 0; t < indices / 3; ++t) {
            Coord3f p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = DebugVisPlace(model->m_transform, mesh.vertices[mesh.indices[t * 3 + k]].v);
            // Entry 0 is kept for triangles without a surface number; the others cycle through
            // entries 1 to 5. Surface 7 gives 7 % 5 + 1 = 3, and surface 5 gives 1 again.
            const uint32_t entry = t < mesh.surfacesCount ? mesh.surfaces[t] % 5 + 1 : 0;
            if (vis->value) {
                const uint32_t colour = DebugVisSurfaceColour(entry, false);
                s_debugPort->DrawerTriangle(vis->drawer, p[0], p[1], p[2], colour);
                // The same triangle with its last two corners swapped, so it faces the other way
                // too and shows from both sides.
                s_debugPort->DrawerTriangle(vis->drawer, p[0], p[2], p[1], colour);
                continue;
            }
            s_debugPort->DrawerTriangle(vis->drawer, p[0], p[1], p[2], DebugVisSurfaceColour(entry, true));
            // The edges run 0 to 1, 1 to 2 and 2 to 0; the remainder closes the triangle.
            for (int k = 0; k < 3; ++k)
                s_debugPort->DrawerLine(vis->drawer, p[k], p[(k + 1) % 3], DEBUGVIS_EDGE_COLOUR);
        }
    }
}

// From every vertex of the level-0 meshes: its normal and tangent frame, as
// the vertex format has them, placed by the model's transform.
void DebugVisVertexFrames(CModel* model) {
    const CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    if (!geometry)
        return;
    float centre[2], radius, heights[2];
    model->GetBoundingCylinder(centre, &radius, heights);
    // Ties the line length to the size of the model: a radius of 200 gives 2 units, before any
    // scale that the transform adds to the axis.
    const float length = radius * DEBUGVIS_FRAME_LENGTH;
    // Bounded by both the count and the array, since the two are kept apart and the index must be
    // valid in the array.
    for (uint32_t s = 0; s < model->m_submodelCount && s < model->m_submodelData.Count(); ++s) {
        const ModelSubmodel& submodel = model->m_submodelData[s];
        if (submodel.lod != 0 || submodel.meshIndex >= geometry->meshesCount || !geometry->meshes[submodel.meshIndex])
            continue;
        ModelMeshInfo info;
        if (!ModelMeshGetData(*geometry->meshes[submodel.meshIndex], &info) || !(info.fvf & GR_FVF_POSITION))
            continue;
        const uint32_t stride = ModelVertexStride(info.fvf);
        const bool frame = (info.fvf & GR_FVF_TANGENT_FRAME) != 0;
        // The order normal, tangent, bitangent is shared by axes, present, the packed frame and
        // DEBUGVIS_FRAME_COLOURS; change one and the colours no longer match the axes.
        const uint32_t floatBits[3] = {GR_FVF_NORMAL, GR_FVF_TANGENT, GR_FVF_BITANGENT};
        for (uint32_t v = 0; v < info.vertexCount; ++v) {
            const uint8_t* vertex = info.vertices + size_t{v} * stride;
            float position[3];
            // The offset depends on which elements the format holds. Copying the bytes avoids
            // reading floats through a pointer that may not be aligned for them.
            std::memcpy(position, vertex + ModelVertexElementOffset(info.fvf, GR_FVF_POSITION), sizeof(position));
            const Coord3f at = DebugVisPlace(model->m_transform, position);
            float axes[3][3];
            bool present[3] = {};
            for (int k = 0; k < 3; ++k)
                if (info.fvf & floatBits[k]) {
                    std::memcpy(axes[k], vertex + ModelVertexElementOffset(info.fvf, floatBits[k]), sizeof(axes[k]));
                    present[k] = true;
                }
            // Sources are tried in a fixed order: plain floats first, then the compressed normal,
            // then the packed frame, each filling only the axes still absent.
            if (!present[0] && (info.fvf & GR_FVF_NORMAL_COMPRESSED)) {
                uint32_t packed;
                std::memcpy(&packed, vertex + ModelVertexElementOffset(info.fvf, GR_FVF_NORMAL_COMPRESSED), 4);
                ModelUnpackUnitVector(packed, axes[0]);
                present[0] = true;
            }
            if (frame) {
                uint32_t packed[3];
                std::memcpy(packed, vertex + ModelVertexElementOffset(info.fvf, GR_FVF_TANGENT_FRAME), sizeof(packed));
                for (int k = 0; k < 3; ++k)
                    if (!present[k]) {
                        ModelUnpackUnitVector(packed[k], axes[k]);
                        present[k] = true;
                    }
            }
            for (int k = 0; k < 3; ++k) {
                if (!present[k])
                    continue;
                // The axis is turned but not normalised again, so a model scaled by 2 gets frame
                // lines twice as long.
                const Coord3f d = DebugVisTurn(model->m_transform, axes[k]);
                const Coord3f tip{at.x + d.x * length, at.y + d.y * length, at.z + d.z * length};
                DebugVisAddPoint(MODEL_DEBUG_LINES_SKELETONS, at);
                DebugVisAddPoint(MODEL_DEBUG_LINES_SKELETONS, tip);
                DebugVisLine(MODEL_DEBUG_LINES_SKELETONS, at, tip, DEBUGVIS_FRAME_BASE_COLOUR, DEBUGVIS_FRAME_COLOURS[k]);
            }
        }
    }
}

// The eight corners join the set's running box; the twelve edges its lines.
void DebugVisBoxLines(uint32_t set, const Coord3f& lo, const Coord3f& hi, uint32_t colour) {
    Coord3f corners[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index choose the high x, y and z. Corner 5 is binary 101, so it
        // takes hi.x, lo.y and hi.z.
        corners[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        DebugVisAddPoint(set, corners[i]);
    }
    // Two corners share an edge when their indices differ in one bit. Starting only from the
    // corner where that bit is clear gives each edge once: corner 0 starts three edges, corner 7
    // none, twelve in total.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit))
                DebugVisLine(set, corners[i], corners[i | bit], colour);
}

Coord3f DebugVisBonePosition(const KitWorldPose& pose, uint32_t bone) {
    // This matrix holds its translation in elements 12 to 14, unlike the model's transform, which
    // has it in 3, 7 and 11; the two layouts must not be mixed.
    const float* m = pose.world[bone].m;
    return {m[12], m[13], m[14]};
}

// A line from every bone to its parent.
void DebugVisSkeleton(const CKitSkeleton& skeleton, const KitWorldPose& pose, uint32_t colour) {
    // A pose may have been made for a different number of bones than the skeleton has now, so only
    // indices valid in both are read.
    const uint32_t bones = std::min(skeleton.BoneCount(), pose.boneCount);
    for (uint32_t i = 0; i < bones; ++i) {
        const int32_t parent = skeleton.BoneParent(i);
        // A root bone has no line of its own, so a skeleton of a single bone adds no points and
        // leaves the box empty.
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
    // No animation component means no layers, so every pose is freed. Poses that stay keep the
    // bone count they were made with; DebugVisSkeleton allows for that by taking the smaller
    // count.
    const uint32_t layers = model->m_animc ? model->m_animc->layers.Count() : 0;
    const uint32_t bones = model->m_skeleton ? model->m_skeleton->BoneCount() : 0;
    while (vis->layerPoses.Count() > layers)
        KitWorldPoseFree(vis->layerPoses.Pop());
    while (vis->layerPoses.Count() < layers)
        vis->layerPoses.Add(KitWorldPoseCreate(bones));
}

}  // namespace

// The looks own the visualiser; a null one is accepted by ModelDebugVisDestroy.
ModelLooks::~ModelLooks() { ModelDebugVisDestroy(debugVis); }

// Visualisers that already exist are not touched: what they hold was made by the port set at their
// creation, and later calls go to the port set now.
void ModelSetDebugPort(IModelDebugPort* port) { s_debugPort = port; }

// Without a port the visualiser has no render model and no drawer, and later code checks for both.
// The caller owns the result and ends it with ModelDebugVisDestroy.
ModelDebugVis* ModelDebugVisCreate(CModel* model) {
    ASSERTMSG(model, "model");
    ModelDebugVis* vis = MemNew<ModelDebugVis>(MemCategoryGetModelProgrammer(), model);
    if (s_debugPort) {
        vis->renderModel = s_debugPort->DebugModelCreate(MODEL_DEBUG_LINE_SETS);
        vis->drawer = s_debugPort->DrawerCreate();
        if (model->m_scene) {
            if (vis->renderModel)
                s_debugPort->DebugModelSetScene(vis->renderModel, model->m_scene);
            if (vis->drawer)
                s_debugPort->DrawerSetScene(vis->drawer, model->m_scene);
        }
        // Must be tested before the count is raised, since only the first visualiser makes the
        // shared text drawer.
        if (!s_debugVisCount)
            s_debugVisTextDrawer = s_debugPort->TextDrawerCreate();
    }
    ++s_debugVisCount;
    return vis;
}

void ModelDebugVisDestroy(ModelDebugVis* vis) {
    if (!vis)
        return;
    {
        // The lock covers only the removal. It has to come before the delete, because workers
        // compare and add pointers in this list.
        CCriticalSectionScope lock(s_debugVisPendingLock);
        DebugVisRemove(&s_debugVisPending, vis);
    }
    // The model's address is only compared, never read through, so this also works while the model
    // itself is being destroyed.
    DebugVisRemove(&s_debugVisLabelled, vis->model);
    if (s_debugPort) {
        if (vis->drawer)
            s_debugPort->DrawerRelease(vis->drawer);
        if (vis->renderModel)
            s_debugPort->DebugModelRelease(vis->renderModel);
    }
    // The last visualiser takes the text drawer with it; clearing the pointer lets
    // ModelDebugVisDrawLabelled see that there is none.
    if (!--s_debugVisCount && s_debugVisTextDrawer) {
        if (s_debugPort)
            s_debugPort->TextDrawerRelease(s_debugVisTextDrawer);
        s_debugVisTextDrawer = nullptr;
    }
    for (KitWorldPose* pose : vis->layerPoses)
        KitWorldPoseFree(pose);
    MemDelete(vis);
}

void ModelDebugVisApplyFlags(CModel* model, uint32_t flags) {
    // A reference to the pointer in the model's looks, so creating or clearing it here changes
    // what the model holds.
    ModelDebugVis*& vis = model->m_looks.debugVis;
    if (!flags) {
        ModelDebugVisDestroy(vis);
        vis = nullptr;
        return;
    }
    if (!vis)
        vis = ModelDebugVisCreate(model);
    // Set before the update, which reads the flags to choose what to draw. A model that is not
    // ready keeps the new flags, and they take effect at its next update.
    vis->flags = flags;
    ModelDebugVisUpdate(vis);
}

void ModelDebugVisSetValue(ModelDebugVis* vis, int32_t value) {
    // Kept even without a drawer. Nothing is redrawn here; collision triangles change with the
    // next update.
    vis->value = value;
    if (s_debugPort && vis->drawer)
        s_debugPort->DrawerSetValue(vis->drawer, value);
}

// The scene is only passed on and not remembered, so without a port the call has no effect.
void ModelDebugVisSetScene(ModelDebugVis* vis, GrScene* scene) {
    if (!s_debugPort)
        return;
    if (vis->renderModel)
        s_debugPort->DebugModelSetScene(vis->renderModel, scene);
    if (vis->drawer)
        s_debugPort->DrawerSetScene(vis->drawer, scene);
}

KitWorldPose* ModelDebugVisGetLayerPose(ModelDebugVis* vis, uint32_t index) {
    // Null for no visualiser or for a layer past the last resize, such as one added since the
    // latest update; callers must expect it.
    return vis && index < vis->layerPoses.Count() ? vis->layerPoses[index] : nullptr;
}

void ModelDebugVisMarkComputed(ModelDebugVis* vis) {
    if (vis->updating)
        return;
    CCriticalSectionScope lock(s_debugVisPendingLock);
    // A model may be posed more than once before the frame sync. Searching and adding under one
    // lock keeps two workers from both queueing the same visualiser.
    for (ModelDebugVis* pending : s_debugVisPending)
        if (pending == vis)
            return;
    s_debugVisPending.Add(vis);
}

// A snapshot: a worker may queue another visualiser as soon as the lock is released.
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
    // Holds the lines of whichever visualiser was updated last, and the reference shows new
    // contents after the next update.
    return s_debugVisLines[set];
}

void ModelDebugVisFlushPending() {
    TArray<ModelDebugVis*> pending;
    {
        CCriticalSectionScope lock(s_debugVisPendingLock);
        // The list is taken over under the lock and worked through outside it, so workers need not
        // wait for the drawing. Visualisers marked meanwhile go into the emptied list and wait for
        // the next flush.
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
    // Done ahead of the Animate call below, so that ModelDebugVisGetLayerPose already answers for
    // every current layer while the pose is being computed.
    if (vis->flags & DEBUGVIS_LAYER_SKELETONS)
        DebugVisResizeLayerPoses(vis);
    IModelScenePort* scene = ModelScenePort();
    // Without a render model that the scene computes, nothing has posed the
    // model for this drawing yet.
    if (!model->m_model || !scene || !scene->ModelGetCompute(model->m_model)) {
        // Set only around this call, so that a mark raised by the pass returns early; otherwise
        // each flush could queue the same visualiser for the next one.
        vis->updating = true;
        model->Animate(false);
        vis->updating = false;
    }
    // The lists are shared, so whatever the previous visualiser left must go before the helpers
    // add to them.
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set) {
        s_debugVisLines[set].Clear();
        s_debugVisBoxes[set] = {};
    }
    if (s_debugPort && vis->drawer)
        s_debugPort->DrawerBegin(vis->drawer);
    if (vis->flags & DEBUGVIS_COLLISION)
        DebugVisCollision(vis);
    if (vis->flags & DEBUGVIS_VERTEX_FRAMES)
        DebugVisVertexFrames(model);
    uint32_t skeletons = 0;
    // The counter moves on only when a skeleton is drawn. The model's pose and three layers take
    // colours 0, 1, 2 and 0; without the model's pose the first layer takes colour 0.
    if (model->m_skeleton && (vis->flags & DEBUGVIS_SKELETON) && model->m_worldPose)
        DebugVisSkeleton(*model->m_skeleton, *model->m_worldPose, DEBUGVIS_SKELETON_COLOURS[skeletons++ % 3]);
    if (model->m_skeleton && (vis->flags & DEBUGVIS_LAYER_SKELETONS))
        for (KitWorldPose* pose : vis->layerPoses)
            DebugVisSkeleton(*model->m_skeleton, *pose, DEBUGVIS_SKELETON_COLOURS[skeletons++ % 3]);
    // Removing first keeps a model from standing here twice, and also drops it once its flag is
    // cleared.
    DebugVisRemove(&s_debugVisLabelled, model);
    if (vis->flags & DEBUGVIS_LABELLED)
        s_debugVisLabelled.Add(model);
    if (vis->flags & DEBUGVIS_BOUNDS) {
        Coord3f centre, extents;
        // Only a tree's root carries the compute flag, so a linked child skips this box and shows
        // just the one from GetBounds.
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
    // The lists stay filled on this path and can still be read through ModelDebugVisLines.
    // DrawerBegin was skipped for the same reason, so no drawer is left open.
    if (!s_debugPort)
        return;
    const Coord3f zero{0, 0, 0};
    // A set without points is still sent, with a zero box, so that lines from an earlier update
    // are replaced.
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set) {
        const DebugVisBox& box = s_debugVisBoxes[set];
        if (vis->renderModel)
            s_debugPort->DebugModelSetLines(vis->renderModel, set, s_debugVisLines[set].Data(),
                                            s_debugVisLines[set].Count(), box.empty ? zero : box.minimum,
                                            box.empty ? zero : box.maximum);
    }
    // The render model's box: both sets' boxes together.
    DebugVisBox all;
    for (uint32_t set = 0; set < MODEL_DEBUG_LINE_SETS; ++set)
        if (!s_debugVisBoxes[set].empty) {
            if (all.empty)
                all = s_debugVisBoxes[set];
            else {
                all.minimum = {std::min(all.minimum.x, s_debugVisBoxes[set].minimum.x),
                               std::min(all.minimum.y, s_debugVisBoxes[set].minimum.y),
                               std::min(all.minimum.z, s_debugVisBoxes[set].minimum.z)};
                all.maximum = {std::max(all.maximum.x, s_debugVisBoxes[set].maximum.x),
                               std::max(all.maximum.y, s_debugVisBoxes[set].maximum.y),
                               std::max(all.maximum.z, s_debugVisBoxes[set].maximum.z)};
            }
        }
    // Goes to the drawer and not into a line set, so neither the cylinder nor the collision
    // triangles widen the render model's box.
    if (vis->drawer && (vis->flags & DEBUGVIS_CYLINDER)) {
        float centre[2], radius, heights[2];
        model->GetBoundingCylinder(centre, &radius, heights);
        // The cylinder starts at the lower height and gets the difference as its length: heights
        // of -10 and 60 put the base at -10 with a length of 70. A zero radius draws nothing.
        if (radius > 0.0f)
            s_debugPort->DrawerCylinder(vis->drawer, {centre[0], centre[1], heights[0]}, radius,
                                        heights[1] - heights[0], DEBUGVIS_CYLINDER_COLOUR, DEBUGVIS_CYLINDER_SEGMENTS);
    }
    if (vis->renderModel)
        s_debugPort->DebugModelSetBounds(vis->renderModel, all.empty ? zero : all.minimum,
                                         all.empty ? zero : all.maximum);
    // Closes what DrawerBegin opened; every drawer call of an update has to lie between the two.
    if (vis->drawer)
        s_debugPort->DrawerEnd(vis->drawer);
}

void ModelDebugVisDrawLabelled() {
    if (!s_debugPort || !s_debugVisTextDrawer)
        return;
    Matrix43 identity;
    identity.SetIdentity();
    // One Begin and End pair encloses the labels of all models, so the drawing in between must not
    // open another.
    s_debugVisTextDrawer->Begin(identity, 1.0f);
    // A model may leave the set while it draws (a child's flags): a copy.
    TArray<CModel*> labelled = s_debugVisLabelled;
    for (CModel* model : labelled)
        model->DebugDrawBoneLabels(s_debugVisTextDrawer, 0xFFFFFFFFu, nullptr);
    s_debugVisTextDrawer->End();
}

namespace {

// The position in whole pixels, which serves as the key for grouping.
struct DebugVisLabelBone {
    int32_t x, y;
    uint32_t bone;
};

// One text per screen pixel that holds bones: their labels joined by ", ".
void DebugVisDrawLabels(CModel* model, IModelTextDrawer* drawer, uint32_t colour, const char16_t* filter,
                        bool indices) {
    if (!drawer || !model->m_skeleton || !s_debugPort)
        return;
    IModelScenePort* scene = ModelScenePort();
    // A metric of zero, as when there is no scene port, switches off the check against that edge;
    // negative positions are still dropped.
    const uint32_t width = scene ? scene->DeviceMetric(DEBUGVIS_METRIC_WIDTH) : 0;
    const uint32_t height = scene ? scene->DeviceMetric(DEBUGVIS_METRIC_HEIGHT) : 0;
    TArray<DebugVisLabelBone> bones;
    for (uint32_t bone = 0; bone < model->m_skeleton->BoneCount(); ++bone) {
        Coord3f at;
        float x, y;
        if (!model->GetWorldBonePosition(static_cast<int32_t>(bone), &at) || !s_debugPort->ProjectToScreen(at, &x, &y))
            continue;
        // The cast cuts off the fraction, so 10.2 and 10.9 fall on the same pixel and their labels
        // are joined.
        const DebugVisLabelBone entry{static_cast<int32_t>(x), static_cast<int32_t>(y), bone};
        if (entry.x < 0 || entry.y < 0 || (width && static_cast<uint32_t>(entry.x) >= width) ||
            (height && static_cast<uint32_t>(entry.y) >= height))
            continue;
        bones.Add(entry);
    }
    // Sorting by row and then column puts bones of one pixel next to each other, which the
    // grouping loop relies on. Being stable, it keeps them in bone order within the text.
    std::stable_sort(bones.begin(), bones.end(), [](const DebugVisLabelBone& a, const DebugVisLabelBone& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    TArray<char16_t> text;
    // One buffer serves every group, so it is ended at its first character before each group is
    // written.
    text.SetCount(DEBUGVIS_LABEL_CHARS);
    for (uint32_t first = 0; first < bones.Count();) {
        uint32_t end = first;
        unsigned used = 0;
        text[0] = 0;
        // Runs to the first bone on another pixel. With pixels (5,3), (5,3) and (9,3), the first
        // group covers entries 0 and 1 and the second starts at 2.
        for (; end < bones.Count() && bones[end].x == bones[first].x && bones[end].y == bones[first].y; ++end) {
            const uint32_t bone = bones[end].bone;
            const char16_t* separator = end == first ? u"" : u", ";
            // With indices set, bone 4 under parent 2 reads "4[2]"; otherwise the bone's name is
            // followed by its own index in brackets.
            const int written =
                indices ? StrPrintf(text.Data() + used, DEBUGVIS_LABEL_CHARS - used, u"%s%d[%d]", separator,
                                    static_cast<int>(bone), static_cast<int>(model->m_skeleton->BoneParent(bone)))
                        : StrPrintf(text.Data() + used, DEBUGVIS_LABEL_CHARS - used, u"%s%S[%u]", separator,
                                    model->m_skeleton->BoneName(bone), bone);
            used += static_cast<unsigned>(written > 0 ? written : 0);
        }
        // No filter or an empty one draws everything. The match is made on the joined text, so one
        // matching bone also shows the others on its pixel.
        if (!filter || !*filter || StrStr(text.Data(), filter))
            drawer->DrawText(static_cast<float>(bones[first].x), static_cast<float>(bones[first].y), colour,
                             text.Data());
        // A group always holds at least its first bone, so this moves forward and the loop ends.
        first = end;
    }
}

}  // namespace

// Grouping is done per model, so bones of a parent and a child on the same pixel give separate
// texts. The colour and filter pass down unchanged.
void CModel::DebugDrawBoneLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) {
    DebugVisDrawLabels(this, drawer, color, filter, false);
    TArray<CModel*> children;
    GetLinkedChildren(true, &children);
    for (CModel* child : children)
        child->DebugDrawBoneLabels(drawer, color, filter);
}

// Follows the same path as the named labels, but shows bone and parent indices, and a filter is
// therefore matched against those numbers.
void CModel::DebugDrawBoneIndexLabels(IModelTextDrawer* drawer, uint32_t color, const char16_t* filter) {
    DebugVisDrawLabels(this, drawer, color, filter, true);
    TArray<CModel*> children;
    GetLinkedChildren(true, &children);
    for (CModel* child : children)
        child->DebugDrawBoneIndexLabels(drawer, color, filter);
}
