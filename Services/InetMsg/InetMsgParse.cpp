// The incremental reader: the head scan, the start line, the header lines
// and the body.

#include <cstring>

#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Services/InetMsg/InetMsg.h"
#include "Services/InetMsg/InetMsgInt.h"

namespace {

// Turns received bytes into the fields of a CInetMsg, in as many calls as the bytes take to
// arrive. ParseMessage runs ParseHead until the blank line is found, then ParseBody until the
// announced length is there; m_state carries the position from call to call. ParseHead only checks
// line structure and notes the line ends. Once the head is whole in m_head, ParseHeadText reads
// the start line and headers from it. Errors go through Fail, which stores a text in m_error and
// returns false.
constexpr char STS_PROTOCOL[] = "STS/1.0";
constexpr unsigned STS_PROTOCOL_CHARS = sizeof STS_PROTOCOL - 1;
constexpr unsigned ERROR_CONTEXT_BYTES = 50;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Whether any of the eight bytes is below 32 (bytes of 128 and up are not).
bool HasByteBelowBlank(const uint8_t* bytes) {
    // The subtraction sets a byte's top bit when the byte is below 0x20, and ~word drops bytes
    // that had the top bit already. 0x0D - 0x20 gives 0xED, so a CR counts; 0xC3 - 0x20 gives
    // 0xA3, but 0xC3 itself has the top bit, so it does not. A borrow can mark a neighbour too,
    // which does not matter for a yes or no answer.
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return ((word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull) != 0;
}

unsigned SkipBlanks(const char* s, unsigned at, unsigned end) {
    while (at < end && InetIsBlank(s[at]))
        ++at;
    return at;
}

// Decimal digits from *at into a 32-bit value; false on overflow. *digits
// gets how many were read.
bool ReadDecimal(const char* s, unsigned* at, unsigned end, uint32_t* value, unsigned* digits) {
    // The value is checked after each digit, so it is at most UINT32_MAX before the next
    // multiplication and 64 bits cannot overflow. On overflow *at stays on the digit that was too
    // much: for "4294967296" that is the final 6. No digits at all is a success with value 0;
    // callers that need a digit must look at *digits.
    uint64_t result = 0;
    unsigned count = 0;
    while (*at < end && IsDigit(s[*at])) {
        result = result * 10 + static_cast<unsigned>(s[*at] - '0');
        if (result > UINT32_MAX)
            return false;
        ++*at;
        ++count;
    }
    *value = static_cast<uint32_t>(result);
    if (digits)
        *digits = count;
    return true;
}

// "STS/1.0", or "HTTP/" with major version 1, '.' and the minor digits.
bool ReadProtocol(const char* s, unsigned at, unsigned end, unsigned* tokenEnd, uint32_t* minor, bool* http) {
    // Only the start of the text is compared, so "STS/1.0x" matches with tokenEnd after the 0. The
    // callers check what follows the token. The unsigned difference needs at <= end.
    if (end - at >= STS_PROTOCOL_CHARS && !std::memcmp(s + at, STS_PROTOCOL, STS_PROTOCOL_CHARS)) {
        *tokenEnd = at + STS_PROTOCOL_CHARS;
        *minor = 0;
        *http = false;
        return true;
    }
    if (end - at < 5 || std::memcmp(s + at, "HTTP/", 5))
        return false;
    unsigned p = at + 5;
    uint32_t major = 0;
    unsigned digits = 0;
    // The major number is compared by value. "HTTP/1.1" leaves p on the '.', and then gives minor
    // 1 and tokenEnd 8 for a token starting at 0.
    if (!ReadDecimal(s, &p, end, &major, &digits) || !digits || major != 1 || p >= end || s[p] != '.')
        return false;
    ++p;
    uint32_t value = 0;
    if (!ReadDecimal(s, &p, end, &value, &digits) || !digits)
        return false;
    *tokenEnd = p;
    *minor = value;
    *http = true;
    return true;
}

void AppendParsed(TArray<char>* array, const void* bytes, unsigned count) {
    const unsigned at = array->Count();
    array->SetCount(at + count);
    MemCopy(array->Data() + at, bytes, count);
}

}  // namespace

// ---- Errors ----

bool CInetMsg::Fail(uint32_t code, uint32_t offset, const uint8_t* current, uint32_t currentCount) {
    // The message so far is the saved head followed by the current bytes.
    const uint32_t saved = m_head.Count();
    const uint32_t total = saved + currentCount;
    // The context ends with the failing byte and reaches back at most ERROR_CONTEXT_BYTES. With
    // offset 120 in a message of 200 bytes, end is 121 and start 71. An offset beyond the bytes at
    // hand is cut to total.
    const uint32_t end = offset < total ? offset + 1 : total;
    const uint32_t start = end > ERROR_CONTEXT_BYTES ? end - ERROR_CONTEXT_BYTES : 0;
    TArray<char> context;
    for (uint32_t i = start; i < end; ++i)
        context.Add(i < saved ? m_head[i] : static_cast<char>(current[i - saved]));
    TArray<char> text;
    // The error code is printed as the "line" and the offset as the "char", so the numbers passed
    // to Fail are what identifies a failure in a log.
    text.AppendPrintf("InetMsg {char %u}: parsing error, line %u, last char of {", offset, code);
    text.Pop();
    InetUrlEscape(&text, URLCHR_QUERY, context.Data(), context.Count());
    // The count of 2 takes the terminating zero along with the brace; the copy below leaves it out
    // of the length.
    AppendParsed(&text, "}", 2);
    m_error = PoolCopy(text.Data(), text.Count() - 1);
    return false;
}

bool CInetMsg::FailHead(uint32_t code, const char* head, unsigned at) {
    // The head is whole in m_head: no current bytes follow it.
    (void)head;
    // With a current count of 0, Fail reads the context from m_head alone and does not touch the
    // null pointer.
    return Fail(code, at, nullptr, 0);
}

// ---- Head scan ----

bool CInetMsg::ParseHead(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count) {
    *complete = false;
    *used = 0;
    // The states of the head scan must sort up to INET_STATE_END_CR and the later ones above it;
    // ParseMessage relies on the same order. A head that is already done cannot be scanned again.
    if (m_state > INET_STATE_END_CR)
        return Fail(1184, m_head.Count(), bytes, 0);
    // Offsets in m_lineEnds and in errors count from the start of the message, so the bytes saved
    // by earlier calls are added to i.
    const uint32_t saved = m_head.Count();
    uint32_t state = m_state;
    uint32_t i = 0;
    while (i < count) {
        if (state == INET_STATE_LINE) {
            // Tabs and every byte from 32 up (127 and above included)
            // continue a line; eight bytes at a time while none is below 32.
            for (;;) {
                // A tab is below 32 and stops the fast loop as well; it is passed singly further
                // down and the fast loop starts again.
                while (count - i >= 8 && !HasByteBelowBlank(bytes + i))
                    i += 8;
                while (i < count && bytes[i] >= 32)
                    ++i;
                if (i < count && bytes[i] == '\t') {
                    ++i;
                    continue;
                }
                break;
            }
            if (i == count)
                break;
            if (bytes[i] != '\r')
                return Fail(1119, saved + i, bytes, count);
            // The position of the CR is the end of the line. The next line starts two bytes later,
            // which ParseHeadText uses.
            m_lineEnds.Add(saved + i);
            state = INET_STATE_CR;
        } else if (state == INET_STATE_CR) {
            if (bytes[i] != '\n')
                return Fail(1127, saved + i, bytes, count);
            state = INET_STATE_LINE_START;
        } else if (state == INET_STATE_LINE_START) {
            // A CR right at the start of a line can only begin the empty line that closes the
            // head.
            if (bytes[i] == '\r') {
                state = INET_STATE_END_CR;
            } else if (bytes[i] == ' ' || bytes[i] == '\t') {
                // A folded line: it continues the previous one.
                m_lineEnds.Pop();
                m_folded = true;
                state = INET_STATE_LINE;
            } else if (bytes[i] >= 32) {
                state = INET_STATE_LINE;
            } else {
                return Fail(1150, saved + i, bytes, count);
            }
        } else {
            if (bytes[i] != '\n')
                return Fail(1161, saved + i, bytes, count);
            const uint32_t headEnd = i + 1;
            // Only a head that lies whole in one call may reach the limit.
            if (saved && saved + headEnd >= INET_HEAD_LIMIT)
                return Fail(1189, saved + i, bytes, count);
            // A head that came in pieces has no single run of raw bytes, so m_raw is cleared.
            // Otherwise it points into the caller's bytes, which are not copied for it.
            if (saved) {
                AppendParsed(&m_head, bytes, headEnd);
                m_raw = nullptr;
            } else {
                m_head.Assign(reinterpret_cast<const char*>(bytes), headEnd);
                m_raw = bytes;
            }
            m_state = INET_STATE_HEAD_DONE;
            *used = headEnd;
            *complete = true;
            // The state has already moved on and *complete is already true here, so callers must
            // test the result before *complete.
            return ParseHeadText(m_head.Data(), m_head.Count());
        }
        ++i;
    }
    // An unfinished head that has reached the limit is refused now instead of waiting for more
    // bytes.
    if (saved + count >= INET_HEAD_LIMIT)
        return Fail(1189, saved + count - 1, bytes, count);
    // All bytes are taken over and the state is stored, so the next call goes on in the middle of
    // a line or even between CR and LF.
    AppendParsed(&m_head, bytes, count);
    m_state = state;
    *used = count;
    return true;
}

// ---- Head text ----

bool CInetMsg::ParseHeadText(char* head, unsigned length) {
    // Folded lines: CR LF before a blank or tab become two blanks, so the
    // continuation joins the previous line. The head ends in CR LF CR LF.
    if (m_folded) {
        // The search stops before the last CR LF, so p[2] stays inside the head. Two characters
        // replace two, so the offsets in m_lineEnds remain valid. The example "A: b", CR LF, " c"
        // becomes a value of b, three blanks and c.
        for (char* p = head; (p = static_cast<char*>(std::memchr(p, '\r', head + length - 2 - p)));) {
            if (p[1] == '\n' && InetIsBlank(p[2]))
                p[0] = p[1] = ' ';
            ++p;
        }
    }
    // The scan found every line's end.
    const unsigned lines = m_lineEnds.Count();
    if (!ParseStartLine(head, m_lineEnds[0]))
        return false;
    for (unsigned line = 1; line < lines; ++line) {
        if (!ParseHeaderLine(head, m_lineEnds[line - 1] + 2, m_lineEnds[line]))
            return false;
    }
    // Without a length header the body is taken as empty, so the message is complete right after
    // its head.
    if (!m_lengthSeen)
        m_contentLength = 0;
    else if (IsHttp() && FindHeader(INET_TRANSFER_ENCODING))
        m_contentLength = 0;  // the chunked body is read by the HTTP client itself
    return true;
}

// A reply starts with the protocol and a request ends with it, so trying the protocol first tells
// them apart. The protocol fields are stored before the status line is read and stay set when that
// fails.
bool CInetMsg::ParseStartLine(const char* head, unsigned lineEnd) {
    unsigned tokenEnd = 0;
    uint32_t minor = 0;
    bool http = false;
    if (!ReadProtocol(head, 0, lineEnd, &tokenEnd, &minor, &http))
        return ParseRequestLine(head, lineEnd);
    m_protocol = PoolCopy(head, tokenEnd);
    m_major = 1;
    m_minor = minor;
    return ParseStatusLine(head, lineEnd, tokenEnd);
}

bool CInetMsg::ParseStatusLine(const char* head, unsigned lineEnd, unsigned tokenEnd) {
    unsigned at = tokenEnd;
    if (at >= lineEnd || head[at] != ' ')
        return FailHead(1546, head, at);
    ++at;
    uint32_t code = 0;
    // No digit count is asked for, so a missing code reads as 0. The range test refuses that for
    // HTTP, while the STS form takes any 32-bit code.
    const bool fits = ReadDecimal(head, &at, lineEnd, &code, nullptr);
    if (!fits || (IsHttp() && (code < 100 || code > 999)))
        return FailHead(1552, head, at);
    // The blank after the code is required even when the reason is empty: "HTTP/1.1 200" fails
    // here, and the same text with a blank at its end gives an empty reason.
    if (at >= lineEnd || head[at] != ' ')
        return FailHead(1554, head, at);
    if (lineEnd >= INET_STATUS_LINE_LIMIT)
        return FailHead(1561, head, INET_STATUS_LINE_LIMIT - 1);
    m_statusCode = code;
    m_reason = PoolCopy(head + at + 1, lineEnd - at - 1);
    return true;
}

bool CInetMsg::ParseRequestLine(const char* head, unsigned lineEnd) {
    unsigned at = 0;
    while (at < lineEnd && head[at] >= 'A' && head[at] <= 'Z') {
        // Exactly INET_METHOD_CHARS letters still pass; one more fails, with the offset on that
        // letter.
        if (++at > INET_METHOD_CHARS)
            return FailHead(1578, head, at - 1);
    }
    if (!at || at >= lineEnd || head[at] != ' ')
        return FailHead(1575, head, at);
    m_method = PoolCopy(head, at);
    ++at;
    // The host of an absolute target is stored apart, and the path must follow it directly.
    // Without this prefix the target has to start with '/'.
    if (lineEnd - at >= 7 && !std::memcmp(head + at, "http://", 7)) {
        const unsigned hostStart = at + 7;
        at = hostStart;
        while (at < lineEnd && head[at] != '/' && head[at] != '?' && head[at] != '#' && head[at] != ' ') {
            if (!InetUrlCharIs(static_cast<uint8_t>(head[at]), URLCHR_PCHAR))
                return FailHead(1592, head, at);
            ++at;
        }
        m_host = PoolCopy(head + hostStart, at - hostStart);
    }
    const unsigned pathStart = at;
    if (at >= lineEnd || head[at] != '/')
        return FailHead(1602, head, at);
    if (!ParsePath(head, &at, lineEnd))
        return false;
    if (at < lineEnd && head[at] == '?') {
        const unsigned start = at;
        while (at < lineEnd && head[at] != ' ' && head[at] != '#')
            ++at;
        if (at >= lineEnd)
            return FailHead(1671, head, at);
        // The length is measured from the path's first '/', so it covers path and query but not
        // the host.
        if (at - pathStart > INET_TARGET_LIMIT)
            return FailHead(1675, head, at);
        m_query = PoolCopy(head + start, at - start);
    }
    if (at < lineEnd && head[at] == '#') {
        const unsigned start = at;
        while (at < lineEnd && head[at] != ' ')
            ++at;
        if (at >= lineEnd)
            return FailHead(1683, head, at);
        // This counts path, query and fragment together.
        if (at - pathStart > INET_TARGET_LIMIT)
            return FailHead(1687, head, at);
        m_fragment = PoolCopy(head + start, at - start);
    }
    unsigned tokenEnd = 0;
    bool http = false;
    uint32_t minor = 0;
    // The test of at against lineEnd comes first, so at + 1 is at most lineEnd and the subtraction
    // in ReadProtocol cannot wrap.
    if (at >= lineEnd || head[at] != ' ' || !ReadProtocol(head, at + 1, lineEnd, &tokenEnd, &minor, &http))
        return FailHead(1694, head, at);
    // The protocol must be the last thing on the line; even a trailing blank is refused.
    if (tokenEnd != lineEnd)
        return FailHead(1696, head, tokenEnd);
    m_protocol = PoolCopy(head + at + 1, tokenEnd - at - 1);
    m_major = 1;
    m_minor = minor;
    return true;
}

// Splits the path into decoded segments and resolves dots on the way. "/a/b/../c" gives a, c;
// "/a/b/.." gives a and an empty segment, the same as "/a/". On success *cursor is left on the
// character that ended the path.
bool CInetMsg::ParsePath(const char* head, unsigned* cursor, unsigned lineEnd) {
    unsigned at = *cursor;
    bool lastWasDot = false;
    TArray<char> segment;
    // Each pass reads the segment after a '/'.
    while (at < lineEnd && head[at] == '/') {
        ++at;
        segment.Clear();
        while (at < lineEnd) {
            const uint8_t ch = static_cast<uint8_t>(head[at]);
            if (InetUrlCharIs(ch, URLCHR_PCHAR)) {
                segment.Add(static_cast<char>(ch));
                ++at;
            } else if (ch == '%') {
                // A -1 stands for a missing digit as well as a wrong one, so the line end is not
                // passed. The error points at the first bad digit: in "%4G" at the G.
                const int high = at + 1 < lineEnd ? InetHexDigitValue(static_cast<uint8_t>(head[at + 1])) : -1;
                const int low = at + 2 < lineEnd ? InetHexDigitValue(static_cast<uint8_t>(head[at + 2])) : -1;
                if (high < 0 || low < 0)
                    return FailHead(1623, head, high < 0 ? at + 1 : at + 2);
                // Decoded characters go into the segment without being looked at as separators:
                // "%2F" does not split the path. The dot tests below see decoded text, so "%2e%2e"
                // acts like "..".
                segment.Add(static_cast<char>(high * 16 + low));
                at += 3;
            } else if (InetUrlCharIs(ch, URLCHR_GEN_DELIM) || ch == ' ') {
                // A '/' starts the next pass of the outer loop; any other stop ends the path, and
                // ParseRequestLine decides whether it may stand there.
                break;
            } else {
                return FailHead(1628, head, at);
            }
        }
        const unsigned length = segment.Count();
        lastWasDot = false;
        if (length == 1 && segment[0] == '.') {
            lastWasDot = true;
        } else if (length == 2 && segment[0] == '.' && segment[1] == '.') {
            lastWasDot = true;
            // A ".." with no segment left is ignored, so a path cannot climb above its root.
            if (m_segments.Count())
                m_segments.Pop();
        } else {
            m_segments.Add(PoolCopy(segment.Data(), length));
        }
    }
    // A trailing dot segment names a directory and gets an empty last segment, like a trailing
    // '/'. It also keeps the list from being empty: "/.." gives one empty segment.
    if (lastWasDot || !m_segments.Count())
        m_segments.Add(PoolCopy("", 0));
    *cursor = at;
    return true;
}

// ---- Header lines ----

bool CInetMsg::ParseHeaderLine(const char* head, unsigned at, unsigned lineEnd) {
    const unsigned nameStart = at;
    while (at < lineEnd && !InetIsBlank(head[at]) && head[at] != ':')
        ++at;
    if (at >= lineEnd)
        return FailHead(1390, head, lineEnd);
    const unsigned nameLength = at - nameStart;
    // Blanks between name and colon are accepted and are not part of the name.
    at = SkipBlanks(head, at, lineEnd);
    if (at >= lineEnd || head[at] != ':')
        return FailHead(1394, head, at);
    at = SkipBlanks(head, at + 1, lineEnd);
    const InetHeaderDef* def = InetHeaderDefFind(head + nameStart, nameLength);
    if (def->type == TYP_LENGTH) {
        // A second length is an error even when it repeats the same number, so the end of the body
        // cannot be ambiguous.
        if (m_lengthSeen)
            return FailHead(1403, head, nameStart);
        return ParseLengthValue(head, at, lineEnd);
    }
    if (def->type == TYP_TXN)
        return ParseTxnValue(head, at, lineEnd);

    // A header that has a letter is stored under that one-character name, whichever spelling the
    // line used; others keep the name from the line.
    const char* stored = def->letter ? InetLetterName(def->letter) : head + nameStart;
    const unsigned storedLength = def->letter ? 1 : nameLength;
    // One bit for each header id saves searches: id 70 is bit 6 of word 1. A clear bit is taken to
    // mean that there is no entry; a set bit only means that FindEntry has to look.
    const uint64_t bit = uint64_t{1} << (def->id & 63);
    uint64_t& mayHave = m_mayHave[def->id >> 6];
    InetHeaderEntry* entry = (mayHave & bit) ? FindEntry(stored, storedLength) : nullptr;
    mayHave |= bit;
    // The first value of a single header wins. The repeated line is logged and skipped, and the
    // message goes on.
    if (entry && def->type == TYP_SINGLE) {
        LogPrintfA(LOG_DEBUG, "InetMsg: duplicate header {%.*s: %.*s}, {%s}", storedLength, stored, lineEnd - at,
                   head + at, IsRequest() ? GetUrl() : "");
        return true;
    }
    if (!entry)
        entry = AddEntry(stored, storedLength, !def->letter);
    // Lists are split at their commas. Other types store the line's value whole, and a repeated
    // line adds a further value to the same entry.
    if (def->type == TYP_MULTI)
        return ParseListValue(entry, head, at, lineEnd);
    AppendValue(entry, head + at, lineEnd - at);
    return true;
}

bool CInetMsg::ParseLengthValue(const char* head, unsigned at, unsigned lineEnd) {
    uint32_t value = 0;
    unsigned digits = 0;
    // Lengths beyond 32 bits are refused rather than wrapped.
    if (!ReadDecimal(head, &at, lineEnd, &value, &digits) || !digits)
        return FailHead(1407, head, at);
    at = SkipBlanks(head, at, lineEnd);
    // Only blanks may follow the digits: "12 34" fails with the offset on the 3.
    if (at != lineEnd)
        return FailHead(1407, head, at);
    m_contentLength = value;
    // This lets ParseHeadText tell a length of 0 from no length, and ParseHeaderLine refuse a
    // second one.
    m_lengthSeen = true;
    return true;
}

// Reads an id followed by reply marks and ';' options in any order. "7R3;timeout=500;toProxy"
// gives id 7, an upper-case reply mark with sequence 3, a timeout of 500 and the proxy option. A
// missing id reads as 0.
bool CInetMsg::ParseTxnValue(const char* head, unsigned at, unsigned lineEnd) {
    uint32_t id = 0;
    if (!ReadDecimal(head, &at, lineEnd, &id, nullptr))
        return FailHead(1420, head, at);
    m_txnId = id;
    while (at < lineEnd) {
        const char ch = head[at];
        if (ch == ';') {
            ++at;
            unsigned end = at;
            while (end < lineEnd && head[end] != ';')
                ++end;
            // More than 8 characters means that head[at + 8] still belongs to this option. A
            // timeout without a digit falls to the other branch and is skipped like an unknown
            // option.
            if (end - at > 8 && !std::memcmp(head + at, "timeout=", 8) && IsDigit(head[at + 8])) {
                at += 8;
                // Reading stops at the first non-digit and the outer loop judges the rest, so
                // "timeout=5x" fails at the x.
                if (!ReadDecimal(head, &at, lineEnd, &m_txnTimeout, nullptr))
                    return FailHead(1420, head, at);
            } else {
                if (end - at == 7 && !std::memcmp(head + at, "toProxy", 7))
                    m_txnOptions |= INET_TXN_OPTION_TO_PROXY;
                at = end;
            }
        } else if (ch == 'R' || ch == 'r') {
            m_replyMark = true;
            m_replyUpper = ch == 'R';
            ++at;
            if (!ReadDecimal(head, &at, lineEnd, &m_replySeq, nullptr))
                return FailHead(1420, head, at);
        } else {
            return FailHead(1420, head, at);
        }
    }
    return true;
}

// Adds one value for each comma-separated element. The text a, "b,c", d gives a, then b,c without
// its quotes, then d. An empty value adds one empty element.
bool CInetMsg::ParseListValue(InetHeaderEntry* entry, const char* head, unsigned at, unsigned lineEnd) {
    for (;;) {
        at = SkipBlanks(head, at, lineEnd);
        const unsigned start = at;
        bool added = false;
        if (at < lineEnd && head[at] == '"') {
            // A quoted string alone up to the separator is stored unquoted.
            unsigned q = at + 1;
            while (q < lineEnd && head[q] != '"')
                q += head[q] == '\\' ? 2 : 1;
            // A missing closing quote ends here, and so does a backslash as the last character,
            // since its step of two goes past the line end.
            if (q >= lineEnd)
                return FailHead(1493, head, lineEnd);
            const unsigned after = SkipBlanks(head, q + 1, lineEnd);
            // Text after the closing quote, as in "b"x, makes this no plain quoted string; the
            // element is then stored raw, quotes included.
            if (after == lineEnd || head[after] == ',') {
                TArray<char> text;
                for (unsigned i = at + 1; i < q; ++i) {
                    if (head[i] == '\\')
                        ++i;
                    text.Add(head[i]);
                }
                AppendValue(entry, text.Data(), text.Count());
                at = after;
                added = true;
            }
        }
        if (!added) {
            // The raw element up to the separator, quoted stretches skipped whole.
            at = start;
            while (at < lineEnd && head[at] != ',') {
                if (head[at] == '"') {
                    ++at;
                    while (at < lineEnd && head[at] != '"')
                        at += head[at] == '\\' ? 2 : 1;
                    if (at >= lineEnd)
                        return FailHead(1514, head, lineEnd);
                }
                ++at;
            }
            // Leading blanks were skipped, but blanks before the comma are kept in the raw
            // element.
            AppendValue(entry, head + start, at - start);
        }
        if (at >= lineEnd)
            return true;
        ++at;  // past the comma; an element follows even when the line ends
    }
}

// ---- Body ----

bool CInetMsg::ParseBody(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count, uint32_t limit) {
    *complete = false;
    *used = 0;
    if (m_state == INET_STATE_HEAD_DONE) {
        // The announced length is checked against the limit before a buffer of that size is made.
        if (m_contentLength > static_cast<int64_t>(limit))
            return Fail(1086, m_head.Count() - 1, nullptr, 0);
        const uint32_t length = static_cast<uint32_t>(m_contentLength);
        if (count >= length) {
            // The whole body is at hand: it stays in the caller's bytes.
            m_body = length ? bytes : reinterpret_cast<const uint8_t*>("");
            m_bodyLength = length;
            *used = length;
        } else {
            m_bodyBuffer.SetCount(length + 1);
            // The bytes at hand are fewer than the length, so all of them fit. From here on the
            // message owns its body, and m_raw is cleared because no single caller buffer holds
            // everything.
            MemCopy(m_bodyBuffer.Data(), bytes, count);
            m_bodyFilled = count;
            m_state = INET_STATE_BODY;
            *used = count;
            m_raw = nullptr;
            return true;
        }
    } else if (m_state == INET_STATE_BODY) {
        const uint32_t length = static_cast<uint32_t>(m_contentLength);
        // Takes no more than is missing. With length 100, 90 filled and 30 given, 10 are taken and
        // the other 20 are left to the caller. The fill is below the length in this state, so the
        // difference cannot wrap.
        const uint32_t take = count < length - m_bodyFilled ? count : length - m_bodyFilled;
        MemCopy(m_bodyBuffer.Data() + m_bodyFilled, bytes, take);
        m_bodyFilled += take;
        *used = take;
        if (m_bodyFilled < length)
            return true;
        m_body = m_bodyBuffer.Data();
        m_bodyLength = length;
    } else {
        // Reached when the head is not done yet or the message is already complete.
        return Fail(1279, m_head.Count(), bytes, 0);
    }
    m_state = INET_STATE_COMPLETE;
    // The view starts as the body itself.
    m_view = m_body;
    m_viewLength = m_bodyLength;
    m_xml = nullptr;
    *complete = true;
    return true;
}

bool CInetMsg::ParseMessage(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count, uint32_t limit) {
    *complete = false;
    *used = 0;
    uint32_t headUsed = 0;
    // Noted before ParseHead changes the state; the raw message below needs to know whether this
    // call started in the head.
    const bool inHead = m_state <= INET_STATE_END_CR;
    if (inHead) {
        bool headComplete = false;
        if (!ParseHead(&headComplete, &headUsed, bytes, count))
            return false;
        if (!headComplete) {
            *used = headUsed;
            return true;
        }
    }
    uint32_t bodyUsed = 0;
    // Runs even when the head used up all bytes, because a message with length 0 is completed by
    // this call.
    const bool parsed = ParseBody(complete, &bodyUsed, bytes + headUsed, count - headUsed, limit);
    *used = headUsed + bodyUsed;
    if (!parsed)
        return false;
    // Head and body came in this one call: the raw message is available.
    if (*complete && inHead && m_raw == bytes)
        m_rawLength = *used;
    else if (*complete)
        m_raw = nullptr;
    return true;
}

bool CInetMsg::ParseStream(bool* complete, uint32_t* used, const uint8_t* bytes, uint32_t count) {
    // Bytes beyond *used belong to whatever follows this message; the caller has to offer them
    // again.
    return ParseMessage(complete, used, bytes, count, INET_STREAM_BODY_LIMIT);
}

bool CInetMsg::ParseWhole(const uint8_t* bytes, uint32_t count, uint32_t bodyLimit) {
    bool complete = false;
    uint32_t used = 0;
    if (!ParseMessage(&complete, &used, bytes, count, bodyLimit))
        return false;
    // Both a message that lacks bytes and one with bytes left over are refused.
    if (complete && used == count)
        return true;
    // An error text that is already set is kept.
    if (!m_error)
        Fail(complete ? 1279 : 1184, used, bytes, count);
    return false;
}

// Has no result: a buffer that is not exactly one good message shows up only in the assertions, so
// callers must be sure of what they pass.
void CInetMsg::ParseAll(const InetMsgBuffer& buffer) {
    bool complete = false;
    uint32_t used = 0;
    const bool parsed = ParseMessage(&complete, &used, buffer.data, buffer.dataLen, INET_ALL_BODY_LIMIT);
    ASSERTMSG(parsed, "parsed");
    ASSERTMSG(complete, "complete");
    ASSERTMSG(used == buffer.dataLen, "used == qm->dataLen");
}

void CInetMsg::Assign(const InetMsgBuffer& buffer) {
    // The state, the line ends and the stored headers have to start afresh, since ParseHead
    // refuses a message whose head is done. The body may point into the buffer afterwards, so the
    // buffer must outlive its use.
    Reset();
    ParseAll(buffer);
}
