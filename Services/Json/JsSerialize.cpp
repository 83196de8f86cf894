#include "Services/Json/JsSerialize.h"

#include "Services/Json/JsUnicode.h"

#include <charconv>
#include <cmath>
#include <cstring>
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

// Infinity and NaN have no JSON form.
constexpr char JS_NOT_FINITE[] = "Number is not finite.";
// The largest sixteen-digit decimal below the largest double.
constexpr double JS_MAX_16_DIGITS = 1.797693134862315e308;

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

// a * b exactly, as the rounded product and its error.
inline void JsTwoProduct(double a, double b, double* product, double* error) {
    *product = a * b;
#if defined(__FMA__)
    *error = __builtin_fma(a, b, -*product);
#else
    // Dekker's product of the halves (no fused operations without FMA hardware).
    constexpr double SPLIT = 134217729.0;  // 2^27 + 1
    const double ac = SPLIT * a, bc = SPLIT * b;
    const double aHigh = ac - (ac - a), aLow = a - aHigh;
    const double bHigh = bc - (bc - b), bLow = b - bHigh;
    *error = ((aHigh * bHigh - *product) + aHigh * bLow + aLow * bHigh) + aLow * bLow;
#endif
}

// Eight decimal digits of a value below 10^8.
inline void JsPutEightDigits(char* out, uint32_t value) {
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const uint32_t high = value / 10000, low = value % 10000;
    std::memcpy(out, PAIRS + 2 * (high / 100), 2);
    std::memcpy(out + 2, PAIRS + 2 * (high % 100), 2);
    std::memcpy(out + 4, PAIRS + 2 * (low / 100), 2);
    std::memcpy(out + 6, PAIRS + 2 * (low % 100), 2);
}

// The text "%.16g" gives for a number whose sixteen-digit rounding is written
// without an exponent (10^-4 <= |x| < 10^16 once rounded), at `out` (room for
// 24); returns its length. Returns 0, leaving the number to the general
// conversion, for every other number and when the rounding is an exact tie.
unsigned JsPutPlainDouble(double value, char* out) {
    static constexpr double POWERS[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5, 1e6,
                                        1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
                                        1e19, 1e20, 1e21, 1e22};
    constexpr int POWER_0 = 5;  // the index of 10^0
    char* put = out;
    double x = value;
    if (x < 0) {
        x = -x;
        *put++ = '-';
    }
    if (!(x >= 1e-4 && x < 1e16))
        return 0;
    // The decimal exponent from the binary one, then one comparison.
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const int binary = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    int exponent = (binary * 78913) >> 18;  // floor(binary * log10(2))
    if (x >= POWERS[POWER_0 + exponent + 1])
        ++exponent;
    if (exponent < -4 || exponent > 15)
        return 0;
    // The sixteen digits: x * 10^(15 - exponent), exactly product + error,
    // rounded to the nearest whole number. The scaled value's fraction
    // (exact: the product is at least 2^46 there) is compared with each
    // half-way point; a sum's sign is exact in floating point.
    double product, error;
    JsTwoProduct(x, POWERS[POWER_0 + 15 - exponent], &product, &error);
    const auto whole = static_cast<uint64_t>(product);
    const double fraction = product - static_cast<double>(whole);
    int64_t step = -1;
    for (const double half : {-0.5, 0.5, 1.5}) {
        const double side = (fraction - half) + error;
        if (side == 0)
            return 0;
        step += side > 0;
    }
    const uint64_t digits = whole + static_cast<uint64_t>(step);
    // A wrong guess of the exponent, or a rounding up to 10^16, shows here.
    if (digits < 1000000000000000ull || digits >= 10000000000000000ull)
        return 0;
    char text[16];
    JsPutEightDigits(text, static_cast<uint32_t>(digits / 100000000));
    JsPutEightDigits(text + 8, static_cast<uint32_t>(digits % 100000000));
    unsigned used = 16;  // trailing zeros go
    while (text[used - 1] == '0')
        --used;
    if (exponent < 0) {
        *put++ = '0';
        *put++ = '.';
        for (int i = -1; i > exponent; --i)
            *put++ = '0';
        std::memcpy(put, text, used);
        put += used;
    } else {
        const auto wholeDigits = static_cast<unsigned>(exponent) + 1;
        std::memcpy(put, text, wholeDigits);
        put += wholeDigits;
        if (used > wholeDigits) {
            *put++ = '.';
            std::memcpy(put, text + wholeDigits, used - wholeDigits);
            put += used - wholeDigits;
        }
    }
    return static_cast<unsigned>(put - out);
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
    if (!std::isfinite(value))
        return JsFail(error, JS_ERROR_DATA_TYPE, JS_NOT_FINITE);
    Open();
    if (!BeginValue(false, error))
        return false;
    PutNumber(value);
    AfterValue();
    return true;
}

void JsSerializer::PutNumber(double value) {
    ASSERT(std::isfinite(value));
    // Whole numbers below 10^15 come out of "%.16g" as their plain digits.
    Need(32);
    if (value > -1e15 && value < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
        m_put += StrFromInt(static_cast<long long>(value), m_put, 24);
    } else if (const unsigned length = JsPutPlainDouble(value, m_put)) {
        m_put += length;
    } else {
        // The C++ library's general form with a precision is printf's "%.16g".
        // Sixteen digits round the largest doubles up past the largest one,
        // which no reader takes back: those get the seventeenth.
        const int precision = std::fabs(value) > JS_MAX_16_DIGITS ? 17 : 16;
        m_put = std::to_chars(m_put, m_put + 32, value, std::chars_format::general, precision).ptr;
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
    const unsigned start = m_out->Length();
    if (!BeginValue(value.Type() == JS_TYPE_STRING, error))
        return false;
    if (!PutValue(value)) {
        // Nothing of a tree that cannot be written stays in the output.
        m_put = m_out->Data() + start;
        Close();
        return JsFail(error, JS_ERROR_DATA_TYPE, JS_NOT_FINITE);
    }
    AfterValue();
    return true;
}

// A whole tree is well formed by construction: its separators follow from
// its shape, so the state is checked once for the tree, not for each value.
// Its numbers are not: false on one that JSON cannot hold.
bool JsSerializer::PutValue(const JsValue& value) {
    switch (value.Type()) {
        case JS_TYPE_NULL: Put("null", 4); return true;
        case JS_TYPE_BOOLEAN:
            if (value.GetBoolean())
                Put("true", 4);
            else
                Put("false", 5);
            return true;
        case JS_TYPE_NUMBER:
            if (!std::isfinite(value.GetNumber()))
                return false;
            PutNumber(value.GetNumber());
            return true;
        case JS_TYPE_STRING: PutString(value.GetString().Str(), value.GetString().Length()); return true;
        case JS_TYPE_ARRAY: {
            Put('[');
            bool first = true;
            for (const JsValue& element : value.GetArray()) {
                if (!first)
                    Put(',');
                first = false;
                if (!PutValue(element))
                    return false;
            }
            Put(']');
            return true;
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
                if (!PutValue(member.value))
                    return false;
            }
            Put('}');
            return true;
        }
    }
    return true;
}
