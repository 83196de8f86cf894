#pragma once
// The command kinds of keyframed and dynamic agents, and the commands that
// create them. The server writes all of these; this client only reads them
// (and runs kind 39 for its own local-only objects).

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgKinds.h"

// Kind 5: a dynamic agent under the id, after whatever still holds it.
class CAgentCommandCreateDynamic final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x18080;
    CAgentCommandCreateDynamic(CAgentWorld* world, uint32_t agentId, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    uint32_t m_agentId;
    uint32_t m_agentType = 0;
    uint32_t m_ownerValue = 0;
    uint8_t m_agentFlags = 0;
    float m_radius = 0;
    SectionPoint m_position = {};
};

// Kind 6: a keyframed agent; the command keeps its own copy of the name.
class CAgentCommandCreateKeyframed final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x18080;
    CAgentCommandCreateKeyframed(CAgentWorld* world, uint32_t agentId, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void SetModelFile(const char* name);
    uint32_t m_agentId;
    CAgentKeyframed::Desc m_desc;
    // Carried, not passed on.
    uint32_t m_value = 0;
    float m_four[4] = {0, 0, 0, 1};

protected:
    ~CAgentCommandCreateKeyframed() override;
};

// One waypoint of a keyframed move.
struct AgentWaypoint {
    SectionPoint position;
    Quaternion rotation;
};

// A tracked move from a start pose to an end pose over whole ticks, which
// later segments (kind 17) may move on.
class CAgentCommandPoseMove : public CAgentCommand {
public:
    CAgentCommandPoseMove(uint8_t type, uint32_t flags, CAgentWorld* world, CAgent* agent,
                          const AgentBehavior* behavior)
        : CAgentCommand(type, flags, world, agent, behavior) {}
    AgentWaypoint m_from = {};
    AgentWaypoint m_to = {};
    uint32_t m_ticks = 0;
    uint32_t m_targetTick = 0;
};

// Kind 16: from the first waypoint to the second over the ticks; later
// segments replace the second until one comes marked final.
class CAgentCommandSegmentedMove final : public CAgentCommandPoseMove {
public:
    static constexpr uint32_t FLAGS = 0x301000;
    CAgentCommandSegmentedMove(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    bool m_final = false;
};

// Kind 17: the next segment of the active segmented move.
class CAgentCommandSegment final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x110000;
    CAgentCommandSegment(CAgentWorld* world, CAgent* agent, uint32_t flags);
    void Apply() override;
    AgentWaypoint m_to = {};
    bool m_final = false;
    uint32_t m_ticks = 0;
};

// Kind 25: from a start pose to an end pose over the ticks.
class CAgentCommandKeyframedMoveTo final : public CAgentCommandPoseMove {
public:
    static constexpr uint32_t FLAGS = 0x301000;
    CAgentCommandKeyframedMoveTo(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior);
    void Apply() override;
    void OnComplete() override;
    // Made here (IssueMoveTo): there is no start pose to take.
    bool m_hasStart = true;
};

class CAgentCommandSetRotation final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x8010000;
    CAgentCommandSetRotation(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior,
                             const Quaternion& rotation);
    void Apply() override;
    Quaternion m_rotation;
};

class CAgentCommandKeyframedShape final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x12000;
    CAgentCommandKeyframedShape(CAgentWorld* world, CAgent* agent, uint32_t flags, const AgentBehavior* behavior,
                                uint32_t first, uint32_t second);
    void Apply() override;
    uint32_t m_values[2];
};

// Kind 39: the agent enters the world moving, with a full physics state
// (every server message) or by a launch mode (made here).
class CAgentCommandEnterWorldMoving final : public CAgentCommand {
public:
    static constexpr uint32_t FLAGS = 0x10000;
    CAgentCommandEnterWorldMoving(CAgentWorld* world, CAgent* agent, uint32_t flags);
    void Apply() override;
    AgentDynamicState m_state = {};
    uint32_t m_supportId = 0;
    bool m_fullState = true;
    uint32_t m_mode = 0;
    float m_value = 0;
};

// Relative ticks of a pose move made here: duration / 40, at least 1.
uint32_t AgentTicksFromMs(uint32_t durationMs);
