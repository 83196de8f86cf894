#pragma once
// The agent of every character and creature: it walks through the map by a
// character controller, faces, turns at a rate, falls and swims, becomes
// blind, and runs commands on two layers at once (layer 0 for movement and
// posture, layer 1 for actions alongside). On the client one character is
// client controlled: its commands are made locally, applied at once and
// reported, while every other character follows the server after the
// world's delay.

#include <cstdint>

#include "Engine/Agent/AgIAgent.h"

class CAgentChar;

// Character flags. The low byte comes from the creation message.
enum : uint32_t {
    AGENT_CHAR_FLAG_SIMULATED = 0x1,
    AGENT_CHAR_FLAG_LARGE = 0x2,
    AGENT_CHAR_FLAG_TALL_BOX = 0x4,
    AGENT_CHAR_FLAG_BLIND = 0x10,
    AGENT_CHAR_FLAG_CLIENT_CONTROLLED = 0x20,
    AGENT_CHAR_FLAG_LAYER0_CONTROL = 0x40,
    AGENT_CHAR_FLAG_LAYER1_CONTROL = 0x80,
    AGENT_CHAR_FLAG_LAYER0_PENDING = 0x100,
    AGENT_CHAR_FLAG_LAYER1_PENDING = 0x200,
    AGENT_CHAR_FLAG_FALLING = 0x400,
    AGENT_CHAR_FLAG_FALL_MERGED = 0x800,
    AGENT_CHAR_FLAG_NO_CONTROLLER = 0x1000,
    AGENT_CHAR_FLAG_STATE13 = 0x2000,
    AGENT_CHAR_FLAG_BLINDING = 0x4000,
    AGENT_CHAR_FLAG_UNBLINDING = 0x8000,
    AGENT_CHAR_FLAG_SERVER_HOLD = 0x10000,
    AGENT_CHAR_FLAG_FALL_REPORTED = 0x20000,
};

// Agent flags a character sets while it applies an entry or a reveal.
enum : uint8_t {
    AGENT_FLAG_ENTERING = 0x10,
    AGENT_FLAG_REVEALING = 0x40,
};

// Collision masks of a character's query box.
constexpr uint32_t AGENT_CHAR_MASK_SIMULATED = 0xFFFFF95Fu;
constexpr uint32_t AGENT_CHAR_MASK_PLAIN = 0xFFFFF85Fu;

// A place in the map: a point of a section, or absent.
struct AgentCharPoint {
    float position[3] = {0, 0, 0};
    uint32_t section = 0;
    bool absent = true;
};

// A landing as the listener hears it.
struct AgentCharLanding {
    uint32_t durationMs = 0;
    float levelChange = 0;
    uint32_t mergedDurationMs = 0;  // the merged earlier part of the fall (0: none)
    float mergedLevelChange = 0;
    bool shortLastSegment = false;  // the last segment lasted less than 250 ms
};

// An object of the game layer that, while present, keeps falls from being
// timed; it carries a value the controller may ask for.
struct AgentCharOverride {
    uint32_t value = 0;
};

// The optional values of a targeted jump: the launch vector, the
// horizontal speed, the apex and the arc's mode.
struct AgentCharJumpOptions {
    float vector[3] = {0, 0, 0};
    float speed = 0;
    float apex = 0;
    uint32_t mode = 0;
};

// The controller's state as the client reports it to the server.
struct AgentCharReportState {
    float position[3] = {0, 0, 0};
    uint32_t section = 0;
    uint32_t motionFlags = 0;
    uint32_t state = 0;
};

// The answers of a controller's path search.
enum : uint32_t {
    AGENT_PATH_RESULT_NONE = 0,     // no search was possible
    AGENT_PATH_RESULT_FOUND = 1,    // the points reach the target
    AGENT_PATH_RESULT_PARTIAL = 2,  // the points stop at an obstacle
    AGENT_PATH_RESULT_BLOCKED = 3,  // blocked at once: no points
};

// The tuning a character passes to its controller's path searches.
struct AgentPathQuerySettings {
    float values[13] = {1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

// What the character asks of its controller (the collision scene's
// character collider stands behind it; tests record the calls).
class IAgentCharController : public IAgentCollider {
public:
    // The character is fully built.
    virtual void SetUpDone() = 0;
    virtual void SetFacing(const float facing[3]) = 0;
    virtual void GetFacing(float out[3]) const = 0;
    // Puts the character at the point as the server saw it at the tick.
    virtual void Place(const AgentCharPoint& point, uint32_t tick) = 0;
    // Takes the server's state as its own from now on.
    virtual void Synchronize() = 0;
    // Moves along the direction for the distance in the mode; the answer is
    // the distance left to go (below 0: unknown).
    virtual float MoveDirection(const float direction[3], float distance, uint32_t mode) = 0;
    virtual void MoveToPoint(const AgentCharPoint& point, uint32_t mode) = 0;
    // Walks along the points, in order (a partial path gives only its
    // current point; the controller asks NextPathSegment for more).
    virtual void FollowPath(const SectionPoint* points, uint32_t count) = 0;
    // A jump toward the target, with the arc's values when given.
    virtual void JumpTo(const float target[3], const AgentCharJumpOptions* options) = 0;
    virtual void GetReportState(AgentCharReportState* out) const = 0;
    virtual void Stop() = 0;
    virtual void SetTick(uint32_t tick) = 0;
    virtual bool IsMoving() const = 0;
    // The two tests behind the movement state: no support under the feet
    // (walking off an edge), and standing (no further move points to follow).
    virtual bool IsUnsupported() const = 0;
    virtual bool IsStanding() const = 0;
    // 0 ground, 1 in air, 2 jumping, 3 under water, 4 at the surface, 5 sliding.
    virtual uint32_t GetState() const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual void Teleport(const AgentCharPoint& point) = 0;
    virtual bool CanJump() const = 0;
    virtual void Jump() = 0;
    virtual void SetInVolume(bool inside) = 0;
    virtual void SetFlag13(bool on) = 0;
    // The vertical impulse: its speed, its motion record (null: ended).
    virtual void SetImpulse(float speed, const float* motion) = 0;
    // Path searches from the controller's position to the target, in the
    // mode (8 or 16 for the end's approach, plus 64 for the search's
    // option). The answer is one of AGENT_PATH_RESULT_*; the points go into
    // out and incomplete tells a path that stops short of the target. A
    // controller without a search finds nothing.
    virtual uint32_t FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode,
                              TArray<SectionPoint>* out, bool* incomplete) {
        (void)target, (void)settings, (void)mode, (void)out, (void)incomplete;
        return AGENT_PATH_RESULT_NONE;
    }
    // The second search (mode 64 or 0).
    virtual uint32_t FindPathAlt(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode,
                                 TArray<SectionPoint>* out, bool* incomplete) {
        return FindPath(target, settings, mode, out, incomplete);
    }
    // Whether a path exists, without its points.
    virtual uint32_t TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings, uint32_t mode) {
        (void)target, (void)settings, (void)mode;
        return AGENT_PATH_RESULT_NONE;
    }

protected:
    ~IAgentCharController() = default;
};

// How a character's controller is made.
struct AgentCharControllerSetup {
    bool simulated = false;
    uint32_t setup = 0;
    float height = 0;
    float radius = 0;
    float slopeDegrees = 50;
    float facing[3] = {1, 0, 0};
    AgentCharPoint position;
};

class IAgentCharControllerMaker {
public:
    // Null: the character has no controller.
    virtual IAgentCharController* Create(CAgentChar* agent, const AgentCharControllerSetup& setup) = 0;

protected:
    ~IAgentCharControllerMaker() = default;
};

// What the game layer hears of one character, beyond what every agent's
// listener hears. Each call does nothing by default.
class IAgentCharNotify : public IAgentNotify {
public:
    IAgentCharNotify* AsCharNotify() override { return this; }
    virtual void OnLayerControlChanged(uint32_t layer, bool on) { (void)layer, (void)on; }
    virtual void OnLanded(const AgentCharLanding& landing) { (void)landing; }
    virtual void OnFallContinues() {}
    virtual void OnFallStarted() {}
    virtual void OnMovementStateChanged(uint32_t oldState, uint32_t oldMedium, uint32_t newState,
                                        uint32_t newMedium) {
        (void)oldState, (void)oldMedium, (void)newState, (void)newMedium;
    }
    virtual void OnOffset(const float motion[4]) { (void)motion; }
    virtual void OnFace(const float facing[3], uint32_t flags, const AgentBehavior& behavior) {
        (void)facing, (void)flags, (void)behavior;
    }
    virtual void OnMoveStarted(const float direction[3], const float facing[3], float speed, uint32_t durationMs,
                               int32_t expectedMs, uint32_t flags, const AgentBehavior& behavior) {
        (void)direction, (void)facing, (void)speed, (void)durationMs, (void)expectedMs, (void)flags, (void)behavior;
    }
    virtual void OnMoveFinished(const float direction[3], const float facing[3], float speed, uint32_t durationMs,
                                uint32_t flags, const AgentBehavior& behavior) {
        (void)direction, (void)facing, (void)speed, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnTurnTo(float factor, uint32_t flags, const AgentBehavior& behavior) {
        (void)factor, (void)flags, (void)behavior;
    }
    virtual void OnTeleport(const AgentCharPoint& to, const float facing[3], const float from[3], uint32_t option,
                            uint32_t flags, const AgentBehavior& behavior) {
        (void)to, (void)facing, (void)from, (void)option, (void)flags, (void)behavior;
    }
    // An action with the facing it is done in.
    virtual void OnFollowPathStarted(AgentPath* path, float speed, uint32_t durationMs, uint32_t flags,
                                     const AgentBehavior& behavior) {
        (void)path, (void)speed, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnFollowPathFinished(AgentPath* path, float speed, uint32_t durationMs, uint32_t flags,
                                      const AgentBehavior& behavior) {
        (void)path, (void)speed, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnMoveToPointStarted(const AgentCharPoint& target, float speed, uint32_t durationMs, uint32_t flags,
                                      const AgentBehavior& behavior) {
        (void)target, (void)speed, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnMoveToPointFinished(const AgentCharPoint& target, float speed, uint32_t durationMs,
                                       uint32_t flags, const AgentBehavior& behavior) {
        (void)target, (void)speed, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnPathSegmentEnded(uint32_t value) { (void)value; }
    virtual void OnActionFacing(const float facing[3], uint32_t durationMs, uint32_t flags,
                                const AgentBehavior& behavior) {
        (void)facing, (void)durationMs, (void)flags, (void)behavior;
    }
    virtual void OnJump(uint32_t flags, const AgentBehavior& behavior, bool targeted) {
        (void)flags, (void)behavior, (void)targeted;
    }
    virtual const AgentCharOverride* QueryOverride() { return nullptr; }
    virtual void OnAgentAboutToCrash() {}
    // A server world's speed and duration of a move that brings its own.
    virtual void GetMoveDefaults(float* speed, uint32_t* durationMs) {
        *speed = 367.0f;
        *durationMs = 800;
    }

protected:
    ~IAgentCharNotify() = default;
};

// The medium of a movement state: 0 ground, 1 air, 2 water.
uint32_t AgentCharMedium(uint32_t movementState);

// A character's creation values (the creation message carries them).
struct AgentCharCreate {
    uint32_t agentId = 0;
    uint32_t agentType = 0;
    uint32_t ownerValue = 0;
    uint8_t agentFlags = 0;
    uint8_t charFlags = 0;
    uint32_t controllerSetup = 0;
    AgentCharPoint position;
    float facing[3] = {1, 0, 0};
    float walkSpeed = 0, turnSpeed = 0, height = 0;
    float radius = 0;
    float size = 0;
    const void* createData = nullptr;
};

class CAgentChar final : public CAgentKind {
public:
    // Values the server sends are checked first: a radius that is not above
    // 0, a facing that is not a unit vector or a type without a factory
    // create nothing (logged).
    static CAgentChar* Create(CAgentWorld* world, const AgentCharCreate& create);

    // ---- IAgent ----
    uint32_t GetCategory() const override { return AGENT_CATEGORY_CHAR; }
    float GetHeight() const override { return m_height; }
    void GetVelocity(float out[3]) const override;
    void GetFacing(float out[3]) const override { GetLocalFacing(out); }
    float GetYaw() const override { return GetLocalYaw(); }
    uint32_t GetMedium() const override { return AgentCharMedium(m_movementState); }
    float GetCurrentSpeed() const override { return m_currentSpeed; }
    // The stop of the client-controlled character, with its motion state
    // when it is moving or in the air.
    void IssueStop(uint32_t flags) override;

    uint32_t GetCharFlags() const { return m_charFlags; }
    bool TestCharFlags(uint32_t bits) const { return (m_charFlags & bits) != 0; }
    uint32_t GetLayerHistory() const { return m_layerHistory; }
    IAgentCharController* GetController() const { return m_controller; }
    IAgentCharNotify* GetCharNotify() const;
    CAgentCommand* GetLayerCommand(uint32_t layer) const { return m_commandActive[layer ? 1 : 0]; }
    float GetSize() const { return m_size; }

    float GetTurnSpeed() const { return m_turnSpeed; }
    float GetTurnRate() const { return m_turnRate; }
    float GetWalkSpeed() const { return m_walkSpeed; }
    float GetPreviousSpeed() const { return m_previousSpeed; }
    uint32_t GetMovementState() const { return m_movementState; }
    float GetImpulseOffset() const { return m_impulseOffset; }
    uint32_t GetImpulseTimestamp() const { return m_impulseTimestamp; }
    float GetFallDistance() const;
    uint32_t GetFallTime() const;
    bool IsBlind() const { return TestCharFlags(AGENT_CHAR_FLAG_BLIND); }
    bool IsClientControlled() const override { return TestCharFlags(AGENT_CHAR_FLAG_CLIENT_CONTROLLED); }
    CAgentChar* AsChar() override { return this; }
    bool IsFalling() const { return TestCharFlags(AGENT_CHAR_FLAG_FALLING); }
    bool IsFallReported() const { return TestCharFlags(AGENT_CHAR_FLAG_FALL_REPORTED); }
    bool IsInWater() const { return m_movementState >= 6; }
    bool IsSimulated() const { return TestCharFlags(AGENT_CHAR_FLAG_SIMULATED); }
    bool HasFlag13() const { return TestCharFlags(AGENT_CHAR_FLAG_STATE13); }
    bool HasLayerControl(uint32_t layer) const;
    // The facing the controller keeps (zero without a controller).
    void GetLocalFacing(float out[3]) const override;
    // Its yaw, or +infinity when the facing has no horizontal part.
    float GetLocalYaw() const override;
    void GetPosition(float out[3]) const override;

    void SetLayerControl(uint32_t layer, bool on) override;
    void SetLayerHistory(uint32_t layer, bool on);
    void StopTurning();
    // Applying a speed keeps the old one as the previous speed for five steps.
    void ApplySpeed(float speed);
    void SetWalkSpeed(float speed) { m_walkSpeed = speed; }
    void SetTurnSpeed(float speed) { m_turnSpeed = speed; }
    void SetTurnRate(float rate) { m_turnRate = rate; }
    void StartVerticalImpulse(float speed);
    void EndVerticalImpulse(bool restart);

    // Local commands of the client-controlled character (false: refused
    // before a command was made).
    bool IssueMoveDirection(const float direction[3], const float facing[3], float speed, uint32_t durationMs,
                            uint32_t flags, const AgentBehavior* behavior);
    bool IssueFace(const float facing[3], uint32_t flags, const AgentBehavior* behavior);
    bool IssueTurnOverTime(uint32_t durationMs, const float facing[3], uint32_t flags, const AgentBehavior* behavior);
    bool IssueTeleport(const AgentCharPoint& target, const float facing[3], uint8_t option, uint32_t flags,
                       const AgentBehavior* behavior);
    bool IssueJump(uint32_t flags, const AgentBehavior* behavior);
    bool IssueActionFacing(const float facing[3], uint32_t durationMs, uint32_t flags, const AgentBehavior* behavior);
    bool IssueTurnTo(float factor, uint32_t flags, const AgentBehavior* behavior);
    bool IssueMoveToPointTimed(const AgentCharPoint& target, const float facing[3], float speed, uint32_t durationMs,
                               uint32_t flags, const AgentBehavior* behavior);
    bool IssueMoveLocal(const float localDirection[3], const float localFacing[3], uint32_t flags,
                        const AgentBehavior* behavior);
    bool IssueFollowPath(AgentPath* path, float speed, uint32_t durationMs, uint32_t flags,
                         const AgentBehavior* behavior);
    bool IssueMoveToPoint(const AgentCharPoint& target, float speed, uint32_t durationMs, float extraValue,
                          bool option, uint32_t flags, const AgentBehavior* behavior);
    bool IssueTargetedJump(const float target[3], const AgentCharJumpOptions* options, uint32_t flags,
                           const AgentBehavior* behavior);
    // The controller's call: on a client world the controlled character's
    // state goes to the server at once, through a command never scheduled.
    void ReportToServer();
    // The controller's call while it follows a partial path: the next piece
    // of the active path into out; true when the search found the segment.
    bool NextPathSegment(TArray<SectionPoint>* out);
    // The controller ended a path segment.
    void NotifyPathSegmentEnded(uint32_t value);
    // Path searches from the character to the target through its
    // controller: nothing (0) unless the character is visible in the world
    // and has one. FindPath's mode is 8 with the first option, else 16, plus
    // 64 with the second; the alternative search and the test take 64 with
    // their option. A search that found points gives them as a new path,
    // referenced once for the caller. The *Own forms pass the character's
    // own settings.
    uint32_t FindPath(const SectionPoint& target, const AgentPathQuerySettings& settings, bool firstOption,
                      bool secondOption, AgentPath** outPath);
    uint32_t FindPathOwn(const SectionPoint& target, bool firstOption, bool secondOption, AgentPath** outPath) {
        return FindPath(target, m_pathSettings, firstOption, secondOption, outPath);
    }
    uint32_t FindPathAlt(const SectionPoint& target, const AgentPathQuerySettings& settings, bool option,
                         AgentPath** outPath);
    uint32_t FindPathAltOwn(const SectionPoint& target, bool option, AgentPath** outPath) {
        return FindPathAlt(target, m_pathSettings, option, outPath);
    }
    uint32_t TestPath(const SectionPoint& target, const AgentPathQuerySettings& settings, bool option);
    uint32_t TestPathOwn(const SectionPoint& target, bool option) { return TestPath(target, m_pathSettings, option); }
    const AgentPathQuerySettings& GetPathSettings() const { return m_pathSettings; }
    void SetPathSettings(const AgentPathQuerySettings& settings) { m_pathSettings = settings; }
    bool SetSpeedCommand(float value);
    bool SetTurnSpeedCommand(float value);
    bool SetFlag13(bool on);

    // ---- CAgent ----
    void Destroy() override;
    void FinishDestroy() override;
    void Advance(uint32_t dtMs) override;
    void PostAdvance(uint32_t dtMs) override;
    void StartCommand(CAgentCommand* command) override;
    bool AcceptLocalCommand(CAgentCommand* command) override;
    void ClearCommands() override;
    void CompleteCommand(CAgentCommand* command, CAgentCommand* next) override;
    void QueueCommand(CAgentCommand* command) override;
    void SetClientControlled(bool controlled) override;
    void ApplyStop(CAgentCommand* command) override;

    // ---- What the character's command kinds do to it ----
    void ApplyMove(class CAgentCommandMove* command);
    void EndMove(class CAgentCommandMove* command);
    void ApplyTurnTo(class CAgentCommandTurnTo* command);
    void ApplyTurnOverTime(class CAgentCommandTurnOverTime* command);
    void EndTurnOverTime(class CAgentCommandTurnOverTime* command);
    void ApplyTeleport(class CAgentCommandTeleport* command);
    void ApplyFollows(CAgentCommand* command, bool set);
    void ApplyMoveToPointTimed(class CAgentCommandMoveToPointTimed* command);
    void EndMoveToPointTimed(class CAgentCommandMoveToPointTimed* command);
    void ApplySetSpeed(class CAgentCommandSetSpeed* command);
    void ApplyFace(class CAgentCommandFace* command);
    void ApplyJump(class CAgentCommandJump* command);
    void ApplyActionFacing(class CAgentCommandActionFacing* command);
    void ApplySyncAck(CAgentCommand* command, uint32_t tick);
    void ApplyPositionSync(class CAgentCommandPositionSync* command);
    void ApplyStateRequest(CAgentCommand* command);
    void ApplySetCharFlags(CAgentCommand* command, uint32_t mask, uint32_t value);
    void BeginBlind(CAgentCommand* command);
    void EndBlind(CAgentCommand* command);
    void ApplyHide(CAgentCommand* command);
    void ApplyEnterWorld(CAgentCommand* command) override;
    void ApplyStopMotion(class CAgentCommandStopMotion* command);
    void ApplyOffset(class CAgentCommandOffset* command);
    void ApplyTargetedJump(class CAgentCommandTargetedJump* command);
    void BeginFollowPath(class CAgentCommandFollowPath* command);
    void EndFollowPath(class CAgentCommandFollowPath* command);
    void ApplySegmentPoint(class CAgentCommandSegmentPoint* command);
    void BeginMoveToPoint(class CAgentCommandMoveToPoint* command);
    void EndMoveToPoint(class CAgentCommandMoveToPoint* command);
    void ApplyLeaveWorld(CAgentCommand* command);
    void ApplyReveal(CAgentCommand* command);

    // The query box (half extents) and its collision mask.
    void GetQueryBox(float out[3]) const;
    uint32_t GetCollisionMask() const;
    // After a landing and some commands: unless a pending command already
    // moves or teleports the character, tells the server where it is.
    void RequestPositionCorrection();

private:
    friend struct MemAccess;
    CAgentChar(CAgentWorld* world, const AgentCharCreate& create);
    ~CAgentChar() override;

    static uint32_t LayerOf(const CAgentCommand* command);
    void UpdateMovementState();
    void TrackFall(uint32_t newState, uint32_t oldState);
    void EndFall();
    void RestartFall(float level, uint32_t now);
    float GetLevel() const;
    // Standard steps of the command kinds.
    void StepPlace(CAgentCommand* command, const AgentCharPoint& point, uint32_t tick);
    void StepFace(const float facing[3]);
    void StepStopOnLayer0(CAgentCommand* command);
    void StepSynchronize(CAgentCommand* command);
    bool Held() const;
    // The end of a walk to a point or along a path: stop, walk at the
    // walking speed again, and tell the server where a local walk ended.
    void EndWalk(CAgentCommand* command);
    void StopAt(CAgentCommand* command, const AgentCharPoint* motion, uint32_t tick);
    void EnterWorldAt(CAgentCommand* command, uint32_t entry, uint32_t charFlags, const AgentCharPoint& position,
                      const float facing[3]);
    // The sequence handling of teleports and the server's sequence commands.
    void HandleSequence(CAgentCommand* command, uint32_t tick);
    // Whether the command contradicts the character's state (logged).
    bool Contradicts(const CAgentCommand* command, const char* what, bool contradiction) const;

    uint32_t m_charFlags;
    uint32_t m_layerHistory = 0;
    CAgentCommand* m_commandActive[2] = {nullptr, nullptr};
    IAgentCharController* m_controller = nullptr;
    float m_size;
    // The fall record; levels are z, which grows downwards.
    float m_fallStartLevel = 0;
    float m_landingLevel;
    uint32_t m_fallStartTime = 0;
    uint32_t m_lastLandingTime = 0;  // 0: none
    uint32_t m_segmentStartTime = 0;
    uint32_t m_mergedDurationMs = 0;  // the earlier part of a merged fall
    float m_mergedLevelChange = 0;
    float m_walkSpeed, m_turnSpeed, m_height;
    float m_turnRate = 0;
    float m_currentSpeed, m_previousSpeed;
    uint32_t m_speedSettle = 0;
    bool m_impulseActive = false;
    float m_impulseMotion[4] = {0, 0, 0, 0};
    float m_impulseOffset = 0;
    uint32_t m_impulseTimestamp = 0;
    uint32_t m_heldTick = 0;
    AgentPathQuerySettings m_pathSettings;
    uint8_t m_movementState = 1;
};

// The thread's maker of character controllers (none: characters have no
// controller, as tools without a map run them).
void AgentCharSetControllerMaker(IAgentCharControllerMaker* maker);
bool IsStandingState(uint32_t movementState);
