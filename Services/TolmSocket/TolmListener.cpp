// The listener registry: records by prefix form and connection type under a
// reader/writer lock, and the route of accepted links through it.

#include "Services/TolmSocket/TolmListener.h"

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"

struct TolmListenerAccess {
    static CTolmListener* Make(TolmListenerReleaseProc release, ITolmSocketNotify* notify, uint32_t form,
                               uint32_t connType, uint32_t value2, uint32_t value1, const char16_t* name);
    static bool SameKey(const CTolmListener* record, uint32_t hash, uint32_t form, uint32_t connType,
                        uint32_t value1, uint32_t value2) {
        return record->m_hash == hash && record->m_form == form && record->m_connType == connType &&
               record->m_value1 == value1 && record->m_value2 == value2;
    }
    // A 0 value in a record matches any value.
    static bool Matches(const CTolmListener* record, uint32_t hash, uint32_t form, uint32_t connType,
                        uint32_t value1, uint32_t value2) {
        return record->m_hash == hash && record->m_form == form && record->m_connType == connType &&
               (!record->m_value1 || record->m_value1 == value1) && (!record->m_value2 || record->m_value2 == value2);
    }
    static bool SameName(const CTolmListener* record, const char16_t* name) {
        return !StrCmp(record->m_name ? record->m_name : u"", name ? name : u"");
    }
    static ITolmSocketNotify* Notify(const CTolmListener* record) { return record->m_notify; }
};

namespace {

constinit CLock s_listenerLock;
constinit TArray<CTolmListener*>* s_listeners = nullptr;
constinit std::atomic<uint32_t> s_liveListeners{0};
constinit std::atomic<uint32_t> s_notFound{0};

// The byte-table hash of the form and the connection type, low bytes first;
// the values take no part.
uint32_t ListenerHash(uint32_t form, uint32_t connType) {
    const uint8_t bytes[8] = {static_cast<uint8_t>(form),     static_cast<uint8_t>(form >> 8),
                              static_cast<uint8_t>(form >> 16), static_cast<uint8_t>(form >> 24),
                              static_cast<uint8_t>(connType), static_cast<uint8_t>(connType >> 8),
                              static_cast<uint8_t>(connType >> 16), static_cast<uint8_t>(connType >> 24)};
    return HashBytes(bytes, sizeof bytes);
}

CTolmListener* FindLocked(uint32_t form, uint32_t connType, uint32_t value1, uint32_t value2) {
    if (!s_listeners)
        return nullptr;
    const uint32_t hash = ListenerHash(form, connType);
    for (CTolmListener* record : *s_listeners) {
        if (TolmListenerAccess::Matches(record, hash, form, connType, value1, value2))
            return record;
    }
    return nullptr;
}

// The notifying socket's route for an accepted link.
bool LookupAccepted(const TolmConnectPrefix& prefix, ITolmSocketNotify** notify, void** user) {
    const uint32_t form = prefix.headerForm ? TOLM_PREFIX_HEADER : TOLM_PREFIX_BYTE;
    CTolmListener* record = TolmListenerFind(form, prefix.connType, prefix.value1, prefix.value2, notify, 0);
    *user = nullptr;
    if (!record)
        return false;
    record->Release();
    return true;
}

void ShutdownAtExit() {
    TolmListenerShutdown();
    CLockWriteScope scope(s_listenerLock);
    MemDelete(s_listeners);
    s_listeners = nullptr;
}

}  // namespace

CTolmListener* TolmListenerAccess::Make(TolmListenerReleaseProc release, ITolmSocketNotify* notify, uint32_t form,
                                        uint32_t connType, uint32_t value2, uint32_t value1, const char16_t* name) {
    CTolmListener* record = MemNew<CTolmListener>(MemCategoryGetNetworking());
    record->m_hash = ListenerHash(form, connType);
    record->m_form = form;
    record->m_connType = connType;
    record->m_value2 = value2;
    record->m_value1 = value1;
    record->m_release = release;
    record->m_notify = notify;
    record->m_name = name && *name ? StrDup(name) : nullptr;
    return record;
}

CTolmListener::~CTolmListener() {
    if (m_release)
        m_release(m_notify);
    s_liveListeners.fetch_sub(1, std::memory_order_acq_rel);
    MEM_FREE(m_name);
}

void CTolmListener::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

void CTolmListener::AddRef() { m_refCount.AddRef(); }

unsigned CTolmListener::GetRefCount() const { return m_refCount.Count(); }

void TolmListenerRegister(TolmListenerReleaseProc release, ITolmSocketNotify* notify, uint32_t form,
                          uint32_t connType, uint32_t value2, uint32_t value1, const char16_t* name) {
    ASSERT(notify);
    CTolmListener* record = TolmListenerAccess::Make(release, notify, form, connType, value2, value1, name);
    s_liveListeners.fetch_add(1, std::memory_order_relaxed);
    CLockWriteScope scope(s_listenerLock);
    if (!s_listeners)
        s_listeners = MemNew<TArray<CTolmListener*>>(MemCategoryGetNetworking());
    s_listeners->Add(record);
}

void TolmListenerUnregister(ITolmSocketNotify* notify, uint32_t form, uint32_t connType, uint32_t value1,
                            uint32_t value2, const char16_t* name) {
    CTolmListener* removed = nullptr;
    {
        CLockWriteScope scope(s_listenerLock);
        const uint32_t hash = ListenerHash(form, connType);
        for (unsigned i = 0; s_listeners && i < s_listeners->Count(); ++i) {
            CTolmListener* record = (*s_listeners)[i];
            if (TolmListenerAccess::SameKey(record, hash, form, connType, value1, value2) &&
                TolmListenerAccess::Notify(record) == notify && TolmListenerAccess::SameName(record, name)) {
                removed = record;
                s_listeners->RemoveAt(i);
                break;
            }
        }
    }
    if (removed)
        removed->Release();
}

CTolmListener* TolmListenerFind(uint32_t form, uint32_t connType, uint32_t value1, uint32_t value2,
                                ITolmSocketNotify** outNotify, unsigned flags) {
    CTolmListener* record;
    {
        CLockReadScope scope(s_listenerLock);
        record = FindLocked(form, connType, value1, value2);
        if (!record && connType && !(flags & TOLM_FIND_EXACT))
            record = FindLocked(form, 0, value1, value2);
        if (record)
            record->AddRef();
    }
    if (!record) {
        s_notFound.fetch_add(1, std::memory_order_relaxed);
        if (outNotify)
            *outNotify = nullptr;
        return nullptr;
    }
    if (outNotify)
        *outNotify = record->GetNotify();
    return record;
}

uint32_t TolmListenerGetStat(unsigned index) {
    if (index == TOLM_STAT_NO_DATA_CLOSES)
        return TolmSocketGetNoDataCloses();
    return index == TOLM_STAT_NOT_FOUND ? s_notFound.load(std::memory_order_relaxed) : 0;
}

uint32_t TolmListenerGetLiveCount() { return s_liveListeners.load(std::memory_order_acquire); }

void TolmListenerShutdown() {
    {
        CLockReadScope scope(s_listenerLock);
        ASSERTMSG(!s_listeners || !s_listeners->Count(), "!s_listeners.Head()");
    }
    while (s_liveListeners.load(std::memory_order_acquire))
        ThreadSleep(0);
}

void TolmListenerStartup() {
    TolmSocketSetListenerLookup(&LookupAccepted);
    StartupRegisterExit(ShutdownAtExit);
}
