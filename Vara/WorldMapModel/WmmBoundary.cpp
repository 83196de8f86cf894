/*
 * Builds a ring-shaped mesh around a polygon: opaque vertices on the polygon, transparent ones on
 * a surrounding circle, so that interpolation makes the fade. The first renderer added triggers
 * BuildGeometry, which stores vertices and indices relative to the centre; CreateRendererModel
 * then copies them into a mesh for a given renderer and rescales only the texture coordinates.
 */
#include "Vara/WorldMapModel/WmmBoundary.h"

#include <cfloat>
#include <cmath>

#include "Core/Basics/MathCommon.h"

namespace {

constexpr float TEXTURE_REPEAT = 32.0f;
constexpr float BAND_MARGIN = 500.0f;

Coord2f Unit(Coord2f v) {
    const float lengthSq = v.x * v.x + v.y * v.y;
    // A vector shorter than about 1e-6 becomes zero instead of being divided by a length near
    // zero.
    if (lengthSq < 1e-12f)
        return {0.0f, 0.0f};
    const float length = std::sqrt(lengthSq);
    return {v.x / length, v.y / length};
}

}  // namespace

WmmInstanceBoundary::WmmInstanceBoundary(const Coord2f* points, unsigned count)
    : WmmModel(WORLD_MAP_MODEL_TYPE_INSTANCE_BOUNDARY, 0) {
    // Non-finite points are left out because one of them would spread through the averaged centre
    // into all vertices. They still count towards the limit, which applies to the input index.
    for (unsigned i = 0; i < count && i < WMM_BOUNDARY_POINTS_MAX; ++i)
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y))
            m_points.Add(points[i]);
}

Coord2f WmmInstanceBoundary::GetSize(const IWmmRenderer*) const { return {FLT_MAX, FLT_MAX}; }

void WmmInstanceBoundary::OnRendererAdded(IWmmRenderer* renderer, uint32_t, float) {
    if (!m_built)
        BuildGeometry(renderer);
}

Coord2f WmmInstanceBoundary::OffsetToCircle(Coord2f p, Coord2f v, float d) {
    v = Unit(v);
    const float distance = std::sqrt(p.x * p.x + p.y * p.y);
    if (distance < 1e-6f)
        return {v.x * d, v.y * d};
    // b: the angle between the ray and the way back to the centre.
    const float cosB = (v.x * -p.x + v.y * -p.y) / distance;
    const float b = std::acos(cosB < -1.0f ? -1.0f : (cosB > 1.0f ? 1.0f : cosB));
    if (std::fabs(MATH_PI - b) < 0.1f)
        return {v.x * d, v.y * d};
    // Law of sines in the triangle of centre, P and result: the angle at the result follows from
    // b, the rest is the angle at the centre, and that gives the length along the ray. P must lie
    // inside the circle, or the asin argument can exceed 1. P (3, 0), v (0, 1), d 5: b is 90
    // degrees, sin(a) is 0.8, along is 4, the result (3, 4).
    const float atResult = std::asin(std::sin(b) * distance / d);
    const float a = MATH_PI - atResult - b;
    if (a < 0.0f)
        return {0.0f, 0.0f};
    const float along = std::sin(a) * d / std::sin(b);
    return {p.x + v.x * along, p.y + v.y * along};
}

void WmmInstanceBoundary::BuildGeometry(const IWmmRenderer* renderer) {
    // Set before the point check, so a polygon with too few points is not tried again for the next
    // renderer.
    m_built = true;
    const unsigned n = m_points.Count();
    if (n < 3)
        return;
    const float scale = renderer->GetIconScale();
    Coord2f centre{0.0f, 0.0f};
    for (const Coord2f& point : m_points)
        centre.x += point.x / static_cast<float>(n), centre.y += point.y / static_cast<float>(n);
    m_centre = centre;
    float farthestSq = -INFINITY;
    for (const Coord2f& point : m_points) {
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        farthestSq = dx * dx + dy * dy > farthestSq ? dx * dx + dy * dy : farthestSq;
    }
    const Coord2f at = renderer->FromContinent(centre);
    const auto uv = [scale](WmmVertex& vertex) {
        vertex.u = vertex.x / (TEXTURE_REPEAT * scale), vertex.v = vertex.y / (TEXTURE_REPEAT * scale);
    };
    TArray<Coord2f> inner;
    for (const Coord2f& point : m_points) {
        const Coord2f p = renderer->FromContinent(point);
        inner.Add({p.x - at.x, p.y - at.y});
        WmmVertex vertex{inner.Top().x, inner.Top().y, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
        uv(vertex);
        m_vertices.Add(vertex);
    }
    // The turn at point 0 gives the winding. For (0,0), (1,0), (1,1), (0,1) a is (0,1) and b is
    // (1,0) from the corner, cross is -1 and side 1, so the first edge's normal is (0,-1), away
    // from the square.
    const Coord2f a = inner[n - 1], b = inner[1], o = inner[0];
    const float cross = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    // The edge normals point out of the polygon whichever way it winds.
    const float side = cross < 0.0f ? 1.0f : -1.0f;
    const float r = std::sqrt(farthestSq);
    // The radius is converted as the difference of two converted points, which cancels the shift
    // of the origin. The margin is added afterwards, in the renderer's units.
    const float d = renderer->FromContinent({r, r}).x - renderer->FromContinent({0.0f, 0.0f}).x + BAND_MARGIN;
    for (unsigned i = 0; i < n; ++i) {
        const Coord2f& p = inner[i];
        const Coord2f& prev = inner[i ? i - 1 : n - 1];
        const Coord2f& next = inner[i + 1 < n ? i + 1 : 0];
        const Coord2f toNext = Unit({next.x - p.x, next.y - p.y});
        const Coord2f toPrev = Unit({prev.x - p.x, prev.y - p.y});
        // The negated sum of the directions to both neighbours points away from them, along the
        // bisector of the corner.
        const Coord2f corner = OffsetToCircle(p, {-(toNext.x + toPrev.x), -(toNext.y + toPrev.y)}, d);
        const Coord2f middle = {(p.x + next.x) / 2, (p.y + next.y) / 2};
        const Coord2f normal = {toNext.y * side, -toNext.x * side};
        const Coord2f edge = OffsetToCircle(middle, normal, d);
        for (const Coord2f& outer : {corner, edge}) {
            WmmVertex vertex{outer.x, outer.y, 0.0f, 0x00000000u, 0.0f, 0.0f};
            uv(vertex);
            m_vertices.Add(vertex);
        }
    }
    // Inner points hold indices 0 to n-1, then each point has a corner and an edge vertex at n+2i
    // and n+2i+1. Three triangles fill the band along an edge. With n = 4 the last edge has i 3, j
    // 0, c 10, e 11 and cNext 4, which closes the ring.
    for (unsigned i = 0; i < n; ++i) {
        const unsigned j = (i + 1) % n, c = n + 2 * i, e = c + 1, cNext = n + 2 * j;
        for (unsigned index : {i, c, e, i, e, j, j, e, cNext})
            m_indices.Add(static_cast<uint16_t>(index));
    }
}

CWmmQuad* WmmInstanceBoundary::CreateRendererModel(IWmmRenderer* renderer) {
    if (!m_indices.Count())
        return nullptr;
    CWmmQuad* mesh = CWmmQuad::CreateMesh(WMM_BOUNDARY_MATERIAL);
    const float scale = renderer->GetIconScale();
    // The vertex is taken by value, so the shared geometry keeps its own texture coordinates while
    // this mesh gets the renderer's. At scale 2, x = 64 gives u = 1.
    for (WmmVertex vertex : m_vertices) {
        vertex.u = vertex.x / (TEXTURE_REPEAT * scale), vertex.v = vertex.y / (TEXTURE_REPEAT * scale);
        mesh->GetVertices().Add(vertex);
    }
    for (uint16_t index : m_indices)
        mesh->GetIndices().Add(index);
    return mesh;
}
