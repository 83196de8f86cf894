/*
 * Keeps each scene's models in per-area lists and user objects with boxes in a spatial index.
 * Models enter and leave area 0 under that area's lock, while the index and the result buffer its
 * queries fill are guarded by the scene's own lock. Point and box lookups test the areas' boxes
 * and fall back to area 0, so the constructor must create that area before anything else uses the
 * scene. Collecting and picking walk the model lists of all areas.
 */
#include "Engine/Gr/Scene/GrScene.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrCompute.h"

namespace {

constexpr float WORLD_MIN[3] = {-64000, -64000, -25000};
constexpr float WORLD_MAX[3] = {64000, 64000, 25000};

// Half-open on each axis, so a point on the face shared by two abutting boxes belongs to one of
// them: with x ranges 0..10 and 10..20, x = 10 is only in the second.
bool Inside(const BoxTreeBox& box, const float p[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!(box.min[i] <= p[i] && p[i] < box.max[i]))
            return false;
    }
    return true;
}

BoxTreeBox MinMax(const GrBox& box) {
    BoxTreeBox out;
    for (int i = 0; i < 3; ++i) {
        out.min[i] = box.centre[i] - box.extent[i];
        out.max[i] = box.centre[i] + box.extent[i];
    }
    return out;
}

// Areas from 1 up whose boxes pass the test; area 0 otherwise.
template <class Test>
GrSceneArea* FindArea(GrScene* scene, Test test) {
    // The lowest-numbered matching area wins where boxes overlap. Area 0 is left out of the search
    // because it is the fallback.
    for (uint32_t a = 1; a < scene->m_areas.Count(); ++a) {
        GrSceneArea* area = scene->m_areas[a];
        if (!area)
            continue;
        for (const BoxTreeBox& box : area->boxes) {
            if (test(box))
                return area;
        }
    }
    return scene->m_areas[0];
}

// The caller must hold m_lock until it has copied Results(), since the matches stay in the index's
// own storage.
void QueryLocked(GrScene* scene, const Coord3f* min, const Coord3f* max, GrSceneFilter filter, void* user) {
    const BoxTreeBox box = {{min->x, min->y, min->z}, {max->x, max->y, max->z}};
    scene->m_index.Query(box, filter, user);
}

}  // namespace

GrScene::GrScene() : m_index(WORLD_MIN, WORLD_MAX) {
    GR_HOOK(GrDeviceGetRenderHooks(), umbraAddRef);
    m_areas.Add(MemNew<GrSceneArea>(MemCategoryGetGr()));
}

GrScene::~GrScene() {
    for (GrSceneArea*& area : m_areas) {
        if (!area)
            continue;
        // Restarts from the head each time, because unlinking the current model would break a walk
        // by Next. Models are only unlinked here, not deleted.
        while (GrModel* model = area->models.Head())
            area->models.Unlink(model);
        while (GrCompute* compute = area->computes.Head())
            area->computes.Unlink(compute);
        MemDelete(area);
        area = nullptr;
    }
    GR_HOOK(GrDeviceGetRenderHooks(), umbraRelease);
}

GrScene* GrSceneCreate() {
    GrScene* scene = MemNew<GrScene>(MemCategoryGetGr());
    // This reference belongs to the caller.
    scene->AddRef();
    return scene;
}

void GrSceneAddModel(GrScene* scene, GrModel* model) {
    GrSceneArea* area = scene->m_areas[0];
    CCriticalSectionScope scope(area->lock);
    TList<GrModel>& models = area->models;
    // The list learns where the link sits inside a model from the first one added, so this must
    // come before InsertTail. Until then the offset stays LINK_OFFSET_UNINIT, which the walks
    // below test to skip the list.
    if (models.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
        models.SetLinkOffset(static_cast<int>(reinterpret_cast<const char*>(&model->m_sceneLink) -
                                              reinterpret_cast<const char*>(model)));
    // A model has one scene link, so it must leave its old list before joining this one.
    model->m_sceneLink.Unlink();
    models.InsertTail(model);
}

void GrSceneUnlinkComponent(GrScene* scene, GrModel* component) {
    ASSERTMSG(scene->m_areas.Count() > 0, "index < m_count");
    GrSceneArea* area = scene->m_areas[0];
    CCriticalSectionScope scope(area->lock);
    ASSERTMSG(scene->m_areas.Count() > 0, "index < m_count");
    ASSERTMSG(component, "node");
    if (component)
        component->m_sceneLink.Unlink();
}

void GrSceneCollectModels(GrScene* scene, TArray<GrModel*>* out) {
    for (GrSceneArea* area : scene->m_areas) {
        if (!area || area->models.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
            continue;
        for (GrModel* model = area->models.Head(); model; model = area->models.Next(model))
            out->Add(model);
    }
}

GrSceneArea* GrSceneGetAreaAtPoint(GrScene* scene, const Coord3f* point) {
    const float p[3] = {point->x, point->y, point->z};
    return FindArea(scene, [&](const BoxTreeBox& box) { return Inside(box, p); });
}

// Both corners must lie in the same box of an area. With an area spanning 0..10, a box of centre 8
// and extent 2 reaches 10, fails the half-open test and gets area 0.
GrSceneArea* GrSceneGetAreaForBox(GrScene* scene, const GrBox* box) {
    const BoxTreeBox b = MinMax(*box);
    return FindArea(scene, [&](const BoxTreeBox& area) { return Inside(area, b.min) && Inside(area, b.max); });
}

void* GrSceneGetCellAtPoint(GrScene* scene, const Coord3f* point) { return GrSceneGetAreaAtPoint(scene, point); }
void* GrSceneGetCellForBox(GrScene* scene, const GrBox* box) { return GrSceneGetAreaForBox(scene, box); }

// The returned entry is what GrSceneMoveObject and GrSceneRemoveObject take, so the caller has to
// keep it.
void* GrSceneInsertObject(GrScene* scene, const GrBox* box, void* object) {
    CCriticalSectionScope scope(scene->m_lock);
    return scene->m_index.Insert(object, MinMax(*box));
}

void GrSceneMoveObject(GrScene* scene, void* entry, const GrBox* box) {
    CCriticalSectionScope scope(scene->m_lock);
    scene->m_index.Move(static_cast<CBoxTree::Item*>(entry), MinMax(*box));
}

void GrSceneRemoveObject(GrScene* scene, void* entry) {
    CCriticalSectionScope scope(scene->m_lock);
    if (entry)
        scene->m_index.Remove(static_cast<CBoxTree::Item*>(entry));
}

uint32_t GrSceneQueryObjects(GrScene* scene, const Coord3f* min, const Coord3f* max, void** outObjects,
                             uint32_t capacity, uint32_t enabled, GrSceneFilter filter, void* user) {
    if (!enabled)
        return 0;
    CCriticalSectionScope scope(scene->m_lock);
    QueryLocked(scene, min, max, filter, user);
    const TArray<void*>& found = scene->m_index.Results();
    uint32_t count = found.Count();
    // With 12 matches and a capacity of 8, the first 8 are copied and 8 is returned; only the log
    // tells this from an exact fit.
    if (count > capacity) {
        LogPrintfA(LOG_PERF, "RTree max object query count exceed");
        count = capacity;
    }
    if (count)
        std::memcpy(outObjects, found.Data(), size_t(count) * sizeof(void*));
    return count;
}

void GrSceneQueryObjectsArray(GrScene* scene, const Coord3f* min, const Coord3f* max, TArray<void*>* out,
                              GrSceneFilter filter, void* user) {
    ASSERTMSG(scene, "ptr");
    CCriticalSectionScope scope(scene->m_lock);
    QueryLocked(scene, min, max, filter, user);
    out->Assign(scene->m_index.Results().Data(), scene->m_index.Results().Count());
}

bool GrSceneIntersectModels(GrScene* scene, const Coord3f* origin, const Coord3f* dir, float spread,
                            float* distance, uint32_t flags) {
    bool hit = false;
    for (GrSceneArea* area : scene->m_areas) {
        if (!area || area->models.LinkOffset() == static_cast<int>(LINK_OFFSET_UNINIT))
            continue;
        // Each model is tested even after a hit, since a later one may be nearer and lower
        // *distance further.
        for (GrModel* model = area->models.Head(); model; model = area->models.Next(model))
            hit |= GrModelPickPerspectiveUnchecked(model, origin, dir, spread, distance, nullptr, nullptr, flags);
    }
    return hit;
}
