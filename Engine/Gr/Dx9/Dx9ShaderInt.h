#pragma once
// What the shader modules of the back end share among themselves.

#include <cstdint>

struct DxContext;
class IDirect3DPixelShader9;
class IDirect3DVertexShader9;

// The shader objects and caches of a context (context->shaders): made by
// Dx9ShaderInit when missing, destroyed by Dx9ShaderShutdown.
void Dx9ShaderSetCreate(DxContext* context);
void Dx9ShaderSetDestroy(DxContext* context);

// Gives token 0x614698B9 its first value when it has none.
void Dx9ShaderSeedGlobalConstants();

// A built-in shader by D3D9_BUILTIN_* index; null when it was not created.
IDirect3DPixelShader9* Dx9ShaderBuiltinPs(DxContext* context, uint32_t index);
IDirect3DVertexShader9* Dx9ShaderBuiltinVs(DxContext* context, uint32_t index);

// The device's calls into the shader state (DdiModuleHooks slots).
void Dx9ShaderRegisterHooks();
void Dx9ShaderUnregisterHooks();
