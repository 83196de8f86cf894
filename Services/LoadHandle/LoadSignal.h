#pragma once
// A one-shot signal that the waiting thread may forget as soon as it wakes.
// A CEvent must outlive every Set call on it, and a setter may still be
// inside Set when the waiter has already woken; so the signal lives on the
// heap with two references, the setter's (dropped when Set returns) and the
// waiter's (dropped by Wait). Release drops either one without signalling
// or waiting: the setter's when nobody will set, the waiter's when nobody
// will wait.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"

class CLoadSignal {
public:
    // Both references taken.
    static CLoadSignal* Create();
    // Signals, then drops the setter's reference.
    void Set();
    // Waits for the signal, then drops the waiter's reference.
    void Wait();
    void Release();

private:
    friend struct MemAccess;
    CLoadSignal() = default;
    ~CLoadSignal() = default;

    CRefCount m_refCount{2};
    CEvent m_event;
};
