/*
 * Keeps up to eight registered modules and runs their attach or detach callbacks, both on the
 * calling thread and on the Compute pool threads. One lock covers registration and both passes,
 * and it stays held until the last pool thread has counted s_pending down to zero and set s_done.
 * A pool callback must therefore not call these functions itself: it would wait for a lock whose
 * holder is waiting for it.
 */
#include "Services/TlsResource/TlsResource.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"

namespace {

constinit ITlsResourceNotify* s_notifyArray[TLS_RESOURCE_NOTIFIES] = {};
// Keeps an attach and a detach from interleaving.
constinit CCriticalSection s_lock;
constinit uint32_t s_pending = 0;
constinit uint32_t s_param = 0;
// Set by the last Compute thread to finish its task.
constinit CEvent s_done{false, true};

void RunOnPoolThread(void* parameter) {
    const bool attach = parameter != nullptr;
    for (ITlsResourceNotify* notify : s_notifyArray) {
        if (!notify)
            continue;
        if (attach)
            notify->AttachPoolThread(s_param);
        else
            notify->DetachPoolThread(s_param);
    }
    // The decrement is atomic, so exactly one thread sees zero and wakes the waiter.
    if (AtomicDecrement(&s_pending) == 0)
        s_done.Set();
}

// Under the lock: runs the task on every Compute thread and waits for all.
void RunOnEachComputeThread(bool attach) {
    const uint32_t count = ThreadPoolGetComputeThreadCount();
    // With no pool threads nobody would set s_done, and the wait below would not end.
    if (!count)
        return;
    // Event and count are prepared before the tasks start. Otherwise a quick thread could
    // decrement a stale count, or have its Set undone by the Reset.
    s_done.Reset();
    AtomicExchange(&s_pending, count);
    // The address serves only as a non-null mark for attach; RunOnPoolThread does not read through
    // it.
    ThreadPoolRunOnEachComputeThread(RunOnPoolThread, attach ? &s_pending : nullptr);
    s_done.Wait(false);
}

}  // namespace

void TlsResourceRegister(ITlsResourceNotify* notify) {
    CCriticalSectionScope scope(s_lock);
    unsigned i = 0;
    while (i < TLS_RESOURCE_NOTIFIES && s_notifyArray[i])
        ++i;
    ASSERT(i < TLS_RESOURCE_NOTIFIES);
    if (i < TLS_RESOURCE_NOTIFIES)
        s_notifyArray[i] = notify;
}

void TlsResourceAttachAll(uint32_t param) {
    CCriticalSectionScope scope(s_lock);
    // Pool threads read s_param without locking, so it is stored before they are started and
    // cannot change until they finish.
    s_param = param;
    for (ITlsResourceNotify* notify : s_notifyArray) {
        if (notify)
            notify->AttachCallingThread(param);
    }
    RunOnEachComputeThread(true);
}

void TlsResourceDetachAll(uint32_t param) {
    CCriticalSectionScope scope(s_lock);
    s_param = param;
    RunOnEachComputeThread(false);
    for (ITlsResourceNotify* notify : s_notifyArray) {
        if (notify)
            notify->DetachCallingThread(param);
    }
}
