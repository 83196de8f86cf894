#pragma once
// GPU compute for the post-processing chain through the CUDA driver API.
// The driver library is not linked: it is opened by name on the first start
// and every entry point is looked up by name, so the client runs unchanged
// without it. One process-wide context, optionally bound to the graphics
// device; driver objects (modules, kernel functions, streams) are handed
// out as small typed handles: the table's type in bits 16 and up, the slot
// index below, 0 for none.
//
// Start-up fails (logged as an error, reported as false) whenever the
// driver cannot be had: the library is missing (result 999), an entry point
// is missing (999), or the driver's own calls fail. Linux's driver has no
// Direct3D 9 interoperation, so the library the layer names is not found
// there and start-up takes the 999 path.
//
// Called from the thread that renders the post-processing chain; no locks.

#include <cstdint>

class GrTexture;

// The result of a start whose library or entry points are missing.
constexpr int32_t COMPUTE_RESULT_NO_DRIVER = 999;
// The driver library's name and the handle tables' types.
constexpr const char* COMPUTE_DRIVER_LIBRARY = "nvcuda.dll";
constexpr uint32_t COMPUTE_HANDLE_TYPE_SHIFT = 16;
constexpr uint32_t COMPUTE_HANDLE_FUNCTION = 2;
constexpr uint32_t COMPUTE_HANDLE_MODULE = 3;
constexpr uint32_t COMPUTE_HANDLE_STREAM = 4;

// How the layer reaches the driver library: open by name (null when it
// cannot), look an entry point up by name (null when missing), close. The
// platform's loader is the default; tests install a fake driver.
struct ComputeDriverLoader {
    void* (*open)(const char* name);
    void* (*lookup)(void* library, const char* name);
    void (*close)(void* library);
};
// Null restores the platform's loader. Only while the layer is stopped.
void ComputeSetDriverLoader(const ComputeDriverLoader* loader);
const ComputeDriverLoader* ComputeGetPlatformDriverLoader();

// Starts the layer (bound to the graphics device's Direct3D 9 device when
// asked) or counts one more user; false when GPU compute is unavailable.
bool ComputeStartup(bool bindToDevice);
// One user less; the last destroys the context.
void ComputeShutdown();
bool ComputeIsStarted();

// A module from an in-memory image (PTX text); 0 on failure, which frees
// the slot.
uint32_t ComputeModuleLoad(const void* image);
// A kernel function of a module; 0 when the module has none of the name.
uint32_t ComputeModuleGetFunction(uint32_t module, const char* name);
// A stream (flags 0); 0 when the driver refuses one.
uint32_t ComputeStreamCreate();
// Destroys the driver stream; the handle's slot stays taken.
void ComputeStreamDestroy(uint32_t stream);
// The driver objects behind handles (asserted: a handle of another table,
// or 0, is misuse).
void* ComputeGetModule(uint32_t module);
void* ComputeGetFunction(uint32_t function);
void* ComputeGetStream(uint32_t stream);
// Unregisters the Direct3D 9 resource of a texture from the driver, when
// it has one (asserts a started layer).
void ComputeUnregisterTexture(GrTexture* texture);
