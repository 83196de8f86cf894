// The light accumulator's material files, written through the pack writer
// with a GRMT chunk in version 5 and a DX9S chunk in its current version.

#include "Engine/Gr/Scene/GrLightPrograms.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"
#include "Engine/Gr/Scene/GrLightBuffer.h"
#include "Engine/Gr/Scene/GrLightShaderData.h"
#include "Services/Packfile/Packfile.h"

namespace {

// How an effect blends into the accumulation target.
enum ProgramBlend : uint8_t { BLEND_NONE, BLEND_ADD, BLEND_DARKEN };

struct ProgramEffect {
    uint32_t low, high;  // the render state (Token64) that selects it
    uint8_t vertexShader, pixelShader;  // GR_LIGHT_SHADER_*
    ProgramBlend blend;
    uint8_t samplers = 0;  // samplers bound (the draw's textures); 0: every material texture
};

struct ProgramShape {
    uint32_t textureCount;
    uint32_t effectCount;
    const ProgramEffect* effects;
};

// One constant: its token and register (count 1 unless a matrix).
struct ProgramConst {
    uint32_t token;
    uint32_t reg;
};

constexpr uint32_t LIGHT_WORLD_VIEW_PROJ = 0;  // stands for the built-in matrix, 4 registers

constexpr ProgramConst LIGHT_PS_FRAME[] = {
    {0x3058C384, 0}, {0x30BAF97B, 1}, {0x311D2F72, 2}, {0x317F6569, 3}, {0xB9198626, 4},
};

struct ProgramConsts {
    uint32_t count;
    ProgramConst consts[14];
};

// The constants of every shader, by shader; the pixel shaders that read the
// scene add the frame's (LIGHT_PS_FRAME) to their own.
ProgramConsts ProgramConstants(uint32_t shader) {
    switch (shader) {
    case GR_LIGHT_SHADER_CLIP_VS: return {0, {}};
    case GR_LIGHT_SHADER_SCREEN_VS: return {1, {{LIGHT_WORLD_VIEW_PROJ, 0}}};
    case GR_LIGHT_SHADER_POINT_VS: return {2, {{LIGHT_WORLD_VIEW_PROJ, 0}, {0xCB3C6756, 4}}};
    case GR_LIGHT_SHADER_SPOT_VS:
        return {5, {{LIGHT_WORLD_VIEW_PROJ, 0}, {0xCB3C6D89, 4}, {0xC04F8E1A, 5}, {0xD168573B, 6}, {0x35B390E4, 7}}};
    case GR_LIGHT_SHADER_VOLUME_VS: return {3, {{LIGHT_WORLD_VIEW_PROJ, 0}, {0xEE4ECF46, 4}, {0x47E0670C, 5}}};
    case GR_LIGHT_SHADER_SUN_PS:
    case GR_LIGHT_SHADER_SUN_RAWZ_PS:
        return {7,
                {{0x4C47272B, 8}, {0x5989D4A6, 9}, {0xDB81F116, 10}, {0xA176387E, 11}, {0x7807744A, 12},
                 {0x894AF0B5, 13}, {0x42A1E67E, 14}}};
    case GR_LIGHT_SHADER_POINT_PS:
    case GR_LIGHT_SHADER_POINT_RAWZ_PS: return {3, {{0xCB3C6756, 8}, {0xC10FAEB4, 9}, {0x30257303, 10}}};
    case GR_LIGHT_SHADER_SPOT_PS:
    case GR_LIGHT_SHADER_SPOT_RAWZ_PS:
        return {7,
                {{0xCB3C6D89, 8}, {0xC04F8E1A, 9}, {0xC10FB4E7, 10}, {0xD5BE8CBF, 11}, {0x35037A3D, 12},
                 {0x3DD6536E, 13}, {0x46A92C9F, 14}}};
    case GR_LIGHT_SHADER_SPOT_SHADOW_PS:
    case GR_LIGHT_SHADER_SPOT_SHADOW_RAWZ_PS:
        return {12,
                {{0xCB3C6D89, 8}, {0xC04F8E1A, 9}, {0xC10FB4E7, 10}, {0xD5BE8CBF, 11}, {0x35037A3D, 12},
                 {0x3DD6536E, 13}, {0x46A92C9F, 14}, {0x348464BD, 15}, {0x3D573DEE, 16}, {0x462A171F, 17},
                 {0x4EFCF050, 18}, {0x368C09EC, 19}}};
    case GR_LIGHT_SHADER_VOLUME_PS:
    case GR_LIGHT_SHADER_VOLUME_RAWZ_PS:
        return {5, {{0xEE4ECF46, 8}, {0x47E0670C, 9}, {0x36B611A0, 10}, {0x337C8E42, 11}, {0x42A1E67E, 14}}};
    case GR_LIGHT_SHADER_COMBINED_PS:
        return {7,
                {{0xD0A5ADA3, 8}, {0x36FC136B, 9}, {0x3FCEEC9C, 10}, {0x48A1C5CD, 11}, {0x51749EFE, 12},
                 {0x5A47782F, 13}, {0x631A5160, 14}}};
    case GR_LIGHT_SHADER_PICKUP_PS: return {1, {{0xB9198626, 4}}};
    default: ASSERTMSG(false, "shader < GR_LIGHT_SHADERS"); return {0, {}};
    }
}

bool ProgramIsPixel(uint32_t shader) { return GR_LIGHT_SHADER_TABLE[shader].words[0] >> 16 == 0xFFFF; }

bool ProgramReadsScene(uint32_t shader) {
    return ProgramIsPixel(shader) && shader != GR_LIGHT_SHADER_COMBINED_PS && shader != GR_LIGHT_SHADER_PICKUP_PS;
}

// The RAWZ twin of a pixel shader that reads the scene's depth.
uint8_t ProgramRawz(uint8_t shader) {
    switch (shader) {
    case GR_LIGHT_SHADER_SUN_PS: return GR_LIGHT_SHADER_SUN_RAWZ_PS;
    case GR_LIGHT_SHADER_POINT_PS: return GR_LIGHT_SHADER_POINT_RAWZ_PS;
    case GR_LIGHT_SHADER_SPOT_PS: return GR_LIGHT_SHADER_SPOT_RAWZ_PS;
    case GR_LIGHT_SHADER_SPOT_SHADOW_PS: return GR_LIGHT_SHADER_SPOT_SHADOW_RAWZ_PS;
    case GR_LIGHT_SHADER_VOLUME_PS: return GR_LIGHT_SHADER_VOLUME_RAWZ_PS;
    default: return shader;
    }
}

constexpr uint8_t VS_CLIP = GR_LIGHT_SHADER_CLIP_VS, VS_SCREEN = GR_LIGHT_SHADER_SCREEN_VS,
                  VS_POINT = GR_LIGHT_SHADER_POINT_VS, VS_SPOT = GR_LIGHT_SHADER_SPOT_VS,
                  VS_VOLUME = GR_LIGHT_SHADER_VOLUME_VS;

// The render states of each pass (the accumulator's state tables) with the
// shape they draw: inside states a unit quad, outside ones the light's mesh.
constexpr ProgramEffect LIGHT_POINT_EFFECTS[] = {
    {0x01331081, 0, VS_SCREEN, GR_LIGHT_SHADER_POINT_PS, BLEND_ADD},
    {0x01330AB3, 0, VS_SCREEN, GR_LIGHT_SHADER_POINT_PS, BLEND_DARKEN},
    {0x1081, 0, VS_POINT, GR_LIGHT_SHADER_POINT_PS, BLEND_ADD},
    {0xAB3, 0, VS_POINT, GR_LIGHT_SHADER_POINT_PS, BLEND_DARKEN},
};
constexpr ProgramEffect LIGHT_SUN_EFFECTS[] = {
    {0xC6F2CC22, 0, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0x0002CC22, 0, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0xC23904AE, 0x0794811C, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0xC23904AE, 0x0014811C, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0x826904AE, 0x637C, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0x826904AE, 4, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0xC6F904AE, 0, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
    {0x000904AE, 0, VS_CLIP, GR_LIGHT_SHADER_SUN_PS, BLEND_ADD},
};
// A spot pass hands its shadow map as a fourth texture only when it has a
// shadow target: the unshadowed states bind three.
constexpr ProgramEffect LIGHT_SPOT_EFFECTS[] = {
    {0x4AE48E66, 0xB, VS_SCREEN, GR_LIGHT_SHADER_SPOT_PS, BLEND_ADD, 3},
    {0xC8144E66, 0xBB, VS_SCREEN, GR_LIGHT_SHADER_SPOT_SHADOW_PS, BLEND_ADD},
    {0x266, 0, VS_SCREEN, GR_LIGHT_SHADER_SPOT_PS, BLEND_ADD, 3},
    {0x9232CC22, 0x2D2B, VS_SPOT, GR_LIGHT_SHADER_SPOT_PS, BLEND_ADD, 3},
    {0x2EF20513, 0, VS_SPOT, GR_LIGHT_SHADER_SPOT_SHADOW_PS, BLEND_ADD},
    {0x2CC22, 0, VS_SPOT, GR_LIGHT_SHADER_SPOT_PS, BLEND_ADD, 3},
};
constexpr ProgramEffect LIGHT_VOLUME_EFFECTS[] = {
    {0xC6F2CC22, 0, VS_VOLUME, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x0002CC22, 0, VS_VOLUME, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x6132CC22, 0x000C6F19, VS_VOLUME, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x6132CC22, 0x19, VS_VOLUME, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x0031BE66, 0, VS_SCREEN, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x266, 0, VS_SCREEN, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0xC6584E66, 0x31B, VS_SCREEN, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
    {0x06584E66, 0, VS_SCREEN, GR_LIGHT_SHADER_VOLUME_PS, BLEND_ADD},
};
// The combined shadow and the pickup draw with the default state.
constexpr ProgramEffect LIGHT_COMBINED_EFFECTS[] = {{0x2CC22, 0, VS_SCREEN, GR_LIGHT_SHADER_COMBINED_PS, BLEND_NONE}};
constexpr ProgramEffect LIGHT_PICKUP_EFFECTS[] = {{0x2CC22, 0, VS_CLIP, GR_LIGHT_SHADER_PICKUP_PS, BLEND_NONE}};

template <size_t N>
constexpr ProgramShape ProgramOf(uint32_t textures, const ProgramEffect (&effects)[N]) {
    return {textures, static_cast<uint32_t>(N), effects};
}

// By accumulator material (GR_LIGHT_ACCUM_*).
constexpr ProgramShape LIGHT_PROGRAMS[GR_LIGHT_ACCUM_MATERIALS] = {
    ProgramOf(2, LIGHT_POINT_EFFECTS),  ProgramOf(2, LIGHT_POINT_EFFECTS),     ProgramOf(4, LIGHT_SUN_EFFECTS),
    ProgramOf(4, LIGHT_SPOT_EFFECTS),   ProgramOf(7, LIGHT_VOLUME_EFFECTS),    ProgramOf(2, LIGHT_COMBINED_EFFECTS),
    ProgramOf(1, LIGHT_PICKUP_EFFECTS),
};

// Render-state blocks (two mask words for states 0-63, then the values):
// source blend (19), destination blend (20), alpha blending (27).
constexpr uint32_t LIGHT_BLEND_MASK = 1u << 19 | 1u << 20 | 1u << 27;
constexpr uint32_t LIGHT_BLOCK_NONE[2] = {0, 0};
constexpr uint32_t LIGHT_BLOCK_ADD[5] = {LIGHT_BLEND_MASK, 0, 2, 2, 1};     // one, one
constexpr uint32_t LIGHT_BLOCK_DARKEN[5] = {LIGHT_BLEND_MASK, 0, 1, 4, 1};  // zero, inverse source colour
// Sampler block: clamped addressing (states 1 and 2); point filtering is
// the default.
constexpr uint32_t LIGHT_SAMPLER_CLAMP[3] = {1u << 1 | 1u << 2, 3, 3};

struct ProgramImages {
    TArray<uint8_t> files[GR_LIGHT_PROGRAMS];
};
ProgramImages* s_programImages = nullptr;

// The program's materials and set: 0-5 the passes, 6-11 their RAWZ twins,
// 12 the pickup.
uint32_t ProgramMaterial(uint32_t program) {
    return program == GR_LIGHT_PROGRAMS - 1 ? GR_LIGHT_ACCUM_PICKUP : program % GR_LIGHT_ACCUM_PICKUP;
}

// A compiled shader with its constant map, in arrays that outlive the write.
struct ProgramShaderData {
    TArray<uint32_t> registers, tokens;
};

void ProgramFillShader(uint32_t shader, ProgramShaderData* data, TmatDx9Shader* out) {
    const ProgramConsts own = ProgramConstants(shader);
    auto add = [&](const ProgramConst& c) {
        const bool matrix = c.token == LIGHT_WORLD_VIEW_PROJ;
        data->registers.Add((matrix ? 4u : 1u) << 16 | c.reg);
        data->tokens.Add(matrix ? Dx9ShaderConstIdToToken(DX_CONST_WORLD_VIEW_PROJ) : c.token);
    };
    if (ProgramReadsScene(shader))
        for (const ProgramConst& c : LIGHT_PS_FRAME)
            add(c);
    for (uint32_t i = 0; i < own.count; ++i)
        add(own.consts[i]);
    const D3d9BuiltinEntry& entry = GR_LIGHT_SHADER_TABLE[shader];
    *out = {entry.count,           const_cast<uint32_t*>(entry.words), data->registers.Count(), data->registers.Data(),
            data->tokens.Count(), data->tokens.Data(),                 0};
}

void ProgramWrite(uint32_t program, TArray<uint8_t>* image) {
    const ProgramShape& def = LIGHT_PROGRAMS[ProgramMaterial(program)];
    const bool rawz = program >= GR_LIGHT_ACCUM_PICKUP && program < GR_LIGHT_PROGRAMS - 1;

    TmatGrmtV5 header = {};
    header.texArrayRange = static_cast<uint8_t>(def.textureCount);
    header.texCount = static_cast<uint8_t>(def.textureCount);

    TmatDx9Sampler samplers[8];
    // Each effect its own slot list: an array shared by address between
    // effects of different counts does not survive the pack writer.
    uint32_t samplerIndex[8][8];
    for (uint32_t i = 0; i < def.textureCount; ++i) {
        samplers[i] = {i, 3, const_cast<uint32_t*>(LIGHT_SAMPLER_CLAMP), 0};
        for (uint32_t e = 0; e < 8; ++e)
            samplerIndex[e][i] = i;
    }
    // The shaders the effects name, each once.
    uint8_t used[GR_LIGHT_SHADERS];
    uint32_t usedCount = 0;
    auto use = [&](uint8_t shader) {
        for (uint32_t i = 0; i < usedCount; ++i)
            if (used[i] == shader)
                return i;
        used[usedCount] = shader;
        return usedCount++;
    };
    TmatDx9Effect effects[8];
    TmatDx9Effect* effectPointers[8];
    for (uint32_t e = 0; e < def.effectCount; ++e) {
        const ProgramEffect& d = def.effects[e];
        const uint32_t* block = d.blend == BLEND_ADD      ? LIGHT_BLOCK_ADD
                                : d.blend == BLEND_DARKEN ? LIGHT_BLOCK_DARKEN
                                                          : LIGHT_BLOCK_NONE;
        const uint32_t blockWords = d.blend == BLEND_NONE ? 2 : 5;
        const uint32_t ps = use(rawz ? ProgramRawz(d.pixelShader) : d.pixelShader);
        const uint32_t vs = use(d.vertexShader);
        effects[e] = {static_cast<uint64_t>(d.high) << 32 | d.low,
                      blockWords,
                      const_cast<uint32_t*>(block),
                      d.samplers ? d.samplers : def.textureCount,
                      samplerIndex[e],
                      ps,
                      vs,
                      0,
                      nullptr,
                      0,
                      0};
        effectPointers[e] = &effects[e];
    }
    ProgramShaderData data[GR_LIGHT_SHADERS];
    TmatDx9Shader shaders[GR_LIGHT_SHADERS];
    for (uint32_t i = 0; i < usedCount; ++i)
        ProgramFillShader(used[i], &data[i], &shaders[i]);
    TmatDx9Pass pass = {def.effectCount, effectPointers};
    TmatDx9Technique technique = {"h", 1, &pass, 0x300, 0x300};
    const TmatDx9Material material = {def.textureCount, samplers, usedCount, shaders, 1, &technique, 0};

    IPackFile* pack = PackFileCreateEmpty(TMAT_FILE_TYPE);
    pack->WriteChunk(TMAT_CHUNK_GRMT, 5, GrMaterialGrmtSchema(5), &header);
    pack->WriteChunk(TMAT_CHUNK_DX9S, TMAT_DX9S_VERSION, TMAT_DX9_MATERIAL_V11, &material);
    pack->WriteToBuffer(image, PACK_BITNESS_DEFAULT);
    pack->Release();
}

void ProgramImagesDestroy() {
    MemDelete(s_programImages);
    s_programImages = nullptr;
}

}  // namespace

uint32_t GrLightProgramIndex(uint32_t material, bool rawz) {
    ASSERTMSG(material < GR_LIGHT_ACCUM_MATERIALS, "material < GR_LIGHT_ACCUM_MATERIALS");
    if (material == GR_LIGHT_ACCUM_PICKUP)
        return GR_LIGHT_PROGRAMS - 1;
    return material + (rawz ? uint32_t{GR_LIGHT_ACCUM_PICKUP} : 0u);
}

const TArray<uint8_t>& GrLightProgramImage(uint32_t program) {
    ASSERTMSG(s_programImages && program < GR_LIGHT_PROGRAMS, "s_programImages && program < GR_LIGHT_PROGRAMS");
    return s_programImages->files[program];
}

uint32_t GrLightProgramTextureCount(uint32_t program) {
    ASSERTMSG(program < GR_LIGHT_PROGRAMS, "program < GR_LIGHT_PROGRAMS");
    return LIGHT_PROGRAMS[ProgramMaterial(program)].textureCount;
}

void GrLightProgramsStartup() {
    if (s_programImages)
        return;
    s_programImages = MemNew<ProgramImages>(MemCategoryGetGrLight());
    for (uint32_t i = 0; i < GR_LIGHT_PROGRAMS; ++i)
        ProgramWrite(i, &s_programImages->files[i]);
    StartupRegisterExit(&ProgramImagesDestroy);
}
