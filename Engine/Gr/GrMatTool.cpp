// The TOOL chunk of material files: the authoring parameters (description,
// source text, constants, texture slots with their texture-coordinate
// generation words) in four versions, and the steps that bring an old one
// to the current version. No reader of this program asks for the chunk;
// the versions belong to the file format all the same.

#include <cstring>

#include "Engine/Gr/GrMatInt.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"

namespace {

constexpr uint32_t FLAG_WORD = 0x2000A;  // a 32-bit word the tools show as flags

// The size at the end is that of the record in the file, where a string takes 4 bytes: 4 + 4 + 16
// + 4 + 16 + 16 = 60.
constexpr PackFieldDef TOOL_CONSTANT_V0[] = {
    PackField(PACK_FIELD_DWORD, "token"),       PackField(PACK_FIELD_WSTRING, "displayName"),
    PackField(PACK_FIELD_FLOAT4, "defaultValue"), PackField(FLAG_WORD, "flags"),
    PackField(PACK_FIELD_FLOAT4, "minValue"),    PackField(PACK_FIELD_FLOAT4, "maxValue"),
    PackFieldEnd("TmatToolConstantV0", 60),
};
constexpr PackFieldDef TOOL_CONSTANT_V1[] = {
    PackField(PACK_FIELD_DWORD, "token"),       PackField(PACK_FIELD_WSTRING, "displayName"),
    PackField(PACK_FIELD_FLOAT4, "defaultValue"), PackField(FLAG_WORD, "flags"),
    PackField(PACK_FIELD_FLOAT4, "minValue"),    PackField(PACK_FIELD_FLOAT4, "maxValue"),
    PackFieldEnd("TmatToolConstantV1", 60),
};
constexpr PackFieldDef TOOL_CONSTANT_V2[] = {
    PackField(PACK_FIELD_DWORD, "token"),       PackField(PACK_FIELD_WSTRING, "displayName"),
    PackField(PACK_FIELD_FLOAT4, "defaultValue"), PackField(FLAG_WORD, "flags"),
    PackField(PACK_FIELD_FLOAT4, "minValue"),    PackField(PACK_FIELD_FLOAT4, "maxValue"),
    PackFieldEnd("TmatToolConstant", 60),
};
// Differs from version 2 in the field type of the token alone; the layout and the 60 bytes stay.
constexpr PackFieldDef TOOL_CONSTANT_V3[] = {
    PackField(FLAG_WORD, "token"),              PackField(PACK_FIELD_WSTRING, "displayName"),
    PackField(PACK_FIELD_FLOAT4, "defaultValue"), PackField(FLAG_WORD, "flags"),
    PackField(PACK_FIELD_FLOAT4, "minValue"),    PackField(PACK_FIELD_FLOAT4, "maxValue"),
    PackFieldEnd("TmatToolConstant", 60),
};

// Versions 0 to 2 differ in the record's name alone. An array takes 8 bytes in the file, so three
// 4-byte fields and two arrays make 28.
#define VL_TOOL_TEXTURE(name)                                                                                     \
    {PackField(PACK_FIELD_WSTRING, "texName"), PackField(PACK_FIELD_WSTRING, "texDefaultFile"),                  \
     PackField(FLAG_WORD, "flags"), PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),                 \
     PackFieldRef(PACK_FIELD_ARRAY, "texTransform", PACK_SCHEMA_DWORD), PackFieldEnd(name, 28)}
constexpr PackFieldDef TOOL_TEXTURE_V0[] = VL_TOOL_TEXTURE("TmatToolTextureV0");
constexpr PackFieldDef TOOL_TEXTURE_V1[] = VL_TOOL_TEXTURE("TmatToolTextureV1");
constexpr PackFieldDef TOOL_TEXTURE_V2[] = VL_TOOL_TEXTURE("TmatToolTexture");
#undef VL_TOOL_TEXTURE
// Without texTransform the record loses one array of 8 bytes: 28 becomes 20.
constexpr PackFieldDef TOOL_TEXTURE_V3[] = {
    PackField(PACK_FIELD_WSTRING, "texName"), PackField(PACK_FIELD_WSTRING, "texDefaultFile"),
    PackField(FLAG_WORD, "flags"), PackFieldRef(PACK_FIELD_ARRAY, "texGen", PACK_SCHEMA_DWORD),
    PackFieldEnd("TmatToolTexture", 20),
};

// Three 4-byte fields, two single bytes and two arrays of 8 make 30, with no padding after the
// bytes.
#define VL_TOOL_PARAMS(name, constant, texture)                                                                   \
    {PackField(PACK_FIELD_WSTRING, "description"), PackField(FLAG_WORD, "flags"),                                \
     PackField(PACK_FIELD_STRING, "text"), PackField(PACK_FIELD_BYTE, "texCoordCount"),                          \
     PackField(PACK_FIELD_BYTE, "texTransformCount"), PackFieldRef(PACK_FIELD_ARRAY, "constants", constant),     \
     PackFieldRef(PACK_FIELD_ARRAY, "textures", texture), PackFieldEnd(name, 30)}
constexpr PackFieldDef TOOL_PARAMS_V0[] = VL_TOOL_PARAMS("TmatToolParamsV0", TOOL_CONSTANT_V0, TOOL_TEXTURE_V0);
constexpr PackFieldDef TOOL_PARAMS_V1[] = VL_TOOL_PARAMS("TmatToolParamsV1", TOOL_CONSTANT_V1, TOOL_TEXTURE_V1);
constexpr PackFieldDef TOOL_PARAMS_V2[] = VL_TOOL_PARAMS("TmatToolParams", TOOL_CONSTANT_V2, TOOL_TEXTURE_V2);
#undef VL_TOOL_PARAMS
// The plain text (4 bytes) gives way to a count (4) and a byte array (8), so 30 becomes 38.
constexpr PackFieldDef TOOL_PARAMS_V3[] = {
    PackField(PACK_FIELD_WSTRING, "description"),
    PackField(FLAG_WORD, "flags"),
    PackField(PACK_FIELD_BYTE, "texCoordCount"),
    PackField(PACK_FIELD_BYTE, "texTransformCount"),
    PackField(PACK_FIELD_DWORD, "decompressedTextCount"),
    PackFieldRef(PACK_FIELD_ARRAY, "compressedText", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "constants", TOOL_CONSTANT_V3),
    PackFieldRef(PACK_FIELD_ARRAY, "textures", TOOL_TEXTURE_V3),
    PackFieldEnd("TmatToolParams", 38),
};

// The upgrade steps copy whole records through these two structs, so each must agree with its
// schema. Versions 0 and 1 need no struct of their own, as they share the layout of version 2.
PACK_SCHEMA_CHECK(TmatToolParamsV2, TOOL_PARAMS_V2);
PACK_SCHEMA_CHECK(TmatToolParams, TOOL_PARAMS_V3);

// Rewrites every texGen word of the textures (versions 0 to 2 share the
// texture layout).
void ForEachTexGen(void* newData, uint32_t (*rewrite)(uint32_t)) {
    // A local copy of the record is enough: its pointers still lead to the arrays of the new data,
    // so the words change in place and neither the parameters nor the textures are written back.
    // The copies by memcpy also allow for records and words at unaligned addresses.
    TmatToolParamsV2 params;
    std::memcpy(&params, newData, sizeof(params));
    for (uint32_t t = 0; t < params.textureCount; ++t) {
        TmatToolTextureV2 texture;
        std::memcpy(&texture, &params.textures[t], sizeof(texture));
        for (uint32_t i = 0; i < texture.texGenCount; ++i) {
            uint32_t word;
            std::memcpy(&word, &texture.texGen[i], sizeof(word));
            word = rewrite(word);
            std::memcpy(&texture.texGen[i], &word, sizeof(word));
        }
    }
}

// This step and the next work on newData alone, so the fields that the versions share must be
// filled in before they run.
void ToolUpgradeV1(void*, const void*, void* newData, CTempHeap*) { ForEachTexGen(newData, &TmatToolTexGenV1); }
void ToolUpgradeV2(void*, const void*, void* newData, CTempHeap*) { ForEachTexGen(newData, &TmatToolTexGenV2); }

// The source text goes compressed; a chunk without text has none.
void ToolUpgradeV3(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // The text has to come from the old record, because the new layout has no field for it.
    TmatToolParamsV2 from;
    std::memcpy(&from, oldData, sizeof(from));
    TmatToolParams to;
    std::memcpy(&to, newData, sizeof(to));
    // The length leaves out the terminating zero, so whoever unpacks the text must add it. A null
    // text counts as empty.
    const uint32_t length = from.text ? static_cast<uint32_t>(std::strlen(from.text)) : 0;
    to.decompressedTextCount = length;
    // Set before the test, so that a record without text ends up with a valid empty array.
    to.compressedTextCount = 0;
    to.compressedText = nullptr;
    if (length) {
        to.compressedText = static_cast<uint8_t*>(heap->Alloc(length));
        // The record is packed: the count goes through an aligned local.
        uint32_t compressed = 0;
        CmpCompress(to.compressedText, &compressed, from.text, length, nullptr, 0, 0);
        to.compressedTextCount = compressed;
    }
    // The fields not touched above go back as they came in, since the whole record was copied from
    // newData first.
    std::memcpy(newData, &to, sizeof(to));
}

// The index is the version, and the function of an entry leads from the version before it to its
// own; version 0 has nothing before it.
constexpr PackVersion TOOL_VERSIONS[] = {
    {TOOL_PARAMS_V0, nullptr, 0},
    {TOOL_PARAMS_V1, ToolUpgradeV1, 0},
    {TOOL_PARAMS_V2, ToolUpgradeV2, 0},
    {TOOL_PARAMS_V3, ToolUpgradeV3, 0},
};

}  // namespace

// Moves bits 4 to 6 up by one and leaves bit 4 clear, which makes room for a source field of five
// bits. For example 0x35 keeps 0x05, moves 0x30 to 0x60 and gives 0x65.
uint32_t TmatToolTexGenV1(uint32_t word) { return (word & ~0x70u) | ((word & 0x70u) << 1); }

// Expects the layout that TmatToolTexGenV1 leaves: the source in bits 0 to 4 and another field in
// bits 5 to 7, which passes unchanged.
uint32_t TmatToolTexGenV2(uint32_t word) {
    uint32_t source = word & 0x1F;
    // Mirrors the sources 15 to 31 within their own range: 15 becomes 31 and 31 becomes 15, so
    // 0x6F turns into 0x7F. A second run would undo the first, so a word must pass here exactly
    // once.
    if (source >= 15)
        source = 46 - source;
    return (word & 0xFFFFFF00u) | (((word >> 5) & 7) << 5) | (source & 0x1F);
}

const PackFilter& GrMaterialToolFilter() {
    // The 4 is the number of entries in TOOL_VERSIONS and must grow with it, as must the limit in
    // GrMaterialToolSchema. Static storage keeps the returned reference valid.
    static constexpr PackFilter FILTER = {TMAT_CHUNK_TOOL, 4, TOOL_VERSIONS};
    return FILTER;
}

const PackFieldDef* GrMaterialToolSchema(uint32_t version) {
    return version < 4 ? TOOL_VERSIONS[version].rootType : nullptr;
}
