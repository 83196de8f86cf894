#pragma once
// The public face of every agent kind: what the rest of the program asks of
// an agent and the commands it issues on it. Each kind derives from it and
// from its engine part (CAgent), whose common answers it passes on.

#include <cstdint>

#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgPath.h"

class CAgentDynamic;
class CAgentKeyframed;

class IAgent {
public:
    IAgent(const IAgent&) = delete;
    IAgent& operator=(const IAgent&) = delete;

    virtual uint32_t GetCategory() const = 0;
    virtual CAgentDynamic* AsDynamic() { return nullptr; }
    virtual CAgentKeyframed* AsKeyframed() { return nullptr; }

    virtual void IssueDestroy(uint32_t flags) { m_core->IssueDestroy(flags); }
    virtual void IssueStop(uint32_t flags) { m_core->IssueStop(flags); }
    virtual void IssueAction(uint32_t flags, uint32_t durationMs, const AgentBehavior* behavior) {
        m_core->IssueAction(flags, durationMs, behavior);
    }
    virtual void IssueBehavior(uint32_t flags, const AgentBehavior* behavior) { m_core->IssueBehavior(flags, behavior); }
    virtual void IssueEvent(uint32_t flags, const AgentBehavior* behavior) { m_core->IssueEvent(flags, behavior); }
    void IssueEventImmediate(uint32_t flags, const AgentBehavior* behavior) {
        IssueEvent(flags | AGENT_COMMAND_FLAG_IMMEDIATE, behavior);
    }
    void IssueEventMarked(uint32_t flags, const AgentBehavior* behavior, bool immediate) {
        IssueEvent(flags | AGENT_COMMAND_FLAG_MARK | (immediate ? AGENT_COMMAND_FLAG_IMMEDIATE : 0u), behavior);
    }

    void SetDebug(bool on) { m_core->SetDebug(on); }
    bool IsDebug() const { return m_core->IsDebug(); }
    uint32_t GetAgentId() const { return m_core->GetAgentId(); }
    const AgentBehavior* GetActiveBehavior() const { return m_core->GetActiveBehavior(); }
    uint32_t GetOwnerValue() const { return m_core->GetOwnerValue(); }
    IAgentNotify* GetNotify() const { return m_core->GetNotify(); }
    float GetRadius() const { return m_core->GetRadius(); }
    uint32_t GetType() const { return m_core->GetType(); }
    bool IsDestroying() const { return m_core->IsDestroying(); }
    bool IsInWorld() const { return m_core->IsInWorld(); }
    bool IsVisibleInWorld() const { return m_core->IsVisibleInWorld(); }
    bool IsLocalOnly() const { return m_core->IsLocalOnly(); }
    CAgent* GetCore() const { return m_core; }

    virtual float GetHeight() const = 0;
    virtual void GetVelocity(float out[3]) const = 0;
    virtual void GetLocalFacing(float out[3]) const = 0;
    virtual float GetLocalYaw() const = 0;
    virtual void GetFacing(float out[3]) const = 0;
    virtual float GetYaw() const = 0;
    // 0 ground, 1 air, 2 water.
    virtual uint32_t GetMedium() const = 0;
    // The collider's position, and the kind's centre (the keyframed agent's
    // lies half its height above its base; larger z is lower).
    virtual void GetPosition(float out[3]) const = 0;
    virtual void GetCentre(float out[3]) const { GetPosition(out); }
    // The position with its section word (section 0 unless the kind knows one).
    virtual void GetSectionPoint(SectionPoint* out) const {
        float at[3];
        GetPosition(at);
        *out = {at[0], at[1], at[2], 0};
    }
    // A character support's current speed (0 for other kinds).
    virtual float GetCurrentSpeed() const { return 0.0f; }

protected:
    explicit IAgent(CAgent* core) : m_core(core) {}
    ~IAgent() = default;

private:
    CAgent* m_core;
};

// The two faces of an agent kind: its public face first, then its engine
// part, whose common answers both faces give.
class CAgentKind : public IAgent, public CAgent {
public:
    // Both faces answer these alike; the engine part's answer is the one.
    using CAgent::GetActiveBehavior;
    using CAgent::GetAgentId;
    using CAgent::GetNotify;
    using CAgent::GetOwnerValue;
    using CAgent::GetRadius;
    using CAgent::GetType;
    using CAgent::IsDebug;
    using CAgent::IsDestroying;
    using CAgent::IsInWorld;
    using CAgent::IsLocalOnly;
    using CAgent::IsVisibleInWorld;
    using CAgent::SetDebug;
    using IAgent::IssueAction;
    using IAgent::IssueBehavior;
    using IAgent::IssueEvent;
    using IAgent::IssueStop;
    using IAgent::IssueDestroy;

protected:
    CAgentKind(CAgentWorld* world, uint32_t agentId, uint32_t agentType, uint32_t category, uint32_t ownerValue,
               uint8_t agentFlags, float radius);
    ~CAgentKind() override = default;
};

// The public face of the agent under the id on the calling thread (null
// when none or it has no public face).
IAgent* AgentGetOuter(uint32_t agentId);
