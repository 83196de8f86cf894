// The client's own services of the login context: the portal's password
// check that starts the account login, the game connection, the language
// module and the user agreement.

#include "Vara/Login/Login.h"

#include "Vara/Language/LanguageApi.h"
#include "Vara/Launcher/Launcher.h"
#include "Vara/Login/LoginPortal.h"
#include "Vara/Net/NetCli.h"

namespace {

// The territory whose agreement the player accepts: this platform's build
// serves one.
constexpr uint32_t LOGIN_TERRITORY = 1;

// The agreement accepted in this session (0: none yet).
constinit uint32_t s_acceptedTerritory = 0;

uint32_t TextLanguage() {
    const int language = LanguageGet(LANGUAGE_USE_TEXT);
    return language < 0 ? 0u : static_cast<uint32_t>(language);
}

uint32_t Territory() { return LOGIN_TERRITORY; }
uint32_t AcceptedTerritory() { return s_acceptedTerritory; }
void AcceptAgreement(uint32_t territory) { s_acceptedTerritory = territory; }

}  // namespace

LoginClient::LoginServices LoginClientGetClientServices() {
    LoginClient::LoginServices services{};
    services.beginLogin = LoginPortalBeginLogin;
    services.beginTokenLogin = LoginPortalBeginTokenLogin;
    services.cancelLogin = LoginPortalCancel;
    services.verifyToken = LoginPortalTokenIsReadable;
    services.uiOption = LauncherGetUiOption;
    services.logout = NetVaraClientLogout;
    services.language = TextLanguage;
    services.getDisplayName = NetVaraClientGetLoginName;
    services.territory = Territory;
    services.acceptedTerritory = AcceptedTerritory;
    services.acceptAgreement = AcceptAgreement;
    return services;
}
