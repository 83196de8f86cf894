#pragma once
// Characters from the agent world: the factory of agent type 0 makes, for
// each character agent, the listener that answers for the character
// (CAvAgentCharSource) and announces it to the agent-view context; the
// agent's end removes its view again. What the agent does not know of the
// character (player or creature, race, attitude, ...) comes with the agent's
// creation data as AvCharFacts.

#include <cstdint>

#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Vara/AgentView/AvCharSource.h"

namespace AgentView {

struct AvCharFacts {
    const char16_t* name = u"";
    bool isPlayer = false;
    bool isPlayerLike = false;
    bool isMonsterPlayerClone = false;
    bool modelHidden = false;
    bool fadeExempt = false;
    uint32_t playerMode = 3;
    uint32_t attitude = AV_ATTITUDE_NEUTRAL;
    uint32_t relation = 0;
    uint32_t colorClass = 11;
    uint32_t rankFlags = 0;
    uint32_t race = 0, sex = 0, profession = 0;
    float scale = 1.0f;
    const char16_t* speciesModelFile = nullptr;
    // A species composite: the appearance variant's race and token (zero:
    // none).
    Token64 speciesCompositeRace, speciesCompositeVariant;
    Guid emblemGuild = {};
    uint32_t ownerAgentId = 0;
};

class CAvAgentCharSource final : public IAgentCharNotify, public IAvCharSource {
public:
    CAvAgentCharSource(CAgent* agent, const AvCharFacts& facts) : m_agent(agent), m_facts(facts) {}

    // ---- IAgentNotify ----
    void OnCreated() override;
    void OnDetached() override;

    // ---- IAvCharSource ----
    IAgent* GetAgent() override { return m_agent ? m_agent->GetOuter() : nullptr; }
    CAgentChar* GetAgentChar() override { return m_agent ? m_agent->AsChar() : nullptr; }
    const char16_t* GetName() override { return m_facts.name; }
    bool IsPlayer() override { return m_facts.isPlayer; }
    bool IsPlayerLike() override { return m_facts.isPlayerLike; }
    bool IsMonsterPlayerClone() override { return m_facts.isMonsterPlayerClone; }
    bool IsControlled() override;
    bool IsModelHidden() override { return m_facts.modelHidden; }
    bool IsFadeExempt() override { return m_facts.fadeExempt; }
    uint32_t GetPlayerMode() override { return m_facts.playerMode; }
    uint32_t GetAttitude() override { return m_facts.attitude; }
    uint32_t GetRelation() override { return m_facts.relation; }
    uint32_t GetColorClass() override { return m_facts.colorClass; }
    uint32_t GetRankFlags() override { return m_facts.rankFlags; }
    uint32_t GetRace() override { return m_facts.race; }
    uint32_t GetSex() override { return m_facts.sex; }
    uint32_t GetProfession() override { return m_facts.profession; }
    float GetScale() override { return m_facts.scale; }
    const char16_t* GetSpeciesModelFile() override { return m_facts.speciesModelFile; }
    bool GetSpeciesComposite(Token64* race, Token64* variant) override {
        *race = m_facts.speciesCompositeRace;
        *variant = m_facts.speciesCompositeVariant;
        return race->IsValid() && variant->IsValid();
    }
    Guid GetEmblemGuild() override { return m_facts.emblemGuild; }
    uint32_t GetOwnerAgentId() override { return m_facts.ownerAgentId; }

    AvCharFacts& Facts() { return m_facts; }

private:
    CAgent* m_agent;
    AvCharFacts m_facts;
};

// The factory of agent type 0; the creation data is an AvCharFacts (null:
// the default facts, a creature).
class CAvCharFactory final : public IAgentFactory {
public:
    IAgentNotify* Create(CAgent* agent, const void* createData) override;
    // Registers and unregisters it as the factory of agent type 0.
    void Register();
    void Unregister();
};

// The source of a character agent made by the factory (null for others).
CAvAgentCharSource* AvCharSourceOf(CAgent* agent);

}  // namespace AgentView
