#pragma once
// A character controller without a collision scene: it keeps the position,
// facing, velocity and movement state that its owner sets and moves the
// position along the velocity when stepped. The agents tool's script drives
// it; the agent-view tests place characters with it.

#include <cstring>
#include <vector>

#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgWorld.h"

class CAgentsController final : public IAgentCharController {
public:
    void Release(CAgent* owner) override { owner->FinishDestroy(); }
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
    void GetReportState(AgentCharReportState* out) const override { *out = {}; }
    void Stop() override { velocity[0] = velocity[1] = velocity[2] = 0.0f; }
    void SetTick(uint32_t) override {}
    bool IsMoving() const override { return velocity[0] != 0.0f || velocity[1] != 0.0f || velocity[2] != 0.0f; }
    bool IsUnsupported() const override { return false; }
    bool IsStanding() const override { return !IsMoving(); }
    uint32_t GetState() const override { return state; }
    void GetVelocity(float out[3]) const override { std::memcpy(out, velocity, sizeof velocity); }
    void SetSpeed(float) override {}
    void Teleport(const AgentCharPoint& p) override { std::memcpy(position, p.position, sizeof position); }
    bool CanJump() const override { return false; }
    void Jump() override {}
    void SetInVolume(bool) override {}
    void SetFlag13(bool) override {}
    void SetImpulse(float, const float*) override {}

    // Moves along the velocity for dt seconds.
    void Step(float dt) {
        for (int i = 0; i < 3; ++i)
            position[i] += velocity[i] * dt;
    }

    float position[3] = {0, 0, 0};
    float facing[3] = {1, 0, 0};
    float velocity[3] = {0, 0, 0};
    uint32_t state = 0;
};

// An agent scene without a collision scene behind it: the world is stepped
// by hand.
class CAgentsNullScene final : public IAgentScene {
public:
    void AddAdvanceListener(CAgentWorld*) override {}
    void RemoveAdvanceListener(CAgentWorld*) override {}
    void BeginBatch() override {}
    void EndBatch() override {}
    void OnSectionChanged(uint32_t, uint32_t, uint32_t) override {}
};

// Makes one controller per character, placed at the character's start.
class CAgentsControllerMaker final : public IAgentCharControllerMaker {
public:
    ~CAgentsControllerMaker() {
        for (CAgentsController* controller : m_made)
            delete controller;
    }
    IAgentCharController* Create(CAgentChar*, const AgentCharControllerSetup& setup) override {
        auto* controller = new CAgentsController;
        std::memcpy(controller->position, setup.position.position, sizeof controller->position);
        std::memcpy(controller->facing, setup.facing, sizeof controller->facing);
        m_made.push_back(controller);
        return controller;
    }
    CAgentsController* Last() const { return m_made.empty() ? nullptr : m_made.back(); }

private:
    std::vector<CAgentsController*> m_made;
};
