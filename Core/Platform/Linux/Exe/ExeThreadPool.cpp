// The three thread pools: their threads, their operations and queued callbacks.

#include <unistd.h>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Common/WorkerProc.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"
#include "Core/Platform/Linux/Exe/ExeThreadQueue.h"

namespace {

constexpr unsigned POOL_WAIT_ENTRIES = 8;
constexpr uint32_t POOL_IO_WAIT_MS = 1000;
constexpr uint32_t POOL_BARRIER_WAIT_MS = 1000;
constexpr uint32_t POOL_MINUTE_MS = 60000;
constexpr uint32_t SHUTDOWN_WAIT_STEP_MS = 10;
constexpr uint32_t SHUTDOWN_WAIT_MAX_MS = 10000;

// Indexed by pool type. A pool with perProcessor set gets the processor count plus defaultExtra,
// so 8 processors give 8 + 2 = 10 Compute threads; the others get defaultExtra alone.
struct PoolSetting {
    const char16_t* name;
    unsigned defaultExtra;  // the Compute pool adds the processors to it
    bool perProcessor;
    unsigned perfLive;
    unsigned perfStarted;
    unsigned perfOps;
};

constexpr PoolSetting s_poolSettings[THREAD_POOLS] = {
    {u"Compute", 2, true, PERF_COMPUTE_THREADS_LIVE, PERF_COMPUTE_THREADS_STARTED, PERF_COMPUTE_OPS_PER_SECOND},
    {u"Socket", 2, false, PERF_SOCKET_THREADS_LIVE, PERF_SOCKET_THREADS_STARTED, PERF_SOCKET_OPS_PER_SECOND},
    {u"File", 2, false, PERF_FILE_THREADS_LIVE, PERF_FILE_THREADS_STARTED, PERF_FILE_OPS_PER_SECOND},
};

// Derives from IoOp so that the queue can link it like a completion. PostOp allocates it and
// DispatchPoolOp frees it after running it. DispatchPoolOp casts each record with a null key to
// this type, so nothing else may be posted without a key.
struct ThreadPoolOp : IoOp {
    ThreadPoolOpKind kind;
    ThreadPoolCallback callback;
    void* parameter;
};

// Each thread's counters take 64 bytes of their own, so that threads
// updating them rarely share a cache line (the heap gives 16-byte alignment).
struct ThreadSlot {
    CThreadPool* pool;
    CThread* thread;
    unsigned index;  // from 1
    std::atomic<uint32_t> handled;
    std::atomic<uint32_t> longestRun;
    std::atomic<bool> busy;
    // With 8-byte pointers the fields take 16 + 12 + 1 = 29 bytes, which leaves 35 of padding. A
    // new field has to be subtracted here too, or the assertion below fails.
    uint8_t padding[64 - 2 * sizeof(void*) - 3 * sizeof(uint32_t) - sizeof(std::atomic<bool>)];
};
static_assert(sizeof(ThreadSlot) == 64);

struct EachThreadEntry {
    ThreadPoolCallback callback;
    void* parameter;
    uint64_t mask;  // Compute threads that have still to run it
};

}  // namespace

// Owns the queue and the slots. The threads hold pointers into m_slots, so the object must stay in
// place until DestroyPool has waited for them. m_barrier counts the threads inside Barrier, and
// m_quit the threads that have still to take a quit during shutdown.
class CThreadPool {
public:
    unsigned m_type = 0;
    CThreadQueue m_queue;
    unsigned m_threadCount = 0;
    CEvent m_wakeAll{false, true};
    std::atomic<int> m_barrier{0};
    std::atomic<int> m_quit{0};
    unsigned m_perfLive = 0;
    unsigned m_perfStarted = 0;
    unsigned m_perfOps = 0;
    ThreadSlot m_slots[THREAD_POOL_MAX_THREAD_COUNT] = {};
    uint32_t m_minuteMax = 0;
    uint32_t m_minuteStart = 0;
    std::atomic<bool> m_shuttingDown{false};
};

namespace {

constinit CThreadPool* s_pools[THREAD_POOLS] = {};
// Counts set before the pools exist, read when each pool is created; 0 means no request, so the
// default applies.
constinit unsigned s_requestedCounts[THREAD_POOLS] = {};
constinit TArray<EachThreadEntry>* s_eachThread = nullptr;

// The acquire pairs with the release store in ThreadPoolsInit, so whoever sees the pointer also
// sees the finished pool. Null before the pools are created and after they are shut down.
CThreadPool* Pool(unsigned type) { return AtomicLoadAcquire(&s_pools[type]); }

void ValidatePoolType(unsigned type) {
    if (type >= THREAD_POOLS)
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'threadPool' of value %i", type);
}

void PostOp(CThreadPool* pool, ThreadPoolOpKind kind, ThreadPoolCallback callback, void* parameter) {
    ThreadPoolOp* op = MemNew<ThreadPoolOp>(MemCategoryGetThreading());
    op->kind = kind;
    op->callback = callback;
    op->parameter = parameter;
    pool->m_queue.Post(nullptr, op, 0);
}

// Every thread of the pool takes one barrier operation and waits for the
// others; the last to arrive releases one, which releases the next.
void Barrier(CThreadPool* pool) {
    // With three live threads, the first two arrive as 1 and 2, and each posts another barrier
    // operation and waits. The third arrives as 3, lowers the count to 2 and sets the event; the
    // next leaves 1 and sets it again; the last leaves 0 and sets nothing.
    int live = static_cast<int>(PerfGet(pool->m_perfLive));
    int arrived = ++pool->m_barrier;
    while (arrived < live) {
        PostOp(pool, POOL_OP_BARRIER, nullptr, nullptr);
        if (pool->m_wakeAll.WaitTimeout(POOL_BARRIER_WAIT_MS, false))
            break;
        // No release came within a second: the thread withdraws its arrival, reads the live count
        // again in case threads have started or ended, and arrives anew. If it is still short, the
        // loop posts a further operation.
        --pool->m_barrier;
        live = static_cast<int>(PerfGet(pool->m_perfLive));
        arrived = ++pool->m_barrier;
    }
    if (--pool->m_barrier != 0)
        pool->m_wakeAll.Set();
}

// Runs one pool operation; true for a quit.
bool DispatchPoolOp(CThreadPool* pool, IoOp* record) {
    ThreadPoolOp* op = static_cast<ThreadPoolOp*>(record);
    bool quit = false;
    switch (op->kind) {
    case POOL_OP_WAKE:
        break;
    case POOL_OP_BARRIER:
        Barrier(pool);
        break;
    case POOL_OP_CALLBACK:
        op->callback(op->parameter);
        // Lowered only after the callback has returned, so the counter includes callbacks that are
        // still running.
        if (pool->m_type == THREAD_POOL_COMPUTE)
            PerfDecrement(PERF_COMPUTE_CALLBACKS_QUEUED);
        else if (pool->m_type == THREAD_POOL_SOCKET)
            PerfDecrement(PERF_SOCKET_CALLBACKS_QUEUED);
        break;
    case POOL_OP_QUIT:
        // Each thread passes the quit on until every thread has one.
        if (--pool->m_quit != 0)
            PostOp(pool, POOL_OP_QUIT, nullptr, nullptr);
        // The thread leaves once its current batch is done and does not wait on the queue again,
        // so the quit it passed on goes to another thread. With 4 threads, DestroyPool posts the
        // first quit and the threads post the other 3.
        quit = true;
        break;
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'op->kind' of value %i",
                                static_cast<int>(op->kind));
        break;
    }
    MemDelete(op);
    return quit;
}

// Handles batches of up to 8 entries until a quit arrives. Compute threads also run the worker
// procs after each batch, even an empty one, and the value WorkerProcRun returns becomes their
// next queue timeout.
unsigned PoolThreadProc(IThread* thread, void* argument) {
    ThreadSlot* slot = static_cast<ThreadSlot*>(argument);
    CThreadPool* pool = slot->pool;
    CThread* self = static_cast<CThread*>(thread);
    thread->Watch();
    PerfIncrement(pool->m_perfLive);
    PerfIncrement(pool->m_perfStarted);

    const bool compute = pool->m_type == THREAD_POOL_COMPUTE;
    // Starting at 0 keeps the first queue wait from blocking, so a new Compute thread gets to the
    // worker procs before it sleeps on the queue.
    uint32_t timeout = compute ? 0 : POOL_IO_WAIT_MS;
    ThreadQueueEntry entries[POOL_WAIT_ENTRIES];
    bool quit = false;
    while (!quit) {
        // The watchdog looks only at awake threads, so time spent waiting for work does not count
        // as a stall.
        self->SetAwake(false);
        const unsigned taken = pool->m_queue.Wait(entries, POOL_WAIT_ENTRIES, timeout);
        self->SetAwake(true);
        for (unsigned i = 0; i < taken; ++i) {
            const ThreadQueueEntry& entry = entries[i];
            // Source entries carry neither key nor operation, so the source is tested first; an
            // entry with neither source nor key is a pool operation. A quit does not cut the batch
            // short, because the entries after it have already left the queue and would be lost.
            if (entry.source)
                entry.source->OnReady(entry.events);
            else if (entry.key)
                entry.key->OnCompletion(entry.op, entry.bytes);
            else if (DispatchPoolOp(pool, entry.op))
                quit = true;
        }
        slot->handled.fetch_add(taken, std::memory_order_relaxed);
        if (!compute || quit)
            continue;

        slot->busy.store(true, std::memory_order_relaxed);
        const uint32_t start = TimeGetMsRaw();
        timeout = WorkerProcRun(slot->index);
        const uint32_t run = TimeGetMsRaw() - start;
        slot->busy.store(false, std::memory_order_relaxed);
        if (run > slot->longestRun.load(std::memory_order_relaxed))
            slot->longestRun.store(run, std::memory_order_relaxed);
    }
    PerfDecrement(pool->m_perfLive);
    return 0;
}

// Runs every each-thread entry this Compute thread has not yet run.
uint32_t EachThreadRunner(unsigned threadIndex) {
    // Indices start at 1, so thread 3 owns bit 2, which is mask value 4. The bit is cleared under
    // the lock before the callback runs, so the thread runs each entry once. The callback itself
    // runs outside the lock and can take that lock without nesting.
    const uint64_t bit = uint64_t{1} << (threadIndex - 1);
    for (;;) {
        ThreadPoolCallback callback = nullptr;
        void* parameter = nullptr;
        {
            CCriticalSectionScope scope(ThreadListGetLock());
            TArray<EachThreadEntry>& table = *s_eachThread;
            for (unsigned i = 0; i < table.Count(); ++i) {
                if (!(table[i].mask & bit))
                    continue;
                table[i].mask &= ~bit;
                callback = table[i].callback;
                parameter = table[i].parameter;
                if (!table[i].mask)
                    table.RemoveAt(i);
                break;
            }
            if (!table.Count())
                WorkerProcRemove(EachThreadRunner);
        }
        if (!callback)
            return WORKER_PROC_NO_WISH;
        callback(parameter);
    }
}

unsigned ComputeThreadCount() {
    const unsigned processors = ThreadGetProcessorCount();
    return processors + s_poolSettings[THREAD_POOL_COMPUTE].defaultExtra;
}

CThreadPool* CreatePool(unsigned type) {
    ASSERTMSG(type < THREAD_POOLS, "poolType < THREAD_POOLS");
    const PoolSetting& setting = s_poolSettings[type];
    CThreadPool* pool = MemNew<CThreadPool>(MemCategoryGetThreading());
    pool->m_type = type;
    pool->m_perfLive = setting.perfLive;
    pool->m_perfStarted = setting.perfStarted;
    pool->m_perfOps = setting.perfOps;
    pool->m_minuteStart = TimeGetMs();
    if (!pool->m_queue.Create(type == THREAD_POOL_SOCKET)) {
        LogPrintf(LOG_ERROR, u"CreateIoCompletionPort (%d)", errno);
        ASSERTMSG(false, "CreateIoCompletionPort");
    }

    unsigned count = s_requestedCounts[type];
    if (!count)
        count = setting.perProcessor ? ComputeThreadCount() : setting.defaultExtra;
    if (count > THREAD_POOL_MAX_THREAD_COUNT) {
        LogPrintf(LOG_PERF, u"Number of cores is capped at %d (requested %u)", THREAD_POOL_MAX_THREAD_COUNT, count);
        count = THREAD_POOL_MAX_THREAD_COUNT;
    }
    pool->m_threadCount = count;

    // Compute threads run long jobs: they get 1 MiB less one page of stack.
    const unsigned stack = type == THREAD_POOL_COMPUTE ? (1u << 20) - static_cast<unsigned>(sysconf(_SC_PAGESIZE)) : 0;
    for (unsigned i = 0; i < count; ++i) {
        ThreadSlot& slot = pool->m_slots[i];
        // The thread may run before ThreadCreateWithStack returns, so pool and index are filled in
        // first. It reaches the pool through its slot because s_pools does not hold the pool until
        // CreatePool has returned.
        slot.pool = pool;
        slot.index = i + 1;
        char16_t name[THREAD_NAME_CHARS];
        StrPrintf(name, THREAD_NAME_CHARS, u"ThreadPool%s%02u", setting.name, i + 1);
        ThreadCreateWithStack(PoolThreadProc, &slot, name, stack, &slot.thread);
    }
    return pool;
}

void DestroyPool(CThreadPool* pool) {
    pool->m_shuttingDown.store(true, std::memory_order_seq_cst);
    pool->m_quit.store(static_cast<int>(pool->m_threadCount), std::memory_order_seq_cst);
    PostOp(pool, POOL_OP_QUIT, nullptr, nullptr);
    for (unsigned i = 0; i < pool->m_threadCount; ++i) {
        if (CThread* thread = pool->m_slots[i].thread) {
            thread->StopAndWait();
            thread->Release();
            pool->m_slots[i].thread = nullptr;
        }
    }
    MemDelete(pool);
}

}  // namespace

// Declared in ExeThreadTimer.cpp.
void ThreadTimerStart();
void ThreadTimerStop();

// Must be called before the pools are created, and at most once per pool. Zero is refused because
// it stands for no request; a count above the limit is logged and lowered to the limit.
void ThreadPoolSetThreadPoolCount(unsigned pool, unsigned count) {
    ASSERT(count);
    ASSERT(pool < THREAD_POOLS);
    if (!count || pool >= THREAD_POOLS)
        return;
    ASSERTMSG(!s_requestedCounts[pool], "!s_threadPoolCountSpecified[pool]");
    ASSERTMSG(!Pool(pool), "ThreadPoolSetThreadPoolCount after the pools exist");
    if (count > THREAD_POOL_MAX_THREAD_COUNT) {
        LogPrintf(LOG_ERROR, u"ThreadPoolSetThreadPoolCount: count (%u) is larger than THREAD_POOL_MAX_THREAD_COUNT (%u)",
                  count, THREAD_POOL_MAX_THREAD_COUNT);
        count = THREAD_POOL_MAX_THREAD_COUNT;
    }
    s_requestedCounts[pool] = count;
}

CThreadPool* ThreadPoolGet(unsigned type) {
    ValidatePoolType(type);
    return type < THREAD_POOLS ? Pool(type) : nullptr;
}

unsigned ThreadPoolGetThreadCount(unsigned type) {
    PlatformInit();
    CThreadPool* pool = ThreadPoolGet(type);
    return pool ? pool->m_threadCount : 0;
}

unsigned ThreadPoolGetComputeThreadCount() { return ThreadPoolGetThreadCount(THREAD_POOL_COMPUTE); }

void ThreadPoolQueueCompute(ThreadPoolCallback callback, void* parameter) {
    ASSERT(callback);
    PlatformInit();
    // Raised before the post, since a pool thread may run the callback and lower the counter
    // before this function returns.
    PerfIncrement(PERF_COMPUTE_CALLBACKS_QUEUED);
    ThreadPoolPostOp(THREAD_POOL_COMPUTE, POOL_OP_CALLBACK, callback, parameter);
}

void ThreadPoolQueueSocket(ThreadPoolCallback callback, void* parameter) {
    ASSERT(callback);
    PlatformInit();
    PerfIncrement(PERF_SOCKET_CALLBACKS_QUEUED);
    ThreadPoolPostOp(THREAD_POOL_SOCKET, POOL_OP_CALLBACK, callback, parameter);
}

// Returns without waiting for the callbacks. The table entry holds one bit per Compute thread, and
// the barrier operation draws the threads out of the queue together, so that each goes on to its
// worker procs, where EachThreadRunner finds the entry.
void ThreadPoolRunOnEachComputeThread(ThreadPoolCallback callback, void* parameter) {
    ASSERT(callback);
    PlatformInit();
    CThreadPool* pool = Pool(THREAD_POOL_COMPUTE);
    if (!callback || !pool)
        return;
    const unsigned count = pool->m_threadCount;
    // 10 threads give 0x3FF. A shift by 64 would be undefined, so from there on all bits are set
    // directly.
    const uint64_t mask = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    {
        // EachThreadRunner unregisters itself under this same lock when the table is empty, so
        // that cannot happen between adding the entry and registering the runner.
        CCriticalSectionScope scope(ThreadListGetLock());
        if (!s_eachThread)
            s_eachThread = MemNew<TArray<EachThreadEntry>>(MemCategoryGetThreading(), 16);
        s_eachThread->Add({callback, parameter, mask});
        WorkerProcAdd(EachThreadRunner);
    }
    ThreadPoolPostOp(THREAD_POOL_COMPUTE, POOL_OP_BARRIER, nullptr, nullptr);
}

void ThreadPoolPost(unsigned type, CIoConn* key, IoOp* op, uint32_t bytes) {
    CThreadPool* pool = ThreadPoolGet(type);
    ASSERTMSG(pool, "ThreadPoolPost before PlatformInit");
    if (pool)
        pool->m_queue.Post(key, op, bytes);
}

void ThreadPoolPostOp(unsigned type, ThreadPoolOpKind kind, ThreadPoolCallback callback, void* parameter) {
    CThreadPool* pool = ThreadPoolGet(type);
    ASSERTMSG(pool, "ThreadPoolPost before PlatformInit");
    if (pool)
        PostOp(pool, kind, callback, parameter);
}

CThreadQueue* ThreadPoolGetQueue(unsigned type) {
    CThreadPool* pool = ThreadPoolGet(type);
    return pool ? &pool->m_queue : nullptr;
}

void ThreadPoolSampleStats(uint32_t now) {
    for (unsigned type = 0; type < THREAD_POOLS; ++type) {
        CThreadPool* pool = Pool(type);
        if (!pool)
            continue;
        uint32_t handled = 0;
        uint32_t longest = 0;
        uint32_t busy = 0;
        for (unsigned i = 0; i < pool->m_threadCount; ++i) {
            ThreadSlot& slot = pool->m_slots[i];
            handled += slot.handled.exchange(0, std::memory_order_relaxed);
            const uint32_t run = slot.longestRun.exchange(0, std::memory_order_relaxed);
            if (run > longest)
                longest = run;
            if (slot.busy.load(std::memory_order_relaxed))
                ++busy;
        }
        PerfSet(pool->m_perfOps, handled);
        if (type != THREAD_POOL_COMPUTE)
            continue;
        // The unsigned difference stays right when the clock wraps. Busy counts of 3, 7 and 2
        // within one minute give a maximum of 7; the next minute starts over from its first
        // sample.
        if (now - pool->m_minuteStart >= POOL_MINUTE_MS) {
            pool->m_minuteStart = now;
            pool->m_minuteMax = 0;
        }
        if (busy > pool->m_minuteMax)
            pool->m_minuteMax = busy;
        PerfSet(PERF_COMPUTE_THREADS_BUSY, busy);
        PerfSet(PERF_COMPUTE_THREADS_BUSY_MAX, pool->m_minuteMax);
        // A run still going has not been measured yet: keep the last value.
        if (longest || !busy)
            PerfSet(PERF_COMPUTE_LONGEST_RUN_MS, longest);
    }
}

bool ThreadPoolsAreRunning() { return Pool(THREAD_POOL_COMPUTE) != nullptr; }

void ThreadPoolsInit() {
    ASSERTMSG(!Pool(THREAD_POOL_COMPUTE), "!s_threadPools[0]");
    for (unsigned type = 0; type < THREAD_POOLS; ++type)
        AtomicStoreRelease(&s_pools[type], CreatePool(type));
    ThreadTimerStart();
}

void ThreadPoolsShutdown() {
    // The timer thread samples the pools, so it is stopped before the first of them is deleted.
    ThreadTimerStop();
    for (unsigned type = 0; type < THREAD_POOLS; ++type) {
        CThreadPool* pool = Pool(type);
        if (!pool)
            continue;
        DestroyPool(pool);
        AtomicStoreRelease(&s_pools[type], nullptr);
    }
    WatchdogShutdown();

    // Sleeps in 10 ms steps, at most 1000 of them, so that a thread that does not end cannot hold
    // up shutdown for good.
    for (uint32_t waited = 0; PerfGet(PERF_THREADS_LIVE) && waited < SHUTDOWN_WAIT_MAX_MS;
         waited += SHUTDOWN_WAIT_STEP_MS)
        ThreadSleep(SHUTDOWN_WAIT_STEP_MS);

    {
        CCriticalSectionScope scope(ThreadListGetLock());
        // With a null blocked thread the report lists the remaining threads without ending the
        // process.
        if (ThreadListGet().Head()) {
            LogPrintf(LOG_ERROR, u"Deadlock on shutdown");
            ThreadReportThreads(nullptr);
        }
        MemDelete(s_eachThread);
        s_eachThread = nullptr;
    }
}
