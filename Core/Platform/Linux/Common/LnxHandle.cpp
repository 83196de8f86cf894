/*
 * Reads, writes and polls raw descriptors, and builds a wake signal on an eventfd: raising adds to
 * its counter, which makes it readable to a poll, and clearing reads the counter back to zero.
 */
#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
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
            // A write of 0 bytes sets no errno, so one is supplied for callers that report it.
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        at += wrote;
        bytes -= static_cast<size_t>(wrote);
    }
    return true;
}

// Non-blocking, so clearing a wake that nobody raised returns at once.
int FdWakeOpen() { return eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void FdWakeRaise(int fd) {
    const uint64_t one = 1;
    // A full counter already wakes the waiter: a failed add loses nothing.
    (void)FdWriteAll(fd, &one, sizeof one);
}

void FdWakeClear(int fd) {
    uint64_t count;
    (void)FdRead(fd, &count, sizeof count);
}

uint32_t FdWaitReadable(const int* fds, unsigned count, uint32_t timeoutMs) {
    constexpr unsigned FDS_MAX = 32;
    pollfd polled[FDS_MAX];
    if (count > FDS_MAX)
        count = FDS_MAX;
    for (unsigned i = 0; i < count; ++i)
        polled[i] = pollfd{fds[i], POLLIN, 0};
    const int timeout = timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
    // A timeout and an error, an interrupting signal included, both give 0.
    if (poll(polled, count, timeout) <= 0)
        return 0;
    uint32_t ready = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Errors and hang-ups count as ready too. With entries 0 and 2 ready the mask is 1 | 4 =
        // 5.
        if (polled[i].revents)
            ready |= 1u << i;
    }
    return ready;
}
