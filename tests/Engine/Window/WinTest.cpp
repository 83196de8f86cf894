// Program windows on SDL's offscreen driver: sizes, slots, the default
// processing of close requests, text and the centring helper; on a virtual
// X server: the display a launch holds, and posts from other threads.

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "Engine/Input/Input.h"
#include "Engine/Input/InputInt.h"
#include "Engine/Window/Win.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"

namespace {

class CRecordingWindow : public WinWindow {
public:
    void OnEvent(const OsMsg* msg) override { kinds.push_back(msg->kind); }
    void OnPaint(uint8_t* bits, unsigned width) override {
        ++paints;
        firstPixel = bits[0] | (bits[1] << 8) | (bits[2] << 16);
        rowWidth = width;
        if (!wrapText)
            return;
        const char* next = nullptr;
        DrawText(font, 0x000000, WinRect{0, 0, wrapWidth, 40}, WIN_TEXT_WRAP, wrapText, &next);
        firstLine.assign(wrapText, static_cast<size_t>(next - wrapText));
    }
    std::vector<uint32_t> kinds;
    unsigned paints = 0;
    uint32_t firstPixel = 0;
    unsigned rowWidth = 0;
    const char* wrapText = nullptr;
    int32_t wrapWidth = 0;
    unsigned font = 0;
    std::string firstLine;
};

// Everything queued, including what the handling queues: SDL ends a run of
// polls at the mark it set when it last read the system's events.
void Pump() {
    for (int round = 0; round < 3; ++round) {
        while (WinCountWindows() && InputWaitMessage(0))
            WinPumpMessage(false);
    }
}

void PushKey(uint32_t window, SDL_Scancode scancode, bool down, uint16_t mod) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
}

class Win : public testing::Test {
protected:
    CTestOffscreen m_display;
};

TEST_F(Win, ClientSizesRoundUpToMultiplesOfFour) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("size", 301, 99, false, false, 0));
    EXPECT_EQ(window.GetWidth(), 304);
    EXPECT_EQ(window.GetHeight(), 100);
    window.Repaint();
    EXPECT_EQ(window.paints, 1u);
    EXPECT_EQ(window.rowWidth, 304u);
    EXPECT_EQ(window.firstPixel, WIN_BUTTON_FACE);
}

TEST_F(Win, TheLastWindowFreesTheTableAndTheNextStartsAtSlotZero) {
    {
        CRecordingWindow first;
        CRecordingWindow second;
        ASSERT_TRUE(first.Create("a", 40, 40, false, false, 0));
        ASSERT_TRUE(second.Create("b", 40, 40, false, false, 0));
        EXPECT_EQ(WinCountSlots(), 2u);
        first.Destroy();
        EXPECT_EQ(WinCountWindows(), 1u);
        EXPECT_EQ(WinCountSlots(), 2u) << "the slot stays with its owner";
    }
    EXPECT_EQ(WinCountSlots(), 0u);
    EXPECT_FALSE(WinPumpMessage(false));
    CRecordingWindow again;
    ASSERT_TRUE(again.Create("c", 40, 40, false, false, 0));
    EXPECT_EQ(WinCountSlots(), 1u);
}

TEST_F(Win, AltF4ClosesTheWindowThroughItsCloseRequest) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("alt", 40, 40, true, false, 0));
    PushKey(window.GetWindowId(), SDL_SCANCODE_LALT, true, KMOD_LALT);
    PushKey(window.GetWindowId(), SDL_SCANCODE_F4, true, KMOD_LALT);
    Pump();
    EXPECT_FALSE(window.HasWindow());
    // Alt alone produced its key record; the F4 press did not reach the owner.
    ASSERT_FALSE(window.kinds.empty());
    EXPECT_EQ(window.kinds.front(), OS_MSG_KEY_DOWN);
    EXPECT_EQ(window.kinds.back(), OS_MSG_CLOSE);
}

TEST_F(Win, TimersArriveAsTimerRecords) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("timer", 40, 40, false, false, 0));
    window.SetTimer(5);
    for (int i = 0; i < 500 && window.kinds.empty(); ++i) {
        InputWaitMessage(10);
        Pump();
    }
    window.KillTimer();
    ASSERT_FALSE(window.kinds.empty());
    EXPECT_EQ(window.kinds.front(), OS_MSG_TIMER);
}

TEST_F(Win, LongLinesWrapAtTheLastSpaceElsewhereAndAtACharacterUnderChinese) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("text", 400, 60, false, false, 0));
    window.font = window.AddFont(-15, false, false);
    window.wrapWidth = 70;
    // "ab " and twelve Chinese characters (three bytes each).
    std::string text = "ab ";
    for (int i = 0; i < 12; ++i)
        text += "\xe4\xb8\xad";
    window.wrapText = text.c_str();
    window.Repaint();
    EXPECT_EQ(window.firstLine, "ab ");
    WinSetTextClasses(4, 5);
    window.Repaint();
    WinSetTextClasses(0, 0);
    EXPECT_GT(window.firstLine.size(), 3u);
    EXPECT_LT(window.firstLine.size(), text.size());
    EXPECT_EQ((window.firstLine.size() - 3) % 3, 0u) << "cut between whole characters";
}

TEST_F(Win, TextCallsOutsidePaintingDoNothing) {
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("outside", 40, 40, false, false, 0));
    const unsigned font = window.AddFont(-15, false, false);
    const char* text = "word";
    const char* next = nullptr;
    window.DrawText(font, 0, WinRect{0, 0, 40, 40}, 0, text, &next);
    EXPECT_EQ(next, text);
    EXPECT_EQ(window.TextWidth(font, text), 0);
}

TEST(WinCenter, CentresAndKeepsInsideTheBound) {
    const struct {
        WinRect around;
        WinSize size;
        WinSize bound;
        WinRect expected;
    } cases[] = {
        {{0, 0, 1920, 1080}, {512, 360}, {1920, 1080}, {704, 360, 1216, 720}},
        {{0, 0, 800, 600}, {1000, 360}, {800, 600}, {0, 120, 800, 480}},
        {{1500, 0, 1900, 100}, {512, 60}, {1920, 1080}, {1408, 20, 1920, 80}},
        {{0, 0, 100, 100}, {300, 50}, {1920, 1080}, {0, 25, 300, 75}},
    };
    for (const auto& c : cases) {
        WinRect out;
        WindowCenterRect(&out, c.around, c.size, c.bound);
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
    EXPECT_EQ(WindowGetDefaultSize()->width, 512);
    EXPECT_EQ(WindowGetDefaultSize()->height, 360);
}

TEST(WinDisplay, OffscreenAndNoDisplayAreNoDisplay) {
    {
        CTestOffscreen offscreen;
        EXPECT_FALSE(WinHasDisplay());
    }
    {
        CTestNoDisplay none;
        EXPECT_FALSE(WinHasDisplay());
    }
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    EXPECT_TRUE(WinHasDisplay());
}

// A desktop's display that does not answer: SDL, choosing its driver itself,
// would fall back to its invisible offscreen driver. No window is made then,
// and the reason names the display.
TEST(WinDisplay, ADisplayThatCannotBeOpenedMakesNoInvisibleWindow) {
    CTestEnvironment desktop;
    desktop.Set("DISPLAY", ":4093");
    desktop.Unset("WAYLAND_DISPLAY");
    desktop.Unset("SDL_VIDEODRIVER");
    EXPECT_FALSE(WinHasDisplay());
    EXPECT_FALSE(WinOpenDisplay());
    EXPECT_NE(std::string(WinGetDisplayError()).find(":4093"), std::string::npos) << WinGetDisplayError();
    CRecordingWindow window;
    EXPECT_FALSE(window.Create("nowhere", 40, 40, false, false, 0));
    EXPECT_FALSE(window.IsShown());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// The display a launch holds stays open while its windows come and go, and
// closes with the last hold; a window counts as shown once the X server drew
// it, and no longer once it is hidden.
TEST(WinDisplay, AHeldDisplayOutlivesItsWindowsAndShownMeansDrawnOnTheScreen) {
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    CTestEnvironment desktop;
    desktop.Unset("SDL_VIDEODRIVER");
    ASSERT_TRUE(WinOpenDisplay());
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    for (int round = 0; round < 2; ++round) {
        CRecordingWindow window;
        ASSERT_TRUE(window.Create("held", 80, 60, false, false, 0));
        EXPECT_TRUE(TestWaitUntil([&] {
            Pump();
            return window.IsShown();
        }));
        SDL_HideWindow(SDL_GetWindowFromID(window.GetWindowId()));
        Pump();
        EXPECT_FALSE(window.IsShown());
    }
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the hold keeps the video open";
    WinCloseDisplay();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// A window that counts the messages another thread posts to it.
constexpr uint32_t MSG_POSTED = WM_APP + 1;
class CPostedWindow : public WinWindow {
public:
    explicit CPostedWindow(std::atomic<unsigned>* unread) : m_unread(unread) {}
    bool OnMessage(uint32_t message, uint32_t, uint32_t) override {
        if (message != MSG_POSTED)
            return false;
        ++received;
        m_unread->fetch_sub(1, std::memory_order_relaxed);
        return true;
    }
    unsigned received = 0;

private:
    std::atomic<unsigned>* m_unread;
};

// Another thread posts (progress, a dialog's worker, a timer) while the
// window thread waits for its window's messages and, woken, makes the window
// go: each post wakes a wait that nothing else would end for a minute, and
// no post outlives the window on the X server (an X error there ends the
// process with status 1). Window 0 is the newest window, so no post is lost
// between windows.
TEST(WinDisplay, PostsFromAnotherThreadWakeTheWaitAndOutliveNoWindow) {
    EXPECT_CHILD_SUCCEEDS({
        CTestXvfb xvfb;
        CHILD_CHECK(xvfb.Ok());
        CHILD_CHECK(WinOpenDisplay());
        std::atomic<unsigned> unread{0};
        std::atomic<bool> stop{false};
        std::thread poster([&] {
            while (!stop.load(std::memory_order_relaxed)) {
                if (unread.load(std::memory_order_relaxed)) {
                    std::this_thread::yield();
                    continue;
                }
                unread.fetch_add(1, std::memory_order_relaxed);
                CHILD_CHECK(WinPostMessage(0, MSG_POSTED, 0, 0));
            }
        });
        for (int round = 0; round < 200; ++round) {
            CPostedWindow window(&unread);
            CHILD_CHECK(window.Create("posted", 64, 48, false, false, 0));
            while (window.received < 3) {
                CHILD_CHECK(InputWaitMessage(60000));
                while (InputWaitMessage(0))
                    WinPumpMessage(false);
            }
        }
        stop.store(true, std::memory_order_relaxed);
        poster.join();
        WinCloseDisplay();
    });
}

// A request about another client's window that has gone (a window manager's
// frame, asked about by the pump) fails with BadWindow: the error is the
// news of its going, not the end of the process.
TEST(WinDisplay, ABadWindowAboutAnotherClientsGoneWindowLeavesTheProcessRunning) {
    EXPECT_CHILD_SUCCEEDS({
        CTestXvfb xvfb;
        CHILD_CHECK(xvfb.Ok());
        CHILD_CHECK(WinOpenDisplay());
        {
            CRecordingWindow window;
            CHILD_CHECK(window.Create("asks", 64, 48, false, false, 0));
            // As the game's window is noted when it is made.
            InputNoteWindowCreated(window.GetWindowId());
            Display* display =
                static_cast<Display*>(InputX11Connection(SDL_GetWindowFromID(window.GetWindowId())));
            CHILD_CHECK(display);
            Display* other = XOpenDisplay(nullptr);
            CHILD_CHECK(other);
            const Window gone = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, 0, 0);
            XDestroyWindow(other, gone);
            XSync(other, False);
            XCloseDisplay(other);
            XWindowAttributes attributes;
            CHILD_CHECK(!XGetWindowAttributes(display, gone, &attributes));
            XSync(display, False);
            Pump();
        }
        WinCloseDisplay();
    });
}

TEST(WinDisplay, WindowsOnTheOffscreenDriverAreNeverShown) {
    CTestOffscreen offscreen;
    EXPECT_FALSE(WinOpenDisplay());
    CRecordingWindow window;
    ASSERT_TRUE(window.Create("unseen", 40, 40, false, false, 0));
    SDL_Event expose = {};
    expose.type = SDL_WINDOWEVENT;
    expose.window.event = SDL_WINDOWEVENT_EXPOSED;
    expose.window.windowID = window.GetWindowId();
    SDL_PushEvent(&expose);
    Pump();
    EXPECT_EQ(window.paints, 1u);
    EXPECT_FALSE(window.IsShown());
}

}  // namespace
