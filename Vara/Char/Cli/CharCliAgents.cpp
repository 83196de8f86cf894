// The character factory of agent type 0 and the start and stop of the
// thread's agent world for the character model.

#include "Vara/Char/Cli/CharCliAgents.h"

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Agent/AgIAgent.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"

namespace {

// Character agents are made for the character context of the thread that
// builds them, so one factory serves whatever contexts come and go.
class CCharacterFactory final : public IAgentFactory {
public:
    IAgentNotify* Create(CAgent* agent, const void* createData) override {
        (void)createData;
        CharClient::CContext* context = CharClientContext();
        return context ? context->CharacterCreate(agent) : nullptr;
    }
};

CCharacterFactory s_factory;

}  // namespace

void CharCliRegisterCharacterFactory() {
    if (!AgentContextGet() || AgentGetFactory(AGENT_TYPE_CHAR) == &s_factory)
        return;
    AgentUnregisterFactory(AGENT_TYPE_CHAR);
    AgentRegisterFactory(AGENT_TYPE_CHAR, &s_factory);
}

void CharCliUnregisterCharacterFactory() {
    if (AgentGetFactory(AGENT_TYPE_CHAR) == &s_factory)
        AgentUnregisterFactory(AGENT_TYPE_CHAR);
}

void CharCliAgentsStart() {
    // On the current map's collision scene when there is one (which then
    // steps it); before any map, by itself until map entry attaches it.
    AgentContext* context = AgentContextGet();
    if (context && !context->world.IsActive())
        AgentWorldStart();
}

void CharCliAgentsStop() {
    if (AgentContext* context = AgentContextGet())
        context->world.Stop();
}

void CharAgentGetPosition(const CAgent* agent, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (const IAgent* outer = agent ? agent->GetOuter() : nullptr)
        outer->GetPosition(out);
}

uint32_t CharAgentGetMovementState(const CAgent* agent) {
    CAgentChar* character = agent ? const_cast<CAgent*>(agent)->AsChar() : nullptr;
    return character ? character->GetMovementState() : 0;
}
