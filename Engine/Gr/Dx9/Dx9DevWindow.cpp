// The device window: an SDL window, hidden at the open, whose messages come
// from the input layer with the system's numbers. Styles and placement of
// the modes map to SDL's full-screen, border and position calls; ALT+RETURN
// arrives as a system key, maximising as a window event that the window's
// event watch turns into the maximise command.

#include <SDL2/SDL.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Linux/Exe/ExeDebugHelp.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/D3d9Factory.h"
#include "Engine/Gr/D3d9/Gl/GlContext.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dx9/Dx9Bind.h"
#include "Engine/Gr/Dx9/Dx9Check.h"
#include "Engine/Gr/Dx9/Dx9Context.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/Dx9/Dx9Dev.h"
#include "Engine/Gr/Dx9/Dx9DevInt.h"
#include "Engine/Gr/Dx9/Dx9PerfGraph.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"

namespace {

constexpr char CONTEXT_KEY[] = "DxContext";
constexpr uint32_t TIMER_ID = 0x3DBEEF;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SIZE_MAXIMIZED = 2;
constexpr uint32_t VK_RETURN = 0x0D;

// Open devices whose mode is not hidden.
uint32_t s_visibleDevices = 0;
// A close request came for the device window.
bool s_closing = false;

DxContext* ContextOf(uint32_t window) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window);
    return sdlWindow ? static_cast<DxContext*>(SDL_GetWindowData(sdlWindow, CONTEXT_KEY)) : nullptr;
}

int32_t Low(uint32_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t High(uint32_t value) { return static_cast<int16_t>(value >> 16); }

bool Borderless() {
    int32_t value = 0;
    return IGrDeviceTryGetMetric(GR_METRIC_BORDERLESS, &value) && value;
}

// SDL reports maximising as a window event the input layer does not pass
// on: it becomes the maximise command of a window in windowed mode (a full
// screen is maximised already, and reports it when it is set up).
int MaximizeWatch(void* userData, SDL_Event* event) {
    (void)userData;
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_MAXIMIZED)
        return 1;
    const DxContext* context = ContextOf(event->window.windowID);
    if (context && context->devMode == GR_MODE_WINDOWED && !Borderless())
        InputPostWindowMessage(event->window.windowID, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    return 1;
}

void DestroyProc(uint32_t window) {
    if (DxContext* context = ContextOf(window))
        DxDestroyWindow(context);
}

// A window's new position or size goes to the current mode's metrics, which
// the device applies before the next frame. SDL reports the window's place
// and size again after its own changes (a reset re-places the window), where
// the system's window messages come only for a change: the same values
// change nothing, or every reset would ask for the next.
void SetChangedPair(DxContext* context, uint32_t metricA, int32_t a, uint32_t metricB, int32_t b) {
    int32_t oldA = 0, oldB = 0;
    if (IGrDeviceTryGetMetric(metricA, &oldA) && IGrDeviceTryGetMetric(metricB, &oldB) && oldA == a && oldB == b)
        return;
    IGrDeviceSetModeMetric(context->devMode, metricA, a, true);
    IGrDeviceSetModeMetric(context->devMode, metricB, b, true);
}

// Applies settings in a new mode; on failure the old mode comes back.
void SwitchMode(DxContext* context, uint32_t mode) {
    const uint32_t old = context->devMode;
    IGrDeviceSetModeIndex(mode, false);
    if (DxApplySettings(context, DX_APPLY_RESET))
        return;
    if (mode == GR_MODE_FULLSCREEN) {
        // A refresh rate the display refuses: once more with the default.
        int32_t refresh = 0;
        const bool hadRefresh = IGrDeviceTryGetMetric(GR_METRIC_REFRESH_RATE, &refresh);
        IGrDeviceSetModeMetric(mode, GR_METRIC_REFRESH_RATE, 0, false);
        if (DxApplySettings(context, DX_APPLY_RESET))
            return;
        if (hadRefresh)
            IGrDeviceSetModeMetric(mode, GR_METRIC_REFRESH_RATE, refresh, false);
    }
    IGrDeviceSetModeIndex(old, false);
    DxApplySettings(context, DX_APPLY_RESET);
}

bool HandleMessage(DxContext* context, uint32_t message, uint32_t wParam, uint32_t lParam) {
    switch (message) {
        case WM_MOVE:
            if (!DxIsUpdating() && !context->windowMinimized)
                SetChangedPair(context, GR_METRIC_WINDOW_X, Low(lParam), GR_METRIC_WINDOW_Y, High(lParam));
            return false;
        case WM_SIZE:
            if (wParam == 1) {
                context->windowMinimized = true;
                return false;
            }
            context->windowMinimized = false;
            // A maximised window asks for full screen (the maximise command).
            if (wParam == SIZE_MAXIMIZED)
                return false;
            // A full screen has the size of its mode; SDL reports it again
            // whenever the screen is set up, which is no size of the player's.
            if (!DxIsUpdating() && context->devMode != GR_MODE_FULLSCREEN)
                SetChangedPair(context, GR_METRIC_WIDTH, Low(lParam), GR_METRIC_HEIGHT, High(lParam));
            return false;
        case WM_CLOSE:
            s_closing = true;
            return false;
        case WM_DISPLAYCHANGE:
            if (!DxIsUpdating() && context->devMode == GR_MODE_WINDOWED) {
                DxReadDisplayMode(context, false);
                DxApplySettings(context, 0x2005);
            }
            return false;
        case WM_SETCURSOR:
            return (context->desc.compatFlags & DX_COMPAT_HIDE_CURSOR) != 0;
        case WM_SYSKEYDOWN:
            // ALT+RETURN toggles between full screen and a window.
            if (wParam == VK_RETURN && !(lParam & INPUT_KEY_PREVIOUS_DOWN) &&
                (context->devMode == GR_MODE_FULLSCREEN || context->devMode == GR_MODE_WINDOWED)) {
                SwitchMode(context,
                           context->devMode == GR_MODE_FULLSCREEN ? GR_MODE_WINDOWED : GR_MODE_FULLSCREEN);
                return true;
            }
            return false;
        case WM_KEYDOWN:
            // CONTROL+TAB steps through the performance graphs, backwards with SHIFT.
            if (wParam == VK_TAB && Dx9PerfGraphsExist(context) && (SDL_GetModState() & KMOD_CTRL)) {
                Dx9PerfGraphsCycle(context, (SDL_GetModState() & KMOD_SHIFT) != 0);
                return true;
            }
            return false;
        case WM_SYSCHAR:
            Dx9PerfGraphsOnChar(context, wParam);
            if (wParam == 's')
                DxStereoCapture();
            return false;
        case WM_SYSCOMMAND:
            if (wParam == SC_MAXIMIZE) {
                if (context->windowMinimized && context->window)
                    SDL_RestoreWindow(context->window);
                context->windowMinimized = false;
                SwitchMode(context, GR_MODE_FULLSCREEN);
                return true;
            }
            return false;
        case WM_TIMER:
            if (wParam == TIMER_ID) {
                IGrDeviceRunTimerCallback();
                return true;
            }
            return false;
        case WM_MOUSEMOVE:
            if (context->cursor)
                SDL_SetCursor(context->cursor);
            return false;
        default:
            return false;
    }
}

}  // namespace

void DxCountVisible(uint32_t mode, int delta) {
    if (mode == GR_MODE_HIDDEN || mode >= GR_MODES)
        return;
    s_visibleDevices += static_cast<uint32_t>(delta);
}

uint32_t DxGetVisibleCount() { return s_visibleDevices; }

bool DxWindowProc(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    DdiAssertMainThread();
    DxContext* context = ContextOf(window);
    if (!context)
        return false;
    const bool handled = HandleMessage(context, message, wParam, lParam);
    // A hidden device keeps its messages from the client runtime.
    const bool offered = context->devMode != GR_MODE_HIDDEN;
    const bool consumed = offered && InputOnWindowMessage(window, message, wParam, lParam);
    if (handled || consumed)
        return true;
    // Without the runtime's queue a close request destroys at once.
    if (message == WM_CLOSE && !offered)
        DxDestroyWindow(context);
    return false;
}

bool DxCreateWindow(DxContext* context) {
    InputPrepareVideo();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: no video for the device window: %s", SDL_GetError());
        return false;
    }
    const char16_t* title = IGrDeviceGetTitle();
    char utf8[512];
    StrConvertWideToUtf8(utf8, title ? title : u"Untitled", sizeof(utf8));
    DxReadWorkArea(context);
    const DxRect& area = context->workArea;
    const int width = area.right - area.left > 0 ? area.right - area.left : 1;
    const int height = area.bottom - area.top > 0 ? area.bottom - area.top : 1;
    // The OpenGL back end draws into the window through a GL context, which
    // the window must be made for. A video driver without GL (the dummy and
    // offscreen drivers of tests) gets a plain window: the back end then
    // draws off screen and says so.
    SDL_Window* window = nullptr;
    if (D3d9GetBackEnd() == D3D9_BACKEND_GL) {
        GlContextPrepareWindowAttributes();
        window = SDL_CreateWindow(utf8, area.left, area.top, width, height,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_OPENGL);
        // Mesa's DRI driver, which GLX loaded for the window's GL, stays
        // loaded for the process: GLX would unload it when the display closes
        // at the device's end, and what the driver keeps for itself would
        // then be memory without a library to name it by (the leak checker's
        // suppressions name it by the driver). A device made again finds the
        // driver in place.
        if (window)
            DebugHelpKeepModulesLoaded("_dri.so");
    }
    if (!window)
        window = SDL_CreateWindow(utf8, area.left, area.top, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        LogPrintfA(LOG_ERROR, "Direct3D 9: the device window was not created: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    context->window = window;
    context->devWindow = SDL_GetWindowID(window);
    SDL_SetWindowData(window, CONTEXT_KEY, context);
    DxReadDisplayMode(context, true);
    ImeCreate();
    ImeAttachWindow(context->devWindow);
    InputInit(context->devWindow);
    InputNoteWindowCreated(context->devWindow);
    InputSetWindowProc(context->devWindow, &DxWindowProc);
    InputSetDestroyProc(&DestroyProc);
    SDL_AddEventWatch(&MaximizeWatch, nullptr);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0)
        context->frameBorders = DxRect{left, top, right, bottom};
    s_closing = false;
    return true;
}

void DxDestroyWindow(DxContext* context) {
    if (!context->window)
        return;
    // A window another client destroyed is gone for the server. SDL would ask
    // the server about it (whether it is shown, to hide it) and wait for good
    // for the answer: nothing of it goes to SDL any more, and its record
    // stays with SDL's video until the process ends.
    const bool gone = context->windowGone || InputIsWindowDestroyedOutside(SDL_GetWindowID(context->window));
    context->windowGone = gone;
    if (context->devWindow) {
        if (context->devMode != GR_MODE_HIDDEN) {
            DxCountVisible(context->devMode, -1);
            // Unless the program ends the process itself (open flag 1 without a
            // close request), the last visible device window ends the loop.
            if (!(context->openFlags & DDI_OPEN_NO_VENDOR_LIBRARIES) || s_closing) {
                context->devMode = GR_MODE_HIDDEN;
                if (!s_visibleDevices)
                    InputPostQuit();
            }
        }
        s_closing = false;
        ImeDestroy(context->devWindow);
        InputSetWindowProc(context->devWindow, nullptr);
        SDL_DelEventWatch(&MaximizeWatch, nullptr);
        SDL_SetWindowData(context->window, CONTEXT_KEY, nullptr);
        context->devWindow = 0;
    }
    // The device draws into the window's surface until it is released: the
    // window is gone for the program (nothing is presented, no message comes)
    // but stays hidden until the close releases the device first.
    if (context->device) {
        if (!gone)
            SDL_HideWindow(context->window);
        return;
    }
    if (!gone) {
        SDL_DestroyWindow(context->window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    context->window = nullptr;
    context->windowGone = false;
}

void DxWindowQueueStep(DxContext* context) { InputEndFrame(context->devWindow); }

void DxSetWindowTitle(DxContext* context) {
    if (!context->window)
        return;
    const char16_t* title = IGrDeviceGetTitle();
    char utf8[512];
    StrConvertWideToUtf8(utf8, title ? title : u"Untitled", sizeof(utf8));
    SDL_SetWindowTitle(context->window, utf8);
}

void DxShowWindow(DxContext* context, bool show) {
    if (!context->window)
        return;
    if (show)
        SDL_ShowWindow(context->window);
    else
        SDL_HideWindow(context->window);
}

void DxReadWorkArea(DxContext* context) {
    SDL_Rect bounds = {};
    if (SDL_GetDisplayUsableBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        bounds = SDL_Rect{0, 0, static_cast<int>(context->adapterMode.width),
                          static_cast<int>(context->adapterMode.height)};
    }
    context->workArea = DxRect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
}

void DxReadDisplayMode(DxContext* context, bool setMetrics) {
    IDirect3D9* d3d = IDxBindPeek();
    D3DDISPLAYMODE mode = {1024, 768, 0, D3DFMT_X8R8G8B8};
    if (d3d) {
        const D3d9Result result = d3d->GetAdapterDisplayMode(context->desc.adapter, &mode);
        if (result == D3DERR_DEVICELOST)
            mode = D3DDISPLAYMODE{1024, 768, 0, D3DFMT_X8R8G8B8};
        else
            DX9_CHECK_RESULT(result);
    }
    context->adapterMode = mode;
    if (setMetrics) {
        const bool initial = context->initialWidth && context->initialHeight;
        IGrDeviceSetMetricAllModes(GR_METRIC_WIDTH,
                                   static_cast<int32_t>(initial ? context->initialWidth : mode.width), false);
        IGrDeviceSetMetricAllModes(GR_METRIC_HEIGHT,
                                   static_cast<int32_t>(initial ? context->initialHeight : mode.height), false);
        IGrDeviceSetMetricAllModes(GR_METRIC_REFRESH_RATE, static_cast<int32_t>(mode.refreshRate), false);
    }
    DxReadWorkArea(context);
}

void DxApplyWindowStyle(DxContext* context) {
    ASSERTMSG(context->devWindow, "context->devWindow");
    SDL_Window* window = context->window;
    if (!window)
        return;
    switch (context->devMode) {
        case GR_MODE_FULLSCREEN: {
            // The screen takes the display mode of the full-screen size (the
            // desktop's own on a first run), not the one nearest the window's.
            int32_t width = 0, height = 0, refresh = 0;
            IGrDeviceTryGetMetric(GR_METRIC_WIDTH, &width);
            IGrDeviceTryGetMetric(GR_METRIC_HEIGHT, &height);
            IGrDeviceTryGetMetric(GR_METRIC_REFRESH_RATE, &refresh);
            if (width > 0 && height > 0) {
                SDL_DisplayMode mode = {};
                mode.w = width;
                mode.h = height;
                mode.refresh_rate = refresh;
                SDL_SetWindowDisplayMode(window, &mode);
                // The window covers the screen before it is full screen: a
                // desktop without a window manager would leave it as it is.
                if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
                    SDL_Rect bounds = {};
                    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &bounds);
                    SDL_SetWindowPosition(window, bounds.x, bounds.y);
                    SDL_SetWindowSize(window, width, height);
                }
            }
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
            SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
            break;
        }
        case GR_MODE_WINDOWED:
            SDL_SetWindowFullscreen(window, 0);
            SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
            SDL_SetWindowBordered(window, Borderless() ? SDL_FALSE : SDL_TRUE);
            break;
        default:
            break;
    }
}

void DxApplyWindowPlacement(DxContext* context) {
    if (context->devMode == GR_MODE_HIDDEN || !context->window)
        return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    IGrDeviceTryGetMetric(GR_METRIC_WINDOW_X, &x);
    IGrDeviceTryGetMetric(GR_METRIC_WINDOW_Y, &y);
    IGrDeviceTryGetMetric(GR_METRIC_WIDTH, &width);
    IGrDeviceTryGetMetric(GR_METRIC_HEIGHT, &height);
    if (context->devMode == GR_MODE_FULLSCREEN) {
        ASSERTMSG(!x, "!windowX");
        ASSERTMSG(!y, "!windowY");
        // The full screen's size reaches the window as a maximised size, as
        // the client runtime hears every new size of the window.
        DxWindowProc(context->devWindow, WM_SIZE, SIZE_MAXIMIZED,
                     (static_cast<uint32_t>(width) & 0xFFFF) | (static_cast<uint32_t>(height) << 16));
    }
    // SDL places and sizes the client area: no frame widths to add.
    SDL_SetWindowPosition(context->window, x, y);
    if (width > 0 && height > 0)
        SDL_SetWindowSize(context->window, width, height);
}

void DxComputeBackBufferRect(DxContext* context) {
    int32_t x = 0, y = 0, width = 256, height = 256;
    const bool borderless = Borderless();
    if (context->devMode == GR_MODE_FULLSCREEN) {
        width = static_cast<int32_t>(context->adapterMode.width);
        height = static_cast<int32_t>(context->adapterMode.height);
    } else if (context->devMode == GR_MODE_WINDOWED && context->window) {
        SDL_GetWindowPosition(context->window, &x, &y);
        SDL_GetWindowSize(context->window, &width, &height);
        IGrDeviceTryGetMetric(GR_METRIC_WINDOW_X, &x);
        IGrDeviceTryGetMetric(GR_METRIC_WINDOW_Y, &y);
    }
    IGrDeviceTryGetMetric(GR_METRIC_WIDTH, &width);
    IGrDeviceTryGetMetric(GR_METRIC_HEIGHT, &height);
    if (context->devMode != GR_MODE_FULLSCREEN && !borderless) {
        const bool framed = !IGrDeviceGetParentWindow();
        const DxRect& area = context->workArea;
        const DxRect& frame = context->frameBorders;
        const int32_t maxWidth = area.right - area.left - (framed ? frame.left + frame.right : 0);
        const int32_t maxHeight = area.bottom - area.top - (framed ? frame.top + frame.bottom : 0);
        width = width < maxWidth ? width : maxWidth;
        height = height < maxHeight ? height : maxHeight;
    }
    if (context->devMode == GR_MODE_WINDOWED && borderless) {
        x = y = 0;
        width = static_cast<int32_t>(context->adapterMode.width);
        height = static_cast<int32_t>(context->adapterMode.height);
    }
    context->backBufferRect = DxRect{x, y, x + width, y + height};
    IGrDeviceSetModeMetric(context->devMode, GR_METRIC_WINDOW_X, x, false);
    IGrDeviceSetModeMetric(context->devMode, GR_METRIC_WINDOW_Y, y, false);
    IGrDeviceSetModeMetric(context->devMode, GR_METRIC_WIDTH, width, false);
    IGrDeviceSetModeMetric(context->devMode, GR_METRIC_HEIGHT, height, false);
    int32_t centre[4] = {};
    if (context->devMode == GR_MODE_FULLSCREEN || borderless) {
        float rect[4] = {};
        DxGetCentreDisplayRect(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rect);
        for (unsigned i = 0; i < 4; ++i)
            centre[i] = static_cast<int32_t>(rect[i]);
    }
    IGrDeviceSetWindowRect(centre);
}

void DxFlashWindow(uint32_t window) {
    if (SDL_Window* sdlWindow = SDL_GetWindowFromID(window))
        SDL_FlashWindow(sdlWindow, SDL_FLASH_UNTIL_FOCUSED);
}

void DxRaiseWindow(uint32_t window) {
    SDL_Window* sdlWindow = SDL_GetWindowFromID(window);
    if (!sdlWindow)
        return;
    if (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(sdlWindow);
    SDL_ShowWindow(sdlWindow);
    SDL_RaiseWindow(sdlWindow);
}
