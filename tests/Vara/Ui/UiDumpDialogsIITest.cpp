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
             "text 6: \"Old Mill Cellar\"",
             "text=\"Accept\"",
             "text=\"Quest Crypt\"",
             "text=\"Story mode\"",
             "text=\"Explore mode\"",
             "text 7: \"Fenwatch\"",
             "text=\"The Mill Guild: Greyhold Heights\"",  // the own guild's hall chosen
             "text 8: \"Travel to Mill Gate for\"",
             "text 2: \"You will leave this instance.\"",
             "text 9: \"Welcome to Greyhold Heights.\"",
             "color 80404040",  // the badge grey in its cool-down
             "text 2: \"Rowan asks your party into Fenwatch at <c=#e94040>3</c>.\"",  // red above the hero's level
             "text 17: \"10 seconds\"",
             "text 16: \"You are about to be returned to Greyhold Heights.\"",
             "text 14: \"You have reached the edge of this instance.\"",
             "text 8: \"This instance is closing. You will be returned to Greyhold Heights.\"",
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
