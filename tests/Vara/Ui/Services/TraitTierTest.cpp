// Trait tiers by level over a player of the character client.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Ui/Services/Trait/TraitTier.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

using TraitTier = CharCliLocalTest;

TEST_F(TraitTier, ThePlayersLevelOpensTheTiersAndTheServersWordPastAHundredCountsAsAHundred) {
    CharClient::CCharacter* hero = JoinLocalPlayer(1, 40);
    ASSERT_NE(hero, nullptr);
    // Without stats there is no level: no tier.
    EXPECT_EQ(Ui::TraitTierGetForCharacter(hero), 0u);
    CharClient::CCoreStats* stats = hero->CreateCoreStats();
    ASSERT_NE(stats, nullptr);
    const struct {
        uint32_t level, tier;
    } cases[] = {{1, 0}, {29, 0}, {30, 1}, {59, 1}, {60, 2}, {79, 2}, {80, 3}};
    for (const auto& c : cases) {
        ASSERT_TRUE(stats->SetLevel(c.level)) << c.level;
        EXPECT_EQ(Ui::TraitTierGetForCharacter(hero), c.tier) << c.level;
    }
    // The table ends at 100; a level word past it counts as 100.
    for (uint32_t level : {100u, 101u, 250u, 0xFFFFFFFFu})
        EXPECT_EQ(Ui::TraitTierForLevel(level), 3u) << level;
    // A map of a non-default game mode opens every tier at any level.
    for (uint32_t level : {0u, 29u, 80u})
        EXPECT_EQ(Ui::TraitTierOf(level, true), Ui::TRAIT_TIER_TOP) << level;
    EXPECT_EQ(Ui::TraitTierOf(29, false), 0u);
}

}  // namespace
