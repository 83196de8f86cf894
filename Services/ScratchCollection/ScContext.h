#pragma once
// Scratch collections: per-thread pools of temporary containers. Code that
// needs a working array for the length of a call takes a ready one, with its
// storage already grown, and gives it back instead of allocating. Each
// container type has a pool per thread; pools give up the storage of
// containers that grew large and stayed underused.
//
// Per thread and without locks: a container is given back on the thread that
// took it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"

constexpr unsigned PROP_SLOT_SCRATCH = 2;

namespace ScratchCollection {

// A pooled container's bookkeeping; the container follows it.
struct CPooledNode {
    TLink<CPooledNode> link;  // first: the pool's lists find it at offset 0
    uint32_t maxUsed;         // the largest count given back since the last trim
    bool lent;
};

// The base of every typed pool: its free and lent containers.
class CCollectionPool {
public:
    CCollectionPool();
    virtual ~CCollectionPool();
    CCollectionPool(const CCollectionPool&) = delete;
    CCollectionPool& operator=(const CCollectionPool&) = delete;

    virtual CPooledNode* Create() = 0;
    virtual void DestroyNode(CPooledNode* node) = 0;
    virtual unsigned ElementSize() const = 0;
    virtual void Shrink(CPooledNode* node) = 0;
    virtual void Reset(CPooledNode* node) = 0;
    virtual unsigned Capacity(const CPooledNode* node) const = 0;
    virtual unsigned Count(const CPooledNode* node) const = 0;

    // The most recently given back container, or a new one.
    CPooledNode* Acquire();
    void Release(CPooledNode* node);
    // Links a container made outside Acquire as lent.
    void AddLent(CPooledNode* node);
    // Gives up the storage of free containers above 8 elements that used less
    // than half of it since the last trim.
    void Trim();
    uint64_t GetTrimmedBytes() const { return m_trimmedBytes; }

protected:
    TList<CPooledNode> m_free;
    TList<CPooledNode> m_lent;
    uint64_t m_trimmedBytes = 0;
};

}  // namespace ScratchCollection

// Frame time between two trims of a thread's pools.
constexpr uint32_t SC_TRIM_INTERVAL_MS = 30000;
// Containers up to this capacity are never shrunk.
constexpr unsigned SC_TRIM_MIN_CAPACITY = 8;

// A new type index; each pooled container type takes one on first use.
uint32_t ScCollectionNextTypeId();
// A lent container of the calling thread's pool for the type, or null when
// the thread has no pool for it yet.
ScratchCollection::CPooledNode* ScContextAcquire(uint32_t typeIndex);
void ScContextRelease(uint32_t typeIndex, ScratchCollection::CPooledNode* node);
// Stores a thread's new pool for the type with its first container, lent.
void ScCollectionAddAndRegister(ScratchCollection::CCollectionPool* pool, uint32_t typeIndex,
                                ScratchCollection::CPooledNode* node);
// The thread's pool for the type, or null.
ScratchCollection::CCollectionPool* ScContextGetPool(uint32_t typeIndex);
// Called once per frame: every SC_TRIM_INTERVAL_MS of frame time, trims the
// calling thread's pools.
void ScContextTick(uint32_t elapsedMs);

// Registers the property slot of the scratch context.
void ScContextStartup();
