// Changes to an archive: entries, writes, deletes and links, the commit that
// makes them durable, and the creation of a new archive.
//
// A commit writes the directory and the table to new space, asks for a flush,
// then rewrites the header tail to name the new table, flushes again and
// waits for a barrier; only then is the space given up before the commit
// merged into the free ranges. Committed bytes are never overwritten.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"
#include "Services/Archive3/ArchiveInt.h"
#include "Services/Crc/Crc.h"

#include <utility>

// Keeps changes in the in-memory entry array and directory and makes them durable in batches.
// Writes, deletes and links update both tables, count themselves with NoteChange and end in
// ChangeDone, which starts a commit when one is due and none is in flight. A commit only starts
// its I/O; IoComplete carries it through the later stages as the owner reports completions.
// Changes made meanwhile set m_dirty again and wait for the next commit.
uint32_t CArchive::NewEntry(uint32_t first, unsigned stream) {
    ASSERT(stream <= 0xFF);
    uint32_t index;
    if (m_freeEntries.Count()) {
        index = m_freeEntries.Pop();
    } else {
        index = m_entryArray.Add(MftEntry{});
        m_mftArray.Add(ArchiveMftRef{ARCHIVE_NONE, 0});
    }
    // Taken only after the Add above, which may move the array.
    MftEntry& entry = m_entryArray[index];
    entry = MftEntry{};
    entry.stream = static_cast<uint8_t>(stream);
    if (!first) {
        entry.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        return index;
    }
    // A further stream goes directly after the file's first entry.
    ASSERT(!FindStream(first, stream));
    entry.flags = FLAG_ENTRY_USED;
    // Inserting behind the first entry keeps the index that the directory stores: a chain A, B
    // becomes A, C, B.
    entry.nextStream = m_entryArray[first].nextStream;
    m_entryArray[first].nextStream = index;
    return index;
}

void CArchive::DeleteChain(uint32_t first) {
    // Index 0 ends a chain; entry 0 is the table descriptor's place and never a stream.
    for (uint32_t index = first; index;) {
        MftEntry& entry = m_entryArray[index];
        ASSERT(index >= INDEX_FIRST_FILE && (entry.flags & FLAG_ENTRY_USED));
        const uint32_t next = entry.nextStream;
        if (entry.size)
            ArchiveFreeSpace(this, entry.offset, entry.size);
        entry = MftEntry{};
        // Indices are stored in the directory and in chains, so entries cannot shift: only the
        // last slot is cut off, and others wait for NewEntry. The slot cut off was in use, so
        // m_freeEntries never holds an index past the end.
        if (index + 1 == m_entryArray.Count()) {
            m_entryArray.SetCount(index);
            m_mftArray.SetCount(index);
        } else {
            m_freeEntries.Push(index);
        }
        index = next;
    }
}

// The ids go first, because DeleteChain may cut off the m_mftArray slot that holds their list.
void CArchive::DeleteFileEntry(uint32_t first) {
    DirRemoveAllIds(first);
    DeleteChain(first);
}

// Runs before ChangeDone so that CommitDue counts the change at hand. The clock starts with the
// first change that the next commit will carry.
void CArchive::NoteChange(uint32_t bytes) {
    if (!m_pendingChanges)
        m_pendingSinceMs = TimeGetMs();
    ++m_pendingChanges;
    m_pendingBytes += bytes;
}

// Includes free entries and emptied pair slots, since a commit writes both arrays in full.
uint64_t CArchive::TableBytes() const {
    return uint64_t{m_entryArray.Count()} * MFT_ENTRY_SIZE + uint64_t{m_pairs.Count()} * ARCHIVE_DIR_PAIR_SIZE;
}

// With commit limits, the changes a commit carries weigh at least this many
// times the tables it rewrites.
constexpr uint64_t ARCHIVE_COMMIT_TABLE_SHARE = 4;

bool CArchive::CommitDue() const {
    if (!m_limited)
        return true;
    // If the last tables took 1,000,000 bytes, the changes must weigh 4,000,000 before any limit
    // is looked at, the time limit included. With all three limits zero, nothing ever becomes due
    // here.
    const uint64_t weight =
        m_pendingBytes + uint64_t{m_pendingChanges} * (MFT_ENTRY_SIZE + ARCHIVE_DIR_PAIR_SIZE);
    if (weight < ARCHIVE_COMMIT_TABLE_SHARE * m_committedTables)
        return false;
    return (m_limits.changes && m_pendingChanges >= m_limits.changes) ||
           (m_limits.bytes && m_pendingBytes >= m_limits.bytes) ||
           (m_limits.ms && TimeGetMs() - m_pendingSinceMs >= m_limits.ms);
}

// Deletes and links set the in-progress flag here; WriteFile has done so before its data. While a
// commit is in flight the change just stays dirty, and IoComplete picks it up.
void CArchive::ChangeDone() {
    if (!m_dirty)
        ArchiveBeginModification(this);
    if (m_writeState == ARCHIVE_STATE_READY && m_autoCommit && CommitDue())
        ArchiveCommit(this);
}

bool CArchive::WriteFile(uint32_t fileId, unsigned stream, uint32_t* mftIndex, const void* data, uint32_t size,
                         uint32_t extraBytes) {
    ASSERT(fileId);
    ASSERT(m_writable);
    ASSERT(data || !size);
    ASSERT(extraBytes <= size);
    // The flag must reach the write hook before the new data, as the owner writes in call order.
    if (!m_dirty)
        ArchiveBeginModification(this);

    uint32_t first = DirFindFirst(fileId);
    // The first entry holds whichever stream was written first, so a file may consist of stream 5
    // alone. A known id may be shared, and the new content then shows under all its ids.
    if (!first) {
        first = NewEntry(0, stream);
        DirAddFileId(fileId, first);
    }
    uint32_t index = FindStream(first, stream);
    if (!index)
        index = NewEntry(first, stream);
    // Fixes the entry's new offset, which the write below reads. The checksum covers all size
    // bytes, extraBytes among them.
    SetEntrySpace(index, size, extraBytes, CrcComputeC(0, data, size));
    if (size)
        m_hooks.write(m_user, data, m_entryArray[index].offset, size);
    if (mftIndex)
        *mftIndex = index;
    NoteChange(size);
    ChangeDone();
    return true;
}

bool CArchive::DeleteFile(uint32_t fileId) {
    ASSERT(m_writable);
    const uint32_t node = DirFindNode(fileId);
    if (node == ARCHIVE_NONE)
        return false;
    // Read before DirRemoveNode clears the node.
    const uint32_t first = m_nodes[node].mftIndex;
    // Only this id goes; the streams are deleted once no other id names them.
    if (DirRemoveNode(node))
        DeleteChain(first);
    NoteChange(0);
    ChangeDone();
    return true;
}

bool CArchive::LinkFileId(uint32_t newId, uint32_t existingId) {
    ASSERT(m_writable);
    ASSERT(newId);
    // Linking an id to itself changes nothing and succeeds even for an unknown id.
    if (newId == existingId)
        return true;
    const uint32_t first = DirFindFirst(existingId);
    if (!first)
        return false;
    const uint32_t old = DirFindNode(newId);
    if (old != ARCHIVE_NONE) {
        const uint32_t oldFirst = m_nodes[old].mftIndex;
        // If newId already named this same file, existingId still counts as a reference, so the
        // chain survives and first stays valid.
        if (DirRemoveNode(old))
            DeleteChain(oldFirst);
    }
    DirAddFileId(newId, first);
    NoteChange(0);
    ChangeDone();
    return true;
}

void CArchive::WriteHeaderTail() {
    uint8_t tail[ARCHIVE_HEADER_TAIL_SIZE];
    ArchiveHeaderTailEncode(m_context, tail, m_bigEndian);
    m_hooks.write(m_user, tail, ArchiveHeaderTailOffset(m_context), ARCHIVE_HEADER_TAIL_SIZE);
}

void ArchiveBeginModification(CArchive* archive) {
    archive->m_dirty = true;
    // Writing the tail now could also do harm: during the table flush m_context already names the
    // new table, which may not be on disk yet.
    if (archive->m_writeState != ARCHIVE_STATE_READY)
        return;  // the commit in flight keeps the flag set on disk
    ASSERT(!archive->m_context.IsModificationInProgress());
    archive->m_context.flags |= ARCHIVE_FLAG_MODIFYING;
    archive->WriteHeaderTail();
}

void CArchive::EncodeTable(TArchiveArray<uint8_t>* bytes) const {
    const uint32_t count = m_entryArray.Count();
    bytes->SetCount(count * MFT_ENTRY_SIZE);
    // The descriptor fills record 0, so count includes it and the entries start at 1.
    MftDescriptorEncode(MftDescriptor{MFT_SIGNATURE, m_generation, 0, count}, bytes->Data(), m_bigEndian);
    for (uint32_t i = 1; i < count; ++i)
        MftEntryEncode(m_entryArray[i], bytes->Data() + size_t{i} * MFT_ENTRY_SIZE, m_bigEndian);
}

void ArchiveCommit(CArchive* archive) {
    ASSERT(archive->m_dirty);
    ASSERT(archive->m_writeState == ARCHIVE_STATE_READY);
    ASSERT(archive->m_context.IsModificationInProgress());
    ASSERT(!archive->m_releaseFree.Count());
    // Cleared at the start, so a change made during the commit sets it again and goes into the
    // next one.
    archive->m_dirty = false;
    archive->m_pendingChanges = 0;
    archive->m_pendingBytes = 0;
    archive->m_committedTables = archive->TableBytes();
    // Swapped before the tables move, so the release list holds only space given up by earlier
    // changes. IoComplete must have emptied it since the last commit.
    std::swap(archive->m_releaseFree, archive->m_pendingFree);
    const bool bigEndian = archive->m_bigEndian;

    TArchiveArray<uint8_t> bytes;
    const TArchiveArray<ArchiveDirPair>& pairs = archive->m_pairs;
    const uint32_t pairBytes = pairs.Count() * ARCHIVE_DIR_PAIR_SIZE;
    bytes.SetCount(pairBytes);
    for (uint32_t i = 0; i < pairs.Count(); ++i)
        ArchiveDirPairEncode(pairs[i], bytes.Data() + size_t{i} * ARCHIVE_DIR_PAIR_SIZE, bigEndian);
    // The directory is placed before the table is encoded, because the table records its offset,
    // size and checksum.
    archive->SetEntrySpace(INDEX_DIRECTORY, pairBytes, 0, CrcComputeC(0, bytes.Data(), pairBytes));
    if (pairBytes)
        archive->m_hooks.write(archive->m_user, bytes.Data(), archive->m_entryArray[INDEX_DIRECTORY].offset,
                               pairBytes);

    // Skips 0 on wrap: after 0xFFFFFFFF comes 1.
    archive->m_generation = archive->m_generation + 1 ? archive->m_generation + 1 : 1;
    ASSERT(archive->m_entryArray.Count() <= MAX_ALLOC / MFT_ENTRY_SIZE);
    const uint32_t tableBytes = archive->m_entryArray.Count() * MFT_ENTRY_SIZE;
    archive->SetEntrySpace(INDEX_MFT, tableBytes, 0, 0);
    archive->EncodeTable(&bytes);
    MftEntry& table = archive->m_entryArray[INDEX_MFT];
    table.crc = archive->ComputeTableCrc(bytes.Data(), tableBytes, true);
    // The table contains its own entry, so that record is encoded again once the checksum is
    // known.
    MftEntryEncode(table, bytes.Data() + size_t{INDEX_MFT} * MFT_ENTRY_SIZE, bigEndian);
    archive->m_hooks.write(archive->m_user, bytes.Data(), table.offset, tableBytes);
    // Changes memory only; the header on disk names the old table until IoComplete writes the
    // tail.
    archive->m_context.mftOffset = table.offset;
    archive->m_context.mftSize = tableBytes;

    // Set before the request, so a completion reported from inside the hook finds the right state.
    archive->m_writeState = ARCHIVE_STATE_FLUSHING_TABLES;
    archive->m_hooks.flushRequest(archive->m_user);
}

void CArchive::IoComplete(unsigned kind) {
    // A completion that does not fit the state is ignored, such as the flush report of the header
    // stage, where the barrier alone ends the commit.
    if (m_writeState == ARCHIVE_STATE_FLUSHING_TABLES && kind == ARCHIVE_IO_FLUSH) {
        // The tables are on disk: switch the header to them.
        WriteHeaderTail();
        m_writeState = ARCHIVE_STATE_FLUSHING_HEADER;
        m_hooks.flushRequest(m_user);
        m_hooks.barrierRequest(m_user);
    } else if (m_writeState == ARCHIVE_STATE_FLUSHING_HEADER && kind == ARCHIVE_IO_BARRIER) {
        // The old tables are no longer needed once the new header is on disk. The release must
        // come before a new commit, which asserts an empty release list.
        ArchiveReleaseFreedSpace(this);
        m_writeState = ARCHIVE_STATE_READY;
        // With newer changes waiting the flag stays set on disk, even if their commit is held
        // back.
        if (m_dirty) {
            if (m_autoCommit && CommitDue())
                ArchiveCommit(this);
        } else {
            m_context.flags &= ~ARCHIVE_FLAG_MODIFYING;
            // No flush follows: if this write is lost, the header still names the committed table
            // and merely keeps the flag.
            WriteHeaderTail();
        }
    }
}

void CArchive::SetAutoCommit(bool autoCommit) {
    m_autoCommit = autoCommit;
    // During a commit nothing starts here. With automatic mode off, later changes then wait for
    // another call of this method.
    if (m_dirty && m_writeState == ARCHIVE_STATE_READY)
        ArchiveCommit(this);
}

void CArchive::SetCommitLimits(const ArchiveCommitLimits* limits) {
    m_limited = limits != nullptr;
    if (limits) {
        m_limits = *limits;
        // Measured now, since this store may not have committed anything yet.
        m_committedTables = TableBytes();
    } else if (m_dirty && m_writeState == ARCHIVE_STATE_READY && m_autoCommit)
        ArchiveCommit(this);
}

void CArchive::Create() {
    ResetTables();
    m_blockSize = ARCHIVE_BLOCK_SIZE_DEFAULT;
    m_entryArray.SetCount(MFT_FIXED_ENTRIES);
    m_mftArray.SetCount(MFT_FIXED_ENTRIES);
    for (uint32_t i = 0; i < MFT_FIXED_ENTRIES; ++i) {
        m_entryArray[i] = MftEntry{};
        m_mftArray[i] = ArchiveMftRef{ARCHIVE_NONE, 0};
    }
    for (uint32_t i = INDEX_HEADER; i <= INDEX_MFT; ++i)
        m_entryArray[i].flags = FLAG_FIXED_ENTRY;
    DirSize(0);

    // Starts with the in-progress flag set, which ArchiveCommit asserts, and without a table until
    // that commit finishes.
    m_context = ArchiveHeader{ARCHIVE_MAGIC_BASE + m_programId, ARCHIVE_HEADER_SIZE, ARCHIVE_VERSION_1,
                              ARCHIVE_BLOCK_SIZE_DEFAULT, 0, 0, 0, 0, ARCHIVE_FLAG_MODIFYING};
    m_context.crc = ArchiveHeaderComputeCrc(m_context, m_bigEndian);
    // Claims the header's space before the commit below places any table.
    SetEntrySpace(INDEX_HEADER, ARCHIVE_HEADER_SIZE, 0, 0);
    uint8_t header[ARCHIVE_HEADER_SIZE];
    ArchiveHeaderEncode(m_context, header, m_bigEndian);
    m_hooks.directWrite(m_user, header, 0, ARCHIVE_HEADER_SIZE);

    m_dirty = true;
    m_writeState = ARCHIVE_STATE_READY;
    ArchiveCommit(this);
}

bool ArchiveWriteFile(CArchive* archive, uint32_t fileId, unsigned stream, uint32_t* mftIndex, const void* data,
                      uint32_t size, uint32_t extraBytes) {
    return archive->WriteFile(fileId, stream, mftIndex, data, size, extraBytes);
}

bool ArchiveDeleteFile(CArchive* archive, uint32_t fileId) { return archive->DeleteFile(fileId); }

bool ArchiveLinkFileId(CArchive* archive, uint32_t newId, uint32_t existingId) {
    return archive->LinkFileId(newId, existingId);
}

void ArchiveSetAutoCommit(CArchive* archive, bool autoCommit) { archive->SetAutoCommit(autoCommit); }

bool ArchiveGetAutoCommit(const CArchive* archive) { return archive->m_autoCommit; }

void ArchiveSetCommitLimits(CArchive* archive, const ArchiveCommitLimits* limits) {
    archive->SetCommitLimits(limits);
}

void ArchiveCommitWhenDue(CArchive* archive) {
    // m_dirty must be tested here, because CommitDue is true without limits even when nothing
    // changed.
    if (archive->m_dirty && archive->m_writeState == ARCHIVE_STATE_READY && archive->m_autoCommit &&
        archive->CommitDue())
        ArchiveCommit(archive);
}

bool ArchiveIsIdle(const CArchive* archive) {
    return !archive->m_dirty && archive->m_writeState == ARCHIVE_STATE_READY;
}

void ArchiveIoComplete(CArchive* archive, unsigned kind) { archive->IoComplete(kind); }
