#include <gtest/gtest.h>

#include "Engine/Services/Polygon/Polygon.h"

namespace {

const PolyPoint2 kSquare[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PolygonWinding, InsideOutsideAndWithinOneOfAnEdge) {
    struct Case {
        PolyPoint2 point;
        int winding;
    } const cases[] = {
        {{5, 5}, 1},      // inside
        {{15, 5}, 0},     // right of the square
        {{5, -1}, 0},     // below
        {{10, 5}, 0},     // on the right edge: that edge adds nothing
        {{9.96f, 5}, 0},  // cross value 0.4: still on the edge
        {{9.5f, 5}, 1},   // cross value 5: inside
        {{0, 5}, 1},      // on the left edge: it adds nothing, the right edge counts
        {{5, 0}, 1},      // on the lower edge (horizontal edges never count)
    };
    for (const Case& c : cases)
        EXPECT_EQ(PolygonWindingNumber(c.point, kSquare, 4), c.winding) << c.point.x << "," << c.point.y;
    // Clockwise, the same square winds the other way.
    const PolyPoint2 clockwise[] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    EXPECT_EQ(PolygonWindingNumber({5, 5}, clockwise, 4), -1);
}

TEST(PolygonWinding, PlanarPolygonsProjectAlongTheirNormal) {
    // One square in each axis plane, and a point inside and outside of it.
    const PolyPoint3 yz[] = {{3, 0, 0}, {3, 10, 0}, {3, 10, 10}, {3, 0, 10}};
    const PolyPoint3 xz[] = {{0, 3, 0}, {10, 3, 0}, {10, 3, 10}, {0, 3, 10}};
    const PolyPoint3 xy[] = {{0, 0, 3}, {10, 0, 3}, {10, 10, 3}, {0, 10, 3}};
    EXPECT_NE(PolygonWindingNumber3({3, 5, 5}, yz, 4), 0);
    EXPECT_EQ(PolygonWindingNumber3({3, 15, 5}, yz, 4), 0);
    EXPECT_NE(PolygonWindingNumber3({5, 3, 5}, xz, 4), 0);
    EXPECT_EQ(PolygonWindingNumber3({5, 3, 15}, xz, 4), 0);
    EXPECT_NE(PolygonWindingNumber3({5, 5, 3}, xy, 4), 0);
    EXPECT_EQ(PolygonWindingNumber3({15, 5, 3}, xy, 4), 0);
}

TEST(PolygonEdit, AMovedVertexThatCrossesAnEdgeMakesThePolygonNotSimple) {
    PolyPoint2 points[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_TRUE(PolygonIsSimpleAfterEdit(points, 4, 2));
    points[2] = {-5, 5};  // its edges now cross the edge from (0, 10) to (0, 0)
    EXPECT_FALSE(PolygonIsSimpleAfterEdit(points, 4, 2));
    points[2] = {0, 5};  // touching counts
    EXPECT_FALSE(PolygonIsSimpleAfterEdit(points, 4, 2));
}

TEST(PolygonSegments, IntersectionNeedsAStrictlyInsideParameterAlongTheFirst) {
    struct Case {
        PolyPoint2 a0, a1, b0, b1;
        bool hit;
        PolyPoint2 at;
    } const cases[] = {
        {{0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
        {{0, 0}, {10, 0}, {0, -5}, {0, 5}, false, {}},   // meets at a0: t = 0
        {{0, 0}, {10, 0}, {10, -5}, {10, 5}, false, {}}, // meets at a1: t = 1
        {{0, 0}, {10, 0}, {5, 0}, {5, 5}, true, {5, 0}}, // b's end on a counts
        {{0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},   // parallel
        {{0, 0}, {10, 0}, {5, 1}, {5, 5}, false, {}},    // b stops short
    };
    for (const Case& c : cases) {
        PolyPoint2 out[1] = {};
        unsigned count = 0;
        EXPECT_EQ(SegmentIntersect(c.a0, c.a1, c.b0, c.b1, out, &count), c.hit);
        EXPECT_EQ(count, c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_FLOAT_EQ(out[0].x, c.at.x);
            EXPECT_FLOAT_EQ(out[0].y, c.at.y);
        }
    }
}

TEST(PolygonSegments, RectCrossingsComeInTheOrderTheSegmentMeetsThem) {
    // Crossings: x sides at 0 and 2, y sides at 1 and 3.
    const PolyCrossing crossings[4] = {{{0, 5}, true}, {{5, 0}, false}, {{10, 5}, true}, {{5, 10}, false}};
    TArray<PolyPoint2> points;
    const float rightward[4] = {-1, 5, 11, 5};
    RectCrossingsAppend(rightward, crossings, &points);
    ASSERT_EQ(points.Count(), 2u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1].x, 10);
    const float leftward[4] = {11, 5, -1, 5};
    RectCrossingsAppend(leftward, crossings, &points);
    ASSERT_EQ(points.Count(), 4u);
    EXPECT_EQ(points[2].x, 10);
    EXPECT_EQ(points[3].x, 0);

    const PolyCrossing yOnly[4] = {{{}, false}, {{5, 0}, true}, {{}, false}, {{5, 10}, true}};
    const float downward[4] = {5, 11, 5, -1};  // y1 <= y0: record 1 first
    RectCrossingsAppend(downward, yOnly, &points);
    EXPECT_EQ(points[4].y, 0);
    EXPECT_EQ(points[5].y, 10);
    FirstCrossingAppend(yOnly, &points);
    EXPECT_EQ(points[6].y, 0);
}

}  // namespace
