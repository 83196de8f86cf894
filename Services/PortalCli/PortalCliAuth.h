#pragma once
// The portal login: a conversation of Auth requests on the portal link.
// "StartTls" turns the link into TLS (the host checked is the gate host, or
// the one a GetHostname reply names), then GetHostname, then StartSsoLogin
// by password or stored token; the portal may ask for a code or for prompt
// inputs, or name a request to wait on, and its last reply carries the user
// id. A successful login is announced to the portal listeners.
//
// Results: the caller's result object gets exactly one answer (OnDone,
// OnError or OnLoggedIn) and then one Release. Errors made here carry
// server 1000 and module 7006. Secrets (password, token) are never logged
// and are wiped once written into the request.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"

class IPortalCliAuthNotify {
public:
    virtual void Release() = 0;
    // A failure made here (all zero: success without more to say).
    virtual void OnDone(const PortalCliShortError& error) = 0;
    // A failure record, from the portal unchanged or made here.
    virtual void OnError(const StsError& error) = 0;
    virtual void OnLoggedIn(const Guid& userId, bool emailVerified, const char* host) {
        (void)userId;
        (void)emailVerified;
        (void)host;
    }
    // The login waits: for a code (SMS 1, EmailCode 5, Totp 6), the prompt
    // inputs (MultiInput 7), or an approval elsewhere (2, 3, 4).
    virtual void OnAuthState(uint32_t authType) { (void)authType; }
    virtual void OnPromptInput(const char16_t* message, const Guid& inputId) {
        (void)message;
        (void)inputId;
    }
    virtual void OnPromptHeader(const char16_t* text) { (void)text; }
    virtual void OnProvider(const char* provider) { (void)provider; }

protected:
    ~IPortalCliAuthNotify() = default;
};

// Auth types of the login replies.
enum PortalCliAuthType : uint32_t {
    PORTAL_AUTH_TYPE_NONE = 0,
    PORTAL_AUTH_TYPE_SMS = 1,
    PORTAL_AUTH_TYPE_SMARTPHONE = 2,
    PORTAL_AUTH_TYPE_VASCO = 3,
    PORTAL_AUTH_TYPE_EMAIL = 4,
    PORTAL_AUTH_TYPE_EMAIL_CODE = 5,
    PORTAL_AUTH_TYPE_TOTP = 6,
    PORTAL_AUTH_TYPE_MULTI_INPUT = 7,
    PORTAL_AUTH_TYPE_UNKNOWN = 8,
};
// "None", "SMS", ... by number; unknown text reads as 8.
uint32_t PortalCliAuthTypeFromName(const char* name);

// Error codes of the login beyond those of the request helpers.
constexpr uint32_t PORTAL_AUTH_ERROR_NO_CONNECTION = 42;
constexpr uint32_t PORTAL_AUTH_ERROR_TLS = 48;
constexpr uint32_t PORTAL_AUTH_ERROR_TLS_VERSION = 3002;
constexpr uint32_t PORTAL_AUTH_ERROR_TLS_ACCESS = 3039;
constexpr uint32_t PORTAL_AUTH_TIMEOUT_MS = 30000;
constexpr uint32_t PORTAL_AUTH_WAIT_TIMEOUT_MS = 600000;

// The login's error for a TLS alert description.
uint32_t PortalCliAuthAlertError(uint32_t description);

struct PortalCliProvider {
    const char* name = "Hx";
    bool hostLookup = true;
    bool savePassword = false;
};

// Starts a login (any earlier one is closed). language: 0..5 or -1. The
// login name holds at most 64 characters and the password 100; longer
// input ends at once in OnDone with code 51.
void PortalCliLogin(const char16_t* loginName, const char16_t* password, int language,
                    IPortalCliAuthNotify* result, const PortalCliProvider* provider);
// Starts a login with a stored password token, sealed as the token
// announcement handed it out. A single-sign-on token (version 255) without
// a provider name, and a token that does not open, end at once in OnDone
// with code 11.
void PortalCliLoginWithToken(const char16_t* loginName, uint32_t tokenVersion, const void* sealed,
                             unsigned sealedBytes, int language, IPortalCliAuthNotify* result,
                             const PortalCliProvider* provider);
// Resumes the last successful login once the link is up (unless the portal
// client is stopped): it offers that login's TLS session, which the portal
// ties to the login; when the portal does not resume that session, the
// login's user id and resume token go instead. The saved session is used
// once. The listeners hear OnResumed or OnLoginFailed (code 7 when nothing
// is saved). A logged-in session whose link goes does this by itself.
void PortalCliResume();
// Resumes a login by user id and resume token once the link is up (unless
// the portal client is stopped); the listeners hear OnResumed or
// OnLoginFailed. A logged-in session whose link goes does this by itself.
void PortalCliResumeWithToken(const Guid& userId, const Guid& resumeToken);
// Answers the code the login waits for (at most 7 characters).
void PortalCliSubmitOtp(const char16_t* code, bool whitelistIp);
// Answers the prompt inputs the login waits for.
void PortalCliSubmitAuthPrompt(const PortalCliPromptInput* inputs, unsigned count, bool whitelistIp);
// Logs the current session out; OnError gets the portal's record (code 0:
// done). Without a session: OnDone with code 7.
void PortalCliLogout(IPortalCliAuthNotify* result);
// Asks the portal to create a single-sign-on account (user center: the
// portal's number of the account's region) on the current session; the
// reply goes on as a login reply. The login's result hears it when one still
// waits (this result then hears OnDone with code 0), else this result does.
// Without a session: OnDone with code 7.
void PortalCliCreateSsoAccount(const char16_t* userName, uint32_t userCenter, int language,
                               IPortalCliAuthNotify* result);
// Answers a login request this client does not offer: OnDone with code 51.
void PortalCliRefuseRequest(IPortalCliAuthNotify* result);
// True when the sealed token opens with this user's key; the opened bytes
// are wiped at once.
bool PortalCliTokenIsReadable(const void* sealed, unsigned sealedBytes);
// The system's integrated authentication (NTLM) for a domain login
// ("DOMAIN\user", the user part ending at an optional ';'). This system has
// none: no factory is set, and such a login without password or token ends
// in OnDone with code 51 and a log line that says why. With a factory (a
// test's), the login speaks through the context: its first token goes with
// StartSsoLogin, and each "KeyData" of a reply is answered with UpgradeSsoLogin.
class IPortalCliNtlmContext {
public:
    virtual void Destroy() = 0;
    // The next token for the portal: the first from no input, then the
    // answer to the portal's. False: the context failed (ErrorCode).
    virtual bool NextToken(const uint8_t* in, unsigned inBytes, TArray<uint8_t>* out) = 0;
    virtual uint32_t ErrorCode() const = 0;

protected:
    ~IPortalCliNtlmContext() = default;
};
// domainChars: the bytes of the login name before the backslash.
using PortalCliNtlmFactory = IPortalCliNtlmContext* (*)(const char* loginName, unsigned domainChars, const char* user);
// Null (the default): none.
void PortalCliSetNtlmFactory(PortalCliNtlmFactory factory);

// Installs the login's hooks on the portal link.
void PortalCliAuthStartup();
