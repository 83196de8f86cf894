// The login's errors in words, for the terminal and the launcher window.

#include "Core/Basics/Str.h"
#include "Vara/Login/LoginPortal.h"
#include "Vara/Param/Param.h"

namespace {

// The portal's answer to a name or password it does not know.
constexpr uint32_t LOGIN_WORDS_BAD_PASSWORD = 11;
// Play without a logged-in account answers "not connected".
constexpr uint32_t LOGIN_WORDS_NOT_CONNECTED = 7;
// The game connection found no login server it could connect to.
constexpr uint32_t LOGIN_WORDS_NO_SERVER = 58;
constexpr unsigned LOGIN_WORDS_ADDRESS_BYTES = PARAM_STRING_CHARS * 3;

// The login server the command line names (-authsrv), else the
// deployment's.
void LoginFormatNoServer(uint32_t code, char* text, unsigned bytes) {
    char address[LOGIN_WORDS_ADDRESS_BYTES];
    StrConvertWideToUtf8(address, ParamGetString(PARAM_STRING_AUTHSRV), sizeof address);
    if (address[0])
        StrPrintf(text, bytes, "cannot reach the login service at %s (error %u)", address, code);
    else
        StrPrintf(text, bytes, "cannot reach the login service (error %u)", code);
}

}  // namespace

void LoginFormatError(uint32_t code, bool play, char* text, unsigned bytes) {
    if (play && code == LOGIN_WORDS_NOT_CONNECTED)
        StrPrintf(text, bytes, "log in first (error %u)", code);
    else if (code == LOGIN_PORTAL_ERROR_UNREACHABLE && LoginPortalWasUnreachable())
        StrPrintf(text, bytes, "cannot reach the login service at %s (error %u)", LoginPortalGetAddress(), code);
    else if (code == LOGIN_PORTAL_ERROR_UNREACHABLE && !LoginPortalIsStarted())
        StrPrintf(text, bytes, "no login service is configured (error %u)", code);
    else if (code == LOGIN_WORDS_NO_SERVER)
        LoginFormatNoServer(code, text, bytes);
    else if (code == LOGIN_WORDS_BAD_PASSWORD)
        StrPrintf(text, bytes, "wrong account name or password (error %u)", code);
    else
        StrPrintf(text, bytes, "error %u", code);
}
