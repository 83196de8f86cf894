#pragma once
// The triangles of one decal: the environment's triangles under the decal
// box, clipped to the box, mapped by the decal's projection and written as
// vertices and 16-bit indices for the grid to append to its geometry.
// Process-wide scratch storage: not reentrant.

#include "Engine/Decal/DecalRecord.h"

// Vertex format 0x769: position, normal, tangent, binormal, uv0, uv1 and
// the box coordinates.
constexpr uint32_t DECAL_VERTEX_FVF = 0x769;

struct DecalVertex {
    Coord3f position;
    Coord3f normal;
    Coord3f tangent;
    Coord3f binormal;
    Coord2f uv0;
    Coord2f uv1;
    Coord2f box;
};
static_assert(sizeof(DecalVertex) == 72);

// Indices are 16-bit: a group's vertex count stays at or below this.
constexpr uint32_t DECAL_MAX_GROUP_VERTICES = 65536;

struct DecalBounds {
    Coord3f min, max;  // min above max: empty
    void SetEmpty();
    bool IsEmpty() const { return min.x > max.x; }
    void Add(const Coord3f& p);
    void Add(const DecalBounds& other);
};

// Collects the triangles under the decal (storing the collector's answer in
// decal->hitResult) and appends its geometry, indices starting at
// baseIndex. Polygons whose indices would pass 65,535 are left out. False
// when the collector found nothing.
bool DecalBuildGeometry(CDecal* decal, IDecalEnvironment* environment, TArray<DecalVertex>* vertices,
                        TArray<uint16_t>* indices, uint32_t baseIndex, DecalBounds* bounds);

// The box frame of a decal, inverted: world to box coordinates in [-1, 1].
Matrix43 DecalWorldToBox(const CDecal& decal);
