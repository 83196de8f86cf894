/*
 * Turns the simulated points into a finished vertex buffer and later hands that buffer out on
 * request. GrClothWrite skins the leading vertices from the current pose, blends the others
 * between the last two simulation steps, closes the welds and packs everything into m_output with
 * a writer chosen by vertex layout. GrCloth::Output then copies or converts m_output and adds the
 * indices. Both take the cloth's lock and share m_output and m_outputLevel, so Output returns what
 * the latest GrClothWrite left.
 */
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/Model/GrModel.h"

namespace {

// Borrowed pointers into the cloth's arrays, good only until one of those is resized. The tangent
// pointers need not point at anything when the chosen writer has no tangent frame, since it never
// reads them.
struct ClothWriteArrays {
    const Coord3f* positions;
    const Coord3f* normals;
    const Coord3f* tangents;
    const Coord3f* bitangents;
    const float* texCoords;  // uvSets pairs per vertex
};

using ClothVertexWriter = void (*)(uint8_t* out, uint32_t count, const ClothWriteArrays& a);

// Position, normal (negated for the back faces), the tangent frame when
// kept, then UV texture-coordinate pairs; all floats.
template <unsigned UV, bool TANGENTS, bool FLIPPED>
void WriteVertices(uint8_t* out, uint32_t count, const ClothWriteArrays& a) {
    // Each vertex takes 6 floats, 6 more with tangents and 2 per UV set: UV = 1 without tangents
    // gives 8 floats, or 32 bytes. m_stride has to match this size, because the buffer size and
    // the start of the back faces are computed from it.
    auto* f = reinterpret_cast<float*>(out);
    const float sign = FLIPPED ? -1.0f : 1.0f;
    for (uint32_t i = 0; i < count; ++i) {
        const Coord3f& p = a.positions[i];
        const Coord3f& n = a.normals[i];
        *f++ = p.x, *f++ = p.y, *f++ = p.z;
        *f++ = sign * n.x, *f++ = sign * n.y, *f++ = sign * n.z;
        if constexpr (TANGENTS) {
            const Coord3f& t = a.tangents[i];
            const Coord3f& b = a.bitangents[i];
            *f++ = t.x, *f++ = t.y, *f++ = t.z;
            *f++ = b.x, *f++ = b.y, *f++ = b.z;
        }
        if constexpr (UV > 0) {
            std::memcpy(f, a.texCoords + size_t{i} * 2 * UV, sizeof(float) * 2 * UV);
            f += 2 * UV;
        }
    }
}

template <unsigned UV>
constexpr ClothVertexWriter WRITERS_OF[2][2] = {{&WriteVertices<UV, false, false>, &WriteVertices<UV, false, true>},
                                                {&WriteVertices<UV, true, false>, &WriteVertices<UV, true, true>}};

// Keyed by (uvSets, tangent frame, flipped).
constexpr const ClothVertexWriter (*WRITERS[GR_CLOTH_MAX_UV_SETS + 1])[2] = {
    WRITERS_OF<0>, WRITERS_OF<1>, WRITERS_OF<2>, WRITERS_OF<3>, WRITERS_OF<4>};

// The bools index the table as 0 or 1; a set count above GR_CLOTH_MAX_UV_SETS would read past its
// end, hence the assert.
ClothVertexWriter FindWriter(uint32_t uvSets, bool tangents, bool flipped) {
    ASSERTMSG(uvSets <= GR_CLOTH_MAX_UV_SETS, "output");
    return WRITERS[uvSets][tangents][flipped];
}

Coord3f Lerp(const Coord3f& a, const Coord3f& b, float t) { return a + (b - a) * t; }

// A vector too short to normalize comes back unchanged, not as zero.
Coord3f Normalized(const Coord3f& v) {
    const float lengthSq = MathDot(v, v);
    return lengthSq > 1e-24f ? v * (1.0f / std::sqrt(lengthSq)) : v;
}

// Skins the first skinned vertices from their rest positions and frames.
void SkinOutput(GrCloth& c, const ClothSkin& skin, uint32_t skinned) {
    const bool tangents = c.m_restTangents.Count() > 0;
    if (tangents) {
        ASSERTMSG(c.m_restTangents.Count() == c.m_restNormals.Count(), "lockedTangentCount == lockedNormalCount");
        ASSERTMSG(c.m_restTangents.Count() == c.m_restBitangents.Count(),
                  "lockedTangentCount == m_restBitangents.Count()");
    }
    Matrix43 m;
    // Vertex i uses vertex group i. A vertex beyond the rest normals or tangents gets no such
    // vector here; GrClothWrite fills it in from the simulated frame.
    for (uint32_t i = 0; i < skinned; ++i) {
        GrClothBlend(c, skin, i, &m);
        c.m_outPositions[i] = GrClothTransformPoint(m, c.m_restPositions[i]);
        if (i < c.m_restNormals.Count())
            c.m_outNormals[i] = GrClothTransformVector(m, c.m_restNormals[i]);
        if (tangents && i < c.m_restTangents.Count()) {
            c.m_outTangents[i] = GrClothTransformVector(m, c.m_restTangents[i]);
            c.m_outBitangents[i] = GrClothTransformVector(m, c.m_restBitangents[i]);
        }
    }
}

// Blending two unit vectors linearly shortens the result, so it is normalized again; without
// interpolation the latest frame is copied as it stands.
void InterpolateFrame(const TArray<Coord3f>& now, const TArray<Coord3f>& before, TArray<Coord3f>& out, uint32_t from,
                      uint32_t count, float r, bool interpolate) {
    for (uint32_t i = from; i < count; ++i)
        out[i] = interpolate ? Normalized(Lerp(before[i], now[i], r)) : now[i];
}

}  // namespace

void GrClothWriteVertices(GrCloth* cloth, GrModel* model, uint32_t submodelIndex) {
    GrClothCheck(cloth);
    IGrIdCast(model, DDI_ID_MODEL);
    GrClothWrite(cloth, {model, submodelIndex, true, model->m_debugToken});
}

void GrClothWrite(GrCloth* cloth, const ClothModelView& view) {
    GrCloth& c = *cloth;
    CCriticalSectionScope scope(c.Lock());
    const uint32_t level = c.m_lodLevel;
    c.m_outputLevel = level;
    ClothPointSet& cps = c.m_cps[level];
    const uint32_t count = cps.count;
    const bool frame = c.m_flags & GR_CLOTH_TANGENT_FRAME;
    ASSERTMSG(count <= c.m_restPositions.Count(), "verts <= m_restPositions.Count()");
    ASSERTMSG(count == c.m_normals.Count() && count == c.m_normalsPrev.Count(),
              "verts == m_normals.Count() && verts == m_normalsPrev.Count()");
    if (frame) {
        ASSERTMSG((c.m_fvf & GR_FVF_NORMAL) && (c.m_fvf & GR_FVF_TANGENT) && (c.m_fvf & GR_FVF_BITANGENT),
                  "IS_TRUE(m_fvf & GR_FVF_NORMAL) && IS_TRUE(m_fvf & GR_FVF_TANGENT) && IS_TRUE(m_fvf & "
                  "GR_FVF_BITANGENT)");
        ASSERTMSG(count == c.m_tangents.Count() && count == c.m_tangentsPrev.Count(),
                  "verts == m_tangents.Count() && verts == m_tangentsPrev.Count()");
        ASSERTMSG(count == c.m_bitangents.Count() && count == c.m_bitangentsPrev.Count(),
                  "verts == m_bitangents.Count() && verts == m_bitangentsPrev.Count()");
    }
    // m_stepRemaining counts down to the next step, so r climbs from about 0 after a step to 1
    // before the next, and the picture trails the simulation by up to one step. With three
    // quarters of the interval left, r is 0.25 and a point sits a quarter of the way from its
    // previous to its current position.
    const float r = 1.0f - c.m_stepRemaining / GR_CLOTH_STEP_SECONDS;
    // Vertex groups are ordered with the locked vertices first, then one per attraction.
    const uint32_t skinned = c.m_numLockedVerts + c.m_attractions.Count();
    ASSERTMSG(c.m_vertGroups.Count() >= skinned, "m_vertGroups.Count() >= lockedVerts");
    c.m_outPositions.SetCount(count);
    c.m_outNormals.SetCount(count);
    c.m_outTangents.SetCount(frame ? count : 0);
    c.m_outBitangents.SetCount(frame ? count : 0);
    ClothSkin skin;
    GrClothGetSkin(view.model, view.submodelIndex, c.m_placement, &skin);
    SkinOutput(c, skin, skinned);
    const Coord3f* now = cps.Current();
    const Coord3f* before = cps.Previous();
    for (uint32_t i = skinned; i < count; ++i)
        c.m_outPositions[i] = Lerp(before[i], now[i], r);
    // The two ends of a weld may come from different sources, one skinned and one interpolated, so
    // they are made equal again after both passes; otherwise the seam could open.
    for (uint32_t i = cps.weldStart; i < cps.constraints.Count(); ++i)
        c.m_outPositions[cps.constraints[i].index[0]] = c.m_outPositions[cps.constraints[i].index[1]];
    for (uint32_t k = 0; k < c.m_attractions.Count(); ++k) {
        Coord3f& p = c.m_outPositions[c.m_attractions[k].vertex];
        p = Lerp(p, c.m_outPositions[c.m_numLockedVerts + k], c.m_attractions[k].weight);
    }
    // Vertices with rest frames keep their skinned ones; level 1 shows the
    // last step's frames as they are.
    const uint32_t framed = c.m_restNormals.Count() < count ? c.m_restNormals.Count() : count;
    InterpolateFrame(c.m_normals, c.m_normalsPrev, c.m_outNormals, framed, count, r, level == 0);
    if (frame) {
        const uint32_t tangentFramed = c.m_restTangents.Count() < count ? c.m_restTangents.Count() : count;
        InterpolateFrame(c.m_tangents, c.m_tangentsPrev, c.m_outTangents, tangentFramed, count, r, level == 0);
        InterpolateFrame(c.m_bitangents, c.m_bitangentsPrev, c.m_outBitangents, tangentFramed, count, r, level == 0);
    }
    const ClothWriteArrays arrays{c.m_outPositions.Data(), c.m_outNormals.Data(), c.m_outTangents.Data(),
                                  c.m_outBitangents.Data(), c.m_texCoords.Data()};
    c.m_output.SetCount(c.m_stride * count * (c.m_doubleSided ? 2 : 1));
    FindWriter(c.m_uvSets, frame, false)(c.m_output.Data(), count, arrays);
    // The back faces are a second full set of vertices right behind the first, with only the
    // normal negated.
    if (c.m_doubleSided)
        FindWriter(c.m_uvSets, frame, true)(c.m_output.Data() + size_t{c.m_stride} * count, count, arrays);
}

uint32_t GrCloth::Output(const GrDynasetOutputArgs& args) {
    CCriticalSectionScope scope(Lock());
    const uint32_t vertexCount = GetVertexCount();
    ASSERTMSG(args.vertexCount == vertexCount, "vertexCount == GetVertexCount()");
    ASSERTMSG(size_t{vertexCount} * m_stride <= m_output.Count(), "vertexCount * stride <= m_output.Bytes()");
    *args.transformed = 1;
    // An empty cloth succeeds without touching the vertex or index buffers.
    if (!vertexCount)
        return 1;
    if (args.fvf == m_fvf)
        std::memcpy(args.vertices, m_output.Data(), size_t{vertexCount} * m_stride);
    else
        GrFvfConvertEx(args.vertices, 0, args.fvf, m_output.Data(), m_fvf, vertexCount, args.groupMap,
                       args.groupMatrixCount, args.groupMatrices, false, 0);
    if (args.indexCount) {
        // The level recorded by GrClothWrite is used, not m_lodLevel, which may have changed
        // since; the indices must belong to the vertices in m_output.
        const TArray<uint16_t>& indices = m_indices[m_outputLevel];
        ASSERTMSG(args.indexCount == indices.Count(), "indexCount == m_indices.Count()");
        std::memcpy(args.indices, indices.Data(), sizeof(uint16_t) * args.indexCount);
    }
    return 1;
}
