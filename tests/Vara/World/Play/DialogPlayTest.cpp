// vl2-charplay's dialog script against the loopback game peer: the
// interface's dialog manager in play, with a printing command in place of
// the gameplay scene, as the server unlocks a companion in the controlled
// character's kennel, opens a lootable and a vendor to the player, and
// walks the instance's boundary and removal states; the manager's requests
// to its command and what it tells its listeners against the golden
// transcript (the boundary dialog's return a quarter second after the kick
// dialog on the world's clock, nothing asked once play has ended), and the
// quit prompt while the PvP context, started over the loopback portal,
// holds the player's roster; and the server's offers of a map walked
// through the prompts.

#include "tests/Support/TestDataHome.h"
#include "tests/Vara/World/Play/PlayRun.h"

namespace {

class DialogPlayTool : public TestDataHome {};

TEST_F(DialogPlayTool, TheGamesEventsReachTheDialogManagerAndPrintTheGoldenTranscript) {
    PlayRunAgainstGolden("dialogs.txt", "dialogs.txt", {"send ", "call ", "  dialog: ", "  pvp: ", "expect "});
}

// The offers script: the mission client's current and pending offers of a
// map asked of the player through the prompt manager's states, with the
// answers (295) the loopback game peer reads.
TEST_F(DialogPlayTool, TheServersOffersWalkThroughThePromptsAndTheirAnswersReachThePeer) {
    PlayRunAgainstGolden("offers.txt", "offers.txt", {"send ", "call ", "expect ", "  dialog: ", "  mission: "});
}

}  // namespace
