#pragma once
// vl2-map's ground cover: the zone module's models stand in for the model
// layer (a model "loads" as soon as it is asked for and keeps the count of
// instances it is given), and the report line of live and fading instances.

#include <cstdio>

#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Zones/ZnContext.h"

class CMapRunZones {
public:
    explicit CMapRunZones(CMap* map) {
        if (map->HasModule(MAP_MODULE_ZONE))
            m_zones = static_cast<MapZoneContext*>(map->GetModule(MAP_MODULE_ZONE));
        // The zone slots join the table the terrain's stand-in filled.
        m_previous = MapHooksGet();
        MapHooks hooks = m_previous;
        hooks.zoneModelCreate = [](const char16_t*, uint32_t, uint32_t, uint32_t, uint32_t, unsigned) -> void* {
            return new Handle();
        };
        hooks.zoneModelIsLoaded = [](void*) { return true; };
        hooks.zoneModelGetInfo = [](void*, MapZoneModelInfo* info) { *info = {1, false, false}; };
        hooks.zoneModelSetInstances = [](void* model, unsigned count, const float*, const uint32_t*, const char16_t*) {
            static_cast<Handle*>(model)->instances = count;
        };
        hooks.zoneGeometryCreate = [](void*, const MapZoneMaterialVariant*, const char16_t*, uint32_t, unsigned count,
                                      const float*, const uint32_t*) -> void* { return new Handle{count}; };
        hooks.zoneSetOpacity = [](void*, float) {};
        hooks.zoneRelease = [](void* handle) { delete static_cast<Handle*>(handle); };
        MapHooksSet(&hooks);
    }
    ~CMapRunZones() { MapHooksSet(&m_previous); }
    CMapRunZones(const CMapRunZones&) = delete;
    CMapRunZones& operator=(const CMapRunZones&) = delete;

    void Report(const char* when) const {
        if (!m_zones)
            return;
        const MapZoneChunkMgr::Stats s = m_zones->Chunks().GetStats();
        std::printf("ground cover %s: %u zones in view, instances live %u in %u batches (%u models drawn; "
                    "%u fading with distance, %u faded out), released and fading %u, chunks populated %llu, "
                    "waiting %u\n",
                    when, m_zones->ZonesInView().Count(), s.instances, s.batches, s.drawn, s.changing, s.faded,
                    s.fading, static_cast<unsigned long long>(m_zones->Chunks().PopulatedCount()), s.waiting);
    }

private:
    struct Handle {
        unsigned instances = 0;
    };
    MapZoneContext* m_zones = nullptr;
    MapHooks m_previous = {};
};
