// Creation and destruction of render models, their geometry and material
// hand-over, and the blob re-layout that follows the geometry and instance
// counts.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrOcclusionQuery.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Engine/Gr/Scene/GrCompute.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// The limit is shared by all models, as s_badTransforms is a single counter.
constexpr uint32_t BAD_TRANSFORMS_LOGGED = 8;

// constinit sets the table up before any constructor runs, so operations registered during static
// initialisation are not overwritten.
constinit GrModelGeometryOps s_geometryOps[DDI_IDS] = {};
constinit uint32_t s_badTransforms = 0;

bool DefaultIsReady(GrMaterial* material) { return GrMaterialIsReady(material); }

void DefaultRenderInfo(GrMaterial* material, GrModelMaterialInfo* info) {
    GrMaterialDdiInfo ddi;
    GrMaterialGetDdiInfo(material, &ddi);
    info->programId = ddi.shaderId;
    info->materialFlags = ddi.flags;
    info->value1 = ddi.textureSetId;
    info->value2 = ddi.shaderFlags;
    info->drawFlags = 0;
    info->drawBucket = ddi.sortOrder;
}

// In force until GrModelSetMaterialOps replaces them.
constinit GrModelMaterialOps s_materialOps = {&DefaultIsReady, &DefaultRenderInfo};

// SetGeometry fills active for a geoset only, so a dynaset is drawn through base.
GrIdObject* DrawnGeometry(const GrSubmodel& sub) { return sub.pointer.active ? sub.pointer.active : sub.pointer.base; }

// Takes one reference for each pointer it fills: two for a geoset, held as base and active, and
// one for a dynaset. active must be null on entry, as the dynaset case leaves it alone;
// InitSubmodel and ReleaseGeometry see to that.
void SetGeometry(GrSubmodel* sub, GrIdObject* geometry) {
    sub->type = geometry->GetType();
    switch (sub->type) {
        case DDI_ID_DYNASET:
            sub->pointer.base = geometry;
            geometry->AddRef();
            break;
        case DDI_ID_GEOSET:
            sub->pointer.base = sub->pointer.active = geometry;
            geometry->AddRef();
            geometry->AddRef();
            break;
        default:
            ASSERTFMT(false, "Unhandled geometry type!");
            return;
    }
    IGrModelGeometryOps(sub->type).getIds(geometry, &sub->geometryId, &sub->streamId);
}

// A dynaset's new bounds become its submodel's group bounds.
void OnGeometryBounds(uint32_t submodelIndex, void* object, bool worldSpace) {
    // object is the model that Listen registered together with the index.
    GrModel* model = static_cast<GrModel*>(object);
    const GrSubmodel& sub = model->m_submodel[submodelIndex];
    uint32_t groups = 0;
    const uint16_t* boxes = IGrModelGeometryOps(sub.type).getGroupBounds(sub.pointer.base, &groups);
    IGrModelSetGroupBounds(model, submodelIndex, groups, boxes, worldSpace);
}

// Needs type, base and submodelIndex to be set already. A kind without setBoundsListener is simply
// not listened to.
void Listen(GrSubmodel* sub, GrModel* model) {
    const GrModelGeometryOps& ops = IGrModelGeometryOps(sub->type);
    if (ops.setBoundsListener)
        ops.setBoundsListener(sub->pointer.base, &OnGeometryBounds, model, sub->submodelIndex);
}

// The listener goes first: the geometry may live on through other references and would otherwise
// keep calling back for a submodel that no longer uses it. Each pointer then gives up its own
// reference, which matches the counting in SetGeometry.
void ReleaseGeometry(GrSubmodel* sub) {
    const GrModelGeometryOps& ops = IGrModelGeometryOps(sub->type);
    if (sub->pointer.base && ops.setBoundsListener)
        ops.setBoundsListener(sub->pointer.base, nullptr, nullptr, DDI_INVALID_ID);
    if (sub->pointer.base)
        sub->pointer.base->Release();
    if (sub->pointer.active)
        sub->pointer.active->Release();
    sub->pointer.base = sub->pointer.active = nullptr;
}

}  // namespace

// Stores a snapshot of the material's render values in the submodel and its render data.
// IGrModelMaterialIsApplied compares the same six values, so a value added here has to be added
// there too.
void IGrModelApplyMaterial(GrSubmodel* sub) {
    GrModelMaterialInfo info = {};
    s_materialOps.getRenderInfo(sub->material, &info);
    sub->programId = info.programId;
    sub->materialValue1 = info.value1;
    sub->materialValue2 = info.value2;
    GrSubmodelSetDrawFlags(sub, info.drawFlags);
    GrSubmodelWinSetMaterialFlags(sub->renderData, info.materialFlags);
    GrSubmodelWinSetDrawBucket(sub->renderData, info.drawBucket);
    GrDeviceUseProgram(sub->programId);
}

// Asks the material again and compares, so a material whose values changed after it was applied
// counts as not applied.
bool IGrModelMaterialIsApplied(const GrSubmodel* sub) {
    GrModelMaterialInfo info = {};
    s_materialOps.getRenderInfo(sub->material, &info);
    return sub->programId == info.programId && sub->materialValue1 == info.value1 &&
           sub->materialValue2 == info.value2 && sub->drawFlags == info.drawFlags &&
           GrSubmodelWinGetMaterialFlags(sub->renderData) == info.materialFlags &&
           GrSubmodelWinGetDrawBucket(sub->renderData) == info.drawBucket;
}

namespace {

// Fills one slot in a fixed order: the zeroed submodel gets its geometry and index before Listen
// uses them, and its render data before any setter writes to it. A deferred submodel holds its
// material but does not apply it yet.
void InitSubmodel(GrModel* model, uint32_t i, GrIdObject* geometry, GrMaterial* material, bool visible,
                  uint32_t colour, bool deferred) {
    GrSubmodel& sub = model->m_submodel[i];
    // The zero fill leaves the active geometry, pending material and occlusion query null, which
    // the release code tests for.
    std::memset(&sub, 0, sizeof(sub));
    sub.occlusionId = sub.reflectionOcclusionId = 0xFFFFFFFF;
    sub.renderData = GrSubmodelWinCreate();
    SetGeometry(&sub, geometry);
    material->AddRef();
    sub.material = material;
    sub.model = model;
    // IGrModelReplaceGeometry finds the model again through this id.
    sub.modelId = model->GetId();
    sub.submodelIndex = i;
    Listen(&sub, model);
    sub.state = visible ? GrSubmodel::STATE_VISIBLE | GrSubmodel::PASS_FLAG_MASK : 0;
    GrSubmodelWinSetVisible(sub.renderData, visible);
    uint8_t bytes[4];
    std::memcpy(bytes, &colour, 4);
    GrSubmodelWinSetColor(sub.renderData, bytes);
    sub.frustumId = DDI_INVALID_ID;
    if (!deferred) {
        IGrModelApplyMaterial(&sub);
        GrSubmodelWinSetAssignedLights(sub.renderData, GR_DEFAULT_LIGHT_SET);
    }
    // The occluder question is asked only once the material has been applied.
    IGrModelCreateOcclusionObject(&sub, !deferred && IGrModelIsOccluder(&sub));
}

uint32_t GroupCountOf(const GrSubmodel& sub) {
    uint32_t groups = 0;
    IGrModelGeometryOps(sub.type).getGroupBounds(DrawnGeometry(sub), &groups);
    return groups;
}

// Copies boxes, world-space bits and transform indices into the slice that boundsLookup gives each
// submodel, so the lookup must be filled first. The world-space words must be zero, as bits are
// only added here.
void FillGroupBounds(GrModel* model, const GrModelLayout& layout, uint32_t instanceCount) {
    for (uint32_t s = 0; s < model->m_submodel.Count(); ++s) {
        const GrSubmodel& sub = model->m_submodel[s];
        GrIdObject* geometry = DrawnGeometry(sub);
        const GrModelGeometryOps& ops = IGrModelGeometryOps(sub.type);
        const uint32_t first = layout.boundsLookup[s][0], count = layout.boundsLookup[s][1];
        uint32_t groups = 0;
        const uint16_t* boxes = ops.getGroupBounds(geometry, &groups);
        // A box is 12 bytes, six 16-bit values. The smaller count keeps the copy inside the
        // submodel's slice.
        if (groups && count)
            std::memcpy(layout.groupBounds[first], boxes, size_t(std::min(groups, count)) * 12);
        // A geoset counts as world space once the model has instances; a dynaset answers for
        // itself, and a missing isWorldSpace means no.
        const bool worldSpace = sub.type == DDI_ID_GEOSET ? instanceCount > 0
                                                          : ops.isWorldSpace && ops.isWorldSpace(geometry);
        for (uint32_t g = first; worldSpace && g < first + count; ++g) {
            ASSERTMSG(g / 32 < layout.worldSpaceWords, "page < worldSpaceWords");
            // One bit per group: group 37 is bit 5 of word 1.
            layout.worldSpace[g / 32] |= 1u << (g % 32);
        }
        uint32_t slots = 0;
        const uint32_t* transforms = ops.getTransforms(geometry, &groups, &slots);
        ASSERTMSG(groups == count, "groupCount == boundsLookup[subIndex].count");
        if (groups && count)
            std::memcpy(layout.groupTransform + first, transforms, size_t(std::min(groups, count)) * 4);
    }
}

void ReplaceWorldTransforms(GrModel* model, GrModelBlob& blob, uint32_t transformCount) {
    // The capacity is not stored, so it is worked out from the old count and the minimum; this has
    // to run before the blob takes the new count. With minimum 4, growing from 2 to 6 transforms
    // keeps 4 matrices and sets 2 to identity.
    const uint32_t oldCapacity = blob.worldTransforms ? std::max<uint32_t>(blob.transformCount, model->m_minTransformCount) : 0;
    const uint32_t capacity = std::max(transformCount, model->m_minTransformCount);
    Matrix43* transforms = capacity ? GrTransAllocMatrices(capacity) : nullptr;
    const uint32_t kept = std::min(oldCapacity, capacity);
    if (kept)
        std::memcpy(transforms, blob.worldTransforms, size_t(kept) * sizeof(Matrix43));
    for (uint32_t i = kept; i < capacity; ++i)
        transforms[i].SetIdentity();
    MEM_FREE(blob.worldTransforms);
    blob.worldTransforms = transforms;
}

}  // namespace

GrModel::GrModel(uint32_t slot, uint32_t minTransformCount, IGrModelOwner* owner)
    : GrIdObject(DDI_ID_MODEL),
      m_index(slot),
      m_stripe(IGrModelStripeIndex(this)),
      m_minTransformCount(minTransformCount),
      m_owner(owner) {}

// The owner is told first, while the submodels are still intact. The references taken in
// InitSubmodel and GrModelCreate are then given back, including the device hook and the GrTrans
// count.
GrModel::~GrModel() {
    if (m_owner)
        m_owner->OnModelDestroy(this);
    IGrModelUnqueuePending(this);
    // No occlusion handle may outlive the submodels it names.
    GrModelReleaseOcclusionIds(this);
    for (uint32_t i = m_submodel.Count(); i-- > 0;) {
        GrSubmodel& sub = m_submodel[i];
        sub.material->Release();
        // A waiting material holds a reference of its own besides the current one.
        if (sub.pendingMaterial)
            sub.pendingMaterial->Release();
        ReleaseGeometry(&sub);
        GrSubmodelWinDestroy(sub.renderData);
        if (sub.occlusionQuery)
            sub.occlusionQuery->Release();
        IGrModelDestroyOcclusionObjects(&sub);
    }
    if (m_frustum)
        GrTransReleaseFrustum(m_frustum);
    if (m_compute)
        m_compute->Release();
    if (m_scene)
        m_scene->Release();
    GR_HOOK(GrDeviceGetRenderHooks(), umbraRelease);
    GrTransRelease();
    IGrModelReleaseTextureLodRefs(this);
    m_sceneLink.Unlink();
}

// The old geometry is released before the new one gains a reference, so the caller must hold its
// own reference to geometry. The blob keeps its old group counts and boxes until IGrModelRelayout
// runs.
void IGrModelReplaceGeometry(GrSubmodel* sub, GrIdObject* geometry) {
    ReleaseGeometry(sub);
    SetGeometry(sub, geometry);
    Listen(sub, static_cast<GrModel*>(IGrIdDeref(DDI_ID_MODEL, sub->modelId)));
}

void GrModel::Destroy() { GrModelStore::Destruct(this); }

void GrModelSetGeometryOps(uint32_t kind, const GrModelGeometryOps& ops) {
    ASSERT(kind == DDI_ID_DYNASET || kind == DDI_ID_GEOSET);
    s_geometryOps[kind] = ops;
}

const GrModelGeometryOps& IGrModelGeometryOps(uint32_t kind) {
    if (kind != DDI_ID_DYNASET && kind != DDI_ID_GEOSET)
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'submodel.type'");
    // If the error call above returns, an id past the table still reads a valid entry.
    const GrModelGeometryOps& ops = s_geometryOps[kind < DDI_IDS ? kind : DDI_ID_GEOSET];
    // These three are required; setBoundsListener and isWorldSpace may be null, and their callers
    // test for that.
    ASSERTMSG(ops.getGroupBounds && ops.getTransforms && ops.getIds, "geometry operations registered");
    return ops;
}

// A null member brings back the default for that operation alone.
void GrModelSetMaterialOps(const GrModelMaterialOps& ops) {
    s_materialOps.isReady = ops.isReady ? ops.isReady : &DefaultIsReady;
    s_materialOps.getRenderInfo = ops.getRenderInfo ? ops.getRenderInfo : &DefaultRenderInfo;
}

bool IGrModelMaterialIsReady(GrMaterial* material) { return s_materialOps.isReady(material); }

// Builds the submodels first and lays out the blob afterwards, as the layout adds up the groups of
// all of them. The owner hears of the model only when it is complete.
GrModel* GrModelCreate(uint32_t count, GrIdObject* const* geosets, GrMaterial* const* materials,
                       uint32_t minTransformCount, const uint32_t* visibility, const uint32_t* colours,
                       uint32_t createFlags, IGrModelOwner* owner) {
    ASSERTMSG(geosets, "geoset");
    ASSERTMSG(materials, "material");
    GrPerfBeginTask("GrModelCreate");
    for (uint32_t i = 0; i < count; ++i)
        ASSERTMSG(geosets[i] && materials[i], "result");
    GrModel* model = GrModelStore::Construct(minTransformCount, owner);
    GR_HOOK(GrDeviceGetRenderHooks(), umbraAddRef);
    GrTransAddRef();
    bool deferred = false;
    if (createFlags & GR_MODEL_CREATE_MATERIALS_LOADING) {
        // One material that is not ready defers every submodel: with three materials and one still
        // loading, none is applied yet. Without the loading flag, readiness is not asked and all
        // are applied at once.
        deferred = !std::all_of(materials, materials + count, [](GrMaterial* m) { return s_materialOps.isReady(m); });
        if (!deferred)
            model->m_flags |= GR_MODEL_FLAG_MATERIALS_READY;
    }
    if (createFlags & GR_MODEL_CREATE_SHADOW_CASTER)
        model->m_flags |= GR_MODEL_FLAG_SHADOW_CASTER;
    if (deferred)
        IGrModelQueuePendingMaterials(model);
    model->m_submodel.SetCount(count);
    // Without a visibility array every submodel is visible, and without colours each gets
    // 0xFFFFFFFF.
    for (uint32_t i = 0; i < count; ++i)
        InitSubmodel(model, i, geosets[i], materials[i], !visibility || visibility[i], colours ? colours[i] : 0xFFFFFFFF,
                     deferred);
    IGrModelSetTextureLodRefs(model);
    IGrModelRelayout(model, 0);
    if (owner)
        owner->OnModelCreated(model);
    model->AddRef();
    GrPerfEndTask();
    return model;
}

// Counts what the submodels need, replaces the blob if a count differs, and then refills the
// lookup, bounds and bits in either case. Instance transforms and values survive a change of size.
void IGrModelRelayout(GrModel* model, uint32_t instanceCount) {
    GrModelBlob& blob = GrModelGetBlob(model);
    const uint32_t submodels = model->m_submodel.Count();
    uint32_t transformCount = 0, groupCount = 0;
    for (const GrSubmodel& sub : model->m_submodel) {
        uint32_t groups = 0, slots = 0;
        IGrModelGeometryOps(sub.type).getTransforms(DrawnGeometry(sub), &groups, &slots);
        // The submodels share one set of transforms, so the largest need decides, while groups add
        // up: slots 10 and 25 with groups 3 and 4 give 25 transforms and 7 groups.
        transformCount = std::max(transformCount, slots);
        groupCount += GroupCountOf(sub);
    }
    // Checked while the counts are 32 bits wide, as the blob stores them in 16.
    ASSERTMSG(transformCount < GR_MODEL_MAX_COUNT, "transformCount < MAX_COUNT");
    ASSERTMSG(submodels < GR_MODEL_MAX_COUNT, "count < MAX_COUNT");
    ASSERTMSG(groupCount < GR_MODEL_MAX_COUNT, "groupCount < MAX_COUNT");
    ASSERTMSG(instanceCount < GR_MODEL_MAX_COUNT, "instanceCount < MAX_COUNT");

    const bool countsChanged = !blob.data || blob.transformCount != transformCount ||
                               blob.submodelCount != submodels || blob.groupCount != groupCount ||
                               blob.instanceCount != instanceCount;
    if (countsChanged) {
        // The first call, without memory, only yields the size; the second places the arrays in
        // the new block.
        const GrModelLayout sizes = GrModelComputeLayout(nullptr, submodels, groupCount, instanceCount);
        auto* data = static_cast<uint8_t*>(MEM_ALLOC_ZERO(sizes.bytes, MemCategoryGetGrModel()));
        const GrModelLayout fresh = GrModelComputeLayout(data, submodels, groupCount, instanceCount);
        if (blob.data) {
            // The old layout is read through the blob, so the new pointer and counts must not be
            // stored before the copying is done.
            const GrModelLayout old = GrModelGetLayout(model);
            // Going from 8 instances to 5 keeps the first 5; going from 5 to 8 keeps all 5.
            const uint32_t kept = std::min<uint32_t>(blob.instanceCount, instanceCount);
            if (kept)
                std::memcpy(fresh.instanceTransforms, old.instanceTransforms, size_t(kept) * sizeof(Matrix43));
            // The values sit in an allocation of their own, which copying the blob's arrays does
            // not cover. Added instances start at zero.
            if (old.instanceData && fresh.instanceData && old.instanceData->values) {
                // The values follow their instances.
                fresh.instanceData->values =
                    static_cast<uint32_t*>(MEM_ALLOC_ZERO(size_t(instanceCount) * 4, MemCategoryGetGrModel()));
                std::memcpy(fresh.instanceData->values, old.instanceData->values, size_t(kept) * 4);
            }
            // Freed even if the new layout has no instance data, since the old block holds the
            // only pointer to them here.
            if (old.instanceData)
                MEM_FREE(old.instanceData->values);
            MEM_FREE(blob.data);
        }
        // Has to come before the new count is stored, because the old capacity is derived from the
        // old one.
        if (!blob.worldTransforms || blob.transformCount != transformCount)
            ReplaceWorldTransforms(model, blob, transformCount);
        blob.data = data;
        blob.transformCount = static_cast<uint16_t>(transformCount);
        blob.submodelCount = static_cast<uint16_t>(submodels);
        blob.groupCount = static_cast<uint16_t>(groupCount);
        blob.instanceCount = static_cast<uint16_t>(instanceCount);
    }
    const GrModelLayout layout = GrModelGetLayout(model);
    uint32_t first = 0;
    for (uint32_t s = 0; s < submodels; ++s) {
        const uint32_t groups = GroupCountOf(model->m_submodel[s]);
        // Each entry is the first group and the number of groups: counts 3, 4 and 2 give (0, 3),
        // (3, 4) and (7, 2).
        layout.boundsLookup[s][0] = static_cast<uint16_t>(first);
        layout.boundsLookup[s][1] = static_cast<uint16_t>(groups);
        first += groups;
    }
    // FillGroupBounds only sets bits, so those of the previous layout have to go first.
    std::memset(layout.worldSpace, 0, layout.worldSpaceWords * 4);
    std::memset(layout.changed, 0, layout.changedWords * 4);
    FillGroupBounds(model, layout, instanceCount);
    if (layout.instanceData) {
        GrModelInstanceData& data = *layout.instanceData;
        *layout.instanceHeader = &data;
        // These pointers lead into the blob and are set again on each pass, since the block may
        // have been replaced.
        data.bits = layout.instanceBits;
        data.capacity = instanceCount;
        data.transforms = layout.instanceTransforms;
        float box[8];
        // The union leaves the minimum in box[0..2] and the maximum in box[4..6]; the entries at 3
        // and 7 are skipped when the six values are packed as half floats.
        BoundsUnionGroups(layout.groupBounds, groupCount, box);
        for (int i = 0; i < 3; ++i) {
            data.localBounds[i] = BoundsFloatToHalf(box[i]);
            data.localBounds[3 + i] = BoundsFloatToHalf(box[4 + i]);
        }
    }
    GrModelMarkBoundsDirty(model);
}

// The caller gets a valid matrix either way: a bad one is replaced by the identity before the log
// limit is tested, so the limit silences the messages and not the correction.
void IGrModelValidateTransform(const GrModel* model, uint32_t index, const Matrix43& in, Matrix43* out) {
    if (GrMatrixRowsAreValid(in.m)) {
        *out = in;
        return;
    }
    out->SetIdentity();
    if (AtomicIncrement(&s_badTransforms) > BAD_TRANSFORMS_LOGGED)
        return;
    LogPrintfA(LOG_ERROR, "Bad transform (index %d) set on model 0x%p.", static_cast<int32_t>(index),
               reinterpret_cast<const void*>(uintptr_t(model->m_debugToken)));
    for (const auto& row : in.m)
        LogPrintfA(LOG_ERROR, "(%f, %f, %f, %f)", row[0], row[1], row[2], row[3]);
}
