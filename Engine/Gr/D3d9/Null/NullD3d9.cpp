#include "Engine/Gr/D3d9/Null/NullD3d9.h"

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// The display modes every null adapter lists, before its own mode.
constexpr D3DDISPLAYMODE MODES[] = {
    {640, 480, 60, D3DFMT_X8R8G8B8},   {800, 600, 60, D3DFMT_X8R8G8B8},   {1024, 768, 60, D3DFMT_X8R8G8B8},
    {1280, 720, 60, D3DFMT_X8R8G8B8},  {1280, 1024, 60, D3DFMT_X8R8G8B8}, {1600, 900, 60, D3DFMT_X8R8G8B8},
};
constexpr uint32_t MODE_COUNT = sizeof(MODES) / sizeof(MODES[0]) + 1;

}  // namespace

IDirect3D9* D3d9NullCreate(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    D3d9NullSettings settings;
    D3d9NullGetSettings(&settings);
    return MemNew<CNullD3d9>(MemCategoryGetDDI(), settings);
}

CNullD3d9::CNullD3d9(const D3d9NullSettings& settings, NullRasterCreateProc rasterCreate)
    : m_settings(settings), m_rasterCreate(rasterCreate) {
    m_control.m_occlusion.store(settings.occlusionCount, std::memory_order_relaxed);
}

uint32_t CNullD3d9::Release() {
    unsigned left;
    if (m_refs.Release(&left))
        MemDelete(this);
    return left;
}

D3d9Result CNullD3d9::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER9* identifier) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_GetAdapterIdentifier);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || !identifier))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        *identifier = D3DADAPTER_IDENTIFIER9{};
        StrCopy(identifier->driver, "null", sizeof(identifier->driver));
        StrCopy(identifier->description, m_settings.description, sizeof(identifier->description));
        StrPrintf(identifier->deviceName, sizeof(identifier->deviceName), "null%u", adapter);
        identifier->driverVersion = m_settings.driverVersion;
        identifier->vendorId = m_settings.vendorId;
        identifier->deviceId = m_settings.deviceId;
    }
    return call.Done(result, "%u, 0x%x", adapter, flags);
}

uint32_t CNullD3d9::ModeCount() const {
    return m_settings.modeCount ? (m_settings.modeCount < D3D9_NULL_DISPLAY_MODES ? m_settings.modeCount
                                                                                 : D3D9_NULL_DISPLAY_MODES)
                                : MODE_COUNT;
}

uint32_t CNullD3d9::GetAdapterModeCount(uint32_t adapter, D3DFORMAT format) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_GetAdapterModeCount);
    const uint32_t count =
        adapter < m_settings.adapterCount && (format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5) ? ModeCount() : 0;
    call.Done(D3D_OK, "%u, %u", adapter, format);
    return count;
}

D3d9Result CNullD3d9::EnumAdapterModes(uint32_t adapter, D3DFORMAT format, uint32_t mode, D3DDISPLAYMODE* out) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_EnumAdapterModes);
    D3d9Result result = call.Fault();
    if (result == D3D_OK &&
        (adapter >= m_settings.adapterCount || !out || mode >= ModeCount() ||
         (format != D3DFMT_X8R8G8B8 && format != D3DFMT_R5G6B5)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        *out = m_settings.modeCount ? m_settings.modes[mode]
               : mode + 1 < MODE_COUNT ? MODES[mode]
                                       : m_settings.displayMode;
        out->format = format;
    }
    return call.Done(result, "%u, %u, %u", adapter, format, mode);
}

D3d9Result CNullD3d9::GetAdapterDisplayMode(uint32_t adapter, D3DDISPLAYMODE* mode) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_GetAdapterDisplayMode);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || !mode))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        *mode = m_settings.displayMode;
    return call.Done(result, "%u", adapter);
}

D3d9Result CNullD3d9::CheckDeviceFormat(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                       uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_CheckDeviceFormat);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || deviceType != D3DDEVTYPE_HAL))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !NullFormatSupported(m_settings, usage, resourceType, checkFormat))
        result = D3DERR_NOTAVAILABLE;
    return call.Done(result, "%u, %u, %u, 0x%x, %u, 0x%x", adapter, deviceType, adapterFormat, usage, resourceType,
                     static_cast<uint32_t>(checkFormat));
}

D3d9Result CNullD3d9::CheckMultiSample(D3DMULTISAMPLE_TYPE type, uint32_t quality) const {
    if (type == D3DMULTISAMPLE_NONE)
        return quality == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (type == D3DMULTISAMPLE_NONMASKABLE)
        return m_settings.maxMultiSample >= 2 && quality < 2 ? D3D_OK : D3DERR_NOTAVAILABLE;
    return type <= m_settings.maxMultiSample && (type == 2 || type == 4 || type == 8 || type == 16) && quality == 0
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
}

D3d9Result CNullD3d9::CheckDeviceMultiSampleType(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                                int32_t windowed, D3DMULTISAMPLE_TYPE type, uint32_t* qualityLevels) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_CheckDeviceMultiSampleType);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || deviceType != D3DDEVTYPE_HAL))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !NullFormatSupported(m_settings, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, surfaceFormat) &&
        !NullFormatSupported(m_settings, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, surfaceFormat))
        result = D3DERR_NOTAVAILABLE;
    if (result == D3D_OK)
        result = CheckMultiSample(type, 0);
    if (qualityLevels)
        *qualityLevels = result == D3D_OK ? (type == D3DMULTISAMPLE_NONMASKABLE ? 2 : 1) : 0;
    return call.Done(result, "%u, %u, %u, %i, %u", adapter, deviceType, surfaceFormat, windowed, type);
}

D3d9Result CNullD3d9::CheckDepthStencilMatch(uint32_t adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                            D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_CheckDepthStencilMatch);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || deviceType != D3DDEVTYPE_HAL))
        result = D3DERR_INVALIDCALL;
    // Any colour target goes with any depth format here, as on current hardware.
    if (result == D3D_OK &&
        (!NullFormatSupported(m_settings, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, renderTargetFormat) ||
         (!NullFormatSupported(m_settings, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depthStencilFormat) &&
          !NullFormatSupported(m_settings, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, depthStencilFormat))))
        result = D3DERR_NOTAVAILABLE;
    return call.Done(result, "%u, %u, %u, 0x%x, 0x%x", adapter, deviceType, adapterFormat,
                     static_cast<uint32_t>(renderTargetFormat), static_cast<uint32_t>(depthStencilFormat));
}

D3d9Result CNullD3d9::GetDeviceCaps(uint32_t adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_GetDeviceCaps);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || !caps))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && deviceType != D3DDEVTYPE_HAL)
        result = D3DERR_NOTAVAILABLE;
    if (result == D3D_OK) {
        *caps = m_settings.caps;
        caps->adapterOrdinal = adapter;
        caps->deviceType = deviceType;
    }
    return call.Done(result, "%u, %u", adapter, deviceType);
}

D3d9Result CNullD3d9::CreateDevice(uint32_t adapter, D3DDEVTYPE deviceType, void* focusWindow, uint32_t behaviorFlags,
                                  D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_CreateDevice);
    D3d9Result result = call.Fault();
    const uint32_t processing =
        behaviorFlags &
        (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING);
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || !params || !device ||
                             (processing & (processing - 1)) != 0 || !processing))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && deviceType != D3DDEVTYPE_HAL)
        result = D3DERR_NOTAVAILABLE;
    if (result == D3D_OK) {
        // A device that draws through a rasteriser is safe to call from any
        // thread; one its caller calls from one thread may draw on it.
        const uint32_t flags = m_rasterCreate ? behaviorFlags | D3DCREATE_MULTITHREADED : behaviorFlags;
        CNullDevice* created = MemNew<CNullDevice>(MemCategoryGetDDI(), this, adapter, flags, behaviorFlags);
        result = created->Init(params, focusWindow);
        if (result == D3D_OK)
            *device = created;
        else
            created->Release();
    }
    if (result != D3D_OK && device)
        *device = nullptr;
    return call.Done(result, "%u, %u, 0x%x", adapter, deviceType, behaviorFlags);
}

D3d9Result CNullD3d9::QueryVideoMemory(uint32_t adapter, uint64_t* bytes) {
    CNullCall call(&m_control, nullptr, D3D9_NULL_QueryVideoMemory);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (adapter >= m_settings.adapterCount || !bytes))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_settings.videoMemory)
        result = D3DERR_NOTAVAILABLE;
    if (bytes)
        *bytes = result == D3D_OK ? m_settings.videoMemory : 0;
    return call.Done(result, "%u", adapter);
}
