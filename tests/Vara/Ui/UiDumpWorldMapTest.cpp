// vl2-ui-dump --world-map prints the world map's frame tree through its
// opening, a floor step, a drag, a ping and a stroke, the marker filter,
// the zoom bar and the marker popup, then the meters and the redirect
// dialog, exactly as the golden text has it; the lines that show them at
// work are checked on their own too, so that a golden taken again cannot
// quietly accept a map that sends nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpWorldMap, PrintsTheGoldenTextForTheMapDrivenAsAPlayerDrivesIt) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --world-map 2>&1"));
    for (const char* line : {
             "Vl2: the world map steps to floor 2",
             "(request 91, a ping)",
             "after 4 moves (request 92, a stroke)",
             "Vl2: the world map's zoom bar asks level 0.25",
             "Vl2: the world map offers the group's waypoints",
             "request 119: the waypoint of type 1",
             "Vl2: the world map closes",
             "text=\"2 / 5\"",
             "the chat's line: \"You will be moved in 1 minute.\"\n== ten seconds on",
             "request 305: leave the instance now",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // The minute's warning goes once.
    const std::string warning = "the chat's line";
    EXPECT_EQ(out.find(warning, out.find(warning) + 1), std::string::npos);

    std::ifstream golden(VL_UI_DUMP_WORLD_MAP_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_WORLD_MAP_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --world-map > " VL_UI_DUMP_WORLD_MAP_GOLDEN;
}

}  // namespace
