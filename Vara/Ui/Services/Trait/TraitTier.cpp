// Trait tiers by level and game mode.

#include "Vara/Ui/Services/Trait/TraitTier.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

// The first level of tiers 1, 2 and 3.
constexpr uint32_t TIER_LEVELS[] = {30, 60, 80};

}  // namespace

// Each threshold the level reaches opens one more tier: 65 passes 30 and 60, stops at 80 and gives
// 2; 29 gives 0.
uint32_t TraitTierForLevel(uint32_t level) {
    level = std::min(level, TRAIT_TIER_LEVEL_MAX);
    uint32_t tier = 0;
    while (tier < std::size(TIER_LEVELS) && level >= TIER_LEVELS[tier])
        ++tier;
    return tier;
}

// Tier numbers start at 1 and the table at 0, so tier 2 reads entry 1, level 60.
uint32_t TraitTierRequiredLevel(uint32_t tier) {
    return tier >= 1 && tier <= std::size(TIER_LEVELS) ? TIER_LEVELS[tier - 1] : 0;
}

uint32_t TraitTierOf(uint32_t level, bool nonDefaultMode) {
    return nonDefaultMode ? TRAIT_TIER_TOP : TraitTierForLevel(level);
}

uint32_t TraitTierGetForCharacter(const CharClient::CCharacter* character) {
    // The mode decides before the character is looked at, so on such a map even a null character
    // gets the top tier.
    if (MissionIsCurrentMapNonDefaultMode())
        return TRAIT_TIER_TOP;
    ASSERTMSG(character && character->IsPlayer(), "character->IsPlayer()");
    // Tests again what the assertion tests, so a null or non-player character ends in 0 wherever
    // the assertion lets the run go on.
    const CharClient::CCoreStats* stats = character && character->IsPlayer() ? character->GetCoreStats() : nullptr;
    return stats ? TraitTierForLevel(stats->GetLevel()) : 0;
}

}  // namespace Ui
