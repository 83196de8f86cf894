#pragma once
// The character ranges of a font's glyph files, one per file slot.

#include <cstdint>

constexpr unsigned FONT_FILE_SLOTS = 13;

struct FontCharRange {
    uint32_t firstChar;
    uint32_t termChar;  // excluded
};
// The character range each file slot covers, in slot order.
inline constexpr FontCharRange FONT_CHAR_RANGES[FONT_FILE_SLOTS] = {
    {0x21, 0x7F},     {0xA1, 0xFF},     {0x100, 0x180},   {0x391, 0x460},   {0x2010, 0x266B},
    {0x3000, 0x3020}, {0x3041, 0x3100}, {0x3105, 0x312A}, {0x3131, 0x318F}, {0xAC00, 0xD7A4},
    {0x4E00, 0x9FA6}, {0xF900, 0xFA6B}, {0xFF01, 0xFFE7},
};
