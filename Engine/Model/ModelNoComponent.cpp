// Model interface operations whose work belongs to components that this
// build does not have yet (the remaining debug drawing).
// Each answers as a model without that component does: nothing happens,
// queries give 0, false, -1, the default they were given or empty results.

#include <cstring>

#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"


// ---- Empty slots -------------------------------------------------------------------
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

