#pragma once
// The event dispatcher: typed events delivered to callbacks that listeners
// register per event type, per phase and optionally per target.
//
// Phases run in ascending unsigned order; within a phase the untargeted
// callbacks run first, in registration order, then (for an event raised with
// a target) the callbacks registered for that target. A callback registered
// with target 0 hears every event of its type and phase.
//
// A listener is a reference-counted record named by CListenerHandle copies;
// when its last copy goes, every callback it registered goes too. Callbacks
// may register, drop handles and raise events while a delivery runs: what is
// added during a delivery is first called by the next one, and what is
// removed is skipped at once and taken out when the delivery ends.
// Registrations from another thread while a delivery runs are parked until
// the next delivery of that event type. Deliveries are serialised.

#include <cstdint>
#include <new>
#include <utility>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Collections/Set.h"
#include "Core/Platform/Common/Sync.h"

constexpr uint32_t EVENT_NONE = 0xFFFFFFFF;  // MAX_UNSIGNED: no handle, no sequence
constexpr unsigned EVENT_MAX_INVOKE_DEPTH = 500;
constexpr unsigned EVENT_CALLBACK_SLOT_BYTES = 64;

// An event object answers its type's id. Each event class holds a static
// `EventIdentifier`, 0 until the class registers.
class IDispatchedEvent {
public:
    virtual uint32_t GetEventId() const = 0;

protected:
    ~IDispatchedEvent() = default;
};

// The next event-type id; the first type gets 1.
uint32_t EventDispatcherNextEventId();
// Gives a class its id; a second registration fails the assertion
// "<className>::EventIdentifier == 0".
void EventDispatcherRegisterType(uint32_t* eventIdentifier, const char* className);
// The sequence id of a listener record's next use: 0 to 0xFFFFFFFE in turn,
// never EVENT_NONE.
constexpr uint32_t EventDispatcherNextSequence(uint32_t previous) {
    return static_cast<uint32_t>(previous + 1) % 0xFFFFFFFFu;
}

class IEventCallback {
public:
    virtual ~IEventCallback() = default;  // not called by the dispatcher
    virtual void Invoke(const IDispatchedEvent& event, uint32_t listenerTarget) = 0;
    // The callback is being removed: it ends its own life here.
    virtual void Dispose() = 0;
    virtual uint32_t GetHandleId() const = 0;
    virtual uint32_t GetSequenceId() const = 0;
    virtual uint32_t GetPoolIndex() const = 0;
};

class CEventDispatcher;

class CListenerHandle {
public:
    CListenerHandle() = default;
    CListenerHandle(const CListenerHandle& other);
    // Drops a reference this handle held, then takes the other's.
    CListenerHandle& operator=(const CListenerHandle& other);
    ~CListenerHandle();

    // The handle has a host and its listener is alive.
    bool IsValid() const;
    uint32_t GetId() const;
    uint32_t GetSequenceId() const;
    CEventDispatcher* GetHost() const;

private:
    friend class CEventDispatcher;
    CListenerHandle(CEventDispatcher* host, uint32_t id, uint32_t sequenceId);
    void Take(const CListenerHandle& other);
    void Drop();

    CEventDispatcher* m_host = nullptr;
    uint32_t m_id = EVENT_NONE;
    uint32_t m_sequenceId = EVENT_NONE;
    mutable CCriticalSection m_lock;
};

class CEventDispatcher {
public:
    CEventDispatcher();
    CEventDispatcher(const CEventDispatcher&) = delete;
    CEventDispatcher& operator=(const CEventDispatcher&) = delete;
    // Invalidates every handle still alive and removes every callback.
    ~CEventDispatcher();

    CListenerHandle CreateListenerHandle();
    // Registers a callback built for a valid handle (in a slot of the
    // callback pool of the event id).
    void AddCallback(uint32_t eventId, IEventCallback* callback, uint32_t listenerTarget, uint32_t phase);
    void Invoke(const IDispatchedEvent& event, uint32_t listenerTarget);

    // A slot for a callback object of the event id; *poolIndex names it.
    void* AllocCallbackSlot(uint32_t eventId, uint32_t* poolIndex);

private:
    friend class CListenerHandle;
    struct Registration {
        uint32_t eventId;
        uint32_t phase;
        uint32_t listenerTarget;
        IEventCallback* callback;
    };
    // A callback with the serial of its addition to its record: a delivery
    // calls only the callbacks that were there when it started.
    struct CallbackEntry {
        IEventCallback* callback;
        uint64_t serial;
    };
    struct RemoveEntry {
        uint32_t phase;
        uint32_t listenerTarget;
        IEventCallback* callback;
    };
    struct ListenerRecord;
    struct ListenerRecordPage;
    struct PhaseEntry;
    struct EventRecord;
    struct CallbackPage;
    using PendingByHandle = TDictionary<uint32_t, TArray<RemoveEntry>>;

    ListenerRecordPage* PageAt(uint32_t pageIndex);
    void AddReference(uint32_t id, uint32_t sequenceId);
    void DropReference(uint32_t id, uint32_t sequenceId);
    void Track(const CListenerHandle* handle);
    void Untrack(const CListenerHandle* handle);
    void RemoveRegistrations(TArray<Registration>* registrations);

    // The event's record in the dictionary, made when it has none.
    EventRecord* RecordOf(TDictionary<uint32_t, EventRecord*>& records, uint32_t eventId);
    void DeleteEventRecord(EventRecord* record);
    void AddToRecord(EventRecord* record, IEventCallback* callback, uint32_t listenerTarget, uint32_t phase);
    void MergePending(EventRecord* record, EventRecord* pending);
    bool RemoveCallback(EventRecord* record, uint32_t eventId, uint32_t phase, uint32_t listenerTarget,
                        IEventCallback* callback);
    void RemoveFromEventOrPending(uint32_t eventId, uint32_t phase, uint32_t listenerTarget,
                                  IEventCallback* callback);
    bool IsPendingRemoval(uint32_t eventId, IEventCallback* callback, uint32_t listenerTarget, uint32_t phase);
    void RunPendingRemovals(uint32_t eventId);
    void Deliver(TArray<CallbackEntry>& callbacks, const IDispatchedEvent& event, uint32_t listenerTarget,
                 uint32_t phase, uint64_t serial);
    void FreeCallbackSlot(uint32_t eventId, uint32_t poolIndex);

    TDictionary<uint32_t, EventRecord*> m_events;
    TDictionary<uint32_t, EventRecord*> m_pendingAdditions;
    TDictionary<uint32_t, PendingByHandle*> m_pendingRemovals;
    TDictionary<uint32_t, TArray<CallbackPage*>> m_callbackPool;
    TArray<ListenerRecordPage*> m_listenerRecordPool;
    TSetBasic<const CListenerHandle*> m_handleTracker;
    CCriticalSection m_invokeLock;
    CCriticalSection m_pendingLock;
    CCriticalSection m_recordPoolLock;  // the record pages and the handle tracker
    CCriticalSection m_callbackPoolLock;
    bool m_destroying = false;
};

// A callback that calls fn(const TEvent&, listenerTarget).
template <class TEvent, class Fn>
class TEventCallback final : public IEventCallback {
public:
    TEventCallback(Fn fn, uint32_t handleId, uint32_t sequenceId, uint32_t poolIndex)
        : m_fn(std::move(fn)), m_handleId(handleId), m_sequenceId(sequenceId), m_poolIndex(poolIndex) {}

    void Invoke(const IDispatchedEvent& event, uint32_t listenerTarget) override {
        m_fn(static_cast<const TEvent&>(event), listenerTarget);
    }
    void Dispose() override { this->~TEventCallback(); }
    uint32_t GetHandleId() const override { return m_handleId; }
    uint32_t GetSequenceId() const override { return m_sequenceId; }
    uint32_t GetPoolIndex() const override { return m_poolIndex; }

private:
    Fn m_fn;
    uint32_t m_handleId;
    uint32_t m_sequenceId;
    uint32_t m_poolIndex;
};

// Registers fn for events of TEvent on behalf of the handle's listener;
// false (nothing registered) for an invalid handle.
template <class TEvent, class Fn>
bool EventDispatcherAddListener(const CListenerHandle& handle, uint32_t listenerTarget, uint32_t phase, Fn fn) {
    using Callback = TEventCallback<TEvent, Fn>;
    static_assert(sizeof(Callback) <= EVENT_CALLBACK_SLOT_BYTES, "the callback does not fit a pool slot");
    static_assert(alignof(Callback) <= 16);
    CEventDispatcher* host = handle.GetHost();
    if (!host || !handle.IsValid())
        return false;
    uint32_t poolIndex = 0;
    void* slot = host->AllocCallbackSlot(TEvent::EventIdentifier, &poolIndex);
    auto* callback = new (slot) Callback(std::move(fn), handle.GetId(), handle.GetSequenceId(), poolIndex);
    host->AddCallback(TEvent::EventIdentifier, callback, listenerTarget, phase);
    return true;
}
