#pragma once
// The movement context: the client-side controller of the character the
// player controls. It collects the movement actions of the input-binding
// context, the steering mouse buttons and the pad's movement stick, turns
// them once per frame into a move direction, a facing and a turn rate, and
// sends the character's movement orders to the game server through the
// character's order component, rate-limited so that a held key costs a few
// orders per second: a move with its facing at most every 120 ms, a facing
// alone every 90 ms, a turn rate every 90 ms, an approach point every
// 200 ms, each only when it changed by more than a degree. It also owns the
// advanced movement proxy the order component drives, and keeps the world
// camera informed.
//
// The character, its agent and its order component are reached through
// IMoveCharacter; the camera, the collision ray and agent selection through
// IMoveWorld. All times are the client clock (TimeGetMs, replaceable in
// tests); the frame's elapsed time is in seconds. Directions are unit
// vectors in world space with z pointing down.
//
// One context per client context thread (property slot 53); no locks.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "Core/Platform/Common/Time.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Move/MvProxy.h"

namespace MovementClient {

constexpr unsigned MOVEMENT_INPUT_TYPES = 10;
enum EMovementInput : uint32_t {
    INPUT_AUTO_RUN = 0,
    INPUT_FORWARD = 1,
    INPUT_BACKWARD = 2,
    INPUT_STRAFE_LEFT = 3,
    INPUT_STRAFE_RIGHT = 4,
    INPUT_TURN_LEFT = 5,
    INPUT_TURN_RIGHT = 6,
    INPUT_SWIM_UP = 7,
    INPUT_SWIM_DOWN = 8,
    INPUT_WALK = 9,
};

// The movement actions of the action table.
enum EMoveAction : uint32_t {
    ACTION_MOVE_FORWARD = 0,
    ACTION_MOVE_BACKWARD = 1,
    ACTION_MOVE_LEFT = 2,
    ACTION_MOVE_RIGHT = 3,
    ACTION_MOVE_TURN_LEFT = 4,
    ACTION_MOVE_TURN_RIGHT = 5,
    ACTION_MOVE_DODGE = 6,
    ACTION_MOVE_AUTO_RUN = 7,
    ACTION_MOVE_WALK = 8,
    ACTION_MOVE_JUMP = 9,
    ACTION_MOVE_SWIM_UP = 10,
    ACTION_MOVE_SWIM_DOWN = 11,
    ACTION_MOVE_ABOUT_FACE = 12,
};

// Flags of the context.
enum EMoveFlag : uint32_t {
    MOVE_FLAG_UPDATING = 0x2,
    MOVE_FLAG_CAMERA_LOCKED = 0x4,
    MOVE_FLAG_EVADE = 0x8,
    MOVE_FLAG_FORCE_UPDATE = 0x10,
    MOVE_FLAG_CONNECTED = 0x20,
    MOVE_FLAG_IDLE = 0x40,
    MOVE_FLAG_STOP_MARK = 0x80,
    MOVE_FLAG_CAMERA_HELD = 0x100,
    MOVE_FLAG_CAMERA_DEV = 0x200,
    MOVE_FLAG_IMMEDIATE_RAN = 0x400,
    MOVE_FLAG_ABOUT_FACE = 0x800,
    MOVE_FLAG_UP_PULSE = 0x1000,
    MOVE_FLAG_EVADE_TAP = 0x2000,
    MOVE_FLAG_EVADE_ARG = 0x4000,
    MOVE_FLAG_STEER_FORCED = 0x8000,
    MOVE_FLAG_FACE_APPROACH = 0x10000,
    MOVE_FLAG_GROUNDED = 0x20000,
    MOVE_FLAG_JUMP_BUFFERED = 0x40000,
    MOVE_FLAG_FORWARD_HELD = 0x80000,
    MOVE_FLAG_JUMP_HELD = 0x100000,
};

// Character state flags and control effects the movement code reacts to.
constexpr uint32_t CHAR_STATE_TIMED = 0x2000000;
constexpr uint32_t CHAR_STATE_TIMED_FIRST = 0x4000000;
constexpr uint32_t CHAR_STATE_TIMED_SECOND = 0x8000000;
constexpr uint32_t CHAR_STATE_NO_INPUT = 0x40000000;
constexpr uint32_t EFFECT_EVADE_ALWAYS = 56;
constexpr uint32_t EFFECT_NO_EVADE = 57;
constexpr uint32_t CHAR_EVADE_DIRECTIONS = 8;
// The ray mask of the jump probe and of screen-point moves.
constexpr uint32_t MOVE_COLLISION_MASK = 30768;
constexpr uint32_t MOVE_BUTTON_SWIM_UP = 131;

// The evade orders' forms: the plain local order, the one under effect 56
// (order type 8) and the one in the timed state (order type 9).
enum EEvadeForm : uint32_t { EVADE_LOCAL = 0, EVADE_EFFECT = 1, EVADE_TIMED = 2 };

// The controlled character, its agent and its order component.
class IMoveCharacter {
public:
    // The character.
    virtual bool IsAlive() const = 0;
    virtual bool IsDowned() const = 0;
    // 0 on land, 1 under water, 2 at the water surface.
    virtual uint32_t GetMovementMode() const = 0;
    virtual uint32_t GetStateFlags() const = 0;
    virtual bool HasEffect(uint32_t effect) const = 0;
    virtual bool IsHeldByControlEffect() const = 0;
    virtual bool IsJumpReady() const = 0;
    // The character's standing flag: whether a standing character counts as
    // able to move for an evade.
    virtual bool MayEvadeStanding() const { return true; }
    // The motion component: the ten input words each frame; whether it
    // drives the motion itself (then it gives facing and movement).
    virtual void SetMotionInputs(const uint32_t inputs[MOVEMENT_INPUT_TYPES]) { (void)inputs; }
    virtual bool DrivesMotion(float facing[3], float moving[3]) const {
        (void)facing, (void)moving;
        return false;
    }
    virtual void DropPendingSkillUse() {}

    // The agent.
    virtual uint32_t GetAgentId() const = 0;
    virtual bool HasAgentView() const { return true; }
    virtual bool AcceptsControl() const { return true; }
    virtual bool ViewAllowsUp() const { return true; }
    // 0-9; class 0 for 0-3, 1 for 4 and 5, 2 for 6-9.
    virtual uint32_t GetAgentMovementState() const = 0;
    virtual void GetPosition(float out[3]) const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void GetFacing(float out[3]) const = 0;
    virtual void GetMoving(float out[3]) const = 0;
    virtual float GetSpeed() const = 0;
    virtual float GetRadius() const { return 0; }
    virtual uint32_t GetJumpCount() const { return 0; }
    virtual uint32_t GetJumpLimit() const { return 1; }
    // A world direction into the agent's frame of reference (relative to
    // the moving platform it stands on, when it stands on one).
    virtual void ToAgentFrame(float inOut[3]) const { (void)inOut; }
    virtual void RunMovementHook() {}

    // The order component: queries of its two tracks (by default nothing
    // runs on either, and a cancel has nothing to cancel).
    virtual bool HasActiveOrder(uint32_t track) const {
        (void)track;
        return false;
    }
    virtual bool IsCancellableOrderActive(uint32_t track) const {
        (void)track;
        return false;
    }
    virtual bool IsMoveOrderActive() const { return false; }
    // Track 1 only (1), or track 1 else track 0 (0).
    virtual bool IsTargetedOrderActive(uint32_t track) const {
        (void)track;
        return false;
    }
    virtual uint32_t GetTargetedOrderValue() const { return 0; }
    // The active order's target distance, 0 without one.
    virtual float GetActiveOrderDistance() const { return 0; }
    virtual void CancelOrder(uint32_t track, uint32_t reason) { (void)track, (void)reason; }
    // Its orders.
    virtual void OrderMove(const float direction[3], const float facing[3]) = 0;
    virtual void OrderFace(const float facing[3]) = 0;
    virtual void OrderTurnRate(float turn) = 0;
    virtual void OrderStop() = 0;
    virtual void OrderUp() = 0;
    virtual void OrderJump(bool forwardHeld) = 0;
    virtual void OrderEvade(uint32_t form, uint32_t direction, bool flag) = 0;
    virtual void OrderApproachPoint(uint32_t targetAgent, const float point[3]) = 0;
    virtual void OrderMoveToPoint(const float point[3]) = 0;
    // The one-byte orders 5, 6, 7, 17, 18, 19 and 20.
    virtual void OrderSendCode(uint32_t type) = 0;

protected:
    ~IMoveCharacter() = default;
};

// The world camera, the collision scene's ray and agent selection. Each
// answer but the camera's defaults to a world with nothing in it: a camera
// that neither follows nor is free and ignores what it is told, no ray
// hits, no selection, no duel, every flag off and the sticks at rest.
class IMoveWorld {
public:
    // The camera's eye-to-target direction; false without a camera.
    virtual bool GetCameraForward(float out[3]) = 0;
    virtual bool IsCameraFree() { return false; }
    virtual bool IsCameraFollowing() { return false; }
    virtual void TurnCameraYaw(float radians) { (void)radians; }
    virtual void SetCameraYaw(float degrees) { (void)degrees; }
    virtual void SetCameraFlag(uint32_t flag, bool on) { (void)flag, (void)on; }
    virtual void SetAboutFaceHold(bool on, float value) { (void)on, (void)value; }
    virtual void SetCameraTarget(uint32_t agentId) { (void)agentId; }
    // Whether the segment hits anything of the mask.
    virtual bool RayHits(const float from[3], const float to[3], uint32_t mask) {
        (void)from, (void)to, (void)mask;
        return false;
    }
    // Agent selection.
    virtual bool IsAutoTargeting() { return false; }
    virtual uint32_t GetTarget() { return 0; }
    virtual uint32_t GetFollowAgent() { return 0; }
    virtual bool GetAgentPosition(uint32_t agentId, float out[3]) {
        (void)agentId, (void)out;
        return false;
    }
    // The duel opponent, 0 without one; its position and radius.
    virtual uint32_t GetDuelOpponent(float position[3], float* radius) {
        (void)position, (void)radius;
        return 0;
    }
    virtual bool GetApproachPoint(float distance, float out[3]) {
        (void)distance, (void)out;
        return false;
    }
    virtual bool GetApproachFacing(float distance, float out[3]) {
        (void)distance, (void)out;
        return false;
    }
    // Interface and development flags; the pad's sticks (0 movement, 1 camera).
    virtual bool GetUiFlag(uint32_t flag) {
        (void)flag;
        return false;
    }
    virtual bool GetDevFlag(uint32_t flag) {
        (void)flag;
        return false;
    }
    virtual void GetStick(uint32_t stick, float out[2]) {
        (void)stick;
        out[0] = out[1] = 0;
    }

protected:
    ~IMoveWorld() = default;
};

class IMovementNotify {
public:
    virtual void OnIdleChanged(bool idle) = 0;

protected:
    ~IMovementNotify() = default;
};

class CContext final : public InputBinding::IContextNotify {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Where the world and the movement content come from (before Connect).
    void SetWorld(IMoveWorld* world) { m_world = world; }
    void SetContent(Movement::IMovementContent* content) {
        m_content = content;
        if (m_proxy)
            m_proxy->SetContent(content);
    }
    // The client clock in milliseconds (TimeGetMs unless replaced).
    void SetClock(uint32_t (*clock)()) { m_clock = clock ? clock : &TimeGetMs; }

    void Advance(float seconds);
    void RequestEvade(bool flag);
    void FaceAgent(uint32_t agentId);
    void DisconnectIfConnected();
    // Takes the controlled character and puts the movement actions (input
    // group 2) in force.
    void Connect(IMoveCharacter* character);
    void Disconnect();
    void AddNotify(IMovementNotify* notify) { m_notifier.Add(notify); }
    void RemoveNotify(IMovementNotify* notify) { m_notifier.Remove(notify); }
    void StopAutoRun();
    void MoveToScreenPoint(const float rayFrom[3], const float rayTo[3], const float hit[3]);
    // A ground-target record: flag 0x8000000 selects its second point,
    // else flag 0x2 its first; without either nothing happens.
    void MoveToStoredPoint(uint32_t flags, const float first[3], const float second[3]);
    // The button codes the gameplay scene reports to OnButtonDown/Up.
    static const uint32_t* GetMovementButtons(uint32_t* count);
    void GetPointAhead(float out[3], float distance);
    Movement::CAdvancedMovementProxy* Proxy();
    Movement::CAdvancedMovementProxy* ProxyIfSetUp() const { return m_proxy; }

    bool IsGrounded() const { return m_flags & MOVE_FLAG_GROUNDED; }
    void GetInputMove(float out[3]) const;
    float GetTurnInput() const { return m_turn; }
    void GetMoving(float out[3]) const;
    void GetFacing(float out[3]) const;
    uint32_t IsAutoRunning() const { return m_inputs[INPUT_AUTO_RUN]; }
    bool IsIdle() const { return m_flags & MOVE_FLAG_IDLE; }
    bool IsSteering() const;
    bool AreSteerButtonsDown() const { return (m_mouseButtons & 5u) == 5u; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetInput(uint32_t input) const { return m_inputs[input]; }

    void OnButtonDown(uint32_t button);
    void OnButtonUp(uint32_t button);
    void RecomputeIdle();
    void SetSteerForced(bool on);
    void SetMouseButtons(uint32_t state);
    void SetMouseButtonsOnly(uint32_t state);

    // The input-binding context's movement actions.
    void OnActionActivate(uint32_t action) override;
    void OnActionRelease(uint32_t action) override;
    // Agent selection: the target changed; the development context: a
    // flag changed (flag 3 does what a target change does).
    void OnTargetChanged(uint32_t target);
    void OnDevFlagChanged(uint32_t flag);

    // The controlled character's notifications, by what happened.
    // The character context: another character is controlled now (the
    // previous one must be the context's); none ends its input like a
    // character leaving.
    void OnControlledCharacterChanged(IMoveCharacter* previous, IMoveCharacter* next);
    void OnCharacterStopped(bool flag, uint32_t secondValue);  // 10
    void OnCharacterLeaving();                                 // 16
    void OnCharacterAutoRunStop(bool always);                  // 15, 23 (unless under water), 99 (with a stop)
    void OnMovementModeChanged(uint32_t oldMode);              // 67
    void OnLeftGround(bool reported);                          // 76
    void OnLanded();                                           // 77
    void OnControlChanged(bool flag);                          // 80, 81
    void OnStateReset(bool flag);                              // 131
    void OnMovingToward(const float target[3]);                // 25
    void OnMovingDirection(const float direction[3]);          // 94 (in world space)
    void OnTimedStateMark(bool flag);                          // 96
    void OnMovingReset(const float direction[3]);              // 130
    // A step of the character's animation (116) with the facing its data
    // gives; a marked step keeps the character's facing.
    void OnAnimationStep(const float facing[3], bool marked);

    // Radians per second at full turn input.
    static constexpr float TURN_RATE = 2.0943952f;

private:
    // One reading of the clock serves a whole frame: every rate limit and
    // window of the frame measures from the same instant.
    uint32_t Now() const { return (m_flags & MOVE_FLAG_UPDATING) ? m_frameMs : m_clock(); }
    // A stamp is never 0, which means "never"; since "never" is forever.
    uint32_t Stamp() const { return std::max<uint32_t>(Now(), 1); }
    uint32_t Since(uint32_t stamp) const { return stamp ? Now() - stamp : std::numeric_limits<uint32_t>::max(); }
    bool CanMove(bool allowStanding) const;
    void ResetState();
    void Update(float seconds, bool forced);
    // What does not change while a frame runs (the server's answers and
    // the player's input arrive between frames): the frame asks once and
    // passes it down.
    struct SFrame {
        uint32_t state;  // the character's state flags
        uint32_t mode;   // its movement mode
        bool steering;
        bool cameraFree;  // asked once a frame
    };
    void BuildInput(float seconds, const SFrame& frame);
    bool ComputeCameraForward(float out[3], bool flatten);
    bool ComputeMovement(float seconds, bool forced, const SFrame& frame, bool hadInput);
    bool TryEvade(bool withoutInput);
    void TryJump();
    void ApplyAboutFace();
    void SendMove(const float direction[3], const float facing[3], bool change, const float* approach);
    void ForceSendMove(const float direction[3], const float facing[3], const float* approach);
    void SendFacing(const float facing[3], bool force, const float* approach);
    void SendApproach(const float* approach, bool sent);
    void RefreshFromAgent();
    void Immediate();
    void SetIdle(bool idle);
    uint32_t AgentClass() const;

    uint32_t (*m_clock)() = &TimeGetMs;
    uint32_t m_frameMs = 0;
    // Apart from m_flags: the frame writes the flags just before it reads
    // the buttons, and a read of both at once would wait for that write.
    uint32_t m_mouseButtons = 0;
    IMoveWorld* m_world = nullptr;
    IMoveCharacter* m_char = nullptr;
    Movement::IMovementContent* m_content = nullptr;
    Movement::CAdvancedMovementProxy* m_proxy = nullptr;
    uint32_t m_inputs[MOVEMENT_INPUT_TYPES] = {};
    uint32_t m_tapUntil[MOVEMENT_INPUT_TYPES] = {};  // a double-tap window is open until then
    float m_move[3] = {};
    float m_turn = 0;
    bool m_walk = false;
    float m_prevMove[3] = {};
    float m_prevTurn = 0;
    bool m_prevWalk = false;
    bool m_walkSent = false;
    float m_cameraForward[3] = {1, 0, 0};
    float m_moving[3] = {};
    float m_facing[3] = {1, 0, 0};
    // Send memory.
    bool m_sentAny = false;
    float m_sentDirection[3] = {};
    float m_sentMoveFacing[3] = {};
    uint32_t m_sentMoveMs = 0;
    float m_sentFacing[3] = {};
    uint32_t m_sentFacingMs = 0;
    bool m_sentFacingAny = false;
    float m_cameraTrackedFacing[3] = {1, 0, 0};
    uint32_t m_approachMs = 0;
    bool m_approachAny = false;
    uint32_t m_turnMs = 0;
    float m_sentTurn = 0;
    uint32_t m_jumpMs = 0;
    uint32_t m_upMs = 0;
    uint32_t m_jumpPressMs = 0;
    uint32_t m_aboutFaceMs = 0;
    uint32_t m_aboutFaceHoldMs = 0;
    uint32_t m_backwardBlockMs = 0;
    uint32_t m_targetedOrderMs = 0;
    uint32_t m_facingChangeMs = 0;
    uint32_t m_followTarget = 0;
    // Development flag 3's strafe memory: the strafe the turn keys gave
    // while there was a target, kept after the target is lost until the
    // keys change.
    float m_rememberedStrafe = 0;
    uint32_t m_target = 0;
    bool m_devFlag3 = false;
    float m_turnRamp = 0;
    uint32_t m_flags = MOVE_FLAG_IDLE;
    bool m_held = false;
    bool m_devFlag10 = false;
    bool m_groupPushed = false;
    TWorldListeners<IMovementNotify> m_notifier;
};

// The three the frame asks every time, here so that the frame's own file
// inlines them.
inline uint32_t CContext::AgentClass() const {
    const uint32_t state = m_char ? m_char->GetAgentMovementState() : 0;
    return state <= 3 ? 0 : state <= 5 ? 1 : 2;
}

inline bool CContext::CanMove(bool allowStanding) const {
    if (!m_char)
        return false;
    const bool downed = m_char->IsDowned();
    // Dead, or downed on land.
    if ((!m_char->IsAlive() && !downed) || (downed && m_char->GetMovementMode() == 0))
        return false;
    return m_char->HasAgentView() && m_char->AcceptsControl() && !m_char->IsHeldByControlEffect() &&
           (allowStanding || m_char->GetSpeed() != 0);
}

inline bool CContext::IsSteering() const {
    // The context's own state first: the world's answer is only needed
    // when neither says steering.
    return (m_flags & MOVE_FLAG_STEER_FORCED) || (m_mouseButtons & 4u) || (m_world && m_world->IsAutoTargeting());
}

}  // namespace MovementClient

constexpr unsigned PROP_SLOT_MOVEMENT_CLIENT = 53;
using CMovementContextSlot = TWorldContextSlot<MovementClient::CContext, PROP_SLOT_MOVEMENT_CLIENT>;
inline MovementClient::CContext* MovementClientContext() { return CMovementContextSlot::Get(); }
void MvCliContextStartup();
