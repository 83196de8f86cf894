/*
 * Tells whether a point lies in a map region and how strongly, for spheres, cylinders, extruded
 * outlines, flat polygons and compounds of these. The round shapes share one falloff and the
 * polygons one winding test; a compound asks its children and takes the strongest answer. Boxes
 * are six floats, the three minima before the three maxima. A compound owns its children and frees
 * them through MapShapeDelete, so copies go through MapShapeClone, which gives the new compound
 * children of its own.
 */
#include "Engine/Map/Shape/MapShape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

// An inside-out box: the first box merged into it replaces the limits, and merging it into another
// box changes nothing. Its centre comes out as 0, since FLT_MAX and -FLT_MAX cancel.
void EmptyBox(float box[6]) {
    for (int i = 0; i < 3; ++i) {
        box[i] = FLT_MAX;
        box[3 + i] = -FLT_MAX;
    }
}

void GrowBox(float box[6], const float other[6]) {
    for (int i = 0; i < 3; ++i) {
        box[i] = std::min(box[i], other[i]);
        box[3 + i] = std::max(box[3 + i], other[3 + i]);
    }
}

void RadiusBox(const Coord3f& c, float r, float box[6]) {
    box[0] = c.x - r;
    box[1] = c.y - r;
    box[2] = c.z - r;
    box[3] = c.x + r;
    box[4] = c.y + r;
    box[5] = c.z + r;
}

// Weight of a squared distance between the squared radii.
bool RadialWeight(float d2, float inner, float outer, float* weight) {
    // The fade is linear in the squared distance, so no root is needed: with radii 1 and 3,
    // distance 2 weighs (9 - 4) / (9 - 1) = 0.625. Outside the outer radius weight is left
    // unwritten.
    const float o2 = outer * outer, i2 = inner * inner;
    if (d2 > o2)
        return false;
    // A shell of no width is a hard edge.
    *weight = d2 < i2 || o2 <= i2 ? 1.0f : (o2 - d2) / (o2 - i2);
    return true;
}

// Non-zero winding number of the closed outline around p.
int WindingNumber(float px, float py, const float* xs, const float* ys, unsigned stride, unsigned count) {
    int winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned j = i + 1 == count ? 0 : i + 1;
        const float ax = xs[i * stride], ay = ys[i * stride], bx = xs[j * stride], by = ys[j * stride];
        // cross is positive when p lies left of the edge from a to b. An edge includes its lower
        // end in y but not its upper one, so a vertex level with p is not counted twice and level
        // edges add nothing. For the square (0,0), (2,0), (2,2), (0,2) and p (1,1), the right edge
        // adds 1 and the others 0.
        const float cross = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
        if (ay <= py) {
            if (by > py && cross > 0)
                ++winding;
        } else if (by <= py && cross < 0) {
            --winding;
        }
    }
    return winding;
}

}  // namespace

void CMapShape::GetBounds2D(float rect[4]) const {
    float box[6];
    GetBounds(box);
    rect[0] = box[0];
    rect[1] = box[1];
    rect[2] = box[3];
    rect[3] = box[4];
}

Coord3f CMapShape::GetCenter() const {
    float box[6];
    GetBounds(box);
    return {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
}

bool CMapShapeSphere::Contains(const Coord3f& p, float* weight) const {
    const float dx = p.x - m_center.x, dy = p.y - m_center.y, dz = p.z - m_center.z;
    return RadialWeight(dx * dx + dy * dy + dz * dz, m_inner, m_outer, weight);
}

void CMapShapeSphere::GetBounds(float box[6]) const { RadiusBox(m_center, m_outer, box); }

bool CMapShapeCylinder::Contains(const Coord3f& p, float* weight) const {
    // m_height reaches both up and down from the centre, and the ends cut off without a fade.
    if (p.z < m_center.z - m_height || p.z > m_center.z + m_height)
        return false;
    const float dx = p.x - m_center.x, dy = p.y - m_center.y;
    return RadialWeight(dx * dx + dy * dy, m_inner, m_outer, weight);
}

void CMapShapeCylinder::GetBounds(float box[6]) const { RadiusBox(m_center, m_outer, box); }

CMapShapeExtrudedPolygon::CMapShapeExtrudedPolygon(const Coord2f* points, unsigned count, float horizontalFade,
                                                   float verticalFade, const float zRange[2])
    : m_bottom(zRange[0]), m_top(zRange[1]), m_verticalFade(verticalFade), m_horizontalFade(horizontalFade) {
    // Needs m_bottom and m_top, which the initialisers have set by now, for the box's z limits.
    SetOutline(points, count);
}

void CMapShapeExtrudedPolygon::SetOutline(const Coord2f* points, unsigned count) {
    m_outline.Assign(points, count);
    EmptyBox(m_box);
    for (const Coord2f& p : m_outline) {
        m_box[0] = std::min(m_box[0], p.x);
        m_box[1] = std::min(m_box[1], p.y);
        m_box[3] = std::max(m_box[3], p.x);
        m_box[4] = std::max(m_box[4], p.y);
    }
    m_box[2] = m_bottom;
    m_box[5] = m_top;
}

bool CMapShapeExtrudedPolygon::Contains(const Coord3f& p, float* weight) const {
    const unsigned count = m_outline.Count();
    // The box rejects most points before the outline walk.
    if (p.z < m_box[2] || p.z > m_box[5] || p.x < m_box[0] || p.x > m_box[3] || p.y < m_box[1] || p.y > m_box[4] ||
        count < 3 || !WindingNumber(p.x, p.y, &m_outline[0].x, &m_outline[0].y, 2, count))
        return false;
    const float dz = std::min(std::fabs(m_top - p.z), std::fabs(m_bottom - p.z));
    if (m_horizontalFade == 0 && dz != 0) {
        *weight = 1;
        return true;
    }
    // The horizontal fade is quadratic, the vertical one linear. With a horizontal fade of 4 and
    // an edge 2 away, h is 4 / 16 = 0.25; with a vertical fade of 10 and a cap 5 away, v is 0.5,
    // and the smaller, 0.25, wins.
    float e2 = FLT_MAX;
    const Coord2f q = {p.x, p.y};
    for (unsigned i = 0; i < count; ++i)
        e2 = std::min(e2, PointSegmentDistanceSquared2D(q, m_outline[i], m_outline[i + 1 == count ? 0 : i + 1]));
    // A fade of no distance is a hard edge (the ratio would divide by zero).
    const float h = m_horizontalFade > 0 ? std::min(e2 / (m_horizontalFade * m_horizontalFade), 1.0f) : 1.0f;
    const float v = m_verticalFade > 0 ? std::min(dz / m_verticalFade, 1.0f) : (dz > 0 ? 1.0f : 0.0f);
    *weight = std::min(h, v);
    return true;
}

void CMapShapeExtrudedPolygon::GetBounds(float box[6]) const { std::copy(m_box, m_box + 6, box); }

CMapShapePolygon::CMapShapePolygon(const Coord3f* points, unsigned count) {
    m_points.Assign(points, count);
    EmptyBox(m_box);
    for (const Coord3f& p : m_points) {
        const float v[6] = {p.x, p.y, p.z, p.x, p.y, p.z};
        GrowBox(m_box, v);
    }
}

bool CMapShapePolygon::Contains(const Coord3f& p, float* weight) const {
    const unsigned count = m_points.Count();
    if (count < 3)
        return false;
    const Coord3f& a = m_points[0];
    const Coord3f& b = m_points[1];
    const Coord3f& c = m_points[2];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float n[3] = {std::fabs(uy * vz - uz * vy), std::fabs(uz * vx - ux * vz), std::fabs(ux * vy - uy * vx)};
    // Project along the largest normal component: keep the other two axes.
    const int drop = n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
    // The first three points give the normal, so they should not lie on one line. A level polygon
    // has its largest component in z, drops axis 2 and is tested in x and y; the coordinate along
    // the dropped axis plays no part in the result.
    const int i0 = drop == 0 ? 1 : 0, i1 = drop == 2 ? 1 : 2;
    const float* base = &m_points[0].x;
    const float q[3] = {p.x, p.y, p.z};
    if (!WindingNumber(q[i0], q[i1], base + i0, base + i1, 3, count))
        return false;
    *weight = 1;
    return true;
}

void CMapShapePolygon::GetBounds(float box[6]) const { std::copy(m_box, m_box + 6, box); }

CMapShapeCompound::CMapShapeCompound() { EmptyBox(m_box); }

CMapShapeCompound::~CMapShapeCompound() { DeleteChildren(); }

bool CMapShapeCompound::Contains(const Coord3f& p, float* weight) const {
    // Overlapping children do not add up: weights 0.3 and 0.8 give 0.8. A point that children hold
    // with weight 0, such as one on a sphere's faded rim, counts as outside, and weight is written
    // in that case too.
    float best = 0;
    for (const CMapShape* child : m_children) {
        float w;
        if (child->Contains(p, &w))
            best = std::max(best, w);
    }
    *weight = best;
    return best != 0;
}

void CMapShapeCompound::GetBounds(float box[6]) const { std::copy(m_box, m_box + 6, box); }

void CMapShapeCompound::AddChild(CMapShape* child) {
    // A child listed twice would be deleted twice, so a repeated add does nothing. A new child
    // must not be null and belongs to the compound from here on.
    for (const CMapShape* c : m_children)
        if (c == child)
            return;
    m_children.Add(child);
    float box[6];
    child->GetBounds(box);
    GrowBox(m_box, box);
}

bool CMapShapeCompound::DeleteChild(CMapShape** child) {
    // A shape that is not a child is neither deleted nor cleared. A found one leaves the list
    // before it is freed, so RecomputeBox, needed because merging can only grow a box, does not
    // touch it.
    if (!RemoveChild(*child))
        return false;
    MapShapeDelete(*child);
    *child = nullptr;
    RecomputeBox();
    return true;
}

bool CMapShapeCompound::RemoveChild(CMapShape* child) {
    for (unsigned i = 0; i < m_children.Count(); ++i)
        if (m_children[i] == child) {
            // The last child fills the gap, so A, B, C without A becomes C, B. The removed shape
            // is not freed; that is up to the caller.
            m_children[i] = m_children.Top();
            m_children.Pop();
            return true;
        }
    return false;
}

void CMapShapeCompound::DeleteChildren() {
    for (CMapShape* child : m_children)
        MapShapeDelete(child);
    m_children.Clear();
}

void CMapShapeCompound::RecomputeBox() {
    EmptyBox(m_box);
    for (const CMapShape* child : m_children) {
        float box[6];
        child->GetBounds(box);
        GrowBox(m_box, box);
    }
}

float PointSegmentDistanceSquared2D(const Coord2f& p, const Coord2f& a, const Coord2f& b) {
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    // t is the place of p's projection along the segment; a segment of no length uses its start.
    // For a (0,0), b (4,0) and p (6,1), t is 24 / 16 = 1.5, clamped to 1, and the squared distance
    // to b is 5.
    float t = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = a.x + t * ex - p.x, dy = a.y + t * ey - p.y;
    return dx * dx + dy * dy;
}

CMapShape* MapShapeClone(const CMapShape* shape) {
    if (!shape)
        return nullptr;
    const int category = MemCategoryGetMap();
    // The type tag decides the static casts, so QueryType must match the real class. The caller
    // owns the result.
    switch (shape->QueryType()) {
    case MAP_SHAPE_SPHERE:
        return MemNew<CMapShapeSphere>(category, *static_cast<const CMapShapeSphere*>(shape));
    case MAP_SHAPE_CYLINDER:
        return MemNew<CMapShapeCylinder>(category, *static_cast<const CMapShapeCylinder*>(shape));
    case MAP_SHAPE_EXTRUDED_POLYGON: {
        const auto* s = static_cast<const CMapShapeExtrudedPolygon*>(shape);
        const float z[2] = {s->Bottom(), s->Top()};
        return MemNew<CMapShapeExtrudedPolygon>(category, s->Outline().Data(), s->Outline().Count(),
                                                s->HorizontalFade(), s->VerticalFade(), z);
    }
    case MAP_SHAPE_POLYGON: {
        const auto* s = static_cast<const CMapShapePolygon*>(shape);
        return MemNew<CMapShapePolygon>(category, s->Points().Data(), s->Points().Count());
    }
    case MAP_SHAPE_COMPOUND: {
        const auto* s = static_cast<const CMapShapeCompound*>(shape);
        // Children are cloned one by one; sharing their pointers would make both compounds delete
        // the same shapes.
        auto* copy = MemNew<CMapShapeCompound>(category);
        for (unsigned i = 0; i < s->ChildCount(); ++i)
            copy->AddChild(MapShapeClone(s->Child(i)));
        return copy;
    }
    }
    ASSERT_NO_VALID_CASE(shape->QueryType());
    return nullptr;
}

void MapShapeDelete(CMapShape* shape) {
    if (shape)
        MemDelete(shape);
}
