#pragma once
// The tray's guild button: it opens the guild window, counts on its badge
// what waits in the controlled player's guild (members who applied or were
// invited and wait for an answer), raises the guild attention of the
// animation controller while anything waits, bursts when a guild effect
// (buff category 5) lands on the controlled character, and lists those
// effects in its tooltip (QlTooltips.h).
//
// It follows the controlled character's combatant, the controlled player
// (whose guild can change), the character context (whose controlled player
// can change) and the player's guild; the guild context tells it when the
// player's guild becomes known. Client context thread only.

#include <cstdint>

#include "Vara/Char/Cli/CharCliCombatant.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldNotify.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"

namespace Ui {

enum : uint32_t { QL_GUILD_CHILD_ICON = 0, QL_GUILD_CHILD_BURST = 2, QL_GUILD_CHILD_BADGE = 3 };
constexpr uint32_t QL_GUILD_BURST_STYLE = 0x20000;
constexpr int QL_GUILD_BURST_DEPTH = -1;

class CQlButtonGuild final : public CQlButton,
                             private CombatClient::ICombatantNotify,
                             private GuildClient::IGuildNotify,
                             private CharClient::IPlayerNotify,
                             private CharClient::IContextNotify,
                             private GuildClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonGuildProc;
    CQlButtonGuild() : CQlButton(QL_DIALOG_GUILD, 53, QL_GUILD_CHILD_ICON) {}
    uint32_t GetCount() const { return m_count; }
    const GuildClient::CGuild* GetGuild() const { return m_guild; }
    const CharClient::CPlayer* GetPlayer() const { return m_player; }
    void OnCreate(void*) override;
    void OnDestroy() override;

private:
    enum : uint8_t { BIT_GUILD_REGISTERED = 1, BIT_CONTEXT_REGISTERED = 2, BIT_PLAYER_REGISTERED = 4 };
    void RegisterCombatant();
    void UnregisterCombatant();
    // The character context and the controlled player (once each), and the
    // player's guild in place of an older one.
    void RegisterAll();
    void RegisterGuild(GuildClient::CGuild* guild);
    void UnregisterPlayer();
    void UpdateCount();

    // The combatant.
    void OnBuffAdded(CombatClient::ICombatant* combatant, const CombatClient::BuffData& buff) override;
    void OnCombatantDestroyed(CombatClient::ICombatant* combatant) override;
    // The guild.
    void OnMembersChanged(GuildClient::CGuild* guild) override;
    void OnNameChanged(GuildClient::CGuild* guild) override;
    void OnGuildDestroying(GuildClient::CGuild* guild) override;
    // The player.
    void OnSecondIdChanged(CharClient::CPlayer* player, const Guid& oldId) override;
    void OnPlayerDeleted(CharClient::CPlayer* player) override;
    // The character context.
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    // The guild context.
    void OnGuildAdded(GuildClient::CGuild* guild) override;

    CombatClient::ICombatant* m_combatant = nullptr;
    GuildClient::CGuild* m_guild = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    GuildClient::CContext* m_guilds = nullptr;
    uint8_t m_flags = 0;
    uint32_t m_count = 0;
};

}  // namespace Ui
