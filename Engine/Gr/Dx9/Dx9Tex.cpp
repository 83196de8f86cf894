// Device textures: formats and their fall-backs, creation with placeholders,
// release, the format probe and the restore after a reset, surfaces and
// binding.

#include "Engine/Gr/Dx9/Dx9Tex.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"
#include "Engine/Gr/Dx9/Dx9TexInt.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Services/PerfProfile/PpProfile.h"

namespace {

// GR format to Direct3D format; 0 for the formats without one. GR 31 is
// the depth-texture format the probe chooses.
constexpr D3DFORMAT GR_TO_D3D[GR_FORMATS] = {
    D3DFMT_A32B32G32R32F, D3DFMT_A16B16G16R16F, D3DFMT_A2B10G10R10, D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8,
    D3DFMT_A4R4G4B4,      D3DFMT_A1R5G5B5,      D3DFMT_R8G8B8,      D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5,
    D3DFMT_G16R16,        D3DFMT_G16R16F,       D3DFMT_G32R32F,     D3DFMT_R16F,     D3DFMT_R32F,
    D3DFMT_A8L8,          D3DFMT_A4L4,          D3DFMT_UNKNOWN,     D3DFMT_L8,       D3DFMT_A8,
    D3DFMT_UNKNOWN,       D3DFMT_V8U8,          D3DFMT_DXT1,        D3DFMT_DXT2,     D3DFMT_DXT3,
    D3DFMT_DXT4,          D3DFMT_DXT5,          D3DFMT_UNKNOWN,     D3DFMT_DXT5,     D3DFMT_DXT5,
    D3DFMT_ATI2,          D3DFMT_UNKNOWN,       D3DFMT_D24X8,
};

// The depth-texture candidates, tried in order; the last compares in hardware.
constexpr D3DFORMAT DEPTH_TEXTURE_FORMATS[] = {D3DFMT_INTZ, D3DFMT_RAWZ, D3DFMT_DF24, D3DFMT_DF16, D3DFMT_D24S8};

// A format's bit in the context's format sets.
constexpr uint64_t FormatBit(uint32_t format) { return uint64_t{1} << format; }
// FormatBit shifts a 64-bit one, and a shift by 64 or more is undefined. GR_FORMATS stands for "no
// format" in this code, so callers test for it before they build a bit.
static_assert(GR_FORMATS <= 64, "the format sets have a bit for each format");

// Formats with alpha, for the render-texture-alpha capability.
constexpr uint64_t ALPHA_FORMATS = FormatBit(0) | FormatBit(1) | FormatBit(2) | FormatBit(3) | FormatBit(5) |
                                   FormatBit(6) | FormatBit(15) | FormatBit(16) | FormatBit(19) | FormatBit(22) |
                                   FormatBit(23) | FormatBit(24) | FormatBit(25) | FormatBit(26) | FormatBit(27);

// Every bit the probe decides (0x8 stays: the depth-texture choice sets it).
constexpr uint32_t PROBE_CAPS = GR_DEVCAP_FILTER_A2B10G10R10 | GR_DEVCAP_DEPTH_TEXTURE | GR_DEVCAP_DEPTH_TEXTURE_RAWZ |
                                GR_DEVCAP_FILTER_A16B16G16R16F | GR_DEVCAP_RENDER_TEXTURE |
                                GR_DEVCAP_RENDER_TEXTURE_ALPHA | GR_DEVCAP_SHADOWMAP | GR_DEVCAP_FEATURE_12 |
                                GR_DEVCAP_VERTEX_TEXTURE_G16R16F | GR_DEVCAP_VERTEX_TEXTURE_G32R32F |
                                GR_DEVCAP_VERTEX_TEXTURE_R32F | GR_DEVCAP_RENDER_A16B16G16R16F;

// Two colours of each placeholder's checkerboard (A8R8G8B8).
constexpr uint32_t PLACEHOLDER_COLORS[DX_PLACEHOLDERS][2] = {
    {0xFFFF0000, 0xFF00FF00},
    {0xFF00FF00, 0xFF0000FF},
    {0xFFFF00FF, 0xFFFFFFFF},
};

// The depth format picked by the last Probe, D3DFMT_UNKNOWN until one succeeds. It is kept outside
// the context because Dx9TexGetD3dFormat has no context parameter and still has to answer for
// GR_FORMAT_D24.
D3DFORMAT s_depthTextureFormat = D3DFMT_UNKNOWN;
// One set for the process, filled by MakePlaceholders and emptied by Dx9TexFreePlaceholders.
// Substitutes share the buffers of these textures, each with a reference of its own.
CDxTexture* s_placeholders[DX_PLACEHOLDERS] = {};
// Closes of the device so far; a texture made before the last one has no
// context any more.
uint32_t s_closes = 0;

// Compares the count stamped at creation with the current one. A texture made at count 0 gets null
// here once Dx9TexReleaseAll has moved the count to 1, so Destroy leaves the closed context's byte
// total and list alone.
DxContext* LiveContext(const CDxTexture* texture) {
    return texture->m_closes == s_closes ? texture->m_context : nullptr;
}

// Applied to the back buffer's format, to decide whether 16-bit render targets are to be passed
// over.
bool IsSixteenBit(D3DFORMAT format) {
    return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4;
}

// Appends at the tail. The texture must not be in the list already: prev and next are overwritten
// without mending the old neighbours, which is why Dx9TexSetOwner calls Unlink first.
void Link(DxContext* context, CDxTexture* texture) {
    texture->prev = context->textureTail;
    texture->next = nullptr;
    if (context->textureTail)
        context->textureTail->next = texture;
    else
        context->textureHead = texture;
    context->textureTail = texture;
    texture->listed = true;
}

// Each conditional picks the pointer to mend: the neighbour's if there is one, else the context's
// head or tail. The test of listed is essential, because an unlisted texture has null prev and
// next, and would then set both head and tail to null and drop the whole list.
void Unlink(DxContext* context, CDxTexture* texture) {
    if (!texture->listed)
        return;
    (texture->prev ? texture->prev->next : context->textureHead) = texture->next;
    (texture->next ? texture->next->prev : context->textureTail) = texture->prev;
    texture->prev = texture->next = nullptr;
    texture->listed = false;
}

// System-memory and scratch textures take no part in context->textureBytes. The same test guards
// the addition in CreateDeviceObject and the subtraction in Destroy.
bool CountsBytes(D3DPOOL pool) { return pool != D3DPOOL_SYSTEMMEM && pool != D3DPOOL_SCRATCH; }

// The byte count has to match the one given to MemTrackExternalAlloc for this object, so callers
// pass m_byteSize or work the size out again from unchanged dimensions.
void Untrack(CDxTexture* texture, const void* object, uint32_t bytes) {
    MemTrackExternalFree(object, MEM_EXTERNAL_KIND_VIDEO, bytes, texture->m_category);
}

// Lets a texture stand on a placeholder when it has no object of its own. The description is
// copied along with the buffer, so dimensions, levels and format agree with what the buffer really
// holds: a failed 1024 by 1024 texture reports 4 by 4 afterwards. Context, category and owner
// fields stay the texture's own. Without a placeholder the texture is left unchanged, with no
// buffer.
void Substitute(CDxTexture* texture, uint32_t index) {
    CDxTexture* placeholder = s_placeholders[index];
    ASSERTMSG(placeholder, "error");
    if (!placeholder)
        return;
    texture->m_buffer = placeholder->m_buffer;
    // The extra reference lets the substitute and the placeholder be released in either order.
    if (texture->m_buffer)
        texture->m_buffer->AddRef();
    // Replaces the requested flags, so a failed render target no longer carries the render-target
    // flag. It takes over DDI_TEXTURE_PLACEHOLDER as well, and the substitute bit is what tells it
    // from the real placeholder.
    texture->m_flags = placeholder->m_flags | DDI_TEXTURE_SUBSTITUTE;
    std::memcpy(texture->m_dims, placeholder->m_dims, sizeof(texture->m_dims));
    texture->m_levels = placeholder->m_levels;
    texture->m_format = placeholder->m_format;
    texture->m_bitDepth = placeholder->m_bitDepth;
    texture->m_type = placeholder->m_type;
    texture->m_devicePool = placeholder->m_devicePool;
}

// Releases the device's objects; a locked texture keeps its buffer until
// it is unlocked.
void ReleaseDeviceObjects(CDxTexture* texture) {
    // A substitute's buffer was tracked once, for the placeholder. Here just its reference is
    // dropped, with no event and no untracking, or the same bytes would be taken off twice.
    const bool substitute = (texture->m_flags & DDI_TEXTURE_SUBSTITUTE) != 0;
    if (texture->m_buffer && !(texture->m_flags & DDI_TEXTURE_LOCKED)) {
        if (!substitute) {
            PerfRecordEvent(3, texture->m_byteSize);
            Untrack(texture, texture->m_buffer, texture->m_byteSize);
        }
        texture->m_buffer->Release();
        texture->m_buffer = nullptr;
    }
    // The staging copy has a single level, so its size is computed for one level, exactly as
    // Dx9TexObtainSurface did when it tracked the allocation.
    if (texture->m_bufferStaging) {
        Untrack(texture, texture->m_bufferStaging, Dx9TexByteSize(texture->m_type, texture->m_dims, 1,
                                                                   texture->m_bitDepth, texture->m_format));
        texture->m_bufferStaging->Release();
        texture->m_bufferStaging = nullptr;
    }
    // m_byteSize keeps its value after the release. Dx9TexRestore reads it later to put the larger
    // targets first.
    if (texture->m_multiSampledRenderTarget) {
        PerfRecordEvent(3, texture->m_byteSize);
        Untrack(texture, texture->m_multiSampledRenderTarget, texture->m_byteSize);
        texture->m_multiSampledRenderTarget->Release();
        texture->m_multiSampledRenderTarget = nullptr;
    }
}

// Takes the texture apart in an order that matters: the byte total needs the flags and size, the
// device objects need the category, and unlinking needs prev and next, so the memory goes last.
// The texture must be unlocked, because ReleaseDeviceObjects leaves a locked buffer in place and
// the pointer to it would be lost here.
void Destroy(CDxTexture* texture) {
    ASSERTMSG(!texture->m_texture || texture == texture->m_texture, "m_texture == NULL || this == m_texture");
    ASSERTMSG(!(texture->m_flags & DDI_TEXTURE_LOCKED), "!(m_flags & DDI_TEXTURE_LOCKED)");
    DxContext* context = LiveContext(texture);
    const bool substitute = (texture->m_flags & DDI_TEXTURE_SUBSTITUTE) != 0;
    if (context && CountsBytes(texture->m_devicePool) && !substitute)
        context->textureBytes -= texture->m_byteSize;
    // The counter takes an unsigned amount, so one less is passed as 0xFFFFFFFF.
    GrPerfAddCounter(GR_COUNTER_TEXTURES, static_cast<uint32_t>(-1));
    ReleaseDeviceObjects(texture);
    if (context)
        Unlink(context, texture);
    MemDelete(texture);
}

// Creates the Direct3D object that the type and flags ask for and records its size. Success is
// judged by the returned pointer, not by the result codes. On failure the texture becomes a
// substitute and false is returned, so callers can go on with a usable description either way. Any
// earlier objects must have been released first, since the pointers are overwritten.
bool CreateDeviceObject(CDxTexture* texture) {
    ASSERT(!texture->m_buffer);
    ASSERT(!texture->m_multiSampledRenderTarget);
    DxContext* context = texture->m_context;
    IDirect3DDevice9* device = context->device;
    // Cleared before the attempt, so that a texture which ends as a substitute counts for zero
    // bytes.
    texture->m_byteSize = 0;
    const bool target = (texture->m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH)) != 0;
    uint32_t usage = 0;
    if (texture->m_flags & DDI_TEXTURE_RENDER_TARGET)
        usage |= D3DUSAGE_RENDERTARGET;
    if (texture->m_flags & DDI_TEXTURE_DEPTH)
        usage |= D3DUSAGE_DEPTHSTENCIL;
    if (texture->m_flags & GR_TEXTURE_AUTOGEN_MIPMAPS)
        usage |= D3DUSAGE_AUTOGENMIPMAP;
    const D3DFORMAT format = Dx9TexGetD3dFormat(texture->m_format);
    const uint32_t* dims = texture->m_dims;
    void* created = nullptr;
    // At most two attempts, the second for render targets and depth textures alone, after video
    // memory has been cleared. A null device skips the loop and ends in the substitute.
    for (unsigned attempt = 0; attempt < 2 && device; ++attempt) {
        switch (texture->m_type) {
            case DDI_TEXTURE_2D:
                // A multisampled target is a bare surface, not a texture: m_buffer stays null and
                // it cannot be bound to a sampler. Code that looks for the object has to test both
                // pointers.
                if (texture->m_flags & DDI_TEXTURE_MULTISAMPLE) {
                    ASSERTMSG(texture->m_flags & DDI_TEXTURE_RENDER_TARGET, "m_flags & DDI_TEXTURE_RENDER_TARGET");
                    device->CreateRenderTarget(dims[0], dims[1], format, context->multiSampleType,
                                               context->multiSampleQuality, 0, &texture->m_multiSampledRenderTarget);
                    created = texture->m_multiSampledRenderTarget;
                } else {
                    IDirect3DTexture9* object = nullptr;
                    device->CreateTexture(dims[0], dims[1], texture->m_levels, usage, format, texture->m_devicePool,
                                          &object);
                    texture->m_buffer = object;
                    created = object;
                }
                break;
            case DDI_TEXTURE_3D: {
                IDirect3DVolumeTexture9* object = nullptr;
                device->CreateVolumeTexture(dims[0], dims[1], dims[2], texture->m_levels, usage, format,
                                            texture->m_devicePool, &object);
                texture->m_buffer = object;
                created = object;
                break;
            }
            // Cube faces are square, so the first dimension alone gives the edge.
            case DDI_TEXTURE_CUBE: {
                IDirect3DCubeTexture9* object = nullptr;
                device->CreateCubeTexture(dims[0], texture->m_levels, usage, format, texture->m_devicePool, &object);
                texture->m_buffer = object;
                created = object;
                break;
            }
            default:
                break;
        }
        // Leaves on success, and also on failure for an ordinary texture, which goes straight to
        // the placeholder.
        if (created || !target)
            break;
        // Room for a target: the managed copies and the buffers come back on demand.
        device->EvictManagedResources();
        // The vertex and index buffers are given up as well, but not in the middle of a batch. The
        // hook is optional and is tested before the call.
        if (!context->drawInBatch) {
            if (const auto buffersShutdown = DdiGetModuleHooks().buffersShutdown)
                buffersShutdown(context);
        }
    }
    if (!created) {
        Substitute(texture, DX_PLACEHOLDER_NO_OBJECT);
        return false;
    }
    texture->m_flags &= ~DDI_TEXTURE_SUBSTITUTE;
    // Zero levels asks Direct3D for the full chain, so the real number is read back: a 256 by 256
    // texture requested with 0 may come back with 9. The size below depends on this count.
    if (texture->m_buffer)
        texture->m_levels = texture->m_buffer->GetLevelCount();
    const bool multiSampled = texture->m_multiSampledRenderTarget != nullptr;
    // A multisampled surface has one level. Its samples are not multiplied in, so the figure is
    // that of a single-sampled surface.
    texture->m_byteSize = Dx9TexByteSize(texture->m_type, dims, multiSampled ? 1 : texture->m_levels,
                                         texture->m_bitDepth, texture->m_format);
    MemTrackExternalAlloc(created, MEM_EXTERNAL_KIND_VIDEO, texture->m_byteSize, 0, 0, texture->m_category);
    PerfRecordEvent(2, texture->m_byteSize);
    if (CountsBytes(texture->m_devicePool))
        context->textureBytes += texture->m_byteSize;
    return true;
}

// Second creation of a texture whose objects went before a reset. The flags, dimensions and format
// kept in the CDxTexture are enough to build it again, but its contents are not brought back. The
// result can be ignored, as a failure leaves a substitute.
void Recreate(CDxTexture* texture) {
    ASSERTMSG(texture->m_devicePool == D3DPOOL_DEFAULT, "m_devicePool == D3DPOOL_DEFAULT");
    ASSERTMSG(texture->m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH),
              "m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH)");
    ASSERT(!texture->m_buffer);
    ASSERT(!texture->m_bufferStaging);
    ASSERT(!texture->m_multiSampledRenderTarget);
    CreateDeviceObject(texture);
}

// Asks Direct3D what the adapter can do in the current display mode and writes the answers to the
// context's format sets and capability bits. Dx9TexGetCompatibleFormat chooses from these sets, so
// this has to run before textures are created. It runs again on each restore, because the display
// mode and the depth buffer may have changed.
void Probe(DxContext* context) {
    IDirect3D9* d3d = IDxBindPeek();
    ASSERTMSG(d3d, "d3d");
    IDirect3DDevice9* device = context->device;
    IDirect3DSurface9* depthBuffer = nullptr;
    DX9_CHECK_RESULT(device->GetDepthStencilSurface(&depthBuffer));
    ASSERT(depthBuffer);
    // Zeroed so that the format reads as D3DFMT_UNKNOWN when there is no depth buffer to describe.
    D3DSURFACE_DESC depthDesc = {};
    // GetDepthStencilSurface adds a reference. The description is a copy, so the surface can be
    // released at once; a reference kept here would stand in the way of a later reset.
    if (depthBuffer) {
        depthBuffer->GetDesc(&depthDesc);
        depthBuffer->Release();
    }
    uint32_t& caps = context->desc.devCaps;
    // Bits from an earlier run are dropped first, since the code below can only add bits.
    caps &= ~PROBE_CAPS;
    context->texSupportedTextures = 0;
    context->texSupportedRenderTargets = 0;
    const uint32_t compat = context->desc.compatFlags;
    // This capability is not asked of the device: it is on unless the compatibility flag turns it
    // off.
    if (!(compat & DX_COMPAT_FEATURE_12))
        caps |= GR_DEVCAP_FEATURE_12;
    D3DDISPLAYMODE mode = {};
    device->GetDisplayMode(0, &mode);
    const uint32_t adapter = context->desc.adapter;
    const D3DDEVTYPE type = static_cast<D3DDEVTYPE>(context->desc.deviceType);
    // Direct3D answers for one usage and one format. Results other than the two expected ones
    // raise the assertion and count as unsupported.
    auto check = [&](uint32_t usage, D3DFORMAT format) {
        const D3d9Result result = d3d->CheckDeviceFormat(adapter, type, mode.format, usage, D3DRTYPE_TEXTURE, format);
        ASSERTMSG(result == D3D_OK || result == D3DERR_NOTAVAILABLE,
                  "(result == D3D_OK) || (result == D3DERR_NOTAVAILABLE)");
        return result == D3D_OK;
    };
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        const D3DFORMAT format = Dx9TexGetD3dFormat(f);
        // Formats with no Direct3D counterpart are 0 in the table. GR_FORMAT_D24 is also 0 here
        // until a probe has picked a depth format; it gets its bit further down.
        if (!format)
            continue;
        // With 32-bit colour turned off, these three formats enter none of the sets, so requests
        // for them move along the fall-back chain.
        if ((compat & DX_COMPAT_NO_32BIT_COLOR) && (f == GR_FORMAT_ARGB_8888 || f == GR_FORMAT_XRGB_8888 ||
                                                    f == GR_FORMAT_RGB_888))
            continue;
        const uint64_t bit = FormatBit(f);
        if (check(0, format))
            context->texSupportedTextures |= bit;
        if (check(D3DUSAGE_QUERY_VERTEXTEXTURE, format)) {
            context->texSupportedVertexTextures |= bit;
            if (f == GR_FORMAT_RG_1616F)
                caps |= GR_DEVCAP_VERTEX_TEXTURE_G16R16F;
            if (f == GR_FORMAT_RG_3232F)
                caps |= GR_DEVCAP_VERTEX_TEXTURE_G32R32F;
            if (f == GR_FORMAT_R_32F)
                caps |= GR_DEVCAP_VERTEX_TEXTURE_R32F;
        }
        // Being a render target is not enough: the format must also work together with the current
        // depth buffer's format, or drawing with both set would fail. A format that passes the
        // first check but not the match stays out of the set.
        if (!(compat & DX_COMPAT_NO_RENDER_TEXTURES) && check(D3DUSAGE_RENDERTARGET, format)) {
            const D3d9Result match = d3d->CheckDepthStencilMatch(adapter, type, mode.format, format, depthDesc.format);
            ASSERTMSG(match == D3D_OK || match == D3DERR_NOTAVAILABLE,
                      "(result == D3D_OK) || (result == D3DERR_NOTAVAILABLE)");
            if (match == D3D_OK) {
                context->texSupportedRenderTargets |= bit;
                caps |= GR_DEVCAP_RENDER_TEXTURE;
                if (ALPHA_FORMATS & bit)
                    caps |= GR_DEVCAP_RENDER_TEXTURE_ALPHA;
            }
        }
    }
    if (check(D3DUSAGE_QUERY_FILTER, Dx9TexGetD3dFormat(GR_FORMAT_ARGB_16161616F)))
        caps |= GR_DEVCAP_FILTER_A16B16G16R16F;
    if (check(D3DUSAGE_QUERY_FILTER, Dx9TexGetD3dFormat(GR_FORMAT_ARGB_2101010)))
        caps |= GR_DEVCAP_FILTER_A2B10G10R10;
    // Derived from the set built in the loop, so it already includes the match with the depth
    // buffer.
    if (context->texSupportedRenderTargets & FormatBit(GR_FORMAT_ARGB_16161616F))
        caps |= GR_DEVCAP_RENDER_A16B16G16R16F;
    // Shadow maps need two things: a depth texture to draw into, and the NULL colour format, a
    // driver extension for a colour target that takes no memory, to set beside it.
    if (check(D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24X8) && check(D3DUSAGE_RENDERTARGET, D3DFMT_NULL)) {
        caps |= GR_DEVCAP_SHADOWMAP;
        // A depth format answers only as a depth-stencil texture, never
        // as a plain one: the shadow-map format is made that way.
        context->texSupportedTextures |= FormatBit(GR_FORMAT_SHADOWMAP);
    }
    // Reset before the search, so that a device without any candidate ends with D3DFMT_UNKNOWN.
    s_depthTextureFormat = D3DFMT_UNKNOWN;
    // The first supported candidate wins and the rest are not asked. If INTZ is refused and RAWZ
    // accepted, RAWZ is kept, its extra capability is set, and the compare capability is not,
    // since D3DFMT_D24S8 is not reached.
    for (D3DFORMAT candidate : DEPTH_TEXTURE_FORMATS) {
        if (!check(D3DUSAGE_DEPTHSTENCIL, candidate))
            continue;
        s_depthTextureFormat = candidate;
        caps |= GR_DEVCAP_DEPTH_TEXTURE;
        context->texSupportedTextures |= FormatBit(GR_FORMAT_D24);
        if (candidate == D3DFMT_RAWZ)
            caps |= GR_DEVCAP_DEPTH_TEXTURE_RAWZ;
        if (candidate == D3DFMT_D24S8)
            caps |= GR_DEVCAP_DEPTH_TEXTURE_COMPARE;
        break;
    }
    context->depthTextureFormat = s_depthTextureFormat;
}

// Builds the small textures that substitutes borrow from. They go through Dx9TexCreate like
// others, so Probe must have filled the format sets. They have neither target nor depth flag and
// so live in the managed pool, which lets them survive a reset.
void MakePlaceholders(DxContext* context) {
    for (uint32_t index = 0; index < DX_PLACEHOLDERS; ++index) {
        CDxTexture* texture = Dx9TexCreate(context, 4, 4, 1, 1, GR_FORMAT_ARGB_8888, DDI_TEXTURE_2D,
                                           DDI_TEXTURE_PLACEHOLDER, MemCategoryGetDDITexture(), 1);
        s_placeholders[index] = texture;
        uint32_t texels[16];
        // Row plus column, modulo two, picks the colour: texel 4 is row 1, column 0 and takes the
        // second, texel 5 is row 1, column 1 and takes the first.
        for (uint32_t i = 0; i < 16; ++i)
            texels[i] = PLACEHOLDER_COLORS[index][((i / 4) + (i % 4)) & 1];
        int32_t pitch = 0;
        // The lock reports the format actually in the buffer, which may be a fall-back of
        // ARGB_8888. The copy below converts to it, and uses the returned pitch rather than 16
        // bytes a row.
        uint32_t format = GR_FORMATS;
        void* bits = Dx9TexLockLevel(texture, 0, &pitch, &format, false);
        // The placeholder stays registered even when it cannot be filled.
        if (!bits)
            continue;
        uint8_t* dest[1] = {static_cast<uint8_t*>(bits)};
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(texels)};
        const uint32_t destPitch[1] = {static_cast<uint32_t>(pitch)};
        ImgBltImage(dest, format, destPitch, source, GR_FORMAT_ARGB_8888, nullptr, Coord2u{4, 4}, 1, 0, nullptr);
        const int32_t rect[1][4] = {{0, 0, 4, 4}};
        Dx9TexUnlockLevel(texture, 0, 1, rect);
    }
}

}  // namespace

// ---- Formats -------------------------------------------------------------------------

D3DFORMAT Dx9TexGetD3dFormat(uint32_t format) {
    // Accepts GR_FORMATS and anything above it, so the "no format" value can be passed without a
    // test.
    if (format >= GR_FORMATS)
        return D3DFMT_UNKNOWN;
    // The table holds no entry for this one, because the answer depends on the device and is known
    // after Probe.
    if (format == GR_FORMAT_D24)
        return s_depthTextureFormat;
    return GR_TO_D3D[format];
}

D3DFORMAT Dx9TexGetDepthTextureFormat() { return s_depthTextureFormat; }

uint32_t Dx9TexFallbackFormat(uint32_t format, uint32_t index) {
    if (format >= GR_FORMATS)
        return GR_FORMATS;
    uint32_t chain[12];
    uint32_t count = 0;
    chain[count++] = format;
    const uint32_t classes = ImgFmtClassify(format);
    if (!(classes & IMG_FMT_SIGNED)) {
        const bool alpha = (classes & IMG_FMT_ALPHA) != 0;
        if (classes & IMG_FMT_PACKED_LUMINANCE)
            chain[count++] = GR_FORMAT_AL_88;
        if (format == GR_FORMAT_RGB_888)
            chain[count++] = GR_FORMAT_ARGB_8888;
        if (format == GR_FORMAT_RGB_555)
            chain[count++] = GR_FORMAT_ARGB_1555;
        if (format == GR_FORMAT_DXTA)
            chain[count++] = GR_FORMAT_DXT5;
        if (format == GR_FORMAT_3DC)
            chain[count++] = GR_FORMAT_DXT1;
        if (format == GR_FORMAT_DXT1)
            chain[count++] = GR_FORMAT_DXT3;
        if (!alpha && format != GR_FORMAT_RGB_565)
            chain[count++] = GR_FORMAT_RGB_565;
        if (!alpha && format != GR_FORMAT_RGB_555)
            chain[count++] = GR_FORMAT_RGB_555;
        if (format != GR_FORMAT_ARGB_4444)
            chain[count++] = GR_FORMAT_ARGB_4444;
        if (!alpha && format != GR_FORMAT_RGB_888)
            chain[count++] = GR_FORMAT_RGB_888;
        bool ended = false;
        if (!alpha) {
            // RGB_888 put ARGB_8888 in second place above, so the chain stops here instead of
            // listing it again.
            if (format == GR_FORMAT_RGB_888)
                ended = true;
            else if (format != GR_FORMAT_XRGB_8888)
                chain[count++] = GR_FORMAT_XRGB_8888;
        }
        if (!ended && format != GR_FORMAT_RGB_888 && format != GR_FORMAT_ARGB_8888)
            chain[count++] = GR_FORMAT_ARGB_8888;
    }
    return index < count ? chain[index] : GR_FORMATS;
}

// Walks the fall-back chain and returns the first format the device supports for the wanted use.
// The render-target flag takes precedence over the vertex flag when both are set. With no match it
// returns GR_FORMATS and a bit depth of 0, which Dx9TexCreate answers with a placeholder.
uint32_t Dx9TexGetCompatibleFormat(const DxContext* context, uint32_t format, uint32_t flags, uint32_t* bitDepth) {
    const bool target = (flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    const uint64_t set = target                         ? context->texSupportedRenderTargets
                         : (flags & DDI_TEXTURE_VERTEX) ? context->texSupportedVertexTextures
                                                        : context->texSupportedTextures;
    // On devices with this flag, 16-bit targets are passed over unless the back buffer is 16-bit
    // too. RGB_565 then skips 565, 555 and 4444, and goes on to RGB_888 and the 32-bit formats.
    const bool skipSixteen = target && (context->desc.compatFlags & DX_COMPAT_RT_16BIT_BACKBUFFER) &&
                             !IsSixteenBit(context->backBufferDesc.format);
    // The loop has no bound of its own; it ends because Dx9TexFallbackFormat returns GR_FORMATS
    // after the last entry.
    for (uint32_t i = 0;; ++i) {
        const uint32_t candidate = Dx9TexFallbackFormat(format, i);
        if (candidate >= GR_FORMATS) {
            *bitDepth = 0;
            return GR_FORMATS;
        }
        const uint32_t bits = ImgFmtGetBitCount(candidate);
        if (skipSixteen && bits == 16)
            continue;
        if (set & FormatBit(candidate)) {
            *bitDepth = bits;
            return candidate;
        }
    }
}

// Adds up the pixels of each level and converts to bytes at the end. A 16 by 16 DXT1 texture with
// 5 levels and 4 bits a pixel counts 256 + 64 + 16 + 16 + 16 = 368 pixels, or 184 bytes; the last
// two levels still fill a whole 4 by 4 block. Zero levels give 0 bytes.
uint32_t Dx9TexByteSize(uint32_t type, const uint32_t dims[3], uint32_t levels, uint32_t bitDepth, uint32_t format) {
    // Levels never shrink below one pixel, or one block of a block format.
    const uint32_t block = format < GR_FORMATS && (ImgFmtClassify(format) & IMG_FMT_COMPRESSED) ? 4 : 1;
    uint64_t pixels = 0;
    // The limit of 32 keeps the shifts of the 32-bit dimensions defined, whatever level count is
    // passed.
    for (uint32_t level = 0; level < levels && level < 32; ++level) {
        const uint64_t width = (dims[0] >> level) > block ? dims[0] >> level : block;
        const uint64_t height = (dims[1] >> level) > block ? dims[1] >> level : block;
        uint64_t count = width * height;
        switch (type) {
            case DDI_TEXTURE_2D:
                break;
            case DDI_TEXTURE_CUBE:
                count *= 6;
                break;
            // Volume textures halve in depth as well, down to one slice.
            case DDI_TEXTURE_3D:
                count *= (dims[2] >> level) > 1 ? dims[2] >> level : 1;
                break;
            default:
                ASSERT_NO_VALID_CASE(type);
                return 0;
        }
        pixels += count;
    }
    // Computed in 64 bits and held at the largest 32-bit value instead of wrapping to a small
    // number.
    const uint64_t bytes = pixels * bitDepth / 8;
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

// Size of a single surface from its description, for formats named by Direct3D rather than by GR
// number. It leaves row padding and multisampling out. A 640 by 480 A8R8G8B8 surface gives 1228800
// bytes.
uint32_t Dx9SurfaceByteSize(const D3DSURFACE_DESC& desc) {
    uint32_t bits = 0;
    switch (desc.format) {
        case D3DFMT_R8G8B8:
            bits = 24;
            break;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_G16R16:
        case D3DFMT_Q8W8V8U8:
        case D3DFMT_R32F:
            bits = 32;
            break;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A8P8:
        case D3DFMT_V8U8:
        case D3DFMT_R16F:
            bits = 16;
            break;
        case D3DFMT_R3G3B2:
        case D3DFMT_A8:
        case D3DFMT_L8:
            bits = 8;
            break;
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F:
            bits = 64;
            break;
        // Block formats are given as average bits per pixel: DXT1 stores 16 pixels in 8 bytes, the
        // others 16 pixels in 16 bytes.
        case D3DFMT_DXT1:
            bits = 4;
            break;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
        case D3DFMT_ATI2:
            bits = 8;
            break;
        // Formats not listed, depth formats among them, report a size of 0.
        default:
            bits = 0;
            break;
    }
    // The product needs 64 bits: 64 bits times 8192 times 8192 is exactly 2 to the 32nd and would
    // wrap to 0, while the true size is 536870912 bytes.
    return static_cast<uint32_t>(uint64_t{bits} * desc.width * desc.height / 8);
}

// ---- Creation and release ----------------------------------------------------------------

CDxTexture* Dx9TexCreate(DxContext* context, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                         uint32_t format, uint32_t type, uint32_t flags, int category, uint32_t reserved) {
    // Works out the final size, level count, format and pool, then creates the device object. The
    // caller gets a texture even when the format or the memory is lacking; it is then a
    // substitute. The texture is not yet in the context's list: Dx9TexSetOwner puts it there, and
    // until then a reset or restore does not see it.
    CDxTexture* texture = MemNew<CDxTexture>(MemCategoryGetDDITexture());
    // Wipes the object after its construction, so values set by a constructor or member
    // initialiser of CDxTexture would be lost. Defaults other than zero belong below.
    std::memset(static_cast<void*>(texture), 0, sizeof(CDxTexture));
    texture->m_context = context;
    texture->m_closes = s_closes;
    // In the managed pool the runtime keeps a system copy and reloads the texture after a reset.
    // Targets are moved to the default pool further down.
    texture->m_devicePool = D3DPOOL_MANAGED;
    texture->m_dims[0] = width;
    texture->m_dims[1] = height;
    texture->m_dims[2] = type == DDI_TEXTURE_3D ? depth : 1;
    texture->m_levels = levels;
    texture->m_type = type;
    texture->m_category = category;
    texture->m_reserved = reserved;
    texture->m_format = GR_FORMATS;
    texture->m_lastBindFrame = context->frame;
    texture->m_flags = flags;
    // The size of the back buffer replaces the one passed in. If a metric is not available, the
    // passed value stays for that dimension.
    if (flags & DDI_TEXTURE_BACKBUFFER_SIZED) {
        ASSERTMSG(flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH),
                  "m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH)");
        int32_t value = 0;
        if (IGrDeviceTryGetMetric(GR_METRIC_WIDTH, &value))
            texture->m_dims[0] = static_cast<uint32_t>(value);
        if (IGrDeviceTryGetMetric(GR_METRIC_HEIGHT, &value))
            texture->m_dims[1] = static_cast<uint32_t>(value);
    }
    // Without the cube mipmap capability a cube texture gets the top level alone, whatever was
    // asked for.
    if (type == DDI_TEXTURE_CUBE && !(context->desc.devCaps & GR_DEVCAP_CUBE_MIPMAP))
        texture->m_levels = 1;
    texture->m_format = Dx9TexGetCompatibleFormat(context, format, flags, &texture->m_bitDepth);
    // No format in the chain is supported. The texture borrows the placeholder for that case and
    // no device object is attempted.
    if (texture->m_format >= GR_FORMATS) {
        Substitute(texture, DX_PLACEHOLDER_NO_FORMAT);
        return texture;
    }
    // Limits the chain of this block format by a quarter of the shorter side, so it stops before
    // that side falls below a block of 4. A 256 by 128 texture has a quarter of 32, and the level
    // count of 32 by 32 is the most it may have. A request for 0, the full chain, is replaced by
    // this limit too.
    if (texture->m_format == GR_FORMAT_3DC) {
        const uint32_t side = texture->m_dims[0] < texture->m_dims[1] ? texture->m_dims[0] : texture->m_dims[1];
        const uint32_t quarter = side / 4 > 1 ? side / 4 : 1;
        const uint32_t most = ImgCalcFormatLevelCount(GR_FORMAT_3DC, Coord2u{quarter, quarter});
        if (!texture->m_levels || texture->m_levels > most)
            texture->m_levels = most;
    }
    if ((flags & DDI_TEXTURE_RENDER_TARGET) && !(context->texSupportedRenderTargets & FormatBit(texture->m_format))) {
        LogPrintfA(LOG_ERROR, "Format %u, BB format %u, Tex formats 0x%llx, Rt formats 0x%llx, devCaps 0x%x",
                   texture->m_format, static_cast<uint32_t>(context->backBufferDesc.format),
                   static_cast<unsigned long long>(context->texSupportedTextures),
                   static_cast<unsigned long long>(context->texSupportedRenderTargets), context->desc.devCaps);
        ASSERTMSG(false, "context->texSupportedRenderTargets & (1 << m_format)");
    }
    // Direct3D allows these two usages in the default pool alone. The price is that such textures
    // must be released before a reset and made again after it.
    if (flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH))
        texture->m_devicePool = D3DPOOL_DEFAULT;
    GrPerfAddCounter(GR_COUNTER_TEXTURES, 1);
    CreateDeviceObject(texture);
    // A multisampled target holds its surface in the other pointer, so it is exempt.
    if (!(texture->m_flags & DDI_TEXTURE_MULTISAMPLE))
        ASSERTMSG(texture->m_buffer, "m_buffer");
    return texture;
}

void Dx9TexRelease(CDxTexture* texture) {
    // A substitute carries its placeholder's flags, but is a texture of its
    // own holding a reference to the placeholder's buffer: it goes, and the
    // placeholder stays.
    const uint32_t flags = texture ? texture->m_flags : 0;
    // Null is accepted. A real placeholder is ignored, because other textures may still need it;
    // Dx9TexFreePlaceholders is what destroys those.
    if (!texture || ((flags & DDI_TEXTURE_PLACEHOLDER) && !(flags & DDI_TEXTURE_SUBSTITUTE)))
        return;
    Destroy(texture);
}

// Substitutes that still exist hold their own references, so the Direct3D buffers last until the
// final one is released. The emptied slots make the next Dx9TexRestore build a new set.
void Dx9TexFreePlaceholders() {
    for (CDxTexture*& placeholder : s_placeholders) {
        if (placeholder) {
            placeholder->m_flags &= ~DDI_TEXTURE_PLACEHOLDER;
            Destroy(placeholder);
        }
        placeholder = nullptr;
    }
}

CDxTexture* Dx9TexGetPlaceholder(uint32_t index) { return index < DX_PLACEHOLDERS ? s_placeholders[index] : nullptr; }
CDxTexture* Dx9TexGetDefaultTexture() { return s_placeholders[DX_PLACEHOLDER_DEFAULT]; }

// Marks the texture as owned by pointing m_texture at itself, which Dx9TexObtainSurface later
// requires. Substitutes carry the placeholder flag and so get neither the mark nor the owner id.
// Both kinds are moved to the end of the context's list.
void Dx9TexSetOwner(CDxTexture* texture, uint32_t ownerId) {
    ASSERTMSG(!texture->m_texture, "m_texture == NULL");
    if (!(texture->m_flags & DDI_TEXTURE_PLACEHOLDER)) {
        texture->m_texture = texture;
        texture->m_ownerId = ownerId;
    }
    DxContext* context = texture->m_context;
    Unlink(context, texture);
    Link(context, texture);
}

// Hides the two internal flags, so a caller sees neither that it holds a placeholder nor that its
// texture was replaced by one.
uint32_t Dx9TexGetFlags(const CDxTexture* texture) {
    return texture->m_flags & ~(DDI_TEXTURE_PLACEHOLDER | DDI_TEXTURE_SUBSTITUTE);
}

// Returns the pointer without adding a reference. A texture has one of the two objects, or none
// while it is lost.
IDirect3DResource9* Dx9TexGetRenderSurfaceObject(const CDxTexture* texture) {
    if (texture->m_multiSampledRenderTarget)
        return texture->m_multiSampledRenderTarget;
    return texture->m_buffer;
}

// ---- Reset and restore -------------------------------------------------------------------

void Dx9TexReleaseDefaultPool(DxContext* context) {
    // Needed before a device reset, which Direct3D refuses while default-pool objects exist. The
    // textures stay in the list with their descriptions, so Dx9TexRestore can find and rebuild
    // them.
    for (CDxTexture* texture = context->textureHead; texture; texture = texture->next) {
        if (texture->m_devicePool == D3DPOOL_DEFAULT)
            ReleaseDeviceObjects(texture);
    }
}

void Dx9TexReleaseAll(DxContext* context) {
    for (CDxTexture* texture = context->textureHead; texture; texture = texture->next)
        ReleaseDeviceObjects(texture);
    // Has to come before the close count goes up: Destroy still sees the placeholders' context as
    // live and takes their bytes off its total.
    Dx9TexFreePlaceholders();
    // Textures their owners still hold outlive the context: they belong to
    // the closed one from now on and forget it.
    ++s_closes;
    // Clears the remembered bindings without calling the device. Dx9TexUnbindAll is the one that
    // also empties the device's samplers.
    for (uint32_t i = 0; i < SHADER_MAX_SAMPLERS; ++i)
        context->samplers[i] = nullptr;
    for (uint32_t i = 0; i < DX_MAX_VERTEX_SAMPLERS; ++i)
        context->vertexSamplers[i] = nullptr;
    context->samplerCount = context->vertexSamplerCount = 0;
}

void Dx9TexRestore(DxContext* context) {
    // The probe goes first, because recreating a depth texture looks up the format it chooses.
    Probe(context);
    TArray<CDxTexture*> lost(16);
    // Picks the default-pool textures left with no object. Managed textures and substitutes are
    // passed by, since their pool is the managed one.
    for (CDxTexture* texture = context->textureHead; texture; texture = texture->next) {
        if (!texture->m_buffer && !texture->m_multiSampledRenderTarget && texture->m_devicePool == D3DPOOL_DEFAULT)
            lost.Add(texture);
    }
    // Depth textures first, then render targets, the larger first: the
    // largest surfaces find room before memory fragments.
    auto before = [](const CDxTexture* a, const CDxTexture* b) {
        const bool depthA = (a->m_flags & DDI_TEXTURE_DEPTH) != 0;
        const bool depthB = (b->m_flags & DDI_TEXTURE_DEPTH) != 0;
        if (depthA != depthB)
            return depthA;
        const bool targetA = (a->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
        const bool targetB = (b->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
        if (targetA != targetB)
            return targetA;
        return a->m_byteSize > b->m_byteSize;
    };
    // Insertion sort; equal entries keep their list order because before is strict. An 8 MB
    // target, a 1 MB depth texture and a 4 MB target end up as depth, 8 MB, 4 MB.
    for (unsigned i = 1; i < lost.Count(); ++i) {
        CDxTexture* moving = lost[i];
        unsigned j = i;
        for (; j > 0 && before(moving, lost[j - 1]); --j)
            lost[j] = lost[j - 1];
        lost[j] = moving;
    }
    for (CDxTexture* texture : lost)
        Recreate(texture);
    // The managed placeholders outlive a reset, so they are made on the first restore and again
    // after Dx9TexReleaseAll has freed them.
    if (!s_placeholders[0])
        MakePlaceholders(context);
}

// ---- Surfaces and binding ----------------------------------------------------------------

uint32_t Dx9TexObtainSurface(CDxTexture* texture, bool forLocking, IDirect3DSurface9** surface) {
    *surface = nullptr;
    // Refuses placeholders and substitutes alike, so that nobody draws into or locks a buffer that
    // other textures share.
    if (texture->m_flags & DDI_TEXTURE_PLACEHOLDER)
        return DDI_RESULT_FAILED;
    if (texture->m_texture != texture) {
        LogPrintfA(LOG_ERROR, "Pool(%u) Dims(%u,%u) Flags(%x) Format(%u) Levels(%u) Type(%u)",
                   static_cast<uint32_t>(texture->m_devicePool), texture->m_dims[0], texture->m_dims[1],
                   texture->m_flags, texture->m_format, texture->m_levels, texture->m_type);
        ASSERTMSG(false, "ObtainSurface error!");
        return DDI_RESULT_FAILED;
    }
    ASSERTMSG(texture->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    // An owned texture without an object has lost it, for instance between the release for a reset
    // and the restore.
    if (!texture->m_buffer && !texture->m_multiSampledRenderTarget)
        return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
    if (texture->m_multiSampledRenderTarget) {
        // The other paths hand out a surface with a reference of its own, so this one adds one
        // too: on success the caller has one reference to release.
        texture->m_multiSampledRenderTarget->AddRef();
        *surface = texture->m_multiSampledRenderTarget;
        return DDI_RESULT_OK;
    }
    IDirect3DTexture9* object = static_cast<IDirect3DTexture9*>(texture->m_buffer);
    IDirect3DSurface9* levelOut = nullptr;
    DX9_CHECK_RESULT(object->GetSurfaceLevel(0, &levelOut));
    TRef<IDirect3DSurface9> level = TRef<IDirect3DSurface9>::Adopt(levelOut);
    ASSERTMSG(level, "textureSurface");
    // Level 0 itself serves for drawing, and for locking an ordinary texture. A default-pool
    // target cannot be locked directly and needs the copy below.
    if (!forLocking || !(texture->m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_DEPTH))) {
        *surface = level.Detach();
        return DDI_RESULT_OK;
    }
    DxContext* context = texture->m_context;
    // The system-memory copy is made on the first request and kept for later ones, until
    // ReleaseDeviceObjects drops it. It has the size and format of level 0, as GetRenderTargetData
    // demands.
    if (!texture->m_bufferStaging) {
        const D3d9Result made = context->device->CreateTexture(texture->m_dims[0], texture->m_dims[1], 1, 0,
                                                               Dx9TexGetD3dFormat(texture->m_format),
                                                               D3DPOOL_SYSTEMMEM, &texture->m_bufferStaging);
        if (D3d9Failed(made) || !texture->m_bufferStaging) {
            texture->m_bufferStaging = nullptr;
            return DDI_RESULT_OUT_OF_VIDEO_MEMORY;
        }
        MemTrackExternalAlloc(texture->m_bufferStaging, MEM_EXTERNAL_KIND_VIDEO,
                              Dx9TexByteSize(texture->m_type, texture->m_dims, 1, texture->m_bitDepth,
                                             texture->m_format),
                              0, 0, texture->m_category);
    }
    IDirect3DSurface9* stagingOut = nullptr;
    texture->m_bufferStaging->GetSurfaceLevel(0, &stagingOut);
    TRef<IDirect3DSurface9> staging = TRef<IDirect3DSurface9>::Adopt(stagingOut);
    ASSERTMSG(staging, "stagingSurface");
    // Copies the target's pixels into the staging surface, which makes the caller wait for the
    // graphics device. The caller receives that copy, so what it writes there does not reach the
    // render target.
    const D3d9Result read = context->device->GetRenderTargetData(level.Get(), staging.Get());
    level.Reset();
    // These three failures are reported to the caller with separate codes. Dx9TexGetSurface turns
    // the first into a lost-device mark on the context.
    if (read == D3DERR_DRIVERINTERNALERROR || read == D3DERR_DEVICELOST || read == D3DERR_NOTAVAILABLE) {
        return read == D3DERR_DRIVERINTERNALERROR ? DDI_RESULT_RESOURCES_LOST
               : read == D3DERR_DEVICELOST       ? DDI_RESULT_DEVICE_LOST
                                                 : DDI_RESULT_FAILED;
    }
    DX9_CHECK_RESULT(read);
    *surface = staging.Detach();
    return DDI_RESULT_OK;
}

// Adds the format, the size and a render-target test to Dx9TexObtainSurface. Format and dimensions
// are filled in even when the call fails; the surface is then null.
uint32_t Dx9TexGetSurface(DxContext* context, CDxTexture* texture, bool forLocking, bool renderTargetOnly,
                          uint32_t* format, uint32_t dims[2], IDirect3DSurface9** surface) {
    ASSERTMSG(!forLocking || texture, "!forLocking || (texture != NULL)");
    *surface = nullptr;
    *format = texture->m_format;
    dims[0] = texture->m_dims[0];
    dims[1] = texture->m_dims[1];
    if (renderTargetOnly && !(texture->m_flags & DDI_TEXTURE_RENDER_TARGET))
        return DDI_RESULT_FAILED;
    const uint32_t result = Dx9TexObtainSurface(texture, forLocking, surface);
    if (result == DDI_RESULT_RESOURCES_LOST)
        context->lostDeviceMet = true;
    return result;
}

void Dx9TexBind(CDxTexture* texture, uint32_t sampler) {
    ASSERTMSG(!texture->m_multiSampledRenderTarget, "!m_multiSampledRenderTarget");
    // The flag is tested again after the request, because the owner may not have given up its
    // lock.
    if (texture->m_flags & DDI_TEXTURE_LOCKED) {
        // Its owner is asked to unlock it first.
        GrTextureRequestUnlockById(texture->m_ownerId);
        if (texture->m_flags & DDI_TEXTURE_LOCKED)
            ErrorAssertFailedFormat(__FILE__, __LINE__, "Render from locked texture");
    }
    DxContext* context = texture->m_context;
    // Counts a texture's bytes once a frame: a 1 MB texture bound to samplers 0 and 3 in the same
    // frame adds 1 MB, not 2.
    if (texture->m_lastBindFrame != context->frame) {
        texture->m_lastBindFrame = context->frame;
        context->boundBytes += texture->m_byteSize;
    }
    if (texture->m_buffer)
        DX9_CHECK_RESULT(context->device->SetTexture(sampler, texture->m_buffer));
}

// Brings the device's samplers in line with the two lists by comparing them with what the context
// remembers. With A, B, C bound and a new list of A, D, sampler 2 is emptied, sampler 0 is left
// alone and sampler 1 gets D. Empty slots are cleared first, then the changed ones are bound.
void Dx9SetSamplerTextures(DxContext* context, uint32_t count, CDxTexture* const* textures, uint32_t vertexCount,
                           CDxTexture* const* vertexTextures) {
    ASSERTMSG(count <= SHADER_MAX_SAMPLERS, "samplerCount <= SHADER_MAX_SAMPLERS");
    ASSERT(vertexCount <= DX_MAX_VERTEX_SAMPLERS);
    IDirect3DDevice9* device = context->device;
    // The count grows to the highest number of samplers used and is not lowered here, so the loop
    // below also reaches slots left over from a longer list.
    if (context->samplerCount < count)
        context->samplerCount = count;
    for (uint32_t i = context->samplerCount; i-- > 0;) {
        if (context->samplers[i] && (i >= count || !textures[i])) {
            device->SetTexture(i, nullptr);
            context->samplers[i] = nullptr;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        // An unchanged slot skips Dx9TexBind entirely, and with it the test for a lock and the
        // count of bound bytes.
        if (textures[i] == context->samplers[i])
            continue;
        if (textures[i])
            Dx9TexBind(textures[i], i);
        else
            device->SetTexture(i, nullptr);
        context->samplers[i] = textures[i];
    }
    if (context->vertexSamplerCount < vertexCount)
        context->vertexSamplerCount = vertexCount;
    // Vertex samplers follow the same scheme with their own list. Their device numbers start at
    // D3DVERTEXTEXTURESAMPLER0, while the context's array starts at 0.
    for (uint32_t i = context->vertexSamplerCount; i-- > 0;) {
        if (context->vertexSamplers[i] && (i >= vertexCount || !vertexTextures[i])) {
            device->SetTexture(D3DVERTEXTEXTURESAMPLER0 + i, nullptr);
            context->vertexSamplers[i] = nullptr;
        }
    }
    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (vertexTextures[i] == context->vertexSamplers[i])
            continue;
        ASSERTMSG(vertexTextures[i], "vertexTexture[index] != NULL");
        if (vertexTextures[i])
            Dx9TexBind(vertexTextures[i], D3DVERTEXTEXTURESAMPLER0 + i);
        context->vertexSamplers[i] = vertexTextures[i];
    }
}

// Empties each sampler that the context remembers as bound, on the device and in the context
// together, so that the next Dx9SetSamplerTextures starts from nothing.
void Dx9TexUnbindAll(DxContext* context) {
    for (uint32_t i = context->samplerCount; i-- > 0;) {
        if (context->samplers[i]) {
            context->device->SetTexture(i, nullptr);
            context->samplers[i] = nullptr;
        }
    }
    for (uint32_t i = context->vertexSamplerCount; i-- > 0;) {
        if (context->vertexSamplers[i]) {
            context->device->SetTexture(D3DVERTEXTEXTURESAMPLER0 + i, nullptr);
            context->vertexSamplers[i] = nullptr;
        }
    }
    context->samplerCount = context->vertexSamplerCount = 0;
}

uint32_t Dx9TexSetGlobalTexture(DxContext* context, uint32_t slot, CDxTexture* texture) {
    ASSERT(slot < DX_GLOBAL_TEXTURES);
    // Records the texture for the slot without binding it. A slot out of range is dropped, and the
    // result is still DDI_RESULT_OK.
    if (slot < DX_GLOBAL_TEXTURES)
        context->globalTextures[slot] = texture;
    return DDI_RESULT_OK;
}

uint32_t Dx9TexSetVertexTexture(DxContext* context, uint32_t slot, CDxTexture* texture) {
    ASSERT(slot < 2);
    // The two slots take the vertex samplers from the top down: slot 0 uses sampler 3 and slot 1
    // uses sampler 2, while the list in Dx9SetSamplerTextures fills them from 0 up.
    const uint32_t sampler = slot == 0 ? D3DVERTEXTEXTURESAMPLER3 : D3DVERTEXTEXTURESAMPLER2;
    if (texture)
        Dx9TexBind(texture, sampler);
    else
        context->device->SetTexture(sampler, nullptr);
    return DDI_RESULT_OK;
}
