// SDL2 loaded at run time by the reporter process.

#include "Engine/Error/Linux/ErrLinuxSdl.h"

#include <dlfcn.h>

namespace {

CrashSdl s_sdl;
bool s_tried;
bool s_loaded;

bool Load() {
    // Kept for the life of the process: the dialog runs until it ends.
    void* library = dlopen(CRASH_SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
#define CRASH_SDL_RESOLVE(name)                                                                    \
    s_sdl.name = reinterpret_cast<decltype(s_sdl.name)>(dlsym(library, "SDL_" #name));            \
    if (!s_sdl.name)                                                                               \
        return false;
    CRASH_SDL_ENTRIES(CRASH_SDL_RESOLVE)
#undef CRASH_SDL_RESOLVE
    return true;
}

}  // namespace

const CrashSdl* CrashSdlLoad() {
    // Only the reporter's main thread shows windows.
    if (!s_tried) {
        s_tried = true;
        s_loaded = Load();
    }
    return s_loaded ? &s_sdl : nullptr;
}
