// Coverage to texels: a converter per (bytes per texel, effects) picks, for
// every coverage byte, a ramp row from the neighbourhood (outline, shadow,
// glow) and the entry from the coverage itself (or its inverse, or its
// thickened value).

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Fnt/FntBand.h"

namespace {

struct ConvSource {
    const uint8_t* pixels;
    uint32_t width, height;

    // Signed coordinates let the rules ask for neighbours beyond the edge, which read as no
    // coverage.
    uint32_t At(int64_t x, int64_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[y * width + x];
    }
    // The window is 2 * radius + 1 pixels a side, so the sum reaches at most 9 * 255 = 2295 for
    // radius 1 and 25 * 255 = 6375 for radius 2.
    uint32_t Sum(uint32_t x, uint32_t y, int radius) const {
        uint32_t sum = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                sum += At(int64_t{x} + dx, int64_t{y} + dy);
        return sum;
    }
};

// Row and entry of the ramp for the pixel at (x, y).
using ConvRule = uint32_t (*)(const ConvSource& src, uint32_t x, uint32_t y);

uint32_t RulePlain(const ConvSource& src, uint32_t x, uint32_t y) {
    return src.At(x, y);
}

// Taking the larger of a pixel and its left neighbour widens strokes by one column to the right.
uint32_t RuleThicken(const ConvSource& src, uint32_t x, uint32_t y) {
    const uint32_t c = src.At(x, y);
    const uint32_t left = x ? src.At(x - 1, y) : 0;
    return left ? std::max(c, left) : c;
}

uint32_t RuleInvert(const ConvSource& src, uint32_t x, uint32_t y) {
    return 255 - src.At(x, y);
}

uint32_t RuleOutline(const ConvSource& src, uint32_t x, uint32_t y) {
    const uint32_t s = src.Sum(x, y, 1);
    // A sum of 100 gives row 100 / 32 + 1 = 4. The cap at 16 keeps the index inside the ramp: 256
    // * 16 + 255 = 4351 is its last entry.
    const uint32_t row = s >= 512 ? 16 : s > 1 ? s / 32 + 1 : 0;
    return 256 * row + src.At(x, y);
}

// Coverage 1 to 255 maps to rows 1 to 16, while 0 stays in the normal row.
uint32_t ShadowRow(uint32_t n) {
    return n ? n / 16 + 1 : 0;
}

// Reads the pixel one column and one row back, so the dark copy falls towards higher x and y.
uint32_t RuleShadow(const ConvSource& src, uint32_t x, uint32_t y) {
    const uint32_t n = x && y ? src.At(x - 1, y - 1) : 0;
    return 256 * ShadowRow(n) + src.At(x, y);
}

// Reads one column and one row ahead, so the dark copy falls towards lower x and y.
uint32_t RuleShadowDown(const ConvSource& src, uint32_t x, uint32_t y) {
    const uint32_t n = x + 1 < src.width && y + 1 < src.height ? src.At(x + 1, y + 1) : 0;
    return 256 * ShadowRow(n) + src.At(x, y);
}

uint32_t RuleGlow(const ConvSource& src, uint32_t x, uint32_t y) {
    const uint32_t s = src.Sum(x, y, 2);
    // A sum of 600 gives row 600 / 192 + 1 = 4; sums below 12 stay in the normal row.
    const uint32_t row = s / 12 >= 256 ? 16 : s / 12 >= 1 ? s / 192 + 1 : 0;
    return 256 * row + src.At(x, y);
}

struct Converter {
    uint32_t bytesPerTexel;
    uint32_t effects;
    ConvRule rule;
};

// FindConverter needs an exact match on effects, so combined flags such as 0x18 find no entry, and
// texels of 1 or 4 bytes have only plain, 0x04 and 0x10.
constexpr Converter CONVERTERS[] = {
    {1, 0x00, RulePlain},  {2, 0x00, RulePlain},   {4, 0x00, RulePlain},      {2, 0x01, RuleThicken},
    {1, 0x04, RuleInvert}, {2, 0x04, RuleInvert},  {4, 0x04, RuleInvert},     {2, 0x08, RuleOutline},
    {1, 0x10, RuleShadow}, {2, 0x10, RuleShadow},  {4, 0x10, RuleShadow},     {2, 0x20, RuleShadowDown},
    {2, 0x40, RuleGlow},
};

const Converter* FindConverter(uint32_t bytesPerTexel, uint32_t effects) {
    for (const Converter& conv : CONVERTERS)
        if (conv.bytesPerTexel == bytesPerTexel && conv.effects == effects)
            return &conv;
    return nullptr;
}

// Writes the low byte first, whatever the byte order of the machine.
void Store(uint8_t* dest, uint32_t bytesPerTexel, uint32_t entry) {
    switch (bytesPerTexel) {
    case 1:
        *dest = static_cast<uint8_t>(entry);
        break;
    case 2:
        dest[0] = static_cast<uint8_t>(entry);
        dest[1] = static_cast<uint8_t>(entry >> 8);
        break;
    default:
        for (int i = 0; i < 4; ++i)
            dest[i] = static_cast<uint8_t>(entry >> (8 * i));
    }
}

}  // namespace

void FontConvert(uint8_t* const* destLevels, uint32_t x, uint32_t y, uint32_t pageWidth,
                 const uint8_t* const* srcLevels, const uint32_t bandDims[2], uint32_t levelCount,
                 uint32_t effects, const uint32_t* ramp, uint32_t bytesPerTexel) {
    const uint32_t destWidth = pageWidth;
    ASSERT(destWidth >= bandDims[0]);
    const Converter* conv = FindConverter(bytesPerTexel, effects & 0x7d);
    if (!conv) {
        LogPrintfA(LOG_ERROR, "FontConvert(): No converter available for effects 0x%x", effects);
        conv = FindConverter(bytesPerTexel, 0);
    }
    ASSERT(conv);
    for (uint32_t i = 0; i < levelCount; ++i) {
        // Position and pitch halve with each level: in a page 256 wide, a band at y = 64 begins at
        // row 16 of level 2, whose pitch is 64.
        const uint32_t pitch = std::max(pageWidth >> i, 1u);
        uint8_t* dest = destLevels[i] + size_t{bytesPerTexel} * ((y >> i) * pitch + (x >> i));
        // The rules see this level's own pixels, so a one-pixel outline at level 2 covers four
        // pixels of level 0.
        const ConvSource src{srcLevels[i], std::max(bandDims[0] >> i, 1u), std::max(bandDims[1] >> i, 1u)};
        for (uint32_t row = 0; row < src.height; ++row) {
            for (uint32_t col = 0; col < src.width; ++col)
                Store(dest + size_t{bytesPerTexel} * col, bytesPerTexel, ramp[conv->rule(src, col, row)]);
            dest += size_t{bytesPerTexel} * pitch;
        }
    }
}
