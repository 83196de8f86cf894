#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Common/LnxFutex.h"

using namespace LnxFutex;

struct SyncAlertTarget {
    struct Entry {
        SyncAlertProc proc;
        void* param;
    };
    CCriticalSection lock;
    uint32_t* waitingOn = nullptr;  // the word of the alertable wait in progress
    unsigned head = 0;
    unsigned count = 0;
    Entry entries[SYNC_ALERTS_MAX] = {};
};

namespace {

constinit thread_local SyncAlertTarget t_alertTarget;
// Whether this thread's event waits have lately been caught by their spin.
constinit thread_local CSyncSpinHint t_eventSpin;

// Registers the word an alertable wait is about to sleep on. False when
// alerts are already queued: the caller runs them instead of sleeping.
bool AlertBeginSleep(uint32_t* word) {
    SyncAlertTarget& target = t_alertTarget;
    CCriticalSectionScope scope(target.lock);
    if (target.count)
        return false;
    target.waitingOn = word;
    return true;
}

void AlertEndSleep() {
    SyncAlertTarget& target = t_alertTarget;
    CCriticalSectionScope scope(target.lock);
    target.waitingOn = nullptr;
}

}  // namespace

// --- CCriticalSection -------------------------------------------------------

// The owner word is read only to ask "do I hold it?": a thread sees its own
// id there only after storing it itself, so the owner loads and stores need
// no ordering of their own (the lock word's exchanges order everything else).
void CCriticalSection::Enter() {
    const uint32_t self = CurrentThreadId();
    if (AtomicLoadRelaxed(&m_owner) == self) {
        ++m_recursion;
        return;
    }
    uint32_t c = AtomicCompareExchange(&m_word, 1u, 0u);
    if (c != 0) {
        if (c != 2)
            c = AtomicExchange(&m_word, 2u);
        while (c != 0) {
            Wait(&m_word, 2, 0xFFFFFFFF);
            c = AtomicExchange(&m_word, 2u);
        }
    }
    AtomicStoreRelaxed(&m_owner, self);
    m_recursion = 1;
}

bool CCriticalSection::TryEnter() {
    const uint32_t self = CurrentThreadId();
    if (AtomicLoadRelaxed(&m_owner) == self) {
        ++m_recursion;
        return true;
    }
    if (!AtomicCompareExchangeSwapped(&m_word, 1u, 0u))
        return false;
    AtomicStoreRelaxed(&m_owner, self);
    m_recursion = 1;
    return true;
}

void CCriticalSection::Leave() {
    if (--m_recursion)
        return;
    AtomicStoreRelaxed(&m_owner, 0u);
    if (AtomicDecrement(&m_word) != 0) {
        Store(&m_word, 0);
        Wake(&m_word, 1);
    }
}

// --- CEvent -----------------------------------------------------------------

namespace {

// The event word: bit 0 signalled; bits 1-7 count alerts queued while its
// waiter sleeps (modulo 128), so that an alert changes the word the futex
// waits on; bit 8 set while a waiter may sleep; bits 9-31 count Set calls. A
// Set stores the signal and raises its count in one step, so a waiter that
// sees the count has also seen the signal, and a Reset after its wait cannot
// be overtaken by the signal's store. The same step tells Set whether anyone
// sleeps: after it, Set touches nothing of the event but the address it wakes,
// so an event on a stack frame may go as soon as its waiter has returned.
constexpr uint32_t EVENT_SIGNALED = 1;
constexpr uint32_t EVENT_ALERT_STEP = 2;
constexpr uint32_t EVENT_ALERT_MASK = 0xFE;
constexpr uint32_t EVENT_WAITERS = 0x100;
constexpr uint32_t EVENT_SET_STEP = 0x200;
constexpr uint32_t EVENT_SET_MASK = ~0x1FFu;
// At most SYNC_ALERTS_MAX alerts change the word during one sleep, so the
// alert count cannot come round to the value the sleeper read.
static_assert(SYNC_ALERTS_MAX < (EVENT_ALERT_MASK / EVENT_ALERT_STEP) + 1);
// About the time a wake-up through the kernel takes, in pause steps.
constexpr unsigned EVENT_SPIN = 512;
constexpr unsigned SPIN_MIN_PROCESSORS = 4;

}  // namespace

bool SyncSpinBeforeSleep() { return ThreadGetProcessorCount() >= SPIN_MIN_PROCESSORS; }

bool CEvent::Set() {
    const bool autoReset = m_autoReset;
    uint32_t old = Load(&m_word);
    // Raising the set count with the signal lets a manual-reset waiter that
    // wakes after a quick Reset still see that it was released.
    while (!AtomicCompareExchangeSwapped(&m_word, (old | EVENT_SIGNALED) + EVENT_SET_STEP, old))
        old = Load(&m_word);
    if (old & EVENT_WAITERS) {
        if (autoReset)
            Wake(&m_word, 1);
        else
            WakeAll(&m_word);
    }
    return true;
}

bool CEvent::Reset() {
    AtomicAnd(&m_word, ~EVENT_SIGNALED);
    return true;
}

bool CEvent::TryConsume() {
    uint32_t word = Load(&m_word);
    while (word & EVENT_SIGNALED) {
        if (!m_autoReset)
            return true;
        if (AtomicCompareExchangeSwapped(&m_word, word & ~EVENT_SIGNALED, word))
            return true;
        word = Load(&m_word);
    }
    return false;
}

// Watches the event before the wait counts itself as a waiter: a signal that
// comes meanwhile costs neither side a system call. A thread whose recent
// watches all ended in sleep (it waits for long work) skips most of them.
bool CEvent::SpinForSignal(uint32_t setsAtStart) {
    if (!SyncSpinBeforeSleep())
        return false;
    CSyncSpinHint& hint = t_eventSpin;
    if (!hint.ShouldSpin())
        return false;
    for (unsigned i = 0; i < EVENT_SPIN; ++i) {
        if (TryConsume() || (!m_autoReset && (Load(&m_word) & EVENT_SET_MASK) != setsAtStart)) {
            hint.Record(true);
            return true;
        }
        AtomicPause();
    }
    hint.Record(false);
    return false;
}

CEvent::WaitResult CEvent::WaitOnce(uint32_t milliseconds, bool alertable) {
    const bool infinite = milliseconds == SYNC_WAIT_INFINITE;
    const uint32_t deadline = TimeGetMsRaw() + milliseconds;
    // A set after this point releases the wait, even when a reset follows.
    const uint32_t setsAtStart = Load(&m_word) & EVENT_SET_MASK;
    if (milliseconds && SpinForSignal(setsAtStart))
        return WaitResult::Signaled;
    AtomicIncrement(&m_waiters);
    WaitResult result;
    for (;;) {
        // The flag goes up before the word the sleep compares is taken, so a
        // Set either comes before (the word shows its signal) or sees it.
        uint32_t word = Load(&m_word);
        if (!(word & EVENT_WAITERS))
            word = AtomicOr(&m_word, EVENT_WAITERS) | EVENT_WAITERS;
        if (TryConsume()) {
            result = WaitResult::Signaled;
            break;
        }
        // A manual-reset event that was set and reset again while this
        // thread slept has still released it.
        if (!m_autoReset && (word & EVENT_SET_MASK) != setsAtStart) {
            result = WaitResult::Signaled;
            break;
        }
        uint32_t remaining = SYNC_WAIT_INFINITE;
        if (!infinite) {
            const int32_t left = static_cast<int32_t>(deadline - TimeGetMsRaw());
            if (left <= 0) {
                result = WaitResult::TimedOut;
                break;
            }
            remaining = static_cast<uint32_t>(left);
        }
        if (alertable && !AlertBeginSleep(&m_word)) {
            result = WaitResult::Alerted;
            break;
        }
        LnxFutex::Wait(&m_word, word, remaining);
        if (alertable)
            AlertEndSleep();
    }
    // The last waiter out lowers the flag. One that came in meanwhile may
    // already sleep on a word with the flag up: raise it again and wake it
    // to look once more.
    if (AtomicDecrement(&m_waiters) == 0) {
        AtomicAnd(&m_word, ~EVENT_WAITERS);
        if (Load(&m_waiters)) {
            AtomicOr(&m_word, EVENT_WAITERS);
            WakeAll(&m_word);
        }
    }
    return result;
}

bool CEvent::WaitTimeout(uint32_t milliseconds, bool alertable) {
    // A signalled event answers at once, without reading the clock.
    if (TryConsume())
        return true;
    const bool infinite = milliseconds == SYNC_WAIT_INFINITE;
    const uint32_t deadline = TimeGetMs() + milliseconds;
    uint32_t remaining = milliseconds;
    for (;;) {
        const WaitResult result = WaitOnce(remaining, alertable);
        if (result != WaitResult::Alerted)
            return result == WaitResult::Signaled;
        SyncRunAlerts();
        if (!infinite) {
            const int32_t left = static_cast<int32_t>(deadline - TimeGetMs());
            if (left < 0)
                return false;
            remaining = static_cast<uint32_t>(left);
        }
    }
}

// --- Semaphores -------------------------------------------------------------

namespace SyncDetail {

void CFutexSemaphore::Wait() {
    if (AtomicAdd(&m_value, -1) > 0)
        return;
    // Counted as a waiter: exactly one release hands this thread a wake.
    uint32_t wakes = Load(&m_wakes);
    for (;;) {
        while (wakes) {
            const uint32_t found = AtomicCompareExchange(&m_wakes, wakes - 1, wakes);
            if (found == wakes)
                return;
            wakes = found;
        }
        LnxFutex::Wait(&m_wakes, 0, 0xFFFFFFFF);
        wakes = Load(&m_wakes);
    }
}

bool CFutexSemaphore::TryWait() {
    int32_t value = AtomicLoad(&m_value);
    while (value > 0) {
        const int32_t found = AtomicCompareExchange(&m_value, value - 1, value);
        if (found == value)
            return true;
        value = found;
    }
    return false;
}

bool CFutexSemaphore::Release(uint32_t count) {
    int32_t value = AtomicLoad(&m_value);
    for (;;) {
        const uint32_t available = value > 0 ? static_cast<uint32_t>(value) : 0;
        if (count > m_maximum || available > m_maximum - count)
            return false;
        const int32_t found = AtomicCompareExchange(&m_value, value + static_cast<int32_t>(count), value);
        if (found == value)
            break;
        value = found;
    }
    if (value >= 0)
        return true;
    const uint32_t sleepers = static_cast<uint32_t>(-static_cast<int64_t>(value));
    const uint32_t woken = count < sleepers ? count : sleepers;
    AtomicAdd(&m_wakes, woken);
    Wake(&m_wakes, static_cast<int>(woken));
    return true;
}

uint32_t CFutexSemaphore::Count() const {
    const int32_t value = AtomicLoad(&m_value);
    return (value > 0 ? static_cast<uint32_t>(value) : 0) + Load(&m_wakes);
}

}  // namespace SyncDetail

namespace {

bool SemaphoreArgsValid(uint32_t initialCount, uint32_t maximumCount) {
    return maximumCount != 0 && maximumCount <= 0x7FFFFFFF && initialCount <= maximumCount;
}

}  // namespace

CSemaphore::CSemaphore(uint32_t initialCount, uint32_t maximumCount) : m_semaphore(initialCount, maximumCount) {
    ASSERTMSG(SemaphoreArgsValid(initialCount, maximumCount), "m_semaphore");
}

void CSemaphore::Wait() { m_semaphore.Wait(); }

bool CSemaphore::TryWait() { return m_semaphore.TryWait(); }

void CSemaphore::Release() {
    const bool released = m_semaphore.Release(1);
    ASSERTMSG(released, "CSemaphore::Release() failed.");
}

uint32_t CSemaphore::Count() const { return m_semaphore.Count(); }

// --- Alerts -----------------------------------------------------------------

SyncAlertTarget* SyncGetAlertTarget() { return &t_alertTarget; }

bool SyncQueueAlert(SyncAlertTarget* target, SyncAlertProc proc, void* param) {
    ASSERT(target);
    ASSERT(proc);
    CCriticalSectionScope scope(target->lock);
    if (target->count == SYNC_ALERTS_MAX)
        return false;
    target->entries[(target->head + target->count) % SYNC_ALERTS_MAX] = {proc, param};
    ++target->count;
    // Changing the word that the thread sleeps on makes its futex wait
    // return, whether it is already asleep or just about to sleep.
    if (uint32_t* word = target->waitingOn) {
        uint32_t old = Load(word);
        while (!AtomicCompareExchangeSwapped(
            word, (old & ~EVENT_ALERT_MASK) | ((old + EVENT_ALERT_STEP) & EVENT_ALERT_MASK), old))
            old = Load(word);
        WakeAll(word);
    }
    return true;
}

unsigned SyncRunAlerts() {
    SyncAlertTarget& target = t_alertTarget;
    unsigned ran = 0;
    for (;;) {
        SyncAlertTarget::Entry entry;
        {
            CCriticalSectionScope scope(target.lock);
            if (!target.count)
                return ran;
            entry = target.entries[target.head];
            target.head = (target.head + 1) % SYNC_ALERTS_MAX;
            --target.count;
        }
        entry.proc(entry.param);
        ++ran;
    }
}
