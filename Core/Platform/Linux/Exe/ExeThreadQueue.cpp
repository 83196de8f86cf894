#include "Core/Platform/Linux/Exe/ExeThreadQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/IoConn.h"

namespace {

constexpr unsigned QUEUE_WAIT_MAX = 8;

}  // namespace

CThreadQueue::~CThreadQueue() {
    if (m_eventFd >= 0)
        close(m_eventFd);
    if (m_epoll >= 0)
        close(m_epoll);
}

bool CThreadQueue::Create() {
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    m_eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (m_epoll < 0 || m_eventFd < 0)
        return false;
    // Level-triggered: while entries are queued, some waiting thread wakes.
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_eventFd, &event) == 0;
}

void CThreadQueue::Post(CIoConn* key, IoOp* op, uint32_t bytes) {
    op->queueKey = key;
    op->queueBytes = bytes;
    op->queueNext = nullptr;
    {
        CCriticalSectionScope scope(m_lock);
        if (m_tail)
            m_tail->queueNext = op;
        else
            m_head = op;
        m_tail = op;
    }
    const uint64_t one = 1;
    // The counter cannot overflow: it counts records in memory.
    while (write(m_eventFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

IoOp* CThreadQueue::Pop() {
    CCriticalSectionScope scope(m_lock);
    IoOp* op = m_head;
    if (op) {
        m_head = op->queueNext;
        if (!m_head)
            m_tail = nullptr;
        op->queueNext = nullptr;
    }
    return op;
}

unsigned CThreadQueue::Wait(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs) {
    if (maxEntries > QUEUE_WAIT_MAX)
        maxEntries = QUEUE_WAIT_MAX;
    epoll_event events[QUEUE_WAIT_MAX];
    const int timeout = timeoutMs == SYNC_WAIT_INFINITE ? -1 : static_cast<int>(timeoutMs > INT_MAX ? INT_MAX : timeoutMs);
    const int ready = epoll_wait(m_epoll, events, static_cast<int>(maxEntries), timeout);
    if (ready <= 0)
        return 0;

    unsigned taken = 0;
    bool queued = false;
    for (int i = 0; i < ready; ++i) {
        if (!events[i].data.ptr) {
            queued = true;
            continue;
        }
        ThreadQueueEntry& entry = entries[taken++];
        entry = {};
        entry.source = static_cast<IThreadQueueSource*>(events[i].data.ptr);
        entry.events = events[i].events;
    }
    // One record per unit of the counter; another thread may have taken the
    // units this wake-up was for.
    while (queued && taken < maxEntries) {
        uint64_t unit = 0;
        if (read(m_eventFd, &unit, sizeof unit) != sizeof unit)
            break;
        IoOp* op = Pop();
        ASSERT(op);
        if (!op)
            break;
        ThreadQueueEntry& entry = entries[taken++];
        entry = {};
        entry.key = op->queueKey;
        entry.op = op;
        entry.bytes = op->queueBytes;
    }
    return taken;
}

bool CThreadQueue::AddSource(int fd, IThreadQueueSource* source, uint32_t events) {
    epoll_event event = {};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = source;
    return epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0;
}

bool CThreadQueue::ArmSource(int fd, IThreadQueueSource* source, uint32_t events) {
    epoll_event event = {};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = source;
    return epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event) == 0;
}

void CThreadQueue::RemoveSource(int fd) { epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); }
