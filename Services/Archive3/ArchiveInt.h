#pragma once
// The archive store's state, shared by its source files.

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/Archive3/Archive.h"
#include "Services/Archive3/ArchiveFormat.h"
#include "Services/Btree/Btree.h"

template <class T>
using TArchiveArray = TArray<T, TAllocatorArrayBasic<T, 0, MemCategoryGetArchive>>;

constexpr uint32_t ARCHIVE_NONE = 0xFFFFFFFF;

// A range of file space; sizes are whole blocks. The size is held 64-bit in
// memory, so that a gap of more than 4 GiB in a large file is kept whole.
struct FreeRange {
    uint64_t offset;
    uint64_t size;
};

// One file id of the directory's hash index.
struct ArchiveDirNode {
    uint32_t prevInMft;  // the list of ids that name one MFT index
    uint32_t nextInMft;
    uint32_t nextInBucket;  // also links the free nodes
    uint32_t fileId;
    uint32_t pairIndex;
    uint32_t mftIndex;
};

// Per MFT index: the ids naming it.
struct ArchiveMftRef {
    uint32_t head;
    uint32_t refCount;
};

class CArchive {
public:
    CArchive(const ArchiveIoHooks& hooks, ArchiveProgressProc progress, void* user, uint32_t programId,
             bool writable, uint64_t fileSize, unsigned byteOrderSelector);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // Open (ArchiveOpen.cpp).
    bool Open(bool* corrupt);
    bool CheckHeader(bool* corrupt);
    bool LoadTables(uint64_t offset, uint64_t size, uint32_t* generation);
    bool LoadMft(uint64_t offset, uint64_t size, uint32_t* generation);
    bool CheckChains();
    bool ComputeFreeSpace();
    bool LoadDirectory();
    void Reconcile();
    void ResetTables();
    uint32_t FindStream(uint32_t first, unsigned stream) const;
    const MftEntry& Entry(uint32_t index) const { return m_entryArray[index]; }

    // Directory (ArchiveDirectory.cpp).
    void DirReset();
    void DirSize(unsigned pairCount);
    uint32_t DirFindNode(uint32_t fileId) const;
    uint32_t DirFindFirst(uint32_t fileId) const;
    void DirAddFileId(uint32_t fileId, uint32_t mftIndex);
    // Removes the id of a node; true when no id names its MFT index any more.
    bool DirRemoveNode(uint32_t node);
    bool DirIndexPair(uint32_t pairIndex);
    void DirGetIdRange(uint32_t mftIndex, uint32_t* lowest, uint32_t* highest) const;
    void DirRemoveAllIds(uint32_t mftIndex);

    // Space (ArchiveSpace.cpp; allocation and freeing are ArchiveAllocate,
    // ArchiveFreeSpace and ArchiveReleaseFreedSpace below).
    void SpaceReset();
    void ReleaseRange(const FreeRange& range);
    void InsertFree(const FreeRange& range);
    void RemoveFree(const FreeRange& range);
    void SetEntrySpace(uint32_t index, uint32_t size, uint32_t extraBytes, uint32_t crc);
    uint64_t RoundToBlocks(uint64_t size) const {
        return (size + m_blockSize - 1) & ~static_cast<uint64_t>(m_blockSize - 1);
    }

    // Entries and changes (ArchiveChange.cpp).
    uint32_t NewEntry(uint32_t first, unsigned stream);
    void DeleteChain(uint32_t first);
    void DeleteFileEntry(uint32_t first);
    bool WriteFile(uint32_t fileId, unsigned stream, uint32_t* mftIndex, const void* data, uint32_t size,
                   uint32_t extraBytes);
    bool DeleteFile(uint32_t fileId);
    bool LinkFileId(uint32_t newId, uint32_t existingId);
    void ChangeDone();
    void WriteHeaderTail();
    void IoComplete(unsigned kind);
    void SetAutoCommit(bool autoCommit);
    void SetCommitLimits(const ArchiveCommitLimits* limits);
    // Whether an automatic commit may start now.
    bool CommitDue() const;
    // The bytes of the table and directory as a commit would write them now.
    uint64_t TableBytes() const;
    void NoteChange(uint32_t bytes);
    void Create();
    void EncodeTable(TArchiveArray<uint8_t>* bytes) const;
    uint32_t ComputeTableCrc(const uint8_t* bytes, uint32_t size, bool castagnoli) const;

    // Repair (ArchiveRepair.cpp).
    bool Repair(bool tableLoaded);
    bool RepairScanTables(uint32_t* numerator, uint32_t denominator);
    void RepairScanFiles(uint32_t* numerator, uint32_t tableScan, uint32_t fileScan, uint32_t denominator);
    void ReportProgress(uint32_t numerator, uint32_t denominator) const;

    void GetState(ArchiveState* state) const;

    uint32_t m_blockSize = ARCHIVE_BLOCK_SIZE_DEFAULT;

    // Free space: ranges given up since the last commit started, ranges the
    // commit in flight releases, the free ranges by (size, offset) and by
    // (offset, size), and the end of used space.
    TArchiveArray<FreeRange> m_pendingFree;
    TArchiveArray<FreeRange> m_releaseFree;
    CBtree m_freeBySize;
    CBtree m_freeByOffset;
    uint64_t m_highWater = 0;

    // Directory: the pairs as stored, free pair slots, the hash index over
    // the ids, its free nodes, and the ids per MFT index.
    TArchiveArray<ArchiveDirPair> m_pairs;
    TArchiveArray<uint32_t> m_freePairs;
    TArchiveArray<uint32_t> m_buckets;
    TArchiveArray<ArchiveDirNode> m_nodes;
    uint32_t m_hashUnusedList = ARCHIVE_NONE;
    TArchiveArray<ArchiveMftRef> m_mftArray;

    ArchiveHeader m_context{};
    uint32_t m_generation = 0;
    TArchiveArray<MftEntry> m_entryArray;
    TArchiveArray<uint32_t> m_freeEntries;

    ArchiveIoHooks m_hooks;
    ArchiveProgressProc m_progress;
    void* m_user;
    uint32_t m_programId;
    uint64_t m_fileSize;
    bool m_writable;
    bool m_bigEndian;
    bool m_autoCommit = true;
    bool m_dirty = false;
    uint32_t m_writeState = ARCHIVE_STATE_READY;
    // Commit limits, and what has gathered since the last commit started.
    bool m_limited = false;
    ArchiveCommitLimits m_limits{};
    uint32_t m_pendingChanges = 0;
    uint64_t m_pendingBytes = 0;
    uint32_t m_pendingSinceMs = 0;
    uint64_t m_committedTables = 0;  // TableBytes() when the last commit started
    // The loaded table holds entries that must go before the archive is used
    // (more header-record bytes than stored bytes): the repair deletes them.
    bool m_damagedEntries = false;
};

// The store's internal steps.
// Space of `size` bytes (more than 0), rounded up to whole blocks: the best
// fitting free range, else the end of used space.
uint64_t ArchiveAllocate(CArchive* archive, uint32_t size);
// Gives space up; it becomes reusable once the next commit is on disk.
void ArchiveFreeSpace(CArchive* archive, uint64_t offset, uint32_t size);
// Merges the space the finished commit gave up into the free ranges.
void ArchiveReleaseFreedSpace(CArchive* archive);
// Marks the archive as changed, on disk too unless a commit is in flight.
void ArchiveBeginModification(CArchive* archive);
// Writes the directory and table to new space and starts the flush sequence
// that switches the header to them.
void ArchiveCommit(CArchive* archive);
