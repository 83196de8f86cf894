// The network client's base: start and stop, connection records on the
// socket threads, and the server connections on the client context thread
// that the socket events reach as network events.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Engine/Event/Evt.h"
#include "Services/ClientErrorCli/ClientErrorCli.h"
#include "Services/DnsName/DnsName.h"
#include "Services/IoAddress/IoAddress.h"
#include "Services/Msg/MsgChannel.h"
#include "Vara/Net/NetInt.h"

namespace {

// Retries after the first attempt, so a game server is tried up to three times before the failure
// is reported.
constexpr uint32_t GAME_CONNECT_RETRIES = 2;

// One live server connection, on the client context thread.
struct GcServerConn {
    // The record's id, which is also the key in s_serverConns and the connection number in the
    // network events.
    uint32_t id;
    // Not counted separately: the record holds the socket reference, so this pointer is good only
    // while the record is held.
    IoSocket* socket;
    // Held through the reference that OnConnected counted and ConnRemove gives back.
    GcConnRecord* record;
    // Belongs to proc, which gets its address on every call and can keep its own per-connection
    // state there.
    void* slot = nullptr;
    GcNotifyProc proc;
};

// Touched without a lock, so it may be used only on the client context thread.
constinit TDictionary<uint32_t, GcServerConn*>* s_serverConns = nullptr;

TDictionary<uint32_t, GcServerConn*>& ServerConns() {
    if (!s_serverConns)
        s_serverConns = MemNew<TDictionary<uint32_t, GcServerConn*>>(MemCategoryGetVara());
    return *s_serverConns;
}

// Chooses the handler that receives a connection's notifications. A new protocol needs a case
// here, because callers call the result without testing it.
GcNotifyProc ProcOf(uint32_t protocol) {
    switch (protocol) {
        case MSG_PROTOCOL_GAME:
            return &GcVaraCmdNotifyProc;
        case MSG_PROTOCOL_LOGIN:
            return &GcAuthCmdNotifyProc;
        default:
            ASSERT_NO_VALID_CASE(protocol);
            return nullptr;
    }
}

// The caller holds net.lock. Ids still in use are skipped, so after the counter wraps a long-lived
// connection keeps its id to itself.
uint32_t NextRecordId() {
    NetState& net = Net();
    for (;;) {
        uint32_t id = ++net.lastRecordId;
        // 0xFFFFFFFF + 1 wraps to 0, which becomes 1. Zero stays free because failed connects are
        // posted with connection number 0.
        if (!id)
            id = net.lastRecordId = 1;
        if (!net.records.Get(id))
            return id;
    }
}

// The record travels as the user pointer and comes back in GcPortalSocketNotify, so it must stay
// alive until the attempt ends. connectId is what GcConnCancel uses to stop the attempt.
bool StartConnect(GcConnRecord* record) {
    return IoSocketConnect(&record->connectId, record->address, &GcPortalSocketNotify, record,
                           record->connectData.Data(), record->connectData.Count());
}

// Runs under net.lock. A retry reuses the record and its reference; otherwise the failure is
// posted and the attempt's reference is released.
void OnConnectFailed(GcConnRecord* record) {
    NetState& net = Net();
    if (record == net.authAttempt)
        net.authAttempt = nullptr;
    // The attempt is over, so GcConnCancel must not find its old id; a retry stores a new one.
    record->connectId = 0;
    // With retries at 2, the first failure leaves 1, the second leaves 0 and the third is
    // reported. Once shutdown has cleared the target, nothing is retried or posted.
    if (net.target && record->retries) {
        --record->retries;
        LogPrintfA(LOG_ERROR, "Retrying server connection");
        if (StartConnect(record))
            return;
    }
    // Posted before the release below, which may delete the record that the protocol is read from.
    if (net.target)
        GcPostNetEvent(NET_EVENT_CONNECT_FAILED, 0, &record->protocol, sizeof record->protocol);
    GcConnReleaseRecord(record);
    net.lastAddress = NetAddress();
}

// Runs under net.lock and hands the link to the context thread through NET_EVENT_CONNECTED. It
// returns false when the link cannot be used, either for want of a seed or because no context
// takes the event.
bool OnConnected(IoSocket* socket, GcConnRecord* record) {
    NetState& net = Net();
    record->connectId = 0;
    // The record's own socket reference, released when GcConnReleaseRecord drops the last
    // reference to the record.
    IoSocketAddRef(socket);
    record->socket = socket;
    // Later data and disconnect notifications find the record through this pointer.
    IoSocketSetUser(socket, record);
    GcConnectRecord connect = {};
    connect.socket = socket;
    connect.record = record;
    connect.address = record->address;
    connect.protocol = record->protocol;
    connect.recordId = record->id;
    // A link that cannot get its secret seed is not used.
    if (!RandomBytes(sizeof connect.clientSeed, connect.clientSeed))
        return false;
    net.lastAddress = record->address;
    if (!net.target || !GcPostNetEvent(NET_EVENT_CONNECTED, record->id, &connect, sizeof connect))
        return false;
    // Counted after the post succeeded, yet not too late: the context thread needs net.lock, still
    // held here, before ConnRemove can release this reference.
    ++record->refs;  // the server connection's
    // Marks the reference as outstanding, so that shutdown can give it back if the connected event
    // is never handled.
    record->serverHeld = true;
    return true;
}

// Releases the reference the record was created with. If a server connection holds a second one,
// record and socket live on until ConnRemove, so events queued before the close can still use
// them.
void OnClosed(IoSocket* socket) {
    NetState& net = Net();
    auto* record = static_cast<GcConnRecord*>(IoSocketGetUser(socket));
    char text[IO_ADDRESS_FORMAT_CHARS];
    LogPrintfA(LOG_DEBUG, "Disconnected from server %s", IoAddressFormat(record->address, text));
    if (record == net.authAttempt)
        net.authAttempt = nullptr;
    if (net.target)
        GcPostNetEvent(NET_EVENT_CLOSED, record->id, nullptr, 0);
    GcConnReleaseRecord(record);
}

// Returns null for an id that is not in the table, such as one whose connection was already
// removed; the event handler then ignores the event.
GcServerConn* FindConn(uint32_t id) {
    GcServerConn** conn = ServerConns().Get(id);
    return conn ? *conn : nullptr;
}

// Takes over the reference that OnConnected counted, and enters the connection in the table before
// its handler first runs.
void ConnAdd(const GcConnectRecord& connect) {
    GcServerConn* conn = MemNew<GcServerConn>(MemCategoryGetVara());
    conn->id = connect.recordId;
    conn->socket = connect.socket;
    conn->record = connect.record;
    conn->proc = ProcOf(connect.protocol);
    ServerConns().Add(conn->id, conn);
    // A handler that refuses only gets the socket closed. The entry stays until the close comes
    // back as NET_EVENT_CLOSED and then NET_EVENT_REMOVE, or until shutdown removes it.
    if (!conn->proc(GC_NOTIFY_CONNECTED, conn->socket, sizeof connect, &connect, &conn->slot))
        IoSocketClose(conn->socket);
}

void ConnRemove(uint32_t id) {
    GcServerConn* conn = FindConn(id);
    if (!conn)
        return;
    // The handler is told first, while the socket is still held and the slot still exists.
    conn->proc(GC_NOTIFY_REMOVED, conn->socket, 0, nullptr, &conn->slot);
    {
        CCriticalSectionScope scope(Net().lock);
        // Cleared in the same locked step as the release, so shutdown cannot release this
        // reference a second time.
        conn->record->serverHeld = false;
        GcConnReleaseRecord(conn->record);
    }
    ServerConns().Remove(id);
    MemDelete(conn);
}

void RemoveAllConns() {
    // Ids are gathered first because ConnRemove takes entries out of the table being walked.
    TArray<uint32_t> ids;
    auto& conns = ServerConns();
    for (unsigned i = 0; i < conns.Capacity(); ++i) {
        if (conns.IsUsed(i))
            ids.Add(conns.At(i).key);
    }
    for (uint32_t id : ids)
        ConnRemove(id);
}

void CloseAllConns() {
    auto& conns = ServerConns();
    for (unsigned i = 0; i < conns.Capacity(); ++i) {
        if (conns.IsUsed(i))
            IoSocketClose(conns.At(i).value->socket);
    }
}

}  // namespace

NetState& Net() {
    // Created on the first call and held by pointer, so no static destructor runs on it at program
    // exit while other threads may still use it.
    static NetState* state = MemNew<NetState>(MemCategoryGetVara());
    return *state;
}

// Takes net.lock itself and returns a record with one reference, which passes to the connect
// attempt or is released by the caller if that cannot start.
GcConnRecord* GcConnCreateRecord(uint32_t protocol) {
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    GcConnRecord* record = MemNew<GcConnRecord>(MemCategoryGetVara());
    record->id = NextRecordId();
    record->protocol = protocol;
    net.records.Add(record->id, record);
    net.liveRecords.fetch_add(1, std::memory_order_acq_rel);
    return record;
}

// The caller holds net.lock, which guards both the count and the table. The last release removes
// the record from the table before deleting it, so no lookup can return a dead one.
void GcConnReleaseRecord(GcConnRecord* record) {
    NetState& net = Net();
    ASSERT(record->refs);
    if (--record->refs)
        return;
    net.records.Remove(record->id);
    if (record->socket)
        IoSocketRelease(record->socket);
    MemDelete(record);
    // Counted down last: shutdown waits for 0 and must not go on while a record is still being
    // torn down.
    net.liveRecords.fetch_sub(1, std::memory_order_acq_rel);
}

// The caller holds net.lock. Records are only closed or cancelled here, not released; their
// references go when the socket notifications arrive.
void GcConnCancel(uint32_t protocol) {
    NetState& net = Net();
    // Collected first, so the table is not being walked while connections are closed or cancelled.
    TArray<GcConnRecord*> records;
    for (unsigned i = 0; i < net.records.Capacity(); ++i) {
        if (net.records.IsUsed(i) && net.records.At(i).value->protocol == protocol)
            records.Add(net.records.At(i).value);
    }
    for (GcConnRecord* record : records) {
        // A socket means the link is up, while a connectId alone means it is still being
        // attempted. A record with neither is left alone.
        if (record->socket) {
            if (protocol == MSG_PROTOCOL_LOGIN)
                LogPrintfA(LOG_DEBUG, "Drop auth connection");
            IoSocketClose(record->socket);
        } else if (record->connectId) {
            if (protocol == MSG_PROTOCOL_LOGIN)
                LogPrintfA(LOG_DEBUG, "Cancel auth connection");
            IoSocketCancel(&GcPortalSocketNotify, record->connectId);
        }
    }
}

void GcConnCancelAll() {
    GcConnCancel(MSG_PROTOCOL_GAME);
    GcConnCancel(MSG_PROTOCOL_LOGIN);
}

// Returns 1 only when the context is quitting. A connect that cannot start still returns 0 and is
// reported through NET_EVENT_CONNECT_FAILED, so callers have one place to handle failure.
int GcConnConnectVaraServer(uint32_t protocol, const NetAddress& address, const uint8_t* connectData,
                            uint32_t connectBytes) {
    if (EvtContextGetFlags(EvtContextGet()) & EVT_CONTEXT_QUITTING)
        return 1;
    NetState& net = Net();
    GcConnRecord* record = GcConnCreateRecord(protocol);
    // Held until the attempt has started, so a notification on a socket thread waits until the
    // record is completely filled in.
    CCriticalSectionScope scope(net.lock);
    record->datacenter = NET_DATACENTER_NONE;
    record->retries = GAME_CONNECT_RETRIES;
    record->address = address;
    // The client's port setting replaces whatever port the address carried.
    IoAddressSetPort(static_cast<uint16_t>(net.serverPort), &record->address);
    record->connectData.Assign(connectData, connectBytes);
    if (!StartConnect(record)) {
        GcPostNetEvent(NET_EVENT_CONNECT_FAILED, 0, &record->protocol, sizeof record->protocol);
        GcConnReleaseRecord(record);
    }
    return 0;
}

// Returns false when no context is set, which is the case before init and after shutdown clears
// it. The socket notifications pass that on as a refusal.
bool GcPostNetEvent(uint32_t subType, uint32_t param, const void* data, uint32_t bytes) {
    EvtContext* target = Net().target;
    return target && EvtPostNetEvent(target, param, subType, data, bytes);
}

// Entry point for the socket threads. net.lock serialises them with each other and with shutdown,
// and the work itself is passed on as network events.
bool GcPortalSocketNotify(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void*) {
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    switch (code) {
        case IO_SOCKET_CONNECT_FAILED:
            OnConnectFailed(static_cast<GcConnRecord*>(data->user));
            return false;
        case IO_SOCKET_CONNECTED:
            return OnConnected(socket, static_cast<GcConnRecord*>(data->user));
        case IO_SOCKET_DISCONNECTED:
            OnClosed(socket);
            return false;
        case IO_SOCKET_DATA: {
            // Takes all the bytes at once, so a message split across two reads has to be put
            // together by the connection's handler.
            data->consumed = data->bytes;
            auto* record = static_cast<GcConnRecord*>(IoSocketGetUser(socket));
            return net.target && GcPostNetEvent(NET_EVENT_DATA, record->id, data->data, data->bytes);
        }
        default:
            return false;
    }
}

// Runs on the context thread and routes each event to its connection's handler or to the account
// login. Header and payload are copied into locals, so the event data needs no particular
// alignment.
void GcSrvOnNetEvent(EvtArgs& args, const void* data) {
    EventNet net;
    std::memcpy(&net, data, sizeof net);
    const uint8_t* payload = static_cast<const uint8_t*>(data) + sizeof net;
    switch (net.subType) {
        case NET_EVENT_CONNECT_FAILED: {
            uint32_t protocol;
            std::memcpy(&protocol, payload, sizeof protocol);
            // No connection exists for a failed attempt, so the handler gets a temporary slot;
            // anything stored there is lost.
            void* slot = nullptr;
            ProcOf(protocol)(GC_NOTIFY_CONNECT_FAILED, nullptr, 0, nullptr, &slot);
            break;
        }
        case NET_EVENT_CONNECTED: {
            GcConnectRecord connect;
            std::memcpy(&connect, payload, sizeof connect);
            ConnAdd(connect);
            break;
        }
        case NET_EVENT_CLOSED:
            if (GcServerConn* conn = FindConn(net.connection)) {
                conn->proc(GC_NOTIFY_LOST, conn->socket, 0, nullptr, &conn->slot);
                // Removed after every event queued behind the close, data included.
                EvtPostNetEvent(EvtContextGet(), net.connection, NET_EVENT_REMOVE, nullptr, 0);
            }
            break;
        case NET_EVENT_REMOVE:
            ConnRemove(net.connection);
            break;
        case NET_EVENT_DATA:
            if (GcServerConn* conn = FindConn(net.connection)) {
                // A handler that rejects the data gets its socket closed; removal then follows the
                // normal close path.
                if (!conn->proc(GC_NOTIFY_DATA, conn->socket, net.dataBytes, payload, &conn->slot))
                    IoSocketClose(conn->socket);
            }
            break;
        // Carries no work of its own, but must be handled here so that it reaches GcTransPump
        // below.
        case NET_EVENT_AUTH_LOOKUP_DONE:
            break;
        case NET_EVENT_PORTAL_LOGIN: {
            NetPortalLoginResult result;
            std::memcpy(&result, payload, sizeof result);
            GcAccountLoginCreate(result);
            break;
        }
        default:
            // Other sub-types are left unstopped and do not pump the transactions.
            return;
    }
    *args.stop = 1;
    // Lets the transactions advance on whatever the event just changed.
    GcTransPump();
}

void NetVaraClientStartup() {
    GcAuthRegisterTable();
    GcVaraRegisterTable();
}

void NetVaraClientConfigure(const NetVaraClientSettings& settings) {
    // Copies the struct but not the block that keyParams points to.
    Net().settings = settings;
    if (settings.keyParams)
        MsgSetKeyParams(settings.keyParamBytes, settings.keyParams);
    // Shown network errors are reported to the error-report service of the
    // platform's domain.
    char16_t host[CLIENT_ERROR_HOST_CHARS];
    DnsNameBuild(1, u"clienterror", 0, settings.programId, CLIENT_ERROR_HOST_CHARS, host);
    ClientErrorSetReportHost(host, CLIENT_ERROR_DEFAULT_PORT);
}

// The calling thread's event context becomes the target of the network events, so this must run on
// the thread that is to handle them.
void NetVaraClientInit(uint32_t port, const char*) {
    NetState& net = Net();
    ASSERT(!net.initialized);
    net.initialized = true;
    net.queue = MsgQueueCreate(0);
    GcAccountReset();
    net.started.fetch_add(1, std::memory_order_acq_rel);
    {
        CCriticalSectionScope scope(net.lock);
        // From here on GcPostNetEvent delivers; the lock is needed because socket threads read the
        // target.
        net.target = EvtContextGet();
        net.serverPort = port ? port : NET_DEFAULT_PORT;
        uint32_t seed = 0;
        RandomDword(&seed);
        net.random.Seed(seed);
        net.datacenter = NET_DATACENTER_NONE;
    }
    EvtRegisterHandler(EVENT_NET, &GcSrvOnNetEvent, 0);
}

// Stops in stages: transactions first, then the connections, then a wait for the socket threads,
// and only then the handler, channels and queue. A call without a preceding init does nothing.
void NetVaraClientShutdown() {
    NetState& net = Net();
    if (!net.initialized)
        return;
    GcAuthShutdown();
    GcTransDestroyAll();
    // The account goes with the client: a later start logs in as a fresh
    // one, with no character name and no content key left in memory.
    GcAccountClear();
    GcAccountClearCharacters();
    // Messages still queued are flushed before their sockets are closed.
    MsgQueueFlush(net.queue);
    CloseAllConns();
    IoSocketCancel(&GcPortalSocketNotify, 0);
    GcConnCancelLookups();
    {
        CCriticalSectionScope scope(net.lock);
        // Cleared before the cancelling, so the failures it causes are neither retried nor posted.
        net.target = nullptr;
        GcConnCancelAll();
    }
    // Outside the locked block, because ConnRemove calls the handlers without the lock and takes
    // it only for the release.
    RemoveAllConns();
    {
        // Links whose connected event was still queued: nothing will take
        // them over now.
        CCriticalSectionScope scope(net.lock);
        // Gathered first, since a release can remove the record from the table.
        TArray<GcConnRecord*> held;
        for (unsigned i = 0; i < net.records.Capacity(); ++i) {
            if (net.records.IsUsed(i) && net.records.At(i).value->serverHeld)
                held.Add(net.records.At(i).value);
        }
        for (GcConnRecord* record : held) {
            record->serverHeld = false;
            IoSocketClose(record->socket);
            // Gives back only the server connection's reference; the other one goes with the
            // socket's disconnect notification.
            GcConnReleaseRecord(record);
        }
    }
    // Records go when their sockets' last notifications have run.
    while (net.liveRecords.load(std::memory_order_acquire) > 0)
        ThreadSleep(10);
    EvtUnregisterHandler(EVENT_NET, &GcSrvOnNetEvent);
    MsgChannelUnregister(MSG_PROTOCOL_LOGIN, 0);
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
    GcVaraReset();
    net.started.fetch_sub(1, std::memory_order_acq_rel);
    MsgQueueDestroy(net.queue);
    // Makes a later NetVaraClientFlushSends do nothing instead of using a destroyed queue.
    net.queue = nullptr;
    net.initialized = false;
}

void NetVaraClientFlushSends() {
    if (Net().queue)
        MsgQueueFlush(Net().queue);
}
