// Typed fields of the PvP records' XML, the record element convention and
// the error convention.

#include "Services/Pvp/PvpUtil.h"

#include "Core/Basics/Assert.h"
#include "Services/RapidXml/XBuilder.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsInetError/StsInetError.h"
#include "Services/TimeParse/TimeParse.h"

#include <cstring>

namespace {

// The position of a name is its bit: AutoBalance is 1u << 0, ConfirmReady 1u << 2 = 4,
// TournCommands 1u << 11. Moving or inserting a name changes the value of the flags after it, for
// the reader and the enumerator alike.
constexpr const char* s_flagNames[PVP_VARA_FLAGS] = {
    "AutoBalance",  "AutoRemove",   "ConfirmReady", "ForceRespawn", "LockCharacter", "LockTeam",
    "LockTemplate", "Progression",  "ReadyButton",  "SeasonVara",   "Spectators",    "TournCommands"};

// The name's length, measured once: the reader would measure it at every child.
unsigned PvpNameLength(const char* name, unsigned nameLength) {
    return (nameLength == STR_ALL && name) ? StrLen(name) : nameLength;
}

// The child's text when present and not empty.
const char* PvpChildText(const IXmlNode* node, const char* name, unsigned nameLength) {
    if (!node)
        return nullptr;
    unsigned length = 0;
    const char* text = node->ChildValue(name, PvpNameLength(name, nameLength), &length);
    // An empty element counts as absent, so callers treat both alike and fall back to their
    // default.
    return (text && length) ? text : nullptr;
}

const char* PvpAttrText(const IXmlNode* node, const char* name, unsigned nameLength) {
    if (!node)
        return nullptr;
    unsigned length = 0;
    const char* text = node->AttributeValue(name, PvpNameLength(name, nameLength), &length);
    return (text && length) ? text : nullptr;
}

bool PvpGuidFromText(Guid* guid, const char* text) {
    if (!text) {
        // Absent text is a success with a zero id; only text that is present but malformed makes
        // the caller fail.
        std::memset(guid, 0, sizeof *guid);
        return true;
    }
    return GuidFromStr(text, guid);
}

}  // namespace

// Start with *index at 0 and call until false: each success hands out one flag and steps the
// index. On false, flag and name keep their old values.
bool PvpVaraFlagEnum(unsigned* index, uint32_t* flag, const char** name) {
    ASSERT(index && flag && name);
    if (*index >= PVP_VARA_FLAGS)
        return false;
    *flag = 1u << *index;
    *name = s_flagNames[(*index)++];
    return true;
}

uint32_t PvpVaraFlagsRead(const IXmlNode* node) {
    uint32_t flags = 0;
    for (unsigned i = 0; node && i < PVP_VARA_FLAGS; ++i) {
        // Presence alone sets the bit and the text is not looked at, so a LockTeam element holding
        // "0" still sets 1u << 5.
        if (node->FindChild(s_flagNames[i], PvpNameLength(s_flagNames[i], STR_ALL)))
            flags |= 1u << i;
    }
    return flags;
}

bool XmlGetChildGuid(Guid* guid, const IXmlNode* node, const char* name, unsigned nameLength) {
    return PvpGuidFromText(guid, PvpChildText(node, name, nameLength));
}

bool XmlGetAttrGuid(Guid* guid, const IXmlNode* node, const char* name, unsigned nameLength) {
    return PvpGuidFromText(guid, PvpAttrText(node, name, nameLength));
}

uint32_t XmlGetChildDuration(const IXmlNode* node, const char* name, unsigned nameLength, uint32_t defaultValue) {
    uint32_t ms;
    // The result is ignored and ms has no initial value, so this relies on the parser storing one
    // for null or malformed text too.
    PvpDurationParse(&ms, PvpChildText(node, name, nameLength), defaultValue);
    return ms;
}

uint64_t XmlGetChildDuration64(const IXmlNode* node, const char* name, unsigned nameLength, uint64_t defaultValue) {
    uint64_t ms;
    PvpDurationParse64(&ms, PvpChildText(node, name, nameLength), defaultValue);
    return ms;
}

uint32_t XmlGetAttrDuration(const IXmlNode* node, const char* name, unsigned nameLength, uint32_t defaultValue) {
    const char* text = PvpAttrText(node, name, nameLength);
    if (!text)
        return defaultValue;
    uint32_t ms;
    // Unlike the child variant, the default stands only for an absent or empty attribute; text
    // that does not parse gives 0.
    return PvpDurationParse(&ms, text, 0) ? ms : 0;
}

double XmlGetChildDouble(const IXmlNode* node, const char* name, unsigned nameLength, double defaultValue) {
    const char* text = PvpChildText(node, name, nameLength);
    if (!text)
        return defaultValue;
    const char* end = text;
    const double value = StrToDouble(text, &end);
    // An end still at the start means that no number was read. Text after a number is not checked.
    return end == text ? defaultValue : value;
}

uint64_t XmlGetChildTime(const IXmlNode* node, const char* name, unsigned nameLength, uint64_t defaultValue) {
    const char* text = PvpChildText(node, name, nameLength);
    // The default covers absent text only; malformed text gives whatever the time parser returns
    // for it.
    return text ? TimeParseIso8601(text) : defaultValue;
}

int32_t XmlGetChildInt(const IXmlNode* node, const char* name, int32_t defaultValue) {
    const char* text = PvpChildText(node, name, STR_ALL);
    // Text without a number does not take the default either: the conversion's own result is
    // returned.
    return text ? StrToLong(text, nullptr, 10) : defaultValue;
}

const char* XmlGetChildText(const IXmlNode* node, const char* name) { return PvpChildText(node, name, STR_ALL); }

// Pass the same name here and to XmlChildIterNext, and stop at null; both accept null, so a
// missing parent simply gives an empty loop.
const IXmlNode* XmlChildIterFirst(const IXmlNode* node, const char* name) {
    return node ? node->FindChild(name, PvpNameLength(name, STR_ALL)) : nullptr;
}

const IXmlNode* XmlChildIterNext(const IXmlNode* child, const char* name) {
    return child ? child->NextSibling(name, PvpNameLength(name, STR_ALL)) : nullptr;
}

// Accepts either the record's parent or the record itself. With no child of that name the node is
// taken as the record, so a wrong element is not reported here: its fields just read as absent.
const IXmlNode* PvpRecordElement(const IXmlNode* node, const char* name) {
    if (!node)
        return nullptr;
    const IXmlNode* child = node->FindChild(name, PvpNameLength(name, STR_ALL));
    return child ? child : node;
}

void XmlWriteDuration(CXBuilderBase* writer, const char* name, uint32_t ms) {
    char text[PVP_DURATION_CHARS];
    PvpDurationFormat(text, PVP_DURATION_CHARS, ms);
    writer->Element(name, text);
}

void XmlWriteDuration64(CXBuilderBase* writer, const char* name, uint64_t ms) {
    char text[PVP_DURATION64_CHARS];
    PvpDurationFormat64(text, PVP_DURATION64_CHARS, ms);
    writer->Element(name, text);
}

void XmlWriteDouble(CXBuilderBase* writer, const char* name, double value) {
    char text[64];
    // %g keeps six significant digits: 1234567 is written as 1.23457e+06, so a value may not read
    // back exactly.
    StrPrintf(text, sizeof text, "%g", value);
    writer->Element(name, text);
}

// Returns false in every case, so that a reader can record the error and fail in one return
// statement.
bool PvpRecordFail(uint32_t module, uint32_t line, const char* message) {
    StsErrorSetLast(StsError(4, module, line, message), nullptr);
    return false;
}
