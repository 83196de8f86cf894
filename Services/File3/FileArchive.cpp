// The archive file system: opening, the store's I/O hooks over the platform's
// asynchronous file, and the operations that go straight to the store.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Compress/CmpApi.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/File3/FileArchiveInt.h"
#include "Services/File3/FileId.h"

using File::CStreamedFile;

namespace {

// One lock serves all archive file systems, so a wait in one must let go of it or stall the others
// too. As constinit, it needs no run-time initialiser and can be taken by code that runs during
// static initialisation.
constinit CCriticalSection s_archiveLock;

constexpr unsigned FILE_ARCHIVE_PATH_CHARS = 260;

CArchiveFileSystem* Fs(void* user) { return static_cast<CArchiveFileSystem*>(user); }

// The request carries no stream, so m_activeFile has to name the reading stream before the store
// is asked to read. The stream itself is passed as the notify object and gets the completion
// directly, not through the file system.
void HookScheduledRead(void* user, void* buffer, uint64_t offset, uint32_t length) {
    CArchiveFileSystem* fs = Fs(user);
    CStreamedFile* file = fs->m_activeFile;
    ASSERTMSG(file, "Unexpected async read request from the archive service.");
    ASSERT(file->m_op == File::OP_READY);
    file->m_op = File::OP_READING;
    fs->m_file->ReadAsync(offset, length, buffer, file, &file->m_ioId);
}

void HookDirectRead(void* user, void* buffer, uint64_t offset, uint32_t length) {
    Fs(user)->m_file->Read(offset, length, buffer);
}

// Grows the known size when a write is issued, not when it completes, and never shrinks it. With
// m_fileSize 1000, a write of 200 bytes at 900 makes it 1100, while one at 100 leaves it alone.
// The sum is taken in 64 bits because offset is.
void NoteEnd(CArchiveFileSystem* fs, uint64_t offset, uint32_t length) {
    if (offset + length > fs->m_fileSize)
        fs->m_fileSize = offset + length;
}

void HookWrite(void* user, const void* data, uint64_t offset, uint32_t length) {
    CArchiveFileSystem* fs = Fs(user);
    NoteEnd(fs, offset, length);
    CStreamedFile* file = fs->m_activeFile;
    // The buffer's address decides, not the active stream alone: the store can write its own
    // structures while a stream is active, and those must take the copying path below.
    if (file && data == file->m_writeBuffer) {
        // A stream's content goes out from its own buffer, without a copy.
        file->m_op = File::OP_WRITING;
        // Must come before WriteAsync. Reset afterwards, the event could lose the signal of a
        // write that had already completed, and a waiter would miss it.
        file->ResetDone();
        fs->m_file->WriteAsync(offset, length, data, file, &file->m_ioId);
        return;
    }
    // Header tail, directory and table: a copy that the completion frees.
    void* copy = MemAlloc(1, length, 0, false, __FILE__, __LINE__, MemCategoryGetArchive());
    memcpy(copy, data, length);
    // Taken before the write is issued, since the completion may run at once on another thread and
    // drop the reference. The notify object here is the file system, whose OnWriteComplete frees
    // the copy.
    fs->AddIoRef();
    fs->m_file->WriteAsync(offset, length, copy, fs, nullptr);
}

void HookDirectWrite(void* user, const void* data, uint64_t offset, uint32_t length) {
    NoteEnd(Fs(user), offset, length);
    Fs(user)->m_file->Write(offset, length, data);
}

// Two counts go up. m_ioCount covers just the store's flushes and barriers and is what Flush and
// IsIdle look at; the I/O reference also covers copied writes and keeps the object from being
// destroyed. StoreIoComplete takes both back.
void HookFlush(void* user) {
    CArchiveFileSystem* fs = Fs(user);
    ++fs->m_ioCount;
    fs->AddIoRef();
    fs->m_file->Flush(fs, nullptr);
}

void HookBarrier(void* user) {
    CArchiveFileSystem* fs = Fs(user);
    ++fs->m_ioCount;
    fs->AddIoRef();
    fs->m_file->Sequence(fs, nullptr);
}

void HookProgress(void* user, uint32_t numerator, uint32_t denominator) {
    if (Fs(user)->m_progress)
        Fs(user)->m_progress(numerator, denominator);
}

// Holds the archive lock for a scope.
using CArchiveLockScope = CCriticalSectionScope;

}  // namespace

CCriticalSection& FileArchiveLock() { return s_archiveLock; }

// Takes over the platform file, which the destructor closes. m_store stays null until OpenStore.
CArchiveFileSystem::CArchiveFileSystem(IFileAsync* file, uint64_t fileSize, unsigned flags,
                                       FileArchiveProgressProc progress)
    : m_file(file), m_fileSize(fileSize), m_flags(flags), m_progress(progress) {
    m_scheduler = MemNew<CReadScheduler>(MemCategoryGetFileService());
}

// The order matters: decode jobs are given back first, then the scheduler goes, which must have no
// queued or active request left. The store is closed while m_file is still open, because its hooks
// reach the disk through m_file.
CArchiveFileSystem::~CArchiveFileSystem() {
    ReclaimDecodeJobs(true);
    if (m_ownsScheduler) {
        ASSERTMSG(m_scheduler->m_queue.Head() == nullptr, "m_queue.Head() == NULL");
        ASSERTMSG(m_scheduler->m_activeRequest == nullptr, "m_activeRequest == NULL");
        MemDelete(m_scheduler);
    }
    // FileArchiveOpen also releases a file system whose OpenStore failed, so there may be no store
    // to close.
    if (m_store)
        ArchiveClose(m_store, nullptr);
    ASSERT(m_streams.Count() == 0);
    m_file->Close();
}

// Whoever drops the last reference waits here for the I/O references to drain and then deletes the
// object. It must not be called with the archive lock held by an outer scope, as completions need
// that lock to finish.
void CArchiveFileSystem::Release() {
    if (!m_refCount.Release())
        return;
    {
        CArchiveLockScope lock(s_archiveLock);
        while (m_ioRefs.load(std::memory_order_acquire)) {
            // Reset while the lock is still held: ReleaseIoRef sets the event under the same lock,
            // so no signal can fall between the count check and the reset. The timeout merely
            // bounds one round, and the loop checks the count again.
            m_ioDrained.Reset();
            CCriticalSectionUnscope unlocked(s_archiveLock);
            m_ioDrained.WaitTimeout(1000, false);
        }
    }
    MemDelete(this);
}

void CArchiveFileSystem::ReleaseIoRef() {
    // Under the lock, so that the destroying thread, which takes it after
    // seeing no reference left, finds this thread done with the object.
    CArchiveLockScope lock(s_archiveLock);
    // fetch_sub returns the value before the subtraction, so 1 means that this was the last
    // reference.
    if (m_ioRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_ioDrained.Set();
}

// A read-only store gets null write, flush and barrier hooks, so HookWrite and its kin run for
// writable archives alone.
ArchiveIoHooks CArchiveFileSystem::Hooks(bool writable) {
    ArchiveIoHooks hooks{HookScheduledRead, HookDirectRead, nullptr, nullptr, nullptr, nullptr};
    if (writable) {
        hooks.write = HookWrite;
        hooks.directWrite = HookDirectWrite;
        hooks.flushRequest = HookFlush;
        hooks.barrierRequest = HookBarrier;
    }
    return hooks;
}

bool CArchiveFileSystem::OpenStore(uint32_t programId, unsigned byteOrderSelector, bool* corrupt) {
    // Completions of a commit made while opening wait for the lock, and so
    // for the store.
    CArchiveLockScope lock(s_archiveLock);
    return ArchiveOpen(programId, m_flags & FILE_OPEN_FLAG_WRITE, m_fileSize, Hooks(m_flags & FILE_OPEN_FLAG_WRITE),
                       HookProgress, this, byteOrderSelector, &m_store, corrupt);
}

// Receives the copies made by HookWrite; stream buffers complete on their own CStreamedFile. The
// const_cast is sound because the memory came from MemAlloc there.
void CArchiveFileSystem::OnWriteComplete(IFileAsync*, uint32_t, uint64_t, uint64_t, const void* buffer) {
    MemFree(const_cast<void*>(buffer), __FILE__, __LINE__);
    ReleaseIoRef();
}

void CArchiveFileSystem::StoreIoComplete(unsigned kind) {
    CArchiveLockScope lock(s_archiveLock);
    // The store may issue its next flush or barrier from in here, through the hooks. Then
    // m_ioCount goes from 1 to 2 and back to 1 below, so one signal of m_ioIdle does not mean that
    // the commit is over.
    ArchiveIoComplete(m_store, kind);
    ASSERT(m_ioCount);
    --m_ioCount;
    m_ioIdle.Set();
    // Takes the archive lock a second time on this thread, so the lock must stay recursive. The
    // outer scope still holds it, which keeps a destroying thread out until this method has
    // finished with the object.
    ReleaseIoRef();
}

void CArchiveFileSystem::OnFlushComplete(IFileAsync*, uint32_t, uint64_t) { StoreIoComplete(ARCHIVE_IO_FLUSH); }

void CArchiveFileSystem::OnSequence(IFileAsync*, uint32_t) { StoreIoComplete(ARCHIVE_IO_BARRIER); }

// Returns a borrowed pointer without adding a reference. It can go stale once the archive lock is
// released, so hold a TRef across a wait.
CStreamedFile* CArchiveFileSystem::Find(uint32_t fileId, unsigned stream) {
    CStreamedFile** found = m_streams.Get(Key(fileId, stream));
    return found ? *found : nullptr;
}

// Drops the map's own reference, and just when the entry was really there, so a repeated call does
// not release twice. The file may be gone afterwards.
void CArchiveFileSystem::Forget(CStreamedFile* file) {
    if (m_streams.Remove(Key(file->m_fileId, file->m_stream)))
        file->Release();
}

// Zero for mftIndex or fileId means not to match by it. Returns after a single wait because the
// lock was free meanwhile and m_streams may have changed, which makes the iteration unusable.
bool CArchiveFileSystem::WaitForStream(uint32_t mftIndex, uint32_t fileId, bool readers, bool writers) {
    if (!readers && !m_writingStreams)
        return false;
    for (auto& entry : m_streams) {
        CStreamedFile* file = entry.value;
        const bool affected = (mftIndex && file->m_mftIndex == mftIndex) || (fileId && file->m_fileId == fileId);
        if (affected && ((readers && file->IsReading()) || (writers && file->IsWriting()))) {
            // The temporary reference lasts until WaitDone returns, keeping the stream alive if
            // another thread forgets it while the lock is released.
            TRef<CStreamedFile>(file)->WaitDone(true);
            return true;
        }
    }
    return false;
}

void CArchiveFileSystem::WaitForStreams(uint32_t mftIndex, uint32_t fileId, bool readers, bool writers) {
    // Every wait releases the lock: look again from the start each time.
    while (WaitForStream(mftIndex, fileId, readers, writers)) {
    }
}

void CArchiveFileSystem::SetAutoCommit(bool autoCommit) {
    CArchiveLockScope lock(s_archiveLock);
    ArchiveSetAutoCommit(m_store, autoCommit);
}

bool CArchiveFileSystem::GetAutoCommit() {
    CArchiveLockScope lock(s_archiveLock);
    return ArchiveGetAutoCommit(m_store);
}

// On an archive opened without the write flag this does nothing, as does CommitWhenDue.
void CArchiveFileSystem::SetCommitLimits(const ArchiveCommitLimits* limits) {
    CArchiveLockScope lock(s_archiveLock);
    if (m_flags & FILE_OPEN_FLAG_WRITE)
        ArchiveSetCommitLimits(m_store, limits);
}

void CArchiveFileSystem::CommitWhenDue() {
    CArchiveLockScope lock(s_archiveLock);
    if (m_flags & FILE_OPEN_FLAG_WRITE)
        ArchiveCommitWhenDue(m_store);
}

void CArchiveFileSystem::Flush() {
    {
        CArchiveLockScope lock(s_archiveLock);
        for (;;) {
            // Commits what has gathered. A commit already in flight holds
            // only the changes made before it, and the limits may keep the
            // rest back once it ends: the next round commits them.
            if (m_flags & FILE_OPEN_FLAG_WRITE)
                ArchiveSetAutoCommit(m_store, ArchiveGetAutoCommit(m_store));
            // Leaves when a commit attempt put nothing in flight. With changes held back behind a
            // running commit, round one waits for that commit, round two commits the rest and
            // waits, and round three finds m_ioCount at 0.
            if (!m_ioCount)
                break;
            // The commit goes on in completions: wait until no flush or
            // barrier of the store is in flight.
            while (m_ioCount) {
                // As in Release, reset under the lock that StoreIoComplete holds when it signals,
                // so a completion cannot slip in unnoticed.
                m_ioIdle.Reset();
                CCriticalSectionUnscope unlocked(s_archiveLock);
                m_ioIdle.WaitTimeout(1000, false);
            }
        }
    }
    // Runs after the lock is released, since completions may need it. This also covers plain data
    // writes, which m_ioCount does not count.
    m_file->WaitAll();
}

void CArchiveFileSystem::EnumerateFiles(TArray<ArchiveFileRecord>* records) {
    CArchiveLockScope lock(s_archiveLock);
    ArchiveEnumerateFiles(m_store, records);
}

bool CArchiveFileSystem::LinkFileId(uint32_t newId, uint32_t existingId) {
    CArchiveLockScope lock(s_archiveLock);
    // Waits for users of newId, whose meaning is about to change; existingId is not waited for.
    // The lock stays held from the last check to the link, so no new reader or writer can get in
    // between.
    WaitForStreams(0, newId, true, true);
    return ArchiveLinkFileId(m_store, newId, existingId);
}

bool CArchiveFileSystem::DeleteFile(uint32_t fileId) {
    CArchiveLockScope lock(s_archiveLock);
    WaitForStreams(0, fileId, true, true);
    return ArchiveDeleteFile(m_store, fileId);
}

bool CArchiveFileSystem::GetFileIdRange(uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    CArchiveLockScope lock(s_archiveLock);
    return ArchiveGetFileIdRange(m_store, fileId, lowest, highest);
}

bool CArchiveFileSystem::FindFile(uint32_t fileId, unsigned stream) {
    CArchiveLockScope lock(s_archiveLock);
    return ArchiveFindFile(m_store, fileId, stream, nullptr);
}

// Without header records the size is the stored content. With them it is the recorded uncompressed
// size, or, if that is 0, the content less the records: content 100 and extra 8 give 92, but a
// recorded 300 gives 300. On failure *size stays 0.
bool CArchiveFileSystem::GetFileSize(uint32_t fileId, unsigned stream, uint32_t* size) {
    CArchiveLockScope lock(s_archiveLock);
    uint32_t index, extra, stored;
    uint64_t offset;
    *size = 0;
    if (ArchiveFindFile(m_store, fileId, stream, &index))
        WaitForStreams(index, 0, false, true);  // its bytes may still be on their way
    // Looked up afresh, because the wait may have released the lock and the stream may since have
    // been replaced or deleted.
    if (!ArchiveGetFileInfo(m_store, fileId, stream, &index, &extra, &stored, &offset))
        return false;
    const uint32_t content = FileStoredContentSize(stored);
    if (!extra) {
        *size = content;
        return true;
    }
    // The header records lie in the first block, before its checksum word.
    if (extra > content || extra > FILE_STORED_PIECE)
        return false;
    // The test above keeps extra within this buffer. The direct read does not check the block's
    // checksum here, so the parsed size is tested for plausibility before use.
    uint8_t header[FILE_STORED_PIECE];
    ArchiveReadFileDirect(m_store, index, 0, header, extra);
    uint32_t uncompressed;
    if (!FileParseHeaderRecords(header, extra, &uncompressed))
        return false;
    // Callers size one block by it: a damaged header must not ask for more
    // than a block can be.
    if (!DATA_CHECK_OK(uncompressed < MAX_ALLOC, "archive file %08x: uncompressed size %u", fileId, uncompressed) ||
        !DATA_CHECK_OK(uncompressed <= CmpMaxContentBytes(content - extra),
                       "archive file %08x: %u compressed bytes cannot hold %u", fileId, content - extra, uncompressed))
        return false;
    *size = uncompressed ? uncompressed : content - extra;
    return true;
}

bool CArchiveFileSystem::ReadStoredBytes(uint32_t fileId, unsigned stream, TArray<uint8_t>* bytes) {
    CArchiveLockScope lock(s_archiveLock);
    uint32_t index, extra, stored;
    uint64_t offset;
    if (ArchiveFindFile(m_store, fileId, stream, &index))
        WaitForStreams(index, 0, false, true);
    if (!ArchiveGetFileInfo(m_store, fileId, stream, &index, &extra, &stored, &offset))
        return false;
    // Delivers the stored form as it is, checksum words included. An empty stream succeeds with an
    // empty array and no read; a missing one leaves the array untouched.
    bytes->SetCount(stored);
    if (stored)
        ArchiveReadFileDirect(m_store, index, 0, bytes->Data(), stored);
    return true;
}

// The read flag takes precedence when both are given. With the write flag alone the result is true
// without a look at the store, so a stream that does not exist yet can be opened for writing. The
// detailed error of OpenForRead is dropped.
bool CArchiveFileSystem::Open(uint32_t fileId, unsigned stream, unsigned flags, bool* opened) {
    unsigned error = 0;
    bool result = true;
    if (flags & FILE_OPEN_FLAG_READ)
        result = OpenForRead(fileId, stream, 0, 0, nullptr, nullptr, nullptr, false, &error);
    else if (!(flags & FILE_OPEN_FLAG_WRITE))
        result = FindFile(fileId, stream);
    if (opened)
        *opened = result;
    return result;
}

bool CArchiveFileSystem::IsIdle() {
    CArchiveLockScope lock(s_archiveLock);
    return !m_streams.Count() && !m_ioCount && ArchiveIsIdle(m_store) &&
           !m_openReadHandles.load(std::memory_order_relaxed);
}

// Includes writes still in flight, since NoteEnd raises the size as they are issued.
uint64_t CArchiveFileSystem::GetArchiveFileSize() {
    CArchiveLockScope lock(s_archiveLock);
    return m_fileSize;
}

IFileSystem* FileArchiveOpen(const char16_t* path, uint32_t programId, unsigned flags, uint32_t chunkSize,
                             uint32_t chunkCount, unsigned* error, FileArchiveProgressProc progress, bool* corrupt,
                             unsigned byteOrderSelector) {
    ASSERTMSG(!ExtractArchiveFileId(path, nullptr), "!ExtractArchiveFileId(path, NULL)");
    unsigned ignored;
    bool ignoredCorrupt;
    error = error ? error : &ignored;
    corrupt = corrupt ? corrupt : &ignoredCorrupt;
    *error = FILE_OPEN_ERROR_NONE;
    *corrupt = false;
    char16_t fullPath[FILE_ARCHIVE_PATH_CHARS];
    if (!EnvGetFullPath(path, FILE_ARCHIVE_PATH_CHARS, fullPath)) {
        *error = FILE_OPEN_ERROR_NO_STREAM;
        return nullptr;
    }
    uint64_t size = 0;
    IFileAsync* file;
    // The chunked open is given no access flags, though the file system still keeps those of the
    // caller. In the plain case a writable open creates a missing file, while a read-only open
    // fails on it.
    if (chunkSize)
        file = FileOpenAsyncChunked(fullPath, chunkSize, chunkCount, error, &size);
    else
        file = FileOpenAsync(fullPath, flags & (FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE),
                             (flags & FILE_OPEN_FLAG_WRITE) ? FILE_OPEN_MODE_OPEN_ALWAYS : FILE_OPEN_MODE_OPEN_EXISTING,
                             error, &size);
    if (!file)
        return nullptr;

    // From here the file system owns the file, so the failure path below must not close it
    // separately.
    auto* fs = MemNew<CArchiveFileSystem>(MemCategoryGetFileService(), file, size,
                                          flags & (FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE), progress);
    if (!fs->OpenStore(programId, byteOrderSelector, corrupt)) {
        *error = FILE_OPEN_ERROR_NOT_ARCHIVE;
        // Drops the initial reference, which waits for any I/O begun during the open, then deletes
        // the object and closes the file.
        fs->Release();
        return nullptr;
    }
    // The caller receives the one initial reference and gives it back with Release.
    return fs;
}
