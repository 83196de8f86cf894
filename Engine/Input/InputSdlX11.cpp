// The X11 side of the input layer: the window thread's wait on the X
// connection, and where Xlib's errors go. Xlib's names stay in this file (it
// is kept out of the unity batches).

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "Core/Platform/Common/Log.h"
#include "Engine/Input/InputInt.h"

namespace {

using XErrorCallback = int (*)(Display*, XErrorEvent*);

// The X windows the program destroyed most recently. A request that names
// one can still reach the server after it went (one sent by another client
// connection, or by the server's own order), and its error is no fault of
// the program's.
constexpr unsigned X11_GONE_MAX = 64;
constinit std::atomic<unsigned long> s_gone[X11_GONE_MAX] = {};
constinit std::atomic<unsigned> s_goneNext{0};
// The handler Xlib had before ours: its default one prints the error and
// ends the process.
constinit std::atomic<XErrorCallback> s_previous{nullptr};
// The program's own windows (their X ids) and the handler SDL's video put
// in place over ours when it started (its safety net, which resets the
// display's modes before it passes an error on).
constexpr unsigned X11_OWN_MAX = 64;
constinit std::atomic<unsigned long> s_own[X11_OWN_MAX] = {};
constinit std::atomic<unsigned> s_ownNext{0};
constinit std::atomic<XErrorCallback> s_sdlHandler{nullptr};
// The program's windows that another client destroyed.
constinit std::atomic<unsigned long> s_outside[X11_OWN_MAX] = {};
constinit std::atomic<unsigned> s_outsideNext{0};

bool IsGone(unsigned long window) {
    for (const std::atomic<unsigned long>& gone : s_gone) {
        if (window && gone.load(std::memory_order_acquire) == window)
            return true;
    }
    return false;
}

bool IsOwn(unsigned long window) {
    for (const std::atomic<unsigned long>& own : s_own) {
        if (window && own.load(std::memory_order_acquire) == window)
            return true;
    }
    return false;
}

void NoteGone(unsigned long window) {
    if (IsGone(window))
        return;
    const unsigned slot = s_goneNext.fetch_add(1, std::memory_order_relaxed) % X11_GONE_MAX;
    s_gone[slot].store(window, std::memory_order_release);
}

bool IsOutside(unsigned long window) {
    for (const std::atomic<unsigned long>& outside : s_outside) {
        if (window && outside.load(std::memory_order_acquire) == window)
            return true;
    }
    return false;
}

// A window of the program's that the server no longer has, though the
// program did not destroy it.
void NoteOutside(unsigned long window) {
    if (IsGone(window))
        return;
    const unsigned slot = s_outsideNext.fetch_add(1, std::memory_order_relaxed) % X11_OWN_MAX;
    s_outside[slot].store(window, std::memory_order_release);
    NoteGone(window);
}

int OnXError(Display* display, XErrorEvent* error);

// In front of SDL's handler. A window of the program's that another client
// destroyed (a window manager, xdotool, a killed session) makes the
// requests that still name it fail: drawing into it, its GL buffer swap,
// its hiding and destruction at the shutdown. Those errors are the news of
// its going, which the pump hears from the server as well; they are logged
// and ignored, before SDL's handler would make requests of its own inside
// Xlib's error call (it resets the display modes there, which never returns
// while Xlib holds the connection). Any other error goes on as before.
int OnXErrorFront(Display* display, XErrorEvent* error) {
    const bool windowError = error->error_code == BadWindow || error->error_code == BadDrawable ||
                             error->error_code == BadMatch || error->error_code >= LASTEvent;
    if (IsGone(error->resourceid) || (windowError && IsOwn(error->resourceid))) {
        NoteOutside(error->resourceid);
        LogPrintfA(LOG_DEBUG, "X: request %u.%u named window 0x%lx, which is gone (error %u); ignored",
                   static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                   error->resourceid, static_cast<unsigned>(error->error_code));
        return 0;
    }
    // Another client's window that went away while the pump asked about it
    // (a window manager's frame around one of ours, say): what asked copes
    // with the failed answer, and Xlib's own handler would end the process
    // from inside the pump, its threads still running.
    if (error->error_code == BadWindow) {
        LogPrintfA(LOG_DEBUG, "X: request %u.%u named window 0x%lx of another client, which is gone; ignored",
                   static_cast<unsigned>(error->request_code), static_cast<unsigned>(error->minor_code),
                   error->resourceid);
        return 0;
    }
    const XErrorCallback sdl = s_sdlHandler.load(std::memory_order_acquire);
    return sdl && sdl != &OnXErrorFront ? sdl(display, error) : OnXError(display, error);
}

int OnXError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && IsGone(error->resourceid)) {
        LogPrintfA(LOG_DEBUG, "X: request %u named window 0x%lx after the program destroyed it; ignored",
                   static_cast<unsigned>(error->request_code), error->resourceid);
        return 0;
    }
    const XErrorCallback previous = s_previous.load(std::memory_order_acquire);
    return previous ? previous(display, error) : 0;
}

SDL_bool GetInfo(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window && SDL_GetWindowWMInfo(window, info) && info->subsystem == SDL_SYSWM_X11 ? SDL_TRUE : SDL_FALSE;
}

}  // namespace

void* InputX11Connection(SDL_Window* window) {
    SDL_SysWMinfo info;
    return GetInfo(window, &info) ? info.info.x11.display : nullptr;
}

int InputX11PrepareWait(void* connection) {
    Display* display = static_cast<Display*>(connection);
    // The server must have what the program drew before the thread sleeps;
    // events that a round trip read already sit in Xlib's queue, where the
    // connection's descriptor does not show them.
    XFlush(display);
    return XEventsQueued(display, QueuedAlready) ? -1 : ConnectionNumber(display);
}

void InputX11NoteDestroyed(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!GetInfo(window, &info))
        return;
    NoteGone(info.info.x11.window);
}

void InputX11NoteCreated(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!GetInfo(window, &info))
        return;
    if (IsOwn(info.info.x11.window))
        return;
    const unsigned slot = s_ownNext.fetch_add(1, std::memory_order_relaxed) % X11_OWN_MAX;
    s_own[slot].store(info.info.x11.window, std::memory_order_release);
    // SDL hands the server's events on: the destruction of a window is one
    // SDL itself does not report.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Xlib's handler is SDL's once its video started; ours goes in front.
    const XErrorCallback current = XSetErrorHandler(&OnXErrorFront);
    if (current != &OnXErrorFront)
        s_sdlHandler.store(current, std::memory_order_release);
}

bool InputX11IsGone(SDL_Window* window) {
    SDL_SysWMinfo info;
    return GetInfo(window, &info) && IsOutside(info.info.x11.window);
}

bool InputX11IsWindowDestroyed(SDL_Window* window, const SDL_SysWMmsg* message) {
    SDL_SysWMinfo info;
    if (!message || message->subsystem != SDL_SYSWM_X11 || !GetInfo(window, &info))
        return false;
    const XEvent& event = message->msg.x11.event;
    if (event.type != DestroyNotify || event.xdestroywindow.window != info.info.x11.window)
        return false;
    NoteOutside(info.info.x11.window);
    return true;
}

void InputPrepareVideo() {
    // SDL keeps the handler it finds when its X11 video starts, calls it
    // from its own and puts it back when the video ends, before it closes
    // its connections: ours must be in place first.
    const XErrorCallback previous = XSetErrorHandler(&OnXError);
    if (previous != &OnXError && previous != &OnXErrorFront)
        s_previous.store(previous, std::memory_order_release);
    // A new start of the video puts SDL's handler in place again: the
    // front one follows with the next window.
    s_sdlHandler.store(nullptr, std::memory_order_release);
}
