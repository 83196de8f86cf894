#include "Services/Json/JsSerialize.h"

#include "Services/Json/JsUnicode.h"

#include <charconv>
#include <cmath>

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

bool JsSerializer::BeginValue(bool isString, JsError* error) {
    if (!m_state.Count() || !m_state.Top())
        return JsFail(error, JS_ERROR_PAST_END);
    const uint8_t state = m_state.Top();
    if (state == JS_STATE_OBJECT_KEY && !isString)
        return JsFail(error, JS_ERROR_DATA_TYPE);
    if (state == JS_STATE_OBJECT_VALUE)
        Append(":", 1);
    else if (state != JS_STATE_DOCUMENT && !(m_flags & FLAG_OPENED))
        Append(",", 1);
    return true;
}

void JsSerializer::AfterValue() {
    JsStateAfterValue(&m_state);
    m_flags = 0;
}

bool JsSerializer::WriteNull(JsError* error) {
    if (!BeginValue(false, error))
        return false;
    Append("null", 4);
    AfterValue();
    return true;
}

bool JsSerializer::WriteBool(bool value, JsError* error) {
    if (!BeginValue(false, error))
        return false;
    Append(value ? "true" : "false");
    AfterValue();
    return true;
}

bool JsSerializer::WriteNumber(double value, JsError* error) {
    if (!BeginValue(false, error))
        return false;
    PutNumber(value);
    AfterValue();
    return true;
}

void JsSerializer::PutNumber(double value) {
    // Whole numbers below 10^15 come out of "%.16g" as their plain digits.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
        char digits[24];
        const unsigned length = StrFromInt(static_cast<long long>(value), digits, sizeof(digits));
        Append(digits, length);
    } else if (std::isfinite(value)) {
        // The C++ library's general form with a precision is printf's "%.16g".
        char digits[32];
        const char* stop = std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 16).ptr;
        Append(digits, static_cast<unsigned>(stop - digits));
    } else {
        m_out->AppendPrintf("%.16g", value);
    }
}

bool JsSerializer::WriteString(const char* text, unsigned length, JsError* error) {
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
    Append("\"", 1);
    const char* end = text + length;
    const char* p = text;
    for (;;) {
        // Runs that go out as they are are appended in one piece.
        const char* run = p;
        while (p < end && !s_escape.kind[static_cast<unsigned char>(*p)])
            ++p;
        if (p > run)
            Append(run, static_cast<unsigned>(p - run));
        if (p >= end)
            break;
        const unsigned char ch = static_cast<unsigned char>(*p);
        const uint8_t kind = s_escape.kind[ch];
        if (kind == 3)
            break;
        char escape[12];
        unsigned n;
        if (kind == 2) {
            escape[0] = '\\';
            escape[1] = s_escape.shortForm[ch];
            n = 2;
            ++p;
        } else {
            const uint32_t code = JsUtf8Decode(&p, end);
            if (code >= 0x10000) {
                n = JsPutUnitEscape(escape, 0xD800 + ((code - 0x10000) >> 10));
                n += JsPutUnitEscape(escape + n, 0xDC00 + ((code - 0x10000) & 0x3FF));
            } else {
                n = JsPutUnitEscape(escape, code);
            }
        }
        Append(escape, n);
    }
    Append("\"", 1);
}

bool JsSerializer::BeginContainer(const char* open, uint8_t state, JsError* error) {
    if (!BeginValue(false, error))
        return false;
    Append(open, 1);
    m_state.Add(state);
    m_flags = FLAG_OPENED;
    return true;
}

bool JsSerializer::BeginObject(JsError* error) { return BeginContainer("{", JS_STATE_OBJECT_KEY, error); }

bool JsSerializer::BeginArray(JsError* error) { return BeginContainer("[", JS_STATE_ARRAY, error); }

bool JsSerializer::End(JsError* error) {
    if (!m_state.Count())
        return JsFail(error, JS_ERROR_PAST_END);
    switch (m_state.Top()) {
        case JS_STATE_OBJECT_KEY:
        case JS_STATE_ARRAY:
            Append(m_state.Top() == JS_STATE_ARRAY ? "]" : "}", 1);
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
        case JS_TYPE_NULL: Append("null", 4); return;
        case JS_TYPE_BOOLEAN:
            if (value.GetBoolean())
                Append("true", 4);
            else
                Append("false", 5);
            return;
        case JS_TYPE_NUMBER: PutNumber(value.GetNumber()); return;
        case JS_TYPE_STRING: PutString(value.GetString().Str(), value.GetString().Length()); return;
        case JS_TYPE_ARRAY: {
            Append("[", 1);
            bool first = true;
            for (const JsValue& element : value.GetArray()) {
                if (!first)
                    Append(",", 1);
                first = false;
                PutValue(element);
            }
            Append("]", 1);
            return;
        }
        case JS_TYPE_OBJECT: {
            Append("{", 1);
            bool first = true;
            // The dictionary's iteration is not const; it changes nothing.
            for (const auto& member : const_cast<JsObject&>(value.GetObject())) {
                if (!first)
                    Append(",", 1);
                first = false;
                PutString(member.key.Str(), member.key.Length());
                Append(":", 1);
                PutValue(member.value);
            }
            Append("}", 1);
            return;
        }
    }
}
