#pragma once
// The content downloader: every file the archives lack is fetched from the
// content servers through it. Callers hand it batches, objects that yield
// download records one at a time and hear the outcome of each. Six priority
// queues (0 first) admit records under a limit of running works and a memory
// budget; each admitted record runs as a work (download in ranges with
// retries, decompress or apply a delta patch, verify the server's
// checksums, bring the file into the archive's stored form, write it), and
// a failed work falls back from a patch to the compressed whole file, then
// to the plain one. The scheduler is a timer callback that runs every 10 ms
// while a queue is busy and at once when anything changes.
//
// Threads: every function may be called from any thread. Batch operations
// are called with the downloader's lock held, on the timer thread or the
// caller's.

#include <atomic>
#include <cstdint>
#include "Core/Platform/Common/RefCount.h"

class CArchiveAsync;

#pragma pack(push, 1)
struct DownloadInfo {
    uint32_t baseId;     // the file's identity across versions (never 0)
    uint32_t srcFileId;  // the local version to patch from; 0: whole file
    uint32_t dstFileId;  // the version to fetch (never 0)
    uint32_t size;       // uncompressed size of that version
    uint32_t flags;
};
#pragma pack(pop)
static_assert(sizeof(DownloadInfo) == 20);

constexpr uint32_t DOWNLOAD_FLAG_STORE_RAW = 0x1;          // store without archive compression
constexpr uint32_t DOWNLOAD_FLAG_UNCOMPRESSED = 0x1000000;  // fetch the plain file

constexpr unsigned DOWNLOAD_QUEUES = 6;
// The queue index of AssetDownloaderGetMetric that combines every queue.
constexpr unsigned DOWNLOAD_QUEUE_ALL = DOWNLOAD_QUEUES;
constexpr uint64_t DOWNLOAD_MEMORY_CAPACITY = 461373440;  // per queue (440 MiB)
constexpr uint32_t DOWNLOAD_CHUNK_BYTES = 1048576;         // a range of chunked downloads
// A failed requester is reset this long after it failed.
constexpr uint32_t DOWNLOAD_RESET_DELAY_MS = 5000;
// A failed download step is tried again after its retry count times this.
constexpr uint32_t DOWNLOAD_RETRY_STEP_MS = 1000;
// A test against its own loopback server may shorten both.
void AssetDownloaderSetDelays(uint32_t retryStepMs, uint32_t resetMs);
uint32_t AssetDownloaderGetRetryStep();
uint32_t AssetDownloaderGetResetDelay();

// Error codes of a failed file (OnFileFailed).
enum DownloadError : uint32_t {
    DOWNLOAD_ERROR_COMPRESS = 1,    // the archive's compression failed
    DOWNLOAD_ERROR_RETRIES = 2,     // the download's retries ran out
    DOWNLOAD_ERROR_BAD_DATA = 3,    // sizes, ranges, decompression, patching or checksums
    DOWNLOAD_ERROR_SOURCE = 4,      // the patch source's information or load failed
    DOWNLOAD_ERROR_WRITE = 5,       // the archive write failed
    DOWNLOAD_ERROR_REQUEST = 7,     // the request failed with an error that is not retried
    DOWNLOAD_ERROR_CANCELLED = 8,   // the source could not be read; also every work cancelled at shutdown
    DOWNLOAD_ERROR_NONE = 9,
};

enum DownloadMetric : unsigned {
    METRIC_MEMORY_USED = 0,
    METRIC_MEMORY_CAPACITY = 1,
    METRIC_MEMORY_PEAK = 2,
    METRIC_START_TIME = 3,
    METRIC_BYTES_RECEIVED = 5,
    METRIC_BYTES_STORED = 9,
    METRIC_BYTES_STORED_PATCH = 10,
    METRIC_BYTES_STORED_FULL = 11,
    METRIC_FILE_BYTES = 12,
    METRIC_FILE_BYTES_PATCH = 13,
    METRIC_FILE_BYTES_FULL = 14,
    METRIC_QUEUED = 16,
    METRIC_IN_FLIGHT = 17,
    METRIC_IN_FLIGHT_MAX = 18,
    METRIC_IN_FLIGHT_PEAK = 19,
    METRIC_WORKS_FINISHED = 20,
    METRIC_WORKS_SUCCEEDED = 21,
    METRIC_WORKS_FAILED = 22,
    METRIC_BATCHES = 23,
    METRIC_BATCHES_FINISHED = 24,
    METRIC_COUNT = 25,
};

struct DownloadProgress {
    uint64_t bytesReceived;
    uint32_t filesDone;
    uint32_t filesTotal;
};

class IDownloadBatch {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;

protected:
    virtual ~IDownloadBatch() = default;

public:
    // Bytes received for one of its files since the previous call.
    virtual void OnProgress(const void* context, uint32_t bytes) = 0;
    // The file is stored, or the archive held it already.
    virtual void OnFileDone(const DownloadInfo& info) = 0;
    virtual void OnFileFailed(const DownloadInfo& info, uint32_t error) = 0;
    // Refused (the downloader does not run) or dropped at shutdown.
    virtual void Cancel() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsFailed() = 0;
    virtual uint32_t GetError() = 0;
    virtual void GetProgress(DownloadProgress* progress) = 0;
    // The next record and a referenced archive to store it in; false when
    // exhausted.
    virtual bool GetNext(DownloadInfo* info, CArchiveAsync** archive) = 0;
    virtual uint32_t Remaining() = 0;
};

// The standard batch over an array of records, storing into the local
// archive's routing; a stored file's base id is marked current there.
class CDownloadRecordBatch final : public IDownloadBatch {
public:
    // Takes over the records (a block from MEM_ALLOC of at least count
    // records) and references the archive.
    CDownloadRecordBatch(DownloadInfo* records, uint32_t count, CArchiveAsync* archive);

    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void OnProgress(const void* context, uint32_t bytes) override;
    void OnFileDone(const DownloadInfo& info) override;
    void OnFileFailed(const DownloadInfo& info, uint32_t error) override;
    void Cancel() override { m_failed.store(true, std::memory_order_release); }
    bool IsComplete() override { return m_done.load(std::memory_order_acquire) == m_count; }
    bool IsFailed() override { return m_failed.load(std::memory_order_acquire); }
    uint32_t GetError() override { return m_error.load(std::memory_order_relaxed); }
    void GetProgress(DownloadProgress* progress) override;
    bool GetNext(DownloadInfo* info, CArchiveAsync** archive) override;
    uint32_t Remaining() override { return m_count - m_cursor; }

private:
    friend struct MemAccess;
    ~CDownloadRecordBatch() override;

    CRefCount m_refCount{1};
    DownloadInfo* m_records;
    uint32_t m_count;
    CArchiveAsync* m_archive;
    uint32_t m_cursor = 0;
    std::atomic<uint64_t> m_bytes{0};
    std::atomic<uint32_t> m_done{0};
    std::atomic<bool> m_failed{false};
    std::atomic<uint32_t> m_error{DOWNLOAD_ERROR_NONE};
};

// Starts the scheduler (after AssetHttpCreate); chunked: fetch files in
// ranges of DOWNLOAD_CHUNK_BYTES.
void AssetDownloaderInit(bool chunked);
// Cancels every batch, drains the queues and stops the scheduler.
void AssetDownloaderShutdown();
// Queues the batch at the queue (0 to 5), taking a reference. raiseOnly:
// a batch already at that queue or a more urgent one stays where it is;
// otherwise it moves, with its pending records. Cancelled at once when the
// downloader does not run.
void AssetDownloaderAddBatch(IDownloadBatch* batch, unsigned queue, bool raiseOnly);
// Takes the batch out of its queue; records already taken from it still run.
void AssetDownloaderRemoveBatch(IDownloadBatch* batch);
void AssetDownloaderSetBackgroundThrottle(bool throttled);
// A queue's metric, or every queue's combined (DOWNLOAD_QUEUE_ALL); false
// for an index out of range.
bool AssetDownloaderGetMetric(unsigned metric, uint64_t* value, unsigned queue);
unsigned AssetDownloaderQueueFromLoadPriority(unsigned loadPriority);
void AssetDownloaderDisableDelta();
bool AssetDownloaderIsDeltaDisabled();
// True when the requester's client closed itself or its failure streak is long.
bool AssetDownloaderIsFailing();
// raw: CRC of the data; ext: raw continued over the extra value's four
// little-endian bytes (0 when extra is 0). CRC-32C and CRC-32 (IEEE).
void AssetDownloaderComputeChecksumsC(uint32_t length, const void* data, uint32_t* raw, uint32_t extra,
                                      uint32_t* ext);
void AssetDownloaderComputeChecksums(uint32_t length, const void* data, uint32_t* raw, uint32_t extra,
                                     uint32_t* ext);
// Runs a scheduling pass soon (steps and requests call it when they end).
void AssetDownloaderWake();
