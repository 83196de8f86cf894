/*
 * Holds one area and does its geometry. The constructor keeps either the outline and height of a
 * polygon or, for other types, a box as its minimum and maximum corners. GetBounds serves the box
 * tree, and ContainsPoint makes the exact test through AreaPolygonContainsPoint2D.
 */
#include <algorithm>

#include "Engine/Map/Area/AreaContext.h"

CAreaInst::CAreaInst(uint64_t id, const AreaDesc& desc)
    : m_id(id), m_type(desc.type), m_floor(desc.floor), m_flags(desc.flags) {
    if (m_type == AREA_TYPE_POLYGON) {
        m_points = desc.points;
        m_height = desc.height;
        return;
    }
    m_min = {desc.position.x - desc.extents.x, desc.position.y - desc.extents.y, desc.position.z - desc.extents.z};
    m_max = {desc.position.x + desc.extents.x, desc.position.y + desc.extents.y, desc.position.z + desc.extents.z};
    m_interior = desc.interior;
    m_exterior = desc.exterior;
    m_portals = desc.portals;
}

void CAreaInst::GetAreaDesc(AreaDesc* out) const {
    out->type = m_type;
    out->floor = m_floor;
    out->flags = m_flags;
    out->points = m_points;
    out->height = m_height;
    // Centre and half size come back from the corners: 10 and 30 give 20 and 10. A polygon never
    // set them, so it reports zeros.
    out->position = {(m_min.x + m_max.x) / 2, (m_min.y + m_max.y) / 2, (m_min.z + m_max.z) / 2};
    out->extents = {(m_max.x - m_min.x) / 2, (m_max.y - m_min.y) / 2, (m_max.z - m_min.z) / 2};
    out->interior = m_interior;
    out->exterior = m_exterior;
    out->portals = m_portals;
}

bool CAreaInst::ContainsPoint(const Coord3f& point) const {
    return m_type == AREA_TYPE_POLYGON && AreaPolygonContainsPoint2D(point, m_points.Data(), m_points.Count());
}

BoxTreeBox CAreaInst::GetBounds() const {
    if (m_type != AREA_TYPE_POLYGON)
        return {{m_min.x, m_min.y, m_min.z}, {m_max.x, m_max.y, m_max.z}};
    BoxTreeBox box = {{0, 0, 0}, {0, 0, 0}};
    for (unsigned i = 0; i < m_points.Count(); ++i) {
        const float p[3] = {m_points[i].x, m_points[i].y, m_points[i].z};
        for (unsigned axis = 0; axis < 3; ++axis) {
            // The first point replaces the zeros; otherwise each box would stretch to the origin.
            box.min[axis] = i ? std::min(box.min[axis], p[axis]) : p[axis];
            box.max[axis] = i ? std::max(box.max[axis], p[axis]) : p[axis];
        }
    }
    // Extruded toward negative z, which is up.
    box.min[2] -= m_height;
    return box;
}

bool AreaPolygonContainsPoint2D(const Coord3f& point, const Coord3f* points, unsigned count) {
    bool inside = false;
    // j trails i and starts at the last point, so the closing edge is tested too.
    for (unsigned i = 0, j = count ? count - 1 : 0; i < count; j = i++) {
        const Coord3f& a = points[i];
        const Coord3f& b = points[j];
        // An edge counts only if its ends lie on different sides of point.y, which also rules out
        // a zero divisor. For a square from 0 to 10 and the point (5, 5), only the edge at x = 10
        // toggles.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}
