#pragma once
// How many trait tiers a player character has open (0 to 3, 3 the
// highest): by its level, and every tier on a map of a non-default game
// mode. The trait displays of the hero panel, the trait unlock widgets and
// the reward-track tier images read it. Stateless.

#include <cstdint>

namespace CharClient {
class CCharacter;
}

namespace Ui {

constexpr uint32_t TRAIT_TIER_TOP = 3;
constexpr uint32_t TRAIT_TIER_LEVEL_MAX = 100;

// The tier of a level; levels past 100 (the server's word) count as 100.
uint32_t TraitTierForLevel(uint32_t level);
uint32_t TraitTierOf(uint32_t level, bool nonDefaultMode);
// The first level of a tier (0 for tier 0 and past the top).
uint32_t TraitTierRequiredLevel(uint32_t tier);
// The character's tier on the current map; 0 for a character that is not a
// player or has no stats.
uint32_t TraitTierGetForCharacter(const CharClient::CCharacter* character);

}  // namespace Ui
