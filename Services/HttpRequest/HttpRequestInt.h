#pragma once
// The HTTP client's objects: the client with its queue and address pool, and
// one connection per TCP link with its response reader.
//
// Locks: the registry's, each client's and each connection's, never nested:
// clients are collected under the registry's lock and used after it is
// released; a client's lock and a connection's are taken one after the
// other. Notifies, sends, connects and forced closes run with no client lock
// held. References keep clients, connections, sockets and notifies alive
// across these hand-offs.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Services/InetMsg/InetMsg.h"

class CHttpClientImpl;

// A serialised request waiting for a connection.
struct HttpQueuedRequest {
    uint8_t* bytes;
    uint32_t length;
    IHttpNotify* notify;  // one reference held
    uint32_t timeoutMs;
    uint32_t deadlineMs;  // 0: none
};

struct HttpAddressEntry {
    NetAddress address;
    uint32_t failures;
    uint32_t active;
    uint64_t bytes;
    uint64_t ms;
};

struct HttpHostEntry {
    char16_t* name;
    uint32_t lookupId;
    bool pending;
};

// The receive states of a connection.
enum HttpRecvState : uint32_t {
    HTTP_RECV_HEAD = 0,
    HTTP_RECV_BODY = 1,
    HTTP_RECV_CHUNK_SIZE = 2,
    HTTP_RECV_CHUNK_EXTENSION = 3,
    HTTP_RECV_CHUNK_SIZE_LF = 4,
    HTTP_RECV_CHUNK_DATA = 5,
    HTTP_RECV_CHUNK_DATA_CR = 6,
    HTTP_RECV_CHUNK_DATA_LF = 7,
    HTTP_RECV_TRAILER = 8,
    HTTP_RECV_TRAILER_LF = 9,
    HTTP_RECV_TRAILER_START = 10,
    HTTP_RECV_END_LF = 11,
};

constexpr int32_t HTTP_NO_TIMEOUT = -1;
// Reads whose statistics a connection may sum before the client takes them.
constexpr uint64_t HTTP_STATS_FLUSH_BYTES = 256u << 10;
constexpr uint32_t HTTP_STATS_FLUSH_MS = 100;

class CHttpConnection final : public ISocketNotify {
public:
    CHttpConnection(CHttpClientImpl* client, const NetAddress& address);

    void AddRef() { m_refCount.AddRef(); }
    void Release();

    // Starts the connect; false when no attempt was made.
    bool Connect();
    // Sends a request taken from the queue (its notify reference moves here).
    void Send(HttpQueuedRequest& request);
    // Ends the link with a reason; the request in flight hears it later.
    void ForceClose(uint32_t reason, bool log);
    // The time-out scan: HTTP_NO_TIMEOUT when no request waits, 0 when the
    // request's silence reached its time-out or the response passed its
    // deadline (the link is being closed), else the time left to the nearer.
    int32_t CheckTimeout(uint32_t now);
    const NetAddress& Address() const { return m_address; }

    // ---- ISocketNotify ----
    bool OnConnect(ISocket* socket, const SocketConnectInfo& info) override;
    void OnConnectFailed(const SocketConnectInfo& info) override;
    void OnClose(ISocket* socket) override;
    bool OnRead(ISocket* socket, uint32_t bytesAvailable, const uint8_t* buffer, uint32_t* outUsed) override;
    void OnWriteState(ISocket*, const uint32_t*) override {}

private:
    friend struct MemAccess;
    ~CHttpConnection();

    bool Receive(const uint8_t* bytes, uint32_t count, uint32_t* used, bool* reusable);
    bool ReceiveHead(const uint8_t* bytes, uint32_t count, uint32_t* used, bool* reusable, bool* interim);
    bool ReceiveChunked(uint8_t byte);
    bool Deliver(const uint8_t* bytes, uint32_t count, uint32_t flags);
    void Complete(bool* reusable);
    void DropNotify();
    IHttpNotify* TakeNotify();
    bool Fail(const char* text);
    // Whether the socket has received bytes beyond those the reader consumed.
    bool HasUnreadBytes(ISocket* socket) const;

    CRefCount m_refCount{1};
    CHttpClientImpl* m_client;  // referenced
    NetAddress m_address;
    uint32_t m_connectId = 0;
    std::atomic<uint32_t> m_state{HTTP_ERROR_CONNECTION};
    std::atomic<int32_t> m_timeoutMs{HTTP_NO_TIMEOUT};
    std::atomic<uint32_t> m_lastActivity{0};
    std::atomic<int32_t> m_deadlineMs{HTTP_NO_TIMEOUT};
    std::atomic<uint32_t> m_sentAt{0};

    // The receive side: touched by the socket thread that reads, and by a
    // send only while no request is in flight.
    CInetMsgHolder m_response;
    uint32_t m_recvState = HTTP_RECV_HEAD;
    uint64_t m_remaining = 0;
    bool m_closeAfter = false;
    bool m_closeLink = false;  // the response just completed ends the link
    // The stream bytes the reader has consumed: when the link has received
    // more while no request is in flight, nobody asked for them.
    std::atomic<uint64_t> m_consumed{0};
    // The link ends because the server spoke before a request went out.
    std::atomic<bool> m_spokeFirst{false};

    // Statistics not yet handed to the client: reads in a row are summed,
    // and the client takes them when a response ends, every so many bytes or
    // milliseconds, or when its pool has changed.
    uint64_t m_pendingBytes = 0;
    uint32_t m_pendingMs = 0;
    uint32_t m_poolGeneration = 0;

    CCriticalSection m_lock;  // m_socket, and changes of m_notify
    ISocket* m_socket = nullptr;
    // Set and taken under the lock; the reading thread also reads it without.
    std::atomic<IHttpNotify*> m_notify{nullptr};

    uint8_t m_bodyMemory[HTTP_BODY_INLINE_BYTES + 64];
    CChunkedBuffer m_body;
};

class CHttpClientImpl final : public CHttpClient, public IAddressLookupNotify {
public:
    CHttpClientImpl(const char* hostHeader, unsigned connectionLimit, bool removeSlow);

    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void Close(uint32_t reason) override;
    void SendRequest(const HttpRequestDesc& desc, IHttpNotify* notify) override;
    void SendGet(const char* path, IHttpNotify* notify) override;
    bool IsClosed() override { return m_closed.load(std::memory_order_acquire); }

    void OnLookup(const char16_t* host, unsigned count, const NetAddress* addresses) override;

    // Starts the look-ups of the host names.
    void StartLookups(unsigned count, const char* const* names);
    // A connection came up.
    void OnConnectionReady(CHttpConnection* connection);
    // A request taken for a link that cannot carry it goes back to the front
    // of the queue (its notify reference with it).
    void Requeue(HttpQueuedRequest& request);
    // After reads: statistics, slow addresses, the next request. *generation
    // gets the pool's generation.
    void OnConnectionData(CHttpConnection* connection, bool reusable, uint64_t bytes, uint32_t elapsedMs,
                          uint32_t* generation);
    // Changes whenever an address leaves the pool.
    uint32_t PoolGeneration() const { return m_poolGeneration.load(std::memory_order_acquire); }
    // A connection ended (failed: its connect failed or a request was lost).
    void OnConnectionEnded(CHttpConnection* connection, bool failed);
    // Adds the active connections (referenced) to the array.
    void CollectActive(TArray<CHttpConnection*>* out);
    unsigned GetAddresses(unsigned max, NetAddress* addresses, uint32_t* failures);

private:
    friend struct MemAccess;
    ~CHttpClientImpl() override;

    // The steps below run under m_lock and say what to do after it.
    bool TakeNext(HttpQueuedRequest* request);
    CHttpConnection* OpenLocked();
    HttpAddressEntry* FindAddress(const NetAddress& address);
    void RemoveAddressLocked(const NetAddress& address);
    void RemoveSlowLocked();
    bool LookupsPending() const;
    bool RemoveFrom(TArray<CHttpConnection*>* list, CHttpConnection* connection);
    void Dispatch(CHttpConnection* idle, HttpQueuedRequest* request, bool haveRequest, CHttpConnection* opened);

    CRefCount m_refCount{1};
    std::atomic<bool> m_closed{false};
    std::atomic<uint32_t> m_poolGeneration{0};
    char* m_hostHeader;
    unsigned m_limit;
    bool m_removeSlow;

    CCriticalSection m_lock;
    TArray<HttpHostEntry> m_hosts;
    unsigned m_open = 0;
    TArray<CHttpConnection*> m_ready;   // connected and idle, referenced
    TArray<CHttpConnection*> m_active;  // connecting or carrying a request, referenced
    TArray<HttpQueuedRequest> m_queued;
    TArray<HttpAddressEntry> m_pool;
};

// The module's counters and timer.
void HttpCountQueued(int delta);
void HttpCountInFlight(int delta);
void HttpCountConnections(int delta);
// Asks the time-out scan to run within the time.
void HttpTimerRequest(uint32_t withinMs);
