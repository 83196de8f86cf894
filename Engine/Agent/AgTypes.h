#pragma once
// The numbers every part of the agent engine shares: agent categories, the
// agent and world flag bits, the command flag bits and the command kinds.

#include <cstdint>

// Agent categories (one byte): what kind of object an agent is.
enum : uint32_t {
    AGENT_CATEGORY_CHAR = 0,
    AGENT_CATEGORY_DYNAMIC = 1,
    AGENT_CATEGORY_KEYFRAMED = 2,
    // 3 and 4 are counted but no agent of this program has them.
    AGENT_CATEGORIES = 5,
};

// Agent types select the game layer's factory; they stay below this.
constexpr uint32_t AGENT_TYPES = 1u << 8;

// Agent ids travel in 16 bits: every agent's id is below this, and tables
// indexed by agent id take no id from elsewhere at or past it.
constexpr uint32_t AGENT_ID_COUNT = 1u << 16;

// Agent flags (one byte in every agent).
enum : uint8_t {
    AGENT_FLAG_LOCAL_ONLY = 0x01,  // local commands are not written to the server
    AGENT_FLAG_DELETING = 0x02,
    AGENT_FLAG_DESTROYING = 0x04,
    AGENT_FLAG_ENTERED_WORLD = 0x08,
    AGENT_FLAG_REVEALED = 0x20,
    AGENT_FLAG_DEBUG = 0x80,
};

// World flags.
enum : uint32_t {
    AGENT_WORLD_FLAG_ACTIVE = 0x1,
    AGENT_WORLD_FLAG_ADVANCING = 0x2,
    AGENT_WORLD_FLAG_FLUSHING = 0x4,
    AGENT_WORLD_FLAG_NO_BLINDNESS = 0x8,
};

// The world steps in fixed steps of this many milliseconds.
constexpr uint32_t AGENT_TICK_MS = 40;

// Command flags. The low byte travels in every command message.
enum : uint32_t {
    AGENT_COMMAND_FLAG_FOLLOWS = 0x00000001,
    AGENT_COMMAND_FLAG_AWAITS = 0x00000002,
    AGENT_COMMAND_FLAG_NO_SEND = 0x00000004,
    AGENT_COMMAND_FLAG_SEQUENCE = 0x00000010,
    AGENT_COMMAND_FLAG_LAYER = 0x00000020,
    AGENT_COMMAND_FLAG_INTERRUPTER = 0x00000040,
    AGENT_COMMAND_FLAG_IMMEDIATE = 0x00000080,
    AGENT_COMMAND_FLAG_INTERRUPTED = 0x00000100,
    AGENT_COMMAND_FLAG_OPTION = 0x00000200,
    AGENT_COMMAND_FLAG_ACTIVE = 0x00000400,
    AGENT_COMMAND_FLAG_DISPLACE = 0x00000800,
    AGENT_COMMAND_FLAG_TRACK = 0x00001000,
    AGENT_COMMAND_FLAG_AUXILIARY = 0x00002000,
    AGENT_COMMAND_FLAG_BATCH = 0x00004000,
    AGENT_COMMAND_FLAG_NO_AGENT = 0x00008000,
    AGENT_COMMAND_FLAG_INSTANT = 0x00010000,
    AGENT_COMMAND_FLAG_SILENT = 0x00020000,
    AGENT_COMMAND_FLAG_INVALID = 0x00040000,
    AGENT_COMMAND_FLAG_LOCAL = 0x00080000,
    AGENT_COMMAND_FLAG_MOVE = 0x00100000,
    AGENT_COMMAND_FLAG_SEGMENTED = 0x00200000,
    AGENT_COMMAND_FLAG_SEND = 0x00400000,
    AGENT_COMMAND_FLAG_SUPERSEDES = 0x00800000,
    AGENT_COMMAND_FLAG_SUPERSEDED = 0x01000000,
    AGENT_COMMAND_FLAG_PROCESSING = 0x02000000,
    AGENT_COMMAND_FLAG_MARK = 0x08000000,
    AGENT_COMMAND_FLAGS_WIRE = 0x000000FF,
};

// Command kinds (the type byte).
enum : uint8_t {
    AGENT_COMMAND_STOP = 0,
    AGENT_COMMAND_SYNC_ACK = 1,
    AGENT_COMMAND_ACTION = 2,
    AGENT_COMMAND_ACTION_FACING = 3,
    AGENT_COMMAND_CREATE_CHAR = 4,
    AGENT_COMMAND_CREATE_DYNAMIC = 5,
    AGENT_COMMAND_CREATE_KEYFRAMED = 6,
    AGENT_COMMAND_DESTROY = 7,
    AGENT_COMMAND_BEHAVIOR = 8,
    AGENT_COMMAND_MOVE = 14,
    AGENT_COMMAND_SEGMENTED_MOVE = 16,
    AGENT_COMMAND_SEGMENT = 17,
    AGENT_COMMAND_KEYFRAMED_MOVE_TO = 25,
    AGENT_COMMAND_SET_ROTATION = 30,
    AGENT_COMMAND_KEYFRAMED_SHAPE = 31,
    AGENT_COMMAND_EVENT = 32,
    AGENT_COMMAND_ENTER_WORLD_MOVING = 39,
    AGENT_COMMAND_REVEAL = 41,
    AGENT_COMMAND_TYPES = 42,
};

