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
