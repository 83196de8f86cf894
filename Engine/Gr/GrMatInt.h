#pragma once
// The material module's id objects and the GRMT chunk of material files.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMaterialChunks.h"

class IPackFile;

struct GrTextureSetKey {
    uint32_t hash;
    uint32_t count;
    GrTexture* const* textures;
};

struct GrShaderKey {
    uint32_t hash;
    const void* file;
    uint32_t derivedFlags;
    uint32_t sortOrder;
};

constexpr uint32_t TMAT_CHUNK_GRMT = GrFourCc('G', 'R', 'M', 'T');
constexpr uint32_t TMAT_GRMT_VERSION = 6;

constexpr uint32_t TMAT_CHUNK_TOOL = GrFourCc('T', 'O', 'O', 'L');

// The TOOL chunk: versions 0 to 2 (texture-coordinate words with a 4-bit
// source until version 1, the source text in the clear) and version 3.
#pragma pack(push, 1)
struct TmatToolConstant {
    uint32_t token;
    char16_t* displayName;
    float defaultValue[4];
    uint32_t flags;
    float minValue[4];
    float maxValue[4];
};
struct TmatToolTextureV2 {
    char16_t* texName;
    char16_t* texDefaultFile;
    uint32_t flags;
    uint32_t texGenCount;
    uint32_t* texGen;
    uint32_t texTransformCount;
    uint32_t* texTransform;
};
struct TmatToolParamsV2 {
    char16_t* description;
    uint32_t flags;
    char* text;
    uint8_t texCoordCount;
    uint8_t texTransformCount;
    uint32_t constantCount;
    TmatToolConstant* constants;
    uint32_t textureCount;
    TmatToolTextureV2* textures;
};
struct TmatToolTexture {
    char16_t* texName;
    char16_t* texDefaultFile;
    uint32_t flags;
    uint32_t texGenCount;
    uint32_t* texGen;
};
struct TmatToolParams {
    char16_t* description;
    uint32_t flags;
    uint8_t texCoordCount;
    uint8_t texTransformCount;
    uint32_t decompressedTextCount;
    uint32_t compressedTextCount;
    uint8_t* compressedText;
    uint32_t constantCount;
    TmatToolConstant* constants;
    uint32_t textureCount;
    TmatToolTexture* textures;
};
#pragma pack(pop)

// The steps on one texGen word: version 1 moves the space code up one bit
// (the source code grows to 5 bits); version 2 renumbers the sources from 15
// up (x becomes 46 - x).
uint32_t TmatToolTexGenV1(uint32_t word);
uint32_t TmatToolTexGenV2(uint32_t word);
struct PackFilter;
const PackFilter& GrMaterialToolFilter();
const PackFieldDef* GrMaterialToolSchema(uint32_t version);

// The GRMT header of version 6 (21 bytes in the file).
#pragma pack(push, 1)
struct TmatGr {
    uint8_t texArrayRange;  // at most 8
    uint8_t texCount;
    uint8_t sortOrder;  // the file's, mapped to a sort order
    uint8_t sortTri;    // 1-3: material flag 0x800000, 0x1000000, 0x2000000
    uint8_t procAnim;   // 1-5: material flag 0x4, 0x2, 0x10, 0x20, 0x80000000
    uint32_t debugFlags;
    uint32_t flags;
    uint32_t texTokenCount;
    uint64_t* texTokens;  // the names of the texture slots
};
#pragma pack(pop)

class CGrTextureSet final : public GrIdObject {
public:
    uint32_t m_keyHash = 0;
    TArray<GrTexture*> m_textures;  // one reference held on each
    bool m_allReady = false;
    TArray<uint32_t> m_ids;
    TArray<CDxTexture*> m_deviceTextures;

    GrTextureSetKey Key() const;

private:
    friend struct MemAccess;
    CGrTextureSet() = default;
    ~CGrTextureSet() override;
};

class CGrMaterialFileLoader;

class CGrMaterialFile final : public GrIdObject {
public:
    TmatGr m_header = {};
    bool m_loaded = false;
    CGrMaterialFileLoader* m_loader = nullptr;  // one reference; null for memory data
    IPackFile* m_pack = nullptr;
    uint32_t m_crc = 0;
    bool m_fromMemory = false;
    TArray<uint8_t> m_image;  // memory files: the bytes the cache compares

private:
    friend struct MemAccess;
    CGrMaterialFile() = default;
    ~CGrMaterialFile() override;
};

class CGrMaterialShader final : public GrIdObject {
public:
    CGrMaterialFile* m_file = nullptr;
    uint32_t m_flags = 0;
    uint32_t m_sortOrder = 0;  // the creation sort order; 0: the file's
    uint32_t m_texArrayRange = 0;
    uint32_t m_timeStamp = 0;  // ms, when the last reference went
    bool m_pending = false;    // in the purge list
    GrShaderKey m_key = {};

private:
    friend struct MemAccess;
    friend void GrMaterialPurgeShaders(bool all);
    CGrMaterialShader() = default;
    ~CGrMaterialShader() override;
    void Destroy() override;
};

void GrMaterialResolve(GrMaterial* material);

// The GRMT schema of a version (0 to 6), for writers of test files.
const PackFieldDef* GrMaterialGrmtSchema(uint32_t version);
// A material file's image in the current version: the header and the
// Direct3D 9 chunk. False when nothing could be written.
bool GrMaterialWriteImage(const TmatGr& header, const TmatDx9Material& material, TArray<uint8_t>* image);
// GRMT in version 5, as the program's own material files are written.
#pragma pack(push, 1)
struct TmatGrmtV5 {
    uint8_t texArrayRange, texCount, texTransformRange, sortOrder, sortTri, procAnim;
    uint32_t debugFlags, flags, texType, textureMasks[4];
    uint32_t texTokenCount;
    uint64_t* texTokens;
};
#pragma pack(pop)

// DX9S before version 11: the version table with its steps, and the schema
// of each version (for writers of test files).
struct PackVersion;
const PackVersion* GrMaterialDx9Versions();
const PackFieldDef* GrMaterialDx9Schema(uint32_t version);
// The names version 9 gives to effect slots 0 to 11.
constexpr uint32_t GR_MAT_LEGACY_EFFECT_SLOTS = 12;
extern const uint64_t GR_MAT_LEGACY_EFFECT_TOKENS[GR_MAT_LEGACY_EFFECT_SLOTS];
// The version 9 step on one pass's effect pointers (the old ones tell null
// and repeated slots): names the kept effects and closes the gaps.
void GrMatNameLegacyEffects(void* const* oldSlots, void** slots, uint32_t* count);

// The built-in material files, written at start-up.
constexpr uint32_t GR_MAT_BUILTIN_FILES = 7;
void GrMaterialBuiltinsCreate();
void GrMaterialBuiltinsDestroy();
const TArray<uint8_t>& GrMaterialBuiltinImage(uint32_t index);
// The device benchmark's material file: eight noise textures, an effect per
// pass of the benchmark.
constexpr uint32_t GR_MAT_BENCHMARK_TEXTURES = 8;
// The effect tokens of the benchmark's two measured passes.
constexpr uint64_t GR_MAT_BENCHMARK_TOKEN_A = 0x000008A113723822ull;
constexpr uint64_t GR_MAT_BENCHMARK_TOKEN_B = 0x0000000000005581ull;
const TArray<uint8_t>& GrMaterialBenchmarkImage();

// Opens a TMAT image into the file and reads its header.
void GrMaterialParseFile(CGrMaterialFile* file, uint32_t bytes, const void* data);

// Loaders of material files by name (GrMatLoad.cpp).
CGrMaterialFileLoader* GrMaterialLoaderFind(const char16_t* name);
CGrMaterialFile* GrMaterialLoaderFile(const CGrMaterialFileLoader* loader);
// A pending loader, listed by name, with no reference yet.
CGrMaterialFileLoader* GrMaterialLoaderCreate(const char16_t* name, CGrMaterialFile* file, uint32_t priority);
bool GrMaterialLoaderAdvance(CGrMaterialFileLoader* loader, bool wait);
bool GrMaterialLoaderIsPending(const CGrMaterialFileLoader* loader);
const char16_t* GrMaterialLoaderName(const CGrMaterialFileLoader* loader);
void GrMaterialLoaderAddRef(CGrMaterialFileLoader* loader);
void GrMaterialLoaderRelease(CGrMaterialFileLoader* loader);
void GrMaterialLoaderDestroy(CGrMaterialFileLoader* loader);
void GrMaterialLoadersShutdown();
