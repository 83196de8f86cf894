// Colour ramps: coverage alpha between the low thresholds, the colour
// darkened below the high threshold and lightened above it, the ramps over
// a dark layer, one ramp per key, and ageing through the device's frame end.

#include <gtest/gtest.h>

#include "Engine/Gr/Dev/GrDevHooks.h"
#include "Engine/Gr/Fnt/FntColor.h"
#include "Engine/Gr/GrFontModel.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Packs into 8-bit channels so the tests read exact values.
uint32_t Pack8888(FntColorValue c) {
    return uint32_t{c.a} << 24 | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

uint32_t Alpha(uint32_t texel) { return texel >> 24; }
uint32_t Red(uint32_t texel) { return (texel >> 16) & 0xFF; }

}  // namespace

TEST(FntColorTest, RampFollowsTheThresholds) {
    FntColorPurge(true);
    FntColorSetPackRoutine(&Pack8888);
    const uint8_t thresholds[4] = {40, 120, 200, 240};
    const FntColorValue colour = {60, 90, 150, 255};
    const uint32_t* ramp = FntColorLookup(3, colour, thresholds);
    FntColorSetPackRoutine(&FntColorPackArgb4444);
    EXPECT_EQ(Alpha(ramp[40]), 0u);
    EXPECT_EQ(Alpha(ramp[80]), 255u * 40 / 80);
    EXPECT_EQ(Alpha(ramp[120]), 255u);
    // Up to low-high the dark colour (scaled by 120 / 200), then towards the
    // colour at high, then towards the light colour at high-high.
    EXPECT_EQ(Red(ramp[100]), 150u * 120 / 200);
    EXPECT_EQ(Red(ramp[200]), 150u);
    EXPECT_EQ(Red(ramp[255]), 255u) << "light: min(255, (5 x 150 + 90) / 3)";
    EXPECT_EQ(Red(ramp[220]), (150u + 255u) / 2);
    // Over no dark layer (k = 0) the blended ramp is the normal one; over
    // a strong one the alpha grows.
    EXPECT_EQ(ramp[FONT_RAMP_BLENDED_BLACK + 80], ramp[80]);
    EXPECT_EQ(Alpha(ramp[FONT_RAMP_BLENDED_BLACK + 256 * 15 + 80]), 255u);
    EXPECT_EQ(FntColorLookup(3, colour, thresholds), ramp) << "one ramp per key";
    EXPECT_EQ(FntColorGetCount(), 1u);
}

TEST(FntColorTest, RampsAgeOutThroughTheFrameEnd) {
    TestPlatformStartup();
    GrFontStartup();
    const GrRenderHooks& hooks = GrDeviceGetRenderHooks();
    ASSERT_EQ(hooks.fontFrame, &GrFontFrame);
    FntColorPurge(true);
    const uint8_t thresholds[4] = {0, 255, 255, 255};
    const uint32_t* kept = FntColorLookup(5, {1, 2, 3, 255}, thresholds);
    FntColorLookup(5, {9, 9, 9, 255}, thresholds);
    for (uint32_t frame = 0; frame < FNT_COLOR_MAX_AGE; ++frame) {
        hooks.fontRampAge();
        if (frame == 3000) {
            EXPECT_EQ(FntColorLookup(5, {1, 2, 3, 255}, thresholds), kept) << "a lookup makes it young";
        }
    }
    EXPECT_EQ(FntColorGetCount(), 2u) << "6000 passes are not more than 6000";
    hooks.fontRampAge();
    EXPECT_EQ(FntColorGetCount(), 1u);
    hooks.fontRampPurgeAll();
    EXPECT_EQ(FntColorGetCount(), 0u);
}
