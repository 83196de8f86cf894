// The scratch-space cache: a queue of released buffers by size and an index
// of every buffer by address, under one lock.

#include "Services/Space/Space.h"

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/PriQ.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"

namespace {

constexpr unsigned INDEX_SLOTS = 256;

// The bookkeeping for one buffer, kept apart from it. A linked priority means released and a clear
// one means in use; the index holds the record in both states.
struct Space {
    void* buffer;
    size_t size;
    CPriority priority;  // keyed by size while released
    THashLink<Space> link;
    int category;
    uint8_t tag;

    void* GetKey() const { return buffer; }
};

// Puts the largest released buffer on top, so when the top one is too small no other would fit
// either.
struct LargestFirst {
    bool operator()(uint64_t a, uint64_t b) const { return a > b; }
};

constinit CCriticalSection s_lock;
constinit TPriQ<Space, LargestFirst> s_free(static_cast<int>(offsetof(Space, priority)));
constinit THash<Space, void*> s_index;

// The caller holds s_lock, as for DeleteSpace.
Space* NewSpace(size_t bytes, bool zero, int category, uint8_t tag) {
    Space* space = MemNew<Space>(MemCategoryGetServices());
    space->buffer = MemAlloc(tag, bytes, 0, zero, __FILE__, __LINE__, category);
    space->size = bytes;
    space->category = category;
    space->tag = tag;
    s_index.Add(space);
    return space;
}

void DeleteSpace(Space* space) {
    if (space->priority.IsLinked())
        s_free.Remove(space);
    s_index.Remove(space);
    MemFree(space->buffer, __FILE__, __LINE__);
    MemDelete(space);
}

void SpaceExit() {
    CCriticalSectionScope scope(s_lock);
    // DeleteSpace takes the record out of the index, so each pass sees a new head and the loop
    // ends when the index is empty.
    while (Space* space = s_index.Head()) {
        const bool spaceReleased = space->priority.IsLinked();
        ASSERT(spaceReleased);
        DeleteSpace(space);
    }
    s_free.Clear();
    s_index.Clear();
}

}  // namespace

void SpaceStartup() {
    CCriticalSectionScope scope(s_lock);
    // A slot count means the index is already set up; returning here also keeps the exit step from
    // being registered twice.
    if (s_index.SlotCount())
        return;
    s_index.Setup(INDEX_SLOTS, static_cast<int>(offsetof(Space, link)));
    StartupRegisterExit(SpaceExit);
}

void* SpaceAlloc(size_t bytes, bool zero, int category, uint8_t tag) {
    ASSERT(bytes > 0);
    if (category == MemCategoryGetUncategorized())
        category = MemCategoryGetServices();
    CCriticalSectionScope scope(s_lock);
    ASSERT(s_index.SlotCount());
    // With 4096 and 16384 bytes cached, a request for 1000 gets the 16384 buffer, and one for
    // 20000 grows that same buffer. Requests above the limit never touch the cache.
    if (s_free.Count() && bytes <= SPACE_CACHE_MAX) {
        Space* space = s_free.Pop();
        if (space->size < bytes) {
            // Too small: grown to exactly the request rather than kept beside a new one.
            s_index.Remove(space);
            if (!MemReallocInPlace(space->buffer, bytes)) {
                MemFree(space->buffer, __FILE__, __LINE__);
                space->buffer = MemAlloc(space->tag, bytes, 0, false, __FILE__, __LINE__, space->category);
            }
            space->size = bytes;
            s_index.Add(space);
        }
        // Only the requested bytes are cleared; the rest of a larger reused buffer keeps its old
        // contents.
        if (zero)
            MemClear(space->buffer, bytes);
        return space->buffer;
    }
    return NewSpace(bytes, zero, category, tag)->buffer;
}

void SpaceFree(void* buffer) {
    CCriticalSectionScope scope(s_lock);
    Space* space = s_index.Find(buffer);
    ASSERT(space);
    // A linked priority here means the buffer was already given back.
    ASSERT(!space->priority.IsLinked());
    // A buffer of exactly 65536 bytes is still kept. The key is the current size, so a buffer that
    // grew while handed out is queued by its new size.
    if (space->size <= SPACE_CACHE_MAX)
        s_free.Push(space, space->size);
    else
        DeleteSpace(space);
}

void SpaceTrim() {
    CCriticalSectionScope scope(s_lock);
    // Top leaves the record queued; DeleteSpace unlinks it, which moves the loop on.
    while (Space* space = s_free.Top())
        DeleteSpace(space);
}

SpaceCounts SpaceGetCounts() {
    CCriticalSectionScope scope(s_lock);
    // Both counts are read under one lock, so cached never exceeds spaces.
    return {s_index.Count(), s_free.Count()};
}
