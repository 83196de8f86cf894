/*
 * Keeps a material as file ids, shader tokens and four-float constants. Names go through one
 * module-wide converter as they are set and are not stored, so the converter has to be installed
 * before the first name is given: an id made earlier stays 0. Equality then needs only the ids,
 * the tokens and the raw constants.
 */
#include "Engine/Services/MaterialData.h"

#include <cstring>

#include "Core/Basics/Assert.h"

namespace {

MaterialNameToIdFn s_nameToId;

// Also gives 0 while no converter is installed, and the converter is not called for a null or
// empty name.
uint32_t NameToId(const char16_t* name) {
    if (!name || !name[0] || !s_nameToId)
        return 0;
    return s_nameToId(name);
}

}  // namespace

void MaterialDataSetNameToId(MaterialNameToIdFn convert) {
    s_nameToId = convert;
}

MaterialData::MaterialData() = default;

MaterialData::MaterialData(const char16_t* material, const char16_t* const* textures, unsigned textureCount,
                           const uint32_t* tokens, const MaterialConstant* values, unsigned constantCount) {
    SetMaterial(material);
    SetTextures(textures, textureCount);
    SetConstants(tokens, values, constantCount);
}

void MaterialData::SetMaterial(const char16_t* name) {
    m_materialFileId = NameToId(name);
}

void MaterialData::SetTextures(const char16_t* const* names, unsigned count) {
    m_textureIds.SetCount(count);
    // A null names array still yields count entries, each 0.
    for (unsigned i = 0; i < count; ++i)
        m_textureIds[i] = NameToId(names ? names[i] : nullptr);
}

void MaterialData::SetConstants(const TArray<uint32_t>& tokens, const TArray<MaterialConstant>& values) {
    ASSERT(tokens.Count() == values.Count());
    SetConstants(tokens.Data(), values.Data(), tokens.Count());
}

void MaterialData::SetConstants(const uint32_t* tokens, const MaterialConstant* values, unsigned count) {
    m_tokens.Assign(tokens, count);
    m_values.Assign(values, count);
}

void MaterialData::Clear() {
    m_materialFileId = 0;
    m_textureIds.Free();
    m_tokens.Free();
    m_values.Free();
}

bool MaterialData::operator==(const MaterialData& other) const {
    // Counts are compared first because the loops below index both objects with this one's count.
    if (m_materialFileId != other.m_materialFileId || m_textureIds.Count() != other.m_textureIds.Count() ||
        m_tokens.Count() != other.m_tokens.Count() || m_values.Count() != other.m_values.Count())
        return false;
    for (unsigned i = 0; i < m_textureIds.Count(); ++i)
        if (m_textureIds[i] != other.m_textureIds[i])
            return false;
    for (unsigned i = 0; i < m_tokens.Count(); ++i)
        if (m_tokens[i] != other.m_tokens[i])
            return false;
    // Constants are compared as bytes: 0.0 and -0.0 differ, while NaNs with equal bits match. The
    // count test keeps an empty array's pointer out of memcmp.
    return m_values.Count() == 0 ||
           std::memcmp(m_values.Data(), other.m_values.Data(), sizeof(MaterialConstant) * m_values.Count()) == 0;
}
