// Compiled on its own: Xlib's macros (None, Status, Bool...) must not
// reach the other tests of a unity batch.

#include "tests/Vara/Main/MainTestWindowManager.h"

#include <X11/Xlib.h>

#include <cstdlib>

bool MainTestCloseThroughWindowManager(const std::string& window) {
    char* end = nullptr;
    const unsigned long id = std::strtoul(window.c_str(), &end, 0);
    if (!id || !end || *end)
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
