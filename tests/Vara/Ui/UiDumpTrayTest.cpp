// vl2-ui-dump --tray prints each state of the party popup and the popup
// notice exactly as the golden text has it; the lines that show the popup
// at work are checked on their own too, so that a golden taken again
// cannot quietly accept a popup without its actions, a squad section
// without its settings or its commander's icons, or a notice without its
// text.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpTray, PrintsTheGoldenTextForEveryState) {
    const std::string out =
        TestCommandOutput(std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --tray 2>&1"));
    for (const char* line : {
             "text=\"Invite\"",
             "text=\"Create squad\"",
             "text=\"You command this squad\"",
             "text=\"Squad of 50\"",
             "text=\"By invitation\"",
             "text=\"Ready check\"",
             "text=\"The party is full: ask its leader to make room, or invite the player into a squad.\"",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_EQ(out.find("nothing opened"), std::string::npos);
    // The commander's icon (the default one's flare art) at both sides of the title.
    const std::string icon = "kind 2 files 291242 color FFFFFFFF (0,0)-(30,30)";
    const size_t first = out.find(icon);
    ASSERT_NE(first, std::string::npos) << icon;
    EXPECT_NE(out.find(icon, first + 1), std::string::npos) << icon;

    std::ifstream golden(VL_UI_DUMP_TRAY_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_TRAY_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --tray > " VL_UI_DUMP_TRAY_GOLDEN;
}

}  // namespace
