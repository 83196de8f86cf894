#pragma once
// The DXT block codec: 4 x 4 texels in 8-byte half-blocks.
//
// Colour half: colour 0 and colour 1 (RGB 565, little-endian), then a 32-bit
// index word, 2 bits per texel, texel 0 lowest. Four opaque entries when
// colour 0 > colour 1, else three plus a transparent fourth.
// Explicit-alpha half: 4 bits per texel, texel 0 in the low nibble of byte 0.
// Interpolated-alpha half: alpha 0, alpha 1, then 3-bit indices in a 48-bit
// little-endian field; eight entries when alpha 0 > alpha 1, else six plus 0
// and 255.
//
// Texels are ARGB 8888 words (alpha in bits 24-31, blue in 0-7), 16 in row
// order. The codec works on one block at a time, allocates nothing and is
// safe on any thread.

#include <cstdint>

// The alpha side of a block.
enum ImgDxtAlphaEnc : unsigned {
    IMG_DXT_ALPHA_NONE = 0,      // DXT1, all opaque
    IMG_DXT_ALPHA_1BIT = 1,      // DXT1: alpha below 128 is transparent
    IMG_DXT_ALPHA_EXPLICIT = 2,  // DXT2, DXT3
    IMG_DXT_ALPHA_INTERP = 3,    // DXT4, DXT5, DXTA, DXTL, DXTN, 3DC
};

// The colour side of a block.
enum ImgDxtColorMode : unsigned {
    IMG_DXT_COLOR_PLAIN = 0,
    IMG_DXT_COLOR_PREMULTIPLIED = 1,  // DXT2, DXT4
    IMG_DXT_COLOR_BRIGHTNESS = 2,     // DXTL: max(R, G, B) in the alpha half
    IMG_DXT_COLOR_NONE = 3,           // alpha half only
};

constexpr unsigned DXT_TEXELS = 16;
constexpr unsigned DXT_HALF_BYTES = 8;

// Encodes 16 texels; the alpha half (if any) first, then the colour half.
// Returns the 32-bit words written: 2 for 8-byte results, 4 for 16.
unsigned ImgDxtEncodeBlock(void* blockOut, const uint32_t* texels, unsigned alphaEnc, unsigned colorMode);
// Decodes a block to 16 texels; alphaEnc 1 reads a colour half at offset 0,
// 2 and 3 an alpha half at 0 and a colour half at 8 (colour mode 3: none).
void ImgDxtDecodeBlock(uint32_t* texelsOut, const void* block, unsigned alphaEnc, unsigned colorMode);

// The quality colour encoder over the texels whose alpha reaches the
// threshold (0: all); with fewer than 16 of them the block is three-colour.
void ImgDxtEncodeColorBlock(void* halfOut, const uint32_t* texels, unsigned threshold = 0);
// The principal-axis colour encoder: opaque, four-colour.
void ImgDxtEncodeColorBlockFast(void* halfOut, const uint32_t* texels);
// A colour half whose texels all decode as close as the format allows to the
// colour; dxt1 allows three-colour mode.
void ImgDxtEncodeSolidColorBlock(void* halfOut, uint32_t argb, bool dxt1);
// An interpolated half of the texels' alpha bytes.
void ImgDxtEncodeAlphaBlock(void* halfOut, const uint32_t* texels);
// An interpolated half of 16 plain alpha values.
void ImgDxtEncodeAlphaValues(void* halfOut, const uint8_t* alphas);
// An explicit half: each alpha a becomes (a * 15 + 128) / 255.
void ImgDxtEncodeExplicitAlpha(void* halfOut, const uint32_t* texels);
// {alpha, alpha, indices 0}; alpha at most 0xff.
void ImgDxtSetSolidAlphaBlock(void* halfOut, unsigned alpha);

// Palettes. Colour entries are opaque ARGB words; in three-colour mode entry
// 3 is transparent black in DXT1 and the mean colour with alpha 0 in a colour
// half beside an alpha half (dxt1 false).
void ImgDxtDecodeColorPalette(uint32_t* paletteOut, uint16_t color0, uint16_t color1, bool dxt1 = true);
void ImgDxtDecodeAlphaPalette(uint8_t* paletteOut, uint8_t alpha0, uint8_t alpha1);
// The 16 values of an interpolated or explicit alpha half.
void ImgDxtDecodeAlphaValues(uint8_t* alphasOut, const void* half);
void ImgDxtDecodeExplicitAlphaValues(uint8_t* alphasOut, const void* half);

// Whether an interpolated half decodes to 255 (Full) or 0 (Zero) in every
// texel, told from its encoding alone: full when alpha 0 is 255 with every
// index 0, or alpha 0 <= alpha 1 with every index 7, or both are 255 and no
// index is 6; zero when alpha 0 is 0 with every index 0, or alpha 1 is 0
// with every index 1, or alpha 0 <= alpha 1 with every index 6, or both are 0
// and no index is 7.
bool ImgDxtAlphaHalfIsFull(const uint8_t* half);
bool ImgDxtAlphaHalfIsZero(const uint8_t* half);

// Colour helpers shared with the blits.
inline uint32_t ImgDxtExpand565(uint16_t c);
// The colour with R, G, B divided by its alpha, rounded, at most 255; alpha 0
// returns it unchanged.
uint32_t ImgColorUnpremultiply(uint32_t argb);

#include "Engine/Gr/Img/Dxt/ImgDxtInline.h"
