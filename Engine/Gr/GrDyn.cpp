/*
 * Holds the state that the dynaset kinds share: bounds, groups, transform slots and two callbacks.
 * The owner's side takes a GrDynaset pointer and changes the bounds or the callbacks. The device's
 * side takes an id, resolves it on each call and forwards to the virtual methods of the subclass.
 * Bounds setters end in GrDynasetSetBounds, which validates, stores and then notifies the
 * listener. A draw reaches GrDynasetDdiOutput, which gathers the frustum data, runs the draw
 * callback and lets the subclass write its vertices and indices.
 */
#include "Engine/Gr/GrDyn.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDevHooks.h"

namespace {

constexpr float BOUNDS_LIMIT = 1000000.0f;

using CategoryGetter = int (*)();
// Indexed by dynaset type, so the order must follow GrDynasetType. The static_assert below catches
// a missing entry but not two swapped ones.
constexpr CategoryGetter DYNASET_MEM_CATEGORIES[] = {
    &MemCategoryGetGrDynaset,   &MemCategoryGetGrAppDynaset, &MemCategoryGetGrCloud, &MemCategoryGetGrHeightmap,
    &MemCategoryGetGrLightning, &MemCategoryGetGrStreak,     &MemCategoryGetGrCloth, &MemCategoryGetGrLensFlare,
};
static_assert(sizeof DYNASET_MEM_CATEGORIES / sizeof DYNASET_MEM_CATEGORIES[0] == GR_DYNASET_TYPES);

// Stand in for a null callback, so the bounds and draw paths can call through the pointer without
// testing it.
void NoListener(uint32_t, void*, bool) {}
void NoDrawCallback(uint32_t) {}

// The lanes are inside the limits; false for a NaN.
bool InRange(const float* lanes) {
    // The test is written as a negated "inside" because comparisons with NaN are false: a NaN lane
    // fails it and is rejected. Only x, y and z are looked at.
    for (unsigned i = 0; i < 3; ++i) {
        if (!(lanes[i] >= -BOUNDS_LIMIT && lanes[i] <= BOUNDS_LIMIT))
            return false;
    }
    return true;
}

GrDynaset* DerefDynaset(uint32_t dynasetId) { return static_cast<GrDynaset*>(IGrIdDeref(DDI_ID_DYNASET, dynasetId)); }

// The callers below ignore the returned pointer and go on with the one they were given.
GrDynaset* Check(GrDynaset* dynaset) { return static_cast<GrDynaset*>(IGrIdCast(dynaset, DDI_ID_DYNASET)); }

}  // namespace

GrDynaset::GrDynaset(uint32_t transformSlot, uint16_t dynasetType)
    : GrIdObject(DDI_ID_DYNASET), m_dynasetType(dynasetType), m_listener(&NoListener),
      m_drawCallback(&NoDrawCallback) {
    // One group with one transform; a transformSlot of 4 gives a matrix slot count of 5.
    m_groupCount = 1;
    m_groupTransformCount.Add(1);
    SetSlots(1, &transformSlot);
}

GrDynaset::GrDynaset(uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
                     const uint32_t* transformSlots, uint16_t dynasetType)
    : GrIdObject(DDI_ID_DYNASET), m_dynasetType(dynasetType), m_listener(&NoListener),
      m_drawCallback(&NoDrawCallback) {
    // Without groups each transform becomes its own group, and any counts passed in are dropped,
    // so each group gets the count 1.
    if (!groupCount) {
        groupCount = transformCount;
        groupTransformCounts = nullptr;
    }
    m_groupCount = groupCount;
    m_groupTransformCount.SetCount(groupCount);
    for (uint32_t group = 0; group < groupCount; ++group) {
        m_groupTransformCount[group] = groupTransformCounts ? groupTransformCounts[group] : 1;
        ASSERTMSG(m_groupTransformCount[group], "m_groupTransformCount[group]");
    }
    // The slot list covers the larger of the two counts: 3 groups with 5 transforms read 5 entries
    // from transformSlots, 5 groups with 3 transforms also read 5.
    SetSlots(groupCount > transformCount ? groupCount : transformCount, transformSlots);
}

void GrDynaset::SetSlots(uint32_t slotCount, const uint32_t* transformSlots) {
    m_transformSlots.SetCount(slotCount);
    uint32_t largest = 0;
    for (uint32_t i = 0; i < slotCount; ++i) {
        m_transformSlots[i] = transformSlots ? transformSlots[i] : 0;
        largest = m_transformSlots[i] > largest ? m_transformSlots[i] : largest;
    }
    // The count is one past the largest slot used, not the number of entries: slots 0, 3, 1 give
    // 4.
    m_matrixSlotCount = largest + 1;
}

void GrDynasetSetBounds(GrDynaset* dynaset, const float center[4], const float halfExtents[4], bool worldSpace) {
    Check(dynaset);
    static const float ZERO[4] = {};
    if (!InRange(center) || !InRange(halfExtents)) {
        LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, "Invalid dynaset (of type %u) bounds (world space=%s)",
                     static_cast<uint32_t>(dynaset->m_dynasetType), worldSpace ? "true" : "false");
        // Redirects the parameters only after the log line has used the caller's worldSpace. The
        // floor below then turns the zero extents into a box of half extent 1 around the origin.
        center = ZERO;
        halfExtents = ZERO;
        worldSpace = false;
    }
    dynaset->m_worldSpace = worldSpace;
    for (unsigned i = 0; i < 4; ++i) {
        dynaset->m_center[i] = center[i];
        // fmax keeps the floor for a NaN in the unchecked fourth lane.
        dynaset->m_halfExtents[i] = std::fmax(halfExtents[i], 1.0f);
    }
    // Runs last, so a listener that reads the dynaset sees the new box. It also runs for rejected
    // bounds, then with a world flag of false.
    dynaset->m_listener(dynaset->m_listenerValue, dynaset->m_listenerObject, worldSpace);
}

void GrDynasetSetBoundsMinMax(GrDynaset* dynaset, const float minimum[4], const float maximum[4], bool worldSpace) {
    float center[4];
    float halfExtents[4];
    for (unsigned i = 0; i < 3; ++i) {
        // A minimum of 2 and a maximum of 10 give half extent 4 and centre 6. A maximum below the
        // minimum gives a negative extent, which GrDynasetSetBounds raises to 1.
        halfExtents[i] = (maximum[i] - minimum[i]) * 0.5f;
        center[i] = minimum[i] + halfExtents[i];
    }
    halfExtents[3] = 1.0f;
    center[3] = 0.0f;
    GrDynasetSetBounds(dynaset, center, halfExtents, worldSpace);
}

void GrDynasetClearBounds(GrDynaset* dynaset) {
    static const float ZERO[4] = {};
    // Takes the normal path, so the listener is told and the stored half extents end up as 1
    // rather than 0.
    GrDynasetSetBounds(dynaset, ZERO, ZERO, false);
}

void GrDynasetSetBoundsListener(GrDynaset* dynaset, GrDynasetBoundsListener listener, void* object, uint32_t value) {
    Check(dynaset);
    // Installing a listener does not call it; it first hears of the bounds at the next
    // GrDynasetSetBounds.
    dynaset->m_listener = listener ? listener : &NoListener;
    dynaset->m_listenerObject = object;
    dynaset->m_listenerValue = value;
}

void GrDynasetSetDrawCallback(GrDynaset* dynaset, GrDynasetDrawCallback callback, uint32_t value) {
    Check(dynaset);
    dynaset->m_drawCallback = callback ? callback : &NoDrawCallback;
    dynaset->m_drawCallbackValue = value;
}

void GrDynasetGetTransforms(GrDynaset* dynaset, uint32_t* count, const uint32_t** slots) {
    Check(dynaset);
    *count = dynaset->GroupCount();
    *slots = dynaset->TransformSlots().Data();
}

bool GrDynasetGetGroupBounds(GrDynaset* dynaset, GrGeoPackedBox* out) {
    Check(dynaset);
    // The box is packed once, centre in halves 0 to 2 and half extents in 3 to 5, then copied for
    // each group. The caller's array must hold GroupCount entries.
    GrGeoPackedBox box;
    for (unsigned i = 0; i < 3; ++i) {
        box.half[i] = MathFloatToHalf(dynaset->BoundsCenter()[i]);
        box.half[3 + i] = MathFloatToHalf(dynaset->BoundsHalfExtents()[i]);
    }
    for (uint32_t group = 0; group < dynaset->GroupCount(); ++group)
        out[group] = box;
    return dynaset->IsWorldSpace();
}

// The lock is a member of the dynaset, so the pointer is good only while the dynaset lives. The
// wrappers below do not take it themselves.
CCriticalSection* GrDynasetDdiGetLock(uint32_t dynasetId) { return &DerefDynaset(dynasetId)->Lock(); }
uint32_t GrDynasetDdiGetFvf(uint32_t dynasetId) { return DerefDynaset(dynasetId)->GetFvf(); }
uint32_t GrDynasetDdiGetIndexCount(uint32_t dynasetId) { return DerefDynaset(dynasetId)->GetIndexCount(); }
uint32_t GrDynasetDdiGetVertexCount(uint32_t dynasetId) { return DerefDynaset(dynasetId)->GetVertexCount(); }

int GrDynasetDdiGetMemCategory(uint32_t dynasetId) {
    const uint16_t type = DerefDynaset(dynasetId)->GetDynasetType();
    ASSERTMSG(type < GR_DYNASET_TYPES, "m_dynasetType < arrsize(DYNASET_MEM_CATEGORIES)");
    return DYNASET_MEM_CATEGORIES[type]();
}

uint32_t GrDynasetDdiOutput(uint32_t vertexCount, void* vertices, uint32_t fvf, uint32_t indexCount,
                            uint16_t* indices, uint32_t dynasetId, uint32_t frustumId, const uint32_t* groupMap,
                            uint32_t groupMatrixCount, const Matrix43* groupMatrices, uint32_t* transformed,
                            uint32_t renderFlags) {
    GrDynaset* dynaset = DerefDynaset(dynasetId);
    // Lives on this stack frame, and the arguments point into it: a subclass must not keep the
    // view or corners pointer after Output returns.
    GrFrustumOutputData frustum{};
    frustum.view.SetIdentity();
    frustum.perspective = true;
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    if (hooks.frustumOutputData)
        hooks.frustumOutputData(frustumId, &frustum);
    // Comes before Output, so whatever the callback changes in the dynaset is already in place
    // when the vertices are written.
    dynaset->m_drawCallback(dynaset->m_drawCallbackValue);
    const GrDynasetOutputArgs args{vertexCount,      vertices,      fvf,         indexCount,     indices,
                                   groupMap,         groupMatrixCount, groupMatrices, &frustum.view, transformed,
                                   renderFlags,      frustum.corners,  frustum.perspective};
    return dynaset->Output(args);
}
