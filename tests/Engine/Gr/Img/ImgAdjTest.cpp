/*
 * Checks the colour adjustment of image levels by a matrix, in place, over packed and
 * block-compressed formats. Most cases go through one helper that converts ARGB pixels to the
 * format under test, adjusts that level and converts back, so what a test sees includes the loss
 * of both conversions. Tests that need exact stored bytes call the adjustment on their own buffer
 * instead. The matrix is compared with hand-worked pixels, with its unit-range twin and with
 * entries far beyond fixed-point range, and the last test covers input that must assert.
 */
#include "Engine/Gr/Img/ImgAdj.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgAdjTest = ImgTest;

// Arguments run brightness, contrast, hue turn in radians, saturation, lightness; (0, 1, 0, 1, 1)
// is neutral.
CImgAdjMatrix Matrix(float b, float c, float h, float s, float l) {
    CImgAdjMatrix m;
    m.Init(b, c, h, s, l);
    return m;
}

// One level of ARGB pixels adjusted in the given format (converted there and back).
std::vector<uint32_t> Adjust(const std::vector<uint32_t>& argb, Coord2u dims, uint32_t format,
                             const CImgAdjMatrix& matrix) {
    std::vector<uint8_t> level(ImgCalcFormatLevelSize(format, dims, 0));
    uint8_t* l[1] = {level.data()};
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    // ARGB 8888 in and out makes both blits plain copies, so a case in that format measures the
    // matrix alone; a narrower format adds its rounding.
    ImgBltImage(l, format, nullptr, in, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
    ImgAdjust(l, format, dims, 1, &matrix);
    std::vector<uint32_t> out(argb.size());
    uint8_t* o[1] = {reinterpret_cast<uint8_t*>(out.data())};
    const uint8_t* back[1] = {level.data()};
    ImgBltImage(o, GR_FORMAT_ARGB_8888, nullptr, back, format, nullptr, dims, 1, 0, nullptr);
    return out;
}

// The seed is taken by value and advanced here, so the same seed gives the same pixels on each
// call.
std::vector<uint32_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint32_t> out(count);
    for (uint32_t& p : out)
        p = ImgTestRandom(&seed);
    return out;
}

// The neutral matrix changes no stored byte of any adjusted format.
TEST_F(ImgAdjTest, NeutralMatrixChangesNothing) {
    const uint32_t formats[] = {GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_1555,
                                GR_FORMAT_RGB_888,   GR_FORMAT_RGB_565,   GR_FORMAT_RGB_555,   GR_FORMAT_AL_88,
                                GR_FORMAT_AL_44,     GR_FORMAT_AL_8,      GR_FORMAT_L_8,       GR_FORMAT_DXT1,
                                GR_FORMAT_DXT3,      GR_FORMAT_DXT5};
    const CImgAdjMatrix neutral = Matrix(0, 1, 0, 1, 1);
    const Coord2u dims = {8, 8};
    const auto source = Noise(64, 2);
    for (const uint32_t format : formats) {
        std::vector<uint8_t> level(ImgCalcFormatLevelSize(format, dims, 0));
        uint8_t* l[1] = {level.data()};
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(source.data())};
        ImgBltImage(l, format, nullptr, in, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
        // The copy is taken after the conversion, so only the adjustment is judged. For DXT it
        // compares endpoints and indices as stored, which a decode and encode again could alter
        // even with equal colours.
        const std::vector<uint8_t> before = level;
        ImgAdjust(l, format, dims, 1, &neutral);
        EXPECT_EQ(level, before) << format;
    }
}

TEST_F(ImgAdjTest, MatrixCases) {
    struct Case {
        float b, c, h, s, l;
        uint32_t in, want;
        int tolerance;
    };
    // Contrast turns about 128, so -1 maps v to 256 - v: 0 saturates to 255, 0x80 stays, and 0xff
    // gives 1 against a wanted 0, hence the tolerance. In the last row the mean of 0x80, 0x40 and
    // 0xc0 is 128; taking it away leaves 0, -64 clamped to 0, and 64.
    const Case cases[] = {
        {0, 0, 0, 1, 1, 0x80ff2001, 0x80808080, 0},      // contrast 0: mid-grey
        {0.5f, 1, 0, 1, 1, 0x12f01020, 0x12ff90a0, 0},   // brightness 0.5 adds 128, saturating
        {0, 1, 0, 0, 1, 0xff306090, 0xff606060, 1},      // saturation 0: the mean of the channels
        {0, -1, 0, 1, 1, 0xff0080ff, 0xffff8000, 1},     // contrast -1 turns colours over
        {0, 1, 0, 1, 0, 0xff8040c0, 0xff000040, 1},      // lightness 0: less the mean
    };
    for (const Case& c : cases) {
        const auto out = Adjust({c.in}, {1, 1}, GR_FORMAT_ARGB_8888, Matrix(c.b, c.c, c.h, c.s, c.l));
        // Alpha is compared without the tolerance, since the matrix must leave it alone.
        EXPECT_EQ(out[0] >> 24, c.want >> 24);
        for (unsigned shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(static_cast<int>((out[0] >> shift) & 0xff), static_cast<int>((c.want >> shift) & 0xff),
                        c.tolerance)
                << std::hex << c.in << " shift " << std::dec << shift;
    }
    // Luminance formats: a grey through the matrix, then its luminance.
    EXPECT_EQ(Adjust({0xffc8c8c8}, {1, 1}, GR_FORMAT_L_8, Matrix(0, 1, 0, 1, 1))[0], 0xffc8c8c8u);
    EXPECT_EQ(Adjust({0xffc8c8c8}, {1, 1}, GR_FORMAT_L_8, Matrix(0, 0, 0, 1, 1))[0], 0xff808080u);
    // A hue turn by a third keeps a grey grey.
    const auto grey = Adjust({0xff646464}, {1, 1}, GR_FORMAT_RGB_888, Matrix(0, 1, 2.0943951f, 1, 1));
    // 2.0943951 is a third of a full turn in radians, and 100 is the input 0x64.
    for (unsigned shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(static_cast<int>((grey[0] >> shift) & 0xff), 100, 1);

    // The same matrix for channels in 0 to 1.
    CImgAdjMatrix unit;
    unit.InitUnit(0.25f, 1.5f, 0.5f, 0.8f, 1.1f);
    const CImgAdjMatrix bytes = Matrix(0.25f, 1.5f, 0.5f, 0.8f, 1.1f);
    // The 3 x 3 part is a ratio of channels and does not depend on their scale. Only the offset
    // column does, by 256: brightness 0.5 is 0.5 here and 128 for bytes.
    for (unsigned r = 0; r < 3; ++r) {
        for (unsigned c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(unit.m[r][c], bytes.m[r][c]);
        EXPECT_NEAR(unit.m[r][3] * 256.0f, bytes.m[r][3], 1e-3);
    }
}

// Contrast large enough that 32-bit 16.16 entries or sums would overflow
// still splits the channels about mid-grey exactly.
TEST_F(ImgAdjTest, ExtremeEntriesSaturate) {
    // In 16.16, contrast 1000 is 65,536,000, which fits 32 bits until it is multiplied by a
    // channel; 100000 does not fit at all. 0x7f lies one below 128 and must reach 0, 0x81 one
    // above and must reach 255.
    for (const float contrast : {1000.0f, 100000.0f}) {
        const auto out = Adjust({0xff7f81c8, 0xff000000, 0xffffffff}, {3, 1}, GR_FORMAT_ARGB_8888,
                                Matrix(0, contrast, 0, 1, 1));
        EXPECT_EQ(out[0], 0xff00ffffu) << contrast;
        EXPECT_EQ(out[1], 0xff000000u);
        EXPECT_EQ(out[2], 0xffffffffu);
    }
    const auto out = Adjust({0xff102030}, {1, 1}, GR_FORMAT_ARGB_8888, Matrix(-100000.0f, 1, 0, 1, 1));
    EXPECT_EQ(out[0], 0xff000000u);
}

// A three-colour DXT1 block whose endpoints change order under the matrix
// stays three-colour, and its transparent texels stay transparent.
TEST_F(ImgAdjTest, Dxt1KeepsItsMode) {
    std::vector<uint8_t> block(8);
    // DXT1 reads a first colour not above the second as three-colour mode, where index 3 is
    // transparent.
    BytesStoreLe16(block.data(), 0x0841);  // dark grey first: three-colour
    BytesStoreLe16(block.data() + 2, 0xc618);
    // Rows 0 and 1 hold indices 0, 1, 2, 3 and rows 2 and 3 hold 0, 0, 3, 3, so all three colours
    // and the transparent index occur.
    BytesStoreLe32(block.data() + 4, 0xf0f0e4e4u);
    uint32_t before[16], after[16];
    ImgDxtDecodeBlock(before, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    const CImgAdjMatrix invert = Matrix(0, -1, 0, 1, 1);
    uint8_t* levels[1] = {block.data()};
    ImgAdjust(levels, GR_FORMAT_DXT1, {4, 4}, 1, &invert);
    // Inverting makes the dark endpoint the light one. Written back in place they would select
    // four-colour mode and index 3 would turn opaque, so the order has to be restored.
    EXPECT_LT(BytesLoadLe16(block.data()), BytesLoadLe16(block.data() + 2));
    ImgDxtDecodeBlock(after, block.data(), IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    for (unsigned i = 0; i < 16; ++i) {
        EXPECT_EQ(after[i] >> 24, before[i] >> 24) << i;
        // Transparent texels have no colour to compare. Both endpoints are grey, so blue stands
        // for all channels; 9 allows for five-bit storage.
        if (before[i] >> 24) {
            EXPECT_NEAR(static_cast<int>(after[i] & 0xff), 255 - static_cast<int>(before[i] & 0xff), 9) << i;
        }
    }
    // A matrix that makes both endpoints one colour: every index 0.
    std::vector<uint8_t> five(16, 0);
    BytesStoreLe16(five.data() + 8, 0xf800);
    BytesStoreLe16(five.data() + 10, 0x001f);
    // Each row uses all four indices, so zeros afterwards can only have been written by the
    // adjustment.
    BytesStoreLe32(five.data() + 12, 0x9c9c9c9cu);
    const CImgAdjMatrix flat = Matrix(0, 0, 0, 1, 1);
    uint8_t* fiveLevels[1] = {five.data()};
    ImgAdjust(fiveLevels, GR_FORMAT_DXT5, {4, 4}, 1, &flat);
    EXPECT_EQ(BytesLoadLe32(five.data() + 12), 0u);
}

TEST_F(ImgAdjTest, RefusedFormats) {
    const CImgAdjMatrix neutral = Matrix(0, 1, 0, 1, 1);
    // 64 bytes hold 4 x 4 pixels of the widest format here, R 32F.
    uint8_t bytes[64] = {};
    uint8_t* levels[1] = {bytes};
    EXPECT_ASSERTION(ImgAdjust(levels, GR_FORMAT_A_8, {4, 4}, 1, &neutral), "IMG_FMT_LUMINANCE");
    EXPECT_ASSERTION(ImgAdjust(levels, GR_FORMAT_P_8, {4, 4}, 1, &neutral), "IMG_FMT_PALETTED");
    EXPECT_ASSERTION(ImgAdjust(levels, GR_FORMAT_R_32F, {4, 4}, 1, &neutral), "adj");
    // L 8 is an accepted format, which leaves the level count of 0 as the only reason to assert.
    EXPECT_ASSERTION(ImgAdjust(levels, GR_FORMAT_L_8, {4, 4}, 0, &neutral), "levels");
}

}  // namespace
