/*
 * Builds the commands that act on a character, runs them and writes them as client messages. A
 * constructor takes its arguments into the command, so that Apply can run later without the
 * caller's arrays. Apply hands the command to the matching method of the character, which does the
 * real work; timed commands also have an OnComplete that calls the matching End method. Serialize
 * writes the fields in a fixed order through a message writer and passes the buffer to the sender.
 * Most Apply methods go through AgentCharOf, which turns a command without a character into a
 * logged no-op.
 */
#include "Engine/Agent/AgCharCommand.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgCharMsg.h"
#include "Engine/Agent/AgMsg.h"

namespace {

void CopyVector(float to[3], const float from[3]) {
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}

// A yaw as a horizontal unit vector; the unset yaw gives the zero vector.
void YawToVector(int16_t yaw, float out[3]) {
    // The zero vector can stand for an unset yaw because the cosine and sine of a real angle are
    // never both zero. CAgentCommandTurnOverTime::Serialize relies on this to tell the two apart
    // again.
    if (yaw == AGENT_ANGLE_UNSET) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    const float radians = AgentDecodeAngle(yaw);
    out[0] = std::cos(radians);
    out[1] = std::sin(radians);
    out[2] = 0.0f;
}

// Sends the float's exact bit pattern, so 1.0 goes out as 0x3F800000. The copy through memcpy
// avoids reading a float through an integer pointer, which the language does not allow.
void WriteFloat(CAgentMsgWriter* writer, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writer->U32(bits);
}

// Writes four 32-bit values: x, y, z and the section. The absent mark is not among them, so a
// caller with an optional point has to write its own presence byte first, as CAgentCommandMove
// does.
void WritePoint(CAgentMsgWriter* writer, const AgentCharPoint& point) {
    for (float value : point.position)
        WriteFloat(writer, value);
    writer->U32(point.section);
}

// Pitch goes first, then yaw. The cast to unsigned keeps the bits of a negative encoded angle, so
// -1 is sent as 0xFFFF.
void WriteAngles(CAgentMsgWriter* writer, const float direction[3]) {
    float pitch = 0.0f, yaw = 0.0f;
    AgentDirectionToAngles(direction, &pitch, &yaw);
    writer->U16(static_cast<uint16_t>(AgentEncodeAngle(pitch)));
    writer->U16(static_cast<uint16_t>(AgentEncodeAngle(yaw)));
}

// Flags that each plain type adds to the caller's. The default is 0x12000; a state request adds
// bit 0x20000 to that, and setting character flags leaves out bit 0x2000.
uint32_t PlainFlags(uint8_t type) {
    switch (type) {
    case AGENT_COMMAND_STATE_REQUEST:
        return 0x32000;
    case AGENT_COMMAND_SET_CHAR_FLAGS:
        return 0x10000;
    default:
        return 0x12000;
    }
}

// The character's place as a motion state, at the moment of writing.
void WriteMotionOf(CAgentMsgWriter* writer, const CAgentCommand* command) {
    // Without a character or its controller there is no position to ask for, and the point goes on
    // as it was default constructed. The message still gets a motion state, so the fields after it
    // keep their place.
    AgentCharPoint here;
    if (CAgentChar* agent = command->GetAgent() ? command->GetAgent()->AsChar() : nullptr;
        agent && agent->GetController()) {
        agent->GetPosition(here.position);
        here.absent = false;
    }
    AgentMotionState motion;
    AgentMotionStateFromPoint(here, &motion);
    AgentMotionStateWrite(writer, motion);
}

}  // namespace

// Gives the command's agent as a character, or null after a failed check when there is no agent or
// it is of another kind. A missing agent is reported with id 0. Callers must test the result
// before using it.
CAgentChar* AgentCharOf(const CAgentCommand* command) {
    CAgent* agent = command->GetAgent();
    CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (!DATA_CHECK_OK(character, "command type %d for agent %u, which is no character",
                       static_cast<int>(command->GetType()), agent ? agent->GetAgentId() : 0u))
        return nullptr;
    return character;
}

// ---- Sync acknowledgement ----

CAgentCommandSyncAck::CAgentCommandSyncAck(CAgentWorld* world, CAgentChar* agent, uint32_t ackTick)
    : CAgentCommand(AGENT_COMMAND_SYNC_ACK, FLAGS, world, agent), m_ackTick(ackTick) {}

void CAgentCommandSyncAck::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplySyncAck(this, m_ackTick);
}

// Writes its head by hand instead of through WriteHead. Two ticks go out: the world's tick at the
// time of sending, then the tick being acknowledged. The agent is read without a check, so the
// command must have one.
bool CAgentCommandSyncAck::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    writer.U16(AGENT_MSG_CLI_SYNC_ACK);
    writer.U16(GetAgent()->GetAgentId());
    writer.U32(GetWorld()->GetTick());
    writer.U32(m_ackTick);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Move ----

CAgentCommandMove::CAgentCommandMove(CAgentWorld* world, CAgentChar* agent, const float direction[3],
                                     const float facing[3], uint32_t durationMs, float speed, uint32_t flags,
                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_MOVE, flags | FLAGS, world, agent, behavior), m_speed(speed),
      m_durationMs(durationMs), m_stampTick(world->GetTick()) {
    // The vectors are copied because the command can outlive the arrays it was built from.
    CopyVector(m_direction, direction);
    CopyVector(m_facing, facing);
}

void CAgentCommandMove::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyMove(this);
}

// Counterpart of Apply: the character gets the same command again, so it can match the end to the
// move it began.
void CAgentCommandMove::OnComplete() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->EndMove(this);
}

// The tail of the message depends on the data. A move without a duration ends after a single 0
// byte; a timed one writes 1, the speed, the remaining time and another presence byte, followed by
// the point only if there is a target. A reader has to follow the same branches.
bool CAgentCommandMove::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    // Among the commands here that use WriteHead, the last argument is true for those whose
    // constructor takes a behavior and false for the others.
    WriteHead(&writer, AGENT_MSG_CLI_MOVE, true);
    WriteMotionOf(&writer, this);
    for (float value : m_direction)
        WriteFloat(&writer, value);
    WriteAngles(&writer, m_facing);
    writer.U8(m_durationMs ? 1 : 0);
    if (m_durationMs) {
        // The speed loses its fraction on the wire: 3.4 is sent as 3, and 2.5 as 3 because lround
        // rounds halves away from zero.
        writer.U32(static_cast<uint32_t>(std::lround(m_speed)));
        // What is left of the duration is sent, not the duration the command was built with.
        writer.U32(RemainingMs(m_durationMs));
        writer.U8(m_target.absent ? 0 : 1);
        if (!m_target.absent)
            WritePoint(&writer, m_target);
    }
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Turns and facing ----

CAgentCommandTurnTo::CAgentCommandTurnTo(CAgentWorld* world, CAgentChar* agent, float factor, const float facing[3],
                                         uint32_t flags, const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_TURN_TO, flags | FLAGS, world, agent, behavior), m_factor(factor) {
    CopyVector(m_facing, facing);
}

void CAgentCommandTurnTo::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyTurnTo(this);
}

CAgentCommandTurnOverTime::CAgentCommandTurnOverTime(CAgentWorld* world, CAgentChar* agent, int16_t startYaw,
                                                     int16_t endYaw, uint32_t durationMs, uint32_t flags,
                                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_TURN_OVER_TIME, flags | FLAGS, world, agent, behavior), m_durationMs(durationMs) {
    // The yaws are kept as directions from here on, an unset one as the zero vector, and are
    // turned back into angles only when the command is serialized.
    YawToVector(startYaw, m_start);
    YawToVector(endYaw, m_end);
}

void CAgentCommandTurnOverTime::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyTurnOverTime(this);
}

void CAgentCommandTurnOverTime::OnComplete() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->EndTurnOverTime(this);
}

bool CAgentCommandTurnOverTime::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_TURN_OVER_TIME, true);
    // Testing x and y is enough, since YawToVector leaves z at zero in every case.
    const bool startSet = m_start[0] != 0.0f || m_start[1] != 0.0f;
    const bool endSet = m_end[0] != 0.0f || m_end[1] != 0.0f;
    // The inverse of YawToVector: a stored (0, 1) gives atan2(1, 0), a quarter turn, which is then
    // encoded. Without the set test a zero vector would go out as angle 0, a real direction,
    // instead of as unset.
    writer.U16(static_cast<uint16_t>(startSet ? AgentEncodeAngle(std::atan2(m_start[1], m_start[0])) : AGENT_ANGLE_UNSET));
    writer.U16(static_cast<uint16_t>(endSet ? AgentEncodeAngle(std::atan2(m_end[1], m_end[0])) : AGENT_ANGLE_UNSET));
    // The field has 16 bits, so longer times are capped and do not wrap: 1500 ms is sent as 1500,
    // while 70000 ms is sent as 65535.
    writer.U16(AgentMsgNarrow16(RemainingMs(m_durationMs) < 0xFFFF ? RemainingMs(m_durationMs) : 0xFFFF));
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

CAgentCommandFace::CAgentCommandFace(CAgentWorld* world, CAgentChar* agent, const float facing[3], uint32_t flags,
                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_FACE, flags | FLAGS, world, agent, behavior) {
    CopyVector(m_facing, facing);
}

void CAgentCommandFace::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyFace(this);
}

bool CAgentCommandFace::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_FACE, true);
    WriteAngles(&writer, m_facing);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Sequences ----

CAgentCommandFollows::CAgentCommandFollows(CAgentWorld* world, CAgentChar* agent, bool set, uint32_t flags)
    : CAgentCommand(set ? AGENT_COMMAND_SET_FOLLOWS : AGENT_COMMAND_CLEAR_FOLLOWS,
                    flags | (set ? FLAGS_SET : FLAGS_CLEAR), world, agent) {}

// One class serves both command types. The constructor turned its set argument into the type and
// the matching flags, so the type is all that has to be read back here.
void CAgentCommandFollows::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyFollows(this, GetType() == AGENT_COMMAND_SET_FOLLOWS);
}

// ---- Timed move to a point ----

CAgentCommandMoveToPointTimed::CAgentCommandMoveToPointTimed(CAgentWorld* world, CAgentChar* agent,
                                                             const AgentCharPoint& target, const float facing[3],
                                                             float speed, uint32_t durationMs, uint32_t flags,
                                                             const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_MOVE_TO_POINT_TIMED, flags | FLAGS, world, agent, behavior), m_target(target),
      m_speed(speed), m_durationMs(durationMs) {
    CopyVector(m_facing, facing);
}

void CAgentCommandMoveToPointTimed::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyMoveToPointTimed(this);
}

// Ends on the character what ApplyMoveToPointTimed began, with the same command as the key to both
// calls.
void CAgentCommandMoveToPointTimed::OnComplete() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->EndMoveToPointTimed(this);
}

// ---- Teleport ----

CAgentCommandTeleport::CAgentCommandTeleport(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& target,
                                             const float facing[3], uint8_t option, uint32_t flags,
                                             const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_TELEPORT, flags | FLAGS | (option ? FLAGS_TRACKED : 0u), world, agent, behavior),
      m_target(target), m_option(option), m_stampTick(world->GetTick()) {
    // A nonzero option has also added FLAGS_TRACKED to the command's flags in the base constructor
    // call above. The option byte itself is kept and sent unchanged.
    CopyVector(m_facing, facing);
}

void CAgentCommandTeleport::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyTeleport(this);
}

// Sends the destination and not the character's present place, so the message does not depend on
// whether Apply has already run.
bool CAgentCommandTeleport::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_TELEPORT, true);
    WritePoint(&writer, m_target);
    WriteAngles(&writer, m_facing);
    writer.U8(m_option);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Speeds ----

CAgentCommandSetSpeed::CAgentCommandSetSpeed(CAgentWorld* world, CAgentChar* agent, uint32_t index, float value,
                                             uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_SET_SPEED, flags | FLAGS, world, agent), m_index(index), m_value(value) {}

void CAgentCommandSetSpeed::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplySetSpeed(this);
}

bool CAgentCommandSetSpeed::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_SET_SPEED, false);
    // The index travels in a single byte, so only 0 to 255 can be told apart by the reader.
    writer.U8(m_index);
    WriteFloat(&writer, m_value);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Action with a facing ----

CAgentCommandActionFacing::CAgentCommandActionFacing(CAgentWorld* world, CAgentChar* agent, const float facing[3],
                                                     uint32_t durationMs, uint32_t flags,
                                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_ACTION_FACING, flags | FLAGS, world, agent, behavior), m_durationMs(durationMs),
      m_stampTick(world->GetTick()) {
    CopyVector(m_facing, facing);
}

void CAgentCommandActionFacing::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyActionFacing(this);
}

// The motion state shows where the character is when the message is written, while the facing is
// the one given at construction.
bool CAgentCommandActionFacing::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_ACTION_FACING, true);
    WriteMotionOf(&writer, this);
    WriteAngles(&writer, m_facing);
    // A full 32-bit field, so the remaining time needs no cap here, unlike in the turn over time.
    writer.U32(RemainingMs(m_durationMs));
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Jump ----

CAgentCommandJump::CAgentCommandJump(CAgentWorld* world, CAgentChar* agent, uint32_t flags,
                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_JUMP, flags | FLAGS, world, agent, behavior), m_stampTick(world->GetTick()) {}

void CAgentCommandJump::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyJump(this);
}

// Beyond the head, the motion state is the whole content: a jump has no parameters of its own to
// send.
bool CAgentCommandJump::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_JUMP, true);
    WriteMotionOf(&writer, this);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Position sync ----

CAgentCommandPositionSync::CAgentCommandPositionSync(CAgentWorld* world, CAgentChar* agent,
                                                     const AgentCharPoint& point, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_POSITION_SYNC, flags | FLAGS, world, agent), m_point(point),
      m_stampTick(world->GetTick()) {}

void CAgentCommandPositionSync::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyPositionSync(this);
}

// Sends the point stored at construction. Unlike the messages built with WriteMotionOf, it does
// not follow the character if it moves before sending.
bool CAgentCommandPositionSync::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_POSITION, false);
    WritePoint(&writer, m_point);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Plain kinds ----

CAgentCommandCharPlain::CAgentCommandCharPlain(uint8_t type, CAgentWorld* world, CAgentChar* agent, uint32_t flags,
                                               uint32_t mask, uint32_t value)
    : CAgentCommand(type, flags | PlainFlags(type), world, agent), m_mask(mask), m_value(value) {}

// Shared by the command types that need no class of their own. The mask and value are passed on
// only when setting character flags; the other types leave them unread. A new plain type needs a
// case here, and one in PlainFlags if the default flags do not suit it.
void CAgentCommandCharPlain::Apply() {
    CAgentChar* agent = AgentCharOf(this);
    if (!agent)
        return;
    switch (GetType()) {
    case AGENT_COMMAND_STATE_REQUEST:
        agent->ApplyStateRequest(this);
        break;
    case AGENT_COMMAND_SET_CHAR_FLAGS:
        agent->ApplySetCharFlags(this, m_mask, m_value);
        break;
    case AGENT_COMMAND_BLIND:
        agent->BeginBlind(this);
        break;
    case AGENT_COMMAND_UNBLIND:
        agent->EndBlind(this);
        break;
    case AGENT_COMMAND_HIDE:
        agent->ApplyHide(this);
        break;
    case AGENT_COMMAND_LEAVE_WORLD:
        agent->ApplyLeaveWorld(this);
        break;
    case AGENT_COMMAND_REVEAL:
        agent->ApplyReveal(this);
        break;
    // Another type still passes the character check above but then has no effect.
    default:
        break;
    }
}

// ---- Entry ----

CAgentCommandEnterWorld::CAgentCommandEnterWorld(CAgentWorld* world, CAgentChar* agent, uint32_t entryFlags,
                                                 uint32_t charFlags, const AgentCharPoint& position,
                                                 const float facing[3], uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_ENTER_WORLD, flags | FLAGS, world, agent), m_entryFlags(entryFlags),
      m_charFlags(charFlags), m_position(position) {
    CopyVector(m_facing, facing);
}

void CAgentCommandEnterWorld::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyEnterWorld(this);
}

// ---- Creation ----

CAgentCommandCreateChar::CAgentCommandCreateChar(CAgentWorld* world, const AgentCharCreate& create, uint32_t flags,
                                                 const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_CREATE_CHAR, flags | FLAGS, world, nullptr, behavior), m_create(create) {}

// This command is built with a null agent, since its character does not exist yet. It therefore
// works through the world and the stored id, and must not call AgentCharOf, whose check would
// fail.
void CAgentCommandCreateChar::Apply() {
    CAgentWorld* world = GetWorld();
    // A living agent with the same id is replaced. One already being destroyed is left to finish,
    // because asking again would start its destruction a second time.
    if (CAgent* old = world->GetAgent(m_create.agentId); old && !old->IsDestroying())
        world->DestroyAgentById(m_create.agentId);
    // An agent whose collider has not let go yet still holds the id.
    DATA_CHECK_VOID(!world->GetAgent(m_create.agentId), "character %u: the id is held by an agent being destroyed",
                    m_create.agentId);
    // The behavior pointer is set on a local copy, so the stored record stays as it was given.
    AgentCharCreate create = m_create;
    create.createData = &Behavior();
    (void)CAgentChar::Create(GetWorld(), create);
}

// ---- Stop with a motion state ----

CAgentCommandStopMotion::CAgentCommandStopMotion(CAgentWorld* world, CAgentChar* agent, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_STOP, flags | FLAGS, world, agent), m_stampTick(world->GetTick()) {}

void CAgentCommandStopMotion::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyStopMotion(this);
}

// The stop is sent together with the place where the character stands at the time of writing, not
// where it stood when the command was made.
bool CAgentCommandStopMotion::Serialize(IAgentMsgSender* sender) const {
    CAgentMsgWriter writer;
    WriteHead(&writer, AGENT_MSG_CLI_STOP_MOTION, false);
    WriteMotionOf(&writer, this);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}

// ---- Offset ----

CAgentCommandOffset::CAgentCommandOffset(CAgentWorld* world, CAgentChar* agent, const float offset[3],
                                         uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_OFFSET, flags | FLAGS, world, agent), m_stampTick(world->GetTick()) {
    CopyVector(m_offset, offset);
}

void CAgentCommandOffset::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyOffset(this);
}

// ---- Targeted jump ----

CAgentCommandTargetedJump::CAgentCommandTargetedJump(CAgentWorld* world, CAgentChar* agent, const float target[3],
                                                     const AgentCharJumpOptions* options, uint32_t flags,
                                                     const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_TARGETED_JUMP, flags | FLAGS, world, agent, behavior),
      m_hasOptions(options != nullptr), m_stampTick(world->GetTick()) {
    // m_hasOptions was set from the pointer above. It is what tells a jump without options from
    // one whose options happen to equal the defaults, since m_options is held by value and exists
    // either way.
    CopyVector(m_target, target);
    if (options)
        m_options = *options;
}

void CAgentCommandTargetedJump::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplyTargetedJump(this);
}

// ---- Follow path ----

CAgentCommandFollowPath::CAgentCommandFollowPath(CAgentWorld* world, CAgentChar* agent, AgentPath* path,
                                                 float speed, uint32_t durationMs, uint32_t flags,
                                                 const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_FOLLOW_PATH, flags | FLAGS, world, agent, behavior), m_path(path), m_speed(speed),
      m_durationMs(durationMs), m_stampTick(world->GetTick()) {
    // The command holds its own reference to the path for as long as it lives. A path at count 1
    // goes to 2 here and back to 1 in the destructor, so the caller keeps its reference and still
    // has to release it. A null path is allowed.
    if (m_path)
        m_path->AddRef();
}

// Must mirror the constructor: one Release for its one AddRef, and none for a null path. Copying
// the command member by member would break that balance.
CAgentCommandFollowPath::~CAgentCommandFollowPath() {
    if (m_path)
        m_path->Release();
}

void CAgentCommandFollowPath::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->BeginFollowPath(this);
}

// The path is still referenced at this point, because the command gives it up only in its
// destructor.
void CAgentCommandFollowPath::OnComplete() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->EndFollowPath(this);
}

// ---- Segment point ----

CAgentCommandSegmentPoint::CAgentCommandSegmentPoint(CAgentWorld* world, CAgentChar* agent,
                                                     const AgentCharPoint& point, uint32_t flags)
    : CAgentCommand(AGENT_COMMAND_SEGMENT_POINT, flags | FLAGS, world, agent), m_point(point) {}

void CAgentCommandSegmentPoint::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->ApplySegmentPoint(this);
}

// ---- Move to a point ----

CAgentCommandMoveToPoint::CAgentCommandMoveToPoint(CAgentWorld* world, CAgentChar* agent,
                                                   const AgentCharPoint& target, float speed, uint32_t durationMs,
                                                   float extraValue, bool option, uint32_t flags,
                                                   const AgentBehavior* behavior)
    : CAgentCommand(AGENT_COMMAND_MOVE_TO_POINT, flags | FLAGS | (option ? AGENT_COMMAND_FLAG_OPTION : 0u), world,
                    agent, behavior),
      m_target(target), m_speed(speed), m_durationMs(durationMs), m_extra(extraValue),
      m_stampTick(world->GetTick()) {}

void CAgentCommandMoveToPoint::Apply() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->BeginMoveToPoint(this);
}

// Pairs with BeginMoveToPoint. The option given at construction is not a field: it lives in the
// command's flags as AGENT_COMMAND_FLAG_OPTION.
void CAgentCommandMoveToPoint::OnComplete() {
    if (CAgentChar* agent = AgentCharOf(this))
        agent->EndMoveToPoint(this);
}

// ---- State report ----

CAgentCommandStateReport::CAgentCommandStateReport(CAgentWorld* world, CAgentChar* agent,
                                                   const AgentCharReportState& state)
    : CAgentCommand(AGENT_COMMAND_STATE_REPORT, FLAGS | AGENT_COMMAND_FLAG_LOCAL, world, agent), m_state(state),
      m_reportTick(world->GetTick()) {}

// Writes its own head, which carries no agent id. The present tick comes first and the tick at
// which the report was made second: a report made at tick 1000 and sent at 1040 writes 1040, then
// 1000.
bool CAgentCommandStateReport::Serialize(IAgentMsgSender* sender) const {
    // The collider's values; a wider one is the collider's fault, not the
    // server's, and is cut to the byte with a log line.
    const uint32_t motionFlags = m_state.motionFlags;
    const uint32_t state = m_state.state;
    (void)DATA_CHECK_OK(motionFlags <= 0xFF && state <= 0xFF, "state report: motion flags %u, state %u", motionFlags,
                        state);
    CAgentMsgWriter writer;
    writer.U16(AGENT_MSG_CLI_STATE_REPORT);
    writer.U32(GetWorld()->GetTick());
    writer.U32(m_reportTick);
    for (float value : m_state.position)
        WriteFloat(&writer, value);
    // A section is sent only when its bit 30 is set: 0x40000005 goes out whole, while a plain 5 is
    // sent as 0.
    writer.U32(m_state.section & (1u << 30) ? m_state.section : 0u);
    // The failed check above does not stop the message. The cast keeps the low eight bits, so 300
    // would be sent as 44.
    writer.U8(static_cast<uint8_t>(motionFlags));
    writer.U8(static_cast<uint8_t>(state));
    writer.U8(0);
    sender->Send(0, writer.Size(), writer.Data());
    return true;
}
