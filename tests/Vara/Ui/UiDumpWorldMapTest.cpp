// vl2-ui-dump --world-map prints the world map's frame tree through its
// opening, a floor step, a drag, a ping and a stroke, the marker filter,
// the zoom bar and the marker popup, then the meters and the redirect
// dialog, both tooltips (a point of interest's distance following the
// hero, the coast's completion and rewards), the map info anchor and frame,
// the frame's bars on the battlefield and the window buttons, exactly as
// the golden text has it; the lines that show them at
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
             "text=\"Tidewatch Lighthouse\"",
             "text=\"160 units\"",
             "text=\"117 units\"",
             "text=\"Next reward\"",
             "text=\"<c=#FFFFFF>Megaphone</c>\"",
             "text=\"Season Track: tier 1\"",
             "the content's WvW definition: 3 participation tiers, up to 400 of 500",
             "text=\"Participation\"",
             "text=\"Tier reached: 100\"",
             "text=\"War Track\"",
             "the window buttons minimise the game's window\n"
             "the window buttons leave the full screen: mode 2, metric 25 cleared\n"
             "the window buttons ask the prompt manager to quit",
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

// vl2-ui-dump --world-map-render: the floor from its zoom planes, the
// planes each level makes active, the hidden map's dim, the clouds
// thickening far out, a floor step's fade and the canvas's requests, as the
// golden text has them.
TEST(UiDumpWorldMap, PrintsTheGoldenTextForTheFloorDrawnFromItsZoomPlanes) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --world-map-render 2>&1"));
    for (const char* line : {
             "plane 0 active, chunks 25/",
             "level 2.00, plane 2 active, chunks 0/0/64/0 of levels 0-3, 2 of 3 maps revealed",
             "the renderer: floor 1 (asked 2, before 1), fade 0.75",
             "the renderer: floor 2 (asked 2, before 1), fade 1.00",
             "after 0 moves (request 91, a ping)",
             "after 4 moves (request 92, a stroke)",
             "the clouds: opacity 19,",
             "the clouds: opacity 176,",
         })
        EXPECT_NE(out.find(line), std::string::npos) << line;
    const std::string path = VL_SOURCE_DIR "/tests/Vara/Ui/Golden/ui-dump-world-map-render.txt";
    std::ifstream golden(path);
    ASSERT_TRUE(golden) << path;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --world-map-render > " << path;
}

}  // namespace
