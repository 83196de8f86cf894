// The dispatcher's listener records, callback pool, event records and
// delivery.
//
// Locks, each taken only in these orders: record-pool lock, then a page lock
// (creating a handle); a page lock, then a non-blocking try of the invoke
// lock, then the pending lock (registering); the invoke lock, then the
// pending lock (delivering and removing); the callback-pool lock alone. A
// handle's last release leaves the page lock before it removes the
// listener's callbacks under the invoke lock, so a callback that copies or
// drops handles while another thread releases one cannot deadlock.

#include "Services/EventDispatcher/EventDispatcher.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace {

constexpr unsigned PAGE_SIZE = 64;  // listener records and callback slots per page
constexpr uint64_t ALL_USED = ~uint64_t{0};
constexpr unsigned REGISTRATION_GROW = 16;

constinit std::atomic<uint32_t> s_nextEventId{0};

unsigned LowestClearBit(uint64_t mask) { return static_cast<unsigned>(std::countr_one(mask)); }

}  // namespace

uint32_t EventDispatcherNextEventId() { return s_nextEventId.fetch_add(1, std::memory_order_relaxed) + 1; }

void EventDispatcherRegisterType(uint32_t* eventIdentifier, const char* className) {
    ASSERTFMT(*eventIdentifier == 0, "%s::EventIdentifier == 0", className);
    *eventIdentifier = EventDispatcherNextEventId();
}

struct CEventDispatcher::ListenerRecord {
    uint32_t sequenceId = EVENT_NONE;
    uint32_t count = 0;
    TArray<Registration> registrations{REGISTRATION_GROW};
};

struct CEventDispatcher::ListenerRecordPage {
    static constexpr unsigned RecordPageSize = PAGE_SIZE;
    ListenerRecord records[RecordPageSize];
    CCriticalSection lock;
    uint64_t usedMask = 0;
};

struct CEventDispatcher::PhaseEntry {
    uint64_t serial = 0;  // of the phase's creation
    TArray<CallbackEntry> untargeted;
    TDictionary<uint32_t, TArray<CallbackEntry>*> targeted;

    bool IsEmpty() const { return !untargeted.Count() && !targeted.Count(); }
};

struct CEventDispatcher::EventRecord {
    TArray<uint32_t> phases;  // ascending
    TDictionary<uint32_t, PhaseEntry*> phaseEntries;
    unsigned invokeDepth = 0;
    uint64_t serial = 0;  // additions so far
};

struct CEventDispatcher::CallbackPage {
    alignas(16) unsigned char slots[PAGE_SIZE][EVENT_CALLBACK_SLOT_BYTES];
    uint64_t usedMask = 0;
};

// ---------------------------------------------------------------------------
// Handles

CListenerHandle::CListenerHandle(CEventDispatcher* host, uint32_t id, uint32_t sequenceId)
    : m_host(host), m_id(id), m_sequenceId(sequenceId) {
    host->Track(this);
}

CListenerHandle::CListenerHandle(const CListenerHandle& other) { Take(other); }

CListenerHandle& CListenerHandle::operator=(const CListenerHandle& other) {
    if (this != &other) {
        Drop();
        Take(other);
    }
    return *this;
}

CListenerHandle::~CListenerHandle() { Drop(); }

void CListenerHandle::Take(const CListenerHandle& other) {
    CEventDispatcher* host;
    uint32_t id;
    uint32_t sequenceId;
    {
        CCriticalSectionScope scope(other.m_lock);
        host = other.m_host;
        id = other.m_id;
        sequenceId = other.m_sequenceId;
    }
    if (!host)
        return;
    host->AddReference(id, sequenceId);
    {
        CCriticalSectionScope scope(m_lock);
        m_host = host;
        m_id = id;
        m_sequenceId = sequenceId;
    }
    host->Track(this);
}

void CListenerHandle::Drop() {
    CEventDispatcher* host;
    uint32_t id;
    uint32_t sequenceId;
    {
        CCriticalSectionScope scope(m_lock);
        host = m_host;
        id = m_id;
        sequenceId = m_sequenceId;
        m_host = nullptr;
        m_id = EVENT_NONE;
        m_sequenceId = EVENT_NONE;
    }
    if (!host)
        return;
    host->DropReference(id, sequenceId);
    host->Untrack(this);
}

bool CListenerHandle::IsValid() const {
    CCriticalSectionScope scope(m_lock);
    if (!m_host)
        return false;
    CEventDispatcher::ListenerRecordPage* page = m_host->PageAt(m_id / PAGE_SIZE);
    if (!page)
        return false;
    const unsigned index = m_id % PAGE_SIZE;
    CCriticalSectionScope pageScope(page->lock);
    return (page->usedMask & (uint64_t{1} << index)) && page->records[index].sequenceId == m_sequenceId;
}

uint32_t CListenerHandle::GetId() const {
    CCriticalSectionScope scope(m_lock);
    return m_id;
}

uint32_t CListenerHandle::GetSequenceId() const {
    CCriticalSectionScope scope(m_lock);
    return m_sequenceId;
}

CEventDispatcher* CListenerHandle::GetHost() const {
    CCriticalSectionScope scope(m_lock);
    return m_host;
}

// ---------------------------------------------------------------------------
// Listener records

CEventDispatcher::CEventDispatcher() = default;

CEventDispatcher::ListenerRecordPage* CEventDispatcher::PageAt(uint32_t pageIndex) {
    CCriticalSectionScope scope(m_recordPoolLock);
    return pageIndex < m_listenerRecordPool.Count() ? m_listenerRecordPool[pageIndex] : nullptr;
}

CListenerHandle CEventDispatcher::CreateListenerHandle() {
    uint32_t id = 0;
    uint32_t sequenceId = 0;
    {
        CCriticalSectionScope scope(m_recordPoolLock);
        unsigned pageIndex = 0;
        for (; pageIndex < m_listenerRecordPool.Count(); ++pageIndex) {
            ListenerRecordPage* page = m_listenerRecordPool[pageIndex];
            CCriticalSectionScope pageScope(page->lock);
            if (page->usedMask == ALL_USED)
                continue;
            const unsigned index = LowestClearBit(page->usedMask);
            page->usedMask |= uint64_t{1} << index;
            ListenerRecord& record = page->records[index];
            record.count = 1;
            record.sequenceId = EventDispatcherNextSequence(record.sequenceId);
            id = pageIndex * PAGE_SIZE + index;
            sequenceId = record.sequenceId;
            break;
        }
        if (pageIndex == m_listenerRecordPool.Count()) {
            ListenerRecordPage* page = MemNew<ListenerRecordPage>(MemCategoryGetEvent());
            m_listenerRecordPool.Add(page);
            page->usedMask = 1;
            page->records[0].count = 1;
            page->records[0].sequenceId = 0;
            id = pageIndex * PAGE_SIZE;
            sequenceId = 0;
        }
    }
    return CListenerHandle(this, id, sequenceId);
}

void CEventDispatcher::Track(const CListenerHandle* handle) {
    CCriticalSectionScope scope(m_recordPoolLock);
    ASSERT(!m_handleTracker.Contains(handle));
    m_handleTracker.Add(handle);
}

void CEventDispatcher::Untrack(const CListenerHandle* handle) {
    CCriticalSectionScope scope(m_recordPoolLock);
    ASSERT(m_handleTracker.Contains(handle));
    m_handleTracker.Remove(handle);
}

void CEventDispatcher::AddReference(uint32_t id, uint32_t sequenceId) {
    ListenerRecordPage* page = PageAt(id / PAGE_SIZE);
    ASSERT(page);
    const unsigned index = id % PAGE_SIZE;
    CCriticalSectionScope scope(page->lock);
    if ((page->usedMask & (uint64_t{1} << index)) && page->records[index].sequenceId == sequenceId)
        ++page->records[index].count;
}

void CEventDispatcher::DropReference(uint32_t id, uint32_t sequenceId) {
    ASSERTMSG(sequenceId != EVENT_NONE, "sequenceId != MAX_UNSIGNED");
    const uint32_t pageIndex = id / PAGE_SIZE;
    const uint32_t recordIndex = id % PAGE_SIZE;
    ListenerRecordPage* page = PageAt(pageIndex);
    ASSERTMSG(page, "pageIndex < m_listenerRecordPool.Count()");
    ASSERT(recordIndex < ListenerRecordPage::RecordPageSize);
    TArray<Registration> registrations;
    {
        CCriticalSectionScope scope(page->lock);
        ListenerRecord& record = page->records[recordIndex];
        if (!(page->usedMask & (uint64_t{1} << recordIndex)) || record.sequenceId != sequenceId)
            return;  // reused since: this handle is stale
        ASSERT(page->records[recordIndex].count > 0);
        if (--record.count)
            return;
        page->usedMask &= ~(uint64_t{1} << recordIndex);
        registrations = std::move(record.registrations);
        record.registrations.SetChunk(REGISTRATION_GROW);
    }
    RemoveRegistrations(&registrations);
}

void CEventDispatcher::RemoveRegistrations(TArray<Registration>* registrations) {
    if (!registrations->Count())
        return;
    CCriticalSectionScope invoke(m_invokeLock);
    CCriticalSectionScope pending(m_pendingLock);
    for (const Registration& registration : *registrations)
        RemoveFromEventOrPending(registration.eventId, registration.phase, registration.listenerTarget,
                                 registration.callback);
    registrations->Free();
}

// ---------------------------------------------------------------------------
// The callback pool

void* CEventDispatcher::AllocCallbackSlot(uint32_t eventId, uint32_t* poolIndex) {
    CCriticalSectionScope scope(m_callbackPoolLock);
    TArray<CallbackPage*>& pages = m_callbackPool[eventId];
    unsigned pageIndex = 0;
    while (pageIndex < pages.Count() && pages[pageIndex]->usedMask == ALL_USED)
        ++pageIndex;
    if (pageIndex == pages.Count())
        pages.Add(MemNew<CallbackPage>(MemCategoryGetEvent()));
    CallbackPage* page = pages[pageIndex];
    const unsigned index = LowestClearBit(page->usedMask);
    page->usedMask |= uint64_t{1} << index;
    *poolIndex = pageIndex * PAGE_SIZE + index;
    return page->slots[index];
}

void CEventDispatcher::FreeCallbackSlot(uint32_t eventId, uint32_t poolIndex) {
    CCriticalSectionScope scope(m_callbackPoolLock);
    TArray<CallbackPage*>* pages = m_callbackPool.Get(eventId);
    ASSERTMSG(pages, "m_callbackPool.Contains(eventId)");
    const unsigned pageIndex = poolIndex / PAGE_SIZE;
    const unsigned recordIndex = poolIndex % PAGE_SIZE;
    ASSERTMSG(pageIndex < pages->Count(), "pageIndex < eventCallbackPages.Count()");
    CallbackPage* page = (*pages)[pageIndex];
    ASSERTMSG(page->usedMask & (uint64_t(1) << recordIndex), "page->usedMask & (unsigned64(1) << recordIndex)");
    page->usedMask &= ~(uint64_t(1) << recordIndex);
}

// ---------------------------------------------------------------------------
// Registration

CEventDispatcher::EventRecord* CEventDispatcher::RecordOf(TDictionary<uint32_t, EventRecord*>& records,
                                                          uint32_t eventId) {
    EventRecord*& record = records[eventId];
    if (!record)
        record = MemNew<EventRecord>(MemCategoryGetEvent());
    return record;
}

void CEventDispatcher::DeleteEventRecord(EventRecord* record) {
    for (auto& entry : record->phaseEntries) {
        for (auto& target : entry.value->targeted)
            MemDelete(target.value);
        MemDelete(entry.value);
    }
    MemDelete(record);
}

void CEventDispatcher::AddToRecord(EventRecord* record, IEventCallback* callback, uint32_t listenerTarget,
                                   uint32_t phase) {
    const uint64_t serial = ++record->serial;
    PhaseEntry** slot = record->phaseEntries.Get(phase);
    PhaseEntry* entry = slot ? *slot : nullptr;
    if (!entry) {
        const TArray<uint32_t>& phases = record->phases;
        const auto at = static_cast<unsigned>(std::lower_bound(phases.begin(), phases.end(), phase) - phases.begin());
        ASSERTMSG(at == record->phases.Count() || record->phases[at] != phase, "record->phases.Find(phase) == nullptr");
        record->phases.InsertAt(at) = phase;
        entry = MemNew<PhaseEntry>(MemCategoryGetEvent());
        entry->serial = serial;
        record->phaseEntries.Add(phase, entry);
    }
    if (!listenerTarget) {
        entry->untargeted.Add({callback, serial});
        return;
    }
    TArray<CallbackEntry>*& targeted = entry->targeted[listenerTarget];
    if (!targeted)
        targeted = MemNew<TArray<CallbackEntry>>(MemCategoryGetEvent());
    targeted->Add({callback, serial});
}

void CEventDispatcher::AddCallback(uint32_t eventId, IEventCallback* callback, uint32_t listenerTarget,
                                   uint32_t phase) {
    const uint32_t handleId = callback->GetHandleId();
    const uint32_t pageIndex = handleId / PAGE_SIZE;
    const uint32_t recordIndex = handleId % PAGE_SIZE;
    ListenerRecordPage* page = PageAt(pageIndex);
    ASSERT(page);
    CCriticalSectionScope pageScope(page->lock);
    ListenerRecord& listener = page->records[recordIndex];
    ASSERTMSG(listener.sequenceId == callback->GetSequenceId(),
              "m_listenerRecordPool[pageIndex]->records[recordIndex].sequenceId == callback->GetSequenceId()");

    bool stored = false;
    if (page->usedMask & (uint64_t{1} << recordIndex)) {
        CCriticalSectionTryScope invoke(m_invokeLock);
        if (invoke.Entered()) {
            if (!m_destroying) {
                AddToRecord(RecordOf(m_events, eventId), callback, listenerTarget, phase);
                stored = true;
            }
        } else {
            // Another thread is delivering: parked until the next delivery.
            CCriticalSectionScope pending(m_pendingLock);
            if (!m_destroying) {
                AddToRecord(RecordOf(m_pendingAdditions, eventId), callback, listenerTarget, phase);
                stored = true;
            }
        }
    }
    if (stored) {
        listener.registrations.Add({eventId, phase, listenerTarget, callback});
        return;
    }
    // The listener went away since the caller checked its handle, or the
    // dispatcher is going: the callback is dropped.
    const uint32_t poolIndex = callback->GetPoolIndex();
    callback->Dispose();
    FreeCallbackSlot(eventId, poolIndex);
}

// ---------------------------------------------------------------------------
// Removal

bool CEventDispatcher::RemoveCallback(EventRecord* record, uint32_t eventId, uint32_t phase, uint32_t listenerTarget,
                                      IEventCallback* callback) {
    ASSERT(callback);
    ASSERTMSG(callback->GetHandleId() != EVENT_NONE, "callback->GetHandleId() != MAX_UNSIGNED");
    ASSERTMSG(callback->GetSequenceId() != EVENT_NONE, "callback->GetSequenceId() != MAX_UNSIGNED");
    PhaseEntry** slot = record->phaseEntries.Get(phase);
    if (!slot)
        return false;
    PhaseEntry* entry = *slot;
    TArray<CallbackEntry>* callbacks = &entry->untargeted;
    if (listenerTarget) {
        TArray<CallbackEntry>** targeted = entry->targeted.Get(listenerTarget);
        if (!targeted)
            return false;
        callbacks = *targeted;
    }
    unsigned at = 0;
    while (at < callbacks->Count() && (*callbacks)[at].callback != callback)
        ++at;
    if (at == callbacks->Count())
        return false;

    if (record->invokeDepth > 0) {
        // Being delivered: skipped from now on, taken out when the delivery ends.
        PendingByHandle*& byHandle = m_pendingRemovals[eventId];
        if (!byHandle)
            byHandle = MemNew<PendingByHandle>(MemCategoryGetEvent());
        (*byHandle)[callback->GetHandleId()].Add({phase, listenerTarget, callback});
        return true;
    }

    const uint32_t poolIndex = callback->GetPoolIndex();
    callback->Dispose();
    FreeCallbackSlot(eventId, poolIndex);
    callbacks->RemoveAt(at);
    if (listenerTarget && !callbacks->Count()) {
        MemDelete(callbacks);
        entry->targeted.Remove(listenerTarget);
    }
    if (entry->IsEmpty()) {
        MemDelete(entry);
        record->phaseEntries.Remove(phase);
        for (unsigned i = 0; i < record->phases.Count(); ++i) {
            if (record->phases[i] == phase) {
                record->phases.RemoveAt(i);
                break;
            }
        }
    }
    return true;
}

void CEventDispatcher::RemoveFromEventOrPending(uint32_t eventId, uint32_t phase, uint32_t listenerTarget,
                                                IEventCallback* callback) {
    EventRecord** record = m_events.Get(eventId);
    bool success = record && RemoveCallback(*record, eventId, phase, listenerTarget, callback);
    if (!success) {
        EventRecord** pending = m_pendingAdditions.Get(eventId);
        success = pending && RemoveCallback(*pending, eventId, phase, listenerTarget, callback);
    }
    ASSERT(success);
}

bool CEventDispatcher::IsPendingRemoval(uint32_t eventId, IEventCallback* callback, uint32_t listenerTarget,
                                        uint32_t phase) {
    PendingByHandle** byHandle = m_pendingRemovals.Get(eventId);
    if (!byHandle)
        return false;
    TArray<RemoveEntry>* entries = (*byHandle)->Get(callback->GetHandleId());
    if (!entries)
        return false;
    for (const RemoveEntry& removeCallback : *entries) {
        if (removeCallback.callback == callback) {
            ASSERT(removeCallback.listenerTarget == listenerTarget);
            ASSERT(removeCallback.phase == phase);
            return true;
        }
    }
    return false;
}

void CEventDispatcher::RunPendingRemovals(uint32_t eventId) {
    PendingByHandle** slot = m_pendingRemovals.Get(eventId);
    if (!slot)
        return;
    PendingByHandle* byHandle = *slot;
    m_pendingRemovals.Remove(eventId);
    for (auto& handle : *byHandle) {
        for (const RemoveEntry& entry : handle.value)
            RemoveFromEventOrPending(eventId, entry.phase, entry.listenerTarget, entry.callback);
    }
    MemDelete(byHandle);
}

// ---------------------------------------------------------------------------
// Delivery

void CEventDispatcher::MergePending(EventRecord* record, EventRecord* pending) {
    for (uint32_t phase : pending->phases) {
        PhaseEntry** slot = pending->phaseEntries.Get(phase);
        ASSERTMSG(slot, "pendingRecord->phaseList.Contains(phase)");
        PhaseEntry* entry = *slot;
        for (const CallbackEntry& callback : entry->untargeted)
            AddToRecord(record, callback.callback, 0, phase);
        for (auto& target : entry->targeted) {
            for (const CallbackEntry& callback : *target.value)
                AddToRecord(record, callback.callback, target.key, phase);
        }
    }
}

void CEventDispatcher::Deliver(TArray<CallbackEntry>& callbacks, const IDispatchedEvent& event,
                               uint32_t listenerTarget, uint32_t phase, uint64_t serial) {
    // Callbacks may append to the array while it is walked; nothing is taken
    // out before the delivery ends.
    const unsigned count = callbacks.Count();
    for (unsigned i = 0; i < count; ++i) {
        const CallbackEntry entry = callbacks[i];
        if (entry.serial > serial)
            continue;
        if (IsPendingRemoval(event.GetEventId(), entry.callback, listenerTarget, phase))
            continue;
        entry.callback->Invoke(event, listenerTarget);
    }
}

void CEventDispatcher::Invoke(const IDispatchedEvent& event, uint32_t listenerTarget) {
    CCriticalSectionScope invoke(m_invokeLock);
    const uint32_t eventId = event.GetEventId();
    {
        CCriticalSectionScope pending(m_pendingLock);
        if (m_destroying)
            return;
        EventRecord** parked = m_pendingAdditions.Get(eventId);
        if (parked) {
            EventRecord* pendingRecord = *parked;
            m_pendingAdditions.Remove(eventId);
            MergePending(RecordOf(m_events, eventId), pendingRecord);
            DeleteEventRecord(pendingRecord);
        }
    }

    EventRecord* eventRecord = RecordOf(m_events, eventId);
    ++eventRecord->invokeDepth;
    ASSERTMSG(eventRecord->invokeDepth < EVENT_MAX_INVOKE_DEPTH, "eventRecord.invokeDepth < 500");
    const uint64_t serial = eventRecord->serial;

    // Phases by value in ascending order, so that a phase inserted during the
    // delivery neither shifts nor repeats the ones still to come.
    bool started = false;
    uint32_t last = 0;
    for (;;) {
        const TArray<uint32_t>& phases = eventRecord->phases;
        const uint32_t* next = started ? std::upper_bound(phases.begin(), phases.end(), last) : phases.begin();
        if (next == phases.end())
            break;
        const uint32_t phase = *next;
        started = true;
        last = phase;
        PhaseEntry* entry = *eventRecord->phaseEntries.Get(phase);
        if (entry->serial > serial)
            continue;  // created during this delivery
        Deliver(entry->untargeted, event, 0, phase, serial);
        if (listenerTarget) {
            if (TArray<CallbackEntry>** targeted = entry->targeted.Get(listenerTarget))
                Deliver(**targeted, event, listenerTarget, phase, serial);
        }
    }

    if (!--eventRecord->invokeDepth) {
        CCriticalSectionScope pending(m_pendingLock);
        RunPendingRemovals(eventId);
    }
}

// ---------------------------------------------------------------------------
// Destruction

CEventDispatcher::~CEventDispatcher() {
    CCriticalSectionScope invoke(m_invokeLock);
    CCriticalSectionScope pending(m_pendingLock);
    m_destroying = true;

    TArray<const CListenerHandle*> handles;
    {
        CCriticalSectionScope scope(m_recordPoolLock);
        for (auto& entry : m_handleTracker)
            handles.Add(entry.key);
    }
    for (const CListenerHandle* constHandle : handles) {
        auto* handle = const_cast<CListenerHandle*>(constHandle);
        uint32_t id;
        uint32_t sequenceId;
        {
            CCriticalSectionScope scope(handle->m_lock);
            ASSERTMSG(handle->m_host, "m_host");
            id = handle->m_id;
            sequenceId = handle->m_sequenceId;
            handle->m_host = nullptr;
            handle->m_id = EVENT_NONE;
            handle->m_sequenceId = EVENT_NONE;
        }
        ListenerRecordPage* page = PageAt(id / PAGE_SIZE);
        const unsigned index = id % PAGE_SIZE;
        TArray<Registration> registrations;
        {
            CCriticalSectionScope scope(page->lock);
            ListenerRecord& record = page->records[index];
            if ((page->usedMask & (uint64_t{1} << index)) && record.sequenceId == sequenceId) {
                record.count = 0;
                page->usedMask &= ~(uint64_t{1} << index);
                registrations = std::move(record.registrations);
            }
        }
        RemoveRegistrations(&registrations);
        Untrack(handle);
    }

    ASSERT(m_handleTracker.Count() == 0);
    for (ListenerRecordPage* page : m_listenerRecordPool) {
        ASSERTMSG(page->usedMask == 0, "m_listenerRecordPool[i]->usedMask == 0");
        MemDelete(page);
    }
    for (auto& pages : m_callbackPool) {
        for (CallbackPage* page : pages.value) {
            ASSERTMSG(page->usedMask == 0, "eventCallbackPool.value[i]->usedMask == 0");
            MemDelete(page);
        }
    }
    for (auto& record : m_events)
        DeleteEventRecord(record.value);
    for (auto& record : m_pendingAdditions)
        DeleteEventRecord(record.value);
    for (auto& removals : m_pendingRemovals)
        MemDelete(removals.value);
}
