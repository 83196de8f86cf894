#pragma once
// Debug geometry in world space: boxes, lines, circles, cylinders, grids,
// spheres, direction lobes and triangles, committed into a render model
// that the scene draws like any other (one submodel of triangles, 32 of
// lines). Line segments are kept as degenerate triangles in 32 chunks of
// at most 65,535 vertices with 16-bit indices; a shape that does not fit
// the current chunk goes whole into the next, and once the last chunk is
// full further shapes are dropped. Shape calls may come from several
// threads (each takes the object's lock); Commit runs on the device's
// thread.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"

struct MemAccess;  // MemNew.h: makes and frees objects with private constructors

class GrAppDynaset;
class GrMaterial;
class GrTexture;
class GrScene;
struct GrModel;

constexpr uint32_t GR_DEBUG3D_LINE_CHUNKS = 32;
constexpr uint32_t GR_DEBUG3D_SUBMODELS = GR_DEBUG3D_LINE_CHUNKS + 1;

// A vertex: position, colour (ARGB), texture coordinates (format 0x111).
struct GrDebugVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GrDebugVertex) == 24);

class GrDebug3d {
public:
    uint32_t Release();
    void AddRef();
    uint32_t GetRefCount() const { return m_refCount; }

    void AddBox(const Coord3f& min, const Coord3f& max, uint32_t colour, const Matrix43* transform);
    void AddCylinderBetween(const Coord3f& from, const Coord3f& to, float radius, uint32_t colour, uint32_t segments,
                            float fraction);
    void AddCylinder(const Coord3f& centre, float radius, float height, uint32_t colour, uint32_t segments,
                     const Matrix43* transform, float fraction);
    void AddCircle(const Coord3f& centre, float radius, uint32_t colour, uint32_t segments,
                   const Matrix43* transform);
    void AddLine(const Coord3f& from, const Coord3f& to, uint32_t colour);
    void AddGrid(const Coord3f& centre, float height, float width, uint32_t rows, uint32_t columns, uint32_t colour,
                 const Matrix43* transform);
    void AddSphere(const Coord3f& centre, float radius, uint32_t colour, uint32_t rings);
    void AddLobe(const Coord3f& centre, float scale, uint32_t colour, float a, float b, float c, float d);
    void AddTriangle(const Coord3f& p0, const Coord3f& p1, const Coord3f& p2, uint32_t colour);
    void Clear();
    GrModel* GetModel() const { return m_model; }
    void SetScene(GrScene* scene);
    void SetVisible(bool visible);
    // Leaves the render model's lock (GrModelLock) that the caller holds,
    // e.g. around reading the model while shapes are added; nothing before
    // the first commit made the model.
    void UnlockModel();
    void Commit();
    // true: the built-in material on white (flags 0, sort order 0); false:
    // the textured one (sort order 2).
    void SelectTriangleMaterial(bool builtin);

    // What was added (tests and tools).
    uint32_t CurrentChunk() const { return m_chunk; }
    const TArray<GrDebugVertex>& ChunkVertices(uint32_t chunk) const { return m_lines[chunk].vertices; }
    const TArray<uint16_t>& ChunkIndices(uint32_t chunk) const { return m_lines[chunk].indices; }
    const TArray<GrDebugVertex>& Triangles() const { return m_triangles; }
    bool IsHidden() const { return (m_flags & FLAG_HIDDEN) != 0; }

private:
    friend struct ::MemAccess;
    friend GrDebug3d* GrDebug3dCreate();
    GrDebug3d() = default;
    ~GrDebug3d();

    struct Chunk {
        TArray<GrDebugVertex> vertices{10};
        TArray<uint16_t> indices{128};
    };
    static constexpr uint32_t FLAG_HIDDEN = 0x1;
    static constexpr uint32_t FLAG_VISIBLE = 0x2;

    // The chunk that takes count more vertices, or null (dropped).
    Chunk* Reserve(uint32_t count);
    void Widen(const Coord3f& p);
    // Points (one colour, or one each) and their segments as index pairs.
    void AddSegments(uint32_t pointCount, const Coord3f* points, const uint32_t* colours, uint32_t colour,
                     uint32_t segmentCount, const uint16_t (*segments)[2], bool boxOrder);
    void AddCylinderLocked(const Coord3f& centre, float radius, float height, uint32_t colour, uint32_t segments,
                           const Matrix43* transform, float fraction);
    void CreateModel();

    uint32_t m_refCount = 1;
    Coord3f m_min = {INFINITY_F, INFINITY_F, INFINITY_F};
    Coord3f m_max = {-INFINITY_F, -INFINITY_F, -INFINITY_F};
    uint32_t m_flags = FLAG_VISIBLE;
    uint32_t m_materialFlags = 0;
    GrModel* m_model = nullptr;
    GrScene* m_scene = nullptr;
    GrTexture* m_white = nullptr;
    GrAppDynaset* m_sets[GR_DEBUG3D_SUBMODELS] = {};
    TArray<GrDebugVertex> m_triangles{10};
    CCriticalSection m_lock;
    Chunk m_lines[GR_DEBUG3D_LINE_CHUNKS];
    uint32_t m_chunk = 0;

    static constexpr float INFINITY_F = __builtin_inff();
};

GrDebug3d* GrDebug3dCreate();
