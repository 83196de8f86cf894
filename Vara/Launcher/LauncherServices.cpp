// The services the client gives the launcher: the browser opener, the
// language module, the game connection's state, the user agreement, the
// second-factor answers to the portal, the installation and the minimum
// system requirements.

#include "Vara/Launcher/LauncherInt.h"

#include "Engine/Install/InFolder.h"
#include "Engine/Install/Install.h"
#include "Engine/SystemInfo/SysInfo.h"
#include "Services/Url/Url.h"
#include "Vara/Const/ConstTxtEmb.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Login/LoginPortal.h"

namespace {

bool OpenWebAddress(const char16_t* url) { return url && url[0] && UrlOpenW(url); }

void SetTextAndVoiceLanguage(int language) {
    LanguageSet(language, LANGUAGE_USE_TEXT);
    LanguageSet(language, LANGUAGE_USE_VOICE);
}

int GetTextLanguage() { return LanguageGet(LANGUAGE_USE_TEXT); }

// The user agreement of this build's territory; the product ships it in
// English only.
void AgreementText(int language, TString<char16_t>* text) {
    (void)language;
    *text = u"VORLANE 2 USER AGREEMENT. By pressing Accept you agree to play fair, to keep your account to "
            u"yourself and to follow the rules of conduct of the game's worlds.";
}

bool IsInstalled() { return InstallIsInitialised() && InstallIsInstalled(true); }
bool ValidateInstallFolder(char16_t* path, unsigned chars) { return InFolderValidate(0, chars, path); }
bool InstallInto(const char16_t* folder) { return InstallIsInitialised() && InstallFromSelf(folder); }
bool PickInstallFolder(char16_t* path, unsigned chars) { return InFolderPick(0, chars, path); }
void DefaultInstallFolder(char16_t* path, unsigned chars) { InFolderGetDefault(chars, path); }

// The minimum system requirements of this machine (no graphics device yet).
void MinSpecFailures(TArray<TString<char16_t>>* texts) {
    SysInfoSummary summary;
    SysInfoGetSummary(&summary);
    TArray<uint32_t> ids;
    if (!MinSpecCheck(summary, nullptr, &ids))
        return;
    for (uint32_t id : ids)
        texts->New().AssignUtf8(ConstTxtEmbGet(id));
}

// Codes by SMS, e-mail or authenticator go to the portal alike.
void AnswerAuth(const char* kind, const char16_t* code, bool remember) {
    (void)kind;
    LoginPortalSubmitCode(code, remember);
}

void AnswerPrompts(const TString<char16_t>* answers, unsigned count, bool whitelist) {
    const char16_t* texts[LAUNCHER_PROMPTS_MAX] = {};
    if (count > LAUNCHER_PROMPTS_MAX)
        return;
    for (unsigned i = 0; i < count; ++i)
        texts[i] = answers[i].Str();
    LoginPortalSubmitPrompts(texts, count, whitelist);
}

}  // namespace

LauncherServices LauncherGetClientServices() {
    LauncherServices services{};
    services.openUrl = OpenWebAddress;
    services.setLanguage = SetTextAndVoiceLanguage;
    services.getLanguage = GetTextLanguage;
    services.isConnected = NetVaraClientAccountIsLoggedIn;
    services.agreementText = AgreementText;
    services.answerAuth = AnswerAuth;
    services.answerPrompts = AnswerPrompts;
    services.loginSession = LoginPortalGetSession;
    services.isInstalled = IsInstalled;
    services.validateInstallFolder = ValidateInstallFolder;
    services.installInto = InstallInto;
    services.pickInstallFolder = PickInstallFolder;
    services.defaultInstallFolder = DefaultInstallFolder;
    services.minSpecFailures = MinSpecFailures;
    return services;
}
