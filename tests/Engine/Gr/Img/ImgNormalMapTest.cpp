/*
 * Runs the height-to-normal-map conversion on small 8-bit height maps and checks the packed texels
 * that come back. Build makes the one-level call, and Channel picks out a byte: shift 16 holds the
 * x slope, 8 the y slope and 0 the upward part. Expected bytes follow (n + 1) * 127.5, truncated.
 */
#include "Engine/Gr/Img/ImgNormalMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Engine/Gr/Img/ImgTestSupport.h"

namespace {

using ImgNormalMapTest = ImgTest;

std::vector<uint32_t> Build(const std::vector<uint8_t>& heights, Coord2u dims, float strength,
                            uint32_t format = GR_FORMAT_ARGB_8888) {
    // One 32-bit word per height, so the format must take four bytes a texel and heights must hold
    // dims.x * dims.y entries.
    std::vector<uint32_t> out(heights.size(), 0);
    const uint8_t* s[1] = {heights.data()};
    uint8_t* d[1] = {reinterpret_cast<uint8_t*>(out.data())};
    ImgNormalMapFromHeight(s, d, GR_FORMAT_L_8, format, dims, 1, strength);
    return out;
}

int Channel(uint32_t v, unsigned shift) { return static_cast<int>((v >> shift) & 0xff); }

TEST_F(ImgNormalMapTest, FlatMapsPointStraightUp) {
    uint32_t state = 4;
    std::vector<uint8_t> bumpy(64);
    for (uint8_t& h : bumpy)
        h = static_cast<uint8_t>(ImgTestRandom(&state));
    struct Case {
        std::vector<uint8_t> heights;
        Coord2u dims;
        float strength;
        uint32_t format;
    };
    const Case cases[] = {
        {std::vector<uint8_t>(16, 90), {4, 4}, 3.0f, GR_FORMAT_ARGB_8888},
        {std::vector<uint8_t>(16, 90), {4, 4}, 3.0f, GR_FORMAT_XRGB_8888},
        {{200}, {1, 1}, 5.0f, GR_FORMAT_ARGB_8888},  // every tap wraps onto the one texel
        {bumpy, {8, 8}, 0.0f, GR_FORMAT_ARGB_8888},
    };
    for (const Case& c : cases)
        for (uint32_t texel : Build(c.heights, c.dims, c.strength, c.format))
            ASSERT_EQ(texel, 0xff7f7fffu);
}

// One bright texel at (0, 0) of a black 8 x 8 map: its slopes reach across
// the opposite edges.
TEST_F(ImgNormalMapTest, GradientsWrapAroundTheEdges) {
    std::vector<uint8_t> heights(64, 0);
    heights[0] = 255;
    const auto out = Build(heights, {8, 8}, 1.0f);
    auto at = [&](uint32_t x, uint32_t y) { return out[y * 8 + x]; };
    // Left of the peak (x = 7, wrapped) the height rises towards +x.
    EXPECT_GT(Channel(at(7, 0), 16), 127);
    EXPECT_LT(Channel(at(1, 0), 16), 127);
    // Opposite slopes encode as 127.5 + d and 127.5 - d, but both are truncated, so the two
    // distances can differ by up to 1.
    EXPECT_NEAR(Channel(at(7, 0), 16) - 127.5, 127.5 - Channel(at(1, 0), 16), 1.0);
    EXPECT_GT(Channel(at(0, 7), 8), 127);
    EXPECT_LT(Channel(at(0, 1), 8), 127);
    // The texel two to the left: kernel weight 3 (row 0, column +2) at 255.
    const double gx = 3.0 * 255 / 46, length = std::sqrt(gx * gx + 1);
    // Here gx is about 16.63 and length 16.66, so x encodes as 254.77, cut to 254, and z as
    // 135.15, cut to 135.
    EXPECT_EQ(Channel(at(6, 0), 16), static_cast<int>((gx / length + 1) * 127.5));
    EXPECT_EQ(Channel(at(6, 0), 0), static_cast<int>((1 / length + 1) * 127.5));
    EXPECT_EQ(Channel(at(4, 4), 0), 255);
}

TEST_F(ImgNormalMapTest, ReciprocalSqrt) {
    // Multiplying by the true root gives a relative error, so one tolerance serves inputs from
    // 1e-6 to 12345.
    for (const float x : {1.0f, 2.0f, 0.25f, 1e-6f, 12345.0f})
        EXPECT_NEAR(ImgReciprocalSqrt(x) * std::sqrt(x), 1.0f, 1e-6f) << x;
}

}  // namespace
