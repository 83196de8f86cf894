#pragma once
// The vertex-shader generator: writes Direct3D 9 vertex shader tokens
// (vs_2_0 or vs_3_0) for a small key, with the constant map that tells the
// draw path where each constant lives.
//
// The key is the parameter word, the Direct3D-side vertex format code, up to
// 14 texture-coordinate generation words and the shader version. The
// parameter word packs:
//   bits 0-2    point winds (ground cover uses at most 4)
//   bits 3-7    point lights (at most 8 are used)
//   bits 8-10   spot lights (at most 5 are used)
//   bits 11-14  texture transforms
//   bits 15-16  haze mode 0-3
//   bits 17-31  the flags below
//
// A constant map is a list of word pairs: the constant (a built-in id below
// DX_CONST_COUNT or a token) and (register count << 16) | first register.

#include <cstdint>

#include "Core/Collections/Array.h"

// Flags of the parameter word (bit numbers of the word).
constexpr uint32_t VS_GEN_FIXED_W = 1u << 17;          // clip-space w rescaled to a constant
constexpr uint32_t VS_GEN_NO_PACKING = 1u << 18;       // every texGen entry gets a register of its own
constexpr uint32_t VS_GEN_SKY_DEPTH = 1u << 23;        // row 2 of the projection writes z and w
constexpr uint32_t VS_GEN_GROUND_COVER = 1u << 24;
constexpr uint32_t VS_GEN_VEGETATION = 1u << 25;
constexpr uint32_t VS_GEN_FRAME_FROM_NORMAL = 1u << 26;
constexpr uint32_t VS_GEN_GROUND_TEXTURE = 1u << 27;   // ground-cover height from vertex sampler s3
constexpr uint32_t VS_GEN_BILLBOARD = 1u << 28;        // camera-facing
constexpr uint32_t VS_GEN_BILLBOARD_UPRIGHT = 1u << 29;
constexpr uint32_t VS_GEN_INSTANCE_FADE = 1u << 30;
constexpr uint32_t VS_GEN_WAVE_FORM = 1u << 31;        // height from vertex sampler s2

// Vertex format bits the generator reads.
constexpr uint32_t VS_FVF_POSITION_MASK = 0x400E;
constexpr uint32_t VS_FVF_XYZB1 = 6;  // position with packed bone indices
constexpr uint32_t VS_FVF_NORMAL = 0x10;
constexpr uint32_t VS_FVF_DIFFUSE = 0x40;
constexpr uint32_t VS_FVF_TANGENT = 0x10000;
constexpr uint32_t VS_FVF_BITANGENT = 0x20000;
constexpr uint32_t VS_FVF_TANGENT_FRAME = 0x40000;  // frame stored as colours
constexpr uint32_t VS_FVF_BLENDWEIGHT_COLOR = 0x80000;
constexpr uint32_t VS_FVF_INSTANCE_TRANSFORM = 0x200000;
constexpr uint32_t VS_FVF_INSTANCE_COLOR = 0x400000;
// Texture-coordinate sets: float ones in bits 8-11, half-float ones in 24-27.
inline uint32_t VsFvfSetCount(uint32_t format) { return ((format >> 8) & 15) + ((format >> 24) & 15); }

// Built-in constant ids the generator places.
enum DxConstId : uint32_t {
    DX_CONST_VIEW = 1,
    DX_CONST_VIEW_PROJ = 2,
    DX_CONST_WORLD = 3,
    DX_CONST_WORLD_VIEW = 4,
    DX_CONST_WORLD_VIEW_PROJ = 5,
    DX_CONST_LIGHT = 7,
    DX_CONST_SUN_DIR = 27,
    DX_CONST_TEX_TRANSFORM = 29,
    DX_CONST_EYE_POS = 37,
    DX_CONST_INSTANCE_FADE = 38,
    DX_CONST_TEXGEN_VALUE = 39,
    DX_CONST_INSTANCE_FADE_ORIGIN = 40,
    DX_CONST_ANIM_TIME = 43,
    DX_CONST_ANIM_PARAMS = 44,
    DX_CONST_WIND_BASE = 45,
    DX_CONST_WIND_GUST = 46,
    DX_CONST_POINT_WIND = 47,
    DX_CONST_POINT_WIND_PARAMS = 51,
    DX_CONST_HAZE = 55,
};

// The texGen word.
constexpr uint32_t VS_TEXGEN_PLACEHOLDER = 0xFFFFFFFF;
constexpr uint32_t VS_TEXGEN_FOUR = 1u << 8;
constexpr uint32_t VS_TEXGEN_THREE = 1u << 9;
constexpr uint32_t VS_TEXGEN_SCREEN = 1u << 10;
constexpr uint32_t VS_TEXGEN_REFLECT = 1u << 13;
constexpr uint32_t VS_TEXGEN_EXTRA = 1u << 17;
constexpr uint32_t VS_TEXGEN_EYE_W = 1u << 19;
constexpr uint32_t VS_TEXGEN_DISTANCE_W = 1u << 20;
constexpr uint32_t VS_TEXGEN_HIGH_HALF = 1u << 29;
inline uint32_t VsTexGenSource(uint32_t word) { return word & 31; }
inline uint32_t VsTexGenSpace(uint32_t word) { return (word >> 5) & 7; }
constexpr uint32_t VS_TEXGEN_MAX = 14;

// The generator's output buffer: a key that needs more tokens gets no shader.
constexpr uint32_t VS_GEN_MAX_TOKENS = 2048;

// Writes the shader for the key into output and its constant map into
// constMap (both emptied first). The number of problems met; a key the
// generator cannot serve (too many inputs, temporaries or constants, a value
// used before it exists) counts as a problem and leaves output empty.
// boneCount is the device's bone-palette size; fileId only names the
// material in messages; vsVersion 0x300 selects vs_3_0, anything else vs_2_0.
uint32_t Dx9VsGenerate(TArray<uint32_t>* output, TArray<uint32_t>* constMap, uint32_t vsGenParams,
                       uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount,
                       uint32_t fileId, uint32_t vsVersion);

// The parameters as the shader-cache file stores them (7 bytes).
#pragma pack(push, 1)
struct PackVsGenParams {
    uint8_t pointWindCount;
    uint8_t lightPointCount;
    uint8_t lightSpotCount;
    uint8_t texTransCount;
    uint8_t hazeMode;  // written as a signed 2-bit value, read back masked with 3
    uint16_t flags;
};
#pragma pack(pop)
static_assert(sizeof(PackVsGenParams) == 7);

void VsGenParamsFromWord(uint32_t word, PackVsGenParams* params);
uint32_t VsGenParamsToWord(const PackVsGenParams& params);
// The parameter word of the cache file's first version.
void VsGenParamsFromWordV0(uint32_t word, PackVsGenParams* params);
