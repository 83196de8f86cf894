// The login server connection: the server choice, the connection's set-up
// with its hello, the keep-alive, loss and the silent re-login.

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Event/Evt.h"
#include "Services/DnsName/DnsName.h"
#include "Services/IoAddress/IoAddress.h"
#include "Vara/Net/NetAuthMsg.h"
#include "Vara/Net/NetInt.h"

namespace {

// Set in ConnCreate and mirrored in s_pending. ClearPending takes it off when the connection
// becomes the active one, is lost or is destroyed.
constexpr uint32_t AUTH_FLAG_PENDING = 0x1;
constexpr uint32_t AUTH_FLAG_SYSINFO_SENT = 0x2;
// Decides what a loss means: ConnLost schedules a re-login just for a connection that still
// carries this bit.
constexpr uint32_t AUTH_FLAG_LOGGED_IN = 0x4;
constexpr uint32_t LANGUAGES = 6;
// One unit above 120.0 seconds.
constexpr float KEEPALIVE_SECONDS = 120.00001f;
constexpr int32_t RELOGIN_DELAY_MS = 2000;
constexpr unsigned HOST_CHARS = 256;
constexpr unsigned HELLO_NAME_CHARS = 32;

// One login connection, made by ConnCreate, kept in the socket's slot and in s_conns, and freed by
// ConnDestroy. Timers carry its id and not its pointer, so a timer that outlives the connection
// finds nothing instead of freed memory.
struct GcAuthConn {
    uint32_t id = 0;
    TLink<GcAuthConn> link;
    IoSocket* socket = nullptr;
    MsgConn* msgConn = nullptr;
    uint32_t session = 0;
    uint32_t flags = 0;
};

// Client context thread only.
constinit TListDeclare<GcAuthConn, offsetof(GcAuthConn, link)> s_conns;
// The connection that messages are sent on, null until a session message has arrived. It points
// into s_conns and owns nothing, so StopBeingActive must run before the object is freed.
constinit GcAuthConn* s_active = nullptr;
// The number of connections with AUTH_FLAG_PENDING set. Flag and count change together, in
// ConnCreate and ClearPending.
constinit uint32_t s_pending = 0;
// Kept apart from any connection so that the hello of a later one can repeat it. Zero means that
// the hello leaves the language out.
constinit uint32_t s_language = 0;

void OnAuthResolved(void* user, const char16_t* host, unsigned count, const NetAddress* addresses);

NetErrorInfo Err(uint16_t error, uint16_t module, uint16_t line) { return {error, NET_PRODUCT_CLIENT, module, line}; }

// Starts one name lookup per datacenter at a time, with a bit of lookupMask marking those under
// way. The bit number is the datacenter modulo 64, so 1 and 65 would share a bit. No lock is taken
// here, though OnAuthResolved changes the same mask under net.lock; GcAuthForgetActive holds that
// lock around the call that leads here.
void LookupAuth() {
    NetState& net = Net();
    const uint64_t bit = uint64_t{1} << (net.datacenter & 63);
    if (net.lookupMask & bit)
        return;
    net.lookupMask |= bit;
    char16_t host[HOST_CHARS];
    DnsNameBuild(0, u"Auth", net.datacenter, net.settings.programId, HOST_CHARS, host);
    // Counted before the lookup starts, because OnAuthResolved takes the count back and may run
    // before IoAddressLookup returns.
    net.liveRecords.fetch_add(1, std::memory_order_acq_rel);
    // The datacenter number itself travels as the user pointer, so the answer can be matched
    // without an allocation.
    IoAddressLookup(nullptr, &OnAuthResolved, host, static_cast<uint16_t>(net.serverPort),
                    reinterpret_cast<void*>(static_cast<uintptr_t>(net.datacenter)));
}

// Stores the answer and goes straight on to connect. The selection may have moved on since the
// lookup began: an answer for another datacenter, or one that comes with no target set, just
// clears its bit. An empty answer leaves no addresses, so GcConnConnectAuth returns at once, while
// the event is still posted and the status becomes error 26.
void OnAuthResolved(void* user, const char16_t*, unsigned count, const NetAddress* addresses) {
    NetState& net = Net();
    const auto datacenter = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user));
    {
        CCriticalSectionScope scope(net.lock);
        net.lookupMask &= ~(uint64_t{1} << (datacenter & 63));
        if (datacenter == net.datacenter && net.target) {
            net.addresses.Assign(addresses, count);
            GcConnConnectAuth();
            GcPostNetEvent(NET_EVENT_AUTH_LOOKUP_DONE, 0, nullptr, 0);
        }
    }
    // The last touch of the shared state, made after the lock's scope has closed.
    net.liveRecords.fetch_sub(1, std::memory_order_acq_rel);
}

// Explains why there is no connection, most hopeful case first: a lookup or attempt under way is
// pending, an empty address list is 26, and addresses with no attempt running are 58.
NetErrorInfo GetAuthServerStatus() {
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    if (net.lookupMask || net.authAttempt)
        return Err(NET_PENDING, NET_MODULE_SERVER_CHOICE, 533);
    if (!net.addresses.Count())
        return Err(26, NET_MODULE_SERVER_CHOICE, 537);
    return Err(58, NET_MODULE_SERVER_CHOICE, 535);
}

// Null when the id's connection has been destroyed, which a late timer must expect.
GcAuthConn* FindConn(uint32_t id) {
    for (GcAuthConn* conn = s_conns.Head(); conn; conn = s_conns.Next(conn)) {
        if (conn->id == id)
            return conn;
    }
    return nullptr;
}

void KeepAlive(GcAuthConn* conn);

// Goes on just while the timer's connection is still the active one. Otherwise nothing is sent and
// no new timer is set, which ends the chain.
void OnKeepAliveTimer(EvtArgs&, const void* data) {
    EventTimer timer;
    std::memcpy(&timer, data, sizeof timer);
    GcAuthConn* conn = FindConn(timer.param);
    if (conn && conn == s_active)
        KeepAlive(conn);
}

// Sends one message and sets the timer for the next, so a single call starts the whole chain.
// StopBeingActive removes the timer by the same function and id; both must match what is passed
// here.
void KeepAlive(GcAuthConn* conn) {
    // Setting the lowest bit keeps the value from being zero: a time of 0 is sent as 1, 5000 as
    // 5001, and 5001 stays as it is.
    const GcAuthMsgValue msg = {AUTH_CLI_KEEPALIVE, TimeGetMs() | 1};
    MsgConnSend(conn->msgConn, sizeof msg, &msg);
    EvtAddTimer(&OnKeepAliveTimer, conn->id, KEEPALIVE_SECONDS);
}

// Runs once, then calls the portal's re-login hook. The timer pointer is taken out of net under
// the lock, so either this function or GcAuthShutdown gets to destroy it, not both; null here
// means that shutdown was first.
int32_t OnReloginTimer(void*) {
    NetState& net = Net();
    IoTimer* timer;
    void (*relogin)(uint32_t, bool, uint64_t, uint64_t, uint32_t);
    {
        CCriticalSectionScope scope(net.lock);
        timer = net.reloginTimer;
        net.reloginTimer = nullptr;
        // The target is checked again because it may have been cleared during the delay.
        relogin = net.target ? net.settings.hooks.portalRelogin : nullptr;
    }
    if (!timer)
        return IO_TIMER_NEVER;
    IoTimerDestroyEx(timer, nullptr);
    // Called with the lock released, so the hook is free to enter code that takes it.
    if (relogin)
        relogin(0, true, 0, 0, 0);
    return IO_TIMER_NEVER;
}

// Takes the role away without closing the socket or freeing the connection. For a connection that
// isn't active it does nothing, so callers needn't check.
void StopBeingActive(GcAuthConn* conn) {
    if (conn != s_active)
        return;
    s_active = nullptr;
    EvtRemoveTimer(&OnKeepAliveTimer, conn->id);
}

// Testing the flag first lets it be called repeatedly: a connection that is lost and later removed
// lowers the count once.
void ClearPending(GcAuthConn* conn) {
    if (conn->flags & AUTH_FLAG_PENDING) {
        conn->flags &= ~AUTH_FLAG_PENDING;
        --s_pending;
    }
}

// Common end for a reported loss, a failed dispatch and the final removal. The logged-in flag is
// cleared before the re-login is considered, so a second report for the same connection stops at
// the first test. GcAuthSendLogout clears that flag too, and so a loss after a chosen logout
// brings no re-login.
void ConnLost(GcAuthConn* conn, bool relogin) {
    ClearPending(conn);
    StopBeingActive(conn);
    if (!(conn->flags & AUTH_FLAG_LOGGED_IN))
        return;
    conn->flags &= ~AUTH_FLAG_LOGGED_IN;
    if (!relogin)
        return;
    LogPrintfA(LOG_DEBUG, "Login server connection lost");
    GcAccountClearIds();
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    // However often the loss is reported, one re-login is scheduled.
    if (!net.reloginTimer && net.target)
        IoTimerCreate(&net.reloginTimer, &OnReloginTimer, RELOGIN_DELAY_MS, "Relogin", nullptr);
}

// Sends the hello once the connection's encryption is set up, then tunes the connection. The
// dispatch value has to hold the GcAuthConn that ConnData put there.
MsgResult AuthSrvEncryptCallback(MsgDispatchValue* value, const NetErrorInfo* status) {
    if (status->error)
        return MsgResult::Fail("AuthSrvEncryptCallback", "Gc::AuthSrvEncryptCallback", __FILE__, 292);
    auto* conn = static_cast<GcAuthConn*>(*value);
    // Zeroed, so a query that writes nothing leaves an empty name. The 32 characters match the
    // string limit in the definition of message 2.
    char16_t userName[HELLO_NAME_CHARS] = {};
    char16_t computerName[HELLO_NAME_CHARS] = {};
    EnvGetUserName(HELLO_NAME_CHARS, userName);
    EnvGetComputerName(HELLO_NAME_CHARS, computerName);
    const GcAuthMsgNames names = {AUTH_CLI_HELLO_NAMES, userName, computerName};
    MsgConnSend(conn->msgConn, sizeof names, &names);
    const GcAuthMsgBuild build = {AUTH_CLI_HELLO_BUILD, Net().settings.buildId, GcMachineId()};
    MsgConnSend(conn->msgConn, sizeof build, &build);
    if (s_language) {
        const GcAuthMsgValue language = {AUTH_CLI_LANGUAGE, s_language};
        MsgConnSend(conn->msgConn, sizeof language, &language);
    }
    // Whatever is left of the hello goes out before the connection's sending settings change.
    MsgConnFlushIfPending(conn->msgConn);
    MsgConnSetNagle(conn->msgConn, false);
    MsgConnSetQueue(conn->msgConn, Net().queue);
    MsgConnSetSendWindow(conn->msgConn, 3000, 12);
    return MsgResult::Ok();
}

// Returns false to refuse the socket and then leaves the slot unwritten, which is why
// GcAuthCmdNotifyProc tests for a null connection. Just an active connection blocks a new one;
// while others are merely pending, the first to receive its session wins.
bool ConnCreate(IoSocket* socket, const GcConnectRecord& connect, void** slot) {
    char text[IO_ADDRESS_FORMAT_CHARS];
    LogPrintfA(LOG_DEBUG, "Connected to auth server %s", IoAddressFormat(connect.address, text));
    if (s_active) {
        LogPrintfA(LOG_DEBUG, "Discarding auth connection, already have one active!");
        return false;
    }
    uint32_t paramBytes = 0;
    const uint8_t* params = MsgGetKeyParams(&paramBytes);
    GcAuthConn* conn = MemNew<GcAuthConn>(MemCategoryGetVara());
    conn->id = connect.recordId;
    conn->socket = socket;
    conn->msgConn = MsgConnCreate(socket, MSG_PROTOCOL_LOGIN, &AuthSrvEncryptCallback, paramBytes, params,
                                  sizeof connect.clientSeed, connect.clientSeed);
    // The connection is neither linked nor counted yet, so deleting it undoes everything done so
    // far.
    if (!conn->msgConn) {
        MemDelete(conn);
        return false;
    }
    s_conns.InsertTail(conn);
    ++s_pending;
    conn->flags |= AUTH_FLAG_PENDING;
    *slot = conn;
    return true;
}

// Hands the connection to the message handlers through the dispatch value. A failed dispatch
// counts as a loss, but the object stays until GC_NOTIFY_REMOVED arrives.
bool ConnData(GcAuthConn* conn, uint32_t bytes, const void* data) {
    MsgDispatchValue value = conn;
    const MsgResult result = MsgConnDispatch(conn->msgConn, data, bytes, &value);
    if (result.IsSuccess())
        return true;
    ConnLost(conn, true);
    return false;
}

// The loss comes first, because it clears s_active and the keep-alive timer while the object still
// exists. It asks for no re-login, since removal also ends connections that weren't lost.
void ConnDestroy(GcAuthConn* conn) {
    ConnLost(conn, false);
    MsgConnDestroy(conn->msgConn, false, 0);
    conn->link.Unlink();
    MemDelete(conn);
}

}  // namespace

bool GcAuthCmdNotifyProc(unsigned code, IoSocket* socket, uint32_t bytes, const void* data, void** slot) {
    LogPrintfA(LOG_DEBUG, "%s: code %u", "Gc::GcAuthCmdNotifyProc", code);
    auto* conn = static_cast<GcAuthConn*>(*slot);
    switch (code) {
        case GC_NOTIFY_CONNECT_FAILED:
            LogPrintfA(LOG_DEBUG, "Auth failed to connect!");
            return false;
        case GC_NOTIFY_CONNECTED:
            return ConnCreate(socket, *static_cast<const GcConnectRecord*>(data), slot);
        case GC_NOTIFY_LOST:
            if (conn)
                ConnLost(conn, true);
            return true;
        case GC_NOTIFY_REMOVED:
            if (conn)
                ConnDestroy(conn);
            *slot = nullptr;
            return true;
        case GC_NOTIFY_DATA:
            return conn && ConnData(conn, bytes, data);
        default:
            ASSERT_NO_VALID_CASE(code);
            return false;
    }
}

// Pins the login server to one address. Text that can't be parsed lifts the pin but leaves the
// address list as it was. While pinned, GcAuthSelectDatacenter ignores the datacenter asked for
// and GcAuthForgetAddresses keeps the list.
void NetVaraClientSetAuthServer(const char16_t* text) {
    NetState& net = Net();
    NetAddress address;
    const bool parsed = IoAddressParse(&address, text, NET_DEFAULT_PORT);
    CCriticalSectionScope scope(net.lock);
    if (!parsed) {
        net.fixedAddress = false;
        return;
    }
    LogPrintf(LOG_PERF, u"AuthSrv (%s)", text);
    net.datacenter = 1;
    net.addresses.Clear();
    net.addresses.Add(address);
    net.fixedAddress = true;
}

// Returns whether the datacenter changed, and connects or looks up in either case.
// NET_DATACENTER_NONE keeps the present choice.
bool GcAuthSelectDatacenter(uint32_t datacenter) {
    NetState& net = Net();
    if (net.fixedAddress) {
        GcConnConnectAuth();
        return false;
    }
    bool changed = false;
    if (datacenter != NET_DATACENTER_NONE && datacenter != net.datacenter) {
        net.datacenter = datacenter;
        changed = true;
        // Without this, GcConnConnectAuth would take the old attempt for a running one and return.
        // The old addresses go as well, so the path below leads to a new lookup.
        net.authAttempt = nullptr;
        GcConnCancel(MSG_PROTOCOL_LOGIN);
        net.addresses.Clear();
        net.lastAddress = NetAddress();
    }
    if (!net.addresses.Count())
        LookupAuth();
    else
        GcConnConnectAuth();
    return changed;
}

// Starts one attempt, or none if one is running or no address is known. The last address is
// preferred as long as it is still in the list; otherwise a random one spreads the load.
void GcConnConnectAuth() {
    NetState& net = Net();
    if (net.authAttempt || !net.addresses.Count())
        return;
    const unsigned count = net.addresses.Count();
    const NetAddress* chosen = nullptr;
    for (const NetAddress& address : net.addresses) {
        if (std::memcmp(&address, &net.lastAddress, sizeof address) == 0)
            chosen = &address;
    }
    // The early return guarantees a count above zero for the modulo. With 3 addresses, a draw of 7
    // picks index 1.
    if (!chosen)
        chosen = &net.addresses[net.random.Next() % count];
    const NetAddress address = *chosen;
    uint8_t hello[NET_LOGIN_HELLO_BYTES];
    // Four little-endian words, 16 bytes in all, whatever the machine's byte order.
    BytesStoreLe32(hello, 0x000C0400);
    BytesStoreLe32(hello + 4, net.settings.buildId);
    BytesStoreLe32(hello + 8, net.settings.programId);
    BytesStoreLe32(hello + 12, 4);
    GcConnRecord* record = GcConnCreateRecord(MSG_PROTOCOL_LOGIN);
    record->datacenter = net.datacenter;
    record->address = address;
    record->connectData.Assign(hello, sizeof hello);
    char text[IO_ADDRESS_FORMAT_CHARS];
    LogPrintfA(LOG_DEBUG, "Connecting to auth server %s...", IoAddressFormat(address, text));
    // Registered before the connect call, so that an outcome reported during the call finds it. If
    // the call fails, it is withdrawn before the record is released.
    net.authAttempt = record;
    if (!IoSocketConnect(&record->connectId, record->address, &GcPortalSocketNotify, record, hello, sizeof hello)) {
        net.authAttempt = nullptr;
        GcConnReleaseRecord(record);
    }
}

// Asks in order of progress: active, pending, then the server choice. Error 0 is kept for an
// active connection, and the id is 0 in the other cases.
NetErrorInfo GcAuthGetStatus(uint32_t* connectionId) {
    if (s_active) {
        *connectionId = s_active->id;
        return Err(0, NET_MODULE_LOGIN, 872);
    }
    *connectionId = 0;
    if (s_pending)
        return Err(NET_PENDING, NET_MODULE_LOGIN, 881);
    const NetErrorInfo errInfo = GetAuthServerStatus();
    ASSERT(errInfo.error);
    return errInfo;
}

bool GcAuthIsLoggedIn() { return s_active && (s_active->flags & AUTH_FLAG_LOGGED_IN); }
bool GcAuthHasActive() { return s_active != nullptr; }

void GcAuthSend(uint32_t recordBytes, const void* record) {
    ASSERT(s_active);
    if (s_active)
        MsgConnSend(s_active->msgConn, recordBytes, record);
}

// Clears the logged-in flag after sending, so the disconnect that follows isn't taken for a loss
// to recover from. The connection stays active.
void GcAuthSendLogout(uint32_t reason) {
    if (!s_active) {
        uint32_t id;
        if (!s_pending)
            GcAuthGetStatus(&id);
        return;
    }
    const GcAuthMsgValue msg = {AUTH_CLI_LOGOUT, reason};
    GcAuthSend(sizeof msg, &msg);
    s_active->flags &= ~AUTH_FLAG_LOGGED_IN;
}

// Accepts 0 to 5 and ignores a repeat of the present value. Without an active connection the
// choice is just stored.
void NetVaraClientSetLanguage(uint32_t languageId) {
    if (languageId >= LANGUAGES || languageId == s_language)
        return;
    s_language = languageId;
    if (s_active) {
        const GcAuthMsgValue msg = {AUTH_CLI_LANGUAGE, languageId};
        GcAuthSend(sizeof msg, &msg);
    }
}

// The lock covers the selection, which works on net; s_active belongs to the client context thread
// and is handled after it. The connection loses its role only if the datacenter really changed.
void GcAuthForgetActive(uint32_t datacenter) {
    NetState& net = Net();
    bool changed;
    {
        CCriticalSectionScope scope(net.lock);
        changed = GcAuthSelectDatacenter(datacenter);
    }
    if (changed && s_active)
        StopBeingActive(s_active);
}

void GcAuthForgetAddresses() {
    NetState& net = Net();
    CCriticalSectionScope scope(net.lock);
    // A pinned address came from the caller and no lookup would bring it back.
    if (!net.fixedAddress)
        net.addresses.Clear();
}

void GcAuthMarkLoggedIn() {
    if (s_active)
        s_active->flags |= AUTH_FLAG_LOGGED_IN;
}

// The flag sits on the connection, so a new connection sends the block again.
void GcAuthSendSystemInfoOnce() {
    if (!s_active || (s_active->flags & AUTH_FLAG_SYSINFO_SENT))
        return;
    s_active->flags |= AUTH_FLAG_SYSINFO_SENT;
    // Zeroed because the hook is optional: without one, a block of zeros goes out at full length.
    uint8_t block[NET_SYSINFO_BYTES] = {};
    uint32_t platform = 0;
    if (Net().settings.hooks.systemInfo)
        Net().settings.hooks.systemInfo(block, &platform);
    GcAuthMsgSysInfo msg = {AUTH_CLI_SYSINFO, NET_SYSINFO_BYTES, block, {}};
    std::memcpy(msg.machineId, GcMachineId(), sizeof msg.machineId);
    GcAuthSend(sizeof msg, &msg);
}

// Called by RecvSession. The first connection to get its session becomes active and starts the
// keep-alive chain; a later one just records its session and stays pending until it is lost or
// destroyed.
void GcAuthOnSessionReady(void* value, uint32_t session) {
    auto* conn = static_cast<GcAuthConn*>(value);
    conn->session = session;
    if (s_active)
        return;
    s_active = conn;
    KeepAlive(conn);
    ClearPending(conn);
}

// Stores the server's reason for the account code, answers with a logout of reason 0, and tells
// the portal last.
void GcAuthOnForceLogout(uint32_t reason) {
    GcAccountStoreLogoutReason({static_cast<uint16_t>(reason), NET_PRODUCT_CLIENT, NET_MODULE_LOGIN, 620});
    LogPrintfA(LOG_DEBUG, "SendLogout %s:%u (%s)", __FILE__, 621u, "Gc::RecvAuthSrv_ForceLogout");
    if (s_active) {
        const GcAuthMsgValue msg = {AUTH_CLI_LOGOUT, 0};
        GcAuthSend(sizeof msg, &msg);
    }
    if (Net().settings.hooks.portalLogout)
        Net().settings.hooks.portalLogout();
}

void GcConnCancelLookups() {
    IoAddressLookupCancel(&OnAuthResolved, 0);
}

void GcAuthShutdown() {
    NetState& net = Net();
    IoTimer* timer;
    {
        CCriticalSectionScope scope(net.lock);
        timer = net.reloginTimer;
        net.reloginTimer = nullptr;
    }
    // Destroyed outside the lock, because OnReloginTimer takes the same lock and could be running
    // now.
    if (timer)
        IoTimerDestroy(timer, true);
    s_language = 0;
}
