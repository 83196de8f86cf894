// Colour records and their colour matrix: brightness and contrast scale
// about mid-grey, then hue turns about the grey axis, saturation moves
// towards the luminance and lightness scales the result.

#include "Vara/Composite/Data/CpsColor.h"

#include <cmath>

namespace {

// Turns five stored bytes into a colour record, the record into a matrix, and a byte triple
// through that matrix into another triple. No step keeps state, so CompositeColorTransform builds
// the matrix again for each colour it is given.
constexpr float PI = 3.1415927f;
// Luminance weights of the saturation step.
constexpr float LUMA[3] = {0.3086f, 0.6094f, 0.0820f};

void Multiply(const float a[3][3], const float b[3][3], float out[3][3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
}

}  // namespace

void CompositeColorFromPacked(const PackCompositeColorV18& packed, CompositeColor* out) {
    // A byte of 128 is neutral, except for hue, where 0 is. Brightness 128 gives 0 and brightness
    // 0 gives -1; contrast 192 gives 1.5; hue 64 gives a quarter turn.
    out->brightness = packed.brightness / 128.0f - 1.0f;
    out->contrast = packed.contrast / 128.0f;
    out->hue = packed.hue / 256.0f * 2.0f * PI;
    out->saturation = packed.saturation / 128.0f;
    out->lightness = packed.lightness / 128.0f;
}

void CompositeColorMatrix(const CompositeColor& color, float matrix[3][4]) {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    float offset[3] = {0, 0, 0};
    if (color.brightness != 0.0f || color.contrast != 1.0f) {
        for (int i = 0; i < 3; ++i) {
            m[i][i] = color.contrast;
            // Keeps mid-grey in place when only the contrast changes: contrast 2 gives the offset
            // (1 - 2) * 128 = -128, so 128 maps to 256 - 128 = 128. Brightness 0.5 adds 128.
            offset[i] = (2.0f * color.brightness + 1.0f - color.contrast) * 128.0f;
        }
    }
    if (color.hue != 0.0f || color.saturation != 1.0f || color.lightness != 1.0f) {
        const float c = std::cos(color.hue), s = std::sin(color.hue);
        const float third = (1.0f - c) / 3.0f, root = std::sqrt(1.0f / 3.0f) * s;
        // Each row sums to c + 3 * third = 1, so greys come through the hue turn unchanged.
        const float hue[3][3] = {{c + third, third - root, third + root},
                                 {third + root, c + third, third - root},
                                 {third - root, third + root, c + third}};
        float saturation[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                saturation[r][k] = ((1.0f - color.saturation) * LUMA[k] + (r == k ? color.saturation : 0.0f)) *
                                   color.lightness;
        }
        float adjust[3][3], combined[3][3];
        // The right-hand matrix acts first, so hue turns before saturation. The offset was added
        // ahead of both and has to go through the same product.
        Multiply(saturation, hue, adjust);
        Multiply(adjust, m, combined);
        float moved[3];
        for (int r = 0; r < 3; ++r)
            moved[r] = adjust[r][0] * offset[0] + adjust[r][1] * offset[1] + adjust[r][2] * offset[2];
        for (int r = 0; r < 3; ++r) {
            offset[r] = moved[r];
            for (int k = 0; k < 3; ++k)
                m[r][k] = combined[r][k];
        }
    }
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            matrix[r][k] = m[r][k];
        matrix[r][3] = offset[r];
    }
}

void CompositeColorTransform(uint8_t outRgb[3], const uint8_t inRgb[3], const CompositeColor& color) {
    float m[3][4];
    CompositeColorMatrix(color, m);
    for (int r = 0; r < 3; ++r) {
        float v = m[r][0] * inRgb[0] + m[r][1] * inRgb[1] + m[r][2] * inRgb[2] + m[r][3];
        v = v > 255.0f ? 255.0f : v;
        // NaN fails both comparisons, so it needs its own test before the cast, which is undefined
        // for it. The cast drops the fraction: 127.9 becomes 127.
        v = v < 0.0f || std::isnan(v) ? 0.0f : v;
        outRgb[r] = static_cast<uint8_t>(v);
    }
}

void DyeColorApplyShift(uint8_t outBgr[3], const uint8_t baseRgb[3], const CompositeColor& shift) {
    uint8_t rgb[3];
    CompositeColorTransform(rgb, baseRgb, shift);
    outBgr[0] = rgb[2];
    outBgr[1] = rgb[1];
    outBgr[2] = rgb[0];
}
