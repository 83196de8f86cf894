#pragma once
// The behaviour records of the agent messages that a character's orders
// carry, by agent message number. The client's records carry no content.

#include <cstdint>

constexpr unsigned AGENT_MSG_BEHAVIORS = 141;

struct AgentMsgBehavior {
    uint32_t flags;
};

// The number must be below AGENT_MSG_BEHAVIORS (an assertion).
const AgentMsgBehavior* Cli2VaraGetAgentMsgBehavior(unsigned msg);
