#pragma once
// Geometry queries on the CPU: picking a geoset with a ray, a narrow cone or a
// cylinder (the nearest depth at which its front faces are hit), the
// triangles that touch a box, and all triangles. Positions come from stream 0,
// float or compressed.
//
// A pick looks down its direction D from its origin: depths are measured
// along D in units of D's length. The geoset's groups are placed either by
// one model transform, or each by transforms[groupSlots[g]]. The distance
// passed in is the depth limit; a pick returns true and lowers it when it
// finds a nearer hit. A slope or radius of 0 is the plain ray pick.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"

class GrGeoSet;

bool GrGeoPickPerspective(GrGeoSet* geoset, const Matrix43* transforms, const uint32_t* groupSlots,
                          const Matrix43* modelTransform, const Coord3f& origin, const Coord3f& direction,
                          float slope, float* distance);
bool GrGeoPickOrthographic(GrGeoSet* geoset, const Matrix43* transforms, const uint32_t* groupSlots,
                           const Matrix43* modelTransform, const Coord3f& origin, const Coord3f& direction,
                           float radius, float* distance);

// Appends the three model-space positions of every triangle that touches the
// box [−1, 1]³ of box space (boxTransform maps model space to it).
void GrGeoGetTrianglesInBox(GrGeoSet* geoset, const Matrix43& boxTransform, TArray<Coord3f>* out);
// Appends the three positions of every triangle.
void GrGeoGetTriangles(GrGeoSet* geoset, TArray<Coord3f>* out);
