// Transform stacks: the slot and push-level rules with their limits, the
// depth ranges that follow the projection's levels, the projection 4 × 4,
// the kept inverse under every operation and load, unprojection, the
// operand matrices and the field-of-view conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Engine/Gr/GrTrans.h"
#include "tests/Engine/Gr/GrTransStacks.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Pins down the limits and the arithmetic of the three transform stacks: how many matrices and
// levels fit, which slot an operation writes and where an operand sends a point. The stacks are
// shared state, so the fixture holds a reference on them, and tests that build matrices work
// inside a ScopedLevel whose pops discard the result. They load identity, apply operations, then
// send points through Apply or DepthOf and compare with hand-worked numbers. Limit checks run in
// processes of their own, since a failed assertion ends the process.
constexpr float PI = 3.14159265f;

class GrTransTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
        GrTransAddRef();
    }
    void TearDown() override {
        GrTransRelease();
        TestDataHome::TearDown();
    }
};

// Pushes the three stacks for one test and pops them after it.
struct ScopedLevel {
    // A test must balance its own pushes, because the destructor pops exactly one level per stack
    // and would otherwise stop short of the starting level.
    ScopedLevel() {
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPush(t);
    }
    ~ScopedLevel() {
        for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
            GrTransPop(t, 1);
    }
};

// Scales are used because each takes a new slot, whereas repeated translates work in place. The
// product stays finite: 1.5 to the 96th is about 8e16.
void Multiplies(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        GrTransScaleUniform(WORLD, 1.5f);
}

Coord3f Apply(uint32_t transform, Coord3f p, bool inverse = false) {
    GrTransTransformPoints(transform, inverse, 1, &p);
    return p;
}

// A tolerance of 0 demands exact equality, as the zero-vector checks do.
void ExpectNear(const Coord3f& a, const Coord3f& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The divide by w matters under a perspective projection, where w is the view depth of the point.
float DepthOf(float viewDepth) {
    float p[1][4] = {{0, 0, viewDepth, 1}};
    GrTransProjectPoints(1, p);
    return p[0][2] / p[0][3];
}

}  // namespace

// The stack starts on a slot of its own, so 95 scales fill all 96 and one more trips the
// assertion. There is no ScopedLevel here, because its push would use up one of the levels counted
// below.
TEST_F(GrTransTest, SlotsAreSharedByAllLevelsAndRunOutAt96) {
    // Each statement below runs in a fresh process, from start-up.
    EXPECT_EXIT({ Multiplies(95); std::_Exit(0); }, testing::ExitedWithCode(0), "");
    EXPECT_ASSERTION(Multiplies(96), "m_matrixIndex != MATRIX_COUNT");
    // A load moves to the slot above the level's first, so it costs one and leaves room for 94
    // scales. The explicit exit is needed because EXPECT_EXIT fails a statement that merely
    // returns.
    EXPECT_EXIT({ GrTransLoadIdentity(WORLD); Multiplies(94); std::_Exit(0); }, testing::ExitedWithCode(0), "");
    EXPECT_ASSERTION({ GrTransLoadIdentity(WORLD); Multiplies(95); }, "m_matrixIndex != MATRIX_COUNT");
    // A push neither takes a slot nor brings new ones: 90 scales before it and 5 after it make the
    // same 95.
    EXPECT_EXIT({ Multiplies(90); GrTransPush(WORLD); Multiplies(5); std::_Exit(0); }, testing::ExitedWithCode(0), "");
    EXPECT_ASSERTION({ Multiplies(90); GrTransPush(WORLD); Multiplies(6); }, "m_matrixIndex != MATRIX_COUNT");
    EXPECT_EXIT({ for (int i = 0; i < 29; ++i) GrTransPush(WORLD); std::_Exit(0); }, testing::ExitedWithCode(0), "");
    EXPECT_ASSERTION({ for (int i = 0; i < 30; ++i) GrTransPush(WORLD); }, "m_pushIndex != PUSH_COUNT");
    EXPECT_ASSERTION(GrTransPop(WORLD, 0), "popCount");
    EXPECT_ASSERTION(GrTransPop(WORLD, 1), "m_pushIndex >= popCount");
}

TEST_F(GrTransTest, PopReturnsToTheLevelsSlotAndTranslateWorksInPlaceAfterItsFirst) {
    ScopedLevel level;
    GrTransLoadIdentity(WORLD);
    GrTransScaleUniform(WORLD, 2);
    const GrMatrix* base = GrTransGetMatrix(WORLD);
    const GrMatrix saved = *base;

    // The new level begins on the slot of the level below. Its first translate must therefore move
    // to a new slot, or it would overwrite the matrix that the pop returns to.
    GrTransPush(WORLD);
    const Coord3f t = {1, 0, 0};
    GrTransTranslate(WORLD, &t);
    const GrMatrix* first = GrTransGetMatrix(WORLD);
    EXPECT_EQ(first, base + 1) << "the level's first translate takes a slot";
    GrTransTranslate(WORLD, &t);
    EXPECT_EQ(GrTransGetMatrix(WORLD), first) << "the second works in place";
    EXPECT_FLOAT_EQ(first->m[0][3], 4);  // scale 2 of two unit steps
    // Scales do not work in place: the translate sits at base + 1, these two at base + 2 and base
    // + 3.
    GrTransScaleUniform(WORLD, 3);
    GrTransScaleUniform(WORLD, 3);
    EXPECT_EQ(GrTransGetMatrix(WORLD), base + 3);
    GrTransLoadIdentity(WORLD);
    EXPECT_EQ(GrTransGetMatrix(WORLD), base + 1) << "a load starts right above the level's first slot";

    GrTransPop(WORLD, 1);
    EXPECT_EQ(GrTransGetMatrix(WORLD), base);
    EXPECT_EQ(std::memcmp(base, &saved, sizeof(saved)), 0);

    // Several levels at once return to where the outermost began.
    GrTransPush(WORLD);
    GrTransScaleUniform(WORLD, 3);
    GrTransPush(WORLD);
    GrTransScaleUniform(WORLD, 3);
    // Popping one level would land on base + 1, the first scale; popping two returns to the slot
    // before it.
    GrTransPop(WORLD, 2);
    EXPECT_EQ(GrTransGetMatrix(WORLD), base);
}

TEST_F(GrTransTest, DepthRangesFollowTheProjectionsLevels) {
    ScopedLevel level;
    const auto range = [] { return std::pair(IGrTransGetDepthRange()[0], IGrTransGetDepthRange()[1]); };
    GrTransLoadIdentity(PROJ);
    EXPECT_EQ(range(), std::pair(GR_TRANS_DEFAULT_NEAR, 1.0f));
    const float rect[4] = {-1, -1, 1, 1};
    GrTransFrustum(PROJ, rect, 2, 50);
    EXPECT_EQ(range(), std::pair(2.0f, 50.0f));
    GrTransPush(PROJ);
    GrTransLoadIdentity(PROJ);
    GrTransOrtho(PROJ, rect, 1, 9);
    EXPECT_EQ(range(), std::pair(1.0f, 9.0f));
    GrTransPop(PROJ, 1);
    EXPECT_EQ(range(), std::pair(2.0f, 50.0f));
    const Coord3f scale = {1, 1, 2}, offset = {0, 0, 4};
    // The range is carried back through the operand, which maps z to 2z + 4: (2 - 4) / 2 is -1 and
    // (50 - 4) / 2 is 23.
    GrTransScaleTranslate(PROJ, &scale, &offset);
    EXPECT_EQ(range(), std::pair(-1.0f, 23.0f));
}

TEST_F(GrTransTest, ProjectionMapsNearToZeroAndFarToOne) {
    ScopedLevel level;
    const float rect[4] = {-1, -1, 1, 1};
    GrTransLoadIdentity(PROJ);
    GrTransFrustum(PROJ, rect, 1, 100);
    EXPECT_NEAR(DepthOf(1), 0, 1e-6f);
    EXPECT_NEAR(DepthOf(100), 1, 1e-6f);
    float view44[16], proj44[16];
    GrTransGetMatrices44(view44, proj44);
    // Points multiply as row vectors, so a 1 here and a 0 in the next row make w equal to the view
    // depth.
    EXPECT_EQ(proj44[2 * 4 + 3], 1.0f);
    EXPECT_EQ(proj44[3 * 4 + 3], 0.0f);
    EXPECT_EQ(view44[15], 1.0f);

    GrTransLoadIdentity(PROJ);
    // With near at 1 the depth at 2 is 1 - 2 / 2 = 0, so zero lies at twice the near distance and
    // not on the near plane.
    GrTransFrustumInfinite(PROJ, rect, 1, 100);
    EXPECT_NEAR(DepthOf(2), 0, 1e-6f) << "infinite far: 1 - 2n/z";
    EXPECT_NEAR(DepthOf(1e6f), 1, 1e-5f);
    GrTransBuildProjection44(GrTransGetMatrix(PROJ), IGrTransGetDepthRange(), proj44, true);
    // This is the depth at 100 worked by hand: (100 * [2][2] + [3][2]) / 100, with w equal to the
    // view depth.
    EXPECT_NEAR(proj44[3 * 4 + 2] / 100 + proj44[2 * 4 + 2], 1, 1e-5f) << "general depth: 1 at far";

    GrTransLoadIdentity(PROJ);
    GrTransOrtho(PROJ, rect, 0, 8);
    EXPECT_NEAR(DepthOf(2), 0.25f, 1e-6f);
    float p[1][4] = {{1, -1, 0, 1}};
    GrTransProjectPoints(1, p);
    EXPECT_FLOAT_EQ(p[0][0], 1);
    EXPECT_FLOAT_EQ(p[0][1], -1);
}

TEST_F(GrTransTest, TheKeptInverseUndoesEveryProjectionOperationAndLoad) {
    ScopedLevel level;
    const float rect[4] = {-3, -1, 2, 4};  // off-centre: a shear
    const Coord3f t = {0.5f, -2, 1}, axis = {0, 0.6f, 0.8f}, scale = {2, 3, 0.5f};
    const Coord3f angles = {0.3f, -0.2f, 1.1f}, eye = {1, 2, 3}, target = {4, -1, 7}, up = {0, 0, 1};
    const Quaternion q = {0.5f, 0.5f, 0.5f, 0.5f};
    GrTransLoadIdentity(PROJ);
    GrTransFrustum(PROJ, rect, 1, 40);
    // Nothing is reset between the operations, so the inverse must take in each one on the
    // opposite side; one composed in the wrong order breaks the round trip.
    GrTransTranslate(PROJ, &t);
    GrTransTranslate(PROJ, &t);  // in place, on both stacks
    GrTransRotate(PROJ, &axis, 0.9f);
    GrTransScale(PROJ, &scale);
    GrTransScaleTranslate(PROJ, &scale, &t);
    GrTransEuler(PROJ, &t, &angles, 1.5f);
    GrTransQuaternion(PROJ, &t, &q, 0.5f);
    GrTransLookAt(PROJ, &eye, &target, &up);
    GrTransScaleUniform(PROJ, 4);
    const Coord3f points[] = {{0, 0, 0}, {1, 2, 3}, {-5, 0.25f, 9}};
    for (const Coord3f& p : points)
        ExpectNear(Apply(PROJ, Apply(PROJ, p), true), p, 1e-3f);

    // A load replaces the inverse too.
    const float r0[4] = {2, 1, 0, 5}, r1[4] = {0, 3, 1, -1}, r2[4] = {1, 0, -4, 2};
    // The 3 by 3 part has determinant -23, so an inverse exists, but it is no rotation and a
    // transpose would not serve as its inverse.
    GrTransLoadRows(PROJ, r0, r1, r2);
    for (const Coord3f& p : points)
        ExpectNear(Apply(PROJ, Apply(PROJ, p), true), p, 1e-3f);
    Matrix43 m43 = {{{-1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 2, 0}}};  // a mirror
    GrTransLoadMatrix43(PROJ, &m43);
    for (const Coord3f& p : points)
        ExpectNear(Apply(PROJ, Apply(PROJ, p), true), p, 1e-4f);
}

TEST_F(GrTransTest, UnprojectFindsTheWorldPointOnTheFarOrNearPlane) {
    ScopedLevel level;
    GrTransLoadIdentity(VIEW);
    GrTransLoadIdentity(PROJ);
    const float rect[4] = {-2, -2, 2, 2};
    GrTransFrustum(PROJ, rect, 1, 10);
    Coord3f out;
    GrTransUnproject(&out, true, 0, 0);
    ExpectNear(out, {0, 0, 10});
    GrTransUnproject(&out, false, 0, 0);
    ExpectNear(out, {0, 0, 1});
    // The corner comes out at the rectangle's own 2 and 2 at depth 10; it is not widened by far
    // over near.
    GrTransUnproject(&out, true, 1, 1);
    ExpectNear(out, {2, 2, 10});
    const Coord3f move = {5, 0, 0};
    GrTransTranslate(VIEW, &move);  // the world moves +5 in view: the eye sits at x = -5
    GrTransUnproject(&out, true, 0, 0);
    ExpectNear(out, {-5, 0, 10});
}

TEST_F(GrTransTest, OperandsTurnAndScaleAsDocumented) {
    ScopedLevel level;
    const Coord3f x = {1, 0, 0}, z = {0, 0, 1}, zero = {0, 0, 0};
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture and have to build their own
        // operands.
        void (*apply)();
        Coord3f image;
        uint32_t flags;
    } cases[] = {
        {"rotate +90 about z", [] { const Coord3f a = {0, 0, 1}; GrTransRotate(WORLD, &a, PI / 2); }, {0, -1, 0}, 0x1},
        {"quaternion +90 about z turns the other way",
         [] {
             // A quaternion holds the sine and cosine of half the angle, here 45 degrees for a
             // turn of 90.
             const Quaternion q = {0, 0, std::sin(PI / 4), std::cos(PI / 4)};
             const Coord3f t = {0, 0, 0};
             GrTransQuaternion(WORLD, &t, &q, 1);
         },
         {0, 1, 0}, 0x1},
        {"euler z",
         [] {
             const Coord3f a = {0, 0, PI / 2}, t = {0, 0, 0};
             GrTransEuler(WORLD, &t, &a, 2);
         },
         {0, -2, 0}, 0x3},
        {"non-uniform scale",
         [] { const Coord3f s = {2, 1, 1}; GrTransScale(WORLD, &s); }, {2, 0, 0}, 0x6},
        {"look at from the origin along +z is identity",
         [] {
             const Coord3f e = {0, 0, 0}, g = {0, 0, 5}, u = {0, 1, 0};
             GrTransLookAt(WORLD, &e, &g, &u);
         },
         {1, 0, 0}, 0x1},
    };
    for (const Case& c : cases) {
        // Starts the case afresh; otherwise the previous matrix and its flags would carry over.
        GrTransLoadIdentity(WORLD);
        c.apply();
        ExpectNear(Apply(WORLD, x), c.image);
        EXPECT_EQ(GrTransGetMatrix(WORLD)->flags, c.flags) << c.what;
        ExpectNear(Apply(WORLD, Apply(WORLD, z), true), z);  // the inverse path of the world stack
    }

    // The check is on the squared length with a tolerance of 0.02, so the roots put one axis just
    // inside, at 1.019, and one just outside, at 1.021.
    const Coord3f nearlyUnit = {std::sqrt(1.019f), 0, 0}, tooLong = {std::sqrt(1.021f), 0, 0};
    GrTransRotate(WORLD, &nearlyUnit, 1);
    EXPECT_ASSERTION(GrTransRotate(WORLD, &tooLong, 1), "fabs(magSq - 1.0f) < 0.02f");
    // Even a scale of one is refused on the view stack: the check is on the stack, not on the
    // values.
    const Coord3f s = {1, 1, 1};
    EXPECT_ASSERTION(GrTransScale(VIEW, &s), "transform != GR_TRANSFORM_VIEW");
    EXPECT_ASSERTION(GrTransScaleUniform(WORLD, 100000.0f), "scale < 100000.0f");
    // For the up vector the plain length is checked, not its square: 1.02 is off by 0.02 where
    // 0.01 is allowed.
    const Coord3f longUp = {0, 1.02f, 0};
    EXPECT_ASSERTION(GrTransLookAt(VIEW, &x, &zero, &longUp), "fabs(upMag - 1.0f) < 0.01f");
    EXPECT_ASSERTION(GrTransGetRows(WORLD, nullptr, nullptr, nullptr), "x && y && z");
}

TEST_F(GrTransTest, FieldOfViewConversionsRoundTrip) {
    const float aspects[] = {0.75f, 1.0f, 16.0f / 9.0f, 3.5f};
    const EGrPerspectiveType kinds[] = {GR_PERSPECTIVE_DIAGONAL, GR_PERSPECTIVE_HORIZONTAL, GR_PERSPECTIVE_VERTICAL};
    for (float a : aspects)
        for (EGrPerspectiveType from : kinds)
            for (EGrPerspectiveType to : kinds) {
                const float there = GrTransConvertFov(from, to, 1.1f, a);
                EXPECT_NEAR(GrTransConvertFov(to, from, there, a), 1.1f, 1e-5f) << a << " " << from << to;
            }
    // 90° vertical at aspect 2 spans 2·atan(2) horizontally.
    EXPECT_NEAR(GrTransConvertFov(GR_PERSPECTIVE_VERTICAL, GR_PERSPECTIVE_HORIZONTAL, PI / 2, 2),
                2 * std::atan(2.0f), 1e-6f);
}

TEST_F(GrTransTest, NormaliseGivesZeroBelowTheMinimum) {
    // Too short to normalise: the call returns false and clears the vector instead of dividing by
    // a tiny length.
    Coord3f v = {0, 0, 1e-7f};
    EXPECT_FALSE(MathNormalizeInPlace(&v));
    ExpectNear(v, {0, 0, 0}, 0);
    v = {3, 4, 0};
    EXPECT_TRUE(MathNormalizeInPlace(&v));
    ExpectNear(v, {0.6f, 0.8f, 0}, 1e-6f);
    const Coord3f a = {0, 0, 0}, b = {1, 0, 0}, c = {1, 1, 0};
    MathPlaneNormal(&v, &a, &b, &c);  // (c − b) × (a − b) = (0, 1, 0) × (−1, 0, 0)
    ExpectNear(v, {0, 0, 1}, 1e-6f);
    // Two equal points give a zero edge and so a zero cross product; the normal must come out as
    // zero, not NaN.
    MathPlaneNormal(&v, &a, &a, &c);
    ExpectNear(v, {0, 0, 0}, 0);
}
