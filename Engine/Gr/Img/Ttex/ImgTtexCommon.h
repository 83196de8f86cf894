#pragma once
// What the TTEX reader and writer share: kind and format codes, the level
// flags and which formats each run pass serves, and the block composition.
//
// File: signature (a kind code whose first byte carries the flag bits 1 and
// 2), format code, 16-bit width and height, then one record per level:
// byte count (these 8 head bytes included), level flags, payload. All
// little-endian; big-endian targets swap every head word.

#include <cstdint>

constexpr uint32_t TTEX_SIGNATURE_FLAGS = 0x6;
constexpr uint32_t SIGNATURE_FLAG_NO_AUTO_DOWNSIZE = 2;
constexpr uint32_t SIGNATURE_FLAG_HAND_AUTHORED_MIPS = 4;

enum TtexLevelFlags : uint32_t {
    TTEX_LEVEL_TRANSPARENT = 0x01,      // pass 1
    TTEX_LEVEL_ALPHA4 = 0x02,           // pass 2
    TTEX_LEVEL_ALPHA8 = 0x04,           // pass 3
    TTEX_LEVEL_COLOR = 0x08,            // pass 4
    TTEX_LEVEL_TERRAIN_BORDERS = 0x10,
    TTEX_LEVEL_COMMON_BLOCKS = 0x200,
};

// Border blocks of a 256 x 256 terrain level: x or y mod 32 in 0, 1, 30, 31.
constexpr uint32_t TERRAIN_BORDERS = 0xc0000003;
constexpr uint32_t RLE_COMMON_MASK = 0x30;

// The kind codes as read, their flag bits cleared, with the flags word the
// reader reports.
struct TtexKind {
    uint32_t code;
    uint32_t flags;
};
extern const TtexKind g_ttexKinds[6];

// The format of a format code, or GR_FORMATS; and back (0 for none).
uint32_t TtexFormatFromCode(uint32_t code);
uint32_t TtexCodeFromFormat(uint32_t format);

// Block composition of a block format.
struct TtexBlockLayout {
    unsigned bytes;         // 8 or 16
    bool alphaHalf;         // an alpha (or brightness) half at offset 0
    bool colorHalf;         // a colour half at colorOffset
    unsigned colorOffset;
};
TtexBlockLayout TtexGetBlockLayout(uint32_t format);
// Whether the run pass of this level flag applies to the format.
bool TtexPassApplies(uint32_t flag, uint32_t format);
// Whether the terrain border coding applies to a level.
bool TtexTerrainApplies(uint32_t levelFlags, uint32_t format, uint32_t width, uint32_t height);
bool TtexIsBorderBlock(uint32_t x, uint32_t y);
// A DXT3 block mirrored horizontally and/or vertically.
void TtexMirrorDxt3(uint8_t* dest, const uint8_t* source, bool horizontal, bool vertical);
// Bytes of the unit an uncompressed pixel is swapped in for big-endian
// targets (1: not swapped).
unsigned TtexSwapUnit(uint32_t format);
