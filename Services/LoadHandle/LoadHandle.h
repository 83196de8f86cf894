#pragma once
// CLoadHandle: the reference-counted base of every asynchronous load of the
// asset layer. It holds the request's destination and size, a life cycle of
// four states changed only by atomic compare-and-swap (pending, in progress,
// complete, cancelled), and a notify that is called exactly once: with the
// destination and length on completion, with (null, 0) on cancellation and,
// for a handle whose failures are its owner's (CLoadHandleFailable), on a
// failed load.
//
// Who calls what: the requester holds a reference and may Cancel or
// CancelOrWait from its own thread; the worker that serves the request calls
// Begin (false: it was cancelled meanwhile, do nothing), then Complete, or
// OnFailed when the data could not be read. Complete and Cancel race freely:
// one of them wins, the other changes nothing. A request is idle, and
// CancelOrWait returns, only once its notify has returned: an owner that sees
// it idle may free the notify.

#include <atomic>
#include <cstdint>
#include "Core/Platform/Common/RefCount.h"

class ILoadNotify {
public:
    // data and size: the destination and length, or null and 0 when cancelled.
    virtual void OnLoaded(void* data, uint32_t size) = 0;

protected:
    ~ILoadNotify() = default;
};

enum LoadState : uint32_t {
    LOAD_STATE_PENDING = 0,
    LOAD_STATE_IN_PROGRESS = 1,
    LOAD_STATE_COMPLETE = 2,
    LOAD_STATE_CANCELLED = 3,
};

class CLoadHandle {
public:
    // State pending, no references: the creator takes the first with AddRef.
    CLoadHandle(void* destination, uint32_t offset, uint32_t length, ILoadNotify* notify);
    CLoadHandle(const CLoadHandle&) = delete;
    CLoadHandle& operator=(const CLoadHandle&) = delete;

    void Release();
    void AddRef() { m_refCount.AddRef(); }
    unsigned GetRefCount() const { return m_refCount.Count(); }

    // Complete or cancelled, and the notify is not being called.
    bool IsIdle() const;
    bool IsCancelled() const { return State() == LOAD_STATE_CANCELLED; }
    bool IsReady() const { return State() == LOAD_STATE_COMPLETE; }
    uint32_t State() const { return m_state.load(std::memory_order_acquire); }
    // A pending request becomes cancelled and its notify gets (null, 0);
    // false for a request in progress or finished.
    virtual bool Cancel();
    uint32_t GetOffset() const { return m_offset; }
    uint32_t GetLength() const { return m_length; }
    void* GetDestination() const { return m_destination; }
    // False at once for a complete request. A pending one is cancelled (its
    // notify called only with notifyOnCancel) and true returned; true for a
    // cancelled or failed one. For one in progress: waits until it completes,
    // calls its notify with the data, returns false; or until it fails, calls
    // its notify with (null, 0) and returns true.
    virtual bool CancelOrWait(bool notifyOnCancel);
    // Back to pending (a retry); the request must not be idle.
    virtual void Requeue();
    // The data could not be read: logs the file; the base ends the process
    // ("Failed to load file."), CLoadHandleFailable records it instead.
    virtual void OnFailed(const char16_t* name);

    // Pending to in progress; false when the request was not pending.
    bool Begin();
    // In progress to complete; calls the notify with the destination and length.
    void Complete();

protected:
    friend struct MemAccess;
    virtual ~CLoadHandle() = default;
    // Runs first in Complete, on the completing thread.
    virtual void OnComplete() {}
    // A failed load ends the request without data: nothing will complete it.
    virtual bool HasFailed() const { return false; }
    void LogFailure(const char16_t* name) const;
    ILoadNotify* TakeNotify() { return m_notify.exchange(nullptr, std::memory_order_acq_rel); }
    // Around an ending's notify: set before the state that tells the ending,
    // cleared once the notify has returned.
    void BeginDelivery();
    void EndDelivery() { m_deliverer.store(0, std::memory_order_release); }
    // Waits out a notify being called on another thread (its own thread, inside
    // the notify, goes on at once).
    void WaitDelivery() const;

private:
    CRefCount m_refCount{0};
    std::atomic<uint32_t> m_state{LOAD_STATE_PENDING};
    uint32_t m_offset;
    uint32_t m_length;
    void* m_destination;
    std::atomic<ILoadNotify*> m_notify;
    std::atomic<uint64_t> m_deliverer{0};  // the thread calling an ending's notify
};

// A load handle whose owner decides what a failed load means.
class CLoadHandleFailable : public CLoadHandle {
public:
    using CLoadHandle::CLoadHandle;
    bool IsFailed() const { return m_failed.load(std::memory_order_acquire); }
    void Requeue() override;
    // Records the failure and tells the notify (null, 0): a requester waiting
    // in CancelOrWait goes on.
    void OnFailed(const char16_t* name) override;

protected:
    bool HasFailed() const override { return IsFailed(); }

private:
    std::atomic<uint32_t> m_failed{0};
};
