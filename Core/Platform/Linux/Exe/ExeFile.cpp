// Asynchronous disk files: positioned transfers on the File pool, retired in
// issue order through the file's IO connection.
//
// Queued writes are gathered: the File thread that runs one also runs the
// writes queued behind it that no thread has been given yet, so that many
// small writes cost one hand-off to the pool instead of one each, and one
// thread at a time writes them instead of several contending for the file.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileAsync.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/Path.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Core/Platform/Linux/Exe/ExeFileInt.h"
#include "Core/Platform/Linux/Exe/ExeSysError.h"

namespace {

enum FileOpType : uint32_t {
    TYPE_READ = 0,
    TYPE_WRITE = 1,
    TYPE_READ_QUEUED = 2,
    TYPE_WRITE_QUEUED = 3,
    TYPE_SEQUENCE = 4,
    TYPE_FLUSH = 5,
};

constexpr uint32_t SHUTDOWN_POLL_MS = 10;
// At most this many queued writes go with one File thread's turn; the rest
// are handed to the pool after it, so that the file's lock is held briefly
// while gathering and the writer's own record retires in good time.
constexpr unsigned WRITE_GATHER_MAX = 256;
constexpr unsigned SYSTEM_PATH_BYTES = ENV_MAX_PATH * 3;

struct IoFileOp : IoOp {
    uint32_t type = TYPE_READ;
    IFileAsyncNotify* notify = nullptr;
    uint32_t length = 0;
    void* buffer = nullptr;
    // A queued write handed to the pool or taken by a gathering write; one
    // that is not waits for a gathering write ahead of it, or for the flush
    // it is held behind.
    bool posted = false;

    IoFileOp(uint32_t opType, uint64_t opOffset, uint32_t opLength, void* opBuffer, IFileAsyncNotify* opNotify)
        : IoOp(opOffset, opType != TYPE_SEQUENCE && opType != TYPE_FLUSH), type(opType), notify(opNotify),
          length(opLength), buffer(opBuffer) {}
};

class CFileAsync;

struct OpenFileEntry {
    TLink<OpenFileEntry> link;
    CFileAsync* file = nullptr;
};

struct FileModule {
    CCriticalSection lock;
    TList<OpenFileEntry> openFiles{static_cast<int>(offsetof(OpenFileEntry, link))};
    unsigned openCount = 0;
};

constinit FileModule* s_module = nullptr;
// Sequence points and flushes accepted and not yet dispatched.
constinit std::atomic<int> s_orderedPending{0};
constinit std::atomic<FileAsyncDiskErrorHandler> s_diskErrorHandler{nullptr};
constinit std::atomic<FileAsyncTransferHook> s_transferHook{nullptr};
// The retry window is process-wide and updated without a lock, as the rule
// only needs it roughly.
constinit std::atomic<bool> s_retryWindowOpen{false};
constinit std::atomic<uint32_t> s_retryWindowEnd{0};
constinit std::atomic<unsigned> s_retryCount{0};
constinit std::atomic<bool> s_retryLogged{false};

timespec TimespecOf(FileTime time) {
    const FileTime since = time > TIME_FILETIME_UNIX ? time - TIME_FILETIME_UNIX : 0;
    timespec out;
    out.tv_sec = static_cast<time_t>(since / TIME_TICKS_PER_SECOND);
    out.tv_nsec = static_cast<long>(since % TIME_TICKS_PER_SECOND) * 100;
    return out;
}

// One positioned transfer of a whole range: 0 or the errno.
int TransferRange(int fd, bool write, uint64_t offset, uint8_t* buffer, uint32_t length) {
    if (const FileAsyncTransferHook hook = s_transferHook.load(std::memory_order_seq_cst)) {
        if (const int injected = hook(write, offset, length))
            return injected;
    }
    while (length) {
        const ssize_t done = write ? pwrite(fd, buffer, length, static_cast<off_t>(offset))
                                   : pread(fd, buffer, length, static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (done == 0)
            return write ? ENOSPC : EXE_SYS_ERROR_SHORT_TRANSFER;
        buffer += done;
        offset += static_cast<uint64_t>(done);
        length -= static_cast<uint32_t>(done);
    }
    return 0;
}

// Windows-style share modes through flock: an open that lets nobody else
// write while it writes, or lets nobody in at all, holds the lock alone;
// every other open shares it.
int LockOperation(unsigned flags) {
    const bool writes = flags & FILE_OPEN_WRITE;
    const bool sharesRead = (flags & FILE_OPEN_SHARED_READ) || ((flags & FILE_OPEN_READ) && !writes);
    const bool sharesWrite = flags & FILE_OPEN_SHARED_WRITE;
    if ((!sharesRead && !sharesWrite) || (writes && !sharesWrite))
        return LOCK_EX;
    return LOCK_SH;
}

void ReportFatalDiskError(const char16_t* path, int error, bool write, unsigned kind) {
    if (const FileAsyncDiskErrorHandler handler = s_diskErrorHandler.load(std::memory_order_seq_cst))
        handler(path, kind);
    char system[256];
    ErrorFormatSystemMessage(error, system, sizeof system);
    const char* direction = write ? "write" : "read";
    LogPrintfA(LOG_ERROR, "Disk %s failed (%u: %s): file '%S'", direction, static_cast<unsigned>(error), system,
               path);
    char text[512];
    if (kind == DISK_ERROR_FULL)
        StrPrintf(text, sizeof text, "Ran out of hard-drive space (%u)", static_cast<unsigned>(error));
    else
        StrPrintf(text, sizeof text, "Fatal disk-error (%u: %s) on %s", static_cast<unsigned>(error), system,
                  direction);
    ErrorFatal(ERROR_TYPE_FATAL, text, __FILE__, __LINE__, nullptr);
}

class CFileAsync final : public CIoConn, public IFileAsync {
public:
    // The base keeps the number for the transfers; m_fd owns it.
    CFileAsync(CFd fd, const char16_t* path, FileTime lastWrite)
        : CIoConn(fd.Get(), 0), m_fd(std::move(fd)), m_path(StrDup(path)), m_lastWriteTime(lastWrite) {
        m_entry.file = this;
    }

    // IFileAsync
    FileTime GetLastWriteTime() override {
        CIoConnLockScope scope(this);
        return m_lastWriteTime;
    }
    void SetLastWriteTime(FileTime time) override;
    void Close(uint64_t truncateSize) override;
    void Read(uint64_t offset, uint32_t length, void* buffer) override { Transfer(TYPE_READ, offset, length, buffer); }
    void Write(uint64_t offset, uint32_t length, const void* buffer) override {
        Transfer(TYPE_WRITE, offset, length, const_cast<void*>(buffer));
    }
    void ReadAsync(uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
                   uint32_t* outIoId) override {
        Queue(TYPE_READ_QUEUED, offset, length, buffer, notify, outIoId);
    }
    void WriteAsync(uint64_t offset, uint32_t length, const void* buffer, IFileAsyncNotify* notify,
                    uint32_t* outIoId) override {
        Queue(TYPE_WRITE_QUEUED, offset, length, const_cast<void*>(buffer), notify, outIoId);
    }
    void Sequence(IFileAsyncNotify* notify, uint32_t* outIoId) override {
        Queue(TYPE_SEQUENCE, 0, 0, nullptr, notify, outIoId);
    }
    void Flush(uint64_t truncateSize, IFileAsyncNotify* notify, uint32_t* outIoId) override {
        Queue(TYPE_FLUSH, truncateSize, 0, nullptr, notify, outIoId);
    }
    bool Wait(uint32_t ioId, uint32_t timeoutMs) override;
    void WaitAll() override {
        uint32_t id = 0;
        Sequence(nullptr, &id);
        Wait(id, SYNC_WAIT_INFINITE);
    }
    void FlushBuffers() override {
        ASSERT(m_open);
        fdatasync(m_handle);
    }

    // CIoConn
    bool Dispatch(IoOp* op, uint32_t bytes) override;
    void OnLastRelease() override { Destroy(); }

    void Destroy();
    void Register();
    const char16_t* Path() const { return m_path; }

private:
    friend struct ::MemAccess;
    ~CFileAsync();

    IoFileOp* NewOp(uint32_t type, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify);
    void CountQueued(const IoFileOp* op, bool add);
    void Queue(uint32_t type, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
               uint32_t* outIoId);
    void Transfer(uint32_t type, uint64_t offset, uint32_t length, void* buffer);
    void TransferOp(IoFileOp* op, bool write);
    bool CompleteTransfer(IoFileOp* op, bool write);
    bool DispatchFlush(IoFileOp* op);
    bool DispatchWrite(IoFileOp* op);
    // Under the lock: hands the write to the pool as the gathering write.
    void PostGatherer(IoFileOp* op);
    // Under the lock: the first write after op, up to the next flush, that
    // waits to be gathered.
    IoFileOp* NextUngathered(IoOp* op);
    void CloseHandle();

    CFd m_fd;
    OpenFileEntry m_entry;
    char16_t* m_path;
    bool m_open = true;
    FileTime m_lastWriteTime;
    uint32_t m_pendingFlushes = 0;
    // A gathering write handed to the pool or running: while there is one,
    // a new write waits for it instead of being handed over.
    bool m_gathering = false;
};

CFileAsync::~CFileAsync() {
    CloseHandle();
    MemFree(m_path, __FILE__, __LINE__);
}

void CFileAsync::CloseHandle() {
    if (!m_fd)
        return;
    m_fd.Reset();
    m_handle = -1;
    PerfDecrement(PERF_FILE_OPEN);
    if (FileModule* module = s_module) {
        CCriticalSectionScope scope(module->lock);
        if (m_entry.link.IsLinked()) {
            m_entry.link.Unlink();
            --module->openCount;
        }
    }
}

void CFileAsync::Register() {
    SetPool(THREAD_POOL_FILE);
    PerfIncrement(PERF_FILE_OPEN);
    AddRefIo();  // the caller's
    if (FileModule* module = s_module) {
        CCriticalSectionScope scope(module->lock);
        module->openFiles.InsertTail(&m_entry);
        ++module->openCount;
    }
}

void CFileAsync::Destroy() { MemDelete(this); }

void CFileAsync::SetLastWriteTime(FileTime time) {
    ASSERTMSG(m_handle >= 0, "GetHandle() != INVALID_HANDLE_VALUE");
    CIoConnLockScope scope(this);
    const timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(time)};
    if (futimens(m_handle, times) == 0)
        m_lastWriteTime = time;
}

void CFileAsync::Close(uint64_t truncateSize) {
    {
        CIoConnLockScope scope(this);
        ASSERT(m_open);
        if (!m_open)
            return;
        m_open = false;
        for (IoOp* op = FirstOp(); op; op = NextOp(op)) {
            if (!(op->flags.load(std::memory_order_seq_cst) & IO_OP_NOTIFIED)) {
                ErrorAssertFailedFormat(__FILE__, __LINE__, "CFileAsync::Close, %S", m_path);
                break;
            }
        }
        if (truncateSize != FILE_NO_TRUNCATE)
            (void)!ftruncate(m_handle, static_cast<off_t>(truncateSize));
        CloseHandle();
    }
    ReleaseIo();
}

IoFileOp* CFileAsync::NewOp(uint32_t type, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify) {
    return MemNew<IoFileOp>(MemCategoryGetFileCore(), type, offset, length, buffer, notify);
}

void CFileAsync::CountQueued(const IoFileOp* op, bool add) {
    const bool write = op->type == TYPE_WRITE || op->type == TYPE_WRITE_QUEUED;
    const unsigned bytes = write ? PERF_FILE_WRITE_BYTES_PENDING : PERF_FILE_READ_BYTES_PENDING;
    const unsigned count = write ? PERF_FILE_WRITES_PENDING : PERF_FILE_READS_PENDING;
    if (add) {
        PerfAdd(bytes, op->length);
        PerfIncrement(count);
    } else {
        PerfSubtract(bytes, op->length);
        PerfDecrement(count);
    }
}

void CFileAsync::Queue(uint32_t type, uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
                       uint32_t* outIoId) {
    IoFileOp* op = NewOp(type, offset, length, buffer, notify);
    bool post;
    {
        CIoConnLockScope scope(this);
        ASSERT(m_open);
        AddOp(op);
        switch (type) {
        case TYPE_READ_QUEUED:
            post = true;
            break;
        case TYPE_WRITE_QUEUED:
            // Held back behind a flush, which issues it when it runs; else
            // gathered by a write ahead of it that has not run yet, or
            // handed to the pool as one that gathers.
            post = false;
            if (m_pendingFlushes == 0 && !m_gathering)
                PostGatherer(op);
            break;
        case TYPE_FLUSH:
            ++m_pendingFlushes;
            [[fallthrough]];
        default:
            // In order: runs now when nothing is ahead, else when the
            // operation ahead of it retires.
            post = FirstOp() == op;
            s_orderedPending.fetch_add(1, std::memory_order_seq_cst);
            break;
        }
        if (type == TYPE_READ_QUEUED || type == TYPE_WRITE_QUEUED)
            CountQueued(op, true);
        if (outIoId)
            *outIoId = op->ioId;
    }
    if (post)
        PostCompletion(op, 0);
}

void CFileAsync::PostGatherer(IoFileOp* op) {
    op->posted = true;
    m_gathering = true;
    PostCompletion(op, 0);
}

IoFileOp* CFileAsync::NextUngathered(IoOp* op) {
    for (IoOp* next = NextOp(op); next; next = NextOp(next)) {
        IoFileOp* fileOp = static_cast<IoFileOp*>(next);
        if (fileOp->type == TYPE_FLUSH)
            break;
        if (fileOp->type == TYPE_WRITE_QUEUED && !fileOp->posted)
            return fileOp;
    }
    return nullptr;
}

bool CFileAsync::DispatchWrite(IoFileOp* op) {
    IoFileOp* gathered[WRITE_GATHER_MAX];
    unsigned count = 0;
    {
        CIoConnLockScope scope(this);
        ASSERT(m_gathering);
        for (IoFileOp* next = op; count < WRITE_GATHER_MAX && (next = NextUngathered(next));) {
            next->posted = true;
            gathered[count++] = next;
        }
    }
    TransferOp(op, true);
    CompleteTransfer(op, true);
    for (unsigned i = 0; i < count; ++i) {
        TransferOp(gathered[i], true);
        CompleteTransfer(gathered[i], true);
    }
    {
        // The writes queued meanwhile, and those past this turn's limit, go
        // with the next turn.
        CIoConnLockScope scope(this);
        m_gathering = false;
        if (IoFileOp* next = NextUngathered(count ? gathered[count - 1] : op))
            PostGatherer(next);
    }
    // Never handed to the pool, the gathered writes retire with the records
    // around them: once one is no longer pending, whichever thread retires
    // the front frees it, so it may be gone as soon as its flag is clear.
    for (unsigned i = 0; i < count; ++i)
        gathered[i]->flags.fetch_and(~IO_OP_PENDING, std::memory_order_seq_cst);
    return true;
}

// A synchronous transfer runs on the calling thread; its record then retires
// in order on a File thread, so a File thread itself may read and write
// synchronously whatever the size of the pool.
void CFileAsync::Transfer(uint32_t type, uint64_t offset, uint32_t length, void* buffer) {
    IoFileOp* op = NewOp(type, offset, length, buffer, nullptr);
    {
        CIoConnLockScope scope(this);
        ASSERT(m_open);
        AddOp(op);
        CountQueued(op, true);
    }
    TransferOp(op, type == TYPE_WRITE);
    // The caller has its answer: only the retirement is left.
    op->flags.fetch_or(IO_OP_NOTIFIED, std::memory_order_seq_cst);
    PostCompletion(op, op->length);
}

void CFileAsync::TransferOp(IoFileOp* op, bool write) {
    uint8_t* buffer = static_cast<uint8_t*>(op->buffer);
    bool split = false;
    uint32_t done = 0;
    while (done < op->length) {
        const uint32_t left = op->length - done;
        const uint32_t piece = split && left > FILE_ASYNC_MAX_IO ? FILE_ASYNC_MAX_IO : left;
        const int error = TransferRange(m_handle, write, op->offset + done, buffer + done, piece);
        if (!error) {
            done += piece;
            continue;
        }
        FileAsyncDiskError(m_path, error, write);
        // Tried again, in pieces the system can take when the whole was too much.
        if (op->length > FILE_ASYNC_MAX_IO)
            split = true;
    }
}

bool CFileAsync::CompleteTransfer(IoFileOp* op, bool write) {
    op->flags.fetch_or(IO_OP_NOTIFIED, std::memory_order_seq_cst);
    if (op->notify) {
        if (!write)
            op->notify->OnReadComplete(this, op->ioId, op->offset, op->length, op->buffer);
        else
            op->notify->OnWriteComplete(this, op->ioId, op->offset, op->length, op->buffer);
    }
    CountQueued(op, false);
    return true;
}

bool CFileAsync::DispatchFlush(IoFileOp* op) {
    fdatasync(m_handle);
    if (op->offset != FILE_NO_TRUNCATE)
        (void)!ftruncate(m_handle, static_cast<off_t>(op->offset));
    {
        // The writes held back behind this flush go out now, the first
        // gathering the rest; under the lock no record can retire while the
        // list is walked.
        CIoConnLockScope scope(this);
        --m_pendingFlushes;
        for (IoOp* next = NextOp(op); next; next = NextOp(next)) {
            IoFileOp* fileOp = static_cast<IoFileOp*>(next);
            if (fileOp->type == TYPE_FLUSH)
                break;
            if (fileOp->type == TYPE_WRITE_QUEUED && !fileOp->posted) {
                PostGatherer(fileOp);
                break;
            }
        }
    }
    op->flags.fetch_or(IO_OP_NOTIFIED, std::memory_order_seq_cst);
    if (op->notify)
        op->notify->OnFlushComplete(this, op->ioId, op->offset);
    s_orderedPending.fetch_sub(1, std::memory_order_seq_cst);
    return true;
}

bool CFileAsync::Dispatch(IoOp* record, uint32_t bytes) {
    // An operation's type is fixed once queued: a flush on another File
    // thread reads the types of the operations behind it under the lock.
    IoFileOp* op = static_cast<IoFileOp*>(record);
    switch (op->type) {
    case TYPE_READ_QUEUED:
        TransferOp(op, false);
        return CompleteTransfer(op, false);
    case TYPE_WRITE_QUEUED:
        return DispatchWrite(op);
    case TYPE_READ:
    case TYPE_WRITE:
        // The completion of a synchronous transfer, already done in full.
        ASSERT(bytes == op->length);
        return CompleteTransfer(op, op->type == TYPE_WRITE);
    case TYPE_SEQUENCE:
        op->flags.fetch_or(IO_OP_NOTIFIED, std::memory_order_seq_cst);
        if (op->notify)
            op->notify->OnSequence(this, op->ioId);
        s_orderedPending.fetch_sub(1, std::memory_order_seq_cst);
        return true;
    case TYPE_FLUSH:
        return DispatchFlush(op);
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'fileOp->type' of value %i",
                                static_cast<int>(op->type));
        return true;
    }
}

bool CFileAsync::Wait(uint32_t ioId, uint32_t timeoutMs) {
    ASSERT(ioId);
    ThreadAssertCanWait();
    TRef<CIoWaitEvent> event;
    {
        CIoConnLockScope scope(this);
        if (IsIoIdDone(ioId))
            return true;
        if (!timeoutMs)
            return false;
        IoOp* op = FirstOp();
        while (op && op->ioId != ioId)
            op = NextOp(op);
        if (!op)
            return true;
        if (!op->waitEvent)
            op->waitEvent = CIoWaitEvent::Create();
        event = op->waitEvent;
    }
    return event->Wait(timeoutMs);
}

}  // namespace

void FileAsyncDiskError(const char16_t* path, int error, bool write) {
    unsigned kind;
    switch (ExeSysErrorClassifyDisk(error)) {
    case EXE_DISK_ERROR_RETRY: {
        if (!s_retryLogged.exchange(true, std::memory_order_seq_cst))
            LogPrintfA(LOG_ERROR, "Disk %s failed (%u); retrying: file '%S'", write ? "write" : "read",
                       static_cast<unsigned>(error), path);
        const uint32_t now = TimeGetMs();
        if (!s_retryWindowOpen.load(std::memory_order_seq_cst) ||
            static_cast<int32_t>(now - s_retryWindowEnd.load(std::memory_order_seq_cst)) > 0) {
            s_retryWindowEnd.store(now + FILE_RETRY_WINDOW_MS, std::memory_order_seq_cst);
            s_retryCount.store(1, std::memory_order_seq_cst);
            s_retryWindowOpen.store(true, std::memory_order_seq_cst);
            return;
        }
        if (s_retryCount.load(std::memory_order_seq_cst) < FILE_RETRIES_PER_WINDOW) {
            s_retryCount.fetch_add(1, std::memory_order_seq_cst);
            return;
        }
        kind = DISK_ERROR_HARDWARE;
        break;
    }
    case EXE_DISK_ERROR_FULL:
        kind = DISK_ERROR_FULL;
        break;
    case EXE_DISK_ERROR_HARDWARE:
        kind = DISK_ERROR_HARDWARE;
        break;
    default:
        kind = DISK_ERROR_OTHER;
        break;
    }
    ReportFatalDiskError(path, error, write, kind);
}

void FileAsyncSetTransferHook(FileAsyncTransferHook hook) { s_transferHook.store(hook, std::memory_order_seq_cst); }

void FileAsyncSetDiskErrorHandler(FileAsyncDiskErrorHandler handler) {
    s_diskErrorHandler.store(handler, std::memory_order_seq_cst);
}

unsigned FileAsyncGetOpenCount() {
    FileModule* module = s_module;
    if (!module)
        return 0;
    CCriticalSectionScope scope(module->lock);
    return module->openCount;
}

IFileAsync* FileOpenAsync(const char16_t* path, unsigned flags, unsigned mode, unsigned* outError,
                          uint64_t* outSize) {
    return FileOpenAsyncSystem(path, flags, mode, outError, outSize, nullptr);
}

IFileAsync* FileOpenAsyncSystem(const char16_t* path, unsigned flags, unsigned mode, unsigned* outError,
                                uint64_t* outSize, int* outErrno) {
    PlatformInit();
    unsigned ignoredError = 0;
    unsigned& error = outError ? *outError : ignoredError;
    error = FILE_ERROR_NONE;
    int ignoredErrno = 0;
    int& systemError = outErrno ? *outErrno : ignoredErrno;
    systemError = 0;
    if (outSize)
        *outSize = 0;
    ASSERT(path);
    if (flags & FILE_OPEN_WRITE_THROUGH)
        ASSERTMSG(flags & (FILE_OPEN_WRITE | FILE_OPEN_SHARED_WRITE), "flags & (FILE_OPEN_WRITE | FILE_OPEN_SHARED_WRITE)");

    int openFlags = O_CLOEXEC;
    openFlags |= (flags & FILE_OPEN_WRITE) ? O_RDWR : O_RDONLY;
    switch (mode) {
    case FILE_OPEN_MODE_CREATE_NEW: openFlags |= O_CREAT | O_EXCL; break;
    case FILE_OPEN_MODE_CREATE_ALWAYS: openFlags |= O_CREAT; break;  // emptied once the lock is held
    case FILE_OPEN_MODE_OPEN_EXISTING: break;
    case FILE_OPEN_MODE_OPEN_ALWAYS: openFlags |= O_CREAT; break;
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'mode' of value %i", mode);
        error = FILE_ERROR_PATH;
        return nullptr;
    }
    if (flags & FILE_OPEN_WRITE_THROUGH)
        openFlags |= O_DSYNC;

    char16_t full[ENV_MAX_PATH];
    char system[SYSTEM_PATH_BYTES];
    if (!path || !EnvGetFullPath(path, ENV_MAX_PATH, full) || !LnxPathToSystem(full, system, sizeof system)) {
        error = FILE_ERROR_PATH;
        systemError = ENAMETOOLONG;
        return nullptr;
    }

    CFd fd(open(system, openFlags, 0644));
    if (!fd) {
        const int openError = errno;
        systemError = openError;
        // A missing folder on the way is a bad path, a missing last name a
        // missing file.
        if (openError == ENOENT) {
            char16_t folder[ENV_MAX_PATH];
            PathGetDirectory(folder, full, ENV_MAX_PATH);
            char systemFolder[SYSTEM_PATH_BYTES];
            struct stat info;
            const bool folderExists = LnxPathToSystem(folder, systemFolder, sizeof systemFolder) &&
                                      stat(systemFolder, &info) == 0 && S_ISDIR(info.st_mode);
            error = folderExists ? FILE_ERROR_NOT_FOUND : FILE_ERROR_PATH;
        } else {
            error = ExeSysErrorToFileError(openError);
        }
        return nullptr;
    }

    struct stat info;
    if (fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = FILE_ERROR_NOT_FOUND;
        systemError = ENODEV;
        return nullptr;
    }
    if (flock(fd.Get(), LockOperation(flags) | LOCK_NB) != 0) {
        systemError = errno;
        // The lock is held elsewhere in a way this open may not share.
        error = systemError == EWOULDBLOCK ? FILE_ERROR_SHARING : ExeSysErrorToFileError(systemError);
        return nullptr;
    }
    if (mode == FILE_OPEN_MODE_CREATE_ALWAYS && info.st_size != 0) {
        if (ftruncate(fd.Get(), 0) != 0) {
            systemError = errno;
            error = ExeSysErrorToFileError(systemError);
            return nullptr;
        }
        fstat(fd.Get(), &info);
    }

    CFileAsync* file = MemNew<CFileAsync>(MemCategoryGetFileCore(), std::move(fd), full, LnxFileTimeOf(info.st_mtim));
    file->Register();
    if (outSize)
        *outSize = static_cast<uint64_t>(info.st_size);
    return file;
}

void FileAsyncShutdown() {
    while (s_orderedPending.load(std::memory_order_seq_cst) > 0 || PerfGet(PERF_FILE_READ_BYTES_PENDING) ||
           PerfGet(PERF_FILE_WRITE_BYTES_PENDING))
        ThreadSleep(SHUTDOWN_POLL_MS);
    FileModule* module = s_module;
    if (!module)
        return;
    for (;;) {
        CFileAsync* file = nullptr;
        {
            CCriticalSectionScope scope(module->lock);
            if (OpenFileEntry* entry = module->openFiles.Head())
                file = entry->file;
        }
        if (!file)
            break;
        char text[ENV_MAX_PATH * 3 + 64];
        StrPrintf(text, sizeof text, "Error: file '%S' still open", file->Path());
        ErrorFatal(ERROR_TYPE_FATAL, text, __FILE__, __LINE__, nullptr);
        file->Destroy();
    }
}

void ExeFileStartup() {
    if (s_module)
        return;
    s_module = MemNew<FileModule>(MemCategoryGetFileCore());
    StartupRegisterExit([] { MemDelete(std::exchange(s_module, nullptr)); });
}
