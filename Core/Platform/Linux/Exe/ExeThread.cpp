// Named platform threads and the process-wide thread list.

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"
#include "Core/include/CoreThread.h"

// What the thread module keeps for the thread objects it owns.
struct CThreadAccess {
    // The link sits at a fixed place of the object, its virtual table pointer
    // first: offsetof works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static constexpr int LINK_OFFSET = offsetof(CThread, m_link);
#pragma GCC diagnostic pop
    static void* Start(void* context);
    static bool Launch(CThread* thread);
    static void Join(CThread* thread);
};

namespace {

struct ThreadModule {
    TList<CThread> list;
    explicit ThreadModule(int offset) : list(offset) {}
};

constinit CCriticalSection s_threadListLock;
constinit ThreadModule* s_module = nullptr;
// Caches that racing first calls fill with the same value: relaxed.
constinit std::atomic<unsigned> s_processorCount{0};
constinit std::atomic<bool> s_signalStacks{true};
constinit thread_local bool t_failWaitCall = false;

void ThreadModuleTeardown() {
    if (!s_module)
        return;
    CCriticalSectionScope scope(s_threadListLock);
    MemDelete(std::exchange(s_module, nullptr));
}

// The signal stack that lets a report of a stack overflow run on this thread:
// mapped by the error module, with a guard page, off the heap.
void* InstallSignalStack() {
    if (!s_signalStacks.load(std::memory_order_relaxed))
        return nullptr;
    void* stack = ErrorSignalStackInstall();
    if (!stack)
        s_signalStacks.store(false, std::memory_order_relaxed);
    return stack;
}

void SetKernelName(const char16_t* name) {
    // The kernel keeps 15 bytes and the terminator.
    char narrow[16];
    StrConvertWideToUtf8(narrow, name, sizeof narrow);
    pthread_setname_np(pthread_self(), narrow);
}

}  // namespace

// ---- CThread ----

CThread::~CThread() {
    m_link.Unlink();
    if (m_handle && !m_joined.exchange(true, std::memory_order_seq_cst))
        pthread_detach(static_cast<pthread_t>(m_handle));
}

void CThread::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

void CThread::AddRef() { m_refCount.AddRef(); }

unsigned CThread::GetRefCount() const { return m_refCount.Count(); }

void CThread::StopAndWait() {
    m_stopRequested.store(true, std::memory_order_release);
    m_pause.Set();
    CThreadAccess::Join(this);
}

void CThread::Wake() { m_pause.Set(); }

void CThread::Watch() { m_watched.store(true, std::memory_order_relaxed); }

void CThread::SetAwake(bool awake) {
    if (awake)
        m_heartbeat.store(TimeGetMs(), std::memory_order_relaxed);
    m_awake.store(awake, std::memory_order_relaxed);
}

unsigned CThread::Sleep(uint32_t milliseconds) { return WaitPause(milliseconds, false); }

unsigned CThread::SleepAlertable(uint32_t milliseconds) { return WaitPause(milliseconds, true); }

unsigned CThread::WaitPause(uint32_t milliseconds, bool alertable) {
    SetAwake(false);
    const bool signaled = m_pause.WaitTimeout(milliseconds, alertable);
    SetAwake(true);
    if (!signaled)
        return THREAD_SLEEP_TIMEOUT;
    return IsStopRequested() ? THREAD_SLEEP_STOP : THREAD_SLEEP_WOKEN;
}

// ---- Creation and the thread's own start ----

void* CThreadAccess::Start(void* context) {
    CThread* thread = static_cast<CThread*>(context);
    thread->m_threadId.store(ThreadGetCurrentId(), std::memory_order_release);
    SetKernelName(thread->m_name);
    thread->m_started.Set();

    void* signalStack = InstallSignalStack();
    // Reports made on this thread carry its name; the object outlives the procedure.
    ErrorSetThreadName(thread->m_name);
    CoreThreadTraceBegin();
    PerfIncrement(PERF_THREADS_STARTED);
    PerfIncrement(PERF_THREADS_LIVE);

    const unsigned result = thread->m_proc(thread, thread->m_argument);

    CoreThreadTraceEnd();
    ErrorSetThreadName(nullptr);

    {
        CCriticalSectionScope scope(s_threadListLock);
        thread->m_link.Unlink();
    }
    thread->Release();  // the list's reference
    PerfDecrement(PERF_THREADS_LIVE);
    ErrorSignalStackRemove(signalStack);
    thread->Release();  // the running thread's own
    return reinterpret_cast<void*>(static_cast<uintptr_t>(result));
}

bool CThreadAccess::Launch(CThread* thread) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (thread->m_stackBytes)
        pthread_attr_setstacksize(&attributes, thread->m_stackBytes);
    pthread_t handle;
    // The new thread starts with every signal blocked that the creator blocks.
    const int error = pthread_create(&handle, &attributes, &CThreadAccess::Start, thread);
    pthread_attr_destroy(&attributes);
    if (error) {
        LogPrintf(LOG_ERROR, u"ThreadCreate failed (%d)", error);
        return false;
    }
    thread->m_handle = static_cast<uintptr_t>(handle);
    return true;
}

void CThreadAccess::Join(CThread* thread) {
    if (!thread->m_handle || thread->GetThreadId() == ThreadGetCurrentId())
        return;
    if (thread->m_joined.exchange(true, std::memory_order_seq_cst))
        return;
    pthread_join(static_cast<pthread_t>(thread->m_handle), nullptr);
}

bool ThreadCreateWithStack(ThreadProc proc, void* argument, const char16_t* name, unsigned stackBytes,
                           CThread** outThread) {
    ASSERT(proc);
    ASSERTMSG(s_module, "ThreadListStaticInit");
    if (outThread)
        *outThread = nullptr;
    if (!proc || !s_module)
        return false;

    CThread* thread = MemNew<CThread>(MemCategoryGetThreading());
    StrCopy(thread->m_name, name ? name : u"", THREAD_NAME_CHARS);
    thread->m_proc = proc;
    thread->m_argument = argument;
    thread->m_stackBytes = stackBytes;

    {
        CCriticalSectionScope scope(s_threadListLock);
        thread->AddRef();
        s_module->list.InsertTail(thread);
    }
    if (outThread) {
        thread->AddRef();
        *outThread = thread;
    }
    thread->AddRef();  // the running thread's own
    thread->SetAwake(true);
    // Held while this function still reads the object: a short procedure may
    // end and drop every other reference before the start is confirmed.
    const TRef<CThread> held(thread);

    const bool launched = CThreadAccess::Launch(thread);
    if (launched) {
        thread->m_started.Wait(false);
    } else {
        ASSERTMSG(false, "_beginthreadex");
        {
            CCriticalSectionScope scope(s_threadListLock);
            thread->m_link.Unlink();
        }
        thread->Release();  // the list's
        thread->Release();  // the thread's own
        if (outThread) {
            *outThread = nullptr;
            thread->Release();
        }
    }
    return launched;
}

bool ThreadCreate(ThreadProc proc, void* argument, const char16_t* name, CThread** outThread) {
    return ThreadCreateWithStack(proc, argument, name, 0, outThread);
}

bool ThreadCreateEx(ThreadProc proc, void* argument, const char16_t* name, unsigned stackBytes,
                    CThread** outThread) {
    (void)stackBytes;
    return ThreadCreateWithStack(proc, argument, name, 0, outThread);
}

// ---- Queries ----

void ThreadSleep(uint32_t milliseconds) {
    ThreadAssertCanWait();
    if (!milliseconds) {
        sched_yield();
        return;
    }
    timespec delay = {static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}

uint64_t ThreadGetCurrentId() {
    static constinit thread_local uint64_t t_id = 0;
    if (!t_id)
        t_id = static_cast<uint64_t>(syscall(SYS_gettid));
    return t_id;
}

const char16_t* ThreadGetName(uint64_t threadId) {
    if (!s_module)
        return u"";
    CCriticalSectionScope scope(s_threadListLock);
    for (CThread* thread = s_module->list.Head(); thread; thread = s_module->list.Next(thread)) {
        if (thread->GetThreadId() == threadId)
            return thread->GetName();
    }
    return u"";
}

void ThreadSetPriority(CThread* thread, int level) {
    // Nice values for lowest .. highest; raising needs rights the process may
    // not have, and a refusal is not an error.
    int nice;
    switch (level) {
    case 1: nice = 10; break;
    case 2: nice = 5; break;
    case 3: nice = 0; break;
    case 4: nice = -5; break;
    case 5: nice = -10; break;
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'priority' of value %i", level);
        return;
    }
    const uint64_t id = thread ? thread->GetThreadId() : ThreadGetCurrentId();
    setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
}

unsigned ThreadGetProcessorCount() {
    const unsigned cached = s_processorCount.load(std::memory_order_relaxed);
    if (cached)
        return cached;
    cpu_set_t set;
    CPU_ZERO(&set);
    unsigned count = 0;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        count = static_cast<unsigned>(CPU_COUNT(&set));
    if (!count) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<unsigned>(online) : 0;
    }
    // A control group's quota lets the process use no more processors' time
    // than that, however many it may run on.
    const unsigned limit = PlatformGetCgroupCpuLimit();
    if (limit && limit < count)
        count = limit;
    if (count)
        s_processorCount.store(count, std::memory_order_relaxed);
    return count ? count : 1;
}

void ThreadSetFailWaitCall(bool failWait) { t_failWaitCall = failWait; }

bool ThreadGetFailWaitCall() { return t_failWaitCall; }

void ThreadAssertCanWait() { ASSERTMSG(!t_failWaitCall, "AssertCanWait"); }

CCriticalSection& ThreadListGetLock() { return s_threadListLock; }

TList<CThread>& ThreadListGet() {
    ASSERTMSG(s_module, "ThreadListStaticInit");
    return s_module->list;
}

void ExeThreadStartup() {
    if (s_module)
        return;
    s_module = MemNew<ThreadModule>(MemCategoryGetThreading(), CThreadAccess::LINK_OFFSET);
    StartupRegisterExit(ThreadModuleTeardown);
}
