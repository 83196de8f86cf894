/*
 * Sends agent reports by unpacking each wire message into the record its definition describes,
 * because the connection takes records.
 */
#include "Engine/Agent/AgConnSender.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Array.h"
#include "Engine/Agent/AgChannel.h"
#include "Services/Msg/MsgConn.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"

void CAgentConnSender::Send(uint32_t flags, uint32_t bytes, const void* message) {
    (void)flags;
    MsgConn* conn = m_conn ? m_conn() : nullptr;
    // Under two bytes there is no whole message id to look up.
    if (!conn || bytes < 2)
        return;
    uint16_t msgId = 0;
    std::memcpy(&msgId, message, sizeof msgId);
    MsgFieldDef* def = AgentMsgClientDef(msgId);
    // Every report this client writes has its definition.
    ASSERT(def);
    TArray<uint8_t> record(256);
    const void* unpacked = MsgUnpackFromBuffer(&record, def, bytes, message);
    ASSERT(unpacked);
    // The size is the record's, not the wire message's.
    MsgConnSend(conn, MsgDefGetSize(def), unpacked);
    ++m_sent;
}
