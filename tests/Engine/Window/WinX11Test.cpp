// Where Xlib's errors go for the program's windows on a virtual X server.
// Xlib's names stay in this file (it is kept out of the unity batches).

#include <gtest/gtest.h>

#include "Engine/Input/InputInt.h"
#include "Engine/Window/Win.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"

// Last: Xlib's macros would rename the program's own names.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

class CPlainWindow : public WinWindow {};

// A message to the window through the program's own connection; the server
// answers a window that is not there with BadWindow.
void SendTo(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 8;
    XSendEvent(display, window, False, NoEventMask, &event);
}

// An error about a window the program destroyed comes late when another
// connection's request reaches the server after the window went: it is no
// reason to end the client, whether it arrives while the window thread goes
// on or as SDL closes its connections at the end. An error about any other
// window still ends the process as Xlib's own handler does.
TEST(WinX11Errors, AnErrorAboutADestroyedWindowIsIgnoredAndAnyOtherStillEndsTheProcess) {
    EXPECT_CHILD_SUCCEEDS({
        CTestXvfb xvfb;
        CHILD_CHECK(xvfb.Ok());
        CPlainWindow window;
        CHILD_CHECK(window.Create("going", 64, 48, false, false, 0));
        SDL_Window* sdl = SDL_GetWindowFromID(window.GetWindowId());
        Display* display = static_cast<Display*>(InputX11Connection(sdl));
        CHILD_CHECK(display);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        CHILD_CHECK(SDL_GetWindowWMInfo(sdl, &info));
        const Window gone = info.info.x11.window;
        window.Destroy();
        SendTo(display, gone);
        XSync(display, False);
        // Once more, answered only when the last window's end closes the
        // connection.
        SendTo(display, gone);
    });
    EXPECT_EXIT(
        {
            TestPlatformStartup();
            CTestXvfb xvfb;
            CPlainWindow window;
            if (!xvfb.Ok() || !window.Create("staying", 64, 48, false, false, 0))
                _exit(2);
            Display* display = static_cast<Display*>(InputX11Connection(SDL_GetWindowFromID(window.GetWindowId())));
            SendTo(display, 0x1FFFFFF);
            XSync(display, False);
            _exit(0);
        },
        testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
