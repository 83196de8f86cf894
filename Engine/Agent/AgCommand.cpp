/*
 * Carries an agent command from creation to deletion, writes the client messages that report it,
 * and converts directions to and from 16-bit angles. Fire hands a due command to its agent to
 * start; a command without an agent applies and completes itself. A running duration is held as an
 * end time, with zero meaning none, until CheckEndTime or FinishDuration ends it. The kinds at the
 * end pass Apply on to their agent.
 */
#include "Engine/Agent/AgCommand.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgMsg.h"

namespace {

constexpr float PI = 3.14159265358979323846f;

const AgentBehavior s_fromMessage{AgentBehavior::FromMessage{}};

AgentBehavior MakeBehavior(const AgentBehavior* from) {
    // The marker is known by its address, not its content, so callers must pass
    // AGENT_BEHAVIOR_FROM_MESSAGE itself and not a copy.
    if (from == &s_fromMessage)
        return AgentBehavior(AgentBehavior::FromMessage{});
    return from ? AgentBehavior(*from) : AgentBehavior();
}

}  // namespace

const AgentBehavior* const AGENT_BEHAVIOR_FROM_MESSAGE = &s_fromMessage;

void CAgentMsgWriter::Put(uint32_t value, uint32_t count) {
    ASSERT(m_size + count <= sizeof m_bytes);
    // Low byte first: 0x1234 with a count of 2 is stored as 0x34, 0x12.
    for (uint32_t i = 0; i < count; ++i)
        m_bytes[m_size++] = static_cast<uint8_t>(value >> (8 * i));
}

void CAgentMsgWriter::Bytes(const void* data, uint32_t count) {
    ASSERT(m_size + count <= sizeof m_bytes);
    if (count)
        std::memcpy(m_bytes + m_size, data, count);
    m_size += count;
}

CAgentCommand::CAgentCommand(uint8_t type, uint32_t flags, CAgentWorld* world, CAgent* agent,
                             const AgentBehavior* behavior)
    : m_agent(agent), m_behavior(MakeBehavior(behavior)), m_serial(world->NextSerial()), m_flags(flags), m_type(type),
      m_world(world) {
    m_pendingNode.command = this;
}

CAgentCommand::~CAgentCommand() = default;

void CAgentCommand::Delete(CAgentCommand* command) {
    // Both links go first, so that neither the timer queue nor the pending list is left pointing
    // at freed memory.
    command->Dequeue();
    command->m_pendingNode.link.Unlink();
    if (!command->m_blockClass) {
        MemDelete(command);
        return;
    }
    CAgentWorld* world = command->m_world;
    const uint8_t blockClass = command->m_blockClass;
    // The block starts at the most derived object, which dynamic_cast can find only while the
    // object is alive; world and class are likewise read before the destructor runs.
    void* block = dynamic_cast<void*>(command);
    command->~CAgentCommand();
    world->GiveCommandBlock(block, blockClass);
}

void CAgentCommand::Fire() {
    ASSERT(m_world);
    if (!m_agent) {
        Apply();
        if (TestFlags(AGENT_COMMAND_FLAG_INSTANT))
            Complete();
        return;
    }
    // A dying agent takes no command but its destroy; others are dropped without being applied.
    if (m_agent->IsDestroying() && m_type != AGENT_COMMAND_DESTROY) {
        Delete(this);
        return;
    }
    m_pendingNode.link.Unlink();
    CAgent* agent = m_agent;
    const bool instant = TestFlags(AGENT_COMMAND_FLAG_INSTANT);
    agent->StartCommand(this);
    if (instant)
        agent->CompleteCommand(this, nullptr);
}

// Without an agent the command is deleted here, so callers must not touch it afterwards.
void CAgentCommand::Complete() {
    if (m_agent) {
        m_agent->CompleteCommand(this, nullptr);
        return;
    }
    OnComplete();
    Delete(this);
}

bool CAgentCommand::Serialize(IAgentMsgSender* sender) const {
    (void)sender;
    return false;
}

void CAgentCommand::ReportIfLocal(CAgentCommand* command) {
    if (command->TestFlags(AGENT_COMMAND_FLAG_SEND) && command->m_world->IsClient() && command->m_world->GetSender())
        (void)command->Serialize(command->m_world->GetSender());
}

void CAgentCommand::CheckEndTime(CAgentCommand* command) {
    // The signed difference survives a wrap of the clock: with end 5 and time 0xFFFFFFFB it is
    // -10, so the command keeps running.
    if (!command->m_endTime || static_cast<int32_t>(command->m_world->GetTime() - static_cast<uint32_t>(command->m_endTime)) < 0)
        return;
    // Cleared before completing, since Complete may delete the command.
    command->m_endTime = 0;
    command->Complete();
}

void CAgentCommand::FinishDuration(CAgentCommand* command) {
    if (!command->m_endTime)
        return;
    command->m_endTime = 0;
    command->Complete();
}

uint32_t CAgentCommand::RemainingMs(uint32_t fullMs) const {
    if (!m_endTime)
        return fullMs;
    // End 1500 at time 1200 leaves 300; at time 1600 the difference is -100 and 0 is returned.
    const auto left = static_cast<int32_t>(static_cast<uint32_t>(m_endTime) - m_world->GetTime());
    return left < 1 ? 0 : static_cast<uint32_t>(left);
}

// The fixed part takes nine bytes, with agent id 0 when there is no agent; the behaviour adds its
// sequence, a size byte and that many data bytes.
void CAgentCommand::WriteHead(CAgentMsgWriter* writer, uint32_t msgId, bool withBehavior) const {
    writer->U16(msgId);
    writer->U16(m_agent ? m_agent->GetAgentId() : 0);
    writer->U32(m_world->GetTick());
    writer->U8(m_flags & AGENT_COMMAND_FLAGS_WIRE);
    if (!withBehavior)
        return;
    writer->U32(m_behavior.sequence);
    writer->U8(m_behavior.size);
    writer->Bytes(m_behavior.Data(), m_behavior.size);
}

// ---- Angles and directions ----

int16_t AgentEncodeAngle(float radians) {
    if (std::isinf(radians) || std::isnan(radians))
        return AGENT_ANGLE_UNSET;
    float a = radians;
    // Wraps into -π to π by whole turns: 3π/2 is over by a quarter turn, ceil makes that one turn,
    // and -π/2 remains.
    if (a < -PI)
        a += 2.0f * PI * std::ceil((-PI - a) / (2.0f * PI));
    else if (a > PI)
        a -= 2.0f * PI * std::ceil((a - PI) / (2.0f * PI));
    // π maps to 32766, one below the unset value, so no real angle can be mistaken for it.
    return static_cast<int16_t>(std::lround(a / PI * 32766.0f));
}

float AgentDecodeAngle(int16_t angle) {
    if (angle == AGENT_ANGLE_UNSET)
        return INFINITY;
    return static_cast<float>(angle) * PI / 32766.0f;
}

// Expects a unit vector, because pitch is taken from z alone; (0, 1, 0) gives pitch 0 and yaw π/2.
void AgentDirectionToAngles(const float direction[3], float* pitch, float* yaw) {
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f) {
        *pitch = INFINITY;
        *yaw = INFINITY;
        return;
    }
    // Rounding can push z slightly past 1, where asin would return NaN.
    const float z = direction[2] < -1.0f ? -1.0f : (direction[2] > 1.0f ? 1.0f : direction[2]);
    *pitch = std::asin(z);
    const float planeSq = direction[0] * direction[0] + direction[1] * direction[1];
    float x = 0.0f, y = 0.0f;
    // A nearly vertical direction has no usable heading; x and y stay 0 and atan2 then gives yaw
    // 0.
    if (planeSq >= 1e-12f) {
        const float scale = 1.0f / std::sqrt(planeSq);
        x = direction[0] * scale;
        y = direction[1] * scale;
    }
    *yaw = std::atan2(y, x);
}

void AgentAnglesToDirection(int16_t pitch, int16_t yaw, float out[3]) {
    if (pitch == AGENT_ANGLE_UNSET || yaw == AGENT_ANGLE_UNSET) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float p = AgentDecodeAngle(pitch), y = AgentDecodeAngle(yaw);
    out[0] = std::cos(p) * std::cos(y);
    out[1] = std::cos(p) * std::sin(y);
    out[2] = std::sin(p);
    // Removes the rounding error of the products; the length is already close to 1, so the
    // division is safe from zero.
    const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    for (int i = 0; i < 3; ++i)
        out[i] /= length;
}

bool AgentDirectionIsUnit(const float direction[3]) {
    const float lengthSq = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    // Compares with 0.99 and 1.01 squared, which saves the root; a NaN component fails the test.
    return lengthSq >= 0.98010004f && lengthSq <= 1.0201f;
}

// ---- Kinds ----

CAgentCommandStop::CAgentCommandStop(CAgentWorld* world, CAgent* agent, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_STOP, flags | FLAGS, world, agent) {}

void CAgentCommandStop::Apply() {
    ASSERT(GetAgent());
    GetAgent()->ApplyStop(this);
}

// A stop has nothing to add to the head.
bool CAgentCommandStop::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_STOP, false);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// The kind's own FLAGS are merged in, so a caller can add bits but not leave those out.
CAgentCommandAction::CAgentCommandAction(CAgentWorld* world, CAgent* agent, uint32_t flags, uint32_t durationMs,
                                         const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_ACTION, flags | FLAGS, world, agent, behavior), m_durationMs(durationMs) {}

void CAgentCommandAction::Apply() {
    ASSERT(GetAgent());
    GetAgent()->ApplyAction(this);
}

bool CAgentCommandAction::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_ACTION, true);
    // A report written while the action runs carries the time left, not the full duration.
    const uint32_t remaining = RemainingMs(m_durationMs);
    writer.U16(AgentMsgNarrow16(remaining));
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

CAgentCommandDestroy::CAgentCommandDestroy(CAgentWorld* world, CAgent* agent, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_DESTROY, flags | FLAGS, world, agent) {}

// This is the one type that Fire still passes to an agent already being destroyed.
void CAgentCommandDestroy::Apply() {
    ASSERT(GetAgent());
    GetAgent()->RequestDestroy();
}

CAgentCommandBehavior::CAgentCommandBehavior(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                             const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_BEHAVIOR, flags | FLAGS, world, agent, behavior) {}

void CAgentCommandBehavior::Apply() {
    ASSERT(GetAgent());
    GetAgent()->ApplyBehavior(this);
}

CAgentCommandEvent::CAgentCommandEvent(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                       const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_EVENT, flags | FLAGS, world, agent, behavior) {}

void CAgentCommandEvent::Apply() {
    ASSERT(GetAgent());
    GetAgent()->ApplyEvent(this);
}

// Unlike an action, an event has no duration, so the behaviour record ends the message.
bool CAgentCommandEvent::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_EVENT, true);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}
