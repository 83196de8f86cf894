#pragma once
// The mip shrinkers and the DXT mip jobs. Internal to the image library.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct JmGroup;
struct JmJob;

// One level made from the level above. Pitches are never 0 here.
struct ImgShrinkArgs {
    uint8_t* dest;
    uint32_t destPitch;
    Coord2u destDims;
    const uint8_t* source;
    uint32_t sourcePitch;
    Coord2u sourceDims;
};

// A per-format filter: both sides halve, only the width, only the height.
struct ImgMipShrinker {
    uint32_t format;
    void (*shrinkXY)(const ImgShrinkArgs& args);
    void (*shrinkX)(const ImgShrinkArgs& args);
    void (*shrinkY)(const ImgShrinkArgs& args);
};

// The shrinker table, in registration order.
const ImgMipShrinker* ImgMipGetShrinkers(unsigned* count);
// Registers the shrinkers; called by ImgStartup.
void ImgMipStartup();

// Block formats: destination block rows [firstRow, firstRow + rows) of a
// level, each block from the 2 x 2 (2 x 1, 1 x 2) source blocks above it.
// The source sample coordinates are clamped to the source level, so texels
// past the level's edge repeat its edge.
void ImgMipShrinkBlockRows(uint32_t format, const ImgShrinkArgs& args, uint32_t firstRow, uint32_t rows);

// The DXT formats that are split into jobs.
bool ImgDxtMipIsSplit(uint32_t format);
// Jobs of one level: one per four destination block rows; sourceHeight in pixels.
unsigned ImgDxtMipCalcJobs(uint32_t sourceHeight);
// The jobs of a chain: per level (countsOut[level], when given) and in total.
unsigned ImgDxtMipCalcChainJobs(unsigned firstLevel, unsigned levelCount, uint32_t sourceHeight,
                                unsigned* countsOut);
// Queues the jobs that make level `level` from level - 1 (destDims are the
// new level's, sourceDims those of the level above), each after a barrier unless it is the group's first of the
// chain (*first, cleared). The last job of the chain (isLast) sets
// *complete. Returns the jobs written to jobsOut.
unsigned ImgDxtMipPushLevel(uint8_t* const* levels, uint32_t format, Coord2u sourceDims, Coord2u destDims,
                            const uint32_t* pitches, unsigned level, JmGroup* group, JmJob** jobsOut, bool* first, bool isLast,
                            uint32_t* complete);
