#pragma once
// Game rules that several features share: the account magic-find tiers,
// the fixed values that replace a character's level and an item's value in
// maps of a non-default game mode, the availability of traits, and the
// scales of world events and of the current instance. They keep no state:
// each reads the content, the current map or the account when called.
// Callers are the character's stats and traits, the attribute and skill-fact
// displays, the buff formulas and the objective event status.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/BitArray.h"

// The magic-find table: a configuration record (content type 127) under
// this Guid whose value cell is of kind 1 and names an ascending list of
// point thresholds (u32 each), one per tier.
extern const Guid RULE_MAGIC_FIND_TABLE_GUID;
constexpr uint32_t RULE_MAGIC_FIND_TABLE_KIND = 1;
constexpr uint32_t RULE_MAGIC_FIND_TABLE_SLOT = 0;   // cell payload: slot of the thresholds
constexpr uint32_t RULE_MAGIC_FIND_TABLE_COUNT = 4;  // cell payload: u32 tier count
// A table longer than this is damaged content.
constexpr uint32_t RULE_MAGIC_FIND_TIERS_MAX = 0x10000;

// The tier of the account's magic-find points: the first tier whose
// threshold the points stay below (the tier count once they reach the last
// threshold), the points past the previous threshold and the span up to
// the next (0 in the last tier). Returns the span. A missing or damaged
// table is logged and reads as tier 0 of span 0.
uint32_t RuleGetAccountMagicFindTier(uint32_t points, uint32_t* tier, uint32_t* progress, uint32_t* span);
// The same over a threshold list that the caller holds.
uint32_t RuleMagicFindTierOf(const uint32_t* thresholds, uint32_t count, uint32_t points, uint32_t* tier,
                             uint32_t* progress, uint32_t* span);

// 80 and 5 in a non-default game mode (a PvP game type); 0 and 8 otherwise,
// which callers read as "no override".
uint32_t RuleGetModeLevel();
uint32_t RuleGetModeItemValue();

// Whether a trait (its definition record) may be used: its data id's bit is
// set in the unlocked bits, or the map is in a non-default game mode and the
// account's configuration flag 47 is clear.
bool RuleIsTraitAvailable(const TBitArray& unlocked, const void* traitDef);

// The instance context's infinite-dungeon value C (0 without a custom
// instance manager), which that context supplies through the installed
// query; 0 until one is installed.
using RuleInstanceScaleQuery = uint32_t (*)();
void RuleSetInstanceScaleQuery(RuleInstanceScaleQuery query);
uint32_t RuleGetInstanceScale();

// The scale (1 to 6) of a world event with count participants: modes other
// than 0 and 2 give 1; a map with flag bit 11 counts a third of them.
uint32_t RuleGetEventScale(uint32_t count, uint32_t mode);
