#include "Engine/Gr/Dx9/Dx9Bind.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlD3d9.h"
#include "Engine/Gr/Dx9/Dx9Enum.h"

// The AMD display-group object. Its library is deployed from the data
// archive and run on Windows; there is no Linux build of it, and running a
// library copied out of the archive without checking it is not something
// this port does, so Init always takes its failure path.
class CAmdAgs {
public:
    static constexpr uint32_t FLAG_CENTRE_USABLE = 0x1;
    static constexpr uint32_t FLAG_INITIALIZED = 0x2;

    bool Init() {
        ASSERT(!(m_flags & FLAG_INITIALIZED));
        return false;  // the library cannot be loaded
    }
    void Shutdown() { m_flags = 0; }
    bool IsInitialized() const { return (m_flags & FLAG_INITIALIZED) != 0; }
    int GetCentreRect(float outRect[4]) const {
        outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0.0f;
        return 0;
    }

private:
    uint32_t m_flags = 0;
};

namespace {

struct DxBind {
    IDirect3D9* d3d = nullptr;
    CAmdAgs* amd = nullptr;
    bool nvApiLoaded = false;
    uint32_t m_refCount = 0;
};

CCriticalSection s_lock;
DxBind s_bind;
CCriticalSection s_amdPathLock;
char16_t s_amdDllPath[1024];

// NVAPI has no Linux build: its initialisation fails, which is the path
// the binding takes when no NVIDIA display is present.
bool NvApiInitialize() { return false; }

int Load(uint32_t flags) {
    if (!s_bind.d3d) {
        s_bind.d3d = D3d9Create(D3D_SDK_VERSION);
        if (!s_bind.d3d)
            return 0;
    }
    if (!(flags & DX_BIND_NO_VENDOR_LIBRARIES)) {
        s_bind.nvApiLoaded = NvApiInitialize();
        if (!s_bind.nvApiLoaded && !s_bind.amd) {
            s_bind.amd = MemNew<CAmdAgs>(MemCategoryGetGr());
            if (!s_bind.amd->Init()) {
                MemDelete(s_bind.amd);
                s_bind.amd = nullptr;
            }
        }
    }
    DxEnumAdapters(s_bind.d3d);
    return 1;
}

void Unload() {
    DxEnumShutdown();
    if (s_bind.d3d) {
        s_bind.d3d->Release();
        s_bind.d3d = nullptr;
    }
    s_bind.nvApiLoaded = false;
    if (s_bind.amd) {
        s_bind.amd->Shutdown();
        MemDelete(s_bind.amd);
        s_bind.amd = nullptr;
    }
}

}  // namespace

IDirect3D9* DxBindGet() {
    CCriticalSectionScope scope(s_lock);
    if (!s_bind.d3d)
        Load(0);
    return s_bind.d3d;
}

int DxBindAcquire(uint32_t flags) {
    CCriticalSectionScope scope(s_lock);
    if (s_bind.d3d) {
        ++s_bind.m_refCount;
        return 1;
    }
    const int result = Load(flags);
    ++s_bind.m_refCount;
    return result;
}

void DxBindRelease() {
    CCriticalSectionScope scope(s_lock);
    ASSERTMSG(s_bind.m_refCount, "m_refCount");
    if (--s_bind.m_refCount == 0)
        Unload();
}

void DxBindShutdown() {
    CCriticalSectionScope scope(s_lock);
    ASSERTMSG(!s_bind.m_refCount, "!m_refCount");
    Unload();
}

void DxBindStartup() {
    // The OpenGL back end stands where the system's Direct3D 9 library
    // would be found: it is there whenever the program is.
    D3d9GlStartup();
    StartupRegisterExit(&DxBindShutdown);
}

IDirect3D9* IDxBindPeek() {
    CCriticalSectionScope scope(s_lock);
    return s_bind.d3d;
}

bool IDxBindNvApiIsLoaded() { return s_bind.nvApiLoaded; }
bool IDxBindNvApiStereoEnabled() { return false; }

void DxStereoCapture() {
    // A capture needs the device's stereo record, which exists only with the
    // vendor library; without it there is nothing to capture and nothing is
    // reported.
}

bool DxBindAmdIsAvailable() {
    CAmdAgs* amd;
    return DxBindGetAmd(&amd);
}

bool DxBindGetAmd(CAmdAgs** out) {
    CCriticalSectionScope scope(s_lock);
    *out = s_bind.amd && s_bind.amd->IsInitialized() ? s_bind.amd : nullptr;
    return *out != nullptr;
}

int DxGetCentreDisplayRect(uint32_t width, uint32_t height, float outRect[4]) {
    (void)width;
    (void)height;
    outRect[0] = outRect[1] = outRect[2] = outRect[3] = 0.0f;
    CAmdAgs* amd;
    if (!IDxBindNvApiIsLoaded() && DxBindGetAmd(&amd))
        amd->GetCentreRect(outRect);
    return 0;
}

void AmdSetDllPath(const char16_t* dllFilePath) {
    ASSERTMSG(dllFilePath, "dllFilePath");
    CCriticalSectionScope scope(s_amdPathLock);
    StrCopy(s_amdDllPath, dllFilePath, sizeof(s_amdDllPath) / sizeof(s_amdDllPath[0]));
}
