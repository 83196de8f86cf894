#pragma once
// The thread's agent world for the character tests: a property context with
// an agent context whose world runs without a collision scene and is
// stepped by hand, character agents behind a controller that only holds a
// position and a state, and the events the server would send them.

#include <cstring>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgCommand.h"
#include "Engine/Agent/AgKinds.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/CharCommon.h"

namespace chartest {

// A controller that stands where it is put.
class CPlacedController final : public IAgentCharController {
public:
    void Release(CAgent* owner) override {
        owner->FinishDestroy();
        delete this;
    }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { std::memcpy(out, position, sizeof position); }
    void SetUpDone() override {}
    void SetFacing(const float f[3]) override { std::memcpy(facing, f, sizeof facing); }
    void GetFacing(float out[3]) const override { std::memcpy(out, facing, sizeof facing); }
    void Place(const AgentCharPoint& p, uint32_t) override { std::memcpy(position, p.position, sizeof position); }
    void Synchronize() override {}
    float MoveDirection(const float[3], float distance, uint32_t) override { return distance; }
    void MoveToPoint(const AgentCharPoint&, uint32_t) override {}
    void FollowPath(const SectionPoint*, uint32_t) override {}
    void JumpTo(const float[3], const AgentCharJumpOptions*) override {}
    void GetReportState(AgentCharReportState* out) const override {
        *out = {};
        std::memcpy(out->position, position, sizeof position);
    }
    void Stop() override {}
    void SetTick(uint32_t) override {}
    bool IsMoving() const override { return false; }
    bool IsUnsupported() const override { return false; }
    bool IsStanding() const override { return true; }
    uint32_t GetState() const override { return 0; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    void SetSpeed(float) override {}
    void Teleport(const AgentCharPoint& p) override { std::memcpy(position, p.position, sizeof position); }
    bool CanJump() const override { return false; }
    void Jump() override {}
    void SetInVolume(bool) override {}
    void SetFlag13(bool) override {}
    void SetImpulse(float, const float*) override {}

    float position[3] = {0, 0, 0};
    float facing[3] = {1, 0, 0};
};

class CPlacedControllerMaker final : public IAgentCharControllerMaker {
public:
    IAgentCharController* Create(CAgentChar*, const AgentCharControllerSetup&) override {
        return new CPlacedController;
    }
};

// A keyframed body that stays where it is put.
class CStillBody final : public IAgentKeyframedCollider {
public:
    void Release(CAgent* owner) override {
        owner->FinishDestroy();
        delete this;
    }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    void SetPose(const SectionPoint&, const Quaternion&) override {}
    void MoveTo(const SectionPoint&, const Quaternion&, uint32_t) override {}
    void SetRotation(const Quaternion&) override {}
    void SetShape(uint32_t, uint32_t) override {}
    void SetMotionState(const SectionPoint&, const uint32_t[4]) override {}
    void GetBounds(float boxMin[3], float boxMax[3]) const override {
        for (int i = 0; i < 3; ++i) {
            boxMin[i] = -1.0f;
            boxMax[i] = 1.0f;
        }
    }
    float GetBaseHeight() const override { return 0.0f; }
    Quaternion GetOrientation() const override { return Quaternion{}; }
    Quaternion GetTargetOrientation() const override { return Quaternion{}; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
};

class CStillBodyMaker final : public IAgentColliderMaker {
public:
    IAgentKeyframedCollider* CreateKeyframedFromModel(CAgent*, uint32_t, const char*, const uint32_t[4],
                                                      const uint32_t[2], float, const uint32_t[2]) override {
        return nullptr;
    }
    IAgentKeyframedCollider* CreateKeyframedFromShape(CAgent*, uint32_t, const uint32_t*, const uint32_t[2],
                                                      const uint32_t[2]) override {
        return nullptr;
    }
    IAgentKeyframedCollider* CreateKeyframedSimple(CAgent*, uint32_t, const uint32_t[4], const uint32_t[2], float,
                                                   float, const uint32_t[2]) override {
        return new CStillBody;
    }
    IAgentDynamicCollider* CreateDynamic(CAgent*, const SectionPoint&, float, float) override { return nullptr; }
};

// Agents of other types are built with no listener.
class CSilentFactory final : public IAgentFactory {
public:
    IAgentNotify* Create(CAgent*, const void*) override { return nullptr; }
};

inline CAgentWorld* World() { return AgentWorldGet(); }

// The agent context's creator, once per process (before property contexts
// are made).
inline void AgentsStartup() {
    static const bool started = [] {
        AgentStartup();
        return true;
    }();
    (void)started;
}

// The thread's characters get placed controllers.
inline void UsePlacedControllers() {
    static CPlacedControllerMaker maker;
    AgentCharSetControllerMaker(&maker);
}

// Starts the current property context's world when it does not run, and
// gives its characters placed controllers.
inline void AgentsStart() {
    UsePlacedControllers();
    if (AgentContext* context = AgentContextGet(); context && !context->world.IsActive())
        context->world.Start(context, nullptr);
}

// A property context of its own with a started world, for tests whose
// code starts agent timers without the character fixtures; the context
// current before comes back after.
class CWorldScope {
public:
    CWorldScope();
    ~CWorldScope();
    CWorldScope(const CWorldScope&) = delete;
    CWorldScope& operator=(const CWorldScope&) = delete;

private:
    PropContext* m_previous = nullptr;
    PropContext* m_prop = nullptr;
};

inline void AgentsStop() {
    if (AgentContext* context = AgentContextGet())
        context->world.Stop();
    AgentCharSetControllerMaker(nullptr);
}

inline CWorldScope::CWorldScope() : m_previous(PropContextGet()) {
    AgentsStartup();
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
    AgentsStart();
}

inline CWorldScope::~CWorldScope() {
    AgentsStop();
    PropContextSet(m_previous);
    PropContextDestroy(m_prop);
}

// A character agent of the type with the owner value the server gives it
// (the character model's key); null when the world refuses it.
inline CAgent* CreateChar(uint32_t agentId, uint32_t ownerValue, uint32_t agentType = AGENT_TYPE_CHAR) {
    if (!World() || World()->GetAgent(agentId))
        return nullptr;
    AgentCharCreate create;
    create.agentId = agentId;
    create.agentType = agentType;
    create.ownerValue = ownerValue;
    create.radius = 1.0f;
    create.height = 2.0f;
    CAgentChar* agent = CAgentChar::Create(World(), create);
    // In the world without a query box, as the server's entry puts it.
    const float noBox[3] = {0, 0, 0};
    if (agent)
        agent->EnterWorld(noBox, 0);
    return agent;
}

// A keyframed agent of the type (a gadget), with the owner value the
// server gives it.
inline CAgent* CreateKeyframed(uint32_t agentId, uint32_t agentType, uint32_t ownerValue = 0) {
    static CSilentFactory silent;
    if (!World() || World()->GetAgent(agentId))
        return nullptr;
    static CStillBodyMaker bodies;
    if (!AgentGetFactory(agentType))
        AgentRegisterFactory(agentType, &silent);
    if (!AgentGetColliderMaker())
        AgentSetColliderMaker(&bodies);
    CAgentKeyframed::Desc desc;
    desc.agentType = agentType;
    desc.ownerValue = ownerValue;
    desc.radius = 1.0f;
    return CAgentKeyframed::Create(World(), agentId, desc, nullptr);
}

// The agent goes as a server destroy would take it; false when there is none.
inline bool Remove(uint32_t agentId) {
    if (!World() || !World()->GetAgent(agentId))
        return false;
    World()->DestroyAgentById(agentId);
    return true;
}

inline void RemoveAll() {
    if (!World())
        return;
    for (unsigned id = 0; id < World()->GetTableSize(); ++id)
        Remove(id);
}

inline CAgent* Find(uint32_t agentId) { return World() ? World()->GetAgent(agentId) : nullptr; }

// An event command for the agent with the bytes, run as it falls due; false
// for an unknown agent or one nobody listens to.
inline bool PostEvent(uint32_t agentId, uint32_t flags, const void* data, uint32_t bytes) {
    CAgent* agent = Find(agentId);
    if (!agent || !agent->GetNotify() || bytes > AGENT_BEHAVIOR_MAX_BYTES)
        return false;
    AgentBehavior behavior;
    if (bytes)
        std::memcpy(behavior.SetSize(bytes), data, bytes);
    auto* command = AgentCommandNew<CAgentCommandEvent>(World(), agent, flags, &behavior);
    command->Bind(World(), agent);
    command->Fire();
    return true;
}

inline bool PostEvent(uint32_t agentId, uint32_t flags, const std::vector<uint8_t>& event) {
    return PostEvent(agentId, flags, event.data(), static_cast<uint32_t>(event.size()));
}

// The world's steps over ms: timers fire at the end of the step in which
// they fall due.
inline void Advance(uint32_t ms, uint32_t stepMs = AGENT_TICK_MS) { AgentWorldStepBy(ms, stepMs); }

// The character's listener hears of a new movement state, as the agent's
// step tells it when its controller's state changes.
inline void SetMovementState(CAgent* agent, uint32_t state, uint32_t oldState = 1) {
    CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (IAgentCharNotify* notify = character ? character->GetCharNotify() : nullptr)
        notify->OnMovementStateChanged(oldState, AgentCharMedium(oldState), state, AgentCharMedium(state));
}

// Deletes the agents whose destruction completed, as the next step would.
inline void Collect() {
    if (CAgentWorld* world = World()) {
        world->Advance(0, world->GetTick());
        world->PostAdvance(0, world->GetTick());
    }
}

// Puts the character's controller at the point.
inline void SetPosition(CAgent* agent, float x, float y, float z = 0.0f) {
    CAgentChar* character = agent ? agent->AsChar() : nullptr;
    if (!character || !character->GetController())
        return;
    AgentCharPoint point;
    point.position[0] = x;
    point.position[1] = y;
    point.position[2] = z;
    point.absent = false;
    character->GetController()->Teleport(point);
}

// A property context of its own with a running agent world, for tests of
// the shared character rules.
class CAgentWorldScope {
public:
    CAgentWorldScope() {
        AgentsStartup();
        m_prop = PropContextCreate(0);
        PropContextSet(m_prop);
        AgentsStart();
    }
    ~CAgentWorldScope() {
        AgentsStop();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    CAgentWorldScope(const CAgentWorldScope&) = delete;
    CAgentWorldScope& operator=(const CAgentWorldScope&) = delete;

private:
    PropContext* m_prop = nullptr;
};

}  // namespace chartest
