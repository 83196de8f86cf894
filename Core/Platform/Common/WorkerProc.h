#pragma once
// Worker procedures: functions every Compute pool thread calls between two
// waits on its queue. Each answers how many milliseconds it can wait before
// it wants to run again; the least answer becomes the thread's next wait.
// The list is lock-free: threads run it on every pass while others add and
// remove procedures. A procedure removed while another thread runs the list
// may still be called once by that run.

#include <cstdint>

// The 1-based index of the calling Compute thread; the wait it can stand.
using WorkerProcFn = uint32_t (*)(unsigned threadIndex);

constexpr uint32_t WORKER_PROC_NO_WISH = 0xFFFFFFFF;

// False when the procedure is already registered.
bool WorkerProcAdd(WorkerProcFn workerProc);
// False when it is not registered (true when it was already being removed).
bool WorkerProcRemove(WorkerProcFn workerProc);
// Runs every registered procedure once, in ascending order of their
// addresses; the least wait they asked for, WORKER_PROC_NO_WISH for none.
uint32_t WorkerProcRun(unsigned threadIndex);

// The start-up of the worker-procedure list: its head and tail nodes.
void ExeWorkerProcStartup();
