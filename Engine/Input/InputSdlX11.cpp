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

bool IsGone(unsigned long window) {
    for (const std::atomic<unsigned long>& gone : s_gone) {
        if (window && gone.load(std::memory_order_acquire) == window)
            return true;
    }
    return false;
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
    const unsigned slot = s_goneNext.fetch_add(1, std::memory_order_relaxed) % X11_GONE_MAX;
    s_gone[slot].store(info.info.x11.window, std::memory_order_release);
}

void InputPrepareVideo() {
    // SDL keeps the handler it finds when its X11 video starts, calls it
    // from its own and puts it back when the video ends, before it closes
    // its connections: ours must be in place first.
    const XErrorCallback previous = XSetErrorHandler(&OnXError);
    if (previous != &OnXError)
        s_previous.store(previous, std::memory_order_release);
}
