// CIoConn: in-order retirement of a connection's operations.

#include <cstddef>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"

// Keeps a connection's operations in a list and retires them strictly in the order they were
// added, whatever order they complete in. AddOp numbers an operation and takes a reference for it;
// OnCompletion dispatches it, has Retire free whatever is finished at the head of the list, then
// drops one reference per freed operation. The list and the id counters change under the
// connection's lock, while the reference count is atomic. A wait event attached to an operation is
// set when that operation is freed.
CIoWaitEvent* CIoWaitEvent::Create() { return MemNew<CIoWaitEvent>(MemCategoryGetThreading()); }

void CIoWaitEvent::Release() {
    if (m_refs.Release())
        MemDelete(this);
}

CIoConn::CIoConn(int handle, unsigned flags)
    : m_handle(handle), m_flags(flags), m_ops(static_cast<int>(offsetof(IoOp, link))), m_threadPool(THREAD_POOLS) {}

void CIoConn::Lock() {
    m_lock.Enter();
    ++m_lockCount;
}

void CIoConn::Unlock() {
    ASSERT(m_lockCount);
    --m_lockCount;
    m_lock.Leave();
}

// The signed difference keeps the test right when ids wrap around. With 5 done, id 7 gives -2 and
// is still out; with 2 done, id 0xFFFFFFFE gives 4 and is done.
bool CIoConn::IsIoIdDone(uint32_t id) const {
    return static_cast<int32_t>(m_lastDoneIoId.load(std::memory_order_acquire) - id) >= 0;
}

void CIoConn::AddOp(IoOp* op) {
    ASSERT(m_lockCount);
    // Zero is skipped on wraparound because FreeOp takes it to mean an operation without a number.
    if (++m_lastIoId == 0)
        ++m_lastIoId;
    op->ioId = m_lastIoId;
    if (!op->ioConn)
        op->ioConn = this;
    ASSERTMSG(op->ioConn == this, "op->ioConn == this");
    AddRefIo();
    m_ops.InsertTail(op);
}

void CIoConn::AddRefIo() { m_ioCount.fetch_add(1, std::memory_order_seq_cst); }

void CIoConn::ReleaseIo() {
    const unsigned before = m_ioCount.load(std::memory_order_seq_cst);
    ASSERTMSG(before, "m_ioCount");
    if (!before)
        return;
    if (m_ioCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        OnLastRelease();
}

void CIoConn::SetPool(unsigned pool) {
    ASSERTMSG(m_threadPool == THREAD_POOLS, "m_threadPool == THREAD_POOLS");
    m_threadPool = pool;
}

void CIoConn::PostCompletion(IoOp* op, uint32_t bytes) { ThreadPoolPost(m_threadPool, this, op, bytes); }

void CIoConn::FreeOp(IoOp* op) {
    if (op->ioId) {
        // Counts up instead of copying op->ioId, which works because operations are freed in
        // order; it skips zero just as AddOp does, so the two stay in step. The store precedes the
        // event, so a woken waiter finds its id done.
        uint32_t done = m_lastDoneIoId.load(std::memory_order_relaxed) + 1;
        if (!done)
            ++done;
        m_lastDoneIoId.store(done, std::memory_order_release);
    }
    if (op->ioConn) {
        ASSERTMSG(op->ioConn == this, "op->ioConn == this");
        op->ioConn = nullptr;
    }
    if (CIoWaitEvent* event = op->waitEvent) {
        op->waitEvent = nullptr;
        event->Set();
        event->Release();
    }
    op->link.Unlink();
    MemDelete(op);
}

// Returns how many operations were freed, and so how many references the caller must drop after
// the lock is left. With A, B and C queued, B finishing first gives 0; A finishing then frees both
// and gives 2.
unsigned CIoConn::Retire(IoOp* op, IoOp** next) {
    CIoConnLockScope scope(this);
    if (m_ops.Head() != op) {
        // An earlier operation is still out: this one is freed in turn.
        op->flags.fetch_and(~IO_OP_PENDING, std::memory_order_seq_cst);
        return 0;
    }
    FreeOp(op);
    unsigned released = 1;
    while (IoOp* first = m_ops.Head()) {
        if (first->flags.load(std::memory_order_seq_cst) & IO_OP_PENDING) {
            if (first->flags.load(std::memory_order_seq_cst) & IO_OP_IN_ORDER)
                *next = first;
            break;
        }
        FreeOp(first);
        ++released;
    }
    return released;
}

void CIoConn::OnCompletion(IoOp* op, uint32_t bytes) {
    while (op) {
        if (!Dispatch(op, bytes))
            return;
        IoOp* next = nullptr;
        unsigned released = Retire(op, &next);
        // The operation in hand still holds a reference, so the connection
        // outlives these releases when there is one.
        while (released--)
            ReleaseIo();
        op = next;
    }
}
