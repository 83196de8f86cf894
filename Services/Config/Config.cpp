// The configuration parser and its look-ups.

#include "Services/Config/Config.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

using ConfigNameKey = THashKeyI<const char16_t*>;

// Variables and keys grow their arrays by this many entries.
constexpr unsigned CONFIG_GROW = 64;

}  // namespace

// One `key = values` line. The values point into the text held by Config and are not owned here.
class ConfigVar {
public:
    TArray<const char16_t*> values{CONFIG_GROW};
    const ConfigKey* key = nullptr;
    unsigned index = 0;
    unsigned line = 0;
};

// Gathers all lines with the same name in one section, in file order, and owns them. Variables are
// held by pointer, so their addresses stay valid while the array grows.
class ConfigKey {
public:
    ~ConfigKey() {
        for (ConfigVar* var : vars)
            MemDelete(var);
    }
    const char16_t* GetKey() const { return name; }

    const char16_t* name = nullptr;
    const ConfigSection* section = nullptr;
    TArray<ConfigVar*> vars{CONFIG_GROW};
    THashLink<ConfigKey> hashLink;
    TLink<ConfigKey> orderLink;
};

// Holds each key twice through links inside the key itself: in a hash for look-up by name and in a
// list for walking in file order.
class ConfigSection {
public:
    ConfigSection() { keys.Setup(8, static_cast<int>(offsetof(ConfigKey, hashLink))); }
    ~ConfigSection() {
        // The loop relies on a key leaving `order` by the time it is deleted; otherwise Head would
        // return it again.
        while (ConfigKey* key = order.Head()) {
            keys.Remove(key);
            MemDelete(key);
        }
    }
    const char16_t* GetKey() const { return name; }

    const char16_t* name = nullptr;
    THash<ConfigKey, const char16_t*, ConfigNameKey> keys;
    TList<ConfigKey> order{static_cast<int>(offsetof(ConfigKey, orderLink))};
    THashLink<ConfigSection> hashLink;
    TLink<ConfigSection> orderLink;
};

// Owns the text and everything parsed from it. Section names, key names and values all point into
// `text`, so it must not be resized after parsing, and pointers handed out last only as long as
// this object.
class Config {
public:
    Config() { sections.Setup(8, static_cast<int>(offsetof(ConfigSection, hashLink))); }
    ~Config() {
        while (ConfigSection* section = order.Head()) {
            sections.Remove(section);
            MemDelete(section);
        }
    }

    char16_t fileName[CONFIG_FILE_NAME_CHARS] = {};
    TArray<char16_t> text;
    THash<ConfigSection, const char16_t*, ConfigNameKey> sections;
    TList<ConfigSection> order{static_cast<int>(offsetof(ConfigSection, orderLink))};
};

namespace {

bool ConfigIsTrimmed(char16_t ch) { return ch == u' ' || (ch >= 9 && ch <= 13); }

// Trims in place by writing a new terminator and returns the moved start. Text made only of blanks
// becomes an empty string.
char16_t* ConfigTrim(char16_t* start) {
    while (ConfigIsTrimmed(*start))
        ++start;
    char16_t* end = start + StrLen(start);
    while (end > start && ConfigIsTrimmed(end[-1]))
        --end;
    *end = 0;
    return start;
}

// A value that opens with a quote loses the quotes that open and close its
// quoted runs, and "" inside a run stands for one quote. An opening quote
// that is never closed leaves the value as written.
void ConfigUnquote(char16_t* value) {
    if (value[0] != u'"')
        return;
    // The first pass only checks that the quotes pair up, so that an unbalanced value is left
    // untouched. It must pair quotes by the same rule as the second pass.
    bool inQuote = false;
    for (const char16_t* p = value; *p; ++p) {
        if (*p != u'"')
            continue;
        if (inQuote && p[1] == u'"')
            ++p;
        else
            inQuote = !inQuote;
    }
    if (inQuote)
        return;
    // The output never gets ahead of the input, so one buffer is enough. The value "a ""b"" c"
    // becomes a "b" c.
    char16_t* out = value;
    for (const char16_t* p = value; *p; ++p) {
        if (*p == u'"') {
            if (inQuote && p[1] == u'"') {
                *out++ = u'"';
                ++p;
            } else {
                inQuote = !inQuote;
            }
            continue;
        }
        *out++ = *p;
    }
    *out = 0;
}

// The name is kept as a pointer, so it must lie in the config's text. A section that appears again
// continues the first one.
ConfigSection* ConfigFindOrAddSection(Config* config, const char16_t* name) {
    if (ConfigSection* section = config->sections.Find(name))
        return section;
    ConfigSection* section = MemNew<ConfigSection>(MemCategoryGetServices());
    section->name = name;
    config->sections.Add(section);
    config->order.InsertTail(section);
    return section;
}

ConfigKey* ConfigFindOrAddKey(ConfigSection* section, const char16_t* name) {
    if (ConfigKey* key = section->keys.Find(name))
        return key;
    ConfigKey* key = MemNew<ConfigKey>(MemCategoryGetServices());
    key->name = name;
    key->section = section;
    section->keys.Add(key);
    section->order.InsertTail(key);
    return key;
}

ConfigVar* ConfigAddVar(ConfigKey* key, unsigned line) {
    ConfigVar* var = MemNew<ConfigVar>(MemCategoryGetServices());
    var->key = key;
    // Taken before the variable is added, so it equals the variable's position in the array;
    // ConfigVarGetNext steps by it.
    var->index = key->vars.Count();
    var->line = line;
    key->vars.Add(var);
    return var;
}

// Walks the text once and cuts it up in place, overwriting delimiters with zeros so that names and
// values become strings without copying. It starts after the byte order mark and stops at the
// final terminator.
class CConfigParser {
public:
    explicit CConfigParser(Config* config)
        : m_config(config), m_p(config->text.Data() + 1), m_end(config->text.Data() + config->text.Count() - 1) {}

    // The handlers leave `m_p` at a line feed, at the start of the next line or at the end. Lines
    // whose feed is still there are counted here; ParseValues counts those it consumes. Zeros in
    // the text are former carriage returns.
    void Parse() {
        while (m_p < m_end) {
            const char16_t ch = *m_p;
            if (ch == u'\n') {
                ++m_line;
                ++m_p;
            } else if (ch == u' ' || ch == 0) {
                ++m_p;
            } else if (ch == u';') {
                SkipLine();
            } else if (ch == u'[') {
                ParseSection();
            } else {
                ParseKey();
            }
        }
    }

private:
    // Each format must take the file name and then the line number.
    void Log(const char* format) { LogPrintfA(LOG_ERROR, format, m_config->fileName, m_line); }

    // To the line feed, which the line start handles.
    void SkipLine() {
        while (m_p < m_end && *m_p != u'\n')
            ++m_p;
    }

    void ParseSection() {
        char16_t* name = ++m_p;
        while (m_p < m_end && *m_p != u']' && *m_p != u'\n')
            ++m_p;
        // The current section is left as it was, so keys after a bad header go to the section
        // before it. The line feed is not consumed, so the main loop counts it.
        if (m_p == m_end || *m_p == u'\n') {
            Log("Config: bad section at %S:%d");
            return;
        }
        *m_p++ = 0;
        // The name is used exactly as written between the brackets, and the rest of the line is
        // ignored.
        m_section = ConfigFindOrAddSection(m_config, name);
        SkipLine();
    }

    void ParseKey() {
        char16_t* name = m_p;
        while (m_p < m_end && *m_p != u'=' && *m_p != u'\n')
            ++m_p;
        if (m_p == m_end || *m_p == u'\n') {
            Log("Config: bad key at %S:%d");
            return;
        }
        *m_p++ = 0;
        if (!m_section) {
            Log("Config: no section for key at %S:%d");
            SkipLine();
            return;
        }
        // The variable is added before its values are read, so a line with an unterminated quote
        // still leaves a variable, holding only the values completed before it.
        ParseValues(ConfigAddVar(ConfigFindOrAddKey(m_section, ConfigTrim(name)), m_line));
    }

    // Overwrites the character at `m_p`, so the caller must already have acted on it. Trimming
    // comes before unquoting, so blanks inside quotes survive.
    void EndValue(ConfigVar* var, char16_t* start) {
        *m_p = 0;
        char16_t* value = ConfigTrim(start);
        ConfigUnquote(value);
        var->values.Add(value);
    }

    // Commas and semicolons count only outside quotes: `a, "b,c" ; note` gives the two values a
    // and b,c. A doubled quote flips the state twice and so changes nothing. Nothing after the
    // equals sign gives one empty value.
    void ParseValues(ConfigVar* var) {
        char16_t* start = m_p;
        bool inQuote = false;
        for (; m_p < m_end; ++m_p) {
            const char16_t ch = *m_p;
            if (ch == u'"') {
                inQuote = !inQuote;
            } else if (ch == u'\n') {
                // The value's end overwrites the line feed: it is counted here.
                if (inQuote)
                    Log("Config: unterminated quote at %S:%d");
                else
                    EndValue(var, start);
                ++m_line;
                ++m_p;
                return;
            } else if (!inQuote && ch == u',') {
                EndValue(var, start);
                start = m_p + 1;
            } else if (!inQuote && ch == u';') {
                EndValue(var, start);
                // EndValue has turned the semicolon into a zero; the rest of the line is a
                // comment.
                ++m_p;
                SkipLine();
                return;
            }
        }
        // The last line may end without a line feed; `m_p` is then at the text's own terminator.
        EndValue(var, start);
    }

    Config* m_config;
    char16_t* m_p;
    char16_t* m_end;
    ConfigSection* m_section = nullptr;
    unsigned m_line = 1;
};

ConfigVar* ConfigFirstVar(const ConfigKey* key, unsigned* outLine) {
    ConfigVar* var = key && key->vars.Count() ? key->vars[0] : nullptr;
    if (outLine)
        *outLine = var ? var->line : 0;
    return var;
}

// A missing key gives an empty name, so a caller walking the keys does not keep the previous one.
// With a size of 0 the buffer is not touched.
ConfigKey* ConfigCopyName(ConfigKey* key, unsigned bufferChars, char16_t* buffer) {
    if (bufferChars)
        StrCopy(buffer, key ? key->name : u"", bufferChars);
    return key;
}

}  // namespace

// Copies the text into a buffer that the parser may alter, so the caller's text stays unchanged.
// Null text gives an empty configuration. The result is released with ConfigDestroy.
Config* ConfigCreate(const char16_t* fileName, const char16_t* text, unsigned chars) {
    Config* config = MemNew<Config>(MemCategoryGetServices());
    StrCopy(config->fileName, fileName ? fileName : u"", CONFIG_FILE_NAME_CHARS);
    const unsigned length = text ? (chars == STR_ALL ? StrLen(text) : chars) : 0;
    const bool hasMark = length && text[0] == UNICODE_BOM;
    // Room for the terminator and, if the text lacks one, a byte order mark: three characters
    // without a mark take five entries.
    config->text.SetCount(length + (hasMark ? 1 : 2));
    char16_t* out = config->text.Data();
    if (!hasMark)
        *out++ = UNICODE_BOM;
    // A carriage return becomes a zero, which ends the value in front of it at a CR LF line end.
    // Tabs become spaces even inside quotes.
    for (unsigned i = 0; i < length; ++i)
        out[i] = text[i] == u'\t' ? u' ' : text[i] == u'\r' ? char16_t{0} : text[i];
    out[length] = 0;
    ASSERTMSG(config->text[0] == UNICODE_BOM, "buffer[0] == UNICODE_BOM");
    CConfigParser(config).Parse();
    return config;
}

void ConfigDestroy(Config* config) { MemDelete(config); }

const char16_t* ConfigGetFileName(const Config* config) { return config ? config->fileName : u""; }

ConfigSection* ConfigGetSection(const Config* config, const char16_t* section) {
    return config && section ? config->sections.Find(section) : nullptr;
}

ConfigKey* ConfigGetFirstKey(const Config* config, const char16_t* section, unsigned bufferChars, char16_t* buffer) {
    const ConfigSection* found = ConfigGetSection(config, section);
    return ConfigCopyName(found ? found->order.Head() : nullptr, bufferChars, buffer);
}

ConfigKey* ConfigGetNextKey(const ConfigKey* key, unsigned bufferChars, char16_t* buffer) {
    return ConfigCopyName(key ? key->section->order.Next(key) : nullptr, bufferChars, buffer);
}

const char16_t* ConfigKeyGetName(const ConfigKey* key) { return key ? key->name : u""; }

ConfigVar* ConfigGetVar(const Config* config, const char16_t* section, const char16_t* key, unsigned* outLine) {
    return ConfigSectionGetVar(ConfigGetSection(config, section), key, outLine);
}

ConfigVar* ConfigSectionGetVar(const ConfigSection* section, const char16_t* key, unsigned* outLine) {
    return ConfigFirstVar(section && key ? section->keys.Find(key) : nullptr, outLine);
}

ConfigVar* ConfigKeyGetFirstVar(const ConfigKey* key, unsigned* outLine) { return ConfigFirstVar(key, outLine); }

// Steps through the lines that share one key and returns null after the last, with the line number
// set to 0.
ConfigVar* ConfigVarGetNext(const ConfigVar* var, unsigned* outLine) {
    ConfigVar* next = var && var->index + 1 < var->key->vars.Count() ? var->key->vars[var->index + 1] : nullptr;
    if (outLine)
        *outLine = next ? next->line : 0;
    return next;
}

unsigned ConfigVarGetLine(const ConfigVar* var) { return var ? var->line : 0; }

unsigned ConfigVarGetCount(const ConfigVar* var) { return var ? var->values.Count() : 0; }

// The default is returned as given, including null, when the variable is null or has too few
// values. A value that is present but empty is returned as an empty string.
const char16_t* ConfigVarGetString(const ConfigVar* var, unsigned index, const char16_t* defaultValue) {
    return var && index < var->values.Count() ? var->values[index] : defaultValue;
}

uint32_t ConfigVarGetUnsigned(const ConfigVar* var, unsigned index, uint32_t defaultValue) {
    const char16_t* value = ConfigVarGetString(var, index, nullptr);
    // Only a missing or empty value yields the default; other text goes to the conversion,
    // whatever it holds.
    if (!value || !value[0])
        return defaultValue;
    return StrToUnsigned(value, nullptr, 0);
}
