// What each command kind does to a character. The same operations run for
// the client-controlled character's own commands (applied at once and
// reported) and for the server's (applied after the world's delay); they
// differ where the client's prediction of its own character must stand.

#include <cmath>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCharCommand.h"
#include "Engine/Agent/AgKindCommands.h"

namespace {

// Carries out commands on a character by driving its controller, its speeds and flags, and the
// notify interfaces. A typical movement operation places the character at the command's stamped
// point, sets speed and facing, starts the controller, synchronizes it, notifies, and reports the
// command if it is local. The Step helpers hold the rules for when placing, facing, stopping and
// synchronizing take effect, so the operations can call them without testing first. Teleports and
// sync acks share the server hold: one sets it, the other releases it, and stamped points are
// ignored in between. Changes such as entering, hiding or blinding first compare the command with
// the current state.
bool IsZeroVector(const float v[3]) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] <= 1e-12f; }
bool OnLayer1(const CAgentCommand* command) { return command->TestFlags(AGENT_COMMAND_FLAG_LAYER); }

}  // namespace

// The hold counts only on a server, so the flag has no effect on a client. HandleSequence sets it
// and ApplySyncAck clears it.
bool CAgentChar::Held() const { return GetWorld()->IsServer() && TestCharFlags(AGENT_CHAR_FLAG_SERVER_HOLD); }

// Moves the character to where the command says it was at the given tick. A local command needs no
// such move, a layer 1 command must not disturb the movement on layer 0, and a held character
// ignores stamped points until the ack arrives.
void CAgentChar::StepPlace(CAgentCommand* command, const AgentCharPoint& point, uint32_t tick) {
    if (command->IsLocal() || OnLayer1(command) || Held() || point.absent || !m_controller)
        return;
    m_controller->Place(point, tick);
}

// A zero facing means "keep the present one". Callers rely on this: the entry for a moving physics
// state passes {0, 0, 0} on purpose.
void CAgentChar::StepFace(const float facing[3]) {
    if (m_controller && !IsZeroVector(facing))
        m_controller->SetFacing(facing);
}

void CAgentChar::StepStopOnLayer0(CAgentCommand* command) {
    if (OnLayer1(command))
        return;
    // A local command that fails this flag test leaves the present movement and turning as they
    // are.
    if (command->IsLocal() && !command->TestFlags(AGENT_COMMAND_FLAG_SEND | AGENT_COMMAND_FLAG_SEQUENCE))
        return;
    m_turnRate = 0.0f;
    if (m_controller && !m_controller->IsStanding())
        m_controller->Stop();
}

// Has the same conditions as StepPlace except for the absent point, so a caller that needs a point
// must test for it itself, as StopAt does.
void CAgentChar::StepSynchronize(CAgentCommand* command) {
    if (command->IsLocal() || OnLayer1(command) || Held() || !m_controller)
        return;
    m_controller->Synchronize();
}

// The two ends of the sequence handshake. The client answers with an ack carrying the command's
// tick; the server, having sent the command, holds the character and remembers its own tick, which
// ApplySyncAck compares with the ack's.
void CAgentChar::HandleSequence(CAgentCommand* command, uint32_t tick) {
    if (!IsSimulated() || !command->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE))
        return;
    if (GetWorld()->IsClient()) {
        GetWorld()->SubmitCommand(MemNew<CAgentCommandSyncAck>(AgentMemCategory(), GetWorld(), this, tick));
    } else if (GetWorld()->IsServer() && command->TestFlags(AGENT_COMMAND_FLAG_SEND)) {
        m_charFlags |= AGENT_CHAR_FLAG_SERVER_HOLD;
        m_heldTick = GetWorld()->GetTick();
    }
}

// Hands back the condition it was given, reporting a data check failure when it is true. Callers
// return at once on true, so a contradicting command is neither notified nor reported as local.
bool CAgentChar::Contradicts(const CAgentCommand* command, const char* what, bool contradiction) const {
    if (!contradiction)
        return false;
    // A repeated or out-of-order server command: the character keeps its state.
    (void)DATA_CHECK_OK(false, "character %u: %s (command type %d) contradicts its state", GetAgentId(), what,
                        static_cast<int>(command->GetType()));
    return true;
}

void CAgentChar::ApplyStop(CAgentCommand* command) { StopAt(command, nullptr, 0); }

void CAgentChar::ApplyStopMotion(CAgentCommandStopMotion* command) {
    StopAt(command, &command->m_motion, command->m_stampTick);
}

// Serves both kinds of stop. A null motion means the command carries no point, so placing and
// synchronizing are both left out.
void CAgentChar::StopAt(CAgentCommand* command, const AgentCharPoint* motion, uint32_t tick) {
    if (motion)
        StepPlace(command, *motion, tick);
    if (!OnLayer1(command)) {
        m_turnRate = 0.0f;
        if (m_controller && !m_controller->IsMoving())
            m_controller->Stop();
    }
    // Synchronizing belongs to a placed point; without one there is nothing new for the controller
    // to agree with.
    if (motion && !motion->absent)
        StepSynchronize(command);
    CAgentCommand::ReportIfLocal(command);
    if (IAgentNotify* notify = GetNotify())
        notify->OnStop(command->GetFlags());
}

void CAgentChar::ApplyMove(CAgentCommandMove* move) {
    StepPlace(move, move->m_motion, move->m_stampTick);
    // A zero speed stands for the walk speed. The result is written back into the command, so the
    // notifications, the local report and later EndMove all see the speed really used.
    if (move->m_speed == 0.0f) {
        move->m_speed = m_walkSpeed;
    } else if (GetWorld()->IsServer() && !move->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE)) {
        // On a server an unsequenced move with a speed of its own has both speed and duration
        // replaced. The notify interface may change these defaults; without one they stand.
        float speed = 367.0f;
        uint32_t duration = 800;
        if (IAgentCharNotify* notify = GetCharNotify())
            notify->GetMoveDefaults(&speed, &duration);
        move->m_speed = speed;
        move->m_durationMs = duration;
    }
    // Used when the move has no duration: a fixed distance, with the speed left as it was.
    float distance = 1000.0f;
    uint32_t mode = 4;
    if (move->m_durationMs) {
        // Must come before the distance is worked out, which reads m_currentSpeed. For 800 ms at a
        // current speed of 367 the distance is 800 * 367 / 1000 = 293.6.
        ApplySpeed(move->m_speed);
        move->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + move->m_durationMs));
        distance = static_cast<float>(move->m_durationMs) * m_currentSpeed / 1000.0f;
        mode = 2;
    }
    StepFace(move->m_facing);
    // Stays -1 when no estimate is possible: no controller, a large character, a negative
    // remaining distance or a speed that is not positive.
    int32_t expectedMs = -1;
    if (m_controller) {
        if (!TestCharFlags(AGENT_CHAR_FLAG_LARGE)) {
            // The controller's return value becomes a time at the command's speed: 183.5 left at
            // 367 per second gives 500 ms.
            const float remaining = m_controller->MoveDirection(move->m_direction, distance, mode);
            if (remaining >= 0.0f && move->m_speed > 0.0f)
                expectedMs = static_cast<int32_t>(remaining * 1000.0f / move->m_speed);
        } else {
            // A large character is not steered by direction but sent to the command's target
            // point. Without one it stands still; ApplySegmentPoint can supply a target later.
            m_controller->Stop();
            if (!move->m_target.absent)
                m_controller->MoveToPoint(move->m_target, mode);
        }
    }
    m_turnRate = 0.0f;
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnMoveStarted(move->m_direction, move->m_facing, move->m_speed, move->m_durationMs, expectedMs,
                              move->GetFlags(), move->Behavior());
    StepSynchronize(move);
    CAgentCommand::ReportIfLocal(move);
}

// Undoes what ApplyMove set up: the controller stops and the walk speed returns before the
// listener hears of the end. Only a local move asks for a position correction, since its course
// was predicted here.
void CAgentChar::EndMove(CAgentCommandMove* move) {
    if (m_controller) {
        m_controller->Stop();
        m_controller->SetTick(GetWorld()->GetTick());
    }
    ApplySpeed(m_walkSpeed);
    if (move->IsLocal())
        RequestPositionCorrection();
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnMoveFinished(move->m_direction, move->m_facing, move->m_speed, move->m_durationMs, move->GetFlags(),
                               move->Behavior());
}

void CAgentChar::ApplyTurnTo(CAgentCommandTurnTo* command) {
    // The factor scales the character's turn speed, and its sign carries over: a turn speed of 3
    // with factor -0.5 gives a rate of -1.5.
    m_turnRate = m_turnSpeed * command->m_factor;
    StepFace(command->m_facing);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnTurnTo(command->m_factor, command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyTurnOverTime(CAgentCommandTurnOverTime* command) {
    const float* a = command->m_start;
    const float* b = command->m_end;
    StepFace(a);
    if (command->m_durationMs) {
        // The cross and dot products in the horizontal plane give the signed angle from start to
        // end, in radians between -pi and pi, so the turn takes the shorter way round. The vectors
        // need not be of unit length. From (1, 0) to (0, 1) in 500 ms the angle is about 1.571 and
        // the rate about 3.142 per second.
        const float angle = std::atan2(a[0] * b[1] - b[0] * a[1], a[0] * b[0] + a[1] * b[1]);
        m_turnRate = angle / (static_cast<float>(command->m_durationMs) / 1000.0f);
        command->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + command->m_durationMs));
    } else {
        // No time to turn in: the end facing at once.
        m_turnRate = 0.0f;
        StepFace(b);
    }
    CAgentCommand::ReportIfLocal(command);
}

// Sets the exact end facing, so the result does not depend on how closely the turning came to it,
// and then clears the rate.
void CAgentChar::EndTurnOverTime(CAgentCommandTurnOverTime* command) {
    StepFace(command->m_end);
    m_turnRate = 0.0f;
}

void CAgentChar::ApplyTeleport(CAgentCommandTeleport* command) {
    // The command's tick goes to the handshake first, so on a server the hold is already in place
    // when the character is moved.
    HandleSequence(command, command->m_stampTick);
    EndFall();
    float from[3];
    // Read before the controller teleports, because the notification reports the place the
    // character left.
    GetPosition(from);
    if (m_controller) {
        m_controller->Stop();
        m_controller->Teleport(command->m_target);
    }
    m_turnRate = 0.0f;
    StepFace(command->m_facing);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnTeleport(command->m_target, command->m_facing, from, command->m_option, command->GetFlags(),
                           command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

// Changes the flags of the command now active on the same layer, not of the one passed in. With
// nothing active on that layer, only the local report remains.
void CAgentChar::ApplyFollows(CAgentCommand* command, bool set) {
    if (CAgentCommand* active = m_commandActive[OnLayer1(command) ? 1 : 0]) {
        if (set)
            active->SetFlags(AGENT_COMMAND_FLAG_FOLLOWS);
        else
            active->ClearFlags(AGENT_COMMAND_FLAG_FOLLOWS | AGENT_COMMAND_FLAG_AWAITS);
    }
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyMoveToPointTimed(CAgentCommandMoveToPointTimed* command) {
    // A zero speed means the walk speed here too, but the command's own field is left at zero.
    ApplySpeed(command->m_speed != 0.0f ? command->m_speed : m_walkSpeed);
    StepFace(command->m_facing);
    if (m_controller)
        m_controller->MoveToPoint(command->m_target, 16);
    if (command->m_durationMs)
        command->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + command->m_durationMs));
    CAgentCommand::ReportIfLocal(command);
}

// Stops and restores the walk speed as EndWalk does, but without asking for a position correction.
void CAgentChar::EndMoveToPointTimed(CAgentCommandMoveToPointTimed* command) {
    (void)command;
    if (m_controller)
        m_controller->Stop();
    ApplySpeed(m_walkSpeed);
}

void CAgentChar::ApplySetSpeed(CAgentCommandSetSpeed* command) {
    // On a server, speeds change only through commands marked as part of a sequence.
    if (GetWorld()->IsServer() && !command->TestFlags(AGENT_COMMAND_FLAG_SEQUENCE))
        return;
    const uint32_t index = command->m_index;
    const float value = command->m_value;
    // An unknown index or an unchanged value ends the command here, without a local report.
    if (index > 2 || value == (index == 0 ? m_walkSpeed : (index == 1 ? m_turnSpeed : m_height)))
        return;
    if (index == 0) {
        m_walkSpeed = value;
        const CAgentCommand* active = m_commandActive[0];
        // A timed move keeps the speed its distance was worked out with. The new walk speed is
        // already stored, and EndMove applies it when the move is over.
        const bool timedMove = active && active->GetType() == AGENT_COMMAND_MOVE &&
                               static_cast<const CAgentCommandMove*>(active)->m_durationMs;
        if (!timedMove)
            ApplySpeed(value);
    } else if (index == 1) {
        // A turn in progress keeps its proportion to the turn speed: a rate of 1.5 at speed 3
        // becomes 3 when the speed rises to 6. With an old speed of zero there is no ratio, and
        // the rate stays.
        if (m_turnSpeed != 0.0f)
            m_turnRate *= value / m_turnSpeed;
        m_turnSpeed = value;
    }
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyFace(CAgentCommandFace* command) {
    StepFace(command->m_facing);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnFace(command->m_facing, command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyActionFacing(CAgentCommandActionFacing* command) {
    StepPlace(command, command->m_motion, command->m_stampTick);
    StepFace(command->m_facing);
    // Comes after placing and facing, so the character is stopped at the stamped point;
    // synchronizing follows once it has stopped.
    StepStopOnLayer0(command);
    if (command->m_durationMs)
        command->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + command->m_durationMs));
    StepSynchronize(command);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnActionFacing(command->m_facing, command->m_durationMs, command->GetFlags(), command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyJump(CAgentCommandJump* command) {
    // A local jump the controller cannot make is dropped before anything is notified or reported.
    // A server's jump is carried out without this test.
    if (command->IsLocal() && (!m_controller || !m_controller->CanJump()))
        return;
    StepPlace(command, command->m_motion, command->m_stampTick);
    if (m_controller)
        m_controller->Jump();
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnJump(command->GetFlags(), command->Behavior(), false);
    StepSynchronize(command);
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplySyncAck(CAgentCommand* command, uint32_t tick) {
    // The signed difference keeps the comparison right when the tick counter wraps: held at
    // 0xFFFFFFFE, an ack for tick 1 differs by 3 and releases. An ack for an earlier command, such
    // as tick 90 while held at 100, gives -10 and leaves the hold in place.
    if (GetWorld()->IsServer() && static_cast<int32_t>(tick - m_heldTick) >= 0)
        m_charFlags &= ~AGENT_CHAR_FLAG_SERVER_HOLD;
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyPositionSync(CAgentCommandPositionSync* command) {
    // Goes to the controller directly instead of through StepPlace, so neither the layer nor the
    // hold is considered here.
    if (!command->IsLocal() && !command->m_point.absent && m_controller) {
        m_controller->Place(command->m_point, command->m_stampTick);
        m_controller->Synchronize();
    }
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyStateRequest(CAgentCommand* command) {
    (void)command;
    RequestPositionCorrection();
}

void CAgentChar::ApplySetCharFlags(CAgentCommand* command, uint32_t mask, uint32_t value) {
    // Only this one bit can be changed by the command; other bits in the mask are ignored.
    if (mask & AGENT_CHAR_FLAG_STATE13) {
        const bool on = value & AGENT_CHAR_FLAG_STATE13;
        m_charFlags = on ? (m_charFlags | AGENT_CHAR_FLAG_STATE13) : (m_charFlags & ~AGENT_CHAR_FLAG_STATE13);
        // When the character is not visible in the world, only the flag is kept; EnterWorldAt
        // hands it to the controller on entry.
        if (IsVisibleInWorld() && m_controller)
            m_controller->SetFlag13(on);
    }
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::BeginBlind(CAgentCommand* command) {
    const bool inForce = GetWorld()->IsBlindnessInForce();
    // Must be read before the flag is set below, or each start would look like a repeated one.
    const bool wasBlind = IsBlind();
    m_charFlags |= AGENT_CHAR_FLAG_BLIND;
    // Out of force, or a repeated start: only the flag changes.
    if (!inForce || Contradicts(command, "blindness start", wasBlind))
        return;
    // Set for the length of the change, so code called from the notification or the report can
    // tell that blinding is under way. Both transition flags must be cleared again at the end.
    m_charFlags |= AGENT_CHAR_FLAG_BLINDING;
    // A blind character has no query box in the collider; EndBlind puts it back.
    if (m_size > 0.0f && GetCollider())
        GetCollider()->RemoveQueryBox();
    if (IAgentNotify* notify = GetNotify())
        notify->OnBlind();
    CAgentCommand::ReportIfLocal(command);
    m_charFlags &= ~AGENT_CHAR_FLAG_BLINDING;
}

void CAgentChar::EndBlind(CAgentCommand* command) {
    const bool inForce = GetWorld()->IsBlindnessInForce();
    const bool wasBlind = IsBlind();
    m_charFlags &= ~AGENT_CHAR_FLAG_BLIND;
    // A character that was blind is restored even if blindness is no longer in force, so its query
    // box is not lost. If it was not blind, the end is a contradiction only while blindness is in
    // force; otherwise it is dropped quietly.
    if (!wasBlind && (!inForce || Contradicts(command, "blindness end", true)))
        return;
    m_charFlags |= AGENT_CHAR_FLAG_UNBLINDING;
    if (m_size > 0.0f && GetCollider()) {
        float box[3];
        GetQueryBox(box);
        GetCollider()->SetQueryBox(box, GetCollisionMask());
    }
    if (IAgentNotify* notify = GetNotify())
        notify->OnUnblind();
    CAgentCommand::ReportIfLocal(command);
    m_charFlags &= ~AGENT_CHAR_FLAG_UNBLINDING;
}

void CAgentChar::ApplyHide(CAgentCommand* command) {
    if (Contradicts(command, "hide", !TestFlags(AGENT_FLAG_REVEALED)))
        return;
    Hide();
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyEnterWorld(CAgentCommand* command) {
    // Any other type is cast to the moving entry below, so only these two kinds may be passed in.
    if (command->GetType() == AGENT_COMMAND_ENTER_WORLD) {
        auto* enter = static_cast<CAgentCommandEnterWorld*>(command);
        EnterWorldAt(command, enter->m_entryFlags, enter->m_charFlags, enter->m_position, enter->m_facing);
        return;
    }
    // Kind 39 brings a physics state, of which a character takes its
    // position; it enters revealed, seeing, with no layer given to the client.
    const auto* moving = static_cast<const CAgentCommandEnterWorldMoving*>(command);
    AgentCharPoint at;
    at.position[0] = moving->m_state.position.x;
    at.position[1] = moving->m_state.position.y;
    at.position[2] = moving->m_state.position.z;
    at.section = moving->m_state.position.section;
    at.absent = false;
    const float noFacing[3] = {0, 0, 0};
    EnterWorldAt(command, 0u, 0u, at, noFacing);
}

// The entry bits are 0x1 for blind, 0x2 for not revealed, and 0x4 and 0x8 for control of layers 0
// and 1. An entry of 0x5 thus comes in blind and revealed, with control of layer 0. The controller
// is placed and given its speed before the character enters the world.
void CAgentChar::EnterWorldAt(CAgentCommand* command, uint32_t entry, uint32_t charFlags,
                              const AgentCharPoint& position, const float facing[3]) {
    if (Contradicts(command, "entry", IsInWorld()))
        return;
    // Stays set until after the local report, so callbacks during the entry can recognise it.
    SetAgentFlags(AGENT_FLAG_ENTERING);
    SetLayerControl(0, entry & 0x4);
    SetLayerControl(1, entry & 0x8);
    // Client control is the world's to give.
    m_charFlags |= charFlags & 0xFF & ~AGENT_CHAR_FLAG_CLIENT_CONTROLLED;
    StepFace(facing);
    if (m_controller) {
        if (!position.absent)
            m_controller->Place(position, GetWorld()->GetTick());
        m_controller->SetSpeed(m_walkSpeed);
        if (HasFlag13())
            m_controller->SetFlag13(true);
    }
    UpdateMovementState();
    float box[3];
    GetQueryBox(box);
    // A blind character enters with an empty query box; EndBlind later sets the real one.
    if (entry & 0x1) {
        m_charFlags |= AGENT_CHAR_FLAG_BLIND;
        box[0] = box[1] = box[2] = 0.0f;
    }
    EnterWorld(box, GetCollisionMask());
    if (!(entry & 0x2) && !TestFlags(AGENT_FLAG_REVEALED))
        Reveal();
    CAgentCommand::ReportIfLocal(command);
    ClearAgentFlags(AGENT_FLAG_ENTERING);
}

void CAgentChar::ApplyLeaveWorld(CAgentCommand* command) {
    if (Contradicts(command, "exit", !IsInWorld()))
        return;
    LeaveWorld();
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyReveal(CAgentCommand* command) {
    if (Contradicts(command, "reveal", TestFlags(AGENT_FLAG_REVEALED)))
        return;
    // Marks a reveal that has its own command; a reveal during entry runs under the entering flag
    // instead.
    SetAgentFlags(AGENT_FLAG_REVEALING);
    Reveal();
    ClearAgentFlags(AGENT_FLAG_REVEALING);
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyOffset(CAgentCommandOffset* command) {
    // Offsets add up even while no impulse is active. The controller and the listener receive the
    // total, not the latest step: 10 and then 5 along one axis arrive as 15.
    for (int i = 0; i < 3; ++i)
        m_impulseMotion[i] += command->m_offset[i];
    if (m_impulseActive) {
        if (m_controller)
            m_controller->SetImpulse(0.0f, m_impulseMotion);
        if (IAgentCharNotify* notify = GetCharNotify())
            notify->OnOffset(m_impulseMotion);
    }
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::ApplyTargetedJump(CAgentCommandTargetedJump* command) {
    if (command->IsLocal() && (!m_controller || !m_controller->CanJump()))
        return;
    StepPlace(command, command->m_motion, command->m_stampTick);
    // The options are passed as a pointer into the command, or null when it has none.
    if (m_controller)
        m_controller->JumpTo(command->m_target, command->m_hasOptions ? &command->m_options : nullptr);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnJump(command->GetFlags(), command->Behavior(), command->m_hasOptions);
    StepSynchronize(command);
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::BeginFollowPath(CAgentCommandFollowPath* command) {
    StepPlace(command, command->m_motion, command->m_stampTick);
    ApplySpeed(command->m_speed != 0.0f ? command->m_speed : m_walkSpeed);
    AgentPath* path = command->m_path;
    if (m_controller) {
        if (!TestCharFlags(AGENT_CHAR_FLAG_LARGE)) {
            // With no path, or one already walked to its end, the controller gets no points, yet
            // the command is still notified and reported.
            if (path && path->GetCurrentIndex() < path->GetPointCount()) {
                // A whole path is handed over from the current point on: with 10 points and index
                // 3, the controller gets 7. Otherwise it gets just the current point.
                if (path->IsWhole())
                    m_controller->FollowPath(&path->GetPoint(path->GetCurrentIndex()),
                                             path->GetPointCount() - path->GetCurrentIndex());
                else
                    m_controller->FollowPath(&path->GetCurrentPoint(), 1);
            }
        } else if (!command->m_end.absent) {
            // A large character does not follow the points but heads straight for the end, if
            // there is one.
            m_controller->MoveToPoint(command->m_end, 16);
        }
    }
    if (command->m_durationMs)
        command->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + command->m_durationMs));
    StepSynchronize(command);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnFollowPathStarted(path, command->m_speed, command->m_durationMs, command->GetFlags(),
                                    command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

// Common end of path following and moving to a point. Both callers run it before notifying, so
// listeners find the character stopped and back at walk speed.
void CAgentChar::EndWalk(CAgentCommand* command) {
    if (m_controller)
        m_controller->Stop();
    ApplySpeed(m_walkSpeed);
    if (command->IsLocal())
        RequestPositionCorrection();
}

void CAgentChar::EndFollowPath(CAgentCommandFollowPath* command) {
    EndWalk(command);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnFollowPathFinished(command->m_path, command->m_speed, command->m_durationMs, command->GetFlags(),
                                     command->Behavior());
}

// Gives the running layer 0 command a new destination. It has an effect only while that command is
// marked as segmented; otherwise it is dropped without a report.
void CAgentChar::ApplySegmentPoint(CAgentCommandSegmentPoint* command) {
    CAgentCommand* active = m_commandActive[0];
    if (!active || !active->TestFlags(AGENT_COMMAND_FLAG_SEGMENTED))
        return;
    AgentCharPoint point = command->m_point;
    switch (active->GetType()) {
    case AGENT_COMMAND_MOVE:
        // The point is stored in the active command as well as sent to the controller, so the
        // command's record matches where the character is heading.
        static_cast<CAgentCommandMove*>(active)->m_target = point;
        break;
    case AGENT_COMMAND_FOLLOW_PATH:
        static_cast<CAgentCommandFollowPath*>(active)->m_end = point;
        break;
    case AGENT_COMMAND_MOVE_TO_POINT:
        static_cast<CAgentCommandMoveToPoint*>(active)->m_second = point;
        break;
    default:
        break;
    }
    if (m_controller)
        m_controller->MoveToPoint(point, active->TestFlags(AGENT_COMMAND_FLAG_OPTION) ? 1u : 0u);
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::BeginMoveToPoint(CAgentCommandMoveToPoint* command) {
    StepPlace(command, command->m_motion, command->m_stampTick);
    ApplySpeed(command->m_speed != 0.0f ? command->m_speed : m_walkSpeed);
    // The option flag adds 1 to a base of 8 or 16, chosen by whether m_extra is set: the option
    // without an extra gives 17, an extra without the option gives 8.
    const uint32_t mode =
        (command->TestFlags(AGENT_COMMAND_FLAG_OPTION) ? 1u : 0u) + (command->m_extra != 0.0f ? 8u : 16u);
    if (m_controller) {
        // A large character goes to the second point, the one ApplySegmentPoint replaces, and is
        // not sent anywhere while that is absent.
        if (!TestCharFlags(AGENT_CHAR_FLAG_LARGE))
            m_controller->MoveToPoint(command->m_target, mode);
        else if (!command->m_second.absent)
            m_controller->MoveToPoint(command->m_second, mode);
    }
    if (command->m_durationMs)
        command->SetEndTime(static_cast<int32_t>(GetWorld()->GetTime() + command->m_durationMs));
    StepSynchronize(command);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnMoveToPointStarted(command->m_target, command->m_speed, command->m_durationMs, command->GetFlags(),
                                     command->Behavior());
    CAgentCommand::ReportIfLocal(command);
}

void CAgentChar::EndMoveToPoint(CAgentCommandMoveToPoint* command) {
    EndWalk(command);
    if (IAgentCharNotify* notify = GetCharNotify())
        notify->OnMoveToPointFinished(command->m_target, command->m_speed, command->m_durationMs,
                                      command->GetFlags(), command->Behavior());
}
