// The server's messages for keyframed and dynamic agents and the creation
// of both kinds. Each becomes one scheduled command; a message that is
// short, carries a value that is not a number or names an agent that is
// not there is logged and dropped.

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgKindCommands.h"
#include "Engine/Agent/AgMsg.h"
#include "Engine/Agent/AgMsgRead.h"
#include "Engine/Agent/AgWorld.h"

namespace {

// The longest model file name a creation may carry.
constexpr uint32_t MODEL_NAME_LIMIT = 259;

// Three floats, then the section as a 32-bit value. A failure part way leaves the point half
// filled, so callers must drop it.
bool ReadPoint(CAgentMsgReader* reader, SectionPoint* point) {
    return reader->Float(&point->x) && reader->Float(&point->y) && reader->Float(&point->z) &&
           reader->U32(&point->section);
}

// A rotation of some length, made of unit length.
bool ReadRotation(CAgentMsgReader* reader, Quaternion* q) {
    if (!reader->Float(&q->x) || !reader->Float(&q->y) || !reader->Float(&q->z) || !reader->Float(&q->w))
        return false;
    const float lengthSq = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    // Written as a negated comparison so that a NaN fails too. A length of about 0.001 or less has
    // no usable direction, and components near 1e20 overflow to infinity when squared; both are
    // refused before the division below.
    if (!(lengthSq > 1e-6f) || !std::isfinite(lengthSq))
        return false;
    // For example (0, 0, 0, 2) has a squared length of 4, so the scale is 0.5 and the result (0,
    // 0, 0, 1).
    const float scale = 1.0f / std::sqrt(lengthSq);
    q->x *= scale, q->y *= scale, q->z *= scale, q->w *= scale;
    return true;
}

// A rotation that cannot be made unit length fails the waypoint, and with it the whole message.
bool ReadWaypoint(CAgentMsgReader* reader, AgentWaypoint* waypoint) {
    return ReadPoint(reader, &waypoint->position) && ReadRotation(reader, &waypoint->rotation);
}

bool ReadPair(CAgentMsgReader* reader, uint32_t pair[2]) { return reader->U32(&pair[0]) && reader->U32(&pair[1]); }

// An optional pair of 32-bit values; absent leaves the pair as it is.
bool ReadOptPair(CAgentMsgReader* reader, uint32_t pair[2]) {
    bool present = false;
    // An absent pair is a success, so callers' defaults survive; false means that the presence
    // mark or the announced pair could not be read.
    return reader->Present(&present) && (!present || ReadPair(reader, pair));
}

// For messages to an agent that must already exist when they arrive. The two creation handlers do
// not call it, as they carry the id of an agent still to be made.
CAgent* MessageAgent(CAgentWorld* world, const AgentMsgHead& head) {
    CAgent* agent = world->GetAgent(head.agentId);
    if (!DATA_CHECK_OK(agent, "agent message %u: no agent %u", head.msgId, head.agentId))
        return nullptr;
    return agent;
}

bool HandleCreateDynamic(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    uint32_t type = 0, owner = 0, flags = 0;
    float radius = 0;
    SectionPoint position = {};
    // The fields are read in wire order and the chain stops at the first failure, so reordering
    // the calls would change the layout that is expected.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) && reader->U8(&type) &&
                   reader->U32(&owner) && reader->U8(&flags) && reader->Float(&radius) &&
                   ReadPoint(reader, &position) && reader->AtEnd(),
               false, "agent message 29: bad size or value");
    // Asking for greater than zero, rather than refusing zero or less, turns away a NaN as well.
    DATA_CHECK(radius > 0.0f, false, "agent message 29: agent %u of radius %g", head.agentId,
               static_cast<double>(radius));
    // The command gets the agent's id instead of a pointer: the agent is made only when the
    // command runs.
    auto* command = AgentCommandNew<CAgentCommandCreateDynamic>(world, head.agentId, head.wire, &behavior);
    command->m_agentType = type;
    command->m_ownerValue = owner;
    command->m_agentFlags = static_cast<uint8_t>(flags);
    command->m_radius = radius;
    command->m_position = position;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleCreateKeyframed(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    uint32_t type = 0, owner = 0, flags = 0, colliderFlags = 0, value = 0;
    CAgentKeyframed::Desc desc;
    float four[4] = {0, 0, 0, 1};
    // Height first, then radius. The description's defaults, 2 and 1, stay when the message leaves
    // the pair out.
    float pair[2] = {desc.height, desc.radius};
    float scale = 1.0f;
    bool hasFour = false, hasPair = false, hasScale = false;
    const char* name = nullptr;
    // Each optional field is preceded by a presence mark, and its value is read only when the mark
    // is set; otherwise the default set above stays and the next field follows directly. The
    // shape, placement, stored and third values go straight into the description, the others
    // through locals.
    const bool read =
        AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) && reader->U8(&type) &&
        reader->U32(&owner) && reader->U8(&flags) && reader->U16(&colliderFlags) && ReadOptPair(reader, desc.shape) &&
        reader->U32(&desc.placement[0]) && reader->U32(&desc.placement[1]) && reader->U32(&desc.placement[2]) &&
        reader->U32(&desc.placement[3]) && reader->U32(&value) && reader->Present(&hasFour) &&
        (!hasFour || reader->Floats(four, 4)) && ReadOptPair(reader, desc.stored) && ReadOptPair(reader, desc.third) &&
        reader->Present(&hasPair) && (!hasPair || reader->Floats(pair, 2)) && reader->Text(&name, MODEL_NAME_LIMIT) &&
        reader->Present(&hasScale) && (!hasScale || reader->Float(&scale)) && reader->AtEnd();
    DATA_CHECK(read, false, "agent message 31: bad size or value");
    // A message without the pair passes with the default radius of 1.
    DATA_CHECK(pair[1] > 0.0f, false, "agent message 31: agent %u of radius %g", head.agentId,
               static_cast<double>(pair[1]));
    auto* command = AgentCommandNew<CAgentCommandCreateKeyframed>(world, head.agentId, head.wire, &behavior);
    desc.agentType = type;
    desc.ownerValue = owner;
    // Flags were read as 8 bits and colliderFlags as 16, so neither cast loses anything.
    desc.agentFlags = static_cast<uint8_t>(flags);
    desc.colliderFlags = static_cast<uint16_t>(colliderFlags);
    desc.height = pair[0];
    desc.radius = pair[1];
    desc.scale = scale;
    desc.modelFile = nullptr;
    // The description is copied without a model file, and the name is given through SetModelFile
    // afterwards, so that this assignment cannot overwrite it.
    command->m_desc = desc;
    command->SetModelFile(name);
    command->m_value = value;
    for (int i = 0; i < 4; ++i)
        command->m_four[i] = four[i];
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleEnterWorldMoving(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentDynamicState state = {};
    uint32_t support = 0, mode = 0;
    float unused = 0;
    // The float before the mode goes nowhere, but it must be read: without it the mode would come
    // from the wrong byte and AtEnd would fail.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && ReadPoint(reader, &state.position) &&
                   ReadPoint(reader, &state.point) && reader->U16(&support) && reader->Floats(state.quad, 4) &&
                   reader->Float(&unused) && reader->U8(&mode) && reader->AtEnd(),
               false, "agent message 38: bad size or value");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandEnterWorldMoving>(world, agent, head.wire);
    state.mode = static_cast<uint8_t>(mode);
    command->m_state = state;
    // The support stays a plain id. Only the entering agent is looked up here, so an unknown
    // support does not drop the message at this point.
    command->m_supportId = support;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleSegmentedMove(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentWaypoint from = {}, to = {};
    uint32_t ticks = 0, final = 0;
    // Both ends of the move are in the message, so the command does not depend on where the agent
    // is now. The ticks come before the final mark here, the reverse of message 49.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadWaypoint(reader, &from) && ReadWaypoint(reader, &to) && reader->U32(&ticks) &&
                   reader->U8(&final) && reader->AtEnd(),
               false, "agent message 48: bad size or value");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandSegmentedMove>(world, agent, head.wire, &behavior);
    command->m_from = from;
    command->m_to = to;
    command->m_ticks = ticks;
    // Any value but zero counts as final.
    command->m_final = final != 0;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleSegment(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentWaypoint to = {};
    uint32_t final = 0, ticks = 0;
    // Only the end point is sent, with no start and no behaviour. The one-byte final mark precedes
    // the four-byte ticks; swapping them to match message 48 would still pass the size check but
    // give wrong values.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && ReadWaypoint(reader, &to) && reader->U8(&final) &&
                   reader->U32(&ticks) && reader->AtEnd(),
               false, "agent message 49: bad size or value");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandSegment>(world, agent, head.wire);
    command->m_to = to;
    command->m_final = final != 0;
    command->m_ticks = ticks;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleKeyframedMoveTo(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentWaypoint from = {}, to = {};
    uint32_t ticks = 0;
    // Laid out like message 48 but without the final mark, so one byte shorter for the same
    // behaviour.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadWaypoint(reader, &from) && ReadWaypoint(reader, &to) && reader->U32(&ticks) &&
                   reader->AtEnd(),
               false, "agent message 57: bad size or value");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    auto* command = AgentCommandNew<CAgentCommandKeyframedMoveTo>(world, agent, head.wire, &behavior);
    command->m_from = from;
    command->m_to = to;
    command->m_ticks = ticks;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleSetRotation(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    Quaternion rotation = {};
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadRotation(reader, &rotation) && reader->AtEnd(),
               false, "agent message 66: bad size or value");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    // The rotation is already of unit length here, since ReadRotation has scaled it or failed the
    // message.
    world->ScheduleCommand(head.agentId, head.tick,
                           AgentCommandNew<CAgentCommandSetRotation>(world, agent, head.wire, &behavior,
                                                            rotation));
    return true;
}

bool HandleShape(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    uint32_t values[2] = {};
    // Both values are passed on as raw 32-bit words, so only the size can be wrong here.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadPair(reader, values) && reader->AtEnd(),
               false, "agent message 67: bad size");
    CAgent* agent = MessageAgent(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           AgentCommandNew<CAgentCommandKeyframedShape>(world, agent, head.wire, &behavior,
                                                               values[0], values[1]));
    return true;
}

using KindHandler = bool (*)(CAgentWorld* world, CAgentMsgReader* reader);
struct KindDef {
    uint16_t msgId;
    KindHandler handler;
};

// The one list of these messages: both dispatch and AgentMsgIsKindHandled search it, so a new
// handler needs just a row here. Ids must be unique, as FindKind stops at the first match.
constexpr KindDef KIND_MESSAGES[] = {
    {AGENT_MSG_SRV_CREATE_DYNAMIC, &HandleCreateDynamic},
    {AGENT_MSG_SRV_CREATE_KEYFRAMED, &HandleCreateKeyframed},
    {AGENT_MSG_SRV_ENTER_WORLD_MOVING, &HandleEnterWorldMoving},
    {AGENT_MSG_SRV_SEGMENTED_MOVE, &HandleSegmentedMove},
    {AGENT_MSG_SRV_SEGMENT, &HandleSegment},
    {AGENT_MSG_SRV_KEYFRAMED_MOVE_TO, &HandleKeyframedMoveTo},
    {AGENT_MSG_SRV_SET_ROTATION, &HandleSetRotation},
    {AGENT_MSG_SRV_KEYFRAMED_SHAPE, &HandleShape},
};

const KindDef* FindKind(uint32_t msgId) {
    for (const KindDef& def : KIND_MESSAGES) {
        if (def.msgId == msgId)
            return &def;
    }
    return nullptr;
}

}  // namespace

bool AgentMsgIsKindHandled(uint32_t msgId) { return FindKind(msgId) != nullptr; }

// Returns whether the id belongs to this table, not whether the message was accepted. For message
// 57 naming a missing agent it returns true with handled set to false; for an unknown id it
// returns false and leaves handled untouched, so the caller must set it beforehand.
bool AgentMsgDispatchKinds(CAgentWorld* world, uint32_t msgId, CAgentMsgReader* reader, bool* handled) {
    const KindDef* def = FindKind(msgId);
    if (!def)
        return false;
    *handled = def->handler(world, reader);
    return true;
}
