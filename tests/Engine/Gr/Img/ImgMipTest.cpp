/*
 * Checks how smaller mip levels are computed from larger ones. ImgMipGenerate takes an array of
 * level pointers in which the first levels are already filled, and writes the rest up to the
 * requested count. Small cases pin down rounding, alpha weighting, odd sides and compressed blocks
 * with hand-computed pixels. The job tests then build the same chain on the calling thread, split
 * into jobs and asynchronously, and ask for identical bytes. Converters that stretch half of the
 * alpha range are covered at the end.
 */
#include "Engine/Gr/Img/ImgMip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Gr/Img/Dxt/ImgDxt.h"
#include "Engine/Gr/Img/Dxt/ImgDxtMip.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgTestCard.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgMipTest = ImgTest;

// One 2 x 2 (or 2 x 1) level of 32-bit pixels reduced to one pixel.
uint32_t Shrink32(uint32_t format, std::vector<uint32_t> pixels, Coord2u dims) {
    // Starts as a recognisable value, so an output that was not written shows up in the
    // comparison.
    uint32_t out = 0xdeadbeef;
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(pixels.data()), reinterpret_cast<uint8_t*>(&out)};
    // One level is provided and two are requested, so exactly one reduction runs. The final false
    // keeps it on the calling thread.
    ImgMipGenerate(levels, format, dims, nullptr, 1, 2, false);
    return out;
}

// The 16-bit counterpart of Shrink32, fixed to a 2 x 2 source.
uint16_t Shrink16(uint32_t format, std::vector<uint16_t> pixels) {
    uint16_t out = 0xbeef;
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(pixels.data()), reinterpret_cast<uint8_t*>(&out)};
    ImgMipGenerate(levels, format, {2, 2}, nullptr, 1, 2, false);
    return out;
}

// Worked results: colours are weighted by alpha, so transparent samples add none. Alpha itself is
// averaged over all four samples and cut down, 255 / 4 = 63 = 0x3f. Colour means round to nearest:
// 0 and 3 give 1.5, stored as 2.
TEST_F(ImgMipTest, KernelCases) {
    // Equal alpha: the rounding mean of the reds, (10 + 2) / 4 = 3.
    EXPECT_EQ(Shrink32(GR_FORMAT_ARGB_8888, {0x80010000, 0x80020000, 0x80030000, 0x80040000}, {2, 2}), 0x80030000u);
    // One opaque sample: its colour, alpha 255 / 4.
    EXPECT_EQ(Shrink32(GR_FORMAT_ARGB_8888, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff123456}, {2, 2}), 0x3f123456u);
    // Two samples along x.
    EXPECT_EQ(Shrink32(GR_FORMAT_ARGB_8888, {0xff000000, 0xff030303}, {2, 1}), 0xff020202u);
    // ARGB 1555: one opaque of four keeps its colour with the bit clear;
    // two opaque give their mean with the bit set.
    EXPECT_EQ(Shrink16(GR_FORMAT_ARGB_1555, {0x7c00, 0x03e0, 0x001f, 0x8421}), 0x0421);
    // The opaque samples have blue 2 and 4, mean 3; the transparent red and blue ones do not
    // count.
    EXPECT_EQ(Shrink16(GR_FORMAT_ARGB_1555, {0x7c00, 0x8002, 0x001f, 0x8004}), 0x8003);
    // RGB 555 writes bit 15 as 0.
    EXPECT_EQ(Shrink16(GR_FORMAT_RGB_555, {0xffff, 0xffff, 0xffff, 0xffff}), 0x7fff);
    // R 32F averages in floating point without rounding.
    float values[4] = {1.0f, 2.0f, 4.0f, 8.0f}, out = 0;
    uint8_t* levels[2] = {reinterpret_cast<uint8_t*>(values), reinterpret_cast<uint8_t*>(&out)};
    ImgMipGenerate(levels, GR_FORMAT_R_32F, {2, 2}, nullptr, 1, 2, false);
    // (1 + 2 + 4 + 8) / 4 = 3.75.
    EXPECT_EQ(out, 3.75f);
}

TEST_F(ImgMipTest, ChainsWalkOneAxisWhenTheOtherIsDone) {
    // 4 x 1: ShrinkX twice; 1 x 4: ShrinkY twice.
    for (const Coord2u dims : {Coord2u{4, 1}, Coord2u{1, 4}}) {
        // Either shape has three levels, of 4, 2 and 1 pixels, so one set of expected values
        // serves both.
        ImgTestImage image(GR_FORMAT_L_8, dims, 0);
        ASSERT_EQ(ImgMemCountLevels(image.bits), 3u);
        const uint8_t values[4] = {0, 10, 20, 31};
        std::memcpy(image.bits[0], values, 4);
        ImgMipGenerate(image.bits, GR_FORMAT_L_8, dims, nullptr, 1, 3, false);
        EXPECT_EQ(image.bits[1][0], 5);
        EXPECT_EQ(image.bits[1][1], 26);
        // Each level is made from the one above it, already rounded: 20 and 31 give 26, then 5 and
        // 26 give 15.5, stored as 16. Averaging the four source values directly would give 61 / 4,
        // rounded to 15.
        EXPECT_EQ(image.bits[2][0], 16);
    }
    // Odd sides halve downwards instead of asserting: 6 x 6 -> 3 x 3 -> 1 x 1.
    ImgTestImage odd(GR_FORMAT_L_8, {6, 6}, 0);
    // A flat image keeps its value under any averaging, so the check does not depend on which
    // samples an odd side leaves out.
    std::memset(odd.bits[0], 90, 36);
    ImgMipGenerate(odd.bits, GR_FORMAT_L_8, {6, 6}, nullptr, 1, 3, false);
    EXPECT_EQ(odd.bits[2][0], 90);
    // Their full chain ends on two 1 x 1 levels (6, 3, 1, 1; 48 x 48 ARGB:
    // 48, 24, 12, 6, 3, 1, 1): the last repeats the one above it.
    ASSERT_EQ(ImgMemCountLevels(odd.bits), 4u);
    // Cleared first, so a 90 found afterwards must have been written by the call.
    odd.bits[3][0] = 0;
    ImgMipGenerate(odd.bits, GR_FORMAT_L_8, {6, 6}, nullptr, 1, 4, false);
    EXPECT_EQ(odd.bits[3][0], 90);
    ImgTestImage wide(GR_FORMAT_ARGB_8888, {48, 48}, 0);
    ASSERT_EQ(ImgMemCountLevels(wide.bits), 7u);
    for (uint32_t i = 0; i < 48 * 48; ++i)
        reinterpret_cast<uint32_t*>(wide.bits[0])[i] = 0xFF204060;
    ImgMipGenerate(wide.bits, GR_FORMAT_ARGB_8888, {48, 48}, nullptr, 1, 7, false);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(wide.bits[6])[0], 0xFF204060u);
}

TEST_F(ImgMipTest, BlockLevelsAreFilteredThroughTexels) {
    // A 4 x 4 DXT5 level of one block: the 2 x 2 level is one block whose
    // texels past the level's edge repeat its edge.
    uint8_t blocks[2][16] = {};
    uint8_t* levels[2] = {blocks[0], blocks[1]};
    uint32_t texels[16];
    // Left two columns red, right two blue. Halving gives one red and one blue column without
    // mixing the colours.
    for (unsigned i = 0; i < 16; ++i)
        texels[i] = i % 4 < 2 ? 0xffff0000u : 0xff0000ffu;
    ImgDxtEncodeBlock(blocks[0], texels, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    ImgMipGenerate(levels, GR_FORMAT_DXT5, {4, 4}, nullptr, 1, 2, false);
    uint32_t out[16];
    ImgDxtDecodeBlock(out, blocks[1], IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PLAIN);
    EXPECT_EQ(out[0], 0xffff0000u);
    EXPECT_EQ(out[1], 0xff0000ffu);
    // Columns 2 and 3 lie outside the 2 x 2 level and repeat column 1; texel 15, at row 3 and
    // column 3, repeats its corner.
    EXPECT_EQ(out[2], out[1]);
    EXPECT_EQ(out[15], out[1]);

    // A 2 x 2 group with one transparent texel: alpha-weighted colour of the rest.
    ImgTestImage dxt1(GR_FORMAT_DXT1, {8, 8}, 0);
    uint32_t group[16];
    // The texel at even column and even row of each 2 x 2 group is transparent black, the other
    // three opaque green.
    for (unsigned i = 0; i < 16; ++i)
        group[i] = (i % 4) % 2 == 0 && (i / 4) % 2 == 0 ? 0x00000000u : 0xff00ff00u;
    for (unsigned b = 0; b < 4; ++b)
        ImgDxtEncodeBlock(dxt1.bits[0] + 8 * b, group, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    ImgMipGenerate(dxt1.bits, GR_FORMAT_DXT1, {8, 8}, nullptr, 1, 2, false);
    ImgDxtDecodeBlock(out, dxt1.bits[1], IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_PLAIN);
    // Unweighted averaging would darken the green to three quarters. The mean alpha is three
    // quarters as well, which one-bit alpha stores as opaque.
    EXPECT_EQ(out[0], 0xff00ff00u);
}

TEST_F(ImgMipTest, JobCounts) {
    // The count fits one job per 16 rows of each generated level, and at least one per level:
    // heights 512 down to 4 give 32 + 16 + 8 + 4 + 2 + 1 + 1 + 1 = 65. The next two calls show
    // cases that are not split and take a single job.
    EXPECT_EQ(ImgMipGetJobCount(GR_FORMAT_DXT5, 1, {1024, 1024}, 9), 65u);
    EXPECT_EQ(ImgMipGetJobCount(GR_FORMAT_DXT3, 1, {1024, 1024}, 9), 1u);
    EXPECT_EQ(ImgMipGetJobCount(GR_FORMAT_DXT1, 1, {32, 32}, 6), 1u);
    // Chains longer than 13 levels: a 65535-high DXT chain has 15.
    EXPECT_EQ(ImgMipGetJobCount(GR_FORMAT_DXT1, 1, {65535, 65535}, 15),
              2048u + 1024 + 512 + 256 + 128 + 64 + 32 + 16 + 8 + 4 + 2 + 1 + 1 + 1);
    // As many levels provided as requested leaves nothing to generate.
    EXPECT_EQ(ImgMipGetJobCount(GR_FORMAT_DXT1, 2, {512, 512}, 2), 0u);
}

// Runs a job manager with three threads around each test. Tests that split work need this fixture
// instead of the plain one.
class ImgMipJobsTest : public ImgMipTest {
protected:
    void SetUp() override {
        ImgMipTest::SetUp();
        JobManagerStartup();
        JmSetupData setup;
        JmGetDefaultSetup(&setup);
        setup.jobThreads = 3;
        JmStartup(&setup);
    }
    void TearDown() override {
        // Taken down in reverse order: the job manager goes before the base fixture's state.
        JmShutdown();
        ImgMipTest::TearDown();
    }
};

// Split chains equal the chain walk on the calling thread, byte for byte.
TEST_F(ImgMipJobsTest, SplitChainsEqualSynchronousOnes) {
    for (const uint32_t format : {GR_FORMAT_DXT1, GR_FORMAT_DXT5, GR_FORMAT_DXTL, GR_FORMAT_DXTN}) {
        const Coord2u dims = {256, 128};
        std::vector<uint32_t> card(size_t{dims.x} * dims.y);
        ImgMakeTestCard(card.data(), dims.x, dims.y);
        // Three images with the same level 0, one for each way of building the chain. The
        // synchronous one is the reference.
        ImgTestImage reference(format, dims, 0), split(format, dims, 0), async(format, dims, 0);
        const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(card.data())};
        for (ImgTestImage* image : {&reference, &split, &async})
            ImgBltImage(image->bits, format, nullptr, source, GR_FORMAT_ARGB_8888, nullptr, dims, 1, 0, nullptr);
        const unsigned levels = ImgMemCountLevels(reference.bits);
        ImgMipGenerate(reference.bits, format, dims, nullptr, 1, levels, false);
        ImgMipGenerate(split.bits, format, dims, nullptr, 1, levels, true);

        const unsigned count = ImgMipGetJobCount(format, 1, dims, levels);
        // With a single job nothing would be split, and the comparison below would prove little.
        ASSERT_GT(count, 1u);
        std::vector<JmJob*> jobs(count);
        unsigned written = 0;
        // Neither 0 nor 1, so the 1 expected later must have been stored by the finished work.
        uint32_t complete = 7;
        JmGroup* group = JmGroupCreate();
        ImgMipGenerateAsync(async.bits, format, dims, nullptr, 1, levels, group, jobs.data(), &written, &complete);
        EXPECT_EQ(written, count);
        // Waits for the jobs and frees the group. complete and the async levels may be read only
        // after this; the job handles are still the caller's to free.
        JmGroupWaitAndFree(group);
        EXPECT_EQ(complete, 1u);
        for (JmJob* job : jobs)
            JmJobFree(job);

        for (unsigned level = 0; level < levels; ++level) {
            // The exact level size, which leaves the padding between levels out of the comparison.
            const size_t size = ImgCalcFormatLevelSize(format, dims, level);
            EXPECT_EQ(std::memcmp(reference.bits[level], split.bits[level], size), 0) << format << " " << level;
            EXPECT_EQ(std::memcmp(reference.bits[level], async.bits[level], size), 0) << format << " " << level;
        }
    }
}

TEST_F(ImgMipJobsTest, AsyncWithNothingToDo) {
    ImgTestImage image(GR_FORMAT_ARGB_8888, {8, 8}, 0);
    JmJob* jobs[1] = {};
    unsigned count = 9;
    uint32_t complete = 0;
    JmGroup* group = JmGroupCreate();
    // Two levels provided and two requested. One job is still written and completion is still
    // signalled, so the array needs room for one entry even when there is no level to make.
    ImgMipGenerateAsync(image.bits, GR_FORMAT_ARGB_8888, {8, 8}, nullptr, 2, 2, group, jobs, &count, &complete);
    EXPECT_EQ(count, 1u);
    JmGroupWaitAndFree(group);
    EXPECT_EQ(complete, 1u);
    JmJobFree(jobs[0]);
}

// With false the lower half is stretched: alpha is doubled and capped at 255, so 127 gives 254 and
// 128 gives 255. With true the upper half is: twice the distance above 128, so 128 and below give
// 0 and 255 gives 254.
TEST(ImgMipHalfRange, ConvertersStretchOneHalf) {
    uint32_t pixels[4] = {0x00123456, 0x7f000000, 0x80000000, 0xff000000};
    ImgAlphaHalfRangeArgb(pixels, {4, 1}, false);
    EXPECT_EQ(pixels[0], 0x00123456u);
    EXPECT_EQ(pixels[1] >> 24, 254u);
    EXPECT_EQ(pixels[2] >> 24, 255u);
    uint32_t upper[3] = {0x7f000000, 0x80000000, 0xff000000};
    ImgAlphaHalfRangeArgb(upper, {3, 1}, true);
    EXPECT_EQ(upper[0] >> 24, 0u);
    EXPECT_EQ(upper[1] >> 24, 0u);
    EXPECT_EQ(upper[2] >> 24, 254u);

    uint8_t block[16] = {};
    ImgDxtSetSolidAlphaBlock(block, 100);
    // In a DXT5 block the stretch shows in the decoded values: a solid alpha of 100 doubles to
    // 200.
    ImgAlphaHalfRangeDxt5(block, {4, 4}, false);
    uint8_t alphas[16];
    ImgDxtDecodeAlphaValues(alphas, block);
    EXPECT_EQ(alphas[7], 200);
    ImgDxtSetSolidAlphaBlock(block, 0);
    block[1] = 50;  // alpha 0 byte 0: left alone
    ImgAlphaHalfRangeDxt5(block, {4, 4}, true);
    EXPECT_EQ(block[1], 50);
}

// Wrong arguments stop in an assertion: a paletted format, more levels provided than requested,
// and a format that has no shrink routine.
TEST_F(ImgMipTest, MisuseAsserts) {
    ImgTestImage image(GR_FORMAT_ARGB_8888, {4, 4}, 0);
    EXPECT_ASSERTION(ImgMipGenerate(image.bits, GR_FORMAT_P_8, {4, 4}, nullptr, 1, 2, false), "IMG_FMT_PALETTED");
    EXPECT_ASSERTION(ImgMipGenerate(image.bits, GR_FORMAT_ARGB_8888, {4, 4}, nullptr, 3, 2, false),
                     "levelsProvided <= levelsRequested");
    EXPECT_ASSERTION(ImgMipGenerate(image.bits, GR_FORMAT_RG_1616, {4, 4}, nullptr, 1, 2, false), "shrink");
}

}  // namespace
