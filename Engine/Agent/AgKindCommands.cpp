/*
 * Builds the commands that create keyframed and dynamic agents or that move, turn and reshape
 * them, and carries them out in Apply. The creating commands have no agent yet, so they hold an
 * id, free it and then call the agent class's Create, which logs its own failures. The others call
 * back into their agent, either through KeyframedOf, which skips agents of another type, or
 * straight into its Begin, End and Apply methods. Constructors OR the kind's fixed FLAGS into the
 * flags the caller gives.
 */
#include "Engine/Agent/AgKindCommands.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgAgent.h"

namespace {

// The keyframed agent a kind-17, 30 or 31 command is for. These kinds
// reach only keyframed agents; one that names another agent came from a
// confused server and does nothing.
CAgentKeyframed* KeyframedOf(CAgentCommand* command) {
    // A command without an agent and an agent without an outer object both come out as null, so
    // the log call has to check the agent again before it reads the id.
    IAgent* outer = command->GetAgent() ? command->GetAgent()->GetOuter() : nullptr;
    CAgentKeyframed* keyframed = outer ? outer->AsKeyframed() : nullptr;
    if (!keyframed)
        LogPrintfA(LOG_ERROR, "agent command %u for agent %u, which is not keyframed",
                   static_cast<unsigned>(command->GetType()),
                   command->GetAgent() ? command->GetAgent()->GetAgentId() : 0u);
    return keyframed;
}

// Whatever still holds the id goes first. An agent whose body is still
// being released keeps its slot until it is gone: the new one cannot be
// made then.
bool FreeAgentId(CAgentWorld* world, uint32_t agentId) {
    // Nothing is destroyed while the world advances or when the old agent is already on its way
    // out. The second lookup then still finds it, and the creation is refused.
    if (CAgent* old = world->GetAgent(agentId); old && !old->IsDestroying() && !world->IsAdvancing())
        world->DestroyAgentById(agentId);
    if (world->GetAgent(agentId)) {
        LogPrintfA(LOG_ERROR, "agent %u: still in use, not created again", agentId);
        return false;
    }
    return true;
}

}  // namespace

uint32_t AgentTicksFromMs(uint32_t durationMs) {
    // The division rounds down and a move made from the result lasts whole ticks: 100 ms gives 2
    // ticks, so 80 ms, while 30 ms gives 0 and is raised to 1.
    const uint32_t ticks = durationMs / AGENT_TICK_MS;
    return ticks ? ticks : 1;
}

CAgentCommandCreateDynamic::CAgentCommandCreateDynamic(CAgentWorld* world, uint32_t agentId, uint32_t flags,
                                                       const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_CREATE_DYNAMIC, flags | FLAGS, world, nullptr, behavior), m_agentId(agentId) {}

// The result of Create can be dropped because the world finds the agent by its id and a failed
// creation has already been logged.
void CAgentCommandCreateDynamic::Apply() {
    if (FreeAgentId(GetWorld(), m_agentId))
        (void)CAgentDynamic::Create(GetWorld(), m_agentId, m_agentType, m_ownerValue, m_agentFlags, m_position,
                                    m_radius, &Behavior());
}

CAgentCommandCreateKeyframed::CAgentCommandCreateKeyframed(CAgentWorld* world, uint32_t agentId, uint32_t flags,
                                                           const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_CREATE_KEYFRAMED, flags | FLAGS, world, nullptr, behavior), m_agentId(agentId) {}

CAgentCommandCreateKeyframed::~CAgentCommandCreateKeyframed() {
    MEM_FREE(const_cast<char*>(m_desc.modelFile));
}

void CAgentCommandCreateKeyframed::SetModelFile(const char* name) {
    // The old copy is freed before the new one is made, so the name passed in must not be the
    // stored one. An empty or null name leaves no model file.
    MEM_FREE(const_cast<char*>(m_desc.modelFile));
    m_desc.modelFile = name && *name ? StrDup(name) : nullptr;
}

// The agent duplicates the model name in its constructor, so this command can free its own copy
// afterwards.
void CAgentCommandCreateKeyframed::Apply() {
    if (FreeAgentId(GetWorld(), m_agentId))
        (void)CAgentKeyframed::Create(GetWorld(), m_agentId, m_desc, &Behavior());
}

CAgentCommandSegmentedMove::CAgentCommandSegmentedMove(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                                       const AgentBehavior* behavior)
    : CAgentCommandPoseMove(AGENT_COMMAND_SEGMENTED_MOVE, flags | FLAGS, world, agent, behavior) {}

// The move itself lives in the agent: Apply starts it and OnComplete tells the agent that it is
// over. Both need a command that has an agent.
void CAgentCommandSegmentedMove::Apply() { GetAgent()->BeginSegmentedMove(this); }
void CAgentCommandSegmentedMove::OnComplete() { GetAgent()->EndSegmentedMove(this); }

CAgentCommandSegment::CAgentCommandSegment(CAgentWorld* world, CAgent* agent, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_SEGMENT, flags | FLAGS, world, agent) {}

// A segment only updates the move that is already active, so it has no completion step of its own.
void CAgentCommandSegment::Apply() {
    if (CAgentKeyframed* keyframed = KeyframedOf(this))
        keyframed->ApplySegment(this);
}

CAgentCommandKeyframedMoveTo::CAgentCommandKeyframedMoveTo(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                                           const AgentBehavior* behavior)
    : CAgentCommandPoseMove(AGENT_COMMAND_KEYFRAMED_MOVE_TO, flags | FLAGS, world, agent, behavior) {}

void CAgentCommandKeyframedMoveTo::Apply() { GetAgent()->BeginKeyframedMoveTo(this); }
void CAgentCommandKeyframedMoveTo::OnComplete() { GetAgent()->EndKeyframedMoveTo(this); }

CAgentCommandSetRotation::CAgentCommandSetRotation(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                                   const AgentBehavior* behavior, const Quaternion& rotation)
    : CAgentCommand(AGENT_COMMAND_SET_ROTATION, flags | FLAGS, world, agent, behavior), m_rotation(rotation) {}

void CAgentCommandSetRotation::Apply() {
    if (CAgentKeyframed* keyframed = KeyframedOf(this))
        keyframed->ApplySetRotation(this);
}

CAgentCommandKeyframedShape::CAgentCommandKeyframedShape(CAgentWorld* world, CAgent* agent, uint32_t flags,
                                                         const AgentBehavior* behavior, uint32_t first,
                                                         uint32_t second)
    : CAgentCommand(AGENT_COMMAND_KEYFRAMED_SHAPE, flags | FLAGS, world, agent, behavior), m_values{first, second} {}

void CAgentCommandKeyframedShape::Apply() {
    if (CAgentKeyframed* keyframed = KeyframedOf(this))
        keyframed->ApplyShape(this);
}

CAgentCommandEnterWorldMoving::CAgentCommandEnterWorldMoving(CAgentWorld* world, CAgent* agent, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_ENTER_WORLD_MOVING, flags | FLAGS, world, agent) {}

void CAgentCommandEnterWorldMoving::Apply() { GetAgent()->ApplyEnterWorld(this); }
