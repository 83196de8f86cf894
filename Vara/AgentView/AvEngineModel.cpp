/*
 * Drives model-runtime instances and plain render models on behalf of the agent views. A maker
 * creates or adopts the underlying object, puts it in its scene when it has one, and wraps it in a
 * view model that starts with one reference and owns the reference it was given. Engine view
 * models pass calls on to the instance and add what the views rely on: material slots read after
 * load, textures created for a single override call, and animation timings checked before the
 * runtime sees them. Shape view models do the same over a bare render model. The wrapped pointer
 * must be set from construction on, since the forwarding calls use it directly.
 */
#include "Vara/AgentView/AvEngineModel.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Vara/Emblem/EmContext.h"
#include "Engine/Audio/AuModelPort.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelFilePort.h"
#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvCharSound.h"

namespace AgentView {

// Gives back the one reference taken over in the constructor; other holders may keep the instance
// alive after the view model is gone.
CAvEngineModel::~CAvEngineModel() {
    if (m_model)
        m_model->Release();
}

// The count starts at 1 for the creator, so a Release without an earlier AddRef deletes the
// object. The view model must not be touched after the call that brings the count to 0.
void CAvEngineModel::Release() {
    if (--m_refs == 0)
        MemDelete(this);
}

bool CAvEngineModel::IsLoaded() { return m_model->IsLoaded(); }

// A released audio forgot the mode: the new emitter takes it at once.
void CAvEngineModel::SetAudioScript(const char16_t* name) {
    // Mode 0 is the initial value and is not sent.
    if (m_audioMode)
        m_model->SetAudioValue(m_audioMode);
    m_model->PlayAudioScript(name);
}

// Leaves m_audioMode as it was, which is what lets a later SetAudioScript hand the same mode to
// the new emitter.
void CAvEngineModel::ClearAudioScript() { m_model->ReleaseAudio(); }

void CAvEngineModel::SetAudioMode(uint32_t mode) {
    m_audioMode = mode;
    m_model->SetAudioValue(mode);
}

// The files can be in before the load has run to its end, which starts the
// script the model's file names.
bool CAvEngineModel::IsSoundReady() { return m_model->IsLoaded() && m_model->IsLoadFinalized(); }

// Each call that finds a script allocates a new wrapper, and the model keeps no pointer to it.
// Null means the model has no script, or the script has no engine object behind it.
IAvSoundScript* CAvEngineModel::GetSoundScript() {
    ModelAudioScript* script = m_model->GetAudioScript();
    Audio::CScript* engine = script ? AuModelPortScript(script) : nullptr;
    return engine ? MemNew<CAvEngineSoundScript>(MemCategoryGetAgentView(), engine) : nullptr;
}

void CAvEngineModel::ApplyEmblem(const Guid& guild) { EmblemLoaderCreate(guild, m_model); }

void CAvEngineModel::SetHidden(bool hidden) { m_model->SetVisible(!hidden); }

void CAvEngineModel::SetFade(float opacity) { m_model->SetAlpha(opacity, 0, true); }

// The runtime gets only the matrix; the section stays here for readers of GetSection.
void CAvEngineModel::SetTransform(const Matrix43& transform, uint32_t section) {
    m_section = section;
    m_model->SetTransform(&transform.m[0][0]);
}

void CAvEngineModel::SetShaderConstant(uint32_t token, const float value[4]) {
    m_model->SetMaterialConstant(token, value, false);
}

namespace {

IModel* EngineInstanceOf(IAvModel* model) {
    // The cast gives null for a null target as well as for another kind of view model, such as a
    // shape, so beams and streaks toward those are skipped.
    CAvEngineModel* engine = dynamic_cast<CAvEngineModel*>(model);
    return engine ? engine->GetInstance() : nullptr;
}

}  // namespace

void CAvEngineModel::SetBeamPoints(uint64_t beam, IAvModel* target, uint32_t count, const uint64_t* sourceBones,
                                   const uint64_t* targetBones) {
    if (IModel* reached = EngineInstanceOf(target))
        m_model->LightningSetActionPoints(beam, reached, count, sourceBones, targetBones);
}

void CAvEngineModel::SetStreakBones(uint64_t streak, IAvModel* target, uint32_t count, const uint64_t* bones) {
    if (IModel* anchor = EngineInstanceOf(target))
        m_model->SetStreakAnchors(streak, anchor, count, bones);
}

GrModel* CAvEngineModel::GetRenderModel() { return m_model->GetRenderModel(); }

// A last gather frame of 0 counts as not drawn, and so does an instance that has no render model.
bool CAvEngineModel::WasDrawn() {
    GrModel* drawn = m_model->GetRenderModel();
    return drawn && GrModelGetLastGatherFrame(drawn) != 0;
}

const TArray<uint64_t>& CAvEngineModel::Slots() {
    // The ids exist only once the model is loaded, so until then the list stays empty and each
    // call tries again. After one successful read the list is fixed for the life of the view
    // model.
    if (!m_slotsRead && m_model->IsLoaded()) {
        m_slotsRead = m_model->GetSwapIds(&m_slots, true);
        // A failed read may have left ids behind; clearing them keeps the count and the tokens
        // consistent until a later call succeeds.
        if (!m_slotsRead)
            m_slots.Clear();
    }
    return m_slots;
}

uint32_t CAvEngineModel::GetMaterialSlotCount() {
    const uint32_t count = Slots().Count();
    // An empty list still counts as one slot, the whole model, whose token is 0. A model with
    // three swap ids has slots 0 to 2; an unloaded one has just slot 0.
    return count ? count : 1;
}

uint64_t CAvEngineModel::GetMaterialSlotToken(uint32_t slot) {
    const TArray<uint64_t>& slots = Slots();
    return slot < slots.Count() ? slots[slot] : 0;
}

bool CAvEngineModel::ReplaceSlotMaterial(uint32_t slot, const char16_t* materialFile, const char16_t* decal,
                                         const char16_t* decalNormal) {
    // No material file means undo: the slot goes back to its own material, and the result only
    // says whether the slot exists.
    if (!materialFile || !*materialFile) {
        RestoreSlotMaterial(slot);
        return slot < GetMaterialSlotCount();
    }
    // The two textures go in only as a pair; without them the new material
    // takes the slot's own textures.
    static constexpr uint64_t SLOTS[2] = {Token64("decal").Bits(), Token64("decalNormal").Bits()};
    const char16_t* files[2] = {decal, decalNormal};
    const bool pair = decal && *decal && decalNormal && *decalNormal;
    return ReplaceSlotMaterialTextures(slot, materialFile, pair ? 2 : 0, SLOTS, files);
}

bool CAvEngineModel::ReplaceSlotMaterialTextures(uint32_t slot, const char16_t* materialFile, uint32_t textureCount,
                                                 const uint64_t* textureSlots, const char16_t* const* textureFiles) {
    // Bounds the arrays below, which live on the stack; a request for more textures is refused
    // whole instead of being cut short.
    constexpr uint32_t MOST = 8;
    if (slot >= GetMaterialSlotCount() || textureCount > MOST)
        return false;
    // With neither a material nor a texture there is nothing to override. A null material with
    // textures is valid and keeps the slot's own material.
    if ((!materialFile || !*materialFile) && !textureCount)
        return false;
    IModelRenderPort* files = ModelFileGetRenderPort();
    ModelTexture* textures[MOST] = {};
    // The pointers in named refer to these buffers, so they have to stay in scope until the
    // override call has returned.
    char16_t names[MOST][64];
    const char16_t* named[MOST] = {};
    for (uint32_t i = 0; i < textureCount; ++i) {
        Token64::ToString(names[i], 64, Token64(textureSlots[i]));
        named[i] = names[i];
        // A texture with no file name, or with no render port to create it, stays null, but its
        // slot name is still passed on.
        if (files && textureFiles[i] && *textureFiles[i])
            textures[i] = files->TextureCreateFromFile(textureFiles[i], false, 0, MemCategoryGetAgentView(), 0, 0);
    }
    // A slot without named materials has token 0 here, which addresses the whole model. With a
    // texture count of 0 the array pointers go in as null.
    m_model->SetTextureOverrideEx(materialFile && *materialFile ? materialFile : nullptr, GetMaterialSlotToken(slot),
                                  textureCount, textureCount ? named : nullptr, textureCount ? textures : nullptr, 0,
                                  0, true);
    // Drops the references the creation calls returned, now that the override is set. An entry is
    // non-null only if files was non-null, so files needs no second test.
    for (ModelTexture* texture : textures)
        if (texture)
            files->TextureRelease(texture);
    return true;
}

bool CAvEngineModel::BindRenderTexture(uint64_t textureName, GrTexture* texture, const float rows[12]) {
    IModelRenderPort* files = ModelFileGetRenderPort();
    // All three must be present before a handle is made; a missing port, texture or name ends in
    // the same false as a failed creation, with no override changed.
    ModelTexture* handle = files && texture && textureName ? files->TextureFromRenderTarget(texture) : nullptr;
    if (!handle)
        return false;
    char16_t name[64];
    Token64::ToString(name, 64, Token64(textureName));
    const char16_t* named[1] = {name};
    ModelTexture* textures[1] = {handle};
    // Each slot's own material with the texture in place of the named one.
    for (uint32_t slot = 0; slot < GetMaterialSlotCount(); ++slot)
        m_model->SetTextureOverrideEx(nullptr, GetMaterialSlotToken(slot), 1, named, textures, 0, 0, false);
    // This function's own reference; released once every slot has been given the texture.
    files->TextureRelease(handle);
    Matrix43 transform;
    transform.SetIdentity();
    // Without rows the texture is mapped through the identity. The result reports only this last
    // step: the overrides above stay in place even when it is false.
    if (rows)
        std::memcpy(transform.m, rows, sizeof(transform.m));
    return m_model->SetTextureTransformByTexture(textureName, transform) != 0;
}

bool CAvEngineModel::GetMaterialConstant(uint32_t key, float value[4]) {
    return m_model->GetDeclaredMaterialConstant(key, value);
}

// The flag is inverted: matching mode on means the runtime's levels of detail are off.
void CAvEngineModel::SetMatchingMode(bool on) { m_model->SetLodEnabled(!on); }

void CAvEngineModel::RestoreSlotMaterial(uint32_t slot) {
    // The range test matters because a slot past the end would yield token 0, which stands for the
    // whole model.
    if (slot < GetMaterialSlotCount())
        m_model->RemoveMaterialOverride(GetMaterialSlotToken(slot));
}

void CAvEngineModel::SetSlotShaderConstant(uint32_t slot, uint32_t token, const float value[4]) {
    // A non-zero token limits the constant to that one material; token 0 sets it on the whole
    // model.
    const uint64_t material = GetMaterialSlotToken(slot);
    if (material)
        m_model->SetMaterialConstantEx(token, value, material, false, false);
    else
        m_model->SetMaterialConstant(token, value, false);
}

void CAvEngineModel::UpdateForCamera(const float camera[3], float factor) {
    m_model->UpdateLod({camera[0], camera[1], camera[2]}, factor);
}

void CAvEngineModel::AddRenderFlags(uint32_t flags) { m_model->AddHighlight(flags, true); }

void CAvEngineModel::RemoveRenderFlags(uint32_t flags) { m_model->ClearHighlight(flags, true); }

void CAvEngineModel::GetFadeDistances(float out[2]) { m_model->GetLodDistances(&out[0], &out[1]); }

int32_t CAvEngineModel::FindBone(uint64_t token) { return m_model->GetBoneIndexByToken(token); }

uint32_t CAvEngineModel::GetBoneCount() { return m_model->GetBoneCount(); }

int32_t CAvEngineModel::GetBoneParent(uint32_t bone) {
    // The index is checked before the cast to a signed type; a bone past the count answers -1.
    return bone < m_model->GetBoneCount() ? m_model->GetBoneParentIndex(static_cast<int32_t>(bone)) : -1;
}

bool CAvEngineModel::GetBonePosition(uint32_t bone, Coord3f* out) {
    return m_model->GetWorldBonePosition(static_cast<int32_t>(bone), out);
}

bool CAvEngineModel::GetWorldBoneMatrix(uint32_t bone, Matrix43* out) {
    return m_model->GetWorldBoneMatrix(static_cast<int32_t>(bone), out);
}

// Returns the control's id for the other animation calls, or 0 when there is no token or the
// runtime wrote no id.
uint32_t CAvEngineModel::PlayAnimation(uint32_t layer, const AvAnimPlay& play) {
    if (!play.token)
        return 0;
    ModelAnimPlayDesc desc;
    desc.Init(play.token);
    desc.flags = play.flags;
    // A negative or NaN rate fails this test and leaves the speed that Init set.
    if (play.rate >= 0.0f)
        desc.speed = play.rate;
    // Lengths come from the animation pack: kept within what the runtime takes.
    const float limit = static_cast<float>(ANIM_DURATION_LIMIT);
    // A finite length is clamped to between -limit and limit; infinity or NaN becomes -1.
    // Non-finite eases and offsets become 0 in the lines below.
    desc.duration = std::isfinite(play.duration) ? std::fmax(-limit, std::fmin(play.duration, limit)) : -1.0f;
    desc.easeIn = std::isfinite(play.easeIn) ? play.easeIn : 0.0f;
    desc.easeOut = std::isfinite(play.easeOut) ? play.easeOut : 0.0f;
    desc.startOffset = std::isfinite(play.offset) ? play.offset : 0.0f;
    uint32_t id = 0;
    m_model->PlayAnimation(layer, desc, &id);
    return id;
}

bool CAvEngineModel::GetAnimationTimes(uint32_t animation, float* current, float* remaining) {
    // The id is looked up on each call because the animation may have ended since it was started.
    // On false neither output is written.
    const IModelAnimControl* control = animation ? m_model->IsControlAlive(animation) : nullptr;
    if (!control)
        return false;
    *current = static_cast<float>(control->GetLocalTime(true));
    *remaining = static_cast<float>(control->GetRemainingTime());
    return true;
}

void CAvEngineModel::SetAnimationValue(uint32_t animation, uint64_t name, uint64_t value) {
    IModelAnimControl* control = animation ? m_model->IsControlAlive(animation) : nullptr;
    // Only the low 32 bits count, read as the bit pattern of a float: 0x3F800000 sets 1.0. A
    // pattern that is infinity or NaN, such as 0x7F800000, is dropped.
    const float number = std::bit_cast<float>(static_cast<uint32_t>(value));
    if (control && std::isfinite(number))
        control->SetNamedValue(name, number, 0);
}

void CAvEngineModel::StopAnimation(uint32_t animation) {
    // An id of 0 or of an animation that has already ended does nothing.
    if (IModelAnimControl* control = animation ? m_model->IsControlAlive(animation) : nullptr)
        control->CompleteWithEaseOut(0.0);
}

// ---- Shapes ----------------------------------------------------------------------

CAvShapeModel::~CAvShapeModel() {
    // Taken out of the scene first, because the pointer may be dead once the reference is
    // released.
    GrModelSetScene(m_model, nullptr, 0);
    m_model->Release();
}

void CAvShapeModel::Release() {
    if (--m_refs == 0)
        MemDelete(this);
}

bool CAvShapeModel::IsLoaded() { return GrModelIsReady(m_model); }

void CAvShapeModel::SetHidden(bool hidden) { GrModelSetVisible(m_model, !hidden); }

void CAvShapeModel::SetFade(float opacity) {
    // Written so that NaN fails the first comparison and becomes 0. Adding 0.5 rounds to the
    // nearest step: 0.5 gives 127.5 + 0.5, so alpha 128.
    const float clamped = opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
    GrModelSetAlpha(m_model, static_cast<uint8_t>(clamped * 255.0f + 0.5f));
}

void CAvShapeModel::SetTransform(const Matrix43& transform, uint32_t) { GrModelSetTransforms(m_model, 1, &transform); }

void CAvShapeModel::SetShaderConstant(uint32_t token, const float value[4]) {
    GrModelSetShaderConstant(m_model, token, value);
}

void CAvShapeModel::AddRenderFlags(uint32_t flags) { GrModelAddDrawBits(m_model, flags); }

void CAvShapeModel::RemoveRenderFlags(uint32_t flags) { GrModelClearDrawBits(m_model, flags); }

namespace {

// Files of the view's shapes load in the background.
constexpr unsigned AV_SHAPE_LOAD_PRIORITY = 1;

// The material file over one texture; the material holds its own
// reference to the texture. Null when either cannot be made.
GrMaterial* ShapeMaterial(const char16_t* textureName, uint32_t materialFileId) {
    // Ids are checked before the conversion to a path, so an unused or unencodable id never
    // reaches it.
    if (!textureName || !*textureName || materialFileId == FILE_ID_UNUSED || materialFileId > FILE_ID_MAX_ENCODABLE)
        return nullptr;
    GrTexture* texture = GrTex2dCreateFromFile(textureName, 0, MemCategoryGetAgentView(), 1, AV_SHAPE_LOAD_PRIORITY);
    if (!texture)
        return nullptr;
    char16_t materialName[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(materialFileId, 0, materialName);
    GrMaterial* material = GrMaterialCreateFromFile(materialName, 1, &texture, 0, 0, AV_SHAPE_LOAD_PRIORITY);
    texture->Release();
    return material;
}

}  // namespace

// Consumes the caller's reference to the render model. Null passes through, so the builders can
// hand over a failed result untested.
IAvModel* CAvEngineModelMaker::Shape(GrModel* model) {
    if (!model)
        return nullptr;
    if (m_scene)
        GrModelSetScene(model, m_scene, 0);
    return MemNew<CAvShapeModel>(MemCategoryGetAgentView(), model);
}

IAvModel* CAvEngineModelMaker::CreateFromFile(const char16_t* fileName, uint32_t loadFlags) {
    ModelCreateDesc desc{fileName, loadFlags};
    IModel* model = ModelCreateFromFile(desc);
    if (!model)
        return nullptr;
    if (m_scene)
        model->SetScene(m_scene, 0);
    return MemNew<CAvEngineModel>(MemCategoryGetAgentView(), model);
}

// Takes over the caller's reference, as the new view model releases it in its destructor; the
// caller must not release it again.
IAvModel* CAvEngineModelMaker::AdoptInstance(IModel* model) {
    if (!model)
        return nullptr;
    if (m_scene)
        model->SetScene(m_scene, 0);
    return MemNew<CAvEngineModel>(MemCategoryGetAgentView(), model);
}

IAvModel* CAvEngineModelMaker::CreateQuad(uint32_t textureFileId, uint32_t materialFileId) {
    if (textureFileId == FILE_ID_UNUSED || textureFileId > FILE_ID_MAX_ENCODABLE)
        return nullptr;
    char16_t textureName[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(textureFileId, 0, textureName);
    GrMaterial* material = ShapeMaterial(textureName, materialFileId);
    if (!material)
        return nullptr;
    // The square from (-1, -1) to (1, 1) around the point it is placed at,
    // texture coordinates 0 to 1: scaled by a radius, it covers the circle
    // of that radius (the selection ring, the blob shadow).
    static constexpr float RECT[4] = {-1, -1, 1, 1};
    GrModel* model = GrBuildQuadModel(RECT, 1, 0, material);
    // Released whether or not the build succeeded, since the reference belongs to this function;
    // Shape then turns a null model into a null result.
    material->Release();
    return Shape(model);
}

IAvModel* CAvEngineModelMaker::CreateBox(const char16_t* textureName, uint32_t materialFileId) {
    GrMaterial* material = ShapeMaterial(textureName, materialFileId);
    if (!material)
        return nullptr;
    // Half an edge is 1, so a scale of 50 gives a box reaching 50 units from its centre along each
    // axis.
    static constexpr Coord3f LOW = {-1, -1, -1}, HIGH = {1, 1, 1};
    GrModel* model = GrBuildBoxModel(&LOW, &HIGH, material);
    material->Release();
    return Shape(model);
}

}  // namespace AgentView
