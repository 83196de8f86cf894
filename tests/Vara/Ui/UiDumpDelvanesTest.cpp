// vl2-ui-dump --delvanes prints the Delvane panels and the gem purchase
// confirmation exactly as the golden text has it; the lines that carry the
// panels' state are checked on their own too, so that a golden taken again
// cannot quietly accept a bar that stopped short, markers that did not
// light, a summary that never turned, a season page that did not count up
// or a price that is not red.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/Support/TestCommand.h"

namespace {

TEST(UiDumpDelvanes, PrintsTheGoldenTextForEveryState) {
    const std::string out = TestCommandOutput(
        std::string("SDL_VIDEODRIVER=offscreen DISPLAY= WAYLAND_DISPLAY= " VL_UI_DUMP " --delvanes 2>&1"));
    EXPECT_EQ(TestFirstMissing(out, {"==== dialog-scales", "text=\"Scale 1\"", "text=\"Not completed\"",
                                 "==== hud-status", "text=\"+600\"",
                                 "score bar: 600 of 1000, fill 0.600, next marker 2 of 3\n",
                                 "marker 1: value -2, 2 pips in state 7\n", "marker 2: value 1, 1 pips in state 1\n",
                                 "marker 3: value 3, 3 pips in state 4\n", "==== hud-button", "==== launcher",
                                 "text=\"Scale 15 - Thorn Isle\"", "==== hub-adjuster",
                                 "summary: total 1250 shown 1250, choice state 3, bar 1.00\n",
                                 "season page: division 0 at 9 of 9 points, pips 3 4 2, emblem ffc07840\n",
                                 "gem price 400, confirm enabled\n", "gem price 900 in red, confirm enabled"}),
              "")
        << out;

    std::ifstream golden(VL_UI_DUMP_DELVANES_GOLDEN);
    ASSERT_TRUE(golden) << VL_UI_DUMP_DELVANES_GOLDEN;
    std::stringstream expected;
    expected << golden.rdbuf();
    std::string text = expected.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    EXPECT_EQ(out, text) << "to accept a new output: " VL_UI_DUMP " --delvanes > " VL_UI_DUMP_DELVANES_GOLDEN;
}

}  // namespace
