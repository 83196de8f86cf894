/*
 * Turns the server's character messages into scheduled commands, and converts motion states
 * between their wire form and character points. A lookup by message id yields a handler, which
 * reads the fields in wire order, insists that the message ends exactly there, checks the values
 * it must and only then builds a command. The command goes to the world's schedule under the
 * sender's stamp, so nothing here moves a character directly. A handler returns false when it
 * refuses a message, and by then nothing has been scheduled. Fields that a command's constructor
 * does not take are filled in between building and scheduling.
 */
#include "Engine/Agent/AgCharMsg.h"

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgCharCommand.h"

namespace {

// Takes the four bytes as an integer and copies the bits, so 0x3F800000 becomes 1.0. NaN and
// infinity come through unchanged, which is why callers test the result themselves with Finite,
// isfinite or a comparison.
bool ReadFloat(CAgentMsgReader* reader, float* out) {
    uint32_t bits = 0;
    if (!reader->U32(&bits))
        return false;
    std::memcpy(out, &bits, sizeof bits);
    return true;
}

// Reads three floats and a section, 16 bytes in all. The point counts as present from the start,
// so a caller with an optional point sets absent itself when the message leaves it out. The
// coordinates are taken as sent, without the scale and sign change that motion states get, and are
// not yet known to be finite.
bool ReadPoint(CAgentMsgReader* reader, AgentCharPoint* point) {
    point->absent = false;
    return ReadFloat(reader, &point->position[0]) && ReadFloat(reader, &point->position[1]) &&
           ReadFloat(reader, &point->position[2]) && reader->U32(&point->section);
}

// Pitch comes before yaw on the wire, and both are turned into a direction vector here, so
// handlers never see the angles.
bool ReadAngles(CAgentMsgReader* reader, float out[3]) {
    uint32_t pitch = 0, yaw = 0;
    if (!reader->U16(&pitch) || !reader->U16(&yaw))
        return false;
    // The reader fills 32-bit values from 16-bit fields, so the cast restores the sign: 0xC000
    // arrives as 49152 and becomes -16384.
    AgentAnglesToDirection(static_cast<int16_t>(pitch), static_cast<int16_t>(yaw), out);
    return true;
}

// True only when no value is NaN or infinite; a count of zero gives true.
bool Finite(const float* values, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// Character units per unit of a motion state: 2.5 on the wire is 80 in a point. As a power of two
// it normally scales without rounding, so a value survives the trip both ways.
constexpr float COLLIDER_UNITS = 32.0f;

// Reads four floats in a row and stops at the first that is missing, so on failure the earlier
// elements are already overwritten.
bool ReadQuad(CAgentMsgReader* reader, float out[4]) {
    for (int i = 0; i < 4; ++i) {
        if (!ReadFloat(reader, &out[i]))
            return false;
    }
    return true;
}

// The character a command message names.
CAgentChar* MessageChar(CAgentWorld* world, const AgentMsgHead& head) {
    CAgent* agent = world->GetAgent(head.agentId);
    CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (!DATA_CHECK_OK(character, "agent message %u: no character %u", head.msgId, head.agentId))
        return nullptr;
    return character;
}

// The one handler that does not look up its character, since the message is what brings it into
// being. The id goes into the creation record instead, and the command is built without an agent.
bool HandleCreate(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentCharCreate create;
    uint32_t type = 0, agentFlags = 0, charFlags = 0;
    float motion[3] = {0, 0, 0};
    // The reads are chained with &&, so their order is the wire layout and the first short read
    // stops the rest. Moving one operand shifts every field after it. The end check comes last so
    // that surplus bytes refuse the message too.
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) && reader->U8(&type) &&
                   reader->U32(&create.ownerValue) && reader->U8(&agentFlags) && reader->U8(&charFlags) &&
                   ReadPoint(reader, &create.position) && ReadAngles(reader, create.facing) &&
                   ReadFloat(reader, &motion[0]) && ReadFloat(reader, &motion[1]) && ReadFloat(reader, &motion[2]) &&
                   ReadFloat(reader, &create.radius) && reader->AtEnd(),
               false, "agent message 28: bad size");
    // ReadFloat lets any bit pattern through, so the position and the three values after the
    // facing are tested before they are copied into the record.
    DATA_CHECK(Finite(create.position.position, 3) && Finite(motion, 3), false,
               "agent message 28: character %u with a value out of range", head.agentId);
    create.agentId = head.agentId;
    create.agentType = type;
    create.agentFlags = static_cast<uint8_t>(agentFlags);
    create.charFlags = static_cast<uint8_t>(charFlags);
    // The three floats that were read together are walk speed, turn speed and height, in this
    // order.
    create.walkSpeed = motion[0];
    create.turnSpeed = motion[1];
    create.height = motion[2];
    // What the character cannot be built from is refused now; the creation
    // checks the same again when it runs.
    DATA_CHECK(create.radius > 0 && AgentDirectionIsUnit(create.facing) && AgentGetFactory(type), false,
               "agent message 28: character %u of type %u cannot be made", head.agentId, type);
    auto* command = MemNew<CAgentCommandCreateChar>(AgentMemCategory(), world, create, head.wire, &behavior);
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Serves the six messages that carry nothing after the head. The handler signature has no room for
// the command kind, so each kind gets its own instance: TYPE goes into the command, while ID is
// used only in the error text. Mask and value keep their default of zero.
template <uint8_t TYPE, uint32_t ID>
bool HandlePlain(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->AtEnd(), false, "agent message %u: bad size", ID);
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandCharPlain>(AgentMemCategory(), TYPE, world, agent, head.wire));
    return true;
}

// Mask and value arrive as one byte each, so this message can only reach the low eight flag bits.
bool HandleSetCharFlags(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    uint32_t mask = 0, value = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->U8(&mask) && reader->U8(&value) && reader->AtEnd(), false,
               "agent message 72: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandCharPlain>(AgentMemCategory(), AGENT_COMMAND_SET_CHAR_FLAGS, world,
                                                          agent, head.wire, mask, value));
    return true;
}

bool HandleEnterWorld(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    uint32_t entry = 0, charFlags = 0;
    AgentCharPoint position;
    float facing[3];
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->U8(&entry) && reader->U8(&charFlags) &&
                   ReadPoint(reader, &position) && ReadAngles(reader, facing) && reader->AtEnd(),
               false, "agent message 37: bad size");
    // Only the position needs the test: the facing was computed from two 16-bit angles, not read
    // as floats.
    DATA_CHECK(Finite(position.position, 3), false, "agent message 37: character %u placed out of range",
               head.agentId);
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandEnterWorld>(AgentMemCategory(), world, agent, entry, charFlags,
                                                           position, facing, head.wire));
    return true;
}

// The shortest layout here, 8 bytes: id, agent and tick. The head is read field by field because
// the common head reader would expect flags as well, and the command therefore gets zero for its
// flags.
bool HandleSetFollows(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    // No flags byte in this one.
    DATA_CHECK(reader->U16(&head.msgId) && reader->U16(&head.agentId) && reader->U32(&head.tick) && reader->AtEnd(),
               false, "agent message 42: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandFollows>(AgentMemCategory(), world, agent, true, 0u));
    return true;
}

// Nine bytes: id, agent, the packed 32-bit field and one last byte. That last byte has to be read
// for the end check to hold.
bool HandleClearFollows(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    uint32_t field = 0, top = 0;
    // The flags byte (only the layer bit) below the tick's low 24 bits; its
    // top 8 bits last. The whole field goes to the schedule as the stamp, as
    // the writer means it.
    DATA_CHECK(reader->U16(&head.msgId) && reader->U16(&head.agentId) && reader->U32(&field) && reader->U8(&top) &&
                   reader->AtEnd(),
               false, "agent message 43: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The packed field is used twice. Whole, it is the stamp given to the schedule; masked with
    // the layer flag, it gives the command its flags, so that no tick bit is mistaken for a flag.
    world->ScheduleCommand(head.agentId, field,
                           MemNew<CAgentCommandFollows>(AgentMemCategory(), world, agent, false,
                                                        field & AGENT_COMMAND_FLAG_LAYER));
    return true;
}

bool HandleMoveToPointTimed(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentCharPoint target;
    float facing[3];
    float speed = 0;
    uint32_t duration = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadPoint(reader, &target) && ReadAngles(reader, facing) && ReadFloat(reader, &speed) &&
                   reader->U32(&duration) && reader->AtEnd(),
               false, "agent message 53: bad size");
    // The speed needs both tests: NaN fails either one, but positive infinity would pass the
    // comparison with zero. A speed of exactly zero is accepted.
    DATA_CHECK(Finite(target.position, 3) && std::isfinite(speed) && speed >= 0, false,
               "agent message 53: move out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandMoveToPointTimed>(AgentMemCategory(), world, agent, target, facing,
                                                                 speed, duration, head.wire, &behavior));
    return true;
}

// Carries the motion state the sender had for the character, which may be absent, ahead of the
// facing and the duration.
bool HandleActionFacing(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    float facing[3];
    uint32_t duration = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   AgentMotionStateRead(reader, &motion) && ReadAngles(reader, facing) && reader->U32(&duration) &&
                   reader->AtEnd(),
               false, "agent message 27: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    auto* command = MemNew<CAgentCommandActionFacing>(AgentMemCategory(), world, agent, facing, duration, head.wire,
                                                      &behavior);
    // The constructor takes neither the motion nor the tick, so both are stored before the
    // schedule gets the command. The other handlers that carry a motion state follow the same
    // order.
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Head, behavior and motion state are the whole message; the jump itself has no parameters on the
// wire.
bool HandleJump(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   AgentMotionStateRead(reader, &motion) && reader->AtEnd(),
               false, "agent message 44: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    auto* command = MemNew<CAgentCommandJump>(AgentMemCategory(), world, agent, head.wire, &behavior);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// The fixed part ends with a byte that tells whether a block with speed, duration and optional
// target follows. That block takes 9 bytes without a target and 25 with one. Unreadable or
// non-finite data refuses the message, whereas a readable move that breaks the movement rules is
// still scheduled, but marked invalid.
bool HandleMove(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    float direction[3], facing[3];
    uint32_t trailing = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   AgentMotionStateRead(reader, &motion) && ReadFloat(reader, &direction[0]) &&
                   ReadFloat(reader, &direction[1]) && ReadFloat(reader, &direction[2]) &&
                   ReadAngles(reader, facing) && reader->U8(&trailing),
               false, "agent message 46: bad size");
    // Without the trailing block the speed and duration stay zero, and the target keeps the state
    // it was built with.
    uint32_t speed = 0, duration = 0, hasTarget = 0;
    AgentCharPoint target;
    if (trailing) {
        DATA_CHECK(reader->U32(&speed) && reader->U32(&duration) && reader->U8(&hasTarget), false,
                   "agent message 46: bad size");
        if (hasTarget)
            DATA_CHECK(ReadPoint(reader, &target), false, "agent message 46: bad size");
        else
            target.absent = true;
    }
    // The end can be tested only now, since the length depends on the two presence bytes read on
    // the way.
    DATA_CHECK(reader->AtEnd(), false, "agent message 46: bad size");
    DATA_CHECK(Finite(direction, 3) && Finite(target.position, 3), false, "agent message 46: move out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The speed is a whole number on the wire and is converted by value: 300 becomes 300.0, unlike
    // the float fields, whose bits are copied.
    auto* command = MemNew<CAgentCommandMove>(AgentMemCategory(), world, agent, direction, facing, duration,
                                              static_cast<float>(speed), head.wire, &behavior);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_target = target;
    command->m_stampTick = head.tick;
    const float directionSq = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    // A direction must be a unit vector or practically zero. The limit is on the squared length,
    // so it allows lengths up to about 0.01: (0.005, 0, 0) gives 0.000025 and passes as no
    // direction, while (0.5, 0, 0) gives 0.25 and does not.
    const bool directionOk = AgentDirectionIsUnit(direction) || directionSq <= 0.0001f;
    // A trailing block with a duration of zero also makes the move invalid; without the block a
    // zero duration is normal. The flag has to be set before the command is scheduled.
    if (!directionOk || !AgentDirectionIsUnit(facing) || (trailing && !duration))
        command->SetFlags(AGENT_COMMAND_FLAG_INVALID);
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleTurnTo(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    float factor = 0;
    float facing[3];
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadFloat(reader, &factor) && ReadAngles(reader, facing) && reader->AtEnd(),
               false, "agent message 50: bad size");
    // Only finiteness is demanded of the factor; zero and negative values pass on to the command.
    DATA_CHECK(std::isfinite(factor), false, "agent message 50: turn factor out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandTurnTo>(AgentMemCategory(), world, agent, factor, facing, head.wire,
                                                       &behavior));
    return true;
}

// Both yaws and the duration are 16-bit fields, so a turn sent this way lasts at most 65535 ms.
// The yaws stay angles here, and the command makes the vectors from them.
bool HandleTurnOverTime(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    uint32_t start = 0, end = 0, duration = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) && reader->U16(&start) &&
                   reader->U16(&end) && reader->U16(&duration) && reader->AtEnd(),
               false, "agent message 51: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The casts bring back the sign that was lost in the 32-bit reads: 0xFFFF must reach the
    // command as -1, not 65535.
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandTurnOverTime>(AgentMemCategory(), world, agent,
                                                             static_cast<int16_t>(start), static_cast<int16_t>(end),
                                                             duration, head.wire, &behavior));
    return true;
}

bool HandleTeleport(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentCharPoint target;
    float facing[3];
    uint32_t option = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadPoint(reader, &target) && ReadAngles(reader, facing) && reader->U8(&option) && reader->AtEnd(),
               false, "agent message 54: bad size");
    DATA_CHECK(Finite(target.position, 3), false, "agent message 54: teleport out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    auto* command = MemNew<CAgentCommandTeleport>(AgentMemCategory(), world, agent, target, facing,
                                                  static_cast<uint8_t>(option), head.wire, &behavior);
    // The tick is kept in the command as well as given to the schedule, so the command still knows
    // the server's stamp when it runs.
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

bool HandleSetSpeed(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    uint32_t index = 0;
    float value = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && reader->U8(&index) && ReadFloat(reader, &value) && reader->AtEnd(),
               false, "agent message 59: bad size");
    // Zero is a valid speed; negative, NaN and infinite values refuse the message.
    DATA_CHECK(std::isfinite(value) && value >= 0, false, "agent message 59: speed out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandSetSpeed>(AgentMemCategory(), world, agent, index, value, head.wire));
    return true;
}

// Needs no range check, since the only payload after the behavior is a pair of 16-bit angles.
bool HandleFace(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    float facing[3];
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   ReadAngles(reader, facing) && reader->AtEnd(),
               false, "agent message 65: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandFace>(AgentMemCategory(), world, agent, facing, head.wire, &behavior));
    return true;
}

// There is no behavior block in this message: the motion state follows the head directly.
bool HandleStopMotion(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentMotionState motion;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMotionStateRead(reader, &motion) && reader->AtEnd(), false,
               "agent message 25: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    auto* command = MemNew<CAgentCommandStopMotion>(AgentMemCategory(), world, agent, head.wire);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Like the stop, this goes straight from the head to the motion state, with three floats for the
// offset after it.
bool HandleOffset(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentMotionState motion;
    float offset[3];
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMotionStateRead(reader, &motion) &&
                   reader->Floats(offset, 3) && reader->AtEnd(),
               false, "agent message 41: bad size or value");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    auto* command = MemNew<CAgentCommandOffset>(AgentMemCategory(), world, agent, offset, head.wire);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// A presence byte after the target tells whether the jump options follow. The end check has to
// wait until that optional part is read.
bool HandleTargetedJump(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    float target[3];
    bool present = false;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   AgentMotionStateRead(reader, &motion) && reader->Floats(target, 3) && reader->Present(&present),
               false, "agent message 45: bad size or value");
    AgentCharJumpOptions options;
    if (present)
        DATA_CHECK(reader->Floats(options.vector, 3) && reader->Float(&options.speed) &&
                       reader->Float(&options.apex) && reader->U8(&options.mode),
                   false, "agent message 45: bad size or value");
    DATA_CHECK(reader->AtEnd(), false, "agent message 45: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The options live on this function's stack, so the pointer is good only during the
    // constructor call. Null tells the command that the server sent none.
    auto* command = MemNew<CAgentCommandTargetedJump>(AgentMemCategory(), world, agent, target,
                                                      present ? &options : nullptr, head.wire, &behavior);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Both the motion state and the end point are optional, each behind its own presence byte.
// AgentMotionStateRead cannot be used because the layout differs: it would take the byte after the
// section for the presence of a second quad.
bool HandleFollowPath(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    bool hasMotion = false, hasEnd = false;
    uint32_t speed = 0, duration = 0, a = 0, b = 0;
    AgentCharPoint end;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   reader->Present(&hasMotion),
               false, "agent message 47: bad size");
    // The motion state here has no second quad.
    if (hasMotion) {
        DATA_CHECK(reader->Floats(motion.position, 4) && reader->U32(&motion.section) && reader->U8(&a) &&
                       reader->U8(&b),
                   false, "agent message 47: bad size or value");
        motion.bytes[0] = static_cast<uint8_t>(a);
        motion.bytes[1] = static_cast<uint8_t>(b);
        // Cleared only after the whole state has been read, so a message without one leaves the
        // motion as it was built.
        motion.absent = false;
    }
    DATA_CHECK(reader->U32(&speed) && reader->U16(&duration) && reader->Present(&hasEnd), false,
               "agent message 47: bad size");
    if (hasEnd)
        DATA_CHECK(ReadPoint(reader, &end) && Finite(end.position, 3), false, "agent message 47: bad size or value");
    else
        end.absent = true;
    DATA_CHECK(reader->AtEnd(), false, "agent message 47: bad size");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The server sends no points: its path is the end point, when it names one.
    AgentPath* path = nullptr;
    // With an end point the path holds exactly that one point; without one it stays null and the
    // command is built with no path.
    if (hasEnd) {
        TArray<SectionPoint> points(16);
        points.Add({end.position[0], end.position[1], end.position[2], end.section});
        path = AgentPathCreate(&points, true);
    }
    auto* command = MemNew<CAgentCommandFollowPath>(AgentMemCategory(), world, agent, path,
                                                    static_cast<float>(speed), duration, head.wire, &behavior);
    // Gives up the reference from the creation. The command holds its own, so this must come after
    // the command is built; releasing earlier could destroy the path before the command has it.
    if (path)
        path->Release();
    AgentMotionStateToPoint(motion, &command->m_motion);
    // The end is stored even when there is none; its absent mark then tells the command so.
    command->m_end = end;
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Only a point follows the head; there is neither a behavior nor a motion state in this message.
bool HandleSegmentPoint(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentCharPoint point;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && ReadPoint(reader, &point) && reader->AtEnd(), false,
               "agent message 52: bad size");
    DATA_CHECK(Finite(point.position, 3), false, "agent message 52: point out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    world->ScheduleCommand(head.agentId, head.tick,
                           MemNew<CAgentCommandSegmentPoint>(AgentMemCategory(), world, agent, point, head.wire));
    return true;
}

// Two points are always sent: the first goes through the constructor, the second is stored
// afterwards. The duration has 16 bits, so it cannot exceed 65535 ms.
bool HandleMoveToPoint(CAgentWorld* world, CAgentMsgReader* reader) {
    AgentMsgHead head;
    AgentBehavior behavior;
    AgentMotionState motion;
    AgentCharPoint target, second;
    float speed = 0;
    uint32_t duration = 0, option = 0;
    DATA_CHECK(AgentMsgReadHead(reader, &head) && AgentMsgReadBehavior(reader, &behavior) &&
                   AgentMotionStateRead(reader, &motion) && ReadPoint(reader, &target) && ReadPoint(reader, &second) &&
                   reader->Float(&speed) && reader->U16(&duration) && reader->U8(&option) && reader->AtEnd(),
               false, "agent message 55: bad size or value");
    DATA_CHECK(Finite(target.position, 3) && Finite(second.position, 3) && speed >= 0, false,
               "agent message 55: move out of range");
    CAgentChar* agent = MessageChar(world, head);
    if (!agent)
        return false;
    // The extra value has no field in the message, so zero is passed. Any nonzero option byte
    // counts as true.
    auto* command = MemNew<CAgentCommandMoveToPoint>(AgentMemCategory(), world, agent, target, speed, duration, 0.0f,
                                                     option != 0, head.wire, &behavior);
    AgentMotionStateToPoint(motion, &command->m_motion);
    command->m_second = second;
    command->m_stampTick = head.tick;
    world->ScheduleCommand(head.agentId, head.tick, command);
    return true;
}

// Ties a server message id to the function that reads it.
struct CharMsgDef {
    uint16_t msgId;
    AgentMsgHandler handler;
};

// The table is searched by id, so the order of its rows does not matter while each id appears
// once. A new character message needs a row here, or the lookup will not find its handler.
constexpr CharMsgDef CHAR_MESSAGES[] = {
    {AGENT_MSG_SRV_STOP_MOTION, &HandleStopMotion},
    {AGENT_MSG_SRV_OFFSET, &HandleOffset},
    {AGENT_MSG_SRV_TARGETED_JUMP, &HandleTargetedJump},
    {AGENT_MSG_SRV_FOLLOW_PATH, &HandleFollowPath},
    {AGENT_MSG_SRV_SEGMENT_POINT, &HandleSegmentPoint},
    {AGENT_MSG_SRV_MOVE_TO_POINT, &HandleMoveToPoint},
    {AGENT_MSG_SRV_ACTION_FACING, &HandleActionFacing},
    {AGENT_MSG_SRV_CREATE_CHAR, &HandleCreate},
    {AGENT_MSG_SRV_BLIND, &HandlePlain<AGENT_COMMAND_BLIND, AGENT_MSG_SRV_BLIND>},
    {AGENT_MSG_SRV_UNBLIND, &HandlePlain<AGENT_COMMAND_UNBLIND, AGENT_MSG_SRV_UNBLIND>},
    {AGENT_MSG_SRV_HIDE, &HandlePlain<AGENT_COMMAND_HIDE, AGENT_MSG_SRV_HIDE>},
    {AGENT_MSG_SRV_ENTER_WORLD, &HandleEnterWorld},
    {AGENT_MSG_SRV_LEAVE_WORLD, &HandlePlain<AGENT_COMMAND_LEAVE_WORLD, AGENT_MSG_SRV_LEAVE_WORLD>},
    {AGENT_MSG_SRV_REVEAL, &HandlePlain<AGENT_COMMAND_REVEAL, AGENT_MSG_SRV_REVEAL>},
    {AGENT_MSG_SRV_SET_FOLLOWS, &HandleSetFollows},
    {AGENT_MSG_SRV_CLEAR_FOLLOWS, &HandleClearFollows},
    {AGENT_MSG_SRV_MOVE_TO_POINT_TIMED, &HandleMoveToPointTimed},
    {AGENT_MSG_SRV_JUMP, &HandleJump},
    {AGENT_MSG_SRV_MOVE, &HandleMove},
    {AGENT_MSG_SRV_TURN_TO, &HandleTurnTo},
    {AGENT_MSG_SRV_TURN_OVER_TIME, &HandleTurnOverTime},
    {AGENT_MSG_SRV_TELEPORT, &HandleTeleport},
    {AGENT_MSG_SRV_SET_SPEED, &HandleSetSpeed},
    {AGENT_MSG_SRV_STATE_REQUEST, &HandlePlain<AGENT_COMMAND_STATE_REQUEST, AGENT_MSG_SRV_STATE_REQUEST>},
    {AGENT_MSG_SRV_FACE, &HandleFace},
    {AGENT_MSG_SRV_SET_CHAR_FLAGS, &HandleSetCharFlags},
};

}  // namespace

// An absent state is a single zero byte. A present one is that byte, four floats, the section, a
// byte for the second quad, the quad if announced, and two closing bytes: 24 bytes, or 40 with the
// second quad. Absence is a success, so callers must look at the absent mark and not just at the
// result. After a failure the state may be half filled.
bool AgentMotionStateRead(CAgentMsgReader* reader, AgentMotionState* state) {
    *state = AgentMotionState();
    uint32_t present = 0, hasSecond = 0, a = 0, b = 0;
    if (!reader->U8(&present))
        return false;
    if (!present)
        return true;
    if (!ReadQuad(reader, state->position) || !reader->U32(&state->section) || !reader->U8(&hasSecond))
        return false;
    if (hasSecond && !ReadQuad(reader, state->second))
        return false;
    if (!reader->U8(&a) || !reader->U8(&b))
        return false;
    // The second quad is tested even when it was not sent; it then still holds what the reset at
    // the top gave it.
    DATA_CHECK(Finite(state->position, 4) && Finite(state->second, 4), false,
               "agent message: motion state out of range");
    state->bytes[0] = static_cast<uint8_t>(a);
    state->bytes[1] = static_cast<uint8_t>(b);
    // Comes last, so the state is marked present only once it has been read and checked in full.
    state->absent = false;
    return true;
}

// Writes the layout that AgentMotionStateRead expects, so the two have to change together.
void AgentMotionStateWrite(CAgentMsgWriter* writer, const AgentMotionState& state) {
    // The counterpart of ReadFloat: the bits are copied into an integer, so 1.0 goes out as
    // 0x3F800000.
    auto put = [writer](float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        writer->U32(bits);
    };
    writer->U8(state.absent ? 0 : 1);
    if (state.absent)
        return;
    for (float value : state.position)
        put(value);
    // Only a section with bit 30 set is sent: 0x40000005 goes out as it is, while 5 is replaced by
    // 0.
    writer->U32(state.section & (1u << 30) ? state.section : 0);
    // A second quad of four zeros is left out, which saves 16 bytes. Negative zero compares equal
    // to zero and counts as zero here.
    const bool second = state.second[0] != 0 || state.second[1] != 0 || state.second[2] != 0 || state.second[3] != 0;
    writer->U8(second ? 1 : 0);
    if (second) {
        for (float value : state.second)
            put(value);
    }
    writer->U8(state.bytes[0]);
    writer->U8(state.bytes[1]);
}

// Scales to character units and flips the third axis: (1, 2, 3) becomes (32, 64, -96). The fourth
// position value, the second quad and the two bytes have no place in a point and are dropped.
// Handlers call this for absent states too, and the mark is carried over.
void AgentMotionStateToPoint(const AgentMotionState& state, AgentCharPoint* point) {
    point->absent = state.absent;
    point->position[0] = state.position[0] * COLLIDER_UNITS;
    point->position[1] = state.position[1] * COLLIDER_UNITS;
    point->position[2] = -state.position[2] * COLLIDER_UNITS;
    point->section = state.section;
}

// The reverse of AgentMotionStateToPoint: (32, 64, -96) gives (1, 2, 3) again.
void AgentMotionStateFromPoint(const AgentCharPoint& point, AgentMotionState* state) {
    *state = AgentMotionState();
    // The fields a point does not have, namely the fourth position value, the second quad and the
    // two bytes, keep what the reset gave them.
    state->absent = point.absent;
    state->position[0] = point.position[0] / COLLIDER_UNITS;
    state->position[1] = point.position[1] / COLLIDER_UNITS;
    state->position[2] = -point.position[2] / COLLIDER_UNITS;
    state->section = point.section;
}

// Walks the table from the start and returns null for an id that is not a character message
// handled here, so the caller must test the result before calling it.
AgentMsgHandler AgentCharMsgHandler(uint32_t msgId) {
    for (const CharMsgDef& def : CHAR_MESSAGES) {
        if (def.msgId == msgId)
            return def.handler;
    }
    return nullptr;
}
