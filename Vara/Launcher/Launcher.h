#pragma once
// The launcher: the first window the player sees, and the only bridge
// between its page and the program. The page calls named handlers (login,
// play, language, options) with one property object each; the program raises
// named events into the page (progress, states, login results, preferences,
// errors). The launch state machine drives it through the operations below;
// the login context notifies it.
//
// The page is drawn by a view (ILauncherView): the native launcher window,
// or a recording view in tests. Client context thread only.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Vara/Login/Login.h"

class TwWebArray;
class TwWebObject;

// States the launch flow sets (SetState).
enum LauncherState : uint32_t {
    LAUNCHER_STATE_INSTALL = 0,
    LAUNCHER_STATE_COPY = 1,
    LAUNCHER_STATE_PATCH_EXE = 2,
    LAUNCHER_STATE_VERIFY = 3,
    LAUNCHER_STATE_4 = 4,
    LAUNCHER_STATE_5 = 5,
    LAUNCHER_STATE_LAUNCHER = 6,
    LAUNCHER_STATE_NONE = 7,
};

// Results of RunDataCopy.
enum LauncherCopyResult : uint32_t {
    LAUNCHER_COPY_NOTHING = 0,
    LAUNCHER_COPY_STOP = 1,
    LAUNCHER_COPY_COMPLETE = 2,
    LAUNCHER_COPY_ABORTED = 3,
};

constexpr unsigned LAUNCHER_PROMPTS_MAX = 4;
constexpr unsigned LAUNCHER_PROMPT_ID_CHARS = 36;
constexpr unsigned LAUNCHER_INSTALL_DIR_CHARS = 260;
constexpr unsigned LAUNCHER_ERROR_CHARS = 128;

// What the page shows, drawn by the native window or recorded by tests.
class ILauncherView {
public:
    // Starts the page; false when it cannot be shown (the status line stays).
    virtual bool Start() = 0;
    // Whether the page exists and takes events.
    virtual bool IsReady() const = 0;
    // An event with its property object (null: none).
    virtual void RaiseEvent(const char* name, TwWebObject* args) = 0;
    // A page function with its arguments (null: none).
    virtual void CallFunction(const char* name, TwWebArray* args) = 0;
    // Handles the window's input; false once the window was asked to quit.
    virtual bool Pump() = 0;
    // The native status line (empty: none).
    virtual void SetStatusLine(const char16_t* text) = 0;
    virtual void Show(bool visible) = 0;
    virtual void Minimise() = 0;

protected:
    ~ILauncherView() = default;
};

// Services of other modules. Null hooks do nothing or answer nothing.
struct LauncherServices {
    // Opens a web address in the user's browser (http and https only).
    bool (*openUrl)(const char16_t* url);
    // The agreement text for the connection's territory in the language.
    void (*agreementText)(int language, TString<char16_t>* text);
    bool (*isConnected)();
    // Answers a second-factor challenge or the prompts.
    void (*answerAuth)(const char* kind, const char16_t* code, bool remember);
    void (*answerPrompts)(const TString<char16_t>* answers, unsigned count, bool whitelist);
    void (*setLanguage)(int language);
    int (*getLanguage)();
    // Restarts this program at exit with the current arguments and " -isRelaunch".
    void (*scheduleRestart)();
    // Asks the platform service to send the verification mail again; the
    // request's transaction id (0: none was sent), whose answer comes to
    // OnPortalReply.
    uint32_t (*sendVerifyEmail)();
    // What the platform service said of the login that just succeeded:
    // whether the e-mail address is verified and the second factor asked
    // for (a LoginClient::LoginAuthType). Without it: verified, none.
    void (*loginSession)(bool* emailVerified, uint32_t* authType);
    // The installation: whether this copy is installed; the check of a
    // folder (made a full path in place; false, after saying why, when it
    // cannot take the installation); the install into it (true when the
    // installed copy was started); the folder chooser starting at the path
    // (false: the player cancelled); the default folder.
    bool (*isInstalled)();
    bool (*validateInstallFolder)(char16_t* path, unsigned chars);
    bool (*installInto)(const char16_t* folder);
    bool (*pickInstallFolder)(char16_t* path, unsigned chars);
    void (*defaultInstallFolder)(char16_t* path, unsigned chars);
    // The texts of the failed minimum system requirements.
    void (*minSpecFailures)(TArray<TString<char16_t>>* texts);
    // When the active graphics device runs a driver with known faults: its
    // vendor, the installed and the recommended driver (static texts).
    bool (*driverWarning)(const char** vendor, const char** current, const char** recommended);
    // A message to show; the native view uses it for embedded texts.
    void (*showStatus)(const char16_t* text);
};

class CLauncher final : public LoginClient::INotify {
public:
    static constexpr uint32_t FLAG_CLOSE = 0x1;
    static constexpr uint32_t FLAG_DRAG = 0x2;
    static constexpr uint32_t FLAG_FULLSCREEN = 0x4;
    static constexpr uint32_t FLAG_CONSTRUCTED = 0x8;
    static constexpr uint32_t FLAG_WORKING_SHOWN = 0x10;
    static constexpr uint32_t FLAG_PLAY = 0x100;
    static constexpr uint32_t FLAG_FILES_COUNTED = 0x200;
    static constexpr uint32_t FLAG_PAGE_DISABLED = 0x800;
    static constexpr uint32_t FLAG_ENVIRONMENT_SENT = 0x1000;
    static constexpr uint32_t FLAG_PREFERENCES_CHANGED = 0x2000;
    static constexpr uint32_t FLAG_PREFERENCES_SENT = 0x4000;
    static constexpr uint32_t FLAG_PAGE_LOADED = 0x8000;

    // ---- The launcher interface ----
    // False once the page asked to close.
    bool SetProgress(uint64_t bytes, double rate, uint32_t files, uint32_t optimalFiles);
    void SetState(uint32_t state);
    void ShowError(uint32_t code);
    void SetConnectionIssues(bool retrying);
    void ShowEventFailed();
    void DownloadComplete();
    // The check of the game data found count damaged files (repairing: they
    // are fetched again). The page hears it at once, or when it is ready:
    // the check runs before the window opens.
    void ShowDamagedFiles(uint32_t count, bool repairing);
    bool PollPlay() const { return m_flags & FLAG_PLAY; }
    bool RunUninstall();
    bool RunInstaller();
    uint32_t RunDataCopy();
    void SetLanguage(int language);
    void DiskSpaceWarning(double mebibytes);

    // ---- The page's calls ----
    // Runs the named handler; false with the error text answered to the page
    // for an unknown handler or a bad argument list.
    bool OnPageCall(const char* handler, const TwWebArray* args, char16_t* error, unsigned errorChars);

    // UI options the page sets (auto-play 3, remember name 16, remember password 17).
    bool GetUiOption(unsigned option) const;
    void SetUiOption(unsigned option, bool value);

    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetState() const { return m_state; }
    const TString<char16_t>& GetStatusText() const { return m_statusText; }

    // ---- Login notifications ----
    void OnAuthBegin(uint32_t authType) override;
    void OnAuthPrompts(const LoginClient::LoginPrompt* prompts, const char16_t* header, unsigned count) override;
    void OnNoLinkedPortalAccount() override;
    void OnConnectionError(const LoginClient::ErrorRecord& error, uint32_t badMsgId, const char16_t* text) override;
    void OnLoginBegin() override;
    void OnLoginCancel() override;
    void OnLoginError(const LoginClient::ErrorRecord& error, uint32_t blockReason, uint32_t blockMinutes) override;
    void OnLoginSuccess() override;
    void OnLogoutComplete() override;
    void OnPasswordExpired(bool softNag) override;
    void OnUserNameChanged() override;

    // ---- The portal context's answers ----
    // The answer to a portal request: the verification mail's refusals
    // (11, 3003) reach the page as updateEmailResult.
    void OnPortalReply(uint32_t transactionId, const NetErrorInfo& reply);

private:
    friend struct MemAccess;
    friend CLauncher* LauncherCreate(ILauncherView* view);
    friend void LauncherRelease(CLauncher* launcher);
    explicit CLauncher(ILauncherView* view);
    ~CLauncher();

    bool StartPage();
    void Raise(const char* name, TwWebObject* args = nullptr);
    void SetStatus(const char16_t* text, int code);
    void SendLanguages();
    void SendPreferences();
    void PageReady();
    void SendDamagedFiles();
    void LoginStep(const TwWebObject& args);
    void PlayStep();

    // Handlers: false with the error text for a missing or wrong field.
    using Handler = bool (CLauncher::*)(const TwWebObject& args, char16_t* error, unsigned chars);
    struct HandlerEntry {
        const char* name;
        Handler handler;
    };
    static const HandlerEntry s_handlers[];
    bool OnLogin(const TwWebObject&, char16_t*, unsigned);
    bool OnPlay(const TwWebObject&, char16_t*, unsigned);
    bool OnClose(const TwWebObject&, char16_t*, unsigned);
    bool OnRestartClient(const TwWebObject&, char16_t*, unsigned);
    bool OnMin(const TwWebObject&, char16_t*, unsigned);
    bool OnCancelLogin(const TwWebObject&, char16_t*, unsigned);
    bool OnAcceptEula(const TwWebObject&, char16_t*, unsigned);
    bool OnUrl(const TwWebObject&, char16_t*, unsigned);
    bool OnDrag(const TwWebObject&, char16_t*, unsigned);
    bool OnBrowserReady(const TwWebObject&, char16_t*, unsigned);
    bool OnLogout(const TwWebObject&, char16_t*, unsigned);
    bool OnCodeAuth(const TwWebObject&, char16_t*, unsigned);
    bool OnSmsAuth(const TwWebObject&, char16_t*, unsigned);
    bool OnTotpAuth(const TwWebObject&, char16_t*, unsigned);
    bool OnPasswordHash(const TwWebObject&, char16_t*, unsigned);
    bool OnPromptAuth(const TwWebObject&, char16_t*, unsigned);
    bool OnRememberPass(const TwWebObject&, char16_t*, unsigned);
    bool OnRememberEmail(const TwWebObject&, char16_t*, unsigned);
    bool OnSetLanguage(const TwWebObject&, char16_t*, unsigned);
    bool OnAutoPlay(const TwWebObject&, char16_t*, unsigned);
    bool OnInstall(const TwWebObject&, char16_t*, unsigned);
    bool OnChangeDirectory(const TwWebObject&, char16_t*, unsigned);
    bool OnSendVerifyEmail(const TwWebObject&, char16_t*, unsigned);
    bool AnswerAuth(const char* kind, const TwWebObject& args, char16_t* error, unsigned chars);

    ILauncherView* m_view;
    uint32_t m_flags = FLAG_CONSTRUCTED;
    uint32_t m_state = LAUNCHER_STATE_NONE;
    TString<char16_t> m_statusText;
    int m_statusCode = -1;
    uint32_t m_maxFiles = 0;
    uint32_t m_lastProgressTime = 0;
    bool m_pageStarted = false;
    bool m_listening = false;
    bool m_options[32] = {};
    TString<char16_t> m_promptIds[LAUNCHER_PROMPTS_MAX];
    unsigned m_promptCount = 0;
    uint32_t m_emailTransaction = 0;  // the verification mail's request
    // What the check of the game data found, once it ran.
    bool m_checked = false;
    bool m_repairing = false;
    uint32_t m_damaged = 0;
};

// The first call makes the launcher over the view; every call adds one
// reference and answers the same object (later views are ignored).
CLauncher* LauncherCreate(ILauncherView* view);
// The last release destroys it.
void LauncherRelease(CLauncher* launcher);
// A UI option the launcher's page set (false without a launcher): the login
// context reads "remember password" through it.
bool LauncherGetUiOption(unsigned option);
// Hands a portal answer to the launcher (nothing without one).
void LauncherOnPortalReply(uint32_t transactionId, const NetErrorInfo& reply);
void LauncherSetServices(const LauncherServices& services);
// The client's own services: the browser opener (UrlOpenW, web addresses
// only), the language module, the connection's state, the agreement text
// and the second-factor answers (to the portal).
LauncherServices LauncherGetClientServices();
