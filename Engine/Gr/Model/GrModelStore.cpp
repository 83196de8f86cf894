// The chunk store of render models: slots found by address, their blob
// records, the dirty and free bit sets, slot reclamation and the striped
// locks that guard the dirty bits.

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Model/GrModelInt.h"

namespace {

// Models live in fixed-size chunks, and two levels of bits find room: one in the registry for a
// chunk with a free slot, one in the chunk for the slot itself. Construct takes the lowest of each
// and adds a chunk when none has room. Destruct ends the object at once but queues its slot, whose
// memory goes back in IGrModelReclaimSlots, directly or, while freeing is deferred, later. An
// empty chunk is released and the last one takes its index, so a chunk's address is stable but its
// index is not. GrModelStartup must run before the rest, since all of this state hangs off one
// registry.
constexpr uint32_t STRIPES = 64;

// Each on a 64-byte stretch of its own, so stripes do not share a line
// (the memory API aligns the registry to 16 bytes).
struct Stripe {
    CCriticalSection lock;
    // The pad fills the entry up to 64 bytes, a 40-byte lock getting 24, so the lock must stay
    // smaller than 64 bytes.
    char pad[64 - sizeof(CCriticalSection)];
};

// A destroyed model's slot, found before its object ended.
struct PendingSlot {
    GrModelChunk* chunk;
    uint32_t slot;
};

struct Registry {
    TArray<GrModelChunk*> chunks{8};
    TArray<uint32_t> freeChunks{8};  // bit per chunk: it has a free slot
    TArray<PendingSlot> pendingFree{64};
    GrModelPendingLists pending;
    GrModelTexLodState texLod;
    TArray<GrModelGlobalConstant> globals{16};
    TArray<float> instanceScratch{64};
    TArray<float> depthRowScratch{64};
    TArray<float> paletteScratch{64};
    // While set, Destruct only queues slots.
    bool defer = false;
    // Changed with atomic operations; FreeSlot takes one off when it clears a slot's dirty bit.
    uint32_t dirtyCount = 0;
    Stripe stripes[STRIPES];
};

constinit Registry* s_registry = nullptr;

Registry& Reg() {
    ASSERTMSG(s_registry, "GrModelStartup");
    return *s_registry;
}

// Frees nothing, so whatever the blob owned must be released first, as FreeSlot does.
void ResetBlob(GrModelBlob& blob) {
    blob.data = nullptr;
    blob.worldTransforms = nullptr;
    blob.transformCount = blob.submodelCount = blob.groupCount = blob.instanceCount = 0;
}

// Word i / 32, bit i % 32: index 37 is bit 5 of word 1.
bool TestBit(const uint32_t* bits, uint32_t i) { return (bits[i / 32] >> (i % 32)) & 1; }
void SetBit(uint32_t* bits, uint32_t i) { bits[i / 32] |= 1u << (i % 32); }
void ClearBit(uint32_t* bits, uint32_t i) { bits[i / 32] &= ~(1u << (i % 32)); }

void SetChunkFree(uint32_t chunkIndex, bool hasFree) {
    TArray<uint32_t>& bits = Reg().freeChunks;
    if (bits.Count() <= chunkIndex / 32)
        bits.SetCount(chunkIndex / 32 + 1);
    if (hasFree)
        SetBit(bits.Data(), chunkIndex);
    else
        ClearBit(bits.Data(), chunkIndex);
}

// Gives the lowest set bit over all words, or -1 if none is set: for words {0, 0x8} it returns 32
// + 3 = 35.
uint32_t FirstSet(const uint32_t* words, uint32_t count) {
    for (uint32_t w = 0; w < count; ++w) {
        if (words[w])
            return w * 32 + static_cast<uint32_t>(std::countr_zero(words[w]));
    }
    return static_cast<uint32_t>(-1);
}

// The zeroed memory leaves the blobs empty and the dirty bits clear. The free set needs the
// opposite, since a set bit there means a free slot. No model is constructed yet.
GrModelChunk* NewChunk() {
    auto* chunk = static_cast<GrModelChunk*>(MEM_ALLOC_ZERO(sizeof(GrModelChunk), MemCategoryGetGrModel()));
    std::memset(chunk->freeSet, 0xFF, sizeof(chunk->freeSet));
    Reg().chunks.Add(chunk);
    SetChunkFree(Reg().chunks.Count() - 1, true);
    return chunk;
}

// A linear search, because ReleaseChunk moves chunks to other indexes. An unknown address gives
// -1, which callers must test before indexing.
uint32_t ChunkIndexOf(const GrModelChunk* chunk) {
    const TArray<GrModelChunk*>& chunks = Reg().chunks;
    for (uint32_t i = 0; i < chunks.Count(); ++i) {
        if (chunks[i] == chunk)
            return i;
    }
    ASSERTMSG(false, "IGrModelGetChunkIndex - invalid chunk address.");
    return static_cast<uint32_t>(-1);
}

bool ChunkEmpty(const GrModelChunk* chunk) {
    for (uint32_t w : chunk->freeSet) {
        if (w != 0xFFFFFFFF)
            return false;
    }
    return true;
}

// Keeps the chunk array dense. With chunks A, B, C, releasing index 0 puts C there, clears bit 2
// and gives bit 0 the value C had. If the last chunk itself goes, clearing its bit is all that is
// left to do.
void ReleaseChunk(uint32_t index) {
    Registry& reg = Reg();
    MEM_FREE(reg.chunks[index]);
    // The last chunk moves into the freed place, with its free bit.
    const uint32_t last = reg.chunks.Count() - 1;
    // Read before SetChunkFree clears that bit below, or the moved chunk's free slots would be
    // lost to Construct.
    const bool lastHasFree = TestBit(reg.freeChunks.Data(), last);
    reg.chunks[index] = reg.chunks[last];
    reg.chunks.SetCount(last);
    SetChunkFree(last, false);
    if (index != last)
        SetChunkFree(index, lastHasFree);
}

// Returns everything a destroyed model's slot held. The layout is computed while the blob still
// has its counts, and the instance values go before blob.data, because the pointer to them lies
// inside that block.
void FreeSlot(const PendingSlot& pending) {
    GrModelChunk* chunk = pending.chunk;
    const uint32_t slot = pending.slot;
    GrModelBlob& blob = chunk->blobs[slot];
    if (blob.data) {
        const GrModelLayout layout = GrModelComputeLayout(blob.data, blob.submodelCount, blob.groupCount,
                                                          blob.instanceCount);
        if (layout.instanceData)
            MEM_FREE(layout.instanceData->values);
        MEM_FREE(blob.data);
    }
    MEM_FREE(blob.worldTransforms);
    ResetBlob(blob);
    SetBit(chunk->freeSet, slot);
    // A slot freed while dirty must leave the count too, or the count would stay above the number
    // of dirty bits.
    if (TestBit(chunk->dirty, slot)) {
        ClearBit(chunk->dirty, slot);
        AtomicDecrement(&Reg().dirtyCount);
    }
    const uint32_t index = ChunkIndexOf(chunk);
    if (index == static_cast<uint32_t>(-1))
        return;
    // ReleaseChunk frees the memory, so the chunk must not be touched after this.
    if (ChunkEmpty(chunk))
        ReleaseChunk(index);
    else
        SetChunkFree(index, true);
}

void Shutdown() {
    ASSERTMSG(s_registry->chunks.Count() == 0, "every render model released");
    MemDelete(s_registry);
    s_registry = nullptr;
}

}  // namespace

void GrModelStartup() {
    // A second call does nothing, so the exit handler is registered once per registry.
    if (s_registry)
        return;
    s_registry = MemNew<Registry>(MemCategoryGetGrModel());
    StartupRegisterExit(&Shutdown);
}

bool GrModelIsStarted() { return s_registry != nullptr; }

GrModelLayout GrModelStore::LayoutOf(const GrModel* model) {
    const GrModelBlob& blob = BlobOf(model);
    return GrModelComputeLayout(blob.data, blob.submodelCount, blob.groupCount, blob.instanceCount);
}

GrModel* GrModelStore::Construct(uint32_t minTransformCount, IGrModelOwner* owner) {
    Registry& reg = Reg();
    uint32_t chunkIndex = FirstSet(reg.freeChunks.Data(), reg.freeChunks.Count());
    if (chunkIndex == static_cast<uint32_t>(-1)) {
        NewChunk();
        // NewChunk has set the new chunk's free bit, so the repeated search finds it.
        chunkIndex = FirstSet(reg.freeChunks.Data(), reg.freeChunks.Count());
    }
    ASSERTMSG(chunkIndex != static_cast<uint32_t>(-1), "chunkIndex != (unsigned) -1");
    GrModelChunk* chunk = reg.chunks[chunkIndex];
    const uint32_t slot = FirstSet(chunk->freeSet, GR_MODEL_CHUNK_WORDS);
    ASSERTMSG(slot != static_cast<uint32_t>(-1), "grModelIndex != (unsigned) -1");
    ClearBit(chunk->freeSet, slot);
    // Taking the last slot clears the chunk's bit; otherwise the next Construct would pick this
    // full chunk and find no slot in it.
    if (FirstSet(chunk->freeSet, GR_MODEL_CHUNK_WORDS) == static_cast<uint32_t>(-1))
        SetChunkFree(chunkIndex, false);
    ResetBlob(chunk->blobs[slot]);
    return MemAccess::Construct<GrModel>(chunk->models[slot], slot, minTransformCount, owner);
}

void GrModelStore::Destruct(GrModel* model) {
    // Chunk and slot are read while the model still exists, as GetSlot cannot be called after
    // Destroy.
    const PendingSlot pending = {ChunkOf(model), model->GetSlot()};
    MemAccess::Destroy(model);
    Registry& reg = Reg();
    reg.pendingFree.Add(pending);
    if (!reg.defer)
        IGrModelReclaimSlots();
}

void IGrModelReclaimSlots() {
    Registry& reg = Reg();
    // A queued slot keeps its free bit clear until its own turn, so no chunk is released while a
    // later entry still points into it.
    for (const PendingSlot& pending : reg.pendingFree)
        FreeSlot(pending);
    reg.pendingFree.SetCount(0);
}

void GrModelDeferFreeBegin() { Reg().defer = true; }

// Begin and End set a flag and do not count, so one End closes any number of Begins.
void GrModelDeferFreeEnd() {
    IGrModelReclaimSlots();
    Reg().defer = false;
}

uint32_t GrModelGetChunkCount() { return Reg().chunks.Count(); }
uint32_t GrModelGetPendingFreeCount() { return Reg().pendingFree.Count(); }

GrModelPendingLists& IGrModelPending() { return Reg().pending; }
GrModelTexLodState& IGrModelTexLod() { return Reg().texLod; }
TArray<GrModelGlobalConstant>& IGrModelGlobals() { return Reg().globals; }
TArray<float>& IGrModelInstanceScratch() { return Reg().instanceScratch; }
TArray<float>& IGrModelDepthRowScratch() { return Reg().depthRowScratch; }
TArray<float>& IGrModelPaletteScratch() { return Reg().paletteScratch; }
uint32_t IGrModelGetChunkIndex(const GrModel* model) { return ChunkIndexOf(GrModelStore::ChunkOf(model)); }

uint32_t IGrModelChunkCount() { return Reg().chunks.Count(); }
GrModelChunk* IGrModelChunk(uint32_t index) { return Reg().chunks[index]; }
// Also true for a destroyed model whose slot is still queued, so a walk over live models has to
// reclaim first.
bool IGrModelSlotUsed(const GrModelChunk* chunk, uint32_t slot) { return !TestBit(chunk->freeSet, slot); }

GrModel* IGrModelAt(GrModelChunk* chunk, uint32_t slot) {
    return std::launder(reinterpret_cast<GrModel*>(chunk->models[slot]));
}

// The low 6 bits of the core hash of the address's low 32 bits.
uint32_t IGrModelStripeIndex(const void* address) {
    return HashDword(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address))) % STRIPES;
}

CCriticalSection& IGrModelStripe(const GrModel* model) { return Reg().stripes[model->m_stripe].lock; }

uint32_t* IGrModelDirtyCount() { return &Reg().dirtyCount; }

uint32_t GrModelGetDirtyCount() { return AtomicLoad(&Reg().dirtyCount); }

// Walks the blocks in one fixed order, for measuring and for placing alike. With a null base the
// pointers stay null and only bytes and the word counts matter. Alignment is counted from the
// base, so the base itself must be aligned to 16.
GrModelLayout GrModelComputeLayout(uint8_t* base, uint32_t submodels, uint32_t groups, uint32_t instances) {
    GrModelLayout layout = {};
    size_t at = 0;
    // The instance transforms come first and the header's slot after them,
    // where GrModelGetInstanceData reads it without the rest of the layout.
    const auto place = [&](size_t bytes, size_t align) {
        // Rounds up to the alignment: at 50 with align 16 gives 65 / 16 = 4, so 64.
        at = (at + align - 1) / align * align;
        const size_t start = at;
        at += bytes;
        return base ? base + start : nullptr;
    };
    layout.instanceTransforms = reinterpret_cast<Matrix43*>(place(size_t(instances) * sizeof(Matrix43), 16));
    layout.instanceHeader = reinterpret_cast<GrModelInstanceData**>(place(sizeof(void*), alignof(void*)));
    ASSERT(!base || reinterpret_cast<uint8_t*>(layout.instanceHeader) == base + GrModelInstanceHeaderOffset(instances));
    if (instances) {
        layout.instanceData =
            reinterpret_cast<GrModelInstanceData*>(place(sizeof(GrModelInstanceData), alignof(GrModelInstanceData)));
        // Exact rounding up, 32 instances taking one word and 33 two; the test above keeps
        // instances - 1 from wrapping at zero.
        layout.instanceBits = reinterpret_cast<uint32_t*>(place(((instances - 1) / 32 + 1) * 4, 4));
    }
    layout.boundsLookup = reinterpret_cast<uint16_t(*)[2]>(place(size_t(submodels) * 4, 4));
    // One word more than whole 32s, so there is a word even for no groups, and 32 groups take two.
    layout.worldSpaceWords = groups / 32 + 1;
    layout.worldSpace = reinterpret_cast<uint32_t*>(place(layout.worldSpaceWords * 4, 4));
    layout.groupTransform = reinterpret_cast<uint32_t*>(place(size_t(groups) * 4, 4));
    layout.groupBounds = reinterpret_cast<uint16_t(*)[6]>(place(size_t(groups) * 12, 2));
    layout.submodelBounds = reinterpret_cast<float(*)[8]>(place(size_t(submodels) * 32, 16));
    layout.modelBounds = reinterpret_cast<float*>(place(32, 16));
    layout.changedWords = submodels / 32 + 1;
    layout.changed = reinterpret_cast<uint32_t*>(place(layout.changedWords * 4, 4));
    layout.bytes = at;
    return layout;
}

GrModelInstanceData* GrModelGetInstanceData(GrModel* model) {
    return IGrModelInstanceDataOf(GrModelGetBlob(model));
}
