#pragma once
// Reading the server's agent messages front to back: every read checks the
// bytes left, so a short message fails its read instead of running over.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Engine/Agent/AgApi.h"

class CAgentMsgReader;
class CAgentWorld;

// Handles one server message; false when it was dropped.
using AgentMsgHandler = bool (*)(CAgentWorld* world, CAgentMsgReader* reader);

class CAgentMsgReader {
public:
    CAgentMsgReader(const uint8_t* bytes, uint32_t size) : m_bytes(bytes), m_size(size) {}
    bool U8(uint32_t* out) { return Get<1>(out); }
    bool U16(uint32_t* out) { return Get<2>(out); }
    bool U32(uint32_t* out) { return Get<4>(out); }
    // A float that is a number (a NaN or infinity fails the read).
    bool Float(float* out) {
        uint32_t bits = 0;
        if (!U32(&bits))
            return false;
        *out = std::bit_cast<float>(bits);
        return std::isfinite(*out);
    }
    bool Floats(float* out, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!Float(out + i))
                return false;
        }
        return true;
    }
    bool Bytes(uint8_t* out, uint32_t count) {
        if (m_size - m_at < count)
            return false;
        const uint8_t* from = m_bytes + m_at;
        // Most byte strings here are a behaviour's few inline bytes: two
        // overlapping fixed-width copies cost less than starting a copy of
        // unknown length.
        if (count >= 4 && count <= 8) {
            uint32_t head = 0, tail = 0;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + count - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + count - 4, &tail, 4);
        } else if (count) {
            std::memcpy(out, from, count);
        }
        m_at += count;
        return true;
    }
    // A zero-terminated text of at most limit bytes before its terminator;
    // points into the message.
    bool Text(const char** out, uint32_t limit) {
        for (uint32_t at = m_at; at < m_size && at - m_at <= limit; ++at) {
            if (!m_bytes[at]) {
                *out = reinterpret_cast<const char*>(m_bytes + m_at);
                m_at = at + 1;
                return true;
            }
        }
        return false;
    }
    // An optional part's presence byte.
    bool Present(bool* out) {
        uint32_t flag = 0;
        if (!U8(&flag))
            return false;
        *out = flag != 0;
        return true;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    // A fixed width, so that the copy is a single load.
    template <uint32_t COUNT>
    bool Get(uint32_t* out) {
        if (m_size - m_at < COUNT)
            return false;
        uint32_t value = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&value, m_bytes + m_at, COUNT);
        } else {
            for (uint32_t i = 0; i < COUNT; ++i)
                value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
        }
        m_at += COUNT;
        *out = value;
        return true;
    }
    const uint8_t* m_bytes;
    uint32_t m_size;
    uint32_t m_at = 0;
};

// The head of a command message.
struct AgentMsgHead {
    uint32_t msgId = 0;
    uint32_t agentId = 0;
    uint32_t tick = 0;
    uint32_t wire = 0;
};

// With the flags byte, and for the kinds without one.
inline bool AgentMsgReadHeadNoFlags(CAgentMsgReader* reader, AgentMsgHead* head) {
    return reader->U16(&head->msgId) && reader->U16(&head->agentId) && reader->U32(&head->tick);
}
inline bool AgentMsgReadHead(CAgentMsgReader* reader, AgentMsgHead* head) {
    return AgentMsgReadHeadNoFlags(reader, head) && reader->U8(&head->wire);
}
// A behaviour id and its bytes (at most AGENT_BEHAVIOR_MAX_BYTES: more is
// logged and fails).
bool AgentMsgReadBehavior(CAgentMsgReader* reader, AgentBehavior* behavior);

// The kinds of keyframed and dynamic agents: true when the id is one of
// them (the message was handled or dropped), false for other ids.
bool AgentMsgDispatchKinds(CAgentWorld* world, uint32_t msgId, CAgentMsgReader* reader, bool* handled);
bool AgentMsgIsKindHandled(uint32_t msgId);
