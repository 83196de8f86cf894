// STS sockets: connecting, reconnecting, traffic accounting and the socket
// task that keeps each one alive until it is removed.

#include "Services/StsLib/StsSocket.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsPort.h"
#include "Services/StsLib/StsServer.h"
#include "Services/StsLib/StsSocketInt.h"

namespace {

// Atomic, so the spacing can be read and changed without a manager's lock. Relaxed order is enough
// because no other data depends on it.
std::atomic<uint32_t> s_retrySpacingMs{STS_SOCKET_RETRY_MS};

// Works across the wrap of the millisecond clock: 5 is later than 0xFFFFFFFB, as the difference is
// 10. It holds while the two times are less than 2^31 ms apart, about 24 days.
bool SocketLater(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

void SocketRollTraffic(StsTraffic* traffic) {
    // Taken before the window is added, so the difference of the two totals is the last finished
    // window. With total 100 and window 30 this leaves 100 here and 130 in the total.
    traffic->totalAtRoll = traffic->total;
    traffic->total += traffic->window;
    traffic->window = 0;
}

}  // namespace

// The socket holds a reference to its manager until the end of its destructor, because the
// manager's lock and table are used for the socket's whole life.
CStsSocket::CStsSocket(CStsSocketMgr* manager, const StsNode& target) : m_manager(manager), m_target(target) {
    m_manager->HoldRef();
    Retune();
}

CStsSocket::~CStsSocket() {
    // The timer goes first so that the task no longer runs on a socket being taken apart. The
    // asserts then check that Run and the callbacks have already released everything else.
    StsTaskDestroyTimer(this);
    ASSERTMSG(!m_conn, "!m_conn");
    ASSERTMSG(!m_notify, "!m_notify");
    ASSERTMSG(!m_connectId, "!m_connectId");
    ASSERTMSG(!m_connectedLink.IsLinked(), "!m_connectedLink.IsLinked()");
    {
        // The inner scope leaves the lock before DropRef, which may end the manager and the lock
        // with it.
        CCriticalSectionScope scope(m_manager->m_lock);
        if (m_hashLink.fullLink.IsLinked())
            m_manager->m_connsByAddress.Remove(this);
    }
    m_manager->DropRef();
}

void CStsSocket::AddRef() { m_refCount.AddRef(); }

void CStsSocket::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

bool CStsSocket::StartConnect(uint32_t* outConnectId, const StsConnectParams& params) {
    return StsConnectPlain(outConnectId, params, this);
}

void CStsSocket::Retune() {
    StsPortSettings settings;
    StsPortGetSettings(&settings, AddressGetPort(m_target.address));
    // Filled only when the nagling setting changes. The reference keeps the connection alive for
    // the call made after the lock is left.
    TRef<IStsConnection> connection;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        const bool listening = m_manager->m_acceptMethod != nullptr;
        const uint32_t nagling = listening ? settings.listenNagling : settings.outNagling;
        m_outBuffer1 = settings.outBuffer1;
        m_outBuffer2 = settings.outBuffer2;
        if (nagling != m_nagling)
            connection = m_conn;
        m_nagling = nagling;
    }
    if (connection)
        connection->SetNagle(m_nagling != 0);
}

// The reference is taken under the lock, so the connection stays usable for the caller even if
// OnDisconnected clears the member right afterwards.
TRef<IStsConnection> CStsSocket::GetConnection() {
    CCriticalSectionScope scope(m_manager->m_lock);
    return TRef<IStsConnection>(m_conn);
}

// Needs the lock held. Neither the connect id nor the connection is cleared here: OnConnectFailed
// and OnDisconnected do that, and what happens next is decided there.
void CStsSocket::DisconnectNow() {
    if (m_connectId)
        SocketCancelConnect(m_connectId);
    if (m_conn)
        m_conn->Close(false);
}

void CStsSocket::Disconnect() {
    CCriticalSectionScope scope(m_manager->m_lock);
    DisconnectNow();
}

void CStsSocket::Close() {
    CCriticalSectionScope scope(m_manager->m_lock);
    if (m_connectId)
        SocketCancelConnect(m_connectId);
    if (m_conn)
        m_conn->Close(true);
}

// Leaves the connection open but takes it off the connected list, and the closing mark stops
// further keep-alives. The manager is asked about a reconnect now, before the connection has
// ended.
void CStsSocket::Failover() {
    CCriticalSectionScope scope(m_manager->m_lock);
    m_closing = true;
    m_connectedLink.Unlink();
    if (!m_stale)
        m_manager->QueryReconnect(this, false);
}

void CStsSocket::SetClosing() {
    CCriticalSectionScope scope(m_manager->m_lock);
    m_closing = true;
    // OnReceive now discards what still arrives. OnDisconnected resets both marks.
    m_dropIncoming = true;
    m_connectedLink.Unlink();
}

void CStsSocket::SetConnectionOption(uint32_t value) {
    if (TRef<IStsConnection> connection = GetConnection())
        connection->SetOption(value);
}

bool CStsSocket::SetFilter(ITolmSocketFilter* filter) {
    TRef<IStsConnection> connection = GetConnection();
    return connection && connection->SetFilter(filter);
}

void CStsSocket::Deactivate() {
    CCriticalSectionScope scope(m_manager->m_lock);
    if (m_deactivated)
        return;
    m_deactivated = true;
    // With neither a connection nor a connect there is no callback to wait for, so the task must
    // be scheduled here for the removal. Otherwise the callback gets there through
    // ReconnectDecision.
    if (!m_connectId && !m_conn) {
        StsTaskSchedule(this, 0, true);
        return;
    }
    DisconnectNow();
}

// The lock is not held while sending. Without a connection it returns false and accounts nothing.
bool CStsSocket::Send(unsigned count, const SocketBuffer* buffers) {
    TRef<IStsConnection> connection = GetConnection();
    if (!connection)
        return false;
    const bool sent = connection->Send(count, buffers);
    uint64_t bytes = 0;
    for (unsigned i = 0; i < count; ++i)
        bytes += buffers[i].length;
    AccountSend(bytes);
    return sent;
}

bool CStsSocket::Send(const void* data, uint32_t bytes) {
    const SocketBuffer buffer = {bytes, data};
    return Send(1, &buffer);
}

void CStsSocket::AccountSend(uint64_t bytes) {
    CCriticalSectionScope scope(m_manager->m_lock);
    m_send.window += bytes;
    // The low bit marks a time set by real traffic. MarkConnected stores even times, so an odd one
    // shows that something was sent or received since connecting.
    m_lastSend = TimeGetMs() | 1;
    RollWindows();
}

// Under the lock.
void CStsSocket::RollWindows() {
    const uint32_t interval = StsSocketGetTrafficInterval();
    if (m_lastReceive - m_windowStart <= interval && m_lastSend - m_windowStart <= interval)
        return;
    m_windowStart = SocketLater(m_lastReceive, m_lastSend) ? m_lastReceive : m_lastSend;
    SocketRollTraffic(&m_receive);
    SocketRollTraffic(&m_send);
}

// The second half of a connect begun in Run. The handler of OnConnectNeeded has to call it before
// returning, with any data to send along. Settings and the local address are fetched before the
// lock is taken.
void CStsSocket::Continue(uint32_t bytes, const void* data) {
    StsPortSettings settings;
    StsPortGetSettings(&settings, AddressGetPort(m_target.address));
    NetAddress local;
    const bool chooseLocal = StsAppWithServerConfig() && StsServerChooseLocalAddress(&local, m_target.address);
    StsConnectParams params;
    params.target = m_target.address;
    // Points to a variable of this method, so it is valid only during the connect call below. Null
    // leaves the local address unspecified.
    params.local = chooseLocal ? &local : nullptr;
    params.dataBytes = bytes;
    params.data = data;
    params.sendBufferBytes = settings.outBuffer1;
    params.receiveBufferBytes = settings.outBuffer2;
    params.nagle = settings.outNagling != 0;
    CCriticalSectionScope scope(m_manager->m_lock);
    ASSERTMSG(m_needContinue, "m_needContinue");
    m_needContinue = false;
    // Removed while the notify prepared the connect: nothing to start.
    if (m_deactivated) {
        StsTaskSchedule(this, 0, true);
        return;
    }
    // Called under the lock, so a callback on another thread waits until the connect id is stored.
    // A connect that fails at once produces no notify and goes straight to the decision, which
    // requires the id to be 0.
    if (!StartConnect(&m_connectId, params)) {
        m_connectId = 0;
        ReconnectDecision();
    }
}

// Under the lock.
void CStsSocket::MarkConnected(IStsConnection* connection) {
    ASSERTMSG(!m_conn, "!m_conn");
    // This reference belongs to m_conn, and OnDisconnected releases it.
    connection->AddRef();
    m_conn = connection;
    const uint32_t now = TimeGetMs();
    m_connectedTime = now;
    m_connectedAt = TimeGetFileTimeUtc();
    // The low bit is cleared to show that nothing has been received or sent yet. ReconnectDecision
    // tests it on the receive time.
    m_windowStart = m_lastReceive = m_lastSend = now & ~1u;
    m_receive = StsTraffic();
    m_send = StsTraffic();
}

void CStsSocket::OnConnected(IStsConnection* connection, const SocketConnectInfo& info) {
    IStsSocketNotify* notify;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        ASSERTMSG(m_connectId, "m_connectId");
        MarkConnected(connection);
        m_connectId = 0;
        if (m_deactivated) {
            // Cancelled too late: the connection goes at once.
            connection->Close(false);
            return;
        }
        m_manager->m_socketsConnected.InsertTail(this);
        // Sets the first keep-alive. Run then returns the same interval to repeat it.
        StsTaskSchedule(this, static_cast<int32_t>(m_manager->m_checkInterval), false);
        if (!m_nagling)
            connection->SetNagle(false);
        // Copied under the lock and called after it, so the handler does not run with the
        // manager's lock held. The other callbacks do the same.
        notify = m_notify;
    }
    if (notify)
        notify->OnConnectedOutgoing(this, info);
}

void CStsSocket::OnConnectFailed(const SocketConnectInfo&) {
    IStsSocketNotify* notify;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        // The connect id stays set while the handler runs, so a Deactivate from there does not
        // schedule the removal itself. ReconnectDecision does it afterwards.
        notify = m_notify;
    }
    if (notify)
        notify->OnConnectFailed(this);
    CCriticalSectionScope scope(m_manager->m_lock);
    ASSERTMSG(m_connectId, "m_connectId");
    m_connectId = 0;
    ReconnectDecision();
}

void CStsSocket::OnDisconnected(IStsConnection* connection) {
    IStsSocketNotify* notify;
    bool wasFull;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        m_connectedLink.Unlink();
        notify = m_notify;
        // Taking and clearing the flag in one step means that a queue reported full is reported
        // free again once, both to the notify and in the global count.
        wasFull = std::exchange(m_sendQueueFull, false);
    }
    if (notify) {
        notify->OnDisconnected(this);
        if (wasFull)
            notify->OnSendQueueFull(this, false);
    }
    if (wasFull)
        StsSocketCountQueueFull(false);
    IStsConnection* released;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        // Reset before the decision, as these marks belonged to the connection that ended and must
        // not affect the next one.
        m_closing = false;
        m_dropIncoming = false;
        ASSERTMSG(m_conn == connection, "m_conn");
        // Cleared under the lock because ReconnectDecision requires it, but released after the
        // lock is left, as the release may destroy the connection.
        released = std::exchange(m_conn, nullptr);
        // After a long-lived connection the start is forgotten, so the next attempt need not wait
        // for the spacing. The unsigned difference stays right when the clock wraps.
        if (TimeGetMs() - m_connectedTime > STS_SOCKET_LONG_LIVED_MS)
            m_connectStarted = 0;
        ReconnectDecision();
    }
    if (released)
        released->Release();
}

void StsSocketSetRetrySpacing(uint32_t ms) { s_retrySpacingMs.store(ms, std::memory_order_relaxed); }
uint32_t StsSocketGetRetrySpacing() { return s_retrySpacingMs.load(std::memory_order_relaxed); }

// Under the lock, once neither a connection nor a connect is left.
void CStsSocket::ReconnectDecision() {
    ASSERTMSG(!m_conn, "!m_conn");
    ASSERTMSG(!m_connectId, "!m_connectId");
    // True only if the start was cleared after a long-lived connection and data was received on
    // it, which the odd time shows.
    const bool force = !m_connectStarted && (m_lastReceive & 1);
    // The manager is asked last, only if nothing else rules out a reconnect. If there is to be
    // none, the socket is deactivated and its next run removes it.
    if (m_stale || m_deactivated || m_manager->m_acceptMethod || !m_manager->QueryReconnect(this, force)) {
        m_deactivated = true;
        StsTaskSchedule(this, 0, false);
        return;
    }
    // The start is stored OR 1: within its own millisecond it may lie one
    // ahead, which counts as no time passed.
    int32_t since = static_cast<int32_t>(TimeGetMs() - m_connectStarted);
    if (since < 0)
        since = 0;
    const int32_t spacing = static_cast<int32_t>(StsSocketGetRetrySpacing());
    // Attempts start at least the spacing apart. With a spacing of 5000 and a start 1200 ms ago
    // the delay is 3800; after 5000 ms or more, or with no start recorded, it is 0.
    const int32_t delay = !m_connectStarted || since >= spacing ? 0 : spacing - since;
    StsTaskSchedule(this, delay, false);
}

bool CStsSocket::OnReceive(uint32_t bytes, const uint8_t* data, uint32_t* consumed) {
    IStsSocketNotify* notify;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        // Discarded data is reported as consumed, and true keeps the connection open while it
        // drains.
        if (m_dropIncoming || !m_notify) {
            *consumed = bytes;
            return true;
        }
        m_lastReceive = TimeGetMs() | 1;
        notify = m_notify;
    }
    *consumed = 0;
    const bool keep = notify->OnData(this, bytes, data, consumed);
    CCriticalSectionScope scope(m_manager->m_lock);
    // Only what the handler consumed counts as received.
    m_receive.window += *consumed;
    RollWindows();
    return keep;
}

void CStsSocket::OnSendQueueFull(bool full) {
    IStsSocketNotify* notify;
    {
        CCriticalSectionScope scope(m_manager->m_lock);
        // A repeated report changes nothing, so the global count moves once for each real change.
        if (m_sendQueueFull == full)
            return;
        m_sendQueueFull = full;
        notify = m_notify;
    }
    StsSocketCountQueueFull(full);
    if (notify)
        notify->OnSendQueueFull(this, full);
}

// Lets a socket take a more exact node for the address it already has. It returns false if the
// node does not fit or another live socket already has it.
bool CStsSocket::Retarget(const StsNode& node) {
    CCriticalSectionScope scope(m_manager->m_lock);
    if (std::memcmp(&node.address, &m_target.address, sizeof node.address))
        return false;
    for (unsigned i = 0; i < STS_NODE_NUMBERS; ++i) {
        // A number already known must match, while a 0 may be filled in: 7 has to stay 7, but 0
        // can become 3.
        if (m_target.number[i] && m_target.number[i] != node.number[i])
            return false;
    }
    if (CStsSocket* other = m_manager->FindLive(node)) {
        if (other != this) {
            // The other socket keeps the node and this one goes. Deactivate enters the lock
            // already held here, so the lock has to allow nested entry by its owner.
            Deactivate();
            return false;
        }
        return true;
    }
    // The table is keyed by the target, so the socket must leave it before the target changes.
    // Otherwise it would sit under the old key and could not be found or removed.
    m_manager->m_connsByAddress.Remove(this);
    m_target = node;
    m_manager->m_connsByAddress.Add(this);
    return true;
}

void CStsSocket::GetInfo(StsSocketInfo* info) {
    *info = StsSocketInfo();
    StrCopy(info->managerName, m_manager->GetName(), STS_MGR_NAME_CHARS);
    CCriticalSectionScope scope(m_manager->m_lock);
    info->listening = m_manager->m_acceptMethod != nullptr;
    // Several of these can hold at once and the first match is reported: a connected socket that
    // is closing shows as closing, and a deactivated one as deactivated whatever else is set.
    if (m_deactivated)
        info->state = STS_SOCKET_STATE_DEACTIVATED;
    else if (m_stale)
        info->state = STS_SOCKET_STATE_STALE;
    else if (m_closing)
        info->state = STS_SOCKET_STATE_CLOSING;
    else if (m_needContinue)
        info->state = STS_SOCKET_STATE_NEED_CONTINUE;
    else if (m_conn)
        info->state = STS_SOCKET_STATE_CONNECTED;
    else
        info->state = STS_SOCKET_STATE_NOT_CONNECTED;
    info->windowStart = m_windowStart;
    info->lastReceive = m_lastReceive;
    info->connectedAt = m_connectedAt;
    info->receive = m_receive;
    info->send = m_send;
}

// The socket's task, returning the delay in ms until its next run or STS_TASK_NEVER if something
// else will schedule it. An outgoing socket sends keep-alives or starts a connect, an accepted one
// is checked for idleness, and a deactivated one is removed once its connection and connect are
// gone.
int32_t CStsSocket::Run() {
    // The manager outlives this run even when the socket goes in it.
    const CStsSocketMgr::CHold manager(m_manager);
    CCriticalSectionScope scope(manager->m_lock);
    const uint32_t now = TimeGetMs();
    if (!m_deactivated && !manager->m_acceptMethod) {
        if (m_conn) {
            if (m_closing)
                return STS_TASK_NEVER;
            IStsSocketNotify* notify = m_notify;
            // Keeps the socket alive while the lock is open for the handler, which may drop other
            // references to it.
            const TRef<CStsSocket> self(this);
            {
                CCriticalSectionUnscope unscope(manager->m_lock);
                if (notify)
                    notify->OnKeepAlive(this);
            }
            return static_cast<int32_t>(manager->m_checkInterval);
        }
        // The connect callbacks or Continue will schedule the task, so a second connect must not
        // start here.
        if (m_connectId || m_needContinue)
            return STS_TASK_NEVER;
        // OR 1 keeps the start from being 0, which stands for no start to wait for.
        m_connectStarted = now | 1;
        m_needContinue = true;
        IStsSocketNotify* notify = m_notify;
        const TRef<CStsSocket> self(this);
        {
            CCriticalSectionUnscope unscope(manager->m_lock);
            notify->OnConnectNeeded(this);
        }
        ASSERTMSG(!m_needContinue, "!m_needContinue");
        return STS_TASK_NEVER;
    }
    if (!m_deactivated) {
        // An accepted connection: the idle check.
        const int32_t sinceReceive = static_cast<int32_t>(m_lastReceive + manager->m_idleTimeout - now);
        if (sinceReceive > 0)
            return sinceReceive;
        // With this flag a recent send also keeps the connection, so both directions must have
        // been quiet for the whole timeout.
        if (manager->m_creationFlags & STS_MGR_FLAG_IDLE_SENDS) {
            const int32_t sinceSend = static_cast<int32_t>(m_lastSend + manager->m_idleTimeout - now);
            if (sinceSend > 0)
                return sinceSend;
        }
        // The connection stays, and the check is repeated after a full timeout in case the option
        // has changed.
        if (manager->m_optionFlags & STS_MGR_OPTION_DISABLE_IDLE_DISCONNECT)
            return static_cast<int32_t>(manager->m_idleTimeout);
        StsSocketCountIdleDisconnect();
        DisconnectNow();
        // Set after the disconnect has been requested. While the connection still exists the run
        // ends below, and OnDisconnected schedules the one that removes the socket.
        m_deactivated = true;
    }
    // Their callbacks come back here once they are gone.
    if (m_conn || m_connectId)
        return STS_TASK_NEVER;
    // Taking the notify makes the removal happen once: a later run finds null and stops.
    IStsSocketNotify* notify = std::exchange(m_notify, nullptr);
    if (!notify)
        return STS_TASK_NEVER;
    // Out of the table but still counted: the manager may not be destroyed
    // while its owner's notify is being called.
    manager->m_connsByAddress.Remove(this);
    ++manager->m_socketsGoing;
    {
        CCriticalSectionUnscope unscope(manager->m_lock);
        notify->OnSocketGone(this);
        // The manager's reference: the socket may go here.
        Release();
    }
    // Goes through the local hold and not through the member, because the socket may no longer
    // exist after the Release above.
    --manager->m_socketsGoing;
    return STS_TASK_NEVER;
}
