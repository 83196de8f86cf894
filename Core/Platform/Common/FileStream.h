#pragma once
// Buffered file streams: the files the program writes itself, line by line (the
// product log) or block by block at chosen offsets (event recordings). Files
// are created private to the user (0600) and truncated when opened.

#include <cstddef>
#include <cstdint>

class CFileStream;

// Open failures, in the platform's file-error codes.
enum FileStreamError : unsigned {
    FILE_STREAM_ERROR_NONE = 0,
    FILE_STREAM_ERROR_OTHER = 1,
    FILE_STREAM_ERROR_NOT_FOUND = 2,
    FILE_STREAM_ERROR_BAD_PATH = 3,
    FILE_STREAM_ERROR_ACCESS_DENIED = 4,
    FILE_STREAM_ERROR_SHARING = 5,
};

// Creates or truncates the file; null, with the reason in *outError when
// given, when it cannot be opened.
CFileStream* FileStreamCreate(const char16_t* path, unsigned* outError = nullptr);
// Flushes and closes; a null stream does nothing.
void FileStreamClose(CFileStream* stream);

// Appends at the stream's position; false when not everything was written.
bool FileStreamWrite(CFileStream* stream, const void* data, size_t bytes);
// Writes at an absolute offset and leaves the position after the bytes.
bool FileStreamWriteAt(CFileStream* stream, uint64_t offset, const void* data, size_t bytes);
// Hands what is buffered to the system.
bool FileStreamFlush(CFileStream* stream);
