#pragma once
// TolmSocket: the reference-counted TCP socket that the program's network
// users hold. It wraps one socket of the platform layer, reports connect,
// data and close to its user's notify interface, sends the user's connect
// data as the first bytes of the link, offers a filter slot through which a
// layer such as TLS sees all traffic, routes accepted links by their first
// bytes, and closes accepted links that send nothing within 10 seconds.
//
// Notifications run on the Socket pool's threads. A socket is created with
// one reference (the link's own), which the connect-failed or disconnect
// notification releases; users hold further references while they keep it.

#include <cstdint>

#include "Core/Platform/Common/Address.h"
#include "Core/Platform/Common/Socket.h"

class ITolmSocket;

struct TolmConnectInfo {
    NetAddress remote;
    NetAddress local;
    uint32_t connType;
};

// What an accepted link's owner learns with it.
struct TolmAcceptInfo {
    NetAddress first;   // the socket's remote address
    NetAddress second;  // its local address
    uint32_t value1;    // the prefix's first value (header form), else 0
    uint32_t value2;    // the prefix's second value (header form), else 0
    void* user;         // the listener's user word
    uint32_t connType;
    uint32_t bytesLeft;        // bytes received after the prefix
    const uint8_t* data;       // those bytes
    uint32_t* used;            // the owner adds what it consumed of them
};

class ITolmSocketNotify {
public:
    // True starts reading.
    virtual bool OnConnect(ITolmSocket* socket, const TolmConnectInfo& info) = 0;
    virtual void OnConnectFailed(const TolmConnectInfo& info) = 0;
    virtual bool OnAccept(ITolmSocket* socket, const TolmAcceptInfo& info) = 0;
    virtual void OnReserved() {}
    virtual void OnDisconnect(ITolmSocket* socket) = 0;
    // *used gets the bytes consumed; false closes the link.
    virtual bool OnRead(ITolmSocket* socket, uint32_t bytes, const uint8_t* data, uint32_t* used) = 0;
    virtual void OnSendQueue(ITolmSocket* socket, uint32_t state) = 0;

protected:
    ~ITolmSocketNotify() = default;
};

// A layer that sees all of a socket's traffic (TLS).
class ITolmSocketFilter {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Attach(ITolmSocket* socket, ITolmSocketNotify* notify, ISocket* platformSocket) = 0;
    // Sends the user's bytes through the layer onto the platform socket.
    virtual bool Send(ISocket* platformSocket, unsigned count, const SocketBuffer* buffers) = 0;
    // Received bytes on their way to the notify.
    virtual bool Receive(ITolmSocketNotify* notify, ITolmSocket* socket, uint32_t bytes, const uint8_t* data,
                         uint32_t* used) = 0;
    virtual void Closed(ITolmSocketNotify* notify, ITolmSocket* socket) = 0;

protected:
    ~ITolmSocketFilter() = default;
};

class ITolmSocket {
public:
    virtual void Release() = 0;
    virtual void AddRef() = 0;
    virtual unsigned GetRefCount() = 0;
    // Abortive close; the socket must be connected.
    virtual void Close() = 0;
    virtual void SetNagle(bool on) = 0;
    virtual bool SendBuffers(unsigned count, const SocketBuffer* buffers) = 0;
    virtual bool Send(uint32_t bytes, const void* data) = 0;
    // Not with a filter: the filter would not see the bytes.
    virtual bool SendNotify(ISocketWriteNotify* completion, uint32_t bytes, const void* data) = 0;
    virtual bool Duplicate(TArray<uint8_t>* outProtocolInfo, uint32_t processId) = 0;
    virtual void CloseDuplicated() = 0;
    virtual void SetNotify(ITolmSocketNotify* notify) = 0;
    // Releases the previous filter, then attaches the new one.
    virtual void SetFilter(ITolmSocketFilter* filter) = 0;

protected:
    ~ITolmSocket() = default;
};

// The connection type of connect data: the first byte, or the second when
// the first is 0 and there are more than 11 bytes; 0 without data.
uint32_t TolmSocketGetConnType(uint32_t bytes, const uint8_t* data);

// Starts a connect; the notify hears OnConnect or OnConnectFailed. A time-out
// of 0 means 10 s; buffer sizes of 0 keep the system's. *outConnectId names
// the attempt for SocketCancelConnect. False when no attempt was made.
bool TolmSocketConnect(uint32_t* outConnectId, const NetAddress& remote, ITolmSocketNotify* notify,
                       uint32_t connectBytes, const void* connectData, const NetAddress* local, uint16_t localPort,
                       uint32_t timeoutMs, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);

// ---- Accepted links ----

// The first bytes of an accepted link, read before its owner is known.
struct TolmConnectPrefix {
    bool headerForm;  // byte 0 was 0: a header of at least 12 bytes
    uint32_t connType;
    uint32_t value1;
    uint32_t value2;
    uint32_t bytes;   // the prefix's length
};
// False when the bytes do not (yet) hold a valid prefix.
bool TolmSocketParsePrefix(uint32_t bytes, const uint8_t* data, TolmConnectPrefix* out);

// Finds the notify and the user word of the listener for a prefix; false
// when none takes it. Installed by the listener registry.
using TolmListenerLookup = bool (*)(const TolmConnectPrefix& prefix, ITolmSocketNotify** notify, void** user);
void TolmSocketSetListenerLookup(TolmListenerLookup lookup);

// Makes the socket factory of a platform listener: each accepted link
// becomes a TolmSocket without notify that waits on the no-data list until
// its prefix names its owner.
ISocketNotifyFactory* TolmSocketCreateAcceptFactory();

// Turns the no-data time-out of accepted links on or off (on by default
// once the first link is accepted).
void TolmSocketSetNoDataTimeout(bool enabled);
// Links closed by the no-data time-out since start-up.
uint32_t TolmSocketGetNoDataCloses();
// Accepted links waiting for their first bytes now.
uint32_t TolmSocketGetNoDataWaiting();
// The time-out of accepted links and the shortest wait of its timer.
constexpr uint32_t TOLM_NO_DATA_TIMEOUT_MS = 10000;
constexpr uint32_t TOLM_NO_DATA_MIN_WAIT_MS = 2000;

// ---- Random bytes and security contexts ----

// XORs bytes from the system's secure random source into the buffer;
// false (buffer unchanged, an Error line) when the source fails.
bool TolmRandomXor(uint32_t bytes, void* buffer);

enum TolmSecurityResult : unsigned {
    TOLM_SECURITY_OK = 0,
    TOLM_SECURITY_LOGON_DENIED = 11,
    TOLM_SECURITY_FAILED = 48,
    TOLM_SECURITY_NO_SESSION_KEY = 51,
};

// The integrated login of a domain account without a password. No such
// service exists on this platform: every operation fails (48, or 51 for the
// session key) and says so in the log.
class TolmSecurityContext {
public:
    unsigned AcquireCredentials(const char* domain, unsigned domainLength, const char* user, unsigned userLength,
                                const char* password, unsigned passwordLength);
    unsigned AcquireDefaultCredentials();
    unsigned Step(const uint8_t* input, uint32_t inputBytes, TArray<uint8_t>* output, bool* complete);
    unsigned GetUserName(TArray<uint8_t>* output);
    unsigned GetSessionKey(TArray<uint8_t>* output);
    ~TolmSecurityContext();

private:
    friend TolmSecurityContext* TolmSecurityContextCreate(const char* package, bool outbound);
    friend struct MemAccess;
    TolmSecurityContext() = default;

    char* m_package = nullptr;
    bool m_outbound = false;
};

// MemDelete frees it.
TolmSecurityContext* TolmSecurityContextCreate(const char* package, bool outbound);

// Registers the shutdown of the no-data timer.
void TolmSocketStartup();
