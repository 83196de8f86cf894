#pragma once
// The file layer: the one door through which data files are opened. A path
// that encodes an archive file id is served by an archive file system (the
// default archive unless one is named) or by the custom opener; any other
// path by the custom opener when one is installed, else by the platform's
// file layer. Whatever serves it, the caller gets a CFileHandle: lock the
// whole content, unlock, write, poll, release.

#include <cstdint>

#include "Services/File3/FileArchive.h"
#include "Services/File3/FileId.h"
#include "Services/File3/FileStored.h"

// A file of the platform's file layer, or of the custom opener: its whole
// content, loaded in the background after the open.
class IFilePlatform {
public:
    virtual void Release() = 0;
    // Waits for the load; the content and its size, or null.
    virtual const void* Lock(uint32_t* size) = 0;
    virtual void Unlock(const void* data) = 0;
    // Replaces the whole content.
    virtual void Write(uint32_t size, const void* data) = 0;
    // Whether the load has finished.
    virtual bool IsLoaded() = 0;

protected:
    ~IFilePlatform() = default;
};

// The opener that the asset layer installs at start-up.
class ICustomOpener {
public:
    virtual bool Exists(const char16_t* path) = 0;
    virtual bool Exists(uint32_t fileId, unsigned stream) = 0;
    virtual IFilePlatform* Open(const char16_t* path, unsigned flags, FileDataCallback callback,
                                FileCompletionProc completion, void* user, unsigned* error) = 0;
    virtual IFilePlatform* Open(uint32_t fileId, unsigned stream, unsigned flags, FileDataCallback callback,
                                FileCompletionProc completion, void* user, unsigned* error) = 0;
    virtual bool Delete(const char16_t* path) = 0;
    virtual bool Delete(uint32_t fileId) = 0;

protected:
    ~ICustomOpener() = default;
};

class CFileHandle;

// Handles carry one reference from their open.
CFileHandle* FileOpenHandle(const char16_t* path, unsigned flags, unsigned* error);
CFileHandle* FileOpenHandleEx(const char16_t* path, unsigned flags, FileDataCallback callback,
                              FileCompletionProc completion, void* user, unsigned* error);
// archive null: the custom opener (unless the id is excluded), else the
// default archive. A range (content offset and length) only for reading.
CFileHandle* FileOpenArchiveFileEx(IFileSystem* archive, uint32_t fileId, unsigned stream, uint32_t rangeOffset,
                                   uint32_t rangeLength, unsigned flags, FileDataCallback callback,
                                   FileCompletionProc completion, void* user, unsigned* error);
CFileHandle* FileOpenArchiveId(uint32_t fileId, unsigned flags, unsigned* error);
CFileHandle* FileOpenArchiveFile(IFileSystem* archive, uint32_t fileId, unsigned stream, unsigned flags,
                                 unsigned* error);

void FileHandleAddRef(CFileHandle* handle);
void FileHandleRelease(CFileHandle* handle);

// The whole content and its size, or null with size 0 when the file was
// corrupt, failed, or its verification callback refused it. A non-null
// result needs FileUnlock.
const void* FileLock(CFileHandle* handle, uint32_t* size);
void FileUnlock(CFileHandle* handle, const void* data);
// Replaces the content; for archive handles flags are FILE_WRITE_* (FileStored.h).
void FileWrite(CFileHandle* handle, const void* data, uint32_t size, uint32_t flags);
// Whether the read has finished; with noWait, false when the archive lock is busy.
bool FileIsReadDone(CFileHandle* handle, bool noWait, unsigned* status);

bool FileExistsEx(const char16_t* path);
// An encoded name deletes the whole file id, whatever its stream.
bool FileDeleteEx(const char16_t* path);
bool FileExistsArchiveId(IFileSystem* archive, uint32_t fileId, unsigned stream);
bool FileDeleteArchiveId(IFileSystem* archive, uint32_t fileId);
bool FileGetArchiveIdRange(IFileSystem* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest);

// The owner's answer to a damaged file.
using FileCorruptionProc = unsigned (*)(uint32_t fileId, unsigned recoverable);
void FileSetCorruptionCallback(FileCorruptionProc callback);
// Calls the corruption callback and returns its result; with recoverable 0
// it then ends the process ("A file is corrupted.").
unsigned FileReportCorruption(uint32_t fileId, unsigned recoverable);

// The default archive holds a reference while it is set.
void FileSetDefaultArchive(IFileSystem* archive);
// A new reference, or null.
IFileSystem* FileGetDefaultArchive();
void FileSetWritesDisallowed(bool disallowed);
bool FileWritesDisallowed();
// Installed once, at start-up.
void FileSetCustomOpener(ICustomOpener* opener);
// Ids that the custom opener must not serve; excluding id 0 keeps paths
// that encode no id with the platform's file layer.
void FileExcludeCustomOpenerIds(unsigned count, const uint32_t* ids);

// Builds the handle pool and the layer's state; its teardown drops them.
void FileStartup();
