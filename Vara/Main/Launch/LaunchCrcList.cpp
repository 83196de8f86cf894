/*
 * Reads and writes the checksum list as a pack file with a single chunk. One schema serves both
 * directions: opening checks the bytes against it and hands out a pointer into the locked chunk,
 * and writing stores the records under it. An opened list owns its pack, so a successful open
 * needs a close.
 */
#include "Vara/Main/Launch/LaunchCrcList.h"

#include "Core/Platform/Common/Handle.h"
#include "Services/Packfile/PfSchema.h"

namespace {

constexpr PackFieldDef CRC_LIST_RECORD[] = {
    PackField(PACK_FIELD_DWORD, "baseId"),
    PackField(PACK_FIELD_DWORD, "fileId"),
    PackField(PACK_FIELD_DWORD, "size"),
    PackField(PACK_FIELD_DWORD, "crc"),
    PackFieldEnd("CrcManifestRecord", 16),
};
// One array field covers both members of LaunchCrcListChunk, the count and the pointer, so the two
// must stay adjacent and packed.
constexpr PackFieldDef CRC_LIST_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "records", CRC_LIST_RECORD),
    PackFieldEnd("CrcManifest", 8),
};
PACK_SCHEMA_CHECK(LaunchCrcRecord, CRC_LIST_RECORD);
PACK_SCHEMA_CHECK(LaunchCrcListChunk, CRC_LIST_V0);

constexpr PackVersion CRC_LIST_VERSIONS[] = {{CRC_LIST_V0, nullptr, 0}};
constexpr PackFilter CRC_LIST_FILTER = {LAUNCH_CRC_LIST_CHUNK, 1, CRC_LIST_VERSIONS};

}  // namespace

LaunchCrcListStatus LaunchCrcListOpen(const void* bytes, uint32_t size, LaunchCrcList* list) {
    *list = {};
    // Tested first, so that a foreign file is told apart from a damaged list.
    if (PackFileGetType(size, bytes) != LAUNCH_CRC_LIST_TYPE)
        return LAUNCH_CRC_LIST_NOT_A_LIST;
    if (PackFileValidateImage(size, bytes, &CRC_LIST_FILTER, 1) != PACK_VALIDATE_OK)
        return LAUNCH_CRC_LIST_DAMAGED;
    // From here an early return releases the pack through the reference; only success detaches it.
    TRef<IPackFile> pack = TRef<IPackFile>::Adopt(PackFileCreate(0, size, bytes));
    if (!pack || !pack->CanFilter(1, &CRC_LIST_FILTER))
        return LAUNCH_CRC_LIST_DAMAGED;
    pack->Filter(1, &CRC_LIST_FILTER, nullptr);
    uint32_t chunkBytes = 0;
    const auto* chunk =
        static_cast<const LaunchCrcListChunk*>(pack->LockChunk(LAUNCH_CRC_LIST_CHUNK, LAUNCH_CRC_LIST_VERSION, &chunkBytes));
    if (!chunk)
        return LAUNCH_CRC_LIST_DAMAGED;
    // The list holds the reference until LaunchCrcListClose.
    *list = {pack.Detach(), chunk->records, chunk->records ? chunk->recordCount : 0};
    return LAUNCH_CRC_LIST_OK;
}

// Unlocks before it releases, then empties the list, so a second close finds no pack and does
// nothing.
void LaunchCrcListClose(LaunchCrcList* list) {
    if (list->pack) {
        list->pack->UnlockChunk(LAUNCH_CRC_LIST_CHUNK);
        list->pack->Release();
    }
    *list = {};
}

bool LaunchCrcListWrite(const LaunchCrcRecord* records, uint32_t count, TArray<uint8_t>* out) {
    const LaunchCrcListChunk chunk = {count, const_cast<LaunchCrcRecord*>(records)};
    IPackFile* pack = PackFileCreateEmpty(LAUNCH_CRC_LIST_TYPE);
    pack->WriteChunk(LAUNCH_CRC_LIST_CHUNK, LAUNCH_CRC_LIST_VERSION, CRC_LIST_V0, &chunk);
    const bool written = pack->WriteToBuffer(out, PACK_BITNESS_DEFAULT);
    pack->Release();
    return written;
}
