// The chatter state's registrations with the sources of a player character.

#include "Vara/Char/Cli/CharCliChatter.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

namespace {

// Attaches one listener to the sources around a player character and detaches it from them
// together. Register keeps a pointer or flag for each optional source it found, and UnregisterAll
// works from that record, so a source that was absent at registration is not asked to drop the
// listener. The teardown callbacks lead to UnregisterAll, where the first one does the work and
// later ones return at once.
constexpr const char16_t* CHATTER_SOURCE_NAME = u"Vara/Char/Cli/CharCliChatter.cpp";

IChatterContexts* s_chatterContexts = nullptr;

}  // namespace

void CharCliSetChatterContexts(IChatterContexts* contexts) { s_chatterContexts = contexts; }

CChatter::~CChatter() { UnregisterAll(nullptr); }

void CChatter::Register() {
    ASSERTMSG(!m_isRegistered, "!m_isRegistered");
    if (!m_character.IsPlayer())
        return;
    CPlayer* player = m_character.GetPlayer();
    ASSERTMSG(player, "player");  // a player character finalizes only with its player
    // Kept for the whole registration, so removal goes to the object that was added to even if
    // another one has been installed since.
    m_contexts = s_chatterContexts;
    m_character.AddNotify(static_cast<ICharacterNotify*>(this));
    if ((m_coreStats = m_character.GetCoreStats()))
        m_coreStats->RegisterNotify(this);
    // True only with non-null contexts, which is why UnregisterAll may use m_contexts after
    // testing this flag alone.
    m_combatant = m_contexts && m_contexts->AddCombatantNotify(m_character, this);
    if ((m_inventory = m_character.GetInventory()))
        m_inventory->RegisterNotify(this, CHATTER_SOURCE_NAME);
    if ((m_profession = m_character.GetProfession()))
        m_profession->AddNotify(this);
    m_player = player;
    player->AddNotify(this);
    player->GetAchievementMgr().AddNotify(this);
    player->GetProgressStates().Rewards().AddNotify(this);
    player->GetSkillMgr().RegisterNotify(this);
    if (m_contexts)
        m_contexts->AddVendorNotify(this);
    m_isRegistered = true;
}

// The player passed in is the one going away: the character may already have
// let go of it, so it is not asked for.
void CChatter::UnregisterAll(CPlayer* player) {
    if (!m_isRegistered)
        return;
    ASSERTMSG(m_character.IsPlayer(), "character.IsPlayer()");
    // Cleared before the removals, so a nested call during them returns at the test above.
    m_isRegistered = false;
    m_character.RemoveNotify(static_cast<ICharacterNotify*>(this));
    if (m_coreStats)
        m_coreStats->UnregisterNotify(this);
    if (m_combatant)
        m_contexts->RemoveCombatantNotify(m_character, this);
    if (m_inventory)
        m_inventory->UnregisterNotify(this, CHATTER_SOURCE_NAME);
    if (m_profession)
        m_profession->RemoveNotify(this);
    m_coreStats = nullptr;
    m_combatant = false;
    m_inventory = nullptr;
    m_profession = nullptr;
    CPlayer* from = player ? player : m_player;
    ASSERTMSG(from, "player");
    from->RemoveNotify(this);
    from->GetAchievementMgr().RemoveNotify(this);
    from->GetProgressStates().Rewards().RemoveNotify(this);
    from->GetSkillMgr().UnregisterNotify(this);
    if (m_contexts)
        m_contexts->RemoveVendorNotify(this);
    m_contexts = nullptr;
    m_player = nullptr;
}

void CCharacter::RegisterChatter() {
    ASSERT(!m_chatter);
    m_chatter = MemNew<CChatter>(MemCategoryGetCharClient(), *this);
    // For a character that is not a player the chatter exists but stays unregistered, and its
    // destructor then has nothing to undo.
    m_chatter->Register();
}

}  // namespace CharClient
