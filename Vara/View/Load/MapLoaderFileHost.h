#pragma once
// The map loader's host for maps of one data file that the asset layer
// serves like any other file: the portal loader stands ready with no
// manifest, the download is the asset layer's own (a file not yet in the
// archive is fetched when it is read), the file streams into a map on the
// client context thread and its map goes to the map thunk's tile 0. Models
// and agents answer with what the client has: the map counts as the one
// model, no agent streams, and the controlled character comes from the
// view's services.
//
// The maps the host knows are registered by id with their file names; the
// record of an id is what the loader and the server information call the
// map definition. The content names them in its map table, a file of the
// archive served like any other (MAP_FILE_TABLE_FILE_ID):
//   "VMFT", u32 version 2, u32 count, then count records {u32 map id, u32 file id,
//   u32 name text id}
// little-endian, map ids ascending, every file an archive file id; the name
// is a text of the language pack (0: the map has none). Version 1 tables,
// whose records end at the file id, are read as maps without names.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/View/Load/MapLoaderWorldView.h"

class CMap;

// The map table's archive file and its limits. Its id lies between the map
// metadata's (286851) and the first content pack's (286853).
constexpr uint32_t MAP_FILE_TABLE_FILE_ID = 286852;
constexpr uint32_t MAP_FILE_TABLE_VERSION = 2;
constexpr uint32_t MAP_FILE_TABLE_MAX_MAPS = 4096;

struct MapFileTableEntry {
    uint32_t mapId;
    uint32_t fileId;
    uint32_t nameText = 0;
};
// The table's bytes; false for ids that are 0, not ascending or too many.
bool MapFileTableWrite(const MapFileTableEntry* entries, unsigned count, TArray<uint8_t>* out);

struct MapLoaderFileMap {
    static constexpr unsigned NAME_CHARS = 260;
    uint32_t mapId = 0;
    char16_t fileName[NAME_CHARS + 1] = {};
    uint32_t flags = 0;
    bool loadFlag = false;
    uint32_t nameText = 0;  // the map's name in the language pack, 0 for none
};

class CMapLoaderFileHost : public CMapLoaderWorldViewHost {
public:
    // The view the loader checks against, the controlled character and the
    // stage notices (each may be null).
    struct Links {
        uint32_t (*currentView)() = nullptr;
        bool (*hasControlledCharacter)() = nullptr;
        void (*onEvent)(Event event, uint32_t mapId) = nullptr;
    };

    explicit CMapLoaderFileHost(const Links& links) : m_links(links) {}
    virtual ~CMapLoaderFileHost();
    CMapLoaderFileHost(const CMapLoaderFileHost&) = delete;
    CMapLoaderFileHost& operator=(const CMapLoaderFileHost&) = delete;

    // Adds or renames the map of an id; the record stays where it is.
    const MapLoaderFileMap* AddMap(uint32_t mapId, const char16_t* fileName);
    const MapLoaderFileMap* FindMap(uint32_t mapId) const;
    // The maps of a map table's bytes (outside data: a damaged table adds
    // nothing and logs a data-check line); the number added.
    unsigned AddMapsFromTable(const void* bytes, uint32_t size);
    // The content's map table through the asset layer; the number of maps
    // added, 0 when the archive has no table.
    unsigned LoadMapTable();
    unsigned MapCount() const { return m_maps.Count(); }
    // The map registered first (0 without one).
    uint32_t FirstMapId() const { return m_maps.Count() ? m_maps[0]->mapId : 0; }

    uint32_t CurrentView() override;
    void OnEvent(Event event, uint32_t mapId) override;
    const void* GetMapDef(uint32_t mapId) override { return FindMap(mapId); }
    uint32_t MapDefFlags(const void* mapDef) override;
    bool MapDefLoadFlag(const void* mapDef) override;
    void SetStreamingMode(uint32_t) override {}
    bool PortalIsReady() override { return true; }
    IMapLoaderTracker* PortalGetTracker(const void* mapDef) override;
    int PortalManifestIndex(const Coord3f&, bool) override { return -1; }
    float PortalCompletion() override { return 1.0f; }
    uint32_t PortalModelsToPreload() override { return 0; }
    void PortalFinish() override {}
    bool MapThunkHoldsMap(const char16_t* fileName) override;
    void MapThunkReuse() override {}
    uint32_t MapThunkRebuild(const void* mapDef) override;
    void MapThunkDestroy() override;
    void MapThunkRegisterTile(IMapLoaderTile* tile, uint32_t index) override;
    uint32_t MapFileSize(uint32_t index) override;
    bool MapFileLoad(uint32_t index, void* buffer, uint32_t bytes) override;
    IMapLoaderStream* MapFileCreateStream(uint32_t index, void* buffer, uint32_t bytes, uint32_t key1,
                                          uint32_t key2) override;
    int DetailParam() override { return 0; }
    bool HighDetail() override { return false; }
    bool MissionMap(uint32_t*, uint32_t*) override { return false; }
    // The model runtime keeps no load counts: the streamed map stands for the
    // one model, loaded, so that the models stage ends once the map is in
    // rather than on its three-minute time-out.
    uint32_t ModelsLoaded() override { return m_tiles.Count() ? 1 : 0; }
    uint32_t ModelsTotal() override { return 1; }
    void ModelsAdvance() override {}
    bool HasControlledCharacter() override;
    void AgentsStreamAround(const Coord3f&, float) override {}
    uint32_t AgentsLoading() override { return 0; }
    uint32_t AgentCharacterCount() override { return 0; }
    void AgentAssets(uint32_t* loaded, uint32_t* total) override { *loaded = *total = 0; }
    void WorldReadinessRebuild() override {}
    bool IsWorldReady() override { return true; }
    void PagedImagesAdvance() override {}

    // The name of the map file being loaded (the rebuilt definition's).
    const char16_t* GetLoadingFile() const { return m_loading ? m_loading->fileName : u""; }
    // A streamed map as the loader's tile (the host's until the thunk's map goes).
    IMapLoaderTile* AdoptMap(CMap* map);

private:
    class CTile;
    void DropTiles();

    Links m_links;
    TArray<MapLoaderFileMap*> m_maps;
    const MapLoaderFileMap* m_loading = nullptr;
    TArray<CTile*> m_tiles;
};
