/*
 * Fits a font to a line height, lays a text out into textured quads and blends those quads into an
 * RGB picture in software. For each covered pixel the path runs from its centre to a fraction of
 * the quad, to a page coordinate, to a filtered alpha, to a blend over what is already there.
 * TextRenderCompose and TextRenderPage read texels through the same helper, so both show the same
 * coverage values. The layout has to come first, since the quads it returns name the glyph pages
 * to sample.
 */
#include "tools/TextRender/TextRenderCompose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "tools/FontGen/FontGenRaster.h"

namespace {

constexpr uint32_t MARGIN = 6;
constexpr uint8_t BACKGROUND[3] = {0x20, 0x24, 0x30};

// The alpha (0 to 255) of a page texel.
float PageAlpha(ImgBits bits, int64_t x, int64_t y) {
    // Texels off the page count as clear. The bilinear filter asks for neighbours such as -1 at
    // the border, which is why the coordinates are signed.
    if (x < 0 || y < 0 || x >= GR_FONT_PAGE_SIDE || y >= GR_FONT_PAGE_SIDE)
        return 0.0f;
    // Two bytes a texel with no row padding; alpha is the high half of the second byte. Times 17
    // spreads 0 to 15 over 0 to 255, so 0x80 gives 8 * 17 = 136.
    const uint8_t* texel = bits[0] + (y * GR_FONT_PAGE_SIDE + x) * 2;
    return static_cast<float>((texel[1] >> 4) * 17);
}

// Bilinear, with texel centres at half-integer coordinates.
float SampleAlpha(ImgBits bits, float u, float v) {
    // The centre of texel k lies at u = (k + 0.5) / side, which gives x = k and a weight of 0 for
    // its neighbour. At u = 0, x is -0.5 and floor gives -1, where a plain cast would give 0.
    const float x = u * GR_FONT_PAGE_SIDE - 0.5f;
    const float y = v * GR_FONT_PAGE_SIDE - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float ax = x - fx;
    const float ay = y - fy;
    const int64_t ix = static_cast<int64_t>(fx);
    const int64_t iy = static_cast<int64_t>(fy);
    const float top = PageAlpha(bits, ix, iy) * (1 - ax) + PageAlpha(bits, ix + 1, iy) * ax;
    const float bottom = PageAlpha(bits, ix, iy + 1) * (1 - ax) + PageAlpha(bits, ix + 1, iy + 1) * ax;
    return top * (1 - ay) + bottom * ay;
}

}  // namespace

CGrFont* TextRenderMakeFont(uint32_t height) {
    CFontGen gen;
    uint32_t em = height;
    // A face's line can be taller than its em size, so the size drops a pixel at a time until the
    // line fits. The face opened last is the one WriteRange draws from below.
    while (em > 4) {
        if (!gen.Open("DejaVu Sans", em))
            return nullptr;
        if (gen.GetLineHeight() <= height)
            break;
        --em;
    }
    CGrFont* font = GrFontCreate(false, {gen.GetPixelSize(), gen.GetLineHeight()});
    // The second value of each pair is one past the last character.
    const uint32_t ranges[][2] = {{0x20, 0x180}, {0x2000, 0x2070}};
    for (const auto& range : ranges) {
        std::vector<uint8_t> data;
        gen.WriteRange(range[0], range[1], &data);
        GrFontAddRangeFromData(font, static_cast<uint16_t>(range[0]), data.data(), static_cast<uint32_t>(data.size()));
    }
    return font;
}

void TextRenderCompose(CGrFont* font, const std::u16string& text, float height, TextRenderImage* out,
                       std::string* draws) {
    TArray<GrFontPage> pages;
    const FntRectF open = {-1e6f, -1e6f, 1e6f, 1e6f};
    GrFontBuildModel(font, text.c_str(), static_cast<uint32_t>(text.size()), height, 0.0f, 0.0f, open,
                     {255, 255, 255, 255}, 0, &pages);
    // Only the width is measured from the vertices; the height is the one asked for. A right edge
    // of 100.2 at height 20 gives a picture of 101 + 12 = 113 by 32, and an empty text is 12 wide.
    float right = 0;
    for (const GrFontPage& page : pages)
        for (const FntVertex& v : page.vertices)
            right = std::max(right, v.x);
    out->width = static_cast<uint32_t>(std::ceil(right)) + 2 * MARGIN;
    out->height = static_cast<uint32_t>(std::ceil(height)) + 2 * MARGIN;
    out->rgb.resize(size_t{out->width} * out->height * 3);
    // Every byte is written because resize keeps the old pixels of a reused image.
    for (size_t i = 0; i < out->rgb.size(); ++i)
        out->rgb[i] = BACKGROUND[i % 3];
    // Each entry is drawn as one upright rectangle spanned by vertices 0 and 3.
    for (uint32_t p = 0; p < pages.Count(); ++p) {
        const GrFontPage& page = pages[p];
        const FntVertex& a = page.vertices[0];  // top left
        const FntVertex& d = page.vertices[3];  // bottom right
        const uint32_t glyphPage = GrFontGlyphAllocGetPage(page.alloc);
        if (draws) {
            char line[256];
            std::snprintf(line, sizeof(line),
                          "quad %u: glyph page %u, %u vertices, %u indices, (%.1f, %.1f)-(%.1f, %.1f), "
                          "uv (%.4f, %.4f)-(%.4f, %.4f)\n",
                          p, glyphPage, page.vertices.Count(), page.indices.Count(), a.x, a.y, d.x, d.y, a.u, a.v,
                          d.u, d.v);
            *draws += line;
        }
        ImgBits bits = GrFontGetPageBits(glyphPage);
        // World y grows upwards from the text's baseline cell; picture rows
        // grow downwards.
        const float top = MARGIN + height - a.y;
        // With height 20, a quad from y = 20 down to y = 0 covers rows 6 to 26.
        const float bottom = MARGIN + height - d.y;
        const float left = MARGIN + a.x;
        const float rightX = MARGIN + d.x;
        // Clamped to 0 before the cast, since converting a negative float to an unsigned integer
        // is undefined.
        for (uint32_t y = static_cast<uint32_t>(std::max(top, 0.0f)); y < out->height && y < bottom; ++y)
            for (uint32_t x = static_cast<uint32_t>(std::max(left, 0.0f)); x < out->width && x < rightX; ++x) {
                // Sampled at the pixel's centre: with left 6 and rightX 16, x = 6 gives s = 0.05.
                const float s = (x + 0.5f - left) / (rightX - left);
                const float t = (y + 0.5f - top) / (bottom - top);
                const float alpha = SampleAlpha(bits, a.u + s * (d.u - a.u), a.v + t * (d.v - a.v)) / 255.0f;
                uint8_t* pixel = &out->rgb[(size_t{y} * out->width + x) * 3];
                // Blends towards white: a channel of 32 at alpha 0.5 becomes 143.5, rounded to
                // 144. Overlapping quads build on each other's result.
                for (int c = 0; c < 3; ++c)
                    pixel[c] = static_cast<uint8_t>(std::lround(pixel[c] * (1 - alpha) + 255 * alpha));
            }
    }
}

void TextRenderPage(uint32_t page, TextRenderImage* out) {
    out->width = out->height = GR_FONT_PAGE_SIDE;
    out->rgb.assign(size_t{GR_FONT_PAGE_SIDE} * GR_FONT_PAGE_SIDE * 3, 0);
    ImgBits bits = GrFontGetPageBits(page);
    for (uint32_t y = 0; y < GR_FONT_PAGE_SIDE; ++y)
        for (uint32_t x = 0; x < GR_FONT_PAGE_SIDE; ++x) {
            // PageAlpha returns whole numbers up to 255, so the cast loses nothing.
            const uint8_t grey = static_cast<uint8_t>(PageAlpha(bits, x, y));
            uint8_t* pixel = &out->rgb[(size_t{y} * GR_FONT_PAGE_SIDE + x) * 3];
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
}
