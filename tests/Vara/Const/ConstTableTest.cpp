// The constant tables: the anchors and shapes of the level tables, the
// redirector search, map type names, colours and colour shifts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Vara/Const/ConstColor.h"
#include "Vara/Const/ConstMap.h"
#include "Vara/Const/ConstMisc.h"
#include "Vara/Const/ConstTable.h"

namespace {

using Getter = int32_t (*)(unsigned);

// Expectations for one level table. Levels 0 to 5 and level 100 are compared exactly, and level 50
// where it is given; the levels between are checked only by shape, through the size of each step
// and the divisor.
struct LevelRow {
    const char* name;
    Getter get;
    int32_t first[6];
    int32_t at50;  // -1: not fixed
    int32_t at100;
    // Each value from level 6 on must divide by this. A 1 lets any value pass; the attribute
    // maximum uses 10.
    int32_t multiple;
    // True for a slow table that may stand still but rises by at most 1 a level; false for one
    // that must rise at each level.
    bool stepsOfOne;
};

TEST(ConstTable, LevelTablesKeepTheirAnchorsAndShapes) {
    const LevelRow rows[] = {
        {"content xp", ConstGetExperienceForContent, {0, 0, 7600, 14954, 22606, 30565}, 990372, 14085657, 1, false},
        {"level xp", ConstGetExperienceForLevel, {0, 0, 2000, 4110, 6489, 9163}, 876259, 13347959, 1, false},
        {"vip xp", ConstGetExperienceForVipLevel, {0, 1, 24, 60, 108, 180}, 876259, 13347959, 1, false},
        {"gadget power", ConstGetGadgetPower, {128, 132, 143, 155, 175, 188}, -1, 3219, 1, false},
        {"coin value", ConstGetItemCoinValue, {0, 4, 5, 6, 7, 8}, -1, 78, 1, true},
        {"monster attribute", ConstGetMonsterAttribute, {5, 10, 17, 22, 27, 35}, -1, 2237, 1, false},
        {"monster defense", ConstGetMonsterDefense, {123, 128, 134, 138, 143, 148}, -1, 1703, 1, false},
        {"monster health", ConstGetMonsterHealth, {0, 20, 40, 60, 80, 100}, -1, 10580, 1, false},
        {"monster power", ConstGetMonsterPower, {162, 179, 197, 214, 231, 249}, -1, 4902, 1, false},
        {"attribute max", ConstGetPlayerAttributeMax, {80, 100, 110, 120, 130, 140}, -1, 3660, 10, false},
        {"player health", ConstGetPlayerHealth, {0, 20, 40, 60, 80, 100}, -1, 10580, 1, false},
        {"item defense", ConstGetPlayerItemDefense, {115, 120, 125, 129, 133, 137}, -1, 1501, 1, false},
        {"item power", ConstGetPlayerItemPower, {170, 173, 176, 179, 182, 185}, -1, 1162, 1, false},
        {"waypoint cost", ConstGetWaypointCost, {0, 4, 5, 6, 7, 7}, -1, 61, 1, true},
    };
    for (const LevelRow& row : rows) {
        SCOPED_TRACE(row.name);
        for (unsigned level = 0; level < 6; ++level)
            EXPECT_EQ(row.get(level), row.first[level]) << level;
        if (row.at50 >= 0) {
            EXPECT_EQ(row.get(50), row.at50);
        }
        EXPECT_EQ(row.get(100), row.at100);
        // Level 6 is compared with level 5, the last exact value, so the steps join the anchors
        // without a gap. The levels before it are left out because some do not rise: both
        // experience tables start with 0, 0.
        for (unsigned level = 6; level <= 100; ++level) {
            const int32_t step = row.get(level) - row.get(level - 1);
            // The coin value goes from 8 at level 5 to 78 at level 100, which is 70 rises in 95
            // steps, so some of its steps have to be 0.
            EXPECT_GE(step, row.stepsOfOne ? 0 : 1) << level;
            if (row.stepsOfOne) {
                EXPECT_LE(step, 1) << level;
            }
            EXPECT_EQ(row.get(level) % row.multiple, 0) << level;
        }
    }
    // Rows given by their runs.
    EXPECT_EQ(ConstGetPlayerHealth(19), 380);
    // Level 19 gives 380, or 20 a level. The 20 levels up to 39 add 1000, on average 50 each, and
    // the 40 up to 79 add 5000, on average 125 each.
    EXPECT_EQ(ConstGetPlayerHealth(39), 1380);
    EXPECT_EQ(ConstGetPlayerHealth(79), 6380);
    // 170 + 9 * 3 = 197: the step of 3 seen in the first six values still holds here.
    EXPECT_EQ(ConstGetPlayerItemPower(9), 197);
    EXPECT_EQ(ConstGetPlayerItemPower(79), 847);
    EXPECT_EQ(ConstGetMonsterHealth(13), 260);
    EXPECT_EQ(ConstGetMonsterHealth(80), 6580);
    EXPECT_EQ(ConstGetMonsterDefense(80), 1223);
    EXPECT_EQ(ConstGetPlayerItemDefense(80), 1081);
    EXPECT_EQ(ConstGetExperienceForVipLevel(21), 8460);
    // Level 21 still has a value of its own, while 22 equals the plain level table. The rows above
    // also give both tables the same numbers at 50 and 100.
    EXPECT_EQ(ConstGetExperienceForVipLevel(22), ConstGetExperienceForLevel(22));
    EXPECT_FLOAT_EQ(ConstGetCriticalDefense(5), 1.5f);
    EXPECT_FLOAT_EQ(ConstGetCriticalDefense(20), 3.0f);
    EXPECT_FLOAT_EQ(ConstGetCriticalDefense(40), 7.0f);
    EXPECT_FLOAT_EQ(ConstGetCriticalDefense(80), 21.0f);
    EXPECT_FLOAT_EQ(ConstGetCriticalDefense(100), 31.0f);
    // The levels sit on both sides of a change: 35 still has 1 point and 36 has 2, 59 has 5 and 60
    // has 6. From 60 to 78 each six levels add 2 points, level 80 adds 2 more, and 100 has no more
    // than 80.
    const struct {
        unsigned level;
        int32_t points, tier;
    } traits[] = {{29, 0, 0}, {30, 1, 1}, {35, 1, 1}, {36, 2, 1}, {59, 5, 1}, {60, 6, 2},
                  {66, 8, 2}, {72, 10, 2}, {78, 12, 2}, {80, 14, 3}, {100, 14, 3}};
    for (const auto& t : traits) {
        EXPECT_EQ(ConstGetPlayerTraitPoints(t.level), t.points) << t.level;
        EXPECT_EQ(ConstGetPlayerTraitTier(t.level), t.tier) << t.level;
    }
}

TEST(ConstTable, RedirectorsAreFoundAsWholeRuns) {
    EXPECT_EQ(ConstMapRedirectorCount(), 1421u);
    // Starts at 99 so that the 0 below proves that the count is written even when the map has no
    // redirectors.
    unsigned count = 99;
    EXPECT_EQ(ConstMapGetRedirectors(1, &count), nullptr);
    EXPECT_EQ(count, 0u);
    unsigned total = 0;
    uint32_t previous = 0;
    for (uint32_t mapId = 0; mapId < 0x10000; ++mapId) {
        const ConstMapRedirector* first = ConstMapGetRedirectors(mapId, &count);
        if (!first)
            continue;
        EXPECT_GT(mapId, previous);
        previous = mapId;
        // The run must start right after all entries counted so far. This holds only if the table
        // is ordered by map id, with no gap or overlap between runs.
        EXPECT_EQ(ConstMapRedirectorIndex(first), total);
        for (unsigned i = 0; i < count; ++i)
            EXPECT_EQ(first[i].mapId, mapId);
        total += count;
    }
    EXPECT_EQ(total, 1421u);  // the last map id's whole run included
}

TEST(ConstTable, NamesStylesColoursAndGamepad) {
    EXPECT_STREQ(ConstMapTypeName(0), "AutoRedirect");
    EXPECT_STREQ(ConstMapTypeName(18), "Wvw");
    // 18 is the last type with a name, so the first number past it gives null.
    EXPECT_EQ(ConstMapTypeName(19), nullptr);
    EXPECT_EQ(ConstTxtStyleGet(21).red, 248u);
    EXPECT_EQ(ConstTxtStyleGet(19).second, 9u);
    const ConstGamepadButton* buttons = nullptr;
    unsigned count = 0;
    ConstGamepadGetButtons(0, &buttons, &count);
    ASSERT_EQ(count, 17u);
    EXPECT_EQ(buttons[16].codes[0], 141u);
    // Both variables still hold the results of the call for 0, so the null and the 0 show that
    // this call clears them.
    ConstGamepadGetButtons(1, &buttons, &count);
    EXPECT_EQ(buttons, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(ConstAccountFeatureIs8Or9(9));
    EXPECT_FALSE(ConstAccountFeatureIs8Or9(10));
    EXPECT_EQ(ConstColorGet(200).bytes[0], 96);
    EXPECT_EQ(ConstColorGet(2).bytes[2], 255);
}

TEST(ConstTable, ColourShiftPacksAndConverts) {
    constexpr float PI = std::numbers::pi_v<float>;
    // Hue is a byte for a whole turn of 256 steps. Minus a quarter turn wraps to three quarters,
    // 0.75 * 256 = 192, and a full turn wraps to 0.
    EXPECT_EQ(ConstColorShiftPack(0, 0, -PI / 2, 0, 0).hue, 192);
    EXPECT_EQ(ConstColorShiftPack(0, 0, 2 * PI, 0, 0).hue, 0);
    // Contrast and saturation pack 1.0 as 64, and PI, half a turn, packs as hue 128.
    const ConstColorShift shift = ConstColorShiftPack(0.5f, 1.0f, PI, 1.0f, 2.5f);
    EXPECT_EQ(shift.brightness, 255);  // 255.5 rounds above 254
    EXPECT_EQ(shift.contrast, 64);
    EXPECT_EQ(shift.hue, 128);
    EXPECT_EQ(shift.saturation, 64);
    EXPECT_EQ(shift.lightness, 255);  // 320 clamps
    // Values below the range stop at 0 and do not wrap round to a high byte.
    EXPECT_EQ(ConstColorShiftPack(-1.0f, -1.0f, 0, -1.0f, -1.0f).brightness, 0);
    // Grey without saturation: lightness 0.25 + 255 / 510 = 0.75 on every channel.
    uint8_t bgr[4] = {0, 0, 0, 77};
    ConstColorShiftToRgb(ConstColorShift{0, 0, 0, 0, 255}, bgr);
    // 0.75 * 255 is 191.25, which is stored as 191.
    EXPECT_EQ(bgr[0], 191);
    EXPECT_EQ(bgr[1], 191);
    EXPECT_EQ(bgr[2], 191);
    // The fourth byte is no colour channel: the 77 put there beforehand must survive the
    // conversion.
    EXPECT_EQ(bgr[3], 77);
    // Full saturation at hue 0, lightness 0.5: pure red (stored blue, green, red).
    ConstColorShiftToRgb(ConstColorShift{0, 0, 0, 64, 128}, bgr);
    EXPECT_EQ(bgr[2], 255);
    // Lightness 128 gives 0.25 + 128 / 510, about 0.501 and so slightly over a half. The other two
    // channels may therefore come out as 1 and not exactly 0.
    EXPECT_LE(bgr[1], 1);
    EXPECT_LE(bgr[0], 1);
}

}  // namespace
