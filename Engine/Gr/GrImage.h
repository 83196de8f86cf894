#pragma once
// Images in memory for the graphics resources: a thin layer over the image
// library that charges "Gr Img", answers level counts and sizes, converts,
// copies, flips and adjusts pixels, fills missing mip levels and decodes,
// encodes and saves image files.
//
// An image is the library's image memory: one pointer per level, then the
// levels ("bits", ImgBits). A level count of 0 means the full chain; larger
// counts are cut to it. Paletted formats are refused (assertion) wherever
// pixels are converted, adjusted, encoded or decoded.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgMem.h"

// "Uncategorized" (and -1) become "Gr Img".
ImgBits GrImageAlloc(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag);
ImgBits GrImageAllocEx(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag, bool zeroFill);
ImgBits* GrImageAllocCube(uint32_t format, Coord2u dims, unsigned levels);
// Any kind of image memory; null does nothing.
void GrImageFree(void* bits);
unsigned GrImageCalcLevels(uint32_t format, Coord2u dims);
uint64_t GrImageCalcSize(uint32_t format, Coord2u dims, unsigned levels);
// Converts min(levels, the destination format's chain) levels.
void GrImageBlt(ImgBits dest, uint32_t destFormat, const uint8_t* const* source, uint32_t sourceFormat, Coord2u dims,
                unsigned levels, uint32_t bltFlags);
// Copies a rectangle (end exclusive) of a one-byte-per-pixel image into
// another; both rectangles are clipped to their images and the smaller
// extent of the two is copied.
void GrImageCopyBytes(ImgBits dest, Coord2u destDims, const ImgRect& destRect, const uint8_t* const* source,
                      Coord2u sourceDims, const ImgRect& sourceRect);
// Flag 1 horizontally, 2 vertically.
void GrImageFlip(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, uint32_t flags);
void GrImageAdjustColors(ImgBits bits, uint32_t format, Coord2u dims, unsigned levels, float brightness,
                         float contrast, float hue, float saturation, float lightness);
// Fills levels [levelsPresent, min(levelsWanted, chain)) from the level above.
void GrImageGenerateMips(ImgBits bits, uint32_t format, Coord2u dims, unsigned levelsPresent, unsigned levelsWanted);
// The block without its top `drop` levels: level j then holds what level
// j + drop held, and `reduced` is the new level 0's size. Every level the
// reduced image's chain has room for is kept. The same block when it could be
// cut in place, else a new one (the old pointer is then invalid).
ImgBits GrImageDropTopLevels(ImgBits bits, uint32_t format, Coord2u reduced, unsigned drop);

// A normal map from an L 8 height map (kind: the destination format, ARGB or
// XRGB 8888), every level.
void GrImageNormalMap(const uint8_t* const* source, ImgBits dest, uint32_t sourceFormat, uint32_t kind, Coord2u dims,
                      unsigned levels, float scale);

// Decode options.
constexpr uint32_t GR_IMAGE_DECODE_LIMIT_LEVELS = 0x1;  // one level, two with DROP_TOP
constexpr uint32_t GR_IMAGE_DECODE_COMPLETE_MIPS = 0x2;
constexpr uint32_t GR_IMAGE_DECODE_DROP_TOP = 0x4;
constexpr uint32_t GR_IMAGE_DECODE_INTO_CALLER = 0x8;
constexpr uint32_t GR_IMAGE_DECODE_ZERO_FILL = 0x10;

struct GrImageDecodeArgs {
    ImgBits* bits;  // null: header only
    uint32_t format;
    Coord2u dims;
    unsigned levels;
    int category;
    uint32_t extra;
    uint32_t options;
};
// A whole 2D image file in memory. On failure nothing stays allocated
// ("EOF while trying to read an image." or "Image is corrupt: %s." logged).
bool GrImageDecode(uint32_t size, const void* data, GrImageDecodeArgs* args);
// Cube (six faces) and volume images; a file of another kind fails quietly.
bool GrImageDecodeCube(uint32_t size, const void* data, ImgBits** bits, uint32_t* format, Coord2u* dims,
                       unsigned* levels, int category);
bool GrImageDecodeVolume(uint32_t size, const void* data, ImgBits** bits, uint32_t* format, ImgDims3* dims,
                         unsigned* levels, int category);
// Reads a whole file through the file layer and decodes it as a cube image
// in "Gr Img"; false when the file cannot be read or is no cube.
bool GrImageLoadCube(const char16_t* path, ImgBits** bits, uint32_t* format, Coord2u* dims, unsigned* levels);
// Encodes by the name's extension ("ttex", "png", "dds", ...); false for an
// extension without a writer or a format the writer refuses.
bool GrImageEncode(TArray<uint8_t>* fileData, const char16_t* name, const uint8_t* const* bits, uint32_t format,
                   Coord2u dims, unsigned levels, uint32_t option1, uint32_t option2);
// Encodes and writes the file; true when the file could be written.
bool GrImageSave(const char16_t* name, const uint8_t* const* bits, uint32_t format, Coord2u dims, unsigned levels,
                 uint32_t option1, uint32_t option2);
bool GrImageCheckFormatPair(uint32_t a, uint32_t b);
