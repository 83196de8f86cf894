#pragma once
// The downloader's works: one file carried from the content server into
// the archive by a list of steps. Created, updated and destroyed by the
// scheduler under the downloader's lock; their worker jobs, archive
// operations and requests finish on other threads and wake the scheduler.

#include <atomic>
#include <cstdint>

#include "Services/Asset/AssetWork.h"
#include "Services/Asset/Downloader/AssetDownloader.h"

class IAssetDownload;
class CArchiveOp;
class CLoadHandleFailable;

enum DownloadWorkState : uint32_t {
    WORK_STATE_RUNNING = 1,
    WORK_STATE_DONE = 2,
    WORK_STATE_FAILED = 3,
    WORK_STATE_FELL_BACK = 4,
};

enum class EDownloadStep : uint8_t {
    SourceInfo,
    SourceRead,
    Download,
    PatchApply,
    Decompress,
    Verify,
    Compress,
    StoreCompressed,
    Commit,
};

struct DownloadBuffer {
    uint8_t* data = nullptr;
    uint32_t size = 0;
};

class CDownloadWork {
public:
    // Starts the first step. The work holds references to the archive and
    // the batch; metrics are the queue's (the caller has reserved
    // memoryEstimate there).
    CDownloadWork(const DownloadInfo& info, CArchiveAsync* archive, IDownloadBatch* batch, uint64_t* metrics,
                  unsigned archivePriority, uint64_t memoryEstimate);
    // Tells the batch, returns the reservation and updates the metrics.
    ~CDownloadWork();
    CDownloadWork(const CDownloadWork&) = delete;
    CDownloadWork& operator=(const CDownloadWork&) = delete;

    // True once the work has finished (done or failed).
    bool Update();
    // The fallback record (with references to the archive and batch) of a
    // failed work; the work then tells its batch nothing.
    bool Fallback(DownloadInfo* info, CArchiveAsync** archive, IDownloadBatch** batch);
    // Shutdown: marks the work cancelled; fails it at once when its step
    // lets go.
    void Cancel();

    const DownloadInfo& Info() const { return m_info; }
    uint32_t State() const { return m_state; }
    uint32_t Error() const { return m_error; }
    bool IsCancelled() const { return m_cancelled; }

    // The job of a worker step, run on the asset CPU worker.
    static void RunJob(void* param);

private:
    bool IsPatch() const { return m_info.srcFileId != 0; }
    bool IsPlain() const { return !IsPatch() && (m_info.flags & DOWNLOAD_FLAG_UNCOMPRESSED); }
    unsigned ArchivePriority() const { return m_archivePriority < 4 ? m_archivePriority : 4; }

    void StartStep();
    // True once the current step has ended (done or failed).
    bool UpdateStep();
    uint32_t OpResult() const;
    bool CancelStep();
    void FinishStep(uint32_t error);  // 0: done
    void ReleaseHandles();

    void Request();
    void UpdateDownload();
    bool OnDownloadComplete();
    uint32_t RunStepJob();
    void Compress();

    DownloadInfo m_info;
    DownloadBuffer m_src;
    DownloadBuffer m_dst;
    DownloadBuffer m_patch;
    DownloadBuffer m_final;
    bool m_hasChecksums = false;
    uint32_t m_crcRaw = 0;
    uint32_t m_crcExt = 0;
    uint32_t m_headerLength = 0;
    unsigned m_archivePriority;
    CArchiveAsync* m_archive;
    IDownloadBatch* m_batch;
    uint64_t* m_metrics;
    uint64_t m_memoryEstimate;

    EDownloadStep m_steps[8];
    unsigned m_stepCount = 0;
    unsigned m_current = 0;
    uint32_t m_state = WORK_STATE_RUNNING;
    uint32_t m_error = DOWNLOAD_ERROR_NONE;
    bool m_cancelled = false;

    // The current step.
    std::atomic<uint32_t> m_stepState{0};  // 0 running, 2 done, 3 failed
    std::atomic<uint32_t> m_stepError{0};
    IAssetDownload* m_request = nullptr;
    CArchiveOp* m_op = nullptr;
    CLoadHandleFailable* m_load = nullptr;
    AssetWorkItem m_job = {};
    bool m_jobQueued = false;
    // The download step.
    uint32_t m_reported = 0;
    uint32_t m_retries = 0;
    uint32_t m_retries42 = 0;
    uint32_t m_retryDue = 0;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
};

// Hands what a request has received beyond the reported mark to the batch
// and the queue's metrics, and moves the mark. A count below the mark (a
// response that started over from its first byte) adds nothing until it
// passes the mark again: progress never goes back and no byte counts twice.
void AssetDownloaderReportProgress(IDownloadBatch* batch, const void* context, uint64_t* metrics, uint32_t received,
                                   uint32_t* reported);

// The downloader's state the works read.
bool AssetDownloaderIsChunked();
uint32_t AssetDownloaderGetConsecutiveFailures();
