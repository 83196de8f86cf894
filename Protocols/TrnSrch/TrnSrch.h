#pragma once
// Tournament search requests of the platform, and the tokens of the
// tournament records that the search context reads.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

#include <cstdint>

class CInetMsgOut;

enum : uint32_t { TRNSRCH_COMMAND_BULK_FIND = 1, TRNSRCH_COMMAND_SEARCH = 2 };

// Parts of a tournament that a search by owner asks for.
enum : uint32_t {
    TRNSRCH_PART_SETTINGS = 0x01,
    TRNSRCH_PART_MEMBERS = 0x02,
    TRNSRCH_PART_GUILDS = 0x04,
    TRNSRCH_PART_BANNED = 0x08,
    TRNSRCH_PART_ADMINS = 0x10,
    TRNSRCH_PART_EVENTS = 0x20,
    TRNSRCH_PART_METRICS = 0x40,
};

// Settings flags of a tournament.
enum : uint32_t {
    TRNSRCH_FLAG_AUTOBALANCE = 0x001,
    TRNSRCH_FLAG_LOCK_GEAR = 0x002,
    TRNSRCH_FLAG_LOCK_SKILLS = 0x004,
    TRNSRCH_FLAG_DISABLE_STATS = 0x008,
    TRNSRCH_FLAG_PASSWORD = 0x010,
    TRNSRCH_FLAG_READY_BUTTON = 0x020,
    TRNSRCH_FLAG_SPECTATORS = 0x040,
    TRNSRCH_FLAG_TOURN_COMMANDS = 0x080,
    TRNSRCH_FLAG_FORCE_RESPAWN = 0x100,
};

enum : uint32_t { TRNSRCH_STATE_ACTIVE, TRNSRCH_STATE_INACTIVE, TRNSRCH_STATES };
enum : uint32_t { TRNSRCH_CONFIG_STANDARD, TRNSRCH_CONFIG_TOURNAMENT, TRNSRCH_CONFIG_GLORY_ENABLED, TRNSRCH_CONFIGS };

// 2 (TRNSRCH_STATES) for an unknown state.
uint32_t TrnSrchStateFromStr(const char* text);
// "Invalid" for anything but one of the nine flags.
const char* TrnSrchFlagToStr(uint32_t flag);
uint32_t TrnSrchFlagFromStr(const char* text);  // 0 when unknown
uint32_t TrnSrchRespawnTypeFromStr(const char* text, uint32_t defaultValue);
const char* TrnSrchCommandName(uint32_t command);

// "Vara.vl2cn.TrnSrch.<dc>" for every datacenter.
void TrnSrchMsgBegin(CInetMsgOut* msg, uint32_t command, uint32_t datacenter);

void TrnSrchRequestByOwner(CInetMsgOut* msg, uint32_t datacenter, const Guid& ownerId, uint32_t parts);

struct TrnSrchRange {
    uint32_t min;
    uint32_t max;
};

struct TrnSrchSearch {
    uint32_t startIndex = 0;
    uint32_t limit = 0;
    uint32_t flagsOff = 0;  // settings that must be off
    uint32_t flagsOn = 0;   // settings that must be on (wins over off)
    const Guid* excludedMaps = nullptr;
    unsigned excludedCount = 0;
    const Guid* desiredMaps = nullptr;
    unsigned desiredCount = 0;
    uint32_t respawnChoice = 0;  // 0 individual, 1 wave, 2 both
    TrnSrchRange reservedSlots{};
    TrnSrchRange respawnTime{};
    TrnSrchRange scoreLimit{};
    TrnSrchRange teamSize{};
    TrnSrchRange timeLimit{};
    uint32_t randomSeed = 0;
};
void TrnSrchRequestSearch(CInetMsgOut* msg, uint32_t datacenter, const TrnSrchSearch& search);
void TrnSrchRequestBulkFind(CInetMsgOut* msg, uint32_t datacenter, const Guid* tournamentIds, unsigned count);
void TrnSrchRequestByName(CInetMsgOut* msg, uint32_t datacenter, const char16_t* name, uint32_t startIndex,
                          uint32_t count);

struct TrnSrchConfigQuery {
    uint32_t kind;  // TRNSRCH_CONFIG_*
    uint32_t startIndex;
    uint32_t limit;
};
void TrnSrchRequestByConfig(CInetMsgOut* msg, uint32_t datacenter, const TrnSrchConfigQuery& query);

// Builds the token tables.
void TrnSrchStartup();
