#pragma once
// The bounding volume of the graphics layer: an axis-aligned box and a
// sphere around one centre, so a test can try the cheap sphere first and
// fall back to the tighter box. Builders make the sphere hold the box (or,
// for a point cloud, the farthest point), so the radius never falls short of
// the smallest box extent.
//
// The model unions read each render model's published bound (centre x, y,
// z, w then extent x, y, z, w; an all-zero extent is a model without
// geometry) through the scene hook table's modelGetBound slot.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

struct GrModel;

struct GrBound {
    Coord3f m_boxExtent;  // half size on each axis, >= 0
    Coord3f m_center;
    float m_unused;
    float m_sphereRadius;
};
static_assert(sizeof(GrBound) == 32);

// Builders. SetBox and SetPoints check that the sphere reaches the box (one
// unit of tolerance): a failure logs the radius and extents, then asserts.
void GrBoundSetBox(GrBound* bound, const Coord3f* min, const Coord3f* max);
// Box of the points, centred; radius = distance of the farthest point from
// the box centre. No points give an all-zero bound. stride is in bytes.
void GrBoundSetPoints(GrBound* bound, uint32_t count, const float* points, uint32_t stride);
// sphere = (x, y, z, r); the box is the sphere's enclosing cube.
void GrBoundSetSphere(GrBound* bound, const float sphere[4]);
// The box around all spheres with its circumscribed sphere; count > 0.
void GrBoundSetSpheres(GrBound* bound, uint32_t count, const float (*spheres)[4]);
// ce = centre (x, y, z, w), extent (x, y, z, w): the model bound form.
void GrBoundSetCenterExtent(GrBound* bound, const float ce[8]);

// Whether the bound's box overlaps [min, max] on all three axes (strictly).
bool GrBoundIntersectsBox(const GrBound* bound, const Coord3f* min, const Coord3f* max);
// Cone from apex along the unit axis, widening by slope per unit of length.
bool GrBoundInCone(const GrBound* bound, const Coord3f* apex, const Coord3f* axis, float slope);
// Whether the sphere comes within width of the half-line origin + t·dir
// (dir of unit length).
bool GrBoundNearRay(const GrBound* bound, const Coord3f* origin, const Coord3f* dir, float width);
// The distance along the ray origin + t direction (direction of unit
// length) to where it enters the bound's sphere: 0 from inside it, +inf
// when the ray misses or the sphere lies behind the origin.
float GrBoundRayDistance(const GrBound* bound, const Coord3f* origin, const Coord3f* direction);
// Whether the sphere (x, y, z, r) overlaps the bound: first against the
// bound's own sphere, then strictly against its box (a sphere that only
// touches the box, or of radius 0, does not).
bool GrBoundIntersectsSphere(const GrBound* bound, const float sphere[4]);
// The frustum test: planes 0 to 3 are left, bottom, right, top and plane 4
// the far plane, normals out; depth = far − near. True when visible; then
// *nearDepth (optional) gets the normalised depth (0 near, 1 far) of the
// sphere's point nearest the eye. A bound with a non-finite field is culled
// (logged once per process).
bool GrBoundCullFrustum(const GrBound* bound, const float planes[5][4], float depth, float* nearDepth);

// Unions of render models (each non-null and a render model). out gets the
// union as centre (x, y, z, 1) and extent (x, y, z, w); all zero when no
// model has geometry.
void GrBoundUnionModels(uint32_t count, GrModel* const* models, float out[8]);
void GrBoundUnionModelsCenter(uint32_t count, GrModel* const* models, Coord3f* center, Coord3f* extent);
// reach = horizontal distance from point (x, y) to the union centre plus the
// union's radius r; zRange = centre z ± r.
void GrBoundUnionModelsReach(uint32_t count, GrModel* const* models, const float point[2], float* reach,
                             float zRange[2]);
void GrBoundUnionModelsFootprint(uint32_t count, GrModel* const* models, float centerXY[2], float* radius,
                                 float zRange[2]);
// √(|centre − point|² + 3r²).
void GrBoundUnionModelsDistance(uint32_t count, GrModel* const* models, const Coord3f* point, float* distance);
void GrBoundUnionModelsCenterDistance(uint32_t count, GrModel* const* models, Coord3f* center, float* distance);
