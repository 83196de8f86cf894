// The vendor ships no lighting library for Linux: the platform's loader
// always reports it absent.

#include <dlfcn.h>

#include <type_traits>

#include "Services/HwLighting/HwlAlienFX.h"

namespace HwlDetail {

bool LoadPlatformLibrary(HwlFunctions*) { return false; }

}  // namespace HwlDetail

bool HwlLoadLibraryFunctions(const char* path, HwlFunctions* functions) {
    // A null path must not reach dlopen, which would answer with a handle to the running program
    // itself.
    if (!path || !*path)
        return false;
    // RTLD_NOW resolves the library's undefined functions here, so a broken one fails now and not
    // at its first call. RTLD_LOCAL keeps its symbols from serving libraries loaded later.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    // Filled locally and copied out only when complete, so a failure leaves *functions unchanged.
    HwlFunctions table{};
    bool complete = true;
    // The slot's own pointer type is deduced and used for the cast. One missing symbol turns
    // complete false for good, though the remaining lookups still run.
    auto bind = [&](auto*& slot, const char* name) {
        void* symbol = dlsym(library, name);
        complete = complete && symbol;
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
    };
    bind(table.LFX_Initialize, "LFX_Initialize");
    bind(table.LFX_Release, "LFX_Release");
    bind(table.LFX_Reset, "LFX_Reset");
    bind(table.LFX_Update, "LFX_Update");
    bind(table.LFX_UpdateDefault, "LFX_UpdateDefault");
    bind(table.LFX_Light, "LFX_Light");
    bind(table.LFX_ActionColor, "LFX_ActionColor");
    bind(table.LFX_GetNumDevices, "LFX_GetNumDevices");
    bind(table.LFX_GetDeviceDescription, "LFX_GetDeviceDescription");
    bind(table.LFX_GetNumLights, "LFX_GetNumLights");
    bind(table.LFX_GetLightDescription, "LFX_GetLightDescription");
    bind(table.LFX_GetLightLocation, "LFX_GetLightLocation");
    bind(table.LFX_GetLightColor, "LFX_GetLightColor");
    bind(table.LFX_SetLightColor, "LFX_SetLightColor");
    if (!complete) {
        dlclose(library);
        return false;
    }
    // The library stays loaded for the process: the table points into it.
    *functions = table;
    return true;
}
