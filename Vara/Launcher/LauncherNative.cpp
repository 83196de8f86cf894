// The native launcher window on the owner-drawn dialogs.

#include "Vara/Launcher/LauncherNative.h"

#include <cstring>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Event/Evt.h"
#include "Engine/Input/Input.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Crypt/CptCbc.h"
#include "Vara/Login/LoginPortal.h"
#include "Vara/Login/LoginRemember.h"

namespace {

// Plays the part of the launcher's page with one owner-drawn dialog. Events come down by name into
// CLauncherNativeView::RaiseEvent, which reads their properties and changes the CLauncherWindow;
// presses go up through OnCommand and Call into CLauncher::OnPageCall, under the handler names a
// page would use. Start must succeed first, as events and status lines are dropped without a
// window, and Pump must run regularly to take input and repaint. The window keeps the panel text,
// the patch counts and the auto-login step between events, and presses Play itself when an
// automatic login and the patch have both finished.
constexpr uint32_t BACKGROUND = 0xFF1E2328u;
constexpr uint32_t PANEL = 0xFF2C333Cu;
constexpr uint32_t TEXT = 0xFFE8E8E8u;
constexpr uint32_t STATUS_COLOUR = 0xFF8C8C8Cu;
constexpr uint32_t FACE = 0xFF3F6E9Eu;
constexpr uint32_t FIELD = 0xFFF4F4F4u;
constexpr uint32_t FIELD_TEXT = 0xFF101010u;
constexpr uint32_t PROGRESS = 0xFF5FA8D3u;
constexpr uint32_t PROGRESS_TRACK = 0xFF3A424Cu;
// Counts the terminator too, so a field holds at most 127 characters.
constexpr unsigned FIELD_CHARS = 128;
constexpr unsigned PANEL_CHARS = 512;

// The launch's frames wait on the window's events: an idle launcher sleeps
// until the player does something or the next frame is due.
void WaitForWindowEvent(uint32_t milliseconds) { InputWaitMessage(milliseconds); }

template <class T, class... A>
T* Make(A&&... args) {
    // Passes each argument on as it came, moving temporaries and keeping references. What is made
    // here comes from MemNew, so the window is given back with MemDelete.
    return MemNew<T>(MemCategoryGetUI(), static_cast<A&&>(args)...);
}

// Null is read as an empty text, and bytes is the full size of the output buffer.
void ToUtf8(const char16_t* text, char* out, unsigned bytes) { StrConvertWideToUtf8(out, text ? text : u"", bytes); }

// A byte count as a player reads it: bytes, then KiB and MiB with one decimal.
void FormatBytes(char* out, unsigned chars, double bytes) {
    // 1023 gives "1023 bytes", 1536 gives "1.5 KiB" and 5242880 gives "5.0 MiB".
    if (bytes < 1024.0)
        StrPrintf(out, chars, "%u bytes", static_cast<unsigned>(bytes));
    else if (bytes < 1048576.0)
        StrPrintf(out, chars, "%.1f KiB", bytes / 1024.0);
    else
        StrPrintf(out, chars, "%.1f MiB", bytes / 1048576.0);
}

// What the patch has left, in the panel: the files the game needs before it
// can be played, the files that come after them for the whole game, and
// what arrived so far.
void FormatPatchDetails(char* out, unsigned chars, uint32_t files, uint32_t allFiles, double bytes) {
    // With 3 files needed, 10 in all and 1536 bytes, the lines read "3 files needed to play", "7
    // more for the whole game" and "1.5 KiB received". With no file needed, the first line keeps
    // this text.
    char needed[64] = "All files to play are here.";
    if (files)
        StrPrintf(needed, sizeof needed, "%u %s needed to play", files, files == 1 ? "file" : "files");
    // The test keeps the unsigned subtraction from wrapping to a huge number when the total is not
    // above the needed count.
    const uint32_t later = allFiles > files ? allFiles - files : 0;
    // Carries its own leading line break, so leaving it empty does not leave a blank line in the
    // panel.
    char laterLine[64] = "";
    if (later)
        StrPrintf(laterLine, sizeof laterLine, "\n%u more for the whole game", later);
    char received[32];
    FormatBytes(received, sizeof received, bytes);
    StrPrintf(out, chars, "%s%s\n%s received", needed, laterLine, received);
}

// What the check of the game data found, in the player's words; fetched:
// the patch that fetches damaged files again is over.
void FormatDamaged(char* out, unsigned chars, uint32_t count, bool repairing, bool fetched) {
    // Fetched matters only when files are being repaired. Two files give "The check found 2
    // damaged files; they are fetched again.", and "they were" once the patch is over.
    if (!count)
        StrPrintf(out, chars, "The check found no damaged files.");
    else if (!repairing)
        StrPrintf(out, chars, "The check found %u damaged %s, kept as %s (not repaired).", count,
                  count == 1 ? "file" : "files", count == 1 ? "it is" : "they are");
    else
        StrPrintf(out, chars, "The check found %u damaged %s; %s fetched again.", count,
                  count == 1 ? "file" : "files",
                  count == 1 ? (fetched ? "it was" : "it is") : (fetched ? "they were" : "they are"));
}

// A one-line text field; a password field draws one '*' per character. The
// text is kept in UTF-16 and wiped when it changes hands.
class CLauncherField final : public DialogControl {
public:
    CLauncherField(uint32_t id, const WinRect& rect, bool masked)
        : DialogControl(id, rect, DIALOG_FLAG_TAB_STOP), m_masked(masked) {}
    // Wipes the text, so a typed password does not stay behind in freed memory.
    ~CLauncherField() override { Clear(); }

    void Draw(DialogPaint& paint) override {
        paint.dialog->BlendRect(paint, m_rect, FIELD);
        const bool focused = m_flags & DIALOG_FLAG_FOCUS;
        // A UTF-16 unit needs at most three bytes in UTF-8. The two extra bytes are for the
        // terminator and the focus mark.
        char shown[FIELD_CHARS * 3 + 2];
        if (m_masked) {
            unsigned i = 0;
            for (; i < m_length && i < FIELD_CHARS; ++i)
                shown[i] = '*';
            shown[i] = 0;
        } else {
            // One byte less than the buffer is offered, which keeps room for the "|" appended
            // below.
            ToUtf8(m_text, shown, sizeof shown - 1);
        }
        // The mark stands in for a caret. It always comes last, as the field adds and removes
        // characters only at its end.
        if (focused)
            std::strcat(shown, "|");
        const WinRect inner{m_rect.left + 6, m_rect.top, m_rect.right - 6, m_rect.bottom};
        paint.dialog->DrawTextFormat(paint, FIELD_TEXT, inner, DIALOG_TEXT_VCENTER, shown);
    }
    void Type(char16_t ch) {
        // The last element is never written, so it stays zero and ends the text. A character typed
        // into a full field is dropped.
        if (m_length + 1 < FIELD_CHARS)
            m_text[m_length++] = ch;
    }
    void Erase() {
        // The removed character is overwritten as well as uncounted, which both ends the text
        // there and keeps it from lingering.
        if (m_length)
            m_text[--m_length] = 0;
    }
    void Set(const char16_t* text) {
        // The old text is wiped first, so that a shorter new one leaves nothing of it behind. For
        // the same reason the argument must not point into this field's own buffer.
        Clear();
        StrCopy(m_text, text ? text : u"", FIELD_CHARS);
        m_length = StrLen(m_text);
    }
    const char16_t* Text() const { return m_text; }
    void Clear() {
        CryptWipe(m_text, sizeof m_text);
        m_length = 0;
    }

private:
    // Everything from m_length on is kept zero. Type relies on this, as it writes no terminator.
    char16_t m_text[FIELD_CHARS] = {};
    unsigned m_length = 0;
    bool m_masked;
};

}  // namespace

class CLauncherWindow final : public DialogDialog {
public:
    // The controls that later methods read or change by pointer are made first and kept as
    // members; the remaining ones are built inside the list. The check boxes start empty and get
    // their saved state from the setPreferences event.
    explicit CLauncherWindow(CLauncher* launcher)
        : DialogDialog("Vorlane 2", LAUNCHER_WINDOW_WIDTH, LAUNCHER_WINDOW_HEIGHT, false, false, 0),
          m_launcher(launcher) {
        m_account = Make<CLauncherField>(LAUNCHER_ID_ACCOUNT, WinRect{40, 120, 320, 148}, false);
        m_password = Make<CLauncherField>(LAUNCHER_ID_PASSWORD, WinRect{40, 180, 320, 208}, true);
        m_stage = Make<DialogText>(WinRect{372, 92, 600, 116}, TEXT, DIALOG_TEXT_BOLD, "");
        m_panel = Make<DialogText>(WinRect{372, 122, 600, 322}, TEXT, DIALOG_TEXT_WRAP, "");
        m_progress = Make<DialogProgress>(WinRect{40, 380, 612, 390}, PROGRESS, 0u);
        m_status = Make<DialogText>(WinRect{40, 392, 612, 414}, STATUS_COLOUR, 0u, "");
        AddControls({
            Make<DialogFill>(WinRect{0, 0, LAUNCHER_WINDOW_WIDTH, LAUNCHER_WINDOW_HEIGHT}, BACKGROUND),
            Make<DialogText>(WinRect{40, 24, 600, 64}, TEXT, DIALOG_TEXT_LARGEST | DIALOG_TEXT_BOLD, "Vorlane 2"),
            Make<DialogFill>(WinRect{360, 84, 612, 330}, PANEL),
            Make<DialogText>(WinRect{40, 96, 320, 118}, TEXT, 0u, "Account"),
            m_account,
            Make<DialogText>(WinRect{40, 156, 320, 178}, TEXT, 0u, "Password"),
            m_password,
            Make<DialogButton>(uint32_t{LAUNCHER_ID_REMEMBER_NAME}, WinRect{40, 220, 320, 244}, 0u, PANEL, TEXT,
                               "[ ] Remember account"),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_REMEMBER_PASSWORD}, WinRect{40, 250, 320, 274}, 0u, PANEL, TEXT,
                               "[ ] Remember password"),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_LANGUAGE}, WinRect{40, 280, 320, 304}, 0u, PANEL, TEXT,
                               "Language: English"),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_LOGIN}, WinRect{40, 314, 180, 344}, DIALOG_FLAG_DEFAULT, FACE, TEXT,
                               "Log in"),
            m_stage,
            m_panel,
            Make<DialogButton>(uint32_t{LAUNCHER_ID_PLAY}, WinRect{372, 340, 480, 372}, 0u, FACE, TEXT, "Play"),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_CLOSE}, WinRect{500, 340, 612, 372}, 0u, PANEL, TEXT, "Close"),
            // The bar's track shows from the first frame, before anything is fetched.
            Make<DialogFill>(WinRect{40, 380, 612, 390}, PROGRESS_TRACK),
            m_progress,
            m_status,
        });
    }

    bool IsClosed() const { return m_closed; }
    const char* GetStatus() const { return m_status->GetText(); }
    const char* GetPanel() const { return m_panel->GetText(); }
    void SetStatus(const char* text) {
        // The control takes its text as bytes with the terminator included, hence the added one.
        m_status->SetData(text, static_cast<uint32_t>(std::strlen(text) + 1));
        SetRepaint();
    }
    // The panel's heading and text: the patch's stage and what it has left,
    // with what the check of the game data found below, until the agreement
    // takes the panel.
    void SetPanel(const char* stage, const char* text) {
        // Once the agreement is up, both heading and text are dropped here, so that patch progress
        // cannot replace what the player is reading.
        if (m_acceptShown)
            return;
        // A null heading leaves the current one standing; ShowPatch uses this to change only the
        // text.
        if (stage)
            m_stage->SetData(stage, static_cast<uint32_t>(std::strlen(stage) + 1));
        // Stored apart from the check's line, so that ShowPanel can put the two together again
        // whenever either changes.
        StrCopy(m_panelBody, text, PANEL_CHARS);
        ShowPanel();
    }
    void SetDamaged(uint32_t count, bool repairing) {
        // Recorded even while the agreement holds the panel; only the drawing is held back.
        m_checked = true;
        m_damaged = count;
        m_repairing = repairing;
        if (!m_acceptShown)
            ShowPanel();
    }
    void SetAgreement(const char* text) {
        m_stage->SetData("User agreement", sizeof "User agreement");
        m_panel->SetData(text, static_cast<uint32_t>(std::strlen(text) + 1));
        // A second agreement event replaces the text but must not add a second button.
        if (!m_acceptShown) {
            AddControls({Make<DialogButton>(uint32_t{LAUNCHER_ID_ACCEPT}, WinRect{372, 300, 600, 330},
                                            DIALOG_FLAG_DEFAULT, FACE, TEXT, "Accept and play")});
            m_acceptShown = true;
        }
        SetRepaint();
    }
    void SetProgressValue(uint32_t value) {
        // The progress control takes its value as four raw bytes in the machine's own order.
        uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        m_progress->SetData(bytes, sizeof bytes);
        SetRepaint();
    }
    // A stage of the launch began; the content stage's panel shows from the
    // window's first frame.
    void BeginStage(int32_t state) {
        // Only the launcher state is the content stage; any other state makes ShowPatch ignore
        // progress. Clearing m_counted and m_maxFiles makes the new stage measure its bar from its
        // own first count.
        m_patching = state == LAUNCHER_STATE_LAUNCHER;
        m_counted = false;
        m_maxFiles = 0;
        if (m_patching)
            SetPanel("Preparing the game data", "Counting the files to fetch...");
    }
    // The patch's progress: files left before the game can be played, files
    // left in all, bytes received. The same numbers each frame change nothing.
    void ShowPatch(double files, double allFiles, double bytes) {
        // Nothing is counted while the content lists are read.
        if (!m_patching || (!m_counted && files <= 0 && bytes <= 0))
            return;
        // From here on a count of zero is taken as real. Before it, zero files and zero bytes mean
        // that the lists are still being read, and showing them would claim that everything is
        // here.
        m_counted = true;
        const uint32_t left = ToCount(files);
        const uint32_t all = ToCount(allFiles);
        if (left == m_shownFiles && all == m_shownAll && bytes == m_shownBytes)
            return;
        m_shownFiles = left;
        m_shownAll = all;
        m_shownBytes = bytes;
        // The highest count seen stands for the whole job. If more files turn up, the whole grows
        // and the bar falls back: from 100 down to 40 it shows 60 percent, and a rise to 120
        // starts it at zero again.
        m_maxFiles = left > m_maxFiles ? left : m_maxFiles;
        char text[PANEL_CHARS];
        FormatPatchDetails(text, sizeof text, left, all, bytes);
        SetPanel(nullptr, text);
        // With 200 as the highest count and 50 left, 150 of 200 gives three quarters of
        // DIALOG_PROGRESS_FULL. The product is taken in 64 bits, since a large count times the
        // full scale may not fit in 32, and a highest count of zero avoids the division.
        SetProgressValue(m_maxFiles ? static_cast<uint32_t>(uint64_t{m_maxFiles - left} * DIALOG_PROGRESS_FULL /
                                                            m_maxFiles)
                                    : 0);
    }
    void PatchComplete() {
        m_patching = false;
        // Set before SetPanel, because ShowPanel passes it on and the line on damaged files then
        // says that they were fetched.
        m_patchDone = true;
        char received[32];
        FormatBytes(received, sizeof received, m_shownBytes);
        char text[PANEL_CHARS];
        StrPrintf(text, sizeof text, "All files to play are here.\n%s received", received);
        SetPanel("Ready to play", text);
        SetProgressValue(DIALOG_PROGRESS_FULL);
        // The login may have finished first; in that case this is the call that presses Play.
        AutoPlay();
    }
    // -autologin: with an account and a password remembered, the window
    // presses Log in itself (once, as it opens), and Play as soon as that
    // login is done and the files to play are here.
    void AutoLogin() {
        if (m_autoLogin != AUTO_LOGIN_UNTRIED)
            return;
        // Marked as tried before the tests, so a missing account or password ends the matter and
        // later preferences events do not start it again.
        m_autoLogin = AUTO_LOGIN_OFF;
        if (!m_rememberPassword || !m_account->Text()[0] || !(LoginRememberHasToken() || LoginRememberHasPassword()))
            return;
        // Set before the command, since the login's result may come back while the command still
        // runs and AutoLoginEnded only listens in this step.
        m_autoLogin = AUTO_LOGIN_BUSY;
        OnCommand(LAUNCHER_ID_LOGIN);
    }
    void AutoLoginEnded(bool loggedIn) {
        // A login the player started by hand leaves the step alone, so its result never presses
        // Play.
        if (m_autoLogin != AUTO_LOGIN_BUSY)
            return;
        m_autoLogin = loggedIn ? AUTO_LOGIN_DONE : AUTO_LOGIN_OFF;
        AutoPlay();
    }
    void SetAccount(const char16_t* name) {
        m_account->Set(name);
        SetRepaint();
    }
    // Changes only what the window shows and remembers. It does not call the launcher, so
    // preferences coming from there are not reported back. Any id other than the account box is
    // taken for the password box.
    void SetToggle(uint32_t id, bool on) {
        (id == LAUNCHER_ID_REMEMBER_NAME ? m_rememberName : m_rememberPassword) = on;
        const char* text = id == LAUNCHER_ID_REMEMBER_NAME ? (on ? "[x] Remember account" : "[ ] Remember account")
                                                           : (on ? "[x] Remember password" : "[ ] Remember password");
        SetControlText(id, text);
        SetRepaint();
    }
    // Fills the two fields as the player types them (tests and scripted runs).
    void Type(uint32_t id, const char16_t* text) {
        CLauncherField* field = id == LAUNCHER_ID_ACCOUNT ? m_account : m_password;
        for (; *text; ++text)
            field->Type(*text);
        SetRepaint();
    }
    const char* LastCommandName() const { return m_lastCommand; }

    void OnEvent(const OsMsg* msg) override {
        if (msg->kind == OS_MSG_CLOSE) {
            // The window only notes the request. Pump then answers false, and
            // CLauncher::SetProgress passes the close on to the launch flow.
            m_closed = true;
            return;
        }
        // The focus moves first, and the message still goes on to the dialog below so that buttons
        // get their press.
        if (msg->kind == OS_MSG_MOUSE_DOWN)
            FocusFieldAt(msg->x, msg->y);
        CLauncherField* field = FocusedField();
        // Characters and backspace stop here while a field has the focus. Other keys pass to the
        // dialog.
        if (field && msg->kind == OS_MSG_CHAR) {
            field->Type(static_cast<char16_t>(msg->a));
            SetRepaint();
            return;
        }
        if (field && msg->kind == OS_MSG_KEY_DOWN && msg->a == INPUT_KEY_BACKSPACE) {
            field->Erase();
            SetRepaint();
            return;
        }
        DialogDialog::OnEvent(msg);
    }

    void OnCommand(uint32_t id) override {
        switch (id) {
        case LAUNCHER_ID_LOGIN: {
            TRef<TwWebObject> args = TwWebNewObject();
            args->SetString(u"name", m_account->Text());
            args->SetString(u"password", m_password->Text());
            Call("login", args);
            // The password leaves the field once handed over.
            m_password->Clear();
            SetRepaint();
            break;
        }
        case LAUNCHER_ID_PLAY:
            Call("play", TwWebNewObject());
            break;
        case LAUNCHER_ID_CLOSE:
            Call("close", TwWebNewObject());
            break;
        case LAUNCHER_ID_ACCEPT: {
            TRef<TwWebObject> args = TwWebNewObject();
            // The window has no control for this choice, so it is sent as false.
            args->SetBool(u"marketing", false);
            Call("acceptEula", args);
            break;
        }
        case LAUNCHER_ID_REMEMBER_NAME:
        case LAUNCHER_ID_REMEMBER_PASSWORD: {
            // The new value is the opposite of the shown one. The box is redrawn first, then the
            // launcher is told under the handler name that belongs to it.
            const bool on = !(id == LAUNCHER_ID_REMEMBER_NAME ? m_rememberName : m_rememberPassword);
            SetToggle(id, on);
            TRef<TwWebObject> args = TwWebNewObject();
            args->SetBool(u"remembered", on);
            Call(id == LAUNCHER_ID_REMEMBER_NAME ? "rememberEmail" : "rememberPass", args);
            break;
        }
        case LAUNCHER_ID_LANGUAGE: {
            // One button steps through the languages in index order and returns to 0 after the
            // last.
            m_language = (m_language + 1) % LANGUAGES;
            char text[64];
            char name[32];
            ToUtf8(LanguageGetName(m_language), name, sizeof name);
            StrPrintf(text, sizeof text, "Language: %s", name);
            SetControlText(LAUNCHER_ID_LANGUAGE, text);
            TRef<TwWebObject> args = TwWebNewObject();
            args->SetString(u"language", LanguageGetName(m_language));
            Call("setLanguage", args);
            break;
        }
        default:
            break;
        }
    }

private:
    void ShowPanel() {
        // Room for a full body, the blank line and the check's sentence, which is short.
        char text[PANEL_CHARS * 2];
        if (m_checked) {
            char damaged[PANEL_CHARS];
            FormatDamaged(damaged, sizeof damaged, m_damaged, m_repairing, m_patchDone);
            // With an empty body the blank line is left out, so the check's sentence starts at the
            // top of the panel.
            StrPrintf(text, sizeof text, m_panelBody[0] ? "%s\n\n%s" : "%s%s", m_panelBody, damaged);
        } else {
            StrCopy(text, m_panelBody, sizeof text);
        }
        m_panel->SetData(text, static_cast<uint32_t>(std::strlen(text) + 1));
        SetRepaint();
    }
    static uint32_t ToCount(double value) {
        // Counts arrive as doubles: -1 becomes 0 and 5000000000 becomes 4000000000, which still
        // fits in 32 bits. The limits come before the cast, as converting a value out of range is
        // undefined.
        return value <= 0 ? 0 : value >= 4e9 ? 4000000000u : static_cast<uint32_t>(value);
    }
    // A press on a field gives it the keyboard focus.
    void FocusFieldAt(int32_t x, int32_t y) {
        DialogControl* hit = HitTest(x, y);
        // A press anywhere else leaves the focus where it was.
        if (hit != m_account && hit != m_password)
            return;
        // Every control loses the focus flag before one gets it, as FocusedField expects a single
        // holder.
        for (unsigned i = 0; i < CountControls(); ++i)
            GetControl(i)->SetFlags(0, DIALOG_FLAG_FOCUS);
        hit->SetFlags(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
        SetRepaint();
    }
    CLauncherField* FocusedField() {
        DialogControl* focus = FindControl(DIALOG_FLAG_FOCUS, DIALOG_FLAG_FOCUS);
        if (focus == m_account)
            return m_account;
        if (focus == m_password)
            return m_password;
        // Nothing or another control has the focus; OnEvent then leaves typing to the dialog.
        return nullptr;
    }
    void Call(const char* handler, TRef<TwWebObject> object) {
        // Noted before the launcher is looked at, so a window without one still tells through
        // LastCommandName what was pressed. Only the pointer is kept, so handler names must be
        // literals or live as long as the window.
        m_lastCommand = handler;
        if (!m_launcher)
            return;
        // A handler expects an argument list with one property object in it, as a page would send,
        // even when the object is empty.
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(object.Get(), TW_WEB_END);
        char16_t error[LAUNCHER_ERROR_CHARS];
        m_launcher->OnPageCall(handler, args.Get(), error, LAUNCHER_ERROR_CHARS);
    }

    void AutoPlay() {
        // Called both when the login ends and when the patch is done; whichever comes second finds
        // the two conditions met.
        if (m_autoLogin != AUTO_LOGIN_DONE || !m_patchDone)
            return;
        // Turned off before the command, so Play is pressed at most once for an automatic login.
        m_autoLogin = AUTO_LOGIN_OFF;
        OnCommand(LAUNCHER_ID_PLAY);
    }

    // UNTRIED goes to BUSY when the window presses Log in, or to OFF when something is missing.
    // BUSY goes to DONE on success and to OFF on an error, a cancel or a logout. DONE waits for
    // the patch, then Play turns it OFF, where it stays.
    enum AutoLoginState { AUTO_LOGIN_UNTRIED, AUTO_LOGIN_BUSY, AUTO_LOGIN_DONE, AUTO_LOGIN_OFF };

    CLauncher* m_launcher;
    CLauncherField* m_account;
    CLauncherField* m_password;
    DialogText* m_stage;
    DialogText* m_panel;
    DialogProgress* m_progress;
    DialogText* m_status;
    const char* m_lastCommand = "";
    int m_language = 0;
    // The content stage's progress as last shown.
    bool m_patching = false;
    bool m_counted = false;
    uint32_t m_maxFiles = 0;
    uint32_t m_shownFiles = 0;
    uint32_t m_shownAll = 0;
    // Also read by PatchComplete for the final amount, so it must outlast the stage.
    double m_shownBytes = 0;
    bool m_rememberName = false;
    bool m_rememberPassword = false;
    bool m_acceptShown = false;
    bool m_closed = false;
    // The panel's text without the check's line, and what the check found.
    char m_panelBody[PANEL_CHARS] = "";
    bool m_checked = false;
    bool m_repairing = false;
    bool m_patchDone = false;
    uint32_t m_damaged = 0;
    AutoLoginState m_autoLogin = AUTO_LOGIN_UNTRIED;
};

CLauncherNativeView::~CLauncherNativeView() {
    // The frame waiter is installed only once a window has opened, so it is removed only then,
    // before that window goes.
    if (m_window)
        EvtSetFrameWaiter(nullptr);
    MemDelete(m_window);
}

DialogDialog* CLauncherNativeView::GetDialog() const { return m_window; }

bool CLauncherNativeView::IsShown() const { return m_window && m_window->IsShown(); }

const char* CLauncherNativeView::GetStatusText() const { return m_window ? m_window->GetStatus() : ""; }

const char* CLauncherNativeView::GetPanelText() const { return m_window ? m_window->GetPanel() : ""; }

bool CLauncherNativeView::Start() {
    if (m_window)
        return true;
    // Without a display no window is tried; CLauncher::StartPage takes the false answer as a
    // disabled page.
    if (!WinHasDisplay())
        return false;
    m_window = Make<CLauncherWindow>(m_launcher);
    if (!m_window->IsOpen()) {
        // A window that did not open is removed and the pointer cleared, because the other methods
        // take a set pointer as a working window and a later Start would otherwise report success.
        MemDelete(m_window);
        m_window = nullptr;
        return false;
    }
    EvtSetFrameWaiter(&WaitForWindowEvent);
    // The page is ready as soon as the window is.
    if (m_launcher) {
        // This has to follow the assignment of m_window: events the launcher raises during the
        // call come straight back into RaiseEvent, which drops them without a window.
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(TwWebNewObject().Get(), TW_WEB_END);
        char16_t error[LAUNCHER_ERROR_CHARS];
        m_launcher->OnPageCall("browserReady", args.Get(), error, LAUNCHER_ERROR_CHARS);
    }
    return true;
}

// Names without a branch here are passed over. Properties are read with a default in place, so an
// event that lacks one still gives a defined result.
void CLauncherNativeView::RaiseEvent(const char* name, TwWebObject* args) {
    if (!m_window)
        return;
    char text[512];
    TString<char16_t> value;
    if (!std::strcmp(name, "beginDownloading")) {
        // A missing state stays -1, which matches no stage, so BeginStage turns the patch display
        // off.
        int32_t state = -1;
        if (args)
            args->GetInt(u"state", &state);
        m_window->BeginStage(state);
    } else if (!std::strcmp(name, "setProgress")) {
        double files = 0;
        double optimal = 0;
        double bytes = 0;
        // Both counts are needed to describe what is left; the byte count may be missing and then
        // reads as 0.
        if (args && args->GetDouble(u"files", &files) && args->GetDouble(u"optimalFiles", &optimal)) {
            args->GetDouble(u"bytes", &bytes);
            m_window->ShowPatch(files, optimal, bytes);
        }
    } else if (!std::strcmp(name, "downloadComplete")) {
        m_window->PatchComplete();
    } else if (!std::strcmp(name, "damagedFiles")) {
        double count = 0;
        bool repairing = false;
        if (args && args->GetDouble(u"count", &count)) {
            args->GetBool(u"repairing", &repairing);
            // A count that is not above zero or is too large for 32 bits becomes 0, which keeps
            // the cast defined.
            m_window->SetDamaged(count > 0 && count < 4e9 ? static_cast<uint32_t>(count) : 0, repairing);
        }
    } else if (!std::strcmp(name, "loginBegin")) {
        m_window->SetStatus("Logging in...");
    } else if (!std::strcmp(name, "loginSuccess")) {
        char display[128] = "";
        if (args && args->GetString(u"DisplayName", &value))
            ToUtf8(value.Str(), display, sizeof display);
        StrPrintf(text, sizeof text, "Logged in as %s. Press Play.", display);
        m_window->SetStatus(text);
        m_window->AutoLoginEnded(true);
    } else if (!std::strcmp(name, "loginError") || !std::strcmp(name, "connError")) {
        int32_t error = 0;
        if (args)
            args->GetInt(u"error", &error);
        char words[256];
        const bool play = !std::strcmp(name, "connError");
        LoginFormatError(static_cast<uint32_t>(error), play, words, sizeof words);
        // A login error puts the words after "Login failed: ", while a connection error lets them
        // open the sentence. That is why the first letter is raised below, and only when it is a
        // plain a to z: "server closed" would show as "Server closed."
        StrPrintf(text, sizeof text, play ? "%s." : "Login failed: %s.", words);
        if (play)
            text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
        m_window->SetStatus(text);
        // A connection error ends a running automatic login too, so Play is not pressed after it.
        m_window->AutoLoginEnded(false);
    } else if (!std::strcmp(name, "loginCancel") || !std::strcmp(name, "logoutComplete")) {
        m_window->SetStatus("Logged out.");
        m_window->AutoLoginEnded(false);
    } else if (!std::strcmp(name, "showEula")) {
        // The panel gets at most 4095 bytes of the agreement and the terminator.
        char agreement[4096] = "";
        if (args && args->GetString(u"text", &value))
            ToUtf8(value.Str(), agreement, sizeof agreement);
        m_window->SetAgreement(agreement);
        m_window->SetStatus("Read the user agreement, then accept it to play.");
    } else if (!std::strcmp(name, "setPreferences")) {
        bool on = false;
        // The boxes and the account name are filled in before autoLogin is looked at, because
        // AutoLogin reads the password box and the account field to decide whether to press Log
        // in.
        if (args && args->GetBool(u"saveEmail", &on))
            m_window->SetToggle(LAUNCHER_ID_REMEMBER_NAME, on);
        if (args && args->GetBool(u"savePassword", &on))
            m_window->SetToggle(LAUNCHER_ID_REMEMBER_PASSWORD, on);
        // An empty saved name is ignored, so it does not wipe what the player has typed.
        if (args && args->GetString(u"accountName", &value) && !value.IsEmpty())
            m_window->SetAccount(value.Str());
        if (args && args->GetBool(u"autoLogin", &on) && on)
            m_window->AutoLogin();
    } else if (!std::strcmp(name, "downloadFailed")) {
        int32_t code = 0;
        if (args)
            args->GetInt(u"errorCode", &code);
        StrPrintf(text, sizeof text, "Download failed (%d).", code);
        m_window->SetStatus(text);
    }
}

void CLauncherNativeView::CallFunction(const char* name, TwWebArray*) {
    if (m_window && !std::strcmp(name, "logout"))
        m_window->SetStatus("Logged out.");
}

bool CLauncherNativeView::Pump() {
    // Having no window is not a wish to quit: true lets the launch go on without one.
    if (!m_window)
        return true;
    // Takes all the input that is waiting, with a wait of zero, and stops as soon as no window is
    // left to receive any.
    while (WinCountWindows() && InputWaitMessage(0))
        WinPumpMessage(false);
    // Drawing happens only after SetRepaint and never while hidden. Messages are handled above in
    // both cases, so a close request is noticed even then.
    if (!m_hidden && m_window->NeedsRepaint())
        m_window->OnIdle();
    return !m_window->IsClosed();
}

void CLauncherNativeView::SetStatusLine(const char16_t* text) {
    if (!m_window)
        return;
    char line[512];
    ToUtf8(text, line, sizeof line);
    m_window->SetStatus(line);
}

// The window layer keeps program windows on screen: while the verify
// dialog shows, the launcher window only stops drawing.
void CLauncherNativeView::Show(bool visible) { m_hidden = !visible; }

void CLauncherNativeView::Minimise() {}
