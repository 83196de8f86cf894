#pragma once
// STS socket managers: the connection layer under every platform-service
// client. A manager owns a list of target nodes and keeps one socket per
// target copy: it creates the sockets, connects them, reconnects them with a
// back-off of at least 5 s, fails over to the next target when told to,
// counts their traffic, disconnects idle incoming connections, and tears
// everything down in the order the application stages demand. It knows
// nothing of the protocol: a transport derives its manager and socket from
// these classes, replaces their hooks, and supplies the per-socket notify
// that frames, sends and receives messages.
//
// Locking: one critical section per manager guards the manager and all its
// sockets; notify calls, sends and enumeration callbacks are made with it
// released, under a reference. Socket tasks run on the STS timer's runner.
//
// Lifetime: managers and sockets are reference counted. The owner's
// reference goes with Release, which requires a stopped manager; every
// socket holds its manager, so a manager released while sockets still drain
// lives until the last of them has finished.

#include <atomic>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Hash.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/RefCount.h"
#include "Core/Platform/Common/Socket.h"
#include "Core/Platform/Common/Sync.h"
#include "Core/Platform/Common/Time.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsNode.h"
#include "Services/StsLib/StsTimer.h"

class CStsSocket;
class CStsSocketMgr;

// Manager creation flags.
constexpr uint32_t STS_MGR_FLAG_FAILOVER = 1;     // one target connected at a time
constexpr uint32_t STS_MGR_FLAG_ROUND_ROBIN = 2;  // each send goes to the next connected socket
constexpr uint32_t STS_MGR_FLAG_IDLE_SENDS = 4;   // the idle check counts sends too
// Manager option flags (settings of the same names).
constexpr uint32_t STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT = 1;
constexpr uint32_t STS_MGR_OPTION_DISABLE_IDLE_DISCONNECT = 2;
constexpr uint32_t STS_MGR_OPTION_DISABLE_TRANS_TIMEOUT_LOGGING = 4;
// SetTargets flag: sockets whose target left the list are kept.
constexpr unsigned STS_TARGETS_KEEP_STALE = 1;

enum StsMgrState : uint32_t {
    STS_MGR_STATE_RUNNING = 0,
    STS_MGR_STATE_STOPPING = 1,  // listeners still closing
    STS_MGR_STATE_STOPPED = 2,
};

constexpr uint32_t STS_MGR_IDLE_TIMEOUT_MS = 60000;
constexpr uint32_t STS_MGR_CHECK_INTERVAL_MS = 30000;
constexpr uint32_t STS_MGR_MIN_TIMEOUT_MS = 10000;
constexpr uint32_t STS_MGR_MULTIPLIER_MAX = 256;
constexpr uint32_t STS_MGR_NAME_CHARS = 64;
// Reconnects of one socket are at least this far apart, unless a test or a
// tool that runs against its own loopback peer sets a shorter spacing.
constexpr uint32_t STS_SOCKET_RETRY_MS = 5000;
void StsSocketSetRetrySpacing(uint32_t ms);
uint32_t StsSocketGetRetrySpacing();
// A connection that lived longer is retried at once.
constexpr uint32_t STS_SOCKET_LONG_LIVED_MS = 10000;
constexpr uint32_t STS_TRAFFIC_INTERVAL_MS = 60000;
// The port choices that listening resolves at start.
constexpr int32_t STS_PORT_PROGRAM_ID = -2;
constexpr int32_t STS_PORT_PROGRAM_HASH = -3;

// ---- Connections ----

class IStsConnection;
class ITolmSocketFilter;

// What a connection tells its socket, on the Socket pool's threads.
class IStsConnectionNotify {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual void OnConnected(IStsConnection* connection, const SocketConnectInfo& info) = 0;
    virtual void OnConnectFailed(const SocketConnectInfo& info) = 0;
    // The last call for a connection that got OnConnected (or was accepted).
    virtual void OnDisconnected(IStsConnection* connection) = 0;
    // *consumed gets the bytes used; false ends the connection.
    virtual bool OnReceive(uint32_t bytes, const uint8_t* data, uint32_t* consumed) = 0;
    virtual void OnSendQueueFull(bool full) = 0;

protected:
    ~IStsConnectionNotify() = default;
};

// A live connection (reference counted).
class IStsConnection {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual bool Send(unsigned count, const SocketBuffer* buffers) = 0;
    // Ends the connection; OnDisconnected follows. A graceful close lets a
    // transport say goodbye first; plain TCP ends both the same way.
    virtual void Close(bool graceful) = 0;
    virtual void SetNagle(bool on) = 0;
    virtual void SetOption(uint32_t value) = 0;
    // Puts a layer (TLS) between the link and its bytes from now on: later
    // sends go through it, later received bytes reach the notify through
    // it, and it hears the close. One filter per link; false when the link
    // has ended or already has one. Set it from the notify's OnReceive, or
    // before the peer can send layered bytes, so that no layered byte is
    // read as plain.
    virtual bool SetFilter(ITolmSocketFilter* filter) = 0;

protected:
    ~IStsConnection() = default;
};

struct StsConnectParams {
    NetAddress target;
    const NetAddress* local = nullptr;  // null: the system chooses
    uint32_t dataBytes = 0;             // sent first once connected
    const void* data = nullptr;
    uint32_t sendBufferBytes = 0;       // 0: the system's
    uint32_t receiveBufferBytes = 0;
    bool nagle = false;
};

// Starts a plain TCP connection; the notify hears OnConnected or
// OnConnectFailed. *outConnectId names the attempt for SocketCancelConnect.
bool StsConnectPlain(uint32_t* outConnectId, const StsConnectParams& params, IStsConnectionNotify* notify);
// A connection over a socket a listener accepted; its notify is set before
// the socket is read.
IStsConnection* StsConnectionAccepted(ISocket* socket, ISocketNotify** outSocketNotify);
void StsConnectionSetNotify(IStsConnection* connection, IStsConnectionNotify* notify);

// ---- Per-socket notify and the owner ----

// Made by the owner for each socket; every call comes without the manager
// lock. OnSocketGone is the last call: the notify then belongs to nobody.
class IStsSocketNotify {
public:
    // Received bytes; *consumed gets what was used. False ends the connection.
    virtual bool OnData(CStsSocket* socket, uint32_t bytes, const uint8_t* data, uint32_t* consumed) = 0;
    virtual void OnDisconnected(CStsSocket* socket) = 0;
    virtual void OnSocketGone(CStsSocket* socket) = 0;
    virtual void OnSendQueueFull(CStsSocket* socket, bool full) = 0;
    // Whether to keep an accepted socket among the connected ones.
    virtual bool OnAccepted(CStsSocket* socket, const SocketConnectInfo& info) = 0;
    virtual void OnConnectedOutgoing(CStsSocket* socket, const SocketConnectInfo& info) = 0;
    virtual void OnConnectFailed(CStsSocket* socket) = 0;
    // Every check interval while connected.
    virtual void OnKeepAlive(CStsSocket* socket) = 0;
    // The socket wants to connect: the notify must call socket->Continue
    // (with its first bytes, if any) before it returns.
    virtual void OnConnectNeeded(CStsSocket* socket) = 0;

protected:
    ~IStsSocketNotify() = default;
};

class IStsSocketOwner {
public:
    virtual IStsSocketNotify* CreateSocketNotify(CStsSocket* socket) = 0;

protected:
    ~IStsSocketOwner() = default;
};

// Set by a transport that must finish work of its own before its manager
// may go: Stop of a connecting manager tells it, and QueryDestroy stays
// false until it is cleared.
class IStsStopNotify {
public:
    virtual void OnManagerStop(CStsSocketMgr* manager) = 0;

protected:
    ~IStsStopNotify() = default;
};

// The transport's accept set-up; its operations are the transport's own.
class IStsAcceptMethod {
protected:
    ~IStsAcceptMethod() = default;
};

struct StsAcceptInfo {
    IStsAcceptMethod* method;
    uint32_t value1;
    uint32_t value2;
    int32_t portChoice;
    const char16_t* arguments;  // valid while listening; null when none
};

class IStsSocketEnumerate {
public:
    virtual void OnSocket(CStsSocket* socket, const StsNode& target) = 0;

protected:
    ~IStsSocketEnumerate() = default;
};

// ---- Sockets ----

struct StsTraffic {
    uint64_t window = 0;       // bytes in the current window
    uint64_t total = 0;        // bytes of the windows rolled so far
    uint64_t totalAtRoll = 0;  // total at the last roll
};

enum StsSocketState : uint32_t {
    STS_SOCKET_STATE_DEACTIVATED = 0,
    STS_SOCKET_STATE_STALE = 1,
    STS_SOCKET_STATE_CLOSING = 2,
    STS_SOCKET_STATE_NEED_CONTINUE = 3,
    STS_SOCKET_STATE_CONNECTED = 4,
    STS_SOCKET_STATE_NOT_CONNECTED = 5,
};

struct StsSocketInfo {
    char16_t managerName[STS_MGR_NAME_CHARS];
    bool listening;
    uint32_t state;
    uint32_t windowStart;
    uint32_t lastReceive;
    FileTime connectedAt;
    StsTraffic receive;
    StsTraffic send;
};

class CStsSocket : public CStsTask, public IStsConnectionNotify {
public:
    void AddRef() override;
    void Release() override;

    // Cancels a pending connect and ends the connection.
    void Disconnect();
    // The same without taking the manager lock (the caller holds it).
    void DisconnectNow();
    // Closing, out of the connected list, and (unless stale) the manager
    // decides whether to move on to another target.
    void Failover();
    // Closing and dropping incoming data; out of the connected list.
    void SetClosing();
    // Cancels a pending connect and closes the connection gracefully.
    void Close();
    void SetConnectionOption(uint32_t value);
    // Layers the live connection (IStsConnection::SetFilter); false without
    // one.
    bool SetFilter(ITolmSocketFilter* filter);
    // False without a connection.
    bool Send(unsigned count, const SocketBuffer* buffers);
    bool Send(const void* data, uint32_t bytes);
    // Starts the connect that OnConnectNeeded asked for, with the first
    // bytes the link carries.
    void Continue(uint32_t bytes, const void* data);
    const StsNode& GetTarget() const { return m_target; }
    // Marks the socket for removal (once): its connect is cancelled, its
    // connection closed, and it goes when neither is left.
    void Deactivate();
    virtual bool HasTransactions() { return false; }
    void GetInfo(StsSocketInfo* info);
    // Moves the socket to a node with its address whose non-zero numbers
    // agree; when another live socket has that node, this one deactivates.
    bool Retarget(const StsNode& node);
    CStsSocketMgr* GetManager() const { return m_manager; }
    // The live connection, or none.
    TRef<IStsConnection> GetConnection();
    // Takes the port's tuning again (the ports table changed).
    void Retune();

    // IStsConnectionNotify.
    void OnConnected(IStsConnection* connection, const SocketConnectInfo& info) override;
    void OnConnectFailed(const SocketConnectInfo& info) override;
    void OnDisconnected(IStsConnection* connection) override;
    bool OnReceive(uint32_t bytes, const uint8_t* data, uint32_t* consumed) override;
    void OnSendQueueFull(bool full) override;

protected:
    friend class CStsSocketMgr;
    friend struct MemAccess;
    CStsSocket(CStsSocketMgr* manager, const StsNode& target);
    virtual ~CStsSocket();

    // Starts the connect; the default is plain TCP. A transport that wraps
    // links (TLS) replaces it.
    virtual bool StartConnect(uint32_t* outConnectId, const StsConnectParams& params);

    int32_t Run() override;

private:
    friend struct StsSocketMgrAccess;
    void ReconnectDecision();
    void AccountSend(uint64_t bytes);
    void RollWindows();
    void MarkConnected(IStsConnection* connection);

    CRefCount m_refCount{0};
    CStsSocketMgr* m_manager;  // referenced
    StsNode m_target;
    THashLink<CStsSocket> m_hashLink;
    TLink<CStsSocket> m_connectedLink;
    uint32_t m_windowStart = 0;
    uint32_t m_lastReceive = 0;  // odd once data has been received
    uint32_t m_lastSend = 0;
    FileTime m_connectedAt = 0;
    bool m_deactivated = false;
    bool m_stale = false;
    bool m_closing = false;
    bool m_dropIncoming = false;
    bool m_needContinue = false;
    bool m_sendQueueFull = false;
    StsTraffic m_receive;
    StsTraffic m_send;
    uint32_t m_connectId = 0;
    uint32_t m_connectStarted = 0;  // OR 1; 0 after a long-lived connection
    uint32_t m_connectedTime = 0;
    IStsConnection* m_conn = nullptr;
    IStsSocketNotify* m_notify = nullptr;
    uint32_t m_outBuffer1 = 0;
    uint32_t m_outBuffer2 = 0;
    uint32_t m_nagling = 0;

public:
    const StsNode& GetKey() const { return m_target; }
};

struct StsNodeKey {
    static uint32_t Hash(const StsNode& node) { return StsNodeHash(node); }
    static bool Equal(const StsNode& a, const StsNode& b) { return StsNodeEqual(a, b); }
};

// ---- Managers ----

class CStsSocketMgr : private IStsMonitorNotify {
public:
    // Joins the process's manager list; with server configuration it reads
    // its options from "StServer.ini" now and on every change.
    CStsSocketMgr(const char16_t* name, IStsSocketOwner* owner, uint32_t creationFlags);

    virtual void Stop();
    // True once stopped, holding no socket and without a stop notify: every
    // socket's OnSocketGone has returned, so nothing calls the owner again.
    virtual bool QueryDestroy();
    // The owner's reference (the one construction gives); the manager must
    // have been stopped. Sockets that still drain keep it until they go.
    void Release();

    void SetOptionFlags(uint32_t flags);
    uint32_t GetOptionFlags();
    void SetIdleTimeout(uint32_t timeoutMs, bool countSends);
    void SetCheckInterval(uint32_t intervalMs);
    void SetTargets(unsigned count, const StsNode* nodes, unsigned flags);
    void SetTargetAddresses(unsigned count, const NetAddress* addresses, unsigned flags);
    void GetTargets(TArray<StsNode>* targets);
    // Sends on one connected socket (the oldest; with round robin it then
    // moves to the end); false when none is connected.
    bool Send(unsigned count, const SocketBuffer* buffers);
    bool Send(const void* data, uint32_t bytes);
    // Sends on every connected socket; how many took the bytes.
    unsigned Broadcast(unsigned count, const SocketBuffer* buffers);
    unsigned Broadcast(const void* data, uint32_t bytes);
    // Up to max sockets (0: all): the connected ones when connectedOnly is
    // set or the manager listens, else all. The sockets visited.
    unsigned EnumerateSockets(IStsSocketEnumerate* callback, bool connectedOnly, unsigned max);
    void DisconnectAll();

    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }
    bool GetAcceptInfo(StsAcceptInfo* info);
    void StopListeningNow();
    // Listening managers only (StsAppWithListeners): the port choice
    // -2 is the program id, -3 the configuration's program hash.
    void StartListening(IStsAcceptMethod* method, uint32_t value1, uint32_t value2, int32_t portChoice,
                        const char16_t* arguments);
    // The port a default listening set-up bound (0 when none).
    uint16_t GetListenPort();

    void SetStopNotify(IStsStopNotify* notify);
    // Re-arms the manager's timer to run OnTimer after ms (keeping an
    // earlier time).
    void RearmTimer(uint32_t ms);

    const char16_t* GetName() const { return m_name; }
    bool QueryRunning();
    bool QueryListening();
    uint32_t GetState();
    uint32_t GetMultiplier();
    uint32_t GetIdleTimeout();
    uint32_t GetCheckInterval();
    unsigned GetSocketCount();
    unsigned GetConnectedCount();

    // Managers alive in the process (released ones draining included).
    static unsigned GetLiveCount();

protected:
    friend class CStsSocket;
    friend struct MemAccess;
    virtual ~CStsSocketMgr();

    // A reference of the library's own (sockets, runs), which never asks
    // for a stopped manager.
    void HoldRef() { m_refCount.AddRef(); }
    void DropRef();
    class CHold {
    public:
        explicit CHold(CStsSocketMgr* manager) : m_manager(manager) { m_manager->HoldRef(); }
        ~CHold() { m_manager->DropRef(); }
        CHold(const CHold&) = delete;
        CHold& operator=(const CHold&) = delete;
        CStsSocketMgr* operator->() const { return m_manager; }

    private:
        CStsSocketMgr* m_manager;
    };
    // Files a socket a derived CreateSocket made: asks the owner for its
    // notify, enters it among the manager's sockets and schedules its task.
    CStsSocket* RegisterSocket(CStsSocket* socket, IStsConnection* connection);

    // Replaceable steps. Accept filter and hooks run under the lock.
    virtual bool AcceptFilter(const SocketConnectInfo& info);
    // A listener accepted a connection: the socket made for it hears the
    // connection's callbacks.
    virtual void OnAccept(IStsConnection* connection, const SocketConnectInfo& info);
    virtual void OnListenerClosed();
    // Makes the socket for a target (and an accepted connection or null)
    // and asks the owner for its notify; under the lock.
    virtual CStsSocket* CreateSocket(const StsNode& target, IStsConnection* connection);
    // The listening set-up; the default listens on the port with the
    // platform's sockets.
    virtual bool Listen(uint32_t value1, uint32_t value2, uint32_t port, const char16_t* arguments);
    virtual void StopListening(uint32_t value1, uint32_t value2, uint32_t port, const char16_t* arguments);
    // The manager's timer: ms until it is wanted again, or UINT32_MAX.
    virtual uint32_t OnTimer();
    // Whether a closed socket reconnects to its own target (true) or the
    // work moved to another target.
    bool QueryReconnect(CStsSocket* socket, bool force);

    IStsSocketOwner* GetOwner() const { return m_owner; }
    CCriticalSection m_lock;

private:
    class CTimerTask final : public CStsTask {
    public:
        explicit CTimerTask(CStsSocketMgr* manager) : m_manager(manager) {}
        ~CTimerTask() { StsTaskDestroyTimer(this); }
        int32_t Run() override;

    private:
        CStsSocketMgr* m_manager;
    };
    class CListenFactory;

    void OnXml(const IXmlNode*) override {}
    void OnConfig(const Config* config) override;
    void OnWatchClosed() override;

    void ConnectTargets(unsigned count, const StsNode* targets, unsigned flags);
    CStsSocket* FindLive(const StsNode& target);
    CStsSocket* NextSender();
    void ReadOption(const Config* config, const char16_t* option, uint32_t* value, bool* found);
    uint32_t ResolvePort(int32_t portChoice);
    ISocketNotify* HandleAccept(ISocket* socket, const SocketConnectInfo& info);

    CRefCount m_refCount{1};
    IStsSocketOwner* m_owner;
    char16_t m_name[STS_MGR_NAME_CHARS] = {};
    uint32_t m_creationFlags;
    uint32_t m_state = STS_MGR_STATE_RUNNING;
    uint32_t m_optionFlags = 0;
    uint32_t m_idleTimeout = STS_MGR_IDLE_TIMEOUT_MS;
    uint32_t m_checkInterval = STS_MGR_CHECK_INTERVAL_MS;
    uint32_t m_multiplier = 1;
    bool m_released = false;
    IStsStopNotify* m_stopNotify = nullptr;
    IStsAcceptMethod* m_acceptMethod = nullptr;
    uint32_t m_listeners = 0;
    bool m_listening = false;
    uint32_t m_acceptValue1 = 0;
    uint32_t m_acceptValue2 = 0;
    int32_t m_portChoice = 0;
    uint32_t m_port = 0;
    TArray<char16_t> m_acceptArguments;
    ISocketListener* m_listener = nullptr;
    CListenFactory* m_listenFactory = nullptr;
    CStsWatch* m_watch = nullptr;
    THash<CStsSocket, StsNode, StsNodeKey> m_connsByAddress;
    // Sockets out of m_connsByAddress whose OnSocketGone is still running.
    uint32_t m_socketsGoing = 0;
    TList<CStsSocket> m_socketsConnected;
    TArray<StsNode> m_targets{5};
    CTimerTask m_timer{this};
    TLink<CStsSocketMgr> m_globalLink;

    friend struct StsSocketMgrAccess;
};

// The module's start (initial stage): registers the socket counters and,
// with server configuration, hands "DisableNoDataTimeout" to the transport.
void StsSocketInitialize();
// Walks every manager's sockets until max have been visited (0: all).
unsigned StsSocketEnumerateAll(IStsSocketEnumerate* callback, bool connectedOnly, unsigned max);
// Every live socket takes its port's tuning again.
void StsSocketRetuneAll();
// Back to the default traffic window (tests; StsAppReset).
void StsSocketReset();
// The process-wide traffic window ("BandwidthIntervalSeconds").
uint32_t StsSocketGetTrafficInterval();
// The socket counters: idle disconnects, send queue full, send queue full now.
uint32_t StsSocketGetCounter(unsigned index);
constexpr unsigned STS_SOCKET_COUNTER_IDLE_DISCONNECT = 0;
constexpr unsigned STS_SOCKET_COUNTER_QUEUE_FULL = 1;
constexpr unsigned STS_SOCKET_COUNTER_QUEUE_FULL_NOW = 2;
constexpr unsigned STS_SOCKET_COUNTERS = 3;
