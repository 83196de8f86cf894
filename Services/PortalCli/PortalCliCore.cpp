// The portal client's socket, gate host, listeners, events and shutdown.

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/DnsName/DnsName.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/PortalCli/PortalCliAuth.h"
#include "Services/PortalCli/PortalCliInt.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhMessages.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetSocket.h"
#include "Services/StsLib/StsAddress.h"
#include "Services/StsLib/StsMain.h"
#include "Services/TagList/TagList.h"

#include <cstring>

CCriticalSection g_portalCliSocketLock;
CStsInetManager* g_portalCliSocket;
std::atomic<uint32_t> g_portalCliStats[PORTAL_CLI_STATS];

namespace {

// A fallback gate name that fails is looked up again after this, doubling.
constexpr uint32_t PORTAL_CLI_RETRY_FIRST_MS = 5000;
constexpr uint32_t PORTAL_CLI_RETRY_MAX_MS = 30 * 60 * 1000;
// The socket is released this long after the first destroy query at the
// latest; sockets still draining keep the manager until they go.
constexpr uint32_t PORTAL_CLI_GIVE_UP_MS = 15000;
constexpr uint32_t PORTAL_CLI_CONN_TYPE = 400;
constexpr uint32_t PORTAL_CLI_PRODUCT_TYPE = 1004;
constexpr uint64_t PORTAL_CLI_MAX_UNSENT = 100000;

class CPortalCliGateMonitor;

struct PortalCliGate {
    char host[PORTAL_CLI_HOST_CHARS] = {};
    uint16_t defaultPort = 0;
    uint32_t programId = 0;
    CStsAddress* pending = nullptr;
    uint32_t stopped = 0;
    uint32_t retryMs = PORTAL_CLI_RETRY_FIRST_MS;
};

PortalCliGate s_gate;
CCriticalSection s_gateLock;
CCriticalSection s_listenerLock;
TTagList<IPortalCliEventNotify> s_listeners;
CStsInetSocket* s_current;  // under s_listenerLock
// The links that are up, which the connection count counts: a login that
// moves to another host brings its new link up before the old one closes.
constexpr unsigned PORTAL_CLI_LINKS_TRACKED = 8;
CStsInetSocket* s_linksUp[PORTAL_CLI_LINKS_TRACKED];  // under s_listenerLock
unsigned s_linksUpCount;                               // under s_listenerLock
Guid s_userId;
PortalCliConnectionHook s_authConnected;
PortalCliConnectionHook s_authDisconnected;
uint32_t s_firstDestroyQuery;
bool s_destroyQueried;

void PortalCliFallbackName(uint32_t programId, char* out, unsigned chars) {
    DnsNameBuildForProgram(1, "cligate", 0, programId, chars, out);
}

// Owns one resolver of the gate host and hands its nodes to the socket.
class CPortalCliGateMonitor final : public IStsAddressOwner {
public:
    explicit CPortalCliGateMonitor(uint32_t programId) : m_programId(programId) {}
    ~CPortalCliGateMonitor() { ASSERTMSG(!m_monitor, "!m_monitor"); }

    CStsAddress* m_monitor = nullptr;

    void OnResolveFailed(CStsAddress* resolver) override {
        char fallback[PORTAL_CLI_HOST_CHARS];
        PortalCliFallbackName(m_programId, fallback, sizeof fallback);
        CCriticalSectionScope scope(s_gateLock);
        if (s_gate.stopped || resolver != s_gate.pending)
            return;
        char16_t name[STS_ADDRESS_NAME_CHARS];
        StrConvertUtf8ToWide(name, fallback, STS_ADDRESS_NAME_CHARS);
        if (StrCmpI(StsAddressGetName(resolver), name) == 0) {
            // The fallback itself fails (offline): look again later, not at once.
            const uint32_t delay = s_gate.retryMs;
            s_gate.retryMs = delay >= PORTAL_CLI_RETRY_MAX_MS / 2 ? PORTAL_CLI_RETRY_MAX_MS : delay * 2;
            LogPrintfA(LOG_ERROR, "portal: gate %s not found, retrying in %u ms", fallback, delay);
            StsAddressRefresh(resolver, delay);
            return;
        }
        StsAddressCancel(resolver);
        s_gate.pending = nullptr;
        {
            CCriticalSectionScope socketScope(g_portalCliSocketLock);
            if (g_portalCliSocket)
                g_portalCliSocket->SetTargets(0, nullptr, 0);
        }
        PortalCliConnectGate(fallback, s_gate.defaultPort, m_programId);
    }

    void OnAddresses(CStsAddress* resolver, const StsNode* nodes, unsigned count) override {
        (void)resolver;
        {
            CCriticalSectionScope scope(s_gateLock);
            s_gate.retryMs = PORTAL_CLI_RETRY_FIRST_MS;
        }
        CCriticalSectionScope scope(g_portalCliSocketLock);
        if (g_portalCliSocket)
            g_portalCliSocket->SetTargets(count, nodes, 0);
    }

    void OnResolverDestroyed(CStsAddress* resolver) override {
        {
            // The gate holds no reference: a resolver that shutdown cancelled
            // goes when its look-up ends, and nothing may cancel it after.
            CCriticalSectionScope scope(s_gateLock);
            if (s_gate.pending == resolver)
                s_gate.pending = nullptr;
        }
        m_monitor = nullptr;
        MemDelete(this);
    }

private:
    uint32_t m_programId;
};

// Cancels the pending resolver (under the gate lock).
void PortalCliCancelPendingLocked() {
    if (s_gate.pending) {
        StsAddressCancel(s_gate.pending);
        s_gate.pending = nullptr;
    }
}

void PortalCliSetCurrent(CStsInetSocket* connection) {
    CCriticalSectionScope scope(s_listenerLock);
    s_current = connection;
}

namespace {

// Counts a link that came up (once; beyond the tracked number it goes
// uncounted rather than unbalanced).
void CountLinkUp(CStsInetSocket* connection) {
    CCriticalSectionScope scope(s_listenerLock);
    for (unsigned i = 0; i < s_linksUpCount; ++i)
        if (s_linksUp[i] == connection)
            return;
    if (s_linksUpCount == PORTAL_CLI_LINKS_TRACKED)
        return;
    s_linksUp[s_linksUpCount++] = connection;
    g_portalCliStats[PORTAL_CLI_STAT_CONNECTIONS].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void PortalCliForget(CStsInetSocket* connection) {
    {
        CCriticalSectionScope scope(s_listenerLock);
        if (s_current == connection)
            s_current = nullptr;
        for (unsigned i = 0; i < s_linksUpCount; ++i) {
            if (s_linksUp[i] == connection) {
                s_linksUp[i] = s_linksUp[--s_linksUpCount];
                g_portalCliStats[PORTAL_CLI_STAT_CONNECTIONS].fetch_sub(1, std::memory_order_relaxed);
                break;
            }
        }
    }
    if (s_authDisconnected)
        s_authDisconnected(connection);
}

template <class M>
void PortalCliRaise(M method, CInetMsg* msg, const IXmlNode* body) {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Notify(method, msg, body);
}

void PortalCliDispatchEvent(CInetMsg* msg, const IXmlNode* body) {
    using I = IPortalCliEventNotify;
    const char* command = msg->GetCommand();
    switch (PhCommonGetProtocolId(msg->GetService())) {
    case PH_PROTOCOL_CHANNEL:
        switch (PhChannelGetMessageId(command)) {
        case PH_CHANNEL_MSG_CHANNEL_INFO:
            return PortalCliRaise(&I::OnChannelInfo, msg, body);
        case PH_CHANNEL_MSG_TALK:
            return PortalCliRaise(&I::OnChannelTalk, msg, body);
        default:
            return PortalCliRaise(&I::OnChannelMessage, msg, body);
        }
    case PH_PROTOCOL_GROUP:
        if (PhGroupGetMessageId(command))
            return PortalCliRaise(&I::OnGroupInfo, msg, body);
        return PortalCliRaise(&I::OnGroupMessage, msg, body);
    case PH_PROTOCOL_INDEX:
        return PortalCliRaise(&I::OnIndexMessage, msg, body);
    case PH_PROTOCOL_LADDER:
        if (PhLadderGetMessageId(command) == PH_LADDER_MSG_LEADER_INFO)
            PortalCliRaise(&I::OnLeaderInfo, msg, body);
        return;
    case PH_PROTOCOL_PRESENCE:
        switch (PhPresenceGetMessageId(command)) {
        case PH_PRESENCE_MSG_BROADCAST:
            return PortalCliRaise(&I::OnPresenceBroadcast, msg, body);
        case PH_PRESENCE_MSG_USER_INFO:
            return PortalCliRaise(&I::OnPresenceUserInfo, msg, body);
        case PH_PRESENCE_MSG_WHISPER:
            return PortalCliRaise(&I::OnPresenceWhisper, msg, body);
        default:
            return PortalCliRaise(&I::OnPresenceMessage, msg, body);
        }
    case PH_PROTOCOL_WALLET:
        if (PhWalletGetMessageId(command) == PH_WALLET_MSG_WALLET_INFO)
            PortalCliRaise(&I::OnWalletInfo, msg, body);
        return;
    default:
        return;
    }
}

// What the socket tells the module.
class CPortalCliSocketNotify final : public IStsInetNotify {
public:
    void OnMessage(CStsInetSocket* socket, CInetMsg* msg) override {
        (void)socket;
        PortalCliHandleEvent(msg);
    }
    void OnLinkUp(CStsInetSocket* socket) override {
        PortalCliSetCurrent(socket);
        if (s_authConnected)
            s_authConnected(socket);
        CountLinkUp(socket);
    }
    void OnLinkClosing(CStsInetSocket* socket) override { PortalCliForget(socket); }
    void OnConnectFailed(CStsInetSocket*) override {
        CCriticalSectionScope scope(s_listenerLock);
        s_listeners.Notify(&IPortalCliEventNotify::OnConnectFailed);
    }
};

CPortalCliSocketNotify s_socketNotify;

// The module's part in the shutdown stages.
class CPortalCliModule final : public IStsModule {
public:
    void Initialize() override {}
    void ClientStartCleanup() override {
        CCriticalSectionScope scope(g_portalCliSocketLock);
        if (g_portalCliSocket)
            g_portalCliSocket->Stop();
    }
    bool ClientQueryDestroy() override {
        {
            CCriticalSectionScope scope(g_portalCliSocketLock);
            if (!g_portalCliSocket)
                return true;
            const uint32_t now = TimeGetMs();
            if (!s_destroyQueried) {
                s_destroyQueried = true;
                s_firstDestroyQuery = now;
            }
            if (!g_portalCliSocket->QueryDestroy() &&
                int32_t(now - s_firstDestroyQuery) < int32_t(PORTAL_CLI_GIVE_UP_MS))
                return false;
            // Sockets that still drain hold the manager until they go.
            g_portalCliSocket->Release();
            g_portalCliSocket = nullptr;
        }
        CCriticalSectionScope gateScope(s_gateLock);
        PortalCliCancelPendingLocked();
        return true;
    }
    void ServerStartCleanup() override { ClientStartCleanup(); }
    bool ServerQueryDestroy() override { return ClientQueryDestroy(); }
};

CPortalCliModule s_module;

}  // namespace

void PortalCliHandleEvent(CInetMsg* msg) {
    g_portalCliStats[PORTAL_CLI_STAT_BYTES_RECEIVED].fetch_add(msg->GetBodyLength(), std::memory_order_relaxed);
    if (!msg->GetBodyLength())
        return;
    const IXmlNode* body = msg->GetXml();
    DATA_CHECK_VOID(body, "portal event %s/%s: body is no XML document", msg->GetService(), msg->GetCommand());
    PortalCliDispatchEvent(msg, body);
}

StsError PortalCliError(uint32_t code, uint32_t line) {
    StsError error(code);
    error.server = PORTAL_CLI_SERVER;
    error.module = PORTAL_CLI_MODULE;
    error.line = code ? line : 0;
    return error;
}

void PortalCliSetAuthHooks(PortalCliConnectionHook connected, PortalCliConnectionHook disconnected) {
    s_authConnected = connected;
    s_authDisconnected = disconnected;
}

void PortalCliStartup() {
    PhCommonStartup();
    PortalCliAuthStartup();
}

void PortalCliInitialize(uint32_t programId, const char* address, uint16_t defaultPort, bool fixedDnsBase,
                         const char* host) {
    PortalCliStartup();
    CCriticalSectionScope scope(g_portalCliSocketLock);
    ASSERTMSG(!g_portalCliSocket, "!s_socketManager");
    s_gate.defaultPort = defaultPort;
    s_gate.programId = programId;
    s_gate.stopped = 0;
    s_gate.retryMs = PORTAL_CLI_RETRY_FIRST_MS;
    s_destroyQueried = false;
    StsInetManagerParams params;
    params.name = u"Cli2PortalAuth";
    params.notify = &s_socketNotify;
    params.connType = PORTAL_CLI_CONN_TYPE;
    params.optionFlags = STS_MGR_FLAG_QUEUE_TRANSACTIONS;
    params.productType = PORTAL_CLI_PRODUCT_TYPE;
    params.program = int32_t(programId);
    g_portalCliSocket = CStsInetManager::Create(params);
    g_portalCliSocket->SetMaxUnsentBytes(PORTAL_CLI_MAX_UNSENT);

    char gate[PORTAL_CLI_HOST_CHARS];
    if (fixedDnsBase || !host || !host[0])
        PortalCliFallbackName(programId, gate, sizeof gate);
    else
        StrCopy(gate, host, sizeof gate);
    if (address && address[0]) {
        StrCopy(s_gate.host, gate, sizeof s_gate.host);
        NetAddress target;
        if (AddressParseA(&target, address, defaultPort))
            g_portalCliSocket->SetTargetAddresses(1, &target, 0);
        else
            LogPrintfA(LOG_ERROR, "portal: gate address %s does not parse", address);
    } else {
        PortalCliConnectGate(gate, defaultPort, programId);
    }
    // Once per life of the library: initialisation asserts a single socket.
    StsAppRegisterModule(&s_module);
}

void PortalCliConnectGate(const char* host, uint16_t defaultPort, uint32_t programId) {
    ASSERTMSG(!StsAppStopping(), "!StsAppStopping()");
    CCriticalSectionScope scope(s_gateLock);
    StrCopy(s_gate.host, host, sizeof s_gate.host);
    CPortalCliGateMonitor* monitor = MemNew<CPortalCliGateMonitor>(MemCategoryGetServices(), programId);
    char16_t name[STS_ADDRESS_NAME_CHARS];
    StrConvertUtf8ToWide(name, host, STS_ADDRESS_NAME_CHARS);
    // A literal resolves before creation returns: the monitor must be the
    // pending one by then, so the gate lock is held throughout.
    CStsAddress* resolver = StsAddressCreateHost(monitor, name, defaultPort, u"Cli2PortalAuth", nullptr);
    monitor->m_monitor = resolver;
    s_gate.pending = resolver;
}

uint32_t PortalCliSetGateHost(const char* host, bool local) {
    CCriticalSectionScope scope(s_gateLock);
    if (s_gate.stopped)
        return 0;
    const bool same = StrCmpI(host, s_gate.host) == 0;
    if (!same)
        StrCopy(s_gate.host, host, sizeof s_gate.host);
    if (local && same)
        return 0;
    PortalCliCancelPendingLocked();
    if (!local) {
        CCriticalSectionScope socketScope(g_portalCliSocketLock);
        if (g_portalCliSocket)
            g_portalCliSocket->SetTargets(0, nullptr, 0);
    }
    char copy[PORTAL_CLI_HOST_CHARS];
    StrCopy(copy, s_gate.host, sizeof copy);
    PortalCliConnectGate(copy, s_gate.defaultPort, s_gate.programId);
    return 1;
}

void PortalCliSetStopped() {
    CCriticalSectionScope scope(s_gateLock);
    s_gate.stopped = 1;
}

bool PortalCliIsStopped() {
    CCriticalSectionScope scope(s_gateLock);
    return s_gate.stopped != 0;
}

void PortalCliGetGateHost(char* out, unsigned chars) {
    CCriticalSectionScope scope(s_gateLock);
    StrCopy(out, s_gate.host, chars);
}

uint32_t PortalCliGetStat(unsigned index) {
    return index < PORTAL_CLI_STATS ? g_portalCliStats[index].load(std::memory_order_relaxed) : 0;
}

CStsInetSocket* PortalCliGetConnection() {
    CCriticalSectionScope scope(s_listenerLock);
    return s_current;
}

void PortalCliCloseSession() {
    CStsInetSocket* connection;
    {
        CCriticalSectionScope scope(s_listenerLock);
        connection = s_current;
    }
    CCriticalSectionScope scope(g_portalCliSocketLock);
    if (g_portalCliSocket && connection)
        connection->DisconnectGracefully();
}

void PortalCliRegisterListener(IPortalCliEventNotify* listener) {
    CCriticalSectionScope scope(s_listenerLock);
    if (!s_listeners.IsRegistered(listener))
        s_listeners.Add(listener);
}

void PortalCliUnregisterListener(IPortalCliEventNotify* listener) {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Remove(listener);
}

void PortalCliSetLoggedIn(const Guid& userId) {
    CCriticalSectionScope scope(s_listenerLock);
    s_userId = userId;
    s_listeners.Notify(&IPortalCliEventNotify::OnLoggedIn, userId);
}

Guid PortalCliGetLoggedIn() {
    CCriticalSectionScope scope(s_listenerLock);
    return s_userId;
}

void PortalCliNotifyLoggedOut() {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Notify(&IPortalCliEventNotify::OnLoggedOut);
}

void PortalCliNotifyLoginFailed(const PortalCliShortError& error) {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Notify(&IPortalCliEventNotify::OnLoginFailed, error);
    s_listeners.Notify(&IPortalCliEventNotify::OnLoggedOut);
}

void PortalCliNotifyResumed() {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Notify(&IPortalCliEventNotify::OnResumed);
}

void PortalCliNotifyPasswordToken(uint32_t version, const uint8_t* bytes, unsigned count) {
    CCriticalSectionScope scope(s_listenerLock);
    s_listeners.Notify(&IPortalCliEventNotify::OnPasswordToken, version, bytes, count);
}
