// Locale, pet-slot, bag-slot and crafting-summary rules.

#include "Vara/Char/CharCommon.h"

#include <algorithm>
#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"

namespace CharCommon {

// These rules work only from their arguments and keep no state. The locale functions turn an agent
// state into a locale and test the result, with the current locale passed in so that states
// without a locale of their own can hand it back. The bag and crafting functions fill caller-owned
// output with a full-length result, so readers can index every bag slot or discipline place
// without asking how many are in use.
bool IsLocaleInWater(uint32_t locale) { return locale == CHAR_LOCALE_AQUATIC || locale == CHAR_LOCALE_WATER_OTHER; }
bool IsLocaleAquatic(uint32_t locale) { return locale == CHAR_LOCALE_AQUATIC; }

uint32_t LocaleFromAgentState(uint32_t agentState, uint32_t currentLocale) {
    switch (agentState) {
    case 0:
    case 1:
    case 2:
    case 3:
        return CHAR_LOCALE_LAND;
    case 4:
    case 5:
        return currentLocale;
    case 6:
    case 7:
        return CHAR_LOCALE_AQUATIC;
    case 8:
    case 9:
        return CHAR_LOCALE_WATER_OTHER;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'agentState'");
        return currentLocale;
    }
}

// Flipping the low bit is its own inverse: 2 gives 3 and 3 gives 2.
uint32_t PairedPetSlot(uint32_t petSlot) {
    ASSERTMSG(petSlot < 4, "No valid case for switch variable 'equipSlot'");
    return petSlot ^ 1;
}

void ComputeBagSlotStates(uint32_t bagSlotCount, uint32_t unlockedVipBagCount,
                          uint8_t states[CHAR_INVENTORY_BAGS_MAX]) {
    ASSERTMSG(bagSlotCount <= CHAR_INVENTORY_BAGS_MAX, "bagSlotCount <= CHAR_INVENTORY_BAGS_MAX");
    ASSERTMSG(unlockedVipBagCount <= CHAR_INVENTORY_VIP_BAG_COUNT,
              "unlockedVipBagCount <= CHAR_INVENTORY_VIP_BAG_COUNT");
    // The VIP count comes from content and the bag count from the server: more
    // VIP bags than bags (a count of 0 from the server) marks only the bags there are.
    uint32_t vip = unlockedVipBagCount;
    if (!DATA_CHECK_OK(vip <= bagSlotCount, "bag slots: %u VIP bags of %u bags", vip, bagSlotCount))
        vip = bagSlotCount;
    for (uint32_t i = 0; i < CHAR_INVENTORY_BAGS_MAX; ++i)
        states[i] = i < bagSlotCount ? BAG_SLOT_OPEN : BAG_SLOT_LOCKED;
    // VIP bags are counted back from the last open slot; vip is at most bagSlotCount here, so the
    // index cannot wrap below 0.
    for (uint32_t i = 0; i < vip; ++i)
        states[bagSlotCount - 1 - i] = BAG_SLOT_VIP;
    if (unlockedVipBagCount < CHAR_INVENTORY_VIP_BAG_COUNT && bagSlotCount < CHAR_INVENTORY_BAGS_MAX) {
        // With fewer than 8 non-VIP bags one locked slot is left between the bags and the next VIP
        // place. Five bags with one VIP give 4 non-VIP, so slot 6 is marked and slot 5 stays
        // locked; nine bags with one VIP give 8, so slot 9 is marked.
        const uint32_t next = bagSlotCount - vip < 8 ? bagSlotCount + 1 : bagSlotCount;
        if (next < CHAR_INVENTORY_BAGS_MAX)
            states[next] = BAG_SLOT_NEXT_VIP;
    }
}

void SummarizeCraftingDisciplines(TArray<CraftingDisciplineSummary>* out,
                                  const uint32_t ratings[CHAR_CRAFTING_DISCIPLINES], uint32_t activeMask) {
    CraftingDisciplineSummary list[CHAR_CRAFTING_DISCIPLINES];
    for (uint32_t i = 0; i < CHAR_CRAFTING_DISCIPLINES; ++i)
        list[i] = (activeMask >> i & 1) ? CraftingDisciplineSummary{i, ratings[i]}
                                         : CraftingDisciplineSummary{CHAR_CRAFTING_DISCIPLINES, 0};
    // Stability keeps equal ratings in discipline order. With disciplines 0 and 2 active at 100
    // and 400, the list starts (2, 400), (0, 100) and the other seven are (9, 0).
    std::stable_sort(std::begin(list), std::end(list),
                     [](const CraftingDisciplineSummary& a, const CraftingDisciplineSummary& b) {
                         return a.rating > b.rating;
                     });
    out->Assign(list, CHAR_CRAFTING_DISCIPLINES);
}

}  // namespace CharCommon
