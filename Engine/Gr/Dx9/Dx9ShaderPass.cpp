// The state set-ups of the device's own drawing (depth copy, lines,
// depth-only triangles, the fixed-function overlay), the global textures,
// and the hooks through which the device calls them.

#include "Core/Basics/Assert.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderInt.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"

namespace {

constexpr uint32_t COLOR_WRITE_ALL = 15;
constexpr uint32_t CULL_NONE = 1;
constexpr uint32_t EMPTY_RENDER_BLOCK[2] = {0, 0};

// Source blend 5 (source alpha), destination blend 6 (inverse source
// alpha), alpha blending on.
constexpr uint32_t OVERLAY_RENDER_BLOCK[5] = {(1u << 19) | (1u << 20) | (1u << 27), 0, 5, 6, 1};
// Point magnification and minification.
constexpr uint32_t OVERLAY_SAMPLER_BLOCK[3] = {(1u << 5) | (1u << 6), 1, 1};
// Colour: texture x diffuse; alpha: texture x current.
constexpr uint32_t OVERLAY_STAGE_BLOCK[6] = {0x3E, 4, 2, 0, 4, 2};

// Address U and V, then magnification, minification and mip filters.
constexpr uint32_t GLOBAL_MASK = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
constexpr uint32_t GLOBAL_WRAP_BLOCK[6] = {GLOBAL_MASK, 1, 1, 2, 2, 2};
constexpr uint32_t GLOBAL_CLAMP_BLOCK[6] = {GLOBAL_MASK, 3, 3, 2, 2, 2};

struct GlobalSlot {
    uint32_t sampler;
    const uint32_t* block;
};
// Slots 0 and 4 share sampler 14: slot 4 binds later and wins.
constexpr GlobalSlot GLOBAL_SLOTS[SHADER_GLOBAL_TEXTURE_SLOTS] = {
    {14, GLOBAL_WRAP_BLOCK}, {13, GLOBAL_WRAP_BLOCK}, {11, GLOBAL_WRAP_BLOCK}, {12, GLOBAL_WRAP_BLOCK},
    {14, GLOBAL_CLAMP_BLOCK}, {15, GLOBAL_WRAP_BLOCK}, {9, GLOBAL_CLAMP_BLOCK},
};

void ResetRenderStates(DxContext* context) { Dx9ShaderSetRenderStates(context, 2, EMPTY_RENDER_BLOCK); }

// The constants c0-c3 that the device's own passes set after these set-ups
// bypass the shadow: it forgets them so that a token constant placed there
// is sent again.
void ForgetLowShadow(DxContext* context) {
    for (uint32_t reg = 0; reg < 4; ++reg) {
        for (float& component : context->vsShadow[reg])
            component = __builtin_nanf("");
    }
}

// The depth copy sets the pixel shader's c0 too (its target's texel size
// and depth range), past the shadow: a material's c0 after it is sent again
// even when it equals what the shadow last held, or it draws with the
// copy's values (the interface's tinted art would go black).
void ForgetPixelShadowC0(DxContext* context) {
    for (float& component : context->psShadow[0])
        component = __builtin_nanf("");
}

void HookDepthCopy(DxContext* context, bool equalRange) { Dx9ShaderBeginDepthCopy(context, !equalRange); }

void HookRelease(DxContext* context, bool) { Dx9ShaderShutdown(context); }

}  // namespace

void Dx9ShaderBeginDepthCopy(DxContext* context, bool linearise) {
    Dx9ShaderSetDepthEnable(context, 0);
    Dx9ShaderSetDepthWrite(context, 0);
    Dx9ShaderSetColorWrite(context, COLOR_WRITE_ALL);
    Dx9ShaderSetCullMode(context, CULL_NONE);
    ResetRenderStates(context);
    IDirect3DPixelShader9* pixel = Dx9ShaderBuiltinPs(context, D3D9_BUILTIN_DEPTH_COPY_PS);
    if (linearise) {
        pixel = Dx9ShaderBuiltinPs(context, context->depthFormat == D3DFMT_RAWZ ? D3D9_BUILTIN_LINEAR_DEPTH_RAWZ_PS
                                                                                : D3D9_BUILTIN_LINEAR_DEPTH_PS);
    }
    Dx9ShaderSetPixelShader(context, pixel);
    Dx9ShaderSetVertexShader(context, Dx9ShaderBuiltinVs(context, D3D9_BUILTIN_FULL_SCREEN_VS));
    ForgetLowShadow(context);
    ForgetPixelShadowC0(context);
}

void Dx9ShaderBeginLines(DxContext* context) {
    Dx9ShaderSetDepthEnable(context, 1);
    Dx9ShaderSetDepthWrite(context, 1);
    Dx9ShaderSetColorWrite(context, COLOR_WRITE_ALL);
    context->device->SetRenderState(D3DRS_LIGHTING, 0);
    ResetRenderStates(context);
    Dx9ShaderSetPixelShader(context, Dx9ShaderBuiltinPs(context, D3D9_BUILTIN_LINE_PS));
    Dx9ShaderSetVertexShader(context, Dx9ShaderBuiltinVs(context, D3D9_BUILTIN_LINE_VS));
    ForgetLowShadow(context);
}

void Dx9ShaderBeginDepthOnly(DxContext* context) {
    Dx9ShaderSetDepthEnable(context, 1);
    Dx9ShaderSetDepthWrite(context, 0);
    Dx9ShaderSetColorWrite(context, 0);
    Dx9ShaderSetCullMode(context, CULL_NONE);
    ResetRenderStates(context);
    Dx9ShaderSetPixelShader(context, Dx9ShaderBuiltinPs(context, D3D9_BUILTIN_DEPTH_ONLY_PS));
    Dx9ShaderSetVertexShader(context, Dx9ShaderBuiltinVs(context, D3D9_BUILTIN_TRANSFORM_VS));
    ForgetLowShadow(context);
}

void Dx9ShaderBeginFixedFunction(DxContext* context) {
    Dx9ShaderSetRenderStates(context, 5, OVERLAY_RENDER_BLOCK);
    Dx9ShaderSetSamplerStates(context, 0, 3, OVERLAY_SAMPLER_BLOCK);
    Dx9ShaderSetStageStates(context, 0, 6, OVERLAY_STAGE_BLOCK);
    Dx9ShaderSetPixelShader(context, nullptr);
}

void Dx9ShaderBindGlobalTextures(DxContext* context) {
    for (uint32_t slot = 0; slot < SHADER_GLOBAL_TEXTURE_SLOTS; ++slot) {
        CDxTexture* texture = context->globalTextures[slot];
        if (!texture)
            continue;
        const GlobalSlot& target = GLOBAL_SLOTS[slot];
        Dx9ShaderSetSamplerStates(context, target.sampler, 6, target.block);
        Dx9TexBind(texture, target.sampler);
        context->samplers[target.sampler] = texture;
        if (context->samplerCount < target.sampler + 1)
            context->samplerCount = target.sampler + 1;
    }
}

void Dx9ShaderRegisterHooks() {
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.setLineState = &Dx9ShaderBeginLines;
    hooks.setOcclusionTestState = &Dx9ShaderBeginDepthOnly;
    hooks.setDepthCopyState = &HookDepthCopy;
    hooks.restoreDefault = &Dx9ShaderInit;
    hooks.releaseDefault = &HookRelease;
    DdiSetModuleHooks(hooks);
}

void Dx9ShaderUnregisterHooks() {
    DdiModuleHooks hooks = DdiGetModuleHooks();
    hooks.setLineState = nullptr;
    hooks.setOcclusionTestState = nullptr;
    hooks.setDepthCopyState = nullptr;
    hooks.restoreDefault = nullptr;
    hooks.releaseDefault = nullptr;
    DdiSetModuleHooks(hooks);
}
