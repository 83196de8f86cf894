/*
 * Checks the accumulators that blend environment records by weight. Add takes a record and its
 * weight; Resolve then gives the weighted average and expects a total of at least 1, while
 * ResolveWithFill makes up a smaller total from a default record. Some values are not averaged: a
 * few follow the heaviest contributor, and others are left as the output had them.
 */
#include <gtest/gtest.h>
#include <array>
#include <cmath>

#include "Engine/Map/Env/EnvAccum.h"
#include "tests/Support/TestAssertion.h"

namespace envaccumtest {
namespace {

// One number sets both the colour and the far distance, so near 1 gives 1000 and a quarter share
// of it 250.
EnvHaze Haze(float near, float depthCue) {
    EnvHaze h = {};
    h.nearColor = {near, near, near, 1};
    h.distRange[1] = near * 1000;
    h.depthCue = depthCue;
    return h;
}

TEST(EnvAccumTest, AShareBelowTheWholeIsFilledFromTheDefaultRecord) {
    EnvAccumHaze haze;
    const float v[4] = {1, 2, 3, 4};
    haze.Add(Haze(1.0f, 0.2f), 0.5f, 2.0f, v, 0.25f);
    EnvHaze out = {};
    float a = 0, b = 0, outV[4];
    // The weight is 0.25, so the default record fills 0.75. The two scalars have fixed fills, 1
    // and 3.9: the first comes to 0.125 + 0.75 = 0.875.
    haze.ResolveWithFill(Haze(0.0f, 0.6f), &out, &a, &b, outV);
    EXPECT_FLOAT_EQ(out.nearColor.r, 0.25f);
    EXPECT_FLOAT_EQ(out.distRange[1], 250.0f);
    EXPECT_FLOAT_EQ(out.depthCue, 0.25f * 0.2f + 0.75f * 0.6f);
    EXPECT_FLOAT_EQ(a, 0.25f * 0.5f + 0.75f);
    EXPECT_FLOAT_EQ(b, 2.0f * 0.25f + 3.9f * 0.75f);  // 3.425
    EXPECT_FLOAT_EQ(outV[3], 1.0f);                   // the fill has no vector

    EnvAccumWind wind;
    wind.Add({10, 20, 30, 40, 50, 60, 70}, 0.3f);
    EnvWind w;
    wind.ResolveWithFill({0, 0, 0, 0, 0, 0, 100}, &w);
    EXPECT_FLOAT_EQ(w.azimuth, 3.0f);
    EXPECT_FLOAT_EQ(w.speed, 0.3f * 70 + 0.7f * 100);
}

TEST(EnvAccumTest, WholeWeightsAverageWithoutFillAndARoundingShortCountsAsWhole) {
    EnvAccumWind wind;
    wind.Add({4, 0, 0, 0, 0, 0, 0}, 0.5f);
    // The weights add up to 2, so the sum is divided: (4 * 0.5 + 8 * 1.5) / 2 = 7.
    wind.Add({8, 0, 0, 0, 0, 0, 0}, 1.5f);
    EnvWind w = {};
    wind.Resolve(&w);
    EXPECT_FLOAT_EQ(w.azimuth, 7.0f);

    // Ten contributors of 0.1 add up to a little less than 1 in floats.
    EnvAccumSky sky;
    EnvSky s = {};
    s.dayBrightness = 2;
    for (int i = 0; i < 10; ++i)
        sky.Add(s, 1.0f, 0.1f);
    EnvSky out = {};
    // Set beforehand to show that Resolve does not write this field.
    out.flags = 7;
    float scale = 0;
    sky.Resolve(&out, &scale);
    EXPECT_NEAR(out.dayBrightness, 2.0f, 1e-5);
    EXPECT_EQ(out.flags, 7u);  // never blended

    EnvAccumVec4 vec;
    // The temporary array lives until the end of the whole statement, so the pointer is good
    // during Add.
    vec.Add(s.dayBrightness == 2 ? std::array<float, 4>{1, 1, 1, 1}.data() : nullptr, 0.4f);
    float v[4] = {9, 9, 9, 9};
    vec.Resolve(v);
    // A total of 0.4 gives zero here, with no assertion, and the 9 is overwritten.
    EXPECT_EQ(v[0], 0.0f);
    vec.Resolve(nullptr);
}

class EnvAccumDeathTest : public TestDataHome {};

TEST_F(EnvAccumDeathTest, ResolvingLessThanTheWholeWeightIsAnAssertion) {
    EnvAccumWind wind;
    wind.Add({}, 0.4f);
    wind.Add({}, 0.4f);
    EnvWind w;
    // The total is 0.8, too far below 1 to pass as a rounding error.
    EXPECT_ASSERTION(wind.Resolve(&w), "m_totalWeight >= 1.0f");
}

TEST(EnvAccumTest, WaterValuesFollowTheHeaviestContributorAndColoursClamp) {
    const struct {
        float w0, w1;
        // Equal weights keep the first contributor; a later one takes over only when it is
        // heavier.
        float expected;
    } cases[] = {{0.6f, 0.6f, 2}, {0.4f, 0.6f, 5}, {0.7f, 0.3f, 2}};
    for (const auto& c : cases) {
        EnvWater a, b;
        a.patternTile = 2;
        a.on = 1;
        a.bumpAmount = 1;
        a.colors[0] = 0xFFFF0000;
        b.patternTile = 5;
        b.on = 0;
        b.bumpAmount = 3;
        b.colors[0] = 0xFF0000FF;
        EnvAccumWater water;
        water.Add(a, c.w0);
        water.Add(b, c.w1);
        EnvWater out;
        water.ResolveWithFill(a, &out);
        EXPECT_FLOAT_EQ(out.patternTile, c.expected) << c.w0 << " " << c.w1;
        EXPECT_EQ(out.on, c.expected == 2 ? 1u : 0u);
    }
    EnvWater a, b;
    a.bumpAmount = 1;
    a.colors[0] = 0xFFFF0000;
    b.bumpAmount = 3;
    b.colors[0] = 0xFF0000FF;
    EnvAccumWater water;
    water.Add(a, 0.5f);
    water.Add(b, 0.5f);
    EnvWater out;
    water.Resolve(&out);
    EXPECT_FLOAT_EQ(out.bumpAmount, 2.0f);
    // Half of 255 is 127.5, which rounds up to 0x80 in both red and blue.
    EXPECT_EQ(out.colors[0], 0xFF800080u);
    // A blend past 1 clamps instead of wrapping.
    const float bright[4] = {1.5f, -0.2f, 0.5f, 2.0f};
    // Red 1.5 and alpha 2 become FF, green -0.2 becomes 00 and blue 0.5 becomes 80.
    EXPECT_EQ(EnvColorToBgra8(bright), 0xFFFF0080u);
    // Each channel rounds to the nearest byte, not a number and below 0 give
    // 0, infinity 255; the channels land in the bytes blue, green, red, alpha.
    const float nan = std::nanf(""), inf = HUGE_VALF;
    // The first row tests rounding on both sides of a half: 0.4 gives 0, 1.6 gives 2, 254.4 gives
    // 254 and 254.6 gives 255.
    struct Colour {
        float rgba[4];
        uint32_t word;
    } colours[] = {
        {{0.4f / 255, 1.6f / 255, 254.4f / 255, 254.6f / 255}, 0xFF0002FEu},
        {{nan, -inf, inf, 1.0f}, 0xFF0000FFu},
        {{0.2f, 0.4f, 0.6f, 0.8f}, 0xCC336699u},
        {{-0.0f, 1e-30f, 0.999f, nan}, 0x000000FFu},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(EnvColorToBgra8(c.rgba), c.word) << c.rgba[0] << " " << c.rgba[1];
}

TEST(EnvAccumTest, CharacterLightingThatIsOffPullsTowardZero) {
    EnvAccumCharLighting accum;
    accum.Add({1, 0, 2, 0, 0, 0}, 0.5f);
    // This record is off, so its 8 counts as 0 but its weight still counts: 2 * 0.5 + 0 = 1, where
    // a plain average would give 5.
    accum.Add({0, 0, 8, 0, 0, 0}, 0.5f);
    EnvCharLighting out = {};
    accum.Resolve(&out);
    EXPECT_EQ(out.on, 1u);
    EXPECT_FLOAT_EQ(out.sunScale, 1.0f);
}

TEST(EnvAccumTest, EffectAndLightingBlendEveryValueButTheLookUpAndPresenceWords) {
    EnvEffect e0 = {}, e1 = {};
    e0.glow = {1, 0, 0, 1};
    e0.ssaoSunScale = 1;
    e0.clutTexture = u"a";
    e1.clutTexture = u"b";
    EnvAccumEffect effect;
    effect.Add(e0, 2.0f, 0.3f);
    // Starts as a copy of the fill record, so the texture name checked below must not have come
    // from the contributor, whose name is "a".
    EnvEffect out = e1;
    float scalar = 0;
    effect.ResolveWithFill(e1, &out, &scalar);
    EXPECT_FLOAT_EQ(out.glow.r, 0.3f);
    EXPECT_FLOAT_EQ(out.ssaoSunScale, 0.3f);
    EXPECT_FLOAT_EQ(scalar, 0.3f * 2 + 0.7f);
    EXPECT_EQ(out.clutTexture, e1.clutTexture);

    EnvLighting l0 = {}, l1 = {};
    l0.azimuths[7] = 90;
    l0.present[0] = 1;
    l1.azimuths[7] = 30;
    EnvAccumLighting lighting;
    lighting.Add(l0, 1, 0.5f);
    lighting.Add(l1, 1, 0.5f);
    EnvLighting lout = {};
    lighting.Resolve(&lout, &scalar);
    EXPECT_FLOAT_EQ(lout.azimuths[7], 60.0f);
    // One contributor had this word set, yet the output keeps its own zero, while the angles
    // average to (90 + 30) / 2 = 60.
    EXPECT_EQ(lout.present[0], 0u);
}

}  // namespace
}  // namespace envaccumtest
