#pragma once
// The archive file system's objects: the file system, its read scheduler and
// the streamed files, one per open (file id, stream).

#include <atomic>
#include <cstddef>

#include "Core/Collections/Dictionary.h"
#include "Core/Collections/List.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Compress/CmpDict2.h"
#include "Services/JobManager/JobManager.h"
#include "Services/File3/FileArchive.h"
#include "Services/File3/FileStored.h"

class CArchiveFileSystem;
class CReadScheduler;

namespace File {

class CStreamedFile;

enum StreamOp : uint32_t {
    OP_PENDING = 0,  // queued for reading
    OP_READY = 1,    // between block reads
    OP_READING = 2,  // a block read in flight
    OP_WRITING = 3,
    OP_DONE = 4,
};

// Flags of a streamed file.
constexpr uint32_t STREAM_FAILED = 1;
constexpr uint32_t STREAM_CORRUPT = 2;
constexpr uint32_t STREAM_NOTIFY = 4;   // the consumer still gets a closing notice
constexpr uint32_t STREAM_PARTIAL = 8;  // a range: checksums are not verified

// Reasons of corrupt-file reports.
constexpr int CORRUPT_CHECKSUM = 1;
constexpr int CORRUPT_HEADER = 2;
constexpr int CORRUPT_TRUNCATED = 6;
constexpr int CORRUPT_DECODE = 100;
constexpr int CORRUPT_REJECTED_DECODED = 101;
constexpr int CORRUPT_REJECTED_STORED = 102;

struct ReadRequest {
    TLink<ReadRequest> link;
    CStreamedFile* file;
};

// What the bookkeeping of an arrived block tells its delivery.
struct BlockStep {
    uint32_t size;       // stored bytes of the block
    uint32_t readSoFar;  // stored bytes read, this block included
    bool first;
    bool last;
    bool deliver;     // the stream has not failed
    bool pairedNext;  // the stream's last block came with the same read and is next
};

// How a block's delivery ended: the consumer's result, and the reason of a
// corrupt-file report (0: none) with the decoder input it concerns.
struct Delivery {
    unsigned result;
    int reason;
    uint32_t decodeBytes;
};

// A buffer of decoded content that a reader may still hold locked after the
// stream was read again.
struct RetiredBuffer {
    TLink<RetiredBuffer> link;
    uint8_t* data;
};

class CStreamedFile final : public IFileAsyncNotify {
public:
    CStreamedFile(CArchiveFileSystem* fs, uint32_t fileId, unsigned stream);
    ~CStreamedFile();
    CStreamedFile(const CStreamedFile&) = delete;
    CStreamedFile& operator=(const CStreamedFile&) = delete;

    void AddRef() { m_refCount.AddRef(); }
    void Release();

    // Reading (archive lock held).
    bool PrepareRead(uint32_t rangeOffset, uint32_t rangeLength, unsigned* error);
    void Start(CReadScheduler* scheduler);
    void ReadBlock();
    void Fail(uint32_t flags, uint32_t result);
    bool IsFailed() const;
    // Whether the consumer still had its closing notice to come; clears it.
    bool TakeNotify();
    // Ends the read: OP_DONE, the scheduler's next request, the completion
    // callback, then the waiters' wake-up and the read's own reference.
    void Finish();
    // Finish without its last two steps, which the caller takes once it has
    // let go of the archive lock (SignalDone): a waiter woken under the lock
    // would only block on it again.
    void FinishLocked();
    void SignalDone();
    // Resets the done event for a new operation once the signal of the last
    // one is out: given here when this thread owes it (a completion callback
    // that starts the next operation), else waited for.
    void ResetDone();

    // Processing a completed read (on an I/O or job thread; each step takes
    // the archive lock itself where it needs it).
    void ProcessBlock(uint8_t* block, uint32_t size, uint32_t ioId);
    BlockStep BeginBlock(uint32_t size, uint32_t ioId, bool pairedBehind);
    void DeliverBlock(uint8_t* block, const BlockStep& step);
    bool CheckBlock(const uint8_t* block, const BlockStep& step);
    bool ReadHeaderRecords(const uint8_t* block, uint32_t dataSize, const BlockStep& step);
    bool AllocateEntireBuffer(const uint8_t* block, const File::BlockStep& step);
    Delivery DecodeBlock(const uint8_t* data, uint32_t bytes, const BlockStep& step, FileDataCallback consumer,
                         void* user);
    Delivery DeliverStored(const uint8_t* data, uint32_t bytes, const BlockStep& step, FileDataCallback consumer,
                           void* user);
    void EndDelivery(const Delivery& delivery, const uint8_t* block, const BlockStep& step, uint32_t skip);
    void EndBlock(bool last);
    // Waits until m_op is OP_DONE, the archive lock released while waiting.
    void WaitDone(bool logTimeouts);
    bool IsReading() const { return m_op == OP_PENDING || m_op == OP_READY || m_op == OP_READING; }
    bool IsWriting() const { return m_activeWriteCount != 0; }
    void SetEntireBuffer(uint8_t* data, uint32_t size);
    void FreeRetired();
    void CompleteWrite(bool hadIo, uint32_t ioId);
    void Report(int reason, const uint8_t* block, uint32_t blockSize, uint32_t readSoFar, uint32_t decodeOffset,
                uint32_t decodeBytes);

    // IFileAsyncNotify: block reads and this stream's writes.
    void OnReadComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length, void* buffer) override;
    void OnWriteComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length,
                         const void* buffer) override;
    void OnFlushComplete(IFileAsync*, uint32_t, uint64_t) override {}
    void OnSequence(IFileAsync*, uint32_t) override {}

    CArchiveFileSystem* m_fs;
    uint32_t m_fileId;
    uint8_t m_stream;
    uint32_t m_mftIndex = 0;

    uint32_t m_totalBytes = 0;  // stored size; content size once read
    uint32_t m_extraBytes = 0;
    uint32_t m_readOffset = 0;
    uint32_t m_readLength = 0;

    FileDataCallback m_consumer = nullptr;
    FileCompletionProc m_completion = nullptr;
    void* m_user = nullptr;
    bool m_raw = false;
    TListDeclare<FileWriteCompletion, offsetof(FileWriteCompletion, link)> m_writeCompletions;

    uint32_t m_op = OP_DONE;
    uint32_t m_ioId = 0;
    uint32_t m_uncompressedSize = 0;
    uint32_t m_bytesRead = 0;
    uint32_t m_blocksProcessed = 0;
    uint32_t m_decodedBytes = 0;  // content delivered so far
    uint32_t m_payloadTotal = 0;  // content the read delivers in all
    std::atomic<uint32_t> m_flags{0};
    // Set by the first failure, from any thread; read under the archive lock.
    std::atomic<uint32_t> m_result{FILE_READ_OK};

    uint32_t m_activeReadCount = 0;
    uint32_t m_activeWriteCount = 0;
    uint32_t m_openCount = 0;
    uint32_t m_lockCount = 0;
    bool m_rereadAfterWrite = false;
    CRefCount m_refCount{1};

    CEvent m_doneEvent{false, false};
    // The thread that owes the done signal, between FinishLocked and its
    // SignalDone; 0 for none.
    std::atomic<uint64_t> m_signalOwner{0};
    CEvent m_bufferFree{true, true};

    // The scheduler's decoder and double buffer while this is its active request.
    CReadScheduler* m_scheduler = nullptr;
    unsigned m_readHalf = 0;
    // Bytes of the stream's last block that came with the read in flight,
    // right behind the block it was issued for (see ReadBlock).
    uint32_t m_pairedBytes = 0;

    ReadRequest* m_schedulerEntry = nullptr;
    uint8_t* m_entireFileBuffer = nullptr;
    uint32_t m_bufferSize = 0;
    uint8_t* m_writeBuffer = nullptr;
    TListDeclare<RetiredBuffer, offsetof(RetiredBuffer, link)> m_retired;
};

}  // namespace File

class CReadScheduler {
public:
    CReadScheduler();
    ~CReadScheduler();
    CReadScheduler(const CReadScheduler&) = delete;
    CReadScheduler& operator=(const CReadScheduler&) = delete;

    void Queue(File::CStreamedFile* file);
    void MoveToHead(File::ReadRequest* request);
    void Remove(File::ReadRequest* request);
    // Starts the next queued request when none is active (archive lock held).
    void StartNext();
    // The active request has finished (archive lock held).
    void Finished(File::CStreamedFile* file);

    uint8_t* Half(unsigned index) { return m_buffers + size_t{index} * FILE_STORED_BLOCK; }
    uint8_t* Window() { return m_window; }
    CmpDict2State* Decoder() { return m_decoder; }

    CCriticalSection m_lock;
    TListDeclare<File::ReadRequest, offsetof(File::ReadRequest, link)> m_queue;
    TSpareList<File::ReadRequest> m_requests{"FileReadRequest", 256};
    File::CStreamedFile* m_activeRequest = nullptr;
    std::atomic<uint32_t> m_busy{0};

private:
    CmpDict2State* m_decoder;
    uint8_t* m_window;
    uint8_t* m_buffers;  // two halves of one stored block each
};

// One block's decoding on the job manager: its job and the group it ran in.
struct FileDecodeJob {
    JmGroup* group;
    JmJob* job;
};

class CArchiveFileSystem final : public IFileSystem, public IFileAsyncNotify {
public:
    CArchiveFileSystem(IFileAsync* file, uint64_t fileSize, unsigned flags, FileArchiveProgressProc progress);
    ~CArchiveFileSystem() override;

    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() const override { return m_refCount.Count(); }
    void SetAutoCommit(bool autoCommit) override;
    bool GetAutoCommit() override;
    void Flush() override;
    void SetCommitLimits(const ArchiveCommitLimits* limits) override;
    void CommitWhenDue() override;
    void EnumerateFiles(TArray<ArchiveFileRecord>* records) override;
    bool LinkFileId(uint32_t newId, uint32_t existingId) override;
    bool DeleteFile(uint32_t fileId) override;
    bool GetFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest) override;
    bool FindFile(uint32_t fileId, unsigned stream) override;
    bool GetFileSize(uint32_t fileId, unsigned stream, uint32_t* size) override;
    bool ReadStoredBytes(uint32_t fileId, unsigned stream, TArray<uint8_t>* bytes) override;
    bool Open(uint32_t fileId, unsigned stream, unsigned flags, bool* opened) override;
    void Close(uint32_t fileId, unsigned stream) override;
    bool IsReadDone(uint32_t fileId, unsigned stream, bool noWait, unsigned* result) override;
    const void* Lock(uint32_t fileId, unsigned stream, uint32_t* size) override;
    const void* WaitAndGet(uint32_t fileId, unsigned stream, uint32_t* total, uint32_t* extra) override;
    void Unlock(uint32_t fileId, unsigned stream, const void* data) override;
    void Write(uint32_t fileId, unsigned stream, uint32_t size, const void* data, uint32_t flags,
               uint32_t* handleWriteState, FileWriteCompletion* completion) override;
    void WriteCompressed(uint32_t fileId, unsigned stream, uint32_t storedSize, const void* data,
                         uint32_t uncompressedSize, uint32_t flags, uint32_t* handleWriteState,
                         FileWriteCompletion* completion) override;
    void WriteStored(uint32_t fileId, unsigned stream, const void* data, uint32_t size, uint32_t extraBytes,
                     FileWriteCompletion* completion) override;
    bool IsIdle() override;
    unsigned GetFlags() override { return m_flags; }
    bool OpenForRead(uint32_t fileId, unsigned stream, uint32_t rangeOffset, uint32_t rangeLength,
                     FileDataCallback consumer, FileCompletionProc completion, void* user, bool raw,
                     unsigned* error) override;
    uint64_t GetArchiveFileSize() override;

    // IFileAsyncNotify: flush and barrier completions, and copied writes.
    void OnReadComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, void*) override {}
    void OnWriteComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length,
                         const void* buffer) override;
    void OnFlushComplete(IFileAsync* file, uint32_t ioId, uint64_t truncateSize) override;
    void OnSequence(IFileAsync* file, uint32_t ioId) override;

    // Operations in flight on the platform file (writes, flushes, barriers)
    // hold an I/O reference; the file system is destroyed by whoever drops
    // its last reference, once no operation is in flight, so never inside a
    // completion of its own file.
    void AddIoRef() { m_ioRefs.fetch_add(1, std::memory_order_relaxed); }
    void ReleaseIoRef();

    bool OpenStore(uint32_t programId, unsigned byteOrderSelector, bool* corrupt);
    static ArchiveIoHooks Hooks(bool writable);
    void StoreIoComplete(unsigned kind);

    static uint64_t Key(uint32_t fileId, unsigned stream) { return uint64_t{fileId} << 8 | stream; }
    File::CStreamedFile* Find(uint32_t fileId, unsigned stream);
    // The open stream, referenced, once its read is done (archive lock held).
    TRef<File::CStreamedFile> WaitForRead(uint32_t fileId, unsigned stream);
    void CloseStream(File::CStreamedFile* file);
    void Forget(File::CStreamedFile* file);
    // Waits until no streamed file of the given entry, or (with fileId) of
    // the given file, is reading (readers) or writing (writers); archive
    // lock held, released while waiting.
    void WaitForStreams(uint32_t mftIndex, uint32_t fileId, bool readers, bool writers);
    // Whether waiting was needed.
    bool WaitForStream(uint32_t mftIndex, uint32_t fileId, bool readers, bool writers);
    File::CStreamedFile* PrepareWrite(uint32_t fileId, unsigned stream, uint32_t* handleWriteState,
                                      FileWriteCompletion* completion);
    bool StoreWrite(File::CStreamedFile* file, uint32_t storedSize, uint32_t extraBytes);
    // Hands a framed buffer to the store as the stream's new content.
    void SubmitWrite(uint32_t fileId, unsigned stream, uint8_t* buffer, uint32_t storedSize, uint32_t extraBytes,
                     uint32_t* handleWriteState, FileWriteCompletion* completion, bool mustBeNew);

    CRefCount m_refCount{1};
    CArchive* m_store = nullptr;
    std::atomic<uint32_t> m_openReadHandles{0};
    IFileAsync* m_file;
    uint64_t m_fileSize;
    unsigned m_flags;
    uint32_t m_ioCount = 0;  // flush and barrier requests of the store in flight
    File::CStreamedFile* m_activeFile = nullptr;
    TDictionary<uint64_t, File::CStreamedFile*> m_streams{1024};
    // Streams of m_streams with a write in flight: while there are none, an
    // open looks for no writer among them.
    uint32_t m_writingStreams = 0;
    CReadScheduler* m_scheduler;
    bool m_ownsScheduler = true;
    FileArchiveProgressProc m_progress;
    CEvent m_ioIdle{false, false};  // set whenever a store flush or barrier completes
    std::atomic<int> m_ioRefs{0};
    // Decode jobs not yet given back (archive lock): given back once done,
    // the rest when the file system goes.
    TArray<FileDecodeJob> m_decodeJobs;
    void ReclaimDecodeJobs(bool all);
    CEvent m_ioDrained{false, false};  // set when the last I/O reference goes
};

// The file layer's corruption callback (FileReportCorruption without its fatal end).
void FileCallCorruptionCallback(uint32_t fileId, unsigned recoverable);
