// Socket records over TolmSocket: connects, the pending-connect list,
// cancellation and accept handlers.

#include "Services/IoSocket/IoSocket.h"

#include <atomic>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/TolmSocket/TolmSocket.h"

// Joins callers that use a plain callback to TolmSocket's notification interface. A record is made
// by IoSocketConnect or by an accept handler, and it turns each socket event into a call of its
// proc. Connects stay in s_pending until they succeed, fail or are cancelled. The record is
// reference counted; the reference it starts with is dropped by OnConnectFailed or OnDisconnect,
// so callers that keep it longer need IoSocketAddRef.
constexpr unsigned IO_SOCKET_USER_AREA_BYTES = 64;

struct IoSocket final : public ITolmSocketNotify {
    IoSocket(IoSocketNotifyProc notifyProc, void* userObject) : proc(notifyProc), user(userObject) {}

    bool OnConnect(ITolmSocket* tolm, const TolmConnectInfo& info) override;
    void OnConnectFailed(const TolmConnectInfo& info) override;
    bool OnAccept(ITolmSocket*, const TolmAcceptInfo&) override { return false; }
    void OnDisconnect(ITolmSocket* tolm) override;
    bool OnRead(ITolmSocket* tolm, uint32_t bytes, const uint8_t* data, uint32_t* used) override;
    void OnSendQueue(ITolmSocket*, uint32_t) override {}

    TLink<IoSocket> link;  // in the pending-connect list while the connect runs
    // The first reference belongs to the connection itself, not to the caller.
    CRefCount refs{1};
    // Atomic, so that IoSocketClose and IoSocketIsConnected can read it on other threads than the
    // one that reports events.
    std::atomic<bool> connected{false};
    IoSocketNotifyProc proc;
    void* user;
    // Null until the connection stands. The record holds its own reference, which IoSocketRelease
    // gives back.
    ITolmSocket* socket = nullptr;
    // The lower layer's id for cancelling; callers see only connectId.
    uint32_t socketCancelId = 0;
    uint32_t connectId = 0;
    // Zeroed space for the callback's own data. It is passed with every notification and lives as
    // long as the record.
    alignas(16) uint8_t userArea[IO_SOCKET_USER_AREA_BYTES] = {};
};

namespace {

// Guards s_pending, and keeps a new record out of reach until IoSocketConnect has filled in its
// cancel id.
constinit CCriticalSection s_pendingLock;
// The link sits at a fixed place of the record, after its virtual table
// pointer: offsetof works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constinit TListDeclare<IoSocket, offsetof(IoSocket, link)> s_pending;
#pragma GCC diagnostic pop
constinit std::atomic<uint32_t> s_lastConnectId{0};

// Skips 0 when the counter wraps, since 0 means a failed connect in IoSocketConnect and every
// connect in IoSocketCancel. Only distinct numbers are needed, so relaxed order is enough.
uint32_t NextConnectId() {
    uint32_t id;
    do
        id = s_lastConnectId.fetch_add(1, std::memory_order_relaxed) + 1;
    while (!id);
    return id;
}

// Also called for records that are not in the list, such as accepted ones, so unlinking has to
// work on a link that is already free.
void LeavePending(IoSocket* record) {
    CCriticalSectionScope scope(s_pendingLock);
    record->link.Unlink();
}

}  // namespace

bool IoSocket::OnConnect(ITolmSocket* tolm, const TolmConnectInfo& info) {
    LeavePending(this);
    tolm->AddRef();
    socket = tolm;
    // The socket and the flag are set before the callback, which may therefore send or close right
    // away.
    connected.store(true, std::memory_order_release);
    IoSocketNotifyData data = {};
    data.user = user;
    data.connectId = connectId;
    data.remote = info.remote;
    data.local = info.local;
    return proc(this, IO_SOCKET_CONNECTED, &data, userArea);
}

void IoSocket::OnConnectFailed(const TolmConnectInfo& info) {
    LeavePending(this);
    IoSocketNotifyData data = {};
    data.user = user;
    data.connectId = connectId;
    data.remote = info.remote;
    // The callback gets no socket, only the connect id and its user area, and the record is
    // usually deleted by the release that follows.
    proc(nullptr, IO_SOCKET_CONNECT_FAILED, &data, userArea);
    IoSocketRelease(this);
}

void IoSocket::OnDisconnect(ITolmSocket*) {
    // Cleared before the callback, so an IoSocketClose from inside it does nothing. The release
    // below ends the connection's own reference.
    connected.store(false, std::memory_order_release);
    IoSocketNotifyData data = {};
    data.user = user;
    proc(this, IO_SOCKET_DISCONNECTED, &data, userArea);
    IoSocketRelease(this);
}

bool IoSocket::OnRead(ITolmSocket*, uint32_t bytes, const uint8_t* received, uint32_t* used) {
    IoSocketNotifyData data = {};
    data.user = user;
    data.data = received;
    data.bytes = bytes;
    const bool keep = proc(this, IO_SOCKET_DATA, &data, userArea);
    *used = data.consumed < bytes ? data.consumed : bytes;
    return keep;
}

bool IoSocketConnect(uint32_t* outConnectId, const NetAddress& remote, IoSocketNotifyProc proc, void* user,
                     const void* sendData, uint32_t sendBytes, const IoSocketConnectOptions* options) {
    ASSERT(outConnectId && proc);
    const IoSocketConnectOptions none = {};
    if (!options)
        options = &none;
    IoSocket* record = MemNew<IoSocket>(MemCategoryGetNetworking(), proc, user);
    record->connectId = NextConnectId();
    *outConnectId = record->connectId;
    // Held across the start of the connect. A completion on another thread waits in LeavePending,
    // and IoSocketCancel cannot meet the record before its cancel id is stored. The connect id was
    // handed out above, ahead of any notification.
    CCriticalSectionScope scope(s_pendingLock);
    s_pending.InsertTail(record);
    if (!TolmSocketConnect(&record->socketCancelId, remote, record, sendBytes, sendData, nullptr, 0,
                           options->timeoutMs, options->sendBufferBytes, options->receiveBufferBytes)) {
        // The start failed, so the record is deleted directly, without a notification from here;
        // the false result and the id 0 tell the caller.
        record->link.Unlink();
        MemDelete(record);
        *outConnectId = 0;
        return false;
    }
    return true;
}

void IoSocketCancel(IoSocketNotifyProc proc, uint32_t connectId) {
    CCriticalSectionScope scope(s_pendingLock);
    IoSocket* next;
    for (IoSocket* record = s_pending.Head(); record; record = next) {
        // Read before the record is unlinked, which would lose the way to the next one.
        next = s_pending.Next(record);
        if (record->proc != proc || (connectId && record->connectId != connectId))
            continue;
        // The record leaves the list so that a second cancel does not find it, but it is not
        // deleted here.
        record->link.Unlink();
        ASSERTMSG(record->socketCancelId, "m_socketCancelId");
        SocketCancelConnect(record->socketCancelId);
    }
}

void IoSocketAddRef(IoSocket* socket) { socket->refs.AddRef(); }

void IoSocketRelease(IoSocket* socket) {
    if (!socket->refs.Release(nullptr, "before"))
        return;
    // Done again at the last reference, so that the list cannot keep a deleted record.
    LeavePending(socket);
    if (socket->socket)
        socket->socket->Release();
    MemDelete(socket);
}

// Closing drops no reference. The record stays until OnDisconnect and any other holders have
// released it.
void IoSocketClose(IoSocket* socket, bool) {
    if (socket->socket && socket->connected.load(std::memory_order_acquire))
        socket->socket->Close();
}

void IoSocketSetNagle(IoSocket* socket, bool on) {
    if (socket->socket)
        socket->socket->SetNagle(on);
}

bool IoSocketSend(IoSocket* socket, const void* data, uint32_t bytes) {
    return socket->socket && socket->socket->Send(bytes, data);
}

void IoSocketSetFilter(IoSocket* socket, ITolmSocketFilter* filter) {
    // A filter can be set only once there is a socket, in or after the connected or accepted
    // notification.
    ASSERT(socket->socket);
    socket->socket->SetFilter(filter);
}

// Takes effect from the next notification, which reads the field anew.
void IoSocketSetUser(IoSocket* socket, void* user) { socket->user = user; }
void* IoSocketGetUser(IoSocket* socket) { return socket->user; }
void* IoSocketGetUserArea(IoSocket* socket) { return socket->userArea; }
bool IoSocketIsConnected(IoSocket* socket) { return socket->connected.load(std::memory_order_acquire); }

void CIoSocketAcceptList::Add(const IoSocketAcceptHandler& handler) {
    ASSERT(handler.proc);
    m_handlers.Add(handler);
}

// The first matching handler in the order of Add takes the socket, so narrow handlers must be
// added before wide ones. A buildId or programId of 0 in the handler matches any: connType 1,
// buildId 0, programId 5 takes every build of program 5 on type 1.
bool CIoSocketAcceptList::Accept(ITolmSocket* socket, uint32_t connType, uint32_t buildId, uint32_t programId,
                                 const NetAddress& remote, const NetAddress& local) {
    for (const IoSocketAcceptHandler& handler : m_handlers) {
        if (handler.connType != connType || (handler.buildId && handler.buildId != buildId) ||
            (handler.programId && handler.programId != programId))
            continue;
        IoSocket* record = MemNew<IoSocket>(MemCategoryGetNetworking(), handler.proc, handler.user);
        socket->AddRef();
        record->socket = socket;
        record->connected.store(true, std::memory_order_release);
        // The record becomes the socket's receiver before the callback runs, and by then it is
        // already marked as connected. Accepted records do not enter the pending list.
        socket->SetNotify(record);
        IoSocketNotifyData data = {};
        data.user = handler.user;
        data.remote = remote;
        data.local = local;
        data.connType = connType;
        // The callback's result is not used; the socket counts as accepted once a handler matched.
        handler.proc(record, IO_SOCKET_ACCEPTED, &data, record->userArea);
        return true;
    }
    LogPrintfA(LOG_DEBUG, "Socket OnSocketAccept can't find connType %u buildId %u programId %u", connType, buildId,
               programId);
    return false;
}
