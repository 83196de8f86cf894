/*
 * Turns one raw server message into a scheduled command or a direct world call, and writes the
 * client's delay report. AgentMsgDispatch takes the id from the first two bytes and offers the
 * message to the table here, then to AgentCharMsgHandler, then to AgentMsgDispatchKinds; the first
 * that knows the id gets it. The command handlers here read the message to its exact end, look up
 * the agent and schedule a new command for the head's tick, while the section, delay and control
 * handlers act at once. A handler here that returns false has scheduled nothing.
 */
#include "Engine/Agent/AgMsg.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgCharMsg.h"
#include "Engine/Agent/AgMsgRead.h"
#include "Engine/Agent/AgWorld.h"

namespace {

// The agent a command message names, when it may get one of this kind.
CAgent* CommandAgent(CAgentWorld* world, const AgentMsgHead& head) {
    CAgent* agent = world->GetAgent(head.agentId);
    if (!DATA_CHECK_OK(agent, "agent message %u: no agent %u", head.msgId, head.agentId))
        return nullptr;
    return agent;
}

bool HandleStop(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    // AtEnd makes the size exact: left-over bytes drop the message just as missing ones do.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->AtEnd(), false, "agent message 24: bad size");
    CAgent* agent = CommandAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandStop>(world, agent, head.wire);
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleAction(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    uint32_t duration = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) && reader->U16(&duration) &&
                   reader->AtEnd(),
               false, "agent message 26: bad size");
    // The duration is read as 16 bits, so 1 to 65535 pass and 0 is dropped before the agent is
    // even looked up.
    DATA_CHECK(duration, false, "agent message 26: action of no duration for agent %u", head.agentId);
    CAgent* agent = CommandAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandAction>(world, agent, head.wire, duration, &behavior);
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleDestroy(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->AtEnd(), false, "agent message 32: bad size");
    CAgent* agent = CommandAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandDestroy>(world, agent, head.wire);
    // A dynamic agent's destroy loses the immediate flag, whatever the command was built with;
    // this is done before the command is handed to the schedule.
    if (agent->GetCategory() == AGENT_CATEGORY_DYNAMIC)
        command->ClearFlags(AGENT_COMMAND_FLAG_IMMEDIATE);
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Shared by the messages that are just a head and a behaviour. ID serves only the log text;
// TCommand must have a constructor taking AGENT_BEHAVIOR_FROM_MESSAGE and a Behavior() record to
// fill.
template <class TCommand, uint32_t ID>
bool HandleBehaviorKind(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    DATA_CHECK(AgentMsgReadHead(reader, &head), false, "agent message %u: bad size", ID);
    CAgent* agent = CommandAgent(world, head);
    if (!agent)
        return false;
    // The behaviour goes straight into the command's record.
    auto* command = AgentCommandNew<TCommand>(world, agent, head.wire, AGENT_BEHAVIOR_FROM_MESSAGE);
    if (!DATA_CHECK_OK(AgentMsgReadBehavior(reader, &command->Behavior()) && reader->AtEnd(),
                       "agent message %u: bad size", ID)) {
        // The command exists before its behaviour is read and the schedule does not hold it yet,
        // so a failed read must delete it here or it would leak.
        CAgentCommand::Delete(command);
        return false;
    }
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleSection(CAgentWorld* world, CAgentMsgReader* reader) {
    uint32_t id = 0, section = 0, a = 0, b = 0;
    // This message has no AgentMsgHead: the id is read only to step over it, and there is no agent
    // or tick.
    DATA_CHECK(reader->U16(&id) && reader->U16(&section) && reader->U32(&a) && reader->U32(&b) && reader->AtEnd(),
               false, "agent message 58: bad size");
    world->OnSectionChanged(section, a, b);
    return true;
}

bool HandleDelay(CAgentWorld* world, CAgentMsgReader* reader) {
    uint32_t id = 0, value = 0;
    DATA_CHECK(reader->U16(&id) && reader->U16(&value) && reader->AtEnd(), false, "agent message 60: bad size");
    // Takes effect on arrival, not at a tick, and replaces the former value.
    world->GetEstimator().second = value;
    return true;
}

bool HandleControl(CAgentWorld* world, CAgentMsgReader* reader) {
    uint32_t id = 0, agentId = 0;
    DATA_CHECK(reader->U16(&id) && reader->U16(&agentId) && reader->AtEnd(), false, "agent message 68: bad size");
    world->SetControlledAgent(agentId);
    return true;
}

struct AgentMsgDef {
    uint16_t msgId;
    AgentMsgHandler handler;
};

constexpr AgentMsgDef SERVER_MESSAGES[] = {
    {AGENT_MSG_SRV_STOP, &HandleStop},
    {AGENT_MSG_SRV_ACTION, &HandleAction},
    {AGENT_MSG_SRV_DESTROY, &HandleDestroy},
    {AGENT_MSG_SRV_BEHAVIOR, &HandleBehaviorKind<CAgentCommandBehavior, AGENT_MSG_SRV_BEHAVIOR>},
    {AGENT_MSG_SRV_SECTION, &HandleSection},
    {AGENT_MSG_SRV_DELAY, &HandleDelay},
    {AGENT_MSG_SRV_CONTROL, &HandleControl},
    {AGENT_MSG_SRV_EVENT, &HandleBehaviorKind<CAgentCommandEvent, AGENT_MSG_SRV_EVENT>},
};

// Server ids stay below this; the handlers are looked up by id.
constexpr uint32_t SERVER_ID_LIMIT = 80;
struct ServerTable {
    AgentMsgHandler byId[SERVER_ID_LIMIT] = {};
};
// Runs at compile time, so an id of 80 or more in the list would stop the build. Ids not listed
// stay null, which FindServerMessage's callers take as unknown.
constexpr ServerTable MakeServerTable() {
    ServerTable table;
    for (const AgentMsgDef& def : SERVER_MESSAGES)
        table.byId[def.msgId] = def.handler;
    return table;
}
constexpr ServerTable SERVER_TABLE = MakeServerTable();

AgentMsgHandler FindServerMessage(uint32_t msgId) {
    return msgId < SERVER_ID_LIMIT ? SERVER_TABLE.byId[msgId] : nullptr;
}

}  // namespace

bool AgentMsgReadBehavior(CAgentMsgReader* reader, AgentBehavior* behavior) {
    uint32_t id = 0, count = 0;
    if (!reader->U32(&id) || !reader->U8(&count))
        return false;
    // The count must be checked before SetSize, since one byte can announce up to 255.
    DATA_CHECK(count <= AGENT_BEHAVIOR_MAX_BYTES, false, "agent message: behaviour of %u bytes", count);
    // Straight into the record: a short message leaves it sized but unused,
    // and its command is dropped.
    behavior->sequence = id;
    return reader->Bytes(behavior->SetSize(count), count);
}

bool AgentMsgIsHandled(uint32_t msgId) {
    return FindServerMessage(msgId) != nullptr || AgentCharMsgHandler(msgId) != nullptr || AgentMsgIsKindHandled(msgId);
}

bool AgentMsgDispatch(CAgentWorld* world, const uint8_t* bytes, uint32_t size) {
    DATA_CHECK(size >= 2, false, "agent message of %u bytes", size);
    const uint32_t msgId = bytes[0] | (static_cast<uint32_t>(bytes[1]) << 8);
    // The reader starts at byte 0 again, so each handler reads the id once more as its first
    // field.
    CAgentMsgReader reader(bytes, size);
    if (AgentMsgHandler handler = FindServerMessage(msgId))
        return handler(world, &reader);
    if (AgentMsgHandler handler = AgentCharMsgHandler(msgId))
        return handler(world, &reader);
    bool handled = false;
    // Two results: the return value tells whether the id is known, handled whether its handler
    // accepted the message. Only an unknown id is logged here.
    DATA_CHECK(AgentMsgDispatchKinds(world, msgId, &reader, &handled), false, "agent message %u: not handled", msgId);
    return handled;
}

void AgentMsgSendDelayReport(IAgentMsgSender* sender, uint16_t delayMs) {
    if (!sender)
        return;
    CAgentMsgWriter writer;
    writer.U16(AGENT_MSG_CLI_DELAY);
    writer.U16(delayMs);
    sender->Send(0, writer.Size(), writer.Data());
}

uint16_t AgentMsgNarrow16(uint32_t value) {
    // The cast keeps the low 16 bits, so 70000 would turn into 4464; callers must pass a value
    // that fits.
    ASSERT(value <= 0xFFFFu);
    return static_cast<uint16_t>(value);
}
