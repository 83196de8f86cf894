#pragma once
// Device textures: every texture of the engine owns one CDxTexture, a 2D,
// cube or volume texture, a render target, a depth texture or a
// multisampled render target. The module chooses the Direct3D format for a
// GR pixel format from what the adapter supports, falling back along a
// fixed chain, creates the object in the managed pool (the default pool for
// render targets and depth textures) and stands in a placeholder when it
// cannot; it locks, writes, reads and re-sizes levels, hands out level-0
// surfaces, binds textures to samplers, and after every creation or reset
// of the device probes the formats and re-creates what the reset lost.
//
// Creation, locks and writes run on the main thread (the driver
// interface's entry points); binding, surfaces, the probe, restore and
// release on the thread that executes commands.

#include <cstdint>

#include "Engine/Gr/D3d9/D3d9Api.h"

struct DxContext;

enum DdiTextureType : uint32_t {
    DDI_TEXTURE_2D = 0,
    DDI_TEXTURE_3D = 1,
    DDI_TEXTURE_CUBE = 2,
};

// Texture flag bits this module reads or sets (others pass through).
constexpr uint32_t GR_TEXTURE_AUTOGEN_MIPMAPS = 0x1;
constexpr uint32_t DDI_TEXTURE_BACKBUFFER_SIZED = 0x200;
constexpr uint32_t DDI_TEXTURE_VERTEX = 0x800;
constexpr uint32_t DDI_TEXTURE_DEPTH = 0x100000;
constexpr uint32_t DDI_TEXTURE_LOCKED = 0x200000;
constexpr uint32_t DDI_TEXTURE_MULTISAMPLE = 0x400000;
constexpr uint32_t DDI_TEXTURE_RENDER_TARGET = 0x800000;
constexpr uint32_t DDI_TEXTURE_PLACEHOLDER = 0x2000000;
constexpr uint32_t DDI_TEXTURE_SUBSTITUTE = 0x4000000;

// Device capability bits that the format probe sets.
constexpr uint32_t GR_DEVCAP_FILTER_A2B10G10R10 = 0x1;
constexpr uint32_t GR_DEVCAP_DEPTH_TEXTURE_COMPARE = 0x8;
constexpr uint32_t GR_DEVCAP_DEPTH_TEXTURE = 0x10;
constexpr uint32_t GR_DEVCAP_DEPTH_TEXTURE_RAWZ = 0x20;
constexpr uint32_t GR_DEVCAP_FILTER_A16B16G16R16F = 0x8000;
constexpr uint32_t GR_DEVCAP_RENDER_TEXTURE = 0x40000;
constexpr uint32_t GR_DEVCAP_RENDER_TEXTURE_ALPHA = 0x80000;
constexpr uint32_t GR_DEVCAP_SHADOWMAP = 0x100000;
constexpr uint32_t GR_DEVCAP_DEPTH_STENCIL = 0x200000;
constexpr uint32_t GR_DEVCAP_FEATURE_12 = 0x800000;
constexpr uint32_t GR_DEVCAP_VERTEX_TEXTURE_G16R16F = 0x2000000;
constexpr uint32_t GR_DEVCAP_VERTEX_TEXTURE_G32R32F = 0x4000000;
constexpr uint32_t GR_DEVCAP_VERTEX_TEXTURE_R32F = 0x8000000;
constexpr uint32_t GR_DEVCAP_RENDER_A16B16G16R16F = 0x20000000;

// Adapter compatibility bits this module reads.
constexpr uint32_t DX_COMPAT_RT_16BIT_BACKBUFFER = 0x4;
constexpr uint32_t DX_COMPAT_NO_RENDER_TEXTURES = 0x400;
constexpr uint32_t DX_COMPAT_FEATURE_12 = 0x1000;
constexpr uint32_t DX_COMPAT_NO_32BIT_COLOR = 0x4000;

// The three placeholders.
constexpr uint32_t DX_PLACEHOLDER_NO_FORMAT = 0;
constexpr uint32_t DX_PLACEHOLDER_NO_OBJECT = 1;
constexpr uint32_t DX_PLACEHOLDER_DEFAULT = 2;
constexpr uint32_t DX_PLACEHOLDERS = 3;

// The 12-word description of an upload: levels [firstLevel, endLevel) of
// the source (level pointers and pitches) go to (destX, destY) of the
// texture; rect (left, top, right, bottom) of the source's level 0.
struct DdiUploadDesc {
    uint32_t firstLevel;
    uint32_t endLevel;
    uint32_t sourceFormat;
    const void* const* sourceBits;
    const uint32_t* sourcePitches;
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    uint32_t destX;
    uint32_t destY;
    uint32_t rect[4];
};

class CDxTexture {
public:
    // Fields, as the back end's other modules read them.
    CDxTexture* prev;  // the context's texture list
    CDxTexture* next;
    bool listed;
    IDirect3DBaseTexture9* m_buffer;  // null while lost, and for a multisampled target
    IDirect3DTexture9* m_bufferStaging;
    DxContext* m_context;
    uint32_t m_closes;  // the device's closes before this texture was made
    D3DPOOL m_devicePool;
    uint32_t m_dims[3];
    uint32_t m_flags;
    uint32_t m_format;  // GR format used; GR_FORMATS while unknown
    uint32_t m_bitDepth;
    uint32_t m_lastBindFrame;
    uint32_t m_levels;
    IDirect3DSurface9* m_multiSampledRenderTarget;
    CDxTexture* m_texture;  // itself once an owner is attached
    uint32_t m_ownerId;
    uint32_t m_type;
    uint32_t m_byteSize;
    uint32_t m_reserved;
    int m_category;
};

// Entry points (main thread).
CDxTexture* Dx9TexCreate(DxContext* context, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                         uint32_t format, uint32_t type, uint32_t flags, int category, uint32_t reserved);
void Dx9TexRelease(CDxTexture* texture);
void Dx9TexSetOwner(CDxTexture* texture, uint32_t ownerId);
void* Dx9TexLock(CDxTexture* texture, uint32_t level, int32_t* pitch, uint32_t* format);
void Dx9TexUnlockWhole(CDxTexture* texture, uint32_t level, uint32_t rectCount, const int32_t (*rects)[4]);
bool Dx9TexReadLevels(CDxTexture* texture, uint32_t levels, void* const* dest);
bool Dx9TexUploadBits(CDxTexture* texture, const DdiUploadDesc& desc);
void Dx9TexWrite3d(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* slices);
bool Dx9TexWriteCube(CDxTexture* texture, uint32_t levels, uint32_t format, const void* const* faces);
bool Dx9TexDownres(CDxTexture* texture, uint32_t lowWidth, uint32_t lowHeight);
bool Dx9TexUpres(CDxTexture* texture, uint32_t format, const void* bits, uint32_t highWidth, uint32_t highHeight);
CDxTexture* Dx9TexGetDefaultTexture();
CDxTexture* Dx9TexGetPlaceholder(uint32_t index);

// Back-end operations.
uint32_t Dx9TexGetFlags(const CDxTexture* texture);
IDirect3DResource9* Dx9TexGetRenderSurfaceObject(const CDxTexture* texture);
D3DFORMAT Dx9TexGetDepthTextureFormat();
// The Direct3D format of a GR format (0 when it has none).
D3DFORMAT Dx9TexGetD3dFormat(uint32_t format);
// The i-th candidate of a format's fallback chain; GR_FORMATS at its end.
uint32_t Dx9TexFallbackFormat(uint32_t format, uint32_t index);
// The first candidate the adapter supports for the flags; GR_FORMATS when none.
uint32_t Dx9TexGetCompatibleFormat(const DxContext* context, uint32_t format, uint32_t flags, uint32_t* bitDepth);
uint32_t Dx9TexByteSize(uint32_t type, const uint32_t dims[3], uint32_t levels, uint32_t bitDepth, uint32_t format);
uint32_t Dx9SurfaceByteSize(const D3DSURFACE_DESC& desc);
// Level-0 surface: results 0, 2, 3, 7 or 8. The caller releases the surface.
uint32_t Dx9TexObtainSurface(CDxTexture* texture, bool forLocking, IDirect3DSurface9** surface);
uint32_t Dx9TexGetSurface(DxContext* context, CDxTexture* texture, bool forLocking, bool renderTargetOnly,
                          uint32_t* format, uint32_t dims[2], IDirect3DSurface9** surface);
void Dx9TexBind(CDxTexture* texture, uint32_t sampler);
void Dx9SetSamplerTextures(DxContext* context, uint32_t count, CDxTexture* const* textures, uint32_t vertexCount,
                           CDxTexture* const* vertexTextures);
void Dx9TexUnbindAll(DxContext* context);
uint32_t Dx9TexSetGlobalTexture(DxContext* context, uint32_t slot, CDxTexture* texture);
uint32_t Dx9TexSetVertexTexture(DxContext* context, uint32_t slot, CDxTexture* texture);
// After the device's creation and every reset: probe, re-create, placeholders.
void Dx9TexRestore(DxContext* context);
// Before a reset: the default-pool copies.
void Dx9TexReleaseDefaultPool(DxContext* context);
// At close: every listed texture's Direct3D objects and the placeholders.
void Dx9TexReleaseAll(DxContext* context);
void Dx9TexFreePlaceholders();
