#pragma once
// The course of vl2-mapgen's river: it rises in the west and runs east
// along the terrace south of the map's centre (where the hills' wave
// leaves the ground nearly level), meandering gently, into the lake's
// western shore. Its surface lies a few units below the ground it runs
// through, in a bed the ground carves for it (MapGenGround.h): deepest
// along the middle, meeting the surface just inside the river's banks.
// Up is -z.

#include <cmath>

constexpr float MAPGEN_RIVER_WEST = -2400.0f, MAPGEN_RIVER_EAST = 240.0f;
constexpr float MAPGEN_RIVER_WIDTH_WEST = 160.0f, MAPGEN_RIVER_WIDTH_EAST = 260.0f;
// The surface below the ground around it, and the bed's depth below the surface.
constexpr float MAPGEN_RIVER_SINK = 4.0f, MAPGEN_RIVER_DEPTH = 22.0f;

inline float MapGenRiverCentreY(float x) { return -1340.0f + 40.0f * std::sin(x / 450.0f); }

// The river's width where it passes x (the reaches widen downstream).
inline float MapGenRiverWidth(float x) {
    const float t = std::fmin(1.0f, std::fmax(0.0f, (x - MAPGEN_RIVER_WEST) / (MAPGEN_RIVER_EAST - MAPGEN_RIVER_WEST)));
    return MAPGEN_RIVER_WIDTH_WEST + (MAPGEN_RIVER_WIDTH_EAST - MAPGEN_RIVER_WIDTH_WEST) * t;
}

// Whether (x, y) lies in the river's bed (no ground cover grows there).
inline bool MapGenRiverBed(float x, float y) {
    if (x < MAPGEN_RIVER_WEST - 120.0f || x > MAPGEN_RIVER_EAST + 120.0f)
        return false;
    return std::fabs(y - MapGenRiverCentreY(x)) < 0.5f * MapGenRiverWidth(x) + 110.0f;
}

// The ground `z` (of the hills, at x, y) with the river's bed carved into
// it; `hills` gives the uncarved ground anywhere (for the surface's level).
template <class Hills>
inline float MapGenRiverCarve(float x, float y, float z, const Hills& hills) {
    // Past the ends the bed closes over 120 units.
    const float ends = std::fmin(x - (MAPGEN_RIVER_WEST - 120.0f), (MAPGEN_RIVER_EAST + 120.0f) - x) / 120.0f;
    if (ends <= 0.0f)
        return z;
    // The bed is wider than the water by a terrain tile on each side, so
    // that the ground's triangles (96 units) hold it under the whole band.
    const float half = 0.5f * MapGenRiverWidth(x) + 110.0f;
    const float q = std::fabs(y - MapGenRiverCentreY(x)) / half;
    if (q >= 1.0f)
        return z;
    const float surface = hills(x, MapGenRiverCentreY(x)) + MAPGEN_RIVER_SINK;
    const float bed = surface - MAPGEN_RIVER_SINK +
                      (MAPGEN_RIVER_DEPTH + MAPGEN_RIVER_SINK) * (1.0f - q * q) * std::fmin(ends, 1.0f);
    return std::fmax(z, bed);
}
