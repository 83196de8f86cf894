/*
 * Checks the math helpers against worked values: rounding, easing curves, vector geometry,
 * matrices, quaternions, packed normals and half floats. Tests run tables of cases through a
 * function, or reach one result by two routes, such as Euler angles turned into a matrix directly
 * and by way of a quaternion. Geometry is compared within a tolerance, while integer rounding and
 * packed bits are compared exactly. Arguments outside a function's range are expected to assert,
 * and those cases sit together in the death test.
 */
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "tests/Support/TestAssertion.h"

namespace {

// An absolute tolerance, suited to the small values used here: beyond 128 neighbouring floats are
// already 1.5e-5 apart.
constexpr float EPS = 1e-5f;

void ExpectNear(const Coord3f& actual, const Coord3f& expected, float eps = EPS) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

void ExpectNear(const Matrix43& actual, const Matrix43& expected, float eps = EPS) {
    // Columns 0 to 2 hold rotation and scale and column 3 the translation; all are held to the
    // same tolerance.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], eps) << "entry " << i << "," << j;
}

// The same rotation, whichever sign the quaternion carries.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) {
    // For unit quaternions this is the cosine of half the angle between the rotations. It is flat
    // near 1, so the tolerance of 1e-5 admits a difference of about 0.009 radians.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
}

Matrix43 Identity() {
    Matrix43 m;
    m.SetIdentity();
    return m;
}

using MathDeathTest = TestDataHome;

}  // namespace

TEST(Math, BoundedRoundingTiesToEven) {
    struct Case {
        float x;
        int round, ceil, floor;
    };
    // 0.49999997 is the float just below a half: adding 0.5 and truncating would give 1, since the
    // sum rounds up to 1.0. The values of 2097151 on both sides are the last ones the bounded
    // functions accept.
    const Case cases[] = {
        {2.5f, 2, 3, 2},       {3.5f, 4, 4, 3},          {-2.5f, -2, -2, -3},     {-0.5f, 0, 0, -1},
        {0.0f, 0, 0, 0},       {2.1f, 2, 3, 2},          {-2.1f, -2, -2, -3},     {7.0f, 7, 7, 7},
        {1000000.5f, 1000000, 1000001, 1000000},       {2097151.0f, 2097151, 2097151, 2097151},
        {-2097151.0f, -2097151, -2097151, -2097151},  {0.49999997f, 0, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathRoundToInt(c.x), c.round) << c.x;
        EXPECT_EQ(MathCeilToInt(c.x), c.ceil) << c.x;
        EXPECT_EQ(MathFloorToInt(c.x), c.floor) << c.x;
        EXPECT_EQ(MathRound(c.x), static_cast<float>(c.round));
        EXPECT_EQ(MathCeil(c.x), static_cast<float>(c.ceil));
        EXPECT_EQ(MathFloor(c.x), static_cast<float>(c.floor));
    }
    // The magic-number path agrees with the C library everywhere in range.
    for (float x = -2097151.0f; x <= 2097151.0f; x += 1234.375f)
        ASSERT_EQ(MathRoundToInt(x), static_cast<int>(lrintf(x))) << x;

    struct UnsignedCase {
        float x;
        unsigned round, ceil;
    };
    // The unsigned forms reach twice as far, to 4194303. Rounding accepts values down to -0.5,
    // which ties to the even 0.
    const UnsignedCase unsignedCases[] = {{2.5f, 2, 3}, {3.5f, 4, 4}, {-0.5f, 0, 0}, {0.1f, 0, 1},
                                          {4194303.0f, 4194303, 4194303}};
    for (const UnsignedCase& c : unsignedCases) {
        EXPECT_EQ(MathRoundToUnsigned(c.x), c.round) << c.x;
        EXPECT_EQ(MathCeilToUnsigned(c.x), c.ceil) << c.x;
    }
    EXPECT_EQ(MathFloorToUnsigned(0.9f), 0u);
    // Floats of this size are still 0.25 apart, so the half is exact and the floor has something
    // to remove.
    EXPECT_EQ(MathFloorToUnsigned(4194302.5f), 4194302u);
}

TEST(Math, UnboundedRoundingGoesThroughTheCLibrary) {
    // Floats near 1e9 are 64 apart, so the added 0.5 is lost before the call and the ceiling is
    // 1e9 itself.
    EXPECT_EQ(MathCeilToUnsignedLarge(1e9f + 0.5f), 1000000000u);
    EXPECT_EQ(MathCeilToUnsignedLarge(-0.5f), 0u);
    EXPECT_EQ(MathFloorToUnsignedLarge(3e9f), 3000000000u);
    // Here the tie goes up to 3, where MathRoundToUnsigned gives 2 for the same input. The two
    // families are not interchangeable, and MathRoundHalfUp takes -2.5 to -2, not away from zero
    // to -3.
    EXPECT_EQ(MathRoundToUnsignedLarge(2.5f), 3u);
    EXPECT_EQ(MathRoundPositive(2.5f), 3);
    EXPECT_EQ(MathFloorToIntLarge(-3e9f / 2), -1500000000);
    EXPECT_EQ(MathRoundHalfUp(-2.5f), -2.0f);
    EXPECT_EQ(MathFloorFloat(-1.5f), -2.0f);
    EXPECT_EQ(MathCeilFloat(-1.5f), -1.0f);
    EXPECT_EQ(MathSqrt(16.0f), 4.0f);
}

TEST(Math, HalfAwayRoundingIsTheCLibrarysLround) {
    // Ties, the float just below a tie, where floats stop holding halves
    // (2^23) and stop holding odd integers (2^24), and large values.
    const float cases[] = {0.0f,       -0.0f,      0.5f,        -0.5f,       1.5f,         2.5f,
                           -2.5f,      0.49999997f, -0.49999997f, 0.50000006f, 8388607.5f,   -8388607.5f,
                           8388608.0f, 16777217.0f, 3e9f,         -3e9f,       1e18f,        -1e18f,
                           0.3f * 1600.0f, (1.0f - 0.7f) * 1000.0f, 1e-30f,   -1e-30f};
    for (const float x : cases)
        EXPECT_EQ(MathRoundHalfAwayToLong(x), std::lround(x)) << x;
    // The step is 1/32, which floats hold exactly in this range, so x gathers no error and lands
    // on every tie.
    for (float x = -5000.0f; x <= 5000.0f; x += 0.03125f)
        ASSERT_EQ(MathRoundHalfAwayToLong(x), std::lround(x)) << x;
    // Steps through bit patterns rather than values, giving about 1024 samples for each power of
    // two. The odd stride of 8191 also varies the low mantissa bits, which a stride of 8192 would
    // leave at zero.
    for (uint32_t bits = 0x3E000000; bits < 0x4B800000; bits += 0x1FFF) {  // 0.125 .. 2^24
        float x;
        std::memcpy(&x, &bits, sizeof x);
        ASSERT_EQ(MathRoundHalfAwayToLong(x), std::lround(x)) << x;
        ASSERT_EQ(MathRoundHalfAwayToLong(-x), std::lround(-x)) << -x;
    }
}

TEST(Math, LowBitPosition) {
    // Zero has no set bit; the 32-bit form answers 32, while the 64-bit form asserts, as the death
    // test shows. 0xC00 has bits 10 and 11 set, and the lower one counts.
    EXPECT_EQ(MathLowBitPos(0u), 32u);
    EXPECT_EQ(MathLowBitPos(0x80000000u), 31u);
    EXPECT_EQ(MathLowBitPos(0x00000C00u), 10u);
    EXPECT_EQ(MathLowBitPos(uint64_t{1} << 40), 40u);
    EXPECT_EQ(MathLowBitPos(uint64_t{0x8000000000000010}), 4u);
}

// The bounded rounding cases lie just past the limits: 2097152 is 0x001FFFFF + 1. The expected
// texts are the conditions as written in the functions, so rewording a condition means changing it
// here too.
TEST_F(MathDeathTest, RoundingOutsideItsRangeIsAnAssertion) {
    EXPECT_ASSERTION(MathRoundToInt(2097152.0f), "val <= 0x001FFFFF");
    EXPECT_ASSERTION(MathFloorToInt(-2097152.0f), "val >= -0x001FFFFF");
    EXPECT_ASSERTION(MathRoundToUnsigned(-0.6f), "val >= -0.5f");
    EXPECT_ASSERTION(MathCeilToUnsigned(4194304.0f), "val <= 0x003FFFFF");
    EXPECT_ASSERTION(MathFloorToUnsigned(-0.1f), "val >= 0");
    EXPECT_ASSERTION(MathCeilToUnsignedLarge(-1.0f), "val > -1");
    EXPECT_ASSERTION(MathLowBitPos(uint64_t{0}), "val");
    // The logarithm of base 1 is 0, and changing base divides by it.
    EXPECT_ASSERTION(MathLog(2.0f, 1.0f), "!MathEquals(base, 1.0f, 0.001f)");
    EXPECT_ASSERTION(MathCurveEvaluate(18, 0.5f), "No valid case for switch variable 'kind' of value 18");
}

TEST(Math, CurvesAndScalarHelpers) {
    struct Case {
        unsigned kind;
        float x, y;
    };
    // Kinds 9 and 16 square x at these points and kind 10 gives its fourth power: 0.5 becomes
    // 0.0625. The last entry writes out the polynomial of kind 2, which comes to about 1.0001 at
    // the middle.
    const Case cases[] = {{0, 0.3f, 1.0f},  {1, 0.3f, 0.3f},   {9, 0.5f, 0.25f},        {10, 0.5f, 0.0625f},
                          {15, 0.25f, 0.25f}, {16, 0.25f, 0.0625f}, {17, 0.5f, 1.0f},       {17, 0.0f, 0.0f},
                          {17, 1.0f, 0.0f}, {4, 0.0f, 0.5f},   {13, 0.0f, 0.5f},        {11, 0.5f, 0.5f},
                          {2, 0.5f, 1.0f * 21.174f * 0.25f - 1.0347f * 0.5f - 40.278f * 0.125f + 20.139f * 0.0625f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MathCurveEvaluate(c.kind, c.x), c.y, 1e-4f) << "kind " << c.kind << " at " << c.x;
    // The polynomial bumps start and end at 0; curve 11 eases from 0 to 1.
    for (unsigned kind : {2u, 6u, 7u, 8u}) {
        EXPECT_NEAR(MathCurveEvaluate(kind, 0.0f), 0.0f, 1e-3f) << kind;
        // The end is not exactly 0: for kind 2 the coefficients sum to 21.174 - 1.0347 - 40.278 +
        // 20.139 = 0.0003, hence the wider tolerance.
        EXPECT_NEAR(MathCurveEvaluate(kind, 1.0f), 0.0f, 1e-3f) << kind;
    }
    EXPECT_NEAR(MathCurveEvaluate(11, 1.0f), 1.0f, 1e-5f);

    EXPECT_EQ(MathSmoothStep(0.5f, 1.0f, 2.0f), 0.0f);
    EXPECT_EQ(MathSmoothStep(2.0f, 1.0f, 2.0f), 1.0f);
    // A quarter of the way along, 3t² - 2t³ is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(MathSmoothStep(1.25f, 1.0f, 2.0f), 0.15625f, EPS);
    EXPECT_NEAR(MathBezierEase(0.5f), 0.5f, EPS);
    EXPECT_NEAR(MathLog(8.0f, 2.0f), 3.0f, EPS);
    EXPECT_NEAR(MathReciprocal(3.0f), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(MathReciprocalSqrt(4.0f), 0.5f, 1e-6f);
    // Arguments beyond ±1 are clamped first, so 1.5 counts as 1 and -2 as -1 instead of giving
    // NaN.
    EXPECT_EQ(MathAcosClamped(1.5f), 0.0f);
    EXPECT_NEAR(MathAsinClamped(-2.0f), -MATH_HALF_PI, EPS);
}

TEST(Math, NormalizeAndAnglesBetweenVectors) {
    Coord3f zero{0, 0, 0};
    EXPECT_FALSE(zero.Normalize(0.001f));
    ExpectNear(zero, {0, 0, 0});
    Coord3f tiny{0.0005f, 0, 0};
    // Starts at 9 to prove that a failed normalize writes zero to the output instead of leaving it
    // alone. The length 0.0005 is below the limit of 0.001.
    Coord3f out{9, 9, 9};
    EXPECT_FALSE(MathNormalize(&out, tiny, 0.001f));
    ExpectNear(out, {0, 0, 0});
    Coord2f flat{3, 4};
    float length = 0;
    // The length handed back is the one before normalizing: 3 and 4 give 5.
    EXPECT_TRUE(flat.Normalize(0.001f, &length));
    EXPECT_NEAR(flat.x, 0.6f, EPS);
    EXPECT_NEAR(flat.y, 0.8f, EPS);
    EXPECT_NEAR(length, 5.0f, EPS);

    const Coord3f x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // The angle is signed around the axis: x to y about z is positive, and swapping the two
    // vectors turns the sign.
    EXPECT_NEAR(MathAngleBetween(x, y, z), MATH_HALF_PI, EPS);
    EXPECT_NEAR(MathAngleBetween(y, x, z), -MATH_HALF_PI, EPS);
    EXPECT_NEAR(MathAngleBetween(x + z * 5, y, z), MATH_HALF_PI, EPS);  // the component along the axis is removed
    // A vector along the axis has nothing left once that component is removed, so the angle is
    // defined as 0.
    EXPECT_EQ(MathAngleBetween(z, y, z), 0.0f);

    struct Case {
        Coord3f a, b, axis;
        float angle;
    };
    // From x to (-1, 1, 0) is 135°, or 3π/4. Parallel and zero vectors give no cross product, so
    // the axis falls back to x with angle 0. For opposite vectors any perpendicular axis would be
    // right, and the table pins the one that is chosen.
    const Case cases[] = {
        {x, y, z, MATH_HALF_PI},
        {x, {-1, 1, 0}, z, 3 * MATH_PI / 4},
        {y * 2, y, x, 0.0f},
        {y, {0, -1, 0}, {0, 0, -1}, MATH_PI},  // opposite: perpendicular to a
        {x, {-1, 0, 0}, z, MATH_PI},
        {{0, 0, 0}, y, x, 0.0f},  // degenerate
    };
    for (const Case& c : cases) {
        Coord3f axis;
        float angle;
        MathAxisAngleBetween(c.a, c.b, &axis, &angle);
        ExpectNear(axis, c.axis);
        EXPECT_NEAR(angle, c.angle, EPS);
    }
}

TEST(Math, SegmentsLinesRaysAndPlanes) {
    const Coord2f a{0, 0}, b{10, 0};
    struct ClosestCase {
        Coord2f p;
        float t, distanceSq;
    };
    // The parameter is clamped to the segment: (-5, 3) projects before the start, so t is 0 and
    // the squared distance 25 + 9 = 34; (12, 1) projects past the end, so t is 1 and the distance
    // 4 + 1 = 5.
    const ClosestCase closest[] = {{{-5, 3}, 0.0f, 34.0f}, {{4, 3}, 0.4f, 9.0f}, {{12, 1}, 1.0f, 5.0f}};
    for (const ClosestCase& c : closest) {
        float t = -1;
        EXPECT_NEAR(MathDistanceSqPointSegment(c.p, a, b, &t), c.distanceSq, EPS);
        EXPECT_NEAR(t, c.t, EPS);
        const Coord2f point = MathClosestPointOnSegment(c.p, a, b);
        EXPECT_NEAR(point.x, 10 * c.t, EPS);
    }
    // The line has no ends, so the point that gave 5 against the segment gives only its height
    // squared, 1.
    EXPECT_NEAR(MathDistanceSqPointLine({12, 1}, a, b), 1.0f, EPS);
    EXPECT_NEAR(MathDistanceSqPointSegment(Coord3f{1, 2, 2}, Coord3f{0, 0, 0}, Coord3f{2, 0, 0}), 8.0f, EPS);
    ExpectNear(MathClosestPointOnSegment(Coord3f{5, 1, 0}, Coord3f{0, 0, 0}, Coord3f{2, 0, 0}), {2, 0, 0});

    struct SegmentCase {
        Coord2f a0, a1, b0, b1;
        bool hit;
        float ta, tb;
    };
    // Touching at an end counts as a hit. In the fourth case the lines meet at (1.5, 1.5), past
    // the end of the first segment at (1, 1). The last case reverses the first segment, which
    // changes the determinant's sign and must not change the answer.
    const SegmentCase segments[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},
        {{0, 0}, {2, 0}, {2, -1}, {2, 1}, true, 1.0f, 0.5f},  // touching at an end
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, 0, 0},        // parallel
        {{0, 0}, {1, 1}, {3, 0}, {0, 3}, false, 0, 0},        // the lines cross outside the segments
        {{2, 2}, {0, 0}, {0, 2}, {2, 0}, true, 0.5f, 0.5f},   // negative determinant
    };
    for (const SegmentCase& c : segments) {
        EXPECT_EQ(MathSegmentsIntersect(c.a0, c.a1, c.b0, c.b1), c.hit);
        // Both forms, with and without parameters, must agree on the hit. The parameters are
        // compared only after a hit.
        float ta = -1, tb = -1;
        EXPECT_EQ(MathSegmentsIntersect(c.a0, c.a1, c.b0, c.b1, &ta, &tb), c.hit);
        if (c.hit) {
            EXPECT_NEAR(ta, c.ta, EPS);
            EXPECT_NEAR(tb, c.tb, EPS);
        }
    }

    float t0, t1;
    // The arguments are a point and a direction for each line, and the results count in
    // directions: (3, -2) + 2 * (0, 1) is (3, 0), which is also 3 * (1, 0). Parallel directions
    // give false.
    ASSERT_TRUE(MathLineLineParams({0, 0}, {1, 0}, {3, -2}, {0, 1}, &t0, &t1));
    EXPECT_NEAR(t0, 3.0f, EPS);
    EXPECT_NEAR(t1, 2.0f, EPS);
    EXPECT_FALSE(MathLineLineParams({0, 0}, {1, 0}, {3, -2}, {2, 0}, &t0, &t1));
    ASSERT_TRUE(MathLineLineClosest({0, 0, 0}, {1, 0, 0}, {2, 5, 1}, {0, 1, 0}, &t0, &t1));
    EXPECT_NEAR(t0, 2.0f, EPS);
    // The lines pass each other one unit apart in z: (2, 5, 1) - 5 * (0, 1, 0) is (2, 0, 1),
    // straight above (2, 0, 0).
    EXPECT_NEAR(t1, -5.0f, EPS);
    EXPECT_FALSE(MathLineLineClosest({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, &t0, &t1));

    EXPECT_TRUE(MathRayCircleTest({-5, 0}, {1, 0}, {0, 0}, 1.0f));
    EXPECT_FALSE(MathRayCircleTest({-5, 2}, {1, 0}, {0, 0}, 1.0f));
    // A zero direction is no ray, so the answer is false even with the origin at the circle's
    // centre.
    EXPECT_FALSE(MathRayCircleTest({0, 0}, {0, 0}, {0, 0}, 1.0f));
    ASSERT_TRUE(MathRayCircle({-5, 0}, {1, 0}, {0, 0}, 1.0f, &t0, &t1));
    EXPECT_NEAR(t0, 4.0f, EPS);
    EXPECT_NEAR(t1, 6.0f, EPS);

    const Plane ground = MathPlaneFromPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The order of the points decides the side: these run from x to y, and the normal points to
    // -z.
    EXPECT_NEAR(ground.z, -1.0f, EPS);
    EXPECT_NEAR(ground.d, 0.0f, EPS);
    float t;
    ASSERT_TRUE(MathRayPlane({0, 0, 5}, {0, 0, -1}, ground, &t));
    EXPECT_NEAR(t, 5.0f, EPS);
    // The ray leaves the ground at a rise of only 0.005, nearly parallel to it, and that is no
    // hit.
    EXPECT_FALSE(MathRayPlane({0, 0, 5}, {1, 0, 0.005f}, ground, &t));

    struct SphereCase {
        Coord3f ca;
        float ra;
        Coord3f cb;
        float rb;
        Coord3f c;
        float r;
    };
    // When one sphere holds the other, the larger comes back unchanged. The spheres that are apart
    // span -1 to 5 along x, so the union has its centre at 2 and radius 3. Equal spheres have no
    // distance between centres, so there is no direction to grow in.
    const SphereCase spheres[] = {
        {{0, 0, 0}, 5, {1, 0, 0}, 1, {0, 0, 0}, 5},  // b inside a
        {{0, 0, 0}, 1, {1, 0, 0}, 5, {1, 0, 0}, 5},  // a inside b
        {{0, 0, 0}, 1, {4, 0, 0}, 1, {2, 0, 0}, 3},  // apart
        {{2, 2, 2}, 3, {2, 2, 2}, 3, {2, 2, 2}, 3},  // the same sphere
    };
    for (const SphereCase& c : spheres) {
        Coord3f centre;
        float radius;
        MathSphereUnion(c.ca, c.ra, c.cb, c.rb, &centre, &radius);
        ExpectNear(centre, c.c);
        EXPECT_NEAR(radius, c.r, EPS);
    }
}

TEST(Math, MatrixMultiplyAppliesTheFirstOperandFirst) {
    Matrix43 move, turn, both;
    MathMatrixFromTranslation(&move, {1, 0, 0});
    MathMatrixFromEuler(&turn, {0, 0, MATH_HALF_PI});  // z turn: x goes to y
    // With the move first, the origin goes to (1, 0, 0) and is then turned to (0, 1, 0). With the
    // turn first, (1, 0, 0) goes to (0, 1, 0) and is then moved to (1, 1, 0).
    MathMatrixMultiply(&both, move, turn);
    ExpectNear(MathTransformPoint(both, {0, 0, 0}), {0, 1, 0});
    MathMatrixMultiply(&both, turn, move);
    ExpectNear(MathTransformPoint(both, {1, 0, 0}), {1, 1, 0});

    // The 4 × 4 form multiplies the transposed (row-vector) matrices.
    auto to44 = [](const Matrix43& m) {
        Matrix44 out;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                out.m[i][j] = j < 3 ? m.m[j][i] : (i == 3 ? 1.0f : 0.0f);
        return out;
    };
    Matrix44 a = to44(move), b = to44(turn), product;
    MathMatrixMultiply(&product, a, b);
    MathMatrixMultiply(&both, move, turn);
    // Transposing a product swaps its factors, and that is why both forms take their operands in
    // the same order.
    const Matrix44 expected = to44(both);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(product.m[i][j], expected.m[i][j], EPS);
    Matrix44 inverse, round;
    ASSERT_TRUE(MathMatrixInvert(&inverse, product));
    MathMatrixMultiply(&round, product, inverse);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(round.m[i][j], i == j ? 1.0f : 0.0f, EPS);
    Matrix44 zero{};
    // The 4 × 4 form reports a singular matrix by its return value; the 3 × 4 form logs an error
    // and gives the identity instead.
    EXPECT_FALSE(MathMatrixInvert(&inverse, zero));
}

namespace {

// The log callback is a plain function with no state of its own, so lines gather in this list. A
// test must clear it before registering the callback.
std::vector<std::string> s_logged;

void CaptureLog(int severity, const char16_t* text) {
    s_logged.push_back(std::string(LogGetSeverityName(severity)) + ":" + TestNarrow(text));
}

}  // namespace

TEST(Math, InversionAndValidity) {
    Matrix43 m;
    MathMatrixFromEulerScale(&m, {0.3f, -1.1f, 2.0f}, 2.5f, {4, -5, 6});
    EXPECT_TRUE(m.IsValid());
    Matrix43 inverse = m, product;
    inverse.Invert();
    MathMatrixMultiply(&product, m, inverse);
    // The scale of 2.5 and the translation make this more than a transpose: the inverse has to
    // divide the scale out and carry the translation back.
    ExpectNear(product, Identity());
    Matrix43 other;
    MathMatrixInvert(&other, m);
    ExpectNear(other, inverse);

    // The rotation part is all zero, so the determinant is 0 and no inverse exists. After the
    // failed Invert the translation of 1, 2, 3 is gone too, as the result is the plain identity.
    Matrix43 flat{{{0, 0, 0, 1}, {0, 0, 0, 2}, {0, 0, 0, 3}}};
    EXPECT_FALSE(flat.IsValid());
    Matrix43 far = Identity();
    // The rotation part is still the identity here; the huge translation alone makes the matrix
    // invalid.
    far.m[0][3] = 1e10f;
    EXPECT_FALSE(far.IsValid());

    s_logged.clear();
    LogRegisterCallback(CaptureLog);
    flat.Invert();
    MathMatrixInvert(&other, Matrix43{});
    // Unregistered before the comparisons, so that nothing logged later reaches the list. Each of
    // the two failed inversions must have logged exactly once.
    LogUnregisterCallback(CaptureLog);
    ExpectNear(flat, Identity());
    ExpectNear(other, Identity());
    EXPECT_EQ(s_logged, (std::vector<std::string>{"Error:Matrix is not invertible.", "Error:Matrix is not invertible."}));
}

TEST(Math, EulerAnglesMatricesAndQuaternionsAgree) {
    // The x angles stay within ±π/2 and the others within ±π, which is the range the conversions
    // give back, so the same three numbers can be expected.
    const Coord3f angleSets[] = {{0.3f, -1.1f, 2.0f}, {-0.7f, 0.2f, -2.9f}, {1.2f, 3.0f, 0.1f}};
    for (const Coord3f& angles : angleSets) {
        Matrix43 fromEuler, fromQuaternion;
        MathMatrixFromEuler(&fromEuler, angles);
        const Quaternion q = MathQuaternionFromEuler(angles);
        MathQuaternionToMatrix(&fromQuaternion, q);
        ExpectNear(fromEuler, fromQuaternion);
        ExpectSameRotation(MathQuaternionFromMatrix(fromEuler), q);
        ExpectNear(MathQuaternionToEuler(q), angles);

        Matrix43 placed;
        MathMatrixFromEulerScale(&placed, angles, 3.0f, {1, 2, 3});
        Coord3f translation, back;
        float scale;
        MathMatrixDecomposeEuler(placed, &translation, &back, &scale);
        ExpectNear(back, angles);
        ExpectNear(translation, {1, 2, 3});
        EXPECT_NEAR(scale, 3.0f, EPS);
    }
    // Pitch of ±90°: the yaw takes up the rest.
    for (const float pitch : {MATH_HALF_PI, -MATH_HALF_PI}) {
        Matrix43 m;
        // At this pitch yaw and roll turn about the same axis and cannot be told apart. The roll
        // is 0 here, so the whole turn comes back as yaw 0.4.
        MathMatrixFromEuler(&m, {pitch, 0.4f, 0.0f});
        Coord3f translation, back;
        float scale;
        MathMatrixDecomposeEuler(m, &translation, &back, &scale);
        EXPECT_EQ(back.x, pitch);
        EXPECT_NEAR(back.y, 0.4f, 1e-3f);
        const Coord3f fromQuaternion = MathQuaternionToEuler(MathQuaternionFromEuler({pitch, 0.4f, 0.0f}));
        // The arcsine is steep near 1, where a tiny rounding error becomes a visible angle, hence
        // 1e-3 instead of EPS.
        EXPECT_NEAR(fromQuaternion.x, pitch, 1e-3f);
    }
    // A quaternion whose test value w·x − y·z reaches 0.5.
    const Coord3f locked = MathQuaternionToEuler({0.5f, 0.5f, -0.5f, 0.5f});
    // The test value here is 0.25 + 0.25 = 0.5, so the sine of the pitch, twice that, is 1. Pitch
    // and roll are then set to fixed values, which allows exact comparison, and the rebuilt matrix
    // shows that the yaw carries the rest.
    EXPECT_EQ(locked.x, MATH_HALF_PI);
    EXPECT_EQ(locked.z, 0.0f);
    Matrix43 lockedMatrix;
    MathQuaternionToMatrix(&lockedMatrix, {0.5f, 0.5f, -0.5f, 0.5f});
    Matrix43 rebuilt;
    MathMatrixFromEuler(&rebuilt, locked);
    ExpectNear(rebuilt, lockedMatrix);
}

TEST(Math, AxisAngleBuildersAndDecomposition) {
    // The matrix builder turns by −angle; the quaternion by +angle.
    Matrix43 m = Identity();
    MathMatrixFromAxisAngle(&m, {0, 0, 2}, MATH_HALF_PI);
    ExpectNear(MathTransformVector(m, {1, 0, 0}), {0, -1, 0});
    Matrix43 unchanged = Identity();
    unchanged.m[0][3] = 7;
    // A zero axis leaves the output as it was, shown by the 7 that survives; it is not reset to
    // the identity. The axis of length 2 above is normalized and adds no scale.
    MathMatrixFromAxisAngle(&unchanged, {0, 0, 0}, 1.0f);
    EXPECT_EQ(unchanged.m[0][3], 7.0f);
    const Quaternion q = MathQuaternionFromAxisAngle({0, 0, 2}, MATH_HALF_PI);
    MathQuaternionToMatrix(&m, q);
    ExpectNear(MathTransformVector(m, {1, 0, 0}), {0, 1, 0});
    // An axis this short counts as none, and the quaternion form answers with the identity, unlike
    // the matrix form.
    const Quaternion none = MathQuaternionFromAxisAngle({0, 0, 1e-8f}, 1.0f);
    EXPECT_EQ(none.w, 1.0f);

    Coord3f axis;
    float angle;
    MathQuaternionToAxisAngle(MathQuaternionFromAxisAngle({0, 0, 1}, 1.5f * MATH_PI), &axis, &angle);
    EXPECT_NEAR(angle, -MATH_HALF_PI, EPS);  // wrapped into (−π, π]
    ExpectNear(axis, {0, 0, 1});
    // The identity has no axis of its own, so x is given by convention with angle 0.
    MathQuaternionToAxisAngle({0, 0, 0, 1}, &axis, &angle);
    ExpectNear(axis, {1, 0, 0});
    EXPECT_EQ(angle, 0.0f);

    // Only directions matter: the length of 3 must not end up in the rotation.
    const Quaternion turn = MathQuaternionBetween({1, 0, 0}, {0, 0, 3});
    MathQuaternionToMatrix(&m, turn);
    ExpectNear(MathTransformVector(m, {1, 0, 0}), {0, 0, 1});

    Matrix43 composed;
    MathMatrixFromQuaternion(&composed, MathQuaternionFromEuler({0.5f, -0.25f, 1.0f}), {2, 3, 4}, {7, 8, 9});
    Coord3f scale, translation;
    Quaternion rotation;
    MathMatrixDecompose(composed, &scale, &translation, &rotation);
    ExpectNear(scale, {2, 3, 4});
    ExpectNear(translation, {7, 8, 9});
    ExpectSameRotation(rotation, MathQuaternionFromEuler({0.5f, -0.25f, 1.0f}));

    Matrix43 rows = composed;
    const Coord3f rowScale = MathMatrixGetRowScale(rows);
    MathMatrixScaleRows(&rows, {1 / rowScale.x, 1 / rowScale.y, 1 / rowScale.z});
    ExpectNear(MathMatrixGetRowScale(rows), {1, 1, 1});
    // Scaling a row includes its translation entry, so the 7 is divided as well.
    EXPECT_NEAR(rows.m[0][3], 7 / rowScale.x, EPS);

    Matrix43 uniform;
    MathMatrixFromEulerScale(&uniform, {0.1f, 0.2f, 0.3f}, 2.0f, {0, 0, 0});
    // Returns the uniform scale it took out. It has to run before the transpose below, because a
    // transpose is the inverse only of a pure rotation.
    EXPECT_NEAR(MathMatrixOrthonormalize(&uniform), 2.0f, EPS);
    ExpectNear(MathMatrixGetRowScale(uniform), {1, 1, 1});
    Matrix43 transposed = uniform;
    MathMatrixTransposeRotation(&transposed);
    Matrix43 product;
    MathMatrixMultiply(&product, uniform, transposed);
    ExpectNear(product, Identity());
}

TEST(Math, QuaternionBlendsTakeTheShorterArc) {
    const Quaternion a = MathQuaternionFromAxisAngle({0, 0, 1}, 0.0f);
    const Quaternion b = MathQuaternionFromAxisAngle({0, 0, 1}, MATH_HALF_PI);
    // The same rotation as b, but with a negative dot product against a. A blend that did not flip
    // the sign would go the long way round and miss the 45° halfway turn.
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    const Quaternion half = MathQuaternionFromAxisAngle({0, 0, 1}, MATH_HALF_PI / 2);
    for (const Quaternion& target : {b, negB}) {
        ExpectSameRotation(MathQuaternionSlerp(a, target, 0.5f), half);
        ExpectSameRotation(MathQuaternionNlerp(a, target, 0.5f), half);
        ExpectSameRotation(MathQuaternionSlerp(a, target, 1.0f), b);
        ExpectSameRotation(MathQuaternionNlerp(a, target, 0.0f), a);
    }
    // A very small arc, where the sine that a slerp divides by is close to 0; the result must
    // still be half the angle.
    const Quaternion near = MathQuaternionFromAxisAngle({0, 0, 1}, 0.01f);
    ExpectSameRotation(MathQuaternionSlerp(a, near, 0.5f), MathQuaternionFromAxisAngle({0, 0, 1}, 0.005f));
    ExpectSameRotation(MathQuaternionMultiply(b, b), MathQuaternionFromAxisAngle({0, 0, 1}, MATH_PI));
}

TEST(Math, PackedNormals) {
    // x sits in the high byte and z in the low one, with -1 as 0x00, 0 as 0x80 and 1 as 0xFF. Zero
    // falls between two steps, so it comes back as 128 / 127.5 - 1 = 0.00392.
    EXPECT_EQ(MathPackNormal888({1, -1, 0}), 0xFF0080u);
    const Coord3f unpacked = MathUnpackNormal888(0xFF0080u);
    ExpectNear(unpacked, {0.99999815f, -1.0f, 0.00392f}, 1e-4f);
    for (const Coord3f& v : {Coord3f{0.3f, -0.7f, 0.5f}, Coord3f{-1, 1, -1}})
        ExpectNear(MathUnpackNormal888(MathPackNormal888(v)), v, 0.01f);

    EXPECT_EQ(MathPackNormal888({1, 0, 0}), 0x00FF8080u);
    EXPECT_EQ(MathPackNormal888({0, 0, 0}), 0x00808080u);
    EXPECT_EQ(MathPackNormal888({-1, -1, -1}), 0u);
    EXPECT_FLOAT_EQ(MathUnpackNormal888(0xFF).z, 0.9999982f);

    // x takes the low 11 bits, y the next 11 and z the top 10. The scales are 1023, 1023 and 511,
    // and the fraction is dropped: 0.5 * 1023 = 511.5 becomes 511.
    EXPECT_EQ(MathPackNormal11_11_10({1, 0.5f, 1}), 1023u | 511u << 11 | 511u << 22);
    ExpectNear(MathUnpackNormal11_11_10(MathPackNormal11_11_10({0.25f, 0.75f, 0.5f})), {0.25f, 0.75f, 0.5f}, 0.003f);
    // Signed fields, clamped before packing.
    EXPECT_EQ(MathPackNormal11_11_10({1, -1, 1}), 0x7FE00BFFu);
    EXPECT_EQ(MathPackNormal11_11_10({1, 0, 0}), 0x3FFu);
    EXPECT_EQ(MathPackNormal11_11_10({3, -7, 2}), 0x7FE00BFFu);
    // NaN passes the clamp as the lower limit, so it packs like -1 instead of spilling into the
    // neighbouring fields.
    EXPECT_EQ(MathPackNormal11_11_10({NAN, 0, 0}), MathPackNormal11_11_10({-1, 0, 0}));
    ExpectNear(MathUnpackNormal11_11_10(0x7FE00BFFu), {1, -1, 1}, 0.0f);
    ExpectNear(MathUnpackNormal11_11_10(MathPackNormal11_11_10({-0.5f, 0.25f, -0.75f})), {-0.5f, 0.25f, -0.75f},
               0.003f);
}

TEST(Math, HalfEncodersRoundAndSaturateEachInItsOwnWay) {
    struct Case {
        float value;
        uint16_t extended;
        uint16_t ieee;
    };
    // The formats part above 65504: the extended one uses exponent 31 for ordinary numbers and
    // saturates at 0x7fff, or 131008, while the IEEE one turns to infinity, 0x7c00. Ties go to the
    // even pattern: 1 + 1/2048 falls to 0x3c00 and 1 + 3/2048 rises to 0x3c02.
    const Case cases[] = {
        {1.0f, 0x3c00, 0x3c00},          {0.5f, 0x3800, 0x3800},          {-0.0f, 0x8000, 0x8000},
        {200000.0f, 0x7fff, 0x7c00},     {65504.0f, 0x7bff, 0x7bff},      {65520.0f, 0x7c00, 0x7c00},
        {131008.0f, 0x7fff, 0x7c00},     {131040.0f, 0x7fff, 0x7c00},     {-131040.0f, 0xffff, 0xfc00},
        {1e-20f, 0x0000, 0x0000},        {5.9604645e-8f, 0x0001, 0x0001}, {-6.0975552e-5f, 0x83ff, 0x83ff},
        {INFINITY, 0x7fff, 0x7c00},      {1.00048828125f, 0x3c00, 0x3c00}, {1.00146484375f, 0x3c02, 0x3c02},
        {2.9802322e-8f, 0x0000, 0x0000}, {8.940697e-8f, 0x0002, 0x0002},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MathFloatToHalf(c.value), c.extended) << c.value;
        EXPECT_EQ(MathFloatToHalfIeee(c.value), c.ieee) << c.value;
    }
    const uint16_t nan = MathFloatToHalfIeee(NAN);
    EXPECT_EQ(nan & 0x7c00, 0x7c00);
    // A zero mantissa with this exponent would mean infinity, so at least one mantissa bit must
    // survive.
    EXPECT_NE(nan & 0x3ff, 0);
    EXPECT_TRUE(std::isnan(MathHalfIeeeToFloat(nan)));
    EXPECT_EQ(MathHalfIeeeToFloat(0x7c00), INFINITY);
    EXPECT_EQ(MathHalfIeeeToFloat(0x0001), 5.9604645e-8f);
    EXPECT_TRUE(std::signbit(MathHalfIeeeToFloat(0x8000)));
}

TEST(Math, EveryHalfSurvivesDecodingAndEncoding) {
    for (uint32_t h = 0; h <= 0xFFFF; ++h) {
        const uint16_t half = static_cast<uint16_t>(h);
        ASSERT_EQ(MathFloatToHalf(MathHalfToFloat(half)), half) << std::hex << h;
        // Exponent 31 means infinity or NaN in the IEEE form, so those patterns are left out of
        // its round trip; the extended form must return all 65536.
        if ((h & 0x7c00) != 0x7c00) {
            ASSERT_EQ(MathFloatToHalfIeee(MathHalfIeeeToFloat(half)), half) << std::hex << h;
        }
    }
    uint8_t bytes[7] = {};
    // Starts at an odd offset, so the writer and reader may not depend on alignment. The halves
    // are stored low byte first: 1.0 is 0x3c00 and gives 0x00, 0x3c.
    Coord3fToHalves(bytes + 1, {1.0f, -2.0f, 0.5f});
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x3c);
    EXPECT_EQ(bytes[4], 0xc0);
    ExpectNear(Coord3fFromHalves(bytes + 1), {1.0f, -2.0f, 0.5f}, 0.0f);
}

TEST(Math, HalfFloatsReadExponent31AsOrdinary) {
    struct Case {
        uint16_t half;
        float value;
    };
    // The value is (1 + mantissa / 1024) * 2^(exponent - 15), also for exponent 31: 0x7c00 is 2^16
    // = 65536 and 0x7fff is 65536 * (1 + 1023 / 1024) = 131008. With exponent 0 the pattern counts
    // steps of 2^-24.
    const Case cases[] = {
        {0x0000, 0.0f},      {0x3c00, 1.0f},           {0x4000, 2.0f},     {0xc000, -2.0f},
        {0x3555, 0.33325195f}, {0x0001, 5.9604645e-8f}, {0x03ff, 6.0975552e-5f}, {0x7bff, 65504.0f},
        {0x7c00, 65536.0f},  {0x7fff, 131008.0f},      {0xfc00, -65536.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathHalfToFloat(c.half), c.value) << std::hex << c.half;
    // Minus zero compares equal to zero, so only the sign bit can show that it was kept.
    EXPECT_TRUE(std::signbit(MathHalfToFloat(0x8000)));
}
