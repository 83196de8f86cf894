#include "Services/Asset/Downloader/AssetDownloader.h"

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Downloader/AssetDownloaderInt.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Asset/MultiArchive/MultiArchive.h"
#include "Services/Timer/Timer.h"

namespace {

std::atomic<uint32_t> s_retryStepMs{DOWNLOAD_RETRY_STEP_MS};
std::atomic<uint32_t> s_resetDelayMs{DOWNLOAD_RESET_DELAY_MS};

constexpr int32_t DOWNLOAD_PASS_MS = 10;
constexpr unsigned DOWNLOAD_ADMISSION_LIMITS[DOWNLOAD_QUEUES] = {32, 24, 12, 8, 6, 6};
constexpr unsigned DOWNLOAD_THROTTLED_LIMIT = 1;
constexpr unsigned DOWNLOAD_THROTTLED_PRIORITY = 5;

struct DownloadPending {
    DownloadInfo info;
    CArchiveAsync* archive;  // referenced
    IDownloadBatch* batch;   // referenced
};

struct DownloadQueue {
    TArray<uint32_t> inFlight;  // dstFileIds of the running works
    TArray<CDownloadWork*> works;
    TArray<DownloadPending> pending;
    uint64_t metrics[METRIC_COUNT] = {};
    TArray<IDownloadBatch*> batches;  // referenced, in the order they came
    unsigned archivePriority = 0;
    uint32_t resetDeadline = 0;  // ms clock, 0: none
};

struct DownloadQueues {
    DownloadQueue queue[DOWNLOAD_QUEUES];
};

CCriticalSection s_downloadLock;
CTimer* s_downloadTimer;
DownloadQueues* s_queueSet;  // from the first start to the shutdown
DownloadQueue* s_queues;     // its queues
bool s_chunked;
std::atomic<bool> s_noDelta{false};

class CDownloadPass final : public ITimerCallback {
public:
    int32_t OnTimer() override;
    void Release() override {}
};
CDownloadPass s_downloadPass;

void QueueSetPeak(uint64_t* metrics, unsigned metric, unsigned peak) {
    if (metrics[metric] > metrics[peak])
        metrics[peak] = metrics[metric];
}

void QueueDropPending(DownloadQueue& queue, unsigned index) {
    DownloadPending& entry = queue.pending[index];
    entry.archive->Release();
    entry.batch->Release();
    queue.pending.RemoveAt(index);
    --queue.metrics[METRIC_QUEUED];
}

void QueueAddPending(DownloadQueue& queue, const DownloadInfo& info, CArchiveAsync* archive, IDownloadBatch* batch) {
    DownloadPending& entry = queue.pending.New();
    entry.info = info;
    entry.archive = archive;
    entry.batch = batch;
    ++queue.metrics[METRIC_QUEUED];
}

int QueueFindBatch(DownloadQueue& queue, IDownloadBatch* batch) {
    for (unsigned i = 0; i < queue.batches.Count(); ++i) {
        if (queue.batches[i] == batch)
            return static_cast<int>(i);
    }
    return -1;
}

bool QueueIsInFlight(DownloadQueue& queue, uint32_t fileId) {
    for (const uint32_t id : queue.inFlight) {
        if (id == fileId)
            return true;
    }
    return false;
}

// Advances every work; destroys the finished ones, queueing their fallbacks.
void QueueAdvanceWorks(DownloadQueue& queue) {
    for (unsigned i = 0; i < queue.works.Count();) {
        CDownloadWork* work = queue.works[i];
        if (!work->Update()) {
            ++i;
            continue;
        }
        DownloadInfo info;
        CArchiveAsync* archive;
        IDownloadBatch* batch;
        if (!work->IsCancelled() && work->State() == WORK_STATE_FAILED && work->Fallback(&info, &archive, &batch))
            QueueAddPending(queue, info, archive, batch);
        for (unsigned k = 0; k < queue.inFlight.Count(); ++k) {
            if (queue.inFlight[k] == work->Info().dstFileId) {
                queue.inFlight.RemoveAt(k);
                break;
            }
        }
        queue.works.RemoveAt(i);
        MemDelete(work);
    }
}

enum class QueueEAdmit { Started, Refused, Dropped };

QueueEAdmit QueueAdmit(DownloadQueue& queue, DownloadPending& entry) {
    // In 64 bits: a size from the network must not wrap the estimate.
    const uint64_t estimate = static_cast<uint64_t>(entry.info.size) * (entry.info.srcFileId ? 4 : 3);
    uint64_t* metrics = queue.metrics;
    if (metrics[METRIC_IN_FLIGHT] >= metrics[METRIC_IN_FLIGHT_MAX])
        return QueueEAdmit::Refused;
    if (estimate > metrics[METRIC_MEMORY_CAPACITY]) {
        // It could never be admitted: the file fails instead of blocking the queue.
        LogPrintfA(LOG_ERROR, "Download of 0x%08x:0x%08x needs %llu bytes, more than the queue's %llu",
                   entry.info.baseId, entry.info.dstFileId, static_cast<unsigned long long>(estimate),
                   static_cast<unsigned long long>(metrics[METRIC_MEMORY_CAPACITY]));
        entry.batch->OnFileFailed(entry.info, DOWNLOAD_ERROR_BAD_DATA);
        return QueueEAdmit::Dropped;
    }
    if (metrics[METRIC_MEMORY_USED] + estimate > metrics[METRIC_MEMORY_CAPACITY])
        return QueueEAdmit::Refused;
    ++metrics[METRIC_IN_FLIGHT];
    QueueSetPeak(metrics, METRIC_IN_FLIGHT, METRIC_IN_FLIGHT_PEAK);
    metrics[METRIC_MEMORY_USED] += estimate;
    QueueSetPeak(metrics, METRIC_MEMORY_USED, METRIC_MEMORY_PEAK);
    CDownloadWork* work = MemNew<CDownloadWork>(MemCategoryGetDownload(), entry.info, entry.archive, entry.batch,
                                                metrics, queue.archivePriority, estimate);
    queue.works.Add(work);
    queue.inFlight.Add(entry.info.dstFileId);
    return QueueEAdmit::Started;
}

void QueueStartEntries(DownloadQueue& queue) {
    if (!queue.pending.Count()) {
        for (unsigned i = 0; i < queue.batches.Count();) {
            IDownloadBatch* batch = queue.batches[i];
            DownloadInfo info;
            CArchiveAsync* archive = nullptr;
            if (batch->GetNext(&info, &archive)) {
                batch->AddRef();
                QueueAddPending(queue, info, archive, batch);
                ++i;
                continue;
            }
            queue.batches.RemoveAt(i);
            --queue.metrics[METRIC_BATCHES];
            ++queue.metrics[METRIC_BATCHES_FINISHED];
            batch->Release();
        }
    }
    // Walk from the head; entries waiting for a running twin go to the tail
    // until the walk meets the first of them again.
    bool deferred = false;
    DownloadInfo firstDeferred = {};
    IDownloadBatch* firstDeferredBatch = nullptr;
    while (queue.pending.Count()) {
        DownloadPending& entry = queue.pending[0];
        if (deferred && entry.batch == firstDeferredBatch && entry.info.dstFileId == firstDeferred.dstFileId &&
            entry.info.baseId == firstDeferred.baseId)
            break;
        if (QueueIsInFlight(queue, entry.info.dstFileId)) {
            if (!deferred) {
                deferred = true;
                firstDeferred = entry.info;
                firstDeferredBatch = entry.batch;
            }
            DownloadPending moved = entry;
            queue.pending.RemoveAt(0);
            queue.pending.Add(moved);
            continue;
        }
        if (entry.archive->FindFile(entry.info.dstFileId, 0)) {
            entry.batch->OnFileDone(entry.info);
            QueueDropPending(queue, 0);
            continue;
        }
        const QueueEAdmit admitted = QueueAdmit(queue, entry);
        if (admitted == QueueEAdmit::Refused)
            break;
        QueueDropPending(queue, 0);
    }
}

void QueueCheckRequester(DownloadQueue& queue) {
    const uint32_t now = TimeGetMs();
    if (queue.resetDeadline && static_cast<int32_t>(now - queue.resetDeadline) >= 0) {
        AssetHttpReset();
        queue.resetDeadline = 0;
    } else if (!queue.resetDeadline && AssetHttpIsFailed()) {
        queue.resetDeadline = now + AssetDownloaderGetResetDelay();
        if (!queue.resetDeadline)
            queue.resetDeadline = 1;
    }
}

// One pass over the queues, most urgent first; a busy queue holds back the
// ones after it. True when a queue is busy.
bool QueueRunPass() {
    for (unsigned q = 0; q < DOWNLOAD_QUEUES; ++q) {
        DownloadQueue& queue = s_queues[q];
        QueueAdvanceWorks(queue);
        QueueStartEntries(queue);
        QueueCheckRequester(queue);
        // A batch with records left keeps the queue busy too: when every
        // record of a refill completes at once the lists are empty, and the
        // rest of the batch still waits for the next pass.
        if (queue.works.Count() || queue.pending.Count() || queue.batches.Count())
            return true;
    }
    return false;
}

int32_t CDownloadPass::OnTimer() {
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_downloadTimer || !s_queues)
        return TIMER_NEVER;
    return QueueRunPass() ? DOWNLOAD_PASS_MS : TIMER_NEVER;
}

void QueueDrainQueue(DownloadQueue& queue) {
    while (queue.pending.Count()) {
        queue.pending[0].batch->Cancel();
        QueueDropPending(queue, 0);
    }
    queue.metrics[METRIC_QUEUED] = 0;
    for (CDownloadWork* work : queue.works)
        work->Cancel();
    for (IDownloadBatch* batch : queue.batches) {
        batch->Cancel();
        batch->Release();
    }
    queue.batches.Free();
    queue.metrics[METRIC_BATCHES] = 0;
    for (;;) {
        QueueAdvanceWorks(queue);
        QueueStartEntries(queue);
        QueueCheckRequester(queue);
        if (!queue.works.Count() && !queue.pending.Count())
            return;
        // Steps finish on other threads, and wake through this lock.
        CCriticalSectionUnscope unscope(s_downloadLock);
        ThreadSleep(10);
    }
}

}  // namespace

void AssetDownloaderSetDelays(uint32_t retryStepMs, uint32_t resetMs) {
    s_retryStepMs.store(retryStepMs, std::memory_order_relaxed);
    s_resetDelayMs.store(resetMs, std::memory_order_relaxed);
}
uint32_t AssetDownloaderGetRetryStep() { return s_retryStepMs.load(std::memory_order_relaxed); }
uint32_t AssetDownloaderGetResetDelay() { return s_resetDelayMs.load(std::memory_order_relaxed); }

bool AssetDownloaderIsChunked() { return s_chunked; }

void AssetDownloaderWake() {
    CCriticalSectionScope scope(s_downloadLock);
    if (s_downloadTimer)
        s_downloadTimer->Set(0, true);
}

void AssetDownloaderInit(bool chunked) {
    CCriticalSectionScope scope(s_downloadLock);
    ASSERTMSG(!s_downloadTimer, "the downloader runs already");
    s_chunked = chunked;
    if (!s_queueSet) {
        s_queueSet = MemNew<DownloadQueues>(MemCategoryGetDownload());
        s_queues = s_queueSet->queue;
    }
    const uint64_t now = TimeGetMs();
    for (unsigned q = 0; q < DOWNLOAD_QUEUES; ++q) {
        DownloadQueue& queue = s_queues[q];
        queue.metrics[METRIC_MEMORY_CAPACITY] = DOWNLOAD_MEMORY_CAPACITY;
        queue.metrics[METRIC_IN_FLIGHT_MAX] = DOWNLOAD_ADMISSION_LIMITS[q];
        queue.metrics[METRIC_START_TIME] = now;
        queue.archivePriority = q < 4 ? q : 4;
    }
    TimerCreate(&s_downloadPass, DOWNLOAD_PASS_MS, &s_downloadTimer);
}

void AssetDownloaderShutdown() {
    CTimer* timer;
    {
        CCriticalSectionScope scope(s_downloadLock);
        timer = s_downloadTimer;
        s_downloadTimer = nullptr;
        if (s_queues) {
            for (unsigned q = 0; q < DOWNLOAD_QUEUES; ++q)
                QueueDrainQueue(s_queues[q]);
        }
    }
    if (timer) {
        timer->Delete();
        timer->Release();
    }
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_downloadTimer && s_queueSet) {
        MemDelete(s_queueSet);
        s_queueSet = nullptr;
        s_queues = nullptr;
    }
}

void AssetDownloaderAddBatch(IDownloadBatch* batch, unsigned target, bool raiseOnly) {
    ASSERT(target < DOWNLOAD_QUEUES);
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_downloadTimer) {
        batch->Cancel();
        return;
    }
    if (raiseOnly) {
        for (unsigned q = 0; q <= target; ++q) {
            if (QueueFindBatch(s_queues[q], batch) >= 0)
                return;
        }
    }
    TArray<DownloadPending> moved;
    for (unsigned q = raiseOnly ? target + 1 : 0; q < DOWNLOAD_QUEUES; ++q) {
        DownloadQueue& queue = s_queues[q];
        const int at = QueueFindBatch(queue, batch);
        if (at < 0)
            continue;
        queue.batches.RemoveAt(static_cast<unsigned>(at));
        --queue.metrics[METRIC_BATCHES];
        batch->Release();
        for (unsigned i = 0; i < queue.pending.Count();) {
            if (queue.pending[i].batch == batch) {
                moved.Add(queue.pending[i]);
                queue.pending.RemoveAt(i);
                --queue.metrics[METRIC_QUEUED];
            } else {
                ++i;
            }
        }
        break;
    }
    DownloadQueue& queue = s_queues[target];
    ASSERTMSG(QueueFindBatch(queue, batch) < 0, "m_batches.IndexOf(batch) == MAX_UNSIGNED");
    batch->AddRef();
    queue.batches.Add(batch);
    ++queue.metrics[METRIC_BATCHES];
    for (const DownloadPending& entry : moved) {
        queue.pending.Add(entry);
        ++queue.metrics[METRIC_QUEUED];
    }
    s_downloadTimer->Set(0, true);
}

void AssetDownloaderRemoveBatch(IDownloadBatch* batch) {
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_queues)
        return;
    for (unsigned q = 0; q < DOWNLOAD_QUEUES; ++q) {
        DownloadQueue& queue = s_queues[q];
        const int at = QueueFindBatch(queue, batch);
        if (at < 0)
            continue;
        queue.batches.RemoveAt(static_cast<unsigned>(at));
        --queue.metrics[METRIC_BATCHES];
        batch->Release();
        return;
    }
}

void AssetDownloaderSetBackgroundThrottle(bool throttled) {
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_queues)
        return;
    s_queues[4].metrics[METRIC_MEMORY_CAPACITY] = DOWNLOAD_MEMORY_CAPACITY;
    s_queues[4].archivePriority = 4;
    s_queues[4].metrics[METRIC_IN_FLIGHT_MAX] = DOWNLOAD_ADMISSION_LIMITS[4];
    s_queues[5].metrics[METRIC_MEMORY_CAPACITY] = DOWNLOAD_MEMORY_CAPACITY;
    s_queues[5].archivePriority = throttled ? DOWNLOAD_THROTTLED_PRIORITY : 4;
    s_queues[5].metrics[METRIC_IN_FLIGHT_MAX] = throttled ? DOWNLOAD_THROTTLED_LIMIT : DOWNLOAD_ADMISSION_LIMITS[5];
}

bool AssetDownloaderGetMetric(unsigned metric, uint64_t* value, unsigned queueIndex) {
    *value = 0;
    if (metric >= METRIC_COUNT || queueIndex > DOWNLOAD_QUEUE_ALL)
        return false;
    CCriticalSectionScope scope(s_downloadLock);
    if (!s_queues)
        return true;
    auto queued = [](DownloadQueue& queue) {
        uint64_t count = queue.metrics[METRIC_QUEUED];
        for (IDownloadBatch* batch : queue.batches)
            count += batch->Remaining();
        return count;
    };
    if (queueIndex < DOWNLOAD_QUEUES) {
        *value = metric == METRIC_QUEUED ? queued(s_queues[queueIndex]) : s_queues[queueIndex].metrics[metric];
        return true;
    }
    const bool maximum = metric == METRIC_MEMORY_PEAK || metric == 4 || metric == METRIC_IN_FLIGHT_PEAK;
    for (unsigned q = 0; q < DOWNLOAD_QUEUES; ++q) {
        const uint64_t one = metric == METRIC_QUEUED ? queued(s_queues[q]) : s_queues[q].metrics[metric];
        if (metric == METRIC_START_TIME)
            *value = q == 0 || one < *value ? one : *value;
        else if (maximum)
            *value = one > *value ? one : *value;
        else
            *value += one;
    }
    return true;
}

unsigned AssetDownloaderQueueFromLoadPriority(unsigned loadPriority) {
    ASSERTMSG(loadPriority <= 3, "loadPri <= LOAD_PRIORITY_LOW");
    return loadPriority;
}

void AssetDownloaderDisableDelta() { s_noDelta.store(true, std::memory_order_relaxed); }
bool AssetDownloaderIsDeltaDisabled() { return s_noDelta.load(std::memory_order_relaxed); }

bool AssetDownloaderIsFailing() { return AssetHttpIsFailed() || AssetHttpGetFailureStreak() > ASSET_HTTP_FAILING_STREAK; }

// ---- The standard batch ----

CDownloadRecordBatch::CDownloadRecordBatch(DownloadInfo* records, uint32_t count, CArchiveAsync* archive)
    : m_records(records), m_count(count), m_archive(archive) {
    if (m_archive)
        m_archive->AddRef();
}

CDownloadRecordBatch::~CDownloadRecordBatch() {
    if (m_archive)
        m_archive->Release();
    if (m_records)
        MEM_FREE(m_records);
}

void CDownloadRecordBatch::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

void CDownloadRecordBatch::OnProgress(const void*, uint32_t bytes) {
    m_bytes.fetch_add(bytes, std::memory_order_relaxed);
}

void CDownloadRecordBatch::OnFileDone(const DownloadInfo& info) {
    MultiArchiveLocalSetCurrent(info.baseId, true);
    m_done.fetch_add(1, std::memory_order_acq_rel);
}

void CDownloadRecordBatch::OnFileFailed(const DownloadInfo&, uint32_t error) {
    m_error.store(error, std::memory_order_relaxed);
    m_failed.store(true, std::memory_order_release);
}

void CDownloadRecordBatch::GetProgress(DownloadProgress* progress) {
    progress->bytesReceived = m_bytes.load(std::memory_order_relaxed);
    progress->filesDone = m_done.load(std::memory_order_acquire);
    progress->filesTotal = m_count;
}

bool CDownloadRecordBatch::GetNext(DownloadInfo* info, CArchiveAsync** archive) {
    if (m_cursor >= m_count || !m_archive)
        return false;
    *info = m_records[m_cursor++];
    m_archive->AddRef();
    *archive = m_archive;
    return true;
}
