// The geometry store: checked copies of a collision chunk's meshes and the
// shapes built from them.

#include "Engine/Map/Collide/CoGeoStore.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Collide/CoBullet.h"
#include "Engine/Map/Format/MapFormatCollide.h"

namespace {

// Vertices farther out than this cannot be part of a map.
constexpr float GEO_VERTEX_LIMIT = 1.0e6f;

// Makes every check before the first write to part, since the loops below index from's tables with
// no further test. A mesh that fails leaves valid false, and AddChunk puts an empty part in its
// place.
bool GeoCopyPart(const PackMapCollisionV14& from, uint32_t index, CollideGeoPart* part) {
    DATA_CHECK(from.indexCount > 0 && from.indexCount % 3 == 0, false,
               "collision %u: %u indices do not make triangles", index, from.indexCount);
    // The stored indices are 16 bits wide, so the highest vertex they can name is 65535 and 65536
    // vertices is the most a mesh may have.
    DATA_CHECK(from.vertexCount > 0 && from.vertexCount <= 0x10000, false, "collision %u: %u vertices", index,
               from.vertexCount);
    for (uint32_t i = 0; i < from.indexCount; ++i)
        DATA_CHECK(from.indices[i] < from.vertexCount, false, "collision %u: index %u is %u of %u vertices", index,
                   i, from.indices[i], from.vertexCount);
    // The comparison is written as "below the limit" so that a NaN fails it as well: fabs(NaN) <
    // limit is false.
    for (uint32_t v = 0; v < from.vertexCount; ++v)
        for (unsigned axis = 0; axis < 3; ++axis)
            DATA_CHECK(std::fabs(from.vertices[v][axis]) < GEO_VERTEX_LIMIT, false,
                       "collision %u: vertex %u is out of range", index, v);
    // Surfaces are narrowed to 16 bits below; a larger number would silently turn into another
    // surface.
    for (uint32_t s = 0; s < from.surfaceCount; ++s)
        DATA_CHECK(from.surfaces[s] <= 0xFFFF, false, "collision %u: surface %u is %u", index, s,
                   from.surfaces[s]);
    part->indices.Assign(from.indices, from.indexCount);
    // Three floats a vertex in one flat list, which the kit reads with a stride: y of vertex 2
    // lands at 2 * 3 + 1 = 7.
    part->vertices.SetCount(from.vertexCount * 3);
    for (uint32_t v = 0; v < from.vertexCount; ++v)
        for (unsigned axis = 0; axis < 3; ++axis)
            part->vertices[v * 3 + axis] = from.vertices[v][axis];
    part->surfaces.SetCount(from.surfaceCount);
    for (uint32_t s = 0; s < from.surfaceCount; ++s)
        part->surfaces[s] = static_cast<uint16_t>(from.surfaces[s]);
    part->code.Assign(from.moppCodeData.moppData, from.moppCodeData.moppDataCount);
    part->valid = true;
    return true;
}

// Copies the indices below limit, offset by base; the others are logged and
// dropped. The array lies in the chunk as written, at any byte.
void GeoCopyIndices(const uint32_t* indices, uint32_t count, uint32_t limit, uint32_t base, const char* what,
                    TArray<uint32_t>* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(indices);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index;
        std::memcpy(&index, bytes + i * sizeof index, sizeof index);
        // With limit 4 and base 10, index 3 is stored as 13 and index 4 is dropped; the entries
        // after a dropped one move up.
        if (DATA_CHECK_OK(index < limit, "collision chunk: %s index %u past %u", what, index, limit))
            out->Add(base + index);
    }
}

// Frees from user to used: the scaled shapes refer to the base shape, which refers to the vertex
// array. For scale 1 the scaled list holds the base shape itself, so that entry is skipped here or
// it would be deleted twice.
void GeoFreeMesh(CollideGeoMesh* mesh) {
    if (!mesh)
        return;
    // Kit objects come from the kit's own operator new, which the allocator
    // hooks route into the memory API.
    for (const CollideGeoMesh::Scaled& scaled : mesh->scaled)
        if (scaled.shape != mesh->shape)
            delete scaled.shape;
    delete mesh->shape;
    delete mesh->array;
    MemDelete(mesh);
}

}  // namespace

CCollideGeoStore::~CCollideGeoStore() { Clear(); }

// The meshes go before m_parts because the kit reads triangles through pointers into the parts'
// arrays. Every shape from GetShape and every geometry pointer handed out ends here, so bodies
// that use them must be gone first.
void CCollideGeoStore::Clear() {
    for (CollideGeoEntry& entry : m_entries)
        GeoFreeMesh(entry.mesh);
    for (CollideGeometry* geometry : m_geometries)
        MemDelete(geometry);
    m_entries.Clear();
    m_geometries.Clear();
    m_parts.Clear();
    m_blockers.Clear();
}

// The chunk's tables count from 0 while the store's lists run on over all chunks, so each cross
// reference is shifted by the length its list had before the call. With 5 parts already stored,
// the chunk's mesh 2 becomes part 7.
uint32_t CCollideGeoStore::AddChunk(const PackMapCollideV14& chunk, const char16_t* name) {
    const uint32_t geometryBase = m_geometries.Count();
    // A named chunk that is unusable still registers its name: Find then gives a geometry without
    // entries, and every state of it resolves to null. Without a name nothing is added.
    if (chunk.geometryCount == 0 || (name && chunk.geometryCount != 1)) {
        if (name) {
            auto* empty = MemNew<CollideGeometry>(MemCategoryGetCollide());
            StrCopy(empty->name, name, COLLIDE_GEO_NAME_CHARS);
            m_geometries.Add(empty);
        }
        return geometryBase;
    }
    const uint32_t partBase = m_parts.Count();
    for (uint32_t i = 0; i < chunk.collisionCount; ++i) {
        CollideGeoPart& part = m_parts.New();
        // A failed mesh keeps its slot; if it were removed, the chunk's later collision indices
        // would each name the wrong part.
        if (!GeoCopyPart(chunk.collisions[i], i, &part))
            part = CollideGeoPart();
    }
    const uint32_t blockerBase = m_blockers.Count();
    for (uint32_t i = 0; i < chunk.blockerCount; ++i) {
        const PackMapCollideBlockerV14& from = chunk.blockers[i];
        TArray<float>& vertices = m_blockers.New();
        vertices.SetCount(from.vertexCount * 3);
        for (uint32_t v = 0; v < from.vertexCount; ++v)
            for (unsigned axis = 0; axis < 3; ++axis)
                vertices[v * 3 + axis] = from.vertices[v][axis];
    }
    const uint32_t entryBase = m_entries.Count();
    for (uint32_t i = 0; i < chunk.animationCount; ++i) {
        const PackMapCollideAnimationV13& from = chunk.animations[i];
        CollideGeoEntry& entry = m_entries.New();
        entry.sequence = from.sequence;
        GeoCopyIndices(from.collisionIndices, from.collisionIndexCount, chunk.collisionCount, partBase, "mesh",
                       &entry.parts);
        GeoCopyIndices(from.blockerIndices, from.blockerIndexCount, chunk.blockerCount, blockerBase, "blocker",
                       &entry.blockers);
    }
    for (uint32_t i = 0; i < chunk.geometryCount; ++i) {
        const PackMapCollideGeometryV13& from = chunk.geometries[i];
        auto* geometry = MemNew<CollideGeometry>(MemCategoryGetCollide());
        // The numbers start again at G0 with each unnamed chunk, and Find searches from the end,
        // so G0 names the first geometry of the latest such chunk.
        if (name)
            StrCopy(geometry->name, name, COLLIDE_GEO_NAME_CHARS);
        else
            StrPrintf(geometry->name, 8, u"G%d", i);
        // The half size of the geometry's footprint, the largest of its axes.
        float extents = 0;
        for (const float e : from.quantizedExtents)
            if (std::isfinite(e) && std::fabs(e) > extents)
                extents = std::fabs(e);
        // Extents of -30 and 12 give 30 and so 120 here. If no extent is finite the result stays
        // 0, which OverlapsRect treats as overlapping everything.
        geometry->extents = extents * 4.0f;
        GeoCopyIndices(from.animations, from.animationCount, chunk.animationCount, entryBase, "animation",
                       &geometry->entries);
        m_geometries.Add(geometry);
    }
    return geometryBase;
}

const CollideGeometry* CCollideGeoStore::GetGeometry(uint32_t index) const {
    return index < m_geometries.Count() ? m_geometries[index] : nullptr;
}

// Counts down with the test before the decrement takes effect, so index 0 is still compared and an
// empty list falls straight through to null.
const CollideGeometry* CCollideGeoStore::Find(const char16_t* name) const {
    // A later geometry of the same name replaces the earlier one.
    for (unsigned i = m_geometries.Count(); i-- > 0;)
        if (StrCmp(m_geometries[i]->name, name) == 0)
            return m_geometries[i];
    return nullptr;
}

// The result points into m_entries, so it must not be kept across a call that changes that list,
// such as AddChunk or Clear.
const CollideGeoEntry* CCollideGeoStore::ResolveState(const CollideGeometry* geometry, uint64_t sequence) const {
    if (!geometry)
        return nullptr;
    for (const uint32_t index : geometry->entries)
        if (m_entries[index].sequence == sequence)
            return &m_entries[index];
    // Reached only when no entry carries sequence 0 itself, so a real state 0 wins over the first
    // entry.
    if (sequence == 0 && geometry->entries.Count())
        return &m_entries[geometry->entries[0]];
    return nullptr;
}

// Because of the fallback in ResolveState, sequence 0 exists for every geometry with at least one
// entry.
bool CCollideGeoStore::HasState(const CollideGeometry* geometry, uint64_t sequence) const {
    return ResolveState(geometry, sequence) != nullptr;
}

namespace {
// Order counts: {1, 2} and {2, 1} differ, as they must, because a mesh's place in the list is the
// part number GetSurface is asked with.
bool GeoListsDiffer(const TArray<uint32_t>& a, const TArray<uint32_t>& b) {
    if (a.Count() != b.Count())
        return true;
    for (unsigned i = 0; i < a.Count(); ++i)
        if (a[i] != b[i])
            return true;
    return false;
}
}  // namespace

bool CCollideGeoStore::StatesDiffer(const CollideGeometry* geometry, uint64_t a, uint64_t b) const {
    const CollideGeoEntry* first = ResolveState(geometry, a);
    const CollideGeoEntry* second = ResolveState(geometry, b);
    // Covers two sequences that fall back to the same entry and also two that are both missing.
    if (first == second)
        return false;
    if (!first || !second)
        return true;
    // Compares store indices and not the triangles behind them, so identical meshes stored twice
    // count as different.
    return GeoListsDiffer(first->parts, second->parts) || GeoListsDiffer(first->blockers, second->blockers);
}

bool CCollideGeoStore::HasBlockers(const CollideGeometry* geometry, uint64_t sequence) const {
    const CollideGeoEntry* entry = ResolveState(geometry, sequence);
    return entry && entry->blockers.Count() != 0;
}

// Blockers of 4 and 3 vertices give counts {4, 3} and 21 floats, the second list starting at float
// 12. The record is a copy and does not depend on the store afterwards.
CollideBlockerRecord* CCollideGeoStore::GetBlockers(const CollideGeometry* geometry, uint64_t sequence,
                                                   float scale) const {
    const CollideGeoEntry* entry = ResolveState(geometry, sequence);
    if (!entry || !entry->blockers.Count())
        return nullptr;
    auto* record = MemNew<CollideBlockerRecord>(MemCategoryGetCollide());
    for (const uint32_t index : entry->blockers) {
        const TArray<float>& from = m_blockers[index];
        record->counts.Add(from.Count() / 3);
        for (const float v : from)
            record->vertices.Add(v * scale);
    }
    return record;
}

void CCollideGeoStore::FreeBlockers(CollideBlockerRecord* record) { MemDelete(record); }

// Caches on two levels: the triangle mesh once per state, then one shape per scale on top of it,
// so the costly tree is built a single time.
btCollisionShape* CCollideGeoStore::GetShape(const CollideGeometry* geometry, uint64_t sequence, float scale) {
    const CollideGeoEntry* resolved = ResolveState(geometry, sequence);
    // Written as !(scale > 0) so that a NaN is turned away along with zero and negative scales;
    // isfinite stops infinity.
    if (!resolved || !(scale > 0) || !std::isfinite(scale))
        return nullptr;
    // ResolveState is const for the readers, but the entry belongs to this non-const store, and
    // the mesh is filled in on first use.
    auto* entry = const_cast<CollideGeoEntry*>(resolved);
    if (!entry->mesh) {
        auto* array = new btTriangleIndexVertexArray();
        for (const uint32_t index : entry->parts) {
            const CollideGeoPart& part = m_parts[index];
            // A dropped mesh keeps its place so that part numbers stay the
            // chunk's: it gets one empty triangle.
            btIndexedMesh mesh;
            mesh.m_numTriangles = part.valid ? static_cast<int>(part.indices.Count() / 3) : 0;
            // The kit keeps these pointers and copies no data, so the part's arrays must stay in
            // place as long as the shape lives.
            mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(part.indices.Data());
            mesh.m_triangleIndexStride = 3 * sizeof(uint16_t);
            mesh.m_numVertices = part.valid ? static_cast<int>(part.vertices.Count() / 3) : 0;
            mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(part.vertices.Data());
            mesh.m_vertexStride = 3 * sizeof(float);
            // Bullet reads PHY_SHORT indices as unsigned, so vertices above 32767 are reached
            // correctly.
            mesh.m_indexType = PHY_SHORT;
            mesh.m_vertexType = PHY_FLOAT;
            array->addIndexedMesh(mesh, PHY_SHORT);
        }
        bool any = false;
        for (const uint32_t index : entry->parts)
            any = any || m_parts[index].valid;
        // Nothing is cached for a state without a valid part: each later call goes through the
        // parts again and returns null again.
        if (!any) {
            delete array;
            return nullptr;
        }
        entry->mesh = MemNew<CollideGeoMesh>(MemCategoryGetCollideMesh());
        entry->mesh->array = array;
        // The shape does not own the array, which is why the mesh record keeps both for
        // GeoFreeMesh. The second argument asks for quantized bounds in the tree.
        entry->mesh->shape = new btBvhTriangleMeshShape(array, true);
    }
    CollideGeoMesh* mesh = entry->mesh;
    // Finds the first scale not below the wanted one. With {0.5, 1, 2} and 1.5, low goes to 2 and
    // high then drops to 2, which is where 1.5 belongs.
    unsigned low = 0, high = mesh->scaled.Count();
    while (low < high) {
        const unsigned mid = (low + high) / 2;
        if (mesh->scaled[mid].scale < scale)
            low = mid + 1;
        else
            high = mid;
    }
    // The match is exact, so two scales that differ only by rounding get a shape each.
    if (low < mesh->scaled.Count() && mesh->scaled[low].scale == scale)
        return mesh->scaled[low].shape;
    btCollisionShape* shape = scale == 1.0f ? static_cast<btCollisionShape*>(mesh->shape)
                                            : new btScaledBvhTriangleMeshShape(mesh->shape, btVector3(scale, scale, scale));
    // Inserting at low keeps the list sorted, which the search above relies on.
    mesh->scaled.InsertAt(low) = {scale, shape};
    return shape;
}

// A scale of 1 counts too, although it shares the base shape.
unsigned CCollideGeoStore::GetShapeCount() const {
    unsigned count = 0;
    for (const CollideGeoEntry& entry : m_entries)
        if (entry.mesh)
            count += entry.mesh->scaled.Count();
    return count;
}

// The part index is the position within the state's list, not the index in m_parts; the entry
// translates one to the other.
uint16_t CCollideGeoStore::GetSurface(const CollideGeometry* geometry, uint64_t sequence, uint32_t partIndex,
                                      uint32_t triangleIndex) const {
    const CollideGeoEntry* entry = ResolveState(geometry, sequence);
    if (!entry || partIndex >= entry->parts.Count())
        return COLLIDE_NO_SURFACE;
    const CollideGeoPart& part = m_parts[entry->parts[partIndex]];
    // A single surface stands for the whole mesh, whatever the triangle. A dropped mesh has no
    // surfaces and ends at COLLIDE_NO_SURFACE.
    if (part.surfaces.Count() == 1)
        return part.surfaces[0];
    return triangleIndex < part.surfaces.Count() ? part.surfaces[triangleIndex] : COLLIDE_NO_SURFACE;
}

bool CCollideGeoStore::OverlapsRect(const CollideGeometry* geometry, const float rect[4], float x, float y) {
    if (!geometry || geometry->extents == 0)
        return true;
    // Cuts the square down to the rectangle and asks whether something is left. With {0, 0, 100,
    // 100} and r = 20, x = -10 leaves 0 to 10, while x = -20 leaves 0 to 0, a mere touch that does
    // not count.
    const float r = geometry->extents * COLLIDE_UNITS;
    const float lowX = x - r > rect[0] ? x - r : rect[0], highX = x + r < rect[2] ? x + r : rect[2];
    const float lowY = y - r > rect[1] ? y - r : rect[1], highY = y + r < rect[3] ? y + r : rect[3];
    return lowX < highX && lowY < highY;
}
