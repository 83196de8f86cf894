#pragma once
// The input reader that the TTEX and DDS readers share, and their entry
// points. Internal to the image library.
//
// Every read either completes and consumes its bytes, or keeps what it has
// in the decoder's reader state and answers false (the caller returns
// IMG_DECODE_NEED_DATA and resumes at the same step on the next call).

#include <cstdint>

#include "Engine/Gr/Img/ImgDecode.h"

// A fixed field of 2 or 4 bytes, little-endian (swapped on big-endian targets).
bool ImgDecodeReadField(ImgDecoder* decoder, unsigned bytes, uint32_t* value);
// Raw bytes into dest, resuming at *done (counts up to count).
bool ImgDecodeReadBytes(ImgDecoder* decoder, uint8_t* dest, uint32_t count, uint32_t* done);
// Bytes dropped, resuming at *done.
bool ImgDecodeSkipBytes(ImgDecoder* decoder, uint32_t count, uint32_t* done);
// n bits (1 to 32), most significant first, from 32-bit little-endian words.
bool ImgDecodeReadBits(ImgDecoder* decoder, unsigned n, uint32_t* value);
// Drops the rest of the current word of the bit stream; a whole further word
// already read goes back to be read as raw bytes.
void ImgDecodeRealign(ImgDecoder* decoder);
// One byte of a byte stream packed by a most-significant-first bit writer.
bool ImgDecodeReadStreamByte(ImgDecoder* decoder, uint8_t* value);
void ImgDecodeDropStreamBytes(ImgDecoder* decoder);
// Puts up to 4 bytes back in front of the input (lowest byte first).
void ImgDecodePushBack(ImgDecoder* decoder, uint32_t word, unsigned bytes);
// Sets message and answers IMG_DECODE_ERROR.
uint32_t ImgDecodeFail(ImgDecoder* decoder, const char* message);
// The detail allocations, in the image library's category.
void* ImgDecodeAlloc(size_t bytes);
void ImgDecodeRelease(void* block);

uint32_t ImgTtexDecode(ImgDecoder* decoder);
void ImgTtexFree(ImgDecoder* decoder);
uint32_t ImgDdsDecode(ImgDecoder* decoder);
void ImgDdsFree(ImgDecoder* decoder);

// Checks the header facts every reader must meet before HEADER: sides of 1
// to 65535, depth of at least 1, at most the decoder's maxPixels (level 0
// times faces or slices) and a chain (times its faces or slices) of at most
// IMG_DECODE_MAX_BYTES. Null when they hold, else the reason.
const char* ImgDecodeCheckSize(const ImgDecoder* decoder, uint32_t format, uint32_t width, uint32_t height,
                               uint32_t depth, uint64_t slices);
// The levels a caller's 2D image block holds.
unsigned ImgDecodeAllocatedLevels(const void* bits);
