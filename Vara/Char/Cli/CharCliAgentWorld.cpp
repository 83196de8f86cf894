// The in-process agent world: agents in id order, factories by agent type.

#include "Vara/Char/Cli/CharCliAgentWorld.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

// Keeps agents in an array sorted by id and owns their memory: Create allocates, Remove frees, and
// destroying the world removes the rest. The factory registered for an agent's type may supply a
// client object, which then receives the agent's events, state changes and removal notice. Clients
// are borrowed, never deleted here, and can leave early through DetachClient.
CAgentWorld::~CAgentWorld() { RemoveAll(); }

void CAgentWorld::RegisterFactory(uint32_t agentType, AgentFactory factory, void* owner) {
    ASSERT(agentType < AGENT_TYPES);
    // Registering the same factory again is harmless; a second one is not.
    ASSERTMSG(!m_factories[agentType].make || m_factories[agentType].make == factory, "!m_factories[agentType].make");
    m_factories[agentType] = {factory, owner};
}

void CAgentWorld::UnregisterFactory(uint32_t agentType, void* owner) {
    ASSERT(agentType < AGENT_TYPES);
    // Only the owner now registered can clear the slot, so a former owner's late call does no harm
    // to its successor.
    if (m_factories[agentType].owner == owner)
        m_factories[agentType] = {};
}

CAgent* CAgentWorld::Create(uint32_t id, uint32_t category, uint32_t characterKey, uint32_t agentType) {
    unsigned at = 0;
    if (category >= AGENT_CATEGORIES || agentType >= AGENT_TYPES || m_agents.Find(id, &at))
        return nullptr;
    CAgent* agent = MemNew<CAgent>(MemCategoryGetAgent(), id, category, characterKey, agentType);
    // The agent is listed before its factory runs, so the factory can already find it by id,
    // though its client is still null.
    m_agents.InsertAt(at, id).value = agent;
    const Factory& factory = m_factories[agentType];
    if (factory.make)
        agent->m_client = factory.make(factory.owner, agent);
    return agent;
}

bool CAgentWorld::Remove(uint32_t id) {
    unsigned at = 0;
    TSortedArray<CAgent*>::Entry* entry = m_agents.Find(id, &at);
    if (!entry)
        return false;
    CAgent* agent = entry->value;
    if (IAgentClient* client = agent->m_client) {
        // Cleared before the notice, so events posted from within OnAgentRemoved no longer reach
        // the departing client.
        agent->m_client = nullptr;
        client->OnAgentRemoved(agent);
    }
    // The client may have removed agents in turn: find the entry again.
    if (m_agents.Find(id, &at))
        m_agents.RemoveAt(at);
    MemDelete(agent);
    return true;
}

void CAgentWorld::RemoveAll() {
    // Takes the first entry afresh each turn, because a client's notice may remove other agents
    // too.
    while (m_agents.Count())
        Remove(m_agents[0].key);
}

bool CAgentWorld::PostEvent(uint32_t id, uint32_t event, const void* data, uint32_t bytes) {
    CAgent* agent = Find(id);
    if (!agent || !agent->m_client)
        return false;
    agent->m_client->OnAgentEvent(agent, event, data, bytes);
    return true;
}

bool CAgentWorld::SetAgentState(uint32_t id, uint32_t state) {
    CAgent* agent = Find(id);
    if (!agent)
        return false;
    agent->SetState(state);
    if (agent->m_client)
        agent->m_client->OnAgentStateChanged(agent, state);
    return true;
}

void CAgentWorld::DetachClient(uint32_t id, const IAgentClient* client) {
    CAgent* agent = Find(id);
    if (agent && agent->m_client == client)
        agent->m_client = nullptr;
}

CAgent* CAgentWorld::Find(uint32_t id) const {
    TSortedArray<CAgent*>::Entry* entry = const_cast<TSortedArray<CAgent*>&>(m_agents).Find(id);
    return entry ? entry->value : nullptr;
}

CAgentWorld& AgentWorld() {
    // Destroyed at thread exit, which removes the remaining agents; clients still attached must
    // exist until then.
    thread_local CAgentWorld t_world;
    return t_world;
}

namespace {
AgentContentResolver s_contentResolver = nullptr;
}

void AgentWorldSetContentResolver(AgentContentResolver resolver) { s_contentResolver = resolver; }

const void* AgentWorldResolveContent(uint32_t reference) {
    return reference && s_contentResolver ? s_contentResolver(reference) : nullptr;
}
