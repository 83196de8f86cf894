#include <SDL2/SDL.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Input/Input.h"
#include "Engine/Window/Win.h"
#include "Engine/Window/WinInt.h"

namespace {

struct WinTable {
    TArray<WinWindowSlot*> slots{8};
    TArray<unsigned> freeList{8};
};
constinit WinTable* s_table = nullptr;
constinit bool s_videoOpen = false;
// Holders of the display (WinOpenDisplay): while there is one, the video
// stays open whatever windows come and go.
constinit unsigned s_displayHolds = 0;
constinit char s_displayError[256] = "";

constexpr uint8_t FACE_BLUE = WIN_BUTTON_FACE & 0xFF;
constexpr uint8_t FACE_GREEN = (WIN_BUTTON_FACE >> 8) & 0xFF;
constexpr uint8_t FACE_RED = (WIN_BUTTON_FACE >> 16) & 0xFF;

int32_t RoundUp4(int32_t value) { return value <= 0 ? 4 : (value + 3) & ~3; }

// Drivers whose windows a player sees on a screen; SDL's offscreen and dummy
// drivers make windows nobody can see.
bool IsShowingDriver(const char* driver) {
    return driver && (StrCmp(driver, "x11") == 0 || StrCmp(driver, "wayland") == 0);
}

bool IsNamed(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && value[0];
}

// Video with the driver (null: SDL's own choice, which follows SDL_VIDEODRIVER).
bool InitVideo(const char* driver) {
    // A window the player closes through the window manager closes that
    // window: its owner decides what follows. SDL's own quit when the last
    // window closes would end the client without a word, even behind a
    // message box closed mid-patch.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The windows are drawn on the CPU and handed over whole. By default SDL
    // would put an OpenGL texture behind each window's surface, for which
    // it tears the shown window down and makes it again, after a second or
    // more of starting OpenGL on a busy machine: the player's window
    // vanished and came back under another id. The user can still ask for
    // it through the environment.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    InputPrepareVideo();
    const bool open = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 0;
    if (driver)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return open;
}

// SDL keeps a block per thread that calls it (the thread's error text) and
// frees it only for threads that SDL itself started. A thread of the
// program that uses the video frees its own when it ends.
struct CSdlThreadData {
    CSdlThreadData() = default;
    CSdlThreadData(const CSdlThreadData&) = delete;
    CSdlThreadData& operator=(const CSdlThreadData&) = delete;
    ~CSdlThreadData() { SDL_TLSCleanup(); }
};

void NoteSdlThread() {
    thread_local CSdlThreadData t_sdlData;
    (void)t_sdlData;
}

bool OpenVideo() {
    NoteSdlThread();
    if (s_videoOpen)
        return true;
    s_displayError[0] = 0;
    const bool x11 = IsNamed("DISPLAY");
    const bool wayland = IsNamed("WAYLAND_DISPLAY");
    const bool named = IsNamed("SDL_VIDEODRIVER");
    // With no display and no driver named there is nothing to show windows
    // on; SDL would still probe Wayland's default socket, whose library then
    // complains about XDG_RUNTIME_DIR on every display-less run. Without a
    // display there is nothing to explain either.
    if (!named && !x11 && !wayland)
        return false;
    // A driver the user named is taken as named.
    if (named) {
        s_videoOpen = InitVideo(nullptr);
        if (!s_videoOpen)
            StrPrintf(s_displayError, sizeof s_displayError, "no video driver could be started: %s", SDL_GetError());
        return s_videoOpen;
    }
    // A desktop names its display: only its own drivers may open, or SDL
    // falls back to its offscreen driver and the windows are made where
    // nobody sees them.
    s_videoOpen = (x11 && InitVideo("x11")) || (wayland && InitVideo("wayland"));
    if (!s_videoOpen)
        StrPrintf(s_displayError, sizeof s_displayError, "the display %s cannot be opened: %s",
                  x11 ? SDL_getenv("DISPLAY") : SDL_getenv("WAYLAND_DISPLAY"), SDL_GetError());
    return s_videoOpen;
}

void CloseVideo() {
    if (!s_videoOpen)
        return;
    WinTextShutdown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    s_videoOpen = false;
}

WinWindowSlot* SlotOfWindow(uint32_t window) {
    if (!s_table || !window)
        return nullptr;
    for (WinWindowSlot* slot : s_table->slots) {
        if (slot->inUse && slot->windowId == window)
            return slot;
    }
    return nullptr;
}

void Present(WinWindowSlot* slot) {
    if (!slot->renderer)
        return;
    if (slot->layered) {
        if (!slot->layeredPixels)
            return;
        SDL_Texture* texture = SDL_CreateTexture(slot->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                                 slot->width, slot->height);
        if (!texture)
            return;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture, nullptr, slot->layeredPixels, slot->width * 4);
        SDL_SetRenderDrawColor(slot->renderer, 0, 0, 0, 255);
        SDL_RenderClear(slot->renderer);
        SDL_RenderCopy(slot->renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(slot->renderer);
        SDL_DestroyTexture(texture);
        return;
    }
    SDL_UpdateTexture(slot->texture, nullptr, slot->canvas.Data(), slot->width * 3);
    SDL_RenderCopy(slot->renderer, slot->texture, nullptr, nullptr);
    SDL_RenderPresent(slot->renderer);
}

void Paint(WinWindowSlot* slot) {
    // Painting is not re-entered: an owner that repaints from its paint
    // gets nothing.
    if (!slot || slot->painting || !slot->window)
        return;
    if (!slot->layered) {
        const unsigned bytes = static_cast<unsigned>(slot->width * slot->height * 3);
        if (slot->canvas.Count() != bytes)
            slot->canvas.SetCount(bytes);
        uint8_t* bits = slot->canvas.Data();
        for (unsigned i = 0; i < bytes; i += 3) {
            bits[i] = FACE_BLUE;
            bits[i + 1] = FACE_GREEN;
            bits[i + 2] = FACE_RED;
        }
        slot->painting = true;
        slot->owner->OnPaint(bits, static_cast<unsigned>(slot->width));
        slot->painting = false;
    }
    Present(slot);
}

// The windows whose timer ticks, under s_tickLock. A tick runs on SDL's
// timer thread: it posts only while its window is here, and a window goes
// only once no tick is posting to it, so no timer message outlives its
// window.
constexpr unsigned WIN_TICKING_MAX = 32;
constinit CCriticalSection s_tickLock;
constinit uint32_t s_ticking[WIN_TICKING_MAX] = {};

uint32_t TimerTick(uint32_t interval, void* param) {
    const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(param));
    CCriticalSectionScope scope(s_tickLock);
    for (const uint32_t ticking : s_ticking) {
        if (ticking == window) {
            InputPostWindowMessage(window, WM_TIMER, 1, 0);
            break;
        }
    }
    return interval;
}

void StopTimer(WinWindowSlot* slot) {
    if (!slot->timer)
        return;
    CCriticalSectionScope scope(s_tickLock);
    SDL_RemoveTimer(slot->timer);
    slot->timer = 0;
    for (uint32_t& ticking : s_ticking) {
        if (ticking == slot->windowId) {
            ticking = 0;
            break;
        }
    }
}

void StartTimer(WinWindowSlot* slot, uint32_t milliseconds) {
    StopTimer(slot);
    CCriticalSectionScope scope(s_tickLock);
    for (uint32_t& ticking : s_ticking) {
        if (!ticking) {
            ticking = slot->windowId;
            slot->timer = SDL_AddTimer(milliseconds, &TimerTick,
                                       reinterpret_cast<void*>(static_cast<uintptr_t>(slot->windowId)));
            if (!slot->timer)
                ticking = 0;
            return;
        }
    }
    ASSERTMSG(false, "more windows with a timer than WIN_TICKING_MAX");
}

void DestroyHandle(WinWindowSlot* slot) {
    if (!slot->window)
        return;
    StopTimer(slot);
    InputSetWindowProc(slot->windowId, nullptr);
    if (slot->texture)
        SDL_DestroyTexture(slot->texture);
    if (slot->renderer)
        SDL_DestroyRenderer(slot->renderer);
    SDL_DestroyWindow(slot->window);
    slot->texture = nullptr;
    slot->renderer = nullptr;
    slot->window = nullptr;
    slot->windowId = 0;
    slot->exposed = false;
}

// The default processing of what the owner left: a close request destroys
// the window, and Alt+F4 asks for a close.
void DefaultProcessing(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    WinWindowSlot* slot = SlotOfWindow(window);
    if (!slot)
        return;
    if (message == WM_CLOSE)
        DestroyHandle(slot);
    else if (message == WM_SYSKEYDOWN && InputKeyFromMessage(wParam, lParam) == INPUT_KEY_F4)
        InputPostWindowMessage(window, WM_CLOSE, 0, 0);
}

bool WindowProc(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    WinWindowSlot* slot = SlotOfWindow(window);
    if (!slot)
        return false;
    // The system draws a window it shows: its first expose says it is on
    // the screen.
    if (message == WM_PAINT)
        slot->exposed = true;
    if (slot->owner->OnMessage(message, wParam, lParam))
        return true;
    slot = SlotOfWindow(window);
    if (!slot)
        return true;
    bool handled = false;
    switch (message) {
        case WM_PAINT:
            Paint(slot);
            handled = true;
            break;
        case WM_SYSCOMMAND:
            // Alt alone opens no menu of the window.
            handled = (wParam & 0xFFF0) == SC_KEYMENU;
            break;
        case WM_LBUTTONDOWN:
            SDL_CaptureMouse(SDL_TRUE);
            break;
        case WM_LBUTTONUP:
            SDL_CaptureMouse(SDL_FALSE);
            break;
        default:
            break;
    }
    const InputMsg msg = {window, message, wParam, lParam, nullptr};
    OsMsg os;
    if (InputTranslateMessage(&msg, &os))
        slot->owner->OnEvent(&os);
    if (!handled)
        DefaultProcessing(window, message, wParam, lParam);
    return handled;
}

void DestroyById(uint32_t window) {
    if (WinWindowSlot* slot = SlotOfWindow(window))
        DestroyHandle(slot);
}

unsigned TakeSlot(WinWindow* owner) {
    if (!s_table)
        s_table = MemNew<WinTable>(MemCategoryGetProgrammerData());
    unsigned index;
    if (s_table->freeList.Count()) {
        index = s_table->freeList.Pop();
    } else {
        index = s_table->slots.Add(MemNew<WinWindowSlot>(MemCategoryGetProgrammerData()));
    }
    WinWindowSlot* slot = s_table->slots[index];
    slot->inUse = true;
    slot->owner = owner;
    return index;
}

}  // namespace

WinWindowSlot* WinGetSlot(unsigned index) {
    if (!s_table || index >= s_table->slots.Count() || !s_table->slots[index]->inUse)
        return nullptr;
    return s_table->slots[index];
}

WinWindowSlot* WinWindow::Slot() const { return WinGetSlot(m_slot); }

bool WinWindow::Create(const char* title, int32_t width, int32_t height, bool systemMenu, bool layered,
                       uint32_t parent) {
    (void)systemMenu;
    (void)parent;
    if (m_slot == ~0u)
        m_slot = TakeSlot(this);
    WinWindowSlot* slot = Slot();
    slot->width = RoundUp4(width);
    slot->height = RoundUp4(height);
    slot->layered = layered;
    if (!OpenVideo())
        return false;
    InputSetDestroyProc(&DestroyById);
    // Hidden until its renderer stands: making one may make the window
    // again (see InitVideo), and a window once shown stays the same window.
    const uint32_t flags = SDL_WINDOW_HIDDEN | (layered ? SDL_WINDOW_BORDERLESS : 0);
    slot->window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, slot->width,
                                    slot->height, flags);
    ASSERTMSG(slot->window, "data->window");
    if (!slot->window)
        return false;
    slot->windowId = SDL_GetWindowID(slot->window);
    slot->renderer = SDL_CreateRenderer(slot->window, -1, SDL_RENDERER_SOFTWARE);
    if (slot->renderer && !layered)
        slot->texture = SDL_CreateTexture(slot->renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                          slot->width, slot->height);
    InputSetWindowProc(slot->windowId, &WindowProc);
    SDL_ShowWindow(slot->window);
    SDL_RaiseWindow(slot->window);
    return true;
}

void WinWindow::Destroy() {
    if (WinWindowSlot* slot = Slot())
        DestroyHandle(slot);
}

WinWindow::~WinWindow() {
    WinWindowSlot* slot = Slot();
    if (!slot)
        return;
    ASSERTMSG(!slot->painting, "!data->memDc");
    WinFreeFonts(slot);
    DestroyHandle(slot);
    slot->canvas.Free();
    slot->layeredPixels = nullptr;
    slot->owner = nullptr;
    slot->inUse = false;
    s_table->freeList.Add(m_slot);
    m_slot = ~0u;
    if (s_table->freeList.Count() == s_table->slots.Count()) {
        for (WinWindowSlot* each : s_table->slots)
            MemDelete(each);
        MemDelete(s_table);
        s_table = nullptr;
        if (!s_displayHolds)
            CloseVideo();
    }
}

bool WinWindow::HasWindow() const {
    const WinWindowSlot* slot = Slot();
    return slot && slot->window;
}

bool WinWindow::IsShown() const {
    const WinWindowSlot* slot = Slot();
    if (!slot || !slot->window || !slot->exposed || !IsShowingDriver(SDL_GetCurrentVideoDriver()))
        return false;
    const uint32_t flags = SDL_GetWindowFlags(slot->window);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

uint32_t WinWindow::GetWindowId() const {
    const WinWindowSlot* slot = Slot();
    return slot ? slot->windowId : 0;
}

int32_t WinWindow::GetWidth() const {
    const WinWindowSlot* slot = Slot();
    return slot ? slot->width : 0;
}

int32_t WinWindow::GetHeight() const {
    const WinWindowSlot* slot = Slot();
    return slot ? slot->height : 0;
}

void WinWindow::SetTitle(const char* title) {
    WinWindowSlot* slot = Slot();
    if (slot && slot->window)
        SDL_SetWindowTitle(slot->window, title);
}

void WinWindow::Resize(int32_t width, int32_t height) {
    WinWindowSlot* slot = Slot();
    if (!slot || slot->painting)
        return;
    slot->width = RoundUp4(width);
    slot->height = RoundUp4(height);
    if (!slot->window)
        return;
    SDL_SetWindowSize(slot->window, slot->width, slot->height);
    if (slot->texture) {
        SDL_DestroyTexture(slot->texture);
        slot->texture = SDL_CreateTexture(slot->renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                          slot->width, slot->height);
    }
}

void WinWindow::MoveBy(int32_t dx, int32_t dy) {
    WinWindowSlot* slot = Slot();
    if (!slot || !slot->window)
        return;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(slot->window, &x, &y);
    x += dx;
    y += dy;
    SDL_SetWindowPosition(slot->window, x > 0 ? x : 0, y > 0 ? y : 0);
}

void WinWindow::Repaint() {
    WinWindowSlot* slot = Slot();
    ASSERTMSG(slot, "data");
    Paint(slot);
}

void WinWindow::SetTimer(uint32_t milliseconds) {
    WinWindowSlot* slot = Slot();
    if (!slot || !slot->window)
        return;
    StartTimer(slot, milliseconds);
}

void WinWindow::KillTimer() {
    if (WinWindowSlot* slot = Slot())
        StopTimer(slot);
}

const uint8_t* WinWindow::GetCanvas() const {
    const WinWindowSlot* slot = Slot();
    return slot && slot->canvas.Count() ? slot->canvas.Data() : nullptr;
}

void WinWindow::SetLayeredPixels(const uint32_t* pixels) {
    if (WinWindowSlot* slot = Slot())
        slot->layeredPixels = pixels;
}

bool WinPumpMessage(bool wait) {
    if (!WinCountWindows())
        return false;
    if (!InputWaitMessage(0)) {
        for (unsigned i = 0; s_table && i < s_table->slots.Count(); ++i) {
            WinWindowSlot* slot = s_table->slots[i];
            if (slot->inUse && slot->window)
                slot->owner->OnIdle();
        }
        if (!wait)
            return true;
        while (WinCountWindows() && !InputWaitMessage(100)) {
        }
    }
    bool quit = false;
    InputPumpMessage(&quit);
    return true;
}

bool WinPostMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    return InputPostWindowMessage(window, message, wParam, lParam);
}

unsigned WinCountWindows() {
    unsigned count = 0;
    for (unsigned i = 0; s_table && i < s_table->slots.Count(); ++i)
        count += s_table->slots[i]->inUse && s_table->slots[i]->window ? 1 : 0;
    return count;
}

unsigned WinCountSlots() { return s_table ? s_table->slots.Count() : 0; }

WinWindow* WinFindOwner(uint32_t window) {
    WinWindowSlot* slot = SlotOfWindow(window);
    return slot ? slot->owner : nullptr;
}

bool WinHasDisplay() {
    if (s_videoOpen)
        return IsShowingDriver(SDL_GetCurrentVideoDriver());
    if (!OpenVideo())
        return false;
    const bool shown = IsShowingDriver(SDL_GetCurrentVideoDriver());
    CloseVideo();
    return shown;
}

bool WinOpenDisplay() {
    if (!OpenVideo())
        return false;
    if (!IsShowingDriver(SDL_GetCurrentVideoDriver())) {
        // Without a display there is nothing to explain; a display named
        // next to a driver that shows nothing is the user's own choice.
        if (IsNamed("DISPLAY") || IsNamed("WAYLAND_DISPLAY"))
            StrPrintf(s_displayError, sizeof s_displayError,
                      "the video driver %s chosen by SDL_VIDEODRIVER shows no windows", SDL_GetCurrentVideoDriver());
        if (!s_displayHolds && !s_table)
            CloseVideo();
        return false;
    }
    ++s_displayHolds;
    return true;
}

void WinCloseDisplay() {
    ASSERTMSG(s_displayHolds, "s_displayHolds");
    if (!s_displayHolds || --s_displayHolds)
        return;
    if (!s_table)
        CloseVideo();
}

const char* WinGetDisplayError() { return s_displayError; }

void WinSdlThreadEnd() { SDL_TLSCleanup(); }
