#pragma once
// Named mutexes shared by the processes of one user: a lock file
// "<name>.lock" in the user's runtime folder ($XDG_RUNTIME_DIR; without one,
// the product folder under the user's cache folder), held with flock. A
// lock goes with the process that holds it however that process ends, so a
// waiter finds an abandoned mutex free, as a waiter on an abandoned mutex
// does. The lock file itself stays; its presence means nothing.

#include <cstdint>

#include "Core/Platform/Common/Handle.h"

constexpr uint32_t NAMED_MUTEX_WAIT_INFINITE = 0xFFFFFFFF;

class CNamedMutex {
public:
    CNamedMutex() = default;
    ~CNamedMutex() { Close(); }
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Opens the mutex and tries to own it at once. False when the lock file
    // cannot be opened. Otherwise *heldElsewhere tells whether another
    // holder has it (this one then does not own it and may Wait).
    bool Create(const char16_t* name, bool* heldElsewhere);
    // Waits at most the milliseconds (NAMED_MUTEX_WAIT_INFINITE: without
    // limit) until this holder owns the mutex; true once it does.
    bool Wait(uint32_t milliseconds);
    // Gives up ownership and keeps the mutex open; false when not owned.
    bool Release();
    // Gives up ownership and the mutex.
    void Close();

    // The process that holds the mutex as the system lists it (its lock
    // table), 0 when it is free, not owned by a listed process, or the list
    // cannot be read.
    uint32_t FindHolder() const;

    bool IsOpen() const { return m_fd.IsValid(); }
    bool IsOwned() const { return m_owned; }

private:
    CFd m_fd;
    bool m_owned = false;
};

// The lock file of a name, into chars characters; false when no folder
// for it can be had.
bool NamedMutexGetPath(const char16_t* name, unsigned chars, char16_t* path);

// A doorbell beside a named mutex's lock file ("<name>.bell", a local
// socket kept 0600 in the same private folder): the mutex's holder listens,
// and another process of the same user rings it, so that the holder learns
// that someone wants it (a second client wants the first one's window in
// front). Rings from processes of another user are taken and not counted.
class CNamedMutexBell {
public:
    CNamedMutexBell() = default;
    ~CNamedMutexBell() { Close(); }
    CNamedMutexBell(const CNamedMutexBell&) = delete;
    CNamedMutexBell& operator=(const CNamedMutexBell&) = delete;

    // Listens on the name's bell, replacing a bell left by a holder that
    // ended (only the mutex's holder may call it). False when the bell
    // cannot be made (its path does not fit a local socket, or the folder
    // refuses).
    bool Listen(const char16_t* name);
    // Takes the rings that wait, without waiting: the number of rings by
    // processes of this user.
    unsigned Take();
    // Stops listening and removes the bell.
    void Close();

    bool IsListening() const { return m_fd.IsValid(); }
    // Readable while rings wait (for a wait on descriptors).
    int GetFd() const { return m_fd.Get(); }

private:
    CFd m_fd;
    char m_path[108] = {};
};

// Rings the name's bell: true when a listener of this same user took the
// connection and the ring.
bool NamedMutexRing(const char16_t* name);
