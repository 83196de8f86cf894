// The public operations on a render model after creation: visibility,
// colour, constants, lights, flags and draw bits per submodel; placement by
// world transforms and instances; bounds and transform queries; the
// captured frustum and the model lock.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"

namespace {

constexpr uint32_t FEATURE_TOKEN = 0x4000000;
constexpr uint32_t FEATURE_DRAW_FLAG = 0x4000000;
// One shader constant token for each texture input, indexed by texInputIndex.
constexpr uint32_t TEXTURE_TRANSFORM_TOKENS[GR_MODEL_MAX_TEXTURE_TRANSFORMS] = {0x3674487D, 0x3F4721AE, 0x4819FADF,
                                                                                0x50ECD410};

// If execution goes on past the assert, a bad index falls back to submodel 0, so the model must
// have at least one submodel.
GrSubmodel& Sub(GrModel* model, uint32_t index) {
    ASSERTMSG(index < model->m_submodel.Count(), "index < m_submodel.Count()");
    return model->m_submodel[index < model->m_submodel.Count() ? index : 0];
}

// Every submodel, the highest index first.
template <class F>
void EachSubmodel(GrModel* model, F f) {
    GrModel* checked = GrModelCheck(model);
    // The test comes before the decrement, so the unsigned index never wraps: three submodels are
    // visited as 2, 1, 0, and an empty model visits none.
    for (uint32_t i = checked->m_submodel.Count(); i-- > 0;)
        f(checked->m_submodel[i]);
}

// Visibility lives in three places that must agree: the state bit, the render data and the
// occlusion objects. An unchanged state returns early and touches none of them.
void SetVisible(GrSubmodel& sub, bool visible) {
    const uint32_t state = visible ? sub.state | GrSubmodel::STATE_VISIBLE : sub.state & ~GrSubmodel::STATE_VISIBLE;
    if (state == sub.state)
        return;
    sub.state = state;
    GrSubmodelWinSetVisible(sub.renderData, visible);
    IGrModelSetObjectsVisible(&sub, visible);
}

// Texture input texInputIndex's transform: its two shader constants, and
// the render data's transform count raised to cover it.
void SetTextureTransform(GrSubmodel& sub, uint32_t texInputIndex, const float rows[2][4]) {
    ASSERTMSG(texInputIndex < GR_MODEL_MAX_TEXTURE_TRANSFORMS, "texInputIndex < GR_MODEL_MAX_TEXTURE_TRANSFORMS");
    if (texInputIndex >= GR_MODEL_MAX_TEXTURE_TRANSFORMS)
        return;
    const uint32_t key = TEXTURE_TRANSFORM_TOKENS[texInputIndex];
    GrSubmodelWinSetShaderConstantPair(sub.renderData, key, rows[0], rows[1]);
    const uint32_t count = GrSubmodelWinGetTexTransformCount(sub.renderData);
    // The count only rises: input 2 with a count of 1 makes it 3, while input 0 with a count of 3
    // leaves it at 3.
    GrSubmodelWinSetTexTransformCount(sub.renderData, std::max(count, texInputIndex + 1));
}

// The eight flags are kept in bits 8 to 15 of the state, so 0x12 is stored as 0x1200 and the other
// state bits are preserved.
void SetLightFlags(GrSubmodel& sub, uint32_t flags) {
    ASSERTMSG(!(flags & ~GrSubmodel::LIGHT_FLAG_MASK), "!(bits & ~GrSubmodel::LIGHT_FLAG_MASK)");
    sub.state = (sub.state & ~0xFF00u) | (flags & 0xFF) << 8;
}

// Does nothing for a model without instance data.
void InstancesChanged(GrModel* model) {
    if (GrModelInstanceData* data = GrModelGetInstanceData(model))
        data->changed = 1;
}

}  // namespace

// The cast to GrModel relies on IGrIdCast having matched the object against the model id.
GrModel* GrModelCheck(GrIdObject* object) { return static_cast<GrModel*>(IGrIdCast(object, DDI_ID_MODEL)); }

uint32_t GrModelGetSubmodelCount(GrModel* model) {
    ASSERT(model);
    return GrModelCheck(model)->m_submodel.Count();
}

// Brings the bounds up to date before answering. The pointer leads into the model's blob, so do
// not keep it across a relayout.
const float* GrModelGetWorldBoundsRaw(GrModel* model) {
    GrModelUpdateBounds(model);
    return GrModelGetLayout(model).modelBounds;
}

void GrModelGetWorldBounds(GrModel* model, Coord3f* min, Coord3f* max) {
    // The centre is in elements 0 to 2 and the half extents in 4 to 6: centre 10 with half extent
    // 2 gives 8 to 12.
    const float* b = GrModelGetWorldBoundsRaw(GrModelCheck(model));
    *min = {b[0] - b[4], b[1] - b[5], b[2] - b[6]};
    *max = {b[0] + b[4], b[1] + b[5], b[2] + b[6]};
}

uint32_t GrModelGetWorldTransforms(GrModel* model, Matrix43** transforms) {
    ASSERT(model);
    const GrModelBlob& blob = GrModelGetBlob(GrModelCheck(model));
    ASSERTMSG(blob.worldTransforms, "blob->worldTransforms");
    *transforms = blob.worldTransforms;
    // Answers the room in the array, not the number in use: a minimum of 8 with 3 transforms in
    // the blob gives 8.
    return std::max<uint32_t>(model->m_minTransformCount, blob.transformCount);
}

// The blob's own count, without the minimum that GrModelGetWorldTransforms applies.
uint32_t GrModelGetTransformCount(GrModel* model) { return GrModelGetBlob(model).transformCount; }

bool GrModelIsSubmodelVisible(GrModel* model, uint32_t index) {
    return Sub(model, index).state & GrSubmodel::STATE_VISIBLE;
}

void GrModelGetSubmodelBoundsLocal(GrModel* model, uint32_t submodelIndex, float out[8]) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    ASSERTMSG(submodelIndex < blob.submodelCount, "submodelIndex < blob->counts.submodelCount");
    const GrModelLayout layout = GrModelGetLayout(model);
    // Each lookup entry is a first group and a group count: {4, 3} unites the bounds of groups 4,
    // 5 and 6.
    const uint16_t* lookup = layout.boundsLookup[submodelIndex];
    BoundsUnionGroups(layout.groupBounds + lookup[0], lookup[1], out);
}

void GrModelSetVisible(GrModel* model, bool visible) {
    EachSubmodel(model, [&](GrSubmodel& sub) { SetVisible(sub, visible); });
}

void GrModelSetSubmodelVisible(GrModel* model, uint32_t index, bool visible) {
    SetVisible(Sub(GrModelCheck(model), index), visible);
}

void GrModelSetColor(GrModel* model, const uint8_t color[4]) {
    EachSubmodel(model, [&](GrSubmodel& sub) { GrSubmodelWinSetColor(sub.renderData, color); });
}

// Each submodel's colour is read back first, so that only the fourth byte changes and submodels of
// different colours keep them.
void GrModelSetAlpha(GrModel* model, uint8_t alpha) {
    EachSubmodel(model, [&](GrSubmodel& sub) {
        uint8_t color[4];
        GrSubmodelWinGetColor(sub.renderData, color);
        color[3] = alpha;
        GrSubmodelWinSetColor(sub.renderData, color);
    });
}

void GrModelSetShaderConstant(GrModel* model, uint32_t token, const float value[4]) {
    EachSubmodel(model, [&](GrSubmodel& sub) { GrSubmodelWinSetShaderConstant(sub.renderData, token, value); });
}

void GrModelSetSubmodelShaderConstant(GrModel* model, uint32_t index, uint32_t token, const float value[4]) {
    GrSubmodelWinSetShaderConstant(Sub(GrModelCheck(model), index).renderData, token, value);
}

void GrModelSetFeatureConstant(GrModel* model, float value) {
    // The value travels in the fourth component. Zero is replaced by 36, so the shader never
    // receives 0 through this call.
    const float v[4] = {0, 0, 0, value == 0.0f ? 36.0f : value};
    EachSubmodel(model, [&](GrSubmodel& sub) {
        // While a material is pending, the draw flag is collected in pendingDrawFlags and the
        // current flags stay as they are. The constant itself is set at once in both cases.
        if (sub.pendingMaterial)
            sub.pendingDrawFlags |= FEATURE_DRAW_FLAG;
        else
            sub.drawFlags |= FEATURE_DRAW_FLAG;
        GrSubmodelWinSetShaderConstant(sub.renderData, FEATURE_TOKEN, v);
    });
}

// Only adds flags, and follows the same rule as GrModelSetFeatureConstant for submodels with a
// pending material.
void GrModelAddDrawFlags(GrModel* model, uint32_t flags) {
    EachSubmodel(model, [&](GrSubmodel& sub) {
        if (sub.pendingMaterial)
            sub.pendingDrawFlags |= flags;
        else
            sub.drawFlags |= flags;
    });
}

void GrModelSetTextureTransform(GrModel* model, uint32_t texInputIndex, const float rows[2][4]) {
    EachSubmodel(model, [&](GrSubmodel& sub) { SetTextureTransform(sub, texInputIndex, rows); });
}

void GrModelSetSubmodelTextureTransform(GrModel* model, uint32_t index, uint32_t texInputIndex,
                                        const float rows[2][4]) {
    SetTextureTransform(Sub(GrModelCheck(model), index), texInputIndex, rows);
}

void GrModelSetLights(GrModel* model, const uint32_t lightSet[2]) {
    EachSubmodel(model, [&](GrSubmodel& sub) { GrSubmodelWinSetAssignedLights(sub.renderData, lightSet); });
}

void GrModelSetSubmodelLights(GrModel* model, uint32_t index, const uint32_t lightSet[2]) {
    GrSubmodelWinSetAssignedLights(Sub(GrModelCheck(model), index).renderData, lightSet);
}

void GrModelSetLightFlags(GrModel* model, uint32_t flags) {
    EachSubmodel(model, [&](GrSubmodel& sub) { SetLightFlags(sub, flags); });
}

void GrModelSetSubmodelLightFlags(GrModel* model, uint32_t index, uint32_t flags) {
    SetLightFlags(Sub(GrModelCheck(model), index), flags);
}

void GrModelSetUserValue(GrModel* model, uint32_t value) {
    EachSubmodel(model, [&](GrSubmodel& sub) { sub.userValueA = value; });
}

void GrModelSetSubmodelUserValue(GrModel* model, uint32_t submodelIndex, uint32_t value) {
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(submodelIndex < m->m_submodel.Count(), "submodelIndex < m_submodel.Count()");
    Sub(m, submodelIndex).userValueA = value;
}

// Returns the submodel's group count and points transformIndices at its first group: a lookup of
// {4, 3} gives the address of groupTransform[4] and returns 3. The indices refer to the model's
// whole transform array. Both pointers lead into the model's own memory and are not copies.
uint32_t GrModelGetSubmodelGroups(GrModel* model, uint32_t submodel, const uint32_t** transformIndices,
                                  uint32_t* transformCount, Matrix43** transforms) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    ASSERTMSG(submodel < blob.submodelCount, "submodel < blob->counts.submodelCount");
    const GrModelLayout layout = GrModelGetLayout(model);
    const uint16_t* lookup = layout.boundsLookup[submodel < blob.submodelCount ? submodel : 0];
    *transformIndices = layout.groupTransform + lookup[0];
    *transformCount = blob.transformCount;
    *transforms = blob.worldTransforms;
    return lookup[1];
}

void GrModelGetSubmodelVertices(GrModel* model, uint32_t index, uint32_t fvf, TArray<uint8_t>* out) {
    GrModel* m = GrModelCheck(model);
    const uint32_t* groupMap;
    uint32_t transformCount;
    Matrix43* transforms;
    const uint32_t groups = GrModelGetSubmodelGroups(m, index, &groupMap, &transformCount, &transforms);
    const GrSubmodel& sub = Sub(m, index);
    // The active geometry takes precedence, and the base one serves when there is none.
    GrIdObject* geometry = sub.pointer.active ? sub.pointer.active : sub.pointer.base;
    // Geometry kinds that lack either operation leave the output untouched.
    const GrModelGeometryOps& ops = IGrModelGeometryOps(sub.type);
    if (!ops.writeVertices || !ops.getCounts)
        return;
    uint32_t vertices = 0, indices = 0;
    ops.getCounts(geometry, &vertices, &indices);
    // Multiplied in 64 bits so that an oversized result is seen rather than wrapped: 200,000,000
    // vertices of 32 bytes need 6,400,000,000, more than a 32-bit count holds, and nothing is
    // written.
    const uint64_t bytes = uint64_t{vertices} * GrFvfCalcStride(fvf);
    ASSERTMSG(bytes <= 0xFFFFFFFFu, "vertex bytes fit the array");
    if (!vertices || bytes > 0xFFFFFFFFu)
        return;
    // The array only grows, so a reused one can be longer than the vertices written. Its count
    // does not tell how many there are.
    if (out->Count() < bytes)
        out->SetCount(static_cast<uint32_t>(bytes));
    ops.writeVertices(geometry, out->Data(), vertices, fvf, groupMap, groups, transforms, transformCount);
}

// Goes through two tables. With a lookup of {4, 3} and a groupOffset of 1 the group is 5, and if
// groupTransform[5] is 2, the answer is world transform 2.
void GrModelGetGroupTransform(GrModel* model, uint32_t submodel, uint32_t groupOffset, Matrix43* out) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    ASSERTMSG(submodel < blob.submodelCount, "submodel < blob->counts.submodelCount");
    const GrModelLayout layout = GrModelGetLayout(model);
    const uint16_t* lookup = layout.boundsLookup[submodel < blob.submodelCount ? submodel : 0];
    ASSERTMSG(groupOffset < lookup[1], "groupOffset < ic.count");
    const uint32_t redirect = lookup[0] + groupOffset;
    ASSERTMSG(redirect < blob.groupCount, "redirect < blob->counts.groupCount");
    // Past the asserts, an index out of range falls back to transform 0 instead of reading beyond
    // the arrays.
    const uint32_t index = redirect < blob.groupCount ? layout.groupTransform[redirect] : 0;
    ASSERTMSG(index < blob.transformCount, "index < blob->counts.transformCount");
    *out = blob.worldTransforms[index < blob.transformCount ? index : 0];
}

void GrModelGetGroupTransform4x4(GrModel* model, uint32_t submodel, uint32_t groupOffset, float out[16]) {
    Matrix43 m;
    GrModelGetGroupTransform(model, submodel, groupOffset, &m);
    for (int r = 0; r < 4; ++r) {
        // Transposes while widening: the three rows of four become columns, so m.m[0][3] lands in
        // out[12]. The added last column is 0, 0, 0, 1.
        for (int c = 0; c < 3; ++c)
            out[r * 4 + c] = m.m[c][r];
        out[r * 4 + 3] = r == 3 ? 1.0f : 0.0f;
    }
}

void GrModelSetDrawBits(GrModel* model, uint32_t bits) {
    EachSubmodel(model, [&](GrSubmodel& sub) { sub.drawBits = bits; });
}

void GrModelAddDrawBits(GrModel* model, uint32_t bits) {
    EachSubmodel(model, [&](GrSubmodel& sub) { sub.drawBits |= bits; });
}

void GrModelClearDrawBits(GrModel* model, uint32_t bits) {
    EachSubmodel(model, [&](GrSubmodel& sub) { sub.drawBits &= ~bits; });
}

// The low three bits of type go to bits 29 to 31 of m_index, so type 5 is stored as 0xA0000000.
// The mask keeps the layer and the low 16 bits.
void GrModelSetDebugToken(GrModel* model, uint32_t value, uint32_t type) {
    GrModel* m = GrModelCheck(model);
    m->m_debugToken = value;
    m->m_index = (m->m_index & 0x1FFFFFFF) | (type & 7) << 29;
}

// The transform is reset to the current world matrix of the transform state, not to identity.
void GrModelResetTransform(GrModel* model, uint32_t index) {
    GrModel* m = GrModelCheck(model);
    GrModelLock(m);
    Matrix43 valid;
    IGrModelValidateTransform(m, index, *GrTransGetMatrix(GR_TRANSFORM_WORLD), &valid);
    const GrModelBlob& blob = GrModelGetBlob(m);
    ASSERTMSG(index < blob.transformCount, "index < blob->counts.transformCount");
    // An index beyond the blob's count writes nothing, though the bounds and instances are still
    // marked as changed.
    if (index < blob.transformCount)
        blob.worldTransforms[index] = valid;
    GrModelUnlock(m);
    // Marked after the store, so that bounds computed because of the mark are taken from the new
    // matrix.
    GrModelMarkBoundsDirty(m);
    InstancesChanged(m);
}

void GrModelSetTransforms(GrModel* model, uint32_t count, const Matrix43* matrices) {
    GrModel* m = GrModelCheck(model);
    const GrModelBlob& blob = GrModelGetBlob(m);
    // Matrices beyond the array's room are ignored: 10 given for a capacity of 8 stores the first
    // 8. A model without transform memory has capacity 0 and stores none.
    const uint32_t capacity = blob.worldTransforms ? std::max<uint32_t>(m->m_minTransformCount, blob.transformCount) : 0;
    // The animate jobs set a model's transforms while the frame's passes
    // compute bounds from them: both hold the model's stripe lock. The
    // bounds are marked dirty under the same hold, so no pass sees the new
    // transforms with the old mark.
    CCriticalSection& stripe = IGrModelStripe(m);
    stripe.Enter();
    for (uint32_t i = 0; i < std::min(count, capacity); ++i) {
        // A valid transform is stored as it is; the validation replaces
        // and logs the others.
        if (GrMatrixRowsAreValid(matrices[i].m))
            blob.worldTransforms[i] = matrices[i];
        else
            IGrModelValidateTransform(m, i, matrices[i], &blob.worldTransforms[i]);
    }
    IGrModelMarkBoundsDirtyHeld(m);
    stripe.Leave();
    if (GrModelInstanceData* data = IGrModelInstanceDataOf(blob))
        data->changed = 1;
}

void GrModelSetInstances(GrModel* model, uint32_t count, const Matrix43* transforms, const uint32_t* values) {
    GrModel* m = GrModelCheck(model);
    GrModelLock(m);
    // The blob is laid out again for the new count before anything is written, and the instance
    // data is fetched only afterwards because its place depends on that layout. With a count of 0
    // this is the whole work.
    IGrModelRelayout(m, count);
    GrModelInstanceData* data = GrModelGetInstanceData(m);
    if (count) {
        ASSERT(data);
        // Every new instance starts active, so both counts are equal here.
        data->capacity = count;
        data->activeCount = count;
        for (uint32_t i = 0; i < count; ++i)
            IGrModelValidateTransform(m, i, transforms[i], &data->transforms[i]);
        if (values) {
            if (!data->values)
                data->values = static_cast<uint32_t*>(MEM_ALLOC(size_t(count) * 4, MemCategoryGetGrModel()));
            std::memcpy(data->values, values, size_t(count) * 4);
        } else {
            // Without values the earlier array is dropped, so that readers find null and not the
            // values of former instances.
            MEM_FREE(data->values);
            data->values = nullptr;
        }
        data->changed = 1;
    }
    GrModelUnlock(m);
}

// Makes all instances active again and clears their bits, without touching transforms or values.
// Returns how many there are, or 0 for a model without instances.
uint32_t GrModelResetInstances(GrModel* model) {
    GrModelInstanceData* data = GrModelGetInstanceData(model);
    if (!data || !data->capacity)
        return 0;
    data->activeCount = data->capacity;
    // One bit per instance, rounded up to whole words: 32 instances clear one word and 33 clear
    // two. The early return for a capacity of 0 keeps the subtraction from wrapping.
    std::memset(data->bits, 0, size_t((data->capacity - 1) / 32 + 1) * 4);
    return data->capacity;
}

void GrModelCaptureFrustum(GrModel* model) {
    GrModel* m = GrModelCheck(model);
    GrFrustum* frustum = GrTransGetFrustum();
    // The new reference is taken before the old one is released, so capturing the same frustum
    // twice cannot free it in between. The model holds this reference until the next capture
    // replaces it.
    frustum->AddRef();
    if (m->m_frustum)
        GrTransReleaseFrustum(m->m_frustum);
    m->m_frustum = frustum;
}

// Tries the lock first and waits only when it is taken. Either way the caller holds it once on
// return and owes one GrModelUnlock from the same thread.
void GrModelLock(GrModel* model) {
    CCriticalSection& lock = GrModelGetBlob(model).lock;
    if (!lock.TryEnter())
        lock.Enter();
}

void GrModelUnlock(GrModel* model) { GrModelGetBlob(model).lock.Leave(); }
