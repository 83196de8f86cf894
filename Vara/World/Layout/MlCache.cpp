// The layout cache: the continent list and the layout map of each map id.

#include "Vara/World/Layout/MlCache.h"

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Frame/WldContent.h"
#include "Vara/World/Layout/MlSchema.h"

namespace MapLayoutClient {

namespace MS = MapLayoutSchema;
using CharClient::ProgressContentSlot;
using CharClient::ProgressContentU32;

// Answers which layout map and continent belong to a map id, by walking the content's continent,
// floor, region and map records and keeping what it finds. A lookup goes from the map id to its
// map definition and default floor, then through the continent list, which is loaded before the
// first search. The record readers at the top serve both the floor search and the header's walk
// over a whole continent. Answers last until Clear drops the entries and the list together.
unsigned MapLayoutListCount(const void* record, uint32_t countOffset) {
    return WldContentListCount(record, countOffset);
}

const void* MapLayoutListRecord(const void* record, uint32_t slotOffset, uint32_t index, uint32_t recordBytes) {
    return WldContentListRecord(record, slotOffset, index, recordBytes);
}

const void* MapLayoutMapGetMapDef(const void* layoutMap) {
    return ProgressContentSlot(layoutMap, MS::MAP_DEF, MS::MAP_DEF_BYTES);
}

int32_t MapLayoutMapDefGetDefaultFloor(const void* mapDef) {
    return static_cast<int32_t>(ProgressContentU32(mapDef, MS::MAP_DEF_DEFAULT_FLOOR));
}

namespace {

// The layout map of the map definition on the continent's floors whose id
// is the map's default floor; null when none lists it.
const void* FindOnContinent(const void* continent, const void* mapDef, int32_t defaultFloor) {
    const unsigned floors = MapLayoutListCount(continent, MS::CONTINENT_FLOOR_COUNT);
    for (unsigned f = 0; f < floors; ++f) {
        const void* floor = MapLayoutListRecord(continent, MS::CONTINENT_FLOORS, f, MS::FLOOR_BYTES);
        // A missing record is skipped rather than ending the search, so the remaining floors still
        // get their turn.
        if (!DATA_CHECK_OK(floor, "map layout: continent floor %u missing", f))
            continue;
        if (static_cast<int32_t>(ProgressContentU32(floor, MS::FLOOR_ID)) != defaultFloor)
            continue;
        const unsigned regions = MapLayoutListCount(floor, MS::FLOOR_REGION_COUNT);
        for (unsigned r = 0; r < regions; ++r) {
            const void* region = MapLayoutListRecord(floor, MS::FLOOR_REGIONS, r, MS::REGION_BYTES);
            if (!DATA_CHECK_OK(region, "map layout: floor region %u missing", r))
                continue;
            const unsigned maps = MapLayoutListCount(region, MS::REGION_MAP_COUNT);
            for (unsigned m = 0; m < maps; ++m) {
                const void* layoutMap = MapLayoutListRecord(region, MS::REGION_MAPS, m, MS::LAYOUT_MAP_BYTES);
                if (!DATA_CHECK_OK(layoutMap, "map layout: region map %u missing", m))
                    continue;
                // Definitions are compared by address, so a match needs the record's slot and the
                // content lookup to yield the same pointer.
                if (MapLayoutMapGetMapDef(layoutMap) == mapDef)
                    return layoutMap;
            }
        }
    }
    return nullptr;
}

// The first layout map of the continent.
const void* FirstLayoutMap(const void* continent) {
    const void* first = nullptr;
    // The walk has no early exit, so the lambda keeps the first map and ignores the rest.
    MapLayoutForEachMap(continent, [&first](const void* layoutMap) {
        if (!first)
            first = layoutMap;
    });
    return first;
}

}  // namespace

void CCache::LoadContinents() {
    if (m_loaded)
        return;
    // Set before reading, so a content without continents is not searched again on each call.
    m_loaded = true;
    Content::CContext* content = ContentContext();
    uint32_t cursor = 0;
    while (const void* continent = content->GetNext(MS::CONTENT_TYPE_CONTINENT, &cursor))
        m_continents.Add(continent);
}

const void* CCache::FindMap(uint32_t mapId, const void** outContinent) {
    if (const Entry* entry = m_maps.Get(mapId)) {
        if (outContinent)
            *outContinent = entry->continent;
        return entry->layoutMap;
    }
    // Cleared before the early returns below, so a failed lookup leaves the caller with null.
    if (outContinent)
        *outContinent = nullptr;
    const void* mapDef = ContentContext()->GetMapDef(mapId);
    DATA_CHECK(mapDef, nullptr, "Unable to find map id: %u", mapId);
    LoadContinents();
    const int32_t defaultFloor = MapLayoutMapDefGetDefaultFloor(mapDef);
    Entry entry = {};
    for (const void* continent : m_continents) {
        if (const void* layoutMap = FindOnContinent(continent, mapDef, defaultFloor)) {
            entry = {continent, layoutMap, {}};
            break;
        }
    }
    // Fallback when no floor with the default id lists the map: the first layout map found is
    // taken, even if it belongs to another definition.
    if (!entry.layoutMap) {
        for (const void* continent : m_continents) {
            if (const void* layoutMap = FirstLayoutMap(continent)) {
                entry = {continent, layoutMap, {}};
                break;
            }
        }
    }
    if (!DATA_CHECK_OK(entry.layoutMap, "map layout: no layout map for map %u", mapId))
        return nullptr;
    // Read before the entry is stored, because FindMapRects looks only at the stored entry.
    // Failures are not stored and are searched again.
    entry.rects = MapLayoutReadRects(entry.layoutMap);
    m_maps.Add(mapId, entry);
    if (outContinent)
        *outContinent = entry.continent;
    return entry.layoutMap;
}

const void* CCache::GetCurrentContinent(uint32_t mapId) {
    // Once a continent is kept, mapId no longer matters until Clear; a failed search leaves null
    // and is retried.
    if (!m_currentContinent)
        FindMap(mapId, &m_currentContinent);
    return m_currentContinent;
}

unsigned CCache::GetContinentCount() {
    LoadContinents();
    return m_continents.Count();
}

const void* CCache::GetContinent(unsigned index) {
    LoadContinents();
    return index < m_continents.Count() ? m_continents[index] : nullptr;
}

void CCache::Clear() {
    m_maps.Clear();
    m_currentContinent = nullptr;
    m_continents.Free();
    // Goes with emptying the list: the flag alone would make the next load append every continent
    // twice.
    m_loaded = false;
}

}  // namespace MapLayoutClient
