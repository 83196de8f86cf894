// The copy of a web process's drawn buffer into a view's surface: the
// buffer's sizes are the web process's word, so a forged or stale buffer is
// copied only within its own rows and the view's size.

#include "Engine/TolmWeb/Wpe/TwWpeSurface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A buffer of exactly stride x height bytes, each texel holding its row and
// column, so any read past it is the sanitizer's and any misplaced row shows.
std::vector<uint8_t> Buffer(unsigned width, unsigned height, unsigned stride) {
    std::vector<uint8_t> bytes(static_cast<size_t>(stride) * height, 0xEE);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) {
            uint8_t* texel = &bytes[static_cast<size_t>(y) * stride + x * 4];
            texel[0] = static_cast<uint8_t>(x), texel[1] = static_cast<uint8_t>(y), texel[2] = 7, texel[3] = 0x40;
        }
    return bytes;
}

}  // namespace

TEST(TwWpeSurface, OnlyBuffersOfWholeTexelRowsInAKnownFormatAreCopied) {
    const struct {
        int64_t width, height, stride;
        bool known, usable;
    } cases[] = {
        {64, 32, 256, true, true},    {64, 32, 300, true, true},  {64, 32, 255, true, false},
        {0, 32, 256, true, false},    {64, 0, 256, true, false},  {-1, 32, 256, true, false},
        {64, 32, -256, true, false},  {64, 32, 256, false, false},
        {int64_t{1} << 40, 1, 16, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwWpeBufferUsable(c.width, c.height, c.stride, c.known), c.usable)
            << c.width << "x" << c.height << " stride " << c.stride;
}

TEST(TwWpeSurface, ABufferLargerThanTheViewIsCopiedAtItsOwnStrideWithinTheView) {
    // Drawn for a larger view before a resize, with padded rows.
    const unsigned bufferWidth = 200, bufferHeight = 90, stride = 200 * 4 + 36;
    const std::vector<uint8_t> source = Buffer(bufferWidth, bufferHeight, stride);
    TwWpeSurface surface;
    const size_t bytes = TwWpeSurfaceFit(&surface, bufferWidth, bufferHeight, 64, 40);
    ASSERT_EQ(surface.width, 64u);
    ASSERT_EQ(surface.height, 40u);
    ASSERT_EQ(bytes, 64u * 40u * 4u);
    surface.pixels.resize(bytes);
    TwWpeCopyRows(&surface, source.data(), stride, false);
    for (unsigned y : {0u, 17u, 39u})
        for (unsigned x : {0u, 33u, 63u}) {
            const uint8_t* texel = &surface.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
            EXPECT_EQ(texel[0], x);
            EXPECT_EQ(texel[1], y);
            EXPECT_EQ(texel[3], 0x40) << "alpha kept";
        }
}

TEST(TwWpeSurface, ABufferSmallerThanTheViewFillsOnlyItsOwnRowsAndOpaqueTexelsGetFullAlpha) {
    const unsigned bufferWidth = 20, bufferHeight = 6, stride = 20 * 4;
    const std::vector<uint8_t> source = Buffer(bufferWidth, bufferHeight, stride);
    TwWpeSurface surface;
    const size_t bytes = TwWpeSurfaceFit(&surface, bufferWidth, bufferHeight, 640, 480);
    ASSERT_EQ(surface.width, 20u);
    ASSERT_EQ(surface.height, 6u);
    surface.pixels.resize(bytes);
    TwWpeCopyRows(&surface, source.data(), stride, true);
    const uint8_t* last = &surface.pixels[(5u * 20u + 19u) * 4];
    EXPECT_EQ(last[0], 19);
    EXPECT_EQ(last[1], 5);
    EXPECT_EQ(last[3], 0xff);
}
