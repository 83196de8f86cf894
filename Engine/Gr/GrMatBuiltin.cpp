// The built-in material files: one for GrMaterialCreateBuiltin and six
// variants for GrMaterialCreateFromTexture, each a single-texture effect,
// and the device benchmark's eight-texture material.
// Most draw texture 0 times the vertex colour. The image variant (bit 0,
// the one for text models and interface images) draws texture 0 times the
// model's colour and blends by its alpha: text models and image quads carry
// no vertex colour (a glyph page's texels hold the text's colour already),
// and the model colour is where the interface puts a model's opacity. They
// are written at start-up through the pack writer with a GRMT chunk in
// version 5 and a DX9S chunk in version 10, so that creating a material
// from them runs the same upgrades as old files do.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMatBuiltinData.h"
#include "Engine/Gr/GrMatInt.h"
#include "Services/Packfile/Packfile.h"

namespace {

#pragma pack(push, 1)
struct Words {
    uint32_t count;
    uint32_t* words;
};
struct SamplerV10 {
    uint32_t textureIndex;
    Words state;
};
struct EffectV10 {
    uint64_t token;
    Words renderStates, samplerIndex;
    uint32_t pixelShader, vertexShader;
    Words texGen, texTransform;
    uint32_t vsGenFlags, passFlags;
};
struct PassV10 {
    uint32_t effectCount;
    EffectV10** effects;
};
struct TechniqueV10 {
    const char* name;
    uint32_t passCount;
    PassV10* passes;
    uint16_t maxPsVersion, maxVsVersion;
};
struct MaterialV10 {
    uint32_t samplerCount;
    SamplerV10* samplers;
    uint32_t shaderCount;
    TmatDx9Shader* shaders;
    uint32_t techniqueCount;
    TechniqueV10* techniques;
};
#pragma pack(pop)

// Where the effect's colour comes from: the vertex colour, the model's own
// colour (the per-draw material colour) with alpha blending, or the vertex
// colour with alpha blending.
enum class BuiltinColor : uint8_t { VERTEX, MODEL_BLENDED, VERTEX_BLENDED };

struct BuiltinFile {
    uint8_t sortOrder;
    uint32_t flags;
    BuiltinColor color;
};
// GrMaterialCreateBuiltin's file, then the variants of GrMaterialCreateFromTexture:
// none of bits 0-3, bit 0, bit 1, bit 2, bits 1 and 2, bit 3.
constexpr BuiltinFile BUILTIN_FILES[GR_MAT_BUILTIN_FILES] = {
    {1, 0x40, BuiltinColor::VERTEX},  {8, 0x940, BuiltinColor::VERTEX}, {8, 0x940, BuiltinColor::MODEL_BLENDED},
    {8, 0x942, BuiltinColor::VERTEX}, {8, 0x950, BuiltinColor::VERTEX}, {8, 0x952, BuiltinColor::VERTEX},
    {8, 0x940, BuiltinColor::VERTEX_BLENDED},
};
// Texture-generation sources of the colour output.
constexpr uint32_t TEXGEN_MODEL_COLOR = 16;
constexpr uint32_t TEXGEN_VERTEX_COLOR = 25;
// Render states (D3D numbering, two mask words then the values of the set
// bits in order): source alpha over its inverse, blending on.
constexpr uint32_t RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_ALPHABLENDENABLE = 27;
constexpr uint32_t BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6;

struct Images {
    TArray<uint8_t> files[GR_MAT_BUILTIN_FILES];
    TArray<uint8_t> benchmark;
    GrTexture* white = nullptr;  // one reference held
};
Images* s_images = nullptr;

// One texture with its sampler, drawn by the single effect.
void WriteBuiltin(const BuiltinFile& file, TArray<uint8_t>* image) {
    TmatGrmtV5 header = {};
    header.texArrayRange = 1;
    header.texCount = 1;
    header.sortOrder = file.sortOrder;
    header.flags = file.flags;

    uint32_t noStates[2] = {0, 0};
    uint32_t blendStates[5] = {1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE, 0, BLEND_SRCALPHA,
                               BLEND_INVSRCALPHA, 1};
    const bool model = file.color == BuiltinColor::MODEL_BLENDED;
    const bool blended = model || file.color == BuiltinColor::VERTEX_BLENDED;
    uint32_t samplerState[1] = {0};
    uint32_t samplerIndex[1] = {0};
    SamplerV10 samplers[1] = {{0, {1, samplerState}}};
    // Texture set 0 to the first coordinates, the colour to the first
    // colour output.
    uint32_t texGen[2] = {0, (model ? TEXGEN_MODEL_COLOR : TEXGEN_VERTEX_COLOR) | VS_TEXGEN_EXTRA};
    const TmatDx9Shader shader = {GR_MAT_BUILTIN_TABLE[GR_MAT_BUILTIN_MATERIAL_TEXTURE_PS].count,
                                  const_cast<uint32_t*>(GR_MAT_BUILTIN_TABLE[GR_MAT_BUILTIN_MATERIAL_TEXTURE_PS].words),
                                  0, nullptr, 0, nullptr, 3};
    const Words states = blended ? Words{5, blendStates} : Words{2, noStates};
    EffectV10 effect = {DX9_EFFECT_DEFAULT, states, {1, samplerIndex}, 0, 1, {2, texGen}, {0, nullptr}, 0, 0};
    EffectV10* effects[1] = {&effect};
    PassV10 pass = {1, effects};
    TechniqueV10 technique = {"l", 1, &pass, 0x200, 0x200};
    const MaterialV10 material = {1, samplers, 1, const_cast<TmatDx9Shader*>(&shader), 1, &technique};

    IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
    pack->WriteChunk(TMAT_CHUNK_GRMT, 5, GrMaterialGrmtSchema(5), &header);
    pack->WriteChunk(TMAT_CHUNK_DX9S, 10, GrMaterialDx9Schema(10), &material);
    pack->WriteToBuffer(image, PACK_BITNESS_DEFAULT);
    pack->Release();
}

constexpr uint32_t BENCHMARK_EFFECTS = 3;

TmatDx9Shader BuiltinShader(uint32_t index, uint16_t instructions) {
    return {GR_MAT_BUILTIN_TABLE[index].count, const_cast<uint32_t*>(GR_MAT_BUILTIN_TABLE[index].words), 0, nullptr,
            0, nullptr, instructions};
}

// The device benchmark's material: eight noise textures and one effect for
// each of its three passes. The default effect (the pass that tells whether
// the device is worth measuring) fills with the first texture; the first
// measured pass reads all eight at the quad's coordinates, the second reads
// them in dependent rounds, each at the coordinates the previous noise gave,
// so that its reads land at random across the textures.
void WriteBenchmark(TArray<uint8_t>* image) {
    TmatGrmtV5 header = {};
    header.texArrayRange = GR_MAT_BENCHMARK_TEXTURES;
    header.texCount = GR_MAT_BENCHMARK_TEXTURES;
    header.sortOrder = BUILTIN_FILES[0].sortOrder;
    header.flags = BUILTIN_FILES[0].flags;

    uint32_t samplerState[1] = {0};
    SamplerV10 samplers[GR_MAT_BENCHMARK_TEXTURES];
    for (uint32_t i = 0; i < GR_MAT_BENCHMARK_TEXTURES; ++i)
        samplers[i] = {i, {1, samplerState}};
    TmatDx9Shader shaders[BENCHMARK_EFFECTS] = {BuiltinShader(GR_MAT_BUILTIN_NOISE_FILL_PS, 2),
                                                BuiltinShader(GR_MAT_BUILTIN_NOISE_SUM_PS, 18),
                                                BuiltinShader(GR_MAT_BUILTIN_NOISE_CHAIN_PS, 15)};
    constexpr uint64_t TOKENS[BENCHMARK_EFFECTS] = {DX9_EFFECT_DEFAULT, GR_MAT_BENCHMARK_TOKEN_A,
                                                    GR_MAT_BENCHMARK_TOKEN_B};
    // Every effect has arrays of its own: the pack writer stores an array
    // once, with the count of its first use.
    uint32_t noStates[BENCHMARK_EFFECTS][2] = {};
    uint32_t samplerIndex[BENCHMARK_EFFECTS][GR_MAT_BENCHMARK_TEXTURES];
    uint32_t texGen[BENCHMARK_EFFECTS][1] = {};
    EffectV10 effects[BENCHMARK_EFFECTS];
    EffectV10* effectList[BENCHMARK_EFFECTS];
    for (uint32_t e = 0; e < BENCHMARK_EFFECTS; ++e) {
        for (uint32_t i = 0; i < GR_MAT_BENCHMARK_TEXTURES; ++i)
            samplerIndex[e][i] = i;
        // The first pass fills with texture 0; the measured ones bind all eight.
        const uint32_t bound = e == 0 ? 1 : GR_MAT_BENCHMARK_TEXTURES;
        effects[e] = {TOKENS[e], {2, noStates[e]}, {bound, samplerIndex[e]}, e, BENCHMARK_EFFECTS,
                      {1, texGen[e]}, {0, nullptr}, 0, 0};
        effectList[e] = &effects[e];
    }
    PassV10 pass = {BENCHMARK_EFFECTS, effectList};
    TechniqueV10 technique = {"l", 1, &pass, 0x200, 0x200};
    const MaterialV10 material = {GR_MAT_BENCHMARK_TEXTURES, samplers, BENCHMARK_EFFECTS, shaders, 1, &technique};

    IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
    pack->WriteChunk(TMAT_CHUNK_GRMT, 5, GrMaterialGrmtSchema(5), &header);
    pack->WriteChunk(TMAT_CHUNK_DX9S, 10, GrMaterialDx9Schema(10), &material);
    pack->WriteToBuffer(image, PACK_BITNESS_DEFAULT);
    pack->Release();
}

}  // namespace

void GrMaterialBuiltinsCreate() {
    if (s_images)
        return;
    s_images = MemNew<Images>(MemCategoryGetGrMaterial());
    for (uint32_t i = 0; i < GR_MAT_BUILTIN_FILES; ++i)
        WriteBuiltin(BUILTIN_FILES[i], &s_images->files[i]);
    WriteBenchmark(&s_images->benchmark);
}

const TArray<uint8_t>& GrMaterialBenchmarkImage() {
    ASSERTMSG(s_images, "s_images");
    return s_images->benchmark;
}

void GrMaterialBuiltinsDestroy() {
    if (s_images && s_images->white)
        s_images->white->Release();
    MemDelete(s_images);
    s_images = nullptr;
}

const TArray<uint8_t>& GrMaterialBuiltinImage(uint32_t index) {
    ASSERTMSG(s_images && index < GR_MAT_BUILTIN_FILES, "s_images && index < GR_MAT_BUILTIN_FILES");
    return s_images->files[index];
}

GrMaterial* GrMaterialCreateBuiltin(GrTexture* texture, uint32_t flags, uint32_t sortOrder) {
    ASSERTMSG(texture, "texture");
    const TArray<uint8_t>& image = GrMaterialBuiltinImage(0);
    return GrMaterialCreate(image.Count(), image.Data(), 1, &texture, flags, sortOrder);
}

GrMaterial* GrMaterialCreateFromTexture(GrTexture* texture, uint32_t variant, uint32_t flags, uint32_t sortOrder) {
    return GrMaterialCreateFromTextureInCategory(texture, variant, flags, sortOrder, MemCategoryGetGrMaterial());
}

// The texture builder chooses the white texture's category itself; the
// category is taken for the callers that name one.
GrMaterial* GrMaterialCreateFromTextureInCategory(GrTexture* texture, uint32_t variant, uint32_t flags,
                                                  uint32_t sortOrder, int category) {
    (void)category;
    ASSERTMSG(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    if (!texture) {
        // The white texture of the texture builder stands in, made once.
        if (!s_images->white) {
            const auto build = GrDeviceGetSceneHooks().buildColorTexture;
            ASSERTMSG(build, "GrBuildColorTexture");
            s_images->white = build ? build(0xFFFFFFFF) : nullptr;
        }
        texture = s_images->white;
    }
    ASSERTMSG(texture, "texture");
    uint32_t file = 1;
    if (variant & GR_MAT_VARIANT_VERTEX_BLENDED)
        file = 6;
    else if ((variant & 0x6) == 0x6)
        file = 5;
    else if (variant & 0x4)
        file = 4;
    else if (variant & 0x2)
        file = 3;
    else if (variant & 0x1)
        file = 2;
    const TArray<uint8_t>& image = GrMaterialBuiltinImage(file);
    return GrMaterialCreate(image.Count(), image.Data(), 1, &texture, flags, sortOrder);
}
