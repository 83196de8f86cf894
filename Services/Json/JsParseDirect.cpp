// The parser's direct reader: whole values in one pass over the text, built
// straight into JsValue trees. Reading a value through the Read operations
// scans every separator twice (once to tell the type, once to take it) and
// keeps a state stack; here each character is looked at once. It accepts
// exactly what the Read operations accept and gives the same tree; anything
// else makes it give up unchanged, and the caller's step-by-step read then
// reports the failure with the error and the state those operations leave.

#include "Services/Json/JsParse.h"

#include <cstring>
#include <new>

namespace {

// The value read takes the slot's place directly: the slot is usually null
// (a new element or member), and a repeated key's old value goes first.
template <class... A>
void JsReplaceValue(JsValue* slot, A&&... args) {
    slot->~JsValue();
    new (slot) JsValue(static_cast<A&&>(args)...);
}

}  // namespace

bool JsParser::DecodeValueDirect(JsValue* outValue) {
    if (!m_state.Count() || !m_state.Top() || m_state.Top() == JS_STATE_OBJECT_KEY)
        return false;
    const char* p = m_cursor;
    if (!Separator(&p, nullptr))
        return false;
    JsValue value;
    if (!DirectValue(&p, &value, m_state.Count()))
        return false;
    m_cursor = p;
    AfterValue();
    *outValue = static_cast<JsValue&&>(value);
    return true;
}

bool JsParser::DirectValue(const char** cursor, JsValue* out, unsigned depth) const {
    const char* p = *cursor;
    if (p >= m_end)
        return false;
    switch (*p) {
        case '"': {
            JsString text;
            if (!ParseString(&p, &text, nullptr))
                return false;
            JsReplaceValue(out, static_cast<JsString&&>(text));
            break;
        }
        case '[': return DirectArray(cursor, out, depth);
        case '{': return DirectObject(cursor, out, depth);
        case 't':
        case 'f': {
            const bool value = *p == 't';
            const unsigned length = value ? 4 : 5;
            if (Left(p) < length || std::memcmp(p, value ? "true" : "false", length) != 0)
                return false;
            p += length;
            JsReplaceValue(out, value);
            break;
        }
        case 'n':
            if (Left(p) < 4 || std::memcmp(p, "null", 4) != 0)
                return false;
            p += 4;
            JsReplaceValue(out);
            break;
        default: {
            if (*p != '-' && (*p < '0' || *p > '9'))
                return false;
            double value;
            if (!ParseNumber(&p, &value))
                return false;
            JsReplaceValue(out, value);
            break;
        }
    }
    *cursor = p;
    return true;
}

bool JsParser::DirectNext(const char** cursor, char close, bool* closed) const {
    const char* p = *cursor;
    SkipSpaceQuick(&p);
    if (p >= m_end)
        return false;
    *closed = *p == close;
    if (!*closed && *p != ',')
        return false;
    ++p;
    if (!*closed)
        SkipSpaceQuick(&p);
    *cursor = p;
    return true;
}

bool JsParser::DirectArray(const char** cursor, JsValue* out, unsigned depth) const {
    if (depth > JSON_MAX_DEPTH)
        return false;
    const char* p = *cursor + 1;
    SkipSpaceQuick(&p);
    JsArray elements(JS_ARRAY_GROW);
    bool closed = p < m_end && *p == ']';
    if (closed)
        ++p;
    while (!closed) {
        // Read in place: the element is not moved again.
        if (!DirectValue(&p, &elements.New(), depth + 1))
            return false;
        if (!DirectNext(&p, ']', &closed))
            return false;
    }
    JsReplaceValue(out, static_cast<JsArray&&>(elements));
    *cursor = p;
    return true;
}

bool JsParser::DirectObject(const char** cursor, JsValue* out, unsigned depth) const {
    if (depth > JSON_MAX_DEPTH)
        return false;
    const char* p = *cursor + 1;
    SkipSpaceQuick(&p);
    JsObject members(JS_OBJECT_SLOTS);
    bool closed = p < m_end && *p == '}';
    if (closed)
        ++p;
    while (!closed) {
        // Each key is read into a string of its own, which a new member takes over.
        JsString key;
        if (p >= m_end || *p != '"' || !ParseString(&p, &key, nullptr))
            return false;
        SkipSpaceQuick(&p);
        if (p >= m_end || *p != ':')
            return false;
        ++p;
        SkipSpaceQuick(&p);
        // Read in place: a repeated key's value is replaced, as Add does.
        if (!DirectValue(&p, &members[static_cast<JsString&&>(key)], depth + 1))
            return false;
        if (!DirectNext(&p, '}', &closed))
            return false;
    }
    JsReplaceValue(out, static_cast<JsObject&&>(members));
    *cursor = p;
    return true;
}
