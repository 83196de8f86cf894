#pragma once
// CInetMsg: one parsed internet message of either text protocol, an STS/1.0
// request or reply or an HTTP/1.1 response or request. It is fed from a
// socket incrementally (the head, then the body by its content length) or
// parsed whole from a buffer, and then answers questions about its start
// line, its headers with their values and parameters, its transaction
// header, its body and the XML document in the body. It can also be built by
// hand for the writer (InetMsgOut.h) to send.
//
// All texts of a message live in its own pool and die with Reset. Messages
// are recycled through a process-wide pool (InetMsgPoolGet/Put). A message
// belongs to one thread at a time.
//
// Parse errors make the parse call return false and leave a text with the
// failing byte's offset and one of these codes (GetError):
//   1086 content length above the caller's limit
//   1119, 1127, 1150, 1161 a control byte in a line; CR without LF; a
//        control byte at a line start; the empty line's CR without LF
//   1184, 1279 a parse call in a state that takes no bytes (head, body)
//   1189 a head kept across calls reaching 32768 bytes
//   1390, 1394 a header name without ':'
//   1403, 1407 a second length header; a bad length value
//   1420, 1442 a bad transaction header
//   1493, 1499, 1514 bad quoted text in a list header
//   1546, 1552, 1554, 1561 bad status line (no blank after the protocol;
//        HTTP code outside 100 to 999; no blank after the code; 200 bytes
//        or more)
//   1575, 1578 bad method (not 'A' to 'Z'; 11 letters or more)
//   1592, 1602, 1623, 1628 bad target (host byte; no leading '/'; escape;
//        path byte)
//   1671, 1675, 1683, 1687 bad query or fragment (CR; target over 2048 bytes)
//   1694, 1696 no protocol after the target; request line not ended by CR LF

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Services/InetMsg/InetHeader.h"
#include "Services/RapidXml/XParser.h"

class CInetMsgOut;

// One part of a header value: the leading part has no name; a parameter
// without '=' has no value.
struct InetHeaderPart {
    InetHeaderPart* next;
    const char* name;
    const char* value;
};

struct InetHeaderValue {
    InetHeaderValue* next;
    const char* text;  // zero-terminated
    unsigned length;
    InetHeaderPart* parts;  // built on first use (FindParam)
    bool partsBuilt;
};

// One entry per distinct stored name, in order of first appearance. The
// stored name is the compact letter of a header that has one, else the name
// as received.
struct InetHeaderEntry {
    InetHeaderEntry* next;
    const char* name;
    unsigned nameLength;
    InetHeaderValue* first;
    InetHeaderValue* last;
    const char* joined;  // GetHeaderJoined's cache
};

// A whole message in memory.
struct InetMsgBuffer {
    const uint8_t* data;
    uint32_t dataLen;
};

// Content-length limits of the parse calls.
constexpr uint32_t INET_STREAM_BODY_LIMIT = 65536;
constexpr uint32_t INET_ALL_BODY_LIMIT = 64u << 20;
// A head arriving over several calls must stay below this.
constexpr uint32_t INET_HEAD_LIMIT = 32768;
constexpr unsigned INET_METHOD_CHARS = 10;
constexpr unsigned INET_TARGET_LIMIT = 2048;
constexpr unsigned INET_STATUS_LINE_LIMIT = 200;
// Option bits of the transaction header.
constexpr uint32_t INET_TXN_OPTION_TO_PROXY = 0x1;
// The parts of BuildUrl.
constexpr unsigned INET_URL_HOST = 0x1;
constexpr unsigned INET_URL_PATH = 0x2;
constexpr unsigned INET_URL_QUERY = 0x4;
constexpr unsigned INET_URL_FRAGMENT = 0x8;
constexpr unsigned INET_URL_ALL = INET_URL_HOST | INET_URL_PATH | INET_URL_QUERY | INET_URL_FRAGMENT;

// Parse states.
enum InetParseState : uint32_t {
    INET_STATE_LINE = 0,
    INET_STATE_CR = 1,
    INET_STATE_LINE_START = 2,
    INET_STATE_END_CR = 3,
    INET_STATE_HEAD_DONE = 4,
    INET_STATE_BODY = 5,
    INET_STATE_COMPLETE = 6,
};

class CInetMsg {
public:
    // ---- Start line ----
    const char* GetProtocol() const { return m_protocol; }  // null for a message built by hand
    uint32_t GetMajorVersion() const { return m_major; }
    uint32_t GetMinorVersion() const { return m_minor; }
    bool IsHttp() const;
    const char* GetMethod() const { return m_method; }  // null for a reply
    bool IsRequest() const { return m_method != nullptr; }
    uint32_t GetStatusCode() const { return m_statusCode; }
    const char* GetReason() const { return m_reason; }
    const char* GetHost() const { return m_host; }
    unsigned GetPathSegmentCount() const { return m_segments.Count(); }
    const char* GetPathSegment(unsigned index) const { return index < m_segments.Count() ? m_segments[index] : nullptr; }
    const char* GetService() const;  // segment 0, or ""
    const char* GetCommand() const;  // segment 1, or ""
    const char* GetQuery() const { return m_query ? m_query : ""; }
    const char* GetFragment() const { return m_fragment ? m_fragment : ""; }
    // The last segment from its first '.', or the default.
    const char* GetExtension(const char* defaultValue) const;
    // Host, path, query and fragment, cached.
    const char* GetUrl();
    // Appends the parts (INET_URL_...) and a terminating zero.
    void BuildUrl(unsigned parts, TArray<char>* out) const;

    // Makes the message a request for '/service/command' (method "P" where
    // none is set); status, reason, host and URL cache cleared.
    void SetRequest(const char* command, const char* service);
    // Makes the message a reply; a null reason is the standard phrase.
    void SetReply(uint32_t code, const char* reason);

    // ---- Transaction header ----
    uint32_t GetTxnId() const { return m_txnId; }
    void SetTxnId(uint32_t id) { m_txnId = id; }
    uint32_t GetReplySeq() const { return m_replySeq; }
    bool HasReplyMark() const { return m_replyMark; }
    bool IsReplyMarkUpper() const { return m_replyUpper; }
    uint32_t GetTxnTimeout() const { return m_txnTimeout; }
    uint32_t GetTxnOptions() const { return m_txnOptions; }

    // ---- Headers ----
    const InetHeaderEntry* FirstHeader() const { return m_firstHeader; }
    // Lookup rule: a name longer than one character whose definition has a
    // compact letter is looked up by that letter; names compare without
    // regard to ASCII case.
    const InetHeaderEntry* FindHeader(const char* name, unsigned length = STR_ALL) const;
    const InetHeaderEntry* FindHeaderByLetter(char letter) const;
    const InetHeaderEntry* FindHeader(const InetHeaderDef& def) const;
    bool HasHeader(const InetHeaderDef& def) const { return FindHeader(def) != nullptr; }
    // The first value of the header, or null.
    const char* GetHeaderValue(const char* name) const;
    const char* GetHeaderValueByLetter(char letter) const;
    const char* GetHeaderValue(const InetHeaderDef& def) const;
    // All values joined by ',' (each quoted as the writer quotes list
    // values), cached in the entry.
    const char* GetHeaderJoined(const InetHeaderEntry* entry);
    // The leading part (null name) or the parameter of that name
    // (case-sensitive) of a value.
    const InetHeaderPart* FindParam(const InetHeaderValue* value, const char* name);
    const char* GetParam(const InetHeaderValue* value, const char* name);
    // Read with automatic base (0x hexadecimal, leading 0 octal); the
    // default when absent or without value.
    int32_t GetParamInt(const InetHeaderValue* value, const char* name, int32_t defaultValue);

    // Appends a value to the entry of that name, creating the entry at the
    // end of the list. A second value of a header that is neither TYP_MULTI
    // nor TYP_LINE is a programming error.
    void AddHeader(const char* name, unsigned nameLength, const char* value, unsigned valueLength = STR_ALL);
    void AddHeaderByLetter(char letter, const char* value, unsigned length = STR_ALL);
    void RemoveAllHeaders();
    void RemoveHeader(const char* name, unsigned length = STR_ALL);
    void RemoveHeaderByLetter(char letter);
    // Unlinks one value and returns the entry's next one; the entry goes
    // with its last value.
    const InetHeaderValue* RemoveHeaderValue(const char* name, const InetHeaderValue* value,
                                             unsigned nameLength = STR_ALL);
    const InetHeaderValue* RemoveHeaderValueByLetter(char letter, const InetHeaderValue* value);

    // ---- Body ----
    // The body's bytes; null once a document or an error exists.
    const uint8_t* GetBody() const;
    // The body's bytes as received, also once its document was parsed
    // (the parser works on a copy); null without a body.
    const uint8_t* GetBodyBytes() const { return m_view; }
    uint32_t GetBodyLength() const { return m_viewLength; }
    // Replaces the body with a copy of the bytes and drops the document.
    void SetBody(const void* bytes, uint32_t length);
    // The document of the body, parsed on first request from a body that
    // ends with a line feed; null otherwise.
    const IXmlNode* GetXml();
    // Parses the text into the message's document.
    const IXmlNode* SetXmlText(const char* text);
    // -1 while the head is read and no length was seen.
    int64_t GetContentLength() const { return m_contentLength; }
    // Whether the head carried a length header.
    bool HasLengthHeader() const { return m_lengthSeen; }
    // Head and body lie in one piece of the caller's bytes: the whole
    // received message (valid while those bytes are).
    bool GetRawBytes(const uint8_t** bytes, uint32_t* length) const;

    // ---- Parsing ----
    // Incremental parse of head and body (content length limit 65536).
    // *used gets the bytes consumed; *complete whether the message is done.
    bool ParseStream(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count);
    // The head only (states 0 to 3).
    bool ParseHead(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count);
    // A whole message from one buffer (limit 64 MiB); the buffer must hold
    // exactly one complete message (a programming error otherwise).
    void ParseAll(const InetMsgBuffer& buffer);
    // The same with limit and result, for bytes of unknown origin.
    bool ParseWhole(const uint8_t* bytes, uint32_t count, uint32_t bodyLimit = INET_ALL_BODY_LIMIT);
    // Reset, then ParseAll.
    void Assign(const InetMsgBuffer& buffer);
    // Parses the bytes of a finished writer.
    void ParseFromOut(CInetMsgOut* writer);
    const char* GetError() const { return m_error; }
    bool IsComplete() const { return m_state == INET_STATE_COMPLETE; }
    uint32_t GetState() const { return m_state; }

    // Empties everything: fields, headers and texts, the pool; state 0.
    void Reset();
    // Texts that live as long as the message does.
    IXmlAllocator* GetStringPool() { return &m_pool; }
    // A copy of count bytes (STR_ALL: the text's length) with a terminator.
    const char* PoolCopy(const char* text, unsigned count = STR_ALL);

private:
    friend class CInetMsgPool;
    friend struct MemAccess;
    explicit CInetMsg(void* poolMemory, uint32_t poolBytes);
    ~CInetMsg();
    CInetMsg(const CInetMsg&) = delete;
    CInetMsg& operator=(const CInetMsg&) = delete;

    // Parsing steps (InetMsgParse.cpp).
    bool Fail(uint32_t code, uint32_t offset, const uint8_t* current, uint32_t currentCount);
    bool FailHead(uint32_t code, const char* head, unsigned at);
    bool ParseHeadText(char* head, unsigned length);
    bool ParseStartLine(const char* head, unsigned lineEnd);
    bool ParseStatusLine(const char* head, unsigned lineEnd, unsigned tokenEnd);
    bool ParseRequestLine(const char* head, unsigned lineEnd);
    bool ParsePath(const char* head, unsigned* at, unsigned lineEnd);
    bool ParseHeaderLine(const char* head, unsigned at, unsigned lineEnd);
    bool ParseLengthValue(const char* head, unsigned at, unsigned lineEnd);
    bool ParseTxnValue(const char* head, unsigned at, unsigned lineEnd);
    bool ParseListValue(InetHeaderEntry* entry, const char* head, unsigned at, unsigned lineEnd);
    bool ParseBody(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count, uint32_t limit);
    bool ParseMessage(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count, uint32_t limit);

    // Header storage (InetMsgHeaders.cpp).
    InetHeaderEntry* FindEntry(const char* storedName, unsigned length) const;
    InetHeaderEntry* AddEntry(const char* storedName, unsigned length, bool copyName);
    void AppendValue(InetHeaderEntry* entry, const char* text, unsigned length);
    void UnlinkEntry(InetHeaderEntry* entry);
    void BuildParts(InetHeaderValue* value);
    // Bytes from the message's pool: carved inline from a run taken from it.
    void* PoolAlloc(size_t bytes, unsigned alignment = 1) {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(m_bumpAt) + alignment - 1) & ~uintptr_t{alignment - 1};
        if (at + bytes <= reinterpret_cast<uintptr_t>(m_bumpEnd)) {
            m_bumpAt = reinterpret_cast<char*>(at + bytes);
            return reinterpret_cast<void*>(at);
        }
        return PoolAllocRun(bytes, alignment);
    }
    void* PoolAllocRun(size_t bytes, unsigned alignment);

    TLink<CInetMsg> m_poolLink;

    const char* m_protocol = nullptr;
    uint32_t m_major = 0;
    uint32_t m_minor = 0;
    const char* m_method = nullptr;
    const char* m_host = nullptr;
    TArray<const char*> m_segments;
    const char* m_query = nullptr;
    const char* m_fragment = nullptr;
    const char* m_url = nullptr;
    uint32_t m_statusCode = 0;
    const char* m_reason = nullptr;

    uint32_t m_txnId = 0;
    bool m_replyMark = false;
    bool m_replyUpper = false;
    uint32_t m_replySeq = 0;
    uint32_t m_txnTimeout = 0;
    uint32_t m_txnOptions = 0;

    int64_t m_contentLength = -1;
    bool m_lengthSeen = false;
    const uint8_t* m_body = nullptr;
    uint32_t m_bodyLength = 0;
    const uint8_t* m_view = nullptr;
    uint32_t m_viewLength = 0;
    const IXmlNode* m_xml = nullptr;
    const uint8_t* m_raw = nullptr;  // head and body in one piece of the caller's bytes
    uint32_t m_rawLength = 0;

    const char* m_error = nullptr;
    uint32_t m_state = INET_STATE_LINE;
    TArray<char> m_head;  // the head: saved across calls, then parsed in this copy
    TArray<uint32_t> m_lineEnds;  // where the head's lines end (their CR), found by the scan
    bool m_folded = false;        // a line of the head continues on the next
    TArray<uint8_t> m_bodyBuffer;
    uint32_t m_bodyFilled = 0;

    InetHeaderEntry* m_firstHeader = nullptr;
    InetHeaderEntry* m_lastHeader = nullptr;
    // A bit per known header that may have an entry: a clear bit spares the
    // search of the list.
    uint64_t m_mayHave[2] = {};

    char* m_bumpAt = nullptr;
    char* m_bumpEnd = nullptr;
    XParser m_pool;
};

// ---- The pool of messages ----

// A message from the pool (or a new one), reset.
CInetMsg* InetMsgPoolGet();
// Returns a message to the pool; null does nothing.
void InetMsgPoolPut(CInetMsg* msg);

// Takes a pooled message on first use and puts it back when it goes.
class CInetMsgHolder {
public:
    CInetMsgHolder() = default;
    ~CInetMsgHolder() { InetMsgPoolPut(m_msg); }
    CInetMsgHolder(const CInetMsgHolder&) = delete;
    CInetMsgHolder& operator=(const CInetMsgHolder&) = delete;

    CInetMsg* Get() {
        if (!m_msg)
            m_msg = InetMsgPoolGet();
        return m_msg;
    }
    CInetMsg* operator->() { return Get(); }
    bool IsTaken() const { return m_msg != nullptr; }
    // Gives the message up to the caller.
    CInetMsg* Detach() {
        CInetMsg* msg = m_msg;
        m_msg = nullptr;
        return msg;
    }

private:
    CInetMsg* m_msg = nullptr;
};

// ---- Helpers ----

// With a "Content-Type" header: whether it names XML; else with a path
// extension: whether it is ".xml"; else the default.
bool InetMsgIsXmlBody(const CInetMsg* msg, bool defaultValue);
// '/' service '/' command (both escaped as path characters), then '#' and
// the id when not 0, then "R" or "r" with the reply flag, then the sequence
// when not 0; cut to chars. The message name of the STS layer's log lines.
void InetMsgFormatName(char* out, unsigned chars, const char* command, const char* service, uint32_t txnId,
                       bool reply, bool upper, uint32_t sequence);
// The message name of up to 200 characters, " -", then for every header
// " [" name, each value after a blank, "]"; zero-terminated.
void InetMsgSummarize(TArray<char>* out, const CInetMsg* msg);
// A message rendered for a log file: the title and CR LF (when given), the
// head, then the body (the raw body for fragments and non-XML bodies, else
// the XML written out again); zero-terminated.
void InetMsgFormatText(TArray<char>* out, CInetMsg* msg, const char* title);
// "bytes first-last/total" (case-sensitive "bytes ", decimal numbers).
bool InetParseContentRange(const char* text, uint64_t* first, uint64_t* last, uint64_t* total);
// Bytes made printable for a log line: '%' escapes as URL query characters,
// cut at the first CR and to at most maxBytes of input.
void InetMsgPrintable(TArray<char>* out, const char* bytes, unsigned count, unsigned maxBytes);

// The pool's lock and teardown.
void InetMsgStartup();
