// Gathered submodels as the device's render path reads them: each submodel
// that a pass gathers becomes a render item in the sort group of the list it
// joined, with its geometry, material, texture set, frustum, lights, wind,
// shader constants (in token order) and occlusion query.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrFrustum.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrOcclusionQuery.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"
#include "Engine/Gr/Scene/GrLight.h"

namespace {

// Main thread only: one pass's lists at a time.
GrSortLists s_lists;

// Most of the sort groups stay empty for a model: only the filled ones are
// emptied.
void EmptyLists() {
    for (TArray<GrSubmodel*>& list : s_lists.lists) {
        if (list.Count())
            list.SetCount(0);
    }
}

// Fills the query record that MakeItem then attaches to the item. With no device query or no
// device interface the record is cleared, and its empty slot makes MakeItem leave the item's query
// null. For a pass outside the query's value the stamp is set one behind, so it does not match the
// current frame.
void FillQuery(GrSubmodel& sub, GrSubmodelWin* data, uint32_t frameStamp, uint32_t passMask) {
    GrOcclusionQuery* query = sub.occlusionQuery;
    int32_t deviceId = -1;
    int32_t* result = nullptr;
    float* time = nullptr;
    IGrOcclusionQueryGetTargets(query, &deviceId, &result, &time);
    IDx9* ddi = DdiGetInterface();
    if (deviceId < 0 || !ddi) {
        data->query = {};
        return;
    }
    // A query measures the passes its value names.
    data->query.stamp = (query->m_value & passMask) ? frameStamp : frameStamp - 1;
    data->query.slot = ddi->QuerySlot(deviceId);
    data->query.time = time;
    data->query.result = reinterpret_cast<uint32_t*>(result);
}

// Builds the item inside the submodel's own render data and returns a pointer into it, so the
// caller owns nothing and the item holds until its draw record is filled again. The first call
// under a frame stamp writes record 0 and a later one record 1.
GrRenderItem* MakeItem(GrSubmodel& sub, uint32_t sortGroup, uint32_t frameStamp, uint32_t passMask) {
    GrSubmodelWin* data = sub.renderData;
    // The second list of a frame stamp takes the second record.
    const uint32_t slot = data->queuedStamp == frameStamp ? 1 : 0;
    // Set only after the slot was chosen: stored earlier, the comparison would match every time
    // and record 0 would never be used.
    data->queuedStamp = frameStamp;
    GrSubmodelWin::Draw& draw = data->draws[slot];

    GrRenderSubmodel& out = draw.submodel;
    out.sortGroup = sortGroup;
    out.flags = GrSubmodelWinGetMaterialFlags(data);
    uint32_t technique[2];
    GrSubmodelWinGetAssignedLights(data, technique);
    // The second word is widened to 64 bits before the shift, which would otherwise be undefined
    // for a 32-bit value. Words 0x5 and 0x1 give 0x100000005.
    out.stateKey = technique[0] | uint64_t{technique[1]} << 32;
    std::memcpy(&out.stateValue, data->color, 4);
    out.extraValue = sub.materialValue2;
    out.renderFlags = GrSubmodelGetDrawFlags(&sub);
    // The item's token and value pointers lead into these two arrays, so they must stay unchanged
    // for as long as the item is in use.
    GrSubmodelWinCopyShaderConstants(data, &draw.tokens, &draw.values);
    out.extraCount = draw.tokens.Count();
    out.extraTokens = draw.tokens.Data();
    out.extraValues = reinterpret_cast<const float(*)[4]>(draw.values.Data());
    out.decalExtent[0] = out.decalExtent[1] = 0;

    // A lit submodel's draw lights: the frame's lights that reach its bound
    // (the table the camera's light setup filled).
    uint32_t lights[2];
    // The mask is stored first and read back below, so a submodel without the flag goes the same
    // way with the draw lights it already had.
    if (out.flags & GR_SUBMODEL_TAKES_LIGHTS) {
        const uint64_t reach = GrLightGetAffectMask(&sub.worldBound);
        lights[0] = static_cast<uint32_t>(reach);
        lights[1] = static_cast<uint32_t>(reach >> 32);
        GrSubmodelWinSetDrawLights(data, lights);
    }
    GrSubmodelWinGetDrawLights(data, lights);
    data->lightWind.lightMask = lights[0] | uint64_t{lights[1]} << 32;
    data->lightWind.windMask = GrSubmodelWinGetWind(data);
    if (sub.occlusionQuery)
        FillQuery(sub, data, frameStamp, passMask);

    GrRenderItem& item = draw.item;
    item.geometryKind = sub.type;
    item.modelId = sub.modelId;
    item.submodelIndex = sub.submodelIndex;
    item.geometryId = sub.geometryId;
    // Other geometry types get the invalid id, whatever their streamId holds.
    item.vertexBufferId = sub.type == DDI_ID_GEOSET ? sub.streamId : DDI_INVALID_ID;
    item.priority = 0;
    item.depth = sub.sortDepth;
    item.materialId = sub.programId;
    item.textureSetId = sub.materialValue1;
    item.matrixId = sub.frustumId;
    item.itemFlags = sub.drawBits;
    // This record and the query sit beside the draw records, not in them, so both items of one
    // frame stamp share them and see the latest values.
    item.lightWind = &data->lightWind;
    item.cameraMask = -1;
    item.submodel = &out;
    // Both tests are needed: a submodel without a query skips FillQuery, and its record may still
    // hold a slot from before. The line must follow FillQuery, which sets that slot.
    item.query = sub.occlusionQuery && data->query.slot ? &data->query : nullptr;
    item.passCounter = 0;
    return &item;
}

}  // namespace

// Items leave in ascending sort group and, within a group, in list order. With an out array they
// are only collected there; with null each goes straight to the device queue.
void IGrModelQueueRenderItems(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                              uint32_t passFlags, TArray<GrRenderItem*>* out) {
    EmptyLists();
    IGrModelGather(model, frustum, frameStamp, passFlags, passMask, &s_lists);
    for (uint32_t group = 0; group < GR_MODEL_SORTS; ++group) {
        for (GrSubmodel* sub : s_lists.lists[group]) {
            GrRenderItem* item = MakeItem(*sub, group, frameStamp, passMask);
            if (out)
                out->Add(item);
            else
                IGrDeviceQueueItem(item);
        }
    }
}

// The same path for a single submodel, but out must not be null here, as there is no way round to
// the device queue.
void IGrModelQueueSubmodelItems(GrSubmodel* sub, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                                uint32_t passFlags, TArray<GrRenderItem*>* out) {
    EmptyLists();
    IGrModelGatherSubmodel(sub->model, sub->submodelIndex, frustum, frameStamp, passFlags, passMask, &s_lists);
    for (uint32_t group = 0; group < GR_MODEL_SORTS; ++group) {
        for (GrSubmodel* gathered : s_lists.lists[group])
            out->Add(MakeItem(*gathered, group, frameStamp, passMask));
    }
}

// Applies its own state and frustum tests instead of gathering, so it makes no render items and
// leaves the shared lists alone. A model whose materials are pending yields no users.
void IGrModelCollectVisibleUsers(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t passFlags,
                                 TArray<uintptr_t>* out) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        return;
    // A null frustum stands for the model's own, which must then be set.
    if (!frustum) {
        ASSERTMSG(model->m_frustum, "m_frustum");
        frustum = model->m_frustum;
    }
    uint32_t frustumId;
    const float(*planes)[4];
    float depth;
    GrFrustumGetPlanes(frustum, &frustumId, &planes, &depth);
    GrModelUpdateBounds(model);
    for (GrSubmodel& sub : model->m_submodel) {
        if (!(sub.state & passMask) || !(sub.state & GrSubmodel::STATE_VISIBLE))
            continue;
        // Depth-only passes and always-visible submodels are added without a frustum test.
        if (!(passFlags & GR_RENDER_DEPTH_ONLY) && !(sub.drawFlags & GR_OCCLUSION_ALWAYS_VISIBLE)) {
            GrBound bound;
            // The bound is copied under the model's stripe lock, so a writer holding that lock
            // cannot change it halfway, and the cull then runs on the copy with the lock released.
            CCriticalSection& stripe = IGrModelStripe(model);
            stripe.Enter();
            bound = sub.worldBound;
            stripe.Leave();
            float sortDepth = 0;
            if (!GrBoundCullFrustum(&bound, planes, depth, &sortDepth))
                continue;
        }
        out->Add(IGrModelOcclusionUser(&sub));
    }
}

void IGrModelQueueRenderItemBoxes(GrModel* model, GrFrustum* frustum, uint32_t passMask, uint32_t frameStamp,
                                  uint32_t passFlags, TArray<GrRenderItemBox>* out) {
    EmptyLists();
    IGrModelGather(model, frustum, frameStamp, passFlags, passMask, &s_lists);
    for (uint32_t group = 0; group < GR_MODEL_SORTS; ++group) {
        for (GrSubmodel* sub : s_lists.lists[group]) {
            // Centre and half extents become corners: centre 2 with extent 3 gives -1 to 5 on that
            // axis.
            const Coord3f lo = sub->worldBound.m_center - sub->worldBound.m_boxExtent;
            const Coord3f hi = sub->worldBound.m_center + sub->worldBound.m_boxExtent;
            out->Add({MakeItem(*sub, group, frameStamp, passMask), IGrModelOcclusionUser(sub), {lo.x, lo.y, lo.z},
                      {hi.x, hi.y, hi.z}});
        }
    }
}
