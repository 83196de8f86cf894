/*
 * Turns a map's portal manifest into start points, redirectors and neighbour downloads, and drives
 * them. LoadManifest begins the load, Update polls it until ProcessManifest can build the objects,
 * and IsReady then tells when PreloadStart may be called. A preload is followed with
 * PreloadProgress, emptied with PreloadFlush and ended with PreloadStop. Two flags steer this:
 * m_manifestProcessed marks a load still pending, and m_preloadStarted holds back redirectors and
 * neighbour downloads. Reset returns everything to the idle state and also opens each
 * LoadManifest.
 */
#include "Engine/Map/PortalLoader/PoManager.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/PortalLoader/PoInt.h"
#include "Services/StringTable/StringTable.h"

namespace {

constexpr float START_MARGIN = 100.0f;

bool SameGuid(const PoGuid& a, const PoGuid& b) { return std::memcmp(a, b, sizeof(PoGuid)) == 0; }

void SetPrefetch(unsigned count, const char16_t* const* names, const uint64_t* permutations) {
    if (MapHooksGet().modelPrefetchSet)
        MapHooksGet().modelPrefetchSet(count, names, permutations);
}

class CPoManager final : public IPoManager, public IPoModelCache {
public:
    CPoManager(IPoMapDescription* description, const Matrix43& placement, const PoServices& services)
        : m_strings(StringTableCreate()), m_description(description), m_services(services),
          m_placement(placement) {}
    ~CPoManager() override {
        // Reset comes first because flushing the preloads gives their names back to the string
        // table released below.
        Reset();
        m_strings->Release();
    }

    IPoDownloaderSet* CreateDownloaderSet(const PoGuid& map) override;
    void LoadManifest(uint32_t mapKey) override;
    void Update(const Coord3f& position, float elapsed) override;
    int PreloadStart(const Coord3f& position, bool clear) override;
    void PreloadStop() override {
        SetPrefetch(0, nullptr, nullptr);
        m_preloadStarted = false;
    }
    float PreloadProgress() override;
    void PreloadFlush() override;
    unsigned ModelPreloadCount() const override { return m_preloads.Count(); }
    bool IsReady() const override;
    void Reset() override;

    bool ModelCacheRequest(const char16_t* name) override;
    void ModelCacheRelease(const char16_t* name) override;

private:
    struct Preload {
        const char16_t* name;  // interned
        uint64_t permutation;
    };
    // One entry for each target map, shared by all redirectors leading there. Its load is held
    // only until ProcessManifest ends, its set until Reset.
    struct Neighbour {
        PoGuid guid;
        IPoManifestLoad* load;
        IPoDownloaderSet* set;
        unsigned count;
    };

    CPoDownloader* Downloader(uint32_t manifestId);
    Neighbour* FindNeighbour(const PoGuid& map);
    void ProcessManifest();
    void AddRedirector(const ContentMapRedirector& record);

    CStringTable* m_strings;
    // Non-null only while the current map's manifest is loading; m_manifestProcessed is false for
    // just that time.
    IPoManifestLoad* m_manifestCurrent = nullptr;
    unsigned m_modelCache = 0;
    IPoMapDescription* m_description;
    PoServices m_services;
    TArray<Preload> m_preloads;
    TArray<CPoRedirector*> m_redirectors;
    TArray<CPoStart*> m_starts;
    TArray<Neighbour> m_neighbours;  // a few maps: found by a walk
    TDictionary<uint32_t, CPoDownloader*> m_downloaders;
    PoGuid m_current = {};
    bool m_manifestProcessed = true;
    bool m_preloadStarted = false;
    Matrix43 m_placement;
};

// The pointer comes without a reference of its own: the dictionary's keeps it alive until Reset. A
// refused id is not remembered, so the next call asks the archive again.
CPoDownloader* CPoManager::Downloader(uint32_t manifestId) {
    if (CPoDownloader** known = m_downloaders.Get(manifestId))
        return *known;
    IPoPreparer* preparer = m_services.getPreparer ? m_services.getPreparer(manifestId) : nullptr;
    // A manifest the archive cannot prepare is one the map's data names wrongly: no download.
    if (!preparer)
        return nullptr;
    CPoDownloader* downloader = MemNew<CPoDownloader>(MemCategoryGetMap(), manifestId, preparer);
    downloader->AddRef();  // the dictionary's
    m_downloaders.Add(manifestId, downloader);
    return downloader;
}

IPoDownloaderSet* CPoManager::CreateDownloaderSet(const PoGuid& map) {
    const uint32_t first = m_description->GetContentManifestId(map, 0);
    // The first manifest decides: without its id or its preparer there is no set, even if the map
    // has a second. A missing second only leaves a set of one.
    if (!first)
        return nullptr;
    CPoDownloader* one = Downloader(first);
    if (!one)
        return nullptr;
    const uint32_t second = m_description->GetContentManifestId(map, 1);
    CPoDownloader* two = second ? Downloader(second) : nullptr;
    IPoDownloaderSet* set = PoDownloaderSetCreate(one, two);
    // The set starts at zero references; this one belongs to the caller.
    set->AddRef();
    return set;
}

void CPoManager::LoadManifest(uint32_t mapKey) {
    Reset();
    m_description->GetMapGuid(mapKey, &m_current);
    const char16_t* name = m_description->GetManifestName(m_current);
    // Reset has left m_manifestProcessed true, so a map without a manifest name counts as ready at
    // once, with no start points and no redirectors.
    if (!name || !m_services.loadManifest)
        return;
    m_manifestCurrent = m_services.loadManifest(name);
    m_manifestProcessed = m_manifestCurrent == nullptr;
}

CPoManager::Neighbour* CPoManager::FindNeighbour(const PoGuid& map) {
    for (Neighbour& neighbour : m_neighbours)
        if (SameGuid(neighbour.guid, map))
            return &neighbour;
    return nullptr;
}

void CPoManager::AddRedirector(const ContentMapRedirector& record) {
    PoGuid target;
    std::memcpy(target, record.mapGUID, sizeof(target));
    Neighbour* neighbour = FindNeighbour(target);
    if (neighbour) {
        ++neighbour->count;
    } else {
        const char16_t* name = m_description->GetManifestName(target);
        // loadManifest needs no null test here, since LoadManifest returns early without it and
        // then no manifest is ever processed.
        IPoManifestLoad* load = name ? m_services.loadManifest(name) : nullptr;
        if (!load)
            return;  // a map without a manifest gets no redirector
        Neighbour& added = m_neighbours.New();
        std::memcpy(added.guid, target, sizeof(target));
        added.load = load;
        // This call adds nothing to m_neighbours, so the reference to the new element stays valid.
        // The set may be null; the redirector is made all the same.
        added.set = CreateDownloaderSet(target);
        added.count = 1;
        neighbour = &added;
    }
    m_redirectors.Add(
        MemNew<CPoRedirector>(MemCategoryGetMap(), this, m_strings, record, neighbour->set, neighbour->load));
}

void CPoManager::ProcessManifest() {
    ASSERTMSG(m_manifestCurrent, "m_manifestCurrent != NULL");
    // Not an error: the next Update tries again.
    if (!m_manifestCurrent->IsReady())
        return;
    IPackFile* pack = m_manifestCurrent->GetPackFile();
    // GetPackFile gives no reference, and the load is released just below, so the pack needs one
    // of its own while its chunk is read.
    if (pack)
        pack->AddRef();
    m_manifestCurrent->Release();
    m_manifestCurrent = nullptr;
    // Set before the content is looked at, so a file that could not be had also ends the wait and
    // simply yields no objects.
    m_manifestProcessed = true;
    const ContentPortalManifest* manifest = pack ? PoManifestLock(pack) : nullptr;
    if (manifest) {
        for (uint32_t m = 0; m < manifest->mapCount; ++m) {
            const ContentMap& map = manifest->mapArray[m];
            // The walk does not stop at the first match: if several entries carry the current
            // GUID, the starts and redirectors of all of them are added.
            if (std::memcmp(map.mapGUID, m_current, sizeof(PoGuid)) != 0)
                continue;
            for (uint32_t s = 0; s < map.mapStartCount; ++s) {
                CPoStart* start = MemNew<CPoStart>(MemCategoryGetMap(), m_strings);
                start->Fill(map.mapStartArray[s]);
                m_starts.Add(start);
            }
            for (uint32_t r = 0; r < map.mapRedirectorCount; ++r) {
                ContentMapRedirector record;
                std::memcpy(&record, &map.mapRedirectorArray[r], sizeof(record));
                AddRedirector(record);
            }
        }
        pack->UnlockChunk(PO_CHUNK_MFST);
    }
    // The redirectors keep the neighbours' loads for themselves.
    for (Neighbour& neighbour : m_neighbours) {
        if (neighbour.load) {
            neighbour.load->Release();
            neighbour.load = nullptr;
        }
    }
    if (pack)
        pack->Release();
}

void CPoManager::Update(const Coord3f& position, float elapsed) {
    if (!m_manifestProcessed)
        ProcessManifest();
    // A started preload halts redirectors and neighbour downloads until PreloadStop or Reset. The
    // manifest step above still runs.
    if (m_preloadStarted)
        return;
    for (CPoRedirector* redirector : m_redirectors)
        redirector->Update(position, elapsed);
    for (Neighbour& neighbour : m_neighbours)
        if (neighbour.set)
            neighbour.set->Update();
}

// The previous preloads must have been flushed and IsReady must hold. Even when no start matches
// and -1 is returned, the manager counts as preloading until PreloadStop or Reset.
int CPoManager::PreloadStart(const Coord3f& position, bool clear) {
    ASSERTMSG(ModelPreloadCount() == 0, "ModelPreloadCount() == 0");
    ASSERTMSG(IsReady(), "IsReady()");
    m_preloadStarted = true;
    const Coord3f local = MathTransformPoint(m_placement, position);
    for (unsigned index = 0; index < m_starts.Count(); ++index) {
        const CPoStart& start = *m_starts[index];
        // The first match in manifest order wins, not the nearest. With the margin of 100, a start
        // of radius 300 accepts points up to 400 away.
        if (!start.Contains(local.x, local.y, START_MARGIN))
            continue;
        TArray<const char16_t*> names;
        TArray<uint64_t> permutations;
        for (const CPoStart::Model& model : start.m_models) {
            if (model.preload) {
                if (MapHooksGet().modelPreloadAdd)
                    MapHooksGet().modelPreloadAdd(model.name, model.permutation);
                // Every model goes to the prefetch list, but only those marked preload are
                // tracked: of five models with two marked, five are prefetched and two count
                // towards progress. Each tracked name takes its own string reference, which
                // PreloadFlush gives back.
                m_preloads.Add({m_strings->Add(model.name, __FILE__, __LINE__), model.permutation});
            }
            names.Add(model.name);
            permutations.Add(model.permutation);
        }
        SetPrefetch(names.Count(), names.Data(), permutations.Data());
        return static_cast<int>(index);
    }
    if (clear)
        SetPrefetch(0, nullptr, nullptr);
    return -1;
}

float CPoManager::PreloadProgress() {
    // Zero also means that nothing is being preloaded; ModelPreloadCount tells the cases apart.
    // With three of four models loaded the result is 0.75.
    if (!m_preloads.Count())
        return 0.0f;
    unsigned loaded = 0;
    for (const Preload& preload : m_preloads)
        if (MapHooksGet().modelPreloadIsLoaded && MapHooksGet().modelPreloadIsLoaded(preload.name, preload.permutation))
            ++loaded;
    return static_cast<float>(loaded) / static_cast<float>(m_preloads.Count());
}

void CPoManager::PreloadFlush() {
    for (const Preload& preload : m_preloads) {
        if (MapHooksGet().modelPreloadRelease)
            MapHooksGet().modelPreloadRelease(preload.name, preload.permutation);
        // Released after the hook, which still needs the name. The flush leaves m_preloadStarted
        // as it is, so Update stays held back.
        m_strings->ReleaseString(preload.name);
    }
    m_preloads.Free();
}

bool CPoManager::IsReady() const {
    if (!m_manifestProcessed)
        return false;
    // A processed manifest is not enough: one redirector still holding its neighbour's load keeps
    // the manager unready.
    for (const CPoRedirector* redirector : m_redirectors)
        if (redirector->HoldsLoad())
            return false;
    return true;
}

void CPoManager::Reset() {
    PreloadFlush();
    if (m_manifestCurrent) {
        m_manifestCurrent->Cancel();
        m_manifestCurrent->Release();
        m_manifestCurrent = nullptr;
    }
    for (CPoRedirector* redirector : m_redirectors)
        MemDelete(redirector);
    m_redirectors.Free();
    for (CPoStart* start : m_starts)
        MemDelete(start);
    m_starts.Free();
    // Only the dictionary's reference goes. A downloader still in a set held elsewhere lives on
    // until that set is released.
    for (auto& entry : m_downloaders)
        entry.value->Release();
    m_downloaders.Clear();
    for (Neighbour& neighbour : m_neighbours) {
        if (neighbour.load) {
            neighbour.load->Cancel();
            neighbour.load->Release();
        }
        if (neighbour.set)
            neighbour.set->Release();
    }
    m_neighbours.Free();
    m_manifestProcessed = true;
    m_preloadStarted = false;
}

// Counts requests, not distinct names, so the same name asked for twice takes two places. With 128
// held the next one is refused without reaching the hook, and a refused request must not be
// released.
bool CPoManager::ModelCacheRequest(const char16_t* name) {
    if (m_modelCache >= PO_MODEL_CACHE_MAX)
        return false;
    if (MapHooksGet().modelPreloadAdd)
        MapHooksGet().modelPreloadAdd(name, 0);
    ++m_modelCache;
    return true;
}

void CPoManager::ModelCacheRelease(const char16_t* name) {
    ASSERTMSG(m_modelCache > 0, "m_modelCache > 0");
    // Permutation 0 matches the one used in ModelCacheRequest, so both hooks are given the same
    // name and permutation.
    if (MapHooksGet().modelPreloadRelease)
        MapHooksGet().modelPreloadRelease(name, 0);
    --m_modelCache;
}

}  // namespace

IPoManager* PoManagerCreate(IPoMapDescription* mapDescription, const Matrix43& placement, const PoServices& services) {
    ASSERT(mapDescription);
    // The description is kept as a plain pointer and not owned, so it must stay valid while the
    // manager is in use; placement and services are copied.
    return MemNew<CPoManager>(MemCategoryGetMap(), mapDescription, placement, services);
}

void PoManagerDestroy(IPoManager* manager) { MemDelete(manager); }
