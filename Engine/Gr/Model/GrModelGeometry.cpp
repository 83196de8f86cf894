// Geosets and dynasets as render models read them: ids, group boxes and
// transform slots, counts, picks, bounds listeners and world-space vertices.

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrGeoPick.h"
#include "Engine/Gr/Model/GrModel.h"

namespace {

// The model copies the packed boxes before its next call, so one scratch
// array per thread serves every geometry.
const uint16_t* ScratchBoxes(uint32_t count, GrGeoPackedBox** out) {
    // One array per thread, so the pointers handed out hold only until the next call on the same
    // thread, whichever geometry makes it.
    static thread_local TArray<GrGeoPackedBox> t_boxes;
    t_boxes.SetCount(count);
    *out = count ? t_boxes.Data() : nullptr;
    // Both results view the same storage: the caller fills it through the boxes and returns it as
    // packed half values. With no groups both are null, since there is no first element to point
    // to.
    return count ? t_boxes[0].half : nullptr;
}

// Positions leave in world space: a destination without weights and groups
// takes each vertex's group transform, whether or not the source names its
// groups (a one-group geoset has no group component).
bool ConvertPlaced(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                   const uint32_t* groupMap, uint32_t groupCount, const Matrix43* transforms) {
    // Placing is switched off when the transforms, the map or the group count is missing, and also
    // when the destination keeps weights or groups, because then the vertices can still be
    // transformed later.
    const bool place = transforms && groupMap && groupCount && !(destFvf & (GR_FVF_WEIGHTS | GR_FVF_GROUP));
    return ConvertFvf(dest, 0, destFvf, source, sourceFvf, count, groupMap, groupCount, transforms, place, 0);
}

// ---- Geosets ------------------------------------------------------------------------------

GrGeoSet* Geoset(GrIdObject* geometry) { return GrGeoFromIdObject(geometry); }

void GeosetGetIds(GrIdObject* geometry, uint32_t* geometryId, uint32_t* streamId) {
    uint32_t ids[2];
    GrGeoGetIds(Geoset(geometry), ids);
    *geometryId = ids[0];
    *streamId = ids[1];
}

// The packed pointer is obtained before the boxes are filled, which works because both refer to
// the same memory. A geoset without groups returns null and a count of 0.
const uint16_t* GeosetGetGroupBounds(GrIdObject* geometry, uint32_t* groupCount) {
    GrGeoSet* geoset = Geoset(geometry);
    *groupCount = GrGeoGetGroupCount(geoset);
    GrGeoPackedBox* boxes;
    const uint16_t* packed = ScratchBoxes(*groupCount, &boxes);
    if (boxes)
        GrGeoGetGroupBounds(geoset, boxes);
    return packed;
}

// The group count arrives through the geoset call, while the slot count is a separate query: it
// tells how many matrices the slots may refer to, not how many groups there are.
const uint32_t* GeosetGetTransforms(GrIdObject* geometry, uint32_t* groupCount, uint32_t* slotCount) {
    GrGeoSet* geoset = Geoset(geometry);
    const uint32_t* slots = nullptr;
    GrGeoGetTransforms(geoset, groupCount, &slots);
    *slotCount = GrGeoGetMatrixSlotCount(geoset);
    return slots;
}

void GeosetGetCounts(GrIdObject* geometry, uint32_t* vertices, uint32_t* indices) {
    *vertices = GrGeoGetVertexCount(Geoset(geometry));
    *indices = GrGeoGetIndexCount(Geoset(geometry));
}

// Without a transform the geoset is picked in its own space, using the identity. The flag chooses
// between a perspective and an orthographic pick; ray, spread and distance pass through unchanged.
bool GeosetPick(GrIdObject* geometry, const Matrix43* transform, const Coord3f* origin, const Coord3f* dir,
                float spread, bool orthographic, float* distance) {
    Matrix43 identity;
    identity.SetIdentity();
    const Matrix43* placed = transform ? transform : &identity;
    GrGeoSet* geoset = Geoset(geometry);
    return orthographic ? GrGeoPickOrthographic(geoset, nullptr, nullptr, placed, *origin, *dir, spread, distance)
                        : GrGeoPickPerspective(geoset, nullptr, nullptr, placed, *origin, *dir, spread, distance);
}

// Converts every vertex of the geoset into the caller's format. The destination must have room for
// the full vertex count, because the conversion does not stop early. The transform count is not
// needed here and stays unnamed.
void GeosetWriteVertices(GrIdObject* geometry, void* dest, uint32_t room, uint32_t fvf, const uint32_t* groupMap,
                         uint32_t groupCount, const Matrix43* transforms, uint32_t) {
    GrGeoSet* geoset = Geoset(geometry);
    const uint32_t count = GrGeoGetVertexCount(geoset);
    ASSERTMSG(count <= room, "vertexCount <= room");
    uint32_t sourceFvf = 0;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    // The source format is known only once the geometry is locked, and the vertex pointer is used
    // only up to the unlock, so the conversion sits between the two.
    GrGeoLockGeometry(geoset, &sourceFvf, &vertices, &indices);
    ConvertPlaced(dest, fvf, vertices, sourceFvf, count, groupMap, groupCount, transforms);
    GrGeoUnlockGeometry(geoset);
}

// ---- Dynasets -----------------------------------------------------------------------------

GrDynaset* Dynaset(GrIdObject* geometry) { return static_cast<GrDynaset*>(IGrIdCast(geometry, DDI_ID_DYNASET)); }

// A dynaset reports no stream of its own, so the stream id is the invalid one, where a geoset
// returns a real pair.
void DynasetGetIds(GrIdObject* geometry, uint32_t* geometryId, uint32_t* streamId) {
    *geometryId = Dynaset(geometry)->GetId();
    *streamId = DDI_INVALID_ID;
}

// Follows the geoset version, with the same per-thread scratch, so the boxes of one geometry must
// be copied before those of another are requested.
const uint16_t* DynasetGetGroupBounds(GrIdObject* geometry, uint32_t* groupCount) {
    GrDynaset* dynaset = Dynaset(geometry);
    *groupCount = dynaset->GroupCount();
    GrGeoPackedBox* boxes;
    const uint16_t* packed = ScratchBoxes(*groupCount, &boxes);
    if (boxes)
        GrDynasetGetGroupBounds(dynaset, boxes);
    return packed;
}

const uint32_t* DynasetGetTransforms(GrIdObject* geometry, uint32_t* groupCount, uint32_t* slotCount) {
    GrDynaset* dynaset = Dynaset(geometry);
    const uint32_t* slots = nullptr;
    GrDynasetGetTransforms(dynaset, groupCount, &slots);
    *slotCount = dynaset->MatrixSlotCount();
    return slots;
}

// Registered for dynasets only; the geoset table leaves this entry null.
bool DynasetIsWorldSpace(GrIdObject* geometry) { return Dynaset(geometry)->IsWorldSpace(); }

void DynasetGetCounts(GrIdObject* geometry, uint32_t* vertices, uint32_t* indices) {
    GrDynaset* dynaset = Dynaset(geometry);
    // Both counts are read under one lock, so they describe the same state of a dynaset that may
    // be refilled meanwhile.
    CCriticalSectionScope lock(dynaset->Lock());
    *vertices = dynaset->GetVertexCount();
    *indices = dynaset->GetIndexCount();
}

void DynasetSetBoundsListener(GrIdObject* geometry, void (*listener)(uint32_t, void*, bool), void* object,
                              uint32_t value) {
    GrDynasetSetBoundsListener(Dynaset(geometry), listener, object, value);
}

// The dynaset writes through its device output, as a draw would, under its
// lock, with the group transforms. A dynaset that grew since the caller
// sized the array writes nothing rather than past it.
void DynasetWriteVertices(GrIdObject* geometry, void* dest, uint32_t room, uint32_t fvf, const uint32_t* groupMap,
                          uint32_t, const Matrix43* transforms, uint32_t transformCount) {
    GrDynaset* dynaset = Dynaset(geometry);
    // Held across the size test and the output, so the vertex count that passed the test is also
    // the one written.
    CCriticalSectionScope lock(dynaset->Lock());
    if (dynaset->GetVertexCount() > room)
        return;
    // The output call requires a place for this result; it is not used afterwards.
    uint32_t transformed = 0;
    // The group map is passed with the transform count, not the group count, which this function
    // ignores.
    GrDynasetDdiOutput(dynaset->GetVertexCount(), dest, fvf, 0, nullptr, dynaset->GetId(), DDI_INVALID_ID, groupMap,
                       transformCount, transforms, &transformed, 0);
}

}  // namespace

// Fills one table of functions per geometry kind, through which models reach geosets and dynasets
// alike. A new kind needs its own table here.
void GrModelRegisterGeometryOps() {
    // Value-initialised, so operations not assigned stay null: geosets have no world-space query
    // or bounds listener. Callers have to test an optional entry before the call, as CountDraws
    // does with getCounts.
    GrModelGeometryOps geosets = {};
    geosets.getIds = &GeosetGetIds;
    geosets.getGroupBounds = &GeosetGetGroupBounds;
    geosets.getTransforms = &GeosetGetTransforms;
    geosets.getCounts = &GeosetGetCounts;
    geosets.pick = &GeosetPick;
    geosets.writeVertices = &GeosetWriteVertices;
    GrModelSetGeometryOps(DDI_ID_GEOSET, geosets);
    // Dynasets have no pick entry, so a pick through this table has to allow for null.
    GrModelGeometryOps dynasets = {};
    dynasets.getIds = &DynasetGetIds;
    dynasets.getGroupBounds = &DynasetGetGroupBounds;
    dynasets.getTransforms = &DynasetGetTransforms;
    dynasets.isWorldSpace = &DynasetIsWorldSpace;
    dynasets.getCounts = &DynasetGetCounts;
    dynasets.setBoundsListener = &DynasetSetBoundsListener;
    dynasets.writeVertices = &DynasetWriteVertices;
    GrModelSetGeometryOps(DDI_ID_DYNASET, dynasets);
}
