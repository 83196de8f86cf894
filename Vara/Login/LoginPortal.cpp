// The portal's part of the account login: the password check at the portal,
// then the game token for the game connection's account login.

#include "Vara/Login/LoginPortal.h"

#include <atomic>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Event/Evt.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/StsLib/StsMain.h"
#include "Services/TlsRsa/TrX509.h"
#include "Vara/Login/Login.h"
#include "Vara/Net/NetCli.h"

namespace {

// The game the token is asked for.
constexpr char16_t LOGIN_PORTAL_GAME_CODE[] = u"vl2";
constexpr char16_t LOGIN_PORTAL_PROVIDER[] = u"Portal";
// Errors made here: the portal module of the client's errors.
constexpr uint16_t LOGIN_PORTAL_ERROR_NOT_STARTED = 7;
constexpr uint16_t LOGIN_PORTAL_ERROR_NO_PASSWORD = 11;
constexpr uint16_t LOGIN_PORTAL_ERROR_NO_TOKEN = 4;
// The portal asked for prompt answers without naming a prompt.
constexpr uint16_t LOGIN_PORTAL_ERROR_NO_PROMPTS = 4;
constexpr unsigned LOGIN_PORTAL_PROMPTS = LoginClient::LOGIN_PROMPTS_MAX - 1;

constexpr unsigned LOGIN_PORTAL_ADDRESS_CHARS = 256;

struct PortalState {
    bool started;
    // The generation of the login that waits for the portal's first answer
    // (0: none), and whether the last login ended unable to reach it.
    std::atomic<uint32_t> waiting;
    std::atomic<bool> unreachable;
    char address[LOGIN_PORTAL_ADDRESS_CHARS];
    EvtContext* context;
    // Answers of a login that was cancelled or replaced are dropped.
    std::atomic<uint32_t> generation;
    // The last login's session details (written on the transport's threads
    // before the event that ends the login is posted).
    std::atomic<bool> emailVerified;
    std::atomic<uint32_t> authType;
};

constinit PortalState s_portal = {false, {0}, {false}, {}, nullptr, {0}, {true}, {0}};

// The portal session of the last login, for the game connection's
// re-logins (any thread).
struct PortalSession {
    CCriticalSection lock;
    bool valid = false;
    Guid user;
    char16_t name[NET_LOGIN_NAME_CHARS] = {};
};

PortalSession& Session() {
    static PortalSession s_session;
    return s_session;
}

void SetSession(const Guid& user, const char16_t* name) {
    PortalSession& session = Session();
    CCriticalSectionScope scope(session.lock);
    session.valid = true;
    session.user = user;
    StrCopy(session.name, name, NET_LOGIN_NAME_CHARS);
}

// The inputs of the prompts the last challenge showed, in their order: the
// answers go back under their ids (written on the transport's threads,
// read on the client context thread).
struct PortalPrompts {
    CCriticalSection lock;
    Guid ids[LOGIN_PORTAL_PROMPTS] = {};
    unsigned count = 0;
};

PortalPrompts& Prompts() {
    static PortalPrompts s_prompts;
    return s_prompts;
}

void SetPrompts(const Guid* ids, unsigned count) {
    PortalPrompts& prompts = Prompts();
    CCriticalSectionScope scope(prompts.lock);
    prompts.count = count;
    for (unsigned i = 0; i < LOGIN_PORTAL_PROMPTS; ++i)
        prompts.ids[i] = i < count ? ids[i] : Guid();
}

void ForgetSession() {
    PortalSession& session = Session();
    CCriticalSectionScope scope(session.lock);
    session.valid = false;
    session.user = Guid();
    session.name[0] = 0;
}

bool Current(uint32_t generation) {
    return s_portal.started && s_portal.generation.load(std::memory_order_seq_cst) == generation;
}

uint16_t Clamp16(uint32_t value) { return value > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(value); }

// A failed account login: the login context ends the login with the record.
void PostFailure(uint32_t generation, const NetErrorInfo& error) {
    if (!Current(generation))
        return;
    NetAccountLoginResult result = {};
    result.error = error;
    EvtPostNetEvent(s_portal.context, 0, NET_EVENT_ACCOUNT_LOGIN, &result, sizeof result);
}

NetErrorInfo OwnError(uint16_t code, uint16_t line) { return {code, NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, line}; }

// The game token's answer: the account login goes on with it.
class CTokenResult final : public IPortalCliResultNotify {
public:
    // login: the portal login to post, without its token.
    CTokenResult(uint32_t generation, const NetPortalLoginResult& login) : m_generation(generation), m_login(login) {}
    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }
    void OnResult(const StsError& error) override {
        // Success has a token: a bare result is a failure here.
        PostFailure(m_generation, error.code ? NetErrorInfo{Clamp16(error.code), Clamp16(error.server),
                                                            Clamp16(error.module), Clamp16(error.line)}
                                             : OwnError(LOGIN_PORTAL_ERROR_NO_TOKEN, __LINE__));
    }
    void OnReplyGuid(const Guid& token) override {
        if (!Current(m_generation))
            return;
        NetPortalLoginResult result = m_login;
        static_assert(sizeof result.gameToken == sizeof token);
        std::memcpy(result.gameToken, &token, sizeof result.gameToken);
        EvtPostNetEvent(s_portal.context, 0, NET_EVENT_PORTAL_LOGIN, &result, sizeof result);
        CryptWipe(&result, sizeof result);
    }

private:
    CRefCount m_refs{1};
    uint32_t m_generation;
    NetPortalLoginResult m_login;
};

// Asks the portal for a game token for the session's user; the account
// login goes on with it.
void RequestToken(uint32_t generation, const Guid& user, const char16_t* name, const NetPortalLoginResult* retry) {
    NetPortalLoginResult login = {};
    if (retry)
        login = *retry;
    login.portalUser = user;
    StrCopy(login.loginName, name, NET_LOGIN_NAME_CHARS);
    StrCopy(login.provider, LOGIN_PORTAL_PROVIDER, sizeof login.provider / sizeof login.provider[0]);
    CTokenResult* token = MemNew<CTokenResult>(MemCategoryGetVara(), generation, login);
    PortalCliRequestVaraToken(LOGIN_PORTAL_GAME_CODE, u"", token);
    token->Release();
}

// The password login's answers.
class CLoginResult final : public IPortalCliAuthNotify {
public:
    CLoginResult(uint32_t generation, const char16_t* name) : m_generation(generation) {
        StrCopy(m_name, name, NET_LOGIN_NAME_CHARS);
    }
    void Release() override { MemDelete(this); }
    void OnDone(const PortalCliShortError& error) override {
        Answered();
        if (error.code)
            PostFailure(m_generation, {Clamp16(static_cast<uint16_t>(error.code)), error.server, error.module,
                                       static_cast<uint16_t>(error.line)});
    }
    void OnError(const StsError& error) override {
        Answered();
        LogPrintfA(LOG_ERROR, "The portal refused the login: error %u (server %u, module %u)", error.code,
                   error.server, error.module);
        PostFailure(m_generation, {Clamp16(error.code ? error.code : LOGIN_PORTAL_ERROR_NO_TOKEN), Clamp16(error.server),
                                   Clamp16(error.module), Clamp16(error.line)});
    }
    void OnLoggedIn(const Guid& userId, bool emailVerified, const char*) override {
        Answered();
        if (!Current(m_generation))
            return;
        s_portal.emailVerified.store(emailVerified, std::memory_order_seq_cst);
        SetSession(userId, m_name);
        RequestToken(m_generation, userId, m_name, nullptr);
    }
    void OnAuthState(uint32_t authType) override {
        Answered();
        if (!Current(m_generation))
            return;
        LoginClient::LoginAuthStateEvent event = {};
        switch (authType) {
        case PORTAL_AUTH_TYPE_SMS: event.authType = LoginClient::LOGIN_AUTH_SMS; break;
        case PORTAL_AUTH_TYPE_EMAIL:
        case PORTAL_AUTH_TYPE_EMAIL_CODE: event.authType = LoginClient::LOGIN_AUTH_EMAIL; break;
        case PORTAL_AUTH_TYPE_TOTP: event.authType = LoginClient::LOGIN_AUTH_TOTP; break;
        default: event.authType = authType; break;
        }
        s_portal.authType.store(event.authType, std::memory_order_seq_cst);
        if (authType == PORTAL_AUTH_TYPE_MULTI_INPUT) {
            // The prompts go to the page, whose answers go back under the
            // prompts' ids; a challenge without prompts cannot be answered.
            const unsigned count = m_prompts.count;
            m_prompts.count = 0;
            if (!count) {
                PostFailure(m_generation, OwnError(LOGIN_PORTAL_ERROR_NO_PROMPTS, __LINE__));
                // The login ended here: what the portal says of it later is dropped.
                s_portal.generation.fetch_add(1, std::memory_order_seq_cst);
                return;
            }
            SetPrompts(m_promptIds, count);
            LoginClient::LoginPromptsEvent prompts = m_prompts;
            prompts.count = count;
            EvtPostNetEvent(s_portal.context, 0, LoginClient::LOGIN_EVENT_PROMPTS, &prompts, sizeof prompts);
            return;
        }
        EvtPostNetEvent(s_portal.context, 0, LoginClient::LOGIN_EVENT_AUTH_STATE, &event, sizeof event);
    }
    void OnPromptInput(const char16_t* message, const Guid& inputId) override {
        // The page shows three prompts; the portal's further ones cannot be answered.
        if (m_prompts.count >= LOGIN_PORTAL_PROMPTS) {
            LogPrintfA(LOG_ERROR, "Login: the portal asks more than %u prompts", LOGIN_PORTAL_PROMPTS);
            return;
        }
        LoginClient::LoginPrompt& prompt = m_prompts.prompts[m_prompts.count];
        GuidToStr(inputId, prompt.id, LoginClient::LOGIN_PROMPT_ID_CHARS);
        StrCopy(prompt.text, message ? message : u"", LoginClient::LOGIN_PROMPT_TEXT_CHARS);
        m_promptIds[m_prompts.count++] = inputId;
    }
    void OnPromptHeader(const char16_t* text) override {
        StrCopy(m_prompts.header, text ? text : u"", LoginClient::LOGIN_PROMPT_TEXT_CHARS);
    }

private:
    // The portal was reached: a failed connection no longer ends this login.
    void Answered() {
        uint32_t expected = m_generation;
        s_portal.waiting.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
    }

    uint32_t m_generation;
    char16_t m_name[NET_LOGIN_NAME_CHARS];
    LoginClient::LoginPromptsEvent m_prompts = {};
    Guid m_promptIds[LOGIN_PORTAL_PROMPTS] = {};
};

// The account is logged out with its portal session.
void EndAccountLogin() {
    ForgetSession();
    NetVaraClientSetPortalUser(Guid());
    NetVaraClientUpdateLoginState();
}

class CLogoutResult final : public IPortalCliAuthNotify {
public:
    void Release() override { MemDelete(this); }
    void OnDone(const PortalCliShortError&) override { EndAccountLogin(); }
    void OnError(const StsError&) override { EndAccountLogin(); }
};

// The portal's own word that the session ended, and its stored password
// tokens (a login that asked to save the password gets one).
class CSessionListener final : public IPortalCliEventNotify {
public:
    void OnLoggedOut() override {
        if (s_portal.started)
            EndAccountLogin();
    }
    // A login that waits for the portal ends at once when no connection to
    // it can be made: waiting out the request's time-out tells the player
    // nothing.
    void OnConnectFailed() override {
        const uint32_t generation = s_portal.waiting.exchange(0, std::memory_order_seq_cst);
        if (!generation || !Current(generation))
            return;
        LogPrintfA(LOG_ERROR, "Login: cannot reach the portal at %s", s_portal.address);
        s_portal.unreachable.store(true, std::memory_order_seq_cst);
        PostFailure(generation, OwnError(LOGIN_PORTAL_ERROR_UNREACHABLE, __LINE__));
        // What the portal says of this login later is dropped.
        s_portal.generation.fetch_add(1, std::memory_order_seq_cst);
    }
    void OnPasswordToken(uint32_t version, const uint8_t* sealed, unsigned count) override {
        // A token that could not be sealed comes without bytes: nothing to keep.
        if (!s_portal.started || !s_portal.context || !sealed || !count ||
            count > LoginClient::LOGIN_TOKEN_MAX_BYTES)
            return;
        const LoginClient::LoginPasswordTokenEvent event = {version, count};
        const uint32_t sizes[2] = {sizeof event, count};
        const void* parts[2] = {&event, sealed};
        EvtPostNetEventV(s_portal.context, 0, LoginClient::LOGIN_EVENT_PASSWORD_TOKEN, 2, sizes, parts);
    }
};

constinit CSessionListener s_sessionListener;

}  // namespace

bool LoginPortalStart(uint32_t programId, const char* address, const char* name, const char16_t* trustFile) {
    if (s_portal.started || !address || !address[0])
        return s_portal.started;
    if (trustFile && trustFile[0] && !TrTrustAnchorsLoadFile(trustFile)) {
        LogPrintf(LOG_ERROR, u"The portal's trust anchors could not be read from %s", trustFile);
        return false;
    }
    StsAppStartConsole(u"Vl2");
    s_portal.context = EvtContextGet();
    s_portal.started = true;
    StrCopy(s_portal.address, address, LOGIN_PORTAL_ADDRESS_CHARS);
    PortalCliInitialize(programId, address, PORTAL_CLI_DEFAULT_PORT, false, name && name[0] ? name : nullptr);
    PortalCliRegisterListener(&s_sessionListener);
    return true;
}

void LoginPortalStop() {
    if (!s_portal.started)
        return;
    s_portal.generation.fetch_add(1, std::memory_order_seq_cst);
    PortalCliUnregisterListener(&s_sessionListener);
    ForgetSession();
    StsAppShutdown();
    s_portal.started = false;
    s_portal.context = nullptr;
}

bool LoginPortalIsStarted() { return s_portal.started; }

void LoginPortalBeginLogin(const char16_t* name, const char16_t* password, const uint8_t* hash, unsigned hashBytes,
                           uint32_t flags, uint32_t language, bool rememberPassword) {
    (void)hash, (void)hashBytes, (void)flags;
    const uint32_t generation = s_portal.generation.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (!s_portal.started) {
        // No portal was named: the login can only fail, and says why.
        LogPrintfA(LOG_ERROR, "Login: no portal is configured (-portal host:port)");
        NetAccountLoginResult result = {};
        result.error = OwnError(LOGIN_PORTAL_ERROR_NOT_STARTED, __LINE__);
        EvtPostNetEvent(EvtContextGet(), 0, NET_EVENT_ACCOUNT_LOGIN, &result, sizeof result);
        return;
    }
    if (!password || !password[0]) {
        // The portal checks passwords only: a remembered hash, or no
        // password at all, is no login.
        PostFailure(generation, OwnError(LOGIN_PORTAL_ERROR_NO_PASSWORD, __LINE__));
        return;
    }
    const int portalLanguage = language <= 5 ? static_cast<int>(language) : -1;
    SetPrompts(nullptr, 0);
    s_portal.emailVerified.store(true, std::memory_order_seq_cst);
    s_portal.authType.store(LoginClient::LOGIN_AUTH_NONE, std::memory_order_seq_cst);
    s_portal.unreachable.store(false, std::memory_order_seq_cst);
    s_portal.waiting.store(generation, std::memory_order_seq_cst);
    CLoginResult* result = MemNew<CLoginResult>(MemCategoryGetVara(), generation, name ? name : u"");
    // With "remember password" the portal hands out a stored password token
    // (announced sealed to the listeners), never the password itself.
    PortalCliProvider provider;
    provider.savePassword = rememberPassword;
    PortalCliLogin(name ? name : u"", password, portalLanguage, result, &provider);
}

void LoginPortalBeginTokenLogin(const char16_t* name, uint32_t tokenVersion, const void* sealed,
                                unsigned sealedBytes, uint32_t flags, uint32_t language) {
    (void)flags;
    const uint32_t generation = s_portal.generation.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (!s_portal.started || !sealed || !sealedBytes || !name || !name[0]) {
        NetAccountLoginResult result = {};
        result.error = OwnError(s_portal.started ? LOGIN_PORTAL_ERROR_NO_PASSWORD : LOGIN_PORTAL_ERROR_NOT_STARTED,
                                __LINE__);
        EvtPostNetEvent(s_portal.started ? s_portal.context : EvtContextGet(), 0, NET_EVENT_ACCOUNT_LOGIN, &result,
                        sizeof result);
        return;
    }
    const int portalLanguage = language <= 5 ? static_cast<int>(language) : -1;
    SetPrompts(nullptr, 0);
    s_portal.emailVerified.store(true, std::memory_order_seq_cst);
    s_portal.authType.store(LoginClient::LOGIN_AUTH_NONE, std::memory_order_seq_cst);
    s_portal.unreachable.store(false, std::memory_order_seq_cst);
    s_portal.waiting.store(generation, std::memory_order_seq_cst);
    CLoginResult* result = MemNew<CLoginResult>(MemCategoryGetVara(), generation, name);
    PortalCliLoginWithToken(name, tokenVersion, sealed, sealedBytes, portalLanguage, result, nullptr);
}

void LoginPortalCancel() {
    // Answers still to come from the portal are dropped, and an account
    // login that already started ends too.
    s_portal.generation.fetch_add(1, std::memory_order_seq_cst);
    SetPrompts(nullptr, 0);
    NetVaraClientCancelType(NET_TRANSACTION_ACCOUNT_LOGIN);
    // The login context hears the cancel as a failure with error 1.
    if (s_portal.context) {
        NetAccountLoginResult result = {};
        result.error = {1, NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, static_cast<uint16_t>(__LINE__)};
        EvtPostNetEvent(s_portal.context, 0, NET_EVENT_ACCOUNT_LOGIN, &result, sizeof result);
    }
}

void LoginPortalLogout() {
    s_portal.generation.fetch_add(1, std::memory_order_seq_cst);
    if (!s_portal.started) {
        EndAccountLogin();
        return;
    }
    PortalCliLogout(MemNew<CLogoutResult>(MemCategoryGetVara()));
}

void LoginPortalRelogin(uint32_t datacenter, bool silent, uint64_t triedMask, uint64_t unusableMask,
                        uint32_t retryCount) {
    Guid user;
    char16_t name[NET_LOGIN_NAME_CHARS];
    bool valid;
    {
        PortalSession& session = Session();
        CCriticalSectionScope scope(session.lock);
        valid = session.valid && s_portal.started;
        user = session.user;
        StrCopy(name, session.name, NET_LOGIN_NAME_CHARS);
    }
    const uint32_t generation = s_portal.generation.load(std::memory_order_seq_cst);
    if (!valid) {
        // No session to go on with: the account login ends here.
        PostFailure(generation, OwnError(LOGIN_PORTAL_ERROR_NOT_STARTED, __LINE__));
        return;
    }
    NetPortalLoginResult retry = {};
    retry.datacenter = datacenter;
    retry.silent = silent;
    retry.triedMask = triedMask;
    retry.unusableMask = unusableMask;
    retry.retryCount = retryCount;
    RequestToken(generation, user, name, &retry);
}

void LoginPortalSubmitCode(const char16_t* code, bool remember) {
    if (s_portal.started && code)
        PortalCliSubmitOtp(code, remember);
}

void LoginPortalSubmitPrompts(const char16_t* const* answers, unsigned count, bool remember) {
    PortalCliPromptInput inputs[LOGIN_PORTAL_PROMPTS];
    unsigned kept = 0;
    {
        PortalPrompts& prompts = Prompts();
        CCriticalSectionScope scope(prompts.lock);
        kept = prompts.count;
        for (unsigned i = 0; i < kept; ++i)
            inputs[i].inputId = prompts.ids[i];
        // Each challenge is answered once.
        if (s_portal.started && answers && count == kept)
            prompts.count = 0;
    }
    if (!s_portal.started || !answers || !kept || count != kept) {
        LogPrintfA(LOG_ERROR, "Login: %u prompt answers for %u prompts are not sent", count, kept);
        return;
    }
    for (unsigned i = 0; i < kept; ++i)
        inputs[i].value = answers[i] ? answers[i] : u"";
    PortalCliSubmitAuthPrompt(inputs, kept, remember);
}

bool LoginPortalTokenIsReadable(const void* sealed, unsigned bytes) {
    return sealed && bytes && PortalCliTokenIsReadable(sealed, bytes);
}

const char* LoginPortalGetAddress() { return s_portal.address; }

bool LoginPortalWasUnreachable() { return s_portal.unreachable.load(std::memory_order_seq_cst); }

void LoginPortalGetSession(bool* emailVerified, uint32_t* authType) {
    *emailVerified = s_portal.emailVerified.load(std::memory_order_seq_cst);
    *authType = s_portal.authType.load(std::memory_order_seq_cst);
}
