// The timer queue, the delete list and the timer thread.

#include "Services/Timer/Timer.h"

#include <atomic>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/PlatformFile.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"

struct TimerAccess {
    // The links sit at fixed places of the object, its virtual table pointer
    // first: offsetof works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static constexpr int QUEUE_LINK = offsetof(CTimer, m_queueLink);
    static constexpr int DELETE_LINK = offsetof(CTimer, m_deleteLink);
#pragma GCC diagnostic pop
    static CPriority& Link(CTimer* timer) { return timer->m_queueLink; }
    static ITimerCallback*& Callback(CTimer* timer) { return timer->m_callback; }
    static uint32_t& Reported(CTimer* timer) { return timer->m_reportedNegative; }
    static uint32_t& DeleteId(CTimer* timer) { return timer->m_deleteId; }
};

namespace {

constinit CCriticalSection s_lock;
constinit TPriQ<CTimer, TPriQLessWrapMs> s_queue(TimerAccess::QUEUE_LINK);
constinit TList<CTimer> s_deleteList(TimerAccess::DELETE_LINK);
constinit CThread* s_timerThread = nullptr;
constinit bool s_threadStarted = false;
// Whether the exit list stops the thread: a thread started without the
// module's start-up must still stop before the queue's statics go.
constinit bool s_exitRegistered = false;
constinit uint32_t s_lastIssuedDeleteId = 0;
// Written under s_lock; Delete waits for it without the lock.
constinit std::atomic<uint32_t> s_lastProcessedDeleteId{0};

uint32_t DueOf(CTimer* timer) { return static_cast<uint32_t>(TimerAccess::Link(timer).Key()); }
bool IsScheduled(CTimer* timer) { return TimerAccess::Link(timer).IsLinked(); }
bool IsFirst(CTimer* timer) { return s_queue.Top() == timer; }

void Wake() {
    TRef<CThread> thread;
    {
        CCriticalSectionScope scope(s_lock);
        thread = s_timerThread;
    }
    if (thread)
        thread->Wake();
}

// A negative delay other than TIMER_NEVER: reported once per timer.
int32_t CheckDelay(CTimer* timer, int32_t delayMs) {
    if (delayMs >= 0)
        return delayMs;
    if (!TimerAccess::Reported(timer)) {
        TimerAccess::Reported(timer) = 1;
        LogPrintf(LOG_ERROR, u"Timer: negative sleep from %p", static_cast<const void*>(TimerAccess::Callback(timer)));
    }
    return TIMER_NEGATIVE_DELAY_MS;
}

// The callback is let go outside the lock.
void ReleaseCallback(CTimer* timer) {
    TRef<ITimerCallback> callback;
    CCriticalSectionScope scope(s_lock);
    callback = TRef<ITimerCallback>::Adopt(std::exchange(TimerAccess::Callback(timer), nullptr));
}

uint32_t NextDeleteId() {
    if (!++s_lastIssuedDeleteId)
        ++s_lastIssuedDeleteId;
    return s_lastIssuedDeleteId;
}

// Under s_lock (entered once); leaves it while releasing callbacks.
void HandleDeleteList() {
    while (CTimer* timer = s_deleteList.Head()) {
        s_deleteList.Unlink(timer);
        ASSERT(!s_timerThread || TimerAccess::DeleteId(timer));
        const TRef<CTimer> held(timer);
        if (IsScheduled(timer))
            s_queue.Remove(timer);
        {
            CCriticalSectionUnscope unscope(s_lock);
            ReleaseCallback(timer);
        }
        s_lastProcessedDeleteId.store(TimerAccess::DeleteId(timer), std::memory_order_release);
    }
}

void Reschedule(CTimer* timer, uint32_t due, bool onlyEarlier) {
    if (!IsScheduled(timer)) {
        s_queue.Push(timer, due);
        return;
    }
    if (onlyEarlier && TPriQLessWrapMs()(DueOf(timer), due))
        return;
    if (DueOf(timer) != due)
        s_queue.SetKey(timer, due);
}

unsigned TimerThreadProc(IThread* thread, void*) {
    for (;;) {
        uint32_t wait = SYNC_WAIT_INFINITE;
        {
            CCriticalSectionScope scope(s_lock);
            uint32_t now = TimeGetMs();
            for (;;) {
                HandleDeleteList();
                CTimer* first = s_queue.Top();
                if (!first)
                    break;
                const int32_t left = static_cast<int32_t>(DueOf(first) - now);
                if (left > 0) {
                    wait = static_cast<uint32_t>(left);
                    break;
                }
                s_queue.Pop();
                ITimerCallback* callback = TimerAccess::Callback(first);
                int32_t result;
                {
                    CCriticalSectionUnscope unscope(s_lock);
                    result = callback ? callback->OnTimer() : TIMER_NEVER;
                }
                now = TimeGetMs();
                if (result == TIMER_NEVER)
                    continue;
                result = CheckDelay(first, result);
                // Rescheduled by its own callback meanwhile: the earlier time stays.
                Reschedule(first, now + static_cast<uint32_t>(result), true);
            }
        }
        if (thread->Sleep(wait) == THREAD_SLEEP_STOP)
            return 0;
    }
}

}  // namespace

void TimerCreate(ITimerCallback* callback, int32_t delayMs, CTimer** timer) {
    ASSERT(timer);
    CTimer* created = MemNew<CTimer>(MemCategoryGetServices());
    TimerAccess::Callback(created) = callback;
    const uint32_t due = TimeGetMs() + static_cast<uint32_t>(delayMs);
    created->AddRef();
    *timer = created;
    bool first = false;
    {
        CCriticalSectionScope scope(s_lock);
        if (!s_threadStarted) {
            CThread* thread = nullptr;
            ThreadCreate(TimerThreadProc, nullptr, u"TimerThread", &thread);
            s_timerThread = thread;
            s_threadStarted = true;
            PlatformAddExitCallback(TimerShutdown);
            if (!std::exchange(s_exitRegistered, true))
                StartupRegisterExit(TimerShutdown);
        }
        if (delayMs != TIMER_NEVER) {
            s_queue.Push(created, due);
            first = IsFirst(created);
        }
    }
    if (first)
        Wake();
}

unsigned CTimer::AddRef() { return m_refCount.AddRef(); }

unsigned CTimer::GetRefCount() const { return m_refCount.Count(); }

uint32_t CTimer::GetDeleteId() const {
    CCriticalSectionScope scope(s_lock);
    return m_deleteId;
}

unsigned CTimer::Release() {
    unsigned left;
    if (!m_refCount.Release(&left))
        return left;
    bool handedOver = false;
    {
        CCriticalSectionScope scope(s_lock);
        if (s_timerThread && !m_deleteId) {
            // The timer thread may be calling this timer: it deletes it.
            m_deleteId = NextDeleteId();
            s_deleteList.InsertTail(this);
            handedOver = true;
        }
    }
    if (handedOver) {
        Wake();
        return 0;
    }
    ReleaseCallback(this);
    MemDelete(this);
    return 0;
}

CTimer::~CTimer() {
    CCriticalSectionScope scope(s_lock);
    m_deleteLink.Unlink();
    if (IsScheduled(this))
        s_queue.Remove(this);
}

void CTimer::Set(int32_t delayMs, bool onlyEarlier) {
    bool first = false;
    {
        CCriticalSectionScope scope(s_lock);
        if (delayMs == TIMER_NEVER) {
            if (!onlyEarlier && IsScheduled(this))
                s_queue.Remove(this);
            return;
        }
        delayMs = CheckDelay(this, delayMs);
        Reschedule(this, TimeGetMs() + static_cast<uint32_t>(delayMs), onlyEarlier);
        first = IsFirst(this);
    }
    if (first)
        Wake();
}

void CTimer::Delete() {
    uint32_t id = 0;
    {
        CCriticalSectionScope scope(s_lock);
        if (s_timerThread) {
            id = NextDeleteId();
            m_deleteId = id;
            s_deleteList.InsertTail(this);
        } else {
            // No timer thread any more: handled here, as the thread would.
            s_deleteList.InsertTail(this);
            HandleDeleteList();
        }
    }
    if (!id)
        return;
    Wake();
    while (static_cast<int32_t>(s_lastProcessedDeleteId.load(std::memory_order_acquire) - id) < 0)
        ThreadSleep(1);
}

void TimerWake() { Wake(); }

void TimerShutdown() {
    CThread* thread;
    {
        CCriticalSectionScope scope(s_lock);
        thread = s_timerThread;
    }
    if (thread) {
        thread->StopAndWait();
        TRef<CThread> owned;
        CCriticalSectionScope scope(s_lock);
        // The start's reference, let go after the lock.
        owned = TRef<CThread>::Adopt(std::exchange(s_timerThread, nullptr));
    }
    CCriticalSectionScope scope(s_lock);
    HandleDeleteList();
    // Stopped by the start-up's exit list (a test's, or a client started
    // again in one process), a timer made after this starts the thread again
    // and registers its stop; after the platform's shutdown none starts.
    const unsigned platform = PlatformGetState();
    if (platform == PLATFORM_STATE_NONE || platform == PLATFORM_STATE_RUNNING) {
        s_threadStarted = false;
        s_exitRegistered = false;
    }
}

void TimerStartup() {
    {
        CCriticalSectionScope scope(s_lock);
        s_exitRegistered = true;
    }
    // At the module's place in the exit order, even after an earlier thread
    // start registered it: a second shutdown finds no thread.
    StartupRegisterExit(TimerShutdown);
}
