#pragma once
// The interface's material cache: every material the game controls draw
// with, made of one to four art files and one of the interface's built-in
// shaders (or of a solid colour and a shader), built once and kept until the
// interface stops. Behind it a texture cache loads each art file once; a
// name that is neither an archive file id nor a loose file gets an opaque
// magenta texture and one error line.
//
// Every built-in shader draws its first texture times the model's colour,
// blended by its alpha; a material is still asked for with exactly as many
// files as its shader samples.
//
// Client context thread only.

#include <cstdint>

class GrMaterial;
class GrTexture;

constexpr uint32_t MATERIAL_TEXTURE_COUNT_MAX = 4;
constexpr uint32_t MATERIAL_SHADERS = 51;

// The number of textures the shader samples (1 to 4); 0 past the table.
uint32_t MaterialShaderTextureCount(uint32_t shader);

class CMaterialCache {
public:
    // One new reference for the caller; null without a graphics device.
    GrMaterial* GetFileMaterial(const char16_t* const* names, uint32_t count, uint32_t shader);
    GrMaterial* GetFileMaterial(const char16_t* name, uint32_t shader) { return GetFileMaterial(&name, 1, shader); }
    GrMaterial* GetSolidMaterial(uint32_t color, uint32_t shader);
    // The art file's texture (redirected by the file-name table); one new
    // reference for the caller.
    GrTexture* GetFileTexture(const char16_t* name);

    void Initialize();
    void Shutdown();
    bool IsInitialized() const;
    // Distinct materials and textures held (tests and statistics).
    uint32_t MaterialCount() const;
    uint32_t TextureCount() const;
    // Art files whose texture failed to load, and those not loaded yet.
    uint32_t FailedFileCount() const;
    uint32_t PendingFileCount() const;
};

CMaterialCache* MaterialCacheGet();
