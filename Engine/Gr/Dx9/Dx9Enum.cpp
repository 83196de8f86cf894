/*
 * Keeps a list of the Direct3D 9 adapters the engine can use and answers queries about them.
 * DxEnumAdapters rebuilds it: each adapter's caps, identity and compatibility flags are read
 * first, then condensed into capability bits. Until it has run, and after DxEnumShutdown, the list
 * is empty and lookups fail. One lock guards the list, and readers get a copy of an entry, so the
 * info and display-mode queries call Direct3D without holding it. A list index is not an adapter
 * ordinal, because rejected adapters leave no gap; the ordinal is stored in the entry.
 */
#include "Engine/Gr/Dx9/Dx9Enum.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Compat.h"

namespace {

// A fixed list: no heap, no initialiser to run before main. Adapters past
// the last slot are left out, with a line in the log.
CCriticalSection s_lock;
DxAdapterDesc s_adapters[DX_MAX_ADAPTERS];
uint32_t s_adapterCount = 0;

// Compatibility flags that change what this module sets.
constexpr uint32_t COMPAT_NO_CLIP_PLANES = 0x1;
constexpr uint32_t COMPAT_NO_ANISOTROPY = 0x10;
constexpr uint32_t COMPAT_NO_MULTISAMPLE = 0x100;

// Shader versions carry the stage in the upper half and major and minor in the lower, so plain
// comparisons order versions of the same stage: 0xFFFE0200 is below 0xFFFE0300.
constexpr uint32_t VS_30 = 0xFFFE0300;
constexpr uint32_t PS_30 = 0xFFFF0300;

// Needs the vendor id and compatibility flags already in desc, since both change the result. It
// also writes to desc, recording when only non-maskable multisampling is available.
uint32_t CapsBits(IDirect3D9* d3d, const D3DCAPS9& caps, DxAdapterDesc& desc) {
    const uint32_t ordinal = desc.adapter;
    const D3DDEVTYPE type = static_cast<D3DDEVTYPE>(desc.deviceType);
    uint32_t bits = GR_DEVCAP_DX9;
    // One vendor's adapters are taken to support alpha to coverage; the other's must accept the
    // special ATOC format. An adapter whose identity could not be read has vendor 0 and gets no
    // bit.
    if (desc.vendorId == 0x1002 ||
        (desc.vendorId == 0x10DE && D3d9Succeeded(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0,
                                                                          D3DRTYPE_SURFACE, D3DFMT_ATOC))))
        bits |= GR_DEVCAP_ALPHA_TO_COVERAGE;
    if (caps.cubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
        bits |= GR_DEVCAP_CUBE_MIPMAP;
    if ((caps.textureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && !(desc.compatFlags & COMPAT_NO_ANISOTROPY)) {
        // The bits add up: a maximum of 8 sets both the 4 and the 8 bit.
        bits |= caps.maxAnisotropy >= 4 ? GR_DEVCAP_ANISO_4 : 0;
        bits |= caps.maxAnisotropy >= 8 ? GR_DEVCAP_ANISO_8 : 0;
        bits |= caps.maxAnisotropy >= 16 ? GR_DEVCAP_ANISO_16 : 0;
    }
    if (caps.textureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
        bits |= GR_DEVCAP_MIP_LINEAR;
    if (caps.caps2 & D3DCAPS2_FULLSCREENGAMMA)
        bits |= GR_DEVCAP_GAMMA;
    if (type == D3DDEVTYPE_HAL)
        bits |= GR_DEVCAP_HAL;
    if (type == D3DDEVTYPE_REF)
        bits |= GR_DEVCAP_REF;
    const bool vs30 = caps.vertexShaderVersion >= VS_30;
    // Below vs_3_0 the instancing check must answer exactly D3D_OK.
    if (vs30 || d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_INST) == D3D_OK)
        bits |= GR_DEVCAP_INSTANCING;
    if (!(desc.compatFlags & COMPAT_NO_MULTISAMPLE)) {
        // Two maskable samples are tried first. The non-maskable type is only a fallback, and the
        // flag in desc tells which of the two worked.
        if (D3d9Succeeded(d3d->CheckDeviceMultiSampleType(ordinal, type, D3DFMT_X8R8G8B8, 0,
                                                          D3DMULTISAMPLE_2_SAMPLES, nullptr))) {
            bits |= GR_DEVCAP_MULTISAMPLE;
        } else if (D3d9Succeeded(d3d->CheckDeviceMultiSampleType(ordinal, type, D3DFMT_X8R8G8B8, 0,
                                                                 D3DMULTISAMPLE_NONMASKABLE, nullptr))) {
            bits |= GR_DEVCAP_MULTISAMPLE;
            desc.nonMaskableMultisample = 1;
        }
    }
    // A clear POW2 cap means textures of any size work without limits. The conditional cap means
    // they work under restrictions, and either one is enough here.
    if ((caps.textureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) || !(caps.textureCaps & D3DPTEXTURECAPS_POW2))
        bits |= GR_DEVCAP_NONPOW2;
    if (caps.pixelShaderVersion >= PS_30)
        bits |= GR_DEVCAP_PS30;
    if (IDxBindNvApiIsLoaded() && IDxBindNvApiStereoEnabled())
        bits |= GR_DEVCAP_STEREO;
    if (vs30)
        bits |= GR_DEVCAP_VS30;
    return bits;
}

// Adds one adapter to the list, or leaves it out if its caps cannot be read or do not suit the
// device type. It runs with s_lock held by DxEnumAdapters.
void DescribeAdapter(IDirect3D9* d3d, uint32_t ordinal, D3DDEVTYPE type) {
    D3DCAPS9 caps;
    if (D3d9Failed(d3d->GetDeviceCaps(ordinal, type, &caps)))
        return;
    // A HAL device must rasterize in hardware and any other type must not; a mismatch drops the
    // adapter.
    const bool rasterizes = (caps.devCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if (rasterizes != (type == D3DDEVTYPE_HAL))
        return;
    DxAdapterDesc desc{};
    desc.adapter = ordinal;
    desc.deviceType = type;
    desc.userClipPlanes = caps.maxUserClipPlanes;
    desc.pixelShaderVersion = caps.pixelShaderVersion;
    // The smaller of the two limits, since a stage needs both a blend stage and a texture.
    desc.textureStages = caps.maxTextureBlendStages < caps.maxSimultaneousTextures ? caps.maxTextureBlendStages
                                                                                    : caps.maxSimultaneousTextures;
    desc.vertexShaderVersion = caps.vertexShaderVersion;
    desc.maxTextureWidth = caps.maxTextureWidth;
    desc.maxTextureHeight = caps.maxTextureHeight;
    if (type == D3DDEVTYPE_HAL) {
        D3DADAPTER_IDENTIFIER9 identifier;
        const D3d9Result result = d3d->GetAdapterIdentifier(ordinal, 0, &identifier);
        DX9_CHECK_RESULT(result);
        if (D3d9Succeeded(result)) {
            desc.driverVersionLow = static_cast<uint32_t>(identifier.driverVersion);
            desc.driverVersionHigh = static_cast<uint32_t>(identifier.driverVersion >> 32);
            desc.deviceId = identifier.deviceId;
            desc.vendorId = identifier.vendorId;
            const DxGpuFamily family = Dx9CompatFindFamily(identifier.vendorId, identifier.deviceId);
            desc.compatFlags = Dx9CompatFlags(family.family, family.subfamily, Dx9CompatGetOsId(),
                                              identifier.driverVersion);
        }
    }
    // This must follow the assignment of compatFlags above, which would otherwise wipe the bit.
    // Dx9DrawLight.cpp clips with an oblique near plane for adapters without clip planes.
    if (!desc.userClipPlanes)
        desc.compatFlags |= COMPAT_NO_CLIP_PLANES;
    desc.videoMemory = DxEnumQueryVideoMemory(d3d);
    desc.devCaps = CapsBits(d3d, caps, desc);
    if (caps.vertexShaderVersion >= VS_30) {
        // Vertex shader 3.0 guarantees at least 256 constants and 512 instruction slots, so lower
        // reports are raised to those. Below 3.0 both fields stay 0.
        desc.maxVertexConstants = caps.maxVertexShaderConst > 256 ? caps.maxVertexShaderConst : 256;
        desc.vs30InstructionSlots =
            caps.maxVertexShader30InstructionSlots > 512 ? caps.maxVertexShader30InstructionSlots : 512;
    }
    if (s_adapterCount >= DX_MAX_ADAPTERS) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: adapter %u left out, only %u are listed", ordinal, DX_MAX_ADAPTERS);
        return;
    }
    s_adapters[s_adapterCount++] = desc;
}

}  // namespace

// Limits the reported size to what the 32-bit result can hold. A null interface or a failed query
// counts as 0 bytes and so ends at the minimum.
uint32_t DxEnumQueryVideoMemory(IDirect3D9* d3d) {
    uint64_t bytes = 0;
    if (d3d && D3d9Failed(d3d->QueryVideoMemory(0, &bytes)))
        bytes = 0;
    // Tested before the cast below, which would otherwise wrap: 4 GiB would turn into 0.
    if (bytes >= 0x100000000ull) {
        LogPrintfA(LOG_PERF, "Reported video memory exceeds the maximum supported bytes: %u", DX_VIDEO_MEMORY_MAX);
        return DX_VIDEO_MEMORY_MAX;
    }
    if (bytes < DX_VIDEO_MEMORY_MIN) {
        LogPrintfA(LOG_PERF, "Reported video memory is below the minimum supported bytes: %u", DX_VIDEO_MEMORY_MIN);
        return DX_VIDEO_MEMORY_MIN;
    }
    return static_cast<uint32_t>(bytes);
}

void DxEnumAdapters(IDirect3D9* d3d) {
    ASSERT(d3d);
    CCriticalSectionScope scope(s_lock);
    s_adapterCount = 0;
    const uint32_t count = d3d->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < count; ++ordinal)
        DescribeAdapter(d3d, ordinal, D3DDEVTYPE_HAL);
}

// Copies the entry under the lock, so the caller's data stays valid if the list is rebuilt. On a
// bad index out is left untouched.
bool DxEnumGetAdapter(uint32_t index, DxAdapterDesc* out) {
    CCriticalSectionScope scope(s_lock);
    if (index >= s_adapterCount)
        return false;
    *out = s_adapters[index];
    return true;
}

uint32_t DxEnumGetAdapterCount() {
    CCriticalSectionScope scope(s_lock);
    return s_adapterCount;
}

void DxEnumShutdown() {
    CCriticalSectionScope scope(s_lock);
    s_adapterCount = 0;
}

void DxEnumGetAdapterInfo(uint32_t index, char16_t* text, uint32_t textChars, uint32_t* outCaps,
                          uint32_t* outVideoMemory) {
    IDirect3D9* d3d = IDxBindPeek();
    DxAdapterDesc desc;
    // On this return none of the outputs are written, so callers should set them beforehand.
    if (!d3d || !DxEnumGetAdapter(index, &desc))
        return;
    D3DADAPTER_IDENTIFIER9 identifier;
    const D3d9Result result = d3d->GetAdapterIdentifier(desc.adapter, 0, &identifier);
    DX9_CHECK_RESULT(result);
    if (text && textChars) {
        // A failed query leaves the identifier without usable content, so the text becomes an
        // empty string. The other outputs come from the stored entry and are still filled.
        if (D3d9Succeeded(result))
            StrConvertAsciiToWide(text, identifier.description, textChars);
        else
            text[0] = 0;
    }
    if (outCaps)
        *outCaps = desc.devCaps;
    if (outVideoMemory)
        *outVideoMemory = desc.videoMemory;
}

void DxEnumGetDisplayMode(uint32_t index, uint32_t modeIndex, uint32_t* outWidth, uint32_t* outHeight,
                          uint32_t* outColorBits, uint32_t* outRefreshRate) {
    IDirect3D9* d3d = IDxBindPeek();
    DxAdapterDesc desc;
    // The order of the tests matters: desc.adapter is only filled once DxEnumGetAdapter has
    // succeeded. On any failure the outputs stay untouched.
    if (!d3d || !DxEnumGetAdapter(index, &desc) || modeIndex >= d3d->GetAdapterModeCount(desc.adapter, D3DFMT_X8R8G8B8))
        return;
    D3DDISPLAYMODE mode;
    const D3d9Result result = d3d->EnumAdapterModes(desc.adapter, D3DFMT_X8R8G8B8, modeIndex, &mode);
    DX9_CHECK_RESULT(result);
    if (D3d9Failed(result))
        return;
    const bool deep = mode.format == D3DFMT_R8G8B8 || mode.format == D3DFMT_A8R8G8B8 || mode.format == D3DFMT_X8R8G8B8;
    if (outWidth)
        *outWidth = mode.width;
    if (outHeight)
        *outHeight = mode.height;
    // Reports color bits without alpha or padding, so a 32-bit X8R8G8B8 mode counts as 24; every
    // format not listed above counts as 16.
    if (outColorBits)
        *outColorBits = deep ? 24 : 16;
    if (outRefreshRate)
        *outRefreshRate = mode.refreshRate;
}
