/*
 * Answers the page kit's file reads through readers that game code adds, loads whole asset files
 * in the background for such readers, and keeps the cookie file sealed. A kit read is wrapped in a
 * response that stays in the handler's pending set until a reader answers it or Close orphans it.
 * Asset threads copy chunks into a request and move it from the running to the finished list under
 * a shared lock; the loader's Update then calls the load handlers on the client thread. A cookie
 * read takes the whole path: file handler, cookie reader, asset loader, unsealing step, response.
 */
#include "Engine/TolmWeb/TwWebFiles.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Services/Crypt/CptCbc.h"
#include "Services/Crypt/CptProtect.h"

#include "Services/Asset/Asset.h"

// ---- The file handler ----

class TwCohFileHandler::CResponse final : public IWebLoadHandler {
public:
    // While the read is pending, both m_owner and m_request are set. Take and Orphan clear both,
    // so whichever comes first settles the kit's request and the other finds null.
    CResponse(TwCohFileHandler* owner, const TwKitOps* kit, TwKitFileRequest* request)
        : m_owner(owner), m_kit(kit), m_request(request) {}
    // Taking the request may let go of this response's last reference (a
    // reader that answers inside Read), so the kit is read before it.
    void OnData(const void* data, uint32_t size) override {
        const TwKitOps* kit = m_kit;
        if (TwKitFileRequest* request = Take())
            kit->FileRespond(request, data, size, nullptr);
    }
    void OnFailed() override {
        const TwKitOps* kit = m_kit;
        if (TwKitFileRequest* request = Take())
            kit->FileFail(request);
    }
    // The handler goes: the kit's request is handed back, and a later
    // answer does nothing.
    TwKitFileRequest* Orphan() {
        m_owner = nullptr;
        return std::exchange(m_request, nullptr);
    }

private:
    // The kit's request goes once; a handler still there forgets this response.
    TwKitFileRequest* Take() {
        TwKitFileRequest* request = m_request;
        m_request = nullptr;
        if (m_owner && request) {
            TwCohFileHandler* owner = m_owner;
            m_owner = nullptr;
            owner->Forget(this);
        }
        // Forget may have dropped the last reference to this object, so the local is returned and
        // no member is touched after it.
        return request;
    }
    TwCohFileHandler* m_owner;
    const TwKitOps* m_kit;
    TwKitFileRequest* m_request;
};

// Close may have run before; a second pass finds both lists empty.
TwCohFileHandler::~TwCohFileHandler() { Close(); }

void TwCohFileHandler::Close() {
    // The reads still pending fail first, so a reader that answers as it
    // goes answers no one.
    TArray<CResponse*> pending = std::move(m_pending);
    // Each list is moved to a local and its member replaced before the walk, so a call back into
    // the handler meets an empty list, not the one being walked.
    m_pending = TArray<CResponse*>();
    for (CResponse* response : pending) {
        if (TwKitFileRequest* request = response->Orphan())
            m_kit->FileFail(request);
        // Drops the pending set's reference; a reader that still holds the response keeps it
        // alive, orphaned.
        response->Release();
    }
    TArray<IWebFileReader*> readers = std::move(m_readers);
    m_readers = TArray<IWebFileReader*>(64);
    for (IWebFileReader* reader : readers)
        reader->Release();
}

// The list holds one reference per entry. A reader added twice has two places, and removal by
// pointer takes only the first.
void TwCohFileHandler::AddFileReader(IWebFileReader* reader) {
    ASSERT(reader);
    reader->AddRef();
    m_readers.Add(reader);
}

// The last reader fills the gap, so the order changes: taking A out of A, B, C leaves C, B, and
// Find then asks C first.
void TwCohFileHandler::RemoveFileReader(unsigned index) {
    ASSERTMSG(index < m_readers.Count(), "index < m_readers.Count()");
    if (index >= m_readers.Count())
        return;
    IWebFileReader* reader = m_readers[index];
    m_readers[index] = m_readers[m_readers.Count() - 1];
    m_readers.SetCount(m_readers.Count() - 1);
    // Released once the list no longer names it, since its destructor may run here.
    reader->Release();
}

void TwCohFileHandler::RemoveFileReader(IWebFileReader* reader) {
    for (unsigned i = 0; i < m_readers.Count(); ++i) {
        if (m_readers[i] == reader) {
            RemoveFileReader(i);
            return;
        }
    }
}

void TwCohFileHandler::Update() {
    for (unsigned i = 0; i < m_readers.Count(); ++i)
        m_readers[i]->Update();
}

IWebFileReader* TwCohFileHandler::Find(const char16_t* address) const {
    if (StrLen(address) < 7)
        return nullptr;
    for (IWebFileReader* reader : m_readers) {
        if (reader->CanRead(address + 7))
            return reader;
    }
    return nullptr;
}

void TwCohFileHandler::Read(const char* address, TwKitFileRequest* request) {
    ASSERTMSG(request, "response != NULL");
    TString<char16_t> wide;
    wide.AssignUtf8(address ? address : "");
    IWebFileReader* reader = wide.Count() ? Find(wide.Str()) : nullptr;
    if (!reader) {
        m_kit->FileFail(request);
        return;
    }
    // The response joins the pending set before the reader sees it: a reader may answer inside
    // Read, and Forget must find it there.
    auto* response = new CResponse(this, m_kit, request);
    response->AddRef();  // the pending set's
    m_pending.Add(response);
    // The list's reference may go while Read runs, through a removal or Close; this one keeps the
    // reader alive until it returns.
    TRef<IWebFileReader> keep(reader);
    reader->Read(wide.Str(), response);
}

// The first reader whose CanRead accepts the address decides the result; if its Write refuses, no
// later reader is tried.
bool TwCohFileHandler::Write(const char16_t* address, const void* data, uint32_t size) {
    IWebFileReader* reader = Find(address);
    return reader && reader->Write(address, data, size);
}

void TwCohFileHandler::Forget(CResponse* response) {
    for (unsigned i = 0; i < m_pending.Count(); ++i) {
        if (m_pending[i] == response) {
            m_pending[i] = m_pending[m_pending.Count() - 1];
            m_pending.SetCount(m_pending.Count() - 1);
            response->Release();
            return;
        }
    }
    ASSERTMSG(false, "m_pending.Contains(response)");
}

// ---- The asset loader ----

struct TwAssetLoadRequest;

// The lock guards the flag and both lists. The lists hold plain pointers, while each request
// shares ownership of the state, so the state lasts as long as any load.
struct TwAssetLoadState {
    CCriticalSection lock;
    bool destroyed = false;
    TArray<TwAssetLoadRequest*> running;
    TArray<TwAssetLoadRequest*> finished{64};
};

namespace {

// The caller holds the state's lock.
void RemoveRequest(TArray<TwAssetLoadRequest*>& list, TwAssetLoadRequest* request) {
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (list[i] == request) {
            list[i] = list[list.Count() - 1];
            list.SetCount(list.Count() - 1);
            return;
        }
    }
}

}  // namespace

// One load under way. The client thread looks at the buffer and counts only after taking the
// request from the finished list, under the lock OnLoaded used to put it there. Answer deletes it,
// or OnLoaded does once the loader is destroyed.
struct TwAssetLoadRequest final : ILoadNotify {
    std::shared_ptr<TwAssetLoadState> state;
    // Client thread only; taken away when the loader goes first.
    TRef<IWebLoadHandler> handler;
    uint8_t* buffer = nullptr;
    uint32_t received = 0;
    uint32_t expected = 0;
    bool broken = false;

    ~TwAssetLoadRequest() { std::free(buffer); }

    // Asset worker threads.
    static unsigned Chunk(const void* data, uint32_t size, uint32_t offset, uint32_t, unsigned, void* user) {
        auto* request = static_cast<TwAssetLoadRequest*>(user);
        if (!data || !size)
            return 0;
        if (!request->buffer) {
            // malloc(0) may return null, which would pass for a lack of memory, so at least one
            // byte is asked for.
            request->buffer = static_cast<uint8_t*>(std::malloc(request->expected ? request->expected : 1));
            if (!request->buffer) {
                request->broken = true;
                return 3;
            }
        }
        // Added in 64 bits: offset 0xfffffff0 plus size 0x20 would wrap to 0x10 in 32 bits and
        // pass the check.
        if (uint64_t{offset} + size > request->expected) {
            request->broken = true;
            return 3;
        }
        std::memcpy(request->buffer + offset, data, size);
        request->received += size;
        return 0;
    }
    // Any thread. Decided under the lock, freed after it.
    void OnLoaded(void*, uint32_t) override {
        bool dropped = false;
        {
            CCriticalSectionScope scope(state->lock);
            RemoveRequest(state->running, this);
            dropped = state->destroyed;
            if (!dropped)
                state->finished.Add(this);
        }
        // Outside the scope, because this request may hold the last reference to the state and so
        // to the lock. A request on the finished list may already be deleted by the client thread,
        // so only the local is read.
        if (dropped)
            delete this;
    }
};

TwAssetLoader::~TwAssetLoader() {
    if (!m_destroyed)
        Destroy();
}

void TwAssetLoader::Load(const char16_t* name, IWebLoadHandler* handler, unsigned priority) {
    ASSERTMSG(!m_destroyed, "!m_destroyed");
    TRef<IWebLoadHandler> keep(handler);
    uint64_t size = 0;
    if (!AssetHasBackend() || !AssetGetInfo(name, &size, nullptr) || size > TW_ASSET_LOAD_MAX_BYTES) {
        handler->OnFailed();
        return;
    }
    if (!m_state)
        m_state = std::make_shared<TwAssetLoadState>();
    auto* request = new TwAssetLoadRequest;
    request->state = m_state;
    request->handler = handler;
    // Fits in 32 bits: larger files than 64 << 20 = 67108864 bytes were refused above.
    request->expected = static_cast<uint32_t>(size);
    {
        CCriticalSectionScope scope(m_state->lock);
        // Listed before the load starts, as OnLoaded may run on another thread before
        // AssetLoadDecoded returns.
        m_state->running.Add(request);
    }
    AssetLoadDecoded(name, &TwAssetLoadRequest::Chunk, request, request, nullptr, priority);
}

void TwAssetLoader::Answer() {
    if (!m_state)
        return;
    TArray<TwAssetLoadRequest*> finished;
    {
        CCriticalSectionScope scope(m_state->lock);
        finished = std::move(m_state->finished);
        m_state->finished = TArray<TwAssetLoadRequest*>(64);
    }
    // Answered outside the lock: a handler may start another load.
    for (TwAssetLoadRequest* request : finished) {
        // An empty file brings no chunk: received and expected are both 0, and the handler gets
        // OnData with size 0 and a non-null pointer.
        if (!request->broken && request->received == request->expected)
            request->handler->OnData(request->buffer ? request->buffer : reinterpret_cast<const uint8_t*>(""),
                                     request->received);
        else
            request->handler->OnFailed();
        delete request;
    }
}

void TwAssetLoader::Update() {
    ASSERTMSG(!m_destroyed, "!m_destroyed");
    Answer();
}

void TwAssetLoader::Destroy() {
    ASSERTMSG(!m_destroyed, "!alreadyDestroyed");
    m_destroyed = true;
    // The loads still under way finish unanswered; their handlers are let
    // go here, on the client thread, not by the asset thread that ends them.
    std::vector<TRef<IWebLoadHandler>> handlers;
    // The handlers taken here are released when the function returns, after the lock, so their
    // destructors do not run under it.
    if (m_state) {
        CCriticalSectionScope scope(m_state->lock);
        m_state->destroyed = true;
        for (TwAssetLoadRequest* request : m_state->running)
            handlers.push_back(std::move(request->handler));
    }
    // Requests that finished before the flag was set still have their handlers and are answered
    // now; OnLoaded adds none after it.
    Answer();
}

// ---- The cookie reader ----

namespace {

// Opens the sealed cookie file before the kit sees it.
class CUnsealing final : public IWebLoadHandler {
public:
    explicit CUnsealing(IWebLoadHandler* response) : m_response(response) {}
    void OnData(const void* data, uint32_t size) override {
        TArray<uint8_t> plain;
        if (!CryptUnprotectBytes(data, size, &plain)) {
            LogPrintfA(LOG_ERROR, "WebBrowser: the cookie file does not open; the pages start without cookies");
            m_response->OnFailed();
            return;
        }
        m_response->OnData(plain.Count() ? plain.Data() : reinterpret_cast<const uint8_t*>(""), plain.Count());
        // The plain bytes are only lent for the call above; a receiver that needs them longer
        // copies them inside OnData.
        CryptWipe(plain.Data(), plain.Count());
    }
    void OnFailed() override { m_response->OnFailed(); }

private:
    TRef<IWebLoadHandler> m_response;
};

}  // namespace

TwCohCookieReader::TwCohCookieReader(const char16_t* cookieFile) : m_file(cookieFile), m_loader(new TwAssetLoader) {}

TwCohCookieReader::~TwCohCookieReader() { m_loader->Destroy(); }

void TwCohCookieReader::Update() { m_loader->Update(); }

bool TwCohCookieReader::CanRead(const char16_t* address) { return address && StrCmp(address, u"cookies.dat") == 0; }

// The temporary reference lasts until Load returns, and by then the request holds its own or the
// load has failed.
void TwCohCookieReader::Read(const char16_t*, IWebLoadHandler* response) {
    m_loader->Load(m_file.Str(), TRef<IWebLoadHandler>(new CUnsealing(response)).Get(), 2);
}

bool TwCohCookieReader::Write(const char16_t*, const void* data, uint32_t size) {
    TArray<uint8_t> sealed;
    // When sealing fails nothing is written, so the stored file stays as it was.
    if (!CryptProtectBytes(data, size, &sealed))
        return false;
    return AssetWrite(m_file.Str(), sealed.Count(), sealed.Data());
}
