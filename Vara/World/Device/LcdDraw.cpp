/*
 * Draws rectangles, images and text in software into a display surface's bytes. The drawing calls
 * move their rectangle to surface coordinates, cut it to the clip and the surface, and only then
 * write pixels, mostly through one blending routine. Text starts from glyphs decoded once per
 * process: a line is composed at the font's own size, resampled to the requested size as coverage,
 * and then painted in a colour by the context. Measuring and rasterising add up the same advances,
 * so layout and drawing must keep sharing them.
 */
#include "Vara/World/Device/LcdDraw.h"

#include <algorithm>
#include <cmath>

#include "Engine/Gr/Fnt/FntBuiltin.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"

namespace Device {

namespace {

// The weights add up to 100, so white stays 255. Against the threshold of 128 pure green (150)
// lights a monochrome pixel, while pure red (76) and pure blue (28) leave it dark.
uint8_t Grey(uint32_t rgb) {
    return static_cast<uint8_t>(((rgb >> 16 & 0xFF) * 30 + (rgb >> 8 & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100);
}

// The built-in font's glyphs, decoded once into coverage cells.
struct Glyph {
    int width = 0;   // ink columns
    int top = 0;     // first ink row in the line cell
    int height = 0;  // ink rows
    std::vector<uint8_t> coverage;
};

// Holds the decoded glyphs so that the index is the character code minus first. The constructor
// walks the font's records once, and nothing changes the glyphs afterwards, so pointers from Find
// stay valid.
struct BuiltinFont {
    uint32_t first = 0;
    uint32_t em = 18;
    uint32_t lineHeight = 22;
    std::vector<Glyph> glyphs;

    BuiltinFont() {
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        FntGetBuiltinFont(&first, &data, &size, &em, &lineHeight);
        uint32_t offset = 0;
        while (offset < size) {
            uint8_t flags = 0;
            uint32_t stream = 0;
            // A size of 0 means no further record can be read. Without the break the offset would
            // stand still and the loop would not end.
            const uint32_t bytes = FntGlyphRecordSize(data, size, offset, &flags, &stream);
            if (!bytes)
                break;
            // A record without glyph data still adds an empty entry; skipping it would shift every
            // later character to the wrong glyph.
            Glyph& glyph = glyphs.emplace_back();
            if (flags & FNT_RECORD_GLYPH) {
                FntRle rle;
                rle.Open(data + stream, data + size);
                glyph.width = static_cast<int>(rle.GetWidth());
                glyph.height = static_cast<int>(rle.GetHeight());
                glyph.top = static_cast<int>(rle.GetTop());
                // Starts at zero, so if the pixel stream ends early the remaining cells stay
                // uncovered.
                glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
                for (uint8_t& value : glyph.coverage)
                    if (!rle.ReadPixel(&value))
                        break;
            }
            offset += bytes;
        }
    }

    const Glyph* Find(char16_t c) const {
        // The comparison with first must come before the subtraction, which is unsigned and would
        // wrap for smaller codes.
        if (c < first || c - first >= glyphs.size())
            return nullptr;
        return &glyphs[c - first];
    }
    // Advances in the font's own pixels.
    int Advance(char16_t c) const {
        const Glyph* glyph = Find(c);
        // Spaces and characters without an entry advance by 5/18 of the em, which is 5 pixels at
        // an em of 18. Other glyphs advance by their ink width plus one column of spacing.
        if (c == u' ' || !glyph)
            return static_cast<int>(em) * 5 / 18;
        return glyph->width + 1;
    }
};

const BuiltinFont& Font() {
    // Built on the first call; the language guarantees one initialisation even if threads arrive
    // together.
    static const BuiltinFont font;
    return font;
}

}  // namespace

// Rectangles that don't meet give an inverted result, not a zeroed one: 0-10 and 20-30 give left
// 20, right 10. IsEmpty reports it as empty, and loops from left to right run no times.
LcdRect LcdIntersect(const LcdRect& a, const LcdRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Pixels start at zero, which is dark in monochrome and black with alpha 0 in colour. A 160 x 43
// monochrome surface takes 6880 bytes, a 320 x 240 colour one 307200.
LcdSurface::LcdSurface(int width, int height, bool color)
    : m_width(width), m_height(height), m_color(color),
      m_pixels(static_cast<size_t>(width) * height * (color ? 4 : 1), 0) {}

void LcdSurface::Clear() { std::fill(m_pixels.begin(), m_pixels.end(), 0); }

uint32_t LcdSurface::PixelAt(int x, int y) const {
    // Reading outside the surface gives 0, the same as a black pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    if (!m_color)
        return m_pixels[static_cast<size_t>(y) * m_width + x] > 128 ? 0xFFFFFF : 0;
    const uint8_t* p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 4];
    // Bytes are stored blue first, so 0x10, 0x20, 0x30 read back as 0x302010; alpha is dropped.
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

bool LcdImageFromPixels(const uint8_t* pixels, int width, int height, int bytesPerPixel, int pitch, LcdImage* out) {
    if (!pixels || width <= 0 || height <= 0 || (bytesPerPixel != 4 && bytesPerPixel != 3 && bytesPerPixel != 1))
        return false;
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        // Each row starts from the pitch and not from where the last one ended, so padding is
        // skipped: 5 pixels of 3 bytes with a pitch of 16 leave one byte unread per row.
        const uint8_t* src = pixels + static_cast<size_t>(y) * pitch;
        uint8_t* dst = &out->pixels[static_cast<size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, dst += 4, src += bytesPerPixel) {
            if (bytesPerPixel == 4) {
                std::copy(src, src + 4, dst);
            } else if (bytesPerPixel == 3) {
                std::copy(src, src + 3, dst);
                dst[3] = 255;
            } else {
                dst[0] = dst[1] = dst[2] = src[0];
                dst[3] = 255;
            }
        }
    }
    return true;
}

namespace {

// Writes one source colour (blue, green, red, alpha) into the surface at
// (x, y) (already clipped), blended by weight 0-255.
void Put(LcdSurface* surface, int x, int y, const uint8_t bgra[4], unsigned weight) {
    // There is no bounds check here, so callers must pass clipped positions. Adding 127 rounds the
    // division to nearest, and weight 255 copies the source exactly.
    if (surface->IsColor()) {
        uint8_t* p = surface->Pixels() + (static_cast<size_t>(y) * surface->Width() + x) * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * (255 - weight) + bgra[c] * weight + 127) / 255);
        // Any pixel drawn becomes opaque, even when blended at a low weight.
        p[3] = 255;
        return;
    }
    uint8_t& p = surface->Pixels()[static_cast<size_t>(y) * surface->Width() + x];
    const unsigned grey = (bgra[2] * 30u + bgra[1] * 59u + bgra[0] * 11u) / 100u;
    // The blend is done in grey and then cut back to 0 or 255. White over a dark pixel gives 128
    // at weight 128 and stays dark, but 129 at weight 129 and lights.
    const unsigned mixed = (p * (255 - weight) + grey * weight + 127) / 255;
    p = mixed > 128 ? 255 : 0;
}

}  // namespace

void LcdDc::FillRect(const LcdRect& r, uint32_t rgb) const {
    // The surface bounds are intersected as well as the clip, because a clip can reach past the
    // surface and the pixel writes don't check.
    const LcdRect area = LcdIntersect(
        {r.left + originX, r.top + originY, r.right + originX, r.bottom + originY},
        LcdIntersect(clip, {0, 0, surface->Width(), surface->Height()}));
    const uint8_t bgra[4] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb >> 16), 255};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            if (surface->IsColor())
                Put(surface, x, y, bgra, 255);
            else
                surface->Pixels()[static_cast<size_t>(y) * surface->Width() + x] = Grey(rgb) > 128 ? 255 : 0;
        }
}

void LcdDc::InvertRect(const LcdRect& r) const {
    const LcdRect area = LcdIntersect(
        {r.left + originX, r.top + originY, r.right + originX, r.bottom + originY},
        LcdIntersect(clip, {0, 0, surface->Width(), surface->Height()}));
    const int bpp = surface->BytesPerPixel();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            uint8_t* p = surface->Pixels() + (static_cast<size_t>(y) * surface->Width() + x) * bpp;
            // Inverts one byte in monochrome and three in colour, leaving alpha alone. Inverting
            // the same area twice restores it.
            for (int c = 0; c < std::min(bpp, 3); ++c)
                p[c] = static_cast<uint8_t>(255 - p[c]);
        }
}

void LcdDc::DrawImage(const LcdImage& image, int x, int y, int w, int h, bool alpha) const {
    // Limiting the size to the image keeps the source reads inside its pixels; a larger request
    // draws only what the image has.
    w = std::min(w, image.width);
    h = std::min(h, image.height);
    const LcdRect area = LcdIntersect({x + originX, y + originY, x + originX + w, y + originY + h},
                                      LcdIntersect(clip, {0, 0, surface->Width(), surface->Height()}));
    for (int dy = area.top; dy < area.bottom; ++dy)
        for (int dx = area.left; dx < area.right; ++dx) {
            // The source position is worked back from the destination, so clipping 4 columns off
            // the left starts reading at image column 4 and doesn't shift the picture.
            const uint8_t* src =
                &image.pixels[(static_cast<size_t>(dy - y - originY) * image.width + (dx - x - originX)) * 4];
            Put(surface, dx, dy, src, alpha ? src[3] : 255);
        }
}

void LcdDc::DrawImageScaled(const LcdImage& image, int srcW, int srcH, int x, int y, int dstW, int dstH,
                            bool alpha) const {
    srcW = std::min(srcW, image.width);
    srcH = std::min(srcH, image.height);
    // Also keeps the divisions by the destination size below from dividing by zero.
    if (srcW <= 0 || srcH <= 0 || dstW <= 0 || dstH <= 0)
        return;
    const LcdRect area = LcdIntersect({x + originX, y + originY, x + originX + dstW, y + originY + dstH},
                                      LcdIntersect(clip, {0, 0, surface->Width(), surface->Height()}));
    for (int dy = area.top; dy < area.bottom; ++dy)
        for (int dx = area.left; dx < area.right; ++dx) {
            // Picks the nearest source pixel by truncation. From 10 to 20 columns, 0 and 1 read
            // column 0 and 19 reads column 9, so the index stays below srcW.
            const int sx = (dx - x - originX) * srcW / dstW;
            const int sy = (dy - y - originY) * srcH / dstH;
            const uint8_t* src = &image.pixels[(static_cast<size_t>(sy) * image.width + sx) * 4];
            Put(surface, dx, dy, src, alpha ? src[3] : 255);
        }
}

void LcdDc::DrawCoverage(const uint8_t* coverage, int w, int h, int x, int y, uint32_t rgb) const {
    const LcdRect area = LcdIntersect({x + originX, y + originY, x + originX + w, y + originY + h},
                                      LcdIntersect(clip, {0, 0, surface->Width(), surface->Height()}));
    const uint8_t bgra[4] = {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                             static_cast<uint8_t>(rgb >> 16), 255};
    for (int dy = area.top; dy < area.bottom; ++dy)
        for (int dx = area.left; dx < area.right; ++dx) {
            // The unclipped w is the row step of the coverage. In colour a weight of 0 is skipped,
            // since drawing it would still set the pixel's alpha to 255. In monochrome weight 0
            // leaves the pixel as it was, and a dark colour at full weight turns a lit pixel off.
            const uint8_t weight = coverage[static_cast<size_t>(dy - y - originY) * w + (dx - x - originX)];
            // Small monochrome text keeps its thin strokes: a pixel a third
            // covered is lit.
            if (!surface->IsColor())
                Put(surface, dx, dy, bgra, weight > 84 ? 255 : 0);
            else if (weight)
                Put(surface, dx, dy, bgra, weight);
        }
}

int LcdFontLineHeight(int emPixels) {
    const BuiltinFont& font = Font();
    // With a line height of 22 and an em of 18, 11 pixels give 13.4, rounded to 13. The minimum of
    // 1 keeps tiny sizes from collapsing to no rows.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(font.lineHeight) * emPixels / font.em)));
}

int LcdMeasureText(const std::u16string& text, int emPixels) {
    const BuiltinFont& font = Font();
    int units = 0;
    for (char16_t c : text)
        units += font.Advance(c);
    // Scales the sum once, since rounding each character would add up errors. 20 units at 11
    // pixels with an em of 18 make 12.2, rounded up to 13.
    return static_cast<int>(std::ceil(static_cast<double>(units) * emPixels / font.em));
}

void LcdRasterText(const std::u16string& text, int emPixels, LcdTextLine* out) {
    const BuiltinFont& font = Font();
    // The line at the font's own size, then boxed down (or up) to the asked one.
    int units = 0;
    for (char16_t c : text)
        units += font.Advance(c);
    // An empty text still gets one column, so the buffers below are never zero wide.
    const int nativeW = std::max(units, 1);
    const int nativeH = static_cast<int>(font.lineHeight);
    std::vector<uint8_t> native(static_cast<size_t>(nativeW) * nativeH, 0);
    int pen = 0;
    for (char16_t c : text) {
        if (const Glyph* glyph = font.Find(c))
            for (int gy = 0; gy < glyph->height; ++gy)
                for (int gx = 0; gx < glyph->width; ++gx) {
                    // Ink starts one column after the pen. A glyph 7 wide at pen 0 covers columns
                    // 1 to 7 and advances 8, so the next ink starts at 9 with one blank column
                    // between.
                    const int tx = pen + 1 + gx;
                    const int ty = glyph->top + gy;
                    // Ink that would fall past the right edge or below the line cell is dropped.
                    if (tx < nativeW && ty < nativeH)
                        native[static_cast<size_t>(ty) * nativeW + tx] =
                            glyph->coverage[static_cast<size_t>(gy) * glyph->width + gx];
                }
        pen += font.Advance(c);
    }
    const double scale = static_cast<double>(emPixels) / font.em;
    out->width = std::max(1, static_cast<int>(std::ceil(nativeW * scale)));
    out->height = LcdFontLineHeight(emPixels);
    out->coverage.assign(static_cast<size_t>(out->width) * out->height, 0);
    for (int y = 0; y < out->height; ++y)
        for (int x = 0; x < out->width; ++x) {
            // Each output pixel covers a box of native cells. At scale 11/18, pixel 1 covers
            // columns 1 and 2. When enlarging, the box could be empty, so it is widened to at
            // least one cell.
            const int x0 = static_cast<int>(x / scale), x1 = std::max(x0 + 1, static_cast<int>((x + 1) / scale));
            const int y0 = static_cast<int>(y / scale), y1 = std::max(y0 + 1, static_cast<int>((y + 1) / scale));
            unsigned sum = 0, count = 0;
            // Only cells inside the native line are counted, so a box hanging over the edge
            // averages what it has, and one wholly outside gets 0.
            for (int sy = y0; sy < std::min(y1, nativeH); ++sy)
                for (int sx = x0; sx < std::min(x1, nativeW); ++sx, ++count)
                    sum += native[static_cast<size_t>(sy) * nativeW + sx];
            // The average is raised by half to strengthen thin strokes: 400 over 4 cells averages
            // 100 and becomes 150. The cap has to come before the cast, or an average of 200 would
            // become 300 and wrap.
            out->coverage[static_cast<size_t>(y) * out->width + x] =
                static_cast<uint8_t>(count ? std::min(255u, sum * 3 / (count * 2)) : 0);
        }
}

}  // namespace Device
