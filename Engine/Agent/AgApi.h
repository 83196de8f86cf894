#pragma once
// The agent module's per-thread context, which holds the thread's agent
// world and the game layer's factories, and the behaviour records that game
// code builds on the stack, sizes, fills and hands to an agent.

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgWorld.h"

#include <cstdint>

constexpr unsigned PROP_SLOT_AGENT = 5;
constexpr uint32_t AGENT_BEHAVIOR_MAX_BYTES = 120;
// Up to this many data bytes live inside the record; more go to a block.
constexpr uint32_t AGENT_BEHAVIOR_INLINE_BYTES = 8;

enum : uint32_t { CONTEXT_TYPE_SERVER = 0, CONTEXT_TYPE_CLIENT = 1, CONTEXT_TYPE_UNSET = 2 };

class IAgentFactory;
class IAgentColliderMaker;

struct AgentContext {
    AgentContext() : factoryTable(64) {}
    uint32_t type = CONTEXT_TYPE_UNSET;
    uint32_t sequence = 0;               // numbers AgentBehavior records; bit 31 marks a client context
    TArray<IAgentFactory*> factoryTable;  // by agent type
    IAgentColliderMaker* colliderMaker = nullptr;  // the bodies of keyframed and dynamic agents
    CAgentWorld world;
};

// Constructs a zero-filled context in place: type 2, counter 0, an empty
// factory table with room for 20.
AgentContext* AgentContextConstruct(AgentContext* context);
// The calling thread's context (null when its property context has none).
AgentContext* AgentContextGet();

struct AgentBehavior {
    uint32_t sequence;
    uint32_t size;  // data bytes
    union {
        uint8_t bytes[AGENT_BEHAVIOR_INLINE_BYTES];
        uint8_t* block;  // size above AGENT_BEHAVIOR_INLINE_BYTES
    } data;
    uint32_t extra[2];

    // Numbered by the thread's agent context (which must exist).
    AgentBehavior();
    // Empty and unnumbered: a record a server message is about to fill.
    struct FromMessage {};
    explicit AgentBehavior(FromMessage) : sequence(0), size(0), data{}, extra{0, 0} {}
    // A copy with a block of its own.
    AgentBehavior(const AgentBehavior& source);
    AgentBehavior& operator=(const AgentBehavior&) = delete;
    ~AgentBehavior();

    // Gives the record room for bytes (at most AGENT_BEHAVIOR_MAX_BYTES),
    // zeroed; the first byte is the behaviour's id.
    uint8_t* SetSize(uint32_t bytes);
    uint8_t* Data() { return size > AGENT_BEHAVIOR_INLINE_BYTES ? data.block : data.bytes; }
    const uint8_t* Data() const { return size > AGENT_BEHAVIOR_INLINE_BYTES ? data.block : data.bytes; }
};

// Given to a command in place of a behaviour record: the command's record
// starts empty and unnumbered, for the message being read to fill.
extern const AgentBehavior* const AGENT_BEHAVIOR_FROM_MESSAGE;

// The "Agent" memory category, under "Vara".
int AgentMemCategory();

// Registers the context's creator and destroyer for its property slot.
void AgentStartup();
