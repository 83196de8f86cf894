/*
 * Loads a map file's ground cover, drives it each frame and answers queries about what it places.
 * ZoneModuleLoad builds a context, whose Init sets up the window, partition and broadphase before
 * LoadZones fills the zone list and the broadphase id table. Advance brings the camera into the
 * map's own frame, lets Cull refresh the zones in view and passes that list to the chunk manager,
 * while PrepareFrame feeds placements to the model manager's preloads. QueryPlacements walks the
 * full zone list and depends on neither the window nor the broadphase. ZoneModuleCopyChunk needs
 * no context: it works from pack file to pack file.
 */
#include "Engine/Map/Zones/ZnContext.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Math.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Collections/BitArray.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Services/Packfile/Packfile.h"

namespace {

constexpr float TRN_CHUNK_UNITS = 3072.0f;


// The position goes through the inverse as a point, so the map's translation applies; direction
// and up go as vectors, so it does not. The other fields, the view distance among them, are copied
// unscaled.
MapViewRecord MapRecord(const CMap* map, const MapViewRecord& view) {
    MapViewRecord mapped = view;
    const Matrix43& inverse = map->GetInverseTransform();
    const Coord3f p = MathTransformPoint(inverse, {view.position[0], view.position[1], view.position[2]});
    const Coord3f d = MathTransformVector(inverse, {view.direction[0], view.direction[1], view.direction[2]});
    const Coord3f u = MathTransformVector(inverse, {view.up[0], view.up[1], view.up[2]});
    const float values[9] = {p.x, p.y, p.z, d.x, d.y, d.z, u.x, u.y, u.z};
    std::memcpy(mapped.position, values, sizeof(mapped.position));
    std::memcpy(mapped.direction, values + 3, sizeof(mapped.direction));
    std::memcpy(mapped.up, values + 6, sizeof(mapped.up));
    return mapped;
}

}  // namespace

MapZoneContext::MapZoneContext(CMap* map, bool flag) : m_flag(flag), m_map(map) {
    (void)m_flag;
    // Slot 0 stands for no zone, so the table has an entry even when no chunk is loaded and Cull's
    // loop from id 1 then finds nothing.
    m_zoneByBroadId.Add(nullptr);
    m_models.Init(map);
    m_data.BuildGeneric(this, &m_models.Names());
}

// The chunks go first, while the models and zone data they were built from still exist. Each zone
// leaves the partition before it is deleted, because the partition item is part of the zone. The
// broadphase is null if Init has not run.
MapZoneContext::~MapZoneContext() {
    m_chunks.FreeAll();
    for (MapZone* zone : m_zones) {
        if (m_partition.Columns())
            m_partition.Remove(&zone->PartitionItem());
        MemDelete(zone);
    }
    m_zones.Clear();
    if (m_broadphase)
        m_broadphase->Destroy();
}

// Must run once, before LoadZones, which relies on the first id, the id table and the partition
// set here. A bad rectangle, NaN included, becomes all zeros: the chunk manager still starts with
// it, but no partition is created, which is why other methods test Columns() first.
void MapZoneContext::Init(const PackMapZonesV22* chunk) {
    MapRect r = m_map->GetMapRectLocal();
    // The rectangle comes from the map file's parameters.
    if (!DATA_CHECK_OK(r.x0 <= r.x1 && r.y0 <= r.y1 && std::fabs(r.x0) < 1e9f && std::fabs(r.y0) < 1e9f &&
                           std::fabs(r.x1) < 1e9f && std::fabs(r.y1) < 1e9f,
                       "zon2: the map rectangle (%g, %g, %g, %g) holds no ground cover", r.x0, r.y0, r.x1, r.y1))
        r = {0, 0, 0, 0};
    m_nextId = 1;
    m_chunks.Init(this, r);
    // The partition takes fewer than 256 cells of 1536 units a side.
    if (r.x1 - r.x0 < 255 * MAP_ZONE_CHUNK_UNITS && r.y1 - r.y0 < 255 * MAP_ZONE_CHUNK_UNITS && r.x0 < r.x1 &&
        r.y0 < r.y1)
        m_partition.Create({r.x0, r.y0, r.x1, r.y1}, 16, 96.0f);
    ASSERTMSG(!m_broadphase, "m_broadphase == NULL");
    if (chunk) {
        m_broadphase = BpCreateStatic(chunk->broadPhase.broadphaseDataCount, chunk->broadPhase.broadphaseData);
        // The count is one past the highest usable id: a maxBroadId of 40 admits ids 1 to 39. The
        // entries are nulled because LoadZones takes a non-null slot as already claimed.
        m_zoneByBroadId.SetCount(chunk->maxBroadId > 1 ? chunk->maxBroadId : 1);
        for (MapZone*& zone : m_zoneByBroadId)
            zone = nullptr;
    } else {
        m_broadphase = BpCreateStatic();
    }
}

// Returns true even when zones were dropped, so one bad record does not cost the map its ground
// cover.
bool MapZoneContext::LoadZones(const PackMapZonesV22& chunk) {
    const MapRect rect = m_map->GetMapRectLocal();
    for (uint32_t i = 0; i < chunk.zoneCount; ++i) {
        const PackMapZoneV22& record = chunk.zoneArray[i];
        auto* zone = MemNew<MapZone>(MemCategoryGetZoneModels());
        // The id is used up only when the zone is kept, which holds ids at list position + 1. If
        // the second of three records is dropped, the third gets id 2 and sits at index 1, where
        // FindZone and NextZone look for it.
        const uint32_t id = m_nextId;
        const uint16_t broadId = record.broadId;
        // A zone's broadphase id names its slot in the id table, and id 0 is no zone.
        if (!zone->Fill(record, id, rect) ||
            !DATA_CHECK_OK(broadId != 0 && broadId < m_zoneByBroadId.Count() && !m_zoneByBroadId[broadId],
                           "zon2: zone %u has broadphase id %u (table of %u, or taken); dropped", i, broadId,
                           m_zoneByBroadId.Count())) {
            MemDelete(zone);
            continue;
        }
        ++m_nextId;
        m_zones.Add(zone);
        m_zoneByBroadId[broadId] = zone;
        const MapRect& w = zone->WorldRect();
        if (m_partition.Columns())
            m_partition.Enter(&zone->PartitionItem(), {w.x0, w.y0, w.x1, w.y1});
    }
    return true;
}

// Init comes first because it sizes the id table from the chunk. Once the lock is taken, success
// and failure both reach the unlock below; a half-loaded context is left for the caller to delete.
bool MapZoneContext::LoadChunk(IPackFile* pack) {
    const auto* chunk =
        static_cast<const PackMapZonesV22*>(MapLockChunk(pack, MAP_CHUNK_ZON2, MAP_ZON2_VERSION, sizeof(PackMapZonesV22)));
    if (!chunk)
        return false;
    Init(chunk);
    bool ok = m_data.LoadAll(*chunk);
    if (ok)
        ok = LoadZones(*chunk);
    pack->UnlockChunk(MAP_CHUNK_ZON2);
    return ok;
}

// Takes the camera in the map's frame. The square around it is widened outward to whole chunks, so
// small camera moves give the same rectangle and cost no query. With chunks of 1536 units, x =
// 2000 and r = 4000 span -2000 to 6000, which snaps to -3072 and 6144.
void MapZoneContext::Cull(const MapViewRecord& camera, float radius) {
    const float r = std::fmin(radius, m_maxCullRadius);
    const float x = camera.position[0], y = camera.position[1];
    const MapRect snapped = {std::floor((x - r) / MAP_ZONE_CHUNK_UNITS) * MAP_ZONE_CHUNK_UNITS,
                             std::floor((y - r) / MAP_ZONE_CHUNK_UNITS) * MAP_ZONE_CHUNK_UNITS,
                             std::ceil((x + r) / MAP_ZONE_CHUNK_UNITS) * MAP_ZONE_CHUNK_UNITS,
                             std::ceil((y + r) / MAP_ZONE_CHUNK_UNITS) * MAP_ZONE_CHUNK_UNITS};
    // On an unchanged rectangle the zone list and the window of the last query stay valid and are
    // kept.
    if (std::memcmp(&snapped, &m_lastCull, sizeof(snapped)) == 0)
        return;
    m_lastCull = snapped;
    m_broadIds.Clear();
    m_zonesInView.Clear();
    ++m_cullQueries;
    const BpRect query = {snapped.x0, snapped.y0, snapped.x1, snapped.y1};
    if (m_broadphase && !MathRectIsEmpty(query)) {
        TBitArray bits;
        m_broadphase->QueryRect(query, &bits);
        // Ids the stored broadphase holds but no loaded zone claims are skipped.
        for (unsigned id = 1; id < m_zoneByBroadId.Count(); ++id)
            if (bits.Test(id) && m_zoneByBroadId[id]) {
                m_broadIds.Add(id);
                m_zonesInView.Add(m_zoneByBroadId[id]);
            }
    }
    // The window moves even when no zone was found, so chunks left behind are still released.
    m_chunks.SetWindow(snapped);
}

// The order matters: Cull rewrites m_zonesInView, which the population jobs read, so it has to
// finish before they start. Preloads are let go last and thus stay held while chunks are
// populated.
void MapZoneContext::Advance(const MapViewRecord& record, float elapsed) {
    m_advanceFlags = record.flags;
    const MapViewRecord mapped = MapRecord(m_map, record);
    {
        MapZoneMarker marker("MapZoneCull");
        Cull(mapped, record.viewDistance);
    }
    // Flag 0x2 picks the long budget, 300 ms instead of 5.
    m_chunks.PopulateChunks(m_zonesInView, (record.flags & 0x2) != 0);
    m_chunks.UpdateCamera(elapsed, {mapped.position[0], mapped.position[1], mapped.position[2]}, false);
    m_models.ReleasePreloads();
}

void MapZoneContext::PrepareFrame(const MapViewRecord& view) {
    m_models.ReleasePreloads();
    // The rectangle reaches a quarter of the view distance each way: a distance of 16000 gives a
    // square of 8000 units before it is clipped to the map.
    const float h = 0.25f * view.viewDistance;
    const MapRect map = m_map->GetMapRectLocal();
    const MapRect r = {std::fmax(view.position[0] - h, map.x0), std::fmax(view.position[1] - h, map.y0),
                       std::fmin(view.position[0] + h, map.x1), std::fmin(view.position[1] + h, map.y1)};
    // A view off the map leaves an inverted rectangle. The test also stops an all-zero one, which
    // QueryPlacements would read as the whole map.
    if (!(r.x0 < r.x1) || !(r.y0 < r.y1))
        return;
    const MapZoneLoadTrace trace(__FILE__, __LINE__);
    QueryPlacements(&m_models.PreloadList(), r, MAP_ZONE_QUERY_ONLY_GROUNDCOVER);
    m_models.StartPreloads();
}

float MapZoneContext::GetLoadProgress() { return m_models.GetPreloadProgress(); }

void MapZoneContext::RefreshSettings() { m_chunks.RefreshGraphics(); }

// Caps the radius of the next Cull rather than setting it: density 5 gives 15360 units, the
// default, and a shorter view distance still wins.
void MapZoneContext::SetDensity(unsigned density) { m_maxCullRadius = static_cast<float>(density) * TRN_CHUNK_UNITS; }

const MapZone* MapZoneContext::NextZone(const MapZone* zone) const {
    if (!zone)
        return m_zones.Count() ? m_zones[0] : nullptr;
    // The id, being position + 1, is already the index of the next zone: id 3 sits at index 2 and
    // is followed by index 3. The identity check turns away a zone that is not in this list, and
    // the last zone yields null.
    const uint32_t next = zone->Id();  // ids are positions + 1
    return next < m_zones.Count() && m_zones[next - 1] == zone ? m_zones[next] : nullptr;
}

const MapZone* MapZoneContext::FindZone(uint32_t id) const {
    return id >= 1 && id <= m_zones.Count() ? m_zones[id - 1] : nullptr;
}

// Appends to out, for a rectangle in the map's own frame. It answers whole chunks, so placements
// may lie outside the rectangle and callers that care must filter.
void MapZoneContext::QueryPlacements(TArray<MapZonePlacement>* out, const MapRect& rect, uint32_t flags) const {
    const MapRect map = m_map->GetMapRectLocal();
    MapRect r = rect;
    if (r.x0 == 0 && r.y0 == 0 && r.x1 == 0 && r.y1 == 0)
        r = map;
    const bool noGroundcover = (flags & MAP_ZONE_QUERY_NO_GROUNDCOVER) != 0;
    const bool onlyGroundcover = (flags & MAP_ZONE_QUERY_ONLY_GROUNDCOVER) != 0;
    ASSERTMSG(noGroundcover != onlyGroundcover, "noGroundcover != onlyGroundcover");
    auto vertex = [](float v, float origin, bool up) {
        const float f = (v - origin) / MAP_ZONE_VERTEX_UNITS;
        const float g = up ? std::ceil(f) : std::floor(f);
        // Coordinates before the map's origin clamp to vertex 0. The cap at 1e9 keeps the
        // conversion in range and leaves room for the rounding up below.
        return g <= 0 ? 0u : static_cast<uint32_t>(std::fmin(g, 1e9f));
    };
    const uint32_t vx0 = vertex(r.x0, map.x0, false), vx1 = vertex(r.x1, map.x0, true);
    const uint32_t vy0 = vertex(r.y0, map.y0, false), vy1 = vertex(r.y1, map.y0, true);
    const uint32_t cx0 = vx0 / MAP_ZONE_CHUNK_VERTS, cy0 = vy0 / MAP_ZONE_CHUNK_VERTS;
    // The end is rounded up and exclusive. Were a chunk 16 vertices wide, vertices 20 to 33 would
    // give 20 / 16 = 1 and (33 + 15) / 16 = 3, so chunks 1 and 2.
    const uint32_t cx1 = (vx1 + MAP_ZONE_CHUNK_VERTS - 1) / MAP_ZONE_CHUNK_VERTS;
    const uint32_t cy1 = (vy1 + MAP_ZONE_CHUNK_VERTS - 1) / MAP_ZONE_CHUNK_VERTS;
    const MapZonePlaceContext context = MapZonePlaceContextFromMap(m_map, true);
    TArray<MapZoneLayerSetup> setups;
    const int level = ZoneDensityLevelGet();
    for (const MapZone* zone : m_zones) {
        if ((flags & 0x1) && (zone->Flags() & MAP_ZONE_FLAG_NO_QUERY))
            continue;
        const MapZoneRect& c = zone->ChunkRect();
        // Intersects the zone's chunks with the query's; without overlap a loop runs zero times.
        for (uint32_t y = std::max(c.y0, cy0); y < std::min(c.y1, cy1); ++y)
            for (uint32_t x = std::max(c.x0, cx0); x < std::min(c.x1, cx1); ++x)
                MapZonePlaceChunk(*zone, x, y, context, m_data, level, &setups, out);
    }
}

void MapZoneContext::ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) {
    if (!(rect[0] < rect[2]) || !(rect[1] < rect[3]))
        return;
    // The query takes the map's own frame; the placements it gives are in the world's.
    const Matrix43& inverse = m_map->GetInverseTransform();
    // Bounds the four transformed corners, since a rotated map turns the rectangle. Bit 0 of the
    // corner picks the x side and bit 1 the y side. Corner 0 seeds the box, or the origin would
    // always be inside it.
    MapRect local = {0, 0, 0, 0};
    for (int corner = 0; corner < 4; ++corner) {
        const Coord3f p = MathTransformPoint(inverse, {rect[(corner & 1) ? 2 : 0], rect[(corner & 2) ? 3 : 1], 0.0f});
        local = corner ? MapRect{std::fmin(local.x0, p.x), std::fmin(local.y0, p.y), std::fmax(local.x1, p.x),
                                 std::fmax(local.y1, p.y)}
                       : MapRect{p.x, p.y, p.x, p.y};
    }
    // A rectangle of zeros would ask for the whole map.
    if (local.x0 == 0 && local.y0 == 0 && local.x1 == 0 && local.y1 == 0)
        return;
    // A placement stands up to the cell centre, the widest tiling pattern
    // and the jitter away from its vertex: ask for the vertices around too.
    constexpr float REACH = 4 * MAP_ZONE_VERTEX_UNITS;
    local = {local.x0 - REACH, local.y0 - REACH, local.x1 + REACH, local.y1 + REACH};
    TArray<MapZonePlacement> placements;
    QueryPlacements(&placements, local, 0x1);
    // The query answers whole chunks: keep the models standing in the rectangle.
    for (const MapZonePlacement& p : placements) {
        // The upper edges are exclusive, so a model on the border of two adjoining rectangles is
        // listed for one of them. The test uses the caller's rectangle, which is in the world's
        // frame like the placements.
        if (!(p.position[0] >= rect[0] && p.position[0] < rect[2] && p.position[1] >= rect[1] && p.position[1] < rect[3]))
            continue;
        MapPlacedModel& model = out->New();
        model.fileName = p.model;
        MapZonePlacementTransform(p, &model.transform);
    }
}

// p1 is a direction from p0, not an end point, hence the vector transform.
void MapZoneContext::QuerySegment(const Coord3f& p0, const Coord3f& p1, TArray<void*>* hits) {
    const Matrix43& inverse = m_map->GetInverseTransform();
    m_chunks.QuerySegment(MathTransformPoint(inverse, p0), MathTransformVector(inverse, p1), hits);
}

// Returns null when the file has ground cover that fails to load; the context is deleted here, so
// the caller has nothing to free.
IMapModule* ZoneModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack) {
    auto* context = MemNew<MapZoneContext>(MemCategoryGetZoneModels(), map, (args.flags & 0x8) != 0);
    // A map file without ground cover gets an empty module: the map must
    // still load.
    const bool hasChunk = pack && pack->GetChunkVersion(MAP_CHUNK_ZON2) >= 0;
    if (hasChunk) {
        if (!context->LoadChunk(pack)) {
            MemDelete(context);
            return nullptr;
        }
    } else {
        context->Init(nullptr);
    }
    if (args.flags & 0x10)
        context->DisableTiled();
    return context;
}

// Type 2 writes nothing and returns false, while a source without the chunk counts as success.
// Type 0, also used for a null record, copies the chunk whole; other types strip it first.
bool ZoneModuleCopyChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination) {
    const uint32_t mapType = copyRecord ? copyRecord[0] : 0;
    if (mapType == 2)
        return false;
    const auto* chunk = static_cast<const PackMapZonesV22*>(
        MapLockChunk(source, MAP_CHUNK_ZON2, MAP_ZON2_VERSION, sizeof(PackMapZonesV22)));
    if (!chunk)
        return true;
    // A shallow copy: its arrays still point into the locked source chunk, so the unlock has to
    // wait until WriteChunk is done.
    PackMapZonesV22 copy = *chunk;
    TArray<PackMapZoneV22> zones;
    TArray<PackMapZoneDefV22> defs;
    TArray<PackMapZonePageTableV10> tables;
    TArray<PackMapZonePageV10> pages;
    if (mapType != 0) {
        // The client's maps leave out what only the editor reads.
        zones.Assign(chunk->zoneArray, chunk->zoneCount);
        for (PackMapZoneV22& zone : zones) {
            zone.verticesCount = 0;
            zone.vertices = nullptr;
        }
        defs.Assign(chunk->zoneDefArray, chunk->zoneDefCount);
        unsigned pageCount = 0;
        for (const PackMapZoneDefV22& def : defs)
            pageCount += def.pageTable ? def.pageTable->pageCount : 0;
        // Both arrays get their full size up front because the definitions keep pointers into them
        // while they grow; a reallocation would leave those dangling.
        tables.SetAlloc(chunk->zoneDefCount);
        pages.SetAlloc(pageCount);
        for (PackMapZoneDefV22& def : defs) {
            def.defFilename = nullptr;
            if (!def.pageTable)
                continue;
            PackMapZonePageTableV10& table = tables.New();
            table = *def.pageTable;
            const unsigned first = pages.Count();
            for (uint32_t p = 0; p < table.pageCount; ++p) {
                PackMapZonePageV10& page = pages.New();
                page = def.pageTable->pageArray[p];
                page.paintFlagsCount = 0;
                page.paintFlags = nullptr;
            }
            // Each table points at its own run of the shared page array. Tables of 3 and 2 pages
            // start at pages 0 and 3 of 5.
            table.pageArray = pages.Data() + first;
            def.pageTable = &table;
        }
        copy.zoneArray = zones.Data();
        copy.zoneDefArray = defs.Data();
    }
    destination->WriteChunk(MAP_CHUNK_ZON2, MAP_ZON2_VERSION, PACK_MAP_ZONES_V22, &copy);
    source->UnlockChunk(MAP_CHUNK_ZON2);
    return true;
}
