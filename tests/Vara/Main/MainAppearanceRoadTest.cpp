// The appearance roads as a player drives them (tools/run.sh with its
// tours): the name-change contract's dialog checks a taken and a free name
// and renames with the contract (103); the appearance kit's dialog sends
// the edited look with the kit (44, byte for byte), the random-appearance
// ticket's sends its use (45) and the server's rolled look comes back.

#include <gtest/gtest.h>

#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace MainAppearanceRoadTestFile {

std::string RunTour(const char* tour, const char* option) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/" + tour).c_str());
    env.Set(option, "1");
    return TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
}

TEST(MainAppearanceRoadTest, TheNameChangeTourChecksATakenAndAFreeNameAndRenamesWithTheContract) {
    const std::string out = RunTour("tour-name-change.txt", "VL_RUN_NAME_CHANGE");
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: a name-change contract sent (721)\n",
                                   "Vl2: the appearance dialog opens\n", "name Hero of type 0 taken",
                                   "name Rowan of type 0 free",
                                   "vl2-login-server: the client renames the hero with item 5040 to Rowan (103)\n",
                                   "Vl2: the appearance dialog closes\n", "Vl2: the tour closes the game\n"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
}

// The kit's look: the hero's bytes with the dragged height (28) and the
// second head doll's choice (12 and 15).
TEST(MainAppearanceRoadTest, TheAppearanceTourSendsTheEditedLookWithTheKitAndRollsWithTheTicket) {
    const std::string out = RunTour("tour-appearance.txt", "VL_RUN_APPEARANCE_KITS");
    std::string missing;
    EXPECT_NE(
        MainTestMissingFrom(
            out,
            {"vl2-login-server: an appearance kit and a random-appearance ticket sent to the hero's bags (721, 202)\n",
             "Vl2: the appearance dialog opens\n",
             // Bytes 0 to 27, then the height (its step follows the window's
             // size, checked below), then the rest.
             "vl2-login-server: the client uses appearance kit 5041 with the look "
             "00000000000000000000000001000001000000000000000000000002",
             "00000000000000000000000000000000 (44)\n",
             "Vl2: the appearance dialog closes\n", "Vl2: the appearance dialog opens\n",
             "vl2-login-server: the client uses random-appearance item 5042 (45); the hero's rolled look (149) and "
             "the item used up (221)\n",
             "Vl2: the tour closes the game\n", "exit 0"},
            &missing),
        std::string::npos)
        << missing << "\n" << out;
    const std::string kit = "with the look ";
    const size_t look = out.find(kit);
    ASSERT_NE(look, std::string::npos);
    EXPECT_NE(out.substr(look + kit.size() + 2 * 28, 2), "00") << "the dragged height";
}

}  // namespace MainAppearanceRoadTestFile
