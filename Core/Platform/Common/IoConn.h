#pragma once
// CIoConn: the base of every object whose asynchronous operations complete on
// a thread pool (asynchronous files, sockets). It keeps its operations in
// issue order, delivers each completion to the derived class's Dispatch and
// frees the records strictly in that order, so that callers can reason by io
// id: an id is done once every operation issued before it has been retired.
//
// IoOp is the head of every operation record; a layer puts its own fields
// after it. Records are allocated with MemNew and their own fields need no
// destruction: the connection unlinks them and deletes them as IoOp when
// they retire.

#include <atomic>
#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Sync.h"

class CIoConn;

// A manual-reset event shared between an operation record and the threads
// that wait for it; the record signals it when it is freed.
class CIoWaitEvent {
public:
    static CIoWaitEvent* Create();
    void AddRef() { m_refs.AddRef(); }
    void Release();
    void Set() { m_event.Set(); }
    bool Wait(uint32_t milliseconds) { return m_event.WaitTimeout(milliseconds, false); }

private:
    friend struct MemAccess;
    CIoWaitEvent() = default;
    CEvent m_event{false, false};
    CRefCount m_refs{1};
};

constexpr uint32_t IO_OP_PENDING = 0x1;   // not yet completed
constexpr uint32_t IO_OP_IN_ORDER = 0x2;  // no system IO: dispatched at the front of the list
constexpr uint32_t IO_OP_NOTIFIED = 0x4;  // the layer has told its caller

struct IoOp {
    // The offset of a positioned transfer (a flush keeps its truncation size here).
    uint64_t offset = 0;
    // The pool queue's link and the completion the record carries there.
    IoOp* queueNext = nullptr;
    CIoConn* queueKey = nullptr;
    uint32_t queueBytes = 0;
    TLink<IoOp> link;
    uint32_t ioId = 0;
    std::atomic<uint32_t> flags{0};
    CIoWaitEvent* waitEvent = nullptr;
    CIoConn* ioConn = nullptr;

    IoOp() = default;
    // An operation with system IO starts pending; one without is in-order.
    IoOp(uint64_t offsetValue, bool hasSystemIo)
        : offset(offsetValue), flags(hasSystemIo ? IO_OP_PENDING : IO_OP_PENDING | IO_OP_IN_ORDER) {}
};

constexpr unsigned IO_CONN_FLAG_EVENT_MODE = 0x1;

class CIoConn {
public:
    CIoConn(int handle, unsigned flags);
    CIoConn(const CIoConn&) = delete;
    CIoConn& operator=(const CIoConn&) = delete;

    // True when the operation is finished, false when it stays pending (a
    // transfer issued again for its rest, an operation held back).
    virtual bool Dispatch(IoOp* op, uint32_t bytes) = 0;
    // Called when the last IO reference goes.
    virtual void OnLastRelease() = 0;

    int GetHandle() const { return m_handle; }
    void Lock();
    void Unlock();
    bool IsLocked() const { return m_lockCount != 0; }

    // Whether every operation up to this id has retired.
    bool IsIoIdDone(uint32_t id) const;
    uint32_t GetLastDoneIoId() const { return m_lastDoneIoId.load(std::memory_order_acquire); }

    IoOp* FirstOp() const { return m_ops.Head(); }
    IoOp* LastOp() const { return m_ops.Tail(); }
    IoOp* NextOp(const IoOp* op) const { return m_ops.Next(op); }
    // Gives the record the next io id (never 0) and this connection as its
    // owner, takes an IO reference and links it at the tail; the lock must
    // be held. Ids follow the list order, which retirement relies on.
    void AddOp(IoOp* op);

    void AddRefIo();
    void ReleaseIo();
    unsigned GetIoCount() const { return m_ioCount.load(std::memory_order_seq_cst); }

    // Once, before the first operation.
    void SetPool(unsigned pool);
    unsigned GetPool() const { return m_threadPool; }
    // Queues a completion of the record to the connection's pool.
    void PostCompletion(IoOp* op, uint32_t bytes);
    // Called by a pool thread for every completion of this connection.
    void OnCompletion(IoOp* op, uint32_t bytes);

protected:
    ~CIoConn() = default;

    // Retires a record: advances the done id, signals its wait event, unlinks
    // and frees it. The lock must be held.
    void FreeOp(IoOp* op);
    // Under the lock: retires op, when it is the first, and the finished
    // records behind it; how many it retired (each held an IO reference).
    // *next becomes the in-order record now at the front, if any.
    unsigned Retire(IoOp* op, IoOp** next);

    int m_handle;
    unsigned m_flags;
    CCriticalSection m_lock;
    std::atomic<unsigned> m_ioCount{0};
    unsigned m_lockCount = 0;
    uint32_t m_lastIoId = 0;
    std::atomic<uint32_t> m_lastDoneIoId{0};
    TList<IoOp> m_ops;
    unsigned m_threadPool;
};

// Holds a connection's lock for one scope.
class CIoConnLockScope {
public:
    explicit CIoConnLockScope(CIoConn* conn) : m_conn(conn) { m_conn->Lock(); }
    ~CIoConnLockScope() { m_conn->Unlock(); }
    CIoConnLockScope(const CIoConnLockScope&) = delete;
    CIoConnLockScope& operator=(const CIoConnLockScope&) = delete;

private:
    CIoConn* m_conn;
};
