#pragma once
// The HTTP client of the content downloads: plain HTTP/1.1 GET requests over
// keep-alive connections. One client serves one logical server, a list of
// host names resolved to a pool of addresses (one per name); requests are
// queued, sent on idle connections or on new ones up to a connection limit,
// bounded in their silence by a process-wide timer, and their responses are
// handed to a notify object piece by piece. Each address's throughput and
// failures are measured: an address that fails three times, or that is much
// slower than the best one, leaves the pool.
//
// Threads: requests come from any thread; notifies run on the Socket pool's
// threads (or on the calling thread for errors found at once), never with a
// lock of this module held. Clients and notifies are reference counted.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Services/ChunkedBuffer/ChunkedBuffer.h"
#include "Services/StsInetError/StsInetError.h"

class CInetMsg;
struct NetAddress;

// Error codes of the records the notify receives.
constexpr uint32_t HTTP_ERROR_CLOSED = 3;      // the client was closed, or the socket is gone
constexpr uint32_t HTTP_ERROR_STATUS = 4;      // an error status
constexpr uint32_t HTTP_ERROR_CONNECTION = 7;  // no usable address; the connection failed, was lost or dropped
constexpr uint32_t HTTP_ERROR_TIMEOUT = 42;    // the request stayed silent for its time-out, or passed its deadline
constexpr uint32_t HTTP_ERROR_TOO_LARGE = 48;  // the body is larger than the caller expects
constexpr uint32_t HTTP_ERROR_NOT_FOUND = 51;  // status 404

// Flags of IHttpNotify::OnData.
constexpr uint32_t HTTP_DATA_HEAD = 1;      // the head has arrived (the call carries no bytes)
constexpr uint32_t HTTP_DATA_COMPLETE = 2;  // the response is complete

constexpr uint32_t HTTP_DEFAULT_TIMEOUT_MS = 30000;
// The time-out bounds a request's silence; the deadline bounds its whole
// response, so that a server that drips a byte now and then cannot hold a
// request for ever. Generous: a whole large file at a slow rate fits.
constexpr uint32_t HTTP_DEFAULT_DEADLINE_MS = 30 * 60 * 1000;
constexpr uint16_t HTTP_DEFAULT_PORT = 80;
constexpr unsigned HTTP_DEFAULT_CONNECTION_LIMIT = 8;
// An address leaves the pool after this many failures.
constexpr uint32_t HTTP_ADDRESS_FAILURE_LIMIT = 3;
// Addresses are compared for speed once they have received this long.
constexpr uint32_t HTTP_SLOW_MEASURE_MS = 30000;
// Connections carry this much of a response body without allocating.
constexpr uint32_t HTTP_BODY_INLINE_BYTES = 50000;
constexpr uint32_t HTTP_BODY_CHUNK_BYTES = 16384;
// The name of the cookie entry whose text is sent as it stands.
constexpr char HTTP_PRECON_COOKIE[] = "__PRECON__";

// The caller's side of one request.
class IHttpNotify {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    // A complete response of status 200 or 206 (called by HttpCollectResponse).
    virtual void OnResponse(CInetMsg* response, CChunkedBuffer* body) = 0;
    // The request failed; the notify hears nothing more of it.
    virtual void OnError(const StsError& error) = 0;
    // The response's head (HTTP_DATA_HEAD, no bytes), body bytes, and its
    // end (HTTP_DATA_COMPLETE). False drops the response: the connection
    // closes and the notify hears nothing more of it.
    virtual bool OnData(CChunkedBuffer* body, CInetMsg* response, const uint8_t* bytes, uint32_t count,
                        uint32_t flags) = 0;

protected:
    ~IHttpNotify() = default;
};

// What to request; built on the caller's stack and serialised when sent.
struct HttpRequestDesc {
    uint32_t timeoutMs = HTTP_DEFAULT_TIMEOUT_MS;
    // From the send to the response's end; 0: none. A request past it fails
    // with HTTP_ERROR_TIMEOUT.
    uint32_t deadlineMs = HTTP_DEFAULT_DEADLINE_MS;
    const char* path = nullptr;  // the request target, for example a content path with a query
    // Names and values are copies kept by the description.
    TDictionary<const char*, const char*> cookies{8};
    TDictionary<const char*, const char*, THashKeyI<const char*>> headers{8};
    TArray<char*> texts;

    HttpRequestDesc() = default;
    ~HttpRequestDesc();
    HttpRequestDesc(const HttpRequestDesc&) = delete;
    HttpRequestDesc& operator=(const HttpRequestDesc&) = delete;
};

// Time-out 30000 ms, the process's response deadline, no cookies, no extra
// headers.
void HttpRequestDescInit(HttpRequestDesc* desc, const char* path);
// The response deadline that descriptions start with (a deployment setting;
// HTTP_DEFAULT_DEADLINE_MS until set; 0: none).
void HttpSetResponseDeadline(uint32_t milliseconds);
uint32_t HttpGetResponseDeadline();
void HttpRequestDescAddHeader(HttpRequestDesc* desc, const char* name, const char* value);
void HttpRequestDescAddCookie(HttpRequestDesc* desc, const char* name, const char* value);
// A complete cookie text, sent without "name=".
void HttpRequestDescSetCookieText(HttpRequestDesc* desc, const char* text);

class CHttpClient {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;
    // Fails every queued request with the reason and ends every connection;
    // only the first call does anything.
    virtual void Close(uint32_t reason = HTTP_ERROR_CLOSED) = 0;
    // Queues the request; the notify gets its answer (OnError at once, with
    // HTTP_ERROR_CLOSED, on a closed client).
    virtual void SendRequest(const HttpRequestDesc& desc, IHttpNotify* notify) = 0;
    virtual void SendGet(const char* path, IHttpNotify* notify) = 0;
    virtual bool IsClosed() = 0;

protected:
    virtual ~CHttpClient() = default;
};

// Creates a client (one reference for the caller), registers it and starts a
// look-up of every host name ("name" or "name:port"; port 80 when none), and
// returns at once. hostHeader is the value of the Host header (a final '.'
// removed). The limit bounds the open connections.
CHttpClient* HttpClientCreate(unsigned hostCount, const char* const* hostNames, const char* hostHeader,
                              unsigned connectionLimit, bool removeSlowAddresses);

// The standard collector for OnData: with HTTP_DATA_HEAD the buffer is
// emptied first; the bytes of a 200 or 206 are appended, at most maxBytes in
// all (more, or a Content-Length that declares more, fails the request with
// HTTP_ERROR_TOO_LARGE as soon as it is seen), those of any other status are
// dropped as they come; with HTTP_DATA_COMPLETE the status decides: 200 and 206 call OnResponse, 404 calls OnError with
// HTTP_ERROR_NOT_FOUND, any other is logged and calls OnError with
// HTTP_ERROR_STATUS. Returns false when the request failed here.
bool HttpCollectResponse(IHttpNotify* notify, CChunkedBuffer* body, CInetMsg* response, const uint8_t* bytes,
                         uint32_t count, uint32_t flags, uint32_t maxBytes);

// Waits (checking every 10 ms, at most the given time) until no client is
// alive, then closes the remaining ones; true when none is alive at the end.
bool HttpShutdown(uint32_t milliseconds);
// Closes every registered client with HTTP_ERROR_CLOSED and empties the
// registry; the module's timer goes with it.
void HttpCloseAll();

// Live objects, for tests and diagnostics.
struct HttpCounters {
    uint32_t clients;
    uint32_t connections;
    uint32_t queued;
    uint32_t inFlight;
};
HttpCounters HttpGetCounters();
// The addresses a client has in its pool now (at most max), with their
// failure counts.
unsigned HttpClientGetAddresses(CHttpClient* client, unsigned max, NetAddress* addresses, uint32_t* failures);

// Lets the module run again after HttpCloseAll (tests; a process starts it once).
void HttpRequestStartup();
