/*
 * Gives every stored preference record two matching descriptions, a byte-packed struct for code
 * and a field schema for the file, and ties them to a chunk code and a version number. Struct and
 * schema list the same fields in the same order, except that a counted array is two struct members
 * but one schema field. PrChunks.cpp builds its version tables from these schemas and stops
 * compiling if a version constant, the length of its table and the table's last schema disagree.
 * Everything here is a compile-time constant, so there is no run-time state to set up.
 */
#pragma once
// The preference chunks of the client: their codes, the current version of
// each, and the record an owner reads and writes at that version. The
// structs are the 64-bit layout (8-byte pointers) of the packed records, as
// the pack-file reader hands them over; the schemas declare the 32-bit sizes
// the files hold. Owners read with LockChunk(code, version) in OnPrefImport
// and write with WriteChunk(code, version, schema, &record) in OnPrefExport.

#include <cstdint>

#include "Services/Packfile/Packfile.h"

// The four characters identify a chunk in stored data, so changing a code would leave chunks
// written under the old one unmatched.
constexpr uint32_t PREF_CHUNK_AUDIO = PackFourCC("audo");
constexpr uint32_t PREF_CHUNK_GUESTING_SUMMARY = PackFourCC("gusu");
constexpr uint32_t PREF_CHUNK_PLAYER_SUMMARY = PackFourCC("plrs");
constexpr uint32_t PREF_CHUNK_CHAT = PackFourCC("chat");
constexpr uint32_t PREF_CHUNK_INPUT_BINDING = PackFourCC("inpt");
// This one code is registered for the local, character and account locations, so a code alone does
// not name a single chunk; location and code together do. The three registrations share one
// version table.
constexpr uint32_t PREF_CHUNK_CORE = PackFourCC("core");
constexpr uint32_t PREF_CHUNK_SQUAD = PackFourCC("sqwd");
// The three interface chunks are registered at different locations: this one local, "uxch"
// character and "uxac" account. Moving a field between their records therefore also changes the
// location it is kept in.
constexpr uint32_t PREF_CHUNK_UX_LOCAL = PackFourCC("uxlc");
constexpr uint32_t PREF_CHUNK_UX_CHAR = PackFourCC("uxch");
constexpr uint32_t PREF_CHUNK_UX_ACCOUNT = PackFourCC("uxac");
constexpr uint32_t PREF_CHUNK_DIALOG = PackFourCC("dlog");
constexpr uint32_t PREF_CHUNK_COMPASS = PackFourCC("umap");
constexpr uint32_t PREF_CHUNK_PVP = PackFourCC("pvpl");
constexpr uint32_t PREF_CHUNK_NOTIFICATIONS = PackFourCC("noti");
constexpr uint32_t PREF_CHUNK_GRAPHICS = PackFourCC("grfx");
// Three letters and a zero byte.
constexpr uint32_t PREF_CHUNK_PVP_EXTERNAL = PackFourCC("pex\0");

// Versions count from 0 and index the chunk's table in PrChunks.cpp, so a table has one row more
// than the number here: 3 for audio means rows 0 to 3. Raising a number without adding a row that
// ends the table with the expected schema fails the static_assert there.
constexpr unsigned PREF_AUDIO_VERSION = 3;
constexpr unsigned PREF_GUESTING_SUMMARY_VERSION = 1;
constexpr unsigned PREF_PLAYER_SUMMARY_VERSION = 3;
// A version can rise without a change of layout: rows 3, 4 and 5 of the chat table all use
// PREF_PACK_CHAT_V5, yet each has its own upgrade function. Equal layouts therefore do not mean
// that two versions can be treated as one.
constexpr unsigned PREF_CHAT_VERSION = 5;
constexpr unsigned PREF_INPUT_BINDING_VERSION = 1;
constexpr unsigned PREF_CORE_VERSION = 0;
constexpr unsigned PREF_SQUAD_VERSION = 0;
constexpr unsigned PREF_UX_LOCAL_VERSION = 6;
constexpr unsigned PREF_UX_CHAR_VERSION = 1;
// The table has thirteen rows, 0 to 12. Rows 6 and 7 share one schema, and so do rows 10 and 11,
// so the number in a schema's name is not a reliable row index.
constexpr unsigned PREF_UX_ACCOUNT_VERSION = 12;
constexpr unsigned PREF_DIALOG_VERSION = 0;
constexpr unsigned PREF_COMPASS_VERSION = 0;
constexpr unsigned PREF_PVP_VERSION = 1;
constexpr unsigned PREF_NOTIFICATIONS_VERSION = 0;
constexpr unsigned PREF_GRAPHICS_VERSION = 4;
constexpr unsigned PREF_PVP_EXTERNAL_VERSION = 0;

#pragma pack(push, 1)
// Byte packing holds for every struct from here to the pop. Without it the compiler would add
// padding: in PrefPackChatTab the 64-bit mask would move from offset 1 to offset 8 and no longer
// line up with the stored field. Members can be misaligned as a result, so copy a value out
// instead of binding a pointer or reference to it.
struct PrefPackAudio {
    uint32_t deviceId[4];
    uint8_t midiDeviceId;
    uint8_t volumeDialog;
    uint8_t volumeEffect;
    uint8_t volumeEnvironment;
    uint8_t volumeMaster;
    uint8_t volumeMusic;
    uint8_t volumeUi;
    uint8_t volumePlayerInstrument;
    uint8_t musicInterval;
    uint8_t outputFormat;
    uint8_t outputType;
    uint8_t quality;
    uint8_t speakerMode;
    uint8_t flags;
};
struct PrefPackGuestingSummaryEntry {
    uint32_t unlockTime;
    uint32_t shardId;
};
// The pointer makes the record 12 bytes in memory against 8 in the file. The count is in entries,
// not bytes, and is the only bound the array has.
struct PrefPackGuestingSummary {
    uint32_t entryCount;
    PrefPackGuestingSummaryEntry* entries;
};
// Fields are added at the end, so older layouts are leading parts of this one: the first 27 bytes
// are version 0, the first 52 version 1 and the first 56 version 2. There are no pointers, so the
// size is 73 bytes in memory and in the file.
struct PrefPackPlayerSummary {
    uint32_t awesomePoints;
    uint8_t legendaryItems;
    uint8_t mapProgress;
    uint32_t pvpGlory;
    uint8_t storyComplete;
    uint32_t wvwKills;
    uint32_t charSelectMedalDirtyBits;
    uint32_t addictionPlayTimeSeconds;
    uint32_t addictionTimeStampSecondsUtc2001;
    uint8_t achDailyCompleteCount;
    uint32_t achDailyExpirationTimeStampSecondsUtc2001;
    uint8_t achMonthlyCompleteCount;
    uint32_t achMonthlyExpirationTimeStampSecondsUtc2001;
    // Stored in place with no count, so a record always carries all three elements. A different
    // length would shift every field after it.
    uint8_t achLivingWorldCompleteCount[3];
    uint32_t achLivingWorldCategoryId[3];
    uint32_t achUnlockedRewardBits;
    uint32_t masteryStat;
    uint32_t pvpStat;
    uint32_t wvwStat;
    uint32_t vipLevel;
    uint8_t vipActive;
};
// 18 bytes in memory and 14 in the file, because the name widens from 4 bytes to 8. Tabs lie end
// to end, so the mask of tabs[1] starts at byte 19 of the array.
struct PrefPackChatTab {
    uint8_t targetChannel;
    uint64_t channelMask;
    const char16_t* name;
    uint8_t flags;
};
// The two pointers add 8 bytes to the 21 of the file, which makes 29 in memory. Offsets after the
// tabs pointer differ between the two: width is at 12 in the file and at 16 here.
struct PrefPackChat {
    uint8_t flags;
    uint8_t filterLevel;
    uint8_t textSize;
    uint8_t selected;
    uint32_t tabCount;
    PrefPackChatTab* tabs;
    uint16_t width;
    uint16_t height;
    uint8_t guildChannelMappingCount;  // a short counted array: an 8-bit count
    // Points to groups of four 32-bit values, so one index step moves 16 bytes. The count must
    // stay within 255; a list of 256 groups would wrap it to 0.
    uint32_t (*guildChannelMappings)[4];
};
struct PrefPackInputBindingBind {
    uint8_t type;
    uint8_t value1;
    uint8_t value2;
};
// Both binds are embedded by value, 1 + 3 + 3 = 7 bytes, so there is no null case for either; an
// unused one has to be expressed through its own values.
struct PrefPackInputBindingAction {
    uint8_t action;
    PrefPackInputBindingBind primary;
    PrefPackInputBindingBind secondary;
};
struct PrefPackInputBinding {
    uint32_t actionCount;
    PrefPackInputBindingAction* actions;
    // Follows the array's pointer, not its elements: offset 12 in memory and 8 in the file.
    uint8_t lastAction;
};
struct PackPrefCore {
    uint32_t buildId;
};
struct PrefPackSquad {
    uint16_t width;
    uint16_t height;
};
// Five pointers, each 4 bytes wider than in the file, turn the stored 38 bytes into 58.
struct PrefPackUxLocal {
    uint8_t flags;
    const char* cligateName;
    uint8_t varaDatacenter;
    uint8_t passwordVersion;
    // The length of the byte array that follows. The bytes are raw data without a promised
    // terminator, so string functions must not be used to measure them; the same holds for
    // encryptedPass and its count.
    uint32_t passwordHashCount;
    uint8_t* passwordHash;
    uint32_t encryptedPassCount;
    uint8_t* encryptedPass;
    // This string and provider use 16-bit characters, while cligateName above uses 8-bit ones, so
    // they need different string functions.
    const char16_t* email;
    const char16_t* provider;
    uint8_t languageText;
    uint8_t languageAudio;
    uint8_t territory;
    uint8_t uiScale;
    uint8_t achievementSortOrder;
    uint8_t achWatchListSortOrder;
    uint8_t streamingMode;
};
struct PrefPackUxChar {
    uint8_t flags;
    uint16_t inventoryBagState;
    uint16_t dyeFavorites[8];
};
struct PrefPackUxAccount {
    // 64 bits wide, unlike the 8-bit or 32-bit flags of the other records. Build masks from a
    // 64-bit one, since shifting a plain int by 32 or more is undefined.
    uint64_t flags;
    uint8_t clockMode;
    uint16_t cameraDistance;
    uint8_t cameraDollySensitivity;
    uint8_t cameraFov;
    uint8_t cameraRotation;
    uint8_t cameraShift;
    uint8_t cameraShiftVertical;
    uint8_t cameraShiftVerticalNear;
    uint8_t cameraOcclusionDetection;
    uint8_t guildRosterFilter;
    uint8_t pvpServerFilter;
    uint8_t teamColorMode;
    uint8_t teamScaleMode;
    uint16_t worldMapFilterBits;
    // The array sits in the middle of the record, so the three modes after it start at offset 32
    // in the file but at 36 in memory.
    uint32_t achievementCount;
    uint32_t* achievements;
    uint8_t groundTargetingMode;
    uint8_t contentDirectionMode;
    uint8_t wvwSimpleFloaterMode;
};
// The edges are ordered left, right, top, bottom, not left, top, right, bottom as in a Windows
// RECT, so the record cannot be copied over one as a block.
struct PrefPackDialogEntry {
    uint8_t flags;
    uint16_t left;
    uint16_t right;
    uint16_t top;
    uint16_t bottom;
};
struct PrefPackDialog {
    uint32_t entryCount;
    PrefPackDialogEntry* entryArray;
};
struct PrefPackCompassV0 {
    uint8_t flags;
    uint8_t opacity;
    uint8_t zoom;
    uint16_t width;
    uint16_t height;
};
// Three pointers bring the stored 40 bytes to 52 in memory. Each map array has its own count, and
// the two counts are independent.
struct PrefPackPvpFilter {
    uint32_t flagsDisallowed;
    uint32_t flagsRequired;
    uint32_t mapsDisallowedCount;
    uint32_t* mapsDisallowed;
    uint32_t mapsRequiredCount;
    uint32_t* mapsRequired;
    uint32_t scoreLimitRange;
    const char16_t* name;
    uint16_t reservedSlotsRange;
    uint16_t respawnTimeRange;
    uint16_t timeLimitRange;
    uint8_t teamSizeRange;
    uint8_t minPlayerRange;
};
// Data hangs at two levels: the record points to filters, and each filter points to its own maps
// and name. Copying the struct copies only the pointers, so the arrays must outlive the copy.
struct PrefPackPvp {
    uint32_t favoriteCount;
    uint32_t (*favorites)[4];
    uint32_t recentlyPlayedCount;
    uint32_t (*recentlyPlayed)[4];
    uint32_t filterCount;
    PrefPackPvpFilter* filters;
};
struct PrefPackNotificationAccountV0 {
    uint8_t alertId;
    uint8_t lastViewed;
};
struct PrefPackNotificationsV0 {
    uint32_t notificationCount;
    PrefPackNotificationAccountV0* notificationArray;
};
// Serves for sizes as well as for a position; both values are unsigned and range from 0 to 65535.
struct PrefPackGraphicsCoord2u {
    uint16_t x;
    uint16_t y;
};
// The three coordinate pairs are embedded, so there are no pointers and the size is 35 bytes in
// both forms. The 32-bit flags start at offset 6.
struct PrefPackGraphics {
    uint8_t mode;
    uint8_t preset;
    uint8_t animations;
    uint8_t antialiasing;
    uint8_t cinema;
    uint8_t environment;
    uint32_t flags;
    PrefPackGraphicsCoord2u fullscreenSize;
    uint8_t gamma;
    uint8_t postProc;
    uint8_t reflection;
    uint8_t refresh;
    uint8_t sampling;
    uint8_t screenMode;
    uint8_t shader;
    uint8_t shadow;
    uint8_t terrain;
    PrefPackGraphicsCoord2u windowPos;
    PrefPackGraphicsCoord2u windowSize;
    uint8_t frameLimit;
    uint8_t lodDistance;
    uint8_t charLimit;
    uint8_t charQuality;
};
struct PrefPackPvpExternal {
    uint32_t queuePrefs;
};
#pragma pack(pop)

// Being inline, a schema is one object with one address in the whole program, which suits code
// that compares schemas by address, as the version check in PrChunks.cpp does. The closing number
// is the sum of the stored widths: 16 for deviceId plus 14 single bytes gives 30.
inline constexpr PackFieldDef PREF_PACK_AUDIO_V3[] = {
    PackField(PACK_FIELD_DWORD4, "deviceId"),
    PackField(PACK_FIELD_BYTE, "midiDeviceId"),
    PackField(PACK_FIELD_BYTE, "volumeDialog"),
    PackField(PACK_FIELD_BYTE, "volumeEffect"),
    PackField(PACK_FIELD_BYTE, "volumeEnvironment"),
    PackField(PACK_FIELD_BYTE, "volumeMaster"),
    PackField(PACK_FIELD_BYTE, "volumeMusic"),
    PackField(PACK_FIELD_BYTE, "volumeUi"),
    PackField(PACK_FIELD_BYTE, "volumePlayerInstrument"),
    PackField(PACK_FIELD_BYTE, "musicInterval"),
    PackField(PACK_FIELD_BYTE, "outputFormat"),
    PackField(PACK_FIELD_BYTE, "outputType"),
    PackField(PACK_FIELD_BYTE, "quality"),
    PackField(PACK_FIELD_BYTE, "speakerMode"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PrefPackAudio", 30),
};
PACK_SCHEMA_CHECK(PrefPackAudio, PREF_PACK_AUDIO_V3);

// An element's schema has to be declared before the record that refers to it, so nested records
// come first throughout.
inline constexpr PackFieldDef PREF_PACK_GUESTING_SUMMARY_ENTRY[] = {
    PackField(PACK_FIELD_DWORD, "unlockTime"),
    PackField(PACK_FIELD_DWORD, "shardId"),
    PackFieldEnd("PrefPackGuestingSummaryEntry", 8),
};
PACK_SCHEMA_CHECK(PrefPackGuestingSummaryEntry, PREF_PACK_GUESTING_SUMMARY_ENTRY);
// One array field covers two struct members, the count and the pointer, and bears the pointer's
// name. It takes 4 + 4 = 8 bytes however many entries there are.
inline constexpr PackFieldDef PREF_PACK_GUESTING_SUMMARY_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "entries", PREF_PACK_GUESTING_SUMMARY_ENTRY),
    PackFieldEnd("PrefPackGuestingSummary", 8),
};
PACK_SCHEMA_CHECK(PrefPackGuestingSummary, PREF_PACK_GUESTING_SUMMARY_V1);

// 'plrs' as stored: each older version is a prefix of the next (version 2
// adds "achUnlockedRewardBits" to version 1).
#define PREF_PLAYER_SUMMARY_V0_FIELDS                                                          \
    PackField(PACK_FIELD_DWORD, "awesomePoints"), PackField(PACK_FIELD_BYTE, "legendaryItems"), \
        PackField(PACK_FIELD_BYTE, "mapProgress"), PackField(PACK_FIELD_DWORD, "pvpGlory"),     \
        PackField(PACK_FIELD_BYTE, "storyComplete"), PackField(PACK_FIELD_DWORD, "wvwKills"),   \
        PackField(PACK_FIELD_DWORD, "charSelectMedalDirtyBits"),                               \
        PackField(PACK_FIELD_DWORD, "addictionPlayTimeSeconds"),                               \
        PackField(PACK_FIELD_DWORD, "addictionTimeStampSecondsUtc2001")
// Adds 1 + 4 + 1 + 4 + 3 + 12 = 25 bytes to version 0's 27, giving 52. Both macros must stay
// defined after this header, because PrChunks.cpp expands them for versions 1 and 2. An edit here
// changes versions 1, 2 and 3 together, so a new field belongs in the list of the version that
// introduces it.
#define PREF_PLAYER_SUMMARY_V1_FIELDS                                                             \
    PREF_PLAYER_SUMMARY_V0_FIELDS, PackField(PACK_FIELD_BYTE, "achDailyCompleteCount"),           \
        PackField(PACK_FIELD_DWORD, "achDailyExpirationTimeStampSecondsUtc2001"),                 \
        PackField(PACK_FIELD_BYTE, "achMonthlyCompleteCount"),                                    \
        PackField(PACK_FIELD_DWORD, "achMonthlyExpirationTimeStampSecondsUtc2001"),               \
        PackFieldRef(PACK_FIELD_FIXED_ARRAY, "achLivingWorldCompleteCount", PACK_SCHEMA_BYTE, 3), \
        PackFieldRef(PACK_FIELD_FIXED_ARRAY, "achLivingWorldCategoryId", PACK_SCHEMA_DWORD, 3)
// Describes old stored data only. It has no PACK_SCHEMA_CHECK because the struct follows the
// current layout.
inline constexpr PackFieldDef PREF_PACK_PLAYER_SUMMARY_V0[] = {
    PREF_PLAYER_SUMMARY_V0_FIELDS,
    PackFieldEnd("PrefPackPlayerSummary", 27),
};
// Version 1's 52 bytes, 4 for the reward bits, 16 for the four values after them and 1 for the
// last make 73. The 'plrs' table has no upgrade functions and older values are carried over by
// field name, so renaming a string here would lose the value stored under the old name.
inline constexpr PackFieldDef PREF_PACK_PLAYER_SUMMARY_V3[] = {
    PREF_PLAYER_SUMMARY_V1_FIELDS,
    PackField(PACK_FIELD_DWORD, "achUnlockedRewardBits"),
    PackField(PACK_FIELD_DWORD, "masteryStat"),
    PackField(PACK_FIELD_DWORD, "pvpStat"),
    PackField(PACK_FIELD_DWORD, "wvwStat"),
    PackField(PACK_FIELD_DWORD, "vipLevel"),
    PackField(PACK_FIELD_BYTE, "vipActive"),
    PackFieldEnd("PrefPackPlayerSummary", 73),
};
PACK_SCHEMA_CHECK(PrefPackPlayerSummary, PREF_PACK_PLAYER_SUMMARY_V3);

inline constexpr PackFieldDef PREF_PACK_CHAT_TAB[] = {
    PackField(PACK_FIELD_BYTE, "targetChannel"),
    PackField(PACK_FIELD_QWORD, "channelMask"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_BYTE, "flags"),
    PackFieldEnd("PrefPackChatTab", 14),
};
PACK_SCHEMA_CHECK(PrefPackChatTab, PREF_PACK_CHAT_TAB);
// The short array takes a 1-byte count and a 4-byte reference, so the sum is 4 + 8 + 2 + 2 + 5 =
// 21. Versions 3 and 4 are read through this schema too, so a new layout needs a schema of its own
// instead of an edit here.
inline constexpr PackFieldDef PREF_PACK_CHAT_V5[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_BYTE, "filterLevel"),
    PackField(PACK_FIELD_BYTE, "textSize"),
    PackField(PACK_FIELD_BYTE, "selected"),
    PackFieldRef(PACK_FIELD_ARRAY, "tabs", PREF_PACK_CHAT_TAB),
    PackField(PACK_FIELD_WORD, "width"),
    PackField(PACK_FIELD_WORD, "height"),
    PackFieldRef(PACK_FIELD_ARRAY_BYTE, "guildChannelMappings", PACK_SCHEMA_DWORD4),
    PackFieldEnd("PrefPackChat", 21),
};
PACK_SCHEMA_CHECK(PrefPackChat, PREF_PACK_CHAT_V5);

inline constexpr PackFieldDef PREF_PACK_INPUT_BINDING_BIND[] = {
    PackField(PACK_FIELD_BYTE, "type"),
    PackField(PACK_FIELD_BYTE, "value1"),
    PackField(PACK_FIELD_BYTE, "value2"),
    PackFieldEnd("PrefPackInputBindingBind", 3),
};
PACK_SCHEMA_CHECK(PrefPackInputBindingBind, PREF_PACK_INPUT_BINDING_BIND);
// An inline field adds the full size of its nested record, 3 bytes for each bind, and no
// reference.
inline constexpr PackFieldDef PREF_PACK_INPUT_BINDING_ACTION[] = {
    PackField(PACK_FIELD_BYTE, "action"),
    PackFieldRef(PACK_FIELD_INLINE, "primary", PREF_PACK_INPUT_BINDING_BIND),
    PackFieldRef(PACK_FIELD_INLINE, "secondary", PREF_PACK_INPUT_BINDING_BIND),
    PackFieldEnd("PrefPackInputBindingAction", 7),
};
PACK_SCHEMA_CHECK(PrefPackInputBindingAction, PREF_PACK_INPUT_BINDING_ACTION);
inline constexpr PackFieldDef PREF_PACK_INPUT_BINDING_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "actions", PREF_PACK_INPUT_BINDING_ACTION),
    PackField(PACK_FIELD_BYTE, "lastAction"),
    PackFieldEnd("PrefPackInputBinding", 9),
};
PACK_SCHEMA_CHECK(PrefPackInputBinding, PREF_PACK_INPUT_BINDING_V1);

inline constexpr PackFieldDef PACK_PREF_CORE_V0[] = {
    PackField(PACK_FIELD_DWORD, "buildId"),
    PackFieldEnd("PackPrefCore", 4),
};
PACK_SCHEMA_CHECK(PackPrefCore, PACK_PREF_CORE_V0);

inline constexpr PackFieldDef PREF_PACK_SQUAD_V0[] = {
    PackField(PACK_FIELD_WORD, "width"),
    PackField(PACK_FIELD_WORD, "height"),
    PackFieldEnd("PrefPackSquad", 4),
};
PACK_SCHEMA_CHECK(PrefPackSquad, PREF_PACK_SQUAD_V0);

// Ten single bytes, three 4-byte string references and two 8-byte arrays make 10 + 12 + 16 = 38;
// text and array contents are not part of that size.
inline constexpr PackFieldDef PREF_PACK_UX_LOCAL_V6[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_STRING, "cligateName"),
    PackField(PACK_FIELD_BYTE, "varaDatacenter"),
    PackField(PACK_FIELD_BYTE, "passwordVersion"),
    PackFieldRef(PACK_FIELD_ARRAY, "passwordHash", PACK_SCHEMA_BYTE),
    PackFieldRef(PACK_FIELD_ARRAY, "encryptedPass", PACK_SCHEMA_BYTE),
    PackField(PACK_FIELD_WSTRING, "email"),
    PackField(PACK_FIELD_WSTRING, "provider"),
    PackField(PACK_FIELD_BYTE, "languageText"),
    PackField(PACK_FIELD_BYTE, "languageAudio"),
    PackField(PACK_FIELD_BYTE, "territory"),
    PackField(PACK_FIELD_BYTE, "uiScale"),
    PackField(PACK_FIELD_BYTE, "achievementSortOrder"),
    PackField(PACK_FIELD_BYTE, "achWatchListSortOrder"),
    PackField(PACK_FIELD_BYTE, "streamingMode"),
    PackFieldEnd("PrefPackUxLocal", 38),
};
PACK_SCHEMA_CHECK(PrefPackUxLocal, PREF_PACK_UX_LOCAL_V6);

// The last argument of a fixed array counts elements, not bytes: 8 words take 16 bytes, and 1 + 2
// + 16 = 19.
inline constexpr PackFieldDef PREF_PACK_UX_CHAR_V1[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_WORD, "inventoryBagState"),
    PackFieldRef(PACK_FIELD_FIXED_ARRAY, "dyeFavorites", PACK_SCHEMA_WORD, 8),
    PackFieldEnd("PrefPackUxChar", 19),
};
PACK_SCHEMA_CHECK(PrefPackUxChar, PREF_PACK_UX_CHAR_V1);

// The sum is 8 for the flags, 15 single bytes, two words and one 8-byte array: 8 + 15 + 4 + 8 =
// 35.
inline constexpr PackFieldDef PREF_PACK_UX_ACCOUNT_V12[] = {
    PackField(PACK_FIELD_QWORD, "flags"),
    PackField(PACK_FIELD_BYTE, "clockMode"),
    PackField(PACK_FIELD_WORD, "cameraDistance"),
    PackField(PACK_FIELD_BYTE, "cameraDollySensitivity"),
    PackField(PACK_FIELD_BYTE, "cameraFov"),
    PackField(PACK_FIELD_BYTE, "cameraRotation"),
    PackField(PACK_FIELD_BYTE, "cameraShift"),
    PackField(PACK_FIELD_BYTE, "cameraShiftVertical"),
    PackField(PACK_FIELD_BYTE, "cameraShiftVerticalNear"),
    PackField(PACK_FIELD_BYTE, "cameraOcclusionDetection"),
    PackField(PACK_FIELD_BYTE, "guildRosterFilter"),
    PackField(PACK_FIELD_BYTE, "pvpServerFilter"),
    PackField(PACK_FIELD_BYTE, "teamColorMode"),
    PackField(PACK_FIELD_BYTE, "teamScaleMode"),
    PackField(PACK_FIELD_WORD, "worldMapFilterBits"),
    PackFieldRef(PACK_FIELD_ARRAY, "achievements", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_BYTE, "groundTargetingMode"),
    PackField(PACK_FIELD_BYTE, "contentDirectionMode"),
    PackField(PACK_FIELD_BYTE, "wvwSimpleFloaterMode"),
    PackFieldEnd("PrefPackUxAccount", 35),
};
PACK_SCHEMA_CHECK(PrefPackUxAccount, PREF_PACK_UX_ACCOUNT_V12);

inline constexpr PackFieldDef PREF_PACK_DIALOG_ENTRY[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_WORD, "left"),
    PackField(PACK_FIELD_WORD, "right"),
    PackField(PACK_FIELD_WORD, "top"),
    PackField(PACK_FIELD_WORD, "bottom"),
    PackFieldEnd("PrefPackDialogEntry", 9),
};
PACK_SCHEMA_CHECK(PrefPackDialogEntry, PREF_PACK_DIALOG_ENTRY);
inline constexpr PackFieldDef PREF_PACK_DIALOG_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "entryArray", PREF_PACK_DIALOG_ENTRY),
    PackFieldEnd("PrefPackDialog", 8),
};
PACK_SCHEMA_CHECK(PrefPackDialog, PREF_PACK_DIALOG_V0);

inline constexpr PackFieldDef PREF_PACK_COMPASS_V0[] = {
    PackField(PACK_FIELD_BYTE, "flags"),
    PackField(PACK_FIELD_BYTE, "opacity"),
    PackField(PACK_FIELD_BYTE, "zoom"),
    PackField(PACK_FIELD_WORD, "width"),
    PackField(PACK_FIELD_WORD, "height"),
    PackFieldEnd("PrefPackCompassV0", 7),
};
PACK_SCHEMA_CHECK(PrefPackCompassV0, PREF_PACK_COMPASS_V0);

// Three dwords, two arrays, one string, three words and two bytes: 12 + 16 + 4 + 6 + 2 = 40. This
// is the size of one element of the filters array below.
inline constexpr PackFieldDef PREF_PACK_PVP_FILTER[] = {
    PackField(PACK_FIELD_DWORD, "flagsDisallowed"),
    PackField(PACK_FIELD_DWORD, "flagsRequired"),
    PackFieldRef(PACK_FIELD_ARRAY, "mapsDisallowed", PACK_SCHEMA_DWORD),
    PackFieldRef(PACK_FIELD_ARRAY, "mapsRequired", PACK_SCHEMA_DWORD),
    PackField(PACK_FIELD_DWORD, "scoreLimitRange"),
    PackField(PACK_FIELD_WSTRING, "name"),
    PackField(PACK_FIELD_WORD, "reservedSlotsRange"),
    PackField(PACK_FIELD_WORD, "respawnTimeRange"),
    PackField(PACK_FIELD_WORD, "timeLimitRange"),
    PackField(PACK_FIELD_BYTE, "teamSizeRange"),
    PackField(PACK_FIELD_BYTE, "minPlayerRange"),
    PackFieldEnd("PrefPackPvpFilter", 40),
};
PACK_SCHEMA_CHECK(PrefPackPvpFilter, PREF_PACK_PVP_FILTER);
// Three arrays of 8 bytes each. The first two have elements of 16 bytes, the third elements of 40.
inline constexpr PackFieldDef PREF_PACK_PVP_V1[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "favorites", PACK_SCHEMA_DWORD4),
    PackFieldRef(PACK_FIELD_ARRAY, "recentlyPlayed", PACK_SCHEMA_DWORD4),
    PackFieldRef(PACK_FIELD_ARRAY, "filters", PREF_PACK_PVP_FILTER),
    PackFieldEnd("PrefPackPvp", 24),
};
PACK_SCHEMA_CHECK(PrefPackPvp, PREF_PACK_PVP_V1);

inline constexpr PackFieldDef PREF_PACK_NOTIFICATION_ACCOUNT_V0[] = {
    PackField(PACK_FIELD_BYTE, "alertId"),
    PackField(PACK_FIELD_BYTE, "lastViewed"),
    PackFieldEnd("PrefPackNotificationAccountV0", 2),
};
PACK_SCHEMA_CHECK(PrefPackNotificationAccountV0, PREF_PACK_NOTIFICATION_ACCOUNT_V0);
inline constexpr PackFieldDef PREF_PACK_NOTIFICATIONS_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "notificationArray", PREF_PACK_NOTIFICATION_ACCOUNT_V0),
    PackFieldEnd("PrefPackNotificationsV0", 8),
};
PACK_SCHEMA_CHECK(PrefPackNotificationsV0, PREF_PACK_NOTIFICATIONS_V0);

inline constexpr PackFieldDef PREF_PACK_GRAPHICS_COORD2U[] = {
    PackField(PACK_FIELD_WORD, "x"),
    PackField(PACK_FIELD_WORD, "y"),
    PackFieldEnd("PrefPackGraphicsCoord2u", 4),
};
PACK_SCHEMA_CHECK(PrefPackGraphicsCoord2u, PREF_PACK_GRAPHICS_COORD2U);
// Adds up as 6 + 4 + 4 + 9 + 8 + 4 = 35, with each coordinate pair counting 4. Older graphics
// layouts have their own schemas, so a field inserted here without a new version would misread
// chunks already stored as version 4.
inline constexpr PackFieldDef PREF_PACK_GRAPHICS_V4[] = {
    PackField(PACK_FIELD_BYTE, "mode"),
    PackField(PACK_FIELD_BYTE, "preset"),
    PackField(PACK_FIELD_BYTE, "animations"),
    PackField(PACK_FIELD_BYTE, "antialiasing"),
    PackField(PACK_FIELD_BYTE, "cinema"),
    PackField(PACK_FIELD_BYTE, "environment"),
    PackField(PACK_FIELD_DWORD, "flags"),
    PackFieldRef(PACK_FIELD_INLINE, "fullscreenSize", PREF_PACK_GRAPHICS_COORD2U),
    PackField(PACK_FIELD_BYTE, "gamma"),
    PackField(PACK_FIELD_BYTE, "postProc"),
    PackField(PACK_FIELD_BYTE, "reflection"),
    PackField(PACK_FIELD_BYTE, "refresh"),
    PackField(PACK_FIELD_BYTE, "sampling"),
    PackField(PACK_FIELD_BYTE, "screenMode"),
    PackField(PACK_FIELD_BYTE, "shader"),
    PackField(PACK_FIELD_BYTE, "shadow"),
    PackField(PACK_FIELD_BYTE, "terrain"),
    PackFieldRef(PACK_FIELD_INLINE, "windowPos", PREF_PACK_GRAPHICS_COORD2U),
    PackFieldRef(PACK_FIELD_INLINE, "windowSize", PREF_PACK_GRAPHICS_COORD2U),
    PackField(PACK_FIELD_BYTE, "frameLimit"),
    PackField(PACK_FIELD_BYTE, "lodDistance"),
    PackField(PACK_FIELD_BYTE, "charLimit"),
    PackField(PACK_FIELD_BYTE, "charQuality"),
    PackFieldEnd("PrefPackGraphics", 35),
};
PACK_SCHEMA_CHECK(PrefPackGraphics, PREF_PACK_GRAPHICS_V4);

// Row 0 is the whole table for this chunk. A changed layout would take a new schema, a second row
// and version number 1, while this schema stays to read chunks stored earlier.
inline constexpr PackFieldDef PREF_PACK_PVP_EXTERNAL_V0[] = {
    PackField(PACK_FIELD_DWORD, "queuePrefs"),
    PackFieldEnd("PrefPackPvpExternal", 4),
};
PACK_SCHEMA_CHECK(PrefPackPvpExternal, PREF_PACK_PVP_EXTERNAL_V0);
