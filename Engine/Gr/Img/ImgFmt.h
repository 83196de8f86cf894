#pragma once
// The image library's pixel formats: one table of 33 formats with their class
// bits, bit counts, alpha bits, channel masks and display names, the shared
// channel tables (precision, 4-bit alpha blend and expand) and a converter of
// one packed pixel between two packed formats.
//
// A packed pixel is one little-endian word of the format's bit count, its
// channels from bit 0 upward in the order B, G, R, A. Every query asserts a
// format in 0 to GR_FORMATS - 1; all are pure and thread-safe.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

enum GrFormat : uint32_t {
    GR_FORMAT_ARGB_32323232F = 0,
    GR_FORMAT_ARGB_16161616F = 1,
    GR_FORMAT_ARGB_2101010 = 2,
    GR_FORMAT_ARGB_8888 = 3,
    GR_FORMAT_XRGB_8888 = 4,
    GR_FORMAT_ARGB_4444 = 5,
    GR_FORMAT_ARGB_1555 = 6,
    GR_FORMAT_RGB_888 = 7,
    GR_FORMAT_RGB_565 = 8,
    GR_FORMAT_RGB_555 = 9,
    GR_FORMAT_RG_1616 = 10,
    GR_FORMAT_RG_1616F = 11,
    GR_FORMAT_RG_3232F = 12,
    GR_FORMAT_R_16F = 13,
    GR_FORMAT_R_32F = 14,
    GR_FORMAT_AL_88 = 15,
    GR_FORMAT_AL_44 = 16,
    GR_FORMAT_AL_8 = 17,  // one byte that is both luminance and alpha
    GR_FORMAT_L_8 = 18,
    GR_FORMAT_A_8 = 19,
    GR_FORMAT_P_8 = 20,
    GR_FORMAT_VU_88 = 21,
    GR_FORMAT_DXT1 = 22,
    GR_FORMAT_DXT2 = 23,
    GR_FORMAT_DXT3 = 24,
    GR_FORMAT_DXT4 = 25,
    GR_FORMAT_DXT5 = 26,
    GR_FORMAT_DXTA = 27,
    GR_FORMAT_DXTL = 28,
    GR_FORMAT_DXTN = 29,
    GR_FORMAT_3DC = 30,
    GR_FORMAT_D24 = 31,
    GR_FORMAT_SHADOWMAP = 32,
    // The count; also "no format" or "the format of the file".
    GR_FORMATS = 33,
};

// Class bits.
enum ImgFmtClass : uint32_t {
    IMG_FMT_COMPRESSED = 0x1,         // 4 x 4 blocks
    IMG_FMT_PACKED_COLOR = 0x2,       // one word of packed channels
    IMG_FMT_PACKED_LUMINANCE = 0x4,   // packed, colour is one luminance channel
    IMG_FMT_PALETTED = 0x8,
    IMG_FMT_COLOR = 0x10,
    IMG_FMT_ALPHA = 0x20,
    IMG_FMT_ALPHA_1BIT = 0x40,
    IMG_FMT_ALPHA_MULTIBIT = 0x80,
    IMG_FMT_LUMINANCE = 0x100,
    IMG_FMT_NORMAL_MAP = 0x200,
    IMG_FMT_SIGNED = 0x400,
};

constexpr unsigned DXT_BLOCK_CX = 4;
constexpr unsigned DXT_BLOCK_CY = 4;

// Channel masks in the order B, G, R, A.
struct ImgFmtMasks {
    uint32_t b, g, r, a;
};

uint32_t ImgFmtClassify(uint32_t format);
// Bits per pixel; for block formats per pixel of a block.
unsigned ImgFmtGetBitCount(uint32_t format);
unsigned ImgFmtGetAlphaBitCount(uint32_t format);
// (4, 4) for block formats, else (1, 1).
Coord2u ImgFmtGetBlockSize(uint32_t format);
// Bytes of one block (one pixel for the 1 x 1 formats, rounded down).
unsigned ImgFmtGetBlockBytes(uint32_t format);
// All zero for the formats without widths and for those above 32 bits.
ImgFmtMasks ImgFmtGetMasks(uint32_t format);
// The first format of the table, of 32 bits or less, that is packed
// luminance (luminance true) or packed colour (false) and has exactly these
// masks; GR_FORMATS when none has (always for four zero masks).
uint32_t ImgFmtFindByMasks(const ImgFmtMasks& masks, bool luminance);
const char16_t* ImgFmtGetName(uint32_t format);
// One packed pixel re-expressed in another packed format, through 8-bit
// channels; channel widths 0, 1, 4, 5, 6 and 8 only. Both formats must be
// packed colour or packed luminance.
uint32_t ImgFmtConvertPixel(uint32_t destFormat, uint32_t sourceFormat, uint32_t value);
