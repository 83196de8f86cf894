/*
 * Runs an agent's life from registration in its world to removal, and tells the listener about
 * each stage. The Issue methods build commands and submit them to the world; a started command
 * applies itself through the agent, and a tracked one then holds the single active slot until it
 * completes, is replaced or is cleared. Teardown runs from Destroy through the collider's release
 * to FinishDestroy and CompleteDestruction, and must stay outside the world's advance. The free
 * functions at the end find factories and agents through the calling thread's context.
 */
#include "Engine/Agent/AgAgent.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgCommand.h"

// The collider and listener stay null until FinishConstruction, so nothing is notified from here.
// A null world gives serial 0.
CAgent::CAgent(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t category, uint32_t ownerValue,
               uint8_t initialFlags, float radius)
    : m_serial(world ? world->NextSerial() : 0), m_ownerValue(ownerValue), m_agentId(agentId), m_agentType(agentType),
      m_category(static_cast<uint8_t>(category)), m_agentFlags(initialFlags), m_radius(radius), m_pending(0),
      m_world(world) {
    ASSERT(agentType < AGENT_TYPES);
    ASSERT(category < AGENT_CATEGORIES);
    // These two bits belong to EnterWorld and Reveal, which also notify the listener; starting
    // with them set would skip those calls.
    ASSERT(!(initialFlags & (AGENT_FLAG_ENTERED_WORLD | AGENT_FLAG_REVEALED)));
    m_worldLink.agent = this;
}

CAgent::~CAgent() {
    // A world that stops deletes agents whose commands are already gone;
    // anything left (an agent deleted before it was destroyed) goes now.
    while (AgentCommandNode* node = m_pending.Head())
        CAgentCommand::Delete(node->command);
}

// The agent enters the world's table before the factory runs, so code in Create can already look
// it up by id. On failure it stays in that table with its collider set, so the caller has to take
// it through destruction and not just drop it.
bool CAgent::FinishConstruction(IAgentCollider* collider, const void* createData) {
    m_world->AddAgent(m_agentId, this);
    m_collider = collider;
    IAgentFactory* factory = AgentGetFactory(m_agentType);
    if (!factory)
        return false;
    m_notify = factory->Create(this, createData);
    if (m_notify)
        m_notify->OnCreated();
    // A factory that made no listener still counts as success; only a missing factory fails.
    return true;
}

void CAgent::SetDebug(bool on) {
    if (on)
        m_agentFlags |= AGENT_FLAG_DEBUG;
    else
        m_agentFlags &= static_cast<uint8_t>(~AGENT_FLAG_DEBUG);
}

// Walks the whole list on each call, and leaves out the command in the active slot.
unsigned CAgent::GetPendingCount() const {
    unsigned count = 0;
    for (AgentCommandNode* node = m_pending.Head(); node; node = m_pending.Next(node))
        ++count;
    return count;
}

// The record is reached through the active command, so the pointer must not be kept once that
// command completes. Null when the slot is empty.
const AgentBehavior* CAgent::GetActiveBehavior() const {
    return m_commandActive ? &m_commandActive->Behavior() : nullptr;
}

void CAgent::EnterWorld(const float size[3], uint32_t collisionMask) {
    ASSERT(!TestFlags(AGENT_FLAG_ENTERED_WORLD));
    // A box with a zero side, such as 2 by 2 by 0, is not passed to the collider, but the agent
    // still enters the world.
    if (m_collider && size[0] != 0.0f && size[1] != 0.0f && size[2] != 0.0f)
        m_collider->SetQueryBox(size, collisionMask);
    // The flag changes before the listener is called, so a callback that asks IsInWorld gets the
    // new answer. LeaveWorld, Reveal and Hide keep the same order.
    m_agentFlags |= AGENT_FLAG_ENTERED_WORLD;
    if (m_notify)
        m_notify->OnEnteredWorld();
}

void CAgent::LeaveWorld() {
    ASSERT(TestFlags(AGENT_FLAG_ENTERED_WORLD));
    // This runs even when EnterWorld skipped the box, so a collider has to accept a removal with
    // no box set.
    if (m_collider)
        m_collider->RemoveQueryBox();
    m_agentFlags &= static_cast<uint8_t>(~AGENT_FLAG_ENTERED_WORLD);
    if (m_notify)
        m_notify->OnLeftWorld();
}

void CAgent::Reveal() {
    m_agentFlags |= AGENT_FLAG_REVEALED;
    if (m_notify)
        m_notify->OnRevealed();
}

void CAgent::Hide() {
    m_agentFlags &= static_cast<uint8_t>(~AGENT_FLAG_REVEALED);
    if (m_notify)
        m_notify->OnHidden();
}

// Nothing is torn down yet: the destroying flag stays clear, so the agent can go on advancing
// until Destroy is called.
void CAgent::RequestDestroy() {
    if (m_notify)
        m_notify->OnDestroyRequested();
    m_world->QueueDestroy(this);
}

void CAgent::Destroy() {
    ASSERT(!m_world->IsAdvancing());
    // Set first, so that from here on Advance returns early and IsVisibleInWorld is false, even if
    // the collider takes until a later step to go.
    m_agentFlags |= AGENT_FLAG_DESTROYING;
    ClearCommands();
    if (IAgentCollider* collider = m_collider) {
        // Release may run FinishDestroy before it returns, so the slot is emptied beforehand and
        // the agent is not touched after the call.
        m_collider = nullptr;
        collider->Release(this);
    } else {
        FinishDestroy();
    }
}

// Repeats the first steps of Destroy, which do nothing the second time: the bit is already set and
// the commands are gone.
void CAgent::CompleteDestruction() {
    ASSERT(!m_world->IsAdvancing());
    m_agentFlags |= AGENT_FLAG_DESTROYING;
    ClearCommands();
    // An agent destroyed while in the world still reports leaving it, and does so before
    // OnDetached, so the listener sees the exit first.
    if (TestFlags(AGENT_FLAG_ENTERED_WORLD)) {
        m_agentFlags &= static_cast<uint8_t>(~AGENT_FLAG_ENTERED_WORLD);
        if (m_notify)
            m_notify->OnLeftWorld();
    }
    if (IAgentNotify* notify = m_notify) {
        notify->OnDetached();
        // OnDetached is the listener's last call; with the pointer cleared, later steps cannot
        // reach it.
        m_notify = nullptr;
    }
    m_world->RemoveAgent(this);
}

void CAgent::Advance(uint32_t dtMs) {
    (void)dtMs;
    // While the agent is outside the world or being destroyed, the end time of its active command
    // is not checked here.
    if (IsDestroying() || !IsInWorld())
        return;
    if (m_commandActive)
        CAgentCommand::CheckEndTime(m_commandActive);
}

// ---- Commands ----

void CAgent::StartCommand(CAgentCommand* command) {
    // Marks the command as in use until the end of the method. ClearCommands asserts that the
    // active command is not in this state, since it would delete it under its caller.
    command->SetFlags(AGENT_COMMAND_FLAG_PROCESSING);
    // A command with neither flag leaves the active one running and is simply applied beside it.
    if (m_commandActive && command->TestFlags(AGENT_COMMAND_FLAG_DISPLACE | AGENT_COMMAND_FLAG_TRACK)) {
        CAgentCommand* active = m_commandActive;
        // Decides whether the old command counts as interrupted or finished. Only a non-local
        // newcomer without the interrupter flag, replacing a command that has the follows flag,
        // lets the old one end as finished.
        if (command->IsLocal() || command->TestFlags(AGENT_COMMAND_FLAG_INTERRUPTER) ||
            !active->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS)) {
            active->SetFlags(AGENT_COMMAND_FLAG_INTERRUPTED);
            command->SetFlags(AGENT_COMMAND_FLAG_INTERRUPTER);
        }
        // The old command ends before the new one is applied, so the listener hears the end first
        // and Apply finds the slot empty.
        CompleteCommand(active, command);
    }
    if (command->GetType() >= AGENT_COMMAND_TYPES)
        LogPrintfA(LOG_ERROR, "Command type: %d", static_cast<int>(command->GetType()));
    command->Apply();
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK)) {
        command->SetFlags(AGENT_COMMAND_FLAG_ACTIVE);
        m_commandActive = command;
        if (m_notify && !command->TestFlags(AGENT_COMMAND_FLAG_SILENT))
            m_notify->OnCommandStarted(command->GetFlags(), command->Behavior());
    }
    command->ClearFlags(AGENT_COMMAND_FLAG_PROCESSING);
}

// Deletes the command at the end, so callers must not use it afterwards.
void CAgent::CompleteCommand(CAgentCommand* command, CAgentCommand* next) {
    (void)next;
    command->SetFlags(AGENT_COMMAND_FLAG_PROCESSING);
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK)) {
        ASSERT(m_commandActive == command);
        // The slot is emptied before the listener is told, so a callback sees no active command.
        m_commandActive = nullptr;
        if (m_notify && !command->TestFlags(AGENT_COMMAND_FLAG_SILENT)) {
            if (command->TestFlags(AGENT_COMMAND_FLAG_INTERRUPTED))
                m_notify->OnCommandInterrupted(command->GetFlags(), command->Behavior());
            else
                m_notify->OnCommandFinished(command->GetFlags(), command->Behavior());
        }
    }
    command->OnComplete();
    command->ClearFlags(AGENT_COMMAND_FLAG_PROCESSING);
    CAgentCommand::Delete(command);
}

// Drops commands without OnComplete and without telling the listener, unlike CompleteCommand.
void CAgent::ClearCommands() {
    if (CAgentCommand* active = m_commandActive) {
        ASSERT(!active->IsProcessing());
        m_commandActive = nullptr;
        // Ending the duration here must not complete it through the slot.
        active->SetEndTime(0);
        CAgentCommand::Delete(active);
    }
    // The loop always takes the head again, so it relies on Delete to unlink the node.
    while (AgentCommandNode* node = m_pending.Head())
        CAgentCommand::Delete(node->command);
}

void CAgent::QueueCommand(CAgentCommand* command) {
    // The node is part of the command, so a command can wait in one list at a time.
    ASSERT(!command->m_pendingNode.link.IsLinked());
    m_pending.InsertTail(&command->m_pendingNode);
}

void CAgent::ApplyStop(CAgentCommand* command) {
    if (m_notify)
        m_notify->OnStop(command->GetFlags());
    CAgentCommand::ReportIfLocal(command);
}

void CAgent::ApplyAction(CAgentCommand* command) {
    auto* action = static_cast<CAgentCommandAction*>(command);
    ASSERT(action->m_durationMs);
    // The end is an absolute world time: at time 5000 a duration of 1500 gives 6500, which Advance
    // later has checked.
    command->SetEndTime(static_cast<int32_t>(m_world->GetTime() + action->m_durationMs));
    if (m_notify)
        m_notify->OnAction(1.0f, action->m_durationMs, command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgent::ApplyBehavior(CAgentCommand* command) {
    if (m_notify)
        m_notify->OnBehavior(command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgent::ApplyEvent(CAgentCommand* command) {
    if (m_notify)
        m_notify->OnEvent(command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgent::SendClientBehavior(uint32_t flags, const AgentBehavior* behavior) {
    IAgentMsgSender* sender = m_world->IsClient() ? m_world->GetSender() : nullptr;
    if (!sender)
        return;
    // This command is only a carrier for the message. It is never submitted to the world, so it is
    // deleted here whether or not serializing worked.
    CAgentCommandEvent* command = AgentCommandNew<CAgentCommandEvent>(m_world, this, flags, behavior);
    (void)command->Serialize(sender);
    CAgentCommand::Delete(command);
}

// Like the other Issue methods, hands the new command to the world and keeps no pointer to it.
void CAgent::IssueStop(uint32_t flags) {
    m_world->SubmitCommand(AgentCommandNew<CAgentCommandStop>(m_world, this, flags));
}

void CAgent::IssueAction(uint32_t flags, uint32_t durationMs, const AgentBehavior* behavior) {
    m_world->SubmitCommand(
        AgentCommandNew<CAgentCommandAction>(m_world, this, flags, durationMs, behavior));
}

void CAgent::IssueDestroy(uint32_t flags) {
    m_world->SubmitCommand(AgentCommandNew<CAgentCommandDestroy>(m_world, this, flags));
}

void CAgent::IssueBehavior(uint32_t flags, const AgentBehavior* behavior) {
    m_world->SubmitCommand(AgentCommandNew<CAgentCommandBehavior>(m_world, this, flags, behavior));
}

void CAgent::IssueEvent(uint32_t flags, const AgentBehavior* behavior) {
    m_world->SubmitCommand(AgentCommandNew<CAgentCommandEvent>(m_world, this, flags, behavior));
}

// ---- Agent API ----

void AgentRegisterFactory(uint32_t agentType, IAgentFactory* factory) {
    AgentContext* context = AgentContextGet();
    ASSERT(context && agentType < AGENT_TYPES);
    // The table grows on demand: registering type 70 in a table of 64 makes the count 71. The
    // assert below expects an added entry to read as null.
    if (agentType >= context->factoryTable.Count())
        context->factoryTable.SetCount(agentType + 1);
    // One factory per type; a replacement has to unregister the old one first.
    ASSERT(!context->factoryTable[agentType]);
    context->factoryTable[agentType] = factory;
}

void AgentUnregisterFactory(uint32_t agentType) {
    AgentContext* context = AgentContextGet();
    if (context && agentType < context->factoryTable.Count())
        context->factoryTable[agentType] = nullptr;
}

IAgentFactory* AgentGetFactory(uint32_t agentType) {
    AgentContext* context = AgentContextGet();
    return context && agentType < context->factoryTable.Count() ? context->factoryTable[agentType] : nullptr;
}

CAgent* AgentGet(uint32_t agentId) {
    CAgentWorld* world = AgentWorldGet();
    return world ? world->GetAgent(agentId) : nullptr;
}

void AgentSetDebug(CAgent* agent, bool on) { agent->SetDebug(on); }
