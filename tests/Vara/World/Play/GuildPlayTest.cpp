// vl2-charplay's guild script: the portal's guild group with its ranks,
// members, rank app data, app data, a refresh, every history list and its
// removal, packed by the guild's packers and applied to the portal model;
// the guild context's and the guild's notifications, the checks per
// permission and the requests sent, against the golden transcript.
#include <gtest/gtest.h>

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class GuildPlayTool : public TestDataHome {};

TEST_F(GuildPlayTool, TheGuildScriptPrintsTheGuildsNotificationsChecksAndRequests) {
    PlayRunAgainstGolden("guild.txt", "guild.txt", {"  guild: ", "  log: ", "call ", "send ", "expect "});
}

// The guild vault: the server's bank messages fill and complete the session,
// the player's deposits, note, split, swap, withdrawals and end reach the
// game server byte for byte, refused ones stay unsent; a team, the items
// staged for the common pool (219) and a mission started (202) follow.
TEST_F(GuildPlayTool, TheGuildBankScriptFillsTheVaultAndSendsThePlayersRequests) {
    PlayRunAgainstGolden("guildbank.txt", "guildbank.txt", {"  guild: ", "  log: ", "call ", "expect "});
}

}  // namespace
