#pragma once
// TCP connections and listeners on the Socket pool.
//
// What owners rely on: one OnConnect or OnConnectFailed per connect; received
// bytes in order, the part an OnRead leaves unconsumed handed over again
// (ahead of new bytes) next time; writes that never block and go out in call
// order; exactly one OnClose for a connection that got OnConnect (or was
// accepted). Notifications run on Socket pool threads, outside every lock of
// this layer, except CreateNotify, which runs on the "SocketListen" thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"

constexpr uint32_t SOCKET_READ_BUFFER_BYTES = 1460;
constexpr uint32_t SOCKET_CONNECT_TIMEOUT_DEFAULT_MS = 10000;
// A socket that may be handed to another process.
constexpr unsigned SOCKET_FLAG_ENABLE_DUP = 0x1;
// The size of the record that carries a duplicated socket to its new process.
constexpr unsigned SOCKET_PROTOCOL_INFO_BYTES = 372;

// The remote address followed by the local one.
struct SocketConnectInfo {
    NetAddress remote;
    NetAddress local;
};
static_assert(sizeof(SocketConnectInfo) == 56);

struct SocketBuffer {
    uint32_t length;
    const void* data;
};

class ISocket;

class ISocketWriteNotify {
public:
    // False closes the connection.
    virtual bool OnSendComplete(ISocket* socket, bool succeeded, uint32_t length, const void* buffer) = 0;

protected:
    ~ISocketWriteNotify() = default;
};

class ISocketNotify {
public:
    // True starts reading.
    virtual bool OnConnect(ISocket* socket, const SocketConnectInfo& info) = 0;
    virtual void OnConnectFailed(const SocketConnectInfo& info) = 0;
    virtual void OnClose(ISocket* socket) = 0;
    // The bytes received and not yet consumed; *outBytesProcessed tells how
    // many of them were used. False stops reading.
    virtual bool OnRead(ISocket* socket, uint32_t bytesAvailable, const uint8_t* buffer,
                        uint32_t* outBytesProcessed) = 0;
    // *pendingFlag (a 32-bit bool) tells whether writes are queued.
    virtual void OnWriteState(ISocket* socket, const uint32_t* pendingFlag) = 0;

protected:
    ~ISocketNotify() = default;
};

class ISocketNotifyFactory {
public:
    // The notify of an accepted connection; null refuses it.
    virtual ISocketNotify* CreateNotify(ISocket* socket, const SocketConnectInfo& info) = 0;
    virtual void Release() = 0;

protected:
    ~ISocketNotifyFactory() = default;
};

class ISocket {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;
    // Resets the connection (no graceful shutdown); a second call does nothing.
    virtual void Close() = 0;
    virtual void SetNagle(bool enabled) = 0;
    // Copies the bytes; false once the connection is closed.
    virtual bool Write(unsigned bufferCount, const SocketBuffer* buffers) = 0;
    virtual bool Write(uint32_t length, const void* data) = 0;
    // Sends the caller's buffer, which must live until OnSendComplete.
    virtual bool WriteAsync(ISocketWriteNotify* notify, uint32_t length, const void* buffer) = 0;
    // How many bytes of the stream have reached this end so far: those
    // handed to OnRead (used or not), those read and not yet handed, and
    // those the system holds for the next read. An owner that takes this
    // before a write knows which bytes came before it.
    virtual uint64_t ReceivedBytes() = 0;
    // For a connection made with SOCKET_FLAG_ENABLE_DUP: the record that lets
    // the process processId take the connection over; reading stops here.
    virtual bool Duplicate(TArray<uint8_t>* outProtocolInfo, uint32_t processId) = 0;
    // Lets go of a duplicated connection without ending it.
    virtual void CloseDuplicated() = 0;

protected:
    ~ISocket() = default;
};

class ISocketListener {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;
    virtual void SetBufferSizes(uint32_t sendBytes, uint32_t receiveBytes) = 0;
    // Once this returns, no connection is accepted on the listener any more.
    virtual void Close() = 0;
    // Takes over a connection another process duplicated, with bytes it has
    // already received.
    virtual bool AcceptDuplicated(uint32_t protocolInfoLength, const uint8_t* protocolInfo, uint32_t dataLength,
                                  const uint8_t* data) = 0;
    // The port actually bound.
    virtual uint16_t GetPort() = 0;

protected:
    ~ISocketListener() = default;
};

// Starts a connect; the notify hears OnConnect or OnConnectFailed. sendData
// (may be empty) goes out first once connected. A time-out of 0 means 10 s;
// a local address or port of 0 leaves the choice to the system; buffer sizes
// of 0 keep the system's. *outConnectId (never 0) names the attempt for
// SocketCancelConnect. False only for arguments that make no attempt.
bool SocketConnect(uint32_t* outConnectId, const NetAddress& remoteAddress, ISocketNotify* notify,
                   uint32_t sendLength, const void* sendData, uint32_t timeoutMs, const NetAddress* localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes, unsigned flags);
// The connect fails (OnConnectFailed) if it is still pending.
void SocketCancelConnect(uint32_t connectId);
// Listens on the address (null or empty: every address, IPv4 and IPv6) and
// port (0: one the system picks); the caller holds one reference.
bool SocketCreateListener(uint16_t port, ISocketNotifyFactory* factory, ISocketListener** outListener,
                          uint32_t sendBufferBytes, uint32_t receiveBufferBytes, const NetAddress* address,
                          unsigned flags);
// Stops the listener thread; every listener must have been released.
void SocketShutdown();

// The start-up of the socket module: its lock and lists.
void ExeSocketStartup();
