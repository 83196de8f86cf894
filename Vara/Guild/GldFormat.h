#pragma once
// The guild's side of the portal's group data: the table of guild app data
// keys, the packed app data entry that a portal key and value become, the
// packed history list that a portal event list becomes, and the sorted key
// map in which guild objects keep indexed app data.
//
// Everything that arrives here is the portal's: names, scopes, values and
// event texts that do not fit are refused with a data-check line and pack
// nothing, so that a bad record never reaches a guild.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"

class IXmlNode;

namespace Guild {

// ---- App data keys ----

enum EKeyIndexType : uint8_t {
    KEY_INDEX_TYPE_NONE = 0,
    KEY_INDEX_TYPE_GUID = 1,
    KEY_INDEX_TYPE_INT = 2,
    KEY_INDEX_TYPE_RANGE = 3,
};
constexpr uint8_t KEY_FLAG_OTHER_SCOPE = 0x1;  // accepted from another game's scope
constexpr uint8_t KEY_FLAG_SHARDED = 0x2;
constexpr uint8_t KEY_FLAG_CLASS_MASK = 0xC;    // the visibility class
constexpr uint8_t KEY_CLASS_PUBLIC = 12;
constexpr uint8_t KEY_CLASS_HIDDEN = 8;         // a name written with a leading '_'

struct KeyDef {
    uint32_t key;
    const char* name;
    EKeyIndexType indexType;
    uint8_t flags;
};

enum EAppDataKey : uint32_t {
    KEY_BUILD_ID = 0,
    KEY_TECH_INVENTORY = 1,
    KEY_GUILD_HUBS_GUID = 2,
    KEY_ESCROW_TOTALS = 3,
    KEY_PRG_VALUE_PUB = 4,
    KEY_UPGRADE_LEVEL = 5,
    KEY_EMBLEM = 6,
    KEY_MOTD = 7,
    KEY_TAG = 8,
    KEY_MERGE_STATE = 9,
    KEY_GUILD_HALL = 10,
    KEY_GUILD_HALL_EXP = 11,
    KEY_UPGRADE_FUEL = 12,
    KEY_UPGRADE_FUEL_SPENT = 13,
    KEY_DAILY_LOGINS = 14,
    KEY_INF_AVAILABLE = 15,
    KEY_INF_EVENTS = 16,
    KEY_INF_SPENT = 17,
    KEY_ACCUMULATING_CURRENCY = 18,
    KEY_GHG = 19,
    KEY_ET = 20,
    KEY_MISSION_SLOT_COOLDOWN = 21,
    KEY_MISSION = 22,
    KEY_MISSION_PROG = 23,
    KEY_MISSION_REWARD = 24,
    KEY_TI = 25,
    KEY_UL = 26,
    KEY_PRG_DAY_PUB = 27,
    KEY_PRG_MISSION_PUB = 28,
    KEY_PRG_DAY_PUB_2 = 29,
    KEY_PV = 30,
    KEY_COLLECTION_ITEM = 31,
    APP_DATA_KEYS = 32,
};
// The guild's 32 keys, index = key number.
const KeyDef* GldAppDataKeyTable();
// The role keys: 0 "icon", 1 "permissions".
constexpr uint32_t ROLE_APP_DATA_KEY_ICON = 0;
constexpr uint32_t ROLE_APP_DATA_KEY_PERMISSIONS = 1;
constexpr uint32_t ROLE_APP_DATA_KEYS = 2;
const KeyDef* GldRoleAppDataKeyTable();

// ---- Packed app data entries ----

enum EAppDataEntryType : uint16_t {
    APP_DATA_ENTRY_GUID = 0,
    APP_DATA_ENTRY_PLAIN = 1,
    APP_DATA_ENTRY_INT = 2,
    APP_DATA_ENTRY_RANGE = 3,
    APP_DATA_ENTRY_TYPES = 4,
};
constexpr unsigned APP_DATA_ENTRY_VALUE_MAX_LENGTH = 1280;
constexpr unsigned APP_DATA_KEY_NAME_MAX = 1024;

// One unpacked entry; value points into the unpacker's buffer.
struct AppDataEntry {
    EAppDataEntryType type = APP_DATA_ENTRY_PLAIN;
    uint32_t changeValue = 0;
    uint8_t key = 0;
    uint16_t shard = 0;
    const char* value = "";
    Guid guidIndex = {};
    uint32_t index = 0;   // the integer index, or the range's first
    uint32_t second = 0;  // the range's second
};

// The type word of packed entry bytes; false for null bytes, fewer than two
// bytes or a type of 4 or more.
bool GldGetUnpackedAppDataEntryType(const uint8_t* bytes, uint32_t count, EAppDataEntryType* outType);
// Packs an entry into the buffer (emptied first); false when it does not pack.
bool GldPackAppDataEntry(const AppDataEntry& entry, TArray<uint8_t>* buffer);
// Unpacks entry bytes into the buffer; false (with a data-check line) for
// anything that is not a whole entry of a known type. The value points into
// the packed bytes.
bool GldUnpackAppDataEntry(const uint8_t* bytes, uint32_t count, TArray<uint8_t>* buffer, AppDataEntry* out);

// "vl2cn" (shard 0) or "vl2cn." and a shard id 1 to 65535. Returns whether
// the scope is this game's; a suffix that does not read leaves *outShard 0
// and reports the scope as another's.
bool GldPackScopeShard(const char* scope, uint32_t* outShard);

// A portal app data element (its name, "scope" attribute and text) packed as
// an entry of the key table; nothing (*outBytes null) for names not in the
// table, another game's scope, a class that differs or data that do not fit.
void GldPackAppDataKey(uint32_t changeValue, const IXmlNode* element, TArray<uint8_t>* buffer,
                       const uint8_t** outBytes, uint32_t* outCount);
// The same over the role keys.
void GldPackRoleAppDataKey(uint32_t changeValue, const IXmlNode* element, TArray<uint8_t>* buffer,
                           const uint8_t** outBytes, uint32_t* outCount);
// The same over any key table (keyCount rows).
void GldPackAppDataKeyWith(const KeyDef* keys, unsigned keyCount, uint32_t changeValue, const IXmlNode* element,
                           TArray<uint8_t>* buffer, const uint8_t** outBytes, uint32_t* outCount);

// ---- History lists ----

enum EGuildHistoryListType : uint8_t {
    GUILD_HISTORY_LIST_TYPE_INFLUENCE_COMBINED = 0,
    GUILD_HISTORY_LIST_TYPE_INFLUENCE_SINGLE = 1,
    GUILD_HISTORY_LIST_TYPE_MOTD = 2,
    GUILD_HISTORY_LIST_TYPE_MISSION = 3,
    GUILD_HISTORY_LIST_TYPE_ROSTER = 4,
    GUILD_HISTORY_LIST_TYPE_UPGRADES = 5,
    GUILD_HISTORY_LIST_TYPE_ESCROW = 6,
    GUILD_HISTORY_LIST_TYPES = 7,
};
constexpr uint8_t EVENT_DATA_FLAG_SHARDED = 0x1;
constexpr uint8_t EVENT_DATA_FLAG_NO_SCOPE = 0x2;
constexpr unsigned HISTORY_EVENTS_PACKED_MAX = 100;
constexpr unsigned HISTORY_EVENT_TEXT_MAX = 1024;

struct HistoryListDef {
    uint32_t listId;
    const char* tagName;
    uint8_t flags;
    uint32_t limit;
};
const HistoryListDef* GldHistoryListTable();

struct HistoryEventRecord {
    uint32_t time = 0;      // seconds since 2001
    uint32_t changeId = 0;
    const char* text = "";  // into the unpacker's buffer
};
struct HistoryList {
    uint8_t listId = 0;
    uint16_t shard = 0;
    bool replace = false;
    TArray<HistoryEventRecord> events;
};

// The portal's event list ("type" and "scope" attributes, "Event" children
// with "age", optional "changeId" and the text) packed as a history list of
// at most 100 events; anything malformed logs "Failed parsing Guild Event
// List Data: " and the condition, and packs nothing. now: seconds since 2001.
void GldPackEventListAt(uint32_t now, const IXmlNode* events, bool replace, TArray<uint8_t>* buffer,
                        const uint8_t** outBytes, uint32_t* outCount);
// The same at the clock's now (the packer the portal calls).
void GldPackEventList(const IXmlNode* events, bool replace, TArray<uint8_t>* buffer, const uint8_t** outBytes,
                      uint32_t* outCount);
// Packed list bytes back into a list; false with a data-check line. The
// texts point into the packed bytes.
bool GldUnpackEventList(const uint8_t* bytes, uint32_t count, TArray<uint8_t>* buffer, HistoryList* out);

// The list's tag name and limit and its scope ("" for a list without scope;
// shard 0 for an unsharded one). False for a list id of 7 or more.
bool GldPackEventListKey(uint32_t listId, uint32_t shard, const char** outTagName, char* outScope,
                         unsigned scopeChars, uint32_t* outLimit);

// Registers the three packers with the portal event service for guild groups.
void GldFormatStartup();

}  // namespace Guild
