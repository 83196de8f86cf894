#include "Engine/Gr/Img/ImgScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgScaleTest = ImgTest;

using Pixels = std::vector<uint32_t>;

Pixels Scale(const Pixels& source, Coord2u sourceDims, Coord2u destDims, float sharpness, bool general = false) {
    Pixels dest(size_t{destDims.x} * destDims.y, 0xdeadbeef);
    auto* d = reinterpret_cast<uint8_t*>(dest.data());
    const auto* s = reinterpret_cast<const uint8_t*>(source.data());
    if (general)
        ImgScaleBicubicGeneral(d, destDims, s, sourceDims, sharpness);
    else
        ImgScaleBicubic(d, destDims, s, sourceDims, sharpness);
    return dest;
}

int Byte(uint32_t v, unsigned i) { return static_cast<int>((v >> (8 * i)) & 0xff); }

TEST_F(ImgScaleTest, UniformImagesStayUniform) {
    struct Case {
        Coord2u from, to;
    };
    const Case cases[] = {{{8, 8}, {4, 4}}, {{4, 4}, {3, 3}}, {{6, 6}, {3, 3}}, {{5, 7}, {11, 2}}, {{3, 1}, {1, 9}}};
    for (const Case& c : cases) {
        for (const float sharpness : {0.0f, 0.5f, 0.07f, 1.7f}) {
            const Pixels out = Scale(Pixels(size_t{c.from.x} * c.from.y, 0xff3c9be1), c.from, c.to, sharpness);
            for (uint32_t p : out)
                ASSERT_EQ(p, 0xff3c9be1u) << c.from.x << "x" << c.from.y << " -> " << c.to.x << "x" << c.to.y
                                          << " sharpness " << sharpness;
        }
    }
}

// The half-size path agrees with the general one, for sharpness values
// whose symmetric weights differ in float rounding (0.07) as well.
TEST_F(ImgScaleTest, HalfPathMatchesGeneralPath) {
    uint32_t state = 21;
    Pixels source(16 * 8);
    for (uint32_t& p : source)
        p = ImgTestRandom(&state);
    for (const float sharpness : {0.0f, 0.07f, 0.5f, 1.3f, 2.0f}) {
        const Pixels half = Scale(source, {16, 8}, {8, 4}, sharpness);
        const Pixels general = Scale(source, {16, 8}, {8, 4}, sharpness, true);
        for (size_t i = 0; i < half.size(); ++i)
            for (unsigned b = 0; b < 4; ++b)
                ASSERT_LE(std::abs(Byte(half[i], b) - Byte(general[i], b)), 1) << sharpness << " pixel " << i;
    }
}

TEST_F(ImgScaleTest, KernelCases) {
    // Sharpness 0 halfway between two pixels averages them.
    const Pixels ramp = {0xff0a0a0a, 0xff1e1e1e, 0xff323232, 0xff464646,
                         0xff0a0a0a, 0xff1e1e1e, 0xff323232, 0xff464646};
    const Pixels averaged = Scale(ramp, {4, 2}, {2, 1}, 0.0f);
    EXPECT_EQ(averaged[0], 0xff141414u);
    EXPECT_EQ(averaged[1], 0xff3c3c3cu);

    // The left edge reads the rightmost column (width 3, not a power of two).
    const Pixels edge = {0xff646464, 0xff646464, 0xff000000};
    const Pixels wrapped = Scale(edge, {3, 1}, {2, 1}, 0.5f);
    float w[4];
    ImgScaleCubicWeights(0.25f, 0.5f, w);
    EXPECT_EQ(Byte(wrapped[0], 0), static_cast<int>(100.0f * (w[1] + w[2]) + 0.5f));
    EXPECT_GT(Byte(wrapped[0], 0), 100);

    // A sharp step overshoots past 255 and is clamped there.
    const Pixels step = {0xff000000, 0xff000000, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xff000000,
                         0xff000000};
    const Pixels sharp = Scale(step, {8, 1}, {16, 1}, 2.0f);
    // Pixel 5 sits at 2.25: taps 1 to 4 are 0, 255, 255, 255.
    ImgScaleCubicWeights(0.25f, 2.0f, w);
    EXPECT_GT(255.0f * (w[1] + w[2] + w[3]), 300.0f);
    EXPECT_EQ(Byte(sharp[5], 0), 255);
    EXPECT_EQ(Byte(sharp[1], 0), 0);
}

// A transparent pixel among opaque ones does not tint the partly
// transparent results: their colour is weighted by alpha.
TEST_F(ImgScaleTest, TransparentPixelsDoNotTint) {
    Pixels source(4 * 4, 0xffff0000);
    source[5] = 0x0000ff00;
    const Pixels out = Scale(source, {4, 4}, {2, 2}, 0.5f);
    unsigned partial = 0;
    for (uint32_t p : out) {
        const int alpha = Byte(p, 3);
        if (alpha > 0 && alpha < 255) {
            ++partial;
            EXPECT_EQ(p & 0xffffff, 0xff0000u) << std::hex << p;
        }
    }
    EXPECT_GT(partial, 0u);
}

}  // namespace
