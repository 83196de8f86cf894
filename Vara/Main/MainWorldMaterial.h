#pragma once
// Material files made from shader tokens: a TMAT image (a GRMT header of
// the current version and a DX9S chunk) with one technique of one pass and
// one effect, its pixel shader and either its own vertex shader or one the
// device generates from texture-generation words, each shader's constant
// map (a register range per token), the textures on samplers 0 up, sampled
// linearly with mip maps and wrapped, and the render states of its blend,
// depth and culling. The world's built-in materials of sky, water and
// ground cover are made from the tokens their modules hand over, and the
// content generator writes the terrain's and the props' material files
// with the same writer.

#include <cstdint>

#include "Core/Collections/Array.h"

class GrMaterial;
class GrTexture;

// A shader constant: a token (or a device constant id's token) and the
// registers it fills.
struct MainShaderConstant {
    uint32_t token;
    uint16_t firstRegister;
    uint16_t registerCount;
};

enum MainMaterialBlend : uint32_t {
    MAIN_BLEND_NONE,
    MAIN_BLEND_ALPHA,  // source alpha over its inverse
    MAIN_BLEND_ADD,    // source alpha added
};

struct MainMaterialDesc {
    const uint32_t* pixelShader;
    unsigned pixelWords;
    // Null: the device generates the vertex shader from the texture
    // generation words and the parameter flags.
    const uint32_t* vertexShader;
    unsigned vertexWords;
    const uint32_t* texGen;
    unsigned texGenCount;
    uint32_t vsGenFlags;  // the generator's VS_GEN_* parameter bits (Dx9ShaderGen.h)
    const MainShaderConstant* vertexConstants;
    unsigned vertexConstantCount;
    const MainShaderConstant* pixelConstants;
    unsigned pixelConstantCount;
    unsigned textureCount;  // at most 8
    MainMaterialBlend blend;
    bool depthWrite;
    bool noDepthTest;  // drawn whatever lies in front of it
    bool twoSided;
    bool clampTextures;
    // The textures are filtered in the nearer of the two mip levels the
    // footprint falls between, not blended from both: half the texel reads.
    bool mipNearest;
    uint8_t sortOrder;
    uint32_t flags;  // the material flags of the header
    // Samplers that read what the device holds on a texture stage rather
    // than a texture of the material (the reflection cube the map binds to
    // stage 1): sampler register textureCount + k reads stage
    // globalStages[k], clamped and sampled linearly.
    unsigned globalCount;  // at most MAIN_MATERIAL_MAX_GLOBALS
    uint8_t globalStages[2];
};
constexpr unsigned MAIN_MATERIAL_MAX_GLOBALS = 2;

// The material flag (given when the material is made) whose draws take the
// frame's local lights: the device hands the ones that fit the draw to its
// vertex shader; and the texture-generation word of their sum, the diffuse
// light of those point and spot lights at the vertex (rgb, w 1; the vertex
// colour, or white, where the geometry has no normals).
constexpr uint32_t MAIN_MATERIAL_TAKES_LIGHTS = 0x400;
constexpr uint32_t MAIN_TEXGEN_LIGHT_SUM = 29;

// The file image; false when the description cannot be written (no pixel
// shader, too many textures or constants).
bool MainMaterialWriteImage(const MainMaterialDesc& desc, TArray<uint8_t>* image);

// The material of the image made from the description with its textures
// (one reference for the caller); null when it could not be made.
GrMaterial* MainMaterialCreate(const MainMaterialDesc& desc, GrTexture* const* textures, uint32_t flags,
                               uint32_t sortOrder);
