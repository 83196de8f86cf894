// Map and continent coordinates on generated layouts, and the order of the
// four order values.

#include <random>

#include "tests/Vara/World/Layout/MlTestSupport.h"

namespace {

// Checks the conversions between map and continent coordinates and the comparison of order values.
// The first tests call the rectangle functions directly, on random rectangles and on ones that
// must be refused. The last goes by map id, so the rectangles come from a content pack that is
// written and loaded first. The two y axes run in opposite directions, which is why the top-left
// corner on one side meets the bottom-left on the other.
TEST(MlConstTest, ConversionsRoundTripOnGeneratedRectanglesAndTheCornersMeet) {
    // The fixed seed repeats the same layouts from run to run, so a failure can be reproduced.
    std::mt19937 random(78);
    std::uniform_real_distribution<float> coordinate(-50000.0f, 50000.0f);
    std::uniform_real_distribution<float> size(1.0f, 40000.0f);
    // An extent of at least 1 keeps the rectangle from being empty. The largest corner is 60000 +
    // 30000 = 90000, which a float still holds exactly.
    std::uniform_int_distribution<uint32_t> place(0, 60000), extent(1, 30000);
    for (int layout = 0; layout < 200; ++layout) {
        const float x0 = coordinate(random), y0 = coordinate(random);
        const MapLayoutRect map = {x0, y0, x0 + size(random), y0 + size(random)};
        const uint32_t cx0 = place(random), cy0 = place(random);
        const MapLayoutRectU continent = {cx0, cy0, cx0 + extent(random), cy0 + extent(random)};
        // The top-left corner of the map is the continent's bottom-left, and back.
        Coord2f corner;
        ASSERT_TRUE(MapLayoutRectsMapToContinent(&corner, {map.x0, map.y0}, map, continent));
        EXPECT_FLOAT_EQ(corner.x, static_cast<float>(continent.x0));
        EXPECT_FLOAT_EQ(corner.y, static_cast<float>(continent.y1));
        Coord2f back;
        ASSERT_TRUE(MapLayoutRectsContinentToMap(&back, corner, map, continent));
        EXPECT_FLOAT_EQ(back.x, map.x0);
        EXPECT_FLOAT_EQ(back.y, map.y0);
        for (int point = 0; point < 20; ++point) {
            std::uniform_real_distribution<float> inX(map.x0, map.x1), inY(map.y0, map.y1);
            const Coord2f p = {inX(random), inY(random)};
            Coord2f onContinent, again;
            ASSERT_TRUE(MapLayoutRectsMapToContinent(&onContinent, p, map, continent));
            ASSERT_TRUE(MapLayoutRectsContinentToMap(&again, onContinent, map, continent));
            // Within a few units of float rounding at these magnitudes.
            const float tolerance = 1e-5f * (std::fabs(map.x1) + std::fabs(map.x0) + std::fabs(map.y1) +
                                             std::fabs(map.y0) + 40000.0f);
            // Corners of 0 and 10000 on both axes give 1e-5 * (20000 + 40000) = 0.6. The constant
            // 40000 keeps the tolerance at 0.4 or more when the corners lie near zero.
            EXPECT_NEAR(again.x, p.x, tolerance);
            EXPECT_NEAR(again.y, p.y, tolerance);
            // The continent's y runs the other way.
            EXPECT_GE(onContinent.y, static_cast<float>(continent.y0) - 0.01f);
            // Near 90000 neighbouring floats are about 0.0078 apart, so 0.01 forgives roughly one
            // rounding step at the edge.
            EXPECT_LE(onContinent.y, static_cast<float>(continent.y1) + 0.01f);
        }
    }
}

TEST(MlConstTest, EmptyAndInvalidRectanglesConvertNothing) {
    const MapLayoutRectU continent = {0, 0, 100, 100};
    const MapLayoutRect bad[] = {
        {0.0f, 0.0f, 0.0f, 10.0f},    // no width
        {0.0f, 0.0f, 10.0f, 0.0f},    // no height
        {10.0f, 0.0f, 0.0f, 10.0f},   // right of left
    };
    for (const MapLayoutRect& map : bad) {
        // The -1 marks the output, so the check after both calls shows that a refused conversion
        // did not write x.
        Coord2f out = {-1.0f, -1.0f};
        EXPECT_FALSE(MapLayoutRectsMapToContinent(&out, {1.0f, 1.0f}, map, continent));
        EXPECT_FALSE(MapLayoutRectsContinentToMap(&out, {1.0f, 1.0f}, map, continent));
        EXPECT_EQ(out.x, -1.0f);
    }
    Coord2f out;
    // Here the map is valid and the continent is inverted. Its sides are unsigned, so 40 - 50
    // would wrap to 4294967286 instead of going negative.
    EXPECT_FALSE(MapLayoutRectsMapToContinent(&out, {1.0f, 1.0f}, {0, 0, 10, 10}, {50, 0, 40, 100}));
}

TEST(MlConstTest, TheOrderValuesRunThreeZeroOneTwo) {
    struct Case {
        uint32_t a, b;
        int sign;
    };
    // 3 sorts before 0, 1 and 2. A value outside the four, such as 7, still equals itself and
    // sorts after 1.
    const Case cases[] = {{3, 0, -1}, {2, 3, 1}, {1, 1, 0}, {0, 1, -1}, {1, 2, -1}, {3, 2, -1}, {7, 7, 0}, {7, 1, 1}};
    for (const Case& c : cases) {
        const int order = MapLayoutCompareOrder(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the comparison may return any magnitude.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " " << c.b;
    }
    EXPECT_TRUE(MapLayoutIsValidOrder(3));
    EXPECT_FALSE(MapLayoutIsValidOrder(4));
}

// Through the context: the layout map's rectangles from content, the
// continent's refused when negative.
class MlConstContentTest : public MapLayoutTest {};

TEST_F(MlConstContentTest, MapIdsConvertThroughTheirLayoutMapsRectangles) {
    CMlPackWriter w;
    w.AddMap(20, 1);
    w.AddMap(21, 1);
    // The map definitions must already be in the writer, because the layout map is linked to its
    // definition by looking up the id.
    const uint32_t good = w.AddLayoutMap({20, {0.0f, 0.0f, 1000.0f, 500.0f}, {2000.0f, 1000.0f, 2100.0f, 1050.0f}});
    const uint32_t negative = w.AddLayoutMap({21, {0.0f, 0.0f, 1000.0f, 500.0f}, {-5.0f, 0.0f, 10.0f, 10.0f}});
    w.AddContinent({w.AddFloor(1, {w.AddRegion({good, negative})})});
    Load(w);

    Coord3f onContinent;
    ASSERT_TRUE(MapLayoutMapToContinent3(&onContinent, {500.0f, 100.0f, 7.0f}, 20));
    // x is 2000 + 500/1000 * 100 = 2050. y counts down from the bottom edge: 1050 - 100/500 * 50 =
    // 1040.
    EXPECT_FLOAT_EQ(onContinent.x, 2050.0f);
    EXPECT_FLOAT_EQ(onContinent.y, 1040.0f);
    // Height has no rectangle to scale by and must come through unchanged, hence the exact
    // comparison.
    EXPECT_EQ(onContinent.z, 7.0f);
    Coord3f onMap;
    ASSERT_TRUE(MapLayoutContinentToMap3(&onMap, onContinent, 20));
    EXPECT_FLOAT_EQ(onMap.x, 500.0f);
    EXPECT_FLOAT_EQ(onMap.y, 100.0f);

    // The counter may already hold earlier failures, so the test compares the difference: two
    // refused conversions, two more failures.
    const unsigned failures = DataCheckGetFailures();
    Coord2f out;
    EXPECT_FALSE(MapLayoutMapToContinent(&out, {1.0f, 1.0f}, 21));
    EXPECT_FALSE(MapLayoutContinentToMap(&out, {1.0f, 1.0f}, 99));  // no such map
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
}

}  // namespace
