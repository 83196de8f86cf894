#pragma once
// The command kinds that only characters run: movement, turning, facing,
// teleports, speeds, jumps, position syncs, blindness and the entry into
// and exit from the world. Each applies itself through the character's own
// operation of its kind; the server's forms are checked as they are built
// and a failed check marks the command invalid.

#include <cstdint>

#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCommand.h"

// Command kinds of characters (the type byte).
enum : uint8_t {
    AGENT_COMMAND_OFFSET = 9,
    AGENT_COMMAND_SET_FOLLOWS = 10,
    AGENT_COMMAND_CLEAR_FOLLOWS = 11,
    AGENT_COMMAND_JUMP = 12,
    AGENT_COMMAND_TARGETED_JUMP = 13,
    AGENT_COMMAND_FOLLOW_PATH = 15,
    AGENT_COMMAND_TURN_TO = 18,
    AGENT_COMMAND_TURN_OVER_TIME = 19,
    AGENT_COMMAND_SEGMENT_POINT = 20,
    AGENT_COMMAND_MOVE_TO_POINT_TIMED = 21,
    AGENT_COMMAND_TELEPORT = 22,
    AGENT_COMMAND_MOVE_TO_POINT = 23,
    AGENT_COMMAND_SET_SPEED = 26,
    AGENT_COMMAND_STATE_REQUEST = 27,
    AGENT_COMMAND_STATE_REPORT = 27,
    AGENT_COMMAND_FACE = 29,
    AGENT_COMMAND_POSITION_SYNC = 33,
    AGENT_COMMAND_SET_CHAR_FLAGS = 34,
    AGENT_COMMAND_BLIND = 35,
    AGENT_COMMAND_UNBLIND = 36,
    AGENT_COMMAND_HIDE = 37,
    AGENT_COMMAND_ENTER_WORLD = 38,
    AGENT_COMMAND_LEAVE_WORLD = 40,
};

// Client-to-server ids of the character kinds written here.
enum : uint16_t {
    AGENT_MSG_CLI_STOP_MOTION = 4,
    AGENT_MSG_CLI_SYNC_ACK = 5,
    AGENT_MSG_CLI_ACTION_FACING = 7,
    AGENT_MSG_CLI_JUMP = 8,
    AGENT_MSG_CLI_TURN_OVER_TIME = 12,
    AGENT_MSG_CLI_TELEPORT = 13,
    AGENT_MSG_CLI_SET_SPEED = 14,
    AGENT_MSG_CLI_FACE = 17,
    AGENT_MSG_CLI_STATE_REPORT = 16,
    AGENT_MSG_CLI_POSITION = 19,
};

// A character command's agent: the kind is only ever sent to characters.
CAgentChar* AgentCharOf(const CAgentCommand* command);

class CAgentCommandSyncAck final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x32000;
    CAgentCommandSyncAck(CAgentWorld* world, CAgentChar* agent, uint32_t ackTick);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    uint32_t m_ackTick;
};

class CAgentCommandMove final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8B01000;
    CAgentCommandMove(CAgentWorld* world, CAgentChar* agent, const float direction[3], const float facing[3],
                      uint32_t durationMs, float speed, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    float m_direction[3];
    float m_facing[3];
    AgentCharPoint m_motion;  // where the sender saw the character
    AgentCharPoint m_target;
    float m_speed;
    uint32_t m_durationMs;
    uint32_t m_stampTick;
};

class CAgentCommandTurnTo final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x901000;
    CAgentCommandTurnTo(CAgentWorld* world, CAgentChar* agent, float factor, const float facing[3], uint32_t flags,
                        const AgentBehavior* behavior);
    void Apply() override;
    float m_factor;
    float m_facing[3];
};

class CAgentCommandTurnOverTime final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x101000;
    // From the first yaw to the second (unset yaws give zero vectors).
    CAgentCommandTurnOverTime(CAgentWorld* world, CAgentChar* agent, int16_t startYaw, int16_t endYaw,
                              uint32_t durationMs, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    float m_start[3];
    float m_end[3];
    uint32_t m_durationMs;
};

// The server's sequences: kind 10 marks the layer's active command as
// followed by the next one, kind 11 ends the wait; both are silent.
class CAgentCommandFollows final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS_SET = 0x30011;
    static constexpr uint32_t FLAGS_CLEAR = 0x30012;
    CAgentCommandFollows(CAgentWorld* world, CAgentChar* agent, bool set, uint32_t flags);
    void Apply() override;
};

class CAgentCommandMoveToPointTimed final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x101000;
    CAgentCommandMoveToPointTimed(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& target,
                                  const float facing[3], float speed, uint32_t durationMs, uint32_t flags,
                                  const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    AgentCharPoint m_target;
    float m_facing[3];
    float m_speed;
    uint32_t m_durationMs;
};

class CAgentCommandTeleport final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    static constexpr uint32_t FLAGS_TRACKED = 0x901000;
    CAgentCommandTeleport(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& target, const float facing[3],
                          uint8_t option, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    AgentCharPoint m_target;
    float m_facing[3];
    uint8_t m_option;
    uint32_t m_stampTick;
};

class CAgentCommandSetSpeed final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x10000;
    CAgentCommandSetSpeed(CAgentWorld* world, CAgentChar* agent, uint32_t index, float value, uint32_t flags);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    uint32_t m_index;
    float m_value;
};

class CAgentCommandFace final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    CAgentCommandFace(CAgentWorld* world, CAgentChar* agent, const float facing[3], uint32_t flags,
                      const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    float m_facing[3];
};

class CAgentCommandActionFacing final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8801000;
    CAgentCommandActionFacing(CAgentWorld* world, CAgentChar* agent, const float facing[3], uint32_t durationMs,
                              uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    float m_facing[3];
    uint32_t m_durationMs;
    AgentCharPoint m_motion;
    uint32_t m_stampTick;
};

class CAgentCommandJump final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    CAgentCommandJump(CAgentWorld* world, CAgentChar* agent, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    AgentCharPoint m_motion;
    uint32_t m_stampTick;
};

class CAgentCommandPositionSync final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8032000;
    CAgentCommandPositionSync(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& point, uint32_t flags);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    AgentCharPoint m_point;
    uint32_t m_stampTick;
};

// Kinds whose whole payload is a mask and value, or nothing: the state
// request (27), the character flags (34), blindness (35, 36), hiding (37),
// leaving the world (40) and revealing (41).
class CAgentCommandCharPlain final : public CAgentCommand {
public:
    CAgentCommandCharPlain(uint8_t type, CAgentWorld* world, CAgentChar* agent, uint32_t flags, uint32_t mask = 0,
                           uint32_t value = 0);
    void Apply() override;
    uint32_t m_mask;
    uint32_t m_value;
};

class CAgentCommandEnterWorld final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x12000;
    // Entry bits: 0x1 enters blind, 0x2 stays out of physics, 0x4 and 0x8
    // give the client control of layer 0 and 1.
    CAgentCommandEnterWorld(CAgentWorld* world, CAgentChar* agent, uint32_t entryFlags, uint32_t charFlags,
                            const AgentCharPoint& position, const float facing[3], uint32_t flags);
    void Apply() override;
    uint32_t m_entryFlags;
    uint32_t m_charFlags;
    AgentCharPoint m_position;
    float m_facing[3];
};

// The creation of a character (no agent needed): destroys any agent that
// still holds the id, then builds the character.
class CAgentCommandCreateChar final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x18080;
    CAgentCommandCreateChar(CAgentWorld* world, const AgentCharCreate& create, uint32_t flags,
                            const AgentBehavior* behavior);
    void Apply() override;
    AgentCharCreate m_create;
};

// The stop with where the character was (client message 4, server 25).
class CAgentCommandStopMotion final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8810800;
    CAgentCommandStopMotion(CAgentWorld* world, CAgentChar* agent, uint32_t flags);
    void Apply() override;
    bool Serialize(IAgentMsgSender* sender) const override;
    AgentCharPoint m_motion;
    uint32_t m_stampTick;
};

// Kind 9: adds to the vertical impulse's motion record.
class CAgentCommandOffset final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    CAgentCommandOffset(CAgentWorld* world, CAgentChar* agent, const float offset[3], uint32_t flags);
    void Apply() override;
    AgentCharPoint m_motion;
    float m_offset[3];
    uint32_t m_stampTick;
};

class CAgentCommandTargetedJump final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    CAgentCommandTargetedJump(CAgentWorld* world, CAgentChar* agent, const float target[3],
                              const AgentCharJumpOptions* options, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    AgentCharPoint m_motion;
    float m_target[3];
    bool m_hasOptions;
    AgentCharJumpOptions m_options;
    uint32_t m_stampTick;
};

// Kind 15: holds one reference to its path (none: the server named only an
// end point, or nothing).
class CAgentCommandFollowPath final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8301200;
    CAgentCommandFollowPath(CAgentWorld* world, CAgentChar* agent, AgentPath* path, float speed, uint32_t durationMs,
                            uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    AgentPath* m_path;
    AgentCharPoint m_motion;
    AgentCharPoint m_end;
    float m_speed;
    uint32_t m_durationMs;
    uint32_t m_stampTick;

protected:
    ~CAgentCommandFollowPath() override;
};

// Kind 20: the next point of the active segmented move.
class CAgentCommandSegmentPoint final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x110000;
    CAgentCommandSegmentPoint(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& point, uint32_t flags);
    void Apply() override;
    AgentCharPoint m_point;
};

class CAgentCommandMoveToPoint final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8301000;
    CAgentCommandMoveToPoint(CAgentWorld* world, CAgentChar* agent, const AgentCharPoint& target, float speed,
                             uint32_t durationMs, float extraValue, bool option, uint32_t flags,
                             const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    AgentCharPoint m_motion;
    AgentCharPoint m_target;
    AgentCharPoint m_second;
    float m_speed;
    uint32_t m_durationMs;
    float m_extra;  // set only by the local constructor
    uint32_t m_stampTick;
};

// The client's own state report (client message 16): written straight from
// a command that is never scheduled.
class CAgentCommandStateReport final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x32000;
    CAgentCommandStateReport(CAgentWorld* world, CAgentChar* agent, const AgentCharReportState& state);
    void Apply() override {}
    bool Serialize(IAgentMsgSender* sender) const override;
    AgentCharReportState m_state;
    uint32_t m_reportTick;
};
