#pragma once
// The two shader stores of a device context, with each shader's constant
// map (pairs of constant id or token, and (register count << 16) | first
// register):
//
// - the shader data registry: the compiled shaders that material files
//   carry. Equal shaders share one record, found by content; records are
//   numbered by small reusable ids, counted by reference, and become device
//   shaders when first drawn;
// - the generated vertex-shader cache: one entry per generator key. A miss
//   generates; when the device refuses the shader the key is retried with
//   fewer point winds, then spot lights, then point lights, then without
//   haze. An entry keeps the key it was made with, so a later lookup never
//   generates again. The keys can be saved into a pack-file image (chunk
//   CDHS) and loaded at the next start, which creates every shader an
//   earlier run needed before the first frame.
//
// Render thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

class IDirect3DDevice9;
class IDirect3DPixelShader9;
class IDirect3DVertexShader9;
struct TmatDx9Shader;
class CDx9ShaderDataRegistry;
class CDx9VertexShaderCache;
struct D3d9ProgramBinaries;

constexpr uint32_t DX9_SHADER_DATA_NONE = 0xFFFFFFFF;

// ---- The registry -------------------------------------------------------------------------

CDx9ShaderDataRegistry* Dx9ShaderDataRegistryCreate();
void Dx9ShaderDataRegistryDestroy(CDx9ShaderDataRegistry* registry);
// The record id of the shader (new or shared), with one reference for the
// caller. The shader must have bytecode and one token per register word.
uint32_t Dx9ShaderDataRegister(CDx9ShaderDataRegistry* registry, const TmatDx9Shader& shader);
void Dx9ShaderDataRelease(CDx9ShaderDataRegistry* registry, uint32_t id);
bool Dx9ShaderDataIsPixelShader(CDx9ShaderDataRegistry* registry, uint32_t id);
// The device shader of a record (made on first use) and its constant map;
// null when the device refused it.
IDirect3DPixelShader9* Dx9ShaderDataGetPixelShader(CDx9ShaderDataRegistry* registry, IDirect3DDevice9* device,
                                                   uint32_t id, const TArray<uint32_t>** constMap);
IDirect3DVertexShader9* Dx9ShaderDataGetVertexShader(CDx9ShaderDataRegistry* registry, IDirect3DDevice9* device,
                                                     uint32_t id, const TArray<uint32_t>** constMap);
// Records alive (tests and statistics).
uint32_t Dx9ShaderDataCount(CDx9ShaderDataRegistry* registry);

// The sorted constant map of a compiled shader: each token becomes its
// built-in id where it has one.
void Dx9ShaderCacheBuildConstMap(uint32_t count, const uint32_t* registers, const uint32_t* tokens,
                                 TArray<uint32_t>* map);

// ---- The generated vertex-shader cache ----------------------------------------------------

CDx9VertexShaderCache* Dx9VertexShaderCacheCreate();
void Dx9VertexShaderCacheDestroy(CDx9VertexShaderCache* cache);
// The device shader of the key (null when no word of it could be made) and
// its constant map. boneCount: the device's bone palette; fileId names the
// material in the generator's messages.
IDirect3DVertexShader9* Dx9VertexShaderCacheFind(CDx9VertexShaderCache* cache, IDirect3DDevice9* device,
                                                 const TArray<uint32_t>** constMap, uint32_t vsGenParams,
                                                 uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen,
                                                 uint32_t boneCount, uint32_t fileId, uint32_t vsVersion);
// What a saved image was made for: the generator (a hash of what it writes
// for a few probe keys, so any change to its output shows) and the device
// (its identity and shader limits). The words are the caller's: the device
// part from its adapter, the generator part from Dx9ShaderCacheMakeStamp.
struct Dx9ShaderCacheStamp {
    uint32_t generator;
    uint32_t device;
};
// The stamp of a device whose identity and limits are the given words, with
// a bone palette of boneCount.
Dx9ShaderCacheStamp Dx9ShaderCacheMakeStamp(const uint32_t* deviceWords, uint32_t wordCount, uint32_t boneCount);

// What a load takes at most; a larger image is refused whole.
constexpr uint32_t DX9_SHADER_CACHE_MAX_KEYS = 16384;
constexpr uint32_t DX9_SHADER_CACHE_MAX_BYTES = 4u << 20;
// Returned by a load that refused its image.
constexpr uint32_t DX9_SHADER_CACHE_REFUSED = 0xFFFFFFFF;

// Creates the shaders of every key in the image and returns how many keys
// it held; a null image empties the cache (0). An image that cannot be read
// (damaged, cut short, over the bounds) or that carries a stamp other than
// the given one is refused whole with a logged reason, and
// DX9_SHADER_CACHE_REFUSED is returned: the cache stays usable and makes
// its shaders as they are asked for. An image without a stamp (the
// content's own, or one saved without) is taken. Records out of range are
// logged and skipped.
// programs (may be null) receives the device's program binaries the image
// holds (chunk CDHG) when the image is taken; records out of bounds are
// left out.
uint32_t Dx9VertexShaderCacheLoad(CDx9VertexShaderCache* cache, IDirect3DDevice9* device, const void* image,
                                  uint32_t bytes, uint32_t boneCount, const Dx9ShaderCacheStamp* stamp = nullptr,
                                  D3d9ProgramBinaries* programs = nullptr);
// Appends the image of every key generated without a problem, with the
// stamp when one is given, and the device's program binaries when given
// (as many as keep the image within DX9_SHADER_CACHE_MAX_BYTES).
void Dx9VertexShaderCacheSave(CDx9VertexShaderCache* cache, TArray<uint8_t>* out,
                              const Dx9ShaderCacheStamp* stamp = nullptr,
                              const D3d9ProgramBinaries* programs = nullptr);
uint32_t Dx9VertexShaderCacheCount(CDx9VertexShaderCache* cache);
// Set while a load (or a clear) runs.
bool Dx9VertexShaderCacheIsLoading(CDx9VertexShaderCache* cache);
// Keys made by the generator since the cache was created (statistics).
uint32_t Dx9VertexShaderCacheGenerations(CDx9VertexShaderCache* cache);
// Generator runs of every cache of the process (statistics; any thread).
uint64_t Dx9VertexShaderCacheGenerationsAll();

// The precache image: a pack file of type CDHS with the chunk CDHS, version
// 1 (version 0 is upgraded on reading), and in the images this program
// saves the stamp chunk CDHV, version 0, and on a back end that links its
// own programs (OpenGL) their binaries in chunk CDHG, version 0: the
// programs the device built from the shaders, so that the next start
// neither generates the vertex shaders of its keys nor compiles and links
// the programs of its draws.
constexpr uint32_t DX9_SHADER_CACHE_CDHS = 0x53484443;  // 'CDHS'
constexpr uint32_t DX9_SHADER_CACHE_CDHV = 0x56484443;  // 'CDHV'
constexpr uint32_t DX9_SHADER_CACHE_CDHG = 0x47484443;  // 'CDHG'
#pragma pack(push, 1)
struct PackVertexShaderKey {
    PackVsGenParams vsGenParams;
    uint32_t vertexFormat;
    uint32_t texGenCount;
    uint32_t texGen[VS_TEXGEN_MAX];
    uint32_t vsVersion;
};
struct PackShaderCache {
    uint32_t dataCount;
    PackVertexShaderKey* data;
};
struct PackVertexShaderKeyV0 {
    uint32_t params;
    uint32_t vertexFormat;
    uint32_t texGenCount;
    uint32_t texGen[VS_TEXGEN_MAX];
    uint32_t vsVersion;
};
struct PackShaderCacheV0 {
    uint32_t dataCount;
    PackVertexShaderKeyV0* data;
};
// The stamp chunk (CDHV, version 0) beside CDHS in a saved image.
struct PackShaderCacheStamp {
    uint32_t generator;
    uint32_t device;
};
// The program binaries chunk (CDHG, version 0): the driver that made them
// and one record per program.
struct PackDeviceProgram {
    uint8_t key[16];
    uint32_t format;
    uint32_t binaryCount;
    uint8_t* binary;
};
struct PackDevicePrograms {
    char* renderer;
    char* version;
    uint32_t programCount;
    PackDeviceProgram* programs;
};
#pragma pack(pop)
struct PackFilter;
struct PackFieldDef;
const PackFilter& Dx9ShaderCacheFilter();
const PackFieldDef* Dx9ShaderCacheSchema(uint32_t version);
