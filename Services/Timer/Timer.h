#pragma once
// Timers: objects called back after a delay in milliseconds on one thread,
// "TimerThread". A callback returns the delay until its next call (-1: no
// further call), so one timer serves one-shot and periodic work. Timers are
// reference counted; deleting one is synchronous: once CTimer::Delete
// returns, the callback is released and never called again.
//
// Due times are the 32-bit millisecond clock (TimeGetMs) and compare by
// signed difference, so the clock's wrap is harmless. Callbacks run without
// the service's lock and may create, set, release or delete other timers.

#include <atomic>
#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Collections/PriQ.h"
#include "Core/Platform/Common/RefCount.h"

constexpr int32_t TIMER_NEVER = -1;
constexpr int32_t TIMER_NEGATIVE_DELAY_MS = 120000;

class ITimerCallback {
public:
    // The delay in ms until the next call; TIMER_NEVER for none. Any other
    // negative value is logged once per timer and taken as 120000.
    virtual int32_t OnTimer() = 0;
    // The timer is done with the callback (called once, at deletion).
    virtual void Release() = 0;

protected:
    ~ITimerCallback() = default;
};

class CTimer {
public:
    // The last release deletes the timer (through the timer thread while it runs).
    virtual unsigned Release();
    virtual unsigned AddRef();
    virtual unsigned GetRefCount() const;

protected:
    virtual ~CTimer();

public:
    // Reschedules: delay TIMER_NEVER unschedules (unless onlyEarlier, which
    // then does nothing); with onlyEarlier a timer already due earlier keeps
    // its time.
    virtual void Set(int32_t delayMs, bool onlyEarlier);
    // Unschedules the timer and releases its callback, and returns only when
    // that is done. Not to be called from inside a callback.
    virtual void Delete();

    // Non-zero once a deletion has been requested.
    uint32_t GetDeleteId() const;

private:
    friend struct TimerAccess;
    friend struct MemAccess;
    CTimer() = default;

    CRefCount m_refCount{0};
    CPriority m_queueLink;  // keyed by the due time
    TLink<CTimer> m_deleteLink;
    ITimerCallback* m_callback = nullptr;  // null once released
    uint32_t m_reportedNegative = 0;
    uint32_t m_deleteId = 0;
};

// Creates a timer holding one reference for the caller; unless the delay is
// TIMER_NEVER it is scheduled to fire after the delay. The first call starts
// the timer thread.
void TimerCreate(ITimerCallback* callback, int32_t delayMs, CTimer** timer);
// Wakes the timer thread so that it reads the clock again: for a clock that
// was set by hand.
void TimerWake();
// Stops the timer thread; timers still scheduled are not called again, and
// later deletions run on the deleting thread. No new thread starts after it.
// The first timer registers it with the platform's exit callbacks.
void TimerShutdown();
// Registers the shutdown with the exit list too, for a process that ends
// without the platform shutdown; a second shutdown does nothing more.
void TimerStartup();
