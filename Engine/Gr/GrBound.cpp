/*
 * Builds bounds of one box and one sphere about a shared centre, tests them against boxes, cones,
 * rays, spheres and the view frustum, and merges the bounds of models. The builders for boxes,
 * points and sphere lists find a minimum and maximum corner, let SetMinMax turn them into centre
 * and extent, then set the radius themselves. The model unions all start from GrBoundUnionModels,
 * whose eight floats the other union functions reduce to a centre, reach or distance. The one
 * piece of shared state is the flag that limits the non-finite log to a single line.
 */
#include "Engine/Gr/GrBound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Dev/GrDevHooks.h"

namespace {

constexpr float TOLERANCE = 1.0f;

// Goes from 0 to 1 once and is not reset, so later non-finite bounds are culled silently.
constinit uint32_t s_nonFiniteLogged = 0;

// Without overflow for components past 1.8e19, whose squares are not floats.
float Length(const Coord3f& v) { return std::hypot(v.x, v.y, v.z); }

// Fires only when the radius falls short of all three extents: radius 5 passes with extents (7, 7,
// 5), because 5 + 1 reaches the third. A NaN compares false and passes too.
void CheckSphereHoldsBox(const GrBound* bound) {
    const float r = bound->m_sphereRadius;
    const Coord3f& e = bound->m_boxExtent;
    if (r + TOLERANCE < e.x && r + TOLERANCE < e.y && r + TOLERANCE < e.z) {
        LogPrintfA(LOG_ERROR, "sphereRadius = %f, boxExtent = (%f, %f, %f)", r, e.x, e.y, e.z);
        ErrorAssertFailed("(m_sphereRadius + TOLERANCE >= m_boxExtent.x) || "
                          "(m_sphereRadius + TOLERANCE >= m_boxExtent.y) || "
                          "(m_sphereRadius + TOLERANCE >= m_boxExtent.z)",
                          __FILE__, __LINE__);
    }
}

// Leaves the radius alone, so each caller has to set it afterwards. On one axis, lo 2 and hi 10
// give extent 4 and centre 6.
void SetMinMax(GrBound* bound, const Coord3f& lo, const Coord3f& hi) {
    bound->m_boxExtent = (hi - lo) * 0.5f;
    bound->m_center = lo + bound->m_boxExtent;
}

// x − x is 0 for every finite x and NaN for an infinity or a NaN.
bool IsFinite(const GrBound* bound) {
    const Coord3f& c = bound->m_center;
    const Coord3f& e = bound->m_boxExtent;
    const float r = bound->m_sphereRadius;
    // One NaN term makes the whole sum NaN, which is not equal to 0, so a single comparison covers
    // all seven values. This needs strict IEEE arithmetic: a build that folds x − x to 0 would
    // make it true for everything.
    return (c.x - c.x) + (c.y - c.y) + (c.z - c.z) + (e.x - e.x) + (e.y - e.y) + (e.z - e.z) + (r - r) == 0;
}

// A bound built from damaged transforms is simply not drawn.
bool CullNonFinite() {
    // The exchange hands back the old value, so among threads arriving together only one sees 0
    // and logs.
    if (!AtomicExchange(&s_nonFiniteLogged, 1u))
        LogPrintfA(LOG_ERROR, "Culled a bound with a non-finite centre, extent or radius");
    return false;
}

// Positive means outside, as the normals point out of the frustum. The result can be compared with
// a radius only if the normal has unit length.
float PlaneDistance(const float plane[4], const Coord3f& p) {
    return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

// Whether the box corner nearest the plane's inner side is outside it.
bool BoxOutside(const GrBound* bound, const float plane[4]) {
    const Coord3f& c = bound->m_center;
    const Coord3f& e = bound->m_boxExtent;
    // On each axis this takes the side that lies against the normal, which gives the corner with
    // the smallest distance. For normal (1, 0, 0), offset -10, centre x 12 and extent 3 the corner
    // is at 9, distance -1, so the box still reaches inside.
    const Coord3f corner = {plane[0] > 0 ? c.x - e.x : c.x + e.x, plane[1] > 0 ? c.y - e.y : c.y + e.y,
                            plane[2] > 0 ? c.z - e.z : c.z + e.z};
    return PlaneDistance(plane, corner) > 0;
}

// Tests a pair of opposite side planes: the second only when the sphere
// lies wholly inside the first. False when culled; sets the box-test bit of
// the plane the sphere straddles.
bool SidePair(const GrBound* bound, const float first[4], const float second[4], uint32_t firstBit,
              uint32_t secondBit, float minBoxDist, uint32_t* mask) {
    const float r = bound->m_sphereRadius;
    const float d0 = PlaneDistance(first, bound->m_center);
    if (d0 > r)
        return false;
    // Straddling the first plane settles the pair without looking at the second. That can only let
    // a bound through, never cull a visible one.
    if (d0 >= -r) {
        // The box contains a ball of radius minBoxDist about the centre, so at or below that
        // distance it must reach inside the plane and a box test could not cull it. With radius 5
        // and smallest extent 2, a distance of 3 sets the bit and a distance of 1 does not.
        if (d0 > minBoxDist)
            *mask |= firstBit;
        return true;
    }
    const float d2 = PlaneDistance(second, bound->m_center);
    if (d2 > r)
        return false;
    if (d2 > minBoxDist)
        *mask |= secondBit;
    return true;
}

void ReadModelBound(GrModel* model, float out[8]) {
    ASSERT(model);
    const GrSceneHooks& hooks = GrDeviceGetSceneHooks();
    ASSERTMSG(hooks.modelGetBound, "modelGetBound");
    hooks.modelGetBound(model, out);
}

// Half the diagonal of the union's box, leaving out the w lane: extents (3, 4, 12) give 13.
float UnionRadius(const float u[8]) { return Length({u[4], u[5], u[6]}); }

}  // namespace

void GrBoundSetBox(GrBound* bound, const Coord3f* min, const Coord3f* max) {
    SetMinMax(bound, *min, *max);
    // Half the diagonal, so the sphere passes through the box's corners.
    bound->m_sphereRadius = Length(bound->m_boxExtent);
    CheckSphereHoldsBox(bound);
}

// Two passes, because the radius is measured from a centre known only after the first. It can be
// tighter than the half diagonal: points at (±4, 0, 0) and (0, ±3, 0) give extents (4, 3, 0) and
// radius 4, not 5.
void GrBoundSetPoints(GrBound* bound, uint32_t count, const float* points, uint32_t stride) {
    if (!count) {
        *bound = {};
        return;
    }
    const auto at = [&](uint32_t i) {
        // Widening before the multiplication keeps the byte offset of a large cloud from wrapping
        // at 32 bits.
        const float* p = reinterpret_cast<const float*>(reinterpret_cast<const char*>(points) + size_t(i) * stride);
        return Coord3f{p[0], p[1], p[2]};
    };
    // Seeded from the first point rather than from zero, which would pull the origin into the box.
    Coord3f lo = at(0), hi = lo;
    for (uint32_t i = 1; i < count; ++i) {
        const Coord3f p = at(i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    SetMinMax(bound, lo, hi);
    float farthest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const Coord3f d = at(i) - bound->m_center;
        // With the running value first, std::max keeps it when the new distance is NaN.
        farthest = std::max(farthest, MathDot(d, d));
    }
    // The farthest point is at least as far as the largest half size. Points
    // from a file may be infinite (the centre then is NaN and every distance
    // too), so the floor is kept by hand rather than left to the check.
    const Coord3f& e = bound->m_boxExtent;
    bound->m_sphereRadius = std::max({std::sqrt(farthest), e.x, e.y, e.z});
    CheckSphereHoldsBox(bound);
}

void GrBoundSetSphere(GrBound* bound, const float sphere[4]) {
    bound->m_center = {sphere[0], sphere[1], sphere[2]};
    bound->m_sphereRadius = sphere[3];
    // With each extent equal to the radius, the frustum test never needs its box step for such a
    // bound.
    bound->m_boxExtent = {sphere[3], sphere[3], sphere[3]};
}

void GrBoundSetSpheres(GrBound* bound, uint32_t count, const float (*spheres)[4]) {
    ASSERT(count);
    // The first sphere seeds the corners, hence the need for at least one. Spheres at x 0 with
    // radius 1 and x 10 with radius 2 span -1 to 12.
    Coord3f lo = {spheres[0][0] - spheres[0][3], spheres[0][1] - spheres[0][3], spheres[0][2] - spheres[0][3]};
    Coord3f hi = {spheres[0][0] + spheres[0][3], spheres[0][1] + spheres[0][3], spheres[0][2] + spheres[0][3]};
    for (uint32_t i = 1; i < count; ++i) {
        const float* s = spheres[i];
        lo = {std::min(lo.x, s[0] - s[3]), std::min(lo.y, s[1] - s[3]), std::min(lo.z, s[2] - s[3])};
        hi = {std::max(hi.x, s[0] + s[3]), std::max(hi.y, s[1] + s[3]), std::max(hi.z, s[2] + s[3])};
    }
    SetMinMax(bound, lo, hi);
    bound->m_sphereRadius = Length(bound->m_boxExtent);
}

void GrBoundSetCenterExtent(GrBound* bound, const float ce[8]) {
    bound->m_center = {ce[0], ce[1], ce[2]};
    bound->m_boxExtent = {ce[4], ce[5], ce[6]};
    bound->m_sphereRadius = Length(bound->m_boxExtent);
}

bool GrBoundIntersectsBox(const GrBound* bound, const Coord3f* min, const Coord3f* max) {
    // Being strict, the comparison also rejects a bound whose extent is 0 on some axis, since its
    // own low and high sides coincide there.
    const Coord3f lo = bound->m_center - bound->m_boxExtent;
    const Coord3f hi = bound->m_center + bound->m_boxExtent;
    return std::max(lo.x, min->x) < std::min(hi.x, max->x) && std::max(lo.y, min->y) < std::min(hi.y, max->y) &&
           std::max(lo.z, min->z) < std::min(hi.z, max->z);
}

bool GrBoundInCone(const GrBound* bound, const Coord3f* apex, const Coord3f* axis, float slope) {
    Coord3f v = bound->m_center - *apex;
    float t = MathDot(*axis, v);
    // Past the apex, v is reduced to the offset perpendicular to the axis. Behind it t becomes 0
    // and v stays whole, so the test asks whether the sphere contains the apex. At depth 10 with
    // slope 0.5 and radius 1, offsets up to 6 pass.
    if (t > 0)
        v = v - *axis * t;
    else
        t = 0;
    return Length(v) <= t * slope + bound->m_sphereRadius;
}

bool GrBoundNearRay(const GrBound* bound, const Coord3f* origin, const Coord3f* dir, float width) {
    Coord3f v = bound->m_center - *origin;
    const float t = MathDot(*dir, v);
    if (t > 0)
        v = v - *dir * t;
    return Length(v) <= bound->m_sphereRadius + width;
}

float GrBoundRayDistance(const GrBound* bound, const Coord3f* origin, const Coord3f* direction) {
    Coord3f d = bound->m_center - *origin;
    float t = MathDot(*direction, d);
    if (t > 0)
        d = d - *direction * t;
    else
        t = 0;
    const float l = MathDot(d, d);
    const float r2 = bound->m_sphereRadius * bound->m_sphereRadius;
    // Rejecting misses first keeps the square root below from going negative.
    if (l > r2)
        return INFINITY;
    // Steps back from the closest point by half the chord. With centre (10, 3, 0), radius 5 and a
    // ray from the origin along x, t is 10, the half chord √(25 − 9) = 4 and the entry 6.
    const float s = t - std::sqrt(r2 - l);
    return s > 0 ? s : 0;
}

bool GrBoundIntersectsSphere(const GrBound* bound, const float sphere[4]) {
    const Coord3f p = {sphere[0], sphere[1], sphere[2]};
    const float r = sphere[3];
    const Coord3f v = p - bound->m_center;
    const float reach = bound->m_sphereRadius + r;
    if (MathDot(v, v) > reach * reach)
        return false;
    // Starts with the squared radius and takes away the squared gap on each axis; what is left is
    // positive only if the box comes nearer than r. For a unit-extent box at the origin and sphere
    // (4, 5, 0, 5), 25 − 9 − 16 = 0, a mere touch.
    float e = r * r;
    for (int a = 0; a < 3; ++a) {
        const float c = (&bound->m_center.x)[a], x = (&bound->m_boxExtent.x)[a], at = (&p.x)[a];
        const float lo = c - x, hi = x + c;
        if (lo > at)
            e -= (at - lo) * (at - lo);
        else if (at > hi)
            e -= (at - hi) * (at - hi);
    }
    return e > 0;
}

bool GrBoundCullFrustum(const GrBound* bound, const float planes[5][4], float depth, float* nearDepth) {
    const float r = bound->m_sphereRadius;
    const Coord3f& e = bound->m_boxExtent;
    const float minBoxDist = std::min(e.x, std::min(e.y, e.z));
    // NaN compares false everywhere: a non-finite bound is caught where it
    // would fail the check or come out visible.
    if (!(minBoxDist <= r)) {
        if (!IsFinite(bound))
            return CullNonFinite();
        ASSERTMSG(minBoxDist <= r, "minBoxDist <= m_sphereRadius");
    }

    uint32_t mask = 0;
    const float d4 = PlaneDistance(planes[4], bound->m_center);
    // There is no near plane among the five: it lies depth units inside the far one. With depth
    // 100 and radius 5, a distance above 5 is past the far plane and one below -105 is in front of
    // the near plane.
    if (d4 > r || d4 < -(depth + r))
        return false;
    if (d4 > minBoxDist)
        mask |= 0x10;
    if (!SidePair(bound, planes[0], planes[2], 0x1, 0x4, minBoxDist, &mask) ||
        !SidePair(bound, planes[1], planes[3], 0x2, 0x8, minBoxDist, &mask))
        return false;
    // Bit n stands for plane n. The box tests come last, so they run only for bounds the spheres
    // could not settle.
    for (uint32_t plane = 0; plane < 5; ++plane) {
        if ((mask & (1u << plane)) && BoxOutside(bound, planes[plane]))
            return false;
    }
    // A NaN centre makes every culling comparison above false, so it would get here as visible.
    if (!IsFinite(bound))
        return CullNonFinite();
    if (nearDepth)
        *nearDepth = (d4 + depth - r) / depth;
    return true;
}

void GrBoundUnionModels(uint32_t count, GrModel* const* models, float out[8]) {
    std::memset(out, 0, 8 * sizeof(float));
    bool any = false;
    for (uint32_t i = 0; i < count; ++i) {
        float b[8];
        ReadModelBound(models[i], b);
        // Merging a model without geometry would stretch the union to that model's centre.
        if (b[4] == 0 && b[5] == 0 && b[6] == 0 && b[7] == 0)
            continue;
        if (!any) {
            // Copied rather than merged with the zeros in out, which would pull the origin into
            // the union.
            std::memcpy(out, b, sizeof(b));
            any = true;
            continue;
        }
        // Goes back to low and high sides to merge: 0 to 4 with 8 to 10 becomes 0 to 10, centre 5
        // and extent 5.
        for (int lane = 0; lane < 4; ++lane) {
            const float lo = std::min(out[lane] - out[4 + lane], b[lane] - b[4 + lane]);
            const float hi = std::max(out[lane] + out[4 + lane], b[lane] + b[4 + lane]);
            out[4 + lane] = (hi - lo) * 0.5f;
            out[lane] = lo + out[4 + lane];
        }
        out[3] = 1.0f;
    }
}

void GrBoundUnionModelsCenter(uint32_t count, GrModel* const* models, Coord3f* center, Coord3f* extent) {
    float u[8];
    GrBoundUnionModels(count, models, u);
    *center = {u[0], u[1], u[2]};
    if (extent)
        *extent = {u[4], u[5], u[6]};
}

void GrBoundUnionModelsReach(uint32_t count, GrModel* const* models, const float point[2], float* reach,
                             float zRange[2]) {
    float u[8];
    GrBoundUnionModels(count, models, u);
    const float r = UnionRadius(u);
    const float dx = u[0] - point[0];
    const float dy = u[1] - point[1];
    *reach = std::sqrt(dx * dx + dy * dy) + r;
    zRange[0] = u[2] - r;
    zRange[1] = u[2] + r;
}

void GrBoundUnionModelsFootprint(uint32_t count, GrModel* const* models, float centerXY[2], float* radius,
                                 float zRange[2]) {
    float u[8];
    GrBoundUnionModels(count, models, u);
    centerXY[0] = u[0];
    centerXY[1] = u[1];
    // Passing the union's own centre as the point makes the horizontal offset 0, so the reach that
    // comes back is the plain radius. centerXY must therefore be filled before this call.
    GrBoundUnionModelsReach(count, models, centerXY, radius, zRange);
}

void GrBoundUnionModelsDistance(uint32_t count, GrModel* const* models, const Coord3f* point, float* distance) {
    float u[8];
    GrBoundUnionModels(count, models, u);
    const float r = UnionRadius(u);
    const Coord3f d = Coord3f{u[0], u[1], u[2]} - *point;
    *distance = std::sqrt(MathDot(d, d) + 3 * r * r);
}

void GrBoundUnionModelsCenterDistance(uint32_t count, GrModel* const* models, Coord3f* center, float* distance) {
    GrBoundUnionModelsCenter(count, models, center, nullptr);
    // center has just been written and serves as the point, so the distance reduces to √3 times
    // the union's radius.
    GrBoundUnionModelsDistance(count, models, center, distance);
}
