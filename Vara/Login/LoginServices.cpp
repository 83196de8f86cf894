// The client's own services of the login context: the game connection and
// the language module. The platform service's login (the password check that
// starts the account login) is the launch flow's to add.

#include "Vara/Login/Login.h"

#include "Vara/Language/LanguageApi.h"
#include "Vara/Net/NetCli.h"

namespace {

uint32_t TextLanguage() {
    const int language = LanguageGet(LANGUAGE_USE_TEXT);
    return language < 0 ? 0u : static_cast<uint32_t>(language);
}

}  // namespace

LoginClient::LoginServices LoginClientGetClientServices() {
    LoginClient::LoginServices services{};
    services.logout = NetVaraClientLogout;
    services.language = TextLanguage;
    services.getDisplayName = NetVaraClientGetLoginName;
    return services;
}
