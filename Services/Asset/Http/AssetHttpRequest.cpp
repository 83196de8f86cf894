/*
 * Turns requests for asset data into HTTP requests on one shared client and reports each result
 * through a notify, a handle or both. Each public request function creates a reference-counted
 * object, and HttpSubmit formats its path from the current requester's settings and sends it. The
 * client then feeds that object data, a response or an error, which drive its state to complete or
 * failed. AssetHttpCreate has to install a requester first; without one a request fails at once.
 * s_httpLock guards the swap of requester and client, while atomics hold the failure records that
 * callers poll.
 */
#include "Services/Asset/Http/AssetHttpRequest.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/HttpRequest/HttpRequest.h"
#include "Services/InetMsg/InetMsg.h"

namespace {

constexpr unsigned ASSET_HTTP_PATH_CHARS = 512;
constexpr unsigned ASSET_HTTP_HOST_CHARS = 256;
constexpr unsigned ASSET_HTTP_MAX_HOSTS = 16;
// The longest description is a patch's, "0x%08x->0x%08x": 10 + 2 + 10 = 22 characters and the
// terminator, which fits in 32.
constexpr unsigned ASSET_HTTP_DESCRIBE_CHARS = 32;

// A request starts in progress and leaves that state once. CAssetRequest goes through responding
// while it checks and stores a response, CFileRequest goes straight to notifying, and both end
// complete or failed. Cancelled is reached from in progress alone, so a late Cancel can't undo a
// response that is already being handled.
enum : uint32_t {
    REQUEST_STATE_IN_PROGRESS = 0,
    REQUEST_STATE_RESPONDING = 1,
    REQUEST_STATE_COMPLETE = 2,
    REQUEST_STATE_CANCELLED = 3,
    REQUEST_STATE_FAILED = 4,
    // Ending: the notify hears of it before the state turns complete or
    // failed, since a caller that sees either may let the notify go.
    REQUEST_STATE_NOTIFYING = 5,
};

enum class ERequestKind : uint8_t { Latest, Manifest, PlainFile, CompressedFile, Patch };

// Settings of the current server connection. They are kept after the client is built so that
// AssetHttpReset can build another from the same values; the client pointer is the part that
// changes after creation. The requester owns the cookie text and one reference to the client, and
// HttpDestroyRequester gives up both.
struct AssetHttpRequester {
    char host[ASSET_HTTP_HOST_CHARS];
    uint32_t programId;
    char* cookie;
    uint32_t pathNumber;
    uint32_t alternateHostCount;
    // 0 selects HTTP_DEFAULT_CONNECTION_LIMIT when the client is built.
    uint32_t connectionCount;
    CHttpClient* client;
};

// Guards the requester pointer and its client pointer.
CCriticalSection s_httpLock;
// Null until AssetHttpCreate and again after AssetHttpShutdown; requests made then end with
// ASSET_HTTP_ERROR_NO_REQUESTER.
AssetHttpRequester* s_httpRequester;
// Counted failures since a CAssetRequest last stored a response. Relaxed order is enough here
// because no other data is published through the counter.
std::atomic<uint32_t> s_httpFailureStreak{0};
// The connection trouble since the last answer: the first failure's clock
// reading (0: none; a reading of 0 is stored as 1), the retries announced
// and the last one's wait.
std::atomic<uint32_t> s_troubleSinceMs{0};
std::atomic<uint32_t> s_troubleRetries{0};
std::atomic<uint32_t> s_troubleWaitMs{0};

// Ends the trouble period. The last wait stays in s_troubleWaitMs, so that value has a meaning
// only while the retry count is above 0.
void HttpNoteAnswer() {
    s_troubleSinceMs.store(0, std::memory_order_relaxed);
    s_troubleRetries.store(0, std::memory_order_relaxed);
}

void HttpNoteConnectionFailure() {
    const uint32_t now = TimeGetMs();
    uint32_t expected = 0;
    // The exchange succeeds only from 0, so further failures in the same period leave the first
    // one's time in place.
    s_troubleSinceMs.compare_exchange_strong(expected, now ? now : 1, std::memory_order_relaxed);
}
// Written and read under s_httpLock. While it is empty, HttpHostPattern gives the default pattern
// instead.
char s_httpHostPattern[ASSET_HTTP_HOST_CHARS] = "";

const char* HttpHostPattern() { return s_httpHostPattern[0] ? s_httpHostPattern : ASSET_HTTP_DEFAULT_HOST_PATTERN; }

// A header's first value, or null when it is absent or empty.
const char* HttpHeaderValue(const CInetMsg* response, const char* name) {
    const char* value = response->GetHeaderValue(name);
    return value && value[0] ? value : nullptr;
}

// A number header in automatic base (0x hexadecimal, leading 0 octal): its
// low 32 bits, so that checksums above 0x7fffffff come through whole.
uint32_t HttpHeaderNumber(const char* text) { return static_cast<uint32_t>(StrToInt64(text, nullptr, 0)); }

// The server's checksum headers read with the automatic base; the 32 bits
// of the signed value are the checksum.
bool HttpReadChecksums(const CInetMsg* response, uint32_t* crcRaw, uint32_t* crcExt) {
    const char* raw = HttpHeaderValue(response, "X-Tolm-Checksum-Raw");
    const char* ext = HttpHeaderValue(response, "X-Tolm-Checksum-Ext");
    // One header without the other counts as no checksums, and both outputs are then set to 0 so
    // that the caller doesn't read stale values.
    if (!raw || !ext) {
        *crcRaw = *crcExt = 0;
        return false;
    }
    *crcRaw = HttpHeaderNumber(raw);
    *crcExt = HttpHeaderNumber(ext);
    return true;
}

// "bytes <start>-<end>/<total>" in base 10. The range must describe the body
// received: end - start + 1 bytes, all within the total.
bool HttpParseContentRange(const char* value, uint32_t bodyLength, uint32_t* start, uint32_t* end, uint32_t* total) {
    // For example "bytes 100-199/1000" with a body of 100 bytes gives start 100, end 199 and total
    // 1000. The outputs are written only after every check has passed, so a rejected value leaves
    // the caller's defaults alone.
    if (StrLen(value) < 8 || StrCmp(value, "bytes ", 6) != 0)
        return false;
    const char* at = value + 6;
    const char* next;
    const uint64_t first = StrToUnsigned64(at, &next, 10);
    // When no digits were read, next still equals at; this refuses an empty number, and for the
    // total also the form "*".
    if (next == at || *next != '-')
        return false;
    at = next + 1;
    const uint64_t last = StrToUnsigned64(at, &next, 10);
    if (next == at || *next != '/')
        return false;
    at = next + 1;
    const uint64_t whole = StrToUnsigned64(at, &next, 10);
    if (next == at || *next)
        return false;
    // The order matters: once last is known to be at least first and below a total that fits 32
    // bits, the length sum can't wrap and the three casts lose nothing. An empty body can't match,
    // since the smallest range is 1 byte.
    if (whole > UINT32_MAX || last < first || last >= whole || last - first + 1 != bodyLength)
        return false;
    *start = static_cast<uint32_t>(first);
    *end = static_cast<uint32_t>(last);
    *total = static_cast<uint32_t>(whole);
    return true;
}

// The error record without its text, whose storage belongs to the sender.
StsError HttpKeepError(const StsError& error) {
    StsError kept = error;
    kept.text = nullptr;
    return kept;
}

// A request whose body is collected in memory and checked when the whole response is there. The
// state is an atomic instead of a lock: whoever moves it out of in progress may write the plain
// result fields, and readers look at them only after seeing complete or failed.
class CAssetRequest final : public IHttpNotify, public IAssetDownload {
public:
    CAssetRequest(ERequestKind kind, IAssetHttpNotify* notify, uint32_t srcFileId, uint32_t fileId, uint32_t maxBytes)
        : m_notify(notify), m_maxBytes(maxBytes), m_kind(kind) {
        switch (kind) {
        case ERequestKind::Latest:
            StrCopy(m_describe, "latest", ASSET_HTTP_DESCRIBE_CHARS);
            break;
        case ERequestKind::Manifest:
            StrCopy(m_describe, "manifest", ASSET_HTTP_DESCRIBE_CHARS);
            break;
        case ERequestKind::PlainFile:
        case ERequestKind::CompressedFile:
            StrPrintf(m_describe, ASSET_HTTP_DESCRIBE_CHARS, "0x%08x", fileId);
            break;
        case ERequestKind::Patch:
            StrPrintf(m_describe, ASSET_HTTP_DESCRIBE_CHARS, "0x%08x->0x%08x", srcFileId, fileId);
            break;
        }
    }

    // ---- Reference count (both interfaces) ----
    void AddRef() override { m_refs.AddRef(); }
    // The last reference destroys the object. The caller and the client each hold one, so either
    // may let go first.
    void Release() override {
        if (m_refs.Release(nullptr, "before"))
            MemDelete(this);
    }
    unsigned GetRefCount() override { return m_refs.Count(); }

    // ---- HTTP side ----
    bool OnData(CChunkedBuffer* body, CInetMsg* response, const uint8_t* bytes, uint32_t count,
                uint32_t flags) override {
        // A head marks the start of a response, so the count begins again and an earlier attempt's
        // bytes aren't added to this one's.
        if (flags & HTTP_DATA_HEAD) {
            m_bytesReceived.store(0, std::memory_order_relaxed);
            // The server answers, whatever it says.
            HttpNoteAnswer();
        }
        // Counted before HttpCollectResponse sees the bytes, so the progress figure includes a
        // piece that it may refuse. The state isn't consulted, so the figure can still move after
        // a cancel.
        m_bytesReceived.fetch_add(count, std::memory_order_relaxed);
        return HttpCollectResponse(this, body, response, bytes, count, flags, m_maxBytes);
    }

    void OnResponse(CInetMsg* response, CChunkedBuffer* body) override {
        uint32_t expected = REQUEST_STATE_IN_PROGRESS;
        // Claims the request. If Cancel or an error came first, the response is dropped and the
        // notify isn't called. From here on Cancel returns false.
        if (!m_state.compare_exchange_strong(expected, REQUEST_STATE_RESPONDING, std::memory_order_acq_rel))
            return;
        m_hasChecksums = HttpReadChecksums(response, &m_crcRaw, &m_crcExt);

        const uint32_t length = body->Count();
        // Checked before anything is allocated: a range that doesn't describe the received body
        // fails the request, as the caller couldn't place the bytes in the file.
        if (!AssetHttpReadRange(response, length, &m_rangeStart, &m_rangeEnd, &m_rangeTotal)) {
            LogPrintfA(LOG_ERROR, "Unrecognized Content-Range HTTP response for %s", m_describe);
            Fail(StsError(ASSET_HTTP_ERROR_STATUS));
            return;
        }
        if (const char* lengthText = HttpHeaderValue(response, "X-Tolm-Checksum-Length")) {
            const uint32_t expectedLength = HttpHeaderNumber(lengthText);
            // The header is compared with the total and not with the body, so it also works for
            // partial responses. A body of 100 bytes sent as "bytes 100-199/1000" needs the header
            // to say 1000.
            if (expectedLength != m_rangeTotal) {
                LogPrintfA(LOG_ERROR, "Bad HTTP response for %s -- length: %u; expected: %u", m_describe, m_rangeTotal,
                           expectedLength);
                Fail(StsError(ASSET_HTTP_ERROR_STATUS));
                return;
            }
        }

        // An empty body still gets 1 byte, so that a non-null m_data means the data hasn't been
        // taken yet.
        m_data = MEM_ALLOC(length ? length : 1, MemCategoryGetDownload());
        body->CopyOut(m_data, 0, length);
        m_length = length;
        // A stored response ends the streak. The trouble record is already cleared by the head of
        // any answer, so an answer with a bad status ends the trouble but not the streak.
        s_httpFailureStreak.store(0, std::memory_order_relaxed);
        // The first exchange left expected at in progress, so it has to be set to the state this
        // one starts from.
        expected = REQUEST_STATE_RESPONDING;
        const bool stored =
            m_state.compare_exchange_strong(expected, REQUEST_STATE_NOTIFYING, std::memory_order_acq_rel);
        ASSERTMSG(stored, "Invalid state for OnHttpResponse.");
        // The state is still notifying during this call. IsComplete returns false and TakeData
        // would assert, so the notify can only signal that the data is about to be ready.
        if (m_notify)
            m_notify->OnSuccess();
        // The release store pairs with the acquire load in IsComplete: a thread that sees complete
        // also sees the data, length, range and checksums written above.
        m_state.store(REQUEST_STATE_COMPLETE, std::memory_order_release);
    }

    void OnError(const StsError& error) override { Fail(error); }

    // ---- Caller side ----
    bool IsComplete() override { return m_state.load(std::memory_order_acquire) == REQUEST_STATE_COMPLETE; }
    bool IsFailed() override { return m_state.load(std::memory_order_acquire) == REQUEST_STATE_FAILED; }
    // True means that the request was still in progress and the notify won't be called any more.
    // False means that a response or error was already being handled, or that the request had
    // ended.
    bool Cancel() override {
        uint32_t expected = REQUEST_STATE_IN_PROGRESS;
        return m_state.compare_exchange_strong(expected, REQUEST_STATE_CANCELLED, std::memory_order_acq_rel);
    }
    // The length of the received body, which for a partial response is smaller than the total from
    // GetRange. It stays valid after TakeData.
    uint32_t GetSize() override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        return m_length;
    }
    void GetRange(uint32_t* start, uint32_t* end, uint32_t* total) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        *start = m_rangeStart;
        *end = m_rangeEnd;
        *total = m_rangeTotal;
    }
    // Hands the allocation to the caller, who then has to free it. A second call returns null with
    // length 0; data that nobody takes is freed by the destructor.
    void* TakeData(uint32_t* length) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        void* data = m_data;
        *length = data ? m_length : 0;
        m_data = nullptr;
        return data;
    }
    uint32_t GetBytesReceived() override { return m_bytesReceived.load(std::memory_order_relaxed); }
    bool GetChecksums(uint32_t* crcRaw, uint32_t* crcExt) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        *crcRaw = m_crcRaw;
        *crcExt = m_crcExt;
        return m_hasChecksums;
    }
    void GetError(StsError* error) override {
        // The record is written before the state turns failed.
        if (IsFailed())
            *error = m_error;
        else
            *error = StsError();
    }

private:
    friend struct ::MemAccess;
    ~CAssetRequest() override {
        // A request that was never sent must be cancelled before its last Release, as HttpSubmit
        // does when there is no client.
        ASSERTMSG(m_state.load(std::memory_order_relaxed) != REQUEST_STATE_IN_PROGRESS,
                  "m_state != REQUEST_STATE_IN_PROGRESS");
        if (m_data)
            MEM_FREE(m_data);
    }

    // A patch that is missing or broken falls back to whole files, so only
    // connection trouble counts against the server for it.
    bool CountsTowardStreak(const StsError& error) const {
        if (error.code == ASSET_HTTP_ERROR_CONNECTION || error.code == ASSET_HTTP_ERROR_NO_REQUESTER)
            return true;
        // A bad status counts for the kinds other than a patch, and the remaining error codes
        // count for none.
        return error.code == ASSET_HTTP_ERROR_STATUS && m_kind != ERequestKind::Patch;
    }

    // Shared end for errors from the client and for responses that OnResponse rejects. The
    // counters move before the state is tested, so connection trouble is noted even if the caller
    // has already cancelled; the notify is called only when this call wins the state.
    void Fail(const StsError& error) {
        if (CountsTowardStreak(error))
            s_httpFailureStreak.fetch_add(1, std::memory_order_relaxed);
        if (error.code == ASSET_HTTP_ERROR_CONNECTION || error.code == ASSET_HTTP_ERROR_NO_REQUESTER)
            HttpNoteConnectionFailure();
        uint32_t expected = REQUEST_STATE_IN_PROGRESS;
        bool failed = m_state.compare_exchange_strong(expected, REQUEST_STATE_NOTIFYING, std::memory_order_acq_rel);
        if (!failed) {
            // The failed exchange wrote the actual state into expected. This second try covers a
            // failure raised inside OnResponse, where the state is already responding.
            expected = REQUEST_STATE_RESPONDING;
            failed = m_state.compare_exchange_strong(expected, REQUEST_STATE_NOTIFYING, std::memory_order_acq_rel);
        }
        if (!failed)
            return;
        // Written before the notify and before the release store below. GetError returns a blank
        // record until the state is failed, so a notify has to use the record it is passed.
        m_error = HttpKeepError(error);
        if (m_notify)
            m_notify->OnError(m_error);
        m_state.store(REQUEST_STATE_FAILED, std::memory_order_release);
    }

    // Starts with the creation reference, which HttpSubmit passes to the caller through the handle
    // or releases itself.
    CRefCount m_refs{1};
    // Borrowed and not reference-counted. It has to stay alive until the handle reads complete or
    // failed, or until Cancel has returned true.
    IAssetHttpNotify* m_notify;
    uint32_t m_maxBytes;
    std::atomic<uint32_t> m_state{REQUEST_STATE_IN_PROGRESS};
    std::atomic<uint32_t> m_bytesReceived{0};
    uint32_t m_crcRaw = 0;
    uint32_t m_crcExt = 0;
    bool m_hasChecksums = false;
    StsError m_error;
    // Owned until TakeData passes it on; null before a response is stored and after it is taken.
    void* m_data = nullptr;
    uint32_t m_rangeStart = 0;
    uint32_t m_rangeEnd = 0;
    uint32_t m_rangeTotal = 0;
    uint32_t m_length = 0;
    ERequestKind m_kind;
    char m_describe[ASSET_HTTP_DESCRIBE_CHARS];
};

// A whole plain file read straight into the caller's buffer.
class CFileRequest final : public IHttpNotify, public IAssetDownload {
public:
    // The buffer stays the caller's and must hold expectedSize bytes. It has to remain valid until
    // the request reads complete or failed, or until Cancel has returned true.
    CFileRequest(IAssetHttpNotify* notify, uint32_t fileId, void* buffer, uint32_t expectedSize)
        : m_notify(notify), m_fileId(fileId), m_buffer(static_cast<uint8_t*>(buffer)), m_expected(expectedSize) {}

    void AddRef() override { m_refs.AddRef(); }
    void Release() override {
        if (m_refs.Release(nullptr, "before"))
            MemDelete(this);
    }
    unsigned GetRefCount() override { return m_refs.Count(); }

    // Handles the stream itself, so no second copy of the file is collected. The lock is held
    // during the copy: once Cancel has returned, no write to the buffer is under way or will
    // follow.
    bool OnData(CChunkedBuffer*, CInetMsg* response, const uint8_t* bytes, uint32_t count, uint32_t flags) override {
        bool succeeded = false;
        bool failed = false;
        {
            CCriticalSectionScope scope(m_lock);
            if (m_state != REQUEST_STATE_IN_PROGRESS)
                return true;
            // A new head starts over at the beginning of the buffer, so a repeated response
            // overwrites what an earlier one left.
            if (flags & HTTP_DATA_HEAD) {
                m_status = response->GetStatusCode();
                m_copied = 0;
                m_errorTextLength = 0;
            }
            if (count) {
                if (m_status == 200) {
                    // Bytes that don't fit are counted but not copied. With 100 expected and 90
                    // copied, a piece of 20 fails the test 90 <= 80; the count becomes 110, and
                    // the request fails at the end because of the mismatch. Subtracting on the
                    // right side avoids an overflow in the sum.
                    if (count <= m_expected && m_copied <= m_expected - count)
                        MemCopy(m_buffer + m_copied, bytes, count);
                    // Stops at UINT32_MAX when the sum wraps, so that an oversized body can't come
                    // round to a count that looks right.
                    m_copied = m_copied + count < m_copied ? UINT32_MAX : m_copied + count;
                } else {
                    // With another status the body is an error message. As much as fits is kept
                    // for the log, with room for the terminator.
                    const uint32_t room = sizeof m_errorText - 1 - m_errorTextLength;
                    const uint32_t take = count < room ? count : room;
                    for (uint32_t i = 0; i < take; ++i) {
                        const char ch = static_cast<char>(bytes[i]);
                        // Control characters and bytes from 0x7f up become '?', whether char is
                        // signed or not, which keeps the log entry on one line.
                        m_errorText[m_errorTextLength++] = ch >= ' ' && ch < 0x7f ? ch : '?';
                    }
                    m_errorText[m_errorTextLength] = 0;
                }
            }
            if (flags & HTTP_DATA_COMPLETE) {
                if (m_status != 200) {
                    if (m_errorTextLength)
                        LogPrintfA(LOG_ERROR, "CFileRequest::OnHttpData failed for 0x%08x: %s", m_fileId, m_errorText);
                    else
                        LogPrintfA(LOG_ERROR, "CFileRequest::OnHttpData failed for 0x%08x", m_fileId);
                    failed = true;
                } else if (m_copied != m_expected) {
                    LogPrintfA(LOG_ERROR, "HTTP request for 0x%08x served %u bytes but expected %u bytes", m_fileId,
                               m_copied, m_expected);
                    failed = true;
                } else {
                    m_hasChecksums = HttpReadChecksums(response, &m_crcRaw, &m_crcExt);
                    succeeded = true;
                }
                if (failed)
                    m_error = StsError(ASSET_HTTP_ERROR_STATUS);
                // Set under the lock, so a Cancel or OnError that arrives from now on finds the
                // request ended and does nothing.
                if (succeeded || failed)
                    m_state = REQUEST_STATE_NOTIFYING;
            }
        }
        // Called after the lock is left, so that the notify doesn't run foreign code under it and
        // may use the handle from another thread without a deadlock.
        if (succeeded && m_notify)
            m_notify->OnSuccess();
        if (failed && m_notify)
            m_notify->OnError(StsError(ASSET_HTTP_ERROR_STATUS));
        if (succeeded || failed)
            End(succeeded ? REQUEST_STATE_COMPLETE : REQUEST_STATE_FAILED);
        return true;
    }
    // Nothing remains to do: the piece flagged HTTP_DATA_COMPLETE already settled the request in
    // OnData.
    void OnResponse(CInetMsg*, CChunkedBuffer*) override {}
    void OnError(const StsError& error) override {
        {
            CCriticalSectionScope scope(m_lock);
            if (m_state != REQUEST_STATE_IN_PROGRESS)
                return;
            m_error = HttpKeepError(error);
            m_state = REQUEST_STATE_NOTIFYING;
        }
        if (m_notify)
            m_notify->OnError(m_error);
        End(REQUEST_STATE_FAILED);
    }

    bool IsComplete() override {
        CCriticalSectionScope scope(m_lock);
        return m_state == REQUEST_STATE_COMPLETE;
    }
    bool IsFailed() override {
        CCriticalSectionScope scope(m_lock);
        return m_state == REQUEST_STATE_FAILED;
    }
    bool Cancel() override {
        CCriticalSectionScope scope(m_lock);
        if (m_state != REQUEST_STATE_IN_PROGRESS)
            return false;
        m_state = REQUEST_STATE_CANCELLED;
        // OnData checks the state under the same lock before it touches the buffer, so the caller
        // may reuse or free its memory as soon as this returns.
        m_buffer = nullptr;
        return true;
    }
    uint32_t GetSize() override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        return m_expected;
    }
    void GetRange(uint32_t* start, uint32_t* end, uint32_t* total) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        *start = 0;
        *end = m_expected - 1;
        *total = m_expected;
    }
    // Returns the caller's own buffer, so unlike in CAssetRequest no ownership moves and repeated
    // calls give the same pointer.
    void* TakeData(uint32_t* length) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        *length = m_expected;
        return m_buffer;
    }
    // Counts body bytes of a 200 response only, and passes the expected size when the server sends
    // too much.
    uint32_t GetBytesReceived() override {
        CCriticalSectionScope scope(m_lock);
        return m_copied;
    }
    bool GetChecksums(uint32_t* crcRaw, uint32_t* crcExt) override {
        ASSERTMSG(IsComplete(), "m_state == REQUEST_STATE_COMPLETE");
        *crcRaw = m_crcRaw;
        *crcExt = m_crcExt;
        return m_hasChecksums;
    }
    void GetError(StsError* error) override {
        CCriticalSectionScope scope(m_lock);
        *error = m_state == REQUEST_STATE_FAILED ? m_error : StsError();
    }

private:
    friend struct ::MemAccess;
    ~CFileRequest() override = default;

    // After the notify heard of the end: what the caller may now see.
    void End(uint32_t state) {
        CCriticalSectionScope scope(m_lock);
        m_state = state;
    }

    CRefCount m_refs{1};
    IAssetHttpNotify* m_notify;
    // Guards the state and the fields that OnData and OnError fill. The notify, file id and
    // expected size are fixed at construction.
    CCriticalSection m_lock;
    uint32_t m_state = REQUEST_STATE_IN_PROGRESS;
    uint32_t m_status = 0;
    uint32_t m_fileId;
    uint8_t* m_buffer;
    uint32_t m_expected;
    uint32_t m_copied = 0;
    uint32_t m_crcRaw = 0;
    uint32_t m_crcExt = 0;
    bool m_hasChecksums = false;
    StsError m_error;
    char m_errorText[128] = {};
    uint32_t m_errorTextLength = 0;
};

// Under s_httpLock.
CHttpClient* HttpBuildClient(const AssetHttpRequester& requester) {
    char hosts[ASSET_HTTP_MAX_HOSTS][ASSET_HTTP_HOST_CHARS];
    const unsigned count = AssetHttpBuildHostList(requester.host, requester.alternateHostCount, ASSET_HTTP_MAX_HOSTS,
                                                  ASSET_HTTP_HOST_CHARS, &hosts[0][0]);
    const char* names[ASSET_HTTP_MAX_HOSTS];
    for (unsigned i = 0; i < count; ++i)
        names[i] = hosts[i];
    char virtualHost[ASSET_HTTP_HOST_CHARS];
    NetAddress address;
    // A numeric address can't serve as the virtual host name, so the name is made from the pattern
    // and programId. A host given by name is used as it is.
    if (AddressParseA(&address, requester.host, HTTP_DEFAULT_PORT))
        StrPrintf(virtualHost, ASSET_HTTP_HOST_CHARS, HttpHostPattern(), requester.programId);
    else
        StrCopy(virtualHost, requester.host, ASSET_HTTP_HOST_CHARS);
    return HttpClientCreate(count, names, virtualHost,
                            requester.connectionCount ? requester.connectionCount : HTTP_DEFAULT_CONNECTION_LIMIT,
                            true);
}

// The requester's client with a reference for the caller, or null.
CHttpClient* HttpTakeClient(uint32_t* programId, uint32_t* pathNumber, const char** cookie) {
    // The cookie pointer belongs to the requester. A caller has to hold s_httpLock itself around
    // this call and until it has finished with the text, which means the lock is entered twice by
    // one thread.
    CCriticalSectionScope scope(s_httpLock);
    if (!s_httpRequester || !s_httpRequester->client)
        return nullptr;
    s_httpRequester->client->AddRef();
    *programId = s_httpRequester->programId;
    *pathNumber = s_httpRequester->pathNumber;
    *cookie = s_httpRequester->cookie;
    return s_httpRequester->client;
}

// Called after the requester has been unhooked from s_httpRequester and s_httpLock has been left,
// so no new request can find it while it closes. Null is accepted because the first
// AssetHttpCreate has no predecessor.
void HttpDestroyRequester(AssetHttpRequester* requester) {
    if (!requester)
        return;
    if (requester->client) {
        requester->client->Close();
        requester->client->Release();
    }
    MEM_FREE(requester->cookie);
    MemDelete(requester);
}

// The handle is cleared before the notify is called, so the notify doesn't find an old value
// there.
void HttpNoRequester(IAssetHttpNotify* notify, IAssetDownload** handle) {
    if (handle)
        *handle = nullptr;
    if (notify)
        notify->OnError(StsError(ASSET_HTTP_ERROR_NO_REQUESTER));
}

// Formats the path with the requester's values and submits the request.
template <class TRequest, class TFormat>
void HttpSubmit(TRequest* request, IAssetHttpNotify* notify, IAssetDownload** handle, bool noCache, uint32_t rangeStart,
            uint32_t rangeEnd, const TFormat& format) {
    uint32_t programId;
    uint32_t pathNumber;
    const char* cookie;
    // The lock keeps the requester, and so the cookie text, alive until the
    // description holds its own copy.
    CCriticalSectionScope scope(s_httpLock);
    CHttpClient* client = HttpTakeClient(&programId, &pathNumber, &cookie);
    if (!client) {
        // Cancelling satisfies the destructor's check in CAssetRequest. The request object itself
        // stays silent, and the caller hears of the failure once, from HttpNoRequester.
        request->Cancel();
        request->Release();
        HttpNoRequester(notify, handle);
        return;
    }
    char path[ASSET_HTTP_PATH_CHARS];
    format(path, programId, pathNumber);
    HttpRequestDesc desc;
    HttpRequestDescInit(&desc, path);
    desc.timeoutMs = ASSET_HTTP_TIMEOUT_MS;
    HttpRequestDescSetCookieText(&desc, cookie);
    if (noCache) {
        HttpRequestDescAddHeader(&desc, "Cache-Control", "no-cache");
        HttpRequestDescAddHeader(&desc, "Pragma", "no-cache");
    }
    // Either bound differing from the whole file sends both numbers: start 100 and end 199 give
    // "bytes=100-199".
    if (rangeStart != 0 || rangeEnd != ASSET_HTTP_RANGE_END_ALL) {
        char range[48];
        StrPrintf(range, sizeof range, "bytes=%u-%u", rangeStart, rangeEnd);
        HttpRequestDescAddHeader(&desc, "Range", range);
    }
    // The client takes a reference of its own; the one from creation is the
    // caller's.
    {
        // The lock is left for the send. The reference from HttpTakeClient keeps the client alive
        // if a reset or shutdown drops the requester's own in the meantime.
        CCriticalSectionUnscope unscope(s_httpLock);
        client->SendRequest(desc, request);
        client->Release();
    }
    // Written after the send, and nothing here holds the notify back until then, so a notify can't
    // rely on the handle being set. Without a handle the creation reference is dropped and the
    // request lives on the client's.
    if (handle)
        *handle = request;
    else
        request->Release();
}

}  // namespace

// Without a Content-Range the body is taken as the whole file: 500 bytes give start 0, end 499 and
// total 500. An empty body gives total 0 and an end of UINT32_MAX.
bool AssetHttpReadRange(const CInetMsg* response, uint32_t bodyLength, uint32_t* start, uint32_t* end,
                        uint32_t* total) {
    *start = 0;
    *end = bodyLength - 1;
    *total = bodyLength;
    if (const char* range = HttpHeaderValue(response, "Content-Range"))
        return HttpParseContentRange(range, bodyLength, start, end, total);
    // Status 206 announces a part, and without the header there is no telling which part it is.
    return response->GetStatusCode() != 206;
}

// Largest body to accept for a request: the file size plus a margin, or the length of the range if
// that is smaller. Range 100-199 allows 100 bytes for a file of 1000. The sums use 64 bits, so
// sizes near the 32-bit limit are capped instead of wrapping to a tiny value.
uint32_t AssetHttpBodyLimit(uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize) {
    uint64_t limit = uint64_t{fileSize} + ASSET_HTTP_SIZE_MARGIN;
    if (rangeEnd != ASSET_HTTP_RANGE_END_ALL && rangeEnd >= rangeStart && uint64_t{rangeEnd} - rangeStart + 1 < limit)
        limit = uint64_t{rangeEnd} - rangeStart + 1;
    return limit > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(limit);
}

// Writes the names into hosts as rows of hostChars characters, the given host first.
// "assets.example.com" with 2 alternates also gives "assets-b.example.com" and
// "assets-c.example.com". Returns the number of rows filled.
unsigned AssetHttpBuildHostList(const char* host, uint32_t alternateHostCount, unsigned maxHosts, unsigned hostChars,
                                char* hosts) {
    if (!maxHosts)
        return 0;
    StrCopy(hosts, host, hostChars);
    unsigned count = 1;
    const char* dot = StrChr(host, '.');
    NetAddress address;
    // A numeric address has no names beside it.
    if (!dot || AddressParseA(&address, host, HTTP_DEFAULT_PORT))
        return count;
    const unsigned prefix = static_cast<unsigned>(dot - host);
    // Suffix letters run from 'b' to 'z', which is where the limit of 25 comes from; maxHosts may
    // end the list sooner.
    for (uint32_t i = 0; i < alternateHostCount && count < maxHosts && i < 25; ++i, ++count) {
        char* out = hosts + count * hostChars;
        char suffix[4] = {'-', static_cast<char>('b' + i), 0, 0};
        // The size includes the terminator, so this copies just the part before the first dot.
        StrCopy(out, host, prefix + 1 < hostChars ? prefix + 1 : hostChars);
        StrCat(out, suffix, hostChars);
        StrCat(out, dot, hostChars);
    }
    return count;
}

// The text is a printf format that receives programId as its single unsigned argument. It is read
// when a client is built, so a change takes effect with the next AssetHttpCreate or
// AssetHttpReset. Null restores the default.
void AssetHttpSetHostPattern(const char* pattern) {
    CCriticalSectionScope scope(s_httpLock);
    StrCopy(s_httpHostPattern, pattern ? pattern : "", ASSET_HTTP_HOST_CHARS);
}

void AssetHttpCreate(const char16_t* host, uint32_t programId, const char* cookieText, uint32_t pathNumber,
                     uint32_t alternateHostCount, uint32_t connectionCount) {
    AssetHttpRequester* requester = MemNew<AssetHttpRequester>(MemCategoryGetDownload());
    StrConvertWideToUtf8(requester->host, host, ASSET_HTTP_HOST_CHARS);
    const unsigned length = StrLen(requester->host);
    // One trailing dot is dropped, so "assets.example.com." and "assets.example.com" give the same
    // host names.
    if (length && requester->host[length - 1] == '.')
        requester->host[length - 1] = 0;
    requester->programId = programId;
    // A missing cookie becomes an empty string, so the requester holds allocated text to pass on
    // and to free either way.
    requester->cookie = StrDup(cookieText ? cookieText : "");
    requester->pathNumber = pathNumber;
    requester->alternateHostCount = alternateHostCount;
    requester->connectionCount = connectionCount;
    AssetHttpRequester* previous;
    {
        // Building under the lock keeps the host pattern steady. The new requester is in place
        // before the old one is closed, so requests made in between already go to the new client.
        CCriticalSectionScope scope(s_httpLock);
        requester->client = HttpBuildClient(*requester);
        previous = s_httpRequester;
        s_httpRequester = requester;
    }
    HttpDestroyRequester(previous);
}

void AssetHttpShutdown(uint32_t milliseconds) {
    AssetHttpRequester* requester;
    {
        // Unhooked first, so that new requests fail with no requester instead of reaching a client
        // that is closing.
        CCriticalSectionScope scope(s_httpLock);
        requester = s_httpRequester;
        s_httpRequester = nullptr;
    }
    HttpDestroyRequester(requester);
    HttpShutdown(milliseconds);
}

// Replaces the client with a fresh one built from the same settings, and does nothing without a
// requester. The old client is closed only after the lock has been left.
void AssetHttpReset() {
    CHttpClient* old = nullptr;
    {
        CCriticalSectionScope scope(s_httpLock);
        if (!s_httpRequester)
            return;
        old = s_httpRequester->client;
        s_httpRequester->client = HttpBuildClient(*s_httpRequester);
    }
    if (old) {
        old->Close();
        old->Release();
    }
}

// Reports a client that has closed. Having no requester at all gives false.
bool AssetHttpIsFailed() {
    CCriticalSectionScope scope(s_httpLock);
    return s_httpRequester && s_httpRequester->client && s_httpRequester->client->IsClosed();
}

uint32_t AssetHttpGetFailureStreak() { return s_httpFailureStreak.load(std::memory_order_relaxed); }

// Returns false when no connection trouble is on record. The three values are loaded one by one,
// so they may belong to slightly different moments.
bool AssetHttpGetTrouble(AssetHttpTrouble* trouble) {
    trouble->sinceMs = s_troubleSinceMs.load(std::memory_order_relaxed);
    trouble->retries = s_troubleRetries.load(std::memory_order_relaxed);
    trouble->retryWaitMs = s_troubleWaitMs.load(std::memory_order_relaxed);
    return trouble->sinceMs != 0;
}

void AssetHttpNoteRetry(uint32_t waitMs) {
    // Retries count only during connection trouble; one that follows a bad status, with the server
    // answering, is ignored.
    if (!s_troubleSinceMs.load(std::memory_order_relaxed))
        return;
    s_troubleWaitMs.store(waitMs, std::memory_order_relaxed);
    s_troubleRetries.fetch_add(1, std::memory_order_relaxed);
}

// Sent with the no-cache headers, because this path stays the same while its answer changes.
// programId 7 gives "/latest64/7" for 64 bits and "/latest/7" for 32.
void AssetHttpRequestLatest(IAssetHttpNotify* notify, IAssetDownload** handle, uint32_t bitness) {
    ASSERTMSG(bitness == 32 || bitness == 64, "bitness == 32 || bitness == 64");
    auto* request = MemNew<CAssetRequest>(MemCategoryGetDownload(), ERequestKind::Latest, notify, 0u, 0u,
                                          ASSET_HTTP_LATEST_MAX_BYTES);
    HttpSubmit(request, notify, handle, true, 0, ASSET_HTTP_RANGE_END_ALL,
           [bitness](char* path, uint32_t programId, uint32_t) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/%s/%u", bitness == 64 ? "latest64" : "latest", programId);
           });
}

// The path names the build: programId 7 and buildId 5000 give "/manifest/program/7/5000".
void AssetHttpRequestManifest(uint32_t buildId, IAssetHttpNotify* notify, IAssetDownload** handle) {
    auto* request = MemNew<CAssetRequest>(MemCategoryGetDownload(), ERequestKind::Manifest, notify, 0u, 0u,
                                          ASSET_HTTP_MANIFEST_MAX_BYTES);
    HttpSubmit(request, notify, handle, false, 0, ASSET_HTTP_RANGE_END_ALL,
           [buildId](char* path, uint32_t programId, uint32_t) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/manifest/program/%u/%u", programId, buildId);
           });
}

// The 0 in the path stands where a patch has its source file: programId 7, pathNumber 2 and file
// 300 give "/program/7/2/0/300".
void AssetHttpRequestPlainFile(uint32_t fileId, uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize,
                               IAssetHttpNotify* notify, IAssetDownload** handle) {
    auto* request = MemNew<CAssetRequest>(MemCategoryGetDownload(), ERequestKind::PlainFile, notify, 0u, fileId,
                                          AssetHttpBodyLimit(rangeStart, rangeEnd, fileSize));
    HttpSubmit(request, notify, handle, false, rangeStart, rangeEnd,
           [fileId](char* path, uint32_t programId, uint32_t pathNumber) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/program/%u/%u/%u/%u", programId, pathNumber, 0u, fileId);
           });
}

// Same path as the plain file with "/compressed" at the end. The bytes are handed over as
// received; nothing here unpacks them.
void AssetHttpRequestCompressedFile(uint32_t fileId, uint32_t rangeStart, uint32_t rangeEnd, uint32_t fileSize,
                                    IAssetHttpNotify* notify, IAssetDownload** handle) {
    auto* request = MemNew<CAssetRequest>(MemCategoryGetDownload(), ERequestKind::CompressedFile, notify, 0u, fileId,
                                          AssetHttpBodyLimit(rangeStart, rangeEnd, fileSize));
    HttpSubmit(request, notify, handle, false, rangeStart, rangeEnd,
           [fileId](char* path, uint32_t programId, uint32_t pathNumber) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/program/%u/%u/%u/%u/compressed", programId, pathNumber, 0u,
                         fileId);
           });
}

// Source 300 and target 301 give "/program/7/2/300/301" for programId 7 and pathNumber 2. A bad
// status here leaves the failure streak alone.
void AssetHttpRequestPatch(uint32_t srcFileId, uint32_t dstFileId, uint32_t rangeStart, uint32_t rangeEnd,
                           uint32_t fileSize, IAssetHttpNotify* notify, IAssetDownload** handle) {
    auto* request = MemNew<CAssetRequest>(MemCategoryGetDownload(), ERequestKind::Patch, notify, srcFileId, dstFileId,
                                          AssetHttpBodyLimit(rangeStart, rangeEnd, fileSize));
    HttpSubmit(request, notify, handle, false, rangeStart, rangeEnd,
           [srcFileId, dstFileId](char* path, uint32_t programId, uint32_t pathNumber) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/program/%u/%u/%u/%u", programId, pathNumber, srcFileId,
                         dstFileId);
           });
}

// Fetches the whole plain file, with no range, into the caller's buffer. It succeeds only if the
// body is exactly expectedSize bytes; after a failure the buffer may hold part of the data.
void AssetHttpRequestFileInto(uint32_t fileId, void* buffer, uint32_t expectedSize, IAssetHttpNotify* notify,
                              IAssetDownload** handle) {
    auto* request = MemNew<CFileRequest>(MemCategoryGetDownload(), notify, fileId, buffer, expectedSize);
    HttpSubmit(request, notify, handle, false, 0, ASSET_HTTP_RANGE_END_ALL,
           [fileId](char* path, uint32_t programId, uint32_t pathNumber) {
               StrPrintf(path, ASSET_HTTP_PATH_CHARS, "/program/%u/%u/%u/%u", programId, pathNumber, 0u, fileId);
           });
}
