/*
 * Answers which surface attributes and which sound belong to a place on the map. Load copies the
 * attribute table and two sets of overrides out of the map file, one keyed by terrain chunk and
 * one by prop. A query finds what lies there through the collision module, looks for an override,
 * and otherwise takes an entry of the table by index. Overrides hold bit arrays that mark the
 * tiles or prop parts they cover, and the first entry that matches wins.
 */
#include "Engine/Map/Surface/Surface.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"

namespace {

// Collision kinds that carry surfaces.
constexpr uint32_t SURFACE_COLLIDE_MASK = 0x600;
// Half length of the vertical probe under a point.
constexpr float SURFACE_PROBE_HALF = 20.0f;
// Side of the square chunks by which terrain overrides are keyed.
constexpr float SURFACE_CHUNK_DIMS = 3072.0f;

// Widened before the shift, so y fills the upper half without loss: x = 3, y = 2 gives 2 *
// 4294967296 + 3 = 8589934595.
uint64_t ChunkKey(uint32_t x, uint32_t y) { return uint64_t{x} | uint64_t{y} << 32; }

}  // namespace

// The map rectangle is copied here, so the map must already have its bounds when the module is
// created.
CSurface::CSurface(CMap* map) : m_map(map), m_mapRect(map->GetMapRect()) {}

// Looked up on each call instead of being kept, so a map without terrain gives null, which callers
// must check. Collide works the same way.
IMapTerrain* CSurface::Terrain() const {
    return m_map->HasModule(MAP_MODULE_TERRAIN) ? static_cast<IMapTerrain*>(m_map->GetModule(MAP_MODULE_TERRAIN))
                                                : nullptr;
}

IMapCollide* CSurface::Collide() const {
    return m_map->HasModule(MAP_MODULE_COLLIDE) ? static_cast<IMapCollide*>(m_map->GetModule(MAP_MODULE_COLLIDE))
                                                : nullptr;
}

bool CSurface::GetSurfaceAttribute(uint32_t index, SurfaceAttribute* out) const {
    if (index >= m_attributes.Count())
        return false;
    *out = m_attributes[index];
    return true;
}

// Bit 37 is bit 5 of word 1. A bit past the end of the array counts as not covered, so short
// arrays are valid.
bool CSurface::Covers(const Override& entry, uint32_t bit) {
    const uint32_t word = bit / 32;
    return word < entry.bits.Count() && (entry.bits[word] & (1u << (bit % 32)));
}

bool CSurface::FindOverride(const MapCollideHit& hit, const Coord3f& point, uint64_t* surfaceId) {
    if (hit.propId) {
        const OverrideList* list = m_propOverrides.Get(hit.propId);
        // A prop with no overrides of its own ends the search; the terrain below it is not
        // consulted.
        if (!list)
            return false;
        for (const Override& entry : *list) {
            if (Covers(entry, hit.partNumber)) {
                *surfaceId = entry.surfaceId;
                return true;
            }
        }
    }
    IMapTerrain* terrain = Terrain();
    uint32_t column = 0;
    uint32_t row = 0;
    if (!terrain || !terrain->GetNearestVertex(point, &column, &row))
        return false;
    // Chunk coordinates count from the map's low corner: with x0 = -6144, a point at x = -1000
    // gives 5144 / 3072 = 1.67, which is chunk 1.
    const float cx = (point.x - m_mapRect.x0) / SURFACE_CHUNK_DIMS;
    const float cy = (point.y - m_mapRect.y0) / SURFACE_CHUNK_DIMS;
    // Written as a negated test so that NaN is refused too. The upper bound is 2^32, because
    // converting a float outside the range of uint32_t is undefined.
    if (!(cx >= 0 && cy >= 0 && cx < 4294967296.0f && cy < 4294967296.0f))
        return false;
    const OverrideList* list = m_terrainOverrides.Get(ChunkKey(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy)));
    if (!list)
        return false;
    for (const Override& entry : *list) {
        // One word a row and one bit a column, repeating every 32: row 37, column 70 tests bit 6
        // of word 5.
        const uint32_t word = row % 32;
        if (word < entry.bits.Count() && (entry.bits[word] & (1u << (column % 32)))) {
            *surfaceId = entry.surfaceId;
            return true;
        }
    }
    return false;
}

// The output is written only when every step succeeds, which lets callers fill in a fallback
// beforehand.
bool CSurface::TerrainAttribute(float x, float y, SurfaceAttribute* out) const {
    IMapTerrain* terrain = Terrain();
    uint32_t index = 0;
    return terrain && terrain->GetSurfaceIndex(x, y, &index) && GetSurfaceAttribute(index, out);
}

// The result is built in layers: the table entry of the collision hit first, then either an
// override or, off props, the terrain's own entry. A step that finds nothing leaves the earlier
// layer in place, so the caller should initialise the output.
bool CSurface::GetSurfaceAttributesAt(const Coord3f& point, SurfaceAttribute* out, bool skipOverrides,
                                      const MapCollideHit* hit) {
    ASSERTMSG(out, "attributes");
    IMapCollide* collide = Collide();
    if (!collide) {
        TerrainAttribute(point.x, point.y, out);
        return true;
    }
    MapCollideHit probe = {};
    // A given hit saves the probe. Without one, a point at z = 100 is probed from z = 80 to z =
    // 120.
    if (hit) {
        if (hit->kind == MapCollideHit::KIND_NONE)
            return false;
        probe = *hit;
    } else if (!collide->SegmentQuery({point.x, point.y, point.z - SURFACE_PROBE_HALF},
                                      {point.x, point.y, point.z + SURFACE_PROBE_HALF}, SURFACE_COLLIDE_MASK,
                                      &probe)) {
        return false;
    }
    GetSurfaceAttribute(probe.surfaceIndex, out);
    uint64_t surfaceId = 0;
    if (!skipOverrides && FindOverride(probe, point, &surfaceId)) {
        // An override replaces the sound alone; id and flags stay those of the table entry.
        out->sound = surfaceId;
        return true;
    }
    // For hits that are not on a prop, the terrain's index takes precedence over the one the
    // collision hit carried.
    if (!probe.propId)
        TerrainAttribute(point.x, point.y, out);
    return true;
}

bool CSurface::GetSurfaceSoundAt(const Coord3f& start, const Coord3f& end, uint64_t* sound, Coord3f* hitPoint,
                                 bool skipOverrides) {
    ASSERTMSG(sound, "sound");
    *sound = 0;
    IMapCollide* collide = Collide();
    MapCollideHit hit = {};
    if (!collide || !collide->SegmentQuery(start, end, SURFACE_COLLIDE_MASK, &hit))
        return false;
    // Filled as soon as something is hit, even if no sound is found later.
    if (hitPoint)
        *hitPoint = hit.position;
    uint64_t surfaceId = 0;
    if (!skipOverrides && FindOverride(hit, start, &surfaceId)) {
        *sound = surfaceId;
        return true;
    }
    uint32_t index = hit.surfaceIndex;
    // A terrain hit takes its index from the terrain module instead of the hit. If that fails the
    // sound stays 0, yet the result is true because the segment did hit something.
    if (hit.kind == MapCollideHit::KIND_TERRAIN) {
        IMapTerrain* terrain = Terrain();
        if (!terrain || !terrain->GetSurfaceIndex(start.x, start.y, &index))
            return true;
    }
    SurfaceAttribute attribute;
    if (GetSurfaceAttribute(index, &attribute))
        *sound = attribute.sound;
    return true;
}

// Appends to the list, so several records for one chunk or prop add up, and the earlier ones win
// in the lookups. The bits are copied into arrays the entry owns, since the source memory belongs
// to the locked chunk.
void CSurface::CopyOverrides(uint32_t count, const MapSurfaceOverride* src, OverrideList* out) {
    for (uint32_t i = 0; i < count; ++i) {
        MapSurfaceOverride record;
        std::memcpy(&record, &src[i], sizeof(record));
        Override& entry = out->New();
        entry.surfaceId = record.surfaceId;
        entry.bits.SetCount(record.bitArrayCount);
        // An empty bit array is skipped, so its source pointer is not touched.
        if (record.bitArrayCount)
            std::memcpy(entry.bits.Data(), record.bitArray, record.bitArrayCount * sizeof(uint32_t));
    }
}

// A missing chunk leaves the module empty. Attributes are added in file order because surface
// indices are positions in this table; a second call would append after the first set instead of
// replacing it.
void CSurface::Load(IPackFile* pack) {
    const auto* chunk =
        static_cast<const MapSurfaces*>(MapLockChunk(pack, MAP_CHUNK_SURF, MAP_SURF_VERSION, sizeof(MapSurfaces)));
    if (!chunk)
        return;
    for (uint32_t i = 0; i < chunk->attributeDataCount; ++i) {
        MapSurfaceAttribute record;
        std::memcpy(&record, &chunk->attributeData[i], sizeof(record));
        m_attributes.Add({record.Id, record.Sound, record.flags});
    }
    for (uint32_t i = 0; i < chunk->terrainArrayCount; ++i) {
        MapSurfaceTerrainOverride record;
        std::memcpy(&record, &chunk->terrainArray[i], sizeof(record));
        CopyOverrides(record.overrideArrayCount, record.overrideArray,
                      &m_terrainOverrides[ChunkKey(record.chunkCoord[0], record.chunkCoord[1])]);
    }
    for (uint32_t i = 0; i < chunk->propArrayCount; ++i) {
        MapSurfacePropOverride record;
        std::memcpy(&record, &chunk->propArray[i], sizeof(record));
        CopyOverrides(record.overrideArrayCount, record.overrideArray, &m_propOverrides[record.propId]);
    }
    // Must come last: the records and the arrays they point to are read from the locked chunk
    // until here.
    pack->UnlockChunk(MAP_CHUNK_SURF);
}

// Without a pack the module is still created, with an empty table and no overrides.
IMapModule* SurfaceLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    (void)args;
    CSurface* surface = MemNew<CSurface>(MemCategoryGetMapAssets(), map);
    if (pack)
        surface->Load(pack);
    return surface;
}

// Copies nothing and reports success.
bool SurfaceCopy(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    (void)copyRecord;
    (void)source;
    (void)destination;
    return true;
}
