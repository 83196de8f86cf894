#pragma once
// The message connection's record, shared by its receive, key and send
// halves and by the packer.

#include <cstddef>
#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"
#include "Services/Crypt/CptRc4.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgConn.h"

constexpr uint32_t MSGCONN_FLAG_OPEN = 0x2;
constexpr uint32_t MSGCONN_FLAG_SEND = 0x4;
constexpr uint32_t MSGCONN_FLAG_PRIVATE_HEAP = 0x8;

// The most flush times a send window remembers.
constexpr uint32_t MSG_SEND_WINDOW_MAX = 64;

// Bytes with a read position: appended at the end, consumed from the front.
// Room at the end is handed out uninitialised, for decoders to fill.
struct MsgByteQueue {
    MsgByteQueue() = default;
    MsgByteQueue(const MsgByteQueue&) = delete;
    MsgByteQueue& operator=(const MsgByteQueue&) = delete;
    ~MsgByteQueue();

    uint32_t Unread() const { return count - read; }
    const uint8_t* Front() const { return data + read; }
    // count more bytes of room at the end; filled with Commit.
    uint8_t* Reserve(uint32_t more);
    void Commit(uint32_t more) { count += more; }
    void Append(const void* bytes, uint32_t more);
    void Consume(uint32_t used) { read += used; }
    // Moves the unread bytes to the front.
    void Compact();
    void Clear() { count = read = 0; }

    uint8_t* data = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    uint32_t read = 0;
};

struct MsgSendWindow {
    uint32_t periodMs = 0;  // 0: no window
    uint32_t maxFlushes = 0;
    uint32_t times[MSG_SEND_WINDOW_MAX] = {};
    uint32_t first = 0;
    uint32_t count = 0;
};

struct MsgConn {
    uint32_t flags = 0;
    IoSocket* socket = nullptr;
    uint32_t protocol = 0;
    MsgChannel* channel = nullptr;
    uint32_t maxSize = 0;
    uint32_t reason = DISCONNECT_NONE;
    TLink<MsgConn> queueLink;
    MsgQueue* queue = nullptr;
    int32_t lastMsgId = -1;
    int32_t prevMsgId = -1;
    // The message whose id was read and whose body is not complete yet.
    const MsgRecvEntry* recvMsgPacked = nullptr;
    uint32_t floodCount = 0;
    uint32_t floodWindowStart = 0;
    MsgByteQueue rawQueue;
    MsgByteQueue streamQueue;
    MsgBlockHeap* heap = nullptr;
    // Send state.
    uint32_t sendCursor = 0;
    MsgSendWindow window;
    uint8_t sendBuffer[MSG_SEND_BUFFER_BYTES];
    // Encryption state.
    uint32_t mode = MSGCONN_MODE_CLIENT_START;
    MsgEncryptCallback encrypt = nullptr;
    uint8_t seed[MSG_SEED_BYTES] = {};
    CKeyRc4 recvRc4;
    CKeyRc4 sendRc4;
};

// Appends packed bytes to the send buffer, flushing each time it fills.
void MsgConnWriteBytes(MsgConn* conn, const void* data, size_t bytes);
void MsgConnReset(MsgConn* conn);
// Cuts the complete records of the raw queue into the stream queue; false
// for a compressed body that does not decode to its stated size.
bool MsgConnDecodeRecords(MsgConn* conn);
// The key exchange: replaces the seed with the shared secret's first bytes
// and sends the public value. False when the parameters are malformed or
// unsafe.
bool MsgConnKeyExchange(MsgConn* conn, uint32_t paramBytes, const void* params);
// Seeds with the given bytes (a multiple of 4, at most 20 used), or with
// random bytes when bytes is 0; false when no random bytes can be had.
bool MsgConnSetSeed(MsgConn* conn, uint32_t bytes, const void* data);
// The set-up record handlers (types 1 and 2).
namespace Msg::Raw {
MsgResult ClientRecvEncrypt(MsgConn* conn, MsgDispatchValue* dispatchValue, const uint8_t* record);
MsgResult ClientRecvError(MsgConn* conn, MsgDispatchValue* dispatchValue, const uint8_t* record);
}  // namespace Msg::Raw

// The connection's RC4 keying: the key (at most 20 bytes, zero-padded) mixed
// with the first five steps of SHA-1's compression becomes the RC4 key.
void Rc4Init(CKeyRc4* state, uint32_t keyBytes, const void* key);
