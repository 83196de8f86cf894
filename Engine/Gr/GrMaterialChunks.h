#pragma once
// The chunks of material files (pack type TMAT) that the graphics back end
// reads: DX9S, the compiled Direct3D 9 effect of a material, in its current
// version 11. Structs are the pack format's 64-bit memory layout (packed,
// native pointers); arrays of words inside a chunk may start at any address
// and are read with memcpy.

#include <cstdint>
#include <cstring>

#include "Services/Packfile/PfSchema.h"

constexpr uint32_t GrFourCc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}
constexpr uint32_t TMAT_FILE_TYPE = GrFourCc('T', 'M', 'A', 'T');
constexpr uint32_t TMAT_CHUNK_DX9S = GrFourCc('D', 'X', '9', 'S');
constexpr uint32_t TMAT_DX9S_VERSION = 11;

#pragma pack(push, 1)
struct TmatDx9Sampler {
    uint32_t textureIndex;  // the material texture bound here
    uint32_t stateCount;
    uint32_t* state;  // a sampler-state block
    uint32_t usesBindTexture;
};

struct TmatDx9Shader {
    uint32_t shaderCount;
    uint32_t* shader;  // token words
    uint32_t constRegisterCount;
    uint32_t* constRegisters;  // first register in bits 0-15, count in 16-31
    uint32_t constTokenCount;
    uint32_t* constTokens;
    uint16_t instructionCount;
};

struct TmatDx9Effect {
    uint64_t token;
    uint32_t renderStateCount;
    uint32_t* renderStates;  // a render-state block
    uint32_t samplerIndexCount;
    uint32_t* samplerIndex;  // per device sampler: the samplers index or 0xFFFFFFFF
    uint32_t pixelShader;    // index into shaders
    uint32_t vertexShader;   // index into shaders; past them: generated
    uint32_t texGenCount;
    uint32_t* texGen;
    uint32_t vsGenFlags;
    uint32_t passFlags;  // bit 0 cull counter-clockwise, bit 1 clockwise, bit 16 no anisotropy override
};

struct TmatDx9Pass {
    uint32_t effectCount;
    TmatDx9Effect** effects;
};

struct TmatDx9Technique {
    const char* name;  // first letter: quality 'l', 'm', 'h' or 'u'
    uint32_t passCount;
    TmatDx9Pass* passes;
    uint16_t maxPsVersion;
    uint16_t maxVsVersion;
};

struct TmatDx9Material {
    uint32_t samplerCount;
    TmatDx9Sampler* samplers;
    uint32_t shaderCount;
    TmatDx9Shader* shaders;
    uint32_t techniqueCount;
    TmatDx9Technique* techniques;
    uint32_t useLegacyBindTextures;
};
#pragma pack(pop)

inline constexpr PackFieldDef TMAT_DX9_SAMPLER_V11[] = {
    PackField(PACK_FIELD_DWORD, "textureIndex"),
    PackFieldRef(PACK_FIELD_ARRAY, "state", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "usesBindTexture"),
    PackFieldEnd("TmatDx9Sampler", 16),
};
inline constexpr PackFieldDef TMAT_DX9_SHADER_V11[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "shader", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "constRegisters", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "constTokens", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_WORD, "instructionCount"),
    PackFieldEnd("TmatDx9Shader", 26),
};
inline constexpr PackFieldDef TMAT_DX9_EFFECT_V11[] = {
    PackField(PACK_FIELD_QWORD, "token"),
    PackFieldRef(PACK_FIELD_ARRAY, "renderStates", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "samplerIndex", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "pixelShader"),
    PackField(PACK_FIELD_DWORD, "vertexShader"),
    PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "vsGenFlags"),
    PackField(PACK_FIELD_DWORD, "passFlags"),
    PackFieldEnd("TmatDx9Effect", 48),
};
inline constexpr PackFieldDef TMAT_DX9_PASS_V11[] = {
    PackFieldRef(PACK_FIELD_PTR_ARRAY, "effects", TMAT_DX9_EFFECT_V11),
    PackFieldEnd("TmatDx9Pass", 8),
};
inline constexpr PackFieldDef TMAT_DX9_TECHNIQUE_V11[] = {
    PackField(PACK_FIELD_STRING, "name"),
    PackFieldRef(PACK_FIELD_ARRAY, "passes", TMAT_DX9_PASS_V11),
    PackField(PACK_FIELD_WORD, "maxPsVersion"),
    PackField(PACK_FIELD_WORD, "maxVsVersion"),
    PackFieldEnd("TmatDx9Technique", 16),
};
inline constexpr PackFieldDef TMAT_DX9_MATERIAL_V11[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "samplers", TMAT_DX9_SAMPLER_V11),
    PackFieldRef(PACK_FIELD_ARRAY, "shaders", TMAT_DX9_SHADER_V11),
    PackFieldRef(PACK_FIELD_ARRAY, "techniques", TMAT_DX9_TECHNIQUE_V11),
    PackField(PACK_FIELD_DWORD, "useLegacyBindTextures"),
    PackFieldEnd("TmatDx9Material", 28),
};
PACK_SCHEMA_CHECK(TmatDx9Sampler, TMAT_DX9_SAMPLER_V11);
PACK_SCHEMA_CHECK(TmatDx9Shader, TMAT_DX9_SHADER_V11);
PACK_SCHEMA_CHECK(TmatDx9Effect, TMAT_DX9_EFFECT_V11);
PACK_SCHEMA_CHECK(TmatDx9Pass, TMAT_DX9_PASS_V11);
PACK_SCHEMA_CHECK(TmatDx9Technique, TMAT_DX9_TECHNIQUE_V11);
PACK_SCHEMA_CHECK(TmatDx9Material, TMAT_DX9_MATERIAL_V11);

// Word i of an array inside a chunk.
inline uint32_t TmatWord(const uint32_t* words, uint32_t i) {
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(words) + i * 4u, 4);
    return word;
}
