#pragma once
// CInetMsgOut: the writer of one outgoing internet message, STS/1.0 or
// HTTP/1.1. The head (start line and header lines) grows in one chunked
// buffer, the body in a second one through the XML writer this class
// derives from, so request bodies are written as XML elements directly; raw
// bytes can be written too (Write, PutChar).
//
//   CInetMsgOut out;                      // STS
//   out.SetRequest("CreateSsoAccount", "Auth");
//   out.SetTxn(5, 0);
//   out.BeginElement("Request"); ... out.EndElement();
//   out.EndHead();                        // adds the length, closes the head
//   socket->SendBuffers(...out.GetBuffers...);
//
// The transaction header can be rewritten in place after EndHead, and
// headers can still be added (the head end moves). A writer can also wrap a
// received CInetMsg to send it on, copying nothing until a header changes.
// Header texts that are not valid are left out and logged; calls in the
// wrong order are programming errors (assertions). A writer belongs to one
// thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Socket.h"
#include "Services/ChunkedBuffer/ChunkedBuffer.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/RapidXml/XBuilder.h"

// Construction flags (the first of 8, 4, 2 that is set decides the kind).
constexpr uint32_t INET_OUT_STS = 0;
constexpr uint32_t INET_OUT_FIX_LENGTH = 0x1;  // copy constructor: only take the source's length
constexpr uint32_t INET_OUT_HTTP = 0x2;
constexpr uint32_t INET_OUT_HTTP_CHUNK = 0x4;  // each writer is one chunk of a chunked body
constexpr uint32_t INET_OUT_STS_CHUNK = 0x8;   // one piece of a larger transfer: no length, no head end

// The writer's state flags (GetFlags).
constexpr uint32_t INET_OUT_FLAG_STARTLINE = 0x01;
constexpr uint32_t INET_OUT_FLAG_REQUEST = 0x02;
constexpr uint32_t INET_OUT_FLAG_HEADER_END = 0x04;
constexpr uint32_t INET_OUT_FLAG_COPY = 0x08;
constexpr uint32_t INET_OUT_FLAG_FIXED_LENGTH = 0x10;
constexpr uint32_t INET_OUT_FLAG_HTTP = 0x20;
constexpr uint32_t INET_OUT_FLAG_CHUNK = 0x40;
constexpr uint32_t INET_OUT_FLAG_HEAD_REQUEST = 0x80;

// What the reader accepts, and where a message counts as near that.
constexpr uint32_t INET_OUT_HEAD_LIMIT = 32768;
constexpr uint32_t INET_OUT_BODY_LIMIT = 65536;
constexpr uint32_t INET_OUT_HEAD_NEAR = 29491;
constexpr uint32_t INET_OUT_BODY_NEAR = 58982;

constexpr uint32_t INET_OUT_BODY_INLINE = 5000;
constexpr uint32_t INET_OUT_BODY_CHUNK = 50000;
constexpr uint32_t INET_OUT_HEAD_INLINE = 500;
constexpr uint32_t INET_OUT_HEAD_CHUNK = 4000;

// Storage that must exist before the writer's bases are built.
struct InetMsgOutStorage {
    alignas(16) uint8_t bodyMemory[INET_OUT_BODY_INLINE + 128];
    alignas(16) uint8_t headMemory[INET_OUT_HEAD_INLINE + 128];
};

class CInetMsgOut : private InetMsgOutStorage, public CXBuilderChunked {
public:
    enum HeadState : uint32_t {
        HEAD_STARTLINE = 0,
        HEAD_HEADER = 1,
        HEAD_FIRST_VALUE = 2,
        HEAD_VALUE = 3,
    };

    explicit CInetMsgOut(uint32_t flags = INET_OUT_STS);
    // Wraps a received message whose body is complete (copy mode).
    CInetMsgOut(CInetMsg* source, uint32_t flags);
    // A pooled message made of the bytes: with INET_OUT_STS_CHUNK they are
    // its body, else they are parsed as one whole message; then wrapped.
    CInetMsgOut(const InetMsgBuffer& bytes, uint32_t flags);
    ~CInetMsgOut() override;

    void Reset() override;

    // ---- Start line (state HEAD_STARTLINE) ----
    // protocol null: "HTTP/1.1" or "STS/1.0".
    void StartRequest(const char* method, const char* target, const char* protocol = nullptr);
    // The STS request line: '/service/command' (escaped, at most 199
    // characters), method "POST" for HTTP and "P" for STS.
    void SetRequest(const char* command, const char* service);
    // A null reason: the code's phrase, else its class's, else "Server Error".
    void StartReply(uint32_t code, const char* reason = nullptr, const char* protocol = nullptr);

    // ---- Headers (state HEAD_HEADER) ----
    void StartHeader(const char* name, unsigned length = STR_ALL);
    void StartHeaderByLetter(char letter);
    void AddValue(const char* text, unsigned count = STR_ALL);
    void AddListValue(const char* text, unsigned count = STR_ALL);
    // ';' name, and '=' value when a value is given (quoted when needed).
    void AddParam(const char* name, const char* value);
    void EndHeader();
    void AddHeader(const char* name, const char* value, unsigned valueLength = STR_ALL);
    void AddHeaderByLetter(char letter, const char* value);
    void AddHeaderInt(char letter, int64_t number);
    // "bytes first-last/total"; the message must not have one yet.
    void SetContentRange(uint64_t first, uint64_t last, uint64_t total);
    bool HasHeader(char letter);
    bool HasHeader(const InetHeaderDef& def) { return HasHeader(def.letter); }
    // Removes every line of the header, written under its name or its
    // compact letter (a name the table does not know compares without
    // regard to ASCII case); no header may be open. Returns the lines
    // removed. Not for the length or transaction header, which the writer
    // keeps itself.
    unsigned RemoveHeader(const char* name, unsigned length = STR_ALL);
    unsigned RemoveHeader(const InetHeaderDef& def);
    uint32_t HeaderBytes() const { return m_head.Count(); }
    // The head written so far (replacing the array's content).
    void CopyHead(TArray<char>* out) const;

    // ---- Transaction header (not in chunk mode; also after EndHead) ----
    // Requests: the id, and ";timeout=" when the time-out is not 0.
    void SetTxn(uint32_t id, uint32_t timeoutMs);
    // Replies: the id, 'R' (final) or 'r', the sequence when not 0, and the
    // names of the option bits.
    void SetTxnReply(uint32_t id, bool upper, uint32_t sequence, uint32_t options);

    // ---- End of head and output ----
    // Adds the length header (or the chunk framing) and closes the head.
    void EndHead();
    // Head and body.
    uint32_t TotalBytes() const;
    // (length, pointer) pieces of [offset, offset + length) of the message,
    // for a gathering write; valid until the writer changes.
    void GetBuffers(TArray<SocketBuffer>* out, uint32_t offset, uint32_t length);
    void GetBuffers(TArray<SocketBuffer>* out) { GetBuffers(out, 0, TotalBytes()); }
    // The whole message in one array (replacing its content).
    void CopyBytes(TArray<uint8_t>* out);
    // Copies at most count bytes of the message; returns the bytes copied.
    uint32_t CopyBytes(void* destination, uint32_t count);
    // Whether the reader will take the message (head below 32768 and body
    // below 65536 bytes); *nearLimit when it fits with about a tenth to spare
    // or less.
    bool CheckSize(bool* nearLimit) const;
    // Body bytes of the message (own or shared with the source).
    uint32_t BodyBytes() const;
    // Copies up to count body bytes from offset; returns the bytes copied.
    uint32_t CopyBody(void* destination, uint32_t offset, uint32_t count) const;

    // Writes the start line (when the head is empty), every header and the
    // transaction header of a parsed message.
    void CopyFromMessage(CInetMsg* msg);
    // Takes the head of another writer without its length line and head
    // end: the start of a fragment of that message.
    void CopyFrom(const CInetMsgOut& other);

    bool IsHttp() const { return (m_flags & INET_OUT_FLAG_HTTP) != 0; }
    bool IsChunk() const { return (m_flags & INET_OUT_FLAG_CHUNK) != 0; }
    bool IsRequest() const { return (m_flags & INET_OUT_FLAG_REQUEST) != 0; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetHeadState() const { return m_headState; }
    uint32_t GetContentLength() const { return m_contentLength; }
    CInetMsg* GetSource() const { return m_source; }

private:
    void Init(uint32_t flags);
    void AttachSource(CInetMsg* source, uint32_t flags);
    void Rebuild();
    void EnsureWritableHead();
    void WriteHead(const char* text, unsigned count = STR_ALL);
    void WriteRequestLine(const char* method, unsigned methodLength, const char* target, unsigned targetLength,
                          const char* protocol);
    void WriteChecked(const char* text, unsigned count, uint8_t mask);
    void WriteQuoted(const char* text, unsigned count, uint8_t triggers);
    bool AppendHeaderLine(char letter, const char* value, unsigned length);
    void AppendLengthAndHeadEnd();
    void OpenHead();
    void SetPatchedHeader(char letter, uint32_t* position, uint32_t* length, const char* value);
    void ShiftPositions(uint32_t after, int32_t delta);
    void EndHeadChunk();
    bool UsesSourceBody() const;
    void AppendBodyPieces(TArray<SocketBuffer>* out, uint32_t offset, uint32_t length);

    CInetMsg* m_source = nullptr;
    CInetMsgHolder m_holder;
    uint32_t m_headState = HEAD_STARTLINE;
    char m_letter = 0;
    InetHeaderType m_headDefType = TYP_LINE;
    // The open header's name as written, at the start of its last line
    // (m_headerStart); 0 when it was not valid and left out.
    uint32_t m_headerNameLength = 0;
    int64_t m_headerStart = -1;
    uint32_t m_flags = 0;
    uint32_t m_letters = 0;
    uint32_t m_contentLength = 0;
    uint32_t m_txnValuePos = 0;
    uint32_t m_txnValueLength = 0;
    uint32_t m_lenPos = 0;
    uint32_t m_lenLength = 0;
    // The bytes that close the head (CR LF, and a chunk's size line), kept
    // while the head is open again for a late header.
    TArray<char> m_headEnd;
    uint32_t m_headEndBytes = 0;
    CChunkedBuffer m_head;
};

// The standard reason phrase of a status code, or null.
const char* InetReasonPhrase(uint32_t code);
// The phrase of the code, else of its class, else "Server Error".
const char* InetReasonPhraseOrClass(uint32_t code);
// The quoting rule of list and parameter values: a value with a trigger
// byte (a byte of the header character classes in triggers: HDRCHR_COMMA,
// HDRCHR_SEMICOLON) outside double quotes, or ending inside an open quote, is
// written quoted (with '"' and '\' escaped); a value with a byte that is not
// header text is logged and written as the empty quoted string.
void InetQuoteValue(TArray<char>* out, const char* text, unsigned length, uint8_t triggers);
