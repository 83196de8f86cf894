// Sending: records packed into the connection's send buffer, enciphered and
// written once per frame through the send queue.

#include <cstddef>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Collections/List.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Services/IoSocket/IoSocket.h"
#include "Services/Msg/MsgConnInt.h"
#include "Services/Msg/MsgPerf.h"
#include "Services/Msg/MsgProp.h"

// The link sits at a fixed place of the connection, whose RC4 members have
// virtual tables: offsetof works for it, which the compiler only warns about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr size_t MSG_CONN_QUEUE_LINK = offsetof(MsgConn, queueLink);
#pragma GCC diagnostic pop

struct MsgQueue {
    TListDeclare<MsgConn, MSG_CONN_QUEUE_LINK> conns;
    uint32_t lastFlush = 0;
    uint32_t period = 0;
};

namespace {

// Drops the flush times that left the window; whether it is full.
bool WindowIsFull(MsgSendWindow* window, uint32_t now) {
    if (!window->periodMs)
        return false;
    while (window->count && now - window->times[window->first] >= window->periodMs) {
        window->first = (window->first + 1) % MSG_SEND_WINDOW_MAX;
        --window->count;
    }
    return window->count >= window->maxFlushes;
}

}  // namespace

void MsgConnWriteBytes(MsgConn* conn, const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (bytes) {
        const size_t room = MSG_SEND_BUFFER_BYTES - conn->sendCursor;
        const size_t take = bytes < room ? bytes : room;
        std::memcpy(conn->sendBuffer + conn->sendCursor, p, take);
        conn->sendCursor += static_cast<uint32_t>(take);
        p += take;
        bytes -= take;
        // A full buffer leaves at once, whatever the send window says.
        if (conn->sendCursor == MSG_SEND_BUFFER_BYTES)
            MsgConnFlush(conn);
    }
}

void MsgConnSend(MsgConn* conn, uint32_t recordBytes, const void* record) {
    if (!conn)
        return;
    const void* rawData = record;
    const uint32_t rawDataBytes = recordBytes;
    ASSERT(rawData);
    ASSERT(rawDataBytes >= sizeof(uint16_t));
    if (conn->mode != MSGCONN_MODE_ENCRYPTED || !(conn->flags & MSGCONN_FLAG_SEND))
        return;
    const uint32_t msgId = BytesLoadLe16(static_cast<const uint8_t*>(rawData));
    const MsgSendEntry* sendMsg = MsgChannelGetSend(conn->channel, msgId);
    ASSERT(sendMsg);
    ASSERT(sendMsg->defArray[0].defSize);
    ASSERT(rawDataBytes == sendMsg->defArray[0].defSize);

    const auto* cursor = static_cast<const uint8_t*>(rawData);
    uint32_t packedBytes = Msg::MsgPackInPlace(conn, sendMsg->defArray, cursor, cursor + rawDataBytes);
    int firstByte = -1;
    if (!packedBytes) {
        const MsgPackContext context = {conn, nullptr, &cursor, cursor + rawDataBytes, &packedBytes, &firstByte};
        const MsgResult err = Msg::MsgPack(sendMsg->defArray, context);
        ASSERT(err.IsSuccess());
    }
    MsgPropSendHook(conn->protocol, sendMsg->moduleId, msgId, firstByte, packedBytes);
    // The last sender goes last; a connection is queued once.
    if (conn->queue)
        conn->queue->conns.InsertTail(conn);
}

void MsgConnSetQueue(MsgConn* conn, MsgQueue* queue) { conn->queue = queue; }

void MsgConnSetSendWindow(MsgConn* conn, uint32_t periodMs, uint32_t maxFlushes) {
    ASSERT(periodMs);
    conn->window.periodMs = periodMs;
    conn->window.maxFlushes = maxFlushes;
    conn->window.count = 0;
}

void MsgConnFlush(MsgConn* conn) {
    // Queue flushes are not recorded in the send window: every frame's
    // messages leave in that frame.
    MsgConn* mc = conn;
    ASSERT(mc->mode == MSGCONN_MODE_ENCRYPTED);
    const uint32_t bytes = conn->sendCursor;
    if (!bytes)
        return;
    uint8_t enciphered[MSG_SEND_BUFFER_BYTES];
    conn->sendRc4.Process(enciphered, conn->sendBuffer, bytes);
    if (conn->socket)
        IoSocketSend(conn->socket, enciphered, bytes);
    conn->sendCursor = 0;
    if (MsgPerfEnabled()) {
        MsgPerfAdd(2, bytes);
        MsgPerfAdd(3, bytes);
    }
}

void MsgConnFlushIfPending(MsgConn* conn) {
    if (conn && conn->sendCursor)
        MsgConnFlush(conn);
}

MsgQueue* MsgQueueCreate(uint32_t periodMs) {
    MsgQueue* queue = MemNew<MsgQueue>(MemCategoryGetMsg());
    queue->period = periodMs;
    queue->lastFlush = TimeGetMs() - periodMs - 1;
    return queue;
}

void MsgQueueDestroy(MsgQueue* queue) {
    if (!queue)
        return;
    while (MsgConn* conn = queue->conns.Head())
        conn->queueLink.Unlink();
    MemDelete(queue);
}

void MsgQueueFlush(MsgQueue* queue) {
    MsgQueue* msgQ = queue;
    ASSERT(msgQ);
    const uint32_t now = TimeGetMs();
    queue->lastFlush = now;
    MsgConn* next;
    for (MsgConn* conn = queue->conns.Head(); conn; conn = next) {
        next = queue->conns.Next(conn);
        if (!conn->sendCursor) {
            conn->queueLink.Unlink();
            continue;
        }
        if (WindowIsFull(&conn->window, now))
            continue;
        MsgConnFlush(conn);
        conn->queueLink.Unlink();
        // Records of earlier dispatches become invalid here.
        conn->heap->Reset();
    }
}

void MsgStartup() {
    MsgPropStartup();
    StartupRegisterExit(MsgChannelDestroyAll);
}
