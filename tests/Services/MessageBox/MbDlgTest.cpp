// Message boxes on a virtual X server, driven by synthetic keys, mouse and
// window events from another thread once the box is up; and without a
// display, where the box reports on the standard error.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "Core/Platform/Common/Process.h"
#include "Engine/Input/Input.h"
#include "Engine/Window/Win.h"
#include "Services/MessageBox/MbDlg.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestTempFolder.h"

namespace {

constexpr unsigned URL_ID = 18;

uint32_t WaitForBox() {
    uint32_t window = 0;
    TestWaitUntil([&] { return (window = MbGetShownWindow()) != 0; }, 10000);
    return window;
}

void PushKey(uint32_t window, SDL_Scancode scancode, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

void Tap(uint32_t window, SDL_Scancode scancode) {
    PushKey(window, scancode, true);
    PushKey(window, scancode, false);
}

void Click(uint32_t window, int32_t x, int32_t y) {
    for (const bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = window;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

void CloseBox(uint32_t window) {
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// Runs the driver on its own thread while the box runs on this one.
class CDriver {
public:
    explicit CDriver(std::function<void(uint32_t)> drive)
        : m_thread([drive] {
              if (const uint32_t window = WaitForBox())
                  drive(window);
          }) {}
    ~CDriver() { m_thread.join(); }

private:
    std::thread m_thread;
};

// xdg-open in front of the system's: records the address it was given.
class CFakeOpener {
public:
    CFakeOpener() {
        const std::string script = m_folder.Path() + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> \"" << Log() << "\"\n";
        chmod(script.c_str(), 0755);
        const char* path = getenv("PATH");
        m_env.Set("PATH", (m_folder.Path() + ":" + (path ? path : "")).c_str());
    }
    std::string Log() const { return m_folder.Path() + "/opened"; }
    std::string Opened() const {
        std::string text;
        TestWaitUntil([&] {
            std::stringstream read;
            read << std::ifstream(Log()).rdbuf();
            text = read.str();
            return !text.empty();
        });
        return text;
    }

private:
    CTestTempFolder m_folder;
    CTestEnvironment m_env;
};

// Tells when a window's timer first ticks. SDL calls the watch before it
// queues the tick, so the watch queues a copy itself: once the driver knows
// of the tick, the copy is ahead of whatever the driver queues next, and the
// box handles them in that order however late each thread runs. The box
// takes the second tick as a timer would take one that came late.
class CTimerTickWatch {
public:
    explicit CTimerTickWatch(uint32_t window) : m_window(window) { SDL_AddEventWatch(&Watch, this); }
    ~CTimerTickWatch() { SDL_DelEventWatch(&Watch, this); }
    bool WaitForTick() const {
        return TestWaitUntil([&] { return m_ticked.load(); }, 20000);
    }

private:
    static int Watch(void* self, SDL_Event* event) {
        CTimerTickWatch* watch = static_cast<CTimerTickWatch*>(self);
        if (event->type < SDL_USEREVENT || event->user.windowID != watch->m_window ||
            event->user.code != static_cast<int32_t>(WM_TIMER) || watch->m_ticked.load())
            return 0;
        SDL_Event copy = *event;
        SDL_PeepEvents(&copy, 1, SDL_ADDEVENT, 0, 0);
        watch->m_ticked.store(true);
        return 0;
    }

    uint32_t m_window;
    std::atomic<bool> m_ticked{false};
};

class MbDlg : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_xvfb.Ok()); }
    CTestXvfb m_xvfb;
};

// With VL_TEST_SCREENSHOT_DIR set, the box is captured from the X server
// before it is answered, for a person to look at.
void Capture(const std::string& display, const char* name) {
    const char* folder = getenv("VL_TEST_SCREENSHOT_DIR");
    if (!folder)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string out = std::string(folder) + "/" + name;
    const char* const argv[] = {"xwd", "-root", "-display", display.c_str(), "-out", out.c_str(), nullptr};
    CProcess xwd;
    int code = 0;
    if (ProcessSpawn("xwd", argv, nullptr, 0, &xwd))
        xwd.Wait(10000, &code);
}

TEST_F(MbDlg, EnterInAFreshQuestionChoosesTheFirstButton) {
    const std::string display = m_xvfb.Display();
    CDriver driver([display](uint32_t window) {
        Capture(display, "messagebox.xwd");
        Tap(window, SDL_SCANCODE_RETURN);
    });
    EXPECT_TRUE(MbAsk(u"Vorlane 2", u"Repair the archive?", u"This takes a while.", u"Repair", u"Quit", URL_ID, 0));
}

TEST_F(MbDlg, TabThenEnterChoosesTheSecondButton) {
    CDriver driver([](uint32_t window) {
        Tap(window, SDL_SCANCODE_TAB);
        Tap(window, SDL_SCANCODE_RETURN);
    });
    EXPECT_FALSE(MbAsk(u"Vorlane 2", u"Repair the archive?", u"", u"Repair", u"Quit", URL_ID, 0));
}

TEST_F(MbDlg, ClosingTheBoxAnswersFalse) {
    CDriver driver([](uint32_t window) { CloseBox(window); });
    EXPECT_FALSE(MbAsk(u"Vorlane 2", u"Question", u"", u"Yes", u"No", URL_ID, 0));
}

TEST_F(MbDlg, TheLinkOpensTheHelpPageAndTheBoxStaysOpen) {
    CFakeOpener opener;
    std::string opened;
    CDriver driver([&opener, &opened](uint32_t window) {
        Click(window, 20, 135);
        opened = opener.Opened();
        Tap(window, SDL_SCANCODE_RETURN);
    });
    MbShow(u"Vorlane 2", u"The archive could not be opened.", u"OK", URL_ID, 0);
    EXPECT_EQ(opened.rfind("https://", 0), 0u) << opened;
}

TEST_F(MbDlg, HoveringOverTheLinkGivesItTheFocusAndEnterOpensItsPage) {
    CFakeOpener opener;
    std::string opened;
    CDriver driver([&opener, &opened](uint32_t window) {
        SDL_Event move = {};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = window;
        move.motion.x = 20;
        move.motion.y = 100;
        // The focus follows once the hover timer has ticked.
        CTimerTickWatch tick(window);
        SDL_PushEvent(&move);
        if (tick.WaitForTick()) {
            Tap(window, SDL_SCANCODE_RETURN);
            opened = opener.Opened();
        } else {
            ADD_FAILURE() << "the hover timer never ticked";
        }
        // The box is still there: its button ends it.
        Click(window, 250, 175);
    });
    EXPECT_TRUE(MbAsk(u"Vorlane 2", u"Question", u"", u"Yes", u"No", URL_ID, 0));
    EXPECT_FALSE(opened.empty());
}

TEST(MbDlgNoDisplay, TheBoxWritesToStandardErrorAndAnswersAsClosed) {
    CTestNoDisplay none;
    testing::internal::CaptureStderr();
    const bool answer = MbAsk(u"Vorlane 2", u"No display here", u"second", u"Yes", u"No", URL_ID, 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer);
    EXPECT_NE(written.find("Vorlane 2: No display here second"), std::string::npos) << written;
}

}  // namespace
