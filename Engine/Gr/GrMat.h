#pragma once
// Materials: a compiled material file (pack type TMAT) with an ordered list
// of textures, a flag word and a sort order, as the handle that models,
// terrain, effects and the interface draw with. A material is made of three
// shared id objects, each cached so that equal requests share one object:
// the texture set (kind 0), the material shader (kind 11: the file, the
// shader flags and the sort order) and the material file (kind 12). The
// Direct3D 9 back end reads them by id: the textures of a draw and the
// file's DX9S chunk for the shaders.
//
// A material resolves against its file's GRMT header: the file's sort order
// (unless the caller gave one), its flags for the material and the shader,
// and a check of the texture count. A failed resolution leaves the material
// invalid for good; it is never ready.
//
// Game thread, except the driver-side accessors at the end.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/GrHandle.h"

class GrTexture;
class CDxTexture;
class CGrTextureSet;
class CGrMaterialShader;

constexpr uint32_t GR_SORTS = 15;
constexpr uint32_t GR_SORT_DEFAULT = 0;
// A shader without references is kept this long for a new request.
constexpr uint32_t GR_MATERIAL_SHADER_KEEP_MS = 60000;
// The material flag whose draws take the frame's dynamic lights (the device
// selects those that reach the draw for its vertex shader), and the GRMT
// header flag by which a material file asks for it: a file whose program
// sums the lights sets it, so every material made from the file takes them
// whoever creates it (a model file's material records cannot carry it).
constexpr uint32_t GR_MATERIAL_TAKES_LIGHTS = 0x400;
constexpr uint32_t GR_MATERIAL_FILE_TAKES_LIGHTS = 0x400;

class GrMaterial final : public CGrHandle {
public:
    CGrTextureSet* m_textureSet = nullptr;
    uint32_t m_flags = 0;
    CGrMaterialShader* m_shader = nullptr;
    uint32_t m_auxFlags = 0;
    uint32_t m_debugFlags = 0;
    bool m_resolved = false;
    uint32_t m_sortOrder = 0;
    uint32_t m_callerFlags = 0;
    uint32_t m_keyHash = 0;
    bool m_valid = true;
    bool m_untextured = false;

private:
    friend struct MemAccess;
    GrMaterial() = default;
    ~GrMaterial() override;
};

// A material from a file image in memory, resolved at once; one reference
// for the caller. The image must be a TMAT pack file.
GrMaterial* GrMaterialCreate(uint32_t bytes, const void* data, uint32_t textureCount, GrTexture* const* textures,
                             uint32_t flags, uint32_t sortOrder);

// A material of one texture from the built-in file (texture times vertex
// colour); the variant bits 0-3 of GrMaterialCreateFromTexture choose among
// six files (bit 3 first, then bits 1 and 2 together, bit 2, bit 1, bit 0, none).
// Variant bit 0 is the image variant: texture times the model's colour,
// blended by alpha, for geometry without vertex colours (text models,
// interface images). The others draw texture times vertex colour; variant
// bit 3 (which wins over the others) blends that by the vertex alpha, for
// meshes that fade across their own triangles. Resolved at once; one
// reference for the caller.
constexpr uint32_t GR_MAT_VARIANT_VERTEX_BLENDED = 0x8;
GrMaterial* GrMaterialCreateBuiltin(GrTexture* texture, uint32_t flags, uint32_t sortOrder);
GrMaterial* GrMaterialCreateFromTexture(GrTexture* texture, uint32_t variant, uint32_t flags, uint32_t sortOrder);
// The same; the white texture that stands in for a null texture is made in
// the memory category.
GrMaterial* GrMaterialCreateFromTextureInCategory(GrTexture* texture, uint32_t variant, uint32_t flags,
                                                  uint32_t sortOrder, int category);

// A material whose file loads by name through the asset layer; resolved
// when first needed. The untextured form has no textures and fails when the
// file expects any.
GrMaterial* GrMaterialCreateFromFile(const char16_t* fileName, uint32_t textureCount, GrTexture* const* textures,
                                     uint32_t flags, uint32_t sortOrder, uint32_t priority);
GrMaterial* GrMaterialCreateFromFileUntextured(const char16_t* fileName, uint32_t flags, uint32_t sortOrder,
                                               uint32_t priority);
// One step of every pending file load, without waiting (each frame).
void GrMaterialAdvanceLoads();

bool GrMaterialIsReady(GrMaterial* material);
bool GrMaterialIsReadyEx(GrMaterial* material, bool anyState);
bool GrMaterialIsValid(GrMaterial* material);
uint32_t GrMaterialGetAuxFlags(GrMaterial* material);
// The driver's view: shader id and flags, texture-set id, debug flags,
// material flags and sort order.
struct GrMaterialDdiInfo {
    uint32_t shaderId;
    uint32_t shaderFlags;
    uint32_t textureSetId;
    uint32_t debugFlags;
    uint32_t flags;
    uint32_t sortOrder;
};
void GrMaterialGetDdiInfo(GrMaterial* material, GrMaterialDdiInfo* info);
// The names of the texture slots, once resolved; the array is left as it
// is otherwise.
void GrMaterialGetTextureTokens(GrMaterial* material, TArray<uint64_t>* tokens);
// The distinct streaming ids of the materials' textures, in material and
// texture order (textures without one skipped). With overwrite and exactly
// previousCount found they replace the ids from startIndex, else they are
// appended. Returns the number found less previousCount.
int32_t GrMaterialCollectTextureLodIds(uint32_t materialCount, GrMaterial* const* materials, uint32_t previousCount,
                                       uint32_t startIndex, bool overwrite, TArray<int32_t>* destIdArray);

// The texture set of the textures with one reference for the caller.
CGrTextureSet* GrTextureSetAcquire(uint32_t textureCount, GrTexture* const* textures);
// Puts the texture set of the textures in the holder's slot (one reference),
// releasing the set the slot held.
void GrMaterialTextureSetAssign(CGrTextureSet** holder, uint32_t textureCount, GrTexture* const* textures);
void GrTextureSetRelease(CGrTextureSet* set);

// Deletes material shaders that have had no reference for 60 s (all of
// them with all); a shader asked for again before then is the same object.
void GrMaterialPurgeShaders(bool all);
// Shaders waiting in the purge list (tests and statistics).
uint32_t GrMaterialPendingShaderCount();

// Driver side (any thread; the ids are dereferenced under the id tables'
// read lock). The device textures of a texture set (refreshed from the
// textures' data objects) and, as the result, the mask of the textures whose
// data flags have 0x800.
uint32_t GrMaterialDdiGetTextures(uint32_t textureSetId, uint32_t* count, CDxTexture* const** textures);
// The chunk of a material shader's file in a version (null while the file
// is not there) with its bytes, and the shader's flags.
const void* GrMaterialDdiGetShaderChunk(uint32_t shaderId, uint32_t code, uint32_t version, uint32_t* shaderFlags,
                                        uint32_t* bytes = nullptr);
const void* GrMaterialDdiGetFileChunk(uint32_t fileId, uint32_t code, uint32_t version, uint32_t* bytes = nullptr);

// The material chunk types of TMAT files (the pack-file filters).
struct PackFilter;
const PackFilter* GrMaterialChunkFilters(unsigned* count);

// Caches and the shader back end's chunk source; the teardown empties them.
void GrMaterialStartup();
