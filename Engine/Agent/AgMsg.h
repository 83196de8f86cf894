#pragma once
// The agent messages of the game-server channel: the server's messages,
// each turned into a scheduled command or a world call, and the client's
// reports. Every server message is checked before it reaches the world; a
// message that is short, names no agent it could apply to or carries values
// the command cannot take is logged and dropped.

#include <cstdint>

class CAgentWorld;
class IAgentMsgSender;

// Client-to-server ids.
enum : uint16_t {
    AGENT_MSG_CLI_STOP = 3,
    AGENT_MSG_CLI_ACTION = 6,
    AGENT_MSG_CLI_DELAY = 15,
    AGENT_MSG_CLI_EVENT = 18,
};

// Server-to-client ids handled here.
enum : uint16_t {
    AGENT_MSG_SRV_STOP = 24,
    AGENT_MSG_SRV_ACTION = 26,
    AGENT_MSG_SRV_CREATE_DYNAMIC = 29,
    AGENT_MSG_SRV_CREATE_KEYFRAMED = 31,
    AGENT_MSG_SRV_DESTROY = 32,
    AGENT_MSG_SRV_BEHAVIOR = 33,
    AGENT_MSG_SRV_ENTER_WORLD_MOVING = 38,
    AGENT_MSG_SRV_SEGMENTED_MOVE = 48,
    AGENT_MSG_SRV_SEGMENT = 49,
    AGENT_MSG_SRV_KEYFRAMED_MOVE_TO = 57,
    AGENT_MSG_SRV_SECTION = 58,
    AGENT_MSG_SRV_DELAY = 60,
    AGENT_MSG_SRV_SET_ROTATION = 66,
    AGENT_MSG_SRV_KEYFRAMED_SHAPE = 67,
    AGENT_MSG_SRV_CONTROL = 68,
    AGENT_MSG_SRV_EVENT = 69,
};

// One server message (id first, little-endian). False when it was dropped
// or is not an agent message this client handles.
bool AgentMsgDispatch(CAgentWorld* world, const uint8_t* bytes, uint32_t size);
// Whether the id is one of the server messages handled here.
bool AgentMsgIsHandled(uint32_t msgId);

// The client's delay report.
void AgentMsgSendDelayReport(IAgentMsgSender* sender, uint16_t delayMs);

// A value written into a 16-bit field: it must fit.
uint16_t AgentMsgNarrow16(uint32_t value);
