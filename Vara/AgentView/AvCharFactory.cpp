#include "Vara/AgentView/AvCharFactory.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvContext.h"

namespace AgentView {

void CAvAgentCharSource::OnCreated() {
    // Views exist only while the context is connected.
    CContext* context = AgentViewContextGet();
    if (context->IsConnected())
        context->OnCharacterAdded(this);
}

void CAvAgentCharSource::OnDetached() {
    CContext* context = AgentViewContextGet();
    if (context->IsConnected())
        context->OnCharacterRemoved(this);
    m_agent = nullptr;
    MemDelete(this);
}

bool CAvAgentCharSource::IsControlled() {
    const CAgentChar* agent = GetAgentChar();
    return agent && agent->IsClientControlled();
}

IAgentNotify* CAvCharFactory::Create(CAgent* agent, const void* createData) {
    const AvCharFacts facts = createData ? *static_cast<const AvCharFacts*>(createData) : AvCharFacts{};
    return MemNew<CAvAgentCharSource>(MemCategoryGetAgentView(), agent, facts);
}

void CAvCharFactory::Register() {
    // A program that runs the character client has its factory in place:
    // tools and tests that make their characters here take the type over.
    if (AgentGetFactory(0) == this)
        return;
    AgentUnregisterFactory(0);
    AgentRegisterFactory(0, this);
}

void CAvCharFactory::Unregister() {
    if (AgentGetFactory(0) == this)
        AgentUnregisterFactory(0);
}

CAvAgentCharSource* AvCharSourceOf(CAgent* agent) {
    IAgentNotify* notify = agent ? agent->GetNotify() : nullptr;
    IAgentCharNotify* charNotify = notify ? notify->AsCharNotify() : nullptr;
    return dynamic_cast<CAvAgentCharSource*>(charNotify);
}

}  // namespace AgentView
