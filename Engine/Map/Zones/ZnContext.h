#pragma once
// The zone module (map module 27, "Zone"): ground cover over the terrain.
// One context per client map owns the zone definitions, the zones, a
// broadphase that finds the zones near the camera, the window of populated
// chunks and the model manager. Each frame the map's Advance culls the
// zones near the camera ("MapZoneCull"), populates the chunks that entered
// the window ("MapZonePopulateChunks") and fades and levels the batches
// ("MapZoneUpdateCamera").

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Map/MapQueries.h"
#include "Engine/Map/Zones/ZnChunk.h"
#include "Engine/Map/Zones/ZnData.h"
#include "Engine/Map/Zones/ZnModel.h"
#include "Engine/Map/Zones/ZnZone.h"
#include "Services/Broadphase/Broadphase.h"
#include "Services/Partition/Partition.h"

class IPackFile;

// Query flags of QueryPlacements.
constexpr uint32_t MAP_ZONE_QUERY_NO_GROUNDCOVER = 0x3;
constexpr uint32_t MAP_ZONE_QUERY_ONLY_GROUNDCOVER = 0x4;

class MapZoneContext final : public IMapZone {
public:
    MapZoneContext(CMap* map, bool flag);
    ~MapZoneContext() override;

    // Reads 'zon2'; false without one or when a definition's pages fail.
    bool LoadChunk(IPackFile* pack);
    // The map rectangle, the window, the partition and the broadphase (from
    // the chunk's bytes, or empty without one).
    void Init(const PackMapZonesV22* chunk);
    // The zones of the chunk in file order; a zone that does not hold
    // together, or whose broadphase id lies outside the id table, is dropped
    // and logged.
    bool LoadZones(const PackMapZonesV22& chunk);

    // IMapModule / IMapZone.
    void PrepareFrame(const MapViewRecord& view) override;
    float GetLoadProgress() override;
    void RefreshSettings() override;
    void Advance(const MapViewRecord& record, float elapsed) override;
    void SetDensity(unsigned density) override;
    // The models the zones place in a world rectangle, from the placement
    // query (zones kept out of queries are skipped).
    void ListPlacedModels(const float rect[4], TArray<MapPlacedModel>* out) override;

    const MapZone* NextZone(const MapZone* zone) const;
    const MapZone* FindZone(uint32_t id) const;
    CMap* GetMap() const { return m_map; }
    // Placements of every zone in a world rectangle (zeros: the whole map).
    void QueryPlacements(TArray<MapZonePlacement>* out, const MapRect& rect, uint32_t flags) const;
    void QuerySegment(const Coord3f& p0, const Coord3f& p1, TArray<void*>* hits);
    void DisableTiled() { m_models.SetTiledDisabled(true); }
    void EnableTiled() { m_models.SetTiledDisabled(false); }
    void SetDistanceFade(bool on) { m_chunks.SetDistanceFade(on); }
    void SetInstanceLod(bool on) { m_chunks.SetInstanceLod(on); }
    void SetAllHidden(bool on) { m_chunks.SetAllHidden(on); }
    void SetShown(bool on) { m_chunks.SetShown(on); }
    void SetDisplayFlag8(bool on) { m_chunks.SetDisplayFlag8(on); }
    void SetPaused(bool on) { m_chunks.SetPaused(on); }
    void CycleDisplayFlags() { m_chunks.CycleDisplayFlags(); }
    bool AddBlockers(const Coord2f* const* polygons, const unsigned* counts, unsigned count, uint32_t* setId) {
        return m_chunks.AddBlockers(polygons, counts, count, setId);
    }
    void RemoveBlockers(uint32_t setId) { m_chunks.RemoveBlockers(setId); }

    const MapZoneData& Data() const { return m_data; }
    MapZoneChunkMgr& Chunks() { return m_chunks; }
    MapZoneModelMgr& Models() { return m_models; }
    const TArray<const MapZone*>& ZonesInView() const { return m_zonesInView; }
    unsigned ZoneCount() const { return m_zones.Count(); }
    float MaxCullRadius() const { return m_maxCullRadius; }
    uint32_t AdvanceFlags() const { return m_advanceFlags; }
    unsigned CullQueries() const { return m_cullQueries; }
    void Cull(const MapViewRecord& camera, float radius);

private:
    bool m_flag;
    MapZoneData m_data;
    MapZoneChunkMgr m_chunks;
    MapZoneModelMgr m_models;
    MapRect m_lastCull{0, 0, 0, 0};
    uint32_t m_advanceFlags = 0;
    CMap* m_map;
    TArray<const MapZone*> m_zonesInView{64};
    TArray<uint32_t> m_broadIds{64};
    float m_maxCullRadius = 15360.0f;
    IBroadphase* m_broadphase = nullptr;
    TArray<MapZone*> m_zoneByBroadId{64};
    CPartition m_partition;
    TArray<MapZone*> m_zones;  // the full list in file order; id = index + 1
    uint32_t m_nextId = 1;
    unsigned m_cullQueries = 0;
};

// The module descriptor's entry points.
IMapModule* ZoneModuleLoad(CMap* map, const MapModuleLoadArgs& args, IPackFile* pack);
bool ZoneModuleCopyChunk(const uint32_t* copyRecord, IPackFile* source, IPackFile* destination);
