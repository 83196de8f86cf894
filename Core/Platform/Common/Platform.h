#pragma once
// The platform layer's life cycle and its performance counters.
//
// PlatformInit brings the thread pools up on first need (every pool, file,
// socket and look-up entry point calls it); PlatformShutdown takes the layers
// down in a fixed order: the platform file layer, asynchronous files, sockets,
// address look-ups, directory change monitors, then threads and pools. The
// platform is never started again after a shutdown. The exit event is what
// the main thread waits on while the client runs.

#include <cstdint>

enum PlatformState : unsigned {
    PLATFORM_STATE_NONE = 0,
    PLATFORM_STATE_RUNNING = 1,
    PLATFORM_STATE_SHUTTING_DOWN = 2,
    PLATFORM_STATE_SHUT_DOWN = 3,
};

void PlatformInit();
void PlatformShutdown();
unsigned PlatformGetState();
bool PlatformIsRunning();

// The exit event: manual-reset, signalled once when the client quits.
void PlatformSignalExit();
void PlatformWaitExit();
bool PlatformIsExitSignaled();

// SIGINT and SIGTERM: blocked in the calling thread (and so in every thread
// it starts later) and taken by a thread of the platform's own, which calls
// onStop with the signal's number, once. A stop signal more than a second
// after the first ends the process as the signal itself would. Called first
// in main, before any other thread starts; false when the catcher could not
// start (the signals keep their default action then).
using PlatformStopProc = void (*)(int signal);
bool PlatformCatchStopSignals(PlatformStopProc onStop);
// "SIGINT" or "SIGTERM" for a stop signal's number; null for any other.
const char* PlatformGetStopSignalName(int signal);

// ---- Performance counters ----
//
// 35 process-wide 32-bit counters, each in its own cache line, changed with
// interlocked operations and read without a lock.

enum PerfCounter : unsigned {
    PERF_THREADS_LIVE = 0,
    PERF_THREADS_STARTED = 1,
    PERF_SOCKET_WRITE_BYTES_IN_FLIGHT = 2,
    PERF_SOCKET_WRITE_BYTES_QUEUED = 3,
    PERF_SOCKET_CONNECTIONS = 4,
    PERF_SOCKET_ACCEPTED = 5,
    PERF_SOCKET_CONNECTS_PENDING = 6,
    PERF_SOCKET_CONNECTS_STARTED = 7,
    PERF_SOCKET_BACKLOG_CLOSES = 8,
    PERF_COMPUTE_THREADS_LIVE = 9,
    PERF_COMPUTE_THREADS_STARTED = 10,
    PERF_COMPUTE_THREADS_BUSY = 11,
    PERF_COMPUTE_THREADS_BUSY_MAX = 12,
    PERF_COMPUTE_OPS_PER_SECOND = 13,
    PERF_COMPUTE_LONGEST_RUN_MS = 14,
    PERF_SOCKET_THREADS_LIVE = 15,
    PERF_SOCKET_THREADS_STARTED = 16,
    PERF_SOCKET_OPS_PER_SECOND = 17,
    PERF_FILE_THREADS_LIVE = 18,
    PERF_FILE_THREADS_STARTED = 19,
    PERF_FILE_OPS_PER_SECOND = 20,
    PERF_FILE_READ_BYTES_PENDING = 21,
    PERF_FILE_WRITE_BYTES_PENDING = 22,
    PERF_FILE_OPEN = 23,
    PERF_LOOKUPS_PENDING = 24,
    PERF_LOOKUPS_STARTED = 25,
    PERF_FILE_READS_PENDING = 26,
    PERF_FILE_WRITES_PENDING = 27,
    PERF_COMPUTE_CALLBACKS_QUEUED = 28,
    PERF_SOCKET_CALLBACKS_QUEUED = 29,
    PERF_VIRTUAL_TOTAL_MB = 30,  // computed on read
    PERF_VIRTUAL_USED_MB = 31,   // computed on read
    PERF_SOCKET_IPV6_CONNECTIONS = 32,
    PERF_SOCKET_BYTES_SENT = 33,
    PERF_SOCKET_BYTES_RECEIVED = 34,
    PERF_COUNTERS = 35,
};

uint32_t PerfGet(unsigned perf);
void PerfSet(unsigned perf, uint32_t value);
void PerfAdd(unsigned perf, uint32_t value);
void PerfSubtract(unsigned perf, uint32_t value);
void PerfIncrement(unsigned perf);
void PerfDecrement(unsigned perf);

// The start-up of the platform module: the exit event and the process-wide
// settings the socket layer needs.
void ExePlatformStartup();
