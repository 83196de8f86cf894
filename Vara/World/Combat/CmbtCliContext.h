#pragma once
// The combat context: finds the combatant of an agent (a character's, or
// a combat gadget's) and makes the buff managers that combatants own. It
// keeps no data of its own; one per client context thread, in property
// slot 22 (CombatClientContext). Its start-up also installs, for the
// characters of every thread, the registration that gives each new
// combatant its buff manager as combat handle.
//
// Gadgets are the gadget context's: until it installs its lookup, gadget
// agents have no combatant.

#include <cstdint>

#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/World/Frame/WldContext.h"

class CAgent;

namespace CombatClient {

class CBuffManager;

// The gadget's combatant of a gadget agent's id; null without one. When
// askFirst is set the gadget is first asked whether it has a combatant.
using GadgetCombatantLookup = ICombatant* (*)(uint32_t agentId, bool askFirst);
void CombatClientSetGadgetLookup(GadgetCombatantLookup lookup);

class CContext {
public:
    CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // A character agent's character's combatant, or a gadget agent's
    // gadget's when the gadget has one; null otherwise. Another agent type
    // is logged (it comes from the server's agent table) and has none.
    ICombatant* GetCombatant(const CAgent* agent) const;
    ICombatant* FindCombatant(const CAgent* agent) const { return GetCombatant(agent); }
    // The same by agent id; a gadget's answer is taken without asking first.
    ICombatant* GetCombatantByAgentId(uint32_t agentId) const;
    // A new buff manager, registered with its combatant (required).
    CBuffManager* CreateBuffManager(ICombatant* combatant);
    // The per-frame step: nothing to do.
    void Advance() {}
};

// The buff manager that is the combatant's handle, or null.
CBuffManager* CombatGetBuffManager(const ICombatant* combatant);

}  // namespace CombatClient

constexpr unsigned PROP_SLOT_COMBAT_CLIENT = 22;
using CCombatContextSlot = TWorldContextSlot<CombatClient::CContext, PROP_SLOT_COMBAT_CLIENT>;

inline CombatClient::CContext* CombatClientContext() { return CCombatContextSlot::Get(); }
// Registers the context's property slot, installs the combatant
// registration for the characters and, unless a combat world is installed,
// the one over the current map's collision scene.
void CmbtCliContextStartup();
