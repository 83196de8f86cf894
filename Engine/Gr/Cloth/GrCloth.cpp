/*
 * Builds and configures cloth objects and switches them between detail levels; stepping and
 * writing vertices happen elsewhere. GrClothCreate checks the record, copies what it needs and
 * fills level 0; GrClothSetCoarseLod may then derive level 1 from level 0's positions, so it has
 * to come before the first simulation step. Each level owns a ClothPointSet with current and
 * previous positions, whose difference carries the velocity, so each function that moves points
 * decides whether motion survives. Data checks run before anything is changed, so a refused call
 * leaves the cloth as it was.
 */
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/Scene/GrObstacle.h"

namespace {

// Read by every update without a lock; a late change shows the next frame.
bool s_enabled = true;

// Just under 2/255, so that a byte of 0 maps to -1 and 255 to very nearly 1.
constexpr float PACKED_SCALE = 0.00784313f;
// The dynaset base sizes its matrix slots by the largest bone slot.
constexpr uint32_t CLOTH_MAX_BONE_SLOT = 0xFFFF;

// The negated test sends NaN to lo, so no parameter passed through here is stored as NaN.
float Clamp(float value, float lo, float hi) {
    if (!(value >= lo))
        return lo;
    return value > hi ? hi : value;
}

// 0x00FF8000 gives x close to 1, y about 0.004 (128 is not exactly the middle) and z = -1. The top
// byte is ignored.
Coord3f Unpack(uint32_t v) {
    return {static_cast<float>((v >> 16) & 0xFF) * PACKED_SCALE - 1, static_cast<float>((v >> 8) & 0xFF) * PACKED_SCALE - 1,
            static_cast<float>(v & 0xFF) * PACKED_SCALE - 1};
}

// A null source leaves out untouched, so in a new cloth an empty array means that the rest
// direction was not supplied.
void UnpackFrames(TArray<Coord3f>* out, const uint32_t* packed, uint32_t count) {
    if (!packed)
        return;
    out->SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        (*out)[i] = Unpack(packed[i]);
}

// With a count of zero the array is not read, so callers may pass null for an empty list.
bool IndicesBelow(const uint16_t* indices, uint32_t count, uint32_t limit) {
    for (uint32_t i = 0; i < count; ++i)
        if (indices[i] >= limit)
            return false;
    return true;
}

// Order matters: each count and pointer is tested before a loop reads through it. GrClothCreate
// relies on a pass here and copies without further tests.
bool CheckCreateData(const GrClothCreateData& d) {
    DATA_CHECK(d.uvSets <= GR_CLOTH_MAX_UV_SETS, false, "cloth: %u texture-coordinate sets", d.uvSets);
    // Double-sided cloth indexes a second copy of its vertices with 16 bits.
    const uint32_t limit = d.flags & GR_CLOTH_DOUBLE_SIDED ? 0x8000 : 0x10000;
    DATA_CHECK(d.vertexCount && d.vertexCount <= limit, false, "cloth: %u vertices", d.vertexCount);
    DATA_CHECK(d.vertices, false, "cloth: %u vertices without an array", d.vertexCount);
    DATA_CHECK(d.indexCount % 3 == 0 && d.indexCount <= 3 * 0x10000, false, "cloth: %u indices", d.indexCount);
    DATA_CHECK(!d.indexCount || d.indices, false, "cloth: %u indices without an array", d.indexCount);
    DATA_CHECK(IndicesBelow(d.indices, d.indexCount, d.vertexCount), false, "cloth: an index past %u vertices",
               d.vertexCount);
    DATA_CHECK(d.attractionCount <= 0xFFFF && d.lockedCount + d.attractionCount <= d.vertexCount, false,
               "cloth: %u locked and %u attracted of %u vertices", d.lockedCount, d.attractionCount, d.vertexCount);
    DATA_CHECK(!d.attractionCount || d.attractions, false, "cloth: attractions without an array");
    for (uint32_t i = 0; i < d.attractionCount; ++i)
        DATA_CHECK(d.attractions[i].vertex < d.vertexCount, false, "cloth: attraction of vertex %u",
                   d.attractions[i].vertex);
    // Each locked vertex takes one group and each attraction entry another, so 10 locked and 4
    // attracted need at least 14. Extra groups are accepted.
    DATA_CHECK(d.groupCount >= d.lockedCount + d.attractionCount, false, "cloth: %u groups for %u skinned vertices",
               d.groupCount, d.lockedCount + d.attractionCount);
    DATA_CHECK(!d.groupCount || d.groups, false, "cloth: groups without an array");
    for (uint32_t g = 0; g < d.groupCount; ++g)
        DATA_CHECK(!d.groups[g].memberCount || d.groups[g].members, false, "cloth: group %u without members", g);
    // Slots stay below the limit because the base allocates by the largest slot, so one wild value
    // would inflate the allocation.
    DATA_CHECK(d.boneCount <= CLOTH_MAX_BONE_SLOT && (!d.boneCount || d.boneSlots), false, "cloth: %u bone slots",
               d.boneCount);
    for (uint32_t i = 0; i < d.boneCount; ++i)
        DATA_CHECK(d.boneSlots[i] < CLOTH_MAX_BONE_SLOT, false, "cloth: bone slot %u", d.boneSlots[i]);
    if (d.flags & GR_CLOTH_TANGENT_FRAME) {
        // Skinned rest frames need all three directions or none.
        DATA_CHECK(!d.restTangents == !d.restBitangents && (!d.restTangents || d.restNormals), false,
                   "cloth: rest tangent frames incomplete");
    }
    return true;
}

// The back side repeats each triangle with its corners reversed, so it faces the other way, and
// shifted to the second vertex copy. With 10 vertices, triangle 0, 1, 2 adds 12, 11, 10.
// CheckCreateData's vertex limit keeps the sum within 16 bits.
void CopyIndices(TArray<uint16_t>* out, const uint16_t* indices, uint32_t indexCount, uint32_t vertexCount,
                 bool doubleSided) {
    out->Assign(indices, indexCount);
    if (!doubleSided)
        return;
    for (uint32_t t = 0; t + 2 < indexCount; t += 3)
        for (uint32_t k = 0; k < 3; ++k)
            out->Add(static_cast<uint16_t>(indices[t + 2 - k] + vertexCount));
}

// Reads m_numLockedVerts and m_doubleSided, so both must be set first. The stride is in bytes:
// level 0 reads positions out of interleaved vertices, level 1 from a packed position array.
void BuildLevel(GrCloth* cloth, uint32_t level, uint32_t vertexCount, uint32_t stride, const uint8_t* source,
                uint32_t indexCount, const uint16_t* indices) {
    ClothPointSet& cps = cloth->m_cps[level];
    cloth->m_vertexCount[level] = vertexCount;
    cps.Allocate(vertexCount);
    CopyIndices(&cloth->m_indices[level], indices, indexCount, vertexCount, cloth->m_doubleSided);
    Coord3f* current = cps.Current();
    for (uint32_t i = 0; i < vertexCount; ++i)
        std::memcpy(&current[i], source + size_t{i} * stride, sizeof(Coord3f));
    // The locked vertices come first, so a prefix copy is enough. Their targets only get room
    // here, not values.
    cps.lockedRest.Assign(current, cloth->m_numLockedVerts);
    cps.lockedTargets.SetCount(cloth->m_numLockedVerts);
    // Equal current and previous positions mean the cloth starts at rest.
    ClothCopyPoints(cps.Previous(), current, vertexCount);
}

// Stores a strength derived from the weight beside it: 0 stays 0, 0.5 gives 4.1667 + 0.8333 = 5,
// and 1 gives about 18.33. The flag is set from the count alone, so it agrees with the list
// whatever the creator passed.
void SetSkinAttraction(GrCloth* cloth, uint32_t count, const GrClothAttraction* attractions) {
    cloth->m_attractions.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float w = attractions[i].weight;
        cloth->m_attractions[i] = {attractions[i].vertex, w, 16.666666f * w * w + 1.6666667f * w};
    }
    if (count)
        cloth->m_flags |= GR_CLOTH_SKIN_ATTRACTION;
    else
        cloth->m_flags &= ~GR_CLOTH_SKIN_ATTRACTION;
}

void CopyGroups(GrCloth* cloth, uint32_t count, const GrClothGroup* groups) {
    cloth->m_vertGroups.SetCount(count);
    for (uint32_t g = 0; g < count; ++g) {
        // Members of all groups share one flat array, and the count before adding is the group's
        // start: groups of 2 and 3 members become {2, 0} and {3, 2}.
        cloth->m_vertGroups[g] = {groups[g].memberCount, cloth->m_members.Count()};
        for (uint32_t m = 0; m < groups[g].memberCount; ++m)
            cloth->m_members.Add(groups[g].members[m]);
    }
}

}  // namespace

// One block holds both position sets, hence twice the count. Positions are not filled in here;
// BuildLevel does that.
void ClothPointSet::Allocate(uint32_t positions) {
    count = positions;
    currentHalf = 0;
    block.SetCount(2 * positions);
}

// Rest lengths are IEEE halves, so they need the IEEE conversions rather than the extended-range
// ones. Each call stores back into 16 bits, so repeated scaling adds up rounding error.
void ClothPointSet::ScaleRestLengths(float factor) {
    for (ClothConstraint& c : constraints)
        c.restLength = MathFloatToHalfIeee(MathHalfIeeeToFloat(c.restLength) * factor);
}

// Moves the current positions and copies them over the previous ones, which discards all velocity.
// Translate is the one that keeps it.
void ClothPointSet::Transform(const Matrix43& m) {
    Coord3f* current = Current();
    for (uint32_t i = 0; i < count; ++i)
        current[i] = GrClothTransformPoint(m, current[i]);
    ClothCopyPoints(Previous(), current, count);
}

// Shifts both halves of the block by the same amount, so the difference between current and
// previous, and with it the velocity, stays the same.
void ClothPointSet::Translate(const Coord3f& delta) {
    for (Coord3f& p : block)
        p = p + delta;
}

// Without bones the base is still given a count of one and no slot list, so the cloth never asks
// it for zero slots.
GrCloth::GrCloth(uint32_t boneCount, const uint32_t* boneSlots)
    : GrDynaset(boneCount ? 0 : 1, nullptr, boneCount ? boneCount : 1, boneCount ? boneSlots : nullptr,
                GR_DYNASET_CLOTH) {}

GrCloth::~GrCloth() {
    // Gives back the references taken by GrClothAddCollider.
    for (IGrObstacle* collider : m_colliders)
        collider->Release();
}

// Both counts follow m_outputLevel, while GrClothSetLod changes m_lodLevel, so a level switch
// alone does not alter what is reported. Indices need no doubling here because CopyIndices already
// stored both sides.
uint32_t GrCloth::GetIndexCount() { return GrClothIsEnabled() ? m_indices[m_outputLevel].Count() : 0; }

uint32_t GrCloth::GetVertexCount() {
    return GrClothIsEnabled() ? m_vertexCount[m_outputLevel] * (m_doubleSided ? 2 : 1) : 0;
}

// Hands back the pointer it was given, so entry points can check the handle and use it in one
// expression.
GrCloth* GrClothCheck(GrCloth* cloth) {
    IGrIdCast(cloth, DDI_ID_DYNASET);
    return cloth;
}

// Reads m_flags, so the flags must be set before the first call. Only the sizes are set; the
// directions have to be computed afterwards.
void GrClothSizeFrames(GrCloth* cloth, uint32_t count) {
    cloth->m_normals.SetCount(count);
    cloth->m_normalsPrev.SetCount(count);
    if (cloth->m_flags & GR_CLOTH_TANGENT_FRAME) {
        cloth->m_tangents.SetCount(count);
        cloth->m_tangentsPrev.SetCount(count);
        cloth->m_bitangents.SetCount(count);
        cloth->m_bitangentsPrev.SetCount(count);
    }
}

GrCloth* GrClothCreate(const GrClothCreateData& d) {
    if (!CheckCreateData(d))
        return nullptr;
    auto* cloth = MemNew<GrCloth>(MemCategoryGetGrCloth(), d.boneCount, d.boneSlots);
    // The reference that belongs to the caller, returned through GrClothRelease.
    cloth->AddRef();
    // The skin attraction bit is masked out of the creator's flags, as SetSkinAttraction decides
    // it later.
    cloth->m_flags = d.flags & (GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_NORMALIZE_NORMALS | GR_CLOTH_TANGENT_FRAME);
    cloth->m_doubleSided = d.flags & GR_CLOTH_DOUBLE_SIDED;
    // One bit per texture-coordinate set from bit 8 up: two sets give 0x300.
    cloth->m_fvf = GR_FVF_POSITION | GR_FVF_NORMAL | ((1u << d.uvSets) - 1) << 8;
    if (d.flags & GR_CLOTH_TANGENT_FRAME)
        cloth->m_fvf |= GR_FVF_TANGENT | GR_FVF_BITANGENT;
    cloth->m_stride = GrFvfCalcStride(cloth->m_fvf);
    cloth->m_uvSets = d.uvSets;
    cloth->m_numLockedVerts = d.lockedCount;
    // A 12-byte position plus 8 bytes per pair: two sets make 28 bytes.
    const uint32_t sourceStride = 12 + 8 * d.uvSets;
    const auto* source = reinterpret_cast<const uint8_t*>(d.vertices);
    cloth->m_restPositions.SetCount(d.vertexCount);
    cloth->m_texCoords.SetCount(d.vertexCount * 2 * d.uvSets);
    for (uint32_t i = 0; i < d.vertexCount; ++i) {
        std::memcpy(&cloth->m_restPositions[i], source + size_t{i} * sourceStride, sizeof(Coord3f));
        // Without sets m_texCoords is empty and has no element to take the address of.
        if (d.uvSets)
            std::memcpy(&cloth->m_texCoords[i * 2 * d.uvSets], source + size_t{i} * sourceStride + 12, 8 * d.uvSets);
    }
    UnpackFrames(&cloth->m_restNormals, d.restNormals, d.lockedCount);
    if (d.flags & GR_CLOTH_TANGENT_FRAME) {
        UnpackFrames(&cloth->m_restTangents, d.restTangents, d.lockedCount);
        UnpackFrames(&cloth->m_restBitangents, d.restBitangents, d.lockedCount);
    }
    CopyGroups(cloth, d.groupCount, d.groups);
    // Sized for level 0, which is enough for both levels since a coarse level has no more vertices
    // than the fine one. Zeroed so that a read before the first write finds defined bytes.
    cloth->m_output.SetCount(cloth->m_stride * d.vertexCount * (cloth->m_doubleSided ? 2 : 1));
    std::memset(cloth->m_output.Data(), 0, cloth->m_output.Count());
    GrClothSizeFrames(cloth, d.vertexCount);
    BuildLevel(cloth, 0, d.vertexCount, sourceStride, source, d.indexCount, d.indices);
    SetSkinAttraction(cloth, d.attractionCount, d.attractions);
    cloth->m_placement.SetIdentity();
    GrDynasetClearBounds(cloth);
    return cloth;
}

GrDynaset* GrClothAsDynaset(GrCloth* cloth) { return GrClothCheck(cloth); }

void GrClothRelease(GrCloth* cloth) { GrClothCheck(cloth)->Release(); }

// Stretch and compression arrive as looseness and are stored as stiffness: 0.2 stretch becomes
// 0.8, while 0.9 compression gives 0.1 and is raised to 0.3. At least one iteration is kept.
void GrClothSetParams(GrCloth* cloth, int iterations, float damping, float gravityScale, float inertiaTime,
                      float stretch, float compression, float endBias, float follow, float windScale) {
    GrCloth& c = *GrClothCheck(cloth);
    c.m_damping = Clamp(damping, 0, 1);
    c.m_gravityScale = Clamp(gravityScale, -2, 2);
    c.m_inertiaTime = Clamp(inertiaTime, 1, 10);
    c.m_stretchStiffness = Clamp(1 - stretch, 0, 1);
    c.m_compressionStiffness = Clamp(1 - compression, 0.3f, 1);
    c.m_iterations = iterations <= 0 ? 1 : iterations > 8 ? 8 : iterations;
    c.m_endBias = Clamp(endBias, 0, 1);
    c.m_follow = Clamp(follow, 0, 1);
    c.m_windScale = Clamp(windScale, -2, 2);
}

GrClothParams GrClothGetParams(GrCloth* cloth) {
    const GrCloth& c = *GrClothCheck(cloth);
    // Positional, so the order has to match the fields of GrClothParams; two swapped floats would
    // still compile.
    return {c.m_damping,    c.m_gravityScale, c.m_inertiaTime, c.m_stretchStiffness, c.m_compressionStiffness,
            c.m_iterations, c.m_endBias,      c.m_follow,      c.m_windScale};
}

bool GrClothSetConstraints(GrCloth* cloth, uint32_t level, uint32_t count, const GrClothConstraintRecord* records) {
    GrCloth& c = *GrClothCheck(cloth);
    DATA_CHECK(level < c.m_numLodLevels, false, "cloth: constraints for level %u of %u", level, c.m_numLodLevels);
    DATA_CHECK(!count || records, false, "cloth: %u constraints without an array", count);
    ClothPointSet& cps = c.m_cps[level];
    // count stands for no weld. Types 1, 0, 2, 2 give a weldStart of 2, while 1, 2, 0 is refused
    // at the third record, so everything from weldStart on is a weld.
    uint32_t weldStart = count;
    for (uint32_t i = 0; i < count; ++i) {
        const GrClothConstraintRecord& r = records[i];
        DATA_CHECK(r.index0 < cps.count && r.index1 < cps.count, false, "cloth: constraint %u joins %u and %u of %u",
                   i, r.index0, r.index1, cps.count);
        DATA_CHECK(r.type <= GR_CLOTH_CONSTRAINT_WELD, false, "cloth: constraint %u of type %u", i, r.type);
        if (r.type == GR_CLOTH_CONSTRAINT_WELD && weldStart == count)
            weldStart = i;
        DATA_CHECK(r.type == GR_CLOTH_CONSTRAINT_WELD || weldStart == count, false,
                   "cloth: constraint %u follows a weld", i);
    }
    // Reached only once every record has passed, which is what keeps the old list intact on
    // failure.
    cps.constraints.SetCount(count);
    for (uint32_t i = 0; i < count; ++i)
        cps.constraints[i] = {{records[i].index0, records[i].index1}, records[i].type, records[i].restLength};
    cps.weldStart = weldStart;
    return true;
}

bool GrClothSetCoarseLod(GrCloth* cloth, uint32_t vertexCount, uint32_t indexCount, const uint16_t* indices,
                         const float* weights, const uint16_t* parents) {
    GrCloth& c = *GrClothCheck(cloth);
    DATA_CHECK(c.m_numLodLevels == 1, false, "cloth: a second coarse level");
    const uint32_t fine = c.m_cps[0].count;
    // Locked and attracted vertices are driven by the skeleton on both levels, so the coarse one
    // must contain them all.
    DATA_CHECK(vertexCount && vertexCount >= c.m_numLockedVerts + c.m_attractions.Count() && vertexCount <= fine, false,
               "cloth: a coarse level of %u of %u vertices", vertexCount, fine);
    for (const ClothSkinAttraction& a : c.m_attractions)
        DATA_CHECK(a.vertex < vertexCount, false, "cloth: attracted vertex %u not in the coarse level", a.vertex);
    DATA_CHECK(indexCount % 3 == 0 && (!indexCount || indices), false, "cloth: %u coarse indices", indexCount);
    DATA_CHECK(IndicesBelow(indices, indexCount, vertexCount), false, "cloth: a coarse index past %u", vertexCount);
    // With 10 fine and 6 coarse vertices there are 4 records, for fine vertices 6 to 9, and 12
    // weights and parents are read.
    const uint32_t rebuilt = fine - vertexCount;
    DATA_CHECK(!rebuilt || (weights && parents), false, "cloth: %u rebuilt vertices without records", rebuilt);
    DATA_CHECK(IndicesBelow(parents, 3 * rebuilt, vertexCount), false, "cloth: a parent past %u", vertexCount);
    // Level 0's current positions are still its source: no step ran yet.
    BuildLevel(&c, 1, vertexCount, sizeof(Coord3f), reinterpret_cast<const uint8_t*>(c.m_cps[0].Current()),
               indexCount, indices);
    c.m_rebuild.SetCount(rebuilt);
    for (uint32_t i = 0; i < rebuilt; ++i) {
        ClothRebuildRecord& r = c.m_rebuild[i];
        for (uint32_t k = 0; k < 3; ++k) {
            r.weights[k] = weights[3 * i + k];
            r.parents[k] = parents[3 * i + k];
        }
    }
    c.m_numLodLevels = 2;
    return true;
}

// Duplicates are not filtered: a collider added twice is listed twice and holds two references.
void GrClothAddCollider(GrCloth* cloth, IGrObstacle* collider) {
    GrCloth& c = *GrClothCheck(cloth);
    ASSERT(collider);
    collider->AddRef();
    c.m_colliders.Add(collider);
}

// Carries positions across by index, since the coarse vertices are the first ones of the fine
// level. Shared vertices keep their velocity in both directions because current and previous are
// both copied.
void GrClothSetLod(GrCloth* cloth, uint32_t level) {
    GrCloth& c = *GrClothCheck(cloth);
    const uint32_t next = level < c.m_numLodLevels - 1 ? level : c.m_numLodLevels - 1;
    const uint32_t old = c.m_lodLevel;
    if (next == old)
        return;
    c.m_stepRemaining = 0;
    // Normals are per vertex, so the arrays must fit the new level before anything fills them.
    GrClothSizeFrames(&c, c.m_vertexCount[next]);
    ClothPointSet& from = c.m_cps[old];
    ClothPointSet& to = c.m_cps[next];
    const uint32_t shared = from.count < to.count ? from.count : to.count;
    ClothCopyPoints(to.Current(), from.Current(), shared);
    ClothCopyPoints(to.Previous(), from.Previous(), shared);
    if (next < old) {
        ASSERTMSG(next == 0 && old == 1, "newLod == 0 && m_lodLevel == 1");
        const Coord3f* p = from.Current();
        // Going back to fine, record i fills vertex shared + i, and the record count makes this
        // end exactly at the fine count. Parents are coarse indices, hence the read from the old
        // level.
        for (uint32_t i = 0; i < c.m_rebuild.Count(); ++i) {
            const ClothRebuildRecord& r = c.m_rebuild[i];
            const Coord3f q = p[r.parents[0]] * r.weights[0] + p[r.parents[1]] * r.weights[1] +
                              p[r.parents[2]] * r.weights[2];
            to.Current()[shared + i] = q;
            // The same point goes into both sets, so a rebuilt vertex starts without velocity of
            // its own.
            to.Previous()[shared + i] = q;
        }
    }
    c.m_lodLevel = next;
}

void GrClothPinToSkin(GrCloth* cloth) { GrClothCheck(cloth)->m_state |= GR_CLOTH_STATE_PINNED; }
void GrClothUnpinFromSkin(GrCloth* cloth) { GrClothCheck(cloth)->m_state &= ~GR_CLOTH_STATE_PINNED; }

// Relaxed order is enough because the flag publishes no other data.
void GrClothSetEnabled(bool on) { AtomicStoreRelaxed(&s_enabled, on); }
bool GrClothIsEnabled() { return AtomicLoadRelaxed(&s_enabled); }

uint32_t GrClothGetState(GrCloth* cloth) { return GrClothCheck(cloth)->m_state; }
uint32_t GrClothGetLod(GrCloth* cloth) { return GrClothCheck(cloth)->m_lodLevel; }
// The test keeps the index inside the two levels; higher ones report 0.
uint32_t GrClothGetPositionCount(GrCloth* cloth, uint32_t level) {
    return level < 2 ? GrClothCheck(cloth)->m_cps[level].count : 0;
}
// Points into the level that is current now, so fetch it again after GrClothSetLod.
const Coord3f* GrClothGetPositions(GrCloth* cloth) {
    GrCloth& c = *GrClothCheck(cloth);
    return c.m_cps[c.m_lodLevel].Current();
}
const Coord3f* GrClothGetPreviousPositions(GrCloth* cloth) {
    GrCloth& c = *GrClothCheck(cloth);
    return c.m_cps[c.m_lodLevel].Previous();
}
float GrClothGetStepRemaining(GrCloth* cloth) { return GrClothCheck(cloth)->m_stepRemaining; }
uint32_t GrClothGetStepCount(GrCloth* cloth) { return GrClothCheck(cloth)->m_stepCount; }
// Reports the size of the whole buffer, which can exceed what the output level fills;
// GetVertexCount times the stride gives that part.
const uint8_t* GrClothGetOutput(GrCloth* cloth, uint32_t* bytes) {
    GrCloth& c = *GrClothCheck(cloth);
    *bytes = c.m_output.Count();
    return c.m_output.Data();
}
uint32_t GrClothGetStride(GrCloth* cloth) { return GrClothCheck(cloth)->m_stride; }
