// The constant tables of the name rules: modes per region, limits and rule
// flags per creator type and mode.

#include "Services/VaraLib/GmName.h"

#include "Core/Basics/Assert.h"

namespace {

constexpr uint32_t REGION_ROWS = 9;

// An unused second slot is zero-filled, and 0 is NAME_MODE_CHS, so readers must stop at count and
// can't look for an end mark.
struct ModeList {
    uint32_t modes[2];
    unsigned count;
};

constexpr ModeList s_singleLists[REGION_ROWS] = {
    {{NAME_MODE_ENGLISH}, 1}, {{NAME_MODE_ENGLISH}, 1}, {{NAME_MODE_KOR}, 1},
    {{NAME_MODE_ENGLISH}, 1}, {{NAME_MODE_CHT}, 1},     {{NAME_MODE_JPN}, 1},
    {{NAME_MODE_CHS}, 1},     {{NAME_MODE_CHS}, 1},     {{NAME_MODE_CHS}, 1},
};

// Each row starts with the mode of the same row in s_singleLists, so both lists give a region the
// same default.
constexpr ModeList s_englishLists[REGION_ROWS] = {
    {{NAME_MODE_ENGLISH}, 1},
    {{NAME_MODE_ENGLISH}, 1},
    {{NAME_MODE_KOR, NAME_MODE_ENGLISH}, 2},
    {{NAME_MODE_ENGLISH}, 1},
    {{NAME_MODE_CHT, NAME_MODE_ENGLISH}, 2},
    {{NAME_MODE_JPN, NAME_MODE_ENGLISH}, 2},
    {{NAME_MODE_CHS, NAME_MODE_ENGLISH}, 2},
    {{NAME_MODE_CHS, NAME_MODE_ENGLISH}, 2},
    {{NAME_MODE_CHS, NAME_MODE_ENGLISH}, 2},
};

// cchMax bounds the weighted count: 18 for type 1 in the CHS mode is nine ideographs or eighteen
// letters.
struct Limits {
    unsigned cchMin[NAME_MODES];
    unsigned cchMax[NAME_MODES];
};

// Modes in the order CHS, CHT, ENGLISH, JPN, KOR.
constexpr Limits s_limits[NAME_CREATOR_TYPES] = {
    {{1, 1, 1, 1, 1}, {120, 120, 120, 120, 120}},
    {{2, 3, 3, 4, 3}, {18, 16, 19, 16, 19}},
    {{1, 1, 1, 1, 1}, {63, 63, 63, 63, 63}},
    {{2, 3, 3, 4, 3}, {18, 16, 31, 16, 31}},
    {{1, 1, 1, 1, 1}, {16, 16, 16, 16, 16}},
    {{2, 2, 2, 2, 2}, {4, 4, 4, 4, 4}},
    {{2, 3, 3, 4, 3}, {18, 16, 19, 16, 19}},
};

// Digits pass only in Korean (0x097 lacks 0x020), spaces only in English and Korean (0x0B3 and
// 0x097 lack 0x040). The native requirement 0x004 is set for CHT, JPN and KOR. No entry has
// ANY_CASE, so GmNameMayFollow limits where capitals and small letters may stand.
constexpr uint32_t s_wordRules[NAME_MODES] = {0x0F3, 0x0F7, 0x0B3, 0x0F7, 0x097};

const ModeList& ListRow(const ModeList* lists, uint32_t regionRow) {
    return lists[regionRow < REGION_ROWS ? regionRow : 1];
}

}  // namespace

const uint32_t* GmNameGetModes(uint32_t regionRow, unsigned* nameModeCount) {
    ASSERT(nameModeCount);
    const ModeList& list = ListRow(s_englishLists, regionRow);
    *nameModeCount = list.count;
    return list.modes;
}

const uint32_t* GmNameGetModesSingle(uint32_t regionRow, unsigned* nameModeCount) {
    ASSERT(nameModeCount);
    const ModeList& list = ListRow(s_singleLists, regionRow);
    *nameModeCount = list.count;
    return list.modes;
}

const uint32_t* GmNameGetModesForType(uint32_t creatorType, uint32_t regionRow, unsigned* nameModeCount) {
    ASSERT(creatorType < NAME_CREATOR_TYPES);
    if (creatorType == 0 || creatorType == 5)
        return GmNameGetModesSingle(regionRow, nameModeCount);
    return GmNameGetModes(regionRow, nameModeCount);
}

void GmNameGetLimits(uint32_t creatorType, uint32_t nameMode, unsigned* cchMin, unsigned* cchMax) {
    ASSERT(cchMin);
    ASSERT(cchMax);
    ASSERT(creatorType < NAME_CREATOR_TYPES);
    // The type indexes s_limits directly, so only the mode has a fallback here.
    if (nameMode >= NAME_MODES) {
        *cchMin = 0;
        *cchMax = 0;
        return;
    }
    *cchMin = s_limits[creatorType].cchMin[nameMode];
    *cchMax = s_limits[creatorType].cchMax[nameMode];
}

uint32_t GmNameGetRuleFlags(uint32_t creatorType, uint32_t nameMode) {
    ASSERT(creatorType < NAME_CREATOR_TYPES);
    switch (creatorType) {
    // Both results carry ANY_CASE (0x100), and neither bans digits or punctuation; they differ in
    // the no-spaces bit 0x040.
    case 2:
        // The Chinese and Japanese validators need the no-spaces rule, so
        // server names in those modes are checked without spaces.
        return (nameMode == NAME_MODE_CHS || nameMode == NAME_MODE_CHT || nameMode == NAME_MODE_JPN) ? 0x153 : 0x113;
    case 5:
        // 0x0F3 bans digits, spaces, punctuation and foreign characters; 0x100 lets capitals
        // follow small letters, and 0x200 counts a wide character once, so a tag of four
        // ideographs fits the limit of 4.
        return 0x3F3;
    default:
        // Type 0 is checked with the rules the name entry lists for it.
        return nameMode < NAME_MODES ? s_wordRules[nameMode] : 0;
    }
}
