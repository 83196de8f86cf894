// The classified matrix: flags from rows, products and their order, the
// rigid and general inverses (mirrors included), inverse transforms on each
// path, and the validity and scale queries.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/GrMatrix.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Builds 3 x 4 matrices from literal rows, runs them through the GrMatrix functions and compares
// elements and flags with values worked out by hand. Make stores whatever flags the caller names,
// so a test can give a matrix flags that do not match its elements; only RowsAreClassified has
// them derived from the rows. The inverse tests multiply a result with its source and hand the
// product to ExpectIdentity. Flags matter as much as elements here, because the scale query and
// the inverses take them at their word.
class GrMatrixTest : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        TestPlatformStartup();
    }
};

// Reads twelve floats row by row, with the translation in the fourth column of each row. The list
// must hold all twelve, since the row pointers p + 4 and p + 8 are formed without looking at its
// size. Flags left at 0 claim a matrix with no rotation, scale or shear, whatever the elements
// say.
GrMatrix Make(std::initializer_list<float> e, uint32_t flags = 0) {
    GrMatrix m;
    const float* p = e.begin();
    GrMatrixSet(&m, p, p + 4, p + 8, flags);
    return m;
}

// The translation column is held to zero along with the off-diagonal elements, because i == j
// never holds for j = 3.
void ExpectIdentity(const GrMatrix& m, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, tolerance) << i << "," << j;
}

// A rotation about a skew axis, scaled by 2, translated by (1, 2, 3).
GrMatrix ScaledRotation() {
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    // About z, then about x (both by 0.7), times 2.
    GrMatrix z = Make({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATION);
    // The translation sits in the left operand, so the product keeps exactly (1, 2, 3); in z it
    // would be rotated and doubled.
    GrMatrix x = Make({2, 0, 0, 1, 0, 2 * c, -2 * s, 2, 0, 2 * s, 2 * c, 3}, GR_MATRIX_ROTATION | GR_MATRIX_SCALE);
    GrMatrix m;
    GrMatrixMultiply(&m, &x, &z);
    return m;
}

}  // namespace

TEST_F(GrMatrixTest, RowsAreClassified) {
    // Squared row lengths just either side of the step between 1.009 and 1.011, where a row stops
    // counting as unit length. The square roots are needed because the test is on the square.
    const float c = std::sqrt(1.009f), d = std::sqrt(1.011f);
    struct Case {
        const char* what;
        float rows[12];
        uint32_t flags;
    } cases[] = {
        {"uniform scale with translation", {2, 0, 0, 5, 0, 2, 0, 0, 0, 0, 2, 0}, 0x2},
        {"non-uniform scale", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 0x6},
        {"90 degrees about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0x1},
        {"squared length 1.009 is unit", {c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 0x0},
        {"squared length 1.011 scales", {d, 0, 0, 0, 0, d, 0, 0, 0, 0, d, 0}, 0x2},
        {"a tiny first row never marks non-uniform", {0.05f, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0}, 0x2},
        {"translation alone", {1, 0, 0, 7, 0, 1, 0, 8, 0, 0, 1, 9}, 0x0},
    };
    // GrMatrixSetRows takes no flags, so the result comes from the rows alone. In the tiny-row
    // case the lengths are 0.05, 3 and 1, yet only 0x2 is expected, without the 0x4 that the plain
    // non-uniform case gets.
    for (const Case& k : cases) {
        GrMatrix m;
        GrMatrixSetRows(&m, k.rows, k.rows + 4, k.rows + 8);
        EXPECT_EQ(m.flags, k.flags) << k.what;
    }
}

TEST_F(GrMatrixTest, ProductsApplyTheRightOperandFirst) {
    const GrMatrix scale = Make({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, GR_MATRIX_SCALE);
    // The upper 3 x 3 is the identity, yet the matrix is flagged as a rotation. That lets the
    // product show that flags are joined from both operands and not worked out again from the
    // elements.
    const GrMatrix move = Make({1, 0, 0, 10, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_ROTATION);
    GrMatrix m;
    // Moving first puts the origin at x = 10, and the scale then doubles it to 20. With the
    // operands swapped, as in the next call, the offset is added after scaling and stays 10.
    GrMatrixMultiply(&m, &scale, &move);  // move first, then scale
    EXPECT_FLOAT_EQ(m.m[0][3], 20);
    EXPECT_EQ(m.flags, GR_MATRIX_SCALE | GR_MATRIX_ROTATION);
    GrMatrixMultiplyRows(&m, &move, scale.m[0], scale.m[1], scale.m[2], GR_MATRIX_SCALE);
    EXPECT_FLOAT_EQ(m.m[0][3], 10);
    // The loose rows are the left operand here and the right one in GrMatrixMultiplyRows, hence 20
    // again.
    GrMatrixPreMultiplyRows(&m, scale.m[0], scale.m[1], scale.m[2], GR_MATRIX_SCALE, &move);
    EXPECT_FLOAT_EQ(m.m[0][3], 20);

    const Coord3f t = {1, 2, 3};
    // On the right the translation is scaled, so z becomes 2 * 3 = 6; on the left it is added as
    // it stands, giving 3. A translation brings no flag of its own.
    GrMatrixTranslate(&m, &scale, &t);  // scale × T(t)
    EXPECT_FLOAT_EQ(m.m[2][3], 6);
    EXPECT_EQ(m.flags, GR_MATRIX_SCALE);
    GrMatrixPreTranslate(&m, &t, &scale);  // T(t) × scale
    EXPECT_FLOAT_EQ(m.m[2][3], 3);
}

TEST_F(GrMatrixTest, InversesUndoTheMatrix) {
    const GrMatrix original = ScaledRotation();
    GrMatrix rigid = original, general = original, product;
    // The rigid inverse accepts this matrix because its scale is uniform. It is checked as a left
    // inverse, and the general one as a right inverse, so both orders of the product are covered.
    GrMatrixInvertRigid(&rigid);
    GrMatrixMultiply(&product, &rigid, &original);
    ExpectIdentity(product);
    GrMatrixInvert(&general);
    GrMatrixMultiply(&product, &original, &general);
    ExpectIdentity(product);

    // A mirror has a negative determinant and still an inverse.
    const GrMatrix mirror = Make({-1, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0});
    // This mirror maps x to 4 - x and so is its own inverse: the expected result has -1 and 4 in
    // row 0 again.
    GrMatrix inverse = mirror;
    GrMatrixInvert(&inverse);
    GrMatrixMultiply(&product, &inverse, &mirror);
    ExpectIdentity(product);
    // The determinant is 1 * (-2 * 0.5 - 0 * 5) = -1, well clear of the singular limit, so the
    // general path must give a real inverse and keep the shear flag.
    const GrMatrix shear = Make({1, 3, 0, 0, 0, -2, 0, 1, 0, 5, 0.5f, 0}, GR_MATRIX_SHEAR);
    inverse = shear;
    GrMatrixInvert(&inverse);
    GrMatrixMultiply(&product, &shear, &inverse);
    ExpectIdentity(product);
    EXPECT_EQ(inverse.flags, GR_MATRIX_SHEAR);

    // Singular (|det| <= 1e-8): all zero.
    GrMatrix flat = Make({1, 0, 0, 3, 0, 1, 0, 3, 0, 0, 1e-9f, 3});
    // The determinant is 1e-9, under the limit. The translation of 3 in each row must be cleared
    // too, not just the 3 x 3 part.
    GrMatrixInvert(&flat);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(flat.m[i][j], 0.0f);

    // The rigid inverse has room for one scale factor only. The string must match the text of the
    // asserted condition, so rewording that condition means changing it here.
    GrMatrix nonUniform = Make({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE);
    EXPECT_ASSERTION(GrMatrixInvertRigid(&nonUniform), "!(flags & (GR_MATRIX_NON_UNIFORM_SCALE | GR_MATRIX_SHEAR))");
}

TEST_F(GrMatrixTest, InverseTransformsOnEachPath) {
    const GrMatrix kinds[] = {
        Make({0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7}, GR_MATRIX_ROTATION),
        ScaledRotation(),
        Make({2, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0.5f, 1}, GR_MATRIX_SCALE | GR_MATRIX_NON_UNIFORM_SCALE),
    };
    // One matrix for each kind of flags: rotation alone, rotation with uniform scale, and
    // non-uniform scale. The flags are printed on failure to tell which one broke.
    for (const GrMatrix& m : kinds) {
        const Coord3f p = {0.3f, -4, 9};
        // The forward transform is written out by hand so that the inverse is not checked against
        // another GrMatrix function. For the first matrix, p = (0.3, -4, 9) gives q = (4 + 5, 0.3
        // + 6, 9 + 7) = (9, 6.3, 16).
        const Coord3f q = {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
                           m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
                           m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
        Coord3f back;
        GrMatrixInverseTransformPoint(&m, &back, q.x, q.y, q.z);
        EXPECT_NEAR(back.x, p.x, 1e-4f) << m.flags;
        EXPECT_NEAR(back.y, p.y, 1e-4f) << m.flags;
        EXPECT_NEAR(back.z, p.z, 1e-4f) << m.flags;
        // A vector ignores translation, so it is taken off q first; what is left must still come
        // back as p.
        GrMatrixInverseTransformVector(&m, &back, q.x - m.m[0][3], q.y - m.m[1][3], q.z - m.m[2][3]);
        EXPECT_NEAR(back.x, p.x, 1e-4f) << m.flags;
        EXPECT_NEAR(back.z, p.z, 1e-4f) << m.flags;
    }
}

TEST_F(GrMatrixTest, ValidityAndScaleQueries) {
    GrMatrix identity;
    GrMatrixSetIdentity(&identity);
    EXPECT_TRUE(GrMatrixIsValid(&identity));
    GrMatrix far = Make({1, 0, 0, 1000000, 0, 1, 0, 0, 0, 0, 1, 0});
    EXPECT_FALSE(GrMatrixIsValid(&far));
    // The limit itself is refused and the value one below it passes, so the bound is exclusive.
    far.m[0][3] = 999999;
    EXPECT_TRUE(GrMatrixIsValid(&far));
    GrMatrix nan = Make({1, std::nanf(""), 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    EXPECT_FALSE(GrMatrixIsValid(&nan));
    // The elements are a plain identity; the flag alone sets off the assertion.
    GrMatrix shear = Make({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, GR_MATRIX_SHEAR);
    EXPECT_ASSERTION(GrMatrixIsValid(&shear), "!(flags & GR_MATRIX_SHEAR)");

    // One bad element anywhere fails the rows' test: each of the twelve as
    // NaN and as infinity, and each translation at the limit from either side.
    struct Case {
        int row, column;
        float value;
        bool valid;
    };
    std::vector<Case> cases;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            cases.push_back({r, c, std::nanf(""), false});
            cases.push_back({r, c, INFINITY, false});
        }
        cases.push_back({r, 3, -1000000, false});
        cases.push_back({r, 3, -999999, true});
        // Column 2 - r keeps the value in the 3 x 3 part, where the translation limit does not
        // apply. Its square, 1e36, still fits a float, whose largest value is about 3.4e38, while
        // 1e20 squared overflows to infinity.
        cases.push_back({r, 2 - r, 1e18f, true});  // a long row, still finite
        cases.push_back({r, r, 1e20f, false});     // its square length is not
    }
    for (const Case& k : cases) {
        GrMatrix m;
        GrMatrixSetIdentity(&m);
        m.m[k.row][k.column] = k.value;
        // Both queries must agree: the identity's flags carry no shear, so the assertion in
        // GrMatrixIsValid stays out of the way.
        EXPECT_EQ(GrMatrixRowsAreValid(m.m), k.valid) << k.row << "," << k.column << " = " << k.value;
        EXPECT_EQ(GrMatrixIsValid(&m), k.valid) << k.row << "," << k.column << " = " << k.value;
    }

    // The rows have lengths 3, 4 and 5, and only the flags change between the calls. The answer
    // goes from 1 to row 0's length to the largest of the three, so stale flags give a wrong scale
    // without any error.
    GrMatrix big = Make({3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5, 0});
    EXPECT_FLOAT_EQ(GrMatrixGetMaxScale(&big), 1.0f) << "flags say unit scale";
    big.flags = GR_MATRIX_SCALE;
    EXPECT_FLOAT_EQ(GrMatrixGetMaxScale(&big), 3.0f) << "uniform: row 0";
    big.flags |= GR_MATRIX_NON_UNIFORM_SCALE;
    EXPECT_FLOAT_EQ(GrMatrixGetMaxScale(&big), 5.0f);
}

TEST_F(GrMatrixTest, LookDirMakesRightUpForwardRows) {
    const Coord3f eye = {1, 2, 3}, dir = {0, 0, 1}, up = {0, 1, 0};
    GrMatrix m;
    // The view looks along +z with y up, so the rows are the identity axes and each translation is
    // minus the dot product of its row with the eye: -1, -2, -3. The rotation flag is expected
    // even though nothing is turned.
    GrMatrixSetLookDir(&m, &eye, &dir, &up);
    const GrMatrix expected = Make({1, 0, 0, -1, 0, 1, 0, -2, 0, 0, 1, -3}, GR_MATRIX_ROTATION);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_FLOAT_EQ(m.m[i][j], expected.m[i][j]);
    EXPECT_EQ(m.flags, GR_MATRIX_ROTATION);
}
