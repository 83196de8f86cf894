// Locale, pet-slot, bag-slot and crafting-summary rules.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharCommon.h"

namespace {

using namespace CharCommon;

// Writes one digit per slot, slot 0 leftmost, so a whole layout compares as one string. The digit
// is '0' plus the state, which reads correctly for states 0 to 9.
std::string States(uint32_t bags, uint32_t vip) {
    uint8_t states[CHAR_INVENTORY_BAGS_MAX];
    ComputeBagSlotStates(bags, vip, states);
    std::string text;
    for (uint8_t state : states)
        text += static_cast<char>('0' + state);
    return text;
}

// The 2s stand on the last of the counted bags, as many as the second argument says: 5 bags with 1
// put it at index 4, 10 bags with 2 at indexes 8 and 9.
TEST(CharCommon, BagSlotStates) {
    EXPECT_EQ(States(5, 1), "0000213111");
    EXPECT_EQ(States(10, 2), "0000000022");
    EXPECT_EQ(States(9, 1), "0000000023");
    EXPECT_EQ(States(0, 0), "1311111111");
    // Two VIP bags from content while the server counts no bags: nothing is
    // written before the states, and the lapse is logged.
    const unsigned failures = DataCheckGetFailures();
    // One reading of the failure count covers this call and the next, so the final check proves
    // that at least one of them logged.
    EXPECT_EQ(States(0, 2), "1111111111");
    EXPECT_EQ(States(1, 2), "2111111111");
    EXPECT_GT(DataCheckGetFailures(), failures);
}

// The second argument decides for state 5 but is ignored for state 3. The pet slots pair as
// neighbours, 0 with 1 and 2 with 3.
TEST(CharCommon, LocalesAndPetSlots) {
    EXPECT_EQ(LocaleFromAgentState(5, 2), 2u);
    EXPECT_EQ(LocaleFromAgentState(5, 0), 0u);
    EXPECT_EQ(LocaleFromAgentState(3, 2), 0u);
    EXPECT_EQ(LocaleFromAgentState(7, 0), 1u);
    EXPECT_EQ(LocaleFromAgentState(9, 0), 2u);
    EXPECT_TRUE(IsLocaleInWater(2));
    EXPECT_FALSE(IsLocaleAquatic(2));
    EXPECT_EQ(PairedPetSlot(0), 1u);
    EXPECT_EQ(PairedPetSlot(3), 2u);
}

TEST(CharCommon, CraftingSummaryByRating) {
    // Discipline 4 has rating 5 but no bit in the mask, so it must not appear. The others sort by
    // falling rating: 500, 400, 250, 10.
    const uint32_t ratings[CHAR_CRAFTING_DISCIPLINES] = {10, 400, 0, 250, 5, 0, 0, 0, 500};
    TArray<CraftingDisciplineSummary> list;
    SummarizeCraftingDisciplines(&list, ratings, 0x10B);  // disciplines 0, 1, 3 and 8
    // The list has a row for each discipline, active or not. Rows 4 to 8 are filler, with
    // CHAR_CRAFTING_DISCIPLINES as the discipline and rating 0.
    ASSERT_EQ(list.Count(), 9u);
    EXPECT_EQ(list[0].discipline, 8u);
    EXPECT_EQ(list[1].discipline, 1u);
    EXPECT_EQ(list[2].discipline, 3u);
    EXPECT_EQ(list[3].discipline, 0u);
    EXPECT_EQ(list[4].discipline, CHAR_CRAFTING_DISCIPLINES);
    EXPECT_EQ(list[8].rating, 0u);
}

}  // namespace
