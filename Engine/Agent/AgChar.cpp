/*
 * Turns orders for one character into commands and derives its movement state and falls from a
 * controller that does the moving. The Issue methods check their arguments and submit commands to
 * the world; QueueCommand marks the ones overtaken, StartCommand puts tracked ones in one of two
 * layer slots, and CompleteCommand empties the slot and deletes the command. Advance drops
 * superseded commands, checks end times and turns the character, then PostAdvance reads the
 * controller's state and feeds TrackFall. The controller may be missing, in which case position,
 * facing and velocity read as zeros. A level is the z coordinate, which grows downwards, so
 * falling raises it.
 */
#include "Engine/Agent/AgChar.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgCharCommand.h"

namespace {

// A fall that starts again within this many ms of a landing is one fall.
constexpr uint32_t FALL_MERGE_MS = 250;
// Falling this fast (z grows downwards) counts as a fall in any air state.
constexpr float FALL_SPEED = 280.0f;
// Number of Advance calls after ApplySpeed during which m_previousSpeed still holds the former
// speed.
constexpr uint32_t SPEED_SETTLE_STEPS = 5;

// One maker per thread. A character constructed on a thread that has set none gets no controller,
// which is why the methods below test m_controller.
thread_local IAgentCharControllerMaker* t_controllerMaker = nullptr;

float LengthSq(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }
// The limit applies to the squared length, so vectors up to 1e-6 long count as zero.
bool IsZero(const float v[3]) { return LengthSq(v) <= 1e-12f; }
bool IsUnit(const float v[3]) { return AgentDirectionIsUnit(v); }

// Movement states that stand on something or swim: a fall ends in them.
bool IsGroundedState(uint32_t state) { return state == 0 || state == 1 || state == 3 || state >= 6; }

}  // namespace

// The maker is read in the character constructor, so a change here affects characters made later
// on this thread and leaves existing ones as they are.
void AgentCharSetControllerMaker(IAgentCharControllerMaker* maker) { t_controllerMaker = maker; }

// Groups the movement states: 0 to 3 give 0, 4 and 5 give 1, 6 and above give 2.
// UpdateMovementState passes the group to the listener beside the state itself.
uint32_t AgentCharMedium(uint32_t movementState) {
    if (movementState >= 6)
        return 2;
    return movementState >= 4 ? 1 : 0;
}

// These are the three states that UpdateMovementState chooses when the controller's IsStanding
// holds.
bool IsStandingState(uint32_t movementState) {
    return movementState == 1 || movementState == 6 || movementState == 8;
}

// ---- Construction ----

CAgentChar* CAgentChar::Create(CAgentWorld* world, const AgentCharCreate& create) {
    // A failed check ends creation with null before anything is allocated. The comparison is
    // written so that a NaN radius fails as well.
    DATA_CHECK(create.radius > 0, nullptr, "character %u: collision radius %g", create.agentId,
               static_cast<double>(create.radius));
    DATA_CHECK(IsUnit(create.facing), nullptr, "character %u: facing of squared length %g", create.agentId,
               static_cast<double>(LengthSq(create.facing)));
    DATA_CHECK(AgentGetFactory(create.agentType), nullptr, "character %u: agent type %u has no factory",
               create.agentId, create.agentType);
    // Only the local-only and debug bits are the sender's; the others are
    // the agent's life-cycle state.
    DATA_CHECK(!(create.agentFlags & ~(AGENT_FLAG_LOCAL_ONLY | AGENT_FLAG_DEBUG)), nullptr,
               "character %u: creation flags %02x", create.agentId, create.agentFlags);
    // Zero is refused, and so is anything above 0xFFFF, because the head of the agent messages
    // carries the agent id as a 16-bit word.
    DATA_CHECK(create.agentId && create.agentId <= 0xFFFF, nullptr, "character: agent id %u", create.agentId);
    return MemNew<CAgentChar>(AgentMemCategory(), world, create);
}

// An infinite m_landingLevel stands for no landing yet. The controller is created first, given its
// facing, handed to FinishConstruction, and told last that the set-up is done.
CAgentChar::CAgentChar(CAgentWorld* world, const AgentCharCreate& create)
    : CAgentKind(world, create.agentId, create.agentType, AGENT_CATEGORY_CHAR, create.ownerValue, create.agentFlags,
                 create.radius),
      m_charFlags(create.charFlags), m_size(create.size), m_landingLevel(INFINITY), m_walkSpeed(create.walkSpeed),
      m_turnSpeed(create.turnSpeed), m_height(create.height), m_currentSpeed(create.walkSpeed),
      m_previousSpeed(create.walkSpeed) {
    ASSERT(create.radius > 0);
    // A large character on a server goes without a controller even when a maker is set, and the
    // flag records that. The 55 degree slope below therefore applies to large characters in worlds
    // that are not servers.
    if (world->IsServer() && (m_charFlags & AGENT_CHAR_FLAG_LARGE)) {
        m_charFlags |= AGENT_CHAR_FLAG_NO_CONTROLLER;
    } else if (t_controllerMaker) {
        AgentCharControllerSetup setup;
        setup.simulated = m_charFlags & AGENT_CHAR_FLAG_SIMULATED;
        setup.setup = create.controllerSetup;
        setup.height = m_height;
        setup.radius = create.radius;
        setup.slopeDegrees = (m_charFlags & AGENT_CHAR_FLAG_LARGE) ? 55.0f : 50.0f;
        for (int i = 0; i < 3; ++i)
            setup.facing[i] = create.facing[i];
        setup.position = create.position;
        m_controller = t_controllerMaker->Create(this, setup);
    }
    ASSERT(IsUnit(create.facing));
    if (m_controller)
        m_controller->SetFacing(create.facing);
    // The type's factory was checked before the character was made.
    (void)FinishConstruction(m_controller, create.createData);
    if (m_controller)
        m_controller->SetUpDone();
    // Both history bits start set, so HasLayerControl depends on m_charFlags alone until
    // SetLayerHistory clears one.
    m_layerHistory = AGENT_CHAR_FLAG_LAYER0_CONTROL | AGENT_CHAR_FLAG_LAYER1_CONTROL;
}

CAgentChar::~CAgentChar() = default;

// Null when there is no listener or when the listener has no character interface, so callers must
// test the result.
IAgentCharNotify* CAgentChar::GetCharNotify() const {
    IAgentNotify* notify = GetNotify();
    return notify ? notify->AsCharNotify() : nullptr;
}

// From here on the getters take their branch without a controller, so code that asks for position
// or facing during the release gets zeros.
void CAgentChar::Destroy() {
    // The collider goes with the release; the character must not use it.
    m_controller = nullptr;
    CAgent::Destroy();
}

// The listener is told only if destruction finishes while the world is advancing, and before
// CompleteDestruction runs.
void CAgentChar::FinishDestroy() {
    m_controller = nullptr;
    if (GetWorld()->IsAdvancing()) {
        if (IAgentCharNotify* notify = GetCharNotify())
            notify->OnAgentAboutToCrash();
    }
    CompleteDestruction();
}

// ---- State ----

bool CAgentChar::HasLayerControl(uint32_t layer) const {
    // Control needs both the flag and the history bit: after SetLayerHistory(0, false) layer 0
    // counts as not controlled although its flag may still be set. Any layer number other than 1
    // is taken as layer 0.
    const uint32_t bit = layer == 1 ? AGENT_CHAR_FLAG_LAYER1_CONTROL : AGENT_CHAR_FLAG_LAYER0_CONTROL;
    return (m_charFlags & bit) && (m_layerHistory & bit);
}

// Without a controller the result is the zero vector, not a unit vector, so it must not be used as
// a direction unchecked.
void CAgentChar::GetLocalFacing(float out[3]) const {
    if (m_controller) {
        m_controller->GetFacing(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

// Angle in radians from the horizontal part of the facing, for example about 1.571 for (0, 1, 0).
// A facing with no horizontal part has no angle and gives INFINITY, which Advance tests for before
// it turns the character.
float CAgentChar::GetLocalYaw() const {
    float facing[3];
    GetLocalFacing(facing);
    if (facing[0] * facing[0] + facing[1] * facing[1] <= 1e-12f)
        return INFINITY;
    return std::atan2(facing[1], facing[0]);
}

void CAgentChar::GetVelocity(float out[3]) const {
    if (m_controller) {
        m_controller->GetVelocity(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

void CAgentChar::GetPosition(float out[3]) const {
    if (m_controller) {
        m_controller->GetPosition(out);
        return;
    }
    out[0] = out[1] = out[2] = 0.0f;
}

// Larger values are lower in the world. Without a controller this is 0.
float CAgentChar::GetLevel() const {
    float position[3];
    GetPosition(position);
    return position[2];
}

// Measures the running fall up to the present level, or the last fall up to its landing. A fall
// from level 100 that landed at 350 gives 250. A character that ended higher than it started gives
// 0, as does one with no landing recorded.
float CAgentChar::GetFallDistance() const {
    float distance = 0.0f;
    if (IsFalling())
        distance = GetLevel() - m_fallStartLevel;
    else if (!std::isinf(m_landingLevel))
        distance = m_landingLevel - m_fallStartLevel;
    return distance > 0.0f ? distance : 0.0f;
}

// During a fall the time since its start, afterwards the length of the last one. A landing time of
// 0 means that none is recorded, which is why TrackFall never stores 0 as a real landing.
uint32_t CAgentChar::GetFallTime() const {
    if (IsFalling())
        return GetWorld()->GetTime() - m_fallStartTime;
    return m_lastLandingTime ? m_lastLandingTime - m_fallStartTime : 0;
}

// Sets the flag that ClientControls and ReportToServer test. Commands that are already queued or
// active are not touched.
void CAgentChar::SetClientControlled(bool controlled) {
    if (controlled)
        m_charFlags |= AGENT_CHAR_FLAG_CLIENT_CONTROLLED;
    else
        m_charFlags &= ~AGENT_CHAR_FLAG_CLIENT_CONTROLLED;
}

// Granting control also restores the history bit, even when the flag is already set and the method
// returns early, so HasLayerControl holds afterwards. Taking control away leaves the history
// alone. The listener hears of changes to the flag only.
void CAgentChar::SetLayerControl(uint32_t layer, bool on) {
    const uint32_t bit = layer == 1 ? AGENT_CHAR_FLAG_LAYER1_CONTROL : AGENT_CHAR_FLAG_LAYER0_CONTROL;
    if (on)
        m_layerHistory |= bit;
    if (((m_charFlags & bit) != 0) == on)
        return;
    m_charFlags = on ? (m_charFlags | bit) : (m_charFlags & ~bit);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnLayerControlChanged(layer, on);
}

// Changes the history bit alone. The listener gets the same OnLayerControlChanged call as for the
// flag, although m_charFlags stays as it was.
void CAgentChar::SetLayerHistory(uint32_t layer, bool on) {
    const uint32_t bit = layer == 1 ? AGENT_CHAR_FLAG_LAYER1_CONTROL : AGENT_CHAR_FLAG_LAYER0_CONTROL;
    if (((m_layerHistory & bit) != 0) == on)
        return;
    m_layerHistory = on ? (m_layerHistory | bit) : (m_layerHistory & ~bit);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnLayerControlChanged(layer, on);
}

// A rate of zero stops the yaw steps in Advance, and the speed goes back to the walk speed.
void CAgentChar::StopTurning() {
    m_turnRate = 0.0f;
    ApplySpeed(m_walkSpeed);
}

// Keeps the old speed in m_previousSpeed until the fifth Advance from now. Going from 100 to 200
// leaves 100 there for that time; another change within it restarts the count with 200 as the
// previous speed. m_walkSpeed is not changed.
void CAgentChar::ApplySpeed(float speed) {
    m_previousSpeed = m_currentSpeed;
    m_speedSettle = SPEED_SETTLE_STEPS;
    m_currentSpeed = speed;
    if (m_controller)
        m_controller->SetSpeed(speed);
}

// The third extent is half the size unless the tall flag is set: a size of 40 gives 40, 40, 20, or
// 40 in all three with the flag.
void CAgentChar::GetQueryBox(float out[3]) const {
    out[0] = out[1] = m_size;
    out[2] = TestCharFlags(AGENT_CHAR_FLAG_TALL_BOX) ? m_size : m_size / 2.0f;
}

uint32_t CAgentChar::GetCollisionMask() const {
    return IsSimulated() ? AGENT_CHAR_MASK_SIMULATED : AGENT_CHAR_MASK_PLAIN;
}

// Does nothing for a character that is not visible in the world or for a speed that is zero,
// negative or NaN.
void CAgentChar::StartVerticalImpulse(float speed) {
    if (!IsVisibleInWorld() || !(speed > 0.0f))
        return;
    // TrackFall reads a zero timestamp as no impulse, so a clock that happens to stand at 0 is
    // stored as 1.
    uint32_t stamp = TimeGetMs();
    m_impulseTimestamp = stamp ? stamp : 1;
    float velocity[3] = {0, 0, 0};
    if (m_controller)
        m_controller->GetVelocity(velocity);
    // The offset is zero or negative. With a speed of 300 and a vertical velocity of 400 it is
    // -100; with a velocity of 100 the difference is 200 and the offset becomes 0.
    const float difference = speed - velocity[2];
    m_impulseOffset = difference <= 0.0f ? difference : 0.0f;
    if (m_controller)
        m_controller->SetImpulse(speed, m_impulseMotion);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnOffset(m_impulseMotion);
    m_impulseActive = true;
}

// Takes the impulse off the controller and gives the listener a zero offset. With restart the fall
// is measured from the present level and time, and OnFallContinues can be sent once more; the
// falling flag itself stays as it is.
void CAgentChar::EndVerticalImpulse(bool restart) {
    const float zero[4] = {0, 0, 0, 0};
    if (m_controller)
        m_controller->SetImpulse(0.0f, nullptr);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnOffset(zero);
    m_impulseActive = false;
    m_impulseTimestamp = 0;
    if (restart) {
        m_fallStartLevel = GetLevel();
        m_fallStartTime = GetWorld()->GetTime();
        m_charFlags &= ~AGENT_CHAR_FLAG_FALL_REPORTED;
    }
}

// ---- Local commands ----

namespace {

// Gate shared by most of the Issue methods: the world must be a client and the character under
// client control. A refusal is logged as an error and the caller submits nothing.
bool ClientControls(const CAgentChar* agent) {
    if (agent->GetWorld()->IsClient() && agent->IsClientControlled())
        return true;
    LogPrintfA(LOG_ERROR, "character %u: local command without client control", agent->GetAgentId());
    return false;
}

}  // namespace

// True means that the command was submitted, not that it has started or been accepted: layer
// control is tested separately in AcceptLocalCommand.
bool CAgentChar::IssueMoveDirection(const float direction[3], const float facing[3], float speed,
                                    uint32_t durationMs, uint32_t flags, const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(IsUnit(direction), "MathIsUnitVector(direction, 0.01f)");
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(localFacing, 0.01f)");
    ASSERTMSG(speed >= 0.0f, "speedTemp >= 0");
    // This command takes the duration before the speed, while the timed move to a point takes the
    // speed first. Both are plain numbers, so swapped arguments could convert without notice.
    GetWorld()->SubmitCommand(MemNew<CAgentCommandMove>(AgentMemCategory(), GetWorld(), this, direction, facing,
                                                        durationMs, speed, flags, behavior));
    return true;
}

// Submits nothing and returns false if the character already faces that way to within 1e-6.
// Without a controller the current facing is zero, so a unit facing always differs from it.
bool CAgentChar::IssueFace(const float facing[3], uint32_t flags, const AgentBehavior* behavior) {
    float current[3];
    GetLocalFacing(current);
    const float d[3] = {facing[0] - current[0], facing[1] - current[1], facing[2] - current[2]};
    if (LengthSq(d) <= 1e-12f)
        return false;
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(localFacing, 0.01f)");
    GetWorld()->SubmitCommand(MemNew<CAgentCommandFace>(AgentMemCategory(), GetWorld(), this, facing, flags, behavior));
    return true;
}

// The start angle is the yaw at the time of this call, not at the time the command starts. Only
// the heading of the target facing counts, as its z part does not enter the angle.
bool CAgentChar::IssueTurnOverTime(uint32_t durationMs, const float facing[3], uint32_t flags,
                                   const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(localFacing, 0.01f)");
    const int16_t from = AgentEncodeAngle(GetLocalYaw());
    const int16_t to = AgentEncodeAngle(std::atan2(facing[1], facing[0]));
    GetWorld()->SubmitCommand(MemNew<CAgentCommandTurnOverTime>(AgentMemCategory(), GetWorld(), this, from, to,
                                                                durationMs, flags, behavior));
    return true;
}

bool CAgentChar::IssueTeleport(const AgentCharPoint& target, const float facing[3], uint8_t option, uint32_t flags,
                               const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(localFacing, 0.01f)");
    GetWorld()->SubmitCommand(
        MemNew<CAgentCommandTeleport>(AgentMemCategory(), GetWorld(), this, target, facing, option, flags, behavior));
    return true;
}

bool CAgentChar::IssueJump(uint32_t flags, const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandJump>(AgentMemCategory(), GetWorld(), this, flags, behavior));
    return true;
}

bool CAgentChar::IssueActionFacing(const float facing[3], uint32_t durationMs, uint32_t flags,
                                   const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandActionFacing>(AgentMemCategory(), GetWorld(), this, facing,
                                                                durationMs, flags, behavior));
    return true;
}

// Sends the facing of this moment along with the factor, so a turn made before the command starts
// does not alter what it carries.
bool CAgentChar::IssueTurnTo(float factor, uint32_t flags, const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    float facing[3];
    GetLocalFacing(facing);
    GetWorld()->SubmitCommand(
        MemNew<CAgentCommandTurnTo>(AgentMemCategory(), GetWorld(), this, factor, facing, flags, behavior));
    return true;
}

bool CAgentChar::IssueMoveToPointTimed(const AgentCharPoint& target, const float facing[3], float speed,
                                       uint32_t durationMs, uint32_t flags, const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(IsUnit(facing), "MathIsUnitVector(localFacing, 0.01f)");
    GetWorld()->SubmitCommand(MemNew<CAgentCommandMoveToPointTimed>(AgentMemCategory(), GetWorld(), this, target,
                                                                    facing, speed, durationMs, flags, behavior));
    return true;
}

// Submits a stop-motion command if the character is moving or in the air, and otherwise leaves the
// stop to the base class. Without a controller the base class gets it in every case.
void CAgentChar::IssueStop(uint32_t flags) {
    if (!ClientControls(this))
        return;
    const CAgentCommand* active = m_commandActive[0];
    // Active moves are looked for in slot 0, so a stop aimed at layer 1 does not count as stopping
    // a move.
    const bool moving = !(flags & AGENT_COMMAND_FLAG_LAYER) && active && active->TestFlags(AGENT_COMMAND_FLAG_MOVE);
    // These are the controller's own state numbers, not m_movementState: UpdateMovementState maps
    // its 1 and 2 to the movement states 4 and 5.
    const uint32_t state = m_controller ? m_controller->GetState() : 0;
    if (m_controller && (moving || state == 1 || state == 2)) {
        GetWorld()->SubmitCommand(MemNew<CAgentCommandStopMotion>(AgentMemCategory(), GetWorld(), this, flags));
        return;
    }
    CAgent::IssueStop(flags);
}

// Submits the same command type as IssueMoveDirection, with duration and speed both 0. A zero
// direction is allowed here, but the facing must still be a unit vector.
bool CAgentChar::IssueMoveLocal(const float localDirection[3], const float localFacing[3], uint32_t flags,
                                const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(IsZero(localDirection) || IsUnit(localDirection),
              "MathIsZeroVector(localDirection) || MathIsUnitVector(localDirection, 0.01f)");
    ASSERTMSG(IsUnit(localFacing), "MathIsUnitVector(localFacing, 0.01f)");
    GetWorld()->SubmitCommand(MemNew<CAgentCommandMove>(AgentMemCategory(), GetWorld(), this, localDirection,
                                                        localFacing, 0u, 0.0f, flags, behavior));
    return true;
}

bool CAgentChar::IssueFollowPath(AgentPath* path, float speed, uint32_t durationMs, uint32_t flags,
                                 const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(speed >= 0.0f, "speedTemp >= 0");
    // The duration is capped to what 16 bits can hold, so 70000 ms is passed on as 65535.
    GetWorld()->SubmitCommand(MemNew<CAgentCommandFollowPath>(AgentMemCategory(), GetWorld(), this, path, speed,
                                                              durationMs < 0xFFFF ? durationMs : 0xFFFFu, flags,
                                                              behavior));
    return true;
}

bool CAgentChar::IssueMoveToPoint(const AgentCharPoint& target, float speed, uint32_t durationMs, float extraValue,
                                  bool option, uint32_t flags, const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    ASSERTMSG(speed >= 0.0f, "speedTemp >= 0");
    // The same 16-bit cap on the duration as for a followed path.
    GetWorld()->SubmitCommand(MemNew<CAgentCommandMoveToPoint>(AgentMemCategory(), GetWorld(), this, target, speed,
                                                               durationMs < 0xFFFF ? durationMs : 0xFFFFu,
                                                               extraValue, option, flags, behavior));
    return true;
}

bool CAgentChar::IssueTargetedJump(const float target[3], const AgentCharJumpOptions* options, uint32_t flags,
                                   const AgentBehavior* behavior) {
    if (!ClientControls(this))
        return false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandTargetedJump>(AgentMemCategory(), GetWorld(), this, target,
                                                                options, flags, behavior));
    return true;
}

// Needs a client world, client control, a controller and a sender; if one is missing, nothing is
// sent. The report is built on the stack and serialized at once, without going through
// SubmitCommand.
void CAgentChar::ReportToServer() {
    CAgentWorld* world = GetWorld();
    if (!world->IsClient() || !IsClientControlled() || !m_controller || !world->GetSender())
        return;
    AgentCharReportState state;
    m_controller->GetReportState(&state);
    CAgentCommandStateReport report(world, this, state);
    (void)report.Serialize(world->GetSender());
}

// Moves the followed path on by one point and looks for a route to it. False has two meanings that
// the caller tells apart by the output: empty when there is no further point to take, or holding
// the bare next point when no route was found.
bool CAgentChar::NextPathSegment(TArray<SectionPoint>* out) {
    out->Clear();
    CAgentCommand* active = m_commandActive[0];
    if (!active || active->GetType() != AGENT_COMMAND_FOLLOW_PATH)
        return false;
    AgentPath* path = static_cast<CAgentCommandFollowPath*>(active)->m_path;
    // A server's follow path may carry no points of its own.
    if (!path || path->IsWhole() || path->IsAtLastPoint())
        return false;
    SectionPoint next;
    // The point is used up here, even if the search below fails, so calling again goes on to the
    // one after it.
    path->AdvancePoint(&next);
    if (m_controller) {
        bool incomplete = false;
        if (m_controller->FindPath(next, m_pathSettings, 16, out, &incomplete) == AGENT_PATH_RESULT_FOUND)
            return true;
        // A failed search may have left points behind; the fallback must consist of the next point
        // alone.
        out->Clear();
    }
    // Without a segment the next point is walked to directly.
    out->Add(next);
    return false;
}

namespace {

// The controller answers from a fixed set; anything else is its fault.
uint32_t CheckedPathResult(uint32_t result) {
    ASSERTMSG(result <= AGENT_PATH_RESULT_BLOCKED, "No valid case for switch variable 'result'");
    return result;
}

}  // namespace

// The output is null if the character is not visible or has no controller. Once the controller has
// been asked, a path is created from whatever points it gave, whatever the result, so callers must
// look at the result and not just at the pointer.
uint32_t CAgentChar::FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings, bool firstOption,
                              bool secondOption, AgentPath** outPath) {
    *outPath = nullptr;
    if (!IsVisibleInWorld() || !m_controller)
        return AGENT_PATH_RESULT_NONE;
    // The first option chooses between 8 and 16, the second adds 64: false and true give 80.
    const uint32_t mode = (firstOption ? 8u : 16u) + (secondOption ? 64u : 0u);
    TArray<SectionPoint> points(16);
    bool incomplete = false;
    const uint32_t result = CheckedPathResult(m_controller->FindPath(target, settings, mode, &points, &incomplete));
    *outPath = AgentPathCreate(&points, !incomplete);
    return result;
}

// Works like FindPath with the controller's other search, where the mode is just 0 or 64.
uint32_t CAgentChar::FindPathAlt(const SectionPoint& target, const AgentPathQuerySettings& settings, bool option,
                                 AgentPath** outPath) {
    *outPath = nullptr;
    if (!IsVisibleInWorld() || !m_controller)
        return AGENT_PATH_RESULT_NONE;
    TArray<SectionPoint> points(16);
    bool incomplete = false;
    const uint32_t result =
        CheckedPathResult(m_controller->FindPathAlt(target, settings, option ? 64u : 0u, &points, &incomplete));
    *outPath = AgentPathCreate(&points, !incomplete);
    return result;
}

// Asks for the result code alone; no points are collected and no path is created.
uint32_t CAgentChar::TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings, bool option) {
    if (!IsVisibleInWorld() || !m_controller)
        return AGENT_PATH_RESULT_NONE;
    return CheckedPathResult(m_controller->TestPath(target, settings, option ? 64u : 0u));
}

// The active command is read after the listener returns, so a command that the listener replaced
// or ended is not completed by mistake.
void CAgentChar::NotifyPathSegmentEnded(uint32_t value) {
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnPathSegmentEnded(value);
    CAgentCommand* active = m_commandActive[0];
    if (active && active->TestFlags(AGENT_COMMAND_FLAG_SEGMENTED))
        CompleteCommand(active, nullptr);
}

// Compares with the applied walk speed, which this method does not change itself. The selector 0
// stands for the walk speed and 1, in SetTurnSpeedCommand, for the turn speed.
bool CAgentChar::SetSpeedCommand(float value) {
    if (value == m_walkSpeed)
        return false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandSetSpeed>(AgentMemCategory(), GetWorld(), this, 0u, value, 0u));
    return true;
}

bool CAgentChar::SetTurnSpeedCommand(float value) {
    if (value == m_turnSpeed)
        return false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandSetSpeed>(AgentMemCategory(), GetWorld(), this, 1u, value, 0u));
    return true;
}

bool CAgentChar::SetFlag13(bool on) {
    if (HasFlag13() == on)
        return false;
    // The command takes a mask of the bits to change and their new value, so the other character
    // flags are left alone.
    GetWorld()->SubmitCommand(MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_SET_CHAR_FLAGS,
                                                             GetWorld(), this, 0u, AGENT_CHAR_FLAG_STATE13,
                                                             on ? AGENT_CHAR_FLAG_STATE13 : 0u));
    return true;
}

// Submits the client's present position, unless a queued move or teleport is about to change it
// anyway. Active commands are not considered.
void CAgentChar::RequestPositionCorrection() {
    if (!GetWorld()->IsClient())
        return;
    TList<AgentCommandNode>& pending = PendingList();
    for (AgentCommandNode* node = pending.Head(); node; node = pending.Next(node)) {
        if (node->command->TestFlags(AGENT_COMMAND_FLAG_MOVE) || node->command->GetType() == AGENT_COMMAND_TELEPORT)
            return;
    }
    AgentCharPoint point;
    GetPosition(point.position);
    point.absent = false;
    GetWorld()->SubmitCommand(MemNew<CAgentCommandPositionSync>(AgentMemCategory(), GetWorld(), this, point, 0u));
}

// ---- Command layers ----

uint32_t CAgentChar::LayerOf(const CAgentCommand* command) {
    // The result indexes m_commandActive and selects the layer's control and pending flags.
    return command->TestFlags(AGENT_COMMAND_FLAG_LAYER) ? 1 : 0;
}

// Decides whether a local command may go ahead. Auxiliary commands always may; others need the
// control flag of their layer and must not compete with a following command from the server,
// whether active or still queued.
bool CAgentChar::AcceptLocalCommand(CAgentCommand* command) {
    ASSERTMSG(command->IsLocal(), "commandNew->IsClient()");
    if (command->TestFlags(AGENT_COMMAND_FLAG_AUXILIARY))
        return true;
    const uint32_t layer = LayerOf(command);
    if (!(m_charFlags & (layer ? AGENT_CHAR_FLAG_LAYER1_CONTROL : AGENT_CHAR_FLAG_LAYER0_CONTROL)))
        return false;
    // The null test is for the active slot, which can be empty.
    auto followsFromServer = [layer](const CAgentCommand* other) {
        return other && !other->IsLocal() && LayerOf(other) == layer && other->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS);
    };
    if (followsFromServer(m_commandActive[layer]))
        return false;
    TList<AgentCommandNode>& pending = PendingList();
    for (AgentCommandNode* node = pending.Head(); node; node = pending.Next(node)) {
        if (followsFromServer(node->command))
            return false;
    }
    return true;
}

// Ends the layer's active command if the new one displaces it or is tracked, then takes the slot,
// applies the command and tells the listener.
void CAgentChar::StartCommand(CAgentCommand* command) {
    const uint32_t layer = LayerOf(command);
    // The flag stays set through Apply and the listener call. ClearCommands and Advance assert
    // that a command they delete does not carry it.
    command->SetFlags(AGENT_COMMAND_FLAG_PROCESSING);
    if (CAgentCommand* active = m_commandActive[layer];
        active && command->TestFlags(AGENT_COMMAND_FLAG_DISPLACE | AGENT_COMMAND_FLAG_TRACK)) {
        // The old command counts as interrupted except in one case: a server command that is no
        // interrupter replaces one that has the follows flag. Then the old one is reported as
        // finished.
        if (command->IsLocal() || command->TestFlags(AGENT_COMMAND_FLAG_INTERRUPTER) ||
            !active->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS)) {
            active->SetFlags(AGENT_COMMAND_FLAG_INTERRUPTED);
            command->SetFlags(AGENT_COMMAND_FLAG_INTERRUPTER);
        }
        // CompleteCommand deletes the command it is given, so the same pointer in both roles would
        // be used after its deletion.
        ASSERTMSG(active != command, "commandActive != commandNew");
        CompleteCommand(active, command);
    }
    // The slot is filled after the old command has left it, as CompleteCommand asserts that it
    // holds the command being ended, and before Apply, so that Apply already finds the new command
    // active.
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK)) {
        command->SetFlags(AGENT_COMMAND_FLAG_ACTIVE);
        m_commandActive[layer] = command;
    }
    command->Apply();
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK) && !command->TestFlags(AGENT_COMMAND_FLAG_SILENT)) {
        if (IAgentNotify* notify = GetNotify())
            notify->OnCommandStarted(command->GetFlags(), command->Behavior());
    }
    command->ClearFlags(AGENT_COMMAND_FLAG_PROCESSING);
}

// Ends a command and deletes it, so the caller must not use it afterwards. The second argument is
// the command taking its place, or null if it simply ends.
void CAgentChar::CompleteCommand(CAgentCommand* command, CAgentCommand* next) {
    const uint32_t layer = LayerOf(command);
    command->SetFlags(AGENT_COMMAND_FLAG_PROCESSING);
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK)) {
        ASSERTMSG(m_commandActive[layer] == command, "m_commandActive[layer] == command");
        // Emptied before OnComplete and the listener run, so they do not find the ending command
        // still active.
        m_commandActive[layer] = nullptr;
    }
    const uint32_t sequence = AGENT_COMMAND_FLAG_SEQUENCE;
    // The end of an awaited sequence command decides who controls the layer next. If its successor
    // follows in the sequence, the pending flags are cleared; if one is still queued, the layer is
    // marked pending; otherwise control returns to the layer. The listener hears of that return
    // before it hears that the command finished.
    if (command->TestFlags(sequence) && command->TestFlags(AGENT_COMMAND_FLAG_AWAITS)) {
        auto followsInSequence = [layer](const CAgentCommand* other) {
            return other->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE) && LayerOf(other) == layer &&
                   other->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS);
        };
        if (next && followsInSequence(next)) {
            m_charFlags &= ~(AGENT_CHAR_FLAG_LAYER0_PENDING | AGENT_CHAR_FLAG_LAYER1_PENDING);
        } else {
            bool waiting = false;
            TList<AgentCommandNode>& pending = PendingList();
            for (AgentCommandNode* node = pending.Head(); node && !waiting; node = pending.Next(node))
                waiting = followsInSequence(node->command);
            if (waiting)
                m_charFlags |= layer ? AGENT_CHAR_FLAG_LAYER1_PENDING : AGENT_CHAR_FLAG_LAYER0_PENDING;
            else
                SetLayerControl(layer, true);
        }
    }
    command->OnComplete();
    if (command->TestFlags(AGENT_COMMAND_FLAG_TRACK) && !command->TestFlags(AGENT_COMMAND_FLAG_SILENT)) {
        if (IAgentNotify* notify = GetNotify()) {
            if (command->TestFlags(AGENT_COMMAND_FLAG_INTERRUPTED))
                notify->OnCommandInterrupted(command->GetFlags(), command->Behavior());
            else
                notify->OnCommandFinished(command->GetFlags(), command->Behavior());
        }
    }
    command->ClearFlags(AGENT_COMMAND_FLAG_PROCESSING);
    CAgentCommand::Delete(command);
}

// Drops active and queued commands without calling OnComplete or the command callbacks of the
// listener.
void CAgentChar::ClearCommands() {
    for (CAgentCommand*& active : m_commandActive) {
        if (!active)
            continue;
        ASSERTMSG(!active->IsProcessing(), "!m_commandActive[track]->IsProcessing()");
        CAgentCommand* command = active;
        // The slot is emptied before the deletion so that it does not hold a dangling pointer in
        // the meantime.
        active = nullptr;
        command->SetEndTime(0);
        CAgentCommand::Delete(command);
    }
    TList<AgentCommandNode>& pending = PendingList();
    // The loop ends because deleting a command also takes its node off the list; the head must
    // therefore be read afresh each time.
    while (AgentCommandNode* node = pending.Head())
        CAgentCommand::Delete(node->command);
}

// Marks the queued commands that the new one overtakes before adding it. They are only marked
// here; the next Advance in the world reports and deletes them.
void CAgentChar::QueueCommand(CAgentCommand* command) {
    const uint32_t layer = LayerOf(command);
    TList<AgentCommandNode>& pending = PendingList();
    const uint32_t both = AGENT_COMMAND_FLAG_LOCAL | AGENT_COMMAND_FLAG_SUPERSEDES;
    if (GetWorld()->IsClient() && (command->GetFlags() & both) == both) {
        // The fire time fills the upper 32 bits and the order key the lower ones, so the order key
        // decides between equal times. Time 2 with order key 5 gives 0x200000005.
        const uint64_t key = (static_cast<uint64_t>(command->GetFireTime()) << 32) | command->GetOrderKey();
        for (AgentCommandNode* node = pending.Head(); node; node = pending.Next(node)) {
            CAgentCommand* other = node->command;
            const uint64_t otherKey = (static_cast<uint64_t>(other->GetFireTime()) << 32) | other->GetOrderKey();
            if ((other->GetFlags() & both) == both && LayerOf(other) == layer && AgentTimerBefore(otherKey, key))
                other->SetFlags(AGENT_COMMAND_FLAG_SUPERSEDED);
        }
    }
    // A following command from the server overrides the local ones queued on its layer, auxiliary
    // ones excepted. AcceptLocalCommand applies the same rule to local commands that come later.
    if (!command->IsLocal() && command->TestFlags(AGENT_COMMAND_FLAG_FOLLOWS)) {
        for (AgentCommandNode* node = pending.Head(); node; node = pending.Next(node)) {
            CAgentCommand* other = node->command;
            if (other->IsLocal() && LayerOf(other) == layer && !other->TestFlags(AGENT_COMMAND_FLAG_AUXILIARY))
                other->SetFlags(AGENT_COMMAND_FLAG_SUPERSEDED);
        }
    }
    // Added after both loops, so they compare the new command with earlier ones and not with
    // itself.
    CAgent::QueueCommand(command);
}

// ---- Steps ----

void CAgentChar::Advance(uint32_t dtMs) {
    if (IsDestroying() || !IsInWorld())
        return;
    // The count runs from 5 to 0, and on reaching 0 the previous speed catches up with the current
    // one. At 0 it stays there.
    if (m_speedSettle && !--m_speedSettle)
        m_previousSpeed = m_currentSpeed;
    TList<AgentCommandNode>& pending = PendingList();
    for (AgentCommandNode* node = pending.Head(); node;) {
        // Fetched first because deleting the command also removes its node.
        AgentCommandNode* next = pending.Next(node);
        CAgentCommand* command = node->command;
        if (command->TestFlags(AGENT_COMMAND_FLAG_SUPERSEDED)) {
            ASSERTMSG(!command->IsProcessing(), "!cmd->IsProcessing()");
            if (!command->TestFlags(AGENT_COMMAND_FLAG_SILENT | AGENT_COMMAND_FLAG_DISPLACE)) {
                if (IAgentNotify* notify = GetNotify())
                    notify->OnCommandSuperseded(command->GetFlags(), command->Behavior());
            }
            CAgentCommand::Delete(command);
        }
        node = next;
    }
    for (CAgentCommand* active : m_commandActive) {
        if (active)
            CAgentCommand::CheckEndTime(active);
    }
    if (m_turnRate != 0.0f && m_controller) {
        // The rate is in radians per second: 2.0 over a step of 50 ms turns the character by 0.1.
        const float yaw = GetLocalYaw() + static_cast<float>(dtMs) / 1000.0f * m_turnRate;
        const float facing[3] = {std::cos(yaw), std::sin(yaw), 0.0f};
        // A facing without a horizontal part makes the yaw infinite and its cosine NaN, so the
        // controller must not be given that result.
        if (!std::isinf(yaw) && !IsZero(facing))
            m_controller->SetFacing(facing);
    }
}

void CAgentChar::PostAdvance(uint32_t dtMs) {
    (void)dtMs;
    if (!IsInWorld() || IsDestroying())
        return;
    UpdateMovementState();
    if (IsSimulated() && m_controller) {
        float position[3];
        GetPosition(position);
        // Set after the movement state was read, so whatever the controller makes of it can show
        // in the movement state from the next step on.
        m_controller->SetInVolume(GetWorld()->PointInVolume(position));
    }
}

// Maps the controller's state to a movement state from 0 to 9. An unknown controller state leaves
// everything as it is, fall tracking included.
void CAgentChar::UpdateMovementState() {
    if (!m_controller)
        return;
    const uint32_t controllerState = m_controller->GetState();
    const uint32_t old = m_movementState;
    uint32_t state = old;
    float velocity[3];
    m_controller->GetVelocity(velocity);
    switch (controllerState) {
    case 5:
        state = 0;
        break;
    case 0:
        state = m_controller->IsUnsupported() ? 2 : (m_controller->IsStanding() ? 1 : 3);
        break;
    case 1:
        // Moving down or level gives 4 and moving up gives 5, but a character already in 4 stays
        // there even if it rises again.
        state = (velocity[2] >= 0.0f || old == 4) ? 4 : 5;
        break;
    case 2:
        state = 5;
        break;
    case 3:
        state = m_controller->IsStanding() ? 6 : 7;
        break;
    case 4:
        state = m_controller->IsStanding() ? 8 : 9;
        break;
    default:
        return;
    }
    // Runs even when the state has not changed, as a fall goes on and the merge window passes
    // within one state. It comes before the state is stored, so the listener hears of a landing
    // before the change of state.
    TrackFall(state, old);
    if (state == old)
        return;
    m_movementState = static_cast<uint8_t>(state);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnMovementStateChanged(old, AgentCharMedium(old), state, AgentCharMedium(state));
}

// Clears the flags only. Levels and times stay, so that the distance and time of the last fall can
// still be read.
void CAgentChar::EndFall() {
    m_charFlags &= ~(AGENT_CHAR_FLAG_FALLING | AGENT_CHAR_FLAG_FALL_MERGED | AGENT_CHAR_FLAG_FALL_REPORTED);
}

// Starts a fresh record with no landing: the time 0 and the infinite level are what GetFallTime
// and GetFallDistance test for.
void CAgentChar::RestartFall(float level, uint32_t now) {
    m_fallStartTime = now;
    m_lastLandingTime = 0;
    m_fallStartLevel = level;
    m_landingLevel = INFINITY;
}

// Follows a fall from its start to its landing, one call per step. Close falls are merged into
// one, and the listener is told of the start, the continuation and the landing.
void CAgentChar::TrackFall(uint32_t newState, uint32_t oldState) {
    IAgentCharNotify* notify = GetCharNotify();
    // While the listener overrides the movement, a running fall is dropped without a landing
    // report.
    if (notify && notify->QueryOverride()) {
        EndFall();
        return;
    }
    const uint32_t now = GetWorld()->GetTime();
    float velocity[3];
    m_controller->GetVelocity(velocity);
    // States 2 and 4 always count as falling. In 1, 3 and 5 the downward speed decides, so 300 in
    // state 3 counts and 200 does not; state 0 and those from 6 up never do.
    bool falling = newState == 2 || newState == 4 ||
                   (velocity[2] >= FALL_SPEED && newState != 0 && newState < 6);
    // During an impulse, going from state 4 to 2 ends the running fall, and the code below reports
    // it as a landing.
    if (m_impulseTimestamp && IsFalling() && oldState == 4 && newState == 2)
        falling = false;
    if (falling) {
        if (!IsFalling()) {
            m_segmentStartTime = now;
            if (m_lastLandingTime && now - m_lastLandingTime <= FALL_MERGE_MS) {
                // Ground time between the two parts does not count.
                m_mergedDurationMs = m_lastLandingTime - m_fallStartTime;
                m_mergedLevelChange = std::isinf(m_landingLevel) ? 0.0f : m_landingLevel - m_fallStartLevel;
                // Moves the start forward by the time on the ground. A fall from 1000 to 1400 that
                // resumes at 1500 gets the start 1100, so landing at 1700 gives 600 ms: 400 before
                // the break and 200 after it. The start level is kept, so the level change covers
                // both parts.
                m_fallStartTime += now - m_lastLandingTime;
                m_lastLandingTime = now;
                m_charFlags |= AGENT_CHAR_FLAG_FALL_MERGED;
            } else {
                m_mergedDurationMs = 0;
                m_mergedLevelChange = 0.0f;
                RestartFall(GetLevel(), now);
            }
            m_charFlags |= AGENT_CHAR_FLAG_FALLING;
            if (notify)
                notify->OnFallStarted();
        }
        // Sent once per fall. A fresh fall has lasted 0 ms in its first step and so waits for a
        // later one, while a merged fall already has time behind it and can report at once.
        if (now - m_fallStartTime >= 1 && !IsFallReported()) {
            m_charFlags |= AGENT_CHAR_FLAG_FALL_REPORTED;
            if (notify)
                notify->OnFallContinues();
        }
        return;
    }
    const float level = GetLevel();
    // Without a running fall there is a landing only on going from an ungrounded state to a
    // grounded one, for example from 5 to 1. In the other cases the record is moved along, so a
    // later fall is measured from the latest level.
    if (!IsFalling() && (!IsGroundedState(newState) || IsGroundedState(oldState))) {
        // A fall that starts within the merge window continues the one that
        // just landed, so its record stays until the window has passed.
        if (!m_lastLandingTime || now - m_lastLandingTime > FALL_MERGE_MS)
            RestartFall(level, now);
        return;
    }
    // Rising again in the air: the fall goes on.
    if (newState == 5)
        return;
    AgentCharLanding landing;
    landing.durationMs = now - m_fallStartTime;
    landing.levelChange = level - m_fallStartLevel;
    if (TestCharFlags(AGENT_CHAR_FLAG_FALL_MERGED)) {
        landing.mergedDurationMs = m_mergedDurationMs;
        landing.mergedLevelChange = m_mergedLevelChange;
    }
    // Measured from the start of the last part, which merging does not shift: a part from 1500 to
    // 1700 lasts 200 ms and counts as short.
    landing.shortLastSegment = now - m_segmentStartTime < FALL_MERGE_MS;
    // Zero is reserved for no landing, so a landing at time 0 is stored as 1.
    m_lastLandingTime = now ? now : 1;
    m_landingLevel = level;
    // Done before the listener is called, so it finds the fall over and reads the distance up to
    // the landing level.
    EndFall();
    if (notify)
        notify->OnLanded(landing);
    // After a landing a client submits its position, unless a queued move or teleport makes that
    // needless.
    RequestPositionCorrection();
}
