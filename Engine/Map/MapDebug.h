#pragma once
// The map's debug step: the collision module's own debug drawing and, while
// the overlay is switched on (never by the program itself), a grid of
// translucent overlay models around the camera that mark the steep triangles
// of the terrain and of the collision meshes of props and zone models. Also
// two small services of the option and performance panels.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CMap;

// Cells of the overlay grid: chunk-sized squares, at most this many a side.
constexpr float MAP_DEBUG_CELL_SIZE = 3072.0f;
constexpr int32_t MAP_DEBUG_GRID_SIDE = 6;
constexpr float MAP_DEBUG_HALF_SIZE = 7680.0f;  // of the area around the camera
constexpr float MAP_DEBUG_TILE_SIZE = 96.0f;    // terrain tiles
constexpr float MAP_DEBUG_STEEP_COS = 0.642787f;  // |n.z| below: steeper than 50 degrees
constexpr float MAP_DEBUG_OFFSET = 1.1f;
constexpr uint32_t MAP_DEBUG_LAYER = 3;
constexpr uint32_t MAP_DEBUG_COLOUR = 0x96FF1414u;

void MapDebugSetOverlay(bool on);
bool MapDebugGetOverlay();
// The end of the map's per-frame update.
void MapDebugUpdate(CMap* map, const Coord3f& position, const Coord3f& target, const Coord3f& up);
// Moves the overlay grid to the cells around the position.
void MapDebugGridUpdate(CMap* map, const Coord3f& position);
// Releases every overlay model (the overlay switched off, maps torn down).
void MapDebugRelease();
// The overlay's cell rectangle (inclusive); false when it has none.
bool MapDebugGetCellRect(int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
// The overlay model of a cell, or null.
void* MapDebugGetCellModel(int32_t x, int32_t y);

// Every map's terrain client: chunks within the radius at full detail.
void MapSetTerrainFullDetailRadius(float radius);
// The model system's counters ("Models Advanced", "Models Animated";
// category 14 is the sum over all categories); 0 without the model system.
uint32_t MapStatModelsAdvanced();
uint32_t MapStatModelsAnimated(uint32_t category);
