#pragma once
// The one classifier of the system's errno values, and the maps from its
// classes to what the platform's callers see: file errors (FileError of
// FileAsync.h), the disk-error classes of the asynchronous file rule, the
// folder-creation results (FileSystem.h) and the support library's file
// errors (CoreError.h).

#include <cerrno>

// What an errno means to the program, whatever call failed.
enum ExeSysErrorClass : unsigned {
    EXE_SYS_ERROR_NONE,            // 0: nothing failed
    EXE_SYS_ERROR_NOT_FOUND,       // no such file or folder
    EXE_SYS_ERROR_IS_FOLDER,       // a folder where a file is wanted
    EXE_SYS_ERROR_BAD_PATH,        // the path cannot name anything: a part is not a folder, too long, a loop
    EXE_SYS_ERROR_ACCESS,          // the caller may not do this
    EXE_SYS_ERROR_EXISTS,          // something of that name is already there
    EXE_SYS_ERROR_READ_ONLY,       // the file system takes no writes
    EXE_SYS_ERROR_SHARING,         // another open or a running program holds it
    EXE_SYS_ERROR_DISK_FULL,       // no space or quota left, or the file would grow too large
    EXE_SYS_ERROR_SHORTAGE,        // memory, buffers or a busy resource ran short: worth retrying
    EXE_SYS_ERROR_NO_DESCRIPTORS,  // the process's or the system's descriptor table is full
    EXE_SYS_ERROR_HARDWARE,        // the device failed or is not there
    EXE_SYS_ERROR_OTHER,
};
ExeSysErrorClass ExeSysErrorClassify(int error);

// A FileError for an errno from opening a file. An errno outside the classes
// that an open expects is logged and gives FILE_ERROR_PATH.
unsigned ExeSysErrorToFileError(int error);

enum ExeDiskErrorClass : unsigned {
    EXE_DISK_ERROR_FULL = 0,      // as DISK_ERROR_FULL
    EXE_DISK_ERROR_HARDWARE = 1,  // as DISK_ERROR_HARDWARE
    EXE_DISK_ERROR_OTHER = 2,     // as DISK_ERROR_OTHER
    EXE_DISK_ERROR_RETRY = 3,     // a shortage of system resources: try again
};
// The disk-error class of an errno from a read or write of an open file. A
// file system that turned read-only under an open file has failed.
unsigned ExeSysErrorClassifyDisk(int error);

// A FileCreateDirectoryResult for an errno from creating a folder, other
// than EEXIST (which needs a look at what exists).
int ExeSysErrorToCreateDirectory(int error);

// The support library's file error code for an errno from an open.
int ExeSysErrorToCoreOpen(int error);

// A transfer that stopped short (the end of the file): no errno says so.
constexpr int EXE_SYS_ERROR_SHORT_TRANSFER = ENODATA;
