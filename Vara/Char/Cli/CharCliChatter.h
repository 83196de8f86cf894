#pragma once
// The chatter state of a character: for a player character, one listener on
// each source around the character and its player (the character, its core
// stats and inventory, the player and its skill manager), registered when
// the character finalizes and unregistered from all of them together when
// any of them goes away or the character does. The player's achievement
// manager is listened to as well (it lives as long as the player and has no
// teardown of its own). The sources that other contexts own (combatant,
// profession, vendor) are not present in the character model yet, and the
// player's reward state holds values without listeners; they are skipped.

#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {

class CChatter final : private IAchievementMgrNotify,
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

    CCharacter& m_character;
    CCoreStats* m_coreStats = nullptr;
    CInventory* m_inventory = nullptr;
    CPlayer* m_player = nullptr;
    bool m_isRegistered = false;
};

}  // namespace CharClient
