#pragma once
// The queries that map modules ask of the terrain module (id 23) and of the
// collision module (id 2). Those modules implement these interfaces.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Map/MapModule.h"

class IMapTerrain : public IMapModule {
public:
    // The terrain vertex nearest to the point: its column and row on the
    // height grid; false outside the terrain.
    virtual bool GetNearestVertex(const Coord3f& point, uint32_t* column, uint32_t* row) = 0;
    // The surface index of the terrain tile at (x, y); false outside the terrain.
    virtual bool GetSurfaceIndex(float x, float y, uint32_t* index) = 0;
    // The ground height at (x, y) of a world point; false (height 0) outside the terrain.
    virtual bool GetHeightAtPoint(const Coord3f& point, float* height) const = 0;
};

// What a collision segment query hit.
struct MapCollideHit {
    static constexpr uint32_t KIND_NONE = 0;
    static constexpr uint32_t KIND_TERRAIN = 10;
    uint32_t kind;
    uint32_t surfaceIndex;
    uint64_t propId;  // 0 when the hit is not on a prop
    uint32_t partNumber;
    Coord3f position;
};

class IMapCollide : public IMapModule {
public:
    // Casts the segment against geometry of the mask's kinds; false when nothing is hit.
    virtual bool SegmentQuery(const Coord3f& start, const Coord3f& end, uint32_t mask, MapCollideHit* hit) = 0;
};
