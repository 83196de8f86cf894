// vl2-ui-dump --hud prints the downed widgets' states exactly as the golden
// text has it; the lines that show them at work are checked on their own
// too, so that a golden taken again cannot quietly accept a fight without
// its banner, bar, downed skills, rally button, rally request or notice.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpHud, PrintsTheGoldenTextForTheDownedWidgetsThroughAFight) {
    const std::string out =
        TestCommandOutput(std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --hud 2>&1"));
    for (const char* line : {
             "files 197591",  // the banner's plate
             "files 197596",  // the downed bar's fill
             "text=\"Defeated\"",
             "files 197606",  // the rally button's plate
             "the rally request goes: the controlled character's release of its defeat (135)\n== the rally button "
             "clicked",
             "text=\"Rallied!\"",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // The request goes once, on the click.
    const std::string request = "the rally request goes";
    EXPECT_EQ(out.find(request, out.find(request) + 1), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_HUD_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_HUD_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --hud > " VL_UI_DUMP_HUD_GOLDEN;
}

}  // namespace
