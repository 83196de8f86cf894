// Model interface operations whose work belongs to components that this
// build does not have yet: links, inverse kinematics, bone constraints and
// overrides, effects, level of detail, tints and blits, texture transforms,
// audio, animation files and debug drawing. Each answers as a model without
// that component does: nothing happens, queries give 0, false, -1, the
// default they were given or empty results.

#include <cstring>

#include "Engine/Model/ModelInt.h"

// ---- Bone overrides -----------------------------------------------------------
void CModel::SetBoneOverride(uint64_t, const Matrix43&, float) {}
bool CModel::HasBoneOverride(uint64_t) const { return false; }
void CModel::RemoveBoneOverride(uint64_t) {}
void CModel::SetBoneOverrideBlend(uint64_t, float) {}
void CModel::RemoveDefaultAnimationBanks() {}
void CModel::SetWorldBoneOverride(uint64_t, const Matrix43&) {}
void CModel::RemoveWorldBoneOverride(uint64_t) {}

// ---- Bone constraints ------------------------------------------------------------
bool CModel::HasBoneConstraints() const { return false; }
void CModel::SetBoneConstraint(uint64_t, uint32_t, float) {}
void CModel::ClearBoneConstraints() {}
void CModel::RemoveBoneConstraint(uint64_t) {}
uint32_t CModel::GetBoneConstraintDefinitions(TArray<uint64_t>* bones) const {
    bones->Clear();
    return 0;
}
void CModel::UpdateBoneConstraint(uint64_t, float) {}

// ---- Animation files -------------------------------------------------------------
void CModel::LoadAnimationFiles(uint32_t, const char16_t* const*) {}
bool CModel::HasAnimationFiles() const { return (m_flags & MODEL_FLAG_ANIMATION_FILES_SET) != 0; }

// ---- Effects and texture transforms --------------------------------------------
void CModel::SetTextureTransform(uint64_t, const float[12]) {}
void CModel::SetTextureTransformBySubmodel(uint32_t, uint32_t, const float[12]) {}
void CModel::SetTextureTransformByName(uint64_t, const float[12]) {}
void CModel::AddEffectValue(float) {}
void CModel::AddEffectVector(float, float, float) {}
void CModel::SetMinimumLod(float) {}

// ---- Inverse kinematics and terrain orientation -------------------------------
bool CModel::HasIK() const { return false; }
void CModel::SetAimIKAllowed(bool) {}
void CModel::GetAimIKWeights(float* yaw, float* pitch) const { *yaw = *pitch = 0.0f; }
uint64_t CModel::GetDefaultAimIK() const { return 0; }
void CModel::SetDefaultAimIK(uint64_t) {}
void CModel::SetAimIKOverride(uint64_t) {}
void CModel::SetAimIKOverrideWeight(float) {}
void CModel::SetAimIKBlend(float) {}
void CModel::SetAimTarget(IModel*, uint64_t) {}
void CModel::SetAimTargetPoint(const Coord3f&) {}
bool CModel::GetStrongestAimTarget(Coord3f* point) const {
    *point = {0, 0, 0};
    return false;
}
float CModel::GetIKRootHeight() const { return 0.0f; }
void CModel::EnableLook(bool) {}
bool CModel::IsLookEnabled() const { return false; }
void CModel::SetLookWeight(float) {}
void CModel::SetIKFrozen(bool) {}
bool CModel::IsIKFrozen() const { return false; }
void CModel::SetIKChainsFlag(uint32_t, bool) {}
bool CModel::GetIKChainsFlag(uint32_t) const { return false; }
void CModel::EnableFootIK(bool) {}
void CModel::FootIKSetParams(const float*, uint32_t) {}
void CModel::FootIKSetKneeAxii(const Coord3f&, const Coord3f&) {}
void CModel::DisableFootIK() {}
bool CModel::IsFootIKEnabled() const { return false; }
void CModel::SetFootIKActive(bool) {}
bool CModel::GetIKChainSetInfo(uint64_t, uint32_t* chainCount) const {
    *chainCount = 0;
    return false;
}
uint32_t CModel::CollectIKTargets(TArray<Coord3f>*) { return 0; }
void CModel::SetTerrainOrientExternal(bool) {}
bool CModel::GetTerrainOrientExternal() const { return false; }
void CModel::EnableTerrainOrient(bool) {}
bool CModel::IsTerrainOrientActive() const { return false; }
void CModel::SetTerrainOrientParams(float, float) {}
void CModel::SetTerrainOrientSpineBones(uint64_t, uint64_t) {}
void CModel::SetTerrainOrientPoints(uint32_t, const Coord3f*) {}
void CModel::SetTerrainOrientClamps(uint32_t, const float*) {}
uint32_t CModel::GetTerrainOrientClampCount() const { return 0; }
uint32_t CModel::GetTerrainOrientClamps(float*, uint32_t) const { return 0; }
void CModel::RequestFootIKUpdate() {}

// ---- Links -------------------------------------------------------------------------
bool CModel::LinkModel(IModel*, uint64_t, uint32_t) { return false; }
bool CModel::UnlinkModel(IModel*) { return false; }
bool CModel::UnlinkModel(IModel*, uint64_t) { return false; }
void CModel::Unlink() {}
bool CModel::IsLinked() const { return false; }
void CModel::EmptyOperation() {}
void CModel::EmptyOperation2(uint32_t, uint32_t) {}

// ---- Debug drawing ------------------------------------------------------------------
void CModel::DebugDrawSkeletonNames(uint32_t) {}
bool CModel::HasBoneName(const char* name) const {
    if (!m_skeleton || !name)
        return false;
    for (uint32_t i = 0; i < m_skeleton->BoneCount(); ++i)
        if (const char* bone = m_skeleton->BoneName(i); bone && !std::strcmp(bone, name))
            return true;
    return false;
}
void CModel::DebugDrawCloth(uint32_t) {}
void CModel::DebugDrawWinds() {}
void CModel::DebugDrawLightning() {}
void CModel::DebugDrawClouds(GrScene*) {}
void CModel::DebugDrawSkeleton(uint32_t) {}
void CModel::DebugDrawStreaks() {}
void CModel::SetDebugFlags(uint32_t) {}
void CModel::DebugDrawBoneIndexLabels(void*, uint32_t, uint32_t) {}
void CModel::DebugDrawBoneLabels(void*, uint32_t, uint32_t) {}
void CModel::SetDebugValue(uint32_t, float) {}
void CModel::DebugVisualiserCall(uint32_t, void*) {}

// ---- Properties ----------------------------------------------------------------------
// Kinds of a property record: 0 bool, 1 float, 2 token, 3 integer.
bool CModel::GetPropertyBool(uint64_t key, bool defaultValue) const {
    const ModelPropertyEntry* entry = FindProperty(key);
    if (!entry || entry->record->type != 0)
        return defaultValue;
    return entry->record->val != 0;
}
float CModel::GetPropertyFloat(uint64_t key, float defaultValue) const {
    const ModelPropertyEntry* entry = FindProperty(key);
    if (!entry || entry->record->type != 1)
        return defaultValue;
    const uint64_t bits = entry->record->val;
    float value;
    const uint32_t low = static_cast<uint32_t>(bits);
    std::memcpy(&value, &low, sizeof(value));
    return value;
}
int32_t CModel::GetPropertyInt(uint64_t key, int32_t defaultValue) const {
    const ModelPropertyEntry* entry = FindProperty(key);
    if (!entry || entry->record->type != 3)
        return defaultValue;
    return static_cast<int32_t>(static_cast<uint32_t>(entry->record->val));
}
uint64_t CModel::GetPropertyToken(uint64_t key, uint64_t defaultValue) const {
    const ModelPropertyEntry* entry = FindProperty(key);
    if (!entry || entry->record->type != 2)
        return defaultValue;
    return entry->record->val;
}
uint32_t CModel::GetProperties(TArray<uint64_t>* keys) const {
    keys->Clear();
    for (const ModelPropertyEntry& entry : m_properties)
        keys->Add(entry.key);
    return keys->Count();
}

// ---- Level of detail, tints and blits -------------------------------------------
uint32_t CModel::GetTint(uint32_t) const { return 0xFFFFFFFFu; }
float CModel::GetLod() const { return 0.0f; }
void CModel::GetLodDistances(float* nearDistance, float* farDistance) const {
    *nearDistance = m_lodNear;
    *farDistance = m_lodFar;
}
void CModel::ApplyLodDistances() {}
void CModel::UpdateLod(const Coord3f&, float) {}
void CModel::SetTint(uint32_t, bool) {}
void CModel::SetSubmodelTint(uint32_t, uint32_t) {}
void CModel::SetLod(float) {}
void CModel::SetLodEnabled(bool) {}
void CModel::SetLodDistances(float, float) {}
void CModel::SetLodFadeEnabled(bool) {}
void CModel::SetAlpha(float, bool) {}
bool CModel::UpdateLodFade(float) { return false; }
ModelTexture* CModel::GetBlitTexture(uint64_t blitId) const {
    for (const ModelBlitEntry& entry : m_blitTextures)
        if (entry.id == blitId)
            return entry.target;
    return nullptr;
}
void CModel::SetBlitTargets(uint32_t, const uint64_t*, ModelTexture* const*) {}
void CModel::ResetBlitTargets() {}
void CModel::SetBlitSources(uint32_t, const uint64_t*, ModelTexture* const*) {}
void CModel::SetBlitPending(bool) {}
void CModel::ClearBlitTextures() {}

// ---- Audio ---------------------------------------------------------------------------
void* CModel::GetAudioEmitter() { return nullptr; }
bool CModel::IsAudioMuted() const { return false; }
const char16_t* CModel::GetAudioScript() const { return nullptr; }
void CModel::ReleaseAudio() {}
void CModel::PlayAudioScript(const char16_t*) {}
void CModel::SetAudioMuted(bool) {}
void CModel::SetAudioValue(uint32_t, float) {}
