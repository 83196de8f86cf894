// The launcher's life, the operations of the launch flow and the login
// notifications it turns into page events.

#include "Vara/Launcher/LauncherInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Login/LoginRemember.h"
#include "Vara/Param/Param.h"

namespace {

// Runs the launch flow's side of the launcher: one reference-counted CLauncher takes progress,
// states and errors from the flow and login results from the login context, and passes them to the
// view as named events with property objects. Raise drops an event while the page is not ready, so
// the error and connection calls fall back to the native status line, and PageReady sends again
// what a late page needs. SetProgress is the heartbeat: it pumps the window and carries the
// player's wish to close back to the flow. The outside services come through g_launcherServices,
// whose hooks are checked for null before use.
CLauncher* s_launcher = nullptr;
unsigned s_launcherRefCount = 0;

// Embedded texts of the native status line.
constexpr unsigned TEXT_DOWNLOADED = 21;
// Used by ShowError, with the error code appended in brackets by SetStatus.
constexpr unsigned TEXT_DOWNLOAD_ERROR = 115;
constexpr unsigned TEXT_RETRYING = 116;
constexpr unsigned TEXT_EVENT_FAILED = 9;
constexpr unsigned TEXT_INITIALIZING = 235;

// The states whose progress goes to the page.
bool IsPageState(uint32_t state) {
    // The last test lets in any value above LAUNCHER_STATE_NONE (7), so an unlisted state such as
    // 8 is reported to the page, while 2, 3, 4, 5 and 7 are not.
    return state == LAUNCHER_STATE_INSTALL || state == LAUNCHER_STATE_COPY || state == LAUNCHER_STATE_LAUNCHER ||
           state > LAUNCHER_STATE_NONE;
}

// Declared ahead because its body reads g_launcherServices, which is defined further down, outside
// the unnamed namespace.
int UiLanguage();

// Login and connection errors share these four property names, so a page can read either event the
// same way.
void SetError(TwWebObject* args, const LoginClient::ErrorRecord& error) {
    args->SetInt(u"error", error.error);
    args->SetInt(u"product", error.product);
    args->SetInt(u"module", error.module);
    args->SetInt(u"line", error.line);
}

// Type 3 and any unlisted number fall to "None", which lets OnLoginSuccess pass on what the
// loginSession hook answered without a range check of its own.
const char16_t* AuthTypeName(uint32_t type) {
    switch (type) {
    case 1: return u"Authenticator";
    case 2: return u"Sms";
    case 4: return u"Email";
    case 5: return u"Device";
    case 6: return u"Totp";
    default: return u"None";
    }
}

}  // namespace

// Value-initialised, so every hook is null until LauncherSetServices runs. It has to sit outside
// the unnamed namespace, as LauncherInt.h declares it for other files.
LauncherServices g_launcherServices{};

namespace {

// A missing hook or an answer outside 0 to LANGUAGES - 1 becomes language 0, so the index handed
// to the embedded texts is in range.
int UiLanguage() {
    const int language = g_launcherServices.getLanguage ? g_launcherServices.getLanguage() : 0;
    return language >= 0 && language < LANGUAGES ? language : 0;
}

}  // namespace

// Replaces the whole table: a hook left null in the new one is gone, even if an earlier call had
// set it.
void LauncherSetServices(const LauncherServices& services) { g_launcherServices = services; }

CLauncher* LauncherCreate(ILauncherView* view) {
    if (!s_launcher) {
        ASSERTMSG(s_launcherRefCount == 0, "s_cohLauncherRefCount == 0");
        s_launcher = MemNew<CLauncher>(MemCategoryGetUI(), view);
    }
    // Counted on every call, including the one that made the object, so each LauncherCreate needs
    // one LauncherRelease.
    ++s_launcherRefCount;
    return s_launcher;
}

bool LauncherGetUiOption(unsigned option) { return s_launcher && s_launcher->GetUiOption(option); }

void LauncherOnPortalReply(uint32_t transactionId, const NetErrorInfo& reply) {
    if (s_launcher)
        s_launcher->OnPortalReply(transactionId, reply);
}

void LauncherRelease(CLauncher* launcher) {
    ASSERTMSG(s_launcher == launcher && s_launcherRefCount > 0,
              "s_cohlauncher == launcher && s_cohLauncherRefCount > 0");
    // Tests the same condition again, so that a wrong pointer or a surplus release changes nothing
    // if execution goes on past the assertion; without it the unsigned count could wrap below
    // zero.
    if (s_launcher != launcher || !s_launcherRefCount)
        return;
    if (--s_launcherRefCount == 0) {
        MemDelete(s_launcher);
        s_launcher = nullptr;
    }
}

CLauncher::CLauncher(ILauncherView* view) : m_view(view) {
    // The remember boxes start as what is saved: a name kept, a password
    // (or the portal's stored token for it) kept sealed.
    char16_t name[LOGIN_NAME_CHARS];
    LoginRememberGetName(name, LOGIN_NAME_CHARS);
    m_options[LoginClient::LOGIN_OPTION_REMEMBER_NAME] = name[0] != 0;
    m_options[LoginClient::LOGIN_OPTION_REMEMBER_PASSWORD] = LoginRememberHasToken() || LoginRememberHasPassword();
}

CLauncher::~CLauncher() {
    // The login context holds a plain pointer to this object from StartPage on. It must be taken
    // back before the object goes, or a later notification would reach freed memory.
    if (m_listening)
        LoginClientGet()->RemoveListener(this);
}

bool CLauncher::GetUiOption(unsigned option) const { return option < 32 && m_options[option]; }

void CLauncher::SetUiOption(unsigned option, bool value) {
    if (option < 32)
        m_options[option] = value;
}

// Nothing is queued: an event raised before the page is ready is lost. State that must survive
// until then has to be kept in a member and sent again from PageReady, as SendDamagedFiles does.
void CLauncher::Raise(const char* name, TwWebObject* args) {
    if (m_view && m_view->IsReady())
        m_view->RaiseEvent(name, args);
}

// A null text clears the line and the code. A code of 0 or more is appended to what is drawn, so a
// text with code 5 ends in " (5)", while -1 shows the text alone; m_statusText keeps the text
// without the number.
void CLauncher::SetStatus(const char16_t* text, int code) {
    m_statusText = text;
    m_statusCode = text ? code : -1;
    if (!m_view)
        return;
    if (!text) {
        m_view->SetStatusLine(u"");
        return;
    }
    char16_t line[256];
    if (code >= 0)
        StrPrintf(line, 256, u"%s (%u)", text, static_cast<unsigned>(code));
    else
        StrCopy(line, text, 256);
    m_view->SetStatusLine(line);
}

bool CLauncher::StartPage() {
    if (m_pageStarted)
        return true;
    // Listening begins before the view starts, so login notifications set off while the page opens
    // are already heard. The flag keeps a repeated call from adding the listener twice.
    if (!m_listening) {
        LoginClientGet()->AddListener(this);
        m_listening = true;
    }
    // A failed start leaves m_pageStarted false, so the next call tries the view again.
    m_pageStarted = m_view && m_view->Start();
    if (!m_pageStarted)
        m_flags |= FLAG_PAGE_DISABLED;
    return m_pageStarted;
}

bool CLauncher::SetProgress(uint64_t bytes, double rate, uint32_t files, uint32_t optimalFiles) {
    if (files > m_maxFiles)
        m_maxFiles = files;
    if (files)
        m_flags |= FLAG_FILES_COUNTED;
    // Input is handled on every call, whatever the state, so the flow has to keep calling
    // SetProgress for the window to respond. Once FLAG_CLOSE is set, the return below comes before
    // any drawing or event.
    if (m_view && !m_view->Pump())
        m_flags |= FLAG_CLOSE;
    if (m_flags & FLAG_CLOSE)
        return false;
    // The native line shows progress only while the page cannot, and only when no message from
    // SetStatus stands there; otherwise the next frame would overwrite an error text.
    if (m_state != LAUNCHER_STATE_NONE && m_view && !m_view->IsReady() && m_statusText.IsEmpty()) {
        TString<char16_t> line;
        if (IsPageState(m_state)) {
            ConstTxtEmbGetWide(TEXT_INITIALIZING, UiLanguage(), &line);
        } else {
            TString<char16_t> format;
            ConstTxtEmbGetWide(TEXT_DOWNLOADED, UiLanguage(), &format);
            char16_t text[256];
            // Whole units, rounded down: 2097152 bytes at a rate of 524288.0 give "2048 KiB, 512
            // KiB/s".
            StrPrintf(text, 256, u"%I64u KiB, %u KiB/s", bytes / 1024, static_cast<unsigned>(rate / 1024));
            line = text;
        }
        m_view->SetStatusLine(line.Count() ? line.Str() : u"");
    }
    if (!IsPageState(m_state))
        return true;
    if (m_view && m_view->IsReady()) {
        const uint32_t now = TimeGetMs();
        // Seconds since the last event, 0 for the first one. The unsigned subtraction stays right
        // when the millisecond counter wraps. What the page gets is capped at 1.0: a 16 ms frame
        // sends 0.016, a five-second stall sends 1.0.
        const double elapsed = m_lastProgressTime ? (now - m_lastProgressTime) / 1000.0 : 0.0;
        m_lastProgressTime = now;
        TRef<TwWebObject> args = LauncherArgs();
        args->SetDouble(u"elapsed", elapsed < 1.0 ? elapsed : 1.0);
        args->SetDouble(u"bytes", static_cast<double>(bytes));
        args->SetDouble(u"rate", rate);
        args->SetDouble(u"files", files);
        args->SetDouble(u"optimalFiles", optimalFiles);
        Raise("setProgress", args.Get());
    }
    // Read again, since the page may have asked to close while it took the event.
    return !(m_flags & FLAG_CLOSE);
}

void CLauncher::SetState(uint32_t state) {
    // The window is hidden for the verify state and shown again on leaving it. This compares the
    // new state with the old one, so it must come before m_state is overwritten.
    if (state == LAUNCHER_STATE_VERIFY && m_view)
        m_view->Show(false);
    else if (m_state == LAUNCHER_STATE_VERIFY && m_view)
        m_view->Show(true);
    m_state = state;
    m_maxFiles = 0;
    // The page is opened after m_state is set, because PageReady chooses the first screen from it,
    // and before the event below, which a page not yet started would miss.
    if (state == LAUNCHER_STATE_COPY || state == LAUNCHER_STATE_LAUNCHER)
        StartPage();
    TRef<TwWebObject> args = LauncherArgs();
    args->SetInt(u"state", static_cast<int32_t>(state));
    Raise("beginDownloading", args.Get());
    // In the copy and exe patch states PollPlay answers true without a press. Every other state
    // clears the flag, so a press made in one stage does not carry over into the next.
    if (state == LAUNCHER_STATE_COPY || state == LAUNCHER_STATE_PATCH_EXE)
        m_flags |= FLAG_PLAY;
    else
        m_flags &= ~FLAG_PLAY;
    if (state != LAUNCHER_STATE_INSTALL && state != LAUNCHER_STATE_NONE)
        m_flags |= FLAG_WORKING_SHOWN;
}

void CLauncher::ShowError(uint32_t code) {
    // Without a ready page the error goes to the status line, where it stays until SetStatus is
    // called again; with one, only the event is raised.
    if (!m_view || !m_view->IsReady()) {
        TString<char16_t> text;
        ConstTxtEmbGetWide(TEXT_DOWNLOAD_ERROR, UiLanguage(), &text);
        SetStatus(text.Count() ? text.Str() : u"", static_cast<int>(code));
        return;
    }
    TRef<TwWebObject> args = LauncherArgs();
    args->SetInt(u"errorCode", static_cast<int32_t>(code));
    Raise("downloadFailed", args.Get());
}

void CLauncher::SetConnectionIssues(bool retrying) {
    if (!m_view || !m_view->IsReady()) {
        if (retrying) {
            TString<char16_t> text;
            ConstTxtEmbGetWide(TEXT_RETRYING, UiLanguage(), &text);
            SetStatus(text.Count() ? text.Str() : u"", -1);
        } else {
            // Takes the retry message away, which lets SetProgress write its own line again.
            SetStatus(nullptr, -1);
        }
        return;
    }
    TRef<TwWebObject> args = LauncherArgs();
    args->SetBool(u"retrying", retrying);
    Raise("connectionIssuesDetected", args.Get());
}

void CLauncher::ShowEventFailed() {
    if (!m_view || !m_view->IsReady()) {
        TString<char16_t> text;
        ConstTxtEmbGetWide(TEXT_EVENT_FAILED, UiLanguage(), &text);
        SetStatus(text.Count() ? text.Str() : u"", -1);
        return;
    }
    Raise("eventFailed");
}

void CLauncher::DownloadComplete() { Raise("downloadComplete"); }

void CLauncher::ShowDamagedFiles(uint32_t count, bool repairing) {
    // The result is stored before it is sent, because Raise may drop the event; PageReady then
    // calls SendDamagedFiles again. Until m_checked is set nothing is sent, so a page never hears
    // of zero damaged files before the check has run.
    m_checked = true;
    m_damaged = count;
    m_repairing = repairing;
    SendDamagedFiles();
}

void CLauncher::SendDamagedFiles() {
    if (!m_checked)
        return;
    TRef<TwWebObject> args = LauncherArgs();
    // Sent as a double because it holds every 32-bit unsigned count exactly, where a signed
    // integer would turn counts above 2147483647 negative.
    args->SetDouble(u"count", m_damaged);
    args->SetBool(u"repairing", m_repairing);
    Raise("damagedFiles", args.Get());
}

bool CLauncher::RunUninstall() { return true; }

bool CLauncher::RunInstaller() {
    // SetState opens the page only for the copy and launcher states, so the installer has to open
    // it itself.
    StartPage();
    SetState(LAUNCHER_STATE_INSTALL);
    // The zeros report no progress; the calls are made to pump the window and keep the page's
    // clock running until the player closes it.
    while (SetProgress(0, 0.0, 0, 0)) {
    }
    return true;
}

// Copying the archive from an installation disc does not exist on this
// platform: nothing is copied.
uint32_t CLauncher::RunDataCopy() { return LAUNCHER_COPY_NOTHING; }

void CLauncher::SetLanguage(int language) {
    // -1 means no choice and is passed over quietly; any other value outside the range is a
    // caller's mistake, so it asserts and is then ignored.
    if (language == -1)
        return;
    ASSERT(language >= 0 && language < LANGUAGES);
    if (language < 0 || language >= LANGUAGES)
        return;
    TRef<TwWebObject> args = LauncherArgs();
    args->SetString(u"language", LanguageGetName(language));
    Raise("setLanguage", args.Get());
}

void CLauncher::DiskSpaceWarning(double mebibytes) {
    TRef<TwWebArray> args = TwWebNewArray();
    // A page function takes its arguments by position: first the kind of warning, then the amount.
    // CallFunction does not go through Raise, hence the readiness test here.
    args->InsertString(u"diskSpace", TW_WEB_END);
    args->InsertDouble(mebibytes, TW_WEB_END);
    if (m_view && m_view->IsReady())
        m_view->CallFunction("warning", args.Get());
}

void CLauncher::SendLanguages() {
    TRef<TwWebObject> args = LauncherArgs();
    // Each property is a language's name with its index as the value, so the page can list the
    // names and still know the numbers.
    for (int language = 0; language < LANGUAGES; ++language)
        args->SetInt(LanguageGetName(language), language);
    Raise("setLanguages", args.Get());
}

void CLauncher::SendPreferences() {
    TRef<TwWebObject> args = LauncherArgs();
    args->SetBool(u"autoPlayFlag", GetUiOption(LoginClient::LOGIN_OPTION_AUTO_PLAY));
    args->SetBool(u"saveEmail", GetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_NAME));
    args->SetBool(u"savePassword", GetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_PASSWORD));
    char16_t name[LOGIN_NAME_CHARS];
    LoginRememberGetName(name, LOGIN_NAME_CHARS);
    args->SetString(u"accountName", name);
    args->SetBool(u"isRelaunch", ParamGetFlag(PARAM_FLAG_IS_RELAUNCH) != 0);
    args->SetBool(u"autoLogin", ParamGetFlag(PARAM_FLAG_AUTOLOGIN) != 0);
    args->SetBool(u"china", true);
    args->SetString(u"build", u"live");
    args->SetBool(u"image", ParamGetFlag(PARAM_FLAG_IMAGE) != 0);
    // Without the hook the property is left out altogether instead of being sent empty. The buffer
    // has one character beyond LAUNCHER_INSTALL_DIR_CHARS for the terminator.
    if (g_launcherServices.defaultInstallFolder) {
        char16_t folder[LAUNCHER_INSTALL_DIR_CHARS + 1] = {};
        g_launcherServices.defaultInstallFolder(folder, LAUNCHER_INSTALL_DIR_CHARS + 1);
        args->SetString(u"defaultInstallPath", folder);
    }
    // The native view presses Log in by itself while handling this event if autoLogin is true, so
    // everything it reads for that has to be in the object by now.
    Raise("setPreferences", args.Get());
    m_flags |= FLAG_PREFERENCES_SENT;
}

// Brings a page that has just become ready up to date: the screen for the current state first,
// then the environment, warnings, languages, preferences and the result of the data check.
void CLauncher::PageReady() {
    m_flags |= FLAG_PAGE_LOADED;
    Raise(m_state == LAUNCHER_STATE_INSTALL ? "showInstaller"
          : m_state == LAUNCHER_STATE_COPY  ? "showDVDCopy"
                                            : "showLauncher");
    if (m_view && m_view->IsReady()) {
        m_flags |= FLAG_ENVIRONMENT_SENT;
        TRef<TwWebObject> args = LauncherArgs();
        args->SetBool(u"fullscreen", (m_flags & FLAG_FULLSCREEN) != 0);
        args->SetBool(u"transgamingIsActive", false);
        Raise("setEnvironment", args.Get());
    }
    const char* driver[3] = {};
    if (m_view && m_view->IsReady() && g_launcherServices.driverWarning &&
        g_launcherServices.driverWarning(&driver[0], &driver[1], &driver[2])) {
        TRef<TwWebArray> args = TwWebNewArray();
        // All three texts are inserted, an absent one as empty, so vendor, installed and
        // recommended driver keep their positions.
        for (const char* text : driver) {
            char16_t wide[64];
            StrConvertUtf8ToWide(wide, text ? text : "", 64);
            args->InsertString(wide, TW_WEB_END);
        }
        m_view->CallFunction("badDrivers", args.Get());
    }
    TArray<TString<char16_t>> failures;
    if (g_launcherServices.minSpecFailures)
        g_launcherServices.minSpecFailures(&failures);
    if (failures.Count() && m_view && m_view->IsReady()) {
        TRef<TwWebArray> texts = TwWebNewArray();
        for (const TString<char16_t>& text : failures)
            texts->InsertString(text.Str(), TW_WEB_END);
        // The texts travel as one list argument, not as separate ones: two failures give a single
        // argument holding both.
        TRef<TwWebArray> args = TwWebNewArray();
        args->Insert(TwWebNewArrayValue(texts.Get()), TW_WEB_END);
        m_view->CallFunction("subMinSpec", args.Get());
    }
    SendLanguages();
    SendPreferences();
    SendDamagedFiles();
}

// ---- Login notifications ----

void CLauncher::OnAuthBegin(uint32_t authType) {
    // Types outside 1 to 6, and 3, are sent as none.
    const uint32_t type = authType >= 1 && authType <= 6 && authType != 3 ? authType : 0;
    TRef<TwWebObject> args = LauncherArgs();
    args->SetString(u"type", AuthTypeName(type));
    Raise("loginAuthBegin", args.Get());
}

void CLauncher::OnAuthPrompts(const LoginClient::LoginPrompt* prompts, const char16_t* header, unsigned count) {
    if (count >= LAUNCHER_PROMPTS_MAX)
        return;
    TRef<TwWebObject> args = LauncherArgs();
    m_promptCount = count;
    for (unsigned i = 0; i < count; ++i) {
        // The id, cut to LAUNCHER_PROMPT_ID_CHARS, is kept in m_promptIds and also names the
        // property that carries the prompt's text. An empty id cannot name one, so its text is not
        // sent although promptCount includes it.
        m_promptIds[i].Assign(prompts[i].id, 0, LAUNCHER_PROMPT_ID_CHARS);
        if (m_promptIds[i].Count())
            args->SetString(m_promptIds[i].Str(), prompts[i].text);
    }
    args->SetString(u"header", header);
    args->SetString(u"type", u"Prompt");
    args->SetInt(u"promptCount", static_cast<int32_t>(count));
    Raise("loginAuthBegin", args.Get());
}

void CLauncher::OnNoLinkedPortalAccount() { Raise("loginNoLinkedPortalAccount"); }

void CLauncher::OnConnectionError(const LoginClient::ErrorRecord& error, uint32_t badMsgId, const char16_t* text) {
    TRef<TwWebObject> args = LauncherArgs();
    SetError(args.Get(), error);
    args->SetInt(u"badMsgId", static_cast<int32_t>(badMsgId));
    args->SetString(u"msg", text ? text : u"");
    Raise("connError", args.Get());
}

void CLauncher::OnLoginBegin() { Raise("loginBegin"); }
void CLauncher::OnLoginCancel() { Raise("loginCancel"); }

void CLauncher::OnLoginError(const LoginClient::ErrorRecord& error, uint32_t blockReason, uint32_t blockMinutes) {
    TRef<TwWebObject> args = LauncherArgs();
    SetError(args.Get(), error);
    args->SetDouble(u"blockReason", blockReason);
    args->SetDouble(u"blockMinutes", blockMinutes);
    Raise("loginError", args.Get());
}

void CLauncher::OnLoginSuccess() {
    char16_t name[LoginClient::LOGIN_DISPLAY_NAME_CHARS];
    LoginClientGet()->GetDisplayName(name, LoginClient::LOGIN_DISPLAY_NAME_CHARS);
    TRef<TwWebObject> args = LauncherArgs();
    args->SetString(u"DisplayName", name);
    // These defaults stand when there is no loginSession hook: the page is then told that the
    // address is verified and no second factor was used.
    bool verified = true;
    uint32_t authType = LoginClient::LOGIN_AUTH_NONE;
    if (g_launcherServices.loginSession)
        g_launcherServices.loginSession(&verified, &authType);
    args->SetBool(u"hasVerifiedEmail", verified);
    args->SetString(u"authType", AuthTypeName(authType));
    // The page asks to verify the address it shows.
    if (!verified)
        args->SetString(u"email", name);
    Raise("loginSuccess", args.Get());
}

void CLauncher::OnLogoutComplete() { Raise("logoutComplete"); }

void CLauncher::OnPasswordExpired(bool softNag) {
    TRef<TwWebObject> args = LauncherArgs();
    args->SetBool(u"softNag", softNag);
    args->SetInt(u"error", 32767);
    Raise("loginPasswordExpired", args.Get());
}

void CLauncher::OnUserNameChanged() {
    char16_t name[LoginClient::LOGIN_DISPLAY_NAME_CHARS];
    LoginClientGet()->GetDisplayName(name, LoginClient::LOGIN_DISPLAY_NAME_CHARS);
    TRef<TwWebObject> args = LauncherArgs();
    args->SetString(u"name", name);
    Raise("loginUserNameChanged", args.Get());
}

// Each event gets an object of its own, so no property of one event can turn up in another.
TRef<TwWebObject> LauncherArgs() { return TwWebNewObject(); }
