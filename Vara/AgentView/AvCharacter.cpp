#include "Vara/AgentView/AvCharacter.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"

namespace AgentView {

CAvCharacter::CAvCharacter(IAvCharSource* character)
    : m_character(character), m_animator(AvCreateCharAnimator(this)), m_model(this), m_shadow(this) {
    m_profession = character->GetProfession();
    CContext* context = AgentViewContextGet();
    context->GetManager().Add(this);
    m_charFlags |= AVCHAR_FLAG_LOADING;
    context->CountCharLoadStarted();
    const IAgent* agent = GetAgent();
    m_heightFactor = 0.35f * (agent ? agent->GetHeight() : 0.0f);
    m_animator->Start();
    m_model.SetScale(character->GetScale());
    m_model.Rebuild(0);
    SetControlled(character->IsControlled());
    CheckLoading();
}

CAvCharacter::~CAvCharacter() {
    CContext* context = AgentViewContextGet();
    context->GetManager().Remove(this);
    if (m_charFlags & AVCHAR_FLAG_LOADING)
        context->CountCharLoadFinished();
    MemDelete(m_animator);
}

IAgent* CAvCharacter::GetAgent() const { return m_character->GetAgent(); }

const char16_t* CAvCharacter::GetName() const { return m_character->GetName(); }

void CAvCharacter::GetMotionPosition(SectionPoint* out) const { m_animator->GetModelPosition(out); }

void CAvCharacter::GetFacing(float out[3]) const { m_animator->GetFacing(out); }

float CAvCharacter::GetYaw() const {
    float facing[3];
    GetFacing(facing);
    return std::atan2(facing[1], facing[0]);
}

void CAvCharacter::GetVelocity(float out[3]) const { m_animator->GetVelocity(out); }

void CAvCharacter::GetAgentPosition(float out[3]) const {
    const IAgent* agent = GetAgent();
    if (agent)
        agent->GetPosition(out);
    else
        out[0] = out[1] = out[2] = 0.0f;
}

void CAvCharacter::GetAttachPosition(SectionPoint* out) const {
    // No named points without the model's bone queries: the top of the
    // character above its position (larger z is lower).
    float at[3];
    GetAgentPosition(at);
    const IAgent* agent = GetAgent();
    const float height = agent ? agent->GetHeight() : 0.0f;
    *out = {at[0], at[1], at[2] - height * GetCharacterScale(), 0};
}

void CAvCharacter::GetPosition(SectionPoint* out) const {
    if (HasModel()) {
        m_animator->GetModelPosition(out);
        return;
    }
    const IAgent* agent = GetAgent();
    if (agent) {
        agent->GetSectionPoint(out);
        return;
    }
    *out = {0, 0, 0, 0};
}

void CAvCharacter::GetTransform(Matrix43* out, float scale) const { m_animator->GetTransform(out, scale); }

IAvModel* CAvCharacter::GetModel() const {
    IAvModel* model = m_model.GetShownModel();
    if (model)
        model->AddRef();
    return model;
}

float CAvCharacter::GetCharacterScale() const {
    const float scale = m_character->GetScale();
    return scale > 0.0f ? scale : 1.0f;
}

const char16_t* CAvCharacter::GetLodName() const {
    switch (m_model.GetEffectiveState()) {
    case AVLOD_FULL:
        return u"High";
    case AVLOD_PROXY:
        return u"Low";
    case AVLOD_NONE:
        return u"Hidden";
    default:
        return u"Unknown";
    }
}

const char16_t* CAvCharacter::GetSpeciesModelFile() const { return m_character->GetSpeciesModelFile(); }

void CAvCharacter::SetControlled(bool on) {
    if (on) {
        ASSERT(!m_skillbar);
        m_skillbar = true;
    } else {
        m_skillbar = false;
    }
}

void CAvCharacter::OnStun(uint32_t type) {
    if (type == 2 || type == 3)
        m_charFlags |= AVCHAR_FLAG_STUNNED;
}

void CAvCharacter::OnStunEnd(uint32_t type) {
    if (type == 2 || type == 3)
        m_charFlags &= ~AVCHAR_FLAG_STUNNED;
}

void CAvCharacter::OnPresentationFlag(bool flag) {
    if (flag)
        m_charFlags &= ~AVCHAR_FLAG_PRESENTATION_OFF;
    else
        m_charFlags |= AVCHAR_FLAG_PRESENTATION_OFF;
}

void CAvCharacter::CheckLoading() {
    if (m_model.IsReady() || !m_model.HasModelToWaitFor()) {
        m_charFlags &= ~AVCHAR_FLAG_LOADING;
        AgentViewContextGet()->CountCharLoadFinished();
    }
}

void CAvCharacter::Reset() {
    m_animator->Restart();
    m_model.ApplyProxyTint();
}

void CAvCharacter::UpdateSelection() {
    if (!AvHooks()->IsOutlineEnabled() || !HasModel())
        return;
    AvSelectionSubject subject;
    subject.agentId = GetAgentId();
    subject.isCharacter = true;
    subject.highlightBits = GetViewFlags() & 0x1Fu;
    subject.colorClass = m_character->GetColorClass();
    const IAgent* agent = GetAgent();
    subject.radius = agent ? agent->GetRadius() : 0.0f;
    GetAgentPosition(subject.position);
    IAvModel* models[2] = {m_model.GetShownModel(), m_model.GetLoadingModel()};
    subject.models = models;
    subject.modelCount = models[1] ? 2 : 1;
    m_selection.Update(subject);
}

void CAvCharacter::Advance(float dt, const float cameraPoint[3]) {
    if (m_charFlags & AVCHAR_FLAG_LOADING) {
        CheckLoading();
        if (m_charFlags & AVCHAR_FLAG_LOADING)
            return;
    }
    if (m_charFlags & AVCHAR_FLAG_RESET) {
        Reset();
        m_charFlags &= ~AVCHAR_FLAG_RESET;
    }
    float distanceSq = 0.0f;
    const CAgentWorld* world = AgentWorldGet();
    if (world && world->GetControlledAgentId()) {
        if (const IAgent* controlled = AgentGetOuter(world->GetControlledAgentId())) {
            float a[3], b[3];
            controlled->GetPosition(a);
            GetAgentPosition(b);
            const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            distanceSq = dx * dx + dy * dy + dz * dz;
        }
    }
    if (!HasModel()) {
        m_model.Advance(dt, cameraPoint, distanceSq);
        return;
    }
    m_model.AdvanceSwap(dt);
    m_animator->UpdateMotion(dt, cameraPoint);
    m_animator->UpdateSlots(dt);
    m_animator->AdvanceMachine(dt);
    m_model.Advance(dt, cameraPoint, distanceSq);
    m_animator->AdvanceSlotsLate(dt);
    UpdateSelection();
    m_shadow.Update(dt);
}

CAvCharacter* AvCharacterFromAgent(const IAgent* agent) {
    IAvAgent* view = AgentViewGet(agent);
    return view ? view->AsCharacter() : nullptr;
}

}  // namespace AgentView
