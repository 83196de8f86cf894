#pragma once
// Places on a competitive ladder: a ladder is a sequence of divisions, each
// a sequence of tiers worth a number of points; a repeatable division is
// climbed again and again and takes every point past its start. These
// functions turn a point total into a place (division, tier, points into the
// division, repetitions), move a place by a number of points, and keep one
// cached index per ladder of where its divisions and tiers start.
//
// A ladder whose repeatable division is worth no points, or whose points
// do not fit 32 bits, has no index: it is refused with a log line and every
// function answers as for no ladder.

#include <cstdint>

#include "Core/Basics/StrGuid.h"

struct LadderTierDef {
    Guid guid;
    uint32_t points;  // the points the tier spans
};

constexpr uint32_t LADDER_DIVISION_REPEATABLE = 0x4;

struct LadderDivisionDef {
    Guid guid;
    uint32_t flags;
    const LadderTierDef* tiers;
    uint32_t tierCount;
};

struct LadderDef {
    Guid guid;  // the index cache's key
    const LadderDivisionDef* divisions;
    uint32_t divisionCount;
};

struct LadderProgress {
    uint32_t divisionIndex;
    uint32_t repetitions;
    uint32_t points;
    uint32_t pointsBest;
    uint32_t pointsInto;      // into the division
    uint32_t pointsBestInto;  // the best points into the division
    const LadderDef* ladder;
    uint32_t tierIndex;  // within the division, counting every repetition's tiers
};

// The standing of a season: its best and current points on the season's ladder.
struct LadderStanding {
    uint32_t pointsBest;
    uint32_t points;
    const LadderDef* ladder;
};

void LadderProgressClear(LadderProgress* progress);
// best below points is raised to points (logged).
void LadderProgressInit(LadderProgress* progress, const LadderDef* ladder, uint32_t points, uint32_t best);
inline void LadderProgressInitPoints(LadderProgress* progress, const LadderDef* ladder, uint32_t points) {
    LadderProgressInit(progress, ladder, points, points);
}
void LadderProgressInitFromRecord(LadderProgress* progress, const LadderStanding* standing);
bool LadderProgressEquals(const LadderProgress& a, const LadderProgress& b);
LadderProgress LadderProgressBefore(const LadderProgress& progress, uint32_t delta);
// The points stop at the 32-bit limit.
LadderProgress LadderProgressAfter(const LadderProgress& progress, uint32_t delta);
const LadderDivisionDef* LadderProgressGetDivision(const LadderProgress& progress);

// The division holding the points, or null.
const LadderDivisionDef* LadderFindDivision(const LadderDef* ladder, uint32_t points, uint32_t* into,
                                            uint32_t* repetitions);
int32_t LadderDivisionIndex(const LadderDef* ladder, const LadderDivisionDef* division);
uint32_t LadderPointsBefore(const LadderDef* ladder, const LadderDivisionDef* division);
// The tier holding the points (or null) and its number within its division
// counting the repetitions' tiers.
const LadderTierDef* LadderFindTier(const LadderDef* ladder, uint32_t points, uint32_t* tierNumber);
// The text id of a ladder flag (1, 2, 4, 8) in its set or clear form; 0 for
// none (flag 4 has no clear form, other flags none at all).
uint32_t LadderFlagTextId(uint32_t flag, bool set);

struct LadderIndex;
// The ladder's index, built on first use; null for a refused ladder.
const LadderIndex* LadderGetIndex(const LadderDef* ladder);
// A division the index does not hold answers 0 (logged).
uint32_t LadderIndexDivisionStart(const LadderIndex* index, const LadderDivisionDef* division);
uint32_t LadderIndexDivisionTotal(const LadderIndex* index, const LadderDivisionDef* division);
// The tier's start points and ladder-wide number (from 0); false when the
// index does not hold it.
bool LadderIndexTier(const LadderIndex* index, const LadderTierDef* tier, uint32_t* start, uint32_t* number);
void LadderIndexCacheClear();

// The ladder of a season record (content type 292), read once per record
// while the content arena keeps its generation, and kept until
// LadderSeasonCacheClear; null for none. A malformed ladder
// (a slot outside the content, too many divisions or tiers) is refused
// with a log line.
const LadderDef* LadderOfSeasonRecord(const void* seasonRecord);
// The content entry of a division of a season's ladder (null for another).
const uint8_t* LadderDivisionRecord(const LadderDef* ladder, const LadderDivisionDef* division);
void LadderSeasonCacheClear();
