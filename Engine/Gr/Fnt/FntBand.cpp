/*
 * Cuts the visible part of a text bitmap into bands and places them in texture pages. FntBandInit
 * turns the world clip into a pixel range, then FntBandSetup sizes the bands and their mip levels;
 * both fill the FntBand that the query functions read. FntBandGetClip steps through the range by
 * index, while FntBandGetPagePos and FntBandGetLayout stack bands downwards in pages.
 */
#include "Engine/Gr/Fnt/FntBand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"

namespace {

// The value must not exceed 2^31, the largest power p can hold.
uint32_t BandPow2AtLeast(uint32_t value) {
    uint32_t p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

uint32_t BandLog2(uint32_t value) {
    uint32_t log = 0;
    while (value > 1) {
        value >>= 1;
        ++log;
    }
    return log;
}

// A band taller than a page would divide to 0; the floor of 1 keeps the modulo in
// FntBandGetPagePos valid.
uint32_t BandsPerPage(const FntBand& band) {
    return std::max<uint32_t>(FONT_MAX_CY / band.m_bandDims[1], 1);
}

}  // namespace

void FntBandInit(FntBand* band, float height, float originX, float originY, const FntRectF& clip,
                 uint32_t bitmapWidth, uint32_t bitmapHeight) {
    band->m_bandDims[0] = band->m_bandDims[1] = 4;
    band->buffer.Free();
    std::memset(band->range, 0, sizeof(band->range));
    const float w = static_cast<float>(bitmapWidth);
    const float h = static_cast<float>(bitmapHeight);
    if (bitmapWidth && bitmapHeight) {
        const float worldWidth = w * height / h;
        if (worldWidth != 0.0f && height != 0.0f) {
            int64_t l = 0, t = 0, r = bitmapWidth, b = bitmapHeight;
            if (clip.minX > originX)
                l = static_cast<int64_t>(std::floor((clip.minX - originX) * w / worldWidth));
            if (clip.maxX < originX + worldWidth)
                r = static_cast<int64_t>(std::ceil(w * std::max(clip.maxX - originX, 0.0f) / worldWidth));
            // Bitmap rows run down while world y runs up, so the lower clip edge limits b.
            // Rounding goes outwards to keep partly visible pixels: with 32 rows, 2 pixels per
            // unit and 3.3 units clipped, floor(6.6) = 6 and b is 26.
            if (clip.minY > originY)
                b = bitmapHeight - static_cast<int64_t>(std::floor((clip.minY - originY) * h / height));
            if (clip.maxY < originY + height)
                t = static_cast<int64_t>(std::floor((originY + height - clip.maxY) * h / height));
            // A clip that misses the text fails this test and leaves range all 0, which
            // FntBandGetClip takes as no bands.
            if (r > l && b > t) {
                band->range[0] = static_cast<uint32_t>(std::max<int64_t>(l, 0));
                band->range[1] = static_cast<uint32_t>(std::max<int64_t>(t, 0));
                band->range[2] = static_cast<uint32_t>(r);
                band->range[3] = static_cast<uint32_t>(b);
            }
        }
    }
    FntBandSetup(band, true);
}

void FntBandSetup(FntBand* band, bool mips) {
    // The spare columns are one on each side of the range. With mips, a 100 x 20 range needs 102 x
    // 21 and becomes 128 x 32 with 8 levels.
    uint32_t width = band->range[2] - band->range[0] + 2;
    uint32_t height = band->range[3] - band->range[1] + 1;
    if (mips) {
        width = std::max<uint32_t>(BandPow2AtLeast(std::min<uint32_t>(width, 256)), 4);
        height = std::max<uint32_t>(BandPow2AtLeast(std::min<uint32_t>(height, 256)), 4);
        band->levelCount = std::max(BandLog2(width), BandLog2(height)) + 1;
    } else {
        width = std::max<uint32_t>(width, 4);
        height = std::max<uint32_t>(height, 4);
        band->levelCount = 1;
    }
    ASSERT(band->levelCount <= FNT_BAND_MAX_LEVELS);
    band->m_bandDims[0] = width;
    band->m_bandDims[1] = height;
    size_t bytes = 0;
    for (uint32_t i = 0; i < band->levelCount; ++i)
        bytes += size_t{std::max(width >> i, 1u)} * std::max(height >> i, 1u);
    band->buffer.SetCount(static_cast<unsigned>(bytes));
    uint8_t* p = band->buffer.Data();
    // The levels point into buffer, so they are set only after SetCount and must be set again
    // after any resize.
    for (uint32_t i = 0; i < FNT_BAND_MAX_LEVELS; ++i) {
        band->levels[i] = i < band->levelCount ? p : nullptr;
        if (i < band->levelCount)
            p += size_t{std::max(width >> i, 1u)} * std::max(height >> i, 1u);
    }
}

bool FntBandGetClip(const FntBand& band, uint32_t index, uint32_t* bandDims, int32_t* clip, int32_t* nextClipLeft) {
    ASSERT(bandDims || clip || nextClipLeft);
    const int64_t bw = band.m_bandDims[0];
    const int64_t l = band.range[0], t = band.range[1], r = band.range[2], b = band.range[3];
    // Bands advance by one column less than their width, so neighbours share a column. For range 0
    // to 300 and width 256, band 0 spans -1 to 255 and band 1 starts at 254.
    const int64_t s = l + int64_t{index} * (bw - 1);
    const int64_t cl = s - 1;
    int64_t cr = s + bw - 1;
    // Nothing visible has no bands, not even the first.
    if (r <= l || cl >= r)
        return false;
    uint32_t width = static_cast<uint32_t>(bw);
    // The last band stops one column past the range: in the same case 254 to 301 is 47 columns, so
    // its width shrinks to 64.
    if (cr > r + 1) {
        cr = r + 1;
        width = std::max<uint32_t>(BandPow2AtLeast(static_cast<uint32_t>(cr - cl)), 4);
    }
    if (bandDims) {
        bandDims[0] = width;
        bandDims[1] = band.m_bandDims[1];
    }
    if (clip) {
        clip[0] = static_cast<int32_t>(cl);
        clip[1] = static_cast<int32_t>(t);
        clip[2] = static_cast<int32_t>(cr);
        clip[3] = static_cast<int32_t>(b);
    }
    if (nextClipLeft)
        *nextClipLeft = static_cast<int32_t>(cr - 1);
    return true;
}

uint32_t FntBandGetCount(const FntBand& band) {
    uint32_t count = 0;
    int32_t next = 0;
    // The value in next is not used; it meets the assertion that at least one output is wanted.
    while (FntBandGetClip(band, count, nullptr, nullptr, &next))
        ++count;
    return count;
}

uint8_t* FntBandClear(FntBand* band, const uint32_t bandDims[2]) {
    ASSERT(bandDims[0] * bandDims[1] <= band->buffer.Count());
    std::memset(band->levels[0], 0, size_t{bandDims[0]} * bandDims[1]);
    return band->levels[0];
}

void FntBandGetPagePos(const FntBand& band, uint32_t index, uint32_t* page, uint32_t pos[2]) {
    const uint32_t perPage = BandsPerPage(band);
    *page = index / perPage;
    pos[0] = 0;
    pos[1] = (index % perPage) * band.m_bandDims[1];
}

void FntBandGetLayout(const FntBand& band, FntBandLayout* layout) {
    const uint32_t bh = band.m_bandDims[1];
    const uint32_t bandsPerPage = FONT_MAX_CY / bh;
    ASSERT(bandsPerPage * band.m_bandDims[1] == FONT_MAX_CY);
    const uint32_t span = band.range[2] - band.range[0];
    const uint32_t n = (span + 254) / 255;
    layout->pageCount = (n + bandsPerPage - 1) / bandsPerPage;
    // Gives a full last page bandsPerPage instead of 0: at 8 per page, 16 bands give 8 and 10
    // bands give 2.
    const uint32_t lastBands = ((bandsPerPage - 1 + n) % bandsPerPage) + 1;
    uint32_t lastWidth = span + 2;
    if (lastWidth > 256)
        lastWidth = span + 2 - 255 * (n - 1);
    uint32_t* last = layout->lastPageSize;
    if (lastBands >= 2) {
        last[0] = FNT_PAGE_SIDE;
        last[1] = std::max<uint32_t>(BandPow2AtLeast(lastBands * bh), 4);
    } else {
        last[0] = std::max<uint32_t>(std::max(BandPow2AtLeast(lastWidth), bh), 4);
        last[1] = std::max<uint32_t>(bh, 4);
    }
    // Keeps the last page at most eight times as wide as high: 256 x 16 grows to 256 x 32.
    while (BandLog2(last[0]) > BandLog2(last[1]) + 3)
        last[1] *= 2;
    const bool single = layout->pageCount <= 1;
    layout->pageSize[0] = single ? last[0] : FNT_PAGE_SIDE;
    layout->pageSize[1] = single ? last[1] : FNT_PAGE_SIDE;
    const uint32_t v = std::min(std::max(BandLog2(last[0]), BandLog2(last[1])) + 1, band.levelCount);
    layout->levels[0] = single ? v : band.levelCount;
    layout->levels[1] = v;
}
