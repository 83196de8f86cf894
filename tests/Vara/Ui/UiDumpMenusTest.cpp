// vl2-ui-dump --menus prints the menus' page and its clicks exactly as the
// golden text has it; the lines that show the pieces at work are checked
// on their own too, so that a golden taken again cannot quietly accept a
// menu that lost its border, a greyed entry turned white or a meter
// without its icon.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpMenus, PrintsTheGoldenTextForTheMenusPage) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --menus 2>&1"));
    for (const char* line : {
             "color FF202020",     // a menu's fill
             "files 196290",       // the icon meter's icon
             "files 197929",       // the badge's
             "files 559908",       // the selected tab's span
             "files 605246",       // an unselected tab
             "tabs: tab 11 clicked",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;

    std::ifstream golden(VL_UI_DUMP_MENUS_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_MENUS_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --menus > " VL_UI_DUMP_MENUS_GOLDEN;
}

}  // namespace
