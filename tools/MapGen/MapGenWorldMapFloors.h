#pragma once
// The generated continent's floors as the world map draws them: their
// size, and the file ids of each floor's map image at the four zoom
// levels, which vl2-mapgen writes as paged images (MapGenWorldMapArt.h) and
// the content server's continent names. Also the three maps' continent
// rectangles the images show, which the content's layout maps give too.

#include <cstdint>

// Floors 1 and 2, 16384 continent units square; level n's image is the
// floor's size halved n times.
constexpr uint32_t MAPGEN_WORLD_MAP_FLOOR_SIDE = 16384;
constexpr uint32_t MAPGEN_WORLD_MAP_FLOORS = 2;
constexpr uint32_t MAPGEN_WORLD_MAP_LEVELS = 4;
// The paged image of floor f (1 or 2) at level n.
constexpr uint32_t MapGenWorldMapImageId(uint32_t floor, uint32_t level) { return 292000 + floor * 10 + level; }
// Its pages: one file each, at most 512 a level (ids below the content
// server's own, which start at 300001).
constexpr uint32_t MapGenWorldMapPageId(uint32_t floor, uint32_t level, uint32_t index) {
    return 293000 + floor * 2048 + level * 512 + index;
}

// {x0, y0, x1, y1}: the coast (the played map), the Fens, the Heights.
constexpr float MAPGEN_WORLD_MAP_RECTS[3][4] = {
    {8192, 8192, 9728, 9728}, {6400, 8448, 8128, 9984}, {9792, 6912, 11072, 8704}};
