#pragma once
// Archive file systems: one archive container file served to the file layer.
// Reads are asynchronous and streamed in 64 KiB stored blocks whose checksum
// words are verified; compressed content is decoded as it arrives. A block
// that fails its checks is reported to "CorruptArchive.log" and saved to
// "Corrupt-%08x.dat" in the user-data folder. Writes compress the content,
// frame it in checksummed blocks and commit it copy-on-write.
//
// One archive lock, shared by every archive file system, guards the stores
// and the state of every open stream.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Services/Archive3/Archive.h"

// Open flags of the file layer (the platform's open-flag bits).
constexpr unsigned FILE_OPEN_FLAG_READ = 0x01;
constexpr unsigned FILE_OPEN_FLAG_WRITE = 0x02;
constexpr unsigned FILE_OPEN_FLAG_SHARED_WRITE = 0x08;

// Errors of the open calls.
enum FileOpenError : unsigned {
    FILE_OPEN_ERROR_NONE = 0,
    FILE_OPEN_ERROR_NOT_FOUND = 2,       // no such (file id, stream) for a read
    FILE_OPEN_ERROR_NO_STREAM = 3,       // the stream does not exist; a path that cannot be made absolute
    FILE_OPEN_ERROR_WRITES_OFF = 4,      // writes are disallowed
    FILE_OPEN_ERROR_NOT_ARCHIVE = 6,     // the file did not open as an archive
    FILE_OPEN_ERROR_NOT_SHAREABLE = 8,   // already open and cannot be shared
};

// A consumer of file data: (data, size, offset, total, mode, user); nonzero
// rejects or stops. Mode bit 0 marks the first piece, bit 1 the last; 4 (no
// data) tells that the file closed or failed before its data was complete,
// 8 that it was closed after completion.
using FileDataCallback = unsigned (*)(const void* data, uint32_t size, uint32_t offset, uint32_t total,
                                      unsigned mode, void* user);
constexpr unsigned FILE_DATA_FIRST = 1;
constexpr unsigned FILE_DATA_LAST = 2;
constexpr unsigned FILE_DATA_ABORTED = 4;
constexpr unsigned FILE_DATA_CLOSED = 8;

// Consumer results: 1 rejects the data (the stream is reported corrupt);
// 2 and 3 stop the read without a report.
constexpr unsigned FILE_DATA_REJECT = 1;
constexpr unsigned FILE_DATA_STOP_FAILED = 2;
constexpr unsigned FILE_DATA_STOP_CANCELLED = 3;

// Called once a stream's read has finished, whatever its result.
using FileCompletionProc = void (*)(void* user);

// Read results of IsReadDone.
constexpr unsigned FILE_READ_OK = 0;
constexpr unsigned FILE_READ_CORRUPT = 1;
constexpr unsigned FILE_READ_CANCELLED = 2;
constexpr unsigned FILE_READ_FAILED = 3;

// Called once the last write queued on a stream has completed.
struct FileWriteCompletion {
    TLink<FileWriteCompletion> link;
    void (*callback)(void* user, uint32_t fileId, unsigned stream);
    void* user;
};

class IFileSystem {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() const = 0;

protected:
    virtual ~IFileSystem() = default;

public:
    virtual void SetAutoCommit(bool autoCommit) = 0;
    virtual bool GetAutoCommit() = 0;
    // Commits what is pending and waits until everything written is on disk.
    virtual void Flush() = 0;
    // Gathers automatic commits over many changes (ArchiveSetCommitLimits);
    // null commits every change again, and commits what was held back.
    virtual void SetCommitLimits(const ArchiveCommitLimits* limits) = 0;
    // Commits held-back changes once their limits are reached.
    virtual void CommitWhenDue() = 0;
    virtual void EnumerateFiles(TArray<ArchiveFileRecord>* records) = 0;
    virtual bool LinkFileId(uint32_t newId, uint32_t existingId) = 0;
    virtual bool DeleteFile(uint32_t fileId) = 0;
    virtual bool GetFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest) = 0;
    virtual bool FindFile(uint32_t fileId, unsigned stream) = 0;
    // The content size; false when the stream is missing or its header is damaged.
    virtual bool GetFileSize(uint32_t fileId, unsigned stream, uint32_t* size) = 0;
    // The stream's stored bytes, read synchronously.
    virtual bool ReadStoredBytes(uint32_t fileId, unsigned stream, TArray<uint8_t>* bytes) = 0;
    // Without read or write flags: whether the stream exists; with the read
    // flag: starts reading it.
    virtual bool Open(uint32_t fileId, unsigned stream, unsigned flags, bool* opened) = 0;
    // Drops one opening of the stream.
    virtual void Close(uint32_t fileId, unsigned stream) = 0;
    // Whether the stream's read has finished, and its FILE_READ_* result.
    // With noWait, false at once when the archive lock is busy.
    virtual bool IsReadDone(uint32_t fileId, unsigned stream, bool noWait, unsigned* result) = 0;
    // Waits for the read and returns the decoded content, or null with size 0
    // when the stream was corrupt or its read failed. Each lock needs an Unlock.
    virtual const void* Lock(uint32_t fileId, unsigned stream, uint32_t* size) = 0;
    // Waits for the read; the buffer, its total size and (for raw reads) the
    // header length; null and zeros when it failed.
    virtual const void* WaitAndGet(uint32_t fileId, unsigned stream, uint32_t* total, uint32_t* extra) = 0;
    virtual void Unlock(uint32_t fileId, unsigned stream, const void* data) = 0;
    // Replaces the stream's content. Flags: FILE_WRITE_NO_COMPRESS,
    // FILE_WRITE_BIG_ENDIAN. A handle passes its write state, which keeps the
    // stream open for the handle after its first write.
    virtual void Write(uint32_t fileId, unsigned stream, uint32_t size, const void* data, uint32_t flags,
                       uint32_t* handleWriteState, FileWriteCompletion* completion) = 0;
    // The data is compressed already: storedSize bytes that decode to uncompressedSize.
    virtual void WriteCompressed(uint32_t fileId, unsigned stream, uint32_t storedSize, const void* data,
                                 uint32_t uncompressedSize, uint32_t flags, uint32_t* handleWriteState,
                                 FileWriteCompletion* completion) = 0;
    // The data is in stored form already; the stream must not be open.
    virtual void WriteStored(uint32_t fileId, unsigned stream, const void* data, uint32_t size, uint32_t extraBytes,
                             FileWriteCompletion* completion) = 0;
    // No open stream, no store I/O in flight, nothing to commit, no open read handle.
    virtual bool IsIdle() = 0;
    virtual unsigned GetFlags() = 0;
    // Starts reading a stream. A range (content offset and length, length 0
    // for none) applies to streams without header records only, whose block
    // checksums it does not verify. A consumer receives the data as it is
    // decoded; raw delivers the stored bytes. False with *error set when the
    // stream is missing (2) or open with a consumer (8).
    virtual bool OpenForRead(uint32_t fileId, unsigned stream, uint32_t rangeOffset, uint32_t rangeLength,
                             FileDataCallback consumer, FileCompletionProc completion, void* user, bool raw,
                             unsigned* error) = 0;
    virtual uint64_t GetArchiveFileSize() = 0;
};

// Repair progress of an open.
using FileArchiveProgressProc = void (*)(uint32_t numerator, uint32_t denominator);

// Opens the archive at path (not itself an encoded file id) as a file
// system. flags: FILE_OPEN_FLAG_READ, FILE_OPEN_FLAG_WRITE; a writable open
// turns a file that holds no archive into a new one. A nonzero chunkSize
// stores the archive as numbered chunk files. *corrupt tells whether the
// header reported damage. Null with *error set on failure.
IFileSystem* FileArchiveOpen(const char16_t* path, uint32_t programId, unsigned flags, uint32_t chunkSize,
                             uint32_t chunkCount, unsigned* error, FileArchiveProgressProc progress, bool* corrupt,
                             unsigned byteOrderSelector);

// The lock shared by every archive file system.
class CCriticalSection;
CCriticalSection& FileArchiveLock();

// One entry of "CorruptArchive.log": the block that failed its checks and
// where the reading stood. id names the block's dump "Corrupt-%08x.dat".
struct FileCorruptReport {
    int reason;
    uint32_t fileId;
    unsigned stream;
    uint32_t totalBytes;
    uint32_t blockOffset;  // content bytes read up to the block's end
    uint32_t blockBytes;
    uint32_t decodeOffset;
    uint32_t decodeBytes;
    uint32_t readOffset;
    uint32_t readLength;
    uint32_t id;
};
// The entry's text (lines ended by "\r\n", then an empty line) into chars
// characters (256 always suffice); its length.
int FileFormatCorruptReport(const FileCorruptReport& report, char* text, unsigned chars);
// The newest dumps ("Corrupt-*.dat") kept in the user-data folder; each new
// one deletes the oldest beyond these.
constexpr unsigned FILE_CORRUPT_DUMPS_KEPT = 8;
