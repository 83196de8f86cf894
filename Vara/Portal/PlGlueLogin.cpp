// The portal login in three stages: authentication, the list of game
// accounts, the game-account login. Its end is a network event: sub-type 11
// with the portal login result (which starts the account login), or 12 with
// only the error; on the way, 16 (the login waits for a code or an approval)
// and 17 (it waits for answers to prompts).
#include "Core/Platform/Common/RefCount.h"
#include "Vara/Portal/PlGlue.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Event/Evt.h"
#include "Services/PortalCli/PortalCli.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Portal/PlGlueRequests.h"

namespace {

// Runs each login attempt as one counted object that the portal client calls back. A fresh login
// goes from authentication to OnLoggedIn, which asks for the account list, then to OnReplyAliases,
// which picks an alias, and finally to OnReplyGuid, which posts the result. A relogin enters at
// StartVaraLogin and reuses the alias stored by an earlier attempt. The event target, login name
// and aliases outlive the attempts and are guarded by s_loginLock. Errors from the different
// stages meet in Fail.
constexpr char16_t GAME_CODE[] = u"vl2cn";
constexpr uint16_t LINE_NO_PROMPTS = 1916;
constexpr uint16_t LINE_NO_GAME_ACCOUNT = 2001;
constexpr uint16_t LINE_LOGGED_IN = 2065;
constexpr uint16_t ERROR_NO_PROMPTS = 4;
constexpr uint16_t ERROR_NO_GAME_ACCOUNT = 1038;

// The login context's layout of the prompts event (sub-type 17).
constexpr unsigned PROMPTS_MAX = 3;
constexpr unsigned PROMPT_ID_CHARS = 37;
constexpr unsigned PROMPT_TEXT_CHARS = 256;
// The receiver reads this as raw bytes, so field order and sizes are fixed. The count takes 4
// bytes, the header 512 and each prompt 74 + 512 = 586. That gives 4 + 512 + 3 * 586 = 2274, which
// alignment to 4 rounds up to 2276.
struct PromptsEvent {
    uint32_t count;
    char16_t header[PROMPT_TEXT_CHARS];
    struct {
        char16_t id[PROMPT_ID_CHARS];
        char16_t text[PROMPT_TEXT_CHARS];
    } prompts[PROMPTS_MAX];
};
static_assert(sizeof(PromptsEvent) == 2276);  // as the login context reads it
struct AuthStateEvent {
    uint32_t error[2];
    uint32_t authType;
};
static_assert(sizeof(AuthStateEvent) == 12);

// Not recursive, so code holding it must not call PostEvent. The methods below copy what they need
// inside a short scope and release it before they call the portal client or post.
std::mutex s_loginLock;
EvtContext* s_loginTarget = nullptr;
char16_t s_loginName[NET_LOGIN_NAME_CHARS] = {};
// The account chosen by the last successful listing. It is kept after the attempt ends because
// GcPortalRelogin does not list the accounts again.
char16_t s_alias[64] = {};
char16_t s_preferredAlias[64] = {};

// Tests the target and posts under one lock, so PlGlueLoginSetTarget(nullptr) cannot return while
// a post to the old context is still running.
void PostEvent(uint32_t subType, const void* data, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(s_loginLock);
    if (s_loginTarget)
        EvtPostNetEvent(s_loginTarget, 0, subType, data, bytes);
}

// Adds the client's product and module to a code and line that come without them. OnDone does not
// use this, because its error type already names a server and module.
NetErrorInfo ErrorOf(const StsError& error) {
    return {static_cast<uint16_t>(error.code), NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, static_cast<uint16_t>(error.line)};
}

// Fail tests only STATE_DONE and STATE_FAILED. The other values record how far an attempt has
// come.
enum LoginState { STATE_RUNNING, STATE_AUTHENTICATED, STATE_ALIAS_CHOSEN, STATE_DONE, STATE_FAILED };

// One login attempt. It is referenced by the portal client's calls in flight
// and by itself until it ends.
class CPortalLogin final : public IPortalCliAuthNotify, public IPortalCliResultNotify {
public:
    CPortalLogin(uint32_t datacenter, bool silent, uint64_t tried, uint64_t unusable, uint32_t retries)
        : m_datacenter(datacenter), m_silent(silent), m_tried(tried), m_unusable(unusable), m_retries(retries) {}
    ~CPortalLogin() = default;

    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release())
            MemDelete(this);
    }

    // Gives the authentication its own reference before the call, because the callers release
    // theirs as soon as this returns, while the callbacks still need the object.
    void StartAuthentication(const char16_t* loginName, const char16_t* password, int language,
                             const PortalCliProvider* provider) {
        AddRef();  // the authentication's
        PortalCliLogin(loginName, password, language, this, provider);
    }

    void StartTokenAuthentication(const char16_t* loginName, uint32_t version, const void* sealed, unsigned bytes,
                                  int language, const PortalCliProvider* provider) {
        AddRef();  // the authentication's
        PortalCliLoginWithToken(loginName, version, sealed, bytes, language, this, provider);
    }

    // Requests the token for the stored alias, whether OnReplyAliases has just written it or it is
    // left from an earlier login. The alias is copied out so that the lock is free during the
    // request. A callback on the same thread that posted an event would otherwise block on it.
    void StartVaraLogin() {
        m_state = STATE_ALIAS_CHOSEN;
        char16_t alias[64];
        {
            std::lock_guard<std::mutex> lock(s_loginLock);
            StrCopy(alias, s_alias, 64);
        }
        // The transaction holds its own reference.
        PortalCliRequestVaraToken(GAME_CODE, alias, this);
    }

    // ---- Authentication ----
    void OnDone(const PortalCliShortError& error) override {
        // Code 0 needs no action, since a successful authentication continues through OnLoggedIn.
        if (error.code)
            Fail({static_cast<uint16_t>(error.code), error.server, error.module, static_cast<uint16_t>(error.line)});
    }
    void OnError(const StsError& error) override {
        if (error.code)
            Fail(ErrorOf(error));
    }
    // The host is saved now because OnReplyGuid, two requests later, copies it into the result. A
    // null host is stored as an empty string.
    void OnLoggedIn(const Guid& userId, bool, const char* host) override {
        m_state = STATE_AUTHENTICATED;
        m_userId = userId;
        StrCopy(m_host, host ? host : "", sizeof m_host);
        PortalCliListMyVaraAccounts(GAME_CODE, this);
    }
    void OnAuthState(uint32_t authType) override {
        if (authType == PORTAL_AUTH_TYPE_MULTI_INPUT) {
            if (!m_prompts.count)
                return Fail({ERROR_NO_PROMPTS, NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, LINE_NO_PROMPTS});
            PostEvent(17, &m_prompts, sizeof m_prompts);
            return;
        }
        // Both error words are zero because waiting is not a failure.
        const AuthStateEvent state = {{0, 0}, authType};
        PostEvent(16, &state, sizeof state);
    }
    void OnPromptInput(const char16_t* message, const Guid& inputId) override {
        // The event holds three prompts; the portal's others are not shown.
        if (m_prompts.count >= PROMPTS_MAX)
            return;
        // The old count is the free slot and is raised in the same step. The second prompt finds a
        // count of 1, fills prompts[1] and leaves 2. A fourth finds 3 and is turned away above.
        auto& prompt = m_prompts.prompts[m_prompts.count++];
        GuidToStr(inputId, prompt.id, PROMPT_ID_CHARS);
        StrCopy(prompt.text, message ? message : u"", PROMPT_TEXT_CHARS);
    }
    void OnPromptHeader(const char16_t* text) override { StrCopy(m_prompts.header, text ? text : u"", PROMPT_TEXT_CHARS); }
    void OnProvider(const char* provider) override {
        StrConvertUtf8ToWide(m_provider, provider ? provider : "", 16);
    }

    // ---- Game accounts and the game login ----
    void OnResult(const StsError& error) override {
        if (error.code)
            Fail(ErrorOf(error));
    }
    // Walks a list of strings that each end in a zero, with an empty string closing the list. The
    // first entry is the default and one equal to the preferred alias replaces it. For "alpha",
    // "beta" and a preference of "beta", alpha is taken first and then beta. If the preference is
    // not in the list, alpha stays.
    void OnReplyAliases(const char16_t* aliases) override {
        const char16_t* chosen = nullptr;
        char16_t preferred[64];
        {
            std::lock_guard<std::mutex> lock(s_loginLock);
            StrCopy(preferred, s_preferredAlias, 64);
        }
        unsigned count = 0;
        for (const char16_t* at = aliases; at && *at; at += StrLen(at) + 1) {
            if (!count || (preferred[0] && StrCmp(at, preferred) == 0))
                chosen = (preferred[0] && StrCmp(at, preferred) == 0) || !count ? at : chosen;
            ++count;
        }
        // Reached with a null or empty list, since any entry at all would have set the default.
        if (!chosen)
            return Fail({ERROR_NO_GAME_ACCOUNT, NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, LINE_NO_GAME_ACCOUNT});
        {
            std::lock_guard<std::mutex> lock(s_loginLock);
            // chosen points into the caller's list, so the text is copied to s_alias, which is
            // where StartVaraLogin reads it.
            StrCopy(s_alias, chosen, 64);
        }
        StartVaraLogin();
    }
    // Ends the attempt successfully. The datacenter, masks, silent flag and retry count go back as
    // they came in, so the receiver can carry on its retry from the event alone.
    void OnReplyGuid(const Guid& token) override {
        NetPortalLoginResult result = {};
        result.error = {0, NET_PRODUCT_CLIENT, NET_MODULE_PORTAL, LINE_LOGGED_IN};
        // The id is asked of the portal client because a relogin skips authentication, and
        // OnLoggedIn has then not run on this object.
        result.portalUser = PortalCliGetLoggedIn();
        std::memcpy(result.gameToken, &token, sizeof result.gameToken);
        result.datacenter = m_datacenter;
        result.triedMask = m_tried;
        result.unusableMask = m_unusable;
        {
            std::lock_guard<std::mutex> lock(s_loginLock);
            StrCopy(result.loginName, s_loginName, NET_LOGIN_NAME_CHARS);
        }
        StrCopy(result.serverHost, m_host, sizeof result.serverHost);
        StrCopy(result.provider, m_provider, 16);
        result.silent = m_silent;
        result.retryCount = m_retries;
        // Set before the event is posted, so an error reported after this point is ignored by Fail
        // instead of following the success with a failure.
        m_state = STATE_DONE;
        PostEvent(NET_EVENT_PORTAL_LOGIN, &result, sizeof result);
    }

private:
    // Lets the first error decide and ignores those that come after the attempt has ended. A stage
    // may report the same failure through more than one callback, for example OnError and OnDone.
    void Fail(const NetErrorInfo& error) {
        if (m_state == STATE_FAILED || m_state == STATE_DONE)
            return;
        m_state = STATE_FAILED;
        NetAccountLoginResult result = {};
        result.error = error;
        PostEvent(NET_EVENT_ACCOUNT_LOGIN, &result, sizeof result);
    }

    CRefCount m_refs{0};
    std::atomic<int> m_state{STATE_RUNNING};
    uint32_t m_datacenter;
    bool m_silent;
    uint64_t m_tried;
    uint64_t m_unusable;
    uint32_t m_retries;
    Guid m_userId = {};
    char m_host[128] = {};
    char16_t m_provider[16] = {};
    PromptsEvent m_prompts = {};
};

// The reference taken here keeps the object alive during the start call, even if the request
// finishes and drops its own before that call returns. In a normal login the count goes to 1 here,
// to 2 in StartAuthentication, and back to 1 when the caller releases.
CPortalLogin* NewLogin(uint32_t datacenter, bool silent, uint64_t tried, uint64_t unusable, uint32_t retries) {
    auto* login = MemNew<CPortalLogin>(MemCategoryGetUncategorized(), datacenter, silent, tried, unusable, retries);
    login->AddRef();  // the caller's, dropped once the first request holds its own
    return login;
}

}  // namespace

void PlGlueLoginSetTarget(EvtContext* target) {
    std::lock_guard<std::mutex> lock(s_loginLock);
    s_loginTarget = target;
}

void PlGlueSetPreferredAlias(const char16_t* alias) {
    std::lock_guard<std::mutex> lock(s_loginLock);
    StrCopy(s_preferredAlias, alias ? alias : u"", 64);
}

namespace {

// Every portal login ends the account logins still running and remembers its name.
void BeginPortalLogin(const char16_t* loginName) {
    // Called before s_loginLock is taken, so nothing that the cancellation sets off can meet the
    // lock already held by this thread.
    NetVaraClientCancelType(NET_TRANSACTION_ACCOUNT_LOGIN);
    std::lock_guard<std::mutex> lock(s_loginLock);
    StrCopy(s_loginName, loginName ? loginName : u"", NET_LOGIN_NAME_CHARS);
}

}  // namespace

// A fresh attempt starts with silent off, empty masks and no retries. Null names and passwords are
// replaced by empty strings before they reach the portal client.
void NetVaraClientPortalLogin(const char16_t* loginName, const char16_t* password, int language,
                              uint32_t datacenter, const PortalCliProvider* provider) {
    BeginPortalLogin(loginName);
    CPortalLogin* login = NewLogin(datacenter, false, 0, 0, 0);
    login->StartAuthentication(loginName ? loginName : u"", password ? password : u"", language, provider);
    login->Release();
}

// Same course as the password login, but authentication uses the sealed token. The later stages do
// not differ.
void NetVaraClientPortalLoginWithToken(const char16_t* loginName, uint32_t tokenVersion, const void* sealed,
                                       unsigned sealedBytes, int language, uint32_t datacenter,
                                       const PortalCliProvider* provider) {
    BeginPortalLogin(loginName);
    CPortalLogin* login = NewLogin(datacenter, false, 0, 0, 0);
    login->StartTokenAuthentication(loginName ? loginName : u"", tokenVersion, sealed, sealedBytes, language,
                                    provider);
    login->Release();
}

void NetVaraClientPortalLoginDefault(const char16_t* loginName, int language, uint32_t datacenter) {
    // Without a password the portal client takes the system's integrated
    // login for the name, or says why it has none.
    NetVaraClientPortalLogin(loginName, u"", language, datacenter, nullptr);
}

void PlGlueLoginForgetName() {
    std::lock_guard<std::mutex> lock(s_loginLock);
    s_loginName[0] = 0;
}

// Leaves out BeginPortalLogin, so the remembered name stays and running account logins are not
// cancelled. An earlier login must have stored an alias, because none is chosen here.
void GcPortalRelogin(uint32_t datacenter, bool silent, uint64_t tried, uint64_t unusable, uint32_t retries) {
    CPortalLogin* login = NewLogin(datacenter, silent, tried, unusable, retries);
    login->StartVaraLogin();
    login->Release();
}

const char16_t* NetVaraClientGetPortalLoginName() {
    // A portal logout clears the name from a socket thread: each caller
    // reads its own copy, taken under the lock.
    thread_local char16_t t_loginName[NET_LOGIN_NAME_CHARS];
    std::lock_guard<std::mutex> lock(s_loginLock);
    // The copy is made under the lock but read after its release, which works because the buffer
    // belongs to the calling thread alone.
    StrCopy(t_loginName, s_loginName, NET_LOGIN_NAME_CHARS);
    return t_loginName;
}
