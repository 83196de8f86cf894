#pragma once
// Where maps sit in the world's layout: the continents of the content
// (type 228, loaded once on first use) and, per map id, the continent and
// layout map that hold it, found once and kept.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Layout/MlConst.h"
#include "Vara/World/Layout/MlSchema.h"

namespace MapLayoutClient {

class CCache {
public:
    CCache() = default;
    CCache(const CCache&) = delete;
    CCache& operator=(const CCache&) = delete;

    // The layout map of a map id (its continent in *outContinent when
    // given): the layout map of that map definition on a floor whose id is
    // the map's default floor, on the first continent that has one; else
    // the first layout map of the layout. Null (with a log line) when the
    // map id has no definition or the layout no layout map.
    const void* FindMap(uint32_t mapId, const void** outContinent = nullptr);
    // The rectangles of the map's layout map, read once; null when there is
    // no layout map or its rectangles are unusable.
    const MapLayoutRects* FindMapRects(uint32_t mapId) {
        const Entry* entry = m_maps.Get(mapId);
        if (!entry) [[unlikely]] {
            if (!FindMap(mapId))
                return nullptr;
            entry = m_maps.Get(mapId);
        }
        return entry->rects.valid ? &entry->rects : nullptr;
    }
    // The continent of the map, kept once found.
    const void* GetCurrentContinent(uint32_t mapId);
    unsigned GetContinentCount();
    const void* GetContinent(unsigned index);
    // Forgets every answer and the continent list.
    void Clear();

private:
    struct Entry {
        const void* continent;
        const void* layoutMap;
        MapLayoutRects rects;
    };
    void LoadContinents();

    TDictionary<uint32_t, Entry, THashKeyFast<uint32_t>> m_maps;
    const void* m_currentContinent = nullptr;
    TArray<const void*> m_continents;
    bool m_loaded = false;
};

// Fields of the layout records (null or 0 for a record or field outside the content).
unsigned MapLayoutListCount(const void* record, uint32_t countOffset);
// Element index of an array of slots at slotOffset: the record it names.
const void* MapLayoutListRecord(const void* record, uint32_t slotOffset, uint32_t index, uint32_t recordBytes);
const void* MapLayoutMapGetMapDef(const void* layoutMap);
int32_t MapLayoutMapDefGetDefaultFloor(const void* mapDef);

// Calls f(layoutMap) for every layout map of the continent: its floors,
// their regions and their maps, in order.
template <class F>
void MapLayoutForEachMap(const void* continent, F f) {
    namespace MS = MapLayoutSchema;
    const unsigned floors = MapLayoutListCount(continent, MS::CONTINENT_FLOOR_COUNT);
    for (unsigned fl = 0; fl < floors; ++fl) {
        const void* floor = MapLayoutListRecord(continent, MS::CONTINENT_FLOORS, fl, MS::FLOOR_BYTES);
        const unsigned regions = MapLayoutListCount(floor, MS::FLOOR_REGION_COUNT);
        for (unsigned r = 0; r < regions; ++r) {
            const void* region = MapLayoutListRecord(floor, MS::FLOOR_REGIONS, r, MS::REGION_BYTES);
            const unsigned maps = MapLayoutListCount(region, MS::REGION_MAP_COUNT);
            for (unsigned m = 0; m < maps; ++m)
                if (const void* layoutMap = MapLayoutListRecord(region, MS::REGION_MAPS, m, MS::LAYOUT_MAP_BYTES))
                    f(layoutMap);
        }
    }
}

}  // namespace MapLayoutClient
