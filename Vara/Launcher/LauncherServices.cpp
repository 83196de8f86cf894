// The services the client gives the launcher: the browser opener, the
// language module and the game connection's state.

#include "Vara/Launcher/LauncherInt.h"

#include "Services/Url/Url.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Language/LanguageApi.h"

namespace {

bool OpenWebAddress(const char16_t* url) { return url && url[0] && UrlOpenW(url); }

void SetTextAndVoiceLanguage(int language) {
    LanguageSet(language, LANGUAGE_USE_TEXT);
    LanguageSet(language, LANGUAGE_USE_VOICE);
}

int GetTextLanguage() { return LanguageGet(LANGUAGE_USE_TEXT); }

}  // namespace

LauncherServices LauncherGetClientServices() {
    LauncherServices services{};
    services.openUrl = OpenWebAddress;
    services.setLanguage = SetTextAndVoiceLanguage;
    services.getLanguage = GetTextLanguage;
    services.isConnected = NetVaraClientAccountIsLoggedIn;
    return services;
}
