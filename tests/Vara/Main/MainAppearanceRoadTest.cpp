// The appearance roads as a player drives them (tools/run.sh with its
// tours), against their golden transcripts: the name-change contract's
// dialog checks a taken and a free name and renames with the contract
// (103); the appearance kit's dialog sends the edited look with the kit
// (44), the random-appearance ticket's sends its use (45) and the server's
// rolled look comes back to the dialog's doll.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace MainAppearanceRoadTestFile {

std::string RunTour(const char* tour, const char* option) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_DUMP", "1");
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/" + tour).c_str());
    env.Set(option, "1");
    return TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
}

// An appearance road's transcript: what the servers hand over and hear of
// the items, byte for byte, in their order; the client's appearance dialog
// opening and closing and the servers' answers it took, in the client's
// order (the two reach the log apart, so they are kept apart); then the
// dialog's frame tree at the tour's dumps from the dialog's first opening
// on, each found by a text of the dialog's own in the next dump that holds
// it.
struct DialogDump {
    const char* text;  // a text of the dialog's own
    bool places;       // its frames' places kept (not for frames still easing into place)
};

std::string AppearanceTranscript(const std::string& out, const std::vector<DialogDump>& dumps) {
    static const char* const SERVER[] = {
        "a name-change contract sent", "an appearance kit and a random-appearance ticket sent",
        "the game server got 44 ",     "the game server got 45 ",
        "the game server got 103 ",    "the client uses appearance kit",
        "the client uses random-appearance item", "the client renames the hero",
        "vl2-login-server: name ",     "the name check got 36 ",
    };
    static const char* const CLIENT[] = {
        "Vl2: the appearance dialog opens",
        "Vl2: the appearance dialog closes",
        "Vl2: the name change's check: ",
        "Vl2: the random appearance's doll shows the server's look ",
    };
    std::string server = "# The servers\n", client = "# The client\n";
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const bool fromServer = line.rfind("vl2-login-server: ", 0) == 0;
        for (const char* part : fromServer ? std::vector<const char*>(std::begin(SERVER), std::end(SERVER))
                                           : std::vector<const char*>(std::begin(CLIENT), std::end(CLIENT)))
            if (fromServer ? line.find(part) != std::string::npos : line.rfind(part, 0) == 0) {
                (fromServer ? server : client) += line + "\n";
                break;
            }
    }
    std::string trees;
    size_t at = out.find("Vl2: the appearance dialog opens\n");
    for (const DialogDump& dump : dumps) {
        std::string tree =
            at == std::string::npos ? "" : MainTestDumpSubtree(out, &at, std::string(" text=\"") + dump.text + "\"", 99);
        at = tree.empty() ? std::string::npos : out.find("\ndraw list: ", at);
        std::istringstream in(tree);
        std::vector<std::string> kept;
        for (std::string line; std::getline(in, line);)
            kept.push_back(line);
        tree.clear();
        for (size_t i = 0; i < kept.size(); tree += kept[i] + "\n", ++i) {
            std::string& line = kept[i];
            // The paper doll (the frame over its turning area, state 0a144)
            // draws its figure once the composite has loaded, which a dump
            // does not wait for: its draws are left out.
            if (i + 1 < kept.size() && kept[i + 1].find(" state=0a144") != std::string::npos)
                if (const size_t models = line.find(" models "); models != std::string::npos)
                    line.erase(models);
            // The name entry's caret (its layer 7) blinks with the clock.
            const size_t caret = line.find(", L7:s2 #FFFFFFFF"), count = line.find(" L7:1 ");
            if (caret != std::string::npos && count != std::string::npos) {
                line.erase(caret, std::strlen(", L7:s2 #FFFFFFFF"));
                line.erase(count, std::strlen(" L7:1"));
            }
            // Each line's place, " (x0,y0)-(x1,y1)" between its class and its state.
            const size_t open = line.find(" ("), state = line.find(" state=");
            if (!dump.places && open < state && state != std::string::npos)
                line.erase(open, state - open);
        }
        trees += std::string("# The dialog's tree at the next dump with \"") + dump.text + "\"" +
                 (dump.places ? "" : ", without places") + "\n" + (tree.empty() ? "(none)\n" : tree);
    }
    return server + client + trees;
}

// The name check answers "taken" for the account's own character and
// "free" for another name: both as the login server hears and answers them
// and as the dialog takes them; Rename is off in the dialog's tree while
// the name is taken, on once the free one is checked. The rename goes with the contract (103).
TEST(MainAppearanceRoadTest, TheNameChangeTourChecksATakenAndAFreeNameAndRenamesWithTheContract) {
    const std::string out = RunTour("tour-name-change.txt", "VL_RUN_NAME_CHANGE");
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    MainTestExpectGolden("appearance-name-change.txt", AppearanceTranscript(out, {{"Rename", true}, {"Rename", true}}), out);
}

// The kit's look: the hero's bytes with the hair colour grid's fifth
// swatch (14 = 4), the dragged height (28) and the second hair style's doll
// (15 and 16), as the game server gets it (44);
// the ticket's use (45), and the rolled look (149) as the random dialog's
// doll then holds it, byte for byte the look the server rolled. The kit
// dialog's tree is compared without places: its option arcs are still
// easing toward theirs when the tour dumps it.
TEST(MainAppearanceRoadTest, TheAppearanceTourSendsTheEditedLookWithTheKitAndRollsWithTheTicket) {
    const std::string out = RunTour("tour-appearance.txt", "VL_RUN_APPEARANCE_KITS");
    ASSERT_NE(out.find("\nexit 0"), std::string::npos) << out;
    MainTestExpectGolden("appearance-kit.txt", AppearanceTranscript(out, {{"Store", false}, {"Roll", true}}), out);
    const std::string rolled = GamePeerRolledLook();
    std::string hex;
    for (unsigned char c : rolled) {
        hex += "0123456789abcdef"[c >> 4];
        hex += "0123456789abcdef"[c & 15];
    }
    const size_t roll = out.find("the hero's rolled look (149)");
    const size_t doll = out.find("Vl2: the random appearance's doll shows the server's look " + hex + "\n");
    ASSERT_NE(doll, std::string::npos) << out;
    EXPECT_LT(roll, doll) << "the doll takes the look the server rolled";
}

}  // namespace MainAppearanceRoadTestFile
