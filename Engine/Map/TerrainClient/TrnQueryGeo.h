#pragma once
// Queries on the terrain surface at full resolution, whatever level of
// detail is drawn: every cell is two triangles split from its north-east to
// its south-west corner. Normals point down for a level surface (0, 0, -1),
// like the terrain's vertex normals. The view's chunks must be pinned.

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

// Height of global sample (column, row); the column or row one past the last
// chunk's 32 samples reads sample 32 of that chunk.
float TrnQueryHeightAtSample(const TrnPinView& view, unsigned col, unsigned row);
// Appends six points (two triangles) per cell of the rectangle clipped to the map.
void TrnQueryTrianglesInRect(const TrnPinView& view, const MapRect& rect, TArray<Coord3f>* points);
Coord3f TrnQueryNormalAtPoint(const TrnPinView& view, float x, float y);
// Normals of the samples in the disc weighted by 1 - d^2 / r^2; radius >= 0.
Coord3f TrnQueryAverageNormal(const TrnPinView& view, float x, float y, float radius);
