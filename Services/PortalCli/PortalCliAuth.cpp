// The login session: one request of the conversation on the wire at a time,
// each reply deciding the next step; TLS goes onto the link between the
// StartTls reply and the next request.

#include "Services/PortalCli/PortalCliAuth.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Base64/Base64.h"
#include "Services/Crypt/CptProtect.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalCli/PortalCliAuthRequests.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsTimer.h"
#include "Services/TlsSrp/TlsSrpClient.h"
#include "Services/Tls/Tls.h"
#include "Services/TlsRsa/TrClient.h"

namespace {

// Prompt texts are cut to this many characters (the longest wide text the
// portal helpers read).
constexpr unsigned PORTAL_AUTH_PROMPT_CHARS = 128;

constexpr const char* PORTAL_AUTH_TYPE_NAMES[] = {"None",  "SMS",       "Smartphone", "Vasco",
                                                  "Email", "EmailCode", "Totp",       "MultiInput"};

StsError PortalAuthError(uint32_t code, uint32_t line) {
    StsError error(code);
    error.server = PORTAL_CLI_SERVER;
    error.module = PORTAL_AUTH_MODULE;
    error.line = code ? line : 0;
    return error;
}

PortalCliShortError PortalAuthShort(const StsError& error) {
    return {static_cast<int16_t>(error.code), static_cast<uint16_t>(error.server),
            static_cast<uint16_t>(error.module), static_cast<int16_t>(error.line)};
}

class CPortalCliAuth;

// Guards the current session, the bound sessions, the closed link and what
// a resume needs.
CCriticalSection s_authLock;
CPortalCliAuth* s_currentAuth;  // referenced
// The session bound to each link (referenced): a link that goes tells its
// session, current or not.
TDictionary<CStsInetSocket*, CPortalCliAuth*> s_auths;
// What the last successful login leaves for a resume after its link goes:
// the TLS session (sealed like a password token; taken, and so gone, by the
// resume that offers it), the user id and the resume token.
TArray<uint8_t> s_savedTls;
Guid s_savedUserId;
Guid s_savedResumeToken;

// The integrated authentication's contexts; none on this system.
std::atomic<PortalCliNtlmFactory> s_ntlmFactory{nullptr};

// Forgets what a resume would use (a logout, a new login).
void PortalAuthForgetResume() {
    CCriticalSectionScope scope(s_authLock);
    PortalWipe(s_savedTls.Data(), s_savedTls.Count());
    s_savedTls.Free();
    s_savedUserId = {};
    s_savedResumeToken = {};
}

// The sealed TLS session data: the id's length, the id, the master secret.
constexpr unsigned PORTAL_AUTH_TLS_DATA_MAX = 1 + TLS_SESSION_ID_LENGTH + TLS_MASTER_SECRET_LENGTH;
// The link a session of this module closed, until it is gone: it is still
// the portal client's current link while it closes, and a login that bound
// to it would send into a link that never answers.
CStsInetSocket* s_closedLink;

// Closes the portal link for a session that ended or moves on.
void PortalAuthCloseLink() {
    CStsInetSocket* link = PortalCliGetConnection();
    {
        CCriticalSectionScope scope(s_authLock);
        s_closedLink = link;
    }
    PortalCliCloseSession();
}

// The link an unbound session may bind to now, or null.
CStsInetSocket* PortalAuthUsableLink() {
    CStsInetSocket* link = PortalCliGetConnection();
    CCriticalSectionScope scope(s_authLock);
    return link == s_closedLink ? nullptr : link;
}

// Hands a token to the listeners, sealed with the user's key.
void PortalAuthAnnounceToken(uint32_t version, const uint8_t* token, unsigned bytes) {
    TArray<uint8_t> sealed;
    if (CryptProtectBytes(token, bytes, &sealed))
        PortalCliNotifyPasswordToken(version, sealed.Data(), sealed.Count());
    else
        PortalCliNotifyPasswordToken(PH_PASSWORD_UNKNOWN, nullptr, 0);
}

enum PortalAuthStep : uint32_t {
    AUTH_STEP_LOGIN,   // the login reply handler
    AUTH_STEP_TLS,     // the StartTls reply
    AUTH_STEP_HOST,    // the GetHostname reply
    AUTH_STEP_LOGOUT,  // the LogoutMyClient reply
};

// The time-out of a request that waits for a link.
class CPortalAuthLinkTimer final : public CStsTask {
public:
    explicit CPortalAuthLinkTimer(CPortalCliAuth* auth) : m_auth(auth) {}
    ~CPortalAuthLinkTimer() { StsTaskDestroyTimer(this); }
    int32_t Run() override;

private:
    CPortalCliAuth* m_auth;
};

class CPortalCliAuth final : public ITlsHandshakeNotify {
public:
    CPortalCliAuth(IPortalCliAuthNotify* result, const PortalCliProvider& provider)
        : m_result(result), m_provider(provider.name ? provider.name : ""), m_hostLookup(provider.hostLookup),
          m_savePassword(provider.savePassword) {
        char gate[PORTAL_CLI_HOST_CHARS];
        PortalCliGetGateHost(gate, sizeof gate);
        m_host = gate;
    }

    void AddRef() { m_refCount.AddRef(); }
    void Release() {
        if (m_refCount.Release())
            MemDelete(this);
    }

    // The stored token: its plain bytes live in the session until the
    // login request is written.
    void SetToken(uint32_t version, TArray<uint8_t>* plain) {
        m_tokenVersion = version;
        m_token = std::move(*plain);
    }

    bool SetCredentials(const char16_t* loginName, const char16_t* password, int language) {
        m_language = language;
        // A domain login ("DOMAIN\\user") is the portal's own.
        if (loginName && StrChr(loginName, u'\\'))
            m_provider = "Portal";
        if (!PortalCliAuthUtf8(&m_loginName, loginName ? loginName : u"", PORTAL_LOGIN_NAME_CHARS))
            return false;
        return m_password.AssignWide(password ? password : u"", PORTAL_PASSWORD_CHARS);
    }

    void Begin() {
        CInetMsgOut msg;
        PortalCliAuthBuildStartTls(&msg);
        Send(&msg, AUTH_STEP_TLS, PORTAL_AUTH_TIMEOUT_MS);
    }

    // A resume by user id and resume token; it starts once a link is up.
    void SetResume(const Guid& userId, const Guid& resumeToken) {
        m_resuming = true;
        m_hostLookup = false;
        m_userId = userId;
        m_resumeToken = resumeToken;
    }
    // A resume that offers the saved TLS session first (the session takes
    // the sealed bytes); the portal knows the login of a TLS session it
    // resumes. When it does not resume it, the user id and resume token
    // (when known) go next.
    void SetTlsResume(TArray<uint8_t>* sealedTls, const Guid& userId, const Guid& resumeToken) {
        m_tlsResume = true;
        m_hostLookup = false;
        m_offerTls = std::move(*sealedTls);
        m_userId = userId;
        m_resumeToken = resumeToken;
    }
    // A link came up: the request that waited for one goes out on it with
    // the time it has left.
    void OnConnected(CStsInetSocket* connection) {
        uint32_t dueMs;
        PortalAuthStep step;
        {
            CCriticalSectionScope scope(m_qmLock);
            if (!m_qmQueued)
                return;
            m_qmQueued = false;
            dueMs = m_qmDueMs;
            step = m_qmStep;
        }
        StsTaskSchedule(&m_linkTimer, STS_TASK_NEVER, false);
        Bind(connection);
        const int32_t left = static_cast<int32_t>(dueMs - TimeGetMs());
        // The transport takes a time-out of 0 as none: at least 1 ms.
        SendBuilt(step, left > 0 ? static_cast<uint32_t>(left) : 1);
        // The queue's hold on the session.
        Release();
    }
    // The link did not come in time.
    void OnLinkTimeout() {
        {
            CCriticalSectionScope scope(m_qmLock);
            if (!m_qmQueued)
                return;
            m_qmQueued = false;
        }
        Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_CONNECTION, __LINE__));
        Release();
    }

    void SubmitOtp(const char16_t* code, bool whitelistIp) {
        CInetMsgOut msg;
        PortalCliAuthBuildUpgradeOtp(&msg, code, whitelistIp);
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_TIMEOUT_MS);
    }

    void SubmitPrompt(const PortalCliPromptInput* inputs, unsigned count, bool whitelistIp) {
        CInetMsgOut msg;
        PortalCliAuthBuildUpgradePrompt(&msg, inputs, count, whitelistIp);
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_TIMEOUT_MS);
    }

    void CreateSsoAccount(const char16_t* userName, uint32_t userCenter, int language,
                          IPortalCliAuthNotify* result) {
        IPortalCliAuthNotify* waiting = nullptr;
        if (!m_result.compare_exchange_strong(waiting, result, std::memory_order_acq_rel)) {
            // The login's result hears how the account request goes.
            result->OnDone(PortalAuthShort(PortalAuthError(0, 0)));
            result->Release();
        }
        CInetMsgOut msg;
        PortalCliAuthBuildCreateSsoAccount(&msg, userCenter, userName, language);
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_WAIT_TIMEOUT_MS);
    }

    // True when the logout went out; the result is then the session's.
    bool Logout(IPortalCliAuthNotify* result) {
        if (!m_connection)
            return false;
        m_logoutResult = result;
        CInetMsgOut msg;
        PortalCliAuthBuildLogout(&msg);
        Send(&msg, AUTH_STEP_LOGOUT, PORTAL_AUTH_TIMEOUT_MS);
        return true;
    }

    bool InProgress() const { return m_result.load(std::memory_order_acquire) != nullptr || m_logoutResult; }

    // Answers the result with a failure; the session stops being current.
    void Fail(const StsError& error) {
        m_password.Wipe();
        DestroyNtlm();
        bool queued;
        {
            CCriticalSectionScope scope(m_qmLock);
            queued = m_qmQueued;
            m_qmQueued = false;
        }
        if (queued)
            StsTaskSchedule(&m_linkTimer, STS_TASK_NEVER, false);
        if (IPortalCliAuthNotify* result = m_result.exchange(nullptr, std::memory_order_acq_rel)) {
            result->OnError(error);
            result->Release();
        }
        if (DropCurrent())
            PortalAuthCloseLink();
        // The queue's hold on the session; the caller holds another.
        if (queued)
            Release();
    }

    // A logout waiting for its reply (the fuzz targets).
    void SetLogoutResult(IPortalCliAuthNotify* result) { m_logoutResult = result; }

    void OnReply(PortalAuthStep step, const StsError& error, CInetMsg* msg) {
        m_busy.store(false, std::memory_order_release);
        switch (step) {
        case AUTH_STEP_TLS:
            return error.code ? Fail(error) : StartTls();
        case AUTH_STEP_HOST:
            return error.code ? Fail(error) : HostReply(msg);
        case AUTH_STEP_LOGIN:
            if (error.code && ResumeByTokenInstead())
                return;
            return error.code ? Fail(error) : LoginReply(msg);
        case AUTH_STEP_LOGOUT:
            return LogoutReply(error);
        }
    }

    // The link went: a login still waiting hears code 7.
    void OnDisconnected() {
        if (m_busy.load(std::memory_order_acquire))
            return;
        if (m_result.load(std::memory_order_acquire)) {
            Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        } else if (DropCurrent()) {
            // The logged-in session's link went: the client logs in again by
            // itself, with the TLS session, else the resume token.
            bool haveTls;
            {
                CCriticalSectionScope scope(s_authLock);
                haveTls = s_savedTls.Count() != 0;
            }
            if (haveTls)
                PortalCliResume();
            else if (!GuidIsZero(m_userId) && !GuidIsZero(m_resumeToken))
                PortalCliResumeWithToken(m_userId, m_resumeToken);
            else
                PortalCliNotifyLoginFailed(PortalAuthShort(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__)));
        }
    }
    // The link this session is bound to now belongs to another session.
    void OnReplaced() {
        if (m_result.load(std::memory_order_acquire))
            Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
    }
    CStsInetSocket* Connection() const { return m_connection; }

    // ---- ITlsHandshakeNotify ----
    // A TLS client of a link the session moved off has nothing more to say
    // to it.
    void OnPeerAlert(ITlsSession* session, uint32_t level, uint32_t description) override {
        if (session != m_tls)
            return;
        if (level == 2 && !m_busy.load(std::memory_order_acquire))
            Fail(PortalAuthError(PortalCliAuthAlertError(description), __LINE__));
    }
    void OnError(ITlsSession* session, const TlsAlert& alert) override {
        TlsNotifySendAlert(session, alert);
        if (session == m_tls && !m_busy.load(std::memory_order_acquire))
            Fail(PortalAuthError(PortalCliAuthAlertError(alert.description), __LINE__));
    }
    void OnKeyExchangeDone(ITlsSession* session) override { TlsNotifyContinue(session); }
    void OnHandshakeComplete(ITlsSession* session, uint32_t) override {
        if (session != m_tls)
            return;
        // The portal did not resume the offered TLS session: it no longer
        // knows the login, so the resume token has to say who this is.
        if (m_tlsResume && !m_tlsResumed && HaveResumeToken())
            m_resuming = true;
        if (m_resuming) {
            CInetMsgOut msg;
            PortalCliAuthBuildResume(&msg, m_userId, m_resumeToken);
            Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_TIMEOUT_MS);
        } else if (m_hostLookup) {
            CInetMsgOut msg;
            PortalCliAuthBuildGetHostname(&msg, m_loginName.Str(), m_provider.Str());
            Send(&msg, AUTH_STEP_HOST, PORTAL_AUTH_TIMEOUT_MS);
        } else {
            StartLogin();
        }
    }
    void OnClosed(ITlsSession*) override {
        DestroyNtlm();
        // The TLS client calls no more: its hold on the session ends.
        Release();
    }
    // Kept sealed for a resume once the login succeeds.
    void OnSessionData(ITlsSession* session, const uint8_t* id, unsigned idBytes, const uint8_t* masterSecret,
                       unsigned masterSecretBytes, bool resumed) override {
        if (session != m_tls || idBytes > TLS_SESSION_ID_LENGTH || masterSecretBytes != TLS_MASTER_SECRET_LENGTH)
            return;
        m_tlsResumed = resumed;
        uint8_t plain[PORTAL_AUTH_TLS_DATA_MAX];
        plain[0] = static_cast<uint8_t>(idBytes);
        std::memcpy(plain + 1, id, idBytes);
        std::memcpy(plain + 1 + idBytes, masterSecret, masterSecretBytes);
        PortalWipe(m_tlsData.Data(), m_tlsData.Count());
        m_tlsData.Clear();
        if (!CryptProtectBytes(plain, 1 + idBytes + masterSecretBytes, &m_tlsData))
            m_tlsData.Clear();
        PortalWipe(plain, sizeof plain);
    }

private:
    friend struct ::MemAccess;
    ~CPortalCliAuth() {
        ASSERT(!m_result.load(std::memory_order_seq_cst) && !m_logoutResult && !m_qmQueued);
        PortalWipe(m_token.Data(), m_token.Count());
        PortalWipe(m_tlsData.Data(), m_tlsData.Count());
        PortalWipe(m_offerTls.Data(), m_offerTls.Count());
        DestroyNtlm();
        if (m_tls)
            m_tls->Release();
    }

    bool DropCurrent() {
        CPortalCliAuth* dropped = nullptr;
        {
            CCriticalSectionScope scope(s_authLock);
            if (s_currentAuth == this) {
                dropped = s_currentAuth;
                s_currentAuth = nullptr;
            }
        }
        if (!dropped)
            return false;
        dropped->Release();
        return true;
    }

    // Creates the integrated login's context and its first token; false
    // (answered) when there is none or it fails.
    bool StartNtlm(TArray<uint8_t>* firstToken) {
        const char* name = m_loginName.Str();
        const char* slash = StrChr(name, '\\');
        const PortalCliNtlmFactory factory = s_ntlmFactory.load(std::memory_order_acquire);
        if (!factory) {
            LogPrintfA(LOG_ERROR, "portal: the domain login needs a password or a token: integrated (NTLM) "
                                  "authentication is not available on this system");
            Fail(PortalAuthError(PORTAL_AUTH_ERROR_TOO_LONG, __LINE__));
            return false;
        }
        TString<char> user(slash + 1);
        if (char* end = StrChr(user.Data(), ';'))
            *end = 0;
        DestroyNtlm();
        m_ntlm = factory(name, static_cast<unsigned>(slash - name), user.Str());
        if (!m_ntlm) {
            Fail(PortalAuthError(PORTAL_AUTH_ERROR_TOO_LONG, __LINE__));
            return false;
        }
        if (!m_ntlm->NextToken(nullptr, 0, firstToken)) {
            const uint32_t code = m_ntlm->ErrorCode();
            DestroyNtlm();
            Fail(PortalAuthError(code, __LINE__));
            return false;
        }
        return true;
    }
    // The portal's token of the integrated login: the context's answer goes
    // back (a long wait: the user may be asked).
    void NtlmStep(const char* keyText, unsigned keyChars) {
        TArray<uint8_t> in, out;
        Base64DecodeToArray(&in, keyText, keyChars);
        const bool answered = m_ntlm->NextToken(in.Data(), in.Count(), &out);
        PortalWipe(in.Data(), in.Count());
        if (!answered) {
            const uint32_t code = m_ntlm->ErrorCode();
            DestroyNtlm();
            return Fail(PortalAuthError(code, __LINE__));
        }
        CInetMsgOut msg;
        PortalCliAuthBuildUpgradeKeyData(&msg, out.Data(), out.Count());
        PortalWipe(out.Data(), out.Count());
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_WAIT_TIMEOUT_MS);
    }
    void DestroyNtlm() {
        if (m_ntlm)
            m_ntlm->Destroy();
        m_ntlm = nullptr;
    }

    bool HaveResumeToken() const { return !GuidIsZero(m_userId) && !GuidIsZero(m_resumeToken); }

    // A TLS resume the portal answered with an error tries the resume token
    // once, on the same link.
    bool ResumeByTokenInstead() {
        if (!m_tlsResume || m_resuming || !HaveResumeToken() || !m_connection)
            return false;
        m_resuming = true;
        CInetMsgOut msg;
        PortalCliAuthBuildResume(&msg, m_userId, m_resumeToken);
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_TIMEOUT_MS);
        return true;
    }

    // Offers the saved TLS session to the new TLS client; the plain bytes
    // live only for the call, the sealed ones go with it.
    void OfferSavedSession() {
        if (!m_offerTls.Count())
            return;
        TArray<uint8_t> plain;
        if (CryptUnprotectBytes(m_offerTls.Data(), m_offerTls.Count(), &plain) && plain.Count() >= 1 &&
            plain[0] <= TLS_SESSION_ID_LENGTH && plain.Count() == 1u + plain[0] + TLS_MASTER_SECRET_LENGTH)
            m_tls->SetSession(plain.Data() + 1, plain[0], plain.Data() + 1 + plain[0], TLS_MASTER_SECRET_LENGTH);
        PortalWipe(plain.Data(), plain.Count());
        PortalWipe(m_offerTls.Data(), m_offerTls.Count());
        m_offerTls.Free();
    }

    // Binds the session to the link (s_auths); a session bound to it before
    // is let go.
    void Bind(CStsInetSocket* connection) {
        if (m_connection && m_connection != connection)
            Unbind();
        CPortalCliAuth* replaced = nullptr;
        {
            CCriticalSectionScope scope(s_authLock);
            CPortalCliAuth** slot = s_auths.Get(connection);
            if (slot && *slot == this) {
                m_connection = connection;
                return;
            }
            AddRef();
            if (slot) {
                replaced = *slot;
                *slot = this;
            } else {
                s_auths.Add(connection, this);
            }
            m_connection = connection;
        }
        if (replaced) {
            replaced->OnReplaced();
            replaced->Release();
        }
    }
    void Unbind() {
        CStsInetSocket* connection = m_connection;
        m_connection = nullptr;
        if (!connection)
            return;
        bool bound = false;
        {
            CCriticalSectionScope scope(s_authLock);
            CPortalCliAuth** slot = s_auths.Get(connection);
            if (slot && *slot == this) {
                s_auths.Remove(connection);
                bound = true;
            }
        }
        if (bound)
            Release();
    }

    void Send(CInetMsgOut* msg, PortalAuthStep step, uint32_t timeoutMs);
    // Sends the request of a step that waited for a link (only the first
    // step of a session goes out before it is bound).
    void SendBuilt(PortalAuthStep step, uint32_t timeoutMs) {
        ASSERT(step == AUTH_STEP_TLS);
        CInetMsgOut msg;
        PortalCliAuthBuildStartTls(&msg);
        Send(&msg, step, timeoutMs);
    }
    // Keeps the request until a link comes up (m_qm), at most timeoutMs.
    void Queue(PortalAuthStep step, uint32_t timeoutMs) {
        AddRef();
        {
            CCriticalSectionScope scope(m_qmLock);
            ASSERTMSG(!m_qmQueued, "!m_qm");
            m_qmQueued = true;
            m_qmStep = step;
            m_qmDueMs = TimeGetMs() + timeoutMs;
        }
        StsTaskSchedule(&m_linkTimer, static_cast<int32_t>(timeoutMs), false);
        // A link that came up meanwhile did not see the queued request.
        if (CStsInetSocket* link = PortalAuthUsableLink())
            OnConnected(link);
    }

    void StartTls() {
        CStsInetSocket* connection = m_connection;
        if (!connection)
            return Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        ASSERT(!m_tls);
        // The TLS client holds the session until it reports the close.
        AddRef();
        m_tls = TlsClientCreate(this, CryptRandomSecure);
        TrClientInstall(m_tls, CryptRandomSecure, m_host.Str());
        OfferSavedSession();
        if (!connection->SetFilter(m_tls->GetFilter())) {
            m_tls->Release();
            m_tls = nullptr;
            Release();
            return Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        }
        m_tls->StartHandshake();
    }

    void HostReply(CInetMsg* msg) {
        const IXmlNode* body = msg ? msg->GetXml() : nullptr;
        const char* host = XmlChildText(body, "Hostname", nullptr);
        // The name goes into the TLS check and the gate record: only a DNS
        // name that fits may.
        if (!host || !PortalCliAuthCheckHostname(host))
            return Fail(PortalAuthError(PORTAL_AUTH_ERROR_BAD_REPLY, __LINE__));
        const bool local = XmlChild(body, "Local") != nullptr;
        if (StrCmpI(host, m_host.Str()) != 0 || !local) {
            m_host = host;
            if (PortalCliSetGateHost(host, local)) {
                // The portal sends this login to another host: TLS starts
                // again on the link to it, without asking for the host twice.
                MoveToNewLink();
                return;
            }
        }
        StartLogin();
    }

    void MoveToNewLink() {
        Unbind();
        if (m_tls) {
            // The old link's TLS client ends with its link.
            m_tls->Release();
            m_tls = nullptr;
        }
        m_hostLookup = false;
        PortalAuthCloseLink();
        Begin();
    }

    void StartLogin() {
        TArray<uint8_t> keyData;
        if (m_password.IsEmpty() && !m_token.Count() && StrChr(m_loginName.Str(), '\\')) {
            // A domain login without password or token goes by the system's
            // integrated authentication.
            if (!StartNtlm(&keyData))
                return;
        }
        const char* provider = m_provider.Length() ? m_provider.Str() : "Portal";
        if (IPortalCliAuthNotify* result = m_result.load(std::memory_order_acquire))
            result->OnProvider(provider);
        PortalCliCredential credential;
        credential.password = &m_password;
        credential.token = m_token.Data();
        credential.tokenBytes = m_token.Count();
        credential.tokenVersion = m_tokenVersion;
        credential.keyData = keyData.Data();
        credential.keyDataBytes = keyData.Count();
        CInetMsgOut msg;
        PortalCliAuthBuildStartSsoLogin(&msg, provider, m_loginName.Str(), m_language, credential, m_savePassword);
        // The password stays (wiped memory) until the last reply: a login
        // with an old password type upgrades it then.
        PortalWipe(m_token.Data(), m_token.Count());
        m_token.Clear();
        Send(&msg, AUTH_STEP_LOGIN, PORTAL_AUTH_TIMEOUT_MS);
    }

    void LoginReply(CInetMsg* msg) {
        const IXmlNode* body = msg ? msg->GetXml() : nullptr;
        IPortalCliAuthNotify* result = m_result.load(std::memory_order_acquire);
        if (!body || !result)
            return Fail(PortalAuthError(PORTAL_AUTH_ERROR_BAD_REPLY, __LINE__));
        TString<char16_t> header;
        if (PhReadWideChild(body, "AuthPromptHeader", PORTAL_AUTH_PROMPT_CHARS, &header)[0]) {
            result->OnPromptHeader(header.Str());
            for (const IXmlNode* input : XmlChildRange(body, "AuthPromptInput")) {
                TString<char16_t> message;
                Guid id = {};
                if (PhReadWideChild(input, "Message", PORTAL_AUTH_PROMPT_CHARS, &message)[0] &&
                    GuidFromStr(XmlChildText(input, "InputId", ""), &id))
                    result->OnPromptInput(message.Str(), id);
            }
            result->OnAuthState(PORTAL_AUTH_TYPE_MULTI_INPUT);
            return;
        }
        unsigned keyChars = 0;
        const char* keyText = XmlChildText(body, "KeyData", "", &keyChars);
        if (keyText[0] && m_ntlm)
            return NtlmStep(keyText, keyChars);
        if (const char* typeText = XmlChildText(body, "AuthType", nullptr)) {
            uint32_t type = PortalCliAuthTypeFromName(typeText);
            if (type == PORTAL_AUTH_TYPE_EMAIL && XmlChild(body, "AuthPromptInput"))
                type = PORTAL_AUTH_TYPE_EMAIL_CODE;
            switch (type) {
            case PORTAL_AUTH_TYPE_NONE:
                break;
            case PORTAL_AUTH_TYPE_SMS:
            case PORTAL_AUTH_TYPE_EMAIL_CODE:
            case PORTAL_AUTH_TYPE_TOTP:
                result->OnAuthState(type);
                return;
            case PORTAL_AUTH_TYPE_SMARTPHONE:
            case PORTAL_AUTH_TYPE_VASCO:
            case PORTAL_AUTH_TYPE_EMAIL:
            case PORTAL_AUTH_TYPE_MULTI_INPUT: {
                const char* requestId = XmlChildText(body, "RequestId", nullptr);
                if (!requestId)
                    return Fail(PortalAuthError(PORTAL_AUTH_ERROR_BAD_REPLY, __LINE__));
                // The caller hears the state first: a wait that cannot be
                // sent answers and releases the result at once.
                result->OnAuthState(type);
                CInetMsgOut wait;
                PortalCliAuthBuildWaitForSsoAuthz(&wait, requestId);
                Send(&wait, AUTH_STEP_LOGIN, PORTAL_AUTH_WAIT_TIMEOUT_MS);
                return;
            }
            default:
                return Fail(PortalAuthError(PORTAL_AUTH_ERROR_BAD_REPLY, __LINE__));
            }
        }
        Guid userId = {};
        if (!GuidFromStr(XmlChildText(body, "UserId", ""), &userId))
            return Fail(PortalAuthError(PORTAL_AUTH_ERROR_BAD_REPLY, __LINE__));
        Guid resumeToken = {};
        if (GuidFromStr(XmlChildText(body, "ResumeToken", ""), &resumeToken))
            m_resumeToken = resumeToken;
        m_userId = userId;
        DestroyNtlm();
        const uint32_t version = AnnounceToken(body);
        if (version != PH_PASSWORD_SRP2 && version != PH_PASSWORD_UNKNOWN && version != PH_PASSWORD_SSO_TOKEN &&
            !m_password.IsEmpty() && (!m_provider.Length() || StrCmp(m_provider.Str(), "Portal") == 0))
            UpgradePassword(version);
        m_password.Wipe();
        PortalWipe(m_token.Data(), m_token.Count());
        m_token.Free();
        const bool emailVerified = XmlChildLong(body, "EmailVerified", 0) != 0;
        // Logged in before the caller hears it, so that it can act on it.
        PortalCliSetLoggedIn(userId);
        SaveForResume();
        m_resuming = false;
        m_tlsResume = false;
        if (m_result.exchange(nullptr, std::memory_order_acq_rel) == result) {
            result->OnLoggedIn(userId, emailVerified, m_host.Str());
            result->Release();
        }
    }

    // A new password token of the reply goes to the listeners sealed with
    // the user's key; its plain bytes stay in m_token for a password
    // upgrade. Its version (PH_PASSWORD_UNKNOWN without a token).
    uint32_t AnnounceToken(const IXmlNode* body) {
        unsigned chars = 0;
        const char* text = XmlChildText(body, "PasswordToken", "", &chars);
        PortalWipe(m_token.Data(), m_token.Count());
        m_token.Clear();
        Base64DecodeToArray(&m_token, text, chars);
        if (!m_token.Count())
            return PH_PASSWORD_UNKNOWN;
        const char* versionText = XmlChildText(body, "PasswordTokenVersion", "");
        const uint32_t version = versionText[0] ? PhCommonGetPasswordTypeId(versionText) : PH_PASSWORD_SSO_TOKEN;
        if (version != PH_PASSWORD_UNKNOWN)
            PortalAuthAnnounceToken(version, m_token.Data(), m_token.Count());
        return version;
    }

    // The account's password moves to srp2: a fresh salt and verifier go to
    // the portal, and once it agrees the new token (the srp2 digest of login
    // name and password) is announced.
    void UpgradePassword(uint32_t oldVersion);

    // What a resume after a drop of this login's link offers.
    void SaveForResume() {
        CCriticalSectionScope scope(s_authLock);
        PortalWipe(s_savedTls.Data(), s_savedTls.Count());
        s_savedTls = std::move(m_tlsData);
        m_tlsData.Free();
        s_savedUserId = m_userId;
        s_savedResumeToken = m_resumeToken;
    }

    void LogoutReply(const StsError& error) {
        IPortalCliAuthNotify* result = m_logoutResult;
        m_logoutResult = nullptr;
        bool dropped = false;
        if (!error.code) {
            // Nothing of the login is left to resume once the caller hears
            // that it logged out.
            PortalAuthForgetResume();
            Unbind();
            dropped = DropCurrent();
        }
        if (result) {
            result->OnError(error);
            result->Release();
        }
        if (error.code)
            return;
        if (dropped)
            PortalAuthCloseLink();
        PortalCliNotifyLoggedOut();
    }

    CRefCount m_refCount{1};
    std::atomic<IPortalCliAuthNotify*> m_result;
    IPortalCliAuthNotify* m_logoutResult = nullptr;
    std::atomic<bool> m_busy{false};
    TString<char> m_loginName;
    CPortalSecret m_password;
    int m_language = -1;
    TString<char> m_provider;
    bool m_hostLookup;
    bool m_savePassword;
    TString<char> m_host;
    ITlsSession* m_tls = nullptr;
    CStsInetSocket* m_connection = nullptr;  // the link the session is bound to
    Guid m_userId = {};
    Guid m_resumeToken = {};
    bool m_resuming = false;
    IPortalCliNtlmContext* m_ntlm = nullptr;  // the integrated login's context
    // The TLS session of this login (sealed, for a later resume); whether
    // the handshake resumed the offered one; the sealed session to offer;
    // whether this session is a resume that offers one.
    TArray<uint8_t> m_tlsData;
    bool m_tlsResumed = false;
    TArray<uint8_t> m_offerTls;
    bool m_tlsResume = false;
    // m_qm: the request that waits for a link, its due time (TimeGetMs) and
    // its time-out task.
    CCriticalSection m_qmLock;
    bool m_qmQueued = false;
    PortalAuthStep m_qmStep = AUTH_STEP_TLS;
    uint32_t m_qmDueMs = 0;
    CPortalAuthLinkTimer m_linkTimer{this};
    TArray<uint8_t> m_token;
    uint32_t m_tokenVersion = PH_PASSWORD_UNKNOWN;
};

// One request's transaction: hands the reply to its step.
class CPortalAuthTrans final : public CStsInetReplyAdapter {
public:
    CPortalAuthTrans(CPortalCliAuth* auth, PortalAuthStep step)
        : CStsInetReplyAdapter(STS_INET_ACCEPT_RESULT | STS_INET_ACCEPT_ONE_REPLY), m_auth(auth), m_step(step) {
        m_auth->AddRef();
    }
    void OnTransMessage(CInetMsg* msg) override { m_auth->OnReply(m_step, StsError(), msg); }
    void OnTransError(const StsError& error) override { m_auth->OnReply(m_step, error, nullptr); }
    void OnRelease() override { MemDelete(this); }

private:
    friend struct ::MemAccess;
    ~CPortalAuthTrans() { m_auth->Release(); }

    CPortalCliAuth* m_auth;
    PortalAuthStep m_step;
};

// The password upgrade's transaction: the new token is announced once the
// portal agrees. It holds the token sealed until then.
class CPortalAuthUpgradeTrans final : public CStsInetReplyAdapter {
public:
    explicit CPortalAuthUpgradeTrans(TArray<uint8_t>* sealedToken)
        : CStsInetReplyAdapter(STS_INET_ACCEPT_RESULT | STS_INET_ACCEPT_ONE_REPLY),
          m_sealed(std::move(*sealedToken)) {}
    void OnTransMessage(CInetMsg*) override { Done(StsError()); }
    void OnTransError(const StsError& error) override { Done(error); }
    void OnRelease() override { MemDelete(this); }

private:
    friend struct ::MemAccess;
    ~CPortalAuthUpgradeTrans() = default;
    void Done(const StsError& error) {
        if (error.code) {
            LogPrintfA(LOG_ERROR, "Failed to upgrade password (error %u)", error.code);
            return;
        }
        PortalCliNotifyPasswordToken(PH_PASSWORD_SRP2, m_sealed.Data(), m_sealed.Count());
    }

    TArray<uint8_t> m_sealed;
};

void CPortalCliAuth::UpgradePassword(uint32_t oldVersion) {
    CStsInetSocket* connection = PortalCliGetConnection();
    TArray<uint8_t> token, sealed;
    TlsSrpPasswordDigest(&token, TLS_SRP_VERSION_SHA1, m_loginName.Str(), m_password.Str(), CryptRandomSecure);
    const bool protectedToken = CryptProtectBytes(token.Data(), token.Count(), &sealed);
    PortalWipe(token.Data(), token.Count());
    if (!connection || !protectedToken) {
        LogPrintfA(LOG_ERROR, "Failed to upgrade password (%s)", connection ? "token not protected" : "no link");
        return;
    }
    CInetMsgOut msg;
    PortalCliAuthBuildChangeMyPassword(&msg, m_token.Data(), m_token.Count(), oldVersion, m_loginName.Str(),
                                       m_password, CryptRandomSecure);
    auto* trans = MemNew<CPortalAuthUpgradeTrans>(MemCategoryGetNetworking(), &sealed);
    if (!PortalCliSendRaw(&msg, trans, PORTAL_AUTH_TIMEOUT_MS, connection)) {
        LogPrintfA(LOG_ERROR, "Failed to upgrade password (not sent)");
        MemDelete(trans);
    }
}

int32_t CPortalAuthLinkTimer::Run() {
    m_auth->OnLinkTimeout();
    return STS_TASK_NEVER;
}

void CPortalCliAuth::Send(CInetMsgOut* msg, PortalAuthStep step, uint32_t timeoutMs) {
    if (!m_connection) {
        if (CStsInetSocket* link = PortalAuthUsableLink())
            Bind(link);
    }
    // A session's first request waits for the link (the portal client keeps
    // reconnecting) unless the client is stopped.
    if (!m_connection && step == AUTH_STEP_TLS && !PortalCliIsStopped())
        return Queue(step, timeoutMs);
    if (!m_connection) {
        // Nothing to send on (shut down, or the link is not up yet).
        if (step == AUTH_STEP_LOGOUT)
            return LogoutReply(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        return Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_CONNECTION, __LINE__));
    }
    auto* trans = MemNew<CPortalAuthTrans>(MemCategoryGetNetworking(), this, step);
    m_busy.store(true, std::memory_order_release);
    if (!PortalCliSendRaw(msg, trans, timeoutMs, m_connection)) {
        m_busy.store(false, std::memory_order_release);
        MemDelete(trans);
        if (step == AUTH_STEP_LOGOUT)
            return LogoutReply(PortalAuthError(PORTAL_CLI_ERROR_NO_LINK, __LINE__));
        Fail(PortalAuthError(PORTAL_CLI_ERROR_NO_LINK, __LINE__));
    }
}

CPortalCliAuth* PortalAuthTakeCurrent() {
    CCriticalSectionScope scope(s_authLock);
    if (s_currentAuth)
        s_currentAuth->AddRef();
    return s_currentAuth;
}

void PortalAuthOnDisconnected(CStsInetSocket* connection) {
    CPortalCliAuth* auth = nullptr;
    {
        CCriticalSectionScope scope(s_authLock);
        if (s_closedLink == connection)
            s_closedLink = nullptr;
        // The table's reference goes with the entry.
        if (CPortalCliAuth** slot = s_auths.Get(connection)) {
            auth = *slot;
            s_auths.Remove(connection);
        }
    }
    if (!auth)
        return;
    auth->OnDisconnected();
    auth->Release();
}

void PortalAuthOnConnected(CStsInetSocket* connection) {
    {
        // A link that comes up is open, whatever closed before at its
        // address (a library shut down and started again reuses memory).
        CCriticalSectionScope scope(s_authLock);
        s_closedLink = nullptr;
    }
    if (CPortalCliAuth* auth = PortalAuthTakeCurrent()) {
        auth->OnConnected(connection);
        auth->Release();
    }
}

// The result of a resume the client starts by itself: the listeners hear
// how it went.
class CPortalResumeResult final : public IPortalCliAuthNotify {
public:
    void Release() override { MemDelete(this); }
    void OnDone(const PortalCliShortError& error) override { PortalCliNotifyLoginFailed(error); }
    void OnError(const StsError& error) override { PortalCliNotifyLoginFailed(PortalAuthShort(error)); }
    void OnLoggedIn(const Guid&, bool, const char*) override { PortalCliNotifyResumed(); }
    void OnAuthState(uint32_t) override { PortalAuthCloseLink(); }

private:
    friend struct ::MemAccess;
    ~CPortalResumeResult() = default;
};

void PortalAuthAnswerShort(IPortalCliAuthNotify* result, uint32_t code, uint32_t line) {
    result->OnDone(PortalAuthShort(PortalAuthError(code, line)));
    result->Release();
}

}  // namespace

uint32_t PortalCliAuthTypeFromName(const char* name) {
    for (uint32_t i = 0; i < PORTAL_AUTH_TYPE_UNKNOWN; ++i) {
        if (StrCmp(name, PORTAL_AUTH_TYPE_NAMES[i]) == 0)
            return i;
    }
    return PORTAL_AUTH_TYPE_UNKNOWN;
}

uint32_t PortalCliAuthAlertError(uint32_t description) {
    switch (description) {
    case 20:  // bad record MAC
    case 71:  // insufficient security
        return PORTAL_AUTH_ERROR_TOKEN;
    case 49:  // access denied
        return PORTAL_AUTH_ERROR_TLS_ACCESS;
    case 115:  // unknown PSK identity
        return PORTAL_AUTH_ERROR_TLS_VERSION;
    default:
        return PORTAL_AUTH_ERROR_TLS;
    }
}

namespace {

void PortalAuthStart(const char16_t* loginName, const char16_t* password, int language,
                     IPortalCliAuthNotify* result, const PortalCliProvider* provider, uint32_t tokenVersion,
                     TArray<uint8_t>* token) {
    const PortalCliProvider defaults;
    auto* auth = MemNew<CPortalCliAuth>(MemCategoryGetNetworking(), result, provider ? *provider : defaults);
    if (!auth->SetCredentials(loginName, password, language)) {
        auth->Fail(PortalAuthError(PORTAL_AUTH_ERROR_TOO_LONG, __LINE__));
        auth->Release();
        return;
    }
    if (token)
        auth->SetToken(tokenVersion, token);
    CPortalCliAuth* older;
    {
        CCriticalSectionScope scope(s_authLock);
        older = s_currentAuth;
        auth->AddRef();
        s_currentAuth = auth;
    }
    if (older) {
        // The older session's link carries its TLS: the new login needs a
        // fresh one.
        older->Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        older->Release();
        PortalAuthCloseLink();
    }
    auth->Begin();
    auth->Release();
}

}  // namespace

void PortalCliLogin(const char16_t* loginName, const char16_t* password, int language,
                    IPortalCliAuthNotify* result, const PortalCliProvider* provider) {
    ASSERT(result);
    PortalAuthStart(loginName, password, language, result, provider, PH_PASSWORD_UNKNOWN, nullptr);
}

void PortalCliLoginWithToken(const char16_t* loginName, uint32_t tokenVersion, const void* sealed,
                             unsigned sealedBytes, int language, IPortalCliAuthNotify* result,
                             const PortalCliProvider* provider) {
    ASSERT(result);
    // A single-sign-on token names its provider.
    if (tokenVersion == PH_PASSWORD_SSO_TOKEN && (!provider || !provider->name || !provider->name[0]))
        return PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_TOKEN, __LINE__);
    TArray<uint8_t> token;
    if (!CryptUnprotectBytes(sealed, sealedBytes, &token) || !token.Count())
        return PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_TOKEN, __LINE__);
    PortalAuthStart(loginName, u"", language, result, provider, tokenVersion, &token);
    PortalWipe(token.Data(), token.Count());
}

namespace {

// Starts a resume the client makes by itself: with the sealed TLS session
// when given, else by the resume token.
void PortalAuthStartResume(TArray<uint8_t>* sealedTls, const Guid& userId, const Guid& resumeToken) {
    auto* result = MemNew<CPortalResumeResult>(MemCategoryGetNetworking());
    PortalCliProvider provider;
    provider.hostLookup = false;
    auto* auth = MemNew<CPortalCliAuth>(MemCategoryGetNetworking(), result, provider);
    if (sealedTls)
        auth->SetTlsResume(sealedTls, userId, resumeToken);
    else
        auth->SetResume(userId, resumeToken);
    CPortalCliAuth* older;
    {
        CCriticalSectionScope scope(s_authLock);
        older = s_currentAuth;
        auth->AddRef();
        s_currentAuth = auth;
    }
    if (older) {
        older->Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
        older->Release();
    }
    auth->Begin();
    auth->Release();
}

}  // namespace

namespace {

// A link that goes while the program shuts down starts no resume: the
// session would outlive the portal client.
bool PortalAuthMayResume() { return !PortalCliIsStopped() && !StsAppStopping(); }

}  // namespace

void PortalCliResumeWithToken(const Guid& userId, const Guid& resumeToken) {
    if (!PortalAuthMayResume())
        return;
    PortalAuthStartResume(nullptr, userId, resumeToken);
}

void PortalCliResume() {
    if (!PortalAuthMayResume())
        return;
    TArray<uint8_t> sealed;
    Guid userId, resumeToken;
    {
        CCriticalSectionScope scope(s_authLock);
        sealed = std::move(s_savedTls);
        s_savedTls.Free();
        userId = s_savedUserId;
        resumeToken = s_savedResumeToken;
    }
    if (sealed.Count())
        PortalAuthStartResume(&sealed, userId, resumeToken);
    else if (!GuidIsZero(userId) && !GuidIsZero(resumeToken))
        PortalAuthStartResume(nullptr, userId, resumeToken);
    else
        PortalCliNotifyLoginFailed(PortalAuthShort(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__)));
    PortalWipe(sealed.Data(), sealed.Count());
}

void PortalCliSubmitOtp(const char16_t* code, bool whitelistIp) {
    if (CPortalCliAuth* auth = PortalAuthTakeCurrent()) {
        auth->SubmitOtp(code, whitelistIp);
        auth->Release();
    }
}

void PortalCliSubmitAuthPrompt(const PortalCliPromptInput* inputs, unsigned count, bool whitelistIp) {
    if (CPortalCliAuth* auth = PortalAuthTakeCurrent()) {
        auth->SubmitPrompt(inputs, count, whitelistIp);
        auth->Release();
    }
}

void PortalCliLogout(IPortalCliAuthNotify* result) {
    ASSERT(result);
    CPortalCliAuth* auth = PortalAuthTakeCurrent();
    if (!auth)
        return PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_NO_SESSION, __LINE__);
    if (auth->InProgress()) {
        PortalAuthAnswerShort(result, 0, 0);
        PortalAuthCloseLink();
    } else if (!auth->Logout(result)) {
        PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_NO_SESSION, __LINE__);
    }
    auth->Release();
}

void PortalCliAuthStartup() {
    {
        CCriticalSectionScope scope(s_authLock);
        s_closedLink = nullptr;
    }
    // A client that starts has no login to resume.
    PortalAuthForgetResume();
    PortalCliSetAuthHooks(PortalAuthOnConnected, PortalAuthOnDisconnected);
}

void PortalCliCreateSsoAccount(const char16_t* userName, uint32_t userCenter, int language,
                               IPortalCliAuthNotify* result) {
    ASSERT(result);
    CPortalCliAuth* auth = PortalAuthTakeCurrent();
    if (!auth)
        return PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_NO_SESSION, __LINE__);
    auth->CreateSsoAccount(userName ? userName : u"", userCenter, language, result);
    auth->Release();
}

void PortalCliRefuseRequest(IPortalCliAuthNotify* result) {
    ASSERT(result);
    PortalAuthAnswerShort(result, PORTAL_AUTH_ERROR_TOO_LONG, __LINE__);
}

void PortalCliSetNtlmFactory(PortalCliNtlmFactory factory) { s_ntlmFactory.store(factory, std::memory_order_release); }

bool PortalCliTokenIsReadable(const void* sealed, unsigned sealedBytes) {
    TArray<uint8_t> plain;
    const bool readable = CryptUnprotectBytes(sealed, sealedBytes, &plain);
    PortalWipe(plain.Data(), plain.Count());
    return readable;
}

namespace {

// The result object of the sessions the fuzz targets make.
class CPortalFuzzResult final : public IPortalCliAuthNotify {
public:
    void Release() override { MemDelete(this); }
    void OnDone(const PortalCliShortError&) override {}
    void OnError(const StsError&) override {}

private:
    friend struct ::MemAccess;
    ~CPortalFuzzResult() = default;
};

}  // namespace

void PortalCliAuthHandleReply(CInetMsg* msg, uint32_t request) {
    static constexpr PortalAuthStep steps[] = {AUTH_STEP_LOGIN, AUTH_STEP_HOST, AUTH_STEP_LOGOUT};
    ASSERT(request < sizeof steps / sizeof steps[0]);
    PortalCliProvider provider;
    auto* auth = MemNew<CPortalCliAuth>(MemCategoryGetNetworking(), MemNew<CPortalFuzzResult>(MemCategoryGetNetworking()),
                                        provider);
    auth->SetCredentials(u"ann", u"pass", -1);
    if (steps[request] == AUTH_STEP_LOGOUT)
        auth->SetLogoutResult(MemNew<CPortalFuzzResult>(MemCategoryGetNetworking()));
    auth->OnReply(steps[request], StsError(), msg);
    // A session the reply left waiting ends as a caller's close would end it.
    auth->Fail(PortalAuthError(PORTAL_AUTH_ERROR_NO_SESSION, __LINE__));
    auth->Release();
}
