// Model changes after creation: submodels waiting for their first
// materials, replacement materials that wait until every one of a model's
// is ready and then swap in one step, and new geometry with the re-layout
// it brings.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"

namespace {

GrModelPendingLists& Lists() { return IGrModelPending(); }

// The last entry fills the gap, so the list's order is not kept. A model that is not listed leaves
// the list unchanged.
void Unqueue(TArray<GrModel*>& list, GrModel* model) {
    for (uint32_t i = 0; i < list.Count(); ++i) {
        if (list[i] == model) {
            list[i] = list[list.Count() - 1];
            list.SetCount(list.Count() - 1);
            return;
        }
    }
}

// The flag stands for membership in the list, so a model is added once however many of its
// submodels receive replacements.
void QueueReplacements(GrModel* model) {
    if (model->m_flags & GR_MODEL_FLAG_REPLACEMENTS_PENDING)
        return;
    model->m_flags |= GR_MODEL_FLAG_REPLACEMENTS_PENDING;
    Lists().replacements.Add(model);
}

// A null material counts as ready, so with pending set the submodels without a replacement hold
// nothing back.
bool AllReady(GrModel* model, bool pending) {
    for (const GrSubmodel& sub : model->m_submodel) {
        GrMaterial* material = pending ? sub.pendingMaterial : sub.material;
        if (material && !IGrModelMaterialIsReady(material))
            return false;
    }
    return true;
}

// Installs every pending replacement when all are ready.
bool SwapReplacements(GrModel* model) {
    // Nothing is touched until this passes: with replacements on submodels 0 and 2 and only the
    // one for 0 ready, both keep their old materials.
    if (!AllReady(model, true))
        return false;
    for (GrSubmodel& sub : model->m_submodel) {
        if (!sub.pendingMaterial)
            continue;
        // The reference taken when the replacement was set moves over to material, so only the old
        // material is released and no AddRef is needed.
        sub.material->Release();
        sub.material = sub.pendingMaterial;
        sub.pendingMaterial = nullptr;
        IGrModelApplyMaterial(&sub);
        // 0 means no draw flags are waiting. Others are set after the material is applied, so they
        // have the last word.
        if (sub.pendingDrawFlags)
            GrSubmodelSetDrawFlags(&sub, sub.pendingDrawFlags);
    }
    model->m_flags &= ~GR_MODEL_FLAG_REPLACEMENTS_PENDING;
    IGrModelSetTextureLodRefs(model);
    return true;
}

// Removes from the list every model the step is done with (the last entry
// moves into its place and is looked at next).
void Process(TArray<GrModel*>& list, bool (*step)(GrModel*)) {
    // With A, B, C listed and only A done, the list becomes C, B and index 0 is looked at again,
    // so C is not skipped.
    for (uint32_t i = 0; i < list.Count();) {
        if (step(list[i])) {
            list[i] = list[list.Count() - 1];
            list.SetCount(list.Count() - 1);
        } else {
            ++i;
        }
    }
}

// Here the awaited materials already sit in material, so finishing applies them in place instead
// of swapping. For the layer, the shift left by 3 brings bit 28 to the sign bit and the shift
// right by 19 brings bit 16 down to bit 0 with the sign extended: a field of 0x1FFF gives layer
// -1.
bool FinishPending(GrModel* model) {
    if (!AllReady(model, false))
        return false;
    // What was set on the submodels while they waited holds again once the
    // material is applied: their lights, their visibility and the model's
    // layer (layers 1 and 5 never occlude).
    for (GrSubmodel& sub : model->m_submodel) {
        // Flags set during the wait are merged with those present after applying: 0x4 before and
        // 0x1 after leave 0x5.
        const uint32_t before = GrSubmodelWinGetMaterialFlags(sub.renderData);
        IGrModelApplyMaterial(&sub);
        GrSubmodelWinSetMaterialFlags(sub.renderData, before | GrSubmodelWinGetMaterialFlags(sub.renderData));
        sub.frustumId = DDI_INVALID_ID;
        uint32_t lights[2];
        GrSubmodelWinGetAssignedLights(sub.renderData, lights);
        if (lights[0] != GR_DEFAULT_LIGHT_SET[0] || lights[1] != GR_DEFAULT_LIGHT_SET[1])
            GrSubmodelWinSetAssignedLights(sub.renderData, lights);
        const bool visible = (sub.state & GrSubmodel::STATE_VISIBLE) != 0;
        GrSubmodelWinSetVisible(sub.renderData, visible);
        IGrModelSetObjectsVisible(&sub, visible);
        if (sub.occlusion) {
            // The bit is written either way, so an answer from before the material was applied
            // does not linger.
            if (IGrModelIsOccluder(&sub))
                sub.occlusion->flags |= GrOcclusionObject::FLAG_OCCLUDER;
            else
                sub.occlusion->flags &= ~GrOcclusionObject::FLAG_OCCLUDER;
        }
    }
    // The layer's signed 13 bits (16 to 28 of the index word).
    GrModelSetLayer(model, static_cast<int32_t>(model->m_index << 3) >> 19);
    model->m_flags &= ~GR_MODEL_FLAG_MATERIALS_PENDING;
    return true;
}

}  // namespace

void IGrModelQueuePendingMaterials(GrModel* model) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        return;
    model->m_flags |= GR_MODEL_FLAG_MATERIALS_PENDING;
    Lists().materials.Add(model);
}

// The lists hold plain pointers and take no reference here, so a model has to leave them before it
// is freed. Each flag is checked by itself, so a model on both lists leaves both.
void IGrModelUnqueuePending(GrModel* model) {
    if (model->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING)
        Unqueue(Lists().materials, model);
    if (model->m_flags & GR_MODEL_FLAG_REPLACEMENTS_PENDING)
        Unqueue(Lists().replacements, model);
}

void GrModelUpdatePendingMaterials() { Process(Lists().materials, &FinishPending); }
void GrModelUpdatePendingReplacements() { Process(Lists().replacements, &SwapReplacements); }

// The submodel takes its own reference and the caller keeps theirs. The material goes in unapplied
// while the model waits for its first materials, is applied at once when ready or forced, and
// otherwise waits as a replacement. A replacement already waiting on this submodel rules out the
// immediate path, even with force.
void GrModelSetSubmodelMaterialAt(GrModel* model, uint32_t index, GrMaterial* material, bool force) {
    ASSERTMSG(material, "materialPtr");
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(index < m->m_submodel.Count(), "index < submodelCount");
    GrSubmodel& sub = m->m_submodel[index];
    // Interface quads are handed the material they already draw with on
    // every redraw: a ready material that is applied as it reads now stays.
    if (sub.material == material && !sub.pendingMaterial && !(m->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING) &&
        IGrModelMaterialIsReady(material) && IGrModelMaterialIsApplied(&sub))
        return;
    // Taken before any Release below: if the submodel already holds this same material, releasing
    // first could drop its last reference.
    material->AddRef();
    if (m->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING) {
        // No apply here: FinishPending applies whatever material the submodel holds once all of
        // them are ready.
        sub.material->Release();
        sub.material = material;
        return;
    }
    if ((force || IGrModelMaterialIsReady(material)) && !sub.pendingMaterial) {
        sub.material->Release();
        sub.material = material;
        IGrModelApplyMaterial(&sub);
        IGrModelSetTextureLodRefs(m);
        return;
    }
    // A newer replacement drops the one still waiting. The model is already queued in that case,
    // so only a first replacement queues it.
    if (sub.pendingMaterial)
        sub.pendingMaterial->Release();
    else
        QueueReplacements(m);
    sub.pendingMaterial = material;
    // Draw flags left waiting for an earlier replacement must not be applied with this one.
    sub.pendingDrawFlags = 0;
}

// Returns the material in place, not a waiting replacement, with a reference the caller must
// release.
GrMaterial* GrModelGetSubmodelMaterial(GrModel* model, uint32_t index) {
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(index < m->m_submodel.Count(), "index < m_submodel.Count()");
    GrMaterial* material = m->m_submodel[index].material;
    material->AddRef();
    return material;
}

// A true answer is remembered in the flag, and later calls return it without looking at the
// materials again.
bool GrModelIsReady(GrModel* model) {
    GrModel* m = GrModelCheck(model);
    if (m->m_flags & GR_MODEL_FLAG_MATERIALS_READY)
        return true;
    if ((m->m_flags & GR_MODEL_FLAG_MATERIALS_PENDING) || !AllReady(m, false))
        return false;
    m->m_flags |= GR_MODEL_FLAG_MATERIALS_READY;
    return true;
}

void GrModelSetGeometries(GrModel* model, uint32_t count, GrIdObject* const* geometries) {
    ASSERT(count);
    ASSERTMSG(geometries, "geoset");
    GrModel* m = GrModelCheck(model);
    ASSERT(count <= m->m_submodel.Count());
    for (uint32_t i = 0; i < count && i < m->m_submodel.Count(); ++i) {
        ASSERTMSG(geometries[i], "geometryPtr");
        IGrModelReplaceGeometry(&m->m_submodel[i], geometries[i]);
    }
    // One layout pass after the loop serves all the replaced geometries; the instance count stays
    // as it was.
    IGrModelRelayout(m, GrModelGetBlob(m).instanceCount);
}

void GrModelSetSubmodelGeometry(GrModel* model, uint32_t index, GrIdObject* geometry) {
    ASSERTMSG(geometry, "geometryPtr");
    GrModel* m = GrModelCheck(model);
    ASSERTMSG(index < m->m_submodel.Count(), "index < m_submodel.Count()");
    IGrModelReplaceGeometry(&m->m_submodel[index], geometry);
    IGrModelRelayout(m, GrModelGetBlob(m).instanceCount);
}

uint32_t GrModelGetLastGatherFrame(GrModel* model) {
    uint32_t last = 0;
    for (const GrSubmodel& sub : GrModelCheck(model)->m_submodel)
        last = std::max(last, sub.frameStamp);
    return last;
}

void IGrModelSetGroupBounds(GrModel* model, uint32_t submodelIndex, uint32_t count, const uint16_t* boxes,
                            bool worldSpace) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    ASSERTMSG(submodelIndex < blob.submodelCount, "submodelIndex < blob->counts.submodelCount");
    if (submodelIndex >= blob.submodelCount)
        return;
    const GrModelLayout layout = GrModelGetLayout(model);
    const uint32_t first = layout.boundsLookup[submodelIndex][0];
    // The lookup pair is the submodel's first group and its number of groups. Boxes beyond that
    // number are ignored, so the copy cannot run into the next submodel's groups.
    const uint32_t groups = std::min<uint32_t>(count, layout.boundsLookup[submodelIndex][1]);
    GrModelLock(model);
    if (groups)
        std::memcpy(layout.groupBounds[first], boxes, size_t(groups) * sizeof(layout.groupBounds[0]));
    for (uint32_t g = first; g < first + groups; ++g) {
        // One bit per group, 32 to a word: group 37 is bit 5 of word 1.
        if (worldSpace)
            layout.worldSpace[g / 32] |= 1u << (g % 32);
        else
            layout.worldSpace[g / 32] &= ~(1u << (g % 32));
    }
    GrModelUnlock(model);
    GrModelMarkBoundsDirty(model);
}

void IGrModelSetIdentityTransform(GrModel* model, uint32_t index) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    ASSERTMSG(index < blob.transformCount, "index < blob->counts.transformCount");
    if (index >= blob.transformCount)
        return;
    blob.worldTransforms[index].SetIdentity();
    // Instance data may be absent; where it exists, it has to be told that a transform changed.
    if (GrModelInstanceData* data = GrModelGetInstanceData(model))
        data->changed = 1;
}
