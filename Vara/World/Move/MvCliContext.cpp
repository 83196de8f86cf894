// The movement context: its input handling, notifications and life cycle
// (the frame update is MvCliUpdate.cpp).

#include "Vara/World/Move/MvCliContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Time.h"

namespace MovementClient {

namespace {

// A second press of the same direction within this many milliseconds counts as a double tap.
constexpr uint32_t TAP_WINDOW_MS = 200;
constexpr uint32_t GROUP_MOVEMENT = 2;

// The input of a direction action and of its opposite.
bool DirectionInput(uint32_t action, uint32_t* input, uint32_t* opposite) {
    // Indexed directly by the action, so the rows must keep the order of the action values, from 0
    // up to ACTION_MOVE_TURN_RIGHT. Each opposite pair appears both ways round.
    static constexpr uint32_t INPUTS[6][2] = {{INPUT_FORWARD, INPUT_BACKWARD},       {INPUT_BACKWARD, INPUT_FORWARD},
                                              {INPUT_STRAFE_LEFT, INPUT_STRAFE_RIGHT}, {INPUT_STRAFE_RIGHT, INPUT_STRAFE_LEFT},
                                              {INPUT_TURN_LEFT, INPUT_TURN_RIGHT},   {INPUT_TURN_RIGHT, INPUT_TURN_LEFT}};
    if (action > ACTION_MOVE_TURN_RIGHT)
        return false;
    *input = INPUTS[action][0];
    *opposite = INPUTS[action][1];
    return true;
}

// The action of an input's direction, for the release that resumes it.
uint32_t ActionOfInput(uint32_t input) {
    switch (input) {
    case INPUT_FORWARD:
        return ACTION_MOVE_FORWARD;
    case INPUT_BACKWARD:
        return ACTION_MOVE_BACKWARD;
    case INPUT_STRAFE_LEFT:
        return ACTION_MOVE_LEFT;
    case INPUT_STRAFE_RIGHT:
        return ACTION_MOVE_RIGHT;
    case INPUT_TURN_LEFT:
        return ACTION_MOVE_TURN_LEFT;
    case INPUT_TURN_RIGHT:
        return ACTION_MOVE_TURN_RIGHT;
    case INPUT_SWIM_UP:
        return ACTION_MOVE_SWIM_UP;
    // Stands for INPUT_SWIM_DOWN. OnActionRelease passes only inputs that belong to a direction
    // pair, so no other value gets here.
    default:
        return ACTION_MOVE_SWIM_DOWN;
    }
}

}  // namespace

CContext::CContext() = default;

CContext::~CContext() {
    DisconnectIfConnected();
    if (m_proxy)
        MemDelete(m_proxy);
}

// Creates the proxy on the first call and returns the same one afterwards. The context owns it and
// frees it in the destructor, so it outlasts a disconnect.
Movement::CAdvancedMovementProxy* CContext::Proxy() {
    if (!m_proxy)
        m_proxy = MemNew<Movement::CAdvancedMovementProxy>(WldMemCategory(), m_content);
    return m_proxy;
}

void CContext::GetInputMove(float out[3]) const { std::copy_n(m_move, 3, out); }
void CContext::GetMoving(float out[3]) const { std::copy_n(m_moving, 3, out); }
void CContext::GetFacing(float out[3]) const { std::copy_n(m_facing, 3, out); }

// Runs on both Connect and Disconnect, so no held key, tap window or time stamp passes from one
// connection to the next.
void CContext::ResetState() {
    std::fill_n(m_inputs, MOVEMENT_INPUT_TYPES, 0u);
    std::fill_n(m_tapUntil, MOVEMENT_INPUT_TYPES, 0u);
    std::fill_n(m_move, 3, 0.0f);
    std::fill_n(m_prevMove, 3, 0.0f);
    m_turn = m_prevTurn = m_sentTurn = m_turnRamp = m_rememberedStrafe = 0;
    m_walk = m_prevWalk = m_walkSent = false;
    m_sentAny = m_sentFacingAny = m_approachAny = false;
    m_sentMoveMs = m_sentFacingMs = m_approachMs = m_turnMs = m_jumpMs = m_upMs = m_jumpPressMs = 0;
    m_aboutFaceMs = m_aboutFaceHoldMs = m_backwardBlockMs = m_targetedOrderMs = m_facingChangeMs = 0;
    m_followTarget = 0;
    m_held = m_devFlag10 = false;
    // The mask names the flags that survive; all others are cleared. The connected bit is among
    // them, so Disconnect has to clear it separately.
    m_flags &= MOVE_FLAG_CONNECTED | MOVE_FLAG_IDLE | MOVE_FLAG_CAMERA_HELD | MOVE_FLAG_CAMERA_DEV;
}

// Normalizes both directions: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A facing of almost
// no length leaves the old facing in place, whereas such a movement becomes zero, meaning the
// character stands still.
void CContext::RefreshFromAgent() {
    if (!m_char)
        return;
    float facing[3];
    m_char->GetFacing(facing);
    const float length = std::sqrt(facing[0] * facing[0] + facing[1] * facing[1] + facing[2] * facing[2]);
    if (length > 0.01f)
        for (unsigned k = 0; k < 3; ++k)
            m_facing[k] = facing[k] / length;
    float moving[3];
    m_char->GetMoving(moving);
    const float moveLength = std::sqrt(moving[0] * moving[0] + moving[1] * moving[1] + moving[2] * moving[2]);
    for (unsigned k = 0; k < 3; ++k)
        m_moving[k] = moveLength > 0.01f ? moving[k] / moveLength : 0.0f;
}

void CContext::Connect(IMoveCharacter* character) {
    ASSERTMSG(!m_char, "!m_controlledChar");
    ASSERTMSG(character, "character");
    if (m_char || !character)
        return;
    ResetState();
    InputBinding::InputBindingContext()->AddNotify(this);
    // Must be set before RefreshFromAgent, which does nothing without a character.
    m_char = character;
    RefreshFromAgent();
    m_flags |= MOVE_FLAG_CONNECTED;
    (void)Proxy();
    // The movement actions are the binding context's group 2: in force for
    // as long as a character is controlled, on land and in water alike.
    InputBinding::InputBindingContext()->PushGroup(GROUP_MOVEMENT);
    m_groupPushed = true;
    RecomputeIdle();
}

void CContext::Disconnect() {
    // The flag decides, not m_char: after OnCharacterLeaving the character is null while the
    // context is still connected and registered for notifications.
    if (!(m_flags & MOVE_FLAG_CONNECTED))
        return;
    // OnCharacterLeaving may have popped the group already. The flag keeps each push matched by
    // one pop.
    if (m_groupPushed) {
        InputBinding::InputBindingContext()->PopGroup(GROUP_MOVEMENT);
        m_groupPushed = false;
    }
    if (m_char)
        m_char->OrderStop();
    InputBinding::InputBindingContext()->RemoveNotify(this);
    m_char = nullptr;
    ResetState();
    m_flags &= ~MOVE_FLAG_CONNECTED;
}

void CContext::DisconnectIfConnected() {
    if (m_flags & MOVE_FLAG_CONNECTED)
        Disconnect();
}

void CContext::StopAutoRun() {
    m_inputs[INPUT_AUTO_RUN] = 0;
    m_followTarget = 0;
}

void CContext::MoveToScreenPoint(const float rayFrom[3], const float rayTo[3], const float hit[3]) {
    // The ray only decides whether the order is given. The destination is the hit point handed in
    // by the caller.
    if (m_char && m_world && m_world->RayHits(rayFrom, rayTo, MOVE_COLLISION_MASK))
        m_char->OrderMoveToPoint(hit);
}

void CContext::MoveToStoredPoint(uint32_t flags, const float first[3], const float second[3]) {
    if (!m_char)
        return;
    // The high bit wins when both are set; with neither set no order is given.
    if (flags & 0x8000000u)
        m_char->OrderMoveToPoint(second);
    else if (flags & 0x2u)
        m_char->OrderMoveToPoint(first);
}

// The array is static, so the returned pointer stays valid and the caller does not free it.
const uint32_t* CContext::GetMovementButtons(uint32_t* count) {
    static const uint32_t BUTTONS[] = {MOVE_BUTTON_SWIM_UP};
    *count = 1;
    return BUTTONS;
}

// Records the request in flags and gives no order itself. The always-evade effect passes the
// movement test and also selects the plain evade flag in agent states 4 and 5, where the tap flag
// would otherwise be used.
void CContext::RequestEvade(bool flag) {
    if (!m_char)
        return;
    const bool effect56 = m_char->HasEffect(EFFECT_EVADE_ALWAYS);
    if (!(CanMove(m_char->MayEvadeStanding()) || effect56))
        return;
    const uint32_t state = m_char->GetAgentMovementState();
    m_flags |= (state == 4 || state == 5) && !effect56 ? MOVE_FLAG_EVADE_TAP : MOVE_FLAG_EVADE;
    if (flag)
        m_flags |= MOVE_FLAG_EVADE_ARG;
}

// Listeners hear about changes only, and the flag is stored first, so one that reads it back sees
// the new value.
void CContext::SetIdle(bool idle) {
    if (idle == static_cast<bool>(m_flags & MOVE_FLAG_IDLE))
        return;
    m_flags = idle ? (m_flags | MOVE_FLAG_IDLE) : (m_flags & ~MOVE_FLAG_IDLE);
    m_notifier.Notify(&IMovementNotify::OnIdleChanged, idle);
}

// A character that cannot move is idle whatever is held; after that the steer buttons alone make
// it active. Otherwise the stick must rest at exactly zero and every input must be 0, the auto-run
// and walk toggles included. Call this after each change to the inputs or buttons.
void CContext::RecomputeIdle() {
    if (!CanMove(true)) {
        SetIdle(true);
        return;
    }
    if (AreSteerButtonsDown()) {
        SetIdle(false);
        return;
    }
    float stick[2] = {0, 0};
    if (m_world)
        m_world->GetStick(0, stick);
    bool idle = stick[0] == 0 && stick[1] == 0;
    for (uint32_t input : m_inputs)
        idle = idle && input == 0;
    SetIdle(idle);
}

void CContext::SetSteerForced(bool on) {
    m_flags = on ? (m_flags | MOVE_FLAG_STEER_FORCED) : (m_flags & ~MOVE_FLAG_STEER_FORCED);
}

void CContext::SetMouseButtons(uint32_t state) {
    m_mouseButtons = state;
    RecomputeIdle();
    // Clearing auto-run after RecomputeIdle does not make its answer stale, because with the steer
    // buttons down it decides without reading the inputs.
    if (AreSteerButtonsDown())
        StopAutoRun();
}

// Unlike SetMouseButtons, this leaves auto-run and following as they are.
void CContext::SetMouseButtonsOnly(uint32_t state) {
    m_mouseButtons = state;
    RecomputeIdle();
}

void CContext::OnButtonDown(uint32_t button) {
    if (button != MOVE_BUTTON_SWIM_UP)
        return;
    // The pulse outlives the press: OnButtonUp clears the held input but not this flag.
    m_flags |= MOVE_FLAG_UP_PULSE;
    m_inputs[INPUT_SWIM_UP] = 1;
    m_inputs[INPUT_SWIM_DOWN] = 0;
    RecomputeIdle();
}

void CContext::OnButtonUp(uint32_t button) {
    if (button != MOVE_BUTTON_SWIM_UP)
        return;
    m_inputs[INPUT_SWIM_UP] = 0;
    RecomputeIdle();
}

void CContext::OnActionActivate(uint32_t action) {
    if (action > ACTION_MOVE_ABOUT_FACE || !m_char)
        return;
    // Read once, so the tests below judge the state as it was when the key went down, even after
    // an order has been sent.
    const uint32_t state = m_char->GetStateFlags();
    const bool timed = CanMove(true) && (state & CHAR_STATE_TIMED);
    uint32_t input = 0, opposite = 0;
    if (DirectionInput(action, &input, &opposite)) {
        m_inputs[input] = 1;
        // The newest of two opposite keys wins. OnActionRelease gives the other one its input back
        // if it is still held.
        m_inputs[opposite] = 0;
        if (input == INPUT_FORWARD) {
            m_inputs[INPUT_AUTO_RUN] = 0;
            m_flags |= MOVE_FLAG_FORWARD_HELD;
        }
        const uint32_t now = Now();
        // Forward pressed at 1000 opens a window until 1200: a second press at 1150 is a double
        // tap, one at 1200 opens a new window. A double tap uses up the window even when the UI
        // flag is off, so a third press starts afresh.
        if (m_tapUntil[input] && now < m_tapUntil[input]) {
            m_tapUntil[input] = 0;
            if (m_world && m_world->GetUiFlag(33))
                m_flags |= MOVE_FLAG_EVADE_TAP;
        } else {
            // Clears the windows of the other directions too, so left, forward, left is not a
            // double tap.
            std::fill_n(m_tapUntil, MOVEMENT_INPUT_TYPES, 0u);
            // Zero means that no window is open, so a sum that wraps around to 0 is raised to 1.
            m_tapUntil[input] = std::max<uint32_t>(now + TAP_WINDOW_MS, 1);
        }
        // Codes 5 and 6 start the timed states for forward and backward, and are held back while
        // the matching state bit is already set. The releases answer them with 18 and 19.
        if (timed && input == INPUT_FORWARD && !(state & CHAR_STATE_TIMED_FIRST))
            m_char->OrderSendCode(5);
        if (timed && input == INPUT_BACKWARD && !(state & CHAR_STATE_TIMED_SECOND))
            m_char->OrderSendCode(6);
    } else {
        switch (action) {
        case ACTION_MOVE_DODGE:
            RequestEvade(false);
            break;
        case ACTION_MOVE_AUTO_RUN:
            m_inputs[INPUT_BACKWARD] = 0;
            m_inputs[INPUT_AUTO_RUN] = !m_inputs[INPUT_AUTO_RUN];
            break;
        case ACTION_MOVE_WALK:
            m_inputs[INPUT_WALK] = !m_inputs[INPUT_WALK];
            break;
        case ACTION_MOVE_JUMP: {
            m_flags |= MOVE_FLAG_JUMP_HELD | MOVE_FLAG_UP_PULSE;
            const uint32_t agentState = m_char->GetAgentMovementState();
            // In agent states 4 and 5 the upward pulse is withdrawn if the state is timed or the
            // jumps are used up, for example a count of 2 with a limit of 2.
            if ((agentState == 4 || agentState == 5) &&
                ((state & CHAR_STATE_TIMED) || m_char->GetJumpCount() >= m_char->GetJumpLimit()))
                m_flags &= ~MOVE_FLAG_UP_PULSE;
            // In a timed state the jump is tried at once and not kept. Otherwise it is buffered
            // with its press time, and OnLanded tries it if it is still pending.
            if (state & CHAR_STATE_TIMED) {
                m_flags &= ~MOVE_FLAG_JUMP_BUFFERED;
                TryJump();
            } else {
                m_flags |= MOVE_FLAG_JUMP_BUFFERED;
                m_jumpPressMs = Stamp();
            }
            break;
        }
        case ACTION_MOVE_SWIM_UP:
            m_inputs[INPUT_SWIM_UP] = 1;
            m_inputs[INPUT_SWIM_DOWN] = 0;
            break;
        case ACTION_MOVE_SWIM_DOWN:
            m_inputs[INPUT_SWIM_DOWN] = 1;
            m_inputs[INPUT_SWIM_UP] = 0;
            break;
        case ACTION_MOVE_ABOUT_FACE:
            m_flags |= MOVE_FLAG_ABOUT_FACE;
            m_aboutFaceMs = Stamp();
            break;
        default:
            break;
        }
    }
    // Every action that gets this far ends following, the walk toggle included, and drops the
    // skill use that was waiting on it.
    if (m_followTarget) {
        m_followTarget = 0;
        m_char->DropPendingSkillUse();
    }
    RecomputeIdle();
}

void CContext::OnActionRelease(uint32_t action) {
    if (action > ACTION_MOVE_ABOUT_FACE || !m_char)
        return;
    InputBinding::CContext* binding = InputBinding::InputBindingContext();
    uint32_t input = 0, opposite = 0;
    bool direction = DirectionInput(action, &input, &opposite);
    // DirectionInput knows only the six walking and turning actions, so the swim pair is filled in
    // here to share the release handling.
    if (action == ACTION_MOVE_SWIM_UP || action == ACTION_MOVE_SWIM_DOWN) {
        input = action == ACTION_MOVE_SWIM_UP ? INPUT_SWIM_UP : INPUT_SWIM_DOWN;
        opposite = action == ACTION_MOVE_SWIM_UP ? INPUT_SWIM_DOWN : INPUT_SWIM_UP;
        direction = true;
    }
    if (direction) {
        m_inputs[input] = 0;
        // Hold left, press right, release right: the binding context still reports left as active,
        // so its input returns to 1 without a new press.
        m_inputs[opposite] = binding->IsActionActive(ActionOfInput(opposite)) ? 1 : 0;
        const uint32_t state = m_char->GetStateFlags();
        if (input == INPUT_FORWARD) {
            m_flags &= ~MOVE_FLAG_FORWARD_HELD;
            if ((state & CHAR_STATE_TIMED) && (state & CHAR_STATE_TIMED_FIRST))
                m_char->OrderSendCode(18);
        }
        if (input == INPUT_BACKWARD && (state & CHAR_STATE_TIMED_SECOND))
            m_char->OrderSendCode(19);
    } else if (action == ACTION_MOVE_JUMP) {
        // Letting go of the key also cancels a waiting jump, so a later landing does not trigger
        // it.
        m_flags &= ~(MOVE_FLAG_JUMP_HELD | MOVE_FLAG_JUMP_BUFFERED);
    }
    RecomputeIdle();
}

void CContext::OnTargetChanged(uint32_t target) {
    // Following ends when the selection moves to another target or to none. This comes before the
    // world check so that it holds without a world as well.
    if (m_followTarget && m_followTarget != target)
        m_followTarget = 0;
    if (!m_world)
        return;
    m_world->SetCameraTarget(target);
    m_target = target;
    m_devFlag3 = m_world->GetDevFlag(3);
    if (target && m_devFlag3) {
        m_world->SetCameraFlag(4, true);
        // Remembers that the lock was set here, so that losing the target clears camera flag 4
        // only in that case.
        m_flags |= MOVE_FLAG_CAMERA_LOCKED;
    } else if (!target && (m_flags & MOVE_FLAG_CAMERA_LOCKED)) {
        // Nothing is left to lock on: the turn keys turn again (after the
        // strafe memory lets go of them).
        m_world->SetCameraFlag(4, false);
        m_flags &= ~MOVE_FLAG_CAMERA_LOCKED;
    }
}

void CContext::OnDevFlagChanged(uint32_t flag) {
    // Runs the target change again with the present target, so the new flag value takes effect
    // without a fresh selection.
    if (flag == 3 && m_world)
        OnTargetChanged(m_world->GetTarget());
}

void CContext::OnMovingToward(const float target[3]) {
    if (!m_char)
        return;
    float position[3];
    m_char->GetPosition(position);
    float toward[3] = {target[0] - position[0], target[1] - position[1], target[2] - position[2]};
    const float length = std::sqrt(toward[0] * toward[0] + toward[1] * toward[1] + toward[2] * toward[2]);
    // At the target itself there is no direction to compute; the previous one is kept and a
    // division by zero avoided.
    if (length > 1e-6f)
        for (unsigned k = 0; k < 3; ++k)
            m_moving[k] = toward[k] / length;
}

// Stored as given, without the normalizing that OnMovingToward does.
void CContext::OnMovingDirection(const float direction[3]) { std::copy_n(direction, 3, m_moving); }

// Sends the code that releasing forward sends, for the case where the first timed bit is set while
// forward is not held.
void CContext::OnTimedStateMark(bool flag) {
    if (!flag || !m_char || (m_flags & MOVE_FLAG_FORWARD_HELD) || !CanMove(true))
        return;
    const uint32_t state = m_char->GetStateFlags();
    if ((state & CHAR_STATE_TIMED) && (state & CHAR_STATE_TIMED_FIRST))
        m_char->OrderSendCode(18);
}

void CContext::OnAnimationStep(const float facing[3], bool marked) {
    if (!m_char || marked)
        return;
    // The player's keys steer while they are held: every input but walking.
    for (uint32_t input = 0; input < INPUT_WALK; ++input)
        if (m_inputs[input])
            return;
    const float length = std::sqrt(facing[0] * facing[0] + facing[1] * facing[1] + facing[2] * facing[2]);
    // A zero, infinite or NaN length would yield a useless unit vector, so such a facing is not
    // sent.
    if (!std::isfinite(length) || length < 1e-6f)
        return;
    const float unit[3] = {facing[0] / length, facing[1] / length, facing[2] / length};
    SendFacing(unit, false, nullptr);
}

// Clearing the buffered jump along with the ground flag keeps an earlier press from firing at the
// next landing.
void CContext::OnMovingReset(const float direction[3]) {
    std::copy_n(direction, 3, m_moving);
    if (CanMove(true))
        m_flags |= MOVE_FLAG_FORCE_UPDATE;
    m_flags &= ~(MOVE_FLAG_GROUNDED | MOVE_FLAG_JUMP_BUFFERED);
}

void CContext::Immediate() {
    // Set before Update, because OnCharacterStopped and OnControlChanged test it and would
    // otherwise start another immediate update from within this one.
    m_flags |= MOVE_FLAG_IMMEDIATE_RAN;
    Update(0, true);
}

// A stop with an active order is left to a forced update; without one the update runs at once,
// unless an immediate one has already run. With flag false, the stop is marked only while some
// movement or turn is in effect.
void CContext::OnCharacterStopped(bool flag, uint32_t secondValue) {
    if (secondValue == 1)
        return;
    if (flag) {
        m_flags &= ~MOVE_FLAG_STOP_MARK;
        if (m_char && m_char->HasActiveOrder(0))
            m_flags |= MOVE_FLAG_FORCE_UPDATE;
        else if (!(m_flags & MOVE_FLAG_IMMEDIATE_RAN))
            Immediate();
    } else if (m_move[0] != 0 || m_move[1] != 0 || m_move[2] != 0 || m_turn != 0) {
        m_flags |= MOVE_FLAG_STOP_MARK;
    }
}

// Keeps the connected flag and the notification, so that OnControlledCharacterChanged can take up
// a new character later. That call must then pass null as the previous one.
void CContext::OnCharacterLeaving() {
    if (m_groupPushed) {
        InputBinding::InputBindingContext()->PopGroup(GROUP_MOVEMENT);
        m_groupPushed = false;
    }
    m_char = nullptr;
}

void CContext::OnControlledCharacterChanged(IMoveCharacter* previous, IMoveCharacter* next) {
    ASSERTMSG(m_char == previous, "m_controlledChar == oldControlledCharacter");
    // Repeats the asserted condition, so a mismatched call changes nothing even if the assertion
    // lets it continue.
    if (!(m_flags & MOVE_FLAG_CONNECTED) || m_char != previous)
        return;
    if (!next) {
        OnCharacterLeaving();
        return;
    }
    // The state is not reset here, so keys held across the change keep steering the new character.
    m_char = next;
    RefreshFromAgent();
    if (!m_groupPushed) {
        InputBinding::InputBindingContext()->PushGroup(GROUP_MOVEMENT);
        m_groupPushed = true;
    }
    RecomputeIdle();
}

void CContext::OnCharacterAutoRunStop(bool always) {
    if (always || (m_char && m_char->GetMovementMode() != 1))
        StopAutoRun();
}

void CContext::OnMovementModeChanged(uint32_t oldMode) {
    (void)oldMode;
    // An evade requested in the old mode must not be carried out in the new one.
    m_flags &= ~(MOVE_FLAG_EVADE | MOVE_FLAG_EVADE_TAP | MOVE_FLAG_EVADE_ARG);
}

void CContext::OnLeftGround(bool reported) {
    // Tests the ground flag before it is cleared below, so the backward block is stamped only on a
    // real change from ground to air.
    if ((m_flags & MOVE_FLAG_GROUNDED) && reported)
        m_backwardBlockMs = Stamp();
    m_flags &= ~MOVE_FLAG_GROUNDED;
    // A jump key that is still held arms the next jump, which OnLanded then tries.
    if (m_flags & MOVE_FLAG_JUMP_HELD)
        m_flags |= MOVE_FLAG_JUMP_BUFFERED;
}

void CContext::OnLanded() {
    m_flags |= MOVE_FLAG_GROUNDED;
    if (m_flags & MOVE_FLAG_JUMP_BUFFERED)
        TryJump();
}

void CContext::OnControlChanged(bool flag) {
    if (flag || !CanMove(true) || (m_flags & MOVE_FLAG_IMMEDIATE_RAN))
        return;
    // The immediate update takes the place of the forced one, so the pending request is dropped
    // first.
    m_flags &= ~MOVE_FLAG_FORCE_UPDATE;
    Immediate();
}

void CContext::OnStateReset(bool flag) {
    if (flag)
        m_flags &= ~MOVE_FLAG_JUMP_BUFFERED;
    else if (AgentClass() == 1)
        m_backwardBlockMs = Stamp();
}

}  // namespace MovementClient

void MvCliContextStartup() { CMovementContextSlot::Register(); }
