// The map-type table: map id -> map type, read once from the map-metadata pack.

#include <algorithm>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/CnInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"

namespace {

constexpr PackFilter MAP_METADATA_FILTER = {CONTENT_PACK_CHUNK, 1, PACK_MAP_METADATA_VERSIONS};

// Guards the loaded flag and the table pointer, which change together on first use and on release.
constinit CCriticalSection s_mapTypeLock;
// Set after the first load attempt whether or not it succeeded, so a missing or rejected pack is
// not read again on each lookup. Only a release clears it.
bool s_mapTypesLoaded = false;
TArray<PackMapMetadataMap>* s_maps = nullptr;

// The order must be strict: ids 3, 7, 7 fail because a duplicate would leave two answers for one
// map. A table of zero or one entry passes, since the loop starts at 1.
bool MapIdsAscending(const PackMapMetadata* data) {
    for (uint32_t i = 1; i < data->mapCount; ++i) {
        if (data->maps[i - 1].mapId >= data->maps[i].mapId)
            return false;
    }
    return true;
}

// The caller holds the lock. The table is allocated before the pack is opened, so a failed load
// leaves an empty table rather than null, and lookups can still call begin and end on it.
void LoadMapTypes() {
    s_maps = MemNew<TArray<PackMapMetadataMap>>(MemCategoryGetContent());
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(CONTENT_MAP_METADATA_FILE_ID, 0, name);
    uint32_t type = 0;
    if (IPackFile* pack = PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type, 1, MemCategoryGetContent())) {
        CnMapTypesRead(pack, s_maps);
        pack->Release();
    }
}

}  // namespace

bool CnMapTypesRead(IPackFile* pack, TArray<PackMapMetadataMap>* maps) {
    if (!pack->CanFilter(1, &MAP_METADATA_FILTER))
        return false;
    pack->Filter(1, &MAP_METADATA_FILTER, nullptr);
    uint32_t bytes = 0;
    const auto* data = pack->GetChunkVersion(CONTENT_PACK_CHUNK) == 0
                           ? static_cast<const PackMapMetadata*>(pack->LockChunk(CONTENT_PACK_CHUNK, 0, &bytes))
                           : nullptr;
    if (!data)
        return false;
    // The lookup is a binary search: an unsorted table would answer wrongly.
    const bool sorted = DATA_CHECK_OK(MapIdsAscending(data), "map metadata: map ids not ascending");
    if (sorted)
        maps->Assign(data->maps, data->mapCount);
    // Reached for sorted and unsorted data alike, so the chunk locked above is unlocked on both
    // outcomes.
    pack->UnlockChunk(CONTENT_PACK_CHUNK);
    return sorted;
}

uint32_t ContentGetMapType(uint32_t mapId) {
    if (mapId == 0)
        return 1;
    const TArray<PackMapMetadataMap>* maps;
    {
        CCriticalSectionScope scope(s_mapTypeLock);
        if (!s_mapTypesLoaded) {
            LoadMapTypes();
            s_mapTypesLoaded = true;
        }
        maps = s_maps;
    }
    const PackMapMetadataMap* end = maps->end();
    const PackMapMetadataMap* found = std::lower_bound(
        maps->begin(), end, mapId, [](const PackMapMetadataMap& entry, uint32_t id) { return entry.mapId < id; });
    // The search gives the first entry not below the id, so the match must be confirmed. With ids
    // 3, 7, 9, a lookup of 7 hits, 8 lands on 9 and is refused, and 10 gives end.
    return found != end && found->mapId == mapId ? found->mapType : Content::MAP_TYPES;
}

void ContentReleaseMapTypes() {
    CCriticalSectionScope scope(s_mapTypeLock);
    MemDelete(s_maps);
    // The pointer and the flag are cleared together: with the flag still set, the next lookup
    // would skip the load and use a null table.
    s_maps = nullptr;
    s_mapTypesLoaded = false;
}
