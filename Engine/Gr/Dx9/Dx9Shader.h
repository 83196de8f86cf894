#pragma once
// Shader state of the Direct3D 9 device context: the caches through which
// every render, sampler and texture-stage state reaches the device (written
// as state blocks), the process-wide table of global shader constants with
// the tokens of the built-in constants, the device's own shaders and the
// state set-ups of its utility passes (depth copy, lines, depth-only
// triangles, the fixed-function overlay), and the global textures.
//
// A state block is an array of 32-bit words: one mask word per 32 states
// (two for render states, states 0-63; one for sampler and stage states),
// then one value per set mask bit in ascending bit order. A state missing
// from a block returns to its default; a state without a default keeps its
// value once a block has carried it.
//
// Everything here runs on the thread that executes commands.

#include <cstdint>

struct DxContext;

constexpr uint32_t SHADER_RS_COUNT = 64;
constexpr uint32_t SHADER_SAMPLER_STATE_COUNT = 32;
constexpr uint32_t SHADER_TSS_COUNT = 32;
constexpr uint32_t SHADER_STAGES = 8;
// A state without a default.
constexpr uint32_t SHADER_NODEF = 0xFFFFFFFF;

// Vertex constants: ids below DX_CONST_COUNT are built in (the draw path
// computes them), the others are tokens looked up by value. The bone
// palette starts at c61; the shadow keeps c0-c60.
constexpr uint32_t DX_CONST_COUNT = 62;
constexpr uint32_t DX_CONST_BONES = 61;
constexpr uint32_t DX_CONST_POSITION_W = 0x04000000;
constexpr uint32_t SHADER_VS_SHADOW_REGS = 61;
constexpr uint32_t SHADER_PS_SHADOW_REGS = 32;
constexpr uint32_t SHADER_MAX_VS_CONST = 256;
constexpr uint32_t DX_MAX_LIGHT_COUNT_POINT = 8;
constexpr uint32_t DX_MAX_LIGHT_COUNT_SPOT = 5;

// The seven global texture slots and the sampler each binds to.
constexpr uint32_t SHADER_GLOBAL_TEXTURE_SLOTS = 7;

// The default of a state (SHADER_NODEF for none).
uint32_t Dx9ShaderRenderStateDefault(uint32_t state);
uint32_t Dx9ShaderSamplerStateDefault(uint32_t state);
uint32_t Dx9ShaderStageStateDefault(uint32_t stage, uint32_t state);

// Applies a block relative to the block applied before it on the same
// target: states the new block drops return to their defaults (sent only
// when the cached value differs), states it carries are sent when the
// previous block did not carry them or their cached value differs.
void Dx9ShaderSetRenderStates(DxContext* context, uint32_t count, const uint32_t* block);
void Dx9ShaderSetSamplerStates(DxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block);
void Dx9ShaderSetStageStates(DxContext* context, uint32_t stage, uint32_t count, const uint32_t* block);
// A pass's sampler blocks (word 0 the slot count n, words 1 to n each slot's
// block index or ~0, then the blocks) onto samplers 0 to n - 1. Re-applied
// (again true), every state a block carries is sent whatever the caches
// say: binding textures may have changed sampler state behind them.
void Dx9ShaderApplySamplerBlocks(DxContext* context, const uint32_t* samplerStates, bool again);

// The single-state caches shared with the draw path: each sends its state
// only when it differs from the cached value.
void Dx9ShaderSetDepthEnable(DxContext* context, uint32_t value);
void Dx9ShaderSetDepthWrite(DxContext* context, uint32_t value);
void Dx9ShaderSetColorWrite(DxContext* context, uint32_t value);
void Dx9ShaderSetCullMode(DxContext* context, uint32_t value);
void Dx9ShaderSetPixelShader(DxContext* context, class IDirect3DPixelShader9* shader);
void Dx9ShaderSetVertexShader(DxContext* context, class IDirect3DVertexShader9* shader);

// After the device's creation and every reset: the state caches start over,
// every defined default is sent, the constant shadows are uploaded and the
// device's own shaders are created. Shutdown comes before a reset or the
// release of the device.
void Dx9ShaderInit(DxContext* context);
void Dx9ShaderShutdown(DxContext* context);

// ---- Global constants -----------------------------------------------------------------

struct Dx9ShaderConstant {
    uint32_t token;
    float value[4];
};

// Inserts or overwrites the record of token (the set-shader-constant
// command).
void Dx9ShaderSetGlobalConstant(uint32_t token, const float value[4]);
// The records, sorted by token (unsigned).
void Dx9ShaderGetGlobalConstants(uint32_t* count, const Dx9ShaderConstant** first);
// The value of token: the draw's local tokens (sorted), then the global
// records, else a zero vector.
const float* Dx9ShaderFindConstant(uint32_t token, uint32_t localCount, const uint32_t* localTokens,
                                   const float (*localValues)[4], uint32_t globalCount,
                                   const Dx9ShaderConstant* globalRecords);

// Tokens of the built-in constants: a token maps to its id only when
// (token - 0x30000000) mod 23 is 6 or 17 and the table names it; any other
// token comes back unchanged.
uint32_t Dx9ShaderTokenToConstId(uint32_t token);
// The token of a built-in id, 0 when it has none.
uint32_t Dx9ShaderConstIdToToken(uint32_t id);
// Registers of a matrix constant as the draw path uploads it: 4 for ids 0,
// 2, 5 and 6, 3 for ids 1, 3 and 4, 1 for every other id.
uint32_t Dx9ShaderConstRegisterCount(uint32_t id);

// Rounds the light counts of a draw up to fewer key variants: each to the
// next multiple of 4 (at most 31 point and 7 spot lights), kept only while
// the pair fits the 16-register budget (2 per point, 3 per spot light).
void Dx9ShaderRoundLightCounts(uint32_t* pointCount, uint32_t* spotCount);

// Uploads the value of a token constant into the first register of its
// place when it differs from the shadow (a NaN always differs).
void Dx9ShaderUploadTokenConstant(DxContext* context, uint32_t reg, const float value[4]);

// ---- The device's own drawing ---------------------------------------------------------

// Depth copy into a float colour target: the linear depth shader when
// linearise is asked (none without it), else the raw copy.
void Dx9ShaderBeginDepthCopy(DxContext* context, bool linearise);
void Dx9ShaderBeginLines(DxContext* context);
void Dx9ShaderBeginDepthOnly(DxContext* context);
void Dx9ShaderBeginFixedFunction(DxContext* context);
// Binds the global textures to their fixed samplers (start of a draw batch).
void Dx9ShaderBindGlobalTextures(DxContext* context);

// Registers the set-shader-constant command and the utility pass hooks, and
// makes the global constant table.
void Dx9ShaderStartup();
