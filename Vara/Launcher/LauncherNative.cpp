// The native launcher window on the owner-drawn dialogs.

#include "Vara/Launcher/LauncherNative.h"

#include <cstring>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Dialog/Dialog.h"
#include "Engine/Input/Input.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Crypt/CptCbc.h"
#include "Vara/Login/LoginPortal.h"

namespace {

constexpr uint32_t BACKGROUND = 0xFF1E2328u;
constexpr uint32_t PANEL = 0xFF2C333Cu;
constexpr uint32_t TEXT = 0xFFE8E8E8u;
constexpr uint32_t STATUS_COLOUR = 0xFF8C8C8Cu;
constexpr uint32_t FACE = 0xFF3F6E9Eu;
constexpr uint32_t FIELD = 0xFFF4F4F4u;
constexpr uint32_t FIELD_TEXT = 0xFF101010u;
constexpr uint32_t PROGRESS = 0xFF5FA8D3u;
constexpr unsigned FIELD_CHARS = 128;

template <class T, class... A>
T* Make(A&&... args) {
    return MemNew<T>(MemCategoryGetUI(), static_cast<A&&>(args)...);
}

void ToUtf8(const char16_t* text, char* out, unsigned bytes) { StrConvertWideToUtf8(out, text ? text : u"", bytes); }

// A one-line text field; a password field draws one '*' per character. The
// text is kept in UTF-16 and wiped when it changes hands.
class CLauncherField final : public DialogControl {
public:
    CLauncherField(uint32_t id, const WinRect& rect, bool masked)
        : DialogControl(id, rect, DIALOG_FLAG_TAB_STOP), m_masked(masked) {}
    ~CLauncherField() override { Clear(); }

    void Draw(DialogPaint& paint) override {
        paint.dialog->BlendRect(paint, m_rect, FIELD);
        const bool focused = m_flags & DIALOG_FLAG_FOCUS;
        char shown[FIELD_CHARS * 3 + 2];
        if (m_masked) {
            unsigned i = 0;
            for (; i < m_length && i < FIELD_CHARS; ++i)
                shown[i] = '*';
            shown[i] = 0;
        } else {
            ToUtf8(m_text, shown, sizeof shown - 1);
        }
        if (focused)
            std::strcat(shown, "|");
        const WinRect inner{m_rect.left + 6, m_rect.top, m_rect.right - 6, m_rect.bottom};
        paint.dialog->DrawTextFormat(paint, FIELD_TEXT, inner, DIALOG_TEXT_VCENTER, shown);
    }
    void Type(char16_t ch) {
        if (m_length + 1 < FIELD_CHARS)
            m_text[m_length++] = ch;
    }
    void Erase() {
        if (m_length)
            m_text[--m_length] = 0;
    }
    void Set(const char16_t* text) {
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
    char16_t m_text[FIELD_CHARS] = {};
    unsigned m_length = 0;
    bool m_masked;
};

}  // namespace

class CLauncherWindow final : public DialogDialog {
public:
    explicit CLauncherWindow(CLauncher* launcher)
        : DialogDialog("Vorlane 2", LAUNCHER_WINDOW_WIDTH, LAUNCHER_WINDOW_HEIGHT, false, false, 0),
          m_launcher(launcher) {
        m_account = Make<CLauncherField>(LAUNCHER_ID_ACCOUNT, WinRect{40, 120, 320, 148}, false);
        m_password = Make<CLauncherField>(LAUNCHER_ID_PASSWORD, WinRect{40, 180, 320, 208}, true);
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
            Make<DialogText>(WinRect{372, 92, 600, 322}, TEXT, DIALOG_TEXT_WRAP, ""),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_PLAY}, WinRect{372, 340, 480, 372}, 0u, FACE, TEXT, "Play"),
            Make<DialogButton>(uint32_t{LAUNCHER_ID_CLOSE}, WinRect{500, 340, 612, 372}, 0u, PANEL, TEXT, "Close"),
            Make<DialogProgress>(WinRect{40, 384, 612, 390}, PROGRESS, 0u),
            Make<DialogText>(WinRect{40, 392, 612, 414}, STATUS_COLOUR, 0u, ""),
        });
        // The agreement text and the status line take their ids here: the
        // plain controls have none of their own.
        m_agreement = static_cast<DialogText*>(GetControl(11));
        m_progress = static_cast<DialogProgress*>(GetControl(14));
        m_status = static_cast<DialogText*>(GetControl(15));
    }

    bool IsClosed() const { return m_closed; }
    const char* GetStatus() const { return m_status->GetText(); }
    void SetStatus(const char* text) {
        m_status->SetData(text, static_cast<uint32_t>(std::strlen(text) + 1));
        SetRepaint();
    }
    void SetAgreement(const char* text) {
        m_agreement->SetData(text, static_cast<uint32_t>(std::strlen(text) + 1));
        if (!m_acceptShown) {
            AddControls({Make<DialogButton>(uint32_t{LAUNCHER_ID_ACCEPT}, WinRect{372, 300, 600, 330},
                                            DIALOG_FLAG_DEFAULT, FACE, TEXT, "Accept and play")});
            m_acceptShown = true;
        }
        SetRepaint();
    }
    void SetProgressValue(uint32_t value) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, sizeof bytes);
        m_progress->SetData(bytes, sizeof bytes);
        SetRepaint();
    }
    void SetAccount(const char16_t* name) {
        m_account->Set(name);
        SetRepaint();
    }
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
            m_closed = true;
            return;
        }
        if (msg->kind == OS_MSG_MOUSE_DOWN)
            FocusFieldAt(msg->x, msg->y);
        CLauncherField* field = FocusedField();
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
            args->SetBool(u"marketing", false);
            Call("acceptEula", args);
            break;
        }
        case LAUNCHER_ID_REMEMBER_NAME:
        case LAUNCHER_ID_REMEMBER_PASSWORD: {
            const bool on = !(id == LAUNCHER_ID_REMEMBER_NAME ? m_rememberName : m_rememberPassword);
            SetToggle(id, on);
            TRef<TwWebObject> args = TwWebNewObject();
            args->SetBool(u"remembered", on);
            Call(id == LAUNCHER_ID_REMEMBER_NAME ? "rememberEmail" : "rememberPass", args);
            break;
        }
        case LAUNCHER_ID_LANGUAGE: {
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
    // A press on a field gives it the keyboard focus.
    void FocusFieldAt(int32_t x, int32_t y) {
        DialogControl* hit = HitTest(x, y);
        if (hit != m_account && hit != m_password)
            return;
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
        return nullptr;
    }
    void Call(const char* handler, TRef<TwWebObject> object) {
        m_lastCommand = handler;
        if (!m_launcher)
            return;
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(object.Get(), TW_WEB_END);
        char16_t error[LAUNCHER_ERROR_CHARS];
        m_launcher->OnPageCall(handler, args.Get(), error, LAUNCHER_ERROR_CHARS);
    }

    CLauncher* m_launcher;
    CLauncherField* m_account;
    CLauncherField* m_password;
    DialogText* m_agreement;
    DialogProgress* m_progress;
    DialogText* m_status;
    const char* m_lastCommand = "";
    int m_language = 0;
    bool m_rememberName = false;
    bool m_rememberPassword = false;
    bool m_acceptShown = false;
    bool m_closed = false;
};

CLauncherNativeView::~CLauncherNativeView() { MemDelete(m_window); }

DialogDialog* CLauncherNativeView::GetDialog() const { return m_window; }

const char* CLauncherNativeView::GetStatusText() const { return m_window ? m_window->GetStatus() : ""; }

bool CLauncherNativeView::Start() {
    if (m_window)
        return true;
    if (!WinHasDisplay())
        return false;
    m_window = Make<CLauncherWindow>(m_launcher);
    if (!m_window->IsOpen()) {
        MemDelete(m_window);
        m_window = nullptr;
        return false;
    }
    // The page is ready as soon as the window is.
    if (m_launcher) {
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(TwWebNewObject().Get(), TW_WEB_END);
        char16_t error[LAUNCHER_ERROR_CHARS];
        m_launcher->OnPageCall("browserReady", args.Get(), error, LAUNCHER_ERROR_CHARS);
    }
    return true;
}

void CLauncherNativeView::RaiseEvent(const char* name, TwWebObject* args) {
    if (!m_window)
        return;
    char text[512];
    TString<char16_t> value;
    if (!std::strcmp(name, "setProgress")) {
        double files = 0;
        double optimal = 0;
        if (args && args->GetDouble(u"files", &files) && args->GetDouble(u"optimalFiles", &optimal) && optimal > 0) {
            const double left = files < optimal ? files : optimal;
            m_window->SetProgressValue(static_cast<uint32_t>((optimal - left) / optimal * DIALOG_PROGRESS_FULL));
        }
    } else if (!std::strcmp(name, "loginBegin")) {
        m_window->SetStatus("Logging in...");
    } else if (!std::strcmp(name, "loginSuccess")) {
        char display[128] = "";
        if (args && args->GetString(u"DisplayName", &value))
            ToUtf8(value.Str(), display, sizeof display);
        StrPrintf(text, sizeof text, "Logged in as %s. Press Play.", display);
        m_window->SetStatus(text);
    } else if (!std::strcmp(name, "loginError") || !std::strcmp(name, "connError")) {
        int32_t error = 0;
        if (args)
            args->GetInt(u"error", &error);
        char words[256];
        const bool play = !std::strcmp(name, "connError");
        LoginFormatError(static_cast<uint32_t>(error), play, words, sizeof words);
        StrPrintf(text, sizeof text, play ? "%s." : "Login failed: %s.", words);
        if (play)
            text[0] = static_cast<char>(text[0] >= 'a' && text[0] <= 'z' ? text[0] - 'a' + 'A' : text[0]);
        m_window->SetStatus(text);
    } else if (!std::strcmp(name, "loginCancel") || !std::strcmp(name, "logoutComplete")) {
        m_window->SetStatus("Logged out.");
    } else if (!std::strcmp(name, "showEula")) {
        char agreement[4096] = "";
        if (args && args->GetString(u"text", &value))
            ToUtf8(value.Str(), agreement, sizeof agreement);
        m_window->SetAgreement(agreement);
        m_window->SetStatus("Read the user agreement, then accept it to play.");
    } else if (!std::strcmp(name, "setPreferences")) {
        bool on = false;
        if (args && args->GetBool(u"saveEmail", &on))
            m_window->SetToggle(LAUNCHER_ID_REMEMBER_NAME, on);
        if (args && args->GetBool(u"savePassword", &on))
            m_window->SetToggle(LAUNCHER_ID_REMEMBER_PASSWORD, on);
        if (args && args->GetString(u"accountName", &value) && !value.IsEmpty())
            m_window->SetAccount(value.Str());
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
    if (!m_window)
        return true;
    while (WinCountWindows() && InputWaitMessage(0))
        WinPumpMessage(false);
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
