// Start-up and shutdown of the job manager, its workers, and the job and
// group operations.

#include "Services/JobManager/JobManager.h"

#include <atomic>
#include <cerrno>
#include <new>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/PlatformInfo.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/JobManager/JobManagerInt.h"

namespace {

constexpr uint32_t DEFAULT_PREALLOC_JOBS = 2048;
constexpr uint32_t DEFAULT_PREALLOC_GROUPS = 1024;
constexpr uint32_t DEFAULT_STACK_SIZE = 0x40000;
constexpr unsigned MIN_REFILL = 8;
constexpr unsigned QUEUE_NODE_REFILL = 256;
constexpr unsigned THREAD_NAME_MAX = 256;
// An owner waiting for its group's last jobs watches the count this long.
constexpr unsigned WORKER_SPIN = 2048;  // about 40 us of pause instructions
// An idle worker watches for new work a few microseconds, its looks ever
// further apart, and then sleeps: it yields the processor to no one in a
// loop, and an idle worker costs the machine nothing after that.
constexpr unsigned WORKER_IDLE_SPIN = 1024;
constexpr unsigned WORKER_SPIN_STEP_MAX = 16;
// The semaphore counts one release per queued job; the platform's limit on a
// count is far beyond any number of job records.
constexpr uint32_t SEMAPHORE_MAXIMUM = 0x7FFFFFFF;

void InitGroup(void* record) { new (record) JmGroup(); }

constinit CJmFreeList s_jobs(sizeof(JmJob), nullptr);
constinit CJmFreeList s_groups(sizeof(JmGroup), InitGroup);
static_assert(JOB_PRIORITY_COUNT == JM_STASH_SLOTS);
constinit CJmQueue s_queues[JOB_PRIORITY_COUNT] = {CJmQueue(0), CJmQueue(1), CJmQueue(2)};
constinit CCriticalSection s_lock;
constinit bool s_useLock = false;
constinit std::atomic<bool> s_quit{false};
constinit unsigned s_threadsCount = 0;
constinit CThread** s_threads = nullptr;
constinit CSemaphore* s_jobSemaphore = nullptr;
constinit bool s_queuesReady = false;
// Whether idle workers and waiting owners spin before they sleep: only when
// every worker and one waiting owner have a processor of their own, else a
// spinning thread takes the processor from the thread it waits for.
constinit bool s_spin = false;
// Workers that have found no job and wait for one, spinning or asleep: a
// hint for callers that split their work only when someone can take it.
constinit std::atomic<uint32_t> s_idleWorkers{0};

// Serialises one operation in the locked mode; nothing in the lock-free one.
class CJmScope : CCriticalSectionScopeIf {
public:
    CJmScope() : CCriticalSectionScopeIf(s_useLock ? &s_lock : nullptr) {}
};


JmJob* TakeJobRecord() {
    CJmScope scope;
    return static_cast<JmJob*>(s_jobs.Take());
}

void GiveJobRecord(JmJob* job) {
    CJmScope scope;
    s_jobs.Give(job);
}

// Each thread keeps the last group record it gave back for its next group:
// an owner that creates, waits for and frees one group after another then
// takes and gives no record through the shared list. The kept record still
// counts as live; it goes back when the thread ends or shuts the manager down.
struct KeptGroup {
    JmGroup* group = nullptr;
    uint32_t generation = 0;

    void GiveBack() {
        if (group && generation == s_groups.Generation()) {
            CJmScope scope;
            s_groups.Give(group);
        }
        group = nullptr;
    }
    ~KeptGroup() { GiveBack(); }
};
thread_local KeptGroup t_keptGroup;

JmGroup* TakeGroupRecord() {
    KeptGroup& kept = t_keptGroup;
    if (JmGroup* group = kept.group) {
        kept.group = nullptr;
        if (kept.generation == s_groups.Generation())
            return group;
    }
    CJmScope scope;
    return static_cast<JmGroup*>(s_groups.Take());
}

void GiveGroupRecord(JmGroup* group) {
    KeptGroup& kept = t_keptGroup;
    const uint32_t generation = s_groups.Generation();
    if (!kept.group || kept.generation != generation) {
        kept.group = group;
        kept.generation = generation;
        return;
    }
    CJmScope scope;
    s_groups.Give(group);
}

void QueueJob(JmJob* job) {
    ASSERT(job->header.priority < JOB_PRIORITY_COUNT);
    {
        CJmScope scope;
        s_queues[job->header.priority].Enqueue(job);
    }
    s_jobSemaphore->Release();
}

JmGroup* LastGroup(JmGroup* group) {
    while (JmGroup* next = AtomicLoad(&group->subGroup))
        group = next;
    return group;
}

// A group's jobs are done: the sub-groups that follow start, up to the first
// that still has jobs to run.
void ActivateFollowing(JmGroup* group) {
    for (JmGroup* sub = AtomicLoad(&group->subGroup); sub; sub = AtomicLoad(&sub->subGroup)) {
        if (AtomicExchange(&sub->active, 1u))
            return;
        if (AtomicLoad(&sub->jobCount)) {
            for (JmJob* job = AtomicLoad(&sub->jobs); job; job = job->header.next) {
                if (AtomicAnd(&job->header.state, ~uint32_t{JOB_STATE_UNQUEUED}) & JOB_STATE_UNQUEUED)
                    QueueJob(job);
            }
            return;
        }
    }
}

void RunJob(JmJob* job) {
    job->header.proc(job);
    JmGroup* group = job->header.group;
    JmGroup* root = group->root;
    AtomicOr(&job->header.state, JOB_STATE_DONE);
    if (!AtomicDecrement(&group->jobCount))
        ActivateFollowing(group);
    if (!AtomicDecrement(&root->pendingCount))
        root->event.Set();
}

// A queue entry names a job that nobody else runs, or a stale one: the job
// was claimed by a waiting thread, or its record has since been reset for
// another use (it then shows JOB_STATE_UNQUEUED before its entry is popped).
JmJob* ClaimPopped(JmJob* job) {
    uint32_t state = AtomicLoad(&job->header.state);
    for (;;) {
        if (state & JOB_STATE_UNQUEUED)
            return nullptr;
        const uint32_t found =
            AtomicCompareExchange(&job->header.state, state | JOB_STATE_UNQUEUED | JOB_STATE_CLAIMED, state);
        if (found == state)
            break;
        state = found;
    }
    if (!(state & JOB_STATE_CLAIMED))
        return job;
    if (state & JOB_STATE_FREE_PENDING)
        GiveJobRecord(job);
    return nullptr;
}

JmJob* TakeQueuedJob() {
    for (unsigned priority = JOB_PRIORITY_COUNT; priority-- > 0;) {
        for (;;) {
            JmJob* job;
            {
                CJmScope scope;
                job = static_cast<JmJob*>(s_queues[priority].Dequeue());
            }
            if (!job)
                break;
            if (JmJob* owned = ClaimPopped(job))
                return owned;
        }
    }
    return nullptr;
}

// Whether an idle worker's recent watches found work. A worker whose
// watches keep ending in sleep (work that comes once a frame, or none)
// sleeps at once on most of its idle turns, fewer watches the more it
// missed, down to one turn in 256: a worker without work takes no
// processor. One in a stream of jobs keeps watching.
class CWorkerSpinHint {
public:
    bool ShouldSpin() {
        if (!m_skip)
            return true;
        --m_skip;
        return false;
    }
    void Record(bool caught) {
        if (caught) {
            m_misses = 0;
            return;
        }
        if (m_misses < MISSES_MAX)
            ++m_misses;
        m_skip = (1u << m_misses) - 1;
    }

private:
    static constexpr unsigned MISSES_MAX = 8;
    unsigned m_skip = 0;    // idle turns still to sleep without watching
    unsigned m_misses = 0;  // watches in a row that found nothing
};

constinit thread_local CWorkerSpinHint t_workerSpin;

// A worker that has run out of jobs tries the semaphore for a moment before
// it sleeps on it: work that arrives meanwhile costs no kernel call on
// either side.
bool SpinForWakeUp() {
    if (!s_spin || !t_workerSpin.ShouldSpin())
        return false;
    // The pauses between looks grow, so that idle workers read the
    // semaphore's line less often while the thread that queues writes it.
    unsigned pauses = 1;
    for (unsigned spent = 0; spent < WORKER_IDLE_SPIN; spent += pauses) {
        if (s_jobSemaphore->TryWait()) {
            t_workerSpin.Record(true);
            return true;
        }
        if (s_quit.load(std::memory_order_relaxed))
            return false;
        for (unsigned i = 0; i < pauses; ++i)
            AtomicPause();
        if (pauses < WORKER_SPIN_STEP_MAX)
            pauses *= 2;
    }
    t_workerSpin.Record(false);
    return false;
}

// The queue nodes this thread has given back and still holds in its runs go
// to the shared lists before it sleeps, for the threads that queue meanwhile.
void FlushGivenNodes() {
    CJmScope scope;
    for (CJmQueue& queue : s_queues)
        queue.Nodes().FlushGiven();
}

unsigned WorkerProc(IThread*, void*) {
    for (;;) {
        // A worker that finds its next job at once never counts as idle, so
        // a stream of jobs costs no writes to the shared count.
        if (!s_jobSemaphore->TryWait()) {
            s_idleWorkers.fetch_add(1, std::memory_order_relaxed);
            if (!SpinForWakeUp()) {
                FlushGivenNodes();
                s_jobSemaphore->Wait();
            }
            s_idleWorkers.fetch_sub(1, std::memory_order_relaxed);
        }
        if (s_quit.load(std::memory_order_acquire))
            break;
        if (JmJob* job = TakeQueuedJob())
            RunJob(job);
    }
    return 0;
}

// Where a waiting thread's search for work goes on. Jobs it has passed stay
// out of reach: in an active group they are queued already and were claimed
// or popped; the owner adds none while it waits.
struct ClaimCursor {
    JmGroup* group;
    JmJob* job;
};

// A queued job of the chain that this thread claims, walking the group's
// jobs and then those of each following sub-group that has any.
JmJob* ClaimJob(ClaimCursor* cursor) {
    CJmScope scope;
    for (;;) {
        for (JmJob* job = cursor->job; job; job = job->header.next) {
            const uint32_t state = AtomicLoad(&job->header.state);
            if ((state & (JOB_STATE_UNQUEUED | JOB_STATE_CLAIMED)) == 0 &&
                !(AtomicOr(&job->header.state, JOB_STATE_CLAIMED) & JOB_STATE_CLAIMED)) {
                cursor->job = job->header.next;
                return job;
            }
        }
        JmGroup* next = AtomicLoad(&cursor->group->subGroup);
        JmJob* jobs = next ? AtomicLoad(&next->jobs) : nullptr;
        if (!jobs) {
            cursor->job = nullptr;
            return nullptr;
        }
        cursor->group = next;
        cursor->job = jobs;
    }
}

// A group being reset is used by no other thread: the counts and links reach
// the workers through the interlocked operations that queue its first job.
void ResetGroupRecord(JmGroup* group) {
    group->event.Reset();
    AtomicStoreRelaxed(&group->jobCount, 1u);
    AtomicStoreRelaxed(&group->jobs, static_cast<JmJob*>(nullptr));
    AtomicStoreRelaxed(&group->subGroup, static_cast<JmGroup*>(nullptr));
    AtomicStoreRelaxed(&group->pendingCount, 1u);
}

int PlatformPriorityLevel(int32_t threadPriority) {
    const int level = threadPriority + 3;
    return level < 1 ? 1 : level > 5 ? 5 : level;
}

void ReleaseRecordsIfIdle() {
    if (!s_jobs.Live())
        s_jobs.Release();
    if (!s_groups.Live())
        s_groups.Release();
    for (CJmQueue& queue : s_queues)
        queue.Release();
    s_queuesReady = false;
}

void JobManagerExit() {
    if (s_threadsCount)
        JmShutdown();
    s_jobs.Release();
    s_groups.Release();
}

}  // namespace

unsigned JmCalcDefaultThreadCount(unsigned logicalProcessors, unsigned cores) {
    if (logicalProcessors > cores && logicalProcessors > 2)
        return logicalProcessors - 2;
    return cores > 1 ? cores - 1 : 1;
}

void JmGetDefaultSetup(JmSetupData* setup) {
    ASSERT(setup);
    // The processors this process may use, not the machine's: a process
    // pinned to two of them or given two by its control group gets the
    // workers of a two-processor machine.
    unsigned hardwareThreads = 0;
    const unsigned cores = PlatformGetUsableProcessorTopology(&hardwareThreads);
    const unsigned jobThreads = JmCalcDefaultThreadCount(hardwareThreads, cores);
    ASSERT(jobThreads && (jobThreads <= hardwareThreads));
    *setup = {sizeof(JmSetupData), DEFAULT_PREALLOC_JOBS, DEFAULT_PREALLOC_GROUPS, jobThreads, DEFAULT_STACK_SIZE,
              0, 0};
}

void JmStartup(const JmSetupData* setup) {
    JmSetupData defaults;
    if (!setup) {
        JmGetDefaultSetup(&defaults);
        setup = &defaults;
    }
    ASSERT(setup->size == sizeof(JmSetupData));
    ASSERTMSG(!s_threadsCount, "!s_threadsCount");
    ASSERT(setup->jobThreads);
    s_quit.store(false, std::memory_order_release);
    s_useLock = setup->useLock != 0;

    if (!s_queuesReady) {
        for (CJmQueue& queue : s_queues) {
            queue.Nodes().SetRefill(QUEUE_NODE_REFILL);
            queue.Init();
        }
        s_queuesReady = true;
    }
    s_jobs.Reserve(setup->preallocJobs);
    s_jobs.SetRefill(setup->preallocJobs / 2 > MIN_REFILL ? setup->preallocJobs / 2 : MIN_REFILL);
    s_groups.Reserve(setup->preallocGroups);
    s_groups.SetRefill(setup->preallocGroups / 2 > MIN_REFILL ? setup->preallocGroups / 2 : MIN_REFILL);
    s_jobSemaphore = MemNew<CSemaphore>(MemCategoryGetJobs(), 0, SEMAPHORE_MAXIMUM);
    s_spin = setup->jobThreads < ThreadGetProcessorCount();

    s_threads = static_cast<CThread**>(MemAlloc(1, sizeof(CThread*) * setup->jobThreads, 0, true, __FILE__, __LINE__,
                                                MemCategoryGetJobs()));
    s_threadsCount = setup->jobThreads;
    for (unsigned i = 0; i < setup->jobThreads; ++i) {
        char name[THREAD_NAME_MAX];
        StrPrintf(name, THREAD_NAME_MAX, "%s_%d", "JobWorker", static_cast<int>(i));
        char16_t wideName[THREAD_NAME_MAX];
        StrConvertAsciiToWide(wideName, name, THREAD_NAME_MAX);
        CThread* thread = nullptr;
        if (!ThreadCreate(WorkerProc, nullptr, wideName, &thread) || !thread) {
            LogPrintfA(LOG_ERROR, "Failed to create thread %s: (%d)", name, errno);
            ASSERTMSG(false, "JmStartup");
            continue;
        }
        // Raising a priority is best effort on this platform.
        if (setup->threadPriority)
            ThreadSetPriority(thread, PlatformPriorityLevel(setup->threadPriority));
        s_threads[i] = thread;
    }
}

void JmShutdown() {
    t_keptGroup.GiveBack();
    s_quit.store(true, std::memory_order_release);
    for (unsigned i = 0; i < s_threadsCount; ++i)
        s_jobSemaphore->Release();
    for (unsigned i = 0; i < s_threadsCount; ++i) {
        if (CThread* thread = s_threads[i]) {
            thread->StopAndWait();
            thread->Release();
        }
    }
    MemFree(s_threads, __FILE__, __LINE__);
    s_threads = nullptr;
    s_threadsCount = 0;
    // Entries still queued name jobs that their waiters ran (a record freed
    // since goes back here, as a worker's pop would give it back) or jobs of
    // groups nobody waits for, dropped.
    for (CJmQueue& queue : s_queues)
        while (void* entry = queue.Dequeue())
            (void)ClaimPopped(static_cast<JmJob*>(entry));
    ReleaseRecordsIfIdle();
    MemDelete(s_jobSemaphore);
    s_jobSemaphore = nullptr;
}

unsigned JmGetThreadCount() { return s_threadsCount; }

unsigned JmGetIdleThreadCount() { return s_threadsCount ? s_idleWorkers.load(std::memory_order_relaxed) : 0; }

JmJob* JmJobAlloc() {
    JmJob* job = TakeJobRecord();
    AtomicStore(&job->header.state, uint32_t{JOB_STATE_UNQUEUED});
    return job;
}

void JmJobFree(JmJob* job) {
    ASSERT(job);
    // A job still named by a queue entry goes back when that entry is popped.
    if (AtomicOr(&job->header.state, JOB_STATE_FREE_PENDING) & JOB_STATE_UNQUEUED)
        GiveJobRecord(job);
}

void JmJobReset(JmJob* job, JmJobProc proc, uint32_t priority) {
    ASSERT(job);
    job->header.proc = proc;
    job->header.group = nullptr;
    job->header.next = nullptr;
    job->header.priority = priority;
    // Published by the interlocked operations that add the job to a group.
    AtomicStoreRelease(&job->header.state, uint32_t{JOB_STATE_UNQUEUED});
}

JmGroup* JmGroupCreate() {
    ASSERT(s_threadsCount != 0);
    JmGroup* group = TakeGroupRecord();
    ResetGroupRecord(group);
    AtomicStoreRelaxed(&group->active, 1u);
    group->root = group;
    return group;
}

void JmGroupAddJob(JmGroup* group, JmJob* job) {
    ASSERT(group);
    JmGroup* last = LastGroup(group);
    AtomicIncrement(&group->root->pendingCount);
    job->header.group = last;
    job->header.next = AtomicLoad(&last->jobs);
    // Linked before the count rises (an interlocked add, a full barrier): an
    // activation that sees the count sees the job.
    AtomicStoreRelease(&last->jobs, job);
    AtomicIncrement(&last->jobCount);
    if (AtomicLoad(&last->active) &&
        (AtomicAnd(&job->header.state, ~uint32_t{JOB_STATE_UNQUEUED}) & JOB_STATE_UNQUEUED))
        QueueJob(job);
}

void JmGroupAddBarrier(JmGroup* group) {
    ASSERT(group);
    JmGroup* last = LastGroup(group);
    if (!AtomicLoad(&last->jobs))
        return;
    JmGroup* sub = TakeGroupRecord();
    ResetGroupRecord(sub);
    AtomicStore(&sub->active, 0u);
    sub->root = group;
    AtomicStore(&last->subGroup, sub);
    if (!AtomicDecrement(&last->jobCount)) {
        // Every earlier job has finished already.
        AtomicCompareExchange(&sub->active, 1u, 0u);
    }
}

void JmGroupWait(JmGroup* group) {
    ASSERT(group);
    if (AtomicLoad(&group->pendingCount) > 1) {
        ClaimCursor cursor{group, AtomicLoad(&group->jobs)};
        while (JmJob* job = ClaimJob(&cursor))
            RunJob(job);
    }
    if (AtomicDecrement(&group->pendingCount)) {
        // The last jobs are usually moments from done: watch the count for a
        // while before sleeping on the event.
        for (unsigned i = 0; s_spin && i < WORKER_SPIN && AtomicLoad(&group->pendingCount); ++i)
            AtomicPause();
        // The count decides. The event may still hold a set from the group's
        // last use: the thread that ended it sets the event after its count
        // reached zero, which can land after that wait's reset. Such a set is
        // cleared here; the set that ends this wait comes after the last
        // decrement, so a count still above zero after the clear is followed
        // by a set.
        for (;;) {
            group->event.Wait();
            if (!AtomicLoad(&group->pendingCount))
                break;
            group->event.Reset();
            if (!AtomicLoad(&group->pendingCount))
                break;
        }
    }
    AtomicDecrement(&LastGroup(group)->jobCount);

    JmGroup* sub = AtomicLoad(&group->subGroup);
    ResetGroupRecord(group);
    while (sub) {
        JmGroup* next = AtomicLoad(&sub->subGroup);
        ASSERTMSG(AtomicLoad(&sub->jobCount) == 0, "group->jobCount == 0");
        GiveGroupRecord(sub);
        sub = next;
    }
}

void JmJobWait(JmJob* job) {
    ASSERT(job);
    // A queued job nobody has claimed runs here; its queue entry is stale
    // from then on, as for a job a group's waiter claims.
    const uint32_t state = AtomicLoad(&job->header.state);
    if ((state & (JOB_STATE_UNQUEUED | JOB_STATE_CLAIMED | JOB_STATE_DONE)) == 0 &&
        !(AtomicOr(&job->header.state, JOB_STATE_CLAIMED) & JOB_STATE_CLAIMED)) {
        RunJob(job);
        return;
    }
    // Taken by a worker (or waiting for its group's barrier): it is moments
    // from done or will be run by the workers.
    for (unsigned i = 0; !(AtomicLoad(&job->header.state) & JOB_STATE_DONE); ++i) {
        if (s_spin && i < WORKER_SPIN)
            AtomicPause();
        else
            ThreadSleep(0);
    }
}

void JmGroupWaitAndFree(JmGroup* group) {
    JmGroupWait(group);
    AtomicDecrement(&group->jobCount);
    GiveGroupRecord(group);
}

JmRecordCounts JmGetRecordCounts() {
    unsigned nodes = 0;
    for (CJmQueue& queue : s_queues)
        nodes += queue.Nodes().Made();
    return {s_jobs.Made(), s_groups.Made(), nodes};
}

void JobManagerStartup() { StartupRegisterExit(JobManagerExit); }
