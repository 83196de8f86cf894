#pragma once
// The debug font of the device's statistics and overlays: a set of
// characters drawn once, white on black, into a small texture whose alpha
// is the glyph coverage, with one texture rectangle per character. The
// characters are rasterised with FreeType from the fontconfig match of the
// face, at the pixel height the face's point size has at scale x 96 dpi.

#include <cstdint>

#include "Engine/Gr/Img/ImgMem.h"

class GrTexture;

constexpr uint32_t GR_DEBUG_FONT_BOLD = 0x1;
constexpr uint32_t GR_DEBUG_FONT_ITALIC = 0x2;
// Texture flags and allocation tag of the debug font's texture.
constexpr uint32_t GR_DEBUG_FONT_TEXTURE_FLAGS = 0x420;
constexpr uint8_t GR_DEBUG_FONT_ALLOC_TAG = 1;

struct GrDebugFontRect {
    float left, top, right, bottom;  // texture coordinates
};

// Lays the characters out and draws them into a new one-level ARGB 4444
// image of width x height (white, alpha = coverage >> 4, fully transparent
// below coverage 16); fills one rectangle per character and the padding in
// pixels. The caller frees the image (ImgMemFree).
ImgBits GrDebugFontRasterise(const char16_t* face, int32_t pointSize, uint32_t style, float scale,
                             uint32_t width, uint32_t height, uint32_t count, const uint16_t* chars,
                             GrDebugFontRect* rects, uint32_t* padding);

// The ARGB 4444 texel of a coverage value: white with alpha coverage >> 4,
// 0 below 16.
uint16_t GrDebugFontTexel(uint8_t coverage);

// Makes a 2D texture from image memory: format, width, height, level count,
// texture flags, allocation tag; the texture takes the memory. Installed by
// the module that creates 2D textures from bits.
using GrTexFromBitsFn = GrTexture* (*)(ImgBits bits, uint32_t format, uint32_t width, uint32_t height,
                                       uint32_t levels, uint32_t flags, uint8_t tag);
void GrDebugFontSetTextureMaker(GrTexFromBitsFn maker);

// GrDebugFontRasterise, then the texture of the image with one reference.
GrTexture* GrDebugFontCreate(const char16_t* face, int32_t pointSize, uint32_t style, float scale,
                             uint32_t width, uint32_t height, uint32_t count, const uint16_t* chars,
                             GrDebugFontRect* rects, uint32_t* padding);

// Draws count lines of text into an 8-bit coverage buffer of width x
// height (zero-filled by the caller), line i with its cell top at row
// lineHeight x i, the face sized so that a line fits lineHeight rows;
// nothing lands outside the buffer. False, with the buffer untouched, when
// the face cannot be loaded.
bool GrDebugFontDrawLines(const char16_t* face, uint32_t lineHeight, uint32_t count, const char16_t* const* lines,
                          uint32_t width, uint32_t height, uint8_t* coverage);
