// File handles and the layer's shared state: the default archive, the
// writes-disallowed switch, the corruption callback and the custom opener.

#include <atomic>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Set.h"
#include "Core/Collections/SpareList.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/File3/File.h"
#include "Services/File3/FilePlatform.h"

// A reference-counted handle over one of two backings: m_platform for a file from the platform
// layer or the custom opener, m_archive for a stream of an archive. The creating functions set
// exactly one of them, and the rest branch on which it is.
class CFileHandle {
public:
    CRefCount m_refCount{1};
    IFilePlatform* m_platform = nullptr;
    // The handle owns one reference to it, given back in FileHandleRelease after the stream has
    // been closed.
    IFileSystem* m_archive = nullptr;
    uint32_t m_fileId = 0;
    uint8_t m_stream = 0;
    unsigned m_flags = 0;
    uint32_t m_writeState = 0;  // 1 after the first archive write: the stream stays open for the handle
    bool m_readOpened = false;  // holds an opening of the archive stream for reading
    // Set only for files opened through FilePlatformOpen. An archive or the custom opener receives
    // the callback at opening instead; keeping it here too would make FileHandleRelease report an
    // abort for them as well.
    FileDataCallback m_callback = nullptr;
    void* m_user = nullptr;
    uint32_t m_lockCount = 0;

    ~CFileHandle() { ASSERTMSG(!m_refCount.Count(), "!m_refCount"); }
};

namespace {

constinit CCriticalSection s_handleLock;
constinit TSpareList<CFileHandle> s_handles{"FileHandle", 64};
constinit IFileSystem* s_defaultArchive = nullptr;
std::atomic<bool> s_writesDisallowed{false};
std::atomic<FileCorruptionProc> s_corruptionCallback{nullptr};
constinit ICustomOpener* s_customOpener = nullptr;
constinit TSetBasic<uint32_t>* s_excludedIds = nullptr;

CFileHandle* NewHandle() {
    CCriticalSectionScope lock(s_handleLock);
    return s_handles.New();
}

void DeleteHandle(CFileHandle* handle) {
    CCriticalSectionScope lock(s_handleLock);
    s_handles.Delete(handle);
}

CFileHandle* WrapPlatform(IFilePlatform* file, unsigned flags, FileDataCallback callback, void* user) {
    if (!file)
        return nullptr;
    CFileHandle* handle = NewHandle();
    handle->m_platform = file;
    handle->m_flags = flags;
    handle->m_callback = callback;
    handle->m_user = user;
    return handle;
}

// The custom opener serves a file id when installed and the id is not
// excluded; it serves plain paths unless id 0 is excluded.
bool UsesCustomOpener(uint32_t fileId) {
    if (!s_customOpener)
        return false;
    return !s_excludedIds || !s_excludedIds->Lookup(fileId);
}

// A new reference to the named archive, or to the default one.
TRef<IFileSystem> ArchiveOrDefault(IFileSystem* archive) {
    // FileGetDefaultArchive has already added the reference, so it is adopted; counting it again
    // would keep the archive alive for good.
    if (!archive)
        return TRef<IFileSystem>::Adopt(FileGetDefaultArchive());
    return TRef<IFileSystem>(archive);
}

void FileTeardown() {
    FileSetDefaultArchive(nullptr);
    s_customOpener = nullptr;
    MemDelete(s_excludedIds);
    s_excludedIds = nullptr;
    s_handles.Destroy(true);
}

}  // namespace

void FileStartup() { StartupRegisterExit(FileTeardown); }

// The new archive is referenced before the old one is released, so setting the same archive again
// cannot destroy it. The old one is released outside the lock, because a last release may run the
// archive's teardown.
void FileSetDefaultArchive(IFileSystem* archive) {
    IFileSystem* old;
    {
        CCriticalSectionScope lock(FileArchiveLock());
        if (archive)
            archive->AddRef();
        old = s_defaultArchive;
        s_defaultArchive = archive;
    }
    if (old)
        old->Release();
}

// Returns null or a reference the caller must release. Adding it under the lock keeps a concurrent
// FileSetDefaultArchive from dropping the last reference between the read and the AddRef.
IFileSystem* FileGetDefaultArchive() {
    CCriticalSectionScope lock(FileArchiveLock());
    if (s_defaultArchive)
        s_defaultArchive->AddRef();
    return s_defaultArchive;
}

void FileSetWritesDisallowed(bool disallowed) { s_writesDisallowed.store(disallowed, std::memory_order_seq_cst); }
bool FileWritesDisallowed() { return s_writesDisallowed.load(std::memory_order_seq_cst); }

void FileSetCorruptionCallback(FileCorruptionProc callback) {
    s_corruptionCallback.store(callback, std::memory_order_seq_cst);
}

void FileCallCorruptionCallback(uint32_t fileId, unsigned recoverable) {
    // Loaded once into a local, so a callback cleared by another thread after the test cannot turn
    // this into a call through null.
    if (FileCorruptionProc callback = s_corruptionCallback.load(std::memory_order_seq_cst))
        callback(fileId, recoverable);
}

// Returns the callback's answer, or 0 when none is installed. Unrecoverable corruption also raises
// an assertion failure, after the callback has been told.
unsigned FileReportCorruption(uint32_t fileId, unsigned recoverable) {
    FileCorruptionProc callback = s_corruptionCallback.load(std::memory_order_seq_cst);
    const unsigned result = callback ? callback(fileId, recoverable) : 0;
    if (!recoverable)
        ErrorAssertFailedFormat(__FILE__, __LINE__, "A file is corrupted.");
    return result;
}

void FileSetCustomOpener(ICustomOpener* opener) {
    // The slot must be empty, so one opener cannot replace another; FileTeardown clears it
    // directly.
    ASSERTMSG(!s_customOpener, "!s_customOpener");
    s_customOpener = opener;
}

// Ids accumulate over calls; the first call creates the set.
void FileExcludeCustomOpenerIds(unsigned count, const uint32_t* ids) {
    if (!s_excludedIds)
        s_excludedIds = MemNew<TSetBasic<uint32_t>>(MemCategoryGetSet());
    for (unsigned i = 0; i < count; ++i)
        s_excludedIds->Add(ids[i]);
}

CFileHandle* FileOpenHandle(const char16_t* path, unsigned flags, unsigned* error) {
    return FileOpenHandleEx(path, flags, nullptr, nullptr, nullptr, error);
}

CFileHandle* FileOpenHandleEx(const char16_t* path, unsigned flags, FileDataCallback callback,
                              FileCompletionProc completion, void* user, unsigned* error) {
    unsigned ignored;
    error = error ? error : &ignored;
    *error = FILE_OPEN_ERROR_NONE;
    unsigned stream;
    if (const uint32_t fileId = FileConvertPathToId(path, &stream)) {
        // The null archive lets FileOpenArchiveFileEx repeat this test and choose the opener. The
        // call further down names the archive explicitly, which skips that test.
        if (UsesCustomOpener(fileId))
            return FileOpenArchiveFileEx(nullptr, fileId, stream, 0, 0, flags, callback, completion, user, error);
        // A file id named by data (a chunk's file reference) while no archive
        // is mounted, as in the map tools, is a file that cannot be found.
        const TRef<IFileSystem> archive = ArchiveOrDefault(nullptr);
        if (!archive) {
            *error = FILE_OPEN_ERROR_NOT_FOUND;
            return nullptr;
        }
        return FileOpenArchiveFileEx(archive.Get(), fileId, stream, 0, 0, flags, callback, completion, user, error);
    }
    if (UsesCustomOpener(FILE_ID_UNUSED))
        return WrapPlatform(s_customOpener->Open(path, flags, callback, completion, user, error), flags, nullptr,
                            nullptr);
    // The handle keeps the callback here: FileLock calls it with the data and FileHandleRelease
    // with the abort.
    return WrapPlatform(FilePlatformOpen(path, flags, error), flags, callback, user);
}

// Opens one stream of an archive, or of the custom opener when no archive is named. Write access
// alone does not require the stream to exist, since writing can create it.
CFileHandle* FileOpenArchiveFileEx(IFileSystem* archive, uint32_t fileId, unsigned stream, uint32_t rangeOffset,
                                   uint32_t rangeLength, unsigned flags, FileDataCallback callback,
                                   FileCompletionProc completion, void* user, unsigned* error) {
    unsigned ignored;
    error = error ? error : &ignored;
    *error = FILE_OPEN_ERROR_NONE;
    if (!archive && UsesCustomOpener(fileId))
        return WrapPlatform(s_customOpener->Open(fileId, stream, flags, callback, completion, user, error), flags,
                            nullptr, nullptr);
    TRef<IFileSystem> fs = ArchiveOrDefault(archive);
    ASSERT(fileId != FILE_ID_UNUSED);
    ASSERT(fs);
    if ((flags & FILE_OPEN_FLAG_WRITE) && FileWritesDisallowed()) {
        *error = FILE_OPEN_ERROR_WRITES_OFF;
        return nullptr;
    }
    // The archive must itself allow each access asked for: requesting write on one opened only for
    // reading leaves the write bit set after the mask and fails.
    ASSERT(!(flags & (FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE) & ~fs->GetFlags()));
    ASSERT(!(rangeOffset || rangeLength) || !(flags & (FILE_OPEN_FLAG_WRITE | FILE_OPEN_FLAG_SHARED_WRITE)));

    bool readOpened = false;
    if (flags & FILE_OPEN_FLAG_READ) {
        readOpened =
            fs->OpenForRead(fileId, stream, rangeOffset, rangeLength, callback, completion, user, false, error);
        // With both read and write asked for, a failed read opening is tolerated: the error is
        // cleared and the handle made with m_readOpened false, so the file can still be written.
        // On such a handle FileLock returns null and FileIsReadDone true.
        if (!readOpened && !(flags & FILE_OPEN_FLAG_WRITE))
            return nullptr;
        if (!readOpened)
            *error = FILE_OPEN_ERROR_NONE;
    } else if (!(flags & FILE_OPEN_FLAG_WRITE) && !fs->FindFile(fileId, stream)) {
        *error = FILE_OPEN_ERROR_NO_STREAM;
        return nullptr;
    }
    CFileHandle* handle = NewHandle();
    // The reference moves from the local to the handle; on the early returns above, the local
    // gives it back.
    handle->m_archive = fs.Detach();
    handle->m_fileId = fileId;
    handle->m_stream = static_cast<uint8_t>(stream);
    handle->m_flags = flags;
    handle->m_readOpened = readOpened;
    return handle;
}

CFileHandle* FileOpenArchiveId(uint32_t fileId, unsigned flags, unsigned* error) {
    return FileOpenArchiveFileEx(nullptr, fileId, 0, 0, 0, flags, nullptr, nullptr, nullptr, error);
}

CFileHandle* FileOpenArchiveFile(IFileSystem* archive, uint32_t fileId, unsigned stream, unsigned flags,
                                 unsigned* error) {
    ASSERT(archive);
    return FileOpenArchiveFileEx(archive, fileId, stream, 0, 0, flags, nullptr, nullptr, nullptr, error);
}

void FileHandleAddRef(CFileHandle* handle) {
    ASSERT(handle);
    handle->m_refCount.AddRef();
}

void FileHandleRelease(CFileHandle* handle) {
    ASSERT(handle);
    if (!handle->m_refCount.Release())
        return;
    // Every successful FileLock must have been undone before the last release.
    ASSERTMSG(!handle->m_lockCount, "!m_lockCount");
    if (handle->m_callback)
        handle->m_callback(nullptr, 0, 0, 0, FILE_DATA_ABORTED, handle->m_user);
    if (IFileSystem* fs = handle->m_archive) {
        if (handle->m_readOpened)
            fs->Close(handle->m_fileId, handle->m_stream);
        // The first write opened the stream on the handle's behalf, apart from the read opening,
        // so a handle that did both closes twice. Closing once would leave the stream's open count
        // above zero and the stream held by the file system.
        if (handle->m_writeState)
            fs->Close(handle->m_fileId, handle->m_stream);
        fs->Release();
    }
    if (handle->m_platform)
        handle->m_platform->Release();
    DeleteHandle(handle);
}

const void* FileLock(CFileHandle* handle, uint32_t* size) {
    ASSERT(handle);
    ASSERT(handle->m_flags & FILE_OPEN_FLAG_READ);
    *size = 0;
    const void* data;
    if (handle->m_archive) {
        if (!handle->m_readOpened)
            return nullptr;
        data = handle->m_archive->Lock(handle->m_fileId, handle->m_stream, size);
    } else {
        data = handle->m_platform->Lock(size);
        // A platform file arrives whole, so the callback sees it in one piece marked as both first
        // and last, at every lock and not just the first. A non-zero answer rejects the data: it
        // is unlocked and the caller gets null.
        if (data && handle->m_callback &&
            handle->m_callback(data, *size, 0, *size, FILE_DATA_FIRST | FILE_DATA_LAST, handle->m_user)) {
            handle->m_platform->Unlock(data);
            data = nullptr;
        }
        if (!data)
            *size = 0;
    }
    if (data)
        ++handle->m_lockCount;
    return data;
}

void FileUnlock(CFileHandle* handle, const void* data) {
    ASSERT(handle);
    ASSERT(handle->m_flags & FILE_OPEN_FLAG_READ);
    // Null is accepted, so a caller may pass on whatever FileLock returned; only successful locks
    // were counted.
    if (!data)
        return;
    ASSERT(handle->m_lockCount);
    --handle->m_lockCount;
    if (handle->m_archive)
        handle->m_archive->Unlock(handle->m_fileId, handle->m_stream, data);
    else
        handle->m_platform->Unlock(data);
}

// On an archive the handle's write state goes along: the first write sets it to 1 and opens the
// stream for the handle, later ones see the 1 and add no opening. A platform file takes neither
// the flags nor that state.
void FileWrite(CFileHandle* handle, const void* data, uint32_t size, uint32_t flags) {
    ASSERT(handle);
    ASSERT(handle->m_flags & FILE_OPEN_FLAG_WRITE);
    if (handle->m_archive)
        handle->m_archive->Write(handle->m_fileId, handle->m_stream, size, data, flags, &handle->m_writeState,
                                 nullptr);
    else
        handle->m_platform->Write(size, data);
}

// For a platform file noWait has no effect and the status stays FILE_READ_OK. An archive handle
// without a read opening counts as done, since it has no read to wait for.
bool FileIsReadDone(CFileHandle* handle, bool noWait, unsigned* status) {
    ASSERT(handle);
    ASSERT(handle->m_flags & FILE_OPEN_FLAG_READ);
    if (status)
        *status = FILE_READ_OK;
    if (handle->m_platform)
        return handle->m_platform->IsLoaded();
    if (!handle->m_readOpened)
        return true;
    return handle->m_archive->IsReadDone(handle->m_fileId, handle->m_stream, noWait, status);
}

bool FileExistsArchiveId(IFileSystem* archive, uint32_t fileId, unsigned stream) {
    if (UsesCustomOpener(fileId))
        return s_customOpener->Exists(fileId, stream);
    const TRef<IFileSystem> fs = ArchiveOrDefault(archive);
    return fs && fs->FindFile(fileId, stream);
}

bool FileDeleteArchiveId(IFileSystem* archive, uint32_t fileId) {
    // Tested before the custom opener, so the switch stops deletions through it too.
    if (FileWritesDisallowed())
        return false;
    if (UsesCustomOpener(fileId))
        return s_customOpener->Delete(fileId);
    const TRef<IFileSystem> fs = ArchiveOrDefault(archive);
    return fs && fs->DeleteFile(fileId);
}

bool FileGetArchiveIdRange(IFileSystem* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    const TRef<IFileSystem> fs = ArchiveOrDefault(archive);
    ASSERT(fs);
    return fs->GetFileIdRange(fileId, lowest, highest);
}

bool FileExistsEx(const char16_t* path) {
    unsigned stream;
    if (const uint32_t fileId = FileConvertPathToId(path, &stream))
        return FileExistsArchiveId(nullptr, fileId, stream);
    if (UsesCustomOpener(FILE_ID_UNUSED))
        return s_customOpener->Exists(path);
    return FileExists(path);
}

bool FileDeleteEx(const char16_t* path) {
    // The stream is not asked for: deletion takes the id alone, so a path naming stream 3 deletes
    // by the same id as one without a stream.
    if (const uint32_t fileId = FileConvertPathToId(path, nullptr))
        return FileDeleteArchiveId(nullptr, fileId);
    if (UsesCustomOpener(FILE_ID_UNUSED))
        return s_customOpener->Delete(path);
    return FileDelete(path);
}
