#pragma once
// The reader of the server's agent messages and the parts every command
// message shares: the common head and the behaviour record. Every read
// checks the bytes left, so a short message fails instead of reading past
// its end.

#include <cstdint>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgApi.h"

class CAgentMsgReader;
class CAgentWorld;

// Handles one server message; false when it was dropped.
using AgentMsgHandler = bool (*)(CAgentWorld* world, CAgentMsgReader* reader);

// Reads a server message front to back; every read checks the bytes left.
class CAgentMsgReader {
public:
    CAgentMsgReader(const uint8_t* bytes, uint32_t size) : m_bytes(bytes), m_size(size) {}
    bool U8(uint32_t* out) { return Get(out, 1); }
    bool U16(uint32_t* out) { return Get(out, 2); }
    bool U32(uint32_t* out) { return Get(out, 4); }
    bool Bytes(uint8_t* out, uint32_t count) {
        if (m_size - m_at < count)
            return false;
        if (count)
            std::memcpy(out, m_bytes + m_at, count);
        m_at += count;
        return true;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    bool Get(uint32_t* out, uint32_t count) {
        if (m_size - m_at < count)
            return false;
        uint32_t value = 0;
        for (uint32_t i = 0; i < count; ++i)
            value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += count;
        *out = value;
        return true;
    }
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_at = 0;
};

struct AgentMsgHead {
    uint32_t msgId = 0;
    uint32_t agentId = 0;
    uint32_t tick = 0;
    uint32_t wire = 0;
};

inline bool AgentMsgReadHead(CAgentMsgReader* reader, AgentMsgHead* head) {
    return reader->U16(&head->msgId) && reader->U16(&head->agentId) && reader->U32(&head->tick) &&
           reader->U8(&head->wire);
}

inline bool AgentMsgReadBehavior(CAgentMsgReader* reader, AgentBehavior* behavior) {
    uint32_t id = 0, count = 0;
    if (!reader->U32(&id) || !reader->U8(&count))
        return false;
    DATA_CHECK(count <= AGENT_BEHAVIOR_MAX_BYTES, false, "agent message: behaviour of %u bytes", count);
    // Straight into the record: a short message leaves it sized but unused,
    // and its command is dropped.
    behavior->sequence = id;
    return reader->Bytes(behavior->SetSize(count), count);
}

