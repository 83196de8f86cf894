#include "Engine/Gr/D3d9/Null/NullDevice.h"

#include <cstring>
#include <utility>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Tok/TokDecode.h"

namespace {

template <class T>
void Assign(T*& slot, T* value) {
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

template <class T>
void Hand(T* object, T** out) {
    if (object)
        object->AddRef();
    *out = object;
}

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool IsBackBufferFormat(D3DFORMAT format) {
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// Levels of a full mip chain.
uint32_t ChainLength(uint32_t width, uint32_t height, uint32_t depth) {
    uint32_t levels = 1;
    while (width > 1 || height > 1 || depth > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        depth = depth > 1 ? depth / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace

CNullDevice::CNullDevice(CNullD3d9* d3d, uint32_t adapter, uint32_t behaviorFlags, uint32_t callerFlags)
    : m_d3d(d3d), m_adapter(adapter),
      m_multithreaded((behaviorFlags & D3DCREATE_MULTITHREADED) != 0),
      m_oneCallingThread((callerFlags & D3DCREATE_MULTITHREADED) == 0) {
    m_d3d->AddRef();
    m_state = NullState{};
}

CNullDevice::~CNullDevice() {
    if (m_raster)
        MemDelete(m_raster);
    m_d3d->Release();
}

uint32_t CNullDevice::Release() {
    unsigned left;
    if (!m_refs.Release(&left))
        return left;
    // The device's own references go first; resources the program still
    // holds keep it alive until they are released.
    m_releasing = true;
    ReleaseState();
    m_releasing = false;
    if (!m_objects.Count()) {
        MemDelete(this);
        return 0;
    }
    CloseRaster();
    return 0;
}

// The program let the device go while it still holds resources (a texture
// cache emptied later): their GPU copies go now, with the rasteriser and its
// context, while the window that context draws into is still there. The
// resources live on as host memory, and their release reaches no context.
void CNullDevice::CloseRaster() {
    CCriticalSectionScope scope(m_lock);
    if (!m_raster)
        return;
    for (CNullObject* object : m_objects)
        if (object->m_rasterData)
            m_raster->ObjectGone(object);
    MemDelete(m_raster);
    m_raster = nullptr;
}

void CNullDevice::AddObject(CNullObject* object) {
    CCriticalSectionScope scope(m_lock);
    m_objects.Add(object);
}

void CNullDevice::RemoveObject(CNullObject* object) {
    bool last;
    {
        CCriticalSectionScope scope(m_lock);
        for (unsigned i = 0; i < m_objects.Count(); ++i) {
            if (m_objects[i] == object) {
                m_objects[i] = m_objects.Top();
                m_objects.Pop();
                break;
            }
        }
        last = !m_objects.Count() && !m_refs.Count() && !m_releasing;
    }
    if (last)
        MemDelete(this);
}

void CNullDevice::ReleaseState() {
    NullStateRelease(&m_state);
    for (auto& target : m_renderTargets)
        Assign(target, static_cast<IDirect3DSurface9*>(nullptr));
    Assign(m_depthStencil, static_cast<IDirect3DSurface9*>(nullptr));
    if (m_recording) {
        m_recording->DoRelease();
        m_recording = nullptr;
    }
    if (CNullSurface* backBuffer = std::exchange(m_backBuffer, nullptr))
        backBuffer->DoRelease();
    if (CNullSurface* depth = std::exchange(m_autoDepth, nullptr))
        depth->DoRelease();
}

void CNullDevice::SetDefaultState() {
    NullStateRelease(&m_state);
    m_state = NullState{};
    uint32_t* rs = m_state.renderStates;
    rs[D3DRS_ZENABLE] = m_params.enableAutoDepthStencil ? 1 : 0;
    rs[D3DRS_FILLMODE] = 3;
    rs[D3DRS_SHADEMODE] = 2;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = 2;
    rs[D3DRS_DESTBLEND] = 1;
    rs[D3DRS_CULLMODE] = 3;
    rs[D3DRS_ZFUNC] = 4;
    rs[D3DRS_ALPHAFUNC] = 8;
    rs[D3DRS_FOGEND] = Bits(1.0f);
    rs[D3DRS_FOGDENSITY] = Bits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = 8;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = rs[D3DRS_LIGHTING] = rs[D3DRS_COLORVERTEX] = rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = 1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = 2;
    rs[D3DRS_POINTSIZE] = rs[D3DRS_POINTSIZE_MIN] = rs[D3DRS_POINTSCALE_A] = Bits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = Bits(Settings().caps.maxPointSize);
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = rs[D3DRS_COLORWRITEENABLE2] =
        rs[D3DRS_COLORWRITEENABLE3] = 0xF;
    rs[D3DRS_BLENDOP] = rs[D3DRS_BLENDOPALPHA] = 1;
    rs[D3DRS_POSITIONDEGREE] = 3;
    rs[D3DRS_NORMALDEGREE] = 1;
    rs[D3DRS_MINTESSELLATIONLEVEL] = rs[D3DRS_MAXTESSELLATIONLEVEL] = rs[D3DRS_ADAPTIVETESS_Z] = Bits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = 1;
    rs[D3DRS_CCW_STENCILFUNC] = 8;
    rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_SRCBLENDALPHA] = 2;
    rs[D3DRS_DESTBLENDALPHA] = 1;
    for (auto& sampler : m_state.samplerStates) {
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = 1;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    for (uint32_t stage = 0; stage < D3D9_MAX_STAGES; ++stage) {
        uint32_t* ts = m_state.stageStates[stage];
        ts[D3DTSS_COLOROP] = stage ? 1 : 4;
        ts[D3DTSS_ALPHAOP] = stage ? 1 : 2;
        ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = 2;
        ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = 1;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = 1;
    }
    for (NullStream& stream : m_state.streams)
        stream.frequency = 1;
    for (D3DMATRIX& matrix : m_state.transforms) {
        for (unsigned i = 0; i < 4; ++i)
            matrix.m[i][i] = 1.0f;
    }
    m_state.viewport = D3DVIEWPORT9{0, 0, m_params.backBufferWidth, m_params.backBufferHeight, 0.0f, 1.0f};
    m_state.scissor = D3d9Rect{0, 0, static_cast<int32_t>(m_params.backBufferWidth),
                               static_cast<int32_t>(m_params.backBufferHeight)};
}

D3d9Result CNullDevice::CheckPresentParameters(D3DPRESENT_PARAMETERS* params) {
    if (!params)
        return D3DERR_INVALIDCALL;
    const D3DDISPLAYMODE& mode = Settings().displayMode;
    if (params->windowed) {
        if (params->backBufferFormat == D3DFMT_UNKNOWN)
            params->backBufferFormat = mode.format;
        // No window to measure: a zero size takes the display's.
        if (!params->backBufferWidth)
            params->backBufferWidth = mode.width;
        if (!params->backBufferHeight)
            params->backBufferHeight = mode.height;
    }
    if (!params->backBufferCount)
        params->backBufferCount = 1;
    const D3DCAPS9& caps = Settings().caps;
    if (!IsBackBufferFormat(params->backBufferFormat) || !params->backBufferWidth || !params->backBufferHeight ||
        params->backBufferWidth > caps.maxTextureWidth || params->backBufferHeight > caps.maxTextureHeight ||
        params->backBufferCount > 3 || params->swapEffect < D3DSWAPEFFECT_DISCARD ||
        params->swapEffect > D3DSWAPEFFECT_COPY)
        return D3DERR_INVALIDCALL;
    if (params->multiSampleType != D3DMULTISAMPLE_NONE &&
        (params->swapEffect != D3DSWAPEFFECT_DISCARD || (params->flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)))
        return D3DERR_INVALIDCALL;
    if (m_d3d->CheckMultiSample(params->multiSampleType, params->multiSampleQuality) != D3D_OK)
        return D3DERR_INVALIDCALL;
    if (params->enableAutoDepthStencil &&
        !NullFormatSupported(Settings(), D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, params->autoDepthStencilFormat))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}

D3d9Result CNullDevice::CreateSwapChain(const D3DPRESENT_PARAMETERS& params) {
    ++m_swapGeneration;
    CNullSurface* backBuffer = MemNew<CNullSurface>(MemCategoryGetDDI(), this, nullptr, nullptr, 0u, 0u);
    StrPrintf(backBuffer->m_name, sizeof(backBuffer->m_name), "backbuffer%u", m_swapGeneration);
    backBuffer->m_implicit = true;
    backBuffer->m_usage = D3DUSAGE_RENDERTARGET;
    backBuffer->m_lockable = (params.flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    backBuffer->m_multiSample = params.multiSampleType;
    backBuffer->m_multiSampleQuality = params.multiSampleQuality;
    m_backBuffer = backBuffer;
    if (!backBuffer->Image().Allocate(params.backBufferFormat, params.backBufferWidth, params.backBufferHeight, 1))
        return D3DERR_OUTOFVIDEOMEMORY;
    Assign(m_renderTargets[0], static_cast<IDirect3DSurface9*>(backBuffer));
    if (params.enableAutoDepthStencil) {
        CNullSurface* depth = MemNew<CNullSurface>(MemCategoryGetDDI(), this, nullptr, nullptr, 0u, 0u);
        StrPrintf(depth->m_name, sizeof(depth->m_name), "autodepth%u", m_swapGeneration);
        depth->m_implicit = true;
        depth->m_usage = D3DUSAGE_DEPTHSTENCIL;
        depth->m_multiSample = params.multiSampleType;
        depth->m_multiSampleQuality = params.multiSampleQuality;
        m_autoDepth = depth;
        if (!depth->Image().Allocate(params.autoDepthStencilFormat, params.backBufferWidth, params.backBufferHeight, 1))
            return D3DERR_OUTOFVIDEOMEMORY;
        Assign(m_depthStencil, static_cast<IDirect3DSurface9*>(depth));
    }
    if (m_raster) {
        const D3d9Result built = m_raster->SwapChainBuilt(params);
        if (built != D3D_OK)
            return built;
        m_raster->ApplyPresentation(params);
    }
    return D3D_OK;
}

D3d9Result CNullDevice::Init(D3DPRESENT_PARAMETERS* params, void* focusWindow) {
    const D3d9Result result = CheckPresentParameters(params);
    if (result != D3D_OK)
        return result;
    m_params = *params;
    if (m_d3d->m_rasterCreate) {
        m_raster = m_d3d->m_rasterCreate(this, focusWindow, m_params);
        if (!m_raster)
            return D3DERR_NOTAVAILABLE;
    }
    const D3d9Result created = CreateSwapChain(m_params);
    SetDefaultState();
    return created;
}

D3d9Result CNullDevice::TestCooperativeLevel() {
    CNullCall call(Control(), Lock(), D3D9_NULL_TestCooperativeLevel);
    D3d9Result result = call.Fault();
    // A rasteriser whose context the driver reset has lost every resource
    // for good: no reset of the device brings them back.
    if (result == D3D_OK && m_raster && m_raster->IsReset())
        result = D3DERR_DRIVERINTERNALERROR;
    if (result == D3DERR_DEVICELOST)
        m_lost = true;
    else if (result == D3D_OK && m_lost)
        result = D3DERR_DEVICENOTRESET;
    return call.Done(result);
}

uint32_t CNullDevice::GetAvailableTextureMem() {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetAvailableTextureMem);
    call.Done(D3D_OK);
    const uint64_t bytes = Settings().videoMemory;
    return bytes > 0xFFF00000u ? 0xFFF00000u : static_cast<uint32_t>(bytes);
}

D3d9Result CNullDevice::EvictManagedResources() {
    CNullCall call(Control(), Lock(), D3D9_NULL_EvictManagedResources);
    return call.Done(call.Fault());
}

D3d9Result CNullDevice::GetDirect3D(IDirect3D9** d3d) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetDirect3D);
    if (!d3d)
        return call.Done(D3DERR_INVALIDCALL, "%s", d3d ? "out" : "null");
    m_d3d->AddRef();
    *d3d = m_d3d;
    return call.Done(D3D_OK, "%s", d3d ? "out" : "null");
}

D3d9Result CNullDevice::GetDeviceCaps(D3DCAPS9* caps) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetDeviceCaps);
    if (!caps)
        return call.Done(D3DERR_INVALIDCALL, "%s", caps ? "out" : "null");
    *caps = Settings().caps;
    caps->adapterOrdinal = m_adapter;
    return call.Done(D3D_OK, "%s", caps ? "out" : "null");
}

D3d9Result CNullDevice::GetDisplayMode(uint32_t swapChain, D3DDISPLAYMODE* mode) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetDisplayMode);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (swapChain != 0 || !mode))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        *mode = Settings().displayMode;
        if (!m_params.windowed) {
            *mode = D3DDISPLAYMODE{m_params.backBufferWidth, m_params.backBufferHeight,
                                   m_params.fullScreenRefreshRateInHz, m_params.backBufferFormat};
        }
    }
    return call.Done(result, "%u", swapChain);
}

D3d9Result CNullDevice::SetDialogBoxMode(int32_t enable) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetDialogBoxMode);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && enable && !(m_params.flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        m_dialogBoxMode = enable;
    return call.Done(result, "%i", enable);
}

D3d9Result CNullDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    CNullCall call(Control(), Lock(), D3D9_NULL_Reset);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && params) {
        D3DPRESENT_PARAMETERS checked = *params;
        result = CheckPresentParameters(&checked);
        if (result == D3D_OK)
            *params = checked;
    } else if (result == D3D_OK) {
        result = D3DERR_INVALIDCALL;
    }
    // As on Direct3D 9, a reset waits for the program to give up every
    // default-pool object, state block and swap-chain reference; the ones
    // still held are named in the log.
    if (result == D3D_OK) {
        CCriticalSectionScope scope(m_lock);
        for (CNullObject* object : m_objects) {
            // The device holds its own surfaces once, and once more per binding.
            uint32_t internal = 1;
            for (IDirect3DSurface9* target : m_renderTargets)
                internal += target && dynamic_cast<CNullObject*>(target) == object;
            internal += m_depthStencil && dynamic_cast<CNullObject*>(m_depthStencil) == object;
            const bool implicitHeld =
                object->m_implicit && object->m_refs.Count() > internal;
            const bool defaultPool = !object->m_implicit && object->m_pool == D3DPOOL_DEFAULT &&
                                     (dynamic_cast<CNullTextureBase*>(object) ||
                                      dynamic_cast<CNullBufferBase*>(object) ||
                                      (dynamic_cast<CNullSurface*>(object) &&
                                       !static_cast<CNullSurface*>(object)->m_container));
            const bool block = dynamic_cast<CNullStateBlock*>(object) != nullptr;
            if (implicitHeld || defaultPool || block) {
                char note[96];
                StrPrintf(note, sizeof(note), "Reset: %s is still held", object->Name());
                Control()->LogNote(note);
                LogPrintfA(LOG_ERROR, "null device: Reset refused while %s is held", object->Name());
                result = D3DERR_INVALIDCALL;
            }
        }
    }
    if (result == D3D_OK) {
        ReleaseState();
        m_params = *params;
        result = CreateSwapChain(m_params);
        SetDefaultState();
        m_inScene = false;
        m_lost = result != D3D_OK;
    } else if (result == D3DERR_DEVICELOST) {
        m_lost = true;
    }
    if (params)
        return call.Done(result, "%ux%u, %u, ms %u, %s", params->backBufferWidth, params->backBufferHeight,
                         params->backBufferFormat, params->multiSampleType, params->windowed ? "windowed" : "full");
    return call.Done(result, "null");
}

D3d9Result CNullDevice::Present(const D3d9Rect* source, const D3d9Rect* dest, void* destWindow,
                                const void* dirtyRegion) {
    CNullCall call(Control(), Lock(), D3D9_NULL_Present);
    D3d9Result result = call.Fault();
    (void)destWindow;
    (void)dirtyRegion;
    if (result == D3D_OK && m_inScene)
        result = D3DERR_INVALIDCALL;
    if (result == D3DERR_DEVICELOST || (result == D3D_OK && m_lost)) {
        m_lost = true;
        result = D3DERR_DEVICELOST;
    }
    if (result == D3D_OK && m_raster) {
        result = m_raster->Present();
        m_lost = result == D3DERR_DEVICELOST;
    }
    if (result == D3D_OK)
        ++m_frame;
    return call.Done(result, "%s, %s", source ? "rect" : "null", dest ? "rect" : "null");
}

D3d9Result CNullDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, D3DBACKBUFFER_TYPE type,
                                     IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetBackBuffer);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (swapChain || index >= m_params.backBufferCount || type || !surface || !m_backBuffer))
        result = D3DERR_INVALIDCALL;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK)
        Hand(static_cast<IDirect3DSurface9*>(m_backBuffer), surface);
    return call.Done(result, "%u, %u", swapChain, index);
}

void CNullDevice::SetGammaRamp(uint32_t swapChain, uint32_t flags, const D3DGAMMARAMP* ramp) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetGammaRamp);
    if (ramp && !swapChain)
        m_gamma = *ramp;
    call.Done(D3D_OK, "%u, %u", swapChain, flags);
}

void CNullDevice::GetGammaRamp(uint32_t swapChain, D3DGAMMARAMP* ramp) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetGammaRamp);
    if (ramp && !swapChain)
        *ramp = m_gamma;
    call.Done(D3D_OK, "%u", swapChain);
}

// --- resources -----------------------------------------------------------------------

D3d9Result CNullDevice::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                      D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateTexture);
    D3d9Result result = call.Fault();
    const D3DCAPS9& caps = Settings().caps;
    const uint32_t chain = width && height ? ChainLength(width, height, 1) : 0;
    const bool target = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    if (result == D3D_OK &&
        (!texture || !width || !height || width > caps.maxTextureWidth || height > caps.maxTextureHeight ||
         levels > chain || pool > D3DPOOL_SCRATCH || (target && pool != D3DPOOL_DEFAULT) ||
         ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !NullFormatSupported(Settings(), usage & ~D3DUSAGE_DYNAMIC & ~D3DUSAGE_AUTOGENMIPMAP,
                                                 D3DRTYPE_TEXTURE, format))
        result = D3DERR_INVALIDCALL;
    if (texture)
        *texture = nullptr;
    if (result == D3D_OK) {
        CNullTexture* created = MemNew<CNullTexture>(MemCategoryGetDDI(), this);
        created->m_pool = pool;
        created->m_usage = usage;
        const uint32_t count = (usage & D3DUSAGE_AUTOGENMIPMAP) || !levels ? chain : levels;
        if (created->Build(width, height, 1, count, 1, format)) {
            *texture = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, %u, 0x%x, 0x%x, %u -> %s", width, height, levels, usage,
                     static_cast<uint32_t>(format), pool, texture && *texture ? NullName(*texture) : "none");
}

D3d9Result CNullDevice::CreateVolumeTexture(uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                                            uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DVolumeTexture9** texture) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateVolumeTexture);
    D3d9Result result = call.Fault();
    const uint32_t extent = Settings().caps.maxVolumeExtent;
    const uint32_t chain = width && height && depth ? ChainLength(width, height, depth) : 0;
    if (result == D3D_OK && (!texture || !chain || width > extent || height > extent || depth > extent ||
                             levels > chain || (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
                             pool > D3DPOOL_SCRATCH))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !NullFormatSupported(Settings(), usage & ~D3DUSAGE_DYNAMIC, D3DRTYPE_VOLUMETEXTURE, format))
        result = D3DERR_INVALIDCALL;
    if (texture)
        *texture = nullptr;
    if (result == D3D_OK) {
        CNullVolumeTexture* created = MemNew<CNullVolumeTexture>(MemCategoryGetDDI(), this);
        created->m_pool = pool;
        created->m_usage = usage;
        if (created->Build(width, height, depth, levels ? levels : chain, 1, format)) {
            *texture = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, %u, %u, 0x%x, 0x%x, %u -> %s", width, height, depth, levels, usage,
                     static_cast<uint32_t>(format), pool, texture && *texture ? NullName(*texture) : "none");
}

D3d9Result CNullDevice::CreateCubeTexture(uint32_t edgeLength, uint32_t levels, uint32_t usage, D3DFORMAT format,
                                          D3DPOOL pool, IDirect3DCubeTexture9** texture) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateCubeTexture);
    D3d9Result result = call.Fault();
    const uint32_t chain = edgeLength ? ChainLength(edgeLength, edgeLength, 1) : 0;
    const bool target = usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL);
    if (result == D3D_OK && (!texture || !chain || edgeLength > Settings().caps.maxTextureWidth || levels > chain ||
                             pool > D3DPOOL_SCRATCH || (target && pool != D3DPOOL_DEFAULT)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !NullFormatSupported(Settings(), usage & ~D3DUSAGE_DYNAMIC & ~D3DUSAGE_AUTOGENMIPMAP,
                                                 D3DRTYPE_CUBETEXTURE, format))
        result = D3DERR_INVALIDCALL;
    if (texture)
        *texture = nullptr;
    if (result == D3D_OK) {
        CNullCubeTexture* created = MemNew<CNullCubeTexture>(MemCategoryGetDDI(), this);
        created->m_pool = pool;
        created->m_usage = usage;
        if (created->Build(edgeLength, edgeLength, 1, levels ? levels : chain, 6, format)) {
            *texture = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, 0x%x, 0x%x, %u -> %s", edgeLength, levels, usage, static_cast<uint32_t>(format),
                     pool, texture && *texture ? NullName(*texture) : "none");
}

D3d9Result CNullDevice::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, D3DPOOL pool,
                                           IDirect3DVertexBuffer9** buffer) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateVertexBuffer);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!buffer || !length || length > 0x10000000u || pool > D3DPOOL_SCRATCH ||
                             (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
                             ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)))
        result = D3DERR_INVALIDCALL;
    if (buffer)
        *buffer = nullptr;
    if (result == D3D_OK) {
        CNullVertexBuffer* created = MemNew<CNullVertexBuffer>(MemCategoryGetDDI(), this);
        created->m_pool = pool;
        created->m_usage = usage;
        created->m_fvf = fvf;
        created->m_length = length;
        created->m_bytes.SetCount(length);
        *buffer = created;
    }
    return call.Done(result, "%u, 0x%x, 0x%x, %u -> %s", length, usage, fvf, pool,
                     buffer && *buffer ? NullName(*buffer) : "none");
}

D3d9Result CNullDevice::CreateIndexBuffer(uint32_t length, uint32_t usage, D3DFORMAT format, D3DPOOL pool,
                                          IDirect3DIndexBuffer9** buffer) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateIndexBuffer);
    D3d9Result result = call.Fault();
    if (result == D3D_OK &&
        (!buffer || !length || length > 0x10000000u || pool > D3DPOOL_SCRATCH ||
         (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
         (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) ||
         ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED)))
        result = D3DERR_INVALIDCALL;
    if (buffer)
        *buffer = nullptr;
    if (result == D3D_OK) {
        CNullIndexBuffer* created = MemNew<CNullIndexBuffer>(MemCategoryGetDDI(), this);
        created->m_pool = pool;
        created->m_usage = usage;
        created->m_format = format;
        created->m_length = length;
        created->m_bytes.SetCount(length);
        *buffer = created;
    }
    return call.Done(result, "%u, 0x%x, %u, %u -> %s", length, usage, format, pool,
                     buffer && *buffer ? NullName(*buffer) : "none");
}

D3d9Result CNullDevice::CreateRenderTarget(uint32_t width, uint32_t height, D3DFORMAT format,
                                           D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                           int32_t lockable, IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateRenderTarget);
    D3d9Result result = call.Fault();
    const D3DCAPS9& caps = Settings().caps;
    if (result == D3D_OK && (!surface || !width || !height || width > caps.maxTextureWidth ||
                             height > caps.maxTextureHeight ||
                             !NullFormatSupported(Settings(), D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, format) ||
                             m_d3d->CheckMultiSample(multiSample, multisampleQuality) != D3D_OK ||
                             (lockable && multiSample != D3DMULTISAMPLE_NONE)))
        result = D3DERR_INVALIDCALL;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK) {
        CNullSurface* created = MemNew<CNullSurface>(MemCategoryGetDDI(), this, nullptr, nullptr, 0u, 0u);
        created->m_usage = D3DUSAGE_RENDERTARGET;
        created->m_lockable = lockable != 0;
        created->m_multiSample = multiSample;
        created->m_multiSampleQuality = multisampleQuality;
        if (created->Image().Allocate(format, width, height, 1)) {
            *surface = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, 0x%x, %u, %u, %i -> %s", width, height, static_cast<uint32_t>(format),
                     multiSample, multisampleQuality, lockable, surface && *surface ? NullName(*surface) : "none");
}

D3d9Result CNullDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, D3DFORMAT format,
                                                  D3DMULTISAMPLE_TYPE multiSample, uint32_t multisampleQuality,
                                                  int32_t discard, IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateDepthStencilSurface);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!surface || !width || !height ||
                             !NullFormatSupported(Settings(), D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, format) ||
                             m_d3d->CheckMultiSample(multiSample, multisampleQuality) != D3D_OK))
        result = D3DERR_INVALIDCALL;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK) {
        CNullSurface* created = MemNew<CNullSurface>(MemCategoryGetDDI(), this, nullptr, nullptr, 0u, 0u);
        created->m_usage = D3DUSAGE_DEPTHSTENCIL;
        created->m_multiSample = multiSample;
        created->m_multiSampleQuality = multisampleQuality;
        if (created->Image().Allocate(format, width, height, 1)) {
            *surface = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, %u, %u, %u, %i -> %s", width, height, format, multiSample, multisampleQuality,
                     discard, surface && *surface ? NullName(*surface) : "none");
}

D3d9Result CNullDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                                    IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateOffscreenPlainSurface);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!surface || !width || !height || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH ||
                             !NullFormatSupported(Settings(), 0, D3DRTYPE_SURFACE, format)))
        result = D3DERR_INVALIDCALL;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK) {
        CNullSurface* created = MemNew<CNullSurface>(MemCategoryGetDDI(), this, nullptr, nullptr, 0u, 0u);
        created->m_pool = pool;
        if (created->Image().Allocate(format, width, height, 1)) {
            *surface = created;
        } else {
            created->DoRelease();
            result = D3DERR_OUTOFVIDEOMEMORY;
        }
    }
    return call.Done(result, "%u, %u, 0x%x, %u -> %s", width, height, static_cast<uint32_t>(format), pool,
                     surface && *surface ? NullName(*surface) : "none");
}

D3d9Result CNullDevice::SetRenderTarget(uint32_t index, IDirect3DSurface9* surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetRenderTarget);
    D3d9Result result = call.Fault();
    CNullSurface* null = NullExact<CNullSurface>(surface);
    if (result == D3D_OK && (index >= D3D9_MAX_RENDER_TARGETS || (!surface && index == 0) ||
                             (surface && (!null || !null->IsRenderTarget()))))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        Assign(m_renderTargets[index], surface);
        // Direct3D 9 fits the viewport to a new first target.
        if (index == 0) {
            m_state.viewport = D3DVIEWPORT9{0, 0, null->Image().width, null->Image().height, 0.0f, 1.0f};
            m_state.scissor = D3d9Rect{0, 0, static_cast<int32_t>(null->Image().width),
                                       static_cast<int32_t>(null->Image().height)};
        }
    }
    return call.Done(result, "%u, %s", index, NullNameOf{surface});
}

D3d9Result CNullDevice::GetRenderTarget(uint32_t index, IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetRenderTarget);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (index >= D3D9_MAX_RENDER_TARGETS || !surface))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_renderTargets[index])
        result = D3DERR_NOTFOUND;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK)
        Hand(m_renderTargets[index], surface);
    return call.Done(result, "%u", index);
}

D3d9Result CNullDevice::SetDepthStencilSurface(IDirect3DSurface9* surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetDepthStencilSurface);
    D3d9Result result = call.Fault();
    CNullSurface* null = NullExact<CNullSurface>(surface);
    if (result == D3D_OK && surface && (!null || !null->IsDepth()))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        Assign(m_depthStencil, surface);
    return call.Done(result, "%s", NullNameOf{surface});
}

D3d9Result CNullDevice::GetDepthStencilSurface(IDirect3DSurface9** surface) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetDepthStencilSurface);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && !surface)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_depthStencil)
        result = D3DERR_NOTFOUND;
    if (surface)
        *surface = nullptr;
    if (result == D3D_OK)
        Hand(m_depthStencil, surface);
    return call.Done(result);
}

// --- states ----------------------------------------------------------------------------

void CNullDevice::Record(const NullStateMask& mask) {
    NullStateMask& into = m_recording->m_mask;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&mask);
    uint8_t* to = reinterpret_cast<uint8_t*>(&into);
    for (size_t i = 0; i < sizeof(NullStateMask); ++i)
        to[i] |= from[i];
}

#define NULL_TARGET_STATE() (m_recording ? m_recording->m_state : m_state)

D3d9Result CNullDevice::SetTransform(uint32_t state, const D3DMATRIX* matrix) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetTransform);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (state >= NULL_TRANSFORMS || !matrix))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().transforms[state] = *matrix;
        if (m_recording)
            m_recording->m_mask.transforms[state / 64] |= uint64_t{1} << (state % 64);
    }
    return call.Done(result, "%u", state);
}

D3d9Result CNullDevice::GetTransform(uint32_t state, D3DMATRIX* matrix) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetTransform);
    if (state >= NULL_TRANSFORMS || !matrix)
        return call.Done(D3DERR_INVALIDCALL, "%u", state);
    *matrix = m_state.transforms[state];
    return call.Done(D3D_OK, "%u", state);
}

D3d9Result CNullDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetViewport);
    D3d9Result result = call.Fault();
    CNullSurface* target = TargetSurface(0);
    if (result == D3D_OK && (!viewport || !target || viewport->x + uint64_t{viewport->width} > target->Image().width ||
                             viewport->y + uint64_t{viewport->height} > target->Image().height ||
                             !(viewport->minZ >= 0.0f && viewport->maxZ <= 1.0f)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().viewport = *viewport;
        if (m_recording)
            m_recording->m_mask.viewport = true;
    }
    if (!viewport)
        return call.Done(result, "null");
    return call.Done(result, "%u, %u, %u, %u, %g, %g", viewport->x, viewport->y, viewport->width, viewport->height,
                     static_cast<double>(viewport->minZ), static_cast<double>(viewport->maxZ));
}

D3d9Result CNullDevice::GetViewport(D3DVIEWPORT9* viewport) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetViewport);
    if (!viewport)
        return call.Done(D3DERR_INVALIDCALL, "%s", viewport ? "out" : "null");
    *viewport = m_state.viewport;
    return call.Done(D3D_OK, "%s", viewport ? "out" : "null");
}

D3d9Result CNullDevice::SetMaterial(const D3DMATERIAL9* material) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetMaterial);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && !material)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().material = *material;
        if (m_recording)
            m_recording->m_mask.material = true;
    }
    return call.Done(result);
}

D3d9Result CNullDevice::GetMaterial(D3DMATERIAL9* material) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetMaterial);
    if (!material)
        return call.Done(D3DERR_INVALIDCALL, "%s", material ? "out" : "null");
    *material = m_state.material;
    return call.Done(D3D_OK, "%s", material ? "out" : "null");
}

D3d9Result CNullDevice::SetClipPlane(uint32_t index, const float* plane) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetClipPlane);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (index >= Settings().caps.maxUserClipPlanes || index >= D3D9_MAX_CLIP_PLANES || !plane))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        std::memcpy(NULL_TARGET_STATE().clipPlanes[index], plane, 16);
        if (m_recording)
            m_recording->m_mask.clipPlanes |= static_cast<uint8_t>(1u << index);
    }
    if (!plane)
        return call.Done(result, "%u, null", index);
    return call.Done(result, "%u, {%g, %g, %g, %g}", index, static_cast<double>(plane[0]),
                     static_cast<double>(plane[1]), static_cast<double>(plane[2]), static_cast<double>(plane[3]));
}

D3d9Result CNullDevice::GetClipPlane(uint32_t index, float* plane) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetClipPlane);
    if (index >= D3D9_MAX_CLIP_PLANES || !plane)
        return call.Done(D3DERR_INVALIDCALL, "%u", index);
    std::memcpy(plane, m_state.clipPlanes[index], 16);
    return call.Done(D3D_OK, "%u", index);
}

D3d9Result CNullDevice::SetScissorRect(const D3d9Rect* rect) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetScissorRect);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!rect || rect->left > rect->right || rect->top > rect->bottom))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().scissor = *rect;
        if (m_recording)
            m_recording->m_mask.scissor = true;
    }
    if (!rect)
        return call.Done(result, "null");
    return call.Done(result, "%i, %i, %i, %i", rect->left, rect->top, rect->right, rect->bottom);
}

D3d9Result CNullDevice::GetScissorRect(D3d9Rect* rect) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetScissorRect);
    if (!rect)
        return call.Done(D3DERR_INVALIDCALL, "%s", rect ? "out" : "null");
    *rect = m_state.scissor;
    return call.Done(D3D_OK, "%s", rect ? "out" : "null");
}

D3d9Result CNullDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetRenderState);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && state >= D3D9_RENDER_STATES)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().renderStates[state] = value;
        if (m_recording)
            m_recording->m_mask.renderStates[state / 64] |= uint64_t{1} << (state % 64);
    }
    return call.Done(result, "%u, %u", state, value);
}

D3d9Result CNullDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetRenderState);
    if (state >= D3D9_RENDER_STATES || !value)
        return call.Done(D3DERR_INVALIDCALL, "%u", state);
    *value = m_state.renderStates[state];
    return call.Done(D3D_OK, "%u", state);
}

D3d9Result CNullDevice::SetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetSamplerState);
    D3d9Result result = call.Fault();
    const unsigned slot = NullSamplerSlot(sampler);
    if (result == D3D_OK && (slot >= NULL_SAMPLER_SLOTS || type >= D3D9_SAMPLER_STATES))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().samplerStates[slot][type] = value;
        if (m_recording)
            m_recording->m_mask.samplerStates[slot] |= static_cast<uint16_t>(1u << type);
    }
    return call.Done(result, "%u, %u, %u", sampler, type, value);
}

D3d9Result CNullDevice::GetSamplerState(uint32_t sampler, D3DSAMPLERSTATETYPE type, uint32_t* value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetSamplerState);
    const unsigned slot = NullSamplerSlot(sampler);
    if (slot >= NULL_SAMPLER_SLOTS || type >= D3D9_SAMPLER_STATES || !value)
        return call.Done(D3DERR_INVALIDCALL, "%u, %u", sampler, type);
    *value = m_state.samplerStates[slot][type];
    return call.Done(D3D_OK, "%u, %u", sampler, type);
}

D3d9Result CNullDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetTextureStageState);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (stage >= D3D9_MAX_STAGES || type >= D3D9_STAGE_STATES))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().stageStates[stage][type] = value;
        if (m_recording)
            m_recording->m_mask.stageStates[stage] |= uint64_t{1} << type;
    }
    return call.Done(result, "%u, %u, %u", stage, type, value);
}

D3d9Result CNullDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, uint32_t* value) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetTextureStageState);
    if (stage >= D3D9_MAX_STAGES || type >= D3D9_STAGE_STATES || !value)
        return call.Done(D3DERR_INVALIDCALL, "%u, %u", stage, type);
    *value = m_state.stageStates[stage][type];
    return call.Done(D3D_OK, "%u, %u", stage, type);
}

D3d9Result CNullDevice::SetTexture(uint32_t sampler, IDirect3DBaseTexture9* texture) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetTexture);
    D3d9Result result = call.Fault();
    const unsigned slot = NullSamplerSlot(sampler);
    CNullTextureBase* null = NullTextureOf(texture);
    if (result == D3D_OK &&
        (slot >= NULL_SAMPLER_SLOTS || (texture && (!null || null->m_pool == D3DPOOL_SYSTEMMEM ||
                                                    null->m_pool == D3DPOOL_SCRATCH))))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        Assign(NULL_TARGET_STATE().textures[slot], texture);
        if (m_recording)
            m_recording->m_mask.textures |= 1u << slot;
    }
    return call.Done(result, "%u, %s", sampler, NullNameOf{texture});
}

D3d9Result CNullDevice::GetTexture(uint32_t sampler, IDirect3DBaseTexture9** texture) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetTexture);
    const unsigned slot = NullSamplerSlot(sampler);
    if (slot >= NULL_SAMPLER_SLOTS || !texture)
        return call.Done(D3DERR_INVALIDCALL, "%u", sampler);
    Hand(m_state.textures[slot], texture);
    return call.Done(D3D_OK, "%u", sampler);
}

D3d9Result CNullDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** block) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateStateBlock);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!block || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE || m_recording))
        result = D3DERR_INVALIDCALL;
    if (block)
        *block = nullptr;
    if (result == D3D_OK) {
        CNullStateBlock* created = MemNew<CNullStateBlock>(MemCategoryGetDDI(), this);
        NullStateMaskFor(type, &created->m_mask);
        NullStateCopy(&created->m_state, m_state, created->m_mask);
        *block = created;
    }
    return call.Done(result, "%u -> %s", type, block && *block ? NullName(*block) : "none");
}

D3d9Result CNullDevice::BeginStateBlock() {
    CNullCall call(Control(), Lock(), D3D9_NULL_BeginStateBlock);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && m_recording)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        m_recording = MemNew<CNullStateBlock>(MemCategoryGetDDI(), this);
    return call.Done(result);
}

D3d9Result CNullDevice::EndStateBlock(IDirect3DStateBlock9** block) {
    CNullCall call(Control(), Lock(), D3D9_NULL_EndStateBlock);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!block || !m_recording))
        result = D3DERR_INVALIDCALL;
    if (block)
        *block = nullptr;
    if (result == D3D_OK)
        *block = std::exchange(m_recording, nullptr);
    return call.Done(result, "-> %s", block && *block ? NullName(*block) : "none");
}

D3d9Result CNullDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                IDirect3DVertexDeclaration9** declaration) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateVertexDeclaration);
    D3d9Result result = call.Fault();
    if (declaration)
        *declaration = nullptr;
    if (result == D3D_OK && (!elements || !declaration))
        result = D3DERR_INVALIDCALL;
    CNullVertexDecl* created = nullptr;
    if (result == D3D_OK) {
        created = MemNew<CNullVertexDecl>(MemCategoryGetDDI(), this);
        for (unsigned i = 0;; ++i) {
            const D3DVERTEXELEMENT9& e = elements[i];
            if (i >= MAXD3DDECLLENGTH) {
                result = D3DERR_INVALIDCALL;
                break;
            }
            created->m_elements.Add(e);
            if (e.stream == 0xFF)
                break;
            if (e.stream >= D3D9_MAX_STREAMS || e.type >= D3DDECLTYPE_UNUSED || e.usage >= D3DDECLUSAGES ||
                e.method != D3DDECLMETHOD_DEFAULT || (e.offset & 3)) {
                result = D3DERR_INVALIDCALL;
                break;
            }
            const uint32_t end = e.offset + uint32_t{D3D9_DECLTYPE_SIZE[e.type]};
            uint32_t& stride = created->m_streamStride[e.stream];
            stride = end > stride ? end : stride;
            created->m_streams = static_cast<uint16_t>(created->m_streams | 1u << e.stream);
        }
    }
    if (result == D3D_OK)
        *declaration = created;
    else if (created)
        created->DoRelease();
    return call.Done(result, "-> %s", declaration && *declaration ? NullName(*declaration) : "none");
}

D3d9Result CNullDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetVertexDeclaration);
    D3d9Result result = call.Fault();
    if (result == D3D_OK) {
        Assign(NULL_TARGET_STATE().declaration, declaration);
        NULL_TARGET_STATE().fvf = 0;
        if (m_recording)
            m_recording->m_mask.declaration = m_recording->m_mask.fvf = true;
    }
    return call.Done(result, "%s", NullNameOf{declaration});
}

D3d9Result CNullDevice::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetVertexDeclaration);
    if (!declaration)
        return call.Done(D3DERR_INVALIDCALL, "%s", declaration ? "out" : "null");
    Hand(m_state.declaration, declaration);
    return call.Done(D3D_OK, "%s", declaration ? "out" : "null");
}

D3d9Result CNullDevice::SetFVF(uint32_t fvf) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetFVF);
    D3d9Result result = call.Fault();
    if (result == D3D_OK) {
        NULL_TARGET_STATE().fvf = fvf;
        Assign(NULL_TARGET_STATE().declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
        if (m_recording)
            m_recording->m_mask.declaration = m_recording->m_mask.fvf = true;
    }
    return call.Done(result, "0x%x", fvf);
}

D3d9Result CNullDevice::GetFVF(uint32_t* fvf) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetFVF);
    if (!fvf)
        return call.Done(D3DERR_INVALIDCALL, "%s", fvf ? "out" : "null");
    *fvf = m_state.fvf;
    return call.Done(D3D_OK, "%s", fvf ? "out" : "null");
}

D3d9Result CNullDevice::SetStreamSource(uint32_t stream, IDirect3DVertexBuffer9* buffer, uint32_t offset,
                                        uint32_t stride) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetStreamSource);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (stream >= D3D9_MAX_STREAMS || (buffer && (stride > Settings().caps.maxStreamStride ||
                                                                       offset % 4 != 0))))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NullStream& target = NULL_TARGET_STATE().streams[stream];
        Assign(target.buffer, buffer);
        target.offset = offset;
        target.stride = stride;
        if (m_recording)
            m_recording->m_mask.streams = static_cast<uint16_t>(m_recording->m_mask.streams | 1u << stream);
    }
    return call.Done(result, "%u, %s, %u, %u", stream, NullNameOf{buffer}, offset, stride);
}

D3d9Result CNullDevice::GetStreamSource(uint32_t stream, IDirect3DVertexBuffer9** buffer, uint32_t* offset,
                                        uint32_t* stride) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetStreamSource);
    if (stream >= D3D9_MAX_STREAMS || !buffer || !offset || !stride)
        return call.Done(D3DERR_INVALIDCALL, "%u", stream);
    Hand(m_state.streams[stream].buffer, buffer);
    *offset = m_state.streams[stream].offset;
    *stride = m_state.streams[stream].stride;
    return call.Done(D3D_OK, "%u", stream);
}

D3d9Result CNullDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetStreamSourceFreq);
    D3d9Result result = call.Fault();
    const bool indexed = setting & D3DSTREAMSOURCE_INDEXEDDATA;
    const bool instance = setting & D3DSTREAMSOURCE_INSTANCEDATA;
    // Stream 0 cannot carry instance data, and the two kinds do not mix.
    if (result == D3D_OK && (stream >= D3D9_MAX_STREAMS || (indexed && instance) || (instance && stream == 0) ||
                             (setting & 0x3FFFFFFF) == 0))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        NULL_TARGET_STATE().streams[stream].frequency = setting;
        if (m_recording)
            m_recording->m_mask.frequencies = static_cast<uint16_t>(m_recording->m_mask.frequencies | 1u << stream);
    }
    return call.Done(result, "%u, 0x%x", stream, setting);
}

D3d9Result CNullDevice::GetStreamSourceFreq(uint32_t stream, uint32_t* setting) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetStreamSourceFreq);
    if (stream >= D3D9_MAX_STREAMS || !setting)
        return call.Done(D3DERR_INVALIDCALL, "%u", stream);
    *setting = m_state.streams[stream].frequency;
    return call.Done(D3D_OK, "%u", stream);
}

D3d9Result CNullDevice::SetIndices(IDirect3DIndexBuffer9* buffer) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetIndices);
    D3d9Result result = call.Fault();
    if (result == D3D_OK) {
        Assign(NULL_TARGET_STATE().indices, buffer);
        if (m_recording)
            m_recording->m_mask.indices = true;
    }
    return call.Done(result, "%s", NullNameOf{buffer});
}

D3d9Result CNullDevice::GetIndices(IDirect3DIndexBuffer9** buffer) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetIndices);
    if (!buffer)
        return call.Done(D3DERR_INVALIDCALL, "%s", buffer ? "out" : "null");
    Hand(m_state.indices, buffer);
    return call.Done(D3D_OK, "%s", buffer ? "out" : "null");
}

// --- shaders and constants -------------------------------------------------------------------

D3d9Result CNullDevice::CreateShader(const uint32_t* function, uint32_t wordCount, bool vertex,
                                     CNullShaderBase* shader) {
    D3d9TokError error;
    D3d9TokInfo info;
    if (!function || !D3d9TokValidate(function, wordCount, Control()->m_slotLimit.load(std::memory_order_relaxed),
                                      &info, &error)) {
        LogPrintfA(LOG_ERROR, "null device: shader refused: %s", function ? error.text : "no tokens");
        return D3DERR_INVALIDCALL;
    }
    const bool isVertex = D3d9TokIsVertexVersion(info.version);
    if (isVertex != vertex) {
        LogPrintfA(LOG_ERROR, "null device: a %s shader handed to Create%sShader", isVertex ? "vertex" : "pixel",
                   vertex ? "Vertex" : "Pixel");
        return D3DERR_INVALIDCALL;
    }
    const uint32_t version = vertex ? Settings().caps.vertexShaderVersion : Settings().caps.pixelShaderVersion;
    if ((info.version & 0xFFFF) > (version & 0xFFFF))
        return D3DERR_INVALIDCALL;
    shader->m_words.Assign(function, info.words);
    shader->m_info = info;
    if (vertex) {
        D3d9TokReader reader;
        D3d9TokInstr instr;
        D3d9TokBegin(&reader, function, info.words, true, nullptr);
        while (D3d9TokNext(&reader, &instr, nullptr) > 0) {
            if (instr.opcode == D3D9_OP_DCL && instr.dst.reg.type == D3D9_REG_INPUT)
                shader->m_inputs.Add(static_cast<uint8_t>(instr.dclUsage << 4 | instr.dclUsageIndex));
        }
    }
    if (m_raster && !m_raster->AcceptShader(shader)) {
        LogPrintfA(LOG_ERROR, "device: the back end cannot run this %s shader", vertex ? "vertex" : "pixel");
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

D3d9Result CNullDevice::CreateVertexShader(const uint32_t* function, uint32_t wordCount,
                                           IDirect3DVertexShader9** shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateVertexShader);
    D3d9Result result = call.Fault();
    if (shader)
        *shader = nullptr;
    if (result == D3D_OK && !shader)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        CNullVertexShader* created = MemNew<CNullVertexShader>(MemCategoryGetDDI(), this);
        result = CreateShader(function, wordCount, true, created);
        if (result == D3D_OK)
            *shader = created;
        else
            created->DoRelease();
    }
    return call.Done(result, "%u words -> %s", wordCount, shader && *shader ? NullName(*shader) : "none");
}

D3d9Result CNullDevice::CreatePixelShader(const uint32_t* function, uint32_t wordCount,
                                          IDirect3DPixelShader9** shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreatePixelShader);
    D3d9Result result = call.Fault();
    if (shader)
        *shader = nullptr;
    if (result == D3D_OK && !shader)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK) {
        CNullPixelShader* created = MemNew<CNullPixelShader>(MemCategoryGetDDI(), this);
        result = CreateShader(function, wordCount, false, created);
        if (result == D3D_OK)
            *shader = created;
        else
            created->DoRelease();
    }
    return call.Done(result, "%u words -> %s", wordCount, shader && *shader ? NullName(*shader) : "none");
}

D3d9Result CNullDevice::SetVertexShader(IDirect3DVertexShader9* shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetVertexShader);
    D3d9Result result = call.Fault();
    if (result == D3D_OK) {
        Assign(NULL_TARGET_STATE().vertexShader, shader);
        if (m_recording)
            m_recording->m_mask.vertexShader = true;
    }
    return call.Done(result, "%s", NullNameOf{shader});
}

D3d9Result CNullDevice::GetVertexShader(IDirect3DVertexShader9** shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetVertexShader);
    if (!shader)
        return call.Done(D3DERR_INVALIDCALL, "%s", shader ? "out" : "null");
    Hand(m_state.vertexShader, shader);
    return call.Done(D3D_OK, "%s", shader ? "out" : "null");
}

D3d9Result CNullDevice::SetPixelShader(IDirect3DPixelShader9* shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetPixelShader);
    D3d9Result result = call.Fault();
    if (result == D3D_OK) {
        Assign(NULL_TARGET_STATE().pixelShader, shader);
        if (m_recording)
            m_recording->m_mask.pixelShader = true;
    }
    return call.Done(result, "%s", NullNameOf{shader});
}

D3d9Result CNullDevice::GetPixelShader(IDirect3DPixelShader9** shader) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetPixelShader);
    if (!shader)
        return call.Done(D3DERR_INVALIDCALL, "%s", shader ? "out" : "null");
    Hand(m_state.pixelShader, shader);
    return call.Done(D3D_OK, "%s", shader ? "out" : "null");
}

namespace {

// Constant-file writes: the register range must lie inside the file.
template <class T>
D3d9Result SetConstants(T (*file)[4], unsigned registers, uint32_t start, const T* data, uint32_t count,
                        uint64_t* mask) {
    if (!data || start > registers || count > registers - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(file[start], data, count * sizeof(T) * 4);
    if (mask) {
        for (uint32_t i = start; i < start + count; ++i)
            mask[i / 64] |= uint64_t{1} << (i % 64);
    }
    return D3D_OK;
}

D3d9Result SetBools(int32_t* file, uint32_t start, const int32_t* data, uint32_t count, uint16_t* mask) {
    if (!data || start > D3D9_CONST_B || count > D3D9_CONST_B - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(file + start, data, count * 4);
    if (mask)
        *mask = static_cast<uint16_t>(*mask | ((1u << count) - 1) << start);
    return D3D_OK;
}

D3d9Result SetInts(int32_t (*file)[4], uint32_t start, const int32_t* data, uint32_t count, uint16_t* mask) {
    if (!data || start > D3D9_CONST_I || count > D3D9_CONST_I - start)
        return D3DERR_INVALIDCALL;
    std::memcpy(file[start], data, count * 16);
    if (mask)
        *mask = static_cast<uint16_t>(*mask | ((1u << count) - 1) << start);
    return D3D_OK;
}

}  // namespace

D3d9Result CNullDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetVertexShaderConstantF);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetConstants(NULL_TARGET_STATE().vsConstF, D3D9_VS_CONST_F, start, data, count,
                              m_recording ? m_recording->m_mask.vsConstF : nullptr);
    if (count == 1 && data)
        return call.Done(result, "%u, {%g, %g, %g, %g}, 1", start, static_cast<double>(data[0]),
                         static_cast<double>(data[1]), static_cast<double>(data[2]), static_cast<double>(data[3]));
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::GetVertexShaderConstantF(uint32_t start, float* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetVertexShaderConstantF);
    if (!data || start > D3D9_VS_CONST_F || count > D3D9_VS_CONST_F - start)
        return call.Done(D3DERR_INVALIDCALL, "%u, %u", start, count);
    std::memcpy(data, m_state.vsConstF[start], count * 16);
    return call.Done(D3D_OK, "%u, %u", start, count);
}

D3d9Result CNullDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetVertexShaderConstantI);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetInts(NULL_TARGET_STATE().vsConstI, start, data, count,
                         m_recording ? &m_recording->m_mask.vsConstI : nullptr);
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetVertexShaderConstantB);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetBools(NULL_TARGET_STATE().vsConstB, start, data, count,
                          m_recording ? &m_recording->m_mask.vsConstB : nullptr);
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetPixelShaderConstantF);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetConstants(NULL_TARGET_STATE().psConstF, D3D9_PS_CONST_F, start, data, count,
                              m_recording ? m_recording->m_mask.psConstF : nullptr);
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::GetPixelShaderConstantF(uint32_t start, float* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetPixelShaderConstantF);
    if (!data || start > D3D9_PS_CONST_F || count > D3D9_PS_CONST_F - start)
        return call.Done(D3DERR_INVALIDCALL, "%u, %u", start, count);
    std::memcpy(data, m_state.psConstF[start], count * 16);
    return call.Done(D3D_OK, "%u, %u", start, count);
}

D3d9Result CNullDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetPixelShaderConstantI);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetInts(NULL_TARGET_STATE().psConstI, start, data, count,
                         m_recording ? &m_recording->m_mask.psConstI : nullptr);
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count) {
    CNullCall call(Control(), Lock(), D3D9_NULL_SetPixelShaderConstantB);
    D3d9Result result = call.Fault();
    if (result == D3D_OK)
        result = SetBools(NULL_TARGET_STATE().psConstB, start, data, count,
                          m_recording ? &m_recording->m_mask.psConstB : nullptr);
    return call.Done(result, "%u, %u", start, count);
}

D3d9Result CNullDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    CNullCall call(Control(), Lock(), D3D9_NULL_CreateQuery);
    D3d9Result result = call.Fault();
    const bool known = type == D3DQUERYTYPE_EVENT || type == D3DQUERYTYPE_OCCLUSION ||
                       type == D3DQUERYTYPE_TIMESTAMP || type == D3DQUERYTYPE_TIMESTAMPDISJOINT ||
                       type == D3DQUERYTYPE_TIMESTAMPFREQ;
    if (result == D3D_OK && !known)
        result = D3DERR_NOTAVAILABLE;
    // Null asks only whether the type is there.
    if (result == D3D_OK && query) {
        *query = MemNew<CNullQuery>(MemCategoryGetDDI(), this, type);
    } else if (query) {
        *query = nullptr;
    }
    return call.Done(result, "%u -> %s", type, query && *query ? NullName(*query) : "none");
}

bool D3d9NullReadUploadedLevel(IDirect3DTexture9* texture, uint32_t level, TArray<uint8_t>* out) {
    CNullTexture* null = NullExact<CNullTexture>(texture);
    if (!null || null->m_pool != D3DPOOL_MANAGED || level >= null->m_levels)
        return false;
    const NullImage& image = null->m_images[level];
    if (image.uploaded.Count() != image.bytes.Count()) {
        out->Clear();
        out->SetCount(image.bytes.Count());
        return true;
    }
    out->Assign(image.uploaded.Data(), image.uploaded.Count());
    return true;
}
