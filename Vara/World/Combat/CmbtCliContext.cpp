// The combat context and the registration of characters' combatants.

#include "Vara/World/Combat/CmbtCliContext.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharCommon.h"
#include "Engine/Agent/AgAgent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CombatScene.h"

namespace CombatClient {

namespace {

// Finds the combatant behind an agent and supplies the buff managers that serve as combat handles.
// The agent's type picks the route: characters go through the calling thread's character context,
// gadgets through an installed function pointer. That pointer and the registry are shared by all
// contexts, and start-up has to hand over the registry before characters can get their handles
// from it.
GadgetCombatantLookup s_gadgetLookup = nullptr;

// Every character's combatant gets its buff manager as its handle; the
// manager lives as long as the character, whichever thread's context is
// current then.
class CCombatantRegistry final : public ICombatContext {
public:
    CombatHandle* RegisterCombatant(ICombatant* combatant) override {
        return combatant ? MemNew<CBuffManager>(WldMemCategory(), combatant) : nullptr;
    }
    // The cast back must come before the delete: CombatHandle has no virtual destructor, so
    // deleting through it would skip the manager's clean-up and its leaving the combatant.
    void ReleaseCombatant(CombatHandle* handle) override { MemDelete(static_cast<CBuffManager*>(handle)); }
    bool GetHandleState(const CombatHandle* handle, uint32_t key) const override {
        return handle && static_cast<const CBuffManager*>(handle)->IsStatusKeyOn(key);
    }
};

// Has no data members, so one object can serve the characters of every thread.
CCombatantRegistry s_registry;

// askGadget only matters on the gadget route. A missing context, character or lookup gives null
// without a log entry; only an unexpected agent type is logged.
ICombatant* CombatantOf(const CAgent* agent, bool askGadget) {
    if (!agent)
        return nullptr;
    switch (agent->GetType()) {
        case AGENT_TYPE_CHAR: {
            const CharClient::CContext* characters = CharClientContext();
            CharClient::CCharacter* character = characters ? characters->CharacterFromAgent(agent) : nullptr;
            return character ? character->GetCombatant() : nullptr;
        }
        case AGENT_TYPE_GADGET:
            return s_gadgetLookup ? s_gadgetLookup(agent->GetAgentId(), askGadget) : nullptr;
        default:
            break;
    }
    (void)DATA_CHECK_OK(false, "No valid case for switch variable 'agent->GetType()': agent %u type %u",
                        agent->GetAgentId(), agent->GetType());
    return nullptr;
}

}  // namespace

void CombatClientSetGadgetLookup(GadgetCombatantLookup lookup) { s_gadgetLookup = lookup; }

ICombatant* CContext::GetCombatant(const CAgent* agent) const { return CombatantOf(agent, true); }

ICombatant* CContext::GetCombatantByAgentId(uint32_t agentId) const {
    return CombatantOf(AgentGet(agentId), false);
}

// No record of the new manager is kept here, so releasing it falls to whoever receives it.
CBuffManager* CContext::CreateBuffManager(ICombatant* combatant) {
    ASSERTMSG(combatant, "combatant");
    return combatant ? MemNew<CBuffManager>(WldMemCategory(), combatant) : nullptr;
}

// The downcast is unchecked and relies on every combat handle being a CBuffManager.
CBuffManager* CombatGetBuffManager(const ICombatant* combatant) {
    CombatHandle* handle = combatant ? combatant->GetCombatHandle() : nullptr;
    return static_cast<CBuffManager*>(handle);
}

}  // namespace CombatClient

void CmbtCliContextStartup() {
    CCombatContextSlot::Register();
    CombatClient::CombatSetContext(&CombatClient::s_registry);
    // Line of sight and ground probes go through the current map's scene.
    static CombatClient::CCombatSceneWorld s_sceneWorld;
    // A world installed earlier stays in place. The fallback is static because its address is kept
    // after this function returns.
    if (!CombatClient::CombatGetWorld())
        CombatClient::CombatSetWorld(&s_sceneWorld);
}
