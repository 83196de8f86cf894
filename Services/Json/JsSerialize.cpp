#include "Services/Json/JsSerialize.h"

#include "Services/Json/JsUnicode.h"

#include <cmath>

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
    // Whole numbers below 10^15 come out of "%.16g" as their plain digits.
    if (value > -1e15 && value < 1e15 && value == std::trunc(value) && !(value == 0.0 && std::signbit(value))) {
        char digits[24];
        const unsigned length = StrFromInt(static_cast<long long>(value), digits, sizeof(digits));
        Append(digits, length);
    } else {
        m_out->AppendPrintf("%.16g", value);
    }
    AfterValue();
    return true;
}

bool JsSerializer::WriteString(const char* text, unsigned length, JsError* error) {
    if (!BeginValue(true, error))
        return false;
    if (!text)
        text = "";
    if (length == STR_ALL)
        length = StrLen(text);
    Append("\"", 1);
    const char* end = text + length;
    const char* p = text;
    while (p < end && *p) {
        // Printable ASCII other than the quote and the backslash goes out as it is.
        const char* run = p;
        while (p < end && *p >= 32 && *p <= 126 && *p != '"' && *p != '\\')
            ++p;
        if (p > run)
            Append(run, static_cast<unsigned>(p - run));
        if (p >= end || !*p)
            break;
        const char ch = *p;
        const char* escape = nullptr;
        switch (ch) {
            case '\b': escape = "\\b"; break;
            case '\t': escape = "\\t"; break;
            case '\n': escape = "\\n"; break;
            case '\f': escape = "\\f"; break;
            case '\r': escape = "\\r"; break;
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            default: break;
        }
        if (escape) {
            Append(escape, 2);
            ++p;
            continue;
        }
        const uint32_t code = JsUtf8Decode(&p, end);
        if (code >= 0x10000) {
            m_out->AppendPrintf("\\u%0.4hx\\u%0.4hx", static_cast<unsigned short>(0xD800 + ((code - 0x10000) >> 10)),
                                static_cast<unsigned short>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            m_out->AppendPrintf("\\u%0.4hx", static_cast<unsigned short>(code));
        }
    }
    Append("\"", 1);
    AfterValue();
    return true;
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
