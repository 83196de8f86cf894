// The quick-launch tray's road as a player drives it (tools/run.sh with
// tools/tour-tray.txt): the hero button's hint closes by its key; the menu,
// commerce, PvP and WvW buttons' clicks reach the dialog manager's toggles
// (the game menu opens and closes, the other three have no window in this
// build); the party popup's squad section leaves the player's squad, its
// icon picker takes the second commander icon and the squad is created
// under it, which the game server hears byte for byte, and the player
// commands it (the tour waits for the icon beside the section's title); the game server's full bag and first trait point
// light the inventory and hero buttons.

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace MainTrayRoadTestFile {

TEST(MainTrayRoadTest, TheTraysButtonsHintSquadBagAndPointsFollowThePlayersInputAndTheServers) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_DUMP", "0");
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/tour-tray.txt").c_str());
    const std::string out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    std::string missing;
    // The client's side, in the tour's order.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the hint 1 opens\n", "tray: the hint shows", "Vl2: the hint 1 closes\n",
                                   "tray: the hint closed by its key",
                                   "Vl2: the dialog manager's toggle opens dialog 0\n",
                                   "Vl2: the dialog manager's toggle closes dialog 0\n",
                                   "Vl2: the dialog manager's toggle has no window to open for dialog 6\n",
                                   "Vl2: the dialog manager's toggle has no window to open for dialog 67\n",
                                   "Vl2: the dialog manager's toggle has no window to open for dialog 89\n",
                                   "tray: the buttons clicked",
                                   "Vl2: the dialog manager's toggle has no window to open for dialog 6\n",
                                   "Vl2: the dialog manager's toggle opens dialog 25\n",
                                   "Vl2: the dialog manager's toggle closes dialog 25\n", "tray: the bindings pressed", "tray: the second icon picked", "tray: the squad asked for",
                                   "tray: the bags and the points", "Vl2: the tour closes the game\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The hint's key is its own: it does not reach the game menu.
    EXPECT_EQ(out.find("Vl2: the game menu opens"), std::string::npos) << out;
    // The squad: left, then created under the second icon the picker
    // offers, 7721 (packed a9 3c), flag 0.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the player leaves the squad\n",
                                   "vl2-login-server: the game server got 308 (6 bytes): 3401",
                                   "a93c00\nvl2-login-server: the client creates a squad under commander icon 7721 (308)\n",
                                   "vl2-login-server: the player commands the squad he created\n", "tray: the squad asked for"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The bag with room, then full; the level that earns the first trait
    // point lights the hero button's flag.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: a satchel as the hero's first bag (715, 226), then ten items in "
                                   "its ten slots (721, 202)\n",
                                   "Vl2: the inventory button shows room in the bags\n",
                                   "Vl2: the inventory button shows a full bag\n",
                                   "vl2-login-server: the hero reaches level 30, which earns a trait point (152)\n",
                                   "Vl2: the hero button has points to spend\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // Before the bag the hero has none: no room at all, the button full from
    // the start; the open specialization slot calls for attention at once.
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"Vl2: the hero button calls for attention\n",
                                   "Vl2: the inventory button shows a full bag\n", "tray: the hint shows"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

}  // namespace MainTrayRoadTestFile
