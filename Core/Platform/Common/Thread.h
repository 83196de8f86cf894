#pragma once
// Named platform threads and the three thread pools.
//
// Every thread the program starts is a CThread in one process-wide thread
// list, which the watchdog and the error reports read. The pools (Compute,
// Socket, File) run queued callbacks and the completions of asynchronous file
// and socket work; Compute threads also run the worker procedures
// (WorkerProc.h) between completions. A timer thread wakes the Compute pool
// every 40 ms and runs the procedures queued with ThreadQueueApc.

#include <atomic>
#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"

class CThread;

// What a thread procedure receives.
class IThread {
public:
    // Lets the watchdog report the thread when it stays awake too long.
    virtual void Watch() = 0;
    // Sleeps on the thread's pause event: THREAD_SLEEP_TIMEOUT when the time
    // ran out, THREAD_SLEEP_STOP when woken with a stop requested,
    // THREAD_SLEEP_WOKEN when woken otherwise.
    virtual unsigned Sleep(uint32_t milliseconds) = 0;

protected:
    ~IThread() = default;
};

constexpr unsigned THREAD_SLEEP_STOP = 0;
constexpr unsigned THREAD_SLEEP_TIMEOUT = 1;
constexpr unsigned THREAD_SLEEP_WOKEN = 2;

using ThreadProc = unsigned (*)(IThread* thread, void* argument);

constexpr unsigned THREAD_NAME_CHARS = 64;  // 63 characters and the terminator

class CThread final : public IThread {
public:
    // The last release destroys the thread object (not the thread).
    void Release();
    void AddRef();
    unsigned GetRefCount() const;
    // Requests a stop, wakes the thread and waits until it has ended.
    void StopAndWait();
    // Ends a Sleep early.
    void Wake();
    // The kernel's id of the thread.
    uint64_t GetThreadId() const { return m_threadId.load(std::memory_order_acquire); }
    const char16_t* GetName() const { return m_name; }
    bool IsStopRequested() const { return m_stopRequested.load(std::memory_order_acquire); }

    void Watch() override;
    unsigned Sleep(uint32_t milliseconds) override;
    // Sleep in an alertable wait: procedures queued to the thread run in it
    // and do not end it early.
    unsigned SleepAlertable(uint32_t milliseconds);

    // Fields read by the thread list's owners (watchdog, pools, reports).
    bool IsWatched() const { return m_watched.load(std::memory_order_relaxed); }
    bool IsAwake() const { return m_awake.load(std::memory_order_relaxed); }
    uint32_t GetHeartbeat() const { return m_heartbeat.load(std::memory_order_relaxed); }
    void SetHeartbeat(uint32_t ms) { m_heartbeat.store(ms, std::memory_order_relaxed); }
    // Marks the thread asleep (0) or running (1); waking stores the heartbeat.
    void SetAwake(bool awake);

    TLink<CThread> m_link;

private:
    friend struct CThreadAccess;
    friend struct MemAccess;
    friend bool ThreadCreateWithStack(ThreadProc proc, void* argument, const char16_t* name, unsigned stackBytes,
                                      CThread** outThread);
    CThread() = default;
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;
    unsigned WaitPause(uint32_t milliseconds, bool alertable);

    CRefCount m_refCount{0};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_watched{false};
    std::atomic<bool> m_awake{false};
    std::atomic<uint32_t> m_heartbeat{0};
    CEvent m_pause{false, true};
    CEvent m_started{false, false};
    uintptr_t m_handle = 0;  // the pthread
    std::atomic<bool> m_joined{false};
    std::atomic<uint64_t> m_threadId{0};
    ThreadProc m_proc = nullptr;
    void* m_argument = nullptr;
    unsigned m_stackBytes = 0;
    char16_t m_name[THREAD_NAME_CHARS] = {};
};

// Starts a named thread. The out reference, when given, holds its own
// reference, which the caller releases. A name longer than 63 characters is
// cut; the kernel sees its first 15.
bool ThreadCreate(ThreadProc proc, void* argument, const char16_t* name, CThread** outThread = nullptr);
// The same; the stack size is accepted and ignored.
bool ThreadCreateEx(ThreadProc proc, void* argument, const char16_t* name, unsigned stackBytes,
                    CThread** outThread = nullptr);

// Sleeps (0 gives up the time slice); asserts "AssertCanWait" on a thread
// that must not wait.
void ThreadSleep(uint32_t milliseconds);
// The calling thread's kernel id.
uint64_t ThreadGetCurrentId();
// The name of a listed thread, or the empty string.
const char16_t* ThreadGetName(uint64_t threadId);
// Levels 1 to 5: lowest, below normal, normal, above normal, highest. Best
// effort: raising a priority may need rights the process does not have.
void ThreadSetPriority(CThread* thread, int level);
// Processors the process may run on (its affinity mask, no more than its
// control group's CPU limit); cached after the first non-zero answer.
unsigned ThreadGetProcessorCount();

// The calling thread's must-not-wait flag: blocking calls on a thread that
// sets it are assertion failures ("AssertCanWait").
void ThreadSetFailWaitCall(bool failWait);
bool ThreadGetFailWaitCall();
void ThreadAssertCanWait();

// ---- Thread pools ----

enum ThreadPoolType : unsigned {
    THREAD_POOL_COMPUTE = 0,
    THREAD_POOL_SOCKET = 1,
    THREAD_POOL_FILE = 2,
    THREAD_POOLS = 3,
};

constexpr unsigned THREAD_POOL_MAX_THREAD_COUNT = 64;

class CThreadPool;
using ThreadPoolCallback = void (*)(void* parameter);

// Fixes a pool's thread count before the pools exist; once per pool.
void ThreadPoolSetThreadPoolCount(unsigned pool, unsigned count);
CThreadPool* ThreadPoolGet(unsigned type);
unsigned ThreadPoolGetThreadCount(unsigned type);
// Starts the platform when needed.
unsigned ThreadPoolGetComputeThreadCount();
// Runs callback(parameter) on one thread of the pool.
void ThreadPoolQueueCompute(ThreadPoolCallback callback, void* parameter);
void ThreadPoolQueueSocket(ThreadPoolCallback callback, void* parameter);
// Runs callback(parameter) once on every Compute thread.
void ThreadPoolRunOnEachComputeThread(ThreadPoolCallback callback, void* parameter);
// Runs callback(parameter) on the timer thread.
void ThreadQueueApc(ThreadPoolCallback callback, void* parameter);

// The thread list's lock, held while the list is walked.
CCriticalSection& ThreadListGetLock();
// The listed threads; walk under ThreadListGetLock().
TList<CThread>& ThreadListGet();

// ---- Watchdog ----

constexpr unsigned WATCHDOG_KEY_CHORD = 0x1;     // dump every thread on the key chord
constexpr unsigned WATCHDOG_STALLED_THREAD = 0x2;  // report a watched thread that stalls

// ORs the flags in and starts the watchdog when they are non-zero.
void WatchdogEnable(unsigned flags);
// The input layer answers whether D, L, Alt, Shift and Ctrl are all held.
using WatchdogKeyChordProc = bool (*)();
void WatchdogSetKeyChordProc(WatchdogKeyChordProc proc);
// Called by the error path: no thread counts as stalled for 60 s after a report.
void ThreadNoteErrorReport();

// The start-up of the thread module: the thread list and its lock.
void ExeThreadStartup();
