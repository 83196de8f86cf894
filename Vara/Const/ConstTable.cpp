// The level tables. Rows the balance data fixes entry by entry are written
// out; rows fixed only at some levels run through those anchors with straight
// steps between them, so they keep their shape (increasing, steps of 0 or 1,
// multiples of 10) wherever the data leaves the values open.

#include "Vara/Const/ConstTable.h"

#include "Core/Basics/Assert.h"

namespace {

// Level 100 is a valid index, hence 101 entries rather than 100.
constexpr unsigned N = CONST_TABLE_LEVELS;

struct Lut {
    int32_t v[N];
};
struct Anchor {
    unsigned level;
    int32_t value;
};

// Straight steps between consecutive anchors (the first at level 0, the last at 100).
template <unsigned A>
constexpr Lut Through(const Anchor (&anchors)[A], int32_t multiple = 1) {
    Lut lut = {};
    for (unsigned k = 0; k + 1 < A; ++k) {
        const Anchor a = anchors[k], b = anchors[k + 1];
        // Both ends are included, so a shared anchor is written by two segments with the same
        // value.
        for (unsigned level = a.level; level <= b.level; ++level) {
            // Division drops the fraction. With the anchors {5, 7} and {100, 61}, level 50 is 7 +
            // 54 * 45 / 95 = 7 + 25 = 32.
            const int64_t value =
                a.value + (int64_t{b.value} - a.value) * (level - a.level) / static_cast<int64_t>(b.level - a.level);
            // Rounds down to the multiple. The attribute maximum at level 6 is 140 + 3520 / 95 =
            // 177, stored as 170. Anchors that are multiples themselves keep their exact value.
            lut.v[level] = static_cast<int32_t>(value / multiple * multiple);
        }
    }
    return lut;
}

// Adds a fixed step per level after each listed level (step k applies above levels[k]).
template <unsigned A>
constexpr Lut Steps(int32_t start, const Anchor (&runs)[A]) {
    Lut lut = {};
    lut.v[0] = start;
    unsigned run = 0;
    for (unsigned level = 1; level < N; ++level) {
        // Moves on once the level has passed the end of the current run. The bound on run keeps
        // the last step in force for all remaining levels.
        while (run + 1 < A && level > runs[run].level)
            ++run;
        lut.v[level] = lut.v[level - 1] + runs[run].value;
    }
    return lut;
}

// Level 19 holds 19 * 20 = 380. Level 20 already takes the next step and holds 430, and the sums
// reach 6580 at level 80 and 10580 at level 100.
constexpr Lut PlayerHealth() { return Steps(0, {{19, 20}, {39, 50}, {59, 100}, {79, 150}, {100, 200}}); }
constexpr Lut PlayerItemPower() {
    return Steps(170, {{9, 3}, {19, 5}, {29, 6}, {39, 8}, {49, 9}, {59, 11}, {69, 12}, {79, 14}, {100, 15}});
}
// Tenths of the factor: + 1 per level to 20, + 2 to 40, + 3 to 60, + 4 to 80, + 5 to 100.
constexpr Lut CriticalDefenseTenths() { return Steps(10, {{20, 1}, {40, 2}, {60, 3}, {80, 4}, {100, 5}}); }

constexpr Lut PlayerTraitPoints() {
    Lut lut = {};
    constexpr int32_t POINTS[] = {1, 2, 3, 4, 5, 6, 8, 10};  // six-level bands from 30
    // Levels below 30 keep the 0 of the initialiser. Level 45 falls in band 15 / 6 = 2 and gets 3.
    // The tests for 78 and 80 come first because level 78 would give index 8, one past the end of
    // POINTS.
    for (unsigned level = 30; level < N; ++level)
        lut.v[level] = level >= 80 ? 14 : level >= 78 ? 12 : POINTS[(level - 30) / 6];
    return lut;
}
// The thresholds are tested from the highest down, so the first match is the right tier: 29 gives
// 0, 30 gives 1, 60 gives 2 and 80 gives 3.
constexpr Lut PlayerTraitTier() {
    Lut lut = {};
    for (unsigned level = 0; level < N; ++level)
        lut.v[level] = level >= 80 ? 3 : level >= 60 ? 2 : level >= 30 ? 1 : 0;
    return lut;
}

constexpr Lut EXPERIENCE_FOR_LEVEL = Through<8>({{0, 0}, {1, 0}, {2, 2000}, {3, 4110}, {4, 6489}, {5, 9163},
                                                 {50, 876259}, {100, 13347959}});
// Starts from a copy of the ordinary experience curve and overwrites levels 0 to 21 with the
// listed values; from level 22 on the curve's values remain.
constexpr Lut ExperienceForVipLevel() {
    constexpr int32_t FIRST[] = {0,   1,   24,   60,   108,  180,  330,  480,  630,  780,  960,
                                 1200, 1500, 1980, 2520, 3060, 3600, 4140, 4860, 5760, 6960, 8460};
    Lut lut = EXPERIENCE_FOR_LEVEL;
    for (unsigned level = 0; level < sizeof FIRST / sizeof FIRST[0]; ++level)
        lut.v[level] = FIRST[level];
    return lut;
}

constexpr Lut s_experienceForContentLut = Through<8>(
    {{0, 0}, {1, 0}, {2, 7600}, {3, 14954}, {4, 22606}, {5, 30565}, {50, 990372}, {100, 14085657}});
constexpr Lut s_experienceForLevelLut = EXPERIENCE_FOR_LEVEL;
constexpr Lut s_experienceForVipLevelLut = ExperienceForVipLevel();
constexpr Lut s_gadgetPowerLut =
    Through<7>({{0, 128}, {1, 132}, {2, 143}, {3, 155}, {4, 175}, {5, 188}, {100, 3219}});
constexpr Lut s_itemCoinValueLut = Through<4>({{0, 0}, {1, 4}, {5, 8}, {100, 78}});
constexpr Lut s_monsterAttributeLut = Through<7>({{0, 5}, {1, 10}, {2, 17}, {3, 22}, {4, 27}, {5, 35}, {100, 2237}});
constexpr Lut s_monsterDefenseLut =
    Through<8>({{0, 123}, {1, 128}, {2, 134}, {3, 138}, {4, 143}, {5, 148}, {80, 1223}, {100, 1703}});
constexpr Lut s_monsterHealthLut = Through<4>({{0, 0}, {13, 260}, {80, 6580}, {100, 10580}});
constexpr Lut s_monsterPowerLut =
    Through<7>({{0, 162}, {1, 179}, {2, 197}, {3, 214}, {4, 231}, {5, 249}, {100, 4902}});
// The only table that uses the multiple: its results are rounded down to tens.
constexpr Lut s_playerAttributeMaxLut = Through<4>({{0, 80}, {1, 100}, {5, 140}, {100, 3660}}, 10);
constexpr Lut s_playerHealthLut = PlayerHealth();
constexpr Lut s_playerItemDefenseLut =
    Through<8>({{0, 115}, {1, 120}, {2, 125}, {3, 129}, {4, 133}, {5, 137}, {80, 1081}, {100, 1501}});
constexpr Lut s_playerItemPowerLut = PlayerItemPower();
constexpr Lut s_playerTraitPoints = PlayerTraitPoints();
constexpr Lut s_playerTraitTier = PlayerTraitTier();
constexpr Lut s_waypointCostLut = Through<5>({{0, 0}, {1, 4}, {4, 7}, {5, 7}, {100, 61}});
constexpr Lut s_criticalDefenseTenths = CriticalDefenseTenths();

}  // namespace

// Defines one accessor per table. The table's name goes into the assertion text through the #
// operator, so a failed check tells which table was asked. The level indexes the table as given,
// so callers must keep it at 100 or below.
#define VL_CONST_TABLE_GET(name, table)                                        \
    int32_t name(unsigned level) {                                             \
        ASSERTMSG(level < N, "level < arrsize(" #table ")");                   \
        return table.v[level];                                                 \
    }
VL_CONST_TABLE_GET(ConstGetExperienceForContent, s_experienceForContentLut)
VL_CONST_TABLE_GET(ConstGetExperienceForLevel, s_experienceForLevelLut)
VL_CONST_TABLE_GET(ConstGetExperienceForVipLevel, s_experienceForVipLevelLut)
VL_CONST_TABLE_GET(ConstGetGadgetPower, s_gadgetPowerLut)
VL_CONST_TABLE_GET(ConstGetItemCoinValue, s_itemCoinValueLut)
VL_CONST_TABLE_GET(ConstGetMonsterAttribute, s_monsterAttributeLut)
VL_CONST_TABLE_GET(ConstGetMonsterDefense, s_monsterDefenseLut)
VL_CONST_TABLE_GET(ConstGetMonsterHealth, s_monsterHealthLut)
VL_CONST_TABLE_GET(ConstGetMonsterPower, s_monsterPowerLut)
VL_CONST_TABLE_GET(ConstGetPlayerAttributeMax, s_playerAttributeMaxLut)
VL_CONST_TABLE_GET(ConstGetPlayerHealth, s_playerHealthLut)
VL_CONST_TABLE_GET(ConstGetPlayerItemDefense, s_playerItemDefenseLut)
VL_CONST_TABLE_GET(ConstGetPlayerItemPower, s_playerItemPowerLut)
VL_CONST_TABLE_GET(ConstGetPlayerTraitPoints, s_playerTraitPoints)
VL_CONST_TABLE_GET(ConstGetPlayerTraitTier, s_playerTraitTier)
VL_CONST_TABLE_GET(ConstGetWaypointCost, s_waypointCostLut)
#undef VL_CONST_TABLE_GET

float ConstGetCriticalDefense(unsigned level) {
    ASSERTMSG(level < N, "level < arrsize(s_criticalDefenseLut)");
    return static_cast<float>(s_criticalDefenseTenths.v[level]) / 10.0f;
}
