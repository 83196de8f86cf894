// The writer of internet messages: start lines, header lines with their
// quoting, the transaction header patched in place, the end of the head,
// chunk modes, copy mode and the output pieces.

#include "Services/InetMsg/InetMsgOut.h"

#include "Services/InetMsg/InetMsgInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"

#include <cstring>

namespace {

// Builds an internet message from a head kept in m_head and a body kept in the chunked builder it
// derives from, and hands both out as pieces or copies. The order is start line, headers, EndHead,
// then output; m_headState follows it and the asserts hold callers to it. With a source message
// attached, its raw bytes may be passed on unchanged until a head edit calls Rebuild, which writes
// a new head from the source. The places of the length line and the transaction value are
// remembered, so edits of the head must keep them in step. A closed head can still take headers:
// its closing bytes are lifted off and put back behind them.
constexpr unsigned REQUEST_TARGET_CHARS = 199;
// Counted before escaping, so the logged text can be longer.
constexpr unsigned LOG_TEXT_BYTES = 20;

struct ReasonEntry {
    uint16_t code;
    const char* phrase;
};

// FindPhrase scans from the front, so the order by code is for readers and the lookup does not
// rely on it.
constexpr ReasonEntry REASONS[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Representation Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {426, "Upgrade Required"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
};
// A row added or removed needs this number changed with it.
static_assert(std::size(REASONS) == 42);

// Keyed by the hundred of a code, for codes without a phrase of their own.
constexpr ReasonEntry CLASSES[] = {
    {100, "Informational"}, {200, "Successful"}, {300, "Redirection"}, {400, "Client Error"}, {500, "Server Error"},
};

// Names of the transaction option bits, lowest first.
constexpr const char* TXN_OPTION_NAMES[] = {"toProxy"};

const char* FindPhrase(const ReasonEntry* table, unsigned count, uint32_t code) {
    for (unsigned i = 0; i < count; ++i) {
        if (table[i].code == code)
            return table[i].phrase;
    }
    return nullptr;
}

// The text did not pass a character check, so it is cut and escaped before it reaches the log. It
// is printed by count, without relying on a terminator.
void LogBadText(const char* what, const char* text, unsigned count) {
    TArray<char> shown;
    InetUrlEscape(&shown, URLCHR_QUERY, text, count < LOG_TEXT_BYTES ? count : LOG_TEXT_BYTES);
    LogPrintfA(LOG_ERROR, "InetMsgOut: %s, {%.*s}", what, shown.Count(), shown.Data());
}

// Whether the text must be quoted: 1 yes, 0 no, -1 it cannot be. triggers
// is a mask of header character classes (HDRCHR_COMMA, HDRCHR_SEMICOLON).
int QuoteNeeded(const char* text, unsigned count, uint8_t triggers) {
    // Most values are plain header text without quotes or backslashes: then
    // the classes seen decide at once.
    // The classes every byte has and any byte has, gathered without a
    // branch per byte.
    uint8_t all = 0xFF;
    // One mask starts full and the other empty, so an empty text passes the test below and needs
    // no quoting.
    uint8_t seen = 0;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t cls = s_headerCharClass[static_cast<uint8_t>(text[i])];
        all &= cls;
        seen |= cls;
    }
    // With only plain text seen, a trigger decides: for commas, a,b gives 1 and a b gives 0.
    if ((all & HDRCHR_TEXT) && !(seen & HDRCHR_QUOTING))
        return seen & triggers ? 1 : 0;
    bool quoted = false;
    bool trigger = false;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        // Quoting cannot help a byte that is not allowed in header text at all.
        if (!InetHeaderCharIs(ch, HDRCHR_TEXT))
            return -1;
        // Inside quotes a backslash and the next byte count as one, so an escaped quote does not
        // end the quoted stretch.
        if (quoted && ch == '\\' && i + 1 < count) {
            ++i;
            if (!InetHeaderCharIs(static_cast<uint8_t>(text[i]), HDRCHR_TEXT))
                return -1;
        } else if (ch == '"') {
            quoted = !quoted;
        } else if (!quoted && InetHeaderCharIs(ch, triggers)) {
            trigger = true;
        }
    }
    // Triggers inside a quoted stretch do not count, so "a,b" with its own quotes is written as it
    // is. A quote still open at the end means that the quotes do not pair up, and the whole text
    // must be quoted and escaped.
    return quoted || trigger ? 1 : 0;
}

template <class Sink>
void QuoteInto(Sink&& append, const char* text, unsigned count, uint8_t triggers) {
    // Empty text writes nothing at all, not a pair of quotes.
    if (!count)
        return;
    const int need = QuoteNeeded(text, count, triggers);
    if (need < 0) {
        LogBadText("unquotable content", text, count);
        // An empty quoted string takes the place of the bad text, so the syntax around it stays
        // whole.
        append("\"\"", 2);
        return;
    }
    if (!need) {
        append(text, count);
        return;
    }
    append("\"", 1);
    // Counts the plain bytes since the last escape, so that they go out in one append. For a"b the
    // pieces are a quote, a, \", b and a quote.
    unsigned run = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (text[i] != '"' && text[i] != '\\') {
            ++run;
            continue;
        }
        append(text + i - run, run);
        run = 0;
        const char escaped[2] = {'\\', text[i]};
        append(escaped, 2);
    }
    append(text + count - run, run);
    append("\"", 1);
}

// Escapes one part of a request target into room bytes; returns the bytes
// kept (at most room). Plain characters are copied as they are checked; the
// first one that needs escaping hands the rest to the general escape.
unsigned EscapeTargetPart(char* out, unsigned room, const char* text) {
    unsigned i = 0;
    for (; i < room; ++i) {
        const uint8_t ch = static_cast<uint8_t>(text[i]);
        // The text ended within the room, so i is its whole length.
        if (!ch)
            return i;
        if (!InetUrlCharIs(ch, URLCHR_PCHAR))
            break;
        out[i] = static_cast<char>(ch);
    }
    if (i == room)
        return room;
    // The escape's count is clamped to the space left, so the result does not exceed room and the
    // caller can subtract it without wrapping.
    const unsigned escaped = InetUrlEscapeBounded(out + i, room - i, URLCHR_PCHAR, text + i);
    return i + (escaped < room - i ? escaped : room - i);
}

// Whether every byte has the header class `mask` (one class bit).
bool AllOfClass(const char* text, unsigned count, uint8_t mask) {
    // Starts with all bits set, so an empty text passes; a header may therefore have an empty
    // value.
    uint8_t all = 0xFF;
    for (unsigned i = 0; i < count; ++i)
        all &= s_headerCharClass[static_cast<uint8_t>(text[i])];
    return (all & mask) == mask;
}

}  // namespace

const char* InetReasonPhrase(uint32_t code) { return FindPhrase(REASONS, std::size(REASONS), code); }

// Does not return null, so StartReply can write the result directly.
const char* InetReasonPhraseOrClass(uint32_t code) {
    if (const char* phrase = InetReasonPhrase(code))
        return phrase;
    // The division drops the last two digits: 418 becomes 400 and gives "Client Error".
    if (const char* phrase = FindPhrase(CLASSES, std::size(CLASSES), code / 100 * 100))
        return phrase;
    // Reached by codes outside 100 to 599, such as 42, whose hundred is 0.
    return "Server Error";
}

void InetQuoteValue(TArray<char>* out, const char* text, unsigned length, uint8_t triggers) {
    // The quoting is shared with WriteQuoted; only the target differs. No terminator is added.
    QuoteInto(
        [out](const char* bytes, unsigned count) {
            for (unsigned i = 0; i < count; ++i)
                out->Add(bytes[i]);
        },
        text, InetMeasure(text, length), triggers);
}

// ---- Construction ----

CInetMsgOut::CInetMsgOut(uint32_t flags)
    : CXBuilderChunked(sizeof bodyMemory, bodyMemory, INET_OUT_BODY_CHUNK),
      m_head(sizeof headMemory, headMemory, INET_OUT_HEAD_CHUNK) {
    Init(flags);
}

CInetMsgOut::CInetMsgOut(CInetMsg* source, uint32_t flags)
    : CXBuilderChunked(sizeof bodyMemory, bodyMemory, INET_OUT_BODY_CHUNK),
      m_head(sizeof headMemory, headMemory, INET_OUT_HEAD_CHUNK) {
    // May build the whole head at once, depending on what the source holds.
    AttachSource(source, flags);
}

CInetMsgOut::CInetMsgOut(const InetMsgBuffer& bytes, uint32_t flags)
    : CXBuilderChunked(sizeof bodyMemory, bodyMemory, INET_OUT_BODY_CHUNK),
      m_head(sizeof headMemory, headMemory, INET_OUT_HEAD_CHUNK) {
    // The message lives in the writer's own holder, because AttachSource keeps no more than a
    // pointer to it.
    CInetMsg* msg = m_holder.Get();
    // An STS chunk is a bare piece of body, so its bytes are not read as a message with a head.
    if (flags & INET_OUT_STS_CHUNK)
        msg->SetBody(bytes.data, bytes.dataLen);
    else
        msg->Assign(bytes);
    AttachSource(msg, flags);
}

CInetMsgOut::~CInetMsgOut() = default;

void CInetMsgOut::Init(uint32_t flags) {
    // Assigned anew, so marks of progress go too. An STS chunk request wins over the HTTP flags,
    // and without any of the three the writer speaks STS.
    m_flags = 0;
    if (flags & INET_OUT_STS_CHUNK)
        m_flags = INET_OUT_FLAG_CHUNK;
    else if (flags & INET_OUT_HTTP_CHUNK)
        m_flags = INET_OUT_FLAG_HTTP | INET_OUT_FLAG_CHUNK;
    else if (flags & INET_OUT_HTTP)
        m_flags = INET_OUT_FLAG_HTTP;
}

// The protocol and chunk flags survive, so the writer can serve another message of the same kind.
// The source is let go, and body and head are emptied.
void CInetMsgOut::Reset() {
    CXBuilderChunked::Reset();
    m_flags &= ~(INET_OUT_FLAG_STARTLINE | INET_OUT_FLAG_REQUEST | INET_OUT_FLAG_HEADER_END | INET_OUT_FLAG_COPY |
                 INET_OUT_FLAG_FIXED_LENGTH | INET_OUT_FLAG_HEAD_REQUEST);
    m_source = nullptr;
    m_headState = HEAD_STARTLINE;
    m_letter = 0;
    m_headDefType = TYP_LINE;
    m_headerNameLength = 0;
    // Minus one means that no header line is open.
    m_headerStart = -1;
    m_letters = 0;
    m_contentLength = 0;
    // Zero stands for not written yet. Behind a start line neither place can be zero.
    m_txnValuePos = m_txnValueLength = 0;
    m_lenPos = m_lenLength = 0;
    m_headEnd.Clear();
    m_headEndBytes = 0;
    m_head.Clear();
}

void CInetMsgOut::AttachSource(CInetMsg* source, uint32_t flags) {
    Init(flags);
    m_source = source;
    m_contentLength = source->GetBodyLength();
    // Takes the source's length and leaves the head to the caller. The flag keeps EndHead from
    // measuring the builder's own body instead.
    if (flags & INET_OUT_FIX_LENGTH) {
        m_flags |= INET_OUT_FLAG_FIXED_LENGTH;
        return;
    }
    const uint8_t* raw = nullptr;
    uint32_t rawLength = 0;
    // Passing the raw bytes on needs a source that has them, has a body and speaks the same
    // protocol. The flags then describe a finished head, although m_head stays empty.
    if (source->GetRawBytes(&raw, &rawLength) && source->GetBody() && source->IsHttp() == IsHttp()) {
        m_flags |= INET_OUT_FLAG_STARTLINE | INET_OUT_FLAG_HEADER_END | INET_OUT_FLAG_COPY | INET_OUT_FLAG_FIXED_LENGTH;
        if (source->IsRequest()) {
            m_flags |= INET_OUT_FLAG_REQUEST;
            if (!StrCmpI(source->GetMethod(), "head"))
                m_flags |= INET_OUT_FLAG_HEAD_REQUEST;
        }
        m_headState = HEAD_HEADER;
        return;
    }
    Rebuild();
}

void CInetMsgOut::Rebuild() {
    CInetMsg* source = m_source;
    // The copy flag must go before anything is written: with it set, StartHeader would call
    // Rebuild again and EndHead would return without closing the head.
    m_flags &= ~(INET_OUT_FLAG_STARTLINE | INET_OUT_FLAG_REQUEST | INET_OUT_FLAG_HEADER_END | INET_OUT_FLAG_COPY);
    m_headState = HEAD_STARTLINE;
    m_head.Clear();
    // Also clears the mark that HasHeader sets once it has read the source's letters.
    m_letters = 0;
    m_txnValuePos = m_txnValueLength = 0;
    m_lenPos = m_lenLength = 0;
    m_headEnd.Clear();
    m_headEndBytes = 0;
    if (source->GetBody()) {
        // The body stays the source's.
        m_flags |= INET_OUT_FLAG_FIXED_LENGTH;
        m_contentLength = source->GetBodyLength();
    } else if (const IXmlNode* xml = source->GetXml()) {
        // The document is written into the builder's own body, which must be empty first. The
        // length is then measured, so it must not count as fixed.
        CXBuilderChunked::Reset();
        WriteNode(xml);
        m_flags &= ~INET_OUT_FLAG_FIXED_LENGTH;
    }
    // Comes after the body, because EndHead takes the length from the bytes written so far.
    CopyFromMessage(source);
    EndHead();
}

// Edits of the head start here. Outside copy mode nothing happens; in copy mode the head is
// written anew, which also sets the positions and letters that the edits rely on.
void CInetMsgOut::EnsureWritableHead() {
    if (m_flags & INET_OUT_FLAG_COPY)
        Rebuild();
}

// Bytes in the builder take precedence: once something is written there, the source's body is no
// longer the one sent.
bool CInetMsgOut::UsesSourceBody() const { return m_source && (m_flags & INET_OUT_FLAG_FIXED_LENGTH) && !Bytes(); }

// ---- Head bytes ----

void CInetMsgOut::WriteHead(const char* text, unsigned count) {
    count = InetMeasure(text, count);
    if (count)
        m_head.Append(text, count);
}

// All or nothing: one byte outside the class and the whole text is logged and left out, while the
// line around it goes on.
void CInetMsgOut::WriteChecked(const char* text, unsigned count, uint8_t mask) {
    count = InetMeasure(text, count);
    if (!AllOfClass(text, count, mask)) {
        LogBadText("invalid header text", text, count);
        return;
    }
    WriteHead(text, count);
}

void CInetMsgOut::WriteQuoted(const char* text, unsigned count, uint8_t triggers) {
    QuoteInto([this](const char* bytes, unsigned n) { WriteHead(bytes, n); }, text, InetMeasure(text, count), triggers);
}

// ---- Start line ----

void CInetMsgOut::StartRequest(const char* method, const char* target, const char* protocol) {
    WriteRequestLine(method, InetMeasure(method, STR_ALL), target, InetMeasure(target, STR_ALL), protocol);
}

// The request line; a line that fits a small buffer on the stack is
// appended in one piece.
void CInetMsgOut::WriteRequestLine(const char* method, unsigned methodLength, const char* target,
                                   unsigned targetLength, const char* protocol) {
    // A message has one start line, and it comes before its headers.
    ASSERTMSG(m_headState == HEAD_STARTLINE, "m_headState == HEAD_STARTLINE");
    if (!protocol)
        protocol = IsHttp() ? "HTTP/1.1" : "STS/1.0";
    const unsigned protocolLength = InetMeasure(protocol, STR_ALL);
    char line[256];
    // The 4 stands for two spaces, CR and LF: P, /a/b and STS/1.0 make 1 + 4 + 7 + 4 = 16. The sum
    // is 64 bits wide so that huge lengths cannot wrap into a small one.
    const uint64_t lineLength = uint64_t{methodLength} + targetLength + protocolLength + 4;
    if (lineLength <= sizeof line) {
        char* at = line;
        auto put = [&at](const char* text, unsigned count) {
            if (count)
                memcpy(at, text, count);
            at += count;
        };
        put(method, methodLength);
        *at++ = ' ';
        put(target, targetLength);
        *at++ = ' ';
        put(protocol, protocolLength);
        *at++ = '\r';
        *at++ = '\n';
        m_head.Append(line, static_cast<uint32_t>(lineLength));
    } else {
        // A longer line has the same bytes, appended part by part.
        WriteHead(method, methodLength);
        WriteHead(" ", 1);
        WriteHead(target, targetLength);
        WriteHead(" ", 1);
        WriteHead(protocol, protocolLength);
        WriteHead("\r\n", 2);
    }
    m_flags |= INET_OUT_FLAG_STARTLINE | INET_OUT_FLAG_REQUEST;
    // The length test keeps longer methods that begin with the same four letters from matching.
    if (methodLength == 4 && !StrCmpI(method, "head", 4))
        m_flags |= INET_OUT_FLAG_HEAD_REQUEST;
    m_headState = HEAD_HEADER;
}

void CInetMsgOut::SetRequest(const char* command, const char* service) {
    // The whole line built on the stack and appended in one piece: the
    // method, "/service/command" escaped and cut to its first characters,
    // the protocol.
    ASSERTMSG(m_headState == HEAD_STARTLINE, "m_headState == HEAD_STARTLINE");
    const bool http = IsHttp();
    // The fullest line takes 5 + 199 + 11 = 215 of these 223 bytes, so the copies need no further
    // checks.
    char line[8 + REQUEST_TARGET_CHARS + 16];
    char* at = line;
    if (http) {
        memcpy(at, "POST ", 5);
        at += 5;
    } else {
        memcpy(at, "P ", 2);
        at += 2;
    }
    // Both parts and their slashes share one limit through length, which stays at or below it. Gw
    // and Ping over STS give P /Gw/Ping STS/1.0; null parts leave just the slashes.
    char* const target = at;
    unsigned length = 0;
    auto add = [target, &length](const char* text) {
        length += EscapeTargetPart(target + length, REQUEST_TARGET_CHARS - length, text);
    };
    if (length < REQUEST_TARGET_CHARS)
        target[length++] = '/';
    add(service ? service : "");
    if (length < REQUEST_TARGET_CHARS)
        target[length++] = '/';
    add(command ? command : "");
    at += length;
    if (http) {
        memcpy(at, " HTTP/1.1\r\n", 11);
        at += 11;
    } else {
        memcpy(at, " STS/1.0\r\n", 10);
        at += 10;
    }
    m_head.Append(line, static_cast<uint32_t>(at - line));
    m_flags |= INET_OUT_FLAG_STARTLINE | INET_OUT_FLAG_REQUEST;
    m_headState = HEAD_HEADER;
}

void CInetMsgOut::StartReply(uint32_t code, const char* reason, const char* protocol) {
    ASSERTMSG(m_headState == HEAD_STARTLINE, "m_headState == HEAD_STARTLINE");
    // HTTP requires three digits in the code; STS replies may carry other numbers.
    ASSERTMSG((100 <= code && code <= 999) || !IsHttp(), "100 <= code && code <= 999 || !IsHttp()");
    char number[16];
    StrFromUnsigned(code, number, sizeof number);
    WriteHead(protocol ? protocol : IsHttp() ? "HTTP/1.1" : "STS/1.0");
    WriteHead(" ", 1);
    WriteHead(number);
    WriteHead(" ", 1);
    // A null reason is replaced by the standard phrase, an empty one is written as given.
    WriteHead(reason ? reason : InetReasonPhraseOrClass(code));
    WriteHead("\r\n", 2);
    m_flags |= INET_OUT_FLAG_STARTLINE;
    m_headState = HEAD_HEADER;
}

// ---- Headers ----

void CInetMsgOut::OpenHead() {
    // Nothing to lift when the head is still open, or when its closing bytes are held in m_headEnd
    // already.
    if (!(m_flags & INET_OUT_FLAG_HEADER_END) || m_headEnd.Count())
        return;
    // A following HTTP chunk with data has only its size line as head.
    ASSERTMSG(!(IsHttp() && IsChunk() && !(m_flags & INET_OUT_FLAG_STARTLINE) && m_contentLength > 2),
              "!IsHttpChunkMiddle()");
    const uint32_t count = m_head.Count();
    // One element more than the bytes need, so that a nonzero Count marks the head as opened even
    // when its closing is empty, as for an STS chunk.
    m_headEnd.SetCount(m_headEndBytes + 1);
    // The closing bytes are saved before they are cut from the head; the end of the next header
    // puts them back.
    m_head.CopyOut(m_headEnd.Data(), count - m_headEndBytes, m_headEndBytes);
    m_head.Truncate(count - m_headEndBytes);
}

void CInetMsgOut::StartHeader(const char* name, unsigned length) {
    EnsureWritableHead();
    // A chunk has no start line of its own unless it is the first, so its headers may come
    // straight away.
    ASSERTMSG(m_headState == HEAD_HEADER || (m_headState == HEAD_STARTLINE && IsChunk()),
              "m_headState == HEAD_HEADER || m_headState == HEAD_STARTLINE && IsChunk()");
    OpenHead();
    length = InetMeasure(name, length);
    const InetHeaderDef* def = InetHeaderDefFind(name, length);
    // HTTP gets the full name even when the caller gave the letter; STS keeps the spelling it was
    // given.
    const char* written = IsHttp() && def->name ? def->name : name;
    const unsigned writtenLength = IsHttp() && def->name ? def->nameLength : length;
    // Kept so that AddValue can copy the name from here and EndHeader can cut the line off again.
    m_headerStart = m_head.Count();
    m_headerNameLength = 0;
    if (AllOfClass(written, writtenLength, HDRCHR_TOKEN)) {
        WriteHead(written, writtenLength);
        m_headerNameLength = writtenLength;
    } else {
        LogBadText("invalid header text", written, writtenLength);
    }
    WriteHead(IsHttp() ? ": " : ":", IsHttp() ? 2 : 1);
    m_letter = def->letter;
    m_headDefType = def->type;
    // For the length the start of the line is kept, because CopyFrom erases the whole line.
    if (m_letter == 'l') {
        ASSERTMSG(!m_lenPos, "!m_lenPos");
        m_lenPos = static_cast<uint32_t>(m_headerStart);
    } else if (m_letter == 's') {
        ASSERTMSG(!m_txnValuePos, "!m_txnValuePos");
        // For the transaction the start of the value is kept, because just the value is replaced
        // later.
        m_txnValuePos = m_head.Count();
    }
    m_headState = HEAD_FIRST_VALUE;
}

void CInetMsgOut::StartHeaderByLetter(char letter) {
    const char name[2] = {letter, 0};
    StartHeader(name, 1);
}

void CInetMsgOut::AddValue(const char* text, unsigned count) {
    ASSERTMSG(m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE,
              "m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE");
    // A second value joins the line of a list header, giving a:x,y, while a header of the line
    // type starts a new line, giving a:x and then a:y.
    if (m_headState == HEAD_VALUE) {
        if (m_headDefType == TYP_MULTI) {
            WriteHead(",", 1);
        } else {
            ASSERTMSG(m_headDefType == TYP_LINE, "m_headDefType == TYP_LINE");
            WriteHead("\r\n", 2);
            // The name again, copied from the start of the header's last line.
            const uint32_t previous = static_cast<uint32_t>(m_headerStart);
            // Moves to the new line, so a third value copies its name from the second; previous
            // still points at the line being copied.
            m_headerStart = m_head.Count();
            for (uint32_t done = 0; done < m_headerNameLength;) {
                // The head lies in chunks, so the name passes through a small buffer: 150 bytes
                // take rounds of 64, 64 and 22.
                char piece[64];
                const uint32_t n = m_headerNameLength - done < sizeof piece ? m_headerNameLength - done : sizeof piece;
                m_head.CopyOut(piece, previous + done, n);
                m_head.Append(piece, n);
                done += n;
            }
            WriteHead(IsHttp() ? ": " : ":", IsHttp() ? 2 : 1);
        }
    }
    // In a list a comma would split the value, so it is quoted; other types take the text as it is
    // or not at all.
    if (m_headDefType == TYP_MULTI)
        WriteQuoted(text, count, HDRCHR_COMMA);
    else
        WriteChecked(text, count, HDRCHR_TEXT);
    m_headState = HEAD_VALUE;
}

void CInetMsgOut::AddListValue(const char* text, unsigned count) {
    ASSERTMSG(m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE,
              "m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE");
    if (m_headState == HEAD_VALUE) {
        ASSERTMSG(m_headDefType == TYP_MULTI, "m_headDefType == TYP_MULTI");
        WriteHead(",", 1);
    }
    // Semicolons are quoted here as well, since AddParam may follow and a bare one would read as
    // the start of a parameter. AddValue leaves them alone, so its text can carry parameters of
    // its own.
    WriteQuoted(text, count, HDRCHR_COMMA | HDRCHR_SEMICOLON);
    m_headState = HEAD_VALUE;
}

void CInetMsgOut::AddParam(const char* name, const char* value) {
    // A parameter belongs to the value before it, so one must have been written.
    ASSERTMSG(m_headState == HEAD_VALUE, "m_headState == HEAD_VALUE");
    ASSERTMSG(m_headDefType == TYP_MULTI || m_headDefType == TYP_SINGLE,
              "m_headDefType == TYP_MULTI || m_headDefType == TYP_SINGLE");
    WriteHead(";", 1);
    WriteChecked(name, STR_ALL, HDRCHR_PARAM);
    // A null value writes the bare name; an empty one writes the name and the equals sign.
    if (value) {
        WriteHead("=", 1);
        WriteQuoted(value, STR_ALL, HDRCHR_COMMA | HDRCHR_SEMICOLON);
    }
}

void CInetMsgOut::EndHeader() {
    ASSERTMSG(m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE,
              "m_headState == HEAD_FIRST_VALUE || m_headState == HEAD_VALUE");
    if (m_headState == HEAD_FIRST_VALUE) {
        // A header without a value leaves no trace.
        m_head.Truncate(static_cast<uint32_t>(m_headerStart));
        // The place was noted when the line was opened, so it must be forgotten with the line.
        if (m_letter == 'l')
            m_lenPos = 0;
        else if (m_letter == 's')
            m_txnValuePos = 0;
    } else {
        // Measured before the line end is written, so a later replacement leaves CR and LF in
        // place.
        if (m_letter == 's')
            m_txnValueLength = m_head.Count() - m_txnValuePos;
        // Bit 0 stands for a and bit 2 for c; HasHeader reads the same layout.
        if (m_letter)
            m_letters |= 1u << (m_letter - 'a');
        WriteHead("\r\n", 2);
        // Measured after the line end, so erasing this many bytes removes the line completely.
        if (m_letter == 'l')
            m_lenLength = m_head.Count() - m_lenPos;
    }
    // Puts the closing bytes back behind the new header, or behind the old head when the header
    // was dropped.
    if (m_headEnd.Count()) {
        m_head.Append(m_headEnd.Data(), m_headEndBytes);
        m_headEnd.Clear();
    }
    m_headState = HEAD_HEADER;
    m_headerStart = -1;
}

void CInetMsgOut::AddHeader(const char* name, const char* value, unsigned valueLength) {
    StartHeader(name);
    AddValue(value, valueLength);
    EndHeader();
}

void CInetMsgOut::AddHeaderByLetter(char letter, const char* value) {
    const unsigned length = InetMeasure(value, STR_ALL);
    // The short way refuses values that need quoting, logging or a long line, and the general
    // calls below handle those.
    if (AppendHeaderLine(letter, value, length))
        return;
    StartHeaderByLetter(letter);
    AddValue(value, length);
    EndHeader();
}

// The whole line of a compact header with one value that needs neither
// quoting nor a log line, built on the stack and appended in one piece, with
// the same bookkeeping as StartHeader, AddValue and EndHeader. False (and
// nothing written) for anything else, which takes that general road.
bool CInetMsgOut::AppendHeaderLine(char letter, const char* value, unsigned length) {
    if (!((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z')))
        return false;
    EnsureWritableHead();
    // A chunk without a start line is in another state and goes the general road.
    if (m_headState != HEAD_HEADER)
        return false;
    const InetHeaderDef* def = InetHeaderDefFindLetter(letter);
    // Anything but 0 is refused for a list header: 1 needs quotes and -1 a log line.
    if (def->type == TYP_MULTI ? QuoteNeeded(value, length, HDRCHR_COMMA) != 0
                               : !AllOfClass(value, length, HDRCHR_TEXT))
        return false;
    const bool longName = IsHttp() && def->name;
    // The letter alone has no terminator, so it is used together with its length of 1.
    const char* name = longName ? def->name : &letter;
    const unsigned nameLength = longName ? def->nameLength : 1;
    const unsigned separator = IsHttp() ? 2 : 1;
    char line[256];
    // The 2 is for CR and LF: header n over STS with bytes 0-99/500 makes 1 + 1 + 14 + 2 = 18.
    const uint64_t lineLength = uint64_t{nameLength} + separator + length + 2;
    if (lineLength > sizeof line)
        return false;
    // Comes after the last refusal, so a false return does not leave a closed head with its end
    // lifted off.
    OpenHead();
    char* at = line;
    if (longName) {
        memcpy(at, name, nameLength);
        at += nameLength;
    } else {
        *at++ = letter;
    }
    *at++ = ':';
    if (separator == 2)
        *at++ = ' ';
    if (length)
        memcpy(at, value, length);
    at += length;
    *at++ = '\r';
    *at = '\n';
    // Taken after OpenHead, so it is the place where the line will stand, ahead of the closing
    // bytes.
    const uint32_t start = m_head.Count();
    m_head.Append(line, static_cast<uint32_t>(lineLength));
    m_letter = def->letter;
    m_headDefType = def->type;
    m_headerNameLength = nameLength;
    if (m_letter == 'l') {
        ASSERTMSG(!m_lenPos, "!m_lenPos");
        m_lenPos = start;
        // Spans the whole line with its end, while the transaction below records the value alone,
        // as EndHeader does.
        m_lenLength = static_cast<uint32_t>(lineLength);
    } else if (m_letter == 's') {
        ASSERTMSG(!m_txnValuePos, "!m_txnValuePos");
        m_txnValuePos = start + nameLength + separator;
        m_txnValueLength = length;
    }
    if (m_letter)
        m_letters |= 1u << (m_letter - 'a');
    if (m_headEnd.Count()) {
        m_head.Append(m_headEnd.Data(), m_headEndBytes);
        m_headEnd.Clear();
    }
    m_headerStart = -1;
    return true;
}

void CInetMsgOut::AddHeaderInt(char letter, int64_t number) {
    // The longest number, -9223372036854775808, has 20 characters.
    char text[24];
    StrFromInt(static_cast<long long>(number), text, sizeof text);
    AddHeaderByLetter(letter, text);
}

void CInetMsgOut::SetContentRange(uint64_t first, uint64_t last, uint64_t total) {
    ASSERTMSG(!HasHeader(INET_CONTENT_RANGE), "!out->HasHeader(INET_CONTENT_RANGE)");
    // The form that InetParseContentRange reads. Three numbers of 20 digits with the text between
    // them take 68 characters.
    char text[80];
    StrPrintf(text, sizeof text, "bytes %I64u-%I64u/%I64u", first, last, total);
    AddHeaderByLetter('n', text);
}

bool CInetMsgOut::HasHeader(char letter) {
    if (letter < 'a' || letter > 'z')
        return false;
    // In copy mode no header has been written here, so the letters are gathered from the source on
    // the first question. Bit 31 marks that as done; letters use bits 0 to 25.
    if ((m_flags & INET_OUT_FLAG_COPY) && !(m_letters & 0x80000000u)) {
        m_letters |= 0x80000000u | (1u << ('l' - 'a'));
        // The transaction is asked for by its id and does not depend on an entry in the header
        // list.
        if (m_source->GetTxnId())
            m_letters |= 1u << ('s' - 'a');
        for (const InetHeaderEntry* entry = m_source->FirstHeader(); entry; entry = entry->next) {
            const char ch = entry->name[0];
            if (entry->nameLength == 1 && ch >= 'a' && ch <= 'z')
                m_letters |= 1u << (ch - 'a');
        }
    }
    return (m_letters >> (letter - 'a')) & 1;
}

unsigned CInetMsgOut::RemoveHeader(const InetHeaderDef& def) {
    ASSERTMSG(def.name, "def.name");
    return RemoveHeader(def.name, def.nameLength);
}

unsigned CInetMsgOut::RemoveHeader(const char* name, unsigned length) {
    EnsureWritableHead();
    ASSERTMSG(m_headState == HEAD_HEADER, "m_headState == HEAD_HEADER");
    length = InetMeasure(name, length);
    const InetHeaderDef* def = InetHeaderDefFind(name, length);
    // These two are tracked by position and have their own ways of being replaced.
    ASSERTMSG(def->type != TYP_LENGTH && def->type != TYP_TXN, "def->type != TYP_LENGTH && def->type != TYP_TXN");
    // The search runs over a flat copy, and the ranges found there are erased from the chunked
    // head. Nothing may change the head in between.
    TArray<char> head;
    CopyHead(&head);
    // The bytes that close the head (and a last chunk's leading size line)
    // are no header lines; lines without a colon are skipped for the same
    // reason.
    uint32_t end = head.Count();
    if (m_flags & INET_OUT_FLAG_HEADER_END)
        end -= m_headEndBytes;
    uint32_t at = 0;
    if (m_flags & INET_OUT_FLAG_STARTLINE) {
        // The start line can hold a colon in its target, so it is stepped over before the search
        // for headers.
        while (at + 1 < end && !(head[at] == '\r' && head[at + 1] == '\n'))
            ++at;
        at += 2;
    }
    // Line ranges [start, stop) to erase, found front to back.
    TArray<uint32_t> lines;
    while (at < end) {
        uint32_t stop = at;
        while (stop + 1 < end && !(head[stop] == '\r' && head[stop + 1] == '\n'))
            ++stop;
        // A last line without a line end reaches to the end of the head.
        stop = stop + 1 < end ? stop + 2 : end;
        uint32_t colon = at;
        while (colon < stop && head[colon] != ':')
            ++colon;
        if (colon < stop) {
            const InetHeaderDef* lineDef = InetHeaderDefFind(head.Data() + at, colon - at);
            // Headers without a definition share INET_EXTENSION, so their names must be compared
            // as well. For known ones the definition is enough, which matches the long and the
            // compact spelling alike.
            const bool same = def == &INET_EXTENSION ? lineDef == &INET_EXTENSION && colon - at == length &&
                                                           !StrCmpI(head.Data() + at, name, length)
                                                     : lineDef == def;
            if (same) {
                lines.Add(at);
                lines.Add(stop);
            }
        }
        at = stop;
    }
    // Back to front, so that the earlier ranges stay where they were found.
    for (unsigned i = lines.Count(); i;) {
        // Ranges are stored as pairs, hence the step of 2. With 10 to 20 and 30 to 45, erasing the
        // second first leaves the first at 10.
        i -= 2;
        const uint32_t start = lines[i];
        const uint32_t count = lines[i + 1] - start;
        m_head.Erase(start, count);
        ShiftPositions(start, -static_cast<int32_t>(count));
    }
    if (lines.Count() && def->letter)
        m_letters &= ~(1u << (def->letter - 'a'));
    // Counts erased lines, not values: a:x,y is one.
    return lines.Count() / 2;
}

// ---- Transaction header ----

void CInetMsgOut::ShiftPositions(uint32_t after, int32_t delta) {
    // A place equal to after is where the edit itself happened and stays put; zero, meaning not
    // written, never moves either. Erasing 12 bytes at 20 takes a value at 50 to 38.
    if (m_txnValuePos > after)
        m_txnValuePos = static_cast<uint32_t>(static_cast<int32_t>(m_txnValuePos) + delta);
    if (m_lenPos > after)
        m_lenPos = static_cast<uint32_t>(static_cast<int32_t>(m_lenPos) + delta);
}

void CInetMsgOut::SetPatchedHeader(char letter, uint32_t* position, uint32_t* length, const char* value) {
    // Not in the head yet, so it is added as a normal header, which records its position and
    // length for the next call.
    if (!*position) {
        AddHeaderByLetter(letter, value);
        return;
    }
    const uint32_t newLength = StrLen(value);
    const uint32_t at = *position;
    // Works in a closed head too, since the value is replaced where it stands.
    m_head.Replace(at, *length, value, newLength);
    // Needs the old length, so it must run before that is updated. Going from 7 to 12;timeout=500
    // grows the value from 1 to 14 bytes and moves a later length line by 13.
    ShiftPositions(at, static_cast<int32_t>(newLength) - static_cast<int32_t>(*length));
    *length = newLength;
}

void CInetMsgOut::SetTxn(uint32_t id, uint32_t timeoutMs) {
    EnsureWritableHead();
    ASSERTMSG(m_headState == HEAD_HEADER, "m_headState == HEAD_HEADER");
    ASSERTMSG(!IsChunk(), "!IsChunk()");
    char value[48];
    // A zero timeout is left out of the value. The call may be repeated, and the last one counts.
    if (timeoutMs)
        StrPrintf(value, sizeof value, "%u;timeout=%u", id, timeoutMs);
    else
        StrPrintf(value, sizeof value, "%u", id);
    SetPatchedHeader('s', &m_txnValuePos, &m_txnValueLength, value);
}

void CInetMsgOut::SetTxnReply(uint32_t id, bool upper, uint32_t sequence, uint32_t options) {
    EnsureWritableHead();
    ASSERTMSG(m_headState == HEAD_HEADER, "m_headState == HEAD_HEADER");
    ASSERTMSG(!IsChunk(), "!IsChunk()");
    TArray<char> value;
    // Id 7 with an upper mark, sequence 2 and option bit 0 gives 7R2;toProxy.
    value.AppendPrintf("%u%s", id, upper ? "R" : "r");
    if (sequence)
        value.AppendPrintf("%u", sequence);
    bool first = true;
    // Runs until no bits are left, so each bit set must have a name in the table; the assert
    // checks this before the name is used.
    for (unsigned bit = 0; options; ++bit, options >>= 1) {
        if (!(options & 1))
            continue;
        ASSERTMSG(bit < std::size(TXN_OPTION_NAMES), "nextToken");
        value.AppendPrintf("%s%s", first ? ";" : " ", TXN_OPTION_NAMES[bit]);
        first = false;
    }
    SetPatchedHeader('s', &m_txnValuePos, &m_txnValueLength, value.Data());
}

// ---- End of head ----

void CInetMsgOut::EndHead() {
    // The source's raw bytes already include a finished head.
    if (m_flags & INET_OUT_FLAG_COPY)
        return;
    ASSERTMSG(m_headState == HEAD_HEADER || (m_headState == HEAD_STARTLINE && IsChunk()),
              "m_headState == HEAD_HEADER || m_headState == HEAD_STARTLINE && IsChunk()");
    // The body must be complete by now unless its length is fixed or the caller wrote a length
    // line, because its present size is what gets announced.
    if (!(m_flags & INET_OUT_FLAG_FIXED_LENGTH) && !m_lenPos) {
        m_contentLength = Bytes();
        ASSERTMSG(m_contentLength == CXBuilderChunked::Bytes(), "m_contentLength == CXBuilderBase::Bytes()");
    }
    if (IsChunk()) {
        EndHeadChunk();
        return;
    }
    // The common case: an open head without a length line gets both endings in one append.
    if (!m_lenPos && !(m_flags & INET_OUT_FLAG_HEADER_END) && m_headState == HEAD_HEADER) {
        AppendLengthAndHeadEnd();
        return;
    }
    // A head that is closed but lacks a length gets one inserted ahead of its closing bytes; a
    // length the caller wrote stays.
    if (!m_lenPos)
        AddHeaderInt('l', m_contentLength);
    if (!(m_flags & INET_OUT_FLAG_HEADER_END)) {
        WriteHead("\r\n", 2);
        m_headEndBytes = 2;
        m_flags |= INET_OUT_FLAG_HEADER_END;
    }
}

// The usual close of a head: the length line and the empty line after it,
// built on the stack and appended in one piece, with the bookkeeping of
// AddHeaderInt and EndHead.
void CInetMsgOut::AppendLengthAndHeadEnd() {
    const InetHeaderDef* def = InetHeaderDefFindLetter('l');
    const bool longName = IsHttp() && def->name;
    const char* name = longName ? def->name : "l";
    const unsigned nameLength = longName ? def->nameLength : 1;
    const unsigned separator = IsHttp() ? 2 : 1;
    // Enough for the largest 32-bit number, 4294967295.
    char digits[10];
    unsigned digitCount = 0;
    // Collects the digits lowest first and writes them in reverse below. The count test makes a
    // length of 0 yield one digit.
    for (uint32_t value = m_contentLength; digitCount == 0 || value; value /= 10)
        digits[digitCount++] = static_cast<char>('0' + value % 10);
    char line[96];
    ASSERT(nameLength + separator + digitCount + 4 <= sizeof line);
    char* at = line;
    memcpy(at, name, nameLength);
    at += nameLength;
    // With a separator of 1 just the colon is copied, as STS has it.
    memcpy(at, ": ", separator);
    at += separator;
    while (digitCount)
        *at++ = digits[--digitCount];
    memcpy(at, "\r\n\r\n", 4);
    at += 4;
    const uint32_t lineLength = static_cast<uint32_t>(at - line);
    m_lenPos = m_head.Count();
    // The last two bytes are the empty line and belong to the closing. For 120 over STS the text
    // is l:120 and two line ends, 9 bytes: 7 for the length line and 2 for the closing.
    m_lenLength = lineLength - 2;
    m_head.Append(line, lineLength);
    m_letter = def->letter;
    m_headDefType = def->type;
    m_headerNameLength = nameLength;
    m_letters |= 1u << ('l' - 'a');
    m_headerStart = -1;
    m_headEndBytes = 2;
    m_flags |= INET_OUT_FLAG_HEADER_END;
}

void CInetMsgOut::EndHeadChunk() {
    // A second pass would add another CR LF to the body.
    if (m_flags & INET_OUT_FLAG_HEADER_END)
        return;
    if (!IsHttp()) {
        // One piece of a larger transfer: its head runs straight into the body.
        m_headEndBytes = 0;
        m_flags |= INET_OUT_FLAG_HEADER_END;
        return;
    }
    // Read before the CR LF is added to the body, since the size line announces the data alone.
    const uint32_t size = Bytes();
    char sizeLine[16];
    StrPrintf(sizeLine, sizeof sizeLine, "%x\r\n", size);
    const uint32_t sizeLineBytes = StrLen(sizeLine);
    if (m_flags & INET_OUT_FLAG_STARTLINE) {
        AddHeaderByLetter('x', "chunked");
        if (size) {
            WriteHead("\r\n", 2);
            WriteHead(sizeLine, sizeLineBytes);
            // The empty line and the size line close the head together, so a header added later
            // goes ahead of both. For 26 bytes the size line is 1a with its line end, making 2 + 4
            // = 6.
            m_headEndBytes = 2 + sizeLineBytes;
        } else {
            // The CR LF after the (empty) chunk closes the head.
            m_headEndBytes = 0;
        }
    } else if (size) {
        WriteHead(sizeLine, sizeLineBytes);
        m_headEndBytes = sizeLineBytes;
    } else {
        // The last chunk: its size line comes before any trailer lines.
        m_head.Insert(0, sizeLine, sizeLineBytes);
        // The size line pushed the whole head back, so remembered places must move with it.
        ShiftPositions(0, static_cast<int32_t>(sizeLineBytes));
        m_headEndBytes = 0;
    }
    // Ends the chunk's data. It is written into the body, so the content length set next counts
    // these two bytes.
    Write("\r\n", 2);
    m_contentLength = size + 2;
    m_flags |= INET_OUT_FLAG_HEADER_END;
}

// ---- Output ----

uint32_t CInetMsgOut::BodyBytes() const {
    // Tested first, so bytes in the builder do not count while the source is passed on raw.
    if (m_flags & INET_OUT_FLAG_COPY)
        return m_source->GetBodyLength();
    return UsesSourceBody() ? m_source->GetBodyLength() : Bytes();
}

uint32_t CInetMsgOut::TotalBytes() const {
    if (m_flags & INET_OUT_FLAG_COPY) {
        const uint8_t* raw = nullptr;
        uint32_t rawLength = 0;
        m_source->GetRawBytes(&raw, &rawLength);
        // The raw bytes hold head and body together, and m_head has no part in them.
        return rawLength;
    }
    return m_head.Count() + BodyBytes();
}

void CInetMsgOut::AppendBodyPieces(TArray<SocketBuffer>* out, uint32_t offset, uint32_t length) {
    if (!length)
        return;
    if (UsesSourceBody()) {
        // Points straight into the source's body, which must therefore outlive the use of the
        // list. The offset counts from the start of the body.
        out->Add({length, m_source->GetBody() + offset});
        return;
    }
    uint32_t count = 0;
    const ChunkedBufferPiece* pieces = Buffer()->GetPieces(&count, offset, length);
    for (uint32_t i = 0; i < count; ++i)
        out->Add({static_cast<uint32_t>(pieces[i].length), pieces[i].data});
}

void CInetMsgOut::GetBuffers(TArray<SocketBuffer>* out, uint32_t offset, uint32_t length) {
    // The pieces refer to the message's own memory and are not copies, so the message must stay
    // unchanged while they are in use.
    ASSERTMSG(m_flags & INET_OUT_FLAG_HEADER_END, "m_flags & HEADER_END_MARK");
    out->Clear();
    const uint32_t total = TotalBytes();
    if (offset >= total)
        return;
    // Compared by subtraction, because offset plus length could wrap. A length of 0xFFFFFFFF at
    // offset 10 of 100 becomes 90.
    if (length > total - offset)
        length = total - offset;
    if (m_flags & INET_OUT_FLAG_COPY) {
        const uint8_t* raw = nullptr;
        uint32_t rawLength = 0;
        m_source->GetRawBytes(&raw, &rawLength);
        out->Add({length, raw + offset});
        return;
    }
    const uint32_t headBytes = m_head.Count();
    if (offset < headBytes) {
        // A range may cross from head to body: with a head of 100 bytes, offset 80 and length 50,
        // the head gives 20 bytes and the body its first 30.
        const uint32_t take = length < headBytes - offset ? length : headBytes - offset;
        uint32_t count = 0;
        const ChunkedBufferPiece* pieces = m_head.GetPieces(&count, offset, take);
        for (uint32_t i = 0; i < count; ++i)
            out->Add({static_cast<uint32_t>(pieces[i].length), pieces[i].data});
        AppendBodyPieces(out, 0, length - take);
        return;
    }
    AppendBodyPieces(out, offset - headBytes, length);
}

// Returns the bytes copied, which are fewer than count when the message is shorter. The head must
// be closed, as GetBuffers demands.
uint32_t CInetMsgOut::CopyBytes(void* destination, uint32_t count) {
    TArray<SocketBuffer> pieces;
    GetBuffers(&pieces, 0, count);
    uint32_t done = 0;
    for (const SocketBuffer& piece : pieces) {
        MemCopy(static_cast<uint8_t*>(destination) + done, piece.data, piece.length);
        done += piece.length;
    }
    return done;
}

void CInetMsgOut::CopyBytes(TArray<uint8_t>* out) {
    out->SetCount(TotalBytes());
    CopyBytes(out->Data(), out->Count());
}

uint32_t CInetMsgOut::CopyBody(void* destination, uint32_t offset, uint32_t count) const {
    // Unlike CopyBytes this does not ask for a closed head; an offset at or past the end copies
    // nothing.
    const uint32_t body = BodyBytes();
    if (offset >= body)
        return 0;
    if (count > body - offset)
        count = body - offset;
    if ((m_flags & INET_OUT_FLAG_COPY) || UsesSourceBody())
        MemCopy(destination, m_source->GetBody() + offset, count);
    else
        const_cast<CInetMsgOut*>(this)->Buffer()->CopyOut(destination, offset, count);
    return count;
}

void CInetMsgOut::CopyHead(TArray<char>* out) const {
    // Includes the closing bytes of a closed head. In copy mode m_head is not the head that is
    // sent, so RemoveHeader makes it writable before calling this.
    out->SetCount(m_head.Count());
    m_head.CopyOut(out->Data(), 0, m_head.Count());
}

bool CInetMsgOut::CheckSize(bool* nearLimit) const {
    const uint32_t body = BodyBytes();
    // Taken as a difference so that it also holds in copy mode, where m_head does not contain the
    // head.
    const uint32_t head = TotalBytes() - body;
    *nearLimit = head >= INET_OUT_HEAD_NEAR || body >= INET_OUT_BODY_NEAR;
    return head < INET_OUT_HEAD_LIMIT && body < INET_OUT_BODY_LIMIT;
}

// ---- Copies ----

void CInetMsgOut::CopyFromMessage(CInetMsg* msg) {
    // A start line the caller has already written is kept, and just the headers are added.
    if (!m_head.Count()) {
        const char* protocol = msg->GetProtocol();
        if (msg->IsRequest()) {
            StartRequest(msg->GetMethod(), msg->GetUrl(), protocol);
        } else {
            StartReply(msg->GetStatusCode(), msg->GetReason(), protocol);
        }
    }
    for (const InetHeaderEntry* entry = msg->FirstHeader(); entry; entry = entry->next) {
        const InetHeaderType type = InetHeaderDefFind(entry->name, entry->nameLength)->type;
        // The length is settled by EndHead, and the transaction is written below from the
        // message's own fields, so copying either here would double it. A header without values
        // has nothing to write.
        if (type == TYP_LENGTH || type == TYP_TXN || !entry->first)
            continue;
        StartHeader(entry->name, entry->nameLength);
        for (const InetHeaderValue* value = entry->first; value; value = value->next)
            AddValue(value->text, value->length);
        EndHeader();
    }
    // An id of zero means that the message belongs to no transaction.
    if (!msg->GetTxnId())
        return;
    if (msg->HasReplyMark())
        SetTxnReply(msg->GetTxnId(), msg->IsReplyMarkUpper(), msg->GetReplySeq(), msg->GetTxnOptions());
    else
        SetTxn(msg->GetTxnId(), msg->GetTxnTimeout());
}

// Takes over the head alone, so that a body of its own can follow before EndHead is called again.
void CInetMsgOut::CopyFrom(const CInetMsgOut& constOther) {
    auto& other = const_cast<CInetMsgOut&>(constOther);
    // A source in copy mode has no written head, so one is built first; this changes the other
    // writer despite its const.
    other.EnsureWritableHead();
    uint32_t headBytes = other.m_head.Count();
    // The closing bytes stay behind, which leaves the copied head open for more headers.
    if (other.m_flags & INET_OUT_FLAG_HEADER_END)
        headBytes -= other.m_headEndBytes;
    m_head.Clear();
    other.m_head.CopyTo(&m_head, 0, headBytes);
    // The fixed length belongs to the other's body; without the flag EndHead measures this
    // writer's own.
    m_flags = other.m_flags & ~(INET_OUT_FLAG_HEADER_END | INET_OUT_FLAG_COPY | INET_OUT_FLAG_FIXED_LENGTH);
    m_headState = other.m_headState;
    m_letters = other.m_letters & ~(1u << ('l' - 'a'));
    m_txnValuePos = other.m_txnValuePos;
    m_txnValueLength = other.m_txnValueLength;
    m_lenPos = m_lenLength = 0;
    if (other.m_lenPos) {
        // The fragment gets a length line of its own.
        m_head.Erase(other.m_lenPos, other.m_lenLength);
        // Erasing the length line moves a transaction value behind it: with 8 bytes erased at 20,
        // a value at 60 is now at 52.
        if (m_txnValuePos > other.m_lenPos)
            m_txnValuePos -= other.m_lenLength;
    }
    m_headEnd.Clear();
    m_headEndBytes = 0;
}
