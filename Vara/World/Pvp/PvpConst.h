#pragma once
// The PvP game's small enumerations and fixed content. The texts are
// entries of the game's string files; the fixed records are found by their
// Guids (a record of another content type than the role's counts as
// absent). A value outside an enumeration answers the generic text of its
// table with a warning, so a newer server's value never ends the client.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Layout/MlSchema.h"

constexpr uint32_t PVP_TEXT_QUEUE_UNRANKED = 61240;
constexpr uint32_t PVP_TEXT_QUEUE_RANKED = 61241;
constexpr uint32_t PVP_TEXT_QUEUE_TEAM_RATED = 61242;
constexpr uint32_t PVP_TEXT_QUEUE_SOLO_RATED = 61243;
constexpr uint32_t PVP_TEXT_QUEUE_OTHER = 61244;

// The game types' texts (0 and 9 share the generic one), the two pair
// tables' own texts for modes 3 and 4 and the flag table's six texts.
constexpr uint32_t PVP_TEXT_TYPE_GENERIC = 61250;
constexpr uint32_t PVP_TEXT_TYPE_FIRST = 61251;  // types 1 to 8 and 10 to 13, in order, 12 texts
constexpr uint32_t PVP_TEXT_PAIR_A_3 = 61270;
constexpr uint32_t PVP_TEXT_PAIR_A_4 = 61271;
constexpr uint32_t PVP_TEXT_PAIR_B_3 = 61272;
constexpr uint32_t PVP_TEXT_PAIR_B_4 = 61273;
constexpr uint32_t PVP_TEXT_FLAG_FIRST = 61280;  // six texts
constexpr uint32_t PVP_GAME_TYPES = 14;
constexpr uint32_t PVP_PROFESSIONS = 10;

// The text id of the type, and the coded text of it (in a scratch buffer).
uint32_t PvpQuadTextId(uint32_t kind);
TextCoded PvpQuadText(uint32_t kind);
// The profession (0 to 9); any other is logged and answers 0.
uint32_t PvpProfessionCheck(uint32_t profession);
uint32_t PvpTypeTextId(uint32_t type);
uint32_t PvpPairTextAId(uint32_t mode);
uint32_t PvpPairTextBId(uint32_t mode);
uint32_t PvpFlagTextId(uint32_t kind, bool flag);
TextCoded PvpTypeText(uint32_t type);

// Content types of the PvP game's records.
constexpr uint32_t PVP_CONTENT_TYPE_COLOR = 8;
constexpr uint32_t PVP_CONTENT_TYPE_PROGRESS = 38;
constexpr uint32_t PVP_CONTENT_TYPE_DYE_SET = 124;
constexpr uint32_t PVP_CONTENT_TYPE_GAME_DEF = 208;
constexpr uint32_t PVP_CONTENT_TYPE_TEAM_LIST = 260;
constexpr uint32_t PVP_CONTENT_TYPE_VALUE = 264;
constexpr uint32_t PVP_CONTENT_TYPE_CAMERA = 265;
constexpr uint32_t PVP_CONTENT_TYPE_LINKED = 266;
constexpr uint32_t PVP_CONTENT_TYPE_STAT = 267;
constexpr uint32_t PVP_CONTENT_TYPE_APPEARANCE = 268;
constexpr uint32_t PVP_CONTENT_TYPE_TEAM = 320;

// The fixed records' Guids.
constexpr Guid PVP_GUID_TEAM_1 = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x71, 0x01}};
constexpr Guid PVP_GUID_TEAM_2 = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x71, 0x02}};
constexpr Guid PVP_GUID_TEAM_NEUTRAL = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x71, 0x03}};
constexpr Guid PVP_GUID_COLOURS_1 = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x72, 0x01}};
constexpr Guid PVP_GUID_COLOURS_2 = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x72, 0x02}};
constexpr Guid PVP_GUID_EMBLEM_COLOUR = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x73, 0x01}};
constexpr Guid PVP_GUID_FIXED_A = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x74, 0x01}};
constexpr Guid PVP_GUID_FIXED_B = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x74, 0x02}};
constexpr Guid PVP_GUID_SPECIAL = {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x75, 0x01}};
// The tournaments' four description records (any type), by number 1 to 4.
constexpr Guid PVP_GUID_TOURNAMENT_DESCRIPTIONS[4] = {
    {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x76, 0x01}},
    {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x76, 0x02}},
    {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x76, 0x03}},
    {0x6C1B2A51, 0x3E07, 0x4F3A, {0x8E, 0x21, 0x14, 0x5A, 0x90, 0x3B, 0x76, 0x04}},
};

// The team list (the single record of type 260): a list (slot, count) of
// entries, each the slot of its team record and three words, the last the
// size of the team's stat table.
constexpr uint32_t PVP_TEAM_LIST_ENTRIES = 36;  // slot
constexpr uint32_t PVP_TEAM_LIST_COUNT = 40;    // u32
constexpr uint32_t PVP_TEAM_ENTRY_TEAM = 0;     // slot: team record (type 320)
constexpr uint32_t PVP_TEAM_ENTRY_STATS = 12;   // u32
constexpr uint32_t PVP_TEAM_ENTRY_BYTES = 16;

// The map definition's stat list, after the layout's fields: entries of a
// stat definition's slot and the points one count of it is worth there.
namespace PvpMapSchema {
constexpr uint32_t MAP_STATS = MapLayoutSchema::MAP_DEF_BYTES;  // slot: entries
constexpr uint32_t MAP_STAT_COUNT = MAP_STATS + 4;              // u32
constexpr uint32_t MAP_DEF_BYTES = MAP_STAT_COUNT + 4;
constexpr uint32_t STAT_DEF = 0;    // slot: stat definition (type 267)
constexpr uint32_t STAT_VALUE = 4;  // u32
constexpr uint32_t STAT_BYTES = 8;
}  // namespace PvpMapSchema
static_assert(PvpMapSchema::MAP_DEF_BYTES == ContentSchema::MAP_LOADING_ART,
              "the content's map definition's stat list comes before its loading art");

// The PvP definition (the single record of type 258): after its rank ranges
// and reward tracks (ContentSchema's PVP_RANKS to PVP_TRACK_COUNT), three
// lists (slot, count) of stat definition slots.
constexpr uint32_t PVP_CONTENT_TYPE_DEF = ContentSchema::PVP_DEFINITION_TYPE;
constexpr uint32_t PVP_DEF_STAT_LISTS = ContentSchema::PVP_RECORD_BYTES;  // 3 × (slot, u32 count)
constexpr uint32_t PVP_DEF_STAT_LIST_COUNT = 3;
constexpr uint32_t PVP_DEF_BYTES = PVP_DEF_STAT_LISTS + PVP_DEF_STAT_LIST_COUNT * 8;

// A spectator camera (type 265): how it is placed (2: at a fixed point)
// and the point.
constexpr uint32_t PVP_CAMERA_POSITION_KIND = 36;  // u32
constexpr uint32_t PVP_CAMERA_POSITION = 40;       // 3 floats
constexpr uint32_t PVP_CAMERA_BYTES = 52;
constexpr uint32_t PVP_CAMERA_AT_POINT = 2;
// The point of a camera placed at one (x, y, z); false for a camera placed
// otherwise.
bool PvpCameraGetPoint(const void* camera, float (&at)[3]);

const void* PvpGetFixedRecord(bool flag);
const void* PvpGetSpecialRecord();
// Tournament description record 1 to 4; null (logged) when the content lacks
// it or the number is none of them.
const void* PvpGetTournamentDescription(uint32_t number);
const void* PvpGetNeutralTeamDef();
const void* PvpGetTeamColourSet(uint32_t teamId);
// The colour every team emblem drawn from a look carries (type 8), or null.
const void* PvpGetEmblemColour();
// A team look (type 268): its emblem's foreground part id.
constexpr uint32_t PVP_APPEARANCE_EMBLEM = 36;  // u32
constexpr uint32_t PVP_APPEARANCE_BYTES = 40;
// The first linked record (type 266) whose first two words are value and owner.
const void* PvpFindLinkedRecord(uint32_t value, uint32_t owner);
// The team number of a team record: 1 or 2 for the fixed teams, else 0.
uint32_t PvpTeamNumberOf(const void* teamDef);
// The team list's entry of a team record, null when the list lacks it.
const void* PvpTeamListEntry(const void* teamDef);
// The record of the type with that uid; null for 0, none, or another type.
const void* PvpContentRecord(uint32_t contentType, uint32_t uid);
// The uid of a record (0 for null).
uint32_t PvpContentUid(const void* record);
