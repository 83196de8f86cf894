// The pending WvW map as a player meets it (tools/run.sh with
// tools/tour-wvw.txt): once the player is in, the game server keeps the WvW
// battlefield pending for the player (821); the tray's WvW button takes it:
// its marker shows and it stays lit while the rest of the row fades; the
// chat line "/battlefield-closed" has the server take the map away (822)
// and the button fades with the row, its marker gone.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"
#include "tests/Support/TestTimeScale.h"
#include "tests/Vara/Main/MainTestPeers.h"

namespace MainWvwPendingRoadTestFile {

// The WvW button in the first frame dump after the tour's line: the
// button's own line (the one above its icon's, art 198345) and whether the
// marker (art 198351) is drawn. Empty when the dump holds no WvW icon.
struct WvwButtonDump {
    std::string button;
    bool markerDrawn = false;
};

WvwButtonDump WvwButtonAfter(const std::string& out, const std::string& said) {
    WvwButtonDump found;
    const size_t at = out.find(said + "\n");
    if (at == std::string::npos)
        return found;
    const size_t dump = out.find("Vl2: the tour's dump of the current scene:", at);
    if (dump == std::string::npos)
        return found;
    std::istringstream lines(out.substr(dump));
    std::string previous;
    bool started = false;
    for (std::string line; std::getline(lines, line);) {
        // The dump ends at the next line of the client's or the tour's own.
        if (started && line.rfind("Vl2: ", 0) == 0)
            break;
        started = true;
        if (line.find(" 198345") != std::string::npos && found.button.empty())
            found.button = previous;
        if (line.find(" 198351") != std::string::npos)
            found.markerDrawn = true;
        previous = line;
    }
    return found;
}

TEST(MainWvwPendingRoadTest, TheServersPendingBattlefieldLightsTheWvwButtonUntilItIsTakenAway) {
    CRunScriptEnvironment env;
    env.Set("VL_RUN_SECONDS", std::to_string(TestScaledMs(180000) / 1000).c_str());
    env.Set("VL_RUN_CINEMATIC", "0");
    env.Set("VL_RUN_DUMP", "1");
    env.Set("VL_RUN_TOUR", (std::string(VL_SOURCE_DIR) + "/tools/tour-wvw.txt").c_str());
    env.Set("VL_RUN_WVW_PENDING_MAP", "1");
    const std::string out = TestCommandOutput("bash " + std::string(VL_RUN_SCRIPT) + " 2>&1; echo \"exit $?\"");
    std::string missing;
    EXPECT_NE(MainTestMissingFrom(out,
                                  {"vl2-login-server: the WvW battlefield (map 43) waits for the player (821)\n",
                                   "Vl2: the WvW button marks map 43 as pending\n", "wvw: the battlefield waits\n",
                                   "wvw: the pointer away\n",
                                   "vl2-login-server: the WvW battlefield no longer waits for the player (822)\n",
                                   "Vl2: the WvW button shows no pending map\n", "wvw: the battlefield closed\n",
                                   "Vl2: the tour closes the game\n", "exit 0"},
                                  &missing),
              std::string::npos)
        << missing << "\n" << out;
    // The pointer away from the row: the row fades to 0.51, the WvW button
    // stays at full opacity with its marker drawn.
    const WvwButtonDump away = WvwButtonAfter(out, "wvw: the pointer away");
    ASSERT_FALSE(away.button.empty()) << out;
    EXPECT_EQ(away.button.find("opacity="), std::string::npos) << away.button;
    EXPECT_TRUE(away.markerDrawn);
    // The map taken away: the button fades with the row, the marker is gone.
    const WvwButtonDump closed = WvwButtonAfter(out, "wvw: the battlefield closed");
    ASSERT_FALSE(closed.button.empty()) << out;
    EXPECT_NE(closed.button.find("opacity=0.51"), std::string::npos) << closed.button;
    EXPECT_FALSE(closed.markerDrawn);
}

}  // namespace MainWvwPendingRoadTestFile
