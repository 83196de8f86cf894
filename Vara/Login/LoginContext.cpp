// The login context's state, operations and network events.

#include "Vara/Login/Login.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Event/Evt.h"
#include "Services/Crypt/CptCbc.h"
#include "Vara/Login/LoginRemember.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"

namespace LoginClient {

namespace {

// Constant-initialized, so every hook is null before any start-up code runs; callers therefore
// test a hook before calling it.
constinit LoginServices s_services{};
CContext* s_context = nullptr;

// The hidden command-line flag that answers the scripted login at once.
constexpr uint32_t PARAM_FLAG_SCRIPTED_ANSWER = 11;
// Stands in for the event's own error code when a second-factor state reports an error; product,
// module and line are kept.
constexpr uint16_t ERROR_AUTH_STATE = 30;
constexpr uint16_t ERROR_BAD_PASSWORD = 11;
// Passwords last changed before 2012-09-12 00:00 UTC must be changed.
constexpr uint64_t PASSWORD_EXPIRY_FILETIME = 129918816000000000ull;

// A null hook answers 0, which IsAgreementAccepted reads as no territory accepted.
uint32_t ServiceValue(uint32_t (*hook)()) { return hook ? hook() : 0; }
bool UiOption(unsigned option) { return s_services.uiOption && s_services.uiOption(option); }
bool Feature(unsigned number) { return s_services.feature && s_services.feature(number); }

// These codes count as a cancel only while FLAG_CANCEL is set: error 7 after CancelLogin notifies
// OnLoginCancel, but without it OnLoginError.
bool IsCancelError(uint16_t error) { return error == 1 || error == 7 || error == 42; }

// The hook takes seconds, so a 16 ms frame period is passed on as 0.016.
void OnTick(EvtArgs&, const void*) {
    if (s_services.tick)
        s_services.tick(static_cast<float>(EvtGetFramePeriodMs()) / 1000.0f);
}

// Strips the EventNet header and hands on the smaller of the declared and the received payload
// size. With 40 bytes after the header and dataBytes of 100, OnNetEvent gets 40, so its size
// checks work on bytes that are really there. Its answer is dropped, so sub-types it doesn't
// handle are simply ignored.
void OnNetEventRecord(EvtArgs& args, const void* data) {
    DATA_CHECK_VOID(args.bytes >= sizeof(EventNet), "login network event of %u bytes", args.bytes);
    const auto* header = static_cast<const EventNet*>(data);
    const uint32_t payload = args.bytes - static_cast<uint32_t>(sizeof(EventNet));
    const uint32_t bytes = header->dataBytes < payload ? header->dataBytes : payload;
    if (s_context)
        s_context->OnNetEvent(header->subType, header + 1, bytes);
}

}  // namespace

CContext::~CContext() {
    WipeHash();
    // A listener left behind is reported by the list.
}

// Shared first step of the three login calls; neither a login nor a logout may be in progress. The
// flag is set before the notification, so a listener already sees IsLoggingIn, and the connection
// hook runs only after the listeners have been told.
void CContext::BeginLogin() {
    ASSERTMSG(!(m_flags & FLAG_LOGGING_IN), "!m_flags.TestBit(LOGIN_BIT_LOGGING_IN)");
    ASSERTMSG(!(m_flags & FLAG_LOGGING_OUT), "!m_flags.TestBit(LOGIN_BIT_LOGGING_OUT)");
    // A cancel left from an earlier login must not turn this one's errors
    // into a cancel.
    m_flags &= ~(FLAG_LOGGING_IN | FLAG_SERVER | FLAG_CANCEL);
    m_flags |= FLAG_LOGGING_IN;
    m_notify.Notify(&INotify::OnLoginBegin);
}

void CContext::Login(const char16_t* name, const char16_t* password, uint32_t flags) {
    BeginLogin();
    if (s_services.beginLogin)
        s_services.beginLogin(name, password, nullptr, 0, flags, ServiceValue(s_services.language),
                              UiOption(LOGIN_OPTION_REMEMBER_PASSWORD));
}

void CContext::LoginWithHash(const char16_t* name, const uint8_t* hash, unsigned bytes, uint32_t flags) {
    BeginLogin();
    if (s_services.beginLogin)
        s_services.beginLogin(name, nullptr, hash, bytes, flags, ServiceValue(s_services.language),
                              UiOption(LOGIN_OPTION_REMEMBER_PASSWORD));
}

// Unlike the other two logins this passes no remember option, since it already works from a stored
// token.
void CContext::LoginWithToken(const char16_t* name, uint32_t tokenVersion, const void* sealed, unsigned sealedBytes,
                              uint32_t flags) {
    BeginLogin();
    if (s_services.beginTokenLogin)
        s_services.beginTokenLogin(name, tokenVersion, sealed, sealedBytes, flags, ServiceValue(s_services.language));
}

// Only asks for the cancel: FLAG_LOGGING_IN stays set until an event ends the login. Repeated
// calls do nothing until FLAG_CANCEL is cleared by a new login, a failure, a success or a
// completed logout.
void CContext::CancelLogin() {
    if (m_flags & FLAG_CANCEL)
        return;
    // Set before the hook runs, so a failure reported from inside the hook already counts as a
    // cancel.
    m_flags |= FLAG_CANCEL;
    if (s_services.cancelLogin)
        s_services.cancelLogin();
}

bool CContext::AutoLogin() {
    if (!ParamIsScriptedLogin())
        return false;
    // The flag 11 answer is true although no login was started, so a caller can't take true as
    // proof of one.
    if (ParamGetFlag(PARAM_FLAG_SCRIPTED_ANSWER))
        return true;
    const char16_t* email = ParamGetString(PARAM_STRING_EMAIL);
    ASSERT(email);
    if (!email || !email[0])
        return false;
    // The password slot is opened only after the email has passed its check, so the early returns
    // above leave its protection untouched. The password must be read and handed to Login before
    // the slot is protected again.
    ParamUnprotectPassword(false);
    const char16_t* password = ParamGetString(PARAM_STRING_PASSWORD);
    Login(email, password ? password : u"", 0);
    // Protects the slot again and masks the command line's copy.
    ParamProtectPassword();
    return true;
}

void CContext::Logout() {
    ASSERTMSG(!(m_flags & FLAG_LOGGING_IN), "!m_flags.TestBit(LOGIN_BIT_LOGGING_IN)");
    ASSERTMSG(!(m_flags & FLAG_LOGGING_OUT), "!m_flags.TestBit(LOGIN_BIT_LOGGING_OUT)");
    // Stays set until OnLogoutComplete or OnLoginFailure clears it; until then no new login or
    // logout may begin.
    m_flags |= FLAG_LOGGING_OUT;
    m_notify.Notify(&INotify::OnLogoutBegin);
    if (s_services.logout)
        s_services.logout();
}

// Calls the hook even when a cancel was already requested, and leaves FLAG_CANCEL alone, so by
// itself it doesn't turn a later error into OnLoginCancel.
void CContext::CancelAll() {
    if (s_services.cancelLogin)
        s_services.cancelLogin();
}

void CContext::WipeHash() { CryptWipe(m_secret, sizeof m_secret); }

// Gathers the bits of all the bytes, so one nonzero byte is enough for true; a new or wiped
// context answers false.
bool CContext::HoldsSecret() const {
    uint8_t any = 0;
    for (uint8_t byte : m_secret)
        any |= byte;
    return any != 0;
}

void CContext::AcceptAgreement() {
    if (s_services.acceptAgreement)
        s_services.acceptAgreement(ServiceValue(s_services.territory));
}

void CContext::SetMarketingConsent(bool consent) {
    if (s_services.setMarketingConsent)
        s_services.setMarketingConsent(consent);
}

bool CContext::IsAgreementAccepted() const {
    const uint32_t accepted = ServiceValue(s_services.acceptedTerritory);
    // Accepted 2 with territory 2 is true; accepted 0 is false even when the territory is 0 too,
    // so missing hooks never read as acceptance.
    return accepted && accepted == ServiceValue(s_services.territory);
}

void CContext::AddListener(INotify* listener) { m_notify.Add(listener); }
void CContext::RemoveListener(INotify* listener) { m_notify.Remove(listener); }

void CContext::Start() {
    EvtRegisterHandler(EVENT_TICK, OnTick, 0);
    EvtRegisterHandler(EVENT_NET, OnNetEventRecord, 0);
    // A remembered token that no longer opens for this user is of no use.
    if (LoginRememberHasToken()) {
        uint32_t version = 0;
        TArray<uint8_t> sealed;
        // The token is kept only if it can be read and the hook confirms it; a failed read or a
        // missing verifyToken hook erases it.
        const bool opened = LoginRememberGetToken(&version, &sealed);
        if (!opened || !s_services.verifyToken || !s_services.verifyToken(sealed.Data(), sealed.Count()))
            LoginRememberEraseToken();
        // The local copy is wiped whether or not the token was kept; an empty array has nothing to
        // wipe.
        if (sealed.Count())
            CryptWipe(sealed.Data(), sealed.Count());
    }
    m_flags |= FLAG_STARTED;
}

void CContext::Stop() {
    // Cleared first so that IsBusy below reflects only a logout. A login in progress thus still
    // leads to the logout hook, while a logout already under way isn't requested twice.
    m_flags &= ~FLAG_LOGGING_IN;
    if (!IsBusy() && s_services.logout)
        s_services.logout();
    CancelAll();
    WipeHash();
    EvtUnregisterHandler(EVENT_TICK, OnTick);
    EvtUnregisterHandler(EVENT_NET, OnNetEventRecord);
    m_flags &= ~FLAG_STARTED;
}

void CContext::GetDisplayName(char16_t* buffer, unsigned chars) const {
    // Leaves an empty string when no hook fills the buffer; with zero chars there is no room even
    // for the terminator.
    if (chars)
        buffer[0] = 0;
    if (s_services.getDisplayName)
        s_services.getDisplayName(buffer, chars);
}

// Ends a login or logout in progress. The busy flags and the secret are cleared before the
// listeners run, so they see an idle context, while FLAG_CANCEL is kept until the choice between
// cancel and error has been made.
void CContext::OnLoginFailure(const ErrorRecord& error, uint32_t blockReason, uint32_t blockMinutes) {
    m_flags &= ~(FLAG_LOGGING_IN | FLAG_LOGGING_OUT);
    WipeHash();
    if ((m_flags & FLAG_CANCEL) && IsCancelError(error.error))
        m_notify.Notify(&INotify::OnLoginCancel);
    else
        m_notify.Notify(&INotify::OnLoginError, error, blockReason, blockMinutes);
    m_flags &= ~FLAG_CANCEL;
    // A refused password makes the remembered token worthless.
    if (error.error == ERROR_BAD_PASSWORD)
        LoginRememberEraseToken();
}

// A success with neither a login nor a logout in progress is ignored. During a logout the
// interface and the feature flags are still refreshed, but the listeners hear nothing.
void CContext::OnLoginSuccess() {
    if (!IsBusy())
        return;
    if (s_services.uiRefresh)
        s_services.uiRefresh();
    // Old feature bits go first, so a feature the account no longer has disappears. Features 2 and
    // 3 without 4 give 0x10 | 0x40 = 0x50.
    m_flags &= ~(FLAG_FEATURE_2 | FLAG_FEATURE_4 | FLAG_FEATURE_3);
    m_flags |= (Feature(2) ? FLAG_FEATURE_2 : 0) | (Feature(4) ? FLAG_FEATURE_4 : 0) | (Feature(3) ? FLAG_FEATURE_3 : 0);
    // A success that arrives while logging out finishes nothing.
    if (!(m_flags & FLAG_LOGGING_IN) || (m_flags & FLAG_LOGGING_OUT))
        return;
    m_flags &= ~(FLAG_LOGGING_IN | FLAG_CANCEL);
    WipeHash();
    m_notify.Notify(&INotify::OnLoginSuccess);
}

void CContext::OnLogoutComplete() {
    // The server may end the login at any time: a login in progress ends
    // here too.
    if (m_flags & FLAG_LOGGING_IN) {
        // Cleared before the cancel hook, so a progress event arriving from then on is dropped by
        // OnProgress instead of being reported as a failed login.
        m_flags &= ~FLAG_LOGGING_IN;
        if (s_services.cancelLogin)
            s_services.cancelLogin();
    }
    WipeHash();
    if (s_services.uiRefresh)
        s_services.uiRefresh();
    m_flags &= ~(FLAG_LOGGING_OUT | FLAG_SERVER | FLAG_CANCEL);
    m_notify.Notify(&INotify::OnLogoutComplete);
}

// Handles one step of the login: an error ends it, while no error or NET_PENDING stores the secret
// and continues.
void CContext::OnProgress(const void* data, uint32_t bytes) {
    DATA_CHECK_VOID(bytes >= sizeof(NetAccountLoginResult), "login progress of %u bytes", bytes);
    NetAccountLoginResult result;
    std::memcpy(&result, data, sizeof result);
    // A result that arrives after the login has ended must not store a secret again, so it is
    // wiped and dropped.
    if (!(m_flags & FLAG_LOGGING_IN)) {
        CryptWipe(&result, sizeof result);
        return;
    }
    if (result.error.error && result.error.error != NET_PENDING) {
        OnLoginFailure(result.error, result.status[0], result.status[1]);
    } else {
        static_assert(sizeof result.block1 == LOGIN_SECRET_BYTES);
        // Held until WipeHash runs on failure, success, completed logout, Stop or destruction; a
        // further progress event overwrites it.
        std::memcpy(m_secret, result.block1, LOGIN_SECRET_BYTES);
        if (s_services.continueLogin)
            s_services.continueLogin(m_secret);
    }
    // The local copy still contains the secret in block1, so it is wiped on this path as well.
    CryptWipe(&result, sizeof result);
}

// State 1 is a success and state 2 a secondary disconnect that leaves the login as it is; any
// other state ends the login.
void CContext::OnLoginState(const void* data, uint32_t bytes) {
    DATA_CHECK_VOID(bytes >= sizeof(NetLoginStateEvent), "login state of %u bytes", bytes);
    NetLoginStateEvent event;
    std::memcpy(&event, data, sizeof event);
    if (event.state == 1) {
        OnLoginSuccess();
        return;
    }
    if (event.state == 2) {
        if (s_services.authDisconnected)
            s_services.authDisconnected();
        return;
    }
    // Reasons 0 and 1 end the login without a message; any other is reported first, under the
    // fixed name AuthDisconnect, and the logout completes after it.
    if (event.reason.error != 0 && event.reason.error != 1)
        m_notify.Notify(&INotify::OnTransactionResult, event.reason, u"AuthDisconnect");
    OnLogoutComplete();
}

// True means the sub-type belongs to this context, not that the event was acted on: a payload that
// fails its check also answers true.
bool CContext::OnNetEvent(uint32_t subType, const void* data, uint32_t bytes) {
    switch (subType) {
    case LOGIN_EVENT_PROGRESS:
        OnProgress(data, bytes);
        return true;
    case LOGIN_EVENT_AUTH_STATE: {
        DATA_CHECK(bytes >= sizeof(LoginAuthStateEvent), true, "auth state of %u bytes", bytes);
        LoginAuthStateEvent event;
        std::memcpy(&event, data, sizeof event);
        if (event.error.error) {
            // Error 30 isn't a cancel code, so listeners get OnLoginError here even after
            // CancelLogin. With nothing in progress the error is dropped.
            if (IsBusy())
                OnLoginFailure({ERROR_AUTH_STATE, event.error.product, event.error.module, event.error.line}, 0, 0);
            return true;
        }
        if (event.authType == LOGIN_AUTH_EMAIL)
            m_notify.Notify(&INotify::OnAuthEmailBegin);
        else if (event.authType == LOGIN_AUTH_SMS)
            m_notify.Notify(&INotify::OnAuthSmsBegin);
        else if (event.authType == LOGIN_AUTH_TOTP)
            m_notify.Notify(&INotify::OnAuthTotpBegin);
        else
            m_notify.Notify(&INotify::OnAuthOther, event.authType);
        // Sent in addition to the specific call: type 6 gives OnAuthTotpBegin and then
        // OnAuthBegin(6), type 5 gives OnAuthOther(5) and then OnAuthBegin(5).
        m_notify.Notify(&INotify::OnAuthBegin, event.authType);
        return true;
    }
    case LOGIN_EVENT_PROMPTS: {
        DATA_CHECK(bytes >= sizeof(LoginPromptsEvent), true, "auth prompts of %u bytes", bytes);
        LoginPromptsEvent event;
        std::memcpy(&event, data, sizeof event);
        // Allows 0 to 3, the size of the prompts array, so listeners can index by count.
        DATA_CHECK(event.count < LOGIN_PROMPTS_MAX, true, "auth prompt count: %u", event.count);
        event.header[LOGIN_PROMPT_TEXT_CHARS - 1] = 0;
        // Terminates every entry, used or not, because the text comes from the network and may
        // fill its array completely.
        for (LoginPrompt& prompt : event.prompts) {
            prompt.id[LOGIN_PROMPT_ID_CHARS - 1] = 0;
            prompt.text[LOGIN_PROMPT_TEXT_CHARS - 1] = 0;
        }
        // These point into the local event, so listeners must copy what they want to keep after
        // the call.
        const LoginPrompt* prompts = event.prompts;
        const char16_t* header = event.header;
        const unsigned count = event.count;
        m_notify.Notify(&INotify::OnAuthPrompts, prompts, header, count);
        return true;
    }
    case LOGIN_EVENT_NO_PORTAL_LINK:
        m_notify.Notify(&INotify::OnNoLinkedPortalAccount);
        return true;
    case LOGIN_EVENT_TRANSACTION: {
        DATA_CHECK(bytes >= sizeof(LoginTransactionEvent), true, "transaction result of %u bytes", bytes);
        LoginTransactionEvent event;
        std::memcpy(&event, data, sizeof event);
        event.name[LOGIN_DISPLAY_NAME_CHARS - 1] = 0;
        const char16_t* name = event.name;
        m_notify.Notify(&INotify::OnTransactionResult, event.result, name);
        return true;
    }
    case LOGIN_EVENT_SERVER_FLAG:
        // Lasts until the next login begins or a logout completes; IsServerFlagClear reports its
        // inverse.
        m_flags |= FLAG_SERVER;
        return true;
    case LOGIN_EVENT_GAME_LOST:
        // A lost game connection ends the login only in a scripted login, and a missing view hook
        // counts as permission.
        if (ParamIsScriptedLogin() && (!s_services.viewAllowsLogout || s_services.viewAllowsLogout()))
            OnLogoutComplete();
        return true;
    case LOGIN_EVENT_PASSWORD_AGE: {
        DATA_CHECK(bytes >= sizeof(LoginPasswordAgeEvent), true, "password age of %u bytes", bytes);
        LoginPasswordAgeEvent event;
        std::memcpy(&event, data, sizeof event);
        // A change time equal to the limit is still accepted; only earlier ones, including 0,
        // count as expired.
        if (event.changed < PASSWORD_EXPIRY_FILETIME)
            m_notify.Notify(&INotify::OnPasswordExpired, event.softNag != 0);
        return true;
    }
    case LOGIN_EVENT_PASSWORD_TOKEN: {
        // Kept only when the player asked to remember the password; the
        // token stays sealed as the portal client announced it.
        DATA_CHECK(bytes >= sizeof(LoginPasswordTokenEvent), true, "password token of %u bytes", bytes);
        LoginPasswordTokenEvent event;
        std::memcpy(&event, data, sizeof event);
        // The size check above keeps the subtraction from wrapping. A 108-byte payload leaves 100
        // bytes after the 8-byte record, so a declared length of 101 is rejected.
        DATA_CHECK(event.bytes && event.bytes <= LOGIN_TOKEN_MAX_BYTES && event.bytes <= bytes - sizeof event, true,
                   "password token length: %u of %u bytes", event.bytes, bytes);
        if (UiOption(LOGIN_OPTION_REMEMBER_PASSWORD))
            LoginRememberSetToken(event.version, static_cast<const uint8_t*>(data) + sizeof event, event.bytes);
        return true;
    }
    case LOGIN_EVENT_LOGIN_STATE:
        OnLoginState(data, bytes);
        return true;
    default:
        return false;
    }
}

}  // namespace LoginClient

// Valid only between LoginClientStartup and the exit handler; outside that time the pointer is
// null and the assertion fires.
LoginClient::CContext* LoginClientGet() {
    ASSERT(LoginClient::s_context);
    return LoginClient::s_context;
}

// Replaces the whole table, so a hook left null in the new one is switched off even if it was set
// before.
void LoginClientSetServices(const LoginClient::LoginServices& services) { LoginClient::s_services = services; }

namespace {

void LoginClientShutdown() {
    MemDelete(LoginClient::s_context);
    // Network records that still arrive after this are dropped by the null test in
    // OnNetEventRecord.
    LoginClient::s_context = nullptr;
}

}  // namespace

void LoginClientStartup() {
    // A repeated call keeps the existing context and doesn't register the exit handler twice.
    if (LoginClient::s_context)
        return;
    LoginClient::s_context = MemNew<LoginClient::CContext>(MemCategoryGetVara());
    StartupRegisterExit(LoginClientShutdown);
}
