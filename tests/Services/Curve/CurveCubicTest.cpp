/*
 * Checks cubic segments, Hermite curves, splines and the length table, mostly on shapes whose
 * lengths can be worked out by hand. Segments convert between curve parameter and arc length in
 * both directions, and a spline joins segments built from successive control points.
 */
#include "Services/Curve/CurveCubic.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CurveCubic, StraightEvenSegment) {
    // The curve runs between the two middle points, from x = 1 to x = 2. The outer points only
    // shape it.
    const CubicSegment segment({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0});
    EXPECT_NEAR(segment.length, 1.0f, 1e-4f);
    EXPECT_NEAR(segment.PointAt(0).x, 1.0f, 1e-6f);
    EXPECT_NEAR(segment.PointAt(1).x, 2.0f, 1e-5f);
    EXPECT_NEAR(segment.PointAt(0.5f).x, 1.5f, 1e-5f);
    EXPECT_NEAR(segment.TangentAt(0.5f).x, 1.0f, 1e-4f);
    EXPECT_NEAR(segment.ParameterAt(0.5f), 0.5f, 0.01f);
    // Lengths outside the segment are clamped, so -1 gives parameter 0 and 5 gives parameter 1.
    EXPECT_EQ(segment.ParameterAt(-1), 0.0f);
    EXPECT_EQ(segment.ParameterAt(5), 1.0f);
    EXPECT_EQ(segment.ArcLength(0.3f, 0.3f), 0.0f);
}

TEST(CurveCubic, CurvedSegmentParameterInvertsLength) {
    const CubicSegment segment({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 3, 1});
    for (float t : {0.1f, 0.35f, 0.8f}) {
        const float s = segment.ArcLength(0, t);
        // A round trip: the parameter found for length s must lead back to s.
        EXPECT_NEAR(segment.ArcLength(0, segment.ParameterAt(s)), s, 0.01f) << t;
    }
    // Coinciding middle points: a finite, constant segment.
    const CubicSegment still({0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 0, 0});
    EXPECT_EQ(still.length, 0.0f);
    EXPECT_EQ(still.PointAt(0.7f).y, 1.0f);
    EXPECT_TRUE(std::isfinite(still.TangentAt(0.5f).x));
}

TEST(CurveCubic, HermiteMatchesItsEndConditions) {
    const HermiteCurve curve({0, 0, 0}, {4, 2, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_NEAR(curve.PointAt(0).x, 0.0f, 1e-6f);
    EXPECT_NEAR(curve.PointAt(1).x, 4.0f, 1e-5f);
    EXPECT_NEAR(curve.PointAt(1).y, 2.0f, 1e-5f);
    // The slope at 0 is tangent 0: a small step moves along x.
    EXPECT_NEAR((curve.PointAt(1e-3f).x - curve.PointAt(0).x) / 1e-3f, 1.0f, 0.01f);
}

TEST(CurveCubic, SplineLengthsAndTable) {
    CubicSpline spline;
    for (int k = 0; k < 6; ++k)
        spline.AddControlPoint({static_cast<float>(k), 0, 0});
    // Each segment takes four consecutive points, so six points give three segments, covering x =
    // 1 to x = 4.
    ASSERT_EQ(spline.SegmentCount(), 3u);
    EXPECT_NEAR(spline.TotalLength(), 3.0f, 1e-3f);
    EXPECT_NEAR(spline.LengthBetween(0, 1.0f / 3), 1.0f, 1e-3f);
    // The span 0.8 of a total length of 3 is 2.4, and it crosses both inner joints.
    EXPECT_NEAR(spline.LengthBetween(0.1f, 0.9f), 2.4f, 1e-3f);
    EXPECT_EQ(spline.LengthBetween(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(spline.LengthBetween(0.2f, 2.0f), spline.LengthBetween(0.2f, 0.9999f));

    LengthTable table;
    table.Add(1, 0.25f);
    table.Add(3, 0.5f);
    table.Add(4, 1.0f);
    EXPECT_EQ(table.Lookup(-1), 0.0f);
    EXPECT_EQ(table.Lookup(5), 1.0f);
    // Length 2 lies halfway between the entries at 1 and 3, so the result is halfway between 0.25
    // and 0.5.
    EXPECT_NEAR(table.Lookup(2), 0.375f, 1e-6f);
    EXPECT_NEAR(table.Lookup(3), 0.5f, 1e-6f);
}
