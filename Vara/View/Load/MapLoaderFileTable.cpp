// The content's map table: which archive file holds each map.

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Services/LoadHandle/LoadHandle.h"
#include "Vara/View/Load/MapLoaderFileHost.h"

namespace {

constexpr uint8_t TABLE_MAGIC[4] = {'V', 'M', 'F', 'T'};
// Four magic bytes, the version and the count, four bytes each, so the first record starts at
// offset 12.
constexpr uint32_t TABLE_HEADER_BYTES = 12;
constexpr uint32_t TABLE_RECORD_BYTES = 12;
// Version 1's records end at the file id.
constexpr uint32_t TABLE_RECORD_BYTES_V1 = 8;

// `ok` starts false and turns true only on a notice with both data and a nonzero size, so a load
// that reports nothing counts as failed.
struct CTableLoad final : ILoadNotify {
    void OnLoaded(void* data, uint32_t size) override { ok = data && size; }
    bool ok = false;
};

}  // namespace

// Every entry is checked before `out` is resized, so a refused table leaves the caller's array as
// it was. Zero entries pass and give a bare 12-byte header; two entries give 12 + 2 * 12 = 36
// bytes.
bool MapFileTableWrite(const MapFileTableEntry* entries, unsigned count, TArray<uint8_t>* out) {
    if (count > MAP_FILE_TABLE_MAX_MAPS)
        return false;
    // The comparison is strict, so a repeated map id is refused just like a descending one.
    for (unsigned i = 0; i < count; ++i)
        if (!entries[i].mapId || !entries[i].fileId || entries[i].fileId > FILE_ID_MAX_ENCODABLE ||
            (i && entries[i - 1].mapId >= entries[i].mapId))
            return false;
    out->SetCount(TABLE_HEADER_BYTES + count * TABLE_RECORD_BYTES);
    uint8_t* p = out->Data();
    std::memcpy(p, TABLE_MAGIC, sizeof TABLE_MAGIC);
    BytesStoreLe32(p + 4, MAP_FILE_TABLE_VERSION);
    BytesStoreLe32(p + 8, count);
    for (unsigned i = 0; i < count; ++i) {
        BytesStoreLe32(p + TABLE_HEADER_BYTES + i * TABLE_RECORD_BYTES, entries[i].mapId);
        BytesStoreLe32(p + TABLE_HEADER_BYTES + i * TABLE_RECORD_BYTES + 4, entries[i].fileId);
        BytesStoreLe32(p + TABLE_HEADER_BYTES + i * TABLE_RECORD_BYTES + 8, entries[i].nameText);
    }
    return true;
}

unsigned CMapLoaderFileHost::AddMapsFromTable(const void* bytes, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    DATA_CHECK(p && size >= TABLE_HEADER_BYTES && !std::memcmp(p, TABLE_MAGIC, sizeof TABLE_MAGIC), 0u,
               "map table: no table header in %u bytes", size);
    const uint32_t version = BytesLoadLe32(p + 4), count = BytesLoadLe32(p + 8);
    DATA_CHECK(version == 1 || version == MAP_FILE_TABLE_VERSION, 0u, "map table: version %u", version);
    const uint32_t recordBytes = version == 1 ? TABLE_RECORD_BYTES_V1 : TABLE_RECORD_BYTES;
    // The count limit is tested first, which keeps the product small (at most 4096 * 12 = 49152)
    // and free of overflow; the header check above keeps the subtraction from wrapping. The size
    // must match exactly: two maps take 28 bytes in version 1 and 36 in version 2, and trailing
    // bytes are refused.
    DATA_CHECK(count <= MAP_FILE_TABLE_MAX_MAPS && count * recordBytes == size - TABLE_HEADER_BYTES, 0u,
               "map table: %u maps in %u bytes", count, size);
    // The whole table is checked before any map is added: a damaged one adds none.
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = p + TABLE_HEADER_BYTES + i * recordBytes;
        const uint32_t mapId = BytesLoadLe32(record), fileId = BytesLoadLe32(record + 4);
        DATA_CHECK(mapId && fileId && fileId <= FILE_ID_MAX_ENCODABLE, 0u, "map table: map %u in file %u", mapId,
                   fileId);
        // The first record has no predecessor; stepping back from it would read header bytes as a
        // map id.
        DATA_CHECK(!i || BytesLoadLe32(record - recordBytes) < mapId, 0u, "map table: map %u out of order", mapId);
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = p + TABLE_HEADER_BYTES + i * recordBytes;
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(BytesLoadLe32(record + 4), 0, name);
        // An id the host already knows keeps its record and gets the new file name, so the
        // returned count includes renamed maps as well as new ones.
        auto* map = const_cast<MapLoaderFileMap*>(AddMap(BytesLoadLe32(record), name));
        // In a version 1 table, offset 8 is already the next record, or past the end for the last
        // one.
        map->nameText = version == 1 ? 0 : BytesLoadLe32(record + 8);
    }
    return count;
}

unsigned CMapLoaderFileHost::LoadMapTable() {
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(MAP_FILE_TABLE_FILE_ID, 0, name);
    uint64_t size = 0;
    // A missing or empty table is a normal case and returns 0 without a data-check line.
    if (!AssetKnownName(name, &size) || !size)
        return 0;
    // The 64-bit size is bounded before it is narrowed and allocated: at most 12 + 4096 * 12 =
    // 49164 bytes.
    DATA_CHECK(size <= TABLE_HEADER_BYTES + MAP_FILE_TABLE_MAX_MAPS * TABLE_RECORD_BYTES, 0u,
               "map table: %u bytes", static_cast<unsigned>(size));
    TArray<uint8_t> bytes;
    bytes.SetCount(static_cast<unsigned>(size));
    CTableLoad result;
    CLoadHandle* handle = nullptr;
    // The buffer, the notify object and the handle are locals, so the load is finished in this
    // function before the result is read.
    AssetLoad(name, bytes.Count(), bytes.Data(), &result, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
    AssetLoadFinish(name, &result, &handle);
    if (handle)
        handle->Release();
    DATA_CHECK(result.ok, 0u, "map table: the archive's file could not be read");
    return AddMapsFromTable(bytes.Data(), bytes.Count());
}
