#pragma once
// The server's character messages: creation, facing and turns, teleports,
// speeds, flags, blindness and the entry into and exit from the world. Each
// is checked and turned into a scheduled command for a character; one that
// is short, names no character or carries values a character cannot take is
// logged and dropped.

#include <cstdint>

#include "Engine/Agent/AgMsgRead.h"

class CAgentMsgWriter;
struct AgentCharPoint;

// Server-to-client ids of the character messages.
enum : uint16_t {
    AGENT_MSG_SRV_STOP_MOTION = 25,
    AGENT_MSG_SRV_ACTION_FACING = 27,
    AGENT_MSG_SRV_CREATE_CHAR = 28,
    AGENT_MSG_SRV_BLIND = 34,
    AGENT_MSG_SRV_UNBLIND = 35,
    AGENT_MSG_SRV_HIDE = 36,
    AGENT_MSG_SRV_ENTER_WORLD = 37,
    AGENT_MSG_SRV_LEAVE_WORLD = 39,
    AGENT_MSG_SRV_REVEAL = 40,
    AGENT_MSG_SRV_OFFSET = 41,
    AGENT_MSG_SRV_SET_FOLLOWS = 42,
    AGENT_MSG_SRV_CLEAR_FOLLOWS = 43,
    AGENT_MSG_SRV_JUMP = 44,
    AGENT_MSG_SRV_TARGETED_JUMP = 45,
    AGENT_MSG_SRV_MOVE = 46,
    AGENT_MSG_SRV_FOLLOW_PATH = 47,
    AGENT_MSG_SRV_TURN_TO = 50,
    AGENT_MSG_SRV_TURN_OVER_TIME = 51,
    AGENT_MSG_SRV_SEGMENT_POINT = 52,
    AGENT_MSG_SRV_MOVE_TO_POINT_TIMED = 53,
    AGENT_MSG_SRV_TELEPORT = 54,
    AGENT_MSG_SRV_MOVE_TO_POINT = 55,
    AGENT_MSG_SRV_SET_SPEED = 59,
    AGENT_MSG_SRV_STATE_REQUEST = 64,
    AGENT_MSG_SRV_FACE = 65,
    AGENT_MSG_SRV_SET_CHAR_FLAGS = 72,
};

// Client-to-server id of the move.
constexpr uint16_t AGENT_MSG_CLI_MOVE = 9;

// Where the sender saw a character: the collider's position (its units:
// the game's x / 32, y / 32 and -z / 32, and a fourth value carried along),
// its section, a second quad and two bytes, or absent.
struct AgentMotionState {
    float position[4] = {0, 0, 0, 0};
    uint32_t section = 0;
    float second[4] = {0, 0, 0, 0};
    uint8_t bytes[2] = {0, 0};
    bool absent = true;
};

// The optional part of a message: a presence byte, then the state.
bool AgentMotionStateRead(CAgentMsgReader* reader, AgentMotionState* state);
void AgentMotionStateWrite(CAgentMsgWriter* writer, const AgentMotionState& state);
// The state's place in game units (absent with the state).
void AgentMotionStateToPoint(const AgentMotionState& state, AgentCharPoint* point);
void AgentMotionStateFromPoint(const AgentCharPoint& point, AgentMotionState* state);

// The handler of a character message (null: not one).
AgentMsgHandler AgentCharMsgHandler(uint32_t msgId);
