#pragma once
// Blits: pixels copied and converted between any two pixel formats over a
// chain of mip levels. Every pair of formats is served by a conversion
// routine from the routine registry, either directly or in two passes
// through GR_FORMAT_ARGB_8888 (a scratch image of the area).
//
// Levels are given as arrays of level pointers (level 0 first) with arrays
// of byte pitches (null or a first entry of 0: the tight pitches of
// ImgCalcPitches). For block formats a pitch is the distance between rows
// of 4 x 4 blocks. Violated preconditions are assertions; the routines never
// read or write outside the area their dims cover.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Gr/Img/ImgMem.h"

enum GrBltFlags : uint32_t {
    GR_BLT_BLEND = 1,                 // the source over the destination by its alpha
    GR_BLT_PRESERVE_DEST_ALPHA = 2,   // only colour is written
    GR_BLT_PRESERVE_DEST_RGB = 4,     // only alpha is written
};

// A blit covers fewer levels than this: the longest accepted chain.
constexpr unsigned MAX_MIP_LEVEL_COUNT = IMG_MAX_LEVELS + 1;

// Converts dims pixels (x columns, y rows); the pointers address the top-left
// pixel or block, the pitches are bytes between rows (of blocks).
using ImgBltProc = void (*)(uint8_t* dest, uint32_t destPitch, const uint8_t* source, uint32_t sourcePitch,
                            Coord2u dims);

// One registry entry: the routine for a destination, a source and a flag set.
struct ImgBltRoutine {
    uint32_t destFormat;
    uint32_t sourceFormat;
    uint32_t flags;
    ImgBltProc blt;
};

// A rectangle, end exclusive.
struct ImgRect {
    uint32_t x0, y0, x1, y1;
};

// Converts whole images, every level; passCount (optional) receives 1 or 2.
void ImgBltImage(uint8_t* const* destBits, uint32_t destFormat, const uint32_t* destPitches,
                 const uint8_t* const* sourceBits, uint32_t sourceFormat, const uint32_t* sourcePitches, Coord2u dims,
                 unsigned levels, uint32_t bltFlags, unsigned* passCount);

// Converts sourceRect of level 0 (and the halved rectangles of the lower
// levels) to destPos, clipped to both images; levels whose rectangle cannot
// be converted directly are rebuilt from the level above by the mip filter.
void ImgBltRect(uint8_t* const* destBits, uint32_t destFormat, Coord2u destPos, Coord2u destDims,
                const uint32_t* destPitches, const uint8_t* const* sourceBits, uint32_t sourceFormat,
                const ImgRect& sourceRect, Coord2u sourceDims, const uint32_t* sourcePitches, unsigned levels,
                uint32_t bltFlags, unsigned* passCount);

// The direct routine, or the two through ARGB 8888 (passTwo null when direct).
void ImgBltFindPasses(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags, bool allowDirect,
                      const ImgBltRoutine** passOne, const ImgBltRoutine** passTwo);
// The registered routine for exactly this key, or null.
const ImgBltRoutine* ImgBltFind(uint32_t destFormat, uint32_t sourceFormat, uint32_t bltFlags);

void ImgBltCheckArgs(Coord2u destPos, Coord2u destDims, const ImgRect& sourceRect, Coord2u sourceDims,
                     unsigned levels);

// Every level of an image into another format (null pitches: tight rows);
// levels below MAX_MIP_LEVEL_COUNT. passCount as for ImgBltImage.
void ImgBltConvertLevels(uint8_t* const* destBits, uint32_t destFormat, const uint32_t* destPitches,
                         const uint8_t* const* sourceBits, uint32_t sourceFormat, const uint32_t* sourcePitches,
                         Coord2u dims, unsigned levels, uint32_t bltFlags, unsigned* passCount);
// After a write into rect (level 0 pixels, whole blocks) of a power-of-two
// image, rebuilds levels 1 to levels - 1 under the rectangle.
void ImgBltRegenerateMips(uint8_t* const* destBits, uint32_t destFormat, Coord2u destDims,
                          const uint32_t* destPitches, const ImgRect& rect, unsigned levels);

// value << shift for shift > 0, else value >> -shift (logical).
inline uint32_t ImgShift(uint32_t value, int shift) {
    return shift > 0 ? value << shift : value >> -shift;
}

// Adds routines at the tail of their keys (the first added for a key wins).
// Start-up only.
void ImgBltRegister(const ImgBltRoutine* routines, unsigned count);
// Entries registered, for tests.
unsigned ImgBltGetRoutineCount();
