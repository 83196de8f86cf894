// Submodel tints, blit textures and the material refresh. A tint is a name
// and four floats that the render model receives per submodel; the base tint
// of each submodel reaches the render model through the per-frame fade
// (ModelLod.cpp), which applies it whenever no fade, opacity or highlight is
// in force. Blit textures are run-time texture inputs under a blit id: the
// materials use each entry's target, and the load waits for its source.

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t TINT_SUBMODEL_CHANGED = 0x40;

bool TintEquals(uint64_t nameA, const float a[4], uint64_t nameB, const float b[4]) {
    return nameA == nameB && a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Gives the submodel a new base tint; false when it already had it.
bool TintSetBase(ModelSubmodel* submodel, uint64_t name, const float value[4]) {
    if (TintEquals(submodel->baseTintName, submodel->baseTint, name, value))
        return false;
    submodel->baseTintName = name;
    for (int i = 0; i < 4; ++i)
        submodel->baseTint[i] = value[i];
    submodel->flags |= TINT_SUBMODEL_CHANGED;
    return true;
}

struct TintSubmodelArgs {
    uint64_t submodel;
    uint64_t name;
    const float* value;
    bool all;
};

struct TintBlitArgs {
    uint32_t count;
    const uint64_t* ids;
    ModelTexture* const* targets;
    bool all;
    bool changed;
};

}  // namespace

void CModel::GetTint(uint64_t* name, float value[4]) const {
    if (!m_submodelData.Count()) {
        *name = MODEL_TINT_DEFAULT;
        for (int i = 0; i < 4; ++i)
            value[i] = 0.0f;
        return;
    }
    *name = m_submodelData[0].baseTintName;
    for (int i = 0; i < 4; ++i)
        value[i] = m_submodelData[0].baseTint[i];
}

void CModel::SetTint(uint64_t name, const float value[4], bool force) {
    // Before the submodels exist only the default tint can be placed; any
    // other, and a forced one, is kept by the effect component, which applies
    // it when the model's effects are built and hands it to linked children.
    if (force || m_effectc || (!IsLoadFinalized() && name != MODEL_TINT_DEFAULT)) {
        ModelEffectGet(this)->SetTint(name, value, force);
        return;
    }
    ModelTintSubmodels(this, name, value);
}

void ModelTintSubmodels(CModel* model, uint64_t name, const float value[4]) {
    bool changed = false;
    for (ModelSubmodel& submodel : model->m_submodelData)
        changed |= TintSetBase(&submodel, name, value);
    if (changed)
        model->MarkForUpdate();
}

bool CModel::SetSubmodelTint(uint64_t submodelToken, uint64_t name, const float value[4], bool all) {
    if (!IsReady(0))
        return false;
    bool changed = false;
    for (ModelSubmodel& submodel : m_submodelData) {
        if (!submodel.material)
            continue;
        const uint64_t token = submodel.material->token;
        if (submodelToken && token != submodelToken)
            continue;
        changed |= TintSetBase(&submodel, name, value);
    }
    if (changed)
        MarkForUpdate();
    TintSubmodelArgs args{submodelToken, name, value, all};
    ForwardToChildren(0, all, false, [](IModel* child, void* user) {
        const auto* a = static_cast<const TintSubmodelArgs*>(user);
        child->SetSubmodelTint(a->submodel, a->name, a->value, a->all);
    }, &args);
    return true;
}

// ---- Blit textures ---------------------------------------------------------------

ModelTexture* CModel::GetBlitTexture(uint64_t blitId) const {
    for (const ModelBlitEntry& entry : m_blitTextures)
        if (entry.id == blitId) {
            if (IModelRenderPort* files = ModelFileGetRenderPort(); files && entry.target)
                files->TextureAddRef(entry.target);
            return entry.target;
        }
    return nullptr;
}

bool CModel::SetBlitTargets(uint32_t count, const uint64_t* ids, ModelTexture* const* targets, bool all) {
    IModelRenderPort* files = ModelFileGetRenderPort();
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        ModelBlitEntry* found = nullptr;
        for (ModelBlitEntry& entry : m_blitTextures)
            if (entry.id == ids[i]) {
                found = &entry;
                break;
            }
        if (files && targets[i])
            files->TextureAddRef(targets[i]);
        if (!found) {
            // A new id has no material that uses it yet: nothing to refresh.
            m_blitTextures.Add({ids[i], targets[i], nullptr});
            continue;
        }
        if (found->target == targets[i]) {
            if (files && targets[i])
                files->TextureRelease(targets[i]);
            continue;
        }
        if (files && found->source)
            files->TextureRelease(found->source);
        found->source = nullptr;
        if (files && found->target)
            files->TextureRelease(found->target);
        found->target = targets[i];
        changed = true;
    }
    if (changed)
        RefreshMaterials();
    TintBlitArgs args{count, ids, targets, all, false};
    ForwardToChildren(MODEL_LINK_INHERIT_BLIT_TEXTURES, all, true, [](IModel* child, void* user) {
        auto* a = static_cast<TintBlitArgs*>(user);
        a->changed |= child->SetBlitTargets(a->count, a->ids, a->targets, a->all);
    }, &args);
    return changed || args.changed;
}

bool CModel::ResetBlitTargets(uint32_t count, const uint64_t* ids, bool all) {
    ModelTexture* fallback = ModelFileManagerExists() ? ModelFileManagerGet()->GetCheckerTexture() : nullptr;
    TArray<ModelTexture*> targets;
    targets.SetCount(count);
    for (ModelTexture*& target : targets)
        target = fallback;
    const bool changed = SetBlitTargets(count, ids, targets.Data(), all);
    if (IModelRenderPort* files = ModelFileGetRenderPort(); files && fallback)
        files->TextureRelease(fallback);
    return changed;
}

void CModel::SetBlitSources(uint32_t count, const uint64_t* ids, ModelTexture* const* sources) {
    ASSERTMSG(count <= m_blitTextures.Count(), "blitSourceCount <= m_blitTextures.Count()");
    IModelRenderPort* files = ModelFileGetRenderPort();
    m_flags &= ~MODEL_FLAG_BLIT_PENDING;
    for (ModelBlitEntry& entry : m_blitTextures) {
        if (files && entry.source)
            files->TextureRelease(entry.source);
        entry.source = nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(ids[i], "currBlitId");
        ModelBlitEntry* found = nullptr;
        for (ModelBlitEntry& entry : m_blitTextures)
            if (entry.id == ids[i])
                found = &entry;
        ASSERTMSG(found, "blitIdIsUsed");
        if (!found)
            continue;
        if (files && sources[i])
            files->TextureAddRef(sources[i]);
        found->source = sources[i];
    }
}

void CModel::SetBlitPending() {
    ASSERTMSG(m_blitTextures.Count(), "m_blitTextures.Count()");
    m_flags |= MODEL_FLAG_BLIT_PENDING;
}

void CModel::ClearBlitTextures() {
    IModelRenderPort* files = ModelFileGetRenderPort();
    for (ModelBlitEntry& entry : m_blitTextures)
        for (ModelTexture* texture : {entry.target, entry.source})
            if (files && texture)
                files->TextureRelease(texture);
    m_blitTextures.Clear();
}

void CModel::RefreshMaterials() {
    IModelScenePort* scene = ModelScenePort();
    IModelRenderPort* files = ModelFileGetRenderPort();
    if (!m_model || !scene || !files)
        return;
    for (uint32_t i = 0; i < m_submodelData.Count(); ++i) {
        if (!m_submodelData[i].material)
            continue;
        uint32_t submodelFlags = 0;
        ModelMaterial* material = CreateMaterial(*m_submodelData[i].material, 0, nullptr, &submodelFlags);
        if (!material)
            continue;
        scene->ModelSetSubmodelMaterial(m_model, i, material);
        files->MaterialRelease(material);
    }
    // The effect component's material overrides go back on top of these.
    if (m_effectc)
        m_effectc->ApplyMaterialOverrides();
}
