#pragma once
// The gadgets the gadget fuzz targets work on: an agent world stepped by
// hand with one gadget agent of every kind (agent ids 100 and up, in the
// order of the types below), the prop boss and the turret with health, and
// an attack target (agent 200) of the prop boss.

#include <cstring>
#include <vector>

#include "Engine/Agent/AgKinds.h"
#include "Vara/Char/Cli/CharCliAgentHooks.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliKinds.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace GdFuzz {

constexpr uint32_t TYPES[] = {0, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 19, 20};
constexpr uint32_t FIRST_AGENT = 100;
constexpr uint32_t TARGET_AGENT = 200;

inline CAgent* MakeAgent(uint32_t agentId, uint32_t agentType, uint32_t ownerValue, const std::vector<uint8_t>& bytes) {
    static chartest::CStillBodyMaker bodies;
    if (!AgentGetColliderMaker())
        AgentSetColliderMaker(&bodies);
    AgentBehavior create{AgentBehavior::FromMessage{}};
    std::memcpy(create.SetSize(static_cast<uint32_t>(bytes.size())), bytes.data(), bytes.size());
    CAgentKeyframed::Desc desc;
    desc.agentType = agentType;
    desc.ownerValue = ownerValue;
    return CAgentKeyframed::Create(chartest::World(), agentId, desc, &create);
}

// Effects played by agent data reach a context that takes them.
class CFuzzEffects final : public CharClient::IEffectContext {};

// Before the process's property context is made.
inline void Startup() {
    chartest::AgentsStartup();
    static CFuzzEffects s_effects;
    CharClient::CharCliSetEffectContext(&s_effects);
}

// Every kind anew (the previous run's agents are gone).
inline void MakeGadgets() {
    uint32_t id = FIRST_AGENT;
    for (uint32_t type : TYPES) {
        std::vector<uint8_t> record(GadgetClient::GadgetCreationBytes(type), 0);
        const float health[] = {50, 100, -1, 10, 20, 5, 10};
        if (type == 12 || type == 19)
            std::memcpy(&record[17], health, sizeof health);
        record[9 + 2] = 0x10;  // interactive
        (void)MakeAgent(id++, GadgetClient::AGENT_TYPE_GADGET, type, record);
    }
    std::vector<uint8_t> target(GadgetClient::ATTACK_TARGET_BYTES, 0);
    const uint32_t owner = FIRST_AGENT + 10;  // the prop boss
    std::memcpy(&target[0], &owner, 4);
    target[4] = 1;
    (void)MakeAgent(TARGET_AGENT, GadgetClient::AGENT_TYPE_GADGET_ATTACK_TARGET, 0, target);
}

// What must hold whatever arrived: every gadget is found by its id, its
// health lies within its maximum, and the context's lists let go of all.
inline void CheckAndClear() {
    GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext();
    uint32_t cursor = 0;
    while (GadgetClient::CGadget* gadget = gadgets->GetNextGadget(&cursor)) {
        if (gadgets->GetGadget(gadget->GetAgentId()) != gadget)
            std::abort();
        if (GadgetClient::CHealth* meter = gadget->GetHealth()) {
            const float current = meter->GetCurrent();
            if (!(current >= 0.0f && current <= meter->GetMax()) && meter->GetMax() == meter->GetMax())
                std::abort();
        }
        (void)gadget->CanInteract();
        (void)gadget->GetAnimationToken();
        (void)gadget->GetNameTextId();
        (void)gadget->GetDisplayName();
        for (uint32_t op = 33; op <= 47; ++op)
            (void)gadget->TestFlag(op);
        if (CombatClient::ICombatant* combatant = gadget->GetCombatant())
            if (gadget->GetBreakBar() != nullptr) {
                if (combatant->GetBreakBar() == nullptr)
                    std::abort();
            }
    }
    gadgets->Advance();
    chartest::RemoveAll();
    chartest::Collect();
    if (gadgets->GetGadgetCount() || gadgets->GetAdvanceCount())
        std::abort();
}

}  // namespace GdFuzz
