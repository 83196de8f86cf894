/*
 * Reads JSON text in place, one typed operation at a time, over a stack that records which
 * container is open and what it expects next. A read goes through BeginValue, which checks the
 * state, takes the ':' or ',' and compares the type; it then parses its text and calls AfterValue
 * to advance the state. ParseNumber and ParseString work on a caller's cursor and leave the state
 * alone, so the direct reader uses them too. A zero byte between tokens counts as the end of the
 * text.
 */
#include "Services/Json/JsParse.h"

#include "Services/Json/JsUnicode.h"

#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsSpace(char ch) { return ch == '\t' || ch == '\n' || ch == '\r' || ch == ' '; }
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
// The characters of a number's run.
bool IsNumberChar(char ch) { return IsDigit(ch) || ch == '-' || ch == '+' || ch == 'e' || ch == '.'; }

// The end of a string's run of plain bytes from p: the first quote, backslash
// or control character before end, or end. Sixteen bytes at a time while
// sixteen are left.
[[gnu::always_inline]] inline const char* JsPlainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    // Below 32 as unsigned bytes is below 32 - 128 as signed bytes once the top bit is flipped.
    const __m128i control = _mm_set1_epi8(static_cast<char>(32 ^ 0x80));
    while (end - p >= 16) {
        // The unaligned load lets p start anywhere. In the flipped comparison, byte 31 becomes -97
        // and is below the limit of -96, byte 32 becomes -96 and is not, and UTF-8 bytes from 128
        // up become 0 or more and pass.
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)),
                                          _mm_cmplt_epi8(_mm_xor_si128(chunk, flip), control));
        // The mask has one bit per byte with the first byte lowest, so the count of trailing zeros
        // is the offset of the first stop: a mask of binary 101000 gives p + 3.
        if (const int mask = _mm_movemask_epi8(stop))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    // Takes what is left, or the whole run without SSE2. The unsigned cast matters where char is
    // signed: bytes of 128 and up would otherwise be negative and count as control characters.
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) >= 32)
        ++p;
    return p;
}

// Copies n bytes; the short texts most keys and strings are, without a library call.
[[gnu::always_inline]] inline void JsCopyText(char* to, const char* from, unsigned n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        // Two 8-byte pieces cover 8 to 16 bytes by overlapping: for n = 11 they hold bytes 0 to 7
        // and 3 to 10. No byte outside the n is read or written.
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        // The same overlap with 4-byte pieces: n = 5 copies bytes 0 to 3 and 1 to 4.
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n) {
        // Three stores cover 1 to 3 bytes without a branch: the indexes are 0, 0, 0 for n = 1,
        // then 0, 1, 1 and 0, 1, 2.
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

}  // namespace

// The text is not copied, so it must outlive the parser. It needs no terminator, as reads are
// bounded by m_end.
JsParser::JsParser(const char* text, unsigned length) : m_cursor(text), m_end(text + length) {
    m_state.Add(JS_STATE_DOCUMENT);
}

void JsParser::SkipSpace(const char** cursor) const {
    const char* p = *cursor;
    for (;;) {
        while (p < m_end && IsSpace(*p))
            ++p;
        if (Left(p) >= 2 && p[0] == '/' && p[1] == '/') {
            // The newline is left in place, and the next round skips it as ordinary space.
            p += 2;
            while (p < m_end && *p != '\n')
                ++p;
        } else if (Left(p) >= 2 && p[0] == '/' && p[1] == '*') {
            p += 2;
            while (p < m_end && !(Left(p) >= 2 && p[0] == '*' && p[1] == '/'))
                ++p;
            // An unclosed comment runs to m_end, and the next operation then reports the end of
            // the stream.
            p = p < m_end ? p + 2 : m_end;
        } else {
            break;
        }
    }
    *cursor = p;
}

bool JsParser::Separator(const char** cursor, JsError* error) const {
    const uint8_t state = m_state.Top();
    SkipSpace(cursor);
    // A read that took the separator and then failed has set this flag, so a second try must not
    // ask for it again. In [1,2], ReadString at the 2 takes the comma and fails; ReadNumber then
    // succeeds.
    if (!(m_flags & FLAG_SEPARATED)) {
        char wanted = 0;
        if (state == JS_STATE_OBJECT_VALUE)
            wanted = ':';
        else if ((state == JS_STATE_OBJECT_KEY || state == JS_STATE_ARRAY) && !(m_flags & FLAG_OPENED))
            wanted = ',';
        if (wanted) {
            if (*cursor >= m_end || !**cursor)
                return JsFail(error, JS_ERROR_END_OF_STREAM);
            if (**cursor != wanted)
                return JsFail(error, JS_ERROR_TOKEN);
            ++*cursor;
        }
    }
    SkipSpace(cursor);
    return true;
}

// Judges by the first character alone, so "nul" counts as null here and fails only when the word
// itself is read.
bool JsParser::PeekAt(const char* cursor, JsType* outType, JsError* error) const {
    if (cursor >= m_end || !*cursor)
        return JsFail(error, JS_ERROR_END_OF_STREAM);
    const char ch = *cursor;
    if (ch == '"')
        *outType = JS_TYPE_STRING;
    else if (ch == '-' || IsDigit(ch))
        *outType = JS_TYPE_NUMBER;
    else if (ch == '[')
        *outType = JS_TYPE_ARRAY;
    else if (ch == 't' || ch == 'f')
        *outType = JS_TYPE_BOOLEAN;
    else if (ch == 'n')
        *outType = JS_TYPE_NULL;
    else if (ch == '{')
        *outType = JS_TYPE_OBJECT;
    else
        return JsFail(error, JS_ERROR_TOKEN);
    return true;
}

bool JsParser::PeekType(JsType* outType, JsError* error) {
    if (!m_state.Count() || !m_state.Top())
        return JsFail(error, JS_ERROR_PAST_END);
    // Works on a copy and sets no flag, so peeking changes nothing and the read that follows takes
    // the separator itself.
    const char* cursor = m_cursor;
    return Separator(&cursor, error) && PeekAt(cursor, outType, error);
}

bool JsParser::BeginValue(JsType type, JsError* error) {
    if (!m_state.Count() || !m_state.Top())
        return JsFail(error, JS_ERROR_PAST_END);
    // Object keys must be strings. Checked before the separator is taken, so this failure does not
    // move the cursor.
    if (m_state.Top() == JS_STATE_OBJECT_KEY && type != JS_TYPE_STRING)
        return JsFail(error, JS_ERROR_DATA_TYPE);
    if (!Separator(&m_cursor, error))
        return false;
    // Set before the type check, because m_cursor is already past the separator if that check
    // fails.
    m_flags |= FLAG_SEPARATED;
    JsType next;
    if (!PeekAt(m_cursor, &next, error))
        return false;
    if (next != type)
        return JsFail(error, JS_ERROR_TOKEN);
    return true;
}

// For {"a":1} the top goes from key to value after "a" and back to key after 1; End pops it, and
// the document state below is then popped as well. The empty stack is what makes later operations
// fail with JS_ERROR_PAST_END.
void JsStateAfterValue(TArray<uint8_t>* state) {
    uint8_t& top = state->Top();
    if (top == JS_STATE_DOCUMENT)
        state->Pop();
    else if (top == JS_STATE_OBJECT_KEY)
        top = JS_STATE_OBJECT_VALUE;
    else if (top == JS_STATE_OBJECT_VALUE)
        top = JS_STATE_OBJECT_KEY;
}

void JsParser::AfterValue() {
    JsStateAfterValue(&m_state);
    // Clearing both flags makes the next member need its own separator.
    m_flags = 0;
}

bool JsParser::ReadNull(JsError* error) {
    if (!BeginValue(JS_TYPE_NULL, error))
        return false;
    // The length is checked first so that the comparison cannot read beyond m_end.
    if (Left(m_cursor) < 4)
        return JsFail(error, JS_ERROR_END_OF_STREAM);
    if (std::memcmp(m_cursor, "null", 4) != 0)
        return JsFail(error, JS_ERROR_TOKEN);
    m_cursor += 4;
    AfterValue();
    return true;
}

bool JsParser::ReadBool(bool* outValue, JsError* error) {
    if (!BeginValue(JS_TYPE_BOOLEAN, error))
        return false;
    // BeginValue has already made sure of a 't' or an 'f', so one test picks the word.
    const bool value = *m_cursor == 't';
    const unsigned length = value ? 4 : 5;
    if (Left(m_cursor) < length)
        return JsFail(error, JS_ERROR_END_OF_STREAM);
    if (std::memcmp(m_cursor, value ? "true" : "false", length) != 0)
        return JsFail(error, JS_ERROR_TOKEN);
    m_cursor += length;
    *outValue = value;
    AfterValue();
    return true;
}

bool JsParser::ParseNumber(const char** cursor, double* out) const {
    const char* p = *cursor;
    // Most numbers are plain: digits with an optional fraction, 15 digits at
    // most. Such a mantissa and its power of ten are exact in doubles, so one
    // division gives the correctly rounded value, as the general conversion
    // does; anything else goes to it.
    static constexpr double POWERS_OF_TEN[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* digit = p + (p < m_end && *p == '-');
    const char* q = digit;
    uint64_t mantissa = 0;
    unsigned digits = 0;
    unsigned fraction = 0;
    // The loop may take a 16th digit, which only serves to fail the test for the short path below.
    // Stopping there also keeps the mantissa far from overflow.
    while (q < m_end && digits <= 15 && IsDigit(*q)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
        ++digits;
    }
    if (digits && q < m_end && *q == '.') {
        const char* first = ++q;
        while (q < m_end && digits <= 15 && IsDigit(*q)) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*q++ - '0');
            ++digits;
        }
        fraction = static_cast<unsigned>(q - first);
    }
    // The short path needs either no point or digits after it, and nothing more of a number
    // behind. -12.5 gives mantissa 125 and fraction 1, so 125 / 10, negated; "1." and "1e5" go on
    // to the general conversion.
    if (digits && digits <= 15 && (q == digit + digits || fraction) && (q >= m_end || !IsNumberChar(*q))) {
        const double value = static_cast<double>(mantissa) / POWERS_OF_TEN[fraction];
        *out = digit > p ? -value : value;
        *cursor = q;
        return true;
    }
    // StrToDouble is given no length, so it gets a terminated copy instead of text that may end
    // right at m_end.
    char run[32];
    unsigned length = 0;
    while (length < sizeof(run) - 1 && p + length < m_end) {
        if (!IsNumberChar(p[length]))
            break;
        ++length;
    }
    std::memcpy(run, p, length);
    run[length] = 0;
    const char* used = run;
    const double value = StrToDouble(run, &used);
    // Past a double's range the conversion gives infinity, which JSON cannot
    // hold: such a number is refused rather than written back as "inf".
    if (used == run || !std::isfinite(value))
        return false;
    *cursor = p + (used - run);
    *out = value;
    return true;
}

bool JsParser::ReadNumber(double* outValue, JsError* error) {
    if (!BeginValue(JS_TYPE_NUMBER, error))
        return false;
    // m_cursor can be passed directly, as ParseNumber moves it only on success.
    if (!ParseNumber(&m_cursor, outValue))
        return JsFail(error, JS_ERROR_TOKEN);
    AfterValue();
    return true;
}

// Tries a single copy first and starts again from the opening quote when the run stops at anything
// but the closing one. The cursor moves only on success, but out is overwritten either way and may
// hold part of the text after a failure.
template <class S>
bool JsParser::ParseString(const char** cursor, S* out, JsError* error) const {
    const char* p = *cursor + 1;  // after the opening quote
    // Most strings hold no escape: one run up to the closing quote, copied once.
    const char* first = p;
    p = JsPlainRunEnd(p, m_end);
    if (p < m_end && *p == '"') {
        const unsigned length = static_cast<unsigned>(p - first);
        out->Clear();
        out->GrowFor(length + 1);
        JsCopyText(out->Data(), first, length);  // the run holds no terminator
        out->SetLength(length);
        *cursor = p + 1;
        return true;
    }
    p = first;
    out->Clear();
    // Room for the text up to the closing quote (escapes only shorten it);
    // an escaped quote makes that guess short, and the block then grows.
    const char* quote = static_cast<const char*>(std::memchr(p, '"', Left(p)));
    out->GrowFor(static_cast<unsigned>((quote ? quote : m_end) - p) + 1);
    // The text is written straight into the block and takes its length at the end.
    unsigned length = 0;
    const auto room = [&](unsigned more) {
        // Keeps one byte free beyond the text. The length is set before growing so that the string
        // knows of the bytes already written into its block. In "a\"b" the first quote found is
        // the escaped one, so 3 bytes are asked for where 4 are needed.
        if (length + more >= out->Alloc()) {
            out->SetLength(length);
            out->GrowFor(length + more + 1);
        }
    };
    const auto put = [&](char ch) {
        room(1);
        out->Data()[length++] = ch;
    };
    const auto fail = [&](uint32_t code) {
        out->SetLength(length);
        return JsFail(error, code);
    };
    for (;;) {
        // Runs of ordinary bytes are copied in one piece.
        const char* run = p;
        p = JsPlainRunEnd(p, m_end);
        if (p > run) {
            const auto count = static_cast<unsigned>(p - run);
            room(count);
            std::memcpy(out->Data() + length, run, count);
            length += count;
        }
        if (p >= m_end || !*p)
            return fail(JS_ERROR_END_OF_STREAM);
        if (*p == '"')
            break;
        // Plain runs stop only at a quote, a backslash or a control character, so what fails here
        // is a raw control character, which JSON wants escaped.
        if (*p != '\\')
            return fail(JS_ERROR_TOKEN);
        if (Left(p) < 2 || !p[1])
            return fail(JS_ERROR_END_OF_STREAM);
        const char escape = p[1];
        p += 2;
        switch (escape) {
            case '"': put('"'); break;
            case '/': put('/'); break;
            case '\\': put('\\'); break;
            case 'b': put('\b'); break;
            case 'f': put('\f'); break;
            case 'n': put('\n'); break;
            case 'r': put('\r'); break;
            case 't': put('\t'); break;
            case 'u': {
                uint32_t ch;
                // A result of zero means success; any other is the error code to report. p stands
                // just after the 'u' at the call.
                if (const uint32_t code = JsReadUnicodeEscape(&p, Left(p), &ch))
                    return fail(code);
                // The text ends at no zero byte: an escaped U+0000 is left out.
                if (ch) {
                    room(4);
                    length += JsUtf8Encode(ch, out->Data() + length);
                }
                break;
            }
            default: return fail(JS_ERROR_TOKEN);
        }
    }
    out->SetLength(length);
    *cursor = p + 1;
    return true;
}

// The template's body is visible only in this source file, so both storages are instantiated here;
// the direct reader links to the JsString one.
template bool JsParser::ParseString(const char**, TString<char>*, JsError*) const;
template bool JsParser::ParseString(const char**, JsString*, JsError*) const;

bool JsParser::ReadString(TString<char>* outValue, JsError* error) {
    if (!BeginValue(JS_TYPE_STRING, error))
        return false;
    const char* cursor = m_cursor;
    if (!ParseString(&cursor, outValue, error))
        return false;
    m_cursor = cursor;
    AfterValue();
    return true;
}

bool JsParser::BeginContainer(JsType type, uint8_t state, JsError* error) {
    if (!BeginValue(type, error))
        return false;
    // The stack also holds the document state, so its count before the push equals the depth of
    // the container being opened: 1 for the outermost. Exactly JSON_MAX_DEPTH levels are allowed,
    // the same limit as in the direct reader.
    if (m_state.Count() > JSON_MAX_DEPTH)
        return JsFail(error, JS_ERROR_TOKEN, "Containers are nested too deeply.");
    ++m_cursor;
    m_state.Add(state);
    // Replaces the flags whole: the first member needs no comma, and the separator taken for the
    // container does not count for it.
    m_flags = FLAG_OPENED;
    return true;
}

bool JsParser::BeginObject(JsError* error) { return BeginContainer(JS_TYPE_OBJECT, JS_STATE_OBJECT_KEY, error); }

bool JsParser::BeginArray(JsError* error) { return BeginContainer(JS_TYPE_ARRAY, JS_STATE_ARRAY, error); }

bool JsParser::End(JsError* error) {
    if (!m_state.Count() || !m_state.Top())
        return JsFail(error, JS_ERROR_PAST_END);
    const uint8_t state = m_state.Top();
    // Nothing can be closed at document level, or between a key and its value.
    if (state == JS_STATE_DOCUMENT || state == JS_STATE_OBJECT_VALUE)
        return JsFail(error, JS_ERROR_STATE);
    // The copy keeps the parser unmoved on failure, which lets End serve as a loop test. After the
    // 1 of [1,2] it meets the comma, reports "not at end" and leaves the comma for the next read.
    const char* cursor = m_cursor;
    SkipSpace(&cursor);
    if (cursor >= m_end || !*cursor)
        return JsFail(error, JS_ERROR_END_OF_STREAM);
    if (*cursor != (state == JS_STATE_OBJECT_KEY ? '}' : ']'))
        return JsFail(error, JS_ERROR_NOT_AT_END);
    m_cursor = cursor + 1;
    // The pop must come first: AfterValue then advances the parent, for which the closed container
    // is one complete value.
    m_state.Pop();
    AfterValue();
    return true;
}
