// The debug font: characters laid out row by row with their padding, drawn
// as white with coverage alpha, and handed to the texture maker.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/GrDebugFont.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

std::vector<uint16_t> Printable() {
    std::vector<uint16_t> chars;
    for (uint16_t ch = 32; ch < 127; ++ch)
        chars.push_back(ch);
    return chars;
}

struct MadeTexture {
    ImgBits bits;
    uint32_t format, width, height, levels, flags;
    uint8_t tag;
};
MadeTexture s_made;

GrTexture* RecordTexture(ImgBits bits, uint32_t format, uint32_t width, uint32_t height, uint32_t levels,
                         uint32_t flags, uint8_t tag) {
    s_made = {bits, format, width, height, levels, flags, tag};
    return reinterpret_cast<GrTexture*>(&s_made);
}

}  // namespace

TEST(GrDebugFontTest, CharactersWrapIntoRowsWithTheirPadding) {
    TestPlatformStartup();
    const std::vector<uint16_t> chars = Printable();
    std::vector<GrDebugFontRect> rects(chars.size());
    uint32_t padding = 0;
    // A texture too small for all of them: the later rows lie below it.
    const uint32_t w = 128;
    const uint32_t h = 32;
    ImgBits bits = GrDebugFontRasterise(u"DejaVu Sans Mono", 10, 0, 1.0f, w, h,
                                        static_cast<uint32_t>(chars.size()), chars.data(), rects.data(), &padding);
    ASSERT_NE(bits, nullptr);
    // 10 points at 96 dpi are 13 pixels; a line of DejaVu is 16 high.
    const float lineRows = rects[0].bottom * h - rects[0].top * h;
    EXPECT_NEAR(lineRows, 16.0f, 1.0f);
    EXPECT_EQ(padding, static_cast<uint32_t>(std::ceil(0.3 * lineRows)));
    uint32_t rows = 1;
    for (size_t i = 1; i < rects.size(); ++i) {
        const GrDebugFontRect& prev = rects[i - 1];
        const GrDebugFontRect& r = rects[i];
        if (r.top == prev.top) {
            // The next character starts past the previous one's padding.
            EXPECT_FLOAT_EQ(r.left, prev.right) << i;
            continue;
        }
        ++rows;
        EXPECT_FLOAT_EQ(r.left, 0.0f) << "a new row starts at the padding, char " << i;
        EXPECT_FLOAT_EQ((r.top - prev.top) * h, lineRows + 1.0f) << i;
        // It would have started at the previous one's right edge plus the
        // padding, and did not fit there.
        const float cx = (r.right - r.left) * w - 2.0f * padding;
        EXPECT_GT(padding + prev.right * w + padding + cx, float(w)) << "char " << i;
    }
    EXPECT_GT(rows, 2u);
    EXPECT_GT(rects.back().bottom, 1.0f) << "rows past the texture are not checked";

    // White texels with coverage alpha, and some ink on the first row.
    uint32_t ink = 0;
    const uint16_t* texels = reinterpret_cast<const uint16_t*>(bits[0]);
    for (uint32_t i = 0; i < w * h; ++i) {
        EXPECT_TRUE(texels[i] == 0 || (texels[i] & 0x0FFF) == 0x0FFF) << i;
        ink += texels[i] != 0;
    }
    EXPECT_GT(ink, 100u);
    ImgMemFree(bits);
}

TEST(GrDebugFontTest, CoverageBecomesFourBitAlpha) {
    const struct {
        uint8_t coverage;
        uint16_t texel;
    } cases[] = {{0, 0}, {15, 0}, {16, 0x1FFF}, {128, 0x8FFF}, {255, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(GrDebugFontTexel(c.coverage), c.texel) << int(c.coverage);
}

TEST(GrDebugFontTest, TheImageBecomesATextureOfOneLevel) {
    TestPlatformStartup();
    GrDebugFontSetTextureMaker(&RecordTexture);
    const uint16_t chars[] = {'A', 'b'};
    GrDebugFontRect rects[2];
    uint32_t padding = 0;
    GrTexture* texture = GrDebugFontCreate(u"DejaVu Sans", 12, GR_DEBUG_FONT_BOLD, 1.25f, 64, 32, 2, chars, rects, &padding);
    EXPECT_EQ(texture, reinterpret_cast<GrTexture*>(&s_made));
    EXPECT_EQ(s_made.format, uint32_t{GR_FORMAT_ARGB_4444});
    EXPECT_EQ(s_made.width, 64u);
    EXPECT_EQ(s_made.height, 32u);
    EXPECT_EQ(s_made.levels, 1u);
    EXPECT_EQ(s_made.flags, 0x420u);
    EXPECT_EQ(s_made.tag, 1);
    GrDebugFontSetTextureMaker(nullptr);
    ImgMemFree(s_made.bits);
}
