#pragma once
// SDL2 for the crash dialog, loaded when the reporter process first needs it.
// Only the reporter shows windows, so the client itself never maps SDL and
// the libraries it brings (display, sound and input clients).

#include <SDL2/SDL.h>

#define CRASH_SDL_ENTRIES(X)                                                                         \
    X(Init) X(Quit) X(GetCurrentVideoDriver) X(CreateWindow) X(DestroyWindow) X(CreateRenderer)      \
    X(DestroyRenderer) X(SetRenderDrawColor) X(RenderFillRect) X(RenderDrawRect) X(RenderDrawPoints) \
    X(RenderPresent) X(RaiseWindow) X(GetWindowID) X(GetWindowSize) X(SetWindowSize)                 \
    X(GetWindowPosition) X(SetWindowPosition) X(WaitEventTimeout) X(PollEvent) X(ShowCursor)         \
    X(StartTextInput) X(StopTextInput)

// SDL's entries of the same names.
struct CrashSdl {
#define CRASH_SDL_ENTRY(name) decltype(&SDL_##name) name;
    CRASH_SDL_ENTRIES(CRASH_SDL_ENTRY)
#undef CRASH_SDL_ENTRY
};

// The library's soname: the run-time package, no development files needed.
constexpr char CRASH_SDL_LIBRARY[] = "libSDL2-2.0.so.0";

// Loads SDL once; null when the library or one of its entries is missing.
const CrashSdl* CrashSdlLoad();
