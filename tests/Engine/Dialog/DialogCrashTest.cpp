// The crash dialog on the dialog framework under a virtual X server: typed
// notes, the details, the send with its message box and the close box reach
// the dialog's rules; without a display nothing is shown.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Engine/Dialog/Dialog.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxDialog.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestPlatform.h"

namespace {

// Queued SDL events drive the crash dialog from a second thread while CrashDialogRunSdl holds the
// test's thread; afterwards the dialog object is asked for its notes, size and result. This fake
// sender takes the place of the real one and records how often a send was started and with which
// notes. The helpers wait for a window and then address their events to its id, so the window has
// to be shown before any input is queued.
class CFakeSender final : public ICrashSender {
public:
    void Start(const char* notes, bool) override {
        ++starts;
        sentNotes = notes;
    }
    // With 0 from the first poll on, a started send goes straight on to its message box.
    int Poll() override { return 0; }
    void Cancel() override {}
    int starts = 0;
    std::string sentNotes;
};

// The id passed as other is skipped: a message box is recognised by the current window no longer
// being the dialog. The result is 0 when none shows within 10 seconds.
uint32_t WaitForWindow(uint32_t other = 0) {
    uint32_t window = 0;
    const bool shown = TestWaitUntil([&] { return (window = DialogGetCrashWindow()) && window != other; }, 10000);
    return shown ? window : 0;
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

void Type(uint32_t window, const char* text) {
    SDL_Event event = {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = window;
    // The event starts zeroed and its last byte is left alone, so a text too long for the field is
    // cut but still terminated.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

// A queued key event produces no text input of its own, which is why letters go through Type and
// only control keys come here.
void Key(uint32_t window, SDL_Scancode scancode) {
    for (const bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = window;
        event.key.keysym.scancode = scancode;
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

class DialogCrash : public testing::Test {
protected:
    DialogCrash() {
        for (unsigned i = 0; i < CRASH_DIALOG_TEXTS; ++i)
            m_texts[i] = CrashGetDialogText(i);
        // The front end is a process-wide setting; the destructor takes it back so that later
        // tests do not inherit it.
        CrashSetDialogFrontEnd(DialogGetCrashFrontEnd());
    }
    ~DialogCrash() override { CrashSetDialogFrontEnd(nullptr); }
    const char* m_texts[CRASH_DIALOG_TEXTS];
    CFakeSender m_sender;
};

TEST_F(DialogCrash, NotesDetailsAndTheCloseBoxReachTheRules) {
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    CCrashDialog dialog(m_texts, "Vorlane 2", "report line 1\nreport line 2", &m_sender);
    std::thread driver([] {
        const uint32_t window = WaitForWindow();
        // The click gives the notes the focus, so the text and the backspace land there: "it
        // broke" loses its last letter.
        Click(window, 40, 180);  // into the notes
        Type(window, "it broke");
        Key(window, SDL_SCANCODE_BACKSPACE);
        Click(window, 30, 110);  // "Show details"
        CloseBox(window);  // handled after the click: the queue keeps their order
    });
    EXPECT_TRUE(CrashDialogRunSdl(&dialog));
    driver.join();
    EXPECT_STREQ(dialog.GetNotes(), "it brok");
    EXPECT_TRUE(dialog.Find(CRASH_ID_DETAILS)->visible);
    // Opening the details makes the dialog taller than its starting height.
    EXPECT_GT(dialog.GetHeight(), CRASH_DIALOG_HEIGHT);
    EXPECT_TRUE(dialog.HasEnded());
    EXPECT_EQ(dialog.GetResult(), 0);
    // Closing ends the dialog with result 0 and sends nothing, even though notes were typed.
    EXPECT_EQ(m_sender.starts, 0);
}

TEST_F(DialogCrash, SendingShowsItsMessageBoxAndEndsTheDialog) {
    CTestXvfb xvfb;
    ASSERT_TRUE(xvfb.Ok());
    CCrashDialog dialog(m_texts, "Vorlane 2", "report", &m_sender);
    std::thread driver([] {
        const uint32_t window = WaitForWindow();
        Click(window, 430, 110);  // "Send"
        // Passing the dialog's own id makes this wait for the message box, which Return then
        // dismisses; only after that can the run end.
        const uint32_t box = WaitForWindow(window);
        Key(box, SDL_SCANCODE_RETURN);
    });
    EXPECT_TRUE(CrashDialogRunSdl(&dialog));
    driver.join();
    EXPECT_EQ(m_sender.starts, 1);
    EXPECT_TRUE(dialog.HasEnded());
}

// Both calls must return false at once, as no window could ever be closed to end them.
TEST_F(DialogCrash, WithoutADisplayNothingIsShown) {
    CTestNoDisplay none;
    CCrashDialog dialog(m_texts, "Vorlane 2", "report", &m_sender);
    EXPECT_FALSE(CrashDialogRunSdl(&dialog));
    EXPECT_FALSE(CrashMessageBoxSdl("", "notice"));
}

}  // namespace
