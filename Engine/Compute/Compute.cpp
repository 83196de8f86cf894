// The compute layer's start-up over the driver library, and its handles.

#include "Engine/Compute/Compute.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Tex.h"
#include "Engine/Gr/GrTex.h"

namespace {

// The driver's entry points, looked up in this order after cuInit and
// cuDriverGetVersion; every one is required.
constexpr const char* ENTRY_NAMES[] = {
    "cuDeviceGet", "cuDeviceGetCount", "cuDeviceGetName", "cuDeviceComputeCapability", "cuDeviceTotalMem",
    "cuDeviceGetProperties", "cuDeviceGetAttribute", "cuCtxCreate", "cuCtxDestroy", "cuCtxAttach", "cuCtxDetach",
    "cuCtxPushCurrent", "cuCtxPopCurrent", "cuCtxGetDevice", "cuCtxSynchronize", "cuModuleLoad", "cuModuleLoadData",
    "cuModuleLoadDataEx", "cuModuleLoadFatBinary", "cuModuleUnload", "cuModuleGetFunction", "cuModuleGetGlobal",
    "cuModuleGetTexRef", "cuMemGetInfo", "cuMemAlloc", "cuMemAllocPitch", "cuMemFree", "cuMemGetAddressRange",
    "cuMemAllocHost", "cuMemFreeHost", "cuMemHostAlloc", "cuMemHostGetDevicePointer", "cuMemcpyHtoD",
    "cuMemcpyDtoH", "cuMemcpyDtoD", "cuMemcpyDtoA", "cuMemcpyAtoD", "cuMemcpyHtoA", "cuMemcpyAtoH",
    "cuMemcpyAtoA", "cuMemcpy2D", "cuMemcpy2DUnaligned", "cuMemcpy3D", "cuMemcpyHtoDAsync", "cuMemcpyDtoHAsync",
    "cuMemcpyHtoAAsync", "cuMemcpyAtoHAsync", "cuMemcpy2DAsync", "cuMemcpy3DAsync", "cuMemsetD8", "cuMemsetD16",
    "cuMemsetD32", "cuMemsetD2D8", "cuMemsetD2D16", "cuMemsetD2D32", "cuFuncSetBlockShape", "cuFuncSetSharedSize",
    "cuFuncGetAttribute", "cuArrayCreate", "cuArrayGetDescriptor", "cuArrayDestroy", "cuArray3DCreate",
    "cuArray3DGetDescriptor", "cuTexRefCreate", "cuTexRefDestroy", "cuTexRefSetArray", "cuTexRefSetAddress",
    "cuTexRefSetAddress2D", "cuTexRefSetFormat", "cuTexRefSetAddressMode", "cuTexRefSetFilterMode",
    "cuTexRefSetFlags", "cuTexRefGetAddress", "cuTexRefGetArray", "cuTexRefGetAddressMode", "cuTexRefGetFilterMode",
    "cuTexRefGetFormat", "cuTexRefGetFlags", "cuParamSetSize", "cuParamSeti", "cuParamSetf", "cuParamSetv",
    "cuParamSetTexRef", "cuLaunch", "cuLaunchGrid", "cuLaunchGridAsync", "cuEventCreate", "cuEventRecord",
    "cuEventQuery", "cuEventSynchronize", "cuEventDestroy", "cuEventElapsedTime", "cuStreamCreate",
    "cuStreamQuery", "cuStreamSynchronize", "cuStreamDestroy", "cuMemHostGetFlags", "cuMemcpyDtoDAsync",
    "cuFuncSetCacheConfig", "cuGraphicsUnregisterResource", "cuGraphicsSubResourceGetMappedArray",
    "cuGraphicsResourceGetMappedPointer", "cuGraphicsResourceSetMapFlags", "cuGraphicsMapResources",
    "cuGraphicsUnmapResources", "cuGetExportTable", "cuD3D9CtxCreate", "cuD3D9RegisterResource",
    "cuD3D9UnregisterResource", "cuD3D9MapResources", "cuD3D9UnmapResources", "cuD3D9ResourceSetMapFlags",
    "cuD3D9ResourceGetMappedPointer", "cuD3D9ResourceGetMappedSize", "cuD3D9ResourceGetMappedPitch",
    "cuD3D9ResourceGetMappedArray", "cuD3D9ResourceGetSurfaceDimensions",
};
// Sizes the pointer table in ComputeState and also serves as EntryIndex's "not found" result, so
// it follows the name list without further edits when a name is added.
constexpr uint32_t ENTRIES = sizeof(ENTRY_NAMES) / sizeof(ENTRY_NAMES[0]);

// Finds a name's place in ENTRY_NAMES, which is also the place of its pointer in the state's
// entries array. It is a linear scan with string compares, run again on each Entry call.
constexpr uint32_t EntryIndex(const char* name) {
    for (uint32_t i = 0; i < ENTRIES; ++i) {
        const char* a = ENTRY_NAMES[i];
        const char* b = name;
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        // The characters are equal here only when both strings ended together, so a prefix does
        // not match. Looking for "cuDeviceGetCount", the scan reaches the end of "cuDeviceGet"
        // while the name still has 'C', and goes on to index 1.
        if (*a == *b)
            return i;
    }
    return ENTRIES;
}

// The driver calls the layer makes (results 0 for success).
using CuInit = int32_t (*)(uint32_t flags);
using CuDriverGetVersion = int32_t (*)(int32_t* version);
using CuDeviceGetCount = int32_t (*)(int32_t* count);
using CuDeviceGet = int32_t (*)(int32_t* device, int32_t ordinal);
using CuDeviceGetAttribute = int32_t (*)(int32_t* value, int32_t attribute, int32_t device);
using CuCtxCreate = int32_t (*)(void** context, uint32_t flags, int32_t device);
using CuCtxDestroy = int32_t (*)(void* context);
using CuModuleLoadData = int32_t (*)(void** module, const void* image);
using CuModuleGetFunction = int32_t (*)(void** function, void* module, const char* name);
using CuStreamCreate = int32_t (*)(void** stream, uint32_t flags);
using CuStreamDestroy = int32_t (*)(void* stream);
using CuD3D9CtxCreate = int32_t (*)(void** context, int32_t* device, uint32_t flags, void* d3dDevice);
using CuD3D9UnregisterResource = int32_t (*)(void* resource);

constexpr int32_t ATTRIBUTE_MULTIPROCESSORS = 16;

// One typed table of driver objects: slot 0 never used, a free slot's
// object null.
struct Slot {
    // Doubles as the in-use mark: Alloc hands out any slot past 0 whose object is null, so a live
    // slot must hold a non-null pointer.
    void* object;
    void* module;  // a kernel function's module
    uint32_t extra;
};

// Turns driver pointers into 32-bit handles that carry the table's type above the slot index. Slot
// 0 is kept empty, so an index of 0 is never given out.
class CHandleTable {
public:
    CHandleTable(uint32_t type, unsigned growStep) : m_type(type), m_data(growStep) {}
    // Takes the lowest free slot, or adds one at the end. In an empty table the placeholder goes
    // in first, the search stops at 1 with the count also 1, and the new object lands in slot 1.
    // With slots 1 and 3 in use and 2 empty, the next object goes to 2.
    uint32_t Alloc(const Slot& slot) {
        if (!m_data.Count())
            m_data.Add(Slot{});
        uint32_t index = 1;
        while (index < m_data.Count() && m_data[index].object)
            ++index;
        if (index == m_data.Count())
            m_data.Add(slot);
        else
            m_data[index] = slot;
        return m_type << COMPUTE_HANDLE_TYPE_SHIFT | index;
    }
    // Checks the handle's type and range, but not whether the slot is in use: an empty slot comes
    // back with a null object. The reference points into the table's array, which Alloc may grow,
    // so don't keep it across an Alloc.
    Slot& Resolve(uint32_t handle) {
        ASSERTMSG((handle >> COMPUTE_HANDLE_TYPE_SHIFT) == m_type, "(rawIndex >> TYPE_SHIFT) == m_type");
        // Clears bits 16 to 19, leaving the slot index. Any higher bit set in a bad handle stays
        // in the index and makes it too large for the range check below.
        const uint32_t index = handle & ~0xF0000u;
        ASSERTMSG(index > 0 && index < m_data.Count(), "index > 0 && index < m_data.Count()");
        return m_data[index];
    }
    void Free(uint32_t handle) { Resolve(handle) = Slot{}; }

private:
    uint32_t m_type;
    TArray<Slot> m_data;
};

// The layer's whole state. The entries are usable only while the library is open, and the context
// is set only after both the driver load and the context creation succeeded.
struct ComputeState {
    const ComputeDriverLoader* loader = nullptr;
    void* library = nullptr;
    void* entries[ENTRIES] = {};
    void* context = nullptr;
    int32_t device = 0;
    uint32_t startCount = 0;
    CHandleTable functions{COMPUTE_HANDLE_FUNCTION, 21};
    CHandleTable modules{COMPUTE_HANDLE_MODULE, 64};
    CHandleTable streams{COMPUTE_HANDLE_STREAM, 64};
};

ComputeState& ComputeGlobals() {
    // Built on first use, so the tables exist whenever another file's start-up code first reaches
    // them.
    static ComputeState s_state;
    return s_state;
}

// Asked anew at each open, lookup and close. A loader set by ComputeSetDriverLoader wins; with
// none set, the platform's own is used.
const ComputeDriverLoader& Loader() {
    ComputeState& s = ComputeGlobals();
    return s.loader ? *s.loader : *ComputeGetPlatformDriverLoader();
}

// Gives the typed pointer for a driver call. F must match the function's real signature, as the
// cast checks nothing. It works only for names in ENTRY_NAMES and after LoadDriver filled the
// table; cuInit and cuDriverGetVersion are not in it, which is why LoadDriver looks those two up
// by hand.
template <class F>
F Entry(const char* name) {
    const uint32_t index = EntryIndex(name);
    ASSERTMSG(index < ENTRIES, "entry point");
    return reinterpret_cast<F>(ComputeGlobals().entries[index]);
}

// Also cleans up after a load that stopped half way: a null library is not closed, and a partly
// filled table is emptied. The pointers are cleared because they lead into the library just
// closed.
void CloseLibrary() {
    ComputeState& s = ComputeGlobals();
    if (s.library)
        Loader().close(s.library);
    s.library = nullptr;
    for (void*& entry : s.entries)
        entry = nullptr;
}

// Opens the library and resolves the table; 0, a driver result, or 999.
int32_t LoadDriver() {
    // On failure the library and any entries found so far are left in place; ComputeStartup calls
    // CloseLibrary for them.
    ComputeState& s = ComputeGlobals();
    s.library = Loader().open(COMPUTE_DRIVER_LIBRARY);
    if (!s.library) {
        ConsoleLine(CONSOLE_OUT, "LoadLibrary \"%s\" failed!", COMPUTE_DRIVER_LIBRARY);
        return COMPUTE_RESULT_NO_DRIVER;
    }
    auto missing = [](const char* name) {
        ConsoleLine(CONSOLE_OUT, "Failed to GetProcAddress on function \"%s\" from %s", name,
                    COMPUTE_DRIVER_LIBRARY);
        return COMPUTE_RESULT_NO_DRIVER;
    };
    const auto init = reinterpret_cast<CuInit>(Loader().lookup(s.library, "cuInit"));
    if (!init)
        return missing("cuInit");
    const auto version = reinterpret_cast<CuDriverGetVersion>(Loader().lookup(s.library, "cuDriverGetVersion"));
    if (!version)
        return missing("cuDriverGetVersion");
    // cuInit has to succeed before other driver calls are of use, so its result ends the load
    // before the table is resolved.
    if (const int32_t result = init(0))
        return result;
    // The version number itself is not compared with anything; only a failing call stops the load.
    int32_t driverVersion = 0;
    if (const int32_t result = version(&driverVersion))
        return result;
    for (uint32_t i = 0; i < ENTRIES; ++i) {
        s.entries[i] = Loader().lookup(s.library, ENTRY_NAMES[i]);
        // One absent name fails the whole start, even for an entry this layer does not call
        // itself.
        if (!s.entries[i])
            return missing(ENTRY_NAMES[i]);
    }
    return 0;
}

// The device with the most multiprocessors (the first on ties); false when
// none reports any.
bool ChooseDevice(int32_t* chosen) {
    // The driver's calls return 0 for success, so a non-zero result reads as true in the tests
    // here. The output is written only when a device is found.
    int32_t count = 0;
    if (Entry<CuDeviceGetCount>("cuDeviceGetCount")(&count))
        return false;
    int32_t best = 0;
    for (int32_t ordinal = 0; ordinal < count; ++ordinal) {
        int32_t device = 0, value = 0;
        // A device that fails either query is passed over and the rest are still tried.
        if (Entry<CuDeviceGet>("cuDeviceGet")(&device, ordinal) ||
            Entry<CuDeviceGetAttribute>("cuDeviceGetAttribute")(&value, ATTRIBUTE_MULTIPROCESSORS, device))
            continue;
        // The strict compare keeps the first of equals and drops devices reporting 0. With counts
        // 4, 8 and 8, best goes from 0 to 4 to 8, and the third device does not replace the
        // second.
        if (value > best) {
            best = value;
            *chosen = device;
        }
    }
    return best > 0;
}

IDirect3DDevice9* GraphicsDevice() {
    DxContext* context = DdiGetContext();
    return context ? context->device : nullptr;
}

// Makes either a free-standing context on the device ChooseDevice picks, or one bound to the
// Direct3D 9 device, where the driver reports the compute device through the second argument. The
// driver table must be loaded first.
bool CreateContext(bool bindToDevice) {
    ComputeState& s = ComputeGlobals();
    void* context = nullptr;
    int32_t device = 0;
    if (!bindToDevice) {
        if (!ChooseDevice(&device))
            return false;
        if (const int32_t result = Entry<CuCtxCreate>("cuCtxCreate")(&context, 0, device)) {
            LogPrintfA(LOG_ERROR, "CUDA context creation failed with error: %d", result);
            return false;
        }
    } else {
        IDirect3DDevice9* d3d = GraphicsDevice();
        if (!d3d) {
            LogPrintfA(LOG_ERROR, "DirectX 9 device must be created before Compute for graphics bind.");
            return false;
        }
        if (const int32_t result = Entry<CuD3D9CtxCreate>("cuD3D9CtxCreate")(&context, &device, 0, d3d)) {
            LogPrintfA(LOG_ERROR, "CUDA context creation failed with error: %d", result);
            return false;
        }
    }
    // Stored only once creation succeeded, so a failed attempt leaves the state's context as it
    // was.
    s.context = context;
    s.device = device;
    return true;
}

}  // namespace

void ComputeSetDriverLoader(const ComputeDriverLoader* loader) {
    // The library must be closed by the loader that opened it, so the loader may change only while
    // the layer is stopped.
    ASSERTMSG(!ComputeGlobals().startCount, "!s_startCount");
    ComputeGlobals().loader = loader;
}

// Starts are counted: two successful starts need two ComputeShutdown calls before the driver is
// let go. Only the first one does the work, so bindToDevice has no effect on a later start.
bool ComputeStartup(bool bindToDevice) {
    ComputeState& s = ComputeGlobals();
    if (s.startCount && s.context) {
        ++s.startCount;
        return true;
    }
    if (const int32_t result = LoadDriver()) {
        LogPrintfA(LOG_ERROR, "CUDA initialization failed with %d", result);
        CloseLibrary();
        return false;
    }
    if (!CreateContext(bindToDevice)) {
        CloseLibrary();
        return false;
    }
    // Set last, so a failed start leaves nothing for ComputeShutdown to undo.
    s.startCount = 1;
    return true;
}

void ComputeShutdown() {
    ComputeState& s = ComputeGlobals();
    if (!s.startCount)
        return;
    if (--s.startCount)
        return;
    // The context goes before the library: cuCtxDestroy is fetched from the table that
    // CloseLibrary empties.
    if (s.context)
        Entry<CuCtxDestroy>("cuCtxDestroy")(s.context);
    s.context = nullptr;
    CloseLibrary();
}

bool ComputeIsStarted() { return ComputeGlobals().startCount != 0; }

// Returns 0 when the driver refuses the image; the driver's error code is not passed on. The layer
// must be started.
uint32_t ComputeModuleLoad(const void* image) {
    ASSERTMSG(ComputeGlobals().context, "s_context");
    void* module = nullptr;
    if (Entry<CuModuleLoadData>("cuModuleLoadData")(&module, image) || !module)
        return 0;
    return ComputeGlobals().modules.Alloc(Slot{module, nullptr, 0});
}

// Each successful call takes a new slot, so asking twice for the same name gives two different
// handles. The module must be a handle from ComputeModuleLoad, as 0 fails the table's check.
uint32_t ComputeModuleGetFunction(uint32_t module, const char* name) {
    void* driverModule = ComputeGlobals().modules.Resolve(module).object;
    void* function = nullptr;
    if (Entry<CuModuleGetFunction>("cuModuleGetFunction")(&function, driverModule, name) || !function)
        return 0;
    return ComputeGlobals().functions.Alloc(Slot{function, driverModule, 0});
}

uint32_t ComputeStreamCreate() {
    ASSERTMSG(ComputeGlobals().context, "s_context");
    void* stream = nullptr;
    // A refused stream gives no handle: the caller runs without the pass.
    if (Entry<CuStreamCreate>("cuStreamCreate")(&stream, 0) || !stream)
        return 0;
    return ComputeGlobals().streams.Alloc(Slot{stream, nullptr, 0});
}

void ComputeStreamDestroy(uint32_t stream) {
    Slot& slot = ComputeGlobals().streams.Resolve(stream);
    Entry<CuStreamDestroy>("cuStreamDestroy")(slot.object);
}

// These three give the raw driver pointer for direct driver calls. Each looks only in its own
// table, whose type check guards against a handle of another kind.
void* ComputeGetModule(uint32_t module) { return ComputeGlobals().modules.Resolve(module).object; }
void* ComputeGetFunction(uint32_t function) { return ComputeGlobals().functions.Resolve(function).object; }
void* ComputeGetStream(uint32_t stream) { return ComputeGlobals().streams.Resolve(stream).object; }

// A null texture, or one without a device buffer, is passed over, but the context is required even
// then. The driver's result is ignored.
void ComputeUnregisterTexture(GrTexture* texture) {
    ASSERTMSG(ComputeGlobals().context, "s_context");
    CDxTexture* device = texture ? GrTextureGetDeviceTexture(texture) : nullptr;
    if (device && device->m_buffer)
        Entry<CuD3D9UnregisterResource>("cuD3D9UnregisterResource")(device->m_buffer);
}
