#include "Vara/Main/MainWorldMaterial.h"

#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInt.h"
#include "Engine/Gr/GrMaterialChunks.h"

namespace {

constexpr unsigned MATERIAL_MAX_TEXTURES = 8;
constexpr unsigned MATERIAL_MAX_CONSTANTS = 32;
constexpr unsigned MATERIAL_MAX_TEXGEN = 14;
constexpr unsigned MATERIAL_MAX_SAMPLERS = MATERIAL_MAX_TEXTURES + MAIN_MATERIAL_MAX_GLOBALS;
// The device's texture stages a global sampler can read.
constexpr unsigned MATERIAL_GLOBAL_STAGES = 8;
// An effect index past the shaders: the device generates the vertex shader.
constexpr uint32_t MATERIAL_GENERATED_SHADER = 0xFFFFFFFF;
// Where the generator's parameter bits start in its key word.
constexpr uint32_t MATERIAL_VS_GEN_SHIFT = 17;

// Render states by their Direct3D numbers.
constexpr uint32_t RS_ZENABLE = 7, RS_ZWRITEENABLE = 14, RS_SRCBLEND = 19, RS_DESTBLEND = 20, RS_CULLMODE = 22,
                   RS_ALPHABLENDENABLE = 27;
constexpr uint32_t BLEND_ONE = 2, BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6;
constexpr uint32_t CULL_NONE = 1, CULL_CCW = 3;
// Sampler states: the address modes, then the three filters, linear (the
// mip filter point where the description asks for the nearer level).
constexpr uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6, SAMP_MIPFILTER = 7;
constexpr uint32_t ADDRESS_WRAP = 1, ADDRESS_CLAMP = 3, FILTER_POINT = 1, FILTER_LINEAR = 2;

struct ConstantMap {
    uint32_t registers[MATERIAL_MAX_CONSTANTS];
    uint32_t tokens[MATERIAL_MAX_CONSTANTS];
};

bool FillConstants(const MainShaderConstant* constants, unsigned count, ConstantMap* map) {
    if (count > MATERIAL_MAX_CONSTANTS)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!constants[i].registerCount || constants[i].registerCount > 4)
            return false;
        map->registers[i] = uint32_t{constants[i].registerCount} << 16 | constants[i].firstRegister;
        map->tokens[i] = constants[i].token;
    }
    return true;
}

}  // namespace

bool MainMaterialWriteImage(const MainMaterialDesc& desc, TArray<uint8_t>* image) {
    if (!desc.pixelShader || !desc.pixelWords || desc.textureCount > MATERIAL_MAX_TEXTURES ||
        desc.globalCount > MAIN_MATERIAL_MAX_GLOBALS || desc.texGenCount > MATERIAL_MAX_TEXGEN ||
        (!desc.vertexShader && !desc.texGenCount))
        return false;
    for (unsigned k = 0; k < desc.globalCount; ++k)
        if (desc.globalStages[k] >= MATERIAL_GLOBAL_STAGES)
            return false;
    ConstantMap vertexMap, pixelMap;
    if (!FillConstants(desc.vertexConstants, desc.vertexConstantCount, &vertexMap) ||
        !FillConstants(desc.pixelConstants, desc.pixelConstantCount, &pixelMap))
        return false;

    TmatGr header = {};
    header.texArrayRange = static_cast<uint8_t>(desc.textureCount);
    header.texCount = static_cast<uint8_t>(desc.textureCount);
    header.sortOrder = desc.sortOrder;
    header.flags = desc.flags;

    const uint32_t address = desc.clampTextures ? ADDRESS_CLAMP : ADDRESS_WRAP;
    uint32_t samplerState[6] = {1u << SAMP_ADDRESSU | 1u << SAMP_ADDRESSV | 1u << SAMP_MAGFILTER |
                                    1u << SAMP_MINFILTER | 1u << SAMP_MIPFILTER,
                                address, address, FILTER_LINEAR, FILTER_LINEAR,
                                desc.mipNearest ? FILTER_POINT : FILTER_LINEAR};
    uint32_t globalState[6] = {samplerState[0], ADDRESS_CLAMP, ADDRESS_CLAMP, FILTER_LINEAR, FILTER_LINEAR,
                               FILTER_LINEAR};
    TmatDx9Sampler samplers[MATERIAL_MAX_SAMPLERS];
    uint32_t samplerIndex[MATERIAL_MAX_SAMPLERS];
    const uint32_t samplerCount = desc.textureCount + desc.globalCount;
    for (uint32_t i = 0; i < desc.textureCount; ++i) {
        samplers[i] = {i, 6, samplerState, 0};
        samplerIndex[i] = i;
    }
    // A global sampler's texture index is the device stage it reads.
    for (uint32_t k = 0; k < desc.globalCount; ++k) {
        samplers[desc.textureCount + k] = {desc.globalStages[k], 6, globalState, 1};
        samplerIndex[desc.textureCount + k] = desc.textureCount + k;
    }

    // The render-state block: two mask words over the state numbers, then
    // the values of the set bits in order.
    uint32_t states[10] = {};
    uint32_t mask = 1u << RS_ZENABLE | 1u << RS_ZWRITEENABLE;
    if (desc.blend != MAIN_BLEND_NONE)
        mask |= 1u << RS_SRCBLEND | 1u << RS_DESTBLEND | 1u << RS_ALPHABLENDENABLE;
    // Culling is always set (a state the device has no default for).
    mask |= 1u << RS_CULLMODE;
    states[0] = mask;
    uint32_t count = 2;
    states[count++] = desc.noDepthTest ? 0 : 1;
    states[count++] = desc.depthWrite ? 1 : 0;
    if (desc.blend != MAIN_BLEND_NONE) {
        states[count++] = BLEND_SRCALPHA;
        states[count++] = desc.blend == MAIN_BLEND_ADD ? BLEND_ONE : BLEND_INVSRCALPHA;
    }
    states[count++] = desc.twoSided ? CULL_NONE : CULL_CCW;
    if (desc.blend != MAIN_BLEND_NONE)
        states[count++] = 1;

    TmatDx9Shader shaders[2];
    uint32_t shaderCount = 0;
    shaders[shaderCount++] = {desc.pixelWords,          const_cast<uint32_t*>(desc.pixelShader),
                              desc.pixelConstantCount,  pixelMap.registers,
                              desc.pixelConstantCount,  pixelMap.tokens,
                              static_cast<uint16_t>(desc.pixelWords / 3)};
    uint32_t vertexIndex = MATERIAL_GENERATED_SHADER;
    if (desc.vertexShader) {
        vertexIndex = shaderCount;
        shaders[shaderCount++] = {desc.vertexWords,          const_cast<uint32_t*>(desc.vertexShader),
                                  desc.vertexConstantCount,  vertexMap.registers,
                                  desc.vertexConstantCount,  vertexMap.tokens,
                                  static_cast<uint16_t>(desc.vertexWords / 3)};
    }
    uint32_t texGen[MATERIAL_MAX_TEXGEN];
    for (unsigned i = 0; i < desc.texGenCount; ++i)
        texGen[i] = desc.texGen[i];
    // The file holds the parameter bits above the word's light and wind
    // counts, as the device shifts them back into its key.
    TmatDx9Effect effect = {DX9_EFFECT_DEFAULT, count,  states,           samplerCount, samplerIndex, 0,
                            vertexIndex,        desc.vertexShader ? 0 : desc.texGenCount,
                            texGen,             desc.vsGenFlags >> MATERIAL_VS_GEN_SHIFT, 0};
    TmatDx9Effect* effects[1] = {&effect};
    TmatDx9Pass pass = {1, effects};
    // The first letter names the lowest quality the technique serves: all.
    TmatDx9Technique technique = {"l", 1, &pass, 0x200, 0x200};
    const TmatDx9Material material = {samplerCount, samplers, shaderCount, shaders, 1, &technique, 0};
    return GrMaterialWriteImage(header, material, image);
}

GrMaterial* MainMaterialCreate(const MainMaterialDesc& desc, GrTexture* const* textures, uint32_t flags,
                               uint32_t sortOrder) {
    TArray<uint8_t> image;
    if (!MainMaterialWriteImage(desc, &image))
        return nullptr;
    return GrMaterialCreate(image.Count(), image.Data(), desc.textureCount, textures, flags, sortOrder);
}
