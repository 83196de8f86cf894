// The collision model manifest and the geometry files it names.

#include "Engine/Map/Collide/CoManifest.h"

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/Collide/CoGeoStore.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatCollide.h"
#include "Services/File3/FileId.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Reads the manifest that pairs model files with collision files, and loads those collision files
// into the geometry store. CCollideGeoFileCache copies the names out of the pack into its own
// entries and adds two file ids, so the pack can be released after the load. Find then looks an
// entry up by key and MapIds by model file id. The two GeoStore functions ask the store first and
// open or lock a pack only for a name it does not know.
constexpr PackVersion MANIFEST_VERSIONS[] = {{COLLIDE_MODEL_MANIFEST_V0, nullptr, 0},
                                             {COLLIDE_MODEL_MANIFEST_V1, nullptr, 0}};
// The 2 is the number of rows in MANIFEST_VERSIONS and has to change with that table.
constexpr PackFilter MANIFEST_FILTER = {COLLIDE_CHUNK_MAIN, 2, MANIFEST_VERSIONS};
constexpr unsigned MANIFEST_NAME_CHARS = 1024;

// Names in a file may be odd-aligned: copied before use, bounded.
std::u16string ManifestText(const char16_t* text) {
    // A null pointer gives an empty string, and text without a terminator is cut after
    // MANIFEST_NAME_CHARS characters.
    std::u16string out;
    if (!text)
        return out;
    for (unsigned i = 0; i < MANIFEST_NAME_CHARS; ++i) {
        char16_t c;
        MemCopy(&c, text + i, sizeof c);
        if (!c)
            break;
        out.push_back(c);
    }
    return out;
}

const PackFilter* HavkFilter() {
    // The result points into the table that MapChunkFilters returns; it is null when no filter
    // there has the HAVK code.
    unsigned count = 0;
    const PackFilter* filters = MapChunkFilters(1, &count);
    for (unsigned i = 0; i < count; ++i)
        if (filters[i].code == MAP_CHUNK_HAVK)
            return &filters[i];
    return nullptr;
}

}  // namespace

bool CCollideGeoFileCache::LoadFromPack(IPackFile* pack) {
    if (m_loaded)
        return true;
    pack->Filter(1, &MANIFEST_FILTER, nullptr);
    // The lock asks for version 1, so the loop below reads just the newer record layout, whose
    // modelFileStr version 0 does not have.
    const auto* manifest = static_cast<const CollideModelManifest*>(
        MapLockChunk(pack, COLLIDE_CHUNK_MAIN, COLLIDE_MANIFEST_VERSION, sizeof(CollideModelManifest)));
    if (!manifest)
        return false;
    for (uint32_t i = 0; i < manifest->fileCount; ++i) {
        const CollideModelManifestFile& file = manifest->files[i];
        CollideManifestEntry entry;
        entry.modelFile = ManifestText(file.modelFile);
        entry.collisionFile = ManifestText(file.collisionFile);
        entry.modelId = FileConvertPathToId(entry.modelFile.c_str(), nullptr);
        entry.collisionId = FileConvertPathToId(entry.collisionFile.c_str(), nullptr);
        const std::u16string own = ManifestText(file.modelFileStr);
        // Outside key mode, or when the record has no string of its own, the model file name is
        // the key. The mode is read here alone, so switching it later leaves loaded entries as
        // they are.
        entry.key = m_keyMode && !own.empty() ? own : entry.modelFile;
        // A later record of the same key replaces the earlier one.
        bool replaced = false;
        // Replacing in place keeps keys unique, so at most one entry can match here and in Find.
        for (CollideManifestEntry& present : m_entries)
            if (present.key == entry.key) {
                present = entry;
                replaced = true;
            }
        if (!replaced)
            m_entries.Add(entry);
    }
    // The entries hold copies of the text by now; nothing may read the manifest after this.
    pack->UnlockChunk(COLLIDE_CHUNK_MAIN);
    // Set only on success, so a failed load can be tried again.
    m_loaded = true;
    return true;
}

bool CCollideGeoFileCache::Load(const char16_t* path) {
    if (m_loaded)
        return true;
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(path, 0, &type, 7, MemCategoryGetCollide());
    if (!pack)
        return false;
    const bool loaded = LoadFromPack(pack);
    pack->Release();
    return loaded;
}

const CollideManifestEntry* CCollideGeoFileCache::Find(const char16_t* key) const {
    for (const CollideManifestEntry& entry : m_entries)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

// Works in place on ids, not keys. With one entry mapping 5 to 12, the list 5, 0, 9 becomes 12, 0,
// 0. If several entries share a model id, the first one wins.
void CCollideGeoFileCache::MapIds(TArray<uint32_t>* ids) const {
    for (uint32_t& id : *ids) {
        uint32_t mapped = 0;
        for (const CollideManifestEntry& entry : m_entries)
            if (id && entry.modelId == id) {
                mapped = entry.collisionId;
                break;
            }
        id = mapped;
    }
}

const CollideGeometry* GeoStoreLoadPack(CCollideGeoStore* store, const char16_t* name, IPackFile* pack) {
    // A name that is known but has no entries gives null at once, so an empty geometry is not read
    // from the pack again.
    if (const CollideGeometry* known = store->Find(name))
        return known->entries.Count() ? known : nullptr;
    const PackFilter* filter = HavkFilter();
    const PackMapCollideV14* chunk = nullptr;
    if (pack && filter) {
        pack->Filter(1, filter, nullptr);
        chunk = static_cast<const PackMapCollideV14*>(
            MapLockChunk(pack, MAP_CHUNK_HAVK, MAP_HAVK_VERSION, sizeof(PackMapCollideV14)));
    }
    if (!chunk)
        return nullptr;
    store->AddChunk(*chunk, name);
    pack->UnlockChunk(MAP_CHUNK_HAVK);
    // AddChunk's result is looked up by name, which also catches a chunk that added nothing under
    // it.
    const CollideGeometry* geometry = store->Find(name);
    return geometry && geometry->entries.Count() ? geometry : nullptr;
}

const CollideGeometry* GeoStoreLoadFile(CCollideGeoStore* store, const char16_t* name, const char16_t* fileName) {
    if (const CollideGeometry* known = store->Find(name))
        return known->entries.Count() ? known : nullptr;
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(fileName, 0, &type, 7, MemCategoryGetCollide());
    const CollideGeometry* geometry = pack ? GeoStoreLoadPack(store, name, pack) : nullptr;
    // A name that is in the store without entries stays silent; the message is for a file that
    // could not be opened or whose chunk gave no geometry.
    if (!geometry && !store->Find(name))
        LogPrintfA(2, "Unable to load geometry file 0x%u", FileConvertPathToId(fileName, nullptr));
    if (pack)
        pack->Release();
    return geometry;
}
