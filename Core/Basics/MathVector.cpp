/*
 * Vector geometry in two and three dimensions: normalizing, angles, segments and lines, ray hits,
 * planes and enclosing spheres. The functions keep no state; shared templates and small
 * coefficient structs in the unnamed namespaces do the work behind the public overloads. Most
 * questions are reduced to a parameter along a direction, so a point is found as start + t *
 * direction, and t counts in lengths of that direction. Degenerate input is mostly sorted out
 * before a division.
 */
#include "Core/Basics/MathCommon.h"

#include <cmath>

namespace {

// Compared with squared lengths, so it stands for a length of 1e-6.
constexpr double TINY_SQUARED = 1e-12;

template <class V>
bool NormalizeInto(V* dst, const V& src, float minLength, float* lengthOut) {
    // Squaring in double keeps large float components from overflowing. The sum is complete before
    // dst is written, which the member functions need because they pass the same vector as source
    // and target.
    double sum = static_cast<double>(src.x) * src.x + static_cast<double>(src.y) * src.y;
    if constexpr (sizeof(V) == sizeof(Coord3f))
        sum += static_cast<double>(src.z) * src.z;
    // The comparison is strict, so a vector of exactly minLength passes. With minLength 0 nothing
    // is too short, and the caller has to rule out a zero vector.
    if (sum < static_cast<double>(minLength) * minLength) {
        *dst = V{};
        if (lengthOut)
            *lengthOut = 0.0f;
        return false;
    }
    const double length = std::sqrt(sum);
    const float scale = static_cast<float>(1.0 / length);
    *dst = src * scale;
    if (lengthOut)
        *lengthOut = static_cast<float>(length);
    return true;
}

}  // namespace

bool Coord2f::Normalize(float minLength) { return NormalizeInto(this, *this, minLength, nullptr); }
bool Coord2f::Normalize(float minLength, float* length) { return NormalizeInto(this, *this, minLength, length); }
bool Coord3f::Normalize(float minLength) { return NormalizeInto(this, *this, minLength, nullptr); }
bool Coord3f::Normalize(float minLength, float* length) { return NormalizeInto(this, *this, minLength, length); }

bool MathNormalize(Coord2f* dst, const Coord2f& src, float minLength) {
    return NormalizeInto(dst, src, minLength, nullptr);
}

bool MathNormalize(Coord3f* dst, const Coord3f& src, float minLength) {
    return NormalizeInto(dst, src, minLength, nullptr);
}

float MathAngleBetween(const Coord3f& a, const Coord3f& b, const Coord3f& axis) {
    // Removes the part along axis, leaving the vectors in the plane across it. This holds only for
    // a unit axis.
    const Coord3f ra = a - axis * MathDot(a, axis);
    const Coord3f rb = b - axis * MathDot(b, axis);
    const double la = MathDot(ra, ra);
    const double lb = MathDot(rb, rb);
    if (la < TINY_SQUARED || lb < TINY_SQUARED)
        return 0.0f;
    const float angle = MathAcosClamped(static_cast<float>(MathDot(ra, rb) / std::sqrt(la * lb)));
    // The sign follows the right-hand sense about axis: from x to y about z is +90 degrees, from y
    // to x is -90.
    return MathDot(MathCross(ra, rb), axis) < 0.0f ? -angle : angle;
}

void MathAxisAngleBetween(const Coord3f& a, const Coord3f& b, Coord3f* axisOut, float* angleOut) {
    Coord3f ua, ub;
    if (MathDot(a, a) < TINY_SQUARED || MathDot(b, b) < TINY_SQUARED || !MathNormalize(&ua, a, 0.0f) ||
        !MathNormalize(&ub, b, 0.0f)) {
        *axisOut = {1.0f, 0.0f, 0.0f};
        *angleOut = 0.0f;
        return;
    }
    Coord3f axis = MathCross(ua, ub);
    float sine = std::sqrt(MathDot(axis, axis));
    // Rounding can lift the sine just above 1, where asin returns NaN.
    if (sine > 1.0f)
        sine = 1.0f;
    const float cosine = MathDot(ua, ub);
    if (sine < 1e-6f) {
        if (cosine > 0.0f) {
            *axisOut = {1.0f, 0.0f, 0.0f};
            *angleOut = 0.0f;
            return;
        }
        // Opposite: any axis perpendicular to a.
        axis = std::fabs(ua.x) > 0.999f ? Coord3f{0.0f, 0.0f, 1.0f} : Coord3f{0.0f, ua.z, -ua.y};
        // Away from the x axis the candidate is the cross product of ua with x, which is shorter
        // than 1 and needs scaling; close to x it would shrink towards zero, so z is used there.
        axis.Normalize(0.0f);
        *axisOut = axis;
        *angleOut = MATH_PI;
        return;
    }
    *axisOut = axis * (1.0f / sine);
    // asin reaches only 90 degrees, so the cosine's sign picks the half: 120 degrees apart gives
    // sine 0.866, asin 60, and 180 - 60 = 120.
    const float angle = std::asin(sine);
    *angleOut = cosine < 0.0f ? MATH_PI - angle : angle;
}

namespace {

template <class V>
float ClampedParameter(const V& p, const V& a, const V& b) {
    const V ab = b - a;
    const float projection = MathDot(p - a, ab);
    // Also catches a segment of zero length, whose projection is 0, so the division below never
    // meets a zero divisor. For a = (0, 0), b = (4, 0), p = (1, 3) the projection is 4 and the
    // squared length 16, giving 0.25.
    if (projection <= 0.0f)
        return 0.0f;
    const float lengthSq = MathDot(ab, ab);
    if (projection >= lengthSq)
        return 1.0f;
    return projection / lengthSq;
}

template <class V>
float DistanceSqPointSegment(const V& p, const V& a, const V& b, float* t) {
    const float param = ClampedParameter(p, a, b);
    if (t)
        *t = param;
    const V d = p - (a + (b - a) * param);
    return MathDot(d, d);
}

}  // namespace

Coord2f MathClosestPointOnSegment(const Coord2f& p, const Coord2f& a, const Coord2f& b) {
    return a + (b - a) * ClampedParameter(p, a, b);
}

Coord3f MathClosestPointOnSegment(const Coord3f& p, const Coord3f& a, const Coord3f& b) {
    return a + (b - a) * ClampedParameter(p, a, b);
}

float MathDistanceSqPointSegment(const Coord2f& p, const Coord2f& a, const Coord2f& b, float* t) {
    return DistanceSqPointSegment(p, a, b, t);
}

float MathDistanceSqPointSegment(const Coord3f& p, const Coord3f& a, const Coord3f& b, float* t) {
    return DistanceSqPointSegment(p, a, b, t);
}

float MathDistanceSqPointLine(const Coord2f& p, const Coord2f& a, const Coord2f& b) {
    const Coord2f ab = b - a;
    const float lengthSq = MathDot(ab, ab);
    const Coord2f ap = p - a;
    if (lengthSq <= 0.0f)
        return MathDot(ap, ap);
    // The cross product is the length of ab times the distance wanted, hence the division by the
    // squared length. With ab = (4, 0) and ap = (1, 3) it is 12, and 144 / 16 = 9.
    const float cross = MathCross(ab, ap);
    return cross * cross / lengthSq;
}

namespace {

// The crossing of a0 + ta·(a1 − a0) and b0 + tb·(b1 − b0): ta = na / d and
// tb = nb / d; d = 0 for parallel segments.
struct SegmentCrossing {
    float d, na, nb;
};

SegmentCrossing Crossing(const Coord2f& a0, const Coord2f& a1, const Coord2f& b0, const Coord2f& b1) {
    const Coord2f da = a1 - a0;
    const Coord2f db = b1 - b0;
    const Coord2f offset = b0 - a0;
    // Crossing both sides of the line equation with db removes tb, and with da removes ta.
    // Segments (0, 0)-(4, 0) and (1, -1)-(1, 3) give d = 16, na = 4, nb = 4, so both parameters
    // are 0.25.
    return {MathCross(da, db), MathCross(offset, db), MathCross(offset, da)};
}

}  // namespace

// Decides without dividing. Touching end points count as a hit; parallel segments do not, even
// when they overlap.
bool MathSegmentsIntersect(const Coord2f& a0, const Coord2f& a1, const Coord2f& b0, const Coord2f& b1) {
    const SegmentCrossing c = Crossing(a0, a1, b0, b1);
    // Both parameters lie in [0, 1] when their numerators lie between 0
    // and d, whatever the sign of d.
    if (c.d > 0.0f)
        return c.na >= 0.0f && c.na <= c.d && c.nb >= 0.0f && c.nb <= c.d;
    if (c.d < 0.0f)
        return c.na <= 0.0f && c.na >= c.d && c.nb <= 0.0f && c.nb >= c.d;
    return false;
}

bool MathSegmentsIntersect(const Coord2f& a0, const Coord2f& a1, const Coord2f& b0, const Coord2f& b1, float* ta,
                           float* tb) {
    const SegmentCrossing c = Crossing(a0, a1, b0, b1);
    if (c.d == 0.0f)
        return false;
    const float pa = c.na / c.d;
    const float pb = c.nb / c.d;
    // ta and tb are written only on a hit, so they keep their old values otherwise.
    if (pa < 0.0f || pa > 1.0f || pb < 0.0f || pb > 1.0f)
        return false;
    *ta = pa;
    *tb = pb;
    return true;
}

// The same solution as Crossing, but for endless lines: the parameters may be negative or above 1.
bool MathLineLineParams(const Coord2f& p0, const Coord2f& d0, const Coord2f& p1, const Coord2f& d1, float* t0,
                        float* t1) {
    const float d = MathCross(d0, d1);
    if (d == 0.0f)
        return false;
    const Coord2f offset = p1 - p0;
    *t0 = MathCross(offset, d1) / d;
    *t1 = MathCross(offset, d0) / d;
    return true;
}

bool MathLineLineClosest(const Coord3f& p0, const Coord3f& d0, const Coord3f& p1, const Coord3f& d1, float* t0,
                         float* t1) {
    const Coord3f n = MathCross(d0, d1);
    const float nn = MathDot(n, n);
    // nn grows with the lengths of both directions, so the limit does too; for unit directions it
    // means a sine of about 0.001.
    if (nn < 1e-6f)
        return false;
    const Coord3f offset = p1 - p0;
    *t0 = MathDot(MathCross(offset, d1), n) / nn;
    *t1 = MathDot(MathCross(offset, d0), n) / nn;
    return true;
}

namespace {

// Coefficients of |origin + t·dir − centre|² = radius², in double.
struct Quadratic {
    double a, b, c;
};

Quadratic RayCircleQuadratic(const Coord2f& origin, const Coord2f& dir, const Coord2f& centre, float radius) {
    const double ox = static_cast<double>(origin.x) - centre.x;
    const double oy = static_cast<double>(origin.y) - centre.y;
    return {static_cast<double>(dir.x) * dir.x + static_cast<double>(dir.y) * dir.y, 2.0 * (ox * dir.x + oy * dir.y),
            ox * ox + oy * oy - static_cast<double>(radius) * radius};
}

}  // namespace

bool MathRayCircleTest(const Coord2f& origin, const Coord2f& dir, const Coord2f& centre, float radius) {
    const Quadratic q = RayCircleQuadratic(origin, dir, centre, radius);
    return q.a > 0.0 && q.b * q.b - 4.0 * q.a * q.c >= 0.0;
}

bool MathRayCircle(const Coord2f& origin, const Coord2f& dir, const Coord2f& centre, float radius, float* t0,
                   float* t1) {
    // The whole line is tested, so negative parameters, behind the origin, are reported too, with
    // t0 <= t1. Origin (-5, 0), direction (1, 0) and radius 3 about (0, 0) give a = 1, b = -10, c
    // = 16, a root of 6, and so 2 and 8.
    const Quadratic q = RayCircleQuadratic(origin, dir, centre, radius);
    if (q.a <= 0.0)
        return false;
    const double discriminant = q.b * q.b - 4.0 * q.a * q.c;
    if (discriminant < 0.0)
        return false;
    const double root = std::sqrt(discriminant);
    *t0 = static_cast<float>((-q.b - root) / (2.0 * q.a));
    *t1 = static_cast<float>((-q.b + root) / (2.0 * q.a));
    return true;
}

bool MathRayPlane(const Coord3f& origin, const Coord3f& dir, const Plane& plane, float* t) {
    const Coord3f n{plane.x, plane.y, plane.z};
    const float facing = MathDot(n, dir);
    // Refuses near-parallel rays, about 0.6 degrees for unit vectors. Both sides of the plane are
    // accepted, and t may be negative.
    if (std::fabs(facing) <= 0.01f)
        return false;
    *t = -(MathDot(n, origin) + plane.d) / facing;
    return true;
}

Plane MathPlaneFromPoints(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    // The order of the points sets the side the normal faces: swapping b and c flips it. The
    // points must not lie on one line.
    Coord3f n = MathCross(c - a, b - a);
    n.Normalize(0.0f);
    return {n.x, n.y, n.z, -MathDot(n, a)};
}

void MathSphereUnion(const Coord3f& centreA, float radiusA, const Coord3f& centreB, float radiusB,
                     Coord3f* centreOut, float* radiusOut) {
    const Coord3f between = centreB - centreA;
    const float distance = std::sqrt(MathDot(between, between));
    // The two containment tests also cover coinciding centres, so distance is above 0 at the
    // division below. Radii 2 and 4 with centres 10 apart give radius 8, its centre 6 from A.
    if (distance + radiusB <= radiusA) {
        *centreOut = centreA;
        *radiusOut = radiusA;
        return;
    }
    if (distance + radiusA <= radiusB) {
        *centreOut = centreB;
        *radiusOut = radiusB;
        return;
    }
    // The sphere through the two outermost points on the line of the centres.
    const float radius = (distance + radiusA + radiusB) * 0.5f;
    *centreOut = centreA + between * ((radius - radiusA) / distance);
    *radiusOut = radius;
}
