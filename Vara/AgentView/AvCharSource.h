#pragma once
// What the agent views need of a client character. The character model of
// the game layer answers most of it; until it answers all, this adapter
// stands between: CAvAgentCharSource (AvCharFactory.h) answers it from the
// character agent of the agent world and the facts its maker gives.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Services/Token/Token.h"

class CAgentChar;
class IAgent;

namespace AgentView {

struct AvCharSkillDef;

// Attitudes toward the player.
enum : uint32_t {
    AV_ATTITUDE_FRIENDLY = 0,
    AV_ATTITUDE_HOSTILE = 1,
    AV_ATTITUDE_INDIFFERENT = 2,
    AV_ATTITUDE_NEUTRAL = 3,
};

// Character flags that the level-of-detail ranking reads.
enum : uint32_t {
    AV_CHAR_RANK_FLAG_2 = 0x2,
    AV_CHAR_RANK_FLAG_800 = 0x800,
    AV_CHAR_RANK_FLAG_1000 = 0x1000,
    AV_CHAR_RANK_FLAG_20000000 = 0x20000000,
};

class IAvCharSource {
public:
    virtual IAgent* GetAgent() = 0;
    virtual CAgentChar* GetAgentChar() = 0;
    virtual const char16_t* GetName() = 0;
    virtual bool IsPlayer() = 0;
    virtual bool IsPlayerLike() = 0;
    virtual bool IsMonsterPlayerClone() = 0;
    virtual bool IsControlled() = 0;
    virtual bool IsModelHidden() = 0;
    virtual bool IsFadeExempt() = 0;
    // The player's mode (3: in the world); only for player characters.
    virtual uint32_t GetPlayerMode() = 0;
    virtual uint32_t GetAttitude() = 0;
    // The character context's relation class and colour class.
    virtual uint32_t GetRelation() = 0;
    virtual uint32_t GetColorClass() = 0;
    virtual uint32_t GetRankFlags() = 0;
    // Race, sex and profession keys of the core stats.
    virtual uint32_t GetRace() = 0;
    virtual uint32_t GetSex() = 0;
    virtual uint32_t GetProfession() = 0;
    virtual float GetScale() = 0;
    // The species model file of a creature (null: not a creature).
    virtual const char16_t* GetSpeciesModelFile() = 0;
    // A creature whose species looks like one of the composite data's
    // appearance variants: the variant's race and token (false: the species
    // model file is its look).
    virtual bool GetSpeciesComposite(Token64* race, Token64* variant) {
        (void)race, (void)variant;
        return false;
    }
    // The life state (0 alive, 1 dead, 2 downed) and the locale of the
    // character's state (0 land, 1 under water, 2 the other in-water one).
    virtual uint32_t GetLifeState() { return 0; }
    // The appearance bytes of a player character, or null.
    virtual const uint8_t* GetAppearanceData() { return nullptr; }
    // The guild whose emblem the character's models show (a player's
    // guild); all zero for none.
    virtual Guid GetEmblemGuild() { return {}; }
    virtual uint32_t GetLocale() { return 0; }
    // The agent that owns the character (a pet's or a minion's master; 0:
    // none).
    virtual uint32_t GetOwnerAgentId() { return 0; }
    // The skill in a skill-bar slot of the controlled character (0 to 18;
    // null: none, or no bar).
    virtual const AvCharSkillDef* GetSkillBarSkill(uint32_t slot) {
        (void)slot;
        return nullptr;
    }

protected:
    ~IAvCharSource() = default;
};

}  // namespace AgentView
