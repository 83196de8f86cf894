// The STS timer queue, the thread "StsTimer" and the runner of due tasks.

#include "Services/StsLib/StsTimer.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Collections/PriQ.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

// Entry flags.
constexpr uint32_t STS_TIMER_FLAG_DELETED = 0x1;  // the task is gone: free the entry when it comes up
constexpr uint32_t STS_TIMER_FLAG_LOGGED = 0x2;   // a negative delay has been logged
constexpr uint32_t STS_TIMER_FLAG_WAITING = 0x4;  // a deleter waits for the run in progress
constexpr uint32_t STS_TIMER_FLAG_RUNNING = 0x8;  // the task's run is in progress

// One per task, from its first scheduling until the task is gone and the
// entry has come up once more. The priority key holds the due time.
struct StsTimerEntry {
    CPriority link;
    CStsTask* task = nullptr;
    uint32_t flags = 0;
};

struct StsTimerAccess {
    static StsTimerEntry*& Entry(CStsTask* task) { return task->m_timer; }
};

namespace {

constinit CCriticalSection s_timerLock;
constinit TPriQ<StsTimerEntry, TPriQLessWrapMs> s_timerQueue(static_cast<int>(offsetof(StsTimerEntry, link)));
constinit bool s_timersEnabled = false;
constinit CThread* s_timerThread = nullptr;
// The thread inside a task's run, 0 when none (under s_timerLock).
constinit uint64_t s_runningThread = 0;
// Lets one TimerRunDue drain the queue at a time.
constinit std::atomic<uint32_t> s_runner{0};
// Set when a run that a deleter waits for has finished.
constinit CEvent s_deleteEvent{false, false};

uint32_t TimerDueOf(const StsTimerEntry* entry) { return static_cast<uint32_t>(entry->link.Key()); }
bool TimerIsQueued(const StsTimerEntry* entry) { return entry->link.IsLinked(); }

void WakeTimerThread() {
    TRef<CThread> thread;
    {
        CCriticalSectionScope scope(s_timerLock);
        thread = s_timerThread;
    }
    if (thread)
        thread->Wake();
}

// Under s_timerLock.
void TimerSetDue(StsTimerEntry* entry, uint32_t now, int32_t delayMs, bool keepEarlier) {
    if (delayMs < 0) {
        if (!(entry->flags & STS_TIMER_FLAG_LOGGED)) {
            entry->flags |= STS_TIMER_FLAG_LOGGED;
            LogPrintfA(LOG_ERROR, "StsTimer: negative sleep from %p", static_cast<const void*>(entry->task));
        }
        delayMs = STS_TASK_NEGATIVE_DELAY_MS;
    }
    const uint32_t due = now + static_cast<uint32_t>(delayMs);
    if (!TimerIsQueued(entry)) {
        s_timerQueue.Push(entry, due);
        return;
    }
    if (keepEarlier && TPriQLessWrapMs()(TimerDueOf(entry), due))
        return;
    if (TimerDueOf(entry) != due)
        s_timerQueue.SetKey(entry, due);
}

void TimerFreeEntry(StsTimerEntry* entry) {
    if (TimerIsQueued(entry))
        s_timerQueue.Remove(entry);
    MemDelete(entry);
}

void TimerRunDue(void*) {
    if (s_runner.exchange(1, std::memory_order_acquire))
        return;
    bool left = false;
    {
        CCriticalSectionScope scope(s_timerLock);
        uint32_t now = TimeGetMs();
        while (StsTimerEntry* entry = s_timerQueue.Top()) {
            if (entry->flags & STS_TIMER_FLAG_DELETED) {
                TimerFreeEntry(entry);
                continue;
            }
            if (static_cast<int32_t>(TimerDueOf(entry) - now) > 0) {
                left = true;
                break;
            }
            s_timerQueue.Pop();
            entry->flags |= STS_TIMER_FLAG_RUNNING;
            s_runningThread = ThreadGetCurrentId();
            CStsTask* task = entry->task;
            int32_t result;
            {
                CCriticalSectionUnscope unscope(s_timerLock);
                result = task->Run();
            }
            entry->flags &= ~STS_TIMER_FLAG_RUNNING;
            s_runningThread = 0;
            if (entry->flags & STS_TIMER_FLAG_WAITING) {
                entry->flags &= ~STS_TIMER_FLAG_WAITING;
                s_deleteEvent.Set();
            }
            now = TimeGetMs();
            if (entry->flags & STS_TIMER_FLAG_DELETED)
                TimerFreeEntry(entry);
            else if (result != STS_TASK_NEVER)
                TimerSetDue(entry, now, result, true);
        }
        left = left && s_timersEnabled;
        // Released before the wake, so that the TimerRunDue the wake posts can run.
        s_runner.store(0, std::memory_order_release);
    }
    if (left)
        WakeTimerThread();
}

unsigned TimerThreadProc(IThread* thread, void*) {
    for (;;) {
        uint32_t wait = SYNC_WAIT_INFINITE;
        bool due = false;
        {
            CCriticalSectionScope scope(s_timerLock);
            if (const StsTimerEntry* head = s_timerQueue.Top()) {
                const int32_t remaining = static_cast<int32_t>(TimerDueOf(head) - TimeGetMs());
                if (remaining < 1)
                    due = true;
                else
                    wait = static_cast<uint32_t>(remaining);
            }
        }
        // The runner wakes this thread again when it leaves entries behind.
        if (due)
            ThreadPoolQueueCompute(TimerRunDue, nullptr);
        if (thread->Sleep(wait) == THREAD_SLEEP_STOP)
            return 0;
    }
}

StsTimerEntry* TimerMakeEntry(CStsTask* task) {
    StsTimerEntry*& entry = StsTimerAccess::Entry(task);
    if (!entry) {
        entry = MemNew<StsTimerEntry>(MemCategoryGetNetworking());
        entry->task = task;
    }
    return entry;
}

}  // namespace

CStsTask::~CStsTask() { StsTaskDestroyTimer(this); }

void StsTimerInitialize() {
    CThread* thread = nullptr;
    {
        CCriticalSectionScope scope(s_timerLock);
        s_timersEnabled = true;
        if (s_timerThread)
            return;
        ThreadCreate(TimerThreadProc, nullptr, u"StsTimer", &thread);
        s_timerThread = thread;
    }
}

void StsTimerShutdown() {
    CThread* thread;
    {
        CCriticalSectionScope scope(s_timerLock);
        s_timersEnabled = false;
        thread = std::exchange(s_timerThread, nullptr);
    }
    if (thread) {
        thread->StopAndWait();
        thread->Release();
    }
    // A runner still draining finishes first, unless it is this very thread.
    for (;;) {
        {
            CCriticalSectionScope scope(s_timerLock);
            if (!s_runner.load(std::memory_order_acquire) || s_runningThread == ThreadGetCurrentId())
                break;
        }
        ThreadSleep(1);
    }
    CCriticalSectionScope scope(s_timerLock);
    while (StsTimerEntry* entry = s_timerQueue.Pop()) {
        if (entry->flags & STS_TIMER_FLAG_DELETED)
            MemDelete(entry);
    }
}

bool StsTimerIsEnabled() {
    CCriticalSectionScope scope(s_timerLock);
    return s_timersEnabled;
}

void StsTimerWake() { WakeTimerThread(); }

void StsTaskSchedule(CStsTask* task, int32_t delayMs, bool keepEarlier) {
    ASSERT(task);
    bool wake;
    {
        CCriticalSectionScope scope(s_timerLock);
        StsTimerEntry* entry = TimerMakeEntry(task);
        if (delayMs == STS_TASK_NEVER) {
            if (!keepEarlier && TimerIsQueued(entry))
                s_timerQueue.Remove(entry);
            return;
        }
        TimerSetDue(entry, TimeGetMs(), delayMs, keepEarlier);
        // An active runner looks at the queue again before it lets go.
        wake = s_timerQueue.Top() == entry && !s_runner.load(std::memory_order_relaxed);
    }
    if (wake)
        WakeTimerThread();
}

void StsTaskDestroyTimer(CStsTask* task) {
    ASSERT(task);
    bool wait = false;
    bool wake = false;
    {
        CCriticalSectionScope scope(s_timerLock);
        StsTimerEntry* entry = std::exchange(StsTimerAccess::Entry(task), nullptr);
        if (!entry)
            return;
        entry->task = nullptr;
        if (!s_timersEnabled && !(entry->flags & STS_TIMER_FLAG_RUNNING)) {
            TimerFreeEntry(entry);
            return;
        }
        entry->flags |= STS_TIMER_FLAG_DELETED;
        // Due now, so that the next runner frees it.
        TimerSetDue(entry, TimeGetMs(), 0, false);
        if (entry->flags & STS_TIMER_FLAG_RUNNING) {
            if (s_runningThread != ThreadGetCurrentId()) {
                ASSERTMSG(!(entry->flags & STS_TIMER_FLAG_WAITING), "!(timer->m_flags & STS_TIMER_FLAG_WAITING)");
                entry->flags |= STS_TIMER_FLAG_WAITING;
                s_deleteEvent.Reset();
                wait = true;
            }
        } else {
            wake = true;
        }
    }
    if (wait)
        s_deleteEvent.Wait(false);
    else if (wake)
        WakeTimerThread();
}

namespace {

void TimerRunTaskOnce(void* parameter) { static_cast<CStsTask*>(parameter)->Run(); }

}  // namespace

void StsTaskRunNow(CStsTask* task) {
    ASSERTMSG(task, "task");
    ThreadPoolQueueCompute(TimerRunTaskOnce, task);
}
