#pragma once
// The client's login context: starts and cancels the account login, logs
// out, keeps the login and logout state, turns the login-related network
// events (event 35) into notifications for its listeners, and keeps the
// password hash a login hands over only for as long as the login needs it.
//
// Client context thread only.

#include <cstdint>

#include "Services/Msg/MsgConn.h"
#include "Services/TagList/TagList.h"

namespace LoginClient {

// error, product, module, line.
using ErrorRecord = NetErrorInfo;

constexpr unsigned LOGIN_SECRET_BYTES = 32;
constexpr unsigned LOGIN_PROMPTS_MAX = 4;
constexpr unsigned LOGIN_PROMPT_ID_CHARS = 37;
constexpr unsigned LOGIN_PROMPT_TEXT_CHARS = 256;
constexpr unsigned LOGIN_DISPLAY_NAME_CHARS = 64;

// Second-factor kinds with a notification of their own.
enum LoginAuthType : uint32_t {
    LOGIN_AUTH_NONE = 0,
    LOGIN_AUTH_SMS = 2,
    LOGIN_AUTH_EMAIL = 4,
    LOGIN_AUTH_TOTP = 6,
};

// UI options the context and the launcher read.
enum LoginUiOption : unsigned {
    LOGIN_OPTION_AUTO_PLAY = 3,
    LOGIN_OPTION_REMEMBER_NAME = 16,
    LOGIN_OPTION_REMEMBER_PASSWORD = 17,
};

// Login flags the launcher passes.
constexpr uint32_t LOGIN_FLAGS_LAUNCHER = 3;

// Network event sub-types the context handles, with their payloads (after
// the EventNet header).
enum LoginNetEvent : uint32_t {
    LOGIN_EVENT_PROGRESS = 12,        // NetAccountLoginResult
    LOGIN_EVENT_AUTH_STATE = 16,      // LoginAuthStateEvent
    LOGIN_EVENT_PROMPTS = 17,         // LoginPromptsEvent
    LOGIN_EVENT_NO_PORTAL_LINK = 18,  // none
    LOGIN_EVENT_TRANSACTION = 19,     // LoginTransactionEvent
    LOGIN_EVENT_SERVER_FLAG = 20,     // none
    LOGIN_EVENT_GAME_LOST = 38,       // any
    LOGIN_EVENT_PASSWORD_AGE = 41,    // LoginPasswordAgeEvent
    LOGIN_EVENT_PASSWORD_TOKEN = 72,  // LoginPasswordTokenEvent, then the sealed token
    LOGIN_EVENT_LOGIN_STATE = 91,     // NetLoginStateEvent
};

struct LoginAuthStateEvent {
    ErrorRecord error;
    uint32_t authType;
};
static_assert(sizeof(LoginAuthStateEvent) == 12);

struct LoginPrompt {
    char16_t id[LOGIN_PROMPT_ID_CHARS];
    char16_t text[LOGIN_PROMPT_TEXT_CHARS];
};

struct LoginPromptsEvent {
    uint32_t count;  // at most LOGIN_PROMPTS_MAX - 1
    char16_t header[LOGIN_PROMPT_TEXT_CHARS];
    LoginPrompt prompts[LOGIN_PROMPTS_MAX - 1];
};

struct LoginTransactionEvent {
    ErrorRecord result;
    uint32_t transaction;
    char16_t name[LOGIN_DISPLAY_NAME_CHARS];
};

struct LoginPasswordAgeEvent {
    uint64_t changed;  // FileTime of the last password change
    uint32_t softNag;
    uint32_t reserved;
};
static_assert(sizeof(LoginPasswordAgeEvent) == 16);

// The portal's new stored password token, as its announcement sealed it
// with the user's data protection; the sealed bytes follow the record.
struct LoginPasswordTokenEvent {
    uint32_t version;
    uint32_t bytes;  // 1 to LOGIN_TOKEN_MAX_BYTES
};
static_assert(sizeof(LoginPasswordTokenEvent) == 8);
constexpr unsigned LOGIN_TOKEN_MAX_BYTES = 1024;

// Listeners: implement what you need.
class INotify {
public:
    virtual void OnAuthBegin(uint32_t authType) { (void)authType; }
    virtual void OnAuthEmailBegin() {}
    virtual void OnAuthSmsBegin() {}
    virtual void OnAuthTotpBegin() {}
    virtual void OnAuthPrompts(const LoginPrompt* prompts, const char16_t* header, unsigned count) {
        (void)prompts, (void)header, (void)count;
    }
    virtual void OnNoLinkedPortalAccount() {}
    virtual void OnTransactionResult(const ErrorRecord& result, const char16_t* name) { (void)result, (void)name; }
    virtual void OnAuthOther(uint32_t authType) { (void)authType; }
    virtual void OnConnectionError(const ErrorRecord& error, uint32_t badMsgId, const char16_t* text) {
        (void)error, (void)badMsgId, (void)text;
    }
    virtual void OnLoginBegin() {}
    virtual void OnLoginCancel() {}
    virtual void OnLoginError(const ErrorRecord& error, uint32_t blockReason, uint32_t blockMinutes) {
        (void)error, (void)blockReason, (void)blockMinutes;
    }
    virtual void OnLoginSuccess() {}
    virtual void OnLogoutBegin() {}
    virtual void OnLogoutComplete() {}
    virtual void OnPasswordExpired(bool softNag) { (void)softNag; }
    virtual void OnUserNameChanged() {}

protected:
    ~INotify() = default;
};

// The connection and interface services the context drives. Null hooks do
// nothing (queries answer 0 or false).
struct LoginServices {
    // Hands the login to the connection with a password or a hash.
    void (*beginLogin)(const char16_t* name, const char16_t* password, const uint8_t* hash, unsigned hashBytes,
                       uint32_t flags, uint32_t language, bool rememberPassword);
    // Hands the login to the connection with a stored password token,
    // sealed as the portal's token announcement handed it out.
    void (*beginTokenLogin)(const char16_t* name, uint32_t tokenVersion, const void* sealed, unsigned sealedBytes,
                            uint32_t flags, uint32_t language);
    // Continues a login with the value its progress event handed over.
    void (*continueLogin)(const uint8_t (&secret)[LOGIN_SECRET_BYTES]);
    void (*cancelLogin)();
    void (*logout)();
    void (*tick)(float seconds);
    // Whether a remembered password token (sealed) still opens for this user.
    bool (*verifyToken)(const void* sealed, unsigned bytes);
    void (*acceptAgreement)(uint32_t territory);
    void (*setMarketingConsent)(bool consent);
    uint32_t (*acceptedTerritory)();
    uint32_t (*territory)();
    uint32_t (*language)();
    bool (*uiOption)(unsigned option);
    void (*uiRefresh)();
    // Account features 2, 4 and 3 as the connection reports them.
    bool (*feature)(unsigned number);
    void (*getDisplayName)(char16_t* buffer, unsigned chars);
    // Whether the view lets a lost game connection end the login.
    bool (*viewAllowsLogout)();
    // The portal and chat contexts learn of a secondary disconnect.
    void (*authDisconnected)();
};

class CContext {
public:
    CContext() = default;
    ~CContext();

    void Login(const char16_t* name, const char16_t* password, uint32_t flags);
    void LoginWithHash(const char16_t* name, const uint8_t* hash, unsigned bytes, uint32_t flags);
    // A login with the portal's stored password token (sealed as announced).
    void LoginWithToken(const char16_t* name, uint32_t tokenVersion, const void* sealed, unsigned sealedBytes,
                        uint32_t flags);
    void CancelLogin();
    // Logs in with the command line's account options (scripted login only);
    // whether a login was started or the flag 11 answer.
    bool AutoLogin();
    void Logout();
    void CancelAll();
    void WipeHash();
    void AcceptAgreement();
    void SetMarketingConsent(bool consent);
    bool IsAgreementAccepted() const;
    void AddListener(INotify* listener);
    void RemoveListener(INotify* listener);
    void Start();
    void Stop();
    void GetDisplayName(char16_t* buffer, unsigned chars) const;

    bool HasFeature2() const { return m_flags & FLAG_FEATURE_2; }
    bool HasFeature4() const { return m_flags & FLAG_FEATURE_4; }
    bool HasFeature3() const { return m_flags & FLAG_FEATURE_3; }
    bool IsServerFlagClear() const { return !(m_flags & FLAG_SERVER); }
    bool IsStarted() const { return m_flags & FLAG_STARTED; }
    bool IsLoggingIn() const { return m_flags & FLAG_LOGGING_IN; }
    bool IsLoggingOut() const { return m_flags & FLAG_LOGGING_OUT; }
    bool IsBusy() const { return m_flags & (FLAG_LOGGING_IN | FLAG_LOGGING_OUT); }
    // Whether the secret a login handed over is still held (not wiped).
    bool HoldsSecret() const;

    // The event-35 records of the context's sub-types; false for the others.
    bool OnNetEvent(uint32_t subType, const void* data, uint32_t bytes);

    static constexpr uint32_t FLAG_CANCEL = 0x01;
    static constexpr uint32_t FLAG_LOGGING_IN = 0x02;
    static constexpr uint32_t FLAG_LOGGING_OUT = 0x04;
    static constexpr uint32_t FLAG_SERVER = 0x08;
    static constexpr uint32_t FLAG_FEATURE_2 = 0x10;
    static constexpr uint32_t FLAG_FEATURE_4 = 0x20;
    static constexpr uint32_t FLAG_FEATURE_3 = 0x40;
    static constexpr uint32_t FLAG_STARTED = 0x80;

private:
    void BeginLogin();
    void OnLoginFailure(const ErrorRecord& error, uint32_t blockReason, uint32_t blockMinutes);
    void OnLoginSuccess();
    void OnLogoutComplete();
    void OnProgress(const void* data, uint32_t bytes);
    void OnLoginState(const void* data, uint32_t bytes);

    uint32_t m_flags = 0;
    uint8_t m_secret[LOGIN_SECRET_BYTES] = {};
    TTagList<INotify> m_notify;
};

}  // namespace LoginClient

LoginClient::CContext* LoginClientGet();
void LoginClientSetServices(const LoginClient::LoginServices& services);
// Builds the context; before the client thread starts.
void LoginClientStartup();
// The client's services: the portal's login (beginLogin, cancelLogin; see
// LoginPortal.h), the game connection, the language module and the user
// agreement of this session.
LoginClient::LoginServices LoginClientGetClientServices();
