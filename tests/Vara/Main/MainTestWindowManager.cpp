// Compiled on its own: Xlib's macros (None, Status, Bool...) must not
// reach the other tests of a unity batch.

#include "tests/Vara/Main/MainTestWindowManager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

unsigned long WindowId(const std::string& window) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(window.c_str(), &end, 0);
    return id && end && !*end ? id : 0;
}

// The window's _NET_WM_STATE: the given states, or none.
void SetNetState(Display* display, unsigned long window, const char* const* states, int count) {
    const Atom property = XInternAtom(display, "_NET_WM_STATE", False);
    if (!count) {
        XDeleteProperty(display, window, property);
        return;
    }
    Atom atoms[4] = {};
    for (int i = 0; i < count && i < 4; ++i)
        atoms[i] = XInternAtom(display, states[i], False);
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms), count);
}

}  // namespace

bool MainTestMinimiseThroughWindowManager(const std::string& window, bool minimise) {
    const unsigned long id = WindowId(window);
    Display* display = id ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return false;
    const char* hidden[] = {"_NET_WM_STATE_HIDDEN"};
    if (minimise) {
        SetNetState(display, id, hidden, 1);
        XUnmapWindow(display, id);
    } else {
        SetNetState(display, id, nullptr, 0);
        XMapWindow(display, id);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool MainTestMaximiseThroughWindowManager(const std::string& window) {
    const unsigned long id = WindowId(window);
    Display* display = id ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return false;
    const char* maximised[] = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"};
    SetNetState(display, id, maximised, 2);
    const Screen* screen = DefaultScreenOfDisplay(display);
    XMoveResizeWindow(display, id, 0, 0, static_cast<unsigned>(screen->width), static_cast<unsigned>(screen->height));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool MainTestPointerIsFree() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int grabbed = XGrabPointer(display, DefaultRootWindow(display), False, ButtonPressMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime);
    if (grabbed == GrabSuccess)
        XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return grabbed == GrabSuccess;
}

bool MainTestCloseThroughWindowManager(const std::string& window) {
    const unsigned long id = WindowId(window);
    if (!id)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = id;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, id, False, NoEventMask, &event) != 0;
    // The round trip makes the server hand the message on before this
    // connection goes.
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

CMainTestWindowWatch::CMainTestWindowWatch() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // The selection is in force once the server has it.
    XSync(display, False);
    m_display = display;
}

CMainTestWindowWatch::~CMainTestWindowWatch() {
    if (m_display)
        XCloseDisplay(static_cast<Display*>(m_display));
}

void CMainTestWindowWatch::Read() {
    Display* display = static_cast<Display*>(m_display);
    if (!display)
        return;
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify)
            ++m_made;
        else if (event.type == DestroyNotify)
            ++m_destroyed;
        else if (event.type == MapNotify)
            OnMapped(event.xmap.window);
        if (event.type == CreateNotify)
            Resized(event.xcreatewindow.window, event.xcreatewindow.width, event.xcreatewindow.height);
        else if (event.type == ConfigureNotify)
            Resized(event.xconfigure.window, event.xconfigure.width, event.xconfigure.height);
    }
}

unsigned CMainTestWindowWatch::Made() {
    Read();
    return m_made;
}

void CMainTestWindowWatch::Resized(unsigned long window, int width, int height) {
    for (WindowSize& known : m_sizes)
        if (known.window == window) {
            known.width = width;
            known.height = height;
            return;
        }
    m_sizes.push_back({window, width, height, false});
}

void CMainTestWindowWatch::OnMapped(unsigned long window) {
    for (WindowSize& known : m_sizes)
        if (known.window == window) {
            m_mapped.push_back({known.width, known.height});
            known.mapped = true;
            return;
        }
    m_mapped.push_back({0, 0});
}

std::vector<std::pair<int, int>> CMainTestWindowWatch::MappedLastSizes() {
    Read();
    std::vector<std::pair<int, int>> sizes;
    for (const WindowSize& known : m_sizes)
        if (known.mapped)
            sizes.push_back({known.width, known.height});
    return sizes;
}

std::vector<std::pair<int, int>> CMainTestWindowWatch::Mapped() {
    Read();
    return m_mapped;
}

unsigned CMainTestWindowWatch::Destroyed() {
    Read();
    return m_destroyed;
}
