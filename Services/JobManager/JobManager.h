#pragma once
// The job manager: short pieces of work (jobs) run on a fixed pool of worker
// threads. A caller takes a job record, writes a procedure and its data into
// it, adds it to a group and later waits for the group; while it waits, the
// waiting thread runs queued jobs of that same group itself. Jobs have three
// priorities (higher first, first in first out within one), and barriers
// split a group into a chain of sub-groups that run one after another.
//
// The queues and the free lists of records are lock-free; with `useLock` set
// every queue and free-list operation runs under one lock instead. Only the
// owner of a group (one thread) adds jobs and barriers to it and waits on
// it; any thread may run its jobs.

#include <cstdint>

#include "Core/Platform/Common/Sync.h"

constexpr unsigned JOB_PRIORITY_COUNT = 3;
constexpr unsigned JOB_RECORD_BYTES = 256;

enum JmJobState : uint32_t {
    JOB_STATE_UNQUEUED = 1,      // not waiting in a queue
    JOB_STATE_CLAIMED = 2,       // a thread has taken it to run it
    JOB_STATE_DONE = 4,          // the procedure has returned
    JOB_STATE_FREE_PENDING = 8,  // freed while a queue entry still named it
};

struct JmJob;
struct JmGroup;
using JmJobProc = void (*)(JmJob* job);

struct JmJobHeader {
    JmJobProc proc;
    JmGroup* group;  // set when the job is added
    JmJob* next;     // the next job of the group (newest first)
    uint32_t state;  // JmJobState bits, changed by interlocked operations
    uint32_t priority;
};

// A job record of 256 bytes: the header, then the creator's argument words.
struct JmJob {
    JmJobHeader header;
    alignas(16) unsigned char data[JOB_RECORD_BYTES - sizeof(JmJobHeader)];

    template <class T>
    T* Data() {
        static_assert(sizeof(T) <= sizeof(data) && alignof(T) <= 16, "job data does not fit the record");
        return reinterpret_cast<T*>(data);
    }
};
static_assert(sizeof(JmJob) == JOB_RECORD_BYTES);

struct JmGroup {
    uint32_t jobCount;      // unfinished jobs plus one open count
    JmJob* jobs;            // newest first
    uint32_t active;        // 0 or 1
    CEvent event;           // manual reset; set when the whole chain is done
    JmGroup* subGroup;      // the next group of the barrier chain
    JmGroup* root;          // the head of the chain
    uint32_t pendingCount;  // on the root: unfinished jobs of the chain plus one
};

struct JmSetupData {
    uint32_t size;  // sizeof(JmSetupData)
    uint32_t preallocJobs;
    uint32_t preallocGroups;
    uint32_t jobThreads;
    uint32_t stackSize;      // not read: workers get the platform's stack size
    int32_t threadPriority;  // -2 lowest to 2 highest, 0 normal
    uint32_t useLock;
};

// The default worker count for the processors a process may use: logical processors less two on a
// machine with more logical processors than cores and more than two of them,
// else the cores less one, at least one.
unsigned JmCalcDefaultThreadCount(unsigned logicalProcessors, unsigned cores);

void JmGetDefaultSetup(JmSetupData* setup);
// Null takes the defaults.
void JmStartup(const JmSetupData* setup);
// Stops the workers; queued jobs are not run.
void JmShutdown();
// 0 when the manager is not running: callers then do the work themselves.
unsigned JmGetThreadCount();
// Workers waiting for a job at this moment (0 when the manager is not
// running). A hint, out of date as soon as it is read: a caller splits work
// that its own thread could do only when someone is free to take a share.
unsigned JmGetIdleThreadCount();

// A record with state JOB_STATE_UNQUEUED; the caller sets proc, priority and
// its data, and clears group and next.
JmJob* JmJobAlloc();
void JmJobFree(JmJob* job);
// Prepares a finished job record for another use.
void JmJobReset(JmJob* job, JmJobProc proc, uint32_t priority);

// An empty, active group.
JmGroup* JmGroupCreate();
void JmGroupAddJob(JmGroup* group, JmJob* job);
// Jobs added after the barrier start when every job added before it is done.
void JmGroupAddBarrier(JmGroup* group);
// Returns when every job of the chain is done, running queued jobs of the
// chain meanwhile. The group is then empty and reusable.
void JmGroupWait(JmGroup* group);
// Returns when one job added to a group is done, running it on the calling
// thread when no worker has taken it yet. Any thread may wait for a job it
// needs finished without touching the group, which stays its owner's to
// wait on and reuse.
void JmJobWait(JmJob* job);
void JmGroupWaitAndFree(JmGroup* group);

// Records made so far (for tests and statistics): jobs, groups and queue nodes.
struct JmRecordCounts {
    unsigned jobs;
    unsigned groups;
    unsigned nodes;
};
JmRecordCounts JmGetRecordCounts();

// Registers the exit step that frees what the manager still holds.
void JobManagerStartup();
