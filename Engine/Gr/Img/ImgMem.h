#pragma once
// Image memory: one heap block per image holding all its mip levels behind a
// table of level pointers (level slots).
//
// 2D block: `levelSlots` native pointers (max(12, levels + 5), rounded up so
// that the table's bytes are a multiple of 16), slot i pointing at level i
// (0 the largest), the slots from `levels` on null; then the levels smallest
// first, each at a multiple of 16 bytes. Adding larger levels or dropping the
// largest ones keeps every other level at its offset, so streaming a level in
// or out is often a resize in place.
//
// Cube block: a header of six face pointers (rounded up to 16 bytes), then
// six 2D blocks of one layout. Volume block: one pointer per slice (rounded
// up to 16 bytes), then one 2D block per slice.
//
// A `levels` argument of 0 means the full chain; larger requests are cut to
// it. Sizes are in bytes, dims in pixels.

#include <cstddef>
#include <cstdint>

#include "Core/Basics/MathTypes.h"

// The longest chain of any accepted image: 65535 pixels of 1 x 1 blocks.
constexpr unsigned IMG_MAX_LEVELS = 17;
constexpr unsigned IMG_MEM_ALIGNMENT = 16;
// Accepted sides run up to this.
constexpr uint32_t IMG_MAX_SIDE = 65535;

struct ImgDims3 {
    uint32_t x, y, z;
};

// A 2D image block: its level slots.
using ImgBits = uint8_t**;

// --- Level arithmetic -----------------------------------------------------

unsigned ImgCalcLevelCount(Coord2u blockSize, Coord2u dims);
unsigned ImgCalcFormatLevelCount(uint32_t format, Coord2u dims);
uint64_t ImgCalcLevelSize(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level);
uint64_t ImgCalcFormatLevelSize(uint32_t format, Coord2u dims, unsigned level);
// Bytes between two rows of blocks of the level.
uint32_t ImgCalcPitch(uint32_t format, uint32_t width, unsigned level);
void ImgCalcPitches(uint32_t format, uint32_t width, unsigned levels, uint32_t* pitchesOut);
// The sum of the level sizes of a chain (0: the full one), in 64 bits.
uint64_t ImgCalcChainSize(uint32_t format, Coord2u dims, unsigned levels);

// --- Layout ---------------------------------------------------------------

// The 2D layout: *levelSlots (in: at least levels + 1) is rounded up with the
// table; the total and the table's bytes come out.
void ImgMemCalcLayout(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels, unsigned* levelSlots,
                      size_t* totalBytes, size_t* headerBytes, unsigned alignment);
void ImgMemSetLevelSlots(ImgBits block, unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                         unsigned levelSlots, size_t headerBytes, unsigned alignment);

// --- Allocation -----------------------------------------------------------

ImgBits ImgMemAlloc(uint32_t format, Coord2u dims, unsigned levels, int category);
ImgBits ImgMemAllocEx(uint32_t format, Coord2u dims, unsigned levels, int category, uint8_t tag, bool zeroFill);
ImgBits ImgMemAllocBits(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels, int category,
                        uint8_t tag, bool zeroFill);
// Six faces; not for paletted formats.
ImgBits* ImgMemAllocCube(uint32_t format, Coord2u dims, unsigned levels, int category);
ImgBits* ImgMemAllocCube(uint32_t format, Coord2u dims, unsigned levels);
// dims.z slices; neither paletted nor compressed formats.
ImgBits* ImgMemAllocVolume(uint32_t format, ImgDims3 dims, unsigned levels, int category);
// The block with the new level count; dims are the new level 0's. The same
// block when it could be resized in place, else a new one (the old pointer is
// then invalid). Not for paletted formats.
ImgBits ImgMemSetLevels(ImgBits block, uint32_t format, Coord2u dims, unsigned levels);
// Whether the memory is a 2D block of exactly this layout; with allowSlack
// the block may be any amount larger than the layout, else at most 4096
// bytes larger.
bool ImgMemIsValid(const void* block, uint32_t format, Coord2u dims, unsigned levels, bool allowSlack);
bool ImgMemIsValidCube(const void* block, uint32_t format, Coord2u dims, unsigned levels);
// Any of the three kinds; null does nothing.
void ImgMemFree(void* block);

// Leading non-null level slots.
unsigned ImgMemCountLevels(const ImgBits block);
// The block's total bytes of its 2D layout, for tests and statistics.
size_t ImgMemGetLayoutBytes(uint32_t format, Coord2u dims, unsigned levels);
