// Crafting disciplines, titles and rating tiers.

#include <gtest/gtest.h>

#include <string>

#include "Vara/Char/CharCrafting.h"

TEST(CharCrafting, DisciplinesTitlesAndTiers) {
    EXPECT_EQ(std::u16string(ConstCharCraftingDisciplineName(8)), u"Fabricator");
    EXPECT_EQ(ConstCharCraftingLevelCap(1), 400u);
    EXPECT_EQ(ConstCharCraftingDisciplineClass(7), 1u);
    // Disciplines 7 and 0 share one name text, so a text id does not identify a discipline.
    EXPECT_EQ(ConstCharCraftingDisciplineTextId(7), ConstCharCraftingDisciplineTextId(0));
    EXPECT_EQ(ConstCharCraftingTitleTextId(6), 270613u);
    // The pairs sit on both sides of a threshold: 224 is still tier 2 and 225 is tier 3. Tier 6 is
    // the top, however high the rating.
    const struct {
        uint32_t rating, tier;
    } tiers[] = {{0, 0}, {74, 0}, {75, 1}, {224, 2}, {225, 3}, {300, 4}, {499, 5}, {500, 6}, {9000, 6}};
    for (const auto& t : tiers)
        EXPECT_EQ(ConstCharCraftingRatingTier(t.rating), t.tier) << t.rating;
    // Holds the place between calls and must start at 0. Each call resumes after the bit it last
    // returned; when no valid one is left, the result is the ANY value.
    uint32_t position = 0;
    const uint32_t mask = 1u << 2 | 1u << 8 | 1u << 11;  // bit 11 is no discipline
    EXPECT_EQ(ConstCharCraftingNextDisciplineInMask(mask, &position), 2u);
    EXPECT_EQ(ConstCharCraftingNextDisciplineInMask(mask, &position), 8u);
    EXPECT_EQ(ConstCharCraftingNextDisciplineInMask(mask, &position), CHAR_CRAFTING_DISCIPLINE_ANY);
}
