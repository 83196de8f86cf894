// Skill-slot unlock levels and level-scaled values.

#include "Vara/Char/CharSkillConst.h"

#include <cmath>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"

namespace {

// Computes skill-slot unlock levels, level-scaled skill values, a sum over levels and an
// experience factor from numbered configuration entries. The functions are independent of each
// other and keep no state; each call reads the configuration anew. Levels that pass through
// ConfigLevel cannot be negative, while the other integers are used as configured.
constexpr uint32_t NO_SLOT_ENTRY = 0;
constexpr uint32_t CONFIG_LEVEL_SUM_START = 553;
constexpr uint32_t CONFIG_LEVEL_SUM_TABLE = 554;
constexpr uint32_t LEVEL_SUM_TABLE_KIND = 314;
constexpr uint32_t CONFIG_EXPERIENCE_FACTOR = 497;

// Slot types 0-4 share their entries in every case.
constexpr uint32_t FIRST_SLOTS[5] = {508, 519, 520, 521, 507};

// The flag outranks the variant, and slot types past a table's end have no entry. Slot type 7
// reads entry 505 with the flag, 513 for variant 1 and 512 otherwise.
uint32_t UnlockEntry(uint32_t slotType, uint32_t variant, bool flag) {
    if (slotType < 5)
        return FIRST_SLOTS[slotType];
    if (flag) {
        constexpr uint32_t ENTRIES[] = {NO_SLOT_ENTRY, 504, 505, 506};  // types 5-8
        return slotType <= 8 ? ENTRIES[slotType - 5] : NO_SLOT_ENTRY;
    }
    if (variant == 1) {
        constexpr uint32_t ENTRIES[] = {509, 511, 513, 515, 517};  // types 5-9
        return slotType <= 9 ? ENTRIES[slotType - 5] : NO_SLOT_ENTRY;
    }
    constexpr uint32_t ENTRIES[] = {NO_SLOT_ENTRY, 510, 512, 514, 516, NO_SLOT_ENTRY, 518};  // types 5-11
    return slotType <= 11 ? ENTRIES[slotType - 5] : NO_SLOT_ENTRY;
}

// A configured level: negative values from content count as 0.
uint32_t ConfigLevel(uint32_t entry) {
    // NO_SLOT_ENTRY is answered without asking the configuration, so a slot without an entry has
    // level 0.
    const int32_t value = entry == NO_SLOT_ENTRY ? 0 : ContentConfigGetInteger(entry);
    return DATA_CHECK_OK(value >= 0, "configuration %u: level %d", entry, value) ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

uint32_t ConstCharSkillSlotUnlockLevel(uint32_t slotType, uint32_t variant, bool flag) {
    return ConfigLevel(UnlockEntry(slotType, variant, flag));
}

uint32_t ConstCharSkillScaledValue(uint32_t slotType, uint32_t level) {
    if (slotType < 6 || slotType > 9)
        return 0;
    // Slot types 6 to 9 read their bases from entries 525 to 528.
    const float base = static_cast<float>(ContentConfigGetInteger(525 + (slotType - 6)));
    const int64_t low = ContentConfigGetInteger(524);
    const int64_t high = ContentConfigGetInteger(523);
    const float factor = ContentConfigGetNumber(522);
    // Stays 0 when both levels are equal, which avoids dividing by 0 and leaves the base unscaled.
    float t = 0.0f;
    if (high != low) {
        int64_t clamped = static_cast<int64_t>(level);
        clamped = clamped < low ? low : clamped > high ? high : clamped;
        t = static_cast<float>(clamped - low) / static_cast<float>(high - low);
    }
    // The multiplier runs from 1 at the low level to the factor at the high one. With base 100,
    // levels 20 to 80 and factor 3, level 50 gives t = 0.5 and a value of 200. Results below 1
    // become 1.
    const float value = std::floor(((factor - 1.0f) * t + 1.0f) * base);
    return value < 1.0f ? 1u : static_cast<uint32_t>(value);
}

uint32_t ConstCharLevelSum(uint32_t level, uint32_t start) {
    const ContentValueCell* cell = ContentConfigGetValue(CONFIG_LEVEL_SUM_TABLE);
    if (!cell || cell->type != LEVEL_SUM_TABLE_KIND) {
        const uint32_t first = ConfigLevel(CONFIG_LEVEL_SUM_START);
        // Without a table each level counts 1, from the first configured level or start + 1,
        // whichever is later: first 10, start 0 and level 12 give 12 - 9 = 3.
        const uint32_t floor = first ? first - 1 : 0;
        return level >= first ? level - (floor > start ? floor : start) : 0;
    }
    // An integer array in the arena: its slot and count in the payload.
    const uint32_t slot = BytesLoadLe32(cell->payload);
    const uint32_t count = BytesLoadLe32(cell->payload + 4);
    const uint8_t* values = count && count < 0x10000 ? ContentArenaRange(slot, count * 4) : nullptr;
    DATA_CHECK(values, 0u, "level sum table: %u values not in the content", count);
    uint32_t sum = 0;
    // The start level itself is not counted, and levels past the table repeat its last value:
    // start 2, level 5 and 5 values add entries 3, 4 and 4.
    for (uint32_t i = start + 1; i <= level; ++i)
        sum += BytesLoadLe32(values + (i < count ? i : count - 1) * 4);
    return sum;
}

float ConstCharExperienceScale(uint32_t earnedLevel, uint32_t level) {
    // An earned level of 0 would be the divisor below.
    if (!earnedLevel)
        return 1.0f;
    // With a factor of 0.5, earned level 80 and level 40 this is 1 - 0.5 * 40 / 80 = 0.75.
    // Converting before subtracting keeps a level above the earned one from wrapping. Only the
    // lower end is limited, to 0.
    const float scale = 1.0f - ContentConfigGetNumber(CONFIG_EXPERIENCE_FACTOR) *
                                   (static_cast<float>(earnedLevel) - static_cast<float>(level)) /
                                   static_cast<float>(earnedLevel);
    return scale > 0.0f ? scale : 0.0f;
}
