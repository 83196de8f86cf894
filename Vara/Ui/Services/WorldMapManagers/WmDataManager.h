#pragma once
// The world map's description of the continent the player is on, as the map
// panels and their render manager draw it floor by floor and map by map:
// every floor (its size, the part of it that may be viewed, the map images
// of each zoom level) and every map on it (its rectangles and sectors), and
// the set of sectors the player has discovered, kept in step with the
// sector context. Listeners hear of every change of that set.
//
//   const WorldMapDataContinent* continent = WorldMapDataGetContinent();
//   const WorldMapData* map = WorldMapDataFindMap(floorId, mapId);
//   WorldMapDataAddListener(&panel);  // OnWorldMapDataChanged
//
// The description is built once per continent layout. Client context
// thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/World/Layout/MlConst.h"

namespace Ui::WorldMapManagers {

class IWorldMapDataManagerNotify {
public:
    // After every change of the discovered-sector set.
    virtual void OnWorldMapDataChanged() = 0;

protected:
    ~IWorldMapDataManagerNotify() = default;
};

struct WorldMapImage {
    uint32_t fileId;
    uint32_t width;
    uint32_t height;
};

struct WorldMapDataSector {
    uint32_t sectorId;
    uint32_t nameText;  // the layout's text for the sector
};

struct WorldMapData {
    MapLayoutRect mapRect;
    MapLayoutRectU continentRect;
    const WorldMapDataSector* sectors;
    uint32_t sectorCount;
    uint32_t mapId;
};

// An interior of a floor: the paged image drawn over the most detailed
// level while the player is inside it, the key the game names it by (x, y)
// with the map it belongs to, and the image level its pages are read at.
struct WorldMapDataInterior {
    uint32_t fileId;
    uint32_t word;
    int32_t x, y;
    uint32_t imageLevel;
    uint32_t mapId;
};

struct WorldMapDataFloor {
    MapLayoutRect clampedView;  // x0, y0, x1, y1: the viewable part
    uint32_t width, height;
    const WorldMapData* maps;
    uint32_t mapCount;
    // Zoom levels 0 to 3, primary and secondary each; then the two coverage images.
    WorldMapImage zoom[8];
    WorldMapImage coverage[2];
    uint32_t floorId;
    // The floor layout names no interiors yet: none until it does.
    const WorldMapDataInterior* interiors = nullptr;
    uint32_t interiorCount = 0;
};

struct WorldMapDataContinent {
    uint32_t floorCount;
    const WorldMapDataFloor* floors;
};

// What the builder reads of a floor: its size, its view rectangle (left,
// bottom, right, top; all zero: the whole floor) and its nine image ids
// (A0 to A3, B, B2, B3, C1, C2).
struct WorldMapFloorLayout {
    uint32_t floorId;
    uint32_t width, height;
    float view[4];
    uint32_t images[9];
};

// The viewable part of a floor, the vertical axis flipped: false (a log
// line) for a view that is not a rectangle inside the floor.
bool WorldMapClampView(const WorldMapFloorLayout& floor, MapLayoutRect* out);

// Where the manager reads the continents (the map layout's; tests give theirs).
class IWorldMapLayoutSource {
public:
    virtual const void* GetCurrentContinent() = 0;
    virtual unsigned GetFloorCount(const void* continent) = 0;
    virtual bool GetFloor(const void* continent, unsigned index, WorldMapFloorLayout* out) = 0;
    // The maps of a floor in region order, with their sectors.
    virtual unsigned GetMapCount(const void* continent, unsigned floor) = 0;
    virtual bool GetMap(const void* continent, unsigned floor, unsigned index, WorldMapData* out,
                        TArray<WorldMapDataSector>* sectors) = 0;
    // The current map's id (0 for none); whether a sector id names a sector.
    virtual uint32_t GetCurrentMapId() = 0;
    virtual bool IsSectorId(uint32_t sectorId) = 0;
    // The sector context's discovered ids (false without a context).
    virtual bool GetDiscovered(TArray<uint32_t>* bits) = 0;

protected:
    ~IWorldMapLayoutSource() = default;
};

class CWorldMapDataManager {
public:
    explicit CWorldMapDataManager(IWorldMapLayoutSource* source) : m_source(source) {}
    ~CWorldMapDataManager() = default;
    CWorldMapDataManager(const CWorldMapDataManager&) = delete;
    CWorldMapDataManager& operator=(const CWorldMapDataManager&) = delete;

    // Null while no continent is current.
    const WorldMapDataContinent* GetContinent();
    // The bits by sector id; the current map follows the mission's map.
    const TArray<uint32_t>& GetDiscoveredSectors(uint32_t floorId);
    // The map of that id on that floor; for an unknown one the first map of
    // the first floor with maps (kept for the key); null without any map.
    const WorldMapData* FindMap(uint32_t floorId, uint32_t mapId);
    const WorldMapData* GetCurrentMap() const { return m_currentMap; }
    // The sector context's set replaces the manager's.
    void RefreshSectors();
    // Ids of sectors the content has; others are dropped with a log line.
    void AddDiscoveredSectors(const uint32_t* ids, unsigned count);
    bool IsDiscovered(uint32_t sectorId) const;
    void AddListener(IWorldMapDataManagerNotify* listener);
    void RemoveListener(IWorldMapDataManagerNotify* listener);

private:
    struct MapKey {
        uint32_t floorId, mapId;
        const WorldMapData* map;
    };
    bool Rebuild();
    void Build(const void* continent);
    void Notify();

    IWorldMapLayoutSource* m_source;
    TArray<uint32_t> m_discovered{64};
    const WorldMapData* m_currentMap = nullptr;
    const void* m_builtFor = nullptr;
    uint32_t m_currentMapId = 0xFFFFFFFFu;
    TArray<IWorldMapDataManagerNotify*> m_listeners;
    // The description: floors, then every floor's maps and sectors (stable
    // once built; rebuilt whole for a new continent).
    WorldMapDataContinent m_continent{0, nullptr};
    TArray<WorldMapDataFloor> m_floors;
    TArray<WorldMapData> m_maps;
    TArray<WorldMapDataSector> m_sectors;
    TArray<MapKey> m_cache{8};
};

// The client's manager over the map layout and sector contexts.
CWorldMapDataManager* WorldMapDataManagerGet();

}  // namespace Ui::WorldMapManagers
