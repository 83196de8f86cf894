// The loader host for single-file maps: the file through the asset layer,
// its stream over the map data loader and the map into the map thunk.

#include "Vara/View/Load/MapLoaderFileHost.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/Block/Block.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapThunk.h"
#include "Services/Asset/Asset.h"
#include "Services/FileNameTable/FileNameTable.h"
#include "Services/LoadHandle/LoadHandle.h"

namespace {

// The map file's own map type (the generated and the shipped single-file maps).
constexpr unsigned FILE_MAP_TYPE = 1;

// The asset layer fetches a file it does not hold when the file is read:
// there is nothing to track before, and the tracker reports the one file done.
class CFileTracker final : public IMapLoaderTracker {
public:
    void Release() override {}
    void Advance() override {}
    bool HasError() override { return false; }
    bool IsFinished() override { return true; }
    uint32_t FilesDone() override { return 1; }
    uint32_t FilesTotal() override { return 1; }
    uint64_t BytesDone() override { return 0; }
};

constinit CFileTracker s_tracker;

// Whether a whole-file load delivered its bytes.
struct CLoadResult final : ILoadNotify {
    void OnLoaded(void* data, uint32_t size) override { ok = data && size; }
    bool ok = false;
};

}  // namespace

// A map in the thunk's tile, as the loader's stages see it.
class CMapLoaderFileHost::CTile final : public IMapLoaderTile {
public:
    explicit CTile(CMap* map) : m_map(map) {}
    CMap* Map() const { return m_map; }
    void SetDetail(float fraction) override { m_map->SetDetail(fraction); }
    void SetMapId(uint32_t mapId) override { m_mapId = mapId; }
    void SetMissionMap(uint32_t, uint32_t) override {}
    void SetLoadState(uint32_t state) override { m_loadState = state; }
    float AssetCompletion() override {
        // A map without modules has nothing left to load.
        const float progress = m_map->GetLoadProgress();
        return progress == progress && progress < 1.0f ? progress : 1.0f;
    }
    void SetViewpoint(const Coord3f& eye, const Coord3f& target, const Coord3f& up) override {
        m_map->PrepareModules(eye, target, up, false);
    }
    void UpdateView(float, const Coord3f& eye, const Coord3f& target, const Coord3f& up) override {
        m_map->Update(0.0f, eye, target, up);
    }
    void StreamAround(const Coord3f& point) override {
        if (m_map->HasModule(MAP_MODULE_BLOCK))
            static_cast<CBlockContext*>(m_map->GetModule(MAP_MODULE_BLOCK))->UpdateFocus(point);
    }
    bool GetBlockCounts(unsigned* loaded, unsigned* total) override {
        if (!m_map->HasModule(MAP_MODULE_BLOCK))
            return false;
        const auto* blocks = static_cast<const CBlockContext*>(m_map->GetModule(MAP_MODULE_BLOCK));
        if (!blocks->IsUsingBlocks())
            return false;
        *loaded = blocks->GetLoadedCount();
        *total = blocks->GetRecordCount();
        return true;
    }
    void Render(float fov, uint32_t, uint32_t) override {
        Coord3f eye, target, up;
        m_map->GetView(&eye, &target, &up);
        m_map->Render(fov, m_map->GetViewDistance(eye), 1, 0);
    }

private:
    CMap* m_map;
    uint32_t m_mapId = 0;
    uint32_t m_loadState = 0;
};

namespace {

// One map file streaming into a map on the calling thread.
class CFileStream final : public IMapLoaderStream {
public:
    static constexpr uint32_t BUDGET_MS = 100;

    CFileStream(CMapData* data, CMapLoaderFileHost* host) : m_data(data), m_host(host) {}
    // The status stands as the poll finds it, then the loader runs its budget:
    // the data loader moves at most one state per budget, so each of the
    // read, parse and module stages is seen once.
    uint32_t GetStatus() override {
        const uint32_t status = Status();
        if (status != STATUS_DONE && status != STATUS_FAILED)
            m_data->Update(BUDGET_MS);
        return status;
    }
    void Advance(uint32_t ms) override { m_data->Update(ms); }
    IMapLoaderTile* TakeTile() override;
    void Destroy() override {
        m_data->Release();
        MemDelete(this);
    }

private:
    friend struct ::MemAccess;
    ~CFileStream() = default;
    uint32_t Status() const {
        switch (m_data->GetState()) {
            case MAP_DATA_STATE_READING:
                return STATUS_STARTED;
            case MAP_DATA_STATE_OPENING:
                return STATUS_READ;
            case MAP_DATA_STATE_LOADING:
                return STATUS_PARSED;
            case MAP_DATA_STATE_COMPLETE:
                return STATUS_DONE;
            default:
                return STATUS_FAILED;
        }
    }
    CMapData* m_data;
    CMapLoaderFileHost* m_host;
};

}  // namespace

IMapLoaderTile* CFileStream::TakeTile() {
    CMap* map = m_data->GetState() == MAP_DATA_STATE_COMPLETE ? m_data->TakeMap() : nullptr;
    return map ? m_host->AdoptMap(map) : nullptr;
}

IMapLoaderTile* CMapLoaderFileHost::AdoptMap(CMap* map) {
    auto* tile = MemNew<CTile>(MemCategoryGetMap(), map);
    m_tiles.Add(tile);
    return tile;
}

CMapLoaderFileHost::~CMapLoaderFileHost() {
    DropTiles();
    for (MapLoaderFileMap* map : m_maps)
        MemDelete(map);
}

const MapLoaderFileMap* CMapLoaderFileHost::AddMap(uint32_t mapId, const char16_t* fileName) {
    MapLoaderFileMap* record = const_cast<MapLoaderFileMap*>(FindMap(mapId));
    if (!record) {
        record = MemNew<MapLoaderFileMap>(MemCategoryGetMap());
        record->mapId = mapId;
        m_maps.Add(record);
    }
    StrCopy(record->fileName, fileName ? fileName : u"", MapLoaderFileMap::NAME_CHARS + 1);
    return record;
}

const MapLoaderFileMap* CMapLoaderFileHost::FindMap(uint32_t mapId) const {
    for (const MapLoaderFileMap* map : m_maps)
        if (map->mapId == mapId)
            return map;
    return nullptr;
}

uint32_t CMapLoaderFileHost::CurrentView() {
    return m_links.currentView ? m_links.currentView() : MAP_LOADER_VIEW_VARA_LOAD;
}

void CMapLoaderFileHost::OnEvent(Event event, uint32_t mapId) {
    if (m_links.onEvent)
        m_links.onEvent(event, mapId);
}

uint32_t CMapLoaderFileHost::MapDefFlags(const void* mapDef) {
    return mapDef ? static_cast<const MapLoaderFileMap*>(mapDef)->flags : 0;
}

bool CMapLoaderFileHost::MapDefLoadFlag(const void* mapDef) {
    return mapDef && static_cast<const MapLoaderFileMap*>(mapDef)->loadFlag;
}

IMapLoaderTracker* CMapLoaderFileHost::PortalGetTracker(const void* mapDef) {
    // A definition without a file has nothing to download: the download stage reports it.
    const auto* map = static_cast<const MapLoaderFileMap*>(mapDef);
    return map && map->fileName[0] ? &s_tracker : nullptr;
}

bool CMapLoaderFileHost::MapThunkHoldsMap(const char16_t* fileName) {
    return fileName && fileName[0] && m_tiles.Count() && MapThunkIsMapNamed(fileName);
}

uint32_t CMapLoaderFileHost::MapThunkRebuild(const void* mapDef) {
    MapThunkDestroy();
    MapThunkReset();
    m_loading = static_cast<const MapLoaderFileMap*>(mapDef);
    return m_loading && m_loading->fileName[0] ? 1 : 0;
}

void CMapLoaderFileHost::MapThunkDestroy() {
    DropTiles();
    ::MapThunkDestroy();
}

void CMapLoaderFileHost::DropTiles() {
    for (CTile* tile : m_tiles)
        MemDelete(tile);
    m_tiles.Clear();
}

void CMapLoaderFileHost::MapThunkRegisterTile(IMapLoaderTile* tile, uint32_t index) {
    // Only this host's tiles reach here; the one tile of a single-file map is tile 0.
    if (!DATA_CHECK_OK(index == 0, "MapLoader: map tile %u of a single-file map", index))
        return;
    MapThunkSetMap(static_cast<CTile*>(tile)->Map(), 0);
}

uint32_t CMapLoaderFileHost::MapFileSize(uint32_t index) {
    uint64_t size = 0;
    if (index != 0 || !m_loading || !AssetKnownName(m_loading->fileName, &size))
        return 0;
    // Map files stay far below 4 GiB; a bigger answer is refused as unreadable.
    return size <= 0x7FFFFFFF ? static_cast<uint32_t>(size) : 0;
}

bool CMapLoaderFileHost::MapFileLoad(uint32_t index, void* buffer, uint32_t bytes) {
    uint64_t size = 0;
    const char16_t* name = index == 0 && m_loading ? AssetKnownName(m_loading->fileName, &size) : nullptr;
    if (!name || !bytes || size != bytes) {
        LogPrintf(LOG_ERROR, u"MapLoader: map file %s is not in the archive",
                  m_loading ? m_loading->fileName : u"");
        return false;
    }
    CLoadResult result;
    CLoadHandle* handle = nullptr;
    AssetLoad(name, bytes, buffer, &result, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    AssetLoadFinish(name, &result, &handle);
    if (handle)
        handle->Release();
    return result.ok;
}

IMapLoaderStream* CMapLoaderFileHost::MapFileCreateStream(uint32_t index, void* buffer, uint32_t bytes, uint32_t key1,
                                                          uint32_t key2) {
    if (index != 0 || !m_loading) {
        MemFree(buffer, __FILE__, __LINE__);
        return nullptr;
    }
    Matrix43 identity;
    identity.SetIdentity();
    // The loader's buffer goes to the map data loader as it stands.
    IMapFileRead* read = MapFileReadTakeImage(buffer, bytes);
    // The map bears the name the loader keeps for the server's file name, so
    // that a later load of the same file finds it in the thunk.
    CMapData* data = MapDataCreate(FileNameTableRedirectPath(m_loading->fileName), read, FILE_MAP_TYPE, identity,
                                   nullptr, key1, key2);
    // A map whose block list the file carries streams its blocks around the
    // camera instead of loading them whole.
    data->SetLoadFlags(MAP_LOAD_FLAG_BLOCK_CHUNKS);
    return MemNew<CFileStream>(MemCategoryGetMap(), data, this);
}

bool CMapLoaderFileHost::HasControlledCharacter() {
    return !m_links.hasControlledCharacter || m_links.hasControlledCharacter();
}
