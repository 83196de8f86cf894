#pragma once
// The support library's streams: a file stream over a descriptor, a writer
// into a fixed buffer and the standard-output stream; also the library's path
// normalisation and string growth rule. Every operation takes the caller's
// error value and does nothing while it holds an error.

#include <cstddef>
#include <cstdint>

#include "Core/Platform/Common/Handle.h"
#include "Core/include/CoreError.h"

enum CoreFileMode : int {
    CORE_FILE_READ = 0,             // read-only (also any mode not listed)
    CORE_FILE_READ_WRITE = 1,       // read-write, created when missing
    CORE_FILE_CREATE = 2,           // read-write, created or truncated
    CORE_FILE_TRUNCATE = 3,         // the same as CORE_FILE_CREATE
    CORE_FILE_APPEND = 4,           // append-only, created when missing
    CORE_FILE_READ_APPEND = 5,      // read and append, created when missing
};

enum CoreSeekOrigin : int { CORE_SEEK_START, CORE_SEEK_CURRENT, CORE_SEEK_END };

class CoreFileStream {
public:
    CoreFileStream() = default;
    CoreFileStream(const CoreFileStream&) = delete;
    CoreFileStream& operator=(const CoreFileStream&) = delete;

    // A file the stream creates is readable and writable by everyone the
    // umask allows, or by the user alone when privateFile is set.
    bool Open(CoreError* error, const char* path, int mode, bool privateFile = false);
    // Bytes read; a short read sets "end of file/stream".
    size_t Read(CoreError* error, void* data, size_t bytes);
    size_t Write(CoreError* error, const void* data, size_t bytes);
    // The new position, or 0 with an error.
    int64_t Seek(CoreError* error, int64_t offset, int origin);
    int64_t Tell(CoreError* error);
    // Idempotent.
    void Close();
    bool IsOpen() const { return m_fd.IsValid(); }

private:
    CFd m_fd;
};

// Writes into a fixed buffer; what does not fit is dropped with "io buffer: full".
class CoreBufferWriter {
public:
    CoreBufferWriter(void* buffer, size_t capacity) : m_buffer(static_cast<uint8_t*>(buffer)), m_capacity(capacity) {}
    size_t Write(CoreError* error, const void* data, size_t bytes);
    size_t GetUsed() const { return m_used; }

private:
    uint8_t* m_buffer;
    size_t m_capacity;
    size_t m_used = 0;
};

// The standard output. A short write is "file: write failed"; a write of no
// bytes is a flush.
size_t CoreStdoutWrite(CoreError* error, const void* data, size_t bytes);

// Normalises a path in place: an upper-case drive letter, '/' for every '\',
// runs of '/' collapsed, "." segments dropped (a leading one kept), ".."
// taking away the segment before it; a ".." with nothing before it is dropped
// at the root of an absolute path and kept in a relative one.
void CorePathNormalize(char* path);

// The capacity a library string grows to for a request of r characters from
// a capacity of c.
size_t CoreStringGrowCapacity(size_t request, size_t capacity);
