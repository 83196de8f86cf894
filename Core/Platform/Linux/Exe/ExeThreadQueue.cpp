/*
 * Keeps posted operations in a linked list, first in and first out, and hands them in batches to
 * the threads that call Wait. With sources, idle threads sleep in epoll_wait, which also reports
 * ready descriptors; without them they sleep on the futex word m_wake. One lock guards the list,
 * the sleeper count and the wake flag. Only one wake is under way at a time, and a thread that
 * leaves operations behind claims the next one, so wakes spread from thread to thread.
 */
#include "Core/Platform/Linux/Exe/ExeThreadQueue.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Linux/Common/LnxFutex.h"

namespace {

constexpr unsigned QUEUE_WAIT_MAX = 8;
// About the cost of a wake-up through the kernel, in pause steps.
constexpr unsigned QUEUE_SPIN = 512;

int EpollTimeout(uint32_t timeoutMs) {
    if (timeoutMs == SYNC_WAIT_INFINITE)
        return -1;
    return static_cast<int>(timeoutMs > INT_MAX ? INT_MAX : timeoutMs);
}

}  // namespace

// A thread in epoll_wait cannot watch a futex, so a queue with sources gets an eventfd for its
// wakes. Its null data pointer tells PollSources that the event is a wake, so a source must not be
// null.
bool CThreadQueue::Create(bool withSources) {
    if (!withSources)
        return true;
    m_epoll.Reset(epoll_create1(EPOLL_CLOEXEC));
    m_wakeFd.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_epoll || !m_wakeFd)
        return false;
    // Edge-triggered: each write is one edge, which the kernel hands to one
    // thread waiting on the set.
    epoll_event event = {};
    event.events = EPOLLIN | EPOLLET;
    event.data.ptr = nullptr;
    return epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, m_wakeFd.Get(), &event) == 0;
}

// True if the caller must call Wake after releasing the lock. If three posts arrive while two
// threads sleep, the first claims the wake and the others find m_wake already 1, until a sleeper
// comes round and clears it.
bool CThreadQueue::ClaimWakeLocked() {
    if (!m_sleepers || m_wake || !m_head)
        return false;
    AtomicStore(&m_wake, 1u);
    return true;
}

void CThreadQueue::Wake() {
    if (!m_wakeFd) {
        LnxFutex::Wake(&m_wake, 1);
        return;
    }
    const uint64_t one = 1;
    while (write(m_wakeFd.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void CThreadQueue::Post(CIoConn* key, IoOp* op, uint32_t bytes) {
    op->queueKey = key;
    op->queueBytes = bytes;
    op->queueNext = nullptr;
    bool wake;
    {
        CCriticalSectionScope scope(m_lock);
        if (m_tail)
            m_tail->queueNext = op;
        else
            AtomicStoreRelaxed(&m_head, op);  // a spinning thread reads it unlocked
        m_tail = op;
        wake = ClaimWakeLocked();
    }
    // From here on another thread may already have handled and freed the operation, so it must not
    // be touched again.
    if (wake)
        Wake();
}

unsigned CThreadQueue::TakeLocked(ThreadQueueEntry* entries, unsigned maxEntries) {
    unsigned taken = 0;
    while (taken < maxEntries && m_head) {
        IoOp* op = m_head;
        AtomicStoreRelaxed(&m_head, op->queueNext);
        if (!m_head)
            m_tail = nullptr;
        op->queueNext = nullptr;
        ThreadQueueEntry& entry = entries[taken++];
        entry = {};
        entry.key = op->queueKey;
        entry.op = op;
        entry.bytes = op->queueBytes;
    }
    return taken;
}

unsigned CThreadQueue::PollSources(ThreadQueueEntry* entries, unsigned maxEntries, int timeout) {
    epoll_event events[QUEUE_WAIT_MAX];
    const int ready = epoll_wait(m_epoll.Get(), events, static_cast<int>(maxEntries), timeout);
    unsigned taken = 0;
    for (int i = 0; i < ready; ++i) {
        if (!events[i].data.ptr) {
            // The wake's edge: the counter only keeps the edges coming.
            uint64_t count;
            while (read(m_wakeFd.Get(), &count, sizeof count) < 0 && errno == EINTR) {
            }
            continue;
        }
        ThreadQueueEntry& entry = entries[taken++];
        entry = {};
        entry.source = static_cast<IThreadQueueSource*>(events[i].data.ptr);
        entry.events = events[i].events;
    }
    return taken;
}

unsigned CThreadQueue::Sleep(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs) {
    if (m_epoll)
        return PollSources(entries, maxEntries, EpollTimeout(timeoutMs));
    // A wake that is already on its way ends the wait at once.
    LnxFutex::Wait(&m_wake, 0, timeoutMs);
    return 0;
}

bool CThreadQueue::SpinAllowedLocked() {
    // The spin watches only m_head and would miss a ready descriptor, so queues with an epoll set
    // do not spin. One thread at a time may spin, and m_spinHint learns from whether earlier spins
    // found work.
    return !m_epoll && !m_spinning && SyncSpinBeforeSleep() && m_spinHint.ShouldSpin();
}

bool CThreadQueue::Spin() const {
    for (unsigned i = 0; i < QUEUE_SPIN; ++i) {
        AtomicPause();
        if (AtomicLoadRelaxed(&m_head))
            return true;
    }
    return false;
}

unsigned CThreadQueue::Wait(ThreadQueueEntry* entries, unsigned maxEntries, uint32_t timeoutMs) {
    if (maxEntries > QUEUE_WAIT_MAX)
        maxEntries = QUEUE_WAIT_MAX;
    unsigned taken = 0;
    bool wake = false;
    bool spin = false;
    {
        CCriticalSectionScope scope(m_lock);
        taken = TakeLocked(entries, maxEntries);
        if (taken || !timeoutMs)
            wake = ClaimWakeLocked();
        else if (SpinAllowedLocked())
            spin = m_spinning = true;
        else
            ++m_sleepers;
    }
    if (taken || !timeoutMs) {
        if (wake)
            Wake();
        // Sockets get their turn between batches of completions too.
        if (m_epoll && taken < maxEntries)
            taken += PollSources(entries + taken, maxEntries - taken, 0);
        return taken;
    }

    if (spin) {
        // Not counted as a sleeper while it watches: posts wake nobody for it.
        Spin();
        {
            CCriticalSectionScope scope(m_lock);
            m_spinning = false;
            // Posts made during the spin may have woken nobody, so the list is checked again under
            // the same lock that counts this thread as a sleeper.
            taken = TakeLocked(entries, maxEntries);
            m_spinHint.Record(taken != 0);
            if (taken)
                wake = ClaimWakeLocked();
            else
                ++m_sleepers;
        }
        if (taken) {
            if (wake)
                Wake();
            return taken;
        }
    }

    taken = Sleep(entries, maxEntries, timeoutMs);
    {
        CCriticalSectionScope scope(m_lock);
        // Entries from sources fill the front of the array and operations the rest: after 3
        // sources, up to 5 of 8 places remain. The flag is cleared before ClaimWakeLocked, which
        // refuses while it is set.
        --m_sleepers;
        // Whatever ended the sleep, this thread is awake now and looks at the
        // queue: a wake on its way has done its work.
        AtomicStore(&m_wake, 0u);
        taken += TakeLocked(entries + taken, maxEntries - taken);
        wake = ClaimWakeLocked();
    }
    if (wake)
        Wake();
    return taken;
}

// One-shot: after one report the descriptor stays silent until ArmSource enables it again, so two
// threads do not get events for the same source at once.
bool CThreadQueue::AddSource(int fd, IThreadQueueSource* source, uint32_t events) {
    ASSERT(m_epoll);
    epoll_event event = {};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = source;
    return epoll_ctl(m_epoll.Get(), EPOLL_CTL_ADD, fd, &event) == 0;
}

bool CThreadQueue::ArmSource(int fd, IThreadQueueSource* source, uint32_t events) {
    epoll_event event = {};
    event.events = events | EPOLLONESHOT;
    event.data.ptr = source;
    return epoll_ctl(m_epoll.Get(), EPOLL_CTL_MOD, fd, &event) == 0;
}

// An event that a thread has already fetched is still delivered, so the source must outlive it.
void CThreadQueue::RemoveSource(int fd) { epoll_ctl(m_epoll.Get(), EPOLL_CTL_DEL, fd, nullptr); }
