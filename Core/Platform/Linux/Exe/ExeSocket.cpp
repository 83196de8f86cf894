// TCP connections: reads, writes and connects turned from descriptor
// readiness into completions on the Socket pool.
//
// At most one thread works on a connection's descriptor at a time (the
// pump): the thread that sees it ready, or the one that closes it. The
// descriptor waits in the pool's queue one-shot, through a token that
// outlives the connection, so a readiness report that arrives after the
// connection is gone finds no connection and is dropped.

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Platform.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/ExeAddressInt.h"
#include "Core/Platform/Linux/Exe/ExeSocketInt.h"
#include "Core/Platform/Linux/Exe/ExeThreadInt.h"

namespace {

constexpr uint32_t WRITE_COPY_MIN = 4096;
constexpr uint32_t BACKLOG_QUEUED_MS = 120000;
constexpr uint32_t BACKLOG_AGE_MS = 180000;
constexpr uint32_t PROTOCOL_INFO_MAGIC = 0x4B534C56;  // "VLSK"

// The readiness source of one connection's descriptor. Tokens are never
// returned to the heap: a report that names a token whose connection has
// gone, or that has since been given to another connection, is harmless.
struct SocketToken final : IThreadQueueSource {
    CCriticalSection lock;
    CSocketConn* conn = nullptr;
    SocketToken* nextFree = nullptr;

    void OnReady(uint32_t events) override;
};

constinit CCriticalSection s_tokenLock;
constinit SocketToken* s_freeTokens = nullptr;

// What a duplicated connection's record carries to the taking process.
struct ProtocolInfo {
    uint32_t magic;
    uint32_t processId;
    int32_t descriptor;
    uint32_t targetProcessId;
};

bool IsWriteOp(const IoOp* op) {
    const uint32_t type = static_cast<const IoSocketOp*>(op)->type;
    return type == SOCKET_OP_WRITE || type == SOCKET_OP_WRITE_QUEUED;
}

// The system's part of a send: bytes taken, 0 when it would block, -1 on error.
ssize_t SendSome(int fd, const uint8_t* data, uint32_t length) {
    for (;;) {
        const ssize_t sent = send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0)
            return sent;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

}  // namespace

// Keeps the connection alive for the pump unless it is already going.
void SocketToken::OnReady(uint32_t events) {
    CSocketConn* target = nullptr;
    {
        CCriticalSectionScope scope(lock);
        // A connection whose last reference went is being destroyed.
        if (conn && conn->TryAddRef())
            target = conn;
    }
    if (target) {
        target->OnReady(events);
        target->Release();
    }
}

CSocketConn::CSocketConn(int fd, unsigned flags, ISocketNotify* notify)
    : CIoConn(fd, (flags & SOCKET_FLAG_ENABLE_DUP) ? IO_CONN_FLAG_EVENT_MODE : 0), m_notify(notify),
      m_socketFlags(flags), m_created(TimeGetMs()) {
    PerfIncrement(PERF_SOCKET_CONNECTIONS);
}

CSocketConn::~CSocketConn() {
    if (m_handle >= 0) {
        SocketSetLingerZero(m_handle);
        FdClose(m_handle);
    }
    if (m_heapBuffer)
        MEM_FREE(m_heapBuffer);
    PerfDecrement(PERF_SOCKET_CONNECTIONS);
}

void CSocketConn::Release() {
    if (!m_refCount.Release())
        return;
    // Reports still in flight for the descriptor find no connection.
    if (SocketToken* token = static_cast<SocketToken*>(m_token)) {
        {
            CCriticalSectionScope scope(token->lock);
            token->conn = nullptr;
        }
        CCriticalSectionScope scope(s_tokenLock);
        token->nextFree = s_freeTokens;
        s_freeTokens = token;
    }
    MemDelete(this);
}

bool CSocketConn::RegisterWithPool() {
    SetPool(THREAD_POOL_SOCKET);
    SocketToken* token;
    {
        CCriticalSectionScope scope(s_tokenLock);
        token = s_freeTokens;
        if (token)
            s_freeTokens = token->nextFree;
    }
    if (!token)
        token = MemNew<SocketToken>(MemCategoryGetNetworking());
    {
        CCriticalSectionScope scope(token->lock);
        token->conn = this;
    }
    m_token = token;
    return true;
}

bool CSocketConn::IsClosed() {
    CIoConnLockScope scope(this);
    return m_closed;
}

// What waits on the system now decides what the descriptor waits for.
void CSocketConn::ArmLocked() {
    if (m_pumping || m_descriptorReleased || m_handle < 0 || !m_token)
        return;
    uint32_t events = 0;
    if (m_readPending)
        events |= EPOLLIN;
    if (m_connectOp || m_sendingOp)
        events |= EPOLLOUT;
    if (!events)
        return;
    CThreadQueue* queue = ThreadPoolGetQueue(THREAD_POOL_SOCKET);
    if (!queue)
        return;
    IThreadQueueSource* source = m_token;
    if (m_registered) {
        queue->ArmSource(m_handle, source, events);
    } else if (queue->AddSource(m_handle, source, events)) {
        m_registered = true;
    }
}

// Ends the descriptor and hands every operation the system held back to
// the pool as a failure. Only the pump's owner calls this.
void CSocketConn::ReleaseDescriptorLocked(bool linger) {
    if (m_descriptorReleased)
        return;
    m_descriptorReleased = true;
    if (m_handle >= 0) {
        if (m_registered) {
            if (CThreadQueue* queue = ThreadPoolGetQueue(THREAD_POOL_SOCKET))
                queue->RemoveSource(m_handle);
        }
        if (linger)
            SocketSetLingerZero(m_handle);
        FdClose(std::exchange(m_handle, -1));
    }
    if (m_readPending || m_readSkipped) {
        m_readPending = false;
        m_readSkipped = false;
        PostCompletion(&m_readOp, 0);
    }
    if (SocketConnectOp* op = m_connectOp) {
        m_connectOp = nullptr;
        PostCompletion(op, 0);
    }
    if (SocketWriteOp* op = m_sendingOp) {
        m_sendingOp = nullptr;
        op->failed = true;
        PostCompletion(op, 0);
    }
}

void CSocketConn::CloseLocked() {
    if (m_closed)
        return;
    m_closed = true;
    // The connection is reset, not shut down gracefully.
    if (!m_pumping) {
        m_pumping = true;
        ReleaseDescriptorLocked(true);
    }
}

void CSocketConn::Close() {
    CIoConnLockScope scope(this);
    CloseLocked();
}

void CSocketConn::SetNagle(bool enabled) {
    CIoConnLockScope scope(this);
    if (m_closed || m_handle < 0)
        return;
    const int noDelay = enabled ? 0 : 1;
    setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
}

void CSocketConn::OnReady(uint32_t events) {
    (void)events;
    {
        CIoConnLockScope scope(this);
        if (m_pumping) {
            m_pumpAgain = true;
            return;
        }
        m_pumping = true;
    }
    Pump();
}

void CSocketConn::Pump() {
    for (;;) {
        Lock();
        if (m_closed) {
            ReleaseDescriptorLocked(true);
            Unlock();
            return;
        }
        m_pumpAgain = false;
        SocketConnectOp* connect = m_connectOp;
        SocketWriteOp* write = m_sendingOp;
        const bool read = m_readPending;
        const int fd = m_handle;
        Unlock();

        if (connect) {
            pollfd check = {fd, POLLOUT, 0};
            if (poll(&check, 1, 0) == 1) {
                Lock();
                m_connectOp = nullptr;
                Unlock();
                OnCompletion(connect, 0);
            }
        }
        if (write) {
            const ssize_t sent = SendSome(fd, write->data + write->sent, write->used - write->sent);
            if (sent > 0)
                write->sent += static_cast<uint32_t>(sent);
            if (sent < 0 || write->sent == write->used) {
                Lock();
                m_sendingOp = nullptr;
                if (sent < 0) {
                    write->failed = true;
                    m_closed = true;
                }
                Unlock();
                OnCompletion(write, sent < 0 ? 0 : write->used);
            }
        }
        if (read)
            PumpRead(fd);

        CIoConnLockScope scope(this);
        if (m_pumpAgain || m_closed)
            continue;
        m_pumping = false;
        ArmLocked();
        return;
    }
}

// One receive of up to SOCKET_RECEIVE_BULK_BYTES (fewer system calls than a
// receive per read buffer), handed to the read completion slice by slice:
// each slice fills the read buffer behind the bytes the owner left in it, so
// the owner sees what receives of at most SOCKET_READ_BUFFER_BYTES would give.
// Only the pump's owner reads, so the buffer needs no lock.
void CSocketConn::PumpRead(int fd) {
    uint8_t bulk[SOCKET_RECEIVE_BULK_BYTES];
    ssize_t received;
    {
        // Under the lock, so that ReceivedBytes never misses bytes between
        // the system and the count.
        CIoConnLockScope scope(this);
        do {
            received = recv(fd, bulk, sizeof bulk, MSG_DONTWAIT);
        } while (received < 0 && errno == EINTR);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (received > 0)
            m_received += static_cast<uint64_t>(received);
        m_readPending = false;
    }
    const uint32_t total = received > 0 ? static_cast<uint32_t>(received) : 0;
    uint32_t handed = 0;
    for (;;) {
        // A read is issued only while the buffer has room (see DispatchRead).
        // A reset or an error ends the stream like the peer's close.
        const uint32_t room = SOCKET_READ_BUFFER_BYTES - m_bytesLeft;
        ASSERT(room);
        const uint32_t slice = total - handed < room ? total - handed : room;
        MemCopy(m_buffer + m_bytesLeft, bulk + handed, slice);
        handed += slice;
        OnCompletion(&m_readOp, slice);
        if (handed == total)
            return;
        // The owner stopped reading or closed: what it has not been handed
        // goes, as the unread bytes of a stopped read would.
        CIoConnLockScope scope(this);
        if (!m_readPending || m_closed)
            return;
        m_readPending = false;
    }
}

void CSocketConn::StartRead() {
    CIoConnLockScope scope(this);
    if (m_closed)
        return;
    AddRefIo();
    if (m_duplicated) {
        m_readSkipped = true;
        return;
    }
    m_readPending = true;
    if (m_pumping)
        m_pumpAgain = true;
    else
        ArmLocked();
}

bool CSocketConn::Dispatch(IoOp* record, uint32_t bytes) {
    IoSocketOp* op = static_cast<IoSocketOp*>(record);
    switch (op->type) {
    case SOCKET_OP_CONNECT:
        return DispatchConnect(static_cast<SocketConnectOp*>(op));
    case SOCKET_OP_READ:
        return DispatchRead(bytes);
    case SOCKET_OP_WRITE_QUEUED: {
        CIoConnLockScope scope(this);
        IssueWriteLocked(static_cast<SocketWriteOp*>(op));
        return false;
    }
    case SOCKET_OP_WRITE:
        return DispatchWrite(static_cast<SocketWriteOp*>(op), bytes);
    default:
        ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'socketOp->type' of value %i",
                                static_cast<int>(op->type));
        return true;
    }
}

void CSocketConn::BeginConnect(SocketConnectOp* op) {
    op->owner = this;
    PerfIncrement(PERF_SOCKET_CONNECTS_PENDING);
    PerfIncrement(PERF_SOCKET_CONNECTS_STARTED);
    RegisterWithPool();
    {
        CIoConnLockScope scope(this);
        AddOp(op);
    }

    sockaddr_storage remote;
    socklen_t remoteLength = 0;
    if (!AddressToSockAddr(op->info.remote, &remote, &remoteLength)) {
        LogPrintf(LOG_ERROR, u"BeginConnect: Invalid address family");
        PostCompletion(op, 0);
        return;
    }
    if (m_handle < 0) {
        PostCompletion(op, 0);
        return;
    }
    const uint16_t localPort = AddressGetPort(op->info.local);
    if (localPort || (!AddressIsEmpty(op->info.local) && !AddressIsZero(op->info.local))) {
        sockaddr_storage bound;
        socklen_t boundLength = 0;
        if (!AddressToSockAddr(op->info.local, &bound, &boundLength) ||
            bind(m_handle, reinterpret_cast<sockaddr*>(&bound), boundLength) != 0) {
            LogPrintf(LOG_ERROR, u"bind(port %u) failed (%u)", localPort, static_cast<unsigned>(errno));
            PostCompletion(op, 0);
            return;
        }
    }

    {
        CCriticalSectionScope scope(SocketGetLock());
        SocketConnectListInsert(op);
    }
    // Under the lock: a time-out may close the connection meanwhile, and its
    // descriptor must not be reused by then.
    CIoConnLockScope scope(this);
    if (m_closed || m_handle < 0) {
        PostCompletion(op, 0);
        return;
    }
    const int result = connect(m_handle, reinterpret_cast<sockaddr*>(&remote), remoteLength);
    if (result == 0 || errno == EINPROGRESS) {
        m_connectOp = op;
        ArmLocked();
    } else {
        PostCompletion(op, 0);
    }
}

bool CSocketConn::DispatchConnect(SocketConnectOp* op) {
    {
        CCriticalSectionScope scope(SocketGetLock());
        SocketConnectListRemove(op);
    }
    bool connected = false;
    ISocketNotify* notify;
    {
        CIoConnLockScope scope(this);
        notify = m_notify;
        if (!m_closed && m_handle >= 0) {
            int error = 0;
            socklen_t length = sizeof error;
            sockaddr_storage peer;
            socklen_t peerLength = sizeof peer;
            connected = getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && !error &&
                        getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
            if (connected) {
                sockaddr_storage local;
                socklen_t localLength = sizeof local;
                if (getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &localLength) == 0)
                    AddressFromSockAddr(reinterpret_cast<sockaddr*>(&local), &op->info.local);
            }
        }
        if (!connected) {
            m_closed = true;
            m_notify = nullptr;
        }
    }
    if (!connected) {
        if (notify)
            notify->OnConnectFailed(op->info);
    } else {
        if (op->sendLength)
            Write(op->sendLength, op->sendData);
        if (notify && notify->OnConnect(this, op->info))
            StartRead();
    }
    if (op->sendData) {
        MEM_FREE(op->sendData);
        op->sendData = nullptr;
    }
    PerfDecrement(PERF_SOCKET_CONNECTS_PENDING);
    return true;
}

bool CSocketConn::DispatchRead(uint32_t bytes) {
    PerfAdd(PERF_SOCKET_BYTES_RECEIVED, bytes);
    if (bytes) {
        const uint32_t total = m_bytesLeft + bytes;
        m_bytesLeft = total;
        const uint8_t* buffer = m_heapBuffer ? m_heapBuffer : m_buffer;
        uint32_t processed = 0;
        ISocketNotify* notify = m_notify;
        if (notify && notify->OnRead(this, m_bytesLeft, buffer, &processed)) {
            ASSERTMSG(processed <= m_bytesLeft, "bytesProcessed <= m_bytesLeft");
            if (processed > m_bytesLeft)
                processed = m_bytesLeft;
            const uint32_t remainder = m_bytesLeft - processed;
            m_bytesLeft = remainder;
            bool readOn = true;
            if (remainder && (remainder > SOCKET_READ_BUFFER_BYTES || total > SOCKET_READ_BUFFER_BYTES)) {
                LogPrintf(LOG_ERROR, u"SocketDispatchRead error for %p: %d %d %d\r\n", static_cast<void*>(notify),
                          static_cast<int>(remainder), static_cast<int>(bytes), static_cast<int>(processed));
                readOn = false;
            }
            // A full buffer that the owner does not consume cannot take more.
            if (remainder >= SOCKET_READ_BUFFER_BYTES)
                readOn = false;
            if (readOn) {
                if (processed && remainder)
                    MemCopy(m_buffer, buffer + processed, remainder);
                if (m_heapBuffer) {
                    MEM_FREE(m_heapBuffer);
                    m_heapBuffer = nullptr;
                    m_heapBytes = 0;
                }
                StartRead();
            }
        }
    }
    ReleaseIo();
    return false;
}

bool CSocketConn::DispatchWrite(SocketWriteOp* op, uint32_t bytes) {
    PerfSubtract(PERF_SOCKET_WRITE_BYTES_IN_FLIGHT, op->used);
    PerfAdd(PERF_SOCKET_BYTES_SENT, bytes);
    {
        CIoConnLockScope scope(this);
        --m_writesOutstanding;
    }
    UpdateWriteState();
    if (op->notify && !op->notify->OnSendComplete(this, !op->failed, op->used, op->data))
        Close();
    if (op->failed)
        Close();
    return true;
}

// The record is at the front of the list: it goes to the system now. At most
// one write is with the system at a time.
void CSocketConn::IssueWriteLocked(SocketWriteOp* op) {
    op->type = SOCKET_OP_WRITE;
    op->flags.fetch_and(~IO_OP_IN_ORDER, std::memory_order_seq_cst);
    PerfSubtract(PERF_SOCKET_WRITE_BYTES_QUEUED, op->used);
    PerfAdd(PERF_SOCKET_WRITE_BYTES_IN_FLIGHT, op->used);
    if (m_closed || m_handle < 0) {
        op->failed = true;
        PostCompletion(op, 0);
        return;
    }
    const ssize_t sent = SendSome(m_handle, op->data, op->used);
    if (sent < 0) {
        op->failed = true;
        CloseLocked();
        PostCompletion(op, 0);
        return;
    }
    op->sent = static_cast<uint32_t>(sent);
    if (op->sent == op->used) {
        PostCompletion(op, op->used);
        return;
    }
    m_sendingOp = op;
    if (m_pumping)
        m_pumpAgain = true;
    else
        ArmLocked();
}

// Behind every queued write; it goes to the system at once when nothing is
// ahead of it.
void CSocketConn::QueueWriteLocked(SocketWriteOp* op) {
    AddOp(op);
    ++m_writesOutstanding;
    if (FirstOp() == op)
        IssueWriteLocked(op);
}

// Copies bytes behind what is queued: into the spare room of the last copy
// that has not gone to the system yet, the rest into a new record of at
// least 4096 bytes. False when the backlog rule closes the connection.
bool CSocketConn::QueueCopyLocked(const uint8_t* data, uint32_t length) {
    const uint32_t now = TimeGetMs();
    for (IoOp* op = FirstOp(); op; op = NextOp(op)) {
        if (!IsWriteOp(op))
            continue;
        const SocketWriteOp* oldest = static_cast<SocketWriteOp*>(op);
        const uint32_t queued = now - oldest->created;
        const uint32_t age = now - m_created;
        if (queued >= BACKLOG_QUEUED_MS && age >= BACKLOG_AGE_MS) {
            LogPrintf(LOG_PERF, u"Backlog, q:%u, i:%u", queued, age);
            PerfIncrement(PERF_SOCKET_BACKLOG_CLOSES);
            CloseLocked();
            return false;
        }
        break;
    }
    PerfAdd(PERF_SOCKET_WRITE_BYTES_QUEUED, length);
    if (IoOp* last = LastOp()) {
        SocketWriteOp* tail = static_cast<SocketWriteOp*>(last);
        if (IsWriteOp(last) && tail->type == SOCKET_OP_WRITE_QUEUED && !tail->notify) {
            const uint32_t room = tail->capacity - tail->used;
            const uint32_t taken = room < length ? room : length;
            MemCopy(const_cast<uint8_t*>(tail->data) + tail->used, data, taken);
            tail->used += taken;
            data += taken;
            length -= taken;
        }
    }
    if (!length)
        return true;
    const uint32_t capacity = length > WRITE_COPY_MIN ? length : WRITE_COPY_MIN;
    // The copy lives behind the record, which the connection frees as a whole.
    SocketWriteOp* op = MemNewExtra<SocketWriteOp>(MemCategoryGetNetworking(), capacity);
    uint8_t* copy = reinterpret_cast<uint8_t*>(op + 1);
    MemCopy(copy, data, length);
    op->data = copy;
    op->used = length;
    op->capacity = capacity;
    op->created = now;
    QueueWriteLocked(op);
    return true;
}

bool CSocketConn::Write(unsigned bufferCount, const SocketBuffer* buffers) {
    ASSERTMSG(bufferCount, "bufferCount");
    bool written = true;
    {
        CIoConnLockScope scope(this);
        for (unsigned i = 0; i < bufferCount; ++i) {
            if (m_closed) {
                written = false;
                break;
            }
            const uint8_t* data = static_cast<const uint8_t*>(buffers[i].data);
            uint32_t length = buffers[i].length;
            if (!FirstOp() && m_handle >= 0) {
                const ssize_t sent = SendSome(m_handle, data, length);
                if (sent < 0) {
                    CloseLocked();
                    written = false;
                    break;
                }
                PerfAdd(PERF_SOCKET_BYTES_SENT, static_cast<uint32_t>(sent));
                data += sent;
                length -= static_cast<uint32_t>(sent);
            }
            if (length && !QueueCopyLocked(data, length)) {
                written = false;
                break;
            }
        }
    }
    UpdateWriteState();
    return written;
}

bool CSocketConn::Write(uint32_t length, const void* data) {
    ASSERTMSG(length, "bytes");
    const SocketBuffer buffer = {length, data};
    return Write(1, &buffer);
}

bool CSocketConn::WriteAsync(ISocketWriteNotify* notify, uint32_t length, const void* buffer) {
    ASSERTMSG(length, "dataBytes");
    {
        CIoConnLockScope scope(this);
        if (m_closed)
            return false;
        SocketWriteOp* op = MemNew<SocketWriteOp>(MemCategoryGetNetworking());
        op->notify = notify;
        op->data = static_cast<const uint8_t*>(buffer);
        op->used = length;
        op->capacity = length;
        op->created = TimeGetMs();
        PerfAdd(PERF_SOCKET_WRITE_BYTES_QUEUED, length);
        QueueWriteLocked(op);
    }
    UpdateWriteState();
    return true;
}

uint64_t CSocketConn::ReceivedBytes() {
    CIoConnLockScope scope(this);
    uint64_t bytes = m_received;
    int waiting = 0;
    if (!m_descriptorReleased && m_handle >= 0 && ioctl(m_handle, FIONREAD, &waiting) == 0 && waiting > 0)
        bytes += static_cast<uint64_t>(waiting);
    return bytes;
}

// Writes are pending while any queued write has not completed. A write that
// has completed but waits behind others to be freed no longer counts, so a
// state worked out by another thread meanwhile is never left stale.
void CSocketConn::UpdateWriteState() {
    for (;;) {
        ISocketNotify* notify;
        uint32_t state;
        {
            CIoConnLockScope scope(this);
            const bool pending = m_writesOutstanding != 0;
            if (static_cast<uint32_t>(pending) == m_writePending || m_writeStateNotifying)
                return;
            m_writePending = pending;
            m_writeStateNotifying = true;
            notify = m_notify;
            state = m_writePending;
        }
        if (notify)
            notify->OnWriteState(this, &state);
        CIoConnLockScope scope(this);
        m_writeStateNotifying = false;
    }
}

void CSocketConn::OnLastRelease() {
    ISocketNotify* notify = nullptr;
    {
        CIoConnLockScope scope(this);
        m_closed = true;
        if (!GetIoCount()) {
            notify = m_notify;
            m_notify = nullptr;
        }
        if (!m_pumping) {
            m_pumping = true;
            ReleaseDescriptorLocked(!m_duplicated);
        }
    }
    if (notify)
        notify->OnClose(this);
    Release();  // the IO layer's reference
}

bool CSocketConn::Attach(ISocketNotifyFactory* factory, const NetAddress& localAddress, uint32_t dataLength,
                         const uint8_t* data) {
    ASSERTMSG(!m_notify, "!m_notify");
    RegisterWithPool();
    SocketConnectInfo info;
    info.local = localAddress;
    sockaddr_storage peer;
    socklen_t peerLength = sizeof peer;
    if (getpeername(m_handle, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0) {
        NetAddress remote;
        AddressFromSockAddr(reinterpret_cast<sockaddr*>(&peer), &remote);
        AddressUnmapV4(&info.remote, remote);
    }
    ISocketNotify* notify = factory->CreateNotify(this, info);
    if (!notify)
        return false;
    {
        CIoConnLockScope scope(this);
        m_notify = notify;
    }
    if (!dataLength) {
        StartRead();
        return true;
    }
    // Bytes received before the hand-over are read as if they had just come.
    {
        CIoConnLockScope scope(this);
        m_received += dataLength;
        if (dataLength <= SOCKET_READ_BUFFER_BYTES) {
            MemCopy(m_buffer, data, dataLength);
        } else {
            m_heapBuffer = static_cast<uint8_t*>(MEM_ALLOC(dataLength, MemCategoryGetNetworking()));
            m_heapBytes = dataLength;
            MemCopy(m_heapBuffer, data, dataLength);
        }
        AddRefIo();
    }
    PostCompletion(&m_readOp, dataLength);
    return true;
}

bool CSocketConn::Duplicate(TArray<uint8_t>* outProtocolInfo, uint32_t processId) {
    ASSERTMSG(m_socketFlags & SOCKET_FLAG_ENABLE_DUP, "m_flags & FLAG_ENABLE_DUP");
    outProtocolInfo->SetCount(SOCKET_PROTOCOL_INFO_BYTES);
    MemClear(outProtocolInfo->Data(), SOCKET_PROTOCOL_INFO_BYTES);
    CIoConnLockScope scope(this);
    if (m_closed || m_handle < 0) {
        outProtocolInfo->Clear();
        return false;
    }
    // The taking process fetches the descriptor from this one by its number.
    const ProtocolInfo info = {PROTOCOL_INFO_MAGIC, static_cast<uint32_t>(getpid()), m_handle, processId};
    MemCopy(outProtocolInfo->Data(), &info, sizeof info);
    m_duplicated = true;
    return true;
}

void CSocketConn::CloseDuplicated() {
    ASSERTMSG(m_socketFlags & SOCKET_FLAG_ENABLE_DUP, "m_flags & FLAG_ENABLE_DUP");
    CIoConnLockScope scope(this);
    if (m_closed)
        return;
    m_closed = true;
    if (!m_pumping) {
        m_pumping = true;
        // No linger: the other process keeps the connection.
        ReleaseDescriptorLocked(false);
    }
}

// A descriptor of another process that duplicated it for this one.
int SocketTakeDuplicated(uint32_t protocolInfoLength, const uint8_t* protocolInfo) {
    ASSERTMSG(protocolInfoLength == SOCKET_PROTOCOL_INFO_BYTES, "sockInfoLen == sizeof(WSAPROTOCOL_INFO)");
    if (protocolInfoLength != SOCKET_PROTOCOL_INFO_BYTES || !protocolInfo)
        return -1;
    ProtocolInfo info;
    MemCopy(&info, protocolInfo, sizeof info);
    if (info.magic != PROTOCOL_INFO_MAGIC)
        return -1;
    const CFd process(static_cast<int>(syscall(SYS_pidfd_open, info.processId, 0)));
    if (!process)
        return -1;
    return static_cast<int>(syscall(SYS_pidfd_getfd, process.Get(), info.descriptor, 0));
}
