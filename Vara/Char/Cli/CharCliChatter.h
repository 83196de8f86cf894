#pragma once
// The chatter state of a character: for a player character, one listener on
// each source around the character and its player (the character, its
// combatant, core stats, inventory and profession, the player with its
// achievement manager, reward state and skill manager, and the vendor
// context), registered when the character finalizes and unregistered from
// all of them together when any of them goes away or the character does.
// The achievement manager and the vendor context have no teardown of their
// own. Combatants and the vendor context belong to the combat and vendor
// contexts, which install IChatterContexts; until then there are none.

#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgressStates.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {

// The listener of a character's combatant: told when the combatant goes.
class ICharCombatantNotify {
public:
    virtual void OnCombatantDestroyed() {}

protected:
    ~ICharCombatantNotify() = default;
};

// A listener of the vendor context (the chatter handles none of its
// notifications).
class ICharVendorNotify {
public:
protected:
    ~ICharVendorNotify() = default;
};

class IChatterContexts {
public:
    // False when the character has no combatant.
    virtual bool AddCombatantNotify(CCharacter& character, ICharCombatantNotify* notify) = 0;
    virtual void RemoveCombatantNotify(CCharacter& character, ICharCombatantNotify* notify) = 0;
    virtual void AddVendorNotify(ICharVendorNotify* notify) = 0;
    virtual void RemoveVendorNotify(ICharVendorNotify* notify) = 0;

protected:
    ~IChatterContexts() = default;
};
// Null: none (registered chatters keep the contexts they registered with).
void CharCliSetChatterContexts(IChatterContexts* contexts);

class CChatter final : private IAchievementMgrNotify,
                       private ICharCombatantNotify,
                       private ICharVendorNotify,
                       private IProfessionNotify,
                       private IRewardStateNotify,
                       private ICharacterNotify,
                       private ICoreStatsNotify,
                       private IInventoryNotify,
                       private IPlayerNotify,
                       private ISkillMgrNotify {
public:
    explicit CChatter(CCharacter& character) : m_character(character) {}
    ~CChatter();
    CChatter(const CChatter&) = delete;
    CChatter& operator=(const CChatter&) = delete;

    // Nothing for a character that is not a player.
    void Register();
    // With the player that is going away, or null for the character's own.
    void UnregisterAll(CPlayer* player);
    bool IsRegistered() const { return m_isRegistered; }

private:
    void OnCharacterDestroyed(CCharacter*) override { UnregisterAll(nullptr); }
    void OnCoreStatsUnreport(CCharacter*) override { UnregisterAll(nullptr); }
    void OnInventoryDestroyed(CCharacter*) override { UnregisterAll(nullptr); }
    void OnPlayerDeleted(CPlayer* player) override { UnregisterAll(player); }
    void OnSkillMgrDestroyed(CSkillMgr*) override { UnregisterAll(nullptr); }
    void OnCombatantDestroyed() override { UnregisterAll(nullptr); }
    void OnProfessionDestroyed(CProfession*) override { UnregisterAll(nullptr); }
    void OnRewardStateDestroyed(CRewardState*) override { UnregisterAll(nullptr); }

    CCharacter& m_character;
    CCoreStats* m_coreStats = nullptr;
    CInventory* m_inventory = nullptr;
    CProfession* m_profession = nullptr;
    IChatterContexts* m_contexts = nullptr;
    bool m_combatant = false;
    CPlayer* m_player = nullptr;
    bool m_isRegistered = false;
};

}  // namespace CharClient
