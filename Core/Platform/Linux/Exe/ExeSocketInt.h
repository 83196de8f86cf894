#pragma once
// The socket module's pieces shared by the connection and the listener
// thread, and the hooks its tests use.

#include <cstdint>

#include "Core/Collections/List.h"
#include "Core/Platform/Common/IoConn.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Linux/Exe/ExeThreadQueue.h"

class CSocketConn;

// What one receive asks of the system. The owner still sees reads of at most
// SOCKET_READ_BUFFER_BYTES: what comes in one receive is handed to OnRead in
// slices that fill the read buffer behind the bytes it still holds.
constexpr uint32_t SOCKET_RECEIVE_BULK_BYTES = 64u << 10;

enum SocketOpType : uint32_t {
    SOCKET_OP_CONNECT = 0,
    SOCKET_OP_READ = 1,
    SOCKET_OP_WRITE_QUEUED = 2,
    SOCKET_OP_WRITE = 3,
};

struct IoSocketOp : IoOp {
    uint32_t type = SOCKET_OP_READ;
    IoSocketOp(uint64_t offset, bool hasSystemIo, uint32_t opType) : IoOp(offset, hasSystemIo), type(opType) {}
};

struct SocketConnectOp;

// A connect's place in the connect list, ordered by deadline.
struct SocketConnectEntry {
    TLink<SocketConnectEntry> link;
    SocketConnectOp* op = nullptr;
};

struct SocketConnectOp : IoSocketOp {
    SocketConnectEntry entry;
    CSocketConn* owner = nullptr;
    uint32_t connectId = 0;
    SocketConnectInfo info;
    uint32_t deadline = 0;
    uint32_t sendLength = 0;
    uint8_t* sendData = nullptr;  // a copy, freed with the record's connection

    SocketConnectOp() : IoSocketOp(0, true, SOCKET_OP_CONNECT) { entry.op = this; }
};

struct SocketWriteOp : IoSocketOp {
    ISocketWriteNotify* notify = nullptr;
    bool failed = false;
    uint32_t created = 0;
    uint32_t used = 0;
    uint32_t capacity = 0;
    uint32_t sent = 0;  // what the system has taken so far
    const uint8_t* data = nullptr;

    // Writes are dispatched in list order: in order until issued.
    SocketWriteOp() : IoSocketOp(0, false, SOCKET_OP_WRITE_QUEUED) {}
};

// The connection: an IO connection on the Socket pool whose descriptor
// waits on the pool's queue; the thread that sees it ready turns readiness
// into completions.
class CSocketConn final : public CIoConn, public ISocket {
public:
    CSocketConn(int fd, unsigned flags, ISocketNotify* notify);

    // ISocket
    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void Close() override;
    void SetNagle(bool enabled) override;
    bool Write(unsigned bufferCount, const SocketBuffer* buffers) override;
    bool Write(uint32_t length, const void* data) override;
    bool WriteAsync(ISocketWriteNotify* notify, uint32_t length, const void* buffer) override;
    uint64_t ReceivedBytes() override;
    bool Duplicate(TArray<uint8_t>* outProtocolInfo, uint32_t processId) override;
    void CloseDuplicated() override;

    // CIoConn
    bool Dispatch(IoOp* op, uint32_t bytes) override;
    void OnLastRelease() override;

    // The descriptor is ready (on a Socket pool thread).
    void OnReady(uint32_t events);
    // A reference, unless the last one has already gone.
    bool TryAddRef() { return m_refCount.TryAddRef(); }

    // Connecting: takes the connect record and starts the attempt.
    void BeginConnect(SocketConnectOp* op);
    // An accepted or taken-over connection: the factory names its notify;
    // initial data is handed to OnRead as if it had been received.
    bool Attach(ISocketNotifyFactory* factory, const NetAddress& localAddress, uint32_t dataLength,
                const uint8_t* data);
    void StartRead();
    bool IsClosed();

private:
    ~CSocketConn();
    friend struct MemAccess;

    bool DispatchConnect(SocketConnectOp* op);
    bool DispatchRead(uint32_t bytes);
    bool DispatchWrite(SocketWriteOp* op, uint32_t bytes);
    void IssueWriteLocked(SocketWriteOp* op);
    void QueueWriteLocked(SocketWriteOp* op);
    bool QueueCopyLocked(const uint8_t* data, uint32_t length);
    void UpdateWriteState();
    void ArmLocked();
    void CloseLocked();
    void ReleaseDescriptorLocked(bool linger);
    void Pump();
    void PumpRead(int fd);
    bool RegisterWithPool();

    CRefCount m_refCount{1};
    ISocketNotify* m_notify;
    unsigned m_socketFlags;
    bool m_duplicated = false;
    bool m_readSkipped = false;
    uint32_t m_created;
    uint32_t m_bytesLeft = 0;
    uint64_t m_received = 0;  // bytes taken from the system or handed over, under the lock
    IoSocketOp m_readOp{0, true, SOCKET_OP_READ};
    uint8_t m_buffer[SOCKET_READ_BUFFER_BYTES];
    uint8_t* m_heapBuffer = nullptr;  // initial data of a taken-over connection
    uint32_t m_heapBytes = 0;
    uint32_t m_writePending = 0;  // as OnWriteState reports it
    unsigned m_writesOutstanding = 0;  // queued writes not yet completed
    bool m_writeStateNotifying = false;
    bool m_closed = false;

    // Readiness: what waits on the system, and the one thread that works on it.
    bool m_registered = false;   // the descriptor is in the pool's queue
    bool m_readPending = false;  // the read record is with the system
    SocketConnectOp* m_connectOp = nullptr;
    SocketWriteOp* m_sendingOp = nullptr;
    bool m_pumping = false;
    bool m_pumpAgain = false;
    bool m_descriptorReleased = false;
    IThreadQueueSource* m_token = nullptr;
};

// A descriptor that another process duplicated for this one, or -1.
int SocketTakeDuplicated(uint32_t protocolInfoLength, const uint8_t* protocolInfo);

// The socket module's lock (connect list, listeners, versions, run flag).
CCriticalSection& SocketGetLock();
// Under the lock: enters the connect in deadline order (starting the
// listener thread when needed) or takes it out.
void SocketConnectListInsert(SocketConnectOp* op);
void SocketConnectListRemove(SocketConnectOp* op);
void SocketSetBufferSizes(int fd, uint32_t sendBytes, uint32_t receiveBytes);
// Closing the descriptor then resets the connection instead of a graceful end.
void SocketSetLingerZero(int fd);

// Tests: run one pass of the listener thread now (after moving the clock).
void SocketWakeListener();
// Tests: counts the passes the listener thread has finished.
uint32_t SocketGetListenerPasses();
