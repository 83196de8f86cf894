// The platform's loader of the compute driver library: the dynamic linker.

#include <dlfcn.h>

#include "Engine/Compute/Compute.h"

namespace {

void* Open(const char* name) { return dlopen(name, RTLD_NOW | RTLD_LOCAL); }
void* Lookup(void* library, const char* name) { return dlsym(library, name); }
void Close(void* library) { dlclose(library); }

constexpr ComputeDriverLoader PLATFORM_LOADER = {&Open, &Lookup, &Close};

}  // namespace

const ComputeDriverLoader* ComputeGetPlatformDriverLoader() { return &PLATFORM_LOADER; }
