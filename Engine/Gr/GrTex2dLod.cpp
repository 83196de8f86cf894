// Texture streaming by distance: which streamed textures hold their
// full-resolution top level, decided once per frame from the distances the
// renderer reports.

#include <atomic>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Collections/BitArray.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Ddi.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTex2dInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Services/JobManager/JobManager.h"

namespace {

constexpr uint32_t LOD_ENTRIES = 2048;
constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

// State for a fixed table of entries, where a texture's m_lodId is its index into the bit sets and
// arrays. Every used entry counts as either high or low, so usedCount equals highCount plus
// lowCount, and highBytes is the sum of costs over high entries. Code that flips a high bit must
// update both counts and highBytes with it.
struct LodManager {
    TBitArray used, reloading, reported, small, high;
    TArray<float> distances;
    TArray<uint32_t> costs;
    TArray<CIGrTexture2dData*> textures;
    TArray<uint32_t> deferredFrees{64};
    uint32_t usedCount = 0, highCount = 0, lowCount = 0;
    uint32_t capacity = LOD_ENTRIES;
    uint64_t highBytes = 0;
    bool dropAll = false;
    bool resolving = false;
    JmGroup* resolveGroup = nullptr;
    JmJob* resolveJob = nullptr;
};

// Input of one resolve pass. The ids and distances are the caller's own arrays, not copies, so
// they must stay valid until done becomes 1.
struct ResolveArgs {
    LodManager* manager;
    uint32_t count;
    const int32_t* ids;
    const float* distances;
    std::atomic<uint32_t> done{0};
};

LodManager* s_lod = nullptr;
uint32_t s_minSizes[GR_FORMATS];
bool s_texLodFirstInit = false;
bool s_distanceStreaming = true;
float s_baseDistance = 540.0f;

// Returns an entry to the pool and takes it out of the totals. Its high bit is read before being
// cleared, because it decides which count shrinks and whether the cost leaves highBytes.
void FreeEntry(LodManager* m, uint32_t id) {
    if (m->high.Test(id)) {
        m->highBytes -= m->costs[id];
        --m->highCount;
    } else {
        --m->lowCount;
    }
    m->used.Clear(id);
    m->reloading.Clear(id);
    m->reported.Clear(id);
    m->high.Clear(id);
    m->small.Clear(id);
    m->distances[id] = INFINITE_DISTANCE;
    m->costs[id] = 0;
    --m->usedCount;
}

int32_t AllocEntry(CIGrTexture2dData* texture) {
    LodManager* m = s_lod;
    if (!m || m->usedCount >= m->capacity)
        return TEXTURE_INVALID_LOD_ID;
    // First-fit search. The usedCount check above guarantees a clear bit below capacity, so the
    // loop ends inside the table.
    uint32_t id = 0;
    while (m->used.Test(id))
        ++id;
    ASSERTMSG(id < m->capacity, "id < m_entryCapacity");
    m->used.Set(id);
    ++m->usedCount;
    ++m->lowCount;
    m->textures[id] = texture;
    // Infinity keeps a new entry beyond any near distance, so until a distance is reported only
    // the small rule or disabled distance streaming can raise it.
    m->distances[id] = INFINITE_DISTANCE;
    m->costs[id] = 0;
    m->reported.Clear(id);
    m->high.Clear(id);
    texture->m_lodId = static_cast<int32_t>(id);
    return texture->m_lodId;
}

// Reduces the reported pairs to the nearest distance per entry. The reported bit marks the first
// hit of this pass, which overwrites the old distance; later hits only lower it. With ids 3, 5, 3
// and distances 700, 90, 400, entry 3 ends at 400 and entry 5 at 90. Entries without a report keep
// their earlier distance.
void Resolve(ResolveArgs* args) {
    LodManager* m = args->manager;
    m->reported.ClearAll();
    for (uint32_t i = 0; i < args->count; ++i) {
        const int32_t id = args->ids[i];
        if (id == TEXTURE_INVALID_LOD_ID)
            continue;
        ASSERTMSG(static_cast<uint32_t>(id) < m->capacity, "id < m_entryCapacity");
        if (!m->reported.Test(static_cast<uint32_t>(id))) {
            m->reported.Set(static_cast<uint32_t>(id));
            m->distances[static_cast<uint32_t>(id)] = args->distances[i];
        } else if (args->distances[i] < m->distances[static_cast<uint32_t>(id)]) {
            m->distances[static_cast<uint32_t>(id)] = args->distances[i];
        }
    }
    // The release store pairs with the acquire loads of done, so a thread that sees 1 also sees
    // the distances written above.
    args->done.store(1, std::memory_order_release);
}

void ResolveJob(JmJob* job) { Resolve(*job->Data<ResolveArgs*>()); }

ResolveArgs s_resolveArgs;

// Closes a resolve pass; true means none is pending any more. Without force it gives up while the
// job is still running, with force it waits for the job group.
bool ResolveFinish(bool force) {
    LodManager* m = s_lod;
    if (!m || !m->resolving)
        return true;
    if (!force && !s_resolveArgs.done.load(std::memory_order_acquire))
        return false;
    // The group is null when the pass ran inline, so there is nothing to wait for or free.
    if (m->resolveGroup) {
        JmGroupWaitAndFree(m->resolveGroup);
        JmJobFree(m->resolveJob);
    }
    m->resolveGroup = nullptr;
    m->resolveJob = nullptr;
    m->resolving = false;
    // Entries released during the pass can go back to the pool now that the job no longer writes
    // to them.
    for (uint32_t id : m->deferredFrees)
        FreeEntry(m, id);
    m->deferredFrees.Clear();
    return true;
}

void RequestHigh(uint32_t id, CIGrTexture2dData* texture) {
    LodManager* m = s_lod;
    ASSERTMSG(texture->m_fileLowRes, "lowResFile");
    // A placeholder device texture is left alone and the entry stays low, so a later update can
    // ask again.
    if (texture->m_deviceTexture && DdiTextureIsPlaceholder(texture->m_deviceTexture))
        return;
    if (texture->m_format < GR_FORMATS) {
        // The dims are still those of the low file, and the high level is twice that on each side:
        // a 256x256 texture is charged for level 0 at 512x512. The result is clamped because costs
        // are stored in 32 bits.
        const uint64_t cost = ImgCalcFormatLevelSize(
            texture->m_format, {texture->m_dataDims.x * 2, texture->m_dataDims.y * 2}, 0);
        m->costs[id] = static_cast<uint32_t>(cost > 0xFFFFFFFFu ? 0xFFFFFFFFu : cost);
        m->highBytes += m->costs[id];
    }
    GrTexFileRequestHighRes(texture);
    m->high.Set(id);
    ++m->highCount;
    --m->lowCount;
}

void DropHigh(uint32_t id) {
    LodManager* m = s_lod;
    // Fails while the high file is busy. The entry then stays high with its cost, so the totals
    // still match what the texture holds.
    if (!m->textures[id]->DropHighRes())
        return;
    m->highBytes -= m->costs[id];
    m->costs[id] = 0;
    m->high.Clear(id);
    --m->highCount;
    ++m->lowCount;
}

// Small textures stay at full resolution; false when the texture is not small.
bool ApplySmallRule(CIGrTexture2dData* texture, int32_t entry, uint32_t format, Coord2u dims, bool clear) {
    ASSERTMSG(format < GR_FORMATS, "format < GR_FORMATS");
    if (entry == TEXTURE_INVALID_LOD_ID)
        entry = AllocEntry(texture);
    if (entry == TEXTURE_INVALID_LOD_ID)
        return false;
    LodManager* m = s_lod;
    const uint32_t id = static_cast<uint32_t>(entry);
    // The limits are compared with the low file's dims, and both sides must fit: with a limit of
    // 64, 64x64 is small and 128x64 is not. A texture waiting for a reload never counts as small
    // here.
    if (texture->IsReloadPending() || s_minSizes[format] < dims.x || s_minSizes[format] < dims.y) {
        if (clear)
            m->small.Clear(id);
        return false;
    }
    m->small.Set(id);
    if (!m->high.Test(id))
        RequestHigh(id, texture);
    return true;
}

// Uses the dims decoded from the low file, since m_dataDims may already hold the doubled size of a
// high texture.
void ReapplySmallRule(CIGrTexture2dData* texture, CGrTexFile* low) {
    const uint32_t format = GrTexFileDecodedFormat(low);
    if (format < GR_FORMATS)
        ApplySmallRule(texture, texture->m_lodId, format, GrTexFileDecodedDims(low), true);
}

}  // namespace

// Fills in the defaults only once, so a later call cannot overwrite limits set through
// GrTex2dSetLodParams, which calls this first.
void GrTexLodInitMinSizes() {
    if (s_texLodFirstInit)
        return;
    for (uint32_t& size : s_minSizes)
        size = 64;
    s_texLodFirstInit = true;
}

void GrTexLodStartup() {
    ASSERT(!s_lod);
    s_lod = MemNew<LodManager>(MemCategoryGetGrTexture());
    LodManager* m = s_lod;
    m->distances.SetCount(m->capacity);
    m->costs.SetCount(m->capacity);
    m->textures.SetCount(m->capacity);
    for (uint32_t i = 0; i < m->capacity; ++i) {
        m->distances[i] = INFINITE_DISTANCE;
        m->costs[i] = 0;
        m->textures[i] = nullptr;
    }
    // The switch and the base distance return to their defaults at each startup, so values set
    // earlier do not survive it; the size limits do.
    s_distanceStreaming = true;
    s_baseDistance = 540.0f;
}

void GrTexLodShutdown() {
    if (!s_lod)
        return;
    // The job writes into the manager's arrays, so it must have finished before they are deleted.
    ResolveFinish(true);
    for (uint32_t id = 0; id < s_lod->capacity; ++id) {
        // Surviving textures lose their id, so their own later release returns early instead of
        // indexing a table that is gone.
        if (s_lod->used.Test(id) && s_lod->textures[id])
            s_lod->textures[id]->m_lodId = TEXTURE_INVALID_LOD_ID;
    }
    MemDelete(s_lod);
    s_lod = nullptr;
}

void GrTexLodRelease(CIGrTexture2dData* texture) {
    if (texture->m_lodId == TEXTURE_INVALID_LOD_ID || !s_lod)
        return;
    LodManager* m = s_lod;
    const uint32_t id = static_cast<uint32_t>(texture->m_lodId);
    ASSERTMSG(id < m->capacity, "id < m_entryCapacity");
    ASSERTMSG(m->textures[id] == texture, "m_textureLodEntryTexture[id] == data");
    // A running job may still write to this id. Freeing it now would let AllocEntry hand it to
    // another texture, which would then receive the old one's distance.
    if (m->resolving)
        m->deferredFrees.Add(id);
    else
        FreeEntry(m, id);
    texture->m_lodId = TEXTURE_INVALID_LOD_ID;
    m->textures[id] = nullptr;
}

void GrTexLodNoteSetData(CIGrTexture2dData* texture) {
    if (!s_lod || texture->m_format >= GR_FORMATS)
        return;
    ApplySmallRule(texture, texture->m_lodId, texture->m_format, texture->m_dataDims, false);
}

void GrTexLodClearReloading(CIGrTexture2dData* texture) {
    if (s_lod && texture->m_lodId != TEXTURE_INVALID_LOD_ID)
        s_lod->reloading.Clear(static_cast<uint32_t>(texture->m_lodId));
}

// Bars the entry from new high requests in the per-frame walks until GrTexLodClearReloading, and
// books a high entry back as low. Only the accounting changes here, not the files or the device
// texture.
void GrTexLodMarkReloading(CIGrTexture2dData* texture) {
    if (!s_lod || texture->m_lodId == TEXTURE_INVALID_LOD_ID)
        return;
    const uint32_t id = static_cast<uint32_t>(texture->m_lodId);
    s_lod->reloading.Set(id);
    if (s_lod->high.Test(id)) {
        s_lod->highBytes -= s_lod->costs[id];
        s_lod->costs[id] = 0;
        s_lod->high.Clear(id);
        --s_lod->highCount;
        ++s_lod->lowCount;
    }
}

// Takes back the accounting of RequestHigh when the up-resolution fails. An entry that is not high
// is left as it is, so a repeated call cannot subtract twice.
void GrTexLodUndoHigh(CIGrTexture2dData* texture) {
    if (!s_lod || texture->m_lodId == TEXTURE_INVALID_LOD_ID)
        return;
    const uint32_t id = static_cast<uint32_t>(texture->m_lodId);
    if (!s_lod->high.Test(id))
        return;
    s_lod->highBytes -= s_lod->costs[id];
    s_lod->costs[id] = 0;
    s_lod->high.Clear(id);
    --s_lod->highCount;
    ++s_lod->lowCount;
}

bool CIGrTexture2dData::DropHighRes() {
    ASSERTMSG(m_fileHighRes, "m_fileHighRes");
    if (!GrTexFileIsIdle(m_fileHighRes))
        return false;
    GrTexFileDelete(m_fileHighRes);
    m_fileHighRes = nullptr;
    // State 4 is set by UpResolution once the high level is in place, so only then is there a
    // level to remove. The dims are halved, say 512 to 256, only if the device call succeeds.
    if (m_deviceTexture && m_lodState == 4) {
        const Coord2u half{m_dataDims.x / 2, m_dataDims.y / 2};
        if (DdiTextureDownres(m_deviceTexture, half.x, half.y))
            m_dataDims = half;
    }
    m_lodState = 2;
    return true;
}

// Moves a texture from its low dims to those of the high file. On true the bits have been freed
// here; on false they are still the caller's to free.
bool CIGrTexture2dData::UpResolution(ImgBits bits, bool transfer) {
    ASSERTMSG(bits, "bits");
    ASSERTMSG(transfer, "transferOwnership");
    ASSERTMSG((m_flags & GR_TEXTURE_INT_NO_LOD) || m_lodId != TEXTURE_INVALID_LOD_ID,
              "(m_flags & GR_TEXTURE_INT_NO_LOD) || (m_lodId != TEXTURE_INVALID_LOD_ID)");
    CGrTexFile* low = m_fileLowRes;
    const Coord2u lowDims = GrTexFileDecodedDims(low);
    // m_dataDims now holds the high file's dims (SetData stored them).
    const Coord2u highDims = m_dataDims;
    // The high file is no larger than the low one, so the device texture already has this
    // resolution and the bits are not needed.
    if (lowDims.x == highDims.x && lowDims.y == highDims.y) {
        m_lodState = 4;
        GrImageFree(bits);
        return true;
    }
    // Goes back to describing the low file before anything can fail, so each false return leaves
    // dims and format matching the low data.
    m_dataDims = lowDims;
    m_format = GrTexFileDecodedFormat(low);
    if (m_deviceTexture)
        m_levels = DdiTextureGetLevels(m_deviceTexture);
    if (!m_deviceTexture || !GrTexFileIsIdle(low))
        return false;
    // Queued operations carry destination rectangles made for the old size, so they go before the
    // texture grows.
    GrTexOpsDiscard(this);
    bool ok = true;
    if (!DdiTextureIsPlaceholder(m_deviceTexture))
        ok = DdiTextureUpres(m_deviceTexture, m_format, bits[0], highDims.x, highDims.y);
    if (!ok) {
        // Textures flagged as outside level-of-detail have no entry to correct and keep their
        // state.
        if (!(m_flags & GR_TEXTURE_INT_NO_LOD)) {
            m_lodState = 2;
            GrTexLodUndoHigh(this);
            GrTexFileSetUpResFailed(m_fileHighRes);
        }
        return false;
    }
    m_dataDims = highDims;
    m_levels = DdiTextureGetLevels(m_deviceTexture);
    if (!(m_flags & GR_TEXTURE_INT_NO_LOD))
        m_lodState = 4;
    GrImageFree(bits);
    return true;
}

// Gives out ids on demand: a 2D texture loaded from disk gets an entry at its first query. The
// invalid id also comes back when the table is full, and Resolve skips it.
int32_t GrTex2dGetLodId(GrTexture* texture) {
    if (IGrTextureGetType(texture) != DDI_TEXTURE_2D)
        return TEXTURE_INVALID_LOD_ID;
    CIGrTexture2dData* data = GrTex2dData(texture);
    if (data->m_lodId != TEXTURE_INVALID_LOD_ID)
        return data->m_lodId;
    if ((data->GetFlags() & GR_TEXTURE_INT_NO_LOD) || !data->IsLoadedFromDisk())
        return TEXTURE_INVALID_LOD_ID;
    return AllocEntry(data);
}

// Starts one resolve pass, which GrTex2dUpdateLod later closes. The arguments sit in a single
// static record, so a second call before that close is not allowed.
void GrTex2dSetLodDistances(uint32_t count, const int32_t* ids, const float* distances) {
    if (!count)
        return;
    ASSERTMSG(ids, "ids");
    ASSERTMSG(distances, "distances");
    LodManager* m = s_lod;
    ASSERTMSG(m, "s_texLodManager");
    ASSERTMSG(!m->resolving, "!m_distResolveGroup");
    if (!s_distanceStreaming)
        return;
    s_resolveArgs.manager = m;
    s_resolveArgs.count = count;
    s_resolveArgs.ids = ids;
    s_resolveArgs.distances = distances;
    s_resolveArgs.done.store(0, std::memory_order_relaxed);
    m->resolving = true;
    // Without workers the distances are reduced here and now.
    if (!JmGetThreadCount()) {
        Resolve(&s_resolveArgs);
        return;
    }
    m->resolveGroup = JmGroupCreate();
    m->resolveJob = JmJobAlloc();
    JmJobReset(m->resolveJob, &ResolveJob, 0);
    *m->resolveJob->Data<ResolveArgs*>() = &s_resolveArgs;
    JmGroupAddJob(m->resolveGroup, m->resolveJob);
}

// Turns false as soon as the job has published its result, even though the pass stays open until
// ResolveFinish.
bool GrTex2dIsLodResolving() {
    return s_lod && s_lod->resolving && !s_resolveArgs.done.load(std::memory_order_acquire);
}

void GrTex2dUpdateLod() {
    ASSERTMSG(GrDeviceGetAccess() == GR_ACCESS_PREPARE, "GrDeviceGetAccess() == GR_ACCESS_PREPARE");
    LodManager* m = s_lod;
    if (!m || !GrTex2dIsStreamingAllowed())
        return;
    // Distances and deferred frees must be settled first, as the walks below read both.
    ResolveFinish(true);
    if (m->dropAll) {
        // Each search resumes at id + 1, so DropHigh may clear the current bit during the walk.
        for (int id = m->high.FindNextSet(0); id >= 0; id = m->high.FindNextSet(static_cast<unsigned>(id) + 1))
            DropHigh(static_cast<uint32_t>(id));
        m->dropAll = false;
        return;
    }
    if (!s_distanceStreaming) {
        for (int id = m->used.FindNextSet(0); id >= 0; id = m->used.FindNextSet(static_cast<unsigned>(id) + 1)) {
            const uint32_t u = static_cast<uint32_t>(id);
            if (!m->reloading.Test(u) && !m->high.Test(u))
                RequestHigh(u, m->textures[u]);
        }
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GrDeviceGetMetric(GR_METRIC_WIDTH, &width, false);
    GrDeviceGetMetric(GR_METRIC_HEIGHT, &height, false);
    // Scales the distances with the pixel count, held between 0.5 and 4. At 1920x1080 the factor
    // is about 1.167, so with base 540 and quality 0 the near distance is about 630 and the far
    // one 756; each quality step doubles both.
    float f = static_cast<float>(width) * static_cast<float>(height) * 5.6266765e-7f;
    f = f < 0.5f ? 0.5f : (f > 4.0f ? 4.0f : f);
    const float nearDistance = s_baseDistance * static_cast<float>(1u << GrTex2dGetQuality()) * f;
    const float farDistance = nearDistance * 1.2f;
    for (int id = m->used.FindNextSet(0); id >= 0; id = m->used.FindNextSet(static_cast<unsigned>(id) + 1)) {
        const uint32_t u = static_cast<uint32_t>(id);
        CIGrTexture2dData* texture = m->textures[u];
        if (m->reloading.Test(u) || !texture || texture->IsReloadPending())
            continue;
        const float distance = m->distances[u];
        // Between the near and far distances an entry keeps its current state, so a texture
        // hovering around one threshold is not loaded and dropped over and over.
        if (distance <= nearDistance || m->small.Test(u)) {
            if (!m->high.Test(u))
                RequestHigh(u, texture);
        } else if (m->high.Test(u) && distance > farDistance) {
            DropHigh(u);
        }
    }
}

void GrTex2dSetLodParams(bool distanceStreaming, uint32_t count, float baseDistance, const uint32_t* formats,
                         const uint32_t* minSizes) {
    ASSERTMSG(count <= GR_FORMATS, "minSizeCount <= GR_FORMATS");
    GrTexLodInitMinSizes();
    // Switching streaming off ignores the other arguments; the next updates then request the high
    // level for every entry that is not reloading.
    if (!distanceStreaming) {
        s_distanceStreaming = false;
        return;
    }
    s_distanceStreaming = true;
    if (baseDistance > 0)
        s_baseDistance = baseDistance;
    bool changed = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = minSizes[i];
        ASSERTMSG(size && !(size & (size - 1)), "MathIsPow2(minSize)");
        ASSERTMSG(formats[i] < GR_FORMATS, "format < GR_FORMATS");
        // Sizes arrive for the full texture but are compared with low dims, half as large, so 128
        // is stored as 64.
        changed |= s_minSizes[formats[i]] != size / 2;
        s_minSizes[formats[i]] = size / 2;
    }
    // Textures already loaded were judged by the old limits, so they are checked again, but only
    // if a limit really changed.
    if (changed && GrTexFileManagerExists())
        GrTexFileForEachLowFile(&ReapplySmallRule);
}

bool GrTex2dIsDistanceStreaming() { return s_distanceStreaming; }

GrTex2dLodStats GrTex2dGetLodStats() {
    if (!s_lod)
        return {};
    return {s_lod->usedCount, s_lod->highCount, s_lod->lowCount, s_lod->highBytes};
}

// Only sets a flag; the drop itself happens in the next GrTex2dUpdateLod that gets past its
// streaming check, in the prepare phase.
void GrTex2dRequestDropAll() {
    if (s_lod)
        s_lod->dropAll = true;
}
