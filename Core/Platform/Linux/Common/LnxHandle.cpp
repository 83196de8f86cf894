#include <errno.h>
#include <unistd.h>

#include "Core/Platform/Common/Handle.h"

void FdClose(int fd) {
    if (fd >= 0)
        (void)close(fd);
}

bool CFd::Close() {
    const int fd = Release();
    return fd < 0 || close(fd) == 0;
}

ptrdiff_t FdRead(int fd, void* data, size_t bytes) {
    ssize_t got;
    do {
        got = read(fd, data, bytes);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool FdWriteAll(int fd, const void* data, size_t bytes) {
    const char* at = static_cast<const char*>(data);
    while (bytes) {
        const ssize_t wrote = write(fd, at, bytes);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        at += wrote;
        bytes -= static_cast<size_t>(wrote);
    }
    return true;
}
