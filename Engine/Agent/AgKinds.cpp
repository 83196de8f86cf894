/*
 * Creates keyframed and dynamic agents with their colliders and carries out the commands that move
 * them. Issue methods build a command and submit it to the world; the matching Begin or Apply
 * method later changes the collider, tells the listener and then reports the command. The collider
 * is kept in m_body, which is set before FinishConstruction and cleared after CompleteDestruction.
 * A keyframed agent enters the world inside Create, while a dynamic one waits for an enter
 * command. A dynamic agent can follow a support agent, and it keeps a ring of samples of that
 * support's path.
 */
#include "Engine/Agent/AgKinds.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgKindCommands.h"

namespace {

constexpr float MIN_BOUNDS_RADIUS = 8.0f;
constexpr float MIN_BOUNDS_HEIGHT = 16.0f;
constexpr float DYNAMIC_COLLIDER_PARAMETER = 100.0f;
// A support may cover up to twice the distance its speed allows before a dynamic agent lets go of
// it.
constexpr float SUPPORT_SPEED_SLACK = 2.0f;
// As a bit pattern this is every bit except 0x20 and 0x80.
constexpr uint32_t ENTRY_MASK_ALL = static_cast<uint32_t>(-161);

// What every creation must hold before anything is made: a factory for the
// type and a radius above 0 (both come from the server).
bool CanCreate(const char* kind, uint32_t agentId, uint32_t agentType, float radius) {
    if (agentType >= AGENT_TYPES || !AgentGetFactory(agentType)) {
        LogPrintfA(LOG_ERROR, "%s agent %u: no factory for agent type %u", kind, agentId, agentType);
        return false;
    }
    // Written as a negated comparison so that a NaN radius is refused along with zero and negative
    // ones.
    if (!(radius > 0.0f)) {
        LogPrintfA(LOG_ERROR, "%s agent %u: collision radius %g", kind, agentId, static_cast<double>(radius));
        return false;
    }
    return true;
}

// The life-cycle bits are the agent's own; a creation message cannot set them.
uint8_t CreationFlags(uint8_t given) {
    return static_cast<uint8_t>(
        given & ~(AGENT_FLAG_ENTERED_WORLD | AGENT_FLAG_REVEALED | AGENT_FLAG_DESTROYING | AGENT_FLAG_DELETING));
}

// The sign is turned here, so a yaw from this function is the negative of the z angle that
// GetRotation returns.
float YawOf(const Quaternion& q) { return -MathQuaternionToEuler(q).z; }

void FacingOfYaw(float yaw, float out[3]) {
    out[0] = std::cos(yaw);
    out[1] = std::sin(yaw);
    out[2] = 0.0f;
}

}  // namespace

void AgentSetColliderMaker(IAgentColliderMaker* maker) {
    AgentContext* context = AgentContextGet();
    ASSERT(context);
    context->colliderMaker = maker;
}

IAgentColliderMaker* AgentGetColliderMaker() {
    AgentContext* context = AgentContextGet();
    return context ? context->colliderMaker : nullptr;
}

// Null both for an unknown id and for an agent that has no outer object.
IAgent* AgentGetOuter(uint32_t agentId) {
    CAgent* agent = AgentGet(agentId);
    return agent ? agent->GetOuter() : nullptr;
}

CAgentKind::CAgentKind(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t category,
                       uint32_t ownerValue, uint8_t agentFlags, float radius)
    : IAgent(static_cast<CAgent*>(this)),
      CAgent(world, agentId, agentType, category, ownerValue, CreationFlags(agentFlags), radius) {
    // Lets code that holds only the CAgent get back to this object; the commands find the
    // keyframed type through this link.
    SetOuter(this);
}

// ---- Keyframed ----

CAgentKeyframed::CAgentKeyframed(CAgentWorld* world, uint32_t agentId, const Desc& desc)
    : CAgentKind(world, agentId, desc.agentType, AGENT_CATEGORY_KEYFRAMED, desc.ownerValue, desc.agentFlags,
                 desc.radius),
      m_height(desc.height), m_scale(desc.scale), m_stored{desc.stored[0], desc.stored[1]},
      m_colliderFlags(desc.colliderFlags) {
    // The scale falls back to 1 only when there is no model. With a model, a scale of 0 is kept
    // and passed on as given.
    if (desc.modelFile && *desc.modelFile)
        m_modelFile = StrDup(desc.modelFile);
    else if (m_scale == 0.0f)
        m_scale = 1.0f;
}

CAgentKeyframed::~CAgentKeyframed() { MEM_FREE(m_modelFile); }

CAgentKeyframed* CAgentKeyframed::Create(CAgentWorld* world, uint32_t agentId, const Desc& desc,
                                         const void* createData) {
    if (!CanCreate("keyframed", agentId, desc.agentType, desc.radius))
        return nullptr;
    // From here until FinishConstruction succeeds, this function owns the agent and has to delete
    // it on failure.
    auto* agent = MemNew<CAgentKeyframed>(AgentMemCategory(), world, agentId, desc);
    const uint32_t flags = desc.colliderFlags;
    // Packs flag bits 0-1 and 6-7 into one four-bit number. Flags 0x41 give 1 from the low pair
    // and 1 << 2 from the high pair, so 5.
    const uint32_t colliderKind = (flags & 0x3u) | (((flags >> 6) & 0x3u) << 2);
    IAgentColliderMaker* maker = AgentGetColliderMaker();
    IAgentKeyframedCollider* body = nullptr;
    // Colliders are tried in order: from the model file, from the shape values, then the simple
    // form from radius and height. The later ones are reached only when the earlier ones were not
    // possible or returned null.
    if (maker && agent->m_modelFile)
        body = maker->CreateKeyframedFromModel(agent, colliderKind, agent->m_modelFile, desc.placement, desc.shape,
                                               agent->m_scale, desc.third);
    // The placement is passed on only if flag 0x100 is set; otherwise the maker gets null for it.
    if (maker && !body && (desc.shape[0] || desc.shape[1]))
        body = maker->CreateKeyframedFromShape(agent, colliderKind, (flags & 0x100u) ? desc.placement : nullptr,
                                               desc.shape, desc.third);
    if (body) {
        agent->m_body = body;
        // A collider from a model or shape has its own size, which replaces the radius and height
        // of the description. The simple form is built from those two values, so they stay.
        agent->TakeBounds();
    } else if (maker) {
        body = maker->CreateKeyframedSimple(agent, colliderKind, desc.placement, desc.shape, desc.radius,
                                            desc.height, desc.third);
        agent->m_body = body;
    }
    if (!body) {
        LogPrintfA(LOG_ERROR, "keyframed agent %u: no collider could be made", agentId);
        MemDelete(agent);
        return nullptr;
    }
    const bool made = agent->FinishConstruction(body, createData);
    ASSERT(made);  // the factory was there a moment ago
    (void)made;
    // Flag 0x04 already brings in the bits that the next three tests add, so those matter only
    // without it. Flags 0x18, for example, give 0x02 | 0x50 = 0x52.
    uint32_t mask = (flags & 0x04u) ? ENTRY_MASK_ALL : 0u;
    if (flags & 0x08u)
        mask |= 0x02u;
    if (flags & 0x10u)
        mask |= 0x50u;
    if (flags & 0x20u)
        mask |= 0x04u;
    // Read after TakeBounds, so the box follows the real collider and not the radius in the
    // description. With an empty mask the box is zero in all three directions.
    const float r = agent->CAgent::GetRadius();
    const float box[3] = {mask ? r : 0.0f, mask ? r : 0.0f, mask ? r * 0.5f : 0.0f};
    // The agent is entered into the world before it is revealed, and both come after
    // FinishConstruction has been given the collider.
    agent->EnterWorld(box, mask);
    agent->Reveal();
    return agent;
}

// Uses m_body without a check, so callers make sure of it first. The radius is half the diagonal
// of the box seen from above: 30 by 40 gives 25, while 6 by 8 gives 5 and is raised to the minimum
// of 8.
void CAgentKeyframed::TakeBounds() {
    float boxMin[3], boxMax[3];
    m_body->GetBounds(boxMin, boxMax);
    const float dx = boxMax[0] - boxMin[0], dy = boxMax[1] - boxMin[1];
    const float radius = 0.5f * std::sqrt(dx * dx + dy * dy);
    SetRadius(radius > MIN_BOUNDS_RADIUS ? radius : MIN_BOUNDS_RADIUS);
    // Larger z is lower: the box's lower side is its largest z.
    const float height = std::fabs(boxMax[2] - m_body->GetBaseHeight());
    m_height = height > MIN_BOUNDS_HEIGHT ? height : MIN_BOUNDS_HEIGHT;
}

// The volume is registered in the world under this agent, so it is taken out before the
// destruction is issued.
void CAgentKeyframed::IssueDestroy(uint32_t flags) {
    RemoveVolume();
    CAgent::IssueDestroy(flags);
}

void CAgentKeyframed::GetVelocity(float out[3]) const {
    if (GetCollider()) {
        m_body->GetVelocity(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

// The local yaw is where the collider points now; GetYaw below gives the orientation it is turning
// to. The two differ during a turn.
float CAgentKeyframed::GetLocalYaw() const { return GetCollider() ? YawOf(m_body->GetOrientation()) : 0.0f; }
float CAgentKeyframed::GetYaw() const { return GetCollider() ? YawOf(m_body->GetTargetOrientation()) : 0.0f; }
void CAgentKeyframed::GetLocalFacing(float out[3]) const { FacingOfYaw(GetLocalYaw(), out); }
void CAgentKeyframed::GetFacing(float out[3]) const { FacingOfYaw(GetYaw(), out); }

uint32_t CAgentKeyframed::GetMedium() const {
    float at[3];
    GetPosition(at);
    // Larger z is lower, so 2 means below level zero. At or above it a keyframed agent answers 0,
    // where a dynamic one answers 1.
    return at[2] > 0.0f ? 2u : 0u;
}

void CAgentKeyframed::GetPosition(float out[3]) const {
    if (GetCollider()) {
        m_body->GetPosition(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

void CAgentKeyframed::GetCentre(float out[3]) const {
    GetPosition(out);
    // Up is towards smaller z, so half the height is subtracted: a base at -10 with height 40 has
    // its centre at -30.
    out[2] -= 0.5f * m_height;
}

Coord3f CAgentKeyframed::GetRotation() const {
    return GetCollider() ? MathQuaternionToEuler(m_body->GetOrientation()) : Coord3f{0, 0, 0};
}

Coord3f CAgentKeyframed::GetTargetRotation() const {
    return GetCollider() ? MathQuaternionToEuler(m_body->GetTargetOrientation()) : Coord3f{0, 0, 0};
}

// Takes whole ticks, while IssueMoveTo below takes milliseconds and converts them.
void CAgentKeyframed::IssueSegmentedMove(const SectionPoint& from, const Quaternion& fromRotation,
                                         const SectionPoint& to, const Quaternion& toRotation, uint32_t ticks,
                                         bool final, uint32_t flags, const AgentBehavior* behavior) {
    CAgentWorld* world = GetWorld();
    auto* command = AgentCommandNew<CAgentCommandSegmentedMove>(world, this, flags, behavior);
    command->m_from = {from, fromRotation};
    command->m_to = {to, toRotation};
    command->m_ticks = ticks;
    command->m_final = final;
    world->SubmitCommand(command);
}

void CAgentKeyframed::IssueMoveTo(const SectionPoint& position, const Coord3f& euler, uint32_t durationMs,
                                  uint32_t flags, const AgentBehavior* behavior) {
    CAgentWorld* world = GetWorld();
    auto* command = AgentCommandNew<CAgentCommandKeyframedMoveTo>(world, this, flags, behavior);
    command->m_to = {position, MathQuaternionFromEuler(euler)};
    command->m_ticks = AgentTicksFromMs(durationMs);
    // m_from stays zero in this command, and this flag keeps BeginKeyframedMoveTo from placing the
    // collider there.
    command->m_hasStart = false;
    world->SubmitCommand(command);
}

void CAgentKeyframed::IssueSetRotation(const Coord3f& euler, uint32_t flags, const AgentBehavior* behavior) {
    const Coord3f now = GetRotation();
    const float dx = euler.x - now.x, dy = euler.y - now.y, dz = euler.z - now.z;
    // A rotation that is already in place sends no command. The angles are compared as plain
    // numbers, so the same direction written one full turn further still counts as a change.
    if (dx * dx + dy * dy + dz * dz <= 1e-12f)
        return;
    GetWorld()->SubmitCommand(AgentCommandNew<CAgentCommandSetRotation>(GetWorld(), this, flags, behavior,
                                                               MathQuaternionFromEuler(euler)));
}

void CAgentKeyframed::IssueSetShape(uint32_t first, uint32_t second, uint32_t flags, const AgentBehavior* behavior) {
    GetWorld()->SubmitCommand(
        AgentCommandNew<CAgentCommandKeyframedShape>(GetWorld(), this, flags, behavior, first, second));
}

void CAgentKeyframed::AddVolume(const float boxMin[3], const float boxMax[3]) {
    GetWorld()->AddVolume(this, boxMin, boxMax);
}

void CAgentKeyframed::RemoveVolume() { GetWorld()->RemoveVolume(this); }

void CAgentKeyframed::FinishDestroy() {
    // m_body is cleared only after the destruction is complete, so the pointer is still there
    // while that runs.
    CompleteDestruction();
    m_body = nullptr;
}

void CAgentKeyframed::OnMoveToEnded() {
    CAgentCommand* active = GetActiveCommand();
    // Only a server world ends the move from here, and only if the active command is still this
    // kind of move. A late call after another command took over does nothing.
    if (!GetWorld()->IsServer() || !active || active->GetType() != AGENT_COMMAND_KEYFRAMED_MOVE_TO)
        return;
    // Set before completing, so that the completion already sees the flag.
    active->SetFlags(AGENT_COMMAND_FLAG_INTERRUPTED);
    CompleteCommand(active, nullptr);
}

void CAgentKeyframed::OnSegmentEnded() {
    CAgentCommand* active = GetActiveCommand();
    // A command that is still being processed is left alone, as completing it here would end it in
    // the middle of its own handling.
    if (!active || !active->TestFlags(AGENT_COMMAND_FLAG_SEGMENTED) || active->IsProcessing())
        return;
    // On a client the server's segments keep a segmented move going until
    // one comes marked final.
    if (GetWorld()->IsClient() && active->GetType() == AGENT_COMMAND_SEGMENTED_MOVE &&
        !static_cast<CAgentCommandSegmentedMove*>(active)->m_final)
        return;
    CompleteCommand(active, nullptr);
}

void CAgentKeyframed::ApplyStop(CAgentCommand* command) { CAgent::ApplyStop(command); }

void CAgentKeyframed::BeginSegmentedMove(CAgentCommand* command) {
    auto* move = static_cast<CAgentCommandSegmentedMove*>(command);
    m_colliderFlags |= 0x101;
    CAgentWorld* world = GetWorld();
    // At tick 100 a move of 5 ticks gets target tick 105.
    move->m_targetTick = world->GetTick() + move->m_ticks;
    // On a server world the collider is not touched here; only the target tick, the flags and the
    // listener are dealt with. Elsewhere it is first put at the start pose, and with 0 ticks it
    // stays there.
    if (!world->IsServer() && GetCollider()) {
        m_body->SetPose(move->m_from.position, move->m_from.rotation);
        if (move->m_ticks)
            m_body->MoveTo(move->m_to.position, move->m_to.rotation, move->m_ticks * AGENT_TICK_MS);
    }
    // The listener is called after the collider was changed, so it sees the new state if it asks
    // the agent.
    if (IAgentKeyframedNotify* notify = Notify())
        notify->OnSegmentedMoveStarted(*move, command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentKeyframed::EndSegmentedMove(CAgentCommand* command) {
    if (IAgentKeyframedNotify* notify = Notify())
        notify->OnSegmentedMoveFinished(*command, command->GetFlags(), command->Behavior());
}

void CAgentKeyframed::BeginKeyframedMoveTo(CAgentCommand* command) {
    auto* move = static_cast<CAgentCommandKeyframedMoveTo*>(command);
    m_colliderFlags |= 0x101;
    CAgentWorld* world = GetWorld();
    move->m_targetTick = world->GetTick() + move->m_ticks;
    const uint32_t durationMs = move->m_ticks * AGENT_TICK_MS;
    if (GetCollider()) {
        // Unlike a segmented move, this one also drives the collider on a server world. Only the
        // jump to the start pose is left out there, and for commands that have no start pose.
        if (!world->IsServer() && move->m_hasStart)
            m_body->SetPose(move->m_from.position, move->m_from.rotation);
        m_body->MoveTo(move->m_to.position, move->m_to.rotation, durationMs);
    }
    if (IAgentKeyframedNotify* notify = Notify())
        notify->OnKeyframedMoveTo(move->m_to.position, MathQuaternionToEuler(move->m_to.rotation), durationMs,
                                  command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentKeyframed::ApplySegment(CAgentCommand* command) {
    auto* segment = static_cast<CAgentCommandSegment*>(command);
    CAgentWorld* world = GetWorld();
    if (world->IsServer()) {
        LogPrintfA(LOG_ERROR, "keyframed agent %u: a segment on a server world", GetAgentId());
        return;
    }
    CAgentCommand* active = GetActiveCommand();
    // A segment that finds no segmented move active is dropped without a log entry.
    if (!active || !active->TestFlags(AGENT_COMMAND_FLAG_SEGMENTED))
        return;
    const uint8_t type = active->GetType();
    if (type != AGENT_COMMAND_SEGMENTED_MOVE && type != AGENT_COMMAND_KEYFRAMED_MOVE_TO)
        return;
    // Both kinds let through above derive from the pose move, which makes this cast valid. The
    // active command is changed in place and stays active, so its completion is still the one of
    // the first command.
    auto* move = static_cast<CAgentCommandPoseMove*>(active);
    move->m_to = segment->m_to;
    // The ticks count from now, not from the old target: 5 ticks arriving at tick 103 give 108,
    // even if the old target was 105.
    move->m_targetTick = world->GetTick() + segment->m_ticks;
    if (type == AGENT_COMMAND_SEGMENTED_MOVE)
        static_cast<CAgentCommandSegmentedMove*>(active)->m_final = segment->m_final;
    if (GetCollider())
        m_body->MoveTo(segment->m_to.position, segment->m_to.rotation, segment->m_ticks * AGENT_TICK_MS);
}

void CAgentKeyframed::ApplySetRotation(CAgentCommand* command) {
    auto* rotation = static_cast<CAgentCommandSetRotation*>(command);
    m_colliderFlags |= 0x100;
    if (GetCollider())
        m_body->SetRotation(rotation->m_rotation);
    if (IAgentKeyframedNotify* notify = Notify())
        notify->OnRotationSet(MathQuaternionToEuler(rotation->m_rotation), command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentKeyframed::ApplyShape(CAgentCommand* command) {
    auto* shape = static_cast<CAgentCommandKeyframedShape*>(command);
    if (GetCollider()) {
        m_body->SetShape(shape->m_values[0], shape->m_values[1]);
        // A new shape changes the size, so radius and height are measured again before the
        // listener hears of it.
        TakeBounds();
    }
    if (IAgentKeyframedNotify* notify = Notify())
        notify->OnKeyframedShape(shape->m_values[0], shape->m_values[1], command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

// ---- Dynamic ----

CAgentDynamic::CAgentDynamic(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t ownerValue,
                             uint8_t agentFlags, float radius)
    : CAgentKind(world, agentId, agentType, AGENT_CATEGORY_DYNAMIC, ownerValue, agentFlags, radius) {}

CAgentDynamic::~CAgentDynamic() {
    m_historyCount = 0;
    LeaveSupport();
}

CAgentDynamic* CAgentDynamic::Create(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t ownerValue,
                                     uint8_t agentFlags, const SectionPoint& position, float radius,
                                     const void* createData) {
    if (!CanCreate("dynamic", agentId, agentType, radius))
        return nullptr;
    auto* agent = MemNew<CAgentDynamic>(AgentMemCategory(), world, agentId, agentType, ownerValue, agentFlags, radius);
    IAgentColliderMaker* maker = AgentGetColliderMaker();
    // The agent is only built here and is not yet in the world. ApplyEnterWorld does that later
    // and needs this collider.
    agent->m_body = maker ? maker->CreateDynamic(agent, position, radius, DYNAMIC_COLLIDER_PARAMETER) : nullptr;
    if (!agent->m_body) {
        LogPrintfA(LOG_ERROR, "dynamic agent %u: no collider could be made", agentId);
        MemDelete(agent);
        return nullptr;
    }
    const bool made = agent->FinishConstruction(agent->m_body, createData);
    ASSERT(made);
    (void)made;
    return agent;
}

IAgent* CAgentDynamic::GetSupport() const {
    if (!m_supportId)
        return nullptr;
    // An id can be given to a new agent once the old one is gone. The serial tells them apart, so
    // a newcomer under the same id is not taken for the support.
    CAgent* now = GetWorld()->GetAgent(m_supportId);
    return now && now->GetSerial() == m_supportSerial ? now->GetOuter() : nullptr;
}

const AgentSupportSample& CAgentDynamic::GetHistory(uint32_t index) const {
    ASSERT(index < m_historyCount);
    // Index 0 is the oldest sample and the highest index the newest. In a ring of 4 slots with the
    // head at 3, index 2 would be slot 1.
    return m_history[(m_historyHead + index) % HISTORY_SLOTS];
}

void CAgentDynamic::LeaveSupport() {
    m_supportId = 0;
    m_supportSerial = 0;
}

void CAgentDynamic::PushSample(uint32_t timeMs, const SectionPoint& point, IAgent* support) {
    // A full ring loses its oldest sample first; otherwise the new one would be written over the
    // head while the count ran past the number of slots.
    if (m_historyCount == HISTORY_SLOTS)
        DropOldest();
    AgentSupportSample& sample = m_history[(m_historyHead + m_historyCount++) % HISTORY_SLOTS];
    sample.timeMs = timeMs;
    sample.point = point;
    support->GetPosition(sample.position);
}

void CAgentDynamic::DropOldest() {
    ASSERT(m_historyCount);
    m_historyHead = (m_historyHead + 1) % HISTORY_SLOTS;
    --m_historyCount;
}

void CAgentDynamic::GetVelocity(float out[3]) const {
    if (IsVisibleInWorld() && GetCollider()) {
        m_body->GetVelocity(out);
        return;
    }
    // Without a visible collider the answer is a unit vector along x and not zero, the same
    // fallback as in GetFacing.
    out[0] = 1.0f, out[1] = 0.0f, out[2] = 0.0f;
}

void CAgentDynamic::GetFacing(float out[3]) const {
    if (IsVisibleInWorld() && GetCollider()) {
        m_body->GetHeading(out);
        const float lengthSq = out[0] * out[0] + out[1] * out[1] + out[2] * out[2];
        // A heading of almost no length cannot be scaled to 1 and takes the fallback below. A
        // heading of (3, 4, 0) becomes (0.6, 0.8, 0).
        if (lengthSq >= 1e-12f) {
            const float scale = 1.0f / std::sqrt(lengthSq);
            for (int i = 0; i < 3; ++i)
                out[i] *= scale;
            return;
        }
    }
    out[0] = 1.0f, out[1] = 0.0f, out[2] = 0.0f;
}

float CAgentDynamic::GetYaw() const {
    float facing[3];
    GetFacing(facing);
    return std::atan2(facing[1], facing[0]);
}

uint32_t CAgentDynamic::GetMedium() const {
    SectionPoint point = {};
    if (GetCollider())
        m_body->GetSectionPoint(&point);
    return point.z > 0.0f ? 2u : 1u;
}

void CAgentDynamic::GetPosition(float out[3]) const {
    if (GetCollider()) {
        m_body->GetPosition(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

// GetPosition answers as soon as there is a collider, even before the agent has entered the world;
// this one gives zero until then.
void CAgentDynamic::GetPositionOrZero(float out[3]) const {
    if (IsInWorld()) {
        GetPosition(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

void CAgentDynamic::IssueEnterWorld(uint32_t mode, const SectionPoint& vector, float value) {
    ASSERT(!IsInWorld());
    auto* command = AgentCommandNew<CAgentCommandEnterWorldMoving>(GetWorld(), this, 0u);
    m_body->GetSectionPoint(&command->m_state.position);
    // The point of the state carries the launch vector here. ApplyEnterWorld hands it to Launch
    // because the command is not marked as a full state.
    command->m_state.point = vector;
    command->m_fullState = false;
    command->m_mode = mode;
    command->m_value = value;
    GetWorld()->SubmitCommand(command);
}

void CAgentDynamic::IssueEnterWorldAttached(uint32_t mode, uint32_t supportId, float value) {
    ASSERT(!IsInWorld());
    auto* command = AgentCommandNew<CAgentCommandEnterWorldMoving>(GetWorld(), this, 0u);
    m_body->GetSectionPoint(&command->m_state.position);
    // No vector is given: ApplyEnterWorld fills the point from the support's centre. If the
    // support is gone by then, the point stays zero.
    command->m_supportId = supportId;
    command->m_fullState = false;
    command->m_mode = mode;
    command->m_value = value;
    GetWorld()->SubmitCommand(command);
}

void CAgentDynamic::ApplyEnterWorld(CAgentCommand* command) {
    auto* enter = static_cast<CAgentCommandEnterWorldMoving*>(command);
    CAgentWorld* world = GetWorld();
    // A repeated entry from the server contradicts the agent's state.
    if (IsInWorld() || !GetCollider()) {
        LogPrintfA(LOG_ERROR, "dynamic agent %u: told to enter the world while in it", GetAgentId());
        return;
    }
    SectionPoint point = enter->m_state.point;
    // An agent cannot be its own support; such an id is treated as no support at all.
    CAgent* support = enter->m_supportId && enter->m_supportId != GetAgentId() ? world->GetAgent(enter->m_supportId)
                                                                                : nullptr;
    if (support && support->GetOuter() && !support->IsDestroying()) {
        m_supportId = enter->m_supportId;
        // Id and serial are stored together, since GetSupport needs both to match.
        m_supportSerial = support->GetSerial();
        float centre[3];
        support->GetOuter()->GetCentre(centre);
        point.x = centre[0], point.y = centre[1], point.z = centre[2];
        // This first sample is what Advance measures from. With an empty history it would return
        // early and never follow the support.
        PushSample(world->GetTime(), point, support->GetOuter());
    }
    if (enter->m_fullState) {
        // A copy is changed, so the command keeps the state it arrived with.
        AgentDynamicState state = enter->m_state;
        state.point = point;
        m_body->SetState(state);
    } else {
        if (enter->m_mode <= 2)
            m_body->Launch(enter->m_mode, point, enter->m_value);
        // After the launch the collider's real state is written back and the command marked as
        // full, so what goes to ReportIfLocal below describes the result and not the request. A
        // mode above 2 skips the launch but still gets this state.
        m_body->GetState(&enter->m_state);
        enter->m_fullState = true;
    }
    const float r = CAgent::GetRadius();
    const float box[3] = {r, r, r * 0.5f};
    EnterWorld(box, ENTRY_MASK_ALL);
    Reveal();
    CAgentCommand::ReportIfLocal(command);
}

void CAgentDynamic::Advance(uint32_t dtMs) {
    CAgent::Advance(dtMs);
    if (!IsVisibleInWorld())
        return;
    IAgent* support = GetSupport();
    if (!support) {
        LeaveSupport();
        m_historyCount = 0;
        return;
    }
    SectionPoint point;
    support->GetSectionPoint(&point);
    SectionPoint lowered = point;
    // Up is towards smaller z, so this aims a quarter of the height above the support's point: z
    // -10 with height 40 gives -20.
    lowered.z -= 0.25f * support->GetHeight();
    const uint32_t now = GetWorld()->GetTime();
    if (!m_historyCount)
        return;
    const AgentSupportSample& newest = GetHistory(m_historyCount - 1);
    // Unsigned subtraction, so the difference stays right when the millisecond clock wraps round.
    const uint32_t elapsed = now - newest.timeMs;
    const float speed = support->GetCategory() == AGENT_CATEGORY_CHAR ? support->GetCurrentSpeed() : 0.0f;
    // With 100 ms and a speed of 5 the limit is 100 * 5 * 0.001 * 2 = 1. A support that is not a
    // character has speed 0 here, so any sideways shift since the newest sample ends the
    // following.
    const float allowed = static_cast<float>(elapsed) * speed * 0.001f * SUPPORT_SPEED_SLACK;
    const float dx = point.x - newest.point.x, dy = point.y - newest.point.y;
    // Only x and y count, so a change in height alone never loosens the support. The samples stay
    // until the next Advance, which finds no support and clears them.
    if (dx * dx + dy * dy > allowed * allowed) {
        LeaveSupport();
        return;
    }
    // The distance test above runs on each call, but moving and sampling wait for the interval.
    // Until then the newest sample stays the reference.
    if (elapsed < HISTORY_INTERVAL_MS)
        return;
    m_body->MoveTo({lowered.x, lowered.y, lowered.z, 0});
    // Expired samples go before the new one is added, so the ring is less likely to be full and to
    // lose one that is still wanted.
    while (m_historyCount && now - GetHistory(0).timeMs > HISTORY_AGE_MS)
        DropOldest();
    PushSample(now, point, support);
}

void CAgentDynamic::NotifyDynamicEvent(const AgentDynamicEvent& event) {
    IAgentDynamicNotify* notify = Notify();
    if (!notify || !IsVisibleInWorld())
        return;
    AgentDynamicReport report = {};
    for (int i = 0; i < 3; ++i) {
        report.first[i] = event.first[i];
        report.second[i] = event.second[i];
    }
    report.value = event.value;
    report.values[0] = event.values[0];
    report.values[1] = event.values[1];
    // For other kinds, or an owner that is missing or not visible, the id stays 0, and then the
    // support's samples are not added either.
    if ((event.otherKind == 0 || event.otherKind == 2) && event.otherOwner && event.otherOwner->IsVisibleInWorld())
        report.otherAgentId = event.otherOwner->GetAgentId();
    AgentSupportSample samples[HISTORY_SLOTS];
    IAgent* support = GetSupport();
    // The path is handed over only when the event is about the support itself. The samples are
    // copied oldest first into a local array, so the listener may use them only during the call.
    if (support && report.otherAgentId && support->GetAgentId() == report.otherAgentId) {
        for (uint32_t i = 0; i < m_historyCount; ++i)
            samples[i] = GetHistory(i);
        report.sampleCount = m_historyCount;
        report.samples = samples;
        // History and support are cleared before the listener runs, so the same samples are not
        // reported twice and the agent no longer follows.
        m_historyCount = 0;
        LeaveSupport();
    }
    notify->OnDynamicEvent(report);
}

void CAgentDynamic::FinishDestroy() {
    // As with keyframed agents, the destruction is completed before the collider pointer is
    // dropped; the support and its samples go last.
    CompleteDestruction();
    m_body = nullptr;
    m_historyCount = 0;
    LeaveSupport();
}
