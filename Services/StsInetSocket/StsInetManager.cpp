// The STS manager: its identity, transactions with their ids, time-outs
// and cancels, the delivery of replies in sequence, and the timer.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetSocket/StsInetInt.h"
#include "Services/StsLib/StsMain.h"

namespace {

// Runs the requests of a group of STS links from creation to their one release. CreateTrans puts a
// transaction on the waiting list, SendRequest picks a ready link and AssignId enters it in a
// table under an id; replies found there go through Receive and DeliverOne, and Complete takes the
// transaction apart. Cancels and time-outs only set a deadline under m_lock: OnTimer collects what
// is due and fails it after letting the lock go. The notify's callbacks run without m_lock, since
// they may call back into the manager.
std::atomic<uint32_t> s_cancelDelayMs{STS_INET_CANCEL_MS};

// The links sit at fixed places of a record with arrays: offsetof is
// well defined for it on this compiler.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr int MGR_TRANS_HASH_LINK = static_cast<int>(offsetof(StsInetTrans, hashLink));
// The time-out queue and the cancel queue use this same link, so a transaction can sit in only one
// of them at a time; its queue field tells which.
constexpr int MGR_TRANS_PRIORITY = static_cast<int>(offsetof(StsInetTrans, priority));
constexpr int MGR_ROUTE_HASH_LINK = static_cast<int>(offsetof(StsInetRoute, hashLink));
constexpr int MGR_ROUTE_PRIORITY = static_cast<int>(offsetof(StsInetRoute, priority));
#pragma GCC diagnostic pop
constexpr unsigned MGR_TRANS_SLOTS = 32;
constexpr unsigned MGR_ROUTE_SLOTS = 4;

// The position is the message number, so the order must match the STS_INET_MSG_ values passed to
// StsInetInternalName.
constexpr const char* MGR_INTERNAL_NAMES[] = {"Invalid", "Connect", "Disconnect", "Ping", "Shutdown", "Stopping"};

// The manager's own "Stopping" requests: nothing waits for their answer.
class CStoppingNotify final : public IStsInetTransNotify {
public:
    void OnResult(const StsError&, CInetMsg*) override {}
    // Nobody else keeps the object SendStopping made, so it ends with its transaction.
    void OnRelease() override { MemDelete(this); }
};

// Calls the notify's result with the transaction marked as in a call: a
// completion from inside (Cancel) sets the flag. False when the
// transaction went during the call.
bool MgrCallResult(StsInetTrans* txn, IStsInetTransNotify* notify, const StsError& error, CInetMsg* msg) {
    if (!notify)
        return true;
    bool deleted = false;
    // Calls can nest, for example when OnResult cancels its own transaction and Fail calls in here
    // again. The outer call's flag is kept, so that a deletion seen inside can be passed on
    // outwards; without that the outer caller would go on using a freed transaction.
    bool* const outer = txn->notifyDelete;
    const uint64_t outerThread = txn->notifyThread;
    txn->notifyDelete = &deleted;
    txn->notifyThread = ThreadGetCurrentId();
    notify->OnResult(error, msg);
    if (deleted) {
        if (outer)
            *outer = true;
        return false;
    }
    // Reached only while the transaction still exists; after a deletion its fields must not be
    // written.
    txn->notifyDelete = outer;
    txn->notifyThread = outerThread;
    return true;
}

}  // namespace

void StsInetSetCancelDelay(uint32_t ms) { s_cancelDelayMs.store(ms, std::memory_order_relaxed); }
uint32_t StsInetGetCancelDelay() { return s_cancelDelayMs.load(std::memory_order_relaxed); }

void StsInetLocalAddressText(char* out, unsigned chars) {
    NetAddress local;
    StsAppGetAddress(&local);
    AddressToStringA(local, chars, out, AddressGetPort(local) ? ADDRESS_FORMAT_ADDRESS_PORT : ADDRESS_FORMAT_ADDRESS);
}

void StsInetTransTableSetup(StsInetTransTable* table) { table->Setup(MGR_TRANS_SLOTS, MGR_TRANS_HASH_LINK); }

// The protocol is left out of the hash, so keys that differ only in it get the same value and have
// to be told apart by comparison. replyTo must not be null; GetKey supplies an empty text for
// none.
uint32_t StsInetTransKeyTraits::Hash(const StsInetTransKey& key) {
    // The id and the second number as their little-endian bytes, then the
    // reply-to text, in one run of the byte-table hash, taken straight from
    // the key: the hash's own steps are what a look-up costs.
    uint32_t h = HashDword(key.id);
    h = HashStep(h, static_cast<uint8_t>(key.second));
    h = HashStep(h, static_cast<uint8_t>(key.second >> 8));
    h = HashStep(h, static_cast<uint8_t>(key.second >> 16));
    h = HashStep(h, static_cast<uint8_t>(key.second >> 24));
    for (const char* text = key.replyTo; *text; ++text)
        h = HashStep(h, static_cast<uint8_t>(*text));
    return h;
}

const char* StsInetInternalName(uint32_t number) {
    return number < std::size(MGR_INTERNAL_NAMES) ? MGR_INTERNAL_NAMES[number] : MGR_INTERNAL_NAMES[0];
}

uint32_t StsInetInternalNumber(const char* command) {
    // Starts at 1, so that the text of entry 0 is not taken for a real message; anything unknown
    // gives STS_INET_MSG_INVALID.
    for (uint32_t i = 1; i < std::size(MGR_INTERNAL_NAMES); ++i) {
        if (!StrCmp(command, MGR_INTERNAL_NAMES[i]))
            return i;
    }
    return STS_INET_MSG_INVALID;
}

// ---- Manager ----

CStsInetManager* CStsInetManager::Create(const StsInetManagerParams& params) {
    return MemNew<CStsInetManager>(MemCategoryGetNetworking(), params);
}

CStsInetManager::CStsInetManager(const StsInetManagerParams& params)
    : CStsSocketMgr(params.name, this, params.creationFlags),
      m_params(params),
      m_transTimeout(MGR_TRANS_PRIORITY),
      m_transCancel(MGR_TRANS_PRIORITY),
      m_routeExpiry(MGR_ROUTE_PRIORITY) {
    ASSERTMSG(params.notify, "notify");
    ASSERTMSG(!(params.optionFlags & STS_MGR_FLAG_CONNTYPE_PREFIX) || params.connType > 0xFF,
              "accept.connType > MAX_BYTE");
    // Copying params copied just the pointers. The texts move into the manager's own buffers and
    // m_params is pointed at them, so the caller's strings need not outlive the constructor.
    StrCopy(m_productName, params.productName ? params.productName : "", sizeof m_productName);
    m_params.productName = m_productName;
    StrCopy(m_nameCopy, params.name ? params.name : u"", STS_MGR_NAME_CHARS);
    m_params.name = m_nameCopy;
    // Without a connect message the peer is taken for a plain client.
    if (!m_params.connType)
        m_params.notifyFlags |= STS_INET_NOTIFY_HTTP_CLIENT;
    StsInetTransTableSetup(&m_trans);
    m_routes.Setup(MGR_ROUTE_SLOTS, MGR_ROUTE_HASH_LINK);
    m_queueing = (m_params.optionFlags & STS_MGR_FLAG_QUEUE_TRANSACTIONS) != 0;
    char address[ADDRESS_TEXT_CHARS];
    StsInetLocalAddressText(address, sizeof address);
    // Built once from the address known at construction. PrepareLocked sends it as the reply
    // address of requests that have none when transaction routing is on.
    StrPrintf(m_routeName, sizeof m_routeName, "*%s %u %u %u %u", address, m_params.productType, m_params.appIndex,
              m_params.deployment, m_params.epoch);
}

// Nothing may be left to clean up by now: QueryDestroy has to have found the transactions, partial
// messages, unsent messages and routes gone.
CStsInetManager::~CStsInetManager() {
    ASSERTMSG(!m_trans.Head(), "!m_transActive.Head()");
    ASSERTMSG(!m_transTimeout.Count(), "!m_transTimeout.Root()");
    ASSERTMSG(!m_transCancel.Count(), "!m_transCancel.Root()");
    ASSERTMSG(!m_partials.Count(), "!m_incompleteTimeout.Root()");
    ASSERTMSG(!m_waiting.Count(), "!m_waiting.Count()");
    ASSERTMSG(!m_unsent.Count(), "!m_unsentMsgs.Head()");
    ASSERTMSG(!m_routes.Head(), "!m_routes.Head()");
    FreeListenNotify();
}

CStsSocket* CStsInetManager::CreateSocket(const StsNode& target, IStsConnection* connection) {
    auto* socket = MemNew<CStsInetSocket>(MemCategoryGetNetworking(), this, target);
    // A listener's link names its peer in its first message.
    socket->m_accepted = connection != nullptr;
    return RegisterSocket(socket, connection);
}

IStsSocketNotify* CStsInetManager::CreateSocketNotify(CStsSocket* socket) {
    return &static_cast<CStsInetSocket*>(socket)->m_reader;
}

// While time-outs are off, OnTimer leaves overdue entries in place and asks for no wake-up on
// their account. Turning them on again therefore needs a run at once.
void CStsInetManager::SetFrameworkOptions(uint32_t options) {
    SetOptionFlags(options);
    if (!(options & STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT))
        RearmTimer(0);
}

void CStsInetManager::SetMaxHeldBytes(uint64_t maxBytes) {
    ASSERTMSG(maxBytes > 0, "maxBytes > 0");
    CCriticalSectionScope scope(m_lock);
    m_maxHeld = maxBytes;
}

// Lowering the limit drops nothing. Receive reads it anew for each reply and takes the room as 0
// while more than that is in use.
void CStsInetManager::SetMaxPartialBytes(uint64_t maxBytes) {
    ASSERTMSG(maxBytes > 0, "maxBytes > 0");
    CCriticalSectionScope scope(m_lock);
    m_maxPartial = maxBytes;
}

unsigned CStsInetManager::GetReadyCount() {
    CCriticalSectionScope scope(m_lock);
    unsigned ready = 0;
    for (CStsInetSocket* socket : m_sockets)
        ready += socket->m_ready ? 1 : 0;
    return ready;
}

unsigned CStsInetManager::GetActiveCount() {
    CCriticalSectionScope scope(m_lock);
    return m_waiting.Count();
}

// The flag is set before anything is scheduled. From then on Schedule cuts its delays to 1 ms and
// OnTimer treats what it finds as due, whatever its deadline and even with time-outs switched off.
void CStsInetManager::Stop() {
    CStsSocketMgr::Stop();
    CCriticalSectionScope scope(m_lock);
    m_stopped = true;
    m_queueing = false;
    DropQueueLocked(1);
    // Everything waiting ends at the timer's next run.
    for (StsInetTrans* txn : m_waiting) {
        if (!txn->busy) {
            Schedule(txn, 1);
        } else {
            // Queued again with this deadline once its reply is handed over.
            txn->deadline = TimeGetMs() + 1;
            txn->hasDeadline = true;
        }
    }
    for (StsInetPartial* partial : m_partials)
        partial->expiry = TimeGetMs();
    RearmTimer(0);
}

bool CStsInetManager::QueryDestroy() {
    {
        CCriticalSectionScope scope(m_lock);
        // UINT32_MAX means that no round of disconnect requests is running and 0 that none is
        // open; only a number in between stands for requests that still hold the manager.
        const bool requests = m_disconnectRequests && m_disconnectRequests != UINT32_MAX && !m_stopped;
        if (requests || m_waiting.Count() || m_partials.Count() || m_unsent.Count() || m_routes.Head())
            return false;
    }
    return CStsSocketMgr::QueryDestroy();
}

// ---- Transactions ----

StsInetTrans* CStsInetManager::CreateTrans(IStsInetTransNotify* notify) {
    ASSERTMSG(notify, "notify");
    // A notify may be used again while its old transaction is winding down, but only once that one
    // has let go of it.
    ASSERTMSG(!notify->txn || !notify->txn->notify, "!m_notify->txn || !m_notify->txn->m_notify");
    auto* txn = MemNew<StsInetTrans>(MemCategoryGetNetworking());
    txn->manager = this;
    // The same object in two roles: notify is cleared when the last result goes out, while owner
    // stays for OnRelease in Complete.
    txn->notify = txn->owner = notify;
    notify->txn = txn;
    CCriticalSectionScope scope(m_lock);
    // The index lets Complete take the transaction out of the list without a search.
    txn->waitingIndex = m_waiting.Add(txn);
    return txn;
}

// Under the lock.
void CStsInetManager::Unschedule(StsInetTrans* txn) {
    if (txn->queue) {
        txn->queue->Remove(txn);
        txn->queue = nullptr;
    }
}

// Under the lock.
void CStsInetManager::Schedule(StsInetTrans* txn, uint32_t ms) {
    Unschedule(txn);
    if (m_stopped)
        ms = 1;
    // The clock and the deadline are 32 bits and may wrap, so they are compared through their
    // signed difference and never directly.
    txn->deadline = TimeGetMs() + ms;
    txn->hasDeadline = true;
    if (txn->busy)
        return;  // queued again when its reply has been handed over
    // The cancelled flag picks the queue, so it has to be set before this call, as CancelLocked
    // does.
    txn->queue = txn->cancelled ? &m_transCancel : &m_transTimeout;
    txn->queue->Push(txn, txn->deadline);
    RearmTimer(ms);
}

// Under the lock.
void CStsInetManager::Unlink(StsInetTrans* txn) {
    if (txn->table) {
        txn->table->Remove(txn);
        txn->table = nullptr;
    }
}

// Under the lock.
void CStsInetManager::CancelLocked(StsInetTrans* txn) {
    // Out of the table first, so that a late reply no longer finds the transaction. The result is
    // not reported here, because the lock is held; the timer does it after the cancel delay.
    Unlink(txn);
    txn->cancelled = true;
    Schedule(txn, StsInetGetCancelDelay());
}

// Under the lock.
StsInetTrans* CStsInetManager::FindTrans(CStsInetSocket* socket, const StsInetTransKey& key) {
    // Id 0 belongs to no entry in a table, as AssignId skips it when counting and reads a wanted
    // id of 0 as none wanted.
    if (!key.id)
        return nullptr;
    // Manager transactions take their replies from any of its links.
    return (m_params.optionFlags & STS_MGR_FLAG_MANAGER_TRANS) ? m_trans.Find(key) : socket->m_trans.Find(key);
}

// Under the lock.
bool CStsInetManager::AssignId(CStsInetSocket* socket, StsInetTrans* txn, uint32_t timeoutMs, uint32_t wantedId) {
    const bool managerTrans = (m_params.optionFlags & STS_MGR_FLAG_MANAGER_TRANS) != 0;
    StsInetTransTable* table = managerTrans ? &m_trans : &socket->m_trans;
    uint32_t* counter = managerTrans ? &m_nextId : &socket->m_nextId;
    if (!socket->m_ready) {
        CancelLocked(txn);
        txn->id = 1;
        return false;
    }
    // Must come before the id changes: the table files the transaction by its key, and the id is
    // part of it.
    Unlink(txn);
    StsInetTransKey key = txn->GetKey();
    if (wantedId) {
        // Two waiting transactions under one key would take each other's
        // replies: the later one does not go out and ends like any request
        // that could not be sent.
        key.id = wantedId;
        if (table->Find(key)) {
            txn->id = 0;
            CancelLocked(txn);
            return false;
        }
    } else {
        // Ids are never 0, also after the counter wraps, and never in use.
        do {
            key.id = ++*counter;
        } while (!key.id || table->Find(key));
    }
    // The id is set before Add, since the table takes the key from the transaction.
    txn->id = key.id;
    table->Add(txn);
    txn->table = table;
    if (txn->socket != socket) {
        // The new link is referenced before the old one is released. The reference lasts until
        // Complete, or until the transaction moves to another link.
        socket->AddRef();
        if (txn->socket)
            txn->socket->Release();
        txn->socket = socket;
    }
    // A timeout of 0 sets no deadline, so the request waits until it is answered, cancelled or
    // caught by Stop.
    if (timeoutMs || m_stopped)
        Schedule(txn, timeoutMs);
    return true;
}

StsInetTrans* CStsInetManager::CreateTransRouted(CInetMsgOut* msg, IStsInetTransNotify* notify, const char* protocol,
                                                 const char* replyTo, const uint8_t* routeInfo) {
    protocol = protocol ? protocol : "";
    replyTo = replyTo ? replyTo : "";
    StsInetTrans* txn = CreateTrans(notify);
    // Not in any table yet: the key's texts may change without the lock.
    txn->protocol.Assign(protocol, StrLen(protocol) + 1);
    txn->replyTo.Assign(replyTo, StrLen(replyTo) + 1);
    if (routeInfo)
        std::memcpy(txn->routeInfo, routeInfo, sizeof txn->routeInfo);
    // An earlier reply address is replaced, not added to. With an empty replyTo the message ends
    // up without one, and PrepareLocked may then fill in the manager's own.
    msg->RemoveHeader(INET_REPLY_TO);
    if (replyTo[0]) {
        msg->StartHeaderByLetter('p');
        msg->AddValue(replyTo);
        if (protocol[0])
            msg->AddParam("protocol", protocol);
        msg->EndHeader();
    }
    return txn;
}

void CStsInetManager::SendRequest(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs) {
    SendRequestWanted(socket, msg, txn, timeoutMs, 0);
}

void CStsInetManager::SendRequestRouted(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn,
                                        uint32_t timeoutMs, uint32_t wantedId) {
    ASSERTMSG(m_params.optionFlags & STS_MGR_FLAG_MANAGER_TRANS, "OptionFlags() & STS_MGR_FLAG_MANAGER_TRANS");
    SendRequestWanted(socket, msg, txn, timeoutMs, wantedId);
}

void CStsInetManager::SendRequestWanted(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn,
                                        uint32_t timeoutMs, uint32_t wantedId) {
    ASSERTMSG(txn && txn->manager == this, "txn->m_mgr == this");
    // A request the link would refuse fails at once rather than after a
    // time-out.
    if (StsInetSizeClass(msg->HeaderBytes() + 32, msg->BodyBytes()) & 2) {
        LogPrintfA(LOG_ERROR, "StsInetSocket: %s, dropped overly large message {%u head + %u body}", m_nameCopy,
                   msg->HeaderBytes(), msg->BodyBytes());
        // Fail may delete the transaction, so nothing may use it afterwards.
        Fail(txn, StsError(STS_INET_ERROR_TOO_LARGE, STS_INET_MODULE, __LINE__, "StsInetSocket: message too large"));
        return;
    }
    StsInetObserveOutgoing(msg, txn->routeInfo, txn->txnInfo);
    CStsInetSocket* chosen;
    {
        // Choosing the link, giving the id and taking the reference happen under one lock, so the
        // link cannot stop being the chosen one in between. The sending itself is done outside the
        // lock, kept possible by that reference.
        CCriticalSectionScope scope(m_lock);
        chosen = PickLocked(socket);
        if (!chosen) {
            if (m_queueing && !m_stopped)
                QueueLocked(msg, txn, timeoutMs);
            else
                CancelLocked(txn);
            return;
        }
        // On false the transaction is already cancelled and the timer will report it; failing it
        // here as well would end it twice.
        if (!PrepareLocked(chosen, msg, txn, timeoutMs, wantedId))
            return;
        chosen->AddRef();
    }
    // A link lost meanwhile cancels the transaction with its other ones.
    chosen->SendPrepared(msg);
    chosen->Release();
}

// Under the lock: the socket when it is ready, else the first ready one.
CStsInetSocket* CStsInetManager::PickLocked(CStsInetSocket* socket) {
    // The wanted link is a preference: when it is null or not ready, another ready link is taken.
    if (socket && socket->m_ready)
        return socket;
    for (CStsInetSocket* candidate : m_sockets) {
        if (candidate->m_ready)
            return candidate;
    }
    return nullptr;
}

// Under the lock: the id, the transaction header and the head's end.
bool CStsInetManager::PrepareLocked(CStsInetSocket* socket, CInetMsgOut* msg, StsInetTrans* txn, uint32_t timeoutMs,
                                    uint32_t wantedId) {
    if (!AssignId(socket, txn, timeoutMs, wantedId))
        return false;
    if (socket->m_httpClient && QueryListening()) {
        LogPrintfA(LOG_ERROR, "%u (%u:%u:%u): StsInetSocket: request to http client", STS_INET_ERROR_TOO_LARGE, 0u,
                   STS_INET_MODULE, static_cast<uint32_t>(__LINE__));
        // The id was given just above, so this also takes the transaction out of the table again.
        CancelLocked(txn);
        return false;
    }
    // The peer is told 10 ms less than is waited here: 5000 goes out as 4990 and 11 as 1. From 10
    // down the value is sent unchanged, so a time-out is never turned into 0.
    msg->SetTxn(txn->id, timeoutMs >= 11 ? timeoutMs - 10 : timeoutMs);
    if ((m_params.optionFlags & STS_MGR_FLAG_ENABLE_TRANS_ROUTING) && !msg->HasHeader(INET_REPLY_TO))
        msg->AddHeaderByLetter('p', m_routeName);
    if (!(msg->GetFlags() & INET_OUT_FLAG_HEADER_END))
        msg->EndHead();
    // Keeps the start of the request line, at most 63 characters and cut at the first carriage
    // return, for the text that OnTimer writes on a time-out.
    const uint32_t copied = msg->CopyBytes(txn->request, sizeof txn->request - 1);
    txn->request[copied] = 0;
    if (char* cr = std::strchr(txn->request, '\r'))
        *cr = 0;
    return true;
}

// True means sent or put in the unsent queue, so it does not prove that the message has left. No
// transaction stands behind it, and a later failure has nobody to be reported to.
bool CStsInetManager::SendMessage(CStsInetSocket* socket, CInetMsgOut* msg) {
    uint8_t routeInfo[STS_INET_INFO_BYTES] = {};
    StsInetObserveOutgoing(msg, routeInfo, nullptr);
    CStsInetSocket* chosen = nullptr;
    {
        CCriticalSectionScope scope(m_lock);
        chosen = PickLocked(socket);
        if (!chosen) {
            if (!m_queueing || m_stopped)
                return false;
            QueueLocked(msg, nullptr, 0);
            return true;
        }
        if (chosen->m_httpClient && QueryListening()) {
            LogPrintfA(LOG_ERROR, "%u (%u:%u:%u): StsInetSocket: unrequested message to http client",
                       STS_INET_ERROR_TOO_LARGE, 0u, STS_INET_MODULE, static_cast<uint32_t>(__LINE__));
            return false;
        }
        chosen->AddRef();
    }
    const bool sent = chosen->SendPrepared(msg);
    chosen->Release();
    return sent;
}

unsigned CStsInetManager::SendStopping() {
    // The ready links are gathered with a reference each before anything is sent, because
    // CreateTrans and SendRequest take the lock themselves and the list of links may change
    // meanwhile.
    TArray<CStsInetSocket*> ready;
    {
        CCriticalSectionScope scope(m_lock);
        for (CStsInetSocket* socket : m_sockets) {
            if (socket->m_ready) {
                socket->AddRef();
                ready.Add(socket);
            }
        }
    }
    for (CStsInetSocket* socket : ready) {
        StsInetTrans* txn = CreateTrans(MemNew<CStoppingNotify>(MemCategoryGetNetworking()));
        txn->stopping = true;
        CInetMsgOut out;
        out.SetRequest(StsInetInternalName(STS_INET_MSG_STOPPING), "Sts");
        SendRequest(socket, &out, txn, STS_INET_STOPPING_TIMEOUT_MS);
        socket->Release();
    }
    return ready.Count();
}

void CStsInetManager::DeliverLocal(IStsInetTransNotify* notify, const StsError& error, CInetMsg* msg) {
    ASSERTMSG(error.code != STS_INET_RESULT_MORE || msg, "msg");
    StsInetTrans* txn = CreateTrans(notify);
    // A message with code 0 or "more to come" is treated like a reply from a link, and its own
    // status and mark decide what happens. Anything else, also code 0 without a message, goes out
    // as the final result.
    if (msg && (error.code == STS_INET_RESULT_MORE || !error.code)) {
        if (DeliverOne(txn, msg))
            Requeue(txn);
        return;
    }
    Fail(txn, error);
}

void CStsInetManager::BeginDisconnectRequest() {
    CCriticalSectionScope scope(m_lock);
    ASSERTMSG(m_disconnectRequests != UINT32_MAX, "m_disconnectRequests != MAX_UNSIGNED");
    ++m_disconnectRequests;
}

void CStsInetManager::EndDisconnectRequest() {
    {
        CCriticalSectionScope scope(m_lock);
        ASSERTMSG(m_disconnectRequests && m_disconnectRequests != UINT32_MAX, "m_disconnectRequests");
        // Only the request that brings the count to 0 goes on, and it calls Disconnect after the
        // lock is gone.
        if (--m_disconnectRequests)
            return;
    }
    Disconnect();
}

void CStsInetManager::Disconnect() {
    if (m_params.optionFlags & STS_MGR_FLAG_DISCONNECT_REQUESTS) {
        bool ask;
        {
            CCriticalSectionScope scope(m_lock);
            ASSERTMSG(!m_disconnectRequests || m_disconnectRequests == UINT32_MAX,
                      "!m_disconnectRequests || m_disconnectRequests == MAX_UNSIGNED");
            // UINT32_MAX starts a round: the count becomes 0 and the notify may open requests.
            // When the last of them ends, Disconnect comes in again with the count at 0, skips the
            // question and disconnects.
            ask = m_disconnectRequests == UINT32_MAX;
            if (ask)
                m_disconnectRequests = 0;
        }
        if (ask) {
            // Called without the lock, since the notify may call BeginDisconnectRequest from
            // inside. If requests begin and end within the call, the inner Disconnect has done the
            // work and left UINT32_MAX, so the check below returns.
            m_params.notify->OnDisconnectRequests(this);
            CCriticalSectionScope scope(m_lock);
            // Requests still out: the last one to end disconnects.
            if (m_disconnectRequests)
                return;
        }
        CCriticalSectionScope scope(m_lock);
        // Ready for the next round: a later Disconnect will ask again.
        m_disconnectRequests = UINT32_MAX;
    }
    DisconnectAll();
    CCriticalSectionScope scope(m_lock);
    // Cancelling changes the tables and queues but not m_waiting, so the list can be walked
    // directly. Busy transactions are left to the thread that is handing over their reply.
    for (StsInetTrans* txn : m_waiting) {
        if (txn->table && !txn->busy)
            CancelLocked(txn);
    }
    DropQueueLocked(StsInetGetCancelDelay());
    const uint32_t now = TimeGetMs();
    for (StsInetPartial* partial : m_partials)
        partial->expiry = now;
    for (StsInetRoute* route = m_routes.Head(); route; route = m_routes.Next(route)) {
        route->expiry = now;
        // The expiry lives in two places, the field that OnTimer reads and the key that orders the
        // queue; they have to change together.
        m_routeExpiry.SetKey(route, now);
    }
    RearmTimer(0);
}

// Ends the transaction at once, on the calling thread: the notify hears the error before this
// returns, and the transaction is gone afterwards.
void CStsInetManager::Cancel(StsInetTrans* txn, const StsError& error, IStsInetTransNotify* notify) {
    ASSERTMSG(!txn->notify || notify == txn->notify, "!m_notify || notify == m_notify");
    ASSERTMSG(notify->txn == txn, "notify->txn == this");
    Fail(txn, error);
}

void CStsInetManager::Fail(StsInetTrans* txn, const StsError& error) {
    IStsInetTransNotify* notify = txn->notify;
    // Cleared before the call, so that a Cancel from inside OnResult does not report a second
    // result. If that inner call has completed the transaction, MgrCallResult gives false and
    // Complete is not run again.
    txn->notify = nullptr;
    if (MgrCallResult(txn, notify, error, nullptr))
        Complete(txn);
}

void CStsInetManager::Complete(StsInetTrans* txn) {
    ASSERTMSG(!txn->notify, "!m_notify");
    IStsInetTransNotify* owner = txn->owner;
    CStsInetSocket* socket;
    TArray<StsInetHeld> held;
    {
        CCriticalSectionScope scope(m_lock);
        Unlink(txn);
        Unschedule(txn);
        // Still waiting for a link: its bytes leave the unsent queue too, or they would go out
        // later for a transaction that no longer exists.
        if (StsInetUnsent* entry = txn->queued) {
            for (unsigned i = 0; i < m_unsent.Count(); ++i) {
                if (m_unsent[i] == entry) {
                    m_unsent.RemoveAt(i);
                    break;
                }
            }
            m_unsentBytes -= entry->bytes.Count();
            MemDelete(entry);
            txn->queued = nullptr;
        }
        const unsigned index = txn->waitingIndex;
        ASSERTMSG(index < m_waiting.Count() && m_waiting[index] == txn, "waiting");
        // The last entry fills the gap. With five entries and index 2, entry 4 is popped, put at 2
        // and given that index. If the transaction was itself the last, popping it is enough.
        StsInetTrans* last = m_waiting.Pop();
        if (last != txn) {
            m_waiting[index] = last;
            last->waitingIndex = index;
        }
        socket = txn->socket;
        txn->socket = nullptr;
        for (StsInetPartial* partial : txn->fragments)
            m_partialBytes -= StsInetPartialBytes(partial);
    }
    // Tells the MgrCallResult further up the stack that its transaction is going. The flag lives
    // on that call's stack, so it may only be set from the same thread.
    if (txn->notifyDelete) {
        ASSERTMSG(txn->notifyThread == ThreadGetCurrentId(), "m_notifyThreadId == ThreadGetCurrentId()");
        *txn->notifyDelete = true;
    }
    for (StsInetHeld& entry : txn->held)
        InetMsgPoolPut(entry.msg);
    for (StsInetPartial* partial : txn->fragments)
        StsInetPartialFree(partial);
    if (owner) {
        // The owner may already carry a newer transaction, which must not be wiped out. OnRelease
        // may delete the owner, so it is not used after that.
        if (owner->txn == txn)
            owner->txn = nullptr;
        owner->OnRelease();
    }
    if (socket)
        socket->Release();
    MemDelete(txn);
}

// Under the lock, or on the transaction's reading thread.
void CStsInetManager::Requeue(StsInetTrans* txn) {
    CCriticalSectionScope scope(m_lock);
    // The end of a handover. While busy was set, Schedule only noted the deadline; now the
    // transaction enters the queue that fits its cancelled flag.
    txn->busy = false;
    if (!txn->hasDeadline && m_stopped) {
        txn->deadline = TimeGetMs() + 1;
        txn->hasDeadline = true;
    }
    // Without a deadline it stays out of both queues and simply waits on the list.
    if (!txn->hasDeadline)
        return;
    txn->queue = txn->cancelled ? &m_transCancel : &m_transTimeout;
    txn->queue->Push(txn, txn->deadline);
    // A deadline that passed during the handover gives a negative number, and the timer is then
    // asked to run at once.
    const int32_t left = static_cast<int32_t>(txn->deadline - TimeGetMs());
    RearmTimer(left > 0 ? static_cast<uint32_t>(left) : 0);
}

// True means that the transaction is still there and waits for more; on false it has been deleted
// and the caller must not touch it.
bool CStsInetManager::DeliverOne(StsInetTrans* txn, CInetMsg* msg) {
    IStsInetTransNotify* notify = txn->notify;
    // A status below 400 hands the message itself to the notify. The mark tells whether it is the
    // last reply or one of several, which is passed as STS_INET_RESULT_MORE.
    if (msg->GetStatusCode() < 400) {
        const bool final = msg->IsReplyMarkUpper();
        if (final)
            txn->notify = nullptr;
        if (!MgrCallResult(txn, notify, StsError(final ? 0 : STS_INET_RESULT_MORE), msg))
            return false;
        // Counts only numbered replies, since Receive compares this count with the sequence of the
        // next one. It comes after the call, once it is known that the transaction survived.
        if (msg->GetReplySeq())
            ++txn->delivered;
        if (final) {
            Complete(txn);
            return false;
        }
        return true;
    }
    // The error record that a failing reply carries as its body.
    StsError error;
    // From 400 up the notify gets an error and no message. A body that is no readable error
    // record, or that carries the code for "more to come", becomes an invalid-reply error, because
    // this result is final.
    const IXmlNode* root = msg->GetXml();
    const bool read = root && !StrCmp(root->Name(), "Error") && StsErrorReadXml(&error, root);
    if (!read || error.code == STS_INET_RESULT_MORE)
        error = StsError(STS_INET_ERROR_INVALID_REPLY, STS_INET_MODULE, __LINE__,
                         "StsInetSocket: invalid transaction reply");
    if (!error.server)
        error.server = 0xFFFF;
    txn->notify = nullptr;
    if (MgrCallResult(txn, notify, error, nullptr))
        Complete(txn);
    return false;
}

bool CStsInetManager::DeliverHeld(StsInetTrans* txn) {
    // Held replies are sorted, so looking at the first is enough: if it is not next in turn, none
    // is.
    if (!txn->held.Count() || txn->held[0].sequence != txn->delivered + 1)
        return true;
    StsInetObserveHeldRun(true, m_nameCopy, txn->routeInfo, txn->txnInfo);
    const bool alive = DeliverHeldRun(txn);
    StsInetObserveHeldRun(false, m_nameCopy, nullptr, nullptr);
    return alive;
}

bool CStsInetManager::DeliverHeldRun(StsInetTrans* txn) {
    while (txn->held.Count() && txn->held[0].sequence == txn->delivered + 1) {
        // Taken out of the list before it is delivered. DeliverOne may delete the transaction, and
        // Complete puts back the messages still in the list, so this one would otherwise go back
        // to the pool twice.
        const StsInetHeld entry = txn->held[0];
        txn->held.RemoveAt(0);
        txn->heldBytes -= entry.bytes;
        const bool alive = DeliverOne(txn, entry.msg);
        InetMsgPoolPut(entry.msg);
        if (!alive)
            return false;
    }
    return true;
}

// Handles one reply for a transaction, which may be deleted on return. The message stays the
// caller's unless msgInOut comes back null, which happens when it is kept for later.
void CStsInetManager::Receive(StsInetTrans* txn, CInetMsg** msgInOut) {
    CInetMsg* msg = *msgInOut;
    if (msg->GetMethod()) {
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__,
                           "StsInetSocket: request with transaction response code");
        Fail(txn, StsError(STS_INET_ERROR_INVALID_REPLY, STS_INET_MODULE, __LINE__,
                           "StsInetSocket: request with transaction response code"));
        return;
    }
    uint64_t maxHeld;
    uint64_t partialRoom;
    {
        CCriticalSectionScope scope(m_lock);
        maxHeld = m_maxHeld;
        // Checked before subtracting, as the unsigned difference would wrap to a huge room once
        // the limit has been lowered below the bytes in use.
        partialRoom = m_partialBytes < m_maxPartial ? m_maxPartial - m_partialBytes : 0;
    }
    // Pieces of a fragmented reply, within the transaction's limit and the
    // manager's for all partial messages.
    uint64_t grown = 0;
    StsInetPartial* whole = nullptr;
    // A piece has to fit both limits. With 700 bytes left for the transaction and 200 for the
    // manager, the buffer may grow by 200.
    uint64_t room = txn->heldBytes < maxHeld ? maxHeld - txn->heldBytes : 0;
    if (partialRoom < room)
        room = partialRoom;
    switch (StsInetFragmentOffer(msg, nullptr, &txn->fragments, room, &grown, &whole, m_nameCopy)) {
        case STS_INET_OFFER_NOT_FRAGMENT:
            break;
        case STS_INET_OFFER_REFUSED:
            Fail(txn, StsError(STS_INET_ERROR_INVALID_REPLY, STS_INET_MODULE, __LINE__,
                               "StsInetSocket: invalid or overlapping message fragment"));
            return;
        // The braces end the lock before OnProgress and Requeue: the first is foreign code, and
        // the second takes the lock itself.
        case STS_INET_OFFER_STORED: {
            CCriticalSectionScope scope(m_lock);
            m_partialBytes += grown;
        }
            txn->heldBytes += grown;
            if (txn->notify)
                txn->notify->OnProgress();
            Requeue(txn);
            return;
        case STS_INET_OFFER_COMPLETE: {
            CCriticalSectionScope scope(m_lock);
            // Counts the last growth and removes the whole body. For 300 bytes in three equal
            // pieces, 200 were counted before; 200 + 100 - 300 leaves 0. heldBytes is balanced in
            // the same way below.
            m_partialBytes = m_partialBytes + grown - StsInetPartialBytes(whole);
        }
            txn->heldBytes += grown;
            txn->heldBytes -= StsInetPartialBytes(whole);
            msg->RemoveHeaderByLetter('n');
            if (!msg->GetTxnId())
                msg->RemoveHeaderByLetter('q');
            msg->SetBody(whole->body.Data(), whole->body.Count());
            StsInetPartialFree(whole);
            break;
    }
    const uint32_t sequence = msg->GetReplySeq();
    // Sequence 0 means an unnumbered reply and is delivered at once. A numbered one must be next:
    // with one delivered, 3 is kept; when 2 comes it is delivered, and DeliverHeld follows with 3.
    if (!sequence || sequence == txn->delivered + 1) {
        if (!DeliverOne(txn, msg) || !DeliverHeld(txn))
            return;
        Requeue(txn);
        return;
    }
    // Early: kept in order of sequence until the ones before it came.
    unsigned low = 0;
    unsigned high = txn->held.Count();
    while (low < high) {
        const unsigned middle = (low + high) / 2;
        if (txn->held[middle].sequence < sequence)
            low = middle + 1;
        else
            high = middle;
    }
    // low now points to the first held sequence that is not smaller. The reply is a repeat if that
    // one is equal, or if its number has been delivered already.
    if ((low < txn->held.Count() && txn->held[low].sequence == sequence) || sequence <= txn->delivered) {
        StsInetReportError(msg, STS_INET_ERROR_PROTOCOL, __LINE__,
                           "StsInetSocket: multiple transaction messages with same sequence {%u}", sequence);
        Fail(txn, StsError(STS_INET_ERROR_INVALID_REPLY, STS_INET_MODULE, __LINE__,
                           "StsInetSocket: multiple transaction messages with same sequence"));
        return;
    }
    const uint32_t bytes = msg->GetBodyLength();
    // heldBytes covers both early replies and unfinished fragments of this transaction, so the two
    // share one limit.
    if (txn->heldBytes + bytes > maxHeld) {
        Fail(txn, StsError(STS_INET_ERROR_TIMEOUT, STS_INET_MODULE, __LINE__,
                           "StsInetSocket: held replies over the limit"));
        return;
    }
    // The message is kept as it is; its body moves into its own buffer, out
    // of the socket's read buffer.
    TArray<uint8_t> body;
    body.SetCount(bytes);
    if (bytes)
        std::memcpy(body.Data(), msg->GetBody(), bytes);
    msg->SetBody(body.Data(), bytes);
    // Inserting at low keeps the list sorted, which DeliverHeld and the search above depend on.
    txn->held.InsertAt(low) = StsInetHeld{sequence, msg, bytes};
    txn->heldBytes += bytes;
    *msgInOut = nullptr;
    if (txn->notify)
        txn->notify->OnProgress();
    Requeue(txn);
}

// ---- Links and the timer ----

void CStsInetManager::OnSocketClosing(CStsInetSocket* socket) {
    CCriticalSectionScope scope(m_lock);
    TArray<StsInetTrans*> cancelled;
    for (StsInetTrans* txn : m_waiting) {
        // Transactions cancelled earlier are passed over, so their deadline is not pushed back by
        // another cancel delay.
        if (txn->socket == socket && !txn->cancelled)
            cancelled.Add(txn);
    }
    for (StsInetTrans* txn : cancelled)
        CancelLocked(txn);
}

void CStsInetManager::DropPartials(CStsInetSocket* socket) {
    TArray<StsInetPartial*> dropped;
    {
        CCriticalSectionScope scope(m_lock);
        // Goes backwards, so that removing an entry does not move one that has not been looked at
        // yet.
        for (unsigned i = m_partials.Count(); i--;) {
            if (m_partials[i]->socket == socket) {
                m_partialBytes -= StsInetPartialBytes(m_partials[i]);
                dropped.Add(m_partials[i]);
                m_partials.RemoveAt(i);
            }
        }
    }
    for (StsInetPartial* partial : dropped)
        StsInetPartialFree(partial);
}

// Works in two halves: under the lock what is due leaves the tables, queues and counts, then it is
// freed or failed without the lock. Returns the milliseconds until the next entry is due, or
// UINT32_MAX when nothing asks for a run.
uint32_t CStsInetManager::OnTimer() {
    TArray<StsInetTrans*> due;
    TArray<StsInetPartial*> expired;
    TArray<StsInetRoute*> routes;
    uint32_t wait = UINT32_MAX;
    bool logTimeouts;
    {
        CCriticalSectionScope scope(m_lock);
        const uint32_t now = TimeGetMs();
        const uint32_t options = GetOptionFlags();
        const bool all = m_stopped;
        const bool timeouts = all || !(options & STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT);
        logTimeouts = !all && !(options & STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT_LOGGING);
        auto drain = [&](TPriQ<StsInetTrans, TPriQLessWrapMs>& queue, bool enabled) {
            while (StsInetTrans* top = queue.Top()) {
                // The signed difference survives the clock's wrap: a deadline of 0x10 seen at
                // 0xFFFFFFF0 gives 32 ms left, not a time long past.
                const int32_t left = static_cast<int32_t>(top->deadline - now);
                if (!all && left > 0) {
                    if (enabled && static_cast<uint32_t>(left) < wait)
                        wait = static_cast<uint32_t>(left);
                    return;
                }
                // Due but switched off: the entry stays at the top and adds nothing to the wait,
                // until SetFrameworkOptions starts a new run.
                if (!enabled)
                    return;
                queue.Pop();
                top->queue = nullptr;
                top->hasDeadline = false;
                // Removed from the table while the lock is still held, so no reply can find the
                // transaction between here and Fail below.
                Unlink(top);
                due.Add(top);
            }
        };
        // Cancels are drained even when time-outs are switched off, as a cancelled transaction has
        // no other way to end.
        drain(m_transCancel, true);
        drain(m_transTimeout, timeouts);
        while (StsInetRoute* route = m_routeExpiry.Top()) {
            const int32_t left = static_cast<int32_t>(route->expiry - now);
            if (!all && (left > 0 || !timeouts)) {
                if (timeouts && static_cast<uint32_t>(left) < wait)
                    wait = static_cast<uint32_t>(left);
                break;
            }
            m_routeExpiry.Pop();
            m_routes.Remove(route);
            routes.Add(route);
        }
        for (unsigned i = m_partials.Count(); i--;) {
            StsInetPartial* partial = m_partials[i];
            const int32_t left = static_cast<int32_t>(partial->expiry - now);
            // When stopped, partial messages go whatever their expiry; otherwise a remaining time
            // is counted only while time-outs are on.
            if (all || (timeouts && left <= 0)) {
                m_partialBytes -= StsInetPartialBytes(partial);
                expired.Add(partial);
                m_partials.RemoveAt(i);
            } else if (timeouts && static_cast<uint32_t>(left) < wait) {
                wait = static_cast<uint32_t>(left);
            }
        }
    }
    for (StsInetPartial* partial : expired)
        StsInetPartialFree(partial);
    for (StsInetRoute* route : routes)
        MemDelete(route);
    for (StsInetTrans* txn : due) {
        char peer[100] = "(null)";
        // The transaction's reference keeps the link usable here. One that never got a link is
        // logged with "(null)" as its peer.
        if (CStsInetSocket* socket = txn->socket) {
            char address[ADDRESS_TEXT_CHARS];
            const StsNode& node = socket->GetTarget();
            AddressToStringA(node.address, sizeof address, address, ADDRESS_FORMAT_ADDRESS_PORT);
            StrPrintf(peer, sizeof peer, "%s %u %u %u %u", address, node.number[0], node.number[1], node.number[2],
                      node.number[3]);
        }
        TArray<char> request;
        InetMsgPrintable(&request, txn->request, StrLen(txn->request), 63);
        char text[512];
        StrPrintf(text, sizeof text, "%s, transaction timeout {#%u}, {%s}, {%s}", m_nameCopy, txn->id,
                  request.Data(), peer);
        if (logTimeouts)
            LogPrintfA(LOG_DEBUG, "%s", text);
        m_timeouts.fetch_add(1, std::memory_order_relaxed);
        // Cancelled transactions come through here too, so their notify hears the same time-out
        // error. Fail may delete txn, so it comes last in the loop.
        Fail(txn, StsError(STS_INET_ERROR_TIMEOUT, STS_INET_MODULE, __LINE__, text));
    }
    return wait;
}
