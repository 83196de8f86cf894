// The page's handlers. Each takes exactly one argument, the page's property
// object; a wrong count or an argument that is no object is answered to the
// page and changes nothing.

#include <cstring>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Services/Crypt/CptCbc.h"
#include "Vara/Launcher/LauncherInt.h"
#include "Vara/Login/LoginRemember.h"
#include "Vara/Param/Param.h"

namespace {

// Returns false in every case, so a reader can end in `|| FieldError(...)` and a handler can
// return it directly. The index is fixed at 0 because a handler has a single argument; the field
// name tells the page what was wrong. A missing "marketing" gives "Invalid parameter at index #0:
// marketing".
bool FieldError(char16_t* error, unsigned chars, const char* field) {
    StrPrintf(error, chars, u"Invalid parameter at index #%u: %S", 0u, field);
    return false;
}

// The property is looked up by the wide key, while the narrow field name is used just for the
// error text. When the lookup succeeds, the `||` stops there and the error buffer stays untouched.
bool ReadBool(const TwWebObject& args, const char16_t* key, const char* field, bool* out, char16_t* error,
              unsigned chars) {
    return args.GetBool(key, out) || FieldError(error, chars, field);
}

// Works as ReadBool does, for text. An empty string that is present counts as read, so a handler
// that cares about emptiness must check for itself.
bool ReadString(const TwWebObject& args, const char16_t* key, const char* field, TString<char16_t>* out,
                char16_t* error, unsigned chars) {
    return args.GetString(key, out) || FieldError(error, chars, field);
}

// The characters are overwritten before Clear, while Data and Count still describe them; after
// Clear there would be nothing left to find them by. Count is in characters, hence the
// multiplication to get bytes.
void WipeString(TString<char16_t>* text) {
    if (text->Data() && text->Count())
        CryptWipe(text->Data(), text->Count() * sizeof(char16_t));
    text->Clear();
}

}  // namespace

// OnPageCall searches this table from the top, and the names must match exactly, including case. A
// new handler can't be reached by the page until it has an entry here.
const CLauncher::HandlerEntry CLauncher::s_handlers[] = {
    {"login", &CLauncher::OnLogin},
    {"play", &CLauncher::OnPlay},
    {"close", &CLauncher::OnClose},
    {"restartClient", &CLauncher::OnRestartClient},
    {"min", &CLauncher::OnMin},
    {"cancelLogin", &CLauncher::OnCancelLogin},
    {"acceptEula", &CLauncher::OnAcceptEula},
    {"url", &CLauncher::OnUrl},
    {"drag", &CLauncher::OnDrag},
    {"browserReady", &CLauncher::OnBrowserReady},
    {"logout", &CLauncher::OnLogout},
    {"codeAuth", &CLauncher::OnCodeAuth},
    {"smsAuth", &CLauncher::OnSmsAuth},
    {"totpAuth", &CLauncher::OnTotpAuth},
    {"passwordHash", &CLauncher::OnPasswordHash},
    {"promptAuth", &CLauncher::OnPromptAuth},
    {"rememberPass", &CLauncher::OnRememberPass},
    {"rememberEmail", &CLauncher::OnRememberEmail},
    {"setLanguage", &CLauncher::OnSetLanguage},
    {"autoPlay", &CLauncher::OnAutoPlay},
    {"install", &CLauncher::OnInstall},
    {"changeDirectory", &CLauncher::OnChangeDirectory},
    {"sendVerifyEmail", &CLauncher::OnSendVerifyEmail},
};

// Finds the handler by name, checks the argument and passes the object on. False means the call
// was refused and the error text says why. True means just that the call was well formed: several
// handlers return it after doing nothing, for example when a service isn't set.
bool CLauncher::OnPageCall(const char* handler, const TwWebArray* args, char16_t* error, unsigned errorChars) {
    // With a buffer of zero characters even the terminator would be written out of bounds.
    if (errorChars)
        error[0] = 0;
    for (const HandlerEntry& entry : s_handlers) {
        if (std::strcmp(entry.name, handler) != 0)
            continue;
        // A null array counts as zero arguments, so it is refused with "Expected 1, got 0." and
        // the GetObject call below can rely on a non-null pointer.
        const unsigned count = args ? args->Count() : 0;
        if (count != 1) {
            StrPrintf(error, errorChars, u"Invalid parameter count. Expected %u, got %u.", 1u, count);
            return false;
        }
        TRef<TwWebObject> object;
        if (!args->GetObject(0, &object)) {
            StrPrintf(error, errorChars, u"Invalid parameter at index #%u: %s", 0u, u"not an object");
            return false;
        }
        return (this->*entry.handler)(*object, error, errorChars);
    }
    StrPrintf(error, errorChars, u"Unknown handler: %S", handler);
    return false;
}

// Checks that both fields are there before LoginStep has any effect. The page gets true once they
// are, even if LoginStep then does nothing because a login is running; the result of the login is
// not reported here.
bool CLauncher::OnLogin(const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> name;
    TString<char16_t> password;
    const bool valid = ReadString(args, u"name", "name", &name, error, chars) &&
                       ReadString(args, u"password", "password", &password, error, chars);
    // This copy served the check alone. It is wiped whether or not the check passed, and LoginStep
    // reads its own.
    WipeString(&password);
    if (valid)
        LoginStep(args);
    return valid;
}

// Saves or erases what is to be remembered, then starts the login with a password or a token. The
// remembered data changes before the login's outcome is known.
void CLauncher::LoginStep(const TwWebObject& args) {
    LoginClient::CContext* login = LoginClientGet();
    // Leaving this early means a second press during a login changes neither the remembered name
    // nor the password.
    if (login->IsBusy())
        return;
    TString<char16_t> name;
    TString<char16_t> password;
    args.GetString(u"name", &name);
    args.GetString(u"password", &password);
    // May point into name's own buffer, so name must stay unchanged until the login call below has
    // been made.
    const char16_t* account = name.Count() ? name.Str() : u"";
    // With the option off, the empty string replaces a name saved earlier.
    LoginRememberSetName(GetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_NAME) ? account : u"");

    const bool rememberPassword = GetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_PASSWORD);
    char16_t remembered[LOGIN_PASSWORD_CHARS] = {};
    // Names with a backslash are domain logins: their password itself may be
    // remembered, sealed.
    const bool domainLogin = name.Count() && StrChr(account, u'\\');
    if (domainLogin && rememberPassword) {
        if (!password.IsEmpty())
            LoginRememberSetPassword(password.Str());
        else if (LoginRememberGetPassword(remembered, LOGIN_PASSWORD_CHARS))
            password = remembered;
    } else {
        LoginRememberErasePassword();
    }

    // Without a password, the portal's remembered token logs in.
    uint32_t tokenVersion = 0;
    TArray<uint8_t> token;
    // Tested after the block above, so a domain login whose saved password was found goes the
    // password way. If the option is off or no token can be read, Login is called even with an
    // empty password.
    if (password.IsEmpty() && rememberPassword && LoginRememberGetToken(&tokenVersion, &token))
        login->LoginWithToken(account, tokenVersion, token.Data(), token.Count(), LoginClient::LOGIN_FLAGS_LAUNCHER);
    else
        login->Login(account, password.Count() ? password.Str() : u"", LoginClient::LOGIN_FLAGS_LAUNCHER);
    if (token.Count())
        CryptWipe(token.Data(), token.Count());
    // Both local copies of the password go, the fixed buffer as well as the string it may have
    // been copied to.
    CryptWipe(remembered, sizeof remembered);
    WipeString(&password);
}

bool CLauncher::OnPlay(const TwWebObject&, char16_t*, unsigned) {
    PlayStep();
    return true;
}

// Passes two gates, the connection and the agreement, before it sets FLAG_PLAY. The flag is a
// request; nothing is started here.
void CLauncher::PlayStep() {
    // A service that isn't set counts as disconnected.
    if (!g_launcherServices.isConnected || !g_launcherServices.isConnected()) {
        OnConnectionError({7, 0, 0, 2065}, 0, u"disconnected");
        return;
    }
    LoginClient::CContext* login = LoginClientGet();
    if (!login->IsAgreementAccepted()) {
        // The command line's scripted login accepts for the player.
        if (!ParamIsScriptedLogin()) {
            TString<char16_t> text;
            // Without this service the text stays empty, but the agreement is still shown and Play
            // still waits for it.
            if (g_launcherServices.agreementText)
                g_launcherServices.agreementText(g_launcherServices.getLanguage ? g_launcherServices.getLanguage() : 0,
                                                 &text);
            TRef<TwWebObject> args = TwWebNewObject();
            args->SetString(u"text", text.Count() ? text.Str() : u"");
            // Returns without FLAG_PLAY. The page's acceptEula call sets the flag itself, so the
            // player needn't press Play again.
            Raise("showEula", args.Get());
            return;
        }
        login->AcceptAgreement();
        // Nobody was asked in a scripted login, so consent is recorded as refused.
        login->SetMarketingConsent(false);
    }
    m_flags |= FLAG_PLAY;
}

bool CLauncher::OnClose(const TwWebObject&, char16_t*, unsigned) {
    m_flags |= FLAG_CLOSE;
    return true;
}

bool CLauncher::OnRestartClient(const TwWebObject&, char16_t*, unsigned) {
    // The restart is scheduled before the launcher is asked to close. Without the service this
    // acts like OnClose.
    if (g_launcherServices.scheduleRestart)
        g_launcherServices.scheduleRestart();
    m_flags |= FLAG_CLOSE;
    return true;
}

bool CLauncher::OnMin(const TwWebObject&, char16_t*, unsigned) {
    if (m_view)
        m_view->Minimise();
    return true;
}

bool CLauncher::OnCancelLogin(const TwWebObject&, char16_t*, unsigned) {
    LoginClientGet()->CancelLogin();
    return true;
}

bool CLauncher::OnAcceptEula(const TwWebObject& args, char16_t* error, unsigned chars) {
    bool marketing = false;
    // Read first, so a malformed call accepts no agreement.
    if (!ReadBool(args, u"marketing", "marketing", &marketing, error, chars))
        return false;
    LoginClientGet()->AcceptAgreement();
    LoginClientGet()->SetMarketingConsent(marketing);
    m_flags |= FLAG_PLAY;
    return true;
}

bool CLauncher::OnUrl(const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> url;
    if (!ReadString(args, u"url", "url", &url, error, chars))
        return false;
    // The opener takes web addresses only and starts no shell.
    if (!url.IsEmpty() && g_launcherServices.openUrl)
        g_launcherServices.openUrl(url.Str());
    return true;
}

bool CLauncher::OnDrag(const TwWebObject&, char16_t*, unsigned) {
    m_flags |= FLAG_DRAG;
    return true;
}

bool CLauncher::OnBrowserReady(const TwWebObject&, char16_t*, unsigned) {
    PageReady();
    return true;
}

bool CLauncher::OnLogout(const TwWebObject&, char16_t*, unsigned) {
    LoginClient::CContext* login = LoginClientGet();
    if (!login->IsBusy())
        login->Logout();
    // The page's function is called even if a busy login kept Logout from running. A view that
    // isn't ready yet is skipped.
    if (m_view && m_view->IsReady())
        m_view->CallFunction("logout", nullptr);
    return true;
}

// Shared by the three code handlers, which differ just in the kind they pass. Both fields must be
// read before the service sees either.
bool CLauncher::AnswerAuth(const char* kind, const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> code;
    bool remember = false;
    if (!ReadString(args, u"code", "code", &code, error, chars) ||
        !ReadBool(args, u"remember", "remember", &remember, error, chars))
        return false;
    if (g_launcherServices.answerAuth)
        g_launcherServices.answerAuth(kind, code.Count() ? code.Str() : u"", remember);
    WipeString(&code);
    return true;
}

bool CLauncher::OnCodeAuth(const TwWebObject& args, char16_t* error, unsigned chars) {
    return AnswerAuth("code", args, error, chars);
}
bool CLauncher::OnSmsAuth(const TwWebObject& args, char16_t* error, unsigned chars) {
    return AnswerAuth("sms", args, error, chars);
}
bool CLauncher::OnTotpAuth(const TwWebObject& args, char16_t* error, unsigned chars) {
    return AnswerAuth("totp", args, error, chars);
}

bool CLauncher::OnPasswordHash(const TwWebObject&, char16_t*, unsigned) {
    TRef<TwWebObject> args = TwWebNewObject();
    // The page learns whether a token is stored, not the token itself.
    args->SetBool(u"hasHash", LoginRememberHasToken());
    Raise("passwordHash", args.Get());
    return true;
}

bool CLauncher::OnPromptAuth(const TwWebObject& args, char16_t* error, unsigned chars) {
    int32_t count = 0;
    bool whitelist = false;
    // The count may not exceed m_promptCount, because the loop below uses it to index the stored
    // prompt ids. With 2 prompts held, a count of 3 is refused, while fewer answers than prompts
    // are allowed.
    if (!args.GetInt(u"promptCount", &count) || count < 0 || count >= static_cast<int32_t>(LAUNCHER_PROMPTS_MAX) ||
        static_cast<unsigned>(count) > m_promptCount)
        return FieldError(error, chars, "promptCount");
    if (!ReadBool(args, u"whitelist", "whitelist", &whitelist, error, chars))
        return false;
    TString<char16_t> answers[LAUNCHER_PROMPTS_MAX];
    for (int32_t i = 0; i < count; ++i) {
        // Each answer is a property named by its prompt's id. If one is missing, those already
        // read are wiped and the service is not called.
        if (!args.GetString(m_promptIds[i].Str(), &answers[i])) {
            for (TString<char16_t>& answer : answers)
                WipeString(&answer);
            return FieldError(error, chars, "prompt answer");
        }
    }
    if (g_launcherServices.answerPrompts)
        g_launcherServices.answerPrompts(answers, static_cast<unsigned>(count), whitelist);
    for (TString<char16_t>& answer : answers)
        WipeString(&answer);
    return true;
}

bool CLauncher::OnRememberPass(const TwWebObject& args, char16_t* error, unsigned chars) {
    bool remembered = false;
    if (!ReadBool(args, u"remembered", "remembered", &remembered, error, chars))
        return false;
    SetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_PASSWORD, remembered);
    // Switching off takes effect at once on both the token and the password. Switching on stores
    // neither here; LoginStep deals with the password at the next login.
    if (!remembered) {
        LoginRememberEraseToken();
        LoginRememberErasePassword();
    }
    return true;
}

bool CLauncher::OnRememberEmail(const TwWebObject& args, char16_t* error, unsigned chars) {
    bool remembered = false;
    if (!ReadBool(args, u"remembered", "remembered", &remembered, error, chars))
        return false;
    // Switching on saves no name yet; LoginStep does that at the next login.
    SetUiOption(LoginClient::LOGIN_OPTION_REMEMBER_NAME, remembered);
    // The box shows what is saved: a name no longer wanted goes now.
    if (!remembered)
        LoginRememberSetName(u"");
    return true;
}

bool CLauncher::OnSetLanguage(const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> name;
    if (!ReadString(args, u"language", "language", &name, error, chars))
        return false;
    const int language = LanguageFromName(name.Count() ? name.Str() : u"");
    // A result outside 0 to LANGUAGES - 1 leaves the language as it is, and the page still gets
    // true.
    if (language >= 0 && language < LANGUAGES && g_launcherServices.setLanguage)
        g_launcherServices.setLanguage(language);
    return true;
}

bool CLauncher::OnAutoPlay(const TwWebObject& args, char16_t* error, unsigned chars) {
    bool autoPlay = false;
    if (!ReadBool(args, u"autoPlay", "hasAutoPlay", &autoPlay, error, chars))
        return false;
    SetUiOption(LoginClient::LOGIN_OPTION_AUTO_PLAY, autoPlay);
    return true;
}

// The client installs itself: the page names the folder, or asks for the
// chooser. A copy that is installed already installs nothing.
bool CLauncher::OnInstall(const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> folder;
    if (!ReadString(args, u"installDir", "installDir", &folder, error, chars))
        return false;
    // Refused rather than cut short, since a truncated path would name another folder. A path of
    // exactly LAUNCHER_INSTALL_DIR_CHARS fits, as the buffer below has one more place for the
    // terminator.
    if (folder.Length() > LAUNCHER_INSTALL_DIR_CHARS)
        return FieldError(error, chars, "installDir");
    if (!g_launcherServices.installInto || (g_launcherServices.isInstalled && g_launcherServices.isInstalled()))
        return true;
    char16_t path[LAUNCHER_INSTALL_DIR_CHARS + 1];
    StrCopy(path, folder.Str(), LAUNCHER_INSTALL_DIR_CHARS + 1);
    // A refused folder ends the call with true and no install, leaving the launcher open.
    if (g_launcherServices.validateInstallFolder &&
        !g_launcherServices.validateInstallFolder(path, LAUNCHER_INSTALL_DIR_CHARS + 1))
        return true;
    // The launcher closes once the installed copy runs; after a failed
    // install it stays, for another folder.
    if (g_launcherServices.installInto(path))
        m_flags |= FLAG_CLOSE;
    return true;
}

bool CLauncher::OnChangeDirectory(const TwWebObject& args, char16_t* error, unsigned chars) {
    TString<char16_t> folder;
    if (!ReadString(args, u"installDir", "installDir", &folder, error, chars))
        return false;
    if (folder.Length() > LAUNCHER_INSTALL_DIR_CHARS)
        return FieldError(error, chars, "installDir");
    if (!g_launcherServices.pickInstallFolder)
        return true;
    char16_t path[LAUNCHER_INSTALL_DIR_CHARS + 1];
    // The chooser is handed the page's current folder in the same buffer that it returns the
    // choice in.
    StrCopy(path, folder.Str(), LAUNCHER_INSTALL_DIR_CHARS + 1);
    // Until the player picks a usable folder or cancels.
    while (g_launcherServices.pickInstallFolder(path, LAUNCHER_INSTALL_DIR_CHARS + 1)) {
        // `continue` runs the loop condition again, which reopens the chooser. Without a validator
        // the first pick is taken. Cancelling ends the loop with no event, so the page keeps its
        // folder.
        if (g_launcherServices.validateInstallFolder &&
            !g_launcherServices.validateInstallFolder(path, LAUNCHER_INSTALL_DIR_CHARS + 1))
            continue;
        TRef<TwWebObject> event = LauncherArgs();
        event->SetString(u"installDir", path);
        Raise("installPath", event.Get());
        break;
    }
    return true;
}

bool CLauncher::OnSendVerifyEmail(const TwWebObject&, char16_t*, unsigned) {
    // The id lets OnPortalReply recognise the answer. A second request replaces it, so a late
    // reply to the first is ignored.
    if (g_launcherServices.sendVerifyEmail)
        m_emailTransaction = g_launcherServices.sendVerifyEmail();
    return true;
}

void CLauncher::OnPortalReply(uint32_t transactionId, const NetErrorInfo& reply) {
    // Zero means no request is waiting, so a reply with id 0 must not match the idle value.
    if (!transactionId || transactionId != m_emailTransaction)
        return;
    // Cleared before the error is looked at, so that any matching reply, including a success, ends
    // the wait.
    m_emailTransaction = 0;
    // The page words the refusals it knows: an address that is not the
    // account's (11) and one already verified or unusable (3003).
    if (reply.error != 11 && reply.error != 3003)
        return;
    TRef<TwWebObject> args = LauncherArgs();
    args->SetInt(u"error", reply.error);
    Raise("updateEmailResult", args.Get());
}
