#pragma once
// The completion queue of one thread pool: what the pool's threads wait on.
//
// Posted completions go into a locked FIFO and raise a semaphore eventfd by
// one; every thread of the pool waits in epoll_wait on one shared epoll set
// that holds the eventfd and, for the Socket pool, the pool's sockets. A
// thread that sees the eventfd readable takes one FIFO entry per unit it
// reads, so the FIFO and the counter always agree. Sockets are registered
// one-shot: readiness reaches exactly one thread, which turns it into
// completions and arms the socket again.

#include <cstdint>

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
    ~CThreadQueue();
    CThreadQueue(const CThreadQueue&) = delete;
    CThreadQueue& operator=(const CThreadQueue&) = delete;

    // False when the descriptors cannot be made.
    bool Create();
    void Post(CIoConn* key, IoOp* op, uint32_t bytes);
    // Waits up to timeoutMs (SYNC_WAIT_INFINITE: no limit) and takes at most
    // maxEntries; returns how many were taken (0 on time-out).
    unsigned Wait(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs);

    // One-shot registration of a descriptor; Arm re-arms it with the events
    // it waits for now (EPOLLIN, EPOLLOUT). False when the system refuses.
    bool AddSource(int fd, IThreadQueueSource* source, uint32_t events);
    bool ArmSource(int fd, IThreadQueueSource* source, uint32_t events);
    void RemoveSource(int fd);

private:
    IoOp* Pop();

    int m_epoll = -1;
    int m_eventFd = -1;
    CCriticalSection m_lock;
    IoOp* m_head = nullptr;
    IoOp* m_tail = nullptr;
};
