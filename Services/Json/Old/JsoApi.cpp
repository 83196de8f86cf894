// The first-generation reader: recursive descent over UTF-8 text.

#include "Core/Platform/Common/Handle.h"
#include "Services/Json/JsUnicode.h"
#include "Services/Json/Old/JsoValue.h"

#include <cmath>

namespace {

// Containers nest at most this deep; deeper text is a parse error.
constexpr unsigned JSO_MAX_DEPTH = 256;

// Value looks at the next character and hands over to the method for that kind; Array and Object
// call Value again for what they hold. A method that reads a token starts with m_cursor on its
// first character and, on success, leaves it just past the last one. A null result means failure
// and is passed straight up.
class CJsoReader {
public:
    CJsoReader(const char* text, TString<char>* errorOut) : m_cursor(text), m_error(errorOut) {}

    JsoValue* Value(unsigned depth);
    void SkipSpace();

private:
    // Writes a message only while the error text is empty, so the first one stands, and returns
    // null so that callers can fail in one statement. In StringText that null turns into false.
    template <class... A>
    JsoValue* Fail(const char* format, const A&... args) {
        if (m_error && m_error->IsEmpty())
            m_error->Printf(format, args...);
        return nullptr;
    }
    // The step through unsigned char keeps bytes above 127 from sign-extending where char is
    // signed: 0xE9 becomes 0x00E9, not 0xFFE9.
    static char16_t Char(char ch) { return static_cast<char16_t>(static_cast<unsigned char>(ch)); }
    JsoValue* Literal(const char* literal, JsoValue* (*make)());
    JsoValue* String();
    bool StringText(TString<char>* utf8);
    JsoValue* Number();
    JsoValue* Array(unsigned depth);
    JsoValue* Object(unsigned depth);

    const char* m_cursor;
    TString<char>* m_error;
};

// Skips line and block comments as well as blanks. An unclosed block comment runs up to the
// terminator, which the caller then sees as the next character.
void CJsoReader::SkipSpace() {
    for (;;) {
        const char ch = *m_cursor;
        if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ') {
            ++m_cursor;
        } else if (ch == '/' && m_cursor[1] == '/') {
            while (*m_cursor && *m_cursor != '\n')
                ++m_cursor;
            if (*m_cursor)
                ++m_cursor;
        } else if (ch == '/' && m_cursor[1] == '*') {
            m_cursor += 2;
            while (*m_cursor && !(m_cursor[0] == '*' && m_cursor[1] == '/'))
                ++m_cursor;
            if (*m_cursor)
                m_cursor += 2;
        } else {
            return;
        }
    }
}

// Compares before moving the cursor. The terminator differs from each letter of the literal, so
// the loop cannot run past the text: "nul" fails with the end-of-stream message, "nulx" with 'x'
// against 'l'.
JsoValue* CJsoReader::Literal(const char* literal, JsoValue* (*make)()) {
    for (unsigned i = 0; literal[i]; ++i) {
        if (m_cursor[i] != literal[i]) {
            if (!m_cursor[i])
                return Fail("Unexpected end of stream");
            return Fail("Unexpected token '%lc', expected '%lc'", Char(m_cursor[i]), Char(literal[i]));
        }
    }
    m_cursor += StrLen(literal);
    return make();
}

// Appends the decoded text to utf8, alternating between plain runs added whole and single escapes,
// until the closing quote. After a failure utf8 may hold the part read so far.
bool CJsoReader::StringText(TString<char>* utf8) {
    ++m_cursor;  // the opening quote
    utf8->Append("");
    for (;;) {
        const char* run = m_cursor;
        // Compared as unsigned, so that UTF-8 bytes above 127 count as text and not as control
        // characters.
        while (*m_cursor && *m_cursor != '"' && *m_cursor != '\\' && static_cast<unsigned char>(*m_cursor) >= 32)
            ++m_cursor;
        utf8->Append(run, 0, static_cast<unsigned>(m_cursor - run));
        const char ch = *m_cursor;
        if (!ch)
            return Fail("Unexpected end of string");
        if (ch == '"') {
            ++m_cursor;
            return true;
        }
        if (ch != '\\')
            return Fail("Invalid string character: %#hhx", static_cast<unsigned char>(ch));
        const char escape = m_cursor[1];
        // For a backslash right before the terminator the cursor moves by one only, which leaves
        // it on the terminator rather than beyond it.
        m_cursor += escape ? 2 : 1;
        switch (escape) {
            case '"': utf8->AppendChar('"'); break;
            case '/': utf8->AppendChar('/'); break;
            case '\\': utf8->AppendChar('\\'); break;
            case 'b': utf8->AppendChar('\b'); break;
            case 'f': utf8->AppendChar('\f'); break;
            case 'n': utf8->AppendChar('\n'); break;
            case 'r': utf8->AppendChar('\r'); break;
            case 't': utf8->AppendChar('\t'); break;
            case 'u': {
                uint32_t ch;
                if (JsReadUnicodeEscape(&m_cursor, STR_ALL, &ch))
                    return Fail("Unicode escape must be followed by 4 hex characters");
                JsUtf8Append(utf8, ch);
                break;
            }
            default:
                if (!escape)
                    return Fail("Unexpected end of string");
                return Fail("Invalid escape character: '%lc'", Char(escape));
        }
    }
}

JsoValue* CJsoReader::String() {
    TString<char> utf8;
    if (!StringText(&utf8))
        return nullptr;
    TString<char16_t> wide;
    JsUtf8ToWide(&wide, utf8.Str(), utf8.Length());
    return JsoValue::CreateString(wide.Str());
}

JsoValue* CJsoReader::Number() {
    const char* end = m_cursor;
    // Converts without moving the cursor, so the message below can still show the character it
    // stopped at. An end equal to the start means that no number was read.
    const double value = StrToDouble(m_cursor, &end);
    if (end == m_cursor)
        return Fail("Unexpected token: '%lc'", Char(*m_cursor));
    // Past a double's range the conversion gives infinity, which JSON cannot
    // hold; "-inf" and "-nan" are no JSON numbers either.
    if (!std::isfinite(value))
        return Fail("Number out of range");
    m_cursor = end;
    return JsoValue::CreateDouble(value);
}

JsoValue* CJsoReader::Array(unsigned depth) {
    ++m_cursor;
    // Adopt takes over the reference the new array was created with, so a failure return below
    // drops the array together with the elements read so far.
    const TRef<JsoArray> array = TRef<JsoArray>::Adopt(JsoArray::Create());
    for (;;) {
        SkipSpace();
        // Tested before each element, so "[]" gives an empty array and a comma may stand right
        // before the bracket: "[1,]" gives one element.
        if (*m_cursor == ']') {
            ++m_cursor;
            break;
        }
        const TRef<JsoValue> element = TRef<JsoValue>::Adopt(Value(depth));
        if (!element)
            return nullptr;
        array->Append(element.Get());
        SkipSpace();
        if (*m_cursor == ',') {
            ++m_cursor;
            continue;
        }
        if (*m_cursor == ']') {
            ++m_cursor;
            break;
        }
        if (!*m_cursor)
            return Fail("Unexpected end of stream");
        return Fail("Unexpected token '%lc', expected '%lc'", Char(*m_cursor), u']');
    }
    // The new value adds its own reference before the local one goes, which leaves the value as
    // the array's sole holder.
    return JsoValue::CreateArray(array.Get());
}

JsoValue* CJsoReader::Object(unsigned depth) {
    ++m_cursor;
    const TRef<JsoObject> object = TRef<JsoObject>::Adopt(JsoObject::Create());
    auto fail = [&](char16_t expected) {
        if (!*m_cursor)
            return Fail("Unexpected end of stream");
        return Fail("Unexpected token '%lc', expected '%lc'", Char(*m_cursor), expected);
    };
    for (;;) {
        SkipSpace();
        if (*m_cursor == '}') {
            ++m_cursor;
            break;
        }
        if (*m_cursor != '"')
            return fail(u'"');
        TString<char> utf8;
        if (!StringText(&utf8))
            return nullptr;
        TString<char16_t> name;
        JsUtf8ToWide(&name, utf8.Str(), utf8.Length());
        SkipSpace();
        if (*m_cursor != ':')
            return fail(u':');
        ++m_cursor;
        const TRef<JsoValue> member = TRef<JsoValue>::Adopt(Value(depth));
        if (!member)
            return nullptr;
        // Set replaces, so with a repeated name the last member stands: {"a":1,"a":2} keeps 2.
        object->Set(name.Str(), member.Get());
        SkipSpace();
        if (*m_cursor == ',') {
            ++m_cursor;
            continue;
        }
        if (*m_cursor == '}') {
            ++m_cursor;
            break;
        }
        return fail(u'}');
    }
    return JsoValue::CreateObject(object.Get());
}

JsoValue* CJsoReader::Value(unsigned depth) {
    SkipSpace();
    const char ch = *m_cursor;
    switch (ch) {
        case 0: return Fail("Unexpected end of stream");
        case '"': return String();
        case '[':
        case '{':
            // The outermost value has depth 0, so 256 nested containers are read and the 257th is
            // refused. This bounds the recursion.
            if (depth >= JSO_MAX_DEPTH)
                return Fail("Nesting deeper than %u levels", JSO_MAX_DEPTH);
            return ch == '[' ? Array(depth + 1) : Object(depth + 1);
        case 't':
        case 'f': {
            const char* literal = ch == 't' ? "true" : "false";
            if (StrCmp(m_cursor, literal, StrLen(literal)) != 0)
                return Fail("Expected 'true' or 'false'");
            m_cursor += StrLen(literal);
            return JsoValue::CreateBool(ch == 't');
        }
        case 'n': return Literal("null", JsoValue::CreateNull);
        default:
            if (ch == '-' || (ch >= '0' && ch <= '9'))
                return Number();
            return Fail("Unexpected token: '%lc'", Char(ch));
    }
}

}  // namespace

// The text must not be null and must end in a zero byte. An old message has to be cleared first,
// since Fail writes only into an empty text. The caller owns the one reference of the returned
// value.
JsoValue* JsoParse(const char* text, TString<char>* errorOut) {
    if (errorOut) {
        errorOut->Clear();
        errorOut->Append("");
    }
    CJsoReader reader(text, errorOut);
    return reader.Value(0);
}
