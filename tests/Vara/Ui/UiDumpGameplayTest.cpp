// vl2-ui-dump --gameplay plays its script into the gameplay scene (an agent
// selected, a ground-targeted skill aimed and confirmed, the action camera
// toggled, a downed sequence) and prints the messages, frame tree, draw
// list, parts and calls after each step exactly as the golden text has them.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpGameplay, PrintsTheGoldenTextForTheScenesScript) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --gameplay 2>&1"));
    std::ifstream golden(VL_UI_DUMP_GAMEPLAY_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_GAMEPLAY_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --gameplay > " VL_UI_DUMP_GAMEPLAY_GOLDEN;
    // What the script must show, whatever else changes.
    for (const char* line : {"[select 41]", "[aim: skill 3 cast at 300 100]", "[world option 8 on] [reticle on]",
                             "[downed: tint FFC00000 in 0.5 s]", "[downed: tint FFE7F4FF in 0.5 s]",
                             "[downed hosted 400051+]", "[wvw hosted 1100058+]"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

}  // namespace
