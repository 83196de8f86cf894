#pragma once
// Buffered file streams: text files the program writes line by line (the
// product log). Files are created private to the user (0600) and truncated
// when opened.

#include <cstddef>

class CFileStream;

// Creates or truncates the file; null when it cannot be opened.
CFileStream* FileStreamCreate(const char16_t* path);
// Flushes and closes; a null stream does nothing.
void FileStreamClose(CFileStream* stream);

// Appends; false when not everything was written.
bool FileStreamWrite(CFileStream* stream, const void* data, size_t bytes);
// Hands what is buffered to the system.
bool FileStreamFlush(CFileStream* stream);
