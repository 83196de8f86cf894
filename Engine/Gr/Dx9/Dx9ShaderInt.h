#pragma once
// What the shader modules of the back end share among themselves.

#include <cstdint>

#include "Core/Collections/Array.h"

struct DxContext;
class CDx9ShaderDataRegistry;
class CDx9VertexShaderCache;
class IDx9Shader;

constexpr uint32_t DX_CONST_BONES_REGISTER = 61;

struct DxShaderSet {
    CDx9ShaderDataRegistry* registry = nullptr;
    CDx9VertexShaderCache* vertexShaders = nullptr;
    // The shader object of each material shader id, null where none exists.
    TArray<IDx9Shader*> shaderArray;
};

// The device's bone palette: the vertex constants from c61, three per bone.
uint32_t Dx9ShaderBoneCount(const DxContext* context);
// The precache commands' handlers.
void Dx9ShaderSetRegisterCommands(bool on);
// Takes the current shaders off the device, so that their owners can
// release them.
void Dx9ShaderUnbind(DxContext* context);
// Destroys every shader object of the context.
void Dx9ShaderObjectsDestroyAll(DxContext* context);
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
