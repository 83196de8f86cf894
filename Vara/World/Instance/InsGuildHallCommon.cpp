// The guild-hall shape tests.

#include "Vara/World/Instance/InsGuildHallCommon.h"

#include <cmath>

#include "Core/Basics/DataCheck.h"

namespace InstanceClient {

namespace {

// Classifies how a placed object sits against a map location: apart from it, touching it or held
// by it. Fit does the work for both public tests: ShapeOk turns bad shapes away first, then each
// shape has its own distance or polygon test. Boundaries are inclusive here, so spans that share
// just an end point overlap. The bounds function shares the shape check but looks only at the
// ground plane. Nothing is kept between calls.
bool SpansOverlap(float lo0, float hi0, float lo1, float hi1) { return lo0 <= hi1 && lo1 <= hi0; }

// Must run before any polygon access: it ensures a prism has a point array and at least three
// points, which the loops and the default branch of Fit rely on.
bool ShapeOk(const MapLocation& location) {
    switch (location.type) {
        case LOCATION_CYLINDER:
        case LOCATION_POINT:
        case LOCATION_SPHERE:
            return true;
        case LOCATION_PRISM:
            return DATA_CHECK_OK(location.polygon && location.polygonCount >= 3,
                                 "guild hall: a prism location of %u points", location.polygonCount);
        default:
            return DATA_CHECK_OK(false, "guild hall: a location of type %u", location.type);
    }
}

// Even-odd test: counts the edges crossed by a ray from the point towards +x. In the square (0,0),
// (4,0), (4,4), (0,4), the point (1,2) crosses only the edge at x = 4, and one crossing means
// inside.
bool InsidePolygon(const MapLocation& location, float x, float y) {
    bool inside = false;
    const float* p = location.polygon;
    // Starting j at the last point brings in the edge that closes the polygon.
    for (uint32_t i = 0, j = location.polygonCount - 1; i < location.polygonCount; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        // The first condition holds only when the ends lie on different sides of y, so yj - yi is
        // never zero in the division, and a vertex shared by two edges is not counted twice as the
        // ray passes through it.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// Whether some edge of the polygon passes within r of (x, y).
bool EdgeWithin(const MapLocation& location, float x, float y, float r) {
    const float* p = location.polygon;
    for (uint32_t i = 0, j = location.polygonCount - 1; i < location.polygonCount; j = i++) {
        const float ax = p[2 * j], ay = p[2 * j + 1], bx = p[2 * i], by = p[2 * i + 1];
        const float dx = bx - ax, dy = by - ay;
        const float lengthSq = dx * dx + dy * dy;
        // Two equal neighbouring points give an edge of length 0; t = 0 then measures to that
        // point instead of dividing by zero.
        float t = lengthSq > 0 ? ((x - ax) * dx + (y - ay) * dy) / lengthSq : 0;
        // Clamping keeps the nearest point on the edge itself, not on the line extended past its
        // ends.
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float ex = ax + t * dx - x, ey = ay + t * dy - y;
        if (ex * ex + ey * ey <= r * r)
            return true;
    }
    return false;
}

LocationFit Fit(const MapLocation& location, const PlacedObject& object) {
    if (!ShapeOk(location))
        return LocationFit::Neither;
    const float r = object.radius, half = object.height * 0.5f;
    const InsPosition& p = object.at;
    switch (location.type) {
        case LOCATION_CYLINDER: {
            const float h = location.height * 0.5f;
            // Height only has to overlap; the ground distance below then chooses between the fits.
            if (!SpansOverlap(location.z - h, location.z + h, p.z - half, p.z + half))
                return LocationFit::Neither;
            const float d = std::hypot(p.x - location.x, p.y - location.y);
            const float R = location.radius;
            // With R = 10 and r = 3, a distance up to 7 is Contains, up to 13 Touches, and beyond
            // that Neither.
            if (r <= R && d <= R - r)
                return LocationFit::Contains;
            return d <= R + r ? LocationFit::Touches : LocationFit::Neither;
        }
        case LOCATION_POINT:
        case LOCATION_SPHERE: {
            const float R = location.type == LOCATION_POINT ? LOCATION_POINT_RADIUS : location.radius;
            const float dx = p.x - location.x, dy = p.y - location.y, dz = p.z - location.z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (r <= R && d <= R - r)
                return LocationFit::Contains;
            return d <= R + r ? LocationFit::Touches : LocationFit::Neither;
        }
        default: {  // the prism
            if (!SpansOverlap(location.zMin, location.zMax, p.z - half, p.z + half))
                return LocationFit::Neither;
            const bool inside = InsidePolygon(location, p.x, p.y);
            // With radius 0 the inside test alone decides; otherwise a point exactly on an edge
            // would count as an edge hit.
            const bool edge = r > 0 && EdgeWithin(location, p.x, p.y, r);
            // An edge exactly r away already counts as a hit, so it lowers the fit to Touches.
            if (inside && !edge)
                return LocationFit::Contains;
            return inside || edge ? LocationFit::Touches : LocationFit::Neither;
        }
    }
}

}  // namespace

bool InsLocationTouches(const MapLocation& location, const PlacedObject& object) {
    return Fit(location, object) != LocationFit::Neither;
}

bool InsLocationContains(const MapLocation& location, const PlacedObject& object) {
    return Fit(location, object) == LocationFit::Contains;
}

bool InsLocationBounds(const MapLocation& location, float* x0, float* y0, float* x1, float* y1) {
    // On failure the four outputs are left unwritten.
    if (!ShapeOk(location))
        return false;
    if (location.type == LOCATION_PRISM) {
        *x0 = *x1 = location.polygon[0];
        *y0 = *y1 = location.polygon[1];
        for (uint32_t i = 1; i < location.polygonCount; ++i) {
            *x0 = std::fmin(*x0, location.polygon[2 * i]);
            *x1 = std::fmax(*x1, location.polygon[2 * i]);
            *y0 = std::fmin(*y0, location.polygon[2 * i + 1]);
            *y1 = std::fmax(*y1, location.polygon[2 * i + 1]);
        }
        return true;
    }
    const float R = location.type == LOCATION_POINT ? LOCATION_POINT_RADIUS : location.radius;
    *x0 = location.x - R;
    *y0 = location.y - R;
    *x1 = location.x + R;
    *y1 = location.y + R;
    return true;
}

}  // namespace InstanceClient
