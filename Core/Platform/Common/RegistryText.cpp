// The settings store's text form and its content in memory.

#include <utility>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Registry.h"
#include "Core/Platform/Common/RegistryInt.h"

namespace {

// Turns settings text into keys and values in memory and back again. RegParse cuts the text into
// lines and hands each to ParseKeyLine, which picks or adds the current key, or to ParseValueLine,
// which stores into that key; the first bad line fails the whole parse. RegFormat writes the same
// form, so escaping in AppendQuoted and unescaping in ParseQuoted must change together. Lookups
// compare without regard to case and scan in file order. Paths are compared as they stand, so
// RegNormaliseKey has to run before a path is looked up.
constexpr char REG_FILE_HEADER[] = "; Vorlane 2 settings\n";

// Tab and line ends pass because AppendQuoted can escape them; other characters below 0x20 have no
// escape in this form.
bool IsControl(char16_t ch) { return ch < 0x20 && ch != u'\t' && ch != u'\n' && ch != u'\r'; }

// One line: [begin, end) without its line end.
struct RegLine {
    const char* begin;
    const char* end;
    unsigned number;
};

// Reads one quoted text and undoes its escapes. On success the cursor stands just past the closing
// quote; on failure it has not moved, though out may hold a partial text.
bool ParseQuoted(const char** cursor, const char* end, unsigned line, TString<char>* out) {
    const char* p = *cursor;
    DATA_CHECK(p < end && *p == '"', false, "settings: line %u: a quote expected", line);
    ++p;
    out->Clear();
    while (p < end && *p != '"') {
        char ch = *p++;
        if (ch == '\\') {
            DATA_CHECK(p < end, false, "settings: line %u: an escape at the end", line);
            switch (*p++) {
            case '\\': ch = '\\'; break;
            case '"': ch = '"'; break;
            case 'n': ch = '\n'; break;
            case 'r': ch = '\r'; break;
            case 't': ch = '\t'; break;
            default: return DataCheckFailed(__FILE__, __LINE__, "settings: line %u: an unknown escape", line);
            }
        } else {
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise
            // count as negative and be refused.
            DATA_CHECK(static_cast<unsigned char>(ch) >= 0x20 || ch == '\t', false,
                       "settings: line %u: a control character in a text", line);
        }
        // A coarse bound in bytes, before decoding: one UTF-16 unit needs at most three UTF-8
        // bytes, so a text of 4096 units fits in 12288. ParseValueLine checks the exact length of
        // a value's text after decoding.
        DATA_CHECK(out->Length() < 3 * REG_TEXT_CHARS, false, "settings: line %u: a text too long", line);
        out->AppendChar(ch);
    }
    DATA_CHECK(p < end, false, "settings: line %u: a text without its closing quote", line);
    *cursor = p + 1;
    return true;
}

// A malformed UTF-8 sequence can decode to a control character or a zero
// that the raw-byte checks let through; the writer would put the one into
// the file as it is (the file would then no longer read) and cut the text
// at the other. Such a text is refused like a raw control character.
bool HasControl(const TString<char16_t>& text) {
    for (unsigned i = 0; i < text.Length(); ++i) {
        if (IsControl(text.Str()[i]))
            return true;
    }
    return false;
}

bool ParseNumber(const char* p, const char* end, unsigned line, uint32_t* out) {
    // Requiring exactly eight digits up to the line's end also refuses trailing text, and eight
    // digits of four bits fill the 32-bit value without overflow.
    DATA_CHECK(end - p == 8, false, "settings: line %u: a number of eight hexadecimal digits expected", line);
    uint32_t value = 0;
    for (; p < end; ++p) {
        const char ch = *p;
        const bool decimal = ch >= '0' && ch <= '9';
        DATA_CHECK(decimal || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'), false,
                   "settings: line %u: not a hexadecimal digit", line);
        // Setting bit 0x20 turns an upper-case letter into lower case: 'B' (0x42) becomes 'b'
        // (0x62), which gives 11.
        const unsigned digit = decimal ? static_cast<unsigned>(ch - '0') : static_cast<unsigned>((ch | 0x20) - 'a' + 10);
        value = value << 4 | digit;
    }
    *out = value;
    return true;
}

// Needs a non-empty line, as it reads the character before the end. A path that appears again, in
// whatever case, continues the existing key, so its values merge.
bool ParseKeyLine(const RegLine& line, RegData* data, RegKeyData** current) {
    DATA_CHECK(line.end[-1] == ']', false, "settings: line %u: a key without its closing bracket", line.number);
    TString<char> utf8;
    // Drops both brackets: "[ab]" has four characters, of which two are kept. A lone "[" has
    // already failed the check above, so the count cannot fall below zero.
    utf8.Append(line.begin + 1, 0, static_cast<unsigned>(line.end - line.begin - 2));
    TString<char16_t> wide, key;
    wide.AssignUtf8(TStrView<char>(utf8.Str()));
    DATA_CHECK(!HasControl(wide) && RegNormaliseKey(wide.Str(), &key), false, "settings: line %u: not a key path",
               line.number);
    *current = data->FindKey(key.Str());
    if (!*current) {
        RegKeyData& added = data->keys.New();
        added.path = key;
        *current = &added;
    }
    return true;
}

// Parses the whole value before touching the key, so a refused line leaves the key as it was. '@'
// leaves the name empty, exactly as a quoted empty name does.
bool ParseValueLine(const RegLine& line, RegKeyData* key) {
    DATA_CHECK(key, false, "settings: line %u: a value before any key", line.number);
    const char* p = line.begin;
    TString<char> name;
    if (*p == '@') {
        ++p;
    } else if (!ParseQuoted(&p, line.end, line.number, &name)) {
        return false;
    }
    DATA_CHECK(p < line.end && *p == '=', false, "settings: line %u: '=' expected", line.number);
    ++p;
    RegValueData value;
    value.name.AssignUtf8(TStrView<char>(name.Str()));
    DATA_CHECK(!HasControl(value.name), false, "settings: line %u: a control character in a name", line.number);
    constexpr char DWORD_PREFIX[] = "dword:";
    // The length is tested first because the line is not terminated at its end; the comparison
    // must not run into the next line.
    if (line.end - p >= 6 && StrCmp(p, DWORD_PREFIX, 6) == 0) {
        value.type = REG_TYPE_DWORD;
        if (!ParseNumber(p + 6, line.end, line.number, &value.number))
            return false;
    } else {
        TString<char> text;
        if (!ParseQuoted(&p, line.end, line.number, &text))
            return false;
        DATA_CHECK(p == line.end, false, "settings: line %u: text after a value", line.number);
        value.type = REG_TYPE_STRING;
        value.text.AssignUtf8(TStrView<char>(text.Str()));
        DATA_CHECK(!HasControl(value.text), false, "settings: line %u: a control character in a text",
                   line.number);
        DATA_CHECK(value.text.Length() <= REG_TEXT_CHARS, false, "settings: line %u: a text too long", line.number);
    }
    // A name given twice keeps its last value.
    for (RegValueData& existing : key->values) {
        // The whole entry is replaced, type included, but keeps its place in the list.
        if (StrCmpI(existing.name.Str(), value.name.Str()) == 0) {
            existing = std::move(value);
            return true;
        }
    }
    key->values.Add(std::move(value));
    return true;
}

void AppendQuoted(const char16_t* text, TString<char>* out) {
    TString<char> utf8;
    utf8.AssignToUtf8(TStrView<char16_t>(text));
    out->AppendChar('"');
    // Working byte by byte is sound in UTF-8, since bytes of multi-byte characters are 0x80 or
    // above and never match a case here. Line feeds must be escaped because RegParse splits lines
    // before it looks at quotes.
    for (const char* p = utf8.Str(); *p; ++p) {
        switch (*p) {
        case '\\': out->Append("\\\\"); break;
        case '"': out->Append("\\\""); break;
        case '\n': out->Append("\\n"); break;
        case '\r': out->Append("\\r"); break;
        case '\t': out->Append("\\t"); break;
        default: out->AppendChar(*p); break;
        }
    }
    out->AppendChar('"');
}

}  // namespace

// The pointer refers into the keys array, so adding or removing keys may invalidate it.
RegKeyData* RegData::FindKey(const char16_t* path) {
    for (RegKeyData& key : keys) {
        if (StrCmpI(key.path.Str(), path) == 0)
            return &key;
    }
    return nullptr;
}

// A null key gives null, so FindKey's result can be passed straight in; a null name means the
// default value.
RegValueData* RegData::FindValue(RegKeyData* key, const char16_t* name) {
    if (!key)
        return nullptr;
    for (RegValueData& value : key->values) {
        if (StrCmpI(value.name.Str(), name ? name : u"") == 0)
            return &value;
    }
    return nullptr;
}

bool RegData::HasSubkeys(const char16_t* path) const {
    const unsigned length = StrLen(path);
    for (const RegKeyData& key : keys) {
        // The length test keeps the index below in range, and the separator test rejects mere
        // prefixes: for "A\B", "A\B\C" is a subkey but "A\BC" is not.
        if (key.path.Length() > length && StrCmpI(key.path.Str(), path, length) == 0 &&
            key.path.Str()[length] == u'\\')
            return true;
    }
    return false;
}

bool RegNormaliseKey(const char16_t* key, TString<char16_t>* out) {
    out->Clear();
    if (!key)
        return false;
    bool separator = false;
    for (const char16_t* p = key; *p; ++p) {
        const char16_t ch = *p == u'/' ? u'\\' : *p;
        // Key lines have no escapes, so tabs and line ends are refused here too, as are the
        // brackets that delimit the path.
        if (IsControl(ch) || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'[' || ch == u']')
            return false;
        if (ch == u'\\') {
            // A separator is only remembered, and written when another character follows. Leading,
            // repeated and trailing ones thus vanish: "/Software//Tolmerin/" becomes
            // "Software\Tolmerin".
            separator = out->Length() != 0;
            continue;
        }
        if (separator)
            out->AppendChar(u'\\');
        separator = false;
        out->AppendChar(ch);
        if (out->Length() > REG_KEY_CHARS)
            return false;
    }
    return out->Length() != 0;
}

bool RegParse(const char* text, size_t bytes, RegData* out) {
    out->keys.Clear();
    DATA_CHECK(bytes <= REG_FILE_BYTES_MAX, false, "settings: a file of %u bytes is too large",
               static_cast<unsigned>(bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : bytes));
    // Filled locally and moved to out only after the last line, so a failure leaves out empty.
    RegData data;
    RegKeyData* current = nullptr;
    const char* end = text + bytes;
    unsigned number = 0;
    for (const char* p = text; p < end;) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        RegLine line = {p, lineEnd, ++number};
        p = lineEnd < end ? lineEnd + 1 : end;
        if (line.end > line.begin && line.end[-1] == '\r')
            --line.end;
        // Later steps pass terminated strings, which a zero byte would silently cut short.
        for (const char* c = line.begin; c < line.end; ++c)
            DATA_CHECK(*c != 0, false, "settings: line %u: a zero byte", line.number);
        if (line.begin == line.end || *line.begin == ';')
            continue;
        // Only key lines add keys: the current key stays in place until the next.
        if (*line.begin == '[') {
            if (!ParseKeyLine(line, &data, &current))
                return false;
        } else if (!ParseValueLine(line, current)) {
            return false;
        }
    }
    *out = std::move(data);
    return true;
}

void RegFormat(const RegData& data, TString<char>* out) {
    out->Assign(REG_FILE_HEADER);
    for (const RegKeyData& key : data.keys) {
        TString<char> path;
        path.AssignToUtf8(TStrView<char16_t>(key.path.Str()));
        out->AppendChar('[');
        out->Append(path.Str());
        out->Append("]\n");
        for (const RegValueData& value : key.values) {
            if (value.name.IsEmpty())
                out->AppendChar('@');
            else
                AppendQuoted(value.name.Str(), out);
            out->AppendChar('=');
            if (value.type == REG_TYPE_DWORD) {
                char number[16];
                // Zero padding supplies the eight digits ParseNumber insists on; with prefix and
                // terminator that takes 15 of the 16 bytes.
                StrPrintf(number, sizeof number, "dword:%08x", value.number);
                out->Append(number);
            } else {
                AppendQuoted(value.text.Str(), out);
            }
            out->AppendChar('\n');
        }
        out->AppendChar('\n');
    }
}
