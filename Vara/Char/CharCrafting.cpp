// Crafting disciplines, titles and rating tiers.

#include "Vara/Char/CharCrafting.h"

#include "Core/Basics/Assert.h"

namespace {

// Answers crafting questions from constant tables indexed by discipline or title number, and adds
// a rating-to-tier count and a walk over a discipline mask. The per-discipline getters share one
// accessor that asserts the index, so the walk's end value of 9 must be checked for before a
// result is passed to them.
struct Discipline {
    const char16_t* name;
    uint32_t cap;
    uint32_t cls;
    uint32_t text;
};
constexpr Discipline DISCIPLINES[CHAR_CRAFTING_DISCIPLINE_ANY] = {
    {u"Armorsmith", 500, 0, 48303}, {u"Cook", 400, 2, 48497},          {u"Enchanter", 500, 0, 46898},
    {u"Huntsman", 500, 0, 48909},   {u"Jeweler", 400, 1, 48595},       {u"Leatherworker", 500, 2, 48371},
    {u"Tailor", 500, 2, 46951},     {u"Weaponsmith", 500, 1, 48303},   {u"Fabricator", 400, 1, 372876},
};
constexpr uint32_t TITLES[CHAR_CRAFTING_TITLES] = {48291, 48410, 49067, 49157, 49374, 48790, 270613};
// Must stay ascending, because the tier count stops at the first threshold above the rating.
constexpr uint32_t TIER_RATINGS[] = {75, 150, 225, 300, 400, 500};

const Discipline& Get(uint32_t discipline) {
    ASSERTMSG(discipline < CHAR_CRAFTING_DISCIPLINE_ANY, "No valid case for switch variable 'discipline'");
    return DISCIPLINES[discipline];
}

}  // namespace

const char16_t* ConstCharCraftingDisciplineName(uint32_t discipline) { return Get(discipline).name; }
uint32_t ConstCharCraftingDisciplineTextId(uint32_t discipline) { return Get(discipline).text; }
uint32_t ConstCharCraftingLevelCap(uint32_t discipline) { return Get(discipline).cap; }
uint32_t ConstCharCraftingDisciplineClass(uint32_t discipline) { return Get(discipline).cls; }

uint32_t ConstCharCraftingTitleTextId(uint32_t title) {
    ASSERTMSG(title < CHAR_CRAFTING_TITLES, "No valid case for switch variable 'title'");
    return TITLES[title];
}

// Counts the thresholds reached, so the result runs from 0 to 6: 74 gives 0, 75 gives 1, 399 gives
// 4, and 500 or more gives 6.
uint32_t ConstCharCraftingRatingTier(uint32_t rating) {
    uint32_t tier = 0;
    while (tier < sizeof TIER_RATINGS / sizeof TIER_RATINGS[0] && rating >= TIER_RATINGS[tier])
        ++tier;
    return tier;
}

// The caller keeps the position between calls and starts it at 0. Mask 0b101 yields 0 (position
// 1), then 2 (position 3), then 9; bits 9 and up are ignored.
uint32_t ConstCharCraftingNextDisciplineInMask(uint32_t disciplineMask, uint32_t* position) {
    for (; *position < CHAR_CRAFTING_DISCIPLINE_ANY; ++*position) {
        if (disciplineMask >> *position & 1)
            return (*position)++;
    }
    return CHAR_CRAFTING_DISCIPLINE_ANY;
}
