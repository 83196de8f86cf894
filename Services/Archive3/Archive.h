#pragma once
// The archive store: the in-memory state of one archive container file, which
// keeps every stored file under a 32-bit file id with up to 256 streams.
//
// The store does no I/O of its own and takes no locks. Its owner hands it I/O
// hooks at open and calls it only under the owner's archive lock, including
// the flush and barrier completions it reports through ArchiveIoComplete.
//
// Changes are copy-on-write: new bytes always go to free or appended space,
// space given up by a change becomes reusable only after the following commit
// has reached the disk, and the only bytes ever rewritten in place are the
// last 16 bytes of the header. A crash therefore leaves the last committed
// state readable.

#include <cstdint>

#include "Core/Collections/Array.h"

class CArchive;

// The owner's I/O. Offsets are 64-bit; every hook gets the owner's pointer.
// Reads are only asked for ranges inside the file size given at open. The
// four writing hooks are needed only for a writable archive.
struct ArchiveIoHooks {
    // ArchiveReadFile's reads: through the owner's read scheduler.
    void (*scheduledRead)(void* user, void* buffer, uint64_t offset, uint32_t length);
    // Header, tables, repair scans and ArchiveReadFileDirect; synchronous.
    void (*directRead)(void* user, void* buffer, uint64_t offset, uint32_t length);
    // Every write of a change. The owner copies the data or finishes the
    // write before returning, and performs writes in call order.
    void (*write)(void* user, const void* data, uint64_t offset, uint32_t length);
    // The header of a new archive; synchronous.
    void (*directWrite)(void* user, const void* data, uint64_t offset, uint32_t length);
    // The owner flushes the file to disk, then calls ArchiveIoComplete(archive, 0).
    void (*flushRequest)(void* user);
    // Once every earlier I/O has completed, the owner calls ArchiveIoComplete(archive, 1).
    void (*barrierRequest)(void* user);
};

// Repair progress; optional.
using ArchiveProgressProc = void (*)(void* user, uint32_t numerator, uint32_t denominator);

constexpr unsigned ARCHIVE_IO_FLUSH = 0;
constexpr unsigned ARCHIVE_IO_BARRIER = 1;

// One stored stream, as ArchiveEnumerateFiles lists it.
struct ArchiveFileRecord {
    uint64_t offset;
    uint32_t size;  // stored size plus extraBytes
    uint8_t stream;
    uint8_t reserved8;
    uint16_t reserved16;
    uint32_t lowestId;
    uint32_t highestId;
};
static_assert(sizeof(ArchiveFileRecord) == 24);

// Opens the archive in a file of fileSize bytes: checks the header, loads
// the file table and directory, repairs a damaged archive from the newest
// complete table in the file, and with `writable` turns a file that holds no
// usable archive into a new one. False when no archive is open (then *out is
// null). *corrupt tells whether the header reported damage.
bool ArchiveOpen(uint32_t programId, bool writable, uint64_t fileSize, const ArchiveIoHooks& hooks,
                 ArchiveProgressProc progress, void* user, unsigned byteOrderSelector, CArchive** out,
                 bool* corrupt);
// Frees the store; *usedSize (optional) receives the end of used space.
void ArchiveClose(CArchive* archive, uint64_t* usedSize);

// Lookups. MFT indices name the entries of one stream each.
bool ArchiveFindFile(const CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex);
// An entry without space reports offset all ones, size 0 and extraBytes 0.
bool ArchiveGetFileInfo(const CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex,
                        uint32_t* extraBytes, uint32_t* storedSize, uint64_t* offset);
// The lowest and highest ids that name the same stored file; false with both
// 0 when the id is unknown.
bool ArchiveGetFileIdRange(const CArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest);
// Reads at most maxLength bytes from offset within the stream through the
// scheduled-read hook; *length receives what was asked for.
void ArchiveReadFile(CArchive* archive, uint32_t mftIndex, uint32_t offset, uint32_t maxLength, void* buffer,
                     uint32_t* length);
void ArchiveReadFileDirect(CArchive* archive, uint32_t mftIndex, uint32_t offset, void* buffer, uint32_t length);
// Appends one record per stream of every file; a shared file is listed once.
void ArchiveEnumerateFiles(const CArchive* archive, TArray<ArchiveFileRecord>* records);

// Changes. Each begins a modification (the header's in-progress flag) and,
// in automatic mode while no commit is in flight, commits at once.
// Stores size bytes as the content of (fileId, stream), replacing what was there.
bool ArchiveWriteFile(CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex, const void* data,
                      uint32_t size, uint32_t extraBytes);
// False when the id is unknown.
bool ArchiveDeleteFile(CArchive* archive, uint32_t fileId);
// Makes newId name the stored file of existingId; false when existingId is unknown.
bool ArchiveLinkFileId(CArchive* archive, uint32_t newId, uint32_t existingId);
// Sets automatic commits and, whatever the value, commits pending changes now
// when no commit is in flight.
void ArchiveSetAutoCommit(CArchive* archive, bool autoCommit);
bool ArchiveGetAutoCommit(const CArchive* archive);

// Commits gathered over many changes. Every commit rewrites the whole table
// and directory, so committing each change of a large archive costs the
// square of its size. With limits set, an automatic commit waits until
// `changes` changes, `bytes` bytes of file data or `ms` milliseconds since
// the oldest uncommitted change have gathered, and in any case until the
// gathered changes weigh at least four times the tables of the last commit
// (file data plus one table and directory record per change): rewriting the
// tables then costs about a quarter of the file data at most, and commits
// cost time in proportion to the changes, not to their square. A zero limit
// is never reached.
// Nothing else changes: the commit format and its crash safety stay, and a
// killed writer loses at most the changes since the last commit.
struct ArchiveCommitLimits {
    uint32_t changes;
    uint64_t bytes;
    uint32_t ms;
};
// Null commits every change (the default); clearing the limits commits what
// they held back.
void ArchiveSetCommitLimits(CArchive* archive, const ArchiveCommitLimits* limits);
// Commits held-back changes once the limits are reached; the owner calls it
// now and then, since the time limit passes without a change to notice it.
void ArchiveCommitWhenDue(CArchive* archive);
// Nothing to commit and no commit in flight.
bool ArchiveIsIdle(const CArchive* archive);
// The owner's report that a flush (ARCHIVE_IO_FLUSH) or barrier (ARCHIVE_IO_BARRIER) completed.
void ArchiveIoComplete(CArchive* archive, unsigned kind);

// What the store knows of itself, for the owner and for tests.
struct ArchiveState {
    uint32_t blockSize;
    uint32_t headerVersion;  // ARCHIVE_VERSION_1 or ARCHIVE_VERSION_0_WORD
    uint32_t headerFlags;
    uint64_t mftOffset;
    uint32_t mftSize;
    uint32_t generation;
    uint32_t entryCount;
    uint32_t pairCount;
    uint32_t writeState;  // ARCHIVE_STATE_*
    bool dirty;
    uint64_t highWater;
    uint32_t freeRanges;
    uint64_t freeBytes;
    // Changes and file-data bytes that the next commit will carry.
    uint32_t pendingChanges;
    uint64_t pendingBytes;
};
constexpr uint32_t ARCHIVE_STATE_READY = 0;
constexpr uint32_t ARCHIVE_STATE_FLUSHING_TABLES = 1;
constexpr uint32_t ARCHIVE_STATE_FLUSHING_HEADER = 2;
void ArchiveGetState(const CArchive* archive, ArchiveState* state);
