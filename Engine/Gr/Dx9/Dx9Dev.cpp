// The device: open and close, the application of the settings, creation
// and reset with their fall-backs, what a reset loses, the frame pump and
// the device's commands.

#include "Engine/Gr/Dx9/Dx9Dev.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9DdiInt.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"

namespace {

// Behaviours of the device creation, tried in this order on hardware.
constexpr uint32_t BEHAVIOR_PURE = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | D3DCREATE_FPU_PRESERVE;
// Drops only the pure-device bit, so hardware vertex processing is still used when a driver
// refuses a pure device.
constexpr uint32_t BEHAVIOR_HARDWARE = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;
// The last resort on hardware, and the only behaviour tried when the adapter's device type is not
// HAL.
constexpr uint32_t BEHAVIOR_SOFTWARE = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE;

// Both bits are required: DxCreateOrResetDevice compares the masked capabilities with this whole
// value, so vertex shaders 3.0 without pixel shaders 3.0 do not pass.
constexpr uint32_t DEVCAP_SHADER_MODEL_3 = GR_DEVCAP_VS30 | GR_DEVCAP_PS30;

// Settings are being applied: the window procedure's size, move and
// display-change handling must not re-enter.
bool s_updating = false;
// The first device created in the process reads the adapter's description.
bool s_described = false;

// The call's own result is ignored: value starts as the fallback, and that is what comes back if
// the call leaves it unwritten.
int32_t Metric(uint32_t metric, int32_t fallback) {
    int32_t value = fallback;
    IGrDeviceTryGetMetric(metric, &value);
    return value;
}

// Stores one value for all modes, where PublishCurrent stores it for the context's mode alone. The
// metrics are signed, so an unsigned value with its top bit set reads back as negative and must be
// cast back.
void PublishAll(uint32_t metric, uint32_t value) {
    IGrDeviceSetMetricAllModes(metric, static_cast<int32_t>(value), false);
}

void PublishCurrent(DxContext* context, uint32_t metric, int32_t value) {
    IGrDeviceSetModeMetric(context->devMode, metric, value, false);
}

// Picks the default colour depth for full screen: true leads to 32 bits, false to 16. The 24-bit
// format counts as deep too.
bool IsDeepFormat(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Clearing the pointer makes a second call on the same field do nothing.
void ReleaseSurface(IDirect3DSurface9** surface) {
    if (*surface) {
        (*surface)->Release();
        *surface = nullptr;
    }
}

// Direct3D refuses to reset a device while references to its back buffer or default-pool surfaces
// are held, so these go before each reset as well as at a full release.
void ReleasePerFrameSurfaces(DxContext* context) {
    ReleaseSurface(&context->defaultBackBuffer);
    ReleaseSurface(&context->defaultDepth);
    ReleaseSurface(&context->readBack);
}

// Turns the multisample metric into a Direct3D type. The quality stays 0 unless the adapter uses
// the non-maskable type and reports at least one quality level.
D3DMULTISAMPLE_TYPE MultiSampleType(DxContext* context, bool fullScreenLockable, uint32_t* quality) {
    *quality = 0;
    // Direct3D 9 does not allow a lockable back buffer to be multisampled, so the full-screen
    // lockable case gets none, whatever the metric asks for.
    if ((context->desc.compatFlags & DX_COMPAT_NO_MULTISAMPLE) || fullScreenLockable)
        return D3DMULTISAMPLE_NONE;
    const int32_t level = Metric(GR_METRIC_MULTISAMPLE, 0);
    if (level <= 0)
        return D3DMULTISAMPLE_NONE;
    if (context->desc.nonMaskableMultisample) {
        // The quality levels of the non-maskable type are not recorded: the
        // level asks for quality level - 1, kept below what the adapter offers.
        uint32_t offered = 0;
        IDirect3D9* d3d = IDxBindPeek();
        if (d3d && D3d9Succeeded(d3d->CheckDeviceMultiSampleType(context->desc.adapter, D3DDEVTYPE_HAL,
                                                                 context->adapterMode.format, 1,
                                                                 D3DMULTISAMPLE_NONMASKABLE, &offered)) &&
            offered) {
            // With 4 levels offered, metric level 3 gives quality 2, while level 6 would give 5
            // and is cut to 3. The subtraction cannot wrap, since levels of 0 and below have
            // already returned.
            const uint32_t wanted = static_cast<uint32_t>(level - 1);
            *quality = wanted < offered ? wanted : offered - 1;
        }
        // This type is returned even when the adapter query fails or offers nothing; the quality
        // is then 0.
        return D3DMULTISAMPLE_NONMASKABLE;
    }
    // The level is an index, not a sample count: level 1 gives 2 samples, level 2 gives 3, and
    // level 3 or more gives 4.
    constexpr D3DMULTISAMPLE_TYPE TYPES[] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                             D3DMULTISAMPLE_4_SAMPLES};
    return level < 4 ? TYPES[level] : D3DMULTISAMPLE_4_SAMPLES;
}

// Every later crash report names the adapter and driver the device runs on.
void AddCrashReportSection(const DxAdapterDesc& desc, const D3DADAPTER_IDENTIFIER9& identifier) {
    // The version packs four 16-bit fields, highest first: 0x0009000F000D0001 is printed as
    // 9.15.0013.0001.
    const uint64_t version = identifier.driverVersion;
    char16_t text[768];
    // The size limit is in characters, not bytes. Video memory is rounded to the nearest megabyte
    // by adding half a megabyte before the shift, so 268000000 bytes shows as 256 MB; widening to
    // 64 bits first keeps that addition from wrapping.
    StrPrintf(text, static_cast<unsigned>(std::size(text)),
              u"VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\n"
              u"Description = %S\r\nCompat      = 0x%08x\r\nVidMem      = %u MB\r\n",
              identifier.vendorId, identifier.deviceId, static_cast<unsigned>(version >> 48 & 0xFFFF),
              static_cast<unsigned>(version >> 32 & 0xFFFF), static_cast<unsigned>(version >> 16 & 0xFFFF),
              static_cast<unsigned>(version & 0xFFFF), identifier.description, desc.compatFlags,
              static_cast<unsigned>((static_cast<uint64_t>(desc.videoMemory) + (1u << 19)) >> 20));
    CrashAddInfo(u"DirectX Device Info", text);
}

// Runs after each successful device creation. The metrics are published every time, but the
// description and the crash report section are set once per process.
void PublishAdapter(DxContext* context) {
    PublishAll(GR_METRIC_STAFF, 0);
    PublishAll(GR_METRIC_VIDEO_MEMORY, context->desc.videoMemory);
    PublishAll(GR_METRIC_DEVICE_ID, context->desc.deviceId);
    PublishAll(GR_METRIC_VENDOR_ID, context->desc.vendorId);
    PublishAll(GR_METRIC_DRIVER_VERSION_HIGH, context->desc.driverVersionHigh);
    PublishAll(GR_METRIC_DRIVER_VERSION_LOW, context->desc.driverVersionLow);
    PublishAll(GR_METRIC_TEXTURE_MAX_CX, context->desc.maxTextureWidth);
    PublishAll(GR_METRIC_TEXTURE_MAX_CY, context->desc.maxTextureHeight);
    if (s_described)
        return;
    IDirect3D9* d3d = IDxBindPeek();
    D3DADAPTER_IDENTIFIER9 identifier;
    const D3d9Result result = d3d->GetAdapterIdentifier(context->desc.adapter, 0, &identifier);
    DX9_CHECK_RESULT(result);
    if (D3d9Succeeded(result)) {
        // Set only on success, so a failed query is tried again when the next device is created.
        s_described = true;
        IGrDeviceSetDescription(identifier.description);
        AddCrashReportSection(context->desc, identifier);
    }
}

// Tries the behaviours from fastest to most compatible and keeps the first device that is created.
// On failure neither the context nor the parameters have changed, so the caller can try again with
// another depth format.
bool CreateDevice(DxContext* context, D3DPRESENT_PARAMETERS* params) {
    IDirect3D9* d3d = IDxBindPeek();
    const bool hardware = context->desc.deviceType == D3DDEVTYPE_HAL;
    const uint32_t behaviors[] = {BEHAVIOR_PURE, BEHAVIOR_HARDWARE, BEHAVIOR_SOFTWARE};
    // Direct3D guards its calls against use from several threads only when asked to at creation,
    // so the render thread setting must be settled before this point.
    const uint32_t multithread = DdiIsRenderThreadEnabled() ? D3DCREATE_MULTITHREADED : 0;
    // Index 2 is software vertex processing, so an adapter that is not HAL skips both hardware
    // behaviours. Each attempt gets a fresh copy of the parameters because Direct3D may write to
    // them.
    for (uint32_t i = hardware ? 0 : 2; i < 3; ++i) {
        D3DPRESENT_PARAMETERS tried = *params;
        IDirect3DDevice9* device = nullptr;
        const D3d9Result result = d3d->CreateDevice(context->desc.adapter, D3DDEVTYPE_HAL, context->window,
                                                    behaviors[i] | multithread, &tried, &device);
        if (D3d9Failed(result) || !device)
            continue;
        *params = tried;
        context->device = device;
        // The comparison works because the multithread bit is added only in the call and never
        // stored in the table.
        context->softwareVertexProcessing = behaviors[i] == BEHAVIOR_SOFTWARE;
        PublishAdapter(context);
        return true;
    }
    return false;
}

// Needs an existing device. The parameters are replaced only when the reset succeeds, so the
// caller's next depth format starts from the values it asked for.
bool ResetDevice(DxContext* context, D3DPRESENT_PARAMETERS* params, bool fullScreen) {
    // A full-screen window comes to the front before its reset. SDL raises
    // it: maximising and restoring it, as a desktop without SDL would, makes
    // SDL report a maximised window, which is the player's request for full
    // screen, and so another reset, every frame.
    if (fullScreen && context->window)
        SDL_RaiseWindow(context->window);
    // A device that is still lost cannot be reset yet. The caller then marks the context as lost,
    // and DxFramePump tries again on later pumps.
    const D3d9Result level = context->device->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return false;
    // A driver that failed cannot be reset: the client runtime hears of the
    // lost resources (the driver's failure) at the next frame pump.
    if (level == D3DERR_DRIVERINTERNALERROR) {
        // The loss is raised only on the first failure. The flag below remembers it, so repeated
        // attempts do not report the same failure again.
        if (!context->driverFailed)
            context->resourcesLost = true;
        context->driverFailed = true;
        return false;
    }
    D3DPRESENT_PARAMETERS tried = *params;
    if (D3d9Failed(context->device->Reset(&tried)))
        return false;
    *params = tried;
    return true;
}

void ApplyMaterial(DxContext* context, D3DFORMAT backBufferFormat) {
    IDirect3DDevice9* device = context->device;
    // Dithering hides the colour banding of a 16-bit back buffer; the 32-bit format does not need
    // it.
    const bool shallow = backBufferFormat == D3DFMT_R5G6B5;
    DX9_CHECK_RESULT(device->SetRenderState(D3DRS_DITHERENABLE, shallow ? 1 : 0));
    // Starting from zero leaves the specular and emissive colours and the power at 0; only diffuse
    // and ambient become white.
    D3DMATERIAL9 material = {};
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    DX9_CHECK_RESULT(device->SetMaterial(&material));
}

}  // namespace

// True while DxApplySettings or DxClose is at work.
bool DxIsUpdating() { return s_updating; }

// ---- Open and close ---------------------------------------------------------------

uint32_t DxOpen(DxContext* context, const DdiCmdOpen& open) {
    // This can only switch the render thread off. It comes before any device exists, because
    // CreateDevice chooses its multithread flag from this setting.
    if (open.flags & DDI_OPEN_NO_RENDER_THREAD)
        DdiSetRenderThreadEnabled(false);
    // Cleared before anything can fail, so an early return leaves null results rather than stale
    // ones.
    if (open.results)
        open.results[0] = open.results[1] = open.results[2] = nullptr;
    // The mode stays hidden until a window exists. DxClose asserts exactly that for a context
    // without a window, so the early returns below leave it in a state it accepts.
    context->devMode = GR_MODE_HIDDEN;
    context->initialWidth = open.width;
    context->initialHeight = open.height;
    if (!DxBindAcquire(open.flags & DX_BIND_NO_VENDOR_LIBRARIES))
        return DDI_RESULT_NO_D3D;
    if (!DxEnumGetAdapter(open.adapter, &context->desc))
        return DDI_RESULT_NO_DEVICE;
    if (!DxCreateWindow(context))
        return DDI_RESULT_NO_DEVICE;
    context->frame = 1;
    context->frustumId = -1;
    context->openFlags = open.flags;
    // A mode out of range falls back to windowed. The visible count added below is taken off again
    // by DxApplySettings when it moves to another mode.
    context->devMode = open.mode < GR_MODES ? open.mode : GR_MODE_WINDOWED;
    IGrDeviceSetModeIndex(context->devMode, false);
    DxCountVisible(context->devMode, 1);
    context->firstTarget = nullptr;
    context->viewport[0] = context->viewport[1] = 0.0f;
    context->viewport[2] = context->viewport[3] = 1.0f;
    context->shaderQuality = 3;
    // Sets 61 vertex constants aside and gives each instance three of the rest: 256 constants
    // leave 195, which makes 65 instances. The comparison keeps the unsigned subtraction from
    // wrapping on adapters with fewer.
    if (context->desc.devCaps & GR_DEVCAP_VS30)
        context->maxInstances = context->desc.maxVertexConstants > 61 ? (context->desc.maxVertexConstants - 61) / 3 : 0;
    return DDI_RESULT_OK;
}

// Tears down in reverse order: the resources and the device first, then input and the window the
// device was created on, and the Direct3D binding last.
uint32_t DxClose(DxContext* context) {
    ASSERT(!s_updating);
    // Destroying the window can bring window messages; the flag keeps their handling from starting
    // another change of settings.
    s_updating = true;
    DxReleaseDefaultResources(context, true);
    if (context->window) {
        InputShutdown();
        DxDestroyWindow(context);
        ASSERT(!context->devWindow);
    } else {
        ASSERTMSG(context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
    }
    s_updating = false;
    DxBindRelease();
    return DDI_RESULT_OK;
}

// ---- Settings -----------------------------------------------------------------------

void DxApplyGamma(DxContext* context) {
    int32_t value = 0;
    // Does nothing without a device, without the gamma capability, or when the metric is not set.
    if (!context->device || !(context->desc.devCaps & GR_DEVCAP_GAMMA) || !IGrDeviceTryGetMetric(GR_METRIC_GAMMA, &value))
        return;
    // The metric is 16.16 fixed point, so 65536 means 1.0. Zero is taken as 1.0, which also avoids
    // a division by zero below.
    const double gamma = value ? static_cast<double>(value) / 65536.0 : 1.0;
    D3DGAMMARAMP ramp;
    for (unsigned i = 0; i < 256; ++i) {
        // The input is scaled to 0..1, raised to 1/gamma and scaled to 16 bits. With gamma 2.0,
        // entry 64 becomes 32831, brighter than the 16448 of a straight ramp.
        const double level = std::floor(std::pow(i / 255.0, 1.0 / gamma) * 65535.0);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(level);
    }
    D3DGAMMARAMP current;
    context->device->GetGammaRamp(0, &current);
    // A ramp equal to the current one is changed in its last bit, so that
    // the driver sees a change and applies it.
    if (std::memcmp(&current, &ramp, sizeof(ramp)) == 0) {
        // Entry 255 is 65535 for any positive gamma, so this makes it 65534, a difference too
        // small to see.
        ramp.red[255] ^= 1;
        ramp.green[255] ^= 1;
        ramp.blue[255] ^= 1;
    }
    context->device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
}

// Settles the mode, then takes one of two paths: the device mask rebuilds or resets the device and
// places the window, while other masks touch only placement and shaders. After that it reapplies
// the states the mask names. Returns false when there is no window or when the device could not be
// made ready.
bool DxApplySettings(DxContext* context, uint32_t mask) {
    DdiAssertMainThread();
    DdiFlush();
    if (!context->devWindow)
        return false;
    // The device may be reset below, which must not happen between the beginning and the end of a
    // scene.
    if (context->inScene)
        DxEndScene(context);
    ASSERT(!s_updating);
    // Every return from here on must clear this flag, or the assertion above fails on the next
    // call and the window's messages stay ignored.
    s_updating = true;
    if (context->devMode == GR_MODE_WINDOWED)
        DxReadDisplayMode(context, false);
    // The old mode's count is taken off before the mode can change and the new one's is added
    // after, so the counts balance even when the mode stays the same.
    DxCountVisible(context->devMode, -1);
    uint32_t mode = context->devMode;
    IGrDeviceGetModeIndex(&mode);
    // Such adapters cannot run in a window. The replaced mode is written back below, so the device
    // settings agree with the context.
    if ((context->desc.compatFlags & DX_COMPAT_FULL_SCREEN_ONLY) && mode == GR_MODE_WINDOWED)
        mode = GR_MODE_FULLSCREEN;
    IGrDeviceSetModeIndex(mode, false);
    context->devMode = mode;
    DxCountVisible(mode, 1);
    const DdiModuleHooks& hooks = DdiGetModuleHooks();
    if ((mask & DX_APPLY_SHADERS) && hooks.shadersRelease)
        hooks.shadersRelease(context);
    if (mask & DX_APPLY_TITLE)
        DxSetWindowTitle(context);
    // While the window is minimised the device is left alone, even if the mask asks for it, and
    // the lighter path below runs instead.
    if ((mask & DX_APPLY_DEVICE_MASK) && !context->windowMinimized) {
        DxApplyWindowStyle(context);
        DxComputeBackBufferRect(context);
        const bool ok = DxCreateOrResetDevice(context);
        // Zeroed first, so that a failure to get the back buffer leaves no size from the previous
        // device. What is published below is the size the device really has, not the one
        // requested.
        context->backBufferDesc.width = context->backBufferDesc.height = 0;
        if (context->device) {
            IDirect3DSurface9* backBuffer = nullptr;
            if (D3d9Succeeded(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
                backBuffer) {
                backBuffer->GetDesc(&context->backBufferDesc);
                // GetBackBuffer adds a reference. Keeping it would make the next reset fail.
                backBuffer->Release();
                PublishCurrent(context, GR_METRIC_WIDTH, static_cast<int32_t>(context->backBufferDesc.width));
                PublishCurrent(context, GR_METRIC_HEIGHT, static_cast<int32_t>(context->backBufferDesc.height));
            }
        }
        if (!ok) {
            // Both failure returns of DxCreateOrResetDevice set devLost, which makes DxFramePump
            // try again. The window is not placed or shown in the meantime.
            ASSERTMSG(context->devLost, "context->devLost");
            s_updating = false;
            return false;
        }
        DxApplyWindowPlacement(context);
        DxShowWindow(context, mode != GR_MODE_HIDDEN);
    } else {
        if (mask & DX_APPLY_PLACEMENT) {
            DxComputeBackBufferRect(context);
            DxApplyWindowPlacement(context);
        }
        // Pairs with the release near the top. This path does not go through
        // DxCreateOrResetDevice, so its restoring hooks do not run here.
        if ((mask & DX_APPLY_SHADERS) && hooks.shadersRestore)
            hooks.shadersRestore(context);
    }
    if (!context->devLost) {
        // Each step runs if the mask shares at least one bit with its constant. Bits 0x2000 and
        // 0x40 are in all four and trigger everything; 0x2 adds only the clip planes, 0x20 only
        // gamma and 0x40000 only the viewport.
        if (mask & 0x2042)
            DxApplyClipPlanes(context, nullptr);
        if (mask & 0x2040)
            DxRebuildCursor(context);
        if (mask & 0x2060)
            DxApplyGamma(context);
        if (mask & 0x42040)
            DxApplyViewport(context);
    }
    if (mask & DX_APPLY_SHADERS)
        context->shaderQuality = static_cast<uint32_t>(Metric(GR_METRIC_SHADER_QUALITY, 3));
    if (mask & DX_APPLY_METRIC_23)
        context->metric23 = static_cast<uint32_t>(Metric(GR_METRIC_23, 0));
    // Stereo needs the vendor library, which this platform has not: 0x4000
    // changes nothing.
    if (mask & (DX_APPLY_FILTERING | DX_APPLY_METRIC_23)) {
        // Shader quality and metric 23 are stored in the context before this pair runs, so the
        // hooks can already see the new values there.
        if (hooks.shadersRelease)
            hooks.shadersRelease(context);
        if (hooks.shadersRestore)
            hooks.shadersRestore(context);
    }
    s_updating = false;
    return true;
}

// Releases what a reset would lose, builds the presentation parameters, tries them with each depth
// format, then records what was obtained and restores textures and state. An existing device is
// reset; otherwise one is created. Any failure leaves devLost set.
bool DxCreateOrResetDevice(DxContext* context) {
    // Direct3D fails a reset while default-pool resources are alive. The partial release keeps the
    // device itself.
    DxReleaseDefaultResources(context, false);
    IDirect3D9* d3d = IDxBindPeek();
    ASSERTMSG(d3d, "d3d");
    const bool fullScreen = context->devMode == GR_MODE_FULLSCREEN;
    D3DFORMAT format = context->adapterMode.format;
    uint32_t refresh = 0;
    if (fullScreen) {
        int32_t bits = Metric(GR_METRIC_COLOR_BITS, IsDeepFormat(context->adapterMode.format) ? 32 : 16);
        // Only 16 and 32 are used: a metric of 24 becomes 32, and 8 becomes 16. The corrected
        // value is published so that the setting shows what is in use.
        bits = bits > 16 ? 32 : 16;
        PublishCurrent(context, GR_METRIC_COLOR_BITS, bits);
        format = bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        refresh = static_cast<uint32_t>(Metric(GR_METRIC_REFRESH_RATE, 0));
    }
    // There are three cases: an unset metric leaves the interval to Direct3D's default, nonzero
    // waits for one refresh, and zero presents at once.
    int32_t vsync = 0;
    const uint32_t interval = !IGrDeviceTryGetMetric(GR_METRIC_VSYNC, &vsync) ? D3DPRESENT_INTERVAL_DEFAULT
                              : vsync                                      ? D3DPRESENT_INTERVAL_ONE
                                                                           : D3DPRESENT_INTERVAL_IMMEDIATE;
    // The dialog-box mode belongs to Windows versions this platform is not.
    const int32_t dialogBoxMode = 0;
    // The back buffer stays lockable as long as the context still has the dialog-box mode on,
    // since that mode is switched off only after a full-screen reset has succeeded.
    const bool lockable = dialogBoxMode || context->dialogBoxMode;
    uint32_t quality = 0;
    const D3DMULTISAMPLE_TYPE multiSample = MultiSampleType(context, fullScreen && lockable, &quality);

    D3DPRESENT_PARAMETERS params = {};
    const int32_t width = context->backBufferRect.right - context->backBufferRect.left;
    const int32_t height = context->backBufferRect.bottom - context->backBufferRect.top;
    // An empty or inverted rectangle becomes 1 by 1. A zero would tell Direct3D to take the
    // window's own size in windowed mode.
    params.backBufferWidth = width > 1 ? static_cast<uint32_t>(width) : 1;
    params.backBufferHeight = height > 1 ? static_cast<uint32_t>(height) : 1;
    params.backBufferFormat = format;
    params.backBufferCount = 1;
    params.multiSampleType = multiSample;
    params.multiSampleQuality = quality;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.deviceWindow = context->window;
    params.windowed = fullScreen ? 0 : 1;
    params.enableAutoDepthStencil = 1;
    params.flags = lockable ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    // Direct3D requires a refresh rate of 0 for a windowed device.
    params.fullScreenRefreshRateInHz = fullScreen ? refresh : 0;
    params.presentationInterval = interval;

    // In order of preference: the first has a stencil, the second does not. Which one succeeded is
    // recorded in depthHasStencil.
    D3DFORMAT depthFormats[2] = {D3DFMT_D24S8, D3DFMT_D16};
    unsigned depthCount = 2;
    if (!fullScreen && (context->desc.compatFlags & DX_COMPAT_D16_WINDOWED)) {
        depthFormats[0] = D3DFMT_D16;
        depthCount = 1;
    }
    // Published without regard to the stencil until a device exists; the end of this function
    // publishes again and adds the depth-stencil bit if that format was obtained.
    PublishAll(GR_METRIC_DEV_CAPS, context->desc.devCaps);

    const bool reset = context->device != nullptr;
    bool done = false;
    if (reset)
        ReleasePerFrameSurfaces(context);
    for (unsigned i = 0; i < depthCount && !done; ++i) {
        params.autoDepthStencilFormat = depthFormats[i];
        done = reset ? ResetDevice(context, &params, fullScreen) : CreateDevice(context, &params);
    }
    // The context's presentation parameters are left as they were, since they describe the last
    // device state that worked.
    if (!done) {
        context->devLost = true;
        return false;
    }
    context->presentParams = params;
    context->depthHasStencil = params.autoDepthStencilFormat == D3DFMT_D24S8;
    context->devLost = false;
    // The device exists by now and is kept, but marking it lost makes the caller treat this as a
    // failure like any other.
    if ((context->desc.devCaps & DEVCAP_SHADER_MODEL_3) != DEVCAP_SHADER_MODEL_3) {
        LogPrintfA(LOG_ERROR, "Shader model 3.0 is required ");
        context->devLost = true;
        return false;
    }
    if (fullScreen && context->dialogBoxMode != dialogBoxMode) {
        context->device->SetDialogBoxMode(dialogBoxMode);
        context->dialogBoxMode = dialogBoxMode;
    }
    DX9_CHECK_RESULT(context->device->GetDisplayMode(0, &context->deviceMode));
    context->depthFormat = params.autoDepthStencilFormat;
    context->multiSampleType = params.multiSampleType;
    context->multiSampleQuality = params.multiSampleQuality;
    context->videoMemory = context->desc.videoMemory;
    // A new or reset device starts with default render states, so dithering and the material must
    // be set each time.
    ApplyMaterial(context, params.backBufferFormat);
    const DdiModuleHooks& hooks = DdiGetModuleHooks();
    Dx9TexRestore(context);
    if (hooks.restoreDefault)
        hooks.restoreDefault(context);
    if (hooks.drawStateReset)
        hooks.drawStateReset(context);
    DxApplyGamma(context);
    // A first creation takes nothing away from anyone, so only a reset is announced.
    if (reset) {
        InputOnWindowMessage(context->devWindow, DX_MSG_DEVICE_RESET, 0, 0);
        IGrDeviceNoteReset();
    }
    PublishAll(GR_METRIC_DEV_CAPS, context->desc.devCaps | (context->depthHasStencil ? GR_DEVCAP_DEPTH_STENCIL : 0));
    return true;
}

// A partial release prepares for a reset and keeps the device; a full one, used on closing, also
// drops the per-frame surfaces and the device.
void DxReleaseDefaultResources(DxContext* context, bool full) {
    // State blocks must be gone before a reset, or Direct3D fails it.
    if (context->stateBlock) {
        context->stateBlock->Release();
        context->stateBlock = nullptr;
    }
    context->stateCaptured = false;
    DxFreeCursor(context);
    const DdiModuleHooks& hooks = DdiGetModuleHooks();
    if (hooks.releaseDefault)
        hooks.releaseDefault(context, full);
    // The geometry buffers live in the default pool; they come back on demand.
    if (hooks.buffersShutdown)
        hooks.buffersShutdown(context);
    if (full)
        Dx9TexReleaseAll(context);
    else
        Dx9TexReleaseDefaultPool(context);
    // Queries are also device objects that block a reset. There may be no interface, in which case
    // there are none to release here.
    if (IDx9* ddi = DdiGetInterface())
        DdiAccess::ReleaseQueryObjects(ddi);
    ReleaseSurface(&context->dummyTarget);
    context->dummyWidth = context->dummyHeight = 0;
    // What the device's state pointed at is gone with it.
    Dx9FvfDestroyDeclarationCache(context);
    // Marks the remembered state as unset, so that later code does not skip setting something the
    // device has forgotten.
    context->fvf = 0;
    context->vsConstSet = false;
    context->psConstSet = false;
    context->inScene = false;
    if (!full)
        return;
    ReleasePerFrameSurfaces(context);
    if (hooks.graphsDestroy)
        hooks.graphsDestroy(context);
    // Released last, after the objects that were created from it.
    if (context->device) {
        context->device->Release();
        context->device = nullptr;
    }
}

// Handles the window's events, reports lost resources, then retries a lost device. A driver
// failure found by that retry is therefore reported on the next pump.
void DxFramePump(DxContext* context) {
    if (context->devWindow)
        DxWindowQueueStep(context);
    if (context->resourcesLost) {
        // Cleared before the message is sent, so that a new loss raised while it is handled is
        // kept for the next pump.
        context->resourcesLost = false;
        if (context->devWindow)
            InputOnWindowMessage(context->devWindow, DX_MSG_RESOURCES_LOST, 0, 0);
    }
    if (context->devLost)
        DxApplySettings(context, DX_APPLY_RESET);
}

// ---- Commands ----------------------------------------------------------------------

uint32_t DxCmdApplySettings(DxContext* context, uint32_t mask) {
    // Having no window counts as success here, although DxApplySettings itself would return false
    // for it.
    if (!context->devWindow)
        return DDI_RESULT_OK;
    return DxApplySettings(context, mask) ? DDI_RESULT_OK : DDI_RESULT_APPLY_FAILED;
}

uint32_t DxCmdGetDriverVersion(DxContext* context, const DdiCmdGetDriverVersion& cmd) {
    if (cmd.vendorId)
        *cmd.vendorId = context->desc.vendorId;
    // The high half is widened before the shift, which would otherwise lose it: 0x0009000F and
    // 0x000D0001 join to 0x0009000F000D0001.
    if (cmd.version)
        *cmd.version = uint64_t{context->desc.driverVersionHigh} << 32 | context->desc.driverVersionLow;
    return DDI_RESULT_OK;
}

// Unlike the driver version's results, the window pointer is written without a test and must not
// be null.
uint32_t DxCmdGetWindow(DxContext* context, const DdiCmdGetWindow& cmd) {
    ASSERTMSG(IDxBindPeek(), "d3d");
    *cmd.window = context->devWindow;
    return DDI_RESULT_OK;
}

uint32_t DxCmdIme(DxContext* context, const DdiCmdIme& cmd) {
    DdiAssertMainThread();
    if (!context->devWindow)
        return DDI_RESULT_OK;
    // Only commands 2 to 4 use this as the candidate list; the others ignore both arguments.
    const uint32_t list = static_cast<uint32_t>(cmd.a);
    switch (cmd.command) {
        case 0:
            ImeDisable();
            break;
        case 1:
            ImeEnable();
            break;
        case 2:
            ImeCloseCandidates(list);
            break;
        case 3:
            ImeSelectCandidate(list, cmd.b);
            break;
        case 4:
            ImeSetCandidatePage(list, cmd.b);
            break;
        case 5:
            ImeCancelComposition();
            break;
        case 6:
            ImeCompleteComposition();
            break;
        default:
            // An unknown command is reported as a failed assertion, but the caller still gets an
            // OK result.
            ErrorAssertFailed("No valid case for switch variable 'command'", __FILE__, __LINE__);
            break;
    }
    return DDI_RESULT_OK;
}

uint32_t DxCmdMinimize(DxContext* context) {
    if (context->window && !context->windowMinimized) {
        SDL_MinimizeWindow(context->window);
        // Set at once rather than when the window's event arrives, so a repeated command does
        // nothing and DxApplySettings already leaves the device alone.
        context->windowMinimized = true;
    }
    return DDI_RESULT_OK;
}

// Ends the scene even when no reset follows. The reset is run directly, without DxApplySettings,
// so the mode and the window's placement are not touched.
uint32_t DxCmdReset(DxContext* context) {
    DxEndScene(context);
    // A lost device is left to DxFramePump to recover. That case, an adapter that must not be
    // reset and a missing device all return OK.
    if (context->devLost || (context->desc.compatFlags & DX_COMPAT_NO_RESET) || !context->device)
        return DDI_RESULT_OK;
    return DxCreateOrResetDevice(context) ? DDI_RESULT_OK : DDI_RESULT_DEVICE_LOST;
}
