// State blocks through the device context's caches, the single-state
// caches, and the shader state's start-up and shutdown.

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"

// Keeps the device's render, sampler and stage states in step with the blocks that draws supply,
// and owns the start-up and shutdown of the shader state. A block goes through ApplyBlock, which
// restores defaults for states the previous block carried and this one drops, then sends the
// carried values that changed. Depth, culling and colour writes also have single-value caches, and
// the states found in both places are written to both. Dx9ShaderInit must run before any block is
// applied, since it empties the masks and caches and brings the device to the defaults they
// assume.
static_assert(D3D9_BUILTINS == DX_BUILTIN_SHADERS);

namespace {

// Marks a state that has no default, so it can never serve as a real default value.
constexpr uint32_t NODEF = SHADER_NODEF;

// These values serve twice: SendDefaults puts them on the device at start-up, and ApplyBlock
// returns a state to them when a block drops it. Culling and the depth states are absent, so they
// keep their last value when dropped.
constexpr uint32_t RenderDefault(uint32_t state) {
    switch (state) {
    case 8: return 3;   // fill mode: solid
    case 15: return 0;  // alpha test off
    case 19: return 2;  // source blend: one
    case 20: return 1;  // destination blend: zero
    case 24: return 0;  // alpha reference
    case 25: return 8;  // alpha function: always
    case 27: return 0;  // alpha blending off
    case 34: return 0;  // fog colour
    case 52: return 0;  // stencil off
    case 55: return 1;  // stencil pass: keep
    case 56: return 8;  // stencil function: always
    case 57: return 0;  // stencil reference
    default: return NODEF;
    }
}

// The same table applies to every sampler, so the sampler's number plays no part.
constexpr uint32_t SamplerDefault(uint32_t state) {
    switch (state) {
    case 1:
    case 2:
    case 3: return 1;  // wrap
    case 5:
    case 6: return 1;  // point
    case 7: return 0;  // no mip filter
    case 8: return 0;  // mip LOD bias
    case 10: return 1;  // maximum anisotropy
    case 11: return 0;  // no sRGB read
    default: return NODEF;
    }
}

// Only stage 0 is active by default; the others are disabled. The coordinate index defaults to the
// stage's own number, so stage 2 reads set 2.
constexpr uint32_t StageDefault(uint32_t stage, uint32_t state) {
    switch (state) {
    case 1: return stage == 0 ? 4 : 1;  // colour op: modulate, else disable
    case 2: return 2;                   // colour arg 1: texture
    case 3: return 1;                   // colour arg 2: current
    case 4: return stage == 0 ? 2 : 1;  // alpha op: select arg 1, else disable
    case 5: return 2;
    case 6: return 1;
    case 7:
    case 8:
    case 9:
    case 10: return 0;  // bump-environment matrix
    case 11: return stage;  // texture-coordinate index
    case 24: return 0;      // texture transform flags
    default: return NODEF;
    }
}

// One target's block walk. A state without a default that a block drops
// keeps its value: it is reported once per target kind and state.
struct BlockTarget {
    // A block starts with this many mask words: two for render states, one for a sampler or a
    // stage. The values follow in ascending order of state.
    uint32_t maskWords;
    uint32_t stateCount;
    // The mask and cache point into the context, so the walk updates them in place. A cache entry
    // counts only while the state's bit is set in prevMask.
    uint32_t* prevMask;
    uint32_t* cache;
    uint64_t* reported;  // states reported without a default
    const char* rangeText;
    uint32_t (*defaultOf)(uint32_t index, uint32_t state);
    void (*send)(DxContext* context, uint32_t index, uint32_t state, uint32_t value);
    uint32_t index;  // sampler or stage
};

// A block holds its mask words and then one value per set bit. The overlay's render block has bits
// 19, 20 and 27, so its count is 2 + 3 = 5 and its values 5, 6 and 1 go to those states in that
// order. Dropped states are handled before carried ones, and the mask is replaced only at the end,
// because both loops compare against the previous one.
void ApplyBlock(DxContext* context, const BlockTarget& target, uint32_t count, const uint32_t* block) {
    unsigned bits = 0;
    for (uint32_t w = 0; w < target.maskWords; ++w)
        bits += static_cast<unsigned>(std::popcount(block[w]));
    ASSERTMSG(count >= target.maskWords, target.maskWords == 2 ? "count >= 2" : "count >= 1");
    ASSERTMSG(count == target.maskWords + bits, target.maskWords == 2 ? "count == 2 + bits" : "count == 1 + bits");
    for (uint32_t w = 0; w < target.maskWords; ++w) {
        // Visits the states that the previous block set and this one leaves out; the step clears
        // the lowest set bit each time.
        for (uint32_t dropped = target.prevMask[w] & ~block[w]; dropped; dropped &= dropped - 1) {
            const uint32_t state = w * 32 + static_cast<uint32_t>(std::countr_zero(dropped));
            ASSERTMSG(state < target.stateCount, target.rangeText);
            const uint32_t value = target.defaultOf(target.index, state);
            if (value == NODEF) {
                // One bit per state is enough, as two mask words cover at most 64 states. The
                // record is shared by all contexts, samplers and stages of the kind, so each state
                // is logged once for the whole run.
                if (!(*target.reported & (uint64_t{1} << state))) {
                    *target.reported |= uint64_t{1} << state;
                    LogPrintfA(LOG_ERROR, "index %u", state);
                }
                continue;
            }
            if (target.cache[state] != value) {
                target.send(context, target.index, state, value);
                target.cache[state] = value;
            }
        }
    }
    // Values start right after the masks. The index moves on for every carried state, sent or not,
    // or the later values would go to the wrong states.
    uint32_t term = target.maskWords;
    for (uint32_t w = 0; w < target.maskWords; ++w) {
        for (uint32_t carried = block[w]; carried; carried &= carried - 1) {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(carried));
            const uint32_t state = w * 32 + bit;
            const uint32_t value = block[term++];
            // A state that was not in the previous mask is sent even if the cache agrees, since
            // its entry may be stale or never written. This is what allows Dx9ShaderInit to clear
            // the masks without filling every cache with the defaults.
            if (!(target.prevMask[w] & (1u << bit)) || target.cache[state] != value) {
                target.send(context, target.index, state, value);
                target.cache[state] = value;
            }
        }
    }
    ASSERTMSG(term == count, "state == term");
    for (uint32_t w = 0; w < target.maskWords; ++w)
        target.prevMask[w] = block[w];
}

uint64_t s_reportedRender = 0;
uint64_t s_reportedSampler = 0;
uint64_t s_reportedStage = 0;

// These wrappers give the three tables one signature for BlockTarget; render states have no index,
// so theirs is ignored.
uint32_t RenderDefaultOf(uint32_t, uint32_t state) { return RenderDefault(state); }
uint32_t SamplerDefaultOf(uint32_t, uint32_t state) { return SamplerDefault(state); }
uint32_t StageDefaultOf(uint32_t stage, uint32_t state) { return StageDefault(stage, state); }

// Culling and the depth test's enable, write and function, which blocks
// carry and the draw path also sets through caches of its own: whichever
// path sends one writes both caches, so that neither skips a value the
// device no longer holds (a block's culling left behind while the
// single-state cache still said "none" hid the interface's quads).
uint32_t* SingleStateCache(DxContext* context, uint32_t state) {
    switch (state) {
    case D3DRS_CULLMODE: return &context->cullMode;
    case D3DRS_ZENABLE: return &context->depthEnable;
    case D3DRS_ZWRITEENABLE: return &context->depthWrite;
    case D3DRS_ZFUNC: return &context->draw.depthFunc;
    default: return nullptr;
    }
}

void SendRender(DxContext* context, uint32_t, uint32_t state, uint32_t value) {
    context->device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    // Without this, a later single-state call could find its old value in the cache and skip a
    // change that the device needs.
    if (uint32_t* single = SingleStateCache(context, state))
        *single = value;
}
void SendSampler(DxContext* context, uint32_t sampler, uint32_t state, uint32_t value) {
    context->device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
}
void SendStage(DxContext* context, uint32_t stage, uint32_t state, uint32_t value) {
    context->device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state), value);
}

// ---- Built-in shaders ---------------------------------------------------------------------

bool IsLinearDepthFormat(D3DFORMAT format) {
    return format == D3DFMT_INTZ || format == D3DFMT_RAWZ || format == D3DFMT_DF24 || format == D3DFMT_DF16 ||
           format == D3DFMT_D24S8;
}

// The linear depth shader reads the depth format's own encoding.
bool BuiltinWanted(const DxContext* context, uint32_t index) {
    // The full-screen vertex shader is made only for the listed depth formats, and exactly one of
    // the two linear depth shaders suits such a format. Unwanted shaders leave their slot null.
    switch (index) {
    case D3D9_BUILTIN_LINEAR_DEPTH_PS:
        return IsLinearDepthFormat(context->depthFormat) && context->depthFormat != D3DFMT_RAWZ;
    case D3D9_BUILTIN_LINEAR_DEPTH_RAWZ_PS: return context->depthFormat == D3DFMT_RAWZ;
    case D3D9_BUILTIN_FULL_SCREEN_VS: return IsLinearDepthFormat(context->depthFormat);
    default: return true;
    }
}

// The table counts 32-bit words. Tracking and untracking both take the size from here, so the two
// amounts match.
uint32_t BuiltinBytes(uint32_t index) { return D3D9_BUILTIN_TABLE[index].count * 4; }

void CreateBuiltins(DxContext* context) {
    for (uint32_t i = 0; i < D3D9_BUILTINS; ++i) {
        // Slots already filled are kept, so a repeated start-up creates only what is missing. The
        // choice depends on the context's depth format, which therefore has to be set beforehand.
        if (context->builtinShaders[i] || !BuiltinWanted(context, i))
            continue;
        const D3d9BuiltinEntry& entry = D3D9_BUILTIN_TABLE[i];
        IDirect3DUnknown9* created = nullptr;
        // The first word of Direct3D 9 bytecode is the version token: 0xFFFF in its upper half
        // marks a pixel shader and 0xFFFE a vertex shader.
        if ((entry.words[0] >> 16) == 0xFFFF) {
            IDirect3DPixelShader9* shader = nullptr;
            if (D3d9Succeeded(context->device->CreatePixelShader(entry.words, entry.count, &shader)))
                created = shader;
        } else {
            IDirect3DVertexShader9* shader = nullptr;
            if (D3d9Succeeded(context->device->CreateVertexShader(entry.words, entry.count, &shader)))
                created = shader;
        }
        // A failed creation leaves the slot null and goes on with the next shader, so one failure
        // does not cost the others.
        if (!created)
            continue;
        context->builtinShaders[i] = created;
        MemTrackExternalAlloc(created, MEM_EXTERNAL_KIND_VIDEO, BuiltinBytes(i), 0, 0, MemCategoryGetDDIShader());
    }
}

void ReleaseBuiltins(DxContext* context) {
    for (uint32_t i = 0; i < D3D9_BUILTINS; ++i) {
        IDirect3DUnknown9* shader = context->builtinShaders[i];
        if (!shader)
            continue;
        // The tracking entry is removed while the reference is still held, since the pointer may
        // no longer be valid after Release.
        MemTrackExternalFree(shader, MEM_EXTERNAL_KIND_VIDEO, BuiltinBytes(i), MemCategoryGetDDIShader());
        shader->Release();
        context->builtinShaders[i] = nullptr;
    }
}

// Writes straight to the device without touching the caches. That is sound only with the block
// masks empty, as Dx9ShaderInit leaves them just before: every state in the first block then
// counts as new and is sent.
void SendDefaults(DxContext* context) {
    IDirect3DDevice9* device = context->device;
    for (uint32_t state = 0; state < SHADER_RS_COUNT; ++state) {
        if (RenderDefault(state) != NODEF)
            device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), RenderDefault(state));
    }
    for (uint32_t sampler = 0; sampler < SHADER_MAX_SAMPLERS; ++sampler) {
        for (uint32_t state = 0; state < SHADER_SAMPLER_STATE_COUNT; ++state) {
            if (SamplerDefault(state) != NODEF)
                device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), SamplerDefault(state));
        }
    }
    for (uint32_t stage = 0; stage < SHADER_STAGES; ++stage) {
        for (uint32_t state = 0; state < SHADER_TSS_COUNT; ++state) {
            if (StageDefault(stage, state) != NODEF)
                device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state),
                                             StageDefault(stage, state));
        }
    }
    // The vertex textures of vertex animation: wrapped, point-sampled.
    for (const uint32_t sampler : {D3DVERTEXTEXTURESAMPLER3, D3DVERTEXTEXTURESAMPLER2}) {
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, 1);
        device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, 1);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, 1);
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, 1);
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, 1);
    }
}

// Skips the device call when the cached value already matches, so the cache must follow every
// other path that sets the state.
void SetCached(DxContext* context, uint32_t* cached, D3DRENDERSTATETYPE state, uint32_t value) {
    if (*cached == value)
        return;
    *cached = value;
    context->device->SetRenderState(state, value);
    // Block caches are updated only for the states that blocks share with this path. Colour writes
    // have no entry in SingleStateCache, so their number is never used as an index into rsCache.
    if (SingleStateCache(context, state))
        context->rsCache[state] = value;
}

}  // namespace

// These three hand the default tables to other modules, which have to expect SHADER_NODEF for a
// state without a default.
uint32_t Dx9ShaderRenderStateDefault(uint32_t state) { return RenderDefault(state); }
uint32_t Dx9ShaderSamplerStateDefault(uint32_t state) { return SamplerDefault(state); }
uint32_t Dx9ShaderStageStateDefault(uint32_t stage, uint32_t state) { return StageDefault(stage, state); }

// Two mask words come first even when nothing is set. The block {0, 0} with a count of 2 therefore
// carries no state and returns whatever the last block set to its defaults.
void Dx9ShaderSetRenderStates(DxContext* context, uint32_t count, const uint32_t* block) {
    const BlockTarget target = {2,          SHADER_RS_COUNT, context->rsMask,   context->rsCache,
                                &s_reportedRender, "index < SHADER_RS_COUNT", &RenderDefaultOf, &SendRender, 0};
    ApplyBlock(context, target, count, block);
}

// Word 0 is the number of slots, and the following words give each slot's block as an offset from
// the start of the array. With two slots, the offsets are in words 1 and 2 and the first block can
// start at word 3. A null array changes nothing.
void Dx9ShaderApplySamplerBlocks(DxContext* context, const uint32_t* samplerStates, bool again) {
    constexpr uint32_t NO_BLOCK = 0xFFFFFFFF;
    if (!samplerStates)
        return;
    for (uint32_t slot = 0; slot < samplerStates[0]; ++slot) {
        const uint32_t at = samplerStates[1 + slot];
        // A slot without a block keeps the sampler as it is; its states are not reset.
        if (at == NO_BLOCK)
            continue;
        ASSERT(slot < SHADER_MAX_SAMPLERS);
        // Carried states count as new to the sampler, so each is sent.
        if (again)
            context->samplerMask[slot] = 0;
        // The count is not stored but derived from the mask: a mask with three bits makes a block
        // of four words.
        const uint32_t words = 1 + static_cast<uint32_t>(std::popcount(samplerStates[at]));
        Dx9ShaderSetSamplerStates(context, slot, words, samplerStates + at);
    }
}

// Every sampler has its own mask and cache, so a block is compared only with the last one for the
// same sampler.
void Dx9ShaderSetSamplerStates(DxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block) {
    ASSERT(sampler < SHADER_MAX_SAMPLERS);
    const BlockTarget target = {1,
                                SHADER_SAMPLER_STATE_COUNT,
                                &context->samplerMask[sampler],
                                context->samplerCache[sampler],
                                &s_reportedSampler,
                                "index < SHADER_SAMPLER_STATE_COUNT",
                                &SamplerDefaultOf,
                                &SendSampler,
                                sampler};
    ApplyBlock(context, target, count, block);
}

// The stage number goes to the default table as well as to the device, because some defaults
// differ between stage 0 and the rest.
void Dx9ShaderSetStageStates(DxContext* context, uint32_t stage, uint32_t count, const uint32_t* block) {
    ASSERT(stage < SHADER_STAGES);
    const BlockTarget target = {1,
                                SHADER_TSS_COUNT,
                                &context->stageMask[stage],
                                context->stageCache[stage],
                                &s_reportedStage,
                                "index < SHADER_TSS_COUNT",
                                &StageDefaultOf,
                                &SendStage,
                                stage};
    ApplyBlock(context, target, count, block);
}

void Dx9ShaderSetDepthEnable(DxContext* context, uint32_t value) {
    SetCached(context, &context->depthEnable, D3DRS_ZENABLE, value);
}
void Dx9ShaderSetDepthWrite(DxContext* context, uint32_t value) {
    SetCached(context, &context->depthWrite, D3DRS_ZWRITEENABLE, value);
}
void Dx9ShaderSetColorWrite(DxContext* context, uint32_t value) {
    SetCached(context, &context->colorWrite, D3DRS_COLORWRITEENABLE, value);
}
void Dx9ShaderSetCullMode(DxContext* context, uint32_t value) {
    SetCached(context, &context->cullMode, D3DRS_CULLMODE, value);
}

// Null is a valid argument and turns the programmable stage off, which fixed-function drawing and
// Dx9ShaderUnbind rely on. The remembered pointer only serves the comparison; no reference is
// taken here.
void Dx9ShaderSetPixelShader(DxContext* context, IDirect3DPixelShader9* shader) {
    if (context->pixelShader == shader)
        return;
    context->pixelShader = shader;
    DX9_CHECK_RESULT(context->device->SetPixelShader(shader));
}

void Dx9ShaderSetVertexShader(DxContext* context, IDirect3DVertexShader9* shader) {
    if (context->vertexShader == shader)
        return;
    context->vertexShader = shader;
    DX9_CHECK_RESULT(context->device->SetVertexShader(shader));
}

void Dx9ShaderUnbind(DxContext* context) {
    // Without a device there is nothing to unbind, and the remembered pointers stay as they are
    // until Dx9ShaderShutdown clears them.
    if (!context->device)
        return;
    Dx9ShaderSetPixelShader(context, nullptr);
    Dx9ShaderSetVertexShader(context, nullptr);
}

// Prepares a context whose device is new or has lost its state, and may run again on the same
// context. All memory of earlier states is dropped before the defaults go out, while existing
// shader objects and built-in shaders are kept.
void Dx9ShaderInit(DxContext* context) {
    ASSERTMSG(context && context->device, "context && context->device");
    context->rsMask[0] = context->rsMask[1] = 0;
    std::memset(context->samplerMask, 0, sizeof(context->samplerMask));
    std::memset(context->stageMask, 0, sizeof(context->stageMask));
    std::memset(context->rsCache, 0, sizeof(context->rsCache));
    // What the single-state caches held went with the old device.
    context->depthEnable = context->depthWrite = context->colorWrite = context->cullMode = 0xFFFFFFFF;
    // Cleared directly rather than through the setters, which would compare with what the previous
    // device had bound.
    context->pixelShader = nullptr;
    context->vertexShader = nullptr;
    context->vertexFormat = 0;
    Dx9ShaderSetCreate(context);
    SendDefaults(context);
    // The shadows are sent as they stand, so device and shadow agree from here on and constants
    // set earlier survive a restart.
    context->device->SetPixelShaderConstantF(0, &context->psShadow[0][0], SHADER_PS_SHADOW_REGS);
    context->device->SetVertexShaderConstantF(0, &context->vsShadow[0][0], SHADER_VS_SHADOW_REGS);
    CreateBuiltins(context);
    Dx9ShaderSeedGlobalConstants();
}

// The order matters: the device lets go of the current shaders first, then the set destroys its
// objects, and the built-in shaders are released last. The pointers are cleared again at the end
// because Dx9ShaderUnbind returns early when there is no device.
void Dx9ShaderShutdown(DxContext* context) {
    Dx9ShaderUnbind(context);
    Dx9ShaderSetDestroy(context);
    ReleaseBuiltins(context);
    context->pixelShader = nullptr;
    context->vertexShader = nullptr;
}

// The slot stores only a base pointer, so the index has to name a pixel shader; the cast does not
// check it. The same holds for vertex shaders below.
IDirect3DPixelShader9* Dx9ShaderBuiltinPs(DxContext* context, uint32_t index) {
    return static_cast<IDirect3DPixelShader9*>(context->builtinShaders[index]);
}

IDirect3DVertexShader9* Dx9ShaderBuiltinVs(DxContext* context, uint32_t index) {
    return static_cast<IDirect3DVertexShader9*>(context->builtinShaders[index]);
}
