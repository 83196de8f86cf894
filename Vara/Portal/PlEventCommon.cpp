// Readers and delivery shared by the portal packers.
#include "Vara/Portal/PlEventInt.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/PortalConst.h"

namespace PlPack {

namespace {

// Turns portal XML into pieces of records and sends finished records on as packed bytes. The
// readers place converted text and rule structures on the temp heap, so a record can point at them
// until it is packed. App data entries instead keep the pointers the XML element returns. Deliver
// finds the definition for the record's kind, packs the record into the caller's buffer and calls
// the sink only if that worked.
constexpr PhFlagName s_roleFlags[] = {{0x1, "Admin"},    {0x2, "Applied"},    {0x4, "Design"}, {0x8, "Invited"},
                                      {0x10, "Join"},    {0x20, "Listen"},    {0x40, "PeerAdmin"}, {0x80, "Talk"}};
constexpr unsigned MAX_BYTE = 255;

}  // namespace

// maxChars leaves out the terminator, and the full size is allocated however short the text is. A
// limit of 119 takes 120 units, or 240 bytes, which matches the 120 given for the group name in
// its message definition. Null text gives an empty string.
const char16_t* Wide(CTempHeap* heap, const char* utf8, unsigned maxChars) {
    auto* out = static_cast<char16_t*>(heap->AllocAligned((maxChars + 1) * sizeof(char16_t), 8));
    StrConvertUtf8ToWide(out, utf8 ? utf8 : "", maxChars + 1);
    return out;
}

const char16_t* WideChild(CTempHeap* heap, const IXmlNode* element, const char* child, unsigned maxChars) {
    return Wide(heap, XmlChildText(element, child, ""), maxChars);
}

// Cuts the text to maxBytes and allocates only what is kept. With a limit of 45, a 60-byte name is
// cut to 45 bytes in a 46-byte block, the size the rules definitions allow.
const char* Narrow(CTempHeap* heap, const char* text, unsigned maxBytes) {
    if (!text)
        text = "";
    unsigned length = StrLen(text);
    if (length > maxBytes)
        length = maxBytes;
    auto* out = static_cast<char*>(heap->Alloc(length + 1));
    StrCopy(out, text, length + 1);
    return out;
}

// "vl2cn" gives an empty subscope, "vl2cn.abc" gives "abc", and "vl2cnx" is refused. The subscope
// points into the scope text, and it is left unset when the result is false.
bool IsGameScope(const char* scope, const char** subScope) {
    constexpr unsigned GAME_CHARS = sizeof "vl2cn" - 1;
    if (!scope || StrCmp(scope, "vl2cn", GAME_CHARS) != 0)
        return false;
    if (scope[GAME_CHARS] == 0) {
        *subScope = "";
        return true;
    }
    if (scope[GAME_CHARS] != '.')
        return false;
    *subScope = scope + GAME_CHARS + 1;
    return true;
}

// The first acceptable entry in document order wins, so with allowUnscoped an entry without a
// scope can hide a scoped one that comes later.
const IXmlNode* FindAppData(const IXmlNode* appData, const char* key, bool allowUnscoped) {
    for (const IXmlNode* entry : XmlChildRange(appData, key)) {
        const char* scope = entry->AttributeValue("scope");
        if (!scope) {
            if (allowUnscoped)
                return entry;
            continue;
        }
        for (const char* space : {"vl2cn", "grp"}) {
            const unsigned length = StrLen(space);
            // The character after the prefix must end the scope or be a dot, so "grp.a" matches
            // and "grpx" does not.
            if (StrCmp(scope, space, length) == 0 && (scope[length] == 0 || scope[length] == '.'))
                return entry;
        }
    }
    return nullptr;
}

// Nothing is copied, so the XML must stay alive until the entry has been packed. On false, out is
// untouched.
bool MakeAppDataEntry(CTempHeap* heap, const IXmlNode* element, PlAppDataEntry* out) {
    const char* subScope = nullptr;
    if (!IsGameScope(element->AttributeValue("scope"), &subScope))
        return false;
    out->msgId = 0;
    out->key = element->Name();
    out->subScope = subScope;
    out->value = element->Value();
    (void)heap;
    return true;
}

// Walks the roles twice, first to size the array and then to fill it. Missing numbers are read as
// 0.
const PlRules* ReadRules(CTempHeap* heap, const IXmlNode* rulesElement) {
    auto* rules = NewZeroed<PlRules>(heap);
    rules->name = Narrow(heap, XmlChildText(rulesElement, "Name", ""), 45);
    rules->maxFullMembers = XmlChildUnsigned(rulesElement, "MaxFullMembers", 0);
    rules->maxProspects = XmlChildUnsigned(rulesElement, "MaxProspects", 0);
    rules->minMembers = XmlChildUnsigned(rulesElement, "MinMembers", 0);
    const XmlChildRange roleElements(XmlChild(rulesElement, "Roles"), "Role");
    unsigned count = 0;
    for (const IXmlNode* role : roleElements) {
        (void)role;
        ++count;
    }
    auto* roles = NewZeroed<PlRulesRole>(heap, count);
    unsigned kept = 0;
    for (const IXmlNode* role : roleElements) {
        const uint32_t rank = XmlChildUnsigned(role, "Rank", 0);
        // The rank is stored in one byte, where 300 would turn into 44.
        if (!DATA_CHECK_OK(rank <= MAX_BYTE, "portal rules: role rank %u above 255 dropped", rank))
            continue;
        if (!DATA_CHECK_OK(kept < MAX_BYTE, "portal rules: roles past 255 dropped"))
            break;
        PlRulesRole& out = roles[kept++];
        out.name = Narrow(heap, XmlChildText(role, "Name", ""), 45);
        out.rank = static_cast<uint8_t>(rank);
        out.flags = static_cast<uint16_t>(
            PhReadFlags(XmlChild(role, "Flags"), s_roleFlags, sizeof s_roleFlags / sizeof s_roleFlags[0]));
    }
    // Only the kept roles are counted. Ranks 1, 300 and 2 allocate three slots but give a count of
    // 2, so the unused last slot is not packed.
    rules->roleCount = static_cast<uint8_t>(kept);
    rules->roles = roles;
    return rules;
}

// arg is passed to the sink unpacked, beside the packed record. The packers reuse one msgBuffer
// for record after record, so a sink should use the bytes before it returns.
bool Deliver(uint32_t kind, const void* record, uint32_t recordBytes, TArray<uint8_t>* msgBuffer, PlEventSink sink,
             void* user, const void* arg, uint32_t argBytes) {
    uint32_t count = 0;
    const uint8_t* bytes = MsgPackToBuffer(msgBuffer, PlEventGetDef(kind), recordBytes, record, &count);
    if (!DATA_CHECK_OK(bytes, "portal record %u does not pack: dropped", kind))
        return false;
    sink(user, kind, arg, argBytes, bytes, count);
    return true;
}

}  // namespace PlPack
