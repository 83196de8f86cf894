// Message connections: creation, the set-up records, the server's record
// stream and the stream dispatcher.

#include <lz4.h>

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Services/IoSocket/IoSocket.h"
#include "Services/Msg/MsgConnInt.h"
#include "Services/Msg/MsgPerf.h"
#include "Services/Msg/MsgProp.h"

const char ERR_NO_HANDLER[] = "ERR_NO_HANDLER";
const char ERR_FLOODING[] = "ERR_FLOODING";
const char ERR_DISPATCH_FAILED[] = "ERR_DISPATCH_FAILED";

namespace {

constexpr const char STREAM_FUNCTION[] = "Msg::DispatchStream";
constexpr uint32_t RECORD_HEADER_BYTES = 4;
constexpr uint32_t FLOOD_WINDOW_MS = 1000;

enum SetupType : uint8_t {
    SETUP_INVALID = 0,
    SETUP_ENCRYPT = 1,
    SETUP_ERROR = 2,
    SETUP_TYPES = 3,
};

MsgResult RecvInvalid(MsgConn* conn, MsgDispatchValue*, const uint8_t*) {
    return MsgResult::Fail("RecvInvalid", "Msg::Raw::RecvInvalid", __FILE__, __LINE__,
                           static_cast<uint32_t>(conn->lastMsgId), static_cast<uint32_t>(conn->prevMsgId));
}

using SetupHandler = MsgResult (*)(MsgConn* conn, MsgDispatchValue* value, const uint8_t* record);
constexpr SetupHandler s_setupHandlers[SETUP_TYPES] = {&RecvInvalid, &Msg::Raw::ClientRecvEncrypt,
                                                       &Msg::Raw::ClientRecvError};

MsgResult ConnFail(const MsgConn* conn, const char* code, const char* function, unsigned line) {
    return MsgResult::Fail(code, function, __FILE__, line, static_cast<uint32_t>(conn->lastMsgId),
                           static_cast<uint32_t>(conn->prevMsgId));
}

// One set-up record from the front of the bytes; *used gets its length.
MsgResult DispatchSetup(MsgConn* conn, const uint8_t* bytes, uint32_t count, MsgDispatchValue* value,
                        uint32_t* used) {
    if (!DATA_CHECK_OK(count >= 2 && bytes[1] <= count && bytes[0] < SETUP_TYPES && bytes[1] != 0,
                       "set-up record: type %u, length %u of %u bytes", count ? bytes[0] : 0u,
                       count >= 2 ? bytes[1] : 0u, count))
        return ConnFail(conn, "Raw dispatch failed", "MsgConnDispatch", __LINE__);
    const MsgResult result = s_setupHandlers[bytes[0]](conn, value, bytes);
    if (!result.IsSuccess())
        return ConnFail(conn, "Raw dispatch failed", "MsgConnDispatch", __LINE__);
    *used = bytes[1];
    if (MsgPerfEnabled())
        MsgPerfAdd(1, bytes[1]);
    return MsgResult::Ok();
}

}  // namespace

// Cuts complete records off the raw queue into the stream queue; false for
// a compressed body that does not decode to its stated size. Compressed
// bodies decode straight into the stream queue.
bool MsgConnDecodeRecords(MsgConn* conn) {
    MsgByteQueue& raw = conn->rawQueue;
    while (raw.Unread() >= RECORD_HEADER_BYTES) {
        const uint8_t* header = raw.Front();
        const uint32_t packedBytes = BytesLoadLe16(header);
        const uint32_t rawBytes = BytesLoadLe16(header + 2);
        const uint32_t bodyBytes = packedBytes ? packedBytes : rawBytes;
        if (raw.Unread() < RECORD_HEADER_BYTES + bodyBytes)
            break;
        const uint8_t* body = header + RECORD_HEADER_BYTES;
        if (packedBytes) {
            uint8_t* out = conn->streamQueue.Reserve(rawBytes);
            const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(body), reinterpret_cast<char*>(out),
                                                    static_cast<int>(packedBytes), static_cast<int>(rawBytes));
            if (!DATA_CHECK_OK(decoded == static_cast<int>(rawBytes),
                               "stream record: %u compressed bytes decode to %d, not %u", packedBytes, decoded,
                               rawBytes))
                return false;
            conn->streamQueue.Commit(rawBytes);
        } else {
            conn->streamQueue.Append(body, rawBytes);
        }
        if (MsgPerfEnabled())
            MsgPerfAdd(1, rawBytes);
        raw.Consume(RECORD_HEADER_BYTES + bodyBytes);
    }
    if (!raw.Unread())
        raw.Clear();
    return true;
}

namespace {

// A message counts in the window it arrives in: a window that ended is
// closed before the message is counted, so that a connection which kept to
// the limit in one window starts the next one with a clean count.
bool CheckFlood(MsgConn* conn, uint32_t msgId, MsgDispatchValue* value) {
    const MsgFloodHooks& hooks = MsgChannelGetFloodHooks(conn->channel);
    const uint32_t now = TimeGetMs();
    if (now - conn->floodWindowStart > FLOOD_WINDOW_MS) {
        conn->floodWindowStart = now;
        conn->floodCount = 0;
    }
    if (!hooks.counts || hooks.counts(msgId))
        ++conn->floodCount;
    const uint32_t limit = hooks.limit ? hooks.limit() : 0xFFFFFFFFu;
    if (conn->floodCount > limit) {
        if (hooks.report)
            hooks.report(*value, msgId);
        LogPrintfA(LOG_DEBUG, "Flooding detected. Protocol: %u Last message id: %u", conn->protocol, msgId);
        return false;
    }
    return true;
}

// A malformed message or a handler that refused it.
MsgResult DispatchFailed(MsgConn* conn, unsigned line) {
    conn->reason = DISCONNECT_DISPATCH_FAILED;
    // The game server's message 1 ends the session with its error: its
    // handler records the error and refuses, and the connection stays open
    // until the server closes it.
    if (conn->protocol == MSG_PROTOCOL_GAME && conn->lastMsgId == 1)
        return MsgResult::Ok();
    return ConnFail(conn, ERR_DISPATCH_FAILED, STREAM_FUNCTION, line);
}

MsgResult DispatchStream(MsgConn* conn, MsgDispatchValue* value) {
    MsgByteQueue& stream = conn->streamQueue;
    while (stream.Unread()) {
        if (!conn->recvMsgPacked) {
            if (stream.Unread() < 2)
                break;
            const uint32_t msgId = BytesLoadLe16(stream.Front());
            if (!CheckFlood(conn, msgId, value))
                return ConnFail(conn, ERR_FLOODING, STREAM_FUNCTION, __LINE__);
            conn->prevMsgId = conn->lastMsgId;
            conn->lastMsgId = static_cast<int32_t>(msgId);
            const MsgRecvEntry* entry = MsgChannelGetRecv(conn->channel, msgId);
            if (!entry) {
                conn->reason = DISCONNECT_MISSING_HANDLER;
                return ConnFail(conn, ERR_NO_HANDLER, STREAM_FUNCTION, __LINE__);
            }
            ASSERT(entry->defArray[0].defSize);
            conn->recvMsgPacked = entry;
        }
        const MsgRecvEntry* entry = conn->recvMsgPacked;
        const MsgFieldDef* def = entry->defArray;
        const MsgBlockHeap::Mark mark = conn->heap->GetMark();
        auto* record = static_cast<uint8_t*>(conn->heap->Alloc(def[0].defSize));
        const uint8_t* source = stream.Front();
        bool invalid = false;
        int firstByte = -1;
        if (!MsgUnpack(def, &source, stream.Front() + stream.Unread(), record, record + def[0].defSize, conn->heap,
                       &invalid, &firstByte)) {
            if (invalid)
                return DispatchFailed(conn, __LINE__);
            // A well-formed message never needs more than its maximum.
            if (!DATA_CHECK_OK(stream.Unread() < def[0].maxSize, "message %d: incomplete after %u bytes",
                               conn->lastMsgId, stream.Unread()))
                return DispatchFailed(conn, __LINE__);
            // The message is unpacked again from its start when more bytes
            // come: what this try allocated (its arrays in full, whatever
            // part of them has arrived) goes back to the heap, or a peer
            // that sends a long message a byte at a time would make every
            // byte cost a whole record.
            conn->heap->Rewind(mark);
            break;
        }
        const uint32_t packedBytes = static_cast<uint32_t>(source - stream.Front());
        void* context = entry->dispatchType == 1 ? *value : static_cast<void*>(value);
        if (!entry->dispatch(context, record))
            return DispatchFailed(conn, __LINE__);
        MsgPropRecvHook(conn->protocol, entry->moduleId, static_cast<uint32_t>(conn->lastMsgId), firstByte,
                        packedBytes);
        // A record lives for its dispatch: its memory goes back at once, or
        // a peer that sends while the client does not would grow the heap
        // by every byte it sends until the next send-queue flush.
        conn->heap->Rewind(mark);
        conn->recvMsgPacked = nullptr;
        stream.Consume(packedBytes);
    }
    if (stream.Unread())
        stream.Compact();
    else
        stream.Clear();
    return MsgResult::Ok();
}

MsgResult DispatchEncrypted(MsgConn* conn, const uint8_t* bytes, uint32_t count, MsgDispatchValue* value) {
    // Deciphered straight into the raw queue.
    conn->recvRc4.Process(conn->rawQueue.Reserve(count), bytes, count);
    conn->rawQueue.Commit(count);
    MsgResult result = MsgResult::Ok();
    if (!MsgConnDecodeRecords(conn)) {
        conn->reason = DISCONNECT_DISPATCH_FAILED;
        result = ConnFail(conn, ERR_DISPATCH_FAILED, STREAM_FUNCTION, __LINE__);
    } else {
        result = DispatchStream(conn, value);
    }
    if (result.IsSuccess())
        return result;
    conn->flags &= ~MSGCONN_FLAG_OPEN;
    if (conn->protocol != MSG_PROTOCOL_GAME || conn->lastMsgId == 1)
        return MsgResult::Ok();
    return result;
}

}  // namespace

MsgByteQueue::~MsgByteQueue() {
    if (data)
        MEM_FREE(data);
}

uint8_t* MsgByteQueue::Reserve(uint32_t more) {
    if (capacity - count < more) {
        // Unread bytes move to the front first; the block grows only when
        // that is not enough.
        Compact();
        if (capacity - count < more) {
            uint32_t grown = capacity ? capacity : 256;
            while (grown - count < more)
                grown *= 2;
            data = static_cast<uint8_t*>(MEM_REALLOC(data, grown, MemCategoryGetMsg()));
            capacity = grown;
        }
    }
    return data + count;
}

void MsgByteQueue::Append(const void* bytes, uint32_t more) {
    if (!more)
        return;
    std::memcpy(Reserve(more), bytes, more);
    count += more;
}

void MsgByteQueue::Compact() {
    if (!read)
        return;
    const uint32_t left = Unread();
    if (left)
        std::memmove(data, data + read, left);
    count = left;
    read = 0;
}

void MsgConnReset(MsgConn* conn) {
    conn->reason = DISCONNECT_NONE;
    conn->lastMsgId = -1;
    conn->prevMsgId = -1;
    conn->recvMsgPacked = nullptr;
    conn->sendCursor = 0;
    conn->floodCount = 0;
    conn->floodWindowStart = TimeGetMs();
    conn->rawQueue.Clear();
    conn->streamQueue.Clear();
    conn->flags |= MSGCONN_FLAG_OPEN | MSGCONN_FLAG_SEND;
}

MsgConn* MsgConnCreate(IoSocket* socket, uint32_t protocol, MsgEncryptCallback encrypt, uint32_t keyParamBytes,
                       const void* keyParams, uint32_t seedBytes, const void* seed) {
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(protocol, 0, &maxSize);
    if (!channel)
        return nullptr;
    MsgConn* conn = MemNew<MsgConn>(MemCategoryGetMsg());
    conn->channel = channel;
    conn->maxSize = maxSize;
    conn->socket = socket;
    conn->protocol = protocol;
    conn->heap = MsgPropGetHeap();
    if (!conn->heap) {
        conn->heap = MemNew<MsgBlockHeap>(MemCategoryGetMsg(), 4096u);
        conn->flags |= MSGCONN_FLAG_PRIVATE_HEAP;
    }
    conn->mode = MSGCONN_MODE_CLIENT_START;
    MsgConnReset(conn);
    conn->encrypt = encrypt;
    if (!MsgConnSetSeed(conn, seedBytes, seed) || !MsgConnKeyExchange(conn, keyParamBytes, keyParams)) {
        MsgConnDestroy(conn, false, 0);
        return nullptr;
    }
    return conn;
}

void MsgConnDestroy(MsgConn* conn, bool closeSocket, uint32_t playerId) {
    if (!conn)
        return;
    MsgChannelRelease(conn->channel);
    if (closeSocket && conn->socket)
        IoSocketRelease(conn->socket);
    if (playerId)
        MsgPropClearConn(conn, playerId);
    if (conn->flags & MSGCONN_FLAG_PRIVATE_HEAP)
        MemDelete(conn->heap);
    conn->queueLink.Unlink();
    std::memset(conn->seed, 0, sizeof conn->seed);
    MemDelete(conn);
}

MsgResult MsgConnDispatch(MsgConn* conn, const void* bytes, uint32_t count, MsgDispatchValue* dispatchValue) {
    ASSERT(conn && (bytes || !count) && dispatchValue);
    if (MsgPerfEnabled())
        MsgPerfAdd(0, count);
    if (!(conn->flags & MSGCONN_FLAG_OPEN))
        return ConnFail(conn, "msgConn already closed", "MsgConnDispatch", __LINE__);
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count) {
        if (conn->mode == MSGCONN_MODE_ENCRYPTED)
            return DispatchEncrypted(conn, p, count, dispatchValue);
        uint32_t used = 0;
        const MsgResult result = DispatchSetup(conn, p, count, dispatchValue, &used);
        if (!result.IsSuccess())
            return result;
        p += used;
        count -= used;
    }
    return MsgResult::Ok();
}

void MsgConnGetDisconnectInfo(const MsgConn* conn, uint32_t* reason, uint32_t* lastMsgId) {
    ASSERT(conn && reason && lastMsgId);
    *reason = conn->reason;
    *lastMsgId = static_cast<uint32_t>(conn->lastMsgId);
}

void MsgConnSetNagle(MsgConn* conn, bool on) {
    if (conn->socket)
        IoSocketSetNagle(conn->socket, on);
}

uint32_t MsgConnGetMode(const MsgConn* conn) { return conn->mode; }
uint32_t MsgConnGetProtocol(const MsgConn* conn) { return conn->protocol; }
bool MsgConnIsOpen(const MsgConn* conn) { return conn->flags & MSGCONN_FLAG_OPEN; }
