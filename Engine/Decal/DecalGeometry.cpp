/*
 * Turns the triangles the environment collects under one decal into textured vertices and indices
 * appended to the caller's arrays. DecalBuildGeometry drives it: each triangle facing the decal is
 * clipped in turn against the six box planes held by Generator, cut into a fan, and Generator maps
 * each remaining corner to texture coordinates. With DECAL_FLAG_FRAMES, ComputeFrames then derives
 * frames from the finished triangles and Weld merges equal vertices, in that order, since Weld
 * sums what ComputeFrames wrote. Indices count from baseIndex, not from the array start, so both
 * helpers subtract it. All builds share one scratch object.
 */
#include "Engine/Decal/DecalGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

constexpr float PLANE_EPSILON = 1e-8f;
constexpr float AXIS_EPSILON = 1e-6f;
constexpr float PI = 3.14159265358979f;

// Welding key: the position and the six trailing floats (uv0, uv1, box).
struct WeldKey {
    float v[9];
};
// Hash and Equal both work on the raw bytes, so they agree with each other. Vertices merge only
// when bit-identical: there is no tolerance, and 0.0 does not match -0.0.
struct WeldKeyTraits {
    static uint32_t Hash(const WeldKey& key) { return HashBytes(key.v, sizeof key.v); }
    static bool Equal(const WeldKey& a, const WeldKey& b) { return std::memcmp(a.v, b.v, sizeof a.v) == 0; }
};

struct ClipPlane {
    Coord3f n;
    float w;
};

// Process-wide scratch storage, reused by every build.
struct GeometryScratch {
    TArray<Coord3f> faces{21};
    TArray<Coord3f> polygon{21};
    TArray<Coord3f> clipped{21};
    TDictionary<WeldKey, uint32_t, WeldKeyTraits> weld;
    TArray<uint32_t> marker{64};
    TArray<uint32_t> moved{64};
};
GeometryScratch& GetGeometryScratch() {
    static GeometryScratch scratch;
    return scratch;
}

Coord3f Normalised(const Coord3f& v) {
    Coord3f n = v;
    n.Normalize(AXIS_EPSILON);
    return n;
}

// Sutherland–Hodgman against one plane; points within the epsilon of the
// plane count as inside.
// Clipping a triangle against six planes gives at most nine points; rounding
// on nearly flat polygons can give more, and past this bound it is dropped.
constexpr unsigned MAX_CLIP_POINTS = 32;

// The two arrays must be different objects, because the output is cleared before the input is
// read. An empty result means the polygon is gone.
void ClipAgainst(const ClipPlane& plane, TArray<Coord3f>* in, TArray<Coord3f>* out) {
    const unsigned count = in->Count();
    out->Clear();
    if (count > MAX_CLIP_POINTS)
        return;
    float d[MAX_CLIP_POINTS];
    int side[MAX_CLIP_POINTS];
    bool anyOutside = false, anyInside = false;
    for (unsigned i = 0; i < count; ++i) {
        d[i] = MathDot(plane.n, (*in)[i]) + plane.w;
        side[i] = d[i] > PLANE_EPSILON ? 1 : d[i] < -PLANE_EPSILON ? -1 : 0;
        anyOutside |= side[i] < 0;
        anyInside |= side[i] > 0;
    }
    // This test comes before the one for points inside, so a polygon lying wholly in the plane is
    // kept, while one that merely touches the plane from outside is dropped.
    if (!anyOutside) {
        for (const Coord3f& p : *in)
            out->Add(p);
        return;
    }
    if (!anyInside)
        return;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned j = (i + 1) % count;
        if (side[i] >= 0)
            out->Add((*in)[i]);
        // The edge is cut only when its ends lie strictly on opposite sides; an end on the plane
        // was already copied and would otherwise appear twice. With distances 3 and -1 the cut
        // lies 3 / (3 + 1) = 0.75 of the way along.
        if (side[i] != 0 && side[j] != 0 && side[i] != side[j])
            out->Add((*in)[i] + ((*in)[j] - (*in)[i]) * (d[i] / (d[i] - d[j])));
    }
}

struct Generator {
    const CDecal& decal;
    Coord3f corner;
    Matrix43 rotation;
    ClipPlane planes[6];

    explicit Generator(const CDecal& d) : decal(d) {
        const Coord3f& P = d.position;
        const Coord3f* axes[3] = {&d.axis1, &d.axis2, &d.axis3};
        const float extent[3] = {d.halfSize.x, d.halfSize.y, d.halfSize.z};
        for (int i = 0; i < 3; ++i) {
            // A point is inside when dot(n, p) + w is not negative. For a centre at 10 along the
            // axis and a half size of 2, w is -8 for one plane and 12 for its opposite, which
            // leaves the range 8 to 12.
            const float at = MathDot(*axes[i], P);
            planes[2 * i] = {*axes[i], extent[i] - at};
            planes[2 * i + 1] = {*axes[i] * -1.0f, extent[i] + at};
        }
        corner = P - d.axis1 * d.halfSize.x - d.axis2 * d.halfSize.y - d.axis3 * d.halfSize.z;
        const Coord3f& a2 = d.axis2;
        const Coord3f& a3 = d.axis3;
        // The angles come from axis3 and axis2 alone. For the axes (0, 1, 0) and (0, 0, 1) all
        // three are zero.
        const Coord3f angles = {std::atan2(a3.y, std::sqrt(a3.x * a3.x + a3.z * a3.z)),
                                -std::atan2(a3.x, std::sqrt(a3.y * a3.y + a3.z * a3.z)), -std::atan2(a2.x, a2.y)};
        MathMatrixFromEuler(&rotation, angles);
    }

    Coord2f BoxCoordinates(const Coord3f& X) const {
        const CDecal& d = decal;
        switch (d.projection) {
        case DECAL_PROJECTION_SPHERICAL: {
            const Coord3f q = MathTransformVector(rotation, X - d.position);
            const float r = std::sqrt(MathDot(q, q));
            // Divided by minus PI, so theta runs from -1 to 0, and the sine in the next line is
            // not positive. For q = (0, 1, 0) the result is {0.5, -0.5}; for q = (1, 0, 0) it is
            // {1, -0.5}.
            const float theta = std::acos(q.z / r) / -PI;
            return {std::acos(q.x / (std::sin(theta * PI) * r)) / PI, theta};
        }
        case DECAL_PROJECTION_CYLINDRICAL: {
            const Coord3f q = MathTransformVector(rotation, X - d.position);
            // Both coordinates run from 0 down to -1: the first with the angle from the rotated y
            // axis, the second with the distance from the corner along axis3.
            return {std::acos(q.y / std::sqrt(q.x * q.x + q.y * q.y)) / -PI,
                    -MathDot(d.axis3, X - corner) / (2 * d.halfSize.z)};
        }
        default:
            // Measured from the box corner, so the coordinates are 0 at the corner, 0.5 at the
            // centre and 1 at the far side.
            return {MathDot(d.axis1, X - corner) / (2 * d.halfSize.x),
                    MathDot(d.axis2, X - corner) / (2 * d.halfSize.y)};
        }
    }

    // A negative offset component mirrors that coordinate.
    static Coord2f TextureSet(Coord2f box, const Coord2f& scale, const Coord2f& offset) {
        if (offset.x < 0)
            box.x = 1 - box.x;
        if (offset.y < 0)
            box.y = 1 - box.y;
        // The offset is added with its sign even after mirroring, and before scaling. Box 0.2 with
        // offset -0.25 and scale 2 becomes (-0.25 + 0.8) * 2 = 1.1.
        return {(offset.x + box.x) * scale.x, (offset.y + box.y) * scale.y};
    }

    DecalVertex Vertex(const Coord3f& X) const {
        const CDecal& d = decal;
        DecalVertex v{};
        v.position = X + d.axis3;  // one unit off the surface
        // With the flag set the three vectors stay zero here, and ComputeFrames fills them once
        // the triangles exist.
        if (!(d.flags & DECAL_FLAG_FRAMES)) {
            v.normal = d.axis3;
            v.tangent = d.axis1;
            v.binormal = d.axis2;
        }
        v.box = BoxCoordinates(X);
        v.uv0 = TextureSet(v.box, d.uvScale0, d.uvOffset0);
        v.uv1 = TextureSet(v.box, d.uvScale1, d.uvOffset1);
        return v;
    }
};

// Frames from each output triangle in index order; a later triangle
// overwrites an earlier one's values on shared vertices.
void ComputeFrames(DecalVertex* v, const uint16_t* indices, unsigned indexCount, uint32_t base) {
    for (unsigned t = 0; t + 2 < indexCount; t += 3) {
        DecalVertex& a = v[indices[t] - base];
        DecalVertex& b = v[indices[t + 1] - base];
        DecalVertex& c = v[indices[t + 2] - base];
        const Coord3f e1 = b.position - a.position, e2 = c.position - a.position;
        const float du1 = b.uv0.x - a.uv0.x, dv1 = b.uv0.y - a.uv0.y;
        const float du2 = c.uv0.x - a.uv0.x, dv2 = c.uv0.y - a.uv0.y;
        // Left unnormalised on purpose of weighting: its length is twice the triangle's area, so
        // larger triangles count for more when Weld adds frames together.
        const Coord3f normal = MathCross(e1, e2);
        Coord3f tangent = {0, 0, 0}, binormal = {0, 0, 0};
        const float det = du2 * dv1 - dv2 * du1;
        // A zero determinant means the triangle has no area in texture space, so no direction can
        // be solved for and the tangent and binormal stay zero.
        if (det != 0) {
            tangent = (e2 * dv1 - e1 * dv2) * (1 / det);
            binormal = (e1 * du2 - e2 * du1) * (1 / det);
        }
        for (DecalVertex* p : {&a, &b, &c}) {
            p->normal = normal;
            p->tangent = tangent;
            p->binormal = binormal;
        }
    }
}

WeldKey KeyOf(const DecalVertex& v) {
    WeldKey key;
    std::memcpy(&key.v[0], &v.position, sizeof(Coord3f));
    // One copy covers uv0, uv1 and box, which relies on the three being adjacent in DecalVertex.
    std::memcpy(&key.v[3], &v.uv0, 6 * sizeof(float));
    return key;
}

// Merges vertices equal in position and in uv0, uv1 and box coordinates:
// their frames are summed into the first copy, indices redirected and the
// holes filled by the last vertices. Then every frame is re-orthonormalised.
void Weld(TArray<DecalVertex>* vertices, unsigned first, TArray<uint16_t>* indices, unsigned firstIndex,
          uint32_t base) {
    GeometryScratch& s = GetGeometryScratch();
    const unsigned count = vertices->Count() - first;
    DecalVertex* v = vertices->Data() + first;
    constexpr uint32_t UNSEEN = 0xFFFFFFFF;
    s.weld.Clear();
    s.marker.SetCount(count);
    s.moved.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        s.marker[i] = UNSEEN;
        s.moved[i] = i;
    }
    for (unsigned k = firstIndex; k < indices->Count(); ++k) {
        const uint32_t local = (*indices)[k] - base;
        // Each vertex is handled at its first use by an index, so its frame is added once however
        // many triangles share it. Vertices without an index stay UNSEEN and count as holes below.
        if (s.marker[local] == UNSEEN) {
            bool existed = false;
            const unsigned slot = s.weld.FindOrAdd(KeyOf(v[local]), &existed);
            if (!existed)
                s.weld.At(slot).value = local;
            const uint32_t keep = s.weld.At(slot).value;
            s.marker[local] = keep;
            if (keep != local) {
                v[keep].normal = v[keep].normal + v[local].normal;
                v[keep].tangent = v[keep].tangent + v[local].tangent;
                v[keep].binormal = v[keep].binormal + v[local].binormal;
            }
        }
        (*indices)[k] = static_cast<uint16_t>(base + s.marker[local]);
    }
    // Holes (duplicates and vertices no index uses) take the last kept vertex.
    unsigned kept = count;
    auto isKept = [&](unsigned i) { return s.marker[i] == i; };
    // With five vertices of which 2 and 3 are holes, vertex 4 moves into slot 2, then slot 3 finds
    // nothing kept behind it and the count ends at 3.
    for (unsigned i = 0; i < kept; ++i) {
        if (isKept(i))
            continue;
        while (kept > i + 1 && !isKept(kept - 1))
            --kept;
        if (kept == i + 1) {
            kept = i;
            break;
        }
        v[i] = v[kept - 1];
        s.moved[kept - 1] = i;
        s.marker[i] = i;
        --kept;
    }
    // The indices still name the slots from before the compaction; moved is the identity for
    // vertices that stayed put.
    for (unsigned k = firstIndex; k < indices->Count(); ++k)
        (*indices)[k] = static_cast<uint16_t>(base + s.moved[(*indices)[k] - base]);
    vertices->SetCount(first + kept);
    for (unsigned i = 0; i < kept; ++i) {
        DecalVertex& p = v[i];
        p.normal.Normalize(AXIS_EPSILON);
        p.tangent.Normalize(AXIS_EPSILON);
        p.binormal.Normalize(AXIS_EPSILON);
        // The binormal is rebuilt from the normal and tangent rather than taken from the sum, and
        // the tangent is then rebuilt from it so that it stands perpendicular to the normal.
        p.binormal = MathCross(p.normal, p.tangent);
        p.tangent = MathCross(p.binormal, p.normal);
    }
}

}  // namespace

// Inverted extremes make the first added point become both min and max.
void DecalBounds::SetEmpty() {
    min = {FLT_MAX, FLT_MAX, FLT_MAX};
    max = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

void DecalBounds::Add(const Coord3f& p) {
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
}

void DecalBounds::Add(const DecalBounds& other) {
    // Adding an empty box corner by corner would pull FLT_MAX into max and ruin the result.
    if (other.IsEmpty())
        return;
    Add(other.min);
    Add(other.max);
}

Matrix43 DecalWorldToBox(const CDecal& decal) {
    // This frame may point opposite to the decal's own axes: for axis2 (0, 1, 0) and axis3 (0, 0,
    // 1), x is (-1, 0, 0) and z is (0, 0, -1). The box is symmetric, so the range is unaffected.
    // The inverse exists only if no half size is zero.
    const Coord3f x = Normalised(MathCross(decal.axis3, decal.axis2));
    const Coord3f& y = decal.axis2;
    const Coord3f z = Normalised(MathCross(x, decal.axis2));
    const Coord3f& p = decal.position;
    const Coord3f& s = decal.halfSize;
    Matrix43 m = {{{x.x * s.x, y.x * s.y, z.x * s.z, p.x},
                   {x.y * s.x, y.y * s.y, z.y * s.z, p.y},
                   {x.z * s.x, y.z * s.y, z.z * s.z, p.z}}};
    m.Invert();
    return m;
}

bool DecalBuildGeometry(CDecal* decal, IDecalEnvironment* environment, TArray<DecalVertex>* vertices,
                        TArray<uint16_t>* indices, uint32_t baseIndex, DecalBounds* bounds) {
    GeometryScratch& s = GetGeometryScratch();
    if (bounds)
        bounds->SetEmpty();
    const Matrix43 worldToBox = DecalWorldToBox(*decal);
    s.faces.Clear();
    // The answer is stored even when it is zero; CDecalGrid::RefreshArea later picks out decals by
    // that zero.
    decal->hitResult = environment->CollectTriangles(decal->position, decal->boundRadius, worldToBox,
                                                     decal->targetFilter, decal->flags, &s.faces);
    if (!decal->hitResult)
        return false;
    ASSERTMSG(s.faces.Count() % 3 == 0, "faces.Count() % 3 == 0");
    const Generator generator(*decal);
    const unsigned firstVertex = vertices->Count(), firstIndex = indices->Count();
    for (unsigned t = 0; t + 2 < s.faces.Count(); t += 3) {
        const Coord3f &p0 = s.faces[t], &p1 = s.faces[t + 1], &p2 = s.faces[t + 2];
        // Triangles whose normal points against axis3 are skipped, while those exactly edge-on
        // pass.
        const Coord3f n = Normalised(MathCross(p2 - p1, p0 - p1));
        if (MathDot(decal->axis3, n) < 0)
            continue;
        s.polygon.Clear();
        s.polygon.Add(p0);
        s.polygon.Add(p1);
        s.polygon.Add(p2);
        for (const ClipPlane& plane : generator.planes) {
            ClipAgainst(plane, &s.polygon, &s.clipped);
            std::swap(s.polygon, s.clipped);
            if (s.polygon.Count() == 0)
                break;
        }
        const unsigned k = s.polygon.Count();
        if (k < 3)
            continue;
        const uint32_t b = baseIndex + (vertices->Count() - firstVertex);
        // Ending at exactly 65,536 is allowed, as the last index is then 65,535. The loop goes on
        // because a later polygon with fewer points may still fit.
        if (b + k > DECAL_MAX_GROUP_VERTICES)
            continue;  // past the 16-bit indices
        // Clipping keeps the polygon convex and its winding unchanged, so a fan from the first
        // point covers it. Five points give (0,1,2), (0,2,3) and (0,3,4), each plus b.
        for (unsigned j = 2; j < k; ++j) {
            indices->Add(static_cast<uint16_t>(b));
            indices->Add(static_cast<uint16_t>(b + j - 1));
            indices->Add(static_cast<uint16_t>(b + j));
        }
        for (const Coord3f& X : s.polygon)
            vertices->Add(generator.Vertex(X));
    }
    if (decal->flags & DECAL_FLAG_FRAMES) {
        ComputeFrames(vertices->Data() + firstVertex, indices->Data() + firstIndex, indices->Count() - firstIndex,
                      baseIndex);
        Weld(vertices, firstVertex, indices, firstIndex, baseIndex);
    }
    if (bounds)
        for (unsigned i = firstVertex; i < vertices->Count(); ++i)
            bounds->Add((*vertices)[i].position);
    // True says only that triangles were collected; clipping may still have left no vertices.
    return true;
}
