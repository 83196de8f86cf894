/*
 * Turns a few numbers into vertex and index arrays or image memory, then hands them to the
 * geometry and texture creators. Generated geometry passes through one wrapper on its way to a
 * model, which drops the builder's own reference and lets a failed build through as null. Pictures
 * are filled level by level in image memory, which is either freed once the texture is made or
 * handed over with the transfer flag. The checkerboard is the one object kept here between calls:
 * the first request builds it, later ones share it, and the shutdown call releases it. Nothing
 * here takes a lock, so calls that touch the checkerboard must not overlap.
 */
#include "Engine/Gr/Scene/GrBuildShapes.h"

#include <array>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTexCube.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Services/Random/RandomGenerators.h"

namespace {

// position, normal, tangent, bitangent, one 2-float texture set.
constexpr uint32_t FVF_TANGENT_FRAME = 0x169;
// position, normal, one 2-float texture set.
constexpr uint32_t FVF_PLAIN = 0x109;
constexpr uint32_t MAX_VERTICES = 65536;  // what 16-bit indices reach
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;

// Handed to the geometry creator as raw memory, so the field order has to follow the order listed
// for FVF_TANGENT_FRAME, with no padding: 14 floats make the 56 bytes asserted below.
struct FrameVertex {
    float pos[3], normal[3], tangent[3], bitangent[3], uv[2];
};
static_assert(sizeof(FrameVertex) == 56);
struct PlainVertex {
    float pos[3], normal[3], uv[2];
};
static_assert(sizeof(PlainVertex) == 32);

// Common exit for builders whose indices are generated. The assert knows two layouts and measures
// any format other than FVF_TANGENT_FRAME against PlainVertex, so a third vertex type needs its
// own case here.
GrGeoSet* MakeGeo(uint32_t vertexCount, uint32_t fvf, const void* vertices, const TArray<uint16_t>& indices,
                  int category) {
    ASSERT(GrFvfCalcStride(fvf) == (fvf == FVF_TANGENT_FRAME ? sizeof(FrameVertex) : sizeof(PlainVertex)));
    return GrGeoCreate(vertexCount, fvf, vertices, indices.Count(), indices.Data(), category, 1);
}

// Box faces: normal, tangent, bitangent.
struct BoxFrame {
    float n[3], t[3], b[3];
};
// BoxVertex::frame indexes this table, so the row order is tied to BOX_VERTICES. In all six rows
// tangent × bitangent gives the negated normal; a changed row should keep that handedness.
constexpr BoxFrame BOX_FRAMES[6] = {
    {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},   // bottom
    {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},   // top
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},  // -y
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // +x
    {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}},  // +y
    {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, // -x
};
// Corner choice per axis: 0 min, 1 max, 2 centre.
struct BoxVertex {
    uint8_t x, y, z, frame;
    float u, v;
};
// Corners repeat because each face needs its own normal and texture coordinates: 0-4 bottom, 5-9
// top (centre first), then four each for -y, +x, +y and -x. Around the sides u grows by a quarter
// per face, so the min x, min y edge has u 0 on the -y face and u 1 on the -x face; sharing those
// vertices would run the texture backwards across the last face.
constexpr BoxVertex BOX_VERTICES[26] = {
    {2, 2, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 0.25f},    {1, 0, 0, 0, 0.25f, 0.25f}, {1, 1, 0, 0, 0.5f, 0.25f},
    {0, 1, 0, 0, 0.75f, 0.25f}, {2, 2, 1, 1, 0, 1},      {0, 0, 1, 1, 0, 0.75f},    {1, 0, 1, 1, 0.25f, 0.75f},
    {1, 1, 1, 1, 0.5f, 0.75f}, {0, 1, 1, 1, 0.75f, 0.75f}, {0, 0, 0, 2, 0, 0.25f},  {1, 0, 0, 2, 0.25f, 0.25f},
    {0, 0, 1, 2, 0, 0.75f},    {1, 0, 1, 2, 0.25f, 0.75f}, {1, 0, 0, 3, 0.25f, 0.25f}, {1, 1, 0, 3, 0.5f, 0.25f},
    {1, 0, 1, 3, 0.25f, 0.75f}, {1, 1, 1, 3, 0.5f, 0.75f}, {1, 1, 0, 4, 0.5f, 0.25f}, {0, 1, 0, 4, 0.75f, 0.25f},
    {1, 1, 1, 4, 0.5f, 0.75f}, {0, 1, 1, 4, 0.75f, 0.75f}, {0, 1, 0, 5, 0.75f, 0.25f}, {0, 0, 0, 5, 1, 0.25f},
    {0, 1, 1, 5, 0.75f, 0.75f}, {0, 0, 1, 5, 1, 0.75f},
};
// The first 24 entries are two fans of four triangles around the cap centres 0 and 5, the other 24
// are two triangles per side. By the right-hand rule each triangle's winding points along its face
// normal: 10, 11, 12 goes along +x, then up, which gives -y.
constexpr uint16_t BOX_INDICES[48] = {
    0,  2,  1,  0,  3,  2,  0,  4,  3,  0,  1,  4,  5,  6,  7,  5,  7,  8,  5,  8,  9,  5,  9,  6,
    10, 11, 12, 12, 11, 13, 14, 15, 16, 16, 15, 17, 18, 19, 20, 20, 19, 21, 22, 23, 24, 24, 23, 25,
};

void Copy3(float out[3], const float in[3]) { std::memcpy(out, in, 3 * sizeof(float)); }
void Set3(float out[3], float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Columns 0 ... count: the angle grows by step and returns to exactly 0 at
// the last column, so the seam repeats the first column bit for bit.
template <typename F>
void ForEachColumn(unsigned count, float step, F&& f) {
    float theta = 0;
    for (unsigned i = 0; i <= count; ++i) {
        // Only the angle wraps, not the column number: the callback still gets i = count, so a
        // texture coordinate of i / count ends at 1 while the position matches column 0.
        if (i == count)
            theta = 0;
        f(i, theta);
        theta += step;
    }
}

// Arrow pointer: B black, W white, anything else transparent; rows past the
// list and columns past each row's text are transparent.
constexpr const char* ARROW_ROWS[] = {
    "B",          "BB",          "BWB",          "BWWB",        "BWWWB",       "BWWWWB",     "BWWWWWB",
    "BWWWWWWB",   "BWWWWWWWB",   "BWWWWWWWWB",   "BWWWWWWWWWB", "BWWWWWWBBBBB", "BWWWBWWB",   "BWWBBWWB",
    "BWB--BWWB",  "BB---BWWB",   "B-----BWWB",   "------BWWB",  "-------BWWB", "-------BWWB", "--------BB",
};
constexpr unsigned ARROW_SIDE = 32;
// DXT1 stores 4 x 4 texel blocks, so the 32 x 32 picture has 8 x 8 = 64 of them.
constexpr unsigned ARROW_BLOCKS = (ARROW_SIDE / 4) * (ARROW_SIDE / 4);

// The row is walked up to its terminator instead of indexed by x, because rows differ in length
// and reading past the end of one would not compile as a constant expression. Code 2 is not
// produced.
constexpr unsigned ArrowCode(unsigned x, unsigned y) {
    if (y >= std::size(ARROW_ROWS))
        return 3;
    const char* row = ARROW_ROWS[y];
    for (unsigned i = 0; row[i]; ++i)
        if (i == x)
            return row[i] == 'B' ? 0 : row[i] == 'W' ? 1 : 3;
    return 3;
}

// DXT1 index words with c0 = black <= c1 = white (three colours and
// transparency): code 0 black, 1 white, 3 transparent.
constexpr std::array<uint32_t, ARROW_BLOCKS> MakeArrowWords() {
    std::array<uint32_t, ARROW_BLOCKS> words{};
    for (unsigned block = 0; block < ARROW_BLOCKS; ++block) {
        // Blocks run left to right, then down, eight to a row: block 9 starts at texel (4, 4). The
        // 8 is ARROW_SIDE / 4 and must change with it.
        const unsigned bx = block % 8 * 4, by = block / 8 * 4;
        // Texel p of the block takes bits 2p and 2p + 1. Block 0 covers the starts of "B", "BB",
        // "BWB" and "BWWB", whose rows give the bytes FC, F0, C4 and 14 from the lowest up, so its
        // word is 0x14C4F0FC.
        for (unsigned p = 0; p < 16; ++p)
            words[block] |= ArrowCode(bx + p % 4, by + p / 4) << (2 * p);
    }
    return words;
}
constexpr std::array<uint32_t, ARROW_BLOCKS> ARROW_WORDS = MakeArrowWords();

constexpr uint32_t CHECKER_SIDE = 512;
// One 4 x 4 block spans the largest level, so the colour builders write a single block per level.
constexpr uint32_t COLOR_SIDE = 4;
constexpr uint32_t NOISE_SEED = 1234567;

// Device-thread state, like the colour caches.
GrTexture* s_checker;

// Consumes the caller's reference to geo. A null geo is passed on as a null model, which lets the
// model builders nest the geometry call without testing it.
GrModel* WrapInModel(GrGeoSet* geo, GrMaterial* material, uint32_t createFlags) {
    if (!geo)
        return nullptr;
    GrIdObject* geosets[1] = {reinterpret_cast<GrIdObject*>(geo)};
    GrModel* model = GrModelCreate(1, geosets, &material, 0, nullptr, nullptr, createFlags, nullptr);
    // Runs whether or not the model was made: on success the model is left as the holder of the
    // geometry, on failure the geometry is not leaked.
    GrGeoRelease(geo);
    return model;
}

}  // namespace

GrGeoSet* GrBuildBox(const Coord3f* minPoint, const Coord3f* maxPoint) {
    // Equal corners pass, so a box may be flat along an axis; only reversed corners are rejected.
    ASSERT(maxPoint->x >= minPoint->x);
    ASSERT(maxPoint->y >= minPoint->y);
    ASSERT(maxPoint->z >= minPoint->z);
    // Indexed by the corner choice 0, 1 or 2, so x from -2 to 4 gives {-2, 4, 1}. The z centre is
    // a plain 0 because no entry of BOX_VERTICES picks it; a vertex that did would need the real
    // midpoint.
    const float axes[3][3] = {
        {minPoint->x, maxPoint->x, (minPoint->x + maxPoint->x) / 2},
        {minPoint->y, maxPoint->y, (minPoint->y + maxPoint->y) / 2},
        {minPoint->z, maxPoint->z, 0},
    };
    FrameVertex vertices[26];
    for (unsigned i = 0; i < 26; ++i) {
        const BoxVertex& in = BOX_VERTICES[i];
        const BoxFrame& frame = BOX_FRAMES[in.frame];
        FrameVertex& out = vertices[i];
        Set3(out.pos, axes[0][in.x], axes[1][in.y], axes[2][in.z]);
        Copy3(out.normal, frame.n);
        Copy3(out.tangent, frame.t);
        Copy3(out.bitangent, frame.b);
        out.uv[0] = in.u;
        out.uv[1] = in.v;
    }
    return GrGeoCreate(26, FVF_TANGENT_FRAME, vertices, 48, BOX_INDICES, MemCategoryGetUncategorizedGeo(), 1);
}

GrGeoSet* GrBuildCylinder(const float centre[2], const float zRange[2], float radius, unsigned slices) {
    ASSERTMSG(slices >= 3, "rings >= 3");
    // Computed in 64 bits so that a huge slice count cannot wrap round to a small one and pass the
    // test. The largest count accepted is 16382, which needs 65534 vertices.
    const uint64_t vertexCount = 4ull * slices + 6;
    if (vertexCount > MAX_VERTICES) {
        LogPrintfA(LOG_ERROR, "GrBuildCylinder: %u slices need more vertices than 16-bit indices reach", slices);
        return nullptr;
    }
    const unsigned s = slices;
    const float cx = centre[0], cy = centre[1], z0 = zRange[0], z1 = zRange[1];
    // The angle from the centre up to the rim sets v as on a sphere, with the cap centres as poles
    // at 1 and 0. For height 2 and radius 1 the angle is a quarter of PI, so the rims get v 0.75
    // and 0.25.
    const float a = std::atan2(std::fabs(z1 - z0) / 2, radius);
    const float vTop = 0.5f + a / PI, vBottom = 0.5f - a / PI;

    TArray<PlainVertex> vertices;
    vertices.SetCount(static_cast<unsigned>(vertexCount));
    PlainVertex* v = vertices.Data();
    // Layout: top centre, s + 1 top rim vertices, bottom centre, s + 1 bottom rim vertices, then s
    // + 1 top and bottom pairs for the side. With s = 3 these start at 0, 1, 5, 6 and 10, and the
    // last index is 17. The index loops below rely on these offsets.
    v[0] = {{cx, cy, z1}, {0, 0, 1}, {0.5f, 1}};
    v[s + 2] = {{cx, cy, z0}, {0, 0, -1}, {0.5f, 0}};
    // Each rim point is written twice, once with the cap's vertical normal and once with the
    // side's radial one; sharing them would shade the sharp edge as if it were round.
    ForEachColumn(s, TWO_PI / static_cast<float>(s), [&](unsigned i, float theta) {
        const float c = std::cos(theta), n = std::sin(theta), u = static_cast<float>(i) / static_cast<float>(s);
        const float x = cx + c * radius, y = cy + n * radius;
        v[1 + i] = {{x, y, z1}, {0, 0, 1}, {u, vTop}};
        v[s + 3 + i] = {{x, y, z0}, {0, 0, -1}, {u, vBottom}};
        v[2 * s + 4 + 2 * i] = {{x, y, z1}, {c, n, 0}, {u, vTop}};
        v[2 * s + 5 + 2 * i] = {{x, y, z0}, {c, n, 0}, {u, vBottom}};
    });

    TArray<uint16_t> indices;
    // s triangles per cap and 2s for the side make 4s triangles. The three loops below must emit
    // exactly that many, since emit writes through a bare pointer with no bounds check.
    indices.SetCount(12 * s);
    uint16_t* out = indices.Data();
    auto emit = [&out](unsigned a0, unsigned a1, unsigned a2) {
        *out++ = static_cast<uint16_t>(a0);
        *out++ = static_cast<uint16_t>(a1);
        *out++ = static_cast<uint16_t>(a2);
    };
    for (unsigned i = 0; i < s; ++i)
        emit(0, 1 + i, 2 + i);
    // The rim vertices are taken in the opposite order to the top cap, so that the winding faces
    // down.
    for (unsigned i = 0; i < s; ++i)
        emit(s + 2, s + 4 + i, s + 3 + i);
    for (unsigned i = 0; i < s; ++i) {
        // k and k + 1 are the top and bottom of column i, k + 2 and k + 3 those of the next. The
        // last slice reaches the repeated seam column, so there is no wrap back to column 0.
        const unsigned k = 2 * s + 4 + 2 * i;
        emit(k, k + 1, k + 2);
        emit(k + 2, k + 1, k + 3);
    }
    return MakeGeo(static_cast<uint32_t>(vertexCount), FVF_PLAIN, v, indices, MemCategoryGetUncategorizedGeo());
}

// Vertices form a grid of slices + 1 latitude rows, south to north, with rings + 1 columns each. A
// 16 by 32 sphere has 17 × 33 = 561 vertices and 6 × 16 × 32 = 3072 indices.
GrGeoSet* GrBuildSphere(const Coord3f* centre, unsigned slices, float radius, unsigned rings) {
    ASSERT(slices >= 1);
    ASSERT(rings >= 3);
    const uint64_t vertexCount = (uint64_t{slices} + 1) * (uint64_t{rings} + 1);
    if (vertexCount > MAX_VERTICES) {
        LogPrintfA(LOG_ERROR, "GrBuildSphere: %u x %u segments need more vertices than 16-bit indices reach", slices,
                   rings);
        return nullptr;
    }
    const unsigned S = slices, R = rings;
    TArray<FrameVertex> vertices;
    vertices.SetCount(static_cast<unsigned>(vertexCount));
    FrameVertex* v = vertices.Data();
    float phi = -HALF_PI;
    // The first and last rows collapse onto the poles but keep a full set of columns, so each
    // column has its own u and tangent there. The angle is summed step by step, so the north pole
    // is met only to within rounding.
    for (unsigned j = 0; j <= S; ++j, phi += PI / static_cast<float>(S)) {
        const float cp = std::cos(phi), sp = std::sin(phi);
        ForEachColumn(R, TWO_PI / static_cast<float>(R), [&](unsigned i, float theta) {
            const float ct = std::cos(theta), st = std::sin(theta);
            FrameVertex& out = v[j * (R + 1) + i];
            Set3(out.normal, ct * cp, st * cp, sp);
            // Reads the unit normal just stored, so the normal has to be set first.
            Set3(out.pos, centre->x + radius * out.normal[0], centre->y + radius * out.normal[1],
                 centre->z + radius * out.normal[2]);
            // The tangent points towards growing theta and the bitangent towards growing phi.
            // Taking the tangent from theta alone keeps it at unit length at the poles, where the
            // rows shrink to a point.
            Set3(out.tangent, -st, ct, 0);
            Set3(out.bitangent, -ct * sp, -st * sp, cp);
            out.uv[0] = static_cast<float>(i) / static_cast<float>(R);
            out.uv[1] = static_cast<float>(j) / static_cast<float>(S);
        });
    }
    TArray<uint16_t> indices;
    indices.SetCount(6 * S * R);
    uint16_t* out = indices.Data();
    for (unsigned j = 0; j < S; ++j) {
        // a is the first vertex of the band's southern row and b that of its northern row. In the
        // polar bands one of the two triangles per cell has practically no area, which keeps the
        // index count the same for all bands.
        const unsigned a = j * (R + 1), b = a + R + 1;
        for (unsigned i = 0; i < R; ++i) {
            const unsigned tri[6] = {b + i, a + i, b + i + 1, b + i + 1, a + i, a + i + 1};
            for (unsigned index : tri)
                *out++ = static_cast<uint16_t>(index);
        }
    }
    return MakeGeo(static_cast<uint32_t>(vertexCount), FVF_TANGENT_FRAME, v, indices,
                   MemCategoryGetUncategorizedGeo());
}

GrGeoSet* GrBuildQuad(const float rect[4], int unitTexcoords, float z, int category) {
    static constexpr float UNIT_UV[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    static constexpr float SIGN_UV[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    // Any value other than 1 selects the sign coordinates. The unit set runs v against y (y0 gets
    // 1, y1 gets 0), while the sign set follows both axes.
    const float(*uv)[2] = unitTexcoords == 1 ? UNIT_UV : SIGN_UV;
    const float corners[4][2] = {{rect[0], rect[1]}, {rect[0], rect[3]}, {rect[2], rect[1]}, {rect[2], rect[3]}};
    PlainVertex vertices[4];
    for (unsigned i = 0; i < 4; ++i)
        vertices[i] = {{corners[i][0], corners[i][1], z}, {0, 0, -1}, {uv[i][0], uv[i][1]}};
    // The winding matches the -z normal as long as x0 < x1 and y0 < y1. The corners are not
    // checked, and swapping one pair turns the triangles round but not the normal.
    static constexpr uint16_t INDICES[6] = {0, 1, 2, 2, 1, 3};
    return GrGeoCreate(4, FVF_PLAIN, vertices, 6, INDICES, category, 1);
}

GrModel* GrBuildBoxModel(const Coord3f* minPoint, const Coord3f* maxPoint, GrMaterial* material) {
    return WrapInModel(GrBuildBox(minPoint, maxPoint), material, 0);
}

GrModel* GrBuildCylinderModel(const float centre[2], const float zRange[2], float radius, unsigned slices,
                              GrMaterial* material, uint32_t createFlags) {
    return WrapInModel(GrBuildCylinder(centre, zRange, radius, slices), material, createFlags);
}

GrModel* GrBuildSphereModel(const Coord3f* centre, unsigned slices, float radius, unsigned rings,
                            GrMaterial* material) {
    return WrapInModel(GrBuildSphere(centre, slices, radius, rings), material, 0);
}

GrModel* GrBuildQuadModel(const float rect[4], int unitTexcoords, float z, GrMaterial* material) {
    return WrapInModel(GrBuildQuad(rect, unitTexcoords, z, MemCategoryGetGr()), material, 0);
}

GrModel* GrBuildMeshModel(const Coord3f* positions, unsigned vertexCount, const uint16_t* indices,
                          unsigned indexCount, GrMaterial* material) {
    // Exactly 65536 vertices are still accepted, since the highest index is then 65535.
    if (!vertexCount || vertexCount > MAX_VERTICES || indexCount < 3)
        return nullptr;
    TArray<PlainVertex> vertices;
    vertices.SetCount(vertexCount);
    for (unsigned i = 0; i < vertexCount; ++i)
        vertices[i] = {{positions[i].x, positions[i].y, positions[i].z}, {0, 0, 0}, {0, 0}};
    // Indices left over after the last whole triangle are ignored: with 8 indices the loop handles
    // two triangles and stops.
    for (unsigned i = 0; i + 2 < indexCount; i += 3) {
        // Tested before the indices are used to read positions or write normals. One index out of
        // range refuses the whole mesh, before any geometry exists.
        if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount)
            return nullptr;
        const Coord3f& a = positions[indices[i]];
        const Coord3f& b = positions[indices[i + 1]];
        const Coord3f& c = positions[indices[i + 2]];
        const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The cross product is left unnormalised, so its length is twice the triangle's area and
        // larger faces weigh more in a shared vertex: a right triangle with sides 3 and 4 adds a
        // vector of length 12.
        const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        for (unsigned k = 0; k < 3; ++k)
            for (unsigned axis = 0; axis < 3; ++axis)
                vertices[indices[i + k]].normal[axis] += n[axis];
    }
    // Vertices that no triangle uses, or whose face normals cancel out, have length 0 and keep a
    // zero normal instead of dividing by zero.
    for (PlainVertex& vertex : vertices) {
        const float length =
            std::sqrt(vertex.normal[0] * vertex.normal[0] + vertex.normal[1] * vertex.normal[1] +
                      vertex.normal[2] * vertex.normal[2]);
        for (float& axis : vertex.normal)
            axis = length > 0 ? axis / length : 0;
    }
    TArray<uint16_t> list;
    // Drops the same leftover indices that the loop above skipped, so the geometry holds just the
    // triangles that were checked.
    list.Assign(indices, indexCount - indexCount % 3);
    return WrapInModel(MakeGeo(vertexCount, FVF_PLAIN, vertices.Data(), list, MemCategoryGetGr()), material, 0);
}

GrTexture* GrBuildColorImageTexture(uint32_t argb, uint32_t textureFlags) {
    uint8_t block[16];
    uint32_t format;
    // Yields the block, its size in bytes and the format to allocate with, so it has to come
    // before the image is made.
    const unsigned blockBytes = GrBuildColorBlock(argb, block, &format);
    const Coord2u dims = {COLOR_SIDE, COLOR_SIDE};
    ImgBits image = GrImageAlloc(format, dims, 0, MemCategoryGetGrImg(), 1);
    if (!image)
        return nullptr;
    const unsigned levels = ImgMemCountLevels(image);
    for (unsigned level = 0; level < levels; ++level)
        std::memcpy(image[level], block, blockBytes);
    GrTexture* texture = GrTex2dCreateFromBits(image, format, dims, levels, textureFlags, MemCategoryGetGrImg(), 1);
    // The image is still ours at this point, whether or not the texture was made, so textureFlags
    // must not include GR_TEXTURE_TRANSFER_OWNERSHIP.
    GrImageFree(image);
    return texture;
}

GrTexture* GrBuildColorCubeTexture(uint32_t argb, uint32_t textureFlags) {
    uint8_t block[16];
    uint32_t format;
    const unsigned blockBytes = GrBuildColorBlock(argb, block, &format);
    const Coord2u dims = {COLOR_SIDE, COLOR_SIDE};
    const unsigned levels = GrImageCalcLevels(format, dims);
    ImgBits* faces = GrImageAllocCube(format, dims, levels);
    if (!faces)
        return nullptr;
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned level = 0; level < levels; ++level)
            std::memcpy(faces[face][level], block, blockBytes);
    GrTexture* texture = GrTexCubeCreateFromBits(faces, format, dims, levels, textureFlags, MemCategoryGetGrImg());
    GrImageFree(faces);
    return texture;
}

GrMaterial* GrBuildColorMaterial(uint32_t argb, uint32_t materialFlags, uint32_t textureFlags, int category,
                                 uint8_t tag) {
    GrTexture* texture = GrBuildColorTexture(argb, textureFlags, category, tag);
    if (!texture)
        return nullptr;
    // The top byte of the colour is its alpha: 0xFF336699 takes the built-in path, 0x80336699 the
    // textured one.
    GrMaterial* material = (argb >> 24) == 0xFF ? GrMaterialCreateBuiltin(texture, materialFlags, 0)
                                                : GrMaterialCreateFromTexture(texture, 0, materialFlags, 0);
    // Gives back the reference taken above in both the success and the failure case; a material
    // that keeps the texture has to hold its own.
    texture->Release();
    return material;
}

// The flags and category count only for the call that builds the texture; later callers get the
// same one whatever they pass.
GrTexture* GrBuildCheckerTexture(uint32_t textureFlags, int category) {
    if (!s_checker) {
        const Coord2u dims = {CHECKER_SIDE, CHECKER_SIDE};
        const unsigned levels = GrImageCalcLevels(GR_FORMAT_ARGB_8888, dims);
        ImgBits image = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, levels, category, 1);
        if (!image)
            return nullptr;
        for (unsigned level = 0; level < levels; ++level) {
            const uint32_t side = std::max(CHECKER_SIDE >> level, 1u);
            uint32_t* texels = reinterpret_cast<uint32_t*>(image[level]);
            // Bit 4 of x ^ y flips every 16 texels along either axis. At (20, 5) the result is 17,
            // which has the bit, so the texel is white; at (20, 18) it is 6, so the texel is zero.
            // Levels 16 texels wide or smaller are zero throughout.
            for (uint32_t y = 0; y < side; ++y)
                for (uint32_t x = 0; x < side; ++x)
                    texels[y * side + x] = ((x ^ y) & 16) ? 0xFFFFFFFF : 0;
        }
        // The texture takes the image.
        s_checker = GrTex2dCreateFromBits(image, GR_FORMAT_ARGB_8888, dims, levels,
                                          textureFlags | GR_TEXTURE_TRANSFER_OWNERSHIP, category, 1);
        if (!s_checker)
            return nullptr;
    }
    // The creation reference stays with s_checker, so the texture outlives its callers until
    // GrBuildShutdown; each caller gets and releases one of its own.
    s_checker->AddRef();
    return s_checker;
}

GrTexture* GrBuildCheckerTextureDefault() { return GrBuildCheckerTexture(0, MemCategoryGetGrImg()); }

GrTexture* GrBuildArrowCursorTexture() {
    const Coord2u dims = {ARROW_SIDE, ARROW_SIDE};
    ImgBits image = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, MemCategoryGetGrTexture(), 1);
    if (!image)
        return nullptr;
    uint8_t* out = image[0];
    for (uint32_t word : ARROW_WORDS) {
        // Two little-endian 16-bit colours come first, black 0x0000 and white 0xFFFF, then the
        // index word, low byte first. Swapping the colours would select the four-colour mode, in
        // which code 3 is no longer transparent.
        const uint8_t block[8] = {0x00, 0x00, 0xFF, 0xFF, static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                                  static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
        std::memcpy(out, block, sizeof block);
        out += sizeof block;
    }
    GrTexture* texture = GrTex2dCreateFromBits(image, GR_FORMAT_DXT1, dims, 1, 0x3A, MemCategoryGetGrTexture(), 1);
    GrImageFree(image);
    return texture;
}

GrTexture* GrBuildNoiseTexture(const uint32_t size[2], uint32_t format) {
    const Coord2u dims = {size[0], size[1]};
    // An empty side counts as zero bytes without asking for a size, and is refused below together
    // with sizes beyond 32 bits.
    const uint64_t bytes = dims.x && dims.y ? GrImageCalcSize(format, dims, 1) : 0;
    if (bytes == 0 || bytes > UINT32_MAX) {
        LogPrintfA(LOG_ERROR, "GrBuildNoiseTexture: no picture of %u x %u in format %u", dims.x, dims.y, format);
        return nullptr;
    }
    ImgBits image = GrImageAlloc(format, dims, 1, MemCategoryGetGrImg(), 1);
    if (!image)
        return nullptr;
    // Seeded anew on each call, which makes the bytes repeat. They are drawn one per byte of the
    // image, whatever the format, so any change to the number or order of draws changes the
    // picture.
    CRandom random(NOISE_SEED);
    for (uint64_t i = 0; i < bytes; ++i)
        image[0][i] = static_cast<uint8_t>(random.Next());
    // The texture takes the image.
    return GrTex2dCreateFromBits(image, format, dims, 1, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_DISABLE_MIP_MAPPING,
                                 MemCategoryGetGrImg(), 1);
}

void GrBuildShutdown() {
    GrBuildReleaseCache();
    if (s_checker)
        s_checker->Release();
    // Cleared so that a second shutdown does not release the texture again and a later request
    // builds a new one. References that callers still hold are not affected.
    s_checker = nullptr;
}
