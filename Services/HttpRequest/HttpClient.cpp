// The HTTP client: its queue of requests, its connections and its pool of
// addresses with their statistics.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/HttpRequest/HttpRequestInt.h"
#include "Services/InetMsg/InetMsgOut.h"

bool HttpRegistryAdd(CHttpClientImpl* client);
void HttpRegistryRemove(CHttpClientImpl* client);
void HttpCountClients(int delta);

namespace {

constexpr double MEGABYTE = 1024.0 * 1024.0;

char* CopyText(const char* text) {
    const unsigned length = text ? StrLen(text) : 0;
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1, MemCategoryGetNetworking()));
    MemCopy(copy, text ? text : "", length + 1);
    return copy;
}

// The request target as sent: bytes that could end or split the request
// line (controls, blanks, bytes outside ASCII) are percent-encoded.
void AppendTarget(TArray<char>* out, const char* path) {
    if (!path || !*path)
        path = "/";
    for (; *path; ++path) {
        const uint8_t ch = static_cast<uint8_t>(*path);
        // Printable ASCII passes unchanged, '%' included, so a path that is already encoded is not
        // encoded twice. A blank, byte 32, becomes "%20".
        if (ch > 32 && ch < 127) {
            out->Add(static_cast<char>(ch));
        } else {
            out->Add('%');
            out->Add(StrHexDigit(ch >> 4));
            out->Add(StrHexDigit(ch & 15));
        }
    }
    out->Add(0);
}

// The Cookie header's value: entries joined by ';', each name=value except
// the complete text of the precon entry.
void JoinCookies(const HttpRequestDesc& desc, TArray<char>* out) {
    auto& cookies = const_cast<TDictionary<const char*, const char*>&>(desc.cookies);
    for (auto it = cookies.begin(); it != cookies.end(); ++it) {
        const auto& entry = *it;
        // The separator overwrites the terminator left by the entry before; otherwise the header
        // value would stop after the first cookie. Entries a=1 and b=2 give "a=1;b=2".
        if (out->Count())
            out->Top() = ';';
        if (!StrCmp(entry.key, HTTP_PRECON_COOKIE))
            out->AppendPrintf("%s", entry.value);
        else
            out->AppendPrintf("%s=%s", entry.key, entry.value);
    }
}

// Copies everything to be sent into one block, so desc need not outlive the call. The block
// belongs to the request and is freed by FailRequest or by CHttpConnection::Send. The notify is
// left for the caller to set.
void Serialize(const HttpRequestDesc& desc, const char* hostHeader, HttpQueuedRequest* request) {
    CInetMsgOut out(INET_OUT_HTTP);
    TArray<char> target;
    AppendTarget(&target, desc.path);
    out.StartRequest("GET", target.Data(), "HTTP/1.1");
    if (desc.cookies.Count()) {
        TArray<char> cookie;
        JoinCookies(desc, &cookie);
        out.AddHeader("Cookie", cookie.Data());
    }
    auto& headers = const_cast<TDictionary<const char*, const char*, THashKeyI<const char*>>&>(desc.headers);
    for (auto it = headers.begin(); it != headers.end(); ++it)
        out.AddHeader((*it).key, (*it).value);
    out.AddHeader("Host", hostHeader);
    out.AddHeader("Connection", "keep-alive");
    out.EndHead();
    request->length = out.TotalBytes();
    request->bytes = static_cast<uint8_t*>(MEM_ALLOC(request->length, MemCategoryGetNetworking()));
    out.CopyBytes(request->bytes, request->length);
    request->timeoutMs = desc.timeoutMs;
    request->deadlineMs = desc.deadlineMs;
}

// Ends a request that will not be sent and gives up its notify reference and its bytes. The fields
// are not cleared, so the request must not be used again. Call it without m_lock, since OnError is
// the receiver's code and may call the client.
void FailRequest(HttpQueuedRequest& request, uint32_t reason, const char* text) {
    request.notify->OnError(StsError(reason, 0, 0, text));
    request.notify->Release();
    MEM_FREE(request.bytes);
}

}  // namespace

// A limit of 0 is raised to 1, since OpenLocked would otherwise never open a connection. One
// trailing dot is cut from the host header, so "host." is sent as "host".
CHttpClientImpl::CHttpClientImpl(const char* hostHeader, unsigned connectionLimit, bool removeSlow)
    : m_hostHeader(CopyText(hostHeader)), m_limit(connectionLimit ? connectionLimit : 1), m_removeSlow(removeSlow) {
    const unsigned length = StrLen(m_hostHeader);
    if (length && m_hostHeader[length - 1] == '.')
        m_hostHeader[length - 1] = 0;
    HttpCountClients(1);
}

// Each connection holds a reference to the client until its own destructor, so none can be left
// when this runs.
CHttpClientImpl::~CHttpClientImpl() {
    for (HttpQueuedRequest& request : m_queued)
        FailRequest(request, HTTP_ERROR_CLOSED, "client closed");
    for (HttpHostEntry& host : m_hosts)
        MEM_FREE(host.name);
    MEM_FREE(m_hostHeader);
    HttpCountClients(-1);
}

void CHttpClientImpl::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

// ---- Look-ups ----

void CHttpClientImpl::StartLookups(unsigned count, const char* const* names) {
    {
        // All entries are marked pending before the first look-up starts. Were they added one at a
        // time, an early result without an address could find nothing else pending and close the
        // client while other names were still to be looked up.
        CCriticalSectionScope scope(m_lock);
        for (unsigned i = 0; i < count; ++i) {
            HttpHostEntry& host = m_hosts.New();
            const unsigned chars = StrLen(names[i]) + 1;
            host.name = static_cast<char16_t*>(MEM_ALLOC(chars * sizeof(char16_t), MemCategoryGetNetworking()));
            StrConvertUtf8ToWide(host.name, names[i], chars);
            host.pending = true;
        }
    }
    // An address text completes before AddressLookup returns: the entry is
    // marked pending first, and the id is kept only while it still is.
    for (unsigned i = 0; i < count; ++i) {
        const char16_t* name;
        {
            CCriticalSectionScope scope(m_lock);
            name = m_hosts[i].name;
        }
        AddRef();  // the look-up's, released by its result
        uint32_t id = 0;
        AddressLookup(&id, name, HTTP_DEFAULT_PORT, this);
        CCriticalSectionScope scope(m_lock);
        if (m_hosts[i].pending)
            m_hosts[i].lookupId = id;
    }
}

bool CHttpClientImpl::LookupsPending() const {
    for (const HttpHostEntry& host : m_hosts) {
        if (host.pending)
            return true;
    }
    return false;
}

void CHttpClientImpl::OnLookup(const char16_t* name, unsigned count, const NetAddress* addresses) {
    bool closeNow = false;
    CHttpConnection* opened = nullptr;
    {
        CCriticalSectionScope scope(m_lock);
        // Each result clears one entry: if the same name was given twice, the second result clears
        // the second entry.
        for (HttpHostEntry& host : m_hosts) {
            if (host.pending && !StrCmp(host.name, name)) {
                host.pending = false;
                host.lookupId = 0;
                break;
            }
        }
        // Only the first address of a result is used, and one already in the pool is not added
        // again, so two names for one server share an entry and its counters.
        if (count && !FindAddress(addresses[0]))
            m_pool.Add({addresses[0], 0, 0, 0, 0});
        // Closing waits for the last look-up, as a name that failed may be followed by one that
        // works.
        if (!LookupsPending() && !IsClosed()) {
            if (!m_pool.Count())
                closeNow = true;
            else if (m_queued.Count() && !m_ready.Count())
                opened = OpenLocked();
        }
    }
    if (opened && !opened->Connect())
        OnConnectionEnded(opened, true);
    if (opened)
        opened->Release();
    if (closeNow)
        Close(HTTP_ERROR_CONNECTION);
    Release();
}

// ---- Requests ----

void CHttpClientImpl::SendGet(const char* path, IHttpNotify* notify) {
    HttpRequestDesc desc;
    HttpRequestDescInit(&desc, path);
    SendRequest(desc, notify);
}

void CHttpClientImpl::SendRequest(const HttpRequestDesc& desc, IHttpNotify* notify) {
    if (IsClosed()) {
        notify->OnError(StsError(HTTP_ERROR_CLOSED, 0, 0, "client closed"));
        return;
    }
    HttpQueuedRequest request;
    Serialize(desc, m_hostHeader, &request);
    notify->AddRef();
    request.notify = notify;
    CHttpConnection* idle = nullptr;
    CHttpConnection* opened = nullptr;
    HttpQueuedRequest next = {};
    bool haveNext = false;
    {
        CCriticalSectionScope scope(m_lock);
        // Close sets m_closed before it takes m_lock to empty the queue. A request added here
        // while the flag is still clear is therefore found by Close, and a later one is refused,
        // so none is left unanswered.
        if (!IsClosed()) {
            m_queued.Add(request);
            HttpCountQueued(1);
            // A null notify marks the local copy as handed over: the queue now owns the reference
            // and the bytes, and the failure path below is skipped.
            request.notify = nullptr;
            if (m_ready.Count()) {
                idle = m_ready[0];
                m_ready.RemoveAt(0);
                m_active.Add(idle);
                // The idle connection gets the request at the front of the queue, which need not
                // be the new one.
                haveNext = TakeNext(&next);
                idle->AddRef();
            } else {
                // Null when the connection limit is reached or no address is known yet; the
                // request then stays queued until a connection or a look-up result picks it up.
                opened = OpenLocked();
            }
        }
    }
    if (request.notify) {
        FailRequest(request, HTTP_ERROR_CLOSED, "client closed");
        return;
    }
    Dispatch(idle, &next, haveNext, opened);
}

// Carries out what was chosen under m_lock, and must run without it: Send can come back through
// Requeue and a failed Connect through OnConnectionEnded, and both take the lock. It uses up the
// references taken on idle and opened, either of which may be null.
void CHttpClientImpl::Dispatch(CHttpConnection* idle, HttpQueuedRequest* request, bool haveRequest,
                               CHttpConnection* opened) {
    if (idle) {
        ASSERTMSG(haveRequest, "gotRequest");
        idle->Send(*request);
        idle->Release();
    }
    if (opened) {
        // OnConnectionEnded may choose an address again and come back here. Each pass adds a
        // failure to an address, and one that reaches HTTP_ADDRESS_FAILURE_LIMIT leaves the pool,
        // so the chain ends.
        if (!opened->Connect())
            OnConnectionEnded(opened, true);
        opened->Release();
    }
}

bool CHttpClientImpl::TakeNext(HttpQueuedRequest* request) {
    ASSERTMSG(m_queued.Count(), "m_queuedRequests.Count()");
    // The first request is served and the last one takes its place.
    *request = m_queued[0];
    // With A, B, C queued, A is taken and C, B remain, so C goes next and arrival order is not
    // kept. A single entry is copied onto itself before the Pop.
    m_queued[0] = m_queued.Top();
    m_queued.Pop();
    HttpCountQueued(-1);
    return true;
}

CHttpConnection* CHttpClientImpl::OpenLocked() {
    if (IsClosed() || m_open >= m_limit || !m_pool.Count())
        return nullptr;
    ASSERTMSG(!m_ready.Count(), "!m_readySockets.Head()");
    HttpAddressEntry* best = &m_pool[0];
    for (HttpAddressEntry& entry : m_pool) {
        // The strict comparison keeps the earlier entry on a tie: with 2, 1 and 1 connections the
        // second address is chosen.
        if (entry.active < best->active)
            best = &entry;
    }
    CHttpConnection* connection = MemNew<CHttpConnection>(MemCategoryGetNetworking(), this, best->address);
    m_active.Add(connection);  // the list's reference
    // Counted before the connect, so connects still under way also use up the limit.
    // OnConnectionEnded takes both counts back.
    ++m_open;
    ++best->active;
    connection->AddRef();  // the caller's, for the connect
    return connection;
}

// ---- Connections ----

bool CHttpClientImpl::RemoveFrom(TArray<CHttpConnection*>* list, CHttpConnection* connection) {
    for (unsigned i = 0; i < list->Count(); ++i) {
        if ((*list)[i] == connection) {
            list->RemoveAt(i);
            return true;
        }
    }
    return false;
}

void CHttpClientImpl::OnConnectionReady(CHttpConnection* connection) {
    HttpQueuedRequest request = {};
    bool haveRequest = false;
    bool close = false;
    {
        CCriticalSectionScope scope(m_lock);
        if (IsClosed()) {
            close = true;
        } else if (m_queued.Count()) {
            // With work waiting, the connection stays in m_active, where OpenLocked put it.
            // Otherwise it moves to m_ready and the list's reference moves with it.
            haveRequest = TakeNext(&request);
        } else if (RemoveFrom(&m_active, connection)) {
            m_ready.Add(connection);
        }
    }
    if (close)
        connection->ForceClose(HTTP_ERROR_CLOSED, false);
    if (haveRequest)
        connection->Send(request);
}

void CHttpClientImpl::Requeue(HttpQueuedRequest& request) {
    bool queued = false;
    {
        CCriticalSectionScope scope(m_lock);
        if (!IsClosed()) {
            // Goes in front, where TakeNext looks, so a request that its link could not carry is
            // served next.
            m_queued.InsertAt(0) = request;
            HttpCountQueued(1);
            queued = true;
        }
    }
    if (!queued)
        FailRequest(request, HTTP_ERROR_CLOSED, "client closed");
    // The bytes and the notify now belong to the queue or are gone, so the sender's copy is
    // emptied.
    request = {};
}

// The pointer leads into m_pool, so it is good only under m_lock and until the pool changes.
HttpAddressEntry* CHttpClientImpl::FindAddress(const NetAddress& address) {
    for (HttpAddressEntry& entry : m_pool) {
        if (!AddressCompareWithPort(entry.address, address))
            return &entry;
    }
    return nullptr;
}

void CHttpClientImpl::RemoveAddressLocked(const NetAddress& address) {
    for (unsigned i = 0; i < m_pool.Count(); ++i) {
        if (!AddressCompareWithPort(m_pool[i].address, address)) {
            m_pool.RemoveAt(i);
            // Connections compare this number in OnRead and report early when it has moved;
            // OnConnectionData then closes the active ones whose address is gone.
            m_poolGeneration.fetch_add(1, std::memory_order_acq_rel);
            // Nothing may read address after the removal: it can refer to the removed entry
            // itself, as it does when RemoveSlowLocked calls.
            return;
        }
    }
}

void CHttpClientImpl::RemoveSlowLocked() {
    const HttpAddressEntry* slowest = nullptr;
    const HttpAddressEntry* fastest = nullptr;
    double slowRate = 0;
    double fastRate = 0;
    for (const HttpAddressEntry& entry : m_pool) {
        if (entry.ms <= HTTP_SLOW_MEASURE_MS)
            continue;
        const double rate = static_cast<double>(entry.bytes) * 1000.0 / static_cast<double>(entry.ms);
        if (!slowest || rate < slowRate) {
            slowest = &entry;
            slowRate = rate;
        }
        if (!fastest || rate > fastRate) {
            fastest = &entry;
            fastRate = rate;
        }
    }
    // An address goes only when it is below a quarter of the best rate: against 8 MB/s, 1.9 is
    // removed and 2.0 stays. With a single measured address both pointers meet and the test fails,
    // so it is kept.
    if (!slowest || !fastest || !(fastRate / 4 > slowRate))
        return;
    char slowText[ADDRESS_TEXT_CHARS];
    char fastText[ADDRESS_TEXT_CHARS];
    AddressToStringA(slowest->address, sizeof slowText, slowText, ADDRESS_FORMAT_ADDRESS_PORT);
    AddressToStringA(fastest->address, sizeof fastText, fastText, ADDRESS_FORMAT_ADDRESS_PORT);
    LogPrintfA(LOG_ERROR,
               "Removing slow IP {%s} from IP pool.  Bytes received from this IP: {%dMB %fMBs}, vs best IP {%s: %dMB "
               "%fMBs}",
               slowText, static_cast<int>(slowest->bytes >> 20), slowRate / MEGABYTE, fastText,
               static_cast<int>(fastest->bytes >> 20), fastRate / MEGABYTE);
    RemoveAddressLocked(slowest->address);
}

void CHttpClientImpl::OnConnectionData(CHttpConnection* connection, bool reusable, uint64_t bytes,
                                       uint32_t elapsedMs, uint32_t* generation) {
    TArray<CHttpConnection*> dropped;
    HttpQueuedRequest request = {};
    bool haveRequest = false;
    {
        CCriticalSectionScope scope(m_lock);
        if (HttpAddressEntry* entry = FindAddress(connection->Address())) {
            entry->bytes += bytes;
            entry->ms += elapsedMs;
        }
        if (m_removeSlow)
            RemoveSlowLocked();
        for (CHttpConnection* active : m_active) {
            if (FindAddress(active->Address()))
                continue;
            // The reference keeps the connection alive until it is closed below, after the lock is
            // released, since closing can lead to OnConnectionEnded.
            active->AddRef();
            dropped.Add(active);
            if (active == connection)
                reusable = false;
        }
        if (reusable) {
            if (!IsClosed() && m_queued.Count())
                haveRequest = TakeNext(&request);
            else if (RemoveFrom(&m_active, connection))
                m_ready.Add(connection);
        }
        *generation = PoolGeneration();
    }
    if (haveRequest)
        connection->Send(request);
    for (CHttpConnection* active : dropped) {
        active->ForceClose(HTTP_ERROR_CONNECTION, true);
        active->Release();
    }
}

// The caller must hold its own reference to the connection, which in turn keeps the client alive
// once the list's reference is released.
void CHttpClientImpl::OnConnectionEnded(CHttpConnection* connection, bool failed) {
    bool listed = false;
    bool closeNow = false;
    CHttpConnection* idle = nullptr;
    CHttpConnection* opened = nullptr;
    HttpQueuedRequest request = {};
    bool haveRequest = false;
    {
        CCriticalSectionScope scope(m_lock);
        // A connection in neither list was already accounted for; skipping the counts then keeps
        // m_open and active from going down twice.
        listed = RemoveFrom(&m_ready, connection) || RemoveFrom(&m_active, connection);
        if (listed) {
            --m_open;
            if (HttpAddressEntry* entry = FindAddress(connection->Address())) {
                --entry->active;
                if (failed && ++entry->failures >= HTTP_ADDRESS_FAILURE_LIMIT) {
                    char text[ADDRESS_TEXT_CHARS];
                    AddressToStringA(entry->address, sizeof text, text, ADDRESS_FORMAT_ADDRESS_PORT);
                    LogPrintfA(LOG_ERROR, "Removing faulty IP {%s} from IP pool.", text);
                    RemoveAddressLocked(connection->Address());
                }
            }
        }
        if (!IsClosed()) {
            // With no address left and none to come, queued requests could never be served. The
            // close waits for the end of the scope because Close takes m_lock itself.
            if (!m_pool.Count() && !LookupsPending()) {
                closeNow = true;
            } else if (m_queued.Count()) {
                if (m_ready.Count()) {
                    idle = m_ready[0];
                    m_ready.RemoveAt(0);
                    m_active.Add(idle);
                    idle->AddRef();
                    haveRequest = TakeNext(&request);
                } else {
                    opened = OpenLocked();
                }
            }
        }
    }
    if (listed)
        connection->Release();  // the list's reference
    Dispatch(idle, &request, haveRequest, opened);
    if (closeNow)
        Close(HTTP_ERROR_CONNECTION);
}

// Each connection comes with a reference that the receiver must release, so it can be used after
// m_lock is gone.
void CHttpClientImpl::CollectActive(TArray<CHttpConnection*>* out) {
    CCriticalSectionScope scope(m_lock);
    for (CHttpConnection* connection : m_active) {
        connection->AddRef();
        out->Add(connection);
    }
}

unsigned CHttpClientImpl::GetAddresses(unsigned max, NetAddress* addresses, uint32_t* failures) {
    CCriticalSectionScope scope(m_lock);
    unsigned count = 0;
    for (const HttpAddressEntry& entry : m_pool) {
        if (count == max)
            break;
        addresses[count] = entry.address;
        if (failures)
            failures[count] = entry.failures;
        ++count;
    }
    return count;
}

void CHttpClientImpl::Close(uint32_t reason) {
    // Only the first call gets through; a later one returns at once and its reason is ignored.
    if (m_closed.exchange(true, std::memory_order_acq_rel))
        return;
    TArray<uint32_t> lookups;
    TArray<HttpQueuedRequest> queued;
    TArray<CHttpConnection*> connections;
    {
        CCriticalSectionScope scope(m_lock);
        for (const HttpHostEntry& host : m_hosts) {
            if (host.pending && host.lookupId)
                lookups.Add(host.lookupId);
        }
    }
    for (uint32_t id : lookups)
        AddressLookupCancel(id);
    HttpRegistryRemove(this);
    {
        CCriticalSectionScope scope(m_lock);
        // The queue is moved out and the connections are referenced so that the errors and closes
        // below run without m_lock, as both can call back into the client.
        queued = static_cast<TArray<HttpQueuedRequest>&&>(m_queued);
        for (CHttpConnection* connection : m_ready) {
            connection->AddRef();
            connections.Add(connection);
        }
        for (CHttpConnection* connection : m_active) {
            connection->AddRef();
            connections.Add(connection);
        }
    }
    for (HttpQueuedRequest& request : queued) {
        // These requests do not pass through TakeNext, which otherwise lowers the count.
        HttpCountQueued(-1);
        FailRequest(request, reason, "client closed");
    }
    for (CHttpConnection* connection : connections) {
        connection->ForceClose(reason, reason != HTTP_ERROR_CLOSED);
        connection->Release();
    }
}

unsigned HttpClientGetAddresses(CHttpClient* client, unsigned max, NetAddress* addresses, uint32_t* failures) {
    return static_cast<CHttpClientImpl*>(client)->GetAddresses(max, addresses, failures);
}

CHttpClient* HttpClientCreate(unsigned hostCount, const char* const* hostNames, const char* hostHeader,
                              unsigned connectionLimit, bool removeSlowAddresses) {
    CHttpClientImpl* client =
        MemNew<CHttpClientImpl>(MemCategoryGetNetworking(), hostHeader, connectionLimit, removeSlowAddresses);
    // After shutdown a client is born closed: its requests fail at once.
    if (HttpRegistryAdd(client))
        client->StartLookups(hostCount, hostNames);
    else
        client->Close(HTTP_ERROR_CLOSED);
    // The caller owns this reference. The client may already be closed here, for instance when it
    // could not be registered, and then answers requests with an error.
    return client;
}
