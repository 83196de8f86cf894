/*
 * Translates between format codes and formats, and answers what a block format is made of, which
 * run passes suit it and how its pixels are swapped. The lookups scan one constant table in either
 * direction. TtexPassApplies builds on TtexGetBlockLayout, which in turn relies on the format's
 * class flags. The terrain helpers decide whether border coding applies, pick out border blocks
 * and mirror a block. Nothing here keeps changing state, so the functions can be called in any
 * order.
 */
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"

#include <cstring>

#include "Engine/Gr/Img/ImgFmt.h"

namespace {

// Puts the first character in the lowest byte, so a little-endian file shows the letters in
// reading order. The numeric UC codes in the table have U in the highest byte and appear reversed.
constexpr uint32_t Fourcc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// The mask touches just the first letter, turning 0x54 into 0x50. The kinds differ in their third
// or fourth letter and so stay distinct.
constexpr uint32_t Kind(char a, char b, char c, char d) { return Fourcc(a, b, c, d) & ~TTEX_SIGNATURE_FLAGS; }

// Each code and each format occurs once in the table, so a lookup one way and back returns the
// starting value.
struct TtexFormatCode {
    uint32_t code;
    uint32_t format;
};

// "UC" and two digits as a multi-character constant; the codes from 0x3131
// name the format one above their digits, 0x3137 none.
constexpr TtexFormatCode s_codes[] = {
    {0x55433031, GR_FORMAT_ARGB_16161616F}, {0x55433032, GR_FORMAT_ARGB_2101010}, {0x55433033, GR_FORMAT_ARGB_8888},
    {0x55433034, GR_FORMAT_XRGB_8888},      {0x55433035, GR_FORMAT_ARGB_4444},    {0x55433036, GR_FORMAT_ARGB_1555},
    {0x55433037, GR_FORMAT_RGB_888},        {0x55433038, GR_FORMAT_RGB_565},      {0x55433039, GR_FORMAT_RGB_555},
    {0x55433130, GR_FORMAT_RG_1616},        {0x55433131, GR_FORMAT_RG_3232F},     {0x55433132, GR_FORMAT_R_16F},
    {0x55433133, GR_FORMAT_R_32F},          {0x55433134, GR_FORMAT_AL_88},        {0x55433135, GR_FORMAT_AL_44},
    {0x55433136, GR_FORMAT_AL_8},           {0x55433138, GR_FORMAT_L_8},          {0x55433139, GR_FORMAT_A_8},
    {0x55433230, GR_FORMAT_P_8},            {0x55433231, GR_FORMAT_VU_88},
    {Fourcc('D', 'X', 'T', '1'), GR_FORMAT_DXT1}, {Fourcc('D', 'X', 'T', '2'), GR_FORMAT_DXT2},
    {Fourcc('D', 'X', 'T', '3'), GR_FORMAT_DXT3}, {Fourcc('D', 'X', 'T', '4'), GR_FORMAT_DXT4},
    {Fourcc('D', 'X', 'T', '5'), GR_FORMAT_DXT5}, {Fourcc('D', 'X', 'T', 'A'), GR_FORMAT_DXTA},
    {Fourcc('D', 'X', 'T', 'L'), GR_FORMAT_DXTL}, {Fourcc('D', 'X', 'T', 'N'), GR_FORMAT_DXTN},
    {Fourcc('3', 'D', 'C', 'X'), GR_FORMAT_3DC},
};

}  // namespace

// The last row is a second code with the same flags as the first; ImgTtexWrite doesn't produce it.
const TtexKind g_ttexKinds[6] = {
    {Kind('T', 'T', 'E', 'X'), 0},    {Kind('T', 'T', 'E', 'C'), 1}, {Kind('T', 'T', 'E', 'P'), 2},
    {Kind('T', 'T', 'E', 'U'), 4},    {Kind('T', 'T', 'E', 'T'), 0x20}, {Kind('T', 'T', 'T', 'X'), 0},
};

uint32_t TtexFormatFromCode(uint32_t code) {
    for (const TtexFormatCode& c : s_codes) {
        if (c.code == code)
            return c.format;
    }
    return GR_FORMATS;
}

// 0 can mean no code because no table entry uses it.
uint32_t TtexCodeFromFormat(uint32_t format) {
    for (const TtexFormatCode& c : s_codes) {
        if (c.format == format)
            return c.code;
    }
    return 0;
}

TtexBlockLayout TtexGetBlockLayout(uint32_t format) {
    const uint32_t flags = ImgFmtClassify(format);
    TtexBlockLayout layout;
    layout.bytes = ImgFmtGetBlockBytes(format);
    // A normal-map format gets both halves, the second at offset 8. DXTL has a first half whatever
    // its class flags say.
    layout.alphaHalf = (flags & (IMG_FMT_ALPHA_MULTIBIT | IMG_FMT_NORMAL_MAP)) || format == GR_FORMAT_DXTL;
    layout.colorHalf = flags & (IMG_FMT_COLOR | IMG_FMT_NORMAL_MAP);
    layout.colorOffset = layout.alphaHalf ? 8 : 0;
    return layout;
}

// Expects a single flag, not a mask: a combination, like the terrain and common-block flags, falls
// to the default and gives false.
bool TtexPassApplies(uint32_t flag, uint32_t format) {
    const TtexBlockLayout layout = TtexGetBlockLayout(format);
    switch (flag) {
        // Needs a format without an alpha half, where transparency can only come from the colour
        // indices.
        case TTEX_LEVEL_TRANSPARENT: return layout.colorHalf && !layout.alphaHalf;
        case TTEX_LEVEL_ALPHA4: return format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3;
        case TTEX_LEVEL_ALPHA8:
            return format == GR_FORMAT_DXT4 || format == GR_FORMAT_DXT5 || format == GR_FORMAT_DXTA ||
                   format == GR_FORMAT_DXTL;
        case TTEX_LEVEL_COLOR: return layout.colorHalf;
        default: return false;
    }
}

bool TtexTerrainApplies(uint32_t levelFlags, uint32_t format, uint32_t width, uint32_t height) {
    return (levelFlags & TTEX_LEVEL_TERRAIN_BORDERS) && width == 256 && height == 256 &&
           (format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3);
}

// Takes block coordinates. A 256-pixel side has 64 blocks, so the pattern repeats twice: x = 33
// gives 1 and is a border, while x = 34 gives 2 and depends on y.
bool TtexIsBorderBlock(uint32_t x, uint32_t y) {
    return ((TERRAIN_BORDERS >> (x % 32)) & 1) || ((TERRAIN_BORDERS >> (y % 32)) & 1);
}

// Works in a local copy, so dest may be source. The end point colours in bytes 8 to 11 don't
// depend on position and stay as copied.
void TtexMirrorDxt3(uint8_t* dest, const uint8_t* source, bool horizontal, bool vertical) {
    uint8_t block[16];
    std::memcpy(block, source, 16);
    for (unsigned row = 0; row < 4; ++row) {
        const unsigned from = vertical ? 3 - row : row;
        uint16_t alphaRow = static_cast<uint16_t>(source[2 * from] | source[2 * from + 1] << 8);
        uint8_t indexRow = source[12 + from];
        if (horizontal) {
            // Reverses the four 4-bit texels of a row: 0x1234 becomes 0x4321.
            alphaRow = static_cast<uint16_t>((alphaRow & 0xf) << 12 | (alphaRow & 0xf0) << 4 | (alphaRow & 0xf00) >> 4 |
                                             alphaRow >> 12);
            // The same for four 2-bit indices: 0x1b becomes 0xe4.
            indexRow = static_cast<uint8_t>((indexRow & 3) << 6 | (indexRow & 0xc) << 2 | (indexRow & 0x30) >> 2 |
                                            indexRow >> 6);
        }
        block[2 * row] = static_cast<uint8_t>(alphaRow);
        block[2 * row + 1] = static_cast<uint8_t>(alphaRow >> 8);
        block[12 + row] = indexRow;
    }
    std::memcpy(dest, block, 16);
}

// The two float formats are swapped per channel, so they are handled before the rule by pixel
// size.
unsigned TtexSwapUnit(uint32_t format) {
    if (format == GR_FORMAT_ARGB_16161616F)
        return 2;
    if (format == GR_FORMAT_RG_3232F)
        return 4;
    // A pixel of 2 or 4 bytes is swapped whole; a 3-byte pixel gives 1 and keeps its order.
    const unsigned bytes = ImgFmtGetBitCount(format) / 8;
    return bytes == 2 || bytes == 4 ? bytes : 1;
}
