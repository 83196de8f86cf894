#pragma once
// Message connections: one binary-protocol connection to the login or the
// game server over a socket record.
//
// The connection sends its Diffie-Hellman public value at creation; the
// server answers with a seed record, after which both directions run RC4
// (one key, one state per direction). The server's stream is a sequence of
// records {u16 packedBytes, u16 rawBytes, body}: plain when packedBytes is 0,
// else one LZ4 block of exactly rawBytes. The decoded bytes are messages back
// to back, each starting with its 16-bit id; they are unpacked by their
// definitions and handed to the handlers of the channel. The client's own
// stream is the packed messages enciphered, without records.
//
// Everything here runs on the thread that owns the connection (the client
// context thread); nothing is locked.

#include <cstdint>

#include "Services/Msg/MsgPack.h"

struct IoSocket;
struct MsgConn;
struct MsgQueue;

// The error value of the login and game connections: error 0 success, 0xFFFF
// pending, 1 cancelled.
struct NetErrorInfo {
    uint16_t error;
    uint16_t product;
    uint16_t module;
    uint16_t line;
};
static_assert(sizeof(NetErrorInfo) == 8);

constexpr uint16_t NET_PENDING = 0xFFFF;

enum MsgConnMode : uint32_t {
    MSGCONN_MODE_CLIENT_START = 1,
    MSGCONN_MODE_ENCRYPTED = 2,
};

// Why a connection's stream stopped.
enum MsgDisconnectReason : uint32_t {
    DISCONNECT_NONE = 0,
    DISCONNECT_DISPATCH_FAILED = 1,
    DISCONNECT_BAD_COUNT = 2,
    DISCONNECT_MISSING_HANDLER = 3,
};

// The dispatcher's error codes.
extern const char ERR_NO_HANDLER[];
extern const char ERR_FLOODING[];
extern const char ERR_DISPATCH_FAILED[];

// The owner's value that every dispatch call hands to handlers, hooks and
// the encrypt callback.
using MsgDispatchValue = void*;

// Told when the server's seed record has switched the connection to the
// encrypted mode, or with the server's error record; a failure result fails
// the set-up.
using MsgEncryptCallback = MsgResult (*)(MsgDispatchValue* dispatchValue, const NetErrorInfo* status);

// The key-exchange parameter block: version (u32, 1), generator (u32), the
// 512-bit modulus and the server's public value (64 bytes each), all
// little-endian. The deployment's values are a setting.
constexpr uint32_t MSG_KEY_PARAMS_BYTES = 136;
constexpr uint32_t MSG_SEED_BYTES = 20;

// Creates a connection on the channel (protocol, side 0), keyed as the
// parameters say, and sends its public value through the socket (when there
// is one). A seed of seedBytes 0 is drawn from the secure random source.
// Null when nothing is registered for the protocol, or when the key exchange
// cannot be made (a malformed or unsafe parameter block, no random bytes):
// the caller drops the link.
MsgConn* MsgConnCreate(IoSocket* socket, uint32_t protocol, MsgEncryptCallback encrypt, uint32_t keyParamBytes,
                       const void* keyParams, uint32_t seedBytes, const void* seed);
// Releases the channel; with closeSocket, releases the socket record too;
// a non-zero player id clears that player's connection of the thread.
void MsgConnDestroy(MsgConn* conn, bool closeSocket, uint32_t playerId);

// Feeds received bytes.
MsgResult MsgConnDispatch(MsgConn* conn, const void* bytes, uint32_t count, MsgDispatchValue* dispatchValue);
void MsgConnGetDisconnectInfo(const MsgConn* conn, uint32_t* reason, uint32_t* lastMsgId);
void MsgConnSetNagle(MsgConn* conn, bool on);
uint32_t MsgConnGetMode(const MsgConn* conn);
uint32_t MsgConnGetProtocol(const MsgConn* conn);
bool MsgConnIsOpen(const MsgConn* conn);

// Sends a record whose first word is its message id and whose size is its
// definition's record size. Dropped (silently) on a null connection and
// before the encrypted mode.
void MsgConnSend(MsgConn* conn, uint32_t recordBytes, const void* record);
void MsgConnSetQueue(MsgConn* conn, MsgQueue* queue);
// periodMs must not be 0.
void MsgConnSetSendWindow(MsgConn* conn, uint32_t periodMs, uint32_t maxFlushes);
// Enciphers and writes the unsent bytes now.
void MsgConnFlush(MsgConn* conn);
void MsgConnFlushIfPending(MsgConn* conn);
constexpr uint32_t MSG_SEND_BUFFER_BYTES = 1460;

MsgQueue* MsgQueueCreate(uint32_t periodMs);
void MsgQueueDestroy(MsgQueue* queue);
// Flushes every queued connection whose send window has room, then resets
// the thread's block allocator (records of earlier dispatches go).
void MsgQueueFlush(MsgQueue* queue);

// ---- Key material and random bytes ----

// The parameter block connections are made with (a setting); 0 bytes until set.
const uint8_t* MsgGetKeyParams(uint32_t* outBytes);
// Stores a copy; a block that is not 136 bytes of version 1 is refused.
bool MsgSetKeyParams(uint32_t bytes, const void* params);

// Fills the buffer from the secure random source; false when it fails.
bool RandomBytes(uint32_t bytes, void* buffer);
bool RandomDword(uint32_t* value);
// Tests only: a deterministic source in place of the secure one (null
// restores it).
using MsgRandomSource = bool (*)(uint32_t bytes, void* buffer);
void MsgRandomSetSourceForTests(MsgRandomSource source);

// Registers the module's property slot and exit teardown.
void MsgStartup();
