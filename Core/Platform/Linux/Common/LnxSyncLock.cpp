#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Atomic.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Linux/Common/LnxFutex.h"

using namespace LnxFutex;

namespace {

// A new reader must queue while a writer holds the lock or waits for it.
constexpr uint32_t LOCK_READER_BLOCKED_MASK = LOCK_WRITER | LOCK_WRITERS_WAITING_MASK;
// A writer must wait while anybody holds the lock.
constexpr uint32_t LOCK_HELD_MASK = LOCK_WRITER | LOCK_READERS_MASK;

}  // namespace

CLock::~CLock() { ASSERT(!m_status); }

uint32_t CLock::GetStatus() const { return Load(&m_status); }

void CLock::LockRead() {
    for (;;) {
        const uint32_t status = Load(&m_status);
        if (status & LOCK_READER_BLOCKED_MASK) {
            if (!AtomicCompareExchangeSwapped(&m_status, status + LOCK_READER_WAITING, status))
                continue;
            // The writer that releases this reader has already counted it
            // as a holder.
            m_readers.Wait();
            return;
        }
        if (AtomicCompareExchangeSwapped(&m_status, status + 1, status))
            return;
    }
}

void CLock::UnlockRead() {
    for (;;) {
        const uint32_t status = Load(&m_status);
        if (!(status & LOCK_READERS_MASK)) {
            ASSERTMSG(false, "CLock: reader not owned");
            return;
        }
        const uint32_t next = status - 1;
        if (!AtomicCompareExchangeSwapped(&m_status, next, status))
            continue;
        if (!(next & LOCK_READERS_MASK) && (next & LOCK_WRITERS_WAITING_MASK)) {
            const bool rc = m_writers.Set();
            ASSERT(rc);
        }
        return;
    }
}

void CLock::LockWrite() {
    for (;;) {
        const uint32_t status = Load(&m_status);
        if (!(status & LOCK_HELD_MASK)) {
            if (AtomicCompareExchangeSwapped(&m_status, status | LOCK_WRITER, status))
                return;
            continue;
        }
        if (AtomicCompareExchangeSwapped(&m_status, status + LOCK_WRITER_WAITING, status))
            break;
    }
    for (;;) {
        const bool rc = m_writers.Wait(false);
        ASSERT(rc);
        // Take the lock while nobody holds it; when somebody took it first,
        // its release signals the event again.
        for (;;) {
            const uint32_t status = Load(&m_status);
            if (status & LOCK_HELD_MASK)
                break;
            if (AtomicCompareExchangeSwapped(&m_status, (status - LOCK_WRITER_WAITING) | LOCK_WRITER, status))
                return;
        }
    }
}

void CLock::UnlockWrite() {
    for (;;) {
        const uint32_t status = Load(&m_status);
        if (!(status & LOCK_WRITER)) {
            ASSERTMSG(false, "CLock: writer not owned");
            return;
        }
        if (status & LOCK_WRITERS_WAITING_MASK) {
            // The next writer goes first; waiting readers keep waiting.
            if (!AtomicCompareExchangeSwapped(&m_status, status & ~LOCK_WRITER, status))
                continue;
            const bool rc = m_writers.Set();
            ASSERT(rc);
            return;
        }
        const uint32_t waitingReaders = (status & LOCK_READERS_WAITING_MASK) / LOCK_READER_WAITING;
        if (!waitingReaders) {
            if (AtomicCompareExchangeSwapped(&m_status, status & ~LOCK_WRITER, status))
                return;
            continue;
        }
        // Every waiting reader becomes a holder at once.
        if (!AtomicCompareExchangeSwapped(&m_status, waitingReaders, status))
            continue;
        const bool rc = m_readers.Release(waitingReaders);
        ASSERT(rc);
        return;
    }
}
