#include "Core/Platform/Common/FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

namespace {

constexpr unsigned SYSTEM_PATH_BYTES = ENV_MAX_PATH * 3;

unsigned ErrorFromSystem(int error) {
    switch (error) {
    case ENOENT:
        return FILE_STREAM_ERROR_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FILE_STREAM_ERROR_BAD_PATH;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return FILE_STREAM_ERROR_ACCESS_DENIED;
    case ETXTBSY:
    case EBUSY:
        return FILE_STREAM_ERROR_SHARING;
    default:
        return FILE_STREAM_ERROR_OTHER;
    }
}

FILE* AsFile(CFileStream* stream) { return reinterpret_cast<FILE*>(stream); }

}  // namespace

CFileStream* FileStreamCreate(const char16_t* path, unsigned* outError) {
    ASSERT(path);
    unsigned error = FILE_STREAM_ERROR_BAD_PATH;
    FILE* file = nullptr;
    char system[SYSTEM_PATH_BYTES];
    if (path && LnxPathToSystem(path, system, sizeof system)) {
        const int fd = open(system, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = ErrorFromSystem(errno);
        } else if (!(file = fdopen(fd, "w"))) {
            error = ErrorFromSystem(errno);
            close(fd);
        } else {
            error = FILE_STREAM_ERROR_NONE;
        }
    }
    if (outError)
        *outError = error;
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

bool FileStreamWriteAt(CFileStream* stream, uint64_t offset, const void* data, size_t bytes) {
    ASSERT(stream);
    if (fseeko(AsFile(stream), static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return FileStreamWrite(stream, data, bytes);
}

bool FileStreamFlush(CFileStream* stream) {
    ASSERT(stream);
    return fflush(AsFile(stream)) == 0;
}
