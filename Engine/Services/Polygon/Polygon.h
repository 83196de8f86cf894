#pragma once
// Point-in-polygon tests, a self-intersection test after one vertex moved,
// segment intersection and the crossings of a segment with a rectangle.

#include <cstdint>

#include "Core/Collections/Array.h"

struct PolyPoint2 {
    float x;
    float y;
};

struct PolyPoint3 {
    float x;
    float y;
    float z;
};

// One crossing of a segment with a rectangle's side: records 0 and 2 belong
// to the x sides, 1 and 3 to the y sides.
struct PolyCrossing {
    PolyPoint2 point;
    bool valid;
};

// Winding number of the point against the closed polygon; non-zero is inside.
// A point within a cross value of 1 of an edge leaves that edge's count alone.
int PolygonWindingNumber(const PolyPoint2& point, const PolyPoint2* points, unsigned count);
// The same for a planar 3D polygon, projected along the largest component of
// the normal of its first three points.
int PolygonWindingNumber3(const PolyPoint3& point, const PolyPoint3* points, unsigned count);

// False when one of the two edges at indexModified touches or crosses an edge
// of the closed polygon that shares no vertex with it.
bool PolygonIsSimpleAfterEdit(const PolyPoint2* points, unsigned count, unsigned indexModified);

// True when the segments meet with the parameter along a strictly inside
// (0, 1); then writes the point to out[*count] and increments *count.
bool SegmentIntersect(const PolyPoint2& a0, const PolyPoint2& a1, const PolyPoint2& b0, const PolyPoint2& b1,
                      PolyPoint2* out, unsigned* count);

// Appends the two valid crossings in the order in which the segment
// (x0, y0, x1, y1) meets them.
void RectCrossingsAppend(const float segment[4], const PolyCrossing crossings[4], TArray<PolyPoint2>* outPoints);
// Appends the first valid crossing.
void FirstCrossingAppend(const PolyCrossing crossings[4], TArray<PolyPoint2>* outPoints);
