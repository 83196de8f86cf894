#pragma once
// Render scenes: the registry through which the frame code finds what to
// draw. Every render model of one view of the world is entered in an area
// of the scene (area 0, the default, always exists and is the only one the
// scene makes); cameras attach to it (GrCamera.h). A spatial index holds
// user objects with boxes for the render extras to query.
//
// The occlusion kit is absent: an area's cell is an inert handle of the
// area itself, and cameras record what they would hand the kit.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Engine/Gr/GrHandle.h"
#include "Services/BoxTree/BoxTree.h"
#include "Core/Platform/Common/Sync.h"

struct GrModel;
class GrFrustum;
class GrCompute;
class GrLightSource;

// Six floats: half extent x, y, z, then centre x, y, z.
struct GrBox {
    float extent[3];
    float centre[3];
};

struct GrSceneArea {
    TArray<BoxTreeBox> boxes{10};
    TList<GrModel> models;
    TList<GrCompute> computes;  // changed under the lock
    CCriticalSection lock;
};

class GrScene final : public CGrHandle {
public:
    TArray<GrSceneArea*> m_areas{64};
    CBoxTree m_index;
    CCriticalSection m_lock;
    // Enabled lights (offline ones apart) and winds (GrLight.h); main
    // thread only.
    TList<GrLightSource> m_lights;
    TList<GrLightSource> m_offlineLights;
    TList<GrLightSource> m_winds;

private:
    friend struct ::MemAccess;
    GrScene();
    ~GrScene() override;
};

// Builds the model store, fills the device's scene hooks and gives the
// draw path its access to cameras and models (withdrawn at exit).
void GrSceneStartup();

GrScene* GrSceneCreate();
// Into area 0 (out of any scene it was in).
void GrSceneAddModel(GrScene* scene, GrModel* model);
// Takes a render model out of area 0's list under the area's lock, the one
// GrSceneAddModel holds: the device's bounds update moves a model that
// changed scene from another thread. A model in no list stays unlinked.
void GrSceneUnlinkComponent(GrScene* scene, GrModel* component);
// Appends every model of every area; the array is not emptied first.
void GrSceneCollectModels(GrScene* scene, TArray<GrModel*>* out);
// A perspective pick of every model of every area; *distance is lowered by
// each hit. Whether any model was hit.
bool GrSceneIntersectModels(GrScene* scene, const Coord3f* origin, const Coord3f* dir, float spread,
                            float* distance, uint32_t flags);
// The area holding the point (half-open boxes; areas from 1 up, else 0).
GrSceneArea* GrSceneGetAreaAtPoint(GrScene* scene, const Coord3f* point);
GrSceneArea* GrSceneGetAreaForBox(GrScene* scene, const GrBox* box);
// The occlusion cell (inert: the area) of a point or box.
void* GrSceneGetCellAtPoint(GrScene* scene, const Coord3f* point);
void* GrSceneGetCellForBox(GrScene* scene, const GrBox* box);

// The object index, under the scene lock.
void* GrSceneInsertObject(GrScene* scene, const GrBox* box, void* object);
void GrSceneMoveObject(GrScene* scene, void* entry, const GrBox* box);
void GrSceneRemoveObject(GrScene* scene, void* entry);
using GrSceneFilter = bool (*)(void* user, void* object);
// At most capacity objects (more logged at Perf); nothing when !enabled.
uint32_t GrSceneQueryObjects(GrScene* scene, const Coord3f* min, const Coord3f* max, void** outObjects,
                             uint32_t capacity, uint32_t enabled, GrSceneFilter filter, void* user);
void GrSceneQueryObjectsArray(GrScene* scene, const Coord3f* min, const Coord3f* max, TArray<void*>* out,
                              GrSceneFilter filter, void* user);
