// Opening the text pack files: one process-wide set of pack files whose
// chunks stay locked until shutdown; each context that loads them points
// its tables and string cache at them.

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextPackSchema.h"
#include "Services/File3/File.h"

namespace {

struct TextPackSlot {
    uint32_t type;
    uint32_t chunk;
    PackFilter filter;
    uint32_t fileId;
    IPackFile* pack;
    const void* data;
};

enum : unsigned { SLOT_MANIFEST, SLOT_VOICES, SLOT_VARIANTS, SLOTS };

constinit CCriticalSection s_lock;
constinit TextPackSlot s_slots[SLOTS] = {
    {TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_MANIFEST_CHUNK,
     {TEXT_PACK_MANIFEST_CHUNK, 1, TEXT_PACK_MANIFEST_VERSIONS}, 0, nullptr, nullptr},
    {TEXT_PACK_VOICES_TYPE, TEXT_PACK_VOICES_CHUNK, {TEXT_PACK_VOICES_CHUNK, 1, TEXT_PACK_VOICES_VERSIONS}, 0,
     nullptr, nullptr},
    {TEXT_PACK_VARIANTS_TYPE, TEXT_PACK_VARIANTS_CHUNK,
     {TEXT_PACK_VARIANTS_CHUNK, 1, TEXT_PACK_VARIANTS_VERSIONS}, 0, nullptr, nullptr},
};

void Release(TextPackSlot* slot) {
    if (!slot->pack)
        return;
    if (slot->data)
        slot->pack->UnlockChunk(slot->chunk);
    slot->pack->Release();
    slot->pack = nullptr;
    slot->data = nullptr;
    slot->fileId = 0;
}

// Opens the slot's file unless it is open already; true with its chunk.
bool Open(TextPackSlot* slot, uint32_t fileId) {
    if (slot->pack && slot->fileId == fileId)
        return true;
    Release(slot);
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    uint32_t type = 0;
    IPackFile* pack = PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type);
    if (!pack)
        return false;
    if (!DATA_CHECK_OK(type == slot->type, "text pack file %u: type %.4s", fileId, reinterpret_cast<char*>(&type)) ||
        !DATA_CHECK_OK(pack->CanFilter(1, &slot->filter), "text pack file %u: chunk %.4s is newer than version 0",
                       fileId, reinterpret_cast<const char*>(&slot->chunk))) {
        pack->Release();
        return false;
    }
    pack->Filter(1, &slot->filter, nullptr);
    uint32_t bytes = 0;
    const void* data = pack->GetChunkVersion(slot->chunk) == 0 ? pack->LockChunk(slot->chunk, 0, &bytes) : nullptr;
    if (!DATA_CHECK_OK(data, "text pack file %u: no chunk %.4s", fileId, reinterpret_cast<const char*>(&slot->chunk))) {
        pack->Release();
        return false;
    }
    slot->pack = pack;
    slot->fileId = fileId;
    slot->data = data;
    return true;
}

}  // namespace

bool TextLoadPackFiles(uint32_t manifestFileId, uint32_t voicesFileId, uint32_t variantsFileId,
                       uint32_t* languageMask, uint32_t* failedFileId) {
    const uint32_t fileIds[SLOTS] = {manifestFileId, voicesFileId, variantsFileId};
    const void* data[SLOTS] = {};
    {
        CCriticalSectionScope scope(s_lock);
        for (unsigned slot = 0; slot < SLOTS; ++slot) {
            if (!Open(&s_slots[slot], fileIds[slot])) {
                if (failedFileId)
                    *failedFileId = fileIds[slot];
                return false;
            }
            data[slot] = s_slots[slot].data;
        }
    }
    uint32_t mask = 0;
    if (!TextCacheSetup(static_cast<const TextPackManifest*>(data[SLOT_MANIFEST]), &mask)) {
        // A damaged manifest is read again by the next load, after a repair.
        {
            CCriticalSectionScope scope(s_lock);
            if (s_slots[SLOT_MANIFEST].data == data[SLOT_MANIFEST])
                Release(&s_slots[SLOT_MANIFEST]);
        }
        if (failedFileId)
            *failedFileId = manifestFileId;
        return false;
    }
    TextSetPackTables(static_cast<const TextPackVoices*>(data[SLOT_VOICES]),
                      static_cast<const TextPackVariants*>(data[SLOT_VARIANTS]));
    *languageMask = mask;
    return true;
}

void TextReleasePackFiles() {
    CCriticalSectionScope scope(s_lock);
    for (TextPackSlot& slot : s_slots)
        Release(&slot);
}
