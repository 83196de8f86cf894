/*
 * Tests conversion between RGB and the HSV and HSL forms, the packed 32-bit form, and clamping.
 * Hue is a fraction of a full turn, from 0 to 1, and packed colors hold alpha, red, green and blue
 * from the highest byte down.
 */
#include "Services/Color/Color.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Color, ConversionTable) {
    struct Case {
        float r, g, b;
        float hv, sv, v;  // HSV
        float hl, sl, l;  // HSL
    };
    // In the last row the maximum is 0.4 and the minimum 0.2. HSV saturation is 0.2 / 0.4 = 0.5,
    // lightness is their mean, 0.3, and HSL saturation is 0.2 / 0.6 = 1/3. Grey has no hue, and 0
    // is expected for it.
    const Case cases[] = {
        {1, 0, 0, 0, 1, 1, 0, 1, 0.5f},
        {0, 1, 0, 1.0f / 3, 1, 1, 0.333333f, 1, 0.5f},
        {0, 0, 1, 2.0f / 3, 1, 1, 0.666666f, 1, 0.5f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f, 0, 0, 0.5f},
        {1, 1, 0, 1.0f / 6, 1, 1, 1.0f / 6, 1, 0.5f},
        {0.2f, 0.4f, 0.4f, 0.5f, 0.5f, 0.4f, 0.5f, 1.0f / 3, 0.3f},
    };
    for (const Case& c : cases) {
        float h, s, v;
        ColorRgbToHsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.hv, 1e-5f);
        EXPECT_NEAR(s, c.sv, 1e-5f);
        EXPECT_NEAR(v, c.v, 1e-5f);
        float r, g, b;
        ColorHsvToRgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-5f);
        EXPECT_NEAR(g, c.g, 1e-5f);
        EXPECT_NEAR(b, c.b, 1e-5f);
        // From here v holds lightness, not value.
        ColorRgbToHsl(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(h, c.hl, 1e-5f);
        EXPECT_NEAR(s, c.sl, 1e-5f);
        EXPECT_NEAR(v, c.l, 1e-5f);
        ColorHslToRgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-5f);
        EXPECT_NEAR(g, c.g, 1e-5f);
        EXPECT_NEAR(b, c.b, 1e-5f);
    }
    // Hue 1 is hue 0: sector 0.
    float r, g, b;
    ColorHsvToRgb(1.0f, 1, 1, &r, &g, &b);
    EXPECT_EQ(r, 1.0f);
    EXPECT_EQ(g, 0.0f);
}

TEST(Color, PackedForms) {
    const ColorRgba c = ColorUnpack(0x80FF4000);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 64 / 255.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 128 / 255.0f);
    EXPECT_EQ(ColorPack(c), 0x80FF4000u);
    for (uint32_t packed : {0xFF000000u, 0x12345678u, 0xFFFFFFFFu, 0x00808080u, 0xC0A01060u}) {
        EXPECT_EQ(ColorHsvaToPacked(ColorPackedToHsva(packed)), packed) << std::hex << packed;
        EXPECT_EQ(ColorHslaToPacked(ColorPackedToHsla(packed)), packed) << std::hex << packed;
    }
}

TEST(Color, ScalingAndOutOfRangeComponentsClamp) {
    // Brightening past full value saturates instead of wrapping to a dark byte.
    EXPECT_EQ(ColorScaleValue(0xFF800000, 4.0f), 0xFFFF0000u);
    // Scaling halves 80, 40 and 20 to 40, 20 and 10 and leaves alpha alone.
    EXPECT_EQ(ColorScaleValue(0xFF804020, 0.5f), 0xFF402010u);
    EXPECT_EQ(ColorScaleValue(0x7FFFFFFF, 0.0f), 0x7F000000u);
    // NaN must become 0 before the conversion to an integer, which C++ leaves undefined for it.
    EXPECT_EQ(ColorPack({1.5f, -0.25f, NAN, 2.0f}), 0xFFFF0000u);
}
