#pragma once
// Asynchronous disk files.
//
// Reads, writes, flushes and sequence points are queued on the file and run
// on the File pool; each caller's notify interface hears of its operations in
// issue order, on File pool threads. Every queued operation gets an io id
// (never 0) and ids retire strictly in order, so a sequence point's
// notification means that everything queued before it has finished. Writes
// queued behind a pending flush wait for it; reads never wait.
// Queued writes of one file go to the system one at a time, in issue order:
// one File thread takes a run of them at once.
//
// Disk errors never reach the caller: a shortage of system resources is
// retried, every other error calls the disk-error handler and ends the
// process. A short transfer (reading past the end of the file included) is
// such an error: callers read only ranges that exist.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Platform/Common/Time.h"

// Open flags.
constexpr unsigned FILE_OPEN_READ = 0x01;
constexpr unsigned FILE_OPEN_WRITE = 0x02;  // read and write access
constexpr unsigned FILE_OPEN_SHARED_READ = 0x04;
constexpr unsigned FILE_OPEN_SHARED_WRITE = 0x08;
constexpr unsigned FILE_OPEN_SHARED_DELETE = 0x10;
constexpr unsigned FILE_OPEN_WRITE_THROUGH = 0x20;

enum FileOpenMode : unsigned {
    FILE_OPEN_MODE_CREATE_NEW = 0,
    FILE_OPEN_MODE_CREATE_ALWAYS = 1,
    FILE_OPEN_MODE_OPEN_EXISTING = 2,
    FILE_OPEN_MODE_OPEN_ALWAYS = 3,
    FILE_OPEN_MODES = 4,
};

enum FileError : unsigned {
    FILE_ERROR_NONE = 0,
    FILE_ERROR_NOT_FOUND = 2,
    FILE_ERROR_PATH = 3,
    FILE_ERROR_ACCESS = 4,   // access denied, or the file exists
    FILE_ERROR_SHARING = 5,  // another open holds it in a way this one may not share
};

enum DiskErrorKind : unsigned {
    DISK_ERROR_FULL = 0,
    DISK_ERROR_HARDWARE = 1,
    DISK_ERROR_OTHER = 2,
};

constexpr uint64_t FILE_NO_TRUNCATE = ~uint64_t{0};
// Transfers larger than this are split into pieces of this size when a
// shortage of system resources makes the whole transfer fail.
constexpr uint32_t FILE_ASYNC_MAX_IO = 4u << 20;

class IFileAsync;

// Called on File pool threads, never under the file's lock.
class IFileAsyncNotify {
public:
    virtual void OnReadComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length, void* buffer) = 0;
    virtual void OnWriteComplete(IFileAsync* file, uint32_t ioId, uint64_t offset, uint64_t length,
                                 const void* buffer) = 0;
    virtual void OnFlushComplete(IFileAsync* file, uint32_t ioId, uint64_t truncateSize) = 0;
    virtual void OnSequence(IFileAsync* file, uint32_t ioId) = 0;

protected:
    ~IFileAsyncNotify() = default;
};

class IFileAsync {
public:
    virtual FileTime GetLastWriteTime() = 0;
    virtual void SetLastWriteTime(FileTime time) = 0;
    // Closes the file; FILE_NO_TRUNCATE keeps its size. No operation may be
    // in flight without its notification given.
    virtual void Close(uint64_t truncateSize = FILE_NO_TRUNCATE) = 0;
    // Synchronous transfers on the calling thread.
    virtual void Read(uint64_t offset, uint32_t length, void* buffer) = 0;
    virtual void Write(uint64_t offset, uint32_t length, const void* buffer) = 0;
    // The buffer stays the caller's and must live until the notification;
    // outIoId may be null.
    virtual void ReadAsync(uint64_t offset, uint32_t length, void* buffer, IFileAsyncNotify* notify,
                           uint32_t* outIoId) = 0;
    virtual void WriteAsync(uint64_t offset, uint32_t length, const void* buffer, IFileAsyncNotify* notify,
                            uint32_t* outIoId) = 0;
    virtual void Sequence(IFileAsyncNotify* notify, uint32_t* outIoId) = 0;
    // Writes the file's data to disk, then truncates to truncateSize unless
    // it is FILE_NO_TRUNCATE.
    virtual void Flush(uint64_t truncateSize, IFileAsyncNotify* notify, uint32_t* outIoId) = 0;
    void Flush(IFileAsyncNotify* notify, uint32_t* outIoId) { Flush(FILE_NO_TRUNCATE, notify, outIoId); }
    // True once the operation has retired; false at once for a time-out of 0.
    virtual bool Wait(uint32_t ioId, uint32_t timeoutMs) = 0;
    virtual void WaitAll() = 0;
    virtual void FlushBuffers() = 0;

protected:
    ~IFileAsync() = default;
};

// Opens a disk file (not a folder or device) for asynchronous IO; the
// result holds one reference, which Close gives back. outError gets a
// FileError, outSize the size; either may be null. Share modes hold between
// opens of this and of other processes.
IFileAsync* FileOpenAsync(const char16_t* path, unsigned flags, unsigned mode, unsigned* outError,
                          uint64_t* outSize);

// Called with (path, DiskErrorKind) before a fatal disk error is reported.
using FileAsyncDiskErrorHandler = void (*)(const char16_t* path, unsigned kind);
void FileAsyncSetDiskErrorHandler(FileAsyncDiskErrorHandler handler);

// Waits for the queued sequence points, flushes and transfers; a file still
// open then is a fatal error. Run by the platform shutdown.
void FileAsyncShutdown();

// A large logical file kept as a folder tree of fixed-size chunk files
// (basePath\<N / P>-<S in MiB>-<P>\<N>.dat), locked by "Lock.dat" in the base
// folder while open; a second open of the same store fails with
// FILE_ERROR_SHARING. Chunk files exist only where something was written.
IFileAsync* FileOpenAsyncChunked(const char16_t* basePath, uint32_t chunkSize, uint32_t chunksPerDirectory,
                                 unsigned* outError, uint64_t* outSize);

// 16 random bytes in the form of a version-4 GUID; false, and zeros, when
// the system cannot give them.
bool GuidCreate(Guid* guid);

// The start-up of the asynchronous-file module: its open-file list.
void ExeFileStartup();
