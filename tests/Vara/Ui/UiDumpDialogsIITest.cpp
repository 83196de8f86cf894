// vl2-ui-dump --dialogs-ii prints each state of the instance and travel
// dialogs exactly as the golden text has it; the lines that show the
// dialogs at work are checked on their own too, so that a golden taken
// again cannot quietly accept a join dialog without its entry, a dungeon
// without its modes, a hall list without the own guild chosen, or a
// waypoint or map name text that lost its name.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpDialogsII, PrintsTheGoldenTextForEveryState) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --dialogs-ii 2>&1"));
    for (const char* line : {
             ": \"Old Mill Cellar\"",
             "text=\"Accept\"",
             "text=\"Quest Crypt\"",
             "text=\"Story mode\"",
             "text=\"Explore mode\"",
             ": \"Fenwatch\"",
             "text=\"The Mill Guild: Greyhold Heights\"",  // the own guild's hall chosen
             ": \"Travel to Mill Gate for\"",
             ": \"You will leave this instance.\"",
             ": \"Welcome to Greyhold Heights.\"",
             "color 80404040",  // the badge grey in its cool-down
             ": \"Change the party's map?\"\n  text 16: \"Bard\"\n  text 15: \"Tamsin\"",  // the owner first
             ": \"Join the queue for Greyhold Heights?\"",
             ": \"A place in Greyhold Heights is ready.\"",
             "L3 kind 31 files 16975612,16975613 color FFEA990C (0,0)-(300,17)",  // three quarters of the bar left
             "text=\"Send\"",
             ": \"Finish this story as a guest?\"",
             ": \"Rowan asks your party into Fenwatch at <c=#e94040>3</c>.\"",  // red above the hero's level
             ": \"10 seconds\"",
             ": \"You are about to be returned to Greyhold Heights.\"",
             ": \"You have reached the edge of this instance.\"",
             ": \"This instance is closing. You will be returned to Greyhold Heights.\"",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("no dialog opened"), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_DIALOGS_II_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_DIALOGS_II_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --dialogs-ii > " VL_UI_DUMP_DIALOGS_II_GOLDEN;
}

}  // namespace
