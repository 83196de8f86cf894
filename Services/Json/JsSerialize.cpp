#include "Services/Json/JsSerialize.h"

#include "Services/Json/JsUnicode.h"

#include <charconv>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How each byte of a string goes out: 0 as it is (printable ASCII but the
// quote and the backslash), 1 as a \u escape (other control characters, 127,
// and UTF-8 sequences, decoded first), 2 as a short escape, 3 ends the text.
struct JsEscapeTable {
    uint8_t kind[256];
    char shortForm[256];  // the letter after the backslash, for kind 2
};

constexpr JsEscapeTable JsMakeEscapeTable() {
    JsEscapeTable t{};
    for (unsigned c = 0; c < 256; ++c)
        t.kind[c] = c >= 32 && c <= 126 ? 0 : 1;
    const char shortForms[][2] = {{'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'},
                                  {'\r', 'r'}, {'"', '"'},   {'\\', '\\'}};
    for (const auto& form : shortForms) {
        t.kind[static_cast<unsigned char>(form[0])] = 2;
        t.shortForm[static_cast<unsigned char>(form[0])] = form[1];
    }
    t.kind[0] = 3;
    return t;
}

constexpr JsEscapeTable s_escape = JsMakeEscapeTable();

// The first block of a string that has none.
constexpr unsigned JS_FIRST_ROOM = 64;

// Writes "\u" and the unit's four lower-case hexadecimal digits; returns 6.
unsigned JsPutUnitEscape(char* out, uint32_t unit) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    out[0] = '\\';
    out[1] = 'u';
    out[2] = DIGITS[(unit >> 12) & 15];
    out[3] = DIGITS[(unit >> 8) & 15];
    out[4] = DIGITS[(unit >> 4) & 15];
    out[5] = DIGITS[unit & 15];
    return 6;
}

}  // namespace

JsSerializer::JsSerializer(TString<char>* out) : m_out(out) {
    m_out->Clear();
    m_out->Append("");
    m_state.Add(JS_STATE_DOCUMENT);
}

void JsSerializer::Start() {
    m_out->GrowFor(JS_FIRST_ROOM);
    m_out->SetLength(0);
}

void JsSerializer::Grow(size_t bytes) {
    const size_t length = static_cast<size_t>(m_put - m_out->Data());
    ASSERT(length + bytes < STR_ALL);
    m_out->SetLength(static_cast<unsigned>(length));
    m_out->GrowFor(static_cast<unsigned>(length + bytes + 1));
    m_put = m_out->Data() + length;
    m_limit = m_out->Data() + m_out->Alloc() - 1;
}

bool JsSerializer::BeginValue(bool isString, JsError* error) {
    if (!m_state.Count() || !m_state.Top())
        return JsFail(error, JS_ERROR_PAST_END);
    const uint8_t state = m_state.Top();
    if (state == JS_STATE_OBJECT_KEY && !isString)
        return JsFail(error, JS_ERROR_DATA_TYPE);
    if (state == JS_STATE_OBJECT_VALUE)
        Put(':');
    else if (state != JS_STATE_DOCUMENT && !(m_flags & FLAG_OPENED))
        Put(',');
    return true;
}

void JsSerializer::AfterValue() {
    JsStateAfterValue(&m_state);
    m_flags = 0;
    Close();
}

bool JsSerializer::WriteNull(JsError* error) {
    Open();
    if (!BeginValue(false, error))
        return false;
    Put("null", 4);
    AfterValue();
    return true;
}

bool JsSerializer::WriteBool(bool value, JsError* error) {
    Open();
    if (!BeginValue(false, error))
        return false;
    if (value)
        Put("true", 4);
    else
        Put("false", 5);
    AfterValue();
    return true;
}

bool JsSerializer::WriteNumber(double value, JsError* error) {
    Open();
    if (!BeginValue(false, error))
        return false;
    PutNumber(value);
    AfterValue();
    return true;
}

void JsSerializer::PutNumber(double value) {
    // Whole numbers below 10^15 come out of "%.16g" as their plain digits.
    Need(32);
    if (value > -1e15 && value < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
        m_put += StrFromInt(static_cast<long long>(value), m_put, 24);
    } else if (std::isfinite(value)) {
        // The C++ library's general form with a precision is printf's "%.16g".
        m_put = std::to_chars(m_put, m_put + 32, value, std::chars_format::general, 16).ptr;
    } else {
        char text[16];
        const int length = StrPrintf(text, sizeof(text), "%.16g", value);
        Put(text, static_cast<unsigned>(length));
    }
}

bool JsSerializer::WriteString(const char* text, unsigned length, JsError* error) {
    Open();
    if (!BeginValue(true, error))
        return false;
    if (!text)
        text = "";
    if (length == STR_ALL)
        length = StrLen(text);
    PutString(text, length);
    AfterValue();
    return true;
}

void JsSerializer::PutString(const char* text, unsigned length) {
    // Room for the text as it is and the quotes; each escape makes room for
    // its own growth and the rest of the text.
    const char* p = text;
    const char* const end = text + length;
    Need(size_t{length} + 2);
    *m_put++ = '"';
    for (;;) {
#if defined(__SSE2__)
        // Sixteen bytes at a time: copied whole, kept up to the first that is
        // not printed as it is.
        const __m128i space = _mm_set1_epi8(32);
        const __m128i del = _mm_set1_epi8(127);
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        while (end - p >= 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_put), chunk);
            // As signed bytes, those below the space are the control characters and every byte from 128 up.
            const __m128i stop =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, del), _mm_cmpeq_epi8(chunk, quote)),
                             _mm_or_si128(_mm_cmpeq_epi8(chunk, backslash), _mm_cmpgt_epi8(space, chunk)));
            const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(stop, _mm_setzero_si128())));
            if (mask != 0xFFFF) {
                const unsigned plain = static_cast<unsigned>(__builtin_ctz(~mask));
                p += plain;
                m_put += plain;
                break;
            }
            p += 16;
            m_put += 16;
        }
#endif
        while (p < end && !s_escape.kind[static_cast<unsigned char>(*p)])
            *m_put++ = *p++;
        if (p >= end)
            break;
        const unsigned char ch = static_cast<unsigned char>(*p);
        const uint8_t kind = s_escape.kind[ch];
        if (kind == 3)
            break;
        // An escape is at most 12 bytes for at least one byte of the text.
        Need(static_cast<size_t>(end - p) + 12 + 1);
        if (kind == 2) {
            m_put[0] = '\\';
            m_put[1] = s_escape.shortForm[ch];
            m_put += 2;
            ++p;
        } else {
            const uint32_t code = JsUtf8Decode(&p, end);
            if (code >= 0x10000) {
                m_put += JsPutUnitEscape(m_put, 0xD800 + ((code - 0x10000) >> 10));
                m_put += JsPutUnitEscape(m_put, 0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                m_put += JsPutUnitEscape(m_put, code);
            }
        }
    }
    *m_put++ = '"';
}

bool JsSerializer::BeginContainer(char open, uint8_t state, JsError* error) {
    Open();
    if (!BeginValue(false, error))
        return false;
    Put(open);
    m_state.Add(state);
    m_flags = FLAG_OPENED;
    Close();
    return true;
}

bool JsSerializer::BeginObject(JsError* error) { return BeginContainer('{', JS_STATE_OBJECT_KEY, error); }

bool JsSerializer::BeginArray(JsError* error) { return BeginContainer('[', JS_STATE_ARRAY, error); }

bool JsSerializer::End(JsError* error) {
    if (!m_state.Count())
        return JsFail(error, JS_ERROR_PAST_END);
    switch (m_state.Top()) {
        case JS_STATE_OBJECT_KEY:
        case JS_STATE_ARRAY:
            Open();
            Put(m_state.Top() == JS_STATE_ARRAY ? ']' : '}');
            m_state.Pop();
            AfterValue();
            return true;
        case JS_STATE_OBJECT_VALUE: return JsFail(error, JS_ERROR_END_OF_STREAM);
        case JS_STATE_DOCUMENT:
            m_state.Pop();
            return true;
        default: return JsFail(error, JS_ERROR_PAST_END);
    }
}

bool JsSerializer::WriteValue(const JsValue& value, JsError* error) {
    Open();
    if (!BeginValue(value.Type() == JS_TYPE_STRING, error))
        return false;
    PutValue(value);
    AfterValue();
    return true;
}

// A whole tree is well formed by construction: its separators follow from
// its shape, so the state is checked once for the tree, not for each value.
void JsSerializer::PutValue(const JsValue& value) {
    switch (value.Type()) {
        case JS_TYPE_NULL: Put("null", 4); return;
        case JS_TYPE_BOOLEAN:
            if (value.GetBoolean())
                Put("true", 4);
            else
                Put("false", 5);
            return;
        case JS_TYPE_NUMBER: PutNumber(value.GetNumber()); return;
        case JS_TYPE_STRING: PutString(value.GetString().Str(), value.GetString().Length()); return;
        case JS_TYPE_ARRAY: {
            Put('[');
            bool first = true;
            for (const JsValue& element : value.GetArray()) {
                if (!first)
                    Put(',');
                first = false;
                PutValue(element);
            }
            Put(']');
            return;
        }
        case JS_TYPE_OBJECT: {
            Put('{');
            bool first = true;
            // The dictionary's iteration is not const; it changes nothing.
            for (const auto& member : const_cast<JsObject&>(value.GetObject())) {
                if (!first)
                    Put(',');
                first = false;
                PutString(member.key.Str(), member.key.Length());
                Put(':');
                PutValue(member.value);
            }
            Put('}');
            return;
        }
    }
}
