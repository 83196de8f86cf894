#pragma once
// App dynasets: dynamic geometry whose vertices and 16-bit indices the
// application writes on the CPU. A writer locks an array at the count it
// wants (the same count keeps the array and its content, another count
// reallocates keeping the common prefix), fills it and unlocks it with new
// model-space bounds; the device reads both arrays through the dynaset's
// output under the same lock, so it waits for a writer to finish. Locks
// are the dynaset's re-entrant critical section: a lock and its unlock (or
// trim) pair on one thread.

#include <cstdint>

#include "Engine/Gr/GrDyn.h"

struct GrAppDynasetData;

class GrAppDynaset final : public GrDynaset {
public:
    uint32_t GetFvf() override;
    // Group indices would be dropped.
    bool LosesInformation(uint32_t destFvf) override;
    // The device's read: copies (or converts to the device's format) under
    // the dynaset's lock.
    uint32_t Output(const GrDynasetOutputArgs& args) override;
    uint32_t GetIndexCount() override;
    uint32_t GetVertexCount() override;

    GrAppDynasetData* m_data;

private:
    friend struct ::MemAccess;
    GrAppDynaset(uint32_t fvf, uint32_t transformSlot, uint32_t alignment);
    GrAppDynaset(uint32_t fvf, uint32_t groupCount, const uint32_t* groupTransformCounts, uint32_t transformCount,
                 const uint32_t* transformSlots);
    ~GrAppDynaset() override;
};

// Alignment of the vertex array by default, in bytes.
constexpr uint32_t GR_APP_DYNASET_DEFAULT_ALIGNMENT = 16;

GrAppDynaset* GrAppDynasetCreate(uint32_t fvf, uint32_t transformSlot);
// alignment: a power of two.
GrAppDynaset* GrAppDynasetCreateAligned(uint32_t fvf, uint32_t transformSlot, uint32_t alignment);
// Groups and transforms as GrDynaset's second constructor takes them; the
// object is charged to memCategory.
GrAppDynaset* GrAppDynasetCreateEx(uint32_t fvf, uint32_t groupCount, const uint32_t* groupTransformCounts,
                                   uint32_t transformCount, const uint32_t* transformSlots, int memCategory);

// Writable arrays holding exactly count entries; asserts the array is not
// locked already.
uint16_t* GrAppDynasetLockIndices(GrAppDynaset* dynaset, uint32_t count);
void GrAppDynasetUnlockIndices(GrAppDynaset* dynaset);
// Ends an index lock keeping the first keptCount indices (at most the count).
void GrAppDynasetTrimIndices(GrAppDynaset* dynaset, uint32_t keptCount);
void* GrAppDynasetLockVertices(GrAppDynaset* dynaset, uint32_t count);
// Ends a vertex lock and stores the model-space bounds.
void GrAppDynasetUnlockVertices(GrAppDynaset* dynaset, const float minimum[4], const float maximum[4]);
void GrAppDynasetTrimVertices(GrAppDynaset* dynaset, uint32_t keptCount, const float minimum[4],
                              const float maximum[4]);
// Replaces both arrays by copies (a count of 0 frees the array).
void GrAppDynasetSetData(GrAppDynaset* dynaset, uint32_t vertexCount, const float minimum[4], const float maximum[4],
                         const void* vertices, uint32_t indexCount, const uint16_t* indices);
// A null dynaset is ignored; a null callback installs the one that does nothing.
void GrAppDynasetSetCallback(GrAppDynaset* dynaset, GrDynasetDrawCallback callback, uint32_t value);

// Read-only views for tests and tools.
uint32_t GrAppDynasetGetIndexCount(GrAppDynaset* dynaset);
uint32_t GrAppDynasetGetVertexCount(GrAppDynaset* dynaset);
const uint16_t* GrAppDynasetPeekIndices(GrAppDynaset* dynaset);
const void* GrAppDynasetPeekVertices(GrAppDynaset* dynaset);
// The data record's id (dense, reused last released first).
uint32_t GrAppDynasetGetRecordId(GrAppDynaset* dynaset);
