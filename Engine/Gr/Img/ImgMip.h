#pragma once
// Mipmap generation: levels levelsProvided to levelsRequested - 1 of an
// image, each made from the level above by a box filter chosen per format
// (colour weighted by alpha where alpha varies; block formats decoded,
// filtered and encoded again block by block).
//
// levels is the image's level pointer array, dims the size of level 0,
// pitches an optional per-level pitch array (null: tight rows; for block
// formats the distance between rows of blocks). A side of odd size above 1
// halves downwards and the filter replicates its edge, so every written texel
// is defined. Formats without a filter (the float formats other than R 32F,
// ARGB 2101010, RG 1616, P 8, D24 and SHADOWMAP) are refused by assertion.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct JmGroup;
struct JmJob;

// Synchronous; with useJobs, DXT1, DXT5, DXTL and DXTN chains whose last
// provided level has at least 4096 pixels run as jobs of at most four
// destination block rows and are waited for.
void ImgMipGenerate(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                    unsigned levelsProvided, unsigned levelsRequested, bool useJobs);

// The number of job handles ImgMipGenerateAsync returns for these arguments.
unsigned ImgMipGetJobCount(uint32_t format, unsigned levelsProvided, Coord2u dims, unsigned levelsRequested);

// Queues the work into the caller's group and returns at once: the job
// handles go to jobsOut (room for ImgMipGetJobCount of them), their number to
// *jobCountOut. *completeOut (optional) is cleared first and becomes non-zero
// when the work is done. The image, the pitches and the flag must live until
// the caller has waited on the group; the caller then frees the jobs.
void ImgMipGenerateAsync(uint8_t* const* levels, uint32_t format, Coord2u dims, const uint32_t* pitches,
                         unsigned levelsProvided, unsigned levelsRequested, JmGroup* group, JmJob** jobsOut,
                         unsigned* jobCountOut, uint32_t* completeOut);

// Whether the format has a filter.
bool ImgMipHasShrinker(uint32_t format);
