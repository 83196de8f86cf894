#include "Vara/Main/Launch/LaunchPage.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Event/Evt.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Text/TextKeyMsg.h"
#include "Engine/Window/Win.h"
#include "Vara/Launcher/LauncherNative.h"
#include "Vara/Login/Login.h"
#include "Vara/Login/LoginPortal.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainLayers.h"
#include "Vara/Main/MainProduct.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/World/Account/AcctEula.h"

namespace {

// The launcher's own agreement text, for a build without the agreement file.
void (*s_builtInAgreement)(int language, TString<char16_t>* text) = nullptr;

// The launcher and the window it draws in live as long as a reference does.
struct LaunchPageState {
    CLauncherNativeView* view;
    CLauncher* launcher;
    unsigned references;
    // The ready line waits to be told until the window is on the screen.
    bool readyUntold;
};

constinit LaunchPageState s_page = {};
constinit bool s_loginBuilt = false;
// The last login ended in an error.
constinit bool s_loginFailed = false;

constexpr char16_t PORTAL_TRUST_SETTING[] = u"VL_PORTAL_TRUST_FILE";
constexpr char16_t PORTAL_NAME_SETTING[] = u"VL_PORTAL_NAME";
constexpr unsigned LINE_CHARS = 256;

void WriteLine(const char* text) { ConsoleLine(CONSOLE_OUT, "Vl2: %s", text); }

// The portal model starts over with each account: empty when a login
// begins and after a logout.
void ResetPortalModel() {
    if (PortalClient::CContext* portal = PortalClientContextGet())
        portal->Reset();
}

// Tells the terminal and the log how the login went; a failed login of the
// command line makes the run fail. The portal model follows the account.
class CLoginLines final : public LoginClient::INotify {
public:
    void OnLoginBegin() override {
        s_loginFailed = false;
        ResetPortalModel();
        WriteLine("logging in");
    }
    void OnLogoutComplete() override { ResetPortalModel(); }
    void OnLoginSuccess() override {
        // The account's own record tells whether its password must change.
        if (PortalClient::CContext* portal = PortalClientContextGet())
            portal->GetOwnUserInfo();
        char16_t name[NET_LOGIN_NAME_CHARS];
        LoginClientGet()->GetDisplayName(name, NET_LOGIN_NAME_CHARS);
        char line[LINE_CHARS];
        StrPrintf(line, sizeof line, "logged in as %S", name);
        LogPrintfA(LOG_PERF, "%s", line);
        WriteLine(line);
    }
    void OnLoginError(const LoginClient::ErrorRecord& error, uint32_t, uint32_t) override {
        s_loginFailed = true;
        char words[LINE_CHARS];
        LoginFormatError(error.error, false, words, sizeof words);
        LogPrintfA(LOG_ERROR, "The login failed: %s (product %u, module %u, line %u)", words, error.product,
                   error.module, error.line);
        char line[LINE_CHARS];
        StrPrintf(line, sizeof line, "the login failed: %s", words);
        WriteLine(line);
        if (!s_page.launcher)
            ClientSetExitStatus(CLIENT_EXIT_FAILED);
    }
    void OnLoginCancel() override { WriteLine("the login was cancelled"); }
};

constinit CLoginLines s_loginLines;

// The portal requests the launcher makes, and their answers.
class CLauncherPortalReplies final : public PortalClient::IContextNotify {
public:
    void OnTransactionReply(uint32_t transactionId, const NetErrorInfo& reply) override {
        LauncherOnPortalReply(transactionId, reply);
    }
};

constinit CLauncherPortalReplies s_launcherReplies;

uint32_t SendVerifyEmail() {
    PortalClient::CContext* portal = PortalClientContextGet();
    return portal && LoginPortalIsStarted() ? portal->ResendMail() : 0;
}

// The portal named on the command line, trusted by the anchors of the file
// VL_PORTAL_TRUST_FILE names, under the name VL_PORTAL_NAME gives.
void StartPortal() {
    if (ParamIsStringEmpty(PARAM_STRING_PORTAL))
        return;
    char address[PARAM_STRING_CHARS * 3];
    StrConvertWideToUtf8(address, ParamGetString(PARAM_STRING_PORTAL), sizeof address);
    char16_t trust[PARAM_STRING_CHARS] = {};
    const unsigned length = EnvGetVariable(PORTAL_TRUST_SETTING, PARAM_STRING_CHARS, trust);
    if (length >= PARAM_STRING_CHARS)
        trust[0] = 0;
    char16_t wideName[PARAM_STRING_CHARS] = {};
    char name[PARAM_STRING_CHARS * 3] = {};
    if (EnvGetVariable(PORTAL_NAME_SETTING, PARAM_STRING_CHARS, wideName) < PARAM_STRING_CHARS)
        StrConvertWideToUtf8(name, wideName, sizeof name);
    if (!LoginPortalStart(ProgramId(), address, name, trust))
        WriteLine("the portal could not be started: logins will fail");
}

// The graphics device, once it is up, names a driver with known faults.
bool DriverWarning(const char** vendor, const char** current, const char** recommended) {
    return GrDeviceIsAvailable() && GrDeviceCheckDriver(vendor, current, recommended);
}

// The user agreement of the product's territory in the language, from the
// agreement file; the built-in text when the file gives none.
void AgreementText(int language, TString<char16_t>* text) {
    const MainLayerHooks& layers = MainGetLayerHooks();
    const uint32_t territory = layers.uiDefaultTerritory ? layers.uiDefaultTerritory() : 0;
    AccountCliGetEulaString(territory < AccountClient::TERRITORIES ? territory : 0,
                            language >= 0 && static_cast<uint32_t>(language) < AccountClient::LANGUAGES
                                ? static_cast<uint32_t>(language)
                                : 0,
                            text);
    if (!text->Length() && s_builtInAgreement)
        s_builtInAgreement(language, text);
}

}  // namespace

void LaunchPageStartup() {
    LoginClientStartup();
    // The keys message must be known before the game channel opens.
    TextStringKeysStartup();
    // The portal checks the password and hands the account login to the
    // game connection.
    LoginClientSetServices(LoginClientGetClientServices());
    LauncherServices launcher = LauncherGetClientServices();
    launcher.sendVerifyEmail = SendVerifyEmail;
    launcher.driverWarning = DriverWarning;
    s_builtInAgreement = launcher.agreementText;
    launcher.agreementText = AgreementText;
    LauncherSetServices(launcher);
    s_loginBuilt = true;
}

void LaunchPageStartLogin() {
    if (!s_loginBuilt)
        return;
    StartPortal();
    // The portal model of this thread takes the portal's events, which the
    // glue turns into network events once the portal link exists.
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->RegisterNetHandler();
        portal->RegisterContextNotify(&s_launcherReplies);
    }
    if (LoginPortalIsStarted())
        PlGlueStart(EvtContextGet());
    LoginClientGet()->AddListener(&s_loginLines);
    LoginClientGet()->Start();
}

void LaunchPageStopLogin() {
    if (s_loginBuilt && LoginClientGet()->IsStarted()) {
        LoginClientGet()->Stop();
        LoginClientGet()->RemoveListener(&s_loginLines);
    }
    if (LoginPortalIsStarted())
        PlGlueStop();
    if (PortalClient::CContext* portal = PortalClientContextGet()) {
        portal->UnregisterContextNotify(&s_launcherReplies);
        portal->UnregisterNetHandler();
    }
    LoginPortalStop();
}

bool LaunchPageLoginFailed() { return s_loginFailed; }

bool LaunchPageLoginBusy() { return s_loginBuilt && LoginClientGet()->IsStarted() && LoginClientGet()->IsBusy(); }

void LaunchPageAutoLogin() {
    if (s_loginBuilt && LoginClientGet()->IsStarted())
        LoginClientGet()->AutoLogin();
}

void* LaunchPageCreate() {
    if (!s_page.launcher) {
        if (!WinOpenDisplay()) {
            if (const char* error = WinGetDisplayError(); error[0])
                WriteLine(error);
            return nullptr;
        }
        s_page.view = MemNew<CLauncherNativeView>(MemCategoryGetUI());
        s_page.launcher = LauncherCreate(s_page.view);
        s_page.view->SetLauncher(s_page.launcher);
        s_page.references = 1;
        return s_page.launcher;
    }
    ++s_page.references;
    return LauncherCreate(s_page.view);
}

void LaunchPageRelease(void* page) {
    ASSERT(page && page == s_page.launcher && s_page.references);
    if (!page || page != s_page.launcher || !s_page.references)
        return;
    LauncherRelease(s_page.launcher);
    if (--s_page.references)
        return;
    // The launcher is gone with its last reference: its window goes now.
    MemDelete(s_page.view);
    s_page = {};
    WinCloseDisplay();
}

const char* LaunchPageShowReady() {
    if (!s_page.view || !s_page.view->IsReady())
        return nullptr;
    // The page's own events say nothing about the finished download.
    s_page.view->SetStatusLine(u"Ready to play: log in and press Play.");
    s_page.readyUntold = true;
    return LaunchPageTakeShownReady();
}

const char* LaunchPageTakeShownReady() {
    if (!s_page.readyUntold || !s_page.view || !s_page.view->IsShown())
        return nullptr;
    s_page.readyUntold = false;
    return s_page.view->GetStatusText();
}

bool LaunchPageShow() { return s_page.view && s_page.view->Start(); }
