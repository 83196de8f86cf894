// The message object: its life, its start line, body and document, and the
// pool that recycles messages.

#include "Services/InetMsg/InetMsg.h"

#include <cstring>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/InetMsg/InetMsgOut.h"

namespace {

// The first block of a message's pool lies in the message's own allocation.
constexpr uint32_t POOL_FIRST_BYTES = 4096;
constexpr uint32_t POOL_NEXT_BYTES = 16384;
// Free messages kept for reuse; more are freed.
constexpr unsigned POOL_KEEP = 64;
constexpr unsigned ERROR_TEXT_BYTES = 200;

// Guards s_free, both the pointer and the list behind it. Messages are created, reset and
// destroyed outside the lock.
constinit CCriticalSection s_poolLock;
// Null until the first InetMsgPoolPut creates the list, and again once InetMsgShutdown has taken
// it.
constinit TArray<CInetMsg*>* s_free = nullptr;

uint32_t PoolBytes() { return static_cast<uint32_t>(XParser::DocumentSize()) + 64 + POOL_FIRST_BYTES; }

}  // namespace

// The constructor and destructor of CInetMsg are private; this friend class is the way the pool
// functions reach them.
class CInetMsgPool {
public:
    static CInetMsg* Create() {
        // One count serves twice, as the extra bytes behind the object and as the constructor's
        // poolBytes. If the two differed, the pool could run past the allocation.
        const uint32_t bytes = PoolBytes();
        return MemNewExtra<CInetMsg>(MemCategoryGetNetworking(), bytes, nullptr, bytes);
    }
    static void Destroy(CInetMsg* msg) { MemDelete(msg); }
};

// The pool's first block starts right behind the object, so a message must be allocated with
// poolBytes extra bytes. The unnamed pointer argument is not used.
CInetMsg::CInetMsg(void*, uint32_t poolBytes)
    : m_pool(reinterpret_cast<uint8_t*>(this) + sizeof(CInetMsg), poolBytes, POOL_NEXT_BYTES) {}

CInetMsg::~CInetMsg() = default;

void CInetMsg::Reset() {
    m_protocol = nullptr;
    m_major = 0;
    m_minor = 0;
    m_method = nullptr;
    m_host = nullptr;
    m_segments.Clear();
    m_query = nullptr;
    m_fragment = nullptr;
    m_url = nullptr;
    m_statusCode = 0;
    m_reason = nullptr;
    m_txnId = 0;
    m_replyMark = false;
    m_replyUpper = false;
    m_replySeq = 0;
    m_txnTimeout = 0;
    m_txnOptions = 0;
    m_contentLength = -1;
    m_lengthSeen = false;
    m_body = nullptr;
    m_bodyLength = 0;
    m_view = nullptr;
    m_viewLength = 0;
    m_xml = nullptr;
    m_raw = nullptr;
    m_rawLength = 0;
    m_error = nullptr;
    m_state = INET_STATE_LINE;
    m_head.Clear();
    m_lineEnds.Clear();
    m_folded = false;
    m_bodyBuffer.Clear();
    m_bodyFilled = 0;
    m_firstHeader = nullptr;
    m_lastHeader = nullptr;
    m_mayHave[0] = m_mayHave[1] = 0;
    // The current run belongs to m_pool and must be forgotten with it, or PoolAlloc would go on
    // carving from memory the pool has taken back. With both null, the next request fetches a new
    // run.
    m_bumpAt = m_bumpEnd = nullptr;
    m_pool.Clear();
}

// Reached from PoolAlloc when the current run is too short for the request.
void* CInetMsg::PoolAllocRun(size_t bytes, unsigned alignment) {
    // Small requests share runs of the pool; a large one gets its own.
    constexpr size_t RUN_BYTES = 2048;
    // A text of 1022 characters needs 1023 bytes, plus alignment 1 makes 1024, and still shares a
    // run; one character more gets its own block. The current run then stays in use for later
    // small requests.
    if (bytes + alignment > RUN_BYTES / 2)
        return m_pool.Alloc(bytes, false, alignment);
    // The unused rest of the old run is given up until the pool is cleared.
    m_bumpAt = static_cast<char*>(m_pool.Alloc(RUN_BYTES, false, 16));
    m_bumpEnd = m_bumpAt + RUN_BYTES;
    // Recurses once at most: what gets here needs at most 1024 bytes with its alignment, and the
    // new run has 2048.
    return PoolAlloc(bytes, alignment);
}

// A null text with STR_ALL gives an empty string. With an explicit count the text must hold that
// many bytes, and zero bytes among them are copied too.
const char* CInetMsg::PoolCopy(const char* text, unsigned count) {
    if (count == STR_ALL)
        count = text ? StrLen(text) : 0;
    char* copy = static_cast<char*>(PoolAlloc(count + 1));
    if (count)
        std::memcpy(copy, text, count);
    copy[count] = 0;
    return copy;
}

// ---- Start line ----

bool CInetMsg::IsHttp() const { return m_protocol && !std::strncmp(m_protocol, "HTTP/", 5); }

const char* CInetMsg::GetService() const { return m_segments.Count() > 0 ? m_segments[0] : ""; }

const char* CInetMsg::GetCommand() const { return m_segments.Count() > 1 ? m_segments[1] : ""; }

const char* CInetMsg::GetExtension(const char* defaultValue) const {
    if (!m_segments.Count())
        return defaultValue;
    const char* dot = StrChr(m_segments.Top(), '.');
    return dot ? dot : defaultValue;
}

void CInetMsg::BuildUrl(unsigned parts, TArray<char>* out) const {
    auto append = [out](const char* text) {
        for (; text && *text; ++text)
            out->Add(*text);
    };
    if ((parts & INET_URL_HOST) && m_host) {
        append("http://");
        append(m_host);
    }
    if (parts & INET_URL_PATH) {
        if (!m_segments.Count())
            out->Add('/');
        for (const char* segment : m_segments) {
            out->Add('/');
            InetUrlEscape(out, URLCHR_PCHAR, segment);
        }
    }
    if (parts & INET_URL_QUERY)
        append(m_query);
    if (parts & INET_URL_FRAGMENT)
        append(m_fragment);
    out->Add(0);
}

const char* CInetMsg::GetUrl() {
    if (!m_url) {
        TArray<char> url;
        BuildUrl(INET_URL_ALL, &url);
        // BuildUrl ends with a zero, which is left out of the count because PoolCopy adds its own.
        m_url = PoolCopy(url.Data(), url.Count() - 1);
    }
    return m_url;
}

void CInetMsg::SetRequest(const char* command, const char* service) {
    m_segments.Clear();
    // Clearing the segments frees no pool text, so the arguments may themselves be texts of this
    // message. The service must come first: GetService and GetCommand read by position.
    m_segments.Add(PoolCopy(service));
    m_segments.Add(PoolCopy(command));
    if (!m_method)
        m_method = "P";
    if (!m_query)
        m_query = "";
    if (!m_fragment)
        m_fragment = "";
    m_statusCode = 0;
    m_reason = nullptr;
    m_host = nullptr;
    m_url = nullptr;
}

void CInetMsg::SetReply(uint32_t code, const char* reason) {
    // The null method is what makes IsRequest report a reply.
    m_method = nullptr;
    m_host = nullptr;
    m_segments.Clear();
    m_query = nullptr;
    m_fragment = nullptr;
    m_url = nullptr;
    m_statusCode = code;
    m_reason = PoolCopy(reason ? reason : InetReasonPhrase(code));
}

// ---- Body and document ----

const uint8_t* CInetMsg::GetBody() const { return m_xml || m_error ? nullptr : m_view; }

void CInetMsg::SetBody(const void* bytes, uint32_t length) {
    // The bytes must not lie in m_bodyBuffer, since resizing may move it before the copy. The
    // extra byte holds a zero that the length does not count.
    m_bodyBuffer.SetCount(length + 1);
    if (length)
        MemCopy(m_bodyBuffer.Data(), bytes, length);
    m_bodyBuffer[length] = 0;
    m_body = m_view = m_bodyBuffer.Data();
    m_bodyLength = m_viewLength = length;
    m_xml = nullptr;
    // The caller's received bytes no longer match the body, so GetRawBytes must fail from here on.
    m_raw = nullptr;
}

const IXmlNode* CInetMsg::GetXml() {
    // An earlier failure also ends here, so a bad body is not parsed again.
    if (m_xml || m_error)
        return m_xml;
    if (!m_view || !m_viewLength || m_view[m_viewLength - 1] != '\n')
        return nullptr;
    // The body may lie in the caller's read-only bytes: the parser works on
    // a copy in the pool, the final line feed becoming its terminator.
    char* text = static_cast<char*>(PoolAlloc(m_viewLength));
    std::memcpy(text, m_view, m_viewLength - 1);
    text[m_viewLength - 1] = 0;
    m_xml = m_pool.Parse(text);
    if (!m_xml) {
        const char* at = m_pool.ErrorPosition();
        // Counted from 1, so an error at the first character reads "char 1"; 0 means that no
        // usable position is known.
        const unsigned position = at && at >= text ? static_cast<unsigned>(at - text) + 1 : 0;
        char error[ERROR_TEXT_BYTES];
        StrPrintf(error, sizeof error, "Error (char %u): %s", position, m_pool.ErrorText());
        m_error = PoolCopy(error);
    }
    return m_xml;
}

const IXmlNode* CInetMsg::SetXmlText(const char* text) {
    m_xml = nullptr;
    m_error = nullptr;
    // Casting const away is fine because the copy was just made for the parser alone.
    char* copy = const_cast<char*>(PoolCopy(text));
    m_xml = m_pool.Parse(copy);
    if (!m_xml) {
        char error[ERROR_TEXT_BYTES];
        StrPrintf(error, sizeof error, "Error (char %u): %s",
                  static_cast<unsigned>(m_pool.ErrorPosition() - copy) + 1, m_pool.ErrorText());
        m_error = PoolCopy(error);
    }
    return m_xml;
}

// On false neither output is written.
bool CInetMsg::GetRawBytes(const uint8_t** bytes, uint32_t* length) const {
    if (!m_raw || m_state != INET_STATE_COMPLETE)
        return false;
    *bytes = m_raw;
    *length = m_rawLength;
    return true;
}

void CInetMsg::ParseFromOut(CInetMsgOut* writer) {
    TArray<uint8_t> bytes;
    writer->CopyBytes(&bytes);
    Reset();
    // The message must outlive the writer: its body is kept in the message.
    bool complete = false;
    uint32_t used = 0;
    const bool parsed = ParseHead(&complete, &used, bytes.Data(), bytes.Count()) && complete;
    ASSERTMSG(parsed, "unable to parse CInetMsgOut");
    const uint32_t rest = bytes.Count() - used;
    // The bytes after the head must match the content length exactly, except in an HTTP message
    // whose content length is 0, where any rest is taken as the body.
    ASSERTMSG(m_contentLength == rest || (IsHttp() && !m_contentLength), "unable to parse CInetMsgOut");
    // Copies the body out of the local array, which ends with this call.
    SetBody(bytes.Data() + used, rest);
    // ParseBody is not run on this path, so the state is set by hand.
    m_state = INET_STATE_COMPLETE;
}

// ---- Pool ----

CInetMsg* InetMsgPoolGet() {
    {
        // The scope ends before Create, so no allocation of a message happens under the lock. A
        // popped message was already reset when it was put back.
        CCriticalSectionScope scope(s_poolLock);
        if (s_free && s_free->Count())
            return s_free->Pop();
    }
    return CInetMsgPool::Create();
}

void InetMsgPoolPut(CInetMsg* msg) {
    if (!msg)
        return;
    // Must precede the Add: once on the list, the message can be taken by another thread.
    msg->Reset();
    {
        CCriticalSectionScope scope(s_poolLock);
        if (!s_free)
            s_free = MemNew<TArray<CInetMsg*>>(MemCategoryGetNetworking());
        if (s_free->Count() < POOL_KEEP) {
            s_free->Add(msg);
            return;
        }
    }
    // Reached only when the list already holds POOL_KEEP messages.
    CInetMsgPool::Destroy(msg);
}

namespace {

void InetMsgShutdown() {
    TArray<CInetMsg*>* list;
    {
        CCriticalSectionScope scope(s_poolLock);
        // Detaches the list under the lock, so the messages can be destroyed without holding it.
        // Messages still held by callers are not on it.
        list = s_free;
        s_free = nullptr;
    }
    if (!list)
        return;
    for (CInetMsg* msg : *list)
        CInetMsgPool::Destroy(msg);
    MemDelete(list);
}

}  // namespace

void InetMsgStartup() { StartupRegisterExit(InetMsgShutdown); }
