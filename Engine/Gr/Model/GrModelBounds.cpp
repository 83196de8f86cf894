// Dirty marking, the per-frame bounds pass and the publishing of new world
// bounds to the submodels.

#include <bit>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Model/GrSubmodelWin.h"

namespace {

// Each chunk keeps one dirty bit per slot, 32 to a word: slot 70 is bit 6 of word 2. The load is
// relaxed and takes no lock, so the answer is a hint that GrModelUpdateBounds tests again under
// the stripe lock.
bool DirtyBit(const GrModel* model) {
    const GrModelChunk* chunk = GrModelStore::ChunkOf(model);
    const uint32_t slot = model->GetSlot();
    return (AtomicLoadRelaxed(&chunk->dirty[slot / 32]) >> (slot % 32)) & 1;
}

// Collects pointers into the model's own blob, so BoundsCalc writes its results straight into the
// model. The input is valid only while the blob stays in place, which is why it is built and used
// under the stripe lock.
BoundsCalcInput InputOf(GrModel* model) {
    const GrModelBlob& blob = GrModelGetBlob(model);
    const GrModelLayout layout = GrModelGetLayout(model);
    BoundsCalcInput in = {};
    in.submodelCount = blob.submodelCount;
    in.transformCount = blob.transformCount;
    in.groupCount = blob.groupCount;
    in.instances = layout.instanceHeader ? *layout.instanceHeader : nullptr;
    in.worldTransforms = blob.worldTransforms;
    in.boundsLookup = layout.boundsLookup;
    in.groupBounds = layout.groupBounds;
    in.worldSpace = layout.worldSpace;
    in.groupTransform = layout.groupTransform;
    in.submodelBounds = layout.submodelBounds;
    in.modelBounds = layout.modelBounds;
    in.changed = layout.changed;
    // The size is in bytes while the layout counts 32-bit words: 2 words give 8.
    in.changedSize = layout.changedWords * 4;
    return in;
}

template <class F>
void ForEachBit(const uint32_t* words, F f) {
    for (uint32_t w = 0; w < GR_MODEL_CHUNK_WORDS; ++w) {
        // Clearing the lowest set bit each round visits set bits only, in rising order. Word 1
        // holding binary 1010 calls f with 33 and then 35. The loop works on a copy of the word.
        for (uint32_t bits = words[w]; bits; bits &= bits - 1)
            f(w * 32 + static_cast<uint32_t>(std::countr_zero(bits)));
    }
}

void CalcChunk(GrModelChunk* chunk) {
    ForEachBit(chunk->scratch, [&](uint32_t slot) {
        // A slot may have been freed or its blob dropped since it was marked, so both are tested
        // before the model is touched.
        if (IGrModelSlotUsed(chunk, slot) && chunk->blobs[slot].data)
            GrModelComputeBounds(IGrModelAt(chunk, slot));
    });
}

bool AnyBit(const uint32_t* words) {
    for (uint32_t w = 0; w < GR_MODEL_CHUNK_WORDS; ++w) {
        if (words[w])
            return true;
    }
    return false;
}

}  // namespace

// Requires the model's stripe lock to be held by the caller, as GrModelMarkBoundsDirty does.
void IGrModelMarkBoundsDirtyHeld(GrModel* model) {
    GrModelChunk* chunk = GrModelStore::ChunkOf(model);
    const uint32_t slot = model->GetSlot();
    const uint32_t bit = 1u << (slot % 32);
    // AtomicOr returns the word as it was before, so the counter rises only when the bit goes from
    // clear to set. Marking a model twice counts it once.
    if (!(AtomicOr(&chunk->dirty[slot / 32], bit) & bit))
        AtomicIncrement(IGrModelDirtyCount());
}

void GrModelMarkBoundsDirty(GrModel* model) {
    CCriticalSectionScope hold(IGrModelStripe(model));
    IGrModelMarkBoundsDirtyHeld(model);
}

void GrModelComputeBounds(GrModel* model) {
    // Under the stripe lock that GrModelSetTransforms writes under.
    CCriticalSectionScope hold(IGrModelStripe(model));
    if (GrModelGetBlob(model).data)
        BoundsCalc(InputOf(model));
}

// Brings a single model up to date on demand, outside the two-step pass. The slot test comes first
// because a slot beyond the chunk has no dirty bit to read.
void GrModelUpdateBounds(GrModel* model) {
    if (model->GetSlot() >= GR_MODEL_CHUNK_COUNT || !DirtyBit(model))
        return;
    GrModelChunk* chunk = GrModelStore::ChunkOf(model);
    const uint32_t slot = model->GetSlot();
    CCriticalSectionScope hold(IGrModelStripe(model));
    const uint32_t bit = 1u << (slot % 32);
    // Another thread may have finished the work while this one waited for the lock; without the
    // second test the counter would be decremented twice for one mark.
    if (AtomicLoadRelaxed(&chunk->dirty[slot / 32]) & bit) {
        // This enters the stripe lock a second time on the same thread, so the lock has to be
        // re-entrant.
        GrModelComputeBounds(model);
        GrModelPublishBounds(model);
        AtomicAnd(&chunk->dirty[slot / 32], ~bit);
        AtomicDecrement(IGrModelDirtyCount());
    }
}

// Copies the computed boxes to the submodels and tells their render data. It consumes the changed
// bits, so it must follow GrModelComputeBounds, and a second call places no occlusion objects.
void GrModelPublishBounds(GrModel* model) {
    if (!GrModelGetBlob(model).data)
        return;
    const GrModelLayout layout = GrModelGetLayout(model);
    for (uint32_t s = 0; s < model->m_submodel.Count(); ++s) {
        GrSubmodel& sub = model->m_submodel[s];
        GrBoundSetCenterExtent(&sub.worldBound, layout.submodelBounds[s]);
        GrSubmodelWinBoundsChanged(sub.renderData);
        // One changed bit per submodel: submodel 33 is bit 1 of word 1. Occlusion objects are
        // placed again only where the box moved.
        if ((layout.changed[s / 32] >> (s % 32)) & 1)
            IGrModelPlaceOcclusionObjects(&sub);
    }
    if (*layout.instanceHeader)
        (*layout.instanceHeader)->changed = 0;
    std::memset(layout.changed, 0, layout.changedWords * 4);
}

// First half of the pass: snapshots the dirty bits into scratch and computes those bounds. Dirty
// bits stay set and nothing is published until GrModelBoundsPassEnd, which relies on this
// snapshot.
void GrModelBoundsPassBegin() {
    IGrModelReclaimSlots();
    if (!AtomicLoad(IGrModelDirtyCount()))
        return;
    for (uint32_t c = 0; c < IGrModelChunkCount(); ++c) {
        GrModelChunk* chunk = IGrModelChunk(c);
        for (uint32_t w = 0; w < GR_MODEL_CHUNK_WORDS; ++w)
            chunk->scratch[w] = AtomicLoadRelaxed(&chunk->dirty[w]);
        if (AnyBit(chunk->scratch))
            CalcChunk(chunk);
    }
}

// Publishes what the first half computed, then computes and publishes the models marked in the
// meantime, and brings the counter back in line with the bits.
void GrModelBoundsPassEnd() {
    IGrModelReclaimSlots();
    if (!AtomicLoad(IGrModelDirtyCount()))
        return;
    const uint32_t chunks = IGrModelChunkCount();
    for (uint32_t c = 0; c < chunks; ++c) {
        GrModelChunk* chunk = IGrModelChunk(c);
        ForEachBit(chunk->scratch, [&](uint32_t slot) {
            if (IGrModelSlotUsed(chunk, slot))
                GrModelPublishBounds(IGrModelAt(chunk, slot));
        });
    }
    // What is left are the models marked since the snapshot.
    uint32_t count = 0;
    for (uint32_t c = 0; c < chunks; ++c) {
        GrModelChunk* chunk = IGrModelChunk(c);
        for (uint32_t w = 0; w < GR_MODEL_CHUNK_WORDS; ++w) {
            // Example: with snapshot 0011 and dirty now 0110, late is 0101. Removing the snapshot
            // leaves dirty 0100, and masking late with it gives 0100: the new mark is kept, while
            // a bit already cleared elsewhere drops out.
            const uint32_t late = AtomicLoadRelaxed(&chunk->dirty[w]) ^ chunk->scratch[w];
            AtomicAnd(&chunk->dirty[w], ~chunk->scratch[w]);
            chunk->scratch[w] = late & AtomicLoadRelaxed(&chunk->dirty[w]);
            count += static_cast<uint32_t>(std::popcount(AtomicLoadRelaxed(&chunk->dirty[w])));
        }
    }
    AtomicStore(IGrModelDirtyCount(), count);
    for (uint32_t c = 0; c < chunks; ++c) {
        GrModelChunk* chunk = IGrModelChunk(c);
        ForEachBit(chunk->scratch, [&](uint32_t slot) {
            if (IGrModelSlotUsed(chunk, slot)) {
                GrModel* model = IGrModelAt(chunk, slot);
                GrModelComputeBounds(model);
                GrModelPublishBounds(model);
            }
            // Decremented for an unused slot as well, since its bit was included in the count
            // stored above.
            AtomicDecrement(IGrModelDirtyCount());
        });
        for (uint32_t w = 0; w < GR_MODEL_CHUNK_WORDS; ++w) {
            AtomicAnd(&chunk->dirty[w], ~chunk->scratch[w]);
            chunk->scratch[w] = 0;
        }
    }
}
