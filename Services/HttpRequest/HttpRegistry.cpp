// The process-wide side of the HTTP client: the registry of live clients,
// the counters, the time-out scan on the timer thread, shutdown, request
// descriptions and the standard body collector.

#include <atomic>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/HttpRequest/HttpRequestInt.h"
#include "Services/Timer/Timer.h"

namespace {

constexpr unsigned REGISTRY_GROW = 64;
constexpr uint32_t SHUTDOWN_POLL_MS = 10;

class CHttpTimer final : public ITimerCallback {
public:
    int32_t OnTimer() override;
    // Does nothing because the callback is a static object that no reference count owns.
    void Release() override {}
};

constinit CCriticalSection s_registryLock;
// Null until the first HttpRegistryAdd and again after the exit handler. The registry lock guards
// this pointer, the array behind it, s_shutDown and s_timer.
constinit TArray<CHttpClientImpl*>* s_clients = nullptr;
// Set by HttpCloseAll and cleared by HttpRequestStartup; while it is set, no client can register
// and no timer is created.
constinit bool s_shutDown = false;
constinit CTimer* s_timer = nullptr;
constinit CHttpTimer s_timerCallback;

constinit std::atomic<uint32_t> s_liveClients{0};
constinit std::atomic<uint32_t> s_liveConnections{0};
constinit std::atomic<uint32_t> s_queued{0};
constinit std::atomic<uint32_t> s_inFlight{0};
constinit std::atomic<uint32_t> s_responseDeadline{HTTP_DEFAULT_DEADLINE_MS};

// A negative delta works through unsigned wrap-around: -1 becomes 4294967295, and 5 + 4294967295
// wraps to 4. Relaxed order is enough for the sum, as the counters guard no other data.
void Count(std::atomic<uint32_t>& counter, int delta) {
    counter.fetch_add(static_cast<uint32_t>(delta), std::memory_order_relaxed);
}

// Takes every registered client with a reference.
void CollectClients(TArray<CHttpClientImpl*>* out) {
    CCriticalSectionScope scope(s_registryLock);
    if (!s_clients)
        return;
    for (CHttpClientImpl* client : *s_clients) {
        // The reference must be taken under the lock. Once the lock is released,
        // HttpRegistryRemove may drop the registry's own reference, and the caller still uses the
        // pointer. The caller releases each one.
        client->AddRef();
        out->Add(client);
    }
}

// Scans every active connection and returns the shortest time left, or TIMER_NEVER when no request
// is waiting. It works on referenced copies of the lists, so CheckTimeout can close a link without
// the registry lock being held.
int32_t CHttpTimer::OnTimer() {
    TArray<CHttpClientImpl*> clients;
    CollectClients(&clients);
    const uint32_t now = TimeGetMs();
    int32_t next = TIMER_NEVER;
    for (CHttpClientImpl* client : clients) {
        TArray<CHttpConnection*> connections;
        client->CollectActive(&connections);
        for (CHttpConnection* connection : connections) {
            const int32_t left = connection->CheckTimeout(now);
            // CheckTimeout gives -1 for no request and 0 for a link already being closed, so
            // neither may set the next run. Results of 4000, 0, -1 and 1500 give 1500.
            if (left > 0 && (next == TIMER_NEVER || left < next))
                next = left;
            connection->Release();
        }
        client->Release();
    }
    return next;
}

void RegistryShutdownAtExit() {
    // Runs before the lock is taken here because it takes the same lock itself. It also sets
    // s_shutDown, so no later HttpRegistryAdd can create the array again once it is deleted.
    HttpCloseAll();
    CCriticalSectionScope scope(s_registryLock);
    MemDelete(s_clients);
    s_clients = nullptr;
}

}  // namespace

void HttpCountClients(int delta) { Count(s_liveClients, delta); }
void HttpCountConnections(int delta) { Count(s_liveConnections, delta); }
void HttpCountQueued(int delta) { Count(s_queued, delta); }
void HttpCountInFlight(int delta) { Count(s_inFlight, delta); }

HttpCounters HttpGetCounters() {
    // The four loads are separate, so the values may belong to slightly different moments.
    return {s_liveClients.load(std::memory_order_relaxed), s_liveConnections.load(std::memory_order_relaxed),
            s_queued.load(std::memory_order_relaxed), s_inFlight.load(std::memory_order_relaxed)};
}

void HttpTimerRequest(uint32_t withinMs) {
    CCriticalSectionScope scope(s_registryLock);
    if (s_shutDown)
        return;
    // Created on first use, under the lock, so that two threads asking at once share one timer.
    if (!s_timer)
        TimerCreate(&s_timerCallback, TIMER_NEVER, &s_timer);
    // The timer takes a signed delay, so larger values are capped: 3000000000 becomes 2147483647
    // instead of turning negative.
    const int32_t delay = withinMs > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(withinMs);
    s_timer->Set(delay, true);
}

// Registers a client, holding a reference for the registry; false after
// shutdown.
bool HttpRegistryAdd(CHttpClientImpl* client) {
    CCriticalSectionScope scope(s_registryLock);
    if (s_shutDown)
        return false;
    if (!s_clients) {
        s_clients = MemNew<TArray<CHttpClientImpl*>>(MemCategoryGetNetworking());
        s_clients->SetChunk(REGISTRY_GROW);
    }
    client->AddRef();
    s_clients->Add(client);
    return true;
}

void HttpRegistryRemove(CHttpClientImpl* client) {
    bool found = false;
    {
        CCriticalSectionScope scope(s_registryLock);
        for (unsigned i = 0; s_clients && i < s_clients->Count(); ++i) {
            if ((*s_clients)[i] == client) {
                s_clients->RemoveAt(i);
                found = true;
                break;
            }
        }
    }
    // Only the call that took the entry out drops the registry's reference. If HttpCloseAll has
    // already emptied the list, nothing is found here and HttpCloseAll does the release. It
    // happens after the lock is gone, since a last release may run the client's destruction.
    if (found)
        client->Release();
}

void HttpCloseAll() {
    TArray<CHttpClientImpl*> clients;
    CTimer* timer;
    {
        CCriticalSectionScope scope(s_registryLock);
        if (s_clients) {
            // The list is taken and s_shutDown set within one locked section, so no client can
            // register in between and be missed. A second call finds an empty list and no timer.
            clients = static_cast<TArray<CHttpClientImpl*>&&>(*s_clients);
            s_clients->Clear();
        }
        s_shutDown = true;
        timer = s_timer;
        s_timer = nullptr;
    }
    if (timer) {
        // Done without the registry lock, which a scan already running needs in CollectClients.
        timer->Delete();
        timer->Release();
    }
    // Each keeps the registry's reference until it is closed.
    for (CHttpClientImpl* client : clients) {
        client->Close(HTTP_ERROR_CLOSED);
        client->Release();
    }
}

bool HttpShutdown(uint32_t milliseconds) {
    const uint32_t start = TimeGetMs();
    // The unsigned difference stays right when the clock wraps: from 4294967290 to 4 is 10 ms.
    // With a time of 0 the loop never sleeps and closing starts at once.
    while (s_liveClients.load(std::memory_order_acquire) && TimeGetMs() - start < milliseconds)
        ThreadSleep(SHUTDOWN_POLL_MS);
    HttpCloseAll();
    // Closing drops only the registry's references, so a client still referenced elsewhere can
    // remain counted and make this false.
    return !s_liveClients.load(std::memory_order_acquire);
}

void HttpRequestStartup() {
    {
        CCriticalSectionScope scope(s_registryLock);
        s_shutDown = false;
    }
    StartupRegisterExit(RegistryShutdownAtExit);
}

// ---- Request descriptions ----

namespace {

// Copies the text with its terminator ("abc" takes 4 bytes) and records it in texts, whose entries
// the destructor frees. Null is stored as an empty string, so the result is never a null text.
const char* KeepText(HttpRequestDesc* desc, const char* text) {
    const unsigned length = text ? StrLen(text) : 0;
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1, MemCategoryGetNetworking()));
    MemCopy(copy, text ? text : "", length + 1);
    desc->texts.Add(copy);
    return copy;
}

}  // namespace

HttpRequestDesc::~HttpRequestDesc() {
    for (char* text : texts)
        MEM_FREE(text);
}

void HttpSetResponseDeadline(uint32_t milliseconds) { s_responseDeadline.store(milliseconds, std::memory_order_relaxed); }

uint32_t HttpGetResponseDeadline() { return s_responseDeadline.load(std::memory_order_relaxed); }

void HttpRequestDescInit(HttpRequestDesc* desc, const char* path) {
    desc->timeoutMs = HTTP_DEFAULT_TIMEOUT_MS;
    // Read once here: a later HttpSetResponseDeadline does not change descriptions already
    // initialised.
    desc->deadlineMs = HttpGetResponseDeadline();
    desc->path = KeepText(desc, path);
    // Only the entries go; text copied for them stays in texts until the description is destroyed.
    desc->cookies.Clear();
    desc->headers.Clear();
}

void HttpRequestDescAddHeader(HttpRequestDesc* desc, const char* name, const char* value) {
    desc->headers.Add(KeepText(desc, name), KeepText(desc, value));
}

void HttpRequestDescAddCookie(HttpRequestDesc* desc, const char* name, const char* value) {
    desc->cookies.Add(KeepText(desc, name), KeepText(desc, value));
}

void HttpRequestDescSetCookieText(HttpRequestDesc* desc, const char* text) {
    HttpRequestDescAddCookie(desc, HTTP_PRECON_COOKIE, text);
}

// ---- The body collector ----

bool HttpCollectResponse(IHttpNotify* notify, CChunkedBuffer* body, CInetMsg* response, const uint8_t* bytes,
                         uint32_t count, uint32_t flags, uint32_t maxBytes) {
    const uint32_t status = response->GetStatusCode();
    // Only a success hands its body on: an error's body is neither held nor
    // measured against the limit, so that its status is what the caller hears.
    const bool success = status == 200 || status == 206;
    if (flags & HTTP_DATA_HEAD) {
        // The buffer may still hold an earlier response, and the size check below counts what is
        // in it.
        body->Clear();
        // A declared length past the limit is refused before any of it is held.
        if (success && response->HasLengthHeader() &&
            static_cast<uint64_t>(response->GetContentLength()) > maxBytes) {
            notify->OnError(StsError(HTTP_ERROR_TOO_LARGE, 0, 0, "response larger than expected"));
            return false;
        }
    }
    if (count && success) {
        // Written without adding, which could overflow; the first test keeps maxBytes - count from
        // going below zero. With a limit of 100 and 70 held, 30 more bytes pass (70 > 70 is false)
        // and 40 are refused (70 > 60).
        if (count > maxBytes || body->Count() > maxBytes - count) {
            notify->OnError(StsError(HTTP_ERROR_TOO_LARGE, 0, 0, "response larger than expected"));
            return false;
        }
        body->Append(bytes, count);
    }
    // Tested after the append because one call may carry both the last bytes and the completion
    // flag.
    if (!(flags & HTTP_DATA_COMPLETE))
        return true;
    if (success) {
        notify->OnResponse(response, body);
    } else if (status == 404) {
        notify->OnError(StsError(HTTP_ERROR_NOT_FOUND, 0, 0, "server replied with 404"));
    } else {
        LogPrintfA(LOG_DEBUG, "HTTP error status code %u {%s}", status, response->GetReason());
        notify->OnError(StsError(HTTP_ERROR_STATUS, 0, 0, "server replied with an error status code"));
    }
    // Also true after an error status: the response was read to its end, whereas false tells the
    // connection to drop it and close.
    return true;
}
