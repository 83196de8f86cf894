#pragma once
// The thread module's pieces shared with the platform module, the IO layers
// and their tests.

#include <cstdint>

#include "Core/Platform/Common/Thread.h"

struct IoOp;
class CIoConn;
class CThreadQueue;

// Pool operations travel as IoOp records with a null key.
enum ThreadPoolOpKind : uint32_t {
    POOL_OP_WAKE = 0,
    POOL_OP_BARRIER = 1,
    POOL_OP_CALLBACK = 2,
    POOL_OP_QUIT = 3,
};

// Creates the pools and the timer thread (run once by PlatformInit).
void ThreadPoolsInit();
// Stops the timer thread, the pools and the watchdog and waits for the
// platform threads to end (run by PlatformShutdown).
void ThreadPoolsShutdown();
bool ThreadPoolsAreRunning();

// Queues a completion: key null for the pool's own operations.
void ThreadPoolPost(unsigned pool, CIoConn* key, IoOp* op, uint32_t bytes);
void ThreadPoolPostOp(unsigned pool, ThreadPoolOpKind kind, ThreadPoolCallback callback, void* parameter);
// The pool's completion queue, where sockets register their descriptors.
CThreadQueue* ThreadPoolGetQueue(unsigned pool);

// One sample of the pools' statistics, as the timer thread takes it once a
// second; `now` is the millisecond clock.
void ThreadPoolSampleStats(uint32_t now);

// Whether the timer thread takes its samples (tests take their own).
void ThreadTimerSetSampling(bool enabled);

// Timer thread pacing: the wake-up pass length and the passes per sample.
constexpr uint32_t THREAD_TIMER_PASS_MS = 40;
constexpr unsigned THREAD_TIMER_PASSES_PER_SAMPLE = 25;

// Watchdog timings.
constexpr uint32_t WATCHDOG_WAIT_MS = 5000;
constexpr uint32_t WATCHDOG_STALL_MS = 120000;
constexpr uint32_t WATCHDOG_QUIET_AFTER_REPORT_MS = 60000;

// The first watched, awake thread whose heartbeat is older than the stall
// limit, or null; a thread found gets its heartbeat set to now so that it is
// reported once per stall period. The thread list's lock must be held.
CThread* WatchdogFindStalledThread(uint32_t now);
// Hands the listed threads to the error module's all-threads report; with a
// blocked thread the process then ends. The thread list's lock must be held.
void ThreadReportThreads(CThread* blocked);
void WatchdogShutdown();

// Thread creation with a stack size for the pool threads (0: the default).
bool ThreadCreateWithStack(ThreadProc proc, void* argument, const char16_t* name, unsigned stackBytes,
                           CThread** outThread);
