// Listeners, the connect list and the "SocketListen" thread that accepts on
// listening sockets and times out connects.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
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
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Thread.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Linux/Exe/ExeAddressInt.h"
#include "Core/Platform/Linux/Exe/ExeSocketInt.h"

namespace {

// Caps how many listeners are polled at once; the poll array has one slot more, for the wake
// descriptor.
constexpr unsigned LISTEN_SET_MAX = 64;
constexpr int LISTEN_BACKLOG = 200;
// Adding a connect does not itself wake the thread, so the poll timeout bounds how late a passed
// deadline is noticed: about 250 ms with no listener polled, 1000 ms otherwise.
constexpr int WAIT_IDLE_MS = 250;
constexpr int WAIT_LISTENING_MS = 1000;

class CSocketListener;

struct ListenerEntry {
    TLink<ListenerEntry> link;
    CSocketListener* listener = nullptr;
};

// Shared between callers and the listener thread. The lock guards the lists, both versions, the
// thread pointer and the run flag; passes is atomic, so it can be read without the lock.
struct SocketModule {
    CCriticalSection lock;
    TList<SocketConnectEntry> connects{static_cast<int>(offsetof(SocketConnectEntry, link))};
    TList<ListenerEntry> listeners{static_cast<int>(offsetof(ListenerEntry, link))};
    // Goes up under the lock with each change to the listener set. The thread rebuilds its poll
    // set when appliedVersion differs, then copies the value over, which is how Close knows its
    // change has been seen.
    uint32_t version = 0;
    uint32_t appliedVersion = 0;
    CThread* thread = nullptr;
    bool run = false;
    CFd wakeFd;
    std::atomic<uint32_t> passes{0};
};

constinit SocketModule* s_module = nullptr;
constinit std::atomic<uint32_t> s_lastConnectId{0};

// Zero is never given out: after 0xFFFFFFFF the counter wraps to 0, the loop goes round again and
// the result is 1.
uint32_t NextConnectId() {
    uint32_t id;
    do {
        id = s_lastConnectId.fetch_add(1, std::memory_order_seq_cst) + 1;
    } while (!id);
    return id;
}

// Wakes add up in the eventfd counter, so several before the thread looks cost it one pass. It is
// a plain write and works with or without the module lock.
void Wake(SocketModule* module) {
    const uint64_t one = 1;
    while (write(module->wakeFd.Get(), &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Closing then resets the connection instead of a graceful end.
void CloseAbortive(CFd fd) {
    if (fd)
        SocketSetLingerZero(fd.Get());
}

// The listener list holds no reference but does keep the object alive. Dropping the last reference
// to an open listener only marks it closed, and the thread then destroys it; after Close, the last
// Release destroys it.
class CSocketListener final : public ISocketListener {
public:
    // No reference is added to the factory, and Retire drops one, so a created listener takes over
    // the caller's reference.
    CSocketListener(CFd fd, const NetAddress& address, uint16_t port, ISocketNotifyFactory* factory, unsigned flags)
        : m_fd(std::move(fd)), m_address(address), m_port(port), m_factory(factory), m_flags(flags) {
        m_entry.listener = this;
    }

    void Release() override;
    void AddRef() override { m_refCount.AddRef(); }
    unsigned GetRefCount() override { return m_refCount.Count(); }
    void SetBufferSizes(uint32_t sendBytes, uint32_t receiveBytes) override {
        // Retire runs only on closed listeners and under this lock, so while m_closed is false the
        // descriptor is still there.
        CCriticalSectionScope scope(s_module->lock);
        if (!m_closed)
            SocketSetBufferSizes(m_fd.Get(), sendBytes, receiveBytes);
    }
    void Close() override;
    bool AcceptDuplicated(uint32_t protocolInfoLength, const uint8_t* protocolInfo, uint32_t dataLength,
                          const uint8_t* data) override;
    uint16_t GetPort() override { return m_port; }

    // Under the module lock, on the listener thread.
    void AcceptAll();
    // Out of the listener set: the socket and the factory go.
    void Retire() {
        // Can run twice for one listener, first on the thread and again from the last Release; the
        // second time finds the entry unlinked, the descriptor moved out and the factory null.
        m_entry.link.Unlink();
        CloseAbortive(std::move(m_fd));
        if (m_factory)
            m_factory->Release();
        m_factory = nullptr;
    }
    void Destroy() { MemDelete(this); }

    ListenerEntry m_entry;
    CRefCount m_refCount{1};
    bool m_closed = false;
    CFd m_fd;

private:
    ~CSocketListener() = default;
    friend struct ::MemAccess;

    NetAddress m_address;
    uint16_t m_port;
    ISocketNotifyFactory* m_factory;
    unsigned m_flags;
};

// Takes a new connection: it gets the factory's notify, or is refused.
bool AttachAccepted(int fd, unsigned flags, ISocketNotifyFactory* factory, const NetAddress& local,
                    uint32_t dataLength, const uint8_t* data) {
    CSocketConn* conn = MemNew<CSocketConn>(MemCategoryGetNetworking(), fd, flags, nullptr);
    // Only a refused connection is closed and released here; the caller need not clean up on
    // false.
    if (!conn->Attach(factory, local, dataLength, data)) {
        conn->Close();
        conn->Release();
        return false;
    }
    return true;
}

void CSocketListener::AcceptAll() {
    // m_address is the address as requested, so the port has to come from m_port, which holds the
    // one really bound.
    NetAddress local = m_address;
    AddressSetPort(&local, m_port);
    unsigned accepted = 0;
    // Drains the whole backlog in one pass. The listening socket is non-blocking, so accept4 fails
    // once nobody is waiting, and that ends the loop.
    for (;;) {
        sockaddr_storage peer;
        socklen_t length = sizeof peer;
        const int fd = accept4(m_fd.Get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // ECONNABORTED means that one peer left before it was accepted; others may still be
            // queued behind it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        ++accepted;
        NetAddress remote;
        AddressFromSockAddr(reinterpret_cast<sockaddr*>(&peer), &remote);
        // An IPv4 peer on a dual-stack socket shows up as a v4-mapped IPv6 address and is not
        // counted as IPv6.
        if (AddressIsIPv6(remote) && !AddressIsV4Mapped(remote))
            PerfIncrement(PERF_SOCKET_IPV6_CONNECTIONS);
        AttachAccepted(fd, m_flags, m_factory, local, 0, nullptr);
    }
    PerfAdd(PERF_SOCKET_ACCEPTED, accepted);
}

// Returns only when the thread has dropped this listener, so no accept on it runs afterwards. It
// must not be called on the listener thread or with the module lock held: the thread could then
// never apply the version waited for. A second Close asserts.
void CSocketListener::Close() {
    SocketModule* module = s_module;
    uint32_t version;
    {
        CCriticalSectionScope scope(module->lock);
        ASSERTMSG(!m_closed, "!m_closed");
        m_closed = true;
        version = ++module->version;
    }
    Wake(module);
    // Once the thread has applied this version it accepts on it no more.
    for (;;) {
        {
            CCriticalSectionScope scope(module->lock);
            // The signed difference survives a wrap of the counter: with version 1 and
            // appliedVersion 0xFFFFFFFF it is -2, so the wait goes on. A larger applied version
            // also ends it, since one rebuild can cover several changes. Without a thread there is
            // nobody to wait for.
            if (static_cast<int32_t>(module->appliedVersion - version) >= 0 || !module->thread)
                break;
        }
        ThreadSleep(1);
    }
}

void CSocketListener::Release() {
    if (!m_refCount.Release())
        return;
    SocketModule* module = s_module;
    {
        CCriticalSectionScope scope(module->lock);
        // The thread may still have this object in its polled array, so it cannot be freed here.
        // Once the lock is dropped the thread may delete it, so nothing of the object is touched
        // after this branch.
        if (!m_closed) {
            // The thread takes it out of the set and destroys it.
            m_closed = true;
            ++module->version;
            Wake(module);
            return;
        }
        // After Close the thread has normally done this already; it does real work when no thread
        // was there to do it.
        Retire();
    }
    Destroy();
}

bool CSocketListener::AcceptDuplicated(uint32_t protocolInfoLength, const uint8_t* protocolInfo,
                                       uint32_t dataLength, const uint8_t* data) {
    const int fd = SocketTakeDuplicated(protocolInfoLength, protocolInfo);
    if (fd < 0)
        return false;
    // accept4 makes its sockets non-blocking by itself; a duplicated one has to be switched here,
    // keeping its other flags.
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    sockaddr_storage name;
    socklen_t length = sizeof name;
    NetAddress local;
    // If the name cannot be read, the connection is still attached, with an empty local address.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0)
        AddressFromSockAddr(reinterpret_cast<sockaddr*>(&name), &local);
    return AttachAccepted(fd, m_flags, m_factory, local, dataLength, data);
}

// The listening socket, or none; *inOutPort gets the port bound.
CFd ListenSocket(const NetAddress* requested, uint16_t* inOutPort, uint32_t sendBytes, uint32_t receiveBytes) {
    const NetAddress address = requested ? *requested : NetAddress();
    int family;
    if (AddressIsIPv4(address))
        family = AF_INET;
    else if (AddressIsIPv6(address) || AddressIsEmpty(address))
        family = AF_INET6;  // the unspecified address listens on both
    else {
        *inOutPort = 0;
        return CFd();
    }
    CFd socketFd(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socketFd) {
        *inOutPort = 0;
        return CFd();
    }
    const int fd = socketFd.Get();
    // Set before listen, because accepted connections inherit their buffer sizes from the
    // listening socket.
    SocketSetBufferSizes(fd, sendBytes, receiveBytes);
    // A port left in TIME_WAIT by an earlier run can be bound again.
    const int reuse = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);

    NetAddress bound = address;
    // An empty address has no family to convert, so it becomes the IPv6 one, and clearing
    // IPV6_V6ONLY lets IPv4 peers in too. A failure is only logged and the bind goes ahead. The
    // change is made to the copy, since the error text below still asks whether the caller's
    // address was empty.
    if (AddressIsEmpty(bound)) {
        bound.family = NET_FAMILY_IPV6;
        const int v6only = 0;
        if (setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only) != 0)
            LogPrintf(LOG_ERROR, u"setsockopt for IPv6 dual-stack support failed (%u)", static_cast<unsigned>(errno));
    }
    AddressSetPort(&bound, *inOutPort);
    sockaddr_storage name;
    socklen_t length = 0;
    AddressToSockAddr(bound, &name, &length);
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&name), length) == 0;
    if (!ok) {
        // Saved at once, as the calls that build the message may change errno.
        const unsigned error = static_cast<unsigned>(errno);
        if (AddressIsEmpty(address)) {
            LogPrintf(LOG_ERROR, u"bind(port %u) failed (%u)", *inOutPort, error);
        } else {
            char16_t text[ADDRESS_TEXT_CHARS];
            AddressToString(address, ADDRESS_TEXT_CHARS, text, ADDRESS_FORMAT_ADDRESS);
            LogPrintf(LOG_ERROR, u"bind(%s:%u) failed (%u)", text, *inOutPort, error);
        }
    }
    // Port 0 asks the system to choose. The name is read back after the bind, so a caller passing
    // 0 gets, say, 49152 in *inOutPort; failing to learn the port counts as failing to listen.
    if (ok && !*inOutPort) {
        length = sizeof name;
        NetAddress actual;
        ok = getsockname(fd, reinterpret_cast<sockaddr*>(&name), &length) == 0 &&
             AddressFromSockAddr(reinterpret_cast<sockaddr*>(&name), &actual) && AddressGetPort(actual);
        if (ok)
            *inOutPort = AddressGetPort(actual);
    }
    ok = ok && listen(fd, LISTEN_BACKLOG) == 0;
    if (!ok) {
        CloseAbortive(std::move(socketFd));
        *inOutPort = 0;
        return CFd();
    }
    return socketFd;
}

// Connects whose deadline has passed fail through their own completion.
void ExpireConnects(SocketModule* module, uint32_t now) {
    // The list is in ascending order of deadline, so the first entry still in time ends the scan.
    // The caller holds the module lock.
    while (SocketConnectEntry* entry = module->connects.Head()) {
        // Signed, to work across the clock's wrap: at now 1000 a deadline of 1200 gives -200 and
        // stays, at 1200 it gives 0 and expires.
        if (static_cast<int32_t>(now - entry->op->deadline) < 0)
            break;
        // Unlinked before the Close, so that each round sees a new head and the loop ends.
        entry->link.Unlink();
        entry->op->owner->Close();
    }
}

// Each pass first handles, under the lock, what the last poll reported, then expires connects,
// rebuilds the poll set if the version moved, and polls with the lock released. On a stop it still
// finishes that pass, so closed listeners are retired before it leaves.
unsigned ListenThreadProc(IThread*, void*) {
    SocketModule* module = s_module;
    pollfd polls[1 + LISTEN_SET_MAX];
    // polled[i] belongs to polls[i + 1], as slot 0 is the wake descriptor. The pointers stay valid
    // between passes because a listener in the set is freed only after a rebuild has dropped it.
    CSocketListener* polled[LISTEN_SET_MAX];
    unsigned count = 0;
    for (;;) {
        bool run;
        {
            CCriticalSectionScope scope(module->lock);
            for (unsigned i = 0; i < count; ++i) {
                // A listener may have been closed while the thread sat in poll, so readiness alone
                // is not enough.
                if ((polls[i + 1].revents & POLLIN) && !polled[i]->m_closed)
                    polled[i]->AcceptAll();
                // A poll that fails, on a signal for instance, leaves revents as they were;
                // without this an old result would be acted on again.
                polls[i + 1].revents = 0;
            }
            ExpireConnects(module, TimeGetMs());
            if (module->appliedVersion != module->version) {
                count = 0;
                for (ListenerEntry* entry = module->listeners.Head(); entry;) {
                    // Read ahead, since Retire unlinks the entry and Destroy frees the listener
                    // that contains it.
                    ListenerEntry* next = module->listeners.Next(entry);
                    CSocketListener* listener = entry->listener;
                    if (listener->m_closed) {
                        listener->Retire();
                        // A count of zero means the last Release left the destruction to this
                        // thread; otherwise a holder remains and its Release will do it.
                        if (!listener->GetRefCount())
                            listener->Destroy();
                    } else if (count < LISTEN_SET_MAX) {
                        polled[count] = listener;
                        polls[count + 1] = {listener->m_fd.Get(), POLLIN, 0};
                        ++count;
                    }
                    entry = next;
                }
                // Stored under the same lock as the scan, so a waiting Close sees the new value
                // only when its listener has been retired.
                module->appliedVersion = module->version;
            }
            run = module->run;
        }
        module->passes.fetch_add(1, std::memory_order_seq_cst);
        if (!run)
            break;
        polls[0] = {module->wakeFd.Get(), POLLIN, 0};
        poll(polls, count + 1, count ? WAIT_LISTENING_MS : WAIT_IDLE_MS);
        // One read resets the counter to zero. Left unread, the descriptor would stay readable and
        // every later poll would return at once.
        if (polls[0].revents & POLLIN) {
            uint64_t value;
            while (read(module->wakeFd.Get(), &value, sizeof value) < 0 && errno == EINTR) {
            }
        }
    }
    CCriticalSectionScope scope(module->lock);
    // Connects still pending at the stop are failed now, whatever their deadline.
    while (SocketConnectEntry* entry = module->connects.Head()) {
        entry->link.Unlink();
        entry->op->owner->Close();
    }
    return 0;
}

// Under the module lock.
void StartThread(SocketModule* module) {
    // The first connect or listener starts the thread, and the lock keeps it to one. Holding the
    // lock across ThreadCreate is no deadlock: that call waits only for the thread to report its
    // start, which comes before the procedure asks for this lock. If creation fails the pointer
    // stays null and the next call tries again.
    if (module->thread)
        return;
    module->run = true;
    ThreadCreate(ListenThreadProc, nullptr, u"SocketListen", &module->thread);
}

}  // namespace

CCriticalSection& SocketGetLock() { return s_module->lock; }

// The caller must hold the module lock, which StartThread and the list both need.
void SocketConnectListInsert(SocketConnectOp* op) {
    SocketModule* module = s_module;
    StartThread(module);
    // Ascending deadlines; an equal one goes behind those already there.
    SocketConnectEntry* before = module->connects.Tail();
    // Searches from the tail. With 100, 200, 200 in the list, a new 200 goes last, 150 goes after
    // the 100, and 50 finds no predecessor and becomes the head.
    while (before && static_cast<int32_t>(before->op->deadline - op->deadline) > 0)
        before = module->connects.Prev(before);
    if (before)
        module->connects.Link(&op->entry, LIST_LINK_AFTER, before);
    else
        module->connects.InsertHead(&op->entry);
}

// Needs the module lock, since the thread walks the same list under it.
void SocketConnectListRemove(SocketConnectOp* op) { op->entry.link.Unlink(); }

void SocketSetLingerZero(int fd) {
    linger value = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

void SocketSetBufferSizes(int fd, uint32_t sendBytes, uint32_t receiveBytes) {
    // Zero leaves the system's own size in place, here and for the receive buffer.
    if (sendBytes) {
        const int value = static_cast<int>(sendBytes);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof value);
    }
    if (receiveBytes) {
        const int value = static_cast<int>(receiveBytes);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value);
    }
}

// True means only that the attempt was started; its outcome comes through notify.
bool SocketConnect(uint32_t* outConnectId, const NetAddress& remoteAddress, ISocketNotify* notify,
                   uint32_t sendLength, const void* sendData, uint32_t timeoutMs, const NetAddress* localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes, unsigned flags) {
    ASSERT(notify);
    if (!notify)
        return false;
    PlatformInit();
    const int family = AddressIsIPv6(remoteAddress) ? AF_INET6 : AF_INET;
    // A socket that cannot be made fails the connect through its completion.
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0)
        SocketSetBufferSizes(fd, sendBufferBytes, receiveBufferBytes);
    CSocketConn* conn = MemNew<CSocketConn>(MemCategoryGetNetworking(), fd, flags, notify);

    // The connection frees the record when it retires.
    SocketConnectOp* op = MemNew<SocketConnectOp>(MemCategoryGetNetworking());
    // The id is stored for the caller before BeginConnect, so it is known by the time the
    // connection can complete.
    op->connectId = NextConnectId();
    if (outConnectId)
        *outConnectId = op->connectId;
    op->info.remote = remoteAddress;
    if (localAddress)
        op->info.local = *localAddress;
    // A port without a local address still needs a family to bind with, so the remote's is used.
    if (localPort) {
        if (AddressIsEmpty(op->info.local))
            op->info.local.family = remoteAddress.family;
        AddressSetPort(&op->info.local, localPort);
    }
    // Copied, so the caller's buffer may go as soon as this returns.
    if (sendLength && sendData) {
        op->sendData = static_cast<uint8_t*>(MEM_ALLOC(sendLength, MemCategoryGetNetworking()));
        MemCopy(op->sendData, sendData, sendLength);
        op->sendLength = sendLength;
    }
    // The sum may wrap. Deadlines are compared by signed difference, which holds for timeouts
    // below 2^31 ms.
    op->deadline = TimeGetMs() + (timeoutMs ? timeoutMs : SOCKET_CONNECT_TIMEOUT_DEFAULT_MS);
    conn->BeginConnect(op);
    return true;
}

// Searches the pending connects only: an id that has left the list, or 0, which is never issued,
// does nothing.
void SocketCancelConnect(uint32_t connectId) {
    SocketModule* module = s_module;
    if (!module)
        return;
    CCriticalSectionScope scope(module->lock);
    for (SocketConnectEntry* entry = module->connects.Head(); entry; entry = module->connects.Next(entry)) {
        if (entry->op->connectId == connectId) {
            entry->link.Unlink();
            entry->op->owner->Close();
            return;
        }
    }
}

bool SocketCreateListener(uint16_t port, ISocketNotifyFactory* factory, ISocketListener** outListener,
                          uint32_t sendBufferBytes, uint32_t receiveBufferBytes, const NetAddress* address,
                          unsigned flags) {
    ASSERT(factory);
    ASSERT(outListener);
    if (outListener)
        *outListener = nullptr;
    if (!factory || !outListener)
        return false;
    PlatformInit();
    // port is this function's own copy; it comes back as the port really bound and is what GetPort
    // later reports.
    CFd fd = ListenSocket(address, &port, sendBufferBytes, receiveBufferBytes);
    if (!fd)
        return false;
    SocketModule* module = s_module;
    CSocketListener* listener = MemNew<CSocketListener>(MemCategoryGetNetworking(), std::move(fd),
                                                        address ? *address : NetAddress(), port, factory, flags);
    {
        // The socket is already listening, so peers arriving before the thread's next rebuild wait
        // in the backlog and are not lost.
        CCriticalSectionScope scope(module->lock);
        StartThread(module);
        module->listeners.InsertTail(&listener->m_entry);
        ++module->version;
    }
    Wake(module);
    *outListener = listener;
    return true;
}

// Owners must have closed their listeners before this; the asserts at the end check it. Pending
// connects are failed by the thread on its way out.
void SocketShutdown() {
    SocketModule* module = s_module;
    if (!module)
        return;
    CThread* thread;
    {
        CCriticalSectionScope scope(module->lock);
        module->run = false;
        thread = module->thread;
    }
    Wake(module);
    // Waited for outside the lock, because the thread needs it to finish its last pass. The
    // Release drops the reference ThreadCreate gave the module, and with the pointer null a later
    // connect or listener can start a new thread.
    if (thread) {
        thread->StopAndWait();
        CCriticalSectionScope scope(module->lock);
        module->thread = nullptr;
        thread->Release();
    }
    CCriticalSectionScope scope(module->lock);
    module->version = 0;
    module->appliedVersion = 0;
    ASSERTMSG(!module->connects.Head(), "!s_connectList.Head()");
    ASSERTMSG(!module->listeners.Head(), "!s_listenerList.Head()");
}

void SocketWakeListener() {
    if (SocketModule* module = s_module)
        Wake(module);
}

// Counts finished passes; the number moves after a pass has let go of the lock.
uint32_t SocketGetListenerPasses() { return s_module ? s_module->passes.load(std::memory_order_seq_cst) : 0; }

void ExeSocketStartup() {
    if (s_module)
        return;
    SocketModule* module = MemNew<SocketModule>(MemCategoryGetNetworking());
    // Non-blocking, so reading an empty counter cannot hang the thread.
    module->wakeFd.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    s_module = module;
    // The pointer is cleared before the memory goes, so functions that test s_module do nothing
    // from then on.
    StartupRegisterExit([] { MemDelete(std::exchange(s_module, nullptr)); });
}
