// The model effect component: material overrides and material constants
// that game code sets on a model, the requests aimed at lightning systems
// and streaks of other models, and the model's effect lights and winds. A
// change made before the model is load-finalized (for lightning and streak
// requests: before its render model exists) is stored and applied by
// ApplyEffects once the load has built the render model; later changes
// apply at once.

#include <algorithm>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLinkInt.h"
#include "Services/Packfile/Packfile.h"
#include "Services/Token/Token.h"

namespace {

// The port may be null, before ModelSetEffectPort is called or after it is called with null, so
// the code below tests it before each use and skips the engine call when there is none.
IModelEffectPort* s_effectPort = nullptr;

// The material record is copied out byte by byte rather than read in place, which works whatever
// the alignment of the file data. The copy is unconditional, so submodel.material must not be null
// here; SubmodelHasMaterial and SubmodelDeclares test it first.
ModelMaterialDataV65 EffectMaterialRecord(const ModelSubmodel& submodel) {
    ModelMaterialDataV65 record;
    std::memcpy(&record, submodel.material, sizeof(record));
    return record;
}

ModelTextureDataV65 EffectTextureRecord(const ModelMaterialDataV65& material, uint32_t slot) {
    ModelTextureDataV65 input;
    std::memcpy(&input, &material.textures[slot], sizeof(input));
    return input;
}

// The name of a texture slot written as "<name>_tex".
uint64_t EffectTexSuffixToken(uint64_t name) {
    // The name is limited to 24 characters, and the suffix with its terminator adds five, so at
    // most 29 of the 32 bytes are used. Raise the buffer together with the limit.
    char text[32];
    Token64::ToString(text, 24, Token64(name));
    std::strcat(text, "_tex");
    return Token64(text).Bits();
}

// Gives back the references that SetMaterialOverrideHandle and SetMaterialOverrideEx took, then
// frees the record. Without a render port there is nothing to release through, but the record
// itself is still freed, so the pointer is dead after this call either way.
void EffectReleaseOverride(ModelMaterialOverride* record) {
    IModelRenderPort* files = ModelFileGetRenderPort();
    if (files) {
        if (record->handle)
            files->MaterialRelease(record->handle);
        for (uint32_t i = 0; i < record->textureCount; ++i)
            if (record->textures[i])
                files->TextureRelease(record->textures[i]);
    }
    MemDelete(record);
}

}  // namespace

namespace {

// Calls call(child) for every link record of the model whose flags hold
// linkFlags (and FORWARD_PROPERTIES unless every record is asked for), only
// for the given child's records when one is given; the last record first.
template <class Call>
void EffectEachLinked(CModel* model, uint32_t linkFlags, bool every, CModel* only, const Call& call) {
    // A model without a link component has no children to visit. A child held by several matching
    // records gets the call once per record, so the call must bear being repeated with the same
    // values.
    if (!model->m_linkc)
        return;
    const TArray<ModelBoneLinkNode*>& nodes = model->m_linkc->nodes;
    for (uint32_t n = nodes.Count(); n-- > 0;)
        for (uint32_t r = nodes[n]->records.Count(); r-- > 0;) {
            const ModelLinkRecord& record = nodes[n]->records[r];
            // Every bit of linkFlags has to be present, not just one of them. The forward test
            // below is separate: a record with the inherit flag but without FORWARD_PROPERTIES is
            // visited only when the caller passes every as true.
            if ((record.flags & linkFlags) != linkFlags || (only && record.child != only))
                continue;
            if (every || (record.flags & MODEL_LINK_FORWARD_PROPERTIES))
                call(record.child);
        }
}

// An override handed to a child as the child's own override.
void EffectForwardOverride(const ModelMaterialOverride& record, CModel* child) {
    // A ready material replaces the whole submodel material, so the shader and texture fields are
    // not passed on with it. The child takes its own reference to the handle and can outlive this
    // record.
    if (record.handle) {
        child->SetTextureOverrideHandle(record.handle, record.material, record.propagate);
        return;
    }
    // The record keeps name tokens, but the child's setter takes text, so the tokens are written
    // back to text here and hashed again there. The buffers live on this stack frame, which is
    // enough because the setter converts them before it returns.
    char16_t names[MODEL_MATERIAL_TEXTURES_MAX][24];
    const char16_t* namePointers[MODEL_MATERIAL_TEXTURES_MAX] = {};
    bool named = false;
    for (uint32_t i = 0; i < record.textureCount; ++i)
        if (record.textureNames[i]) {
            Token64::ToString(names[i], 24, Token64(record.textureNames[i]));
            namePointers[i] = names[i];
            named = true;
        }
    // The stored shader text includes its terminator, so a count of zero means that no shader was
    // given, and null is passed on. A record with no named slot passes null for the whole name
    // array, which keeps the child matching slots by position.
    child->SetTextureOverrideEx(record.shader.Count() ? record.shader.Data() : nullptr, record.material,
                                record.textureCount, named ? namePointers : nullptr, record.textures, record.words[0],
                                record.words[1], record.propagate);
}

}  // namespace

void ModelSetEffectPort(IModelEffectPort* port) { s_effectPort = port; }
IModelEffectPort* ModelEffectPort() { return s_effectPort; }

// The component is made on first use, so a model that no effect touches carries none. Code that
// only wants to look should test m_effectc instead of calling this, as EffectPinCloth does.
CModelEffectComponent* ModelEffectGet(CModel* model) {
    if (!model->m_effectc)
        model->m_effectc = MemNew<CModelEffectComponent>(MemCategoryGetModelProgrammer(), model);
    return model->m_effectc;
}

// The pointer is cleared after the destructor has run, so that a later ModelEffectGet makes a new
// component rather than returning the freed one.
void ModelEffectDestroy(CModel* model) {
    MemDelete(model->m_effectc);
    model->m_effectc = nullptr;
}

// The watched models are told first, since each holds a pointer to this component and would call
// OnModelDestroyed on freed memory if it died later. Pending requests that ApplyEffects never took
// are still owned here and are freed with the rest.
CModelEffectComponent::~CModelEffectComponent() {
    for (IModel* target : m_watched)
        target->UnregisterNotifier(this);
    for (ModelPendingLightning* pending : m_pendingActionPoints)
        MemDelete(pending);
    for (ModelPendingStreak* pending : m_pendingStreaks)
        MemDelete(pending);
    ReleaseLightsAndWinds();
    ReleaseSoftBodies();
    ReleasePieces();
    for (ModelMaterialOverride* record : m_overrides)
        EffectReleaseOverride(record);
}

// A model is registered with once however many requests aim at it, which matches the single
// UnregisterNotifier in the destructor. It stays watched until it or this component is destroyed,
// even if the request that named it has since been replaced.
void CModelEffectComponent::Watch(IModel* target) {
    for (IModel* watched : m_watched)
        if (watched == target)
            return;
    m_watched.Add(target);
    target->RegisterNotifier(this);
}

// Drops every pointer to a dying target, in the stored requests as well as in the built lightning
// and streaks. The walks run from the end, so RemoveAt does not shift an entry that is still to be
// looked at.
void CModelEffectComponent::OnModelDestroyed(IModel* model) {
    for (uint32_t p = m_pendingActionPoints.Count(); p-- > 0;) {
        ModelPendingLightning* pending = m_pendingActionPoints[p];
        for (uint32_t e = pending->entries.Count(); e-- > 0;)
            if (pending->entries[e].target == model)
                pending->entries.RemoveAt(e);
        // A request may aim its points at several models, so it is freed only when its last entry
        // is gone; otherwise the remaining entries still wait for ApplyEffects.
        if (!pending->entries.Count()) {
            MemDelete(pending);
            m_pendingActionPoints.RemoveAt(p);
        }
    }
    for (ModelLightningSystem& system : m_lightning)
        for (ModelActionPoint& point : system.actionPoints)
            if (point.target == model) {
                // A null target with the default bone is the state of a point aimed at no other
                // model. LightningSetActionPoints restores the same pair when it cannot find a
                // destination bone.
                point.target = nullptr;
                point.bone = point.defaultBone;
            }
    for (uint32_t p = m_pendingStreaks.Count(); p-- > 0;)
        if (m_pendingStreaks[p]->target == model) {
            MemDelete(m_pendingStreaks[p]);
            m_pendingStreaks.RemoveAt(p);
        }
    for (uint32_t s = m_streaks.Count(); s-- > 0;)
        if (m_streaks[s].target == model) {
            if (IModelEffectPort* port = ModelEffectPort(); port && m_streaks[s].object)
                port->StreakRelease(m_streaks[s].object);
            // The last streak moves into its place.
            if (s + 1 != m_streaks.Count())
                m_streaks[s] = std::move(m_streaks.Top());
            // The order of the streaks is not kept. With three streaks and a match at 0, streak 2
            // moves to slot 0 and the count becomes 2; since the walk goes downward, streak 2 has
            // already been checked.
            m_streaks.SetCount(m_streaks.Count() - 1);
            TargetsChanged();
        }
    // The dying model is only struck from the list here, so that the destructor will not call
    // UnregisterNotifier on a model that no longer exists.
    for (uint32_t w = m_watched.Count(); w-- > 0;)
        if (m_watched[w] == model)
            m_watched.RemoveAt(w);
}

// Needs the render model: without it the lightning and streak calls below would store their
// requests again instead of carrying them out. ReapplyMaterialConstants has a check of its own and
// sends nothing until the model counts as load-finalized.
void CModelEffectComponent::ApplyEffects() {
    ASSERTMSG(m_model->m_model, "m_model->m_model");
    ApplyMaterialOverrides();
    ReapplyMaterialConstants();
    ApplyTint(nullptr);
    // The list is moved into a local one first, so the member is empty while the requests are
    // replayed and this function alone frees them. The entries go one at a time because those of
    // one lightning system may have different targets.
    TArray<ModelPendingLightning*> lightning(std::move(m_pendingActionPoints));
    for (ModelPendingLightning* pending : lightning) {
        for (const ModelPendingActionPoint& entry : pending->entries)
            LightningSetActionPoints(pending->lightning, entry.target, 1, &entry.source, &entry.destination);
        MemDelete(pending);
    }
    TArray<ModelPendingStreak*> streaks(std::move(m_pendingStreaks));
    for (ModelPendingStreak* pending : streaks) {
        SetStreakAnchors(pending->streak, pending->target, pending->bones.Count(), pending->bones.Data());
        MemDelete(pending);
    }
}

// ---- Material overrides ---------------------------------------------------------

namespace {

// The record of the token, inserted at its sorted place; token 0 on a list
// that holds records replaces them all.
ModelMaterialOverride* EffectOverrideSlot(TArray<ModelMaterialOverride*>* list, uint64_t token) {
    // Token 0 stands for every material, so a new override with it makes the earlier ones
    // pointless and they are released. More specific records may be added after it, and they sort
    // behind it.
    if (!token && list->Count()) {
        for (ModelMaterialOverride* record : *list)
            EffectReleaseOverride(record);
        list->Clear();
    }
    uint32_t at = 0;
    // The list stays in ascending token order with one record per token. ApplyMaterialOverrides
    // walks it in that order, so with tokens 0, 5 and 9 the general override is applied first and
    // those for 5 and 9 then replace it on their submodels.
    while (at < list->Count() && (*list)[at]->material < token)
        ++at;
    if (at < list->Count() && (*list)[at]->material == token) {
        ModelMaterialOverride* old = (*list)[at];
        (*list)[at] = MemNew<ModelMaterialOverride>(MemCategoryGetModelProgrammer());
        // A repeated token starts from a fresh record, so nothing of the old one carries over: an
        // override set by handle and then by shader does not keep the handle. The references of
        // the old record are dropped here.
        EffectReleaseOverride(old);
    } else {
        list->InsertAt(at) = MemNew<ModelMaterialOverride>(MemCategoryGetModelProgrammer());
    }
    ModelMaterialOverride* record = (*list)[at];
    record->material = token;
    return record;
}

}  // namespace

// The record holds its own reference to the material until EffectReleaseOverride drops it. An old
// record for the same token is released before that reference is taken, so the caller must hold
// one of its own during the call.
void CModelEffectComponent::SetMaterialOverrideHandle(ModelMaterial* material, uint64_t token, bool propagate) {
    ModelMaterialOverride* record = EffectOverrideSlot(&m_overrides, token);
    record->handle = material;
    record->propagate = propagate;
    if (material && ModelFileGetRenderPort())
        ModelFileGetRenderPort()->MaterialAddRef(material);
    // Before the load is finalized the record just waits for ApplyEffects. Afterwards the whole
    // list is applied again, not this record alone, which keeps the order between the general and
    // the specific overrides.
    if (m_model->IsLoadFinalized())
        ApplyMaterialOverrides();
}

// Stores an override made from a shader, textures or both. With a shader, ApplyOverride builds a
// new material from that file; without one it rebuilds the submodel's own material and swaps in
// the textures whose names match.
void CModelEffectComponent::SetMaterialOverrideEx(const char16_t* shader, uint64_t token, uint32_t textureCount,
                                                  const char16_t* const* textureNames, ModelTexture* const* textures,
                                                  uint32_t word0, uint32_t word1, bool propagate) {
    ModelMaterialOverride* record = EffectOverrideSlot(&m_overrides, token);
    if (shader)
        record->shader.Assign(shader, static_cast<unsigned>(StrLen(shader)) + 1);
    // 0xFFFFFFFF is accepted as "no textures". It has to be turned into 0 before the range check,
    // which would otherwise log an error and clamp it to the full number of slots.
    if (textureCount == 0xFFFFFFFFu)
        textureCount = 0;
    if (textureCount > MODEL_MATERIAL_TEXTURES_MAX) {
        m_model->Log(LOG_ERROR, "Material override with %u texture slots; only the first %u are used", textureCount,
                     MODEL_MATERIAL_TEXTURES_MAX);
        textureCount = MODEL_MATERIAL_TEXTURES_MAX;
    }
    record->textureCount = textureCount;
    IModelRenderPort* files = ModelFileGetRenderPort();
    for (uint32_t i = 0; i < textureCount; ++i) {
        // Both arrays may be null, and so may single entries. A slot without a texture is filled
        // by ApplyOverride from the submodel's own material, and a name of 0 marks a slot that was
        // given none.
        record->textures[i] = textures ? textures[i] : nullptr;
        if (record->textures[i] && files)
            files->TextureAddRef(record->textures[i]);
        record->textureNames[i] = textureNames && textureNames[i] ? Token64(textureNames[i]).Bits() : 0;
    }
    record->words[0] = word0;
    record->words[1] = word1;
    record->propagate = propagate;
    if (m_model->IsLoadFinalized())
        ApplyMaterialOverrides();
}

void CModelEffectComponent::RemoveMaterialOverride(uint64_t token) {
    // The linked models are told first and without regard to FORWARD_PROPERTIES or to whether the
    // record was set to propagate, so a child also loses an override for this token that it was
    // given directly.
    EffectEachLinked(m_model, MODEL_LINK_INHERIT_MATERIALS, true, nullptr,
                     [&](CModel* linked) { linked->RemoveMaterialOverride(token); });
    if (token && m_overrides.Count()) {
        for (uint32_t i = 0; i < m_overrides.Count(); ++i)
            if (m_overrides[i]->material == token) {
                EffectReleaseOverride(m_overrides[i]);
                m_overrides.RemoveAt(i);
                break;
            }
    } else {
        // Reached for token 0, which removes every override, and for any token when the list is
        // already empty, where there is nothing to release.
        for (ModelMaterialOverride* record : m_overrides)
            EffectReleaseOverride(record);
        m_overrides.Clear();
    }
    IModelScenePort* scene = ModelScenePort();
    IModelRenderPort* files = ModelFileGetRenderPort();
    if (!m_model->m_model || !scene || !files)
        return;
    for (uint32_t k = 0; k < m_model->m_submodelCount; ++k) {
        if (token && !SubmodelHasMaterial(k, token))
            continue;
        uint32_t flags = 0;
        // Passing no replacement textures builds the material as the file describes it. The local
        // reference is released once the scene has the material.
        if (ModelMaterial* own = m_model->CreateMaterial(EffectMaterialRecord(m_model->m_submodelData[k]), 0, nullptr,
                                                         &flags)) {
            scene->ModelSetSubmodelMaterial(m_model->m_model, k, own);
            files->MaterialRelease(own);
        }
        m_model->m_submodelData[k].flags &= ~MODEL_SUBMODEL_OVERRIDE;
        // The submodel no longer shows the override's material, so the animate pass must stop
        // feeding it the model's position.
        ForgetPositionSubmodel(k);
    }
}

// With a child given, the stored overrides are only forwarded to that child and this model's own
// submodels are left as they are. With null they go to all children that inherit materials and are
// then applied here, if the render model exists.
void CModelEffectComponent::ApplyMaterialOverrides(CModel* child) {
    for (uint32_t i = 0; i < m_overrides.Count(); ++i) {
        const ModelMaterialOverride* record = m_overrides[i];
        if (record->propagate)
            EffectEachLinked(m_model, MODEL_LINK_INHERIT_MATERIALS, true, child,
                             [&](CModel* linked) { EffectForwardOverride(*record, linked); });
        if (child || !m_model->m_model)
            continue;
        // A record with token 0 matches each submodel; any other token must equal the token in the
        // submodel's file material, which an override does not change. This is why an override can
        // be found and replaced again later.
        for (uint32_t k = 0; k < m_model->m_submodelCount; ++k)
            if (!record->material || SubmodelHasMaterial(k, record->material))
                ApplyOverride(*record, k);
    }
}

// The tint is kept as well as applied, so that ApplyEffects can send it once the model is built
// and ApplyTint can pass it to a single child.
void CModelEffectComponent::SetTint(uint64_t name, const float value[4], bool force) {
    m_tintName = name;
    std::memcpy(m_tint, value, sizeof(m_tint));
    m_tintForced = force;
    m_tintSet = true;
    if (m_model->IsLoadFinalized())
        ApplyTint(nullptr);
}

void CModelEffectComponent::ApplyTint(CModel* child) {
    if (!m_tintSet)
        return;
    // A forced tint reaches all children that inherit tint; an unforced one needs
    // FORWARD_PROPERTIES on the link too. The force flag travels along, so each child applies the
    // same rule to its own children.
    EffectEachLinked(m_model, MODEL_LINK_INHERIT_TINT, m_tintForced, child,
                     [&](CModel* linked) { linked->SetTint(m_tintName, m_tint, m_tintForced); });
    if (!child)
        ModelTintSubmodels(m_model, m_tintName, m_tint);
}

void CModelEffectComponent::ForgetPositionSubmodel(uint32_t submodel) {
    for (uint32_t i = m_positionSubmodels.Count(); i-- > 0;)
        if (m_positionSubmodels[i] == submodel)
            m_positionSubmodels.RemoveAt(i);
}

// Compares with the token in the file's material record. A submodel without a material matches no
// token.
bool CModelEffectComponent::SubmodelHasMaterial(uint32_t submodel, uint64_t token) const {
    const ModelSubmodel& entry = m_model->m_submodelData[submodel];
    return entry.material && EffectMaterialRecord(entry).token == token;
}

// Builds the override's material for one submodel in one of three ways: the ready handle, a
// material from the shader file, or the submodel's own material with some textures exchanged. Each
// way ends with one reference in the local variable, which is released after the scene has been
// given the material.
void CModelEffectComponent::ApplyOverride(const ModelMaterialOverride& record, uint32_t submodel) {
    IModelScenePort* scene = ModelScenePort();
    IModelRenderPort* files = ModelFileGetRenderPort();
    if (!scene || !files)
        return;
    ModelSubmodel& entry = m_model->m_submodelData[submodel];
    const ModelMaterialDataV65 own = EffectMaterialRecord(entry);
    // The count comes from the file, so it is cut to the size of the local texture array before it
    // is used as a loop bound.
    const uint32_t ownSlots = std::min(own.texturesCount, MODEL_MATERIAL_TEXTURES_MAX);
    ModelTexture* textures[MODEL_MATERIAL_TEXTURES_MAX] = {};
    // A slot of the submodel's own material: its blit target, its file or
    // the default texture; one reference for the caller.
    auto ownTexture = [&](uint32_t slot) -> ModelTexture* {
        const ModelTextureDataV65 input = EffectTextureRecord(own, slot);
        // A blit target that cannot be found is not final: the slot falls through to its file
        // name, and then to the checker texture if the file gives nothing either.
        if (input.blitId)
            if (ModelTexture* target = m_model->GetBlitTexture(input.blitId))
                return target;  // with the reference the lookup gives
        if (input.filename) {
            TArray<char16_t> name;
            name.SetCount(static_cast<unsigned>(PackTextLength(input.filename)) + 1);
            PackTextCopy(input.filename, name.Data(), name.Count());
            if (ModelTexture* texture = files->TextureCreateFromFile(
                    name.Data(), (input.textureFlags & 1) != 0, 0, m_model->m_memCategories.ids[1], m_model->m_memTag,
                    static_cast<uint32_t>(m_model->m_fileOpenArg)))
                return texture;
        }
        return ModelFileManagerGet()->GetCheckerTexture();
    };
    auto overrideTexture = [&](uint64_t name) -> ModelTexture* {
        for (uint32_t i = 0; i < record.textureCount; ++i)
            if (record.textures[i] && record.textureNames[i] == name) {
                files->TextureAddRef(record.textures[i]);
                return record.textures[i];
            }
        return nullptr;
    };
    ModelMaterial* material = nullptr;
    if (record.handle) {
        material = record.handle;
        // The release near the end of the function is shared by all three ways, so the handle
        // needs an extra reference here; otherwise each submodel it is applied to would use up the
        // record's own.
        files->MaterialAddRef(material);
    } else if (record.shader.Count()) {
        // One named slot is enough to switch the whole record to matching by name. With no names,
        // slot u takes the submodel's own slot u: four override slots over two own ones give own
        // textures for 0 and 1 and the checker texture for 2 and 3.
        bool named = false;
        for (uint32_t i = 0; i < record.textureCount; ++i)
            named = named || record.textureNames[i];
        // An override that lists no textures, such as one from SetTextureOverride, runs its shader
        // over as many slots as the submodel's own material has.
        const uint32_t count = record.textureCount ? record.textureCount : ownSlots;
        for (uint32_t u = 0; u < count; ++u) {
            if (u < record.textureCount && record.textures[u]) {
                textures[u] = record.textures[u];
                // Every entry of the array is released after the material is made, so a texture
                // borrowed from the record needs a reference of its own to balance that.
                files->TextureAddRef(textures[u]);
                continue;
            }
            int32_t slot = -1;
            if (named && u < record.textureCount) {
                const uint64_t name = record.textureNames[u];
                const uint64_t suffixed = EffectTexSuffixToken(name);
                for (uint32_t s = 0; s < ownSlots && slot < 0; ++s) {
                    const uint64_t token = EffectTextureRecord(own, s).token;
                    // An own slot matches under the plain name or the name with the suffix: an
                    // override slot "foo" takes the texture of an own slot "foo" or "foo_tex",
                    // whichever comes first. If neither exists, the slot gets the checker texture.
                    if (token == name || token == suffixed)
                        slot = static_cast<int32_t>(s);
                }
            } else if (!named && u < ownSlots) {
                slot = static_cast<int32_t>(u);
            }
            textures[u] = slot >= 0 ? ownTexture(static_cast<uint32_t>(slot)) : ModelFileManagerGet()->GetCheckerTexture();
        }
        // Without flags and sort order of its own the file's material is made
        // as the submodel's own would be: in its sort and with its flags
        // (a material in sort 0 draws before the world and under it).
        const bool own0 = !record.words[0] && !record.words[1];
        material = files->MaterialCreateFromFile(record.shader.Data(), count, textures,
                                                 own0 ? m_model->GrMaterialFlagsOf(own) : record.words[0],
                                                 own0 ? ModelUtilGrSortOrder(own) : record.words[1]);
        for (ModelTexture* texture : textures)
            if (texture)
                files->TextureRelease(texture);
    } else {
        // Without a shader the submodel's material keeps its form, and a slot is exchanged only
        // where its token equals an override slot's name and that slot has a texture. The other
        // slots stay null in the array.
        for (uint32_t s = 0; s < ownSlots; ++s)
            textures[s] = overrideTexture(EffectTextureRecord(own, s).token);
        uint32_t flags = 0;
        material = m_model->CreateMaterial(own, ownSlots, textures, &flags);
        for (ModelTexture* texture : textures)
            if (texture)
                files->TextureRelease(texture);
    }
    if (material) {
        scene->ModelSetSubmodelMaterial(m_model->m_model, submodel, material);
        // A material the file did not give may take the model's position:
        // the animate pass keeps it current.
        const bool takesPosition = files->MaterialTakesPosition(material);
        // The old entry goes before the new one is added, so a submodel is listed at most once
        // however often its override is applied again.
        ForgetPositionSubmodel(submodel);
        if (takesPosition)
            m_positionSubmodels.Add(submodel);
        files->MaterialRelease(material);
    }
    entry.flags |= MODEL_SUBMODEL_OVERRIDE;
}

// ---- Material constants -----------------------------------------------------------

bool CModelEffectComponent::SubmodelDeclares(uint32_t submodel, uint32_t key) const {
    // Looks in the file's own material record, so a constant that only an override's material
    // knows does not count as declared.
    const ModelSubmodel& entry = m_model->m_submodelData[submodel];
    if (!entry.material)
        return false;
    const ModelMaterialDataV65 record = EffectMaterialRecord(entry);
    for (uint32_t c = 0; c < record.constantsCount; ++c) {
        ModelConstantDataV65 constant;
        std::memcpy(&constant, &record.constants[c], sizeof(constant));
        if (constant.name == key)
            return true;
    }
    return false;
}

// A negative index means all submodels. Other indices are passed on unchecked, so the caller must
// keep them below m_submodelCount, as the loops in SetMaterialConstant and
// SetSubmodelMaterialConstant do.
void CModelEffectComponent::SetConstantOn(uint32_t key, const float value[4], int32_t submodel) {
    IModelScenePort* scene = ModelScenePort();
    if (!scene || !m_model->m_model)
        return;
    if (submodel >= 0) {
        scene->ModelSetShaderConstant(m_model->m_model, static_cast<uint32_t>(submodel), key, value);
        return;
    }
    for (uint32_t k = 0; k < m_model->m_submodelCount; ++k)
        scene->ModelSetShaderConstant(m_model->m_model, k, key, value);
}

void CModelEffectComponent::SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly,
                                                uint64_t token) {
    // The list is sorted by key and then by material token, with one entry per pair. With (3, 0),
    // (3, 7) and (5, 0) stored, key 3 for material 4 stops at index 1 and is inserted between the
    // first two; a known pair just gets its new value.
    uint32_t at = 0;
    while (at < m_materialConstants.Count() &&
           (m_materialConstants[at].key < key ||
            (m_materialConstants[at].key == key && m_materialConstants[at].material < token)))
        ++at;
    if (at == m_materialConstants.Count() || m_materialConstants[at].key != key ||
        m_materialConstants[at].material != token)
        m_materialConstants.InsertAt(at) = ModelMaterialConstant{key, token, {}};
    std::memcpy(m_materialConstants[at].value, value, sizeof(float) * 4);
    // The value is already stored at this point, so returning early loses nothing:
    // ReapplyMaterialConstants sends it when the model is ready.
    if (!m_model->IsLoadFinalized() || !m_model->m_model)
        return;
    // Only the materials' own constants are bound while no override replaces them.
    const bool declared = declaredOnly && !m_overrides.Count();
    // Token 0 addresses the whole model. For another token the value goes to the submodels that
    // carry that material; if none does, it is merely stored.
    if (!token) {
        if (declared)
            SetSubmodelMaterialConstant(key, value, -1, true);
        else
            SetConstantOn(key, value, -1);
        return;
    }
    for (uint32_t k = 0; k < m_model->m_submodelCount; ++k)
        if (SubmodelHasMaterial(k, token)) {
            if (declared)
                SetSubmodelMaterialConstant(key, value, static_cast<int32_t>(k), true);
            else
                SetConstantOn(key, value, static_cast<int32_t>(k));
        }
}

void CModelEffectComponent::SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel,
                                                        bool declaredOnly) {
    // Sends the value without storing it, so ApplyEffects cannot repeat it after a rebuild.
    // Comparing the index inside the loop also means that one beyond the submodel count does
    // nothing.
    for (uint32_t k = 0; k < m_model->m_submodelCount; ++k)
        if ((submodel < 0 || static_cast<uint32_t>(submodel) == k) && (!declaredOnly || SubmodelDeclares(k, key)))
            SetConstantOn(key, value, static_cast<int32_t>(k));
}

void CModelEffectComponent::ReapplyMaterialConstants() {
    if (!m_model->IsLoadFinalized() || !m_model->m_model)
        return;
    // A copy: setting a constant may insert into the list being walked.
    TArray<ModelMaterialConstant> constants(m_materialConstants);
    // The stored entries do not record how they were first set, so they are sent as declared-only.
    // SetMaterialConstant drops that limit itself while there are overrides.
    for (const ModelMaterialConstant& constant : constants)
        SetMaterialConstant(constant.key, constant.value, true, constant.material);
}

// Run after each change of overrides to forget constants that no longer have a use. Before the
// load is finalized everything is kept, since the submodels cannot be asked yet.
void CModelEffectComponent::PruneMaterialConstants() {
    if (!m_model->IsLoadFinalized())
        return;
    for (uint32_t i = m_materialConstants.Count(); i-- > 0;) {
        const ModelMaterialConstant& constant = m_materialConstants[i];
        bool keep = false;
        for (uint32_t k = 0; k < m_model->m_submodelCount && !keep; ++k) {
            if (constant.material && !SubmodelHasMaterial(k, constant.material))
                continue;
            bool covered = false;
            if (constant.material)
                for (const ModelMaterialOverride* record : m_overrides)
                    covered = covered || record->material == constant.material;
            // For example, a constant with key 3 for material 7 is kept if some submodel has
            // material 7 and either an override exists for 7 or that submodel's material declares
            // key 3. One for the whole model is kept if any submodel declares its key.
            keep = covered || SubmodelDeclares(k, constant.key);
        }
        if (!keep)
            m_materialConstants.RemoveAt(i);
    }
}

// ---- Lightning and streak targets ---------------------------------------------------

void CModelEffectComponent::LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count,
                                                     const uint64_t* sources, const uint64_t* destinations) {
    if (!target || target == static_cast<IModel*>(m_model) || !count)
        return;
    // Both paths below store the bare target pointer, so the target is watched before either is
    // taken; OnModelDestroyed then clears whatever was stored.
    Watch(target);
    if (!m_model->m_model) {
        ModelPendingLightning* pending = nullptr;
        for (ModelPendingLightning* candidate : m_pendingActionPoints)
            if (candidate->lightning == lightning)
                pending = candidate;
        if (!pending) {
            pending = MemNew<ModelPendingLightning>(MemCategoryGetModelProgrammer());
            pending->lightning = lightning;
            m_pendingActionPoints.Add(pending);
        }
        // Requests made before the build are merged per source point, and the last one wins: A to
        // B followed by A to C leaves just A to C, while a request for another source is added
        // beside it.
        for (uint32_t i = 0; i < count; ++i) {
            ModelPendingActionPoint* entry = nullptr;
            for (ModelPendingActionPoint& candidate : pending->entries)
                if (candidate.source == sources[i])
                    entry = &candidate;
            if (!entry)
                entry = &pending->entries.New();
            *entry = {target, sources[i], destinations[i]};
        }
        return;
    }
    ModelLightningSystem* system = nullptr;
    for (ModelLightningSystem& candidate : m_lightning)
        if (candidate.name == lightning)
            system = &candidate;
    if (!system) {
        m_model->Log(LOG_ERROR, "LightningSetActionPoints: lightning '%S' not found.",
                     Token64::ToStaticString(Token64(lightning)));
        return;
    }
    // The points are handled one by one, so an unknown source is logged and skipped without
    // stopping the others.
    for (uint32_t i = 0; i < count; ++i) {
        ModelActionPoint* point = nullptr;
        for (ModelActionPoint& candidate : system->actionPoints)
            if (candidate.source == sources[i])
                point = &candidate;
        if (!point) {
            m_model->Log(LOG_ERROR, "LightningSetActionPoints: source action point '%S' not found",
                         Token64::ToStaticString(Token64(sources[i])));
            continue;
        }
        const int32_t bone = target->GetBoneIndexByToken(destinations[i]);
        if (bone < 0) {
            char16_t text[16];
            Token64::ToString(text, 16, Token64(destinations[i]));
            m_model->Log(LOG_ERROR, "LightningSetActionPoints: destination action point '%S' not found on model '%S'",
                         text, target->GetFileName());
            // With no such bone on the target, the point returns to its default rather than keep
            // an earlier target that the caller meant to replace.
            point->target = nullptr;
            point->bone = point->defaultBone;
            continue;
        }
        point->target = target;
        point->bone = bone;
    }
}

void CModelEffectComponent::SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count,
                                             const uint64_t* bones) {
    if (!target)
        return;
    Watch(target);
    if (!m_model->m_model) {
        ModelPendingStreak* pending = nullptr;
        for (ModelPendingStreak* candidate : m_pendingStreaks)
            if (candidate->streak == streak)
                pending = candidate;
        if (!pending) {
            pending = MemNew<ModelPendingStreak>(MemCategoryGetModelProgrammer());
            pending->streak = streak;
            m_pendingStreaks.Add(pending);
        }
        // Unlike lightning points, a stored streak request is replaced as a whole, target and
        // bones together, because the bones form one ordered chain.
        pending->target = target;
        pending->bones.Assign(bones, count);
        return;
    }
    ModelStreak* entry = nullptr;
    for (ModelStreak& candidate : m_streaks)
        if (candidate.name == streak)
            entry = &candidate;
    // Once built, a streak accepts one foreign target and ignores later requests until that model
    // is destroyed. An unknown streak name is ignored without a log entry.
    if (!entry || entry->target)
        return;
    // All bones are looked up before anything is changed, so one missing bone leaves the streak
    // exactly as it was.
    TArray<int32_t> indices;
    indices.SetCount(count);
    for (uint32_t k = 0; k < count; ++k)
        if ((indices[k] = target->GetBoneIndexByToken(bones[k])) < 0)
            return;
    // The shorter of the two lists decides: five bones for four anchors use the first four, and
    // three bones for four anchors cut the streak to three. Fewer than two anchors span nothing,
    // so such a request is refused.
    const uint32_t m = std::min(count, entry->anchors.Count());
    if (m < 2)
        return;
    entry->target = target;
    // The streak object loses the anchors cut off its end, and the trail
    // left at the old bones: the next step starts it at the new ones rather
    // than drawing a bridge from where the model's own bones were.
    uint32_t dropped = 0;
    // Only anchors with a slot are counted for removal from the streak object. Going from five
    // anchors to three drops two, or one if the fifth has a slot of -1. This must run before
    // SetCount discards the entries.
    for (uint32_t k = m; k < entry->anchors.Count(); ++k)
        dropped += entry->anchors[k].slot >= 0;
    if (IModelEffectPort* port = ModelEffectPort(); port && entry->object) {
        if (dropped)
            port->StreakRemoveAnchors(entry->object, dropped);
        port->StreakRestart(entry->object);
    }
    entry->anchors.SetCount(m);
    for (uint32_t k = 0; k < m; ++k) {
        entry->anchors[k].name = bones[k];
        entry->anchors[k].bone = indices[k];
    }
    TargetsChanged();  // the anchors answer to other bone names now
}

// ---- Lights and winds from the file ---------------------------------------------------

void CModelEffectComponent::BuildFromFile() {
    // A model without a geometry file, pack data or model chunk simply has no lights or winds.
    CModelFilePackData* pack = m_model->m_geomFile ? m_model->m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    if (!data)
        return;
    if (data->lightData)
        for (uint32_t i = 0; i < data->lightData->effectLightsCount; ++i) {
            const ModelEffectLightV65* light = &data->lightData->effectLights[i];
            // The entry keeps a pointer into the file's data, so the geometry file must stay
            // loaded until ReleaseLightsAndWinds has cleared the list. Entries are appended, so a
            // second build without TearDown in between would double them.
            m_lights.Add({m_model->GetBoneIndexByToken(light->bone), nullptr, light});
        }
    if (data->windData)
        for (uint32_t i = 0; i < data->windData->effectWindCount; ++i) {
            const ModelEffectWindV65* wind = &data->windData->effectWind[i];
            m_winds.Add({m_model->GetBoneIndexByToken(wind->bone), nullptr, wind});
        }
}

void CModelEffectComponent::ReleaseSoftBodies() {
    if (IModelEffectPort* port = ModelEffectPort())
        for (const ModelSoftBodyEntry& entry : m_softBodies)
            port->SoftBodyRelease(entry.object);
    m_softBodies.Clear();
}

// Both lists are emptied after the release, so the destructor can call this again after TearDown
// without releasing a record twice.
void CModelEffectComponent::ReleaseLightsAndWinds() {
    for (ModelEffectLight& light : m_lights)
        EffectLightRelease(light.record);
    for (ModelEffectWind& wind : m_winds)
        EffectWindRelease(wind.record);
    m_lights.Clear();
    m_winds.Clear();
}

// Lets go of what was made for the built model but keeps overrides, constants, tint and waiting
// requests, so that ApplyEffects can put them on the model when it is built again.
void CModelEffectComponent::TearDown() {
    ReleaseLightsAndWinds();
    ReleaseSoftBodies();
    ReleasePieces();
}

void ModelEffectOnBuild(CModel* model) {
    CModelFilePackData* pack = model->m_geomFile ? model->m_geomFile->GetPackData() : nullptr;
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    // The component is created only when the file has something for it, which leaves plain models
    // without one.
    if (data && (data->lightData || data->windData))
        ModelEffectGet(model)->BuildFromFile();
    if (data && data->obstaclesCount)
        ModelEffectAttachObjects(model);
    if (model->m_flags & MODEL_FLAG_OWN_GEOMETRY)
        ModelMorphBuildBuffers(model);
    // Animations find constraints and UV bindings through the component
    // too; controls started before this build look their targets up again.
    if (model->HasBoneConstraints() || model->m_submodelToUVAnim.Count())
        ModelEffectGet(model);
    // The component may also exist because game code set an effect before the load, so this test
    // stands apart from the cases above.
    if (model->m_effectc)
        model->m_effectc->TargetsChanged();
}

// ---- The model interface's effect operations -----------------------------------------

void CModel::SetTextureOverrideHandle(ModelMaterial* material, uint64_t materialToken, bool propagate) {
    ModelEffectGet(this)->SetMaterialOverrideHandle(material, materialToken, propagate);
    // A new override changes which constants can still matter, so the list is pruned straight
    // away. The direct use of m_effectc relies on the call above having created it.
    m_effectc->PruneMaterialConstants();
}

void CModel::SetTextureOverrideEx(const char16_t* shader, uint64_t material, uint32_t textureCount,
                                  const char16_t* const* textureNames, ModelTexture* const* textures, uint32_t word0,
                                  uint32_t word1, bool propagate) {
    ModelEffectGet(this)->SetMaterialOverrideEx(shader, material, textureCount, textureNames, textures, word0, word1,
                                                propagate);
    m_effectc->PruneMaterialConstants();
}

void CModel::SetTextureOverride(const char16_t* shader, uint64_t material, bool propagate) {
    // Passing zero textures and zero words makes the shader run over the submodel's own textures,
    // with the flags and sort order its own material would have.
    SetTextureOverrideEx(shader, material, 0, nullptr, nullptr, 0, 0, propagate);
}

void CModel::RemoveMaterialOverride(uint64_t material) {
    ModelEffectGet(this)->RemoveMaterialOverride(material);
    m_effectc->PruneMaterialConstants();
}

void CModel::SetMaterialConstant(uint32_t key, const float value[4], bool declaredOnly) {
    ModelEffectGet(this)->SetMaterialConstant(key, value, declaredOnly, 0);
}

// The unnamed flag is accepted for the interface and has no effect here.
void CModel::SetMaterialConstantEx(uint32_t key, const float value[4], uint64_t material, bool, bool declaredOnly) {
    ModelEffectGet(this)->SetMaterialConstant(key, value, declaredOnly, material);
}

void CModel::SetSubmodelMaterialConstant(uint32_t key, const float value[4], int32_t submodel, bool declaredOnly) {
    ModelEffectGet(this)->SetSubmodelMaterialConstant(key, value, submodel, declaredOnly);
}

void CModel::LightningSetActionPoints(uint64_t lightning, IModel* target, uint32_t count, const uint64_t* sourceBones,
                                      const uint64_t* destinationBones) {
    // The component repeats this test, but making it here avoids creating a component for a
    // request that would do nothing.
    if (!target || target == this || !count)
        return;
    ModelEffectGet(this)->LightningSetActionPoints(lightning, target, count, sourceBones, destinationBones);
}

void CModel::SetStreakAnchors(uint64_t streak, IModel* target, uint32_t count, const uint64_t* bones) {
    ModelEffectGet(this)->SetStreakAnchors(streak, target, count, bones);
}

// Adds to the running value instead of replacing it: calls with 0.5 and 0.25 raise it by 0.75.
void CModel::AddEffectValue(float value) { ModelEffectGet(this)->m_value += value; }

void CModel::AddEffectVector(float x, float y, float z) {
    Coord3f& wind = ModelEffectGet(this)->m_wind;
    wind = {wind.x + x, wind.y + y, wind.z + z};
}

namespace {

// Bit 0x4 of the cloth flags holds every cloth of the model to its skinned pose.
constexpr uint32_t MODEL_CLOTH_FLAG_PINNED = 0x4;

void EffectPinCloth(CModel* model, bool pinned) {
    IModelEffectPort* port = ModelEffectPort();
    if (!port || !model->m_effectc)
        return;
    // The pinned state is passed straight to the cloths that exist now and is not remembered, so a
    // cloth added later does not receive it.
    for (const ModelClothEntry& cloth : model->m_effectc->m_cloths)
        port->ClothSetPinned(cloth.object, pinned);
}

}  // namespace

// Bits other than the pinned one are ignored. Passing flags without that bit does not unpin the
// cloths; that takes ClearClothFlag with the bit set.
void CModel::SetClothFlag(uint32_t flags) {
    if (flags & MODEL_CLOTH_FLAG_PINNED)
        EffectPinCloth(this, true);
}

void CModel::ClearClothFlag(uint32_t flags) {
    if (flags & MODEL_CLOTH_FLAG_PINNED)
        EffectPinCloth(this, false);
}
