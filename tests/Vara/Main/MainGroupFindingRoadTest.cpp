// The group-finding road as a player drives it (tools/run.sh with
// tools/tour-lfg.txt): the game server offers group finding, the contacts
// dialog's group-finding tab lists the content's reason in its category,
// choosing it searches, the portal's index lists two parties in their
// order, the pointer over the first row and over the reason shows their
// tooltips, the delves' reason shows the rank it asks against the player's,
// the first row's action asks the portal to join it, and the advertisement
// dialog's text posts the player's party: the game server hears 231 under
// that reason.

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace MainGroupFindingRoadTestFile {

TEST(MainGroupFindingRoadTest, TheTabChoosesTheReasonAndAdvertisesThePartyToTheGameServer) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_DUMP", "1");
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/tour-lfg.txt").c_str());
    env.Set("VL_RUN_GROUP_FINDING", "1");
    const std::string out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: group finding offered for map 10 at the hero's move 1\n",
                                   "vl2-login-server: a group-finding search: two parties listed\n",
                                   "lfg: the reason chosen", "text=\"LF healer for the patrol\"",
                                   "text=\"Two more for the quay\"",
                                   // The pointer over the first row, then over the reason:
                                   // the reason's tooltip holds its description.
                                   "lfg: a row's tooltip", "text=\"Patrol the coast road with a party.\"",
                                   "lfg: the category's tooltip",
                                   // The delves' reason asks rank 2 of the party: the player
                                   // alone holds rank 1, so the reason is greyed and says so.
                                   "lfg: the rank lines", "text=\"You cannot choose this activity now.\"",
                                   "text=\"Rank needed for this activity:\\nHero: rank 1 (too low)\"",
                                   "vl2-login-server: the player asks to join a listed party (Channel/JoinExisting)\n",
                                   "lfg: joined",
                                   "vl2-login-server: the player's group is advertised for group finding under "
                                   "reason 0 (231)\n",
                                   "vl2-login-server: the party's channel names reason 0\n",
                                   // The search lists the own party: its text goes out.
                                   "vl2-login-server: the search lists the player's party\n",
                                   "vl2-login-server: the player's group advertisement reads \"LF healer\" (229)\n",
                                   // The tab after advertising: its list, then its reasons.
                                   "text=\"No group advertises this activity.\"", "text=\"Open world\"",
                                   "Vl2: the tour closes the game\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

}  // namespace MainGroupFindingRoadTestFile
