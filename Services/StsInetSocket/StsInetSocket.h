#pragma once
// The STS transport: requests, replies and one-way messages of the platform
// service as STS/1.0 internet messages over the STS library's sockets.
//
// CStsInetManager derives from the library's socket manager and makes one
// CStsInetSocket per target. A socket opens its link with the connect
// message (an XML "Connect" element in a request "/Sts/Connect"), reads
// messages with CInetMsg, sorts them into replies, requests and the
// internal messages of the service "Sts" (Connect, Disconnect, Ping,
// Shutdown, Stopping), and sends with CInetMsgOut. Bodies above 64 KiB
// travel in fragments ("Content-Range") and are put together again on
// receipt.
//
// A transaction pairs a request with its replies: the transaction id of the
// "s" header (never 0), replies numbered by sequence delivered in order, a
// final reply (upper-case mark) or an error record ending it, a time-out
// ending it with error 42. Transactions that cannot be sent (no connection,
// link lost) are cancelled and end as time-outs 3 s later.
//
// Options of a manager add: routes for answering peers' requests (and
// forwarding them), a bounded queue for messages sent while no link is up,
// manager-wide transaction ids, the replies it accepts unmatched or
// addressed to it. Listening managers take links through the shared STS
// listener; observers see every message written and dispatched.
//
// Locking: the manager's lock guards transactions, tables and queues; every
// notify call is made with it released. Transaction notifies hear results
// on the socket pool thread that received the reply, or on the STS timer's
// runner for time-outs; a notify may cancel its own transaction from inside
// a result call.

#include <cstdint>
#include <cstring>

#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/PriQ.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/StsLib/StsSocket.h"

class CInetMsg;
class CInetMsgOut;
class CStsInetManager;
class CStsInetSocket;
struct StsInetTrans;
struct StsInetPartial;
struct StsInetUnsent;
struct StsInetRoute;

// What a reply is matched to its transaction by: the transaction id (never
// 0), a second number (0 for transactions; a fragment's reply sequence),
// the protocol the reply comes back in and the address it comes back to
// (empty when the request named none). The texts are never null. A
// protocol takes part only when both keys have one: the keys of received
// replies always do ("Sts" by default), so a transaction made without one
// takes replies of any protocol.
struct StsInetTransKey {
    uint32_t id;
    uint32_t second;
    const char* protocol;
    const char* replyTo;
};
struct StsInetTransKeyTraits {
    // The byte-table hash over the id, the second number and the reply-to
    // text (the protocol is left out: it may not take part).
    static uint32_t Hash(const StsInetTransKey& key);
    // Inline, so that a look-up compares the stored key's fields as its
    // GetKey() gives them instead of reading them back from a copy.
    static bool Equal(const StsInetTransKey& stored, const StsInetTransKey& wanted) {
        if (stored.id != wanted.id || stored.second != wanted.second || !TextEqual(stored.replyTo, wanted.replyTo))
            return false;
        return !stored.protocol[0] || !wanted.protocol[0] || TextEqual(stored.protocol, wanted.protocol);
    }

private:
    // Most keys have no reply address: the first byte settles those.
    static bool TextEqual(const char* a, const char* b) { return a[0] == b[0] && (!a[0] || !std::strcmp(a + 1, b + 1)); }
};
using StsInetTransTable = THash<StsInetTrans, StsInetTransKey, StsInetTransKeyTraits>;

// Manager option flags (fixed at creation).
constexpr uint32_t STS_MGR_FLAG_ENABLE_TRANS_ROUTING = 0x100;
constexpr uint32_t STS_MGR_FLAG_ACCEPT_ADDRESSED_REPLIES = 0x200;
constexpr uint32_t STS_MGR_FLAG_ACCEPT_UNMATCHED_REPLIES = 0x400;
constexpr uint32_t STS_MGR_FLAG_CONNTYPE_PREFIX = 0x800;
constexpr uint32_t STS_MGR_FLAG_QUEUE_TRANSACTIONS = 0x2000;
constexpr uint32_t STS_MGR_FLAG_MANAGER_TRANS = 0x4000;
constexpr uint32_t STS_MGR_FLAG_DISCONNECT_REQUESTS = 0x8000;

// Error records of the transport carry this module.
constexpr uint32_t STS_INET_MODULE = 9001;
constexpr uint32_t STS_INET_RESULT_MORE = 0xFFFFFFFF;  // -1: more replies follow
constexpr uint32_t STS_INET_ERROR_INVALID_REPLY = 4;
constexpr uint32_t STS_INET_ERROR_PROTOCOL = 10;
constexpr uint32_t STS_INET_ERROR_TIMEOUT = 42;
constexpr uint32_t STS_INET_ERROR_TOO_LARGE = 48;

// Connect record notify flags: the peer is a plain HTTP client.
constexpr uint32_t STS_INET_NOTIFY_HTTP_CLIENT = 0x1;
constexpr uint32_t STS_INET_PROGRAM_THIS = 111;

// Times (ms).
constexpr uint32_t STS_INET_CANCEL_MS = 3000;        // a cancelled transaction ends as a time-out after this
// A test against its own loopback peer may end cancelled transactions sooner.
void StsInetSetCancelDelay(uint32_t ms);
uint32_t StsInetGetCancelDelay();
constexpr uint32_t STS_INET_PARTIAL_MS = 30000;      // a partial message waits this long for its other pieces
constexpr uint32_t STS_INET_STOPPING_TIMEOUT_MS = 30000;

// Sizes (bytes).
constexpr uint32_t STS_INET_FRAGMENT_BYTES = 65536;  // larger bodies go in fragments of at most this
constexpr uint32_t STS_INET_HEAD_WARN = 29491;
constexpr uint32_t STS_INET_HEAD_REFUSE = 32769;
constexpr uint32_t STS_INET_BODY_WARN = 60397977;
constexpr uint32_t STS_INET_BODY_REFUSE = 67108865;
constexpr uint64_t STS_INET_FRAGMENT_TOTAL_MAX = 0x4000000;  // the largest whole message in fragments
constexpr uint64_t STS_INET_DEFAULT_MAX_HELD = 0xC000000;    // per transaction
constexpr uint64_t STS_INET_DEFAULT_MAX_PARTIAL = 0x4000000; // per manager, all partial requests together
constexpr uint64_t STS_INET_DEFAULT_MAX_UNSENT = 0xA00000;   // messages queued while no link is up

// Connection types of accepted links that are no STS peers.
constexpr uint32_t STS_INET_CONNTYPE_HTTP = 300;
constexpr uint32_t STS_INET_CONNTYPE_WEBSOCKET = 301;

// What the first message of an accepted link says about its other end.
struct StsConnectRecord {
    NetAddress remoteAddress = {};
    uint32_t connType = 0;
    uint32_t process = 0;
    int32_t program = 0;
    uint32_t build = 0;
    uint32_t productType = 0;
    uint32_t appIndex = 0;
    uint32_t deployment = 0;
    uint32_t epoch = 0;
    char productName[32] = {};
    // The server entry the peer meant to reach.
    uint32_t targetProductType = 0;
    uint32_t targetAppIndex = 0;
    uint32_t targetDeployment = 0;
    uint32_t targetEpoch = 0;
    char targetProductName[32] = {};
    uint32_t notifyFlags = 0;
    uint32_t versionFlags = 0;
};

// Reads a link's first message as its connect record: an STS "Connect"
// request with its XML record, an HTTP request with an "X-Sts-Connect"
// header, or a plain HTTP request (300; a websocket upgrade 301). False
// when a required value is missing or invalid: the link is refused.
bool StsInetParseConnect(CInetMsg* msg, StsConnectRecord* record);

// ---- The shared STS listener ----
// Links a TolmSocket listener accepts whose first byte is 'G', 'P' or 'D'
// (an HTTP or STS request line), or the low byte of a connection type
// registered with STS_MGR_FLAG_CONNTYPE_PREFIX, go to the shared STS
// listener. It reads the link's first message, takes its connect record and
// hands the link to the notify registered here for the record's connection
// type (form TOLM_PREFIX_STS of the listener registry). That notify's
// OnAccept gets the dispatch data through TolmAcceptInfo::user; it takes
// the link by setting itself as the socket's notify, and may take the first
// message (setting msg to null; InetMsgPoolPut frees it).
class ITolmSocket;
class ITolmSocketNotify;
struct StsInetDispatchData {
    CInetMsg* msg;
    StsConnectRecord record;
};
void StsInetListenRegister(ITolmSocketNotify* notify, uint32_t connType, uint32_t value1, uint32_t value2,
                           const char16_t* name, uint32_t optionFlags);
void StsInetListenUnregister(ITolmSocketNotify* notify, uint32_t connType, uint32_t value1, uint32_t value2,
                             const char16_t* name, uint32_t optionFlags);

// The internal messages of the service "Sts".
enum StsInetInternal : uint32_t {
    STS_INET_MSG_INVALID = 0,
    STS_INET_MSG_CONNECT = 1,
    STS_INET_MSG_DISCONNECT = 2,
    STS_INET_MSG_PING = 3,
    STS_INET_MSG_SHUTDOWN = 4,
    STS_INET_MSG_STOPPING = 5,
};
// "Invalid" for a number outside the table; 0 for an unknown name.
const char* StsInetInternalName(uint32_t number);
uint32_t StsInetInternalNumber(const char* command);

struct StsInetManagerParams {
    const char16_t* name = u"";
    class IStsInetNotify* notify = nullptr;
    // 0: links open without a connect message.
    uint32_t connType = 0;
    uint32_t notifyFlags = 0;
    uint32_t versionFlags = 0;
    uint32_t optionFlags = 0;    // STS_MGR_FLAG_ENABLE_TRANS_ROUTING ...
    uint32_t creationFlags = 0;  // the socket manager's (STS_MGR_FLAG_FAILOVER ...)
    uint32_t build = 0;          // 0: this build
    int32_t program = 0;         // 0 or -2: this program (111)
    uint32_t productType = 0;
    uint32_t appIndex = 0;
    uint32_t deployment = 0;
    uint32_t epoch = 0;
    const char* productName = "";
    // What accepted links must be (0: any); the connection type is connType.
    uint32_t peerBuild = 0;
    int32_t peerProgram = 0;
};

// What the application hears of a manager's links (without the lock).
class IStsInetNotify {
public:
    // A request of the peer, or a reply the manager accepts unmatched or
    // addressed to it.
    virtual void OnMessage(CStsInetSocket* socket, CInetMsg* msg) = 0;
    // Any internal message arrived, or a reply that matched nothing.
    virtual void OnActivity() {}
    // The peer announced that it stops; the request's transaction id.
    virtual void OnPeerStopping(CStsInetSocket* socket, uint32_t txnId) {
        (void)socket;
        (void)txnId;
    }
    // An outgoing link is up; heard before the messages that waited for a
    // link leave on it.
    virtual void OnLinkUp(CStsInetSocket* socket) { (void)socket; }
    // The link is closing; its waiting transactions are cancelled.
    virtual void OnLinkClosing(CStsInetSocket* socket) { (void)socket; }
    // An outgoing link could not be made (refused, unreachable, timed out);
    // the manager tries again as its reconnect rules say.
    virtual void OnConnectFailed(CStsInetSocket* socket) { (void)socket; }
    // With STS_MGR_FLAG_DISCONNECT_REQUESTS: the manager is asked to
    // disconnect; requests sent now and counted with BeginDisconnectRequest
    // hold the disconnect back until each has called EndDisconnectRequest.
    virtual void OnDisconnectRequests(CStsInetManager* manager) { (void)manager; }
    // An accepted link named its other end; false refuses it.
    virtual bool OnAccept(CStsInetSocket* socket, const StsConnectRecord& record) {
        (void)socket;
        (void)record;
        return true;
    }

protected:
    ~IStsInetNotify() = default;
};

// The owner of one transaction.
class IStsInetTransNotify {
public:
    // The transaction this notify belongs to, while it has one.
    StsInetTrans* txn = nullptr;

    // A reply with code STS_INET_RESULT_MORE (more follow) or 0 (the final
    // one), or an error record without a message (then the transaction
    // ends). A status of 400 and above carries its error record.
    virtual void OnResult(const StsError& error, CInetMsg* msg) = 0;
    // The transaction is over; nothing follows.
    virtual void OnRelease() {}
    // A fragment or an early reply was held back.
    virtual void OnProgress() {}

protected:
    ~IStsInetTransNotify() = default;
};

// Bytes of route and transaction information that observers may keep.
constexpr unsigned STS_INET_INFO_BYTES = 32;

// Sees the messages every manager writes and dispatches (tracing, rewriting,
// filtering). Observers are called in registration order under one global
// lock, from the threads that send and receive.
class IStsInetObserver {
public:
    // A message (or fragment) about to go out on a link.
    virtual void OnWritten(CInetMsgOut* msg, uint32_t optionFlags) {
        (void)msg;
        (void)optionFlags;
    }
    // Whether RewriteOutgoing wants to change a message before it is sent;
    // txnInfo is null for a message without transaction.
    virtual bool TestOutgoing(CInetMsgOut* msg, uint8_t* routeInfo, uint8_t* txnInfo) {
        (void)msg;
        (void)routeInfo;
        (void)txnInfo;
        return false;
    }
    virtual void RewriteOutgoing(CInetMsgOut* msg, uint8_t* routeInfo, uint8_t* txnInfo) {
        (void)msg;
        (void)routeInfo;
        (void)txnInfo;
    }
    // Around the dispatch of a received request or reply; infos may be null.
    virtual void BeforeDispatch(CInetMsg* msg, const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo) {
        (void)msg;
        (void)managerName;
        (void)routeInfo;
        (void)txnInfo;
    }
    virtual void AfterDispatch(CInetMsg* msg, const char16_t* managerName) {
        (void)msg;
        (void)managerName;
    }
    // Around a run of replies that were held back for their turn.
    virtual void BeforeHeldRun(const char16_t* managerName, uint8_t* routeInfo, uint8_t* txnInfo) {
        (void)managerName;
        (void)routeInfo;
        (void)txnInfo;
    }
    virtual void AfterHeldRun(const char16_t* managerName) { (void)managerName; }
    // Every observer must agree for a received request to reach the
    // application.
    virtual bool CheckReceived(CInetMsg* msg, const char16_t* managerName) {
        (void)msg;
        (void)managerName;
        return true;
    }

protected:
    ~IStsInetObserver() = default;
};

// The module's start: registers the teardown of the observer list (every
// observer must have been removed by then).
void StsInetStartup();

void StsInetAddObserver(IStsInetObserver* observer);
void StsInetRemoveObserver(IStsInetObserver* observer);

// What a reply adapter accepts.
constexpr uint32_t STS_INET_ACCEPT_RESULT = 0x1;        // a final result without a message
constexpr uint32_t STS_INET_ACCEPT_ONE_REPLY = 0x10;    // one final reply without sequence
constexpr uint32_t STS_INET_ACCEPT_MANY_REPLIES = 0x100; // numbered replies

// A transaction notify that sorts results into messages and errors by the
// kind of answer its owner expects; any other answer becomes an error
// {4, 0, 9001, line, text}.
class CStsInetReplyAdapter : public IStsInetTransNotify {
public:
    explicit CStsInetReplyAdapter(uint32_t accepts) : m_accepts(accepts) {}
    void OnResult(const StsError& error, CInetMsg* msg) final;
    virtual void OnTransMessage(CInetMsg* msg);
    virtual void OnTransError(const StsError& error);

protected:
    ~CStsInetReplyAdapter() = default;

private:
    uint32_t m_accepts;
};

class CStsInetManager final : public IStsSocketOwner, public CStsSocketMgr {
public:
    static CStsInetManager* Create(const StsInetManagerParams& params);

    // A transaction for the notify; it lives until the notify hears
    // OnRelease.
    StsInetTrans* CreateTrans(IStsInetTransNotify* notify);
    // A transaction for a request sent on in another's name: the request's
    // "Reply-To" becomes the reply address given (with the parameter
    // "protocol" when a protocol is given; none when the address is empty),
    // and only replies that come back addressed "To" it, in that protocol,
    // are matched to the transaction. routeInfo (STS_INET_INFO_BYTES, or
    // null) is what the observers see of the route.
    StsInetTrans* CreateTransRouted(CInetMsgOut* msg, IStsInetTransNotify* notify, const char* protocol,
                                    const char* replyTo, const uint8_t* routeInfo);
    // Sends a request in the transaction on the socket (null: the first
    // connected one). The writer must have its start line and may have its
    // body; the transaction header is written here. timeoutMs 0 waits for
    // ever (unless the manager stops). Without a connection the
    // transaction is cancelled.
    void SendRequest(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs);
    // The same on a manager with STS_MGR_FLAG_MANAGER_TRANS, for a
    // transaction from CreateTransRouted: wantedId (not 0) is the
    // transaction id to send under, typically the one the original
    // requester chose. When a transaction with the same key already waits
    // the request is not sent and the transaction is cancelled. A request
    // that has to wait in the unsent queue gets a fresh id when it leaves.
    void SendRequestRouted(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs,
                           uint32_t wantedId = 0);
    // A one-way message; false when no connection took it or it was refused
    // for its size.
    bool SendMessage(CStsInetSocket* socket, CInetMsgOut* msg);
    // Ends the transaction now with the record; the notify must be its own
    // and hears the result and OnRelease (also from inside a result call).
    void Cancel(StsInetTrans* txn, const StsError& error, IStsInetTransNotify* notify);
    // Finishes a request locally: a transaction for the notify that gets the
    // message as a reply (code STS_INET_RESULT_MORE or 0 with a message),
    // or else the record as its result, without anything sent.
    void DeliverLocal(IStsInetTransNotify* notify, const StsError& error, CInetMsg* msg);
    // Closes every link: transactions waiting on them are cancelled, the
    // unsent queue goes (its transactions are cancelled), and partial
    // messages and routes expire. With STS_MGR_FLAG_DISCONNECT_REQUESTS the
    // application first sends its disconnect requests (OnDisconnectRequests)
    // and the links close when the last of them has ended.
    void Disconnect();
    void BeginDisconnectRequest();
    void EndDisconnectRequest();
    // Tells every connected peer that this side stops (a request "Stopping"
    // in a transaction of its own); the number of peers told.
    unsigned SendStopping();

    // ---- Routes (STS_MGR_FLAG_ENABLE_TRANS_ROUTING) ----
    // A peer's request with a transaction id reaches the application with
    // the id of its route in place of it (GetTxnId); the route lives until
    // its final reply or the request's own time-out (30 s when it has none).
    //
    // Replies to the route's request: with a message, a reply (status 200
    // unless the writer has a start line), final unless the record's code
    // is STS_INET_RESULT_MORE; with an error code, or without a message, a
    // final 400 reply that carries the record. Replies after the first, and
    // replies that are not final, are numbered. False when the route is
    // gone or no link took the reply.
    bool SendReply(uint32_t routeId, const StsError& error, CInetMsgOut* msg);
    // The same for an error, which also goes to the message log.
    bool SendErrorReply(uint32_t routeId, const StsError& error);
    // The route now expires ms from now.
    void RefreshRoute(uint32_t routeId, uint32_t ms);
    // Readies a request to go on to another server in the route's name: it
    // takes the route's transaction id, the time the route has left and its
    // reply address; the route goes. False (and the route gone) when no time
    // is left.
    bool ForwardThroughRoute(CInetMsgOut* msg, uint32_t routeId);
    unsigned GetRouteCount();

    // The framework's options (STS_MGR_OPTION_...); turning transaction
    // time-outs back on lets the timer look at the queues at once.
    void SetFrameworkOptions(uint32_t options);
    void SetMaxHeldBytes(uint64_t maxBytes);
    void SetMaxPartialBytes(uint64_t maxBytes);
    // With STS_MGR_FLAG_QUEUE_TRANSACTIONS: messages sent while no link is
    // up wait in a queue of at most this many bytes (the oldest go first,
    // their transactions cancelled), and leave in order when one comes up.
    void SetMaxUnsentBytes(uint64_t maxBytes);
    // Drops the queue; its transactions end at once.
    void DropQueued();
    unsigned GetQueuedCount();
    // "*" and the identity text of this side.
    const char* GetRouteName() const { return m_routeName; }
    const StsInetManagerParams& GetParams() const { return m_params; }
    // Transactions ended by their time-out so far.
    uint32_t GetTimeoutCount() const { return m_timeouts.load(std::memory_order_relaxed); }
    // Transactions waiting for replies or for their cancel to run out.
    unsigned GetActiveCount();
    // Links that carry messages now (connected, and accepted ones named).
    unsigned GetReadyCount();

    // Cancels every transaction and drops every partial message.
    void Stop() override;
    bool QueryDestroy() override;

protected:
    CStsSocket* CreateSocket(const StsNode& target, IStsConnection* connection) override;
    uint32_t OnTimer() override;
    // Listening goes through the shared STS listener: the program's
    // TolmSocket ports hand over the links whose connect record names this
    // manager's connection type (any type when it is 0).
    bool Listen(uint32_t value1, uint32_t value2, uint32_t port, const char16_t* arguments) override;
    void StopListening(uint32_t value1, uint32_t value2, uint32_t port, const char16_t* arguments) override;

private:
    friend class CStsInetSocket;
    class CListenNotify;
    // A link the shared listener handed over: becomes one of the sockets.
    bool AcceptHandedLink(ITolmSocket* socket, const struct TolmAcceptInfo& info);
    void FreeListenNotify();
    friend struct MemAccess;
    explicit CStsInetManager(const StsInetManagerParams& params);
    ~CStsInetManager() override;
    IStsSocketNotify* CreateSocketNotify(CStsSocket* socket) override;

    // All under the lock unless noted.
    CStsInetSocket* PickLocked(CStsInetSocket* socket);
    bool PrepareLocked(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs,
                       uint32_t wantedId);
    void SendRequestWanted(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs,
                           uint32_t wantedId);
    void QueueLocked(CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs);
    void DropQueueLocked(uint32_t cancelMs);
    // A route for a received request; its id, or 0 without routing or id.
    uint32_t MakeRoute(CInetMsg* msg);
    StsInetRoute* TakeRouteLocked(uint32_t routeId);
    void PutRouteLocked(StsInetRoute* route);
    // Without the lock: a link came up or went down.
    void OnSocketReady(CStsInetSocket* socket);
    bool AssignId(CStsInetSocket* socket, StsInetTrans* txn, uint32_t timeoutMs, uint32_t wantedId);
    void Schedule(StsInetTrans* txn, uint32_t ms);
    void Unschedule(StsInetTrans* txn);
    void CancelLocked(StsInetTrans* txn);
    void Unlink(StsInetTrans* txn);
    StsInetTrans* FindTrans(CStsInetSocket* socket, const StsInetTransKey& key);
    // Without the lock: the record and no message, then completion.
    void Fail(StsInetTrans* txn, const StsError& error);
    void Complete(StsInetTrans* txn);
    // A reply for the transaction, which the caller took out of its queue.
    // *msg becomes null when the transaction kept it.
    void Receive(StsInetTrans* txn, CInetMsg** msg);
    // Delivers one message (or a held one); false when the transaction went.
    bool DeliverOne(StsInetTrans* txn, CInetMsg* msg);
    bool DeliverHeld(StsInetTrans* txn);
    bool DeliverHeldRun(StsInetTrans* txn);
    void Requeue(StsInetTrans* txn);
    void OnSocketClosing(CStsInetSocket* socket);
    void DropPartials(CStsInetSocket* socket);

    StsInetManagerParams m_params;
    char m_productName[32] = {};
    char16_t m_nameCopy[STS_MGR_NAME_CHARS] = {};
    char m_routeName[100] = {};
    uint64_t m_maxHeld = STS_INET_DEFAULT_MAX_HELD;
    uint64_t m_maxPartial = STS_INET_DEFAULT_MAX_PARTIAL;
    uint64_t m_partialBytes = 0;
    uint32_t m_nextId = 0;  // manager transactions
    StsInetTransTable m_trans;  // manager transactions
    TPriQ<StsInetTrans, TPriQLessWrapMs> m_transTimeout;
    TPriQ<StsInetTrans, TPriQLessWrapMs> m_transCancel;
    TArray<StsInetTrans*> m_waiting;  // every live transaction
    TArray<StsInetPartial*> m_partials;  // partial requests of every socket
    TArray<CStsInetSocket*> m_sockets;   // from CreateSocket until gone
    TArray<StsInetUnsent*> m_unsent;     // oldest first
    uint64_t m_unsentBytes = 0;
    uint64_t m_maxUnsent = STS_INET_DEFAULT_MAX_UNSENT;
    bool m_queueing = false;
    CListenNotify* m_listenNotify = nullptr;
    // Disconnect requests outstanding, or UINT32_MAX while none was asked.
    uint32_t m_disconnectRequests = UINT32_MAX;
    THash<StsInetRoute, uint32_t> m_routes;
    TPriQ<StsInetRoute, TPriQLessWrapMs> m_routeExpiry;
    uint32_t m_nextRouteId = 0;
    std::atomic<uint32_t> m_timeouts{0};
    bool m_stopped = false;
};

class CStsInetSocket final : public CStsSocket {
public:
    CStsInetManager* GetInetManager() const { return static_cast<CStsInetManager*>(GetManager()); }
    // Says goodbye ("Disconnect") and closes the link.
    void DisconnectGracefully();
    // Sends an internal message; false without a connection.
    bool SendInternal(uint32_t number);
    // The message's bytes on this link: size limits, then whole or in
    // fragments. False when refused or not sent.
    bool SendPrepared(CInetMsgOut* msg);
    // Answers a request of the peer: with a message, a reply (status 200
    // unless the writer has a start line) marked final unless the record's
    // code is STS_INET_RESULT_MORE; without one, a final 400 reply whose
    // body is the error record. sequence 0 for a single reply.
    bool SendReply(uint32_t txnId, uint32_t sequence, const StsError& error, CInetMsgOut* msg);
    bool HasTransactions() override;
    // The keep-alive: a "Ping".
    void KeepAlive() { SendInternal(STS_INET_MSG_PING); }
    // An accepted link's record (valid once it was accepted).
    const StsConnectRecord& GetConnectRecord() const { return m_record; }
    // What is known of the other end: an accepted link's record, or for a
    // link this side opened the connection type and the target's address
    // and numbers.
    void GetConnectInfo(StsConnectRecord* out);
    // The peer is a plain HTTP (or websocket) client: it takes HTTP only.
    bool IsHttpClient() const { return m_httpClient; }

private:
    friend class CStsInetManager;
    friend struct MemAccess;

    // The library's notify of this socket: hands every call on to it.
    class CReader final : public IStsSocketNotify {
    public:
        explicit CReader(CStsInetSocket* socket) : m_socket(socket) {}
        bool OnData(CStsSocket*, uint32_t bytes, const uint8_t* data, uint32_t* consumed) override {
            return m_socket->ReadData(bytes, data, consumed);
        }
        void OnDisconnected(CStsSocket*) override { m_socket->LinkClosed(); }
        void OnSocketGone(CStsSocket*) override { m_socket->LinkGone(); }
        void OnSendQueueFull(CStsSocket*, bool) override {}
        bool OnAccepted(CStsSocket*, const SocketConnectInfo&) override { return true; }
        void OnConnectedOutgoing(CStsSocket*, const SocketConnectInfo&) override { m_socket->LinkUp(); }
        void OnConnectFailed(CStsSocket*) override { m_socket->ConnectFailed(); }
        void OnKeepAlive(CStsSocket*) override { m_socket->KeepAlive(); }
        void OnConnectNeeded(CStsSocket*) override { m_socket->ConnectNeeded(); }

    private:
        CStsInetSocket* m_socket;
    };

    CStsInetSocket(CStsInetManager* manager, const StsNode& target);
    ~CStsInetSocket() override;

    bool ReadData(uint32_t bytes, const uint8_t* data, uint32_t* consumed);
    bool LinkUp();
    bool AcceptFirst(CInetMsg* msg);
    // The shared listener read the first message already.
    bool AcceptRecord(CInetMsg* msg, const StsConnectRecord& record);
    void LinkClosed();
    void LinkGone();
    void ConnectNeeded();
    void ConnectFailed();
    void BuildConnect(TArray<uint8_t>* out);
    void Dispatch(CInetMsg* msg);
    void DispatchReply(CInetMsg* msg);
    void DispatchRequest(CInetMsg* msg);
    void DispatchInternal(CInetMsg* msg);
    bool SendFragments(CInetMsgOut* msg);

    CReader m_reader{this};
    CInetMsg* m_msg;
    StsInetTransTable m_trans;  // under the manager's lock
    uint32_t m_nextId = 0;
    bool m_ready = false;  // connected, not disconnecting
    bool m_stopRead = false;
    bool m_accepted = false;    // a listener's link: its first message names the peer
    bool m_haveRecord = false;
    bool m_httpClient = false;
    StsConnectRecord m_record;
};
