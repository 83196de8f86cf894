// Vertex formats: strides, offsets, report codes and plane distances of the
// format word.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "tests/Support/TestAssertion.h"

namespace {

// Checks the functions that interpret a 32-bit vertex format word: byte stride, offset of one
// component, short name, convertibility, and plane distances read from raw vertices. The first
// four need only the word, so their tests compare constants. The plane test lays out small structs
// whose members must match the byte order the word implies, since the function walks them by
// computed stride and offset.
class GrFvfTest : public TestDataHome {};

std::string Name(uint32_t fvf) {
    // Well above the 11 bytes GrFvfGetName insists on; the return copies the text out before the
    // buffer goes away.
    char buffer[32];
    GrFvfGetName(buffer, sizeof buffer, fvf);
    return buffer;
}

}  // namespace

// 0x109 is 12 for the position, 12 for the normal and 8 for one texture set, 32 in all. 0x200 has
// a single texture bit, yet it counts as two sets and gives 16.
TEST_F(GrFvfTest, StrideSumsTheComponentsAndCountsTextureSetsByTheirHighestBit) {
    const struct {
        uint32_t fvf;
        uint32_t stride;
    } cases[] = {
        {0, 0},           {0x1, 12},         {0x109, 32},      {0x169, 56},      {0x187, 40},
        {0x10000000, 6},  {0x20000000, 12},  {0xFF00, 64},     {0x30000, 8},     {0x1000000, 48},
        {0x200, 16},      {0x2000000, 4},    {0x8000000, 16},  {0x4000000, 4},   {0xC0000000, 0},
        {0x800000, 32},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrFvfCalcStride(c.fvf), c.stride) << std::hex << c.fvf;
    static_assert(GR_FVF_TEXCOORD_COUNT(0xF00) == 4 && GR_FVF_TEXCOORD_COUNT_F16(0x30000) == 2);
}

TEST_F(GrFvfTest, OffsetsCountTheComponentsBelowTheField) {
    EXPECT_EQ(GrFvfCalcOffset(0x119, GR_FVF_DIFFUSE), 24u);
    // Position 12, weights 4 and group 4 lie below the tangent frame: 20.
    EXPECT_EQ(GrFvfCalcOffset(0x187, GR_FVF_TANGENT_FRAME), 20u);
    EXPECT_EQ(GrFvfCalcOffset(0x109, 0x100), 24u);
    EXPECT_EQ(GrFvfCalcOffset(0x187, GR_FVF_POSITION), 0u);
    EXPECT_EQ(GrFvfGroupOffset(GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP), 16u);
    // 6 bytes of compressed position plus 16 for the reserved bit put the group at 22.
    EXPECT_EQ(GrFvfGroupOffset(GR_FVF_POSITION_COMPRESSED | GR_FVF_RESERVED_27 | GR_FVF_GROUP), 22u);
    // The field must be exactly one bit, and that bit must be present in the word; 0x9 breaks the
    // first rule.
    EXPECT_ASSERTION(GrFvfCalcOffset(0x109, 0x9), "MathBitCount(field) == 1");
    EXPECT_ASSERTION(GrFvfCalcOffset(0x109, GR_FVF_DIFFUSE), "fvf & field");
}

TEST_F(GrFvfTest, NamesListTheComponentLettersThenTheSetCounts) {
    EXPECT_EQ(Name(0x109), "pn1");
    EXPECT_EQ(Name(0x169), "pntb1");
    EXPECT_EQ(Name(0x187), "pwif1");
    EXPECT_EQ(Name(0x379), "pnctb2");
    EXPECT_EQ(Name(0x10000000), "");
    // Only the position and the eight half-float sets show up in the name; the other two bits add
    // stride but no letter.
    EXPECT_EQ(Name(0x20000000 | 0x4000000 | 0x1 | 0xFF0000), "pF8");
    // One byte short of the minimum. The check is on the capacity, so even the one-letter name "p"
    // is refused.
    char small[10];
    EXPECT_ASSERTION(GrFvfGetName(small, sizeof small, 0x1), "count >= 11");
}

TEST_F(GrFvfTest, ConvertibleWordsHaveOneFormOfEachComponent) {
    const struct {
        uint32_t fvf;
        bool convertible;
    } cases[] = {
        {0x109, true},
        {0x187, true},
        {GR_FVF_POSITION_COMPRESSED | GR_FVF_NORMAL_COMPRESSED | 0x30000, true},
        {GR_FVF_POSITION | 0x200, false},  // a texture byte that is not a run
        {GR_FVF_POSITION | 0x100 | 0x10000, false},
        {GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED, false},
        {GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_NORMAL_COMPRESSED, false},
        {GR_FVF_POSITION | GR_FVF_TANGENT_FRAME | GR_FVF_TANGENT_FRAME_11_11_10, false},
        {GR_FVF_POSITION | GR_FVF_WEIGHTS, false},
        {GR_FVF_POSITION | GR_FVF_RESERVED_25, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrFvfIsConvertible(c.fvf), c.convertible) << std::hex << c.fvf;
}

TEST_F(GrFvfTest, PlaneDistancesUseTheVertexGroupOrTheWeightedBlend) {
    // For a point (x, y, z) the planes give z, x - 1 and y + 5.
    const float planes[3][4] = {{0, 0, 1, 0}, {1, 0, 0, -1}, {0, 1, 0, 5}};
    // Ungrouped: plane 0 for every vertex; count 0 writes nothing.
    const float plain[2][3] = {{1, 2, 3}, {4, 5, -6}};
    // The 7s are markers: a call with count 0 must leave them.
    float out[2] = {7, 7};
    ASSERT_TRUE(GrFvfCalcPlaneDistances(out, plain, GR_FVF_POSITION, 0, planes, 3));
    EXPECT_EQ(out[0], 7);
    ASSERT_TRUE(GrFvfCalcPlaneDistances(out, plain, GR_FVF_POSITION, 2, planes, 3));
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], -6);

    // Grouped without weights: the whole group word is the index.
    struct Grouped {
        float p[3];
        uint32_t group;
    } grouped[2] = {{{2, 0, 0}, 1}, {{0, 2, 0}, 2}};
    ASSERT_TRUE(GrFvfCalcPlaneDistances(out, grouped, GR_FVF_POSITION | GR_FVF_GROUP, 2, planes, 3));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 7);
    // The low byte is still 2, a valid plane, but the whole word is 258, past the three planes.
    grouped[1].group = 0x102;
    EXPECT_FALSE(GrFvfCalcPlaneDistances(out, grouped, GR_FVF_POSITION | GR_FVF_GROUP, 2, planes, 3));

    // Weighted: (51 / 255) plane 1 + (204 / 255) plane 2.
    struct Weighted {
        float p[3];
        uint8_t weights[4];
        uint8_t groups[4];
    } weighted = {{2, 1, 0}, {51, 204, 0, 0}, {1, 2, 0, 0}};
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_WEIGHTS | GR_FVF_GROUP;
    ASSERT_TRUE(GrFvfCalcPlaneDistances(out, &weighted, fvf, 1, planes, 3));
    // Plane 1 gives 2 - 1 = 1 and plane 2 gives 1 + 5 = 6, so the blend is 0.2 + 4.8 = 5.
    EXPECT_NEAR(out[0], 0.2f * 1 + 0.8f * 6, 1e-5f);
    // A group byte of weight 0 picks no plane; one of weight > 0 must exist.
    weighted.groups[2] = 200;
    ASSERT_TRUE(GrFvfCalcPlaneDistances(out, &weighted, fvf, 1, planes, 3));
    weighted.weights[2] = 1;
    EXPECT_FALSE(GrFvfCalcPlaneDistances(out, &weighted, fvf, 1, planes, 3));
}
