// The combat formulas over given configuration values: the stack damage's
// floor, the percent conversions with their base and their zero divisors,
// the modifier contexts by map and the effect categories.

#include <gtest/gtest.h>

#include <cmath>

#include "Vara/World/Combat/CmbtCliCommon.h"

namespace CmbtCommonTests {
namespace {

CombatFormulaConfig FormulaConfig() {
    CombatFormulaConfig config;
    config.stackDamageScale = 1.0f;
    config.pointsPer62 = 1000;
    config.pointsPer63 = 2000;
    config.percentBase = 4.0f;
    config.pointsPer69 = 2100;
    return config;
}

TEST(CmbtCliCommonTest, StackDamageNeverRisesAboveTheFloor) {
    // f = 1 * (-5 / 10 / 100 + 0) = -0.005: the floor -0.01 gives -0.01 * 10 * 100.
    EXPECT_EQ(CombatStackDamage(-5, 100, 10.0f, 0.0f, 1.0f), -10);
    // A bonus that lifts f above zero takes the floor too: -0.01 * 100 * 2.
    EXPECT_EQ(CombatStackDamage(-5, 2, 100.0f, 10.0f, 1.0f), -2);
    // Plain: f = 1.5 * (-600 / 20 / 3 + 10 / 100) = -14.85; * 20 * 3 = -891.
    EXPECT_EQ(CombatStackDamage(-600, 3, 20.0f, 10.0f, 1.5f), -891);
    // Halves round away from zero: f = -0.125 * 4 * 1 = -0.5 -> -1.
    EXPECT_EQ(CombatStackDamage(-2, 1, 4.0f, 0.0f, 0.25f), -1);
    // The divisors that content may leave at 0 answer 0.
    EXPECT_EQ(CombatStackDamage(-600, 0, 20.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(CombatStackDamage(-600, 3, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(CombatStacksForDamage(-600, 0, 20.0f, 1.0f), 0u);
}

TEST(CmbtCliCommonTest, StacksForDamageSteps) {
    // r0 = -600 * 1 = -600 (3 stacks of 20), r1 = (-10 + 0.01) * 60 = -599.4 -> -599: d = 1 / 3 = 0,
    // so the remainder 1 % 3.
    EXPECT_EQ(CombatStacksForDamage(-600, 3, 20.0f, 1.0f), 1u);
    // One stack of 1000: r0 = -6000, r1 = (-6 + 0.01) * 1000 = -5990, d = 10: ceil((6000 - 10) / 10).
    EXPECT_EQ(CombatStacksForDamage(-6000, 1, 1000.0f, 1.0f), 599u);
}

TEST(CmbtCliCommonTest, PercentConversionsByLevel) {
    const CombatFormulaConfig config = FormulaConfig();
    const float top = CombatLevelScale(80);
    ASSERT_GT(top, 0.0f);
    // At level 80 the configured points are one percent.
    EXPECT_FLOAT_EQ(CombatPointsToPercent(1000, 80, config.pointsPer62), 1.0f);
    EXPECT_FLOAT_EQ(CombatPointsToPercent69(2100, 80, config), 0.01f + 4.0f);
    EXPECT_EQ(CombatPercentToPoints69(80, false, 0.01f, config), 2100u);
    // Back and forth with the base at a lower level.
    const uint32_t points = CombatPercentToPoints69(40, true, 4.5f, config);
    EXPECT_NEAR(CombatPointsToPercent69(points, 40, config), 4.5f, 0.001f);
    // At or below the base there are no points.
    EXPECT_EQ(CombatPercentToPoints69(80, true, 4.0f, config), 0u);
    EXPECT_EQ(CombatPercentToPoints69(80, true, 3.0f, config), 0u);
    EXPECT_EQ(CombatPercentToPoints69(80, false, -1.0f, config), 0u);
    // A configuration of 0, or a level outside the table, divides by nothing: 0.
    EXPECT_EQ(CombatPointsToPercent(1000, 80, 0), 0.0f);
    EXPECT_EQ(CombatPointsToPercent(1000, 0, 1000), 0.0f);
    CombatFormulaConfig empty;
    EXPECT_EQ(CombatPercentToPoints69(80, false, 10.0f, empty), 0u);
    EXPECT_EQ(CombatPointsToPercent69(500, 80, empty), 0.0f);
}

TEST(CmbtCliCommonTest, ContextsByMap) {
    CombatMapFacts none;
    CombatMapFacts open;
    open.hasMap = true;
    CombatMapFacts activity = open;
    activity.pvpType = 0;
    CombatMapFacts pvp = open;
    pvp.pvpType = 8;
    CombatMapFacts wvw = open;
    wvw.isWvw = true;
    CombatMapFacts flagged = open;
    flagged.flags = 1u << 11;
    struct Row {
        const CombatMapFacts* map;
        bool applies[5];  // contexts 1 to 5
    };
    const Row rows[] = {
        {&none, {true, false, false, true, false}},     {&open, {true, false, false, true, false}},
        {&activity, {true, false, false, true, false}}, {&pvp, {false, true, false, false, false}},
        {&wvw, {true, false, true, false, false}},      {&flagged, {true, false, false, true, true}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(CombatContextApplies(0, *row.map));
        for (uint32_t context = 1; context <= 5; ++context)
            EXPECT_EQ(CombatContextApplies(context, *row.map), row.applies[context - 1])
                << "context " << context << " pvp type " << row.map->pvpType;
    }
}

TEST(CmbtCliCommonTest, BuffRequirementsByCategoryCounts) {
    EXPECT_TRUE(CombatBuffRequirementMet(nullptr, 0, nullptr));
    EXPECT_FALSE(CombatBuffRequirementMet(nullptr, COMBAT_REQUIRE_CATEGORY_0, nullptr));
    // Bit 1: a buff of category 0 must have another of its category beside it.
    EXPECT_FALSE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_0, 0, 1, 0));
    EXPECT_TRUE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_0, 0, 2, 0));
    EXPECT_TRUE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_0, 3, 1, 0));
    EXPECT_FALSE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_0, 3, 0, 5));
    // Bit 2: the same for category 2.
    EXPECT_FALSE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_2, 2, 0, 1));
    EXPECT_TRUE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_2, 2, 0, 2));
    EXPECT_FALSE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_2, 0, 9, 0));
    EXPECT_FALSE(CombatBuffRequirementMetCounts(COMBAT_REQUIRE_CATEGORY_0 | COMBAT_REQUIRE_CATEGORY_2, 1, 1, 0));
}

TEST(CmbtCliCommonTest, EffectCategories) {
    const uint32_t table[][2] = {{1, 0},   {3, 2},   {6, 5},   {12, 6},  {15, 8}, {21, 10},
                                 {42, 18}, {48, 20}, {52, 16}, {2, 21},  {0, 21}, {100, 21}};
    for (const auto& row : table)
        EXPECT_EQ(CombatEffectCategory(row[0]), row[1]) << "type " << row[0];
}

}  // namespace
}  // namespace CmbtCommonTests
