/*
 * Turns the layout source's records of the current continent into flat arrays of floors, maps and
 * sectors, and keeps the set of discovered sectors as bits. The continent, map and discovered-set
 * getters go through Rebuild first, which compares the continent's pointer with the one last built
 * for and runs Build when it differs. The pointers handed out lead into those arrays, so they hold
 * until the next Build. The discovered set is read from the source when the current map's id
 * changes, replaced whole by RefreshSectors or extended by AddDiscoveredSectors; the last two then
 * call the listeners.
 */
#include "Vara/Ui/Services/WorldMapManagers/WmDataManager.h"

#include <cmath>

#include "Core/Basics/DataCheck.h"

namespace Ui::WorldMapManagers {

bool WorldMapClampView(const WorldMapFloorLayout& floor, MapLayoutRect* out) {
    const float w = static_cast<float>(floor.width), h = static_cast<float>(floor.height);
    const float left = floor.view[0], bottom = floor.view[1], right = floor.view[2], top = floor.view[3];
    // Tested before the clamping, whose comparisons are false for a NaN and would quietly put the
    // floor's edge in its place.
    DATA_CHECK(std::isfinite(left) && std::isfinite(bottom) && std::isfinite(right) && std::isfinite(top), false,
               "world map: floor %u's view is not finite", floor.floorId);
    if (left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f) {
        *out = {0.0f, 0.0f, w, h};
        return true;
    }
    // The view counts y upward, the result downward, so top and bottom change places. On a floor
    // of 1000 by 800 the view (100, 200, 900, 700) becomes x 100 to 900 and y 100 to 600.
    const MapLayoutRect view = {left > 0.0f ? left : 0.0f, h - top > 0.0f ? h - top : 0.0f, right < w ? right : w,
                                h - bottom < h ? h - bottom : h};
    DATA_CHECK(view.x1 >= view.x0 && view.y1 >= view.y0, false,
               "world map: floor %u's view (%f, %f, %f, %f) is no rectangle inside the floor", floor.floorId,
               left, bottom, right, top);
    *out = view;
    return true;
}

const WorldMapDataContinent* CWorldMapDataManager::GetContinent() { return Rebuild() ? &m_continent : nullptr; }

bool CWorldMapDataManager::Rebuild() {
    // Without a current continent the old description stays in place, but the callers take the
    // false and do not hand it out.
    const void* continent = m_source->GetCurrentContinent();
    if (!continent)
        return false;
    if (continent != m_builtFor)
        Build(continent);
    return true;
}

void CWorldMapDataManager::Build(const void* continent) {
    m_builtFor = continent;
    // The cache and the current map point into these arrays and must go with them. The id of all
    // ones makes the next GetDiscoveredSectors look its map up again.
    m_floors.Clear();
    m_maps.Clear();
    m_sectors.Clear();
    m_cache.Clear();
    m_currentMap = nullptr;
    m_currentMapId = 0xFFFFFFFFu;
    // Maps and sectors first, into arrays that then stay as they are; the
    // floors point into them by index until the end.
    struct Span {
        unsigned first, count;
    };
    TArray<Span> floorMaps;
    TArray<Span> mapSectors;
    const unsigned floors = m_source->GetFloorCount(continent);
    for (unsigned f = 0; f < floors; ++f) {
        WorldMapFloorLayout layout{};
        // A floor that cannot be read adds to neither m_floors nor floorMaps, so the two keep the
        // same indices even where the source's index runs ahead.
        if (!m_source->GetFloor(continent, f, &layout))
            continue;
        WorldMapDataFloor floor{};
        if (!WorldMapClampView(layout, &floor.clampedView))
            floor.clampedView = {0.0f, 0.0f, static_cast<float>(layout.width), static_cast<float>(layout.height)};
        floor.width = layout.width;
        floor.height = layout.height;
        floor.floorId = layout.floorId;
        // Level n's images are the floor's size halved n times (the
        // secondary image of level 0 at half size too).
        const uint32_t* ids = layout.images;
        const uint32_t w = layout.width, h = layout.height;
        // Slots go in pairs, primary then secondary, for levels 0 to 3. Image 4 serves levels 0
        // and 1, both at half size: a floor 32768 wide gives it 16384 in each.
        const uint32_t zoomIds[8] = {ids[0], ids[4], ids[1], ids[4], ids[2], ids[5], ids[3], ids[6]};
        const unsigned shifts[8] = {0, 1, 1, 1, 2, 2, 3, 3};
        for (unsigned i = 0; i < 8; ++i)
            floor.zoom[i] = {zoomIds[i], w >> shifts[i], h >> shifts[i]};
        floor.coverage[0] = {ids[7], w >> 5, h >> 5};
        floor.coverage[1] = {ids[8], w >> 5, h >> 5};
        const Span maps = {m_maps.Count(), 0};
        const unsigned mapCount = m_source->GetMapCount(continent, f);
        for (unsigned m = 0; m < mapCount; ++m) {
            WorldMapData map{};
            TArray<WorldMapDataSector> sectors;
            if (!m_source->GetMap(continent, f, m, &map, &sectors))
                continue;
            // One span for each map added, in the same order, so that index m means the same map
            // in both arrays.
            mapSectors.Add({m_sectors.Count(), sectors.Count()});
            for (const WorldMapDataSector& sector : sectors)
                m_sectors.Add(sector);
            m_maps.Add(map);
        }
        floorMaps.Add({maps.first, m_maps.Count() - maps.first});
        m_floors.Add(floor);
    }
    // Pointers are set once the arrays have stopped growing, since growth may move their elements.
    // An empty span gets null: its first index may lie past the end.
    for (unsigned m = 0; m < m_maps.Count(); ++m) {
        m_maps[m].sectors = mapSectors[m].count ? &m_sectors[mapSectors[m].first] : nullptr;
        m_maps[m].sectorCount = mapSectors[m].count;
    }
    for (unsigned f = 0; f < m_floors.Count(); ++f) {
        m_floors[f].maps = floorMaps[f].count ? &m_maps[floorMaps[f].first] : nullptr;
        m_floors[f].mapCount = floorMaps[f].count;
    }
    m_continent = {m_floors.Count(), m_floors.Count() ? m_floors.Data() : nullptr};
}

const WorldMapData* CWorldMapDataManager::FindMap(uint32_t floorId, uint32_t mapId) {
    if (!Rebuild())
        return nullptr;
    for (const MapKey& key : m_cache)
        if (key.floorId == floorId && key.mapId == mapId)
            return key.map;
    const WorldMapData* found = nullptr;
    // The first floor with the id decides; a later one with the same id is not searched.
    for (const WorldMapDataFloor& floor : m_floors) {
        if (floor.floorId != floorId)
            continue;
        for (unsigned m = 0; m < floor.mapCount && !found; ++m)
            if (floor.maps[m].mapId == mapId)
                found = &floor.maps[m];
        break;
    }
    for (unsigned f = 0; !found && f < m_floors.Count(); ++f)
        if (m_floors[f].mapCount)
            found = &m_floors[f].maps[0];
    // A continent without maps is the content's fault.
    if (!DATA_CHECK_OK(found, "world map: the continent has no map on any floor"))
        return nullptr;
    // The answer is kept under the key that was asked for, a fallback too, so repeated questions
    // for an unknown map skip the search.
    m_cache.Add({floorId, mapId, found});
    return found;
}

const TArray<uint32_t>& CWorldMapDataManager::GetDiscoveredSectors(uint32_t floorId) {
    if (Rebuild()) {
        const uint32_t mapId = m_source->GetCurrentMapId();
        // The floor matters just when the map's id has changed; another floor on the same map
        // leaves the current map as it is.
        if (mapId != m_currentMapId) {
            m_currentMap = FindMap(floorId, mapId);
            m_source->GetDiscovered(&m_discovered);
            m_currentMapId = mapId;
        }
    }
    return m_discovered;
}

void CWorldMapDataManager::RefreshSectors() {
    // The source may leave the array untouched when it has no sector context, so it is emptied
    // here first.
    m_discovered.Clear();
    m_source->GetDiscovered(&m_discovered);
    Notify();
}

void CWorldMapDataManager::AddDiscoveredSectors(const uint32_t* ids, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        // The set grows only to the ids the content names.
        if (!DATA_CHECK_OK(m_source->IsSectorId(ids[i]), "world map: no sector %u", ids[i]))
            continue;
        // Id 70 is bit 6 of word 2. The words added up to that one are set to 0 before the bit
        // goes in.
        const unsigned word = ids[i] / 32;
        if (word >= m_discovered.Count()) {
            const unsigned had = m_discovered.Count();
            m_discovered.SetCount(word + 1);
            for (unsigned w = had; w <= word; ++w)
                m_discovered[w] = 0;
        }
        m_discovered[word] |= 1u << (ids[i] % 32);
    }
    // One call for the whole batch, even if no bit was new.
    Notify();
}

bool CWorldMapDataManager::IsDiscovered(uint32_t sectorId) const {
    // An id beyond the last word counts as not discovered; the array is as long as the highest id
    // it needed.
    return sectorId / 32 < m_discovered.Count() && (m_discovered[sectorId / 32] >> (sectorId % 32) & 1u);
}

void CWorldMapDataManager::AddListener(IWorldMapDataManagerNotify* listener) {
    for (IWorldMapDataManagerNotify* known : m_listeners)
        if (known == listener)
            return;
    m_listeners.Add(listener);
}

void CWorldMapDataManager::RemoveListener(IWorldMapDataManagerNotify* listener) {
    for (unsigned i = 0; i < m_listeners.Count(); ++i)
        if (m_listeners[i] == listener) {
            // Removing one entry is enough, as AddListener keeps the entries distinct.
            m_listeners.RemoveAt(i);
            return;
        }
}

void CWorldMapDataManager::Notify() {
    // A listener may leave during its call.
    TArray<IWorldMapDataManagerNotify*> listeners = m_listeners;
    for (IWorldMapDataManagerNotify* listener : listeners)
        listener->OnWorldMapDataChanged();
}

}  // namespace Ui::WorldMapManagers
