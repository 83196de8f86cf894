// Animation level-of-detail streaming: one record per full-detail file,
// shared by name, moving through queued, loading, ready, cached, failed and
// freed. While an update step walks one of the lists, state changes are only
// noted (the pending state) and applied once the walk is over, from the end
// of the list, so that removals never disturb the entries still to visit.

#include "Engine/Model/ModelAnimLod.h"

#include <algorithm>
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/Model/Kit/KitControl.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimInt.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatValidate.h"
#include "Services/Asset/Asset.h"
#include "Services/Packfile/Packfile.h"

namespace {

// Told by the loader when the read ends: with its bytes, or without (a
// failed or cancelled read, which nothing will complete).
struct AnimLodNotify final : ILoadNotify {
    std::atomic<uint32_t> ended{0};  // 1 with data, 2 without
    void OnLoaded(void* data, uint32_t size) override {
        ended.store(data && size ? 1u : 2u, std::memory_order_release);
    }
};

}  // namespace

struct AnimLod {
    int32_t state = ANIM_LOD_NEW;
    float priority = ANIM_LOD_PRIORITY_NORMAL;
    int32_t pendingState = ANIM_LOD_NEW;
    TArray<char16_t> name;
    uint32_t refCount = 0;
    CLoadHandle* asset = nullptr;
    void* buffer = nullptr;  // the read's destination until a pack file takes it
    uint32_t bufferSize = 0;
    AnimLodNotify notify;
    IPackFile* pack = nullptr;
    bool chunkLocked = false;
    void* converted = nullptr;  // the kit tree rebuilt at the native pointer width
    CModelFile* owner = nullptr;  // referenced
    ModelAnimationDataV33* parent = nullptr;
    float stateTime = 0.0f;

    const char16_t* Name() const { return name.Data(); }
};

namespace {

constexpr uint32_t ANIM_LOD_COUNTED_STATES = 6;

TSpareList<AnimLod> s_animLodSpares("AnimLod");
TDictionary<const char16_t*, AnimLod*> s_animLodByName;
TArray<AnimLod*> s_animLodQueued;
TArray<AnimLod*> s_animLodLoading;
TArray<AnimLod*> s_animLodCached;
bool s_pendingLocked = false;
uint32_t s_animLodCounts[ANIM_LOD_COUNTED_STATES] = {};
uint32_t s_animLodMode = 0;

TArray<AnimLod*>* AnimLodList(int32_t state) {
    switch (state) {
        case ANIM_LOD_QUEUED:
            return &s_animLodQueued;
        case ANIM_LOD_LOADING:
            return &s_animLodLoading;
        case ANIM_LOD_CACHED:
            return &s_animLodCached;
        default:
            return nullptr;
    }
}

void AnimLodListRemove(int32_t state, AnimLod* lod) {
    TArray<AnimLod*>* list = AnimLodList(state);
    if (!list)
        return;
    for (uint32_t i = 0; i < list->Count(); ++i) {
        if ((*list)[i] != lod)
            continue;
        // The queue keeps its order; the other lists are unordered.
        if (state == ANIM_LOD_QUEUED) {
            list->RemoveAt(i);
        } else {
            (*list)[i] = list->Top();
            list->Pop();
        }
        return;
    }
}

void AnimLodSetState(AnimLod* lod, int32_t state);

// Binds the controls that play one animation to the other; the animate
// jobs of the frame, which sample those controls, are done first.
void AnimLodRebind(const void* from, const void* to) {
    if (!from || !to || from == to)
        return;
    ModelAnimFinishJobs();
    KitRebindAnimation(static_cast<const KitAnimation*>(from), static_cast<const KitAnimation*>(to));
}

void AnimLodClearParent(AnimLod* lod) {
    if (!lod->parent)
        return;
    // A control still bound to the detail goes back to the low-detail data.
    const ModelAnimationLodV25* low = lod->parent->animLod;
    if (low)
        AnimLodRebind(lod->parent->data.animation, low->data.animation);
    lod->parent->data.animation = nullptr;
    lod->parent->data.animationCount = 0;
}

void AnimLodReleaseLoad(AnimLod* lod) {
    if (lod->asset) {
        lod->asset->Release();
        lod->asset = nullptr;
    }
    if (lod->buffer) {
        MEM_FREE(lod->buffer);
        lod->buffer = nullptr;
    }
}

void AnimLodReleaseFile(AnimLod* lod) {
    if (lod->chunkLocked) {
        lod->pack->UnlockChunk(MODEL_CHUNK_ANIM);
        lod->chunkLocked = false;
    }
    if (lod->pack) {
        lod->pack->Release();
        lod->pack = nullptr;
    }
    AnimLodReleaseLoad(lod);
    if (lod->owner) {
        lod->owner->Release();
        lod->owner = nullptr;
    }
}

void AnimLodDestroy(AnimLod* lod, int32_t from) {
    if (from == ANIM_LOD_READY || from == ANIM_LOD_CACHED)
        AnimLodClearParent(lod);
    s_animLodByName.Remove(lod->Name());
    AnimLodReleaseFile(lod);
    if (lod->converted)
        MEM_FREE(lod->converted);
    s_animLodSpares.Delete(lod);
}

void AnimLodPoll(AnimLod* lod);

void AnimLodStartLoad(AnimLod* lod) {
    uint64_t size = 0;
    if (!AssetGetInfo(lod->Name(), &size, nullptr) || size == 0 || size > MODEL_FILE_MAX_BYTES_DEFAULT) {
        LogPrintfA(LOG_ERROR, "ModelAnim '%S' file not found", lod->Name());
        AnimLodSetState(lod, ANIM_LOD_FAILED);
        return;
    }
    ASSERTMSG(lod->asset == nullptr, "lod->asset == NULL");
    lod->bufferSize = static_cast<uint32_t>(size);
    lod->buffer = MEM_ALLOC(lod->bufferSize, MemCategoryGetModelGranny());
    lod->notify.ended.store(0, std::memory_order_relaxed);
    AssetLoad(lod->Name(), lod->bufferSize, lod->buffer, &lod->notify, &lod->asset, LOAD_PRIORITY_NORMAL, nullptr,
              nullptr);
    ASSERTMSG(lod->asset, "lod->asset");
    AnimLodPoll(lod);
}

bool AnimLodFail(AnimLod* lod, const char* why) {
    LogPrintfA(LOG_ERROR, "AnimLod '%S': Failed to finish, %s", lod->Name(), why);
    AnimLodSetState(lod, ANIM_LOD_FAILED);
    return false;
}

// Binds the loaded file's animation into the parent's data blob.
bool AnimLodFinish(AnimLod* lod) {
    if (!lod->pack)
        return AnimLodFail(lod, "packfile missing.");
    uint32_t bytes = 0;
    auto* chunk = ModelFileApplyChunkFilters(lod->pack)
                      ? static_cast<ModelFileAnimationV25*>(
                            lod->pack->LockChunk(MODEL_CHUNK_ANIM, MODEL_VERSION_ANIM, &bytes))
                      : nullptr;
    lod->chunkLocked = chunk != nullptr;
    if (!chunk || !chunk->anim.animation || !chunk->anim.animationCount)
        return AnimLodFail(lod, "packfile missing animation data.");
    if (!lod->parent || !lod->owner)
        return AnimLodFail(lod, "missing parent info.");
    if (lod->parent->data.animation || lod->parent->data.animationCount)
        return AnimLodFail(lod, "parent high-LOD animation data already set.");
    // The kit checks the blob's pointer table against the tree and widens a
    // 4-byte blob into a block of its own; damaged data loads as nothing.
    uint32_t size = 0;
    const KitAnimation* animation =
        KitAnimationLoad(&chunk->anim, lod->pack->Is64Bit() ? 8 : 4, &lod->converted, &size);
    if (!animation)
        return AnimLodFail(lod, "packfile missing animation data.");
    const KitAnimation* low = ModelUtilGetGrannyAnim(lod->parent);
    lod->parent->data.animation = reinterpret_cast<uint8_t*>(const_cast<KitAnimation*>(animation));
    lod->parent->data.animationCount = size;
    // The controls that play the low-detail animation meanwhile play the
    // detail from here on.
    if (s_animLodMode != 2)
        AnimLodRebind(low, animation);
    return true;
}

void AnimLodPoll(AnimLod* lod) {
    ASSERTMSG(lod->state == ANIM_LOD_LOADING, "lod->state == ANIM_LOD_LOADING");
    const uint32_t ended = lod->notify.ended.load(std::memory_order_acquire);
    if (!lod->asset->IsReady() && !lod->asset->IsCancelled() && ended != 2)
        return;
    const bool read = lod->asset->IsReady() && ended != 2;
    if (lod->refCount > 0) {
        // Bytes that are no whole model file make no pack file: the finish
        // then fails as for a missing one.
        if (read && PackFileGetType(lod->bufferSize, lod->buffer) == MODEL_FILE_TYPE &&
            ModelFileChunksWhole(lod->bufferSize, lod->buffer)) {
            lod->pack = PackFileCreate(PACKFILE_CREATE_TRANSFER_OWNERSHIP, lod->bufferSize, lod->buffer);
            lod->buffer = nullptr;  // the pack file owns it now, made or not
        }
        AnimLodReleaseLoad(lod);
        AnimLodSetState(lod, ANIM_LOD_READY);
        return;
    }
    AnimLodReleaseLoad(lod);
    AnimLodSetState(lod, ANIM_LOD_FREED);
}

void AnimLodSetState(AnimLod* lod, int32_t state) {
    if (s_pendingLocked) {
        lod->pendingState = state;
        return;
    }
    const int32_t from = lod->state;
    if (from == state)
        return;
    if (from < static_cast<int32_t>(ANIM_LOD_COUNTED_STATES))
        --s_animLodCounts[from];
    if (state < static_cast<int32_t>(ANIM_LOD_COUNTED_STATES))
        ++s_animLodCounts[state];
    AnimLodListRemove(from, lod);
    if (TArray<AnimLod*>* list = AnimLodList(state))
        list->Add(lod);
    lod->state = state;
    lod->pendingState = state;
    lod->stateTime = 0.0f;
    switch (state) {
        case ANIM_LOD_LOADING:
            AnimLodStartLoad(lod);
            break;
        case ANIM_LOD_READY:
            if (from == ANIM_LOD_LOADING)
                AnimLodFinish(lod);
            break;
        case ANIM_LOD_FAILED:
            AnimLodReleaseFile(lod);
            break;
        case ANIM_LOD_FREED:
            AnimLodDestroy(lod, from);
            break;
        default:
            break;
    }
}

// Ends a walk: the lock is cleared and every record of the walked list, from
// the last to the first, takes its pending state.
void AnimLodUnlock(TArray<AnimLod*>* list) {
    s_pendingLocked = false;
    for (uint32_t i = list->Count(); i-- > 0;)
        if (i < list->Count() && (*list)[i]->pendingState != (*list)[i]->state)
            AnimLodSetState((*list)[i], (*list)[i]->pendingState);
}

}  // namespace

AnimLod* AnimLodRequest(const char16_t* fileName, CModelFile* owner, ModelAnimationDataV33* parent,
                        bool highPriority) {
    if (AnimLod** found = s_animLodByName.Get(fileName)) {
        AnimLodAddRef(*found);
        return *found;
    }
    ASSERTMSG(!s_pendingLocked, "!s_pendingLocked");
    AnimLod* lod = s_animLodSpares.New();
    lod->refCount = 1;
    if (owner)
        owner->AddRef();
    lod->owner = owner;
    lod->parent = parent;
    lod->name.Assign(fileName, StrLen(fileName) + 1);
    s_animLodByName.Add(lod->Name(), lod);
    lod->priority = highPriority ? ANIM_LOD_PRIORITY_HIGH : ANIM_LOD_PRIORITY_NORMAL;
    AnimLodSetState(lod, highPriority ? ANIM_LOD_LOADING : ANIM_LOD_QUEUED);
    return lod;
}

void AnimLodAddRef(AnimLod* lod) {
    if (lod->state == ANIM_LOD_CACHED || lod->pendingState == ANIM_LOD_CACHED)
        AnimLodSetState(lod, ANIM_LOD_READY);
    ++lod->refCount;
}

void AnimLodRelease(AnimLod* lod) {
    if (!lod)
        return;
    ASSERTMSG(lod->refCount, "lod->refCount");
    if (--lod->refCount)
        return;
    switch (lod->state) {
        case ANIM_LOD_QUEUED:
        case ANIM_LOD_FAILED:
            AnimLodSetState(lod, ANIM_LOD_FREED);
            break;
        case ANIM_LOD_READY:
            AnimLodSetState(lod, ANIM_LOD_CACHED);
            break;
        default:
            break;  // a loading record without references is freed by its poll
    }
}

void AnimLodUpdate(float elapsedSeconds) {
    if (s_animLodQueued.Count() > 1)
        std::stable_sort(s_animLodQueued.begin(), s_animLodQueued.end(),
                         [](const AnimLod* a, const AnimLod* b) { return a->priority < b->priority; });

    s_pendingLocked = true;
    const uint32_t loading = s_animLodLoading.Count();
    for (uint32_t i = 0; i < s_animLodQueued.Count(); ++i) {
        AnimLod* lod = s_animLodQueued[i];
        if (lod->priority > 0.001f && loading + i >= ANIM_LOD_MAX_LOADS)
            break;
        AnimLodSetState(lod, ANIM_LOD_LOADING);
    }
    AnimLodUnlock(&s_animLodQueued);

    s_pendingLocked = true;
    for (AnimLod* lod : s_animLodLoading)
        AnimLodPoll(lod);
    AnimLodUnlock(&s_animLodLoading);

    s_pendingLocked = true;
    for (AnimLod* lod : s_animLodCached) {
        lod->stateTime += elapsedSeconds;
        if (lod->stateTime >= ANIM_LOD_CACHE_SECONDS)
            AnimLodSetState(lod, ANIM_LOD_FREED);
    }
    AnimLodUnlock(&s_animLodCached);
}

void AnimLodShutdown() {
    while (s_animLodLoading.Count()) {
        AnimLod* lod = s_animLodLoading.Top();
        if (lod->asset)
            lod->asset->CancelOrWait(false);
        AnimLodReleaseLoad(lod);
        AnimLodSetState(lod, ANIM_LOD_FREED);
    }
    while (s_animLodCached.Count())
        AnimLodSetState(s_animLodCached.Top(), ANIM_LOD_FREED);
    s_animLodQueued.Free();
    s_animLodLoading.Free();
    s_animLodCached.Free();
}

AnimLodState AnimLodGetState(const AnimLod* lod) { return static_cast<AnimLodState>(lod->state); }
uint32_t AnimLodGetRefCount(const AnimLod* lod) { return lod->refCount; }
uint32_t AnimLodCountInState(AnimLodState state) {
    return static_cast<uint32_t>(state) < ANIM_LOD_COUNTED_STATES ? s_animLodCounts[state] : 0;
}

void AnimLodSetStreamingMode(uint32_t mode) { s_animLodMode = mode <= 2 ? mode : 0; }
uint32_t AnimLodGetStreamingMode() { return s_animLodMode; }

const KitAnimation* ModelUtilGetGrannyAnim(const ModelAnimationDataV33* data) {
    if (!data)
        return nullptr;
    const ModelAnimationLodV25* lod = data->animLod;
    const bool lowDetailOnly = s_animLodMode == 2 && lod;
    if (!lowDetailOnly && data->data.animation)
        return reinterpret_cast<const KitAnimation*>(data->data.animation);
    return lod ? reinterpret_cast<const KitAnimation*>(lod->data.animation) : nullptr;
}

void ModelUtilRequestAnimLods(CModelFile* owner, ModelAnimEntry* entry, bool highPriority) {
    if (s_animLodMode == 2)
        return;
    for (uint32_t i = 0; i < 3; ++i) {
        auto* data = const_cast<ModelAnimationDataV33*>(entry->animations[i]);
        if (entry->lods[i] || !data || !data->animLod || !data->animLod->fileFull ||
            !PackTextUnit(data->animLod->fileFull, 0))
            continue;
        // Wide names in file data may sit at odd addresses.
        TArray<char16_t> name;
        name.SetCount(static_cast<unsigned>(PackTextLength(data->animLod->fileFull)) + 1);
        PackTextCopy(data->animLod->fileFull, name.Data(), name.Count());
        entry->lods[i] = AnimLodRequest(name.Data(), owner, data, highPriority);
    }
}

void ModelUtilReleaseAnimLods(ModelAnimEntry* entry) {
    for (AnimLod*& lod : entry->lods) {
        AnimLodRelease(lod);
        lod = nullptr;
    }
}
