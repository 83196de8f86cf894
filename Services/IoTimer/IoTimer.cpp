// The IoTimer thread, its queue and its delete list.

#include "Services/IoTimer/IoTimer.h"

#include <atomic>
#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Collections/List.h"
#include "Core/Collections/PriQ.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

// Runs timer procedures one at a time on a single thread that sleeps until the earliest due time.
// IoTimerCreate puts a timer into a queue ordered by due time; the thread pops it, runs it outside
// s_lock and queues it again by the delay it returned. s_lock guards the queue, the delete list
// and the stop flag. While the thread exists, destroying a timer only marks and lists it, so its
// memory outlasts a procedure still running; the thread frees it on a later round.
struct IoTimer {
    CPriority queueLink;  // keyed by the due time
    IoTimerProc proc = nullptr;
    IoTimerDeleteProc deleteProc = nullptr;
    void* param = nullptr;
    TLink<IoTimer> deleteLink;
    bool reportedNegative = false;
    bool destroyed = false;
    const char* name = nullptr;
};

namespace {

constinit CCriticalSection s_lock;
constinit TPriQ<IoTimer, TPriQLessWrapMs> s_timerProcs(offsetof(IoTimer, queueLink));
constinit TListDeclare<IoTimer, offsetof(IoTimer, deleteLink)> s_deleteList;
constinit CEvent s_wake(false, true);
// Null before the first timer and after shutdown; IoTimerDestroyEx then frees timers on the
// caller's thread.
constinit CThread* s_thread = nullptr;
constinit bool s_stopping = false;
constinit bool s_exitRegistered = false;
// The timer whose procedure runs now, for IoTimerDestroy's wait.
constinit std::atomic<IoTimer*> s_running{nullptr};

uint32_t DueOf(const IoTimer* timer) { return static_cast<uint32_t>(timer->queueLink.Key()); }

// Under s_lock; leaves it around the delete procedures.
void HandleDeleteList() {
    while (IoTimer* timer = s_deleteList.Head()) {
        if (timer->deleteProc) {
            const IoTimerDeleteProc proc = timer->deleteProc;
            timer->deleteProc = nullptr;
            CCriticalSectionUnscope unscope(s_lock);
            proc(timer->param);
        }
        timer->deleteLink.Unlink();
        // A timer destroyed while scheduled is still queued and must leave the queue before its
        // memory goes.
        if (timer->queueLink.IsLinked())
            s_timerProcs.Remove(timer);
        MemDelete(timer);
    }
}

// RunDue has already taken out -1, so a negative value here is an error: -5 becomes 120000.
int32_t CheckDelay(IoTimer* timer, int32_t delay) {
    if (delay >= 0)
        return delay;
    if (!timer->reportedNegative) {
        timer->reportedNegative = true;
        LogPrintfA(LOG_ERROR, "ExeTimer: negative sleep from %s(%p)", timer->name ? timer->name : "",
                   reinterpret_cast<const void*>(timer->proc));
    }
    return IO_TIMER_NEGATIVE_DELAY_MS;
}

// Runs the earliest due timer; the wait until the next one otherwise.
uint32_t RunDue() {
    CCriticalSectionScope scope(s_lock);
    for (;;) {
        HandleDeleteList();
        if (s_stopping)
            return 0;
        IoTimer* first = s_timerProcs.Top();
        if (!first)
            return SYNC_WAIT_INFINITE;
        // The signed difference survives the wrap of the 32-bit clock: due 5 with the clock at
        // 0xFFFFFFFB gives 10 ms left, not a time long past.
        const int32_t left = static_cast<int32_t>(DueOf(first) - TimeGetMs());
        if (left > 0)
            return static_cast<uint32_t>(left);
        s_timerProcs.Pop();
        if (first->destroyed)
            continue;
        // Set before the lock is left, so an IoTimerDestroy that gets the lock during the
        // procedure finds its timer here and waits.
        s_running.store(first, std::memory_order_release);
        int32_t delay;
        {
            CCriticalSectionUnscope unscope(s_lock);
            delay = first->proc(first->param);
        }
        s_running.store(nullptr, std::memory_order_release);
        // A timer destroyed during its own procedure is still valid memory here, because
        // HandleDeleteList frees it only on the next round.
        if (delay == IO_TIMER_NEVER || first->destroyed)
            continue;
        // Counted from the end of the procedure: one that takes 30 ms and returns 100 starts about
        // every 130 ms.
        const uint32_t due = TimeGetMs() + static_cast<uint32_t>(CheckDelay(first, delay));
        // Rescheduled meanwhile: the earlier of the two times stays.
        if (first->queueLink.IsLinked()) {
            if (TPriQLessWrapMs()(due, DueOf(first)))
                s_timerProcs.SetKey(first, due);
        } else {
            s_timerProcs.Push(first, due);
        }
    }
}

unsigned IoTimerThreadProc(IThread*, void*) {
    for (;;) {
        const uint32_t wait = RunDue();
        {
            CCriticalSectionScope scope(s_lock);
            if (s_stopping)
                return 0;
        }
        s_wake.WaitTimeout(wait, false);
    }
}

void StartThreadLocked() {
    if (s_thread)
        return;
    s_stopping = false;
    ThreadCreate(&IoTimerThreadProc, nullptr, u"IoTimer", &s_thread);
    // A create after a shutdown starts a new thread, but the exit function is registered once.
    if (!s_exitRegistered) {
        s_exitRegistered = true;
        StartupRegisterExit(IoTimerShutdown);
    }
}

}  // namespace

// The handle is stored before the timer is queued, because the procedure may run before this call
// returns. A negative first delay other than -1 counts as 0, without a log line.
void IoTimerCreate(IoTimer** outTimer, IoTimerProc proc, int32_t firstDelayMs, const char* name, void* param) {
    ASSERT(outTimer && proc);
    IoTimer* timer = MemNew<IoTimer>(MemCategoryGetNetworking());
    timer->proc = proc;
    timer->param = param;
    timer->name = name;
    *outTimer = timer;
    bool earliest = false;
    {
        CCriticalSectionScope scope(s_lock);
        StartThreadLocked();
        if (firstDelayMs != IO_TIMER_NEVER) {
            const uint32_t delay = firstDelayMs < 0 ? 0u : static_cast<uint32_t>(firstDelayMs);
            s_timerProcs.Push(timer, TimeGetMs() + delay);
            earliest = s_timerProcs.Top() == timer;
        }
    }
    // When another timer is due sooner, the thread wakes for that one anyway and then looks at the
    // queue again.
    if (earliest)
        s_wake.Set();
}

void IoTimerDestroyEx(IoTimer* timer, IoTimerDeleteProc deleteProc) {
    ASSERT(timer);
    {
        CCriticalSectionScope scope(s_lock);
        ASSERT(!timer->deleteLink.IsLinked());
        timer->destroyed = true;
        timer->deleteProc = deleteProc;
        s_deleteList.InsertTail(timer);
        if (!s_thread) {
            HandleDeleteList();
            return;
        }
    }
    s_wake.Set();
}

void IoTimerDestroy(IoTimer* timer, bool wait) {
    IoTimerDestroyEx(timer, nullptr);
    if (!wait)
        return;
    // Only the address is compared, since the thread may have freed the timer by now.
    while (s_running.load(std::memory_order_acquire) == timer)
        ThreadSleep(1);
}

void IoTimerShutdown() {
    CThread* thread;
    {
        CCriticalSectionScope scope(s_lock);
        s_stopping = true;
        thread = s_thread;
        s_thread = nullptr;
    }
    // s_lock is free again by this point: the thread needs it to see s_stopping and end.
    s_wake.Set();
    if (thread) {
        thread->StopAndWait();
        thread->Release();
    }
    CCriticalSectionScope scope(s_lock);
    HandleDeleteList();
    ASSERTMSG(!s_timerProcs.Top(), "!s_timerProcs.Root()");
}
