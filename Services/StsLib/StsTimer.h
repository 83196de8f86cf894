#pragma once
// The STS task timer: every deferred and periodic piece of the STS library is
// a task whose Run returns the delay in milliseconds until it wants to run
// again (STS_TASK_NEVER: not until it is scheduled again). Scheduling puts the
// task's timer entry into one process-wide queue ordered by due time; the
// thread "StsTimer" sleeps until the earliest entry is due and hands the
// running of due tasks to the Compute pool, so no task runs on the timer
// thread itself.
//
// Due times are the core's 32-bit millisecond tick (TimeGetMs, which tests
// may override) and compare by signed difference, so the tick may wrap.
// Runs of scheduled tasks are serialised: at most one pool thread drains the
// queue at a time. A task's destruction waits for its own run to finish on
// another thread; a task may destroy itself inside Run.

#include <cstdint>

constexpr int32_t STS_TASK_NEVER = -1;
// What a negative delay other than STS_TASK_NEVER is taken as.
constexpr int32_t STS_TASK_NEGATIVE_DELAY_MS = 120000;

struct StsTimerEntry;

class CStsTask {
public:
    // The delay until the next run, in milliseconds, or STS_TASK_NEVER.
    virtual int32_t Run() = 0;

protected:
    CStsTask() = default;
    // Destroys the timer entry. A task whose Run reads its own members calls
    // StsTaskDestroyTimer first in its own destructor, so that a run on
    // another thread has finished before those members go.
    ~CStsTask();
    CStsTask(const CStsTask&) = delete;
    CStsTask& operator=(const CStsTask&) = delete;

private:
    friend struct StsTimerAccess;
    StsTimerEntry* m_timer = nullptr;  // made on the first scheduling
};

// Sets the enabled flag and starts the thread "StsTimer".
void StsTimerInitialize();
// Clears the enabled flag, stops the thread, then empties the queue; entries
// of destroyed tasks are freed, the others are only taken out.
void StsTimerShutdown();
bool StsTimerIsEnabled();
// Makes the timer thread read the clock again (a clock set by hand).
void StsTimerWake();

// Schedules the task's next run after delayMs. With keepEarlier an entry
// already due earlier keeps its time. STS_TASK_NEVER takes the entry out of
// the queue, unless keepEarlier is set, which then changes nothing.
void StsTaskSchedule(CStsTask* task, int32_t delayMs, bool keepEarlier);
// Called by every task's destructor; returns once no run of the task is in
// progress on another thread. Nothing to do for a task never scheduled.
void StsTaskDestroyTimer(CStsTask* task);
// Runs the task once on the Compute pool, at once, beside its timer entry;
// the result of that run is ignored. The caller keeps the task alive.
void StsTaskRunNow(CStsTask* task);
