#include "Core/Platform/Common/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

extern char** environ;

namespace {

constexpr long PROCESS_POLL_NS = 10 * 1000 * 1000;
// How long a start waits for another start to finish before it goes ahead
// anyway: a thread that crashed while starting a child must not keep its own
// crash report from starting the reporter.
constexpr unsigned SPAWN_LOCK_TRIES = 2000;

// Held while a kept descriptor is inheritable, so that no other child this
// program starts in that time inherits it too.
std::atomic<bool> s_spawnBusy{false};

class CSpawnLock {
public:
    CSpawnLock() {
        for (unsigned i = 0; i < SPAWN_LOCK_TRIES; ++i) {
            if (!s_spawnBusy.exchange(true, std::memory_order_acquire)) {
                m_held = true;
                return;
            }
            const timespec pause = {0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    ~CSpawnLock() {
        if (m_held)
            s_spawnBusy.store(false, std::memory_order_release);
    }
    CSpawnLock(const CSpawnLock&) = delete;
    CSpawnLock& operator=(const CSpawnLock&) = delete;

private:
    bool m_held = false;
};

// Makes the kept descriptors inheritable for one start and restores their
// close-on-exec flag afterwards.
class CKeptDescriptors {
public:
    CKeptDescriptors(const int* fds, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            const int flags = fcntl(fds[i], F_GETFD);
            if (flags < 0) {
                m_ok = false;
                return;
            }
            if ((flags & FD_CLOEXEC) && fcntl(fds[i], F_SETFD, flags & ~FD_CLOEXEC) == 0)
                m_cleared[m_clearedCount++] = fds[i];
        }
    }
    ~CKeptDescriptors() {
        for (unsigned i = 0; i < m_clearedCount; ++i)
            fcntl(m_cleared[i], F_SETFD, FD_CLOEXEC);
    }
    CKeptDescriptors(const CKeptDescriptors&) = delete;
    CKeptDescriptors& operator=(const CKeptDescriptors&) = delete;

    bool Ok() const { return m_ok; }

private:
    int m_cleared[PROCESS_KEEP_MAX] = {};
    unsigned m_clearedCount = 0;
    bool m_ok = true;
};

uint64_t NowMs() {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Collects the child without waiting; true when it has ended.
bool TryCollect(int pid, int* exitCode) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done == 0)
        return false;
    // Collected elsewhere (SIGCHLD ignored): it has ended, its status is lost.
    *exitCode = done == pid ? ExitCodeOf(status) : -1;
    return true;
}

int CollectBlocking(int pid) {
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return done == pid ? ExitCodeOf(status) : -1;
}

// Waits until the child's watch descriptor is readable (it has ended) or the
// deadline passes; true when it ended.
bool WatchUntil(int watch, uint64_t deadline) {
    for (;;) {
        const uint64_t now = NowMs();
        if (now >= deadline)
            return false;
        const uint64_t left = deadline - now;
        pollfd entry = {watch, POLLIN, 0};
        const int ready = poll(&entry, 1, left > 1000000 ? 1000000 : static_cast<int>(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

void* Reap(void* argument) {
    // Like every thread of the program, a stack for the report of a fault.
    void* signalStack = ErrorSignalStackInstall();
    CollectBlocking(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
    ErrorSignalStackRemove(signalStack);
    return nullptr;
}

// Collects the child on a thread of its own; on the calling thread when no
// thread can be started.
void ReapLater(int pid) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t reaper;
    void* argument = reinterpret_cast<void*>(static_cast<intptr_t>(pid));
    if (pthread_create(&reaper, &attributes, Reap, argument) != 0)
        Reap(argument);
    pthread_attr_destroy(&attributes);
}

}  // namespace

CProcess::CProcess(CProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, 0)), m_watch(std::move(other.m_watch)) {}

CProcess& CProcess::operator=(CProcess&& other) noexcept {
    if (this != &other) {
        Kill();
        m_pid = std::exchange(other.m_pid, 0);
        m_watch = std::move(other.m_watch);
    }
    return *this;
}

void CProcess::Reset() {
    m_pid = 0;
    m_watch.Reset();
}

bool CProcess::Wait(uint32_t milliseconds, int* exitCode) {
    int code = -1;
    if (!IsValid())
        return false;
    if (milliseconds == PROCESS_WAIT_INFINITE) {
        code = CollectBlocking(m_pid);
    } else {
        const uint64_t deadline = NowMs() + milliseconds;
        if (m_watch) {
            if (!TryCollect(m_pid, &code) && !(WatchUntil(m_watch.Get(), deadline) && TryCollect(m_pid, &code)))
                return false;
        } else {
            // Without a watch descriptor: look again every 10 ms.
            while (!TryCollect(m_pid, &code)) {
                if (NowMs() >= deadline)
                    return false;
                const timespec pause = {0, PROCESS_POLL_NS};
                nanosleep(&pause, nullptr);
            }
        }
    }
    Reset();
    if (exitCode)
        *exitCode = code;
    return true;
}

void CProcess::Kill() {
    if (!IsValid())
        return;
    kill(m_pid, SIGKILL);
    CollectBlocking(m_pid);
    Reset();
}

void CProcess::Detach() {
    if (!IsValid())
        return;
    ReapLater(m_pid);
    Reset();
}

bool ProcessSpawn(const char* program, const char* const* argv, const int* keepFds, unsigned keepCount,
                  CProcess* process) {
    ASSERT(program && argv && argv[0] && process);
    ASSERT(keepCount <= PROCESS_KEEP_MAX && (keepFds || !keepCount));
    if (!program || !argv || !argv[0] || !process || keepCount > PROCESS_KEEP_MAX || (!keepFds && keepCount))
        return false;
    process->Kill();

    // The caller's thread may hold signals blocked and others ignored (a
    // crash handler does); the child starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int error = EBADF;
    {
        // Kept descriptors are made inheritable here rather than by file
        // actions, which would allocate.
        const CSpawnLock lock;
        const CKeptDescriptors kept(keepFds, keepCount);
        if (kept.Ok()) {
            // posix_spawn takes the vector without const for C's sake; it
            // does not write to it.
            char* const* args = const_cast<char* const*>(argv);
            error = StrChr(program, '/') ? posix_spawn(&pid, program, nullptr, &attributes, args, environ)
                                         : posix_spawnp(&pid, program, nullptr, &attributes, args, environ);
        }
    }
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    process->m_pid = pid;
    // A descriptor that turns readable when the child ends lets waits sleep
    // in poll; kernels before 5.3 have none and waits poll instead.
    process->m_watch.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    return true;
}

bool ProcessSpawnStdio(const char* program, const char* const* argv, const int* stdio, CProcess* process) {
    ASSERT(program && argv && argv[0] && stdio && process);
    if (!program || !argv || !argv[0] || !stdio || !process)
        return false;
    process->Kill();
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // dup2 in the child clears close-on-exec on the standard numbers only, so
    // the caller's own ends of the pipes stay out of the child.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i) {
        if (stdio[i] >= 0)
            posix_spawn_file_actions_adddup2(&actions, stdio[i], i);
    }
    pid_t pid = 0;
    int error = 0;
    {
        const CSpawnLock lock;
        char* const* args = const_cast<char* const*>(argv);
        error = StrChr(program, '/') ? posix_spawn(&pid, program, &actions, &attributes, args, environ)
                                     : posix_spawnp(&pid, program, &actions, &attributes, args, environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;
    process->m_pid = pid;
    process->m_watch.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    return true;
}

bool ProcessSpawnDetached(const char* program, const char* const* argv) {
    CProcess process;
    if (!ProcessSpawn(program, argv, nullptr, 0, &process))
        return false;
    process.Detach();
    return true;
}

void ProcessExitNow(int code) { _exit(code); }

uint32_t ProcessGetCurrentId() { return static_cast<uint32_t>(getpid()); }

bool ProcessCreatePipe(CFd* readEnd, CFd* writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    readEnd->Reset(ends[0]);
    writeEnd->Reset(ends[1]);
    return true;
}
