// What the claimable checks ask of the guilds, answered by the guild
// context: the controlled player's guild, its permissions and upgrades,
// and the guild request numbers. The player's team is the WvW team its
// world fights for (its team record).

#include "Vara/Guild/Cli/GldCliContext.h"

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace {

// Holds no state: each answer looks up the client contexts at the moment of the call, so the
// object can be registered before they exist. A missing context gives false or 0.
class CGuildClaimableAccess final : public ClaimableClient::IGuildAccess {
public:
    bool HasControlledCharacter() override {
        const CharClient::CContext* characters = CharClientContext();
        return characters && characters->GetControlledCharacter();
    }
    // Writes *guild when a guild is found and leaves it untouched otherwise, so the return value
    // must be checked first.
    bool GetCharacterGuild(Guid* guild) override {
        const CharClient::CContext* characters = CharClientContext();
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* found =
            characters && guilds && characters->GetControlledCharacter()
                ? guilds->GetPlayerGuild(characters->GetControlledPlayer())
                : nullptr;
        if (found)
            *guild = found->GetGroupId();
        return found != nullptr;
    }
    uint32_t GetCharacterTeamId() override {
        const WvwClient::CContext* wvw = WvwClientContext();
        return wvw ? WvwConstGetTeamRecordId(wvw->GetClientTeam()) : 0;
    }
    // Asks about the local member's role in the represented guild; the caller cannot name another
    // guild.
    bool HasPermission(uint32_t permission) override {
        const GuildClient::CContext* guilds = GuildClientContext();
        return guilds && guilds->LocalMemberHasPermission(permission);
    }
    bool IsGuildKnown(const Guid& guild) override {
        const GuildClient::CContext* guilds = GuildClientContext();
        return guilds && guilds->FindGuild(guild);
    }
    // An unknown guild and an owned count of 0 give the same false.
    bool GuildHasUpgrade(const Guid& guild, uint32_t upgradeId) override {
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* found = guilds ? guilds->FindGuild(guild) : nullptr;
        return found && found->GetUpgrades().GetOwnedCount(upgradeId) != 0;
    }
    // Draws on the counter that also numbers guild creation requests, so a call uses up a number.
    uint32_t NextRequestNumber() override {
        GuildClient::CContext* guilds = GuildClientContext();
        return guilds ? guilds->NextRequestId() : 0;
    }
};

// Static because ClmSetGuildAccess is given its address, which has to stay valid after startup
// returns.
CGuildClaimableAccess s_claimableAccess;

}  // namespace

void GldClaimableAccessStartup() { ClaimableClient::ClmSetGuildAccess(&s_claimableAccess); }
