#pragma once
// Shader objects: one per material shader id, made on first use from the
// material's DX9S chunk. An object chooses a technique for the device,
// registers the compiled shaders with the shader data registry and keeps for
// every pass the effects sorted by effect token, each with its cull mode,
// shader ids, generator flags and sampler blocks (with the anisotropy
// override folded in). A draw applies a pass by token, with a fall-back to a
// related token and then to the default token.
//
// The chunk is checked when the object is made: a technique whose blocks,
// sampler indices, shader indices or shader kinds do not hold together is
// refused, and the object is invalid (its draws are skipped).

#include <cstdint>

#include "Core/Collections/Array.h"

struct DxContext;
struct TmatDx9Material;

// Effect tokens known to the back end.
constexpr uint64_t DX9_EFFECT_DEFAULT = 0x000000000002CC22ull;
constexpr uint64_t DX9_EFFECT_TOKEN_1 = 0x005DE40A268A40A4ull;
constexpr uint64_t DX9_EFFECT_TOKEN_2 = 0x00000001481311ECull;
constexpr uint64_t DX9_EFFECT_TOKEN_3 = 0x02C26C0B64F711ECull;
constexpr uint64_t DX9_EFFECT_TOKEN_4 = 0x00001779028991ECull;
constexpr uint64_t DX9_EFFECT_TOKEN_5 = 0x00006584D816C9EEull;
constexpr uint64_t DX9_EFFECT_TOKEN_6 = 0x0914C6A8A883B1EEull;
constexpr uint64_t DX9_EFFECT_TOKEN_7 = 0x0051C59061370654ull;

// Material shader flags that choose the cull mode.
constexpr uint32_t DX9_SHADER_CULL_CCW = 0x4;
constexpr uint32_t DX9_SHADER_CULL_CW = 0x8;
constexpr uint32_t DX9_SHADER_CULL_NONE = 0x10;

// The material's chunk of a shader id (its root and its bytes) and the
// material shader's flags; false when the material file is not loaded. The
// material module installs it.
using Dx9ShaderChunkProc = bool (*)(uint32_t shaderId, const TmatDx9Material** chunk, uint32_t* bytes,
                                    uint32_t* shaderFlags);
void Dx9ShaderSetChunkProvider(Dx9ShaderChunkProc proc);
Dx9ShaderChunkProc Dx9ShaderGetChunkProvider();

// Whether a technique of a chunk (bytes from its root) holds together: every
// array inside the chunk, its render and sampler blocks, sampler and shader
// indices, shader kinds, register counts and texGen counts. Logs what does
// not (the chunk comes from a file).
bool Dx9ShaderTechniqueHolds(const TmatDx9Material& data, uint32_t bytes, uint32_t technique);

struct Dx9SamplerBinding {
    uint32_t usesBindTexture;
    uint32_t sampler;
    uint32_t textureIndex;
};

// What a pass hands the draw path.
struct Dx9PassResult {
    const TArray<uint32_t>* psConstMap;
    uint32_t bindingCount;
    const Dx9SamplerBinding* bindings;
    uint32_t useLegacyBindTextures;
    // The pass's sampler blocks: word 0 the slot count n, words 1 to n each
    // slot's block (its word index, or ~0 for none), then the blocks.
    const uint32_t* samplerStates;
    uint32_t texGenCount;
    const uint32_t* texGen;
    uint32_t passFlags;
    bool isLastPass;
};

class IDx9Shader {
public:
    virtual void Destroy() = 0;
    virtual bool ApplyPass(uint32_t pass, uint64_t token, uint32_t drawFlags, Dx9PassResult* out) = 0;
    virtual uint32_t GetPassCount() = 0;
    virtual uint32_t GetInstructionCount() = 0;
    // The vertex side of a pass: the precompiled data id (or none), the
    // generator flags, the texGen words and the version to generate.
    virtual bool GetVertexShaderInfo(uint32_t pass, uint64_t token, uint32_t* dataId, uint32_t* vsGenFlags,
                                     uint32_t* texGenCount, const uint32_t** texGen, uint32_t* vsVersion) = 0;
    virtual void Preload() = 0;
    virtual bool HasEffect(uint64_t token) = 0;
    virtual uint32_t UsesLegacyBindTextures() = 0;
    virtual bool IsValid() = 0;

protected:
    ~IDx9Shader() = default;
};

// The object of a shader id, made on first use; null while the device is
// lost or when the material has no usable technique.
IDx9Shader* Dx9ShaderGet(DxContext* context, uint32_t shaderId);
void Dx9ShaderRelease(DxContext* context, uint32_t shaderId);
uint32_t Dx9ShaderGetPassCount(DxContext* context, uint32_t shaderId);
uint32_t Dx9ShaderGetInstructionCount(DxContext* context, uint32_t shaderId);
void Dx9ShaderPreload(DxContext* context, uint32_t shaderId);
// 0 when the object has a usable technique, else 7.
uint32_t Dx9ShaderCheckValid(DxContext* context, uint32_t shaderId);
bool Dx9ShaderApplyPass(DxContext* context, uint32_t shaderId, uint32_t pass, uint64_t token, uint32_t drawFlags,
                        Dx9PassResult* out);

// The vertex side of a draw pass: the precompiled shader, or the generated
// one for the key built from the pass and the draw; the built-in constant
// registers (62 words, -1 where unused) for the draw path, and every token
// constant uploaded. False when no vertex shader can serve the pass: the
// draw path skips it.
struct Dx9VertexBind {
    uint32_t vertexFormat;
    uint32_t pointLights;  // at most DX_MAX_LIGHT_COUNT_POINT
    uint32_t spotLights;   // at most DX_MAX_LIGHT_COUNT_SPOT
    uint32_t pointWinds;
    uint32_t localCount;
    const uint32_t* localTokens;  // sorted
    const float (*localValues)[4];
    uint32_t texTransCount;
    uint32_t fileId;
};
bool Dx9ShaderBindVertexShader(DxContext* context, uint32_t shaderId, uint64_t token, uint32_t drawFlags,
                               uint32_t pass, const Dx9VertexBind& bind, uint32_t builtinRegs[62]);
// The generator key word of a draw: the pass's flags with the draw's, the
// rounded light and wind counts and the haze mode; vs_2_0 keys lose the
// vertex-texture flags.
uint32_t Dx9ShaderDrawKeyWord(const DxContext* context, uint32_t vsGenFlags, uint32_t drawFlags,
                              const Dx9VertexBind& bind, uint32_t vsVersion);
