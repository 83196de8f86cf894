// The local archive and its table of stored files.

#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Thread.h"
#include "Services/Asset/MultiArchive/MultiArchiveInt.h"

namespace {

constexpr unsigned LOCAL_PRIORITY = 2;
constexpr unsigned POLL_MS = 1;

// One stored file. currentId either equals fileId or marks the copy as not current, and a size of
// 0 lets the open accept whatever size it measures.
struct LocalFileEntry {
    uint32_t baseId;
    uint32_t fileId;
    uint32_t currentId;  // the file id while the stored copy is valid, else 0
    uint32_t size;
};

// The index holds positions in entries, so the two must change together under the exclusive lock.
// AddLocked and RemoveLocked keep them in step.
struct LocalTable {
    CLock lock;
    TArray<LocalFileEntry> entries;
    TDictionary<uint32_t, uint32_t> index{8};  // base id -> entry
};

constinit CArchiveAsync* s_localArchive = nullptr;
constinit uint32_t s_maxLocalId = 0;
constinit LocalTable* s_localTable = nullptr;

LocalTable& LocalTableGet() {
    // Built before the first archive operation (the start-up opens the
    // local archive) and only emptied at shutdown.
    if (!s_localTable)
        s_localTable = MemNew<LocalTable>(MultiArchiveCategory());
    return *s_localTable;
}

// The pointer leads into the entries array. It holds only while the caller keeps the lock and
// until an entry is added or removed.
LocalFileEntry* FindLocked(LocalTable& table, uint32_t baseId) {
    const uint32_t* at = table.index.Get(baseId);
    return at ? &table.entries[*at] : nullptr;
}

LocalFileEntry& AddLocked(LocalTable& table, const LocalFileEntry& entry) {
    // The count before the addition is the position that the entry will take. Callers have checked
    // that the base id has no entry yet; a second one would leave the first unreachable through
    // the index.
    table.index.Add(entry.baseId, table.entries.Count());
    table.entries.Add(entry);
    return table.entries.Top();
}

bool RemoveLocked(LocalTable& table, uint32_t baseId) {
    const uint32_t* at = table.index.Get(baseId);
    if (!at)
        return false;
    const uint32_t slot = *at;
    const uint32_t last = table.entries.Count() - 1;
    // The last entry fills the gap, so the array stays dense without shifting. Removing position 1
    // of 4 moves entry 3 to position 1, points its base id there and cuts the count to 3. The
    // order of entries is therefore not kept.
    if (slot != last) {
        table.entries[slot] = table.entries[last];
        table.index.Add(table.entries[slot].baseId, slot);
    }
    table.entries.SetCount(last);
    table.index.Remove(baseId);
    return true;
}

// Polls an operation until it has ended.
bool Await(CArchiveOp* op) {
    while (!op->IsDone())
        ThreadSleep(POLL_MS);
    return op->Success();
}

// The table learns of a write only after it has succeeded. Until then MultiArchiveLocalFind
// reports the previous state, and after a failure it goes on doing so.
class CLocalWriteNotify final : public CMultiArchiveWriteNotify {
public:
    using CMultiArchiveWriteNotify::CMultiArchiveWriteNotify;
    void OnSuccess() override {
        MultiArchiveLocalUpdate(m_baseId, m_fileId, m_size, true);
        MemDelete(this);
    }
    void OnFailure() override {
        LogPrintfA(LOG_ERROR, "Local archive-operation for 0x%08x:0x%08x failed (size: %u).", m_baseId, m_fileId,
                   m_size);
        MemDelete(this);
    }
};

struct SizeQuery {
    uint32_t baseId;
    CArchiveOp* op;
};

}  // namespace

bool MultiArchiveLocalOpen(CArchiveAsync* archive, uint32_t maxLocalId) {
    ASSERTMSG(!s_localArchive, "!s_localArchive");
    ASSERTMSG(archive, "archive");
    s_maxLocalId = maxLocalId;
    archive->AddRef();
    s_localArchive = archive;

    CArchiveOp* started = nullptr;
    archive->EnumerateFiles(&started, nullptr, LOCAL_PRIORITY);
    const TRef<CArchiveOp> enumerate = TRef<CArchiveOp>::Adopt(started);
    // On failure the archive stays set and referenced, so MultiArchiveLocalClose still has to
    // release it.
    if (!Await(enumerate.Get())) {
        LogPrintfA(LOG_ERROR, "Failed to open file-table for '%s'.", "Local.dat");
        return false;
    }
    TArray<ArchiveFileRecord> records;
    enumerate->TakeFileList(&records);

    LocalTable& table = LocalTableGet();
    CLockWriteScope lock(table.lock);
    table.entries.GrowFor(table.entries.Count() + records.Count());
    TArray<SizeQuery> queries;
    for (const ArchiveFileRecord& record : records) {
        if (record.stream) {
            LogPrintfA(LOG_ERROR, "Encountered unexpected stream (0x%08x:0x%08x[%u]).", record.lowestId,
                       record.highestId, record.stream);
            continue;
        }
        // The record's lowest id serves as the base id and its highest as the file id. A base id
        // already in the table keeps its fileId and only takes a new currentId; if the two differ,
        // the copy does not count as present and no size is asked for.
        LocalFileEntry* entry = FindLocked(table, record.lowestId);
        if (entry)
            entry->currentId = record.highestId;
        else
            entry = &AddLocked(table, LocalFileEntry{record.lowestId, record.highestId, record.highestId, 0});
        if (entry->fileId == entry->currentId) {
            SizeQuery query{entry->baseId, nullptr};
            // All size queries are queued before the first is awaited, so the archive can work
            // through them while this thread polls.
            archive->GetFileSize(entry->baseId, 0, &query.op, nullptr, LOCAL_PRIORITY);
            queries.Add(query);
        }
    }
    for (const SizeQuery& query : queries) {
        const TRef<CArchiveOp> op = TRef<CArchiveOp>::Adopt(query.op);
        const bool measured = Await(op.Get());
        // Looked up again for each query, because an earlier round may have removed an entry and
        // moved another into its place. The operation is already adopted, so it is released even
        // when the entry is gone.
        LocalFileEntry* entry = FindLocked(table, query.baseId);
        const uint32_t size = measured ? op->GetFileSize() : 0;
        if (!entry)
            continue;
        // An entry of size 0 takes the measured size, say 500. If it already says 500 and the
        // archive reports 480, the copy is deleted instead.
        if (measured && (!entry->size || entry->size == size)) {
            entry->size = size;
            continue;
        }
        if (measured)
            LogPrintfA(LOG_ERROR, "Size-mismatch for cached file 0x%08x:0x%08x (expected: %u; actual: %u)",
                       entry->baseId, entry->fileId, entry->size, size);
        else
            LogPrintfA(LOG_ERROR, "Failed to retrieve size of 0x%08x; deleting...", entry->baseId);
        entry->currentId = 0;
        const uint32_t baseId = entry->baseId;
        const uint32_t fileId = entry->fileId;
        archive->DeleteFile(baseId, nullptr, nullptr, LOCAL_PRIORITY);
        // Both ids are deleted when they differ; when they are equal, one request covers them.
        if (fileId != baseId)
            archive->DeleteFile(fileId, nullptr, nullptr, LOCAL_PRIORITY);
        // A local id loses its entry, while any other stays known with currentId 0.
        if (baseId <= s_maxLocalId)
            RemoveLocked(table, baseId);
    }
    CArchiveOp* barrier = nullptr;
    archive->Barrier(&barrier, nullptr, LOCAL_PRIORITY);
    // Waits until the deletes queued above are through, so the open does not return while they are
    // pending. The adopted reference lasts to the end of the statement, past the wait.
    Await(TRef<CArchiveOp>::Adopt(barrier).Get());
    return true;
}

void MultiArchiveLocalClose() {
    // The exchange lets only one call do the release, and a close without an open does nothing.
    // The table object itself stays allocated for a later open.
    if (CArchiveAsync* archive = AtomicExchange(&s_localArchive, static_cast<CArchiveAsync*>(nullptr))) {
        archive->Release();
        LocalTable& table = LocalTableGet();
        CLockWriteScope lock(table.lock);
        table.entries.Free();
        table.index.Clear();
        ASSERTMSG(table.index.Count() == 0, "m_count == 0");
    }
}

CArchiveAsync* MultiArchiveLocalGetArchive() { return s_localArchive; }

// The limit is inclusive: with a maximum of 100, id 100 is local and 101 is not.
bool MultiArchiveLocalIsLocalId(uint32_t id) { return id <= s_maxLocalId; }

// The three outputs must not be null. They are written while the lock is held, so they describe
// one state of the entry.
bool MultiArchiveLocalFind(uint32_t baseId, unsigned stream, uint32_t* currentId, uint32_t* size, bool* present) {
    ASSERTMSG(!stream, "!stream");
    LocalTable& table = LocalTableGet();
    CLockReadScope lock(table.lock);
    const LocalFileEntry* entry = FindLocked(table, baseId);
    *currentId = entry ? entry->currentId : 0;
    *size = entry ? entry->size : 0;
    *present = entry && entry->fileId == entry->currentId;
    return entry != nullptr;
}

// Does not consult the table. Callers that need current content ask MultiArchiveLocalFind first,
// as the trim job does.
void MultiArchiveLocalLoad(uint32_t baseId, unsigned stream, CLoadHandle* handle, unsigned priority) {
    s_localArchive->Load(baseId, stream, handle, priority, nullptr, nullptr);
}

bool MultiArchiveLocalWrite(uint32_t baseId, uint32_t fileId, uint32_t size, const void* data) {
    auto* notify = MemNew<CLocalWriteNotify>(MultiArchiveCategory(), baseId, fileId, size, data);
    s_localArchive->WriteFile(baseId, fileId, 0, size, notify->Data(), nullptr, notify, LOCAL_PRIORITY);
    return true;
}

bool MultiArchiveLocalDelete(uint32_t baseId) {
    // The table changes before the delete is queued, so a lookup in between no longer reports the
    // copy as present.
    if (MultiArchiveLocalIsLocalId(baseId))
        MultiArchiveLocalRemove(baseId);
    else
        MultiArchiveLocalSetCurrent(baseId, false);
    // At once: a copy fetched next for the same file is written at the
    // downloader's priority, and a queued delete could come after that write
    // and remove the new copy.
    s_localArchive->DeleteFile(baseId, nullptr, nullptr, ARCHIVE_PRIORITY_NOW);
    return true;
}

void MultiArchiveLocalSetCurrent(uint32_t baseId, bool current) {
    LocalTable& table = LocalTableGet();
    CLockWriteScope lock(table.lock);
    // An unknown base id is ignored. Marking as current restores the fileId already in the entry,
    // so it cannot introduce a new version.
    if (LocalFileEntry* entry = FindLocked(table, baseId))
        entry->currentId = current ? entry->fileId : 0;
}

bool MultiArchiveLocalRemove(uint32_t baseId) {
    LocalTable& table = LocalTableGet();
    CLockWriteScope lock(table.lock);
    return RemoveLocked(table, baseId);
}

void MultiArchiveLocalUpdate(uint32_t baseId, uint32_t fileId, uint32_t size, bool current) {
    LocalTable& table = LocalTableGet();
    CLockWriteScope lock(table.lock);
    LocalFileEntry* entry = FindLocked(table, baseId);
    if (!entry) {
        AddLocked(table, LocalFileEntry{baseId, fileId, current ? fileId : 0, size});
        return;
    }
    // Only a versioned file, whose file id differs from its base id, is expected to keep its size;
    // one stored under its own base id may change size without a message.
    if (fileId == entry->fileId && fileId != baseId && size != entry->size)
        LogPrintfA(LOG_ERROR, "Warning: changing size of versioned file 0x%08x:0x%08x from %u to %u", baseId, fileId,
                   entry->size, size);
    // Must run before fileId is overwritten below, as it compares with the old one. An entry at 7,
    // updated to 9 without current, ends with fileId 9 and currentId 0; updated to 7 again, it
    // keeps its currentId.
    if (current)
        entry->currentId = fileId;
    else if (fileId != entry->fileId)
        entry->currentId = 0;
    entry->fileId = fileId;
    entry->size = size;
}
