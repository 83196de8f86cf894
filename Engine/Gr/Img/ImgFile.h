#pragma once
// The common image files: BMP, DCX, GIF, JPEG, PCX, PNG, PSD, TIFF and TGA
// are read, and those with raw, TTEX and DDS written.
//
// Readers work on a whole file in memory as a pair (ImgFileReader in
// ImgDecode.h): recognise checks the file completely enough to report its
// format, dims and levels (1; DCX one per page), and decode fills the
// caller's image of that format (tight rows, level 0 first, top row first).
// Every size, count and offset in a file is checked against the bytes that
// are there and the image library's limits; a damaged or hostile file is
// not recognised or fails to decode (a logged data check), never more. The
// decoding front tries the recognisers in the order BMP, DCX, GIF, JPEG,
// PCX, PNG, PSD, TIFF, TGA.
//
// Writers append a whole file to `out` and answer false, writing nothing,
// for a format, level count or platform they do not take.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Gr/Img/ImgDecode.h"

#define IMG_FILE_READER(Name)                                                                                    \
    bool Img##Name##Recognise(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width,            \
                              uint32_t* height, uint32_t* levels);                                              \
    bool Img##Name##Decode(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height, \
                           uint32_t levels, uint32_t platform, uint8_t* const* levelBits)
#define IMG_FILE_WRITER(Name)                                                                                  \
    bool Img##Name(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,             \
                   unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags)

// BMP: 8-bit paletted and RLE8 files and 24- and 32-bit files give RGB 888,
// 16-bit files RGB 555, bit-field files the format of their masks (of the
// file's bit count). Rows bottom-up, or top-down for a negative height.
IMG_FILE_READER(Bmp);
// XRGB 8888, RGB 888, RGB 565, RGB 555, RG 1616, RG 1616F, RG 3232F, P 8
// (with a palette of zeros). The RLE form codes 8-bit formats with RLE8
// when that is smaller.
IMG_FILE_WRITER(BmpWrite);
IMG_FILE_WRITER(BmpWriteRle);

// DCX: up to 1024 PCX pages forming a mipmap chain, one level per page.
IMG_FILE_READER(Dcx);
IMG_FILE_WRITER(DcxWrite);

// GIF: the first image as RGB 888, interlaced rows put in their places.
IMG_FILE_READER(Gif);
// RGB 888 as one 8-bit LZW image over a fixed 3-3-2 colour table.
IMG_FILE_WRITER(GifWrite);

// JPEG: 8-bit baseline, extended and progressive frames (Huffman or
// arithmetic) of 1 (L 8) or 3 (XRGB 8888, alpha 255) components.
IMG_FILE_READER(Jpeg);
// XRGB 8888 and RGB 888 at quality 95.
IMG_FILE_WRITER(JpegWrite);

// PCX: 8-bit RGB (3 planes) and greyscale (1 plane, palette type 2).
IMG_FILE_READER(Pcx);
IMG_FILE_WRITER(PcxWrite);  // RGB 888, L 8

// PNG: 8-bit RGB (RGB 888) and RGBA (ARGB 8888) files.
IMG_FILE_READER(Png);
// ARGB 8888 as RGBA; XRGB 8888 and RGB 888 as RGB.
IMG_FILE_WRITER(PngWrite);

// PSD: flat 8-bit greyscale (L 8) and RGB (RGB 888; ARGB 8888 with an alpha
// channel) images, raw or run-length.
IMG_FILE_READER(Psd);
IMG_FILE_WRITER(PsdWrite);  // ARGB 8888, RGB 888, L 8

// TIFF: little-endian, uncompressed single-channel 32-bit float (R 32F).
IMG_FILE_READER(Tiff);
IMG_FILE_WRITER(TiffWrite);  // R 32F

// TGA: L 8, A 8, ARGB 1555, RGB 555, RGB 888, ARGB 8888, raw or run-length.
IMG_FILE_READER(Tga);
IMG_FILE_WRITER(TgaWrite);  // the same formats

// Raw: a level's bytes as they are; any format without a palette.
IMG_FILE_WRITER(RawWrite);

#undef IMG_FILE_READER
#undef IMG_FILE_WRITER

using ImgFileWriteProc = bool (*)(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                                  unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags);

struct ImgFileWriter {
    const char* extension;  // lower case, without the dot
    ImgFileWriteProc write;
    bool (*accepts)(uint32_t format);  // the formats the writer takes
};

// The writer of a file name's extension ("png", "Png"); null when none.
const ImgFileWriter* ImgFileFindWriter(const char* extension);

// The common readers in the order the decoding front tries them.
const ImgFileReader* ImgFileGetReaders(unsigned* count);

// Hands the readers to the decoding front; called by ImgStartup.
void ImgFileStartup();
