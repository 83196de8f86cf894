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

constinit CCriticalSection s_lock;
constinit TPriQ<StsTimerEntry, TPriQLessWrapMs> s_queue(static_cast<int>(offsetof(StsTimerEntry, link)));
constinit bool s_enabled = false;
constinit CThread* s_thread = nullptr;
// The thread inside a task's run, 0 when none (under s_lock).
constinit uint64_t s_runningThread = 0;
// Lets one RunDue drain the queue at a time.
constinit std::atomic<uint32_t> s_runner{0};
// Set when a run that a deleter waits for has finished.
constinit CEvent s_deleteEvent{false, false};

uint32_t DueOf(const StsTimerEntry* entry) { return static_cast<uint32_t>(entry->link.Key()); }
bool IsQueued(const StsTimerEntry* entry) { return entry->link.IsLinked(); }

void Wake() {
    TRef<CThread> thread;
    {
        CCriticalSectionScope scope(s_lock);
        thread = s_thread;
    }
    if (thread)
        thread->Wake();
}

// Under s_lock.
void SetDue(StsTimerEntry* entry, uint32_t now, int32_t delayMs, bool keepEarlier) {
    if (delayMs < 0) {
        if (!(entry->flags & STS_TIMER_FLAG_LOGGED)) {
            entry->flags |= STS_TIMER_FLAG_LOGGED;
            LogPrintfA(LOG_ERROR, "StsTimer: negative sleep from %p", static_cast<const void*>(entry->task));
        }
        delayMs = STS_TASK_NEGATIVE_DELAY_MS;
    }
    const uint32_t due = now + static_cast<uint32_t>(delayMs);
    if (!IsQueued(entry)) {
        s_queue.Push(entry, due);
        return;
    }
    if (keepEarlier && TPriQLessWrapMs()(DueOf(entry), due))
        return;
    if (DueOf(entry) != due)
        s_queue.SetKey(entry, due);
}

void FreeEntry(StsTimerEntry* entry) {
    if (IsQueued(entry))
        s_queue.Remove(entry);
    MemDelete(entry);
}

void RunDue(void*) {
    if (s_runner.exchange(1, std::memory_order_acquire))
        return;
    bool left = false;
    {
        CCriticalSectionScope scope(s_lock);
        uint32_t now = TimeGetMs();
        while (StsTimerEntry* entry = s_queue.Top()) {
            if (entry->flags & STS_TIMER_FLAG_DELETED) {
                FreeEntry(entry);
                continue;
            }
            if (static_cast<int32_t>(DueOf(entry) - now) > 0) {
                left = true;
                break;
            }
            s_queue.Pop();
            entry->flags |= STS_TIMER_FLAG_RUNNING;
            s_runningThread = ThreadGetCurrentId();
            CStsTask* task = entry->task;
            int32_t result;
            {
                CCriticalSectionUnscope unscope(s_lock);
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
                FreeEntry(entry);
            else if (result != STS_TASK_NEVER)
                SetDue(entry, now, result, true);
        }
        left = left && s_enabled;
        // Released before the wake, so that the RunDue the wake posts can run.
        s_runner.store(0, std::memory_order_release);
    }
    if (left)
        Wake();
}

unsigned TimerThreadProc(IThread* thread, void*) {
    for (;;) {
        uint32_t wait = SYNC_WAIT_INFINITE;
        bool due = false;
        {
            CCriticalSectionScope scope(s_lock);
            if (const StsTimerEntry* head = s_queue.Top()) {
                const int32_t remaining = static_cast<int32_t>(DueOf(head) - TimeGetMs());
                if (remaining < 1)
                    due = true;
                else
                    wait = static_cast<uint32_t>(remaining);
            }
        }
        // The runner wakes this thread again when it leaves entries behind.
        if (due)
            ThreadPoolQueueCompute(RunDue, nullptr);
        if (thread->Sleep(wait) == THREAD_SLEEP_STOP)
            return 0;
    }
}

StsTimerEntry* MakeEntry(CStsTask* task) {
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
        CCriticalSectionScope scope(s_lock);
        s_enabled = true;
        if (s_thread)
            return;
        ThreadCreate(TimerThreadProc, nullptr, u"StsTimer", &thread);
        s_thread = thread;
    }
}

void StsTimerShutdown() {
    CThread* thread;
    {
        CCriticalSectionScope scope(s_lock);
        s_enabled = false;
        thread = std::exchange(s_thread, nullptr);
    }
    if (thread) {
        thread->StopAndWait();
        thread->Release();
    }
    // A runner still draining finishes first, unless it is this very thread.
    for (;;) {
        {
            CCriticalSectionScope scope(s_lock);
            if (!s_runner.load(std::memory_order_acquire) || s_runningThread == ThreadGetCurrentId())
                break;
        }
        ThreadSleep(1);
    }
    CCriticalSectionScope scope(s_lock);
    while (StsTimerEntry* entry = s_queue.Pop()) {
        if (entry->flags & STS_TIMER_FLAG_DELETED)
            MemDelete(entry);
    }
}

bool StsTimerIsEnabled() {
    CCriticalSectionScope scope(s_lock);
    return s_enabled;
}

void StsTimerWake() { Wake(); }

void StsTaskSchedule(CStsTask* task, int32_t delayMs, bool keepEarlier) {
    ASSERT(task);
    bool wake;
    {
        CCriticalSectionScope scope(s_lock);
        StsTimerEntry* entry = MakeEntry(task);
        if (delayMs == STS_TASK_NEVER) {
            if (!keepEarlier && IsQueued(entry))
                s_queue.Remove(entry);
            return;
        }
        SetDue(entry, TimeGetMs(), delayMs, keepEarlier);
        // An active runner looks at the queue again before it lets go.
        wake = s_queue.Top() == entry && !s_runner.load(std::memory_order_relaxed);
    }
    if (wake)
        Wake();
}

void StsTaskDestroyTimer(CStsTask* task) {
    ASSERT(task);
    bool wait = false;
    bool wake = false;
    {
        CCriticalSectionScope scope(s_lock);
        StsTimerEntry* entry = std::exchange(StsTimerAccess::Entry(task), nullptr);
        if (!entry)
            return;
        entry->task = nullptr;
        if (!s_enabled && !(entry->flags & STS_TIMER_FLAG_RUNNING)) {
            FreeEntry(entry);
            return;
        }
        entry->flags |= STS_TIMER_FLAG_DELETED;
        // Due now, so that the next runner frees it.
        SetDue(entry, TimeGetMs(), 0, false);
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
        Wake();
}

namespace {

void RunTaskOnce(void* parameter) { static_cast<CStsTask*>(parameter)->Run(); }

}  // namespace

void StsTaskRunNow(CStsTask* task) {
    ASSERTMSG(task, "task");
    ThreadPoolQueueCompute(RunTaskOnce, task);
}
