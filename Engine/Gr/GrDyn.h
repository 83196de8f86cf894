#pragma once
// Dynasets: geometry regenerated while it is shown (application-filled
// geometry, clouds, height maps, lightning, streaks, cloth, lens flares).
// A dynaset owns no device buffers: when the device draws it, the device asks
// it to write its current vertices and indices straight into the device's
// dynamic buffers. This is the base of every kind: the id object (kind
// DDI_ID_DYNASET), bounds with a listener, a per-draw callback, groups and
// transform slots as a geoset has them, and the lock that the subclass holds
// while it rewrites its data and the device holds while it reads them.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrId.h"

// Dynaset kinds, each charged to its own memory category.
enum GrDynasetType : uint16_t {
    GR_DYNASET_BASE = 0,       // "Gr Dynaset"
    GR_DYNASET_APP = 1,        // "Gr App Dynaset"
    GR_DYNASET_CLOUD = 2,      // "Gr Cloud"
    GR_DYNASET_HEIGHTMAP = 3,  // "Gr Heightmap"
    GR_DYNASET_LIGHTNING = 4,  // "Gr Lightning"
    GR_DYNASET_STREAK = 5,     // "Gr Streak"
    GR_DYNASET_CLOTH = 6,      // "Gr Cloth"
    GR_DYNASET_LENS_FLARE = 7, // "Gr Lens Flare"
    GR_DYNASET_TYPES = 8,
};

// What the output reads of the draw's camera frustum.
struct GrFrustumOutputData {
    Matrix43 view;
    Coord3f corners[5];
    bool perspective;  // false for an orthographic projection
};

// The output call: what the device hands a dynaset to write.
struct GrDynasetOutputArgs {
    uint32_t vertexCount;  // as read with GrDynasetDdiGetVertexCount
    void* vertices;
    uint32_t fvf;         // the dynaset's own format or one the device chose
    uint32_t indexCount;  // 0 when the dynaset has no indices
    uint16_t* indices;    // null with an index count of 0
    const uint32_t* groupMap;  // the model's group-to-transform list, or null
    uint32_t groupMatrixCount;
    const Matrix43* groupMatrices;  // the model's world transforms, or null
    const Matrix43* view;
    // Set to 1 when the vertices written are already transformed and need
    // no group transform from the device.
    uint32_t* transformed;
    uint32_t renderFlags;  // bits 23 to 25 ask for depth-sorted output
    const Coord3f* corners;
    bool perspective;
};

using GrDynasetBoundsListener = void (*)(uint32_t value, void* object, bool worldSpace);
using GrDynasetDrawCallback = void (*)(uint32_t value);

class GrDynaset : public GrIdObject {
public:
    virtual uint32_t GetFvf() = 0;
    // Whether writing in destFvf drops information.
    virtual bool LosesInformation(uint32_t destFvf) = 0;
    virtual uint32_t Output(const GrDynasetOutputArgs& args) = 0;
    virtual uint32_t GetIndexCount() { return 0; }
    virtual uint32_t GetVertexCount() = 0;

    CCriticalSection& Lock() { return m_lock; }
    uint16_t GetDynasetType() const { return m_dynasetType; }
    bool IsWorldSpace() const { return m_worldSpace; }
    const float* BoundsCenter() const { return m_center; }
    const float* BoundsHalfExtents() const { return m_halfExtents; }
    uint32_t GroupCount() const { return m_groupCount; }
    const TArray<uint32_t>& GroupTransformCounts() const { return m_groupTransformCount; }
    const TArray<uint32_t>& TransformSlots() const { return m_transformSlots; }
    uint32_t MatrixSlotCount() const { return m_matrixSlotCount; }

protected:
    // One group of one transform in the slot.
    GrDynaset(uint32_t transformSlot, uint16_t dynasetType);
    // Groups and transforms as a geoset has them: a group count of 0 makes
    // transformCount groups of one transform each; the counts (or null for
    // ones) must not be 0; transformSlots holds max(groups, transformCount)
    // entries or is null for zeros.
    GrDynaset(uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
              const uint32_t* transformSlots, uint16_t dynasetType);
    ~GrDynaset() override = default;

private:
    friend void GrDynasetSetBounds(GrDynaset*, const float*, const float*, bool);
    friend void GrDynasetSetBoundsListener(GrDynaset*, GrDynasetBoundsListener, void*, uint32_t);
    friend void GrDynasetSetDrawCallback(GrDynaset*, GrDynasetDrawCallback, uint32_t);
    friend uint32_t GrDynasetDdiOutput(uint32_t, void*, uint32_t, uint32_t, uint16_t*, uint32_t, uint32_t,
                                       const uint32_t*, uint32_t, const Matrix43*, uint32_t*, uint32_t);
    void SetSlots(uint32_t slotCount, const uint32_t* transformSlots);

    float m_center[4] = {};
    float m_halfExtents[4] = {};
    uint16_t m_dynasetType;
    bool m_worldSpace = false;
    TArray<uint32_t> m_groupTransformCount;
    TArray<uint32_t> m_transformSlots;
    uint32_t m_matrixSlotCount = 0;
    uint32_t m_groupCount = 0;
    CCriticalSection m_lock;
    GrDynasetBoundsListener m_listener;
    void* m_listenerObject = nullptr;
    uint32_t m_listenerValue = 0xFFFFFFFF;
    GrDynasetDrawCallback m_drawCallback;
    uint32_t m_drawCallbackValue = 0;
};

// Stores the bounds and calls the listener with (value, object, world
// flag). A centre or half-extent lane outside ±1000000 (or NaN) is logged
// and replaced by an empty model-space box; half extents are raised to at
// least 1 on every lane.
void GrDynasetSetBounds(GrDynaset* dynaset, const float center[4], const float halfExtents[4], bool worldSpace);
void GrDynasetSetBoundsMinMax(GrDynaset* dynaset, const float minimum[4], const float maximum[4], bool worldSpace);
void GrDynasetClearBounds(GrDynaset* dynaset);
// A null function installs the one that does nothing.
void GrDynasetSetBoundsListener(GrDynaset* dynaset, GrDynasetBoundsListener listener, void* object, uint32_t value);
void GrDynasetSetDrawCallback(GrDynaset* dynaset, GrDynasetDrawCallback callback, uint32_t value);
void GrDynasetGetTransforms(GrDynaset* dynaset, uint32_t* count, const uint32_t** slots);
// The one box in every group's record; the world-space flag.
bool GrDynasetGetGroupBounds(GrDynaset* dynaset, GrGeoPackedBox* out);

// The device's side, by id (resolved with the id tables' checks).
CCriticalSection* GrDynasetDdiGetLock(uint32_t dynasetId);
uint32_t GrDynasetDdiGetFvf(uint32_t dynasetId);
uint32_t GrDynasetDdiGetIndexCount(uint32_t dynasetId);
uint32_t GrDynasetDdiGetVertexCount(uint32_t dynasetId);
// Asserts "m_dynasetType < arrsize(DYNASET_MEM_CATEGORIES)".
int GrDynasetDdiGetMemCategory(uint32_t dynasetId);
// Calls the draw callback, then the dynaset's output with the frustum's view,
// corners and projection kind (the frustum module's hook; an identity view,
// zero corners and a perspective projection without it). Returns what the
// output returns.
uint32_t GrDynasetDdiOutput(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                            uint16_t* indices, uint32_t dynasetId, uint32_t frustumId, const uint32_t* groupMap,
                            uint32_t groupMatrixCount, const Matrix43* groupMatrices, uint32_t* transformed,
                            uint32_t renderFlags);
