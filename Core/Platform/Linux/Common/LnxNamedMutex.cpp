// Named mutexes as flock locks on files in the runtime folder. Each holder
// opens the file itself: flock locks belong to the open file, so two
// holders in one process exclude each other as two processes do.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/NamedMutex.h"
#include "Core/Platform/Linux/Common/LnxFileSystem.h"

namespace {

constexpr unsigned LOCK_FILE_MODE = 0600;
constexpr unsigned PRIVATE_FOLDER_MODE = 0700;
// How often a bounded wait tries the lock again.
constexpr uint32_t WAIT_STEP_MS = 10;

bool GetLockFolder(unsigned chars, char16_t* folder) {
    if (EnvGetStandardFolder(ENV_FOLDER_RUNTIME, chars, folder))
        return true;
    char16_t cache[ENV_MAX_PATH];
    if (!EnvGetStandardFolder(ENV_FOLDER_CACHE, ENV_MAX_PATH, cache))
        return false;
    const int written = StrPrintf(folder, chars, u"%s/%s", cache, ENV_PRODUCT_FOLDER);
    char system[ENV_MAX_PATH];
    return written > 0 && static_cast<unsigned>(written) < chars - 1 &&
           LnxPathToSystem(folder, system, sizeof system) &&
           LnxCreateDirectoryTree(system, PRIVATE_FOLDER_MODE, false) == 0;
}

bool TryLock(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void SleepMs(uint32_t ms) {
    timespec pause = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

bool NamedMutexGetPath(const char16_t* name, unsigned chars, char16_t* path) {
    char16_t folder[ENV_MAX_PATH];
    if (!name || !name[0] || StrChr(name, u'/') || StrChr(name, u'\\') || !GetLockFolder(ENV_MAX_PATH, folder)) {
        if (chars)
            path[0] = 0;
        return false;
    }
    const int written = StrPrintf(path, chars, u"%s/%s.lock", folder, name);
    return written > 0 && static_cast<unsigned>(written) < chars - 1;
}

bool CNamedMutex::Create(const char16_t* name, bool* heldElsewhere) {
    Close();
    *heldElsewhere = false;
    char16_t path[ENV_MAX_PATH];
    char system[ENV_MAX_PATH];
    if (!NamedMutexGetPath(name, ENV_MAX_PATH, path) || !LnxPathToSystem(path, system, sizeof system))
        return false;
    m_fd.Reset(open(system, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, LOCK_FILE_MODE));
    if (!m_fd)
        return false;
    // The lock is the user's own: a file of another owner, or no regular
    // file, is no lock of this user's processes; a wider mode is narrowed.
    struct stat file = {};
    if (fstat(m_fd.Get(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != geteuid() ||
        ((file.st_mode & 07777) != LOCK_FILE_MODE && fchmod(m_fd.Get(), LOCK_FILE_MODE) != 0)) {
        m_fd.Reset();
        return false;
    }
    m_owned = TryLock(m_fd.Get());
    *heldElsewhere = !m_owned;
    return true;
}

bool CNamedMutex::Wait(uint32_t milliseconds) {
    if (!m_fd)
        return false;
    if (m_owned)
        return true;
    if (milliseconds == NAMED_MUTEX_WAIT_INFINITE) {
        while (flock(m_fd.Get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return false;
        }
        m_owned = true;
        return true;
    }
    uint32_t waited = 0;
    while (!TryLock(m_fd.Get())) {
        if (waited >= milliseconds)
            return false;
        const uint32_t step = milliseconds - waited < WAIT_STEP_MS ? milliseconds - waited : WAIT_STEP_MS;
        SleepMs(step);
        waited += step;
    }
    m_owned = true;
    return true;
}

bool CNamedMutex::Release() {
    if (!m_owned)
        return false;
    m_owned = false;
    return flock(m_fd.Get(), LOCK_UN) == 0;
}

uint32_t CNamedMutex::FindHolder() const {
    struct stat file = {};
    if (!m_fd || fstat(m_fd.Get(), &file) != 0)
        return 0;
    FILE* locks = fopen("/proc/locks", "re");
    if (!locks)
        return 0;
    // "<n>: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF";
    // lines of waiters carry "->" after the number and are skipped.
    uint32_t holder = 0;
    char line[256];
    while (!holder && fgets(line, sizeof line, locks)) {
        char kind[16], mode[16], access[16];
        long pid = 0;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (strstr(line, "->") ||
            sscanf(line, "%*u: %15s %15s %15s %ld %x:%x:%llu", kind, mode, access, &pid, &major, &minor, &inode) != 7)
            continue;
        if (strcmp(kind, "FLOCK") == 0 && pid > 0 && inode == file.st_ino && major == ::major(file.st_dev) &&
            minor == ::minor(file.st_dev))
            holder = static_cast<uint32_t>(pid);
    }
    fclose(locks);
    return holder;
}

void CNamedMutex::Close() {
    m_owned = false;
    m_fd.Reset();
}

namespace {

constexpr unsigned BELL_MODE = 0600;
constexpr char BELL_RING = 'R';
constexpr int BELL_BACKLOG = 8;
// How long a taken connection may take to deliver its ring.
constexpr long BELL_RING_WAIT_US = 200000;

// The bell's socket address beside the name's lock file; false when no
// folder can be had or the path does not fit a local socket.
bool GetBellAddress(const char16_t* name, sockaddr_un* address) {
    char16_t path[ENV_MAX_PATH];
    char system[ENV_MAX_PATH];
    if (!NamedMutexGetPath(name, ENV_MAX_PATH, path) || !LnxPathToSystem(path, system, sizeof system))
        return false;
    const size_t length = strlen(system);
    constexpr size_t LOCK_SUFFIX = 5;  // ".lock"
    if (length < LOCK_SUFFIX || length - LOCK_SUFFIX + 6 > sizeof address->sun_path)
        return false;
    *address = {};
    address->sun_family = AF_UNIX;
    memcpy(address->sun_path, system, length - LOCK_SUFFIX);
    memcpy(address->sun_path + length - LOCK_SUFFIX, ".bell", 6);
    return true;
}

bool SameUser(int socket) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == geteuid();
}

}  // namespace

bool CNamedMutexBell::Listen(const char16_t* name) {
    Close();
    sockaddr_un address;
    if (!GetBellAddress(name, &address))
        return false;
    // A bell left by a holder that ended is a socket nobody listens on; what
    // is no socket is not ours to remove.
    struct stat old = {};
    if (lstat(address.sun_path, &old) == 0 && (!S_ISSOCK(old.st_mode) || unlink(address.sun_path) != 0))
        return false;
    CFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd || bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (chmod(address.sun_path, BELL_MODE) != 0 || listen(fd.Get(), BELL_BACKLOG) != 0) {
        unlink(address.sun_path);
        return false;
    }
    memcpy(m_path, address.sun_path, sizeof m_path);
    m_fd = std::move(fd);
    return true;
}

unsigned CNamedMutexBell::Take() {
    unsigned rings = 0;
    while (m_fd) {
        CFd caller(accept4(m_fd.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!caller) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        if (!SameUser(caller.Get()))
            continue;
        // The ring follows the connection at once; a caller that sends
        // nothing is not waited for long.
        timeval wait = {0, BELL_RING_WAIT_US};
        setsockopt(caller.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char ring = 0;
        if (FdRead(caller.Get(), &ring, 1) == 1 && ring == BELL_RING)
            ++rings;
    }
    return rings;
}

void CNamedMutexBell::Close() {
    if (!m_fd)
        return;
    m_fd.Reset();
    unlink(m_path);
    m_path[0] = 0;
}

bool NamedMutexRing(const char16_t* name) {
    sockaddr_un address;
    if (!GetBellAddress(name, &address))
        return false;
    CFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // A listener whose queue is full is not waited for long.
    timeval wait = {1, 0};
    setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    int result;
    do
        result = connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    while (result != 0 && errno == EINTR);
    // The listener must be this user's: a ring goes to nobody else.
    if (result != 0 || !SameUser(fd.Get()))
        return false;
    const char ring = BELL_RING;
    return FdWriteAll(fd.Get(), &ring, 1);
}
