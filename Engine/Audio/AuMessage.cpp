// Pooled message nodes and their locked queues.

#include "Engine/Audio/AuMessage.h"

#include <cstring>

#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuThreads.h"

namespace {

// Carries messages from one thread to another in nodes that circulate between a shared pool and
// the queues. A push takes a node from the pool, fills it and appends it to a queue; a pop copies
// the contents out and gives the node back, and a clear also destroys the data objects still
// waiting. Ports forward their calls to a queue of their own, while the global queues are reached
// by index. Queue and pool state change under separate locks, so each thread may push or pop
// without further care.
constexpr unsigned STRIPED_LOCKS = 32;
constinit CCriticalSection s_stripes[STRIPED_LOCKS];
// Raised atomically because queues may be built on several threads. Consecutive queues get
// neighbouring stripes, so with 32 stripes the 33rd queue shares its lock with the first.
constinit unsigned s_nextQueueNumber = 0;

// The node pool: freed nodes keep their payload storage for reuse.
struct AuMessagePool {
    CCriticalSection lock;
    TList<AuMessage> free{static_cast<int>(offsetof(AuMessage, link))};
    unsigned inUse = 0;
    unsigned limit = AU_MESSAGE_POOL_LIMIT;
};

// The pool lives to the end of the process, past every static that may still
// return nodes to it while it is destroyed.
AuMessagePool& Pool() {
    static AuMessagePool* const s_pool = MemNew<AuMessagePool>(MemCategoryGetAudio());
    return *s_pool;
}

AuMessage* PoolTake() {
    AuMessagePool& pool = Pool();
    CCriticalSectionScope scope(pool.lock);
    // inUse counts the nodes handed out, not those resting in the free list. After the limit is
    // lowered below it, takes fail until enough nodes have come back.
    if (pool.inUse >= pool.limit)
        return nullptr;
    AuMessage* node = pool.free.Head();
    if (node)
        node->link.Unlink();
    else
        node = MemNew<AuMessage>(MemCategoryGetAudio());
    ++pool.inUse;
    return node;
}

// The node must already be out of its queue, because the free list uses the same link. Its data
// pointer is simply dropped, so the object must have been handed over or destroyed before.
void PoolGive(AuMessage* node) {
    AuMessagePool& pool = Pool();
    node->id = 0;
    node->data = nullptr;
    node->payload.SetCount(0);
    CCriticalSectionScope scope(pool.lock);
    pool.free.InsertTail(node);
    --pool.inUse;
}

}  // namespace

void AuMessageDataDestroy(AuMessageData* data) { MemDelete(data); }

void AuMessagePoolSetLimit(unsigned limit) {
    CCriticalSectionScope scope(Pool().lock);
    Pool().limit = limit;
}

unsigned AuMessagePoolInUse() {
    CCriticalSectionScope scope(Pool().lock);
    return Pool().inUse;
}

AuMessageQueue::AuMessageQueue(CCriticalSection* ownLock) : m_lock(ownLock) {
    if (!m_lock)
        m_lock = &s_stripes[AtomicIncrement(&s_nextQueueNumber) % STRIPED_LOCKS];
}

AuMessageQueue::~AuMessageQueue() { Clear(); }

// The pointer is swapped without holding either lock, so this belongs before other threads use the
// queue.
void AuMessageQueue::SetLock(CCriticalSection* lock) { m_lock = lock; }

bool AuMessageQueue::Push(uint32_t id, AuMessageData* data, const void* value8, const void* bytes, unsigned byteCount) {
    CCriticalSectionScope scope(*m_lock);
    AuMessage* node = PoolTake();
    // The data object has not been stored yet, so after a failed push it still belongs to the
    // caller.
    if (!node)
        return false;
    node->id = id;
    node->data = data;
    // value8 wins when both sources are given. With neither, the payload stays empty, as PoolGive
    // left it.
    if (value8) {
        node->payload.SetCount(8);
        std::memcpy(node->payload.Data(), value8, 8);
    } else if (bytes && byteCount) {
        node->payload.SetCount(byteCount);
        std::memcpy(node->payload.Data(), bytes, byteCount);
    }
    m_list.InsertTail(node);
    ++m_count;
    return true;
}

bool AuMessageQueue::Pop(uint32_t* id, AuMessageData** data, void* value8, TArray<uint8_t>* bytes) {
    CCriticalSectionScope scope(*m_lock);
    if (!m_count)
        return false;
    AuMessage* message = m_list.Head();
    ASSERT(message);
    if (id)
        *id = message->id;
    if (data)
        *data = message->data;
    if (value8) {
        if (message->payload.Count() >= 8)
            std::memcpy(value8, message->payload.Data(), 8);
        else
            std::memset(value8, 0, 8);
    }
    if (bytes)
        *bytes = message->payload;
    message->link.Unlink();
    --m_count;
    PoolGive(message);
    return true;
}

// Runs under the queue lock throughout, destructors of the data objects included.
void AuMessageQueue::Clear() {
    CCriticalSectionScope scope(*m_lock);
    while (AuMessage* message = m_list.Head()) {
        message->link.Unlink();
        AuMessageDataDestroy(message->data);
        PoolGive(message);
    }
    m_count = 0;
}

unsigned AuMessageQueue::Count() {
    CCriticalSectionScope scope(*m_lock);
    return m_count;
}

AuMessagePort* AuMessagePort::Create() { return MemNew<AuMessagePort>(MemCategoryGetAudio()); }

void AuMessagePort::Free(AuMessagePort* port) {
    if (!port)
        return;
    port->Clear();
    MemDelete(port);
}

void AuMessagePort::SetLock(CCriticalSection* lock) { m_queue.SetLock(lock); }
bool AuMessagePort::PushBytes(uint32_t id, const void* bytes, unsigned count) {
    return m_queue.Push(id, nullptr, nullptr, bytes, count);
}
bool AuMessagePort::PushValue(uint32_t id, uint64_t value) { return m_queue.Push(id, nullptr, &value); }
bool AuMessagePort::PushData(uint32_t id, AuMessageData* data, uint64_t value) {
    return m_queue.Push(id, data, &value);
}
bool AuMessagePort::PushId(uint32_t id) {
    const uint64_t zero = 0;
    return m_queue.Push(id, nullptr, &zero);
}
bool AuMessagePort::Pop(uint32_t* id, AuMessageData** data, void* value8, TArray<uint8_t>* bytes) {
    return m_queue.Pop(id, data, value8, bytes);
}
void AuMessagePort::Clear() { m_queue.Clear(); }
bool AuMessagePort::IsEmpty() { return m_queue.Count() == 0; }

namespace {

constexpr unsigned GLOBAL_QUEUES = 4;

AuMessageQueue* GlobalQueues() {
    // Built at the first call, so code that runs during static initialisation can already use the
    // queues.
    static AuMessageQueue s_queues[GLOBAL_QUEUES];
    return s_queues;
}

constinit CCriticalSection s_globalLock;

}  // namespace

AuMessageQueue& AuMessageGlobalQueue(unsigned index) {
    ASSERT(index < GLOBAL_QUEUES);
    return GlobalQueues()[index];
}

bool AuMessagePopToVara(uint32_t* id, AuMessageData** data, uint64_t* parameter) {
    AU_ASSERT_VARA_THREAD();
    return GlobalQueues()[0].Pop(id, data, parameter);
}

bool AuMessagePopToVara2(uint32_t* id, AuMessageData** data, uint64_t* parameter) {
    AU_ASSERT_VARA_THREAD();
    return GlobalQueues()[1].Pop(id, data, parameter);
}

void AuMessageQueuesShutdown() {
    // Guards the sweep as a whole; each Clear still takes its own queue's lock.
    CCriticalSectionScope scope(s_globalLock);
    for (unsigned i = 0; i < GLOBAL_QUEUES; ++i)
        GlobalQueues()[i].Clear();
}
