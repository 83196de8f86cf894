#pragma once
// The platform file layer: one shared, reference-counted object per loose
// file on disk. Opening a path twice (in any letter case) gives the same
// object. A file opened for reading is read whole into memory in the
// background; readers lock that buffer. A write replaces the whole content
// with a new buffer that is written and the file cut to its size.
//
// The module also keeps the platform's exit callbacks, run first by the
// platform shutdown.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/FileAsync.h"

class CPlatformFileBuffer;

class CPlatformFile {
public:
    void Release();
    void AddRef();
    unsigned GetRefCount() const;
    FileTime GetLastWriteTime();
    // Whether the buffer holds the file's content.
    bool IsLoaded() const;
    // For a file that has a buffer (opened with FILE_OPEN_READ or written
    // with WriteAll): waits until it holds the content and returns it; the
    // bytes are followed by a 16-bit zero, so text can be used in place.
    const uint8_t* Lock(uint32_t* outSize);
    // Null does nothing.
    void Unlock(const uint8_t* data);
    // Appends the content; false when there is none.
    bool ReadAll(TArray<uint8_t>* bytes);
    // Replaces the content: a copy of data is written and the file cut to
    // its size; later locks see it once it is on disk.
    void WriteAll(uint32_t size, const void* data);

    const char16_t* GetKey() const { return m_path; }
    // 0 when the file is open for writing, else why it is not.
    unsigned GetWriteOpenError() const { return m_writeOpenError; }
    uint64_t GetInitialSize() const { return m_initialSize; }

private:
    friend struct CPlatformFileAccess;
    friend struct MemAccess;
    CPlatformFile() = default;
    ~CPlatformFile();
    CPlatformFile(const CPlatformFile&) = delete;
    CPlatformFile& operator=(const CPlatformFile&) = delete;

    THashLink<CPlatformFile> m_hashLink;
    char16_t* m_path = nullptr;
    unsigned m_refCount = 0;  // under the open-file lock
    IFileAsync* m_file = nullptr;
    CPlatformFileBuffer* m_buffer = nullptr;
    unsigned m_writeOpenError = 0;
    uint64_t m_initialSize = 0;
};

// Flags are FILE_OPEN_READ (load the whole file now), FILE_OPEN_WRITE
// (write access is required) and FILE_OPEN_SHARED_READ (read only, never
// asking for write access); WRITE and SHARED_READ together are an error.
// The object in *outFile holds a reference for the caller.
bool FileOpen(const char16_t* path, unsigned flags, unsigned openMode, CPlatformFile** outFile, unsigned* outError);

using PlatformExitCallback = void (*)();
void PlatformAddExitCallback(PlatformExitCallback callback);
// Runs and forgets the callbacks, in the order added (platform shutdown).
void PlatformRunExitCallbacks();
