#include "Protocols/Cli2Vara/Cli2VaraBehavior.h"

#include <array>

#include "Core/Basics/Assert.h"

namespace {

constexpr AgentMsgBehavior s_empty = {};

constexpr std::array<const AgentMsgBehavior*, AGENT_MSG_BEHAVIORS> MakeTable() {
    std::array<const AgentMsgBehavior*, AGENT_MSG_BEHAVIORS> table{};
    for (const AgentMsgBehavior*& entry : table)
        entry = &s_empty;
    return table;
}

constexpr std::array<const AgentMsgBehavior*, AGENT_MSG_BEHAVIORS> s_behaviors = MakeTable();

}  // namespace

const AgentMsgBehavior* Cli2VaraGetAgentMsgBehavior(unsigned msg) {
    ASSERT(msg < AGENT_MSG_BEHAVIORS);
    return msg < AGENT_MSG_BEHAVIORS ? s_behaviors[msg] : &s_empty;
}
