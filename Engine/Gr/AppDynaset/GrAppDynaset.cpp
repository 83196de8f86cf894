/*
 * Keeps a dynaset's vertex and index arrays in a separate data record and moves them between the
 * application's writes and the device's read. Locking enters the dynaset's critical section, marks
 * the array as locked and resizes it if the count differs; the section stays held until the
 * matching unlock or trim leaves it. Output takes the same locks at the current counts, so it gets
 * the existing arrays, then copies or converts them out. The two arrays have separate locked flags
 * but share one critical section, so both may be locked at once on one thread, while a second lock
 * of the same array asserts.
 */
#include "Engine/Gr/AppDynaset/GrAppDynaset.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/AppDynaset/GrAppDynasetInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"


namespace {

GrAppDynaset* Check(GrAppDynaset* dynaset) {
    IGrIdCast(dynaset, DDI_ID_DYNASET);
    return dynaset;
}

uint32_t Stride(const GrAppDynasetData* data) { return GrFvfCalcStride(data->fvf); }

// Leaves indexCount alone; a caller that keeps the record sets the count itself.
void FreeIndices(GrAppDynasetData* data) {
    MEM_FREE(data->indices);
    data->indices = nullptr;
}

// Frees the block, not vertices, which may point some bytes into it.
void FreeVertices(GrAppDynasetData* data) {
    MEM_FREE(data->verticesBlock);
    data->verticesBlock = nullptr;
    data->vertices = nullptr;
}

// Heap blocks are 16-byte aligned; a wider alignment takes the slack.
void* AllocVertices(GrAppDynasetData* data, size_t bytes, void** block) {
    // With alignment 64 the slack is 48: a block at 0x1010 is rounded up to 0x1040, 48 bytes in,
    // and the array still fits. At 16 or less the block's own address already fits and nothing is
    // added.
    const size_t alignment = size_t{1} << data->alignShift;
    const size_t slack = alignment > 16 ? alignment - 16 : 0;
    *block = MEM_ALLOC(bytes + slack, MemCategoryGetDynamicGeo());
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*block) + alignment - 1) & ~(alignment - 1);
    return reinterpret_cast<void*>(at);
}

}  // namespace

GrAppDynaset::GrAppDynaset(uint32_t fvf, uint32_t transformSlot, uint32_t alignment)
    : GrDynaset(transformSlot, GR_DYNASET_APP), m_data(GrAppDynasetDataCreate(fvf, alignment)) {}

GrAppDynaset::GrAppDynaset(uint32_t fvf, uint32_t groupCount, const uint32_t* groupTransformCounts,
                           uint32_t transformCount, const uint32_t* transformSlots)
    : GrDynaset(groupCount, groupTransformCounts, transformCount, transformSlots, GR_DYNASET_APP),
      m_data(GrAppDynasetDataCreate(fvf, GR_APP_DYNASET_DEFAULT_ALIGNMENT)) {}

uint32_t GrAppDynaset::GetFvf() { return m_data->fvf; }

bool GrAppDynaset::LosesInformation(uint32_t destFvf) {
    // True just when the source has group indices and the destination format has none.
    return destFvf != m_data->fvf && (m_data->fvf & GR_FVF_GROUP) && !(destFvf & GR_FVF_GROUP);
}

uint32_t GrAppDynaset::GetIndexCount() { return m_data->indexCount; }
uint32_t GrAppDynaset::GetVertexCount() { return m_data->vertexCount; }

// Both arrays go first, because GrAppDynasetDataDestroy asserts that their pointers are null.
GrAppDynaset::~GrAppDynaset() {
    FreeIndices(m_data);
    FreeVertices(m_data);
    GrAppDynasetDataDestroy(m_data);
}

uint32_t GrAppDynaset::Output(const GrDynasetOutputArgs& args) {
    // The lock below would resize the array for any other count, so the caller has to ask for the
    // current one.
    ASSERTMSG(args.vertexCount == m_data->vertexCount, "vertexCount == m_data->vertexCount");
    void* source = GrAppDynasetLockVertices(this, args.vertexCount);
    const uint16_t* indices = nullptr;
    // An index count of 0 means the caller wants vertices alone; the index array is then neither
    // locked nor copied.
    if (args.indexCount) {
        ASSERTMSG(args.indexCount == m_data->indexCount, "indexCount == m_data->indexCount");
        indices = GrAppDynasetLockIndices(this, args.indexCount);
    }
    uint32_t transformed = 0;
    if (args.fvf == m_data->fvf) {
        std::memcpy(args.vertices, source, size_t{args.vertexCount} * Stride(m_data));
    } else {
        // Reached when the formats differ; the group map and matrices are passed along for the
        // conversion.
        GrFvfConvertEx(args.vertices, 0, args.fvf, source, m_data->fvf, args.vertexCount, args.groupMap,
                       args.groupMatrixCount, args.groupMatrices, false, 0);
        // Tells the caller that group indices were present in the source and are absent from the
        // output; a plain copy reports 0.
        transformed = (m_data->fvf & GR_FVF_GROUP) && !(args.fvf & GR_FVF_GROUP);
    }
    *args.transformed = transformed;
    // Undone by hand, since GrAppDynasetUnlockVertices would also store new bounds, and a read has
    // none to give. If indices were locked too, this leaves one level of the section held for
    // their copy.
    m_data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_VERTICES_LOCKED);
    Lock().Leave();
    if (indices) {
        std::memcpy(args.indices, indices, size_t{args.indexCount} * 2);
        m_data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_INDICES_LOCKED);
        Lock().Leave();
    }
    return transformed;
}

GrAppDynaset* GrAppDynasetCreate(uint32_t fvf, uint32_t transformSlot) {
    return GrAppDynasetCreateAligned(fvf, transformSlot, GR_APP_DYNASET_DEFAULT_ALIGNMENT);
}

GrAppDynaset* GrAppDynasetCreateAligned(uint32_t fvf, uint32_t transformSlot, uint32_t alignment) {
    auto* dynaset = MemNew<GrAppDynaset>(MemCategoryGetGrGeometry(), fvf, transformSlot, alignment);
    // The reference the caller receives and has to release.
    dynaset->AddRef();
    return dynaset;
}

GrAppDynaset* GrAppDynasetCreateEx(uint32_t fvf, uint32_t groupCount, const uint32_t* groupTransformCounts,
                                   uint32_t transformCount, const uint32_t* transformSlots, int memCategory) {
    auto* dynaset =
        MemNew<GrAppDynaset>(memCategory, fvf, groupCount, groupTransformCounts, transformCount, transformSlots);
    dynaset->AddRef();
    return dynaset;
}


// Returns with the critical section held. When the array grows, just the old entries are carried
// over and the writer has to fill the rest; a count of 0 returns null.
uint16_t* GrAppDynasetLockIndices(GrAppDynaset* dynaset, uint32_t count) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    dynaset->Lock().Enter();
    ASSERTMSG(!(data->flags & APP_DYNASET_FLAG_INDICES_LOCKED), "!(m_data->flags & APP_DYNASET_FLAG_INDICES_LOCKED)");
    data->flags |= APP_DYNASET_FLAG_INDICES_LOCKED;
    if (count == data->indexCount)
        return data->indices;
    // Widened before doubling: a count of 0x80000000 would wrap to 0 bytes in 32 bits.
    auto* fresh = count ? static_cast<uint16_t*>(MEM_ALLOC(size_t{count} * 2, MemCategoryGetDynamicGeo())) : nullptr;
    if (data->indices) {
        if (fresh)  // shrinking to nothing keeps nothing
            std::memcpy(fresh, data->indices, size_t{count < data->indexCount ? count : data->indexCount} * 2);
        FreeIndices(data);
    }
    data->indices = fresh;
    data->indexCount = count;
    return fresh;
}

void GrAppDynasetUnlockIndices(GrAppDynaset* dynaset) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    ASSERTMSG(data->flags & APP_DYNASET_FLAG_INDICES_LOCKED, "m_data->flags & APP_DYNASET_FLAG_INDICES_LOCKED");
    data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_INDICES_LOCKED);
    dynaset->Lock().Leave();
}

// Shrinks by locking again at the smaller count. After a lock of 100, keeping 60 enters the
// section a second time, moves the first 60 indices to a new array and leaves twice.
void GrAppDynasetTrimIndices(GrAppDynaset* dynaset, uint32_t keptCount) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    ASSERTMSG(data->flags & APP_DYNASET_FLAG_INDICES_LOCKED, "m_data->flags & APP_DYNASET_FLAG_INDICES_LOCKED");
    // Cleared before the nested lock, which asserts that the flag is not set.
    data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_INDICES_LOCKED);
    ASSERTMSG(keptCount <= data->indexCount, "trimCount <= m_data->indexCount");
    if (keptCount < data->indexCount) {
        GrAppDynasetLockIndices(dynaset, keptCount);
        GrAppDynasetUnlockIndices(dynaset);
    }
    dynaset->Lock().Leave();
}

// Works as the index lock does, with the entry size taken from the vertex format. A new count
// gives a new array, so pointers from earlier calls are dead after it.
void* GrAppDynasetLockVertices(GrAppDynaset* dynaset, uint32_t count) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    dynaset->Lock().Enter();
    ASSERTMSG(!(data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED), "!(m_data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED)");
    data->flags |= APP_DYNASET_FLAG_VERTICES_LOCKED;
    if (count == data->vertexCount)
        return data->vertices;
    const size_t stride = Stride(data);
    void* block = nullptr;
    // The old array is freed after the copy, so for a moment both exist.
    void* fresh = count ? AllocVertices(data, count * stride, &block) : nullptr;
    if (data->vertices) {
        if (fresh)  // shrinking to nothing keeps nothing
            std::memcpy(fresh, data->vertices, (count < data->vertexCount ? count : data->vertexCount) * stride);
        FreeVertices(data);
    }
    data->vertices = fresh;
    data->verticesBlock = block;
    data->vertexCount = count;
    return fresh;
}

void GrAppDynasetUnlockVertices(GrAppDynaset* dynaset, const float minimum[4], const float maximum[4]) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    ASSERTMSG(data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED, "m_data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED");
    data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_VERTICES_LOCKED);
    // Stored before the section is left, so a reader that waits on the lock finds the bounds that
    // belong to the new vertices.
    GrDynasetSetBoundsMinMax(dynaset, minimum, maximum, false);
    dynaset->Lock().Leave();
}

void GrAppDynasetTrimVertices(GrAppDynaset* dynaset, uint32_t keptCount, const float minimum[4],
                              const float maximum[4]) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    ASSERTMSG(data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED, "m_data->flags & APP_DYNASET_FLAG_VERTICES_LOCKED");
    data->flags &= static_cast<uint8_t>(~APP_DYNASET_FLAG_VERTICES_LOCKED);
    ASSERTMSG(keptCount <= data->vertexCount, "trimCount <= m_data->vertexCount");
    if (keptCount < data->vertexCount) {
        GrAppDynasetLockVertices(dynaset, keptCount);
        GrAppDynasetUnlockVertices(dynaset, minimum, maximum);
    } else {
        // Nothing to cut, so the array stays and the bounds are stored here; in the other branch
        // the nested unlock stores them.
        GrDynasetSetBoundsMinMax(dynaset, minimum, maximum, false);
    }
    dynaset->Lock().Leave();
}

// The sources must not point into the dynaset's own arrays: a lock with another count frees the
// old array before the copy reads from the source.
void GrAppDynasetSetData(GrAppDynaset* dynaset, uint32_t vertexCount, const float minimum[4], const float maximum[4],
                         const void* vertices, uint32_t indexCount, const uint16_t* indices) {
    GrAppDynasetData* data = Check(dynaset)->m_data;
    // Held across both arrays, so Output on another thread cannot pair new vertices with old
    // indices. The locks inside re-enter it.
    CCriticalSectionScope scope(dynaset->Lock());
    if (vertexCount) {
        void* dest = GrAppDynasetLockVertices(dynaset, vertexCount);
        std::memcpy(dest, vertices, size_t{vertexCount} * Stride(data));
        GrAppDynasetUnlockVertices(dynaset, minimum, maximum);
    } else {
        // Freed directly under the scope's lock; the bounds are still replaced.
        FreeVertices(data);
        data->vertexCount = 0;
        GrDynasetSetBoundsMinMax(dynaset, minimum, maximum, false);
    }
    if (indexCount) {
        uint16_t* dest = GrAppDynasetLockIndices(dynaset, indexCount);
        std::memcpy(dest, indices, size_t{indexCount} * 2);
        GrAppDynasetUnlockIndices(dynaset);
    } else {
        FreeIndices(data);
        data->indexCount = 0;
    }
}

void GrAppDynasetSetCallback(GrAppDynaset* dynaset, GrDynasetDrawCallback callback, uint32_t value) {
    if (dynaset)
        GrDynasetSetDrawCallback(dynaset, callback, value);
}

uint32_t GrAppDynasetGetIndexCount(GrAppDynaset* dynaset) { return Check(dynaset)->m_data->indexCount; }
uint32_t GrAppDynasetGetVertexCount(GrAppDynaset* dynaset) { return Check(dynaset)->m_data->vertexCount; }
// The peeks take no lock, and their pointers last until a lock or trim changes the count,
// GrAppDynasetSetData frees the array or the dynaset is destroyed.
const uint16_t* GrAppDynasetPeekIndices(GrAppDynaset* dynaset) { return Check(dynaset)->m_data->indices; }
const void* GrAppDynasetPeekVertices(GrAppDynaset* dynaset) { return Check(dynaset)->m_data->vertices; }
uint32_t GrAppDynasetGetRecordId(GrAppDynaset* dynaset) { return Check(dynaset)->m_data->id; }
