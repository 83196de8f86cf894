// Opening an archive: the header check, the file-table and directory loads
// with their validity rules, and the store's lookups and reads. Everything
// read from the file is checked before use: a damaged table fails its load
// (which leads to repair), never an assertion, and the log names the check
// that refused it.

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/Archive3/ArchiveInt.h"
#include "Services/Crc/Crc.h"

#include <algorithm>

namespace {

// 16 entries of 24 bytes, 384 bytes: the part that even the smallest valid table has.
constexpr uint32_t MFT_FIRST_READ = MFT_FIXED_ENTRIES * MFT_ENTRY_SIZE;
constexpr uint32_t MFT_CRC_GAP = INDEX_MFT * MFT_ENTRY_SIZE;  // where entry 3, outside its own checksum, starts

// The flags must equal 3 exactly, so an additional flag bit refuses the entry, whereas
// IsFirstStream tests its two bits and ignores the others.
bool IsFixedEntry(const MftEntry& entry) {
    return !entry.extraBytes && entry.flags == FLAG_FIXED_ENTRY && !entry.stream && !entry.nextStream;
}

bool IsFirstStream(const MftEntry& entry) {
    return (entry.flags & FLAG_ENTRY_USED) && (entry.flags & FLAG_FIRST_STREAM);
}

}  // namespace

// Leaves m_context and m_blockSize alone, so the accepted header outlives a failed table load. The
// free entry list must be emptied here because LoadMft only appends to it.
void CArchive::ResetTables() {
    m_entryArray.Clear();
    m_freeEntries.Clear();
    DirReset();
    SpaceReset();
    m_generation = 0;
    m_damagedEntries = false;
}

// False means that the header cannot be used at all. A sound header that points outside the file
// or asks for repair still returns true, with *corrupt set, so that Open can go on to the repair
// with the block size known.
bool CArchive::CheckHeader(bool* corrupt) {
    *corrupt = false;
    // The limit is 40 bytes for both versions, although a version-0 header takes 32, so the longer
    // read below stays inside the file.
    if (m_fileSize < ARCHIVE_HEADER_SIZE)
        return false;

    uint8_t bytes[ARCHIVE_HEADER_SIZE];
    ArchiveHeader header;
    uint32_t storedCrc;
    uint32_t crcC = 0;
    uint32_t crc32 = 0;
    bool crcMatched;
    // 32 bytes are enough to see the version word at offset 8 and to hold a whole version-0
    // header.
    m_hooks.directRead(m_user, bytes, 0, ARCHIVE_HEADER_V0_SIZE);
    if (BytesLoadLe32(bytes + 8) == ARCHIVE_VERSION_0_WORD) {
        ArchiveHeaderDecodeV0(bytes, &header);
        // Taken from the raw bytes because the decoder put a newly computed checksum into
        // header.crc. Version 0 uses the plain CrcCompute over the 12 bytes before the stored
        // value, not CRC-32C.
        storedCrc = BytesLoadLe32(bytes + 12);
        crc32 = CrcCompute(0, bytes, 12);
        crcMatched = crc32 == storedCrc;
        if (crcMatched)
            LogPrintfA(LOG_PERF, "Archive has version 0 header");
    } else {
        // Reads again from offset 0, as the 40-byte layout goes 8 bytes beyond the first read.
        m_hooks.directRead(m_user, bytes, 0, ARCHIVE_HEADER_SIZE);
        ArchiveHeaderDecode(bytes, &header);
        storedCrc = header.crc;
        crcC = CrcComputeC(0, bytes, ARCHIVE_HEADER_CHECKED_BYTES);
        crcMatched = crcC == storedCrc;
        if (crcMatched)
            LogPrintfA(LOG_PERF, "Archive has version 1 header");
    }

    const uint32_t expectedMagic = ARCHIVE_MAGIC_BASE + m_programId;
    // The checks stop at the first that fails. Only one of crcC and crc32 was computed and the
    // other is still 0, so their OR in the message is the computed value.
    const bool valid =
        DATA_CHECK_OK(header.magic == expectedMagic, "archive header: magic %08x, expected %08x", header.magic,
                      expectedMagic) &&
        DATA_CHECK_OK(header.headerSize >= ARCHIVE_HEADER_SIZE, "archive header: header size %u", header.headerSize) &&
        DATA_CHECK_OK(ArchiveIsPowerOfTwo(header.blockSize) && header.blockSize <= ARCHIVE_BLOCK_SIZE_MAX,
                      "archive header: block size %u", header.blockSize) &&
        DATA_CHECK_OK(crcMatched, "archive header: checksum %08x, computed %08x", storedCrc, crcC | crc32);
    if (!valid) {
        LogPrintfA(LOG_ERROR, "Corruption Detected: 0x%x, %u(%u), %u, %u, %u(%u,%u)", header.version, header.magic,
                   expectedMagic, header.headerSize, header.blockSize, storedCrc, crcC, crc32);
        // Nothing of a refused header is kept: the block size is the default and m_context was not
        // assigned.
        m_blockSize = ARCHIVE_BLOCK_SIZE_DEFAULT;
        return false;
    }

    m_context = header;
    m_blockSize = header.blockSize;
    // The header is already stored at this point. A table range past the end of the file is
    // treated like a repair request rather than as an unusable header.
    if (!ArchiveRangeWithin(header.mftOffset, header.mftSize, m_fileSize) || (header.flags & ARCHIVE_FLAG_REPAIR)) {
        LogPrintfA(LOG_ERROR, "Corruption Detected: %I64u(%I64u), %u", header.mftOffset + header.mftSize, m_fileSize,
                   header.flags & ARCHIVE_FLAG_REPAIR);
        *corrupt = true;
    }
    // A set in-progress flag needs no repair: the header always names the
    // last table whose commit was flushed.
    m_context.flags &= ~(ARCHIVE_FLAG_MODIFYING | ARCHIVE_FLAG_REPAIR);
    return true;
}

// Needs m_blockSize from the header and tables emptied by ResetTables. The generation is handed
// out once the descriptor passes, so it can be set even when a later check returns false; the
// entries loaded so far then stay until the caller resets them.
bool CArchive::LoadMft(uint64_t offset, uint64_t size, uint32_t* generation) {
    // Tested before the buffer is sized, so a damaged size cannot request a huge allocation. The
    // least is 384 bytes; 400 is refused because it leaves a remainder of 16.
    DATA_CHECK(size % MFT_ENTRY_SIZE == 0 && size / MFT_ENTRY_SIZE >= MFT_FIXED_ENTRIES && size <= MAX_ALLOC, false,
               "archive table: size %I64u", size);
    DATA_CHECK(ArchiveRangeWithin(offset, size, m_fileSize), false,
               "archive table: %I64u bytes at %I64u past the file's %I64u", size, offset, m_fileSize);
    const uint32_t count = static_cast<uint32_t>(size / MFT_ENTRY_SIZE);
    const uint32_t bytesSize = static_cast<uint32_t>(size);

    TArchiveArray<uint8_t> bytes;
    bytes.SetCount(bytesSize);
    // The size check guarantees these 384 bytes. A table of 2400 bytes needs a second read of the
    // other 2016.
    m_hooks.directRead(m_user, bytes.Data(), offset, MFT_FIRST_READ);
    if (bytesSize > MFT_FIRST_READ)
        m_hooks.directRead(m_user, bytes.Data() + MFT_FIRST_READ, offset + MFT_FIRST_READ, bytesSize - MFT_FIRST_READ);

    MftDescriptor descriptor;
    MftDescriptorDecode(bytes.Data(), &descriptor);
    DATA_CHECK(descriptor.signature == MFT_SIGNATURE && !descriptor.zero, false,
               "archive table: descriptor %08x %08x at %I64u", descriptor.signature, descriptor.zero, offset);
    // The count includes the descriptor itself, so a table of 2400 bytes must say 100.
    DATA_CHECK(descriptor.entryCount == count, false, "archive table: %u entries counted in %u",
               descriptor.entryCount, count);
    *generation = descriptor.generation;

    m_entryArray.SetCount(count);
    // The first 24 bytes are the descriptor, not an entry. An empty entry of size 0 stands in its
    // place, so the space computation passes over it and indexes still match the file.
    m_entryArray[INDEX_DESCRIPTOR] = MftEntry{};
    for (uint32_t i = 1; i < count; ++i)
        MftEntryDecode(bytes.Data() + size_t{i} * MFT_ENTRY_SIZE, &m_entryArray[i]);

    for (uint32_t i = INDEX_HEADER; i <= INDEX_MFT; ++i)
        DATA_CHECK(IsFixedEntry(m_entryArray[i]), false, "archive table: fixed entry %u", i);
    const MftEntry& header = m_entryArray[INDEX_HEADER];
    const MftEntry& table = m_entryArray[INDEX_MFT];
    DATA_CHECK(!header.offset && (header.size == ARCHIVE_HEADER_SIZE || header.size == ARCHIVE_HEADER_V0_SIZE), false,
               "archive table: header entry of %u bytes at %I64u", header.size, header.offset);
    // The table must describe the very place it was read from, so a copy lying at another offset
    // is refused even if its checksum matches.
    DATA_CHECK(table.offset == offset && table.size == size, false,
               "archive table: own entry names %u bytes at %I64u", table.size, table.offset);

    // Either checksum kind is accepted: CRC-32C first, then the plain CRC.
    DATA_CHECK(ComputeTableCrc(bytes.Data(), bytesSize, true) == table.crc ||
                   ComputeTableCrc(bytes.Data(), bytesSize, false) == table.crc,
               false, "archive table: checksum %08x", table.crc);

    // Applies to unused entries too: whatever has a size must start on a block boundary and end
    // within the file. An entry of size 0 may hold any offset.
    for (uint32_t i = 0; i < count; ++i) {
        const MftEntry& entry = m_entryArray[i];
        DATA_CHECK(!entry.size || (entry.offset % m_blockSize == 0 &&
                                   ArchiveRangeWithin(entry.offset, entry.size, m_fileSize)),
                   false, "archive table: entry %u of %u bytes at %I64u", i, entry.size, entry.offset);
    }
    // FindStream and the enumeration follow links with no limit of their own, so a loop has to be
    // refused before anything walks a chain.
    if (!CheckChains())
        return false;
    // Too many header bytes do not fail the load. They only set m_damagedEntries, which makes Open
    // run the repair with the table still loaded.
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const MftEntry& entry = m_entryArray[i];
        if (!(entry.flags & FLAG_ENTRY_USED))
            m_freeEntries.Push(i);
        else if (!DATA_CHECK_OK(entry.extraBytes <= entry.size, "archive table: entry %u has %u header bytes in %u",
                                i, entry.extraBytes, entry.size))
            m_damagedEntries = true;
    }
    // One element per table entry, with no ids yet; LoadDirectory checks each indexed pair against
    // this same count.
    m_mftArray.SetCount(count);
    for (ArchiveMftRef& ref : m_mftArray)
        ref = ArchiveMftRef{ARCHIVE_NONE, 0};
    m_generation = descriptor.generation;
    return ComputeFreeSpace();
}

// The stream chains of the used entries: every link inside the file area of
// the table and no cycle. A link must also reach a used further-stream entry
// that nothing else links to: any other shape would let later changes join
// two files' chains or close a cycle.
bool CArchive::CheckChains() {
    const uint32_t count = m_entryArray.Count();
    TArchiveArray<uint8_t> mark;  // 1: linked to; 2: on the walk in progress; 3: walked
    mark.SetCount(count);
    // First pass: gives every entry at most one incoming link. If 20 and 21 both link to 22, the
    // second finds mark[22] already set and the load fails.
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const MftEntry& entry = m_entryArray[i];
        if (!(entry.flags & FLAG_ENTRY_USED) || !entry.nextStream)
            continue;
        const uint32_t next = entry.nextStream;
        DATA_CHECK(next >= INDEX_FIRST_FILE && next < count, false, "archive table: entry %u links to %u of %u", i,
                   next, count);
        DATA_CHECK(!mark[next], false, "archive table: entry %u linked to twice", next);
        const MftEntry& target = m_entryArray[next];
        // A link to a first-stream entry would run one file's chain into another file.
        DATA_CHECK((target.flags & FLAG_ENTRY_USED) && !(target.flags & FLAG_FIRST_STREAM), false,
                   "archive table: entry %u links to entry %u of flags %u", i, next, target.flags);
        mark[next] = 1;
    }
    // Second pass: with single incoming links, what can still be wrong is a closed ring of further
    // streams, such as 20 to 21 and back to 20, which the first pass accepts.
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        if (!(m_entryArray[i].flags & FLAG_ENTRY_USED) || mark[i] >= 2)
            continue;
        uint32_t at = i;
        // Ends at 0, the end of a chain, at a 3 from an earlier walk, or at a 2 set by this walk.
        // In the ring of 20 and 21 both get 2, the walk returns to 20, and the check below refuses
        // it.
        while (at && mark[at] < 2) {
            mark[at] = 2;
            at = m_entryArray[at].nextStream;
        }
        DATA_CHECK(!at || mark[at] != 2, false, "archive table: the chain of entry %u loops", i);
        // Turns this walk's marks into 3 so that later walks can meet them without seeing a loop.
        // With 30 linking to 25, entry 25 is walked first, and the walk from 30 then stops there
        // properly.
        for (at = i; at && mark[at] == 2; at = m_entryArray[at].nextStream)
            mark[at] = 3;
    }
    return true;
}

// The space the entries occupy, in whole blocks; the gaps between them are
// free and the end of the last one is the end of used space.
bool CArchive::ComputeFreeSpace() {
    TArchiveArray<FreeRange> used;
    for (const MftEntry& entry : m_entryArray) {
        // Sizes are kept unrounded here, and entries without bytes own no space.
        if (entry.size)
            used.Add({entry.offset, entry.size});
    }
    // In offset order, each range has to be compared only with the end of the one before it.
    std::sort(used.begin(), used.end(),
              [](const FreeRange& a, const FreeRange& b) { return a.offset < b.offset; });
    TArchiveArray<FreeRange> gaps;
    uint64_t end = 0;
    for (const FreeRange& range : used) {
        // end is already rounded up to whole blocks, so two ranges may not share a block. The file
        // limit applies to the unrounded size, so the last block may reach past the end of the
        // file.
        DATA_CHECK(range.offset >= end && ArchiveRangeWithin(range.offset, range.size, m_fileSize), false,
                   "archive table: %I64u bytes at %I64u overlap the space before or pass the file", range.size,
                   range.offset);
        if (range.offset > end)
            gaps.Add({end, range.offset - end});
        // With 512-byte blocks, the 40-byte header ends at 512. If 700 bytes follow at 1536, the
        // gap is 1024 bytes at 512 and the new end is 2560.
        end = range.offset + RoundToBlocks(range.size);
    }
    m_highWater = end;
    // Gaps are released only after every range has passed, so a refused table adds nothing to the
    // free ranges.
    for (const FreeRange& gap : gaps)
        ReleaseRange(gap);
    return true;
}

// Runs after LoadMft, whose entries tell where the directory lies. Without a used file entry it
// succeeds at once and does not look at the directory's own entry, which may then be empty.
bool CArchive::LoadDirectory() {
    const uint32_t count = m_entryArray.Count();
    bool anyFile = false;
    for (uint32_t i = INDEX_FIRST_FILE; i < count && !anyFile; ++i)
        anyFile = m_entryArray[i].flags & FLAG_ENTRY_USED;
    if (!anyFile) {
        DirSize(0);
        return true;
    }

    const MftEntry entry = m_entryArray[INDEX_DIRECTORY];
    DATA_CHECK(entry.size && !entry.extraBytes && entry.size % ARCHIVE_DIR_PAIR_SIZE == 0, false,
               "archive directory: %u bytes, %u header bytes", entry.size, entry.extraBytes);
    TArchiveArray<uint8_t> bytes;
    bytes.SetCount(entry.size);
    // LoadMft has already checked that this range lies within the file.
    m_hooks.directRead(m_user, bytes.Data(), entry.offset, entry.size);
    DATA_CHECK(CrcComputeC(0, bytes.Data(), entry.size) == entry.crc ||
                   CrcCompute(0, bytes.Data(), entry.size) == entry.crc,
               false, "archive directory: checksum %08x", entry.crc);

    const uint32_t pairCount = entry.size / ARCHIVE_DIR_PAIR_SIZE;
    m_pairs.SetCount(pairCount);
    for (uint32_t i = 0; i < pairCount; ++i)
        ArchiveDirPairDecode(bytes.Data() + size_t{i} * ARCHIVE_DIR_PAIR_SIZE, &m_pairs[i]);
    // The index is sized for all pairs before the first id goes in.
    DirSize(pairCount);
    for (uint32_t i = 0; i < pairCount; ++i) {
        const ArchiveDirPair pair = m_pairs[i];
        if (!pair.fileId) {
            // Remembers the position of the free slot; the pair itself stays in m_pairs, so pair
            // indexes keep matching the stored order.
            m_freePairs.Push(i);
            continue;
        }
        if (!pair.mftIndex)
            continue;  // kept as stored, unindexed
        // Must come before the pair is indexed, since mftIndex selects an element of m_mftArray,
        // which has count elements.
        DATA_CHECK(pair.mftIndex < count, false, "archive directory: id %u names entry %u of %u", pair.fileId,
                   pair.mftIndex, count);
        // An id may appear once only, but several ids may name the same entry.
        DATA_CHECK(DirIndexPair(i), false, "archive directory: id %u named twice", pair.fileId);
    }
    return true;
}

// Makes the directory and the table agree: ids naming an index that is not
// a file's first entry go, and first entries that no id names are deleted.
// The changes stay in memory until the next commit.
void CArchive::Reconcile() {
    for (uint32_t i = 0; i < m_entryArray.Count(); ++i) {
        const bool named = m_mftArray[i].refCount != 0;
        // Indexes below 16 never count as files, so an id naming the table or the directory itself
        // is dropped.
        const bool first = i >= INDEX_FIRST_FILE && IsFirstStream(m_entryArray[i]);
        if (named && !first) {
            LogPrintfA(LOG_ERROR, "Entry %u exists in directory but not mft", i);
            DirRemoveAllIds(i);
        } else if (!named && first) {
            LogPrintfA(LOG_ERROR, "Entry %u exists in mft but not directory", i);
            // Deletes the further streams along with the first. A further-stream entry that no id
            // names fits neither case and is left as it is.
            DeleteChain(i);
        }
    }
}

// Loads both tables or neither: after a failure the store is empty again. The generation may have
// been written even so and counts only when this returns true.
bool CArchive::LoadTables(uint64_t offset, uint64_t size, uint32_t* generation) {
    ResetTables();
    // The order matters, as the directory is found through entry 2 of the table.
    if (!LoadMft(offset, size, generation) || !LoadDirectory()) {
        ResetTables();
        return false;
    }
    Reconcile();
    return true;
}

// Tries the stored tables, then the repair, then a new archive if writing is allowed. An unusable
// header skips the repair, and a read-only open then fails.
bool CArchive::Open(bool* corrupt) {
    if (CheckHeader(corrupt)) {
        bool loaded = false;
        // A table size of 0 leaves loaded false, so the repair runs without a table.
        if (m_context.mftSize) {
            uint32_t generation;
            loaded = LoadTables(m_context.mftOffset, m_context.mftSize, &generation);
        }
        // A table that loaded still goes to repair when the header asked for it or when some
        // entries are damaged; loaded tells the repair which case it has.
        if (loaded && !*corrupt && !m_damagedEntries)
            return true;
        if (Repair(loaded))
            return true;
    }
    if (!m_writable)
        return false;
    Create();
    return true;
}

// Entry 0 is the descriptor and never part of a chain, so 0 can mean both the end of the chain and
// not found. Passing 0 as first returns 0.
uint32_t CArchive::FindStream(uint32_t first, unsigned stream) const {
    for (uint32_t index = first; index; index = m_entryArray[index].nextStream) {
        if (m_entryArray[index].stream == stream)
            return index;
    }
    return 0;
}

// Entry 3 holds the checksum itself, so its 24 bytes at 72 are left out and the second call
// continues from the first one's result. For a table of 384 bytes that is 72 bytes and then 288
// from offset 96. The size must be at least 96, or the subtraction wraps.
uint32_t CArchive::ComputeTableCrc(const uint8_t* bytes, uint32_t size, bool castagnoli) const {
    const auto crc = castagnoli ? CrcComputeC : CrcCompute;
    const uint32_t head = crc(0, bytes, MFT_CRC_GAP);
    return crc(head, bytes + MFT_CRC_GAP + MFT_ENTRY_SIZE, size - MFT_CRC_GAP - MFT_ENTRY_SIZE);
}

void CArchive::GetState(ArchiveState* state) const {
    state->blockSize = m_blockSize;
    state->headerVersion = m_context.version;
    state->headerFlags = m_context.flags;
    state->mftOffset = m_context.mftOffset;
    state->mftSize = m_context.mftSize;
    state->generation = m_generation;
    state->entryCount = m_entryArray.Count();
    state->pairCount = m_pairs.Count();
    state->writeState = m_writeState;
    state->dirty = m_dirty;
    state->highWater = m_highWater;
    // Counts only the ranges in the free tree; space given up and still waiting for a commit is
    // not included.
    state->freeRanges = 0;
    state->freeBytes = 0;
    state->pendingChanges = m_pendingChanges;
    state->pendingBytes = m_pendingBytes;
    CBtreeIterator it;
    // Begin takes a non-const tree, hence the cast; the loop only reads the ranges.
    for (auto* range = static_cast<const FreeRange*>(it.Begin(const_cast<CBtree*>(&m_freeByOffset))); range;
         range = static_cast<const FreeRange*>(it.Next())) {
        ++state->freeRanges;
        state->freeBytes += range->size;
    }
}

// On success the caller owns the archive and ends it with ArchiveClose. On failure the archive is
// already deleted and *out is null.
bool ArchiveOpen(uint32_t programId, bool writable, uint64_t fileSize, const ArchiveIoHooks& hooks,
                 ArchiveProgressProc progress, void* user, unsigned byteOrderSelector, CArchive** out,
                 bool* corrupt) {
    ASSERT(out && corrupt);
    ASSERT(hooks.scheduledRead && hooks.directRead);
    // A read-only archive may leave the write, flush and barrier hooks empty.
    ASSERT(!writable || (hooks.write && hooks.directWrite && hooks.flushRequest && hooks.barrierRequest));
    auto* archive = MemNew<CArchive>(MemCategoryGetArchive(), hooks, progress, user, programId, writable, fileSize,
                                     byteOrderSelector);
    if (!archive->Open(corrupt)) {
        ArchiveClose(archive, nullptr);
        *out = nullptr;
        return false;
    }
    *out = archive;
    return true;
}

// Starts no commit, so changes made since the last one are not written here. The optional usedSize
// is the end of used space, with any gaps below it counted in, and is read before the archive is
// deleted.
void ArchiveClose(CArchive* archive, uint64_t* usedSize) {
    if (usedSize)
        *usedSize = archive->m_highWater;
    MemDelete(archive);
}

// Goes from the id to the file's first entry and then along its chain to the stream. mftIndex may
// be null; otherwise it gets 0 when either step finds nothing.
bool ArchiveFindFile(const CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex) {
    const uint32_t first = archive->DirFindFirst(fileId);
    const uint32_t index = first ? archive->FindStream(first, stream) : 0;
    if (mftIndex)
        *mftIndex = index;
    return index != 0;
}

// The outputs are left untouched when the stream is missing and must not be null when it exists.
// An empty stream is found too, with 0 header bytes and an offset of all ones, because it has no
// place in the file.
bool ArchiveGetFileInfo(const CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex,
                        uint32_t* extraBytes, uint32_t* storedSize, uint64_t* offset) {
    uint32_t index;
    if (!ArchiveFindFile(archive, fileId, stream, &index))
        return false;
    const MftEntry& entry = archive->Entry(index);
    *mftIndex = index;
    *storedSize = entry.size;
    *extraBytes = entry.size ? entry.extraBytes : 0;
    *offset = entry.size ? entry.offset : ~uint64_t{0};
    return true;
}

// Covers the ids that share this file's first entry; an unknown id gives 0 for both ends.
bool ArchiveGetFileIdRange(const CArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    const uint32_t first = archive->DirFindFirst(fileId);
    if (!first) {
        *lowest = 0;
        *highest = 0;
        return false;
    }
    archive->DirGetIdRange(first, lowest, highest);
    return true;
}

void ArchiveReadFile(CArchive* archive, uint32_t mftIndex, uint32_t offset, uint32_t maxLength, void* buffer,
                     uint32_t* length) {
    const MftEntry& entry = archive->Entry(mftIndex);
    ASSERT(offset <= entry.size);
    // Cannot wrap because offset is at most the size. For a 100-byte entry, offset 80 and a limit
    // of 50 give 20 bytes; an offset of 100 gives 0, and the hook is still called.
    const uint32_t left = entry.size - offset;
    *length = maxLength < left ? maxLength : left;
    archive->m_hooks.scheduledRead(archive->m_user, buffer, entry.offset + offset, *length);
}

// Unlike ArchiveReadFile, this does not shorten the request: the caller must ask for a range
// wholly inside the entry.
void ArchiveReadFileDirect(CArchive* archive, uint32_t mftIndex, uint32_t offset, void* buffer, uint32_t length) {
    const MftEntry& entry = archive->Entry(mftIndex);
    ASSERT(offset <= entry.size && length <= entry.size - offset);
    archive->m_hooks.directRead(archive->m_user, buffer, entry.offset + offset, length);
}

void ArchiveEnumerateFiles(const CArchive* archive, TArray<ArchiveFileRecord>* records) {
    unsigned streams = 0;
    // Counts used entries to reserve room once. This is an upper limit, as a used entry outside
    // every named chain yields no record.
    for (uint32_t i = INDEX_FIRST_FILE; i < archive->m_entryArray.Count(); ++i)
        streams += (archive->Entry(i).flags & FLAG_ENTRY_USED) ? 1 : 0;
    records->GrowFor(records->Count() + streams);
    for (uint32_t first = INDEX_FIRST_FILE; first < archive->m_mftArray.Count(); ++first) {
        if (!archive->m_mftArray[first].refCount)
            continue;
        uint32_t lowest;
        uint32_t highest;
        archive->DirGetIdRange(first, &lowest, &highest);
        // One record per stream; all streams of a file carry the same id range.
        for (uint32_t index = first; index; index = archive->Entry(index).nextStream) {
            const MftEntry& entry = archive->Entry(index);
            records->Add(ArchiveFileRecord{entry.offset, entry.size + entry.extraBytes, entry.stream, 0, 0, lowest,
                                           highest});
        }
    }
}

void ArchiveGetState(const CArchive* archive, ArchiveState* state) { archive->GetState(state); }
