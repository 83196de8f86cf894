/*
 * Carries one file from the content server to the archive as a chain of asynchronous steps. The
 * constructor picks the step list for a patch, a compressed file or a plain file. StartStep then
 * launches a request, an archive operation or a worker job, and the scheduler's repeated Update
 * calls poll it and move on to the next step. Steps pass data through four buffers (source, patch,
 * content, stored form), and a worker reports its end only through the atomic step state and
 * error. The destructor settles the queue's metrics and tells the batch the outcome, unless
 * Fallback has handed the record on.
 */
#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/ArchiveAsync/ArchiveAsync.h"
#include "Services/Asset/Downloader/AssetDownloaderInt.h"
#include "Services/Asset/Http/AssetHttpRequest.h"
#include "Services/Compress/CmpApi.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/File.h"
#include "Services/File3/FileStored.h"
#include "Services/LoadHandle/LoadHandle.h"

namespace {

// Values of m_stepState, which are not those of DownloadWorkState: running is 0 here and 1 there,
// although done and failed agree.
constexpr uint32_t STEP_STATE_RUNNING = 0;
constexpr uint32_t STEP_STATE_DONE = 2;
constexpr uint32_t STEP_STATE_FAILED = 3;

// Retries of one download step before it gives up, and of time-outs.
constexpr uint32_t DOWNLOAD_RETRY_LIMIT = 5;
// Applies to ASSET_HTTP_ERROR_NO_REQUESTER alone, counted in m_retries42: after two such retries
// the third failure ends the step, unless the fallback limit has been reached.
constexpr uint32_t DOWNLOAD_TIMEOUT_RETRY_LIMIT = 2;
// Past this many counted fallbacks the servers are in trouble: requests
// retry without limit and nothing falls back any more.
constexpr uint32_t DOWNLOAD_FALLBACK_LIMIT = 10;

// Over every work: retries since the last completed download, and counted
// fallbacks (never reset).
std::atomic<uint32_t> s_consecutiveFailures{0};
std::atomic<uint32_t> s_fallbacks{0};

// Wakes the scheduler when a request completes; errors are found by polling.
class CDownloadWakeNotify final : public IAssetHttpNotify {
public:
    // Brings the next scheduling pass forward; the work itself is only touched there, under the
    // downloader's lock.
    void OnSuccess() override { AssetDownloaderWake(); }
    void OnError(const StsError&) override {}
};
// One stateless object serves every request, so a request that outlives its work still has a valid
// notify to call.
CDownloadWakeNotify s_wakeNotify;

// Leaves the buffer empty, so freeing it twice or freeing one that was never filled does nothing.
void DownloadFreeBuffer(DownloadBuffer* buffer) {
    if (buffer->data)
        MEM_FREE(buffer->data);
    buffer->data = nullptr;
    buffer->size = 0;
}

// Asks for at least one byte, so a file of size 0 gets a block too: the steps take a non-null data
// pointer as the sign that a buffer exists.
uint8_t* DownloadNewBuffer(uint32_t bytes) {
    return static_cast<uint8_t*>(MEM_ALLOC(bytes ? bytes : 1, MemCategoryGetDownload()));
}

// Codes refused here end the step with DOWNLOAD_ERROR_REQUEST at the first failure, and that error
// is exempt from the fallback limit.
bool DownloadIsRetryable(uint32_t code) {
    return code == ASSET_HTTP_ERROR_STATUS || code == 3 || code == ASSET_HTTP_ERROR_CONNECTION ||
           code == ASSET_HTTP_ERROR_NO_REQUESTER;
}

}  // namespace

void AssetDownloaderReportProgress(IDownloadBatch* batch, const void* context, uint64_t* metrics, uint32_t received,
                                   uint32_t* reported) {
    // Unsigned: a count below the mark would wrap into some four billion
    // bytes of progress.
    if (received <= *reported)
        return;
    const uint32_t added = received - *reported;
    // The metrics are plain integers shared by the works of a queue, so this must run under the
    // downloader's lock. With a mark of 1000 and 1500 bytes received, 500 are added and the mark
    // becomes 1500.
    metrics[METRIC_BYTES_RECEIVED] += added;
    *reported = received;
    batch->OnProgress(context, added);
}

uint32_t AssetDownloaderGetConsecutiveFailures() { return s_consecutiveFailures.load(std::memory_order_relaxed); }

void AssetDownloaderComputeChecksumsC(uint32_t length, const void* data, uint32_t* raw, uint32_t extra,
                                      uint32_t* ext) {
    *raw = CrcComputeC(0, data, length);
    // The byte order is fixed by hand so that the result does not depend on the machine: an extra
    // value of 0x00012345 is fed as 45 23 01 00.
    uint8_t bytes[4];
    BytesStoreLe32(bytes, extra);
    *ext = extra ? CrcComputeC(*raw, bytes, 4) : 0;
}

void AssetDownloaderComputeChecksums(uint32_t length, const void* data, uint32_t* raw, uint32_t extra,
                                     uint32_t* ext) {
    *raw = CrcCompute(0, data, length);
    uint8_t bytes[4];
    BytesStoreLe32(bytes, extra);
    *ext = extra ? CrcCompute(*raw, bytes, 4) : 0;
}

// Picks the step list from the record and starts at once. The lists differ in which buffer the
// download fills: m_patch for a patch, m_dst for a plain file, m_src for a compressed one.
CDownloadWork::CDownloadWork(const DownloadInfo& info, CArchiveAsync* archive, IDownloadBatch* batch,
                             uint64_t* metrics, unsigned archivePriority, uint64_t memoryEstimate)
    : m_info(info),
      m_archivePriority(archivePriority),
      m_archive(archive),
      m_batch(batch),
      m_metrics(metrics),
      m_memoryEstimate(memoryEstimate) {
    ASSERTMSG(info.baseId, "info.baseId");
    ASSERTMSG(info.dstFileId, "info.dstFileId");
    m_archive->AddRef();
    m_batch->AddRef();
    if (IsPatch()) {
        // The source's size must be known before its buffer can be allocated, and the source must
        // be loaded before the patch is applied. Verify may follow Compress because compressing
        // leaves m_dst intact; what matters is that it precedes Commit, so that content failing
        // its checksums is not written.
        for (EDownloadStep step : {EDownloadStep::SourceInfo, EDownloadStep::SourceRead, EDownloadStep::Download,
                                   EDownloadStep::PatchApply, EDownloadStep::Compress, EDownloadStep::Verify,
                                   EDownloadStep::Commit})
            m_steps[m_stepCount++] = step;
    } else if (IsPlain()) {
        // The download lands directly in m_dst, so nothing needs decompressing before the
        // checksums are taken.
        for (EDownloadStep step :
             {EDownloadStep::Download, EDownloadStep::Verify, EDownloadStep::Compress, EDownloadStep::Commit})
            m_steps[m_stepCount++] = step;
    } else {
        // The checksums cover the uncompressed content, hence Decompress first. Verify must also
        // precede StoreCompressed, which takes m_dst away when the record asks for raw storage.
        for (EDownloadStep step : {EDownloadStep::Download, EDownloadStep::Decompress, EDownloadStep::Verify,
                                   EDownloadStep::StoreCompressed, EDownloadStep::Commit})
            m_steps[m_stepCount++] = step;
    }
    // Has to come last: the step may hand this object to a worker thread, which reads the members
    // set above.
    StartStep();
}

// Runs under the downloader's lock and expects a final state; destroying a running work trips the
// assertion below. That rule also keeps a queued or running job from being left with a dangling
// pointer, since a state becomes final only once the step has ended or let go.
CDownloadWork::~CDownloadWork() {
    const bool patch = IsPatch();
    if (m_state == WORK_STATE_DONE) {
        m_metrics[METRIC_BYTES_STORED] += m_final.size;
        m_metrics[patch ? METRIC_BYTES_STORED_PATCH : METRIC_BYTES_STORED_FULL] += m_final.size;
        m_metrics[METRIC_FILE_BYTES] += m_info.size;
        m_metrics[patch ? METRIC_FILE_BYTES_PATCH : METRIC_FILE_BYTES_FULL] += m_info.size;
        ++m_metrics[METRIC_WORKS_SUCCEEDED];
    } else if (m_state == WORK_STATE_FAILED) {
        ++m_metrics[METRIC_WORKS_FAILED];
    }
    // Counts works that fell back as well, so finished can exceed succeeded plus failed: a patch
    // that falls back and a whole file that succeeds give 2 finished, 1 succeeded and 0 failed.
    ++m_metrics[METRIC_WORKS_FINISHED];
    // Must precede the freeing of the buffers, because a load or an archive operation may still be
    // using them.
    ReleaseHandles();
    switch (m_state) {
    case WORK_STATE_DONE:
        m_batch->OnFileDone(m_info);
        break;
    case WORK_STATE_FAILED:
        m_batch->OnFileFailed(m_info, m_error);
        break;
    case WORK_STATE_FELL_BACK:
        break;
    default:
        ASSERTMSG(false, "No valid case for switch variable 'm_state'");
    }
    ASSERTMSG(m_metrics[METRIC_MEMORY_CAPACITY] >= m_memoryEstimate, "Get(METRIC_MEMORY_CAPACITY) >= size");
    // Returns exactly what the scheduler reserved before construction, whatever the buffers really
    // took.
    m_metrics[METRIC_MEMORY_USED] -= m_memoryEstimate;
    --m_metrics[METRIC_IN_FLIGHT];
    DownloadFreeBuffer(&m_src);
    DownloadFreeBuffer(&m_dst);
    DownloadFreeBuffer(&m_patch);
    DownloadFreeBuffer(&m_final);
    m_batch->Release();
    m_archive->Release();
}

// Cancels and drops whatever the current step holds. The pointers go back to null because
// OpResult, CancelStep and UpdateDownload read null as "nothing there"; a leftover operation would
// be taken for the next step's.
void CDownloadWork::ReleaseHandles() {
    if (m_request) {
        m_request->Cancel();
        m_request->Release();
        m_request = nullptr;
    }
    if (m_op) {
        m_op->Cancel();
        m_op->Release();
        m_op = nullptr;
    }
    if (m_load) {
        m_load->Cancel();
        m_load->Release();
        m_load = nullptr;
    }
}

// Advances by at most one step per call. A step that ends inside StartStep, such as a raw store,
// is noticed only by the next call.
bool CDownloadWork::Update() {
    if (m_state == WORK_STATE_DONE || m_state == WORK_STATE_FAILED || m_state == WORK_STATE_FELL_BACK)
        return true;
    if (!UpdateStep())
        return false;
    if (m_stepState.load(std::memory_order_acquire) == STEP_STATE_FAILED) {
        m_state = WORK_STATE_FAILED;
        // Replaces a cancellation's error code with the step's own if the step failed after Cancel
        // was called.
        m_error = m_stepError.load(std::memory_order_acquire);
        return true;
    }
    ReleaseHandles();
    // Checked before the cancellation: if the last step, Commit, succeeded in spite of Cancel, the
    // file is in the archive and the work counts as done.
    if (++m_current == m_stepCount) {
        m_state = WORK_STATE_DONE;
        return true;
    }
    // m_error already holds DOWNLOAD_ERROR_CANCELLED from Cancel, so only the state needs setting.
    if (m_cancelled) {
        m_state = WORK_STATE_FAILED;
        return true;
    }
    StartStep();
    return false;
}

// When the step does not let go, the state stays running and later Update calls finish the work;
// the caller must keep it alive until then.
void CDownloadWork::Cancel() {
    m_cancelled = true;
    m_error = DOWNLOAD_ERROR_CANCELLED;
    if (m_state == WORK_STATE_RUNNING && CancelStep())
        m_state = WORK_STATE_FAILED;
}

// To be called on a failed work before it is destroyed. It refuses for a plain file, which has no
// simpler form, and once the fallback limit is reached. Request errors are neither counted nor
// stopped by that limit, since a missing patch or compressed file says little about the servers'
// health.
bool CDownloadWork::Fallback(DownloadInfo* info, CArchiveAsync** archive, IDownloadBatch** batch) {
    if (IsPlain())
        return false;
    if (m_error != DOWNLOAD_ERROR_REQUEST && s_fallbacks.load(std::memory_order_relaxed) >= DOWNLOAD_FALLBACK_LIMIT)
        return false;
    *info = m_info;
    if (IsPatch()) {
        LogPrintfA(LOG_DEBUG, "Falling back to full file-download for 0x%08x:0x%08x", m_info.baseId,
                   m_info.dstFileId);
        // Turns the record into a whole-file one. If it already carries
        // DOWNLOAD_FLAG_UNCOMPRESSED, which a patch ignores, the next work fetches the plain file
        // directly and skips the compressed one.
        info->srcFileId = 0;
    } else {
        LogPrintfA(LOG_DEBUG, "Falling back to uncompressed file-download for 0x%08x:0x%08x", m_info.baseId,
                   m_info.dstFileId);
        info->flags |= DOWNLOAD_FLAG_UNCOMPRESSED;
    }
    // These references belong to the caller; the work keeps its own until its destructor, so both
    // objects survive the hand-over.
    m_archive->AddRef();
    *archive = m_archive;
    m_batch->AddRef();
    *batch = m_batch;
    // Makes the destructor silent towards the batch, which hears of this file only from the work
    // that takes over.
    m_state = WORK_STATE_FELL_BACK;
    if (m_error != DOWNLOAD_ERROR_REQUEST)
        s_fallbacks.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void CDownloadWork::FinishStep(uint32_t error) {
    // The code first: whoever sees the state reads the code.
    if (error)
        m_stepError.exchange(error, std::memory_order_acq_rel);
    // Must be the last access to the work by a worker thread: once the state is visible, the
    // scheduler may move on or destroy the object.
    m_stepState.exchange(error ? STEP_STATE_FAILED : STEP_STATE_DONE, std::memory_order_acq_rel);
}

// Launches the step at m_current. Relaxed stores are enough for the reset because the previous
// step has ended and no other thread has been given the new one yet.
void CDownloadWork::StartStep() {
    m_stepState.store(STEP_STATE_RUNNING, std::memory_order_relaxed);
    m_stepError.store(0, std::memory_order_relaxed);
    switch (m_steps[m_current]) {
    case EDownloadStep::SourceInfo:
        ASSERTMSG(m_info.srcFileId, "srcFileId");
        ASSERTMSG(m_archive, "archive");
        m_archive->GetFileSize(m_info.srcFileId, 0, &m_op, nullptr, ArchivePriority());
        break;
    case EDownloadStep::SourceRead:
        // The size comes from SourceInfo, which fails the step on a size of 0.
        ASSERTMSG(m_src.size, "srcLength");
        m_src.data = DownloadNewBuffer(m_src.size);
        m_load = MemNew<CLoadHandleFailable>(MemCategoryGetDownload(), m_src.data, 0u, m_src.size, nullptr);
        m_load->AddRef();
        m_archive->Load(m_info.srcFileId, 0, m_load, ArchivePriority(), nullptr, nullptr);
        break;
    case EDownloadStep::Download:
        // The retry counters are reset here and not per range, so one retry allowance covers all
        // the ranges of a chunked file.
        m_reported = 0;
        m_retries = 0;
        m_retries42 = 0;
        m_retryDue = 0;
        m_start = 0;
        // Range ends are inclusive: the first chunk asks for bytes 0 to 1048575, which is 1048576
        // bytes.
        m_end = AssetDownloaderIsChunked() ? DOWNLOAD_CHUNK_BYTES - 1 : ASSET_HTTP_RANGE_END_ALL;
        Request();
        break;
    case EDownloadStep::Decompress:
        ASSERTMSG(!m_dst.data, "!context->dst.data");
        if (m_src.size > m_info.size) {
            LogPrintfA(LOG_ERROR, "Decompression failed -- compressed data is larger than uncompressed (%u > %u)",
                       m_src.size, m_info.size);
            FinishStep(DOWNLOAD_ERROR_BAD_DATA);
            break;
        }
        // The listed size is the server's word: the bytes it sent must be
        // able to hold it before the content is allocated.
        if (m_info.size > CmpMaxContentBytes(m_src.size)) {
            LogPrintfA(LOG_ERROR, "Decompression failed -- %u compressed bytes cannot hold %u", m_src.size,
                       m_info.size);
            FinishStep(DOWNLOAD_ERROR_BAD_DATA);
            break;
        }
        m_dst.data = DownloadNewBuffer(m_info.size);
        m_dst.size = m_info.size;
        // Shares the queueing of the job below; the checks and the allocation of PatchApply are
        // skipped by its own test.
        [[fallthrough]];
    case EDownloadStep::Verify:
    case EDownloadStep::StoreCompressed:
    case EDownloadStep::PatchApply:
        if (m_steps[m_current] == EDownloadStep::PatchApply) {
            ASSERTMSG(!m_dst.data, "!context->dst.data");
            ASSERTMSG(m_patch.data && m_src.data, "context->patch.data");
            // Same two bounds as for Decompress: the patch may not exceed the content it yields,
            // and must be large enough to be able to yield it. Both are tested before m_info.size
            // bytes are allocated.
            if (m_patch.size > m_info.size) {
                LogPrintfA(LOG_ERROR,
                           "Delta-decompression failed -- patch-data is larger than uncompressed (%u > %u)",
                           m_patch.size, m_info.size);
                FinishStep(DOWNLOAD_ERROR_BAD_DATA);
                break;
            }
            if (m_info.size > CmpMaxContentBytes(m_patch.size)) {
                LogPrintfA(LOG_ERROR, "Delta-decompression failed -- %u patch bytes cannot hold %u", m_patch.size,
                           m_info.size);
                FinishStep(DOWNLOAD_ERROR_BAD_DATA);
                break;
            }
            m_dst.data = DownloadNewBuffer(m_info.size);
            m_dst.size = m_info.size;
        }
        // With no checksums in the response there is nothing to compare, so the step ends at once
        // without a job.
        if (m_steps[m_current] == EDownloadStep::Verify && !m_hasChecksums) {
            FinishStep(0);
            break;
        }
        // The job holds a bare pointer to this work, and m_job is a member of it, so the work must
        // stay in place until the job has ended or AssetWorkRemove has taken it back.
        m_job.func = &CDownloadWork::RunJob;
        m_job.param = this;
        m_jobQueued = true;
        AssetWorkQueue(&m_job);
        break;
    case EDownloadStep::Compress:
        Compress();
        break;
    case EDownloadStep::Commit:
        ASSERTMSG(m_final.data, "context->final.data");
        // m_final stays allocated until the destructor, after the operation has been released.
        m_archive->WriteStored(m_info.baseId, m_info.dstFileId, 0, m_final.size, m_final.data, m_headerLength, &m_op,
                               nullptr, ArchivePriority());
        break;
    }
}

// Fills m_final from m_dst without consuming it, because a patch is verified against m_dst only
// after this step.
void CDownloadWork::Compress() {
    ASSERTMSG(m_dst.data, "context->dst.data");
    ASSERTMSG(!m_final.data, "!context->final.data");
    if (m_info.flags & DOWNLOAD_FLAG_STORE_RAW) {
        const uint32_t bound = FileGetStoredCapacity(m_dst.size);
        m_final.data = DownloadNewBuffer(bound);
        // A copy, unlike the reallocation in StoreCompressed, since a patch still has its Verify
        // step to come. No archive operation is started, so the step is finished right here.
        MemCopy(m_final.data, m_dst.data, m_dst.size);
        FileEncodeStored(m_info.size, m_dst.size, bound, m_final.data, &m_final.size, &m_headerLength);
        FinishStep(0);
        return;
    }
    const uint32_t capacity = m_archive->GetStoredCapacity(m_dst.size);
    m_final.data = DownloadNewBuffer(capacity);
    // The real length is known only when the operation succeeds; UpdateStep then sets it together
    // with m_headerLength.
    m_final.size = 0;
    m_archive->Compress(m_dst.size, m_dst.data, capacity, m_final.data, &m_op, nullptr);
}

void CDownloadWork::RunJob(void* param) {
    auto* work = static_cast<CDownloadWork*>(param);
    const uint32_t error = work->RunStepJob();
    work->FinishStep(error);
    // Uses nothing of the work, which may already be gone after FinishStep.
    AssetDownloaderWake();
}

// Runs on the worker without the downloader's lock. It may use the buffers freely because the
// scheduler leaves them alone while the step is running; the result is a DownloadError, or 0 for
// success.
uint32_t CDownloadWork::RunStepJob() {
    switch (m_steps[m_current]) {
    case EDownloadStep::Decompress:
        if (!CmpDecompress(m_dst.data, m_dst.size, m_src.data, m_src.size, nullptr, 0)) {
            LogPrintfA(LOG_ERROR, "File-decompress failed for 0x%08x:0x%08x [src: %u; dst: %u]", m_info.baseId,
                       m_info.dstFileId, m_src.size, m_dst.size);
            return DOWNLOAD_ERROR_BAD_DATA;
        }
        return 0;
    case EDownloadStep::PatchApply:
        // The old version of the file serves as the dictionary from which the patch rebuilds the
        // new one; the whole-file case passes none.
        if (!CmpDecompress(m_dst.data, m_dst.size, m_patch.data, m_patch.size, m_src.data, m_src.size)) {
            LogPrintfA(LOG_ERROR, "Patch-application failed for 0x%08x:0x%08x->0x%08x [src: %u; patch: %u; dst: %u]",
                       m_info.baseId, m_info.srcFileId, m_info.dstFileId, m_src.size, m_patch.size, m_info.size);
            return DOWNLOAD_ERROR_BAD_DATA;
        }
        return 0;
    case EDownloadStep::Verify: {
        ASSERTMSG(m_dst.data, "context->dst.data");
        uint32_t raw, ext;
        AssetDownloaderComputeChecksumsC(m_dst.size, m_dst.data, &raw, m_info.dstFileId, &ext);
        // The server's pair may be CRC-32C or CRC-32, so the second kind is tried when the first
        // raw value differs. The extended value must match as well, which ties the content to
        // dstFileId: the right bytes under another version's id are rejected.
        bool good = raw == m_crcRaw ? ext == m_crcExt : false;
        if (raw != m_crcRaw) {
            AssetDownloaderComputeChecksums(m_dst.size, m_dst.data, &raw, m_info.dstFileId, &ext);
            good = raw == m_crcRaw && ext == m_crcExt;
        }
        if (!good) {
            LogPrintfA(LOG_ERROR, "Patch-verify failed for 0x%08x:0x%08x->0x%08x [length: %u]", m_info.baseId,
                       m_info.srcFileId, m_info.dstFileId, m_info.size);
            return DOWNLOAD_ERROR_BAD_DATA;
        }
        return 0;
    }
    case EDownloadStep::StoreCompressed: {
        ASSERTMSG(m_src.data, "context->src.data");
        ASSERTMSG(!m_final.data, "!context->final.data");
        if (m_info.size < m_src.size) {
            LogPrintfA(LOG_ERROR, "Compressed file 0x%08x:0x%08x has invalid size (max expected: %u; actual: %u)",
                       m_info.baseId, m_info.dstFileId, m_info.size, m_src.size);
            return DOWNLOAD_ERROR_BAD_DATA;
        }
        // A compressed download is stored as it came, not compressed again.
        DownloadBuffer* taken = (m_info.flags & DOWNLOAD_FLAG_STORE_RAW) ? &m_dst : &m_src;
        const uint32_t length = taken->size;
        const uint32_t capacity = FileGetStoredCapacity(length);
        // Grows the downloaded or decompressed block to make room for the stored form instead of
        // holding two copies. The old pointer is invalid afterwards, so it is cleared below to
        // keep the destructor from freeing it again.
        m_final.data = static_cast<uint8_t*>(MEM_REALLOC(taken->data, capacity, MemCategoryGetDownload()));
        taken->data = nullptr;
        taken->size = 0;
        FileEncodeStored(m_info.size, length, capacity, m_final.data, &m_final.size, &m_headerLength);
        return 0;
    }
    default:
        ASSERTMSG(false, "not a worker step");
        return DOWNLOAD_ERROR_BAD_DATA;
    }
}

// The archive operation's outcome, read once: it finishes on the serial
// loader meanwhile, so a second look could see it done after the first saw
// it pending, and take a success for a failure.
uint32_t CDownloadWork::OpResult() const { return m_op ? m_op->GetResult() : uint32_t{ARCHIVE_OP_PENDING}; }

// Polls whatever the step waits for and turns its outcome into FinishStep. Worker steps have
// nothing to poll; their job sets the state read first.
bool CDownloadWork::UpdateStep() {
    const uint32_t state = m_stepState.load(std::memory_order_acquire);
    if (state != STEP_STATE_RUNNING) {
        m_jobQueued = false;
        return true;
    }
    switch (m_steps[m_current]) {
    case EDownloadStep::SourceInfo:
        if (const uint32_t result = OpResult(); result == ARCHIVE_OP_SUCCEEDED) {
            m_src.size = m_op->GetFileSize();
            // An empty source cannot be patched from, and SourceRead asserts a size above 0.
            FinishStep(m_src.size ? 0u : uint32_t{DOWNLOAD_ERROR_BAD_DATA});
        } else if (result != ARCHIVE_OP_PENDING) {
            FinishStep(DOWNLOAD_ERROR_SOURCE);
        }
        break;
    case EDownloadStep::SourceRead:
        if (m_load->IsFailed()) {
            LogPrintfA(LOG_ERROR, "Patching failed when loading 0x%08x[%u]", m_info.srcFileId, 0u);
            FinishStep(DOWNLOAD_ERROR_SOURCE);
        } else if (m_load->IsReady()) {
            FinishStep(0);
        } else if (m_load->IsCancelled()) {
            FinishStep(DOWNLOAD_ERROR_CANCELLED);
        }
        break;
    case EDownloadStep::Download:
        UpdateDownload();
        break;
    case EDownloadStep::Compress:
        if (const uint32_t result = OpResult(); result == ARCHIVE_OP_SUCCEEDED) {
            m_final.size = m_op->GetCompressedLength();
            m_headerLength = m_op->GetExtraBytes();
            FinishStep(0);
        } else if (result != ARCHIVE_OP_PENDING) {
            LogPrintfA(LOG_ERROR, "Patch compress failed for 0x%08x:0x%08x [size %u]", m_info.baseId,
                       m_info.dstFileId, m_info.size);
            FinishStep(DOWNLOAD_ERROR_COMPRESS);
        }
        break;
    case EDownloadStep::Commit:
        if (const uint32_t result = OpResult(); result == ARCHIVE_OP_SUCCEEDED) {
            FinishStep(0);
        } else if (result != ARCHIVE_OP_PENDING) {
            LogPrintfA(LOG_ERROR, "Patch commit failed for 0x%08x:0x%08x [dst %u; compressed: %u]", m_info.baseId,
                       m_info.dstFileId, m_info.size, m_final.size);
            FinishStep(DOWNLOAD_ERROR_WRITE);
        }
        break;
    default:
        break;  // worker steps end through their job
    }
    // Read again because the branches above may have just ended the step.
    return m_stepState.load(std::memory_order_acquire) != STEP_STATE_RUNNING;
}

// True when nothing will touch the work for this step any more, so that it can fail at once. A
// step that has already ended returns false and is left to Update, which reads its result.
bool CDownloadWork::CancelStep() {
    if (m_stepState.load(std::memory_order_acquire) != STEP_STATE_RUNNING)
        return false;
    switch (m_steps[m_current]) {
    case EDownloadStep::Download:
        if (m_request && m_request->Cancel())
            return true;
        // A failed request, typically one waiting for its retry, has nothing left to cancel.
        if (m_request && m_request->IsFailed()) {
            FinishStep(DOWNLOAD_ERROR_RETRIES);
            return true;
        }
        return !m_request;
    case EDownloadStep::SourceInfo:
    case EDownloadStep::Compress:
    case EDownloadStep::Commit:
        return m_op && m_op->Cancel();
    case EDownloadStep::SourceRead:
        return m_load && m_load->Cancel();
    default:
        // Succeeds only if the job could still be taken off the queue; one that has begun must run
        // to its end, as it uses the buffers.
        return m_jobQueued && AssetWorkRemove(&m_job);
    }
}

// Asks for bytes m_start to m_end in the form the record calls for. m_request must be null
// beforehand, because the new request overwrites it. The assertions hold that a buffer exists only
// from the second range on. If no request comes back, the next UpdateDownload fails the step.
void CDownloadWork::Request() {
    switch (m_steps[m_current] == EDownloadStep::Download ? (IsPatch() ? 0 : IsPlain() ? 2 : 1) : 3) {
    case 0:
        ASSERTMSG(!m_patch.data || m_start, "!context->patch.data || m_start");
        AssetHttpRequestPatch(m_info.srcFileId, m_info.dstFileId, m_start, m_end, m_info.size, &s_wakeNotify,
                              &m_request);
        break;
    case 1:
        ASSERTMSG(!m_src.data || m_start, "!context->src.data || m_start");
        AssetHttpRequestCompressedFile(m_info.dstFileId, m_start, m_end, m_info.size, &s_wakeNotify, &m_request);
        break;
    case 2:
        ASSERTMSG(!m_src.data, "!context->src.data");
        ASSERTMSG(!m_dst.data || m_start, "!context->dst.data || m_start");
        AssetHttpRequestPlainFile(m_info.dstFileId, m_start, m_end, m_info.size, &s_wakeNotify, &m_request);
        break;
    default:
        break;
    }
}

// One poll of the download: it waits out a retry delay, handles a failure, takes a finished range
// or just reports progress.
void CDownloadWork::UpdateDownload() {
    if (!m_request) {
        // No requester: fail as a request that cannot be retried.
        FinishStep(DOWNLOAD_ERROR_REQUEST);
        return;
    }
    // Once a retry has been needed, the step stands still while the HTTP side is down, so its
    // remaining retries are not used up meanwhile.
    if (m_retries && AssetHttpIsFailed())
        return;
    if (m_retryDue) {
        // The signed difference survives the wrap of the millisecond clock: with a due time of
        // 0x10 and a clock of 0xFFFFFFF0 it is -32, so the retry is not yet due.
        if (static_cast<int32_t>(TimeGetMs() - m_retryDue) < 0)
            return;
        m_retryDue = 0;
        // The new request counts its bytes from 0, so the mark has to start over with it.
        m_reported = 0;
        m_request->Release();
        m_request = nullptr;
        Request();
        if (!m_request)
            return;
    } else if (!m_request->IsComplete() && m_request->IsFailed()) {
        StsError error;
        m_request->GetError(&error);
        LogPrintfA(LOG_ERROR,
                   "Download failed for {0x%08x:0x%08x->0x%08x, range %u - %u} with error (%u:%u:%u:%u) "
                   "{retry count: %u; consecutive: %u}",
                   m_info.baseId, m_info.srcFileId, m_info.dstFileId, m_start, m_end, error.code, error.server,
                   error.module, error.line, m_retries, s_consecutiveFailures.load(std::memory_order_relaxed));
        const bool retryable = DownloadIsRetryable(error.code);
        // Retryable errors then go on without end, as falling back is closed to them too.
        const bool unlimited = s_fallbacks.load(std::memory_order_relaxed) >= DOWNLOAD_FALLBACK_LIMIT;
        const bool underLimit = error.code == ASSET_HTTP_ERROR_NO_REQUESTER
                                    ? m_retries42 < DOWNLOAD_TIMEOUT_RETRY_LIMIT
                                    : m_retries < DOWNLOAD_RETRY_LIMIT;
        if (retryable && (underLimit || unlimited)) {
            ++m_retries;
            s_consecutiveFailures.fetch_add(1, std::memory_order_relaxed);
            if (error.code == ASSET_HTTP_ERROR_NO_REQUESTER)
                ++m_retries42;
            // The wait grows with each retry: at a step of 1000 ms, five retries wait 1, 2, 3, 4
            // and 5 seconds.
            const uint32_t delay = m_retries * AssetDownloaderGetRetryStep();
            m_retryDue = TimeGetMs() + delay;
            AssetHttpNoteRetry(delay);
            // 0 means that no retry is pending, so a due time that wraps to exactly 0 is moved by
            // a millisecond.
            if (!m_retryDue)
                m_retryDue = 1;
        } else {
            FinishStep(retryable ? uint32_t{DOWNLOAD_ERROR_RETRIES} : uint32_t{DOWNLOAD_ERROR_REQUEST});
        }
        return;
    } else if (m_request->IsComplete()) {
        // Has to come before OnDownloadComplete, which may release this request and reset the mark
        // for the next range.
        AssetDownloaderReportProgress(m_batch, this, m_metrics, m_request->GetBytesReceived(), &m_reported);
        // False means either that another range was requested or that the step has already failed;
        // finishing it here would overwrite that failure. The checksums are therefore taken from
        // the response to the last range.
        if (OnDownloadComplete()) {
            m_hasChecksums = m_request->GetChecksums(&m_crcRaw, &m_crcExt);
            s_consecutiveFailures.store(0, std::memory_order_relaxed);
            FinishStep(0);
        }
        return;
    }
    AssetDownloaderReportProgress(m_batch, this, m_metrics, m_request->GetBytesReceived(), &m_reported);
}

// One piece has arrived: true when the whole entity is in its buffer. The
// server's range must be the one asked for and its total must fit the file
// the record describes; anything else fails the step as bad data.
bool CDownloadWork::OnDownloadComplete() {
    DownloadBuffer* buffer = IsPatch() ? &m_patch : IsPlain() ? &m_dst : &m_src;
    uint32_t start, end, total;
    m_request->GetRange(&start, &end, &total);
    // A patch or compressed file may be smaller than the content, but a plain one must have
    // exactly its size. From the second range on the total must also equal the first answer's,
    // because the buffer was allocated from that.
    const bool plausible = start == m_start && (IsPlain() ? total == m_info.size : total <= m_info.size) &&
                           (!buffer->data || total == buffer->size);
    if (!plausible) {
        LogPrintfA(LOG_ERROR, "Download of 0x%08x:0x%08x->0x%08x answered bytes %u-%u/%u (size %u, asked from %u)",
                   m_info.baseId, m_info.srcFileId, m_info.dstFileId, start, end, total, m_info.size, m_start);
        FinishStep(DOWNLOAD_ERROR_BAD_DATA);
        return false;
    }
    uint32_t length = 0;
    uint8_t* data = static_cast<uint8_t*>(m_request->TakeData(&length));
    // The range end is inclusive, so a total of 2500000 is complete at end 2499999. A total of 0
    // is an empty entity, complete with its first answer.
    const bool last = total == end + 1 || total == 0;
    // A file that came in one piece keeps the request's own block, without a copy; in the other
    // cases the block is freed after copying.
    if (!buffer->data && last) {
        buffer->data = data;
        buffer->size = length;
        return true;
    }
    if (!buffer->data) {
        buffer->data = DownloadNewBuffer(total);
        buffer->size = total;
    }
    MemCopy(buffer->data + start, data, length);
    MEM_FREE(data);
    if (last)
        return true;
    m_request->Release();
    m_request = nullptr;
    // Continues from the end the server answered, not the one asked for. After bytes 0 to 1048575
    // the next range is 1048576 to 2097151; the last one may ask beyond the file's end.
    m_start = end + 1;
    m_end = end + DOWNLOAD_CHUNK_BYTES;
    m_retryDue = 0;
    m_reported = 0;
    Request();
    return false;
}
