/*
 * Answers pick, box and listing queries by locking a geoset's buffers through CGeometry and
 * walking its triangles. Picks first move the vertices into a space with the origin at zero and
 * the direction along +z, so a hit's depth is simply its z; the box query uses a space where the
 * box is a fixed cube. Both give each vertex an outcode, drop triangles whose corners share a bit,
 * and run the exact tests on the rest. A pick carries its nearest depth from triangle to triangle,
 * starting at the caller's limit, so each new hit has to beat the last one.
 */
#include "Engine/Gr/GrGeoPick.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoInt.h"

namespace {

// Outcodes of a vertex against the query's volume; a triangle whose three
// codes share a bit lies wholly outside it.
constexpr uint8_t CLIP_X_LOW = 1, CLIP_X_HIGH = 2, CLIP_Y_LOW = 4, CLIP_Y_HIGH = 8, CLIP_Z_LOW = 16,
                  CLIP_Z_HIGH = 32, CLIP_MASK = 0x3F;

// Stream 0 and the indices, locked for the query.
class CGeometry {
public:
    // Both locks are held until the destructor runs, and the raw pointers are good only that long.
    // Indices beyond the last full triple are ignored: 7 indices give 2 triangles.
    explicit CGeometry(GrGeoSet* geoset) : m_geoset(IGrGeoCheck(geoset)) {
        GrGeoVertexBuffer* stream = m_geoset->Stream(0);
        m_fvf = stream->GetFvf();
        ASSERT(m_fvf & (GR_FVF_POSITION | GR_FVF_POSITION_COMPRESSED));
        m_stride = stream->GetStride();
        m_count = stream->GetCount();
        m_vertices = static_cast<const uint8_t*>(stream->Lock());
        m_indices = static_cast<const uint16_t*>(m_geoset->IndexBuffer()->Lock());
        m_triangles = m_geoset->IndexBuffer()->GetCount() / 3;
    }
    ~CGeometry() {
        m_geoset->Stream(0)->Unlock();
        m_geoset->IndexBuffer()->Unlock();
    }
    // A copy would unlock the same buffers a second time.
    CGeometry(const CGeometry&) = delete;
    CGeometry& operator=(const CGeometry&) = delete;

    // Reads the position from the first bytes of the vertex, as floats when that format bit is set
    // and from halves otherwise. The vertex number must be below Count(); it is not checked here.
    Coord3f Position(uint32_t vertex) const {
        // Widened first so that a large buffer's byte offset does not wrap at 32 bits.
        const uint8_t* p = m_vertices + size_t{vertex} * m_stride;
        if (!(m_fvf & GR_FVF_POSITION))
            return Coord3fFromHalves(p);
        Coord3f v;
        // Copied as bytes, since the stride alone does not promise the alignment a Coord3f needs.
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    uint32_t Count() const { return m_count; }
    uint32_t Triangles() const { return m_triangles; }
    const uint16_t* Triangle(uint32_t t) const { return m_indices + 3 * size_t{t}; }
    GrGeoSet* Geoset() const { return m_geoset; }

private:
    GrGeoSet* m_geoset;
    uint32_t m_fvf;
    uint32_t m_stride;
    uint32_t m_count;
    uint32_t m_triangles;
    const uint8_t* m_vertices;
    const uint16_t* m_indices;
};

Coord3f Scaled(const Coord3f& v, float s) { return {v.x * s, v.y * s, v.z * s}; }

// The view down f from e: rows r, v and f itself (not normalised, so depths
// count in f's length), r = normalise(u × f), v = normalise(f × r).
Matrix43 LookDir(const Coord3f& e, const Coord3f& f, const Coord3f& u) {
    Coord3f r = MathCross(u, f);
    // f must not be zero or parallel to u: the cross product would then be zero and this would
    // divide by zero. Pick chooses its hint to rule out the parallel case.
    r = Scaled(r, 1.0f / std::sqrt(MathDot(r, r)));
    Coord3f v = MathCross(f, r);
    v = Scaled(v, 1.0f / std::sqrt(MathDot(v, v)));
    Matrix43 m;
    const Coord3f rows[3] = {r, v, f};
    for (unsigned i = 0; i < 3; ++i) {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
        // Subtracts the origin within the row, giving row · p − row · e, so that p = e lands on
        // (0, 0, 0).
        m.m[i][3] = -MathDot(rows[i], e);
    }
    return m;
}

// Every vertex of stream 0 in pick space: one model transform, or each
// group's run of vertices by its own transform (the last one covering any
// vertices past the runs).
void Place(const CGeometry& geometry, const Matrix43& view, const Matrix43* transforms, const uint32_t* groupSlots,
           const Matrix43* model, TArray<Coord3f>* out) {
    out->SetCount(geometry.Count());
    Matrix43 m;
    // A model transform takes precedence: the group arrays are then not read and may be null.
    if (model) {
        MathMatrixMultiply(&m, *model, view);
        for (uint32_t i = 0; i < geometry.Count(); ++i)
            (*out)[i] = MathTransformPoint(m, geometry.Position(i));
        return;
    }
    ASSERT(transforms && groupSlots);
    const TArray<uint32_t>& runs = geometry.Geoset()->GroupVertexCounts();
    uint32_t first = 0;
    for (uint32_t g = 0; g < runs.Count(); ++g) {
        MathMatrixMultiply(&m, transforms[groupSlots[g]], view);
        // The runs are consecutive and clamped to the buffer. With counts 10 and 20 and 32
        // vertices, group 0 places 0 to 9 and group 1, being last, places 10 to 31.
        const uint32_t last = g + 1 == runs.Count() ? geometry.Count() : std::min(geometry.Count(), first + runs[g]);
        for (; first < last; ++first)
            (*out)[first] = MathTransformPoint(m, geometry.Position(first));
    }
}

// ≤ 0 when p lies on the inner side of the edge u → w (in x and y).
float Edge(const Coord3f& p, const Coord3f& u, const Coord3f& w) {
    // This is the z of (w − u) × (p − u). With u = (0, 0), w = (1, 0) and p = (0, −1) it is −1, so
    // the inner side is the right-hand one, as in a clockwise triangle with y up.
    return (p.y - u.y) * (w.x - u.x) - (p.x - u.x) * (w.y - u.y);
}

// Holds only for the winding FrontFacing accepts, so callers test that first. A point exactly on
// an edge counts as inside.
bool InsideXY(const Coord3f& p, const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    return Edge(p, a, b) <= 0 && Edge(p, b, c) <= 0 && Edge(p, c, a) <= 0;
}

// The z of (c − b) × (a − b): negative for clockwise corners with y up. Edge-on triangles give 0
// and pass, so the callers have to handle a normal without a z part.
bool FrontFacing(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    return (c.x - b.x) * (a.y - b.y) - (c.y - b.y) * (a.x - b.x) <= 0;
}

// The plane through the triangle with unit normal normalise((c − b) × (a − b)).
Plane PlaneOf(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    // The sign matters: this normal has the z that FrontFacing tests, so accepted triangles have z
    // ≤ 0, and TouchPoint relies on that to step towards the nearer side.
    const Plane p = MathPlaneFromPoints(a, b, c);
    return {-p.x, -p.y, -p.z, -p.d};
}

// What a pick volume tells the triangle walk.
struct Volume {
    bool cone;     // a cone of slope `size` about +z, else a cylinder of radius `size`
    float size;
    bool Inside(const Coord3f& p) const {
        // Squares are compared, so no root is needed. A slope of 0.5 at depth 4 gives a radius of
        // 2, and the point (1, 1) passes with 2 ≤ 4.
        const float r = cone ? size * p.z : size;
        return p.x * p.x + p.y * p.y <= r * r;
    }
};

// The depth at which an edge P + sE (s in [0, 1]) enters the volume, from
// the roots of h s² + g s + l = 0; false when it does not.
bool EdgeDepth(const Volume& volume, const Coord3f& P, const Coord3f& E, float* z) {
    // The coefficients come from putting P + sE into x² + y² = r². The cylinder's r is fixed,
    // while the cone's is slope times z, which is why z enters only the cone's terms.
    float h, g, l;
    if (volume.cone) {
        const float t2 = volume.size * volume.size;
        h = E.x * E.x + E.y * E.y - E.z * E.z * t2;
        g = 2 * (P.x * E.x + P.y * E.y - P.z * E.z * t2);
        l = P.x * P.x + P.y * P.y - P.z * P.z * t2;
    } else {
        h = E.x * E.x + E.y * E.y;
        g = 2 * (P.x * E.x + P.y * E.y);
        l = P.x * P.x + P.y * P.y - volume.size * volume.size;
        // An edge along the axis: inside the cylinder or not at all.
        if (h == 0) {
            // x and y do not change along this edge, so l alone tells whether it is inside, and
            // the nearer end is its depth. Dividing by h below would fail here.
            if (l > 0)
                return false;
            *z = E.z <= 0 ? P.z + E.z : P.z;
            return true;
        }
    }
    float s1, s2;
    if (h == 0) {
        // Only a cone gets here with h at 0. One crossing is left, at g s + l = 0, and both roots
        // take it so that the range tests need no extra case.
        s1 = s2 = -l / g;
    } else {
        const float disc = g * g - 4 * h * l;
        if (disc < 0)
            return false;
        const float root = std::sqrt(disc);
        const float r1 = (-g - root) / (2 * h);
        const float r2 = (-g + root) / (2 * h);
        // The roots need sorting because a cone's h can be negative, which swaps them: h = −1, g =
        // 3, l = −2 gives r1 = 2 and r2 = 1.
        s1 = std::min(r1, r2);
        s2 = std::max(r1, r2);
    }
    const bool in1 = s1 >= 0 && s1 <= 1;
    const bool in2 = s2 >= 0 && s2 <= 1;
    if (!in1 && !in2)
        return false;
    // Of two crossings on the edge the nearer one counts: from z 2 to z 6 with roots 0.25 and
    // 0.75, the depth is 2 + 4 · 0.25 = 3. For the cylinder, a single root means one end is
    // inside, so the result is the nearer of that end and the crossing.
    if (in1 && in2)
        *z = E.z > 0 ? P.z + E.z * s1 : P.z + E.z * s2;
    else if (E.z < 0)
        *z = in1 ? P.z + E.z : P.z + E.z * s2;
    else
        *z = in1 ? P.z + E.z * s1 : P.z;
    return true;
}

// Where the volume first touches the triangle's plane.
Coord3f TouchPoint(const Volume& volume, const Plane& plane) {
    const float a = plane.x, b = plane.y, c = plane.z, w = plane.d;
    // The plane faces straight along the axis, so every point of it has the same depth. c is then
    // 1 or −1, and multiplying by it equals dividing. This also keeps k below from being zero.
    if (a == 0 && b == 0)
        return {0, 0, -w * c};
    const float k = std::sqrt(a * a + b * b);
    if (!volume.cone) {
        // With c negative, depth falls fastest against (a, b), so the nearest point is on the rim
        // in that direction. For normal (0.6, 0, −0.8), w = 4 and radius 1, x is −1 and z is 4.25,
        // against 5 on the axis.
        const float x = -a * volume.size / k;
        const float y = -b * volume.size / k;
        return {x, y, -(a * x + b * y + w) / c};
    }
    const float t = volume.size;
    const float z0 = -w / c;
    const float f = k / c;
    // s is the distance from the axis where the plane's depth z0 + f s meets the cone, s = t z;
    // solving both gives this quotient. With z0 = 5, f = −0.75 and t = 0.5, s is about 1.82 and
    // the depth about 3.64. As f is negative for front faces, the divisor does not reach zero.
    const float s = z0 * t / (1 - f * t);
    return {-a * s / k, -b * s / k, s * f + z0};
}

bool AllOutside(const TArray<uint8_t>& codes) {
    // Starts with every bit set, so an empty vertex list counts as outside and the queries return
    // early.
    uint8_t all = CLIP_MASK;
    for (uint32_t i = 0; i < codes.Count(); ++i)
        all &= codes[i];
    return all != 0;
}

bool Rejected(const TArray<uint8_t>& codes, const uint16_t* t) {
    return (codes[t[0]] & codes[t[1]] & codes[t[2]] & CLIP_MASK) != 0;
}

bool PickRay(const CGeometry& geometry, const TArray<Coord3f>& p, float* distance) {
    // The outcodes use the caller's limit, not the shrinking depth, because they are worked out
    // once before the walk.
    const float limit = *distance;
    TArray<uint8_t> codes;
    codes.SetCount(p.Count());
    for (uint32_t i = 0; i < p.Count(); ++i) {
        // The ray has no width, so each vertex is on one side of it in x and in y. Zero counts as
        // high: a triangle with x values 0, 1, 2 is rejected, while one with −1, 0, 0 goes on to
        // the exact test.
        codes[i] = static_cast<uint8_t>((p[i].x < 0 ? CLIP_X_LOW : CLIP_X_HIGH) |
                                        (p[i].y < 0 ? CLIP_Y_LOW : CLIP_Y_HIGH) | (p[i].z < 0 ? CLIP_Z_LOW : 0) |
                                        (p[i].z > limit ? CLIP_Z_HIGH : 0));
    }
    if (AllOutside(codes))
        return false;
    float dist = *distance;
    const Coord3f origin{0, 0, 0};
    for (uint32_t t = 0; t < geometry.Triangles(); ++t) {
        const uint16_t* tri = geometry.Triangle(t);
        if (Rejected(codes, tri))
            continue;
        const Coord3f& a = p[tri[0]];
        const Coord3f& b = p[tri[1]];
        const Coord3f& c = p[tri[2]];
        if (!FrontFacing(a, b, c) || !InsideXY(origin, a, b, c))
            continue;
        const float zmin = std::min({a.z, b.z, c.z});
        const float zmax = std::max({a.z, b.z, c.z});
        // The triangle's plane is n · p = n · a; at x = y = 0 this leaves z = (a · n) / n.z. An
        // edge-on triangle has no such single depth and uses its nearest corner.
        const Coord3f n = MathCross(b - a, c - a);
        // Rounding may carry a crossing of a near edge-on triangle past its
        // vertices: the depth stays between them.
        const float z = n.z != 0 ? std::clamp(MathDot(a, n) / n.z, zmin, zmax) : zmin;
        // A crossing behind the origin gives a negative candidate and leaves the depth as it was.
        const float candidate = std::min(dist, z);
        if (candidate >= 0)
            dist = candidate;
    }
    // A hit exactly at the limit changes nothing and so returns false.
    const bool changed = dist != *distance;
    *distance = dist;
    return changed;
}

bool PickVolume(const CGeometry& geometry, const TArray<Coord3f>& p, const Volume& volume, float* distance) {
    const float limit = *distance;
    TArray<uint8_t> codes;
    codes.SetCount(p.Count());
    for (uint32_t i = 0; i < p.Count(); ++i) {
        const Coord3f& v = p[i];
        uint8_t code;
        if (!volume.cone || v.z > 0) {
            // The bounds are the square around the volume's circle at this depth: slope 0.5 at z 4
            // gives w = 2, so x = 3 is coded high. Corners of that square pass here and are
            // settled by the exact tests.
            const float w = volume.cone ? v.z * volume.size : volume.size;
            code = static_cast<uint8_t>((v.x < -w ? CLIP_X_LOW : 0) | (v.x > w ? CLIP_X_HIGH : 0) |
                                        (v.y < -w ? CLIP_Y_LOW : 0) | (v.y > w ? CLIP_Y_HIGH : 0) |
                                        (v.z > limit ? CLIP_Z_HIGH : 0) | (!volume.cone && v.z < 0 ? CLIP_Z_LOW : 0));
        } else {
            // Behind the apex the cone has no width, so the sign of x and y decides. This agrees
            // with the codes in front: x < 0 with z ≤ 0 also satisfies x < −slope · z, so two
            // vertices that share the bit lie beyond the same plane.
            code = static_cast<uint8_t>((v.x < 0 ? CLIP_X_LOW : CLIP_X_HIGH) | (v.y < 0 ? CLIP_Y_LOW : CLIP_Y_HIGH) |
                                        CLIP_Z_LOW);
        }
        codes[i] = code;
    }
    if (AllOutside(codes))
        return false;
    float dist = *distance;
    for (uint32_t t = 0; t < geometry.Triangles(); ++t) {
        const uint16_t* tri = geometry.Triangle(t);
        if (Rejected(codes, tri))
            continue;
        const Coord3f v[3] = {p[tri[0]], p[tri[1]], p[tri[2]]};
        if (!FrontFacing(v[0], v[1], v[2]))
            continue;
        const float zmin = std::min({v[0].z, v[1].z, v[2].z});
        // No point of a triangle is nearer than its nearest corner, so one that cannot improve the
        // result is dropped before the costlier tests.
        if (zmin >= dist)
            continue;
        // Depth over a flat triangle is lowest at a corner, so with all three inside no crossing
        // has to be found.
        if (volume.Inside(v[0]) && volume.Inside(v[1]) && volume.Inside(v[2])) {
            dist = zmin;
            continue;
        }
        const Plane plane = PlaneOf(v[0], v[1], v[2]);
        if (plane.z != 0) {
            const Coord3f touch = TouchPoint(volume, plane);
            // The touch point is the nearest the whole plane comes within the volume; if that is
            // no improvement, neither is any part of the triangle.
            if (touch.z >= dist)
                continue;
            if (InsideXY(touch, v[0], v[1], v[2])) {
                dist = touch.z;
                continue;
            }
        }
        // Reached when the triangle is edge-on or the touch point misses it, which leaves the
        // edges as the place of first contact.
        for (unsigned e = 0; e < 3; ++e) {
            const Coord3f& from = v[e];
            float z;
            // An edge wholly inside the cylinder has no root in range and reports nothing. Its
            // ends still count, through the two edges that leave for the outer corner.
            if (EdgeDepth(volume, from, v[(e + 1) % 3] - from, &z))
                dist = std::min(dist, z);
        }
    }
    const bool changed = dist != *distance;
    *distance = dist;
    return changed;
}

bool Pick(GrGeoSet* geoset, const Matrix43* transforms, const uint32_t* groupSlots, const Matrix43* model,
          const Coord3f& origin, const Coord3f& direction, const Volume& volume, float* distance) {
    const CGeometry geometry(geoset);
    // Picks an axis that cannot be parallel to the direction: (0, 1, 0) takes the x axis, while
    // (1, 0, 0) and (0, 0, 1) take the y axis.
    const Coord3f hint = std::fabs(direction.y) > std::fabs(direction.x) ? Coord3f{1, 0, 0} : Coord3f{0, 1, 0};
    TArray<Coord3f> placed;
    Place(geometry, LookDir(origin, direction, hint), transforms, groupSlots, model, &placed);
    // Without width the volume is a line, which is tested by the point where it passes through
    // each triangle.
    if (volume.size == 0)
        return PickRay(geometry, placed, distance);
    return PickVolume(geometry, placed, volume, distance);
}

// The separating-axis test of a triangle against the box [−1, 1]³: the nine
// edge-cross-axis directions, the three box axes, then the triangle's plane.
bool TriangleTouchesUnitBox(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
    const Coord3f v[3] = {a, b, c};
    const Coord3f edges[3] = {b - a, c - b, a - c};
    const Coord3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    auto separated = [&v](const Coord3f& axis) {
        const float p0 = MathDot(v[0], axis), p1 = MathDot(v[1], axis), p2 = MathDot(v[2], axis);
        // Half the cube's extent along this axis. The axis need not have unit length, as both
        // sides scale alike. An edge parallel to a box axis gives a zero cross product, and 0 > 0
        // is false, so it separates nothing.
        const float radius = std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z);
        // The comparisons are strict, so a triangle that just touches the cube is not separated
        // from it.
        return std::min({p0, p1, p2}) > radius || std::max({p0, p1, p2}) < -radius;
    };
    for (const Coord3f& edge : edges) {
        for (const Coord3f& axis : axes) {
            if (separated(MathCross(edge, axis)))
                return false;
        }
    }
    for (const Coord3f& axis : axes) {
        if (separated(axis))
            return false;
    }
    return !separated(MathCross(edges[0], edges[1]));
}

}  // namespace

bool GrGeoPickPerspective(GrGeoSet* geoset, const Matrix43* transforms, const uint32_t* groupSlots,
                          const Matrix43* modelTransform, const Coord3f& origin, const Coord3f& direction,
                          float slope, float* distance) {
    return Pick(geoset, transforms, groupSlots, modelTransform, origin, direction, Volume{true, slope}, distance);
}

bool GrGeoPickOrthographic(GrGeoSet* geoset, const Matrix43* transforms, const uint32_t* groupSlots,
                           const Matrix43* modelTransform, const Coord3f& origin, const Coord3f& direction,
                           float radius, float* distance) {
    return Pick(geoset, transforms, groupSlots, modelTransform, origin, direction, Volume{false, radius}, distance);
}

// Results are appended, and out is left as it was when nothing touches the box.
void GrGeoGetTrianglesInBox(GrGeoSet* geoset, const Matrix43& boxTransform, TArray<Coord3f>* out) {
    const CGeometry geometry(geoset);
    TArray<Coord3f> placed;
    placed.SetCount(geometry.Count());
    TArray<uint8_t> codes;
    codes.SetCount(geometry.Count());
    for (uint32_t i = 0; i < geometry.Count(); ++i) {
        const Coord3f v = placed[i] = MathTransformPoint(boxTransform, geometry.Position(i));
        codes[i] = static_cast<uint8_t>((v.x < -1 ? CLIP_X_LOW : 0) | (v.x > 1 ? CLIP_X_HIGH : 0) |
                                        (v.y < -1 ? CLIP_Y_LOW : 0) | (v.y > 1 ? CLIP_Y_HIGH : 0) |
                                        (v.z < -1 ? CLIP_Z_LOW : 0) | (v.z > 1 ? CLIP_Z_HIGH : 0));
    }
    if (AllOutside(codes))
        return;
    for (uint32_t t = 0; t < geometry.Triangles(); ++t) {
        const uint16_t* tri = geometry.Triangle(t);
        if (Rejected(codes, tri))
            continue;
        // A code of 0 means the vertex is in the box or on its surface, which settles the matter
        // without the thirteen axis tests.
        const bool vertexInside = !codes[tri[0]] || !codes[tri[1]] || !codes[tri[2]];
        if (!vertexInside && !TriangleTouchesUnitBox(placed[tri[0]], placed[tri[1]], placed[tri[2]]))
            continue;
        // Reads the positions again because placed holds them in box space.
        for (unsigned k = 0; k < 3; ++k)
            out->Add(geometry.Position(tri[k]));
    }
}

// Applies no group transform and follows index order, so shared vertices repeat: a quad of two
// triangles appends six positions.
void GrGeoGetTriangles(GrGeoSet* geoset, TArray<Coord3f>* out) {
    const CGeometry geometry(geoset);
    for (uint32_t t = 0; t < geometry.Triangles(); ++t) {
        for (unsigned k = 0; k < 3; ++k)
            out->Add(geometry.Position(geometry.Triangle(t)[k]));
    }
}
