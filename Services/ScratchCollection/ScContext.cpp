/*
 * Keeps a table of container pools per thread, indexed by a process-wide type id, and lends
 * containers from it. ScContextAcquire answers null until the thread has a pool for the type; the
 * caller then builds one with a first container and hands both to ScCollectionAddAndRegister.
 * ScContextRelease finds the pool again by id, so it must run on the thread that acquired.
 * ScContextTick trims the pools at intervals, and destroying the context deletes them.
 */
#include "Services/ScratchCollection/ScContext.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/ScratchCollection/ScCollection.h"

using namespace ScratchCollection;

namespace {

constexpr unsigned POOLS_CHUNK = 64;

struct ScContext {
    TArray<CCollectionPool*> pools{POOLS_CHUNK};
    uint32_t tickMs = 0;
};

// Ids are shared by all threads, so a type has the same index in each table, and a table can have
// null gaps.
constinit std::atomic<uint32_t> s_nextTypeId{0};

void* CreateContext() { return MemNew<ScContext>(MemCategoryGetServices()); }

void DestroyContext(void* object) {
    auto* context = static_cast<ScContext*>(object);
    // Deleting through the base runs the typed destructor, which destroys the free containers and
    // reports any still lent.
    for (CCollectionPool* pool : context->pools)
        MemDelete(pool);
    MemDelete(context);
}

// A thread without a property context (or with one made without the
// scratch slot) keeps its pools here until it ends.
struct ScThreadFallback {
    ScContext* context = nullptr;
    ~ScThreadFallback() {
        if (context)
            DestroyContext(context);
    }
};
thread_local ScThreadFallback t_fallback;

// The property slot wins over the fallback and is looked up on each call, so a container must go
// back under the same context it was taken from.
ScContext* GetContext() {
    if (PropContext* property = PropContextGet()) {
        if (void* slot = property->slots[PROP_SLOT_SCRATCH])
            return static_cast<ScContext*>(slot);
    }
    if (!t_fallback.context)
        t_fallback.context = static_cast<ScContext*>(CreateContext());
    return t_fallback.context;
}

}  // namespace

namespace ScratchCollection {

void ReportPoolLeak(const char* poolName) {
    // "... [with T = X]" names the element type.
    char type[256] = "?";
    // "[with T = int; C = TSetBasic<int>]" ends as "int"; the 10 skips the marker. Without the
    // marker the type stays "?".
    if (const char* with = StrStr(poolName, "[with T = ")) {
        StrCopy(type, with + 10, sizeof type);
        if (char* end = StrRChr(type, ']'))
            *end = 0;
        // "; C = ..." names the container when it is not the plain array.
        if (const char* more = StrStr(type, "; C = "))
            type[more - type] = 0;
    }
    ErrorAssertFailedFormat(__FILE__, __LINE__,
                            "ScratchCollection Leak: ScratchCollection::TScratchTypedCollectionPool<%s>"
                            "::~TScratchTypedCollectionPool",
                            type);
}

CCollectionPool::CCollectionPool() : m_free(0), m_lent(0) {}

CCollectionPool::~CCollectionPool() {
    m_free.UnlinkAll();
    m_lent.UnlinkAll();
}

CPooledNode* CCollectionPool::Acquire() {
    CPooledNode* node = m_free.Head();
    if (!node)
        node = Create();
    ASSERT(node);
    // Nothing unlinks a reused node first: the insert in AddLent has to move it out of the free
    // list.
    AddLent(node);
    return node;
}

void CCollectionPool::AddLent(CPooledNode* node) {
    ASSERT(node);
    node->lent = true;
    m_lent.InsertTail(node);
}

void CCollectionPool::Release(CPooledNode* node) {
    ASSERTMSG(node && node->lent, "node->link.IsLinked()");
    if (!node || !node->lent)
        return;
    // Counted before Reset, which empties the container.
    const unsigned count = Count(node);
    if (count > node->maxUsed)
        node->maxUsed = count;
    Reset(node);
    node->lent = false;
    // The most recently given back container is lent next.
    m_free.InsertHead(node);
}

void CCollectionPool::Trim() {
    for (CPooledNode* node = m_free.Head(); node; node = m_free.Next(node)) {
        const unsigned capacity = Capacity(node);
        // With capacity 100, a maxUsed of 49 shrinks and 50 does not. Lent containers are not in
        // this list and keep their maxUsed.
        if (capacity > SC_TRIM_MIN_CAPACITY && node->maxUsed < capacity / 2) {
            Shrink(node);
            m_trimmedBytes += uint64_t{ElementSize()} * capacity;
        }
        node->maxUsed = 0;
    }
}

}  // namespace ScratchCollection

uint32_t ScCollectionNextTypeId() { return s_nextTypeId.fetch_add(1, std::memory_order_seq_cst); }

CCollectionPool* ScContextGetPool(uint32_t typeIndex) {
    ScContext* context = GetContext();
    return typeIndex < context->pools.Count() ? context->pools[typeIndex] : nullptr;
}

CPooledNode* ScContextAcquire(uint32_t typeIndex) {
    CCollectionPool* pool = ScContextGetPool(typeIndex);
    return pool ? pool->Acquire() : nullptr;
}

void ScContextRelease(uint32_t typeIndex, CPooledNode* node) {
    ScContext* context = GetContext();
    const unsigned m_count = context->pools.Count();
    ASSERT(typeIndex < m_count);
    if (typeIndex >= m_count)
        return;
    CCollectionPool* pool = context->pools[typeIndex];
    ASSERT(pool);
    if (pool)
        pool->Release(node);
}

void ScCollectionAddAndRegister(CCollectionPool* pool, uint32_t typeIndex, CPooledNode* node) {
    ASSERT(pool);
    ASSERT(node);
    ScContext* context = GetContext();
    TArray<CCollectionPool*>& m_pools = context->pools;
    // Id 7 in a table of 5 grows it to 8. The new slots must read null, which stands for "no pool
    // yet" in the lookup and the tick.
    if (m_pools.Count() <= typeIndex)
        m_pools.SetCount(typeIndex + 1);
    const uint32_t typeId = typeIndex;
    ASSERT(!m_pools[typeId]);
    pool->AddLent(node);
    m_pools[typeId] = pool;
}

void ScContextTick(uint32_t elapsedMs) {
    ScContext* context = GetContext();
    context->tickMs += elapsedMs;
    if (context->tickMs < SC_TRIM_INTERVAL_MS)
        return;
    // The overshoot is dropped: 29990 + 16 gives 30006, and counting restarts at 0, not 6.
    context->tickMs = 0;
    for (CCollectionPool* pool : context->pools) {
        if (pool)
            pool->Trim();
    }
}

void ScContextStartup() {
    PropRegisterCreator(PROP_SLOT_SCRATCH, CreateContext);
    PropRegisterDestroyer(PROP_SLOT_SCRATCH, DestroyContext);
}
