// vl2-mapgen's page tables of paged images.

#include "tools/MapGen/MapGenPagedTable.h"

#include "Core/Collections/Array.h"
#include "Engine/Services/PagedImage/PagedImageFile.h"

// Gathers one square layer and its pages into a table record, writes that as the sole chunk of a
// new pack, and copies the serialized bytes to the caller.
bool MapGenPagedTableBytes(uint32_t side, uint32_t pageTexels, const std::vector<MapGenPagedPage>& pages,
                           std::vector<uint8_t>* out) {
    PagedImageLayerDataV3 layer{{side, side},
                                {pageTexels, pageTexels},
                                PAGED_IMAGE_FORMAT_DXT1,
                                PAGED_IMAGE_FORMAT_DXT1,
                                PAGED_IMAGE_FORMAT_DXT1};
    std::vector<PagedImagePageDataV1> table;
    // Only the pointer to each file name is stored here, so the caller's strings must stay alive.
    for (const MapGenPagedPage& page : pages)
        table.push_back({0, {page.x, page.y}, page.file, 0, 0});
    // Takes the vector's raw pointer and count, so every page must be in before this.
    PagedImageTableDataV3 data{1, &layer, 0, nullptr, static_cast<uint32_t>(table.size()), table.data(),
                               PAGED_IMAGE_TABLE_STRIPPED};
    IPackFile* pack = PackFileCreateEmpty(PAGED_IMAGE_FILE_TYPE);
    pack->WriteChunk(PAGED_IMAGE_CHUNK_TABLE, PAGED_IMAGE_VERSION, PAGED_IMAGE_TABLE_V3, &data);
    TArray<uint8_t> bytes;
    const bool ok = pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    // On failure the caller's vector keeps its old contents.
    if (ok)
        out->assign(bytes.begin(), bytes.end());
    return ok;
}
