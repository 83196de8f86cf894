// The diagnostic utility's window: six rows with their state and one button
// that cancels the run, then opens the results.

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Process.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/DiagLib/Diag.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Input/Input.h"

namespace {

// OnCommand compares against this id, so commands of other controls are ignored.
constexpr uint32_t ID_BUTTON = 2;
constexpr uint32_t MSG_END = WM_APP;
constexpr uint32_t MSG_ROW = WM_APP + 1;
constexpr uint32_t MSG_STATE = WM_APP + 2;
// The window in pixels: the dialog's 190 × 100 units at 5 pixels for every
// 2 units, so that the longest label fits beside its status in the dialog font.
constexpr int32_t U(int32_t units) { return units * 5 / 2; }
constexpr uint32_t FACE = 0xFFF0F0F0;
constexpr uint32_t INK = 0xFF000000;

const char16_t s_logFileName[] = u"NetworkDiag.log";
// Atomic because it may be read from a thread other than the one running the window; 0 stands for
// no window.
std::atomic<uint32_t> s_shownWindow{0};

// What the test thread needs, handed over as one pointer. The struct and what it points to belong
// to DiagRun's caller or its stack, so DiagRun must not return before the thread has ended.
struct DiagRunArgs {
    const DiagConfig* config;
    char16_t logPath[DIAG_PATH_CHARS];
    DiagCancel* cancel;
    IDiagProgress* progress;
};

unsigned DiagThreadProc(IThread*, void* argument) {
    DiagRunArgs* args = static_cast<DiagRunArgs*>(argument);
    // The result is not needed here, since progress->OnEnd already tells how the run ended.
    DiagRunTests(*args->config, args->logPath, args->cancel, args->progress);
    return 0;
}

// Posts the run's progress to the window; the test thread never touches it.
class CWindowProgress final : public IDiagProgress {
public:
    // Only the window's id is kept, so the test thread holds no pointer to the dialog or its
    // controls.
    explicit CWindowProgress(uint32_t window) : m_window(window) {}
    void OnRow(unsigned row, bool done) override { WinPostMessage(m_window, MSG_ROW, row, done ? 1 : 0); }
    void OnEnd(bool completed) override {
        // A completed run leaves the window open in the finished state so that the results can be
        // viewed. A cancelled one closes it through MSG_END.
        if (completed)
            WinPostMessage(m_window, MSG_STATE, DIAG_STATE_FINISHED, 0);
        else
            WinPostMessage(m_window, MSG_END, 0, 0);
    }

private:
    uint32_t m_window;
};

// Stands in for the window when there is none. It has no button, so nothing needs to happen at the
// end of the run.
class CStderrProgress final : public IDiagProgress {
public:
    void OnRow(unsigned row, bool done) override {
        ConsoleLine(CONSOLE_ERROR, "%s: %s", DiagGetRowLabel(row), done ? "Complete" : "Testing...");
    }
    void OnEnd(bool) override {}
};

// The window's state machine. It starts as running; the button moves it to cancelling, and
// messages from the test thread move it to finished or end it. Control changes happen while the
// window's own messages are handled, so the controls need no lock.
class CDiagDialog : public DialogDialog {
public:
    CDiagDialog(const DiagConfig& config, DiagCancel* cancel)
        : DialogDialog(config.title.Str(), U(190), U(100), true, false, 0), m_cancel(cancel) {
        AddControls({MemNew<DialogFill>(MemCategoryGetUIAssets(), WinRect{0, 0, U(190), U(100)}, FACE)});
        for (unsigned row = 0; row < DIAG_TESTS; ++row) {
            // Rows are 10 units apart and 8 high: row 0 starts at 25 pixels and row 5 at 150, each
            // 20 pixels tall.
            const int32_t y = U(10 + 10 * static_cast<int32_t>(row));
            AddControls({
                MemNew<DialogText>(MemCategoryGetUIAssets(), WinRect{U(10), y, U(140), y + U(8)}, INK, 0u,
                                   DiagGetRowLabel(row)),
                MemNew<DialogText>(MemCategoryGetUIAssets(), WinRect{U(140), y, U(310), y + U(8)}, INK, 0u, ""),
            });
            // The status text was added after its label, so it is the last control at this moment.
            // SetStatus finds it again by this index; adding controls between the two calls would
            // break that.
            m_statusIndex[row] = CountControls() - 1;
        }
        AddControls({MemNew<DialogButton>(MemCategoryGetUIAssets(), ID_BUTTON,
                                          WinRect{U(70), U(80), U(120), U(92)}, DIALOG_FLAG_DEFAULT, 0xFFE1E1E1u,
                                          INK, "")});
        // Taken right after the button was added, while it is still the last control. SetButton
        // needs this pointer, so it can be called only from here on.
        m_button = GetControl(CountControls() - 1);
        SetButton("&Cancel", true);
    }

    int Result() const { return m_result; }
    uint32_t State() const { return m_state; }

    void OnCommand(uint32_t id) override {
        if (id == ID_BUTTON)
            Command();
    }

    bool OnMessage(uint32_t message, uint32_t wParam, uint32_t lParam) override {
        // Closing the window is the button's command: cancel, or end once done.
        if (message == WM_CLOSE) {
            // Returning true without ending keeps the window open while a cancelled run winds
            // down.
            Command();
            return true;
        }
        return Handle(message, wParam, lParam);
    }

    // The messages of the test thread, with their words.
    bool Handle(uint32_t message, uint32_t wParam, uint32_t lParam) {
        switch (message) {
            case MSG_ROW:
                // The row comes from a message and is used as an index into m_statusIndex, so
                // values out of range are dropped.
                if (wParam < DIAG_TESTS)
                    SetStatus(wParam, lParam != 0);
                return true;
            case MSG_STATE:
                SetState(wParam);
                return true;
            case MSG_END:
                // A cancelled run ends with 0, which keeps DiagRun from opening the log.
                End(0);
                return true;
            default:
                return false;
        }
    }

private:
    void SetStatus(uint32_t row, bool done) {
        const char* text = done ? "Complete" : "Testing...";
        // The length includes the terminating NUL.
        GetControl(m_statusIndex[row])->SetData(text, StrLen(text) + 1);
        SetRepaint();
    }

    void SetState(uint32_t state) {
        switch (state) {
            case DIAG_STATE_RUNNING:
                SetButton("&Cancel", true);
                break;
            case DIAG_STATE_CANCELLING:
                SetButton("Canceling", false);
                break;
            case DIAG_STATE_FINISHED:
                SetButton("&View results", true);
                break;
            default:
                // An unknown state returns before m_state is assigned, so the dialog keeps its
                // last valid state.
                ASSERT_NO_VALID_CASE(state);
                return;
        }
        m_state = state;
    }

    // The '&' of a text marks its access key and is not drawn.
    void SetButton(const char* text, bool enabled) {
        TString<char> shown;
        for (const char* p = text; *p; ++p) {
            if (*p != '&')
                shown.AppendChar(*p);
        }
        m_button->SetData(shown.Str(), shown.Length() + 1);
        m_button->SetFlags(enabled ? DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP : 0,
                           DIALOG_FLAG_BUTTON | DIALOG_FLAG_TAB_STOP);
        SetRepaint();
    }

    void Command() {
        // While cancelling, neither branch applies: further clicks or close requests do nothing
        // until the test thread reports its end. If the run had completed just before the cancel,
        // its message still moves the dialog to finished.
        if (m_state == DIAG_STATE_RUNNING) {
            m_cancel->Set();
            SetState(DIAG_STATE_CANCELLING);
        } else if (m_state == DIAG_STATE_FINISHED) {
            End(1);
        }
    }

    void End(int result) {
        // The result is stored before the dialog is marked done, as DiagRun reads it once its loop
        // sees IsDone.
        m_result = result;
        SetDone();
    }

    DiagCancel* m_cancel;
    DialogControl* m_button = nullptr;
    unsigned m_statusIndex[DIAG_TESTS] = {};
    uint32_t m_state = DIAG_STATE_RUNNING;
    int m_result = 0;
};

void OpenLog(const char16_t* logPath) {
    TString<char> path;
    path.AssignToUtf8(logPath);
    // The path is a single argument of its own, so spaces in it need no quoting.
    const char* const argv[] = {"xdg-open", path.Str(), nullptr};
    ProcessSpawnDetached("xdg-open", argv);
}

}  // namespace

const char16_t* DiagGetLogFileName() { return s_logFileName; }

uint32_t DiagGetShownWindow() { return s_shownWindow.load(std::memory_order_acquire); }

int DiagRun(const DiagConfig& config, const char16_t* logPath) {
    DiagCancel cancel;
    DiagRunArgs args = {&config, {}, &cancel, nullptr};
    StrCopy(args.logPath, logPath, DIAG_PATH_CHARS);
    // Without a display the tests run on the calling thread and the result is 0, so no log is
    // opened.
    if (!WinHasDisplay()) {
        CStderrProgress progress;
        args.progress = &progress;
        DiagThreadProc(nullptr, &args);
        return 0;
    }
    int result = 0;
    {
        CDiagDialog dialog(config, &cancel);
        // A dialog that failed to open is treated like a missing display.
        if (!dialog.IsOpen()) {
            CStderrProgress progress;
            args.progress = &progress;
            DiagThreadProc(nullptr, &args);
            return 0;
        }
        CWindowProgress progress(dialog.GetWindowId());
        args.progress = &progress;
        CThread* thread = nullptr;
        // If no thread starts, the tests run here to their end before the message loop begins; the
        // messages they posted are handled by the loop afterwards.
        if (!ThreadCreate(&DiagThreadProc, &args, u"Diag", &thread))
            DiagThreadProc(nullptr, &args);
        s_shownWindow.store(dialog.GetWindowId(), std::memory_order_release);
        // Runs until the dialog is done or the pump reports that there is nothing more to handle;
        // in the second case the result stays 0.
        while (!dialog.IsDone() && WinPumpMessage(true)) {
        }
        s_shownWindow.store(0, std::memory_order_release);
        // The window is going: the run stops and its thread ends first.
        cancel.Set();
        // The thread uses cancel, args and progress, all on this stack, so it must have ended
        // before any of them goes.
        if (thread) {
            thread->StopAndWait();
            thread->Release();
        }
        // Read inside the block, before the dialog is destroyed.
        result = dialog.Result();
    }
    // By now the test thread has ended, so the log is no longer being written when the viewer
    // opens it.
    if (result >= 1)
        OpenLog(logPath);
    return result;
}
