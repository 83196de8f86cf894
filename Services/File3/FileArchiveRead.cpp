// Streamed reads of archive files: the read scheduler serves one stream at a
// time in 64 KiB stored blocks, double-buffered; each block's checksum word
// is verified, the header records are parsed on the first block, and the
// content is decoded or copied as blocks arrive.

#include <cstring>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Compress/CmpApi.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Crc/Crc.h"
#include "Services/File3/FileArchiveInt.h"

using File::CStreamedFile;

namespace {

constexpr uint32_t WAIT_STEP_MS = 1000;

void* FsAlloc(size_t bytes) {
    return MemAlloc(1, bytes, 0, false, __FILE__, __LINE__, MemCategoryGetFileService());
}

// The consumer of plain reads: copies into the whole-file buffer.
unsigned CopyToBuffer(const void* data, uint32_t size, uint32_t offset, uint32_t, unsigned, void* user) {
    auto* file = static_cast<CStreamedFile*>(user);
    DATA_CHECK(offset <= file->m_bufferSize && size <= file->m_bufferSize - offset, FILE_DATA_REJECT,
               "archive stream %08x: content past the %u bytes its sizes allow", file->m_fileId, file->m_bufferSize);
    if (size)
        memcpy(file->m_entireFileBuffer + offset, data, size);
    return 0;
}

}  // namespace

CReadScheduler::CReadScheduler() {
    m_decoder = static_cast<CmpDict2State*>(FsAlloc(sizeof(CmpDict2State)));
    m_window = static_cast<uint8_t*>(FsAlloc(FILE_STORED_BLOCK));
    m_buffers = static_cast<uint8_t*>(FsAlloc(2 * size_t{FILE_STORED_BLOCK}));
}

CReadScheduler::~CReadScheduler() {
    MemFree(m_decoder, __FILE__, __LINE__);
    MemFree(m_window, __FILE__, __LINE__);
    MemFree(m_buffers, __FILE__, __LINE__);
}

void CReadScheduler::Queue(CStreamedFile* file) {
    CCriticalSectionScope lock(m_lock);
    File::ReadRequest* request = m_requests.New();
    request->file = file;
    m_queue.InsertTail(request);
    file->m_schedulerEntry = request;
}

void CReadScheduler::MoveToHead(File::ReadRequest* request) {
    CCriticalSectionScope lock(m_lock);
    m_queue.Unlink(request);
    m_queue.InsertHead(request);
}

void CReadScheduler::Remove(File::ReadRequest* request) {
    CCriticalSectionScope lock(m_lock);
    m_queue.Unlink(request);
    m_requests.Delete(request);
}

void CReadScheduler::StartNext() {
    uint32_t idle = 0;
    if (!m_busy.compare_exchange_strong(idle, 1, std::memory_order_acq_rel))
        return;
    CStreamedFile* file = nullptr;
    {
        CCriticalSectionScope lock(m_lock);
        if (File::ReadRequest* request = m_queue.Head()) {
            m_queue.Unlink(request);
            file = request->file;
            m_requests.Delete(request);
        }
    }
    if (!file) {
        m_busy.store(0, std::memory_order_release);
        return;
    }
    file->m_schedulerEntry = nullptr;
    m_activeRequest = file;
    file->Start(this);
}

void CReadScheduler::Finished(CStreamedFile* file) {
    ASSERT(m_activeRequest == file);
    m_activeRequest = nullptr;
    const uint32_t oldValue = m_busy.exchange(0, std::memory_order_acq_rel);
    ASSERT(oldValue == 1);
    StartNext();
}

CStreamedFile::CStreamedFile(CArchiveFileSystem* fs, uint32_t fileId, unsigned stream)
    : m_fs(fs), m_fileId(fileId), m_stream(static_cast<uint8_t>(stream)) {}

CStreamedFile::~CStreamedFile() {
    ASSERT(m_openCount == 0);
    ASSERT(m_schedulerEntry == nullptr);
    ASSERT(!m_lockCount);
    FreeRetired();
    if (m_entireFileBuffer)
        MemFree(m_entireFileBuffer, __FILE__, __LINE__);
    if (m_writeBuffer)
        MemFree(m_writeBuffer, __FILE__, __LINE__);
}

void CStreamedFile::Release() {
    if (m_refCount.Release())
        MemDelete(this);
}

void CStreamedFile::SetEntireBuffer(uint8_t* data, uint32_t size) {
    // A reader may still hold the old content locked.
    if (m_entireFileBuffer && m_lockCount) {
        auto* retired = MemNew<File::RetiredBuffer>(MemCategoryGetFileService());
        retired->data = m_entireFileBuffer;
        m_retired.InsertTail(retired);
    } else if (m_entireFileBuffer) {
        MemFree(m_entireFileBuffer, __FILE__, __LINE__);
    }
    m_entireFileBuffer = data;
    m_bufferSize = size;
}

void CStreamedFile::FreeRetired() {
    while (File::RetiredBuffer* retired = m_retired.Head()) {
        m_retired.Unlink(retired);
        MemFree(retired->data, __FILE__, __LINE__);
        MemDelete(retired);
    }
}

bool CStreamedFile::PrepareRead(uint32_t rangeOffset, uint32_t rangeLength, unsigned* error) {
    uint64_t offset;
    if (!ArchiveGetFileInfo(m_fs->m_store, m_fileId, m_stream, &m_mftIndex, &m_extraBytes, &m_totalBytes, &offset)) {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return false;
    }
    m_readOffset = 0;
    m_readLength = m_totalBytes;
    m_payloadTotal = m_extraBytes <= FileStoredContentSize(m_totalBytes)
                         ? FileStoredContentSize(m_totalBytes) - m_extraBytes
                         : 0;
    if (!m_extraBytes && rangeLength) {
        // A range of content [m, m + h) of a stream without header records:
        // from the checksum word before m to the word after the last byte.
        const uint64_t m = rangeOffset;
        const uint64_t h = rangeLength;
        if (m + h > FileStoredContentSize(m_totalBytes)) {
            m_readOffset = m_totalBytes;  // outside the stream: done at once
            m_readLength = 1;
        } else {
            m_readLength = FileExpandedSize(rangeLength);
            m_readOffset = m ? FileExpandedSize(static_cast<uint32_t>(m)) - 4 : 0;
            if (uint64_t{m_readOffset} + m_readLength != FileExpandedSize(static_cast<uint32_t>(m + h)))
                m_readLength += 4;
            m_payloadTotal = rangeLength;
        }
    }
    m_flags.store(File::STREAM_NOTIFY | (m_readLength != m_totalBytes ? File::STREAM_PARTIAL : 0),
                  std::memory_order_release);
    m_result.store(FILE_READ_OK, std::memory_order_relaxed);
    m_op = File::OP_PENDING;
    ResetDone();
    m_bytesRead = 0;
    m_blocksProcessed = 0;
    m_decodedBytes = 0;
    m_uncompressedSize = 0;
    if (!m_consumer)
        SetEntireBuffer(nullptr, 0);
    *error = FILE_OPEN_ERROR_NONE;
    return true;
}

void CStreamedFile::Start(CReadScheduler* scheduler) {
    ASSERT(m_op == File::OP_PENDING);
    m_op = File::OP_READY;
    m_scheduler = scheduler;
    m_readHalf = 0;
    AddRef();  // the read's own
    if (uint64_t{m_readOffset} + m_readLength > m_totalBytes || !m_readLength) {
        Fail(File::STREAM_FAILED, FILE_READ_FAILED);
        Finish();
        return;
    }
    ReadBlock();
}

void CStreamedFile::ReadBlock() {
    ++m_activeReadCount;
    const uint32_t at = m_readOffset + m_bytesRead;
    const uint32_t toBoundary = FILE_STORED_BLOCK - at % FILE_STORED_BLOCK;
    const uint32_t length = m_readLength - m_bytesRead < toBoundary ? m_readLength - m_bytesRead : toBoundary;
    // A stream of two blocks is read in one go into both halves, which are
    // free before its first block: one read and one completion instead of
    // two, the second block then processed as if read the moment the first
    // was done.
    m_pairedBytes = 0;
    if (!m_bytesRead && m_readLength - length <= FILE_STORED_BLOCK) {
        ASSERT(m_readHalf == 0);
        m_pairedBytes = m_readLength - length;
    }
    m_fs->m_activeFile = this;
    uint32_t got;
    ArchiveReadFile(m_fs->m_store, m_mftIndex, at, length + m_pairedBytes, m_scheduler->Half(m_readHalf), &got);
    m_fs->m_activeFile = nullptr;
    ASSERT(got == length + m_pairedBytes);
}

namespace {

struct DecodeData {
    CStreamedFile* file;
    uint8_t* block;
    uint32_t size;
    uint32_t ioId;
};

// The decode job this thread runs, if any: a file system that goes away
// from inside it (its last reference dropped by a completion callback) must
// not wait for it.
thread_local JmJob* t_decodeJob = nullptr;

void DecodeProc(JmJob* job) {
    const DecodeData data = *job->Data<DecodeData>();
    t_decodeJob = job;
    data.file->ProcessBlock(data.block, data.size, data.ioId);
    data.file->Release();  // the job's own
    t_decodeJob = nullptr;
}

}  // namespace

// A block has arrived: it is checked and decoded on a job of the job manager,
// so that the I/O threads go on with other files and the next block is read
// meanwhile. A stream read in one go has nothing to overlap and is handled
// here, as is everything when the manager is not running. So are blocks
// that are only checked and copied into the whole-file buffer (no header
// records, so nothing to decode, and no consumer of the caller's): that
// costs less than handing them to another thread, and the next block is
// still read meanwhile by another I/O thread.
void CStreamedFile::OnReadComplete(IFileAsync*, uint32_t ioId, uint64_t, uint64_t length, void* buffer) {
    const bool onlyBlock = !m_bytesRead && length == m_readLength;
    const bool copyOnly = !m_consumer && (m_raw || !m_extraBytes);
    if (onlyBlock || copyOnly || !JmGetThreadCount()) {
        ProcessBlock(static_cast<uint8_t*>(buffer), static_cast<uint32_t>(length), ioId);
        return;
    }
    AddRef();  // the job's own
    JmJob* job = JmJobAlloc();
    JmJobReset(job, DecodeProc, 0);
    *job->Data<DecodeData>() = DecodeData{this, static_cast<uint8_t*>(buffer), static_cast<uint32_t>(length), ioId};
    JmGroup* group = JmGroupCreate();
    {
        CCriticalSectionScope lock(FileArchiveLock());
        m_fs->ReclaimDecodeJobs(false);
        m_fs->m_decodeJobs.Add(FileDecodeJob{group, job});
    }
    JmGroupAddJob(group, job);
}

void CArchiveFileSystem::ReclaimDecodeJobs(bool all) {
    for (unsigned i = 0; i < m_decodeJobs.Count();) {
        const FileDecodeJob pair = m_decodeJobs[i];
        if (pair.job == t_decodeJob) {
            // Still running on this thread: its records go to the manager's
            // free lists no more (a few hundred bytes, once).
            ++i;
            continue;
        }
        // A job whose procedure has returned no longer needs the archive
        // lock: waiting for its group to finish under the lock is safe.
        if (!all && !(AtomicLoadAcquire(&pair.job->header.state) & JOB_STATE_DONE)) {
            ++i;
            continue;
        }
        JmGroupWaitAndFree(pair.group);
        JmJobFree(pair.job);
        m_decodeJobs[i] = m_decodeJobs.Top();
        m_decodeJobs.Pop();
    }
}

void CStreamedFile::Fail(uint32_t flags, uint32_t result) {
    if (!(m_flags.fetch_or(flags | File::STREAM_FAILED, std::memory_order_acq_rel) & File::STREAM_FAILED))
        m_result.store(result, std::memory_order_release);
}

bool CStreamedFile::IsFailed() const { return m_flags.load(std::memory_order_acquire) & File::STREAM_FAILED; }

bool CStreamedFile::TakeNotify() {
    return m_flags.fetch_and(~File::STREAM_NOTIFY, std::memory_order_acq_rel) & File::STREAM_NOTIFY;
}

// A completed read: its block, and for a stream read in one go the last
// block behind it, which is processed next as if read the moment the first
// was done. The read stands in flight until its last block is processed, so
// the stream lives on till then.
void CStreamedFile::ProcessBlock(uint8_t* block, uint32_t size, uint32_t ioId) {
    uint32_t paired;
    {
        CCriticalSectionScope lock(FileArchiveLock());
        paired = std::exchange(m_pairedBytes, 0);
    }
    uint32_t blockSize = size - paired;
    for (;;) {
        const File::BlockStep step = BeginBlock(blockSize, ioId, paired != 0);
        if (step.deliver)
            DeliverBlock(block, step);
        EndBlock(step.last);
        if (!step.pairedNext)
            return;
        block += blockSize;
        blockSize = std::exchange(paired, 0);
    }
}

// The bookkeeping of an arrived block under the archive lock; issues the
// next read once the previous block's half of the buffer is free.
File::BlockStep CStreamedFile::BeginBlock(uint32_t size, uint32_t ioId, bool pairedBehind) {
    CCriticalSection& archiveLock = FileArchiveLock();
    CCriticalSectionScope lock(archiveLock);
    File::BlockStep step{};
    step.size = size;
    if (IsFailed())
        return step;
    ++m_blocksProcessed;
    ASSERT(m_ioId == ioId);
    ASSERT(m_op == File::OP_READING);
    m_op = File::OP_READY;
    m_readHalf ^= 1;
    step.first = m_bytesRead == 0;
    m_bytesRead += size;
    step.readSoFar = m_bytesRead;
    step.last = m_bytesRead == m_readLength;
    {
        // The next read goes into the half that the previous block used.
        CCriticalSectionUnscope unlocked(archiveLock);
        m_bufferFree.Wait(false);
    }
    if (!step.last && !IsFailed()) {
        if (pairedBehind) {
            // The last block is here already: it stands for the read.
            ++m_activeReadCount;
            m_op = File::OP_READING;
            step.pairedNext = true;
        } else {
            ReadBlock();
        }
    }
    // A close while waiting stops the delivery too.
    step.deliver = !IsFailed();
    return step;
}

// Frees the block's half of the buffer and ends the read when the stream
// failed (once no read is in flight) or this was its last block.
void CStreamedFile::EndBlock(bool last) {
    {
        CCriticalSectionScope lock(FileArchiveLock());
        m_bufferFree.Set();
        ASSERT(m_activeReadCount);
        --m_activeReadCount;
        if (IsFailed()) {
            if (m_activeReadCount)
                return;
            if (TakeNotify() && m_consumer)
                m_consumer(nullptr, 0, 0, 0, FILE_DATA_ABORTED, m_user);
        } else if (last) {
            if (!m_raw)
                m_totalBytes = m_decodedBytes;
        } else {
            return;
        }
        FinishLocked();
    }
    SignalDone();
}

// Checks and delivers one block outside the archive lock. A failure marks
// the stream and, for damage, writes a corrupt-file report.
void CStreamedFile::DeliverBlock(uint8_t* block, const File::BlockStep& step) {
    if (!CheckBlock(block, step))
        return;
    const uint32_t dataSize = m_raw ? step.size : step.size - 4;
    uint32_t skip = 0;
    if (step.first && !m_raw && m_extraBytes && !ReadHeaderRecords(block, dataSize, step))
        return;
    if (step.first && !m_raw)
        skip = m_extraBytes;
    FileDataCallback consumer = m_consumer;
    void* user = m_user;
    if (!consumer) {
        consumer = CopyToBuffer;
        user = this;
        if (step.first && !AllocateEntireBuffer(block, step))
            return;
    }
    const File::Delivery delivery = !m_raw && m_uncompressedSize
                                        ? DecodeBlock(block + skip, dataSize - skip, step, consumer, user)
                                        : DeliverStored(block + skip, dataSize - skip, step, consumer, user);
    EndDelivery(delivery, block, step, skip);
}

// The block's checksum word, unless only a range of the stream is read.
bool CStreamedFile::CheckBlock(const uint8_t* block, const File::BlockStep& step) {
    const bool partial = m_flags.load(std::memory_order_acquire) & File::STREAM_PARTIAL;
    if (DATA_CHECK_OK(step.size >= 4, "archive stream %08x: block of %u bytes", m_fileId, step.size) &&
        DATA_CHECK_OK(partial || CrcComputeC(0, block, step.size - 4) == BytesLoadLe32(block + step.size - 4),
                      "archive stream %08x: checksum of the block ending at %u", m_fileId, step.readSoFar))
        return true;
    Fail(File::STREAM_CORRUPT, FILE_READ_CORRUPT);
    Report(File::CORRUPT_CHECKSUM, block, step.size, step.readSoFar, 0, 0);
    return false;
}

// The header records, which lie in the first block; a nonzero uncompressed
// size starts the decoder for that total.
bool CStreamedFile::ReadHeaderRecords(const uint8_t* block, uint32_t dataSize, const File::BlockStep& step) {
    uint32_t uncompressed = 0;
    if (!DATA_CHECK_OK(m_extraBytes <= dataSize, "archive stream %08x: %u header bytes in a block of %u", m_fileId,
                       m_extraBytes, dataSize) ||
        !FileParseHeaderRecords(block, m_extraBytes, &uncompressed) ||
        !DATA_CHECK_OK(uncompressed <= CmpMaxContentBytes(m_payloadTotal),
                       "archive stream %08x: %u compressed bytes cannot hold %u", m_fileId, m_payloadTotal,
                       uncompressed)) {
        Fail(0, FILE_READ_CORRUPT);
        Report(File::CORRUPT_HEADER, block, step.size, step.readSoFar, 0, 0);
        return false;
    }
    m_uncompressedSize = uncompressed;
    if (uncompressed) {
        CmpDict2State* decoder = m_scheduler->Decoder();
        decoder->totalUncompressedSize = uncompressed;
        CmpDict2Reset(decoder);
        m_payloadTotal = uncompressed;
    }
    return true;
}

// The whole-file buffer of the default consumer, made on the first block;
// false for a header whose uncompressed size no block of memory can hold,
// which is a damaged header.
bool CStreamedFile::AllocateEntireBuffer(const uint8_t* block, const File::BlockStep& step) {
    const uint32_t bytes = m_raw ? m_readLength : m_payloadTotal;
    if (!DATA_CHECK_OK(bytes < MAX_ALLOC, "archive stream %08x: %u bytes are more than one read can hold", m_fileId,
                       bytes)) {
        Fail(0, FILE_READ_CORRUPT);
        Report(File::CORRUPT_HEADER, block, step.size, step.readSoFar, 0, 0);
        return false;
    }
    CCriticalSectionScope lock(FileArchiveLock());
    SetEntireBuffer(static_cast<uint8_t*>(FsAlloc(bytes ? bytes : 1)), bytes);
    return true;
}

// Compressed content: the decoder's output goes to the consumer one window
// at a time, or straight into the whole-file buffer for the default one.
File::Delivery CStreamedFile::DecodeBlock(const uint8_t* data, uint32_t bytes, const File::BlockStep& step,
                                          FileDataCallback consumer, void* user) {
    File::Delivery delivery{};
    delivery.decodeBytes = bytes;
    CmpDict2State* decoder = m_scheduler->Decoder();
    decoder->input = data;
    decoder->inputBytes = bytes;
    // The default consumer would only copy each window into the whole-file
    // buffer, which holds exactly the content the decoder may produce: the
    // rest of that buffer is the window instead.
    const bool direct = !m_consumer;
    for (bool firstWindow = step.first;;) {
        uint8_t* window = m_scheduler->Window();
        uint32_t windowSize = FILE_STORED_BLOCK;
        if (direct) {
            window = m_entireFileBuffer + m_decodedBytes;
            windowSize = m_bufferSize - m_decodedBytes;
        }
        decoder->output = window;
        decoder->outputAvail = windowSize;
        if (!CmpDict2Decode(decoder, step.last)) {
            delivery.reason = File::CORRUPT_DECODE;
            return delivery;
        }
        const uint32_t produced = windowSize - decoder->outputAvail;
        const unsigned mode = (firstWindow ? FILE_DATA_FIRST : 0) |
                              (step.last && produced < FILE_STORED_BLOCK ? FILE_DATA_LAST : 0);
        if (!direct)
            delivery.result = consumer(window, produced, m_decodedBytes, m_payloadTotal, mode, user);
        m_decodedBytes += produced;
        firstWindow = false;
        if (delivery.result) {
            if (delivery.result == FILE_DATA_REJECT)
                delivery.reason = File::CORRUPT_REJECTED_DECODED;
            return delivery;
        }
        if (produced < windowSize || !windowSize)
            break;
    }
    if (step.last && !DATA_CHECK_OK(CmpDict2IsDone(decoder), "archive stream %08x: compressed data ends early",
                                    m_fileId))
        delivery.reason = File::CORRUPT_TRUNCATED;
    return delivery;
}

// Stored content: the block goes to the consumer as it is.
File::Delivery CStreamedFile::DeliverStored(const uint8_t* data, uint32_t bytes, const File::BlockStep& step,
                                            FileDataCallback consumer, void* user) {
    File::Delivery delivery{};
    const unsigned mode = (step.first ? FILE_DATA_FIRST : 0) | (step.last ? FILE_DATA_LAST : 0);
    const uint32_t total = m_raw ? m_totalBytes : m_payloadTotal;
    delivery.result = consumer(data, bytes, m_decodedBytes, total, mode, user);
    m_decodedBytes += bytes;
    if (delivery.result == FILE_DATA_REJECT)
        delivery.reason = File::CORRUPT_REJECTED_STORED;
    return delivery;
}

// Damage fails the stream with a report; a consumer's stop fails it without.
void CStreamedFile::EndDelivery(const File::Delivery& delivery, const uint8_t* block, const File::BlockStep& step,
                                uint32_t skip) {
    if (delivery.reason) {
        const bool decoded =
            delivery.reason == File::CORRUPT_DECODE || delivery.reason == File::CORRUPT_REJECTED_DECODED;
        Fail(0, FILE_READ_CORRUPT);
        Report(delivery.reason, block, step.size, step.readSoFar, decoded ? skip : 0,
               decoded ? delivery.decodeBytes : 0);
    } else if (delivery.result == FILE_DATA_STOP_CANCELLED) {
        Fail(0, FILE_READ_CANCELLED);
    } else if (delivery.result == FILE_DATA_STOP_FAILED) {
        Fail(0, FILE_READ_FAILED);
    }
}

void CStreamedFile::Finish() {
    FinishLocked();
    SignalDone();
}

void CStreamedFile::FinishLocked() {
    m_op = File::OP_DONE;
    m_signalOwner.store(ThreadGetCurrentId(), std::memory_order_relaxed);
    CReadScheduler* scheduler = m_scheduler;
    m_scheduler = nullptr;
    scheduler->Finished(this);
    if (m_completion)
        m_completion(m_user);
}

void CStreamedFile::SignalDone() {
    // Unless a new operation of this thread's has given it already.
    if (m_signalOwner.load(std::memory_order_acquire)) {
        m_doneEvent.Set();
        m_signalOwner.store(0, std::memory_order_release);
    }
    Release();  // the read's own
}

void CStreamedFile::ResetDone() {
    if (m_signalOwner.load(std::memory_order_acquire) == ThreadGetCurrentId()) {
        m_doneEvent.Set();
        m_signalOwner.store(0, std::memory_order_relaxed);
    }
    // Another finishing thread holds nothing it could wait for here: the wait
    // is as short as its Set.
    while (m_signalOwner.load(std::memory_order_acquire))
        ThreadSleep(0);
    m_doneEvent.Reset();
}

void CStreamedFile::WaitDone(bool logTimeouts) {
    unsigned timeouts = 0;
    while (m_op != File::OP_DONE) {
        CCriticalSectionUnscope unlocked(FileArchiveLock());
        if (!m_doneEvent.WaitTimeout(WAIT_STEP_MS, false))
            ++timeouts;
    }
    if (timeouts && logTimeouts)
        LogPrintfA(LOG_DEBUG, "%s timeout count %u @ %ums fileId %u", "File::CStreamedFile::Wait_CS", timeouts,
                   WAIT_STEP_MS, m_fileId);
}

bool CArchiveFileSystem::OpenForRead(uint32_t fileId, unsigned stream, uint32_t rangeOffset, uint32_t rangeLength,
                                     FileDataCallback consumer, FileCompletionProc completion, void* user, bool raw,
                                     unsigned* error) {
    unsigned ignored;
    error = error ? error : &ignored;
    CCriticalSectionScope lock(FileArchiveLock());
    uint32_t index;
    if (!ArchiveFindFile(m_store, fileId, stream, &index)) {
        *error = FILE_OPEN_ERROR_NOT_FOUND;
        return false;
    }
    // A stream being written, through this id or a linked one, is read once
    // its bytes are on their way no more.
    CStreamedFile* file;
    for (;;) {
        file = Find(fileId, stream);
        if (file && file->IsWriting()) {
            TRef<CStreamedFile>(file)->WaitDone(true);
            continue;
        }
        if (!ArchiveFindFile(m_store, fileId, stream, &index)) {
            *error = FILE_OPEN_ERROR_NOT_FOUND;
            return false;
        }
        if (WaitForStream(index, 0, false, true))
            continue;
        break;
    }
    if (file) {
        if (consumer || completion || file->m_consumer) {
            LogPrintfA(LOG_PERF,
                       "Failed to open file [%d,%d] because it's already open and cannot be shared. Try again.", fileId,
                       stream);
            *error = FILE_OPEN_ERROR_NOT_SHAREABLE;
            return false;
        }
        ++file->m_openCount;
    } else {
        file = MemNew<CStreamedFile>(MemCategoryGetFileService(), this, fileId, stream);
        file->m_consumer = consumer;
        file->m_completion = completion;
        file->m_user = user;
        file->m_raw = raw;
        if (!file->PrepareRead(rangeOffset, rangeLength, error)) {
            file->Release();
            return false;
        }
        file->m_openCount = 1;
        m_streams.Add(Key(fileId, stream), file);
        m_scheduler->Queue(file);
    }
    m_openReadHandles.fetch_add(1, std::memory_order_relaxed);
    AddRef();
    *error = FILE_OPEN_ERROR_NONE;
    m_scheduler->StartNext();
    return true;
}

void CArchiveFileSystem::Close(uint32_t fileId, unsigned stream) {
    {
        CCriticalSectionScope lock(FileArchiveLock());
        CStreamedFile* found = Find(fileId, stream);
        ASSERTMSG(found, "streamedFile");
        ASSERT(found->m_openCount);
        const TRef<CStreamedFile> file(found);
        if (--file->m_openCount == 0)
            CloseStream(file.Get());
        m_openReadHandles.fetch_sub(1, std::memory_order_relaxed);
    }
    Release();
}

// The last opening of a stream is gone: a queued read is dropped, a read in
// progress stops delivering and ends with its notice.
void CArchiveFileSystem::CloseStream(CStreamedFile* file) {
    if (file->m_schedulerEntry) {
        m_scheduler->Remove(file->m_schedulerEntry);
        file->m_schedulerEntry = nullptr;
        file->m_op = File::OP_DONE;
        file->m_doneEvent.Set();
    }
    if (!file->IsWriting())
        Forget(file);
    file->Fail(0, FILE_READ_CANCELLED);
    if (file->m_op == File::OP_READY || file->m_op == File::OP_READING)
        file->WaitDone(false);
    if (file->TakeNotify() && file->m_consumer)
        file->m_consumer(nullptr, 0, 0, 0, file->m_op == File::OP_DONE ? FILE_DATA_CLOSED : FILE_DATA_ABORTED,
                         file->m_user);
}

bool CArchiveFileSystem::IsReadDone(uint32_t fileId, unsigned stream, bool noWait, unsigned* result) {
    CCriticalSection& archiveLock = FileArchiveLock();
    const CCriticalSectionTryScope attempt(archiveLock);
    if (noWait && !attempt.Entered())
        return false;
    // Recursive: no wait when the attempt holds it already.
    CCriticalSectionScope lock(archiveLock);
    CStreamedFile* file = Find(fileId, stream);
    if (!file)
        LogPrintfA(LOG_ERROR, "File 0x%x stream 0x%x deleted while open for reading", fileId, stream);
    ASSERTMSG(file, "streamedFile");
    if (result)
        *result = file->m_result.load(std::memory_order_acquire);
    return file->m_op == File::OP_DONE;
}

TRef<CStreamedFile> CArchiveFileSystem::WaitForRead(uint32_t fileId, unsigned stream) {
    CStreamedFile* found = Find(fileId, stream);
    ASSERTMSG(found, "file");
    TRef<CStreamedFile> file(found);
    // Whoever waits for a queued read moves it to the front.
    if (file->m_schedulerEntry)
        m_scheduler->MoveToHead(file->m_schedulerEntry);
    file->WaitDone(true);
    return file;
}

const void* CArchiveFileSystem::WaitAndGet(uint32_t fileId, unsigned stream, uint32_t* total, uint32_t* extra) {
    CCriticalSectionScope lock(FileArchiveLock());
    const TRef<CStreamedFile> file = WaitForRead(fileId, stream);
    const bool ok = !file->IsFailed() && file->m_entireFileBuffer;
    *total = ok ? file->m_totalBytes : 0;
    *extra = ok && file->m_raw ? file->m_extraBytes : 0;
    return ok ? file->m_entireFileBuffer : nullptr;
}

const void* CArchiveFileSystem::Lock(uint32_t fileId, unsigned stream, uint32_t* size) {
    const void* data = nullptr;
    *size = 0;
    bool report = false;
    {
        CCriticalSectionScope lock(FileArchiveLock());
        const TRef<CStreamedFile> file = WaitForRead(fileId, stream);
        const uint32_t flags = file->m_flags.load(std::memory_order_acquire);
        if (flags & File::STREAM_CORRUPT) {
            LogPrintfA(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", fileId, stream);
            report = m_flags & FILE_OPEN_FLAG_WRITE;
        } else if ((flags & File::STREAM_FAILED) || !file->m_entireFileBuffer) {
            LogPrintfA(LOG_ERROR, "File 0x%x stream 0x%x cancelled/failed", fileId, stream);
        } else {
            const uint32_t header = file->m_raw ? file->m_extraBytes : 0;
            data = file->m_entireFileBuffer + header;
            *size = file->m_totalBytes - header;
            ++file->m_lockCount;
        }
    }
    // The owner of the file layer hears of the damage; the read fails without
    // ending the process.
    if (report)
        FileCallCorruptionCallback(fileId, 0);
    return data;
}

void CArchiveFileSystem::Unlock(uint32_t fileId, unsigned stream, const void*) {
    CCriticalSectionScope lock(FileArchiveLock());
    CStreamedFile* file = Find(fileId, stream);
    ASSERTMSG(file, "file");
    ASSERT(file->m_lockCount);
    if (--file->m_lockCount == 0)
        file->FreeRetired();
}
