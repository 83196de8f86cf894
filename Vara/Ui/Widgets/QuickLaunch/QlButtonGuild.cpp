// The tray's guild button.

#include "Vara/Ui/Widgets/QuickLaunch/QlButtonGuild.h"

#include "Vara/Ui/Controls/CtlBtnIcon.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/Common/AttentionAnimation/AttentionAnimation.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTooltips.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/World/Combat/CmbtCliBuff.h"

namespace Ui {

void CQlButtonGuild::OnCreate(void*) {
    RegisterCombatant();
    // Stays null without a guild context, which the later uses test for. The pointer is kept so
    // that OnDestroy leaves the same context it joined.
    if ((m_guilds = GuildClientContext()))
        m_guilds->AddNotify(this);
    MakeIcon({QL_ART_FIRST + QL_CHILD_GUILD, QL_TEXT_GUILD, QL_BIND_GUILD});
    if (const uint32_t icon = GetIcon())
        CtlBtnIconSetToolTipFrameProc(icon, QlGuildTooltipProc);
    m_burstChild = QL_GUILD_CHILD_BURST;
    MakeBadge(QL_GUILD_CHILD_BADGE, 2);
    AnchorPointSetFlags(m_anchor, 1);
    // Comes last because it ends in UpdateCount, which writes to the badge made above, and because
    // it looks the guild up through m_guilds.
    RegisterAll();
}

void CQlButtonGuild::OnDestroy() {
    // From here on the notifies added over the button's life are taken back, or their sources
    // would keep a pointer to a destroyed button.
    RegisterGuild(nullptr);
    UnregisterPlayer();
    // The character context is not stored, so a bit remembers the registration and the context is
    // fetched anew; if it is gone already, only the bit is cleared.
    if (m_flags & BIT_CONTEXT_REGISTERED)
        if (CharClient::CContext* characters = CharClientContext())
            characters->RemoveNotify(this);
    m_flags &= ~BIT_CONTEXT_REGISTERED;
    UnregisterCombatant();
    if (m_guilds)
        m_guilds->RemoveNotify(this);
    m_guilds = nullptr;
    // The attention the badge raised goes with the button.
    if (m_count)
        if (AcController* anim = AnimControllerGet())
            anim->SetGuildButton(false);
    m_count = 0;
}

void CQlButtonGuild::RegisterCombatant() {
    // Leaves the old combatant first, even when no controlled character follows it.
    UnregisterCombatant();
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* character = characters ? characters->GetControlledCharacter() : nullptr;
    // m_combatant is set only if the notify was accepted, so a non-null pointer means there is a
    // registration to remove.
    if (character && character->GetCombatant()->AddCombatantNotify(this))
        m_combatant = character->GetCombatant();
}

void CQlButtonGuild::UnregisterCombatant() {
    if (m_combatant)
        m_combatant->RemoveCombatantNotify(this);
    m_combatant = nullptr;
}

// Runs at creation and again on a change of the controlled player, so each step must bear
// repeating: the bit keeps the context from being joined twice, and an unchanged player is left
// alone.
void CQlButtonGuild::RegisterAll() {
    CharClient::CContext* characters = CharClientContext();
    if (characters && !(m_flags & BIT_CONTEXT_REGISTERED)) {
        characters->AddNotify(this);
        m_flags |= BIT_CONTEXT_REGISTERED;
    }
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (player != m_player) {
        // Also sets m_player to null, which is how it stays when there is no new player.
        UnregisterPlayer();
        if (player) {
            player->AddNotify(this);
            m_player = player;
            m_flags |= BIT_PLAYER_REGISTERED;
        }
    }
    // Must follow the player's step, since the guild is looked up from m_player.
    RegisterGuild(m_guilds ? m_guilds->GetPlayerGuild(m_player) : nullptr);
    UpdateCount();
}

void CQlButtonGuild::RegisterGuild(GuildClient::CGuild* guild) {
    // Covers null for null too, so the guild is never joined twice. Passing null just leaves the
    // current one.
    if (guild == m_guild)
        return;
    if (m_guild)
        m_guild->RemoveNotify(this);
    m_guild = guild;
    m_flags &= ~BIT_GUILD_REGISTERED;
    if (m_guild) {
        m_guild->AddNotify(this);
        m_flags |= BIT_GUILD_REGISTERED;
    }
}

void CQlButtonGuild::UnregisterPlayer() {
    if (m_player)
        m_player->RemoveNotify(this);
    m_player = nullptr;
    m_flags &= ~BIT_PLAYER_REGISTERED;
}

void CQlButtonGuild::UpdateCount() {
    const uint32_t count = m_guild ? m_guild->GetPendingCount() : 0;
    // Remembered so that OnDestroy knows whether it has an attention to switch off. A count of 3
    // shows the badge with 3 and turns the animation on; 0, also the answer without a guild, hides
    // the badge and turns it off.
    m_count = count;
    if (AlertIcon* badge = AlertIconGet(GetBadge()))
        badge->SetCount(count);
    ShowBadge(count != 0);
    if (AcController* anim = AnimControllerGet())
        anim->SetGuildButton(count != 0);
}

// ---- the combatant ----

void CQlButtonGuild::OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) {
    ASSERTMSG(combatant == m_combatant, "combatant == m_combatant");
    CombatClient::BuffRecord record;
    // The tests run in this order because record may be read only after the lookup has filled it.
    if (combatant != m_combatant || !CombatClient::CmbtSkillGetBuff(buff.skillDef, &record) ||
        record.category != CombatClient::CMBT_BUFF_CATEGORY_GUILD)
        return;
    // A running burst starts over.
    Burst(QL_GUILD_CHILD_BURST, QL_GUILD_BURST_STYLE, QL_GUILD_BURST_DEPTH);
}

void CQlButtonGuild::OnCombatantDestroyed(CombatClient::ICombatant* combatant) {
    ASSERTMSG(combatant == m_combatant, "combatant == m_combatant");
    // Leaves no pointer to the dying combatant; the next one comes with
    // OnControlledCharacterChanged.
    UnregisterCombatant();
}

// ---- the guild ----

void CQlButtonGuild::OnMembersChanged(GuildClient::CGuild* guild) {
    ASSERTMSG(guild == m_guild, "guild == m_guild");
    UpdateCount();
}

void CQlButtonGuild::OnNameChanged(GuildClient::CGuild* guild) {
    ASSERTMSG(guild == m_guild, "guild == m_guild");
    UpdateCount();
}

void CQlButtonGuild::OnGuildDestroying(GuildClient::CGuild* guild) {
    ASSERTMSG(m_guild == guild, "m_guild == guild");
    ASSERTMSG(m_flags & BIT_GUILD_REGISTERED, "m_flags.TestBit(BIT_GUILD_REGISTERED)");
    // The guild is dropped before the count, so UpdateCount finds none, reads 0 and hides the
    // badge.
    RegisterGuild(nullptr);
    UpdateCount();
}

// ---- the player and the character context ----

void CQlButtonGuild::OnSecondIdChanged(CharClient::CPlayer* player, const Guid&) {
    if (player != m_player)
        return;
    // The id may now name another guild or none. RegisterGuild ignores an unchanged one, but the
    // count is refreshed either way.
    RegisterGuild(m_guilds ? m_guilds->GetPlayerGuild(m_player) : nullptr);
    UpdateCount();
}

void CQlButtonGuild::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (player != m_player)
        return;
    // Removes the notify while the player can still be reached, then lets the guild go, as it was
    // found through that player.
    UnregisterPlayer();
    RegisterGuild(nullptr);
    UpdateCount();
}

void CQlButtonGuild::OnControlledPlayerChanged(CharClient::CPlayer*) { RegisterAll(); }

// Only the combatant hangs on the character; the player and guild registrations stay as they are.
void CQlButtonGuild::OnControlledCharacterChanged(CharClient::CCharacter*) { RegisterCombatant(); }

void CQlButtonGuild::OnGuildAdded(GuildClient::CGuild* guild) {
    // The player's guild became known after the player named it.
    if (m_guilds && guild && guild == m_guilds->GetPlayerGuild(m_player)) {
        RegisterGuild(guild);
        UpdateCount();
    }
}

void QlButtonGuildProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CQlButtonGuild>::Proc(hdr, in, out); }

}  // namespace Ui
