#pragma once
// Socket records: each outgoing (or accepted) connection of the binary
// message framework is an IoSocket that turns the socket layer's
// notifications into calls of one notify procedure with a code. The record
// is reference counted: the connection holds one reference from the connect
// until the disconnect notification, and whoever keeps the record (the
// network client) holds its own from code 1 on.
//
// Notify procedures run on the socket layer's threads and must hand the work
// to their own thread.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Address.h"

struct IoSocket;
class ITolmSocketFilter;

enum IoSocketNotifyCode : unsigned {
    IO_SOCKET_CONNECT_FAILED = 0,  // called with a null record
    IO_SOCKET_CONNECTED = 1,
    IO_SOCKET_DISCONNECTED = 2,
    IO_SOCKET_ACCEPTED = 3,
    IO_SOCKET_DATA = 4,
};

struct IoSocketNotifyData {
    void* user;          // the user object given to the connect or accept handler
    uint32_t connectId;  // codes 0 and 1
    NetAddress remote;   // codes 0, 1 and 3
    NetAddress local;    // codes 1 and 3
    uint32_t connType;   // code 3: the connection type of the accepted link
    const uint8_t* data; // code 4: the bytes received
    uint32_t bytes;
    uint32_t consumed;   // code 4: set by the procedure, handed back to the socket layer
};

// For codes 1 and 4, false closes the connection; other codes ignore it.
using IoSocketNotifyProc = bool (*)(IoSocket* socket, unsigned code, IoSocketNotifyData* data, void* userArea);

// The socket layer's connect options (0 everywhere takes its defaults).
struct IoSocketConnectOptions {
    uint32_t timeoutMs;
    uint32_t sendBufferBytes;
    uint32_t receiveBufferBytes;
};

// Draws a connect id (never 0), makes a record and starts the connect; the
// data, when given, are the first bytes of the link. False when no connect
// was started (the procedure is not called then).
bool IoSocketConnect(uint32_t* outConnectId, const NetAddress& remote, IoSocketNotifyProc proc, void* user,
                     const void* sendData, uint32_t sendBytes, const IoSocketConnectOptions* options = nullptr);
// Cancels every pending connect of the procedure (connectId 0) or the one
// with that id; each reports code 0.
void IoSocketCancel(IoSocketNotifyProc proc, uint32_t connectId);

void IoSocketAddRef(IoSocket* socket);
void IoSocketRelease(IoSocket* socket);
// Abortive close of the connection; the disconnect notification follows.
void IoSocketClose(IoSocket* socket, bool flag = false);
// on = false sends without coalescing delay (TCP no-delay).
void IoSocketSetNagle(IoSocket* socket, bool on);
bool IoSocketSend(IoSocket* socket, const void* data, uint32_t bytes);
// Puts a filter layer under the record's socket (after code 1).
void IoSocketSetFilter(IoSocket* socket, ITolmSocketFilter* filter);
// The value the owner keeps with the record (the network client keeps its
// connection record there).
void IoSocketSetUser(IoSocket* socket, void* user);
void* IoSocketGetUser(IoSocket* socket);
// The area the notify procedure may use for its own state.
void* IoSocketGetUserArea(IoSocket* socket);
bool IoSocketIsConnected(IoSocket* socket);

// ---- Accepting ----

struct IoSocketAcceptHandler {
    uint32_t connType;
    IoSocketNotifyProc proc;
    uint32_t buildId;    // 0: any
    uint32_t programId;  // 0: any
    void* user;
};

class ITolmSocket;

// A listener's handlers; the first whose connection type matches and whose
// build and program ids are 0 or equal takes an incoming link.
class CIoSocketAcceptList {
public:
    void Add(const IoSocketAcceptHandler& handler);
    // False (and a Debug line) when no handler takes the link; otherwise a
    // record is made for the handler, which hears code 3.
    bool Accept(ITolmSocket* socket, uint32_t connType, uint32_t buildId, uint32_t programId,
                const NetAddress& remote, const NetAddress& local);

private:
    TArray<IoSocketAcceptHandler> m_handlers;
};
