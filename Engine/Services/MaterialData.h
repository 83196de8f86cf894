#pragma once
// A render material named by its material file, texture files and shader
// constants, comparable without creating render objects.

#include <cstdint>

#include "Core/Collections/Array.h"

// Turns a file name into a file id (0 for none); the map layer installs its
// conversion at start-up.
using MaterialNameToIdFn = uint32_t (*)(const char16_t* name);
void MaterialDataSetNameToId(MaterialNameToIdFn convert);

struct MaterialConstant {
    float value[4];
};

class MaterialData {
public:
    MaterialData();
    MaterialData(const char16_t* material, const char16_t* const* textures, unsigned textureCount,
                 const uint32_t* tokens, const MaterialConstant* values, unsigned constantCount);

    void SetMaterial(const char16_t* name);
    void SetTextures(const char16_t* const* names, unsigned count);
    // Tokens and values must have equal counts.
    void SetConstants(const TArray<uint32_t>& tokens, const TArray<MaterialConstant>& values);
    void SetConstants(const uint32_t* tokens, const MaterialConstant* values, unsigned count);
    void Clear();

    bool operator==(const MaterialData& other) const;
    bool operator!=(const MaterialData& other) const { return !(*this == other); }

    uint32_t MaterialFileId() const { return m_materialFileId; }
    const TArray<uint32_t>& Tokens() const { return m_tokens; }
    const TArray<MaterialConstant>& Values() const { return m_values; }
    // Null when there are no textures.
    const uint32_t* TextureIds() const { return m_textureIds.Count() ? m_textureIds.Data() : nullptr; }
    unsigned TextureCount() const { return m_textureIds.Count(); }

private:
    uint32_t m_materialFileId = 0;
    TArray<uint32_t> m_textureIds{64};
    TArray<uint32_t> m_tokens{64};
    TArray<MaterialConstant> m_values{16};
};
