/*
 * Pins down the format table and the pixel arithmetic built on it. Queries are compared with known
 * entries, masks are looked up back to formats, and single pixels are converted between packed
 * formats. An exhaustive round trip and a comparison of the channel tables with their formula then
 * guard the rounding those conversions need. Bad formats are expected to assert.
 */
#include "Engine/Gr/Img/ImgFmt.h"

#include <gtest/gtest.h>

#include "Engine/Gr/Img/ImgFmtTables.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

TEST(ImgFmt, QueriesFollowTheTable) {
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_RGB_888), 24u);
    // Bits are per texel also for block formats: 8 bits times 16 texels make a 16 byte DXT5 block.
    EXPECT_EQ(ImgFmtGetBitCount(GR_FORMAT_DXT5), 8u);
    EXPECT_EQ(ImgFmtGetBlockSize(GR_FORMAT_DXT1).x, 4u);
    EXPECT_EQ(ImgFmtGetBlockSize(GR_FORMAT_P_8).y, 1u);
    EXPECT_EQ(ImgFmtGetBlockBytes(GR_FORMAT_DXT1), 8u);
    EXPECT_EQ(ImgFmtGetBlockBytes(GR_FORMAT_3DC), 16u);
    EXPECT_EQ(ImgFmtClassify(GR_FORMAT_ARGB_1555), 0x72u);
    EXPECT_EQ(ImgFmtClassify(GR_FORMAT_SHADOWMAP), 0u);
    EXPECT_EQ(ImgFmtGetAlphaBitCount(GR_FORMAT_ARGB_2101010), 2u);
    EXPECT_EQ(std::u16string(ImgFmtGetName(GR_FORMAT_3DC)), u"3DC");
    const ImgFmtMasks al8 = ImgFmtGetMasks(GR_FORMAT_AL_8);
    // Luminance and alpha of AL_8 are read from the same byte, so the two masks overlap fully.
    EXPECT_EQ(al8.r, 0xffu);
    EXPECT_EQ(al8.a, 0xffu);
    const ImgFmtMasks vu = ImgFmtGetMasks(GR_FORMAT_VU_88);
    EXPECT_EQ(vu.g, 0xff00u);
    EXPECT_EQ(vu.r, 0xffu);
    const ImgFmtMasks wide = ImgFmtGetMasks(GR_FORMAT_ARGB_16161616F);
    // Or-ing the masks checks that all four are zero at once.
    EXPECT_EQ(wide.b | wide.g | wide.r | wide.a, 0u);
}

TEST(ImgFmt, FindByMasksTakesTheFirstPackedFormatOfItsKind) {
    struct Case {
        ImgFmtMasks masks;
        bool luminance;
        uint32_t format;
    };
    // Masks are listed as b, g, r, a, and luminance sits in r. GR_FORMATS is the answer when
    // nothing matches.
    const Case cases[] = {
        {{0xff, 0xff00, 0xff0000, 0}, false, GR_FORMAT_RGB_888},
        {{0xff, 0xff00, 0xff0000, 0xff000000}, false, GR_FORMAT_ARGB_8888},
        {{0x1f, 0x7e0, 0xf800, 0}, false, GR_FORMAT_RGB_565},
        {{0, 0, 0xff, 0}, true, GR_FORMAT_L_8},
        {{0, 0, 0xff, 0xff}, true, GR_FORMAT_AL_8},
        {{0, 0, 0xff, 0xff00}, true, GR_FORMAT_AL_88},
        {{0, 0, 0, 0xff}, false, GR_FORMAT_A_8},
        {{0x12, 0x34, 0x56, 0}, false, GR_FORMATS},
        // Four zero masks name no format (the wide formats have zero masks).
        {{0, 0, 0, 0}, false, GR_FORMATS},
        {{0, 0, 0, 0}, true, GR_FORMATS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtFindByMasks(c.masks, c.luminance), c.format) << c.masks.b << " " << c.masks.a;
}

TEST(ImgFmt, ConvertPixelCases) {
    struct Case {
        uint32_t dest, source, value, result;
    };
    // Channels shrink by rounding: in the last case alpha 0x80 gives (129 * 15 + 128) >> 8 = 8 and
    // green 0x7f also gives 8, hence 0x8f80. The single alpha bit of 1555 differs: 0x7f must leave
    // it clear, although that formula with m = 1 would give 1.
    const Case cases[] = {
        {GR_FORMAT_A_8, GR_FORMAT_ARGB_8888, 0x80123456, 0x80},
        {GR_FORMAT_L_8, GR_FORMAT_ARGB_8888, 0xff030609, 6},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_L_8, 0x40, 0xff404040},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0xffffffff, 0xffff},
        {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_8888, 0x7fffffff, 0x7fff},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_AL_8, 0x80, 0x80808080},
        {GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_565, 0xf800, 0xffff0000},
        {GR_FORMAT_ARGB_4444, GR_FORMAT_ARGB_8888, 0x80ff7f00, 0x8f80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImgFmtConvertPixel(c.dest, c.source, c.value), c.result) << std::hex << c.value;
}

TEST(ImgFmt, EveryNarrowWordRoundTripsThroughArgb) {
    for (const uint32_t format : {GR_FORMAT_ARGB_1555, GR_FORMAT_ARGB_4444, GR_FORMAT_RGB_565}) {
        for (uint32_t word = 0; word < 0x10000; ++word) {
            const uint32_t argb = ImgFmtConvertPixel(GR_FORMAT_ARGB_8888, format, word);
            // Reducing must exactly undo expanding for every channel value. ASSERT ends the test
            // at the first bad word instead of reporting thousands.
            ASSERT_EQ(ImgFmtConvertPixel(format, GR_FORMAT_ARGB_8888, argb), word) << format << " " << word;
        }
    }
}

TEST(ImgFmt, ChannelTables) {
    EXPECT_EQ(ImgReduce4(0), 0u);
    EXPECT_EQ(ImgReduce4(7), 0u);
    EXPECT_EQ(ImgReduce4(8), 1u);
    // 25 is the first value to give 2: (26 * 15 + 128) >> 8 = 2, while 24 gives 503 >> 8 = 1.
    EXPECT_EQ(ImgReduce4(25), 2u);
    EXPECT_EQ(ImgReduce4(255), 15u);
    EXPECT_EQ(ImgExpand5(31), 255u);
    EXPECT_EQ(g_imgPrecTable[IMG_PREC_UP_6_5 + 31], 63);
    for (int v = 0; v < 256; ++v) {
        // The first index is a 4 bit alpha: 15 keeps the value and 0 clears it.
        EXPECT_EQ(g_alphaBlendTable[15][v], v);
        EXPECT_EQ(g_alphaBlendTable[0][v], 0);
        // The blits' reduction rule ((v + 1) * m + 128) >> 8 is the table's.
        EXPECT_EQ(ImgReduce4(v), static_cast<uint32_t>(((v + 1) * 15 + 128) >> 8)) << v;
        EXPECT_EQ(ImgReduce5(v), static_cast<uint32_t>(((v + 1) * 31 + 128) >> 8)) << v;
        EXPECT_EQ(ImgReduce6(v), static_cast<uint32_t>(((v + 1) * 63 + 128) >> 8)) << v;
    }
    // 255 * 7 / 15 = 119 and 255 * 8 / 15 = 136; these complementary alphas add up to 255 again.
    EXPECT_EQ(g_alphaBlendTable[7][255], 119);
    EXPECT_EQ(g_alphaBlendTable[8][255], 136);
    EXPECT_EQ(g_alphaExpandTable[15], 0xff000000u);
}

using ImgFmtDeathTest = ImgTest;

TEST_F(ImgFmtDeathTest, FormatsOutsideTheTableAndUnpackedConversionsAssert) {
    // GR_FORMATS is the first value past the valid range.
    EXPECT_ASSERTION(ImgFmtClassify(GR_FORMATS), "(format >= 0) && (format < GR_FORMATS)");
    // Here the destination is the unpacked format, and the expected text names the check on
    // destFormat.
    EXPECT_ASSERTION(ImgFmtConvertPixel(GR_FORMAT_DXT1, GR_FORMAT_ARGB_8888, 0),
                     "s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
}

}  // namespace
