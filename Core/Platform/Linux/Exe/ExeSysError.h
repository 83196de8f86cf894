#pragma once
// The one map from the system's errno values to what the platform's callers
// see: file errors (FileError of FileAsync.h) and the disk-error classes of
// the asynchronous file rule.

#include <cerrno>

// A FileError for an errno from opening a file. An errno the map does not
// know is logged and gives FILE_ERROR_PATH.
unsigned ExeSysErrorToFileError(int error);

enum ExeDiskErrorClass : unsigned {
    EXE_DISK_ERROR_FULL = 0,      // as DISK_ERROR_FULL
    EXE_DISK_ERROR_HARDWARE = 1,  // as DISK_ERROR_HARDWARE
    EXE_DISK_ERROR_OTHER = 2,     // as DISK_ERROR_OTHER
    EXE_DISK_ERROR_RETRY = 3,     // a shortage of system resources: try again
};
unsigned ExeSysErrorClassifyDisk(int error);

// A transfer that stopped short (the end of the file): no errno says so.
constexpr int EXE_SYS_ERROR_SHORT_TRANSFER = ENODATA;
