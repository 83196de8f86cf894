#pragma once
// The model store inside: chunks of slots, blob records, the blob memory
// layout and the internals the model's sources share.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/BoundsCalc/Common/BoundsCalc.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Model/GrModel.h"

constexpr uint32_t GR_MODEL_CHUNK_WORDS = GR_MODEL_CHUNK_COUNT / 32;

// One per slot: the model lock, the blob memory, the world transforms and
// the counts the memory was laid out with.
struct GrModelBlob {
    CCriticalSection lock;
    uint8_t* data;
    Matrix43* worldTransforms;
    uint16_t transformCount, submodelCount, groupCount, instanceCount;
};

struct GrModelChunk {
    uint32_t scratch[GR_MODEL_CHUNK_WORDS];
    GrModelBlob blobs[GR_MODEL_CHUNK_COUNT];
    alignas(GrModel) unsigned char models[GR_MODEL_CHUNK_COUNT][sizeof(GrModel)];
    uint32_t dirty[GR_MODEL_CHUNK_WORDS];
    uint32_t freeSet[GR_MODEL_CHUNK_WORDS];
};

// Where each array of a blob lies (all null for a model without memory).
struct GrModelLayout {
    Matrix43* instanceTransforms;
    GrModelInstanceData** instanceHeader;  // the pointer slot
    GrModelInstanceData* instanceData;     // its place when there are instances
    uint32_t* instanceBits;
    uint16_t (*boundsLookup)[2];
    uint32_t* worldSpace;
    uint32_t worldSpaceWords;
    uint32_t* groupTransform;
    uint16_t (*groupBounds)[6];
    float (*submodelBounds)[8];
    float* modelBounds;
    uint32_t* changed;
    uint32_t changedWords;
    size_t bytes;
};

// The layout for the counts over memory at base (null: sizes only).
GrModelLayout GrModelComputeLayout(uint8_t* base, uint32_t submodels, uint32_t groups, uint32_t instances);
// Where the layout puts the instance header's slot: after the instance
// transforms (which start the blob, 16-byte aligned), pointer aligned.
constexpr size_t GrModelInstanceHeaderOffset(uint32_t instances) {
    const size_t after = size_t(instances) * sizeof(Matrix43);
    return (after + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

struct GrModelStore {
    // Inline: every transform set and dirty mark finds the model's chunk.
    static GrModelChunk* ChunkOf(const GrModel* model) {
        const uint32_t slot = model->GetSlot();
        ASSERTMSG(slot < GR_MODEL_CHUNK_COUNT, "index < GR_MODEL_CHUNK_COUNT");
        const auto* base = reinterpret_cast<const unsigned char*>(model) - size_t(slot) * sizeof(GrModel) -
                           offsetof(GrModelChunk, models);
        return const_cast<GrModelChunk*>(reinterpret_cast<const GrModelChunk*>(base));
    }
    static GrModelBlob& BlobOf(const GrModel* model) { return ChunkOf(model)->blobs[model->GetSlot()]; }
    static GrModelLayout LayoutOf(const GrModel* model);
    static GrModel* Construct(uint32_t minTransformCount, IGrModelOwner* owner);
    static void Destruct(GrModel* model);
};

inline GrModelBlob& GrModelGetBlob(const GrModel* model) { return GrModelStore::BlobOf(model); }
inline GrModelLayout GrModelGetLayout(const GrModel* model) { return GrModelStore::LayoutOf(model); }
GrModelInstanceData* GrModelGetInstanceData(GrModel* model);
// The same from the model's blob, for a caller that holds it already: the
// header's slot alone, not the whole layout.
inline GrModelInstanceData* IGrModelInstanceDataOf(const GrModelBlob& blob) {
    if (!blob.data)
        return nullptr;
    GrModelInstanceData* header;
    std::memcpy(&header, blob.data + GrModelInstanceHeaderOffset(blob.instanceCount), sizeof header);
    return header;
}

// The chunk registry.
uint32_t IGrModelChunkCount();
GrModelChunk* IGrModelChunk(uint32_t index);
bool IGrModelSlotUsed(const GrModelChunk* chunk, uint32_t slot);
GrModel* IGrModelAt(GrModelChunk* chunk, uint32_t slot);
void IGrModelReclaimSlots();

// Dirty bits (under the model's stripe lock) and the count of set bits.
// The stripe of an address (hashed), and the model's stripe lock, found from
// its address when it was made.
uint32_t IGrModelStripeIndex(const void* address);
CCriticalSection& IGrModelStripe(const GrModel* model);
// GrModelMarkBoundsDirty for a caller that holds the model's stripe lock.
void IGrModelMarkBoundsDirtyHeld(GrModel* model);
uint32_t* IGrModelDirtyCount();

// Bounds.
void GrModelComputeBounds(GrModel* model);
void GrModelPublishBounds(GrModel* model);

// Re-lays out the blob for the geometries and instance count.
void IGrModelRelayout(GrModel* model, uint32_t instanceCount);
// The geometry operations of a kind (asserts a known kind).
const GrModelGeometryOps& IGrModelGeometryOps(uint32_t kind);
// A matrix of finite rows with a translation below 1000000, or identity in
// its place (the first 8 logged).
void IGrModelValidateTransform(const GrModel* model, uint32_t index, const Matrix43& in, Matrix43* out);
// The material answers through the registered operations.
bool IGrModelMaterialIsReady(GrMaterial* material);

// The models waiting for first materials and for replacements (frame
// thread only).
struct GrModelPendingLists {
    TArray<GrModel*> materials{64};
    TArray<GrModel*> replacements{64};
};
GrModelPendingLists& IGrModelPending();
void IGrModelQueuePendingMaterials(GrModel* model);
void IGrModelUnqueuePending(GrModel* model);
// What the submodel takes from its material.
void IGrModelApplyMaterial(GrSubmodel* sub);
// Whether applying the submodel's material again would change nothing.
bool IGrModelMaterialIsApplied(const GrSubmodel* sub);
// Gathers the model for a pass (IGrModelGather) and makes each gathered
// submodel a render item of the sort group of its list: appended to out, or
// queued into the device's sort groups when out is null.
void IGrModelQueueRenderItems(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                              uint32_t passFlags, TArray<struct GrRenderItem*>* out);
// The same gathering, each item with its submodel's world box (a prop's
// items for the visibility pass).
void IGrModelQueueRenderItemBoxes(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                                  uint32_t passFlags, TArray<GrRenderItemBox>* out);
// A gathered submodel's render items for a pass (two when its sort group is
// split), appended to out; what the visibility pass draws for an occlusion
// user.
void IGrModelQueueSubmodelItems(GrSubmodel* sub, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                                uint32_t passFlags, TArray<struct GrRenderItem*>* out);
// The occlusion users of the model's shown submodels of passMask whose
// bounds the frustum holds (every one under GR_RENDER_DEPTH_ONLY, and those
// never culled): frustum culling alone, in place of the occlusion kit.
void IGrModelCollectVisibleUsers(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t passFlags,
                                 TArray<uintptr_t>* out);
// A submodel as the occlusion user of its boxes and kit objects (+
// GR_OCCLUSION_USER_REFLECTION for its reflection object), and back.
inline uintptr_t IGrModelOcclusionUser(const GrSubmodel* sub) {
    return reinterpret_cast<uintptr_t>(static_cast<const GrOcclusionItemUser*>(sub));
}
inline GrSubmodel* IGrModelUserSubmodel(uintptr_t user) {
    return static_cast<GrSubmodel*>(const_cast<GrOcclusionItemUser*>(GrOcclusionUserItem(user)));
}
// Releases the submodel's geometry and takes the new one.
void IGrModelReplaceGeometry(GrSubmodel* sub, GrIdObject* geometry);

// The submodel's occlusion objects (the inert kit).
void IGrModelCreateOcclusionObject(GrSubmodel* sub, bool occluder);
// Whether an occlusion user (a submodel, or its reflection) is drawn whatever its box.
bool IGrModelOcclusionAlwaysVisible(uintptr_t user);
bool IGrModelIsOccluder(const GrSubmodel* sub);
void IGrModelDestroyOcclusionObjects(GrSubmodel* sub);
void IGrModelSetObjectsVisible(GrSubmodel* sub, bool visible);
// To the submodel's published bound (the reflection object mirrored in z).
void IGrModelPlaceOcclusionObjects(GrSubmodel* sub);

// Texture level of detail (process-wide, frame thread).
struct GrModelTexLodRecord {
    GrModel* model;
    uint32_t count;
    uint32_t offset;  // in the deferred ids; -1 when count is 0
};
struct GrModelTexLodFree {
    uint32_t count;
    uint32_t offset;
};
struct GrModelTexLodState {
    TArray<uint32_t> ids{64};  // -1: freed
    TArray<float> distances{64};
    uint32_t total = 0;  // live entries
    TArray<uint32_t> deferredIds{64};
    TArray<GrModelTexLodRecord> deferredAddReplace{16};
    TArray<GrModelTexLodFree> deferredFrees{16};
    TArray<uint32_t> changedChunks{4};  // bit per chunk
    uint32_t cursor = 0;
    uint32_t fragmentation = 0;
    uint32_t framesFragmented = 0;
};
GrModelTexLodState& IGrModelTexLod();
uint32_t IGrModelGetChunkIndex(const GrModel* model);
void IGrModelSetTextureLodRefs(GrModel* model);
void IGrModelReleaseTextureLodRefs(GrModel* model);

// The global shader constants set through the models, and the instance
// reader's scratch (reused, only grows).
struct GrModelGlobalConstant {
    uint32_t token;
    float value[4];
};
TArray<GrModelGlobalConstant>& IGrModelGlobals();
TArray<float>& IGrModelInstanceScratch();
TArray<float>& IGrModelDepthRowScratch();
TArray<float>& IGrModelPaletteScratch();
