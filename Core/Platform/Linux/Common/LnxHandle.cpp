#include <unistd.h>

#include "Core/Platform/Common/Handle.h"

void FdClose(int fd) {
    if (fd >= 0)
        (void)close(fd);
}
