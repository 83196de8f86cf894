// The vendor's game-settings file: the typed options, the XML text that
// carries them and its reading back.

#include "Vara/GraphicSettings/GsGfe.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"

namespace {

constexpr char SDK_VERSION[] = "2.1.18431650.0";
// Indexed by Kind, so the order must match the enum's: KIND_FLOAT is 2 and picks "Float".
// ReadOption compares against these same words when the file comes back.
constexpr const char* KIND_NAMES[] = {"Enum", "Integer", "Float", "Bool"};
// Bigger files are not settings files.
constexpr uint64_t FILE_BYTES_MAX = 1u << 20;

// The limit includes the terminating zero, so a name may have at most 31 characters.
void CopyName(char (&out)[GFE_NAME_CHARS], const char* name) {
    ASSERTMSG(StrLen(name) < GFE_NAME_CHARS, "name fits");
    StrCopy(out, name, GFE_NAME_CHARS);
}

// With a range of 0.5 to 2, a value of 0.2 gives 0.5 and 3 gives 2. The first test is written as a
// negated comparison because every comparison with a NaN is false.
float ClampFloat(float value, float low, float high) {
    // A NaN from the file is no value: the low end stands for it.
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

// "%g" keeps six significant digits and drops trailing zeros: 1.0f becomes "1" and 2.2f becomes
// "2.2". A value read back can therefore differ slightly from the one written.
void FormatFloat(float value, char (&out)[32]) { snprintf(out, sizeof out, "%g", static_cast<double>(value)); }

}  // namespace

// Folder "/data" and executable "game" give "/data/GFXSettings.game.xml". An empty folder gets no
// slash, which leaves a relative name instead of one in the root directory.
void GfeMakePath(const char16_t* folder, const char16_t* executable, TString<char16_t>* out) {
    out->Assign(folder);
    if (!out->IsEmpty() && out->Str()[out->Length() - 1] != u'/')
        out->AppendChar(u'/');
    out->Append(u"GFXSettings.");
    out->Append(executable);
    out->Append(u".xml");
}

void CGfeSettings::SetPath(const char16_t* path) { m_path.Assign(path); }

// Searches all kinds at once, since Add lets a name exist only once whatever its kind. The pointer
// leads into m_options and holds only until the next Add, which may move the array.
const CGfeSettings::Option* CGfeSettings::Find(const char* name) const {
    for (const Option& option : m_options) {
        if (StrCmp(option.name, name) == 0)
            return &option;
    }
    return nullptr;
}

// Reuses the const search. Casting the const away is allowed because this overload runs only on a
// non-const object.
CGfeSettings::Option* CGfeSettings::Find(const char* name) {
    return const_cast<Option*>(static_cast<const CGfeSettings*>(this)->Find(name));
}

// Appends an option with its name and kind set and leaves the rest to the caller. A name already
// taken under the same kind trips the assert with the caller's text; one taken under another kind
// passes it. Either way the first registration stays and null comes back, so callers test the
// result.
CGfeSettings::Option* CGfeSettings::Add(const char* name, Kind kind, const char* duplicateText) {
    const Option* existing = Find(name);
    ASSERTMSG(!existing || existing->kind != kind, duplicateText);
    if (existing)
        return nullptr;
    // Starts from zeros, so fields that belong to other kinds and unused enum slots have defined
    // contents.
    Option option = {};
    CopyName(option.name, name);
    option.kind = kind;
    m_options.Add(option);
    // A new option makes the object differ from the file even if no setter is called afterwards.
    m_dirty = true;
    // Points at the stored copy, not the local one, so the caller's writes reach the array. It
    // must be used before another option is added.
    return &m_options[m_options.Count() - 1];
}

// Takes the current setting as its stored number and keeps it as an index into the copied list.
// The names and numbers are copied, so the caller's array need not outlive the call.
void CGfeSettings::RegisterEnum(const char* name, const GfeEnumValue* values, uint32_t count, uint32_t current) {
    ASSERT(count <= GFE_ENUM_VALUES_MAX);
    Option* option = Add(name, KIND_ENUM, "!m_enumOptions.Contains(name)");
    if (!option)
        return;
    option->valueCount = count < GFE_ENUM_VALUES_MAX ? count : GFE_ENUM_VALUES_MAX;
    // The count itself serves as "not found yet", being one past the last valid index. For values
    // 2, 1, 0 and a current value of 0, the index starts at 3 and the loop sets it to 2. If a
    // number occurs twice, the first entry wins.
    option->index = option->valueCount;
    for (uint32_t i = 0; i < option->valueCount; ++i) {
        CopyName(option->valueNames[i], values[i].name);
        option->values[i] = values[i].value;
        if (values[i].value == current && option->index == option->valueCount)
            option->index = i;
    }
    // The index is still the count when the current value is not in the list. It then falls back
    // to 0, so that GetEnum and BuildText, which index the arrays without a check, stay within
    // them.
    ASSERTMSG(option->index < option->valueCount, "option.index < option.values.Count()");
    if (option->index >= option->valueCount)
        option->index = 0;
}

// The starting value is stored as given, so the caller must pass one within the range. Later
// values from SetInteger or the file are clamped.
void CGfeSettings::RegisterInteger(const char* name, int32_t minimum, int32_t maximum, int32_t value) {
    Option* option = Add(name, KIND_INTEGER, "!m_intOptions.Contains(name)");
    if (!option)
        return;
    option->intMin = minimum;
    option->intMax = maximum;
    option->intValue = value;
}

// The starting value is clamped here too, so a stored float lies within its range from the
// beginning.
void CGfeSettings::RegisterFloat(const char* name, float minimum, float maximum, float value) {
    Option* option = Add(name, KIND_FLOAT, "!m_floatOptions.Contains(name)");
    if (!option)
        return;
    option->floatMin = minimum;
    option->floatMax = maximum;
    option->floatValue = ClampFloat(value, minimum, maximum);
}

// Bools share intValue with integers, held as 0 or 1.
void CGfeSettings::RegisterBool(const char* name, bool value) {
    Option* option = Add(name, KIND_BOOL, "!m_boolOptions.Contains(name)");
    if (option)
        option->intValue = value;
}

// Expects the stored number, not the position in the list: with the values 2, 1, 0, passing 0
// selects index 2. An unknown number is logged and asserted, and the earlier choice and the dirty
// mark stay as they were.
void CGfeSettings::SetEnum(const char* name, uint32_t value) {
    Option* option = Find(name);
    ASSERTMSG(option && option->kind == KIND_ENUM, "Setting unregistered enum option");
    if (!option || option->kind != KIND_ENUM)
        return;
    for (uint32_t i = 0; i < option->valueCount; ++i) {
        if (option->values[i] == value) {
            option->index = i;
            m_dirty = true;
            return;
        }
    }
    LogPrintfA(LOG_ERROR, "Setting unregistered enum value: Enum=%s, value=%u", name, value);
    ASSERTMSG(false, "Setting unregistered enum value");
}

void CGfeSettings::SetInteger(const char* name, int32_t value) {
    Option* option = Find(name);
    ASSERTMSG(option && option->kind == KIND_INTEGER, "Setting unregistered integer option");
    if (!option || option->kind != KIND_INTEGER)
        return;
    // Values outside the range are moved to the nearer end rather than refused: with a range of 1
    // to 10, 25 is stored as 10.
    option->intValue = value < option->intMin ? option->intMin : value > option->intMax ? option->intMax : value;
    m_dirty = true;
}

void CGfeSettings::SetFloat(const char* name, float value) {
    Option* option = Find(name);
    ASSERTMSG(option && option->kind == KIND_FLOAT, "Setting unregistered float option");
    if (!option || option->kind != KIND_FLOAT)
        return;
    option->floatValue = ClampFloat(value, option->floatMin, option->floatMax);
    m_dirty = true;
}

void CGfeSettings::SetBool(const char* name, bool value) {
    Option* option = Find(name);
    ASSERTMSG(option && option->kind == KIND_BOOL, "Setting unregistered bool option");
    if (!option || option->kind != KIND_BOOL)
        return;
    option->intValue = value;
    m_dirty = true;
}

// The rate is not checked against any range, and the object is marked dirty even when the rate is
// unchanged.
void CGfeSettings::SetRefreshRate(uint32_t rate) {
    m_refresh = rate;
    m_dirty = true;
}

void CGfeSettings::SetResolution(uint32_t width, uint32_t height) {
    m_width = width;
    m_height = height;
    m_dirty = true;
}

// Turns the index back into the stored number. On failure the output is left untouched, as in the
// other typed getters, so a caller can preload it with a default.
bool CGfeSettings::GetEnum(const char* name, uint32_t* value) const {
    const Option* option = Find(name);
    if (!option || option->kind != KIND_ENUM)
        return false;
    *value = option->values[option->index];
    return true;
}

bool CGfeSettings::GetInteger(const char* name, int32_t* value) const {
    const Option* option = Find(name);
    if (!option || option->kind != KIND_INTEGER)
        return false;
    *value = option->intValue;
    return true;
}

bool CGfeSettings::GetFloat(const char* name, float* value) const {
    const Option* option = Find(name);
    if (!option || option->kind != KIND_FLOAT)
        return false;
    *value = option->floatValue;
    return true;
}

bool CGfeSettings::GetBool(const char* name, bool* value) const {
    const Option* option = Find(name);
    if (!option || option->kind != KIND_BOOL)
        return false;
    *value = option->intValue != 0;
    return true;
}

void CGfeSettings::GetResolution(uint32_t* width, uint32_t* height) const {
    *width = m_width;
    *height = m_height;
}

// ---- The file's text ------------------------------------------------------------------------------

void CGfeSettings::BuildText(TArray<uint8_t>* out) const {
    // Drops what the caller's array held, so the result is this document alone.
    out->SetCount(0);
    CXBuilderArray xml(out);
    xml.Declaration("1.0", "UTF-8");
    xml.BeginElement("GSA_SDK");
    xml.Attribute("Version", SDK_VERSION);
    xml.BeginElement("APPLICATION");
    // Pairs each element name with a reference to its string, so the loop below writes six alike
    // elements without copying the texts.
    const struct {
        const char* element;
        const TString<char>& value;
    } application[] = {
        {"DISPLAYNAME", m_application.displayName}, {"VERSIONNAME", m_application.versionName},
        {"INSTALLPATH", m_application.installPath}, {"CONFIGPATH", m_application.configPath},
        {"EXECUTABLE", m_application.executable},   {"EXECCMD", m_application.execCmd},
    };
    for (const auto& item : application) {
        xml.BeginElement(item.element);
        xml.Attribute("Value", item.value.Str());
        xml.EndElement();
    }
    xml.EndElement();
    xml.BeginElement("GAMESETTINGS");
    xml.BeginElement("RESOLUTION");
    xml.AttributeInt("Width", static_cast<int>(m_width));
    xml.AttributeInt("Height", static_cast<int>(m_height));
    xml.AttributeInt("RefreshRate", static_cast<int>(m_refresh));
    xml.EndElement();
    // One pass per kind groups the options in the file: enums first, then integers, floats and
    // bools. Registration order holds only within a kind, so enum A, bool B, enum C are written as
    // A, C, B.
    for (const Kind kind : {KIND_ENUM, KIND_INTEGER, KIND_FLOAT, KIND_BOOL}) {
        for (const Option& option : m_options) {
            if (option.kind != kind)
                continue;
            xml.BeginElement("OPTION");
            xml.Attribute("Name", option.name);
            xml.Attribute("Registered", "True");
            xml.Attribute("Type", KIND_NAMES[kind]);
            // One buffer serves a float's value, minimum and maximum in turn, so each text must go
            // to the writer before the next is formatted.
            char number[32];
            switch (kind) {
                case KIND_ENUM:
                    // The file carries the choice's name, not its number or index. ReadOption
                    // looks up the same name.
                    xml.Attribute("Value", option.valueNames[option.index]);
                    // Lists every permitted name as a child element, the current one included.
                    for (uint32_t i = 0; i < option.valueCount; ++i) {
                        xml.BeginElement("ENUM");
                        xml.Attribute("EnumValue", option.valueNames[i]);
                        xml.EndElement();
                    }
                    break;
                case KIND_INTEGER:
                    xml.AttributeInt("Value", option.intValue);
                    xml.BeginElement("RANGE");
                    xml.AttributeInt("MinValue", option.intMin);
                    xml.AttributeInt("MaxValue", option.intMax);
                    xml.AttributeInt("NumSteps", 0);
                    xml.EndElement();
                    break;
                case KIND_FLOAT:
                    FormatFloat(option.floatValue, number);
                    xml.Attribute("Value", number);
                    xml.BeginElement("RANGE");
                    FormatFloat(option.floatMin, number);
                    xml.Attribute("MinValue", number);
                    FormatFloat(option.floatMax, number);
                    xml.Attribute("MaxValue", number);
                    xml.AttributeInt("NumSteps", 0);
                    xml.EndElement();
                    break;
                case KIND_BOOL: xml.Attribute("Value", option.intValue ? "true" : "false"); break;
            }
            xml.EndElement();
        }
    }
    // Closes GAMESETTINGS, and the next call closes GSA_SDK. Both must come before Finish.
    xml.EndElement();
    xml.EndElement();
    xml.Finish();
    // The file holds the text without the writer's terminating zero.
    if (out->Count() && (*out)[out->Count() - 1] == 0)
        out->SetCount(out->Count() - 1);
}

// Applies one file entry only if the name is registered with the kind the file states; otherwise
// the entry is ignored. The dirty mark is left alone, since ReadText settles it once for the whole
// file.
void CGfeSettings::ReadOption(const char* type, const char* name, const char* value) {
    Option* option = Find(name);
    if (StrCmp(type, "Integer") == 0) {
        if (option && option->kind == KIND_INTEGER) {
            // Base 0 also accepts prefixes: "0x10" is 16 and "010" is 8. Text without a number
            // gives 0. The result stays a long until it has been compared with both limits, so
            // narrowing it cannot change the value.
            const long parsed = strtol(value, nullptr, 0);
            option->intValue = parsed < option->intMin ? option->intMin
                               : parsed > option->intMax ? option->intMax
                                                         : static_cast<int32_t>(parsed);
        }
    } else if (StrCmp(type, "Float") == 0) {
        if (option && option->kind == KIND_FLOAT)
            option->floatValue = ClampFloat(strtof(value, nullptr), option->floatMin, option->floatMax);
    } else if (StrCmp(type, "Bool") == 0) {
        // Only "true", the word BuildText writes, turns the option on; any other text, such as
        // "1", turns it off.
        if (option && option->kind == KIND_BOOL)
            option->intValue = StrCmp(value, "true") == 0;
    } else if (StrCmp(type, "Enum") == 0) {
        if (option && option->kind == KIND_ENUM) {
            // A name that is not in the list leaves the current choice in place.
            for (uint32_t i = 0; i < option->valueCount; ++i) {
                if (StrCmp(option->valueNames[i], value) == 0)
                    option->index = i;
            }
        }
    } else {
        // An unknown type is not an error for the file: the remaining options are still read.
        LogPrintfA(LOG_DEBUG, "Invalid GFE option type: %s", type);
    }
}

// Fails only when the text does not parse or GAMESETTINGS is missing, and both are decided before
// any value changes. After that, entries are applied one by one and unusable ones are skipped.
bool CGfeSettings::ReadText(char* text) {
    XParser parser(XML_PARSER_STATIC_BYTES, XML_PARSER_DYNAMIC_BYTES);
    const IXmlNode* root = parser.Parse(text);
    if (!root) {
        LogPrintfA(LOG_ERROR, "Failed to parse GFE XML: %s", parser.ErrorText());
        return false;
    }
    // Looks directly below the root element, whose own name and version are not checked.
    const IXmlNode* settings = root->FindChild("GAMESETTINGS");
    if (!settings) {
        LogPrintfA(LOG_ERROR, "GFE XML missing GAMESETTINGS element.");
        return false;
    }
    if (const IXmlNode* resolution = settings->FindChild("RESOLUTION")) {
        // The current value is passed as the default, so a missing attribute changes nothing. The
        // numbers are taken without a range check, and a negative one becomes a very large
        // unsigned value that the caller has to sort out.
        m_width = static_cast<uint32_t>(resolution->AttributeInt("Width", static_cast<int32_t>(m_width)));
        m_height = static_cast<uint32_t>(resolution->AttributeInt("Height", static_cast<int32_t>(m_height)));
        m_refresh = static_cast<uint32_t>(resolution->AttributeInt("RefreshRate", static_cast<int32_t>(m_refresh)));
    }
    for (const IXmlNode* option : XmlChildRange(settings, "OPTION")) {
        const char* type = option->AttributeValue("Type");
        const char* name = option->AttributeValue("Name");
        const char* value = option->AttributeValue("Value");
        if (type && name && value)
            ReadOption(type, name, value);
    }
    // The values now come from the file, so there is nothing to write until the next setter or
    // registration.
    m_dirty = false;
    return true;
}

bool CGfeSettings::Read() {
    const CFd fd = m_path.IsEmpty() ? CFd() : FileOpenForRead(m_path.Str());
    if (!fd) {
        LogPrintfA(LOG_ERROR, "Failed to open GFE XML: %u", static_cast<unsigned>(errno));
        return false;
    }
    TArray<char> text;
    char block[4096];
    for (;;) {
        const ptrdiff_t got = FdRead(fd.Get(), block, sizeof block);
        // The error test comes first, so a negative count is never converted to unsigned. A file
        // of exactly 1,048,576 bytes is accepted; one more byte fails with EFBIG.
        if (got < 0 || text.Count() + static_cast<uint64_t>(got) > FILE_BYTES_MAX) {
            LogPrintfA(LOG_ERROR, "Failed to open GFE XML: %u", static_cast<unsigned>(got < 0 ? errno : EFBIG));
            return false;
        }
        if (got == 0)
            break;
        for (ptrdiff_t i = 0; i < got; ++i)
            text.Add(block[i]);
    }
    // ReadText needs zero-terminated text, and the bytes from the file bring no terminator.
    text.Add(0);
    return ReadText(text.Data());
}

// Writes whether or not the object is dirty; testing that is up to the caller. A failure keeps the
// dirty mark, so the values still count as unsaved.
bool CGfeSettings::Write() {
    TArray<uint8_t> text;
    BuildText(&text);
    const CFd fd = m_path.IsEmpty() ? CFd() : FileCreatePrivate(m_path.Str());
    if (!fd || !FdWriteAll(fd.Get(), text.Data(), text.Count())) {
        LogPrintfA(LOG_ERROR, "Failed to write GFE XML: %u", static_cast<unsigned>(errno));
        return false;
    }
    m_dirty = false;
    return true;
}
