/*
 * Puts threads to sleep and wakes them on 32-bit words through the raw futex system call, and
 * reduces the kernel's errors to a WaitStatus.
 */
#include "Core/Platform/Linux/Common/LnxFutex.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace LnxFutex {

namespace {

constinit thread_local uint32_t t_threadId = 0;

long FutexCall(uint32_t* word, int op, uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, word, op | FUTEX_PRIVATE_FLAG, value, timeout, nullptr, 0);
}

}  // namespace

WaitStatus Wait(uint32_t* word, uint32_t expected, uint32_t milliseconds) {
    timespec relative{};
    const timespec* timeout = nullptr;
    if (milliseconds != 0xFFFFFFFF) {
        relative.tv_sec = milliseconds / 1000;
        // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
        relative.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
        timeout = &relative;
    }
    if (FutexCall(word, FUTEX_WAIT, expected, timeout) == 0)
        return WaitStatus::Woken;
    // Every other error, EINTR among them, reads as Interrupted, so the caller checks its word
    // again.
    switch (errno) {
        case EAGAIN:
            return WaitStatus::ValueChanged;
        case ETIMEDOUT:
            return WaitStatus::TimedOut;
        default:
            return WaitStatus::Interrupted;
    }
}

void Wake(uint32_t* word, int count) { FutexCall(word, FUTEX_WAKE, static_cast<uint32_t>(count), nullptr); }

void WakeAll(uint32_t* word) { Wake(word, INT_MAX); }

uint32_t CurrentThreadId() {
    // Zero marks an id not read yet; no thread has the kernel id 0.
    if (!t_threadId)
        t_threadId = static_cast<uint32_t>(gettid());
    return t_threadId;
}

}  // namespace LnxFutex
