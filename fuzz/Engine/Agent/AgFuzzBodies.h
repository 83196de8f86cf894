/*
 * Answers an agent world's collider calls from a few stored fields, with no simulation behind
 * them. CFuzzKindsWorld ties the parts together: its constructor starts the world, installs
 * CFuzzMaker and registers one CFuzzKindFactory for both agent types, so bodies come from the
 * maker and listeners from the factory. A body ends through Release, which deletes it and then
 * tells the owning agent. The maker and factory are members of the world object, so they have to
 * stay alive until its destructor has stopped the world.
 */
#pragma once
// Bodies for keyframed and dynamic agents in the fuzz targets: they keep a
// pose and a state and release at once, and the maker can refuse to make
// one, as a real scene does.

#include <cstdint>

#include "Core/Common/Prop.h"
#include "Engine/Agent/AgKinds.h"

class CFuzzKeyframedBody final : public IAgentKeyframedCollider {
public:
    // The body is gone after the first statement, so the call that follows may use only the
    // parameter, never a member. Bodies must come from plain new, as they do in CFuzzMaker.
    void Release(CAgent* owner) override {
        delete this;
        owner->FinishDestroy();
    }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { out[0] = at.x, out[1] = at.y, out[2] = at.z; }
    void SetPose(const SectionPoint& position, const Quaternion& r) override { at = position, rotation = r; }
    // The pose jumps straight to its target and the last argument is ignored, so the current and
    // target orientation are one field.
    void MoveTo(const SectionPoint& position, const Quaternion& r, uint32_t) override { at = position, rotation = r; }
    void SetRotation(const Quaternion& r) override { rotation = r; }
    // The remainder keeps the half size between 0 and 63: 70 gives 6, and 64 gives 0, a box with
    // no extent.
    void SetShape(uint32_t first, uint32_t) override { half = float(first % 64); }
    void SetMotionState(const SectionPoint& position, const uint32_t[4]) override { at = position; }
    // The box is centred on the origin, not on the stored position; the starting half size gives
    // -3 to 3 on each axis.
    void GetBounds(float lo[3], float hi[3]) const override {
        for (int i = 0; i < 3; ++i)
            lo[i] = -half, hi[i] = half;
    }
    float GetBaseHeight() const override { return 0.0f; }
    Quaternion GetOrientation() const override { return rotation; }
    Quaternion GetTargetOrientation() const override { return rotation; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0.0f; }
    SectionPoint at = {};
    Quaternion rotation = {0, 0, 0, 1};
    float half = 3.0f;
};

class CFuzzDynamicBody final : public IAgentDynamicCollider {
public:
    void Release(CAgent* owner) override {
        delete this;
        owner->FinishDestroy();
    }
    void SetQueryBox(const float[3], uint32_t) override {}
    void RemoveQueryBox() override {}
    void GetPosition(float out[3]) const override { out[0] = at.x, out[1] = at.y, out[2] = at.z; }
    void SetState(const AgentDynamicState& state) override { at = state.position; }
    void GetState(AgentDynamicState* out) const override {
        *out = {};
        out->position = at;
    }
    // The launch vector is kept unscaled and serves as both velocity and heading; the position
    // does not change.
    void Launch(uint32_t, const SectionPoint& vector, float) override { heading = vector; }
    void MoveTo(const SectionPoint& position) override { at = position; }
    void GetVelocity(float out[3]) const override { out[0] = heading.x, out[1] = heading.y, out[2] = heading.z; }
    void GetHeading(float out[3]) const override { GetVelocity(out); }
    void GetSectionPoint(SectionPoint* out) const override { *out = at; }
    SectionPoint at = {};
    SectionPoint heading = {};
};

class CFuzzMaker final : public IAgentColliderMaker {
public:
    IAgentKeyframedCollider* CreateKeyframedFromModel(CAgent*, uint32_t kind, const char*, const uint32_t[4],
                                                      const uint32_t[2], float, const uint32_t[2]) override {
        // Odd kinds get a body and even kinds are refused, so one bit of the input reaches both
        // outcomes.
        return kind & 1 ? new CFuzzKeyframedBody : nullptr;
    }
    IAgentKeyframedCollider* CreateKeyframedFromShape(CAgent*, uint32_t, const uint32_t*, const uint32_t[2],
                                                      const uint32_t[2]) override {
        return new CFuzzKeyframedBody;
    }
    IAgentKeyframedCollider* CreateKeyframedSimple(CAgent*, uint32_t kind, const uint32_t[4], const uint32_t[2], float,
                                                   float, const uint32_t[2]) override {
        return kind == 15 ? nullptr : new CFuzzKeyframedBody;
    }
    IAgentDynamicCollider* CreateDynamic(CAgent*, const SectionPoint& position, float, float) override {
        if (position.section == 0xDEAD)
            return nullptr;
        auto* body = new CFuzzDynamicBody;
        // Set here so that GetState reports the starting position even before the first SetState.
        body->at = position;
        return body;
    }
};

// Listeners of both kinds, for factories of types 10 (keyframed) and 11
// (dynamic).
class CFuzzKindNotify final : public IAgentKeyframedNotify, public IAgentDynamicNotify {};

class CFuzzKindFactory final : public IAgentFactory {
public:
    // The listener object has two notify bases, so the cast must pick the one that matches the
    // agent's category before the pointer is narrowed to IAgentNotify.
    IAgentNotify* Create(CAgent* agent, const void*) override {
        if (agent->GetCategory() == AGENT_CATEGORY_DYNAMIC)
            return static_cast<IAgentDynamicNotify*>(&m_notify);
        return static_cast<IAgentKeyframedNotify*>(&m_notify);
    }

private:
    CFuzzKindNotify m_notify;
};

// A client world for one input, making keyframed (type 10) and dynamic
// (type 11) agents on the fuzz bodies; stopped and freed at the end.
class CFuzzKindsWorld {
public:
    CFuzzKindsWorld() {
        PropContextSet(m_prop);
        world = AgentWorldGet();
        world->Start(AgentContextGet(), nullptr);
        AgentSetColliderMaker(&m_maker);
        AgentRegisterFactory(10, &m_kinds);
        AgentRegisterFactory(11, &m_kinds);
    }
    ~CFuzzKindsWorld() {
        // Runs while the maker, the factory and the property context still exist, since members
        // are destroyed only after this body. The context is unset before it is destroyed, so the
        // current one never dangles.
        world->Stop();
        AgentSetColliderMaker(nullptr);
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    CFuzzKindsWorld(const CFuzzKindsWorld&) = delete;
    CFuzzKindsWorld& operator=(const CFuzzKindsWorld&) = delete;
    CAgentWorld* world = nullptr;

private:
    PropContext* m_prop = PropContextCreate(PROP_CONTEXT_CLIENT);
    CFuzzMaker m_maker;
    CFuzzKindFactory m_kinds;
};
