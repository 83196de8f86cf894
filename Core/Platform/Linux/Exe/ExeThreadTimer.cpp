// The timer thread that wakes the Compute pool and runs queued procedures,
// and the watchdog that reports stalled threads.

#include <pthread.h>
#include <sys/resource.h>

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"

namespace {

// The largest thread list an all-threads report describes; the report takes
// its room on the stack.
constexpr unsigned REPORT_THREADS_MAX = 256;

// Holds the reference that ThreadCreate hands out, until ThreadTimerStop adopts it; null means
// there is nothing to stop.
constinit CThread* s_timerThread = nullptr;
// Published by the timer thread itself and read by ThreadQueueApc on the caller's thread.
constinit std::atomic<SyncAlertTarget*> s_timerTarget{nullptr};
constinit std::atomic<bool> s_timerSampling{true};
constinit CEvent s_timerReady{false, false};

// The time of the last error report counts only once s_errorReported is set, as 0 is also a valid
// time.
constinit std::atomic<uint32_t> s_lastErrorReport{0};
constinit std::atomic<bool> s_errorReported{false};

constinit CEvent s_watchdogEvent{false, true};
constinit std::atomic<unsigned> s_watchdogFlags{0};
constinit std::atomic<bool> s_watchdogStarted{false};
constinit std::atomic<bool> s_watchdogExit{false};
constinit pthread_t s_watchdogThread{};
constinit std::atomic<WatchdogKeyChordProc> s_keyChordProc{nullptr};

unsigned TimerThreadProc(IThread* thread, void*) {
    CThread* self = static_cast<CThread*>(thread);
    // The target must be stored before the event is set: ThreadTimerStart returns on that event,
    // and its caller may queue procedures at once.
    s_timerTarget.store(SyncGetAlertTarget(), std::memory_order_release);
    s_timerReady.Set();
    unsigned passes = 0;
    for (;;) {
        // Procedures queued to this thread run inside the wait without
        // shortening the pass.
        const unsigned woken = self->SleepAlertable(THREAD_TIMER_PASS_MS);
        if (woken != THREAD_SLEEP_TIMEOUT && self->IsStopRequested()) {
            // Runs what is still queued to this thread, since no later wait will do it.
            SyncRunAlerts();
            break;
        }
        ThreadPoolPostOp(THREAD_POOL_COMPUTE, POOL_OP_WAKE, nullptr, nullptr);
        // The count restarts even while sampling is off, so switching it on again keeps the same
        // rhythm.
        if (++passes == THREAD_TIMER_PASSES_PER_SAMPLE) {
            passes = 0;
            if (s_timerSampling.load(std::memory_order_seq_cst))
                ThreadPoolSampleStats(TimeGetMs());
        }
    }
    return 0;
}

// Without an installed procedure the chord counts as not held. The watchdog calls the procedure
// with the thread list locked.
bool KeyChordHeld() {
    const WatchdogKeyChordProc proc = s_keyChordProc.load(std::memory_order_seq_cst);
    return proc && proc();
}

void* WatchdogThreadProc(void*) {
    pthread_setname_np(pthread_self(), "Watchdog");
    // Like every thread of the program, a stack for the report of its own overflow.
    void* signalStack = ErrorSignalStackInstall();
    ErrorSetThreadName(u"Watchdog");
    // The highest priority the process may take; a refusal is not an error.
    setpriority(PRIO_PROCESS, static_cast<id_t>(ThreadGetCurrentId()), -20);
    for (;;) {
        // The result is not needed: after a time-out or a set event alike, the exit flag decides
        // whether another pass runs.
        s_watchdogEvent.WaitTimeout(WATCHDOG_WAIT_MS, false);
        if (s_watchdogExit.load(std::memory_order_seq_cst))
            break;
        // Read afresh on each pass, so a later WatchdogEnable can add checks to the running
        // thread.
        const unsigned flags = s_watchdogFlags.load(std::memory_order_seq_cst);
        // Held from the search to the end of the report, because both walk the list and the found
        // thread is passed on as a bare pointer. It is released before the next wait.
        CCriticalSectionScope scope(ThreadListGetLock());
        if (flags & WATCHDOG_STALLED_THREAD) {
            if (CThread* stalled = WatchdogFindStalledThread(TimeGetMs()))
                ThreadReportThreads(stalled);
        }
        if ((flags & WATCHDOG_KEY_CHORD) && KeyChordHeld())
            ThreadReportThreads(nullptr);
    }
    ErrorSetThreadName(nullptr);
    ErrorSignalStackRemove(signalStack);
    return nullptr;
}

}  // namespace

void ThreadTimerStart() {
    ThreadCreate(TimerThreadProc, nullptr, u"ThreadPoolComputeWakeUpAndAPC", &s_timerThread);
    s_timerReady.Wait(false);
}

void ThreadTimerStop() {
    if (!s_timerThread)
        return;
    // The start's reference moves to this function.
    const TRef<CThread> thread = TRef<CThread>::Adopt(s_timerThread);
    thread->StopAndWait();
    s_timerTarget.store(nullptr, std::memory_order_release);
    // Leaves the state as before the start: a later ThreadTimerStart waits for its own thread's
    // signal, and a second stop returns at once.
    s_timerReady.Reset();
    s_timerThread = nullptr;
}

void ThreadTimerSetSampling(bool enabled) { s_timerSampling.store(enabled, std::memory_order_seq_cst); }

void ThreadQueueApc(ThreadPoolCallback callback, void* parameter) {
    ASSERT(callback);
    if (!callback)
        return;
    PlatformInit();
    SyncAlertTarget* target = s_timerTarget.load(std::memory_order_acquire);
    ASSERTMSG(target, "ThreadQueueApc without the timer thread");
    // Without a timer thread the procedure is dropped, not kept for a later start.
    if (!target)
        return;
    // A full queue drains as soon as the timer thread is in its wait.
    while (!SyncQueueAlert(target, callback, parameter))
        ThreadSleep(0);
}

void ThreadNoteErrorReport() {
    // The time goes in before the flag, so a watchdog that sees the flag never reads the initial 0
    // as a report time.
    s_lastErrorReport.store(TimeGetMs(), std::memory_order_seq_cst);
    s_errorReported.store(true, std::memory_order_seq_cst);
}

// The caller holds the thread list's lock. Returns the first stalled thread in list order, or
// null, also during the quiet time after an error report.
CThread* WatchdogFindStalledThread(uint32_t now) {
    if (s_errorReported.load(std::memory_order_seq_cst) &&
        now - s_lastErrorReport.load(std::memory_order_seq_cst) < WATCHDOG_QUIET_AFTER_REPORT_MS)
        return nullptr;
    TList<CThread>& list = ThreadListGet();
    for (CThread* thread = list.Head(); thread; thread = list.Next(thread)) {
        if (!thread->IsWatched() || !thread->IsAwake())
            continue;
        if (now - thread->GetHeartbeat() <= WATCHDOG_STALL_MS)
            continue;
        // Restarting the heartbeat keeps the next pass from reporting the same thread again and
        // lets it reach stalled threads further down the list.
        thread->SetHeartbeat(now);
        return thread;
    }
    return nullptr;
}

// Null reports the threads with none marked as blocked. The caller holds the list's lock, as names
// are gathered as pointers, not copies.
void ThreadReportThreads(CThread* blocked) {
    uint64_t ids[REPORT_THREADS_MAX];
    const char16_t* names[REPORT_THREADS_MAX];
    unsigned count = 0;
    int blockedIndex = -1;
    TList<CThread>& list = ThreadListGet();
    for (CThread* thread = list.Head(); thread && count < REPORT_THREADS_MAX; thread = list.Next(thread)) {
        if (thread == blocked)
            blockedIndex = static_cast<int>(count);
        ids[count] = thread->GetThreadId();
        names[count] = thread->GetName();
        ++count;
    }
    ErrorReportThreads(count, ids, names, blocked ? blockedIndex : -1, blocked != nullptr);
}

void WatchdogEnable(unsigned flags) {
    // Flags add up over calls, even when the thread already runs.
    s_watchdogFlags.fetch_or(flags, std::memory_order_seq_cst);
    // The exchange lets just one of several concurrent callers create the thread; a call with no
    // flags never starts it.
    if (!flags || s_watchdogStarted.exchange(true, std::memory_order_seq_cst))
        return;
    // An earlier WatchdogShutdown leaves this set, and a new thread would then end on its first
    // pass.
    s_watchdogExit.store(false, std::memory_order_seq_cst);
    const int error = pthread_create(&s_watchdogThread, nullptr, WatchdogThreadProc, nullptr);
    // pthread_create returns its error number instead of setting errno; 11 would print as
    // "_beginthreadex 0xb".
    if (error) {
        char text[64];
        StrPrintf(text, sizeof text, "_beginthreadex %#x", error);
        ErrorFatal(ERROR_TYPE_FATAL, text, __FILE__, __LINE__, nullptr);
    }
}

void WatchdogSetKeyChordProc(WatchdogKeyChordProc proc) { s_keyChordProc.store(proc, std::memory_order_seq_cst); }

void WatchdogShutdown() {
    // Only the caller that clears the flag goes on, so the thread is joined once.
    if (!s_watchdogStarted.exchange(false, std::memory_order_seq_cst))
        return;
    // The flag must be set before the event, or the woken thread could miss it and wait out
    // another period while the join blocks.
    s_watchdogExit.store(true, std::memory_order_seq_cst);
    s_watchdogEvent.Set();
    pthread_join(s_watchdogThread, nullptr);
    // Cleared after the join, so the next WatchdogEnable starts with its own flags alone.
    s_watchdogFlags.store(0, std::memory_order_seq_cst);
}
