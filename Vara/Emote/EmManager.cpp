// The emote table: its loading and the per-model lookups.

#include "Vara/Emote/EmManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/File3/FileId.h"

namespace {

// Loads the emote table once, indexes each emote's records by model file id and answers lookups
// with two binary searches, first by emote key, then by model. Load and EmoteManagerLoadImage both
// end in Adopt, which upgrades and locks the chunk, checks its order, builds the index and only
// then publishes everything through one atomic pointer. Loading and unloading take the mutex;
// lookups read just the pointer. Records handed out lie in the locked chunk, so lookups and uses
// of their results must be over before EmoteManagerUnload.
struct ModelIndex {
    uint32_t fileId;
    uint32_t record;
};

// The table as loaded: the pack file holding the chunk, the chunk, and per
// emote its records' file ids in order.
struct EmoteData {
    // Owned: Free gives the reference back.
    IPackFile* packFile = nullptr;
    const PackEmoteAnimationsV2* packAnimations = nullptr;
    // Runs parallel to the chunk's array: models[i] belongs to Animation[i].
    TArray<TArray<ModelIndex>> models;
};

std::mutex s_lock;
// Null means not loaded. It is written only with s_lock held.
std::atomic<EmoteData*> s_data{nullptr};
std::atomic<bool> s_alternative{false};

// The high word is widened before the shift, since shifting 32 bits by 32 is undefined. Low 2 and
// high 1 give 0x100000002.
uint64_t Key(uint32_t low, uint32_t high) { return (uint64_t{high} << 32) | low; }

void Free(EmoteData* data) {
    if (!data)
        return;
    if (data->packFile) {
        // The chunk is unlocked while the pack file is still held, and only if it was locked.
        if (data->packAnimations)
            data->packFile->UnlockChunk(EMOTE_ANIM_CHUNK);
        data->packFile->Release();
    }
    MemDelete(data);
}

// Takes the pack file (its reference goes with the data or is released).
bool Adopt(IPackFile* packFile) {
    if (!packFile) {
        LogPrintfA(LOG_ERROR, "Failed to load emote file");
        return false;
    }
    // The result is ignored because a current chunk also gives false; the version check below
    // decides.
    EmoteAnimChunkUpgrade(packFile);
    auto* data = MemNew<EmoteData>(MemCategoryGetVara());
    data->packFile = packFile;
    uint32_t bytes = 0;
    if (packFile->GetChunkVersion(EMOTE_ANIM_CHUNK) == static_cast<int>(EMOTE_ANIM_CHUNK_VERSION))
        data->packAnimations =
            static_cast<const PackEmoteAnimationsV2*>(packFile->LockChunk(EMOTE_ANIM_CHUNK, EMOTE_ANIM_CHUNK_VERSION, &bytes));
    // Without a chunk this starts false, so a missing table takes the same way out as an unsorted
    // one.
    bool sorted = data->packAnimations != nullptr;
    if (sorted) {
        const PackEmoteAnimationsV2& table = *data->packAnimations;
        data->models.SetCount(table.AnimationCount);
        // Equal neighbours pass: keys 5, 9, 9 load and the first 9 answers, while 5, 9, 7 is
        // refused.
        for (uint32_t i = 0; i < table.AnimationCount && sorted; ++i) {
            // The lookups search the emotes by key: out of order, some are
            // never found.
            if (i && table.Animation[i - 1].Token > table.Animation[i].Token)
                sorted = false;
            const PackEmoteAnimationV2& emote = table.Animation[i];
            TArray<ModelIndex>& models = data->models[i];
            models.SetCount(emote.TimingCount);
            for (uint32_t j = 0; j < emote.TimingCount; ++j) {
                // The file name lies in the chunk at any byte: the id is read
                // from an aligned copy (a name too long for any file has none).
                const char16_t* file = emote.Timing[j].ModelFile;
                char16_t name[1024];
                const bool whole = file && PackTextCopy(file, name, sizeof name / sizeof name[0]);
                // A record without a usable name keeps its entry under id 0; j remembers its place
                // in Timing, which the sort would otherwise lose.
                models[j] = {whole ? FileConvertPathToId(name, nullptr) : 0, j};
            }
            // Stable, so records sharing an id stay in chunk order: ids 30, 10, 30 become (10, 1),
            // (30, 0), (30, 2), and a search for 30 finds record 0.
            std::stable_sort(models.begin(), models.end(),
                             [](const ModelIndex& a, const ModelIndex& b) { return a.fileId < b.fileId; });
        }
    }
    if (!sorted) {
        LogPrintfA(LOG_ERROR, "Failed to load emote file");
        Free(data);
        return false;
    }
    // Must stay last: the release store makes the finished index visible to threads that load the
    // pointer with acquire.
    s_data.store(data, std::memory_order_release);
    return true;
}

class CEmoteManager final : public IEmoteManager {
public:
    bool Load() override {
        if (s_data.load(std::memory_order_acquire))
            return true;
        std::lock_guard<std::mutex> lock(s_lock);
        // Another thread may have finished loading while this one waited for the lock.
        if (s_data.load(std::memory_order_acquire))
            return true;
        char16_t name[FILE_ID_PATH_CHARS];
        // The flag counts only here, so changing it leaves a loaded table as it is until an
        // unload.
        FileConvertIdToPath(s_alternative ? EMOTE_TABLE_FILE_ID_ALTERNATIVE : EMOTE_TABLE_FILE_ID, 0, name);
        uint32_t type = 0;
        return Adopt(PackFileLoad(name, PACKFILE_CREATE_READ_ONLY, &type, 1, MemCategoryGetVara()));
    }

    const PackEmoteTimingV2* FindModelRecord(uint32_t keyLow, uint32_t keyHigh, uint32_t modelFileId) override {
        const EmoteData* data = s_data.load(std::memory_order_acquire);
        if (!data)
            return nullptr;
        const PackEmoteAnimationsV2& table = *data->packAnimations;
        const uint64_t key = Key(keyLow, keyHigh);
        const PackEmoteAnimationV2* begin = table.Animation;
        const PackEmoteAnimationV2* end = table.Animation + table.AnimationCount;
        const PackEmoteAnimationV2* emote = std::lower_bound(
            begin, end, key, [](const PackEmoteAnimationV2& entry, uint64_t k) { return entry.Token < k; });
        // The search gives the first key not below the wanted one: with keys 5 and 9, 7 lands on 9
        // and must be rejected. The end test comes first because end can't be read.
        if (emote == end || emote->Token != key)
            return nullptr;
        const TArray<ModelIndex>& models = data->models[static_cast<unsigned>(emote - begin)];
        const ModelIndex* found = std::lower_bound(models.begin(), models.end(), modelFileId,
                                                   [](const ModelIndex& m, uint32_t id) { return m.fileId < id; });
        return found != models.end() && found->fileId == modelFileId ? &emote->Timing[found->record] : nullptr;
    }
};
CEmoteManager s_manager;

}  // namespace

IEmoteManager* EmoteManagerGet() { return &s_manager; }

void EmoteManagerSetAlternative(bool alternative) { s_alternative = alternative; }

bool EmoteManagerLoadImage(const void* data, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_data.load(std::memory_order_acquire))
        return true;
    // Missing or unrecognised data becomes a null pack, which Adopt logs and refuses.
    IPackFile* pack = data && PackFileGetType(bytes, data) ? PackFileCreateEx(PACKFILE_CREATE_READ_ONLY, bytes, data, 1,
                                                                              MemCategoryGetVara())
                                                           : nullptr;
    return Adopt(pack);
}

void EmoteManagerUnload() {
    std::lock_guard<std::mutex> lock(s_lock);
    // The pointer is cleared before the data is freed, so later lookups find no table; with
    // nothing loaded, Free gets null and returns.
    Free(s_data.exchange(nullptr, std::memory_order_acq_rel));
}
