// The system side of the input layer: SDL events become the window messages
// the rest of the layer works on, and go to the procedure of their window.

#include <SDL2/SDL.h>

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Input/Ime.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/InputInt.h"
#include "Engine/Input/InputKeys.h"
#include "Engine/Input/InputPadSdl.h"

namespace {

struct WindowProcEntry {
    uint32_t window;
    InputWindowProc proc;
};

constinit TArray<WindowProcEntry>* s_procs = nullptr;
alignas(TArray<WindowProcEntry>) constinit unsigned char s_procStorage[sizeof(TArray<WindowProcEntry>)] = {};
constinit InputDestroyProc s_destroyProc = nullptr;
std::atomic<uint32_t> s_userEvent{0};
// The system asked the program to quit (SDL_QUIT), whichever pump took it.
constinit std::atomic<bool> s_systemQuit{false};

// What wakes a window thread waiting on an X display when another thread
// posts (an eventfd, made with the first such wait and kept for the
// process); -1 before.
//
// SDL's own wait would be woken by an X message that another thread sends to
// the window the wait names, over a second connection: the window thread may
// destroy that window meanwhile, and the server, which orders the two
// connections as it likes, then answers the message with BadWindow, which
// Xlib's handler turns into the end of the process.
constinit std::atomic<int> s_wakeFd{-1};

// The most window messages one SDL event makes: a text event's characters
// (at most its text's bytes, less the terminator).
constexpr unsigned MESSAGES_PER_EVENT = SDL_TEXTINPUTEVENT_TEXT_SIZE;

TArray<WindowProcEntry>& Procs() {
    if (!s_procs)
        s_procs = new (s_procStorage) TArray<WindowProcEntry>(8);
    return *s_procs;
}

// The event type that carries posted messages.
uint32_t UserEventType() {
    uint32_t type = s_userEvent.load(std::memory_order_acquire);
    if (type)
        return type;
    const uint32_t made = SDL_RegisterEvents(1);
    uint32_t expected = 0;
    if (made != static_cast<uint32_t>(-1) &&
        s_userEvent.compare_exchange_strong(expected, made, std::memory_order_seq_cst))
        return made;
    return s_userEvent.load(std::memory_order_acquire);
}

uint32_t Pack(int32_t low, int32_t high) {
    return (static_cast<uint32_t>(low) & 0xFFFF) | (static_cast<uint32_t>(high) << 16);
}

struct MessageList {
    InputMsg items[MESSAGES_PER_EVENT];
    unsigned count = 0;
    void Add(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
        if (count < MESSAGES_PER_EVENT)
            items[count++] = InputMsg{window, message, wParam, lParam, nullptr};
    }
};

void FromKey(const SDL_KeyboardEvent& key, MessageList* out) {
    const InputScanKey scan = InputScanKeyFromSdl(key.keysym.scancode);
    const bool down = key.type == SDL_KEYDOWN;
    uint32_t virtualKey = scan.virtualKey;
    // With Num Lock on the keypad's digits are the keypad's own keys.
    if ((key.keysym.mod & KMOD_NUM) && key.keysym.scancode >= SDL_SCANCODE_KP_1 &&
        key.keysym.scancode <= SDL_SCANCODE_KP_0)
        virtualKey = key.keysym.scancode == SDL_SCANCODE_KP_0 ? 0x60 : 0x61 + (key.keysym.scancode - SDL_SCANCODE_KP_1);
    uint32_t lParam = 1 | (uint32_t{scan.scan} << 16);
    if (scan.extended)
        lParam |= INPUT_KEY_EXTENDED;
    const bool alt = (key.keysym.mod & KMOD_ALT) || key.keysym.scancode == SDL_SCANCODE_LALT ||
                     key.keysym.scancode == SDL_SCANCODE_RALT;
    if (alt)
        lParam |= 1u << 29;
    if (!down)
        lParam |= INPUT_KEY_PREVIOUS_DOWN | (1u << 31);
    else if (key.repeat)
        lParam |= INPUT_KEY_PREVIOUS_DOWN;
    const uint32_t message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    out->Add(key.windowID, message, virtualKey, lParam);
    // A letter or digit pressed with ALT is a system character as well, as
    // the system's message translation makes it (the device's overlay keys).
    const SDL_Keycode sym = key.keysym.sym;
    if (down && alt && ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)))
        out->Add(key.windowID, WM_SYSCHAR, static_cast<uint32_t>(sym), lParam);
}

void FromText(const SDL_TextInputEvent& text, MessageList* out) {
    char16_t units[MESSAGES_PER_EVENT + 1];
    const unsigned count = StrConvertUtf8ToWide(units, text.text, MESSAGES_PER_EVENT + 1);
    for (unsigned i = 0; i < count; ++i)
        out->Add(text.windowID, WM_CHAR, units[i], 1);
}

uint32_t ButtonMask(uint32_t state) {
    uint32_t mask = 0;
    if (state & SDL_BUTTON_LMASK)
        mask |= 0x1;
    if (state & SDL_BUTTON_RMASK)
        mask |= 0x2;
    if (state & SDL_BUTTON_MMASK)
        mask |= 0x10;
    if (state & SDL_BUTTON_X1MASK)
        mask |= 0x20;
    if (state & SDL_BUTTON_X2MASK)
        mask |= 0x40;
    return mask;
}

void FromButton(const SDL_MouseButtonEvent& button, MessageList* out) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    const bool twice = down && button.clicks == 2;
    uint32_t message = 0;
    uint32_t wParam = 0;
    switch (button.button) {
        case SDL_BUTTON_LEFT:
            message = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            break;
        case SDL_BUTTON_MIDDLE:
            message = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
            break;
        case SDL_BUTTON_RIGHT:
            message = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
            break;
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2:
            message = down ? (twice ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
            wParam = (button.button == SDL_BUTTON_X1 ? 1u : 2u) << 16;
            break;
        default:
            return;
    }
    out->Add(button.windowID, message, wParam, Pack(button.x, button.y));
}

void FromWindow(const SDL_WindowEvent& window, MessageList* out) {
    const uint32_t id = window.windowID;
    switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out->Add(id, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            out->Add(id, WM_MOVE, 0, Pack(window.data1, window.data2));
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->Add(id, WM_SIZE, 0, Pack(window.data1, window.data2));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            out->Add(id, WM_SIZE, 1, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: {
            // Back from the task bar (or maximised) at a size that need not
            // have changed: the client area is there again.
            int width = 0;
            int height = 0;
            if (SDL_Window* sdlWindow = SDL_GetWindowFromID(id))
                SDL_GetWindowSize(sdlWindow, &width, &height);
            if (width > 0 && height > 0)
                out->Add(id, WM_SIZE, window.event == SDL_WINDOWEVENT_MAXIMIZED ? 2u : 0u, Pack(width, height));
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out->Add(id, WM_ACTIVATEAPP, 1, 0);
            out->Add(id, WM_ACTIVATE, 1, 0);
            out->Add(id, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The capture ends with the focus.
            if (SDL_GetMouseState(nullptr, nullptr))
                out->Add(id, WM_CAPTURECHANGED, 0, 0);
            out->Add(id, WM_ACTIVATE, 0, 0);
            out->Add(id, WM_ACTIVATEAPP, 0, 0);
            out->Add(id, WM_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            out->Add(id, WM_MOUSELEAVE, 0, 0);
            break;
        case SDL_WINDOWEVENT_ENTER:
            out->Add(id, WM_SETCURSOR, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out->Add(id, WM_PAINT, 0, 0);
            break;
        default:
            break;
    }
}

// The messages one SDL event makes; *quit is set for the system's quit.
void FromEvent(const SDL_Event& event, MessageList* out, bool* quit) {
    switch (event.type) {
        case SDL_QUIT:
            *quit = true;
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            FromKey(event.key, out);
            return;
        case SDL_TEXTINPUT:
            FromText(event.text, out);
            return;
        case SDL_TEXTEDITING:
            ImeOnTextEditing(event.edit.windowID, event.edit.text, event.edit.start);
            return;
        case SDL_MOUSEMOTION:
            if (SDL_GetRelativeMouseMode())
                out->Add(event.motion.windowID, INPUT_MSG_RAW_MOUSE, 0, Pack(event.motion.xrel, event.motion.yrel));
            else
                out->Add(event.motion.windowID, WM_MOUSEMOVE, ButtonMask(event.motion.state),
                         Pack(event.motion.x, event.motion.y));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            FromButton(event.button, out);
            return;
        case SDL_MOUSEWHEEL: {
            // The event's own pointer position: a queued wheel carries the
            // queued pointer's, which SDL's mouse state never saw.
            const int x = event.wheel.mouseX;
            const int y = event.wheel.mouseY;
            const int32_t delta = (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y) * 120;
            out->Add(event.wheel.windowID, WM_MOUSEWHEEL, Pack(0, delta), Pack(x, y));
            return;
        }
        case SDL_WINDOWEVENT:
            FromWindow(event.window, out);
            return;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // The game pads' records wait in their back end's queue.
            PadSdlOnEvent(event);
            return;
        case SDL_SYSWMEVENT:
            // A window another client destroyed is closed, as a close
            // request from the window manager would close it.
            for (const WindowProcEntry& entry : Procs()) {
                SDL_Window* window = SDL_GetWindowFromID(entry.window);
                if (window && InputX11IsWindowDestroyed(window, event.syswm.msg))
                    out->Add(entry.window, WM_CLOSE, 0, 0);
            }
            return;
        case SDL_DISPLAYEVENT: {
            int32_t width = 0;
            int32_t height = 0;
            InputSysGetScreenSize(&width, &height);
            out->Add(0, WM_DISPLAYCHANGE, 32, Pack(width, height));
            return;
        }
        default:
            if (event.type == s_userEvent.load(std::memory_order_acquire) && event.type) {
                out->Add(event.user.windowID, static_cast<uint32_t>(event.user.code),
                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.user.data1)),
                         static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event.user.data2)));
            }
            return;
    }
}

// The window that gets messages SDL sends without one (keys pushed by the
// program, display changes): the most recently registered live window, as
// the newest window is the active one.
InputWindowProc FindProc(uint32_t* window) {
    TArray<WindowProcEntry>& procs = Procs();
    if (!*window) {
        if (!procs.Count())
            return nullptr;
        *window = procs[procs.Count() - 1].window;
        return procs[procs.Count() - 1].proc;
    }
    for (const WindowProcEntry& entry : procs) {
        if (entry.window == *window)
            return entry.proc;
    }
    return nullptr;
}

SDL_Window* FocusWindow() {
    SDL_Window* window = SDL_GetKeyboardFocus();
    if (!window)
        window = SDL_GetMouseFocus();
    if (!window && s_procs && s_procs->Count())
        window = SDL_GetWindowFromID((*s_procs)[s_procs->Count() - 1].window);
    return window;
}

bool VideoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Tells a waiting window thread that something was posted.
void WakeWaiter() {
    const int fd = s_wakeFd.load(std::memory_order_acquire);
    if (fd >= 0)
        FdWakeRaise(fd);
}

int WakeFd() {
    int fd = s_wakeFd.load(std::memory_order_acquire);
    if (fd >= 0)
        return fd;
    const int made = FdWakeOpen();
    if (made < 0)
        return -1;
    fd = -1;
    if (s_wakeFd.compare_exchange_strong(fd, made, std::memory_order_acq_rel, std::memory_order_acquire))
        return made;
    FdClose(made);
    return fd;
}

// The X connection of the program's windows; null when they are not on X11.
void* X11Connection() {
    if (!s_procs)
        return nullptr;
    for (const WindowProcEntry& entry : *s_procs) {
        if (SDL_Window* window = SDL_GetWindowFromID(entry.window))
            return InputX11Connection(window);
    }
    return nullptr;
}

// Waits for an event on the X connection or a post from another thread, as
// SDL's wait does, but with no X request that names a window.
bool WaitOnX11(void* connection, int wake, uint32_t timeoutMs) {
    const uint32_t start = TimeGetMs();
    for (;;) {
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return true;
        const int display = InputX11PrepareWait(connection);
        if (display < 0)
            continue;
        const uint32_t elapsed = TimeGetMs() - start;
        if (elapsed >= timeoutMs)
            return false;
        const int fds[2] = {display, wake};
        if (FdWaitReadable(fds, 2, timeoutMs - elapsed) & 2)
            FdWakeClear(wake);
    }
}

}  // namespace

void InputSetWindowProc(uint32_t window, InputWindowProc proc) {
    // A window loses its procedure as it is destroyed.
    if (!proc && VideoUp())
        InputX11NoteDestroyed(SDL_GetWindowFromID(window));
    TArray<WindowProcEntry>& procs = Procs();
    for (unsigned i = 0; i < procs.Count(); ++i) {
        if (procs[i].window == window) {
            procs.RemoveAt(i);
            break;
        }
    }
    if (proc)
        procs.Add(WindowProcEntry{window, proc});
    if (!procs.Count()) {
        procs.~TArray<WindowProcEntry>();
        s_procs = nullptr;
    }
}

bool InputPostWindowMessage(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    SDL_Event event = {};
    event.type = UserEventType();
    if (!event.type || event.type == static_cast<uint32_t>(-1))
        return false;
    event.user.windowID = window;
    event.user.code = static_cast<int32_t>(message);
    event.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(wParam));
    event.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(lParam));
    if (SDL_PushEvent(&event) != 1)
        return false;
    WakeWaiter();
    return true;
}

void InputPostQuit() {
    SDL_Event event = {};
    event.type = SDL_QUIT;
    if (SDL_PushEvent(&event) == 1)
        WakeWaiter();
}

void InputDropQueuedQuit() {
    if (SDL_WasInit(SDL_INIT_EVENTS))
        SDL_FlushEvent(SDL_QUIT);
}

void InputSetDestroyProc(InputDestroyProc proc) { s_destroyProc = proc; }

void InputNoteWindowCreated(uint32_t window) {
    if (VideoUp())
        InputX11NoteCreated(SDL_GetWindowFromID(window));
}

bool InputIsWindowDestroyedOutside(uint32_t window) {
    SDL_Window* sdlWindow = VideoUp() ? SDL_GetWindowFromID(window) : nullptr;
    return sdlWindow && InputX11IsGone(sdlWindow);
}

void InputDestroyWindow(uint32_t window) {
    if (s_destroyProc)
        s_destroyProc(window);
}

bool InputTakeSystemQuit() { return s_systemQuit.exchange(false, std::memory_order_acq_rel); }

bool InputWaitMessage(uint32_t timeoutMs) {
    if (!VideoUp() && !SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    if (timeoutMs) {
        void* connection = X11Connection();
        const int wake = connection ? WakeFd() : -1;
        if (wake >= 0)
            return WaitOnX11(connection, wake, timeoutMs);
    }
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 1;
}

bool InputPumpMessage(bool* quitFlag) {
    if (!VideoUp() && !SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    SDL_Event event;
    if (SDL_PollEvent(&event) != 1)
        return false;
    MessageList messages;
    bool quit = false;
    FromEvent(event, &messages, &quit);
    if (quit) {
        // A window's own pump (a dialog, the launcher) must not swallow it.
        s_systemQuit.store(true, std::memory_order_release);
        if (quitFlag)
            *quitFlag = true;
    }
    for (unsigned i = 0; i < messages.count; ++i) {
        InputMsg& msg = messages.items[i];
        const InputWindowProc proc = FindProc(&msg.window);
        if (proc)
            proc(msg.window, msg.message, msg.wParam, msg.lParam);
    }
    return true;
}

// ---- Key state ----

namespace {
// The modifiers the keys pushed so far hold, as SDL's own would.
constinit uint16_t s_queuedMods = 0;
// Where the pointer events pushed so far left the pointer (window pixels).
constinit int32_t s_queuedPointer[2] = {};
}  // namespace

// A modifier counts as held by the keyboard or by the keys pushed into the
// queue (SDL's own state never hears of those).
bool InputIsKeyDownAsync(uint32_t key) {
    const SDL_Keymod mod = static_cast<SDL_Keymod>(SDL_GetModState() | s_queuedMods);
    const uint8_t* keys = SDL_GetKeyboardState(nullptr);
    switch (key) {
        case INPUT_KEY_ALT:
            return mod & KMOD_ALT;
        case INPUT_KEY_CTRL:
            return mod & KMOD_CTRL;
        case INPUT_KEY_SHIFT:
            return mod & KMOD_SHIFT;
        case INPUT_KEY_SPACE:
            return keys[SDL_SCANCODE_SPACE];
        case INPUT_KEY_RIGHT:
            return keys[SDL_SCANCODE_RIGHT];
        default:
            ASSERT_NO_VALID_CASE(key);
            return false;
    }
}

bool InputIsWatchdogChordHeld() {
    constexpr SDL_Keymod MODS[] = {KMOD_ALT, KMOD_SHIFT, KMOD_CTRL};
    const SDL_Keymod mod = SDL_GetModState();
    for (const SDL_Keymod wanted : MODS) {
        if (!(mod & wanted))
            return false;
    }
    // D and L as the layout prints them, wherever they sit.
    const uint8_t* keys = SDL_GetKeyboardState(nullptr);
    return keys[SDL_GetScancodeFromKey(SDLK_d)] && keys[SDL_GetScancodeFromKey(SDLK_l)];
}

bool InputIsShiftDown(uint32_t key) {
    if (key != INPUT_KEY_SHIFT) {
        ASSERT_NO_VALID_CASE(key);
        return false;
    }
    return (SDL_GetModState() & KMOD_SHIFT) != 0;
}

bool InputIsCapsLockOn(uint32_t key) {
    if (key != INPUT_KEY_CAPS_LOCK) {
        ASSERT_NO_VALID_CASE(key);
        return false;
    }
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

namespace {

int SdlScancodeOfKey(uint32_t key) {
    const uint32_t pair = InputKeyToVirtualKey(key);
    if (!pair)
        return 0;
    const uint32_t scan = InputUsVirtualKeyToScan(pair & ~VK_EXTENDED);
    return InputSdlFromScanKey(scan, (pair & VK_EXTENDED) != 0);
}

}  // namespace

bool InputIsKeyDownNow(uint32_t key) {
    if (key == INPUT_KEY_PRINT_SCREEN)
        return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_PRINTSCREEN];
    const int scancode = SdlScancodeOfKey(key);
    return scancode && SDL_GetKeyboardState(nullptr)[scancode];
}

char16_t InputKeyToChar(uint32_t key) {
    const int scancode = SdlScancodeOfKey(key);
    if (!scancode)
        return 0;
    // The user's layout: what the key types there.
    const SDL_Keycode code = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    if (code <= 0 || (code & SDLK_SCANCODE_MASK) || code > 0xFFFF)
        return 0;
    return static_cast<char16_t>(code);
}

void InputSendPageDown() {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_PAGEDOWN;
    event.key.keysym.sym = SDLK_PAGEDOWN;
    SDL_PushEvent(&event);
}

void InputSendPageUp() {
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.scancode = SDL_SCANCODE_PAGEUP;
    event.key.keysym.sym = SDLK_PAGEUP;
    SDL_PushEvent(&event);
}

// ---- Input a script plays ----

namespace {

void PushQueued(SDL_Event* event) {
    if (SDL_PushEvent(event) == 1)
        WakeWaiter();
}

uint8_t SdlButton(uint32_t button) {
    switch (button) {
        case INPUT_BUTTON_LEFT: return SDL_BUTTON_LEFT;
        case INPUT_BUTTON_MIDDLE: return SDL_BUTTON_MIDDLE;
        case INPUT_BUTTON_RIGHT: return SDL_BUTTON_RIGHT;
        case INPUT_BUTTON_X1: return SDL_BUTTON_X1;
        default: return SDL_BUTTON_X2;
    }
}

uint32_t SdlButtonState(uint32_t held) {
    uint32_t state = 0;
    for (uint32_t button = INPUT_BUTTON_LEFT; button <= INPUT_BUTTON_X2; ++button)
        if (held & (1u << button))
            state |= SDL_BUTTON(SdlButton(button));
    return state;
}

uint16_t ModOfScancode(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
        case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
        case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
        case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
        case SDL_SCANCODE_LALT: return KMOD_LALT;
        case SDL_SCANCODE_RALT: return KMOD_RALT;
        default: return 0;
    }
}

}  // namespace

bool InputQueueKey(const char* keyName, bool down) {
    const SDL_Scancode code = SDL_GetScancodeFromName(keyName);
    if (code == SDL_SCANCODE_UNKNOWN)
        return false;
    const uint16_t mod = ModOfScancode(code);
    s_queuedMods = static_cast<uint16_t>(down ? s_queuedMods | mod : s_queuedMods & ~mod);
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    event.key.keysym.mod = s_queuedMods;
    PushQueued(&event);
    return true;
}

void InputQueueText(const char* utf8) {
    // SDL's text events hold a few characters each: longer text comes in
    // several, split between characters.
    constexpr unsigned EVENT_BYTES = sizeof(SDL_TextInputEvent::text) - 1;
    while (utf8 && *utf8) {
        unsigned bytes = 0;
        while (utf8[bytes] && bytes < EVENT_BYTES)
            ++bytes;
        while (bytes && utf8[bytes] && (static_cast<uint8_t>(utf8[bytes]) & 0xC0) == 0x80)
            --bytes;
        if (!bytes)
            return;
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        MemCopy(event.text.text, utf8, bytes);
        PushQueued(&event);
        utf8 += bytes;
    }
}

void InputQueuePointer(int32_t x, int32_t y, int32_t dx, int32_t dy, uint32_t heldButtons) {
    s_queuedPointer[0] = x, s_queuedPointer[1] = y;
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    event.motion.state = SdlButtonState(heldButtons);
    PushQueued(&event);
}

void InputQueueButton(uint32_t button, bool down, int32_t x, int32_t y) {
    s_queuedPointer[0] = x, s_queuedPointer[1] = y;
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SdlButton(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    PushQueued(&event);
}

void InputQueueWheel(int32_t notches) {
    SDL_Event event = {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.mouseX = s_queuedPointer[0];
    event.wheel.mouseY = s_queuedPointer[1];
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    PushQueued(&event);
}

// ---- System calls of the layer ----

void InputSysCaptureMouse(bool on) {
    if (VideoUp())
        SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool InputSysHasFocusWindow() { return VideoUp() && FocusWindow() != nullptr; }

bool InputSysGetCursorPos(InputPoint* out) {
    if (!VideoUp() || !FocusWindow())
        return false;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    *out = InputPoint{x, y};
    return true;
}

bool InputSysGetFocusClientRect(InputRect* out) {
    SDL_Window* window = VideoUp() ? FocusWindow() : nullptr;
    if (!window)
        return false;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    *out = InputRect{0, 0, width, height};
    return true;
}

void InputSysWarpCursor(int32_t x, int32_t y) {
    SDL_Window* window = VideoUp() ? FocusWindow() : nullptr;
    if (window)
        SDL_WarpMouseInWindow(window, x, y);
}

void InputSysShowCursor(bool show) {
    if (VideoUp())
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void InputSysSetRelativeMode(bool on) {
    if (VideoUp())
        SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void InputSysGetScreenSize(int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    SDL_DisplayMode mode;
    if (VideoUp() && SDL_GetCurrentDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    }
}

bool InputQueuePadButton(const char* buttonName, bool down) {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(buttonName);
    if (button == SDL_CONTROLLER_BUTTON_INVALID)
        return false;
    SDL_Event event = {};
    event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    event.cbutton.which = PAD_SDL_QUEUED_INSTANCE;
    event.cbutton.button = static_cast<uint8_t>(button);
    event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    PushQueued(&event);
    return true;
}

bool InputQueuePadAxis(const char* axisName, float value) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(axisName);
    if (axis == SDL_CONTROLLER_AXIS_INVALID)
        return false;
    const float clamped = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
    SDL_Event event = {};
    event.type = SDL_CONTROLLERAXISMOTION;
    event.caxis.which = PAD_SDL_QUEUED_INSTANCE;
    event.caxis.axis = static_cast<uint8_t>(axis);
    event.caxis.value = static_cast<int16_t>(clamped * 32767.0f);
    PushQueued(&event);
    return true;
}
