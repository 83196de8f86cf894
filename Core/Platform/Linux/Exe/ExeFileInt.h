#pragma once
// The asynchronous-file module's pieces shared with the chunked store and the
// tests.

#include <cstdint>

// The disk-error rule for an errno met while reading (write false) or
// writing the file at path: returns when the transfer is to be tried again
// (a shortage of system resources inside the retry budget), otherwise calls
// the disk-error handler and ends the process.
void FileAsyncDiskError(const char16_t* path, int error, bool write);

// Retry budget of the rule: one window for the whole process.
constexpr uint32_t FILE_RETRY_WINDOW_MS = 10000;
constexpr unsigned FILE_RETRIES_PER_WINDOW = 30;

// Tests stand between a transfer and the system: the hook is asked before
// each system transfer and answers an errno to fail it with, or 0.
using FileAsyncTransferHook = int (*)(bool write, uint64_t offset, uint32_t length);
void FileAsyncSetTransferHook(FileAsyncTransferHook hook);

// FileOpenAsync that also tells the errno behind a failure (0 on success).
class IFileAsync;
IFileAsync* FileOpenAsyncSystem(const char16_t* path, unsigned flags, unsigned mode, unsigned* outError,
                                uint64_t* outSize, int* outErrno);

// Files now open.
unsigned FileAsyncGetOpenCount();
