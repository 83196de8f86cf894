// Opening the text pack files: one process-wide set of pack files whose
// chunks stay locked until shutdown; each context that loads them points
// its tables and string cache at them.

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Sync.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextPackSchema.h"
#include "Services/File3/File.h"

namespace {

// What a file of one kind must be: its file type, the chunk to lock, and the filter that lists the
// accepted schema versions.
struct TextPackKindInfo {
    uint32_t type;
    uint32_t chunk;
    PackFilter filter;
};

// Indexed by TextPackKind, so the rows must keep the order of the enum.
constexpr TextPackKindInfo KINDS[TEXT_PACK_KINDS] = {
    {TEXT_PACK_MANIFEST_TYPE, TEXT_PACK_MANIFEST_CHUNK, {TEXT_PACK_MANIFEST_CHUNK, 1, TEXT_PACK_MANIFEST_VERSIONS}},
    {TEXT_PACK_VOICES_TYPE, TEXT_PACK_VOICES_CHUNK, {TEXT_PACK_VOICES_CHUNK, 1, TEXT_PACK_VOICES_VERSIONS}},
    {TEXT_PACK_VARIANTS_TYPE, TEXT_PACK_VARIANTS_CHUNK, {TEXT_PACK_VARIANTS_CHUNK, 1, TEXT_PACK_VARIANTS_VERSIONS}},
};

// An open file with its locked chunk. The slot owns one reference to pack, and data points into
// the chunk, so it is valid only until Release.
struct TextPackSlot {
    uint32_t fileId;
    IPackFile* pack;
    const void* data;
};

// Guards s_slots. Open and Release expect the caller to hold it.
constinit CCriticalSection s_lock;
constinit TextPackSlot s_slots[TEXT_PACK_KINDS] = {};

void Release(TextPackSlot* slot, TextPackKind kind) {
    if (!slot->pack)
        return;
    // The chunk is unlocked while the pack is still held; after the pack's release the pointer may
    // no longer be used.
    if (slot->data)
        slot->pack->UnlockChunk(KINDS[kind].chunk);
    slot->pack->Release();
    slot->pack = nullptr;
    slot->data = nullptr;
    slot->fileId = 0;
}

// Opens the slot's file unless it is open already; true with its chunk.
bool Open(TextPackSlot* slot, TextPackKind kind, uint32_t fileId) {
    if (slot->pack && slot->fileId == fileId)
        return true;
    // The old file goes first, so a failed open leaves the slot empty and the next call tries
    // again.
    Release(slot, kind);
    char16_t name[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, name);
    uint32_t type = 0;
    // The TRef owns the loaded pack until Detach hands it to the slot, so the early returns below
    // release it.
    TRef<IPackFile> pack = TRef<IPackFile>::Adopt(PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type));
    if (!pack)
        return false;
    const void* data = TextPackLockChunk(pack.Get(), type, kind, fileId);
    if (!data)
        return false;
    slot->pack = pack.Detach();
    slot->fileId = fileId;
    slot->data = data;
    return true;
}

}  // namespace

uint32_t TextPackChunkCode(TextPackKind kind) { return KINDS[kind].chunk; }

const void* TextPackLockChunk(IPackFile* pack, uint32_t fileType, TextPackKind kind, uint32_t fileId) {
    const TextPackKindInfo& info = KINDS[kind];
    // The file type is tested first; the chunk versions are examined only if it matches.
    if (!DATA_CHECK_OK(fileType == info.type, "text pack file %u: type %.4s", fileId,
                       reinterpret_cast<const char*>(&fileType)) ||
        !DATA_CHECK_OK(pack->CanFilter(1, &info.filter), "text pack file %u: chunk %.4s is newer than version 0",
                       fileId, reinterpret_cast<const char*>(&info.chunk)))
        return nullptr;
    // Filtering drops a chunk that does not fit its schema.
    pack->Filter(1, &info.filter, nullptr);
    uint32_t bytes = 0;
    // The version is asked again after filtering, since the chunk may have been dropped.
    const void* data = pack->GetChunkVersion(info.chunk) == 0 ? pack->LockChunk(info.chunk, 0, &bytes) : nullptr;
    DATA_CHECK(data, nullptr, "text pack file %u: no chunk %.4s", fileId, reinterpret_cast<const char*>(&info.chunk));
    return data;
}

bool TextLoadPackFiles(uint32_t manifestFileId, uint32_t voicesFileId, uint32_t variantsFileId,
                       uint32_t* languageMask, uint32_t* failedFileId) {
    const uint32_t fileIds[TEXT_PACK_KINDS] = {manifestFileId, voicesFileId, variantsFileId};
    const void* data[TEXT_PACK_KINDS] = {};
    {
        // The lock covers opening and copying the chunk pointers, and is released before the cache
        // setup.
        CCriticalSectionScope scope(s_lock);
        for (unsigned slot = 0; slot < TEXT_PACK_KINDS; ++slot) {
            if (!Open(&s_slots[slot], static_cast<TextPackKind>(slot), fileIds[slot])) {
                if (failedFileId)
                    *failedFileId = fileIds[slot];
                // Slots opened earlier in this loop stay open. If the voice file fails, the
                // manifest is still there for the next call with the same id.
                return false;
            }
            data[slot] = s_slots[slot].data;
        }
    }
    uint32_t mask = 0;
    if (!TextCacheSetup(static_cast<const TextPackManifest*>(data[TEXT_PACK_KIND_MANIFEST]), &mask)) {
        // A damaged manifest is read again by the next load, after a repair.
        {
            CCriticalSectionScope scope(s_lock);
            // The lock was free during the setup, so another thread may have replaced this slot.
            // Only the chunk that failed here is released.
            if (s_slots[TEXT_PACK_KIND_MANIFEST].data == data[TEXT_PACK_KIND_MANIFEST])
                Release(&s_slots[TEXT_PACK_KIND_MANIFEST], TEXT_PACK_KIND_MANIFEST);
        }
        if (failedFileId)
            *failedFileId = manifestFileId;
        return false;
    }
    // Reached only after the cache accepted the manifest, so a failed load leaves the context's
    // voice and variant tables as they were.
    TextSetPackTables(static_cast<const TextPackVoices*>(data[TEXT_PACK_KIND_VOICES]),
                      static_cast<const TextPackVariants*>(data[TEXT_PACK_KIND_VARIANTS]));
    *languageMask = mask;
    return true;
}

void TextReleasePackFiles() {
    CCriticalSectionScope scope(s_lock);
    // Empty slots are skipped by Release, so this may run after a partial load or more than once.
    for (unsigned slot = 0; slot < TEXT_PACK_KINDS; ++slot)
        Release(&s_slots[slot], static_cast<TextPackKind>(slot));
}
