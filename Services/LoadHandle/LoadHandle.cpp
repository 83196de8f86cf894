// The load handle's life cycle.

#include "Services/LoadHandle/LoadHandle.h"

#include <thread>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/LoadHandle/LoadSignal.h"
#include "Services/File3/FileId.h"

namespace {

// Stands in for the caller's notify while CancelOrWait waits.
class CWaitNotify final : public ILoadNotify {
public:
    void OnLoaded(void*, uint32_t) override { m_signal->Set(); }
    void Wait() { m_signal->Wait(); }
    // Nobody will call it: the waiter goes on at once.
    void Skip() {
        m_signal->Release();
        m_signal->Release();
    }

private:
    CLoadSignal* m_signal = CLoadSignal::Create();
};

}  // namespace

CLoadHandle::CLoadHandle(void* destination, uint32_t offset, uint32_t length, ILoadNotify* notify)
    : m_offset(offset), m_length(length), m_destination(destination), m_notify(notify) {}

void CLoadHandle::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

bool CLoadHandle::IsIdle() const {
    const uint32_t state = State();
    return (state == LOAD_STATE_COMPLETE || state == LOAD_STATE_CANCELLED) &&
           !m_deliverer.load(std::memory_order_acquire);
}

void CLoadHandle::BeginDelivery() { m_deliverer.store(ThreadGetCurrentId(), std::memory_order_relaxed); }

void CLoadHandle::WaitDelivery() const {
    // The notify only stores its outcome: a short wait, and one that must not
    // assert on a thread that may not block.
    for (uint64_t thread; (thread = m_deliverer.load(std::memory_order_acquire)) && thread != ThreadGetCurrentId();)
        std::this_thread::yield();
}

bool CLoadHandle::Begin() {
    uint32_t expected = LOAD_STATE_PENDING;
    return m_state.compare_exchange_strong(expected, LOAD_STATE_IN_PROGRESS, std::memory_order_acq_rel);
}

void CLoadHandle::Complete() {
    OnComplete();
    BeginDelivery();
    uint32_t expected = LOAD_STATE_IN_PROGRESS;
    const bool completed = m_state.compare_exchange_strong(expected, LOAD_STATE_COMPLETE, std::memory_order_acq_rel);
    ASSERTMSG(completed, "Load was not in progress when Complete() occurred.");
    ASSERT(IsReady());
    if (ILoadNotify* notify = TakeNotify())
        notify->OnLoaded(m_destination, m_length);
    EndDelivery();
}

bool CLoadHandle::Cancel() {
    uint32_t expected = LOAD_STATE_PENDING;
    if (!m_state.compare_exchange_strong(expected, LOAD_STATE_CANCELLED, std::memory_order_acq_rel))
        return false;
    if (ILoadNotify* notify = TakeNotify())
        notify->OnLoaded(nullptr, 0);
    return true;
}

bool CLoadHandle::CancelOrWait(bool notifyOnCancel) {
    if (IsReady()) {
        WaitDelivery();
        return false;
    }
    uint32_t expected = LOAD_STATE_PENDING;
    if (m_state.compare_exchange_strong(expected, LOAD_STATE_CANCELLED, std::memory_order_acq_rel)) {
        ILoadNotify* notify = TakeNotify();
        if (notify && notifyOnCancel)
            notify->OnLoaded(nullptr, 0);
        return true;
    }
    if (IsCancelled() || HasFailed()) {
        WaitDelivery();
        return true;
    }
    // In progress: the completing (or failing) thread calls a stand-in that
    // wakes this one, and the caller's notify is called here once the load
    // has ended.
    CWaitNotify local;
    ILoadNotify* previous = m_notify.exchange(&local, std::memory_order_acq_rel);
    // Ended already: when the stand-in is still installed nobody will call
    // it; otherwise the ending thread has it and is calling it.
    if ((IsReady() || HasFailed()) && m_notify.exchange(nullptr, std::memory_order_acq_rel) == &local)
        local.Skip();
    else
        local.Wait();
    WaitDelivery();
    if (!IsReady()) {
        if (previous)
            previous->OnLoaded(nullptr, 0);
        return true;
    }
    if (previous)
        previous->OnLoaded(m_destination, m_length);
    return false;
}

void CLoadHandle::Requeue() {
    ASSERT(!IsIdle());
    m_state.store(LOAD_STATE_PENDING, std::memory_order_release);
}

void CLoadHandle::LogFailure(const char16_t* name) const {
    unsigned stream = 0;
    if (const uint32_t fileId = FileConvertPathToId(name, &stream))
        LogPrintfA(LOG_ERROR, "Failed to load file {0x%08x[%u]}", fileId, stream);
    else
        LogPrintfA(LOG_ERROR, "Failed to load file {%S}", name);
}

void CLoadHandle::OnFailed(const char16_t* name) {
    LogFailure(name);
    ErrorAssertFailed("Failed to load file.", __FILE__, __LINE__);
}

void CLoadHandleFailable::Requeue() {
    CLoadHandle::Requeue();
    m_failed.store(0, std::memory_order_release);
}

void CLoadHandleFailable::OnFailed(const char16_t* name) {
    LogFailure(name);
    BeginDelivery();
    m_failed.store(1, std::memory_order_release);
    if (ILoadNotify* notify = TakeNotify())
        notify->OnLoaded(nullptr, 0);
    EndDelivery();
}
