#pragma once
// The process-wide registry of listeners by connection type. A link accepted
// by a listening socket does not know its owner yet: its first bytes name a
// connection type (TolmSocket.h, connect prefix), and the registry finds the
// notify that takes the link.
//
// Records are reference counted, so that a lookup may use a notify after the
// registry's lock is released; unregistering drops the registry's reference
// and the record goes with the last one.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Services/TolmSocket/TolmSocket.h"

// How a link named its connection type.
enum TolmPrefixForm : uint32_t {
    TOLM_PREFIX_BYTE = 1,    // one byte: the connection type
    TOLM_PREFIX_HEADER = 2,  // the 12-byte header with two values
    TOLM_PREFIX_STS = 3,     // the STS connect record (any 32-bit type)
};

// TolmListenerFind flag: no fall-back to the catch-all type 0.
constexpr unsigned TOLM_FIND_EXACT = 0x1;

// Statistics of the module.
constexpr unsigned TOLM_STAT_NO_DATA_CLOSES = 0;
constexpr unsigned TOLM_STAT_NOT_FOUND = 1;

// Called with the record's notify when the record goes.
using TolmListenerReleaseProc = void (*)(ITolmSocketNotify* notify);

class CTolmListener {
public:
    void Release();
    void AddRef();
    unsigned GetRefCount() const;
    ITolmSocketNotify* GetNotify() const { return m_notify; }

private:
    friend struct TolmListenerAccess;
    friend struct MemAccess;
    CTolmListener() = default;
    ~CTolmListener();

    uint32_t m_hash = 0;
    uint32_t m_form = 0;
    uint32_t m_connType = 0;
    uint32_t m_value2 = 0;
    uint32_t m_value1 = 0;
    CRefCount m_refCount{1};
    TolmListenerReleaseProc m_release = nullptr;
    ITolmSocketNotify* m_notify = nullptr;
    char16_t* m_name = nullptr;
};

// Registers a notify for (form, connection type, values); a value of 0
// matches any value. The name (may be null) tells registrations apart.
void TolmListenerRegister(TolmListenerReleaseProc release, ITolmSocketNotify* notify, uint32_t form,
                          uint32_t connType, uint32_t value2, uint32_t value1, const char16_t* name);
// Removes the first record with exactly this key, notify and name (a null
// name counts as empty); nothing when none matches.
void TolmListenerUnregister(ITolmSocketNotify* notify, uint32_t form, uint32_t connType, uint32_t value1,
                            uint32_t value2, const char16_t* name);
// The record for a link (with a reference the caller releases) and its
// notify; without an exact match and without TOLM_FIND_EXACT, the catch-all
// type 0 of the form is tried. Null when none takes the link.
CTolmListener* TolmListenerFind(uint32_t form, uint32_t connType, uint32_t value1, uint32_t value2,
                                ITolmSocketNotify** outNotify, unsigned flags);
// Statistics: TOLM_STAT_NO_DATA_CLOSES, TOLM_STAT_NOT_FOUND.
uint32_t TolmListenerGetStat(unsigned index);
// Records registered and not yet released.
uint32_t TolmListenerGetLiveCount();
// Every listener must have been unregistered; waits for the records still
// held by lookups.
void TolmListenerShutdown();

// Routes the notifying socket's accepted links through the registry and
// registers the shutdown.
void TolmListenerStartup();
