#include "Engine/Gr/D3d9/Gl/GlD3d9.h"

#include <SDL2/SDL.h>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlRaster.h"

namespace {

// The display OpenGL draws on: its desktop mode is the adapter's display
// mode and its modes are the adapter's (the sizes a full screen can take).
// Without video the null device's stand-ins stay.
void ReadDisplay(D3d9NullSettings* settings) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    SDL_DisplayMode desktop = {};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        settings->displayMode = {static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                                 static_cast<uint32_t>(desktop.refresh_rate > 0 ? desktop.refresh_rate : 0),
                                 D3DFMT_X8R8G8B8};
        uint32_t count = 0;
        const int modes = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < modes && count < D3D9_NULL_DISPLAY_MODES; ++i) {
            SDL_DisplayMode mode = {};
            if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
                continue;
            const D3DDISPLAYMODE made = {static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                         static_cast<uint32_t>(mode.refresh_rate > 0 ? mode.refresh_rate : 0),
                                         D3DFMT_X8R8G8B8};
            bool seen = false;
            for (uint32_t j = 0; j < count && !seen; ++j)
                seen = settings->modes[j].width == made.width && settings->modes[j].height == made.height &&
                       settings->modes[j].refreshRate == made.refreshRate;
            if (!seen)
                settings->modes[count++] = made;
        }
        // The desktop's own mode is always among them.
        bool listed = false;
        for (uint32_t j = 0; j < count && !listed; ++j)
            listed = settings->modes[j].width == settings->displayMode.width &&
                     settings->modes[j].height == settings->displayMode.height;
        if (!listed && count < D3D9_NULL_DISPLAY_MODES)
            settings->modes[count++] = settings->displayMode;
        settings->modeCount = count;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

IDirect3D9* D3d9GlCreate(uint32_t sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    // The same capability profile as the null device, so that the engine
    // makes the same choices on both; the identity says what draws.
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    StrCopy(settings.description, "OpenGL 3.3", sizeof(settings.description));
    ReadDisplay(&settings);
    return MemNew<CNullD3d9>(MemCategoryGetDDI(), settings, &GlRasterCreate);
}

void D3d9GlStartup() { D3d9RegisterBackEnd(D3D9_BACKEND_GL, &D3d9GlCreate); }
