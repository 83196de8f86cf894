#pragma once
// A bare agent view for tests that hand a view to the view manager: it
// stands nowhere, has no model and answers its id and kind; a test derives
// from it for the operations it watches.

#include <cstdint>

#include "Vara/AgentView/AvAgent.h"

class CAvAgentFake : public AgentView::IAvAgent {
public:
    CAvAgentFake(uint32_t agentId, uint32_t kind) : m_agentId(agentId), m_kind(kind) {}
    IAgent* GetAgent() const override { return nullptr; }
    uint32_t GetAgentId() const override { return m_agentId; }
    const char16_t* GetName() const override { return u""; }
    void GetFacing(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    float GetYaw() const override { return 0; }
    void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
    void GetPosition(SectionPoint* out) const override { *out = SectionPoint{}; }
    void Advance(float, const float[3]) override {}
    void GetTransform(Matrix43*, float) const override {}
    uint32_t GetKind() const override { return m_kind; }
    AgentView::IAvModel* GetModel() const override { return nullptr; }

private:
    uint32_t m_agentId;
    uint32_t m_kind;
};
