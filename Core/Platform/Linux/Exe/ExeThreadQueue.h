#pragma once
// The completion queue of one thread pool: what the pool's threads wait on.
//
// Posted completions go into a locked FIFO in user space. A thread that finds
// it empty counts itself as a sleeper and sleeps; a post wakes a thread only
// when one sleeps and no wake is already on its way, and the woken thread
// takes a batch and passes the wake on while work and sleepers remain. So a
// post costs no system call while the pool is busy, and one post never wakes
// more than one thread.
//
// Before it sleeps, one thread of the pool at a time watches the queue for a
// moment (on machines with processors to spare): a pool that gets its next
// work within microseconds, such as a file read after a file read, then
// costs neither side a kernel call.
//
// Threads of a pool without descriptors sleep on a futex word. The Socket
// pool's threads sleep in epoll_wait on one shared epoll set that holds the
// pool's sockets and an edge-triggered eventfd that carries the wakes (one
// edge, one woken thread). Sockets are registered one-shot: readiness reaches
// exactly one thread, which turns it into completions and arms the socket
// again.

#include <cstdint>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Sync.h"

struct IoOp;
class CIoConn;

// A descriptor registered with a queue; OnReady runs on a pool thread.
class IThreadQueueSource {
public:
    virtual void OnReady(uint32_t events) = 0;

protected:
    ~IThreadQueueSource() = default;
};

// One entry taken from the queue: a completion, or a source's readiness.
struct ThreadQueueEntry {
    CIoConn* key;
    IoOp* op;
    uint32_t bytes;
    IThreadQueueSource* source;
    uint32_t events;
};

class CThreadQueue {
public:
    CThreadQueue() = default;
    CThreadQueue(const CThreadQueue&) = delete;
    CThreadQueue& operator=(const CThreadQueue&) = delete;

    // withSources: the pool's threads also wait for descriptors. False when
    // the descriptors cannot be made.
    bool Create(bool withSources);
    void Post(CIoConn* key, IoOp* op, uint32_t bytes);
    // Waits up to timeoutMs (0: not at all; SYNC_WAIT_INFINITE: no limit)
    // and takes at most maxEntries; returns how many were taken. It may
    // return none before the time-out: callers wait again.
    unsigned Wait(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs);

    // One-shot registration of a descriptor (queues made with sources only);
    // Arm re-arms it with the events it waits for now (EPOLLIN, EPOLLOUT).
    // False when the system refuses.
    bool AddSource(int fd, IThreadQueueSource* source, uint32_t events);
    bool ArmSource(int fd, IThreadQueueSource* source, uint32_t events);
    void RemoveSource(int fd);

private:
    unsigned TakeLocked(ThreadQueueEntry* entries, unsigned maxEntries);
    // Under the lock: whether a sleeper is to be woken now (and marks the
    // wake as on its way).
    bool ClaimWakeLocked();
    void Wake();
    // Sleeps once; readiness reports of sources go into the entries.
    unsigned Sleep(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs);
    unsigned PollSources(ThreadQueueEntry* entries, unsigned maxEntries, int timeout);
    // Under the lock: whether this thread may watch the queue before it sleeps
    // (a watch skipped on the hint's advice is counted).
    bool SpinAllowedLocked();
    // Watches the queue for a moment; true when work came meanwhile.
    bool Spin() const;

    CFd m_epoll;
    CFd m_wakeFd;
    CCriticalSection m_lock;
    IoOp* m_head = nullptr;
    IoOp* m_tail = nullptr;
    unsigned m_sleepers = 0;  // threads counted in, about to sleep or asleep
    bool m_spinning = false;  // a thread watches the queue before it sleeps
    CSyncSpinHint m_spinHint;  // whether watches have lately caught a post (under the lock)
    uint32_t m_wake = 0;      // 1 while a wake is on its way; the futex word of pools without sources
};
