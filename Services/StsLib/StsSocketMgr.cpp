// STS socket managers: targets, sends, options, listening and teardown.

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Random.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Config/Config.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsPerf.h"
#include "Services/StsLib/StsPort.h"
#include "Services/StsLib/StsServer.h"
#include "Services/StsLib/StsSocket.h"
#include "Services/StsLib/StsSocketInt.h"

// Runs socket managers from construction to teardown: a target list becomes one socket per node,
// an accepted connection becomes a socket as well, and sends pick from the sockets now connected.
// SetTargets and QueryReconnect both go through ConnectTargets, and ConnectTargets and OnAccept
// create sockets through CreateSocket, which files them in the address table. The manager's lock
// guards that table, the connected list and the settings, while code that calls out takes
// references or copies first and then leaves it. Teardown runs Stop, then QueryDestroy until it
// answers true, then Release.
struct StsSocketMgrAccess {
    // The links sit at fixed places of objects with virtual tables: offsetof
    // works for them, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static constexpr int HASH_LINK = offsetof(CStsSocket, m_hashLink);
    static constexpr int CONNECTED_LINK = offsetof(CStsSocket, m_connectedLink);
    static constexpr int GLOBAL_LINK = offsetof(CStsSocketMgr, m_globalLink);
#pragma GCC diagnostic pop
};

namespace {

// The low 24 bits of number[2] are the node's own number; the top byte holds the copy number that
// SetTargets writes there.
constexpr uint32_t MGR_COPY_NUMBER_MASK = 0xffffff;
// Room for "option#manager": the longest option name used here has 26 characters, which with '#',
// 63 name characters and the terminator makes 91.
constexpr unsigned MGR_OPTION_KEY_CHARS = 160;

// Guards s_managers. StsSocketEnumerateAll takes a manager's own lock while holding this one, so
// code that holds a manager's lock must not take this one.
constinit CCriticalSection s_managerLock;
constinit TList<CStsSocketMgr> s_managers(StsSocketMgrAccess::GLOBAL_LINK);
constinit std::atomic<unsigned> s_liveManagers{0};
// One value for the whole process, although each manager's configuration stores it: the last one
// read is in force.
constinit std::atomic<uint32_t> s_trafficInterval{STS_TRAFFIC_INTERVAL_MS};

// The socket counters, registered at each start-up.
constinit StsPerf s_socketCounters[STS_SOCKET_COUNTERS] = {
    {STS_SOCKET_COUNTER_IDLE_DISCONNECT, 0, u"30d.1m.socket disconnect idle (total)", {0}, 0},
    {STS_SOCKET_COUNTER_QUEUE_FULL, 0, u"30d.1m.socket send queue full", {0}, 0},
    {STS_SOCKET_COUNTER_QUEUE_FULL_NOW, 0, u"30d.1m.socket send queue full (current)", {0}, 0},
};

// Hands "DisableNoDataTimeout" to the transport.
class CSocketNoDataWatch final : public IStsMonitorNotify {
public:
    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override;
    void OnWatchClosed() override {}
};
// Static, because StsSocketInitialize registers it and keeps no watch handle to close it with.
constinit CSocketNoDataWatch s_noDataWatch;

// Fisher-Yates over the targets.
void MgrShuffleTargets(TArray<StsNode>* targets, uint32_t seed) {
    RandomMwc generator;
    // A seed and its complement are never both zero, whatever the clock gives.
    RandomMwcInit(&generator, seed, ~seed);
    // Each pass settles position i - 1 with a pick from the first i entries, itself included.
    // Lists of zero or one entry are left alone.
    for (unsigned i = targets->Count(); i > 1; --i) {
        const unsigned j = RandomMwcNext(&generator) % i;
        std::swap((*targets)[i - 1], (*targets)[j]);
    }
}

// Inserts in order; false when the node is already there.
bool MgrInsertOrdered(TArray<StsNode>* targets, const StsNode& node) {
    // The list must already be sorted by StsNodeCompare: the scan stops at the first larger node,
    // so in an unsorted list a duplicate further on would be missed.
    unsigned at = 0;
    while (at < targets->Count()) {
        const int order = StsNodeCompare((*targets)[at], node);
        if (!order)
            return false;
        if (order > 0)
            break;
        ++at;
    }
    // When no larger node was found, at equals the count and the node is appended.
    targets->InsertAt(at) = node;
    return true;
}

}  // namespace

void CSocketNoDataWatch::OnConfig(const Config* config) {
    // A missing setting reads as 0, which leaves the check on; the transport is told the opposite
    // of the setting.
    const bool disabled = StsSettingGetNumber(config, StsAppGetName(), u"DisableNoDataTimeout", 0, 0) != 0;
    StsAppNotifyNoDataCheck(!disabled);
}

class CStsSocketMgr::CListenFactory final : public ISocketNotifyFactory {
public:
    explicit CListenFactory(CStsSocketMgr* manager) : m_manager(manager) {}
    ISocketNotify* CreateNotify(ISocket* socket, const SocketConnectInfo& info) override {
        return m_manager->HandleAccept(socket, info);
    }
    // Frees nothing, because the manager owns the factory: Listen makes it once, uses it again for
    // later listeners, and the manager's destructor deletes it.
    void Release() override {}

private:
    CStsSocketMgr* m_manager;
};

// ---- Life ----

CStsSocketMgr::CStsSocketMgr(const char16_t* name, IStsSocketOwner* owner, uint32_t creationFlags)
    : m_owner(owner), m_creationFlags(creationFlags),
      m_socketsConnected(StsSocketMgrAccess::CONNECTED_LINK) {
    StrCopy(m_name, name, STS_MGR_NAME_CHARS);
    m_connsByAddress.Setup(16, StsSocketMgrAccess::HASH_LINK);
    s_liveManagers.fetch_add(1, std::memory_order_relaxed);
    {
        CCriticalSectionScope scope(s_managerLock);
        s_managers.InsertTail(this);
    }
    if (StsAppWithServerConfig()) {
        // Registered without holding m_lock, which OnConfig takes for itself.
        CStsWatch* watch = StsMonitorAdd(u"StServer.ini", this);
        CCriticalSectionScope scope(m_lock);
        m_watch = watch;
    }
}

// Reached through DropRef once the last reference has gone. Sockets hold references too, so the
// table must be empty by now.
CStsSocketMgr::~CStsSocketMgr() {
    ASSERTMSG(m_state == STS_MGR_STATE_STOPPED, "m_state == STS_MGR_STATE_STOPPED");
    ASSERTMSG(!m_connsByAddress.Head(), "!m_connsByAddress.Head()");
    CStsWatch* watch;
    {
        // The handle is taken out under the lock and closed outside it, because the watch's
        // callbacks enter the same lock. If OnWatchClosed came first, the handle is already null.
        CCriticalSectionScope scope(m_lock);
        watch = std::exchange(m_watch, nullptr);
    }
    StsWatchClose(watch);
    {
        CCriticalSectionScope scope(s_managerLock);
        m_globalLink.Unlink();
    }
    MemDelete(m_listenFactory);
    s_liveManagers.fetch_sub(1, std::memory_order_relaxed);
}

// Allowed once, and from the stopping state on. It gives up only the reference from construction,
// so the object may outlive this call.
void CStsSocketMgr::Release() {
    {
        CCriticalSectionScope scope(m_lock);
        ASSERTMSG(m_state != STS_MGR_STATE_RUNNING, "!QueryRunning()");
        ASSERTMSG(!m_released, "!m_released");
        m_released = true;
    }
    DropRef();
}

void CStsSocketMgr::DropRef() {
    if (!m_refCount.Release())
        return;
    // The timer's run calls into the derived manager: it goes first.
    StsTaskDestroyTimer(&m_timer);
    MemDelete(this);
}

unsigned CStsSocketMgr::GetLiveCount() { return s_liveManagers.load(std::memory_order_acquire); }

// Only the first call on a running manager does anything. The state changes and all sockets are
// deactivated in one hold of the lock; listeners and the stop notify are dealt with after it is
// left.
void CStsSocketMgr::Stop() {
    IStsStopNotify* stopNotify = nullptr;
    bool stopListening = false;
    {
        CCriticalSectionScope scope(m_lock);
        if (m_state != STS_MGR_STATE_RUNNING)
            return;
        if (m_acceptMethod) {
            // With one default listener the state goes to STOPPING here, and OnListenerClosed
            // moves it to STOPPED before Stop returns. A manager whose listener was closed earlier
            // has a count of 0 and is STOPPED at once.
            m_state = m_listeners ? STS_MGR_STATE_STOPPING : STS_MGR_STATE_STOPPED;
            stopListening = std::exchange(m_listening, false);
        } else {
            m_state = STS_MGR_STATE_STOPPED;
            stopNotify = m_stopNotify;
        }
        // Marked stale before being deactivated, so that a socket on its way out does not make the
        // manager move on to another target.
        for (CStsSocket* socket = m_connsByAddress.Head(); socket; socket = m_connsByAddress.Next(socket)) {
            socket->m_stale = true;
            socket->Deactivate();
        }
    }
    // Outside the lock: closing a listener waits for an accept in progress,
    // which needs the lock.
    if (stopListening)
        StopListening(m_acceptValue1, m_acceptValue2, m_port, m_acceptArguments.Count() ? m_acceptArguments.Data() : nullptr);
    // Called with the lock free, since the transport clears its notify through SetStopNotify,
    // which takes the lock. Managers that have an accept method never get here with a notify.
    if (stopNotify)
        stopNotify->OnManagerStop(this);
}

// Meant to be asked repeatedly after Stop until it answers true.
bool CStsSocketMgr::QueryDestroy() {
    bool draining;
    {
        CCriticalSectionScope scope(m_lock);
        ASSERTMSG(m_state != STS_MGR_STATE_RUNNING, "!QueryRunning()");
        // A socket leaves the table before its OnSocketGone returns; m_socketsGoing covers that
        // gap, in which the owner is still being called.
        draining = m_connsByAddress.Head() != nullptr || m_socketsGoing;
        if (m_state == STS_MGR_STATE_STOPPED && !draining && !m_stopNotify)
            return true;
    }
    // The shutdown timeout is checked only while sockets drain, not when just a listener or the
    // stop notify is holding things up.
    if (draining)
        StsAppCheckShutdownTimeout();
    return false;
}

void CStsSocketMgr::SetStopNotify(IStsStopNotify* notify) {
    CCriticalSectionScope scope(m_lock);
    m_stopNotify = notify;
}

// ---- Settings ----

void CStsSocketMgr::SetOptionFlags(uint32_t flags) {
    CCriticalSectionScope scope(m_lock);
    m_optionFlags = flags;
}

uint32_t CStsSocketMgr::GetOptionFlags() {
    CCriticalSectionScope scope(m_lock);
    return m_optionFlags;
}

void CStsSocketMgr::SetIdleTimeout(uint32_t timeoutMs, bool countSends) {
    // Exactly 10000 ms is refused too; the value must be larger.
    ASSERTMSG(timeoutMs > STS_MGR_MIN_TIMEOUT_MS, "timeoutMs > 10 * 1000");
    CCriticalSectionScope scope(m_lock);
    m_idleTimeout = timeoutMs;
    // Overwrites the creation flag, so the choice made at construction does not survive this call.
    if (countSends)
        m_creationFlags |= STS_MGR_FLAG_IDLE_SENDS;
    else
        m_creationFlags &= ~STS_MGR_FLAG_IDLE_SENDS;
}

void CStsSocketMgr::SetCheckInterval(uint32_t intervalMs) {
    ASSERTMSG(intervalMs > STS_MGR_MIN_TIMEOUT_MS, "intervalMs > 10 * 1000");
    CCriticalSectionScope scope(m_lock);
    m_checkInterval = intervalMs;
}

bool CStsSocketMgr::QueryRunning() {
    CCriticalSectionScope scope(m_lock);
    return m_state == STS_MGR_STATE_RUNNING;
}

bool CStsSocketMgr::QueryListening() {
    CCriticalSectionScope scope(m_lock);
    // StopListeningNow leaves the accept method set, so a manager that has listened still answers
    // true after its listener is closed.
    return m_acceptMethod != nullptr;
}

uint32_t CStsSocketMgr::GetState() {
    CCriticalSectionScope scope(m_lock);
    return m_state;
}

uint32_t CStsSocketMgr::GetMultiplier() {
    CCriticalSectionScope scope(m_lock);
    return m_multiplier;
}

uint32_t CStsSocketMgr::GetIdleTimeout() {
    CCriticalSectionScope scope(m_lock);
    return m_idleTimeout;
}

uint32_t CStsSocketMgr::GetCheckInterval() {
    CCriticalSectionScope scope(m_lock);
    return m_checkInterval;
}

unsigned CStsSocketMgr::GetSocketCount() {
    CCriticalSectionScope scope(m_lock);
    // Counts every socket in the table, those that are connecting, stale or deactivated but not
    // yet gone included.
    return m_connsByAddress.Count();
}

unsigned CStsSocketMgr::GetConnectedCount() {
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    for (CStsSocket* socket = m_socketsConnected.Head(); socket; socket = m_socketsConnected.Next(socket))
        ++count;
    return count;
}

void CStsSocketMgr::ReadOption(const Config* config, const char16_t* option, uint32_t* value, bool* found) {
    char16_t key[MGR_OPTION_KEY_CHARS];
    // The manager's own key is tried first, then the plain option. For a manager named "Foo",
    // "ConnectionMultiplier#Foo" wins over "ConnectionMultiplier". The caller puts the default in
    // *value beforehand.
    StrPrintf(key, MGR_OPTION_KEY_CHARS, u"%s#%s", option, m_name);
    const ConfigVar* var = StsSettingFind(config, StsAppGetProductName(), key, nullptr);
    if (!var)
        var = StsSettingFind(config, StsAppGetProductName(), option, nullptr);
    *found = var != nullptr;
    *value = ConfigVarGetUnsigned(var, 0, *value);
}

void CStsSocketMgr::OnConfig(const Config* config) {
    // Built from zero on each configuration, so an option taken out of the file is switched off
    // again, and flags given through SetOptionFlags are replaced.
    uint32_t flags = 0;
    const struct {
        const char16_t* option;
        uint32_t flag;
    } FLAGS[] = {{u"DisableTransTimeout", STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT},
                 {u"DisableIdleDisconnect", STS_MGR_OPTION_DISABLE_IDLE_DISCONNECT},
                 {u"DisableTransTimeoutLogging", STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT_LOGGING}};
    bool found;
    for (const auto& entry : FLAGS) {
        uint32_t value = 0;
        ReadOption(config, entry.option, &value, &found);
        if (value)
            flags |= entry.flag;
    }
    uint32_t seconds = STS_TRAFFIC_INTERVAL_MS / 1000;
    ReadOption(config, u"BandwidthIntervalSeconds", &seconds, &found);
    s_trafficInterval.store(seconds * 1000, std::memory_order_relaxed);
    uint32_t multiplier = 1;
    ReadOption(config, u"ConnectionMultiplier", &multiplier, &found);
    // 0 becomes 1 and 1000 becomes 256. The upper bound keeps the highest copy number at 255,
    // which just fits the top byte used in SetTargets.
    const uint32_t clamped = multiplier < 1 ? 1 : multiplier > STS_MGR_MULTIPLIER_MAX ? STS_MGR_MULTIPLIER_MAX : multiplier;
    if (clamped != multiplier)
        LogPrintfA(LOG_ERROR, "StsSocket: Connection multiplier {%d} for {%S} is clamped to {%u}", multiplier, m_name,
                   clamped);
    bool relisten;
    {
        CCriticalSectionScope scope(m_lock);
        m_optionFlags = flags;
        m_multiplier = clamped;
        // Only ports derived from the program are resolved again; a listener on a fixed port keeps
        // running across configuration changes.
        relisten = m_listening && (m_portChoice == STS_PORT_PROGRAM_ID || m_portChoice == STS_PORT_PROGRAM_HASH);
    }
    // The program id may have changed.
    if (relisten) {
        // A copy is needed because StartListening empties m_acceptArguments before it assigns the
        // new text, so a pointer into that array would be reading what is being overwritten.
        TArray<char16_t> arguments = m_acceptArguments;
        StartListening(m_acceptMethod, m_acceptValue1, m_acceptValue2, m_portChoice,
                       arguments.Count() ? arguments.Data() : nullptr);
    }
}

void CStsSocketMgr::OnWatchClosed() {
    CCriticalSectionScope scope(m_lock);
    // Forgetting the handle keeps the destructor from closing a watch that has already ended.
    m_watch = nullptr;
}

// ---- Targets ----

CStsSocket* CStsSocketMgr::FindLive(const StsNode& target) {
    // Walks the table rather than looking the node up, since several sockets may share a node
    // while an old one is closing; only one that is still usable may count as a match.
    for (CStsSocket* socket = m_connsByAddress.Head(); socket; socket = m_connsByAddress.Next(socket)) {
        if (!socket->m_deactivated && !socket->m_closing && StsNodeEqual(socket->m_target, target))
            return socket;
    }
    return nullptr;
}

CStsSocket* CStsSocketMgr::RegisterSocket(CStsSocket* socket, IStsConnection* connection) {
    // The notify must be in place before the task is scheduled, because the socket's task and
    // callbacks rely on it. The owner is called under the manager lock here and must not wait for
    // another thread that needs it.
    IStsSocketNotify* notify = m_owner->CreateSocketNotify(socket);
    ASSERTMSG(notify, "notify");
    socket->m_notify = notify;
    // Sockets start with a count of zero, so this is the first reference; it stands for the place
    // in the table.
    socket->AddRef();
    m_connsByAddress.Add(socket);
    if (connection) {
        socket->MarkConnected(connection);
        // An accepted socket is already connected, so its task first runs when the idle timeout
        // could have passed. An outgoing one runs at once to start its connect.
        StsTaskSchedule(socket, static_cast<int32_t>(m_idleTimeout), false);
    } else {
        StsTaskSchedule(socket, 0, false);
    }
    return socket;
}

CStsSocket* CStsSocketMgr::CreateSocket(const StsNode& target, IStsConnection* connection) {
    return RegisterSocket(MemNew<CStsSocket>(MemCategoryGetNetworking(), this, target), connection);
}

// Under the lock.
void CStsSocketMgr::ConnectTargets(unsigned count, const StsNode* targets, unsigned flags) {
    ASSERTMSG(!m_acceptMethod, "!QueryListening()");
    ASSERTMSG(m_state != STS_MGR_STATE_STOPPED, "m_state != STS_MGR_STATE_STOPPED");
    // Mark and sweep: every socket is presumed stale, those matching a target are cleared, and the
    // rest are deactivated. With sockets for A and B and targets B and C, B stays, C is created
    // and A goes.
    for (CStsSocket* socket = m_connsByAddress.Head(); socket; socket = m_connsByAddress.Next(socket))
        socket->m_stale = true;
    for (unsigned i = 0; i < count; ++i) {
        if (CStsSocket* socket = FindLive(targets[i]))
            socket->m_stale = false;
        else
            CreateSocket(targets[i], nullptr);
    }
    // The sockets left over stay alive but keep their stale mark; a later call that names their
    // target clears it.
    if (flags == STS_TARGETS_KEEP_STALE)
        return;
    for (CStsSocket* socket = m_connsByAddress.Head(); socket; socket = m_connsByAddress.Next(socket)) {
        if (socket->m_stale)
            socket->Deactivate();
    }
}

void CStsSocketMgr::SetTargets(unsigned count, const StsNode* nodes, unsigned flags) {
    CCriticalSectionScope scope(m_lock);
    ASSERTMSG(!m_acceptMethod, "!QueryListening()");
    // Starting from an empty list gives MgrInsertOrdered the sorted input it needs. The order
    // lasts only until the shuffle below.
    m_targets.SetCount(0);
    for (unsigned i = 0; i < count; ++i) {
        // A node given twice is taken once, and its copies are not made a second time.
        if (!MgrInsertOrdered(&m_targets, nodes[i]))
            continue;
        // A number that already uses the top byte has no room for a copy number, so such a node
        // gets one socket whatever the multiplier is.
        if (m_multiplier <= 1 || nodes[i].number[2] > MGR_COPY_NUMBER_MASK)
            continue;
        for (uint32_t copy = 1; copy < m_multiplier; ++copy) {
            StsNode node = nodes[i];
            // With a multiplier of 3, a node whose number[2] is 5 yields 0x00000005, 0x01000005
            // and 0x02000005: three distinct nodes, hence three sockets.
            node.number[2] = (copy << 24) | (node.number[2] & MGR_COPY_NUMBER_MASK);
            MgrInsertOrdered(&m_targets, node);
        }
    }
    // The random order spreads processes with the same list over different targets. With failover
    // it also decides which target comes next.
    MgrShuffleTargets(&m_targets, static_cast<uint32_t>(TimeGetFileTimeUtc()) ^ TimeGetMs());
    if ((m_creationFlags & STS_MGR_FLAG_FAILOVER) && m_targets.Count() > 1) {
        const StsNode* pick = &m_targets[0];
        // A target that is connected now and still listed is kept, so a new list does not break a
        // working connection. Otherwise the first shuffled entry is used.
        if (const CStsSocket* first = m_socketsConnected.Head()) {
            for (const StsNode& target : m_targets) {
                if (StsNodeEqual(target, first->m_target))
                    pick = &target;
            }
        }
        // Only one target is connected, but m_targets keeps the whole list for QueryReconnect to
        // step through.
        ConnectTargets(1, pick, flags);
        return;
    }
    ConnectTargets(m_targets.Count(), m_targets.Data(), flags);
}

void CStsSocketMgr::SetTargetAddresses(unsigned count, const NetAddress* addresses, unsigned flags) {
    TArray<StsNode> nodes;
    nodes.SetCount(count);
    for (unsigned i = 0; i < count; ++i)
        StsNodeFromAddress(&nodes[i], addresses[i]);
    SetTargets(count, nodes.Data(), flags);
}

void CStsSocketMgr::GetTargets(TArray<StsNode>* targets) {
    CCriticalSectionScope scope(m_lock);
    *targets = m_targets;
}

// Under the lock.
bool CStsSocketMgr::QueryReconnect(CStsSocket* socket, bool force) {
    // Without failover a socket stays with its own target. With failover and a single target it
    // does so too, unless it is closing, in which case it needs a replacement.
    if (!(m_creationFlags & STS_MGR_FLAG_FAILOVER) || force || (m_targets.Count() <= 1 && !socket->m_closing))
        return true;
    for (unsigned i = 0; i < m_targets.Count(); ++i) {
        if (!StsNodeEqual(m_targets[i], socket->m_target))
            continue;
        // Wraps at the end: with three targets, index 2 is followed by (2 + 1) % 3 = 0. With one
        // target the result is the same node, and as FindLive passes over closing sockets, a fresh
        // socket is made for it.
        const StsNode next = m_targets[(i + 1) % m_targets.Count()];
        // Flags of 0 deactivate the sockets of all other targets, the asking one among them when
        // the target differs.
        ConnectTargets(1, &next, 0);
        return false;
    }
    // The socket's target is no longer in the list, so there is no position to step on from and
    // the socket keeps its own target.
    LogPrintfA(LOG_ERROR, "StsSocket: QueryReconnect, no matching socket");
    return true;
}

// ---- Sending ----

// Under the lock; referenced for the caller.
CStsSocket* CStsSocketMgr::NextSender() {
    CStsSocket* socket = m_socketsConnected.Head();
    if (!socket)
        return nullptr;
    // Inserting a linked socket at the tail moves it there: from A, B, C the send goes to A and
    // the list becomes B, C, A. Without this flag the head takes every send while it stays
    // connected.
    if (m_creationFlags & STS_MGR_FLAG_ROUND_ROBIN)
        m_socketsConnected.InsertTail(socket);
    // Taken before the lock is left, so the socket cannot be freed between being picked and being
    // sent on.
    socket->AddRef();
    return socket;
}

bool CStsSocketMgr::Send(unsigned count, const SocketBuffer* buffers) {
    CStsSocket* socket;
    {
        CCriticalSectionScope scope(m_lock);
        socket = NextSender();
    }
    if (!socket)
        return false;
    // The connection may have ended since the pick; the send then fails and no other socket is
    // tried.
    const bool sent = socket->Send(count, buffers);
    socket->Release();
    return sent;
}

bool CStsSocketMgr::Send(const void* data, uint32_t bytes) {
    const SocketBuffer buffer = {bytes, data};
    return Send(1, &buffer);
}

unsigned CStsSocketMgr::Broadcast(unsigned count, const SocketBuffer* buffers) {
    TArray<CStsSocket*> sockets;
    {
        CCriticalSectionScope scope(m_lock);
        // The connected sockets are collected with references first, so the list may change freely
        // while the sends run without the lock.
        for (CStsSocket* socket = m_socketsConnected.Head(); socket; socket = m_socketsConnected.Next(socket)) {
            socket->AddRef();
            sockets.Add(socket);
        }
    }
    unsigned sent = 0;
    for (CStsSocket* socket : sockets) {
        sent += socket->Send(count, buffers) ? 1 : 0;
        socket->Release();
    }
    return sent;
}

unsigned CStsSocketMgr::Broadcast(const void* data, uint32_t bytes) {
    const SocketBuffer buffer = {bytes, data};
    return Broadcast(1, &buffer);
}

unsigned CStsSocketMgr::EnumerateSockets(IStsSocketEnumerate* callback, bool connectedOnly, unsigned max) {
    TArray<CStsSocket*> sockets;
    {
        CCriticalSectionScope scope(m_lock);
        // For a listening manager the connected list is used whatever the caller asked, so
        // accepted sockets that OnAccepted turned down are not visited.
        if (connectedOnly || m_acceptMethod) {
            for (CStsSocket* socket = m_socketsConnected.Head(); socket && (!max || sockets.Count() < max);
                 socket = m_socketsConnected.Next(socket)) {
                socket->AddRef();
                sockets.Add(socket);
            }
        } else {
            for (CStsSocket* socket = m_connsByAddress.Head(); socket && (!max || sockets.Count() < max);
                 socket = m_connsByAddress.Next(socket)) {
                socket->AddRef();
                sockets.Add(socket);
            }
        }
    }
    for (CStsSocket* socket : sockets) {
        // The lock is free here, so the callback may call back into the manager. A socket may have
        // disconnected since it was collected.
        callback->OnSocket(socket, socket->GetTarget());
        socket->Release();
    }
    return sockets.Count();
}

void CStsSocketMgr::DisconnectAll() {
    CCriticalSectionScope scope(m_lock);
    // Covers the whole table, so connects still pending are cancelled too. DisconnectNow is the
    // variant for callers that hold the lock.
    for (CStsSocket* socket = m_connsByAddress.Head(); socket; socket = m_connsByAddress.Next(socket))
        socket->DisconnectNow();
}

// ---- Timer ----

int32_t CStsSocketMgr::CTimerTask::Run() {
    const uint32_t wait = m_manager->OnTimer();
    // UINT32_MAX is tested first, as the mask would turn it into an ordinary long wait. The mask
    // keeps other values from becoming negative.
    return wait == UINT32_MAX ? STS_TASK_NEVER : static_cast<int32_t>(wait & 0x7FFFFFFF);
}

// The base manager has no timed work; a derived one replaces this and starts it with RearmTimer.
uint32_t CStsSocketMgr::OnTimer() { return UINT32_MAX; }

void CStsSocketMgr::RearmTimer(uint32_t ms) {
    StsTaskSchedule(&m_timer, static_cast<int32_t>(ms & 0x7FFFFFFF), true);
}

// ---- Listening ----

uint32_t CStsSocketMgr::ResolvePort(int32_t portChoice) {
    if (portChoice == STS_PORT_PROGRAM_ID)
        return STS_PROGRAM_ID_DEFAULT;
    if (portChoice == STS_PORT_PROGRAM_HASH)
        return StsProgramHashId();
    return static_cast<uint32_t>(portChoice);
}

void CStsSocketMgr::StartListening(IStsAcceptMethod* method, uint32_t value1, uint32_t value2, int32_t portChoice,
                                   const char16_t* arguments) {
    ASSERTMSG(StsAppWithListeners(), "StsAppWithListeners()");
    ASSERTMSG(method, "acceptMethod");
    ASSERTMSG(QueryRunning(), "QueryRunning()");
    // Comes before the new values are stored, because StopListening is handed the old port and
    // arguments from the same fields.
    StopListeningNow();
    uint32_t port;
    {
        CCriticalSectionScope scope(m_lock);
        m_acceptMethod = method;
        m_acceptValue1 = value1;
        m_acceptValue2 = value2;
        m_portChoice = portChoice;
        m_port = port = ResolvePort(portChoice);
        m_acceptArguments.SetCount(0);
        if (arguments)
            m_acceptArguments.Assign(arguments, StrLen(arguments) + 1);
        // Counted and marked as listening before Listen runs: an accept that arrives at once would
        // otherwise be refused by HandleAccept.
        ++m_listeners;
        m_listening = true;
    }
    Listen(value1, value2, port, arguments);
}

void CStsSocketMgr::StopListeningNow() {
    bool listening;
    {
        CCriticalSectionScope scope(m_lock);
        // The exchange lets just one of several callers close the listener; the others find false
        // and return.
        listening = std::exchange(m_listening, false);
    }
    if (listening)
        StopListening(m_acceptValue1, m_acceptValue2, m_port,
                      m_acceptArguments.Count() ? m_acceptArguments.Data() : nullptr);
}

bool CStsSocketMgr::GetAcceptInfo(StsAcceptInfo* info) {
    CCriticalSectionScope scope(m_lock);
    *info = StsAcceptInfo();
    if (!m_acceptMethod)
        return false;
    info->method = m_acceptMethod;
    info->value1 = m_acceptValue1;
    info->value2 = m_acceptValue2;
    info->portChoice = m_portChoice;
    // Points into the manager's own array, so the next StartListening makes it invalid.
    info->arguments = m_acceptArguments.Count() ? m_acceptArguments.Data() : nullptr;
    return true;
}

uint16_t CStsSocketMgr::GetListenPort() {
    CCriticalSectionScope scope(m_lock);
    // Asks the listener itself, so the answer is the port that was bound and not the one
    // requested.
    return m_listener ? m_listener->GetPort() : 0;
}

// The default ignores the two values and the arguments, which have meaning only for a transport
// that replaces this step.
bool CStsSocketMgr::Listen(uint32_t, uint32_t, uint32_t port, const char16_t*) {
    StsPortSettings settings;
    StsPortGetSettings(&settings, port);
    CCriticalSectionScope scope(m_lock);
    if (!m_listenFactory)
        m_listenFactory = MemNew<CListenFactory>(MemCategoryGetNetworking(), this);
    if (!SocketCreateListener(static_cast<uint16_t>(port), m_listenFactory, &m_listener, settings.listenBuffer1,
                              settings.listenBuffer2, nullptr, 0)) {
        LogPrintfA(LOG_ERROR, "StsSocket: %S can't listen on port %u", m_name, port);
        return false;
    }
    return true;
}

void CStsSocketMgr::StopListening(uint32_t, uint32_t, uint32_t, const char16_t*) {
    ISocketListener* listener;
    {
        CCriticalSectionScope scope(m_lock);
        // Taken out under the lock but closed outside it, since HandleAccept needs the lock to
        // finish an accept that is under way.
        listener = std::exchange(m_listener, nullptr);
    }
    if (listener) {
        listener->Close();
        listener->Release();
    }
    CCriticalSectionScope scope(m_lock);
    // Runs even when no listener was bound: StartListening counts before it calls Listen, so a
    // failed Listen must be counted down here as well, or Stop would stay in STOPPING.
    OnListenerClosed();
}

void CStsSocketMgr::OnListenerClosed() {
    // Expects the lock to be held. The state changes only when the last listener has gone and Stop
    // has been called; closing a listener in order to listen again leaves the manager running.
    if (m_listeners)
        --m_listeners;
    if (!m_listeners && m_state == STS_MGR_STATE_STOPPING)
        m_state = STS_MGR_STATE_STOPPED;
}

bool CStsSocketMgr::AcceptFilter(const SocketConnectInfo&) { return true; }

ISocketNotify* CStsSocketMgr::HandleAccept(ISocket* socket, const SocketConnectInfo& info) {
    {
        CCriticalSectionScope scope(m_lock);
        // Returning null turns the connection down before any socket is made for it.
        if (!m_listening || m_state != STS_MGR_STATE_RUNNING || !AcceptFilter(info))
            return nullptr;
    }
    ISocketNotify* socketNotify = nullptr;
    IStsConnection* connection = StsConnectionAccepted(socket, &socketNotify);
    // The notify is attached to the connection in here, before the socket notify is returned and
    // reading can begin.
    OnAccept(connection, info);
    return socketNotify;
}

void CStsSocketMgr::OnAccept(IStsConnection* connection, const SocketConnectInfo& info) {
    StsNode target;
    StsNodeFromAddress(&target, info.remote);
    CStsSocket* socket;
    IStsSocketNotify* notify;
    {
        CCriticalSectionScope scope(m_lock);
        // Creating the socket and attaching it to the connection happen in one hold of the lock,
        // so other threads do not find it half set up in the table.
        socket = CreateSocket(target, connection);
        StsConnectionSetNotify(connection, socket);
        // Keeps the socket alive across the call to the owner, which is made without the lock.
        socket->AddRef();
        notify = socket->m_notify;
    }
    const bool keep = notify->OnAccepted(socket, info);
    {
        CCriticalSectionScope scope(m_lock);
        // The connection may have ended while OnAccepted ran; without the check on m_conn a dead
        // socket would enter the connected list and be picked for sends.
        if (keep && socket->m_conn)
            m_socketsConnected.InsertTail(socket);
    }
    socket->Release();
}

// ---- Module ----

void StsSocketInitialize() {
    StsPerfRegister(STS_SOCKET_COUNTERS, s_socketCounters);
    if (StsAppWithServerConfig())
        StsMonitorAdd(u"StServer.ini", &s_noDataWatch);
}

unsigned StsSocketEnumerateAll(IStsSocketEnumerate* callback, bool connectedOnly, unsigned max) {
    // Held for the whole walk, so no other thread can take a manager off the list. Callbacks run
    // under it and must not wait for a thread that creates or destroys a manager.
    CCriticalSectionScope scope(s_managerLock);
    unsigned visited = 0;
    for (CStsSocketMgr* manager = s_managers.Head(); manager && (!max || visited < max);
         manager = s_managers.Next(manager))
        visited += manager->EnumerateSockets(callback, connectedOnly, max ? max - visited : 0);
    return visited;
}

void StsSocketRetuneAll() {
    struct Retune final : IStsSocketEnumerate {
        void OnSocket(CStsSocket* socket, const StsNode&) override { socket->Retune(); }
    } retune;
    // Asks for unconnected sockets as well, so connecting managers also pass on those still
    // waiting for a connection.
    StsSocketEnumerateAll(&retune, false, 0);
}

void StsSocketReset() { s_trafficInterval.store(STS_TRAFFIC_INTERVAL_MS, std::memory_order_relaxed); }

uint32_t StsSocketGetTrafficInterval() { return s_trafficInterval.load(std::memory_order_relaxed); }

uint32_t StsSocketGetCounter(unsigned index) {
    ASSERT(index < STS_SOCKET_COUNTERS);
    return AtomicLoad(&s_socketCounters[index].value);
}

void StsSocketCountQueueFull(bool full) {
    // One counter only grows, the other follows the present state: after two sockets fill up and
    // one drains they read 2 and 1. Each call with true must be matched by one with false, or the
    // current count drifts.
    if (full) {
        AtomicIncrement(&s_socketCounters[STS_SOCKET_COUNTER_QUEUE_FULL].value);
        AtomicIncrement(&s_socketCounters[STS_SOCKET_COUNTER_QUEUE_FULL_NOW].value);
    } else {
        AtomicDecrement(&s_socketCounters[STS_SOCKET_COUNTER_QUEUE_FULL_NOW].value);
    }
}

void StsSocketCountIdleDisconnect() { AtomicIncrement(&s_socketCounters[STS_SOCKET_COUNTER_IDLE_DISCONNECT].value); }
