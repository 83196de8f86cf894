#pragma once
// Asynchronous archives: every operation on an archive file system becomes
// an operation object that runs on the serial loader's thread at the
// caller's priority (1 to 4, lower first), or at once on the calling thread
// with priority 0. Operations on one archive never overlap: a priority-0
// operation waits for one that runs. Callers learn the outcome through an
// IArchiveNotify (exactly one of its calls, never for a cancelled
// operation, on the thread that finished the operation) or by holding the
// operation's handle and polling it.
//
// Loads for load handles stream the stored bytes straight into the handle's
// destination or a decode function and complete the handle; whole-file
// writes are compressed on the job manager before they are stored.
//
//   CArchiveAsync* archive = ArchiveAsyncCreate(fs);   // references fs
//   CArchiveOp* op = nullptr;
//   archive->GetFileSize(id, 0, &op, nullptr, LOAD_PRIORITY_NORMAL);
//   ... later: if (op->Success()) use op->GetFileSize(); op->Release();
//
// The serial loader (SerialLoaderInitialize) must run before operations
// other than priority 0 are queued.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Archive3/Archive.h"
#include "Services/File3/FileArchive.h"
#include "Services/SerialLoader/SerialWorker.h"

class CLoadHandle;
class CArchiveAsync;

class IArchiveNotify {
public:
    virtual void OnSuccess() = 0;
    virtual void OnFailure() = 0;

protected:
    ~IArchiveNotify() = default;
};

enum ArchiveOpResult : uint32_t {
    ARCHIVE_OP_PENDING = 0,
    ARCHIVE_OP_SUCCEEDED = 1,
    ARCHIVE_OP_CANCELLED = 2,
    ARCHIVE_OP_FAILED = 3,
};

// Priority 0 runs an operation on the calling thread.
constexpr unsigned ARCHIVE_PRIORITY_NOW = 0;
constexpr unsigned ARCHIVE_PRIORITY_DEFAULT = 2;

// The handle of one operation. The operation holds a reference of its own
// until it finishes; a handle keeps the results readable afterwards.
class CArchiveOp {
public:
    CArchiveOp(const CArchiveOp&) = delete;
    CArchiveOp& operator=(const CArchiveOp&) = delete;

    void AddRef() { m_refCount.AddRef(); }
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }

    uint32_t GetResult() const { return m_result.load(std::memory_order_acquire); }
    bool Success() const { return GetResult() == ARCHIVE_OP_SUCCEEDED; }
    bool Failed() const { return GetResult() == ARCHIVE_OP_FAILED; }
    bool IsDone() const { return GetResult() != ARCHIVE_OP_PENDING; }
    // Takes a queued operation back: it never runs and calls no notify.
    // False once it has started or finished.
    virtual bool Cancel();

    // Results of the kinds that have them (each asserts its kind and success).
    virtual uint32_t GetFileSize() const;                                // GetFileSize
    virtual void TakeFileList(TArray<ArchiveFileRecord>* records);       // EnumerateFiles
    virtual void GetIdRange(uint32_t* lowest, uint32_t* highest) const;  // GetFileIdRange
    virtual uint32_t GetCompressedLength() const;                        // Compress: stored size
    virtual uint32_t GetExtraBytes() const;                              // Compress: header length

protected:
    friend class CArchiveAsync;
    friend struct MemAccess;
    friend void ArchiveAsyncStart(CArchiveOp* op, CArchiveOp** handle, unsigned priority);
    CArchiveOp(CArchiveAsync* archive, IArchiveNotify* notify);
    virtual ~CArchiveOp();

    // The work, under the archive's operation lock; returns the result.
    virtual uint32_t Run() { return ARCHIVE_OP_SUCCEEDED; }
    // After Run, outside that lock: records the result, calls the notify
    // and drops the operation's own reference.
    virtual void Finish(uint32_t result);
    // Hands out a handle, then runs now (priority 0) or queues on the serial loader.
    void Start(CArchiveOp** handle, unsigned priority);
    void Execute();
    IFileSystem* Fs() const;

    CArchiveAsync* m_archive;  // referenced
    IArchiveNotify* m_notify;
    std::atomic<uint32_t> m_result{ARCHIVE_OP_PENDING};
    SerialWorkItem m_job;

private:
    CRefCount m_refCount{1};  // the operation's own
};

class CArchiveAsync {
public:
    CArchiveAsync(const CArchiveAsync&) = delete;
    CArchiveAsync& operator=(const CArchiveAsync&) = delete;

    void AddRef() { m_refCount.AddRef(); }
    // The last reference waits (up to about 15 s) for the file system to be idle.
    void Release();
    unsigned GetRefCount() const { return m_refCount.Count(); }
    // Waits (from a thread other than the serial loader's) until every
    // operation started on the archive has finished, including writes still
    // compressing on the job manager; false when timeoutMs passed first.
    bool WaitUnfinished(unsigned timeoutMs);

    // Direct calls of the file system.
    void SetAutoCommit(bool autoCommit);
    void SetCommitLimits(const ArchiveCommitLimits* limits);
    void CommitWhenDue();
    bool IsIdle();
    bool FindFile(uint32_t fileId, unsigned stream);
    uint32_t GetStoredCapacity(uint32_t size);

    // Operations. handle (may be null unless stated) receives a reference.
    void Flush(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // Needs the handle: the size is read from it.
    void GetFileSize(uint32_t fileId, unsigned stream, CArchiveOp** handle, IArchiveNotify* notify,
                     unsigned priority);
    // Needs the handle: the list is taken from it.
    void EnumerateFiles(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // Makes newId name existingId's file, dropping the other ids of newId's old file.
    void Relink(uint32_t newId, uint32_t existingId, CArchiveOp** handle, IArchiveNotify* notify,
                unsigned priority);
    // Needs the handle.
    void GetFileIdRange(uint32_t fileId, CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // outHighest[i]: the highest id linked with ids[i], or 0 when unknown. Both
    // arrays stay the caller's until the operation has finished.
    void GetHighestIds(const uint32_t* ids, uint32_t* outHighest, unsigned count, CArchiveOp** handle,
                       IArchiveNotify* notify, unsigned priority);
    // Deletes the id and the lowest and highest ids linked with it.
    void DeleteFile(uint32_t fileId, CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // Compresses on the job manager, then stores under fileId and links
    // baseId to it (dropping the ids of baseId's older version). The data
    // stays the caller's and must live until the operation has finished.
    void WriteFile(uint32_t baseId, uint32_t fileId, unsigned stream, uint32_t size, const void* data,
                   CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // The data is in stored form already (extraBytes of header records);
    // it stays the caller's until the operation has finished.
    void WriteStored(uint32_t baseId, uint32_t fileId, unsigned stream, uint32_t size, const void* data,
                     uint32_t extraBytes, CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    void LinkFileId(uint32_t newId, uint32_t existingId, CArchiveOp** handle, IArchiveNotify* notify,
                    unsigned priority);
    // Streams (fileId, stream) into the handle's destination (its offset and
    // length) or through decodeFunc, then completes the handle; a failed read
    // calls the handle's OnFailed with the file's path.
    void Load(uint32_t fileId, unsigned stream, CLoadHandle* handle, unsigned priority, FileDataCallback decodeFunc,
              void* decodeParam);
    // Reads content [offset, offset + length) into destination. Needs a handle or a notify.
    void Read(uint32_t fileId, unsigned stream, uint32_t offset, uint32_t length, void* destination,
              CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // Completes after every operation queued before it at its priority or a more urgent one.
    void Barrier(CArchiveOp** handle, IArchiveNotify* notify, unsigned priority);
    // Compresses and frames size bytes into destination (capacity at least
    // GetStoredCapacity(size)) on the job manager. Needs the handle; the
    // notify, when given, is called on the serial loader.
    void Compress(uint32_t size, const void* data, uint32_t capacity, void* destination, CArchiveOp** handle,
                  IArchiveNotify* notify);

private:
    friend class CArchiveOp;
    friend struct MemAccess;
    friend CArchiveAsync* ArchiveAsyncCreate(IFileSystem* fileSystem);
    explicit CArchiveAsync(IFileSystem* fileSystem);
    ~CArchiveAsync();

    CRefCount m_refCount{1};
    IFileSystem* m_fs;
    CCriticalSection m_opLock;  // held while an operation runs
    std::atomic<unsigned> m_unfinished{0};  // operations started and not yet finished or cancelled
};

// Wraps the file system (taking a reference to it); one reference for the caller.
CArchiveAsync* ArchiveAsyncCreate(IFileSystem* fileSystem);
