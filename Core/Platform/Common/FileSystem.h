#pragma once
// Synchronous file-system operations on full paths: existence, attributes,
// copy, move, delete, folders, free space and recursive enumeration.
//
// Paths may be relative (to the current folder) and may use '/' or '\'; a
// path that cannot be made absolute fails. Every operation answers failure
// by its result.

#include <cstdint>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Time.h"

// An entry that exists and is not a folder.
bool FileExists(const char16_t* path);
bool FileIsDirectory(const char16_t* path);
// An entry that exists and is a plain file (no folder, device, pipe or socket).
bool FileIsRegular(const char16_t* path);
// No one may write the entry (its permission bits); false when it is missing.
bool FileIsReadOnly(const char16_t* path);
// This process may write the entry (a folder: create files in it); false
// when it is missing, its permissions forbid it or its file system is
// read-only.
bool FileIsWritableByUs(const char16_t* path);
// 0 when the path cannot be queried.
uint64_t FileGetSize(const char16_t* path);
FileTime FileGetLastWriteTime(const char16_t* path);

// Opens a file to read with FdRead; the holder is empty when it cannot be
// opened. With FILE_OPEN_READ_PRIVATE only a regular file of this user that
// nobody else may read or write opens, and never through a symbolic link at
// the end of the path: the check a file that holds a secret needs.
constexpr unsigned FILE_OPEN_READ_PRIVATE = 1;
// With FILE_OPEN_READ_UNBUFFERED reads bypass the system's cache (O_DIRECT):
// each read must go into a buffer aligned to FILE_UNBUFFERED_ALIGNMENT, of a
// size the file system's block size divides. A file system without direct
// reads does not open the file.
constexpr unsigned FILE_OPEN_READ_UNBUFFERED = 2;
constexpr unsigned FILE_UNBUFFERED_ALIGNMENT = 4096;
CFd FileOpenForRead(const char16_t* path, unsigned flags = 0);
// Creates a file that only this user may read or write (0600), or empties
// one that exists (its mode kept), to write with FdWriteAll; the holder is
// empty when it cannot be opened.
CFd FileCreatePrivate(const char16_t* path);
// Opens a file to add to its end with FdWriteAll, creating it so that only
// this user may read or write it (0600). An existing file that others may
// read or write is made private; a symbolic link, or anything but a regular
// file of this user, does not open. outSize (may be null) gets its size.
CFd FileOpenPrivateForAppend(const char16_t* path, uint64_t* outSize);

// Files only.
bool FileDelete(const char16_t* path);
// Fails when the destination exists; across file systems a file is copied
// and the source deleted.
bool FileMove(const char16_t* src, const char16_t* dst);
// An existing destination is overwritten.
bool FileCopy(const char16_t* src, const char16_t* dst);
// Called with the bytes copied since the previous call; false cancels the
// copy, which removes the partial destination.
using FileCopyProgress = bool (*)(uint64_t bytesSinceLastCall, void* param);
bool FileCopyWithProgress(const char16_t* src, const char16_t* dst, FileCopyProgress callback, void* param);

// Results of the folder creations.
enum FileCreateDirectoryResult {
    FILE_CREATE_DIR_OK = 0,              // done, or it existed and that was allowed
    FILE_CREATE_DIR_FAILED = 1,
    FILE_CREATE_DIR_ACCESS_DENIED = 2,
    FILE_CREATE_DIR_FILE_EXISTS = 3,     // a file of that name exists
    FILE_CREATE_DIR_ALREADY_EXISTS = 4,  // the folder exists and the caller asked to be told
};
int FileCreateDirectory(const char16_t* path, bool reportExisting);
// Every missing folder along the path.
int FileCreateDirectoryTree(const char16_t* path, bool reportExisting);
// Every missing folder along the path made so that only this user may use
// it (0700), and the last one made private when it existed already.
int FileCreatePrivateDirectoryTree(const char16_t* path);

// An empty folder that is not a symbolic link.
bool FileRemoveDirectory(const char16_t* path);
// Everything below the folder, then the folder. Symbolic links are removed,
// never followed.
bool FileRemoveDirectoryTree(const char16_t* path);

// The bytes the caller may still write to the folder's file system; false
// (and 0) on failure.
bool FileGetFreeSpace(const char16_t* folder, uint64_t* freeSpace);

// Kind flags of an enumerated entry.
enum FileKind : unsigned {
    FILE_KIND_FILE = 1,
    FILE_KIND_FOLDER = 2,
    FILE_KIND_HIDDEN = 4,  // the name starts with '.'
    FILE_KIND_SYSTEM = 8,  // a device, pipe or socket
};

// What FileFindFiles reports for every match.
class IFileFindNotify {
public:
    virtual void FileFound(unsigned kindFlags, uint32_t sizeLow, uint32_t sizeHigh, uint32_t lastWriteLow,
                           uint32_t lastWriteHigh, const char16_t* fullPath) = 0;

protected:
    ~IFileFindNotify() = default;
};

// Enumeration flags.
enum FileFindFlags : unsigned {
    FILE_FIND_FILES = 1,
    FILE_FIND_FOLDERS = 2,
    FILE_FIND_HIDDEN = 4,
    FILE_FIND_SYSTEM = 8,
    FILE_FIND_RECURSE = 0x10,
};

// Reports the entries of fileSpec's folder whose names match its last part
// ('*' and '?', ASCII case ignored; "*.*" matches every name). Recurses
// with flag 0x10 or when fileSpec holds "**", never into a symbolic link.
void FileFindFiles(const char16_t* fileSpec, unsigned flags, IFileFindNotify* notify);
