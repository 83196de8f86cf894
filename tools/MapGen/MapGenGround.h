#pragma once
// The ground of vl2-mapgen's map at a point of the map (game units, z grows
// downward: hills have negative heights): analytic hills, and a round lake
// whose bed lies up to 60 units below sea level, and the river's bed
// (MapGenRiver.h). The generator writes its
// terrain vertices from it, and the project's game server places the
// characters it puts into the map on it, as a server knows its maps'
// ground. Between terrain vertices the map's collision ground follows its
// triangles, within a fraction of a unit of this.

#include <cmath>

#include "tools/MapGen/MapGenRiver.h"

inline float MapGenHillHeight(float x, float y) {
    return -180.0f * std::sin(x * 0.0011f) * std::cos(y * 0.0013f) - 90.0f;
}

inline float MapGenGroundHeight(float x, float y) {
    float z = MapGenRiverCarve(x, y, MapGenHillHeight(x, y), MapGenHillHeight);
    const float lake = std::sqrt((x - 1200) * (x - 1200) + (y + 1200) * (y + 1200));
    if (lake < 900)
        z = std::fmax(z, 60.0f * std::cos(lake / 900 * 1.5707963f));
    return z;
}
