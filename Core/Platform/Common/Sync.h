#pragma once
// The program's locks and signals: CCriticalSection (recursive mutual
// exclusion), CEvent (manual- or auto-reset event with alertable waits),
// CSemaphore (counting semaphore that mirrors its count) and CLock (a
// writer-preferring reader/writer lock on one atomic state word).
//
// All four are built on futex words, so they need no kernel object, have
// constexpr constructors where that is possible and can be constinit globals.
//
// Alerts are this platform's asynchronous procedure calls: a procedure queued
// to a thread with SyncQueueAlert runs on that thread the next time it is in
// an alertable wait (or calls SyncRunAlerts). An alertable CEvent wait that
// ran alerts is not an answer: it waits again for the time that is left.

#include <cstdint>

constexpr uint32_t SYNC_WAIT_INFINITE = 0xFFFFFFFF;

// Whether a thread about to sleep may first spin for about the time a
// wake-up takes: only when the process may run on enough processors that a
// spinner does not take the processor from the thread it waits for.
bool SyncSpinBeforeSleep();

// Learns whether watching for a signal before sleeping pays for one waiter:
// a watch that ends in sleep anyway has only burnt its processor time, so
// after each such miss the next waits (1, 2, 4, up to 32 of them) sleep at
// once; a watch that catches its signal makes every wait watch again. A
// waiter whose waits are long spins about once in 33 of them; one whose
// signals come quickly keeps spinning. Not thread-safe: one per waiting
// thread, or used under its owner's lock.
class CSyncSpinHint {
public:
    constexpr CSyncSpinHint() = default;

    // Whether this wait should watch; a skipped watch is counted.
    bool ShouldSpin() {
        if (!m_skip)
            return true;
        --m_skip;
        return false;
    }
    // The outcome of a watch that ShouldSpin allowed.
    void Record(bool caught) {
        if (caught) {
            m_misses = 0;
            return;
        }
        if (m_misses < MISSES_MAX)
            ++m_misses;
        m_skip = static_cast<uint8_t>((1u << m_misses) - 1);
    }

private:
    static constexpr uint8_t MISSES_MAX = 5;
    uint8_t m_skip = 0;    // waits still to sleep without watching
    uint8_t m_misses = 0;  // watches in a row that caught nothing
};

class CCriticalSection {
public:
    constexpr CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Recursive: the holder may enter again and must leave as often.
    void Enter();
    void Leave();
    // True when entered without waiting.
    bool TryEnter();

private:
    uint32_t m_word = 0;       // 0 free, 1 held, 2 held with sleepers
    uint32_t m_owner = 0;      // kernel thread id of the holder
    uint32_t m_recursion = 0;  // entries of the holder
};

// Holds a critical section for one scope.
class CCriticalSectionScope {
public:
    explicit CCriticalSectionScope(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CCriticalSectionScope() { m_section.Leave(); }
    CCriticalSectionScope(const CCriticalSectionScope&) = delete;
    CCriticalSectionScope& operator=(const CCriticalSectionScope&) = delete;

private:
    CCriticalSection& m_section;
};

// Holds a critical section for one scope when one is given: for a lock that
// a mode turns on (null: nothing is held).
class CCriticalSectionScopeIf {
public:
    explicit CCriticalSectionScopeIf(CCriticalSection* section) : m_section(section) {
        if (m_section)
            m_section->Enter();
    }
    ~CCriticalSectionScopeIf() {
        if (m_section)
            m_section->Leave();
    }
    CCriticalSectionScopeIf(const CCriticalSectionScopeIf&) = delete;
    CCriticalSectionScopeIf& operator=(const CCriticalSectionScopeIf&) = delete;

private:
    CCriticalSection* m_section;
};

// Enters a critical section for one scope when that needs no wait (it is
// free, or the caller holds it already); Entered tells whether it did.
class CCriticalSectionTryScope {
public:
    explicit CCriticalSectionTryScope(CCriticalSection& section)
        : m_section(section), m_entered(section.TryEnter()) {}
    ~CCriticalSectionTryScope() {
        if (m_entered)
            m_section.Leave();
    }
    CCriticalSectionTryScope(const CCriticalSectionTryScope&) = delete;
    CCriticalSectionTryScope& operator=(const CCriticalSectionTryScope&) = delete;

    bool Entered() const { return m_entered; }

private:
    CCriticalSection& m_section;
    const bool m_entered;
};

// Leaves a held critical section for one scope and enters it again at the end
// (a call out of the lock in the middle of a locked function). The holder
// must have entered it exactly once.
class CCriticalSectionUnscope {
public:
    explicit CCriticalSectionUnscope(CCriticalSection& section) : m_section(section) { m_section.Leave(); }
    ~CCriticalSectionUnscope() { m_section.Enter(); }
    CCriticalSectionUnscope(const CCriticalSectionUnscope&) = delete;
    CCriticalSectionUnscope& operator=(const CCriticalSectionUnscope&) = delete;

private:
    CCriticalSection& m_section;
};

class CEvent {
public:
    // Manual-reset unless autoReset is set. Names are accepted for the
    // callers' sake; events are private to the process.
    constexpr explicit CEvent(bool initiallySignaled = false, bool autoReset = false,
                              const char16_t* name = nullptr)
        : m_word(initiallySignaled ? 1u : 0u), m_autoReset(autoReset) {
        (void)name;
    }
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    bool Set();
    bool Reset();

    // Waits without time-out; alertable unless told otherwise.
    bool Wait() { return WaitTimeout(SYNC_WAIT_INFINITE, true); }
    bool Wait(bool alertable) { return WaitTimeout(SYNC_WAIT_INFINITE, alertable); }
    // True when the event was signalled, false on time-out. The deadline is
    // TimeGetMs() + milliseconds; SYNC_WAIT_INFINITE waits without limit.
    bool WaitTimeout(uint32_t milliseconds, bool alertable = true);

private:
    enum class WaitResult { Signaled, TimedOut, Alerted };
    WaitResult WaitOnce(uint32_t milliseconds, bool alertable);
    bool SpinForSignal(uint32_t setsAtStart);
    bool TryConsume();

    // Bit 0: signalled; bits 1-7 change with each alert queued for a sleeping
    // waiter; bit 8: a waiter may sleep; bits 9-31 count Set calls, so that a
    // waiter sees a set-and-reset.
    uint32_t m_word;
    uint32_t m_waiters = 0;  // touched only by waiters
    bool m_autoReset;
};

namespace SyncDetail {

// A counting semaphore on futex words; the reader queue of CLock and the
// kernel half of CSemaphore. Above zero, m_value counts releases not yet
// taken; below zero, its negation counts waiters that found nothing and sleep
// (or are about to). A release that meets such waiters hands each of them
// exactly one wake through m_wakes, so the kernel is called only when a
// thread sleeps, and never for more threads than were released.
class CFutexSemaphore {
public:
    constexpr CFutexSemaphore(uint32_t initial, uint32_t maximum)
        : m_value(static_cast<int32_t>(initial)), m_maximum(maximum) {}
    CFutexSemaphore(const CFutexSemaphore&) = delete;
    CFutexSemaphore& operator=(const CFutexSemaphore&) = delete;

    void Wait();
    // Lowers the count when it is above zero, without waiting.
    bool TryWait();
    // False, changing nothing, when the count would pass the maximum.
    bool Release(uint32_t count);
    // Releases not yet taken by a wait that has returned.
    uint32_t Count() const;

private:
    int32_t m_value;
    uint32_t m_wakes = 0;  // wakes handed to sleepers and not yet taken
    uint32_t m_maximum;    // at most 0x7FFFFFFF
};

}  // namespace SyncDetail

class CSemaphore {
public:
    CSemaphore(uint32_t initialCount, uint32_t maximumCount);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Waits without time-out, then lowers the count.
    void Wait();
    // True, having lowered the count, when it was above zero; never waits.
    bool TryWait();
    // Raises the count, then releases the semaphore by one.
    void Release();
    // Releases not yet consumed by a wait.
    uint32_t Count() const;

private:
    SyncDetail::CFutexSemaphore m_semaphore;
};

// State word bits of CLock.
constexpr uint32_t LOCK_READERS_MASK = 0x000003FF;
constexpr uint32_t LOCK_READERS_WAITING_MASK = 0x000FFC00;
constexpr uint32_t LOCK_READER_WAITING = 0x00000400;
constexpr uint32_t LOCK_WRITERS_WAITING_MASK = 0x3FF00000;
constexpr uint32_t LOCK_WRITER_WAITING = 0x00100000;
constexpr uint32_t LOCK_WRITER = 0x80000000;
constexpr uint32_t LOCK_MAX_READERS = 1024;

// Writer-preferring: once a writer waits, new readers queue behind it; a
// leaving writer hands over to the next writer before any waiting reader.
// A holder may not take the lock again, and a reader may not upgrade.
class CLock {
public:
    constexpr CLock() = default;
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void LockRead();
    void UnlockRead();
    void LockWrite();
    void UnlockWrite();

    // The state word, for diagnostics.
    uint32_t GetStatus() const;

private:
    uint32_t m_status = 0;
    SyncDetail::CFutexSemaphore m_readers{0, LOCK_MAX_READERS};
    CEvent m_writers{false, true};
};

class CLockReadScope {
public:
    explicit CLockReadScope(CLock& lock) : m_lock(lock) { m_lock.LockRead(); }
    ~CLockReadScope() { m_lock.UnlockRead(); }
    CLockReadScope(const CLockReadScope&) = delete;
    CLockReadScope& operator=(const CLockReadScope&) = delete;

private:
    CLock& m_lock;
};

class CLockWriteScope {
public:
    explicit CLockWriteScope(CLock& lock) : m_lock(lock) { m_lock.LockWrite(); }
    ~CLockWriteScope() { m_lock.UnlockWrite(); }
    CLockWriteScope(const CLockWriteScope&) = delete;
    CLockWriteScope& operator=(const CLockWriteScope&) = delete;

private:
    CLock& m_lock;
};

// Alerts.
struct SyncAlertTarget;
using SyncAlertProc = void (*)(void* param);

// The calling thread's alert target; valid for the life of the thread.
SyncAlertTarget* SyncGetAlertTarget();
// Queues proc(param) to the target's thread and wakes it when it is in an
// alertable wait. False when the thread already has SYNC_ALERTS_MAX queued.
// The caller must know that the target thread has not ended.
constexpr unsigned SYNC_ALERTS_MAX = 64;
bool SyncQueueAlert(SyncAlertTarget* target, SyncAlertProc proc, void* param);
// Runs the calling thread's queued alerts in queue order; returns how many ran.
unsigned SyncRunAlerts();
