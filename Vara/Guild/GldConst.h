#pragma once
// The guild's constant tables and small predicates: result texts, rank
// icons, mission type names, fixed content records and boost prices.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

namespace GuildClient {

constexpr uint32_t GUILD_UPGRADE_TYPES = 17;
constexpr uint32_t GUILD_MISSION_TYPES = 17;
constexpr uint32_t GUILD_RESULT_CODES = 10;
constexpr uint32_t GUILD_RANK_ICONS = 12;
constexpr uint32_t GUILD_RANK_ICON_FIRST_FILE = 0x0103084D;
constexpr uint32_t GUILD_PARTNER_BADGE_FILE = 0x010723B2;
constexpr uint32_t GUILD_INDEXED_RECORDS = 7;
// The message of the day's guild-chat line: the guild's name, its tag and
// the message as its first three texts.
constexpr uint32_t GUILD_TEXT_MOTD_LINE = 532986;
// The system line of the server's result code 1 (the guild's change was made).
constexpr uint32_t GUILD_TEXT_RESULT_DONE = 450916;

// The coded text id of a result code; *outNeedsNumber for codes 4 and 5,
// which take the account manager's number. 0 for an unknown code.
uint32_t ConstGuildResultText(uint32_t code, bool* outNeedsNumber);
// n for 0 to 16; a server's type past them is GUILD_MISSION_TYPES (logged).
uint32_t ConstGuildMissionType(uint32_t n);
uint32_t ConstGuildUpgradeType(uint32_t n);
// The text id of a mission type; 0 past the table.
uint32_t ConstGuildMissionTypeName(uint32_t type);
// {file id, 0} of rank icon index; false past 11.
bool GetRankIcon(uint32_t index, uint32_t* outFileId);
constexpr uint32_t GetRankIconCount() { return GUILD_RANK_ICONS; }

const Guid& ConstGuildSettingsGuid();
const Guid& ConstGuildMissionCollectionGuid();
// The seven indexed records' Guids; null for an index of 7 or more.
const Guid* ConstGuildIndexedRecordGuid(uint32_t index);

// Permission 28 is allowed when flag is clear; every other one always.
bool ConstGuildPermissionAllowed(uint32_t permission, bool flag);
bool ConstGuildIsSetRoleCommand(const char* text);

// The boost price of an upgrade lasting durationMs for the seconds, by its
// price or, when its second-currency factor is set, by that factor.
uint64_t ConstGuildBoostCost(int64_t durationMs, uint64_t price, uint32_t secondCurrencyFactor, uint64_t seconds);
// Seconds a boost may buy: all of them, or a quarter of the duration at most
// with a second-currency factor.
uint64_t ConstGuildBoostableSeconds(int64_t durationMs, uint32_t secondCurrencyFactor, uint64_t seconds);

// Both unlock ids (map ids of a guild hall) are unlocked by the same guild
// upgrade, as the thread's guild context files them; false without one.
bool ConstGuildSameUpgradeForUnlocks(uint32_t a, uint32_t b);

}  // namespace GuildClient

// Two maps belong to the same guild hall (travel between a guild's maps).
inline bool GuildMapsShareGuild(uint32_t mapA, uint32_t mapB) {
    return GuildClient::ConstGuildSameUpgradeForUnlocks(mapA, mapB);
}
