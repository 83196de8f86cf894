/*
 * Files agent views in an array indexed by agent id, so a lookup is one range check and one read,
 * and a search goes through the ids upwards. A free slot holds null. Add, Remove and FindNext ask
 * the view for its id each time, so the id must not change while the view is filed. Views still
 * filed when the manager goes are deleted by it.
 */
#include "Vara/AgentView/AvAgent.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgTypes.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

uint32_t IAvAgent::GetAgentId() const {
    const IAgent* agent = GetAgent();
    return agent ? agent->GetAgentId() : 0;
}

void IAvAgent::CollectModels(TArray<IAvModel*>* out) const {
    if (IAvModel* model = GetModel())
        out->Add(model);
}

bool CAvManager::Add(IAvAgent* view) {
    const uint32_t agentId = view->GetAgentId();
    // Item views take their ids from item records: the array grows no
    // further than an agent id can reach.
    DATA_CHECK(agentId < AGENT_ID_COUNT, false, "agent view: agent id %u past %u", agentId, AGENT_ID_COUNT);
    if (agentId >= m_agents.Count()) {
        const unsigned old = m_agents.Count();
        // Filing id 9 in an array of 4 makes it 10 long, with slots 4 to 9 set to null before use.
        m_agents.SetCount(agentId + 1);
        for (unsigned i = old; i <= agentId; ++i)
            m_agents[i] = nullptr;
    }
    DATA_CHECK(!m_agents[agentId], false, "agent view: agent %u has a view already", agentId);
    m_agents[agentId] = view;
    return true;
}

void CAvManager::Remove(IAvAgent* view) {
    const uint32_t index = view->GetAgentId();
    // A view that was never filed (refused by Add) leaves the others alone.
    if (index < m_agents.Count() && m_agents[index] == view)
        m_agents[index] = nullptr;
}

IAvAgent* CAvManager::Get(const IAgent* agent) const {
    if (!agent)
        return nullptr;
    return GetById(agent->GetAgentId());
}

IAvAgent* CAvManager::FindNext(uint32_t type, const IAvAgent* previous) const {
    unsigned index = 0;
    if (previous) {
        index = previous->GetAgentId() + 1;
        // A previous view with the last id gives an index equal to the count, which simply ends
        // the search.
        ASSERT(index <= m_agents.Count());
    }
    for (; index < m_agents.Count(); ++index) {
        IAvAgent* view = m_agents[index];
        if (view && (type == AV_AGENT_TYPES_ANY || view->GetKind() == type))
            return view;
    }
    return nullptr;
}

void CAvManager::Advance(float dt) {
    float camera[3];
    AvGetCameraPoint(camera);
    for (unsigned i = 0; i < m_agents.Count(); ++i)
        if (IAvAgent* view = m_agents[i])
            view->Advance(dt, camera);
}

void CAvManager::DestroyAll() {
    for (unsigned i = 0; i < m_agents.Count(); ++i) {
        IAvAgent* view = m_agents[i];
        // The slot is emptied first, so a lookup made while the view is being destroyed no longer
        // finds it.
        m_agents[i] = nullptr;
        MemDelete(view);
    }
    m_agents.Clear();
}

}  // namespace AgentView
