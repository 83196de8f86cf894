#include "Engine/Services/Polygon/Polygon.h"

#include <cmath>

#include "Core/Basics/Assert.h"

namespace {

// Edge contribution in the kept coordinates (u, v). The cross value is
// truncated before its sign counts, so points within 1 of the edge's line
// count as on it. Edges whose v range misses the point cost two compares.
inline int EdgeWinding(float u, float v, float u0, float v0, float u1, float v1) {
    if (v0 <= v) {
        if (v < v1 && std::trunc((u1 - u0) * (v - v0) - (u - u0) * (v1 - v0)) > 0.0f)
            return 1;
    } else if (v1 <= v) {
        if (std::trunc((u1 - u0) * (v - v0) - (u - u0) * (v1 - v0)) < 0.0f)
            return -1;
    }
    return 0;
}

}  // namespace

int PolygonWindingNumber(const PolyPoint2& point, const PolyPoint2* points, unsigned count) {
    if (count == 0)
        return 0;
    int winding = 0;
    const PolyPoint2* a = &points[count - 1];
    for (unsigned i = 0; i < count; ++i) {
        const PolyPoint2* b = &points[i];
        winding += EdgeWinding(point.x, point.y, a->x, a->y, b->x, b->y);
        a = b;
    }
    return winding;
}

int PolygonWindingNumber3(const PolyPoint3& point, const PolyPoint3* points, unsigned count) {
    if (count < 3)
        return 0;
    const PolyPoint3 e0{points[1].x - points[0].x, points[1].y - points[0].y, points[1].z - points[0].z};
    const PolyPoint3 e1{points[2].x - points[0].x, points[2].y - points[0].y, points[2].z - points[0].z};
    const float nx = std::fabs(e0.y * e1.z - e0.z * e1.y);
    const float ny = std::fabs(e0.z * e1.x - e0.x * e1.z);
    const float nz = std::fabs(e0.x * e1.y - e0.y * e1.x);
    // 0: (y, z), 1: (x, z), 2: (x, y)
    const int plane = (nx > ny && nx > nz) ? 0 : (ny >= nx && ny > nz) ? 1 : 2;
    auto u = [plane](const PolyPoint3& p) { return plane == 0 ? p.y : p.x; };
    auto v = [plane](const PolyPoint3& p) { return plane == 2 ? p.y : p.z; };
    int winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const PolyPoint3& a = points[i];
        const PolyPoint3& b = points[(i + 1) % count];
        winding += EdgeWinding(u(point), v(point), u(a), v(a), u(b), v(b));
    }
    return winding;
}
