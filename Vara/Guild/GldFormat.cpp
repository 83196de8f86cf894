// Guild app data keys and history lists: from the portal's XML to the packed
// records the guild code stores, and back out of them.
#include "Vara/Guild/GldFormat.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/Portal/PlEvent.h"
#include "Vara/Portal/PortalConst.h"

namespace Guild {

namespace {

// Scopes are compared against this code as a prefix: "vl2cn" alone is shard 0, "vl2cn.12" is shard
// 12.
constexpr char GAME_CODE[] = "vl2cn";
// The terminator is not counted, so the length is 5 and points at what follows the code in a
// scope.
constexpr unsigned GAME_CODE_LENGTH = sizeof GAME_CODE - 1;
// The largest value that the 16-bit shard and count fields of the packed records can hold.
constexpr uint32_t MAX_WORD = 0xFFFF;

// Each row holds the key, its name, the kind of index suffix it takes and its flags. Names stand
// here without the leading '_' and without the index, because the lookup strips both first. Rows
// are in key order, row n holding key n. A name may contain underscores as long as its last part
// does not itself read as an index: "guild_hall2" stays whole because "hall2" is not a number.
constexpr KeyDef s_keys[APP_DATA_KEYS] = {
    {0, "build_id", KEY_INDEX_TYPE_NONE, 12},
    {1, "tech_inventory", KEY_INDEX_TYPE_INT, 14},
    {2, "guild_hubs_guid", KEY_INDEX_TYPE_INT, 12},
    {3, "escrow_totals", KEY_INDEX_TYPE_RANGE, 12},
    {4, "prg_value_pub", KEY_INDEX_TYPE_INT, 12},
    {5, "upgrade_level", KEY_INDEX_TYPE_INT, 14},
    {6, "emblem", KEY_INDEX_TYPE_NONE, 12},
    {7, "motd", KEY_INDEX_TYPE_NONE, 12},
    {8, "tag", KEY_INDEX_TYPE_NONE, 13},
    {9, "merge_state", KEY_INDEX_TYPE_NONE, 12},
    {10, "guild_hall2", KEY_INDEX_TYPE_NONE, 12},
    {11, "guild_hall_exp", KEY_INDEX_TYPE_NONE, 12},
    {12, "upgrade_fuel", KEY_INDEX_TYPE_NONE, 12},
    {13, "upgrade_fuel_spent", KEY_INDEX_TYPE_NONE, 12},
    {14, "daily_logins", KEY_INDEX_TYPE_NONE, 14},
    {15, "inf_available", KEY_INDEX_TYPE_NONE, 14},
    {16, "inf_events", KEY_INDEX_TYPE_NONE, 14},
    {17, "inf_spent", KEY_INDEX_TYPE_NONE, 14},
    {18, "accumulatingCurrency", KEY_INDEX_TYPE_INT, 12},
    {19, "ghg", KEY_INDEX_TYPE_INT, 12},
    {20, "et", KEY_INDEX_TYPE_RANGE, 12},
    {21, "mission_slot_cooldown", KEY_INDEX_TYPE_INT, 12},
    {22, "mission", KEY_INDEX_TYPE_INT, 14},
    {23, "mission_prog", KEY_INDEX_TYPE_INT, 14},
    {24, "mission_reward", KEY_INDEX_TYPE_INT, 14},
    {25, "ti", KEY_INDEX_TYPE_INT, 14},
    {26, "ul", KEY_INDEX_TYPE_INT, 14},
    {27, "prg_day_pub", KEY_INDEX_TYPE_NONE, 12},
    {28, "prg_mission_pub", KEY_INDEX_TYPE_NONE, 12},
    // The same name as key 27: a lookup by name always finds 27.
    {29, "prg_day_pub", KEY_INDEX_TYPE_NONE, 12},
    {30, "pv", KEY_INDEX_TYPE_INT, 12},
    {31, "collection_item", KEY_INDEX_TYPE_RANGE, 14},
};

constexpr KeyDef s_roleKeys[ROLE_APP_DATA_KEYS] = {
    {ROLE_APP_DATA_KEY_ICON, "icon", KEY_INDEX_TYPE_NONE, 12},
    {ROLE_APP_DATA_KEY_PERMISSIONS, "permissions", KEY_INDEX_TYPE_NONE, 12},
};

// Each row holds the list id, tag name, flags and event limit. The id must equal the row number,
// since GldPackEventListKey indexes the table by id while FindList searches it by name.
constexpr HistoryListDef s_lists[GUILD_HISTORY_LIST_TYPES] = {
    {0, "inf_combined", 1, 100}, {1, "influence", 1, 100}, {2, "motd", 0, 25}, {3, "mission", 1, 50},
    {4, "roster", 2, 100},       {5, "upgrades", 1, 50},   {6, "escrow", 1, 100},
};

// ---- Record layouts of the message framework ----

#pragma pack(push, 1)
struct EntryHead {
    // Doubles as the message id: each entry definition starts with MsgId of its type, and the
    // packed bytes begin with this number, which is how the unpacker picks the definition.
    uint16_t type;
    uint32_t changeValue;
    uint8_t key;
    uint16_t shard;
    // Borrowed, not owned: when packing it points at the caller's text, which must live until the
    // pack call returns.
    const char* value;
};
// The index follows the head without padding, so the members must keep the order of
// s_entryGuidDef. The same holds for the other layouts and their definitions.
struct EntryGuid {
    EntryHead head;
    Guid index;
};
struct EntryInt {
    EntryHead head;
    uint32_t index;
};
// For a name such as "escrow_totals_1-25", first is 1 and second is 25.
struct EntryRange {
    EntryHead head;
    uint32_t first;
    uint32_t second;
};
struct PackedEvent {
    // The moment of the event in seconds, already converted from the portal's age.
    uint32_t time;
    // 0 when the portal's event has no changeId.
    uint32_t changeId;
    const char* text;
};
// The fields must match s_listDef in order and width. The array field at the end of that
// definition covers two members here, the count and the pointer, so they have to stay next to each
// other.
struct PackedList {
    uint16_t msgId;
    uint8_t listId;
    uint16_t shard;
    uint8_t replace;
    uint16_t count;
    const PackedEvent* events;
};
#pragma pack(pop)

// Used both in s_listDef and in PackedList::msgId, so that record and definition carry the same
// id. It must fit in 16 bits.
constexpr uint32_t HISTORY_LIST_DEF_ID = 0xFFFF;

constinit MsgFieldDef s_entryGuidDef[] = {MsgId(APP_DATA_ENTRY_GUID), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                          MsgField(MP_WORD), MsgField(MP_CSTRING, APP_DATA_ENTRY_VALUE_MAX_LENGTH),
                                          MsgField(MP_BYTE16), MsgEnd()};
constinit MsgFieldDef s_entryPlainDef[] = {MsgId(APP_DATA_ENTRY_PLAIN), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                           MsgField(MP_WORD), MsgField(MP_CSTRING, APP_DATA_ENTRY_VALUE_MAX_LENGTH),
                                           MsgEnd()};
constinit MsgFieldDef s_entryIntDef[] = {MsgId(APP_DATA_ENTRY_INT), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                         MsgField(MP_WORD), MsgField(MP_CSTRING, APP_DATA_ENTRY_VALUE_MAX_LENGTH),
                                         MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_entryRangeDef[] = {MsgId(APP_DATA_ENTRY_RANGE), MsgField(MP_DWORD), MsgField(MP_BYTE),
                                           MsgField(MP_WORD), MsgField(MP_CSTRING, APP_DATA_ENTRY_VALUE_MAX_LENGTH),
                                           MsgField(MP_DWORD), MsgField(MP_DWORD), MsgEnd()};
constinit MsgFieldDef s_eventDef[] = {MsgField(MP_DWORD), MsgField(MP_DWORD),
                                      MsgField(MP_CSTRING, HISTORY_EVENT_TEXT_MAX), MsgEnd()};
constinit MsgFieldDef s_listDef[] = {MsgId(HISTORY_LIST_DEF_ID),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_WORD),
                                     MsgField(MP_BYTE),
                                     MsgField(MP_ARRAY_VAR_LARGE, HISTORY_EVENTS_PACKED_MAX, s_eventDef),
                                     MsgEnd()};

// Indexed by entry type, like s_entryBytes, so both tables must follow the order of the type
// enumeration. A type has to be checked against APP_DATA_ENTRY_TYPES before it is used as an
// index.
MsgFieldDef* const s_entryDefs[APP_DATA_ENTRY_TYPES] = {s_entryGuidDef, s_entryPlainDef, s_entryIntDef,
                                                        s_entryRangeDef};
// The size handed to the packer along with the definition. With 8-byte pointers the packed head
// takes 2 + 4 + 1 + 2 + 8 = 17 bytes, an int entry 21 and a range entry 25.
constexpr uint32_t s_entryBytes[APP_DATA_ENTRY_TYPES] = {sizeof(EntryGuid), sizeof(EntryHead), sizeof(EntryInt),
                                                         sizeof(EntryRange)};

// Bytes of a packed list's head and of an event's fixed fields and string
// length, counted generously; the framework's record limit.
constexpr uint32_t PACKED_LIST_HEAD_BYTES = 16;
constexpr uint32_t PACKED_EVENT_HEAD_BYTES = 16;
constexpr uint32_t PACKED_LIST_MAX_BYTES = 0xFFFF;

// The decimal digits the text starts with (0 without any), wrapping as the
// 32-bit reader does.
uint32_t ReadDecimal(const char* text) {
    // Unsigned arithmetic gives the wrap: "4294967297" reads as 1. Reading stops at the first
    // other character, so "15s" is 15 and "x" is 0.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10 + static_cast<uint32_t>(*text - '0');
    return value;
}

// A decimal number that ends the text (no sign, at least one digit).
bool ReadDecimalToEnd(const char* text, uint32_t* out) {
    // Empty text is refused here, as the loop below would accept it as 0.
    if (!*text)
        return false;
    // 64 bits wide so that the limit can be tested after each digit. The value is at most
    // 0xFFFFFFFF before a step, so ten times it plus 9 cannot overflow. The output is written only
    // on success.
    uint64_t value = 0;
    for (const char* at = text; *at; ++at) {
        if (*at < '0' || *at > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(*at - '0');
        if (value > 0xFFFFFFFFull)
            return false;
    }
    *out = static_cast<uint32_t>(value);
    return true;
}

// "first-second": a decimal, '-', then a number of any base, ending the text.
bool ReadRange(const char* text, uint32_t* first, uint32_t* second) {
    // The first '-' divides the two numbers, and both sides must be non-empty.
    const char* dash = std::strchr(text, '-');
    if (!dash || dash == text || !dash[1])
        return false;
    // The first number is copied out because ReadDecimalToEnd wants text that ends with the
    // number. The buffer takes at most 15 digits and a terminator; a longer first part is refused.
    char head[16];
    const unsigned headLength = static_cast<unsigned>(dash - text);
    if (headLength >= sizeof head)
        return false;
    std::memcpy(head, text, headLength);
    head[headLength] = '\0';
    if (!ReadDecimalToEnd(head, first))
        return false;
    const char* end = nullptr;
    *second = StrToUnsigned(dash + 1, &end, 0);
    // Something must have been read and nothing may follow it: "1-25" passes, "1-25x" does not. By
    // this point *first has been written, even when the result is false.
    return end && end != dash + 1 && *end == '\0';
}

// indexType says which of the other members count: first for INT, first and second for RANGE, guid
// for GUID. Do not read them otherwise, as a range attempt that failed may have left a number in
// first.
struct SplitName {
    EKeyIndexType indexType = KEY_INDEX_TYPE_NONE;
    Guid guid = {};
    uint32_t first = 0;
    uint32_t second = 0;
};

// Cuts an index suffix off the name in place.
SplitName SplitIndexSuffix(char* name) {
    SplitName split;
    // Only the part after the last underscore can be an index, since the names contain underscores
    // themselves: "upgrade_level_5" becomes "upgrade_level" with index 5.
    char* underscore = std::strrchr(name, '_');
    if (!underscore || !underscore[1])
        return split;
    // The forms are tried from the strictest on. A GUID also contains dashes, but the range reader
    // turns it down because further dashes follow its second part. A suffix that fits no form,
    // such as "id" in "build_id", belongs to the name, which then stays uncut.
    const char* suffix = underscore + 1;
    if (ReadDecimalToEnd(suffix, &split.first))
        split.indexType = KEY_INDEX_TYPE_INT;
    else if (ReadRange(suffix, &split.first, &split.second))
        split.indexType = KEY_INDEX_TYPE_RANGE;
    else if (StrLen(suffix) == 36 && GuidFromStr(suffix, &split.guid))
        split.indexType = KEY_INDEX_TYPE_GUID;
    else
        return split;
    *underscore = '\0';
    return split;
}

// Linear search; the first row with the name wins. The result points into the static table, or is
// null for an unknown name.
const KeyDef* FindKey(const KeyDef* keys, unsigned keyCount, const char* name) {
    for (unsigned i = 0; i < keyCount; ++i)
        if (StrCmp(keys[i].name, name) == 0)
            return &keys[i];
    return nullptr;
}

// Each early exit of the list packing logs a short condition text through here, so the log tells
// which check dropped the list.
void LogListFailure(const char* condition) {
    LogPrintfA(LOG_ERROR, "Failed parsing Guild Event List Data: %s", condition);
}

// The shard of an event list's scope: empty is 0; otherwise the game code,
// then nothing or '.' and 1 to 65535. False (logged) for anything else.
bool ReadListScope(const char* scope, uint32_t* outShard) {
    *outShard = 0;
    // Unlike GldPackScopeShard, which refuses an empty scope, lists may come without one and then
    // count as shard 0.
    if (!*scope)
        return true;
    // Only the first 5 characters are compared, so the rest can be examined separately: "vl2cn.12"
    // passes here, and so does "vl2cnx", which the test for '.' then refuses.
    if (StrCmp(scope, GAME_CODE, GAME_CODE_LENGTH) != 0) {
        LogListFailure("!StrCmp(scopeStr, ProgramVaraCodeA(), prefixLength)");
        return false;
    }
    const char* suffix = scope + GAME_CODE_LENGTH;
    if (!*suffix)
        return true;
    if (suffix[0] != '.') {
        LogListFailure("scopeSuffix[0] == '.'");
        return false;
    }
    uint32_t shard = 0;
    if (!ReadDecimalToEnd(suffix + 1, &shard)) {
        LogListFailure("endPtr[0] == '\\0'");
        return false;
    }
    // 0 cannot be written out as a shard because it stands for "no shard" in the result, and a
    // larger number would be cut when stored in the 16-bit field.
    if (shard > MAX_WORD || shard == 0) {
        LogListFailure("shardIdRaw <= MAX_WORD && shardIdRaw != 0");
        return false;
    }
    *outShard = shard;
    return true;
}

const HistoryListDef* FindList(const char* tagName) {
    for (const HistoryListDef& def : s_lists)
        if (StrCmp(def.tagName, tagName) == 0)
            return &def;
    return nullptr;
}

}  // namespace

// The tables are handed out without their lengths: callers must stay within APP_DATA_KEYS,
// ROLE_APP_DATA_KEYS and GUILD_HISTORY_LIST_TYPES.
const KeyDef* GldAppDataKeyTable() { return s_keys; }
const KeyDef* GldRoleAppDataKeyTable() { return s_roleKeys; }
const HistoryListDef* GldHistoryListTable() { return s_lists; }

// Reads just the leading 16-bit type, so a caller can learn the kind of entry without unpacking
// it. Fewer than 2 bytes or an unknown type gives false and leaves outType alone.
bool GldGetUnpackedAppDataEntryType(const uint8_t* bytes, uint32_t count, EAppDataEntryType* outType) {
    DATA_CHECK(bytes && count >= sizeof(uint16_t), false, "guild app data entry of %u bytes", count);
    uint16_t type = 0;
    // Copied rather than read through a cast pointer, as the bytes need not be aligned.
    std::memcpy(&type, bytes, sizeof type);
    DATA_CHECK(type < APP_DATA_ENTRY_TYPES, false, "guild app data entry of type %u", unsigned{type});
    *outType = static_cast<EAppDataEntryType>(type);
    return true;
}

// Builds the fixed layout for the entry's type and lets the message framework serialise it into
// buffer. It is the counterpart of GldUnpackAppDataEntry. An unknown type, a failed pack or an
// empty result gives false.
bool GldPackAppDataEntry(const AppDataEntry& entry, TArray<uint8_t>* buffer) {
    if (entry.type >= APP_DATA_ENTRY_TYPES)
        return false;
    EntryRange record = {};  // the largest layout; each type reads its own prefix
    EntryHead& head = record.head;
    head.type = entry.type;
    head.changeValue = entry.changeValue;
    head.key = entry.key;
    head.shard = entry.shard;
    head.value = entry.value ? entry.value : "";
    if (entry.type == APP_DATA_ENTRY_GUID) {
        // A GUID needs a layout of its own: its 16 bytes do not fit in the two 32-bit indices that
        // follow the head in record.
        EntryGuid guid = {head, entry.guidIndex};
        uint32_t count = 0;
        return MsgPackToBuffer(buffer, s_entryGuidDef, sizeof guid, &guid, &count) && count;
    }
    // Set for plain and int entries too; the size from s_entryBytes ends before the members that
    // such a type does not have.
    record.first = entry.index;
    record.second = entry.second;
    uint32_t count = 0;
    return MsgPackToBuffer(buffer, s_entryDefs[entry.type], s_entryBytes[entry.type], &record, &count) && count;
}

// Reads the type first, unpacks with the definition of that type, then copies the head and the
// matching tail into out. On failure out is untouched. The value is taken over as a pointer, not
// copied here, so buffer and bytes must stay unchanged while it is in use.
bool GldUnpackAppDataEntry(const uint8_t* bytes, uint32_t count, TArray<uint8_t>* buffer, AppDataEntry* out) {
    EAppDataEntryType type = APP_DATA_ENTRY_PLAIN;
    if (!GldGetUnpackedAppDataEntryType(bytes, count, &type))
        return false;
    const void* record = MsgUnpackFromBuffer(buffer, s_entryDefs[type], count, bytes);
    DATA_CHECK(record, false, "guild app data entry of type %u does not unpack", unsigned{type});
    EntryHead head;
    std::memcpy(&head, record, sizeof head);
    *out = AppDataEntry{};
    out->type = type;
    out->changeValue = head.changeValue;
    out->key = head.key;
    out->shard = head.shard;
    out->value = head.value ? head.value : "";
    // The layouts are packed, so the index starts right behind the head, possibly unaligned; hence
    // the copies below.
    const auto* tail = static_cast<const uint8_t*>(record) + sizeof head;
    if (type == APP_DATA_ENTRY_GUID)
        std::memcpy(&out->guidIndex, tail, sizeof out->guidIndex);
    else if (type == APP_DATA_ENTRY_INT)
        std::memcpy(&out->index, tail, sizeof out->index);
    else if (type == APP_DATA_ENTRY_RANGE) {
        std::memcpy(&out->index, tail, sizeof out->index);
        std::memcpy(&out->second, tail + sizeof out->index, sizeof out->second);
    }
    return true;
}

// True when the scope belongs to this game, with shard 0 for the bare code. A null, empty or
// foreign scope is false without a report, while a bad shard, as in "vl2cn.0" or "vl2cn.70000", is
// also reported. The shard is 0 whenever the result is false.
bool GldPackScopeShard(const char* scope, uint32_t* outShard) {
    *outShard = 0;
    if (!scope || StrCmp(scope, GAME_CODE, GAME_CODE_LENGTH) != 0)
        return false;
    const char* suffix = scope + GAME_CODE_LENGTH;
    if (!*suffix)
        return true;
    if (suffix[0] != '.')
        return false;
    uint32_t shard = 0;
    DATA_CHECK(ReadDecimalToEnd(suffix + 1, &shard), false, "guild app data scope '%s' does not end in a shard",
               scope);
    DATA_CHECK(shard && shard <= MAX_WORD, false, "guild app data scope '%s': shard out of 1 to 65535", scope);
    *outShard = shard;
    return true;
}

// Turns one XML key element into a packed entry: strip the class mark and the index from the name,
// look the rest up in the given table, check it against the row, then pack. Whatever is dropped
// leaves outBytes null and outCount 0. On success the bytes lie in buffer, so they last only as
// long as its contents.
void GldPackAppDataKeyWith(const KeyDef* keys, unsigned keyCount, uint32_t changeValue, const IXmlNode* element,
                           TArray<uint8_t>* buffer, const uint8_t** outBytes, uint32_t* outCount) {
    *outBytes = nullptr;
    *outCount = 0;
    if (!element)
        return;
    // A local copy, because the suffix is cut off in place and the element's own name is still
    // needed for the messages.
    char name[APP_DATA_KEY_NAME_MAX + 1];
    StrCopy(name, element->Name(), sizeof name);
    const char* scope = element->AttributeValue("scope");
    char* plain = name;
    uint8_t nameClass = KEY_CLASS_PUBLIC;
    // One leading underscore marks the hidden class and must go before the suffix split and the
    // lookup: "_motd" is looked up as "motd".
    if (*plain == '_') {
        nameClass = KEY_CLASS_HIDDEN;
        ++plain;
    }
    const SplitName split = SplitIndexSuffix(plain);
    const KeyDef* def = FindKey(keys, keyCount, plain);
    if (!def)
        return;
    // "motd_5" splits into "motd" with an int index, but its row takes none, so the key is
    // refused. After this check split.indexType can be trusted to select the record type.
    DATA_CHECK_VOID(def->indexType == split.indexType, "guild app data key '%s': index of type %u, the key takes %u",
                    element->Name(), unsigned{split.indexType}, unsigned{def->indexType});
    uint32_t shard = 0;
    const bool ours = GldPackScopeShard(scope, &shard);
    // Keys of another scope are normal and are dropped without a report unless the row admits
    // them. For an admitted one shard is still 0, so a row that is also sharded fails the sharding
    // check below.
    if (!ours && !(def->flags & KEY_FLAG_OTHER_SCOPE))
        return;
    // The same name in the wrong class is a different key, and is skipped without a report.
    if ((def->flags & KEY_FLAG_CLASS_MASK) != nameClass)
        return;
    // Both directions are refused: a sharded key without a shard and an unsharded key with one.
    DATA_CHECK_VOID(((def->flags & KEY_FLAG_SHARDED) != 0) == (shard != 0),
                    "guild app data key '%s': shard %u against the key's sharding", element->Name(), shard);
    const char* value = element->Value();
    DATA_CHECK_VOID(StrLen(value) < APP_DATA_ENTRY_VALUE_MAX_LENGTH, "guild app data key '%s': value of %u characters",
                    element->Name(), StrLen(value));
    AppDataEntry entry;
    entry.changeValue = changeValue;
    entry.key = static_cast<uint8_t>(def->key);
    // Cannot lose bits: GldPackScopeShard lets no shard above 65535 through.
    entry.shard = static_cast<uint16_t>(shard);
    entry.value = value;
    // The index kinds and the entry types are separate enumerations, so they are mapped by name,
    // not by cast.
    switch (split.indexType) {
        case KEY_INDEX_TYPE_NONE:
            entry.type = APP_DATA_ENTRY_PLAIN;
            break;
        case KEY_INDEX_TYPE_GUID:
            entry.type = APP_DATA_ENTRY_GUID;
            entry.guidIndex = split.guid;
            break;
        case KEY_INDEX_TYPE_INT:
            entry.type = APP_DATA_ENTRY_INT;
            entry.index = split.first;
            break;
        case KEY_INDEX_TYPE_RANGE:
            entry.type = APP_DATA_ENTRY_RANGE;
            entry.index = split.first;
            entry.second = split.second;
            break;
    }
    if (!DATA_CHECK_OK(GldPackAppDataEntry(entry, buffer), "guild app data key '%s' does not pack", element->Name()))
        return;
    *outBytes = buffer->Data();
    *outCount = buffer->Count();
}

void GldPackAppDataKey(uint32_t changeValue, const IXmlNode* element, TArray<uint8_t>* buffer,
                       const uint8_t** outBytes, uint32_t* outCount) {
    GldPackAppDataKeyWith(s_keys, APP_DATA_KEYS, changeValue, element, buffer, outBytes, outCount);
}

void GldPackRoleAppDataKey(uint32_t changeValue, const IXmlNode* element, TArray<uint8_t>* buffer,
                           const uint8_t** outBytes, uint32_t* outCount) {
    GldPackAppDataKeyWith(s_roleKeys, ROLE_APP_DATA_KEYS, changeValue, element, buffer, outBytes, outCount);
}

// Takes the current time as a parameter, so the result depends on the arguments alone; now must
// count in the same seconds as the stored event times. Any failed check leaves outBytes null and
// outCount 0: a list is handed out whole or not at all, apart from events left out for their size
// or number.
void GldPackEventListAt(uint32_t now, const IXmlNode* events, bool replace, TArray<uint8_t>* buffer,
                        const uint8_t** outBytes, uint32_t* outCount) {
    *outBytes = nullptr;
    *outCount = 0;
    if (!events) {
        LogListFailure("xeventListData");
        return;
    }
    const char* typeName = events->AttributeValue("type");
    if (!typeName) {
        LogListFailure("typeStr");
        return;
    }
    const HistoryListDef* def = FindList(typeName);
    if (!def) {
        LogListFailure("keyFound");
        return;
    }
    const char* scope = events->AttributeValue("scope");
    if (!scope) {
        LogListFailure("scopeStr");
        return;
    }
    uint32_t shard = 0;
    if (!ReadListScope(scope, &shard))
        return;
    // The list's row and the scope must agree on sharding, in either direction.
    if (((def->flags & EVENT_DATA_FLAG_SHARDED) != 0) != (shard != 0)) {
        LogListFailure("IS_TRUE(keyDef.flags & EVENT_DATA_FLAG_SHARDED) == (eventListData.shardId != 0)");
        return;
    }
    // The message framework's records end at 64 KiB: events that would not
    // fit any more are left out like those past the hundredth.
    PackedEvent packed[HISTORY_EVENTS_PACKED_MAX];
    unsigned packedCount = 0;
    uint32_t packedBytes = PACKED_LIST_HEAD_BYTES;
    unsigned eventCount = 0;
    // The order of the tests matters. An event with too long a text is skipped before its age is
    // looked at, so it neither counts nor fails the list. A missing age on any other event
    // discards the whole list.
    for (const IXmlNode* event = events->FindChild("Event"); event; event = event->NextSibling("Event")) {
        const unsigned textLength = event->ValueLength();
        if (textLength >= HISTORY_EVENT_TEXT_MAX)
            continue;
        const char* ageText = event->AttributeValue("age");
        if (!ageText) {
            LogListFailure("age");
            return;
        }
        // Counts events that are left out for lack of room as well, so the limit after the loop
        // applies to what the portal sent, not to what is kept.
        ++eventCount;
        // A text of 84 characters counts as 100 bytes.
        const uint32_t eventBytes = PACKED_EVENT_HEAD_BYTES + textLength;
        // The loop goes on after an event that does not fit, so a later, shorter one may still be
        // taken. The first test also keeps the index within the packed array.
        if (packedCount == HISTORY_EVENTS_PACKED_MAX || packedBytes + eventBytes > PACKED_LIST_MAX_BYTES)
            continue;
        packedBytes += eventBytes;
        // An age past now (a clock behind the portal's) is an event of now.
        const uint32_t age = ReadDecimal(ageText);
        const char* changeText = event->AttributeValue("changeId");
        // The comparison keeps the unsigned subtraction from wrapping: with now at 1000, age 300
        // stores 700, and age 1000 or more stores 0. The text is only pointed at, so the XML nodes
        // must live until the list is packed.
        packed[packedCount++] = {age < now ? now - age : 0, changeText ? ReadDecimal(changeText) : 0u, event->Value()};
    }
    if (eventCount > MAX_WORD) {
        LogListFailure("eventsCount <= MAX_WORD");
        return;
    }
    // A list without events is packed as well, with count 0, and still carries the replace mark.
    const PackedList record = {static_cast<uint16_t>(HISTORY_LIST_DEF_ID), static_cast<uint8_t>(def->listId),
                               static_cast<uint16_t>(shard), static_cast<uint8_t>(replace ? 1 : 0),
                               static_cast<uint16_t>(packedCount), packed};
    uint32_t count = 0;
    const uint8_t* bytes = MsgPackToBuffer(buffer, s_listDef, sizeof record, &record, &count);
    if (!bytes) {
        LogListFailure("packed");
        return;
    }
    *outBytes = bytes;
    *outCount = count;
}

// The form registered with the portal events; it supplies the clock, in seconds since 2001 UTC.
void GldPackEventList(const IXmlNode* events, bool replace, TArray<uint8_t>* buffer, const uint8_t** outBytes,
                      uint32_t* outCount) {
    GldPackEventListAt(TimeGetSecondsSince2001Utc(), events, replace, buffer, outBytes, outCount);
}

// Reverses GldPackEventListAt. All checks come before the first write to out, so a failure leaves
// it as it was; on success earlier events in it are replaced.
bool GldUnpackEventList(const uint8_t* bytes, uint32_t count, TArray<uint8_t>* buffer, HistoryList* out) {
    DATA_CHECK(bytes && count, false, "guild history list without bytes");
    const void* unpacked = MsgUnpackFromBuffer(buffer, s_listDef, count, bytes);
    DATA_CHECK(unpacked, false, "guild history list of %u bytes does not unpack", count);
    PackedList record;
    std::memcpy(&record, unpacked, sizeof record);
    // Keeps the id usable as an index into s_lists.
    DATA_CHECK(record.listId < GUILD_HISTORY_LIST_TYPES, false, "guild history list %u", unsigned{record.listId});
    out->listId = record.listId;
    out->shard = record.shard;
    out->replace = record.replace != 0;
    out->events.Clear();
    for (unsigned i = 0; i < record.count; ++i) {
        PackedEvent event;
        // Events lie back to back without padding, so each is copied from its byte offset instead
        // of being read in place.
        std::memcpy(&event, reinterpret_cast<const uint8_t*>(record.events) + i * sizeof event, sizeof event);
        out->events.Add({event.time, event.changeId, event.text ? event.text : ""});
    }
    return true;
}

// Gives what names a list to the portal: tag name, scope text and event limit. For list 6 that is
// "escrow" and 100. Bad arguments give false before anything is written.
bool GldPackEventListKey(uint32_t listId, uint32_t shard, const char** outTagName, char* outScope,
                         unsigned scopeChars, uint32_t* outLimit) {
    if (listId >= GUILD_HISTORY_LIST_TYPES || !outTagName || !outScope || !scopeChars || !outLimit)
        return false;
    const HistoryListDef& def = s_lists[listId];
    *outTagName = def.tagName;
    *outLimit = def.limit;
    // The no-scope flag wins over sharding. A sharded list with shard 12 gets "vl2cn.12"; with
    // shard 0, or for an unsharded list whatever the shard, the bare code is used. ReadListScope
    // reads all three forms back.
    if (def.flags & EVENT_DATA_FLAG_NO_SCOPE)
        *outScope = '\0';
    else if ((def.flags & EVENT_DATA_FLAG_SHARDED) && shard)
        StrPrintf(outScope, scopeChars, "%s.%u", GAME_CODE, shard);
    else
        StrCopy(outScope, GAME_CODE, scopeChars);
    return true;
}

// Hooks the three packers into the portal's events for groups of the guild type. Further calls do
// nothing, so each packer is registered once.
void GldFormatStartup() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    VaraPortalEventRegisterGroupAppDataKeyPacker(NET_PORTAL_GROUP_TYPE_GUILD, &GldPackAppDataKey);
    VaraPortalEventRegisterGroupEventListPacker(NET_PORTAL_GROUP_TYPE_GUILD, &GldPackEventList);
    VaraPortalEventRegisterGroupRoleAppDataKeyPacker(NET_PORTAL_GROUP_TYPE_GUILD, &GldPackRoleAppDataKey);
}

}  // namespace Guild
