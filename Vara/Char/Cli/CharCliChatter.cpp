// The chatter state's registrations with the sources of a player character.

#include "Vara/Char/Cli/CharCliChatter.h"

#include "Core/Basics/Assert.h"

namespace CharClient {

namespace {

constexpr const char16_t* CHATTER_SOURCE_NAME = u"Vara/Char/Cli/CharCliChatter.cpp";

}  // namespace

CChatter::~CChatter() { UnregisterAll(nullptr); }

void CChatter::Register() {
    ASSERTMSG(!m_isRegistered, "!m_isRegistered");
    if (!m_character.IsPlayer())
        return;
    CPlayer* player = m_character.GetPlayer();
    ASSERTMSG(player, "player");  // a player character finalizes only with its player
    m_character.AddNotify(static_cast<ICharacterNotify*>(this));
    if ((m_coreStats = m_character.GetCoreStats()))
        m_coreStats->RegisterNotify(this);
    if ((m_inventory = m_character.GetInventory()))
        m_inventory->RegisterNotify(this, CHATTER_SOURCE_NAME);
    m_player = player;
    player->AddNotify(this);
    player->GetAchievementMgr().AddNotify(this);
    player->GetSkillMgr().RegisterNotify(this);
    m_isRegistered = true;
}

// The player passed in is the one going away: the character may already have
// let go of it, so it is not asked for.
void CChatter::UnregisterAll(CPlayer* player) {
    if (!m_isRegistered)
        return;
    ASSERTMSG(m_character.IsPlayer(), "character.IsPlayer()");
    m_isRegistered = false;
    m_character.RemoveNotify(static_cast<ICharacterNotify*>(this));
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, CHATTER_SOURCE_NAME);
    m_coreStats = nullptr;
    m_inventory = nullptr;
    CPlayer* from = player ? player : m_player;
    ASSERTMSG(from, "player");
    from->RemoveNotify(this);
    from->GetAchievementMgr().RemoveNotify(this);
    from->GetSkillMgr().UnregisterNotify(this);
    m_player = nullptr;
}

void CCharacter::RegisterChatter() {
    ASSERT(!m_chatter);
    m_chatter = new CChatter(*this);
    m_chatter->Register();
}

}  // namespace CharClient
