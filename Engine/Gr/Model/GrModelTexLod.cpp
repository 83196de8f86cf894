// Texture level of detail: every model keeps the distinct texture LOD ids
// of its materials in one range of a process-wide id array, and a parallel
// array holds the distance from the view to the model, for the texture
// streaming. While the streaming uses the arrays nothing in them moves;
// changes wait on deferred lists. Ranges are compacted once they are
// fragmented.

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/Model/GrModelInt.h"

namespace {

// GrModelUpdateTextureLod runs the frame's step: it reclaims slots, applies deferred changes,
// refreshes distances and submits both arrays, which must then be equally long. A model's ids sit
// at its offset; a new count appends a new range at the end and marks the old one freed, so holes
// gather until Compact packs the live ranges. While the streaming reports busy, set and release
// calls only record their changes for Flush. One update covers the chunk at the cursor and those
// marked changed, not all of them.
constexpr uint32_t INVALID_OFFSET = 0xFFFFFFFF;
constexpr uint32_t FREED = 0xFFFFFFFF;
constexpr uint32_t COMPACT_BREAKS = 40;
constexpr uint32_t COMPACT_FRAMES = 30;

bool DefaultOff() { return false; }
void DefaultNothing() {}
void DefaultSubmit(uint32_t, const uint32_t*, const float*) {}
uint32_t DefaultCollect(uint32_t, GrMaterial* const*, uint32_t*, uint32_t) { return 0; }

// With these defaults the update returns at once and no ids are collected, until
// GrModelSetTexLodOps installs others.
constinit GrModelTexLodOps s_ops = {&DefaultOff, &DefaultOff, &DefaultNothing, &DefaultSubmit, &DefaultCollect};

GrModelTexLodState& State() { return IGrModelTexLod(); }

// Gets the chunk's distances refreshed at the next update instead of when the cursor reaches it.
void MarkChunk(GrModel* model) {
    const uint32_t chunk = IGrModelGetChunkIndex(model);
    TArray<uint32_t>& bits = State().changedChunks;
    if (bits.Count() <= chunk / 32)
        bits.SetCount(chunk / 32 + 1);
    bits[chunk / 32] |= 1u << (chunk % 32);
}

// The entries stay in place as FREED, so other models' offsets still hold; only the live total
// shrinks.
void FreeRange(uint32_t offset, uint32_t count) {
    GrModelTexLodState& s = State();
    ASSERTMSG(offset + count <= s.ids.Count(), "m_texLodOffset + m_texLodCount <= s_texLodIds.Count()");
    for (uint32_t i = offset; i < offset + count && i < s.ids.Count(); ++i)
        s.ids[i] = FREED;
    s.total -= count;
}

// The model's count becomes n, its ids being the last n of the id array.
void SetCount(GrModel* model, uint32_t n) {
    GrModelTexLodState& s = State();
    if (model->m_texLodCount)
        FreeRange(model->m_texLodOffset, model->m_texLodCount);
    model->m_texLodCount = n;
    model->m_texLodOffset = INVALID_OFFSET;
    if (n) {
        ASSERTMSG(n <= s.ids.Count(), "newCount <= idCount");
        model->m_texLodOffset = s.ids.Count() - n;
        // Keeps the distances as long as the ids; the new entries get their values when the marked
        // chunk is updated.
        s.distances.SetCount(s.ids.Count());
        s.total += n;
    }
    MarkChunk(model);
}

uint32_t Collect(GrModel* model, uint32_t out[GR_MODEL_MAX_TEXTURE_LOD_REFS]) {
    TArray<GrMaterial*> materials;
    for (const GrSubmodel& sub : model->m_submodel)
        materials.Add(sub.material);
    // Room for four times the limit lets the log name how many were found beyond it, up to that
    // size.
    uint32_t scratch[GR_MODEL_MAX_TEXTURE_LOD_REFS * 4];
    uint32_t found = s_ops.collectIds(materials.Count(), materials.Data(), scratch, GR_MODEL_MAX_TEXTURE_LOD_REFS * 4);
    if (found > GR_MODEL_MAX_TEXTURE_LOD_REFS) {
        // The streaming takes the first ones; a model with more is logged.
        LogPrintfA(LOG_ERROR, "Model with %u texture LOD ids; keeping %u", found, GR_MODEL_MAX_TEXTURE_LOD_REFS);
        found = GR_MODEL_MAX_TEXTURE_LOD_REFS;
    }
    for (uint32_t i = 0; i < found; ++i)
        out[i] = scratch[i];
    return found;
}

void RemoveDeferredRecord(GrModel* model) {
    TArray<GrModelTexLodRecord>& records = State().deferredAddReplace;
    for (uint32_t i = 0; i < records.Count(); ++i) {
        if (records[i].model == model) {
            // The last record fills the gap. Order does not matter and the search can stop here,
            // because a model has at most one record.
            records[i] = records[records.Count() - 1];
            records.SetCount(records.Count() - 1);
            return;
        }
    }
}

void Flush() {
    GrModelTexLodState& s = State();
    // Frees carry offset and count, not the model, which may be gone by now. They run before the
    // additions, while the recorded offsets still fit the array.
    for (const GrModelTexLodFree& f : s.deferredFrees) {
        ASSERTMSG(f.count <= s.total, "count <= s_texLodTotalIdEntryCount");
        for (uint32_t i = f.offset; i < f.offset + f.count && i < s.ids.Count(); ++i)
            s.ids[i] = FREED;
        s.total -= f.count;
    }
    for (const GrModelTexLodRecord& r : s.deferredAddReplace) {
        if (r.count) {
            ASSERTMSG(r.offset != INVALID_OFFSET, "deferredOffset != TEXTURE_LOD_INVALID_OFFSET");
            ASSERTMSG(r.offset + r.count <= s.deferredIds.Count(), "(deferredOffset + newCount) <= s_texLodDeferredIds.Count()");
            // An equal count overwrites the ids in place: no append, no hole, and the range does
            // not move.
            if (r.count == r.model->m_texLodCount) {
                for (uint32_t i = 0; i < r.count; ++i)
                    s.ids[r.model->m_texLodOffset + i] = s.deferredIds[r.offset + i];
                continue;
            }
            // Appended first, because SetCount below takes the last r.count entries as the model's
            // range.
            for (uint32_t i = 0; i < r.count; ++i)
                s.ids.Add(s.deferredIds[r.offset + i]);
        } else {
            ASSERTMSG(r.offset == INVALID_OFFSET, "deferredOffset == TEXTURE_LOD_INVALID_OFFSET");
        }
        if (r.count != r.model->m_texLodCount)
            SetCount(r.model, r.count);
    }
    // All three lists go together, since the records' offsets point into deferredIds.
    s.deferredFrees.SetCount(0);
    s.deferredAddReplace.SetCount(0);
    s.deferredIds.SetCount(0);
}

void UpdateChunk(uint32_t chunkIndex, const Coord3f& view) {
    GrModelTexLodState& s = State();
    ASSERTMSG(s.ids.Count() == s.distances.Count(), "s_texLodIds.Count() == distCount");
    GrModelChunk* chunk = IGrModelChunk(chunkIndex);
    uint32_t previousEnd = INVALID_OFFSET;
    for (uint32_t slot = 0; slot < GR_MODEL_CHUNK_COUNT; ++slot) {
        if (!IGrModelSlotUsed(chunk, slot) || !chunk->blobs[slot].data)
            continue;
        GrModel* model = IGrModelAt(chunk, slot);
        // Models without ids have nothing to write, and a dirty one keeps its old distances for
        // now.
        if (!model->m_texLodCount || ((chunk->dirty[slot / 32] >> (slot % 32)) & 1))
            continue;
        ASSERTMSG(model->m_texLodOffset + model->m_texLodCount <= s.distances.Count(),
                  "(texLodOffset + texLodCount) <= distCount");
        // Counts a break where the next model's range does not start at the previous one's end:
        // one ending at 3 and the next starting at 5 add one.
        if (previousEnd != INVALID_OFFSET && model->m_texLodOffset != previousEnd)
            ++s.fragmentation;
        previousEnd = model->m_texLodOffset + model->m_texLodCount;
        const float* b = GrModelGetLayout(model).modelBounds;
        const Coord3f toView = {b[0] - view.x, b[1] - view.y, b[2] - view.z}, extent = {b[4], b[5], b[6]};
        // Distance to the bound's centre less the length of its half extents: centre 10 away with
        // extents (3, 4, 0) gives 10 - 5 = 5. It turns negative when the view is close to or
        // inside the bound.
        const float distance = std::sqrt(MathDot(toView, toView)) - std::sqrt(MathDot(extent, extent));
        for (uint32_t i = 0; i < model->m_texLodCount; ++i)
            s.distances[model->m_texLodOffset + i] = distance;
    }
    // The bit array grows only as far as the highest chunk marked, hence the range test.
    if (chunkIndex / 32 < s.changedChunks.Count())
        s.changedChunks[chunkIndex / 32] &= ~(1u << (chunkIndex % 32));
}

// Packs the live ranges in chunk and slot order, the order in which UpdateChunk counts breaks.
// Flush must have run, as recorded frees hold offsets that this would make stale.
void Compact() {
    GrModelTexLodState& s = State();
    ASSERTMSG(!s.deferredAddReplace.Count(), "!s_texLodDeferredAddReplace.Count()");
    ASSERTMSG(!s.deferredFrees.Count(), "!s_texLodDeferredFrees.Count()");
    TArray<uint32_t> ids{64};
    TArray<float> distances{64};
    // With no live ids the walk is skipped and both arrays end up empty.
    for (uint32_t c = 0; s.total && c < IGrModelChunkCount(); ++c) {
        GrModelChunk* chunk = IGrModelChunk(c);
        for (uint32_t slot = 0; slot < GR_MODEL_CHUNK_COUNT; ++slot) {
            if (!IGrModelSlotUsed(chunk, slot) || !chunk->blobs[slot].data)
                continue;
            GrModel* model = IGrModelAt(chunk, slot);
            if (!model->m_texLodCount)
                continue;
            ASSERTMSG(model->m_texLodOffset + model->m_texLodCount <= s.ids.Count(),
                      "(texLodOffset + texLodCount) <= oldCount");
            const uint32_t at = ids.Count();
            for (uint32_t i = 0; i < model->m_texLodCount; ++i) {
                ids.Add(s.ids[model->m_texLodOffset + i]);
                distances.Add(s.distances[model->m_texLodOffset + i]);
            }
            // Changed only after the old offset has served for copying ids and distances.
            model->m_texLodOffset = at;
        }
    }
    s.ids = ids;
    s.distances = distances;
    s.framesFragmented = 0;
    s.fragmentation = 0;
}

void UpdateDistances(const Coord3f& view) {
    GrModelTexLodState& s = State();
    const uint32_t chunks = IGrModelChunkCount();
    if (!chunks)
        return;
    // Compacts from 41 breaks on, or for fewer once 31 updates have been counted with some
    // fragmentation.
    if (s.fragmentation > COMPACT_BREAKS || s.framesFragmented > COMPACT_FRAMES)
        Compact();
    else if (s.fragmentation)
        ++s.framesFragmented;
    // Chunks may have been released since the last update, leaving the cursor past the end.
    if (s.cursor > chunks - 1)
        s.cursor = chunks - 1;
    UpdateChunk(s.cursor, view);
    // UpdateChunk clears the bit, so the chunk just done at the cursor is not done again here.
    for (uint32_t c = 0; c < chunks; ++c) {
        if (c / 32 < s.changedChunks.Count() && ((s.changedChunks[c / 32] >> (c % 32)) & 1))
            UpdateChunk(c, view);
    }
    if (++s.cursor >= chunks) {
        s.cursor = 0;
        s.fragmentation = 0;
    }
}

}  // namespace

void GrModelSetTexLodOps(const GrModelTexLodOps& ops) { s_ops = ops; }

// Brings the model's ids in line with its current materials, directly or through a deferred
// record. Directly, an equal non-zero count rewrites the range in place, while another count
// appends the ids and lets SetCount claim them.
void IGrModelSetTextureLodRefs(GrModel* model) {
    GrModelTexLodState& s = State();
    const bool deferred = s_ops.busy();
    uint32_t ids[GR_MODEL_MAX_TEXTURE_LOD_REFS];
    const uint32_t n = Collect(model, ids);
    if (!deferred) {
        if (n && n == model->m_texLodCount) {
            for (uint32_t i = 0; i < n; ++i)
                s.ids[model->m_texLodOffset + i] = ids[i];
            return;
        }
        for (uint32_t i = 0; i < n; ++i)
            s.ids.Add(ids[i]);
        if (n != model->m_texLodCount)
            SetCount(model, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
        s.deferredIds.Add(ids[i]);
    const uint32_t offset = n ? s.deferredIds.Count() - n : INVALID_OFFSET;
    if (!n && !model->m_texLodCount)
        return;
    // A later change replaces the model's waiting record, so Flush applies just the newest; the
    // ids of the older one stay unused in deferredIds until Flush clears it.
    for (GrModelTexLodRecord& r : s.deferredAddReplace) {
        if (r.model == model) {
            r.count = n;
            r.offset = offset;
            return;
        }
    }
    s.deferredAddReplace.Add({model, n, offset});
}

void IGrModelReleaseTextureLodRefs(GrModel* model) {
    if (model->m_texLodCount) {
        if (s_ops.busy())
            State().deferredFrees.Add({model->m_texLodCount, model->m_texLodOffset});
        else
            FreeRange(model->m_texLodOffset, model->m_texLodCount);
        // Cleared even if the free is still waiting, so the model no longer refers to a range that
        // Flush will mark as freed.
        model->m_texLodCount = 0;
        model->m_texLodOffset = INVALID_OFFSET;
    }
    // Flush would otherwise follow the record's pointer to a model that may no longer exist.
    RemoveDeferredRecord(model);
}

void GrModelUpdateTextureLod(const Coord3f* viewPosition) {
    if (!s_ops.enabled() || s_ops.busy())
        return;
    s_ops.prepare();
    // Reclaiming comes first, so destroyed models' slots no longer count as used in the walks
    // below, and Flush comes before UpdateDistances, which may compact.
    IGrModelReclaimSlots();
    Flush();
    UpdateDistances(*viewPosition);
    GrModelTexLodState& s = State();
    ASSERTMSG(s.ids.Count() == s.distances.Count(), "s_texLodIds.Count() == s_texLodDistances.Count()");
    s_ops.submit(s.ids.Count(), s.ids.Data(), s.distances.Data());
}
