#pragma once
// Texture handles: every texture the client uses, 2D, cube or 3D, is handed
// out as a GrTexture, a small counted handle on the texture's data object.
// The data object belongs to its kind and answers one common set of
// operations; this module offers the kind-independent operations on
// handles and starts, advances and stops the kinds' loaders together.

#include <cstdint>

#include "Engine/Gr/GrId.h"

class CDxTexture;
class GrTexture;

// Texture flags the handles read (the set belongs to the texture kinds).
constexpr uint32_t GR_TEXTURE_BLIT_SOURCE = 0x2;
constexpr uint32_t GR_TEXTURE_CPU_ONLY = 0x4;
constexpr uint32_t GR_TEXTURE_CURSOR = 0x8;
constexpr uint32_t GR_TEXTURE_DISABLE_MIP_MAPPING = 0x20;
constexpr uint32_t GR_TEXTURE_FORCE_MIP_LEVELS = 0x40;
constexpr uint32_t GR_TEXTURE_NOT_READY_ON_CREATE = 0x100;
// The texture's size is the caller's (the back buffer's).
constexpr uint32_t GR_TEXTURE_SCREEN_SIZED = 0x200;
constexpr uint32_t GR_TEXTURE_TRANSFER_OWNERSHIP = 0x400;
constexpr uint32_t GR_TEXTURE_INT_READY = 0x8000;
constexpr uint32_t GR_TEXTURE_INT_NO_LOD = 0x20000;
constexpr uint32_t GR_TEXTURE_INT_PUBLIC_FLAGS = 0x7FFF;

// Asked by a lock's owner to unlock (once).
using GrTextureUnlockRequest = void (*)(GrTexture* handle, void* userData);
using GrTextureReleaseCallback = void (*)(GrTexture* handle, void* userData);

// The data object of a texture: an id object of kind DDI_ID_TEXTURE.
class IGrTextureData : public GrIdObject {
public:
    virtual void AddOwner(GrTexture* handle, bool readOnly) = 0;
    // Drops the handle's hold on the data (which may destroy it).
    virtual void RemoveOwner(GrTexture* handle) = 0;
    // Width, height and depth (0 for 2D).
    virtual void GetDims(uint32_t dims[3]) = 0;
    virtual bool GetFileName(char16_t* buffer, uint32_t capacity) = 0;
    virtual uint32_t GetFlags() = 0;
    // GR_FORMATS while unknown.
    virtual uint32_t GetFormat() = 0;
    // DDI_TEXTURE_2D, _3D or _CUBE.
    virtual uint32_t GetKind() = 0;
    virtual bool IsReady() = 0;
    virtual bool IsLocked() = 0;
    virtual void* Lock(int32_t* pitch, GrTextureUnlockRequest request, void* userData) = 0;
    virtual bool Save(const char16_t* path) = 0;
    // Calls the request stored by Lock once and forgets it.
    virtual void RequestUnlock() = 0;
    virtual void Unlock(uint32_t word1, uint32_t word2) = 0;
    // The device texture (null while there is none).
    virtual CDxTexture* GetDeviceTexture() = 0;

protected:
    IGrTextureData() : GrIdObject(DDI_ID_TEXTURE) {}
    ~IGrTextureData() override = default;
};

class GrTexture final : public CGrHandle {
public:
    IGrTextureData* GetData() const { return m_data; }

private:
    friend struct MemAccess;
    friend GrTexture* GrTextureCreateHandle(IGrTextureData* data, bool readOnly);
    friend void GrTextureSetReleaseCallback(GrTexture* handle, GrTextureReleaseCallback callback, void* userData);
    explicit GrTexture(IGrTextureData* data) : m_data(data) {}
    ~GrTexture() override = default;
    // The last reference: the release callback, then the data's owner entry.
    void Destroy() override;

    IGrTextureData* m_data;
    GrTextureReleaseCallback m_releaseCallback = nullptr;
    void* m_userData = nullptr;
};

// A handle with no reference yet (the caller adds the first); asserts "data".
GrTexture* GrTextureCreateHandle(IGrTextureData* data, bool readOnly);
void GrTextureSetReleaseCallback(GrTexture* handle, GrTextureReleaseCallback callback, void* userData);
// Each of these asserts "texturePtr".
bool GrTextureIsReady(GrTexture* handle);
// When ready: true and the size; else false and (0, 0).
bool GrTextureGetDims(GrTexture* handle, uint32_t dims[2]);
// When ready: true and the format; else false and GR_FORMATS.
bool GrTextureGetFormat(GrTexture* handle, uint32_t* format);
// The fallback size for a screen-sized texture, else the texture's.
void GrTextureGetDimsOr(uint32_t dims[2], GrTexture* handle, const uint32_t fallback[2]);
void* GrTextureLock(GrTexture* handle, int32_t* pitch, GrTextureUnlockRequest request, void* userData);
void GrTextureUnlock(GrTexture* handle, uint32_t word1, uint32_t word2);
// The device's request to unlock a texture it must draw; the id must name
// texture data (logged and asserted otherwise).
void GrTextureRequestUnlockById(uint32_t textureId);
CDxTexture* GrTextureGetDeviceTexture(GrTexture* handle);
uint32_t GrTextureGetId(GrTexture* handle);
uint32_t IGrTextureGetType(GrTexture* handle);

// The loaders of the kinds, in the order 2D, 3D, cube.
enum GrTexKind : uint32_t {
    GR_TEX_KIND_2D = 0,
    GR_TEX_KIND_3D = 1,
    GR_TEX_KIND_CUBE = 2,
    GR_TEX_KINDS = 3,
};
struct GrTexKindLoader {
    void (*startup)();
    void (*update)();
    void (*shutdown)();
};
void GrTexRegisterKind(uint32_t kind, const GrTexKindLoader& loader);
void GrTexStartup();
void GrTexUpdate();
void GrTexShutdown();
