#pragma once
// The content pack files: chunk 'Main' of a content pack and of the
// map-metadata pack, as the pack-file layer reads them (64-bit layout, raw
// pointers), with their schemas; and the byte offsets of the record fields
// that the database and the record builders share.
//
// A content pack carries the record bytes of its file ('content') with the
// lists that turn their 32-bit slots into arena offsets when it loads:
// local and external offset fix-ups, file-index and string-index fix-ups.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/Packfile/Packfile.h"

constexpr uint32_t CONTENT_PACK_FILE_TYPE = PackFourCC("cntc");
constexpr uint32_t CONTENT_PACK_CHUNK = PackFourCC("Main");
constexpr uint32_t MAP_METADATA_FILE_TYPE = PackFourCC("mpmd");

constexpr uint32_t CONTENT_FLAG_ENCRYPTED = 0x1;     // texts and content bytes enciphered
constexpr uint32_t CONTENT_FLAG_MANGLED_NAMES = 0x2;  // record names stored mangled
constexpr uint32_t CONTENT_NO_OFFSET = 0xFFFFFFFF;   // a type without that field; a root namespace

// The archive file ids of the common set, in load order, and of the map metadata.
constexpr unsigned CONTENT_COMMON_FILES = 32;
constexpr uint32_t CONTENT_MAP_METADATA_FILE_ID = 286851;
constexpr uint32_t ContentCommonFileId(unsigned index) {
    return index < 8 ? 286853 + index : 387597 + (index - 8);
}

#pragma pack(push, 1)
struct PackContentTypeInfo {
    uint32_t guidOffset;
    uint32_t uidOffset;
    uint32_t dataIdOffset;
    uint32_t nameOffset;  // two slots: the name record, the full-name record
    uint8_t trackReferences;
};
struct PackContentNamespace {
    const char16_t* name;
    uint32_t domain;
    uint32_t parentIndex;
};
struct PackContentFileRef {
    const char16_t* name;
};
struct PackContentIndexEntry {
    uint32_t type;
    uint32_t offset;
    uint32_t namespaceIndex;
    uint32_t rootIndex;
};
struct PackContentLocalOffsetFixup {
    uint32_t relocOffset;
};
struct PackContentExternalOffsetFixup {
    uint32_t relocOffset;
    uint32_t targetFileIndex;
};
struct PackContentFileIndexFixup {
    uint32_t relocOffset;
};
struct PackContentStringIndexFixup {
    uint32_t relocOffset;
};
struct PackContentTrackedReference {
    uint32_t sourceOffset;
    uint32_t targetFileIndex;
    uint32_t targetOffset;
};
struct PackContentString {
    const char16_t* text;
};
struct PackContent {
    uint32_t flags;
    uint32_t typeInfoCount;
    PackContentTypeInfo* typeInfos;
    uint32_t namespaceCount;
    PackContentNamespace* namespaces;
    uint32_t fileRefCount;
    PackContentFileRef* fileRefs;
    uint32_t indexEntryCount;
    PackContentIndexEntry* indexEntries;
    uint32_t localOffsetCount;
    PackContentLocalOffsetFixup* localOffsets;
    uint32_t externalOffsetCount;
    PackContentExternalOffsetFixup* externalOffsets;
    uint32_t fileIndexCount;
    PackContentFileIndexFixup* fileIndices;
    uint32_t stringIndexCount;
    PackContentStringIndexFixup* stringIndices;
    uint32_t trackedReferenceCount;
    PackContentTrackedReference* trackedReferences;
    uint32_t stringCount;
    PackContentString* strings;
    uint32_t contentBytes;
    uint8_t* content;
};
struct PackMapMetadataMap {
    uint16_t mapId;
    uint8_t mapType;
};
struct PackMapMetadata {
    uint32_t mapCount;
    PackMapMetadataMap* maps;
};
#pragma pack(pop)

inline constexpr PackFieldDef PACK_CONTENT_TYPE_INFO_V0[] = {
    PackField(PACK_FIELD_DWORD, "guidOffset"),   PackField(PACK_FIELD_DWORD, "uidOffset"),
    PackField(PACK_FIELD_DWORD, "dataIdOffset"), PackField(PACK_FIELD_DWORD, "nameOffset"),
    PackField(PACK_FIELD_BYTE, "trackReferences"), PackFieldEnd("PackContentTypeInfo", 17),
};
PACK_SCHEMA_CHECK(PackContentTypeInfo, PACK_CONTENT_TYPE_INFO_V0);
inline constexpr PackFieldDef PACK_CONTENT_NAMESPACE_V0[] = {
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_DWORD, "domain"),
    PackField(PACK_FIELD_DWORD, "parentIndex"),
    PackFieldEnd("PackContentNamespace", 12),
};
PACK_SCHEMA_CHECK(PackContentNamespace, PACK_CONTENT_NAMESPACE_V0);
inline constexpr PackFieldDef PACK_CONTENT_FILE_REF_V0[] = {
    PackField(PACK_FIELD_FILEREF, "name"),
    PackFieldEnd("PackContentFileRef", 4),
};
PACK_SCHEMA_CHECK(PackContentFileRef, PACK_CONTENT_FILE_REF_V0);
inline constexpr PackFieldDef PACK_CONTENT_INDEX_ENTRY_V0[] = {
    PackField(PACK_FIELD_DWORD, "type"),           PackField(PACK_FIELD_DWORD, "offset"),
    PackField(PACK_FIELD_DWORD, "namespaceIndex"), PackField(PACK_FIELD_DWORD, "rootIndex"),
    PackFieldEnd("PackContentIndexEntry", 16),
};
PACK_SCHEMA_CHECK(PackContentIndexEntry, PACK_CONTENT_INDEX_ENTRY_V0);
inline constexpr PackFieldDef PACK_CONTENT_LOCAL_OFFSET_V0[] = {
    PackField(PACK_FIELD_DWORD, "relocOffset"),
    PackFieldEnd("PackContentLocalOffsetFixup", 4),
};
PACK_SCHEMA_CHECK(PackContentLocalOffsetFixup, PACK_CONTENT_LOCAL_OFFSET_V0);
inline constexpr PackFieldDef PACK_CONTENT_EXTERNAL_OFFSET_V0[] = {
    PackField(PACK_FIELD_DWORD, "relocOffset"),
    PackField(PACK_FIELD_DWORD, "targetFileIndex"),
    PackFieldEnd("PackContentExternalOffsetFixup", 8),
};
PACK_SCHEMA_CHECK(PackContentExternalOffsetFixup, PACK_CONTENT_EXTERNAL_OFFSET_V0);
inline constexpr PackFieldDef PACK_CONTENT_FILE_INDEX_V0[] = {
    PackField(PACK_FIELD_DWORD, "relocOffset"),
    PackFieldEnd("PackContentFileIndexFixup", 4),
};
PACK_SCHEMA_CHECK(PackContentFileIndexFixup, PACK_CONTENT_FILE_INDEX_V0);
inline constexpr PackFieldDef PACK_CONTENT_STRING_INDEX_V0[] = {
    PackField(PACK_FIELD_DWORD, "relocOffset"),
    PackFieldEnd("PackContentStringIndexFixup", 4),
};
PACK_SCHEMA_CHECK(PackContentStringIndexFixup, PACK_CONTENT_STRING_INDEX_V0);
inline constexpr PackFieldDef PACK_CONTENT_TRACKED_REFERENCE_V0[] = {
    PackField(PACK_FIELD_DWORD, "sourceOffset"),
    PackField(PACK_FIELD_DWORD, "targetFileIndex"),
    PackField(PACK_FIELD_DWORD, "targetOffset"),
    PackFieldEnd("PackContentTrackedReference", 12),
};
PACK_SCHEMA_CHECK(PackContentTrackedReference, PACK_CONTENT_TRACKED_REFERENCE_V0);
inline constexpr PackFieldDef PACK_CONTENT_V0[] = {
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_ARRAY, "typeInfos", PACK_CONTENT_TYPE_INFO_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "namespaces", PACK_CONTENT_NAMESPACE_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "fileRefs", PACK_CONTENT_FILE_REF_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "indexEntries", PACK_CONTENT_INDEX_ENTRY_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "localOffsets", PACK_CONTENT_LOCAL_OFFSET_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "externalOffsets", PACK_CONTENT_EXTERNAL_OFFSET_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "fileIndices", PACK_CONTENT_FILE_INDEX_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "stringIndices", PACK_CONTENT_STRING_INDEX_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "trackedReferences", PACK_CONTENT_TRACKED_REFERENCE_V0),
    PackFieldRef(PACK_FIELD_ARRAY, "strings", PACK_SCHEMA_WSTRING),
    PackFieldRef(PACK_FIELD_ARRAY, "content", PACK_SCHEMA_BYTE),
    PackFieldEnd("PackContent", 92),
};
PACK_SCHEMA_CHECK(PackContent, PACK_CONTENT_V0);
inline constexpr PackVersion PACK_CONTENT_VERSIONS[] = {{PACK_CONTENT_V0, nullptr, 0}};

inline constexpr PackFieldDef PACK_MAP_METADATA_MAP_V0[] = {
    PackField(PACK_FIELD_WORD, "mapId"),
    PackField(PACK_FIELD_BYTE, "mapType"),
    PackFieldEnd("PackMapMetadataMap", 3),
};
PACK_SCHEMA_CHECK(PackMapMetadataMap, PACK_MAP_METADATA_MAP_V0);
inline constexpr PackFieldDef PACK_MAP_METADATA_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "maps", PACK_MAP_METADATA_MAP_V0),
    PackFieldEnd("PackMapMetadata", 8),
};
PACK_SCHEMA_CHECK(PackMapMetadata, PACK_MAP_METADATA_V0);
inline constexpr PackVersion PACK_MAP_METADATA_VERSIONS[] = {{PACK_MAP_METADATA_V0, nullptr, 0}};

// Record fields. Every record holds its content type at byte 16; the other
// indexed fields are where the pack's type table says. The record builders
// lay records out as below (the common layout), and the map record keeps
// its content-namespace name at byte 112.
namespace ContentSchema {
constexpr uint32_t RECORD_GUID = 0;         // Guid, 16 bytes
constexpr uint32_t RECORD_TYPE = 16;        // u32 content type
constexpr uint32_t RECORD_UID = 20;         // u32 uid (types found by uid)
constexpr uint32_t RECORD_DATA_ID = 24;     // u32 data id (types found by data id)
constexpr uint32_t RECORD_NAME = 28;        // slot: name record
constexpr uint32_t RECORD_FULL_NAME = 32;   // slot: full-name record
constexpr uint32_t RECORD_HEADER_BYTES = 36;
constexpr uint32_t MAP_NAMESPACE_NAME = 112;  // slot: text
// The map's audio scripts: a slot of MAP_AUDIO_SCRIPT_BYTES entries (the
// handle each plays under, a Token64 low word first, then the slot of its
// file name's text), and their count.
constexpr uint32_t MAP_AUDIO_SCRIPTS = 116;       // slot
constexpr uint32_t MAP_AUDIO_SCRIPT_COUNT = 120;  // u32
constexpr uint32_t MAP_RECORD_BYTES = 124;
constexpr uint32_t MAP_AUDIO_SCRIPT_HANDLE = 0;  // 2 u32
constexpr uint32_t MAP_AUDIO_SCRIPT_FILE = 8;    // slot: text
constexpr uint32_t MAP_AUDIO_SCRIPT_BYTES = 12;
// The whole map definition: the modules above lay their fields after these
// (the reward tracks, the flags, the layout's fields, the PvP stat list),
// then the loading screen's art; each checks its end against this. The
// loader pads a shorter map record.
constexpr uint32_t MAP_LOADING_ART = 156;  // slot: text, the loading art's file name (0: none)
constexpr uint32_t MAP_DEF_FULL_BYTES = 160;
// A PvP stat definition (type 267): the slot of its progress definition.
constexpr uint32_t PVP_STAT_PROGRESS = RECORD_HEADER_BYTES;  // slot: progress definition (type 38)
constexpr uint32_t PVP_STAT_RECORD_BYTES = RECORD_HEADER_BYTES + 4;

// A list of a table record (VIP tables, rotation sets): slot, then count.
constexpr uint32_t LIST_SLOT = RECORD_HEADER_BYTES;
constexpr uint32_t LIST_COUNT = RECORD_HEADER_BYTES + 4;

// A team colour (type 320): red, green and blue bytes, then the slot of an
// optional dye colour record (type 125).
constexpr uint32_t TEAM_COLOR_RGB = RECORD_HEADER_BYTES;       // 3 bytes
constexpr uint32_t TEAM_COLOR_DYE = RECORD_HEADER_BYTES + 4;   // slot: dye colour record
constexpr uint32_t TEAM_COLOR_BYTES = RECORD_HEADER_BYTES + 8;

// A guild permission (type 19): its number (0 to 40), its bit in a rank's
// permission bits, the coded text of its name, and for a permission that
// stands for others the bit indices of its members (a list of u32).
constexpr uint32_t GUILD_PERMISSION_NUMBER = RECORD_HEADER_BYTES;
constexpr uint32_t GUILD_PERMISSION_BIT = RECORD_HEADER_BYTES + 4;
constexpr uint32_t GUILD_PERMISSION_NAME_TEXT = RECORD_HEADER_BYTES + 8;
constexpr uint32_t GUILD_PERMISSION_MEMBERS = RECORD_HEADER_BYTES + 12;       // slot: u32 list
constexpr uint32_t GUILD_PERMISSION_MEMBER_COUNT = RECORD_HEADER_BYTES + 16;
constexpr uint32_t GUILD_PERMISSION_BYTES = RECORD_HEADER_BYTES + 20;
constexpr uint32_t GUILD_PERMISSION_MEMBERS_MAX = 64;

// A guild upgrade (type 21, found by its data id): its upgrade type, a
// boost's flags, a tech item's worth per unit (i64, low word first) and,
// for a guild hall, the ids of the maps it unlocks (a list of u32).
constexpr uint32_t GUILD_UPGRADE_TYPE = RECORD_HEADER_BYTES;
constexpr uint32_t GUILD_UPGRADE_BOOST_FLAGS = RECORD_HEADER_BYTES + 4;
constexpr uint32_t GUILD_UPGRADE_WORTH = RECORD_HEADER_BYTES + 8;          // 2 u32
constexpr uint32_t GUILD_UPGRADE_MAPS = RECORD_HEADER_BYTES + 16;          // slot: u32 list
constexpr uint32_t GUILD_UPGRADE_MAP_COUNT = RECORD_HEADER_BYTES + 20;
// An upgrade that provides a guild bank bag describes it: flags (bit 0 a
// bag, bit 1 the fixed store's), the bag's coin limit (u64, low word
// first), its name text and the four permission numbers its rules ask
// about (item deposit, item withdrawal, coin deposit, coin withdrawal;
// all bits set for none).
constexpr uint32_t GUILD_UPGRADE_BANK_FLAGS = RECORD_HEADER_BYTES + 24;
constexpr uint32_t GUILD_UPGRADE_BANK_MAX_COINS = RECORD_HEADER_BYTES + 28;  // 2 u32
constexpr uint32_t GUILD_UPGRADE_BANK_NAME_TEXT = RECORD_HEADER_BYTES + 36;
constexpr uint32_t GUILD_UPGRADE_BANK_PERMISSIONS = RECORD_HEADER_BYTES + 40;  // 4 u32
constexpr uint32_t GUILD_UPGRADE_BANK_BAG = 0x1;
constexpr uint32_t GUILD_UPGRADE_BANK_FIXED_STORE = 0x2;
// The upgrades it needs first (a list of upgrade data ids, and one more in
// its own field, 0: none), the category of an upgrade of type 4 and the
// item data id a tech item (type 9) stands for.
constexpr uint32_t GUILD_UPGRADE_PREREQS = RECORD_HEADER_BYTES + 56;      // slot: u32 list
constexpr uint32_t GUILD_UPGRADE_PREREQ_COUNT = RECORD_HEADER_BYTES + 60;
constexpr uint32_t GUILD_UPGRADE_PREREQ = RECORD_HEADER_BYTES + 64;
constexpr uint32_t GUILD_UPGRADE_CATEGORY = RECORD_HEADER_BYTES + 68;
constexpr uint32_t GUILD_UPGRADE_ITEM = RECORD_HEADER_BYTES + 72;
// What it costs: coins (u64, low word first) and items (a list of
// {item data id, count} pairs of u32); its flags (bit 0: it pays from the
// guild's common pool); its build time in seconds, the boost price of a
// whole build and, for a boost paid in the second currency, that
// currency's factor; how many of it the guild may own (0: no limit); and
// the recipe that crafts it (0: none).
constexpr uint32_t GUILD_UPGRADE_COIN_COST = RECORD_HEADER_BYTES + 76;  // 2 u32
constexpr uint32_t GUILD_UPGRADE_COSTS = RECORD_HEADER_BYTES + 84;      // slot: {u32, u32} list
constexpr uint32_t GUILD_UPGRADE_COST_COUNT = RECORD_HEADER_BYTES + 88;
constexpr uint32_t GUILD_UPGRADE_FLAGS = RECORD_HEADER_BYTES + 92;
constexpr uint32_t GUILD_UPGRADE_BUILD_SECONDS = RECORD_HEADER_BYTES + 96;
constexpr uint32_t GUILD_UPGRADE_BOOST_PRICE = RECORD_HEADER_BYTES + 100;
constexpr uint32_t GUILD_UPGRADE_BOOST_FACTOR = RECORD_HEADER_BYTES + 104;
constexpr uint32_t GUILD_UPGRADE_MAX_COUNT = RECORD_HEADER_BYTES + 108;
constexpr uint32_t GUILD_UPGRADE_SCHEMATIC = RECORD_HEADER_BYTES + 112;
constexpr uint32_t GUILD_UPGRADE_BYTES = RECORD_HEADER_BYTES + 116;
constexpr uint32_t GUILD_UPGRADE_MAPS_MAX = 64;
constexpr uint32_t GUILD_UPGRADE_COSTS_MAX = 32;
constexpr uint32_t GUILD_UPGRADE_FLAG_COMMON_POOL = 0x1;

// The guild settings (type 180, the one record of its fixed Guid): how many
// mission categories and how many mission slots a guild has. Guild mission
// operations (type 176) and mission targets (type 18) are found by their
// data id and named by their Guid; their header is all the guild reads.
constexpr uint32_t GUILD_SETTINGS_MISSION_CATEGORIES = RECORD_HEADER_BYTES;
constexpr uint32_t GUILD_SETTINGS_MISSION_SLOTS = RECORD_HEADER_BYTES + 4;
constexpr uint32_t GUILD_SETTINGS_BYTES = RECORD_HEADER_BYTES + 8;
// A guild progress record (type 20, found by its data id): the lifetime of
// its values (0 the day, 1 the month, 2 and 4 always, 3 the mission
// generation) and its target (i32; below 1: none).
constexpr uint32_t GUILD_PROGRESS_LIFETIME = RECORD_HEADER_BYTES;
constexpr uint32_t GUILD_PROGRESS_TARGET = RECORD_HEADER_BYTES + 4;
constexpr uint32_t GUILD_PROGRESS_BYTES = RECORD_HEADER_BYTES + 8;

// An emote (type 15, found by its id): the key of its animation (a Token64,
// low word first), by which the emote table keeps its per-model timings;
// its chat texts without and with a target (text ids, 0: none); and the
// content flags by which the equipment hides while it plays.
constexpr uint32_t EMOTE_KEY = RECORD_HEADER_BYTES;               // 2 u32
constexpr uint32_t EMOTE_TEXT = RECORD_HEADER_BYTES + 8;          // u32 text id
constexpr uint32_t EMOTE_TEXT_TARGET = RECORD_HEADER_BYTES + 12;  // u32 text id
constexpr uint32_t EMOTE_FLAGS = RECORD_HEADER_BYTES + 16;        // u32
constexpr uint32_t EMOTE_RECORD_BYTES = RECORD_HEADER_BYTES + 20;

// An audio definition (the world's global audio, type 167; the story
// scenes' audio, type 168): the handle the engine plays its script under
// (a Token64, low word first) and the script's file name.
constexpr uint32_t AUDIO_DEF_SCRIPT = RECORD_HEADER_BYTES;       // 2 u32
constexpr uint32_t AUDIO_DEF_FILE = RECORD_HEADER_BYTES + 8;     // slot: text
constexpr uint32_t AUDIO_DEF_BYTES = RECORD_HEADER_BYTES + 12;
// The two records, found by their Guids.
constexpr Guid AUDIO_DEF_GLOBAL_GUID = {0x3920EF95, 0x0CF7, 0x4537, {0xB3, 0xAD, 0xEC, 0xFF, 0xF5, 0x2A, 0xF4, 0xC4}};
constexpr Guid AUDIO_DEF_STORY_GUID = {0x89B3D9E5, 0x3BFE, 0x41CD, {0x81, 0xDC, 0x12, 0x99, 0xE2, 0x98, 0xB5, 0x70}};

// A name record: four 32-bit words.
constexpr uint32_t NAME_TEXT = 0;         // slot: text
constexpr uint32_t NAME_HASH = 4;         // StrHashName of the text, '.' skipped
constexpr uint32_t NAME_SHORT_TEXT = 8;   // slot: the text after its last '.', filled at load
constexpr uint32_t NAME_SHORT_HASH = 12;
constexpr uint32_t NAME_RECORD_BYTES = 16;

// An item: its type and the slot of its type's data. Armour (type 0), back
// items (1), gathering tools (6) and weapons (18) keep their skin record
// first in that data; weapons and kits then keep a skill palette, a weapon
// type and their two scaling kinds.
constexpr uint32_t ITEM_TYPE = 36;       // u32
constexpr uint32_t ITEM_TYPE_DATA = 40;  // slot: the type's data
constexpr uint32_t ITEM_FLAGS = 44;      // u32
constexpr uint32_t ITEM_DATA_SKIN = 0;         // slot: skin record
constexpr uint32_t ITEM_DATA_PALETTE = 4;      // slot: skill palette record
constexpr uint32_t ITEM_DATA_WEAPON_TYPE = 8;  // u32
constexpr uint32_t WEAPON_DATA_SCALING = 12;   // u32 stat scaling kind
constexpr uint32_t WEAPON_DATA_STRENGTH = 16;  // u32 strength scaling kind
constexpr uint32_t ITEM_DATA_BYTES = 20;
constexpr uint32_t ITEM_REQUIRED_LEVEL = 80;   // u32
constexpr uint32_t ITEM_RARITY = 84;           // u32
constexpr uint32_t ITEM_NAME_TEXT = 88;        // u32 text id
constexpr uint32_t ITEM_LEVEL = 92;            // u32 item level
constexpr uint32_t ITEM_VALUE_SCALING = 96;    // u32, 0: the fixed value
constexpr uint32_t ITEM_FIXED_VALUE = 100;     // u32 vendor value
constexpr uint32_t ITEM_RESTRICTION = 104;     // u32, non-zero: not tradable
constexpr uint32_t ITEM_RESTRICTION_MASK = 108;  // u32 profession, race and sex bits
constexpr uint32_t ITEM_RECORD_BYTES = 112;
// A skin (type 49) is laid out as an item up to its name text: its flags,
// rarity and name sit where an item keeps them, and every skin record holds
// these bytes (the loader pads a shorter one).
constexpr uint32_t SKIN_FIXED_RECORD_BYTES = ITEM_NAME_TEXT + 4;
// The bytes of the fixed part that readers take at fixed offsets, for the
// types whose records are read that way; 0 for the rest. A record shorter
// than this reads zeros past its bytes (the loader pads it); writers make
// records of at least this size.
// Movement settings (type 247): the header without a full name (bytes 0-31),
// then the settings' floats and integers from byte 32 to 195, read by the
// movement proxy at their offsets.
constexpr uint32_t MOVE_SETTINGS_RECORD_BYTES = 196;
// Movement modifiers (type 246): the instance key, then three lists (slot,
// count): blend curves, multiply curves (40-byte entries: curve type,
// input and output parameter types as u32, then the floats low, high,
// scale, offset, base, shape and weight) and constant multipliers (8-byte
// entries: parameter type u32, factor float).
constexpr uint32_t MOVE_MODIFIER_KEY = 32;
constexpr uint32_t MOVE_MODIFIER_BLEND = 36;
constexpr uint32_t MOVE_MODIFIER_MULTIPLY = 44;
constexpr uint32_t MOVE_MODIFIER_CONSTANTS = 52;
constexpr uint32_t MOVE_MODIFIER_RECORD_BYTES = 60;
constexpr uint32_t MOVE_CURVE_BYTES = 40;
constexpr uint32_t MOVE_CONSTANT_BYTES = 8;
// Instance entry definitions (type 143): their fields reach byte 52.
constexpr uint32_t INSTANCE_ENTRY_RECORD_BYTES = 52;
// Group-finding categories (type 207): four words past the header.
constexpr uint32_t LFG_CATEGORY_RECORD_BYTES = RECORD_HEADER_BYTES + 16;
constexpr uint32_t ContentFixedRecordBytes(uint32_t type) {
    return type == 25    ? ITEM_RECORD_BYTES
           : type == 143 ? INSTANCE_ENTRY_RECORD_BYTES
           : type == 207 ? LFG_CATEGORY_RECORD_BYTES
           : type == 15  ? EMOTE_RECORD_BYTES
           : type == 247 ? MOVE_SETTINGS_RECORD_BYTES
           : type == 246 ? MOVE_MODIFIER_RECORD_BYTES
           : type == 30  ? MAP_DEF_FULL_BYTES
           : type == 267 ? PVP_STAT_RECORD_BYTES
           : type == 49  ? SKIN_FIXED_RECORD_BYTES
                         : 0;
}
// The project's display fields. Items and skins (laid out alike) keep their
// icon as a text slot; a skin keeps the file ids of its two model files.
constexpr uint32_t ITEM_ICON_FILE = 48;        // slot: text, 0 none
constexpr uint32_t SKIN_FILE_A = 64;           // u32 file id, 0 none
constexpr uint32_t SKIN_FILE_B = 68;           // u32 file id, 0 none
// The collections the player unlocks (glider skins, mail carriers, outfits,
// minipets, finishers) keep their display fields where items do: the icon's
// text slot at ITEM_ICON_FILE and the rarity at ITEM_RARITY. A minipet names
// its item record, a finisher the record whose name it shows.
constexpr uint32_t UNLOCK_ICON_FILE = ITEM_ICON_FILE;  // slot: text, 0 none
constexpr uint32_t UNLOCK_REFERRED = 52;               // slot: record, 0 none
constexpr uint32_t UNLOCK_RARITY = ITEM_RARITY;        // u32
constexpr uint32_t UNLOCK_RECORD_BYTES = ITEM_NAME_TEXT + 4;
// Type data of armour (type 0), trinkets (15), gathering tools (6), upgrade
// components (17) and consumables (3: a kind, then the slot of a skin list
// whose flag bit 0 picks skins by key).
constexpr uint32_t ARMOR_DATA_TYPE = 4;        // u32 armour type (piece kind)
constexpr uint32_t ARMOR_DATA_WEIGHT = 8;      // u32 weight class
constexpr uint32_t ARMOR_DATA_NORMAL = 12;     // u32, 0 for clothing
constexpr uint32_t ARMOR_DATA_SCALING = 16;    // u32 stat scaling kind
constexpr uint32_t ARMOR_DATA_FIXED_DEFENSE = 20;  // u32
constexpr uint32_t ARMOR_DATA_PREVIEW = 24;        // u32, 0: nothing to preview
constexpr uint32_t ARMOR_DATA_EQUIPMENT = 28;      // the equipment block below
constexpr uint32_t ARMOR_DATA_BYTES = 20;          // what every armour record holds
constexpr uint32_t TRINKET_DATA_KIND = 0;      // u32
constexpr uint32_t TRINKET_DATA_EQUIPMENT = 4;
constexpr uint32_t BACK_DATA_EQUIPMENT = 4;    // after the skin slot
constexpr uint32_t GATHERING_DATA_TYPE = 4;    // u32
constexpr uint32_t GATHERING_DATA_MAX_USES = 8;  // u32
constexpr uint32_t GATHERING_DATA_FLAGS = 12;    // u32, bit 0: unlimited uses
constexpr uint32_t GATHERING_DATA_STATS = 16;    // slot: default stat record
constexpr uint32_t GATHERING_DATA_BYTES = 20;
constexpr uint32_t UPGRADE_DATA_FLAGS = 0;     // u32
constexpr uint32_t UPGRADE_DATA_APPLIES_TO = 4;   // u32 mask
constexpr uint32_t UPGRADE_DATA_INFUSION_MASK = 8;  // u32
constexpr uint32_t UPGRADE_DATA_STATS = 12;       // slot: stat record
constexpr uint32_t UPGRADE_DATA_BYTES = 16;
constexpr uint32_t CONSUMABLE_DATA_KIND = 0;   // u32
constexpr uint32_t CONSUMABLE_DATA_SKINS = 4;  // slot: skin list
constexpr uint32_t CONSUMABLE_DATA_FLAGS = 8;        // u32
constexpr uint32_t CONSUMABLE_DATA_UNLOCK_TYPE = 12;  // u32 (kind 10)
constexpr uint32_t CONSUMABLE_DATA_UNLOCKED = 16;    // slot: the record it unlocks
constexpr uint32_t CONSUMABLE_DATA_LIST = 20;        // slot: record slots (kind 9)
constexpr uint32_t CONSUMABLE_DATA_LIST_COUNT = 24;  // u32
// The appearance-change record (kind 0): {u32 mode}; 0 none.
constexpr uint32_t CONSUMABLE_DATA_APPEARANCE_CHANGE = 28;  // slot
constexpr uint32_t APPEARANCE_CHANGE_MODE = 0;              // u32
constexpr uint32_t APPEARANCE_CHANGE_BYTES = 4;
constexpr uint32_t CONSUMABLE_DATA_BYTES = 32;
// Weapons after their scaling kinds (the strength kind is the power scale).
constexpr uint32_t WEAPON_DATA_MIN_POWER = 20;       // u32
constexpr uint32_t WEAPON_DATA_MAX_POWER = 24;       // u32
constexpr uint32_t WEAPON_DATA_DEFENSE_SCALE = 28;   // u32
constexpr uint32_t WEAPON_DATA_FIXED_DEFENSE = 32;   // u32
constexpr uint32_t WEAPON_DATA_EQUIPMENT = 36;
// The equipment block of armour, back items, trinkets and weapons, at the
// kind's offset above: stat records, default upgrades, infusion slots.
constexpr uint32_t EQUIPMENT_DEFAULT_STATS = 0;      // slot: stat record
constexpr uint32_t EQUIPMENT_SELECTABLE_STATS = 4;   // slot: stat choice list
constexpr uint32_t EQUIPMENT_UPGRADES = 8;           // two slots: upgrade items
constexpr uint32_t EQUIPMENT_INFUSION_COUNT = 16;    // u32, at most 4
constexpr uint32_t EQUIPMENT_INFUSION_FLAGS = 20;    // four u32
constexpr uint32_t EQUIPMENT_BYTES = 36;
// Tools: their uses and their kind (2: salvage); containers and gizmos:
// their flags (bit 0: stackable), then a container's contained item
// definitions and a gizmo's kind.
constexpr uint32_t TOOL_DATA_MAX_USES = 0;     // u32
constexpr uint32_t TOOL_DATA_KIND = 4;         // u32
constexpr uint32_t TOOL_DATA_BYTES = 8;
constexpr uint32_t CONTAINER_DATA_FLAGS = 0;   // u32
constexpr uint32_t CONTAINER_DATA_CONTENTS = 4;  // slot: item record slots
constexpr uint32_t CONTAINER_DATA_COUNT = 8;     // u32
// A container's type (2: it opens in a window) and that window's record.
constexpr uint32_t CONTAINER_DATA_TYPE = 12;     // u32
constexpr uint32_t CONTAINER_DATA_UI = 16;       // slot: container window record
constexpr uint32_t CONTAINER_DATA_BYTES = 20;
// The container window record: the key item (slot: an item record, none
// for no key), the keys one opening takes, and the file ids of the chest's
// base and lid pictures.
constexpr uint32_t CONTAINER_UI_KEY = 0;          // slot: item record
constexpr uint32_t CONTAINER_UI_KEY_COUNT = 4;    // u32
constexpr uint32_t CONTAINER_UI_BASE_IMAGE = 8;   // u32 file id
constexpr uint32_t CONTAINER_UI_LID_IMAGE = 12;   // u32 file id
constexpr uint32_t CONTAINER_UI_BYTES = 16;
// Bags: the number of inventory slots they open.
constexpr uint32_t BAG_DATA_SLOTS = 0;         // u32
constexpr uint32_t BAG_DATA_BYTES = 4;
constexpr uint32_t GIZMO_DATA_FLAGS = 0;       // u32
constexpr uint32_t GIZMO_DATA_KIND = 4;        // u32
constexpr uint32_t GIZMO_DATA_BYTES = 8;
constexpr uint32_t SKIN_LIST_ENTRIES = 0;      // slot: skin record slots
constexpr uint32_t SKIN_LIST_COUNT = 4;        // u32
constexpr uint32_t SKIN_LIST_FLAGS = 8;        // u32
constexpr uint32_t SKIN_LIST_BYTES = 12;
// A skin: its item type and type data, laid out as an item's.
constexpr uint32_t SKIN_TYPE = 72;             // u32
constexpr uint32_t SKIN_TYPE_DATA = 76;        // slot
constexpr uint32_t SKIN_RECORD_BYTES = 80;
constexpr uint32_t SKIN_DATA_KEY = 0;          // u32 of the skin's type data
// An armour skin whose type data asks for a preview (ARMOR_DATA_PREVIEW not
// 0) keeps its composite part's token after the fixed part: two u32, low
// first.
constexpr uint32_t SKIN_COMPOSITE_TOKEN = SKIN_FIXED_RECORD_BYTES;
constexpr uint32_t SKIN_PREVIEW_RECORD_BYTES = SKIN_COMPOSITE_TOKEN + 8;
// An outfit: its counted armour skins.
constexpr uint32_t OUTFIT_SKINS = LIST_SLOT;   // slot: skin record slots
constexpr uint32_t OUTFIT_SKIN_COUNT = LIST_COUNT;

// A skill: its ability block, its flag word and its own palette.
constexpr uint32_t SKILL_ABILITY = 36;  // slot: ability block
constexpr uint32_t SKILL_FLAGS = 48;    // u32
constexpr uint32_t SKILL_FLAG_GROUND_TARGETED = 0x1000;  // aimed at a place: the ability has a ground block
constexpr uint32_t SKILL_PALETTE = 52;  // slot: skill palette record (0 none)
constexpr uint32_t SKILL_ICON_FILE = 56;  // slot: text, the icon's file name (0 none)
constexpr uint32_t SKILL_EFFECTS = 60;       // slot: the effect entries (0 none)
constexpr uint32_t SKILL_EFFECT_COUNT = 64;  // u32
constexpr uint32_t SKILL_BUFF = 68;          // slot: the buff block (0: the skill is no buff)
// The kind of area the skill strikes and the kind of thing it is used on,
// each stored one above its value so that 0 says the skill has none.
constexpr uint32_t SKILL_AREA_TYPE = 72;      // u32, area type + 1 (0 none)
constexpr uint32_t SKILL_INTERACT_TYPE = 76;  // u32, interact type + 1 (0 none)
constexpr uint32_t SKILL_RECORD_BYTES = 80;
constexpr uint32_t SKILL_DESCRIPTION = 40;   // slot: the description record (0 none)
// A skill's description: the text ids of its name and its description, the
// facts its tooltip lists and a flag word (bit 1: the skill cannot be used
// from a bar).
constexpr uint32_t DESCRIPTION_NAME_TEXT = 0;   // u32 text id, 0 none
constexpr uint32_t DESCRIPTION_TEXT = 4;        // u32 text id, 0 none
constexpr uint32_t DESCRIPTION_FACTS = 8;       // slot: fact entries
constexpr uint32_t DESCRIPTION_FACT_COUNT = 12; // u32
constexpr uint32_t DESCRIPTION_FLAGS = 80;      // u32
constexpr uint32_t DESCRIPTION_BYTES = 84;
// A fact entry: what its data means, its own label, where it sorts, a flag
// word (bit 0: the next shown fact is hidden) and six typed value cells
// (a u32 content type, then 8 value bytes: an int, a float, a 64-bit
// duration in ms or, for a skill, its record's slot).
constexpr uint32_t FACT_DATA_TYPE = 0;          // u32, 0 to 18
constexpr uint32_t FACT_LABEL_TEXT = 4;         // u32 text id, 0: the fact kind's own label
constexpr uint32_t FACT_SORT_KEY = 8;           // i32
constexpr uint32_t FACT_FLAGS = 12;             // u32
constexpr uint32_t FACT_CELLS = 16;
constexpr uint32_t FACT_CELL_COUNT = 6;
constexpr uint32_t FACT_CELL_BYTES = 12;
// A fact about a creature the skill summons or a gadget it places: that
// creature's species record, or that gadget's record, whose numbers the
// fact gives (0: the skill's user's).
constexpr uint32_t FACT_SPECIES = FACT_CELLS + FACT_CELL_COUNT * FACT_CELL_BYTES;  // slot
constexpr uint32_t FACT_GADGET = FACT_SPECIES + 4;                                  // slot
// The fact's own icon, and the icon its kind of fact shows when neither it
// nor the skill it names has one (texts: the icons' file names, 0 none).
constexpr uint32_t FACT_ICON_FILE = FACT_GADGET + 4;       // slot: text
constexpr uint32_t FACT_KIND_ICON_FILE = FACT_ICON_FILE + 4;  // slot: text
constexpr uint32_t FACT_BYTES = FACT_KIND_ICON_FILE + 4;
// A skill's effect entry: the effect record's id, what it is played on, the
// attach point, its placement and the slot that says when it plays (12 the
// projectile of its missiles, 13 their impact).
constexpr uint32_t SKILL_EFFECT_DEF = 0;        // u32, effect record id
constexpr uint32_t SKILL_EFFECT_TARGET = 4;     // u32
constexpr uint32_t SKILL_EFFECT_POINT = 8;      // u64 token
constexpr uint32_t SKILL_EFFECT_PLACEMENT = 16; // u32, 0 to 8
constexpr uint32_t SKILL_EFFECT_SLOT = 20;      // u32, 0 to 19
constexpr uint32_t SKILL_EFFECT_BYTES = 24;
// An ability block (not a record of its own).
constexpr uint32_t ABILITY_RANGE = 0;              // float, > 0 for attacks
constexpr uint32_t ABILITY_MAX_CHARGES = 4;        // u32
constexpr uint32_t ABILITY_COMPANION_PALETTE = 8;  // slot: skill palette record
constexpr uint32_t ABILITY_COMPANION_SKILL = 12;   // slot: skill record
constexpr uint32_t ABILITY_FLAGS = 16;             // u32
constexpr uint32_t ABILITY_ENDURANCE_COST = 20;    // u32, percent of the endurance
constexpr uint32_t ABILITY_UPKEEP = 24;            // float, profession energy a second while it runs
constexpr uint32_t ABILITY_RESOURCE_COST = 28;     // u32, of the profession's resource
// A ground-targeted skill (skill flag 0x1000) has its area in a ground
// block named by the slot at 32; other skills leave it 0. Bytes 36 to 39
// are 0, so that the recharge, a 64-bit count of milliseconds, keeps the
// block's 8-byte layout.
constexpr uint32_t ABILITY_GROUND = 32;            // slot: ground block (0 none)
constexpr uint32_t ABILITY_RECHARGE = 40;          // u64 ms, 0: no recharge
// The animation sequence its use plays: two keys of the animation pack,
// each a sequence token and an animation token (u64 each); the alternate
// (played by an alternate animation state) is set when its sequence token
// is not 0. Then the signed repeat limits of the sequence's loop, the
// primary's minimum and maximum and the alternate's.
constexpr uint32_t ABILITY_SEQUENCE = 48;          // u64 sequence, u64 animation
constexpr uint32_t ABILITY_ALT_SEQUENCE = 64;      // u64 sequence, u64 animation
constexpr uint32_t ABILITY_REPEAT_MIN = 80;        // i32
constexpr uint32_t ABILITY_REPEAT_MAX = 84;        // i32
constexpr uint32_t ABILITY_ALT_REPEAT_MIN = 88;    // i32
constexpr uint32_t ABILITY_ALT_REPEAT_MAX = 92;    // i32
// The number its description gives on a line of its own (not above 0: no
// line), and the skills related to it that its tooltip previews one at a
// time (a related-skill list, 0 none).
constexpr uint32_t ABILITY_LINE_VALUE = 96;        // float
constexpr uint32_t ABILITY_RELATED_SKILLS = 100;   // slot: related-skill list
constexpr uint32_t ABILITY_BYTES = 104;
constexpr uint32_t ABILITY_GROUND_BYTES = ABILITY_BYTES;
// The ground block: the area and how it is aimed.
constexpr uint32_t GROUND_RADIUS = 0;              // float, 10 when not above 0
constexpr uint32_t GROUND_DECAL_TEXTURES = 4;      // two file slots (0: the default decal)
constexpr uint32_t GROUND_FLAGS = 12;              // u32, the ability's second flag word
constexpr uint32_t GROUND_MIN_RANGE = 16;          // float
constexpr uint32_t GROUND_MAX_RANGE = 20;          // float
constexpr uint32_t GROUND_PREVIEW_MODEL = 24;      // file slot (0: no preview)
constexpr uint32_t GROUND_ORIENTATION = 28;        // u32, 0 to 8: the models' forward and up axes
constexpr uint32_t GROUND_HIGHLIGHT = 32;          // u32, 0 to 5: what the area highlights
constexpr uint32_t GROUND_BYTES = 36;

// A skill palette: its type, flags and slot entries; each slot entry has
// its candidates, tried in order.
constexpr uint32_t PALETTE_TYPE = 36;          // u32
constexpr uint32_t PALETTE_FLAGS = 40;         // u32, bit 0 restricted
constexpr uint32_t PALETTE_ENTRIES = 44;       // slot: slot entries
constexpr uint32_t PALETTE_ENTRY_COUNT = 48;   // u32
constexpr uint32_t PALETTE_RECORD_BYTES = 52;
constexpr uint32_t PALETTE_ENTRY_PROFESSION = 0;       // u32, 0 any
constexpr uint32_t PALETTE_ENTRY_SLOT = 4;             // u32, 25 any
constexpr uint32_t PALETTE_ENTRY_CANDIDATES = 8;       // slot: candidates
constexpr uint32_t PALETTE_ENTRY_CANDIDATE_COUNT = 12; // u32
constexpr uint32_t PALETTE_ENTRY_BYTES = 16;
constexpr uint32_t CANDIDATE_SKILL = 0;          // slot: skill record
constexpr uint32_t CANDIDATE_EFFECT = 4;         // u32, 0 none
constexpr uint32_t CANDIDATE_MAP_MODE = 8;       // u32, 2 any
constexpr uint32_t CANDIDATE_MIN_LEVEL = 12;     // u32
constexpr uint32_t CANDIDATE_PROFESSION = 16;    // u32, 17 any
constexpr uint32_t CANDIDATE_CONTENT_REF = 20;   // u32, 0 none
constexpr uint32_t CANDIDATE_MIN_RANK = 24;      // u32
constexpr uint32_t CANDIDATE_STANCE = 28;        // u32, 0 any
constexpr uint32_t CANDIDATE_REQUIREMENT_A = 32; // u32, 0 none
constexpr uint32_t CANDIDATE_REQUIREMENT_B = 36; // u32, 0 none
constexpr uint32_t CANDIDATE_WEAPON_TYPE_2 = 40; // u32, 24 any, 25 none or 25
constexpr uint32_t CANDIDATE_WEAPON_TYPE_3 = 44; // u32
// How the candidates of one slot entry chain: an alternative of another
// skill (non-zero), the skill it follows (0: a first skill), the trait and
// the specialization it needs (0: none); flags bit 0 disables it.
constexpr uint32_t CANDIDATE_ALTERNATE = 48;      // u32, 0 none
constexpr uint32_t CANDIDATE_FLAGS = 52;          // u32, bit 0 disabled
constexpr uint32_t CANDIDATE_PREDECESSOR = 56;    // slot: skill record (0 none)
constexpr uint32_t CANDIDATE_TRAIT = 60;          // slot: trait record (0 none)
constexpr uint32_t CANDIDATE_SPECIALIZATION = 64; // slot: specialization record (0 none)
constexpr uint32_t CANDIDATE_BYTES = 68;
constexpr uint32_t CANDIDATE_FLAG_DISABLED = 1;
// A transformation (type 326): its flags (0x10: profession skills stay off
// the bar), its camera pair when it has one (flag word non-zero), and its
// two skill palettes of transformation slot values (0: none): its bar's
// (slots 0-4, values 16-20) and its downed bar's (slots 5-8, values 21-24).
constexpr uint32_t TRANSFORMATION_FLAGS = 36;           // u32
constexpr uint32_t TRANSFORMATION_HAS_CAMERA = 40;      // u32
constexpr uint32_t TRANSFORMATION_CAMERA = 44;          // 2 floats
constexpr uint32_t TRANSFORMATION_PALETTE = 52;         // slot: skill palette record
constexpr uint32_t TRANSFORMATION_DOWNED_PALETTE = 56;  // slot: skill palette record
constexpr uint32_t TRANSFORMATION_RECORD_BYTES = 60;
// A related-skill list: its skills (slots of skill records) and their count.
constexpr uint32_t RELATED_SKILLS = 0;       // slot: skill record slots
constexpr uint32_t RELATED_SKILL_COUNT = 4;  // u32
constexpr uint32_t RELATED_BYTES = 8;

// A species model record (type 9): the species it dresses. A species: its
// six body values. A world definition (type 61): its counted world ids.
constexpr uint32_t SPECIES_MODEL_SPECIES = 36;  // slot: species record
constexpr uint32_t SPECIES_MODEL_RECORD_BYTES = 40;
constexpr uint32_t SPECIES_BODY_SCALE = 36;     // float
constexpr uint32_t SPECIES_FLAGS = 40;          // u32
constexpr uint32_t SPECIES_BODY_SIZE = 44;      // u32, read as a float value
constexpr uint32_t SPECIES_BODY_HEIGHT = 48;    // float
constexpr uint32_t SPECIES_BODY_WIDTH = 52;     // float
constexpr uint32_t SPECIES_BODY_KIND = 56;      // u32
constexpr uint32_t SPECIES_RECORD_BYTES = 60;
constexpr uint32_t WORLD_IDS = LIST_SLOT;         // slot: u32 ids
constexpr uint32_t WORLD_ID_COUNT = LIST_COUNT;   // u32

// A profession definition (type 255).
constexpr uint32_t PROFESSION_FLAGS = 48;              // u32, bit 0: own name text
constexpr uint32_t PROFESSION_NAME_TEXT = 52;          // u32 text id
constexpr uint32_t PROFESSION_ID = 96;                 // u32
constexpr uint32_t PROFESSION_HEALTH_FACTOR = 100;     // float
constexpr uint32_t PROFESSION_HEALTH_NON_DEFAULT = 104;// float
constexpr uint32_t PROFESSION_HEALTH_WVW = 108;        // float
constexpr uint32_t PROFESSION_LINES = 112;             // slot: lines
constexpr uint32_t PROFESSION_LINE_COUNT = 116;        // u32
constexpr uint32_t PROFESSION_RECORD_BYTES = 120;
// A trait line of a profession: its counted 36-byte entries (the first
// word the trait offered, the second the value lists are searched by) and
// the line's type.
constexpr uint32_t PROFESSION_LINE_ENTRIES = 0;        // slot
constexpr uint32_t PROFESSION_LINE_ENTRY_COUNT = 4;    // u32
constexpr uint32_t PROFESSION_LINE_TYPE = 8;           // u32, the trait line's type (its name and artwork)
constexpr uint32_t PROFESSION_LINE_BYTES = 12;
constexpr uint32_t PROFESSION_ENTRY_TRAIT = 0;         // slot: the trait record the entry offers (0 none)
constexpr uint32_t PROFESSION_ENTRY_BYTES = 36;
// The level restrictions (type 116): 16-byte elements, one per restriction.
constexpr uint32_t RESTRICTIONS_ELEMENTS = 32;      // slot
constexpr uint32_t RESTRICTIONS_COUNT = 36;         // u32
constexpr uint32_t RESTRICTIONS_RECORD_BYTES = 40;
constexpr uint32_t RESTRICTION_KIND = 4;            // u32, 1: the account's highest level counts
constexpr uint32_t RESTRICTION_LEVEL = 8;           // u32
constexpr uint32_t RESTRICTION_BASE_LEVEL = 12;     // u32 flag: base level, not effective
constexpr uint32_t RESTRICTION_BYTES = 16;
// The attribute layout (type 203): two slots of value cells holding an
// integer array (kind 1: payload word 0 the elements' slot, word 1 the count).
constexpr uint32_t ATTRIBUTE_LAYOUT_TABLE = 40;     // slot: value cell
constexpr uint32_t ATTRIBUTE_LAYOUT_TABLE_ALT = 44; // slot: value cell
constexpr uint32_t ATTRIBUTE_LAYOUT_RECORD_BYTES = 48;
constexpr uint32_t VALUE_KIND_INTEGER_ARRAY = 1;
constexpr uint32_t VALUE_CELL_BYTES = 40;
constexpr uint32_t VALUE_CELL_PAYLOAD = 8;
// A recipe: type, discipline mask, output item, required rating, value,
// name, its counted ingredients (an item record and how many) and, for a
// guild schematic, how long the build takes.
constexpr uint32_t RECIPE_TYPE = 36;         // u32
constexpr uint32_t RECIPE_DISCIPLINES = 40;  // u32, bits 0-8, bits 10 and 11 flags
constexpr uint32_t RECIPE_OUTPUT = 44;       // slot: item record
constexpr uint32_t RECIPE_RATING = 48;       // u32, 0xFFFFFFFF: from the output item
constexpr uint32_t RECIPE_VALUE = 52;        // u32
constexpr uint32_t RECIPE_NAME_TEXT = 56;    // u32 text id, 0 none
constexpr uint32_t RECIPE_INGREDIENTS = 60;  // slot: ingredient entries
constexpr uint32_t RECIPE_INGREDIENT_COUNT = 64;  // u32
constexpr uint32_t RECIPE_DURATION = 68;     // u64 milliseconds, 0 none
constexpr uint32_t RECIPE_RECORD_BYTES = 76;
constexpr uint32_t RECIPE_INGREDIENT_ITEM = 0;    // slot: item record
constexpr uint32_t RECIPE_INGREDIENT_AMOUNT = 4;  // u32
constexpr uint32_t RECIPE_INGREDIENT_BYTES = 8;
// A dye colour: its counted per-material shift entries (five floats holding
// byte values: brightness, contrast, hue in degrees, saturation, lightness;
// then the material number).
constexpr uint32_t DYE_MATERIALS = LIST_SLOT;       // slot
constexpr uint32_t DYE_MATERIAL_COUNT = LIST_COUNT; // u32
constexpr uint32_t DYE_ENTRY_MATERIAL = 20;         // u32
constexpr uint32_t DYE_ENTRY_BYTES = 24;
constexpr uint32_t DYE_BASE_RGB = 44;               // three bytes: red, green, blue
constexpr uint32_t DYE_FLAGS = 48;                  // u32: bit 2 picks the swatch art
constexpr uint32_t DYE_RECORD_BYTES = 52;
// A dye set (type 124), and the colours of a colour picker: counted 20-byte
// colour entries, each naming a dye colour, with a restriction word.
constexpr uint32_t DYE_SET_COLORS = LIST_SLOT;        // slot
constexpr uint32_t DYE_SET_COLOR_COUNT = LIST_COUNT;  // u32
constexpr uint32_t DYE_SET_RECORD_BYTES = 44;
constexpr uint32_t COLOR_ENTRY_DYE = 0;               // slot: dye colour record
constexpr uint32_t COLOR_ENTRY_RESTRICTION = 16;      // u32, non-zero: not offered to everyone
constexpr uint32_t COLOR_ENTRY_BYTES = 20;
// An emblem part definition (type 14: the backgrounds or the foregrounds):
// counted 12-byte parts, each a 16-bit id and its counted texture file names
// (slots of texts).
constexpr uint32_t EMBLEM_PARTS_CONTENT_TYPE = 14;
constexpr uint32_t EMBLEM_PARTS_ENTRIES = LIST_SLOT;      // slot
constexpr uint32_t EMBLEM_PARTS_COUNT = LIST_COUNT;       // u32
constexpr uint32_t EMBLEM_PARTS_RECORD_BYTES = RECORD_HEADER_BYTES + 8;
constexpr uint32_t EMBLEM_PART_ID = 0;                    // u16
constexpr uint32_t EMBLEM_PART_TEXTURES_SLOT = 4;         // slot: text slots
constexpr uint32_t EMBLEM_PART_TEXTURE_COUNT = 8;         // u32
constexpr uint32_t EMBLEM_PART_BYTES = 12;
// The character-creation configuration (type 115) of one race and sex:
// presets, face and hair entries, option groups and companions.
constexpr uint32_t CREATE_PRESETS = 36;           // slot
constexpr uint32_t CREATE_PRESET_COUNT = 40;      // u32
constexpr uint32_t CREATE_FACES = 44;             // slot: token entries
constexpr uint32_t CREATE_FACE_COUNT = 48;
constexpr uint32_t CREATE_HAIR = 52;              // slot: token entries
constexpr uint32_t CREATE_HAIR_COUNT = 56;
constexpr uint32_t CREATE_GROUPS = 60;            // slot: option groups
constexpr uint32_t CREATE_GROUP_COUNT = 64;
constexpr uint32_t CREATE_COMPANIONS = 68;        // slot
constexpr uint32_t CREATE_COMPANION_COUNT = 72;
constexpr uint32_t CREATE_RECORD_BYTES = 76;
constexpr uint32_t PRESET_ID = 0;                 // u32
constexpr uint32_t PRESET_OPTION = 4;             // u32 option index
constexpr uint32_t PRESET_TEXTURE = 8;            // Token64 of the texture
constexpr uint32_t PRESET_NAME = 16;              // slot: text
constexpr uint32_t PRESET_VALUE_0 = 20;           // float
constexpr uint32_t PRESET_VALUE_1 = 24;           // float
constexpr uint32_t PRESET_WORD = 28;              // u32
constexpr uint32_t PRESET_BYTES = 40;
constexpr uint32_t TOKEN_ENTRY_SORT = 0;          // u32 sort key
constexpr uint32_t TOKEN_ENTRY_SORT_ALT = 4;      // u32 sort key under yotd
constexpr uint32_t TOKEN_ENTRY_TOKEN = 8;         // Token64 (the third and fourth words)
constexpr uint32_t TOKEN_ENTRY_VALUE = 16;        // u8
constexpr uint32_t TOKEN_ENTRY_FLAGS = 20;        // u32: 1 offered, 2 offered under yotd, 4 only in a change
constexpr uint32_t TOKEN_ENTRY_BYTES = 24;
constexpr uint32_t GROUP_OPTIONS = 0;             // slot
constexpr uint32_t GROUP_OPTION_COUNT = 4;
constexpr uint32_t GROUP_CHILDREN = 8;            // slot: option groups
constexpr uint32_t GROUP_CHILD_COUNT = 12;
constexpr uint32_t GROUP_TITLE = 16;              // u32 text id
constexpr uint32_t GROUP_TOOLTIP = 20;            // u32 text id
constexpr uint32_t GROUP_FLAGS = 24;              // u8: 1 not offered in creation, 2 offered in a limited change
constexpr uint32_t GROUP_CHILD_FLAGS = 25;        // u8 of the child list: 1 framed settings, 2 close-up
constexpr uint32_t GROUP_ICON = 26;               // u16 icon art number
constexpr uint32_t GROUP_BYTES = 28;
constexpr uint32_t OPTION_ADJUSTMENT = 0;         // u32 adjustment type
constexpr uint32_t OPTION_CONTROL_TYPE = 4;       // u32
constexpr uint32_t OPTION_CONTROL = 8;            // slot: slider, colour picker or doll buttons
constexpr uint32_t OPTION_CAPTION = 12;           // u32 text id
constexpr uint32_t OPTION_BYTES = 16;
constexpr uint32_t SLIDER_STEPS = 0;              // u32
constexpr uint32_t SLIDER_MIN = 4;                // float
constexpr uint32_t SLIDER_MAX = 8;                // float
constexpr uint32_t SLIDER_TARGET = 12;            // u32: morph, bone or scalar
constexpr uint32_t SLIDER_MORPH = 16;             // Token64 pair words
constexpr uint32_t SLIDER_BONE_NEGATIVE = 24;     // Token64, 0: no negative side
constexpr uint32_t SLIDER_BONE_POSITIVE = 32;     // Token64
constexpr uint32_t SLIDER_LEFT_LABEL = 40;        // u32 text id, 0 none
constexpr uint32_t SLIDER_RIGHT_LABEL = 44;       // u32 text id, 0 none
constexpr uint32_t SLIDER_BYTES = 48;
constexpr uint32_t PICKER_COLORS = 0;             // slot: colour entries
constexpr uint32_t PICKER_COLOR_COUNT = 4;
constexpr uint32_t PICKER_COLUMNS = 8;            // u32
constexpr uint32_t PICKER_ROWS = 12;              // u32
constexpr uint32_t PICKER_BYTES = 16;
constexpr uint32_t DOLL_COLUMNS = 0;              // u32 most columns
constexpr uint32_t DOLL_ROWS = 4;                 // u32 most rows
constexpr uint32_t DOLL_BYTES = 8;
constexpr uint32_t COMPANION_TYPE = 0;            // u32, 1-9
constexpr uint32_t COMPANION_NUMBER = 4;          // u32, from 1
constexpr uint32_t COMPANION_RECORD = 8;          // slot
constexpr uint32_t COMPANION_BYTES = 12;
// A trait: type 2 lists weapons (flags with bit 0 for the off hand, then
// the weapon type).
constexpr uint32_t TRAIT_TYPE = 40;            // u32
constexpr uint32_t TRAIT_WEAPONS = 44;         // slot
constexpr uint32_t TRAIT_WEAPON_COUNT = 48;    // u32
constexpr uint32_t TRAIT_PROFESSIONS = 52;     // u16, bits 7-15
constexpr uint32_t TRAIT_UNLOCK_LEVEL = 60;    // u32
constexpr uint32_t TRAIT_RECORD_BYTES = 64;
constexpr uint32_t TRAIT_WEAPON_FLAGS = 0;
constexpr uint32_t TRAIT_WEAPON_TYPE = 4;
constexpr uint32_t TRAIT_WEAPON_BYTES = 8;
// What a trait shows of itself, after the fields the build reads (its bit
// and tier, CharBuildSchema): its name, icon and description (a skill
// description record: name, text and the facts its tooltip lists) and its
// own fact list, whose first entry lends the trait the look of a skill.
constexpr uint32_t TRAIT_NAME_TEXT = 72;       // u32 text id, 0 none
constexpr uint32_t TRAIT_ICON_FILE = 76;       // slot: text, the icon's file name (0 none)
constexpr uint32_t TRAIT_DESCRIPTION = 80;     // slot: description record (0 none)
constexpr uint32_t TRAIT_FACTS = 84;           // slot: trait fact entries
constexpr uint32_t TRAIT_FACT_COUNT = 88;      // u32
constexpr uint32_t TRAIT_DISPLAY_BYTES = 92;
// A trait fact entry: its kind (1: it names a buff skill), two kind values
// and an extra value that the trait shows as a skill with, its own icon
// and description (each used where the trait has none) and the buff skill.
constexpr uint32_t TRAIT_FACT_KIND = 0;            // u32
constexpr uint32_t TRAIT_FACT_KIND_BUFF = 1;
constexpr uint32_t TRAIT_FACT_VALUE_1 = 4;         // u32
constexpr uint32_t TRAIT_FACT_VALUE_2 = 8;         // u32
constexpr uint32_t TRAIT_FACT_EXTRA = 12;          // u32
constexpr uint32_t TRAIT_FACT_ICON_FILE = 16;      // slot: text (0 none)
constexpr uint32_t TRAIT_FACT_DESCRIPTION = 20;    // slot: description record (0 none)
constexpr uint32_t TRAIT_FACT_SKILL = 24;          // slot: skill record with a buff block (0 none)
constexpr uint32_t TRAIT_FACT_BYTES = 28;
// The PvP definition (type 258): rank ranges, then its reward-track list.
constexpr uint32_t PVP_DEFINITION_TYPE = 258;
constexpr uint32_t PVP_RANKS = 36;             // slot
constexpr uint32_t PVP_RANK_COUNT = 40;        // u32
constexpr uint32_t PVP_TRACKS = 44;            // slot: track record slots
constexpr uint32_t PVP_TRACK_COUNT = 48;       // u32
constexpr uint32_t PVP_RECORD_BYTES = 52;
constexpr uint32_t RANK_POINTS = 0;            // u32 points per rank
constexpr uint32_t RANK_FIRST = 4;             // u32
constexpr uint32_t RANK_LAST = 8;              // u32
constexpr uint32_t RANK_NAME_TEXT = 12;        // u32 text id
constexpr uint32_t RANK_BYTES = 16;
// The world-versus-world definition (type 62).
constexpr uint32_t WVW_TRACKS = 36;            // slot: track record slots
constexpr uint32_t WVW_TRACK_COUNT = 40;       // u32
constexpr uint32_t WVW_DECAY_RATE = 228;       // u32
constexpr uint32_t WVW_DECAY_PERIOD_MS = 264;  // u32
constexpr uint32_t WVW_RECORD_BYTES = 268;
// An integer (338) or number (341) record: its value.
constexpr uint32_t VALUE_RECORD_VALUE = RECORD_HEADER_BYTES;
constexpr uint32_t VALUE_RECORD_BYTES = RECORD_HEADER_BYTES + 4;
// An achievement: its kind and tier record (value, count); an achievement
// bit names its parameter block (kind, then the slot of the record it names).
constexpr uint32_t ACHIEVEMENT_KIND = 36;        // u32
constexpr uint32_t ACHIEVEMENT_TIER = 40;        // slot: tier record
constexpr uint32_t ACHIEVEMENT_RECORD_BYTES = 44;
constexpr uint32_t TIER_VALUE = 36;              // u32
constexpr uint32_t TIER_COUNT = 40;              // u32
constexpr uint32_t TIER_RECORD_BYTES = 44;
constexpr uint32_t BIT_PARAMETER = 0;            // slot: parameter block
constexpr uint32_t PARAMETER_KIND = 0;           // u32
constexpr uint32_t PARAMETER_VALUE = 4;          // slot: record
constexpr uint32_t PARAMETER_BYTES = 8;
// An ability record of the progress system: its counted 12-byte levels
// (the cost is each level's second word). A storyline definition names its
// storyline record, whose flag word holds three flags.
constexpr uint32_t ABILITY_LEVELS = LIST_SLOT;       // slot
constexpr uint32_t ABILITY_LEVEL_COUNT = LIST_COUNT; // u32
constexpr uint32_t ABILITY_LEVEL_COST = 4;
constexpr uint32_t ABILITY_LEVEL_BYTES = 12;
constexpr uint32_t STORYLINE_RECORD = 48;            // slot
constexpr uint32_t STORYLINE_FLAGS = 32;             // u32 of that record
// A skill fact: the slot of its fact record and a word that, when set,
// takes the fact out of health scaling; the fact record holds the percent.
constexpr uint32_t SKILL_FACT_RECORD = 0;            // slot: fact record
constexpr uint32_t SKILL_FACT_FIXED = 64;            // u32, non-zero: no health percent
constexpr uint32_t SKILL_FACT_BYTES = 68;
constexpr uint32_t FACT_RECORD_PERCENT = 64;         // float
constexpr uint32_t FACT_RECORD_BYTES = 68;
// A flagged record list: counted 8-byte entries (flags, record slot).
constexpr uint32_t FLAGGED_ENTRIES = LIST_SLOT;      // slot
constexpr uint32_t FLAGGED_ENTRY_COUNT = LIST_COUNT; // u32
constexpr uint32_t FLAGGED_ENTRY_FLAGS = 0;          // u32, bit 2 (4) marks the entry
constexpr uint32_t FLAGGED_ENTRY_RECORD = 4;         // slot
constexpr uint32_t FLAGGED_ENTRY_BYTES = 8;
// A 48-byte file entry starts with the file reference of an archive file.
constexpr uint32_t FILE_ENTRY_FILE = 0;              // slot: file reference
constexpr uint32_t FILE_ENTRY_BYTES = 48;
// A record of type 274 keyed by a value.
constexpr uint32_t TYPE274_VALUE = 32;               // u32
// A configuration record (type 127): one value cell.
constexpr uint32_t CONFIG_RECORD_VALUE = RECORD_HEADER_BYTES;
constexpr uint32_t CONFIG_RECORD_BYTES = CONFIG_RECORD_VALUE + VALUE_CELL_BYTES;
// A dynamic camera definition (type 148, found by uid): its name, states,
// state modifiers, camera behaviours, default finaliser and orientation.
constexpr uint32_t DYNCAM_NAME = 36;              // slot: text
constexpr uint32_t DYNCAM_STATES = 40;            // slot: state records
constexpr uint32_t DYNCAM_STATE_COUNT = 44;       // u32
constexpr uint32_t DYNCAM_MODIFIERS = 48;         // slot: modifier records
constexpr uint32_t DYNCAM_MODIFIER_COUNT = 52;    // u32
constexpr uint32_t DYNCAM_BEHAVIORS = 56;         // slot: blueprints
constexpr uint32_t DYNCAM_BEHAVIOR_COUNT = 60;    // u32
constexpr uint32_t DYNCAM_FINALIZER = 64;         // slot: blueprint, 0 none
constexpr uint32_t DYNCAM_ORIENTATION = 68;       // u32, 0 or 1
constexpr uint32_t DYNCAM_RECORD_BYTES = 72;
// A camera state; its first 20 bytes (identity and name) are the tools'.
constexpr uint32_t DYNCAM_STATE_DELAY = 20;            // u32 ms
constexpr uint32_t DYNCAM_STATE_ACTIVATION = 24;       // u32 ms
constexpr uint32_t DYNCAM_STATE_CONDITIONS = 28;       // slot: blueprints
constexpr uint32_t DYNCAM_STATE_CONDITION_COUNT = 32;  // u32
constexpr uint32_t DYNCAM_STATE_BEHAVIORS = 36;        // slot: blueprints
constexpr uint32_t DYNCAM_STATE_BEHAVIOR_COUNT = 40;   // u32
constexpr uint32_t DYNCAM_STATE_FINALIZER = 44;        // slot: blueprint, 0 none
constexpr uint32_t DYNCAM_STATE_ORIENTATION = 48;      // u32
constexpr uint32_t DYNCAM_STATE_BYTES = 56;
// A state modifier: type (0, the spring), its three floats (damping ratio,
// stiffness, mass), the states it applies to (slots of state records of the
// same camera) and its mask.
constexpr uint32_t DYNCAM_MODIFIER_TYPE = 0;         // u32
constexpr uint32_t DYNCAM_MODIFIER_SPRING = 4;       // slot: three floats
constexpr uint32_t DYNCAM_MODIFIER_STATES = 8;       // slot: state record slots
constexpr uint32_t DYNCAM_MODIFIER_STATE_COUNT = 12; // u32
constexpr uint32_t DYNCAM_MODIFIER_FLAGS = 16;       // u32
constexpr uint32_t DYNCAM_MODIFIER_BYTES = 20;
// A blueprint of a behaviour, condition or finaliser: type, then the slot
// of its 32-bit data words (curve kinds end in a curve slot and count; the
// and/or conditions hold two blueprint slots).
constexpr uint32_t DYNCAM_BLUEPRINT_TYPE = 0;  // u32
constexpr uint32_t DYNCAM_BLUEPRINT_DATA = 4;  // slot
constexpr uint32_t DYNCAM_BLUEPRINT_BYTES = 8;
// A curve: application type, curve type, 8 bytes not read, then amplitude,
// shape, shift, base, range start, range end and weight (floats).
constexpr uint32_t DYNCAM_CURVE_APPLICATION = 0;
constexpr uint32_t DYNCAM_CURVE_TYPE = 4;
constexpr uint32_t DYNCAM_CURVE_FLOATS = 16;
constexpr uint32_t DYNCAM_CURVE_BYTES = 44;
// A leaderboard definition (type 197, found by Guid or data id): its ladder
// type (0 a personal board, 1 and 3 group boards), its entries (the
// boards) of 32 bytes, each beginning with its Guid (a counter objective
// names one), its description text (0: none) and its value columns.
constexpr uint32_t CONTENT_TYPE_LEADERBOARD = 197;
constexpr uint32_t LEADERBOARD_DEF_LADDER_TYPE = RECORD_HEADER_BYTES;      // u32
constexpr uint32_t LEADERBOARD_DEF_ENTRIES = RECORD_HEADER_BYTES + 4;      // slot: entries
constexpr uint32_t LEADERBOARD_DEF_ENTRY_COUNT = RECORD_HEADER_BYTES + 8;  // u32
constexpr uint32_t LEADERBOARD_DEF_DESCRIPTION = RECORD_HEADER_BYTES + 12;      // u32 text id
constexpr uint32_t LEADERBOARD_DEF_COMPONENTS = RECORD_HEADER_BYTES + 16;       // slot: components
constexpr uint32_t LEADERBOARD_DEF_COMPONENT_COUNT = RECORD_HEADER_BYTES + 20;  // u32
constexpr uint32_t LEADERBOARD_DEF_BYTES = RECORD_HEADER_BYTES + 24;
// A board: its Guid, its name (text id), its ranking mode (1: percentile
// ranks) and its reward tiers.
constexpr uint32_t LEADERBOARD_ENTRY_NAME = 16;        // u32 text id
constexpr uint32_t LEADERBOARD_ENTRY_RANKING = 20;     // u32
constexpr uint32_t LEADERBOARD_ENTRY_TIERS = 24;       // slot: tiers
constexpr uint32_t LEADERBOARD_ENTRY_TIER_COUNT = 28;  // u32
constexpr uint32_t LEADERBOARD_ENTRY_BYTES = 32;
// A value column: its name (text id) and its value format (0 integer, 1
// real, 2 percentage, 3 elapsed time, 4 date).
constexpr uint32_t LEADERBOARD_COMPONENT_NAME = 0;  // u32 text id
constexpr uint32_t LEADERBOARD_COMPONENT_TYPE = 4;  // u32
constexpr uint32_t LEADERBOARD_COMPONENT_BYTES = 8;
// A reward tier of a board: its Guid, what earns it (kind 0 a percentile,
// a float; 1 a rank, an i32; 2 a value of the first column), its icon
// (art file id, 0 none) and tooltip, and its reward (content type and data
// id; type 0: none).
constexpr uint32_t LEADERBOARD_TIER_KIND = 16;          // u32
constexpr uint32_t LEADERBOARD_TIER_THRESHOLD = 20;     // u32 / i32 / f32
constexpr uint32_t LEADERBOARD_TIER_ICON = 24;          // u32 art file id
constexpr uint32_t LEADERBOARD_TIER_TOOLTIP = 28;       // u32 text id
constexpr uint32_t LEADERBOARD_TIER_REWARD_TYPE = 32;   // u32 content type
constexpr uint32_t LEADERBOARD_TIER_REWARD_ID = 36;     // u32 data id
constexpr uint32_t LEADERBOARD_TIER_BYTES = 40;
// A reward coordinator (type 278, found by data id): its entries of 20
// bytes, each with the points it adds (signed, word 1), its name text (word
// 2), its kind (word 3; kind 1 is a tier) and its quality (word 4: the
// map info's tier icon, 1 to 10, 0 none).
constexpr uint32_t CONTENT_TYPE_REWARD_COORDINATOR = 278;
constexpr uint32_t COORDINATOR_ENTRIES = RECORD_HEADER_BYTES;           // slot: entries
constexpr uint32_t COORDINATOR_ENTRY_COUNT = RECORD_HEADER_BYTES + 4;   // u32
constexpr uint32_t COORDINATOR_BYTES = RECORD_HEADER_BYTES + 8;
constexpr uint32_t COORDINATOR_ENTRY_POINTS = 4;
constexpr uint32_t COORDINATOR_ENTRY_NAME_TEXT = 8;
constexpr uint32_t COORDINATOR_ENTRY_KIND = 12;
constexpr uint32_t COORDINATOR_ENTRY_QUALITY = 16;
constexpr uint32_t COORDINATOR_ENTRY_BYTES = 20;
constexpr uint32_t COORDINATOR_ENTRY_KIND_TIER = 1;
// A survey definition (type 183, found by data id): its title text, the
// slot and count of its questions of 8 bytes (kind: 0 a rating, 1 a line of
// text; the question's text) and the milliseconds it allows.
namespace SurveyRecord {
constexpr uint32_t CONTENT_TYPE_SURVEY = 183;
constexpr uint32_t SURVEY_TITLE_TEXT = RECORD_HEADER_BYTES;           // u32
constexpr uint32_t SURVEY_QUESTIONS = RECORD_HEADER_BYTES + 4;        // slot: questions
constexpr uint32_t SURVEY_QUESTION_COUNT = RECORD_HEADER_BYTES + 8;   // u32
constexpr uint32_t SURVEY_TIME_LIMIT_MS = RECORD_HEADER_BYTES + 12;   // u32
constexpr uint32_t SURVEY_RECORD_BYTES = RECORD_HEADER_BYTES + 16;
constexpr uint32_t QUESTION_KIND = 0, QUESTION_TEXT = 4, QUESTION_BYTES = 8;
}  // namespace SurveyRecord
// A season (type 292, found by data id): the slot of its ladder (none: the
// season keeps no ladder) and its title's text id.
constexpr uint32_t CONTENT_TYPE_SEASON = 292;
namespace SeasonRecord {
constexpr uint32_t SEASON_LADDER = RECORD_HEADER_BYTES;  // slot: ladder
constexpr uint32_t SEASON_NAME_TEXT = RECORD_HEADER_BYTES + 4;  // u32
constexpr uint32_t SEASON_RECORD_BYTES = RECORD_HEADER_BYTES + 8;
// A ladder: the slot and count of its divisions.
constexpr uint32_t LADDER_DIVISIONS = 0, LADDER_DIVISION_COUNT = 4, LADDER_BYTES = 8;
// A division: its guid, flags (LADDER_DIVISION_REPEATABLE), the colour its
// emblem shows (ARGB), its name's text id, and the slot and count of its
// tiers.
constexpr uint32_t DIVISION_GUID = 0, DIVISION_FLAGS = 16, DIVISION_COLOR = 20, DIVISION_NAME_TEXT = 24;
constexpr uint32_t DIVISION_TIERS = 28, DIVISION_TIER_COUNT = 32, DIVISION_BYTES = 36;
// A tier: its guid and the points it spans.
constexpr uint32_t TIER_GUID = 0, TIER_POINTS = 16, TIER_BYTES = 20;
// A ladder holds at most this many divisions and a division this many tiers.
constexpr uint32_t LADDER_DIVISIONS_MAX = 10, DIVISION_TIERS_MAX = 16;
}  // namespace SeasonRecord
// A credits record (type 138, found by data id) and what its entries
// point at.
namespace CreditsRecord {
constexpr uint32_t CONTENT_TYPE_CREDITS = 138;
constexpr uint32_t CREDITS_ENTRIES = RECORD_HEADER_BYTES;       // slot: entries
constexpr uint32_t CREDITS_ENTRY_COUNT = RECORD_HEADER_BYTES + 4;  // u32
constexpr uint32_t CREDITS_RECORD_BYTES = RECORD_HEADER_BYTES + 8;
// An entry: its type, then the slot of its data.
constexpr uint32_t ENTRY_TYPE = 0, ENTRY_DATA = 4, ENTRY_BYTES = 8;
constexpr uint32_t ENTRY_TYPE_HEADING = 0, ENTRY_TYPE_NAME_LIST = 2;
// A heading: its text id and style.
constexpr uint32_t HEADING_TEXT = 0, HEADING_STYLE = 4, HEADING_BYTES = 8;
// A name list: its title's text id (0: none), columns, the slot of its
// names, their count and its flags (bit 0: the title beside the names).
constexpr uint32_t NAMES_TITLE = 0, NAMES_COLUMNS = 4, NAMES_LIST = 8, NAMES_COUNT = 12, NAMES_FLAGS = 16;
constexpr uint32_t NAMES_BYTES = 20;
constexpr uint32_t NAMES_FLAG_BESIDE = 1;
// A name: the slot of its text.
constexpr uint32_t NAME_TEXT = 0, NAME_BYTES = 8;
}  // namespace CreditsRecord
// An announcement definition (type 160, found by data id): two message
// slots, a background slot, a predefined visual slot, its seconds on screen
// (f32), a content visual slot (a record of type 83, an image, or 84, a
// video), its flags (bit 0 clickable, bit 1 its alert stays until it
// closes), a chat text id (0: none) and the chat kind (0 to 5).
namespace AnnouncementRecord {
constexpr uint32_t CONTENT_TYPE_ANNOUNCEMENT = 160;
constexpr uint32_t DEF_MESSAGE_FIRST = RECORD_HEADER_BYTES;        // slot: message
constexpr uint32_t DEF_MESSAGE_SECOND = RECORD_HEADER_BYTES + 4;   // slot: message
constexpr uint32_t DEF_BACKGROUND = RECORD_HEADER_BYTES + 8;       // slot: background
constexpr uint32_t DEF_VISUAL = RECORD_HEADER_BYTES + 12;          // slot: predefined visual
constexpr uint32_t DEF_SECONDS = RECORD_HEADER_BYTES + 16;         // f32
constexpr uint32_t DEF_CONTENT_VISUAL = RECORD_HEADER_BYTES + 20;  // slot: content visual record
constexpr uint32_t DEF_FLAGS = RECORD_HEADER_BYTES + 24;
constexpr uint32_t DEF_CHAT_TEXT = RECORD_HEADER_BYTES + 28;
constexpr uint32_t DEF_CHAT_KIND = RECORD_HEADER_BYTES + 32;
constexpr uint32_t DEF_BYTES = RECORD_HEADER_BYTES + 36;
constexpr uint32_t DEF_FLAG_CLICKABLE = 1, DEF_FLAG_HOLDS_ALERT = 2;
// A message: its type and the slot of its type's data: a text (type 0),
// four text slots by team index (1), or a list slot and count of
// {team, text slot} pairs (2).
constexpr uint32_t MESSAGE_TYPE = 0, MESSAGE_DATA = 4, MESSAGE_BYTES = 8;
constexpr uint32_t MESSAGE_TYPE_TEXT = 0, MESSAGE_TYPE_PVP = 1, MESSAGE_TYPE_TEAM_LIST = 2;
constexpr uint32_t PVP_TEAMS = 4, TEAM_LIST_SLOT = 0, TEAM_LIST_COUNT = 4, TEAM_LIST_BYTES = 8;
constexpr uint32_t TEAM_ENTRY_TEAM = 0, TEAM_ENTRY_TEXT = 4, TEAM_ENTRY_BYTES = 8;
// A text: its text id, text type (only 0) and voice sound (0: none).
constexpr uint32_t TEXT_ID = 0, TEXT_TYPE = 4, TEXT_VOICE = 8, TEXT_BYTES = 12;
// A background: its type (only 0, predefined) and row; a predefined
// visual: its row.
constexpr uint32_t BACKGROUND_TYPE = 0, BACKGROUND_INDEX = 4, BACKGROUND_BYTES = 8;
constexpr uint32_t VISUAL_INDEX = 0, VISUAL_BYTES = 4;
// A content visual record: its file id and flags (bit 0: a video loops).
constexpr uint32_t CONTENT_TYPE_VISUAL_IMAGE = 83, CONTENT_TYPE_VISUAL_VIDEO = 84;
constexpr uint32_t CONTENT_VISUAL_FILE = RECORD_HEADER_BYTES, CONTENT_VISUAL_FLAGS = RECORD_HEADER_BYTES + 4;
constexpr uint32_t CONTENT_VISUAL_BYTES = RECORD_HEADER_BYTES + 8;
}  // namespace AnnouncementRecord
// A hint definition (type 22, found by its Guid): its body and title text
// ids (0: none), its picture's file id (0: none), its flags (bit 0 the
// action key on the picture, bit 1 may start over the world map, bit 2 has
// a title, bit 4 lights its anchor and holds the game's audio, bit 5 not
// closable), its kind (0 essential, otherwise optional), its category
// (0 to 10), the content anchor it points at (77: it floats) and the
// level it waits for (0: none), and the input actions whose keys its body
// text names: a slot of its first action's definition (0: none) and a slot
// of a list of further definitions' slots with its count. Its data id is
// its identity.
namespace HintRecord {
constexpr uint32_t CONTENT_TYPE_HINT = 22;
constexpr uint32_t DEF_TEXT = RECORD_HEADER_BYTES;            // u32 text id
constexpr uint32_t DEF_TITLE = RECORD_HEADER_BYTES + 4;       // u32 text id
constexpr uint32_t DEF_IMAGE = RECORD_HEADER_BYTES + 8;       // u32 file id
constexpr uint32_t DEF_FLAGS = RECORD_HEADER_BYTES + 12;      // u32
constexpr uint32_t DEF_KIND = RECORD_HEADER_BYTES + 16;       // u32
constexpr uint32_t DEF_CATEGORY = RECORD_HEADER_BYTES + 20;   // u32
constexpr uint32_t DEF_ANCHOR = RECORD_HEADER_BYTES + 24;     // u32
constexpr uint32_t DEF_MIN_LEVEL = RECORD_HEADER_BYTES + 28;  // u32
constexpr uint32_t DEF_ACTION = RECORD_HEADER_BYTES + 32;     // slot: input action definition
constexpr uint32_t DEF_ACTIONS = RECORD_HEADER_BYTES + 36;    // slot: list of definition slots
constexpr uint32_t DEF_ACTION_COUNT = RECORD_HEADER_BYTES + 40;  // u32
constexpr uint32_t DEF_BYTES = RECORD_HEADER_BYTES + 44;
}  // namespace HintRecord
// An input action definition (type 23): the action id (0 to 144) that
// selects the player's key binding.
namespace InputActionRecord {
constexpr uint32_t CONTENT_TYPE_INPUT_ACTION = 23;
constexpr uint32_t DEF_ACTION_ID = RECORD_HEADER_BYTES;  // u32
constexpr uint32_t DEF_BYTES = RECORD_HEADER_BYTES + 4;
}  // namespace InputActionRecord
// A recurring notification definition (type 44, walked in the content's
// order, known by its data id): its version, its reason (only 0), its icon
// and hover icon file ids and its tooltip's text id. The server raises a
// definition's version by the value named "Notification-" and its Guid.
namespace NotificationRecord {
constexpr uint32_t CONTENT_TYPE_NOTIFICATION = 44;
constexpr uint32_t DEF_VERSION = RECORD_HEADER_BYTES;       // u32
constexpr uint32_t DEF_REASON = RECORD_HEADER_BYTES + 4;    // u32
constexpr uint32_t DEF_ICON = RECORD_HEADER_BYTES + 8;      // u32 file id
constexpr uint32_t DEF_HOVER_ICON = RECORD_HEADER_BYTES + 12;  // u32 file id
constexpr uint32_t DEF_TOOLTIP = RECORD_HEADER_BYTES + 16;  // u32 text id
constexpr uint32_t DEF_BYTES = RECORD_HEADER_BYTES + 20;
}  // namespace NotificationRecord
// A group-finding category (type 207, walked in the content's order, which
// is the order the categories are shown in): its id (the reasons' category
// word), its icon's file id (32 x 32 art), its name's and its tooltip's text
// ids (0: none).
namespace LfgCategoryRecord {
constexpr uint32_t CONTENT_TYPE_LFG_CATEGORY = 207;
constexpr uint32_t CATEGORY_ID = RECORD_HEADER_BYTES;              // u32
constexpr uint32_t CATEGORY_ICON = RECORD_HEADER_BYTES + 4;        // u32 file id
constexpr uint32_t CATEGORY_NAME_TEXT = RECORD_HEADER_BYTES + 8;   // u32 text id
constexpr uint32_t CATEGORY_TOOLTIP_TEXT = RECORD_HEADER_BYTES + 12;  // u32 text id
constexpr uint32_t CATEGORY_BYTES = LFG_CATEGORY_RECORD_BYTES;
}  // namespace LfgCategoryRecord
}  // namespace ContentSchema
