#pragma once
// The fixed knowledge of world-versus-world play: team ids and colours, the
// WvW map indices and their map definitions, the rank and experience
// tables, the world Guids and the legacy worlds the big battle context is
// told about.
//
// Teams: 0 invalid, 1 red, 2 blue, 3 green, 4 neutral (WVW_TEAM_IDS).
// Map indices 0..6 (WVW_MAPS; 7 stands for none): 0..5 battle maps, 6 the
// hub; index 4 has no map.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Wvw/WvwMatchTable.h"

constexpr unsigned WVW_MAPS = 7;
constexpr unsigned WVW_MAP_NONE = 7;
constexpr unsigned WVW_MAP_HUB = 6;
constexpr uint32_t WVW_CONTENT_TYPE_WORLD = 294;
constexpr uint32_t WVW_CONTENT_TYPE_TEAM = 320;

namespace WvwSchema {
// A world record (type 294): its world id and its second number.
constexpr uint32_t WORLD_ID = ContentSchema::RECORD_HEADER_BYTES;          // u32
constexpr uint32_t WORLD_NUMBER = ContentSchema::RECORD_HEADER_BYTES + 4;  // u32
constexpr uint32_t WORLD_BYTES = ContentSchema::RECORD_HEADER_BYTES + 8;
// A team record (type 320): its id after the header.
constexpr uint32_t TEAM_ID = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t TEAM_BYTES = ContentSchema::RECORD_HEADER_BYTES + 4;
// The rank table record: its {rank definition, rank} pairs.
constexpr uint32_t RANK_TABLE_ENTRIES = ContentSchema::RECORD_HEADER_BYTES;           // slot
constexpr uint32_t RANK_TABLE_ENTRY_COUNT = ContentSchema::RECORD_HEADER_BYTES + 4;   // u32
constexpr uint32_t RANK_TABLE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 8;
// An upgrade line (type 67): its tier records.
constexpr uint32_t UPGRADE_LINE_TIERS = ContentSchema::RECORD_HEADER_BYTES;          // slot
constexpr uint32_t UPGRADE_LINE_TIER_COUNT = ContentSchema::RECORD_HEADER_BYTES + 4;  // u32
constexpr uint32_t UPGRADE_LINE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 8;
constexpr uint32_t UPGRADE_TIER_BYTES = 48;
constexpr uint32_t RANK_ENTRY_DEF = 0;   // slot: rank definition (type 68)
constexpr uint32_t RANK_ENTRY_RANK = 4;  // u32
constexpr uint32_t RANK_ENTRY_BYTES = 8;
// A rank definition (type 68): the text id of the rank's title.
constexpr uint32_t RANK_DEF_TITLE = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t RANK_DEF_BYTES = ContentSchema::RECORD_HEADER_BYTES + 4;
}  // namespace WvwSchema

inline bool ConstWvwTeamIsPlayerTeam(uint32_t team) { return team >= WVW_TEAM_FIRST && team <= WVW_TEAM_LAST; }
inline bool WvwConstAreEnemyTeams(uint32_t a, uint32_t b) {
    return ConstWvwTeamIsPlayerTeam(a) && ConstWvwTeamIsPlayerTeam(b) && a != b;
}
// ARGB.
uint32_t WvwConstGetTeamColor(uint32_t team);

// The id of the team's record (found by its fixed Guid on first use), 0
// for team 0, a team above 4 or a missing record; and back.
uint32_t WvwConstGetTeamRecordId(uint32_t team);
uint32_t WvwConstGetTeamIndex(uint32_t recordId);

// The map index of a map type, WVW_MAP_NONE for others.
uint32_t WvwConstMapIndexOfType(uint32_t mapType);
// The map definition of an index (its configuration names it), or null.
const void* WvwConstGetMapDef(uint32_t index);
uint32_t WvwConstGetMapIndexFromMapDef(const void* mapDef);
inline bool WvwConstIsBattleMap(uint32_t index) { return index < WVW_MAP_HUB; }
inline bool WvwConstIsHubMap(uint32_t index) { return index == WVW_MAP_HUB; }

// Text ids of the team and map texts.
constexpr uint32_t WVW_TEXT_NONE = 179817;
constexpr uint32_t WVW_TEXT_OWN_BORDERLAND = 262048;
constexpr uint32_t WVW_TEXT_OTHER_BORDERLAND = 262049;
constexpr uint32_t WVW_TEXT_HUB_TEAM[4] = {291418, 291415, 291417, 594610};
constexpr uint32_t WVW_TEXT_TEAM[4] = {48695, 46374, 48677, 594610};
// The name of a team: on the hub the team's hub text; elsewhere the name
// of the team's world when the big battle context knows it, else the
// team's text; WVW_TEXT_NONE for team 0 and teams above 4.
TextCoded WvwConstGetTeamName(uint32_t team, bool onHub);
// The text of a borderland for a team: its own home map (indices 1-3 are
// the home maps of teams 1-3), another team's, or none (no WvW index, or
// not a player team).
uint32_t WvwConstGetBorderlandText(const void* mapDef, uint32_t team);
// The sector of the objective's first placement on the map that has one,
// and that sector's name (WVW_TEXT_NONE without one).
const void* WvwConstGetObjectiveSector(const void* objectiveDef, const void* mapDef);
TextCoded WvwConstGetObjectiveSectorName(const void* objectiveDef, const void* mapDef);
// A world's name as coded text, or the text id's when the name is empty
// or holds characters text cannot carry.
TextCoded WvwConstWorldNameText(const char16_t* name, uint32_t fallbackTextId);

// The WvW objective definition (type 65) and the upgrade line (type 67)
// of a data id, or null: the WvW context and the objectives' WvW kinds
// both find their records here.
const void* WvwConstFindObjectiveDef(uint32_t id);
const void* WvwConstFindUpgradeLine(uint32_t id);
// Tier 1..count of an upgrade line (type 67), or null (0 or past the end).
const void* WvwConstGetUpgradeTier(const void* lineDef, uint32_t tier);

// The highest rank (an integer configuration record; 1 when missing).
int32_t WvwConstGetMaxRank();
// Ranks below 1 are 1 (rank 0 is logged), ranks above the maximum the maximum.
int32_t WvwConstClampRank(int32_t rank);

// {rank, rank definition} sorted by rank.
struct WvwRankEntry {
    uint32_t rank;
    const void* def;
};
// The Guid the content knows the rank table by (content writers name it so).
Guid WvwConstRankTableGuid();
bool WvwConstBuildRankTable(TArray<WvwRankEntry>* table);
// The entry of the largest rank not above the (clamped) rank, or null.
const void* WvwConstGetRankDef(const TArray<WvwRankEntry>& table, int32_t rank, unsigned* index = nullptr);
// The text id of a rank definition's title; 0 for none.
uint32_t WvwConstGetRankTitle(const void* rankDef);
// The rank of the entry after the one found, -1 when it is the last.
int32_t WvwConstGetNextRankThreshold(const TArray<WvwRankEntry>& table, int32_t rank);

// The experience tables (0 and 1; above 1 reads 1).
uint32_t WvwConstGetRankFromExperience(uint32_t experience, uint32_t* remainder, uint32_t table);
uint32_t WvwConstGetExperienceToNextRank(uint32_t rank, uint32_t table);
uint64_t WvwConstGetExperienceForRank(uint32_t rank, uint32_t table);

// The Guid of the world record of the id; zero for 0 or an unknown id.
Guid WvwConstGetWorldGuid(uint32_t worldId);
// The first world record whose world (shard) id is the id; null for 0 or an
// unknown id.
const void* WvwConstFindWorldRecord(uint32_t worldId);
// A world record's name, the empty string when it has none.
const char16_t* WvwConstWorldRecordName(const void* worldRecord);
// The playlist under which merged worlds resolve.
Guid WvwConstMergePlaylistGuid();

// A legacy world: a world record the big battle context knows by its Guid.
class CWvwLegacyWorld final : public BigBattle::IWorld {
public:
    explicit CWvwLegacyWorld(const void* worldRecord);
    const Guid& GetWorldGuid() const override { return m_guid; }
    const char16_t* GetWorldName() const override;
    // world id / 1000 when that is 1..9, else 0.
    uint32_t GetRegion() const;
    uint32_t GetNumber() const;
    uint32_t GetWorldId() const;

private:
    Guid m_guid;
    const void* m_record;
};

// Empties the list, then one entry per world record whose id lies in the
// legacy ranges (75 ids), in range order; ids without a record are left out.
constexpr unsigned WVW_LEGACY_WORLD_IDS = 75;
void CreateLegacyBigbWorlds(TArray<CWvwLegacyWorld*>* worldsOut);
void DestroyLegacyBigbWorlds(TArray<CWvwLegacyWorld*>* worlds);
