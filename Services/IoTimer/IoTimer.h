#pragma once
// Timers of the network layer on their own thread, "IoTimer". A timer
// procedure returns its own next delay in milliseconds: -1 leaves the timer
// unscheduled; another negative value is an error, logged once per timer and
// taken as 120000 ms. Procedures run outside every lock of this module.

#include <cstdint>

struct IoTimer;

using IoTimerProc = int32_t (*)(void* param);
using IoTimerDeleteProc = void (*)(void* param);

constexpr int32_t IO_TIMER_NEVER = -1;
constexpr int32_t IO_TIMER_NEGATIVE_DELAY_MS = 120000;

// Schedules the timer firstDelayMs from now (-1: not scheduled). The first
// call starts the thread. The name is kept for the log (a static text).
void IoTimerCreate(IoTimer** outTimer, IoTimerProc proc, int32_t firstDelayMs, const char* name, void* param);
// Queues the timer for deletion on the timer thread, which calls the
// delete procedure (when given) with the parameter before freeing it. A
// timer is destroyed once.
void IoTimerDestroyEx(IoTimer* timer, IoTimerDeleteProc deleteProc);
// With wait, returns only when the timer thread is no longer inside this
// timer's procedure; never call that from the procedure itself.
void IoTimerDestroy(IoTimer* timer, bool wait);

// Ends the thread and frees the timers queued for deletion; every other
// timer must have been destroyed. Registered on the exit list by the first
// timer.
void IoTimerShutdown();
