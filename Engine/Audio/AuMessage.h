#pragma once
// The message layer between the game thread and the audio thread: pooled
// nodes {id, data object, payload bytes} in locked FIFO queues.
//
// A queue owns the data object of a queued node; whoever pops it destroys it.
// Nodes come from one process-wide pool behind its own lock; an exhausted pool
// makes a push fail and queue nothing. A queue takes one of 32 striped locks
// unless its owner supplies one; the pool lock is always taken inside the
// queue lock, never the other way round.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"

// The data object a message carries; destroyed through its virtual destructor.
class AuMessageData {
public:
    virtual ~AuMessageData() = default;
    virtual void* Payload() = 0;
};

// A data object holding one payload record.
template <class T>
class TAuMessageData final : public AuMessageData {
public:
    TAuMessageData() = default;
    explicit TAuMessageData(const T& value) : m_value(value) {}
    void* Payload() override { return &m_value; }
    T& Value() { return m_value; }

private:
    T m_value{};
};

// Creates a data object in the audio memory category.
template <class T>
TAuMessageData<T>* AuMessageDataCreate(const T& value) {
    return MemNew<TAuMessageData<T>>(MemCategoryGetAudio(), value);
}
void AuMessageDataDestroy(AuMessageData* data);

struct AuMessage {
    uint32_t id = 0;
    AuMessageData* data = nullptr;
    TArray<uint8_t> payload{32};
    TLink<AuMessage> link;
};

// Nodes the pool may hand out at once (tests lower it to exhaust the pool).
constexpr unsigned AU_MESSAGE_POOL_LIMIT = 65536;
void AuMessagePoolSetLimit(unsigned limit);
unsigned AuMessagePoolInUse();

class AuMessageQueue {
public:
    // ownLock null: one of the striped locks.
    explicit AuMessageQueue(CCriticalSection* ownLock = nullptr);
    ~AuMessageQueue();
    AuMessageQueue(const AuMessageQueue&) = delete;
    AuMessageQueue& operator=(const AuMessageQueue&) = delete;

    void SetLock(CCriticalSection* lock);
    // False, queuing nothing, when the pool is exhausted. value8 (8 bytes) or
    // bytes (count given) become the payload; both may be null.
    bool Push(uint32_t id, AuMessageData* data, const void* value8, const void* bytes = nullptr,
              unsigned byteCount = 0);
    // False when empty. Each out-pointer may be null; value8 receives the first
    // 8 payload bytes when the payload has them (zero otherwise).
    bool Pop(uint32_t* id, AuMessageData** data, void* value8, TArray<uint8_t>* bytes = nullptr);
    // Destroys every queued data object.
    void Clear();
    unsigned Count();

private:
    CCriticalSection* m_lock;
    TList<AuMessage> m_list{static_cast<int>(offsetof(AuMessage, link))};
    unsigned m_count = 0;
};

// A pooled queue behind an interface; the Part that receives on it owns it.
class AuMessagePort {
public:
    static AuMessagePort* Create();
    static void Free(AuMessagePort* port);

    virtual void SetLock(CCriticalSection* lock);
    virtual bool PushBytes(uint32_t id, const void* bytes, unsigned count);
    virtual bool PushValue(uint32_t id, uint64_t value);
    virtual bool PushData(uint32_t id, AuMessageData* data, uint64_t value);
    virtual bool PushId(uint32_t id);
    virtual bool Pop(uint32_t* id, AuMessageData** data, void* value8, TArray<uint8_t>* bytes);
    virtual void Clear();
    virtual bool IsEmpty();

protected:
    AuMessagePort() = default;
    virtual ~AuMessagePort() = default;
    friend struct MemAccess;

private:
    AuMessageQueue m_queue;
};

// The game-side global queues: the first of each is drained by the game
// audio context, the second only cleared at shutdown.
bool AuMessagePopToVara(uint32_t* id, AuMessageData** data, uint64_t* parameter);
bool AuMessagePopToVara2(uint32_t* id, AuMessageData** data, uint64_t* parameter);
AuMessageQueue& AuMessageGlobalQueue(unsigned index);
void AuMessageQueuesShutdown();
