/*
 * Shapes are turned into points and index pairs here, gathered on the CPU and handed to the
 * renderer in one step. A shape method takes the lock, builds its points, and passes them to
 * AddSegments, which finds room through Reserve, appends vertices and indices, and widens the
 * shared bounds; triangles go to a list of their own. Commit makes the model on its first call and
 * then copies everything gathered into the dynasets. Nothing is dropped by Commit, so shapes stay
 * and are sent again until Clear empties the lists.
 */
#include "Engine/Gr/Scene/GrDebug3d.h"

#include <cmath>
#include <vector>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/AppDynaset/GrAppDynaset.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"

namespace {

// Commit passes the vertex arrays as raw data, so this format and the layout of GrDebugVertex have
// to change together.
constexpr uint32_t DEBUG3D_FVF = 0x111;
// A full chunk has 65,535 vertices, so its highest index is 65,534 and every index fits in 16
// bits.
constexpr uint32_t DEBUG3D_CHUNK_VERTICES = 0xFFFF;
constexpr float DEBUG3D_TWO_PI = 6.2831853f;

// The shared unit circle: 16 points at k · 0.0625 · 6.2831.
const Coord3f* Debug3dUnitCircle() {
    // Built on the first call and then shared. The sixteenth point is not a copy of the first, so
    // a user closes the ring by wrapping the index.
    static const std::vector<Coord3f> s_points = [] {
        std::vector<Coord3f> points(16);
        for (uint32_t k = 0; k < 16; ++k) {
            const float a = static_cast<float>(k) * 0.0625f * 6.2831f;
            points[k] = {std::cos(a), std::sin(a), 0};
        }
        return points;
    }();
    return s_points.data();
}

// The matrix is three rows of four with the translation in the last column. A null matrix leaves
// the point as it is.
Coord3f Debug3dApply(const Matrix43* m, const Coord3f& p) {
    if (!m)
        return p;
    return {m->m[0][0] * p.x + m->m[0][1] * p.y + m->m[0][2] * p.z + m->m[0][3],
            m->m[1][0] * p.x + m->m[1][1] * p.y + m->m[1][2] * p.z + m->m[1][3],
            m->m[2][0] * p.x + m->m[2][1] * p.y + m->m[2][2] * p.z + m->m[2][3]};
}

Coord3f Debug3dAdd(const Coord3f& a, const Coord3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Coord3f Debug3dScale(const Coord3f& a, float s) { return {a.x * s, a.y * s, a.z * s}; }

}  // namespace

GrDebug3d* GrDebug3dCreate() { return MemNew<GrDebug3d>(MemCategoryGetGr()); }

// The model, sets and white texture are null until the first Commit, so an object that was never
// committed passes through these tests with nothing to release.
GrDebug3d::~GrDebug3d() {
    if (m_model)
        m_model->Release();
    for (GrAppDynaset* set : m_sets)
        if (set)
            set->Release();
    if (m_scene)
        m_scene->Release();
    if (m_white)
        m_white->Release();
}

uint32_t GrDebug3d::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    const uint32_t left = --m_refCount;
    if (!left)
        MemDelete(this);
    return left;
}

void GrDebug3d::AddRef() { ++m_refCount; }

GrDebug3d::Chunk* GrDebug3d::Reserve(uint32_t count) {
    // The chunk number only moves forward until Clear, so room left in a skipped chunk is not used
    // again. With 65,530 vertices held, a box of 8 would make 65,538 and goes to the next chunk.
    // Once the number reaches 32, even a single line gets null.
    while (m_chunk < GR_DEBUG3D_LINE_CHUNKS && m_lines[m_chunk].vertices.Count() + count > DEBUG3D_CHUNK_VERTICES)
        ++m_chunk;
    return m_chunk < GR_DEBUG3D_LINE_CHUNKS ? &m_lines[m_chunk] : nullptr;
}

void GrDebug3d::Widen(const Coord3f& p) {
    // fmin and fmax return the other operand when one is NaN, so a NaN coordinate does not spread
    // into the bounds.
    m_min = {std::fmin(m_min.x, p.x), std::fmin(m_min.y, p.y), std::fmin(m_min.z, p.z)};
    m_max = {std::fmax(m_max.x, p.x), std::fmax(m_max.y, p.y), std::fmax(m_max.z, p.z)};
}

// The caller must hold the lock. Room is asked for the whole shape before anything is written, so
// a dropped shape leaves no partial vertices and does not widen the bounds.
void GrDebug3d::AddSegments(uint32_t pointCount, const Coord3f* points, const uint32_t* colours, uint32_t colour,
                            uint32_t segmentCount, const uint16_t (*segments)[2], bool boxOrder) {
    Chunk* chunk = Reserve(pointCount);
    if (!chunk)
        return;
    const uint32_t first = chunk->vertices.Count();
    for (uint32_t i = 0; i < pointCount; ++i) {
        chunk->vertices.Add({points[i].x, points[i].y, points[i].z, colours ? colours[i] : colour, 0, 0});
        Widen(points[i]);
    }
    for (uint32_t s = 0; s < segmentCount; ++s) {
        // Segments number points from 0 within their shape, so the count before the append is
        // added. If the chunk already held 100 vertices, the pair (0, 1) becomes (100, 101).
        const uint16_t a = static_cast<uint16_t>(first + segments[s][0]);
        const uint16_t b = static_cast<uint16_t>(first + segments[s][1]);
        // A degenerate triangle naming the segment's ends.
        chunk->indices.Add(a);
        // Either end may be the doubled one: boxes give (a, b, b) and the other shapes (a, a, b).
        chunk->indices.Add(boxOrder ? b : a);
        chunk->indices.Add(b);
    }
}

void GrDebug3d::AddLine(const Coord3f& from, const Coord3f& to, uint32_t colour) {
    CCriticalSectionScope scope(m_lock);
    const Coord3f points[2] = {from, to};
    const uint16_t segment[1][2] = {{0, 1}};
    AddSegments(2, points, nullptr, colour, 1, segment, false);
}

void GrDebug3d::AddBox(const Coord3f& min, const Coord3f& max, uint32_t colour, const Matrix43* transform) {
    CCriticalSectionScope scope(m_lock);
    Coord3f corners[8];
    // The bits of the corner number choose min or max: bit 0 for x, bit 1 for y, bit 2 for z.
    // Corner 5 is (max.x, min.y, max.z). Transforming the corners one by one keeps a rotated box
    // oriented.
    for (uint32_t i = 0; i < 8; ++i)
        corners[i] =
            Debug3dApply(transform, {(i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z});
    // The two corners of an edge differ in one bit: the first four edges run along x, the next
    // four along y and the last four along z. A change to the corner numbering must be carried
    // over here.
    static constexpr uint16_t EDGES[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    AddSegments(8, corners, nullptr, colour, 12, EDGES, true);
}

// The transform applies to the centre as well as to the rim, unlike in AddCylinderLocked, where it
// turns offsets and the centre is added afterwards.
void GrDebug3d::AddCircle(const Coord3f& centre, float radius, uint32_t colour, uint32_t segments,
                          const Matrix43* transform) {
    CCriticalSectionScope scope(m_lock);
    // The centre takes one more vertex, so the largest accepted count of 65,534 exactly fills an
    // empty chunk.
    if (!segments || segments >= DEBUG3D_CHUNK_VERTICES)
        return;
    std::vector<Coord3f> points(segments + 1);
    std::vector<uint16_t> pairs;
    points[0] = Debug3dApply(transform, centre);
    // Point 0 is the centre and the rim starts at 1. Each step adds a rim edge from the previous
    // point and a spoke from the centre; step 0 takes the last rim point as its previous one,
    // which closes the ring. Four segments give 5 points and 8 lines, beginning with (4, 1) and
    // (0, 1).
    for (uint32_t k = 0; k < segments; ++k) {
        const float a = DEBUG3D_TWO_PI * static_cast<float>(k) / static_cast<float>(segments);
        points[k + 1] = Debug3dApply(transform, Debug3dAdd(centre, {radius * std::cos(a), radius * std::sin(a), 0}));
        const uint16_t at = static_cast<uint16_t>(k + 1);
        const uint16_t previous = static_cast<uint16_t>(k == 0 ? segments : k);
        pairs.insert(pairs.end(), {previous, at, 0, at});
    }
    AddSegments(segments + 1, points.data(), nullptr, colour, static_cast<uint32_t>(pairs.size() / 2),
                reinterpret_cast<const uint16_t(*)[2]>(pairs.data()), false);
}

// Both public cylinder methods call this with the lock already held. The centre is that of the
// ring at local z = 0, and the body extends to z = -height.
void GrDebug3d::AddCylinderLocked(const Coord3f& centre, float radius, float height, uint32_t colour,
                                  uint32_t segments, const Matrix43* transform, float fraction) {
    // The limit counts the largest form, two rings plus two hubs with their spoke ends, and
    // applies whether or not spokes are drawn.
    if (!segments || 4 * segments + 2 >= DEBUG3D_CHUNK_VERTICES)
        return;
    // The transform's rotation and translation turn the local offsets.
    auto place = [&](const Coord3f& local) { return Debug3dAdd(centre, Debug3dApply(transform, local)); };
    // A fraction at or near 0 or 1, or outside that range, draws no spokes. In between, it is the
    // length of a spoke as a share of the radius.
    const bool spokes = fraction >= 0.000001f && fraction <= 0.999999f;
    std::vector<Coord3f> points;
    std::vector<uint16_t> pairs;
    for (uint32_t ring = 0; ring < 2; ++ring)
        for (uint32_t k = 0; k < segments; ++k) {
            const float a = DEBUG3D_TWO_PI * static_cast<float>(k) / static_cast<float>(segments);
            points.push_back(place({radius * std::cos(a), radius * std::sin(a), ring ? -height : 0}));
        }
    // The second ring's points follow the first's, so the matching point is n further on. Each
    // step adds an edge on either ring and one line between them; the modulo joins the last point
    // to the first.
    for (uint32_t k = 0; k < segments; ++k) {
        const uint16_t next = static_cast<uint16_t>((k + 1) % segments), at = static_cast<uint16_t>(k);
        const uint16_t n = static_cast<uint16_t>(segments);
        pairs.insert(pairs.end(), {at, next, static_cast<uint16_t>(at + n), static_cast<uint16_t>(next + n), at,
                                   static_cast<uint16_t>(at + n)});
    }
    if (spokes) {
        for (uint32_t ring = 0; ring < 2; ++ring) {
            const Coord3f middle = place({0, 0, ring ? -height : 0});
            // With 8 segments the rings fill 0 to 15, so the first hub is 16 with spoke ends 17 to
            // 24, and the second hub is 25.
            const uint16_t hub = static_cast<uint16_t>(points.size());
            points.push_back(middle);
            for (uint32_t k = 0; k < segments; ++k) {
                // This reference points into the vector that grows on the next line. It is read
                // while the argument is computed, before push_back can move the storage.
                const Coord3f& rim = points[ring * segments + k];
                points.push_back(Debug3dAdd(middle, Debug3dScale(Debug3dAdd(rim, Debug3dScale(middle, -1)), fraction)));
                pairs.insert(pairs.end(), {hub, static_cast<uint16_t>(points.size() - 1)});
            }
        }
    }
    AddSegments(static_cast<uint32_t>(points.size()), points.data(), nullptr, colour,
                static_cast<uint32_t>(pairs.size() / 2), reinterpret_cast<const uint16_t(*)[2]>(pairs.data()), false);
}

void GrDebug3d::AddCylinder(const Coord3f& centre, float radius, float height, uint32_t colour, uint32_t segments,
                            const Matrix43* transform, float fraction) {
    CCriticalSectionScope scope(m_lock);
    AddCylinderLocked(centre, radius, height, colour, segments, transform, fraction);
}

void GrDebug3d::AddCylinderBetween(const Coord3f& from, const Coord3f& to, float radius, uint32_t colour,
                                   uint32_t segments, float fraction) {
    CCriticalSectionScope scope(m_lock);
    const Coord3f axis = {from.x - to.x, from.y - to.y, from.z - to.z};
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // Written as a negation so that a NaN length is refused together with coinciding points,
    // before the division.
    if (!(length > 0))
        return;
    // Local z runs from the second point back to the first: the ring at
    // z = -height lies on the second point.
    const Coord3f z = Debug3dScale(axis, 1 / length);
    // The helper must not be parallel to z, or the cross product would vanish and the next
    // normalization divide by zero. Switching to the y axis once |z.x| reaches 0.9 keeps the two
    // well apart.
    const Coord3f helper = std::fabs(z.x) < 0.9f ? Coord3f{1, 0, 0} : Coord3f{0, 1, 0};
    Coord3f x = {helper.y * z.z - helper.z * z.y, helper.z * z.x - helper.x * z.z, helper.x * z.y - helper.y * z.x};
    x = Debug3dScale(x, 1 / std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z));
    const Coord3f y = {z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    // The three axes are the columns, so a local offset along z follows the segment. From (0, 0,
    // 5) to (0, 0, 2), z is (0, 0, 1) and the length 3, which puts the far ring at height 2.
    const Matrix43 turn = {{{x.x, y.x, z.x, 0}, {x.y, y.y, z.y, 0}, {x.z, y.z, z.z, 0}}};
    AddCylinderLocked(from, radius, length, colour, segments, &turn, fraction);
}

void GrDebug3d::AddGrid(const Coord3f& centre, float height, float width, uint32_t rows, uint32_t columns,
                        uint32_t colour, const Matrix43* transform) {
    CCriticalSectionScope scope(m_lock);
    if (!rows || !columns || uint64_t{rows + 1} * (columns + 1) >= DEBUG3D_CHUNK_VERTICES)
        return;
    std::vector<Coord3f> points;
    std::vector<uint16_t> pairs;
    const uint32_t across = columns + 1;
    // Rows step along y and columns along x. Each point links to its right and next-row neighbours
    // where they exist, so no line is doubled: 2 rows and 3 columns give 12 points and 17 lines.
    for (uint32_t r = 0; r <= rows; ++r)
        for (uint32_t c = 0; c <= columns; ++c) {
            const Coord3f local = {centre.x - width / 2 + width * static_cast<float>(c) / static_cast<float>(columns),
                                   centre.y - height / 2 + height * static_cast<float>(r) / static_cast<float>(rows),
                                   centre.z};
            points.push_back(Debug3dApply(transform, local));
            const uint16_t at = static_cast<uint16_t>(r * across + c);
            if (c < columns)
                pairs.insert(pairs.end(), {at, static_cast<uint16_t>(at + 1)});
            if (r < rows)
                pairs.insert(pairs.end(), {at, static_cast<uint16_t>(at + across)});
        }
    AddSegments(static_cast<uint32_t>(points.size()), points.data(), nullptr, colour,
                static_cast<uint32_t>(pairs.size() / 2), reinterpret_cast<const uint16_t(*)[2]>(pairs.data()), false);
}

void GrDebug3d::AddSphere(const Coord3f& centre, float radius, uint32_t colour, uint32_t rings) {
    CCriticalSectionScope scope(m_lock);
    // At least two rings are needed, because the spacing below divides by rings - 1.
    if (rings < 2 || rings * 16 >= DEBUG3D_CHUNK_VERTICES)
        return;
    const Coord3f* around = Debug3dUnitCircle();
    std::vector<Coord3f> points;
    std::vector<uint16_t> pairs;
    for (uint32_t ring = 0; ring < rings; ++ring) {
        // Rings run from one pole to the other, and the first and last shrink to a point. Three
        // rings lie at -radius, 0 and +radius, with ring radii 0, radius and 0. The fmax keeps
        // rounding from putting a negative number under the root.
        const float z = -radius + 2 * radius * static_cast<float>(ring) / static_cast<float>(rings - 1);
        const float r = std::sqrt(std::fmax(radius * radius - z * z, 0.0f));
        for (uint32_t k = 0; k < 16; ++k) {
            points.push_back({centre.x + around[k].x * r, centre.y + around[k].y * r, centre.z + z});
            const uint16_t at = static_cast<uint16_t>(ring * 16 + k);
            pairs.insert(pairs.end(), {at, static_cast<uint16_t>(ring * 16 + (k + 1) % 16)});  // across
            if (ring + 1 < rings)
                pairs.insert(pairs.end(), {at, static_cast<uint16_t>(at + 16)});  // along
        }
    }
    AddSegments(static_cast<uint32_t>(points.size()), points.data(), nullptr, colour,
                static_cast<uint32_t>(pairs.size() / 2), reinterpret_cast<const uint16_t(*)[2]>(pairs.data()), false);
}

void GrDebug3d::AddLobe(const Coord3f& centre, float scale, uint32_t colour, float a, float b, float c, float d) {
    CCriticalSectionScope scope(m_lock);
    constexpr uint32_t N = 17;
    const float pi = DEBUG3D_TWO_PI / 2;
    std::vector<Coord3f> points;
    std::vector<uint32_t> colours;
    std::vector<uint16_t> pairs;
    // Latitude runs from -90 to 90 degrees in 16 steps and longitude through a full turn in 16.
    // The seventeenth column repeats the first, so the seam closes without wrapping an index.
    for (uint32_t i = 0; i < N; ++i)
        for (uint32_t j = 0; j < N; ++j) {
            const float lat = -pi / 2 + static_cast<float>(i) * pi / 16, lon = static_cast<float>(j) * pi / 8;
            const Coord3f dir = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
            const float value = a * dir.x + b * dir.y + c * dir.z + d;
            points.push_back(Debug3dAdd(centre, Debug3dScale(dir, std::fabs(scale * value))));
            // Distance uses the absolute value, so the sign is shown by colour: negative
            // directions get the inverted RGB at full alpha. 0xFF00FF00 becomes 0xFFFF00FF.
            colours.push_back(value >= 0 ? colour : ((~colour & 0xFFFFFFu) | 0xFF000000u));
            const uint16_t at = static_cast<uint16_t>(i * N + j);
            if (j + 1 < N)
                pairs.insert(pairs.end(), {at, static_cast<uint16_t>(at + 1)});
            if (i + 1 < N)
                pairs.insert(pairs.end(), {at, static_cast<uint16_t>(at + N)});
        }
    AddSegments(static_cast<uint32_t>(points.size()), points.data(), colours.data(), colour,
                static_cast<uint32_t>(pairs.size() / 2), reinterpret_cast<const uint16_t(*)[2]>(pairs.data()), false);
}

void GrDebug3d::AddTriangle(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, uint32_t colour) {
    CCriticalSectionScope scope(m_lock);
    // Triangles do not pass through Reserve; the list grows freely and Commit limits what is sent.
    for (const Coord3f& p : {p0, p1, p2}) {
        m_triangles.Add({p.x, p.y, p.z, colour, 0, 0});
        Widen(p);
    }
}

void GrDebug3d::Clear() {
    CCriticalSectionScope scope(m_lock);
    m_triangles.SetCount(0);
    for (Chunk& chunk : m_lines) {
        chunk.vertices.SetCount(0);
        chunk.indices.SetCount(0);
    }
    m_chunk = 0;
    // The inverted infinite box makes the first point widened set both corners. The model keeps
    // showing the last committed data until the next Commit.
    m_min = {INFINITY_F, INFINITY_F, INFINITY_F};
    m_max = {-INFINITY_F, -INFINITY_F, -INFINITY_F};
}

void GrDebug3d::SetScene(GrScene* scene) {
    // The new scene gains its reference before the old one loses its own, so passing the current
    // scene again cannot free it. Before the first Commit the scene is just kept for CreateModel.
    if (scene)
        scene->AddRef();
    if (m_scene)
        m_scene->Release();
    m_scene = scene;
    if (m_model)
        GrModelSetScene(m_model, scene, 0);
}

void GrDebug3d::SetVisible(bool visible) {
    m_flags = visible ? m_flags | FLAG_VISIBLE : m_flags & ~FLAG_VISIBLE;
    // While Commit has the model hidden for being empty, only the wish is stored; the next Commit
    // with geometry applies it.
    if (m_model && !(m_flags & FLAG_HIDDEN))
        GrModelSetVisible(m_model, visible);
}

void GrDebug3d::UnlockModel() {
    if (m_model)
        GrModelUnlock(m_model);
}

void GrDebug3d::CreateModel() {
    m_white = GrBuildColorTextureDefault(0xFFFFFFFF);
    GrMaterial* triangles = GrMaterialCreateFromTexture(m_white, 0, m_materialFlags, 2);
    GrMaterial* lines = GrMaterialCreateFromTextureInCategory(nullptr, 0, m_materialFlags | 0x4000, 6,
                                                              MemCategoryGetDebugging());
    GrIdObject* geometries[GR_DEBUG3D_SUBMODELS];
    GrMaterial* materials[GR_DEBUG3D_SUBMODELS];
    for (uint32_t i = 0; i < GR_DEBUG3D_SUBMODELS; ++i) {
        // Set 0 takes the triangles and set 1 + c takes line chunk c, the numbering Commit relies
        // on. All line submodels share one material.
        m_sets[i] = GrAppDynasetCreate(DEBUG3D_FVF, 0);
        geometries[i] = m_sets[i];
        materials[i] = i ? lines : triangles;
    }
    m_model = GrModelCreate(GR_DEBUG3D_SUBMODELS, geometries, materials, 0, nullptr, nullptr, 0, nullptr);
    triangles->Release();
    lines->Release();
    GrModelSetLayer(m_model, 3);
    if (m_scene)
        GrModelSetScene(m_model, m_scene, 0);
    GrModelSetVisible(m_model, (m_flags & FLAG_VISIBLE) != 0);
    GrModelResetTransform(m_model, 0);
}

void GrDebug3d::Commit() {
    CCriticalSectionScope scope(m_lock);
    if (!m_model)
        CreateModel();
    bool empty = m_triangles.Count() == 0;
    for (const Chunk& chunk : m_lines)
        empty = empty && chunk.vertices.Count() == 0;
    // Hiding replaces an upload, so the sets keep their earlier contents. FLAG_HIDDEN records that
    // emptiness, not the caller, hid the model.
    if (empty) {
        GrModelSetVisible(m_model, false);
        m_flags |= FLAG_HIDDEN;
        return;
    }
    if (m_flags & FLAG_HIDDEN) {
        m_flags &= ~FLAG_HIDDEN;
        GrModelSetVisible(m_model, (m_flags & FLAG_VISIBLE) != 0);
    }
    const float min[4] = {m_min.x, m_min.y, m_min.z, 0}, max[4] = {m_max.x, m_max.y, m_max.z, 0};
    // This counts vertices, not triangles. With 70,000 in the list, 65,534 are sent, which keeps
    // the sequential indices within 16 bits.
    const uint32_t triangleCount =
        m_triangles.Count() < DEBUG3D_CHUNK_VERTICES ? m_triangles.Count() : DEBUG3D_CHUNK_VERTICES - 1;
    TArray<uint16_t> sequence;
    for (uint32_t i = 0; i < triangleCount; ++i)
        sequence.Add(static_cast<uint16_t>(i));
    GrAppDynasetSetData(m_sets[0], triangleCount, min, max, m_triangles.Data(), sequence.Count(), sequence.Data());
    // Chunks with no vertices are sent too, so that lines from an earlier Commit do not remain in
    // their sets. Every set gets the bounds of all the shapes together.
    for (uint32_t c = 0; c < GR_DEBUG3D_LINE_CHUNKS; ++c) {
        const Chunk& chunk = m_lines[c];
        GrAppDynasetSetData(m_sets[1 + c], chunk.vertices.Count(), min, max, chunk.vertices.Data(),
                            chunk.indices.Count(), chunk.indices.Data());
    }
}

void GrDebug3d::SelectTriangleMaterial(bool builtin) {
    // A choice made before the first Commit is not remembered, since CreateModel starts with the
    // textured material.
    if (!m_model)
        return;
    GrMaterial* material =
        builtin ? GrMaterialCreateBuiltin(m_white, 0, 0) : GrMaterialCreateFromTexture(m_white, 0, 0, 2);
    GrModelSetSubmodelMaterialAt(m_model, 0, material, true);
    material->Release();
}
