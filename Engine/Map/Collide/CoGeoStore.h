#pragma once
// The collision geometry store: the triangle meshes of collision chunks
// ('havk') as physics shapes. Each animation state of a geometry becomes one
// bounding-volume triangle mesh whose parts are the state's meshes (part
// index = sub-mesh, triangle index = shape key), built on first use and
// shared across scales by scaled shapes, one per exact scale. The chunk's
// compiled bounding-volume code is checked and kept but not run: the kit
// builds its own tree. Everything in a chunk is checked before use: a mesh
// whose indices leave its vertices is dropped, an index past its table is
// dropped, each with a log line.

#include <cstdint>

#include "Core/Collections/Array.h"

class btCollisionShape;
struct PackMapCollideV14;
struct CollideGeoMesh;

constexpr uint16_t COLLIDE_NO_SURFACE = 0xFFFF;
constexpr unsigned COLLIDE_GEO_NAME_CHARS = 64;

struct CollideGeoPart {
    TArray<uint16_t> indices;
    TArray<float> vertices;  // x, y, z per vertex, physics units
    TArray<uint16_t> surfaces;
    TArray<uint8_t> code;    // the compiled tree, kept unread
    bool valid = false;
};

struct CollideGeoEntry {
    uint64_t sequence = 0;
    TArray<uint32_t> parts;
    TArray<uint32_t> blockers;
    CollideGeoMesh* mesh = nullptr;  // built on first use
};

// A state's blockers at a scale (physics units): the vertex lists one after
// another, counts[i] vertices each. They add no collision; the game reads
// them to keep agents out.
struct CollideBlockerRecord {
    TArray<uint32_t> counts;
    TArray<float> vertices;  // x, y, z per vertex
};

struct CollideGeometry {
    char16_t name[COLLIDE_GEO_NAME_CHARS] = {};
    float extents = 0;  // physics units; 0 overlaps everything
    TArray<uint32_t> entries;
};

class CCollideGeoStore {
public:
    CCollideGeoStore() = default;
    ~CCollideGeoStore();
    CCollideGeoStore(const CCollideGeoStore&) = delete;
    CCollideGeoStore& operator=(const CCollideGeoStore&) = delete;

    // Adds a chunk's meshes, blockers, animations and geometries; the index
    // of the first geometry added (the count before the call). With a name
    // the chunk must hold exactly one geometry, registered under the name;
    // otherwise the name maps to an empty geometry.
    uint32_t AddChunk(const PackMapCollideV14& chunk, const char16_t* name);

    unsigned GetGeometryCount() const { return m_geometries.Count(); }
    const CollideGeometry* GetGeometry(uint32_t index) const;
    const CollideGeometry* Find(const char16_t* name) const;
    unsigned GetPartCount() const { return m_parts.Count(); }
    const CollideGeoPart& GetPart(uint32_t index) const { return m_parts[index]; }

    // The entry of a state: the one with the sequence, else for sequence 0
    // the first; null without one.
    const CollideGeoEntry* ResolveState(const CollideGeometry* geometry, uint64_t sequence) const;
    bool HasState(const CollideGeometry* geometry, uint64_t sequence) const;
    bool StatesDiffer(const CollideGeometry* geometry, uint64_t a, uint64_t b) const;
    // The state's shape at a uniform scale, owned by the store; null when
    // the state has no usable part.
    btCollisionShape* GetShape(const CollideGeometry* geometry, uint64_t sequence, float scale);
    // Whether the state has blockers (they add no collision).
    bool HasBlockers(const CollideGeometry* geometry, uint64_t sequence) const;
    // A new record of the state's blockers scaled uniformly (the caller
    // frees it with FreeBlockers); null when the state has none.
    CollideBlockerRecord* GetBlockers(const CollideGeometry* geometry, uint64_t sequence, float scale) const;
    static void FreeBlockers(CollideBlockerRecord* record);
    uint16_t GetSurface(const CollideGeometry* geometry, uint64_t sequence, uint32_t partIndex,
                        uint32_t triangleIndex) const;
    // Placed at (x, y), game units, whether the geometry's square of its
    // extents overlaps the rectangle {x0, y0, x1, y1} with positive area.
    static bool OverlapsRect(const CollideGeometry* geometry, const float rect[4], float x, float y);

    // Shapes built so far, over every state and scale.
    unsigned GetShapeCount() const;
    void Clear();

private:
    TArray<CollideGeoPart> m_parts;
    TArray<TArray<float>> m_blockers;
    TArray<CollideGeoEntry> m_entries;
    TArray<CollideGeometry*> m_geometries;
};
