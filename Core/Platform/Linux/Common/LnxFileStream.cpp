/*
 * Implements the program's write-only file stream on the C library's buffered FILE; CFileStream is
 * only an opaque name for that pointer, so each function casts between the two.
 */
#include "Core/Platform/Common/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

namespace {

constexpr unsigned SYSTEM_PATH_BYTES = ENV_MAX_PATH * 3;

FILE* AsFile(CFileStream* stream) { return reinterpret_cast<FILE*>(stream); }

}  // namespace

CFileStream* FileStreamCreate(const char16_t* path) {
    ASSERT(path);
    char system[SYSTEM_PATH_BYTES];
    if (!path || !LnxPathToSystem(path, system, sizeof system))
        return nullptr;
    // Until the stream takes it over, fd closes the descriptor on return, which covers a failed
    // fdopen.
    CFd fd(open(system, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd)
        return nullptr;
    FILE* file = fdopen(fd.Get(), "w");
    // The stream owns the descriptor from here on.
    if (file)
        fd.Release();
    return reinterpret_cast<CFileStream*>(file);
}

void FileStreamClose(CFileStream* stream) {
    if (stream)
        fclose(AsFile(stream));
}

bool FileStreamWrite(CFileStream* stream, const void* data, size_t bytes) {
    ASSERT(stream);
    return fwrite(data, 1, bytes, AsFile(stream)) == bytes;
}

bool FileStreamFlush(CFileStream* stream) {
    ASSERT(stream);
    // This hands the buffered bytes to the system; it does not wait until they are on the disk.
    return fflush(AsFile(stream)) == 0;
}
